// The statements a phase runs before its first record and after its last (kinds 38 and 39)
// on real endpoints, and the end of a run into a remote table (its save lines, kind 55, a
// run without a remote-table client).

#include "RunBench.h"

#include "endpoints/OpenSaveSupport.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/db/DataSet.h"

#include <QFile>

using namespace runtest;

namespace runqueriestest {

namespace {

// Runs whole imports through `pm.Importa` and checks the outcome in three places: the
// destination's rows, the source or written file, and the order of the log lines. The fixtures
// write a small CSV origin and open a destination, which is a scratch SQLite table or a scripted
// remote table. Each test then adds copy rules and, in most cases, one query or apply rule before
// the run. Rows and files that a run should find must be in place before the endpoint that reads
// them is opened.
const QChar k4(0x0004);

QString fileText(const QString& file)
{
    // A file that can't be opened reads as an empty string, so a check for expected content fails
    // instead of passing.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class Queries : public RunTest {
protected:
    void open(const QByteArray& csv)
    {
        writeFile("clienti.csv", csv);
        org.csv(dir.path(), qs("CLIENTI.CSV"));
        dest.database("SQLLite Native", db, std::nullopt, table.name);
        copy("ID", "ID");
        copy("NOME", "NOME");
    }
    // The lines that follow the first line equal to after.
    QStringList linesAfter(const QString& after, int count) const
    {
        const QStringList all = lines();
        const qsizetype at = all.indexOf(after);
        // Without this guard a missing line (-1) would make `mid(0, count)` return the start of
        // the log, as if it had been found there.
        return at < 0 ? QStringList() : all.mid(at + 1, count);
    }
    // Must stay declared before `table`, whose initializer reads it; members are initialized in
    // declaration order.
    QString db = path("dest.sqlite");
    ScratchTable table { qs("SQLite"), db, std::nullopt,
        qs("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40)") };
};

TEST_F(Queries, StartQueryRunsOnTheDestinationBeforeTheFirstRecord)
{
    table.exec(qs("INSERT INTO ") + table.quoted() + qs(" (ID, NOME) VALUES (7, 'Vecchio')"));
    open("ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
    // The stored form keeps its line breaks as U+0003.
    const QString stored = qs("DELETE FROM ") + table.quoted() + QChar(0x0003) + qs("WHERE ID = 7");
    rule(kindNumber(RuleKind::StartQuery), " ", " ", params({ stored }));
    pm.Importa(false, false, nullptr);

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    // Had the delete not run, Vecchio (ID 7) would still be in the table as a third name.
    EXPECT_EQ(table.column("NOME", "ID"), (QStringList { qs("Anna"), qs("Bruno") }));
    // The log shows the statement as executed: the stored U+0003 has become a CR LF line break.
    EXPECT_EQ(linesAfter(qs("Controllo Macro Regole"), 2),
        (QStringList {
            qs("Start Query"), qs("DELETE FROM ") + table.quoted() + qs("\r\nWHERE ID = 7") }))
        << text().toStdString();
}

// The start query belongs to the run's transaction: a run that fails takes it back too.
TEST_F(Queries, FailedRunTakesTheStartQueryBack)
{
    table.exec(qs("INSERT INTO ") + table.quoted() + qs(" (ID, NOME) VALUES (7, 'Vecchio')"));
    // The second record repeats ID 1 and breaks the primary key, so the run fails after the start
    // query has already deleted row 7.
    open("ID;NOME\r\n1;Anna\r\n1;Doppio\r\n");
    rule(kindNumber(RuleKind::StartQuery), " ", " ",
        params({ qs("DELETE FROM ") + table.quoted() }));
    pm.Importa(false, false, nullptr);

    EXPECT_TRUE(pm.RunFailed);
    // Vecchio alone proves both halves of the rollback: the deleted row is back and Anna, inserted
    // before the failure, is gone.
    EXPECT_EQ(table.column("NOME", "ID"), QStringList { qs("Vecchio") });
}

TEST_F(Queries, StartQueryOnTheOriginChangesOnlyTheRunsCopy)
{
    open("ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
    // The second token "1" sends a start query to the origin. End queries use the opposite value:
    // there "0" selects the origin.
    rule(kindNumber(RuleKind::StartQuery), " ", " ",
        params({ qs("UPDATE CLIENTI SET NOME = 'Bea' WHERE ID = 2"), qs("1") }));
    pm.Importa(false, false, nullptr);

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    // Bea reaches the destination because the update ran before record 2 was read, while the CSV
    // on disk still says Bruno.
    EXPECT_EQ(table.column("NOME", "ID"), (QStringList { qs("Anna"), qs("Bea") }));
    EXPECT_EQ(fileText(path("clienti.csv")), qs("ID;NOME\r\n1;Anna\r\n2;Bruno\r\n"));
}

TEST_F(Queries, EndQueryReplacesTheFirstMarkersByQuotedNames)
{
    open("ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
    // No second token: the destination runs it.
    rule(kindNumber(RuleKind::EndQuery), " ", " ",
        params({ qs("UPDATE #DEST# SET CITTA = '#DEST#' WHERE NOME <> '#ORG#' OR '#ORG#' = ''") }));
    pm.Importa(false, false, nullptr);

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    // Both rows match, since no NOME equals the text '"CLIENTI"'. The second #DEST# is not
    // replaced, so it is stored as plain text.
    EXPECT_EQ(table.column("CITTA", "ID"), (QStringList { qs("#DEST#"), qs("#DEST#") }));
    // Only the first #DEST# and the first #ORG# are replaced, even when the marker sits inside a
    // string literal.
    const QString ran = qs("UPDATE ") + table.quoted()
        + qs(" SET CITTA = '#DEST#' WHERE NOME <> '\"CLIENTI\"' OR '#ORG#' = ''");
    const QStringList all = lines();
    const qsizetype at = all.indexOf(ran);
    // Stops here when the statement was not logged; with -1 the checks below would compare the
    // log's first lines.
    ASSERT_GE(at, 0) << text().toStdString();
    // An end query logs its statement first and its title after it, the reverse of a start query.
    EXPECT_EQ(all.value(at + 1), qs("End Query"));
    // The end query comes after the records and before the summary.
    EXPECT_TRUE(all.value(at + 2).startsWith(qs("P1 Elaborati:2 ")));
}

TEST_F(Queries, EndQueryOnTheOriginRunsOverItsTable)
{
    open("ID;NOME\r\n1;Anna\r\n2;Bruno\r\n3;Carla\r\n");
    rule(kindNumber(RuleKind::EndQuery), " ", " ",
        params({ qs("DELETE FROM #ORG# WHERE ID > 1"), qs("0") }));
    pm.Importa(false, false, nullptr);

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(table.column("ID", "ID"), (QStringList { qs("1"), qs("2"), qs("3") }));
    bool isMemory = false;
    // All three records were copied before the delete ran, so only the opened origin table shrinks
    // to one row; the file keeps Carla.
    EXPECT_EQ(org.imp.GetDB(isMemory)->RecordCount(), 1);
    EXPECT_TRUE(fileText(path("clienti.csv")).contains(qs("Carla")));
}

TEST_F(Queries, FailingEndQueryFailsTheRunAndLeavesTheTableAsItWas)
{
    open("ID;NOME\r\n1;Anna\r\n");
    // The scratch table has no NOSUCH column, so the statement fails after Anna has been imported.
    rule(kindNumber(RuleKind::EndQuery), " ", " ",
        params({ qs("UPDATE #DEST# SET NOSUCH = 1"), qs("1") }));
    pm.Importa(false, false, nullptr);

    EXPECT_TRUE(pm.RunFailed);
    // The end query shares the fate of the records: its failure takes back the row already
    // inserted.
    EXPECT_TRUE(table.column("ID", "ID").isEmpty());
    EXPECT_EQ(linesStarting(qs("SQL ")).size(), 1) << text().toStdString();
    EXPECT_EQ(linesStarting(qs("[P1] Importazione non riuscita: ")).size(), 1);
    EXPECT_TRUE(linesStarting(qs("P1 Elaborati:")).isEmpty());
}

// A destination file: the end query works on the imported rows before they are written.
TEST_F(RunTest, EndQueryOnADestinationFileChangesWhatIsWritten)
{
    writeFile("clienti.csv", "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
    org.csv(dir.path(), qs("CLIENTI.CSV"));
    // The header line alone gives the destination its two fields, with no rows.
    writeFile("out.csv", "ID;NOME\r\n");
    dest.csv(dir.path(), qs("OUT.CSV"));
    copy("ID", "ID");
    copy("NOME", "NOME");
    rule(kindNumber(RuleKind::EndQuery), " ", " ",
        params({ qs("UPDATE #DEST# SET NOME = upper(NOME) WHERE ID = 2") }));
    pm.Importa(false, false, nullptr);

    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    const QString written = fileText(path("out.csv"));
    EXPECT_TRUE(written.contains(qs("Anna"))) << written.toStdString();
    // The origin holds "Bruno", so the capitals can only come from the query, run before the file
    // was written.
    EXPECT_TRUE(written.contains(qs("BRUNO"))) << written.toStdString();
    // For a file destination #DEST# becomes the quoted file name without its extension.
    EXPECT_TRUE(lines().contains(qs("UPDATE \"OUT\" SET NOME = upper(NOME) WHERE ID = 2")))
        << text().toStdString();
}

// ---- A remote-table destination ----

class RemoteDest : public RunTest {
protected:
    void open()
    {
        writeFile("clienti.csv", "ID;NOME\r\n7;Anna\r\n8;Bruno\r\n");
        org.csv(dir.path(), qs("CLIENTI.CSV"));
        dest.kind("REST BRENVALE");
        dest.imp.ListTable->Add(qs("Clienti"));
        dest.imp.TableName = qs("Clienti");
        // A failed assertion only leaves this helper, not the calling test, which would go on to
        // its run.
        ASSERT_TRUE(dest.imp.OpenTableR(qs("Clienti"), -1)) << dest.imp.OpenError.toStdString();
        copy("ID", "ID");
        copy("NOME", "NOME");
    }
    // Supplies the scripted remote end for tests on this fixture. The last test uses plain
    // `RunTest` so that it has none.
    opensave::ScopedRemote remote;
};

TEST_F(RemoteDest, SaveLinesAreWrittenAlsoInASilentRun)
{
    opensave::fillCustomers(*remote.script->rows, { qs("Rossi") });
    open();
    for (const bool silent : { false, true }) {
        log.ClearR();
        // The counter adds up over runs, so it is reset to check one post for each pass.
        remote.script->posts = 0;
        pm.SetImportazioneHide(silent);
        pm.Importa(false, false, nullptr);
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
        const QStringList all = lines();
        const qsizetype at = all.indexOf(qs("Salvataggio sul server REST in corso...."));
        ASSERT_GE(at, 0) << text().toStdString();
        EXPECT_TRUE(all.value(at + 1).startsWith(qs("posted "))) << text().toStdString();
        EXPECT_EQ(all.value(at + 2), qs("Fine salvataggio sul server REST"));
        EXPECT_EQ(remote.script->posts, 1);
    }
    pm.SetImportazioneHide(false);
}

TEST_F(RemoteDest, ApplyRuleSendsThePendingChangesAgainAtTheEnd)
{
    opensave::fillCustomers(*remote.script->rows, { qs("Rossi") });
    open();
    rule(kindNumber(RuleKind::ApplyRestUpdates), "Applica modifiche", " ", qs(" "));
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    // A run without this rule posts once, as the test above shows; the rule adds the second post.
    EXPECT_EQ(remote.script->posts, 2);
    EXPECT_EQ(remote.script->posted, qs("Clienti|"));
}

TEST_F(RunTest, RemoteDestinationWithoutAClientFailsTheRun)
{
    writeFile("clienti.csv", "ID;NOME\r\n7;Anna\r\n");
    org.csv(dir.path(), qs("CLIENTI.CSV"));
    dest.kind("REST BRENVALE");
    dest.imp.ListTable->Add(qs("Clienti"));
    // The table is only named, not opened, so the lack of a client first shows up in the run
    // itself.
    dest.imp.TableName = qs("Clienti");
    copy("ID", "ID");
    rule(kindNumber(RuleKind::ApplyRestUpdates), "Applica modifiche", " ", qs(" "));
    pm.Importa(false, false, nullptr);

    EXPECT_TRUE(pm.RunFailed);
    EXPECT_TRUE(pm.RunError.contains(qs("client delle tabelle remote")))
        << pm.RunError.toStdString();
    // The run ends before its summary line is written.
    EXPECT_TRUE(linesStarting(qs("P1 Elaborati:")).isEmpty()) << text().toStdString();
}

} // namespace

} // namespace runqueriestest
