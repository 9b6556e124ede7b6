/*
 * Keeps editors in step with one dataset. The dataset notifies its TDataSource, which passes the
 * news to the attached links, and each link calls its editor back through OnDataChange; in the
 * other direction UpdateRecord sends typed values through OnUpdateData. Two flags guard typed
 * text: a link's m_modified, and the source's m_updating, which holds back refreshes caused by the
 * links' own writes. Source, links and dataset don't own one another, so each end clears the
 * other's pointer when it goes away.
 */
#include "grid/core/TFieldDataLink.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <algorithm>

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->removeObserver(this);
    // A link may outlive its source; with the pointer cleared, its destructor won't call detach on
    // a destroyed object.
    for (TFieldDataLink* link : m_links)
        link->m_source = nullptr;
}

void TDataSource::SetDataSet(plat::DataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(this);
    m_lastState = m_dataSet ? int(m_dataSet->State()) : -1;
    showAll(true);
    if (OnStateChange)
        OnStateChange();
}

void TDataSource::UpdateRecord()
{
    // A link's write changes the row, which would make the others show the field again:
    // they keep their typed text while the record is being updated.
    m_updating = true;
    // The destructor lowers the flag even when a field's error leaves the loop early; otherwise
    // later row changes would no longer reach the editors.
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore { m_updating };
    for (TFieldDataLink* link : m_links)
        link->UpdateRecord();
}

void TDataSource::ResetLinks()
{
    showAll(true);
}

void TDataSource::showAll(bool dropTyped)
{
    // OnDataChange must not attach or detach links of this source, since that alters the vector
    // being walked.
    for (TFieldDataLink* link : m_links) {
        if (dropTyped)
            link->m_modified = false;
        if (!link->m_modified)
            link->dataChange();
    }
}

void TDataSource::dataSetReset(plat::DataSet& ds)
{
    m_lastState = int(ds.State());
    showAll(true);
    if (OnStateChange)
        OnStateChange();
}

void TDataSource::rowChanged(plat::DataSet&, int)
{
    if (!m_updating)
        showAll(false);
}

void TDataSource::rowInserted(plat::DataSet& ds, int)
{
    dataSetReset(ds);
}

void TDataSource::rowRemoved(plat::DataSet& ds, int)
{
    dataSetReset(ds);
}

void TDataSource::cursorMoved(plat::DataSet& ds, int)
{
    dataSetReset(ds);
}

void TDataSource::stateChanged(plat::DataSet& ds)
{
    const int now = int(ds.State());
    // Going from edit to browse counts as leaving; going from edit to insert does not, and is
    // caught by startedInsert instead. Going from browse to edit meets neither test, so text typed
    // at that moment survives.
    const bool leftEditing = (m_lastState == plat::dsEdit || m_lastState == plat::dsInsert)
        && now != plat::dsEdit && now != plat::dsInsert;
    const bool startedInsert = now == plat::dsInsert && m_lastState != plat::dsInsert;
    m_lastState = now;
    // A post, a cancel or a new record: what was typed belongs to the record left behind.
    if (!m_updating
        && (leftEditing || startedInsert || now == plat::dsInactive || now == plat::dsBrowse))
        showAll(true);
    if (OnStateChange)
        OnStateChange();
}

void TDataSource::dataSetDestroyed(plat::DataSet&)
{
    // Forgetting the pointer keeps SetDataSet and the destructor from calling removeObserver on a
    // dataset that is gone.
    m_dataSet = nullptr;
    m_lastState = -1;
}

void TDataSource::attach(TFieldDataLink* link)
{
    // A link listed twice would be refreshed and written twice.
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void TDataSource::detach(TFieldDataLink* link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

TFieldDataLink::~TFieldDataLink()
{
    if (m_source)
        m_source->detach(this);
}

void TFieldDataLink::SetDataSource(TDataSource* source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->detach(this);
    m_source = source;
    if (m_source)
        m_source->attach(this);
    Reset();
}

void TFieldDataLink::SetFieldName(const QString& name)
{
    m_fieldName = name;
    Reset();
}

plat::Field* TFieldDataLink::GetField() const
{
    plat::DataSet* ds = m_source ? m_source->DataSet() : nullptr;
    if (!ds || !ds->Active() || m_fieldName.isEmpty())
        return nullptr;
    // The field is looked up on each call and not stored, so no stale pointer remains after the
    // dataset is closed or replaced.
    return ds->FindField(m_fieldName);
}

bool TFieldDataLink::CanModify() const
{
    const plat::Field* f = GetField();
    return f && !f->ReadOnly();
}

bool TFieldDataLink::HasRecord() const
{
    plat::DataSet* ds = m_source ? m_source->DataSet() : nullptr;
    return ds && ds->Active() && (ds->State() == plat::dsInsert || ds->RecordCount() > 0);
}

bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    // CanModify has found a field, so m_source and its dataset are not null here.
    plat::DataSet* ds = m_source->DataSet();
    const plat::DataSetState state = ds->State();
    if (state == plat::dsEdit || state == plat::dsInsert)
        return true;
    if (!m_source->AutoEdit)
        return false;
    // Edit on an empty dataset starts a new record: the text being typed belongs to it.
    m_source->m_updating = true;
    struct Restore {
        bool& flag;
        ~Restore() { flag = false; }
    } restore { m_source->m_updating };
    ds->Edit();
    return ds->State() == plat::dsEdit || ds->State() == plat::dsInsert;
}

void TFieldDataLink::Reset()
{
    m_modified = false;
    dataChange();
}

void TFieldDataLink::UpdateRecord()
{
    // Without a field the mark stays set, so the typed text still counts as unsaved.
    if (!m_modified || !GetField())
        return;
    if (OnUpdateData)
        OnUpdateData();
    m_modified = false;
}

void TFieldDataLink::dataChange()
{
    if (OnDataChange)
        OnDataChange();
}
