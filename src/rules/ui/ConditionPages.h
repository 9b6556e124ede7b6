#pragma once
// The value pages of a condition on one field, as the accept page and the formula's
// "applica se" show them: a text, a date, a number and a boolean page, each with its list of
// conditions and its value box, the box hidden for the conditions that take no value.

#include "rules/core/TRegoleAvAcceptCore.h"

#include <QStackedWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class RadioGroup;

class ConditionPages : public QStackedWidget {
    Q_OBJECT

public:
    // The controls' names: the four condition choosers, the three value labels and boxes,
    // as the page that holds them names them.
    struct Names {
        const char* combo[3];
        const char* label[3];
        const char* value[3];
        const char* radio;
    };
    ConditionPages(const Names& names, QWidget* parent = nullptr);

    QComboBox* Combo[3] = {}; // text, date, number
    QLabel* Label[3] = {};
    QLineEdit* TextValue = nullptr;
    QDateEdit* DateValue = nullptr;
    QLineEdit* NumberValue = nullptr;
    RadioGroup* Truth = nullptr;

    regoleav::PageCondition condition() const;
    void setCondition(const regoleav::PageCondition& c);
    // Shows the value boxes the chosen conditions take.
    void showValues();

signals:
    void edited();
};
