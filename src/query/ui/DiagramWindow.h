#pragma once
// The window a diagram of a connection's schema kept in the project stands in: the foreign-key
// designer (TIntegritaDlg) and the documentation window (TDocumentaDlg) are this window with
// their own buttons. On the left the object tree of the endpoint with its search box and a
// panel for the window's own buttons; on the right the tool bar, the schema canvas with the
// rule lines under it, and the track bars that move every table window. What its controls do
// is DiagramHost's; closing asks first when the diagram was edited, and Cancel keeps it open.

#include <QDialog>

#include <memory>

class DiagramHost;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class QueryModelTreeLink;
class TImporter;
class TListViewSQL;
class TQueryManagerQV;
class TScrollBoxSQL;

class DiagramWindow : public QDialog {
    Q_OBJECT

public:
    ~DiagramWindow() override;

    TImporter* DbImporter = nullptr; // not owned
    bool OriginSide = true;

    TQueryManagerQV& model() const { return *QueryManagerQV1; }
    DiagramHost& host() const { return *m_host; }

    // ---- Left side ----
    QWidget* Panel3;
    QLabel* Label2; // "Ricerca table"
    QLineEdit* SearchOrg;
    TListViewSQL* ListViewSQL1;
    QWidget* Panel2; // the window's own buttons
    QVBoxLayout* Panel2Layout;
    QCheckBox* cboPrint; // "Stampa sfondo bianco"
    QSlider* TrackBar3; // the active window, horizontally
    QSlider* TrackBar4; // the active window, vertically

    // ---- Right side ----
    QToolBar* ToolBar1;
    QAction* ToolButton10; // "+"
    QAction* ToolButton11; // "-"
    QAction* ToolButton1; // "Ad alla table"
    QAction* ToolButton3; // "Salva"
    QAction* ToolButton4; // "Load"
    QAction* ToolButton5; // "Stampa"
    QAction* ToolButton6; // "Close"
    QLabel* LabelInfo; // what the diagram could not show; hidden otherwise
    QTabWidget* PageControl1;
    TScrollBoxSQL* ScrollBox1;
    QListView* ListBox1; // the rule lines
    QLabel* Label1; // "Delta Y (All)"
    QSlider* TrackBar1;
    QLabel* Label3; // "Delta X (all)"
    QSlider* TrackBar2;
    QPushButton* Button1; // "unfreeze active"
    QCheckBox* CheckBox1; // "Mostra info campi"

    // The picture "Stampa" wrote; empty before.
    QString printedFile() const { return m_printed; }
    // Re-lays out the active table window (its lines follow), keeping the scroll positions.
    void UnfreezeActive();

protected:
    // The window of a diagram kind; the subclass adds its buttons and calls FormShow when shown.
    DiagramWindow(bool integrity, QWidget* parent);
    // Binds the model, fills the tree from the endpoint and loads the saved diagram.
    virtual void FormShow();
    // The height "Ad alla table" gives each window.
    virtual int AddAllHeight() const = 0;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    std::unique_ptr<TQueryManagerQV> QueryManagerQV1;
    std::unique_ptr<DiagramHost> m_host;

private:
    class RuleLines;
    std::unique_ptr<QueryModelTreeLink> m_link;
    std::unique_ptr<RuleLines> m_rules;
    QString m_printed;
    bool m_shown = false;

    void fillTree();
    void addAll();
    void moved();
};
