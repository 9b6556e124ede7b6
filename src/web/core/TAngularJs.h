#pragma once
// TAngularJs: the skeleton of a single-page web client for a REST server. Crea() copies the
// template tree that ships with the program (the folders "css", "fonts", "js" and
// "templates" of the program's data folder) into PathRadice and its four build-output
// folders, filling the placeholders of the pages ("~APP~", "~TITOLO~", "~SCRIPT~") and of
// "main.js", "controllers.js" and "services.js" ("~APP~", "~MODULE~", "~CONTROLLERS~",
// "~PORT~", "~HOST~", "~CLASSNAME~").
//
// Beside it, helpers that turn a dataset row into a JSON object and back, and build a memory
// table's fields from a JSON object (the JSON check window loads a file of objects so).
//
// Everything is written inside PathRadice: the kinds are fixed names and the files are the
// template folder's own, copied by their plain names. A file that cannot be copied is
// reported and not processed; the folder's remaining files are skipped.

#include "web/core/JsonTree.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QDate;

namespace plat {
class DataSet;
class Field;
class MemTable;
} // namespace plat

class TAngularJs : public QObject {
    Q_OBJECT
public:
    explicit TAngularJs(QObject* owner = nullptr);

    // The page table: "PAGINA" (file name), "CREA" (generate it), "Controller" (may be null).
    plat::DataSet* tblConfigPageSource = nullptr;
    // Asked before a file of a kind is copied (not for pages when a page table is set).
    std::function<void(const QString& fileName, const QString& tipo, bool& accetta)> OnAccettaFile;
    // Called after a copied file that no built-in step rewrites.
    std::function<void(const QString& fileNameDest, const QString& tipo)> OnProcessFile;
    // Asked per field before it enters a JSON object.
    std::function<void(int tag, plat::DataSet& tbl, const QString& fieldName,
        const JsonNode& result, bool& accetta)>
        OnAcceptFieldInJSON;

    QString PathRadice;
    QString NomeAppAJs;
    QString Titolo;
    QString ClassName;
    QString Host;
    QString Port;
    QStringList Moduli;
    // Progress of Crea (position, maximum) and its current step's text.
    std::function<void(int position, int maximum)> ProgressBar;
    std::function<void(const QString&)> LabelInfo;
    // The folder that holds the template tree; the program's data folder unless set.
    QString SourceRoot;

    void Crea();
    void CopiaTipo(const QString& kind);
    void CreaRadici(const QString& kind);
    // False when a file of the folder could not be listed, copied or rewritten (the user has
    // been told; the remaining files were skipped).
    bool CopiaFile(const QString& sourceFolder, const QString& targetFolder, const QString& kind);
    void FitTable(const QString& folder);

    void ProcessaFileHTML(const QString& fileName);
    void ProcessaFileMainJS(const QString& fileName);
    void ProcessaFileControllersJS(const QString& fileName);
    void ProcessaFileServicesJS(const QString& fileName);

    // The JSON objects are JsonNode trees, which keep members in order and numbers as
    // written, so a 64-bit key or a decimal goes into and out of a row whole.
    // The current record as an object (kind Object): member names as the fields' names.
    JsonNode TableRowToJSONObject(plat::DataSet& tbl, int tag);
    // Adds the current record's members to the object o, names in upper case.
    void TableRowToJSON(plat::DataSet& tbl, JsonNode& o, int tag);

    // Defines the table's fields from the object's members, in their order: a number gives
    // ftFloat, true or false ftBoolean, anything else ftString of 250. An array gives the
    // fields of its first element; a value that is no object defines none.
    static bool JSONObjectBuildTable(const JsonNode& v, plat::MemTable& table);
    // Fills the current record from the members of the fields' names (the caller appends
    // before and posts after). A member that does not convert to its field's type raises
    // plat::ConvertError naming field and value.
    static void JSONObjectToTableRow(const JsonNode& o, plat::DataSet& tbl);

    static bool IsNumeric(const QString& s);
    static bool IsDate(const QString& s);
    static QString FormatDate(const QDate& d);
    // The path relative to root with "/" separators; empty (the user told) when path is not
    // inside root.
    static QString GetRifPath(const QString& path, const QString& root);

private:
    QStringList scriptBlock() const;
    // Calls f for every row of the page table to generate, but index.html.
    void forEachPage(
        const std::function<void(const QString& page, const plat::Field& controller)>& f) const;
    QString routeChain() const;
    QStringList controllerLines() const;
    QString replaceCommon(QString line) const;
    void rowToJson(plat::DataSet& tbl, JsonNode& o, int tag, bool upperNames);
};
