// A project of two phases (two delimited files into one SQLite table) run as a sequence: by
// name through the start button, and by the scheduler service's entry; a kind-48 rule of the
// first phase empties the destination once, before the first phase, and a first phase that
// fails gives the emptied rows back.

#include "RunBench.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/ValueListSink.h"
#include "platform/rtl/Error.h"
#include "project/core/RowCipher.h"
#include "project/core/RuleListModel.h"

#include <QFile>

using namespace runtest;

namespace runsequencetest {

namespace {

// Builds a two-phase project with one manager, saves it to a file and runs it with another.
// writeProject uses its own sides, models and manager, so the runner shares nothing with it but
// the project file, the CSV files and the SQLite database. A test writes a.csv and b.csv first,
// then the project, then starts the runner through one of its entries, and judges the outcome by
// the keys ids() reads back from the table.
class Sequence : public ::testing::Test {
protected:
    Sequence()
    {
        // The key is set through a static call and so outlives the fixture; the destructor
        // replaces it so that the next test does not inherit it.
        RowCipher::setKey(QByteArray(32, 's'));
        db = dir.filePath(qs("seq.sqlite"));
        plat::Connection c;
        c.setDriverName(qs("SQLite"));
        c.setParamValue(qs("Database"), db);
        c.Open();
        c.ExecSQL(qs("CREATE TABLE CLIENTI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"));
        // Key 9 is in neither CSV file, so its presence in ids() shows whether the table was
        // emptied, and whether an emptying was undone.
        c.ExecSQL(qs("INSERT INTO CLIENTI (ID, NOME) VALUES (9, 'Vecchio')"));
        // ids() and the runs use other connections, which see this row only once it is committed.
        if (c.InTransaction())
            c.Commit();

        runner.SetImporter(&org.imp, &dest.imp, nullptr);
        runner.SetComboImportazioni(&combo);
        runner.SetListBoxRegole(&list);
        runner.CreateProjectTables();
        runner.MemoInfo = &log;
        runner.ValueListEditor = &params;
    }
    ~Sequence() override
    {
        // The destructor body runs before the members are destroyed, so the runner is already cut
        // off from the log when its own destruction begins.
        runner.MemoInfo = nullptr;
        RowCipher::setKey({});
    }

    // ASSERT_TRUE needs a void function and leaves only this helper: after a failed open the test
    // goes on, already marked as failed.
    void writeFile(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(qs(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The project: phase "Prima" imports a.csv, phase "Seconda" b.csv, both into CLIENTI;
    // the first phase has the emptying rule when asked.
    void writeProject(bool emptyRule)
    {
        Side o { "ImporterOrg", tlOrigine };
        Side d { "ImporterDest", tlDestinazione };
        ChoiceListModel phases;
        RuleListModel rules;
        TImportManager pm;
        pm.SetImporter(&o.imp, &d.imp, nullptr);
        pm.SetComboImportazioni(&phases);
        pm.SetListBoxRegole(&rules);
        pm.CreateProjectTables();
        o.kind("CSV,TXT");
        d.kind("SQLLite Native");
        // The list order is the phase order of the saved project. The names are in capitals while
        // the tests write a.csv and b.csv, so on a case-sensitive disk the origin must be found
        // regardless of case.
        for (const auto& [phase, file] :
            { std::pair { "Prima", "A.CSV" }, { "Seconda", "B.CSV" } }) {
            ASSERT_TRUE(pm.NewImport(qs(phase)));
            o.imp.PathDatabase = dir.path();
            o.imp.TableName = qs(file);
            d.imp.PathDatabase = db;
            d.imp.TableName = qs("CLIENTI");
            d.imp.Connection->setParamValue(qs("Database"), db);
            // Only "Prima" gets the rule. Were the table emptied again before "Seconda", the rows
            // of a.csv would be lost and ids() would give 3 alone.
            if (emptyRule && qs(phase) == qs("Prima"))
                pm.AddMacroRegola(kindNumber(RuleKind::EmptyDestinationMulti),
                    qs("Svuota tabella destinazione"), pm.ColorMacroRegole);
            pm.AddRegola(qs("ID"), qs("ID"), QString(), false);
            pm.AddRegola(qs("NOME"), qs("NOME"), QString(), false);
            // Each phase is stored before the next pass starts a new one on the same pair of
            // importers.
            pm.SaveCurImport(qs(phase));
        }
        project = dir.filePath(qs("seq.tsp"));
        pm.SetProjectFileName(project);
        ASSERT_TRUE(pm.Save(false, true));
    }
    // Opens a fresh connection on each call, so it sees what the run committed and not what is
    // still pending in the runner's connection.
    QStringList ids()
    {
        plat::Connection c;
        c.setDriverName(qs("SQLite"));
        c.setParamValue(qs("Database"), db);
        c.Open();
        QStringList out;
        for (const QVariantList& row : c.queryRows(qs("SELECT ID FROM CLIENTI ORDER BY ID")))
            out << row.value(0).toString();
        return out;
    }
    QString text() const { return log.FullList().join(QLatin1Char('\n')); }

    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    QString db;
    QString project;
    Side org { "ImporterOrg", tlOrigine };
    Side dest { "ImporterDest", tlDestinazione };
    ChoiceListModel combo;
    RuleListModel list;
    Lines params;
    TMemoReport log;
    // Declared last and so destroyed first, while the sides, models and log it was given pointers
    // to still exist.
    TImportManager runner;
};

TEST_F(Sequence, ByNameTheEmptyRuleOfTheFirstPhaseEmptiesOnceBeforeIt)
{
    writeFile("a.csv", "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
    writeFile("b.csv", "ID;NOME\r\n3;Carla\r\n");
    writeProject(true);
    runner.ExecuteProject(project, QString());
    EXPECT_FALSE(runner.RunFailed) << runner.RunError.toStdString() << text().toStdString();
    // Row 9 is gone, so the table was emptied; 1 and 2 are still there beside 3, so it was not
    // emptied again between the phases.
    EXPECT_EQ(ids(), (QStringList { qs("1"), qs("2"), qs("3") })) << text().toStdString();
}

TEST_F(Sequence, WithoutTheRuleTheDestinationKeepsItsRows)
{
    writeFile("a.csv", "ID;NOME\r\n1;Anna\r\n");
    writeFile("b.csv", "ID;NOME\r\n3;Carla\r\n");
    writeProject(false);
    runner.ExecuteProject(project, QString());
    EXPECT_FALSE(runner.RunFailed) << runner.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(ids(), (QStringList { qs("1"), qs("3"), qs("9") }));
}

TEST_F(Sequence, ServiceEntryEmptiesBeforeTheFirstPhase)
{
    writeFile("a.csv", "ID;NOME\r\n1;Anna\r\n");
    writeFile("b.csv", "ID;NOME\r\n3;Carla\r\n");
    writeProject(true);
    // This entry takes no project name: the project is opened beforehand by OpenProjectName, with
    // asking already turned off.
    runner.AskUser = false;
    runner.OpenProjectName(project, QString());
    QStringList lines;
    runner.ImportaDaService(lines);
    EXPECT_EQ(ids(), (QStringList { qs("1"), qs("3") })) << text().toStdString();
    // The whole list is compared, so an extra line, a missing one or a phase out of order fails
    // the test.
    EXPECT_EQ(lines,
        (QStringList { qs("Start >> Prima"), qs("End >> Prima"), qs("Start >> Seconda"),
            qs("End >> Seconda") }));
}

TEST_F(Sequence, FirstPhaseThatFailsGivesTheEmptiedRowsBack)
{
    // The second row repeats key 1, which the table's primary key refuses after the emptying and
    // the first insert have been done.
    writeFile("a.csv", "ID;NOME\r\n1;Anna\r\n1;Doppio\r\n");
    writeFile("b.csv", "ID;NOME\r\n3;Carla\r\n");
    writeProject(true);
    runner.ExecuteProject(project, QString());
    EXPECT_TRUE(runner.RunFailed);
    // Three things in one value: 9 is back, so the emptying was undone; 1 is absent, so Anna's
    // insert was undone with it; 3 is absent, so the second phase left nothing in the table.
    EXPECT_EQ(ids(), QStringList { qs("9") }) << text().toStdString();
}

} // namespace

} // namespace runsequencetest
