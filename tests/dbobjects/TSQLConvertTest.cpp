// The DDL generator: golden scripts as a table of (settings, structure) -> script over a small
// mapping set of the test's own; the backup triggers' placeholders and the line split as
// tables; and the shipped mapping sets' scripts run on SQLite and on each test server, the
// tables, backup rows and foreign keys read back through the inspector.

#include "dbobjects/core/TSQLConvert.h"

#include "ServerEndpoint.h"
#include "dbobjects/core/CatalogueReader.h"
#include "dbobjects/core/ScriptRunner.h"
#include "dbobjects/core/TImportInfo.h"
#include "platform/db/FieldType.h"
#include "platform/ui/ScriptedUi.h"

#include <QDir>
#include <QFile>

namespace tsqlconverttest {
namespace {

using dbobjects::DdlField;
using dbobjects::DdlIndex;
using dbobjects::DdlStructure;
using dbobjects::TSQLConvert;
using plat::FieldType;

// Tests TSQLConvert, which turns a DdlStructure of fields and indexes into CREATE scripts by
// filling in the templates of a mapping set. The golden tests write a small mapping set to a
// temporary folder, load it with UpdateDriver, call Clear and compare the generated lines. Name,
// backup and line-splitting rules are checked as tables of cases. GeneratedOnServer then loads the
// shipped mapping for the connected database, runs the generated scripts and checks the result
// with TImportInfo and plain queries. The calls share one generator whose script lists grow until
// Clear empties them, so the order of calls matters.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}

// Joins the lines with CRLF and no final line end. A failed open marks the test as failed but
// returns only from this function, so the caller carries on.
void writeFile(const QString& path, const QStringList& lines)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
}

// The mapping set "T": no driver answers to the name, so names take the standard's quotes.
struct Folder {
    Folder()
    {
        // ftMemo has an empty type, which must be reported as unmapped. ftLargeint already says
        // NOT NULL, which lets a test check that the clause is not added twice.
        writeFile(dir.filePath(q("T.txt")),
            { q("ftString=VARCHAR(<SIZE>)"), q("ftInteger=INTEGER"), q("ftAutoInc=INTEGER"),
                q("ftSmallint=SMALLINT"), q("ftDate=DATE"), q("ftBCD=NUMERIC(<PRECISION>,<SIZE>)"),
                q("ftLargeint=BIGINT NOT NULL"), q("ftMemo=") });
        // The templates are one file per purpose, named after the set. Some are not real SQL,
        // which does no harm because the golden tests compare text and run nothing.
        writeFile(dir.filePath(q("T_SeqAutoInc.txt")), { q("CREATE SEQUENCE <NAME>") });
        writeFile(dir.filePath(q("T_SeqAutoIncDROP.txt")), { q("DROP SEQUENCE <NAME>") });
        writeFile(dir.filePath(q("T_SeqAutoIncSETVALUE.txt")), { q("SET <NAME> 0") });
        writeFile(dir.filePath(q("T_triggerAutoInc.txt")),
            { q("TRIGGER <NAME> ON <TABLE>"), q("SET <FIELD> FROM <SEQNAME>") });
        writeFile(dir.filePath(q("T_triggerAutoIncDROP.txt")), { q("DROP TRIGGER <NAME>") });
        writeFile(dir.filePath(q("T_indexUnique.txt")),
            { q("CREATE UNIQUE INDEX <NAME>"), q("ON <TABLE>(<FIELD>)") });
        writeFile(dir.filePath(q("T_index.txt")), { q("CREATE INDEX <NAME> ON <TABLE>(<FIELD>)") });
    }
    // The temporary folder is deleted with this object, so a Folder has to live until the last
    // UpdateDriver call that reads it.
    QTemporaryDir dir;
};

// For ftBCD, size is the number of decimals and precision the total digits: fld("%",
// FieldType::ftBCD, 2, 12) becomes NUMERIC(12,2).
DdlField fld(const char* name, FieldType type, int size = 0, int precision = 0)
{
    return { q(name), type, size, precision };
}

// One row of the golden table: the input, and the expected content of each of the generator's five
// script lists.
struct Golden {
    const char* what;
    std::function<void(TSQLConvert&)> setup;
    DdlStructure structure;
    const char* table;
    bool script;
    bool window; // a table window with keys K1, K2
    // A list left out of a row is expected to be empty, so a script that should not be written is
    // caught too.
    QStringList table_ = {}, sequence = {}, sequenceValue = {}, trigger = {}, index = {};
};

// Stands in for a table window: it returns preset keys and one fixed foreign key statement,
// wrapped according to the script form.
class Window : public dbobjects::TableWindowSource {
public:
    QStringList keys;
    QStringList KeyFieldNames() const override { return keys; }
    QStringList CreateConstrains(bool script) const override
    {
        return { script ? q("<SCRIPT>") : q(""),
            q("ALTER TABLE W ADD FOREIGN KEY (A) REFERENCES P(K)"),
            script ? q("</SCRIPT>") : q("GO") };
    }
};

TEST(TSQLConvertGolden, ScriptsOfEachStructure)
{
    Folder folder;
    const auto none = [](TSQLConvert&) {};
    // Some results are worked out in steps. In the two-field key case the base name is table plus
    // field, TID; the line "TID;SEQ" turns it into SEQ, giving G_SEQ and T_SEQ, while the unique
    // index stays TID. The line " 0; 7" changes the set-value line from 0 to 7. In the last case
    // LONGTABLENAMEXYZ has 16 characters, so 9 of ALPHABETAGAMMA fit into the 25:
    // LONGTABLENAMEXYZALPHABETA. The first unique index becomes the primary key.
    const Golden cases[] = {
        { "a leading underscore becomes F_, names quoted, GO form", none,
            { { fld("A", FieldType::ftString, 10) }, {} }, "_abc", false, false,
            { q("CREATE TABLE \"F_ABC\""), q("("), q("\"A\" VARCHAR(10)"), q(")"), q("GO") } },
        { "dots and percent in field names", none,
            { { fld("a.b", FieldType::ftString, 5), fld("%", FieldType::ftBCD, 2, 12) }, {} }, "T1",
            true, false,
            { q("<SCRIPT>"), q("CREATE TABLE \"T1\""), q("("), q("\"A_B\" VARCHAR(5)"),
                q(",\"PERC\" NUMERIC(12,2)"), q(")"), q("</SCRIPT>") } },
        { "a key column named NOTA gets its null clause; a mapped one gets none again", none,
            { { fld("NOTA", FieldType::ftInteger), fld("BIG", FieldType::ftLargeint),
                  fld("X", FieldType::ftMemo) },
                { { q("NOTA;BIG"), true } } },
            "K", false, false,
            { q("CREATE TABLE \"K\""), q("("), q("\"NOTA\" INTEGER DEFAULT 0 NOT NULL"),
                q(",\"BIG\" BIGINT NOT NULL DEFAULT 0"), q(",\"X\" ftMemoErrore campo non mappato"),
                q(",PRIMARY KEY (\"NOTA\",\"BIG\")"), q(")"), q("GO") } },
        { "codes renamed; a rule on a one-field key gives its sequence and trigger",
            [](TSQLConvert& g) {
                // The rule is written with the original name, and the replacements follow:
                // T_C1_2020 becomes T_C2_2021. In the sequence name the year moves behind the
                // field: "G_", then "T_C2_", "ID" and "2021".
                g.Comune = q("C1");
                g.ComuneSost = q("C2");
                g.Anno = q("2020");
                g.AnnoSost = q("2021");
                g.ListRulesAutoInc = { q("T_C1_2020;ID") };
            },
            { { fld("ID", FieldType::ftInteger) }, { { q("ID"), true } } }, "T_C1_2020", false,
            false,
            { q("CREATE TABLE \"T_C2_2021\""), q("("), q("\"ID\" INTEGER DEFAULT 0 NOT NULL"),
                q(",PRIMARY KEY (\"ID\")"), q(")"), q("GO") },
            { q("CREATE SEQUENCE \"G_T_C2_ID2021\""), q("GO") },
            { q("SET \"G_T_C2_ID2021\" 0"), q("GO") },
            { q("TRIGGER \"T_T_C2_ID2021\" ON \"T_C2_2021\""),
                q("SET \"ID\" FROM \"G_T_C2_ID2021\""), q("GO") } },
        { "without Comune the year stays and the sequence is table and field",
            [](TSQLConvert& g) {
                // A new year without a Comune changes nothing: the table stays T2020, and the
                // sequence is "G_" followed by T2020 and ID.
                g.Anno = q("2020");
                g.AnnoSost = q("2021");
                g.ListRulesAutoInc = { q("T2020;ID") };
            },
            { { fld("ID", FieldType::ftInteger) }, {} }, "T2020", false, false,
            { q("CREATE TABLE \"T2020\""), q("("), q("\"ID\" INTEGER"), q(")"), q("GO") },
            { q("CREATE SEQUENCE \"G_T2020ID\""), q("GO") }, { q("SET \"G_T2020ID\" 0"), q("GO") },
            { q("TRIGGER \"T_T2020ID\" ON \"T2020\""), q("SET \"ID\" FROM \"G_T2020ID\""),
                q("GO") } },
        { "an auto-increment field in a two-field key: unique index, sequence, trigger; "
          "substitution lines rename the base and the set-value line",
            [](TSQLConvert& g) { g.MemoSostituzioni = q("TID;SEQ\n 0; 7"); },
            { { fld("ID", FieldType::ftAutoInc), fld("Y", FieldType::ftSmallint) },
                { { q("ID;Y"), true } } },
            "T", true, false,
            { q("<SCRIPT>"), q("CREATE TABLE \"T\""), q("("),
                q("\"ID\" INTEGER DEFAULT 0 NOT NULL"), q(",\"Y\" SMALLINT DEFAULT 0 NOT NULL"),
                q(",PRIMARY KEY (\"ID\",\"Y\")"), q(")"), q("</SCRIPT>") },
            { q("<SCRIPT>"), q("CREATE SEQUENCE \"G_SEQ\""), q("</SCRIPT>") },
            { q("<SCRIPT>"), q("SET \"G_SEQ\" 7"), q("</SCRIPT>") },
            { q("<SCRIPT>"), q("TRIGGER \"T_SEQ\" ON \"T\""), q("SET \"ID\" FROM \"G_SEQ\""),
                q("</SCRIPT>") },
            { q("<SCRIPT>"), q("CREATE UNIQUE INDEX \"TID\" ON \"T\"(\"ID\") "), q("</SCRIPT>") } },
        { "a table window's keys and its auto-increment fields' name variants", none,
            { { fld("K1", FieldType::ftAutoInc), fld("K2", FieldType::ftString, 3) },
                { { q("K2"), true } } },
            "W", false, true,
            { q("CREATE TABLE \"W\""), q("("), q("\"K1\" INTEGER"), q(",\"K2\" VARCHAR(3)"),
                q(",PRIMARY KEY (\"K1\",\"K2\")"), q(")"), q("GO"), q("CREATE SEQUENCE \"G_WK1\""),
                q("GO"), q("TRIGGER \"T_WK1\" ON \"W\""), q("SET \"K1\" FROM \"G_WK1\""),
                q("GO") } },
        { "secondary indexes: roots cut to 25 characters, unique or not", none,
            { { fld("ALPHABETAGAMMA", FieldType::ftString, 3), fld("B", FieldType::ftInteger) },
                { { q("B"), true }, { q("ALPHABETAGAMMA;B"), true }, { q("B"), false } } },
            "LONGTABLENAMEXYZ", false, false,
            { q("CREATE TABLE \"LONGTABLENAMEXYZ\""), q("("), q("\"ALPHABETAGAMMA\" VARCHAR(3)"),
                q(",\"B\" INTEGER DEFAULT 0 NOT NULL"), q(",PRIMARY KEY (\"B\")"), q(")"),
                q("GO") },
            {}, {}, {},
            { q("CREATE UNIQUE INDEX \"LONGTABLENAMEXYZALPHABETA\" ON "
                "\"LONGTABLENAMEXYZ\"(\"ALPHABETAGAMMA\",\"B\") "),
                q("GO"), q("CREATE INDEX \"LONGTABLENAMEXYZB\" ON \"LONGTABLENAMEXYZ\"(\"B\") "),
                q("GO") } },
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.what);
        TSQLConvert g;
        QStringList info;
        // Collects the messages meant for the user, to be compared with the script lines further
        // down.
        g.MemoInfo = [&info](const QString& line) { info << line; };
        ASSERT_TRUE(g.UpdateDriver(q("T"), folder.dir.path()));
        g.Clear();
        // Runs after Clear, so that nothing it assigns can be reset there.
        c.setup(g);
        Window w;
        w.keys = { q("K1"), q("K2") };
        // With a window, its keys K1 and K2 replace the structure's own key K2 in the PRIMARY KEY
        // clause. The sequence and trigger of the auto-increment field then go into the table
        // script itself, and the separate lists stay empty.
        g.SQLCreateTable(c.structure, q(c.table), c.script, c.window ? &w : nullptr);
        g.SQLCreateIndexTable(c.structure, q(c.table), c.script);
        EXPECT_EQ(g.TableScript, c.table_);
        EXPECT_EQ(g.SequenceScript, c.sequence);
        EXPECT_EQ(g.SequenceValueScript, c.sequenceValue);
        EXPECT_EQ(g.TriggerScript, c.trigger);
        EXPECT_EQ(g.IndexScript, c.index);
        for (const QString& line : g.TableScript) {
            if (line.contains(q("Errore campo non mappato"))) {
                // Cuts the column name off at the first blank: ',"X" ftMemoErrore campo non
                // mappato' leaves 'ftMemoErrore campo non mappato', which must also have been
                // reported through MemoInfo.
                EXPECT_TRUE(info.contains(line.mid(line.indexOf(u' ') + 1)))
                    << info.join(u'|').toStdString();
            }
        }
    }
}

TEST(TSQLConvertGolden, CountersTablesAndWindowsConstraints)
{
    Folder folder;
    TSQLConvert g;
    ASSERT_TRUE(g.UpdateDriver(q("T"), folder.dir.path()));
    g.Clear();
    // Four indexes on one field: the first unique one becomes the primary key, the second counts
    // as a unique index and the other two as plain ones.
    const DdlStructure s { { fld("A", FieldType::ftInteger) },
        { { q("A"), true }, { q("A"), true }, { q("A"), false }, { q("A"), false } } };
    g.SQLCreateTable(s, q("abc"), false);
    // The same table in another case: it is listed once in CreatedTables, but TableCount goes up
    // with each call and reaches 2.
    g.SQLCreateTable(s, q("ABC"), false);
    g.SQLCreateIndexTable(s, q("abc"), false);
    EXPECT_EQ(g.CreatedTables, QStringList { q("ABC") });
    EXPECT_EQ(g.TableCount, 2);
    EXPECT_EQ(g.UniqueIndexCount, 1);
    EXPECT_EQ(g.IndexCount, 2);
    Window w;
    g.SQLCreateConstrains(w, true);
    // The window's lines are added behind the table scripts already there, so the last three are
    // compared.
    EXPECT_EQ(g.TableScript.mid(g.TableScript.size() - 3),
        (QStringList { q("<SCRIPT>"), q("ALTER TABLE W ADD FOREIGN KEY (A) REFERENCES P(K)"),
            q("</SCRIPT>") }));
    g.Clear();
    EXPECT_TRUE(g.TableScript.isEmpty());
    EXPECT_EQ(g.TableCount, 0);
    // Without lists nothing is generated.
    g.DeleteList();
    EXPECT_THROW(g.SQLCreateTable(s, q("abc"), false), plat::Error);
}

TEST(TSQLConvertGolden, ARuleOnAMissingFieldStopsBeforeAnythingIsWritten)
{
    Folder folder;
    TSQLConvert g;
    ASSERT_TRUE(g.UpdateDriver(q("T"), folder.dir.path()));
    g.Clear();
    // The first rule is valid and the second names a field that is not in the structure. The rules
    // must be checked before writing starts, or the sequence for ID would already be there.
    g.ListRulesAutoInc = { q("ORDINI;ID"), q("ORDINI;NUMERO") };
    const DdlStructure s { { fld("ID", FieldType::ftInteger) }, {} };
    try {
        g.SQLCreateTable(s, q("ordini"), false);
        FAIL() << "no error";
    } catch (const plat::Error& e) {
        const QString m = e.message();
        // The message has to name the failing rule as well as the table as the caller spelled it.
        // The rule matched although it is written in upper case.
        EXPECT_TRUE(m.contains(q("ORDINI;NUMERO")) && m.contains(q("ordini"))) << m.toStdString();
    }
    EXPECT_TRUE(g.TableScript.isEmpty());
    EXPECT_TRUE(g.SequenceScript.isEmpty());
    EXPECT_EQ(g.TableCount, 0);
}

TEST(TSQLConvertGolden, AMappingWithoutTypeMapFallsBackOrFailsUnchanged)
{
    Folder folder;
    TSQLConvert g;
    ASSERT_TRUE(g.UpdateDriver(q("T"), folder.dir.path()));
    // Neither NONE.txt nor vuoto.txt is in the folder yet, so the load fails and the set T loaded
    // before stays in use.
    EXPECT_FALSE(g.UpdateDriver(q("NONE"), folder.dir.path()));
    EXPECT_EQ(g.Set().name(), q("T"));
    // With vuoto.txt present the same call succeeds, since that file serves as the type map for a
    // set that has none. Its empty ftString entry makes the field unmapped.
    writeFile(folder.dir.filePath(q("vuoto.txt")), { q("ftString=") });
    ASSERT_TRUE(g.UpdateDriver(q("NONE"), folder.dir.path()));
    g.Clear();
    g.SQLCreateTable({ { fld("A", FieldType::ftString, 3) }, {} }, q("X"), false);
    // The third line is the first column, after CREATE TABLE and the opening parenthesis. value()
    // returns an empty string when the list is shorter, so the check fails without stopping the
    // program.
    EXPECT_EQ(g.TableScript.value(2), q("\"A\" ftStringErrore campo non mappato"));
    // The mapping's own quoting: MariaDB's backquotes, SQL Server's brackets.
    EXPECT_EQ(TSQLConvert::syntaxOfMapping(q("MYSQL")).quoteOpen, u'`');
    EXPECT_EQ(TSQLConvert::syntaxOfMapping(q("MSSQL")).quoteOpen, u'[');
    EXPECT_EQ(TSQLConvert::syntaxOfMapping(q("MSAC")).quoteOpen, u'[');
}

// A conversion's names: the destination finds each by the origin's name, quoted once and
// only where it needs it.
TEST(TSQLConvertNames, TheDestinationReachesANameAsTheOriginDoes)
{
    using K = plat::DriverKind;
    struct Case {
        K from, to;
        const char* origin; // as the origin's catalogue lists it
        const char* written;
        const char* catalogue; // as the destination then holds it
    };
    // Two results are checked per row because an unquoted name is changed by the server. From
    // MySQL to PostgreSQL, Clienti is written as CLIENTI without quotes, and PostgreSQL stores it
    // as clienti. "my table" needs quotes for its blank and "order" because it is a reserved word.
    // In public."Clienti" both the schema and the origin's quotes are dropped before the name is
    // written.
    const Case cases[] = {
        { K::PostgreSQL, K::PostgreSQL, "clienti", "CLIENTI", "clienti" },
        { K::PostgreSQL, K::MySQL, "clienti", "clienti", "clienti" },
        { K::PostgreSQL, K::Firebird, "clienti", "CLIENTI", "CLIENTI" },
        { K::PostgreSQL, K::SQLite, "clienti", "clienti", "clienti" },
        // An upper-case PostgreSQL name comes quoted from its catalogue: quoted once where
        // case matters, bare where the destination holds it so anyway.
        { K::PostgreSQL, K::Firebird, "\"CLIENTI\"", "CLIENTI", "CLIENTI" },
        { K::PostgreSQL, K::PostgreSQL, "\"CLIENTI\"", "\"CLIENTI\"", "CLIENTI" },
        { K::PostgreSQL, K::MySQL, "public.\"Clienti\"", "Clienti", "Clienti" },
        { K::MySQL, K::PostgreSQL, "Clienti", "CLIENTI", "clienti" },
        { K::MySQL, K::Firebird, "Clienti", "CLIENTI", "CLIENTI" },
        { K::Firebird, K::MySQL, "CLIENTI", "CLIENTI", "CLIENTI" },
        { K::Firebird, K::PostgreSQL, "CLIENTI", "CLIENTI", "clienti" },
        { K::SQLite, K::MySQL, "my table", "`my table`", "my table" },
        { K::SQLite, K::PostgreSQL, "order", "\"order\"", "order" },
        { K::SQLite, K::Firebird, "_tmp", "F_TMP", "F_TMP" },
    };
    for (const Case& c : cases) {
        dbobjects::TSQLConvert g;
        // The names depend on this switch and the two syntaxes alone, so no mapping set has to be
        // loaded.
        g.NamesByOrigin = true;
        g.OriginSyntax = plat::sqlSyntaxOf(c.from);
        g.Syntax = plat::sqlSyntaxOf(c.to);
        SCOPED_TRACE(std::string(c.origin) + " to " + std::to_string(int(c.to)));
        EXPECT_EQ(g.TableToken(q(c.origin)).toStdString(), c.written);
        EXPECT_EQ(g.CatalogueTableName(q(c.origin)).toStdString(), c.catalogue);
    }
}

TEST(TSQLConvertBackup, TriggerPlaceholdersFollowTheExclusions)
{
    struct Case {
        QStringList exclusi;
        const char* expected;
    };
    const Case cases[] = {
        { { q("B") },
            "T \"A\",\"C\" OLD.\"A\",OLD.\"C\" NEW.\"A\" <> OLD.\"A\" OR NEW.\"C\" <> OLD.\"C\" "
            "T" },
        { { q("c") },
            "T \"A\",\"B\" OLD.\"A\",OLD.\"B\" NEW.\"A\" <> OLD.\"A\" OR NEW.\"B\" <> OLD.\"B\" "
            "T" },
        { {},
            "T \"A\",\"B\",\"C\" OLD.\"A\",OLD.\"B\",OLD.\"C\" NEW.\"A\" <> OLD.\"A\" OR NEW.\"B\" "
            "<> OLD.\"B\" OR NEW.\"C\" <> OLD.\"C\" T" },
    };
    // The structure has no indexes, so the result depends on the fields and exclusions alone.
    const DdlStructure s { { fld("A", FieldType::ftInteger), fld("B", FieldType::ftInteger),
                               fld("C", FieldType::ftInteger) },
        {} };
    for (const Case& c : cases) {
        TSQLConvert g;
        QStringList out;
        // The template puts the placeholders in one line and <TABLE> at both ends, to show that a
        // repeated one is replaced as well. The table goes in as upper-case T without quotes, the
        // fields with quotes. Excluding "c" removes C, so case does not matter.
        g.SQLCreateTriggerBackupDelete(s, q("t"), false, out, c.exclusi,
            { q("<TABLE> <FIELD> <OLDFIELD> <UPDRULES> <TABLE>") });
        EXPECT_EQ(out, (QStringList { q(c.expected), q("GO") }));
    }
    // A quote inside the table name cannot close the template's quotes.
    TSQLConvert g;
    QStringList out;
    // The name a"b becomes A""B: in upper case, with the quote doubled so that it stays part of
    // the quoted name.
    g.SQLCreateTriggerBackupDelete(s, q("a\"b"), true, out, {}, { q("\"TBACK<TABLE>\"") });
    EXPECT_EQ(out, (QStringList { q("<SCRIPT>"), q("\"TBACKA\"\"B\""), q("</SCRIPT>") }));
    // An empty template writes nothing, markers included.
    out.clear();
    g.SQLCreateTriggerBackupDelete(s, q("t"), true, out, {}, {});
    EXPECT_TRUE(out.isEmpty());
}

TEST(TSQLConvertBackup, FieldInclusion)
{
    struct Case {
        QStringList exclusi;
        const char* field;
        bool included;
    };
    // True means that the field is included. Any non-empty exclusion list also leaves out IDOP,
    // even when it does not name it, but only in that exact spelling: "idop" is kept. Names that
    // are in the list match without regard to case.
    const Case cases[] = {
        { {}, "IDOP", true },
        { { q("X") }, "IDOP", false },
        { { q("X") }, "idop", true },
        { { q("b") }, "B", false },
        { { q("X") }, "B", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSQLConvert::NotInExclusi(c.exclusi, q(c.field)), c.included) << c.field;
}

TEST(TSQLConvertBackup, BackupTableColumnsAndTriggers)
{
    Folder folder;
    TSQLConvert g;
    ASSERT_TRUE(g.UpdateDriver(q("T"), folder.dir.path()));
    QStringList out;
    const DdlStructure one { { fld("BIG", FieldType::ftLargeint),
                                 fld("P", FieldType::ftBCD, 2, 9) },
        { { q("BIG"), true } } };
    // The backup table is TBACK plus the table name. It repeats the fields without a PRIMARY KEY
    // clause, because the same row may be saved many times, and adds DATABACK and IDDELETING with
    // the types mapped for ftDate and ftSmallint. The delete trigger follows, then the update
    // trigger.
    g.SQLCreateTableBack(one, q("t"), false, out, {}, { q("DEL <TABLE>") }, { q("UPD <TABLE>") });
    EXPECT_EQ(out,
        (QStringList { q("CREATE TABLE \"TBACKT\""), q("("), q("\"BIG\" BIGINT NOT NULL DEFAULT 0"),
            q(",\"P\" NUMERIC(9,2)"), q(",\"DATABACK\" DATE"), q(",\"IDDELETING\" SMALLINT"),
            q(")"), q("GO"), q("DEL T"), q("GO"), q("UPD T"), q("GO") }));
    out.clear();
    // With empty trigger templates just the table is written, in a single marked block.
    g.SQLCreateTableBack(
        { { fld("A", FieldType::ftString, 2) }, {} }, q("u"), true, out, {}, {}, {});
    EXPECT_EQ(out,
        (QStringList { q("<SCRIPT>"), q("CREATE TABLE \"TBACKU\""), q("("), q("\"A\" VARCHAR(2)"),
            q(",\"DATABACK\" DATE"), q(",\"IDDELETING\" SMALLINT"), q(")"), q("</SCRIPT>") }));
}

TEST(TSQLConvertBackup, LongLinesSplitAtBlanks)
{
    // Builds a line of n characters with blanks at the given positions, counted from 1 as in the
    // case descriptions.
    const auto text = [](qsizetype n, std::initializer_list<qsizetype> blanks) {
        QString s(n, u'x');
        for (qsizetype b : blanks)
            s[b - 1] = u' ';
        return s;
    };
    struct Case {
        const char* what;
        QString line;
        std::vector<qsizetype> sizes;
    };
    // The cut blank is kept on both sides, so the sizes add up to one more than the line for each
    // cut: 1500 gives 950 and 551. In the 3000 case the rest after the first cut starts at the old
    // position 950, so the blank at 1900 is its 951st character. The next rest starts at 1900 and
    // has no blank from its 901st on, so it is cut at 2500, its 601st, which leaves 501.
    const Case cases[] = {
        { "1500 characters, first blank from the 901st at 950", text(1500, { 100, 950, 1200 }),
            { 950, 551 } },
        { "1024 characters stay one line", text(1024, { 950 }), { 1024 } },
        { "no blank from the 901st: the last blank within 1024", text(1500, { 500, 800 }),
            { 800, 701 } },
        { "no blank at all", text(1300, {}), { 1300 } },
        { "3000 characters: the first blank from the 901st, then the last within 1024",
            text(3000, { 950, 1900, 2500 }), { 950, 951, 601, 501 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList parts = TSQLConvert::splitLongLine(c.line);
        std::vector<qsizetype> sizes;
        for (const QString& p : parts)
            sizes.push_back(p.size());
        EXPECT_EQ(sizes, c.sizes);
        // Each cut blank ends one part and begins the next.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            EXPECT_TRUE(parts[i].endsWith(u' '));
            EXPECT_TRUE(parts[i + 1].startsWith(u' '));
        }
    }
}

// ---- On the servers ----

QString shippedMapping()
{
    return QDir::cleanPath(
        testsupport::fixturePath(q("dbobjects"), q("x")) + q("/../../../../data/mapping"));
}

// Gives the name of the shipped mapping set for a test server. A name that is not one of the three
// servers falls through to the SQLite set.
const char* mappingOf(const DbServer& s)
{
    const QString n = QString::fromLatin1(s.name);
    if (n == q("PostgreSQL"))
        return "PG";
    if (n == q("MariaDB"))
        return "MYSQL";
    if (n == q("Firebird"))
        return "FB";
    return "SQLLite";
}

// Adds to the connected endpoint an inspector and a generator loaded with the shipped mapping. The
// tests write scripts with g, execute them through run() or runBlocks() and read the result back
// with info.
class GeneratedOnServer : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        // The base SetUp can end in a skip without a connection, and the steps below need one.
        if (IsSkipped() || HasFatalFailure())
            return;
        ep.imp.SetImportInfo(&info);
        ASSERT_TRUE(g.UpdateDriver(q(mappingOf(GetParam())), shippedMapping()));
        g.Clear();
        // The generator needs the endpoint to look things up itself: SQLCreateConstraingTable is
        // given no more than a table name.
        g.Importer = &ep.imp;
    }
    // Runs the lines as one script in a single transaction and shows the runner's log on failure.
    // The ASSERT returns from this helper only, so the test goes on after a failed script.
    void run(const QStringList& lines)
    {
        dbobjects::ScriptRunner runner(conn());
        QStringList log;
        runner.OnLog = [&log](const QString& l) { log << l; };
        const dbobjects::ScriptRunOutcome r = runner.Run(lines.join(u'\n'));
        ASSERT_TRUE(r.ok()) << log.join(u'\n').toStdString();
    }
    // Block-form scripts: each block run as one statement.
    void runBlocks(const QStringList& lines)
    {
        // Collects the lines between two markers. The opening marker empties the block, so lines
        // outside the markers are not sent.
        QStringList block;
        for (const QString& l : lines) {
            if (l == q("<SCRIPT>"))
                block.clear();
            else if (l == q("</SCRIPT>"))
                conn().ExecSQL(block.join(u'\n'));
            else
                block << l;
        }
    }
    // On PostgreSQL a trigger calls a function that stays behind when the table is dropped, so it
    // needs a statement of its own. On the other databases the result is empty.
    QString pgFunction(const QString& name) const
    {
        return is("PostgreSQL") ? q("DROP FUNCTION \"") + name + q("\"()") : QString();
    }
    // Skips the empty statement that pgFunction returns elsewhere. The drops run in the order they
    // were registered, so dependent objects have to be registered first.
    void dropLater(const QString& sql)
    {
        if (!sql.isEmpty())
            fresh(sql);
    }
    plat::ScopedScriptedUi ui;
    TImportInfo info;
    TSQLConvert g;
};

TEST_P(GeneratedOnServer, TableKeyIndexesAndAutoIncrementReadBack)
{
    const QString table = uniqueName("DDLT");
    // These repeat the generator's naming, "G_" or "T_" with table and field, so that the objects
    // can be found and dropped.
    const QString seq = q("G_") + table + q("ID");
    const QString trg = q("T_") + table + q("ID");
    // The table goes first: its trigger goes with it, and after that nothing uses the sequence or
    // the function any more.
    dropLater(q("DROP TABLE ") + g.Syntax.quoteOpen + table + g.Syntax.quoteClose);
    // On SQLite the sequence's name belongs to a table, so it is removed with DROP TABLE.
    dropLater(is("SQLite") ? q("DROP TABLE \"") + seq + u'"'
                           : q("DROP SEQUENCE ") + g.Syntax.quoteOpen + seq + g.Syntax.quoteClose);
    dropLater(pgFunction(trg));
    g.ListRulesAutoInc = { table + q(";ID") };
    // The three indexes cover the three outcomes: ID becomes the primary key, NOME gets a unique
    // index and GIORNO a plain one.
    const DdlStructure s { { fld("ID", FieldType::ftInteger), fld("NOME", FieldType::ftString, 40),
                               fld("NOTA", FieldType::ftInteger),
                               fld("IMPORTO", FieldType::ftBCD, 2),
                               fld("GIORNO", FieldType::ftDate) },
        { { q("ID"), true }, { q("NOME"), true }, { q("GIORNO"), false } } };
    g.SQLCreateTable(s, table, false);
    g.SQLCreateIndexTable(s, table, false);
    run(g.AllScripts());

    QStringList fields, keys, indexes;
    ASSERT_TRUE(info.GetFieldNamesAndKey(table, fields, keys));
    EXPECT_EQ(fields, (QStringList { q("ID"), q("NOME"), q("NOTA"), q("IMPORTO"), q("GIORNO") }));
    EXPECT_EQ(keys, QStringList { q("ID") });
    ASSERT_TRUE(info.GetIndexes(table, indexes));
    // Index names are table plus field. Others, such as the server's own key index, may be in the
    // list.
    EXPECT_TRUE(indexes.contains(table + q("NOME"))) << indexes.join(u' ').toStdString();
    EXPECT_TRUE(indexes.contains(table + q("GIORNO"))) << indexes.join(u' ').toStdString();

    const QString t = g.Syntax.quoteOpen + table + g.Syntax.quoteClose;
    // ID is left out, so the number has to come from the generated sequence and trigger.
    conn().ExecSQL(q("INSERT INTO ") + t + q(" (") + g.Syntax.quoteOpen + q("NOME")
        + g.Syntax.quoteClose + q(") VALUES ('a')"));
    conn().ExecSQL(q("INSERT INTO ") + t + q(" (") + g.Syntax.quoteOpen + q("NOME")
        + g.Syntax.quoteClose + q(") VALUES ('b')"));
    const QList<QVariantList> rows = conn().queryRows(q("SELECT ") + g.Syntax.quoteOpen + q("ID")
        + g.Syntax.quoteClose + q(" FROM ") + t + q(" ORDER BY 1"));
    // Stops here on a wrong count, because the next lines index the rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(0).toInt(), 1);
    EXPECT_EQ(rows[1].value(0).toInt(), 2);
    // The unique index holds.
    EXPECT_THROW(conn().ExecSQL(q("INSERT INTO ") + t + q(" (") + g.Syntax.quoteOpen + q("NOME")
                     + g.Syntax.quoteClose + q(") VALUES ('a')")),
        plat::Error);

    // The drop scripts take the trigger and the sequence away.
    run(g.TriggerDropScript + g.SequenceDropScript);
    QStringList triggers;
    info.GetTrigger(table, triggers);
    // The trigger's name is looked up without case, so a server that folds names cannot hide one
    // that is still there.
    EXPECT_FALSE(triggers.contains(trg, Qt::CaseInsensitive)) << triggers.join(u' ').toStdString();
}

// A counter key of the mapping's own counter type: the server numbers the rows.
TEST_P(GeneratedOnServer, CounterKeyTypeIsCreatedAndNumbersTheRows)
{
    const QString table = uniqueName("DDLA");
    dropLater(q("DROP TABLE ") + g.Syntax.quoteOpen + table + g.Syntax.quoteClose);
    // ID is typed ftAutoInc and no rule is set, so the numbering depends on the column type of the
    // mapping set alone.
    const DdlStructure s { { fld("ID", FieldType::ftAutoInc),
                               fld("NOME", FieldType::ftString, 20) },
        { { q("ID"), true } } };
    g.SQLCreateTable(s, table, false);
    run(g.AllScripts());
    QStringList fields, keys;
    ASSERT_TRUE(info.GetFieldNamesAndKey(table, fields, keys));
    EXPECT_EQ(keys, QStringList { q("ID") });
    // Firebird's mapping types the counter as a plain INTEGER: its numbers come from a rule.
    if (is("Firebird"))
        return;
    const QString t = g.Syntax.quoteOpen + table + g.Syntax.quoteClose;
    const QString nome = g.Syntax.quoteOpen + q("NOME") + g.Syntax.quoteClose;
    // Inserts the name without an ID; the two rows must be numbered 1 and 2 by the server.
    conn().ExecSQL(q("INSERT INTO ") + t + q(" (") + nome + q(") VALUES ('a')"));
    conn().ExecSQL(q("INSERT INTO ") + t + q(" (") + nome + q(") VALUES ('b')"));
    const QList<QVariantList> rows = conn().queryRows(q("SELECT ") + g.Syntax.quoteOpen + q("ID")
        + g.Syntax.quoteClose + q(" FROM ") + t + q(" ORDER BY 1"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(0).toInt(), 1);
    EXPECT_EQ(rows[1].value(0).toInt(), 2);
}

TEST_P(GeneratedOnServer, BackupTableRecordsDeletedAndChangedRows)
{
    const QString table = uniqueName("DDLB");
    const QString q1 = QString(g.Syntax.quoteOpen), q2 = QString(g.Syntax.quoteClose);
    const auto n = [&](const QString& name) { return q1 + name + q2; };
    // The table is dropped before the backup table and the functions, because its triggers use
    // both.
    dropLater(q("DROP TABLE ") + n(table));
    dropLater(q("DROP TABLE ") + n(q("TBACK") + table));
    dropLater(pgFunction(q("TD_") + table));
    dropLater(pgFunction(q("TU_") + table));
    const DdlStructure s { { fld("ID", FieldType::ftInteger), fld("NOME", FieldType::ftString, 20),
                               fld("IDOP", FieldType::ftInteger) },
        { { q("ID"), true } } };
    g.SQLCreateTable(s, table, false);
    QStringList back;
    // IDOP is excluded, so a change to it must not save a row. The trigger templates come from the
    // loaded mapping set.
    g.SQLCreateTableBack(s, table, false, back, { q("IDOP") },
        g.Set().templateLines(MappingSet::TriggerDelete),
        g.Set().templateLines(MappingSet::TriggerUpdate));
    // The original table must exist before the backup part, which creates triggers on it.
    run(g.TableScript + back);

    // The values follow the order of the fields in the structure, since no column list is given.
    conn().ExecSQL(q("INSERT INTO ") + n(table) + q(" VALUES (1, 'uno', 5)"));
    conn().ExecSQL(q("INSERT INTO ") + n(table) + q(" VALUES (2, 'due', 5)"));
    // Changes row 2 from 'due' to 'tre'; the trigger should save the old 'due' with IDDELETING 0.
    conn().ExecSQL(q("UPDATE ") + n(table) + q(" SET ") + n(q("NOME")) + q(" = 'tre' WHERE ")
        + n(q("ID")) + q(" = 2"));
    // A change of an excluded field only is no change.
    conn().ExecSQL(q("UPDATE ") + n(table) + q(" SET ") + n(q("IDOP")) + q(" = 6"));
    // Deleting row 1 should save it with IDDELETING 1.
    conn().ExecSQL(q("DELETE FROM ") + n(table) + q(" WHERE ") + n(q("ID")) + q(" = 1"));
    // Sorted by IDDELETING first, so the changed row comes before the deleted one.
    const QList<QVariantList> rows = conn().queryRows(q("SELECT ") + n(q("ID")) + u','
        + n(q("NOME")) + u',' + n(q("IDDELETING")) + u',' + n(q("DATABACK")) + q(" FROM ")
        + n(q("TBACK") + table) + q(" ORDER BY 3, 1"));
    // One row for the change and one for the deletion. The update of IDOP touched both rows, so
    // without the exclusion there would be four.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(0).toInt(), 2);
    EXPECT_EQ(rows[0].value(1).toString(), q("due"));
    EXPECT_EQ(rows[0].value(2).toInt(), 0);
    EXPECT_EQ(rows[1].value(0).toInt(), 1);
    EXPECT_EQ(rows[1].value(1).toString(), q("uno"));
    EXPECT_EQ(rows[1].value(2).toInt(), 1);
    EXPECT_FALSE(rows[1].value(3).toString().isEmpty());
}

TEST_P(GeneratedOnServer, ForeignKeysDroppedAndAddedAgain)
{
    // uniqueName adds the same number throughout one test, so the three prefixes have to differ to
    // keep the names apart.
    const QString parent = uniqueName("FKP");
    const QString child = uniqueName("FKC");
    const QString fkName = uniqueName("FK_C");
    const QString q1 = QString(g.Syntax.quoteOpen), q2 = QString(g.Syntax.quoteClose);
    const auto n = [&](const QString& name) { return q1 + name + q2; };
    // The child is dropped first, since its foreign key refers to the parent.
    dropLater(q("DROP TABLE ") + n(child));
    dropLater(q("DROP TABLE ") + n(parent));
    // Table names are quoted but column names are not, so the server folds the columns. That is
    // why they are compared through folded() below and the tables are not.
    conn().ExecSQL(q("CREATE TABLE ") + n(parent)
        + q(" (K1 INTEGER NOT NULL, K2 INTEGER NOT NULL, "
            "PRIMARY KEY (K1, K2))"));
    // Two columns and both cascades, so that the order of the column pairs and both rules can be
    // checked after the key is rebuilt.
    conn().ExecSQL(q("CREATE TABLE ") + n(child)
        + q(" (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, "
            "B INTEGER, CONSTRAINT ")
        + n(fkName) + q(" FOREIGN KEY (A, B) REFERENCES ") + n(parent)
        + q(" (K1, K2) ON DELETE CASCADE ON UPDATE CASCADE)"));
    std::vector<catalogue::ForeignKey> before;
    ASSERT_TRUE(info.GetForeignKeys(child, before));
    ASSERT_EQ(before.size(), 1u);
    const QString a = folded("A"), b = folded("B");
    EXPECT_EQ(before[0].fields, (QStringList { a, b }));
    EXPECT_EQ(before[0].refFields, (QStringList { folded("K1"), folded("K2") }));
    EXPECT_EQ(before[0].refTable, parent);
    EXPECT_TRUE(before[0].deleteCascade);
    EXPECT_TRUE(before[0].updateCascade);

    QStringList clauses, names;
    // Reads the same key as clause text, with its name returned in a separate list.
    ASSERT_TRUE(info.GetConstraints(child, clauses, true, true, &names));
    ASSERT_EQ(clauses.size(), 1);
    if (is("SQLite")) {
        // SQLite names no foreign key and cannot add one to a table: nothing to write.
        QStringList create, drop;
        g.SQLCreateConstraingTable(child, create, drop);
        EXPECT_TRUE(create.isEmpty() && drop.isEmpty());
        return;
    }
    EXPECT_EQ(clauses[0],
        q("CONSTRAINT ") + fkName + q(" FOREIGN KEY (") + a + u',' + b + q(") REFERENCES ") + parent
            + u'(' + folded("K1") + u',' + folded("K2")
            + q(") ON DELETE CASCADE ON UPDATE CASCADE"));
    EXPECT_EQ(names, QStringList { fkName });

    QStringList create, drop;
    g.SQLCreateConstraingTable(child, create, drop);
    // The four lines are the opening marker, ALTER TABLE, the constraint clause and the closing
    // marker.
    ASSERT_EQ(create.size(), 4);
    EXPECT_EQ(create[0], q("<SCRIPT>"));
    EXPECT_EQ(create[1], q("ALTER TABLE ") + n(child));
    // The key is dropped and seen to be gone first; otherwise finding it after the create script
    // would not show that the script had made it.
    runBlocks(drop);
    std::vector<catalogue::ForeignKey> gone;
    ASSERT_TRUE(info.GetForeignKeys(child, gone));
    EXPECT_TRUE(gone.empty());
    runBlocks(create);
    std::vector<catalogue::ForeignKey> again;
    ASSERT_TRUE(info.GetForeignKeys(child, again));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].name, fkName);
    // Compared with what was read before the drop, so the rebuilt key must match the original in
    // columns and order.
    EXPECT_EQ(again[0].fields, before[0].fields);
    EXPECT_EQ(again[0].refFields, before[0].refFields);
    EXPECT_TRUE(again[0].deleteCascade && again[0].updateCascade);
    // The cascade works.
    conn().ExecSQL(q("INSERT INTO ") + n(parent) + q(" VALUES (1, 2)"));
    // Child row 10 refers to the parent (1, 2). Deleting the parent must remove it too, which
    // brings the count to 0.
    conn().ExecSQL(q("INSERT INTO ") + n(child) + q(" VALUES (10, 1, 2)"));
    conn().ExecSQL(q("DELETE FROM ") + n(parent));
    EXPECT_EQ(conn().ExecSQLScalar(q("SELECT COUNT(*) FROM ") + n(child)).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, GeneratedOnServer, ::testing::ValuesIn(kDbServers), serverName);

} // namespace
} // namespace tsqlconverttest
