/*
 * Shows a folder's matching file names in a list and paints a coloured badge behind the start of
 * each name. The list view keeps folder and mask, and a change to either reads the folder again
 * into a string model. The delegate then draws each row from that model, taking badge word and
 * colours from restbadge::of().
 */
#include "web/ui/TFileListBoxRest.h"

#include "web/core/RestBadge.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStringListModel>

void RestBadgeDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The item's own background (selection, hover) as the style draws it, without its text.
    opt.text.clear();
    // An option without a widget falls back to the application's style.
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const restbadge::Badge b = restbadge::of(text);
    painter->save();
    painter->setFont(opt.font);
    if (!b.word.isEmpty()) {
        // A word 30 pixels wide gives width 35, so the badge starts one pixel in and is 34 wide.
        const int width = opt.fontMetrics.horizontalAdvance(b.word) + 5;
        painter->fillRect(QRect(opt.rect.left() + 1, opt.rect.top(), width - 1, opt.rect.height()),
            QColor(b.red, b.green, b.blue));
    }
    // A badge that asks for black text keeps it even on a selected row.
    const QColor ink = b.blackText             ? QColor(Qt::black)
        : (opt.state & QStyle::State_Selected) ? opt.palette.color(QPalette::HighlightedText)
                                               : opt.palette.color(QPalette::WindowText);
    painter->setPen(ink);
    painter->drawText(opt.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
}

TFileListBoxRest::TFileListBoxRest(QWidget* parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("TFileListBoxRest"));
    m_model = new QStringListModel(this);
    setModel(m_model);
    setItemDelegate(new RestBadgeDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
}

void TFileListBoxRest::setDirectory(const QString& folder)
{
    m_folder = folder;
    refresh();
}

void TFileListBoxRest::setMask(const QString& mask)
{
    m_mask = mask;
    refresh();
}

void TFileListBoxRest::refresh()
{
    // An empty folder must be caught here, because QDir takes an empty path as the current
    // directory. Setting the list resets the model, so the chosen row is lost.
    m_model->setStringList(m_folder.isEmpty()
            ? QStringList()
            : QDir(m_folder).entryList(QStringList { m_mask }, QDir::Files, QDir::Name));
}

QStringList TFileListBoxRest::items() const
{
    return m_model->stringList();
}

QString TFileListBoxRest::fileName() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? QDir(m_folder).filePath(i.data().toString()) : QString();
}
