/*
 * Shows a list of completion proposals in a frame inside the host window and reports which insert
 * text is selected. Open stores the proposal, fills the list through SetFilter and places the
 * frame; later calls to SetFilter narrow the same stored proposal. Since filtering hides entries,
 * m_visible maps each shown row to its index in the proposal, and the readers of insert texts go
 * through it. The delegate paints the marked-up item texts in colour and columns.
 */
#include "sql/ui/CompletionPopup.h"

#include "platform/widgets/ReadableInk.h"
#include "sql/core/PrettyText.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Paints an item's pretty text: the first column, then the second from a fixed offset.
class PrettyTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The words the item shows, without its colour and column marks.
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        // The base class takes its item text from here, so size hints are measured on the plain
        // words and not on the marks.
        QString words;
        for (const PrettyText::Run& run : PrettyText::Parse(value.toString()))
            words += run.text;
        return words;
    }

    void paint(
        QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Read from the model again because opt.text already has its marks removed by displayText.
        const QString display = index.data(Qt::DisplayRole).toString();
        // With no text the style draws only the background and selection; the runs are painted
        // over it below.
        opt.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        const bool selected = opt.state & QStyle::State_Selected;
        const QColor plain
            = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const int secondColumn = opt.rect.left() + opt.rect.width() * 2 / 5;
        int x = opt.rect.left() + 3;
        int column = 0;
        p->save();
        for (const PrettyText::Run& run : PrettyText::Parse(display)) {
            if (run.column != column) {
                column = run.column;
                // The second column starts at two fifths of the width, or 4 pixels after a first
                // column that is too long. At width 260 from left 0, text ending at 60 continues
                // at 104, and text ending at 150 continues at 154.
                x = std::max(x + 4, secondColumn);
            }
            QFont f = opt.font;
            f.setBold(run.bold);
            p->setFont(f);
            QColor c = plain;
            // A selected row keeps the highlight's text colour, since the run colours are adjusted
            // to the normal list background.
            if (!selected && run.color != plat::clDefault)
                c = plat::readableInk(QColor::fromRgb(plat::ColorToRgb(run.color)),
                    opt.palette.color(QPalette::Base));
            p->setPen(c);
            const QFontMetrics fm(f);
            p->drawText(QRect(x, opt.rect.top(), opt.rect.right() - x, opt.rect.height()),
                Qt::AlignVCenter | Qt::AlignLeft, run.text);
            // Measured with the run's own font, because bold text is wider.
            x += fm.horizontalAdvance(run.text);
        }
        p->restore();
    }
};

} // namespace

CompletionPopup::CompletionPopup(QWidget* host)
    : QFrame(host)
{
    setObjectName(QStringLiteral("CompletionPopup"));
    setFrameShape(QFrame::Box);
    // Neither the frame nor the list takes the focus, so typing stays with the editor while the
    // list is open.
    setFocusPolicy(Qt::NoFocus);
    // A child of the host window drawn over the editor: it paints its own background.
    setAutoFillBackground(true);
    m_title = new QLabel(this);
    m_title->setAutoFillBackground(true);
    m_title->setContentsMargins(3, 1, 3, 1);
    m_title->setObjectName(QStringLiteral("CompletionTitle"));
    m_view = new QListView(this);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one item for all, which keeps long lists quick.
    m_view->setUniformItemSizes(true);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_model = new QStringListModel(this);
    m_view->setModel(m_model);
    // The view does not own its delegate, so the parent given here is what deletes it.
    m_view->setItemDelegate(new PrettyTextDelegate(m_view));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_view);
    connect(m_view, &QListView::doubleClicked, this, &CompletionPopup::itemActivated);
    // Without this the frame would appear together with the host window.
    hide();
}

void CompletionPopup::Open(const CompletionProposal& proposal, const QPoint& pos, int width)
{
    m_proposal = proposal;
    m_title->setText(proposal.Title);
    // Fills the list before the row height is asked for; with no rows the hint is -1 and the font
    // height is used.
    SetFilter(QString());
    // Eight lines, as the editor kit's lists show by default.
    const int rowHeight = std::max(m_view->sizeHintForRow(0), fontMetrics().height() + 2);
    const int height = m_title->sizeHint().height() + rowHeight * 8 + 6;
    QWidget* host = parentWidget();
    int x = pos.x();
    int y = pos.y();
    const int w = width > 0 ? width : 260;
    if (host) {
        // The position is in host coordinates. In a host 800 wide, a list 260 wide asked for at
        // 700 moves to 540; in a host narrower than the list it starts at 0.
        x = std::max(0, std::min(x, host->width() - w));
        if (y + height > host->height())
            y = std::max(0, host->height() - height);
    }
    setGeometry(x, y, w, height);
    show();
    raise();
}

int CompletionPopup::SetFilter(const QString& prefix)
{
    m_visible.clear();
    QStringList rows;
    for (int i = 0; i < m_proposal.Count(); ++i) {
        // Matches the insert text and not the shown text, ignoring case: "se" keeps "SELECT" and
        // "SET" but not "FROM".
        if (!prefix.isEmpty() && !m_proposal.InsertList[i].startsWith(prefix, Qt::CaseInsensitive))
            continue;
        m_visible << i;
        rows << m_proposal.ItemList.value(i);
    }
    m_model->setStringList(rows);
    // Replacing the rows clears the selection, so the first match is selected again; with no match
    // there is no current row and CurrentInsert returns false.
    if (!rows.isEmpty())
        m_view->setCurrentIndex(m_model->index(0));
    return int(rows.size());
}

void CompletionPopup::MoveSelection(int delta)
{
    const int n = m_model->rowCount();
    if (n == 0)
        return;
    // Stops at the ends without wrapping: from row 2 of 5, a delta of 8 gives row 4.
    const int row = std::clamp(m_view->currentIndex().row() + delta, 0, n - 1);
    m_view->setCurrentIndex(m_model->index(row));
}

bool CompletionPopup::CurrentInsert(QString& insert) const
{
    const int row = m_view->currentIndex().row();
    // A false result leaves insert unchanged.
    if (row < 0 || row >= m_visible.size())
        return false;
    insert = m_proposal.InsertList.value(m_visible[row]);
    return true;
}

int CompletionPopup::VisibleCount() const
{
    return int(m_visible.size());
}

// Gives the insert texts in the order of the shown rows, after the current filter.
QStringList CompletionPopup::VisibleInserts() const
{
    QStringList out;
    for (int i : m_visible)
        out << m_proposal.InsertList.value(i);
    return out;
}

QString CompletionPopup::Title() const
{
    return m_title->text();
}
