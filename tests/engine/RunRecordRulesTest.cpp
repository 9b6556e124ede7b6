// The record-level rules in whole phase runs from a delimited origin: the key update in its
// four modes and over the destination on SQLite and PostgreSQL, secondary links when the key
// misses, lookups (composite keys, missing keys, discards, sub-rules, a missing lookup
// table) and the new-field rules of a project when it is opened.

#include "RunBench.h"

#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/TImporter.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "project/core/RuleListModel.h"

#include <ostream>

using namespace runtest;

namespace runrecordrulestest {

namespace {

const QChar k1(0x0001);
const QChar k4(0x0004);

const DbKind kDbKinds[] = { kSqlite, kPostgres, kMariaDb, kFirebird };

// A delimited origin into a table of the database kind; destination rows are written before
// the table is opened.
class DbRun : public RunTest {
protected:
    bool start(const DbKind& k, const char* columns)
    {
        if (k.server) {
            settings = testsupport::serverSettings(qs(k.server));
            if (!settings)
                return false;
        }
        table = std::make_unique<ScratchTable>(qs(k.driver), db, settings, qs(columns));
        kind = k;
        return true;
    }
    void open(const QByteArray& csv, std::initializer_list<const char*> destRows = {})
    {
        for (const char* row : destRows)
            table->exec(qs("INSERT INTO ") + table->quoted() + qs(" VALUES (") + qs(row) + qs(")"));
        writeFile("clienti.csv", csv);
        org.csv(dir.path(), qs("CLIENTI.CSV"));
        dest.database(kind.caption, db, settings, table->name, 0);
    }
    void run()
    {
        pm.Importa(false, false, nullptr);
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    }

    QString db = path("dest.sqlite");
    DbKind kind {};
    std::optional<testsupport::ServerSettings> settings;
    std::unique_ptr<ScratchTable> table;
};

const char* kKeyColumns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40)";

// Key update over the origin: each origin record looked up in the destination by ID.
struct KeyCase {
    const char* name;
    const char* mode;
    const char* append;
    QStringList ids, names, cities;
    // Every record read is counted: a record without a counterpart to act on is skipped.
    int processed, inserted, updated, deleted, discarded, skipped;
    const char* logPrefix; // the numbered line of the first counterpart, or nullptr
};

class KeyUpdateOverOrigin : public DbRun,
                            public ::testing::WithParamInterface<std::tuple<DbKind, KeyCase>> { };

TEST_P(KeyUpdateOverOrigin, ActsOnTheCounterpartOnly)
{
    const auto& [k, c] = GetParam();
    if (!start(k, kKeyColumns))
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    open("ID;NOME;CITTA\r\n1;Anna;Milano\r\n3;Carla;Bari\r\n",
        { "1, 'Anna', NULL", "2, 'Bruno', 'Pisa'" });
    copy("ID", "ID");
    copy("NOME", "NOME");
    copy("CITTA", "CITTA");
    rule(kindNumber(RuleKind::KeyUpdate), " ", " ",
        params({ qs("ID"), qs("ID"), qs(c.mode), qs(c.append), qs("1") }));
    run();

    EXPECT_EQ(table->column("ID", "ID"), c.ids) << text().toStdString();
    EXPECT_EQ(table->column("NOME", "ID"), c.names);
    EXPECT_EQ(table->column("COALESCE(CITTA, '-')", "ID"), c.cities);
    EXPECT_EQ(pm.LastRunCounts.processed, c.processed);
    EXPECT_EQ(pm.LastRunCounts.inserted, c.inserted);
    EXPECT_EQ(pm.LastRunCounts.updated, c.updated);
    EXPECT_EQ(pm.LastRunCounts.deleted, c.deleted);
    EXPECT_EQ(pm.LastRunCounts.discarded, c.discarded);
    EXPECT_EQ(pm.LastRunCounts.skipped, c.skipped);
    if (c.logPrefix) {
        EXPECT_EQ(linesStarting(qs(c.logPrefix)).size(), 1) << text().toStdString();
    }
    EXPECT_TRUE(linesStarting(qs("[P1] Record scartato")).isEmpty()) << text().toStdString();
}

const KeyCase kKeyCases[] = {
    KeyCase { "Update", "0", "0", list({ "1", "2" }), list({ "Anna", "Bruno" }),
        list({ "Milano", "Pisa" }), 2, 0, 1, 0, 0, 1, "Aggiornamento record dest.N." },
    KeyCase { "UpdateAndAppend", "0", "1", list({ "1", "2", "3" }),
        list({ "Anna", "Bruno", "Carla" }), list({ "Milano", "Pisa", "Bari" }), 2, 1, 1, 0, 0, 0,
        "Aggiornamento record dest.N." },
    // Only the empty fields of the counterpart are filled.
    KeyCase { "OnlyEmpty", "1", "0", list({ "1", "2" }), list({ "Anna", "Bruno" }),
        list({ "Milano", "Pisa" }), 2, 0, 1, 0, 0, 1, "Aggiornamento record dest.N." },
    // Nothing to update and nothing to add: no record is read.
    KeyCase { "Ignore", "2", "0", list({ "1", "2" }), list({ "Anna", "Bruno" }),
        list({ "-", "Pisa" }), 0, 0, 0, 0, 0, 0, nullptr },
    // A deleted record counts once, as deleted (not as discarded too).
    KeyCase { "Delete", "3", "0", list({ "2" }), list({ "Bruno" }), list({ "Pisa" }), 2, 0, 0, 1, 0,
        1, "Cancellati: 1" },
};

INSTANTIATE_TEST_SUITE_P(Modes, KeyUpdateOverOrigin,
    ::testing::Combine(::testing::ValuesIn(kDbKinds), ::testing::ValuesIn(kKeyCases)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

class KeyUpdateOverDestination : public DbRun, public ::testing::WithParamInterface<DbKind> { };

TEST_P(KeyUpdateOverDestination, UpdateTakesTheFoundOriginRecordsValues)
{
    if (!start(GetParam(), kKeyColumns))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    open("ID;NOME;CITTA\r\n3;Carla;Bari\r\n1;Anna;Milano\r\n",
        { "1, 'Anna', 'Roma'", "2, 'Bruno', 'Pisa'" });
    copy("CITTA", "CITTA");
    rule(kindNumber(RuleKind::KeyUpdate), " ", " ",
        params({ qs("ID"), qs("ID"), qs("0"), qs("0"), qs("0") }));
    run();
    EXPECT_EQ(table->column("CITTA", "ID"), list({ "Milano", "Pisa" }));
    EXPECT_EQ(pm.LastRunCounts.updated, 1);
    // The walk reads the destination's records: the one without an origin record is skipped.
    EXPECT_EQ(pm.LastRunCounts.processed, 2);
    EXPECT_EQ(pm.LastRunCounts.skipped, 1);
}

TEST_P(KeyUpdateOverDestination, DeleteDoesNotSkipTheRecordAfterADeletedOne)
{
    if (!start(GetParam(), kKeyColumns))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    open("ID;NOME;CITTA\r\n1;A;X\r\n2;B;Y\r\n4;D;W\r\n",
        { "1, 'A', 'X'", "2, 'B', 'Y'", "3, 'C', 'Z'", "4, 'D', 'W'" });
    rule(kindNumber(RuleKind::KeyUpdate), " ", " ",
        params({ qs("ID"), qs("ID"), qs("3"), qs("0"), qs("0") }));
    run();
    EXPECT_EQ(table->column("ID", "ID"), list({ "3" }));
    EXPECT_EQ(pm.LastRunCounts.deleted, 3);
    EXPECT_EQ(linesStarting(qs("Cancellati: ")),
        list({ "Cancellati: 1", "Cancellati: 2", "Cancellati: 3" }));
}

// The secondary links are tried in order when the key misses; the first that finds the
// origin record gives the values, and a destination record no link finds is left alone.
TEST_P(KeyUpdateOverDestination, SecondaryLinksFindWhatTheKeyMisses)
{
    if (!start(GetParam(),
            "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40), "
            "CF VARCHAR(16)"))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    open("ID;NOME;CITTA;CODFISC\r\n1;Anna;Milano;AAA\r\n7;Bruno;Pisa;BBB\r\n8;Carla;Bari;CCC\r\n",
        { "1, 'Anna', 'Roma', 'AAA'", "2, 'B.', 'Torino', 'BBB'", "3, 'Carla', 'Lecce', 'ZZZ'" });
    copy("CITTA", "CITTA");
    // Record 2: the key and the first link (NOME) miss, the second (CODFISC -> CF) finds.
    // Record 3: the first link finds Carla, so the second is not tried.
    const int keys = rule(kindNumber(RuleKind::KeyUpdate), " ", " ",
        params({ qs("ID"), qs("ID"), qs("0"), qs("0"), qs("0") }));
    pm.MapRegole[keys].Origine = qs("NOME -> NOME") + k1 + qs("CODFISC -> CF");
    run();
    EXPECT_EQ(table->column("CITTA", "ID"), list({ "Milano", "Pisa", "Bari" }))
        << text().toStdString();
    EXPECT_EQ(table->column("ID", "ID"), list({ "1", "2", "3" }));
    EXPECT_EQ(pm.LastRunCounts.updated, 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeyUpdateOverDestination, ::testing::ValuesIn(kDbKinds),
    [](const auto& info) { return std::string(info.param.name); });

// ---- lookups ----

// Customers into SQLite with a lookup into the folder's table of cities (key COD and PROV).
class LookupRun : public DbRun {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start(kDbKinds[0],
            "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40), "
            "NOTE VARCHAR(40), ALTRO VARCHAR(40)"));
        writeFile("citta.csv",
            "COD;PROV;NOMECITTA;NOTE\r\nSM;AR;San Marco;zona [Nord] 1\r\n"
            "SM;FG;San Marco in Lamis;zona [Sud] 2\r\nPI;PI;Pisa;[Centro]\r\n");
        open("ID;NOME;CITTA;PROV\r\n1;Anna;SM;FG\r\n2;Bruno;PI;PI\r\n3;Carla;XX;PI\r\n");
        ASSERT_TRUE(org.imp.GetTableNames());
        copy("ID", "ID");
        copy("NOME", "NOME");
    }
    // Kind 17 on CITTA (and PROV with composite) into field, link 7.
    int lookup(const char* into, const char* result, const char* discard, bool composite = true,
        const char* table = "CITTA.CSV", const char* link = "7")
    {
        const QString keysOrg = composite ? qs("CITTA") + k1 + qs("PROV") : qs("CITTA");
        const QString keysLookup = composite ? qs("COD") + k1 + qs("PROV") : qs("COD");
        const int n = int(pm.MapRegole.size()) + 1;
        pm.MapRegole[n] = tRegola(kindNumber(RuleKind::Lookup), keysOrg, qs(into),
            params({ qs("0"), qs(table), keysLookup, qs(result), qs(link), qs("0"), qs(" "),
                qs("0"), qs(discard), qs("0"), qs(" "), qs(" ") }),
            plat::TColor(0), QString(), true);
        return n;
    }
    // A sub-rule of link 7 on a field of the lookup record.
    int subRule(TTipoRegola k, const char* field, const char* into, QStringList tokens)
    {
        QString p = params({ qs("2"), qs("CITTA.CSV"), qs("7") });
        for (const QString& t : tokens)
            p += t + k4;
        return rule(k, field, into, p);
    }
};

TEST_F(LookupRun, CompositeKeyFindsTheRecordOfBothValues)
{
    lookup("CITTA", "NOMECITTA", "0");
    run();
    EXPECT_EQ(
        table->column("COALESCE(CITTA, '-')", "ID"), list({ "San Marco in Lamis", "Pisa", "-" }))
        << text().toStdString();
}

// A missing key keeps the record (token 9 off) or drops it (on); either way the [E96] line
// names the record, and only a dropped record counts as discarded.
TEST_F(LookupRun, MissingKeyIsLoggedAndKeepsOrDiscardsTheRecord)
{
    const struct {
        const char* discard;
        QStringList ids;
        int discarded;
    } cases[] = { { "0", list({ "1", "2", "3" }), 0 }, { "1", list({ "1", "2" }), 1 } };
    for (const auto& c : cases) {
        table->exec(qs("DELETE FROM ") + table->quoted());
        log.ClearR();
        pm.MapRegole.clear();
        copy("ID", "ID");
        lookup("CITTA", "NOMECITTA", c.discard);
        run();
        EXPECT_EQ(table->column("ID", "ID"), c.ids) << c.discard;
        EXPECT_EQ(linesStarting(qs("[E96]")),
            QStringList {
                qs("[E96] Record [Prg.P1].(Rec.Org.No:3) lookup error - COD") + k1 + qs("PROV") })
            << c.discard << "\n"
            << text().toStdString();
        EXPECT_EQ(pm.DiscardCount, c.discarded) << c.discard;
        EXPECT_EQ(pm.LastRunCounts.discarded, c.discarded) << c.discard;
    }
}

// Ticked further-field rules copy their field, unticked ones do not; the text sub-rules edit
// the value written (kind 27 replaces, kind 31 extracts between two texts), never the cached
// lookup table, which a second lookup of another link reads unedited.
TEST_F(LookupRun, SubRulesOfTheLinkEditWhatIsWrittenOnly)
{
    lookup("CITTA", "NOMECITTA", "0");
    subRule(18, "NOTE", "NOTE", { qs("0") });
    const int unticked = subRule(18, "PROV", "ALTRO", { qs("0") });
    pm.MapRegole[unticked].Attiva = false;
    // Kind 27: "San " -> "S. " in NOMECITTA; kind 31: NOTE becomes the text in brackets.
    subRule(27, "NOMECITTA", " ", { qs("0"), qs("San "), qs("S. ") });
    subRule(31, "NOTE", " ",
        { qs("0"), qs("0"), qs("NOTE"), qs("["), qs("]"), qs("1"), qs("0"), qs("0") });
    lookup("ALTRO", "NOTE", "0", true, "CITTA.CSV", "8");
    run();
    EXPECT_EQ(
        table->column("COALESCE(CITTA, '-')", "ID"), list({ "S. Marco in Lamis", "Pisa", "-" }))
        << text().toStdString();
    EXPECT_EQ(table->column("COALESCE(NOTE, '-')", "ID"), list({ "Sud", "Centro", "-" }));
    EXPECT_EQ(
        table->column("COALESCE(ALTRO, '-')", "ID"), list({ "zona [Sud] 2", "[Centro]", "-" }));
}

// Accept by lookup: mode 0 keeps the records whose key is found (and writes the value),
// mode 1 keeps the others; each dropped record has its line and counts once.
TEST_F(LookupRun, AcceptByLookupKeepsByTheOutcome)
{
    const struct {
        const char* mode;
        QStringList ids;
        QStringList cities;
    } cases[] = {
        { "0", list({ "1", "2" }), list({ "San Marco in Lamis", "Pisa" }) },
        { "1", list({ "3" }), list({ "-" }) },
    };
    for (const auto& c : cases) {
        table->exec(qs("DELETE FROM ") + table->quoted());
        log.ClearR();
        pm.MapRegole.clear();
        copy("ID", "ID");
        const int n = lookup("CITTA", "NOMECITTA", "0");
        pm.MapRegole[n].Tipo = kindNumber(RuleKind::LookupAccept);
        pm.MapRegole[n].Parametri = qs(c.mode) + k4 + pm.MapRegole[n].Parametri;
        run();
        EXPECT_EQ(table->column("ID", "ID"), c.ids) << c.mode << text().toStdString();
        EXPECT_EQ(table->column("COALESCE(CITTA, '-')", "ID"), c.cities) << c.mode;
        const int dropped = 3 - int(c.ids.size());
        EXPECT_EQ(linesStarting(qs("Record [Prg.P1]. record scartato")).size(), dropped) << c.mode;
        EXPECT_EQ(pm.LastRunCounts.discarded, dropped) << c.mode;
    }
}

// A lookup table of the destination's database (source 1) is read once and searched by key,
// letter case aside.
TEST_F(LookupRun, LookupIntoATableOfTheDestinationDatabase)
{
    ScratchTable cities { qs("SQLite"), db, std::nullopt,
        qs("COD VARCHAR(4), PROV VARCHAR(4), NOMECITTA VARCHAR(40)") };
    cities.exec(qs("INSERT INTO ") + cities.quoted()
        + qs(" VALUES ('sm', 'fg', 'San Marco in Lamis'), ('PI', 'PI', 'Pisa')"));
    ASSERT_TRUE(dest.imp.GetTableNames());
    const int n = lookup("CITTA", "NOMECITTA", "1", true, "X");
    pm.MapRegole[n].Parametri = params({ qs("1"), cities.name, qs("COD") + k1 + qs("PROV"),
        qs("NOMECITTA"), qs("7"), qs("0"), qs(" "), qs("0"), qs("1"), qs("0"), qs(" "), qs(" ") });
    run();
    EXPECT_EQ(table->column("ID", "ID"), list({ "1", "2" })) << text().toStdString();
    EXPECT_EQ(table->column("CITTA", "ID"), list({ "San Marco in Lamis", "Pisa" }));
    EXPECT_EQ(linesStarting(qs("[E96]")).size(), 1);
}

// An unattended run asks nothing for a lookup table that is not there: the run fails with a
// line naming the file, and the table is left as it was.
TEST_F(LookupRun, MissingLookupTableUnattendedFailsTheRunNamingIt)
{
    lookup("CITTA", "NOMECITTA", "0", true, "NESSUNA.CSV");
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_TRUE(table->column("ID", "ID").isEmpty());
    EXPECT_EQ(linesStarting(qs("[P1] Importazione non riuscita: Tabella lookup non trovata: ")
                  + dir.path() + qs("/NESSUNA.CSV"))
                  .size(),
        1)
        << text().toStdString();
    for (const auto& q : ui->questions())
        EXPECT_NE(q.text, qs("TReselecTable"));
}

// A run that may ask shows the re-selection dialog once; the chosen table serves every record.
TEST_F(LookupRun, MissingLookupTableAttendedIsAskedOnce)
{
    lookup("CITTA", "NOMECITTA", "0", true, "VECCHIA.CSV");
    pm.AskUser = true;
    plat::Ui::DialogResult chosen;
    chosen.accepted = true;
    chosen.outputs.insert(qs("ItemIndex"), 0); // CITTA.CSV, the first of the folder
    ui->answerDialog(qs("TReselecTable"), chosen);
    run();
    EXPECT_EQ(
        table->column("COALESCE(CITTA, '-')", "ID"), list({ "San Marco in Lamis", "Pisa", "-" }))
        << text().toStdString();
    int asked = 0;
    for (const auto& q : ui->questions())
        asked += q.text == qs("TReselecTable");
    EXPECT_EQ(asked, 1);
}

// ---- new fields at project open ----

// The new-field rules a project open hands to the engine's writer.
QStringList& newFieldCalls()
{
    static QStringList calls;
    return calls;
}

// Opening a project loads its phase, which hands every new-field rule, ticked or not, to the
// engine's writer. The phase load leaves the origin's table closed: the writer then changes
// nothing, and the open goes on.
TEST_F(DbRun, NewFieldRulesReachTheWriterWhenTheProjectIsOpened)
{
    ASSERT_TRUE(start(kDbKinds[0], kKeyColumns));
    writeFile("clienti.csv", "ID;NOME;CITTA\r\n1;Anna;Roma\r\n2;Bruno;Pisa\r\n");
    const QString project = path("nuovi.tsp");
    const QString sconto = params({ qs("0"), qs("SCONTO"), qs("ftInteger"), qs("0") });
    const QString note = params({ qs("0"), qs("NOTE"), qs("ftString"), qs("25") });
    {
        Side o { "ImporterOrg", tlOrigine };
        Side d { "ImporterDest", tlDestinazione };
        ChoiceListModel phases;
        RuleListModel rules;
        TImportManager maker;
        maker.SetImporter(&o.imp, &d.imp, nullptr);
        maker.SetComboImportazioni(&phases);
        maker.SetListBoxRegole(&rules);
        maker.CreateProjectTables();
        ASSERT_TRUE(maker.NewImport(qs("F1")));
        o.csv(dir.path(), qs("CLIENTI.CSV"));
        d.database("SQLLite Native", db, std::nullopt, table->name, 0);
        maker.AddRegola(qs("ID"), qs("ID"), QString(), false);
        maker.AddRegolaAvanzata(
            kindNumber(RuleKind::AddField), qs(" "), qs(" "), sconto, plat::TColor(0), 0);
        maker.AddRegolaAvanzata(
            kindNumber(RuleKind::AddField), qs(" "), qs(" "), note, plat::TColor(0), 0);
        ASSERT_EQ(rules.Count(), 3);
        rules.SetChecked(2, false);
        maker.SaveCurImport(qs("F1"));
        maker.SetProjectFileName(project);
        ASSERT_TRUE(maker.Save(false, true));
    }
    ChoiceListModel phases;
    RuleListModel rules;
    pm.SetComboImportazioni(&phases);
    pm.SetListBoxRegole(&rules);
    pm.CreateProjectTables();

    const TImportManager::TNewFieldWriter engine = TImportManager::NewFieldWriter();
    ASSERT_NE(engine, nullptr) << "the engine installs its writer";
    newFieldCalls().clear();
    TImportManager::NewFieldWriter()
        = [](TImportManager&, const QString& p) { newFieldCalls() << p; };
    pm.Open(project);
    TImportManager::NewFieldWriter() = engine;
    EXPECT_EQ(newFieldCalls(), (QStringList { sconto, note })) << text().toStdString();

    // With the engine's writer: the closed origin table is left as it is.
    EXPECT_NO_THROW(pm.Open(project)) << text().toStdString();
    bool isMemory = false;
    plat::DataSet* ds = org.imp.GetDB(isMemory);
    EXPECT_TRUE(!ds || !ds->FindField(qs("SCONTO")));
    pm.SetComboImportazioni(nullptr);
    pm.SetListBoxRegole(nullptr);
}

} // namespace

} // namespace runrecordrulestest
