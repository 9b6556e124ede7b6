/*
 * Builds the list, its small buttons and the row that holds them. Both kinds of button come from
 * one helper, so they share size and look and differ in the icon or text put on them. Nothing is
 * connected here.
 */
#include "widgets/ui/ProjectListTools.h"

#include <QBoxLayout>
#include <QListView>
#include <QStyle>
#include <QToolButton>

namespace projectlist {

namespace {

QToolButton* tool(QWidget* parent, const char* name, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFixedSize(26, 26);
    return b;
}

} // namespace

QToolButton* arrowTool(QWidget* parent, const char* name, bool up, const QString& tip)
{
    QToolButton* b = tool(parent, name, tip);
    b->setIcon(parent->style()->standardIcon(up ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    return b;
}

QToolButton* signTool(QWidget* parent, const char* name, const QString& sign, const QString& tip)
{
    QToolButton* b = tool(parent, name, tip);
    b->setText(sign);
    return b;
}

QListView* list(QWidget* parent)
{
    auto* l = new QListView(parent);
    l->setObjectName(QStringLiteral("ListBox1"));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return l;
}

QHBoxLayout* listRow(QWidget* list, std::initializer_list<QWidget*> orderTools,
    std::initializer_list<QWidget*> signTools)
{
    // This column has no owner until addLayout gives it to row. The row itself is returned without
    // a parent, so the caller must install it in a widget or another layout.
    auto* side = new QVBoxLayout;
    for (QWidget* w : orderTools)
        side->addWidget(w);
    // Without order tools the gap is left out and the signs start at the top.
    if (orderTools.size() > 0)
        side->addSpacing(8);
    for (QWidget* w : signTools)
        side->addWidget(w);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(list, 1);
    row->addLayout(side);
    return row;
}

} // namespace projectlist
