/*
 * Lets the user set the condition of an accept rule and turns it into a tRegola and back. Register
 * hands the window callbacks that build, load and follow the selected fields. Edits in the
 * condition pages are reported to the window, and the origin and destination come from the
 * manager's field lists rather than from the page.
 */
#include "rules/ui/TRegoleAvAcceptPage.h"

#include "endpoints/core/ProjectLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ColourBox.h"
#include "project/core/TImportManager.h"
#include "rules/core/TRegoleAvAcceptCore.h"
#include "rules/core/TRegoleAvDlgCore.h"
#include "rules/ui/ConditionPages.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "widgets/core/TListBoxField.h"

#include <QLabel>
#include <QVBoxLayout>

using plat::txt;

void TRegoleAvAcceptPage::Register(TRegoleAvDlg& dlg, TImportManager& pm)
{
    // The window is the parent and so owns the page, which lets the callbacks below hold a plain
    // pointer to it.
    auto* page = new TRegoleAvAcceptPage(dlg, pm, &dlg);
    TRegoleAvDlg::Page p;
    p.number = 6;
    p.caption = txt("RAV_TabSheet7", "Accetta");
    // The window's Open compares a stored rule's kind with this list to find the page that loads
    // it.
    p.kinds = { kindNumber(RuleKind::AcceptOrigin) };
    p.widget = page;
    p.build = [page](bool quiet) { return page->RegolaAccetta(quiet); };
    p.load = [page](const tRegola& r) { page->CaricaAccetta(r); };
    p.fieldsChanged = [page] { page->fieldsChanged(); };
    dlg.AddPage(p);
}

TRegoleAvAcceptPage::TRegoleAvAcceptPage(TRegoleAvDlg& dlg, TImportManager& pm, QWidget* parent)
    : QWidget(parent)
    , m_dlg(dlg)
    , m_pm(pm)
{
    setObjectName(QStringLiteral("TabSheet7"));
    auto* col = new QVBoxLayout(this);
    Label45 = new QLabel(txt("RAV_Label45", "Usare per validare i record da importare"), this);
    QFont bold = Label45->font();
    bold.setBold(true);
    Label45->setFont(bold);
    Label46 = new QLabel(txt("RAV_Label46",
                             "Esamina i valori dei Campi Origine e stabilisce se accettare il "
                             "Record - I Record Scartati sono nel Report"),
        this);
    Label46->setWordWrap(true);
    Notebook1 = new ConditionPages({ { "cboCond", "cboDate", "cboNum" }, { "LA1", "LA2", "LA3" },
                                       { "Edit3", "DateTimePicker1", "Edit4" }, "RadioGroup2" },
        this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    col->addWidget(Label45);
    col->addWidget(Label46);
    col->addWidget(Notebook1);
    col->addStretch();
    connect(Notebook1, &ConditionPages::edited, this, [this] { m_dlg.PageChanged(); });
}

void TRegoleAvAcceptPage::fieldsChanged()
{
    // A missing list, data set, selection or field ends as category 0, so valuePage still gets a
    // defined input. Open calls this before load, so for a stored rule the page chosen here is
    // replaced by the stored one.
    auto* org = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldOrg);
    plat::DataSet* ds = org ? org->dataSet() : nullptr;
    const QString name = org ? org->currentItem() : QString();
    const plat::Field* f = ds && !name.isEmpty() ? ds->FindField(name) : nullptr;
    Notebook1->setCurrentIndex(regoleav::valuePage(f ? ProjectLink::GetTipoCampo(*f) : 0));
}

std::optional<tRegola> TRegoleAvAcceptPage::RegolaAccetta(bool quiet)
{
    // A list that is absent or of another class counts as nothing selected.
    auto* org = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldOrg);
    auto* dest = dynamic_cast<TListBoxField*>(m_pm.ListBoxFieldDest);
    const QString origin = org ? org->currentItem() : QString();
    const QString destination = dest ? dest->currentItem() : QString();
    if (origin.isEmpty() || destination.isEmpty()) {
        // A quiet call is the window's live summary, which must not open a message while the user
        // is still choosing fields.
        if (!quiet)
            plat::Ui::instance().inform(txt("IDS_IM4", "Seleziona i campi"));
        return std::nullopt;
    }
    // The colour belongs to the window, not the page. The date settings are the same ones
    // CaricaAccetta reads with, so values are written and read back by one format.
    return regoleav::buildAccept(Notebook1->condition(), origin, destination,
        m_dlg.ColorListBox1->colour(), m_pm.GetDateSettingStorage());
}

void TRegoleAvAcceptPage::CaricaAccetta(const tRegola& rule)
{
    const regoleav::PageCondition stored = regoleav::loadAccept(rule, m_pm.GetDateSettingStorage());
    // The stored page and its condition; the other pages keep what they hold.
    Notebook1->setCondition(stored.onto(Notebook1->condition()));
}
