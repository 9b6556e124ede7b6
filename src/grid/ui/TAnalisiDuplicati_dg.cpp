/*
 * Builds the duplicate-analysis dialog and runs its core over the data set: the widgets supply key
 * fields, options and templates, and the core's log, script and table of duplicates are shown back
 * in them. AvviaClick is the entry for both kinds of run and chooses by the current page. search
 * and recordScript open m_task around the walk, while the core's OnProgress callback feeds it and
 * turns a cancel into plat::Abort. That exception unwinds to AvviaClick, which restores the
 * controls. The grid shows a table obtained from the core, so it is detached before a new search
 * and before destruction.
 */
#include "grid/ui/TAnalisiDuplicati_dg.h"

#include "grid/core/TAnalisiDuplicatiCore.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/Abort.h"
#include "platform/db/DataSet.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/LongTask.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A null label or button is simply left out of the page. The parts may come in without a parent or
// with another one: the layout is installed on the page, so adding them makes them its children.
QWidget* pageOf(QWidget* parent, QLabel* label, QWidget* body, QPushButton* button)
{
    auto* page = new QWidget(parent);
    auto* v = new QVBoxLayout(page);
    if (label)
        v->addWidget(label);
    v->addWidget(body, 1);
    if (button) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(button);
        v->addLayout(row);
    }
    return page;
}

} // namespace

// The data set is held by reference, here and through the core's constructor, so it has to outlive
// the dialog.
TAnalisiDuplicati_dg::TAnalisiDuplicati_dg(
    QWidget* parent, TImporter* importer, plat::DataSet& dataSet)
    : QDialog(parent)
    , m_dataSet(dataSet)
    , m_importer(importer)
    , m_core(std::make_unique<TAnalisiDuplicatiCore>(dataSet))
{
    setObjectName(QStringLiteral("AnalisiDuplicati_dg"));
    setWindowTitle(plat::txt("TAnalisiDuplicati_dg.Caption", "Analisi tabella"));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::MultiSelection);
    // A closed data set leaves the list empty; search then finds no key field and returns at once.
    if (dataSet.Active())
        ListBox1->addItems(dataSet.GetFieldNames());
    EscludiVuoti
        = new QCheckBox(plat::txt("TAnalisiDuplicati_dg.EscludiVuoti", "Escludi vuoti"), this);
    EscludiVuoti->setChecked(true);
    EliminaDuplicati = new QCheckBox(
        plat::txt("TAnalisiDuplicati_dg.EliminaDuplicati", "Elimina Duplicati"), this);
    CreaScript = new QCheckBox(plat::txt("TAnalisiDuplicati_dg.CreaScript", "Crea Script"), this);

    PageControl1 = new QTabWidget(this);
    DBGridDup = new TDBGridImport(this);
    DBGridDup->setObjectName(QStringLiteral("DBGridDup"));
    DBGridDup->core().Importer = importer;
    // Hidden until search has attached a table to it.
    DBGridDup->setVisible(false);
    SaveDup = new QPushButton(plat::txt("TAnalisiDuplicati_dg.SaveDup", "Save As"), this);
    SaveScript = new QPushButton(plat::txt("TAnalisiDuplicati_dg.SaveScript", "Save As"), this);
    SaveDup->setEnabled(false);
    SaveScript->setEnabled(false);
    MemoDup = new QPlainTextEdit(this);
    MemoDup->setObjectName(QStringLiteral("MemoDup"));
    MemoOrigine = new QPlainTextEdit(this);
    MemoOrigine->setObjectName(QStringLiteral("MemoOrigine"));
    MemoScript = new QPlainTextEdit(this);
    MemoScript->setObjectName(QStringLiteral("MemoScript"));
    // The first field name makes the sample templates concrete. With a first field ID the
    // duplicate template reads "-- #DUP.ID# = #ID#" and "DELETE FROM TABELLA WHERE ID =
    // '#DUP.ID#';". With no fields the word CAMPO stands in its place.
    const QStringList names = dataSet.Active() ? dataSet.GetFieldNames() : QStringList();
    const QString example = names.isEmpty() ? QStringLiteral("CAMPO") : names.front();
    MemoDup->setPlainText(
        QStringLiteral("-- #DUP.%1# = #%1#\nDELETE FROM TABELLA WHERE %1 = '#DUP.%1#';")
            .arg(example));
    MemoOrigine->setPlainText(
        QStringLiteral("UPDATE TABELLA SET %1 = '#%1#' WHERE %1 = '#%1#';").arg(example));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    for (QPlainTextEdit* m : { MemoDup, MemoOrigine, MemoScript })
        m->setFont(mono);
    auto* gridHolder = new QWidget(this);
    auto* gv = new QVBoxLayout(gridHolder);
    gv->setContentsMargins(0, 0, 0, 0);
    gv->addWidget(DBGridDup);
    // The tabs are added in the order of the Page enum, and the handlers compare the tab index
    // with its values. Adding or moving a tab needs the same change in the enum.
    PageControl1->addTab(pageOf(PageControl1, nullptr, gridHolder, SaveDup),
        plat::txt("TAnalisiDuplicati_dg.TabDuplicati", "Lista duplicati"));
    PageControl1->addTab(pageOf(PageControl1,
                             new QLabel(plat::txt("TAnalisiDuplicati_dg.LabelDup",
                                 "Sintassi #NOMECAMPO# #DUP.NOMECAMPO#")),
                             MemoDup, nullptr),
        plat::txt("TAnalisiDuplicati_dg.TabScriptDup", "Genera script"));
    PageControl1->addTab(
        pageOf(PageControl1,
            new QLabel(plat::txt("TAnalisiDuplicati_dg.LabelOrg", "Sintassi #NOMECAMPO#  ")),
            MemoOrigine, nullptr),
        plat::txt("TAnalisiDuplicati_dg.TabScriptOrg", "Script su tabella origine"));
    PageControl1->addTab(pageOf(PageControl1, nullptr, MemoScript, SaveScript),
        plat::txt("TAnalisiDuplicati_dg.TabScript", "Script Generati"));

    MemoLog = new QPlainTextEdit(this);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    MemoLog->setMaximumHeight(110);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMaximumHeight(14);
    Avvia = new QPushButton(plat::txt("TAnalisiDuplicati_dg.Avvia", "Avvia"), this);
    Chiudi = new QPushButton(plat::txt("TAnalisiDuplicati_dg.Chiudi", "Chiudi"), this);
    // Without auto-default, neither of these two buttons is picked as the one that Enter presses
    // while the focus is in another control.
    Avvia->setAutoDefault(false);
    Chiudi->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(
        plat::txt("TAnalisiDuplicati_dg.Label1", "Multi selezione campi  controllo"), this));
    left->addWidget(ListBox1, 1);
    left->addWidget(EscludiVuoti);
    left->addWidget(EliminaDuplicati);
    left->addWidget(CreaScript);
    auto* upper = new QHBoxLayout;
    upper->addLayout(left, 1);
    upper->addWidget(PageControl1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addWidget(Avvia);
    buttons->addWidget(Chiudi);
    auto* top = new QVBoxLayout(this);
    top->addLayout(upper, 1);
    top->addWidget(MemoLog);
    top->addLayout(buttons);
    resize(860, 560);

    m_core->OnProgress = [this](int done, int total) {
        // The maximum is kept at 1 or more because a QProgressBar with the range 0 to 0 turns into
        // a busy indicator; a total of 0 gives the range 0 to 1.
        ProgressBar1->setRange(0, std::max(total, 1));
        ProgressBar1->setValue(done);
        // A long walk (a table of a million rows) shows the program's progress window, whose
        // Cancel stops it.
        if (m_task) {
            // A false answer means the user cancelled. The exception is the way out of the core's
            // walk, and AvviaClick catches it.
            if (!m_task->progress(done, total))
                throw plat::Abort();
        } else {
            // Without a progress window the dialog still repaints, but clicks and keys stay
            // queued, so Avvia or Chiudi cannot act in the middle of the walk.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    connect(Avvia, &QPushButton::clicked, this, &TAnalisiDuplicati_dg::AvviaClick);
    connect(SaveDup, &QPushButton::clicked, this, &TAnalisiDuplicati_dg::SaveDupClick);
    connect(SaveScript, &QPushButton::clicked, this, &TAnalisiDuplicati_dg::SaveScriptClick);
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::accept);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TAnalisiDuplicati_dg::pageChanged);
    // Done after the connection above, so leaving the first tab already runs pageChanged and sets
    // the options to suit the page.
    PageControl1->setCurrentIndex(pgScriptDup);
}

TAnalisiDuplicati_dg::~TAnalisiDuplicati_dg()
{
    // The grid is a child widget, deleted by the base class after the members, m_core included,
    // are gone. Detaching it here keeps it from holding a data set obtained from a core that no
    // longer exists.
    DBGridDup->core().setDataSet(nullptr);
}

void TAnalisiDuplicati_dg::pageChanged(int page)
{
    // recordScript reads none of these three options, so they are hidden on its page; their ticks
    // are kept for the next search.
    const bool perRecord = page == pgScriptOrigine;
    for (QCheckBox* c : { CreaScript, EscludiVuoti, EliminaDuplicati })
        c->setVisible(!perRecord);
}

void TAnalisiDuplicati_dg::AvviaClick()
{
    // An exception skips the m_task.reset() and the re-enabling of Avvia inside search and
    // recordScript, so both handlers repeat them.
    try {
        if (PageControl1->currentIndex() == pgScriptOrigine)
            recordScript();
        else
            search();
    } catch (const plat::Abort&) {
        // Cancelled in the progress window: no result, nothing to say.
        m_task.reset();
        Avvia->setEnabled(true);
        ProgressBar1->reset();
    } catch (const plat::Error& e) {
        // The progress window is closed before the message box opens.
        m_task.reset();
        Avvia->setEnabled(true);
        ProgressBar1->reset();
        plat::Ui::instance().error(e.message());
    }
}

void TAnalisiDuplicati_dg::search()
{
    QStringList keys;
    // Walking the rows puts the keys in field order, whatever the order of selection: picking the
    // third row and then the first gives first, third.
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected())
            keys << ListBox1->item(i)->text();
    // Nothing has been changed yet, so the results of an earlier run stay on display.
    if (keys.isEmpty())
        return;
    Avvia->setEnabled(false);
    SaveDup->setEnabled(true);
    SaveScript->setEnabled(true);
    MemoScript->clear();
    MemoLog->clear();
    // The limit comes from the core, but the message spells out its own 15; the two have to be
    // changed together.
    if (keys.size() > TAnalisiDuplicatiCore::MaxKeyFields) {
        plat::Ui::instance().warn(
            plat::txt("TAnalisiDuplicati_dg.IDF_1", "Numero massimo di campi selezione = 15"));
        Avvia->setEnabled(true);
        return;
    }
    // The grid lets go of the previous table before the core searches again. If the walk is
    // cancelled or fails, it stays detached.
    DBGridDup->core().setDataSet(nullptr);
    m_core->KeyFields = keys;
    m_core->EscludiVuoti = EscludiVuoti->isChecked();
    m_core->CreaScript = CreaScript->isChecked();
    m_core->DupTemplate = MemoDup->toPlainText().split(QLatin1Char('\n'));
    // The walk alone in the progress window; the questions after it come without it.
    m_task = plat::LongTask::open(windowTitle());
    const int found = m_core->FindDuplicates();
    m_task.reset();
    MemoLog->setPlainText(m_core->Log().join(QLatin1Char('\n')));
    MemoScript->setPlainText(m_core->Script().join(QLatin1Char('\n')));
    ProgressBar1->reset();
    Avvia->setEnabled(true);
    DBGridDup->core().setDataSet(m_core->DuplicatesTable());
    DBGridDup->setVisible(true);
    // Records are deleted only if the option is ticked, something was found and the answer is Yes;
    // any other answer leaves the data as it is.
    if (EliminaDuplicati->isChecked() && found > 0
        && plat::Ui::instance().confirm(
               plat::txt("TAnalisiDuplicati_dg.IDF_2", "Trovati %1 record duplicati: eliminarli?")
                   .arg(found))
            == plat::Ui::Answer::Yes) {
        const int deleted = m_core->DeleteDuplicates();
        MemoLog->appendPlainText(
            plat::txt("TAnalisiDuplicati_dg.IDF_3", "Record eliminati: %1").arg(deleted));
    }
    plat::Ui::instance().inform(plat::txt("TAnalisiDuplicati_dg.IDF_4", "Procedura terminata"));
}

void TAnalisiDuplicati_dg::recordScript()
{
    Avvia->setEnabled(false);
    SaveDup->setEnabled(true);
    SaveScript->setEnabled(true);
    MemoScript->clear();
    MemoLog->clear();
    m_task = plat::LongTask::open(windowTitle());
    m_core->RecordScript(MemoOrigine->toPlainText().split(QLatin1Char('\n')));
    m_task.reset();
    MemoScript->setPlainText(m_core->Script().join(QLatin1Char('\n')));
    ProgressBar1->reset();
    Avvia->setEnabled(true);
    // Shows the result. The change of page also brings the options back through pageChanged, and
    // the next press of Avvia starts a search, because the current page is no longer
    // pgScriptOrigine.
    PageControl1->setCurrentIndex(pgScriptGenerati);
    plat::Ui::instance().inform(plat::txt("TAnalisiDuplicati_dg.IDF_4", "Procedura terminata"));
}

void TAnalisiDuplicati_dg::SaveDupClick()
{
    // The button can be enabled while the grid has no table, for example after recordScript alone
    // or a cancelled search.
    if (DBGridDup->dataSet())
        DBGridDup->ExportCSV();
}

void TAnalisiDuplicati_dg::SaveScriptClick()
{
    plat::Ui::FileRequest request;
    request.mode = plat::Ui::FileMode::Save;
    request.title = plat::txt("TAnalisiDuplicati_dg.SaveDialog", "Salva Script");
    request.filter = QStringLiteral("file script|*.txt");
    request.defaultExt = QStringLiteral("TXT");
    const QString file = plat::Ui::instance().chooseFile(request);
    // No file name means there is nothing to save to, and the script stays in the memo.
    if (file.isEmpty())
        return;
    try {
        SaveScriptTo(file);
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    }
}

// Failures leave as plat::FileError, so a caller has to catch it, as SaveScriptClick does.
// QSaveFile writes to a temporary file and replaces the target on commit, so a failed write leaves
// an existing file as it was.
void TAnalisiDuplicati_dg::SaveScriptTo(const QString& file)
{
    QSaveFile out(file);
    QByteArray bytes;
    // Each line gets CR LF, the last one too: "A" and "B" become "A\r\nB\r\n", and an empty memo
    // gives a single line end.
    for (const QString& line : MemoScript->toPlainText().split(QLatin1Char('\n')))
        bytes += line.toUtf8() + "\r\n";
    // The order counts: open, then a write of the full length, then commit. The first step that
    // fails stops the chain and leads to the exception.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw plat::FileError(
            file, QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()));
}
