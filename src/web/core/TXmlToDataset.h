#pragma once
// TXmlToDataset: turns an XML document into one flat memory table.
//
// Two passes over the same document. The structure pass finds the elements that carry a
// text, counts how often each occurs, and (with CheckFieldType) decides a column type for
// each: large integer, float, date (yyyy-mm-dd, dd-mm-yyyy, yyyy/mm/dd, dd/mm/yyyy) or
// string. The result table gets one column per such element, in key order. The fill pass
// writes the texts into rows: a new row begins when one of the most repeated elements
// occurs a second time within the current row, and before a row is posted the empty
// columns of less repeated elements (header values) take the last text that element had.
//
// An element's key is the names of its enclosing elements run together, "_" and its own
// name (r/i/a gives "ri_a"); an enclosing element that declares a default namespace is left
// out of the prefix. Column names are the element names, made unique with a number
// ("code", "code1"). Attributes are not read. A text is the element's own character data
// (entities and CDATA decoded) without its leading white space and without the white space
// after its last line break; an element whose text is empty or white space only gives no
// column.
//
// The document is read by an XML parser: a byte-order mark or the prolog's encoding
// declaration decides the encoding; without either, valid UTF-8 is read as UTF-8 and
// anything else in the legacy code page. A document that is missing, empty or not
// well-formed, or that holds no element with a text, raises a plat::FileError naming the
// file (plat::Error for a text given as lines) and leaves no result table.
//
// Column types never lose a value: a column is typed integer, float or date only when every
// one of its texts reads in that type (integer widens to float, anything else to string).
//
// The converter owns the table it produces and replaces it on every run; callers copy it at
// once into a table of their own. Main thread only.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/db/FieldType.h"

namespace plat {
class Field;
class MemTable;
} // namespace plat

// What the structure pass learned about one text-carrying element.
struct tCampiList {
    QString ElementName;
    int MaxLength = 0; // the longest text (characters)
    QString Sample; // the last text met
    int Count = 0; // occurrences after the first
    QChar DecimalSep; // float columns: the decimal separator every text reads with
    plat::FieldType FieldType = plat::FieldType::ftString;
    bool DateSeen = false; // a date format has read one of the texts
    bool NotNumeric = false; // a non-numeric text was met
    bool NotDate = false; // the element stopped being a date
    QChar DateSep; // date columns: the separator of the format
    QString LongDateFormat, ShortDateFormat; // date columns: the format (the same pattern)
    QString ColumnName; // unique over all entries

    // Whether every text so far reads as a 64-bit integer (digits only), as a float with
    // "." or "," as decimal separator, and in each of the four date formats (bit per
    // format); the column's final type is one that reads all of them.
    bool AllInteger = true;
    bool AllFloatDot = true;
    bool AllFloatComma = true;
    unsigned AllDateFormats = 0xF;
    // The result column (null while there is none).
    plat::Field* ColumnField = nullptr;
};

class TXmlToDataset : public QObject {
public:
    explicit TXmlToDataset(QObject* Owner = nullptr);
    ~TXmlToDataset() override;

    TXmlToDataset(const TXmlToDataset&) = delete;
    TXmlToDataset& operator=(const TXmlToDataset&) = delete;

    // ---- Published properties and events ----

    // Called with every new result table right after it is created (a window binds its
    // data source to it), and with null when the table is freed. Setting it only stores it.
    std::function<void(plat::MemTable* table)> DataSource;
    // Detect column types in the structure pass; off: every column is a string.
    bool CheckFieldType = false;
    // Kept for the windows that set it; the conversion does not use it.
    int TextAnalyzeCount = 25;
    // Raised with this converter as sender after a successful conversion.
    std::function<void(QObject* Sender)> Onterminate;
    // Receives one line "column:message" per value that fails to convert in the fill pass.
    std::function<void(const QString& line)> MemoError;
    // Columns only for the elements with the highest occurrence count; the texts of the
    // other elements are skipped.
    bool bOnlyDati = false;
    // A column name; when set, rows with a repeated value in that column (compared without
    // regard to case) are removed after the fill pass, leaving the first row of each value
    // in ascending order of the column. A name that is no column raises DataSetError.
    QString CheckFiledDuplicati;
    // Kept; the conversion does not use it.
    QString Nodo;
    // Progress of a conversion, 0 to 100, reported at most every 100 ms (a window may
    // process its events here).
    std::function<void(int percent)> OnProgress;

    // ---- Operations ----

    // Converts the file (XmlFile); errors are passed on to the caller.
    void ProcessFileName(const QString& FileName);
    // Converts the XML text held in the lines (joined by line feeds), in memory: an
    // encoding declared in the text is not applied, the lines being text already.
    void LoadFromStringList(const QStringList& Lines);
    // Asks for an XML file through the user-interface port and converts it; nothing happens
    // when the question is cancelled.
    void LoadFromFile();
    // The conversion of one file.
    void XmlFile(const QString& FileName);

    // The result table of the last successful conversion (owned by the converter); null
    // before the first, after a failed one and after CloseXml.
    plat::MemTable* GetDataSet() const { return ResultTable.get(); }
    // Frees the result table; GetDataSet gives null until the next conversion.
    void CloseXml();

    // The entries of the last conversion by key (for callers that read the element list).
    const std::map<QString, tCampiList>& ColumnsByKey() const { return Columns; }

    // What the last conversion left out by the rule above: the attributes met (how many,
    // and their names as "element@attribute") and the elements met again within one row
    // while not among the most repeated, whose earlier texts the later one replaced.
    int AttributesLeftOut() const { return m_attributesLeftOut; }
    const QStringList& AttributeNamesLeftOut() const { return m_attributeNames; }
    const QStringList& RepeatedLeftOut() const { return m_repeated; }
    // Those as one sentence for the window and the log; empty when nothing was left out.
    QString LeftOutReport() const;

private:
    // A document to convert: bytes whose encoding the parser decides, or a text decoded
    // already (lines given as text, a file in the legacy code page); name is the file, empty
    // for lines given as text.
    struct Source {
        QString name;
        QByteArray bytes;
        QString text;
        bool decoded = false;
    };
    struct ConversionSettings;
    using TextHandler
        = std::function<void(const QString& key, const QString& name, const QString& text)>;

    static Source readFile(const QString& fileName);
    [[noreturn]] static void fail(const Source& source, const QString& message);
    // Parses the document, calling handler for every element with a text, in document order
    // of the elements' ends; progress goes from progressFrom to progressTo.
    // With tally, the attributes met are counted into the left-out report.
    void walk(const Source& source, int progressFrom, int progressTo, const TextHandler& handler,
        bool tally = false);
    void convert(const Source& source);
    void structurePass(const Source& source);
    void fillPass(const Source& source);
    void resolveTypes();

    bool CheckIsNumer(tCampiList& entry, const QString& text) const;
    void CheckIsDate(tCampiList& entry, const QString& text) const;
    void trackConversions(tCampiList& entry, const QString& text) const;
    QString CheckDuplicateField(const QString& name) const;
    void CreateDataSet();
    void FitValueInTable(tCampiList& entry, const QString& text);
    void writeValue(const tCampiList& entry, const QString& text);
    void CheckCurDefValue();
    void ControlloDuplicati();
    void reportProgress(int percent, bool force = false);
    void freeResult();

    std::unique_ptr<plat::MemTable> ResultTable;
    QString CurrentKey;
    int MaxCount = 0;
    std::map<QString, tCampiList> Columns;
    std::set<QString> UsedColumnNames; // case-folded, as the table compares field names
    std::unique_ptr<ConversionSettings> Settings;
    qint64 LastProgressMs = -1;
    int m_attributesLeftOut = 0;
    QStringList m_attributeNames;
    QStringList m_repeated;
};
