// The table re-selection window ("TReselecTable") as the core asks for it when the table a
// project stored is gone: opened by a user in the main window, the real window (offscreen)
// asks, the user's choice becomes the table and a cancel keeps the stored name; a run nobody
// watches never shows it, although a window could be shown, and fails naming the table.

#include "app/lib/AppDialogs.h"
#include "app/lib/MainWindow.h"
#include "common/TestSupport.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/SampleProject.h"
#include "platform/widgets/QtUi.h"
#include "project/core/RowCipher.h"
#include "project/core/TImportManager.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace reselecttabletest {

namespace {

QString t8(const char* s)
{
    return QString::fromUtf8(s);
}

// What the user sees of the re-selection window and what they do with it.
struct Seen {
    int shown = 0;
    QString missing;
    QStringList tables;
    QString title;
    QStringList others; // titles of the other windows that came up
};

// Watches for the re-selection window while the code under test runs, and answers it with
// act; a window still open after a few seconds is closed so that no test hangs.
class ReselectWatcher {
public:
    explicit ReselectWatcher(std::function<void(QDialog&)> act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }
    const Seen& seen() const { return m_seen; }

private:
    void poll()
    {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        if (dlg->objectName() != t8("TReselecTable")) {
            // Any other window is a surprise: told in the result, and closed.
            QString what = dlg->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(dlg))
                what += t8(": ") + box->text();
            if (!m_seen.others.contains(what))
                m_seen.others << what;
            dlg->reject();
            return;
        }
        if (dlg != m_current) {
            m_current = dlg;
            ++m_seen.shown;
            m_seen.title = dlg->windowTitle();
            if (auto* label = dlg->findChild<QLabel*>(t8("Ltable")))
                m_seen.missing = label->text();
            if (auto* list = dlg->findChild<QListWidget*>(t8("ListBox1")))
                for (int i = 0; i < list->count(); ++i)
                    m_seen.tables << list->item(i)->text();
            m_act(*dlg);
            m_polls = 0;
        } else if (++m_polls > 250) {
            dlg->reject();
        }
    }

    std::function<void(QDialog&)> m_act;
    QTimer m_timer;
    QDialog* m_current = nullptr;
    int m_polls = 0;
    Seen m_seen;
};

void click(QDialog& dlg, const char* button)
{
    if (auto* b = dlg.findChild<QPushButton*>(t8(button)))
        b->click();
}

class ReselectTable : public ::testing::Test {
protected:
    ReselectTable()
    {
        RowCipher::setKey({});
        auto ui = std::make_unique<plat::QtUi>();
        registerAppDialogs(*ui);
        m_previous = plat::Ui::install(std::move(ui));
        folder = folders.root() + t8("/sample");
        project = SampleProject::write(folder, 8);
        // The stored origin is gone; the folder holds another table.
        QFile::remove(QDir(folder).absoluteFilePath(t8("clienti.csv")));
        QFile f(QDir(folder).absoluteFilePath(t8("altri.csv")));
        if (f.open(QIODevice::WriteOnly))
            f.write("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n3;Carla;\r\n");
    }
    ~ReselectTable() override
    {
        plat::Ui::install(std::move(m_previous));
        RowCipher::setKey({});
    }

    testsupport::ScopedFolders folders;
    QString folder;
    QString project;

private:
    std::unique_ptr<plat::Ui> m_previous;
};

TEST_F(ReselectTable, AUserOpeningTheProjectChoosesTheTable)
{
    MainWindow w;
    ReselectWatcher watcher([](QDialog& dlg) {
        auto* list = dlg.findChild<QListWidget*>(t8("ListBox1"));
        if (list)
            list->setCurrentRow(list->count() - 1);
        click(dlg, "Button1");
    });
    w.ImportManager1->Open(project);
    EXPECT_EQ(watcher.seen().shown, 1);
    EXPECT_TRUE(watcher.seen().others.isEmpty())
        << watcher.seen().others.join(t8(", ")).toStdString();
    EXPECT_EQ(watcher.seen().missing, t8("CLIENTI.CSV"));
    EXPECT_EQ(watcher.seen().tables, QStringList({ t8("ALTRI.CSV") }));
    EXPECT_EQ(w.ImporterOrg->TableName, t8("ALTRI.CSV"));
    // The chosen table runs like the stored one: two of its three customers have a city.
    w.ImportManager1->Importa(false, true, nullptr);
    EXPECT_FALSE(w.ImportManager1->RunFailed) << w.ImportManager1->RunError.toStdString();
    EXPECT_EQ(SampleProject::destinationRows(folder), 2);
}

TEST_F(ReselectTable, ACancelKeepsTheStoredNameAndTakesNoOtherTable)
{
    MainWindow w;
    ReselectWatcher watcher([](QDialog& dlg) { click(dlg, "Annulla"); });
    w.ImportManager1->Open(project);
    EXPECT_EQ(watcher.seen().shown, 1);
    EXPECT_EQ(w.ImporterOrg->TableName, t8("CLIENTI.CSV"));
    EXPECT_EQ(SampleProject::destinationRows(folder), 0);
}

TEST_F(ReselectTable, ARunNobodyWatchesNeverAsksAndFailsNamingTheTable)
{
    MainWindow w;
    ReselectWatcher watcher([](QDialog& dlg) { click(dlg, "Annulla"); });
    QStringList log;
    EXPECT_FALSE(w.ImportManager1->RunProjectUnattended(project, {}, &log));
    EXPECT_EQ(watcher.seen().shown, 0);
    EXPECT_TRUE(watcher.seen().others.isEmpty())
        << watcher.seen().others.join(t8(", ")).toStdString();
    EXPECT_TRUE(log.join(t8("\n")).contains(t8("clienti"), Qt::CaseInsensitive))
        << log.join(t8("\n")).toStdString();
    EXPECT_EQ(SampleProject::destinationRows(folder), 0);
}

} // namespace

} // namespace reselecttabletest
