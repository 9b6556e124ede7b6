/*
 * Shows the fields of a TListBoxLookup as one-line rows and passes the user's actions back to that
 * model. The model holds the current row: currentChanged writes the view's choice into it, and
 * after a model reset the view takes it back from there. A drag names the whole model as its
 * source, and a destination field dropped here goes to its own list's DropOnLookup with the row
 * under the pointer. The context menu is built once and works on the model's current field and its
 * ImportManager.
 */
#include "widgets/ui/LookupListView.h"

#include "endpoints/core/TImporter.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListDrag.h"
#include "platform/widgets/RowText.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxLookup.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class LookupItemDelegate : public QStyledItemDelegate {
public:
    LookupItemDelegate(TListBoxLookup* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return { option.rect.width(), option.fontMetrics.height() + 4 };
    }

    void paint(
        QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& idx) const override
    {
        const TListBoxLookup::Item it = m_model->item(idx.row());
        const QRect r = option.rect;
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const QPalette& pal = option.palette;
        p->save();
        p->fillRect(r, selected ? pal.highlight() : pal.base());
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics bm(bold);
        const int baseline = r.top() + 1 + bm.ascent();
        const QColor text = selected ? pal.highlightedText().color() : pal.text().color();
        p->setPen(text);
        const int right = r.right() - 2;
        // The x that a draw call returns is where the next text is placed from; the same right
        // limit holds for all three texts.
        const int x = rowtext::draw(
            *p, bold, r.left() + 16, baseline, right, QStringLiteral("  ") + it.name);
        if (it.info) {
            QFont italic = option.font;
            italic.setItalic(true);
            const int v = rowtext::draw(*p, italic, x + 2, baseline, right, it.typeLabel);
            rowtext::draw(*p, option.font, v + 16, baseline, right, it.value);
        }
        p->restore();
    }

private:
    TListBoxLookup* m_model;
};

} // namespace

LookupListView::LookupListView(TListBoxLookup* model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("ListBox1"));
    setModel(model);
    setItemDelegate(new LookupItemDelegate(model, this));
    // A row is as wide as the list: laid out again when the list is narrowed, so that the
    // texts that no longer fit are cut with an ellipsis.
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Connected after setModel, so that the view's own reset, which drops the current index, runs
    // first and the model's row is then set again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->itemIndex() >= 0)
            setCurrentIndex(m_model->index(m_model->itemIndex()));
    });
}

void LookupListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // No current row is stored as -1, which startDrag and the replace dialog's action test for.
    m_model->SetItemIndex(current.isValid() ? current.row() : -1);
}

// The drag carries the model and no row number, so the model's current row must still be the
// dragged field when the drop is handled. Only copying is offered.
void LookupListView::startDrag(Qt::DropActions)
{
    if (m_model->itemIndex() < 0)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(listdrag::make(listdrag::Role::Lookup, m_model));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void LookupListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Destination fields only.
    if (listdrag::read(event->mimeData()) == listdrag::Role::Destination)
        event->acceptProposedAction();
    else
        event->ignore();
}

void LookupListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (listdrag::read(event->mimeData()) == listdrag::Role::Destination)
        event->acceptProposedAction();
    else
        event->ignore();
}

void LookupListView::dropEvent(QDropEvent* event)
{
    QObject* source = nullptr;
    if (listdrag::read(event->mimeData(), &source) != listdrag::Role::Destination) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QModelIndex at = indexAt(event->position().toPoint());
    // A drop below the last row is passed on as row -1. A source that is no TListBoxField changes
    // nothing.
    if (auto* from = qobject_cast<TListBoxField*>(source))
        from->DropOnLookup(*m_model, at.isValid() ? at.row() : -1);
}

void LookupListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The right button does not reach the base class, so it does not select the row under the
        // pointer: the menu acts on the field that was current before.
        buildMenu()->popup(event->globalPosition().toPoint());
        return;
    }
    QListView::mousePressEvent(event);
}

QMenu* LookupListView::buildMenu()
{
    // The menu belongs to the view and is reused, so the connections below are made once.
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(this);
    const char* captions[] = { "Show/Hide info campi",
        "Sostituisci,Pulisci, Termina campo lookup..", "Regole avanzate..", "Mostra tabella" };
    // The order of the captions matters, because the actions are picked by position below: 1 opens
    // the replace dialog, 2 is disabled, 3 shows the table.
    for (int tag = 0; tag < 4; ++tag) {
        QAction* a = m_menu->addAction(QString::fromUtf8(captions[tag]));
        a->setData(tag);
    }
    // The lookup list has no advanced rules of its own: they are made on the field lists.
    m_menu->setToolTipsVisible(true);
    QAction* advanced = m_menu->actions().at(2);
    advanced->setEnabled(false);
    const QString why = plat::txt("LookupListView_NoAdvanced",
        "Le regole avanzate si creano dalle liste dei campi di origine e destinazione");
    advanced->setToolTip(advanced->text() + QStringLiteral(" \u2014 ") + why);
    advanced->setStatusTip(why);
    connect(m_menu->actions().at(1), &QAction::triggered, this, [this] {
        // Tested at the click, since the manager and the current field can change after the menu
        // is built.
        if (!m_model->ImportManager || m_model->itemIndex() < 0)
            return;
        plat::Ui::instance().runDialog(QStringLiteral("TReplace_Dlg"),
            { { QStringLiteral("manager"), QVariant::fromValue<QObject*>(m_model->ImportManager) },
                { QStringLiteral("list"), QVariant::fromValue<QObject*>(m_model) } });
    });
    // The lookup's table, through the endpoint it is read from, on the selected field.
    connect(m_menu->actions().at(3), &QAction::triggered, this, [this] {
        TImportManager* pm = m_model->ImportManager;
        if (!pm)
            return;
        // TipoOrigine 0 takes the origin's importer, any other value the destination's; without
        // that importer the click does nothing.
        TImporter* side = m_model->TipoOrigine != 0 ? pm->GetImporterDest() : pm->GetImporterOrg();
        if (side)
            side->ShowTable(pm->GetTableNameRegolaLookup(), m_model->currentItem());
    });
    connect(m_menu->actions().first(), &QAction::triggered, this, [this] {
        m_model->MostraCampi = !m_model->MostraCampi;
        // The row height depends on the font alone, so switching the info needs a repaint and no
        // new layout.
        viewport()->update();
    });
    return m_menu;
}
