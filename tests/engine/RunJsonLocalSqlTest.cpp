// A run from a JSON origin (nested objects flattened, arrays of objects expanded into rows)
// into SQLite and PostgreSQL, read back; and the local-SQL engines the run makes over both
// endpoints' tables for its start and end statements, released when it ends.

#include "RunBench.h"

#include "endpoints/core/ProgressSink.h"
#include "platform/rtl/Error.h"

#include <algorithm>

using namespace runtest;

namespace runjsonlocalsqltest {

namespace {

const DbKind kJsonKinds[] = { kSqlite, kPostgres };

class RunJson : public RunTest, public ::testing::WithParamInterface<DbKind> {
protected:
    void SetUp() override
    {
        const DbKind& k = GetParam();
        if (k.server) {
            settings = testsupport::serverSettings(qs(k.server));
            SKIP_OR_FAIL_WITHOUT(settings, k.server);
        }
        table = std::make_unique<ScratchTable>(qs(k.driver), db, settings,
            qs("ID INTEGER, NOME VARCHAR(40), CITTA VARCHAR(40), ART VARCHAR(20)"));
    }
    QStringList rows()
    {
        QStringList out;
        for (const QVariantList& r :
            table->c.queryRows(qs("SELECT ID, NOME, CITTA, ART FROM ") + table->quoted()))
            out << r.value(0).toString() + u'|' + r.value(1).toString() + u'|'
                    + r.value(2).toString() + u'|' + r.value(3).toString();
        if (table->c.InTransaction())
            table->c.Commit();
        out.sort();
        return out;
    }
    QString db = path("run.sqlite");
    std::optional<testsupport::ServerSettings> settings;
    std::unique_ptr<ScratchTable> table;
};

TEST_P(RunJson, JsonOriginIntoTheDatabase)
{
    // The second record has no array and a longer name than the first: it loads whole.
    writeFile("ordini.json",
        R"([{"ID":1,"NOME":"Anna","ind":{"citta":"Roma"},"righe":[{"art":"A1"},{"art":"A2"}]},)"
        "\n"
        R"( {"ID":2,"NOME":"Bruno Bartolomeo","ind":{"citta":"Z\u00fcrich"}}])");
    org.kind("JSON");
    // The selection dialog gives a JSON origin the kind of the .json files.
    org.imp.TipoFile = qs("JSON");
    org.imp.PathDatabase = dir.path();
    org.imp.GetTableNames();
    org.imp.TableName = qs("ORDINI.JSON");
    ASSERT_TRUE(org.imp.OpenTableR(org.imp.TableName, -1)) << org.imp.OpenError.toStdString();
    dest.database(GetParam().caption, db, settings, table->name);
    copy("ID", "ID");
    copy("NOME", "NOME");
    copy("ind.citta", "CITTA");
    copy("righe.art", "ART");
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(rows(),
        (QStringList {
            qs("1|Anna|Roma|A1"), qs("1|Anna|Roma|A2"), qs("2|Bruno Bartolomeo|Z\u00fcrich|") }));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunJson, ::testing::ValuesIn(kJsonKinds),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, BadJsonOriginNamesThePosition)
{
    writeFile("rotto.json", "[{\"a\":1},\n {\"a\" 2}]");
    org.kind("JSON");
    org.imp.TipoFile = qs("JSON");
    org.imp.PathDatabase = dir.path();
    org.imp.TableName = qs("ROTTO.JSON");
    try {
        org.imp.OpenTableR(org.imp.TableName, -1);
        ADD_FAILURE() << "opened";
    } catch (const plat::FileError& e) {
        EXPECT_TRUE(e.message().startsWith(qs("Invalid JSON at position 17 (line 2, column 7)")))
            << e.message().toStdString();
    }
}

// Notes, when the run sizes its progress bar (after the start statements), whether both
// endpoints hold their local-SQL engine.
struct EngineProbe : ProgressSink {
    TImporter* org = nullptr;
    TImporter* dest = nullptr;
    int seen = 0;
    bool bothEngines = false;
    void setRange(int, int) override
    {
        ++seen;
        bothEngines = org->LocalSQL && dest->LocalSQL;
    }
    void setPosition(int) override { }
    void setVisible(bool) override { }
};

TEST_F(RunTest, StartAndEndStatementsRunOnTheRunsLocalEngines)
{
    writeFile("clienti.csv", "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n");
    writeFile("out.csv", "ID;NOME\r\n");
    org.csv(dir.path(), qs("CLIENTI.CSV"));
    dest.csv(dir.path(), qs("OUT.CSV"));
    copy("ID", "ID");
    copy("NOME", "NOME");
    const QChar k4(0x0004);
    // The start statement changes the origin before the records are read; the end statement
    // changes the written destination before it is saved.
    rule(kindNumber(RuleKind::StartQuery), " ", " ",
        qs("UPDATE CLIENTI SET NOME = 'Zeta' WHERE CAST(ID AS TEXT) = '2'") + k4 + qs("1") + k4);
    rule(kindNumber(RuleKind::EndQuery), " ", " ",
        qs("UPDATE OUT SET NOME = NOME || '!' WHERE CAST(ID AS TEXT) = '1'") + k4 + qs("1") + k4);
    EngineProbe probe;
    probe.org = &org.imp;
    probe.dest = &dest.imp;
    pm.ProgressBar = &probe;
    pm.Importa(false, false, nullptr);
    pm.ProgressBar = nullptr;
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_GT(probe.seen, 0);
    EXPECT_TRUE(probe.bothEngines);
    // Released when the run ends.
    EXPECT_EQ(org.imp.LocalSQL, nullptr);
    EXPECT_EQ(dest.imp.LocalSQL, nullptr);
    QFile f(path("out.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(written.contains(qs("Anna!"))) << written.toStdString();
    EXPECT_TRUE(written.contains(qs("Zeta"))) << written.toStdString();
    EXPECT_FALSE(written.contains(qs("Bruno"))) << written.toStdString();
}

// A run that fails still releases both engines.
TEST_F(RunTest, AFailedRunReleasesTheLocalEngines)
{
    writeFile("clienti.csv", "ID;NOME\r\n1;Anna\r\n");
    writeFile("out.csv", "ID;NOME\r\n");
    org.csv(dir.path(), qs("CLIENTI.CSV"));
    dest.csv(dir.path(), qs("OUT.CSV"));
    copy("ID", "ID");
    const QChar k4(0x0004);
    rule(kindNumber(RuleKind::StartQuery), " ", " ",
        qs("UPDATE NESSUNA SET X = 1") + k4 + qs("1") + k4);
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_EQ(org.imp.LocalSQL, nullptr);
    EXPECT_EQ(dest.imp.LocalSQL, nullptr);
}

} // namespace

} // namespace runjsonlocalsqltest
