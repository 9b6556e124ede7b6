// A JSON origin of records that are not all objects, with objects and arrays as values, run
// into real tables on the record loop and on the batch path: an element that is not an object
// is a record of its own (its value in the column "value") and is named in the log with its
// position; object and array values arrive as their compact JSON text, never as NULL.

#include "BothPaths.h"

using namespace runtest;

namespace runjsonshapestest {

namespace {

class JsonShapes : public BatchFixture, public ::testing::WithParamInterface<DbKind> { };

TEST_P(JsonShapes, ElementsAndValuesOfEveryShapeArriveAndAreSaid)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    writeFile("forme.json",
        R"([{"ID":1,"NOME":"Anna","DATI":"semplice","LISTA":[1, 2]},)"
        "\n"
        R"( 7,)"
        "\n"
        R"( {"ID":3,"NOME":"Carla","DATI":{"k": [1, {"z": null}]},"LISTA":[]},)"
        "\n"
        R"( {"ID":4,"NOME":"Dario","DATI":{}}])");
    const char* columns
        = "ID INTEGER, NOME VARCHAR(20), DATI VARCHAR(60), LISTA VARCHAR(20), VAL VARCHAR(20)";
    std::unique_ptr<ScratchTable> tables[2] = { table(columns), table(columns) };
    for (const char* f : { "ID", "NOME", "DATI", "LISTA" })
        copy(f, f);
    copy("value", "VAL");
    const QStringList expected {
        qs("1|Anna|semplice|[1,2]|<null>"),
        qs("3|Carla|{\"k\":[1,{\"z\":null}]}|[]|<null>"),
        qs("4|Dario|{}|<null>|<null>"),
        qs("<null>|<null>|<null>|<null>|7"),
    };
    for (const bool batch : { false, true }) {
        ScratchTable& t = *tables[batch];
        log.ClearR();
        org.kind("JSON");
        org.imp.TipoFile = qs("JSON");
        org.imp.PathDatabase = dir.path();
        org.imp.GetTableNames();
        org.imp.TableName = qs("FORME.JSON");
        ASSERT_TRUE(org.imp.OpenTableR(org.imp.TableName, -1)) << org.imp.OpenError.toStdString();
        openDest(t);
        pm.DisableOptimize = !batch;
        pm.Importa(false, false, nullptr);
        const std::string why = (batch ? "batch path:\n" : "record loop:\n") + text().toStdString();
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
        ASSERT_EQ(tookBatch(), batch) << why;
        QStringList rows = rowsOf(t, "ID, NOME, DATI, LISTA, VAL");
        rows.sort(); // where a null key stands in the order is the database's choice
        EXPECT_EQ(rows.join(qs("\n")).toStdString(), expected.join(qs("\n")).toStdString()) << why;
        const QStringList said = linesStarting(qs("[E74] Errore:"));
        ASSERT_EQ(said.size(), 1) << why;
        EXPECT_TRUE(
            said[0].endsWith(qs("forme.json: l'elemento $[1] non \u00e8 un oggetto ma 7; il "
                                "suo valore \u00e8 caricato nella colonna \"value\"")))
            << said[0].toStdString();
        EXPECT_EQ(pm.LastRunCounts.processed, 4) << why;
        EXPECT_EQ(pm.LastRunCounts.inserted, 4) << why;
        EXPECT_EQ(pm.LastRunCounts.discarded, 0) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, JsonShapes, ::testing::Values(kSqlite, kPostgres),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace runjsonshapestest
