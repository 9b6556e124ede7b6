// Table definitions: field-type names, the mapping folder's type maps and templates, the
// ALTER TABLE texts of each dialect, and the CREATE and ALTER texts of the shipped mapping
// sets run on every database this system reaches (SQLite embedded, PostgreSQL, MariaDB and
// Firebird on their test servers), read back from the database's catalog.

#include "EndpointFixture.h"
#include "FakeProject.h"
#include "common/TestSupport.h"
#include "endpoints/core/MappingSet.h"
#include "endpoints/core/ValueListSink.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldType.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Error.h"
#include "platform/sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::FieldType;

namespace timporterddltest {

using testsupport::q;

namespace {

// Stands in for the list control that the importer fills with the lines of a mapping file. It
// keeps the last list set, so a test can count what was loaded.
class LinesSink : public ValueListSink {
public:
    QStringList lines() const override { return m_lines; }
    void setLines(const QStringList& lines) override { m_lines = lines; }

private:
    QStringList m_lines;
};

// An existing file is replaced. The lines are joined with CR LF and the last one has no line end.
// ASSERT_TRUE needs a function returning void and leaves only this helper: the calling test goes
// on after a failed open.
void writeLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.join(q("\r\n")).toUtf8());
}

// Points the program's folder at a private one for the test.
class ScopedProgramDir {
public:
    // Both members are read before the body sets the variable. The flag is needed because qgetenv
    // gives an empty array for an unset variable as well as for an empty one. The variable belongs
    // to the whole process, so two of these objects must be nested, not overlapped.
    explicit ScopedProgramDir(const QString& dir)
        : m_old(qgetenv("CALPURNA_PROGRAM_DIR"))
        , m_had(qEnvironmentVariableIsSet("CALPURNA_PROGRAM_DIR"))
    {
        qputenv("CALPURNA_PROGRAM_DIR", dir.toUtf8());
    }
    ~ScopedProgramDir()
    {
        // A variable that was not set before is removed again instead of being left behind with an
        // empty value.
        if (m_had)
            qputenv("CALPURNA_PROGRAM_DIR", m_old);
        else
            qunsetenv("CALPURNA_PROGRAM_DIR");
    }

private:
    QByteArray m_old;
    bool m_had;
};

// The data folder of the source tree, which the program ships.
QString shippedDataDir()
{
    // "x" is only a placeholder for a file name: cleanPath works on the text alone, so nothing of
    // that name has to exist. The four steps up count from that placeholder, so the path depends
    // on how deep the fixtures folder lies.
    return QDir::cleanPath(
        testsupport::fixturePath(q("endpoints"), q("x")) + q("/../../../../data"));
}

TEST(TImporterDdl, FieldTypeNamesBothWays)
{
    EXPECT_EQ(TImporter::GetDataType(FieldType::ftString), q("ftString"));
    EXPECT_EQ(TImporter::GetDataType(FieldType::ftSingle), q("ftSingle"));
    // Types without a name of their own share the text "ftunkow". The test of the shipped folder
    // uses the same text to skip them.
    for (FieldType t : { FieldType::ftUnknown, FieldType::ftByte, FieldType::ftGuid,
             FieldType::ftExtended, FieldType::ftBytes, FieldType::ftDataSet })
        EXPECT_EQ(TImporter::GetDataType(t), q("ftunkow"));
    EXPECT_EQ(TImporter::GetDataType(q("ftLargeint")), FieldType::ftLargeint);
    // The way back wants the exact name: other case, a trailing blank or empty text gives
    // ftUnknown, and so does "ftunkow" itself.
    for (const char* name : { "ftunkow", "FTSTRING", "ftByte", "", "ftString " })
        EXPECT_EQ(TImporter::GetDataType(q(name)), FieldType::ftUnknown) << name;

    plat::MemTable t;
    // For ftBCD the size is the number of decimals, so size 4 with precision 18 prints as (18,4).
    // The flag adds this only where it applies: NOME has length 20 but still prints as plain
    // ftWideString.
    t.FieldDefs().Add(q("IMPORTO"), FieldType::ftBCD, 4).precision = 18;
    t.FieldDefs().Add(q("NOME"), FieldType::ftWideString, 20);
    t.CreateDataSet();
    EXPECT_EQ(TImporter::GetDataType(t.FieldByName(q("IMPORTO")), true), q("ftBCD(18,4)"));
    EXPECT_EQ(TImporter::GetDataType(t.FieldByName(q("IMPORTO")), false), q("ftBCD"));
    EXPECT_EQ(TImporter::GetDataType(t.FieldByName(q("NOME")), true), q("ftWideString"));
}

// (mapping, driver, column, type, size, not null, default) -> ALTER text, on a private
// mapping folder.
TEST(TImporterDdl, AlterTextsOfEachDialect)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(q("mapping"));
    const QString m = dir.filePath(q("mapping"));
    // The lines cover the lookup rules: the key ignores case (FTSMALLINT answers for ftSmallint),
    // and of two ftInteger lines the first wins, giving INTEGER and not BIGINT.
    writeLines(m + q("/FB.txt"),
        { q("ftString=VARCHAR(<SIZE>)"), q("ftInteger=INTEGER"), q("FTSMALLINT=SMALLINT"),
            q("ftFloat="), q(" ftDate=DATE"), q("ftInteger=BIGINT") });
    writeLines(m + q("/Ora.txt"), { q("ftString=VARCHAR2(<SIZE>)") });
    writeLines(m + q("/MDB.txt"), { q("ftString=TEXT(<SIZE>)") });
    writeLines(m + q("/MYSQL.txt"), { q("ftString=VARCHAR(<SIZE>)") });
    // The fallback map holds <PRECISION> on purpose, to show that the ALTER text fills in <SIZE>
    // only.
    writeLines(m + q("/generic.txt"), { q("ftString=CHAR(<SIZE>) <PRECISION>") });
    // Has to live until the end of the test, since the mapping files are looked up through this
    // folder at each call.
    ScopedProgramDir program(dir.path());

    // The mapping picks the file of types, while the driver picks the quoting and the shape of the
    // statement. The two are independent, as the XYZ cases with driver FB show.
    struct Case {
        const char* mapping;
        const char* driver;
        const char* column;
        FieldType type;
        int size;
        bool notNull;
        const char* defaultValue;
        const char* text;
    };
    // DEFAULT stands before NOT NULL. Numbers such as 5 and -1.5e3 and the word CURRENT_DATE go in
    // bare, other values as quoted literals. For MySQL the backslash is doubled besides the quote,
    // so a\'b becomes 'a\\''b'. An unmapped type does not stop the text: the word Unknown takes
    // its place.
    const Case cases[] = {
        { "FB", "FB", "NOTE", FieldType::ftString, 50, true, "x",
            "ALTER TABLE \"CLIENTI\" ADD \"NOTE\" VARCHAR(50) DEFAULT 'x' NOT NULL" },
        { "Ora", "Ora", "NOTE", FieldType::ftString, 50, true, "x",
            "ALTER TABLE \"CLIENTI\" ADD (\"NOTE\" VARCHAR2(50) DEFAULT 'x' NOT NULL)" },
        { "MDB", "MSAcc", "NOTE", FieldType::ftString, 10, false, "",
            "ALTER TABLE [CLIENTI] ADD COLUMN [NOTE] TEXT(10)" },
        { "FB", "FB", "QTA", FieldType::ftInteger, 0, false, "5",
            "ALTER TABLE \"CLIENTI\" ADD \"QTA\" INTEGER DEFAULT 5" },
        { "FB", "FB", "S", FieldType::ftSmallint, 0, false, "-1.5e3",
            "ALTER TABLE \"CLIENTI\" ADD \"S\" SMALLINT DEFAULT -1.5e3" },
        { "FB", "FB", "N", FieldType::ftString, 0, false, "",
            "ALTER TABLE \"CLIENTI\" ADD \"N\" VARCHAR(0)" },
        // An empty value, and a key with a blank before "=", map nothing.
        { "FB", "FB", "F", FieldType::ftFloat, 0, false, "",
            "ALTER TABLE \"CLIENTI\" ADD \"F\" Unknown" },
        { "FB", "FB", "D", FieldType::ftDate, 0, false, "CURRENT_DATE",
            "ALTER TABLE \"CLIENTI\" ADD \"D\" Unknown DEFAULT CURRENT_DATE" },
        // A default that is not a number is a literal, quotes doubled.
        { "FB", "FB", "Q", FieldType::ftInteger, 0, false, "1); DROP TABLE CLIENTI; --",
            "ALTER TABLE \"CLIENTI\" ADD \"Q\" INTEGER DEFAULT '1); DROP TABLE CLIENTI; --'" },
        { "FB", "FB", "Nome \"breve\"", FieldType::ftString, 20, false, "O'Neil",
            "ALTER TABLE \"CLIENTI\" ADD \"Nome \"\"breve\"\"\" VARCHAR(20) DEFAULT 'O''Neil'" },
        { "MYSQL", "MySQL", "Nota `x`", FieldType::ftString, 20, false, "a\\'b",
            "ALTER TABLE `CLIENTI` ADD `Nota ``x``` VARCHAR(20) DEFAULT 'a\\\\''b'" },
        // A mapping without a file of its own reads generic.txt; other placeholders stay.
        { "XYZ", "FB", "G", FieldType::ftString, 3, false, "",
            "ALTER TABLE \"CLIENTI\" ADD \"G\" CHAR(3) <PRECISION>" },
        { "XYZ", "FB", "G", FieldType::ftInteger, 0, false, "",
            "ALTER TABLE \"CLIENTI\" ADD \"G\" Unknown" },
    };
    for (const Case& c : cases) {
        // A new importer and sink for each case, so that a mapping loaded for one case cannot
        // answer for the next.
        EndpointFixture ep;
        LinesSink sink;
        ep.imp.ValueListEditor = &sink;
        ep.imp.MappingName = q(c.mapping);
        ep.imp.DriverID = q(c.driver);
        ep.imp.MasterDriver = q("CON");
        ep.imp.TableName = q("CLIENTI");
        EXPECT_EQ(
            ep.imp.GetAlterSQLTable(q(c.column), c.type, c.size, c.notNull, q(c.defaultValue)),
            q(c.text))
            << c.mapping << " " << c.column;
    }

    // No list control bound: no mapping at all. No generic map either: the read error.
    EndpointFixture ep;
    ep.imp.MappingName = q("FB");
    // Without a list control the result is empty even though FB.txt is there; binding the sink
    // below is all it takes to get the mapping.
    EXPECT_EQ(ep.imp.GetTypeMapping(FieldType::ftString), q(""));
    LinesSink sink;
    ep.imp.ValueListEditor = &sink;
    EXPECT_EQ(ep.imp.GetTypeMapping(FieldType::ftString), q("VARCHAR(<SIZE>)"));
    // All six lines of FB.txt reach the control, including the empty, the blank-led and the
    // repeated one; the rules about them apply at lookup, not on loading.
    EXPECT_EQ(sink.lines().size(), 6);
    EXPECT_EQ(ep.imp.GetTypeMapping(FieldType::ftInteger), q("INTEGER"));
    // XYZ has no file and now no generic.txt to fall back on, so the lookup must raise an error
    // instead of giving an empty type.
    QFile::remove(m + q("/generic.txt"));
    ep.imp.MappingName = q("XYZ");
    EXPECT_THROW(ep.imp.GetTypeMapping(FieldType::ftString), plat::FileError);
}

TEST(TImporterDdl, MappingSetLoadsAndExpandsTemplates)
{
    QTemporaryDir dir;
    const QString m = dir.path();
    MappingSet set;
    // The folder is still empty: with neither A.txt nor the fallback vuoto.txt, load answers false
    // rather than throwing.
    EXPECT_FALSE(set.load(q("A"), m));
    writeLines(m + q("/vuoto.txt"), { q("ftString=") });
    ASSERT_TRUE(set.load(q("A"), m));
    // vuoto.txt has the key but no value, so the result is the type's name followed directly by
    // the error text. Callers find an unmapped type by that text.
    EXPECT_EQ(
        set.columnType(FieldType::ftString, 5, 0, q("X")), q("ftStringErrore campo non mappato"));

    // <SIZE> stands twice in the first line to show that only its first occurrence is filled in
    // for a column type: size 5 gives VARCHAR(5), while the quoted '<SIZE>' stays.
    writeLines(m + q("/A.txt"),
        { q("ftString=VARCHAR(<SIZE>) CHECK (<FIELD> <> '<SIZE>')"),
            q("ftBCD=NUMERIC(<PRECISION>,<SIZE>)") });
    // In a template, unlike in a column type, <NAME> is replaced at every occurrence. <SEQNAME>
    // stays as text in the sequence template, although the trigger template does have it filled
    // in.
    writeLines(
        m + q("/A_SeqAutoInc.txt"), { q("CREATE SEQUENCE <NAME> /* <NAME> <TABLE> <SEQNAME> */") });
    writeLines(m + q("/A_index.txt"), { q("CREATE INDEX <NAME>"), q("ON <TABLE> (<FIELD>)") });
    writeLines(m + q("/A_SeqAutoIncSETVALUE.txt"),
        { q("<SCRIPT>"), q("SET GENERATOR <NAME> TO 0"), q("</SCRIPT>") });
    writeLines(m + q("/A_triggerAutoInc.txt"), { q("NEW.<FIELD> = NEXT VALUE FOR <SEQNAME>") });
    // A.txt now exists and takes the place of vuoto.txt. The templates are loaded along with it,
    // so they have to be written before this call.
    ASSERT_TRUE(set.load(q("A"), m));
    EXPECT_EQ(set.columnType(FieldType::ftString, 5, 0, q("\"X\"")),
        q("VARCHAR(5) CHECK (\"X\" <> '<SIZE>')"));
    // The arguments come as size, then precision: 2 and 18 give NUMERIC(18,2).
    EXPECT_EQ(set.columnType(FieldType::ftBCD, 2, 18, q("X")), q("NUMERIC(18,2)"));
    // After the kind come name, table, field and sequence name. The last argument picks the frame:
    // true puts the text between <SCRIPT> and </SCRIPT>, false ends it with a GO line.
    EXPECT_EQ(set.expand(MappingSet::SeqAutoInc, q("G_T"), q("T"), q("ID"), q("S"), true),
        (QStringList {
            q("<SCRIPT>"), q("CREATE SEQUENCE G_T /* G_T T <SEQNAME> */"), q("</SCRIPT>") }));
    EXPECT_EQ(set.expand(MappingSet::TriggerAutoInc, q("T_T"), q("T"), q("ID"), q("G_T"), false),
        (QStringList { q("NEW.ID = NEXT VALUE FOR G_T"), q("GO") }));
    // The two lines of the template become one statement, with a blank after each line, hence the
    // blank at the end of the expected text.
    EXPECT_EQ(set.expand(MappingSet::Index, q("I"), q("T"), q("A,B"), {}, false),
        (QStringList { q("CREATE INDEX I ON T (A,B) "), q("GO") }));
    // No template for the unique index was written; the result is then an empty line and GO, not
    // an empty list as for the sequence below.
    EXPECT_EQ(set.expand(MappingSet::IndexUnique, q("I"), q("T"), q("A"), {}, false),
        (QStringList { q(""), q("GO") }));
    // This template brings its own <SCRIPT> lines, so they are not added a second time, and its
    // lines stay separate.
    EXPECT_EQ(set.expand(MappingSet::SeqAutoIncSetValue, q("G"), q("T"), q("A"), {}, true),
        (QStringList { q("<SCRIPT>"), q("SET GENERATOR G TO 0"), q("</SCRIPT>") }));

    // A second set without a sequence template generates no sequence.
    writeLines(m + q("/B.txt"), { q("ftString=TEXT") });
    // Loading B has to forget the templates of A; otherwise the sequence text of A would be
    // generated for B. With no template the list is wholly empty, without even the <SCRIPT> frame.
    ASSERT_TRUE(set.load(q("B"), m));
    EXPECT_TRUE(set.expand(MappingSet::SeqAutoInc, q("G"), q("T"), q("A"), {}, true).isEmpty());
}

TEST(TImporterDdl, ShippedMappingFolderCoversEveryTypeOfEveryDriver)
{
    ScopedProgramDir program(shippedDataDir());
    for (const char* name : { "FB", "IB", "PG", "MYSQL", "SQLLite", "ODBC", "MSSQL", "MDB", "MSAC",
             "MEM", "CDS", "CDC", "XML", "JSON", "FBC", "generic" }) {
        MappingSet set;
        ASSERT_TRUE(set.load(q(name))) << name;
        // Runs over the ordinals instead of a written list, so a type added to the enumeration is
        // checked as well, as soon as GetDataType has a name for it.
        for (int t = 0; t < plat::fieldTypeCount; ++t) {
            const FieldType type = plat::fieldTypeFromOrdinal(t);
            if (TImporter::GetDataType(type) == q("ftunkow"))
                continue;
            // A failure here means that the named mapping file lacks a usable line for that type.
            EXPECT_FALSE(set.columnType(type, 10, 12, q("X")).contains(q("non mappato")))
                << name << " " << TImporter::GetDataType(type).toStdString();
        }
    }
    MappingSet empty;
    // An unknown name still loads from the shipped folder, but maps nothing. This also proves that
    // the error text searched for above does appear when a type is missing.
    ASSERT_TRUE(empty.load(q("NOSUCH")));
    EXPECT_TRUE(empty.columnType(FieldType::ftString, 1, 0, q("X")).contains(q("non mappato")));
}

// ---- The shipped sets on the real databases ----

struct Server {
    // Becomes the last part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* server; // test-server kind; nullptr for SQLite
    const char* driver;
    // Names the mapping file, which need not match the driver: SQLite goes with SQLLite, and MySQL
    // with MYSQL.
    const char* mapping;
};

// Lets googletest print the server's name in its messages instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Server& s)
{
    return os << s.name;
}

// What a column reads back as, coarsely: the families a database keeps apart.
char family(FieldType t)
{
    if (t == FieldType::ftBoolean)
        return 'B';
    // The order of the tests decides: a type that several of them accept gets the letter of the
    // first, so memo is asked before text and blob.
    if (plat::isMemoType(t))
        return 'M';
    if (plat::isTextType(t))
        return 'T';
    if (plat::isBlobType(t))
        return 'L';
    // A plain date is taken out before the general date and time test, which then tells only a
    // time ('t') from everything else ('S').
    if (t == FieldType::ftDate)
        return 'd';
    if (plat::isDateTimeType(t))
        return t == FieldType::ftTime ? 't' : 'S';
    switch (plat::valueKindOf(t)) {
    case plat::ValueKind::Integer:
        return 'I';
    // Float and currency kinds share a letter, so a decimal column passes with either. The scale
    // of ftBCD is compared separately in the test below.
    case plat::ValueKind::Float:
    case plat::ValueKind::Currency:
        return 'N';
    default:
        return '?';
    }
}

class DdlOnServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const Server& s = GetParam();
        m_conn.setDriverName(q(s.driver));
        if (s.server) {
            const auto settings = testsupport::serverSettings(q(s.server));
            // Has to leave SetUp when there are no settings, because the next lines dereference
            // them.
            SKIP_OR_FAIL_WITHOUT(settings, s.server);
            m_conn.setParamValue(q("Server"), settings->host);
            m_conn.setParamValue(q("Port"), QString::number(settings->port));
            m_conn.setParamValue(q("Database"), settings->database);
            m_conn.setParamValue(q("User_Name"), settings->user);
            m_conn.setParamValue(q("Password"), settings->password);
        } else {
            // SQLite gets a new file in the fixture's own folder. As m_dir is declared before
            // m_conn, the connection is destroyed before the folder is removed.
            m_conn.setParamValue(q("Database"), m_dir.filePath(q("ddl.db")));
        }
        m_conn.Open();
        // The blanks make every statement depend on quoting the table name. The random number, 0
        // to 99999, makes it unlikely that two runs on one server meet in the same table.
        m_table = q("Ddl t ") + QString::number(QRandomGenerator::global()->generate() % 100000);
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, when the connection was never opened and there
        // is nothing to drop.
        if (!m_conn.Connected())
            return;
        try {
            m_conn.ExecSQL(q("DROP TABLE ") + plat::quoteIdentifier(q(GetParam().driver), m_table));
        } catch (const plat::Error&) {
            // Not created: the test failed before.
        }
    }

    QTemporaryDir m_dir;
    plat::Connection m_conn;
    QString m_table;
};

TEST_P(DdlOnServer, CreateAndAlterTextsGiveTheColumnsAskedFor)
{
    const Server& s = GetParam();
    ScopedProgramDir program(shippedDataDir());
    MappingSet set;
    ASSERT_TRUE(set.load(q(s.mapping)));
    const plat::SqlSyntax syntax = plat::sqlSyntaxOf(q(s.driver));

    struct Column {
        const char* name;
        FieldType type;
        int size;
        bool notNull;
        const char* defaultValue;
        char family; // as read back; 0: the family of the type asked for
        const char* read; // the value a new row gets; nullptr: not checked
    };
    // These two columns go into the CREATE text by way of MappingSet; those in the next list are
    // added one by one with the importer's ALTER text.
    const Column created[] = {
        { "ID", FieldType::ftInteger, 0, true, "", 0, nullptr },
        { "Nome cliente", FieldType::ftWideString, 40, false, "", 0, nullptr },
    };
    // The first default holds both a quote and a backslash, the two characters whose escaping
    // differs between dialects. QTA needs its default: SQLite refuses to add a NOT NULL column
    // without one, and the INSERT below does not name it.
    const Column added[] = {
        { "Nota \"breve\"", FieldType::ftString, 30, false, "O'Neil \\ x", 0, "O'Neil \\ x" },
        { "QTA", FieldType::ftInteger, 0, true, "7", 0, "7" },
        { "Grande", FieldType::ftLargeint, 0, false, "", 0, nullptr },
        { "Piccolo", FieldType::ftSmallint, 0, false, "", 0, nullptr },
        { "Importo", FieldType::ftBCD, 2, false, "", 0, nullptr },
        { "Prezzo", FieldType::ftFloat, 0, false, "", 0, nullptr },
        { "Consegna", FieldType::ftDate, 0, false, "", 0, nullptr },
        { "Creato il", FieldType::ftDateTime, 0, false, "", 0, nullptr },
        { "Attivo", FieldType::ftBoolean, 0, false, "", 0, nullptr },
        { "Testo", FieldType::ftMemo, 0, false, "", 0, nullptr },
        { "Dati", FieldType::ftBlob, 0, false, "", 0, nullptr },
        { "Sigla", FieldType::ftFixedChar, 3, false, "", 0, nullptr },
    };

    QStringList columns;
    for (const Column& c : created) {
        // The name is quoted before it goes to columnType, because a mapping may repeat it through
        // <FIELD> inside the type, for example in a CHECK.
        const QString name = plat::quoteIdentifier(syntax, q(c.name));
        columns << name + u' ' + set.columnType(c.type, c.size, 0, name)
                + (c.notNull ? q(" NOT NULL") : QString());
    }
    const QString quotedTable = plat::quoteIdentifier(syntax, m_table);
    m_conn.ExecSQL(q("CREATE TABLE ") + quotedTable + q(" (") + columns.join(q(", "))
        + q(", PRIMARY KEY (") + plat::quoteIdentifier(syntax, q("ID")) + q("))"));

    EndpointFixture ep;
    LinesSink sink;
    ep.imp.ValueListEditor = &sink;
    ep.imp.Connection = &m_conn;
    ep.imp.MasterDriver = q("CON");
    ep.imp.MappingName = q(s.mapping);
    ep.imp.DriverID = q(s.driver);
    ep.imp.TableName = m_table;
    for (const Column& c : added) {
        const QString sql
            = ep.imp.GetAlterSQLTable(q(c.name), c.type, c.size, c.notNull, q(c.defaultValue));
        SCOPED_TRACE(sql.toStdString());
        // Stops at the first refused statement: with a column missing, the catalog would no longer
        // line up with the lists below.
        ASSERT_TRUE(ep.imp.AlterSQLTableText(sql));
        EXPECT_FALSE(ep.imp.QueryAlter);
    }

    const std::vector<plat::ColumnInfo> read = m_conn.fields(m_table);
    // Must hold before the loops index into read: 2 created and 12 added columns make 14.
    ASSERT_EQ(read.size(), std::size(created) + std::size(added));
    auto check = [&](const Column& c, const plat::ColumnInfo& info) {
        EXPECT_EQ(info.name, q(c.name));
        // A family of 0 in the table means the family of the requested type, so only a database
        // that reads back differently needs a letter.
        const char want = c.family ? c.family : family(c.type);
        EXPECT_EQ(family(info.dataType), want)
            << c.name << " read as " << plat::fieldTypeName(info.dataType).toStdString() << " ("
            << info.typeName.toStdString() << ")";
        if (plat::isSizedTextType(c.type)) {
            EXPECT_EQ(info.length, c.size) << c.name;
        }
        if (c.type == FieldType::ftBCD) {
            // A scale the catalog does not report counts as -1, which can never equal the 2 asked
            // for.
            EXPECT_EQ(info.scale.value_or(-1), c.size) << c.name;
        }
        EXPECT_EQ(info.nullable, !c.notNull) << c.name;
    };
    // One counter runs through both lists, since the catalog is expected to give the columns in
    // the order they were added.
    size_t i = 0;
    for (const Column& c : created)
        check(c, read[i++]);
    for (const Column& c : added)
        check(c, read[i++]);

    // The defaults are values: a new row takes them as written.
    m_conn.ExecSQL(q("INSERT INTO ") + quotedTable + q(" (")
        + plat::quoteIdentifier(syntax, q("ID")) + q(") VALUES (1)"));
    for (const Column& c : added) {
        if (!c.read)
            continue;
        EXPECT_EQ(m_conn
                      .ExecSQLScalar(q("SELECT ") + plat::quoteIdentifier(syntax, q(c.name))
                          + q(" FROM ") + quotedTable)
                      .toString(),
            q(c.read));
    }
}

// MariaDB is reached through the MySQL driver and mapping, but has a test-server kind of its own.
const Server kServers[] = {
    { "SQLite", nullptr, "SQLite", "SQLLite" },
    { "PostgreSQL", "PG", "PG", "PG" },
    { "MariaDB", "MARIADB", "MySQL", "MYSQL" },
    { "FB", "FB", "FB", "FB" },
};

INSTANTIATE_TEST_SUITE_P(Servers, DdlOnServer, ::testing::ValuesIn(kServers),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace timporterddltest
