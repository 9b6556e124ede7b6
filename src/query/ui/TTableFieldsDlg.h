#pragma once
// The table window of a query diagram: a child of the diagram's scroll area with a title
// strip of its own (the table's caption, moved by dragging, closed by its button) and a
// size grip, the tick-all and untick-all buttons, the field search, the alias box, the
// arrows that move the current field, and the field list (FieldCheckListView). It is a view
// of the model's window state (TTableFieldsDlgCore): it follows OnChanged, lets go when the
// state is freed, and hands every action to the state, which tells the model.

#include <QFrame>

class FieldCheckListView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QSizeGrip;
class QToolButton;
class TCheckListBoxFields;
class TTableFieldsDlgCore;

class TTableFieldsDlg : public QFrame {
    Q_OBJECT

public:
    TTableFieldsDlg(TTableFieldsDlgCore& state, QWidget* parent);
    ~TTableFieldsDlg() override;

    // The state, or null once the model freed it.
    TTableFieldsDlgCore* state() const { return m_state; }
    TCheckListBoxFields* fields() const { return m_fields; }
    // The field menu (PopupMenu1) as it opens now; built anew each time.
    QMenu* buildMenu();
    // The height of the title strip above the client area.
    int titleHeight() const;
    // Reads the state into the controls and the geometry.
    void sync();
    // Paints the window at (x, y) of a picture of the diagram; blackOnWhite draws the field
    // list black on white whatever the style's colours.
    void PrintTo(QPainter& painter, int x, int y, bool blackOnWhite);

    QWidget* TitleBar;
    QLabel* Caption;
    QToolButton* CloseButton;
    QWidget* Panel1;
    QToolButton* SpeedButton1; // tick every field
    QToolButton* SpeedButton2; // untick every field
    QLineEdit* SearchBox1;
    QCheckBox* Alias;
    QToolButton* SpeedButton3; // current field up
    QToolButton* SpeedButton4; // current field down
    FieldCheckListView* CheckListBox1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void activate();
    void openMenu(const QPoint& globalPos);
    void closeWindow();
    // The user moved or sized the window: the state follows, the lines are redrawn.
    void placed(bool sized);

    TTableFieldsDlgCore* m_state;
    TCheckListBoxFields* m_fields;
    QMenu* m_menu = nullptr;
    QSizeGrip* m_grip = nullptr;
    QPoint m_dragFrom;
    bool m_dragging = false;
    bool m_syncing = false;
};
