/*
 * Builds the dialog for one record-accepting rule, around a stack with one condition page per kind
 * of field. The constructor creates the pages, has m_core load the rule as an Entries value and
 * copies that into the controls. From then on a change in a control runs Edit4Change, which reads
 * the controls back through entries() and rewrites the sentence at the top. Applying passes the
 * same entries() to m_core and closes the dialog only when a rule was stored. The page number ties
 * everything together: it is the stack index, the switch value and the argument that selects the
 * conditions.
 */
#include "rules/ui/TAcccettaRecordDlg.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/TImportManager.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using plat::txt;

namespace {

// Fills the box with the conditions of the given page in the order the core lists them, because
// the selected index itself is what entries() hands back as the condition.
QComboBox* conditionCombo(int page, const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(TAcccettaRecordCore::conditions(page));
    c->setCurrentIndex(TAcccettaRecordCore::initialCondition(page));
    return c;
}

} // namespace

TAcccettaRecordDlg::TAcccettaRecordDlg(
    TImportManager& manager, bool destination, int numero, const QString& field, QWidget* parent)
    : QDialog(parent)
    , m_core(manager, destination, numero)
    , m_field(field)
{
    setObjectName(QStringLiteral("TAcccettaRecordDlg"));
    setWindowTitle(txt("ACR_Caption", "Accetta Record"));
    LAccetta = new QLabel(this);
    LAccetta->setObjectName(QStringLiteral("LAccetta"));
    LAccetta->setWordWrap(true);
    QFont bold = LAccetta->font();
    bold.setBold(true);
    LAccetta->setFont(bold);
    LAccetta->setMinimumHeight(36);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    // "Default": text conditions.
    auto* text = new QWidget(Notebook1);
    auto* textForm = new QFormLayout(text);
    cboCond = conditionCombo(TAcccettaRecordCore::Text, "cboCond", text);
    Edit3 = new QLineEdit(text);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    LA1 = new QLabel(txt("ACR_LA1", "Valore"), text);
    textForm->addRow(txt("ACR_Regola", "Regola"), cboCond);
    textForm->addRow(LA1, Edit3);
    // "date".
    auto* date = new QWidget(Notebook1);
    auto* dateForm = new QFormLayout(date);
    cboDate = conditionCombo(TAcccettaRecordCore::Date, "cboDate", date);
    // Today is only a starting value: the load below replaces it on the date page, while on the
    // other pages entries() goes on reporting it as the date.
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), date);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    plat::speakInterfaceLanguage(*DateTimePicker1);
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    LA2 = new QLabel(txt("ACR_LA2", "Del"), date);
    dateForm->addRow(txt("ACR_Regola", "Regola"), cboDate);
    dateForm->addRow(LA2, DateTimePicker1);
    // "Number".
    auto* number = new QWidget(Notebook1);
    auto* numberForm = new QFormLayout(number);
    cboNum = conditionCombo(TAcccettaRecordCore::Number, "cboNum", number);
    Edit4 = new QLineEdit(number);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    LA3 = new QLabel(txt("ACR_LA3", "Valore"), number);
    numberForm->addRow(txt("ACR_Regola", "Regola"), cboNum);
    numberForm->addRow(LA3, Edit4);
    // "bool".
    auto* boolean = new QWidget(Notebook1);
    auto* boolLayout = new QVBoxLayout(boolean);
    RadioGroup2 = new RadioGroup(txt("ACR_Regola", "Regola"),
        TAcccettaRecordCore::conditions(TAcccettaRecordCore::Boolean), 2, boolean);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup2->setItemIndex(TAcccettaRecordCore::initialCondition(TAcccettaRecordCore::Boolean));
    boolLayout->addWidget(RadioGroup2);
    // The order must match the core's page numbers, since e.page is used directly as the stack
    // index and entries() reads it back: text is 0, date 1, number 2 and boolean 3.
    for (QWidget* page : { text, date, number, boolean })
        Notebook1->addWidget(page);

    ColorListBox1 = new ColourBox(this);
    ColorListBox1->setObjectName(QStringLiteral("ColorListBox1"));
    Button2 = new QPushButton(QStringLiteral(".."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setMaximumWidth(32);
    Button16 = new QPushButton(txt("ACR_Apply", "Applica"), this);
    Button16->setObjectName(QStringLiteral("Button16"));
    Button16->setToolTip(
        txt("ACR_ApplyHint", "Imposta il valore del campo destinazione al valore"));
    Button16->setDefault(true);
    Button1 = new QPushButton(txt("ACR_Cancel", "Annulla"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(txt("ACR_Colour", "Colore regola:"), this));
    colourRow->addWidget(ColorListBox1, 1);
    colourRow->addWidget(Button2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button16);
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(LAccetta);
    root->addWidget(Notebook1);
    root->addLayout(colourRow);
    root->addStretch();
    root->addLayout(buttons);
    resize(430, 250);

    // The stored or new rule into the controls.
    const TAcccettaRecordCore::Entries e = m_core.load(field);
    // entries() reports m_field, so it has to follow the field that load returned and not the
    // constructor argument.
    m_field = e.field;
    Notebook1->setCurrentIndex(e.page);
    // Only the controls of the loaded page are filled; the others keep the initial values given
    // above. The boolean page is handled by the default branch, here and in entries().
    switch (e.page) {
    case TAcccettaRecordCore::Text:
        cboCond->setCurrentIndex(e.condition);
        Edit3->setText(e.text);
        break;
    case TAcccettaRecordCore::Date:
        cboDate->setCurrentIndex(e.condition);
        DateTimePicker1->setDate(e.date);
        break;
    case TAcccettaRecordCore::Number:
        cboNum->setCurrentIndex(e.condition);
        Edit4->setText(e.number);
        break;
    default:
        RadioGroup2->setItemIndex(e.condition);
        break;
    }
    ColorListBox1->setColour(e.colour);
    // The variable button is hidden on the date and boolean pages, because Button2Click can write
    // a name only into the two line edits.
    Button2->setVisible(
        e.page == TAcccettaRecordCore::Text || e.page == TAcccettaRecordCore::Number);

    // Connected after the controls are filled, so loading triggers no Edit4Change; the explicit
    // call at the end of the constructor then sets the visibility and the first sentence.
    for (QComboBox* c : { cboCond, cboDate, cboNum })
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Edit4Change(); });
    for (QLineEdit* l : { Edit3, Edit4 }) {
        connect(l, &QLineEdit::textChanged, this, [this] { Edit4Change(); });
        connect(l, &QLineEdit::returnPressed, this, [this] { Button16Click(); });
    }
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { Edit4Change(); });
    connect(RadioGroup2, &RadioGroup::itemClicked, this, [this] { Edit4Change(); });
    connect(Button16, &QPushButton::clicked, this, [this] { Button16Click(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Edit4Change();
}

// Takes the condition from the current page but copies text, date and number whatever the page, so
// the user of the result has to go by e.page. With page 1, for example, e.condition comes from
// cboDate and e.date counts, while e.text merely holds what Edit3 contains.
TAcccettaRecordCore::Entries TAcccettaRecordDlg::entries() const
{
    TAcccettaRecordCore::Entries e;
    e.field = m_field;
    e.page = Notebook1->currentIndex();
    switch (e.page) {
    case TAcccettaRecordCore::Text:
        e.condition = cboCond->currentIndex();
        break;
    case TAcccettaRecordCore::Date:
        e.condition = cboDate->currentIndex();
        break;
    case TAcccettaRecordCore::Number:
        e.condition = cboNum->currentIndex();
        break;
    default:
        e.condition = RadioGroup2->itemIndex();
        break;
    }
    e.text = Edit3->text();
    e.date = DateTimePicker1->date();
    e.number = Edit4->text();
    e.colour = ColorListBox1->colour();
    return e;
}

// Shows a value input only where the chosen condition needs one, then rebuilds the sentence. All
// three pages are updated, whichever one is showing; 0, 1 and 2 are their page numbers.
void TAcccettaRecordDlg::Edit4Change()
{
    Edit3->setVisible(TAcccettaRecordCore::valueShown(0, cboCond->currentIndex()));
    // The constructor calls this before the dialog is on screen, when isVisible would still be
    // false; isVisibleTo(this) tells whether the input will show once the dialog does.
    LA1->setVisible(Edit3->isVisibleTo(this));
    DateTimePicker1->setVisible(TAcccettaRecordCore::valueShown(1, cboDate->currentIndex()));
    LA2->setVisible(DateTimePicker1->isVisibleTo(this));
    Edit4->setVisible(TAcccettaRecordCore::valueShown(2, cboNum->currentIndex()));
    LA3->setVisible(Edit4->isVisibleTo(this));
    LAccetta->setText(m_core.description(entries()));
}

void TAcccettaRecordDlg::Button16Click()
{
    // A disabled button cannot be clicked again while the rule is being stored. Only the failing
    // path enables it again, since success closes the dialog.
    Button16->setEnabled(false);
    Stored = m_core.apply(entries());
    // Zero means that nothing was stored: the dialog stays open with the entries untouched, so the
    // user can correct them and try again.
    if (Stored == 0) {
        Button16->setEnabled(true);
        return;
    }
    accept();
}

void TAcccettaRecordDlg::Button2Click()
{
    bool confirmed = false;
    const QString name = m_core.manager().SetVarPrg(confirmed);
    // A cancelled choice or an empty name leaves the typed value as it was. Otherwise the name
    // replaces the whole value, and the resulting textChanged refreshes the sentence through
    // Edit4Change.
    if (!confirmed || name.isEmpty())
        return;
    if (Notebook1->currentIndex() == TAcccettaRecordCore::Text)
        Edit3->setText(name);
    else if (Notebook1->currentIndex() == TAcccettaRecordCore::Number)
        Edit4->setText(name);
}
