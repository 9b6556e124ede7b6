/*
 * Observes one dataset and hands a field's text to the editor: a new source and the dataset's
 * change notifications go through Reload, which calls DataSetChanged and passes its error message
 * to OnError.
 */
#include "sql/core/TSynMemoSQLNet.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"

TSynMemoSQLNet::~TSynMemoSQLNet()
{
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

void TSynMemoSQLNet::SetDataSource(plat::DataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // The old dataset is left before the pointer changes, or it would go on notifying this object.
    if (m_dataSet)
        m_dataSet->removeObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(this);
    Reload();
}

bool TSynMemoSQLNet::Active() const
{
    return m_dataSet && m_dataSet->Active();
}

void TSynMemoSQLNet::DataSetChanged()
{
    if (!Active() || !editorReady() || m_dataSet->ControlsDisabled())
        return;
    const plat::DataSetState state = m_dataSet->State();
    if (state == plat::dsEdit || state == plat::dsInsert)
        return;
    plat::Field* field = m_dataSet->FieldByName(FiedlName);
    if (!field)
        throw plat::Error(QStringLiteral("Field '%1' not found").arg(FiedlName));
    // With no records the editor is emptied, so it does not keep showing the last record's text.
    if (SetEditorText)
        SetEditorText(m_dataSet->RecordCount() > 0 ? field->AsString() : QString());
}

void TSynMemoSQLNet::KeyDown()
{
    if (!Active() || !editorReady())
        return;
    const plat::DataSetState state = m_dataSet->State();
    if (state != plat::dsEdit && state != plat::dsInsert)
        m_dataSet->Edit();
}

void TSynMemoSQLNet::Reload()
{
    try {
        DataSetChanged();
    } catch (const plat::Error& e) {
        if (OnError)
            OnError(e.message());
    }
}
