/*
 * Builds the script window and carries a script from the editor to the connection. Text reaches
 * Memo1 by typing, from a file or from the SQL library, and a run hands it, with the variable
 * table applied, to a local ScriptRunner whose callbacks feed the log and the progress bar. The
 * link to a library entry is not kept in the dialog: its id is IdTutor of the project editor, and
 * the visibility of cboUpdateTutor says whether that entry may be updated. After a successful run
 * the library entry is written first and the window is accepted last.
 */
#include "dbobjects/ui/TScriptDlg.h"

#include "dbobjects/core/ScriptRunner.h"
#include "endpoints/core/ImporterBindings.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/ProjectEditor.h"
#include "sql/ui/TBarraSQL.h"
#include "sql/ui/TSynMemoSQL.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Gives null both when there is no importer and when its ImportManager is null or of another type,
// so callers test the result and skip the library work.
ProjectEditor* projectOf(const TImporter* imp)
{
    return imp ? dynamic_cast<ProjectEditor*>(imp->ImportManager) : nullptr;
}

} // namespace

TScriptDlg::TScriptDlg(TImporter* importer, QWidget* parent)
    : QDialog(parent)
    , Importer(importer)
{
    setObjectName(QStringLiteral("ScriptDlg"));
    setWindowTitle(plat::txt("TScriptDlg_Caption", "Esegui Script"));
    auto* sepLabel = new QLabel(plat::txt("TScriptDlg_Label1", "Script sepatati da:"), this);
    Edit1 = new QLineEdit(QStringLiteral("GO"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(80);
    Button1 = new QPushButton(plat::txt("TScriptDlg_Button1", "Apri file script"), this);
    Button2 = new QPushButton(plat::txt("TScriptDlg_Button2", "Esegui"), this);
    Button3 = new QPushButton(plat::txt("TScriptDlg_Button3", "Salva nel turor"), this);
    Button4 = new QPushButton(plat::txt("TScriptDlg_Button4", "Cerca nel turor"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Run and store stay off until enableRun is called, by SetScript or by the first edit of the
    // text.
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    cboUpdateTutor
        = new QCheckBox(plat::txt("TScriptDlg_cboUpdateTutor", "Aggiorna nel Tutor"), this);
    // The box starts ticked but hidden. updateTutor wants it visible as well as ticked, so the
    // tick alone has no effect until an entry is stored or a private one is taken.
    cboUpdateTutor->setChecked(true);
    cboUpdateTutor->setVisible(false);

    PageControl1 = new QTabWidget(this);
    auto* scriptPage = new QWidget(PageControl1);
    Memo1 = new TSynMemoSQL(scriptPage);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setEdgeColumn(500);
    Memo1->SetImporter(importer);
    BarraSQL1 = new TBarraSQL(scriptPage);
    BarraSQL1->SetSynMemo(Memo1);
    auto* scriptLayout = new QVBoxLayout(scriptPage);
    scriptLayout->setContentsMargins(0, 0, 0, 0);
    scriptLayout->addWidget(BarraSQL1);
    scriptLayout->addWidget(Memo1, 1);
    PageControl1->addTab(scriptPage, plat::txt("TScriptDlg_TabScript", "Script"));

    auto* varPage = new QWidget(PageControl1);
    auto* varLabel
        = new QLabel(plat::txt("TScriptDlg_Label2", "Inserire le Key senza <>"), varPage);
    ValueListEditor1 = new QTableWidget(0, 2, varPage);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels(
        { plat::txt("TScriptDlg_ColKey", "Key"), plat::txt("TScriptDlg_ColValue", "Value") });
    ValueListEditor1->setColumnWidth(0, 150);
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Key = new QLineEdit(varPage);
    Key->setPlaceholderText(plat::txt("TScriptDlg_Key", "Key"));
    Key->setToolTip(Key->placeholderText());
    rValue = new QLineEdit(varPage);
    rValue->setPlaceholderText(plat::txt("TScriptDlg_rValue", "Value"));
    rValue->setToolTip(rValue->placeholderText());
    Button7 = new QPushButton(QStringLiteral("+"), varPage);
    Button8 = new QPushButton(QStringLiteral("-"), varPage);
    auto* varEdit = new QHBoxLayout;
    varEdit->addWidget(Key);
    varEdit->addWidget(rValue);
    varEdit->addWidget(Button7);
    varEdit->addWidget(Button8);
    auto* varLayout = new QVBoxLayout(varPage);
    varLayout->addWidget(varLabel);
    varLayout->addLayout(varEdit);
    varLayout->addWidget(ValueListEditor1, 1);
    PageControl1->addTab(varPage, plat::txt("TScriptDlg_TabVariabili", "Variabili"));

    auto* bottom = new QWidget(this);
    ProgressBar1 = new QProgressBar(bottom);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(14);
    Memo2 = new QPlainTextEdit(bottom);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(ProgressBar1);
    bottomLayout->addWidget(Memo2, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(sepLabel);
    top->addWidget(Edit1);
    top->addSpacing(12);
    // The casts give the list one element type; buttons and a check box have no common pointer
    // type the compiler would deduce by itself.
    for (QWidget* w : { static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2),
             static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4),
             static_cast<QWidget*>(cboUpdateTutor) })
        top->addWidget(w);
    top->addStretch();
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(PageControl1);
    split->addWidget(bottom);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    resize(900, 620);

    connect(Button1, &QPushButton::clicked, this, &TScriptDlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TScriptDlg::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TScriptDlg::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TScriptDlg::Button4Click);
    connect(Button7, &QPushButton::clicked, this, &TScriptDlg::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TScriptDlg::Button8Click);
    // Typing counts as having a script, so text entered by hand can be run without loading
    // anything.
    connect(Memo1, &QsciScintilla::textChanged, this, &TScriptDlg::enableRun);
}

void TScriptDlg::SetScript(const QString& text)
{
    Memo1->setText(text);
    // Called directly as well as through textChanged, so the buttons go on even when setting the
    // text raises no change signal, for instance an empty text over an empty editor.
    enableRun();
}

// Works in one direction only: emptying the editor later does not switch the buttons off again.
void TScriptDlg::enableRun()
{
    Button2->setEnabled(true);
    Button3->setEnabled(true);
}

void TScriptDlg::Button1Click()
{
    // The log is cleared before the file is asked for, so it is gone even if the choice is
    // cancelled; the script itself is replaced only after a successful open.
    Memo2->clear();
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Open;
    request.filter = QStringLiteral("Script file txt|*.txt;*.TXT;*.sql;*.SQL");
    request.defaultExt = QStringLiteral("txt");
    const QString file = plat::Ui::instance().chooseFile(request);
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        plat::Ui::instance().error(plat::FileError(file, f.errorString()).message());
        return;
    }
    // The file is opened without Qt's text mode, so decodeText gets the raw bytes and the line
    // ends as they are stored.
    SetScript(plat::decodeText(f.readAll()));
}

// Returns false without a message when there is no connection, and false with the window still
// open when the run fails. Only plat::Error is turned into a message here; other exceptions pass
// through to the caller.
bool TScriptDlg::Button2Click()
{
    plat::Connection* c = Importer ? Importer->GetConnection() : nullptr;
    if (!c)
        return false;
    Memo2->clear();
    std::vector<dbobjects::ScriptVariable> vars;
    // Rows are passed in table order, without checks for empty or repeated keys. A cell that has
    // no item counts as an empty string.
    for (int r = 0; r < ValueListEditor1->rowCount(); ++r) {
        const QTableWidgetItem* k = ValueListEditor1->item(r, 0);
        const QTableWidgetItem* v = ValueListEditor1->item(r, 1);
        vars.emplace_back(k ? k->text() : QString(), v ? v->text() : QString());
    }
    dbobjects::ScriptRunner runner(*c);
    // The separator is taken exactly as typed, without trimming.
    runner.Separator = Edit1->text();
    QElapsedTimer paint;
    paint.start();
    runner.OnLog = [this](const QString& line) { Memo2->appendPlainText(line); };
    // The callback holds paint by reference, so it may only be called while this method is
    // running, which is the case inside Run.
    runner.OnProgress = [this, &paint](int done, int total) {
        // The maximum is set before the value because QProgressBar ignores a value outside its
        // range.
        ProgressBar1->setMaximum(total);
        ProgressBar1->setValue(done);
        // Events are handled at most about every 100 ms, so many short statements do not spend
        // their time on repainting. User input is excluded: Esegui stays enabled during the run,
        // and a click handled here would start a second run inside the first.
        if (paint.elapsed() >= 100) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            paint.restart();
        }
    };
    const QString text = Memo1->text();
    bool ok = false;
    try {
        // Variables are filled in before the runner sees the text, so the separator works on the
        // text with the values already in it. The editor keeps its <KEY> placeholders, and that
        // unfilled text is what updateTutor stores.
        ok = runner.Run(dbobjects::applyVariables(text, vars)).ok();
    } catch (const plat::Error& e) {
        Memo2->appendPlainText(QStringLiteral("Error:") + e.message());
        plat::Ui::instance().error(e.message());
        return false;
    }
    // A run that ends without an exception but not ok raises no message box; the window stays open
    // with the log, and the library entry is not touched.
    if (!ok)
        return false;
    try {
        // This must come before accept(): accepting hides the dialog, isVisible() of the check box
        // would then be false, and updateTutor would return without storing anything.
        updateTutor();
    } catch (const plat::Error& e) {
        // The script itself is committed; only the library entry stayed as it was.
        plat::Ui::instance().error(e.message());
    }
    accept();
    return true;
}

void TScriptDlg::updateTutor()
{
    ProjectEditor* pm = projectOf(Importer);
    // All conditions must hold: a project editor, a box both shown and ticked, and a positive id.
    // An ID output that is absent or not a number becomes 0 through toInt() and so means no entry.
    if (!pm || !cboUpdateTutor->isVisible() || !cboUpdateTutor->isChecked() || pm->IdTutor <= 0)
        return;
    plat::MemTable table;
    pm->AggiornaPrivateTutor(table, Memo1->text());
}

void TScriptDlg::Button3Click()
{
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(
        QStringLiteral("TAddToTutorDlg"), { { QStringLiteral("sql"), Memo1->text() } });
    if (!r.accepted)
        return;
    if (ProjectEditor* pm = projectOf(Importer))
        pm->IdTutor = r.outputs.value(QStringLiteral("ID")).toInt();
    // Once stored, the script has an entry that later runs can update. The box is shown even
    // without a project editor, but updateTutor then finds none and does nothing.
    cboUpdateTutor->setVisible(true);
}

void TScriptDlg::Button4Click()
{
    // The library's category input is the 1-based category minus 1: 5 "SQL Script".
    const plat::Ui::DialogResult r = plat::Ui::instance().runDialog(QStringLiteral("TREDIDEZE"),
        { { QStringLiteral("category"), 5 }, { QStringLiteral("mode"), 0 } });
    // Cancelling leaves the script, the remembered id and the check box as they were.
    if (!r.accepted)
        return;
    if (ProjectEditor* pm = projectOf(Importer))
        pm->IdTutor = r.outputs.value(QStringLiteral("ID")).toInt();
    SetScript(r.outputs.value(QStringLiteral("SQL")).toString());
    // The id is remembered for every entry taken, but only GENERE "P" shows the box. For other
    // entries the hidden box is what keeps updateTutor from writing.
    cboUpdateTutor->setVisible(
        r.outputs.value(QStringLiteral("GENERE")).toString() == QLatin1String("P"));
}

void TScriptDlg::Button7Click()
{
    const int row = ValueListEditor1->rowCount();
    ValueListEditor1->insertRow(row);
    // The table takes ownership of the items. Both cells get one even when the edits are empty,
    // and a key already in the table gets a second row rather than a new value.
    ValueListEditor1->setItem(row, 0, new QTableWidgetItem(Key->text()));
    ValueListEditor1->setItem(row, 1, new QTableWidgetItem(rValue->text()));
}

void TScriptDlg::Button8Click()
{
    const int row = ValueListEditor1->currentRow();
    // currentRow() is -1 when no cell is current, for example in an empty table.
    if (row >= 0)
        ValueListEditor1->removeRow(row);
}
