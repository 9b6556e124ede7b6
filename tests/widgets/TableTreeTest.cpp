// The table tree's model on real databases: both sides chosen through the selection dialog
// and filled from the server's catalogue, filtered, groups read when opened, tables opened
// with a row limit; the masking of connection texts; the roles that survive a language
// switch; and every menu command that changes a database, read back from the catalogue.

#include "widgets/core/TTreeViewImpCore.h"

#include "common/TestSupport.h"
#include "dbobjects/core/TImportInfo.h"
#include "endpoints/EndpointFixture.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Error.h"
#include "platform/ui/Lang.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/TImportManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Failures name the texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tabletreetest {

namespace {

// Every fixture object is named "tt_…" (or "tt …"): each test process puts a tag of its own
// after the "tt", so tests running at once on one server never drop each other's tables.
QString q(const char* s)
{
    // The tag is the process id in base 36, so it holds digits and letters alone and can stand
    // inside an unquoted SQL name. With process id 1295 it is "zz", and "tt_ordini" becomes
    // "ttzz_ordini". Being static, it is the same when a name is created and when it is looked up.
    static const QString tag = QString::number(QCoreApplication::applicationPid(), 36).toLower();
    static const QRegularExpression fixtureName(QStringLiteral("\\b(tt|TT)([ _])"));
    QString text = QString::fromUtf8(s);
    QRegularExpressionMatchIterator it = fixtureName.globalMatch(text);
    // Matches are collected last to first, because their offsets refer to the text before an
    // insertion. In "DROP TRIGGER tt_trg ON tt_ordini" the tag goes into tt_ordini first, so the
    // position found for tt_trg still holds.
    QList<QRegularExpressionMatch> found;
    while (it.hasNext())
        found.prepend(it.next());
    // An upper-case prefix gets an upper-case tag, so q("TT_ORDINI") equals
    // q("tt_ordini").toUpper() and can be compared with lists put through upper().
    for (const QRegularExpressionMatch& m : found)
        text.insert(m.capturedEnd(1), m.captured(1) == QLatin1String("TT") ? tag.toUpper() : tag);
    return text;
}

// Unquoted names come back folded in different ways, lower case from PostgreSQL and upper case
// from Firebird, so lists are compared in upper case. The list is taken by value; the caller's own
// keeps its spelling.
QStringList upper(QStringList list)
{
    for (QString& s : list)
        s = s.toUpper();
    return list;
}

// Remembers the data set last handed over and does not own it. Tests read ds to see whether a
// table was opened, and set it to null to notice a further opening.
struct Source : DataSourceLink {
    plat::DataSet* ds = nullptr;
    void setDataSet(plat::DataSet* d) override { ds = d; }
    plat::DataSet* dataSet() const override { return ds; }
};

// The mask has 31 stars whatever the length of the secret, so "Token=abc" and "Password=s3cret"
// end in the same text.
const QString kStars = QString(31, u'*');

// ---- Masking ----

TEST(TableTreeMasking, EverySecretParameterInAnyCase)
{
    // The shown text is the part that stays readable: the key with its case as typed, up to and
    // including the equals sign. The stars are added at the comparison.
    struct Case {
        const char* line;
        const char* shown;
    };
    const std::string stars(31, '*');
    const Case cases[] = {
        { "Password=s3cret", "Password=" },
        { "password=s3cret", "password=" },
        { "PWD=s3cret", "PWD=" },
        { "Token=abc", "Token=" },
        { "access_token=abc", "access_token=" },
        { "Secret=abc", "Secret=" },
        { "apiKey=abc", "apiKey=" },
        { "RTK=abc", "RTK=" },
        { "rtk=abc", "rtk=" },
        { "ApplicationId=123", "ApplicationId=" },
        { "clientid=123", "clientid=" },
        { "Database=/srv/data/db.fdb", "Database=" },
        { "DATABASE=/srv/data/db.fdb", "DATABASE=" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(TTreeViewImpCore::MaskParamLine(q(c.line)), q(c.shown) + kStars);
    }
    // Lines without a secret stay; a secret inside a longer value is masked there.
    EXPECT_EQ(TTreeViewImpCore::MaskParamLine(q("User_Name=sa")), q("User_Name=sa"));
    EXPECT_EQ(TTreeViewImpCore::MaskParamLine(q("Server=127.0.0.1")), q("Server=127.0.0.1"));
    // The outer key is not a secret one, so its value has to be searched too, and the part before
    // the inner password must stay readable.
    const QString inner = TTreeViewImpCore::MaskParamLine(q("ConnStr=Server=x;Password=hidden1"));
    EXPECT_FALSE(inner.contains(q("hidden1"))) << inner.toStdString();
    EXPECT_TRUE(inner.startsWith(q("ConnStr=Server=x;"))) << inner.toStdString();
}

// No importer is attached here: the texts and lists are passed in directly, so the test needs no
// database.
TEST(TableTreeMasking, TheBranchesShowNoSecretAndDropRepeatedLines)
{
    TTreeViewImpCore tree;
    tree.Init();
    // Five lines go in and three are shown: the empty one is dropped, and "password=two" gives way
    // to "PASSWORD=two".
    QStringList params { q("User_Name=sa"), q(""), q("password=two"), q("PASSWORD=two"),
        q("Server=h") };
    tree.SetOrigine(params, q("PostgreSQL Native"), q("host=h;password=capt1"), {}, {}, {},
        QString(), false, true);
    // The later of two lines equal but for case is shown, in its place; the caller's list (it
    // may be the connection's own) is left as it was.
    EXPECT_EQ(params.size(), 5);
    EXPECT_EQ(tree.childCaptions(tree.section(TreeSide::Origin, TreeRole::ParamsSection)),
        (QStringList { q("User_Name=sa"), q("PASSWORD=") + kStars, q("Server=h") }));
    const QStringList db
        = tree.childCaptions(tree.section(TreeSide::Origin, TreeRole::DatabaseSection));
    ASSERT_EQ(db.size(), 1);
    EXPECT_FALSE(db.front().contains(q("capt1"))) << db.front().toStdString();

    // The destination's caption is masked as well.
    QStringList destParams { q("Pwd=x1"), q("pwd=X1") };
    tree.SetDestinazione(
        destParams, q("MYSQL Native"), q("db;Password=capt2"), {}, {}, {}, QString(), false, true);
    const QStringList destDb
        = tree.childCaptions(tree.section(TreeSide::Destination, TreeRole::DatabaseSection));
    ASSERT_EQ(destDb.size(), 1);
    EXPECT_FALSE(destDb.front().contains(q("capt2"))) << destDb.front().toStdString();
    // The comparison covers the whole line, value included: "Pwd=x1" and "pwd=X1" count as
    // repeated, and the key appears in its later spelling.
    EXPECT_EQ(tree.childCaptions(tree.section(TreeSide::Destination, TreeRole::ParamsSection)),
        QStringList { q("pwd=") + kStars });
    // The parameter refill keeps repeated lines.
    tree.UpdateParams(TreeSide::Origin, { q("A=1"), q("a=1") });
    EXPECT_EQ(tree.childCaptions(tree.section(TreeSide::Origin, TreeRole::ParamsSection)),
        (QStringList { q("A=1"), q("a=1") }));
}

// ---- Structure and language ----

TEST(TableTreeModel, RolesAreItemDataAndSurviveALanguageSwitch)
{
    testsupport::ScopedFolders folders;
    ASSERT_TRUE(QDir(folders.program()).mkpath(q("lang")));
    QFile f(folders.program() + q("/lang/en.lang"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These texts differ from the built-in captions, so finding one in the tree proves that it
    // came from the file.
    f.write("IDS_TW12=Data base\nIDS_TW13=Origin tables\nIDS_TW23=Destination tables\n"
            "TREE_Fields=Field list\n");
    f.close();

    TTreeViewImpCore tree;
    tree.Init();
    tree.Init(); // once only
    // The roots are the origin, the destination and the auxiliaries. A second set of branches from
    // the repeated Init would make six.
    EXPECT_EQ(tree.rowCount(), 3);
    EXPECT_EQ(tree.rowCount(tree.index(0, 0)), 10);
    EXPECT_EQ(tree.rowCount(tree.index(1, 0)), 8);
    EXPECT_EQ(tree.captionOf(tree.index(0, 0)), q("Origine [read only]"));
    EXPECT_EQ(tree.captionOf(tree.auxRoot()), q("Ausiliari"));

    QStringList params;
    // A user table named like a section, and one named like a group.
    tree.SetOrigine(params, q("SQLLite Native"), q("x.db"),
        { q("Database"), q("Fields"), q("Tabelle Origine") }, {}, {}, QString(), false, true);
    // This index is kept across both language switches, which works as long as ChangeLinguage
    // rewrites the captions in place. Rebuilding the branches there would leave it stale.
    const QModelIndex tables = tree.section(TreeSide::Origin, TreeRole::TablesSection);
    EXPECT_EQ(tree.captionOf(tables), q("Tabelle Origine"));

    // The result is compared with "en" so that a language that did not load stops the test here,
    // not at a caption further down. ChangeLinguage then carries the new texts into the tree, so
    // it has to come second.
    ASSERT_EQ(q("en"), plat::Lang::setLanguage(q("en")));
    tree.ChangeLinguage();
    EXPECT_EQ(tree.captionOf(tables), q("Origin tables"));
    EXPECT_EQ(
        tree.captionOf(tree.section(TreeSide::Origin, TreeRole::DatabaseSection)), q("Data base"));
    EXPECT_EQ(tree.captionOf(tree.section(TreeSide::Destination, TreeRole::TablesSection)),
        q("Destination tables"));
    // The last table has the very caption its section had before the switch. It keeps its name
    // because rows are translated by role, not by text.
    EXPECT_EQ(tree.childCaptions(tables),
        (QStringList { q("Database"), q("Fields"), q("Tabelle Origine") }));
    const QModelIndex table = tree.child(tables, q("Database"));
    EXPECT_EQ(tree.roleOf(table), TreeRole::Table);
    EXPECT_EQ(table.data(TreeRoleRole).toInt(), int(TreeRole::Table));
    EXPECT_EQ(table.data(TreeSideRole).toInt(), int(TreeSide::Origin));
    EXPECT_EQ(tree.roleOf(tree.child(tables, q("Fields"))), TreeRole::Table);
    // A table's fields group takes the language's caption; the table named "Fields" keeps
    // its name.
    const QModelIndex group = tree.index(0, 0, table);
    EXPECT_EQ(tree.roleOf(group), TreeRole::FieldsGroup);
    EXPECT_EQ(tree.captionOf(group), q("Field list"));
    // The Delete key removes a saved query only when the handler authorises it.
    tree.AddQueryTreeView(q("Q1"));
    const QModelIndex queries = tree.section(TreeSide::Origin, TreeRole::QueriesSection);
    ASSERT_EQ(tree.rowCount(queries), 1);
    // The handler captures this by reference, so setting it to true later changes the answer
    // without a new handler. With false the query's name is still asked about, but the row stays.
    bool allow = false;
    QString asked;
    tree.OnDeleteQuery = [&](bool& autorize, const QString& name) {
        asked = name;
        autorize = allow;
    };
    tree.DeleteKey(tree.index(0, 0, queries));
    EXPECT_EQ(asked, q("Q1"));
    EXPECT_EQ(tree.rowCount(queries), 1);
    tree.DeleteKey(table); // not a saved query: nothing asked
    EXPECT_EQ(tree.rowCount(tables), 3);
    allow = true;
    tree.DeleteKey(tree.index(0, 0, queries));
    EXPECT_EQ(tree.rowCount(queries), 0);
    // The language is set by a static call and outlasts this tree, so Italian is put back here.
    // The second relabelling also has to leave the table named "Database" alone.
    plat::Lang::setLanguage(q("it"));
    tree.ChangeLinguage();
    EXPECT_EQ(tree.captionOf(tables), q("Tabelle Origine"));
    EXPECT_EQ(tree.childCaptions(tables).front(), q("Database"));
}

// ---- On the servers ----

struct Server {
    // Becomes the last part of the test's name, so it must be unique within its array and hold
    // just letters, digits and underscores.
    const char* name;
    // Passed to chooseKind as it stands, so it keeps the stored spelling "SQLLite" even though the
    // tree shows "SQLite".
    const char* caption;
    const char* server; // nullptr: an SQLite file
    const char* trigger = nullptr; // a trigger on tt_ordini, in the server's dialect
};

// PostgreSQL has no trigger text here, since a trigger there has to call a function that already
// exists. SetUp then creates none and the tree test passes over its trigger part; TreeCommands
// makes function and trigger itself.
const Server kServers[] = {
    { "SQLite", "SQLLite Native", nullptr,
        "CREATE TRIGGER tt_trg AFTER INSERT ON tt_ordini BEGIN SELECT 1; END" },
    { "PostgreSQL", "PostgreSQL Native", "PG" },
    { "MariaDB", "MYSQL Native", "MARIADB",
        "CREATE TRIGGER tt_trg BEFORE INSERT ON tt_ordini FOR EACH ROW SET NEW.CLIENTE = 1" },
    { "Firebird", "Firebird Native", "FB",
        "CREATE TRIGGER tt_trg FOR tt_ordini BEFORE INSERT AS BEGIN NEW.CLIENTE = 1; END" },
};

// One side bound to a database on a test server, with the inspector.
struct Side {
    Side(const char* name, TTipoLista list)
        : ep(name, list)
    {
    }
    // The importer in here is given the addresses of info and source below, so a Side must stay in
    // place once it is opened.
    EndpointFixture ep;
    TImportInfo info;
    Source source;

    // Returns false before connecting when the named server has no settings. The kind is chosen
    // first, then the parameters are written, and the inspector and the data source are attached
    // once the connection is open.
    bool open(const Server& s, const QString& file)
    {
        ep.imp.SetActive(true);
        ep.chooseKind(s.caption);
        plat::Connection& c = *ep.imp.Connection;
        if (s.server) {
            const auto settings = testsupport::serverSettings(q(s.server));
            if (!settings)
                return false;
            c.setParamValue(q("Server"), settings->host);
            c.setParamValue(q("Port"), QString::number(settings->port));
            c.setParamValue(q("Database"), settings->database);
            c.setParamValue(q("User_Name"), settings->user);
            c.setParamValue(q("Password"), settings->password);
            // The database is named twice, in the connection's parameters and in the importer's
            // own field; both branches keep the two equal.
            ep.imp.PathDatabase = settings->database;
        } else {
            c.setParamValue(q("Database"), file);
            ep.imp.PathDatabase = file;
        }
        c.Open();
        ep.imp.SetImportInfo(&info);
        info.BindImporter(&ep.imp);
        ep.imp.DataSource = &source;
        return true;
    }
    // This body runs before the members are destroyed. They go in reverse order, source before ep,
    // so without this line the importer would hold the address of a destroyed object for a while.
    ~Side() { ep.imp.DataSource = nullptr; }
};

// Swallows whatever plat::Error the statement raises, not just a missing object, so it suits
// clean-up alone. Statements a test depends on go straight to ExecSQL.
void tryExec(plat::Connection& c, const QString& sql)
{
    try {
        c.ExecSQL(sql);
    } catch (const plat::Error&) {
        // Not there.
    }
}

// Both sides work on the same database through two separate connections: the origin's creates the
// objects and the destination's has to see them. With SQLite that database is a file in the
// fixture's temporary folder.
class TreeOnServer : public ::testing::TestWithParam<Server> {
protected:
    // The settings are checked before a connection is opened, so a server that is not configured
    // ends the test here with created still false.
    void SetUp() override
    {
        const Server& s = GetParam();
        if (s.server) {
            auto settings = testsupport::serverSettings(q(s.server));
            SKIP_OR_FAIL_WITHOUT(settings, s.server);
        }
        const QString file = dir.filePath(q("tree.db"));
        ASSERT_TRUE(org.open(s, file));
        // Names carry the process id, and ids are reused, so a run that ended abruptly may have
        // left objects under this very tag.
        drop();
        plat::Connection& c = conn();
        c.ExecSQL(q("CREATE TABLE tt_clienti (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40))"));
        c.ExecSQL(q("CREATE TABLE tt_ordini (ID INTEGER NOT NULL, CLIENTE INTEGER)"));
        c.ExecSQL(q("CREATE INDEX tt_idx_nome ON tt_clienti (NOME)"));
        c.ExecSQL(q("CREATE VIEW tt_vista AS SELECT ID, NOME FROM tt_clienti"));
        if (s.trigger)
            c.ExecSQL(q(s.trigger));
        // Thirty rows exceed the limit of 20 tried later, so a limited opening and a full one give
        // different counts.
        for (int i = 1; i <= 30; ++i)
            c.ExecSQL(q("INSERT INTO tt_clienti (ID, NOME) VALUES (?, ?)"),
                QVariantList { i, q("n") + QString::number(i) });
        // The destination has its own connection and would not see the new tables before this
        // commit. Where each statement is committed by itself, no transaction is open here.
        if (c.InTransaction())
            c.Commit();
        created = true;
        // The destination connects once the tables exist.
        ASSERT_TRUE(dest.open(s, file));
        tree.SetImporterOrg(&org.ep.imp);
        tree.SetImporterDest(&dest.ep.imp);
        tree.Init();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped or failed SetUp as well. Without the flag,
        // drop() would then go through a connection that may not be open.
        if (created)
            drop();
    }
    plat::Connection& conn() { return *org.ep.imp.Connection; }
    void drop()
    {
        plat::Connection& c = conn();
        // A test that stopped halfway can leave a transaction open, and PostgreSQL refuses further
        // statements in a failed one until it is rolled back.
        if (c.InTransaction())
            c.Rollback();
        // The view goes first because it selects from tt_clienti, and PostgreSQL and Firebird
        // refuse to drop a table that a view depends on. The index and the triggers go with their
        // tables.
        tryExec(c, q("DROP VIEW tt_vista"));
        tryExec(c, q("DROP TABLE tt_ordini"));
        tryExec(c, q("DROP TABLE tt_clienti"));
    }
    // Callers pass the name without the tag, which is added here. A table that is not listed gives
    // an invalid index. After a filter or a refill the row has to be looked up again, because the
    // old index may no longer hold.
    QModelIndex table(TreeSide side, const char* name)
    {
        const QModelIndex tables = tree.section(side, TreeRole::TablesSection);
        for (int i = 0; i < tree.rowCount(tables); ++i) {
            const QModelIndex t = tree.index(i, 0, tables);
            if (tree.captionOf(t).compare(q(name), Qt::CaseInsensitive) == 0)
                return t;
        }
        return {};
    }
    // Searches by role, since a group's caption changes with the language. The result is invalid
    // when the table has no such group, as with the bare rows of a filtered destination.
    QModelIndex group(const QModelIndex& t, TreeRole role)
    {
        for (int i = 0; i < tree.rowCount(t); ++i)
            if (tree.roleOf(tree.index(i, 0, t)) == role)
                return tree.index(i, 0, t);
        return {};
    }
    // The prefix compared includes the tag, so tables of other processes on the same server do not
    // count. A name with a space, such as "tt Strana", is left out too, because the underscore is
    // part of the prefix.
    QStringList tablesShown(TreeSide side)
    {
        QStringList out;
        for (const QString& s :
            upper(tree.childCaptions(tree.section(side, TreeRole::TablesSection))))
            if (s.startsWith(q("TT_")))
                out << s;
        return out;
    }

    // The order of these members matters, as they are destroyed in reverse: the tree goes before
    // the sides whose importers it points to, and the folder with the SQLite file is removed after
    // both connections are gone.
    QTemporaryDir dir;
    Side org { "ImporterOrg", tlOrigine };
    Side dest { "ImporterDest", tlDestinazione };
    TTreeViewImpCore tree;
    bool created = false;
};

// The steps build on one another. The origin stays filtered on "cli" until the menu part, while
// the destination's filter is cleared early, and the table opened through the menu is the one the
// origin must still have after connecting again.
TEST_P(TreeOnServer, ChooseFillFilterExpandAndOpen)
{
    plat::ScopedScriptedUi ui;
    // The selection dialog confirms the connection the endpoint holds.
    ui->answerDialog(q("TSelectDB_DLG"), { true, {} });
    ASSERT_TRUE(tree.ImpostaOrigine(-1));
    ui->answerDialog(q("TSelectDB_DLG"), { true, {} });
    ASSERT_TRUE(tree.ImpostaDest());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();

    for (TreeSide side : { TreeSide::Origin, TreeSide::Destination }) {
        SCOPED_TRACE(int(side));
        // The table list holds the views too; they are drawn as views.
        EXPECT_EQ(
            tablesShown(side), (QStringList { q("TT_CLIENTI"), q("TT_ORDINI"), q("TT_VISTA") }));
        EXPECT_EQ(
            table(side, "tt_vista").data(TreeEmphasisRole).toInt(), int(TreeEmphasis::ViewTable));
        EXPECT_EQ(
            table(side, "tt_ordini").data(TreeEmphasisRole).toInt(), int(TreeEmphasis::Normal));
        const QStringList views
            = upper(tree.childCaptions(tree.section(side, TreeRole::ViewsSection)));
        EXPECT_TRUE(views.contains(q("TT_VISTA"))) << views.join(u' ').toStdString();
        // The kind by its caption, the database's name spelt right ("SQLite", not the stored
        // "SQLLite").
        EXPECT_EQ(tree.childCaptions(tree.section(side, TreeRole::KindSection)),
            QStringList { q(GetParam().caption).replace(q("SQLLite"), q("SQLite")) });
        // No password shown anywhere among the parameters.
        for (const QString& line : tree.childCaptions(tree.section(side, TreeRole::ParamsSection)))
            if (line.startsWith(q("Password"), Qt::CaseInsensitive)) {
                // Compares what follows the first equals sign with the mask. A kind that lists no
                // password line goes through the loop without a comparison.
                EXPECT_EQ(line.mid(line.indexOf(u'=') + 1), kStars);
            }
    }

    // The filter ignores case; the origin's filtered tables keep their groups, the
    // destination's are bare.
    tree.ApplyFilter(TreeSide::Origin, q("cli"));
    EXPECT_EQ(tablesShown(TreeSide::Origin), QStringList { q("TT_CLIENTI") });
    EXPECT_GT(tree.rowCount(table(TreeSide::Origin, "tt_clienti")), 0);
    tree.ApplyFilter(TreeSide::Destination, q("ORD"));
    EXPECT_EQ(tablesShown(TreeSide::Destination), QStringList { q("TT_ORDINI") });
    EXPECT_EQ(tree.rowCount(table(TreeSide::Destination, "tt_ordini")), 0);
    // An empty filter brings back the destination's tables together with their groups, which the
    // trigger and field checks on tt_ordini below need.
    tree.ApplyFilter(TreeSide::Destination, QString());
    EXPECT_EQ(tablesShown(TreeSide::Destination).size(), 3);

    // Groups hold a placeholder until opened; opening reads them.
    const QModelIndex t = table(TreeSide::Origin, "tt_clienti");
    const QModelIndex fields = group(t, TreeRole::FieldsGroup);
    ASSERT_TRUE(fields.isValid());
    EXPECT_TRUE(tree.Unread(fields));
    tree.Expand(fields);
    const QStringList f = tree.childCaptions(fields);
    // The size is asserted first because both elements are indexed next. A caption begins with the
    // position, a bracket, two spaces and the name; what follows the name is not compared.
    ASSERT_EQ(f.size(), 2) << f.join(u'|').toStdString();
    EXPECT_TRUE(f[0].toUpper().startsWith(q("1)  ID"))) << f[0].toStdString();
    EXPECT_TRUE(f[1].toUpper().startsWith(q("2)  NOME"))) << f[1].toStdString();
    EXPECT_EQ(tree.index(0, 0, fields).data(TreeImageRole).toInt(), 8); // the key field
    EXPECT_EQ(tree.index(1, 0, fields).data(TreeImageRole).toInt(), 3);
    const QModelIndex key = group(t, TreeRole::KeyGroup);
    ASSERT_TRUE(key.isValid());
    tree.Expand(key);
    // The column's name with a suffix is expected on each server, whatever the server calls the
    // key itself; PostgreSQL, for one, derives that name from the table's.
    EXPECT_EQ(upper(tree.childCaptions(key)), QStringList { q("ID_PRIMARYKEY") });
    const QModelIndex indexes = group(t, TreeRole::IndexesGroup);
    ASSERT_TRUE(indexes.isValid());
    tree.Expand(indexes);
    // Tested with contains, because a server may also list the index behind the primary key.
    EXPECT_TRUE(upper(tree.childCaptions(indexes)).contains(q("TT_IDX_NOME")));
    // A second opening reads again: a new column shows.
    conn().ExecSQL(q("ALTER TABLE tt_clienti ADD NOTE VARCHAR(10)"));
    // An uncommitted ALTER could keep the destination's connection away from tt_clienti, which it
    // opens near the end of this test.
    if (conn().InTransaction())
        conn().Commit();
    tree.Expand(fields);
    EXPECT_EQ(tree.rowCount(fields), 3);
    // Triggers and constraints, from the server's own catalogue; a hint is read once.
    if (GetParam().trigger) {
        const QModelIndex triggers
            = group(table(TreeSide::Destination, "tt_ordini"), TreeRole::TriggerGroup);
        ASSERT_TRUE(triggers.isValid());
        tree.Expand(triggers);
        ASSERT_EQ(upper(tree.childCaptions(triggers)), QStringList { q("TT_TRG") });
        // Stays at 1 after two calls: the first reads the text and reports it to the handler, the
        // second answers from the text already read.
        int hints = 0;
        tree.OnHintElement = [&](const QString&, const QString&) { ++hints; };
        EXPECT_FALSE(tree.Hint(tree.index(0, 0, triggers)).isEmpty());
        tree.Hint(tree.index(0, 0, triggers));
        EXPECT_EQ(hints, 1);
    }
    const QModelIndex constraints = group(t, TreeRole::ConstraintsGroup);
    ASSERT_TRUE(constraints.isValid());
    tree.Expand(constraints);
    // SQLite names no constraints; the servers name the key.
    EXPECT_EQ(tree.rowCount(constraints) > 0, GetParam().server != nullptr);
    // A destination table's fields are read from the destination.
    const QModelIndex dt = table(TreeSide::Destination, "tt_ordini");
    const QModelIndex dfields = group(dt, TreeRole::FieldsGroup);
    tree.Expand(dfields);
    // Two columns mark this as tt_ordini; tt_clienti has three by now, so reading the wrong table
    // would show.
    EXPECT_EQ(tree.rowCount(dfields), 2);

    // Opening with a row limit: the structure only, the first 20 rows, every row.
    int clicked = -1;
    tree.OnClickNode = [&](int code, const QString&) { clicked = code; };
    QString labelOrg;
    tree.OnLabels = [&](const QString& o, const QString&, const QString&) { labelOrg = o; };
    QString clause;
    // A positive result means that the kind has a limit clause. The clause text itself is not used
    // here; the answer sets the expected row count and whether the menu item is enabled.
    const bool limits = org.ep.imp.AsLimit(clause, 20) > 0;
    struct Open {
        int limit;
        int rows;
    };
    // A limit of 0 gives no rows, -1 gives all 30, and 20 gives 20 where the kind can limit and 30
    // where it cannot.
    const Open opens[] = { { 0, 0 }, { 20, limits ? 20 : 30 }, { -1, 30 } };
    for (const Open& o : opens) {
        SCOPED_TRACE(o.limit);
        tree.OpenTableNode(table(TreeSide::Origin, "tt_clienti"), false, o.limit);
        EXPECT_EQ(clicked, 1);
        ASSERT_TRUE(org.source.ds) << org.ep.imp.OpenError.toStdString();
        EXPECT_EQ(org.source.ds->RecordCount(), o.rows);
    }
    EXPECT_EQ(tree.NameTableOrg().toUpper(), q("TT_CLIENTI"));
    EXPECT_TRUE(labelOrg.toUpper().startsWith(q("TT_CLIENTI ["))) << labelOrg.toStdString();
    EXPECT_EQ(table(TreeSide::Origin, "tt_clienti").data(TreeEmphasisRole).toInt(),
        int(TreeEmphasis::ActiveTable));

    // The origin's menu offers the row limits exactly when the kind has a limit clause.
    tree.ApplyFilter(TreeSide::Origin, QString());
    const auto menu = tree.MenuFor(table(TreeSide::Origin, "tt_ordini"));
    bool found = false;
    for (const TreeMenuItem& it : menu)
        if (it.tag == 352) {
            found = true;
            EXPECT_EQ(it.enabled, limits);
        }
    EXPECT_TRUE(found);
    // MenuProcess is given a tag alone, so the row it works on is the one last passed to MenuFor,
    // here tt_ordini. Another MenuFor in between would redirect the command.
    tree.MenuProcess(352);
    EXPECT_EQ(tree.NameTableOrg().toUpper(), q("TT_ORDINI"));

    // Connecting a side again keeps the table it had open, on each side.
    dest.ep.imp.OpenTable(dest.ep.imp.ListedTableName(q("tt_clienti"), false), nullptr, -1, false);
    // The origin now has tt_ordini open and the destination tt_clienti, so a side that came back
    // with the other's table would be noticed.
    for (TreeSide side : { TreeSide::Origin, TreeSide::Destination }) {
        SCOPED_TRACE(int(side));
        ui->answerDialog(q("TSelectDB_DLG"), { true, {} });
        const bool origin = side == TreeSide::Origin;
        ASSERT_TRUE(origin ? tree.EditOrigine() : tree.EditDestinazione());
        Side& s = origin ? org : dest;
        EXPECT_EQ(s.ep.imp.GetTableName().toUpper(), origin ? q("TT_ORDINI") : q("TT_CLIENTI"));
        ASSERT_TRUE(s.source.ds) << s.ep.imp.OpenError.toStdString();
        EXPECT_TRUE(s.source.ds->Active());
        EXPECT_EQ((origin ? tree.NameTableOrg() : tree.NameTableDest()).toUpper(),
            origin ? q("TT_ORDINI") : q("TT_CLIENTI"));
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

// A run without a window opens the table from the core and leaves the branch as it is.
TEST_P(TreeOnServer, AHiddenRunOpensTheTableOnly)
{
    TImportManager pm;
    pm.SetImportazioneHide(true);
    tree.SetImportManager(&pm);
    QStringList params { q("Password=x") };
    // No dialog has filled the table list in this test, so it is read before ListedTableName is
    // asked for the table.
    org.ep.imp.GetTableNames();
    const QString name = org.ep.imp.ListedTableName(q("tt_clienti"), false);
    tree.SetOrigine(params, q(GetParam().caption), q("db"), { name }, {}, {}, name, true, false);
    // One table and one parameter were passed in, so with the branches being filled neither count
    // would be 0.
    EXPECT_EQ(tree.rowCount(tree.section(TreeSide::Origin, TreeRole::TablesSection)), 0);
    EXPECT_EQ(tree.rowCount(tree.section(TreeSide::Origin, TreeRole::ParamsSection)), 0);
    EXPECT_EQ(tree.NameTableOrg(), name);
    ASSERT_TRUE(org.source.ds) << org.ep.imp.OpenError.toStdString();
    EXPECT_EQ(org.source.ds->RecordCount(), 30);
    // A TAB names no table: nothing is opened.
    org.source.ds = nullptr;
    // The pointer was cleared just before, so an opening would show as a data set that is not
    // null.
    tree.SetOrigine(params, q(GetParam().caption), q("db"), {}, {}, {}, q("\t"), true, false);
    EXPECT_FALSE(org.source.ds);
    // The tree belongs to the fixture and outlives pm, so it must not keep its address.
    tree.SetImportManager(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Servers, TreeOnServer, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Commands that change a database ----

class TreeCommands : public TreeOnServer { };

// Gives the tag of the first item whose caption starts with the prefix, -2 if that item is
// disabled and -1 if there is none. Comparing with the expected tag thus checks presence and state
// together, and the number shows which one failed.
int tagOf(const std::vector<TreeMenuItem>& menu, const QString& prefix)
{
    for (const TreeMenuItem& it : menu)
        if (it.caption.startsWith(prefix))
            return it.enabled ? it.tag : -2;
    return -1;
}

TEST_P(TreeCommands, DropsAskFirstQuoteNamesAndReadBack)
{
    // True for a named server, and PostgreSQL is the only one in kDdlServers. Adding another
    // server there means revisiting this test, since the branches below use PostgreSQL's dialect.
    const bool pg = GetParam().server != nullptr;
    plat::Connection& c = conn();
    // A name that needs quotes.
    c.ExecSQL(q("CREATE TABLE \"tt Strana\" (\"Id\" INTEGER)"));
    if (pg)
        c.ExecSQL(q("CREATE FUNCTION tt_fn() RETURNS trigger AS $$ BEGIN RETURN NEW; END $$ "
                    "LANGUAGE plpgsql"));
    c.ExecSQL(pg ? q("CREATE TRIGGER tt_trg BEFORE INSERT ON tt_ordini FOR EACH ROW EXECUTE "
                     "FUNCTION tt_fn()")
                 : q("CREATE TRIGGER tt_trg AFTER INSERT ON tt_ordini BEGIN SELECT 1; END"));
    if (pg) {
        c.ExecSQL(q("CREATE SEQUENCE tt_seq"));
        // The check is on ID and not on CLIENTE, because that column is dropped further down and
        // PostgreSQL removes constraints on a column along with it.
        c.ExecSQL(q("ALTER TABLE tt_ordini ADD CONSTRAINT tt_chk CHECK (ID > 0)"));
    }
    if (c.InTransaction())
        c.Commit();
    // Runs on an early return from a failed ASSERT too, and before TearDown, which knows just the
    // fixture's own view and tables. After a full run most of these objects are gone already,
    // which tryExec tolerates.
    struct Cleanup {
        plat::Connection& c;
        bool pg;
        ~Cleanup()
        {
            tryExec(c, q("DROP TABLE \"tt Strana\""));
            if (pg) {
                // The trigger has to go before its function, which PostgreSQL will not drop while
                // a trigger uses it.
                tryExec(c, q("DROP TRIGGER tt_trg ON tt_ordini"));
                tryExec(c, q("DROP FUNCTION tt_fn()"));
                tryExec(c, q("DROP SEQUENCE tt_seq"));
            }
        }
    } cleanup { c, pg };

    plat::ScopedScriptedUi ui;
    tree.UpdateOrg();
    const QStringList listed = upper(org.ep.imp.GetListTable()->Strings());
    ASSERT_TRUE(listed.contains(q("TT STRANA"))) << listed.join(u'|').toStdString();

    // Asks the server and not the tree, so a row that vanished from the branch while its table
    // stayed would be found out. Views are not counted.
    auto tableCount = [&](const QString& name) {
        return upper(
            c.GetTableNames(QString(), QString(), QString(), plat::osMy, plat::tkTable, false))
            .count(name.toUpper());
    };

    // Declining changes nothing.
    auto menu = tree.MenuFor(table(TreeSide::Origin, "tt Strana"));
    int tag = tagOf(menu, q("Drop table: ["));
    ASSERT_EQ(tag, 335);
    ui->answerConfirm(plat::Ui::Answer::No);
    tree.MenuProcess(tag);
    EXPECT_EQ(tableCount(q("tt Strana")), 1);
    // Confirming drops it, by its quoted name, and the branch is read again.
    menu = tree.MenuFor(table(TreeSide::Origin, "tt Strana"));
    ui->answerConfirm(plat::Ui::Answer::Yes);
    tree.MenuProcess(335);
    EXPECT_EQ(tableCount(q("tt Strana")), 0);
    EXPECT_FALSE(table(TreeSide::Origin, "tt Strana").isValid());

    // A field, from the fields group that is then read again.
    QModelIndex t = table(TreeSide::Origin, "tt_ordini");
    QModelIndex fields = group(t, TreeRole::FieldsGroup);
    tree.Expand(fields);
    ASSERT_EQ(tree.rowCount(fields), 2);
    menu = tree.MenuFor(tree.index(1, 0, fields));
    ASSERT_EQ(tagOf(menu, q("Drop Field:")), 875);
    EXPECT_EQ(menu.front().caption.toUpper(), q("DROP FIELD:  CLIENTE"));
    ui->answerConfirm(plat::Ui::Answer::Yes);
    tree.MenuProcess(875);
    EXPECT_EQ(
        upper(c.GetFieldNames(QString(), QString(), q("tt_ordini"))), QStringList { q("ID") });
    EXPECT_EQ(tree.rowCount(fields), 1);

    // An index.
    t = table(TreeSide::Origin, "tt_clienti");
    QModelIndex indexes = group(t, TreeRole::IndexesGroup);
    tree.Expand(indexes);
    // Captions come in row order, so the position in the list is also the child's row. A missing
    // name gives -1, which the next line stops on.
    int row = upper(tree.childCaptions(indexes)).indexOf(q("TT_IDX_NOME"));
    ASSERT_GE(row, 0);
    menu = tree.MenuFor(tree.index(row, 0, indexes));
    ASSERT_EQ(tagOf(menu, q("Drop index: [")), 890);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    tree.MenuProcess(890);
    EXPECT_FALSE(upper(tree.childCaptions(indexes)).contains(q("TT_IDX_NOME")));

    // A trigger.
    t = table(TreeSide::Origin, "tt_ordini");
    QModelIndex triggers = group(t, TreeRole::TriggerGroup);
    ASSERT_TRUE(triggers.isValid());
    tree.Expand(triggers);
    ASSERT_EQ(upper(tree.childCaptions(triggers)), QStringList { q("TT_TRG") });
    // Its hint is read once and kept.
    QStringList hints;
    tree.OnHintElement
        = [&](const QString& caption, const QString& text) { hints << caption + u':' + text; };
    const QString source = tree.Hint(tree.index(0, 0, triggers));
    EXPECT_TRUE(source.toUpper().contains(q("INSERT"))) << source.toStdString();
    tree.Hint(tree.index(0, 0, triggers));
    EXPECT_EQ(hints.size(), 1);
    EXPECT_TRUE(hints.front().startsWith(q("Trigger:")));
    menu = tree.MenuFor(tree.index(0, 0, triggers));
    ASSERT_EQ(tagOf(menu, q("Delete trigger")), 602);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    tree.MenuProcess(602);
    EXPECT_EQ(tree.rowCount(triggers), 0);
    QStringList left;
    // Reads the triggers through the inspector again, so the check does not rest on what the
    // branch shows.
    org.info.GetTrigger(q("tt_ordini"), left);
    EXPECT_TRUE(left.isEmpty());

    if (pg) {
        // A constraint and a sequence.
        QModelIndex constraints = group(t, TreeRole::ConstraintsGroup);
        tree.Expand(constraints);
        // Compared without upper(), since PostgreSQL folds unquoted names to lower case and this
        // part runs there alone.
        row = tree.childCaptions(constraints).indexOf(q("tt_chk"));
        ASSERT_GE(row, 0);
        menu = tree.MenuFor(tree.index(row, 0, constraints));
        ui->answerConfirm(plat::Ui::Answer::Yes);
        // The tag is not asserted here: a missing or disabled item would pass -1 or -2, and the
        // constraint still being listed would then fail the next line.
        tree.MenuProcess(tagOf(menu, q("Drop Constraints")));
        EXPECT_FALSE(tree.childCaptions(constraints).contains(q("tt_chk")));

        const QModelIndex gens = tree.section(TreeSide::Origin, TreeRole::GeneratorSection);
        tree.Expand(gens);
        row = tree.childCaptions(gens).indexOf(q("tt_seq"));
        ASSERT_GE(row, 0) << tree.childCaptions(gens).join(u' ').toStdString();
        menu = tree.MenuFor(tree.index(row, 0, gens));
        ASSERT_EQ(tagOf(menu, q("Delete Generator")), 804);
        ui->answerConfirm(plat::Ui::Answer::Yes);
        tree.MenuProcess(804);
        EXPECT_FALSE(tree.childCaptions(gens).contains(q("tt_seq")));
    }

    // A view, from the tables of the destination.
    tree.UpdateDest();
    const QModelIndex views = tree.section(TreeSide::Destination, TreeRole::ViewsSection);
    row = upper(tree.childCaptions(views)).indexOf(q("TT_VISTA"));
    ASSERT_GE(row, 0);
    menu = tree.MenuFor(tree.index(row, 0, views));
    ASSERT_EQ(tagOf(menu, q("Drop view: [")), 338);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    // TearDown tries to drop this view once more, and tryExec absorbs the error.
    tree.MenuProcess(338);
    EXPECT_FALSE(upper(tree.childCaptions(views)).contains(q("TT_VISTA")));

    // Copy puts the caption on the clipboard.
    menu = tree.MenuFor(table(TreeSide::Destination, "tt_ordini"));
    ASSERT_GE(tagOf(menu, q("Copy ")), 0);
    tree.MenuProcess(9999);
    EXPECT_EQ(ui->clipboardText().toUpper(), q("TT_ORDINI"));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    // A confirmation that was not asked for would leave its answer in the queue. Six are queued on
    // SQLite, one No and five Yes; the constraint and the sequence make it eight on PostgreSQL.
    EXPECT_TRUE(ui->allAnswered());
}

// Covers the commands that open an editor window. The scripted interface answers in place of the
// window, and the recorded question shows its name and the inputs it was given.
TEST_P(TreeCommands, TheEditorCommandsAskTheirWindowsThroughTheInspector)
{
    const bool pg = GetParam().server != nullptr;
    plat::Connection& c = conn();
    if (pg)
        c.ExecSQL(q("CREATE OR REPLACE FUNCTION tt_rt(x integer) RETURNS integer AS $$ SELECT x "
                    "$$ LANGUAGE sql"));
    struct Cleanup {
        plat::Connection& c;
        bool pg;
        ~Cleanup()
        {
            // PostgreSQL tells functions of one name apart by their argument types, so the
            // signature is part of the drop.
            if (pg)
                tryExec(c, q("DROP FUNCTION tt_rt(integer)"));
        }
    } cleanup { c, pg };
    plat::ScopedScriptedUi ui;
    plat::Ui::DialogResult ok;
    ok.accepted = true;
    tree.UpdateOrg();

    // Their items are on and reach the inspector, which asks for the windows by name.
    const QModelIndex t = table(TreeSide::Origin, "tt_ordini");
    const QModelIndex triggers = group(t, TreeRole::TriggerGroup);
    ASSERT_TRUE(triggers.isValid());
    EXPECT_EQ(tagOf(tree.MenuFor(triggers), q("New Trigger")), 600);
    ui->answerDialog(q("TTriggerForm"), ok);
    tree.MenuProcess(600);
    // Guards the calls to back() that follow, which need at least one recorded question.
    ASSERT_FALSE(ui->questions().empty());
    EXPECT_EQ(ui->questions().back().text, q("TTriggerForm"));
    EXPECT_EQ(ui->questions().back().inputs.value(q("mode")).toInt(), 0);
    EXPECT_EQ(ui->questions().back().inputs.value(q("name")).toString().toUpper(), q("TT_ORDINI"));

    const QModelIndex views = tree.section(TreeSide::Origin, TreeRole::ViewsSection);
    const int row = upper(tree.childCaptions(views)).indexOf(q("TT_VISTA"));
    ASSERT_GE(row, 0);
    // The returned menu is not needed; the call makes the view's row the one that command 650
    // works on.
    tree.MenuFor(tree.index(row, 0, views));
    ui->answerDialog(q("TTriggerForm"), {});
    tree.MenuProcess(650);
    EXPECT_EQ(ui->questions().back().inputs.value(q("kind")).toInt(), 2);
    // The view's text names the table it selects from, which shows that its definition was read
    // from the database.
    EXPECT_TRUE(ui->questions().back().inputs.value(q("text")).toString().toUpper().contains(
        q("TT_CLIENTI")));

    if (pg) {
        const QModelIndex stored = tree.section(TreeSide::Origin, TreeRole::StoredSection);
        tree.Expand(stored);
        const int at = tree.childCaptions(stored).indexOf(q("tt_rt"));
        ASSERT_GE(at, 0) << tree.childCaptions(stored).join(u' ').toStdString();
        const auto menu = tree.MenuFor(tree.index(at, 0, stored));
        EXPECT_EQ(tagOf(menu, q("Delete Stored proc")), 702);
        ui->answerDialog(q("TStoredProcDlg"), {});
        tree.MenuProcess(701);
        EXPECT_EQ(ui->questions().back().text, q("TStoredProcDlg"));
        EXPECT_TRUE(ui->questions().back().inputs.value(q("text")).toString().startsWith(
            q("CREATE OR REPLACE FUNCTION public.tt_rt")));
    }
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
}

// Neither entry has trigger text, so SetUp creates no trigger and the drop test adds its own
// tt_trg without a clash.
const Server kDdlServers[] = {
    { "SQLite", "SQLLite Native", nullptr },
    { "PostgreSQL", "PostgreSQL Native", "PG" },
};

// TreeCommands is a suite of its own, so the tests written for TreeOnServer are not repeated here,
// although the fixture code is shared.
INSTANTIATE_TEST_SUITE_P(Servers, TreeCommands, ::testing::ValuesIn(kDdlServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace tabletreetest
