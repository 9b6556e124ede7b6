/*
 * Connects an SQL editor to a dataset field through a link object: the link pushes text in through
 * callbacks, and key presses go back to it as edit requests.
 */
#include "sql/ui/TDBSynMemoSQL.h"

#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"

TDBSynMemoSQL::TDBSynMemoSQL(QWidget* parent)
    : TSynMemoSQL(parent)
{
    m_link.SetEditorText = [this](const QString& t) {
        setUpdatesEnabled(false);
        setText(t);
        setUpdatesEnabled(true);
    };
    m_link.EditorReady = [this] { return !m_destroying; };
    m_link.OnError = [](const QString& message) { plat::Ui::instance().error(message); };
}

TDBSynMemoSQL::~TDBSynMemoSQL()
{
    // Set before the link is detached, so EditorReady already answers false if detaching calls
    // back.
    m_destroying = true;
    m_link.SetDataSource(nullptr);
}

void TDBSynMemoSQL::SetFiedlName(const QString& name)
{
    m_link.FiedlName = name;
    m_link.Reload();
}

void TDBSynMemoSQL::keyPressEvent(QKeyEvent* e)
{
    TSynMemoSQL::keyPressEvent(e);
    try {
        m_link.KeyDown();
    } catch (const plat::Error& err) {
        plat::Ui::instance().error(err.message());
    }
}
