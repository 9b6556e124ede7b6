#pragma once
// TMRUDLG "Ultimi progetti aperti": the entries of one TMRUQV as cards, each file once, the
// most recent first. Open (double click or "Apri") raises the component's OnClickItemFile
// and closes; the delete button, the Delete key and the row menu remove the selected file
// from the component's list (a missing file too). Closing writes [Main] OpenRecent of the
// component's ini file as the opposite of "Non visualizzare all'avvio".

#include <QDialog>

class QCheckBox;
class QPushButton;
class QToolButton;
class TListRecent;
class TMRUQV;

class TMRUDLG : public QDialog {
    Q_OBJECT
public:
    // row: the row to select once filled (-1: none).
    TMRUDLG(TMRUQV& mru, int row, QWidget* parent = nullptr);

    TListRecent* ListRecent1 = nullptr;
    QToolButton* sbDeleteRegola = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Annulla = nullptr;
    QPushButton* Apri = nullptr;

    void fill(bool clear);
    void removeSelected();

protected:
    void done(int result) override;

private:
    TMRUQV& m_mru;
    int m_row;
};
