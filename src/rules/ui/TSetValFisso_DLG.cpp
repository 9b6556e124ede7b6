/*
 * Lets the user give a fixed value to the field selected in a list and adds the matching rule to
 * the project. The constructor picks the text, number or date panel from the field's category, and
 * that choice stays for the life of the dialog. Each edit refreshes a descriptive label, which
 * gets its value from the same Entries snapshot that is later turned into the rule. The field must
 * therefore be selected before the dialog is constructed and stay selected until it closes.
 */
#include "rules/ui/TSetValFisso_DLG.h"

#include "endpoints/core/ProjectLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/TImportManager.h"
#include "rules/ui/TLabelImport.h"
#include "widgets/core/TListBoxField.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plat::txt;

namespace {

// Makes a framed container for one kind of value; the parent owns it.
QFrame* panel(const QString& name, QWidget* parent)
{
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

} // namespace

// Keeps references to the project and the list, so both must outlive the dialog. The controls of
// all three panels are created whatever the field, which lets Entries read every one of them
// without testing for null.
TSetValFisso_DLG::TSetValFisso_DLG(TImportManager& manager, TListBoxField& list, QWidget* parent)
    : QDialog(parent)
    , m_pm(manager)
    , m_list(list)
{
    setObjectName(QStringLiteral("SetValFisso_DLG"));
    setWindowTitle(txt("VF_Caption", "Valore Fisso (Default)"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    LValFisso = new TLabelImport(this);
    LValFisso->setObjectName(QStringLiteral("LValFisso"));
    LValFisso->TestoBase = txt("VF_LValFisso", "Imposta #D# al valore fisso #L#");
    LValFisso->setProperty("Tag", 20);
    LValFisso->setWordWrap(true);
    LValFisso->HideTable = true;
    LValFisso->ListBoxFieldDest = &m_list;
    // Supplies the label with the value as currently entered. Entries reads controls that are
    // created further down, so the label must not ask for its value before they exist; the refresh
    // at the end of the constructor comes late enough.
    LValFisso->OnGetItemList = [this](QObject*, QString& l, QString&, QString&, QString&) {
        l = valuepages::fixedShownValue(Entries(), m_pm.GetDateSettingStorage());
    };
    LabelImport1 = new QLabel(txt("VF_LabelImport1",
                                  "E' possibile usare come valori variabili del progetto es. "
                                  "#tipobia# da impostare dal menu REGOLE - VARIABILI DEL "
                                  "PROGETTO; nella KEY inserire #tipobia# e il valore da "
                                  "inserire"),
        this);
    LabelImport1->setObjectName(QStringLiteral("LabelImport1"));
    LabelImport1->setWordWrap(true);

    Panel1 = panel(QStringLiteral("Panel1"), this);
    auto* p1 = new QHBoxLayout(Panel1);
    p1->addWidget(new QLabel(txt("VF_Testo", "Testo"), Panel1));
    EValFisso = new QLineEdit(QStringLiteral("0"), Panel1);
    EValFisso->setObjectName(QStringLiteral("EValFisso"));
    p1->addWidget(EValFisso, 1);

    Panel2 = panel(QStringLiteral("Panel2"), this);
    auto* p2 = new QHBoxLayout(Panel2);
    p2->addWidget(new QLabel(txt("VF_Valore", "Valore"), Panel2));
    Edit1 = new QLineEdit(QStringLiteral("0"), Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    p2->addWidget(Edit1, 1);

    Panel3 = panel(QStringLiteral("Panel3"), this);
    auto* p3 = new QVBoxLayout(Panel3);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(txt("VF_Data", "Data"), Panel3));
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), Panel3);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    // Day, month and year in the order the run reads a fixed date, whatever the platform's.
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DateTimePicker1->setCalendarPopup(true);
    plat::speakInterfaceLanguage(*DateTimePicker1);
    dateRow->addWidget(DateTimePicker1, 1);
    p3->addLayout(dateRow);
    RadioGroup1 = new RadioGroup(txt("RAV_RadioGroup1", "Opzioni"),
        { txt("RAV_RG1_0", "Data"), txt("RAV_RG1_1", "Giorno corrente"),
            txt("RAV_RG1_2", "Primo giorno anno corrente"),
            txt("RAV_RG1_3", "Ultimo giono anno corrente") },
        1, Panel3);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setItemIndex(0);
    p3->addWidget(RadioGroup1);

    CheckBox4 = new QCheckBox(txt("RAV_CheckBox4", "Imposta solo se vuoto"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    Label1 = new QLabel(txt("RAV_Label1", "Colore regola:"), this);
    ColorListBox1 = new ColourBox(this);
    ColorListBox1->setObjectName(QStringLiteral("ColorListBox1"));
    Label1->setBuddy(ColorListBox1);
    Button16 = new QPushButton(txt("VF_Button16", "Applica"), this);
    Button16->setObjectName(QStringLiteral("Button16"));
    Button16->setToolTip(
        txt("VF_Button16Hint", "Imposta il valore del campo destinazione al valore"));
    Button16->setDefault(true);
    Button1 = new QPushButton(txt("RAV_Annulla", "Annulla"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    auto* col = new QVBoxLayout(this);
    col->addWidget(LValFisso);
    col->addWidget(LabelImport1);
    col->addWidget(Panel1);
    col->addWidget(Panel2);
    col->addWidget(Panel3);
    col->addWidget(CheckBox4);
    auto* colour = new QHBoxLayout;
    colour->addWidget(Label1);
    colour->addWidget(ColorListBox1, 1);
    col->addLayout(colour);
    col->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button16);
    buttons->addWidget(Button1);
    col->addLayout(buttons);

    // Connected after the initial values are set, so the defaults above don't refresh the label
    // while the dialog is half built.
    connect(EValFisso, &QLineEdit::textChanged, this, &TSetValFisso_DLG::EValFissoChange);
    connect(Edit1, &QLineEdit::textChanged, this, &TSetValFisso_DLG::EValFissoChange);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TSetValFisso_DLG::EValFissoChange);
    connect(RadioGroup1, &RadioGroup::itemClicked, this, &TSetValFisso_DLG::RadioGroup1Click);
    connect(Button16, &QPushButton::clicked, this, &TSetValFisso_DLG::Button16Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // The value box of the field's category.
    plat::DataSet* ds = m_list.dataSet();
    const QString field = m_list.currentItem();
    const plat::Field* fd = ds && !field.isEmpty() ? ds->FindField(field) : nullptr;
    // Without a data set, a selected entry or a field of that name, the category passed on is 0,
    // and fixedPanel still decides which panel applies.
    m_panel = valuepages::fixedPanel(fd ? ProjectLink::GetTipoCampo(*fd) : 0);
    Panel1->setVisible(m_panel == valuepages::FixedPanel::Text);
    Panel2->setVisible(m_panel == valuepages::FixedPanel::Number);
    Panel3->setVisible(m_panel == valuepages::FixedPanel::Date);
    // The project's colour for fixed values is only the starting choice; the rule takes whatever
    // the box shows when Button16 is clicked.
    ColorListBox1->setColour(m_pm.ColorFisso);
    // First filling of the label. It has to follow the assignment of m_panel, because Entries
    // passes that on to tell which of the values counts.
    EValFissoChange();
    resize(378, 335);
}

// Takes a snapshot of all the controls, including those on hidden panels, which keep their
// defaults such as "0" or the date of opening. The panel member tells the reader which value to
// use.
valuepages::FixedEntries TSetValFisso_DLG::Entries() const
{
    valuepages::FixedEntries e;
    e.panel = m_panel;
    e.text = EValFisso->text();
    e.number = Edit1->text();
    e.date = DateTimePicker1->date();
    e.onlyIfEmpty = CheckBox4->isChecked();
    // A group with no choice would give a negative index; -1 becomes 0, the option for the date
    // entered in the picker.
    e.option = qMax(0, RadioGroup1->itemIndex());
    return e;
}

// Searches the dialog's children at every level, so a label of this type added later is refreshed
// too without being named here.
void TSetValFisso_DLG::EValFissoChange()
{
    for (TLabelImport* l : findChildren<TLabelImport*>())
        l->Update();
}

// Only option 0 leaves the date open to editing. Option 1 also puts today's date in the picker,
// while options 2 and 3 leave the picker's date alone and are told apart by the option number in
// Entries.
void TSetValFisso_DLG::RadioGroup1Click()
{
    const int option = RadioGroup1->itemIndex();
    DateTimePicker1->setEnabled(option == 0);
    if (option == 1)
        DateTimePicker1->setDate(QDate::currentDate());
    // Needed even after setDate: dateChanged isn't emitted when the picker already shows today,
    // nor for options that don't touch the date, yet the label depends on the option as well.
    EValFissoChange();
}

// Stores the rule and closes with OK. If the list has no current field there is nothing to attach
// a rule to, so the dialog closes as cancelled and the project is left unchanged.
void TSetValFisso_DLG::Button16Click()
{
    const QString destination = m_list.currentItem();
    if (destination.isEmpty()) {
        reject();
        return;
    }
    // The project's date settings are passed here just as they are for the label, so the preview
    // and the stored rule start from the same entries and settings.
    const ruleparams::FixedValueParams p
        = valuepages::fixedValue(Entries(), m_pm.GetDateSettingStorage());
    // The result is kept before accept closes the dialog, so it is already in place when the
    // opener regains control.
    m_added = m_pm.AddRegolaAvanzata(kindNumber(RuleKind::FixedValue), QStringLiteral(" "),
        destination, p.encode(), ColorListBox1->colour(), 0);
    accept();
}
