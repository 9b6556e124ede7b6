// A field dropped on a field of another table window: the join, foreign key or relation it
// makes by the diagram's mode, the join dialog's offer, and the SQL of the joins so made run on
// SQLite and the servers.

#include "query/core/JoinDrop.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/ui/ScriptedUi.h"
#include "query/QueryTestSupport.h"
#include "query/core/QueryRuleMap.h"
#include "query/core/SchemaLines.h"
#include "query/core/TLinkTableCore.h"
#include "query/core/TQueryManagerQV.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace joindroptest {

namespace {

// Decodes as UTF-8, so a literal with an accent, such as the "è" in the key-field warning,
// compares equal to the text the model produces.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Quotes a name with a lower-case letter, as PostgreSQL's identifier rule does.
QString quote(const QString& name)
{
    // Digits and underscores are the same in upper case, so CODICE2 stays bare, while aid becomes
    // "aid" in double quotes.
    return name == name.toUpper() ? name : u'"' + name + u'"';
}

// The upper bound is exclusive, so the result always has six digits, 100000 to 999998. It makes a
// clash with tables of another run on the same server unlikely, not impossible.
QString suffix()
{
    return QString::number(QRandomGenerator::global()->bounded(100000, 999999));
}

// Builds an accepted answer to the join dialog. The kind is passed on unchecked, so a test can
// also answer with a kind the dialog did not offer and see what the model stores.
plat::Ui::DialogResult joinAnswer(int kind, const char* op = "AND", int color = plat::clRed)
{
    plat::Ui::DialogResult r;
    r.accepted = true;
    r.outputs = { { q("kind"), kind }, { q("op"), q(op) }, { q("color"), color } };
    return r;
}

// Fills in the two tables and the first field only. That is enough where just the direction
// between tables, or the rule's kind, matters.
tRuleQuery rule(const char* t, const char* t2, TTypeRuleQuery kind = trqWhere)
{
    tRuleQuery r(kind, q(t), q("ID"), {}, {}, {});
    r.Table2 = q(t2);
    return r;
}

// A model over memory-table files: add("ORDERS") adds a window of ID, CODE, name.
class Drop : public ::testing::Test {
protected:
    // The model acts as its own root manager. The importer gets the temporary folder as its
    // database path because add() passes AddTable a bare file name.
    Drop()
    {
        imp.PathDatabase = dir.path();
        m.Importer = &imp;
        m.RootManager = &m;
    }
    // The file is written only the first time a table name is used. The reference returned is to
    // the newest window, and the tests go on using it after adding another one.
    TTableFieldsDlgCore& add(const char* table)
    {
        const QString file = dir.filePath(q(table) + q(".bin"));
        if (!QFileInfo::exists(file)) {
            plat::MemTable t;
            // The order of these definitions fixes the row numbers the drags use: 0 is ID, 1 is
            // CODE, 2 is name.
            t.FieldDefs().Add(q("ID"), plat::FieldType::ftInteger, 0, true);
            t.FieldDefs().Add(q("CODE"), plat::FieldType::ftString, 10);
            t.FieldDefs().Add(q("name"), plat::FieldType::ftString, 20);
            t.CreateDataSet();
            t.SaveToFile(file, plat::MemTable::StorageFormat::sfBinary);
        }
        m.AddTable(q("MEM"), q("BIN"), q(table) + q(".bin"), 0, false, {}, {}, false);
        return *m.GetFormTable().back();
    }
    // Drags row `from` of a onto row `to` of b.
    static void drag(TTableFieldsDlgCore& a, int from, TTableFieldsDlgCore& b, int to)
    {
        // DropOn receives only the target row; the dragged row is read from the source window's
        // ItemIndex, so that has to be set first.
        a.ItemIndex = from;
        a.DropOn(b, to);
    }

    // Members are destroyed in reverse order, so the model goes before the importer it points to,
    // and the folder goes last.
    QTemporaryDir dir;
    TImporter imp;
    TQueryManagerQV m;
};

} // namespace

TEST(JoinDropCore, ProposedColoursCountEveryRuleAndStartAgainAtSeven)
{
    // Counts 0 to 6 give seven different colours. Count 7 gives red, and count 8 gives red again
    // rather than yellow, so the sequence is not a plain modulo of seven.
    const plat::TColor expected[] = { plat::clRed, plat::clYellow, plat::clBlue, plat::clAqua,
        plat::clLime, plat::clPurple, plat::clOlive, plat::clRed, plat::clRed };
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(joindrop::ProposedColor(n), expected[n]) << n;
    // Here the colour follows from the kind alone: a one-to-one relation shares green with the
    // plain foreign key, and one-to-many shares red with the deleting one.
    struct Case {
        TTypeRuleQuery kind;
        plat::TColor color;
    } cases[] = {
        { trqForeignKey, plat::clGreen },
        { trqRelation1To1, plat::clGreen },
        { trqForeignKeyDelete, plat::clRed },
        { trqRelation1ToMany, plat::clRed },
        { trqForeignKeyUpdate, plat::clYellow },
    };
    for (const Case& c : cases)
        EXPECT_EQ(joindrop::KindColor(c.kind), c.color) << int(c.kind);
}

TEST(JoinDropCore, TheOfferShowsTheConnectorOnlyAfterARuleInTheSameDirection)
{
    // The map stands alone here, without a model or windows: Offer works from the rules and the
    // two table names passed to it.
    QueryRuleMap rules;
    EXPECT_FALSE(joindrop::Offer(rules, q("A"), q("B"), false, false).connector);
    rules.Insert(q("r1"), rule("A", "B", trqWhere));
    // One rule from A to B now exists, so the connector is shown and the proposed colour is the
    // one for a count of 1, yellow.
    const joindrop::JoinOffer ab = joindrop::Offer(rules, q("A"), q("B"), false, false);
    EXPECT_TRUE(ab.connector);
    EXPECT_EQ(ab.color, plat::clYellow);
    // The same rule seen from B to A does not count as an earlier join, so the connector stays
    // hidden.
    EXPECT_FALSE(joindrop::Offer(rules, q("B"), q("A"), false, false).connector);
    // The kinds the origin cannot run are not offered.
    struct Case {
        bool local;
        bool noFull;
        bool fullOuter;
        bool right;
    } cases[] = {
        { false, false, true, true },
        { true, false, false, false },
        { false, true, false, true },
        { true, true, false, false },
    };
    // The first flag takes away both the full outer and the right join; the second takes away only
    // the full outer join. With both set, the result is the same as with the first alone.
    for (const Case& c : cases) {
        const joindrop::JoinOffer o = joindrop::Offer(rules, q("A"), q("B"), c.local, c.noFull);
        EXPECT_EQ(o.fullOuter, c.fullOuter) << c.local << c.noFull;
        EXPECT_EQ(o.right, c.right) << c.local << c.noFull;
    }
}

TEST(JoinDropCore, KeysAndCaptionsOfJoinsRelationsAndForeignKeys)
{
    // A join's key holds quoted field names, but its caption shows them bare. A foreign key
    // without a name gets a key made by joining own fields, referenced fields, own table and
    // referenced table: "AID,X" + "ID,Y" + "B" + "A" gives "AID,XID,YBA". With a name, the name is
    // the key. Its caption is the key, a colon and the action, so the colon remains when there is
    // no action.
    struct Case {
        joindrop::Made made;
        const char* key;
        const char* caption;
    } cases[] = {
        { joindrop::Join(
              q("A"), q("ID"), q("B"), q("aid"), trqLeftJoin, q("AND"), plat::clRed, 0, quote),
            "A.ID.B.\"aid\"", "[LEFTJOIN]: B ON A.ID = B.aid" },
        { joindrop::Join(
              q("A"), q("ID"), q("B"), q("AID"), trqRightJoin, q("OR"), plat::clRed, 2, quote),
            "A.ID.B.AID", "[RIGHTJOIN]:B ON A.ID = B.AID" },
        { joindrop::Relation(trqRelation1To1, q("A"), q("ID"), q("B"), q("AID"), 0, quote),
            "[1>1]:A.ID - B.AID", "[1>1]:A.ID - B.AID" },
        { joindrop::Relation(trqRelation1ToMany, q("A"), q("ID"), q("B"), q("AID"), 0, quote),
            "[1>many]:A.ID - B.AID", "[1>many]:A.ID - B.AID" },
        { joindrop::ForeignKey(trqForeignKeyDelete, q(" ON DELETE CASCADE"), q("AID,X"), q("ID,Y"),
              {}, q("B"), q("AID"), q("A"), q("ID"), 1),
            "AID,XID,YBA", "AID,XID,YBA: ON DELETE CASCADE" },
        { joindrop::ForeignKey(trqForeignKey, {}, q("AID"), q("ID"), q("fk_b_a"), q("B"), q("AID"),
              q("A"), q("ID"), 1),
            "fk_b_a", "fk_b_a:" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.made.key, q(c.key));
        EXPECT_EQ(schemalines::Caption(c.made.key, c.made.rule), q(c.caption));
    }
    const joindrop::Made j = joindrop::Join(
        q("A"), q("ID"), q("B"), q("AID"), trqInnerJoin, q("OR"), plat::clBlue, 3, quote);
    // Key and Key2 are the two ends as table.field, while the operator, colour and position are
    // stored just as they were passed in.
    EXPECT_EQ(j.rule.Key, q("A.ID"));
    EXPECT_EQ(j.rule.Key2, q("B.AID"));
    EXPECT_EQ(j.rule.Op, q("OR"));
    EXPECT_EQ(j.rule.Color, plat::clBlue);
    EXPECT_EQ(j.rule.Pos, 3);
    // The keys name the fields quoted, the rule keeps them as dragged for the SQL.
    const joindrop::Made lower
        = joindrop::Relation(trqRelation1To1, q("A"), q("id"), q("B"), q("aid"), 0, quote);
    EXPECT_EQ(lower.key, q("[1>1]:A.\"id\" - B.\"aid\""));
    EXPECT_EQ(lower.rule.Key2, q("B.\"aid\""));
    EXPECT_EQ(lower.rule.Field2, q("aid"));
    // Relation takes no colour argument, so the red must come from the kind.
    EXPECT_EQ(
        joindrop::Relation(trqRelation1ToMany, q("A"), q("I"), q("B"), q("j"), 0, quote).rule.Color,
        plat::clRed);
}

TEST_F(Drop, AJoinComesFromTheDialogAndADragAgainKeepsItAndSaysSo)
{
    TTableFieldsDlgCore& a = add("ORDERS");
    TTableFieldsDlgCore& b = add("CUSTOMERS");
    plat::ScopedScriptedUi ui;
    // The answer has to be queued before the drag, since the dialog is asked inside DropOn.
    ui->answerDialog(q("TJOIN_DLG"), joinAnswer(trqLeftJoin, "AND", plat::clBlue));
    drag(a, 0, b, 0);
    ASSERT_EQ(m.Rules.Count(), 1);
    // The rule is found under source table, source field, target table and target field, joined by
    // dots. This key is what makes a repeated drag of the same pair a duplicate.
    const tRuleQuery* r = m.Rules.Find(q("ORDERS.ID.CUSTOMERS.ID"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind, trqLeftJoin);
    EXPECT_EQ(r->Color, plat::clBlue);
    EXPECT_EQ(r->Table, q("ORDERS"));
    EXPECT_EQ(r->Table2, q("CUSTOMERS"));
    EXPECT_TRUE(m.IsEditSchema());
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_FALSE(ui->questions()[0].inputs.value(q("connector")).toBool());
    // Red is only the proposal for an empty diagram, passed in as an input; the blue stored above
    // is the dialog's answer.
    EXPECT_EQ(ui->questions()[0].inputs.value(q("color")).toInt(), int(plat::clRed));

    // The same two fields again: the first join stays, the user is told.
    ui->answerDialog(q("TJOIN_DLG"), joinAnswer(trqInnerJoin));
    drag(a, 0, b, 0);
    EXPECT_EQ(m.Rules.Count(), 1);
    EXPECT_EQ(m.Rules.Find(q("ORDERS.ID.CUSTOMERS.ID"))->Kind, trqLeftJoin);
    // The dialog is shown for the repeated pair as well, and the duplicate is reported only after
    // its answer. The list now holds dialog, dialog, notice, so the next two dialogs are questions
    // 3 and 4.
    ASSERT_EQ(ui->questions().size(), 3u);
    EXPECT_EQ(ui->questions()[2].kind, plat::ScriptedUi::Kind::Inform);

    // Other fields, same direction and kind: the connector box shows, the second colour is
    // proposed.
    ui->answerDialog(q("TJOIN_DLG"), joinAnswer(trqLeftJoin, "OR"));
    drag(a, 1, b, 1);
    ASSERT_EQ(m.Rules.Count(), 2);
    EXPECT_TRUE(ui->questions()[3].inputs.value(q("connector")).toBool());
    // The rejected duplicate added no rule, so the count is still 1 and yellow is proposed.
    EXPECT_EQ(ui->questions()[3].inputs.value(q("color")).toInt(), int(plat::clYellow));
    EXPECT_EQ(m.Rules.Find(q("ORDERS.CODE.CUSTOMERS.CODE"))->Op, q("OR"));

    // The other way round no connector; a cancelled dialog leaves the query as it was.
    ui->answerDialog(q("TJOIN_DLG"), {});
    drag(b, 0, a, 0);
    EXPECT_FALSE(ui->questions()[4].inputs.value(q("connector")).toBool());
    EXPECT_EQ(m.Rules.Count(), 2);
    EXPECT_TRUE(ui->allAnswered());
}

TEST_F(Drop, UnderLocalSqlNoFullNorRightJoinIsOfferedOrStored)
{
    TTableFieldsDlgCore& a = add("ORDERS");
    TTableFieldsDlgCore& b = add("CUSTOMERS");
    m.UseLocalSQL = true;
    plat::ScopedScriptedUi ui;
    // The right join is answered although it is not offered, to show that the model does not rely
    // on the dialog to keep it out.
    ui->answerDialog(q("TJOIN_DLG"), joinAnswer(trqRightJoin));
    drag(a, 0, b, 0);
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_FALSE(ui->questions()[0].inputs.value(q("right")).toBool());
    EXPECT_FALSE(ui->questions()[0].inputs.value(q("fullOuter")).toBool());
    ASSERT_EQ(m.Rules.Count(), 1);
    // The refused kind is not an error: the join is still made, but as a left join.
    EXPECT_EQ(m.Rules.begin()->second.Kind, trqLeftJoin);
}

TEST_F(Drop, InTheIntegrityDiagramTheTargetMustBeAKeyField)
{
    TTableFieldsDlgCore& a = add("ORDERS");
    TTableFieldsDlgCore& b = add("CUSTOMERS");
    m.DisegnoSchema = qtIntegra;
    // The check on the drop target reads this list, so CODE is refused and ID accepted.
    b.KeyFields = QStringList { q("ID") };
    plat::ScopedScriptedUi ui;
    drag(a, 1, b, 1);
    // The warning is the only question: the foreign-key dialog does not open for a target outside
    // the key.
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions()[0].kind, plat::ScriptedUi::Kind::Warn);
    EXPECT_EQ(ui->questions()[0].text, q("CODE non è chiave primaria"));
    EXPECT_TRUE(m.Rules.IsEmpty());

    plat::Ui::DialogResult fk;
    fk.accepted = true;
    // No constraint name and no colour are answered, so the model has to derive both the rule's
    // key and its colour.
    fk.outputs = { { q("kind"), int(trqForeignKeyUpdate) }, { q("fn"), q(" ON UPDATE CASCADE") },
        { q("own"), q("CODE") }, { q("referenced"), q("ID") } };
    ui->answerDialog(q("TTCFireign"), fk);
    drag(a, 1, b, 0);
    ASSERT_EQ(ui->questions().size(), 2u);
    // The table dragged from owns the foreign key, and the table dropped on is the referenced one.
    // The dialog is offered all the fields of the owning table, with the dragged one preselected.
    const QVariantMap in = ui->questions()[1].inputs;
    EXPECT_EQ(in.value(q("table")).toString(), q("ORDERS"));
    EXPECT_EQ(in.value(q("referencedTable")).toString(), q("CUSTOMERS"));
    EXPECT_EQ(
        in.value(q("ownFields")).toStringList(), (QStringList { q("ID"), q("CODE"), q("name") }));
    EXPECT_EQ(in.value(q("ownField")).toString(), q("CODE"));
    // This is the unnamed form of the key: CODE + ID + ORDERS + CUSTOMERS, with nothing between
    // the parts.
    const tRuleQuery* r = m.Rules.Find(q("CODEIDORDERSCUSTOMERS"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind, trqForeignKeyUpdate);
    // The yellow comes from the update kind, as the answer contained no colour.
    EXPECT_EQ(r->Color, plat::clYellow);
    EXPECT_EQ(r->Fn, q(" ON UPDATE CASCADE"));
    EXPECT_TRUE(m.IsEditSchema());
}

TEST_F(Drop, TheDocumentationDiagramMakesRelationsAndTheOtherModeOnlyRefreshes)
{
    TTableFieldsDlgCore& a = add("ORDERS");
    TTableFieldsDlgCore& b = add("CUSTOMERS");
    m.DisegnoSchema = qtDocumenta;
    m.RelationKind = trqRelation1ToMany;
    plat::ScopedScriptedUi ui;
    drag(a, 0, b, 2);
    ASSERT_EQ(m.Rules.Count(), 1);
    const auto& [key, r] = *m.Rules.begin();
    // The comparison stops before the target field, because "name" is in lower case and may be
    // quoted in the key.
    EXPECT_TRUE(key.startsWith(q("[1>many]:ORDERS.ID - CUSTOMERS.")));
    EXPECT_EQ(r.Kind, trqRelation1ToMany);
    EXPECT_EQ(r.Color, plat::clRed);
    m.DisegnoSchema = qtAltro;
    drag(a, 1, b, 1);
    EXPECT_EQ(m.Rules.Count(), 1);
    // This covers both drags: the relation was made without a dialog, its kind coming from
    // RelationKind, and the last drop neither asked nor added anything.
    EXPECT_TRUE(ui->questions().empty());
}

TEST_F(Drop, TheJoinListEditsOnTheRulesOwnConnectorAndDeletesWithoutAsking)
{
    QueryRuleMap& rules = m.Rules;
    // Puts rules straight into the map under their own keys, so no drag or dialog takes part.
    const auto put = [&](const joindrop::Made& made) { rules.Insert(made.key, made.rule); };
    put(joindrop::Join(q("ORDINI"), q("CLIENTE"), q("CLIENTI"), q("CODICE"), trqLeftJoin, q("OR"),
        plat::clRed, 0, quote));
    put(joindrop::Join(q("ORDINI"), q("CLIENTE"), q("CLIENTI"), q("CODICE2"), trqInnerJoin,
        q("AND"), plat::clBlue, 1, quote));
    // A where rule is not a join and gets no line, so a line number in the list is not a position
    // in the rule map.
    rules.Insert(q("w"), rule("ORDINI", "", trqWhere));
    // The lines are filled in by the constructor, so the rules must be in the model before the
    // list is created.
    TLinkTableCore list(m);
    EXPECT_EQ(list.Lines,
        (QStringList { q("LEFT JOIN CLIENTI ON ORDINI.CLIENTE = CLIENTI.CODICE [OR]"),
            q("INNER JOIN CLIENTI ON ORDINI.CLIENTE = CLIENTI.CODICE2 [AND]") }));
    plat::ScopedScriptedUi ui;
    // Cancelled: nothing changes; out of range: nothing is asked.
    ui->answerDialog(q("TJOIN_DLG"), {});
    EXPECT_FALSE(list.Modifica(0));
    EXPECT_FALSE(list.Modifica(5));
    EXPECT_FALSE(list.Elimina(-1));
    // Only the cancelled edit asked something; the indexes 5 and -1 were turned away before any
    // dialog.
    ASSERT_EQ(ui->questions().size(), 1u);
    EXPECT_EQ(ui->questions()[0].inputs.value(q("op")).toString(), q("OR"));
    EXPECT_EQ(ui->questions()[0].inputs.value(q("kind")).toInt(), int(trqLeftJoin));
    // When a join is edited the connector is shown with the rule's own value, even for the first
    // line.
    EXPECT_TRUE(ui->questions()[0].inputs.value(q("connector")).toBool());
    EXPECT_FALSE(list.UpdateVisible);
    // Confirmed without touching the connector: it stays "OR"; the type, key and line stay put.
    plat::Ui::DialogResult keep;
    keep.accepted = true;
    // The answer leaves out the colour, and the rule must then keep its red.
    keep.outputs = { { q("kind"), int(trqRightJoin) }, { q("op"), q("OR") } };
    ui->answerDialog(q("TJOIN_DLG"), keep);
    ASSERT_TRUE(list.Modifica(0));
    EXPECT_TRUE(list.UpdateVisible);
    const tRuleQuery* r = rules.Find(q("ORDINI.CLIENTE.CLIENTI.CODICE"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind, trqRightJoin);
    EXPECT_EQ(r->Op, q("OR"));
    EXPECT_EQ(r->Color, plat::clRed);
    EXPECT_EQ(list.Lines[0], q("RIGHT JOIN CLIENTI ON ORDINI.CLIENTE = CLIENTI.CODICE [OR]"));
    // The other condition between the two tables takes the type too: one join, one type.
    EXPECT_EQ(rules.Find(q("ORDINI.CLIENTE.CLIENTI.CODICE2"))->Kind, trqRightJoin);
    // Deleting: the rule and its line go, nothing asked.
    ASSERT_TRUE(list.Elimina(1));
    EXPECT_EQ(list.Lines.size(), 1);
    EXPECT_FALSE(rules.Contains(q("ORDINI.CLIENTE.CLIENTI.CODICE2")));
    // The two questions are the cancelled and the confirmed edit; the deletion added none.
    EXPECT_EQ(ui->questions().size(), 2u);
    // A line whose rule went meanwhile is ignored.
    rules.Remove(list.Keys[0]);
    EXPECT_FALSE(list.Modifica(0));
    EXPECT_FALSE(list.Elimina(0));
}

TEST_F(Drop, ARightJoinCannotBeChosenInTheJoinListUnderLocalSql)
{
    const joindrop::Made made = joindrop::Join(
        q("A"), q("ID"), q("B"), q("ID"), trqLeftJoin, q("AND"), plat::clRed, 0, quote);
    m.Rules.Insert(made.key, made.rule);
    m.UseLocalSQL = true;
    TLinkTableCore list(m);
    plat::ScopedScriptedUi ui;
    ui->answerDialog(q("TJOIN_DLG"), joinAnswer(trqFullOuterJoin));
    // True means that the dialog was accepted, not that the kind changed: the full outer join
    // answered here is stored as a left join.
    ASSERT_TRUE(list.Modifica(0));
    EXPECT_FALSE(ui->questions()[0].inputs.value(q("fullOuter")).toBool());
    EXPECT_EQ(m.Rules.Find(made.key)->Kind, trqLeftJoin);
}

// ---- Joins made by drops, their SQL run on the database ----

const querytest::Server kServers[] = {
    { "SQLite", nullptr, "SQLite" },
    { "PostgreSQL", "PG", "PG" },
    { "MariaDB", "MARIADB", "MySQL" },
    { "Firebird", "FB", "FB" },
};

// Runs each test once per server, on two small tables of its own. SetUp creates and fills them,
// run() draws the join and executes its SQL, and TearDown drops them. The connection is declared
// before the model, so it outlives it.
class JoinOnServer : public ::testing::TestWithParam<querytest::Server> {
protected:
    void SetUp() override
    {
        const querytest::Server& s = GetParam();
        if (!querytest::openServer(s, conn, dir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), s.server);
        }
        const plat::SqlSyntax syntax = plat::sqlSyntaxOf(conn.DriverName());
        // The CREATE statements use the names unquoted, so the server folds their case. Folding
        // them here first makes the stored string match the real table name when AddTable looks it
        // up.
        orders = plat::foldIdentifierCase(syntax, q("jd_ord_") + suffix());
        custs = plat::foldIdentifierCase(syntax, q("jd_cus_") + suffix());
        conn.ExecSQL(q("CREATE TABLE %1 (OID INTEGER, CUST INTEGER)").arg(orders));
        conn.ExecSQL(q("CREATE TABLE %1 (CID INTEGER, NOME VARCHAR(10))").arg(custs));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (1, 1)").arg(orders));
        // Order 2 points to customer 3, who does not exist, and customer 2 has no order. This
        // makes a left join return two rows and an inner join one, so the kinds can be told apart.
        conn.ExecSQL(q("INSERT INTO %1 VALUES (2, 3)").arg(orders));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (1, 'Anna')").arg(custs));
        conn.ExecSQL(q("INSERT INTO %1 VALUES (2, 'Bruno')").arg(custs));
        m.Importer = &imp;
        m.RootManager = &m;
        m.OrigineConnection = &conn;
    }
    void TearDown() override
    {
        // The model is cleared before the tables go, as a server may refuse to drop a table that
        // is still in use.
        m.ClearAll(false);
        if (conn.Connected()) {
            // The names are empty when SetUp stopped before creating the tables; GoogleTest calls
            // TearDown even after a skip in SetUp.
            if (!orders.isEmpty())
                conn.ExecSQL(q("DROP TABLE %1").arg(orders));
            if (!custs.isEmpty())
                conn.ExecSQL(q("DROP TABLE %1").arg(custs));
        }
    }
    // Draws a join of the given kind from orders to customers and returns the rows its SQL reads.
    // Both windows stay in the model afterwards, so a test can go on with them. The checks use
    // EXPECT because ASSERT can only be used in a function returning void.
    QStringList run(TTypeRuleQuery kind)
    {
        m.AddTable(q("CON"), q("CON"), orders, 0, false, {}, {}, false);
        m.AddTable(q("CON"), q("CON"), custs, 0, false, {}, {}, false);
        TTableFieldsDlgCore& a = *m.GetFormTable()[0];
        TTableFieldsDlgCore& b = *m.GetFormTable()[1];
        plat::ScopedScriptedUi ui;
        ui->answerDialog(q("TJOIN_DLG"), joinAnswer(kind));
        a.ItemIndex = 1; // CUST
        a.DropOn(b, 0); // CID
        EXPECT_EQ(m.Rules.Count(), 1);
        QStringList lines;
        m.CampiIncollonati = false;
        m.GetSQL(lines);
        // Without an order the server may return the rows in any sequence. Column 1 is the order
        // number, which makes the comparison stable.
        const QString sql = lines.join(u' ') + q(" ORDER BY 1");
        EXPECT_TRUE(m.ExecuteSQL(sql)) << sql.toStdString();
        // Without a result table an empty list is returned, so the caller's comparison fails
        // instead of reading through a null pointer.
        return m.MemTable ? querytest::rowsOf(*m.MemTable) : QStringList {};
    }

    QTemporaryDir dir;
    plat::Connection conn;
    QString orders;
    QString custs;
    TImporter imp;
    TQueryManagerQV m;
};

TEST_P(JoinOnServer, ADroppedLeftJoinRunsAndReadsTheRowsBack)
{
    // Order 2 has no matching customer, so its last two columns are null and print as empty: "2",
    // "3", "", "" joined by bars gives "2|3||".
    EXPECT_EQ(run(trqLeftJoin), (QStringList { q("1|1|1|Anna"), q("2|3||") }));
}

TEST_P(JoinOnServer, ADroppedInnerJoinRunsAndReadsTheRowsBack)
{
    // Order 2 is left out because customer 3 does not exist, and Bruno because no order names him.
    EXPECT_EQ(run(trqInnerJoin), (QStringList { q("1|1|1|Anna") }));
}

TEST_P(JoinOnServer, AJoinDeletedInTheJoinListAndDrawnAgainStillRuns)
{
    EXPECT_EQ(run(trqInnerJoin), (QStringList { q("1|1|1|Anna") }));
    TLinkTableCore list(m);
    ASSERT_TRUE(list.Elimina(0));
    EXPECT_TRUE(m.Rules.IsEmpty());
    // The windows that run() added are still there, so only the join has to be drawn again. The
    // scripted answers of run() ended with it, hence a new script below.
    TTableFieldsDlgCore& a = *m.GetFormTable()[0];
    TTableFieldsDlgCore& b = *m.GetFormTable()[1];
    plat::ScopedScriptedUi ui;
    ui->answerDialog(q("TJOIN_DLG"), joinAnswer(trqLeftJoin));
    a.ItemIndex = 1;
    a.DropOn(b, 0);
    ASSERT_EQ(m.Rules.Count(), 1);
    QStringList lines;
    m.GetSQL(lines);
    const QString sql = lines.join(u' ') + q(" ORDER BY 1");
    ASSERT_TRUE(m.ExecuteSQL(sql)) << sql.toStdString();
    // The join is redrawn as a left join on purpose: the extra row for order 2 shows that the new
    // rule was executed, not the deleted inner join.
    EXPECT_EQ(querytest::rowsOf(*m.MemTable), (QStringList { q("1|1|1|Anna"), q("2|3||") }));
}

// The server's name becomes part of the test name, so it must be unique and contain only
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Servers, JoinOnServer, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace joindroptest
