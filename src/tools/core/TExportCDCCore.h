#pragma once
// The bulk export "Export" without its window: every chosen table of one endpoint written
// into one folder, a file per table, as a client dataset ("CDS"), a memory table ("BIN"),
// delimited text ("CSV"), a JSON array or a JSON table ("JSON"). A database endpoint's
// tables are read with "SELECT * FROM" and the table's quoted name; a folder of delimited
// text, client-dataset or memory-table files is read file by file; other kinds are skipped.
//
// The file of a table is named after the whole table name, its schema included and its
// quotes taken off ("ventas.Clientes" gives "ventas.Clientes.CSV"), with the characters a
// file name cannot hold replaced by "_"; a name that would still meet another table's file
// of the same run gets "~2", "~3" ... before the extension. Every file stays in the folder.
// Files are written whole or not at all (the old file stays when a write fails).

#include <QStringList>
#include <functional>

class TImporter;

namespace plat {
class DataSet;
}

class TExportCDCCore {
public:
    enum Format { fmtClientDataSet, fmtMemTable, fmtCsv, fmtJsonArray, fmtJsonTable };

    struct Options {
        int format = fmtClientDataSet;
        QString extension = QStringLiteral("CDS");
        bool onlyWithData = true; // "Solo tabelle con dati"
        QString separator = QStringLiteral(";"); // first character used; empty gives ";"
        QString delimiter = QStringLiteral("\""); // empty gives the double quote
        bool structureOnly = false; // "Solo struttura tabelle" (database origins, CSV)
        QString folder;
    };

    struct Result {
        QStringList written; // file paths, in table order
        QStringList skipped; // tables without data (onlyWithData) or of an unreadable kind
    };

    explicit TExportCDCCore(TImporter& importer);

    // The extension a format sets ("CDS", "BIN", "CSV", "JSON", "JSON").
    static QString extensionOf(int format);
    // The captions of the format list, in format order ("CSV " ends with a blank).
    static QStringList formatNames();

    // The names the endpoint offers (its connection's tables, else its table list).
    QStringList TableNames() const;
    // The file the table goes to; taken lists the names already used in this run.
    QString FileNameFor(const QString& folder, const QString& table, const QString& extension,
        QStringList* taken = nullptr) const;

    // Writes the tables; step(position from 1, table, file or "") after each one. Throws the
    // first failure (files already written stay).
    Result Export(const QStringList& tables, Options& options,
        const std::function<void(int, const QString&, const QString&)>& step = {});

private:
    void write(const QString& file, plat::DataSet& data, const Options& options, bool database);
    TImporter& m_importer;
};
