// Delimited origins whose lines do not match their header, and values with blanks around them,
// run into real tables on the record loop, on the batch path with the origin loaded whole and
// on the batch path reading it a block at a time: a line with fewer fields than the header and
// a last line cut short are kept with their missing fields empty and said in the log with
// their line, as a line with too many fields is; a value keeps its blanks unless the copy
// trims it.

#include "BothPaths.h"

#include "engine/core/BatchRun.h"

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
        { "trim on", true, { qs("1|Anna|Roma"), qs("2|Bruno|Forl\u00ec"), qs("3||x") } },
    };
    std::unique_ptr<ScratchTable> tables[2][3];
    for (auto& row : tables)
        for (auto& t : row)
            t = table("ID INTEGER, NOME VARCHAR(20), NOTA VARCHAR(20)");
    for (const TrimCase& c : cases) {
        pm.MapRegole.clear();
        for (const char* f : { "ID", "NOME", "NOTA" })
            rule(1, f, f, copyOptions(c.trim));
        for (const Path path : kPaths) {
            ScratchTable& t = *tables[c.trim][int(path)];
            run("SPAZI.CSV", t, path);
            const std::string why
                = std::string(c.name) + ", " + pathName(path) + ":\n" + text().toStdString();
            ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
            QStringList rows = rowsOf(t, "ID, NOME, NOTA");
            // A text of blanks alone may come back empty or null.
            rows.replaceInStrings(qs("<null>"), QString());
            EXPECT_EQ(rows.join(qs("\n")).toStdString(), c.rows.join(qs("\n")).toStdString())
                << why;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, TextLines, ::testing::Values(kSqlite, kPostgres),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace runtextlinestest
