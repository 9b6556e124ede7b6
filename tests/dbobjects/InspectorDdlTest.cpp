// The inspector's DDL reads and actions on a fixture schema made on SQLite and on each test
// server: a key of two columns with a cascading foreign key, a view, an active and an
// inactive trigger, stored routines with input and output parameters and a sequence. The
// texts it reads are checked against what each server holds, the rebuilt texts are run and
// the catalogue read again, and every drop is declined once (nothing changes) and then
// confirmed (the object is gone from the catalogue). Every object has a name of this test's
// own, so that tests running at once on one server never meet.

#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/DdlStatements.h"
#include "dbobjects/core/TImportInfo.h"
#include "platform/ui/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace inspectorddltest {

namespace {

// Wraps UTF-8 literals so they can be joined to QStrings and compared with them; every statement
// and expected text below goes through it.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Takes its own copy of the list, so the caller's stays as it was. Catalogues fold unquoted names
// differently (PostgreSQL to lower case, Firebird to upper), so lists are raised to upper case and
// checked against name.toUpper().
QStringList upper(QStringList list)
{
    for (QString& s : list)
        s = s.toUpper();
    return list;
}

// Fixture of the tests that run once for each server. SetUp clears leftovers, builds the schema
// and commits it; the small readers below then ask the catalogue again on each call, so a test
// sees the effect of a drop at once. Nothing is cached here, and a test may change or drop what
// SetUp made because the next one builds its own.
class InspectorDdl : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp, so it has to
        // be tested again here before any statement is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        ep.imp.SetImportInfo(&info);
        // The prefixes all differ, so the ten names stay apart from each other even where the rest
        // of the name is the same.
        parent = uniqueName("s75par");
        child = uniqueName("s75chi");
        view = uniqueName("s75vw");
        fk = uniqueName("s75fk");
        index = uniqueName("s75ix");
        trgOn = uniqueName("s75ton");
        trgOff = uniqueName("s75tof");
        proc = uniqueName("s75pr");
        func = uniqueName("s75fn");
        seq = uniqueName("s75sq");
        // Dropped in this order at the end (and now, left from an earlier run).
        if (is("PostgreSQL")) {
            // On PostgreSQL the two names change roles: proc is a function and func a procedure. A
            // function is found there by its input types, so the INOUT numeric is listed and the
            // OUT text is not.
            fresh(q("DROP FUNCTION ") + proc + q("(integer, varchar, numeric)"));
            fresh(q("DROP PROCEDURE ") + func + q("(integer)"));
        } else if (is("MariaDB") || is("Firebird")) {
            fresh(q("DROP PROCEDURE ") + proc);
            fresh(q("DROP FUNCTION ") + func);
        }
        // SQLite has neither sequences nor stored routines, so it skips these drops.
        if (!is("SQLite"))
            fresh(q("DROP SEQUENCE ") + seq);
        // Dependents go first: the view reads parent, and child refers to it through the foreign
        // key. With parent first, a server that tracks such dependencies would refuse the drop.
        fresh(q("DROP VIEW ") + view);
        fresh(q("DROP TABLE ") + child);
        fresh(q("DROP TABLE ") + parent);
        // The trigger function can go only after child, because PostgreSQL keeps a function while
        // a trigger still uses it, and the triggers go with their table.
        if (is("PostgreSQL"))
            fresh(q("DROP FUNCTION ") + trgOn + q("_f()"));
        plat::Connection& c = conn();
        // A and B together make the key that child refers to. NOME is the column that both the
        // index and the view use.
        c.ExecSQL(q("CREATE TABLE ") + parent
            + q(" (A INTEGER NOT NULL, B INTEGER NOT NULL, NOME VARCHAR(30), PRIMARY KEY (A, B))"));
        // PA and PB must match A and B in that order, which is the order the clause is later
        // expected in. NOTA is the column the drop test removes, and the MariaDB and Firebird
        // triggers write to it.
        c.ExecSQL(q("CREATE TABLE ") + child
            + q(" (ID INTEGER NOT NULL PRIMARY KEY, PA INTEGER, PB INTEGER, NOTA VARCHAR(10), "
                "CONSTRAINT ")
            + fk + q(" FOREIGN KEY (PA, PB) REFERENCES ") + parent
            + q(" (A, B) ON DELETE CASCADE)"));
        c.ExecSQL(q("CREATE INDEX ") + index + q(" ON ") + parent + q(" (NOME)"));
        c.ExecSQL(q("CREATE VIEW ") + view + q(" AS SELECT A, NOME FROM ") + parent);
        // SQLite wants at least one statement in a trigger body, so SELECT 1 stands there and does
        // nothing. It has no disabled triggers, so trgOff is not made.
        if (is("SQLite")) {
            c.ExecSQL(q("CREATE TRIGGER ") + trgOn + q(" AFTER INSERT ON ") + child
                + q(" BEGIN SELECT 1; END"));
        } else if (is("PostgreSQL")) {
            // One function serves both triggers, and it has to exist before the first of them is
            // created.
            c.ExecSQL(q("CREATE FUNCTION ") + trgOn
                + q("_f() RETURNS trigger AS $$ BEGIN RETURN NEW; END $$ LANGUAGE plpgsql"));
            for (const QString& t : { trgOn, trgOff })
                c.ExecSQL(q("CREATE TRIGGER ") + t + q(" BEFORE INSERT OR UPDATE ON ") + child
                    + q(" FOR EACH ROW EXECUTE FUNCTION ") + trgOn + q("_f()"));
            // PostgreSQL creates a trigger enabled and switches it off in a statement on the
            // table. That is why the text read for trgOff has to carry a second statement.
            c.ExecSQL(q("ALTER TABLE ") + child + q(" DISABLE TRIGGER ") + trgOff);
            // One parameter of each direction: a and b go in, c goes both ways, d only comes out.
            // A call passes three values; (1, 'x', 2) gives c = 3 and d = 'x'.
            c.ExecSQL(q("CREATE FUNCTION ") + proc
                + q("(a integer, b varchar, INOUT c numeric, OUT d text) AS $$ BEGIN d := b; "
                    "c := c + a; END $$ LANGUAGE plpgsql"));
            c.ExecSQL(q("CREATE PROCEDURE ") + func
                + q("(a integer) AS $$ BEGIN PERFORM a; END $$ LANGUAGE plpgsql"));
        } else if (is("MariaDB")) {
            // MariaDB has only the active trigger here, so trgOff stays a name without an object.
            c.ExecSQL(q("CREATE TRIGGER ") + trgOn + q(" BEFORE INSERT ON ") + child
                + q(" FOR EACH ROW SET NEW.NOTA = 'x'"));
            c.ExecSQL(q("CREATE PROCEDURE ") + proc
                + q("(IN a INT, IN b VARCHAR(30), OUT r DECIMAL(12,3)) BEGIN SET r = a; END"));
            c.ExecSQL(q("CREATE FUNCTION ") + func
                + q("(a INT) RETURNS VARCHAR(20) DETERMINISTIC RETURN CONCAT(a, '-')"));
        } else {
            c.ExecSQL(q("CREATE TRIGGER ") + trgOn + q(" FOR ") + child
                + q(" ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.NOTA = 'x'; END"));
            // Differs from trgOn in every part of the header: state, time, events (two joined by
            // OR) and position. A rebuilt text that fell back on a default would show.
            c.ExecSQL(q("CREATE TRIGGER ") + trgOff + q(" FOR ") + child
                + q(" INACTIVE AFTER UPDATE OR DELETE POSITION 5 AS BEGIN END"));
            // Four inputs and three outputs, each with something a rebuilt text could lose: NOT
            // NULL, a character set, a default written with = and one with DEFAULT, precision and
            // scale. T returns 5000000000, which does not fit in 32 bits. SUSPEND makes the
            // procedure usable in a SELECT.
            c.ExecSQL(q("CREATE PROCEDURE ") + proc
                + q(" (A INTEGER NOT NULL, B VARCHAR(30) CHARACTER SET OCTETS, "
                    "C NUMERIC(10,2) = 5, D TIMESTAMP DEFAULT NULL) RETURNS (R DECIMAL(12,3), "
                    "S VARCHAR(10), T BIGINT) AS BEGIN R = A + C; S = 'x'; T = 5000000000; "
                    "SUSPEND; END"));
            c.ExecSQL(q("CREATE FUNCTION ") + func
                + q(" (A INTEGER, B NUMERIC(9,2)) RETURNS VARCHAR(20) DETERMINISTIC AS BEGIN "
                    "RETURN A || '-' || B; END"));
        }
        if (!is("SQLite"))
            c.ExecSQL(q("CREATE SEQUENCE ") + seq);
        // PostgreSQL and Firebird run DDL inside transactions, so one still open is committed
        // before a test reads the catalogue. Without an open transaction there is nothing to
        // commit.
        if (c.InTransaction())
            c.Commit();
    }

    // A name of the test's own as the catalogue holds it unquoted.
    QString uniqueName(const char* prefix) const
    {
        // Hides the base's function of the same name and calls it explicitly. The temporary byte
        // array lives until the whole expression ends, so the pointer given to folded() stays
        // valid during the call.
        return folded(OnServer::uniqueName(prefix).toLatin1().constData());
    }
    QStringList indexes()
    {
        QStringList out;
        info.GetIndexes(parent, out);
        return upper(out);
    }
    // Without the further arguments GetConstraints is used for a list of names; with true as the
    // third argument the tests below get clauses.
    QStringList constraintNames()
    {
        QStringList out;
        info.GetConstraints(child, out);
        return upper(out);
    }
    QStringList triggers()
    {
        QStringList out;
        info.GetTrigger(child, out);
        return upper(out);
    }
    // Procedures and functions come in one list, so proc and func are both looked for here
    // whichever kind each is on the server.
    QStringList routines()
    {
        QStringList out;
        info.GetStoredProc(out);
        return upper(out);
    }
    QStringList sequences()
    {
        QStringList out;
        info.GetGenerator(out);
        return upper(out);
    }
    // The kinds argument keeps tables and views apart, so a dropped view is looked for among views
    // only.
    QStringList tables(plat::TableKinds kinds)
    {
        return upper(
            conn().GetTableNames(QString(), QString(), QString(), plat::osMy, kinds, false));
    }
    // A Firebird routine's parameters as the catalogue holds them, one line each.
    QStringList firebirdParameters(const QString& routine, bool function)
    {
        // Function arguments have no direction column, so a constant 0 takes its place and both
        // queries give rows of the same shape.
        const QString sql = function
            ? q("SELECT p.RDB$ARGUMENT_POSITION, p.RDB$ARGUMENT_NAME, 0, ")
            : q("SELECT p.RDB$PARAMETER_NUMBER, p.RDB$PARAMETER_NAME, p.RDB$PARAMETER_TYPE, ");
        // Position numbers start again at 0 for the outputs, so procedures are ordered by
        // direction first and by position within it. In the fixture procedure A begins "0|A|0" and
        // R begins "0|R|1"; by position alone the two would mix.
        const QString from = function
            ? q(" FROM RDB$FUNCTION_ARGUMENTS p JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                "p.RDB$FIELD_SOURCE WHERE p.RDB$FUNCTION_NAME = ? ORDER BY 1")
            : q(" FROM RDB$PROCEDURE_PARAMETERS p JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                "p.RDB$FIELD_SOURCE WHERE p.RDB$PROCEDURE_NAME = ? ORDER BY 3, 1");
        QStringList out;
        for (const QVariantList& r : conn().queryRows(sql
                     + q("f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$CHARACTER_LENGTH, "
                         "f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, f.RDB$CHARACTER_SET_ID, "
                         "p.RDB$NULL_FLAG, p.RDB$DEFAULT_SOURCE")
                     + from,
                 { routine })) {
            // Catalogue names may come padded with blanks, hence the trim. A null cell becomes an
            // empty string, so a missing default or null flag still keeps its place between the
            // bars.
            QStringList cells;
            for (const QVariant& v : r)
                cells << v.toString().trimmed();
            out << cells.join(u'|');
        }
        return out;
    }

    TImportInfo info;
    // All ten are filled on every server, but not all have an object behind them: trgOff exists
    // only on PostgreSQL and Firebird, and proc, func and seq do not exist on SQLite.
    QString parent, child, view, fk, index, trgOn, trgOff, proc, func, seq;
};

// Reads each kind of object in turn. Where the server can take the text again over the existing
// object, the text is run and the object compared with what it was; elsewhere only the text is
// checked.
TEST_P(InspectorDdl, ReadsForeignKeysViewsTriggersAndRoutinesAsTheServerHoldsThem)
{
    plat::Connection& c = conn();
    // The two-column key: every pair in key order, the same in the list and in the clause.
    QStringList clauses, names;
    // clauses and names run side by side, one entry for each foreign key. The size is asserted
    // next because front() on an empty list is undefined.
    ASSERT_TRUE(info.GetConstraints(child, clauses, true, false, &names));
    ASSERT_EQ(clauses.size(), 1);
    const QString clause
        = q("FOREIGN KEY (PA,PB) REFERENCES ") + parent.toUpper() + q("(A,B) ON DELETE CASCADE");
    if (is("SQLite")) {
        // SQLite names no foreign keys: the clause goes without a name.
        EXPECT_EQ(clauses.front().toUpper(), u',' + clause);
        EXPECT_EQ(names, QStringList { QString() });
    } else {
        // A clause in the list starts with a comma and carries its constraint name. GetConstraint,
        // asked for one key by name, gives the same clause without either.
        EXPECT_EQ(clauses.front().toUpper(), q(",CONSTRAINT ") + fk.toUpper() + u' ' + clause);
        EXPECT_EQ(upper(names), QStringList { fk.toUpper() });
        EXPECT_EQ(info.GetConstraint(child, fk).toUpper(), clause);
    }
    // An unknown name gives an empty text.
    EXPECT_TRUE(info.GetConstraint(child, q("s75_none")).isEmpty());

    // The view's statement makes it again.
    const QString viewText = info.GetViewSource(view);
    // The opening words decide whether the text can be run over an existing view. SQLite has no
    // replacing form, so its text is a plain CREATE VIEW.
    const char* const viewHead = is("Firebird") ? "CREATE OR ALTER VIEW "
        : is("SQLite")                          ? "CREATE VIEW "
                                                : "CREATE OR REPLACE VIEW ";
    EXPECT_TRUE(viewText.toUpper().startsWith(q(viewHead) + view.toUpper()))
        << viewText.toStdString();
    EXPECT_TRUE(viewText.toUpper().contains(q("SELECT"))) << viewText.toStdString();
    // SQLite is left out because a plain CREATE VIEW fails while the view is still there.
    if (!is("SQLite")) {
        c.ExecSQL(viewText);
        EXPECT_EQ(upper(c.GetFieldNames(QString(), QString(), view)),
            (QStringList { q("A"), q("NOME") }));
    }
    EXPECT_TRUE(info.GetViewSource(q("s75_none")).isEmpty());

    // The triggers, each with its real state.
    const QString on = info.GetTriggerSource(child, trgOn);
    EXPECT_TRUE(on.toUpper().contains(q("INSERT"))) << on.toStdString();
    if (is("Firebird")) {
        // Takes the first two lines only, so the body is left out. The names on the expected side
        // are not raised to upper case, which works because Firebird already folds them that way.
        EXPECT_EQ(on.section(q("\r\n"), 0, 1).toUpper(),
            q("CREATE OR ALTER TRIGGER ") + trgOn + q(" FOR ") + child
                + q("\r\nACTIVE BEFORE INSERT POSITION 0"));
        const QString off = info.GetTriggerSource(child, trgOff);
        EXPECT_EQ(off.section(q("\r\n"), 1, 1), q("INACTIVE AFTER UPDATE OR DELETE POSITION 5"))
            << off.toStdString();
        // Run again, it leaves the trigger as it was.
        const auto state = [&] {
            return c.queryRows(q("SELECT RDB$TRIGGER_TYPE, RDB$TRIGGER_INACTIVE, "
                                 "RDB$TRIGGER_SEQUENCE FROM RDB$TRIGGERS WHERE "
                                 "RDB$TRIGGER_NAME = ?"),
                { trgOff });
        };
        // Type, state and position are read before and after the text is run. If the rebuilt
        // header lost INACTIVE, the second read would show an active trigger.
        const auto before = state();
        c.ExecSQL(off);
        EXPECT_EQ(state(), before);
    } else if (is("PostgreSQL")) {
        const QString off = info.GetTriggerSource(child, trgOff);
        // The text of a disabled trigger is its CREATE TRIGGER followed by the statement that
        // switches it off; the active one must not mention DISABLE at all.
        EXPECT_TRUE(off.startsWith(q("CREATE TRIGGER ") + trgOff)) << off.toStdString();
        EXPECT_TRUE(off.endsWith(q(" DISABLE TRIGGER ") + trgOff)) << off.toStdString();
        EXPECT_FALSE(on.contains(q("DISABLE"))) << on.toStdString();
    } else if (is("MariaDB")) {
        // Here the text must equal the statement SetUp ran, letter for letter.
        EXPECT_EQ(on,
            q("CREATE TRIGGER ") + trgOn + q(" BEFORE INSERT ON ") + child
                + q(" FOR EACH ROW SET NEW.NOTA = 'x'"));
    } else {
        EXPECT_TRUE(on.startsWith(q("CREATE TRIGGER ") + trgOn)) << on.toStdString();
    }

    // The routines' texts.
    QStringList listed = routines();
    // With no routines or sequences on SQLite, the test ends here and the sequence check at the
    // bottom is not reached.
    if (is("SQLite")) {
        EXPECT_TRUE(listed.isEmpty());
        EXPECT_TRUE(info.GetStored(q("anything")).isEmpty());
        return;
    }
    EXPECT_TRUE(listed.contains(proc.toUpper())) << listed.join(u' ').toStdString();
    EXPECT_TRUE(listed.contains(func.toUpper())) << listed.join(u' ').toStdString();
    const QString procText = info.GetStored(proc);
    const QString funcText = info.GetStored(func);
    if (is("Firebird")) {
        // Compared exactly: the parameters stay on the first line, RETURNS, AS and the body are
        // parted by CRLF, and each default keeps the spelling it was created with.
        EXPECT_EQ(procText,
            q("CREATE OR ALTER PROCEDURE ") + proc
                + q(" (A INTEGER NOT NULL, B VARCHAR(30) CHARACTER SET OCTETS, C NUMERIC(10,2) "
                    "= 5, D TIMESTAMP DEFAULT NULL)\r\nRETURNS (R DECIMAL(12,3), S VARCHAR(10), "
                    "T BIGINT)\r\nAS\r\nBEGIN R = A + C; S = 'x'; T = 5000000000; SUSPEND; END"));
        EXPECT_EQ(funcText,
            q("CREATE OR ALTER FUNCTION ") + func
                + q(" (A INTEGER, B NUMERIC(9,2))\r\nRETURNS VARCHAR(20) DETERMINISTIC\r\nAS\r\n"
                    "BEGIN RETURN A || '-' || B; END"));
        // Run again, each leaves its parameters as they were, and the procedure still runs.
        const QStringList procParams = firebirdParameters(proc, false);
        const QStringList funcParams = firebirdParameters(func, true);
        // Four inputs and three outputs. The count makes sure that the comparison after the run is
        // not one of two empty lists.
        ASSERT_EQ(procParams.size(), 7);
        c.ExecSQL(procText);
        c.ExecSQL(funcText);
        EXPECT_EQ(firebirdParameters(proc, false), procParams);
        EXPECT_EQ(firebirdParameters(func, true), funcParams);
        // Reading the procedure again after its own text was run gives the same text, so the
        // rebuilding is stable.
        EXPECT_EQ(info.GetStored(proc), procText);
        // With A = 2 and C = 1.5, R is 3.5, which a double holds exactly, so plain equality is
        // enough. T must come back as 5000000000, uncut. D is left to its default.
        const auto rows = c.queryRows(q("SELECT R, T FROM ") + proc + q("(2, 'b', 1.5)"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.front().value(0).toDouble(), 3.5);
        EXPECT_EQ(rows.front().value(1).toLongLong(), 5000000000LL);
        // 3 || '-' || 1.25 gives "3-1.25" only while B keeps its two decimals, so a lost scale
        // would show here.
        EXPECT_EQ(c.ExecSQLScalar(q("SELECT ") + func + q("(3, 1.25) FROM RDB$DATABASE")),
            QVariant(q("3-1.25")));
    } else if (is("PostgreSQL")) {
        // The kinds are exchanged on PostgreSQL, as in SetUp, and the text names the schema,
        // public.
        EXPECT_TRUE(procText.startsWith(q("CREATE OR REPLACE FUNCTION public.") + proc))
            << procText.toStdString();
        EXPECT_TRUE(funcText.startsWith(q("CREATE OR REPLACE PROCEDURE public.") + func))
            << funcText.toStdString();
        c.ExecSQL(procText);
        EXPECT_EQ(c.ExecSQLScalar(q("SELECT d FROM ") + proc + q("(1, 'x', 2)")), QVariant(q("x")));
    } else {
        // Searched for inside the text rather than at its start, so whatever the server writes
        // between CREATE and the kind does not matter.
        EXPECT_TRUE(procText.contains(q("PROCEDURE `") + proc + q("`(IN a INT, IN b VARCHAR(30)")))
            << procText.toStdString();
        EXPECT_TRUE(funcText.contains(q("FUNCTION `") + func + q("`(a INT) RETURNS varchar(20)")))
            << funcText.toStdString();
    }
    EXPECT_TRUE(upper(sequences()).contains(seq.toUpper()));
}

// Each drop runs through the same two rounds, No and then Yes, with the catalogue read before and
// after each.
TEST_P(InspectorDdl, EveryDropAsksFirstAndRunsOnlyWhenConfirmed)
{
    plat::ScopedScriptedUi ui;
    // One drop under test: run does it through the inspector and tells whether it was done, there
    // asks the catalogue whether the object still exists.
    struct Drop {
        const char* what;
        std::function<bool()> run;
        std::function<bool()> there;
    };
    // The order matters. The trigger goes before the field because the Firebird trigger body uses
    // NOTA, and Firebird refuses to drop a column that something depends on. The entries are
    // lambdas, so nothing runs until the loop reaches them.
    std::vector<Drop> drops = {
        { "index", [&] { return info.DropIndex(parent, index); },
            [&] { return indexes().contains(index.toUpper()); } },
        { "trigger", [&] { return info.DeleteTrigger(trgOn, child); },
            [&] { return triggers().contains(trgOn.toUpper()); } },
        { "field", [&] { return info.DropFields(child, folded("NOTA")); },
            [&] {
                return upper(conn().GetFieldNames(QString(), QString(), child)).contains(q("NOTA"));
            } },
        { "view", [&] { return info.DropView(view); },
            [&] { return tables(plat::tkView).contains(view.toUpper()); } },
    };
    // SQLite gives its foreign keys no names and has no sequences or routines, so it goes through
    // five drops and the other servers through nine.
    if (!is("SQLite")) {
        drops.push_back({ "constraint", [&] { return info.DeleteConstraint(child, fk); },
            [&] { return constraintNames().contains(fk.toUpper()); } });
        drops.push_back({ "sequence", [&] { return info.DeleteGenerator(seq); },
            [&] { return sequences().contains(seq.toUpper()); } });
        // DeleteStored gets only a name. As PostgreSQL has the two kinds exchanged, these two
        // entries pass there only if the kind is found from the catalogue and not assumed.
        drops.push_back({ "procedure", [&] { return info.DeleteStored(proc); },
            [&] { return routines().contains(proc.toUpper()); } });
        drops.push_back({ "function", [&] { return info.DeleteStored(func); },
            [&] { return routines().contains(func.toUpper()); } });
    }
    // The child table comes last because the trigger, field and constraint entries still need it.
    drops.push_back({ "table", [&] { return info.DropTable(child); },
        [&] { return tables(plat::tkTable).contains(child.toUpper()); } });
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.what);
        // Without this check an object that never existed would pass as dropped.
        ASSERT_TRUE(d.there());
        // The answer has to be queued before the call that asks the question. A declined drop
        // returns false and leaves the object in place.
        ui->answerConfirm(plat::Ui::Answer::No);
        EXPECT_FALSE(d.run());
        EXPECT_TRUE(d.there());
        ASSERT_FALSE(ui->questions().empty());
        EXPECT_EQ(ui->questions().back().title, q("Confirm"));
        ui->answerConfirm(plat::Ui::Answer::Yes);
        EXPECT_TRUE(d.run());
        EXPECT_FALSE(d.there());
    }
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    // Every queued answer was used, so no drop went ahead without asking, the confirmed round
    // included.
    EXPECT_TRUE(ui->allAnswered());
}

TEST_P(InspectorDdl, TheQuestionsNameWhatGoes)
{
    plat::ScopedScriptedUi ui;
    // Four refusals, one for each call below. As nothing is dropped, the calls do not affect one
    // another and their order is free.
    ui->answerConfirm(plat::Ui::Answer::No).answerConfirm(plat::Ui::Answer::No);
    ui->answerConfirm(plat::Ui::Answer::No).answerConfirm(plat::Ui::Answer::No);
    info.DropView(view);
    info.DropFields(child, q("NOTA"));
    info.DropIndex(parent, index);
    info.DropTable(child);
    // Asserted because the lines below index the questions up to 3. Each text is a fixed label
    // with the name as it was passed in, with no space after the colon.
    ASSERT_EQ(ui->questions().size(), 4u);
    EXPECT_EQ(ui->questions()[0].text, q("Drop View:") + view);
    EXPECT_EQ(ui->questions()[1].text, q("Drop Field:NOTA"));
    EXPECT_EQ(ui->questions()[2].text, q("Drop Index:") + index);
    EXPECT_EQ(ui->questions()[3].text, q("Drop Table:") + child);
}

TEST_P(InspectorDdl, AForeignKeyOfTheDiagramGoesOnTheOpenConnection)
{
    if (is("SQLite"))
        GTEST_SKIP() << "SQLite drops no constraints";
    plat::Connection& c = conn();
    // A mark of this session: closing and opening the connection again would lose it.
    const QString set = is("PostgreSQL") ? q("SELECT set_config('calpurna.mark', '7', false)")
        : is("MariaDB")
        ? q("SELECT @mark := 7")
        : q("SELECT RDB$SET_CONTEXT('USER_SESSION', 'MARK', '7') FROM RDB$DATABASE");
    // Asks for the mark in a way that gives null when it is gone; for PostgreSQL the second
    // argument, true, turns the error for an unknown setting into null. A lost session then shows
    // as a failed comparison with "7".
    const QString get = is("PostgreSQL") ? q("SELECT current_setting('calpurna.mark', true)")
        : is("MariaDB")                  ? q("SELECT @mark")
                        : q("SELECT RDB$GET_CONTEXT('USER_SESSION', 'MARK') FROM RDB$DATABASE");
    c.ExecSQLScalar(set);
    ASSERT_TRUE(constraintNames().contains(fk.toUpper()));
    EXPECT_TRUE(info.DeleteForegeinKey(child, fk));
    EXPECT_FALSE(constraintNames().contains(fk.toUpper()));
    // The mark still holds its 7, so the key was dropped in the same session that set it.
    EXPECT_EQ(c.ExecSQLScalar(get).toString(), q("7"));
}

TEST_P(InspectorDdl, TheEditorsAreAskedForByNameWithTheTextsRead)
{
    plat::ScopedScriptedUi ui;
    plat::Ui::DialogResult ok;
    // An accepted answer for the calls that report success; the plain {} given to the others
    // leaves the dialog result at its defaults.
    ok.accepted = true;
    // A host that edits the text itself gets it instead of the window.
    QString handed;
    info.OnEditTrigger = [&](QObject* sender, const QString& text) {
        EXPECT_EQ(sender, &info);
        handed = text;
    };
    info.EditView(view);
    EXPECT_EQ(handed, info.GetViewSource(view));
    EXPECT_TRUE(ui->questions().empty());
    // The handler is taken away again, or the edits below would go to it and no dialog would be
    // asked for.
    info.OnEditTrigger = {};

    ui->answerDialog(q("TTriggerForm"), {});
    info.EditView(view);
    ui->answerDialog(q("TTriggerForm"), {});
    info.EditTrigger(trgOn, child);
    ui->answerDialog(q("TTriggerForm"), ok);
    // NewTrigger and NewStored return true here because their dialog was accepted.
    EXPECT_TRUE(info.NewTrigger(child));
    ui->answerDialog(q("TStoredProcDlg"), ok);
    EXPECT_TRUE(info.NewStored());
    ui->answerDialog(q("TDocumentaDlg"), {});
    info.Documenta(false);
    if (!is("SQLite")) {
        ui->answerDialog(q("TStoredProcDlg"), {});
        info.EditStored(proc);
    } else {
        // Nothing to show: no window.
        info.EditStored(q("anything"));
    }
    EXPECT_TRUE(ui->allAnswered());
    const auto& asked = ui->questions();
    // The call that went to the handler leaves no question. After it come a view, a trigger, a new
    // trigger, a new routine and the documentation dialog, which makes five; EditStored adds the
    // sixth where there are routines.
    ASSERT_EQ(asked.size(), is("SQLite") ? 5u : 6u);
    const auto input = [&](size_t i, const char* key) { return asked[i].inputs.value(q(key)); };
    // The view and trigger editors share one form, told apart by kind: 2 for a view, 0 for a
    // trigger. Mode is 1 when an existing text is edited and 0 for a new object.
    EXPECT_EQ(input(0, "kind").toInt(), 2);
    EXPECT_EQ(input(0, "mode").toInt(), 1);
    EXPECT_EQ(input(0, "name").toString(), view);
    EXPECT_EQ(input(0, "text").toString(), info.GetViewSource(view));
    EXPECT_EQ(input(1, "kind").toInt(), 0);
    EXPECT_EQ(input(1, "mode").toInt(), 1);
    // For a trigger the name handed over is that of its table, not of the trigger itself.
    EXPECT_EQ(input(1, "name").toString(), child);
    EXPECT_EQ(input(1, "text").toString(), info.GetTriggerSource(child, trgOn));
    EXPECT_EQ(input(2, "mode").toInt(), 0);
    EXPECT_EQ(input(2, "wizard").toInt(), 1);
    EXPECT_EQ(input(2, "name").toString(), child);
    EXPECT_EQ(input(3, "mode").toInt(), 0);
    EXPECT_EQ(input(4, "origin"), QVariant(false));
    // The dialog gets the very importer that SetUp attached info to, passed as a QObject pointer.
    EXPECT_EQ(input(4, "importer").value<QObject*>(), &ep.imp);
    if (!is("SQLite")) {
        EXPECT_EQ(asked[5].text, q("TStoredProcDlg"));
        EXPECT_EQ(input(5, "mode").toInt(), 1);
        EXPECT_EQ(input(5, "text").toString(), info.GetStored(proc));
        EXPECT_FALSE(input(5, "text").toString().isEmpty());
    }
}

// Runs every TEST_P above once for each entry of kDbServers. The plain TESTs below are not part of
// it.
INSTANTIATE_TEST_SUITE_P(Servers, InspectorDdl, ::testing::ValuesIn(kDbServers), serverName);

// Checks the statement texts alone, without a connection. The dialect chooses the form of the
// statement and the syntax object the way names are quoted.
TEST(InspectorDdlStatements, EachServerDropsInItsOwnForm)
{
    using dbobjects::Dialect;
    const plat::SqlSyntax pg = plat::sqlSyntaxOf(plat::DriverKind::PostgreSQL);
    const plat::SqlSyntax my = plat::sqlSyntaxOf(plat::DriverKind::MySQL);
    const plat::SqlSyntax fb = plat::sqlSyntaxOf(plat::DriverKind::Firebird);
    const plat::SqlSyntax lite = plat::sqlSyntaxOf(plat::DriverKind::SQLite);
    struct Case {
        QString got;
        const char* want;
    };
    // MySQL names the table when it drops an index, PostgreSQL takes the schema from the table
    // ("s.t" with ix gives "s"."ix"), and Firebird needs the index name alone. For MySQL
    // constraints the last argument picks the form: left out it means a foreign key, PRIMARY KEY
    // needs no name, and UNIQUE is dropped as an index. ReplaceWithALTER puts ALTER in place of
    // CREATE for 0 and 2 and REPLACE for 1, and leaves a lower-case create alone.
    const Case cases[] = {
        { dbobjects::dropIndexScript(Dialect::MySQL, my, q("t"), q("ix")),
            "DROP INDEX `ix` ON `t`" },
        { dbobjects::dropIndexScript(Dialect::PostgreSQL, pg, q("s.t"), q("ix")),
            "DROP INDEX \"s\".\"ix\"" },
        { dbobjects::dropIndexScript(Dialect::Firebird, fb, q("T"), q("IX")), "DROP INDEX \"IX\"" },
        { dbobjects::dropFieldScript(Dialect::Firebird, fb, q("T"), q("F")),
            "ALTER TABLE \"T\" DROP \"F\"" },
        { dbobjects::dropFieldScript(Dialect::SQLite, lite, q("t"), q("f")),
            "ALTER TABLE \"t\" DROP \"f\"" },
        { dbobjects::dropFieldScript(Dialect::MySQL, my, q("t"), q("f")),
            "ALTER TABLE `t` DROP COLUMN `f`" },
        { dbobjects::dropConstraintScript(Dialect::MySQL, my, q("t"), q("k")),
            "ALTER TABLE `t` DROP FOREIGN KEY `k`" },
        { dbobjects::dropConstraintScript(
              Dialect::MySQL, my, q("t"), q("PRIMARY"), q("PRIMARY KEY")),
            "ALTER TABLE `t` DROP PRIMARY KEY" },
        { dbobjects::dropConstraintScript(Dialect::MySQL, my, q("t"), q("u"), q("UNIQUE")),
            "ALTER TABLE `t` DROP INDEX `u`" },
        { dbobjects::dropConstraintScript(Dialect::SQLite, lite, q("t"), q("k")),
            "ALTER TABLE \"t\" DROP CONSTRAINT \"k\"" },
        { dbobjects::dropTriggerScript(Dialect::PostgreSQL, pg, q("t"), q("g")),
            "DROP TRIGGER \"g\" ON \"t\"" },
        { dbobjects::dropTriggerScript(Dialect::Firebird, fb, q("T"), q("G")),
            "DROP TRIGGER \"G\"" },
        { dbobjects::dropSequenceScript(Dialect::Firebird, fb, q("G")), "DROP GENERATOR \"G\"" },
        { dbobjects::dropSequenceScript(Dialect::PostgreSQL, pg, q("s")), "DROP SEQUENCE \"s\"" },
        // A name that holds a quote stays one name.
        { dbobjects::dropTableScript(pg, q("a\"; DROP TABLE x; --")),
            "DROP TABLE \"a\"\"; DROP TABLE x; --\"" },
        { dbobjects::dropViewScript(my, q("v")), "DROP VIEW `v`" },
        { TImportInfo::ReplaceWithALTER(q("CREATE VIEW v AS SELECT 1"), 0),
            "ALTER VIEW v AS SELECT 1" },
        { TImportInfo::ReplaceWithALTER(q("CREATE PROCEDURE p"), 1), "REPLACE PROCEDURE p" },
        { TImportInfo::ReplaceWithALTER(q("CREATE x"), 2), "ALTER x" },
        { TImportInfo::ReplaceWithALTER(q("create view v"), 0), "create view v" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, q(c.want));
}

// With a file kind the database is a folder and a table is a file in it, so DropTable deletes a
// file. The test runs in a temporary folder that is removed at the end.
TEST(InspectorDdlFiles, ATableOfAFolderIsItsFileAndOnlyAPlainNameIsDeleted)
{
    plat::ScopedScriptedUi ui;
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(q("sub"));
    // One file lies directly in the folder and one a level below; only the first can be reached by
    // a plain name.
    for (const char* name : { "CLIENTI.CSV", "sub/ALTRO.CSV" }) {
        QFile f(dir.filePath(q(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID\r\n1\r\n");
    }
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("CSV,TXT");
    ep.imp.PathDatabase = dir.path();
    TImportInfo info;
    ep.imp.SetImportInfo(&info);

    ui->answerConfirm(plat::Ui::Answer::No);
    // The name is given in lower case while the file is in upper case, so the match must ignore
    // case even on a file system that does not.
    EXPECT_FALSE(info.DropTable(q("clienti.csv")));
    EXPECT_TRUE(QFile::exists(dir.filePath(q("CLIENTI.CSV"))));
    ui->answerConfirm(plat::Ui::Answer::Yes);
    EXPECT_TRUE(info.DropTable(q("clienti.csv")));
    EXPECT_FALSE(QFile::exists(dir.filePath(q("CLIENTI.CSV"))));
    // Gone, or outside the plain names of the folder: nothing deleted.
    for (const char* name : { "clienti.csv", "sub/ALTRO.CSV", "../x", ".." }) {
        // Yes is queued for each of these names and allAnswered() must hold at the end, so the
        // question is asked for them too and the refusal comes after it.
        ui->answerConfirm(plat::Ui::Answer::Yes);
        EXPECT_FALSE(info.DropTable(q(name))) << name;
    }
    EXPECT_TRUE(QFile::exists(dir.filePath(q("sub/ALTRO.CSV"))));
    // A file kind has no database objects to drop.
    EXPECT_FALSE(info.DropIndex(q("T"), q("I")));
    // No answer is queued for this call, so it has to return false without asking.
    EXPECT_FALSE(info.DeleteStored(q("P")));
    EXPECT_TRUE(ui->failures().isEmpty()) << ui->failures().join(u'\n').toStdString();
    EXPECT_TRUE(ui->allAnswered());
}

// For this kind, reading constraints and triggers counts as success with nothing found: the calls
// return true and add nothing.
TEST(InspectorDdlRemote, TheRemoteTableServerListsNoConstraintsNorTriggers)
{
    plat::ScopedScriptedUi ui;
    EndpointFixture ep;
    ep.imp.SetActive(true);
    ep.chooseKind("REST BRENVALE");
    TImportInfo info;
    ep.imp.SetImportInfo(&info);
    // The marker entries show whether a list is touched at all; an empty list could not tell "left
    // alone" from "cleared".
    QStringList clauses, names { q("untouched") }, triggers { q("untouched") };
    EXPECT_TRUE(info.GetConstraints(q("T"), clauses, true, true, &names));
    EXPECT_TRUE(clauses.isEmpty());
    EXPECT_EQ(names, QStringList { q("untouched") });
    EXPECT_TRUE(info.GetTrigger(q("T"), triggers));
    EXPECT_EQ(triggers, QStringList { q("untouched") });
    EXPECT_TRUE(info.GetConstraint(q("T"), q("K")).isEmpty());
    EXPECT_TRUE(ui->questions().empty());
}

} // namespace

} // namespace inspectorddltest
