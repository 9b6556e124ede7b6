/*
 * Lays out three panels around a check list whose model is the core itself. The constructor
 * creates the widgets for each mode, copies the core's flags into the two boxes, hides the panels
 * the mode does not use and connects the signals last. From then on clicks and typed text go
 * straight to the core, which holds the state.
 */
#include "grid/ui/TRaggruppa_Select.h"

#include "grid/core/TRaggruppaSelectCore.h"
#include "platform/ui/LangText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TRaggruppa_Select::TRaggruppa_Select(TRaggruppaSelectCore& core, QWidget* parent)
    : QDialog(parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("Raggruppa_Select"));
    setWindowTitle(plat::txt("Raggruppa_Select_Caption", "Select Options"));

    Panel1 = new QWidget(this);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setText(QStringLiteral("\u2611"));
    SpeedButton1->setToolTip(plat::txt("Raggruppa_Select_All", "Seleziona tutti"));
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setText(QStringLiteral("\u2610"));
    SpeedButton2->setToolTip(plat::txt("Raggruppa_Select_None", "Deseleziona tutti"));
    SearchBox1 = new QLineEdit(Panel1);
    SearchBox1->setPlaceholderText(plat::txt("Raggruppa_Select_Find", "Find Field"));
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(SpeedButton1);
    top->addWidget(SpeedButton2);
    top->addWidget(SearchBox1, 1);

    CheckListBox1 = new QListView(this);
    // The view does not take ownership of its model, and the dialog keeps the core by reference,
    // so the core must outlive the dialog.
    CheckListBox1->setModel(&m_core);
    CheckListBox1->setUniformItemSizes(true);

    Panel2 = new QWidget(this);
    CheckBox1 = new QCheckBox(plat::txt("Raggruppa_Select_Null", "Includi valori NULL"), Panel2);
    // Set before the signals are connected below, so showing the core's current flag does not call
    // back into SetIncludeNull; the same holds for CheckBox2 and SetGroupBy.
    CheckBox1->setChecked(m_core.IncludeNull);
    CheckBox2 = new QCheckBox(
        plat::txt("Raggruppa_Select_GroupBy", "Raggruppa x ") + m_core.FieldName, Panel2);
    CheckBox2->setChecked(m_core.GroupBy);
    auto* boxes = new QVBoxLayout(Panel2);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->addWidget(CheckBox1);
    boxes->addWidget(CheckBox2);

    Panel3 = new QWidget(this);
    Annulla = new QPushButton(plat::txt("Raggruppa_Select_Annulla", "Annulla"), Panel3);
    Conferma = new QPushButton(plat::txt("Raggruppa_Select_Conferma", "Conferma"), Panel3);
    auto* buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(Annulla);
    buttons->addWidget(Conferma);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Panel1);
    layout->addWidget(CheckListBox1, 1);
    layout->addWidget(Panel2);
    layout->addWidget(Panel3);

    // The layout gives a hidden panel no space, so the list grows into it. A field list keeps the
    // list alone, the group chooser keeps the search row and the two closing buttons, and any
    // other mode keeps all but those buttons.
    switch (m_core.SelectMode) {
    case TRaggruppaSelectCore::FieldList:
        Panel1->hide();
        Panel2->hide();
        Panel3->hide();
        layout->setContentsMargins(4, 6, 4, 4);
        break;
    case TRaggruppaSelectCore::GroupChooser:
        Panel2->hide();
        break;
    default:
        Panel3->hide();
        break;
    }
    resize(182, 252);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { m_core.CheckAll(true); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { m_core.CheckAll(false); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { m_core.SetIncludeNull(on); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { m_core.SetGroupBy(on); });
    // A negative row means no match: the old selection is then already cleared, so nothing stays
    // highlighted. A match is selected and scrolled into view; this handler does not touch the
    // check marks.
    connect(SearchBox1, &QLineEdit::textChanged, this, [this](const QString& text) {
        const int row = m_core.Search(text);
        CheckListBox1->selectionModel()->clearSelection();
        if (row >= 0) {
            const QModelIndex i = m_core.index(row);
            CheckListBox1->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
            CheckListBox1->scrollTo(i);
        }
    });
    connect(Annulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(Conferma, &QPushButton::clicked, this, &QDialog::accept);
}
