// The main window's handlers of what its components report: the engine's start and end of a
// run (the window locked and freed), a phase change, an opened project, the endpoints'
// Firebase tables, protected copies of saved files and download progress, the table tree's
// requests, the rule list's clear, the run log's jump to a record and the rule list's font
// size. Each handler is short and hands the work to a core class.

#include "MainWindow.h"

#include "app/core/Commands.h"
#include "app/core/FileProtection.h"
#include "app/core/FirebaseTableFill.h"
#include "app/core/GridTextDisplay.h"
#include "app/core/RecordLayout.h"
#include "app/core/WindowEvents.h"
#include "app/lib/WidgetBindings.h"
#include "endpoints/core/TImporter.h"
#include "grid/ui/TDBGridImport.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/LangText.h"
#include "platform/ui/Ui.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "web/core/TFirebaseDB.h"
#include "widgets/core/TListBoxField.h"
#include "widgets/core/TListBoxRegole.h"
#include "widgets/ui/ImportLists.h"
#include "widgets/ui/TTreeViewImp.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolTip>

namespace {

QString etr(const char* id, const char* italian)
{
    return plat::Lang::tr(QString::fromLatin1(id), QString::fromUtf8(italian));
}

// The HTTP client of an endpoint's remote tables: every reply it makes reports how far its
// download has come, and a failed request is told to the user.
class ReportingNetwork : public QNetworkAccessManager {
public:
    std::function<void(qint64 length, qint64 read)> onReceiveData;
    std::function<void(const QString& error)> onRequestError;

    explicit ReportingNetwork(QObject* parent)
        : QNetworkAccessManager(parent)
    {
    }

protected:
    QNetworkReply* createRequest(
        Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 read, qint64 total) {
            if (onReceiveData)
                onReceiveData(total, read);
        });
        connect(reply, &QNetworkReply::errorOccurred, this, [this, reply] {
            if (onRequestError && reply->error() != QNetworkReply::OperationCanceledError)
                onRequestError(reply->errorString());
        });
        return reply;
    }
};

} // namespace

// What the handlers keep between events.
struct MainWindow::Events {
    GridTextDisplay display; // the origin grid's dots and masked columns
    RecordLayout layout; // "Aggiungi a tracciato.."
    TFirebaseDB* FirebaseDB1 = nullptr;
    ReportingNetwork* requestOrg = nullptr;
    ReportingNetwork* requestDest = nullptr;
    QProgressBar* ProgressBar2 = nullptr; // the grid pages' download bar
    QProgressBar* ProgressBar4 = nullptr; // the rules page's download bar
    QTimer TimerBAr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Image1 = nullptr; // the project is locked
    QPushButton* demo = nullptr;
    int page = 0; // the page shown before the last change
    // The rule list's own place, while it stands beside the origin's data (Panel16).
    QPointer<QWidget> Panel16;
    QPointer<QWidget> rulesHome;
    int rulesHomeIndex = -1;

    // The handlers that were there before the window's own, put back when it goes.
    TOnAfterClientLogin startBefore, endBefore, phaseBefore, openBefore, orgTableBefore,
        ballonsBefore;
};

QProgressBar* MainWindow::downloadBar() const
{
    return WindowEvents::downloadOnGridPage(m_pageControl->currentIndex()) ? m_events->ProgressBar2
                                                                           : m_events->ProgressBar4;
}

void MainWindow::bindEvents()
{
    m_events = new Events;
    bindRunEvents();
    bindDownloadProgress();
    bindTreeAndLists();
    bindWindowState();
}

// The project's and the endpoints' events: the run, the phase, the opening, the checks and
// the messages of the run.
void MainWindow::bindRunEvents()
{
    Events& ev = *m_events;
    TImportManager& pm = *ImportManager1;
    // The run locks the window and frees it at its end (the grids follow in gridsForRun).
    ev.startBefore = pm.OnStartImport;
    pm.OnStartImport = [this, before = ev.startBefore](QObject* sender) {
        if (before)
            before(sender);
        lockForRun(true);
    };
    ev.endBefore = pm.OnEndImport;
    pm.OnEndImport = [this, before = ev.endBefore](QObject* sender) {
        lockForRun(false);
        if (before)
            before(sender);
    };
    // The dots and the masks belong to the table and the phase they were asked on.
    ev.phaseBefore = pm.OnChangeFaseImp;
    pm.OnChangeFaseImp = [this, before = ev.phaseBefore](QObject* sender) {
        if (before)
            before(sender);
        resetTextDisplay();
    };
    ev.orgTableBefore = ImporterOrg->OnTableChange;
    ImporterOrg->OnTableChange = [this, before = ev.orgTableBefore](QObject* sender) {
        if (before)
            before(sender);
        resetTextDisplay();
    };
    ev.openBefore = pm.OnAfterOpenProject;
    pm.OnAfterOpenProject = [this, before = ev.openBefore](QObject* sender) {
        if (before)
            before(sender);
        if (!m_shell.commandLine().hasArguments())
            m_events->Image1->setVisible(ImportManager1->IsProjectLocked());
    };
    // The run asks whether the keys of a key update are keys of the destination's field
    // list; the answer is the run's to use.
    pm.OnCheckUpdateIndexKey = [this](QObject*, const QString& keyFields, bool& asIndex) {
        asIndex = Lists && Lists->ListFieldDest()
            && WindowEvents::keyFieldsAreKeys(Lists->ListFieldDest()->KeyList, keyFields);
    };
    ev.ballonsBefore = pm.OnUpdateBallons;
    pm.OnUpdateBallons = [this](QObject*) {
        if (m_trayIcon && m_trayIcon->isVisible())
            m_trayIcon->showMessage(plat::txt("MainWindow_Works", "Works "),
                plat::txt("MainWindow_Works", "Works ") + ImportManager1->CurrentPhaseName());
    };

    // Firebase tables, protected copies, remote errors.
    ev.FirebaseDB1 = new TFirebaseDB(this);
    ev.FirebaseDB1->setObjectName(QStringLiteral("FirebaseDB1"));
    for (TImporter* side : { ImporterOrg, ImporterDest }) {
        side->OnOpenFBC = [this](QObject*, plat::MemTable* dest, QString& user, QString& pass,
                              QString& apiKey, QString& database, QString& root, int depth) {
            if (dest)
                FirebaseTableFill::fill(
                    *m_events->FirebaseDB1, *dest, user, pass, apiKey, database, root, depth);
        };
        side->OnRestError = [this](QObject*, int side) {
            if (side == 0)
                TreeViewImp1->core().ImpostaOrigine(-1);
            else
                TreeViewImp1->core().ImpostaDest();
        };
        // An endpoint that asks for lines of a delimited file to be extracted gets the
        // extraction window, which works on its own endpoint.
        side->OnEstrai
            = [](QObject*) { plat::Ui::instance().runDialog(QStringLiteral("TExtraiDaFileTxt")); };
    }
    ImporterDest->OnSaveCriptFile = [this](QObject*, const QString& in, const QString& out) {
        FileProtection::encryptFile(ImporterDest->GetChiaveCriptaggio(), in, out);
    };
}

void MainWindow::bindDownloadProgress()
{
    Events& ev = *m_events;
    // Download progress of the remote tables, on the bar of the page shown.
    ev.ProgressBar2 = new QProgressBar(this);
    ev.ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    ev.ProgressBar2->setMaximumWidth(240);
    ev.ProgressBar2->hide();
    if (auto* bar = qobject_cast<QBoxLayout*>(
            static_cast<QBoxLayout*>(m_filterOrg->parentWidget()->layout())->itemAt(0)->layout()))
        bar->addWidget(ev.ProgressBar2);
    ev.ProgressBar4 = new QProgressBar(this);
    ev.ProgressBar4->setObjectName(QStringLiteral("ProgressBar4"));
    ev.ProgressBar4->setMaximumWidth(240);
    ev.ProgressBar4->hide();
    statusBar()->addPermanentWidget(ev.ProgressBar4);
    ev.requestOrg = new ReportingNetwork(this);
    ev.requestOrg->setObjectName(QStringLiteral("NetHTTPRequestOrg"));
    ev.requestDest = new ReportingNetwork(this);
    ev.requestDest->setObjectName(QStringLiteral("NetHTTPRequestDest"));
    for (ReportingNetwork* net : { ev.requestOrg, ev.requestDest }) {
        net->onReceiveData = [this](qint64 length, qint64 read) { receiveData(length, read); };
        net->onRequestError = [](const QString& error) { plat::Ui::instance().error(error); };
    }
    ImporterOrg->NetHTTPRequest = ev.requestOrg;
    ImporterDest->NetHTTPRequest = ev.requestDest;
    ev.TimerBAr.setSingleShot(true);
    ev.TimerBAr.setInterval(1000);
    connect(&ev.TimerBAr, &QTimer::timeout, this, [this] {
        QProgressBar* bar = downloadBar();
        bar->setValue(0);
        if (ImportManager1->ProgressBarRest)
            ImportManager1->ProgressBarRest->setPosition(0);
        QCoreApplication::processEvents();
    });
}

// The table tree's requests, the rule list's and the run log's.
void MainWindow::bindTreeAndLists()
{
    Events& ev = *m_events;
    TTreeViewImpCore& tree = TreeViewImp1->core();
    tree.OnDeleteQuery = [this](bool& autorize, const QString& name) {
        plat::MemTable* queries = ImportManager1->tblQuery;
        if (queries && queries->Active()
            && queries->Locate(QStringLiteral("NAME"), name, plat::loCaseInsensitive)) {
            autorize = true;
            queries->Delete();
        }
    };
    tree.OnHintElement = [this](const QString& caption, const QString& text) {
        QToolTip::showText(TreeViewImp1->mapToGlobal(QPoint(0, 0)),
            QStringLiteral("<b>") + caption.toHtmlEscaped() + QStringLiteral("</b><br>")
                + text.toHtmlEscaped(),
            TreeViewImp1, {}, 1500);
    };
    tree.OnDrawDB = [this](int side) { OpenDesigner(side); };

    // A rule list about to be emptied keeps its rules in a rule file with its history copy,
    // for an interactive start.
    ListRegole->OnBeforeClear = [this](QObject*) {
        if (ListRegole->Count() > 0 && !m_shell.commandLine().hasArguments())
            ImportManager1->SaveRegoleToFile(true);
    };

    // The run log's line of a record: the origin page on that record of that phase.
    Memo1->OnOpenRecordOrigine
        = [this](QObject*, const QString& phase, int record) { openRecordOrigine(phase, record); };
    connect(m_logView, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        Memo1->SetItemIndex(index.row());
        try {
            Memo1->GoToSelectedRecord();
        } catch (const plat::Error&) {
            // A line without a record reference names nothing to show.
        }
    });

    // The rule list's font size.
    ev.TrackBar1 = new QSlider(Qt::Vertical, this);
    ev.TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    ev.TrackBar1->setRange(8, 20);
    ev.TrackBar1->setValue(8);
    ev.TrackBar1->setMaximumHeight(90);
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("Panel4")))
        if (auto* row = qobject_cast<QBoxLayout*>(panel->layout()))
            row->addWidget(ev.TrackBar1, 0, Qt::AlignTop);
    connect(ev.TrackBar1, &QSlider::valueChanged, this, [this](int size) {
        QFont f = m_ruleView->font();
        f.setPointSize(size);
        m_ruleView->setFont(f);
        m_ruleView->doItemsLayout();
        m_ruleView->viewport()->update();
    });
}

// The window's own state: the lock picture, "Demo Campo", the page, the menus' enable rules
// and the language.
void MainWindow::bindWindowState()
{
    Events& ev = *m_events;
    // The lock picture of a protected project.
    ev.Image1 = new QLabel(this);
    ev.Image1->setObjectName(QStringLiteral("Image1"));
    ev.Image1->hide();
    statusBar()->addPermanentWidget(ev.Image1);

    // "Demo Campo" beside the origin page's filter button.
    ev.demo = new QPushButton(this);
    ev.demo->setObjectName(QStringLiteral("Btn_Demo"));
    if (auto* bar = qobject_cast<QBoxLayout*>(
            static_cast<QBoxLayout*>(m_filterOrg->parentWidget()->layout())->itemAt(0)->layout()))
        bar->insertWidget(1, ev.demo);
    connect(ev.demo, &QPushButton::clicked, this, [this] {
        if (QAction* a = action(QStringLiteral("Demo")))
            a->trigger();
    });

    // No page change while a run can be stopped.
    ev.page = m_pageControl->currentIndex();
    connect(m_pageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_stop->isVisible() && index != m_events->page) {
            const QSignalBlocker block(m_pageControl);
            m_pageControl->setCurrentIndex(m_events->page);
            return;
        }
        m_events->page = index;
        placeRuleList(index);
    });

    // The enable rules of the menus that depend on the endpoints when they open.
    for (const char* name : { "File1", "Origine1" })
        connect(m_menus.value(QString::fromLatin1(name)), &QMenu::aboutToShow, this,
            [this, name = QString::fromLatin1(name)] { utilityMenuOpens(name); });
    retranslateEvents();
    connect(&plat::Lang::instance(), &plat::Lang::languageChanged, this,
        &MainWindow::retranslateEvents);
}

void MainWindow::placeRuleList(int page)
{
    Events& ev = *m_events;
    const bool beside = page == 1 && ImporterOrg && ImporterOrg->IsQueryAttiva();
    if (beside) {
        if (!ev.Panel16) {
            QWidget* origin = m_pageControl->widget(1);
            auto* layout = origin ? qobject_cast<QBoxLayout*>(origin->layout()) : nullptr;
            if (!layout)
                return;
            ev.Panel16 = new QWidget(origin);
            ev.Panel16->setObjectName(QStringLiteral("Panel16"));
            auto* own = new QVBoxLayout(ev.Panel16);
            own->setContentsMargins(0, 0, 0, 0);
            ev.Panel16->setMinimumHeight(160);
            layout->addWidget(ev.Panel16);
        }
        if (m_ruleView->parentWidget() != ev.Panel16) {
            ev.rulesHome = m_ruleView->parentWidget();
            auto* home = ev.rulesHome ? qobject_cast<QBoxLayout*>(ev.rulesHome->layout()) : nullptr;
            ev.rulesHomeIndex = home ? home->indexOf(m_ruleView) : -1;
            ev.Panel16->layout()->addWidget(m_ruleView);
        }
        ev.Panel16->show();
        return;
    }
    if (ev.Panel16)
        ev.Panel16->hide();
    if (ev.rulesHome && m_ruleView->parentWidget() != ev.rulesHome) {
        if (auto* home = qobject_cast<QBoxLayout*>(ev.rulesHome->layout()))
            home->insertWidget(ev.rulesHomeIndex, m_ruleView, 1);
        else
            m_ruleView->setParent(ev.rulesHome);
        m_ruleView->show();
        if (TListBoxRegole* rules = Lists->ListRegole())
            rules->ClearFiltro();
    }
}

void MainWindow::retranslateEvents()
{
    m_events->demo->setText(Commands::find(QStringLiteral("Demo"))->text());
    m_events->Image1->setText(etr("ARE_Image1", "Progetto protetto"));
    m_events->TrackBar1->setToolTip(etr("ARE_TrackBar1", "Dimensione testo delle regole"));
}

void MainWindow::unbindEvents()
{
    if (!m_events)
        return;
    Events& ev = *m_events;
    TImportManager& pm = *ImportManager1;
    pm.OnStartImport = ev.startBefore;
    pm.OnEndImport = ev.endBefore;
    pm.OnChangeFaseImp = ev.phaseBefore;
    pm.OnAfterOpenProject = ev.openBefore;
    pm.OnUpdateBallons = ev.ballonsBefore;
    pm.OnCheckUpdateIndexKey = {};
    pm.ProgressBarRest = nullptr;
    ImporterOrg->OnTableChange = ev.orgTableBefore;
    for (TImporter* side : { ImporterOrg, ImporterDest }) {
        side->OnOpenFBC = {};
        side->OnRestError = {};
        side->OnEstrai = {};
        side->NetHTTPRequest = nullptr;
    }
    ImporterDest->OnSaveCriptFile = {};
    ListRegole->OnBeforeClear = {};
    Memo1->OnOpenRecordOrigine = {};
    TTreeViewImpCore& tree = TreeViewImp1->core();
    tree.OnDeleteQuery = {};
    tree.OnHintElement = {};
    tree.OnDrawDB = {};
    delete m_events;
    m_events = nullptr;
}

void MainWindow::lockForRun(bool running)
{
    // The pages of the origin, the destination and the duplicates, the tree and the lists of
    // the rules page (their context menus with them), the home page, the phase selector, the
    // start button and every command but those a run leaves live wait for the run; the
    // discarded records and the run log stay reachable.
    if (running == m_running)
        return;
    m_running = running;
    for (int page = 1; page <= 3; ++page)
        m_pageControl->setTabEnabled(page, !running);
    for (const char* name : { "Panel_ListFieldOrg", "Panel4", "Panel_ListFieldDest" })
        if (QWidget* panel = findChild<QWidget*>(QString::fromLatin1(name)))
            panel->setEnabled(!running);
    TreeViewImp1->parentWidget()->setEnabled(!running);
    m_home->setEnabled(!running);
    m_phases->setEnabled(!running);
    if (running) {
        // Disabled actions take their shortcuts and tool-bar buttons with them.
        m_onBeforeRun.clear();
        for (const CommandDef& c : Commands::all())
            if (QAction* a = m_actions.value(c.name); a && a->isEnabled())
                m_onBeforeRun << a;
        m_start->setEnabled(false);
        ImportManager1->ProgressBar = m_progressBinding.get();
        ImportManager1->ProgressBarMove = m_progressBinding.get();
        m_progress->show();
    } else {
        for (QAction* a : std::as_const(m_onBeforeRun))
            a->setEnabled(true);
        m_onBeforeRun.clear();
    }
    applyMenusEnabled();
    StateChange();
}

void MainWindow::applyMenusEnabled()
{
    const QStringList offDocked = Commands::menusOffWhileDocked();
    DockedForms.removeAll(QPointer<QWidget>());
    const bool docked = !DockedForms.isEmpty();
    for (const Commands::MenuDef& m : Commands::menus()) {
        const bool off = (m_running && m.name != QLatin1String("Finestre2"))
            || (docked && offDocked.contains(m.name));
        m_menus.value(m.name)->setEnabled(!off);
    }
}

void MainWindow::resetTextDisplay()
{
    m_events->display.reset();
    if (QAction* a = action(QStringLiteral("Mostraspazicampitesto1")))
        a->setChecked(false);
}

void MainWindow::receiveData(qint64 contentLength, qint64 readCount)
{
    QProgressBar* bar = downloadBar();
    bar->setRange(0, 100);
    if (ProgressSink* rest = ImportManager1->ProgressBarRest)
        rest->setRange(0, 100);
    bar->show();
    const int position = WindowEvents::downloadPercent(contentLength, readCount);
    if (position < 0)
        return;
    bar->setValue(position);
    if (ProgressSink* rest = ImportManager1->ProgressBarRest)
        rest->setPosition(position);
    QCoreApplication::processEvents();
    if (readCount == contentLength)
        m_events->TimerBAr.start();
}

void MainWindow::openRecordOrigine(const QString& phase, int record)
{
    m_pageControl->setCurrentIndex(1);
    if (ImportManager1->CurrentPhaseName() != phase)
        ImportManager1->AttivaSubProject(phase);
    bool isMemory = false;
    if (plat::DataSet* ds = ImporterOrg->GetDB(isMemory); ds && ds->Active())
        ds->setRecNo(record);
}

GridTextDisplay& MainWindow::textDisplay()
{
    return m_events->display;
}

const QStringList& MainWindow::TracciatoLines() const
{
    return m_events->layout.lines();
}

RecordLayout& MainWindow::recordLayout()
{
    return m_events->layout;
}

QProgressBar* MainWindow::downloadBar(int which) const
{
    return which == 0 ? m_events->ProgressBar2 : m_events->ProgressBar4;
}

TFirebaseDB* MainWindow::firebase() const
{
    return m_events->FirebaseDB1;
}
