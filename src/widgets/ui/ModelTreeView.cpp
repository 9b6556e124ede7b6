/*
 * Turns a tree's events into calls of the core's steps and keeps a plat::Error raised by them
 * inside the view. The steps run through guarded, or through busy when the user must wait.
 * bindModel stores them and has to come before the first event. m_noExpand is the state shared by
 * the expanding methods: while it is set, a node that opens is not read. A derived class supplies
 * ApplyPendingFilter, which the single-shot timer calls.
 */
#include "widgets/ui/ModelTreeView.h"

#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr int kFilterDelay = 300;

} // namespace

ModelTreeView::ModelTreeView(QWidget* parent, ErrorCursor errorCursor)
    : QTreeView(parent)
    , m_timer(new QTimer(this))
    , m_errorCursor(errorCursor)
{
}

ModelTreeView::~ModelTreeView()
{
    // startMenu creates the menu without a parent, so the view has to delete it.
    delete m_menu;
}

// To be called once, with each of the four steps filled: a second call would connect the signals
// again, and an empty step would throw std::bad_function_call, which guarded does not catch.
void ModelTreeView::bindModel(QAbstractItemModel* model, CoreSteps steps)
{
    m_steps = std::move(steps);
    setModel(model);
    setHeaderHidden(true);
    // A node's text is never cut: its column takes the width of the widest node and the tree
    // scrolls sideways when the panel is narrower.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kFilterDelay);
    connect(m_timer, &QTimer::timeout, this, &ModelTreeView::ApplyPendingFilter);
    connect(this, &QTreeView::expanded, this, &ModelTreeView::nodeExpanded);
}

bool ModelTreeView::FilterPending() const
{
    return m_timer->isActive();
}

void ModelTreeView::guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const plat::Error& e) {
        // Cursors are taken off before the message is shown, because the dialog would otherwise
        // appear under the wait cursor.
        if (m_errorCursor == ErrorCursor::RestoreAll) {
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        } else {
            QApplication::restoreOverrideCursor();
        }
        plat::Ui::instance().error(e.message());
    }
}

void ModelTreeView::busy(const std::function<void()>& step)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    guarded(step);
    // After RestoreAll the stack is already empty, and Qt ignores this call.
    QGuiApplication::restoreOverrideCursor();
}

void ModelTreeView::expandQuietly(const QModelIndex& index, bool recursive)
{
    // The old value is put back, not false: a step that opens nodes while nodeExpanded is reading
    // must leave the flag set.
    const bool was = m_noExpand;
    m_noExpand = true;
    if (recursive)
        expandRecursively(index);
    else
        expand(index);
    m_noExpand = was;
}

void ModelTreeView::dropMenu()
{
    delete m_menu;
    m_menu = nullptr;
}

QMenu* ModelTreeView::startMenu(
    const QString& objectName, const std::function<bool(const QModelIndex& current)>& ask)
{
    dropMenu();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return nullptr;
    bool any = false;
    // An error leaves any false, so a failed core gives no menu, like a node without items.
    guarded([&] { any = ask(current); });
    if (!any)
        return nullptr;
    m_menu = new QMenu;
    m_menu->setObjectName(objectName);
    return m_menu;
}

void ModelTreeView::nodeExpanded(const QModelIndex& index)
{
    if (m_noExpand)
        return;
    // Only the opened group is read, in one request; the rest of the tree stays as it is.
    m_noExpand = true;
    // Nodes opened during the read come back here with the flag set and are not read in turn.
    // guarded stops a plat::Error, so the flag is cleared after such a failure too.
    busy([&] { m_steps.read(index); });
    m_noExpand = false;
}

void ModelTreeView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        guarded([&] { m_steps.remove(currentIndex()); });
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ModelTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid())
        setCurrentIndex(at);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // A double click beside the nodes goes to the node that was current before.
    guarded([&] { m_steps.doubleClick(currentIndex(), ctrl); });
    event->accept();
}

bool ModelTreeView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The hint of a trigger or constraint goes to the host (read once per node); the tree
        // shows no tooltip of its own.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex at = indexAt(help->pos());
        if (at.isValid())
            guarded([&] { m_steps.hint(at); });
        event->accept();
        return true;
    }
    return QTreeView::viewportEvent(event);
}
