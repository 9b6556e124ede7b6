// Every command of the main window's menus and tool bar that is on is fired, each in a window
// of its own, offscreen, with no project and with a file origin: the real dialogs and message
// boxes open and a closer ends each one as it shows. None answers that it is not available,
// none brings the program down, and none leaves a window behind.
#include "DesktopLinks.h"
#include "app/core/Commands.h"
#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "app/lib/TBanner_dlg.h"
#include "common/ShippedLanguage.h"
#include "common/TestSupport.h"
#include "engine/core/SampleProject.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/widgets/QtUi.h"
#include "project/core/TImportManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>

namespace commandfiretest {

using testsupport::q;

namespace {

// The program's own windows, with every message it tells kept.
class RecordingUi : public plat::QtUi {
public:
    QStringList told;
    void inform(const QString& text, const QString& title = {}) override
    {
        told << text;
        plat::QtUi::inform(text, title);
    }
    void warn(const QString& text, const QString& title = {}) override
    {
        told << text;
        plat::QtUi::warn(text, title);
    }
    void error(const QString& text, const QString& title = {}) override
    {
        told << text;
        plat::QtUi::error(text, title);
    }
};

class ScopedRecordingUi {
public:
    ScopedRecordingUi()
    {
        auto ui = std::make_unique<RecordingUi>();
        registerAppDialogs(*ui);
        m_ui = ui.get();
        m_previous = plat::Ui::install(std::move(ui));
    }
    ~ScopedRecordingUi() { plat::Ui::install(std::move(m_previous)); }
    ScopedRecordingUi(const ScopedRecordingUi&) = delete;
    ScopedRecordingUi& operator=(const ScopedRecordingUi&) = delete;
    RecordingUi* operator->() const { return m_ui; }

private:
    RecordingUi* m_ui = nullptr;
    std::unique_ptr<plat::Ui> m_previous;
};

// Ends every modal window as it shows (a dialog is rejected, a message box answered with its
// escape button), noting its text; a command that asks more than kMost times is stopped there.
class ModalCloser {
public:
    static constexpr int kMost = 40;
    ModalCloser()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    int closed = 0;
    QStringList texts;

private:
    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || closed >= kMost)
            return;
        ++closed;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            texts << box->text();
            if (QAbstractButton* b = box->escapeButton())
                b->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            texts << dialog->windowTitle();
            dialog->reject();
        } else {
            texts << modal->windowTitle();
            modal->close();
        }
    }
    QTimer m_timer;
};

struct State {
    const char* name;
    bool project;
};

const State kStates[] = { { "no project", false }, { "a file origin", true } };

// A window in the state; the sample project is written into folder.
void reach(MainWindow& w, const State& s, const QString& folder)
{
    w.show();
    // The splash goes as the program's start takes it down.
    delete w.Banner;
    if (!s.project)
        return;
    const QString project = SampleProject::write(folder, 4);
    w.ImportManager1->Open(project, QString());
    ASSERT_EQ(w.ImportManager1->GetProjectFileName(), project);
    w.showProjectPages();
    w.StateChange();
}

// The menu's actions, each checked as the menu opens.
void opened(QMenu* menu)
{
    emit menu->aboutToShow();
}

// The commands on in the state: the name of each, menus first, then the tool bar's own.
QStringList enabledCommands(const State& s)
{
    testsupport::ScopedFolders folders;
    ScopedRecordingUi ui;
    QTemporaryDir dir;
    QStringList names;
    {
        MainWindow w;
        reach(w, s, dir.path());
        for (const Commands::MenuDef& m : Commands::menus()) {
            QMenu* menu = w.menu(m.name);
            if (!menu)
                continue;
            opened(menu);
            for (const QAction* a : menu->actions())
                if (!a->isSeparator() && !a->menu() && a->isEnabled() && a->isVisible()
                    && !a->objectName().isEmpty() && !names.contains(a->objectName()))
                    names << a->objectName();
            emit menu->aboutToHide();
        }
        w.StateChange();
        if (auto* bar = w.findChild<QToolBar*>(q("ToolBar1")))
            for (const QAction* a : bar->actions())
                if (a->isEnabled() && !a->isSeparator() && !a->objectName().isEmpty()
                    && !names.contains(a->objectName()))
                    names << a->objectName();
        w.ImportManager1->SetStato(spNone);
        w.close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return names;
}

// The program's own windows that are up, apart from those listed.
QList<QWidget*> windowsUp(const QSet<QWidget*>& apart)
{
    QList<QWidget*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !apart.contains(top))
            out << top;
    return out;
}

// Commands that reach outside the test: the scheduler service's items install, start and stop
// the user's own service.
bool outside(const CommandDef* c)
{
    return c && c->group == CommandDef::Group::Service;
}

} // namespace

TEST(CommandFire, EveryCommandOnActsWithoutSayingItIsNotAvailableAndLeavesNoWindow)
{
    plat::installSqliteFilterEvaluator();
    DesktopLinks links;
    const QSet<QWidget*> before = [] {
        QSet<QWidget*> s;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                s.insert(top);
        return s;
    }();
    for (const State& state : kStates) {
        SCOPED_TRACE(state.name);
        const QStringList names = enabledCommands(state);
        ASSERT_GT(names.size(), 10) << names.join(u' ').toStdString();
        // What the commands did between them: fired, windows and messages they opened.
        int fired = 0, modal = 0, windows = 0;
        for (const QString& name : names) {
            const CommandDef* def = Commands::find(name);
            if (outside(def))
                continue;
            SCOPED_TRACE(name.toStdString());
            testsupport::ScopedFolders folders;
            testsupport::ShippedLanguage italian { "it" };
            ScopedRecordingUi ui;
            QTemporaryDir dir;
            {
                QPointer<MainWindow> w = new MainWindow;
                reach(*w, state, dir.path());
                if (HasFatalFailure())
                    return;
                if (def && !def->menu.isEmpty())
                    if (QMenu* menu = w->menu(def->menu))
                        opened(menu);
                w->StateChange();
                QAction* a = w->action(name);
                ASSERT_NE(a, nullptr);
                {
                    ModalCloser closer;
                    if (a->isEnabled()) {
                        a->trigger();
                        ++fired;
                    }
                    QApplication::processEvents();
                    modal += closer.closed;
                    EXPECT_LT(closer.closed, ModalCloser::kMost);
                    for (const QString& text : ui->told + closer.texts)
                        EXPECT_FALSE((text.contains(q("disponibile"), Qt::CaseInsensitive)
                                         && !text.contains(q("disponibile al suo termine")))
                            || text.contains(q("not available"), Qt::CaseInsensitive))
                            << text.toStdString();
                    // What the command left open is closed, and with the window the project
                    // goes unsaved.
                    const QSet<QWidget*> main { w.data() };
                    for (QWidget* top : windowsUp(before + main)) {
                        ++windows;
                        top->close();
                    }
                    if (w) {
                        w->ImportManager1->SetStato(spNone);
                        w->close();
                    }
                    QApplication::processEvents();
                }
                delete w.data();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            QStringList left;
            for (QWidget* top : windowsUp(before))
                left << top->metaObject()->className() + (u' ' + top->windowTitle());
            EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
            for (QWidget* top : windowsUp(before))
                delete top;
        }
        // Nearly every command on was fired in its own window (a few switch others off as
        // they run), and they opened windows and messages the closer ended.
        EXPECT_GE(fired * 10, int(names.size()) * 9) << fired << " of " << names.size();
        EXPECT_GT(modal, 10) << modal << " modal windows, " << windows << " other windows";
    }
}

} // namespace commandfiretest
