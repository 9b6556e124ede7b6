#include "MainWindow.h"

#include "app/core/CommandLineRun.h"
#include "app/core/ProjectRuns.h"
#include "app/core/SourceKinds.h"
#include "app/core/StyleColours.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Ui.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QListView>
#include <QListWidget>
#include <QPalette>
#include <QShowEvent>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QUrl>
#include <cstdio>

namespace {
// The one-shot delays of the start-up dispatcher: the interactive start and the chooser
// forms, a single existing file, and the two direct runs.
constexpr int kDispatchDelay = 200;
constexpr int kDispatchDelayFile = 1;
constexpr int kRunDelay = 500;
constexpr int kCloseRetry = 200;
constexpr int kCloseAfterRun = 100;
} // namespace

MainWindow::MainWindow(
    const QStringList& arguments, std::unique_ptr<ProjectRuns> runs, QWidget* parent)
    : QMainWindow(parent)
    , m_shell(arguments)
{
    setWindowTitle(QStringLiteral("TessiroDataStudio"));
    m_shell.startUp();

    m_host = std::make_unique<ImportHost>();
    ImportManager1 = &m_host->manager();
    ImporterOrg = &m_host->origin();
    ImporterDest = &m_host->destination();
    Memo1 = &m_host->log();
    ListRegole = new RuleListModel(this);

    StyleColours::applyForm(*ImportManager1);
    ImportManager1->SetListBoxRegole(ListRegole);
    m_shell.bindManager(*ImportManager1);
    m_runs = runs ? std::move(runs) : std::make_unique<ManagerRuns>(*ImportManager1);

    const CommandLine& cl = m_shell.commandLine();
    m_closeState.AutoRunAll = cl.AutoRunAll;
    m_closeState.AutoRunDB = cl.AutoRunDB;
    m_closeState.StartedWithoutArguments = !cl.hasArguments();

    buildLayout();
    for (const QString& warning : m_shell.startUpWarnings())
        Memo1->AddR(QStringLiteral("[W] ") + warning, true);

    m_timerClose.setSingleShot(true);
    connect(&m_timerClose, &QTimer::timeout, this, &QWidget::close);
    resize(1024, 700);
}

MainWindow::~MainWindow() = default;

bool MainWindow::hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void MainWindow::buildLayout()
{
    auto* outer = new QSplitter(Qt::Horizontal, this);
    m_sourceKinds = new QListWidget(outer);
    m_sourceKinds->setObjectName(QStringLiteral("ListBox1"));
    for (const SourceKind& kind : SourceKinds::rows()) {
        auto* item = new QListWidgetItem(kind.Title, m_sourceKinds);
        item->setToolTip(kind.Driver);
        item->setData(Qt::UserRole, kind.Index);
    }
    auto* splitter = new QSplitter(Qt::Vertical, outer);
    m_ruleView = new QListView(splitter);
    m_ruleView->setObjectName(QStringLiteral("ListRegole"));
    m_ruleView->setModel(ListRegole);
    m_logView = new QListView(splitter);
    m_logView->setObjectName(QStringLiteral("Memo1"));
    m_logView->setModel(Memo1);
    m_logView->setUniformItemSizes(true);
    connect(Memo1, &TMemoReport::itemIndexChanged, m_logView, [this](int row) {
        if (row >= 0 && row < Memo1->rowCount())
            m_logView->scrollTo(Memo1->index(row));
    });
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    outer->setStretchFactor(0, 1);
    outer->setStretchFactor(1, 3);
    setCentralWidget(outer);
    const CommandLine& cl = m_shell.commandLine();
    if (cl.LogOnly)
        m_ruleView->hide();
    // The source kinds belong to the home page, which a start with a folder or a file hides.
    if (cl.LogOnly || cl.StartHidden)
        m_sourceKinds->hide();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!StyleDone) {
        StyleDone = true;
        const QColor h = palette().color(QPalette::Highlight);
        const plat::TColor highlight = h.red() | (h.green() << 8) | (h.blue() << 16);
        StyleColours::apply(*ImportManager1, m_shell.settings().StyleDark, highlight);
    }
    if (StartDone)
        return;
    StartDone = true;
    const CommandLine& cl = m_shell.commandLine();
    // The expression catalogue is loaded in the background for interactive starts only.
    if (!cl.hasArguments()) {
        const QColor t = palette().color(QPalette::WindowText);
        ImportManager1->LoadChildren(
            plat::ColorToString(t.red() | (t.green() << 8) | (t.blue() << 16)));
    }
    int delay = kDispatchDelay;
    if (cl.AutoRunAll || cl.AutoRunDB)
        delay = kRunDelay;
    else if (cl.hasArguments())
        delay = kDispatchDelayFile;
    QTimer::singleShot(delay, this, &MainWindow::dispatchCommandLine);
}

void MainWindow::dispatchCommandLine()
{
    if (m_dispatched)
        return;
    m_dispatched = true;
    const CommandLine& cl = m_shell.commandLine();
    switch (cl.action) {
    case CommandLine::Action::Interactive:
        return;
    case CommandLine::Action::NewFromTemplate:
        try {
            m_runs->newProjectTemplate();
        } catch (const NotAvailable& e) {
            // Without the template gallery nothing is left to do: the program says so and
            // ends instead of waiting with an empty window.
            Memo1->AddR(QStringLiteral("[E] ") + e.message(), true);
            plat::Ui::instance().error(e.message());
            RunDone = true;
            finishUnattended(CommandLineRun::ExitNotAvailable);
        } catch (const plat::Error& e) {
            Memo1->AddR(QStringLiteral("[E] ") + e.message(), true);
            plat::Ui::instance().error(e.message());
        }
        return;
    case CommandLine::Action::ChooseInFolder:
    case CommandLine::Action::ChooseFavourites: {
        const bool inFolder = cl.action == CommandLine::Action::ChooseInFolder;
        hide();
        int code = CommandLineRun::ExitOk;
        try {
            m_runs->selectProject(
                cl.ParamsProject, inFolder ? cl.FileProject : QStringLiteral("0"), inFolder);
        } catch (const NotAvailable& e) {
            code = CommandLineRun::ExitNotAvailable;
            Memo1->AddR(QStringLiteral("[E] ") + e.message(), true);
            plat::Ui::instance().error(e.message());
        } catch (const plat::Error& e) {
            code = CommandLineRun::ExitFailed;
            Memo1->AddR(QStringLiteral("[E] ") + e.message(), true);
            plat::Ui::instance().error(e.message());
        }
        // The program lives as long as the chooser.
        RunDone = true;
        finishUnattended(code);
        return;
    }
    case CommandLine::Action::RunList:
    case CommandLine::Action::RunProject:
    case CommandLine::Action::RunAll:
    case CommandLine::Action::RunWithEndpoints: {
        if (cl.action == CommandLine::Action::RunList)
            showMinimized();
        if (cl.action == CommandLine::Action::RunWithEndpoints)
            RunDone = true;
        if (cl.action != CommandLine::Action::RunAll)
            showTrayBalloon(true);
        const auto outcome = CommandLineRun::run(cl, *m_runs, *Memo1, *ImportManager1);
        showTrayBalloon(false);
        m_reportFile = outcome.reportFile;
        if (!m_reportFile.isEmpty()) {
            if (hasDisplay()) {
                QDesktopServices::openUrl(QUrl::fromLocalFile(m_reportFile));
            } else {
                // Nobody can open the report here, and the private temporary folder goes
                // with the process: its lines go to the standard output instead.
                for (const QString& line : Memo1->FullList())
                    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
                std::fflush(stdout);
            }
        }
        if (cl.action != CommandLine::Action::RunAll)
            RunDone = true;
        finishUnattended(outcome.exitCode);
        return;
    }
    }
}

void MainWindow::showTrayBalloon(bool on)
{
    if (!on) {
        if (m_trayIcon)
            m_trayIcon->hide();
        return;
    }
    if (!hasDisplay() || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
        m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    }
    m_trayIcon->show();
    m_trayIcon->showMessage(QStringLiteral("Works "), QStringLiteral("Works in progress....."),
        QSystemTrayIcon::Information, 200);
}

void MainWindow::finishUnattended(int exitCode)
{
    m_exitCode = exitCode;
    if (m_shell.commandLine().action == CommandLine::Action::RunAll) {
        close();
        return;
    }
    m_timerClose.start(kCloseAfterRun);
}

void MainWindow::undockLast()
{
    while (!DockedForms.isEmpty()) {
        QPointer<QWidget> last = DockedForms.takeLast();
        if (last) {
            last->close();
            last->deleteLater();
            return;
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    DockedForms.removeAll(QPointer<QWidget>());
    m_closeState.DockedWindows = int(DockedForms.size());
    m_closeState.RunDone = RunDone;
    const ShutDown::Parts parts { *ImportManager1, *m_runs, &m_shell.favourites(),
        m_shell.favouritesFile(), &m_shell.settings(), m_shell.settingsFile() };
    switch (ShutDown::close(m_closeState, parts)) {
    case CloseDecision::Close:
        event->accept();
        emit closeAccepted();
        return;
    case CloseDecision::RefuseDocked:
        event->ignore();
        QMetaObject::invokeMethod(this, &MainWindow::undockLast, Qt::QueuedConnection);
        return;
    case CloseDecision::RefuseCancelled:
        event->ignore();
        return;
    case CloseDecision::RefuseRunning:
        event->ignore();
        m_timerClose.start(kCloseRetry);
        return;
    }
}
