/*
 * Lets the user describe an operation on a field's text, such as replacing, deleting, cutting,
 * extracting, padding, formatting or changing case, and stores it as a rule. The constructor
 * builds one tab per operation, and the tab index is the page number the replacedlg functions work
 * with. Open() must run before the dialog is shown: it fills the field list and either loads the
 * rule being changed or picks the tabs to offer. Entries() and SetEntries() carry values between
 * the widgets and a plain structure, changed() keeps controls and description in step, and
 * CreaRegolaClick builds and stores the rule.
 */
#include "rules/ui/TReplace_Dlg.h"

#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ColourBox.h"
#include "platform/widgets/RadioGroup.h"
#include "project/core/TImportManager.h"
#include "rules/core/TRegoleAvDlgCore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>

using plat::txt;

namespace {

QLineEdit* edit(const char* name, QWidget* parent, const QString& text = {})
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Digits alone can be typed, but the box may be left empty. The validator restricts typing; text
// set by the program is not checked.
QLineEdit* digits(const char* name, QWidget* parent, const QString& text)
{
    QLineEdit* e = edit(name, parent, text);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    e->setMaximumWidth(70);
    return e;
}

QCheckBox* check(const char* name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

RadioGroup* radio(
    const char* name, const QString& caption, const QStringList& items, int index, QWidget* parent)
{
    auto* r = new RadioGroup(caption, items, 1, parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setItemIndex(index);
    return r;
}

// toInt() gives 0 for text it cannot convert, so an empty box counts as 0, and so does a number
// too large for int, such as 3000000000.
int number(const QLineEdit* e)
{
    return e->text().toInt();
}

} // namespace

// Signals are connected once the pages exist, so presetting their values does not call changed().
// The field list and the description are still empty afterwards; Open() completes both.
TReplace_Dlg::TReplace_Dlg(
    TImportManager& manager, const replacedlg::Invoker& invoker, QWidget* parent)
    : QDialog(parent)
    , m_pm(manager)
    , m_invoker(invoker)
{
    setObjectName(QStringLiteral("Replace_Dlg"));
    setWindowTitle(txt("RR_Caption", "Sostitusci"));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Tabs are numbered in the order they are added, and pgDelete, offeredPages() and the page in
    // the entries refer to those numbers. Moving or inserting a page here means changing
    // replacedlg as well.
    buildReplacePage();
    buildDeletePage();
    buildCutPage();
    buildExtractPage();
    buildPadPage();
    buildFormatPage();
    buildCasePage();
    PageControl1->setCurrentIndex(replacedlg::pgDelete);

    LDescrizione = new QLabel(this);
    LDescrizione->setObjectName(QStringLiteral("LDescrizione"));
    LDescrizione->setWordWrap(true);
    QFont bold = LDescrizione->font();
    bold.setBold(true);
    LDescrizione->setFont(bold);

    Label1 = new QLabel(txt("RR_Label1", "Colore regola:"), this);
    ColorListBox1 = new ColourBox(this);
    ColorListBox1->setObjectName(QStringLiteral("ColorListBox1"));
    ColorListBox1->setColour(plat::clYellow);
    BtnCrea = new QPushButton(txt("RR_Crea", "Crea regola"), this);
    BtnCrea->setObjectName(QStringLiteral("BtnCrea"));
    BtnCrea->setToolTip(txt("RR_CreaHint", "Imposta il valore del campo destinazione al valore"));
    BtnCrea->setDefault(true);
    BtnAnnulla = new QPushButton(txt("RR_Annulla", "Annulla"), this);
    BtnAnnulla->setObjectName(QStringLiteral("BtnAnnulla"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(LDescrizione);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label1);
    buttons->addWidget(ColorListBox1);
    buttons->addStretch();
    buttons->addWidget(BtnCrea);
    buttons->addWidget(BtnAnnulla);
    layout->addLayout(buttons);

    connect(BtnCrea, &QPushButton::clicked, this, &TReplace_Dlg::CreaRegolaClick);
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { changed(); });
    // findChildren searches the whole tree, so an edit box added to a page is connected without
    // further code. It also finds the edit box inside SpinSerie, which is how a new series number
    // reaches changed().
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textChanged, this, [this] { changed(); });
    for (RadioGroup* r : findChildren<RadioGroup*>())
        connect(r, &RadioGroup::itemClicked, this, [this] { changed(); });
    connect(cboCampo, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    resize(560, 380);
}

// The page "Sostitusci".
void TReplace_Dlg::buildReplacePage()
{
    auto* replace = new QWidget(PageControl1);
    auto* replaceForm = new QFormLayout(replace);
    // Both texts are read as typed; nothing in this dialog trims them, so spaces count.
    ECerca = edit("ECerca", replace);
    ESostituisci = edit("ESostituisci", replace);
    replaceForm->addRow(txt("RR_Cerca", "Cerca"), ECerca);
    replaceForm->addRow(txt("RR_Sostituisci", "Sostituisci"), ESostituisci);
    PageControl1->addTab(replace, txt("RR_Tab1", "Sostitusci"));
}

// The page "Elimina".
void TReplace_Dlg::buildDeletePage()
{
    auto* del = new QWidget(PageControl1);
    auto* delCol = new QVBoxLayout(del);
    PageControl2 = new QTabWidget(del);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    auto* search = new QWidget(PageControl2);
    auto* searchCol = new QVBoxLayout(search);
    auto* searchForm = new QFormLayout;
    EElimina = edit("EElimina", search);
    searchForm->addRow(txt("RR_Cerca", "Cerca"), EElimina);
    searchCol->addLayout(searchForm);
    // The option's position is what Entries() reads as the delete position, so the texts can be
    // reworded but not reordered. The third option, index 2, is preset.
    RadioOpzioni = radio("RadioOpzioni", txt("RR_Opzioni", "Opzioni"),
        { txt("RR_OP0", "Elimina caratteri iniziali"), txt("RR_OP1", "Elimina caratteri finali"),
            txt("RR_OP2", "Elimina in ogni posizione"),
            txt("RR_OP3", "Elimina tutti i caratteri prima"),
            txt("RR_OP4", "Elimina tutti i caratteri dopo") },
        2, search);
    searchCol->addWidget(RadioOpzioni);
    searchCol->addStretch();
    PageControl2->addTab(search, txt("RR_Cerca", "Cerca"));
    auto* other = new QWidget(PageControl2);
    auto* otherRow = new QHBoxLayout(other);
    // The option number also drives the display: changed() passes it to deleteSeriesShown() and
    // deleteFirstOnlyShown() to decide which controls beside it appear. Index 0 stands for no
    // further deletion.
    RadioAltre = radio("RadioAltre", txt("RR_Altre", "Altre eliminazioni"),
        { txt("RR_AL0", "nessuna"), txt("RR_AL1", "Elimina 1 serie di numeri"),
            txt("RR_AL2", "Elimina fino all'ultimo carattere numerico"),
            txt("RR_AL3", "Elimina dopo ultimo carattere numerico"),
            txt("RR_AL4", "Eliminai la N.. serie composta da n.. caratteri"),
            txt("RR_AL5", "Eliminai la N.. serie composta da n.. numeri"),
            txt("RR_AL6", "Eliminai la N.. serie composta da n.. numeri e caratteri") },
        0, other);
    otherRow->addWidget(RadioAltre, 1);
    auto* seriesForm = new QFormLayout;
    // The labels are members because changed() hides them together with their boxes.
    LNCaratteri = new QLabel(txt("RR_NCar", "N.Caratteri"), other);
    ENCaratteri = digits("ENCaratteri", other, QStringLiteral("5"));
    seriesForm->addRow(LNCaratteri, ENCaratteri);
    LSerie = new QLabel(txt("RR_Serie", "Serie N."), other);
    SpinSerie = new QSpinBox(other);
    SpinSerie->setObjectName(QStringLiteral("SpinSerie"));
    // A spin box runs from 0 to 99 by default and would silently clamp a loaded value, turning 150
    // into 99. The full int range keeps the value as stored.
    SpinSerie->setRange(INT_MIN, INT_MAX);
    SpinSerie->setValue(1);
    seriesForm->addRow(LSerie, SpinSerie);
    LDopo = new QLabel(txt("RR_Dopo", "Esegui dopo il/i caratteri"), other);
    EDopo = edit("EDopo", other);
    seriesForm->addRow(LDopo, EDopo);
    cboDallaFine = check("cboDallaFine", txt("RR_Fine", "Parti dalla fine"), other);
    seriesForm->addRow(cboDallaFine);
    cboPrimaSerie = check("cboPrimaSerie", txt("RR_Prima", "Solo se prima serie trovata"), other);
    seriesForm->addRow(cboPrimaSerie);
    otherRow->addLayout(seriesForm);
    PageControl2->addTab(other, txt("RR_Altre", "Altre eliminazioni"));
    // Entries() reads both sub-pages whichever is in front, so a search text left on the other one
    // is still handed over.
    PageControl2->setCurrentIndex(1);
    delCol->addWidget(PageControl2);
    PageControl1->addTab(del, txt("RR_Tab2", "Elimina"));
}

// The page "Termina".
void TReplace_Dlg::buildCutPage()
{
    auto* cut = new QWidget(PageControl1);
    auto* cutForm = new QFormLayout(cut);
    ETermina = edit("ETermina", cut);
    cutForm->addRow(txt("RR_Termina", "Termina stringa al carattere"), ETermina);
    // The two check boxes and the end characters do not exclude each other here; Entries() hands
    // over all three as they stand.
    cboUltimoNumero = check("cboUltimoNumero", txt("RR_UltNum", "Termina dopo ultimo numero"), cut);
    cboSpazioNumero
        = check("cboSpazioNumero", txt("RR_SpNum", "Termina dopo primo spazio+numero"), cut);
    cutForm->addRow(cboUltimoNumero);
    cutForm->addRow(cboSpazioNumero);
    PageControl1->addTab(cut, txt("RR_Tab3", "Termina"));
}

// The page "Estrai da".
void TReplace_Dlg::buildExtractPage()
{
    auto* extract = new QWidget(PageControl1);
    auto* extractCol = new QVBoxLayout(extract);
    auto* extractForm = new QFormLayout;
    cboSoloVuoto = check("cboSoloVuoto",
        txt("RR_SoloVuoto", "Esegui solo se il campo destinazione è vuoto"), extract);
    extractForm->addRow(cboSoloVuoto);
    // Left empty because the choices are the invoker's fields, which Open() fills in.
    cboCampo = new QComboBox(extract);
    cboCampo->setObjectName(QStringLiteral("cboCampo"));
    extractForm->addRow(txt("RR_Campo", "Campo"), cboCampo);
    EIniziale = edit("EIniziale", extract);
    EFinale = edit("EFinale", extract);
    extractForm->addRow(txt("RR_Iniziale", "Carattere iniziale"), EIniziale);
    extractForm->addRow(txt("RR_Finale", "finale"), EFinale);
    cboMaiuscole = check("cboMaiuscole", txt("RR_MinMai", "Controllo Min/Maiuscole"), extract);
    extractForm->addRow(cboMaiuscole);
    extractCol->addLayout(extractForm);
    auto* extractRadios = new QHBoxLayout;
    // Both groups are read by position, into notFound and condition, so reordering the options
    // would change what the entries mean.
    RadioNonTrovato = radio("RadioNonTrovato", txt("RR_NonTrovato", "Azione se non trovato valore"),
        { txt("RR_NT0", "Lascia vuoto il campo "), txt("RR_NT1", "Metti tutto il contenuto") }, 0,
        extract);
    RadioEsegui = radio("RadioEsegui", txt("RR_EseguiSe", "Esegui regola se"),
        { txt("RR_ES0", "Esegui comunque"),
            txt("RR_ES1", "Esegui se il campo origine contiene numeri"),
            txt("RR_ES2", "Esegui se il campo origine contiene caratteri") },
        0, extract);
    extractRadios->addWidget(RadioNonTrovato);
    extractRadios->addWidget(RadioEsegui);
    extractCol->addLayout(extractRadios);
    extractCol->addStretch();
    PageControl1->addTab(extract, txt("RR_Tab4", "Estrai da"));
}

// The page "Aggiungi".
void TReplace_Dlg::buildPadPage()
{
    auto* pad = new QWidget(PageControl1);
    auto* padCol = new QVBoxLayout(pad);
    auto* padForm = new QFormLayout;
    EDavanti = edit("EDavanti", pad);
    EFine = edit("EFine", pad);
    padForm->addRow(txt("RR_Davanti", "Aggiungi testo davanti"), EDavanti);
    padForm->addRow(txt("RR_AllaFine", "Aggiungi testoi alla fine"), EFine);
    // The fill text and the total length are read even while this box is clear; the flag itself
    // tells whether padding was asked for.
    cboZeri = check("cboZeri", txt("RR_Zeri", "Completa con zeri iniziali"), pad);
    padForm->addRow(cboZeri);
    ETesto = edit("ETesto", pad, QStringLiteral("0"));
    ETesto->setMaximumWidth(70);
    padForm->addRow(txt("RR_Testo", "Testo:"), ETesto);
    ELunghezza = digits("ELunghezza", pad, QStringLiteral("0"));
    padForm->addRow(txt("RR_Lunghezza", "Lunghezza totale (0 =  massima)"), ELunghezza);
    padCol->addLayout(padForm);
    // Entries() reads the second option as 1 and anything else as 0, so LEFT also stands for no
    // choice.
    RadioLato
        = new RadioGroup(QString(), { QStringLiteral("LEFT"), QStringLiteral("RIGHT") }, 2, pad);
    RadioLato->setObjectName(QStringLiteral("RadioLato"));
    padCol->addWidget(RadioLato);
    // A fixed hint for the user that no code reads. It shows SQL for padding to five places; LPAD,
    // for example, turns 123 into 00123.
    padCol->addWidget(new QLabel(
        QStringLiteral("SQL : FORMAT(CONVERT(INT,CAP),'00000') LPAD(TRIM(CAP),5, '0')"), pad));
    padCol->addStretch();
    PageControl1->addTab(pad, txt("RR_Tab5", "Aggiungi"));
}

// The page "Arrotondamento".
void TReplace_Dlg::buildFormatPage()
{
    auto* format = new QWidget(PageControl1);
    auto* formatForm = new QFormLayout(format);
    // The pattern is handed over as typed, without a check here. The preset asks for grouped
    // thousands and two decimals.
    EFormato = edit("EFormato", format, QStringLiteral("#,##0.00"));
    formatForm->addRow(txt("RR_Formato", "Formato"), EFormato);
    PageControl1->addTab(format, txt("RR_Tab6", "Arrotondamento"));
}

// The page "Converti".
void TReplace_Dlg::buildCasePage()
{
    auto* letterCase = new QWidget(PageControl1);
    auto* caseCol = new QVBoxLayout(letterCase);
    // The position becomes the action: 0 upper case, 1 lower case, 2 capital first letters.
    RadioAction = radio("RadioAction", QStringLiteral("Action"),
        { txt("RR_CV0", "Converti in Maiuscolo"), txt("RR_CV1", "Converti in Minuscolo"),
            txt("RR_CV2", "Prime lettere Maiuscolo") },
        0, letterCase);
    caseCol->addWidget(RadioAction);
    caseCol->addStretch();
    PageControl1->addTab(letterCase, txt("RR_Tab7", "Converti"));
}

// Brings the dialog into line with Modifica, IdRegola, TipoCampo and the invoker, which have to be
// set beforehand. For a rule being changed, its values are loaded and its tab alone stays visible;
// for a new rule the tabs named by offeredPages() are shown.
void TReplace_Dlg::Open()
{
    m_loading = true;
    {
        // The list is emptied first, so opening the dialog again does not add the fields twice.
        const QSignalBlocker block(cboCampo);
        cboCampo->clear();
        cboCampo->addItems(m_invoker.fields);
    }
    if (Modifica) {
        BtnCrea->setText(txt("IDS_RR01", "Modifica regola"));
        auto it = m_pm.MapRegole.find(IdRegola);
        if (it != m_pm.MapRegole.end()) {
            const tRegola& rule = it->second;
            // load() is given m_invoker itself, so the field list is saved before the call and put
            // back after it. It has to go on matching cboCampo, where SetEntries looks up the
            // stored field.
            const QStringList fields = m_invoker.fields;
            const replacedlg::Entries e = replacedlg::load(rule, m_invoker);
            m_invoker.fields = fields;
            // Hiding the other tabs keeps an existing rule from being turned into another
            // operation.
            for (int i = 0; i < PageControl1->count(); ++i)
                PageControl1->setTabVisible(i, i == e.page);
            SetEntries(e);
            ColorListBox1->setColour(rule.Colore);
        }
    } else {
        const QList<int> offered = replacedlg::offeredPages(TipoCampo, m_pm.DisableOptimize);
        for (int i = 0; i < PageControl1->count(); ++i)
            PageControl1->setTabVisible(i, offered.contains(i));
        // The page in front may not be among those offered; the first offered one then takes its
        // place. With an empty offer value(0) yields 0 instead of reading past the end.
        if (!offered.contains(PageControl1->currentIndex()))
            PageControl1->setCurrentIndex(offered.value(0));
    }
    // The flag has to fall before the call, since changed() returns at once while it is set.
    m_loading = false;
    changed();
}

// Reads the widgets of all seven pages, not just the one in front, which e.page names. Nothing is
// checked here.
replacedlg::Entries TReplace_Dlg::Entries() const
{
    replacedlg::Entries e;
    e.page = PageControl1->currentIndex();
    e.replace.search = ECerca->text();
    e.replace.replacement = ESostituisci->text();
    e.del.search = EElimina->text();
    e.del.position = RadioOpzioni->itemIndex();
    e.del.other = RadioAltre->itemIndex();
    e.del.count = number(ENCaratteri);
    e.del.fromEnd = cboDallaFine->isChecked();
    e.del.series = SpinSerie->value();
    e.del.after = EDopo->text();
    e.del.firstSeriesOnly = cboPrimaSerie->isChecked();
    e.cut.endChars = ETermina->text();
    e.cut.afterLastNumber = cboUltimoNumero->isChecked();
    e.cut.afterFirstSpaceNumber = cboSpazioNumero->isChecked();
    e.extract.onlyIfEmpty = cboSoloVuoto->isChecked();
    e.extract.field = cboCampo->currentText();
    e.extract.startText = EIniziale->text();
    e.extract.endText = EFinale->text();
    e.extract.matchCase = cboMaiuscole->isChecked();
    e.extract.notFound = RadioNonTrovato->itemIndex();
    e.extract.condition = RadioEsegui->itemIndex();
    e.pad.front = EDavanti->text();
    e.pad.back = EFine->text();
    e.pad.pad = cboZeri->isChecked();
    e.pad.fill = ETesto->text();
    e.pad.totalLength = number(ELunghezza);
    e.pad.side = RadioLato->itemIndex() == 1 ? 1 : 0;
    e.format.format = EFormato->text();
    e.letterCase.action = RadioAction->itemIndex();
    return e;
}

// Writes a whole set of entries to the widgets and refreshes once at the end. m_loading goes back
// to its earlier state rather than to false, so when Open() calls this, the refresh is left to
// Open().
void TReplace_Dlg::SetEntries(const replacedlg::Entries& e)
{
    const bool was = m_loading;
    m_loading = true;
    ECerca->setText(e.replace.search);
    ESostituisci->setText(e.replace.replacement);
    EElimina->setText(e.del.search);
    RadioOpzioni->setItemIndex(e.del.position);
    RadioAltre->setItemIndex(e.del.other);
    ENCaratteri->setText(QString::number(e.del.count));
    cboDallaFine->setChecked(e.del.fromEnd);
    SpinSerie->setValue(e.del.series);
    EDopo->setText(e.del.after);
    cboPrimaSerie->setChecked(e.del.firstSeriesOnly);
    ETermina->setText(e.cut.endChars);
    cboUltimoNumero->setChecked(e.cut.afterLastNumber);
    cboSpazioNumero->setChecked(e.cut.afterFirstSpaceNumber);
    cboSoloVuoto->setChecked(e.extract.onlyIfEmpty);
    // A field no longer in the list selects the first one.
    const int f = cboCampo->findText(e.extract.field, Qt::MatchExactly);
    // With the fields A and C and a stored B, A is chosen. With an empty list the index is -1,
    // which means no choice.
    cboCampo->setCurrentIndex(f >= 0 ? f : (cboCampo->count() > 0 ? 0 : -1));
    EIniziale->setText(e.extract.startText);
    EFinale->setText(e.extract.endText);
    cboMaiuscole->setChecked(e.extract.matchCase);
    RadioNonTrovato->setItemIndex(e.extract.notFound);
    RadioEsegui->setItemIndex(e.extract.condition);
    EDavanti->setText(e.pad.front);
    EFine->setText(e.pad.back);
    cboZeri->setChecked(e.pad.pad);
    ETesto->setText(e.pad.fill);
    ELunghezza->setText(QString::number(e.pad.totalLength));
    RadioLato->setItemIndex(e.pad.side == 1 ? 1 : 0);
    EFormato->setText(e.format.format);
    RadioAction->setItemIndex(e.letterCase.action);
    PageControl1->setCurrentIndex(e.page);
    m_loading = was;
    changed();
}

// Shows the controls that fit the chosen deletion and rewrites the description. Both are worked
// out afresh from the current values, so extra calls do no harm.
void TReplace_Dlg::changed()
{
    if (m_loading)
        return;
    const int other = RadioAltre->itemIndex();
    const bool series = replacedlg::deleteSeriesShown(other);
    for (QWidget* w : std::initializer_list<QWidget*> {
             LNCaratteri, ENCaratteri, LSerie, SpinSerie, LDopo, EDopo, cboDallaFine })
        w->setVisible(series);
    // This box follows a condition of its own and is therefore not in the list above.
    cboPrimaSerie->setVisible(replacedlg::deleteFirstOnlyShown(other));

    const replacedlg::Entries e = Entries();
    QString text = replacedlg::description(
        e, m_invoker.tipoLista == 1, txt("RR_Base", "Sostituisci #O# #L#"));
    QString l, l1, l2;
    replacedlg::descriptionItems(e, l, l1, l2);
    // A template "Sostituisci #O# #L#" with the field CAP and the item text X becomes "Sostituisci
    // CAP X". A placeholder that does not occur is simply passed over, and #O# and #D# both take
    // the invoker's field.
    text.replace(QStringLiteral("#L2#"), l2)
        .replace(QStringLiteral("#L1#"), l1)
        .replace(QStringLiteral("#L#"), l)
        .replace(QStringLiteral("#O#"), m_invoker.field)
        .replace(QStringLiteral("#D#"), m_invoker.field);
    LDescrizione->setText(text);
}

void TReplace_Dlg::CreaRegolaClick()
{
    // Disabled first, so that a second click cannot store the rule twice.
    BtnCrea->setEnabled(false);
    const tRegola rule = replacedlg::build(Entries(), m_invoker, ColorListBox1->colour());
    // Number 0 asks for a new rule and IdRegola for a replacement. A result of 0 or less means
    // nothing was stored.
    const int number = regoleav::storeRule(m_pm, Modifica ? IdRegola : 0, rule);
    if (number <= 0) {
        plat::Ui::instance().warn(
            txt("RAV_Gone", "La regola non esiste più: non è stata modificata"));
        // Closes as cancelled, with m_stored and the manager's state left untouched.
        reject();
        return;
    }
    // Set before accept(), so the number is in place when the caller gets control back. The
    // manager is marked modified on this path alone, after a successful store.
    m_stored = number;
    m_pm.SetStato(spModified);
    accept();
}
