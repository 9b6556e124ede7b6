// Project groups: the group file round trip (any path, older files in the legacy code page),
// the projects that went missing left out with a log line, and the group run of two projects
// into SQLite, asking nothing, its stop between projects and a failed project named.

#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "runlog/core/TMemoReport.h"
#include "tools/core/GroupFile.h"
#include "tools/core/TGroupTSPCore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace grouptest {

using testsupport::q;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A workbench's project document with its phase and rule lists, and a scripted user.
struct Bench {
    Bench()
    {
        pm().SetComboImportazioni(&phases);
        pm().SetListBoxRegole(&rules);
    }
    ~Bench()
    {
        pm().SetComboImportazioni(nullptr);
        pm().SetListBoxRegole(nullptr);
    }
    TImportManager& pm() { return host.manager(); }
    QStringList logLines() { return host.log().FullList(); }

    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    ChoiceListModel phases;
    RuleListModel rules;
    ImportHost host;
};

} // namespace

TEST(GroupFile, AnyPathComesBackWithItsTickAndOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(q("notte.grtsp"));
    const QList<GroupEntry> entries = { { q("/srv/progetti/Москва/Продажи.tsp"), true },
        { q("/srv/progetti/東京/売上.tsp"), false }, { q("/srv/progetti/Città/è.tsp"), true } };
    GroupFile::Write(file, entries);

    const QByteArray bytes = readFile(file);
    EXPECT_TRUE(bytes.startsWith("V:1.0.0.0\r\n1/srv/progetti/"));
    EXPECT_TRUE(bytes.endsWith(".tsp\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<GroupEntry> read = GroupFile::Read(file);
    ASSERT_EQ(read.size(), entries.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].path, entries[i].path);
        EXPECT_EQ(read[i].ticked, entries[i].ticked);
    }
}

TEST(GroupFile, OlderFilesAreReadAsTheyWereWritten)
{
    QTemporaryDir dir;
    struct Row {
        const char* name;
        QByteArray bytes;
        QString firstPath;
        bool firstTicked;
    };
    const Row rows[] = {
        // The legacy code page, whatever the first line holds, no final line end.
        { "legacy.grtsp", QByteArray("qualcosa\r\n1C:\\dati\\Citt\xE0.tsp\r\n0C:\\x.tsp"),
            q("C:\\dati\\Città.tsp"), true },
        // UTF-16 with its byte-order mark, lines ended by LF only, a tick other than 0 or 1.
        { "utf16.grtsp",
            QByteArray("\xFF\xFE")
                + QByteArray(reinterpret_cast<const char*>(
                                 q("V:1.0.0.0\nx/srv/a.tsp\n1/srv/b.tsp\n").utf16()),
                    2 * q("V:1.0.0.0\nx/srv/a.tsp\n1/srv/b.tsp\n").size()),
            q("/srv/a.tsp"), false },
        // A tick that is a character beyond the first plane (two UTF-16 units) goes whole:
        // no half of it is left at the start of the path.
        { "wide_tick.grtsp",
            QByteArray("V:1.0.0.0\r\n\xF0\x9F\x98\x80/srv/a.tsp\r\n1/srv/b.tsp\r\n"),
            q("/srv/a.tsp"), false },
    };
    for (const Row& r : rows) {
        writeFile(dir.filePath(q(r.name)), r.bytes);
        const QList<GroupEntry> read = GroupFile::Read(dir.filePath(q(r.name)));
        ASSERT_EQ(read.size(), 2) << r.name;
        EXPECT_EQ(read[0].path, r.firstPath) << r.name;
        EXPECT_EQ(read[0].ticked, r.firstTicked) << r.name;
    }
    EXPECT_THROW(GroupFile::Read(dir.filePath(q("assente.grtsp"))), plat::FileError);
}

TEST(GroupTSPCore, MissingProjectsAreLeftOutNamedInTheLogAndTheSaveDropsThem)
{
    Bench b;
    QTemporaryDir dir;
    const QString a = dir.filePath(q("a.tsp"));
    const QString c = dir.filePath(q("c.tsp"));
    writeFile(a, "a");
    writeFile(c, "c");
    const QString gone = dir.filePath(q("sparito.tsp"));
    const QString group = dir.filePath(q("g.grtsp"));
    GroupFile::Write(group, { { a, true }, { gone, true }, { c, false } });

    TGroupTSPCore core(&b.pm());
    QStringList recent;
    core.OnGroupFile = [&recent](const QString& f) { recent << f; };
    core.LoadGroup(group);
    ASSERT_EQ(core.Count(), 2);
    EXPECT_EQ(core.Path(0), a);
    EXPECT_EQ(core.Path(1), c);
    EXPECT_FALSE(core.Checked(1));
    EXPECT_EQ(core.GroupFileName, group);
    EXPECT_EQ(recent, QStringList { group });
    EXPECT_TRUE(b.logLines().join(q("\n")).contains(gone))
        << b.logLines().join(q("\n")).toStdString();

    // The arrows keep the ticks; the ends do not move.
    core.SetItemIndex(1);
    core.MoveDown();
    EXPECT_EQ(core.Path(1), c);
    core.MoveUp();
    EXPECT_EQ(core.Path(0), c);
    EXPECT_FALSE(core.Checked(0));
    EXPECT_EQ(core.ItemIndex(), 0);
    core.MoveUp();
    EXPECT_EQ(core.Path(0), c);

    QStringList toMainList;
    b.pm().OnAddFileGroupToMUList = [&](QObject*, const QString& f) { toMainList << f; };
    core.SaveGroup(group);
    b.pm().OnAddFileGroupToMUList = {};
    EXPECT_EQ(toMainList, QStringList { group });
    const QList<GroupEntry> saved = GroupFile::Read(group);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].path, c);
    EXPECT_EQ(saved[1].path, a);
}

class GroupRun : public ::testing::Test {
protected:
    GroupRun()
    {
        first = SampleProject::write(dir.filePath(q("primo")), 8);
        second = SampleProject::write(dir.filePath(q("secondo")), 12);
        core.Add({ first, second });
    }
    int rows(const char* folder) { return SampleProject::destinationRows(dir.filePath(q(folder))); }

    Bench b;
    QTemporaryDir dir;
    QString first;
    QString second;
    TGroupTSPCore core { &b.pm() };
};

TEST_F(GroupRun, EveryTickedProjectRunsIntoItsDestinationAskingNothing)
{
    const QString unticked = SampleProject::write(dir.filePath(q("terzo")), 4);
    core.Add({ unticked });
    core.SetChecked(2, false);
    QStringList status;
    core.OnStatus = [&status](const QString& s) { status << s; };

    const TGroupTSPCore::Outcome out = core.RunChecked();

    EXPECT_EQ(out.chosen, 2);
    EXPECT_EQ(out.ran, 2);
    EXPECT_FALSE(out.stopped);
    EXPECT_TRUE(out.failed.isEmpty()) << out.failed.join(q("\n")).toStdString();
    EXPECT_EQ(rows("primo"), 6);
    EXPECT_EQ(rows("secondo"), 9);
    EXPECT_EQ(rows("terzo"), 0);
    EXPECT_EQ(status, (QStringList { q("Process..sample.tsp"), q("Process..sample.tsp") }));
    EXPECT_TRUE(b.ui->questions().empty());
    EXPECT_TRUE(b.ui->failures().isEmpty()) << b.ui->failures().join(q("\n")).toStdString();
    // The log of the whole group stays, and the flags of an interactive workbench come back.
    const QString log = b.logLines().join(q("\n"));
    EXPECT_TRUE(log.contains(first)) << log.toStdString();
    EXPECT_TRUE(log.contains(second)) << log.toStdString();
    EXPECT_TRUE(log.contains(q("Procedura terminata")));
    EXPECT_FALSE(b.pm().RunByName);
    EXPECT_TRUE(b.pm().AskUser);
    EXPECT_EQ(b.pm().GetProjectFileName(), second);
}

TEST_F(GroupRun, ImportaAttivoOpensAndRunsOnlyTheSelectedProject)
{
    EXPECT_FALSE(core.ImportSelected());
    EXPECT_TRUE(b.pm().GetProjectFileName().isEmpty());
    core.SetItemIndex(1);
    ASSERT_TRUE(core.OpenSelected());
    EXPECT_EQ(b.pm().GetProjectFileName(), second);
    EXPECT_EQ(rows("secondo"), 0);
    ASSERT_TRUE(core.ImportSelected());
    EXPECT_EQ(rows("primo"), 0);
    EXPECT_EQ(rows("secondo"), 9);
}

TEST_F(GroupRun, AStopLetsTheRunningProjectFinishAndStartsNoFurtherOne)
{
    int seen = 0;
    core.OnStatus = [&](const QString&) {
        // The second project is about to open: the user clicks "Annulla".
        if (++seen == 2)
            core.Stop();
    };
    const TGroupTSPCore::Outcome out = core.RunChecked();
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.ran, 1);
    EXPECT_EQ(rows("primo"), 6);
    EXPECT_EQ(rows("secondo"), 0);
    EXPECT_TRUE(TGroupTSPCore::OutcomeText(out).contains(q("1")));

    // The workbench's stop button during a project ends the group after it, too.
    core.OnStatus = {};
    b.pm().OnEndImport = [this](QObject*) { b.pm().StopImport2 = true; };
    const TGroupTSPCore::Outcome again = core.RunChecked();
    b.pm().OnEndImport = {};
    EXPECT_TRUE(again.stopped);
    EXPECT_EQ(again.ran, 1);
    EXPECT_EQ(rows("secondo"), 0);
}

TEST_F(GroupRun, AFailedProjectIsNamedAndTheNextOneStillRuns)
{
    // The first project's destination table is gone: its run fails.
    QFile::remove(dir.filePath(q("primo/sample.sqlite")));
    const TGroupTSPCore::Outcome out = core.RunChecked();
    EXPECT_EQ(out.ran, 1);
    ASSERT_EQ(out.failed.size(), 1);
    EXPECT_TRUE(out.failed.front().startsWith(q("sample.tsp: ")))
        << out.failed.front().toStdString();
    EXPECT_EQ(rows("secondo"), 9);
    EXPECT_TRUE(TGroupTSPCore::OutcomeText(out).contains(out.failed.front()));

    // A project that cannot be opened ends the run, and the flags still come back.
    QFile::remove(second);
    EXPECT_THROW(core.RunChecked(), plat::Error);
    EXPECT_FALSE(b.pm().RunByName);
    EXPECT_TRUE(b.pm().AskUser);
    EXPECT_FALSE(core.Running());
}

} // namespace grouptest
