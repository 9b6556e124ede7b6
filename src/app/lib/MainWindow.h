#pragma once
// The main window of the workbench. It owns the long-lived components (the project document
// TImportManager with the origin and destination endpoints bound to it and the run log, all
// made by ImportHost; the rule list), runs the windowless start-up (AppShell) in its constructor,
// and on its first show carries out what the command line asked for through dispatchCommandLine().
// Closing it goes through ShutDown.
//
// The layout is plain for now: the source kinds of a new project beside the rule list and
// the run log; an unattended run that re-points its endpoints shows only the log.

#include "app/core/AppShell.h"
#include "app/core/ProjectRuns.h"
#include "app/core/ShutDown.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>

class ImportHost;
class QListView;
class QListWidget;
class QSystemTrayIcon;
class RuleListModel;
class TImporter;
class TImportManager;
class TMemoReport;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the command line without the program name. runs: the project operations
    // (tests give their own); null means those of ImportManager1. Throws plat::Error when the
    // start-up fails (a damaged favourites file); the entry shows it and ends.
    explicit MainWindow(const QStringList& arguments = {}, std::unique_ptr<ProjectRuns> runs = {},
        QWidget* parent = nullptr);
    ~MainWindow() override;

    TImportManager* ImportManager1 = nullptr;
    TImporter* ImporterOrg = nullptr;
    TImporter* ImporterDest = nullptr;
    TMemoReport* Memo1 = nullptr;
    RuleListModel* ListRegole = nullptr;
    // Tool windows docked into the window, last docked last.
    QList<QPointer<QWidget>> DockedForms;

    bool RunDone = false;
    bool StartDone = false;
    bool StyleDone = false;

    AppShell& shell() { return m_shell; }
    const CommandLine& commandLine() const { return m_shell.commandLine(); }
    QListView* logView() const { return m_logView; }
    QListView* ruleView() const { return m_ruleView; }
    QListWidget* sourceKindList() const { return m_sourceKinds; }

    // Does what the command line asks, once (the first show arms it): nothing for an
    // interactive start; the template dialog; the project chooser, after which the program
    // ends; an unattended run, after which the window closes. What failed is logged and
    // told, and exitCode() says it.
    void dispatchCommandLine();
    // The program's exit status: 0, or CommandLineRun's failure codes.
    int exitCode() const { return m_exitCode; }
    // The report file of the last "-n:" run; empty when none.
    const QString& reportFile() const { return m_reportFile; }

    // False on the offscreen and minimal platforms: nothing can be opened for anybody.
    static bool hasDisplay();

signals:
    // The close went through: the program may end (the window may be hidden, so the
    // application does not learn it from the last visible window).
    void closeAccepted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void finishUnattended(int exitCode);
    void undockLast();
    // The balloon of an unattended run, where the desktop has a tray.
    void showTrayBalloon(bool on);

    AppShell m_shell;
    // The project document and its endpoints and run log, built as every host builds them.
    std::unique_ptr<ImportHost> m_host;
    std::unique_ptr<ProjectRuns> m_runs;
    CloseState m_closeState;
    QListWidget* m_sourceKinds = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QListView* m_ruleView = nullptr;
    QListView* m_logView = nullptr;
    QTimer m_timerClose;
    bool m_dispatched = false;
    int m_exitCode = 0;
    QString m_reportFile;
};
