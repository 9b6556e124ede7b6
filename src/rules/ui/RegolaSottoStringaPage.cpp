/*
 * Edits the rule that extracts the text between a start and an end marker, with up to seven
 * alternatives for each, and previews it on a sample of the origin field. The markers sit in two
 * rows of boxes that Entries() gathers into two lists and SetEntries() spreads out again. All
 * controls share one handler, which refreshes the preview and then calls changed(). The preview
 * uses the same encoded parameters as the finished rule and is skipped while the dialog shows
 * another tab.
 */
#include "rules/ui/RegolaSottoStringaPage.h"

#include "platform/ui/LangText.h"
#include "platform/widgets/RadioGroup.h"
#include "rules/core/ValueRulePagesCore.h"
#include "rules/ui/TPreviewFormatText.h"
#include "rules/ui/TRegoleAvDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Gives one entry for each box, empty ones included, in the order of the columns; what becomes of
// the empty ones is up to markerAlternatives().
QStringList boxTexts(const std::array<QLineEdit*, 7>& boxes)
{
    QStringList out;
    for (const QLineEdit* e : boxes)
        out << e->text();
    return out;
}

} // namespace

RegolaSottoStringaPage::RegolaSottoStringaPage(TRegoleAvDlg& dlg, TImportManager& pm)
    : ValueRulePage(dlg, pm, QStringLiteral("TabSheet3"))
{
    auto* col = new QVBoxLayout(this);
    col->addWidget(heading(plat::txt("RAV_Label40",
                               "Estrae da Origine il contenuto tra un carattere iniziale e finale"),
        this));
    col->addWidget(label(plat::txt("RAV_Label41", "Es. Impianto (200x140) Biff."), this));
    col->addWidget(label(plat::txt("RAV_Label42",
                             "Per estrarre la base inserire \"(\" e \"x\" per estrarre "
                             "l'altezza \"x\" e \")\""),
        this));

    auto* markers = new QGridLayout;
    markers->addWidget(label(plat::txt("RAV_Label8", "Carattere iniziale"), this), 0, 0);
    markers->addWidget(label(plat::txt("RAV_Label9", "Carattere finale"), this), 1, 0);
    for (int i = 0; i < 7; ++i) {
        // The first pair of boxes has no number in its name: index 0 gives "EI" and "EF", index 1
        // "EI1" and "EF1", up to "EI6" and "EF6".
        const QString n = i == 0 ? QString() : QString::number(i);
        EI[i] = lineEdit(QStringLiteral("EI") + n, QString(), this);
        EF[i] = lineEdit(QStringLiteral("EF") + n, QString(), this);
        if (i > 0) {
            EI[i]->setPlaceholderText(plat::txt("RAV_Oppure", "Oppure"));
            EF[i]->setPlaceholderText(plat::txt("RAV_Oppure", "Oppure"));
        }
        EI[i]->setMinimumWidth(50);
        EF[i]->setMinimumWidth(50);
        // Column 0 holds the captions, so box i goes into column i + 1. The last one, i = 6, lands
        // in column 7, and the note on the end of the line takes column 8; more boxes would run
        // into it.
        markers->addWidget(EI[i], 0, i + 1);
        markers->addWidget(EF[i], 1, i + 1);
    }
    markers->addWidget(label(plat::txt("RAV_Label44", "Fine Riga = x0"), this), 1, 8);
    col->addLayout(markers);
    CheckBox2 = checkBox(QStringLiteral("CheckBox2"),
        plat::txt("RAV_CheckBox2", "Controlla Minuscolo/Maiscolo"), this);
    col->addWidget(CheckBox2);

    auto* groups = new QHBoxLayout;
    rd1 = new RadioGroup(
        plat::txt("RAV_rd1", "Azione se non trovato (carattere iniziale e finale)"),
        { plat::txt("RAV_rd1_0", "Lascia vuoto il campo "),
            plat::txt("RAV_rd1_1", "Metti tutto il contenuto"),
            plat::txt("RAV_rd1_2", "Metti contenuto dopo carattere iniziale (se trovato)") },
        1, this);
    rd1->setObjectName(QStringLiteral("rd1"));
    RdReg = new RadioGroup(plat::txt("RAV_RdReg", "Esegui regola se origine"),
        { plat::txt("RAV_RdReg_0", "Esegui comunque"),
            plat::txt("RAV_RdReg_1", "Esegui se il campo contiene numeri"),
            plat::txt("RAV_RdReg_2", "Esegui se il campo contiene caratteri") },
        1, this);
    RdReg->setObjectName(QStringLiteral("RdReg"));
    RadAction = new RadioGroup(plat::txt("RAV_RadAction", "Altre azioni"),
        { plat::txt("RAV_RadAction_0", "nessuna azione extra"),
            plat::txt("RAV_RadAction_1", "Estrai i primi numeri"),
            plat::txt("RAV_RadAction_2", "Estrai i primi caratteri"),
            plat::txt("RAV_RadAction_3", "Estrai la prima parola (testo e numeri)") },
        1, this);
    RadAction->setObjectName(QStringLiteral("RadAction"));
    // The first item of each group is selected before the signals are connected, so
    // AnteprimaSottoStringa() does not run while the page is being built.
    for (RadioGroup* g : { rd1, RdReg, RadAction }) {
        g->setItemIndex(0);
        groups->addWidget(g);
    }
    col->addLayout(groups);
    CheckBox7 = checkBox(QStringLiteral("CheckBox7"), QStringLiteral("Trim(Result)"), this);
    col->addWidget(CheckBox7);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBoxSottoStringa"));
    PreviewFormatText3 = new TPreviewFormatText(scroll);
    PreviewFormatText3->setObjectName(QStringLiteral("PreviewFormatText3"));
    PreviewFormatText3->ImportManager = &m_pm;
    // The preview takes the box's width, and scrolls when its sample is wider.
    scroll->setWidgetResizable(true);
    scroll->setWidget(PreviewFormatText3);
    scroll->setFixedHeight(90);
    col->addWidget(scroll);
    col->addStretch();

    // The lambda captures only this and is copied into each connection, so it can outlive the
    // constructor.
    auto refresh = [this] {
        AnteprimaSottoStringa();
        changed();
    };
    for (int i = 0; i < 7; ++i) {
        connect(EI[i], &QLineEdit::textChanged, this, refresh);
        connect(EF[i], &QLineEdit::textChanged, this, refresh);
    }
    for (QCheckBox* c : { CheckBox2, CheckBox7 })
        connect(c, &QCheckBox::toggled, this, refresh);
    for (RadioGroup* g : { rd1, RdReg, RadAction })
        connect(g, &RadioGroup::itemClicked, this, refresh);
    // Fires for each change of the dialog's tab; the test keeps it to the moment this page comes
    // on show, when the field or the boxes may have changed since the last preview.
    connect(dlg.PageControl4, &QTabWidget::currentChanged, this, [this] {
        if (m_dlg.PageControl4->currentWidget() == this)
            AnteprimaSottoStringa();
    });
}

void RegolaSottoStringaPage::install()
{
    TRegoleAvDlg::Page p;
    p.number = 3;
    p.caption = plat::txt("RAV_TabSheet3", "Testo Misto");
    p.kinds = { kindNumber(RuleKind::Substring) };
    p.widget = this;
    p.build = [this](bool quiet) { return RegolaSottoStringa(quiet); };
    p.load = [this](const tRegola& r) { CaricaSottoStringa(r); };
    // The origin field supplies both the sample and the result, so the preview is redone when the
    // selection changes.
    p.fieldsChanged = [this] { AnteprimaSottoStringa(); };
    m_dlg.AddPage(p);
}

// Each row of boxes becomes one list of alternatives. For the three groups a negative index,
// meaning no selection, is stored as 0, the first item, so that no negative number gets into the
// encoded parameters.
ruleparams::SubstringParams RegolaSottoStringaPage::Entries() const
{
    ruleparams::SubstringParams p;
    p.start = valuepages::markerAlternatives(boxTexts(EI));
    p.end = valuepages::markerAlternatives(boxTexts(EF));
    p.caseSensitive = CheckBox2->isChecked();
    p.notFound = qMax(0, rd1->itemIndex());
    p.condition = qMax(0, RdReg->itemIndex());
    p.extraAction = qMax(0, RadAction->itemIndex());
    p.trim = CheckBox7->isChecked();
    return p;
}

void RegolaSottoStringaPage::SetEntries(const ruleparams::SubstringParams& p)
{
    // Boxes beyond the end of the list are emptied, or markers of the rule shown before would
    // remain and be stored with this one. With two markers, boxes 0 and 1 are filled and boxes 2
    // to 6 cleared; an eighth marker would have no box and is not shown.
    const auto put = [](const std::array<QLineEdit*, 7>& boxes, const QStringList& texts) {
        for (int i = 0; i < 7; ++i)
            boxes[i]->setText(i < texts.size() ? texts[i] : QString());
    };
    put(EI, p.start);
    put(EF, p.end);
    CheckBox2->setChecked(p.caseSensitive);
    // A stored number the group has no item for selects the first one: with three items, 2 stays 2
    // and 3 becomes 0. The limits here and below repeat the number of items given in the
    // constructor and have to change with it.
    rd1->setItemIndex(p.notFound >= 0 && p.notFound <= 2 ? p.notFound : 0);
    RdReg->setItemIndex(p.condition >= 0 && p.condition <= 2 ? p.condition : 0);
    // A rule stored before the extra action and the trim existed keeps the page's choice.
    if (p.hasExtra) {
        // This group has four items, hence the limit of 3 where the two above have 2.
        RadAction->setItemIndex(p.extraAction >= 0 && p.extraAction <= 3 ? p.extraAction : 0);
        CheckBox7->setChecked(p.trim);
    }
}

// Runs for each keystroke in a marker box, and for each box whose text changes while a rule is
// loaded, so it returns at once when the page is not on show.
void RegolaSottoStringaPage::AnteprimaSottoStringa()
{
    if (m_dlg.PageControl4->currentWidget() != this)
        return;
    // The sample and the result both come from the origin field, so the two lines of the preview
    // belong together. The repaint is asked for after both are set.
    PreviewFormatText3->SetVal(sampleOf(originField(), false));
    PreviewFormatText3->Result
        = previewResult(kindNumber(RuleKind::Substring), originField(), Entries().encode());
    PreviewFormatText3->update();
}

// The current state of the controls is encoded afresh on each call; nothing is kept from the
// preview. Without both fields chosen no rule is returned.
std::optional<tRegola> RegolaSottoStringaPage::RegolaSottoStringa(bool quiet)
{
    if (!fieldsChosen(true, quiet))
        return std::nullopt;
    return rule(
        kindNumber(RuleKind::Substring), originField(), destinationField(), Entries().encode());
}

// Only the parameters are read from the rule. Filling the boxes sets off the same handler as
// typing, so a load that changes a marker also calls changed().
void RegolaSottoStringaPage::CaricaSottoStringa(const tRegola& r)
{
    SetEntries(ruleparams::SubstringParams::decode(r.Parametri));
}
