/*
 * Counts nested update blocks and keeps the count from falling below zero, so an extra EndUpdate
 * leaves it at 0.
 */
#include "widgets/core/TListBoxFieldBase.h"

TListBoxFieldBase::TListBoxFieldBase(TTipoLista tipo, QObject* parent)
    : QAbstractListModel(parent)
    , m_tipo(tipo)
{
}

void TListBoxFieldBase::EndUpdate(bool force)
{
    if ((force && m_updateLevel > 0) || m_updateLevel == 1)
        m_updateLevel = 0;
    else if (m_updateLevel > 1)
        --m_updateLevel;
    else
        m_updateLevel = 0;
}
