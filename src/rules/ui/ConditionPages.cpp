/*
 * Edits one condition through a stack of four pages and moves it to and from a
 * regoleav::PageCondition. Pages 0 to 2 pair a list of conditions with a text, date or number box,
 * and page 3 is a radio group. Edits and page changes end in the single signal edited(), so the
 * owner needs one connection. condition() and setCondition() cover the four pages together, not
 * just the one on show, so what was entered on a page out of sight is kept.
 */
#include "rules/ui/ConditionPages.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/RadioGroup.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using plat::txt;

ConditionPages::ConditionPages(const Names& names, QWidget* parent)
    : QStackedWidget(parent)
{
    const QString captions[3]
        = { txt("RAV_Valore", "Valore"), txt("RAV_Del", "Del"), txt("RAV_Valore", "Valore") };
    // The index p stands for the same page in the combo, label and name arrays, in
    // pageConditions() and in pageNeedsValue(), so the order text, date, number must stay the same
    // in all of them.
    for (int p = 0; p < 3; ++p) {
        auto* page = new QWidget(this);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        row->setAlignment(Qt::AlignTop);
        Combo[p] = new QComboBox(page);
        Combo[p]->setObjectName(QString::fromLatin1(names.combo[p]));
        Combo[p]->addItems(regoleav::pageConditions(p));
        Combo[p]->setCurrentIndex(0);
        Label[p] = new QLabel(captions[p], page);
        Label[p]->setObjectName(QString::fromLatin1(names.label[p]));
        row->addWidget(Combo[p]);
        row->addWidget(Label[p]);
        QWidget* value = nullptr;
        if (p == 1) {
            DateValue = new QDateEdit(page);
            // Day, month and year in the order rules store them, whatever the platform's.
            DateValue->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            DateValue->setCalendarPopup(true);
            plat::speakInterfaceLanguage(*DateValue);
            // Set before dateChanged is connected, so building the page does not report an edit.
            DateValue->setDate(QDate(2000, 1, 1));
            value = DateValue;
            connect(DateValue, &QDateEdit::dateChanged, this, &ConditionPages::edited);
        } else {
            auto* edit = new QLineEdit(page);
            (p == 0 ? TextValue : NumberValue) = edit;
            value = edit;
            connect(edit, &QLineEdit::textChanged, this, &ConditionPages::edited);
        }
        value->setObjectName(QString::fromLatin1(names.value[p]));
        row->addWidget(value, 1);
        row->addStretch();
        // Connected after the combo is filled: showValues() walks all three pages and would meet
        // null pointers while the later ones are not built yet. The boxes are shown or hidden
        // before edited() goes out, so a listener finds the page up to date.
        connect(Combo[p], &QComboBox::currentIndexChanged, this, [this] {
            showValues();
            emit edited();
        });
        addWidget(page);
    }
    Truth = new RadioGroup(txt("RAV_Regola", "Regola"), regoleav::pageConditions(3), 3, this);
    Truth->setObjectName(QString::fromLatin1(names.radio));
    Truth->setItemIndex(1);
    connect(Truth, &RadioGroup::itemClicked, this, &ConditionPages::edited);
    addWidget(Truth);
    connect(this, &QStackedWidget::currentChanged, this, [this] {
        // The notebook takes the height of the page it shows.
        for (int i = 0; i < count(); ++i)
            widget(i)->setSizePolicy(QSizePolicy::Preferred,
                i == currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        emit edited();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setCurrentIndex(0);
    // Page 0 became current when it was added, so the call above changes nothing and emits no
    // currentChanged. The other pages therefore get their Ignored height here, or the tallest of
    // them would set the height at the start.
    for (int i = 1; i < count(); ++i)
        widget(i)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    showValues();
}

// A box that gets hidden keeps its content, so switching to a condition without a value and back
// loses nothing.
void ConditionPages::showValues()
{
    QWidget* values[3] = { TextValue, DateValue, NumberValue };
    for (int p = 0; p < 3; ++p) {
        const bool shown = regoleav::pageNeedsValue(p, Combo[p]->currentIndex());
        values[p]->setVisible(shown);
        Label[p]->setVisible(shown);
    }
}

// Values of pages and boxes that are hidden are returned too; the reader has to go by page and by
// that page's condition to know which of them count.
regoleav::PageCondition ConditionPages::condition() const
{
    regoleav::PageCondition c;
    c.page = currentIndex();
    c.textCondition = Combo[0]->currentIndex();
    c.text = TextValue->text();
    c.dateCondition = Combo[1]->currentIndex();
    c.date = DateValue->date();
    c.numberCondition = Combo[2]->currentIndex();
    c.number = NumberValue->text();
    c.truth = Truth->itemIndex();
    return c;
}

// The setters below emit edited() as they change things, so a listener can be called several times
// during one load, while some pages still hold the earlier condition.
void ConditionPages::setCondition(const regoleav::PageCondition& c)
{
    // QStackedWidget ignores an index it has no page for, and the current page then stays.
    setCurrentIndex(c.page);
    Combo[0]->setCurrentIndex(c.textCondition);
    TextValue->setText(c.text);
    Combo[1]->setCurrentIndex(c.dateCondition);
    // QDateEdit ignores an invalid date, so a condition without one leaves the date already in the
    // box.
    DateValue->setDate(c.date);
    Combo[2]->setCurrentIndex(c.numberCondition);
    NumberValue->setText(c.number);
    Truth->setItemIndex(c.truth);
    showValues();
}
