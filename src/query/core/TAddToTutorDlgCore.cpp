/*
 * Prepares an example in memory and adds it to the private SQL library on confirmation. Open loads
 * the table and fills the proposed ID, keys and text; the caller may change Example before Confirm
 * appends and saves it.
 */
#include "query/core/TAddToTutorDlgCore.h"

#include "platform/db/MemTable.h"

TAddToTutorDlgCore::TAddToTutorDlgCore()
    : m_table(std::make_unique<plat::MemTable>())
{
}

// Defined here because unique_ptr needs the complete MemTable to delete it, and the header only
// declares the class.
TAddToTutorDlgCore::~TAddToTutorDlgCore() = default;

const QStringList& TAddToTutorDlgCore::keyWords()
{
    static const QStringList words = { QStringLiteral("SELECT"), QStringLiteral("UPDATE"),
        QStringLiteral("ALTER"), QStringLiteral("TRIM"), QStringLiteral("DELETE"),
        QStringLiteral("INTO"), QStringLiteral("CREATE"), QStringLiteral("DROP") };
    return words;
}

QString TAddToTutorDlgCore::deriveKeys(const QString& sql)
{
    const QString upper = sql.toUpper();
    QString keys;
    for (const QString& w : keyWords())
        if (upper.contains(w))
            keys += w + u' ';
    return keys;
}

QString TAddToTutorDlgCore::file() const
{
    return File.isEmpty() ? SqlLibraryTable::defaultPrivateFile() : File;
}

void TAddToTutorDlgCore::Open(const QString& sql)
{
    SqlLibraryTable::loadOrCreate(*m_table, file());
    m_id = SqlLibraryTable::nextId(*m_table);
    if (!sql.isEmpty()) {
        Example.keys = deriveKeys(sql);
        Example.text = sql;
    }
}

qint64 TAddToTutorDlgCore::Confirm()
{
    // Allows Confirm without an earlier Open; a table already loaded is not read again.
    if (!m_table->Active())
        SqlLibraryTable::loadOrCreate(*m_table, file());
    // Replaces the ID proposed by Open with the one the row really got.
    m_id = SqlLibraryTable::appendExample(*m_table, Example);
    SqlLibraryTable::save(*m_table, file());
    return m_id;
}
