/*
 * Reads a delimited text file into a fresh memory table and can store that table in binary form.
 * Estrai drops the previous table, hands the options to the importer through Apply and lets its
 * reader fill the new table, which Save later writes. The table stays owned here, so a pointer got
 * from Estrai is dead after the next Estrai or Free.
 */
#include "tools/core/TExtraiDaFileTxtCore.h"

#include "endpoints/core/TImporter.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "runlog/core/TMemoReport.h"

#include <algorithm>

TExtraiDaFileTxtCore::TExtraiDaFileTxtCore()
    : m_log(std::make_unique<TMemoReport>())
    , m_importer(std::make_unique<TImporter>())
{
    m_importer->setObjectName(QStringLiteral("Importer1"));
    // The importer gets a bare pointer to the log; m_log is declared before m_importer, so it is
    // destroyed after it.
    m_importer->MemoInfo = m_log.get();
    m_importer->CSVSeparator = QStringLiteral(";");
    m_importer->CSVTextDelimitaror = QStringLiteral("\"");
    m_importer->CSVWithFieldNames = true;
    m_importer->CVSFieldSize = 255;
}

TExtraiDaFileTxtCore::~TExtraiDaFileTxtCore()
{
    // The endpoint lets go of the table it may still point at before the table goes.
    m_table.reset();
    m_importer.reset();
}

void TExtraiDaFileTxtCore::Apply(const Options& o)
{
    TImporter& i = *m_importer;
    i.CSVTextFilter = o.filter;
    i.CSVSeparator = o.tab ? QStringLiteral("\t") : o.separator;
    i.CSVTextDelimitaror = o.delimiter;
    i.CorreggiFileCSV = o.repair;
    i.CSVFiltroInizio = !o.contains;
    // Sizes outside 50 to 4000 are pulled to the nearer limit: 20 becomes 50, 9000 becomes 4000.
    i.CVSFieldSize = std::clamp(o.fieldSize, 50, 4000);
    i.DisableCSVOptimize = o.withoutAnalysis;
    i.CSVWithFieldNames = o.withFieldNames;
    // The lines before the one to read from are skipped, the field names' line included.
    i.IgnoreTextRowNum = std::max(0, o.fromLine - 1);
}

plat::MemTable* TExtraiDaFileTxtCore::Estrai(const QString& fileName, const Options& options)
{
    m_table.reset();
    m_table = std::make_unique<plat::MemTable>();
    Apply(options);
    m_importer->CaricaCSVTXT(fileName, m_table.get());
    return m_table.get();
}

void TExtraiDaFileTxtCore::Save(const QString& fileName) const
{
    if (!m_table || !m_table->Active())
        throw plat::Error(
            plat::txt("TExtraiDaFileTxt_NoTable", "Nessuna tabella estratta da salvare"));
    m_table->SaveToFile(fileName, plat::MemTable::StorageFormat::sfBinary);
}

void TExtraiDaFileTxtCore::Free()
{
    m_table.reset();
}
