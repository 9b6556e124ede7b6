/*
 * Exports a list of tables, one file each, from either a connected database or a folder of table
 * files. For each table, Export opens a query or loads the file into memory, so that everything
 * after that works on one dataset pointer; FileNameFor then picks a name not yet used in the run
 * and write produces the chosen format. A table that cannot be loaded, or is empty when only
 * tables with data are wanted, is listed as skipped. An exception ends the whole run, and the
 * files written before it stay.
 */
#include "tools/core/TExportCDCCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/sys/AtomicSave.h"
#include "platform/sys/Paths.h"
#include "project/core/TImportManager.h"
#include "tools/core/TableCompare.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

namespace {

bool connected(const TImporter& importer)
{
    // No connection object counts as not connected, which sends Export down the path that reads
    // files.
    const plat::Connection* c = importer.GetConnection();
    return c && c->Connected();
}

// What a file name cannot hold on any system, replaced by "_".
QString fileSafe(QString text)
{
    for (QChar& ch : text)
        if (ch < u' ' || QStringView(u"/\\:*?\"<>|").contains(ch))
            ch = u'_';
    return text;
}

// The table name as a file name: quotes off every part, the parts joined by ".", and what a
// file name cannot hold on any system replaced.
QString fileStem(const TImporter& importer, const QString& table)
{
    const plat::Connection* c = importer.GetConnection();
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(c ? c->DriverName() : QString());
    // Split before the quotes come off, so that a dot inside a quoted part is not taken for a
    // separator. The replacement comes last, on the joined name, because unquoting can bring out
    // characters such as "/".
    QStringList parts = plat::splitQualifiedName(syntax, table);
    for (QString& p : parts)
        p = plat::unquoteIdentifier(syntax, p);
    QString stem = fileSafe(parts.join(u'.'));
    // "." and ".." are no names of their own; a leading dot would hide the file.
    if (stem.isEmpty() || stem.startsWith(u'.'))
        stem.prepend(u'_');
    return stem;
}

} // namespace

TExportCDCCore::TExportCDCCore(TImporter& importer)
    : m_importer(importer)
{
}

QString TExportCDCCore::extensionOf(int format)
{
    switch (format) {
    case fmtMemTable:
        return QStringLiteral("BIN");
    case fmtCsv:
        return QStringLiteral("CSV");
    case fmtJsonArray:
    case fmtJsonTable:
        return QStringLiteral("JSON");
    // Covers the client dataset format and any number not listed above.
    default:
        return QStringLiteral("CDS");
    }
}

QStringList TExportCDCCore::formatNames()
{
    return { QStringLiteral("TClientDataSet"), QStringLiteral("TFDMemDataSet"),
        QStringLiteral("CSV "), QStringLiteral("JSON array"), QStringLiteral("JSON table") };
}

QStringList TExportCDCCore::TableNames() const
{
    return tablecompare::tableNames(m_importer);
}

QString TExportCDCCore::FileNameFor(
    const QString& folder, const QString& table, const QString& extension, QStringList* taken) const
{
    const QString stem = fileStem(m_importer, table);
    // The extension is cleaned like the stem, so a "/" typed in it cannot change the folder. An
    // empty one adds no dot.
    QString ext = fileSafe(extension);
    if (!ext.isEmpty())
        ext.prepend(u'.');
    QString name = stem + ext;
    // Compared without regard to case, because some file systems treat such names as one file.
    // "Orders" and then "orders" with extension CSV give "Orders.CSV" and "orders~2.CSV". Only
    // names in taken are compared, not the files already in the folder.
    for (int n = 2; taken && taken->contains(name, Qt::CaseInsensitive); ++n)
        name = stem + u'~' + QString::number(n) + ext;
    if (taken)
        *taken << name;
    const QString path = QDir(folder).filePath(name);
    if (!plat::isInsideFolder(folder, path))
        throw plat::FileError(
            path, QStringLiteral("the file leads outside the folder %1").arg(folder));
    return path;
}

TExportCDCCore::Result TExportCDCCore::Export(const QStringList& tables, Options& options,
    const std::function<void(int, const QString&, const QString&)>& step)
{
    Result result;
    // The defaults are written back to the caller's options. They also keep the at(0) calls in
    // write within range, so they must be set before the loop.
    if (options.separator.isEmpty())
        options.separator = QStringLiteral(";");
    if (options.delimiter.isEmpty())
        options.delimiter = QStringLiteral("\"");
    const bool database = connected(m_importer);
    const endpoint::Kind kind = m_importer.FileKind();
    const endpoint::Driver driver = m_importer.DriverKind();
    QStringList taken;
    int position = 0;
    for (const QString& table : tables) {
        ++position;
        QString file;
        // Query and memory table are made anew for each table, so no rows or columns carry over.
        // Without a database the query gets no connection and is never opened.
        plat::Query query(database ? m_importer.GetConnection() : nullptr);
        plat::MemTable loaded;
        plat::DataSet* data = nullptr;
        if (database) {
            query.Open(QStringLiteral("SELECT * FROM ") + m_importer.SqlTableName(table));
            data = &query;
        } else {
            // The list holds the names upper-cased; the file is the one of that name in any case.
            QString source = plat::findFileCaseInsensitive(m_importer.PathDatabase, table);
            // With no match the path is built from the name as given, so the folder check and the
            // loader still have a path to work on.
            if (source.isEmpty())
                source = plat::joinPath(m_importer.PathDatabase, table);
            // Checked before anything is read: a table name containing ".." could otherwise lead
            // to a file elsewhere.
            if (!plat::isInsideFolder(m_importer.PathDatabase, source))
                throw plat::FileError(source,
                    QStringLiteral("the table leads outside the folder %1")
                        .arg(m_importer.PathDatabase));
            // The file kind is tested before the driver, so a text kind is always read by
            // CaricaCSVTXT. When neither test matches, data stays null and the table is skipped.
            if (kind == endpoint::Kind::Csv || kind == endpoint::Kind::Txt
                || kind == endpoint::Kind::DotTxt) {
                m_importer.CaricaCSVTXT(source, &loaded);
                data = &loaded;
            } else if (driver == endpoint::Driver::ClientDataSetCdc
                || driver == endpoint::Driver::ClientDataSet
                || driver == endpoint::Driver::Memory) {
                loaded.LoadFromFile(source);
                data = &loaded;
            }
        }
        if (!data || (options.onlyWithData && data->IsEmpty())) {
            result.skipped << table;
        } else {
            // The name is taken only for a table that will be written, so skipped tables use up no
            // "~2" numbers.
            file = FileNameFor(options.folder, table, options.extension, &taken);
            write(file, *data, options, database);
            result.written << file;
        }
        // Called for skipped tables too, with an empty file name, so position reaches the number
        // of tables when the run completes.
        if (step)
            step(position, table, file);
    }
    return result;
}

void TExportCDCCore::write(
    const QString& file, plat::DataSet& data, const Options& options, bool database)
{
    switch (options.format) {
    case fmtClientDataSet:
    case fmtMemTable: {
        // Both dataset formats save the same in-memory copy, and only the storage format differs.
        // The copy gives a query result the SaveToFile that a plain DataSet reference does not
        // offer here.
        plat::MemTable copy;
        m_importer.CreaCopiaTabella(&data, &copy);
        copy.SaveToFile(file,
            options.format == fmtClientDataSet ? plat::MemTable::StorageFormat::sfBinary
                                               : plat::MemTable::StorageFormat::sfAuto);
        break;
    }
    case fmtCsv:
        // The header-only line is built from the field list without reading a row. It applies to a
        // connected database; tables loaded from files go through ExportCSV.
        if (options.structureOnly && database) {
            QStringList names;
            for (const plat::Field* f : data.Fields())
                names << u'"' + f->FieldName() + u'"';
            const QByteArray line = names.join(u';').toUtf8() + "\r\n";
            plat::saveFileAtomically(
                file, [&](QIODevice& out) { out.write(line); }, QStringLiteral("CSV file"));
        } else {
            m_importer.ExportCSV(
                file, &data, true, options.separator.at(0), options.delimiter.at(0));
        }
        break;
    case fmtJsonArray:
    case fmtJsonTable: {
        // The JSON writers belong to the project manager. The cast gives null both when the
        // importer has no manager and when it has one of another type, and either case stops the
        // export.
        auto* pm = dynamic_cast<TImportManager*>(m_importer.ImportManager);
        if (!pm)
            throw plat::Error(QStringLiteral("No project to write JSON with"));
        if (options.format == fmtJsonArray)
            pm->ExportTableToJSONArray(&data, file, true, nullptr, nullptr, nullptr, false);
        else
            pm->ExportTableToJSONDataSet(&data, file, true);
        break;
    }
    default:
        throw plat::Error(QStringLiteral("Unknown export format %1").arg(options.format));
    }
}
