// Number and date texts of a delimited origin copied into integer, decimal, date and date-time
// columns by copy rules with a new rule's parameters (trim on), on both paths: the batch path,
// which converts them where the origin is read (with the origin loaded whole, and read a
// block at a time ahead of the writer), stores the rows, the per-record log lines and the
// counts of the record loop, refusals included; a value its column's type cannot hold refuses
// its record with the line that names the record, the value and the field.

#include "BothPaths.h"

#include "engine/core/BatchRun.h"

using namespace runtest;

namespace typedtextcopiestest {

namespace {

// The origin's separators and date format a table is read under.
enum class Separators { DotDecimal, CommaDecimal };

// MariaDB's first TIMESTAMP column would take the time of the insert for a null.
QByteArray columnsOf(const DbKind& kind)
{
    return QByteArray("ID INTEGER, I INTEGER, B BIGINT, R DOUBLE PRECISION, M NUMERIC(18,4), "
                      "G DATE, S ")
        + (kind.server && qstrcmp(kind.server, "MARIADB") == 0 ? "DATETIME" : "TIMESTAMP");
}
// The mixed phase's columns besides: texts copied trimmed into a TEXT and into a narrow
// VARCHAR column (cut, and told), a constant and an expression on the origin's record.
const char kMixedColumns[] = ", T TEXT, V VARCHAR(4), K VARCHAR(10), E INTEGER";
// Every column as stored: SQLite holds a date-time as the text it was given, which is the
// same on both paths.
const char* comparedOf(const DbKind&, bool mixed)
{
    return mixed ? "ID, I, B, R, M, G, S, T, V, K, E" : "ID, I, B, R, M, G, S";
}
const char* const kFields[] = { "I", "B", "R", "M", "G", "S" };
// The value of each field in a row that tries another field's text.
const char* const kUsual[] = { "1", "2", "3", "4", "2024-01-01", "2024-01-02 03:04:05" };

struct FieldCases {
    const char* field;
    std::vector<const char*> texts;
};

// Every column holds a text that is no number or date, so that the origin keeps each as text.
const FieldCases kDotCases[] = {
    { "I",
        { "42", "-7", "+8", "  12 ", "1,234", "12.000", "1e3", "1.5", "abc", "2147483647",
            "-2147483648", "", "\"\"", "   " } },
    { "B",
        { "9223372036854775807", "-9223372036854775808", "9007199254740993", "1,000,000", "1.5e1",
            "12,34", "0x1F", "-0" } },
    { "R",
        { "0.1", "-2.5", "1,234.75", ".5", "1e21", "3.14159265358979", "\xE2\x82\xAC 12",
            "$1,000.5", "x1", "1.2.3", "-0.000001" } },
    { "M", { "12.3456", "-0.5", "1,000.25", "7", "n/a", "-1234.5678" } },
    { "G",
        { "2024-03-01", "05/03/2024", "2024-03-03T10:20:30", "2023-02-29", "n/a", "31/12/1999",
            "01021999", " 2024-03-04 " } },
    { "S",
        { "2024-03-04 10:20:30", "05/03/2024 08:15:00", "2024-03-01", "2024-13-01",
            "2024-03-05T23:59:59.5", "domani" } },
};

const FieldCases kCommaCases[] = {
    { "I", { "12,0", "1,5", "1.234", "1.234,00", "x" } },
    { "B", { "-9.223.372.036.854.775.807", "1,5", "77" } },
    { "R", { "1,5", "1.234,5", "-0,25 \xE2\x82\xAC", "1.5", "2,5e-3" } },
    { "M", { "2,5", "1.000,0001", "?" } },
    { "G", { "05/03/2024", "2024-03-06", "5.3.2024" } },
    { "S", { "05/03/2024 08:15:00", "2024-03-06 01:02:03", "ieri" } },
};

// The origin: one record per case (the case's field holds its text, the others their usual
// values), then a record with two refused values and one with every field empty; two last
// fields T and U of texts, some longer than four characters.
QByteArray originCsv(const FieldCases* cases, size_t count)
{
    QByteArray csv = "ID;I;B;R;M;G;S;T;U\r\n";
    int id = 0;
    auto record = [&](const std::vector<const char*>& values) {
        csv += QByteArray::number(++id);
        for (const char* v : values)
            csv += ';' + QByteArray(v);
        const char* const texts[] = { " ab ", "  a longer text ", "", "x" };
        csv += ';' + QByteArray(values[0][0] ? texts[id % 4] : "") + ';'
            + QByteArray(values[0][0] ? texts[(id + 1) % 4] : "") + "\r\n";
    };
    for (size_t c = 0; c < count; ++c) {
        const size_t at
            = size_t(std::find_if(std::begin(kFields), std::end(kFields), [&](const char* f) {
                  return qstrcmp(f, cases[c].field) == 0;
              }) - std::begin(kFields));
        for (const char* text : cases[c].texts) {
            std::vector<const char*> values(std::begin(kUsual), std::end(kUsual));
            values[at] = text;
            record(values);
        }
    }
    record({ "zz", "2", "3", "4", "n/a", "2024-01-02 03:04:05" });
    record({ "", "", "", "", "", "" });
    return csv;
}

class TypedTexts : public BatchFixture, public ::testing::WithParamInterface<DbKind> {
protected:
    TypedTexts() { BatchRun::OriginBlockRows = 16; }
    ~TypedTexts() override { BatchRun::OriginBlockRows = m_savedBlockRows; }

    void useSeparators(Separators s)
    {
        plat::FormatSettings& fs = pm.FormatSettingOrigine;
        fs.decimalSeparator = QLatin1Char(s == Separators::DotDecimal ? '.' : ',');
        fs.thousandSeparator = QLatin1Char(s == Separators::DotDecimal ? ',' : '.');
        fs.currencyString = qs("\u20ac");
        fs.dateSeparator = QLatin1Char(s == Separators::DotDecimal ? '/' : '.');
        fs.shortDateFormat = s == Separators::DotDecimal ? qs("dd/mm/yyyy") : qs("d.m.yyyy");
    }
    // The copy rules as a rule added with no parameters has them: trim on. Mixed, a constant
    // and an expression stand among them, and T and U are copied into a TEXT and a VARCHAR
    // column.
    void copies(bool mixed)
    {
        pm.MapRegole.clear();
        const QString trim = qs("0\x05") + qs("1\x05") + qs("0\x05");
        copy("ID", "ID");
        for (const char* f : kFields) {
            rule(kindNumber(RuleKind::CopyFields), f, f, trim);
            if (mixed && qstrcmp(f, "I") == 0)
                rule(kindNumber(RuleKind::FixedValue), " ", "K", params({ "Roma", "0", "0" }));
            if (mixed && qstrcmp(f, "R") == 0) {
                rule(kindNumber(RuleKind::Expression), " ", "E", qs("LENGTH(T) + 1"));
                rule(kindNumber(RuleKind::CopyFields), "T", "T", trim);
                rule(kindNumber(RuleKind::CopyFields), "U", "V", trim);
            }
        }
    }
    void run(ScratchTable& t, bool batch, bool blocks)
    {
        log.ClearR();
        if (blocks) {
            org.kind("CSV,TXT");
            org.imp.PathDatabase = dir.path();
            org.imp.TableName = qs("TIPI.CSV");
        } else {
            org.csv(dir.path(), qs("TIPI.CSV"));
        }
        openDest(t);
        pm.DisableOptimize = !batch;
        pm.Importa(false, false, nullptr);
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
        ASSERT_EQ(tookBatch(), batch) << text().toStdString();
    }

private:
    int m_savedBlockRows = BatchRun::OriginBlockRows;
};

TEST_P(TypedTexts, StoreAndRefuseWhatTheRecordLoopStoresAndRefuses)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    struct Table {
        Separators separators;
        const FieldCases* cases;
        size_t count;
    };
    const Table tables[] = {
        { Separators::DotDecimal, kDotCases, std::size(kDotCases) },
        { Separators::CommaDecimal, kCommaCases, std::size(kCommaCases) },
    };
    // Every table first: the destination reads the database's tables once. A phase of the
    // copies alone, and one with other rules among them.
    std::vector<std::unique_ptr<ScratchTable>> made;
    for (size_t i = 0; i < std::size(tables) * 6; ++i)
        made.push_back(table((columnsOf(GetParam()) + kMixedColumns).constData()));
    for (size_t n = 0; n < std::size(tables) * 2; ++n) {
        const bool mixed = n >= std::size(tables);
        const Table& t = tables[n % std::size(tables)];
        copies(mixed);
        writeFile("tipi.csv", originCsv(t.cases, t.count));
        useSeparators(t.separators);
        ScratchTable& viaLoop = *made[n * 3];
        ASSERT_NO_FATAL_FAILURE(run(viaLoop, false, false));
        const QStringList loopLines = lines();
        const TImportManager::RunCounts loopCounts = pm.LastRunCounts;
        EXPECT_GT(loopCounts.discarded, 4) << text().toStdString();
        EXPECT_GT(loopCounts.inserted, 10) << text().toStdString();
        // The narrow column's cut texts are told.
        EXPECT_EQ(lines().filter(qs("[E54]")).isEmpty(), !mixed) << text().toStdString();
        for (const bool blocks : { false, true }) {
            SCOPED_TRACE(std::string(n % 2 ? "comma decimal" : "dot decimal")
                + (mixed ? ", among other rules" : "")
                + (blocks ? ", origin read in blocks" : ", origin loaded whole"));
            ScratchTable& viaBatch = *made[n * 3 + 1 + (blocks ? 1 : 0)];
            ASSERT_NO_FATAL_FAILURE(run(viaBatch, true, blocks));
            // Row by row, as texts, so that a difference shows where it is.
            const char* compared = comparedOf(GetParam(), mixed);
            EXPECT_EQ(rowsOf(viaBatch, compared).join(qs("\n")).toStdString(),
                rowsOf(viaLoop, compared).join(qs("\n")).toStdString());
            expectSameRuns(viaLoop, viaBatch, compared, loopLines, loopCounts);
        }
    }
}

// Into a column too narrow for it, or beyond 64 bits, a number refuses its record with the
// line that names the record, the value as written and the field, and the run goes on
// (SQLite's integer columns are all of 64 bits).
TEST_P(TypedTexts, AValueOutOfItsColumnsRangeRefusesItsRecordNamingIt)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto t = table("ID INTEGER, N SMALLINT, B BIGINT");
    struct Case {
        const char* field;
        const char* text;
    };
    for (const Case c : { Case { "N", "99999" }, Case { "B", "99999999999999999999" } }) {
        SCOPED_TRACE(c.text);
        QByteArray csv = "ID;N;B\r\n1;7;8\r\n2;x;y\r\n";
        csv += QByteArray("3;") + (c.field[0] == 'N' ? c.text : "5") + ';'
            + (c.field[0] == 'B' ? c.text : "6") + "\r\n";
        writeFile("tipi.csv", csv);
        pm.MapRegole.clear();
        copy("ID", "ID");
        copy("N", "N");
        copy("B", "B");
        log.ClearR();
        org.csv(dir.path(), qs("TIPI.CSV"));
        openDest(*t);
        pm.DisableOptimize = false;
        pm.Importa(false, false, nullptr);
        EXPECT_TRUE(tookBatch()) << text().toStdString();
        // The run goes on past the record; SQLite's SMALLINT holds 64 bits.
        EXPECT_FALSE(pm.RunFailed) << text().toStdString();
        const bool held = !GetParam().server && c.field[0] == 'N';
        EXPECT_EQ(pm.LastRunCounts.discarded, held ? 1 : 2) << text().toStdString();
        // PostgreSQL folds the field's name.
        EXPECT_EQ(lines()
                      .filter(qs("[E51]Record [Org.P1].(3) ") + qs(c.text)
                              + qs(" Numero non valido: ") + qs(c.field),
                          Qt::CaseInsensitive)
                      .size(),
            held ? 0 : 1)
            << text().toStdString();
        EXPECT_EQ(
            lines()
                .filter(qs("[E51]Record [Org.P1].(2) x Numero non valido: N"), Qt::CaseInsensitive)
                .size(),
            1)
            << text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, TypedTexts, ::testing::Values(kSqlite, kPostgres, kMariaDb),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace typedtextcopiestest
