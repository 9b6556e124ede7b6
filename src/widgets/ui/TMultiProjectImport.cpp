/*
 * Puts a list, command buttons and two progress bars around a TMultiProjectImportCore, which
 * serves as the list's model and carries out moves, ticks and runs. The first show loads the core
 * and selects its current phase; after that the list's selection and the core's item index are
 * kept equal in both directions. Both run commands go through runCommand(), which reports errors
 * and is the place where a close requested during a run finally happens. For that, Button2Click(),
 * closeEvent() and reject() all ask the core whether it is running before they let the window go.
 */
#include "widgets/ui/TMultiProjectImport.h"

#include "widgets/ui/ProjectListTools.h"

#include "engine/core/TMultiProjectImportCore.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/TImportManager.h"
#include "widgets/ui/ProgressBarSink.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using plat::txt;

TMultiProjectImport::TMultiProjectImport(TImportManager& project, bool unattended, QWidget* parent)
    : QDialog(parent)
    , m_project(project)
    , m_core(std::make_unique<TMultiProjectImportCore>(project))
    , m_unattended(unattended)
{
    setObjectName(QStringLiteral("TMultiProjectImport"));
    setWindowTitle(txt("TMultiProjectImport.Caption", "Esegui progetti"));
    Label1 = new QLabel(txt("TMultiProjectImport.Label1", "Ordine Esecuzione"), this);
    ListBox1 = projectlist::list(this);
    ListBox1->setModel(m_core.get());

    SpeedButton1 = projectlist::arrowTool(
        this, "SpeedButton1", true, txt("TMultiProjectImport.SpeedButton1", "Sposta su"));
    SpeedButton2 = projectlist::arrowTool(
        this, "SpeedButton2", false, txt("TMultiProjectImport.SpeedButton2", "Sposta giù"));
    SpeedButton3 = projectlist::signTool(this, "SpeedButton3", QStringLiteral("+"));
    SpeedButton4 = projectlist::signTool(this, "SpeedButton4", QStringLiteral("-"));

    Button1 = new QPushButton(txt("TMultiProjectImport.Button1", "Esegui selezionati"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(txt("TMultiProjectImport.Button3", "Esegui attivo"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button2 = new QPushButton(txt("TMultiProjectImport.Button2", "Annulla"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button3->setAutoDefault(false);
    Button2->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    for (QProgressBar* bar : { ProgressBar1, ProgressBar2 }) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(12);
    }
    // Started only after an unattended run has returned, so the 100 ms count from the end of the
    // run and not from the opening of the window.
    Timer1.setInterval(100);
    Timer1.setSingleShot(true);

    QHBoxLayout* listRow = projectlist::listRow(
        ListBox1, { SpeedButton1, SpeedButton2 }, { SpeedButton3, SpeedButton4 });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addLayout(listRow, 1);
    root->addWidget(ProgressBar1);
    root->addWidget(ProgressBar2);
    root->addLayout(buttons);

    // The core receives plain pointers to these sinks; the dialog keeps ownership, so they must
    // stay alive for as long as the core may run.
    m_recordBar = std::make_unique<ProgressBarSink>(ProgressBar1);
    m_phaseBar = std::make_unique<ProgressBarSink>(ProgressBar2);
    // The main window's bar, stepped once per phase, is the project's bar as the window
    // opens.
    m_core->MainProgress = project.ProgressBar;
    m_core->PhaseProgress = m_phaseBar.get();
    m_core->RecordProgress = m_recordBar.get();
    m_core->Unattended = unattended;

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { moveSelected(true); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { moveSelected(false); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { m_core->CheckAll(true); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { m_core->CheckAll(false); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(&Timer1, &QTimer::timeout, this, [this] { accept(); });
    // Has to follow setModel(), because the view gets a new selection model with each model it is
    // given. The core is told the row, or -1 when nothing is current.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) {
            m_core->SetItemIndex(current.isValid() ? current.row() : -1);
        });
    resize(392, 392);
}

// Defined here because the unique_ptr members need the complete types to delete them, and the
// header only declares those types.
TMultiProjectImport::~TMultiProjectImport() = default;

void TMultiProjectImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again; the flag keeps the load and the
    // unattended run to the first one.
    if (m_shown)
        return;
    m_shown = true;
    m_core->Load();
    selectRow(m_core->ItemIndex());
    // The zero timer puts the run off until the event loop is back in control, so it does not
    // start inside the show event.
    if (m_unattended)
        QTimer::singleShot(0, this, [this] {
            Button1Click();
            Timer1.start();
        });
}

void TMultiProjectImport::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps the window open while the run winds down; Button2Click() has
    // already noted that it must close afterwards.
    if (m_core->Running()) {
        Button2Click();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TMultiProjectImport::reject()
{
    // Escape reaches a dialog through reject() and not through closeEvent(), so the same guard is
    // needed here.
    if (m_core->Running()) {
        Button2Click();
        return;
    }
    QDialog::reject();
}

void TMultiProjectImport::selectRow(int row)
{
    // A row outside 0 to Count() - 1, such as -1 for no phase, clears both the current index and
    // the highlight.
    if (row < 0 || row >= m_core->Count()) {
        ListBox1->selectionModel()->clearCurrentIndex();
        ListBox1->clearSelection();
        return;
    }
    const QModelIndex at = m_core->index(row);
    // When this changes the current row, the currentChanged handler hands the same row back to the
    // core, so the two agree.
    ListBox1->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
}

void TMultiProjectImport::moveSelected(bool up)
{
    if (up)
        m_core->MoveUp();
    else
        m_core->MoveDown();
    // The row is asked of the core again because the move may have changed it, and the highlight
    // has to follow.
    selectRow(m_core->ItemIndex());
}

void TMultiProjectImport::runCommand(bool checked)
{
    QPushButton* button = checked ? Button1 : Button3;
    button->setEnabled(false);
    // Errors end here as messages, so the lines after the handlers run in either case: the button
    // comes back and a pending close is honoured.
    try {
        if (checked)
            m_core->RunChecked();
        else
            m_core->RunSelected();
    } catch (const plat::Error& e) {
        plat::Ui::instance().error(e.message());
    } catch (const std::exception& e) {
        plat::Ui::instance().error(QString::fromUtf8(e.what()));
    }
    button->setEnabled(true);
    // Set by Button2Click() while the run was going on; the core has returned by now, so closing
    // no longer pulls the window from under it.
    if (m_closeAfterRun)
        accept();
}

void TMultiProjectImport::Button1Click()
{
    runCommand(true);
}

void TMultiProjectImport::Button3Click()
{
    runCommand(false);
}

void TMultiProjectImport::Button2Click()
{
    // The window closes once the run has given control back, never from inside it.
    if (m_core->Running()) {
        // Noted before the stop is asked for, so that runCommand() finds it once the run returns.
        m_closeAfterRun = true;
        m_core->Stop();
        return;
    }
    accept();
}
