#pragma once
// The grid's exports: a dataset written to a delimited text file, a client-dataset file
// (our binary dataset stream whatever the extension) or a memory-table file (binary, XML or
// JSON by the extension). Every file is written under a temporary name and renamed over the
// target, so a failed export leaves an existing file as it was. The JSON export is the
// project's (TImportManager::ExportTableToJSONArray).

#include <QChar>
#include <QString>
#include <QStringList>

namespace plat {
class DataSet;
class PagedTable;
} // namespace plat

struct CsvExportOptions {
    QChar separator = QLatin1Char(';');
    QChar quote = QLatin1Char('"');
    bool fieldNames = true;
    // The fields to write, in the dataset's order; empty: every field.
    QStringList fields;

    // The options as the options dialog gives them: a tab, else the first character of the
    // separator box or ";"; the first character of the delimiter box or a double quote.
    static CsvExportOptions fromDialog(bool tab, const QString& separatorBox,
        const QString& delimiterBox, bool fieldNames, const QStringList& fields);
};

class GridExports {
public:
    // Every record from the first one, UTF-8, CR LF line ends; the dataset's current record
    // and its views are as before afterwards, also when the export fails.
    static void ExportCSV(
        plat::DataSet& dataSet, const QString& fileName, const CsvExportOptions& options = {});
    // Every row of a table browsed a block at a time, in its order, the edits kept in place
    // of the server's values; as the dataset's export otherwise.
    static void ExportCSV(
        plat::PagedTable& table, const QString& fileName, const CsvExportOptions& options = {});
    static void ExportClientDataSet(plat::DataSet& dataSet, const QString& fileName);
    static void ExportBinary(plat::DataSet& dataSet, const QString& fileName);
    // Every row of a table browsed a block at a time, the edits kept in place of the
    // server's values: the file the dataset's export writes. The rows are read block after
    // block with progress and Cancel (plat::Abort, nothing written) and the file is written
    // on a worker while the window stays live.
    static void ExportClientDataSet(plat::PagedTable& table, const QString& fileName);
    static void ExportBinary(plat::PagedTable& table, const QString& fileName);
    // Appends every record of source to target, field values by position (nulls skipped).
    static void CopyClientDataSet(plat::DataSet& source, plat::DataSet& target);
    // The text without its double quotes.
    static QString FixApice(const QString& text);
};
