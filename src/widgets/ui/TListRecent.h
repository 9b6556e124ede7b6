#pragma once
// TListRecent: the list of recent or favourite files drawn as small cards (the file name in
// bold, its path, one or two lines of details by drawing mode, the origin and destination
// kind icons; a file that no longer exists is hatched and cannot be opened). A double click
// or Enter opens the selected file (OpenFile), the Delete key and the row menu ask the owner
// to remove it (OnDeleteItem), the row menu can ask to add it to the favourites
// (OnAddPreferiti). A linked search box filters the rows by file name and path.
//
// The rows are a TListRecentModel (core), shown through a filter; every row number this
// class takes or gives is a row of the model.

#include "widgets/core/TListRecentModel.h"

#include <QListView>
#include <QPixmap>
#include <functional>

class QLineEdit;
class QMenu;
class QSortFilterProxyModel;

class TListRecent : public QListView {
    Q_OBJECT
public:
    explicit TListRecent(QWidget* parent = nullptr);
    ~TListRecent() override;

    TListRecentModel* model() const { return m_model; }
    // The kind icons, by the kind table's picture numbers; without them none are drawn.
    const QList<QPixmap>* ImageList = nullptr;
    bool EnablePreferiti = false;
    std::function<void(const QString&)> OpenFile;
    std::function<void()> OnDeleteItem;
    std::function<void()> OnAddPreferiti;

    void setDrawing(TListRecentModel::TypeDrawing drawing);
    void SetDark(bool dark);
    bool dark() const { return m_dark; }
    // Links a search box: typing in it filters the rows (file name and path, any case).
    void SetSearch(QLineEdit* box);

    // The selected model row; -1 with none (also when it is filtered out).
    int ItemIndex() const;
    void setItemIndex(int row);
    int count() const { return m_model->rowCount(); }
    QString GetCurFileName(bool all) const;
    QString GetDBOrg() const;
    QString GetDriverOrg() const;
    QString GetDBDest() const;
    QString GetDriverDest() const;
    void OpenActive();
    // The row menu (built on first use).
    QMenu* rowMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const tMenuProjectList* current() const;

    TListRecentModel* m_model;
    QSortFilterProxyModel* m_filter;
    QMenu* m_menu = nullptr;
    bool m_dark = false;
};
