#pragma once
// What the window "JSON in Dataset" (TJSON_C) does, without the window: a JSON text converted
// into a memory table by either converter of the web area (TJsonToMemDataSet when nested
// records are expanded, TJSONtoDataSet otherwise), the drill-down into a field that holds JSON
// and the way back ("Home"), the reformatting, the Base64 and binary views of a selection, the
// path extraction of the REST engine, and the reading and saving of the file. Nothing here
// parses JSON on its own.
//
// Errors of the converters (plat::Error "Invalid JSON ...") and of the files reach the caller;
// a failed conversion leaves the table closed.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class JsonSource;
class TJSONtoDataSet;
class TJsonToMemDataSet;

namespace plat {
class MemTable;
}

class TJSON_CCore {
public:
    TJSON_CCore();
    ~TJSON_CCore();
    TJSON_CCore(const TJSON_CCore&) = delete;
    TJSON_CCore& operator=(const TJSON_CCore&) = delete;

    // Called on the caller's thread before a thread of its own fills the table: whoever shows
    // the table lets go of it.
    std::function<void()> OnBeforeFill;

    // The table the grid shows.
    plat::MemTable& FDMemTable1() const { return *m_table; }
    TJSONtoDataSet& JSONtoDataSet1() const { return *m_adapter; }
    TJsonToMemDataSet& JsonToMemDataSet1() const { return *m_expander; }

    // The text converted into the table. rootElement is the element to expand ("Espandi
    // elementi"); expandSub: nested records become rows ("Espandi sub record"). When the
    // result has a field named as rootElement that holds JSON, that value replaces the table.
    void Convert(const QString& text, const QString& rootElement, bool expandSub);
    // The same from a JSON file, read as a stream (never whole). Conversions, and the reads
    // of Home and DrillDown, run on a thread of their own while the caller's shows their
    // progress and stays live (plat::LongTask); the caller leaves the table alone meanwhile.
    // A cancel raises JsonReadCancelled and leaves the table closed.
    void ConvertFile(const QString& fileName, const QString& rootElement, bool expandSub);
    void Convert(const JsonSource& source, const QString& rootElement, bool expandSub);
    // The value of the field in the current record, when it holds JSON, becomes the table: a
    // whole value is converted itself; a value cut at the field size is read again from the
    // held document, one level deeper along the field. False when the value is no JSON.
    bool DrillDown(const QString& fieldName);
    // The held document converted again at rootElement, text fields of 4096 characters. False
    // when no document is held.
    bool Home(const QString& rootElement);

    // The text reformatted with indents, members and numbers as written. plat::Error when the
    // text is not JSON (an empty text included).
    static QString IndentaJSON(const QString& text);
    // The selection read as Base64 ("-" read as "+") and its bytes as UTF-8 text.
    static QString Base64Selection(const QString& selection);
    // Every character as the eight binary digits of its low byte, each followed by a blank.
    static QString BinarySelection(const QString& selection);
    // The extraction of the REST engine on text at the path root with the filter keys: the
    // lines it lists, else the text it returns (empty when it finds nothing). A text that is
    // an array is searched element by element.
    static QStringList Estrai(const QString& text, const QString& root, const QString& keys);

    // A JSON file's text (byte order mark, else UTF-8, else the legacy code page). FileError
    // when it cannot be read.
    static QString ReadFile(const QString& fileName);
    // The first characters of the file (about maxBytes of it), ended at its last whole line
    // when it has one. FileError when it cannot be read.
    static QString ReadHead(const QString& fileName, qint64 maxBytes);
    // The file copied byte for byte to another name; the old target stays whole when the copy
    // fails (FileError).
    static void CopyFile(const QString& fileName, const QString& toName);
    // Writes the text as UTF-8 lines ended by CR LF; the old file stays whole when the save
    // fails (FileError).
    static void SaveFile(const QString& fileName, const QString& text);

private:
    void adapterFill(const JsonSource& source, const QString& root, int size);
    void convertNow(const JsonSource& source, const QString& rootElement, bool expandSub);
    void copyExpanded(const JsonSource& source);
    // The trimmed value of the field of that name in the current record; empty when none.
    QString fieldValue(const QString& name) const;

    std::unique_ptr<plat::MemTable> m_table;
    std::unique_ptr<TJSONtoDataSet> m_adapter;
    std::unique_ptr<TJsonToMemDataSet> m_expander;
};
