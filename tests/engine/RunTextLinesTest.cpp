// Delimited origins whose lines do not match their header, and values with blanks around them,
// run into real tables on the record loop, on the batch path with the origin loaded whole and
// on the batch path reading it a block at a time: a line with fewer fields than the header and
// a last line cut short are kept with their missing fields empty and said in the log with
// their line, as a line with too many fields is; a value keeps its blanks unless the copy
// trims it.

#include "BothPaths.h"

#include "engine/core/BatchRun.h"
#include "platform/db/DataSet.h"

using namespace runtest;

namespace runtextlinestest {

namespace {

// How the phase reads its origin.
enum class Path { RecordLoop, Batch, Blocks };

const char* pathName(Path p)
{
    switch (p) {
    case Path::RecordLoop:
        return "record loop";
    case Path::Batch:
        return "batch path";
    case Path::Blocks:
        return "batch path in blocks";
    }
    return "";
}

constexpr Path kPaths[] = { Path::RecordLoop, Path::Batch, Path::Blocks };

class TextLines : public BatchFixture, public ::testing::WithParamInterface<DbKind> {
protected:
    TextLines() { BatchRun::OriginBlockRows = 2; }
    ~TextLines() override { BatchRun::OriginBlockRows = m_savedBlockRows; }

    // Runs the phase over the file name (in the folder) into t on the path.
    void run(const char* name, ScratchTable& t, Path path)
    {
        log.ClearR();
        if (path == Path::Blocks) {
            // Named, not opened: the batch path opens it a block at a time.
            bool isMemory = false;
            if (plat::DataSet* shown = org.imp.GetDB(isMemory))
                shown->Close();
            org.kind("CSV,TXT");
            org.imp.PathDatabase = dir.path();
            org.imp.TableName = qs(name);
        } else {
            org.csv(dir.path(), qs(name));
        }
        openDest(t);
        pm.DisableOptimize = path == Path::RecordLoop;
        pm.Importa(false, false, nullptr);
        ASSERT_EQ(tookBatch(), path != Path::RecordLoop) << text().toStdString();
        if (path == Path::Blocks) {
            // Read a block at a time: the origin is let go after the run.
            bool isMemory = false;
            const plat::DataSet* shown = org.imp.GetDB(isMemory);
            EXPECT_FALSE(shown && shown->Active()) << text().toStdString();
        }
    }
    int count(const QString& part) const
    {
        int n = 0;
        for (const QString& l : lines())
            n += l.contains(part);
        return n;
    }

private:
    int m_savedBlockRows = BatchRun::OriginBlockRows;
};

// Kind-1 options: no format, trim as given, not only-if-empty.
QString copyOptions(bool trim)
{
    return qs(trim ? "0\u00051\u00050\u0005" : "0\u00050\u00050\u0005");
}

struct TrimCase {
    const char* name;
    bool trim;
    QStringList rows;
};

// Unquoted and quoted values with blanks around them, a value of blanks alone and a number
// with blanks around it.
TEST_P(TextLines, ValuesKeepTheirBlanksUnlessTheCopyTrimsThem)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    writeFile("spazi.csv",
        "ID;NOME;NOTA\r\n"
        "1;  Anna  ;\"  Roma \"\r\n"
        " 2 ;Bruno ; Forl\xC3\xAC\r\n"
        "3;   ;x\r\n");
    const TrimCase cases[] = {
        { "trim off", false,
            { qs("1|  Anna  |  Roma "), qs("2|Bruno | Forl\u00ec"), qs("3|   |x") } },
        // Blanks alone, trimmed, are stored as an empty field is: as nothing.
        { "trim on", true, { qs("1|Anna|Roma"), qs("2|Bruno|Forl\u00ec"), qs("3|<null>|x") } },
    };
    std::unique_ptr<ScratchTable> tables[2][3];
    for (auto& row : tables)
        for (auto& t : row)
            t = table("ID INTEGER, NOME VARCHAR(20), NOTA VARCHAR(20)");
    for (const TrimCase& c : cases) {
        pm.MapRegole.clear();
        for (const char* f : { "ID", "NOME", "NOTA" })
            rule(kindNumber(RuleKind::CopyFields), f, f, copyOptions(c.trim));
        for (const Path path : kPaths) {
            ScratchTable& t = *tables[c.trim][int(path)];
            run("SPAZI.CSV", t, path);
            const std::string why
                = std::string(c.name) + ", " + pathName(path) + ":\n" + text().toStdString();
            ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
            const QStringList rows = rowsOf(t, "ID, NOME, NOTA");
            EXPECT_EQ(rows.join(qs("\n")).toStdString(), c.rows.join(qs("\n")).toStdString())
                << why;
        }
    }
}

struct LineCase {
    const char* name;
    QByteArray csv;
    QStringList rows;
    const char* logged; // a part of the reader's line about the file
};

// A short line, a last line cut short (no line end, fields missing) and a long line: each is
// kept, its missing fields empty or its extra ones left out, and the log names its line.
TEST_P(TextLines, LinesThatDoNotMatchTheHeaderAreKeptAndSaid)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    const LineCase cases[] = {
        { "short line", "ID;NOME;NOTA\r\n1;Anna;x\r\n2;Bruno\r\n3;Carla;z\r\n",
            { qs("1|Anna|x"), qs("2|Bruno|<null>"), qs("3|Carla|z") },
            "corti.csv: 1 righe hanno meno di 3 campi; i campi mancanti sono caricati vuoti (la "
            "prima: riga 3)" },
        { "cut last line", "ID;NOME;NOTA\r\n1;Anna;x\r\n2;Bru",
            { qs("1|Anna|x"), qs("2|Bru|<null>") },
            "corti.csv riga 3: l'ultima riga finisce senza fine riga con 2 campi su 3 (il file "
            "potrebbe essere troncato); i campi mancanti sono caricati vuoti: \u00AB2;Bru\u00BB" },
        { "long line", "ID;NOME;NOTA\r\n1;Anna;x;oltre\r\n2;Bruno;y\r\n3;Carla;z\r\n",
            { qs("1|Anna|x"), qs("2|Bruno|y"), qs("3|Carla|z") },
            "corti.csv: 1 lines have more than 3 fields; the extra fields are not loaded (the "
            "first: line 2)" },
    };
    std::unique_ptr<ScratchTable> tables[std::size(cases)][3];
    for (auto& row : tables)
        for (auto& t : row)
            t = table("ID INTEGER, NOME VARCHAR(20), NOTA VARCHAR(20)");
    for (const char* f : { "ID", "NOME", "NOTA" })
        copy(f, f);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const LineCase& c = cases[k];
        writeFile("corti.csv", c.csv);
        for (const Path path : kPaths) {
            ScratchTable& t = *tables[k][int(path)];
            run("CORTI.CSV", t, path);
            const std::string why
                = std::string(c.name) + ", " + pathName(path) + ":\n" + text().toStdString();
            ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
            EXPECT_EQ(rowsOf(t, "ID, NOME, NOTA").join(qs("\n")).toStdString(),
                c.rows.join(qs("\n")).toStdString())
                << why;
            EXPECT_EQ(count(qs(c.logged)), 1) << why;
            // One line about the file: the case's.
            EXPECT_EQ(count(qs("[E74] Errore:")), 1) << why;
            EXPECT_EQ(pm.LastRunCounts.processed, c.rows.size()) << why;
            EXPECT_EQ(pm.LastRunCounts.inserted, c.rows.size()) << why;
            EXPECT_EQ(pm.LastRunCounts.discarded, 0) << why;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, TextLines, ::testing::Values(kSqlite, kPostgres),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace runtextlinestest
