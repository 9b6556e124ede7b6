// Seeded random sequences of the query builder's own edits (tables added and removed, joins
// drawn through the join dialog, drawn again and deleted, fields ticked and unticked,
// conditions added) over four related tables with awkward names: "A" and "B" (alias
// letters), "Order" (a reserved word, mixed case, a field "Id" beside A's ID) and
// "order line" (a blank, the same first letter). After every edit the text the builder gives
// runs on the engine and returns the rows it returns on SQLite, or the diagram is refused
// with the message the run's check gives too. A failing sequence is printed whole.
//
// CALPURNA_QUERY_PROPERTY_SEQUENCES sets how many sequences run per engine (200 by default),
// CALPURNA_QUERY_PROPERTY_SEED the first seed.

#include "endpoints/core/TImporter.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "query/QueryTestSupport.h"
#include "query/core/JoinDrop.h"
#include "query/core/QueryFieldRuleCores.h"
#include "query/core/TGeneric.h"
#include "query/core/TLinkTableCore.h"
#include "query/core/TTableFieldsDlgCore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLockFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace querybuilderpropertytest {

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

struct Engine {
    const char* name;
    const char* server; // test server kind; nullptr for SQLite
    const char* driver;
    bool local; // the text runs as local SQL over the table sources
};

std::ostream& operator<<(std::ostream& os, const Engine& e)
{
    return os << e.name;
}

const Engine kEngines[] = {
    { "SQLite", nullptr, "SQLite", false },
    { "PostgreSQL", "PG", "PG", false },
    { "MariaDB", "MARIADB", "MySQL", false },
    { "Firebird", "FB", "FB", false },
    { "LocalSQL", nullptr, "SQLite", true },
};

struct Column {
    const char* name;
    bool text;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<const char*> rows; // VALUES lists
};

const std::vector<Table>& fixture()
{
    static const std::vector<Table> tables = {
        { "A", { { "ID", false }, { "Name", true }, { "C_ID", false } },
            { "1, 'a1', 1", "2, 'a2', 2", "3, NULL, 9" } },
        { "B", { { "ID", false }, { "A_ID", false }, { "Name", true } },
            { "1, 1, 'b1'", "2, 1, 'b2'", "3, 3, NULL", "4, 7, 'b4'" } },
        { "Order", { { "Id", false }, { "A_ID", false }, { "Qty", false } },
            { "1, 1, 5", "2, 2, 6", "3, 8, 7" } },
        { "order line", { { "ID", false }, { "Order_Id", false }, { "SIZE", false } },
            { "1, 1, 10", "2, 1, 20", "3, 3, 30" } },
    };
    return tables;
}

// The pairs of fields a join may be drawn between (either way).
struct Link {
    const char* t1;
    const char* f1;
    const char* t2;
    const char* f2;
};
const Link kLinks[] = {
    { "B", "A_ID", "A", "ID" },
    { "Order", "A_ID", "A", "ID" },
    { "order line", "Order_Id", "Order", "Id" },
    { "B", "ID", "order line", "ID" },
    { "A", "C_ID", "B", "ID" },
    { "B", "Name", "A", "Name" },
};

int settingOr(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// One database with the fixture and a query model over it.
struct Side {
    plat::Connection conn;
    plat::SqlSyntax syntax;
    TImporter imp;
    TQueryManagerQV m;
    bool local = false;

    // The fixture's names are the same on every run (alias letters among them): the tests
    // that use one server take turns, through a lock file of that server's port.
    std::unique_ptr<QLockFile> turn;

    bool open(const Engine& e, const QString& folder)
    {
        const querytest::Server s { e.name, e.server, e.driver };
        if (e.server) {
            const auto settings = testsupport::serverSettings(q(e.server));
            if (!settings)
                return false;
            turn = std::make_unique<QLockFile>(QDir::temp().filePath(
                q("calpurna-query-property-%1-%2.lock").arg(q(e.server)).arg(settings->port)));
            turn->setStaleLockTime(0);
            if (!turn->tryLock(600000))
                throw plat::Error(q("the fixture's server stays taken"));
        }
        if (!querytest::openServer(s, conn, folder))
            return false;
        syntax = plat::sqlSyntaxOf(conn.DriverName());
        local = e.local;
        for (const Table& t : fixture()) {
            const QString name = plat::quoteIdentifier(syntax, q(t.name));
            try {
                conn.ExecSQL(q("DROP TABLE ") + name);
            } catch (const plat::Error&) {
            }
            QStringList cols;
            for (const Column& c : t.columns)
                cols << plat::quoteIdentifier(syntax, q(c.name))
                        + (c.text ? q(" VARCHAR(10)") : q(" INTEGER"));
            conn.ExecSQL(q("CREATE TABLE %1 (%2)").arg(name, cols.join(q(", "))));
            for (const char* r : t.rows)
                conn.ExecSQL(q("INSERT INTO %1 VALUES (%2)").arg(name, q(r)));
        }
        imp.Connection = &conn;
        imp.MasterDriver = q("CON");
        m.Importer = &imp;
        m.OrigineConnection = &conn;
        m.RootManager = &m;
        return true;
    }
    void close()
    {
        m.ClearAll(true);
        imp.Connection = nullptr;
        if (!conn.Connected())
            return;
        for (const Table& t : fixture()) {
            try {
                conn.ExecSQL(q("DROP TABLE ") + plat::quoteIdentifier(syntax, q(t.name)));
            } catch (const plat::Error&) {
            }
        }
        conn.Close();
        turn.reset();
    }
    TTableFieldsDlgCore* window(const QString& table) const
    {
        for (const auto& w : m.GetFormTable())
            if (w->TableName == table)
                return w.get();
        return nullptr;
    }
    // The rows of the text, sorted, each "a|b|c" with NULL as "-"; an error as thrown.
    QStringList run(const QString& sql)
    {
        QStringList rows;
        const auto collect = [&rows](plat::DataSet& d) {
            for (d.First(); !d.Eof(); d.Next()) {
                QStringList cells;
                for (plat::Field* f : d.Fields())
                    cells << (f->IsNull() ? q("-") : f->AsString().trimmed());
                rows << cells.join(u'|');
            }
        };
        if (local) {
            m.CheckValidateSchema = false;
            if (!m.ExecuteSQL(sql))
                throw plat::Error(m.RunError);
            collect(*m.MemTable);
        } else {
            plat::Query query(&conn);
            query.Open(sql);
            collect(query);
        }
        rows.sort();
        return rows;
    }
};

enum class Edit {
    AddTable,
    RemoveTable,
    DrawJoin,
    DeleteJoin,
    RetypeJoin,
    Tick,
    Where,
    AliasView,
    MainTable,
    Count
};

class QueryBuilderProperty : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        const Engine& e = GetParam();
        if (!engine.open(e, engineDir.path())) {
            SKIP_OR_FAIL_WITHOUT(std::optional<int>(), e.server);
        }
        if (e.server || e.local) {
            reference = std::make_unique<Side>();
            ASSERT_TRUE(reference->open(kEngines[0], referenceDir.path()));
        }
    }
    void TearDown() override
    {
        engine.close();
        if (reference)
            reference->close();
    }

    std::vector<Side*> sides()
    {
        std::vector<Side*> out { &engine };
        if (reference)
            out.push_back(reference.get());
        return out;
    }

    // One random edit on every side; its description goes into the log.
    void edit(QRandomGenerator& rnd, QStringList& log)
    {
        const auto& tables = fixture();
        const auto present = [this](const char* t) { return engine.window(q(t)) != nullptr; };
        QStringList shown;
        for (const Table& t : tables)
            if (present(t.name))
                shown << q(t.name);
        Edit kind = Edit(rnd.bounded(int(Edit::Count)));
        if (shown.size() < 2 && rnd.bounded(3) != 0)
            kind = Edit::AddTable;
        switch (kind) {
        case Edit::AddTable: {
            const Table& t = tables[size_t(rnd.bounded(int(tables.size())))];
            if (present(t.name))
                return;
            log << q("add table %1").arg(q(t.name));
            for (Side* s : sides()) {
                s->m.AddTable(q("CON"), QString(), q(t.name), 0, false, {}, {}, false);
                if (s->local)
                    s->m.ConvertForLocalSQL();
            }
            return;
        }
        case Edit::RemoveTable: {
            if (shown.isEmpty())
                return;
            const QString t = shown.at(rnd.bounded(int(shown.size())));
            log << q("remove table %1").arg(t);
            for (Side* s : sides())
                s->m.RemoveTable(t);
            return;
        }
        case Edit::DrawJoin: {
            const Link& l = kLinks[rnd.bounded(int(std::size(kLinks)))];
            if (!present(l.t1) || !present(l.t2))
                return;
            const bool reversed = rnd.bounded(2) == 1;
            const int joinKind = rnd.bounded(2) == 0 ? trqLeftJoin : trqInnerJoin;
            const QString op = rnd.bounded(3) == 0 ? q("OR") : q("AND");
            const QString from = q(reversed ? l.t2 : l.t1);
            const QString fromField = q(reversed ? l.f2 : l.f1);
            const QString to = q(reversed ? l.t1 : l.t2);
            const QString toField = q(reversed ? l.f1 : l.f2);
            log << q("draw %1 %2.%3 -> %4.%5 %6")
                       .arg(joinKind == trqLeftJoin ? q("LEFT") : q("INNER"), from, fromField, to,
                           toField, op);
            for (Side* s : sides()) {
                plat::Ui::DialogResult answer;
                answer.accepted = true;
                answer.outputs = { { q("kind"), joinKind }, { q("op"), op } };
                ui->answerDialog(q(joindrop::kJoinDialog), answer);
                TTableFieldsDlgCore& a = *s->window(from);
                TTableFieldsDlgCore& b = *s->window(to);
                joindrop::Drop(s->m, a, b, from, to, fromField, toField);
            }
            return;
        }
        case Edit::DeleteJoin: {
            QStringList joins;
            for (const auto& [key, r] : engine.m.Rules)
                if (isJoinRule(r.Kind))
                    joins << r.Table + u'.' + r.Field + u'>' + r.Table2 + u'.' + r.Field2;
            if (joins.isEmpty())
                return;
            const QString which = joins.at(rnd.bounded(int(joins.size())));
            log << q("delete join %1").arg(which);
            for (Side* s : sides()) {
                int index = 0;
                for (const auto& [key, r] : s->m.Rules) {
                    if (isJoinRule(r.Kind)
                        && r.Table + u'.' + r.Field + u'>' + r.Table2 + u'.' + r.Field2 == which)
                        break;
                    ++index;
                }
                s->m.DeleteRule(index);
            }
            return;
        }
        case Edit::RetypeJoin: {
            // "Modifica JOIN" in the join list, on one line.
            // Each side keys the rules as its dialect quotes them: the line is found by the
            // fields it joins.
            const auto ends = [](const tRuleQuery& r) {
                return r.Table + u'.' + r.Field + u'>' + r.Table2 + u'.' + r.Field2;
            };
            const QStringList keys = TLinkTableCore(engine.m).Keys;
            if (keys.isEmpty())
                return;
            const QString which
                = ends(*engine.m.Rules.Find(keys.at(rnd.bounded(int(keys.size())))));
            const int joinKind = rnd.bounded(2) == 0 ? trqLeftJoin : trqInnerJoin;
            log << q("retype join %1 %2")
                       .arg(which, joinKind == trqLeftJoin ? q("LEFT") : q("INNER"));
            for (Side* s : sides()) {
                TLinkTableCore list(s->m);
                int line = 0;
                while (
                    line < list.Keys.size() && ends(*s->m.Rules.Find(list.Keys.at(line))) != which)
                    ++line;
                plat::Ui::DialogResult answer;
                answer.accepted = true;
                answer.outputs = { { q("kind"), joinKind }, { q("op"), q("AND") } };
                ui->answerDialog(q(joindrop::kJoinDialog), answer);
                list.Modifica(line);
            }
            return;
        }
        case Edit::AliasView: {
            const bool on = !engine.m.UseAliasQuery;
            log << (on ? q("alias view on") : q("alias view off"));
            for (Side* s : sides())
                s->m.UseAliasQuery = on;
            return;
        }
        case Edit::MainTable: {
            if (shown.isEmpty())
                return;
            const QString t = shown.at(rnd.bounded(int(shown.size())));
            log << q("main table %1").arg(t);
            for (Side* s : sides())
                s->m.SetPrincipale(s->window(t));
            return;
        }
        case Edit::Tick: {
            if (shown.isEmpty())
                return;
            const QString t = shown.at(rnd.bounded(int(shown.size())));
            const int n = int(engine.window(t)->CheckListBox1.size());
            const int field = rnd.bounded(n);
            const bool on = !engine.window(t)->CheckListBox1[size_t(field)].Checked;
            log << q("%1 %2.%3")
                       .arg(on ? q("tick") : q("untick"), t,
                           engine.window(t)->CheckListBox1[size_t(field)].Name);
            for (Side* s : sides()) {
                s->window(t)->CheckListBox1[size_t(field)].Checked = on;
                s->m.UpdateSchema(false);
            }
            return;
        }
        case Edit::Where: {
            if (shown.isEmpty())
                return;
            const QString t = shown.at(rnd.bounded(int(shown.size())));
            const Table* table = nullptr;
            for (const Table& x : tables)
                if (q(x.name) == t)
                    table = &x;
            const Column& c = table->columns[size_t(rnd.bounded(int(table->columns.size())))];
            const QString op = rnd.bounded(3) == 0 ? q("OR") : q("AND");
            const QString test = c.text ? q(" IS NOT NULL") : q(" > 1");
            log << q("where %1.%2%3 %4").arg(t, q(c.name), test, op);
            for (Side* s : sides()) {
                // As the condition dialog writes it: the field as the query names it.
                const QString expr
                    = s->m.QuoteTableName(t) + u'.' + s->m.CheckValidFieldName(q(c.name)) + test;
                s->m.Rules.Replace(t + q(c.name) + q("CALC"),
                    tRuleQuery(trqWhere, t, q(c.name), expr, op, QString()));
                s->m.UpdateSchema(false);
            }
            return;
        }
        case Edit::Count:
            return;
        }
    }

    // The state after an edit: the text runs with SQLite's rows, or the diagram is refused
    // as the run refuses it.
    bool check(const QStringList& log, const QString& seed)
    {
        const auto fail = [&](const QString& why) {
            ADD_FAILURE() << "seed " << seed.toStdString() << ", edits:\n  "
                          << log.join(q("\n  ")).toStdString() << "\n"
                          << why.toStdString();
            return false;
        };
        QStringList lines;
        const TQueryManagerQV::SqlGenResult r = engine.m.GetSQL(lines);
        if (reference) {
            QStringList refLines;
            if (reference->m.GetSQL(refLines) != r)
                return fail(q("SQLite's builder answers otherwise: ") + refLines.join(u'\n'));
        }
        const QString sql = lines.join(u'\n');
        if (r != TQueryManagerQV::SqlGenResult::Generated) {
            if (!lines.isEmpty())
                return fail(q("refused with a text: ") + sql);
            if (r == TQueryManagerQV::SqlGenResult::NoWindow)
                return true;
            // The run refuses it with the same message.
            engine.m.CheckValidateSchema = true;
            int reason = -1;
            const bool runs = engine.m.CheckValidSchema(reason);
            engine.m.CheckValidateSchema = false;
            if (runs)
                return fail(q("refused (%1) but the run's check lets it pass")
                                .arg(TQueryManagerQV::SqlGenResultText(r)));
            // Both say it with one of the schema check's own messages (with an unlinked
            // window and no field ticked, each may name either).
            const QStringList reasons { TQueryManagerQV::SchemaReasonText(0),
                TQueryManagerQV::SchemaReasonText(1) };
            if (!reasons.contains(TQueryManagerQV::SqlGenResultText(r))
                || !reasons.contains(TQueryManagerQV::SchemaReasonText(reason)))
                return fail(q("refused with \"%1\", the run says \"%2\"")
                                .arg(TQueryManagerQV::SqlGenResultText(r),
                                    TQueryManagerQV::SchemaReasonText(reason)));
            return true;
        }
        QStringList rows;
        try {
            rows = engine.run(sql);
        } catch (const std::exception& e) {
            return fail(q("the text fails: %1\n%2").arg(QString::fromUtf8(e.what()), sql));
        }
        if (reference) {
            QStringList refLines;
            reference->m.GetSQL(refLines);
            QStringList expected;
            try {
                expected = reference->run(refLines.join(u'\n'));
            } catch (const std::exception& e) {
                return fail(q("the text fails on SQLite: %1\n%2")
                                .arg(QString::fromUtf8(e.what()), refLines.join(u'\n')));
            }
            if (rows != expected)
                return fail(q("rows %1, on SQLite %2\n%3\n-- SQLite:\n%4")
                                .arg(rows.join(q("; ")), expected.join(q("; ")), sql,
                                    refLines.join(u'\n')));
        }
        return true;
    }

    QTemporaryDir engineDir;
    QTemporaryDir referenceDir;
    Side engine;
    std::unique_ptr<Side> reference;
    plat::ScopedScriptedUi ui;
};

} // namespace

TEST_P(QueryBuilderProperty, EveryStateRunsWithSQLitesRowsOrIsRefusedWithItsReason)
{
    const int sequences = settingOr("CALPURNA_QUERY_PROPERTY_SEQUENCES", 200);
    const int firstSeed = settingOr("CALPURNA_QUERY_PROPERTY_SEED", 104);
    for (int i = 0; i < sequences; ++i) {
        const int seed = firstSeed + i;
        QRandomGenerator rnd { quint32(seed) };
        for (Side* s : sides())
            s->m.ClearAll(true);
        const int steps = 5 + rnd.bounded(26);
        QStringList log;
        for (int step = 0; step < steps; ++step) {
            edit(rnd, log);
            if (!check(log, QString::number(seed)))
                return;
        }
    }
    EXPECT_TRUE(ui->allAnswered());
}

// The states the builder's edits reach that once gave a text no server runs (or one that ran
// with wrong rows), one by one.
TEST_P(QueryBuilderProperty, StatesThatOnceGaveBrokenTextRunOrAreRefused)
{
    Side& s = engine;
    const auto add = [&s](const char* t) {
        s.m.AddTable(q("CON"), QString(), q(t), 0, false, {}, {}, false);
        if (s.local)
            s.m.ConvertForLocalSQL();
        return s.window(q(t));
    };
    const auto draw = [&](const char* t1, const char* f1, const char* t2, const char* f2, int kind,
                          const char* op = "AND") {
        plat::Ui::DialogResult answer;
        answer.accepted = true;
        answer.outputs = { { q("kind"), kind }, { q("op"), q(op) } };
        ui->answerDialog(q(joindrop::kJoinDialog), answer);
        return joindrop::Drop(s.m, *s.window(q(t1)), *s.window(q(t2)), q(t1), q(t2), q(f1), q(f2));
    };
    const auto tickOnly = [&s](const char* t, const QStringList& fields) {
        for (FieldCheck& f : s.window(q(t))->CheckListBox1)
            f.Checked = fields.contains(f.Name);
    };
    const auto generated = [&s](QString* sql = nullptr) {
        QStringList lines;
        const auto r = s.m.GetSQL(lines);
        if (sql)
            *sql = lines.join(u'\n');
        return r;
    };
    const auto refusedAtRun = [&s](int& reason) {
        s.m.CheckValidateSchema = true;
        const bool ok = s.m.CheckValidSchema(reason);
        s.m.CheckValidateSchema = false;
        return !ok;
    };
    using R = TQueryManagerQV::SqlGenResult;
    int reason = -1;
    QString sql;

    // Two joined groups that do not meet: refused, and so is the run.
    add("A");
    add("B");
    add("Order");
    add("order line");
    ASSERT_TRUE(draw("B", "A_ID", "A", "ID", trqLeftJoin));
    ASSERT_TRUE(draw("order line", "Order_Id", "Order", "Id", trqInnerJoin));
    EXPECT_EQ(generated(&sql), R::UnjoinedGroups);
    EXPECT_TRUE(sql.isEmpty());
    EXPECT_EQ(TQueryManagerQV::SqlGenResultText(R::UnjoinedGroups),
        q("Lo schema contiene tabelle non collegate"));
    EXPECT_TRUE(refusedAtRun(reason));
    EXPECT_EQ(reason, 0);

    // The last window no join reaches is left out and named; a rule that names it refuses
    // the diagram.
    s.m.RemoveTable(q("order line"));
    ASSERT_EQ(generated(&sql), R::Generated);
    EXPECT_EQ(s.m.SqlLeftOut, q("Order"));
    EXPECT_TRUE(s.m.SqlLeftOutText().contains(q("Order")));
    EXPECT_NO_THROW(s.run(sql)) << sql.toStdString();
    s.m.Rules.Replace(q("QtyCALC"),
        tRuleQuery(trqWhere, q("Order"), q("Qty"),
            s.m.QuoteTableName(q("Order")) + q(".") + s.m.CheckValidFieldName(q("Qty")) + q(" > 1"),
            q("AND"), QString()));
    EXPECT_EQ(generated(&sql), R::UnjoinedGroups) << sql.toStdString();
    EXPECT_TRUE(refusedAtRun(reason));
    EXPECT_EQ(reason, 0);
    s.m.RemoveTable(q("Order"));

    // No field ticked: the Query page says so instead of the text.
    tickOnly("A", {});
    tickOnly("B", {});
    EXPECT_EQ(generated(&sql), R::NoField);
    EXPECT_TRUE(sql.isEmpty());
    EXPECT_EQ(
        TQueryManagerQV::SqlGenResultText(R::NoField), q("Nessun campo selezionato nello schema"));
    EXPECT_TRUE(refusedAtRun(reason));
    EXPECT_EQ(reason, 1);

    // The alias view over tables named B and A returns the plain view's rows.
    tickOnly("A", { q("ID"), q("Name") });
    tickOnly("B", { q("ID"), q("A_ID") });
    s.m.SetPrincipale(s.window(q("B")));
    ASSERT_EQ(generated(&sql), R::Generated);
    const QStringList plain = s.run(sql);
    EXPECT_EQ(plain.size(), 4) << sql.toStdString();
    s.m.UseAliasQuery = true;
    ASSERT_EQ(generated(&sql), R::Generated);
    for (const auto& w : s.m.GetFormTable())
        EXPECT_NE(w->AliasName.toUpper(), w->TableName.toUpper()) << sql.toStdString();
    EXPECT_EQ(s.run(sql), plain) << sql.toStdString();
    s.m.UseAliasQuery = false;

    // A second join between B and A: of another kind, or drawn the other way, it is refused
    // naming the join; of the same kind and direction it joins the first with its connector.
    const int before = s.m.Rules.Count();
    const auto warnings = [this] {
        int n = 0;
        for (const auto& qn : ui->questions())
            n += qn.kind == plat::ScriptedUi::Kind::Warn ? 1 : 0;
        return n;
    };
    const int warned = warnings();
    EXPECT_FALSE(draw("B", "Name", "A", "Name", trqInnerJoin));
    EXPECT_FALSE(draw("A", "Name", "B", "Name", trqLeftJoin));
    EXPECT_EQ(warnings(), warned + 2);
    EXPECT_TRUE(ui->questions().back().text.contains(q("A_ID")))
        << ui->questions().back().text.toStdString();
    EXPECT_EQ(s.m.Rules.Count(), before);
    EXPECT_TRUE(draw("B", "ID", "A", "C_ID", trqLeftJoin, "OR"));
    ASSERT_EQ(generated(&sql), R::Generated);
    EXPECT_EQ(sql.count(q("JOIN")), 1) << sql.toStdString();
    EXPECT_TRUE(sql.contains(q(" OR "))) << sql.toStdString();
    QStringList orRows;
    EXPECT_NO_THROW(orRows = s.run(sql)) << sql.toStdString();
    // B1 meets A1 either way, B2 meets A1 by A_ID and A2 by C_ID, B3 meets A3, B4 nothing:
    // under AND there would be four rows.
    EXPECT_EQ(orRows.size(), 5) << orRows.join(u' ').toStdString();
    // Saved and read back, the join keeps its OR and the text its rows.
    {
        QStringList saved;
        s.m.SaveEditorRules(saved, true, 0);
        s.m.Rules.Clear();
        s.m.LoadEditorRules(saved);
        QString again;
        ASSERT_EQ(generated(&again), R::Generated);
        EXPECT_TRUE(again.contains(q(" OR "))) << again.toStdString();
        EXPECT_EQ(s.run(again), orRows) << again.toStdString();
    }
    // A reversed pair kept from before never repeats its condition.
    {
        tRuleQuery r(trqLeftJoin, q("A"), q("ID"), QString(), q("AND"), QString());
        r.Table2 = q("B");
        r.Field2 = q("A_ID");
        s.m.Rules.Replace(q("A.ID.B.A_ID"), r);
    }
    ASSERT_EQ(generated(&sql), R::Generated);
    EXPECT_EQ(sql.count(s.m.CheckValidFieldName(q("A_ID"))), 2) << sql.toStdString();
    EXPECT_NO_THROW(s.run(sql)) << sql.toStdString();

    // Names that differ only in case are made unique: the text stands as a derived table.
    s.m.ClearAll(true);
    add("A");
    add("Order");
    tickOnly("A", { q("ID"), q("Name") });
    tickOnly("Order", { q("Id"), q("Qty") });
    ASSERT_TRUE(draw("Order", "A_ID", "A", "ID", trqInnerJoin));
    ASSERT_EQ(generated(&sql), R::Generated);
    EXPECT_EQ(s.run(sql).size(), 2) << sql.toStdString();
    if (!s.local) {
        QStringList rows;
        EXPECT_NO_THROW(rows = s.run(q("SELECT * FROM (") + sql + q(") X"))) << sql.toStdString();
        EXPECT_EQ(rows.size(), 2) << sql.toStdString();
    }

    // A field whose name holds a double quote keeps it on SQLite too.
    if (q(GetParam().name) == q("SQLite")) {
        s.m.ClearAll(true);
        s.conn.ExecSQL(q("CREATE TABLE \"Q_T\" (\"a\"\"b\" INTEGER, ID INTEGER)"));
        s.conn.ExecSQL(q("INSERT INTO \"Q_T\" VALUES (42, 1)"));
        add("Q_T");
        ASSERT_EQ(s.window(q("Q_T"))->CheckListBox1.front().Name, q("a\"b"));
        ASSERT_EQ(generated(&sql), R::Generated);
        EXPECT_EQ(s.run(sql), QStringList { q("42|1") }) << sql.toStdString();
        s.m.ClearAll(true);
        s.conn.ExecSQL(q("DROP TABLE \"Q_T\""));
    }
}

// Each item of the CAST menu over a field of each class, as the dialog writes it for the
// engine, runs there and gives the value back whole.
TEST_P(QueryBuilderProperty, CastMenuItemsReadTheValueBackWhole)
{
    Side& s = engine;
    if (s.local)
        GTEST_SKIP() << "local SQL runs SQLite's text";
    const QString table = q("Cast_T");
    const QString t = plat::quoteIdentifier(s.syntax, table);
    try {
        s.conn.ExecSQL(q("DROP TABLE ") + t);
    } catch (const plat::Error&) {
    }
    const auto c = [&s](const char* name) { return plat::quoteIdentifier(s.syntax, q(name)); };
    s.conn.ExecSQL(q("CREATE TABLE %1 (%2 INTEGER, %3 VARCHAR(30), %4 DATE, %5 TIMESTAMP, "
                     "%6 DECIMAL(10,2))")
                       .arg(t, c("ID"), c("NAME"), c("D"), c("TS"), c("AMOUNT")));
    s.conn.ExecSQL(q("INSERT INTO %1 VALUES (12345678, 'a text longer than one', '2024-03-05', "
                     "'2024-03-05 14:30:15', 1234.56)")
                       .arg(t));
    struct Drop {
        plat::Connection& c;
        QString t;
        ~Drop()
        {
            try {
                c.ExecSQL(q("DROP TABLE ") + t);
            } catch (const plat::Error&) {
            }
        }
    } drop { s.conn, t };
    s.m.AddTable(q("CON"), QString(), table, 0, false, {}, {}, false);
    enum Tag { Date, Numeric, Time, TimeStamp, VarChar };
    const struct {
        const char* field;
        Tag tag;
        std::function<bool(plat::Field&)> whole;
    } cases[] = {
        { "NAME", VarChar,
            [](plat::Field& f) { return f.AsString() == q("a text longer than one"); } },
        { "ID", VarChar, [](plat::Field& f) { return f.AsString().trimmed() == q("12345678"); } },
        { "AMOUNT", VarChar, [](plat::Field& f) { return f.AsString().contains(q("1234.56")); } },
        { "AMOUNT", Numeric, [](plat::Field& f) { return qAbs(f.AsFloat() - 1234.56) < 1e-6; } },
        { "ID", Numeric, [](plat::Field& f) { return qAbs(f.AsFloat() - 12345678) < 1e-6; } },
        { "D", Date, [](plat::Field& f) { return f.AsDate() == QDate(2024, 3, 5); } },
        { "TS", TimeStamp,
            [](plat::Field& f) {
                return f.AsDateTime() == QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15));
            } },
        { "TS", Time, [](plat::Field& f) { return f.AsString().contains(q("14:30:15")); } },
    };
    for (const auto& c : cases) {
        const QString cast = QueryFieldRules::CastText(QueryFieldRules::CastOpen(s.syntax),
            s.m.QuoteTableName(table), s.m.CheckValidFieldName(q(c.field)),
            QueryFieldRules::CastTypeTexts(s.m, table, q(c.field)).at(int(c.tag)));
        const QString sql = q("SELECT %1 AS V FROM %2").arg(cast, t);
        SCOPED_TRACE(sql.toStdString());
        plat::Query query(&s.conn);
        try {
            query.Open(sql);
        } catch (const plat::Error& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_FALSE(query.Eof());
        plat::Field& f = *query.Fields().at(0);
        EXPECT_TRUE(c.whole(f)) << f.AsString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, QueryBuilderProperty, ::testing::ValuesIn(kEngines),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace querybuilderpropertytest
