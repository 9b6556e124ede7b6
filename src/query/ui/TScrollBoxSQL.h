#pragma once
// The scroll area of a query diagram (the scroll-area part of TScrollBoxSQL): it parents one
// table window (TTableFieldsDlg) for every window state the model makes, grows its area to
// hold them, and is the model's canvas (SchemaCanvas). The rule lines, the zoom and the
// picture of the diagram are drawn on it by the schema canvas; until then redrawing the
// lines repaints the area.

#include <QScrollArea>

#include <memory>

class SchemaCanvas;
class TQueryManagerQV;
class TTableFieldsDlg;

class TScrollBoxSQL : public QScrollArea {
    Q_OBJECT

public:
    explicit TScrollBoxSQL(QWidget* parent = nullptr);
    ~TScrollBoxSQL() override;

    // Makes this the model's canvas (and lets go of the model's earlier one).
    void setManager(TQueryManagerQV* manager);
    TQueryManagerQV* manager() const { return m_manager; }
    SchemaCanvas& canvas() const;
    // The table windows on the area, in the model's order.
    QList<TTableFieldsDlg*> windows() const;
    // Every table window's field list shows its field types (or nothing).
    void MostraInfoCampi(bool show);
    // The area grows to hold every window.
    void fitArea();

private:
    class Canvas;
    TQueryManagerQV* m_manager = nullptr;
    std::unique_ptr<Canvas> m_canvas;
};
