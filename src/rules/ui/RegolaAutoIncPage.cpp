/*
 * Edits two kinds of numeric rule on two inner tabs, a counter and a step added to the origin
 * value, and converts them to and from tRegola. install() hands the dialog two callbacks: build
 * makes the rule of the inner tab on show, and load picks the tab from the rule's kind and fills
 * its boxes. The inner tab is thus part of the rule's state, and changing it counts as an edit.
 * What the start box accepts is not fixed: digitsOnly() switches its filter according to what is
 * put in it.
 */
#include "rules/ui/RegolaAutoIncPage.h"

#include "platform/ui/LangText.h"
#include "project/core/TImportManager.h"
#include "rules/core/ValueRulePagesCore.h"
#include "rules/ui/TRegoleAvDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

RegolaAutoIncPage::RegolaAutoIncPage(TRegoleAvDlg& dlg, TImportManager& pm)
    : ValueRulePage(dlg, pm, QStringLiteral("TabSheet1"))
{
    auto* outer = new QVBoxLayout(this);
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    outer->addWidget(PageControl2);

    auto* autoInc = new QWidget(PageControl2);
    autoInc->setObjectName(QStringLiteral("AutoInc"));
    auto* col = new QVBoxLayout(autoInc);
    col->addWidget(heading(
        plat::txt("RAV_Label35", "Imposta i campi origine con valori automatici"), autoInc));
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(label(plat::txt("RAV_Label5", "Parti da"), autoInc));
    EAutoInc = lineEdit(QStringLiteral("EAutoInc"), QStringLiteral("1"), autoInc);
    startRow->addWidget(EAutoInc, 1);
    col->addLayout(startRow);
    cboAutoInc = checkBox(QStringLiteral("cboAutoInc"),
        plat::txt("RAV_cboAutoInc", "Ultimo numero inserito + 1"), autoInc);
    cboInsVuoto = checkBox(QStringLiteral("cboInsVuoto"),
        plat::txt("RAV_cboInsVuoto", "Inserisci solo se il campo è vuoto"), autoInc);
    col->addWidget(cboAutoInc);
    col->addWidget(cboInsVuoto);
    col->addWidget(label(
        plat::txt("RAV_Label54", "Nome variabile Ultimo numero inserito (tra #Nome#)"), autoInc));
    auto* varRow = new QHBoxLayout;
    EVar = lineEdit(QStringLiteral("EVar"), QString(), autoInc);
    Button1 = new QPushButton(QStringLiteral(".."), autoInc);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedWidth(32);
    varRow->addWidget(EVar, 1);
    varRow->addWidget(Button1);
    col->addLayout(varRow);
    col->addStretch();
    PageControl2->addTab(autoInc, plat::txt("RAV_AutoInc", "AutoInc"));

    auto* incr = new QWidget(PageControl2);
    incr->setObjectName(QStringLiteral("Incrementa"));
    auto* col2 = new QVBoxLayout(incr);
    col2->addWidget(heading(
        plat::txt("RAV_Label36", "Importa il valore Origine incrementato di Valore"), incr));
    col2->addWidget(label(
        plat::txt("RAV_Label37", "Usare nelle importazioni con unione delle anagrafiche"), incr));
    auto* stepRow = new QHBoxLayout;
    stepRow->addWidget(label(plat::txt("RAV_Label15", "Valore"), incr));
    // The pattern below also matches an empty text and a lone minus, so the step can be either
    // when it is read.
    EIncr = lineEdit(QStringLiteral("EIncr"), QStringLiteral("0"), incr);
    // Digits with a minus in front: a step may decrease the value.
    EIncr->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), EIncr));
    stepRow->addWidget(EIncr, 1);
    col2->addLayout(stepRow);
    col2->addStretch();
    PageControl2->addTab(incr, plat::txt("RAV_Incrementa", "Incrementa decrementa"));

    // The filter and the first texts are in place before the signals are connected, so building
    // the page does not call changed().
    digitsOnly(true);
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { changed(); });
    for (QLineEdit* e : { EAutoInc, EVar, EIncr })
        connect(e, &QLineEdit::textChanged, this, [this] { changed(); });
    for (QCheckBox* c : { cboAutoInc, cboInsVuoto })
        connect(c, &QCheckBox::toggled, this, [this] { changed(); });
    connect(Button1, &QPushButton::clicked, this, &RegolaAutoIncPage::Button1Click);
}

void RegolaAutoIncPage::install()
{
    TRegoleAvDlg::Page p;
    p.number = 1;
    p.caption = plat::txt("RAV_TabSheet1", "AutoInc/Incr-Desc");
    p.kinds = { kindNumber(RuleKind::AutoIncrement), kindNumber(RuleKind::Increment) };
    p.widget = this;
    // Only the inner tab on show is read; what was typed on the other one stays in its boxes and
    // does not reach the rule.
    p.build = [this](bool quiet) {
        return PageControl2->currentIndex() == 0 ? RegolaAutoInc(quiet) : Incrementa(quiet);
    };
    // Of the two kinds registered above, Increment is tested and the rest falls to the counter, so
    // a third kind added to the list would need its own branch here.
    p.load = [this](const tRegola& r) {
        if (r.Tipo == RuleKind::Increment)
            CaricaIncrementa(r);
        else
            CaricaAutoInc(r);
    };
    m_dlg.AddPage(p);
}

// Does nothing when the filter is already in the wanted state, which is read from the presence of
// a validator; no separate flag has to be kept in step.
void RegolaAutoIncPage::digitsOnly(bool on)
{
    if (on == (EAutoInc->validator() != nullptr))
        return;
    // QLineEdit does not delete a validator it gives up, and this one is a child of the box, so
    // without the delete each switch would leave one more behind. Deleting null on the first call
    // is harmless.
    delete EAutoInc->validator();
    EAutoInc->setValidator(
        on ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EAutoInc)
           : nullptr);
}

// EVar is left out on purpose of the parameters: its variable travels in the rule's origin, see
// RegolaAutoInc().
ruleparams::AutoIncrementParams RegolaAutoIncPage::AutoIncEntries() const
{
    return valuepages::autoIncrement(
        EAutoInc->text(), cboAutoInc->isChecked(), cboInsVuoto->isChecked());
}

// The filter is chosen from the text before the text is set. "12" can get the digits filter, while
// "-5" gets none because of its minus, which the pattern of digitsOnly() would not let the user
// type.
void RegolaAutoIncPage::SetAutoIncEntries(
    const ruleparams::AutoIncrementParams& p, const QString& variable)
{
    // A start that is not a number (a variable reference) is shown as it is.
    digitsOnly(valuepages::isStepText(p.start) && !p.start.startsWith(QLatin1Char('-')));
    EAutoInc->setText(p.start);
    cboAutoInc->setChecked(p.continueFromLast);
    cboInsVuoto->setChecked(p.onlyIfEmpty);
    EVar->setText(variable);
}

// The step is passed on as text, without conversion to a number.
ruleparams::IncrementParams RegolaAutoIncPage::IncrementaEntries() const
{
    return { EIncr->text() };
}

void RegolaAutoIncPage::SetIncrementaEntries(const ruleparams::IncrementParams& p)
{
    // A stored step is shown as stored, even one the box would not take typed.
    const QValidator* v = EIncr->validator();
    // The validator is taken off only while the text is set. It is still owned by the box, so the
    // pointer v stays valid and the same object goes back on.
    EIncr->setValidator(nullptr);
    EIncr->setText(p.step);
    EIncr->setValidator(v);
}

// The two dialog buttons are hidden while SetVarPrg() runs. Its key is used only when confirmed is
// set and the key is not empty; otherwise the start value stays as it was.
void RegolaAutoIncPage::Button1Click()
{
    m_dlg.Button14->hide();
    m_dlg.Annulla->hide();
    bool confirmed = false;
    QString key;
    try {
        key = m_pm.SetVarPrg(confirmed);
    } catch (...) {
        // The buttons come back before the exception travels on, or the dialog would be left
        // without them.
        m_dlg.Button14->show();
        m_dlg.Annulla->show();
        throw;
    }
    m_dlg.Button14->show();
    m_dlg.Annulla->show();
    if (confirmed && !key.isEmpty()) {
        // A key need not consist of digits, so the filter goes first and the user can still edit
        // the key afterwards.
        digitsOnly(false);
        EAutoInc->setText(key);
    }
}

// A counter has no origin field, so fieldsChosen() gets false here and true in Incrementa(). The
// origin of the rule carries the counter's variable instead, and CaricaAutoInc() reads it back
// from there. With the fields not chosen there is no rule.
std::optional<tRegola> RegolaAutoIncPage::RegolaAutoInc(bool quiet)
{
    if (!fieldsChosen(false, quiet))
        return std::nullopt;
    return rule(kindNumber(RuleKind::AutoIncrement), valuepages::counterOrigin(EVar->text()),
        destinationField(), AutoIncEntries().encode());
}

std::optional<tRegola> RegolaAutoIncPage::Incrementa(bool quiet)
{
    if (!fieldsChosen(true, quiet))
        return std::nullopt;
    return rule(kindNumber(RuleKind::Increment), originField(), destinationField(),
        IncrementaEntries().encode());
}

void RegolaAutoIncPage::CaricaAutoInc(const tRegola& r)
{
    // The build callback goes by the current tab, so a loaded counter would be rebuilt as an
    // increment if this tab were not selected.
    PageControl2->setCurrentIndex(0);
    SetAutoIncEntries(ruleparams::AutoIncrementParams::decode(r.Parametri),
        valuepages::counterVariable(r.Origine));
}

// Only the step is taken from the rule; this method leaves the origin and destination selections
// alone.
void RegolaAutoIncPage::CaricaIncrementa(const tRegola& r)
{
    PageControl2->setCurrentIndex(1);
    SetIncrementaEntries(ruleparams::IncrementParams::decode(r.Parametri));
}
