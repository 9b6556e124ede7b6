/*
 * Edits the rule that cuts a part out of a text, either around a series of digits or by position,
 * and previews it on a sample. An edit refreshes the preview first and then calls changed(). The
 * preview and the rule take their parameters from the same Entries(), so what the user sees is
 * computed from what would be stored. The preview is worked out only while this page is the
 * dialog's current tab, and it is brought up to date when the user comes back to it. The text can
 * come from another destination field, chosen in a list that is filled when first needed.
 */
#include "rules/ui/RegolaSeriePage.h"

#include "platform/ui/LangText.h"
#include "rules/ui/TPreviewFormatText.h"
#include "rules/ui/TRegoleAvDlg.h"
#include "widgets/core/TListBoxField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

RegolaSeriePage::RegolaSeriePage(TRegoleAvDlg& dlg, TImportManager& pm)
    : ValueRulePage(dlg, pm, QStringLiteral("TabSheet14"))
{
    // The pattern also matches an empty text, which the count box needs: its caption gives empty
    // or 0 as the end of the string.
    auto digits = [](QLineEdit* e) {
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    };
    auto* col = new QVBoxLayout(this);
    col->addWidget(heading(
        plat::txt("RAV_Label26", "Estrae da Origine il contenuto tra una serie di numeri"), this));
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* nRow = new QHBoxLayout;
    nRow->addWidget(label(plat::txt("RAV_Label27", "Cerca sequenza di N.numeri"), this));
    Edit10 = lineEdit(QStringLiteral("Edit10"), QStringLiteral("5"), this);
    Edit10->setMaximumWidth(80);
    digits(Edit10);
    nRow->addWidget(Edit10);
    nRow->addStretch();
    left->addLayout(nRow);
    CheckBox5 = checkBox(
        QStringLiteral("CheckBox5"), plat::txt("RAV_CheckBox5", "Copia prima parte"), this);
    CheckBox6
        = checkBox(QStringLiteral("CheckBox6"), plat::txt("RAV_CheckBox6", "Includi serie"), this);
    cboDaPosAPos = checkBox(QStringLiteral("cboDaPosAPos"),
        plat::txt("RAV_cboDaPosAPos", "Oppure copia dalla posizione alla posizione"), this);
    left->addWidget(CheckBox5);
    left->addWidget(CheckBox6);
    left->addWidget(cboDaPosAPos);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(label(plat::txt("RAV_Label28", "Posizione iniziale"), GroupBox1), 0, 0);
    Edit11 = lineEdit(QStringLiteral("Edit11"), QStringLiteral("1"), GroupBox1);
    grid->addWidget(Edit11, 0, 1);
    grid->addWidget(label(plat::txt("RAV_LCara", "N.Caratteri"), GroupBox1), 1, 0);
    Edit12 = lineEdit(QStringLiteral("Edit12"), QStringLiteral("1"), GroupBox1);
    grid->addWidget(Edit12, 1, 1);
    grid->addWidget(label(plat::txt("RAV_Label30", "Vuoto o 0  fine stringa"), GroupBox1), 1, 2);
    digits(Edit11);
    digits(Edit12);
    left->addWidget(GroupBox1);
    left->addStretch();
    top->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    UsaDest
        = checkBox(QStringLiteral("UsaDest"), plat::txt("RAV_UsaDest", "Usa destinazione"), this);
    right->addWidget(UsaDest);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The sorted order differs from that of the destination list, so rows of the two do not
    // correspond and fields have to be matched by text, as SetEntries() does.
    ListBox1->setSortingEnabled(true);
    ListBox1->hide();
    right->addWidget(ListBox1, 1);
    right->addStretch();
    top->addLayout(right);
    col->addLayout(top, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBoxSerie"));
    PreviewFormatText1 = new TPreviewFormatText(scroll);
    PreviewFormatText1->setObjectName(QStringLiteral("PreviewFormatText1"));
    PreviewFormatText1->TipoAnteprima = TPreviewFormatText::serie;
    PreviewFormatText1->ImportManager = &m_pm;
    // The preview takes the box's width, and scrolls when its sample is wider.
    scroll->setWidgetResizable(true);
    scroll->setWidget(PreviewFormatText1);
    scroll->setFixedHeight(90);
    col->addWidget(scroll);

    for (QLineEdit* e : { Edit10, Edit11, Edit12 })
        connect(e, &QLineEdit::textChanged, this, [this] {
            AnteprimaSerie();
            changed();
        });
    for (QCheckBox* c : { CheckBox5, CheckBox6, cboDaPosAPos })
        connect(c, &QCheckBox::toggled, this, [this] {
            AnteprimaSerie();
            changed();
        });
    // Kept out of the loop above because UsaDestClick() must first fill and show the list; it then
    // refreshes the preview and calls changed() itself.
    connect(UsaDest, &QCheckBox::toggled, this, [this] { UsaDestClick(); });
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        AnteprimaSerie();
        changed();
    });
    // The dialog's PageControl4 must exist before this page is constructed. Edits made while
    // another tab is on show skip the preview, so it is caught up here.
    connect(dlg.PageControl4, &QTabWidget::currentChanged, this, [this] {
        if (m_dlg.PageControl4->currentWidget() == this)
            AnteprimaSerie();
    });
}

void RegolaSeriePage::install()
{
    TRegoleAvDlg::Page p;
    p.number = 10;
    p.caption = plat::txt("RAV_TabSheet14", "Sottostringa serie numeri");
    p.kinds = { kindNumber(RuleKind::Series) };
    p.widget = this;
    p.build = [this](bool quiet) { return RegolaSerie(quiet); };
    p.load = [this](const tRegola& r) { CaricaSerie(r); };
    // The sample is the text of a selected field, so a new selection makes the old preview
    // obsolete.
    p.fieldsChanged = [this] { AnteprimaSerie(); };
    m_dlg.AddPage(p);
}

// The list is filled the first time the box is ticked and keeps its items afterwards. Without a
// destination list it stays empty, and the next tick tries again. Unticking hides the list but
// keeps its selection, which Entries() then ignores.
void RegolaSeriePage::UsaDestClick()
{
    const bool on = UsaDest->isChecked();
    if (on && ListBox1->count() == 0)
        if (TListBoxField* d = destinationList())
            ListBox1->addItems(d->items());
    ListBox1->setVisible(on);
    AnteprimaSerie();
    changed();
}

ruleparams::SeriesParams RegolaSeriePage::Entries() const
{
    ruleparams::SeriesParams p;
    p.length = Edit10->text();
    p.copyFirstPart = CheckBox5->isChecked();
    p.includeSeries = CheckBox6->isChecked();
    p.useDestination = UsaDest->isChecked();
    const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
    // A field is named only when the box is ticked and a row is selected. Ticked with no row
    // selected gives useDestination true with an empty sourceField.
    p.sourceField = p.useDestination && !chosen.isEmpty() ? chosen.first()->text() : QString();
    p.byPosition = cboDaPosAPos->isChecked();
    // Without the position option the two boxes are not read, and the parameters keep the values
    // they were constructed with.
    if (p.byPosition) {
        p.startPosition = Edit11->text();
        p.count = Edit12->text();
    }
    return p;
}

void RegolaSeriePage::SetEntries(const ruleparams::SeriesParams& p)
{
    Edit10->setText(p.length);
    CheckBox5->setChecked(p.copyFirstPart);
    CheckBox6->setChecked(p.includeSeries);
    UsaDest->setChecked(p.useDestination);
    // setChecked() emits toggled only when the state changes. The direct call makes sure the list
    // was given its items, and is shown or hidden, before the field is looked up below.
    UsaDestClick();
    // Without this, a field missing from the list would leave the previous rule's field selected,
    // and Entries() would store that one.
    ListBox1->clearSelection();
    if (p.useDestination && !p.sourceField.isEmpty()) {
        const QList<QListWidgetItem*> found = ListBox1->findItems(p.sourceField, Qt::MatchExactly);
        if (!found.isEmpty())
            found.first()->setSelected(true);
    }
    cboDaPosAPos->setChecked(p.byPosition);
    // For a rule without positions the boxes keep their old texts, which do no harm because
    // Entries() skips them.
    if (p.byPosition) {
        Edit11->setText(p.startPosition);
        Edit12->setText(p.count);
    }
}

void RegolaSeriePage::AnteprimaSerie()
{
    // Called on each keystroke and field change, so the work is skipped while the preview cannot
    // be seen.
    if (m_dlg.PageControl4->currentWidget() != this)
        return;
    const ruleparams::SeriesParams p = Entries();
    // The sample follows the chosen source: the selected destination field when the box is ticked,
    // otherwise the origin field. previewResult() gets the origin field in both cases and learns
    // of the other source through the encoded parameters.
    PreviewFormatText1->SetVal(
        p.useDestination ? sampleOf(p.sourceField, true) : sampleOf(originField(), false));
    PreviewFormatText1->Result
        = previewResult(kindNumber(RuleKind::Series), originField(), p.encode());
    PreviewFormatText1->update();
}

// The origin field is required even when the text is taken from a destination field, since the
// rule names it either way.
std::optional<tRegola> RegolaSeriePage::RegolaSerie(bool quiet)
{
    if (!fieldsChosen(true, quiet))
        return std::nullopt;
    return rule(
        kindNumber(RuleKind::Series), originField(), destinationField(), Entries().encode());
}

void RegolaSeriePage::CaricaSerie(const tRegola& r)
{
    SetEntries(ruleparams::SeriesParams::decode(r.Parametri));
}
