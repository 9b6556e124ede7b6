// Runs nobody watches: the sample project opened by name and run through every phase, the
// scheduler service's entry, run-list entries (a project, a program, a bad entry) and the
// flags they put back.

#include "RunBench.h"

#include "endpoints/core/ValueListSink.h"
#include "engine/core/SampleProject.h"
#include "engine/core/UnattendedProject.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"
#include "project/core/RowCipher.h"
#include "project/core/RuleListModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace runtest;

namespace rununattendedtest {

namespace {

class Unattended : public ::testing::Test {
protected:
    Unattended()
    {
        RowCipher::setKey(QByteArray(32, 'r'));
        project = SampleProject::write(dir.path(), 8);
    }
    ~Unattended() override { RowCipher::setKey({}); }

    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    QString project;
};

TEST_F(Unattended, SampleProjectRunsByNameIntoSqlite)
{
    QStringList log;
    UnattendedProject run;
    ASSERT_NO_THROW(run.run(project, QString(), log)) << log.join(qs("\n")).toStdString();
    // Customers 4 and 8 have no city and are turned away.
    EXPECT_EQ(SampleProject::destinationRows(dir.path()), 6) << log.join(qs("\n")).toStdString();
    EXPECT_TRUE(log.contains(qs("Apertura fase[Clienti] ")));
    EXPECT_TRUE(log.contains(qs("Avvio fase[Clienti] ")));
    EXPECT_TRUE(
        log.contains(qs("Clienti Elaborati:8 Importare n.6 Updating:0 deleting:0 discarded:2")))
        << log.join(qs("\n")).toStdString();
    EXPECT_TRUE(ui->questions().empty());

    // A second run empties the destination first (kind 5), so it gives the same table.
    QStringList again;
    UnattendedProject second;
    ASSERT_NO_THROW(second.run(project, QString(), again));
    EXPECT_EQ(SampleProject::destinationRows(dir.path()), 6);
    EXPECT_TRUE(again.contains(qs("Cancellati: 6"))) << again.join(qs("\n")).toStdString();
}

// The origin file is gone and its folder holds another table: the run fails naming the
// missing file, and the other file is not imported in its place.
TEST_F(Unattended, AMissingOriginFileFailsTheRunAndNoOtherFileIsTaken)
{
    const QString origin = dir.filePath(qs("clienti.csv"));
    ASSERT_TRUE(QFile::remove(origin));
    {
        QFile f(dir.filePath(qs("altri.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n");
    }
    QStringList log;
    UnattendedProject run;
    try {
        run.run(project, QString(), log);
        ADD_FAILURE() << "the run succeeded: " << log.join(qs("\n")).toStdString();
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains(qs("clienti"), Qt::CaseInsensitive)
            || log.join(qs("\n")).contains(qs("clienti"), Qt::CaseInsensitive))
            << e.message().toStdString() << "\n"
            << log.join(qs("\n")).toStdString();
    }
    EXPECT_LE(SampleProject::destinationRows(dir.path()), 0) << log.join(qs("\n")).toStdString();
    // Nobody is there to choose another table, so nobody is asked to.
    for (const auto& q : ui->questions())
        EXPECT_NE(q.text, qs("TReselecTable"));
}

TEST_F(Unattended, ProjectThatCannotOpenIsReportedAsNotRun)
{
    QStringList log;
    UnattendedProject run;
    const QString missing = dir.filePath(qs("nessuno.tsp"));
    try {
        run.run(missing, QString(), log);
        FAIL() << "no error";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(
            e.message().startsWith(qs("il progetto ") + missing + qs(" non è stato eseguito: ")))
            << e.message().toStdString();
    }
}

TEST_F(Unattended, PhaseThatFailsMakesTheRunFailRollsBackAndRestoresTheFlags)
{
    // Two customers with the same key: the phase fails at the second one.
    {
        QFile f(dir.filePath(qs("clienti.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID;NOME;CITTA\r\n1;Anna;Roma\r\n1;Bruno;Pisa\r\n");
    }
    Side org { "ImporterOrg", tlOrigine };
    Side dest { "ImporterDest", tlDestinazione };
    ChoiceListModel combo;
    RuleListModel list;
    TMemoReport log;
    TImportManager pm;
    pm.SetImporter(&org.imp, &dest.imp, nullptr);
    pm.SetComboImportazioni(&combo);
    pm.SetListBoxRegole(&list);
    pm.CreateProjectTables();
    pm.MemoInfo = &log;
    QStringList lines;
    bool ok = true;
    try {
        ok = pm.RunProjectUnattended(project, QString(), &lines);
    } catch (const plat::Error&) {
        ok = false;
    }
    pm.MemoInfo = nullptr;
    EXPECT_FALSE(ok);
    EXPECT_EQ(lines.filter(qs("[E102] Exception [")).size(), 1)
        << lines.join(qs("\n")).toStdString();
    EXPECT_TRUE(pm.AskUser);
    EXPECT_TRUE(pm.AskPassword);
    EXPECT_FALSE(pm.RunByName);
}

TEST_F(Unattended, RunListEntriesProjectProgramAndBadEntry)
{
    Side org { "ImporterOrg", tlOrigine };
    Side dest { "ImporterDest", tlDestinazione };
    ChoiceListModel combo;
    RuleListModel list;
    TMemoReport log;
    Lines params;
    TImportManager pm;
    pm.SetImporter(&org.imp, &dest.imp, nullptr);
    pm.SetComboImportazioni(&combo);
    pm.SetListBoxRegole(&list);
    pm.CreateProjectTables();
    pm.MemoInfo = &log;
    pm.ValueListEditor = &params;

    // An empty entry does nothing.
    EXPECT_TRUE(pm.ExecuteProjectSchedule(QString(), QString()));

    // A program is started without a shell: a name with shell syntax is just a missing file.
    const QString marker = dir.filePath(qs("made-by-shell"));
    EXPECT_FALSE(pm.ExecuteProjectSchedule(
        dir.filePath(qs("x $(touch ")) + marker + qs(").EXE;FILE=x.csv"), QString()));
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(params.lines(), QStringList { qs("FILE=x.csv") });

    // The project entry runs, logs its two lines and writes process.txt beside the project.
    EXPECT_TRUE(pm.ExecuteProjectSchedule(project, QString()));
    EXPECT_FALSE(pm.RunFailed) << pm.RunError.toStdString();
    EXPECT_EQ(SampleProject::destinationRows(dir.path()), 6);
    ASSERT_EQ(pm.ReportList().size(), 2);
    EXPECT_TRUE(pm.ReportList()[0].startsWith(project + qs(" open")));
    EXPECT_TRUE(pm.ReportList()[1].startsWith(project + qs(" success ")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(qs("process.txt"))));
    EXPECT_TRUE(params.lines().isEmpty());
    EXPECT_TRUE(pm.AskUser);
    EXPECT_FALSE(pm.Importazione_hide());

    // A bad entry (no such project) throws and leaves the flags as they were.
    EXPECT_THROW(pm.ExecuteProjectSchedule(dir.filePath(qs("manca.tsp;FILE=a.csv")), QString()),
        plat::Error);
    EXPECT_TRUE(pm.AskUser);
    EXPECT_FALSE(pm.Importazione_hide());
    EXPECT_TRUE(ui->questions().empty());
    pm.MemoInfo = nullptr;
    pm.ValueListEditor = nullptr;
}

TEST_F(Unattended, ReportOfAnAllPhasesRunGoesToThePrivateTemporaryFolder)
{
    Side org { "ImporterOrg", tlOrigine };
    Side dest { "ImporterDest", tlDestinazione };
    TMemoReport log;
    TImportManager pm;
    pm.SetImporter(&org.imp, &dest.imp, nullptr);
    pm.CreateProjectTables();
    pm.MemoInfo = &log;
    pm.ReportToFile = true;
    EXPECT_TRUE(pm.RunProjectUnattended(project, QString(), nullptr));
    pm.MemoInfo = nullptr;
    EXPECT_TRUE(pm.LastReportFile.startsWith(plat::Folders::tempDir()))
        << pm.LastReportFile.toStdString();
    EXPECT_TRUE(pm.LastReportFile.endsWith(qs("/~sample.TXT")));
    QFile f(pm.LastReportFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(qs("Clienti Elaborati:8")));
    EXPECT_EQ(pm.FileReport, nullptr);
}

TEST_F(Unattended, ServiceEntryWritesStartAndEndLinesAroundEachPhase)
{
    Side org { "ImporterOrg", tlOrigine };
    Side dest { "ImporterDest", tlDestinazione };
    TImportManager pm;
    pm.SetImporter(&org.imp, &dest.imp, nullptr);
    pm.CreateProjectTables();
    pm.AskUser = false;
    pm.OpenProjectName(project, QString());
    QStringList log;
    pm.ImportaDaService(log);
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.first(), qs("Start >> Clienti"));
    EXPECT_EQ(log.last(), qs("End >> Clienti"));
    EXPECT_EQ(SampleProject::destinationRows(dir.path()), 6);
}

} // namespace

} // namespace rununattendedtest
