#pragma once
// "Formattazione Regola": the colour in which one rule is shown in the rule list. The
// caller presets the colour box with the rule's colour and, after "Applica", reads the
// chosen colour back (TListBoxRegole::FormattaRegola asks for it by name).

#include "platform/rtl/Colors.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class TFormattRegolaDLG : public QDialog {
    Q_OBJECT

public:
    explicit TFormattRegolaDLG(QWidget* parent = nullptr);

    // The colour box: standard, extended and system colours and the custom ones; a colour
    // that is none of them is added as a custom entry.
    void setColour(plat::TColor colour);
    plat::TColor colour() const;

    QLabel* Label1 = nullptr;
    QComboBox* ColorListBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    void addColour(plat::TColor colour, const QString& name);
    void chooseCustom(int index);
};
