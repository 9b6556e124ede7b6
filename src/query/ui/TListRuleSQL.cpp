/*
 * Draws the rules of a query one per line and passes clicks and the Delete key on to the model.
 * Rows and rules are matched by position alone: UpdateRules writes the lines from manager.Rules
 * and the mouse handlers use the row to find the rule again, so the list has to be rebuilt when
 * the rules change. Before the first UpdateRules there is no model, and the handlers leave it at
 * that.
 */
#include "query/ui/TListRuleSQL.h"

#include "query/core/RuleLines.h"
#include "query/core/TQueryManagerQV.h"

#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The tag in bold, the rest beside it 12 pixels on.
class RuleLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const rulelines::Drawn d = rulelines::Split(o.text);
        // The style draws background and selection with an empty text; the two parts are then
        // painted on top.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        p->save();
        const bool selected = o.state & QStyle::State_Selected;
        p->setPen(o.palette.color(
            QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
        QFont bold = o.font;
        bold.setBold(true);
        p->setFont(bold);
        const QRect r = o.rect.adjusted(2, 0, 0, 0);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, d.tag);
        // Measured in the bold font the tag was drawn with: a tag 40 pixels wide puts the rest 52
        // pixels into r.
        const int width = QFontMetrics(bold).horizontalAdvance(d.tag);
        p->setFont(o.font);
        p->drawText(r.adjusted(width + 12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, d.rest);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(QFontMetrics(option.font).height() + 4);
        return s;
    }
};

} // namespace

TListRuleSQL::TListRuleSQL(QWidget* parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("ListRuleSQL"));
    setItemDelegate(new RuleLineDelegate(this));
}

void TListRuleSQL::UpdateRules(TQueryManagerQV& manager)
{
    m_model = &manager;
    clear();
    // One line per rule, never fewer: a line that reads like another's keeps its rule.
    addItems(rulelines::Lines(manager.Rules));
}

void TListRuleSQL::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete) {
        QListWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!m_model)
        return;
    try {
        m_model->DeleteRulesAttiva();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
    // Also reached after a reported error, so the rules are built again from what the model then
    // holds.
    m_model->CreateRules(true);
}

void TListRuleSQL::mousePressEvent(QMouseEvent* event)
{
    // The base class moves the current row to the line clicked; asked before it, currentRow would
    // still give the old one.
    QListWidget::mousePressEvent(event);
    const int row = currentRow();
    if (row < 0 || !m_model)
        return;
    const auto it = m_model->Rules.At(row);
    if (it != m_model->Rules.end())
        m_model->FocusWindows(it->second.Table, it->second.Table2);
}

void TListRuleSQL::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (m_model && currentRow() >= 0)
        m_model->EditRules(currentRow());
}
