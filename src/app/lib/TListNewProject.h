#pragma once
// TListNewProject: the home page's card lists of new projects: the source kinds (a double
// click asks OnNewPrg with the kind's number) and the template gallery (Template true: a
// double click asks OnNewT with the template's full path). A kind card with a link address
// shows the underlined link line "Info Configuraztion: ..."; a click on it opens the address
// (http(s) only). Pictures come from ImageList by the entry's Index; the gallery keeps the
// thumbnails its scan found.

#include "app/core/TListNewProjectModel.h"

#include <QListView>
#include <QPixmap>
#include <functional>

class TListNewProject : public QListView {
    Q_OBJECT
public:
    explicit TListNewProject(QWidget* parent = nullptr);

    TListNewProjectModel* model() const { return m_model; }
    int count() const { return m_model->rowCount(); }
    // The pictures of the rows, by Index; the gallery fills its own.
    QList<QPixmap> ImageList;
    std::function<void(int index, int indexDest)> OnNewPrg;
    std::function<void(const QString&)> OnNewT;

    void setTemplate(bool on) { m_model->Template = on; }
    void SetDark(bool dark);
    // Starts the template scan of folder: rows and thumbnails arrive as they are read.
    void startTemplateScan(const QString& folder);
    // Opens the selected row as a double click does.
    void openSelected();
    // The link line's rectangle of a row as last drawn (empty when it has none).
    QRect linkRect(int row) const;
    // What a row's card reads, as it is drawn now: its name, the line under it and the
    // link line (empty without one). Looked up at each call, so a language switch shows.
    QStringList lines(int row) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int linkAt(const QPoint& pos) const;

    TListNewProjectModel* m_model;
    bool m_dark = false;
};
