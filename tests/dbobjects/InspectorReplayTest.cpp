// The inspector's texts replayed on each test server: a fixture with a foreign key that sets
// null, a UNIQUE and a CHECK constraint, a view, a trigger, a stored routine and a sequence
// is read through the inspector, dropped, the two tables made again from the inspector's own
// create-table text (the "SQL Table" window's, under the server's own mapping) and every
// object made again from the inspector's texts alone. The server's own catalogue then holds the
// same rows as before (sources compared without their whitespace); a difference is listed
// row by row.

#include "dbobjects/ServerEndpoint.h"
#include "dbobjects/core/TImportInfo.h"
#include "dbobjects/core/TSQLConvert.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/db/DataSet.h"

#include <set>

namespace inspectorreplaytest {

namespace {

// Turns each literal into a QString, so the SQL below can be joined with + to names that are
// QStrings already; two plain char pointers could not be added.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// The data source of a window that shows the endpoint's open table.
class Source : public DataSourceLink {
public:
    void setDataSet(plat::DataSet* ds) override { m_ds = ds; }
    plat::DataSet* dataSet() const override { return m_ds; }

private:
    // Borrowed, not owned: nothing here deletes it, and it stays null until setDataSet is called.
    plat::DataSet* m_ds = nullptr;
};

class InspectorReplay : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        // A skip or fatal failure raised in the base SetUp only returns from that function, so it
        // has to be asked for here. Going on would use a connection that may never have been
        // opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (is("SQLite"))
            GTEST_SKIP() << "SQLite adds no constraint to a table it has made";
        ep.imp.SetImportInfo(&info);
        // The names are folded once and kept, because the same strings serve both as identifiers
        // in the SQL and as values bound in catalogueRows, where they must equal what the
        // catalogue stores.
        parent = fold("r105par");
        child = fold("r105chi");
        view = fold("r105vw");
        trigger = fold("r105trg");
        routine = fold("r105prc");
        seq = fold("r105seq");
        // Clears objects of these names that may still be there; one left over would make the
        // CREATE of the same name fail.
        dropAll();
        plat::Connection& c = conn();
        c.ExecSQL(q("CREATE TABLE ") + parent + q(" (ID INTEGER NOT NULL PRIMARY KEY)"));
        makeChild();
        // The two rules differ on purpose of the comparison: a text that swapped them or dropped
        // one would give another catalogue row. SET NULL also needs PID to be nullable, which
        // makeChild sees to. The parent table must exist by now.
        c.ExecSQL(q("ALTER TABLE ") + child + q(" ADD CONSTRAINT ") + child
            + q("_FK FOREIGN KEY (PID) REFERENCES ") + parent
            + q(" (ID) ON DELETE SET NULL ON UPDATE CASCADE"));
        // CODE stands before PID here but after it in the table. On PostgreSQL, where the row
        // holds the whole definition, a text that listed the columns in table order would show up
        // as a difference.
        c.ExecSQL(q("ALTER TABLE ") + child + q(" ADD CONSTRAINT ") + child
            + q("_UQ UNIQUE (CODE, PID)"));
        c.ExecSQL(q("ALTER TABLE ") + child + q(" ADD CONSTRAINT ") + child
            + q("_CK CHECK (QTA BETWEEN 0 AND 100)"));
        c.ExecSQL(q("CREATE VIEW ") + view + q(" AS SELECT ID, CODE FROM ") + child
            + q(" WHERE QTA > 1"));
        // On PostgreSQL the routine is the trigger's own function, so it is created first. The
        // other servers keep the trigger's statements in the trigger, and there the routine is an
        // independent procedure.
        if (is("PostgreSQL")) {
            c.ExecSQL(q("CREATE FUNCTION ") + routine
                + q("() RETURNS trigger AS $$ BEGIN NEW.QTA := NEW.QTA + 1; RETURN NEW; END $$ "
                    "LANGUAGE plpgsql"));
            c.ExecSQL(q("CREATE TRIGGER ") + trigger + q(" BEFORE INSERT ON ") + child
                + q(" FOR EACH ROW EXECUTE FUNCTION ") + routine + q("()"));
        } else if (is("MariaDB")) {
            c.ExecSQL(q("CREATE TRIGGER ") + trigger + q(" BEFORE INSERT ON ") + child
                + q(" FOR EACH ROW SET NEW.QTA = NEW.QTA + 1"));
            c.ExecSQL(q("CREATE PROCEDURE ") + routine
                + q("(IN a INT, OUT b INT) BEGIN SET b = a * 2; END"));
        } else {
            // Position 3 rather than the default 0: catalogueRows reads RDB$TRIGGER_SEQUENCE, so a
            // text that forgot the position would bring the trigger back with 0 and be noticed.
            c.ExecSQL(q("CREATE TRIGGER ") + trigger + q(" FOR ") + child
                + q(" ACTIVE BEFORE INSERT POSITION 3 AS BEGIN NEW.QTA = NEW.QTA + 1; END"));
            c.ExecSQL(q("CREATE PROCEDURE ") + routine
                + q(" (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = A * 2; SUSPEND; END"));
        }
        c.ExecSQL(q("CREATE SEQUENCE ") + seq);
        // Where the DDL ran inside a transaction, it is made permanent before the test reads the
        // catalogue.
        if (c.InTransaction())
            c.Commit();
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that skipped or failed, when there may be no connection
        // or a closed one. The drops come before the base TearDown because they need the
        // connection.
        if (ep.imp.Connection && ep.imp.Connection->Connected())
            dropAll();
        OnServer::TearDown();
    }
    QString fold(const char* stem) const
    {
        // An unquoted name is stored in upper case by Firebird and in lower case by PostgreSQL.
        // Without folding, a catalogue query with "= ?" would find no row for a name that exists.
        return plat::foldIdentifierCase(syntax, uniqueName(stem));
    }
    void makeChild()
    {
        conn().ExecSQL(q("CREATE TABLE ") + child
            + q(" (ID INTEGER NOT NULL PRIMARY KEY, PID INTEGER, CODE VARCHAR(10), QTA INTEGER)"));
    }
    // Runs before the fixture is made, between reading and replaying, and at the end, so any of
    // the objects may be absent and each drop is made on its own. Dependents go first: the view
    // and trigger before the child, the child before the parent its foreign key names, and the
    // routine after the trigger that may call it.
    void dropAll()
    {
        quietly(q("DROP VIEW ") + view);
        // PostgreSQL keeps trigger names per table and wants the table in the DROP; the other
        // servers take the trigger's name alone.
        quietly(q("DROP TRIGGER ") + trigger + (is("PostgreSQL") ? q(" ON ") + child : QString()));
        quietly(q("DROP TABLE ") + child);
        quietly(q("DROP TABLE ") + parent);
        quietly(is("PostgreSQL") ? q("DROP FUNCTION ") + routine + q("()")
                                 : q("DROP PROCEDURE ") + routine);
        quietly(q("DROP SEQUENCE ") + seq);
        if (conn().InTransaction())
            conn().Commit();
    }
    // The catalogue's rows of the fixture's objects, each as one text, whitespace dropped
    // from sources.
    std::set<std::string> catalogueRows()
    {
        // The two lists run in parallel: params[i] is the value for sql[i]. A statement added to
        // or moved in one list needs the same change in the other.
        QStringList sql;
        QVariantList params;
        if (is("PostgreSQL")) {
            // The cast to regclass turns the bound name into the table's own id. The type letters
            // take in foreign, unique, check and primary keys, and pg_get_constraintdef writes
            // each out in full, rules and columns included.
            sql << q("SELECT 'C', conname, pg_get_constraintdef(oid) FROM pg_constraint "
                     "WHERE conrelid = ?::regclass AND contype IN ('f', 'u', 'c', 'p')")
                << q("SELECT 'V', ?::text, pg_get_viewdef(?::regclass)")
                << q("SELECT 'T', tgname, pg_get_triggerdef(oid) FROM pg_trigger "
                     "WHERE tgrelid = ?::regclass AND NOT tgisinternal")
                << q("SELECT 'R', proname, prosrc FROM pg_proc WHERE proname = ?")
                << q("SELECT 'S', relname, '' FROM pg_class WHERE relkind = 'S' AND relname = ?")
                << q("SELECT 'I', i.relname, pg_get_indexdef(x.indexrelid) FROM pg_index x "
                     "JOIN pg_class i ON i.oid = x.indexrelid WHERE x.indrelid = ?::regclass");
            params = { child, view, child, routine, seq, child };
        } else if (is("MariaDB")) {
            const QString in = q("TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?");
            // The joined tables share column names, so the common condition must be qualified: the
            // trailing "c." covers TABLE_SCHEMA and the replace covers TABLE_NAME, giving
            // "c.TABLE_SCHEMA = DATABASE() AND c.TABLE_NAME = ?". A copy is changed because
            // replace works in place. COALESCE is needed since a UNIQUE has no row in the
            // left-joined tables and CONCAT with a NULL gives NULL.
            sql << q("SELECT 'C', c.CONSTRAINT_NAME, CONCAT(c.CONSTRAINT_TYPE, ' ', "
                     "COALESCE(r.DELETE_RULE, ''), ' ', COALESCE(r.UPDATE_RULE, ''), ' ', "
                     "COALESCE(k.CHECK_CLAUSE, '')) FROM information_schema.TABLE_CONSTRAINTS c "
                     "LEFT JOIN information_schema.REFERENTIAL_CONSTRAINTS r ON "
                     "r.CONSTRAINT_SCHEMA = c.TABLE_SCHEMA AND r.CONSTRAINT_NAME = "
                     "c.CONSTRAINT_NAME LEFT JOIN information_schema.CHECK_CONSTRAINTS k ON "
                     "k.CONSTRAINT_SCHEMA = c.TABLE_SCHEMA AND k.CONSTRAINT_NAME = "
                     "c.CONSTRAINT_NAME AND k.TABLE_NAME = c.TABLE_NAME WHERE c.")
                    + QString(in).replace(q("TABLE_NAME"), q("c.TABLE_NAME"))
                << q("SELECT 'V', TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS "
                     "WHERE ")
                    + in
                << q("SELECT 'T', TRIGGER_NAME, CONCAT(ACTION_TIMING, EVENT_MANIPULATION, "
                     "ACTION_STATEMENT) FROM information_schema.TRIGGERS WHERE "
                     "EVENT_OBJECT_SCHEMA = DATABASE() AND EVENT_OBJECT_TABLE = ?")
                << q("SELECT 'R', ROUTINE_NAME, ROUTINE_DEFINITION FROM "
                     "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() AND "
                     "ROUTINE_NAME = ?")
                << q("SELECT 'S', TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE ")
                    + in
                << q("SELECT DISTINCT 'I', INDEX_NAME, NON_UNIQUE FROM "
                     "information_schema.STATISTICS WHERE ")
                    + in;
            params = { child, view, child, routine, seq, child };
        } else {
            // The catalogue pads its names with blanks, hence TRIM. Names starting with INTEG_ are
            // numbered by the server and would differ after the tables are made again, so they are
            // left out, as are index names starting with RDB$. The constraints the fixture names
            // itself stay in.
            sql << q("SELECT 'C', TRIM(c.RDB$CONSTRAINT_NAME), TRIM(c.RDB$CONSTRAINT_TYPE) || "
                     "' ' || COALESCE(TRIM(r.RDB$DELETE_RULE), '') || ' ' || "
                     "COALESCE(TRIM(r.RDB$UPDATE_RULE), '') FROM RDB$RELATION_CONSTRAINTS c "
                     "LEFT JOIN RDB$REF_CONSTRAINTS r ON r.RDB$CONSTRAINT_NAME = "
                     "c.RDB$CONSTRAINT_NAME WHERE c.RDB$RELATION_NAME = ? AND "
                     "c.RDB$CONSTRAINT_TYPE <> 'NOT NULL' AND c.RDB$CONSTRAINT_NAME NOT "
                     "STARTING WITH 'INTEG_'")
                << q("SELECT 'V', TRIM(RDB$RELATION_NAME), RDB$VIEW_SOURCE FROM RDB$RELATIONS "
                     "WHERE RDB$RELATION_NAME = ?")
                << q("SELECT 'T', TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_TYPE || ' ' || "
                     "RDB$TRIGGER_SEQUENCE || ' ' || RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE "
                     "RDB$RELATION_NAME = ? AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
                << q("SELECT 'R', TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM "
                     "RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?")
                << q("SELECT 'S', TRIM(RDB$GENERATOR_NAME), '' FROM RDB$GENERATORS WHERE "
                     "RDB$GENERATOR_NAME = ?")
                << q("SELECT 'I', TRIM(i.RDB$INDEX_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0) FROM "
                     "RDB$INDICES i WHERE i.RDB$RELATION_NAME = ? AND i.RDB$INDEX_NAME NOT "
                     "STARTING WITH 'RDB$'");
            params = { child, view, child, routine, seq, child };
        }
        std::set<std::string> out;
        for (int i = 0; i < sql.size(); ++i) {
            QVariantList p { params.value(i) };
            // PostgreSQL's view query uses the name twice, once as the row's label and once to
            // look up the definition, so the same value is bound again for the second mark.
            if (sql[i].count(u'?') == 2)
                p << params.value(i);
            for (const QVariantList& r : conn().queryRows(sql[i], p)) {
                QString text;
                // Whitespace of every kind goes, and each column ends in a bar: a view source
                // "SELECT ID, CODE FROM" becomes "SELECTID,CODEFROM|". Line breaks or indentation
                // the inspector adds therefore don't count as a difference, while letter case
                // still does.
                for (const QVariant& v : r)
                    text += v.toString().simplified().remove(u' ') + u'|';
                out.insert(text.toStdString());
            }
        }
        return out;
    }

    // The statements of the inspector's create-table text of table, as the "SQL Table"
    // window writes it for the server's own mapping.
    QStringList createTableText(const QString& table)
    {
        // The table is listed and opened through the endpoint first, and only then is the script
        // asked for. The checks here are EXPECT, not ASSERT, because a fatal assertion can't be
        // used in a function that returns a value.
        ep.imp.DataSource = &source;
        ep.imp.ListTable->Add(table);
        EXPECT_TRUE(ep.imp.OpenTableR(table, 0)) << ep.imp.OpenError.toStdString();
        dbobjects::TSQLConvert generator;
        const char* mapping = is("PostgreSQL") ? "PG" : is("MariaDB") ? "MYSQL" : "FB";
        EXPECT_TRUE(generator.UpdateDriver(q(mapping))) << mapping;
        EXPECT_TRUE(info.CreateTableScript(generator, table, false));
        // Starts with one empty statement that lines are added to; each GO line opens the next. A
        // script "CREATE TABLE ...", "GO" thus gives two entries, the second empty, and removeAll
        // drops it. An entry holding only a blank line would be "\n" and would stay.
        QStringList statements { QString() };
        for (const QString& line : generator.TableScript) {
            if (line.trimmed() == q("GO"))
                statements << QString();
            else
                statements.last() += line + u'\n';
        }
        statements.removeAll(QString());
        return statements;
    }

    Source source;
    TImportInfo info;
    QString parent, child, view, trigger, routine, seq;
};

TEST_P(InspectorReplay, TheTextsMakeEveryObjectAgainAsTheCatalogueHadIt)
{
    const std::set<std::string> before = catalogueRows();
    // Every kind is in the fixture.
    for (const char* kind : { "C|", "V|", "T|", "R|", "S|", "I|" }) {
        // A kind absent from the fixture would be absent before and after alike, and the
        // comparison would pass without testing it. With start position 0, rfind matches only at
        // the beginning of the row.
        bool found = false;
        for (const std::string& row : before)
            found = found || row.rfind(kind, 0) == 0;
        EXPECT_TRUE(found) << kind;
    }

    // The inspector's texts, and nothing else.
    QStringList constraints;
    ASSERT_TRUE(info.GetConstraints(child, constraints));
    std::vector<std::pair<QString, QString>> texts;
    for (const QString& name : constraints) {
        const QString text = info.GetConstraint(child, name);
        // The key's own constraint and the columns' NOT NULL are made with the table.
        if (!text.startsWith(q("PRIMARY KEY")) && !text.startsWith(q("NOT NULL")))
            texts.emplace_back(name, text);
    }
    // The foreign key, the UNIQUE and the CHECK. A fourth would mean that a constraint made with
    // the table slipped past the filter above and would be added twice.
    ASSERT_EQ(texts.size(), 3u);
    const QString viewText = info.GetViewSource(view);
    const QString triggerText = info.GetTriggerSource(child, trigger);
    const QString routineText = info.GetStored(routine);
    QStringList sequences;
    ASSERT_TRUE(info.GetGenerator(sequences));
    ASSERT_TRUE(sequences.contains(seq, Qt::CaseInsensitive));
    ASSERT_FALSE(viewText.isEmpty() || triggerText.isEmpty() || routineText.isEmpty());
    QStringList tableTexts;
    for (const QString& table : { parent, child })
        tableTexts << createTableText(table);
    // One statement a table, parent first. A script with a further statement, or an empty one,
    // stops the test here, before anything is dropped.
    ASSERT_EQ(tableTexts.size(), 2) << tableTexts.join(u'\n').toStdString();
    // Ends the transaction the texts were read in, so that it is not still open on the tables when
    // they are dropped.
    if (conn().InTransaction())
        conn().Commit();

    dropAll();
    plat::Connection& c = conn();
    for (const QString& text : tableTexts)
        c.ExecSQL(text);
    // Added once both tables exist, since the foreign key names the parent. The inspector's text
    // starts at the constraint's kind and has no name in it, so the name is put in front: ADD
    // CONSTRAINT, the name, then "UNIQUE ..." and so on.
    for (const auto& [name, text] : texts)
        c.ExecSQL(q("ALTER TABLE ") + child + q(" ADD CONSTRAINT ") + name + u' ' + text);
    // The inspector gives only the sequence's name, so the statement is built around that.
    c.ExecSQL(q("CREATE SEQUENCE ") + seq);
    // A routine the trigger calls comes first.
    if (is("PostgreSQL")) {
        c.ExecSQL(routineText);
        c.ExecSQL(triggerText);
    } else {
        c.ExecSQL(triggerText);
        c.ExecSQL(routineText);
    }
    c.ExecSQL(viewText);
    if (c.InTransaction())
        c.Commit();

    const std::set<std::string> after = catalogueRows();
    // Compared both ways, as one changed object gives two rows: a foreign key that lost SET NULL
    // is listed as not made again with the rule and as made otherwise without it.
    std::string missing, extra;
    for (const std::string& row : before)
        if (!after.count(row))
            missing += row + "\n";
    for (const std::string& row : after)
        if (!before.count(row))
            extra += row + "\n";
    EXPECT_TRUE(missing.empty() && extra.empty()) << "not made again:\n"
                                                  << missing << "made otherwise:\n"
                                                  << extra;
}

// The test runs once for each entry of kDbServers, and serverName gives each run its readable
// suffix.
INSTANTIATE_TEST_SUITE_P(Servers, InspectorReplay, ::testing::ValuesIn(kDbServers), serverName);

} // namespace

} // namespace inspectorreplaytest
