#pragma once
// What the window "Extrai " (TExtraiDaFileTxt) does, without the window: a delimited text file
// read into a new memory table by the endpoint's own delimited-text reader
// (TImporter::CaricaCSVTXT on the window's own endpoint Importer1), keeping the lines that
// begin with, or contain, a text; and the table saved as a memory-table file.

#include <QString>
#include <memory>

class TImporter;
class TMemoReport;

namespace plat {
class MemTable;
}

class TExtraiDaFileTxtCore {
public:
    // The window's settings of one extraction, as its controls start.
    struct Options {
        QString separator = QStringLiteral(";");
        bool tab = false; // the TAB character, whatever separator holds
        QString delimiter = QStringLiteral("\"");
        bool withFieldNames = true;
        bool withoutAnalysis = false; // every column text of fieldSize
        int fieldSize = 255; // 50 to 4000
        QString filter; // empty: every line
        bool contains = false; // lines that contain filter (else that begin with it)
        bool repair = false; // lines given the separator count of the first
        int fromLine = 1; // the first line read ("Analizza dalla riga"), from 1
    };

    TExtraiDaFileTxtCore();
    ~TExtraiDaFileTxtCore();
    TExtraiDaFileTxtCore(const TExtraiDaFileTxtCore&) = delete;
    TExtraiDaFileTxtCore& operator=(const TExtraiDaFileTxtCore&) = delete;

    TImporter& Importer1() const { return *m_importer; }
    // The run log the reader writes to (the window's list).
    TMemoReport& MemoReport1() const { return *m_log; }

    // Copies the options into Importer1, in the reader's order of settings.
    void Apply(const Options& options);
    // Frees the previous table, reads the file with the options into a new one and returns
    // it (also Table()). The reader's errors reach the caller; the new table then stays as
    // the reader left it (closed when nothing was read).
    plat::MemTable* Estrai(const QString& fileName, const Options& options);
    plat::MemTable* Table() const { return m_table.get(); }
    // Writes the table in the memory-table binary form; nothing without a table. FileError
    // when it cannot be written (the old file stays).
    void Save(const QString& fileName) const;
    // Frees the table (the window closes).
    void Free();

private:
    std::unique_ptr<TMemoReport> m_log;
    std::unique_ptr<TImporter> m_importer;
    std::unique_ptr<plat::MemTable> m_table;
};
