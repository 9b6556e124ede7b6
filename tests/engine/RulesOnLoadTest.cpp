// The rules that act as soon as a phase or a rule file loads, on a real project file and a
// real database destination: the shown fields of both endpoints (kind 53) and the key fields
// of the destination (kind 52), which also hold on the table the run opens again.

#include "common/TestSupport.h"
#include "endpoints/core/ChoiceListModel.h"
#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/RemoteTableClient.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/ImportHost.h"
#include "engine/core/SampleProject.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlIdentifier.h"
#include "platform/rtl/TextMarks.h"
#include "project/core/RowCipher.h"
#include "project/core/RuleListModel.h"
#include "project/core/TImportManager.h"

#include <QDir>
#include <QRandomGenerator>

#include <functional>
#include <gtest/gtest.h>

namespace rulesonloadtest {

namespace {

QString s8(const char* s)
{
    return QString::fromUtf8(s);
}

// The visible fields of the dataset an endpoint shows, in order.
QStringList shownFields(TImporter& endpoint)
{
    QStringList out;
    plat::DataSet* ds = endpoint.DataSource ? endpoint.DataSource->dataSet() : nullptr;
    if (!ds)
        return { s8("(no dataset)") };
    for (const plat::Field* f : ds->Fields())
        if (f->Visible())
            out << f->FieldName().toUpper();
    return out;
}

bool markedAsKey(TImporter& endpoint, const char* field)
{
    bool isMemory = false;
    plat::DataSet* ds = endpoint.GetDB(isMemory);
    const plat::Field* f = ds ? ds->FindField(s8(field)) : nullptr;
    return f && f->hasProviderFlag(plat::pfInKey);
}

const QList<SampleProject::Destination::Rule> kRules = {
    // The origin shows ID and CITTA (named in another case), the destination NOME only.
    { 53, s8("ID;citta"), s8("NOME"), s8(" ") },
    // A field that is not the table's primary key, which the database marks by itself.
    { 52, s8("NOME"), s8(" "), s8(" ") },
};

class RulesOnLoad : public ::testing::Test {
protected:
    RulesOnLoad() { RowCipher::setKey({}); }
    ~RulesOnLoad() override
    {
        RowCipher::setKey({});
        if (drop)
            drop();
    }

    void checkLoadedProject(ImportHost& host)
    {
        EXPECT_EQ(shownFields(host.origin()), QStringList({ s8("ID"), s8("CITTA") }));
        EXPECT_EQ(shownFields(host.destination()), QStringList({ s8("NOME") }));
        EXPECT_EQ(host.destination().KeyRest, s8("NOME"));
        EXPECT_TRUE(markedAsKey(host.destination(), "NOME"));
        EXPECT_FALSE(markedAsKey(host.destination(), "CITTA"));
    }

    // Both tables of the loaded phase opened as the user opens them (the table tree's open).
    static void openTables(ImportHost& host)
    {
        for (TImporter* e : { &host.origin(), &host.destination() })
            e->OpenTable(e->TableName, nullptr, -1, false);
    }

    void runCase(const QString& project, const std::function<int()>& rows)
    {
        {
            SCOPED_TRACE("the tables of the phase as they open");
            ImportHost host;
            host.openProject(project);
            openTables(host);
            checkLoadedProject(host);
        }
        {
            SCOPED_TRACE("after a run, on the table the run opened again");
            ImportHost host;
            QStringList log;
            ASSERT_TRUE(host.runProject(project, {}, &log)) << log.join(s8("\n")).toStdString();
            EXPECT_EQ(rows(), 6) << log.join(s8("\n")).toStdString();
            EXPECT_TRUE(markedAsKey(host.destination(), "NOME"));
            EXPECT_EQ(shownFields(host.destination()), QStringList({ s8("NOME") }));
        }
        {
            SCOPED_TRACE("the same rules read from a rule file into a phase without them");
            ImportHost withRules;
            withRules.openProject(project);
            const QString rulesFile = folders.root() + s8("/regole.rul");
            withRules.manager().SaveRegoleIntoFile(rulesFile);
            const QString plainFolder = folders.root() + s8("/plain");
            const QString plain = SampleProject::write(plainFolder, 8);
            ImportHost host;
            host.openProject(plain);
            openTables(host);
            EXPECT_EQ(shownFields(host.destination()).size(), 3);
            EXPECT_FALSE(markedAsKey(host.destination(), "NOME"));
            host.manager().LoadRegoleFromFileName(rulesFile, true);
            checkLoadedProject(host);
        }
    }

    testsupport::ScopedFolders folders;
    std::function<void()> drop;
};

TEST_F(RulesOnLoad, ShownAndKeyFieldsOnSqlite)
{
    const QString folder = folders.root() + s8("/sqlite");
    SampleProject::write(folder, 8); // the database and its empty table
    SampleProject::Destination dest;
    const QString db = QDir(folder).absoluteFilePath(s8("sample.sqlite"));
    dest.Params.insert(s8("Database"), db);
    dest.PathDatabase = db;
    dest.MoreRules = kRules;
    const QString project = SampleProject::write(folder, 8, dest);
    runCase(project, [&] { return SampleProject::destinationRows(folder); });
}

TEST_F(RulesOnLoad, ShownAndKeyFieldsOnPostgres)
{
    const auto pg = testsupport::serverSettings(s8("PG"));
    SKIP_OR_FAIL_WITHOUT(pg, "PG");
    auto c = std::make_shared<plat::Connection>();
    c->setDriverName(s8("PG"));
    c->setParamValue(s8("Server"), pg->host);
    c->setParamValue(s8("Port"), QString::number(pg->port));
    c->setParamValue(s8("Database"), pg->database);
    c->setParamValue(s8("User_Name"), pg->user);
    c->setParamValue(s8("Password"), pg->password);
    c->Open();
    const QString table = s8("KEYS_")
        + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36).toUpper();
    const QString quoted = plat::quoteIdentifier(c->DriverName(), table);
    auto exec = [c](const QString& sql) {
        c->ExecSQL(sql);
        if (c->InTransaction())
            c->Commit();
    };
    exec(s8("CREATE TABLE ") + quoted
        + s8(" (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CITTA VARCHAR(40))"));
    drop = [exec, quoted] {
        try {
            exec(s8("DROP TABLE ") + quoted);
        } catch (const std::exception&) {
        }
    };
    SampleProject::Destination dest;
    dest.Kind = s8("PostgreSQL Native");
    dest.Params.insert(s8("Server"), pg->host);
    dest.Params.insert(s8("Port"), QString::number(pg->port));
    dest.Params.insert(s8("Database"), pg->database);
    dest.Params.insert(s8("User_Name"), pg->user);
    dest.Params.insert(s8("Password"), pg->password);
    dest.PathDatabase = pg->database;
    dest.Table = table;
    dest.MoreRules = kRules;
    const QString project = SampleProject::write(folders.root() + s8("/pg"), 8, dest);
    runCase(project, [c, quoted] {
        const auto rows = c->queryRows(s8("SELECT COUNT(*) FROM ") + quoted);
        if (c->InTransaction())
            c->Commit();
        return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
    });
}

// A remote table that records the profile it was fitted with; the maker's server is not
// reachable from here, and what is looked at is which profile the project hands over.
class ProfileRecorder : public RemoteTableClient {
public:
    explicit ProfileRecorder(QStringList& seen)
        : m_seen(seen)
    {
    }
    void FitsRest(const QString&, const QString& profile) override { m_seen << profile; }
    void ClearParams() override { }
    void AddParams(const QString&, const QString&) override { }
    bool wGet(const QString&, bool) override { return false; }
    QString LastError() const override { return s8("offline"); }
    plat::MemTable* Table() override { return &m_table; }

private:
    QStringList& m_seen;
    plat::MemTable m_table;
};

// The REST-profile rule (kind 54) of a phase chooses the profile each remote endpoint asks
// its server with, origin and destination apart; " " keeps the stored one, and so does a
// phase without the rule, also right after a phase that had one.
TEST(RestProfileRule, EachPhaseFitsItsRemoteTablesWithItsOwnProfile)
{
    testsupport::ScopedFolders folders;
    QStringList seen;
    RemoteTableClient::factory() = [&seen] { return std::make_unique<ProfileRecorder>(seen); };
    struct FactoryReset {
        ~FactoryReset() { RemoteTableClient::factory() = nullptr; }
    } reset;

    ChoiceListModel phases;
    RuleListModel list;
    ImportHost host;
    host.origin().SetActive(true);
    host.destination().SetActive(true);
    TImportManager& pm = host.manager();
    pm.SetComboImportazioni(&phases);
    pm.SetListBoxRegole(&list);
    const QString S4 = plat::marks::TokenEnd;
    const struct {
        const char* phase;
        const char* orgProfile;
        const char* destProfile;
    } rows[] = { { "Entrambi", "PORG", "PDEST" }, { "SoloDest", " ", "PDEST2" },
        { "Nessuna", nullptr, nullptr } };
    for (const auto& r : rows) {
        ASSERT_TRUE(pm.NewImport(s8(r.phase)));
        for (TImporter* e : { &host.origin(), &host.destination() }) {
            ASSERT_TRUE(host.chooseKind(*e, s8("REST BRENVALE")));
            e->PathDatabase = s8("https://h") + S4 + s8("8080") + S4 + s8("KEY");
            e->ConnessioneRest = e->PathDatabase;
            e->ProfiloRest = e == &host.origin() ? s8("STORED_ORG") : s8("STORED_DEST");
            e->TableName = s8("CLIENTI");
        }
        if (r.orgProfile)
            pm.AddRegolaAvanzata(kindNumber(RuleKind::RestProfiles), s8(r.orgProfile),
                s8(r.destProfile), QString(), pm.ColorMacroRegole, 0);
        pm.SaveCurImport(s8(r.phase));
    }

    const struct {
        const char* phase;
        const char* org;
        const char* dest;
    } expected[] = { { "Entrambi", "PORG", "PDEST" }, { "Nessuna", "STORED_ORG", "STORED_DEST" },
        { "SoloDest", "STORED_ORG", "PDEST2" }, { "Entrambi", "PORG", "PDEST" } };
    for (const auto& x : expected) {
        SCOPED_TRACE(x.phase);
        pm.AttivaSubProject(s8(x.phase));
        EXPECT_EQ(host.origin().RemoteProfile(), s8(x.org));
        EXPECT_EQ(host.destination().RemoteProfile(), s8(x.dest));
        // The stored profile itself is the project's and stays as saved.
        EXPECT_EQ(host.origin().ProfiloRest, s8("STORED_ORG"));
        // Every remote table made for the endpoint is fitted with the rule's profile.
        seen.clear();
        host.origin().RebuildWebTable();
        host.destination().RebuildWebTable();
        EXPECT_EQ(seen, (QStringList { s8(x.org), s8(x.dest) }));
    }
}

} // namespace

} // namespace rulesonloadtest
