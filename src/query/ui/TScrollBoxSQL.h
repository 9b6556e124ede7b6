#pragma once
// The schema canvas of a query diagram (TScrollBoxSQL): a scroll area whose content holds one
// table window (TTableFieldsDlg) for every window state the model makes, and draws under them
// one line per join, union, relation and integrity rule of the model, from the row of the
// first field in one window to the row of the second in the other, captioned and coloured by
// the rule (the shapes and the rules of the lines are the core's: diagram::TListObject and
// schemalines). Window positions are content coordinates: scrolling moves nothing the project
// keeps. A click on a line selects its rule by its map key and highlights its two windows;
// Delete removes the selected rule. The diagram zooms in steps of 120/100 and back, and is
// written as a picture. The line that follows a field dragged out of a window is drawn over
// the windows while the drag lasts.

#include <QScrollArea>

#include <functional>
#include <memory>

class FieldCheckListView;
class QImage;
class QPainter;
class SchemaCanvas;
class TQueryManagerQV;
class TTableFieldsDlg;
class TTableFieldsDlgCore;
namespace diagram {
class TListObject;
}

class TScrollBoxSQL : public QScrollArea {
    Q_OBJECT

public:
    explicit TScrollBoxSQL(QWidget* parent = nullptr);
    ~TScrollBoxSQL() override;

    // Makes this the model's canvas (and lets go of the model's earlier one); the zoom count
    // is taken from the model's ScaleFactor.
    void setManager(TQueryManagerQV* manager);
    TQueryManagerQV* manager() const { return m_manager; }
    SchemaCanvas& canvas() const;
    // The table windows on the area, in the model's order.
    QList<TTableFieldsDlg*> windows() const;
    TTableFieldsDlg* windowOf(const TTableFieldsDlgCore& state) const;
    // Every table window's field list shows its field types (or nothing).
    void MostraInfoCampi(bool show);
    // The area grows to hold every window.
    void fitArea();

    // ---- Lines ----
    // Rebuilds every line from the model's rule map.
    void CreateRules();
    // Which kinds of lines are drawn (schemalines::Filter) and whether relations show in the
    // query and integrity filters; rebuilds.
    void SetFiltro(int filter, bool relationInQuery);
    int filter() const { return m_filter; }
    // Takes effect at the next rebuild.
    void DrawRelationInQuery(bool on);
    bool relationInQuery() const { return m_relationInQuery; }
    // Unselects the focused line and remembers the rule (its map key) drawn selected next.
    void SetFocusRules(const QString& key);
    QString focusedRule() const { return m_focus; }
    // The lines as drawn: one shape per line, named by its rule's key.
    const diagram::TListObject& shapes() const;

    // ---- Zoom ----
    // One step in (120/100) or out (100/120): windows and their texts scale, the model's
    // ScaleFactor counts the steps, the lines follow.
    void Zoom(bool in);
    // The step count alone, nothing scaled (a saved diagram brings its windows scaled).
    void SetZoom(int steps) { m_zoom = steps; }
    int zoom() const { return m_zoom; }
    // Scales a window made later to the current zoom.
    void FitZoom(TTableFieldsDlgCore& window);

    // ---- Picture ----
    // The diagram with its windows and lines, on white (or the style's window colour), the
    // size of its used area and 100 pixels more each way.
    QImage picture(bool white) const;
    // Writes the picture (a JPEG) to file; throws plat::FileError when it cannot be written.
    void SavePicture(const QString& file, bool white) const;
    // Writes the picture under a name of its own in the process's private temporary folder
    // and opens it in the desktop's picture viewer; the file, or empty without windows.
    QString PrintJPEG(bool white);
    // How a written picture is opened (the desktop's viewer); tests replace it.
    static std::function<bool(const QString& file)>& pictureOpener();

    // ---- The line of a field drag ----
    // A field of list is being dragged: a line starts at its row and follows the pointer over
    // the area and its windows until endFieldDrag.
    void beginFieldDrag(FieldCheckListView* list);
    void endFieldDrag();
    // The line, or null when no field is dragged.
    const diagram::TListObject* dragLine() const { return m_drag.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Area;
    class Canvas;
    class Overlay;
    friend class Area;
    friend class Overlay;

    void adopt(TTableFieldsDlg* window);
    void creaRegola(const QString& key, const QString& caption, int kind);
    // The field's row as a point of the area at x of the window's list; false when the
    // window lists no such field.
    bool rowPoint(TTableFieldsDlg* window, const QString& field, int x, QPoint& at) const;
    void paintLines(QPainter& painter, bool handles) const;
    // The caption of the line under the point; empty off every line.
    QString captionAt(const QPoint& at) const;
    void areaMouseDown(QMouseEvent* event);
    void clickRules(const QString& key);
    void deleteSelected();
    void scaleWindow(TTableFieldsDlg* view, TTableFieldsDlgCore& state, int m, int d, int steps);

    TQueryManagerQV* m_manager = nullptr;
    std::unique_ptr<Canvas> m_canvas;
    std::unique_ptr<diagram::TListObject> m_shapes;
    std::unique_ptr<diagram::TListObject> m_drag;
    Area* m_area = nullptr;
    Overlay* m_overlay = nullptr;
    QString m_focus;
    int m_zoom = 0;
    int m_filter = 0;
    bool m_relationInQuery = false;
};
