/*
 * Lets the user pick a field and a way to fill it, then hands the choices to TCompletaCore, which
 * does the writing. Setup binds the dialog to a dataset or to the grid's paged table and must run
 * before a fill can do anything. Choosing a field, a conversion or the expression button shows one
 * value panel through showOnly, and that visible panel is itself the state: ShownPanel reads it
 * back and Options passes it on with the values. CompletaClick then takes the paged or the dataset
 * route, after rebind has caught up with what the grid now shows.
 */
#include "grid/ui/TCompleta_DLG.h"

#include "endpoints/core/ProjectLink.h"
#include "endpoints/core/TImporter.h"
#include "grid/core/TDBGridImportCore.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/PagedTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/RadioGroup.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <climits>

namespace {

// The range has to be widened before the value is set, because a new QSpinBox accepts 0 to 99 and
// clamps anything else. The full int range also allows negative starts and steps, so a series can
// count down.
QSpinBox* unboundedSpin(int value, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setRange(INT_MIN, INT_MAX);
    s->setValue(value);
    return s;
}

// Leaves a radio group with no button chosen. Qt refuses to uncheck the checked button of an
// exclusive set, so exclusivity is lifted for each button while it is cleared and then restored.
// The loop ends when item() returns null.
void clearChoice(RadioGroup* group)
{
    for (int i = 0; QAbstractButton* b = group->item(i); ++i) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

// Builds one value panel from label and widget pairs. Each widget is reparented to the panel,
// which then owns it and hides or shows it as a unit. A row with an empty label spans both form
// columns.
QWidget* panelWith(QWidget* parent, const std::vector<std::pair<QString, QWidget*>>& rows)
{
    auto* p = new QWidget(parent);
    auto* form = new QFormLayout(p);
    form->setContentsMargins(0, 0, 0, 0);
    for (const auto& [label, w] : rows) {
        w->setParent(p);
        if (label.isEmpty())
            form->addRow(w);
        else
            form->addRow(label, w);
    }
    return p;
}

} // namespace

TCompleta_DLG::TCompleta_DLG(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Completa_DLG"));
    setWindowTitle(plat::txt("TCompleta_DLG.Caption", "Completa"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    RadioGroup1 = new RadioGroup(plat::txt("TCompleta_DLG.RadioGroup1", "Opzioni"),
        { plat::txt("TCompleta_DLG.RadioGroup1.0", "Fino alla fine tabella"),
            plat::txt("TCompleta_DLG.RadioGroup1.1", "Completa N.Righe") },
        2, this);
    SpinEdit2 = unboundedSpin(1, this);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    Label5 = new QLabel(plat::txt("TCompleta_DLG.Label5", "Completa N.Righe"), this);
    CheckBox1 = new QCheckBox(plat::txt("TCompleta_DLG.CheckBox1", "Solo se vuoto"), this);

    const QString partiDa = plat::txt("TCompleta_DLG.Label_Start", "Parti da");
    const QString scatto = plat::txt("TCompleta_DLG.Label_Step", "Scatto");
    // The value editors are created without a parent because panelWith gives them one. An editor
    // left out of a panel would be neither owned nor laid out.
    NumStrat = unboundedSpin(1, nullptr);
    SpinEdit1 = unboundedSpin(1, nullptr);
    PNum = panelWith(this, { { partiDa, NumStrat }, { scatto, SpinEdit1 } });
    EFStart = new QLineEdit(QStringLiteral("1.5"));
    EFScatto = new QLineEdit(QStringLiteral("1.5"));
    // Both decimal fields are plain line edits, so their keystrokes are checked in eventFilter.
    // That covers typing only: pasted text does not pass through the key check.
    EFStart->installEventFilter(this);
    EFScatto->installEventFilter(this);
    PFloat = panelWith(this, { { partiDa, EFStart }, { scatto, EFScatto } });
    DateTimePicker1 = new QDateEdit(QDate(2021, 8, 4));
    DateTimePicker1->setCalendarPopup(true);
    plat::speakInterfaceLanguage(*DateTimePicker1);
    DateTimePicker1->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    DScatto = unboundedSpin(1, nullptr);
    PDate = panelWith(this,
        { { plat::txt("TCompleta_DLG.Label_Date", "Data iniziale"), DateTimePicker1 },
            { scatto, DScatto } });
    DateTimePicker2 = new QTimeEdit(QTime(14, 0, 32));
    DateTimePicker2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    SpinEdit3 = unboundedSpin(1, nullptr);
    PTime = panelWith(this,
        { { plat::txt("TCompleta_DLG.Label_Date", "Data iniziale"), DateTimePicker2 },
            { plat::txt("TCompleta_DLG.Label_Seconds", "Scatto in secondi"), SpinEdit3 } });
    RadioGroup3 = new RadioGroup(plat::txt("TCompleta_DLG.RadioGroup3", "Converti come"),
        { QStringLiteral("True"), QStringLiteral("False") }, 2, nullptr);
    PBool = panelWith(this, { { QString(), RadioGroup3 } });
    Edit1 = new QLineEdit;
    RadioGroup2 = new RadioGroup(plat::txt("TCompleta_DLG.RadioGroup2", "Conveti"),
        { plat::txt("TCompleta_DLG.RadioGroup2.0", "Converti in Date"),
            plat::txt("TCompleta_DLG.RadioGroup2.1", "Converti in numero"),
            plat::txt("TCompleta_DLG.RadioGroup2.2", "Converti in Time"),
            plat::txt("TCompleta_DLG.RadioGroup2.3", "Converti in boolean"),
            plat::txt("TCompleta_DLG.RadioGroup2.4", "Float") },
        3, nullptr);
    PString = panelWith(this,
        { { plat::txt("TCompleta_DLG.Label_Text", "Completa con"), Edit1 },
            { QString(), RadioGroup2 } });
    Memo1 = new TSynMemoSQL;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    Memo1->setFont(mono);
    Memo1->setMinimumHeight(90);
    PExpression = panelWith(this, { { QString(), Memo1 } });

    // Object names are set in one table for the panels and for the editors inside them. A new
    // panel also has to be added to showOnly, to ShownPanel and to the layout loop below.
    const std::pair<QWidget*, const char*> named[] = { { PNum, "PNum" }, { PFloat, "PFloat" },
        { PDate, "PDate" }, { PTime, "PTime" }, { PBool, "PBool" }, { PString, "PString" },
        { PExpression, "PExpression" }, { NumStrat, "NumStrat" }, { SpinEdit1, "SpinEdit1" },
        { EFStart, "EFStart" }, { EFScatto, "EFScatto" }, { DateTimePicker1, "DateTimePicker1" },
        { DScatto, "DScatto" }, { DateTimePicker2, "DateTimePicker2" }, { SpinEdit3, "SpinEdit3" },
        { RadioGroup3, "RadioGroup3" }, { Edit1, "Edit1" }, { RadioGroup2, "RadioGroup2" } };
    for (const auto& [w, n] : named)
        w->setObjectName(QString::fromLatin1(n));

    Button2 = new QPushButton(plat::txt("TCompleta_DLG.Button2", "Espressione"), this);
    Completa = new QPushButton(plat::txt("TCompleta_DLG.Completa", "Completa"), this);
    Button1 = new QPushButton(plat::txt("TCompleta_DLG.Button1", "Annulla"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in an edit would
    // press one of them. Turning this off keeps Enter from starting a fill by accident.
    for (QPushButton* b : { Button2, Completa, Button1 })
        b->setAutoDefault(false);

    auto* top = new QVBoxLayout(this);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new QLabel(plat::txt("TCompleta_DLG.Label1", "Completa campo"), this));
    fieldRow->addWidget(ComboBox1, 1);
    top->addLayout(fieldRow);
    top->addWidget(RadioGroup1);
    auto* rowsRow = new QHBoxLayout;
    rowsRow->addWidget(Label5);
    rowsRow->addWidget(SpinEdit2);
    rowsRow->addStretch(1);
    top->addLayout(rowsRow);
    top->addWidget(CheckBox1);
    for (QWidget* p : { PNum, PFloat, PDate, PTime, PBool, PString, PExpression })
        top->addWidget(p);
    top->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Completa);
    buttons->addWidget(Button1);
    top->addLayout(buttons);
    resize(460, 400);

    // The activated signal comes only from the user's choice, not from setCurrentIndex, which is
    // why Setup calls ComboBox1Change itself. It also fires when the same field is picked again.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(RadioGroup1, &RadioGroup::itemClicked, this, [this] { RadioGroup1Click(); });
    connect(RadioGroup2, &RadioGroup::itemClicked, this, [this] { RadioGroup2Click(); });
    connect(Button2, &QPushButton::clicked, this, &TCompleta_DLG::Button2Click);
    connect(Completa, &QPushButton::clicked, this, &TCompleta_DLG::CompletaClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::hide);

    // The starting state is no conversion chosen, no value panel visible, and the row count shown
    // or hidden to match the row option.
    clearChoice(RadioGroup2);
    clearChoice(RadioGroup3);
    showOnly(nullptr);
    RadioGroup1Click();
}

// Binds the dialog to its data and refills the field list. A dataset passed in wins: the grid's
// paged table is looked up only when dataSet is null. The last argument is not used. With no
// active source the list stays empty.
void TCompleta_DLG::Setup(
    plat::DataSet* dataSet, const QString& fieldName, TDBGridImport* grid, int)
{
    Grid = grid;
    DataSet = dataSet;
    Paged = grid && !dataSet ? grid->pagedTable() : nullptr;
    ComboBox1->clear();
    // A field name that is not found leaves the first field selected, since chosen stays 0.
    int chosen = 0;
    if (Paged && Paged->Active()) {
        for (int i = 0; i < Paged->fieldCount(); ++i) {
            ComboBox1->addItem(Paged->fieldDefs()[i].name);
            if (Paged->fieldDefs()[i].name == fieldName)
                chosen = i;
        }
    } else if (dataSet && dataSet->Active()) {
        const auto& fields = dataSet->Fields();
        for (int i = 0; i < int(fields.size()); ++i) {
            ComboBox1->addItem(fields[size_t(i)]->FieldName());
            if (fields[size_t(i)]->FieldName() == fieldName)
                chosen = i;
        }
    }
    // An empty combo box has no valid index, so -1 is used instead of the default 0.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? chosen : -1);
    RadioGroup1->setItemIndex(0);
    // The handlers are called directly so that the row count and the value panel match the new
    // selection. ComboBox1Change comes last because it reads the current text of the combo box.
    RadioGroup1Click();
    ComboBox1Change();
}

// Shows the given panel and hides the other six, so at most one is ever unhidden. A null pointer
// hides them all.
void TCompleta_DLG::showOnly(QWidget* panel)
{
    for (QWidget* p : { PNum, PFloat, PDate, PTime, PBool, PString, PExpression })
        p->setVisible(p == panel);
}

// Chooses the value panel from the type of the selected field. The rebind comes first so that the
// field is looked up in the data the grid shows now, and an earlier conversion choice is dropped
// because it belonged to the previous field.
void TCompleta_DLG::ComboBox1Change()
{
    rebind();
    clearChoice(RadioGroup2);
    const plat::Field* f
        = DataSet && DataSet->Active() ? DataSet->FindField(ComboBox1->currentText()) : nullptr;
    // An active paged table takes precedence over a dataset for the lookup.
    if (Paged && Paged->Active())
        f = Paged->field(Paged->fieldIndex(ComboBox1->currentText()));
    QWidget* panel = nullptr;
    if (f) {
        switch (TCompletaCore::PanelForClass(TDBGridImportCore::GetTipoCampo(*f))) {
        case CompletaOptions::Panel::Date:
            panel = PDate;
            break;
        case CompletaOptions::Panel::Time:
            panel = PTime;
            break;
        case CompletaOptions::Panel::Num:
            panel = PNum;
            break;
        case CompletaOptions::Panel::Float:
            panel = PFloat;
            break;
        case CompletaOptions::Panel::String:
            panel = PString;
            break;
        case CompletaOptions::Panel::Bool:
            panel = PBool;
            break;
        // A field type without a panel of its own leaves panel null, so no value panel is shown
        // and ShownPanel reports None.
        default:
            break;
        }
    }
    showOnly(panel);
}

void TCompleta_DLG::RadioGroup1Click()
{
    // The row count matters only for the second option, index 1, so the spin box and its label are
    // hidden for any other index.
    SpinEdit2->setVisible(RadioGroup1->itemIndex() == 1);
    Label5->setVisible(RadioGroup1->itemIndex() == 1);
}

// Replaces the text panel with the panel of the chosen conversion, which makes the fill use that
// panel's values. The conversion buttons sit inside the text panel and vanish with it; choosing
// the field again brings them back.
void TCompleta_DLG::RadioGroup2Click()
{
    switch (TCompletaCore::PanelForConversion(RadioGroup2->itemIndex())) {
    case CompletaOptions::Panel::Date:
        showOnly(PDate);
        break;
    case CompletaOptions::Panel::Num:
        showOnly(PNum);
        break;
    case CompletaOptions::Panel::Time:
        showOnly(PTime);
        break;
    case CompletaOptions::Panel::Bool:
        showOnly(PBool);
        break;
    case CompletaOptions::Panel::Float:
        showOnly(PFloat);
        break;
    // A conversion index without a panel leaves the current one in place.
    default:
        break;
    }
}

// Switches to the expression panel first, so the memo is ready even if the editor is cancelled or
// fails. The editor receives the current text and field, and its result replaces the memo only
// when it was accepted and returned a text.
void TCompleta_DLG::Button2Click()
{
    showOnly(PExpression);
    QVariantMap inputs;
    inputs.insert(QStringLiteral("text"), Memo1->text());
    inputs.insert(QStringLiteral("field"), ComboBox1->currentText());
    inputs.insert(QStringLiteral("returnText"), true);
    // The cast yields null when the import manager is not a QObject, and the "manager" entry is
    // then left out. Each link from grid to importer to manager may be absent.
    if (Grid) {
        inputs.insert(QStringLiteral("grid"), QVariant::fromValue<QObject*>(Grid));
        // The project of the grid's endpoint gives the editor its functions and fields.
        if (TImporter* importer = Grid->core().Importer)
            if (auto* project = dynamic_cast<QObject*>(importer->ImportManager))
                inputs.insert(QStringLiteral("manager"), QVariant::fromValue(project));
    }
    // The expression editor, where the program has one; the memo takes the expression
    // typed straight into it all the same.
    try {
        const plat::Ui::DialogResult r
            = plat::Ui::instance().runDialog(QStringLiteral("TExpressin_dlg"), inputs);
        if (r.accepted && r.outputs.contains(QStringLiteral("text")))
            Memo1->setText(r.outputs.value(QStringLiteral("text")).toString());
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// Finds the panel that showOnly left unhidden. It tests isHidden rather than isVisible because
// isVisible is false for every child while the dialog itself is not on screen. With at most one
// panel unhidden, the order of the table does not matter.
CompletaOptions::Panel TCompleta_DLG::ShownPanel() const
{
    using P = CompletaOptions::Panel;
    const std::pair<QWidget*, P> panels[]
        = { { PExpression, P::Expression }, { PDate, P::Date }, { PTime, P::Time },
              { PBool, P::Bool }, { PFloat, P::Float }, { PNum, P::Num }, { PString, P::String } };
    for (const auto& [w, p] : panels)
        if (!w->isHidden())
            return p;
    return P::None;
}

// Takes a snapshot of every control, including those on hidden panels. Shown says which of the
// values apply, and the decimal start and step travel as the text typed.
CompletaOptions TCompleta_DLG::Options() const
{
    CompletaOptions o;
    o.FieldName = ComboBox1->currentText();
    // Anything but index 1 means to the end of the table, so having no row option chosen also
    // counts as to the end. Rows is filled in either way.
    o.ToEnd = RadioGroup1->itemIndex() != 1;
    o.Rows = SpinEdit2->value();
    o.OnlyEmpty = CheckBox1->isChecked();
    o.Shown = ShownPanel();
    o.NumStart = NumStrat->value();
    o.NumStep = SpinEdit1->value();
    o.FloatStart = EFStart->text();
    o.FloatStep = EFScatto->text();
    o.DateStart = DateTimePicker1->date();
    o.DateStep = DScatto->value();
    o.TimeStart = DateTimePicker2->time();
    o.TimeStep = SpinEdit3->value();
    o.BoolChoice = RadioGroup3->itemIndex();
    o.Text = Edit1->text();
    o.Expression = Memo1->text();
    return o;
}

// Applies only to a dialog that was bound to a paged table. If the grid has moved to another paged
// table, that one is taken; if it has none any more, Paged becomes null and the grid's dataset
// takes over. A dialog set up on a dataset is left as it is.
void TCompleta_DLG::rebind()
{
    // The grid may have changed its rows while the dialog stayed open (a paged table read
    // whole): the dialog works on what the grid shows now.
    if (Grid && Paged && Grid->pagedTable() != Paged) {
        Paged = Grid->pagedTable();
        DataSet = Paged ? nullptr : Grid->dataSet();
    }
}

// Runs the fill by one of two routes and does nothing when neither source is active. Errors end in
// a message, while an Abort ends quietly. The dialog stays open in each case, ready for another
// fill.
void TCompleta_DLG::CompletaClick()
{
    rebind();
    if (Paged && Paged->Active() && Grid) {
        // Kept as one rule over the table's rows; the grid shows them again in the table's
        // order, on the record the fill began on.
        try {
            // Without a current cell the index row is -1, and max turns that into row 0. The fill
            // returns the row to show afterwards, which is used only once the grid has been reset.
            const int row = TCompletaCore::FillPaged(
                *Paged, std::max(0, Grid->currentIndex().row()), Options());
            Grid->pagedReset();
            Grid->showPagedRow(row);
        } catch (const plat::Abort&) {
        } catch (const plat::Error& e) {
            // The grid is reset after an error too, before the message appears, so it does not go
            // on showing rows from before the attempt.
            Grid->pagedReset();
            plat::Ui::instance().error(e.message());
        }
        return;
    }
    if (!DataSet || !DataSet->Active())
        return;
    // Override cursors stack, so this one needs exactly one restore on each way out: success,
    // cancel or error. In the error case it is removed before the message, which would otherwise
    // open under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TCompletaCore::Fill(*DataSet, Options());
    } catch (const plat::Abort&) {
        // Cancelled by the user: every value is as it was, nothing to tell.
        QApplication::restoreOverrideCursor();
        return;
    } catch (const plat::Error& e) {
        QApplication::restoreOverrideCursor();
        plat::Ui::instance().error(e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
}

// Screens typing in the two decimal fields. Returning true swallows the key, and returning false
// lets the line edit handle it.
bool TCompleta_DLG::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EFStart || watched == EFScatto) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // Arrows, Backspace and Ctrl shortcuts carry no printable text or have Ctrl down, so they
        // go straight to the edit and editing keeps working.
        if (t.isEmpty() || !t.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
            return false;
        // DecimalKey has three outcomes. A null character refuses the key, the same character lets
        // it through, and a different one is inserted in its place while the typed one is dropped.
        const QChar c = TCompletaCore::DecimalKey(t.at(0));
        if (c.isNull())
            return true;
        if (c != t.at(0)) {
            // Inserting at the cursor replaces any selected text, as ordinary typing would.
            static_cast<QLineEdit*>(watched)->insert(QString(c));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Unticks the conversion each time the dialog appears. The visible panel and the values entered
// are not touched here.
void TCompleta_DLG::showEvent(QShowEvent* event)
{
    clearChoice(RadioGroup2);
    QDialog::showEvent(event);
}
