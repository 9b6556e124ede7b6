// A visual query kept and brought back through each of its stores: the project's row (with
// the name checks as the stored name sees them), a query file (also one written before the
// later fields existed), an SQL text file in UTF-8 and in the legacy code page, the archive;
// the nested save of an IN sub-query; and a view made on each server from the statement the
// store gives, reopened and dropped.

#include "query/core/SavedQueryStore.h"
#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/TextCodec.h"
#include "project/core/TImportManager.h"
#include "query/QueryTestSupport.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace savedquerystoretest {

using querytest::Server;

namespace {

// Literals are read as UTF-8, which the accented words of the text-file test depend on.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// A project and a model over two in-memory tables of a folder, one field ticked off and one
// designer parameter, as a query editor holds them.
struct Editor {
    // The table files, the import list and the project's tables are ready before the model gets
    // its importer, and the diagram is filled last. AddTable is given bare file names; the folder
    // is known only through the importer's PathDatabase.
    Editor()
    {
        plat::MemTable t;
        t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger, 0, true);
        t.FieldDefs().Add(q("NOME"), plat::FieldType::ftString, 20);
        t.CreateDataSet();
        // One empty structure is saved under both names. No rows are needed, since the tests
        // compare tables and rules of the diagram, not data.
        for (const char* name : { "ORDINI", "CLIENTI" }) {
            t.SaveToFile(QDir(dir.path()).filePath(q(name) + q(".bin")),
                plat::MemTable::StorageFormat::sfBinary);
            imp.GetListTable()->Add(q(name) + q(".bin"));
        }
        imp.PathDatabase = dir.path();
        project.CreateProjectTables();
        open(m);
        m.AddTable(q("MEM"), q("BIN"), q("ORDINI.bin"), 0, false, {}, {}, false);
        m.AddTable(q("MEM"), q("BIN"), q("CLIENTI.bin"), 0, false, {}, {}, false);
        // A value for the project-row test to find again in the ScaleFactor field.
        m.ScaleFactor = 80;
        // The map holds this rule under :ANNO while its own Key reads :ANNO.2. mapOf prints the
        // map's key, so expectSameDiagram compares :ANNO and does not look at Key.
        tRuleQuery p;
        p.Kind = trqParam;
        p.Table = q(":ANNO");
        p.Field = q("2");
        p.Key = q(":ANNO.2");
        m.Rules.Insert(q(":ANNO"), p);
    }
    // Both models are cleared here, while the importer and project they work with still exist. The
    // members then go in reverse order of declaration: the models before imp, and the folder last.
    // The second model is cleared even in tests that never open it.
    ~Editor()
    {
        m.ClearAll(true);
        other.ClearAll(true);
    }
    // The model gets a plain pointer to imp, so it must not outlive the Editor; a model local to a
    // test is declared after it for that reason. Each model is its own root, as no parent query is
    // involved.
    void open(TQueryManagerQV& model)
    {
        model.Importer = &imp;
        model.RootManager = &model;
    }
    // The diagram as a second editor shows it after loading the record.
    void expectSameDiagram(TQueryManagerQV& loaded)
    {
        // A failed ASSERT leaves only this function, not the calling test. It is needed before the
        // loop, which uses one index for both lists.
        ASSERT_EQ(loaded.GetFormTable().size(), m.GetFormTable().size());
        for (size_t i = 0; i < m.GetFormTable().size(); ++i)
            EXPECT_EQ(loaded.GetFormTable()[i]->TableName, m.GetFormTable()[i]->TableName);
        EXPECT_EQ(querytest::mapOf(loaded.Rules), querytest::mapOf(m.Rules));
    }

    QTemporaryDir dir;
    TImporter imp;
    TImportManager project;
    TQueryManagerQV m;
    TQueryManagerQV other;
    const QString text = q("SELECT ORDINI.NOME FROM ORDINI WHERE ORDINI.ID > :ANNO");
};

} // namespace

TEST(SavedQueryNames, CheckedAsTheyWouldBeStored)
{
    Editor e;
    const QStringList tables { q("orders"), q("CLIENTI") };
    // This row is what makes VENDITE count as taken below.
    ASSERT_EQ(savedqueries::SaveToProject(e.m, e.project, q("Vendite"), e.text, false, tables),
        savedqueries::Check::Ok);
    struct Case {
        const char* name;
        const char* text;
        savedqueries::Check expected;
    };
    // Names are compared without regard to case, against both the tables and the saved queries.
    // The limit is 20 characters: Nome_di_20_caratteri has exactly 20 and passes, one more X is
    // too long. The procedure is refused although its text contains a SELECT.
    const Case cases[] = {
        { "", "SELECT 1", savedqueries::Check::Empty },
        { "ORDERS", "SELECT 1", savedqueries::Check::TableName }, // a table in another case
        { "VENDITE", "SELECT 1", savedqueries::Check::Taken }, // an existing query
        { "UPDATE", "UPDATE T SET A = 1", savedqueries::Check::NoSelect },
        { "PROC", "CREATE PROCEDURE P AS SELECT 1", savedqueries::Check::NoSelect },
        { "Nome_di_20_caratteri", "SELECT 1", savedqueries::Check::Ok },
        { "Nome_di_20_caratteriX", "SELECT 1", savedqueries::Check::TooLong },
        { "Vendite_2", "SELECT 1", savedqueries::Check::Ok },
    };
    for (const Case& c : cases)
        EXPECT_EQ(savedqueries::CheckForProject(q(c.name), q(c.text), tables, *e.project.tblQuery),
            c.expected)
            << c.name;
    EXPECT_FALSE(savedqueries::Message(savedqueries::Check::TooLong).isEmpty());
    // Empty is a refusal without a text, so a caller cannot take an empty message to mean Ok.
    EXPECT_TRUE(savedqueries::Message(savedqueries::Check::Empty).isEmpty());
    // The analysis query is overwritten, never refused nor doubled.
    for (const char* sql : { "SELECT 1", "SELECT 2" })
        EXPECT_EQ(
            savedqueries::SaveToProject(e.m, e.project, q("q_analisi_qv"), q(sql), false, tables),
            savedqueries::Check::Ok);
    // The two rows are Vendite and q_analisi_qv: the names tried above were only checked, and the
    // second analysis save replaced the first.
    EXPECT_EQ(e.project.tblQuery->RecordCount(), 2);
    ASSERT_TRUE(e.project.tblQuery->Locate(q("Name"), q("q_analisi_qv"), {}));
    EXPECT_EQ(e.project.tblQuery->FieldByName(q("QUERY"))->AsString(), q("SELECT 2"));
}

TEST(SavedQueryStores, TheProjectRowKeepsTheWholeQuery)
{
    Editor e;
    // The true argument is what the View field must show below. With no table names given, only
    // the name itself, the text and the saved queries can cause a refusal.
    ASSERT_EQ(savedqueries::SaveToProject(e.m, e.project, q("Vendite"), e.text, true, {}),
        savedqueries::Check::Ok);
    plat::MemTable& row = *e.project.tblQuery;
    // The cursor has to stand on the saved row, because the fields below and LoadRecord are read
    // from this same dataset.
    ASSERT_TRUE(row.Locate(q("Name"), q("Vendite"), {}));
    EXPECT_EQ(row.FieldByName(q("ScaleFactor"))->AsInteger(), 80);
    EXPECT_TRUE(row.FieldByName(q("View"))->AsBoolean());
    EXPECT_EQ(row.FieldByName(q("NumEsterne"))->AsInteger(), 0);
    // The second model starts empty, so whatever it shows after loading came from the record.
    e.open(e.other);
    const savedqueries::Loaded l = savedqueries::LoadRecord(e.other, e.project, row);
    EXPECT_EQ(l.text, e.text);
    EXPECT_TRUE(l.diagramLoaded) << l.message.toStdString();
    e.expectSameDiagram(e.other);
}

TEST(SavedQueryStores, QueryFilesOfTodayAndOfAnOlderForm)
{
    Editor e;
    const QString path = QDir(e.dir.path()).filePath(q("vendite.qrsv"));
    plat::MemTable record;
    savedqueries::SaveQueryFile(e.m, e.project, q("Vendite"), e.text, path, record);
    // Reading into a separate dataset makes the checks see what reached the disk, not what
    // SaveQueryFile left in record.
    plat::MemTable back;
    savedqueries::LoadQueryFile(path, back);
    EXPECT_EQ(back.FieldByName(q("Name"))->AsString(), q("Vendite"));
    EXPECT_EQ(back.FieldByName(q("QUERY"))->AsString(), e.text);
    EXPECT_TRUE(back.FieldByName(q("ScaleFactor"))->IsNull()); // the project's, not the file's
    e.open(e.other);
    const savedqueries::Loaded l = savedqueries::LoadRecord(e.other, e.project, back);
    EXPECT_TRUE(l.diagramLoaded) << l.message.toStdString();
    e.expectSameDiagram(e.other);

    // Saving changes keeps what the file had that the model does not write.
    back.Edit();
    // 120 differs from the model's own 80, so the check below would notice if saving wrote the
    // model's scale over the file's.
    back.FieldByName(q("ScaleFactor"))->setValue(120);
    back.Post();
    ASSERT_TRUE(savedqueries::SaveQueryFileChanges(e.m, e.project, q("SELECT 1"), path, back));
    plat::MemTable again;
    savedqueries::LoadQueryFile(path, again);
    EXPECT_EQ(again.FieldByName(q("QUERY"))->AsString(), q("SELECT 1"));
    EXPECT_EQ(again.FieldByName(q("ScaleFactor"))->AsInteger(), 120);
    // With no file at that path the save reports false instead of throwing.
    EXPECT_FALSE(
        savedqueries::SaveQueryFileChanges(e.m, e.project, q("SELECT 1"), path + q(".gone"), back));

    // A file written before the external origins, local SQL and views were kept.
    plat::MemTable old;
    for (const char* f : { "Name", "QUERY" })
        old.FieldDefs().Add(q(f), plat::FieldType::ftString, 200);
    old.FieldDefs().Add(q("EDITOR"), plat::FieldType::ftBlob);
    old.CreateDataSet();
    old.AppendRecord({ q("Vecchia"), q("SELECT * FROM ORDINI"), QVariant() });
    const QString oldPath = QDir(e.dir.path()).filePath(q("old.qrsv"));
    old.SaveToFile(oldPath, plat::MemTable::StorageFormat::sfBinary);
    // back still holds the previous query; a count of 1 shows that loading replaces the content
    // and does not add to it. The fields the old file lacked can still be found by name, and read
    // as 0 and false.
    savedqueries::LoadQueryFile(oldPath, back);
    EXPECT_EQ(back.RecordCount(), 1);
    EXPECT_EQ(back.FieldByName(q("QUERY"))->AsString(), q("SELECT * FROM ORDINI"));
    EXPECT_EQ(back.FieldByName(q("NumEsterne"))->AsInteger(), 0);
    EXPECT_FALSE(back.FieldByName(q("UseLocalSQL"))->AsBoolean());
    EXPECT_FALSE(back.FieldByName(q("View"))->AsBoolean());
    // A fresh model is needed because the other one already shows a diagram, and the form table
    // could not then prove that nothing was loaded.
    TQueryManagerQV third;
    e.open(third);
    const savedqueries::Loaded none = savedqueries::LoadRecord(third, e.project, back);
    EXPECT_FALSE(none.diagramLoaded);
    EXPECT_TRUE(none.message.isEmpty()); // no diagram, no message
    EXPECT_TRUE(third.GetFormTable().empty());

    // A file that is no query file leaves the record as it was.
    const QString junk = QDir(e.dir.path()).filePath(q("junk.qrsv"));
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("not a dataset");
    j.close();
    // The dataset is filled from the earlier load on purpose, so the next check can tell whether a
    // failed load touched it.
    EXPECT_THROW(savedqueries::LoadQueryFile(junk, back), plat::Error);
    EXPECT_EQ(back.FieldByName(q("QUERY"))->AsString(), q("SELECT * FROM ORDINI"));
}

TEST(SavedQueryStores, TextFilesInUtf8AndInTheLegacyCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(q("q.tqt"));
    const QString text = q("SELECT * FROM città\nWHERE nome = 'Società'");
    savedqueries::WriteTextFile(path, text);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so these are the exact bytes: no byte order
    // mark, à as two bytes, the line feed written as CR LF, and a CR LF added at the end. Reading
    // undoes both, giving back the text as it was passed in.
    EXPECT_EQ(
        f.readAll(), QByteArray("SELECT * FROM citt\xc3\xa0\r\nWHERE nome = 'Societ\xc3\xa0'\r\n"));
    f.close();
    EXPECT_EQ(savedqueries::ReadTextFile(path), text);
    const QString legacy = dir.filePath(q("old.tqt"));
    QFile l(legacy);
    ASSERT_TRUE(l.open(QIODevice::WriteOnly));
    // A lone E0 byte followed by CR is not valid UTF-8, so the reader has to fall back to the
    // legacy code page, where it is à.
    l.write("SELECT * FROM citt\xe0\r\n");
    l.close();
    EXPECT_EQ(savedqueries::ReadTextFile(legacy), q("SELECT * FROM città"));
    EXPECT_THROW(savedqueries::ReadTextFile(dir.filePath(q("none.tqt"))), plat::Error);
}

TEST(SavedQueryStores, TheArchiveByExactNameAndTheNestedSubQuery)
{
    Editor e;
    // The longer name goes in first, so a lookup by prefix would be caught out when abc is asked
    // for. The result is true for a new name and false when an existing one is overwritten, as the
    // third call does with e.text.
    EXPECT_TRUE(savedqueries::Archive(e.m, e.project, q("abcdef"), q("SELECT 1")));
    EXPECT_TRUE(savedqueries::Archive(e.m, e.project, q("abc"), q("SELECT 2")));
    EXPECT_FALSE(savedqueries::Archive(e.m, e.project, q("abc"), e.text));
    EXPECT_EQ(savedqueries::ArchiveNames(e.project), (QStringList { q("abc"), q("abcdef") }));
    plat::MemTable record;
    // The ampersand is ignored in the lookup, so &abc opens abc.
    ASSERT_TRUE(savedqueries::OpenArchived(e.project, q("&abc"), record));
    EXPECT_EQ(record.FieldByName(q("QUERY"))->AsString(), e.text);
    // A prefix is not enough to match. The failed call must also leave record as it was, since
    // LoadRecord uses it next.
    EXPECT_FALSE(savedqueries::OpenArchived(e.project, q("ab"), record));
    e.open(e.other);
    EXPECT_TRUE(savedqueries::LoadRecord(e.other, e.project, record).diagramLoaded);
    e.expectSameDiagram(e.other);

    // An IN sub-query saved twice into its parent: one rule, the last text.
    for (const char* sql : { "SELECT ID FROM CLIENTI", "SELECT ID FROM CLIENTI WHERE ID > 1" })
        savedqueries::SaveIntoParent(e.m, trqIn, q("ORDINI"), q("ID"), q(sql));
    const tRuleQuery* in = e.m.Rules.Find(QueryRuleKeys::in(q("ORDINI"), q("ID")));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->Expr, q("SELECT ID FROM CLIENTI WHERE ID > 1"));
    EXPECT_EQ(in->Key, q("ORDINI.ID"));
    EXPECT_EQ(in->Op, q("ID"));
    // The description runs up to and including the first semicolon; a text without one is kept
    // whole.
    EXPECT_EQ(
        savedqueries::RecentDescription(q("SELECT * FROM T; SELECT 1")), q("SELECT * FROM T;"));
    EXPECT_EQ(savedqueries::RecentDescription(q("SELECT 1")), q("SELECT 1"));
}

const auto& kServers = querytest::kAllServers;

// The parameter is one entry of the server list, which the test framework prints by name through
// its output operator.
class ViewOnServer : public ::testing::TestWithParam<Server> { };

TEST_P(ViewOnServer, CreatedFromTheStatementReopenedAndDropped)
{
    const Server& s = GetParam();
    QTemporaryDir dir;
    plat::Connection conn;
    // openServer returns false only when a test server has no settings. SQLite never takes this
    // branch, so s.server is not null here.
    if (!querytest::openServer(s, conn, dir.path())) {
        SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
    }
    const plat::SqlSyntax syn = plat::sqlSyntaxOf(conn.DriverName());
    // Six random digits, 100000 to 999998 as the upper bound is excluded, keep runs that share a
    // server from meeting each other's tables and views.
    const QString n = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    const QString table = q("V83_T") + n;
    // Mixed case and a blank: the statement quotes it, naming the view as the catalogue keeps
    // a name written bare.
    const QString view = q("V83 Vista ") + n;
    // This name is put into the statements below as it stands, without quoteIdentifier, unlike the
    // table's, which is quoted at each use.
    const QString stored = plat::catalogTableName(syn, view);
    conn.ExecSQL(q("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))")
                     .arg(plat::quoteIdentifier(syn, table)));
    conn.ExecSQL(q("INSERT INTO %1 VALUES (7, 'sette')").arg(plat::quoteIdentifier(syn, table)));
    const QString sql
        = q("SELECT NOME FROM %1 WHERE ID = 7").arg(plat::quoteIdentifier(syn, table));
    const QString create = savedqueries::CreateViewStatement(syn, view, sql);
    EXPECT_TRUE(create.startsWith(q("CREATE VIEW ") + stored + q(" AS SELECT")))
        << create.toStdString();
    conn.ExecSQL(create);
    {
        // The block ends the query's life before the view is dropped, as an open cursor can keep a
        // server from dropping what it reads.
        plat::Query read(&conn);
        read.setSQL(q("SELECT NOME FROM ") + stored);
        read.Open();
        ASSERT_FALSE(read.Eof());
        EXPECT_EQ(read.Fields(0)->AsString(), q("sette"));
        read.Close();
    }
    // The view goes first because it depends on the table; PostgreSQL, for one, refuses to drop a
    // table that a view still uses.
    conn.ExecSQL(q("DROP VIEW ") + stored);
    conn.ExecSQL(q("DROP TABLE ") + plat::quoteIdentifier(syn, table));
}

// The server's name becomes part of the test's name, so each must be unique and made of letters,
// digits or underscores, with no blanks or hyphens.
INSTANTIATE_TEST_SUITE_P(Servers, ViewOnServer, ::testing::ValuesIn(kServers),
    [](const ::testing::TestParamInfo<Server>& info) { return std::string(info.param.name); });

} // namespace savedquerystoretest
