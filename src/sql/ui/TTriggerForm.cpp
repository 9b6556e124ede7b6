/*
 * Two dialogs work together here: an editor whose text is run on the importer's connection, and a
 * wizard that turns a few choices into a trigger skeleton for that editor. TableName and the
 * wizard's fields are filled after construction, so whatever depends on them waits for showEvent
 * or a click. Control runs from the form's showEvent through a zero timer to OpenWizard, whose
 * result comes back in TriggerText and passes through SetText into Memo1; Button1Click then sends
 * the text to the server. Both dialogs accept themselves after their confirming step succeeded and
 * otherwise stay open with the input kept.
 */
#include "sql/ui/TTriggerForm.h"

#include "dbobjects/core/RoutineStatements.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/core/TImporter.h"
#include "platform/rtl/Error.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The wizard's showEvent and Button2Click both take the form from here, so the position field
// shown and the skeleton built follow the same decision. A null importer is allowed and counts as
// dialect Other.
routines::TriggerForm formOf(int code, const TImporter* importer)
{
    return routines::triggerFormOf(
        code, importer ? dbobjects::dialectOf(*importer) : dbobjects::Dialect::Other);
}

} // namespace

TTriggWizardDlg::TTriggWizardDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TriggWizardDlg"));
    setWindowTitle(plat::txt("TTriggWizardDlg_Caption", "Wizard Trigger"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    Label1->setFont(big);
    auto* nameLabel = new QLabel(
        plat::txt("TTriggWizardDlg_Label2", "Nome trigger (vuoto per il nome automatico):"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* RadioGroup1
        = new QGroupBox(plat::txt("TTriggWizardDlg_RadioGroup1", "Firing time:"), this);
    Before = new QRadioButton(plat::txt("TTriggWizardDlg_Before", "Before"), RadioGroup1);
    After = new QRadioButton(plat::txt("TTriggWizardDlg_After", "After"), RadioGroup1);
    Before->setObjectName(QStringLiteral("Before"));
    After->setObjectName(QStringLiteral("After"));
    // One button starts checked and the two exclude each other through their common parent, so
    // Button2Click needs to read Before alone: unchecked means After.
    Before->setChecked(true);
    auto* radios = new QVBoxLayout(RadioGroup1);
    radios->addWidget(Before);
    radios->addWidget(After);
    auto* actionsLabel = new QLabel(plat::txt("TTriggWizardDlg_Label3", "Azioni:"), this);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // These words are not translated, because Button2Click hands the item texts to the skeleton
    // builder as the event names.
    for (const char* event : { "INSERT", "UPDATE", "DELETE" }) {
        auto* item = new QListWidgetItem(QString::fromLatin1(event), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws the check box once a check state has been set; the flag above alone would show
        // a plain text row.
        item->setCheckState(Qt::Unchecked);
    }
    CheckListBox1->setMaximumHeight(80);
    Position = new QLabel(plat::txt("TTriggWizardDlg_Position", "Posizione:"), this);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The spin box starts at 0, the value the skeleton gets when the field is hidden or left
    // alone.
    SpinEdit1->setRange(0, 100);
    Button1 = new QPushButton(plat::txt("TTriggWizardDlg_Button1", "Annulla"), this);
    Button2 = new QPushButton(plat::txt("TTriggWizardDlg_Button2", "Conferma"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(actionsLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(CheckListBox1, 0, 1);
    grid->addWidget(Position, 1, 0);
    grid->addWidget(SpinEdit1, 1, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(nameLabel);
    layout->addWidget(Edit1);
    layout->addWidget(RadioGroup1);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    // The size is fixed, so hiding the position row in showEvent does not change the window.
    setFixedSize(420, 360);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &TTriggWizardDlg::Button2Click);
}

// Dialect and Importer are assigned after the constructor has returned, so the position row can be
// decided no earlier than here. It is set before the base call, on each showing.
void TTriggWizardDlg::showEvent(QShowEvent* event)
{
    const bool position = routines::hasPosition(formOf(Dialect, Importer));
    Position->setVisible(position);
    SpinEdit1->setVisible(position);
    QDialog::showEvent(event);
}

// Checks the choices first and writes TriggerText last, so a refusal leaves TriggerText as it was
// and the dialog open. The clicked signal ignores the result; it serves callers that invoke the
// method directly.
bool TTriggWizardDlg::Button2Click()
{
    // Collected in list order, not in the order of ticking: DELETE ticked before INSERT still
    // gives INSERT, DELETE.
    QStringList events;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            events << CheckListBox1->item(i)->text();
    if (events.isEmpty()) {
        plat::Ui::instance().inform(
            plat::txt("TTriggWizardDlg_NoAction", "Selezionare una azione"));
        return false;
    }
    const routines::TriggerForm form = formOf(Dialect, Importer);
    // With INSERT and UPDATE ticked, a form that takes one event is refused here, while other
    // forms go on with both.
    if (routines::oneEventOnly(form) && events.size() > 1) {
        plat::Ui::instance().inform(plat::txt("TTriggWizardDlg_OneAction",
            "Questo database accetta una sola azione per trigger: selezionarne una"));
        return false;
    }
    routines::TriggerSkeleton s;
    s.name = Edit1->text();
    // Label1 is the wizard's heading and also its input: the table name has no field of its own,
    // so changing the label's text changes the table in the skeleton.
    s.table = Label1->text();
    s.before = Before->isChecked();
    s.events = events;
    s.position = SpinEdit1->value();
    // Without an importer a default SqlSyntax is used, so a skeleton can still be built.
    // TriggerText must be set before accept(), since OpenWizard reads it as soon as exec()
    // returns.
    TriggerText = routines::buildTrigger(
        form, Importer ? dbobjects::syntaxOf(*Importer) : plat::SqlSyntax {}, s);
    accept();
    return true;
}

// Lays out the window with neutral texts. The run button's caption, the wizard button's visibility
// and the table wait for showEvent, when TableName has been assigned too.
TTriggerForm::TTriggerForm(
    TImporter* importer, int operation, int dialect, int kind, QWidget* parent)
    : QDialog(parent)
    , Operation(operation)
    , Importer(importer)
    , Dialect(dialect)
    , ObjectKind(kind)
{
    setObjectName(QStringLiteral("TriggerForm"));
    setWindowTitle(plat::txt("TTriggerForm_Caption", "Trigger"));
    Memo1 = new TSynMemoSQL(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetImporter(importer);
    BarraSQL1 = new TBarraSQL(this);
    // The toolbar is tied to the editor, so Memo1 has to exist before this call.
    BarraSQL1->SetSynMemo(Memo1);
    SpeedButton1 = new QPushButton(QStringLiteral("?"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFixedWidth(36);
    SpeedButton1->setToolTip(plat::txt("TTriggerForm_SpeedButton1", "Esempi SQL"));
    Button1 = new QPushButton(plat::txt("TTriggerForm_Esegui", "Esegui"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(plat::txt("TTriggerForm_Button2", "Chiudi"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Wizard = new QPushButton(plat::txt("TTriggerForm_Wizard", "Wizard"), this);
    Wizard->setObjectName(QStringLiteral("Wizard"));
    // Hidden until showEvent knows that a trigger is being created.
    Wizard->setVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(BarraSQL1, 1);
    top->addWidget(SpeedButton1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Wizard);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(900, 600);

    connect(Button1, &QPushButton::clicked, this, &TTriggerForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QPushButton::clicked, this, &TTriggerForm::SpeedButton1Click);
    connect(Wizard, &QPushButton::clicked, this, &TTriggerForm::OpenWizard);
}

void TTriggerForm::SetText(const QString& text)
{
    Memo1->setText(text);
}

QString TTriggerForm::Text() const
{
    return Memo1->text();
}

void TTriggerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt also sends show events later, for example when a minimized window is restored. The flag
    // keeps such an event from putting the wizard in front of a text already being edited.
    if (m_shown)
        return;
    m_shown = true;
    if (ObjectKind == 2)
        setWindowTitle(plat::txt("TTriggerForm_QueryView", "Query View"));
    Button1->setText(routines::triggerRunCaption(Operation, ObjectKind));
    // Both codes must be 0: altering a trigger (1, 0) or working on a view (kind 2) leaves the
    // button hidden. Qt has already marked the dialog visible when this event arrives, so
    // isVisible() below reflects the value set here.
    Wizard->setVisible(Operation == 0 && ObjectKind == 0);
    Memo1->SetCurrentTable(TableName);
    // The wizard comes once the window is painted.
    if (Wizard->isVisible())
        QTimer::singleShot(0, this, &TTriggerForm::OpenWizard);
}

// Reached from the timer and from the Wizard button. The dialog is built anew for each call, so
// earlier ticks are not remembered, and its fields must be filled before exec(), because its
// showEvent reads them.
void TTriggerForm::OpenWizard()
{
    TTriggWizardDlg wizard(this);
    wizard.Label1->setText(TableName);
    wizard.Dialect = Dialect;
    wizard.Importer = Importer;
    // The proposal is ordinary editable text; the user may change it or clear it before
    // confirming.
    wizard.Edit1->setText(routines::proposedTriggerName(
        Importer ? dbobjects::syntaxOf(*Importer) : plat::SqlSyntax {}, TableName));
    // Confirming replaces the whole editor text, including anything typed since; cancelling leaves
    // it untouched.
    if (wizard.exec() == QDialog::Accepted)
        SetText(wizard.TriggerText);
}

// Without an importer or a connection it returns false and the window stays open. The result tells
// direct callers whether the statement ran; the button's signal drops it.
bool TTriggerForm::Button1Click()
{
    if (!Importer || !Importer->GetConnection())
        return false;
    try {
        // The text is read at the moment of the click and passed on whole, without being split
        // into statements.
        TImportInfo::RunStatement(*Importer, Memo1->text());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
        return false;
    }
    // Reached only when RunStatement returned without throwing, so an accepted dialog means the
    // statement was run.
    accept();
    return true;
}

// Lets the user pick a sample from the library dialog; an accepted choice overwrites the editor's
// text, a cancelled one changes nothing.
void TTriggerForm::SpeedButton1Click()
{
    // The library's category input is the 1-based category minus 1: 0 "SQL Query".
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(QStringLiteral("TREDIDEZE"),
        { { QStringLiteral("category"), 0 }, { QStringLiteral("mode"), 0 } });
    if (r.accepted)
        SetText(r.outputs.value(QStringLiteral("SQL")).toString());
}
