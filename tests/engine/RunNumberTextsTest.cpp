// Number and date texts of a delimited origin on their way into number and date columns, on
// both paths: a text becomes a number only when the whole of it reads as one under the
// origin's separators (and, into an integer column, when it is whole), and a date when it
// reads by the origin's date format or as ISO 8601;
// any other text discards its record with a line naming the record, the value and the field,
// and the record counts among the discarded.

#include "BothPaths.h"

#include "project/core/RunRuleParams.h"

#include <cmath>
#include <cstdlib>

using namespace runtest;

namespace runnumbertextstest {

namespace {

// The origin's separators a case is read under.
enum class Separators { DotDecimal, CommaDecimal };

// One text of the V column and what must become of it. The texts go into the CSV unquoted between
// ";" and the line end, so none may hold a ";" or a line break. Each separators group needs at
// least one text that is no number, such as "n/a", so that the column is held as texts.
struct NumberCase {
    Separators separators;
    // Written to the file as it stands and, when refused, looked for unchanged in the log line.
    const char* text;
    // The value stored; NAN: the record is refused.
    double stored;
};

// NaN equals nothing, itself included, so a refused case is told by std::isnan and not by ==.
constexpr double kRefused = NAN;

const NumberCase kNumbers[] = {
    // "." decimal, "," thousands.
    { Separators::DotDecimal, "42", 42 },
    { Separators::DotDecimal, "-7", -7 },
    { Separators::DotDecimal, "+8", 8 },
    { Separators::DotDecimal, "  12 ", 12 },
    { Separators::DotDecimal, "1,234", 1234 },
    { Separators::DotDecimal, "-1,234,567", -1234567 },
    { Separators::DotDecimal, "1e3", 1000 },
    { Separators::DotDecimal, "2.5e-3", 0.0025 },
    { Separators::DotDecimal, "1,234.75", 1234.75 },
    { Separators::DotDecimal, ".5", 0.5 },
    { Separators::DotDecimal, "\u20ac 12", 12 },
    { Separators::DotDecimal, "12\u20ac", 12 },
    { Separators::DotDecimal, "$1,000.5", 1000.5 },
    { Separators::DotDecimal, "-\u20ac3", -3 },
    { Separators::DotDecimal, "1,5", kRefused },
    { Separators::DotDecimal, "0x1F", kRefused },
    { Separators::DotDecimal, "12abc", kRefused },
    { Separators::DotDecimal, "12-3", kRefused },
    { Separators::DotDecimal, "A1B2", kRefused },
    { Separators::DotDecimal, "1.2.3", kRefused },
    { Separators::DotDecimal, "12,34,567", kRefused },
    { Separators::DotDecimal, "1 000", kRefused },
    { Separators::DotDecimal, "1e", kRefused },
    { Separators::DotDecimal, "--1", kRefused },
    { Separators::DotDecimal, "12-", kRefused },
    { Separators::DotDecimal, "\u20ac", kRefused },
    { Separators::DotDecimal, "n/a", kRefused },
    // "," decimal, "." thousands.
    { Separators::CommaDecimal, "1,5", 1.5 },
    { Separators::CommaDecimal, "1.234,5", 1234.5 },
    { Separators::CommaDecimal, "1.500", 1500 },
    { Separators::CommaDecimal, "2,5e-3", 0.0025 },
    { Separators::CommaDecimal, "-0,25 \u20ac", -0.25 },
    { Separators::CommaDecimal, "7", 7 },
    { Separators::CommaDecimal, "1.5", kRefused },
    { Separators::CommaDecimal, "1,2,3", kRefused },
    { Separators::CommaDecimal, "1,234.5", kRefused },
    { Separators::CommaDecimal, "1.234.5", kRefused },
    { Separators::CommaDecimal, "12 EUR x", kRefused },
};

// A column kind of the destination.
struct Column {
    // Used in failure messages only; the type below goes into the column definition of the scratch
    // table.
    const char* name;
    const char* type;
    bool whole; // takes only the whole numbers of the table
};

const Column kColumns[] = {
    { "INTEGER", "INTEGER", true },
    { "DOUBLE", "DOUBLE PRECISION", false },
    { "NUMERIC", "NUMERIC(18,4)", false },
};

// Runs each test once per database kind. A test prepares its origin and copies, calls run() for
// the path it wants, and then reads the table, the log and pm.LastRunCounts, which all belong to
// that latest run.
class NumberTexts : public BatchFixture, public ::testing::WithParamInterface<DbKind> {
protected:
    // Imports the current origin into t by the path asked for. The ASSERT inside leaves only this
    // helper, so a caller goes on after it and checks pm.RunFailed itself.
    void run(ScratchTable& t, bool batch)
    {
        // The log is emptied first, so that count() and text() see the lines of this run alone and
        // not those of the other path.
        log.ClearR();
        openDest(t);
        // Set on each call, since pm is shared by the runs of a test and would keep the choice of
        // the run before.
        pm.DisableOptimize = !batch;
        pm.Importa(false, false, nullptr);
        // Proves that the run took the path asked for; otherwise a fall back to the record loop
        // would compare that loop with itself and still pass.
        ASSERT_EQ(tookBatch(), batch) << text().toStdString();
        expectAccountedFor(pm.LastRunCounts, lines(), batch ? "batch path" : "record loop");
    }
    // The log lines that start with prefix, letter case aside (PostgreSQL folds names).
    int count(const QString& prefix) const
    {
        int n = 0;
        // A match adds true, that is 1. Prefixes that name a record end after its bracket, so
        // "(1)" does not count the lines of record 10.
        for (const QString& l : lines())
            n += l.startsWith(prefix, Qt::CaseInsensitive);
        return n;
    }
    // Gives the origin one of two mirrored settings, so "1.500" is 1.5 under DotDecimal and 1500
    // under CommaDecimal. It has to come before run(), and it lasts until it is called again.
    void useSeparators(Separators s)
    {
        plat::FormatSettings& fs = pm.FormatSettingOrigine;
        fs.decimalSeparator = QLatin1Char(s == Separators::DotDecimal ? '.' : ',');
        fs.thousandSeparator = QLatin1Char(s == Separators::DotDecimal ? ',' : '.');
        // The euro sign is the currency under both settings; the table expects "$1,000.5" to read
        // as 1000.5 all the same.
        fs.currencyString = QStringLiteral("\u20ac");
    }
};

// Crosses two separator settings with three column kinds, which makes six files, and imports each
// file once per path into a table of its own. Every case is then checked three ways: by the stored
// row, by the log line and by the run's counts.
TEST_P(NumberTexts, AreStoredOnlyWhenTheWholeTextReadsAsANumber)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    struct RunOf {
        Separators separators;
        const Column* column;
        // Indexed by the batch flag: [0] for the record loop, [1] for the batch path. With
        // separate tables, rows written by one path cannot stand in for rows the other failed to
        // write.
        std::unique_ptr<ScratchTable> tables[2];
    };
    std::vector<RunOf> runs;
    for (const Separators s : { Separators::DotDecimal, Separators::CommaDecimal })
        for (const Column& c : kColumns) {
            // The pointer into kColumns stays valid, as that array lives as long as the program.
            RunOf r { s, &c, {} };
            const QByteArray columns = QByteArray("ID INTEGER, V ") + c.type;
            for (auto& t : r.tables)
                t = table(columns.constData());
            // Moved because the unique_ptr members cannot be copied.
            runs.push_back(std::move(r));
        }
    // One pair of copies serves all six runs, since every file and every table has the same two
    // columns.
    copy("ID", "ID");
    copy("V", "V");
    int file = 0;
    for (RunOf& r : runs) {
        // The cases of this run, in their order: ID is the record's number.
        std::vector<const NumberCase*> cases;
        // The isnan test must stand by itself, because trunc(NaN) == NaN is false and the refused
        // cases would drop out. For INTEGER under DotDecimal the four fractions (0.0025, 1234.75,
        // 0.5, 1000.5) are left out, so 23 of 27 cases remain; fractions into integer columns have
        // their own test below.
        for (const NumberCase& c : kNumbers)
            if (c.separators == r.separators
                && (!r.column->whole || std::isnan(c.stored) || std::trunc(c.stored) == c.stored))
                cases.push_back(&c);
        QByteArray csv = "ID;V\r\n";
        // IDs start at 1 to match the record number in the log, which ties a case, its row and its
        // log line together.
        for (size_t i = 0; i < cases.size(); ++i)
            csv += QByteArray::number(qulonglong(i + 1)) + ';' + cases[i]->text + "\r\n";
        // A new name for each run, numeri1.csv to numeri6.csv, so no run reads the file of an
        // earlier one. The file is written in lower case and given to the origin in upper case.
        const QByteArray name = "numeri" + QByteArray::number(++file) + ".csv";
        writeFile(name.constData(), csv);
        org.csv(dir.path(), QString::fromLatin1(name).toUpper());
        useSeparators(r.separators);
        for (const bool batch : { false, true }) {
            ScratchTable& t = *r.tables[batch];
            run(t, batch);
            const std::string why = std::string(r.column->name) + ", "
                + (r.separators == Separators::DotDecimal ? "dot decimal, " : "comma decimal, ")
                + (batch ? "batch path:\n" : "record loop:\n") + text().toStdString();
            ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
            // Keyed by ID, so that a refused record shows as a missing key. Note that operator[]
            // adds a missing key, so presence is checked with count() first.
            std::map<qint64, QVariant> rows;
            for (const QVariantList& row :
                t.c.queryRows(qs("SELECT ID, V FROM ") + t.quoted() + qs(" ORDER BY ID")))
                rows[row.value(0).toLongLong()] = row.value(1);
            // Ends a transaction that is still open after the read, so that none is held on this
            // table while the following runs work.
            if (t.c.InTransaction())
                t.c.Commit();
            int refused = 0;
            for (size_t i = 0; i < cases.size(); ++i) {
                const NumberCase& c = *cases[i];
                const qint64 id = qint64(i + 1);
                // The whole line expected for a refusal. "1,5" under DotDecimal is case 15 for
                // DOUBLE, which gives "[E51]Record [Org.P1].(15) 1,5 Numero non valido: V"; for
                // INTEGER, with four earlier cases left out, the same text is record 11.
                const QString line = qs("[E51]Record [Org.P1].(") + QString::number(id) + qs(") ")
                    + qs(c.text) + qs(" Numero non valido: V");
                // A refusal needs both signs: no row, and exactly one line with the value and the
                // field. There is no value to compare, hence the continue.
                if (std::isnan(c.stored)) {
                    ++refused;
                    EXPECT_EQ(rows.count(id), 0u) << c.text << " stored\n" << why;
                    EXPECT_EQ(count(line), 1) << line.toStdString() << "\n" << why;
                    continue;
                }
                // The prefix stops at the bracket, so a line about this record fails the test
                // whatever value it names.
                EXPECT_EQ(count(qs("[E51]Record [Org.P1].(") + QString::number(id) + qs(")")), 0)
                    << c.text << "\n"
                    << why;
                // An ASSERT, because going on would let rows[id] below create an empty entry and
                // report a misleading value.
                ASSERT_EQ(rows.count(id), 1u) << c.text << " not stored\n" << why;
                bool ok = false;
                // Read through text because drivers may hand back a NUMERIC as a string or as a
                // double; ok tells a real 0 from a cell that is no number.
                const double v = rows[id].toString().toDouble(&ok);
                EXPECT_TRUE(ok) << c.text << " stored as " << rows[id].toString().toStdString();
                // The tolerance is relative above 1 and absolute below it: about 0.0012 for
                // -1234567, and 1e-9 for 0.0025.
                EXPECT_NEAR(v, c.stored, 1e-9 * std::max(1.0, std::fabs(c.stored)))
                    << c.text << "\n"
                    << why;
            }
            // Refused records count as processed too. For DOUBLE under DotDecimal that is 27
            // processed, 14 inserted and 13 discarded.
            EXPECT_EQ(pm.LastRunCounts.processed, qint64(cases.size())) << why;
            EXPECT_EQ(pm.LastRunCounts.inserted, qint64(cases.size()) - refused) << why;
            EXPECT_EQ(pm.LastRunCounts.discarded, refused) << why;
        }
    }
}

// A column whose every text is a grouped number is typed by the separators the phase's
// formats rule gives the origin, not by the program's: "1,234" is 1234 where "," groups
// thousands, never 1.234.
TEST_P(NumberTexts, AColumnOfGroupedNumbersIsReadByTheOriginsSeparators)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    // useSeparators() is not called in this test: the separators come from the formats rule alone.
    auto t = table("ID INTEGER, V DOUBLE PRECISION");
    ruleparams::FormatsParams formats;
    formats.decimalSeparator = qs(".");
    formats.thousandSeparator = qs(",");
    rule(kindNumber(RuleKind::Formats), " ", " ", formats.encode());
    copy("ID", "ID");
    copy("V", "V");
    // The phase's rules are known when its origin is read, as in a run of a saved project.
    writeFile("gruppi.csv", "ID;V\r\n1;1,234\r\n2;2,500\r\n3;12,000\r\n");
    org.csv(dir.path(), qs("GRUPPI.CSV"));
    run(*t, false);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    // Read with "," as the decimal sign, the three values would be 1.234, 2.5 and 12, so each row
    // tells the two readings apart.
    EXPECT_EQ(rowsOf(*t, "ID, V").join(qs(" ")).toStdString(), "1|1234 2|2500 3|12000")
        << text().toStdString();
}

// An empty value stays what it was: the same on both paths.
TEST_P(NumberTexts, AnEmptyTextIsStoredAsBefore)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    // One table per column kind and path, the second index again being the batch flag.
    std::unique_ptr<ScratchTable> tables[std::size(kColumns)][2];
    for (size_t i = 0; i < std::size(kColumns); ++i)
        for (auto& t : tables[i])
            t = table((QByteArray("ID INTEGER, V ") + kColumns[i].type).constData());
    // The "x" keeps the column held as texts and is the one record refused. Records 2 and 3 give
    // the empty value bare and in quotes; both must arrive as null.
    writeFile("vuoti.csv", "ID;V\r\n1;x\r\n2;\r\n3;\"\"\r\n4;5\r\n");
    org.csv(dir.path(), qs("VUOTI.CSV"));
    copy("ID", "ID");
    copy("V", "V");
    useSeparators(Separators::DotDecimal);
    for (size_t i = 0; i < std::size(kColumns); ++i)
        for (const bool batch : { false, true }) {
            ScratchTable& t = *tables[i][batch];
            run(t, batch);
            const std::string why = std::string(kColumns[i].name)
                + (batch ? ", batch path:\n" : ", record loop:\n") + text().toStdString();
            // The same string is expected of all column kinds, so a NUMERIC(18,4) cell has to come
            // out as 5 and not as 5.0000.
            EXPECT_EQ(rowsOf(t, "ID, V").join(qs(" ")).toStdString(), "2|<null> 3|<null> 4|5")
                << why;
            EXPECT_EQ(pm.LastRunCounts.discarded, 1) << why;
        }
}

// How the origin's column holds its values: as texts (a text that is no number among them),
// or as numbers (every value of the column reads as one, so the file's reader types it).
enum class Held { AsTexts, AsNumbers };

// One text for an integer column. How a column is held depends on all its values together, so a
// single non-number among the AsNumbers cases would turn their whole file into texts, and an
// AsTexts group needs at least one, here "n/a" or "x".
struct WholeCase {
    Separators separators;
    Held held;
    const char* text;
    // The value stored; NAN: the record is refused.
    double stored;
};

// Into an integer column a number is stored only when it is whole: a fraction would be
// rounded away, which makes it another number.
const WholeCase kWholes[] = {
    { Separators::DotDecimal, Held::AsTexts, "1.234", kRefused },
    { Separators::DotDecimal, Held::AsTexts, "12.000", 12 },
    { Separators::DotDecimal, Held::AsTexts, "-0.5", kRefused },
    { Separators::DotDecimal, Held::AsTexts, "2.5e-3", kRefused },
    { Separators::DotDecimal, Held::AsTexts, "1.5e1", 15 },
    { Separators::DotDecimal, Held::AsTexts, "1,234.5", kRefused },
    { Separators::DotDecimal, Held::AsTexts, "1,234.0", 1234 },
    { Separators::DotDecimal, Held::AsTexts, "0.0", 0 },
    { Separators::DotDecimal, Held::AsTexts, "n/a", kRefused },
    { Separators::DotDecimal, Held::AsTexts, "7", 7 },
    { Separators::DotDecimal, Held::AsNumbers, "1.234", kRefused },
    { Separators::DotDecimal, Held::AsNumbers, "12.000", 12 },
    { Separators::DotDecimal, Held::AsNumbers, "-3.5", kRefused },
    { Separators::DotDecimal, Held::AsNumbers, "8", 8 },
    { Separators::DotDecimal, Held::AsNumbers, "0.001", kRefused },
    { Separators::CommaDecimal, Held::AsTexts, "12,0", 12 },
    { Separators::CommaDecimal, Held::AsTexts, "1,5", kRefused },
    { Separators::CommaDecimal, Held::AsTexts, "1.234,5", kRefused },
    { Separators::CommaDecimal, Held::AsTexts, "1.234,00", 1234 },
    { Separators::CommaDecimal, Held::AsTexts, "x", kRefused },
    { Separators::CommaDecimal, Held::AsNumbers, "12,0", 12 },
    { Separators::CommaDecimal, Held::AsNumbers, "1,234", kRefused },
    { Separators::CommaDecimal, Held::AsNumbers, "-2,75", kRefused },
    { Separators::CommaDecimal, Held::AsNumbers, "5", 5 },
};

// Two separator settings, two ways of holding the column and two integer types make eight files,
// each imported by both paths. The checks follow those of the wider number test, but the stored
// value is compared exactly.
TEST_P(NumberTexts, ANumberWithAFractionIsRefusedByAnIntegerColumn)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    struct RunOf {
        Separators separators;
        Held held;
        const char* type;
        // Chosen when the run is built, so the file and the later checks go through the same cases
        // in the same order, and index i always means ID i + 1.
        std::vector<const WholeCase*> cases;
        std::unique_ptr<ScratchTable> tables[2];
    };
    std::vector<RunOf> runs;
    for (const Separators s : { Separators::DotDecimal, Separators::CommaDecimal })
        for (const Held h : { Held::AsTexts, Held::AsNumbers })
            for (const char* type : { "INTEGER", "BIGINT" }) {
                RunOf r { s, h, type, {}, {} };
                // Separators and held both have to match, since the cases of one run share a file
                // and therefore a column.
                for (const WholeCase& c : kWholes)
                    if (c.separators == s && c.held == h)
                        r.cases.push_back(&c);
                for (auto& t : r.tables)
                    t = table((QByteArray("ID INTEGER, V ") + type).constData());
                runs.push_back(std::move(r));
            }
    copy("ID", "ID");
    copy("V", "V");
    int file = 0;
    for (RunOf& r : runs) {
        QByteArray csv = "ID;V\r\n";
        for (size_t i = 0; i < r.cases.size(); ++i)
            csv += QByteArray::number(qulonglong(i + 1)) + ';' + r.cases[i]->text + "\r\n";
        const QByteArray name = "interi" + QByteArray::number(++file) + ".csv";
        writeFile(name.constData(), csv);
        org.csv(dir.path(), QString::fromLatin1(name).toUpper());
        useSeparators(r.separators);
        for (const bool batch : { false, true }) {
            ScratchTable& t = *r.tables[batch];
            run(t, batch);
            const std::string why = std::string(r.type)
                + (r.separators == Separators::DotDecimal ? ", dot decimal" : ", comma decimal")
                + (r.held == Held::AsTexts ? ", texts" : ", numbers")
                + (batch ? ", batch path:\n" : ", record loop:\n") + text().toStdString();
            ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
            std::map<qint64, QString> rows;
            for (const QVariantList& row :
                t.c.queryRows(qs("SELECT ID, V FROM ") + t.quoted() + qs(" ORDER BY ID")))
                rows[row.value(0).toLongLong()] = row.value(1).toString();
            if (t.c.InTransaction())
                t.c.Commit();
            int refused = 0;
            for (size_t i = 0; i < r.cases.size(); ++i) {
                const WholeCase& c = *r.cases[i];
                const qint64 id = qint64(i + 1);
                // Ends with the bracket and a space; the refused branch adds the value, the reason
                // and the field, and the stored branch uses it alone to show that the record has
                // no such line.
                const QString line = qs("[E51]Record [Org.P1].(") + QString::number(id) + qs(") ");
                if (std::isnan(c.stored)) {
                    ++refused;
                    // The rows[id] in the message is evaluated only when the check fails, so it
                    // adds no entry to the map on a pass.
                    EXPECT_EQ(rows.count(id), 0u)
                        << c.text << " stored as " << rows[id].toStdString() << "\n"
                        << why;
                    // The value as the origin's settings write it, the reason and the field.
                    EXPECT_EQ(count(line + qs(c.text) + qs(" Numero non valido: V")), 1)
                        << c.text << "\n"
                        << why;
                    // For a column held as numbers the value in the log is written back from the
                    // number, so refused AsNumbers texts are in their shortest form: "-2,75" and
                    // not "-2,750".
                    continue;
                }
                EXPECT_EQ(count(line), 0) << c.text << "\n" << why;
                ASSERT_EQ(rows.count(id), 1u) << c.text << " not stored\n" << why;
                // Compared as text without tolerance: "1.5e1" must come back as "15" and
                // "1.234,00" under CommaDecimal as "1234".
                EXPECT_EQ(rows[id].toStdString(), QString::number(qint64(c.stored)).toStdString())
                    << c.text << "\n"
                    << why;
            }
            // Under DotDecimal the ten AsTexts cases split into five stored and five refused.
            EXPECT_EQ(pm.LastRunCounts.processed, qint64(r.cases.size())) << why;
            EXPECT_EQ(pm.LastRunCounts.inserted, qint64(r.cases.size()) - refused) << why;
            EXPECT_EQ(pm.LastRunCounts.discarded, refused) << why;
        }
    }
}

// One text of a date column. A time of day after the date is dropped, and the day must exist: 29
// February is stored for 2024 and refused for 2023.
struct DateCase {
    const char* text;
    const char* stored; // yyyy-MM-dd, or null: refused
};

// Dates by ISO 8601 and by the origin's format ("dd/mm/yyyy") in one column, one "n/a".
const DateCase kDates[] = {
    { "2024-03-01", "2024-03-01" },
    { "2024-03-02", "2024-03-02" },
    { "2024-03-03T10:20:30", "2024-03-03" },
    { "2024-03-04 10:20:30", "2024-03-04" },
    { "n/a", nullptr },
    { "2024-02-29", "2024-02-29" },
    { "05/03/2024", "2024-03-05" },
    { "2024-03-06", "2024-03-06" },
    { "2023-02-29", nullptr },
    { "2024-12-31", "2024-12-31" },
    { "2024-03-07", "2024-03-07" },
};

// A date cell as yyyy-MM-dd, whatever form the driver gives it in.
QString dateText(const QVariant& v)
{
    // A date column may come back as a date, as a date with time or as text, depending on the
    // driver; all are brought to one form so that the tests can compare strings.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(Qt::ISODate);
    // Relies on the text starting with yyyy-MM-dd: "2024-03-03 00:00:00" gives "2024-03-03". A
    // null cell gives an empty string, which equals no expected date.
    return v.toString().left(10);
}

// A phase of plain copies of the origin's numbers and dates into columns of their types
// stores the same values on both paths, digit for digit (PostgreSQL's COPY gets them as texts
// made where the origin is read).
TEST_P(NumberTexts, PlainCopiesOfNumbersAndDatesStoreTheValuesRead)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    // The source texts of one record, each being also the expected result. The first is the ID and
    // the key for finding the row again, so it must be unique.
    struct Row {
        const char* i;
        const char* l;
        const char* d;
        const char* day;
    };
    // Values at the edges of their types: both ends of the 32-bit range, and 9007199254740993,
    // which is 2^53 + 1 and would turn into ...992 if it passed through a double on its way. 1e21
    // is beyond any 64-bit integer, and two dates lie on or before the first day of 1970.
    const Row kRows[] = {
        { "1", "9007199254740993", "0.1", "2024-03-01" },
        { "-2147483648", "-9223372036854775807", "123456.789", "1900-01-01" },
        { "2147483647", "0", "-2.5", "2099-12-31" },
        { "0", "42", "0.000001", "2000-02-29" },
        { "7", "-1", "3.14159265358979", "1970-01-01" },
        { "8", "5", "1e21", "2024-12-31" },
    };
    const char* columns = "ID INTEGER, L BIGINT, D DOUBLE PRECISION, G DATE";
    auto viaLoop = table(columns);
    auto viaBatch = table(columns);
    QByteArray csv = "ID;L;D;G\r\n";
    for (const Row& r : kRows)
        csv += QByteArray(r.i) + ';' + r.l + ';' + r.d + ';' + r.day + "\r\n";
    writeFile("tipi.csv", csv);
    org.csv(dir.path(), qs("TIPI.CSV"));
    for (const char* f : { "ID", "L", "D", "G" })
        copy(f, f);
    // Every value here reads as a number or a date, so unlike in the tests above no text forces a
    // column to be held as texts.
    useSeparators(Separators::DotDecimal);
    for (const bool batch : { false, true }) {
        ScratchTable& t = batch ? *viaBatch : *viaLoop;
        run(t, batch);
        const std::string why = (batch ? "batch path:\n" : "record loop:\n") + text().toStdString();
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
        std::map<qint64, QVariantList> rows;
        for (const QVariantList& row :
            t.c.queryRows(qs("SELECT ID, L, D, G FROM ") + t.quoted() + qs(" ORDER BY ID")))
            rows[row.value(0).toLongLong()] = row;
        if (t.c.InTransaction())
            t.c.Commit();
        // Checked before the lookups, as rows[...] would add an empty row for a missing ID.
        ASSERT_EQ(rows.size(), std::size(kRows)) << why;
        for (const Row& r : kRows) {
            const QVariantList& row = rows[QByteArray(r.i).toLongLong()];
            // Compared as text, digit for digit, because a comparison as doubles could not tell
            // 2^53 + 1 from 2^53.
            EXPECT_EQ(row.value(1).toString().toStdString(), r.l) << why;
            bool ok = false;
            // The very double the origin's text reads as.
            EXPECT_EQ(row.value(2).toString().toDouble(&ok), std::strtod(r.d, nullptr))
                << r.d << " stored as " << row.value(2).toString().toStdString() << "\n"
                << why;
            // ok was filled by the conversion in the check before it, so this has to stay after
            // that check.
            EXPECT_TRUE(ok) << r.d;
            EXPECT_EQ(dateText(row.value(3)).toStdString(), r.day) << why;
        }
    }
}

// Imports kDates by both paths. Two of the eleven records must be refused, "n/a" and "2023-02-29",
// while "05/03/2024" is read day first and stored as 2024-03-05.
TEST_P(NumberTexts, OnlyTheDateThatReadsNeitherWayIsRefused)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto viaLoop = table("ID INTEGER, D DATE");
    auto viaBatch = table("ID INTEGER, D DATE");
    QByteArray csv = "ID;D\r\n";
    for (size_t i = 0; i < std::size(kDates); ++i)
        csv += QByteArray::number(qulonglong(i + 1)) + ';' + kDates[i].text + "\r\n";
    writeFile("date.csv", csv);
    org.csv(dir.path(), qs("DATE.CSV"));
    copy("ID", "ID");
    copy("D", "D");
    for (const bool batch : { false, true }) {
        ScratchTable& t = batch ? *viaBatch : *viaLoop;
        run(t, batch);
        const std::string why = (batch ? "batch path:\n" : "record loop:\n") + text().toStdString();
        ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << why;
        std::map<qint64, QString> rows;
        for (const QVariantList& row :
            t.c.queryRows(qs("SELECT ID, D FROM ") + t.quoted() + qs(" ORDER BY ID")))
            rows[row.value(0).toLongLong()] = dateText(row.value(1));
        if (t.c.InTransaction())
            t.c.Commit();
        int refused = 0;
        for (size_t i = 0; i < std::size(kDates); ++i) {
            const DateCase& c = kDates[i];
            const qint64 id = qint64(i + 1);
            // Tests the pointer: null marks a refusal, so stored must not be made into a string
            // before this point.
            if (!c.stored) {
                ++refused;
                EXPECT_EQ(rows.count(id), 0u) << c.text << "\n" << why;
                EXPECT_EQ(count(qs("[E50]Record [Org.P1].(") + QString::number(id) + qs(") ")
                              + qs(c.text) + qs(" Data non valida: D")),
                    1)
                    << c.text << "\n"
                    << why;
                continue;
            }
            // A missing row needs no check of its own: rows[id] then yields an empty string, which
            // differs from every expected date.
            EXPECT_EQ(rows[id].toStdString(), c.stored) << c.text << "\n" << why;
        }
        // The total over all records shows that no stored date has an [E50] line, which the loop
        // does not check record by record.
        EXPECT_EQ(count(qs("[E50]")), refused) << why;
        EXPECT_EQ(pm.LastRunCounts.processed, qint64(std::size(kDates))) << why;
        EXPECT_EQ(pm.LastRunCounts.inserted, qint64(std::size(kDates)) - refused) << why;
        EXPECT_EQ(pm.LastRunCounts.discarded, refused) << why;
    }
}

// The kind's name becomes the end of the test name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Databases, NumberTexts, ::testing::Values(kSqlite, kPostgres, kMariaDb),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace runnumbertextstest
