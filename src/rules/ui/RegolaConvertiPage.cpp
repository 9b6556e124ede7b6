/*
 * Offers three letter-case conversions as a radio group and stores the choice as the mode of a
 * conversion rule. The dialog calls the build and load callbacks set in install(); both go through
 * Entries() or SetEntries(), where the valuepages functions translate between the position in the
 * group and the stored mode.
 */
#include "rules/ui/RegolaConvertiPage.h"

#include "platform/ui/LangText.h"
#include "platform/widgets/RadioGroup.h"
#include "rules/core/ValueRulePagesCore.h"
#include "rules/ui/TRegoleAvDlg.h"

#include <QLabel>
#include <QVBoxLayout>

RegolaConvertiPage::RegolaConvertiPage(TRegoleAvDlg& dlg, TImportManager& pm)
    : ValueRulePage(dlg, pm, QStringLiteral("TabSheet10"))
{
    auto* col = new QVBoxLayout(this);
    col->addWidget(heading(plat::txt("RAV_Label49", "Dopo Importazione converte il campo"), this));
    RadioConverti = new RadioGroup(plat::txt("RAV_RadioConverti", "Action"),
        { plat::txt("RAV_RC_0", "Converti in Maiuscolo"),
            plat::txt("RAV_RC_1", "Converti in Minuscolo"),
            plat::txt("RAV_RC_2", "Prime lettere Maiuscolo") },
        1, this);
    RadioConverti->setObjectName(QStringLiteral("RadioConverti"));
    // Chosen before the signal is connected, so the page starts with a valid choice and reports no
    // edit.
    RadioConverti->setItemIndex(0);
    col->addWidget(RadioConverti);
    col->addStretch();
    connect(RadioConverti, &RadioGroup::itemClicked, this, [this] { changed(); });
}

void RegolaConvertiPage::install()
{
    TRegoleAvDlg::Page p;
    p.number = 9;
    p.caption = plat::txt("RAV_TabSheet10", "Converti");
    p.kinds = { kindNumber(RuleKind::Conversion) };
    p.widget = this;
    p.build = [this](bool quiet) { return RegolaConverti(quiet); };
    p.load = [this](const tRegola& r) { CaricaConverti(r); };
    m_dlg.AddPage(p);
}

// A group with nothing selected, whose index is negative, counts as the first item: -1 becomes 0,
// and conversionMode() gets no negative number.
ruleparams::ConversionParams RegolaConvertiPage::Entries() const
{
    ruleparams::ConversionParams p;
    p.mode = valuepages::conversionMode(qMax(0, RadioConverti->itemIndex()));
    return p;
}

// The mode is translated and not used as an index, so a new item in the group needs its
// counterpart in both conversionMode() and conversionChoice().
void RegolaConvertiPage::SetEntries(const ruleparams::ConversionParams& p)
{
    RadioConverti->setItemIndex(valuepages::conversionChoice(p.mode));
}

// An empty result means that fieldsChosen() refused; this rule needs both an origin and a
// destination field.
std::optional<tRegola> RegolaConvertiPage::RegolaConverti(bool quiet)
{
    if (!fieldsChosen(true, quiet))
        return std::nullopt;
    return rule(
        kindNumber(RuleKind::Conversion), originField(), destinationField(), Entries().encode());
}

void RegolaConvertiPage::CaricaConverti(const tRegola& r)
{
    SetEntries(ruleparams::ConversionParams::decode(r.Parametri));
}
