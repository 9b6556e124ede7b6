// The statements of the sequence editor and of the field and index dialogs: tables of
// (dialect, input) -> text, and each form run on SQLite and on each test server through the
// inspector and read back from the server's catalogue.

#include "dbobjects/core/DdlStatements.h"

#include "ServerEndpoint.h"
#include "dbobjects/core/TImportInfo.h"
#include "platform/ui/ScriptedUi.h"

namespace ddlstatementstest {
namespace {

using dbobjects::Dialect;

// Pins the text of the dbobjects script builders and then proves that servers accept it. The plain
// tests compare whole strings, so a dialect's quoting, case folding and even double spaces count.
// The server tests take dialect and syntax from the connected endpoint and hand the built text to
// TImportInfo, either as a scripted dialog answer or through RunStatement, before reading the
// outcome back. A dialog's answer has to be queued on ui before the inspector call that opens it,
// and what the dialog was given is then read from the last recorded question.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Dialect::Other falls to the default branch and shares SQLite's syntax, so the empty script
// expected for Other comes from the dialect argument and not from the syntax.
plat::SqlSyntax syntaxOf(Dialect d)
{
    switch (d) {
    case Dialect::Firebird:
        return plat::sqlSyntaxOf(plat::DriverKind::Firebird);
    case Dialect::PostgreSQL:
        return plat::sqlSyntaxOf(plat::DriverKind::PostgreSQL);
    case Dialect::MySQL:
        return plat::sqlSyntaxOf(plat::DriverKind::MySQL);
    case Dialect::MSSQL:
        return plat::sqlSyntaxOf(plat::DriverKind::MSSQL);
    case Dialect::Oracle:
        return plat::sqlSyntaxOf(plat::DriverKind::Oracle);
    default:
        return plat::sqlSyntaxOf(plat::DriverKind::SQLite);
    }
}

TEST(SequenceScript, EachDialectsForm)
{
    struct Case {
        Dialect d;
        dbobjects::SequenceOptions o;
        const char* expected;
    };
    // Options left unset test the defaults: g1 gives no increment or limits, s1 no minimum, which
    // becomes NO MINVALUE, and INCREMENT BY 1 appears though no case sets it.
    dbobjects::SequenceOptions g1;
    g1.name = q("G1");
    g1.start = 5;
    dbobjects::SequenceOptions s1;
    s1.name = q("S1");
    s1.start = 1;
    s1.useCache = true;
    s1.cache = 20;
    s1.maximum = 1000;
    // The copy keeps the name, the start, the maximum of 1000 and also cache = 20. With useCache
    // off that 20 must not show: the text says NO CACHE on MSSQL, NOCACHE on Oracle and MySQL, and
    // nothing at all on PostgreSQL.
    dbobjects::SequenceOptions cyc = s1;
    cyc.cycle = true;
    cyc.useCache = false;
    cyc.minimum = 1;
    dbobjects::SequenceOptions zero;
    zero.name = q("seq one");
    // The comparison is exact, so the double spaces around the MINVALUE and MAXVALUE parts belong
    // to the expected text. PostgreSQL folds S1 to "s1" before quoting it, while Firebird sets the
    // start in a second statement after the create.
    const Case cases[] = {
        { Dialect::Firebird, g1, "CREATE SEQUENCE \"G1\";\nALTER SEQUENCE \"G1\" RESTART WITH 5;" },
        { Dialect::MSSQL, s1,
            "CREATE SEQUENCE [S1] START WITH 1 INCREMENT BY 1 CACHE 20  NO MINVALUE  MAXVALUE "
            "1000 NO CYCLE;" },
        { Dialect::MSSQL, cyc,
            "CREATE SEQUENCE [S1] START WITH 1 INCREMENT BY 1 NO CACHE  MINVALUE 1  MAXVALUE "
            "1000 CYCLE;" },
        { Dialect::Oracle, cyc,
            "CREATE SEQUENCE \"S1\" START WITH 1 INCREMENT BY 1 NOCACHE  MINVALUE 1  MAXVALUE "
            "1000 CYCLE;" },
        { Dialect::PostgreSQL, s1,
            "CREATE SEQUENCE \"s1\" START WITH 1 INCREMENT BY 1 CACHE 20  NO MINVALUE  MAXVALUE "
            "1000 NO CYCLE;" },
        { Dialect::PostgreSQL, cyc,
            "CREATE SEQUENCE \"s1\" START WITH 1 INCREMENT BY 1  MINVALUE 1  MAXVALUE 1000 "
            "CYCLE;" },
        { Dialect::MySQL, cyc,
            "CREATE SEQUENCE `S1` START WITH 1 INCREMENT BY 1 NOCACHE  MINVALUE 1  MAXVALUE 1000 "
            "CYCLE;" },
        // Starting at 0 needs a minimum of 0: the servers' default minimum is 1.
        { Dialect::MySQL, zero,
            "CREATE SEQUENCE `seq one` START WITH 0 INCREMENT BY 1 NOCACHE  MINVALUE 0  NOMAXVALUE "
            "NOCYCLE;" },
        { Dialect::SQLite, g1, "" },
        { Dialect::Other, g1, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dbobjects::sequenceCreateScript(c.d, syntaxOf(c.d), c.o), q(c.expected))
            << c.expected;
    // Without a name there is no script, even for a dialect that has sequences.
    dbobjects::SequenceOptions unnamed;
    EXPECT_TRUE(
        dbobjects::sequenceCreateScript(Dialect::Firebird, syntaxOf(Dialect::Firebird), unnamed)
            .isEmpty());
    EXPECT_EQ(dbobjects::sequenceRestartScript(
                  Dialect::Firebird, syntaxOf(Dialect::Firebird), q("GEN_X"), 42),
        q("ALTER SEQUENCE \"GEN_X\" RESTART WITH 42;"));
    // Oracle's form has an extra START, where Firebird's goes straight from RESTART to WITH.
    EXPECT_EQ(
        dbobjects::sequenceRestartScript(Dialect::Oracle, syntaxOf(Dialect::Oracle), q("S"), 3),
        q("ALTER SEQUENCE \"S\" RESTART START WITH 3;"));
    EXPECT_TRUE(
        dbobjects::sequenceRestartScript(Dialect::SQLite, syntaxOf(Dialect::SQLite), q("S"), 3)
            .isEmpty());
    EXPECT_FALSE(dbobjects::hasSequenceCycle(Dialect::Firebird));
    EXPECT_TRUE(dbobjects::hasSequenceCycle(Dialect::PostgreSQL));
}

TEST(FieldScripts, TypeMapAndTypeText)
{
    // Of five lines three survive: "ftUnknown=" has no type after the sign and "junk" has no sign
    // at all. Order is kept, so ftBCD moves from third place to index 1.
    const auto entries = dbobjects::typeMapEntries({ q("ftString=VARCHAR(<SIZE>)"), q("ftUnknown="),
        q("ftBCD=NUMERIC(<SIZE>,<PRECISION>)"), q("junk"), q("ftInteger=INTEGER DEFAULT 0") });
    // An ASSERT, because entries[1] would be read out of range if too few entries came back.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].name, q("ftBCD"));
    struct Case {
        const char* mapped;
        bool cut;
        const char* text;
        bool size;
        bool precision;
    };
    // The third field cuts the text at DEFAULT: "INTEGER DEFAULT 0 NOT NULL" becomes "INTEGER"
    // with it and stays whole without it. Just the first <SIZE> is filled, so "CHAR(<SIZE>)
    // <SIZE>" gives "CHAR(40) <SIZE>". The two flags tell whether the placeholder was present, not
    // whether a value was passed.
    const Case cases[] = {
        { "VARCHAR(<SIZE>)", true, "VARCHAR(40)", true, false },
        { "NUMERIC(<SIZE>,<PRECISION>)", false, "NUMERIC(40,2)", true, true },
        { "INTEGER", true, "INTEGER", false, false },
        { "INTEGER DEFAULT 0 NOT NULL", true, "INTEGER", false, false },
        { "INTEGER DEFAULT 0 NOT NULL", false, "INTEGER DEFAULT 0 NOT NULL", false, false },
        { "CHAR(<SIZE>) <SIZE>", true, "CHAR(40) <SIZE>", true, false },
    };
    for (const Case& c : cases) {
        const auto t = dbobjects::fieldTypeText(q(c.mapped), q("40"), q("2"), c.cut);
        EXPECT_EQ(t.text, q(c.text)) << c.mapped;
        EXPECT_EQ(t.usesSize, c.size) << c.mapped;
        EXPECT_EQ(t.usesPrecision, c.precision) << c.mapped;
    }
}

TEST(FieldScripts, EachDialectsStatements)
{
    struct Case {
        Dialect d;
        const char* modifyHead;
        const char* newField;
    };
    // Existing names are quoted as given, but a new field's name is folded first: on PostgreSQL
    // "CLIENTI" keeps its capitals while "F new" becomes "f new". Each non-empty modify head ends
    // in a space, ready for the type to be appended. SQLite's is empty, which callers must take as
    // "cannot be changed".
    const Case cases[] = {
        { Dialect::Firebird, "ALTER TABLE \"CLIENTI\" ALTER COLUMN \"NOME\" TYPE ",
            "ALTER TABLE \"CLIENTI\" ADD \"F NEW\" INTEGER" },
        { Dialect::PostgreSQL, "ALTER TABLE \"CLIENTI\" ALTER COLUMN \"NOME\" TYPE ",
            "ALTER TABLE \"CLIENTI\" ADD COLUMN \"f new\" INTEGER" },
        { Dialect::MySQL, "ALTER TABLE `CLIENTI` MODIFY COLUMN `NOME` ",
            "ALTER TABLE `CLIENTI` ADD COLUMN `F new` INTEGER" },
        { Dialect::SQLite, "", "ALTER TABLE \"CLIENTI\" ADD COLUMN \"F new\" INTEGER" },
        { Dialect::MSSQL, "ALTER TABLE [CLIENTI] ALTER COLUMN [NOME] ",
            "ALTER TABLE [CLIENTI] ADD [F new] INTEGER" },
        { Dialect::Oracle, "ALTER TABLE \"CLIENTI\" MODIFY \"NOME\" ",
            "ALTER TABLE \"CLIENTI\" ADD \"F NEW\" INTEGER" },
    };
    for (const Case& c : cases) {
        const plat::SqlSyntax s = syntaxOf(c.d);
        EXPECT_EQ(dbobjects::modifyFieldHead(c.d, s, q("CLIENTI"), q("NOME")), q(c.modifyHead));
        EXPECT_EQ(dbobjects::newFieldScript(c.d, s, q("CLIENTI"), q("F new"), q("INTEGER")),
            q(c.newField));
    }
    // Columns go out in the order given and a repeated one is kept: CODICE stands twice in the
    // text.
    EXPECT_EQ(dbobjects::indexScript(syntaxOf(Dialect::Firebird), q("IND_42"), q("CLIENTI"),
                  { q("CODICE"), q("ANNO"), q("CODICE") }, true),
        q("CREATE UNIQUE INDEX \"IND_42\" ON \"CLIENTI\"(\"CODICE\",\"ANNO\",\"CODICE\")"));
    // A name with a quote inside stays one name.
    EXPECT_EQ(dbobjects::indexScript(syntaxOf(Dialect::MySQL), q("i"), q("t`x"), { q("a") }, false),
        q("CREATE INDEX `i` ON `t``x`(`a`)"));
}

// Adds to the server fixture the scripted dialogs, the inspector under test and the dialect of the
// connection, which stays Other until SetUp has read it from the endpoint.
class DdlStatementsOnServer : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check the lines below would go on with an endpoint that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        ep.imp.SetImportInfo(&info);
        dialect = dbobjects::dialectOf(ep.imp);
    }
    plat::ScopedScriptedUi ui;
    TImportInfo info;
    Dialect dialect = Dialect::Other;
};

TEST_P(DdlStatementsOnServer, SequenceCreatedAndRestartedThroughTheInspector)
{
    // Having no sequences is accepted from SQLite alone; another server whose dialect reports none
    // fails here instead of passing unnoticed.
    if (!dbobjects::hasSequences(dialect)) {
        EXPECT_TRUE(is("SQLite"));
        return;
    }
    // The folded name is the one the catalogue holds, while the options below carry the name as
    // typed and leave the folding to the builder. The name is fixed, so a sequence left by an
    // earlier run would make the create fail.
    const QString name = folded("scr63_seq");
    fresh(q("DROP SEQUENCE ") + name);
    dbobjects::SequenceOptions o;
    o.name = q("scr63_seq");
    o.start = 5;
    o.increment = 1;
    o.cycle = true;
    o.maximum = 100;
    const QString create = dbobjects::sequenceCreateScript(dialect, syntax, o);
    // The scripted answer stands in for the dialog: NewGen receives this text as ResultScript and
    // runs it, so the server judges exactly what the builder wrote.
    ui->answerDialog(q("TSeq_dlg"), { true, { { q("ResultScript"), create } } });
    ASSERT_TRUE(info.NewGen());
    EXPECT_EQ(ui->questions().back().inputs.value(q("EditMode")).toBool(), false);
    QStringList names;
    ASSERT_TRUE(info.GetGenerator(names));
    EXPECT_TRUE(names.contains(name, Qt::CaseInsensitive)) << names.join(u' ').toStdString();

    // The restart is proposed from the current value and run as built.
    const QString restart = dbobjects::sequenceRestartScript(dialect, syntax, name, 40);
    ui->answerDialog(q("TSeq_dlg"), { true, { { q("ResultScript"), restart } } });
    ASSERT_TRUE(info.EditGenerator(name));
    const QVariantMap asked = ui->questions().back().inputs;
    EXPECT_TRUE(asked.value(q("EditMode")).toBool());
    EXPECT_EQ(asked.value(q("SequenceName")).toString(), name);
    // Nothing has been drawn from the sequence yet. With start 5 and increment 1 the proposed
    // value may be 5 itself or the one before it, 4, depending on how the server reports an unused
    // sequence.
    EXPECT_GE(asked.value(q("value")).toLongLong(), 4);
    EXPECT_LE(asked.value(q("value")).toLongLong(), 5);
    const qint64 now = dbobjects::sequenceValue(conn(), name);
    // "RESTART WITH 40": the next value is 40 (Firebird 3 keeps 40 as its current value).
    EXPECT_TRUE(now == 40 || now == 39) << now;

    // Cancelled or empty: nothing runs.
    ui->answerDialog(q("TSeq_dlg"), { false, {} });
    EXPECT_FALSE(info.NewGen());
    // Shows that the cancelled answer was really consumed: NewGen returned false after asking, not
    // because it never opened the dialog.
    EXPECT_TRUE(ui->allAnswered());
}

TEST_P(DdlStatementsOnServer, FieldAddedRetypedAndIndexedReadBackThroughTheInspector)
{
    // The table is created with an unquoted name, which the server folds itself, but the builders
    // quote a table name as given. They need the folded form to find the same table.
    const QString table = folded("scr63_fld");
    fresh(q("DROP TABLE ") + table);
    conn().ExecSQL(q("CREATE TABLE scr63_fld (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
    // Size 60 with the cut on: "VARCHAR(<SIZE>) DEFAULT ''", used further down, comes out as
    // VARCHAR(60).
    const auto type
        = [](const char* t) { return dbobjects::fieldTypeText(q(t), q("60"), q("0"), true).text; };

    TImportInfo::RunStatement(ep.imp,
        dbobjects::newFieldScript(dialect, syntax, table, q("scr63_new"), type("VARCHAR(<SIZE>)")));
    QStringList lines, keys;
    ASSERT_TRUE(info.GetFullFieldNames(table, lines, keys));
    // ID, NOME and the added field, in table order. The ASSERT guards the reads of lines[2], whose
    // last brackets hold the length.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[2].toUpper().startsWith(q("SCR63_NEW ["))) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(q("[60]"))) << lines[2].toStdString();

    const QString head = dbobjects::modifyFieldHead(dialect, syntax, table, folded("NOME"));
    if (is("SQLite")) {
        EXPECT_TRUE(head.isEmpty());
    } else {
        // NOME was made with length 20, so the [60] read back below can come from this statement
        // alone.
        TImportInfo::RunStatement(ep.imp, head + type("VARCHAR(<SIZE>) DEFAULT ''"));
        // Emptied so that lines[1] cannot be a leftover of the first read.
        lines.clear();
        ASSERT_TRUE(info.GetFullFieldNames(table, lines, keys));
        EXPECT_TRUE(lines[1].endsWith(q("[60]"))) << lines[1].toStdString();
    }

    TImportInfo::RunStatement(
        ep.imp, dbobjects::indexScript(syntax, q("scr63_ind"), table, { folded("NOME") }, true));
    QStringList indexes;
    ASSERT_TRUE(info.GetIndexes(table, indexes));
    EXPECT_TRUE(indexes.contains(q("scr63_ind"), Qt::CaseInsensitive))
        << indexes.join(u' ').toStdString();
    // The unique index holds.
    conn().ExecSQL(q("INSERT INTO scr63_fld (ID, NOME) VALUES (1, 'a')"));
    // The second row has a new ID and repeats only NOME, so the refusal comes from the unique
    // index and not from the primary key.
    EXPECT_THROW(
        conn().ExecSQL(q("INSERT INTO scr63_fld (ID, NOME) VALUES (2, 'a')")), plat::DatabaseError);
}

TEST_P(DdlStatementsOnServer, DialogsAreAskedForByNameWithTheirTable)
{
    // T1 and F1 are not created here: what counts is the dialog's name, the inputs it receives,
    // and that the call returns true when accepted and false when cancelled.
    ui->answerDialog(q("TNewFields"), { true, {} });
    EXPECT_TRUE(info.NewField(q("T1")));
    EXPECT_EQ(ui->questions().back().inputs.value(q("table")).toString(), q("T1"));
    ui->answerDialog(q("TModifyFieldTypeDlg"), { false, {} });
    EXPECT_FALSE(info.ModifyField(q("T1"), q("F1")));
    EXPECT_EQ(ui->questions().back().inputs.value(q("field")).toString(), q("F1"));
    ui->answerDialog(q("TNewIndex"), { true, {} });
    EXPECT_TRUE(info.NewIndex(q("T1")));
    ui->answerDialog(q("TScriptDlg"), { true, {} });
    EXPECT_TRUE(info.Script({ q("SELECT 1") }));
    EXPECT_EQ(ui->questions().back().inputs.value(q("lines")).toStringList(),
        QStringList { q("SELECT 1") });
    EXPECT_TRUE(ui->allAnswered());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DdlStatementsOnServer, ::testing::ValuesIn(kDbServers), serverName);

} // namespace
} // namespace ddlstatementstest
