/*
 * Lets a table be edited in place with a way back: the constructor copies its rows, Undo puts that
 * copy back, and Confirm just posts a pending edit.
 */
#include "tools/core/TFavoritesManagerCore.h"

#include "platform/db/MemTable.h"

TFavoritesManagerCore::TFavoritesManagerCore(plat::MemTable& table)
    : m_table(table)
    , m_before(std::make_unique<plat::MemTable>())
{
    if (m_table.State() != plat::DataSetState::dsBrowse)
        m_table.Post();
    m_before->CopyDataSet(m_table);
}

TFavoritesManagerCore::~TFavoritesManagerCore() = default;

void TFavoritesManagerCore::Undo()
{
    if (m_table.State() != plat::DataSetState::dsBrowse)
        m_table.Cancel();
    // Emptied first because the copy appends; otherwise the edited rows would stay beside the
    // restored ones.
    m_table.EmptyDataSet();
    m_table.CopyDataSet(*m_before, plat::coRestart | plat::coAppend);
    m_table.First();
}

void TFavoritesManagerCore::Confirm()
{
    if (m_table.State() != plat::DataSetState::dsBrowse)
        m_table.Post();
}
