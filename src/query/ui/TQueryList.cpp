/*
 * Shows a list of query names in a small tool window and passes a clicked name to the tree, which
 * opens it for editing. The names live only in the string-list model: SetNames replaces them,
 * Names reads them back, and the view draws them through its own row delegate.
 */
#include "query/ui/TQueryList.h"

#include "platform/ui/LangText.h"
#include "widgets/core/TTreeViewImpCore.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A row: the query icon in a square as high as the row (at most 48), the name in bold.
class QueryRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(
        QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        // The icon leaves two pixels of the row's height free: the 30-pixel row asked for by
        // sizeHint gives 28, and the cap of 48 matters only for taller rows.
        const int a = std::min(r.height() - 2, 48);
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        p->fillRect(r, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView);
        icon.paint(p, QRect(r.left(), r.top(), a, a));
        QFont f = option.font;
        f.setBold(true);
        p->setFont(f);
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // With a 28-pixel icon in a row 160 wide, the text starts at 33 and is 107 wide, which
        // leaves 20 free on the right. A longer name is cut there, without an ellipsis.
        p->drawText(QRect(r.left() + a + 5, r.top() + 3, r.width() - a - 25, r.height() - 3),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return { QStyledItemDelegate::sizeHint(option, index).width(), 30 };
    }
};

} // namespace

TQueryList::TQueryList(QWidget* owner, TTreeViewImp* tree)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , Tree(tree)
{
    setObjectName(QStringLiteral("QueryList"));
    setWindowTitle(plat::txt("QL_Caption", "Query"));
    resize(167, 260);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    LQuery = new QListView(this);
    LQuery->setObjectName(QStringLiteral("LQuery"));
    LQuery->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate or a model, so each is given a parent that
    // deletes it.
    LQuery->setItemDelegate(new QueryRowDelegate(LQuery));
    m_names = new QStringListModel(this);
    LQuery->setModel(m_names);
    layout->addWidget(LQuery);
    connect(LQuery, &QListView::clicked, this, &TQueryList::LQueryClick);
}

void TQueryList::SetNames(const QStringList& names)
{
    m_names->setStringList(names);
}

QStringList TQueryList::Names() const
{
    return m_names->stringList();
}

void TQueryList::LQueryClick(const QModelIndex& index)
{
    // Tree may be null; the click then does nothing.
    if (!index.isValid() || !Tree)
        return;
    Tree->core().EditQuery(index.data().toString());
}
