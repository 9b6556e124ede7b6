#pragma once
// What the window "JSON" (TCheckJSONDlg, "Check JSON FILE") does, without the window: a JSON
// file that holds an array of objects loaded into a memory table whose fields come from the
// first object (TAngularJs::JSONObjectBuildTable: a number a float, true or false a boolean,
// anything else text of 250), one record per object (TAngularJs::JSONObjectToTableRow).
//
// What does not have the shape a JSON origin expects is said: a file that is no array of
// objects throws plat::Error saying so (the table stays closed); an element that is no
// object, an object that lacks a member of the first one, a value that does not fit its field
// and a text longer than its field are listed in Problems, naming the element (counted from
// 1). Such an element still gives its record, the lacking members empty.

#include <QString>
#include <QStringList>

namespace plat {
class MemTable;
}

class TCheckJSONDlgCore {
public:
    // Reads the file (UTF-8) and fills table. FileError when it cannot be read, plat::Error
    // "Invalid JSON ..." when it is not JSON.
    void Load(const QString& fileName, plat::MemTable& table);
    // Fills table from a JSON text.
    void LoadText(const QString& text, plat::MemTable& table);

    QStringList Problems;
    // Problems beyond the first hundred are only counted.
    int ProblemCount = 0;

private:
    void problem(const QString& text);
};
