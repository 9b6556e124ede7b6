#pragma once
// A list of text choices with one current entry: what the endpoint needs of a combo box or a
// list box. The core code talks to this interface only; the window binds the real control
// to it, and headless code and tests use ChoiceListModel.
//
// Contract: setCurrentIndex and the item edits are changes made by the program and never
// raise the change callback; only a choice made by the user does.

#include <QString>
#include <QStringList>
#include <functional>

class ChoiceList {
public:
    using ChangeEvent = std::function<void()>;

    virtual ~ChoiceList() = default;

    virtual QStringList items() const = 0;
    virtual int count() const = 0;
    virtual void clear() = 0;
    virtual void addItem(const QString& text) = 0;

    // -1 when nothing is selected.
    virtual int currentIndex() const = 0;
    // Out-of-range indexes select nothing.
    virtual void setCurrentIndex(int index) = 0;
    // The text shown: the current item's, empty when nothing is selected.
    virtual QString currentText() const = 0;

    // True: the user can only pick an item (no free typing).
    virtual void setDropDownList(bool listOnly) = 0;
    virtual void setVisible(bool visible) = 0;

    // The handler of the user's choice; an empty function removes it.
    virtual void setOnChange(ChangeEvent handler) = 0;
};
