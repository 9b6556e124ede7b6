#pragma once
// TFileListBoxRest: the files of a folder that match a mask ("*.rest" in the REST tester),
// each name drawn over a coloured badge of the HTTP method its name holds (restbadge::of).
// A list model of the names and a delegate that draws them.

#include <QListView>
#include <QStyledItemDelegate>

class QStringListModel;

class RestBadgeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
};

class TFileListBoxRest : public QListView {
    Q_OBJECT
public:
    explicit TFileListBoxRest(QWidget* parent = nullptr);

    // Lists the folder's files that match the mask, by name.
    void setDirectory(const QString& folder);
    void setMask(const QString& mask);
    const QString& directory() const { return m_folder; }
    QStringList items() const;
    // The chosen file's whole path; empty when none is chosen.
    QString fileName() const;
    void refresh();

private:
    QStringListModel* m_model = nullptr;
    QString m_folder;
    QString m_mask = QStringLiteral("*.*");
};
