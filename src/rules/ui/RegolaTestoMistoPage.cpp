/*
 * Builds the form of the "Testo misto" rule and converts between its widgets and
 * ruleparams::MixedTextParams. An edit passes through cboC0Change(), which shows or hides the
 * options that suit the chosen method and then redraws the preview. Reading goes through
 * entries(), while Entries() first completes a blank length box for confirming. Loading runs the
 * other way, from decode() through SetEntries() to setSource(). The page reaches the rule window
 * only through the callbacks that install() hands over, so install() has to follow construction.
 */
#include "rules/ui/RegolaTestoMistoPage.h"

#include "platform/ui/LangText.h"
#include "rules/core/ValueRulePagesCore.h"
#include "rules/ui/TPreviewFormatText.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "widgets/core/TListBoxField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// The widgets are created and given their start values before a signal is connected, because
// cboC0Change() and the preview touch nearly all of them through member pointers that are null
// until then.
RegolaTestoMistoPage::RegolaTestoMistoPage(TRegoleAvDlg& dlg, TImportManager& pm)
    : ValueRulePage(dlg, pm, QStringLiteral("TabSheet6"))
{
    auto* col = new QVBoxLayout(this);
    col->addWidget(heading(
        plat::txt("RAV_Label33", "Esamina i campi con testo misto numeri e caratteri"), this));
    col->addWidget(label(plat::txt("RAV_Label34",
                             "Esempio numero civico: estrai solo i primi numeri dal campo "
                             "Origine "),
        this));
    cboRegolaMisto = new QComboBox(this);
    cboRegolaMisto->setObjectName(QStringLiteral("cboRegolaMisto"));
    cboRegolaMisto->addItems(valuepages::mixedTextMethods());
    cboRegolaMisto->setMaxVisibleItems(20);
    cboRegolaMisto->setCurrentIndex(0);
    col->addWidget(cboRegolaMisto);

    auto* body = new QHBoxLayout;
    auto* grid = new QGridLayout;
    int row = 0;
    // The row counter is captured by reference and shared with the rows below that span both
    // columns, so the order of these calls is the order on screen.
    auto add = [&](QLabel* l, QWidget* w) {
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };
    EPulisci = lineEdit(QStringLiteral("EPulisci"), QString(), this);
    add(label(plat::txt("RAV_Label17", "Pulisci il risultato da/dal carattere"), this), EPulisci);

    auto* seriesRow = new QWidget(this);
    auto* sr = new QHBoxLayout(seriesRow);
    sr->setContentsMargins(0, 0, 0, 0);
    SpinEdit1 = new QSpinBox(seriesRow);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The spin box clamps what it is given, so a rule loaded with series 0 shows 1 and one with 25
    // shows 20.
    SpinEdit1->setRange(1, 20);
    SpinEdit1->setValue(1);
    cboPrimaSerie = checkBox(QStringLiteral("cboPrimaSerie"),
        plat::txt("RAV_cboPrimaSerie", "Solo se prima serie trovata"), seriesRow);
    sr->addWidget(SpinEdit1);
    sr->addWidget(cboPrimaSerie);
    sr->addStretch();
    Label50 = label(plat::txt("RAV_Label50", "Cerca la serie N."), this);
    add(Label50, seriesRow);

    auto* lengthRow = new QWidget(this);
    auto* lr = new QHBoxLayout(lengthRow);
    lr->setContentsMargins(0, 0, 0, 0);
    cboOp = new QComboBox(lengthRow);
    cboOp->setObjectName(QStringLiteral("cboOp"));
    // The position in this list is the value stored as lengthComparison (0 blank, 1 for ">", 2 for
    // "<"), so reordering the items would change the meaning of saved rules.
    cboOp->addItems({ QStringLiteral(" "), QStringLiteral(">"), QStringLiteral("<") });
    ENum = lineEdit(QStringLiteral("ENum"), QStringLiteral("5"), lengthRow);
    // The pattern also accepts an empty text, which is why readers of this box pass it through
    // mixedTextLength().
    ENum->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ENum));
    ENum->setMaximumWidth(60);
    Label2 = label(plat::txt("RAV_Label2", "di N.Caratteri ( 0 ogni dimensione)"), lengthRow);
    lr->addWidget(cboOp);
    lr->addWidget(ENum);
    lr->addWidget(Label2, 1);
    grid->addWidget(lengthRow, row++, 0, 1, 2);
    m_lengthRow = lengthRow;

    Edit9 = lineEdit(QStringLiteral("Edit9"), QString(), this);
    add(label(plat::txt("RAV_Label55", "Esegui regola dopo il/i caratteri"), this), Edit9);
    EDecimale = lineEdit(QStringLiteral("EDecimale"), QString(), this);
    add(label(plat::txt("RAV_Label11", "Separatore decimale "), this), EDecimale);
    EIngora = lineEdit(QStringLiteral("EIngora"), QString(), this);
    LIngora = label(plat::txt("RAV_LIngora", "Ignora i caratteri (Considera come spazi)"), this);
    add(LIngora, EIngora);
    EditContiene = lineEdit(QStringLiteral("EditContiene"), QString(), this);
    LContiene = label(plat::txt("RAV_LContiene", "solo se contiene"), this);
    add(LContiene, EditContiene);
    EditNonContiene = lineEdit(QStringLiteral("EditNonContiene"), QString(), this);
    Label29 = label(plat::txt("RAV_Label29", "solo se non contiene"), this);
    add(Label29, EditNonContiene);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* p3 = new QHBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    p3->addWidget(label(plat::txt("RAV_Label43", "Separatore "), Panel3));
    Edit13 = lineEdit(QStringLiteral("Edit13"), QString(), Panel3);
    p3->addWidget(Edit13, 1);
    grid->addWidget(Panel3, row++, 0, 1, 2);
    cboFine
        = checkBox(QStringLiteral("cboFine"), plat::txt("RAV_cboFine", "Parti dalla fine"), this);
    grid->addWidget(cboFine, row++, 0, 1, 2);
    // After the last increment, row is one past the final line; stretching that empty row takes
    // the spare height and keeps the fields together at the top.
    grid->setRowStretch(row, 1);
    body->addLayout(grid, 1);

    auto* right = new QVBoxLayout;
    UsaDest1
        = checkBox(QStringLiteral("UsaDest1"), plat::txt("RAV_UsaDest", "Usa destinazione"), this);
    right->addWidget(UsaDest1);
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    // Sorting means a row's position differs from the field's position in the destination list, so
    // fields are looked up and stored by name.
    ListBox2->setSortingEnabled(true);
    ListBox2->setMaximumWidth(180);
    ListBox2->hide();
    right->addWidget(ListBox2, 1);
    right->addStretch();
    body->addLayout(right);
    col->addLayout(body, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBoxTestoMisto"));
    PreviewFormatText2 = new TPreviewFormatText(scroll);
    PreviewFormatText2->setObjectName(QStringLiteral("PreviewFormatText2"));
    PreviewFormatText2->TipoAnteprima = TPreviewFormatText::serie;
    PreviewFormatText2->ImportManager = &m_pm;
    // The preview takes the box's width, and scrolls when its sample is wider.
    scroll->setWidgetResizable(true);
    scroll->setWidget(PreviewFormatText2);
    scroll->setFixedHeight(90);
    col->addWidget(scroll);

    connect(cboRegolaMisto, &QComboBox::currentIndexChanged, this, [this] { cboC0Change(); });
    connect(cboOp, &QComboBox::currentIndexChanged, this, [this] { cboC0Change(); });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { cboC0Change(); });
    for (QLineEdit* e :
        { EPulisci, ENum, Edit9, EDecimale, EIngora, EditContiene, EditNonContiene, Edit13 })
        connect(e, &QLineEdit::textChanged, this, [this] { cboC0Change(); });
    for (QCheckBox* c : { cboPrimaSerie, cboFine })
        connect(c, &QCheckBox::toggled, this, [this] { cboC0Change(); });
    connect(UsaDest1, &QCheckBox::toggled, this, [this] { UsaDest1Click(); });
    connect(ListBox2, &QListWidget::itemSelectionChanged, this, [this] { cboC0Change(); });
    // The preview is skipped while another tab is in front, so it has to be recomputed when this
    // page becomes the current one.
    connect(dlg.PageControl4, &QTabWidget::currentChanged, this, [this] {
        if (m_dlg.PageControl4->currentWidget() == this)
            AnteprimaTestoMisto();
    });
    // No signal has fired yet, so this call gives the form its first layout for method 0.
    cboC0Change();
}

// The callbacks keep a raw pointer to this page, so it must live for as long as the rule window
// can call them.
void RegolaTestoMistoPage::install()
{
    TRegoleAvDlg::Page p;
    p.number = 5;
    p.caption = plat::txt("RAV_TabSheet6", "Testo misto");
    p.kinds = { kindNumber(RuleKind::MixedText) };
    p.widget = this;
    p.build = [this](bool quiet) { return RegolaTestoMisto(quiet); };
    p.load = [this](const tRegola& r) { CaricaTestoMisto(r); };
    p.fieldsChanged = [this] { AnteprimaTestoMisto(); };
    m_dlg.AddPage(p);
}

// Visibility is decided by mixedTextView() from the method, the series number and the length text
// together, so typing in a box can also change the layout. Hiding a field does not clear it:
// entries() still reads its content unless the method uses the series layout.
void RegolaTestoMistoPage::cboC0Change()
{
    const valuepages::MixedTextView v = valuepages::mixedTextView(
        cboRegolaMisto->currentIndex(), SpinEdit1->value(), ENum->text());
    Label50->setVisible(v.seriesNumber);
    SpinEdit1->setVisible(v.seriesNumber);
    cboPrimaSerie->setVisible(v.firstSeriesOnly);
    ENum->setVisible(v.length);
    Label2->setVisible(v.length);
    // The length box, its label and the comparison are children of this row, so none of them can
    // appear while the row is hidden, whatever their own flags say.
    m_lengthRow->setVisible(v.length);
    cboOp->setVisible(v.lengthComparison);
    for (QWidget* w :
        std::initializer_list<QWidget*> { EditContiene, EditNonContiene, LContiene, Label29 })
        w->setVisible(v.contains);
    EIngora->setVisible(v.ignored);
    LIngora->setVisible(v.ignored);
    Panel3->setVisible(v.separator);
    AnteprimaTestoMisto();
    changed();
}

// The list is filled only while it is empty, so unticking and ticking the box again keeps the
// selected field. If no destination list is available it stays empty and the next tick tries
// again.
void RegolaTestoMistoPage::UsaDest1Click()
{
    const bool on = UsaDest1->isChecked();
    if (on && ListBox2->count() == 0)
        if (TListBoxField* d = destinationList())
            ListBox2->addItems(d->items());
    ListBox2->setVisible(on);
    cboC0Change();
}

// setChecked() emits toggled only on a real change, so the handler is also called directly to make
// sure the list is filled before the name is searched. A field that is not found leaves nothing
// selected, and entries() then reports an empty source field.
void RegolaTestoMistoPage::setSource(bool useDestination, const QString& field)
{
    UsaDest1->setChecked(useDestination);
    UsaDest1Click();
    ListBox2->clearSelection();
    if (useDestination && !field.isEmpty()) {
        const QList<QListWidgetItem*> found = ListBox2->findItems(field, Qt::MatchExactly);
        if (!found.isEmpty())
            found.first()->setSelected(true);
    }
}

// Collects the form without altering it, so the preview and the quiet build can call it at any
// moment. A selection in the hidden list counts only while the destination box is ticked.
ruleparams::MixedTextParams RegolaTestoMistoPage::entries() const
{
    ruleparams::MixedTextParams p;
    p.method = cboRegolaMisto->currentIndex();
    p.useDestination = UsaDest1->isChecked();
    const QList<QListWidgetItem*> chosen = ListBox2->selectedItems();
    p.sourceField = p.useDestination && !chosen.isEmpty() ? chosen.first()->text() : QString();
    // In the series layout only the method, the source and the separator are taken; the remaining
    // members keep the defaults of MixedTextParams.
    if (p.seriesLayout()) {
        p.separator = Edit13->text();
        return p;
    }
    p.clean = EPulisci->text();
    p.length = valuepages::mixedTextLength(ENum->text()).toInt();
    p.fromEnd = cboFine->isChecked();
    p.after = Edit9->text();
    p.series = SpinEdit1->value();
    p.decimalSeparator = EDecimale->text();
    p.firstSeriesOnly = cboPrimaSerie->isChecked();
    p.ignored = EIngora->text();
    p.contains = EditContiene->text();
    p.notContains = EditNonContiene->text();
    // A combo box without a current item returns -1, which is stored as 0, the blank entry.
    p.lengthComparison = qMax(0, cboOp->currentIndex());
    return p;
}

// The temporary object carries only the method, just to ask whether the layout uses the length.
// The box is rewritten before entries() runs, so the stored number and the one on screen agree;
// that write also fires cboC0Change().
ruleparams::MixedTextParams RegolaTestoMistoPage::Entries()
{
    ruleparams::MixedTextParams method;
    method.method = cboRegolaMisto->currentIndex();
    if (!method.seriesLayout() && ENum->text().trimmed().isEmpty())
        ENum->setText(valuepages::mixedTextLength(ENum->text()));
    return entries();
}

// An unknown method, for example -1, falls back to the first entry. In the series layout the other
// boxes keep their previous content, and setSource() brings the refresh because it ends in
// cboC0Change().
void RegolaTestoMistoPage::SetEntries(const ruleparams::MixedTextParams& p)
{
    cboRegolaMisto->setCurrentIndex(
        p.method >= 0 && p.method < cboRegolaMisto->count() ? p.method : 0);
    if (p.seriesLayout()) {
        Edit13->setText(p.separator);
        setSource(p.useDestination, p.sourceField);
        return;
    }
    EPulisci->setText(p.clean);
    ENum->setText(QString::number(p.length));
    cboFine->setChecked(p.fromEnd);
    Edit9->setText(p.after);
    setSource(p.useDestination, p.sourceField);
    SpinEdit1->setValue(p.series);
    EDecimale->setText(p.decimalSeparator);
    cboPrimaSerie->setChecked(p.firstSeriesOnly);
    EIngora->setText(p.ignored);
    EditContiene->setText(p.contains);
    EditNonContiene->setText(p.notContains);
    cboOp->setCurrentIndex(
        p.lengthComparison >= 0 && p.lengthComparison <= 2 ? p.lengthComparison : 0);
    // Setters that leave a value unchanged emit no signal, so the final state is applied once more
    // here.
    cboC0Change();
}

// The sample comes from the chosen destination field or from the origin field. The result is
// computed with the origin field in both cases, since the encoded parameters already carry the
// alternative source.
void RegolaTestoMistoPage::AnteprimaTestoMisto()
{
    if (m_dlg.PageControl4->currentWidget() != this)
        return;
    const ruleparams::MixedTextParams p = entries();
    PreviewFormatText2->SetVal(
        p.useDestination ? sampleOf(p.sourceField, true) : sampleOf(originField(), false));
    PreviewFormatText2->Result
        = previewResult(kindNumber(RuleKind::MixedText), originField(), p.encode());
    PreviewFormatText2->update();
}

// The field check comes first, so a refused confirmation returns no rule and leaves the length box
// as it was.
std::optional<tRegola> RegolaTestoMistoPage::RegolaTestoMisto(bool quiet)
{
    if (!fieldsChosen(true, quiet))
        return std::nullopt;
    // Only confirming fills an empty length box; the information line just reads it.
    const ruleparams::MixedTextParams p = quiet ? entries() : Entries();
    return rule(kindNumber(RuleKind::MixedText), originField(), destinationField(), p.encode());
}

void RegolaTestoMistoPage::CaricaTestoMisto(const tRegola& r)
{
    SetEntries(ruleparams::MixedTextParams::decode(r.Parametri));
}
