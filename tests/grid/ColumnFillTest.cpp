// The column fill as a table of cases, each run on a memory table and on an SQLite table (a
// live query that writes every post to the database, read back with SQL): series, "Solo se
// vuoto", the number of records, conversions of a text field, expressions, the sort order
// dropped, and the decimal key filter.
#include "grid/core/TCompletaCore.h"
#include "grid/core/TDBGridImportCore.h"
#include "platform/db/Abort.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/LongTask.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::FieldType;
namespace columnfilltest {

using Panel = CompletaOptions::Panel;

namespace {

QString fillCell(const plat::Field& f)
{
    // Nulls are told apart before the value is read, so an expected "null" cannot be confused with
    // an empty text or a zero.
    if (f.IsNull())
        return QStringLiteral("null");
    // Dates, times and booleans get fixed forms that do not depend on the format settings. Other
    // kinds use AsString, which follows them: under the Italian settings of the fixture, a float
    // of 2.5 reads "2,5".
    switch (f.Kind()) {
    case plat::ValueKind::Date:
        return f.AsDate().toString(Qt::ISODate);
    case plat::ValueKind::Time:
        return f.AsTime().toString(QStringLiteral("HH:mm:ss"));
    case plat::ValueKind::Boolean:
        return f.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return f.AsString();
    }
}

// Reads a whole column in natural order and puts the dataset's sort and current record back, so a
// test can look at the values in the middle of its work. It sees just the records that the
// dataset's filter lets through.
QStringList fillColumn(plat::DataSet& ds, const char* name)
{
    QStringList out;
    const QString saved = ds.IndexFieldNames();
    ds.setIndexFieldNames(QString());
    // Taken after the sort is dropped, so that the number counts in natural order. It is set back
    // below before the sort returns, while it still means the same record.
    const int rec = ds.RecNo();
    for (ds.First(); !ds.Eof(); ds.Next())
        out << fillCell(*ds.FieldByName(QString::fromLatin1(name)));
    // An empty dataset has no record to go back to.
    if (rec >= 1)
        ds.setRecNo(rec);
    ds.setIndexFieldNames(saved);
    return out;
}

// One fill: the values the column starts with, the options chosen, and the values and count
// expected afterwards. The same case runs on both stores.
struct FillCase {
    const char* name;
    FieldType type;
    QVariantList start; // V of each record, ID 1.. in natural order
    // Counted in the order given by index, so with a sort it is not the same as the ID.
    int recNo; // the current record
    // Changes a copy of baseOptions; whatever it leaves alone keeps its default.
    std::function<void(CompletaOptions&)> choose;
    QStringList expected;
    // The number Fill must return. It counts the records written, not those passed over.
    int written;
    const char* index = ""; // the dataset's order before the fill
};

CompletaOptions baseOptions()
{
    // The defaults of CompletaOptions do the rest. The first case below relies on them: it sets
    // just the panel and gets a series that starts at 1, goes up by 1 and runs to the last record.
    CompletaOptions o;
    o.FieldName = QStringLiteral("V");
    return o;
}

std::vector<FillCase> fillCases()
{
    // An invalid QVariant, which stands for null in the start values.
    const QVariant n;
    const QStringList nulls3 = { "null", "null", "null" };
    return {
        { "to the end from record 3 of 10", FieldType::ftInteger, { n, n, n, n, n, n, n, n, n, n },
            3, [](CompletaOptions& o) { o.Shown = Panel::Num; },
            { "null", "null", "1", "2", "3", "4", "5", "6", "7", "8" }, 8 },
        { "only empty fields, the series waits", FieldType::ftInteger, { n, 5, n }, 1,
            [](CompletaOptions& o) {
                // A record that already has a value does not use up a step: 1 goes into the first,
                // 5 stays, and the third gets 2 rather than 3.
                o.Shown = Panel::Num;
                o.OnlyEmpty = true;
            },
            { "1", "5", "2" }, 2 },
        { "more rows than records left stops at the last", FieldType::ftDate, { n, n, n, n }, 3,
            [](CompletaOptions& o) {
                o.Shown = Panel::Date;
                // Rows counts only while ToEnd is off. Here 5 are asked for from record 3 of 4, so
                // 2 are written and no record is appended.
                o.ToEnd = false;
                o.Rows = 5;
                o.DateStart = QDate(2024, 1, 1);
            },
            { "null", "null", "2024-01-01", "2024-01-02" }, 2 },
        { "a count of 0 writes nothing", FieldType::ftInteger, { n, n, n }, 1,
            [](CompletaOptions& o) {
                o.Shown = Panel::Num;
                o.ToEnd = false;
                // Zero is taken as a real count, not as "no limit".
                o.Rows = 0;
            },
            nulls3, 0 },
        { "time series in seconds", FieldType::ftTime, { n, n, n }, 1,
            [](CompletaOptions& o) {
                o.Shown = Panel::Time;
                o.TimeStart = QTime(14, 0, 0);
                // The step is in seconds, so two steps of 30 carry into the minutes: 14:00:00,
                // 14:00:30, 14:01:00.
                o.TimeStep = 30;
            },
            { "14:00:00", "14:00:30", "14:01:00" }, 3 },
        { "date series counting down", FieldType::ftDate, { n, n, n }, 1,
            [](CompletaOptions& o) {
                o.Shown = Panel::Date;
                o.DateStart = QDate(2024, 3, 1);
                // The step is in days and may be negative. 2024 is a leap year, so the day before
                // 1 March is 29 February.
                o.DateStep = -1;
            },
            { "2024-03-01", "2024-02-29", "2024-02-28" }, 3 },
        { "negative integer steps", FieldType::ftInteger, { n, n, n }, 1,
            [](CompletaOptions& o) {
                o.Shown = Panel::Num;
                o.NumStart = -1;
                // Start and step may both be negative: -1, then -1 - 2 = -3, then -5.
                o.NumStep = -2;
            },
            { "-1", "-3", "-5" }, 3 },
        { "Boolean with nothing chosen is false", FieldType::ftBoolean, { n, true, n }, 1,
            [](CompletaOptions& o) { o.Shown = Panel::Bool; }, { "false", "false", "false" }, 3 },
        { "Boolean True", FieldType::ftBoolean, { n, false }, 1,
            [](CompletaOptions& o) {
                o.Shown = Panel::Bool;
                // 0 is the first choice, True. With nothing chosen, the cases beside this one
                // expect false, and it overwrites a true already there.
                o.BoolChoice = 0;
            },
            { "true", "true" }, 2 },
        { "text converted to Boolean, nothing chosen", FieldType::ftString, { n, n }, 1,
            [](CompletaOptions& o) { o.Shown = Panel::Bool; }, { "false", "false" }, 2 },
        { "decimal series into text keeps its digits", FieldType::ftString, { n, n, n }, 1,
            [](CompletaOptions& o) {
                // Adding 0.1 in binary gives 0.30000000000000004 at the third value, and the text
                // must still read "0.3". It is written with a point although the settings are
                // Italian.
                o.Shown = Panel::Float;
                o.FloatStart = QStringLiteral("0.1");
                o.FloatStep = QStringLiteral("0.1");
            },
            { "0.1", "0.2", "0.3" }, 3 },
        { "integer series into text", FieldType::ftString, { "x", n }, 1,
            [](CompletaOptions& o) {
                o.Shown = Panel::Num;
                // The "x" is overwritten, because OnlyEmpty is not set.
                o.NumStart = 7;
            },
            { "7", "8" }, 2 },
        { "a constant text", FieldType::ftString, { "a", "b" }, 2,
            [](CompletaOptions& o) {
                o.Shown = Panel::String;
                // The current record is the second of two, so the first keeps its "a".
                o.Text = QStringLiteral("zz");
            },
            { "a", "zz" }, 1 },
        { "decimal series into a float field", FieldType::ftFloat, { n, n }, 1,
            [](CompletaOptions& o) {
                o.Shown = Panel::Float;
                o.FloatStart = QStringLiteral("2.5");
                // This field holds numbers, not text, so the comma in the expected values comes
                // from reading them back under the Italian settings.
                o.FloatStep = QStringLiteral("-1");
            },
            { "2,5", "1,5" }, 2 },
        { "an expression per record", FieldType::ftInteger, { n, n, n }, 2,
            [](CompletaOptions& o) {
                o.Shown = Panel::Expression;
                // Worked out anew on each record with that record's own fields: ID 2 gives 21 and
                // ID 3 gives 31. The record before the current one is not touched.
                o.Expression = QStringLiteral("ID * 10 + 1");
            },
            { "null", "21", "31" }, 2 },
        { "a sorted grid walks and counts its natural order", FieldType::ftInteger, { 30, 10, 20 },
            1,
            [](CompletaOptions& o) {
                o.Shown = Panel::Num;
                // Sorted by V the records run 10, 20, 30, so record 1 is the one with ID 2. The
                // fill drops the sort and goes on naturally from there: ID 2 gets 100, ID 3 gets
                // 101, and ID 1 keeps its 30.
                o.NumStart = 100;
            },
            // Sorted by V the current record is the one holding 10 (the second naturally).
            { "30", "100", "101" }, 2, "V" },
    };
}

enum class Store { Memory, Sqlite };

// Runs each test on the store given by the parameter. A test asks make for a dataset, fills it and
// compares what stored returns, without knowing which store is behind it.
class ColumnFill : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override
    {
        // The settings belong to the whole program, so they are kept here and put back in
        // TearDown; otherwise later tests would read numbers with a comma.
        saved = plat::formatSettings();
        plat::formatSettings() = plat::FormatSettings::italian();
    }
    void TearDown() override { plat::formatSettings() = saved; }

    // A dataset with ID (1..n) and V of type, holding values.
    plat::DataSet& make(FieldType type, const QVariantList& values)
    {
        // The returned reference is good until the next call of make, which replaces the dataset
        // behind it.
        if (GetParam() == Store::Memory) {
            mem = std::make_unique<plat::MemTable>();
            mem->FieldDefs().Add(QStringLiteral("ID"), FieldType::ftInteger);
            // Only the text field takes a size; the others are defined with 0.
            mem->FieldDefs().Add(QStringLiteral("V"), type, type == FieldType::ftString ? 40 : 0);
            mem->CreateDataSet();
            int id = 1;
            for (const QVariant& v : values)
                mem->AppendRecord({ id++, v });
            mem->First();
            return *mem;
        }
        // The query holds a plain pointer to the connection, so it must go before the connection
        // is replaced in the next line.
        query.reset();
        conn = std::make_unique<plat::Connection>();
        conn->setDriverName(QStringLiteral("SQLite"));
        conn->setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("fill.db")));
        conn->Open();
        // The cases of one test share the same database file, so the table of the case before is
        // still there.
        conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS t"));
        // The declared type decides which field type the query reports for V. Integers use this
        // default, as would any type missing from the switch.
        const char* sqlType = "INTEGER";
        switch (type) {
        case FieldType::ftDate:
            sqlType = "DATE";
            break;
        case FieldType::ftTime:
            sqlType = "TIME";
            break;
        case FieldType::ftBoolean:
            sqlType = "BOOLEAN";
            break;
        case FieldType::ftString:
            sqlType = "VARCHAR(40)";
            break;
        case FieldType::ftFloat:
            sqlType = "DOUBLE PRECISION";
            break;
        case FieldType::ftBlob:
            sqlType = "BLOB";
            break;
        default:
            break;
        }
        conn->ExecSQL(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, V %1)")
                          .arg(QLatin1String(sqlType)));
        int id = 1;
        for (const QVariant& v : values) {
            // Booleans are stored as 1 and 0. A null is not converted, since toBool would turn it
            // into false.
            QVariant bound = v;
            if (type == FieldType::ftBoolean && v.isValid())
                bound = v.toBool() ? 1 : 0;
            conn->ExecSQL(QStringLiteral("INSERT INTO t (ID, V) VALUES (?, ?)"), { id++, bound });
        }
        query = std::make_unique<plat::Query>(conn.get());
        query->setSQL(QStringLiteral("SELECT ID, V FROM t"));
        query->Open();
        // Makes sure the declared column type came back as the same class of field that the case
        // asks for; otherwise the case would test a different conversion than on the memory table.
        EXPECT_EQ(TDBGridImportCore::GetTipoCampo(*query->FieldByName(QStringLiteral("V"))),
            TDBGridImportCore::GetTipoCampo(type));
        return *query;
    }

    // What the database holds now, read with a query of its own.
    QStringList stored()
    {
        if (GetParam() == Store::Memory)
            return fillColumn(*mem, "V");
        // A second query reads the table itself, so a value that had stayed in the records of the
        // filled query would not be found here.
        plat::Query back(conn.get());
        back.setSQL(QStringLiteral("SELECT ID, V FROM t ORDER BY ID"));
        back.Open();
        return fillColumn(back, "V");
    }

    plat::FormatSettings saved;
    // Declared before the connection and so destroyed after it: the database file is closed by the
    // time the directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<plat::MemTable> mem;
    std::unique_ptr<plat::Connection> conn;
    // Declared after the connection it points to, so it is destroyed first.
    std::unique_ptr<plat::Query> query;
};

TEST_P(ColumnFill, TableOfCases)
{
    for (const FillCase& c : fillCases()) {
        SCOPED_TRACE(c.name);
        plat::DataSet& ds = make(c.type, c.start);
        // The sort has to be set before the record number, because the number counts in sorted
        // order.
        ds.setIndexFieldNames(QString::fromLatin1(c.index));
        ds.setRecNo(c.recNo);
        CompletaOptions o = baseOptions();
        c.choose(o);
        // The ID identifies the starting record even after the fill drops the sort, when its
        // record number may be a different one.
        const qint64 startId = ds.FieldByName(QStringLiteral("ID"))->AsLargeInt();
        EXPECT_EQ(TCompletaCore::Fill(ds, o), c.written);
        EXPECT_EQ(stored(), c.expected);
        // The sort is dropped; the cursor is back on the record the fill began on.
        EXPECT_TRUE(ds.IndexFieldNames().isEmpty());
        EXPECT_EQ(ds.FieldByName(QStringLiteral("ID"))->AsLargeInt(), startId);
        // No record is left open in edit, so the last value has been posted too.
        EXPECT_EQ(ds.State(), plat::dsBrowse);
    }
}

TEST_P(ColumnFill, ABinaryFieldIsNotWrittenAndTheSortIsStillDropped)
{
    plat::DataSet& ds = make(FieldType::ftBlob, { QVariant(), QVariant() });
    // Any sort would do; it is there so that dropping it can be seen although nothing is written.
    ds.setIndexFieldNames(QStringLiteral("ID:D"));
    CompletaOptions o = baseOptions();
    EXPECT_EQ(TCompletaCore::Fill(ds, o), 0);
    EXPECT_TRUE(ds.IndexFieldNames().isEmpty());
    EXPECT_EQ(stored(), QStringList({ "null", "null" }));
}

TEST_P(ColumnFill, AStartOrStepThatIsNoNumberWritesNothing)
{
    // Each round has one wrong value: first the start 1.5 with the step "x", then the start "abc"
    // with the step 1. Both must be read before the first record is written, or the good start 1.5
    // would already be in the first record.
    for (const char* start : { "1.5", "abc" }) {
        plat::DataSet& ds = make(FieldType::ftFloat, { QVariant(), QVariant() });
        CompletaOptions o = baseOptions();
        o.Shown = Panel::Float;
        o.FloatStart = QString::fromLatin1(start);
        o.FloatStep = QString::fromLatin1(start == QLatin1String("abc") ? "1" : "x");
        EXPECT_THROW(TCompletaCore::Fill(ds, o), plat::ConvertError) << start;
        EXPECT_EQ(stored(), QStringList({ "null", "null" })) << start;
    }
}

TEST_P(ColumnFill, AValueTheFieldRefusesStopsTheFillAndKeepsWhatWasPosted)
{
    plat::DataSet& ds = make(FieldType::ftInteger, { QVariant(), QVariant(), QVariant() });
    CompletaOptions o = baseOptions();
    o.Shown = Panel::Expression;
    // The expression fails on the very first record, so no value has been posted. The fill must
    // still leave its edit, go back to browse and stay on record 1.
    o.Expression = QStringLiteral("NO_SUCH_FIELD + 1");
    EXPECT_THROW(TCompletaCore::Fill(ds, o), plat::Error);
    EXPECT_EQ(stored(), QStringList({ "null", "null", "null" }));
    EXPECT_EQ(ds.State(), plat::dsBrowse);
    EXPECT_EQ(ds.RecNo(), 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, ColumnFill, ::testing::Values(Store::Memory, Store::Sqlite),
    [](const ::testing::TestParamInfo<Store>& i) {
        // googletest adds this to the test name, where it accepts letters, digits and underscores.
        return i.param == Store::Memory ? std::string("Memory") : std::string("Sqlite");
    });

// A fill the user cancels puts back every value it wrote, on a table that logs its changes as on
// one that does not: a record that had no change of its own is left with none, one the user had
// edited keeps that edit; the fill stops at the look it was cancelled on.
TEST(ColumnFillCancel, EveryValueWrittenIsPutBackAndTheUsersOwnEditsStay)
{
    for (const bool logging : { true, false }) {
        SCOPED_TRACE(logging ? "logging" : "not logging");
        plat::MemTable t;
        t.FieldDefs().Add(QStringLiteral("ID"), FieldType::ftInteger);
        t.FieldDefs().Add(QStringLiteral("V"), FieldType::ftWideString, 20);
        t.CreateDataSet();
        // Every third value is null, so the putting back has to restore nulls as well as texts.
        for (int i = 1; i <= 200; ++i)
            t.AppendRecord({ i, i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("v%1").arg(i)) });
        // Set once the records are in and before the edit of record 5: with the log on, that edit
        // is a change of the user's, while record 6 must count as unmodified.
        t.setLogChanges(logging);
        t.setRecNo(5);
        t.Edit();
        t.FieldByName(QStringLiteral("V"))->setAsString(QStringLiteral("own edit"));
        t.Post();
        const QStringList before = fillColumn(t, "V");
        const int changes = t.ChangeCount();

        // These count the calls of progress and outlive the tasks, which reach them through
        // pointers.
        int looks = 0;
        qint64 firstTotal = 0;
        // The factory is a hook of the whole program: the fill gets its progress task from it, so
        // this one can cancel at a chosen moment.
        plat::LongTask::factory() = [&looks, &firstTotal](const QString&) {
            struct Task : plat::LongTask {
                int* looks;
                qint64* firstTotal;
                bool progress(qint64 done, qint64 total) override
                {
                    // The total of the first call belongs to the fill; later calls must not
                    // overwrite it.
                    if (*looks == 0)
                        *firstTotal = total;
                    // False, which cancels, only when the 150th call reports 149 records done.
                    // This also checks the counting: there must be one call for each record, with
                    // done starting at 0. If the two numbers did not meet, nothing would be
                    // cancelled and the test would fail.
                    return ++*looks != 150 || done != 149;
                }
            };
            auto task = std::make_unique<Task>();
            // A local struct cannot use what the lambda around it captured, so the pointers are
            // handed over here.
            task->looks = &looks;
            task->firstTotal = &firstTotal;
            return task;
        };
        // Removes the hook however the round ends. It is declared after the counters and so runs
        // before they go away, and no factory is left that refers to them.
        struct Uninstall {
            ~Uninstall() { plat::LongTask::factory() = {}; }
        } uninstall;
        CompletaOptions o = baseOptions();
        o.Shown = Panel::String;
        o.Text = QStringLiteral("filled");
        // The fill starts one record before the user's own edit, so record 5 is overwritten and
        // has to get "own edit" back, not "v5".
        t.setRecNo(4);
        EXPECT_THROW(TCompletaCore::Fill(t, o), plat::Abort);
        // At least 150, since putting the values back may report progress as well.
        EXPECT_GE(looks, 150);
        // Records 4 to 200 are 200 - 4 + 1 = 197.
        EXPECT_EQ(firstTotal, 197) << "the records from the current one to the last";
        EXPECT_EQ(fillColumn(t, "V"), before);
        // Writing the old values back through ordinary edits would leave changes in the log even
        // though the values are the same, so the count is compared too.
        EXPECT_EQ(t.ChangeCount(), changes);
        EXPECT_EQ(t.RecNo(), 4);
        // The status of a record is checked just where changes are logged. Record 5 keeps its own
        // change; record 6 was filled and put back, and must have none.
        if (logging) {
            t.setRecNo(5);
            EXPECT_EQ(t.updateStatus(), plat::UpdateStatus::usModified);
            t.setRecNo(6);
            EXPECT_EQ(t.updateStatus(), plat::UpdateStatus::usUnmodified);
        }

        // Not cancelled: every record from the current one to the last.
        plat::LongTask::factory() = [](const QString&) {
            struct Task : plat::LongTask {
                bool progress(qint64, qint64) override { return true; }
            };
            return std::make_unique<Task>();
        };
        t.setRecNo(4);
        // The same fill, let through to the end, writes all 197 records, so the cancelled one left
        // nothing behind that would stop it.
        EXPECT_EQ(TCompletaCore::Fill(t, o), 197);
        t.Last();
        EXPECT_EQ(t.FieldByName(QStringLiteral("V"))->AsString(), QStringLiteral("filled"));
    }
}

// A fill cancelled on a table filtered on the field it writes: the records its value took out of
// the filter get their values back too, and the filter shows the records it showed before.
TEST(ColumnFillCancel, RecordsTheFillTookOutOfTheFilterGetTheirValuesBack)
{
    plat::MemTable t;
    t.FieldDefs().Add(QStringLiteral("ID"), FieldType::ftInteger);
    t.FieldDefs().Add(QStringLiteral("V"), FieldType::ftWideString, 20);
    t.CreateDataSet();
    for (int i = 1; i <= 60; ++i)
        t.AppendRecord({ i, QStringLiteral("v%1").arg(i) });
    const QStringList all = fillColumn(t, "V");
    // A record leaves the filter the moment the fill writes "x" into it. The fill can then no
    // longer reach it by moving through the visible records, yet it has to get its value back.
    t.setOnFilterRecord(
        [](plat::DataSet& d) { return d.FieldByName(QStringLiteral("V"))->AsString() != "x"; });
    t.setFiltered(true);
    // No value is "x" at the start, so the filter shows all the records and the later count can be
    // compared with this one.
    ASSERT_EQ(t.RecordCount(), 60);

    int looks = 0;
    plat::LongTask::factory() = [&looks](const QString&) {
        struct Task : plat::LongTask {
            int* looks;
            // Cancels on the tenth call, when some records have already left the filter.
            bool progress(qint64, qint64) override { return ++*looks != 10; }
        };
        auto task = std::make_unique<Task>();
        task->looks = &looks;
        return task;
    };
    struct Uninstall {
        ~Uninstall() { plat::LongTask::factory() = {}; }
    } uninstall;
    CompletaOptions o = baseOptions();
    o.Shown = Panel::String;
    o.Text = QStringLiteral("x");
    t.setRecNo(3);
    EXPECT_THROW(TCompletaCore::Fill(t, o), plat::Abort);
    EXPECT_TRUE(t.Filtered());
    EXPECT_EQ(t.RecordCount(), 60);
    // The filter is taken off to compare the hidden records as well: a forgotten "x" would not be
    // visible through it.
    t.setFiltered(false);
    EXPECT_EQ(fillColumn(t, "V"), all);
}

TEST(ColumnFillKeys, CommaAndPointBecomeAPointAndOtherKeysAreRefused)
{
    const struct {
        QChar typed;
        // A null QChar means the key is refused. A comma is not refused but replaced by a point,
        // so a user of an Italian keyboard can type it.
        QChar result;
    } keys[] = { { u',', u'.' }, { u'.', u'.' }, { u'7', u'7' }, { u'-', u'-' }, { u'a', QChar() },
        { u' ', QChar() } };
    for (const auto& k : keys)
        EXPECT_EQ(TCompletaCore::DecimalKey(k.typed), k.result) << QString(k.typed).toStdString();
    EXPECT_DOUBLE_EQ(TCompletaCore::ReadDecimal(QStringLiteral("2.5")), 2.5);
    // ReadDecimal itself takes only the point, which is why DecimalKey has to turn the comma into
    // one while the user types.
    EXPECT_THROW(TCompletaCore::ReadDecimal(QStringLiteral("2,5")), plat::ConvertError);
    // The sum is 0.30000000000000004 in binary; the text drops the digits that come from rounding.
    EXPECT_EQ(TCompletaCore::DecimalText(0.1 + 0.2), QStringLiteral("0.3"));
}

TEST(ColumnFillKeys, PanelsFollowTheFieldClassAndTheConversion)
{
    // The class of a field and the conversion chosen for a text field are numbered separately, so
    // the two functions cannot be exchanged: 0 is the text panel as a class but the date panel as
    // a conversion.
    EXPECT_EQ(TCompletaCore::PanelForClass(0), Panel::String);
    EXPECT_EQ(TCompletaCore::PanelForClass(1), Panel::Num);
    EXPECT_EQ(TCompletaCore::PanelForClass(2), Panel::Date);
    EXPECT_EQ(TCompletaCore::PanelForClass(3), Panel::Bool);
    EXPECT_EQ(TCompletaCore::PanelForClass(5), Panel::Float);
    EXPECT_EQ(TCompletaCore::PanelForClass(8), Panel::Time);
    // A class with nothing to fill in gets no panel.
    EXPECT_EQ(TCompletaCore::PanelForClass(6), Panel::None);
    EXPECT_EQ(TCompletaCore::PanelForConversion(0), Panel::Date);
    EXPECT_EQ(TCompletaCore::PanelForConversion(1), Panel::Num);
    EXPECT_EQ(TCompletaCore::PanelForConversion(2), Panel::Time);
    EXPECT_EQ(TCompletaCore::PanelForConversion(3), Panel::Bool);
    EXPECT_EQ(TCompletaCore::PanelForConversion(4), Panel::Float);
}

} // namespace

} // namespace columnfilltest
