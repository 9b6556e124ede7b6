/*
 * Shows the rules of a TListBoxRegole, draws their rows and turns clicks, keys, drags and menu
 * choices into calls on that model or its import manager. The model holds the current row:
 * syncCurrent copies it to the view after the model changes, currentChanged copies the user's
 * choice back, and m_syncing keeps the first from setting off the second. Painting and the tooltip
 * both go through ruleFont and layOutRule, so they agree on which words were cut. A row runs from
 * its left edge through check box, two marks, first words, icon and second words.
 */
#include "widgets/ui/RuleListView.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Colors.h"
#include "platform/ui/Lang.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListDrag.h"
#include "platform/widgets/ReadableInk.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/ListIcons.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

QString ruleMenuText(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

// A colour of the run-time library's encoding; system colours from the palette.
QColor ruleColour(plat::TColor c, const QPalette& pal)
{
    if ((c & plat::clSystemColor) == plat::clSystemColor) {
        switch (c) {
        case plat::clHighlight:
            return pal.highlight().color();
        case plat::clHighlightText:
            return pal.highlightedText().color();
        case plat::clWindow:
            return pal.base().color();
        case plat::clBtnFace:
            return pal.button().color();
        default:
            return pal.text().color();
        }
    }
    return QColor::fromRgb(plat::ColorToRgb(c));
}

// Where a rule's words stand in its row: the first words (the rule), then the icons, then
// the second words (the fields). What does not fit the row is cut with an ellipsis, the
// first words last.
struct RuleTextLayout {
    QString main;
    QString second;
    // Width in pixels of main after any cutting; the icon and the second words are placed from it.
    int mainWidth = 0;
    // True when either text was shortened or dropped; the tooltip is shown for such a row only.
    bool cut = false;
};

// Room for the icon after the first words: it starts at 3 and is at most 15 wide, and 3 + 15 = 18
// is where the second words begin.
constexpr int kIconRoom = 18;

// The first words take what they need and the second get the rest. Example with left 0, right edge
// 199 and no indent: the limit is 197 and the first words start at 32. At 100 pixels wide they
// fit, as 32 + 100 + 18 = 150, and the second words have 197 - 148 = 49 pixels. At 160 they do
// not, as 210 is over 197, and they are cut to at most 197 - 18 - 32 = 147.
RuleTextLayout layOutRule(const QFontMetrics& fm, const QRect& r, const TListBoxRegole::Drawing& d)
{
    RuleTextLayout t { d.main, d.second, fm.horizontalAdvance(d.main), false };
    const int textLeft = r.left() + 30 + d.indent + 2;
    const int right = r.right() - 2;
    if (textLeft + t.mainWidth + kIconRoom > right) {
        t.main = fm.elidedText(d.main, Qt::ElideRight, std::max(0, right - kIconRoom - textLeft));
        t.mainWidth = fm.horizontalAdvance(t.main);
        t.cut = t.main != d.main;
    }
    const int secondLeft = r.left() + 30 + t.mainWidth + d.indent + kIconRoom;
    if (!d.second.isEmpty()) {
        // No room left gives an empty second text, which still counts as cut.
        t.second = secondLeft < right ? fm.elidedText(d.second, Qt::ElideRight, right - secondLeft)
                                      : QString();
        t.cut = t.cut || t.second != d.second;
    }
    return t;
}

// An empty d.font keeps the family of the view's font. Measuring and drawing must use this same
// font, or the cut texts would not fit their room.
QFont ruleFont(const QFont& font, const TListBoxRegole::Drawing& d)
{
    QFont bold = font;
    if (!d.font.isEmpty())
        bold.setFamily(d.font);
    bold.setBold(true);
    return bold;
}

class RuleItemDelegate : public QStyledItemDelegate {
public:
    RuleItemDelegate(TListBoxRegole* model, QObject* parent)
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
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        RuleListView::paintRule(
            *p, option.rect, option.palette, option.font, *m_model, idx.row(), selected);
    }

    // A rule cut to its row shows its whole text on hover.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& idx) override
    {

        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, idx);
        const TListBoxRegole::Drawing d = m_model->drawing(idx.row());
        const RuleTextLayout t = layOutRule(QFontMetrics(ruleFont(option.font, d)), option.rect, d);
        if (d.found && t.cut) {
            QToolTip::showText(event->globalPos(),
                d.second.isEmpty() ? d.main : d.main + QStringLiteral("  ") + d.second, view);
            return true;
        }
        // A row that fits hides a tooltip left from another row. The event counts as handled, so
        // the base class shows none of its own.
        QToolTip::hideText();
        event->ignore();
        return true;
    }

    // The view ticks rules itself (a press on the check box), so the check state is
    // changed once per click.
    bool editorEvent(
        QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        return false;
    }

private:
    TListBoxRegole* m_model;
};

} // namespace

// Draws one row from its arguments alone. While painting is switched off the row is left
// untouched, background included. The painter's state is saved after that early return and
// restored on both later ways out.
void RuleListView::paintRule(QPainter& p, const QRect& r, const QPalette& pal, const QFont& font,
    TListBoxRegole& model, int row, bool selected)
{
    RuleListModel* rules = model.Rules();
    if (rules && !rules->PaintEnabled())
        return;
    const TListBoxRegole::Drawing d = model.drawing(row);
    p.save();
    const QColor background = selected ? pal.highlight().color() : pal.base().color();
    p.fillRect(r, background);
    // The check box: the rule's active flag.
    QStyleOptionButton box;
    // Centred in height: in a 20 pixel row the 13 pixel box starts 3 below the top. It covers 1 to
    // 13 pixels from the row's left edge, inside the 16 in which mousePressEvent takes a press as
    // a tick.
    box.rect = QRect(r.left() + 1, r.top() + (r.height() - 13) / 2, 13, 13);
    box.state
        = QStyle::State_Enabled | (model.GetChecked(row) ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p);
    // A row whose rule is not found shows its background and check box and nothing more.
    if (!d.found) {
        p.restore();
        return;
    }
    const QFont bold = ruleFont(font, d);
    p.setFont(bold);
    const QFontMetrics fm(bold);
    const RuleTextLayout t = layOutRule(fm, r, d);
    const int L = r.left();
    const int M = r.top() + r.height() / 2;
    const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    const int width = t.mainWidth;
    const int textLeft = L + 30 + d.indent + 2;
    const int after = L + 30 + width + d.indent + 3;
    // This icon has a fixed place, L + 33 to L + 47, so the words clear it from an indent of 16
    // on: L + 30 + 16 + 2 = L + 48.
    if (d.paramIcon)
        listicons::paintRuleIcon(p, 10, QRect(L + 33, M - 6, 15, 15));
    QColor colour = d.styleTextColour ? pal.text().color() : ruleColour(d.colour, pal);
    if (selected)
        colour = pal.highlightedText().color();
    // A rule's colour marks its kind; a pale one (the counter's yellow) would vanish on the
    // list's background, so its ink is darkened as far as reading needs.
    p.setPen(plat::readableInk(colour, background));
    p.drawText(QPoint(textLeft, baseline), t.main);
    // The start and end marks of the run-level rules stand after the words.
    if (d.firstMark)
        listicons::paintRuleIcon(p, 8, QRect(after, M - 6, 13, 13));
    if (d.lastMark)
        listicons::paintRuleIcon(p, 9, QRect(after, M - 6, 13, 13));
    if (d.kindIcon >= 0)
        listicons::paintRuleIcon(p, d.kindIcon, QRect(after, M - 6, 12, 12));
    // The marks, the kind's icon and this general one start at the same place, so this one is
    // drawn only when the others are absent.
    if (d.icon >= 0 && !d.firstMark && !d.lastMark && d.kindIcon < 0)
        listicons::paintRuleIcon(p, d.icon, QRect(after, M - 6, 15, 12));
    TImportManager* pm = model.ImportManager();
    QColor second = pm ? ruleColour(pm->ColorFontDestinazione, pal) : pal.text().color();
    if (selected)
        second = pal.highlightedText().color();
    p.setPen(plat::readableInk(second, background));
    p.drawText(QPoint(L + 30 + width + d.indent + kIconRoom, baseline), t.second);
    // The two marks lie between check box and words: 17 to 22 and 23 to 28 pixels from the left,
    // with the words from 32 on.
    if (d.originMark)
        p.fillRect(QRect(L + 17, M - 3, 6, 6), QColor(Qt::red));
    if (d.destinationMark)
        p.fillRect(QRect(L + 23, M - 3, 6, 6), QColor(Qt::yellow));
    p.restore();
}

RuleListView::RuleListView(TListBoxRegole* model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
{
    setModel(model);
    setItemDelegate(new RuleItemDelegate(model, this));
    // A row is as wide as the list: laid out again when the list is narrowed, so that the
    // words that no longer fit are cut with an ellipsis.
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A change of rows can move the current row in the model or in the view, so each of these
    // signals brings the two together again.
    connect(model, &QAbstractItemModel::modelReset, this, &RuleListView::syncCurrent);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RuleListView::syncCurrent);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RuleListView::syncCurrent);
    connect(model, &QAbstractItemModel::rowsMoved, this, &RuleListView::syncCurrent);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RuleListView::syncCurrent);
}

void RuleListView::syncCurrent()
{
    if (m_syncing)
        return;
    // setCurrentIndex and clearCurrentIndex call currentChanged before they return; with the flag
    // set it does not write the row back into the model.
    m_syncing = true;
    const int row = m_model->GetItemIndex();
    if (row >= 0)
        setCurrentIndex(m_model->index(row, 0));
    else
        selectionModel()->clearCurrentIndex();
    m_syncing = false;
}

void RuleListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    if (!m_syncing)
        m_model->SetItemIndex(current.isValid() ? current.row() : -1);
}

// The drag carries the model and no row number: dropEvent asks the model for its current row, so
// that must still be the dragged rule.
void RuleListView::startDrag(Qt::DropActions)
{
    if (m_model->GetItemIndex() < 0)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(listdrag::make(listdrag::Role::Rule, m_model));
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void RuleListView::dragEnterEvent(QDragEnterEvent* event)
{
    QObject* source = nullptr;
    // Only this list's own rules are taken, compared by model. The row is not tested yet, because
    // a drag refused on entry gets no move events in Qt.
    if (listdrag::read(event->mimeData(), &source) == listdrag::Role::Rule && source == m_model)
        event->acceptProposedAction();
    else
        event->ignore();
}

void RuleListView::dragMoveEvent(QDragMoveEvent* event)
{
    QObject* source = nullptr;
    // The space below the last rule has no index, so a drop is refused there.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (listdrag::read(event->mimeData(), &source) == listdrag::Role::Rule && source == m_model
        && at.isValid())
        event->acceptProposedAction();
    else
        event->ignore();
}

void RuleListView::dropEvent(QDropEvent* event)
{
    QObject* source = nullptr;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (listdrag::read(event->mimeData(), &source) != listdrag::Role::Rule || source != m_model
        || !at.isValid()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction); // the view must not remove anything itself
    event->accept();
    const int from = m_model->GetItemIndex();
    if (from >= 0 && m_model->DragMove(from, at.row()))
        syncCurrent();
}

void RuleListView::keyPressEvent(QKeyEvent* event)
{
    QListView::keyPressEvent(event);
    if (event->key() == Qt::Key_Delete && m_model->GetItemIndex() >= 0) {
        // After a successful deletion the view takes the model's new current row; a false result
        // leaves the selection alone.
        if (m_model->DeleteItem(m_model->GetItemIndex()))
            syncCurrent();
    }
}

void RuleListView::mousePressEvent(QMouseEvent* event)
{
    emit listPressed();
    // A right press ends here even when there is no menu, and it does not select the row: the menu
    // acts on the rule that was current before.
    if (event->button() == Qt::RightButton) {
        if (QMenu* menu = buildMenu())
            menu->popup(event->globalPosition().toPoint());
        return;
    }
    // A click on the check box ticks the rule.
    const QModelIndex at = indexAt(event->position().toPoint());
    m_pressX = at.isValid() ? int(event->position().x()) - visualRect(at).left() : -1;
    // A press 0 to 15 pixels from the row's left edge toggles the rule. The base call below then
    // makes that rule the current one as well.
    if (at.isValid() && event->position().x() - visualRect(at).left() < 16) {
        m_model->SetChecked(at.row(), !m_model->GetChecked(at.row()));
        viewport()->update(visualRect(at));
    }
    QListView::mousePressEvent(event);
}

// Qt sends the second press of a double click here and not to mousePressEvent, so a double click
// on the box toggles it once. The position is stored before the base call, which emits
// doubleClicked.
void RuleListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    m_pressX = at.isValid() ? int(event->position().x()) - visualRect(at).left() : -1;
    QListView::mouseDoubleClickEvent(event);
}

QMenu* RuleListView::buildMenu()
{
    TImportManager* pm = m_model->ImportManager();
    if (!pm)
        return nullptr;
    // Without an open origin or destination table the menu has nothing to act on.
    auto open = [](TImporter* side) {
        // A missing importer, data source or data set counts as closed; one open side is enough
        // for the menu.
        plat::DataSet* ds = side && side->DataSource ? side->DataSource->dataSet() : nullptr;
        return ds && ds->Active();
    };
    if (!open(pm->GetImporterOrg()) && !open(pm->GetImporterDest()))
        return nullptr;
    struct Entry {
        const char* id;
        const char* italian;
    };
    // The position in this table is also the action's tag, its case in the switch and its index in
    // actions below, so a new entry must keep them in step.
    static const Entry entries[] = {
        { "IDS_MLB4", "Regole avanzate" },
        { "IDS_MLB5", "Macro regole" },
        { "IDS_MLB6", "Duplica regola.." },
        { "IDS_MLB22", "Regola imposta parametro query" },
        { "IDS_MLB_1", "Salva modifiche dopo importazione/aggiornamento" },
        { "IDS_1MLB5", "Copia Regola" },
        { "IDS_1MLB6", "Copia tutte le regole" },
        { "IDS_1MLB7", "Incolla regole" },
    };
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("RuleMenu"));
        for (int tag = 0; tag < int(std::size(entries)); ++tag) {
            QAction* a = m_menu->addAction(ruleMenuText(entries[tag].id, entries[tag].italian));
            a->setData(tag);
            connect(a, &QAction::triggered, this, [this, tag] {
                // Asked again at each click, as the menu lives longer than this call. Without a
                // manager no entry does anything, not even those that use the model alone.
                TImportManager* manager = m_model->ImportManager();
                if (!manager)
                    return;
                switch (tag) {
                case 0:
                    manager->AddRegolaAvanz(-1, QPoint(0, 0));
                    break;
                case 1: {
                    const QPoint at = mapToGlobal(QPoint(0, 0));
                    manager->MacroRegole(at.x(), at.y());
                    break;
                }
                case 2:
                    m_model->Duplica();
                    break;
                case 3:
                    if (manager->AddRegolaQueryParam() > 0)
                        viewport()->update();
                    break;
                case 4:
                    m_model->AddApplyUpdates();
                    break;
                case 5:
                    manager->CopyRules(false);
                    break;
                case 6:
                    manager->CopyRules(true);
                    break;
                case 7:
                    manager->PasteRules();
                    break;
                default:
                    break;
                }
            });
        }
    }
    const QList<QAction*> actions = m_menu->actions();
    // The texts of the language of the moment: the menu outlives a switch.
    for (int tag = 0; tag < int(std::size(entries)); ++tag)
        actions[tag]->setText(ruleMenuText(entries[tag].id, entries[tag].italian));
    // Set at each call, since the answers change: the fifth entry is hidden when not offered,
    // copying one rule needs a current rule, copying all needs a rule in the list, and pasting
    // needs text in the clipboard.
    actions[4]->setVisible(m_model->ApplyUpdatesOffered());
    actions[5]->setEnabled(m_model->GetItemIndex() >= 0);
    actions[6]->setEnabled(m_model->rowCount() > 0);
    actions[7]->setEnabled(!plat::Ui::instance().clipboardText().isEmpty());
    return m_menu;
}
