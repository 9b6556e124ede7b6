/*
 * Builds and loads the rule that gives the destination field a constant or a date option. Besides
 * the usual build and load callbacks, the page registers one for changed fields, which shows the
 * group of date options or hides it by the category of the destination field. Hiding is only
 * visual: Entries() reads the group's choice whether it shows or not.
 */
#include "rules/ui/RegolaFissoPage.h"

#include "platform/ui/LangText.h"
#include "platform/widgets/RadioGroup.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "widgets/core/TListBoxField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

RegolaFissoPage::RegolaFissoPage(TRegoleAvDlg& dlg, TImportManager& pm)
    : ValueRulePage(dlg, pm, QStringLiteral("TabSheet2"))
{
    auto* col = new QVBoxLayout(this);
    col->addWidget(
        heading(plat::txt("RAV_Label38", "Importa il Campo destinazione a un valore fisso"), this));
    col->addWidget(label(
        plat::txt("RAV_Label39", "Usare nei Campi Destinazione con valori di default"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(label(plat::txt("RAV_Label19", "Valore"), this));
    EValFisso = lineEdit(QStringLiteral("EValFisso"), QStringLiteral("0"), this);
    row->addWidget(EValFisso, 1);
    col->addLayout(row);
    CheckBox4 = checkBox(
        QStringLiteral("CheckBox4"), plat::txt("RAV_CheckBox4", "Imposta solo se vuoto"), this);
    col->addWidget(CheckBox4);
    RadioGroup1 = new RadioGroup(plat::txt("RAV_RadioGroup1", "Opzioni"),
        { plat::txt("RAV_RG1_0", "Data"), plat::txt("RAV_RG1_1", "Giorno corrente"),
            plat::txt("RAV_RG1_2", "Primo giorno anno corrente"),
            plat::txt("RAV_RG1_3", "Ultimo giono anno corrente") },
        1, this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setItemIndex(0);
    col->addWidget(RadioGroup1);
    col->addStretch();

    connect(EValFisso, &QLineEdit::textChanged, this, [this] { changed(); });
    connect(CheckBox4, &QCheckBox::toggled, this, [this] { changed(); });
    connect(RadioGroup1, &RadioGroup::itemClicked, this, [this] { changed(); });
}

void RegolaFissoPage::install()
{
    TRegoleAvDlg::Page p;
    p.number = 2;
    p.caption = plat::txt("RAV_TabSheet2", "Valore fisso");
    p.kinds = { kindNumber(RuleKind::FixedValue) };
    p.widget = this;
    p.build = [this](bool quiet) { return RegolaFisso(quiet); };
    p.load = [this](const tRegola& r) { CaricaFisso(r); };
    // Besides setting the visibility, this call renews the connection to the destination list.
    p.fieldsChanged = [this] { followDestination(); };
    m_dlg.AddPage(p);
}

// The old connection is dropped before a new one is made; otherwise each call would add one more
// handler for the same selection. On the first call m_destHook is empty and the disconnect does
// nothing. Without a destination list there is nothing to follow, and only the visibility is set.
void RegolaFissoPage::followDestination()
{
    // The options are dates the run works out: they show while the destination field is a
    // date, and follow the main window's destination selection.
    disconnect(m_destHook);
    if (TListBoxField* d = destinationList())
        m_destHook = connect(d, &TListBoxField::selectionSet, this,
            [this] { RadioGroup1->setVisible(destinationCategory(destinationField()) == 2); });
    // The connection reports later selections only, so the present one is applied here.
    RadioGroup1->setVisible(destinationCategory(destinationField()) == 2);
}

ruleparams::FixedValueParams RegolaFissoPage::Entries() const
{
    ruleparams::FixedValueParams p;
    p.value = EValFisso->text();
    p.onlyIfEmpty = CheckBox4->isChecked();
    // No selection, a negative index, is stored as option 0.
    p.option = RadioGroup1->itemIndex() < 0 ? 0 : RadioGroup1->itemIndex();
    return p;
}

void RegolaFissoPage::SetEntries(const ruleparams::FixedValueParams& p)
{
    EValFisso->setText(p.value);
    CheckBox4->setChecked(p.onlyIfEmpty);
    // The group has four items, so a stored option outside 0 to 3 selects the first: 3 stays 3, 4
    // becomes 0. The upper limit has to move when an item is added.
    RadioGroup1->setItemIndex(p.option >= 0 && p.option <= 3 ? p.option : 0);
}

// The value comes from the page and not from a field, so only the destination has to be chosen,
// and a single space stands where other rules name their origin.
std::optional<tRegola> RegolaFissoPage::RegolaFisso(bool quiet)
{
    if (!fieldsChosen(false, quiet))
        return std::nullopt;
    return rule(kindNumber(RuleKind::FixedValue), QStringLiteral(" "), destinationField(),
        Entries().encode());
}

void RegolaFissoPage::CaricaFisso(const tRegola& r)
{
    SetEntries(ruleparams::FixedValueParams::decode(r.Parametri));
}
