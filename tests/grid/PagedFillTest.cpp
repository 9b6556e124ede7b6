// The column fill on a table browsed a block at a time, kept as one rule: for a table of cases
// (series of each kind, "Solo se vuoto", a count past the end, to the end over many blocks and
// past the window, an expression, edits before and after, two fills of one field, a sorted
// and a filtered grid), on each server, the rows show, are found, walk (as an export reads them),
// sort and are written (read back from the server) with exactly the values the fill in memory
// writes on the same rows, and the table keeps no edit per row.

#include "common/PagedServers.h"
#include "common/TestSupport.h"
#include "grid/core/TCompletaCore.h"
#include "grid/core/TDBGridImportCore.h"
#include "platform/db/Abort.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/PagedTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/Error.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/LongTask.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace pagedfilltest {

namespace {

using testsupport::q;
using Panel = CompletaOptions::Panel;

using pagedservers::commit;
using pagedservers::kServers;
using pagedservers::openOn;
using pagedservers::Server;

// A value as the field's class reads it, alike from memory and from every server.
QString text(const QVariant& v, int cls)
{
    // Nulls are told apart first: a null read as a number would give 0 and as text an empty
    // string, so a cell left null would pass for one filled with 0.
    if (v.isNull())
        return q("null");
    // One class number serves both sides of a comparison, so values held in different variant
    // types still come out as the same text.
    switch (cls) {
    case 1:
        return QString::number(v.toLongLong());
    case 5:
        // 17 significant digits keep any two different doubles apart, so a series added up in
        // another way fails the comparison instead of being rounded into agreement.
        return QString::number(v.toDouble(), 'g', 17);
    case 2:
        return v.toDate().toString(Qt::ISODate);
    case 8:
        // A time may come as a bare time or inside a date and time; the date part is dropped so
        // that both read alike.
        return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time().toString(q("HH:mm:ss"))
                                                  : v.toTime().toString(q("HH:mm:ss"));
    case 3:
        return v.toBool() ? q("true") : q("false");
    default:
        return v.toString();
    }
}

// What the user does: an edit of V, a fill, a sort by W, in the grid's rows of the moment.
struct Step {
    // The kind decides which members count: Edit reads row and value, Fill reads row and choose,
    // Filter reads value, and Sort reads none of them.
    enum Kind { Edit, Fill, Sort, Filter } kind;
    // Zero-based, in the order and filter in force when the step runs; the memory table's record
    // number is this plus one.
    int row = 0;
    QVariant value;
    // Gets options whose field name is already set and changes just what the case needs; the rest
    // stays at its defaults.
    std::function<void(CompletaOptions&)> choose;
};

Step edit(int row, const QVariant& v)
{
    return { Step::Edit, row, v, {} };
}
Step fill(int row, std::function<void(CompletaOptions&)> choose)
{
    return { Step::Fill, row, QVariant(), std::move(choose) };
}
Step sortByW()
{
    return { Step::Sort, 0, QVariant(), {} };
}
// The rows whose W is at least value: on the server a condition with a parameter, in memory a
// filter.
Step wAtLeast(int value)
{
    // W is (id * 7) % 10, so it runs from 0 to 9: a value of 4 drops the rows with W from 0 to 3,
    // and a value of 0 keeps all 41.
    return { Step::Filter, 0, value, {} };
}

// The steps run in order on the paged table and on a copy in memory. No expected values are listed
// here: the copy supplies them, so a new case needs only its start values and steps.
struct Case {
    const char* name;
    const char* type; // V's SQL type
    std::function<QVariant(int id)> start; // V of row id (1..kRows)
    std::vector<Step> steps;
};

// 41 is ten blocks of 4 and one row more, so the last block is a partial one.
constexpr int kRows = 41; // blocks of 4 rows, a window of 8: the fills cross many blocks

QVariant nullEvery3(int id, const QVariant& other)
{
    // The value goes to each third ID and the others are null: with id * 100, IDs 1 and 2 are
    // null, ID 3 holds 300, and ID 6 holds 600.
    return id % 3 == 0 ? other : QVariant();
}

std::vector<Case> cases()
{
    const auto empty = [](int) { return QVariant(); };
    return {
        { "integer series to the end from row 3", "INTEGER", empty,
            { fill(2, [](CompletaOptions& o) { o.Shown = Panel::Num; }) } },
        { "only empty: the series waits on the full rows", "INTEGER",
            [](int id) { return nullEvery3(id, id * 100); },
            { fill(1,
                [](CompletaOptions& o) {
                    // The fill starts on ID 2, which is null, and meets a full row at once on ID 3
                    // (300), then on ID 6 (600), so full rows interrupt the series throughout.
                    o.Shown = Panel::Num;
                    o.OnlyEmpty = true;
                    o.NumStart = 5;
                    o.NumStep = -2;
                }) } },
        { "N rows past the end stops at the last record", "DATE", empty,
            { fill(37,
                [](CompletaOptions& o) {
                    // Row 37 is ID 38, so only four rows (38 to 41) are left for a count of 10.
                    // The start lies just before a leap day, 29 February 2024.
                    o.Shown = Panel::Date;
                    o.ToEnd = false;
                    o.Rows = 10;
                    o.DateStart = QDate(2024, 2, 27);
                }) } },
        { "N rows, only empty, in the middle", "INTEGER",
            [](int id) { return nullEvery3(id, -id); },
            { fill(6,
                [](CompletaOptions& o) {
                    // Starts on ID 7 with full rows at 9, 12, 15 and so on. How full rows count
                    // towards the 13 is settled by the fill in memory, which the paged fill must
                    // match.
                    o.Shown = Panel::Num;
                    o.ToEnd = false;
                    o.Rows = 13;
                    o.OnlyEmpty = true;
                }) } },
        { "decimal series added up in double precision", "DOUBLE PRECISION", empty,
            { fill(0,
                [](CompletaOptions& o) {
                    // 0.1 has no exact binary form: added up ten times it gives
                    // 0.99999999999999989, while 10 * 0.1 gives 1. The rows must carry the
                    // added-up value, on the server too.
                    o.Shown = Panel::Float;
                    o.FloatStart = q("0.1");
                    o.FloatStep = q("0.1");
                }) } },
        { "decimal series into a text field", "VARCHAR(40)", empty,
            { fill(3,
                [](CompletaOptions& o) {
                    // In a text field the way the number is written is compared as well, not just
                    // its value.
                    o.Shown = Panel::Float;
                    o.FloatStart = q("0.1");
                    o.FloatStep = q("0.7");
                }) } },
        { "time series wrapping at midnight", "TIME", empty,
            { fill(0,
                [](CompletaOptions& o) {
                    o.Shown = Panel::Time;
                    o.TimeStart = QTime(23, 59, 0);
                    o.TimeStep = 7;
                }) } },
        { "date counting down into text", "VARCHAR(40)", empty,
            { fill(5,
                [](CompletaOptions& o) {
                    // Counting down from 2 March 2024 passes through 29 February, so month lengths
                    // and the leap year matter on the third row.
                    o.Shown = Panel::Date;
                    o.DateStart = QDate(2024, 3, 2);
                    o.DateStep = -1;
                }) } },
        { "constant text, only empty", "VARCHAR(40)",
            [](int id) { return nullEvery3(id, QString::number(id)); },
            { fill(0,
                [](CompletaOptions& o) {
                    o.Shown = Panel::String;
                    o.Text = q("zz");
                    o.OnlyEmpty = true;
                }) } },
        { "a constant text, then an edit of a filled cell", "VARCHAR(40)", empty,
            { fill(2,
                  [](CompletaOptions& o) {
                      // Row 5 (ID 6) lies inside this fill, so the edit that follows must win over
                      // the fill's text on that row alone.
                      o.Shown = Panel::String;
                      o.Text = q("aa");
                  }),
                edit(5, q("mine")) } },
        { "Boolean True, N rows", "BOOLEAN", [](int id) { return nullEvery3(id, false); },
            { fill(3,
                [](CompletaOptions& o) {
                    // IDs 4 to 23 are covered, and without the only-empty choice the rows holding
                    // false are in the range as well as the null ones.
                    o.Shown = Panel::Bool;
                    o.BoolChoice = 0;
                    o.ToEnd = false;
                    o.Rows = 20;
                }) } },
        { "an expression on each record", "INTEGER", empty,
            { fill(4,
                [](CompletaOptions& o) {
                    o.Shown = Panel::Expression;
                    // Both fields come from the record being filled: ID 5 has W 5 and gives 55, ID
                    // 6 has W 2 and gives 62.
                    o.Expression = q("ID * 10 + W");
                }) } },
        { "edits before and after an only-empty fill", "INTEGER",
            [](int id) { return nullEvery3(id, id); },
            { edit(4, 77), edit(6, QVariant()), edit(8, QVariant()),
                fill(2,
                    [](CompletaOptions& o) {
                        // The fill has to judge emptiness by the kept edits, not by the server's
                        // values: ID 5 is null on the server but now holds 77, and ID 9 holds 9 on
                        // the server but is now null.
                        o.Shown = Panel::Num;
                        o.OnlyEmpty = true;
                        o.NumStart = 1000;
                    }),
                edit(10, -5), edit(30, QVariant()) } },
        { "a fill over an earlier fill of the field", "INTEGER", empty,
            { fill(9,
                  [](CompletaOptions& o) {
                      // Puts 500 to 505 on IDs 10 to 15; the edit after it then empties ID 12,
                      // which held 502.
                      o.Shown = Panel::Num;
                      o.ToEnd = false;
                      o.Rows = 6;
                      o.NumStart = 500;
                  }),
                edit(11, QVariant()),
                fill(1,
                    [](CompletaOptions& o) {
                        // For this fill the rows of the first fill are full, although the server
                        // still has nulls there, and ID 12 is empty again because of the edit.
                        o.Shown = Panel::Num;
                        o.OnlyEmpty = true;
                    }),
                fill(20,
                    [](CompletaOptions& o) {
                        // A third rule over the second: IDs 21 to 23 take -1, 0 and 1 in place of
                        // what the series before gave them.
                        o.Shown = Panel::Num;
                        o.ToEnd = false;
                        o.Rows = 3;
                        o.NumStart = -1;
                    }) } },
        { "a filtered grid: the fill walks the rows kept", "INTEGER",
            [](int id) { return nullEvery3(id, id); },
            { wAtLeast(4),
                fill(3,
                    [](CompletaOptions& o) {
                        // With W at least 4 the rows start with IDs 1, 2, 4, 5, 7, 8, so row 3 is
                        // ID 5. It takes 70, and the next row kept is ID 7; ID 6 is passed over
                        // because the filter hides it.
                        o.Shown = Panel::Num;
                        o.OnlyEmpty = true;
                        o.NumStart = 70;
                    }),
                wAtLeast(0),
                fill(30,
                    [](CompletaOptions& o) {
                        // All rows are back in view, so row 30 is ID 31 and the four rows are IDs
                        // 31 to 34.
                        o.Shown = Panel::Num;
                        o.ToEnd = false;
                        o.Rows = 4;
                        o.NumStart = -9;
                    }) } },
        { "a sorted grid: the fill starts on the record and walks the key's order", "INTEGER",
            empty,
            { sortByW(),
                fill(5,
                    [](CompletaOptions& o) {
                        // In the order of W the first four rows are IDs 10, 20, 30 and 40 (W 0),
                        // so row 5 is a record with W 1. Both tables must order equal W values
                        // alike to start on the same record.
                        o.Shown = Panel::Num;
                        o.NumStart = 10;
                    }) } },
    };
}

// V of every row, by ID, of a dataset in ID order.
QStringList column(plat::DataSet& ds, int cls)
{
    // Moves the dataset's cursor and leaves it at the end. Where all rows are present in ID order,
    // the value of an ID is at index ID - 1, which the lookups below rely on.
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << text(ds.FieldByName(q("V"))->AsVariant(), cls);
    return out;
}

// The format settings are shared by the whole process, so each test saves them, works under the
// Italian ones and puts them back for the tests that follow.
class PagedFill : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::installSqliteFilterEvaluator(); }
    void SetUp() override
    {
        saved = plat::formatSettings();
        plat::formatSettings() = plat::FormatSettings::italian();
    }
    void TearDown() override { plat::formatSettings() = saved; }
    plat::FormatSettings saved;
};

} // namespace

TEST_F(PagedFill, EachFillShowsWalksAndWritesTheValuesOfTheFillInMemory)
{
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        plat::Connection c;
        // A server that cannot be opened is passed over, and the test goes on with the others.
        if (!openOn(c, sv, dir))
            continue;
        for (const Case& cs : cases()) {
            SCOPED_TRACE(cs.name);
            try {
                // The table may be left from the case before or may not exist yet; in the latter
                // case the error is expected.
                c.ExecSQL(q("DROP TABLE paged_fill"));
                commit(c);
            } catch (const plat::DatabaseError&) {
                // A failed statement can leave its transaction unusable, so it is closed before
                // the table is created.
                if (c.InTransaction())
                    c.Rollback();
            }
            c.ExecSQL(q("CREATE TABLE paged_fill (ID INTEGER NOT NULL PRIMARY KEY, V %1, "
                        "W INTEGER)")
                          .arg(QLatin1String(cs.type)));
            commit(c);
            for (int id = 1; id <= kRows; ++id)
                c.ExecSQL(q("INSERT INTO paged_fill (ID, V, W) VALUES (?, ?, ?)"),
                    { id, cs.start(id), (id * 7) % 10 });
            commit(c);

            plat::PagedTable t(c, q("paged_fill"));
            t.setBlockRows(4);
            t.setWindowRows(8);
            t.Open();
            const int v = t.fieldIndex(q("V"));
            // Taken from the paged table and used for every reading of V below, the memory table's
            // included, so that both sides are converted by the same rule.
            const int cls = TDBGridImportCore::GetTipoCampo(*t.field(v));
            // The fill in memory over the same rows, the same field types.
            plat::MemTable memory;
            {
                // Copied before the first step, so both tables start from the same server rows;
                // the query ends with this block.
                plat::Query read(&c);
                read.Open(q("SELECT * FROM paged_fill ORDER BY ID"));
                memory.CopyDataSet(read);
            }
            // Counts edit steps, not distinct rows; it can be compared with the table's count
            // because no case edits the same row twice.
            int edits = 0;
            for (const Step& s : cs.steps) {
                switch (s.kind) {
                case Step::Edit:
                    memory.setRecNo(s.row + 1);
                    memory.Edit();
                    memory.FieldByName(q("V"))->setAsVariant(s.value);
                    memory.Post();
                    t.setValue(s.row, v, s.value);
                    ++edits;
                    break;
                case Step::Sort:
                    memory.setIndexFieldNames(q("W"));
                    ASSERT_TRUE(t.setSort(q("W")));
                    break;
                case Step::Filter:
                    // The memory filter holds the number in its text, while the server condition
                    // takes it as a named parameter, so a paged fill must also carry the
                    // parameters of the condition it was made under.
                    memory.setFilter(q("W >= %1").arg(s.value.toInt()));
                    memory.setFiltered(true);
                    t.setWhere(q("W >= :least"), { { q("least"), s.value } });
                    break;
                case Step::Fill: {
                    CompletaOptions o;
                    o.FieldName = q("V");
                    s.choose(o);
                    memory.setRecNo(s.row + 1);
                    // Read before the fill, while the cursor is surely on the starting record.
                    const qint64 firstId = memory.FieldByName(q("ID"))->AsLargeInt();
                    TCompletaCore::Fill(memory, o);
                    // The returned row can differ from the one passed in: after a sort by W, row 5
                    // is a position in that order, while the result is the record's position in
                    // key order.
                    const int at = TCompletaCore::FillPaged(t, s.row, o);
                    // The table is left in its key's order, on the record the fill began on.
                    EXPECT_TRUE(t.sort().isEmpty());
                    EXPECT_EQ(t.value(at, 0).toLongLong(), firstId);
                    break;
                }
                }
            }
            // Sort and filter are lifted on both tables before comparing. Fills made under a
            // filter must still touch only the rows it kept: in the filtered case ID 10, with W 0,
            // stays null.
            memory.setIndexFieldNames(QString());
            memory.setFiltered(false);
            t.setWhere(QString());
            const QStringList expected = column(memory, cls);
            QStringList expectedTexts;
            for (memory.First(); !memory.Eof(); memory.Next())
                expectedTexts << memory.FieldByName(q("V"))->DisplayText();

            // Shown, row by row, through blocks that leave the window and come back.
            QStringList shown;
            QStringList texts;
            for (int row = 0; row < t.count(); ++row) {
                shown << text(t.value(row, v), cls);
                texts << t.displayText(row, v);
            }
            EXPECT_EQ(shown, expected);
            EXPECT_EQ(texts, expectedTexts);
            // Found as shown: the first row holding the last row's value.
            const QString last = t.value(kRows - 1, v).toString();
            // The search starts at row 0 and must see filled values the server does not hold yet.
            // In the only-empty text case the last row shows zz, and the first match is row 0.
            const auto found
                = t.find(v, 0, [&last](const QString& cellText) { return cellText == last; });
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(expected.at(*found), expected.back());
            EXPECT_EQ(expected.indexOf(expected.back()), *found);
            EXPECT_EQ(text(t.value(kRows - 1, v), cls), expected.back());
            EXPECT_LE(t.cachedRows(), t.windowRows());
            // Kept as rules: the edits are the user's own only.
            EXPECT_EQ(t.editCount(), edits);

            // Shown and walked in another order: the server numbers the fill's rows.
            ASSERT_TRUE(t.setSort(q("W:D")));
            for (int row = 0; row < t.count(); ++row) {
                const int id = t.value(row, 0).toInt();
                // Stops before an unread ID of 0 would index the expected list at -1.
                ASSERT_GE(id, 1);
                EXPECT_EQ(text(t.value(row, v), cls), expected.at(id - 1)) << "ID " << id;
            }
            {
                plat::PagedTable::Walk walk(t);
                int rows = 0;
                while (plat::MemTable* block = walk.next())
                    for (block->First(); !block->Eof(); block->Next(), ++rows) {
                        const int id = block->FieldByName(q("ID"))->AsInteger();
                        ASSERT_GE(id, 1);
                        EXPECT_EQ(
                            text(block->FieldByName(q("V"))->AsVariant(), cls), expected.at(id - 1))
                            << "walked ID " << id;
                    }
                // The rows are checked one by one by ID, so only this count would notice a walk
                // that ended early.
                EXPECT_EQ(rows, kRows);
            }
            // Back to key order, since the next walk is compared with the expected list position
            // by position.
            ASSERT_TRUE(t.setSort(QString()));

            // Walked as an export walks.
            QStringList walked;
            {
                plat::PagedTable::Walk walk(t);
                while (plat::MemTable* rows = walk.next())
                    walked << column(*rows, cls);
            }
            EXPECT_EQ(walked, expected);

            // Written, and read back from the server.
            try {
                // An error in the save is recorded as a failure of this case, and the remaining
                // cases still run.
                t.applyEdits();
            } catch (const plat::Error& e) {
                ADD_FAILURE() << e.message().toStdString();
                continue;
            }
            EXPECT_EQ(t.fillCount(), 0);
            EXPECT_EQ(t.editCount(), 0);
            plat::Query back(&c);
            // Read through a separate query, so the values come from the server and not from the
            // paged table's own blocks.
            back.Open(q("SELECT ID, V FROM paged_fill ORDER BY ID"));
            EXPECT_EQ(column(back, cls), expected);
        }
        try {
            c.ExecSQL(q("DROP TABLE paged_fill"));
            commit(c);
        } catch (const plat::DatabaseError&) {
        }
    }
}

// The save of a fill runs a block at a time with progress; a cancel between two blocks rolls
// back what was written, and the fill stays kept for a later save.
TEST_F(PagedFill, ACancelledSaveWritesNothingAndKeepsTheFill)
{
    struct Task : plat::LongTask {
        // Points to the test's counter, because the task is owned and destroyed by whoever asked
        // the factory for it, and the count is read afterwards.
        int* calls;
        explicit Task(int* c)
            : calls(c)
        {
        }
        // The first two calls let the save go on; the third and later ones ask it to stop.
        bool progress(qint64, qint64) override { return ++*calls < 3; }
    };
    for (const Server& sv : kServers) {
        SCOPED_TRACE(sv.name);
        QTemporaryDir dir;
        plat::Connection c;
        if (!openOn(c, sv, dir))
            continue;
        try {
            c.ExecSQL(q("DROP TABLE paged_fill_cancel"));
            commit(c);
        } catch (const plat::DatabaseError&) {
            if (c.InTransaction())
                c.Rollback();
        }
        c.ExecSQL(q("CREATE TABLE paged_fill_cancel (ID INTEGER NOT NULL PRIMARY KEY, V "
                    "INTEGER)"));
        commit(c);
        for (int id = 1; id <= kRows; ++id)
            c.ExecSQL(q("INSERT INTO paged_fill_cancel (ID, V) VALUES (?, NULL)"), { id });
        commit(c);
        plat::PagedTable t(c, q("paged_fill_cancel"));
        t.setBlockRows(4);
        t.Open();
        CompletaOptions o;
        o.FieldName = q("V");
        o.Shown = Panel::Num;
        // The default series counts 1, 2, 3 from the first row, so each V equals its ID; the
        // checks at the end rest on this.
        TCompletaCore::FillPaged(t, 0, o);
        int calls = 0;
        // The factory is global and captures a local by reference, so it must be cleared before
        // calls goes out of scope.
        plat::LongTask::factory() = [&calls](const QString&) {
            return std::unique_ptr<plat::LongTask>(new Task(&calls));
        };
        EXPECT_THROW(t.applyEdits(), plat::Abort);
        // Cleared before the second save too: the counter is already at 3 or more, so a new task
        // would cancel that save at its first call.
        plat::LongTask::factory() = nullptr;
        EXPECT_GE(calls, 3);
        EXPECT_EQ(t.fillCount(), 1);
        EXPECT_FALSE(c.InTransaction());
        // Counts over the same connection, so a row written by the cancelled save would show here.
        EXPECT_EQ(c.ExecSQLScalar(q("SELECT COUNT(*) FROM paged_fill_cancel WHERE V IS NOT NULL"))
                      .toInt(),
            0);
        // The server's V is null again, so 41 on the last row can only come from the fill still
        // being kept.
        EXPECT_EQ(t.value(kRows - 1, 1).toInt(), kRows);
        t.applyEdits();
        EXPECT_EQ(t.rowsWritten(), kRows);
        // The sum of 1 to 41 is 861, which shows that the second save started the series afresh
        // and did not go on from the cancelled one.
        EXPECT_EQ(c.ExecSQLScalar(q("SELECT SUM(V) FROM paged_fill_cancel")).toLongLong(),
            qint64(kRows) * (kRows + 1) / 2);
        c.ExecSQL(q("DROP TABLE paged_fill_cancel"));
        commit(c);
    }
}

} // namespace pagedfilltest
