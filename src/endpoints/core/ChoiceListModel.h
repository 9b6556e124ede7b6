#pragma once
// The in-memory ChoiceList: used where no window is bound (service runs, tests) and as the
// state a window's control mirrors.

#include "endpoints/core/ChoiceList.h"

class ChoiceListModel : public ChoiceList {
public:
    QStringList items() const override { return m_items; }
    int count() const override { return int(m_items.size()); }
    void clear() override;
    void addItem(const QString& text) override;

    int currentIndex() const override { return m_current; }
    void setCurrentIndex(int index) override;
    QString currentText() const override;

    void setDropDownList(bool listOnly) override { m_dropDownList = listOnly; }
    bool dropDownList() const { return m_dropDownList; }
    void setVisible(bool visible) override { m_visible = visible; }
    bool visible() const { return m_visible; }

    void setOnChange(ChangeEvent handler) override { m_onChange = std::move(handler); }
    bool hasOnChange() const { return bool(m_onChange); }

    // A choice made by the user: selects the item and raises the change callback.
    void choose(int index);
    // Selects the first item equal to text, as the user would; false when there is none.
    bool choose(const QString& text);

private:
    QStringList m_items;
    int m_current = -1;
    bool m_dropDownList = false;
    bool m_visible = true;
    ChangeEvent m_onChange;
};
