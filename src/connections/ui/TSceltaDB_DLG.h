#pragma once
// "Azioni sul Database": the user wants to edit a spreadsheet or Access file that an endpoint
// holds open. "Apri File DB e Disconnetti" closes the endpoint's connection and hands the
// file to the desktop's own program for it; "Riconnetti DB" opens the connection again and
// reads the endpoint's tables anew. Only an existing file whose extension is one of those
// kinds is ever handed to the desktop (selection::opensInOwnProgram).

#include <QDialog>

class QLabel;
class TImporter;

class TSceltaDB_DLG : public QDialog {
public:
    TSceltaDB_DLG(
        TImporter* importer, const QString& fileName, bool refreshTree, QWidget* parent = nullptr);

    TImporter* Importer = nullptr;
    QString DBFileName;
    bool RefreshTree = false;
    // "Riconnetti DB" opened the connection again (the caller rebuilds its tree from the
    // endpoint's tables when RefreshTree is set).
    bool Reconnected = false;

    // "Apri File DB e Disconnetti": true when the file went to its program.
    bool Button1Click();
    // "Riconnetti DB": true when the connection is open again.
    bool Button2Click();

private:
    QLabel* m_file = nullptr;
};
