/*
 * Gives each button its position in the list as its id in one QButtonGroup, so the same number
 * serves the signal, the checked index and the lookup of a button.
 */
#pragma once
// A captioned group of radio buttons with one item index, in rows or in columns: the option
// groups of the grid's dialogs.

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(
        const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr)
        : QGroupBox(caption, parent)
        , m_buttons(new QButtonGroup(this))
    {
        auto* layout = new QGridLayout(this);
        layout->setContentsMargins(6, 4, 6, 4);
        for (int i = 0; i < items.size(); ++i) {
            auto* b = new QRadioButton(items.at(i), this);
            m_buttons->addButton(b, i);
            // Filled row by row: with 3 columns, item 4 goes to row 1, column 1. `columns` divides
            // here, so it must be at least 1.
            layout->addWidget(b, i / columns, i % columns);
        }
        if (!items.isEmpty())
            m_buttons->button(0)->setChecked(true);
        // idClicked comes from the user's clicks only; setItemIndex() changes the choice without
        // sending itemClicked.
        connect(m_buttons, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
    }
    // -1 when no button is checked, as in a group without items.
    int itemIndex() const { return m_buttons->checkedId(); }
    void setItemIndex(int index)
    {
        // An index that has no button leaves the choice as it was.
        if (QAbstractButton* b = m_buttons->button(index))
            b->setChecked(true);
    }
    QAbstractButton* item(int index) const { return m_buttons->button(index); }

signals:
    void itemClicked(int index);

private:
    QButtonGroup* m_buttons;
};
