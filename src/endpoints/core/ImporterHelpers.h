#pragma once
// The endpoint's functions that need no endpoint: names made fit for SQL and for files, the
// kind tables' captions and driver classes, field type names, and the plain readers and
// writers of a table's files. They are members of TImporter (ImporterHelpers is one of its
// bases), so they are called as TImporter::FixName and so on.

#include "endpoints/core/ImporterTypes.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class ProgressSink;
class TImporter;
namespace plat {
class DataSet;
class Field;
class MemTable;
enum class FieldType : unsigned char;
} // namespace plat

struct ImporterHelpers {
    // The captions FitLista offers for a side.
    static QStringList KindCaptions(TTipoLista side);
    // The file filter that DriverODBCChange derives from an ODBC driver name.
    static QString ODBCFileFilter(const QString& odbcDriverName);
    // The CData link at index (0 to 14): "Excel", "Excel Online", ...; empty out of range.
    static QString CDataDriverName(int index);
    // A name usable as a local SQL table: cut at the first ".", blanks, "-" and "'" as "_",
    // "T" in front of a leading digit.
    static QString FixName(const QString& name);
    // A delimited-text header usable as a column name.
    static QString FixFieldName(const QString& name);
    // A field name without blanks, "\" and "/".
    static QString FixNomeField(const QString& name);
    // An upper-case field name for a new table ("%" is "PERC", "." is "_").
    static QString CheckFieldName(QString name);
    // Keeps the first of equal lines (compared with case), in order.
    static void FixDupParams(QStringList& params);
    // A table name of the remote-table server for "SELECT * FROM": the server's dialect is
    // not known here, so every part of a qualified name goes bare only when it is a plain
    // word, else between standard double quotes, and the text can only ever name a table.
    // A part that is empty or holds a control character throws plat::Error.
    static QString RemoteTableName(const QString& name);
    // The driver class of a kind code: "CDS", "MEM", "QVREST" or "CON".
    static QString MasterDriverOf(const QString& tipoFile);
    // Kinds whose path is a folder or file of tables and needs no reconnection.
    static bool IsFileKind(const QString& tipoFile);
    // Told of a value the writer leaves out (record from 1, the field, the value).
    using RefusedValue
        = std::function<void(qint64 record, const QString& field, const QString& value)>;
    // The file as both writers make it: UTF-8, CR LF, text columns always enclosed, any other
    // value enclosed when it holds the separator, the delimiter, a tab or a line break (the
    // delimiter doubled inside), booleans "T"/"F", numbers and dates in the process-wide
    // format settings. Without a delimiter a value holding the separator or a line break
    // would not read back: it is left out (the field empty) and refused is told. The file is
    // replaced atomically (never appended to).
    static void WriteCSVFile(const QString& FileName, plat::DataSet& dataSet, bool withFieldNames,
        QChar separator, QChar delimiter, const RefusedValue& refused = {});
    // Same number of fields and every name of a found in b (ignoring case).
    static bool CompareTable(plat::DataSet* a, plat::DataSet* b);
    // Every blank shown as ".".
    static QString MostraSpazi(const QString& text);
    // An object of objects (a Firebase reply) as an array of its child objects, each
    // copied whole, nested objects included.
    static QString FixJSON1(const QString& json);
    // The field widths of a layout table, in row order.
    static std::vector<int> LayoutWidths(plat::DataSet& layout);
    // table re-created empty with one ftString field (Nome, Size) per layout row.
    static void CreateLayoutTable(plat::DataSet& layout, plat::MemTable& table);
    // One record of table per line of content (lines end at CR LF, LF or CR), its fields cut
    // by widths from the line's start and trimmed; a field that does not end within the line
    // and every field after it stay empty. progress may be null.
    static void AppendLayoutLines(const QString& content, const std::vector<int>& widths,
        plat::MemTable& table, ProgressSink* progress);
    static QString FullFieldEntry(const plat::Field& field);
    // value cut before the first terminator of the list (U+0003 between them, at most six;
    // the first one that occurs wins) and right-trimmed.
    static QVariant Terminate(const QString& value, const QString& terminators);
    // Reads a JSON file into dest as one flat table of wide-string columns (see
    // TJsonToMemDataSet); a text that is not JSON throws FileError naming the file and the
    // position, dest untouched. logTo: the endpoint whose run log is told of the elements
    // that are not objects.
    static void LoadJsonFile(
        const QString& path, plat::MemTable* dest, const TImporter* logTo = nullptr);
    // The name of a field type as the mapping files key it: one of 36 names, else "ftunkow".
    static QString GetDataType(plat::FieldType type);
    // The field's type name; with withPrecision a BCD or FMT-BCD field as "ftBCD(18,4)"
    // (precision, size).
    static QString GetDataType(const plat::Field* field, bool withPrecision);
    // The type an exact name of the 36 gives; ftUnknown for any other text.
    static plat::FieldType GetDataType(const QString& name);
    // Every "&" as "%26".
    static QString sFixSQLText(const QString& text);
};
