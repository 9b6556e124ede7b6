// The database object tree's model on SQLite and on each test server: objects of every kind
// made with names of the test's own, the tree filled from the endpoint's lists, each group
// opened (one read each) and compared with the catalogue, the filter, the masking of the
// parameter lines, a language switch, the menu's drops run and read back from the server with
// their group read again, and an extra origin (a second SQLite file) added, changed through
// its own inspector and removed.

#include "common/ShippedLanguage.h"
#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/ObjectTreeQueryLink.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TListViewSQLCore.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/ui/ScriptedUi.h"

#include <QPointer>
#include <map>
#include <optional>

namespace objecttreetest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The extra origins as a query model keeps them: one owner, by name.
class OriginMap : public ObjectTreeQueryLink {
public:
    // Only the table's name is recorded; the two other arguments are ignored.
    void AddTable(const QString&, const QString&, const QString& table) override { added << table; }
    void EditSchema(bool) override { }
    void SetSqlText(const QString& text) override { sql = text; }
    QStringList ExternalOriginNames() const override
    {
        QStringList out;
        // The names come in the map's order, sorted with upper and lower case told apart, not in
        // the order in which the origins were added.
        for (const auto& [name, imp] : origins)
            out << name;
        return out;
    }
    TImporter* ExternalOrigin(const QString& name) const override
    {
        // Gives out a borrowed pointer, valid until the origin is erased or replaced, and null for
        // an unknown name. The lookup needs the exact case.
        auto it = origins.find(name);
        return it == origins.end() ? nullptr : it->second.get();
    }
    void InsertExternalOrigin(const QString& name, std::unique_ptr<TImporter> origin) override
    {
        // Takes over ownership. Under a name already present, the earlier importer is destroyed by
        // the assignment.
        origins[name] = std::move(origin);
    }
    // Erasing destroys the importer too, which the deletion test below relies on when it checks
    // that the inspector is gone.
    void EraseExternalOrigin(const QString& name) override { origins.erase(name); }

    std::map<QString, std::unique_ptr<TImporter>> origins;
    QStringList added;
    QString sql;
};

// Answers the database choice of a new origin with an SQLite file, as the selection window
// would leave the endpoint: its kind chosen and its connection open.
class ChooseSqliteUi : public plat::ScriptedUi {
public:
    QString file; // empty: the user cancels the choice
    DialogResult runDialog(const QString& name, const QVariantMap& inputs) override
    {
        // Only the database choice is played here; every other dialog falls through to the answers
        // scripted in the base class.
        if (name != QLatin1String("TSelectDB_DLG"))
            return ScriptedUi::runDialog(name, inputs);
        if (file.isEmpty())
            return {};
        // The importer travels in the inputs as a plain QObject. If it is missing or of another
        // type the cast gives null, and the choice ends like a cancelled one.
        auto* imp = dynamic_cast<TImporter*>(inputs.value(q("importer")).value<QObject*>());
        if (!imp)
            return {};
        // The kind is chosen before the connection is touched, and the file is set before Open.
        // Accepted is returned only after all of this, so the caller finds the endpoint ready to
        // be read.
        auto* kinds = dynamic_cast<ChoiceListModel*>(imp->GetOrgDriver());
        if (!kinds || !kinds->choose(q("SQLLite Native")))
            return {};
        imp->TipoDriver = q("SQLLite Native");
        imp->Connection->setParamValue(q("Database"), file);
        imp->Connection->Open();
        DialogResult r;
        r.accepted = true;
        return r;
    }
};

// Builds one object of each kind the server has, then fills the tree from the endpoint's lists.
// The tests compare the tree's nodes with what the inspector reads from the server.
class ObjectTree : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ep.imp.SetImportInfo(&info);
        table = uniq("s77tab");
        other = uniq("s77oth");
        view = uniq("s77vw");
        index = uniq("s77ix");
        fk = uniq("s77fk");
        trigger = uniq("s77tr");
        proc = uniq("s77pr");
        seq = uniq("s77sq");
        // PostgreSQL identifies a function by its name and argument types, so the drop has to
        // spell out (integer). SQLite has neither stored routines nor sequences and takes no part
        // in these drops.
        if (is("PostgreSQL"))
            fresh(q("DROP FUNCTION ") + proc + q("(integer)"));
        else if (is("MariaDB") || is("Firebird"))
            fresh(q("DROP PROCEDURE ") + proc);
        if (!is("SQLite"))
            fresh(q("DROP SEQUENCE ") + seq);
        // The view goes before the table it reads, and the table before the one its foreign key
        // refers to. PostgreSQL's trigger function comes after, because the trigger that uses it
        // disappears with the table.
        fresh(q("DROP VIEW ") + view);
        fresh(q("DROP TABLE ") + table);
        fresh(q("DROP TABLE ") + other);
        if (is("PostgreSQL"))
            fresh(q("DROP FUNCTION ") + trigger + q("_f()"));
        plat::Connection& c = conn();
        c.ExecSQL(q("CREATE TABLE ") + other + q(" (K INTEGER NOT NULL PRIMARY KEY)"));
        // EXTRA is in no index, view or foreign key, so that the drop test can remove it without
        // the server refusing because something depends on it.
        c.ExecSQL(q("CREATE TABLE ") + table
            + q(" (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), EXTRA INTEGER, OK INTEGER, "
                "CONSTRAINT ")
            + fk + q(" FOREIGN KEY (OK) REFERENCES ") + other + q(" (K))"));
        c.ExecSQL(q("CREATE INDEX ") + index + q(" ON ") + table + q(" (NOME)"));
        c.ExecSQL(q("CREATE VIEW ") + view + q(" AS SELECT ID, NOME FROM ") + table);
        if (is("SQLite")) {
            // SQLite wants at least one statement in a trigger's body; SELECT 1 fills the place
            // and changes nothing.
            c.ExecSQL(q("CREATE TRIGGER ") + trigger + q(" AFTER INSERT ON ") + table
                + q(" BEGIN SELECT 1; END"));
        } else if (is("PostgreSQL")) {
            c.ExecSQL(q("CREATE FUNCTION ") + trigger
                + q("_f() RETURNS trigger AS $$ BEGIN RETURN NEW; END $$ LANGUAGE plpgsql"));
            c.ExecSQL(q("CREATE TRIGGER ") + trigger + q(" BEFORE INSERT ON ") + table
                + q(" FOR EACH ROW EXECUTE FUNCTION ") + trigger + q("_f()"));
            c.ExecSQL(q("CREATE FUNCTION ") + proc
                + q("(a integer) RETURNS integer AS $$ BEGIN RETURN a; END $$ LANGUAGE plpgsql"));
        } else if (is("MariaDB")) {
            c.ExecSQL(q("CREATE TRIGGER ") + trigger + q(" BEFORE INSERT ON ") + table
                + q(" FOR EACH ROW SET NEW.NOME = 'x'"));
            c.ExecSQL(q("CREATE PROCEDURE ") + proc + q("(IN a INT) BEGIN SELECT a; END"));
        } else {
            c.ExecSQL(q("CREATE TRIGGER ") + trigger + q(" FOR ") + table
                + q(" ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.NOME = 'x'; END"));
            c.ExecSQL(q("CREATE PROCEDURE ") + proc + q(" (A INTEGER) AS BEGIN END"));
        }
        if (!is("SQLite"))
            c.ExecSQL(q("CREATE SEQUENCE ") + seq);
        if (c.InTransaction())
            c.Commit();
        // The endpoint's lists are filled here and read a few lines down for the tree, so this
        // call has to come first. The link and Init likewise precede the origin's label and its
        // tables.
        ep.imp.GetTableNames();
        QStringList params;
        ep.imp.GetParams(params);
        tree.QueryManagerQV = &link;
        tree.Init();
        tree.SetLabelOrigine(&ep.imp, params, q(GetParam().caption), QString());
        // FitTableOrigine takes the views and system tables by pointer, so both lists are held in
        // named variables that outlive the call.
        const QStringList views = ep.imp.GetListView()->Strings();
        const QStringList sys = ep.imp.GetListSysTable()->Strings();
        tree.FitTableOrigine(ep.imp.GetListTable()->Strings(), &views, &sys);
    }

    QString uniq(const char* prefix) const
    {
        // Folds the name to the server's own case, so that it can be used in SQL and compared with
        // the catalogue. The temporary bytes behind constData live until the whole expression
        // ends, which is long enough for folded.
        return folded(OnServer::uniqueName(prefix).toLatin1().constData());
    }
    // The node of a name in a group, whatever the case the catalogue gives it in.
    QModelIndex named(const QModelIndex& parent, const QString& name) const
    {
        for (int i = 0; i < tree.rowCount(parent); ++i) {
            const QModelIndex at = tree.index(i, 0, parent);
            if (tree.captionOf(at).compare(name, Qt::CaseInsensitive) == 0)
                return at;
        }
        // An invalid index means "not there"; the drop test uses exactly this to see that a node
        // has gone.
        return {};
    }
    QModelIndex tableNode() const
    {
        return named(tree.group(QString(), ObjRole::TablesGroup), table);
    }
    QModelIndex opened(const QModelIndex& table, const char* group)
    {
        // The group is found by its caption, so this works only while the captions are the English
        // ones. Expand is what makes the tree read the group; the index is returned after that,
        // ready for counting its rows.
        const QModelIndex g = tree.child(table, q(group));
        tree.Expand(g);
        return g;
    }
    QStringList upperCaptions(const QModelIndex& at) const
    {
        QStringList out = tree.childCaptions(at);
        for (QString& s : out)
            s = s.toUpper();
        return out;
    }

    TImportInfo info;
    OriginMap link;
    // Declared after the link it points to: members are destroyed in reverse order, so the tree
    // goes while the link is still alive.
    TListViewSQLCore tree;
    QString table, other, view, index, fk, trigger, proc, seq;
};

TEST_P(ObjectTree, ListsEachKindAndReadsEachGroupWhenOpened)
{
    const QModelIndex t = tableNode();
    ASSERT_TRUE(t.isValid())
        << tree.childCaptions(tree.group(QString(), ObjRole::TablesGroup)).join(u',').toStdString();
    EXPECT_EQ(tree.roleOf(t), ObjRole::Table);
    EXPECT_EQ(tree.childCaptions(t).join(u','), q("Fields,Trigger,Constraints,Indexes,Key"));
    // Nothing is read before a group is opened.
    for (int i = 0; i < tree.rowCount(t); ++i)
        EXPECT_TRUE(tree.Unread(tree.index(i, 0, t)));

    // Fields: one line a column, the key icon on the key column.
    const QModelIndex fields = opened(t, "Fields");
    // The four columns of the CREATE TABLE in SetUp: ID, NOME, EXTRA and OK.
    ASSERT_EQ(tree.rowCount(fields), 4) << tree.childCaptions(fields).join(u'|').toStdString();
    const QModelIndex id = tree.index(0, 0, fields);
    // A field's caption is its name, a blank and the type in brackets. Testing up to the bracket
    // keeps the check free of each server's type names and rules out a longer name that starts
    // with ID.
    EXPECT_TRUE(tree.captionOf(id).toUpper().startsWith(q("ID [")))
        << tree.captionOf(id).toStdString();
    EXPECT_EQ(tree.data(id, ObjImageRole).toInt(), 8);
    EXPECT_EQ(tree.data(tree.index(1, 0, fields), ObjImageRole).toInt(), 3);
    EXPECT_EQ(tree.roleOf(id), ObjRole::Field);

    EXPECT_EQ(upperCaptions(opened(t, "Key")), QStringList { q("ID_PRIMARYKEY") });
    EXPECT_TRUE(upperCaptions(opened(t, "Indexes")).contains(index.toUpper()));
    EXPECT_TRUE(upperCaptions(opened(t, "Trigger")).contains(trigger.toUpper()));
    const QStringList constraints = upperCaptions(opened(t, "Constraints"));
    if (is("SQLite"))
        EXPECT_EQ(constraints.size(), 1); // SQLite names no foreign keys
    else
        EXPECT_TRUE(constraints.contains(fk.toUpper())) << constraints.join(u',').toStdString();

    // The view in its group, drawn as a view, with its fields.
    const QModelIndex v = named(tree.group(QString(), ObjRole::ViewsGroup), view);
    ASSERT_TRUE(v.isValid());
    EXPECT_TRUE(tree.data(v, ObjViewRole).toBool());
    EXPECT_FALSE(tree.data(t, ObjViewRole).toBool());
    EXPECT_EQ(tree.rowCount(opened(v, "Fields")), 2);

    // Procedures and sequences wait behind their placeholder until opened.
    const QModelIndex stored = tree.group(QString(), ObjRole::StoredGroup);
    const QModelIndex gens = tree.group(QString(), ObjRole::GeneratorGroup);
    // Checked before Expand, since afterwards the group counts as read. SQLite opens both groups
    // as well, but there is nothing of the fixture's to look for in them.
    EXPECT_TRUE(tree.Unread(stored));
    tree.Expand(stored);
    tree.Expand(gens);
    if (!is("SQLite")) {
        EXPECT_TRUE(upperCaptions(stored).contains(proc.toUpper()))
            << upperCaptions(stored).join(u',').toStdString();
        EXPECT_TRUE(upperCaptions(gens).contains(seq.toUpper()))
            << upperCaptions(gens).join(u',').toStdString();
    }

    // The filter keeps the names holding the text, in any case, and an empty one keeps all.
    const int all = tree.rowCount(tree.group(QString(), ObjRole::TablesGroup));
    // The first seven characters in lower case and the rest unchanged: on a server that keeps
    // names in upper case this is a text of mixed case, so a filter that minded case would find
    // nothing. The view's name doesn't hold the text, which empties its group.
    tree.ApplyFilter(table.left(7).toLower() + table.mid(7), QModelIndex());
    EXPECT_EQ(upperCaptions(tree.group(QString(), ObjRole::TablesGroup)),
        QStringList { table.toUpper() });
    EXPECT_EQ(tree.rowCount(tree.group(QString(), ObjRole::ViewsGroup)), 0);
    tree.ApplyFilter(QString(), QModelIndex());
    EXPECT_EQ(tree.rowCount(tree.group(QString(), ObjRole::TablesGroup)), all);
}

TEST_P(ObjectTree, DropsFromTheMenuReachTheServerAndTheGroupIsReadAgain)
{
    plat::ScopedScriptedUi ui;
    const QModelIndex t = tableNode();
    ASSERT_TRUE(t.isValid());

    // A field: its name without the blank before the type bracket; declined, then confirmed.
    QModelIndex fields = opened(t, "Fields");
    QModelIndex field;
    for (int i = 0; i < tree.rowCount(fields); ++i)
        if (tree.captionOf(tree.index(i, 0, fields)).toUpper().startsWith(q("EXTRA [")))
            field = tree.index(i, 0, fields);
    ASSERT_TRUE(field.isValid());
    // MenuProcess is given a tag and no node, so it works on the node MenuFor was last asked
    // about. Each drop below therefore calls MenuFor first, and the second try on this field can
    // do without it because no other menu came in between.
    std::vector<ObjTreeMenuItem> menu = tree.MenuFor(field);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].tag, 875);
    EXPECT_EQ(menu[0].caption.toUpper(), q("DROP FIELD: [EXTRA]"));
    EXPECT_EQ(menu[3].caption, q("Copy ") + tree.captionOf(field));
    // Each answer is queued before the command that will ask for it. After a No the four rows must
    // still be there.
    ui->answerConfirm(plat::Ui::Answer::No);
    tree.MenuProcess(875);
    EXPECT_EQ(tree.rowCount(fields), 4);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    tree.MenuProcess(875);
    QStringList names;
    // Asks the server through the inspector, apart from the tree: the column must be gone there,
    // and the tree must show three rows without being expanded again by the test.
    info.GetFieldNames(table, names);
    EXPECT_FALSE(names.contains(q("EXTRA"), Qt::CaseInsensitive)) << names.join(u',').toStdString();
    EXPECT_EQ(tree.rowCount(fields), 3) << tree.childCaptions(fields).join(u'|').toStdString();

    // The index.
    const QModelIndex indexes = opened(t, "Indexes");
    const QModelIndex ix = named(indexes, index);
    ASSERT_TRUE(ix.isValid());
    ASSERT_EQ(tree.MenuFor(ix).front().tag, 890);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    tree.MenuProcess(890);
    QStringList now;
    info.GetIndexes(table, now);
    EXPECT_FALSE(now.contains(index, Qt::CaseInsensitive));
    EXPECT_FALSE(named(indexes, index).isValid());

    // The trigger.
    const QModelIndex triggers = opened(t, "Trigger");
    const QModelIndex tr = named(triggers, trigger);
    ASSERT_TRUE(tr.isValid());
    // In the trigger's menu, as in the stored procedure's, the drop is the third entry; for a
    // field, an index or a constraint it is the first.
    ASSERT_EQ(tree.MenuFor(tr)[2].tag, 602);
    ui->answerConfirm(plat::Ui::Answer::Yes);
    tree.MenuProcess(602);
    // The list is used again for each kind and emptied first, so that names from the last read
    // can't be mistaken for those of this one.
    now.clear();
    info.GetTrigger(table, now);
    EXPECT_FALSE(now.contains(trigger, Qt::CaseInsensitive));
    // The fixture gave the table a single trigger, so the group ends up empty.
    EXPECT_EQ(tree.rowCount(triggers), 0);

    if (!is("SQLite")) {
        // The constraint, and the stored procedure.
        const QModelIndex constraints = opened(t, "Constraints");
        const QModelIndex c = named(constraints, fk);
        ASSERT_TRUE(c.isValid());
        ASSERT_EQ(tree.MenuFor(c).front().tag, 855);
        ui->answerConfirm(plat::Ui::Answer::Yes);
        tree.MenuProcess(855);
        now.clear();
        info.GetConstraints(table, now);
        EXPECT_FALSE(now.contains(fk, Qt::CaseInsensitive));
        EXPECT_FALSE(named(constraints, fk).isValid());

        const QModelIndex stored = tree.group(QString(), ObjRole::StoredGroup);
        tree.Expand(stored);
        const QModelIndex p = named(stored, proc);
        ASSERT_TRUE(p.isValid());
        ASSERT_EQ(tree.MenuFor(p)[2].tag, 702);
        ui->answerConfirm(plat::Ui::Answer::Yes);
        tree.MenuProcess(702);
        now.clear();
        info.GetStoredProc(now);
        EXPECT_FALSE(now.contains(proc, Qt::CaseInsensitive));
        EXPECT_FALSE(named(stored, proc).isValid());
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    // Every queued answer must have been used up: a drop that ran without asking would leave its
    // Yes behind and fail here.
    EXPECT_TRUE(ui->allAnswered());
}

INSTANTIATE_TEST_SUITE_P(Servers, ObjectTree, ::testing::ValuesIn(kDbServers), serverName);

TEST(ObjectTreeMask, SecretsAndThePartsKeysAreHidden)
{
    // Always 31 stars, whatever the value, so the masked line doesn't give away how long the
    // secret is.
    const QString stars(31, u'*');
    struct Row {
        const char* line;
        const char* shown; // nullptr: the key, "=" and 31 stars
    };
    // The key is matched in any case but shown as it was written. In the ODBC line the value is
    // itself a list of settings, and only its PWD part is replaced. The braces hold a semicolon:
    // cutting the value at that point would leave "b}" readable.
    const Row rows[] = {
        { "Password=segreto", nullptr },
        { "password=segreto", nullptr },
        { "Pwd=segreto", nullptr },
        { "OAuthAccessToken=abc", nullptr },
        { "OAuthRefreshToken=abc", nullptr },
        { "ClientId=app42", nullptr },
        { "Database=/dati/clienti.db", nullptr },
        { "DriverID=SQLite", nullptr },
        { "apiKey=k", nullptr },
        { "Server=127.0.0.1", "Server=127.0.0.1" },
        { "ODBC=DSN=x;PWD={a;b}", "ODBC=DSN=x;PWD=***" },
    };
    for (const Row& r : rows) {
        const QString line = q(r.line);
        // Cut after the first equals sign: "Pwd=segreto" is expected as "Pwd=" and the stars.
        const QString expected = r.shown ? q(r.shown) : line.left(line.indexOf(u'=') + 1) + stars;
        EXPECT_EQ(TListViewSQLCore::MaskParamLine(line), expected) << r.line;
    }
    // The group lists the lines sorted, once each whatever their case.
    TListViewSQLCore tree;
    // Five lines become three: SERVER=B gives way to the spelling that came first, the empty line
    // gets no node, and the password is masked on its way in. No importer is needed to show
    // parameters.
    tree.SetLabelOrigine(nullptr,
        { q("Server=b"), q("SERVER=B"), q("Password=x"), q("Port=1"), q("") }, q("K"), QString());
    EXPECT_EQ(tree.childCaptions(tree.group(QString(), ObjRole::ParamsGroup)),
        (QStringList { q("Password=") + stars, q("Port=1"), q("Server=b") }));
}

// Works on SQLite files in a temporary folder and needs no server. SetUp only opens the database;
// each test creates its tables and then calls fill.
class ObjectTreeSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.imp.SetActive(true);
        main.chooseKind("SQLLite Native");
        main.imp.Connection->setParamValue(q("Database"), dir.filePath(q("a.db")));
        main.imp.Connection->Open();
        main.imp.SetImportInfo(&info);
    }
    // To be called after the tables are created, because the names are read at this moment. The
    // null pointers stand for no list of views and none of system tables.
    void fill()
    {
        main.imp.GetTableNames();
        tree.QueryManagerQV = &link;
        tree.Init();
        tree.SetLabelOrigine(&main.imp, {}, q("SQLLite Native"), QString());
        tree.FitTableOrigine(main.imp.GetListTable()->Strings(), nullptr, nullptr);
    }
    // Declared first so that it is destroyed last: the folder is deleted only after the endpoint
    // that has a.db open is gone.
    QTemporaryDir dir;
    EndpointFixture main;
    TImportInfo info;
    OriginMap link;
    TListViewSQLCore tree;
};

TEST_F(ObjectTreeSqlite, ATableNamedLikeAGroupStaysATableThroughALanguageSwitch)
{
    // The name is the same word as the root's Italian caption, so a tree that knew its nodes by
    // their text would confuse the two.
    main.imp.Connection->ExecSQL(q("CREATE TABLE Origine (A INTEGER)"));
    std::optional<testsupport::ShippedLanguage> language;
    // Set before fill, so the captions are Italian from the start; the optional lets the language
    // be exchanged in the middle of the test.
    language.emplace("it");
    fill();
    const QModelIndex root = tree.originRoot();
    EXPECT_EQ(tree.captionOf(root), q("Origine"));
    const QModelIndex t = tree.child(tree.group(QString(), ObjRole::TablesGroup), q("Origine"));
    ASSERT_TRUE(t.isValid());
    EXPECT_EQ(tree.roleOf(t), ObjRole::Table);
    language.reset();
    language.emplace("en");
    // Relabels the nodes in place: root and t, taken before the switch, are still used after it.
    // The root turns into "Origin" while the table with the same old text must not change.
    tree.ChangeLinguage();
    EXPECT_EQ(tree.captionOf(root), q("Origin"));
    EXPECT_EQ(tree.captionOf(tree.group(QString(), ObjRole::TablesGroup)), q("Origin tables"));
    // The table keeps its name and its role; every group is still found.
    EXPECT_EQ(tree.captionOf(t), q("Origine"));
    EXPECT_EQ(tree.roleOf(t), ObjRole::Table);
    EXPECT_EQ(tree.MenuFor(t).front().tag, 0);
    // The table's groups speak the language as well, the table's name still its own.
    language.reset();
    language.emplace("de");
    tree.ChangeLinguage();
    // Taken by position, since the caption is the very thing that changes; the role shows that it
    // is still the fields group.
    EXPECT_EQ(tree.roleOf(tree.index(0, 0, t)), ObjRole::FieldsGroup);
    EXPECT_EQ(tree.captionOf(tree.index(0, 0, t)), q("Felder"));
    EXPECT_EQ(tree.captionOf(t), q("Origine"));
}

TEST_F(ObjectTreeSqlite, AnExtraOriginIsServedByItsOwnDatabaseAndRemovedWithDelete)
{
    // Both files get a table T with the same columns, so a drop sent to the wrong database would
    // succeed there and be seen below. SOLO_B exists only in the second.
    main.imp.Connection->ExecSQL(q("CREATE TABLE T (A INTEGER, C2 INTEGER)"));
    {
        // The block closes and destroys this connection before the tree opens the same file
        // through an endpoint of its own.
        plat::Connection second;
        second.setDriverName(q("SQLite"));
        second.setParamValue(q("Database"), dir.filePath(q("b.db")));
        second.Open();
        second.ExecSQL(q("CREATE TABLE T (A INTEGER, C2 INTEGER)"));
        second.ExecSQL(q("CREATE TABLE SOLO_B (X INTEGER)"));
        second.Close();
    }
    fill();
    auto ui = std::make_unique<ChooseSqliteUi>();
    // The reference is taken before the pointer is moved away; afterwards ui is null, while the
    // object lives on in the installed interface.
    ChooseSqliteUi& script = *ui;
    auto previous = plat::Ui::install(std::move(ui));

    // A cancelled prompt and a cancelled choice add nothing.
    script.answerText(std::nullopt);
    EXPECT_FALSE(tree.AddNewOrigine());
    // The name is given this time, but script.file is still empty, so the database choice returns
    // unaccepted. Neither the link nor the tree may keep a trace of the half-made origin.
    script.answerText(q("Seconda"));
    EXPECT_FALSE(tree.AddNewOrigine());
    EXPECT_TRUE(link.origins.empty());
    EXPECT_EQ(tree.rowCount(), 1);

    script.file = dir.filePath(q("b.db"));
    script.answerText(q("Seconda"));
    ASSERT_TRUE(tree.AddNewOrigine());
    ASSERT_EQ(link.origins.size(), 1u);
    const QModelIndex root = tree.originRoot(q("Seconda"));
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(tree.captionOf(root), q("Seconda"));
    const QModelIndex tables = tree.group(q("Seconda"), ObjRole::TablesGroup);
    EXPECT_EQ(tree.childCaptions(tables).join(u',').toUpper(), q("SOLO_B,T"));

    // A name in use, in another case, is told and asked no more.
    script.answerText(q("SECONDA"));
    EXPECT_FALSE(tree.AddNewOrigine());
    // The last thing shown is the warning, so no database choice followed it.
    EXPECT_EQ(script.questions().back().kind, plat::ScriptedUi::Kind::Warn);
    EXPECT_EQ(link.origins.size(), 1u);

    // The filter with the extra origin's table selected applies to that origin only.
    tree.ApplyFilter(q("solo"), tree.index(0, 0, tables));
    EXPECT_EQ(tree.childCaptions(tables).join(u',').toUpper(), q("SOLO_B"));
    EXPECT_EQ(tree.rowCount(tree.group(QString(), ObjRole::TablesGroup)), 1);
    tree.ApplyFilter(QString(), tree.index(0, 0, tables));

    // A field of the extra origin's table dropped: only its own database changes.
    const QModelIndex t = tree.child(tables, q("T"));
    ASSERT_TRUE(t.isValid());
    const QModelIndex fields = tree.child(t, q("Fields"));
    tree.Expand(fields);
    ASSERT_EQ(tree.rowCount(fields), 2);
    // Row 1 is C2, the second column of T.
    ASSERT_EQ(tree.MenuFor(tree.index(1, 0, fields)).front().tag, 875);
    script.answerConfirm(plat::Ui::Answer::Yes);
    tree.MenuProcess(875);
    EXPECT_EQ(tree.rowCount(fields), 1);
    QStringList names;
    // Read through the extra origin's own inspector and then through the main one: the first has
    // lost C2, the second still has both columns.
    link.origins.begin()->second->ImportInfo->GetFieldNames(q("T"), names);
    EXPECT_EQ(names, QStringList { q("A") });
    names.clear();
    info.GetFieldNames(q("T"), names);
    EXPECT_EQ(names, (QStringList { q("A"), q("C2") }));

    // Delete on the main root does nothing; on the extra origin's root it goes, freed.
    EXPECT_FALSE(tree.DeleteKey(tree.originRoot()));
    // A QPointer turns null when its object is destroyed, so it tells a freed inspector from one
    // merely taken off the list. It must be set before DeleteKey, after which the map is empty and
    // begin() has nothing to point to.
    QPointer<QObject> inspector = link.origins.begin()->second->ImportInfo;
    EXPECT_TRUE(tree.DeleteKey(root));
    EXPECT_TRUE(link.origins.empty());
    EXPECT_TRUE(inspector.isNull());
    EXPECT_FALSE(tree.originRoot(q("Seconda")).isValid());
    EXPECT_EQ(tree.rowCount(), 1);
    // Read before the earlier interface is put back, because script refers to the installed object
    // and install hands that object back to be destroyed on the next line.
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join(u'\n').toStdString();
    plat::Ui::install(std::move(previous));
}

} // namespace

} // namespace objecttreetest
