#pragma once
// The join type dialog ("Select Join Type"): one column per join kind (LEFT, INNER, FULL OUTER,
// RIGHT) with its picture and a "Seleziona" button, the connector box shown when the query
// already joins the two tables in that direction (or when the join list edits a join), and
// the colour of the line. The kinds the origin cannot run are not offered. What it answers
// is read by joindrop::AskJoin.

#include <QDialog>

class ColourBox;
class QComboBox;
class QLabel;
class QPushButton;

class TJOIN_DLG : public QDialog {
    Q_OBJECT

public:
    // inputs as joindrop::AskJoin sends them: "connector", "color", "fullOuter", "right",
    // "op", "kind".
    explicit TJOIN_DLG(const QVariantMap& inputs, QWidget* parent = nullptr);

    QLabel* Labels[4];
    QLabel* Pictures[4];
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QComboBox* ComboBox1; // the connector
    ColourBox* ColorBox1; // the line's colour
    QPushButton* ColorPick; // opens the colour picker for a colour of one's own

    int JoinType = 0;

    // "kind", "op" and "color" as chosen.
    QVariantMap answer() const;

private:
    void Button1Click(int tag);
    void ColorPickClick();
};
