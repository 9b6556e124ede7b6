// The table tools without their windows: the structure report as a table of structure pairs,
// the phase wizard over two SQLite databases (a duplicate name, unequal ticks, a created phase
// run and its destination read back), and the bulk export from SQLite, from a folder of
// delimited text and from PostgreSQL with schema-qualified and odd names, each format read
// back from the written files.

#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Error.h"
#include "platform/ui/ScriptedUi.h"
#include "project/core/RuleKind.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"
#include "project/core/tRegola.h"
#include "tools/core/TAutoFasiCore.h"
#include "tools/core/TExportCDCCore.h"
#include "tools/core/TableCompare.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tabletoolstest {

using plat::FieldType;
using testsupport::q;

namespace {

// One column for table(). The size is 0 for types without a length, such as ftInteger and ftDate,
// and a character count for text.
struct FieldSpec {
    const char* name;
    FieldType type;
    int size;
};

// Builds a table with a structure and no rows, which is enough for a comparison. The field
// definitions have to be complete before CreateDataSet, because the dataset is created from them.
std::unique_ptr<plat::MemTable> table(std::initializer_list<FieldSpec> fields)
{
    auto t = std::make_unique<plat::MemTable>();
    for (const FieldSpec& f : fields)
        t->FieldDefs().Add(QString::fromLatin1(f.name), f.type, f.size);
    t->CreateDataSet();
    return t;
}

// A file that cannot be opened gives an empty array, so a missing export shows up as a failed
// comparison with the expected bytes. The result alone does not tell a missing file from an empty
// one.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the statements in the order given, so a table must come before its inserts. The connection
// is local and ends with the call, which leaves the database file to whoever opens it next.
void sqlite(const QString& file, const QStringList& statements)
{
    plat::Connection c;
    c.setDriverName(q("SQLite"));
    c.setParamValue(q("Database"), file);
    c.Open();
    for (const QString& s : statements)
        c.ExecSQL(s);
}

// Gives each row as one string with its cells joined by colons, for example "1:Anna". Cells are
// not escaped, so test data with a colon in it would be ambiguous.
QStringList rows(const QString& file, const QString& sql)
{
    // A connection separate from the bench's, so the rows come from the database file and not from
    // a dataset the bench still holds.
    plat::Connection c;
    c.setDriverName(q("SQLite"));
    c.setParamValue(q("Database"), file);
    c.Open();
    QStringList out;
    for (const QVariantList& row : c.queryRows(sql)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << v.toString();
        out << cells.join(u':');
    }
    return out;
}

// A workbench's project with both endpoints on SQLite files of a folder.
struct Bench {
    // Both lists are attached before NewImport, so that the phase it makes appears in them:
    // phaseNames() starts with "Base" in the tests.
    Bench()
    {
        pm().SetComboImportazioni(&phases);
        pm().SetListBoxRegole(&rules);
        pm().NewImport(q("Base"));
    }
    // The body runs before any member is destroyed, so the manager lets go of the lists while both
    // it and they still exist.
    ~Bench()
    {
        pm().SetComboImportazioni(nullptr);
        pm().SetListBoxRegole(nullptr);
    }
    // Puts one side on a SQLite file: the kind first, then the database parameter, then Open, and
    // the table names last because they are read over the open connection.
    void onSqlite(TImporter& side, const QString& file)
    {
        side.SetActive(true);
        // ASSERT leaves only this helper, not its caller. Called from SetUp, a failure here still
        // makes GoogleTest skip the test body; called from a test body, the lines after the call
        // go on running.
        ASSERT_TRUE(host.chooseKind(side, q("SQLLite Native")));
        side.PathDatabase = file;
        side.PathDatabaseOld.clear();
        side.Connection->setParamValue(q("Database"), file);
        side.Connection->Open();
        side.GetTableNames();
    }
    TImportManager& pm() { return host.manager(); }
    QStringList phaseNames() const { return phases.items(); }

    // Members are built in this order and destroyed in reverse. The folders, the scripted user
    // interface and the two lists therefore exist before the host and outlive it; keep the host
    // below them.
    testsupport::ScopedFolders folders;
    plat::ScopedScriptedUi ui;
    ChoiceListModel phases;
    RuleListModel rules;
    ImportHost host;
    QTemporaryDir dir;
};

} // namespace

// ---- Structure report ----

TEST(TableCompare, ReportsEveryDifferenceOfAStructurePair)
{
    // An initializer_list only refers to its elements. Brace initialisation of this aggregate
    // gives the backing arrays the lifetime of cases, so the loop below can read them; filling the
    // members later by assignment would leave them dangling.
    const struct {
        const char* what;
        // The side whose fields are walked: the origin for Forward, the destination for Reverse. A
        // field found only in b gives no line, as DATA shows in the reciprocal case, which is why
        // a full report needs both passes.
        std::initializer_list<FieldSpec> a;
        std::initializer_list<FieldSpec> b;
        tablecompare::Direction direction;
        // The whole list is compared, so the order of the lines and the space at the end of the
        // ERR.02 and ERR.03 lines count too. In the CODICE pair the sizes, 20 and 30, differ as
        // well as the types, and only the type line is expected.
        QStringList lines;
    } cases[] = {
        { "names match without regard to case; a shorter text and a missing date",
            { { "ID", FieldType::ftInteger, 0 }, { "NOME", FieldType::ftString, 50 },
                { "DATA", FieldType::ftDate, 0 } },
            { { "id", FieldType::ftInteger, 0 }, { "NOME", FieldType::ftString, 40 } },
            tablecompare::Direction::Forward,
            { q("[ERR.03]NOME Different Size "), q("[ERR.01 not found in dest]DATA ftDate 0") } },
        { "the reciprocal pass names the destination's field and the origin as missing it",
            { { "id", FieldType::ftInteger, 0 }, { "NOME", FieldType::ftString, 40 },
                { "CAP", FieldType::ftString, 5 } },
            { { "ID", FieldType::ftInteger, 0 }, { "NOME", FieldType::ftString, 50 },
                { "DATA", FieldType::ftDate, 0 } },
            tablecompare::Direction::Reverse,
            { q("[ERR.03]NOME Different Size "), q("[ERR.01 not found in org]CAP ftString 5") } },
        { "text against wide text of one size is a type line, never a size line",
            { { "CODICE", FieldType::ftString, 20 } },
            { { "codice", FieldType::ftWideString, 30 } }, tablecompare::Direction::Forward,
            { q("[ERR.02]CODICE Different DataType ") } },
        { "a missing text field gives its type name and size",
            { { "CODICE", FieldType::ftString, 20 } }, { { "ALTRO", FieldType::ftString, 20 } },
            tablecompare::Direction::Forward,
            { q("[ERR.01 not found in dest]CODICE ftString 20") } },
        { "identical structures give nothing",
            { { "ID", FieldType::ftLargeint, 0 }, { "NOTE", FieldType::ftWideMemo, 0 } },
            { { "ID", FieldType::ftLargeint, 0 }, { "NOTE", FieldType::ftWideMemo, 0 } },
            tablecompare::Direction::Forward, {} },
    };
    for (const auto& c : cases) {
        const auto a = table(c.a);
        const auto b = table(c.b);
        EXPECT_EQ(tablecompare::compare(*a, *b, c.direction), c.lines) << c.what;
    }
}

TEST(TableCompare, FilterKeepsNamesHoldingTheTextInAnyCase)
{
    const QStringList names = { q("CLIENTI"), q("Clienti_old"), q("ANAGRAFICA_CLI"), q("ORDINI") };
    // The match may be anywhere in the name, as in ANAGRAFICA_CLI, and the kept names stay in
    // their original order.
    EXPECT_EQ(tablecompare::filtered(names, q("cli")),
        QStringList({ q("CLIENTI"), q("Clienti_old"), q("ANAGRAFICA_CLI") }));
    // An empty filter text keeps every name.
    EXPECT_EQ(tablecompare::filtered(names, QString()), names);
    // 125 characters, the hyphen and 124 characters make 250, which phaseName cuts to 200.
    EXPECT_EQ(tablecompare::phaseName(QString(125, u'o'), QString(124, u'd')).size(), 200);
}

// ---- Phase wizard ----

class PhaseWizard : public ::testing::Test {
protected:
    // The files are filled before the sides are opened, since onSqlite reads the table names at
    // once. The two databases spell their tables in different case, so a name in a result tells
    // which side it came from.
    void SetUp() override
    {
        org = b.dir.filePath(q("org.sqlite"));
        dest = b.dir.filePath(q("dest.sqlite"));
        sqlite(org,
            { q("CREATE TABLE CLIENTI (ID INTEGER PRIMARY KEY, NOME VARCHAR(40))"),
                q("INSERT INTO CLIENTI VALUES (1, 'Anna'), (2, 'Bruno')"),
                q("CREATE TABLE ORDINI (ID INTEGER PRIMARY KEY, NUM INTEGER)") });
        // Row 9 is there to be removed: its key matches no origin row, so it would survive a run
        // that only added or updated rows.
        sqlite(dest,
            { q("CREATE TABLE clienti (ID INTEGER PRIMARY KEY, NOME VARCHAR(40))"),
                q("INSERT INTO clienti VALUES (9, 'Vecchio')"),
                q("CREATE TABLE ordini (ID INTEGER PRIMARY KEY, NUM INTEGER)") });
        b.onSqlite(b.host.origin(), org);
        b.onSqlite(b.host.destination(), dest);
    }
    Bench b;
    QString org;
    QString dest;
};

TEST_F(PhaseWizard, MakesOnePhasePerPairThatEmptiesItsDestinationWhenRun)
{
    TAutoFasiCore wizard(b.pm(), b.host.origin(), b.host.destination());
    EXPECT_EQ(
        tablecompare::tableNames(b.host.origin()), QStringList({ q("CLIENTI"), q("ORDINI") }));
    QStringList told;
    wizard.OnPair = [&](const QString& o, const QString& d) { told << o + u'>' + d; };
    // The two lists are paired by position, and the phases come in the order of the ticks, here
    // ORDINI first although the table list has CLIENTI first.
    const TAutoFasiCore::Outcome out
        = wizard.CreaFasi({ q("ORDINI"), q("CLIENTI") }, { q("ordini"), q("clienti") });
    EXPECT_FALSE(out.countsDiffer);
    EXPECT_TRUE(out.error.isEmpty()) << out.error.toStdString();
    EXPECT_EQ(out.created, QStringList({ q("ORDINI-ordini"), q("CLIENTI-clienti") }));
    EXPECT_EQ(told, QStringList({ q("ORDINI>ordini"), q("CLIENTI>clienti") }));
    EXPECT_EQ(b.phaseNames(), QStringList({ q("Base"), q("ORDINI-ordini"), q("CLIENTI-clienti") }));
    // The last one is current, with its tables open and its one rule.
    EXPECT_EQ(b.host.origin().GetTableName(), q("CLIENTI"));
    EXPECT_EQ(b.host.destination().GetTableName(), q("clienti"));
    // ASSERT, because the next lines read the first rule and would have nothing to read from an
    // empty list.
    ASSERT_EQ(b.rules.Count(), 1);
    const tRegola* rule = b.pm().RegolaAt(0);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->Tipo, kindNumber(RuleKind::EmptyDestination));
    EXPECT_EQ(rule->Colore, plat::clRed);
    EXPECT_EQ(rule->Origine, q("Empty Table"));

    // The phase run: the old destination row goes, the origin's rows come.
    b.pm().AddRegola(q("ID"), q("ID"), QString(), false);
    // With ID and NOME mapped after the rule that empties the table, the current phase
    // CLIENTI-clienti has all it needs to copy both columns.
    b.pm().AddRegola(q("NOME"), q("NOME"), QString(), false);
    b.pm().Importa(false, false, nullptr);
    // A failed run is reported through RunFailed and RunError, so it is checked before the rows;
    // otherwise only a puzzling difference in the data would show.
    ASSERT_FALSE(b.pm().RunFailed) << b.pm().RunError.toStdString();
    // Exactly two rows prove both halves of the run. Without the emptying, "9:Vecchio" would
    // follow as a third.
    EXPECT_EQ(rows(dest, q("SELECT ID, NOME FROM clienti ORDER BY ID")),
        QStringList({ q("1:Anna"), q("2:Bruno") }));

    // The same pairs again: every name is a phase already, nothing is added.
    const TAutoFasiCore::Outcome again
        = wizard.CreaFasi({ q("ORDINI"), q("CLIENTI") }, { q("ordini"), q("clienti") });
    EXPECT_TRUE(again.created.isEmpty());
    EXPECT_EQ(again.skipped, QStringList({ q("ORDINI-ordini"), q("CLIENTI-clienti") }));
    // Base and the two phases of the first call.
    EXPECT_EQ(b.phaseNames().size(), 3);
}

TEST_F(PhaseWizard, UnequalTicksMakeNothing)
{
    TAutoFasiCore wizard(b.pm(), b.host.origin(), b.host.destination());
    // Two origin tables against one destination table. The counts are compared before any pair is
    // made, so not even the ORDINI pair that could be matched becomes a phase.
    const TAutoFasiCore::Outcome out
        = wizard.CreaFasi({ q("ORDINI"), q("CLIENTI") }, { q("ordini") });
    EXPECT_TRUE(out.countsDiffer);
    EXPECT_EQ(b.phaseNames(), QStringList({ q("Base") }));
    // Two empty lists have equal counts and simply give no pairs.
    EXPECT_TRUE(wizard.CreaFasi({}, {}).created.isEmpty());
}

TEST_F(PhaseWizard, APairThatFailsLeavesNoPhaseBehind)
{
    TAutoFasiCore wizard(b.pm(), b.host.origin(), b.host.destination());
    // The hook stands in for a table that fails to open. The wizard catches the plat::Error and
    // hands its text back in the outcome, so CreaFasi returns normally.
    wizard.OnPair = [](const QString& o, const QString&) {
        if (o == QLatin1String("ORDINI"))
            throw plat::Error(q("cannot open"));
    };
    // The third pair would get a name of its own, CLIENTI-ordini, so its absence from the results
    // shows that the wizard stops at the first failure and does not merely skip a duplicate. The
    // pair finished before the failure stays.
    const TAutoFasiCore::Outcome out = wizard.CreaFasi(
        { q("CLIENTI"), q("ORDINI"), q("CLIENTI") }, { q("clienti"), q("ordini"), q("ordini") });
    EXPECT_EQ(out.created, QStringList({ q("CLIENTI-clienti") }));
    EXPECT_EQ(out.failedPair, q("ORDINI-ordini"));
    EXPECT_EQ(out.error, q("cannot open"));
    EXPECT_EQ(b.phaseNames(), QStringList({ q("Base"), q("CLIENTI-clienti") }));
}

// Every pair opened in turn and compared both ways; the tables open before are open again.
TEST_F(PhaseWizard, PairsAreComparedInTurnAndTheTablesBeforeComeBack)
{
    // CAP now exists only in the destination, so a line about it can come only from a reverse
    // pass.
    sqlite(dest, { q("ALTER TABLE clienti ADD COLUMN CAP VARCHAR(5)") });
    b.host.destination().GetTableNames();
    b.host.origin().OpenTable(q("ORDINI"), nullptr, 0, true);
    // The last pair compared is ORDINI with clienti. Opening ordini here makes the final check
    // meaningful: the destination would stand on clienti if the earlier table were not opened
    // again.
    b.host.destination().OpenTable(q("ordini"), nullptr, 0, true);
    QStringList lines;
    QList<int> positions;
    // The flag asks for both directions. The callback runs once per pair, with a position counted
    // from 1 and the lines of both passes together, so two pairs give positions 1 and 2 but four
    // headings.
    tablecompare::pairsReport(b.host.origin(), b.host.destination(), { q("CLIENTI"), q("ORDINI") },
        { q("clienti"), q("clienti") }, true, [&](int at, const QStringList& pair) {
            positions << at;
            lines << pair;
        });
    EXPECT_EQ(positions, QList<int>({ 1, 2 }));
    QStringList headings;
    for (const QString& l : lines)
        if (l.startsWith(q("Check..")))
            headings << l;
    EXPECT_EQ(headings,
        QStringList({ q("Check..CLIENTI Vs. clienti"), q("Check..clienti Vs. CLIENTI"),
            q("Check..ORDINI Vs. clienti"), q("Check..clienti Vs. ORDINI") }));
    // CAP is missing from the origin in both reverse passes, NUM from the destination.
    EXPECT_EQ(lines.filter(q("[ERR.01 not found in org]CAP ")).size(), 2)
        << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(q("[ERR.01 not found in dest]NUM ftInteger 0")));
    // Guards against a reverse line worded as a forward one: CAP is present in the destination and
    // must not be reported as missing there.
    EXPECT_EQ(lines.filter(q("not found in dest]CAP")).size(), 0);
    EXPECT_EQ(b.host.origin().GetTableName(), q("ORDINI"));
    EXPECT_EQ(b.host.destination().GetTableName(), q("ordini"));
}

TEST(TableCompare, TheReportIsSavedAsUtf8WithCrLf)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(q("report.txt"));
    tablecompare::saveReport(file, { q("Check Città"), q("[ERR.03]NOME Different Size ") });
    // The accented letter becomes the two bytes C3 A0. There is no byte order mark at the start,
    // the last line also ends with CR LF, and the space at the end of a line is kept.
    EXPECT_EQ(readFile(file), QByteArray("Check Citt\xC3\xA0\r\n[ERR.03]NOME Different Size \r\n"));
}

// ---- Bulk export ----

namespace {

// The files of a folder, by name.
QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The table is given no field definitions, so the structure has to come from the file as well as
// the rows. Reading back therefore checks both.
QStringList memRows(const QString& file)
{
    plat::MemTable t;
    t.LoadFromFile(file);
    QStringList out;
    for (t.First(); !t.Eof(); t.Next()) {
        QStringList cells;
        for (plat::Field* f : t.Fields())
            cells << f->AsString();
        out << cells.join(u':');
    }
    return out;
}

// Gives each object as "key=value" cells. QJsonObject keeps its keys sorted, so the result does
// not depend on the order in which the export wrote them. Text that does not parse gives an empty
// list, which then fails the comparison.
QStringList jsonRows(const QString& file, bool tableObject)
{
    QByteArray bytes = readFile(file);
    // The mark is optional here: the three bytes are dropped if they are present, and a file
    // without them is read as it is.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // One format wraps the rows in an object under the key "Table"; the other has the array at the
    // root.
    const QJsonArray array = tableObject ? doc.object().value(q("Table")).toArray() : doc.array();
    QStringList out;
    for (const QJsonValue& v : array) {
        QStringList cells;
        const QJsonObject o = v.toObject();
        // Converting to text hides the JSON type: the number 1 and the string "1" both read as
        // "ID=1".
        for (auto it = o.begin(); it != o.end(); ++it)
            cells << it.key() + u'=' + it.value().toVariant().toString();
        out << cells.join(u':');
    }
    return out;
}

} // namespace

// The exports go to a folder apart from the bench's own, which holds the source databases, so a
// listing of it shows exported files alone.
class BulkExport : public ::testing::Test {
protected:
    Bench b;
    QTemporaryDir out;
};

TEST_F(BulkExport, EveryFormatFromSqliteReadsBack)
{
    const QString db = b.dir.filePath(q("e.sqlite"));
    // The second name holds both the CSV separator and the CSV delimiter, so it reads back
    // correctly only if the field is quoted and its inner quotes are doubled.
    sqlite(db,
        { q("CREATE TABLE CLIENTI (ID INTEGER, NOME VARCHAR(40))"),
            q("INSERT INTO CLIENTI VALUES (1, 'Anna'), (2, 'Bruno; \"B\"')"),
            q("CREATE TABLE VUOTA (ID INTEGER)") });
    b.onSqlite(b.host.origin(), db);
    TExportCDCCore core(b.host.origin());
    ASSERT_EQ(core.TableNames(), QStringList({ q("CLIENTI"), q("VUOTA") }));
    for (int format = 0; format < 5; ++format) {
        // A folder for each format, so that the listing below can demand exactly one file.
        const QString folder = out.filePath(QString::number(format));
        QDir().mkpath(folder);
        TExportCDCCore::Options o;
        o.format = format;
        o.extension = TExportCDCCore::extensionOf(format);
        o.folder = folder;
        const TExportCDCCore::Result r = core.Export(core.TableNames(), o);
        // The empty table gives no file.
        EXPECT_EQ(r.skipped, QStringList({ q("VUOTA") })) << format;
        // ASSERT, because the checks that follow read this very file.
        ASSERT_EQ(filesOf(folder), QStringList({ q("CLIENTI.") + o.extension })) << format;
        const QString file = QDir(folder).filePath(q("CLIENTI.") + o.extension);
        switch (format) {
        case TExportCDCCore::fmtClientDataSet:
        case TExportCDCCore::fmtMemTable:
            EXPECT_EQ(memRows(file), QStringList({ q("1:Anna"), q("2:Bruno; \"B\"") }));
            break;
        case TExportCDCCore::fmtCsv:
            // Numbers stand bare and text is quoted. Bruno; "B" has each inner quote doubled and
            // is then enclosed, which gives three quotes at the end.
            EXPECT_EQ(
                readFile(file), "\"ID\";\"NOME\"\r\n1;\"Anna\"\r\n2;\"Bruno; \"\"B\"\"\"\r\n");
            break;
        // The formats left over are the two JSON ones, told apart by whether the rows sit inside
        // an outer object.
        default:
            EXPECT_EQ(jsonRows(file, format == TExportCDCCore::fmtJsonTable),
                QStringList({ q("ID=1:NOME=Anna"), q("ID=2:NOME=Bruno; \"B\"") }))
                << format;
        }
    }
}

TEST_F(BulkExport, CsvOptionsAndTheStructureOnly)
{
    const QString db = b.dir.filePath(q("e.sqlite"));
    sqlite(db,
        { q("CREATE TABLE T (A INTEGER, B VARCHAR(9))"), q("INSERT INTO T VALUES (1, 'x')"),
            q("CREATE TABLE E (C INTEGER)") });
    b.onSqlite(b.host.origin(), db);
    TExportCDCCore core(b.host.origin());
    TExportCDCCore::Options o;
    o.format = TExportCDCCore::fmtCsv;
    o.extension = q("CSV");
    o.folder = out.path();
    o.separator.clear();
    o.delimiter.clear();
    // Export takes the options by reference and writes the defaults into them, so the caller's own
    // object is what the next checks look at.
    core.Export({ q("T") }, o);
    // The empty boxes are filled with the defaults.
    EXPECT_EQ(o.separator, q(";"));
    EXPECT_EQ(o.delimiter, q("\""));
    EXPECT_EQ(readFile(out.filePath(q("T.CSV"))), "\"A\";\"B\"\r\n1;\"x\"\r\n");

    o.structureOnly = true;
    // Without this the empty table E would be skipped, as VUOTA is in the test above, and there
    // would be no E.CSV to read.
    o.onlyWithData = false;
    o.separator = q("|");
    core.Export({ q("T"), q("E") }, o);
    // T.CSV was written by the first export too, so a lone heading line shows that the file is
    // replaced and not appended to. The heading is expected with a semicolon although the
    // separator is now a bar: structure-only output does not follow that option.
    EXPECT_EQ(readFile(out.filePath(q("T.CSV"))), "\"A\";\"B\"\r\n");
    EXPECT_EQ(readFile(out.filePath(q("E.CSV"))), "\"C\"\r\n");
}

TEST_F(BulkExport, AFolderOfDelimitedTextExportsEachFile)
{
    const QString src = b.dir.filePath(q("src"));
    QDir().mkpath(src);
    // The second file has only a heading line, so it counts as a table without rows.
    for (const auto& [name, text] : { std::pair { "anagrafica.csv", "ID;NOME\r\n1;Anna\r\n" },
             std::pair { "Vuoto.csv", "ID;NOME\r\n" } }) {
        // The file object ends with each turn of the loop, which closes it and puts the text on
        // disk before the folder is listed.
        QFile f(QDir(src).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    TImporter& org = b.host.origin();
    org.SetActive(true);
    ASSERT_TRUE(b.host.chooseKind(org, q("CSV,TXT")));
    // For this kind the path is the folder itself and each file in it is a table, so there is no
    // connection to open.
    org.PathDatabase = src;
    org.PathDatabaseOld.clear();
    org.GetTableNames();
    TExportCDCCore core(org);
    // The names come in upper case whatever the case on disk. The export is given these names and
    // still finds the files, as the row read back at the end shows.
    ASSERT_EQ(core.TableNames(), QStringList({ q("ANAGRAFICA.CSV"), q("VUOTO.CSV") }));
    TExportCDCCore::Options o;
    o.format = TExportCDCCore::fmtMemTable;
    o.extension = q("BIN");
    o.folder = out.path();
    const TExportCDCCore::Result r = core.Export(core.TableNames(), o);
    EXPECT_EQ(r.skipped, QStringList({ q("VUOTO.CSV") }));
    // The source extension belongs to the table name, so the export's extension is added after it
    // and does not replace it.
    ASSERT_EQ(filesOf(out.path()), QStringList({ q("ANAGRAFICA.CSV.BIN") }));
    EXPECT_EQ(memRows(out.filePath(q("ANAGRAFICA.CSV.BIN"))), QStringList({ q("1:Anna") }));
}

TEST_F(BulkExport, FileNamesStayInTheFolderAndNeverMeet)
{
    TExportCDCCore core(b.host.origin());
    // Collects the names handed out so far and is shared by all the cases, so their order matters:
    // the last two get "~2" only because an earlier case took the name.
    QStringList taken;
    const QString folder = out.path();
    const struct {
        const char* table;
        const char* file;
    } cases[] = {
        { "dbo.Clienti", "dbo.Clienti.CSV" },
        { "vendite.Clienti", "vendite.Clienti.CSV" },
        { "\"odd/../../name\"", "odd_.._.._name.CSV" },
        { "..", "_...CSV" },
        { "odd_.._.._name", "odd_.._.._name~2.CSV" },
        { "DBO.CLIENTI", "DBO.CLIENTI~2.CSV" },
    };
    // The quotes are dropped and each slash becomes an underscore, so "odd/../../name" turns into
    // odd_.._.._name and cannot climb out of the folder. A plain table of that very name then gets
    // "~2". The name ".." gets an underscore in front. DBO.CLIENTI collides with dbo.Clienti
    // because case is ignored, as some file systems do, but it keeps its own spelling.
    for (const auto& c : cases) {
        const QString file = core.FileNameFor(folder, q(c.table), q("CSV"), &taken);
        EXPECT_EQ(file, QDir(folder).filePath(q(c.file))) << c.table;
    }
}

// Tables of other schemas come qualified: two tables of one name in two schemas, and a name
// that needs quotes, each read with its quoted name into a file of its own.
TEST_F(BulkExport, PostgresTablesWithSchemasAndOddNames)
{
    const auto pg = testsupport::serverSettings(q("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    TImporter& org = b.host.origin();
    org.SetActive(true);
    ASSERT_TRUE(b.host.chooseKind(org, q("PostgreSQL Native")));
    plat::Connection& c = *org.Connection;
    c.setParamValue(q("Server"), pg->host);
    c.setParamValue(q("Port"), QString::number(pg->port));
    c.setParamValue(q("Database"), pg->database);
    c.setParamValue(q("User_Name"), pg->user);
    c.setParamValue(q("Password"), pg->password);
    c.Open();
    // A random suffix keeps runs that share a server apart. The hexadecimal digits are lower case
    // and follow a letter, so the schema names work unquoted and PostgreSQL's case folding leaves
    // them unchanged.
    const QString id = QString::number(QRandomGenerator::global()->generate(), 16);
    const QString s1 = q("exa") + id;
    const QString s2 = q("exb") + id;
    // Drops the schemas when the test body ends, even if a failed ASSERT or an exception ends it
    // early. It is set up before the first CREATE, hence IF EXISTS; CASCADE takes the tables
    // along. The connection belongs to the fixture and outlives it.
    struct Drop {
        plat::Connection& c;
        QStringList schemas;
        ~Drop()
        {
            for (const QString& s : schemas)
                c.ExecSQL(q("DROP SCHEMA IF EXISTS ") + s + q(" CASCADE"));
        }
    } drop { c, { s1, s2 } };
    for (const QString& s : { s1, s2 }) {
        c.ExecSQL(q("CREATE SCHEMA ") + s);
        c.ExecSQL(q("CREATE TABLE %1.clienti (id integer, nome varchar(20))").arg(s));
        // arg() replaces both places, so the row holds the name of its own schema and the exported
        // file shows which of the two tables was read.
        c.ExecSQL(q("INSERT INTO %1.clienti VALUES (1, '%1')").arg(s));
    }
    c.ExecSQL(q("CREATE TABLE %1.\"Odd Name; x\" (id integer)").arg(s1));
    c.ExecSQL(q("INSERT INTO %1.\"Odd Name; x\" VALUES (7)").arg(s1));
    // Schema-qualified names in SQL form, with the quotes already around the odd one. Export gets
    // them directly, without a table listing first.
    const QStringList tables
        = { s1 + q(".clienti"), s2 + q(".clienti"), s1 + q(".\"Odd Name; x\"") };
    TExportCDCCore::Options o;
    o.format = TExportCDCCore::fmtCsv;
    o.extension = q("CSV");
    o.folder = out.path();
    TExportCDCCore(org).Export(tables, o);
    // The listing is sorted with case: "Odd" comes before "clienti" because capitals sort first,
    // and the exa schema comes before exb. The quotes are gone from the file name, while the
    // spaces and the semicolon stay.
    EXPECT_EQ(filesOf(out.path()),
        QStringList({ s1 + q(".Odd Name; x.CSV"), s1 + q(".clienti.CSV"), s2 + q(".clienti.CSV") }))
        << filesOf(out.path()).join(u',').toStdString();
    for (const QString& s : { s1, s2 })
        EXPECT_EQ(readFile(out.filePath(s + q(".clienti.CSV"))),
            "\"id\";\"nome\"\r\n1;\"" + s.toUtf8() + "\"\r\n");
    EXPECT_EQ(readFile(out.filePath(s1 + q(".Odd Name; x.CSV"))), "\"id\"\r\n7\r\n");
}

} // namespace tabletoolstest
