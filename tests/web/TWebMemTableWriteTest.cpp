// The remote table as a destination against the tests' remote-table server: the row marks
// kept while rows are edited, inserted and deleted, the change set, the posts in each form
// read back from the server's SQLite file, the catalogue and sequence commands, statements
// and profiles, and every failure told as one.

#include "common/RemoteTableServer.h"
#include "common/TestSupport.h"
#include "platform/db/Field.h"
#include "platform/rtl/Error.h"
#include "web/core/RemoteTableFields.h"
#include "web/core/RemoteTableRequest.h"
#include "web/core/TAES256.h"
#include "web/core/TWebMemTable.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace twebmemtablewritetest {

using remoteserver::RemoteTableServer;
using testsupport::q;

// Joins a server over a SQLite file in a temporary folder with the table under test. A test fills
// the file with items(), reads it through the table with open(), edits, posts, and then compares
// serverRows(), which asks the SQLite file directly, with what the table believes. Most checks
// read the table's current row, so the cursor position matters: locate() and setLabel() leave it
// on the row asked for, marked() leaves it at the end.
struct Bench {
    Bench()
        : server(dir.filePath(q("remote.db")))
    {
        table.FitsRest(server.connection(), QString());
        // The table keeps a pointer to this cipher, so open() can change its type and key later
        // and the table sees it.
        table.bDES = &cipher;
    }
    // items: ids 1..n, label "n<id>", qty id * 10.
    void items(int n)
    {
        server.exec(
            q("CREATE TABLE items (id INTEGER PRIMARY KEY, label VARCHAR(20), qty INTEGER)"));
        QSqlDatabase db = server.db();
        // One transaction for the whole fill: outside it SQLite commits each insert by itself,
        // which is slow for the 450 rows of the block test.
        db.transaction();
        QSqlQuery ins(db);
        // Prepared once and run n times; the bound values start again from the first placeholder
        // after each exec().
        ins.prepare(q("INSERT INTO items VALUES (?, ?, ?)"));
        for (int i = 1; i <= n; ++i) {
            ins.addBindValue(i);
            ins.addBindValue(QStringLiteral("n%1").arg(i));
            ins.addBindValue(i * 10);
            ins.exec();
        }
        db.commit();
    }
    // compress and packed choose the form of the traffic: neither is the block form, compress
    // alone is JSON, both is the packed form. A failed assertion here returns from open() only, so
    // the calling test goes on with an unopened table.
    void open(bool compress, bool packed = false)
    {
        cipher.Type = packed ? TAES256Type::t256CompressCript : TAES256Type::t256None;
        cipher.SetKey(q("remote phrase"));
        // Read back from the cipher after SetKey(), so that both ends work with the same key. The
        // plain forms leave the server's phrase empty.
        server.passPhrase = packed ? cipher.Key() : QString();
        table.Compress = compress;
        table.TipoLista = 1;
        table.Chiave = q("id");
        table.SQL = QStringList { q("SELECT * FROM items ORDER BY id") };
        ASSERT_TRUE(table.wGet(true)) << table.LastError.toStdString();
    }
    // The server's rows as "id:label:qty", by id.
    QStringList serverRows()
    {
        // A NULL column gives an empty text, so a row inserted without a quantity reads
        // "10:dieci:".
        QSqlQuery r(server.db());
        r.exec(q("SELECT id, label, qty FROM items ORDER BY id"));
        QStringList out;
        while (r.next())
            out << QStringLiteral("%1:%2:%3")
                       .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
        return out;
    }
    bool locate(int id) { return table.Locate(q("id"), id); }
    // The mark of the current row: 0 untouched, 1 edited, 2 inserted. The value 3, deleted, is met
    // in ChangeTable, since a deleted row has left the table itself.
    int state() { return table.FieldByName(remotetable::editStateField())->AsInteger(); }
    // One digit per column in field order, 1 where the value was changed: with id, label, qty, a
    // new label gives "010".
    QString mask() { return table.FieldByName(remotetable::editMaskField())->AsString(); }
    // The cursor stays on the row after Post(), so state() and mask() can be read straight away.
    // If the id is not found, the assertion leaves this helper but not the test.
    void setLabel(int id, const QString& label)
    {
        ASSERT_TRUE(locate(id));
        table.Edit();
        table.FieldByName(q("label"))->setAsString(label);
        table.Post();
    }
    // Counts the rows of the table that still wait to be posted. Deleted rows are not among them;
    // tests look for those in ChangeTable.
    int marked()
    {
        int n = 0;
        for (table.First(); !table.Eof(); table.Next())
            n += state() > 0 ? 1 : 0;
        return n;
    }
    // Copies the matching requests out of the server's log, so the result stays valid while
    // further requests are logged. The method is compared too, which keeps a GET out.
    QList<remoteserver::Request> posts(const QString& command)
    {
        QList<remoteserver::Request> out;
        for (const remoteserver::Request& r : server.received)
            if (r.method == "POST" && r.command == command)
                out << r;
        return out;
    }

    // The order counts: the server's path comes from dir, so dir must be built first, and the
    // table, which points at the cipher, must be destroyed before it.
    QTemporaryDir dir;
    RemoteTableServer server;
    TAES256 cipher;
    TWebMemTable table;
};

// The refusal travels with status 200, so it can be told from a success by the RESULT text alone.
// The text goes into the JSON as it is and must hold no quote or backslash. The optional return
// type lets an intercept return the answer directly.
std::optional<httppeer::Answer> refuse(const char* why)
{
    return httppeer::Answer { 200, QByteArray("[{\"RESULT\":\"error: ") + why + "\"}]",
        { { "Content-Type", "application/json" } } };
}

// Takes one row through each kind of change, then checks which of them PreparePostTable() gathers
// and with which columns.
TEST(RemoteTableChanges, EveryRowStateReachesTheChangeSet)
{
    Bench b;
    b.items(5);
    b.open(false);
    b.setLabel(2, q("due"));
    EXPECT_EQ(b.state(), 1);
    EXPECT_EQ(b.mask(), q("010"));
    // An edit that changed nothing is marked, and not copied.
    ASSERT_TRUE(b.locate(3));
    b.table.Edit();
    b.table.Post();
    EXPECT_EQ(b.state(), 1);
    EXPECT_EQ(b.mask(), q("000"));
    b.table.Append();
    b.table.FieldByName(q("id"))->setAsInteger(10);
    b.table.FieldByName(q("qty"))->setAsInteger(7);
    b.table.Post();
    EXPECT_EQ(b.state(), 2);
    // The label was never set, so its digit stays 0 between those of id and qty.
    EXPECT_EQ(b.mask(), q("101"));
    ASSERT_TRUE(b.locate(4));
    b.table.Delete();
    // A new row deleted before any post leaves no trace.
    b.table.Append();
    b.table.FieldByName(q("id"))->setAsInteger(11);
    b.table.Post();
    b.table.Delete();
    // Just the deleted row 4 is here yet: a deletion is recorded at once, while edited and new
    // rows stay in the table until PreparePostTable() copies them.
    ASSERT_EQ(b.table.ChangeTable->RecordCount(), 1);

    b.table.PreparePostTable(q("id"));
    // Copying a row into the change set also clears its mark in the table.
    EXPECT_EQ(b.marked(), 0);
    plat::MemTable& c = *b.table.ChangeTable;
    QStringList set;
    for (c.First(); !c.Eof(); c.Next())
        set << QStringLiteral("%1 %2 %3 %4")
                   .arg(c.FieldByName(q("id"))->AsString(), c.FieldByName(q("label"))->AsString(),
                       c.FieldByName(q("qty"))->AsString(),
                       c.FieldByName(remotetable::editStateField())->AsString());
    // The key is copied even where it did not change, other columns only if their digit is 1: row
    // 2 has mask "010", so its qty is blank. Row 3, with mask "000", is absent. The order is that
    // of the numeric key, 2, 4, 10, although row 4 was recorded first.
    EXPECT_EQ(set, (QStringList { q("2 due  1"), q("4   3"), q("10  7 2") }));
}

// Changes a key twice, deletes a row and appends another, then takes everything back without a
// request to the server.
TEST(RemoteTableChanges, ResetChangesPutsTheTableBackAndOldKeysKeepTheFirstValue)
{
    Bench b;
    b.items(3);
    b.open(true); // the table-stream layout, with OLD_id
    ASSERT_TRUE(b.locate(2));
    b.table.Edit();
    b.table.FieldByName(q("id"))->setAsInteger(6);
    b.table.Post();
    EXPECT_EQ(b.table.FieldByName(q("OLD_id"))->AsInteger(), 2);
    b.table.Edit();
    b.table.FieldByName(q("id"))->setAsInteger(7);
    b.table.Post();
    // The second edit goes from 6 to 7, yet OLD_id stays 2: nothing has been posted, so 2 is still
    // the key the row has on the server.
    EXPECT_EQ(b.table.FieldByName(q("OLD_id"))->AsInteger(), 2);
    ASSERT_TRUE(b.locate(3));
    b.table.Delete();
    b.table.Append();
    b.table.FieldByName(q("id"))->setAsInteger(9);
    b.table.Post();

    b.table.ResetChanges();
    EXPECT_EQ(b.marked(), 0);
    EXPECT_EQ(b.table.ChangeTable->RecordCount(), 0);
    EXPECT_TRUE(b.locate(3));
    EXPECT_FALSE(b.locate(9));
    // Three rows again: row 1, the edited one and the restored row 3. The appended row 9 is gone.
    EXPECT_EQ(b.table.RecordCount(), 3);
}

TEST(RemoteTablePost, EachFormWritesEveryStateToTheServer)
{
    // The same edit, insert and delete are sent in each form and must leave the same rows on the
    // server. The name goes into the failure messages to tell the passes apart.
    const struct {
        bool compress;
        bool packed;
        const char* name;
    } forms[] = { { false, false, "blocks" }, { true, false, "json" }, { true, true, "packed" } };
    for (const auto& form : forms) {
        // A new bench for each form, because a post changes the server's file and adds to its
        // request log.
        Bench b;
        b.items(5);
        b.open(form.compress, form.packed);
        b.setLabel(2, q("due"));
        b.table.Append();
        b.table.FieldByName(q("id"))->setAsInteger(10);
        b.table.FieldByName(q("label"))->setAsString(q("dieci"));
        b.table.Post();
        ASSERT_TRUE(b.locate(4));
        b.table.Delete();
        ASSERT_TRUE(b.table.PostTable(q("items"), q("id"), QString()))
            << form.name << " " << b.table.LastError.toStdString();
        // Row 2 has its new label and its old qty, so the post did not blank the column left
        // unchanged. Row 4 is gone, and row 10 has no qty because none was set.
        EXPECT_EQ(b.serverRows(),
            (QStringList {
                q("1:n1:10"), q("2:due:20"), q("3:n3:30"), q("5:n5:50"), q("10:dieci:") }))
            << form.name;
        EXPECT_EQ(b.marked(), 0) << form.name;
        EXPECT_EQ(b.table.ChangeTable->RecordCount(), 0) << form.name;
        const QList<remoteserver::Request> posts = b.posts(q("PostTable"));
        // The three changes differ in kind but share one request.
        ASSERT_EQ(posts.size(), 1) << form.name;
        EXPECT_EQ(posts.first().values.value(q("TableName")), q("items"));
        EXPECT_EQ(posts.first().headers.value("accept"),
            form.packed ? QByteArray("application/x-zip-compressed") : remotetable::acceptText());
        EXPECT_FALSE(b.table.PostReply.isEmpty()) << form.name;
        // The next request sets its own headers: none is left from the post.
        ASSERT_TRUE(b.table.wGet(true));
        EXPECT_FALSE(b.server.received.last().headers.contains("accept")) << form.name;
        // Nothing left to send: no request.
        const int before = int(b.server.received.size());
        EXPECT_TRUE(b.table.PostTable(q("items"), q("id"), QString()));
        // With nothing to send the call succeeds, and PostReply holds the table's own notice
        // instead of a server's answer.
        EXPECT_EQ(b.table.PostReply, q("Nessun record da aggiungere/aggiornare"));
        EXPECT_EQ(int(b.server.received.size()), before);
    }
}

// 450 edited rows make blocks of 200, 200 and 50. The server refuses the second, which must
// neither stop the third nor cost its own rows their marks.
TEST(RemoteTablePost, BlocksOf200InKeyOrderAndARefusedBlockKeepsItsMarks)
{
    Bench b;
    b.items(450);
    b.open(false);
    QList<std::pair<int, int>> bar;
    b.table.PostBar = [&](int position, int maximum) { bar << std::pair { position, maximum }; };
    // Edits from id 450 down to 1, the reverse of key order, so the order of editing and the order
    // of sending differ.
    for (b.table.Last(); !b.table.Bof(); b.table.Prior()) {
        b.table.Edit();
        b.table.FieldByName(q("label"))
            ->setAsString(QStringLiteral("v%1").arg(b.table.FieldByName(q("id"))->AsInteger()));
        b.table.Post();
    }
    int block = 0;
    b.server.intercept = [&](const remoteserver::Request& r) -> std::optional<httppeer::Answer> {
        // The command is tested first, so block counts posts and no other request; the second post
        // is refused. Returning nullopt hands the request to the server as usual.
        if (r.command == q("PostTable") && ++block == 2)
            return refuse("the disk is full");
        return std::nullopt;
    };
    EXPECT_FALSE(b.table.PostTable(q("items"), q("id"), QString()));
    EXPECT_TRUE(b.table.LastError.contains(q("block 2 of 3"))) << b.table.LastError.toStdString();
    EXPECT_TRUE(b.table.LastError.contains(q("the disk is full")));
    const QList<remoteserver::Request> posts = b.posts(q("PostTable"));
    // The third block was sent although the second had failed: the post goes through every block
    // and then returns false.
    ASSERT_EQ(posts.size(), 3);
    EXPECT_EQ(posts.at(0).rows, 200);
    EXPECT_EQ(posts.at(2).rows, 50);
    // Blocks 1 and 3 are in the server's file; block 2's rows are marked still.
    QSqlQuery r(b.server.db());
    // A row counts once its label is "v" followed by its own id, which is true only of rows whose
    // edit arrived: 200 + 50 = 250.
    r.exec(q("SELECT COUNT(*) FROM items WHERE label = 'v' || id"));
    r.next();
    EXPECT_EQ(r.value(0).toInt(), 250);
    EXPECT_EQ(b.marked(), 200);
    // In key order the second block holds ids 201 to 400, so 201 is the first refused row.
    ASSERT_TRUE(b.locate(201));
    EXPECT_EQ(b.state(), 1);
    // The bar ends at position 0 even when a block has failed.
    EXPECT_EQ(bar.last().first, 0);

    // Posted again, only the refused rows go, and then all are in.
    b.server.intercept = nullptr;
    ASSERT_TRUE(b.table.PostTable(q("items"), q("id"), QString()))
        << b.table.LastError.toStdString();
    EXPECT_EQ(b.posts(q("PostTable")).last().rows, 200);
    r.exec(q("SELECT COUNT(*) FROM items WHERE label = 'v' || id"));
    r.next();
    EXPECT_EQ(r.value(0).toInt(), 450);
    EXPECT_EQ(b.marked(), 0);
}

// The local table accepts a second row with id 2; the server's primary key does not. SQLite's own
// message must reach LastError, together with the block it belongs to.
TEST(RemoteTablePost, ADuplicateKeyFailsThePostAndTheRowKeepsItsMarks)
{
    Bench b;
    b.items(3);
    b.open(false);
    b.table.Append();
    b.table.FieldByName(q("id"))->setAsInteger(2);
    b.table.FieldByName(q("label"))->setAsString(q("twin"));
    b.table.Post();
    EXPECT_FALSE(b.table.PostTable(q("items"), q("id"), QString()));
    EXPECT_TRUE(b.table.LastError.contains(q("block 1 of 1"))) << b.table.LastError.toStdString();
    EXPECT_TRUE(b.table.LastError.contains(q("UNIQUE"), Qt::CaseInsensitive));
    EXPECT_EQ(b.marked(), 1);
    EXPECT_EQ(b.serverRows(), (QStringList { q("1:n1:10"), q("2:n2:20"), q("3:n3:30") }));
}

// Runs the JSON form and the packed form. The server answers with bare text under status 200,
// neither JSON nor a packed reply, and this must still count as a failure.
TEST(RemoteTablePost, AnInternalErrorFailsEveryFormAndKeepsTheDeletedRows)
{
    for (const bool packed : { false, true }) {
        Bench b;
        b.items(3);
        b.open(true, packed);
        ASSERT_TRUE(b.locate(2));
        b.table.Delete();
        b.server.intercept = [](const remoteserver::Request& r) -> std::optional<httppeer::Answer> {
            if (r.command == q("PostTable"))
                return httppeer::Answer { 200, "Internal Application Error: no database" };
            return std::nullopt;
        };
        EXPECT_FALSE(b.table.PostTable(q("items"), q("id"), QString())) << packed;
        EXPECT_TRUE(b.table.LastError.contains(q("Internal Application Error")));
        EXPECT_TRUE(b.table.PostReply.contains(q("no database")));
        // The deleted row is no longer in the table, so the retry below depends on ChangeTable
        // still holding it.
        EXPECT_EQ(b.table.ChangeTable->RecordCount(), 1);
        b.server.intercept = nullptr;
        ASSERT_TRUE(b.table.PostTable(q("items"), q("id"), QString()))
            << b.table.LastError.toStdString();
        EXPECT_EQ(b.serverRows(), (QStringList { q("1:n1:10"), q("3:n3:30") }));
    }
}

// The caller separates key fields with a semicolon, the request with a plus. The answer is made up
// by the intercept, so the test concerns what was sent and writes no row.
TEST(RemoteTablePost, KeyFieldsTravelJoinedByPlus)
{
    Bench b;
    b.items(2);
    b.open(false);
    b.setLabel(1, q("uno"));
    b.server.intercept = [](const remoteserver::Request& r) -> std::optional<httppeer::Answer> {
        if (r.command == q("PostTable"))
            return httppeer::Answer { 200, "[{\"RESULT\":\"OK\"}]" };
        return std::nullopt;
    };
    ASSERT_TRUE(b.table.PostTable(q("items"), q("id;label"), QString()));
    EXPECT_EQ(b.posts(q("PostTable")).last().values.value(q("KeyFields")), q("id+label"));
}

// With the sequence at 3, the two appended rows take 4 and 5. The value is fetched during
// Append(), before the row is posted.
TEST(RemoteTableSequence, ANewRowTakesTheNextValueAndAFailedReadFailsTheInsert)
{
    Bench b;
    b.items(3);
    b.open(false);
    b.table.GeneratorName = q("gen_items");
    b.table.AutoIncFieldName = q("id");
    b.server.sequences.insert(q("gen_items"), 3);
    b.table.Append();
    EXPECT_EQ(b.table.FieldByName(q("id"))->AsInteger(), 4);
    b.table.Post();
    b.table.Append();
    EXPECT_EQ(b.table.FieldByName(q("id"))->AsInteger(), 5);
    b.table.Post();
    // The last request is still the sequence read, so Post() on the table sent nothing to the
    // server.
    EXPECT_EQ(b.server.received.last().command, q("GetMaxSeq"));

    b.server.sequences.clear();
    const int rows = b.table.RecordCount();
    EXPECT_THROW(b.table.Append(), plat::Error);
    // The failed insert leaves no half-made row: the table is back in browse state with the same
    // number of rows, and the two earlier rows can still be posted, 3 + 2 = 5.
    EXPECT_EQ(b.table.State(), plat::dsBrowse);
    EXPECT_EQ(b.table.RecordCount(), rows);
    EXPECT_TRUE(b.table.LastError.contains(q("no sequence gen_items")));
    ASSERT_TRUE(b.table.PostTable(q("items"), q("id"), QString()))
        << b.table.LastError.toStdString();
    EXPECT_EQ(b.serverRows().size(), 5);
}

TEST(RemoteTableCatalogue, ListsTheServersNamesAndTellsAFailureFromAnEmptyAnswer)
{
    Bench b;
    b.items(2);
    b.server.exec(q("CREATE INDEX items_label ON items (label)"));
    b.server.exec(q("CREATE TABLE empty_keys (x INTEGER)"));
    // Filled beforehand to show that a successful call replaces the list instead of adding to it.
    QStringList list { q("stale") };
    ASSERT_TRUE(b.table.GetKeyFieldNames(q("items"), list));
    EXPECT_EQ(list, QStringList { q("id") });
    ASSERT_TRUE(b.table.GetKeyFieldNames(q("empty_keys"), list));
    // A table without a key is a valid answer: the call returns true and the list is empty. A
    // failure returns false.
    EXPECT_TRUE(list.isEmpty());
    ASSERT_TRUE(b.table.GetFieldsNames(q("items"), list));
    EXPECT_EQ(list, (QStringList { q("id"), q("label"), q("qty") }));
    ASSERT_TRUE(b.table.GetIndexes(q("items"), list));
    EXPECT_EQ(list, QStringList { q("items_label") });
    EXPECT_EQ(b.server.received.last().command, q("GetIndexes"));
    // The result is optional; -1 stands in for a missing value so that the comparison fails
    // instead of throwing.
    EXPECT_EQ(b.table.GetProgTable(q("items"), q("qty")).value_or(-1), 20);

    // Each body comes with status 200, so the failure must be recognised from the text: a JSON
    // error, two plain messages and a page that is no JSON at all.
    const struct {
        QByteArray body;
        const char* error;
    } failures[] = { { "[{\"RESULT\":\"error: no catalogue\"}]", "no catalogue" },
        { "Internal Application Error", "Internal Application Error" },
        { "ERROR: the server is busy", "busy" }, { "<html>not json</html>", "not JSON" } };
    for (const auto& f : failures) {
        b.server.intercept = [&](const remoteserver::Request&) -> std::optional<httppeer::Answer> {
            return httppeer::Answer { 200, f.body };
        };
        list = QStringList { q("kept") };
        // Cleared in each pass, so that a message from the call before cannot satisfy the check.
        b.table.LastError.clear();
        EXPECT_FALSE(b.table.GetKeyFieldNames(q("items"), list)) << f.body.constData();
        EXPECT_TRUE(b.table.LastError.contains(QString::fromLatin1(f.error)))
            << b.table.LastError.toStdString();
        EXPECT_FALSE(b.table.GetStoredProc(list));
        EXPECT_FALSE(b.table.GetProgSeq(q("gen")).has_value());
    }
}

// PA is the beginning of PAR. Matching by part of the name would take PA as already present and
// never add it.
TEST(RemoteTableCatalogue, ProcedureParametersMatchByWholeName)
{
    Bench b;
    b.server.procedures.insert(
        q("CALC"), { { q("PAR"), q("INTEGER"), q("1") }, { q("PA"), q("VARCHAR"), q("x") } });
    b.server.procedures.insert(q("NONE"), {});
    QStringList procs;
    ASSERT_TRUE(b.table.GetStoredProc(procs));
    EXPECT_EQ(procs, (QStringList { q("CALC"), q("NONE") }));
    // The table is given its columns by hand here, since no read creates them; they must be
    // defined before CreateDataSet().
    for (const char* column : { "ParamsName", "NameType", "Value1", "Value2" })
        b.table.FieldDefs().Add(QString::fromLatin1(column), plat::FieldType::ftWideString, 100);
    b.table.CreateDataSet();
    b.table.AppendRecord({ q("PAR"), q("INTEGER"), q("5"), QVariant() });
    ASSERT_TRUE(b.table.GetParamStoredProc(q("CALC"))) << b.table.LastError.toStdString();
    QStringList names;
    for (b.table.First(); !b.table.Eof(); b.table.Next())
        names << b.table.Fields(0)->AsString() + u'=' + b.table.Fields(2)->AsString();
    // PAR was in the table already and keeps its 5 instead of the server's 1; PA was not, and is
    // added with the server's value.
    EXPECT_EQ(names, (QStringList { q("PAR=5"), q("PA=x") }));
    EXPECT_FALSE(b.table.GetParamStoredProc(q("MISSING")));
    EXPECT_TRUE(b.table.LastError.contains(q("no procedure MISSING")));

    ASSERT_TRUE(b.table.ExecProc(q("CALC"))) << b.table.LastError.toStdString();
    // A reference into the server's log, so it has to be used before another request is made.
    const remoteserver::Request& sent = b.server.received.last();
    EXPECT_EQ(sent.values.value(q("sProcName")), q("CALC"));
    EXPECT_TRUE(sent.body.contains("PAR"));
    EXPECT_EQ(sent.headers.value("accept"), remotetable::acceptText());
}

// These commands need no open table, so the bench is used without open(). Success is judged by
// what the server replied.
TEST(RemoteTableStatements, ExecSqlAndProfilesAreJudgedByTheReply)
{
    Bench b;
    b.items(5);
    ASSERT_TRUE(b.table.ExecSQL(q("DELETE FROM \"items\" WHERE id > 3")))
        << b.table.LastError.toStdString();
    // Ids 4 and 5 match the condition. The quoted table name also has to survive the journey to
    // the server.
    EXPECT_EQ(b.table.RowsAffected, 2);
    EXPECT_EQ(b.server.received.last().method, QByteArray("POST"));
    EXPECT_FALSE(b.server.received.last().headers.contains("accept"));
    EXPECT_EQ(b.serverRows().size(), 3);
    EXPECT_FALSE(b.table.ExecSQL(q("DELETE FROM missing_table")));
    EXPECT_TRUE(b.table.LastError.contains(q("no such table"))) << b.table.LastError.toStdString();

    EXPECT_TRUE(b.table.SetProfile(q("sales")));
    EXPECT_EQ(b.server.profile, q("sales"));
    EXPECT_FALSE(b.table.SetProfile(q("nobody")));
    EXPECT_TRUE(b.table.LastError.contains(q("no profile nobody")));

    ASSERT_TRUE(b.table.PostStringListFile({ q("riga 1"), q("riga 2") }, q("note.txt")));
    // Every line ends in CR LF, the last one included.
    EXPECT_EQ(b.server.received.last().body, QByteArray("riga 1\r\nriga 2\r\n"));
    EXPECT_EQ(b.server.received.last().values.value(q("DestFileName")), q("note.txt"));
    EXPECT_FALSE(b.table.PostFile(b.dir.filePath(q("absent.txt")), q("x.txt")));
}

} // namespace twebmemtablewritetest
