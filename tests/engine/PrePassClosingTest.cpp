// The origin pre-pass (values from following records, values carried forward), series and
// expression writers, renumbering and the closing duplicate check.

#include "EngineFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Error.h"

#include <QTemporaryDir>

using plat::FieldType;

namespace prepassclosingtest {

using enginetest::params;

namespace {

const QString S4 = QString(QChar(0x0004));

// A table of text columns A, B, C from rows ("" is null).
std::unique_ptr<plat::MemTable> rows(const std::vector<QStringList>& values)
{
    // Cells are set only where the text is non-empty, so an empty string or a row with fewer than
    // three values leaves null in the column. A row with more than three values would ask for a
    // field the table does not have.
    auto t = std::make_unique<plat::MemTable>();
    for (const char* n : { "A", "B", "C" })
        t->FieldDefs().Add(QString::fromUtf8(n), FieldType::ftWideString, 20);
    t->CreateDataSet();
    for (const QStringList& r : values) {
        t->Append();
        for (int i = 0; i < r.size(); ++i)
            if (!r.at(i).isEmpty())
                t->Fields(i)->setAsString(r.at(i));
        t->Post();
    }
    // Hands the table over on its first record, so a test that calls the writer straight away
    // starts from there.
    t->First();
    return t;
}

// Walks the dataset itself and leaves it at the end, so anything a test checks about the current
// record has to be read before this call. Nulls come back as the text "<null>", which keeps them
// apart from real values.
QStringList column(plat::DataSet& ds, const QString& name)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << enginetest::shown(*ds.FieldByName(name));
    return out;
}

using PrePass = enginetest::EngineTest;
using Closing = enginetest::EngineTest;

} // namespace

TEST_F(PrePass, FollowingRecordValueReachesEveryRecordThatHasOne)
{
    const struct {
        const char* n;
        QStringList target;
    } cases[] = {
        // Each record receives the value N records further on; the last N have none ahead
        // and keep their own.
        { "1", { "s2", "s3", "s4", "s5", "s6", "t6" } },
        { "2", { "s3", "s4", "s5", "s6", "t5", "t6" } },
        { "5", { "s6", "t2", "t3", "t4", "t5", "t6" } },
        { "9", { "t1", "t2", "t3", "t4", "t5", "t6" } },
    };
    for (const auto& c : cases) {
        // Column A holds t1 to t6 and B holds s1 to s6, so each result shows whether it was kept
        // or fetched, and from which record. With N = 2, record 1 takes s3 and record 4 takes s6,
        // while records 5 and 6 keep t5 and t6. With N = 9 nothing lies far enough ahead and A is
        // unchanged.
        std::vector<QStringList> data;
        for (int i = 1; i <= 6; ++i)
            data.push_back({ QStringLiteral("t%1").arg(i), QStringLiteral("s%1").arg(i) });
        // The pass overwrites A in place, so each case needs a fresh table.
        auto org = rows(data);
        rec.orgDs = org.get();
        writer().FixOrigine(
            QStringLiteral("A"), QStringLiteral("B"), params({ QString::fromUtf8(c.n) }));
        // The pass must come back to the first record. This is checked before column(), which
        // moves the cursor.
        EXPECT_EQ(org->RecNo(), 1);
        EXPECT_EQ(column(*org, QStringLiteral("A")), c.target) << c.n;
    }
}

TEST_F(PrePass, FollowingRecordValueOnlyWhereTheConditionHolds)
{
    // The condition is tested on the record that receives, not on the one that gives: records 1
    // and 3 have C filled and take s2 and s4, although C is null in records 2 and 4.
    auto org = rows(
        { { "t1", "s1", "X" }, { "t2", "s2", "" }, { "t3", "s3", "X" }, { "t4", "s4", "" } });
    rec.orgDs = org.get();
    // Condition 1: C is not null.
    writer().FixOrigine(QStringLiteral("A"), QStringLiteral("B"),
        params({ QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("C"), QStringLiteral("1"),
            QStringLiteral("X") }));
    EXPECT_EQ(column(*org, QStringLiteral("A")),
        (QStringList { QStringLiteral("s2"), QStringLiteral("t2"), QStringLiteral("s4"),
            QStringLiteral("t4") }));
}

TEST_F(PrePass, CarryForwardFillsGroupsAndHonoursTheWriteCondition)
{
    // A starts null everywhere and B is filled only at the start of each group, so rows 2 and 4
    // can get a value only from the row before them.
    auto org = rows({ { "", "G1", "w" }, { "", "", "w" }, { "", "G2", "-" }, { "", "", "w" } });
    rec.orgDs = org.get();
    writer().CopyFieldOrigine(QStringLiteral("A"), QStringLiteral("B"),
        params({ QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
            QStringLiteral("AAA"), QStringLiteral("0") }));
    EXPECT_EQ(column(*org, QStringLiteral("A")),
        (QStringList { QStringLiteral("G1"), QStringLiteral("G1"), QStringLiteral("G2"),
            QStringLiteral("G2") }));

    // The first call filled A, so the second one starts from a new table with the same data.
    auto org2 = rows({ { "", "G1", "w" }, { "", "", "w" }, { "", "G2", "-" }, { "", "", "w" } });
    rec.orgDs = org2.get();
    // Write only where C = "w": row 3 is left alone and its G2 never carried.
    writer().CopyFieldOrigine(QStringLiteral("A"), QStringLiteral("B"),
        params({ QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
            QStringLiteral("AAA"), QStringLiteral("1"), QStringLiteral("C"), QStringLiteral("2"),
            QStringLiteral("w") }));
    // Row 4 meets the condition but has no B of its own, so it receives the last value that was
    // actually written, G1 from row 1.
    EXPECT_EQ(column(*org2, QStringLiteral("A")),
        (QStringList { QStringLiteral("G1"), QStringLiteral("G1"), QStringLiteral("<null>"),
            QStringLiteral("G1") }));
}

TEST_F(PrePass, DatabaseOriginIsChangedOnlyInTheRunsCopy)
{
    // Declaration order matters: the query is destroyed first, then the connection, and the folder
    // holding the database file last.
    QTemporaryDir dir;
    plat::Connection db;
    db.setDriverName(QStringLiteral("SQLite"));
    db.setParamValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("o.db")));
    db.Open();
    db.ExecSQL(
        QStringLiteral("CREATE TABLE src (ID integer PRIMARY KEY, A varchar(10), B varchar(10))"));
    for (int i = 1; i <= 3; ++i)
        db.ExecSQL(QStringLiteral("INSERT INTO src VALUES (?, ?, ?)"),
            { i, QStringLiteral("t%1").arg(i), QStringLiteral("s%1").arg(i) });
    plat::Query q(&db);
    q.Open(QStringLiteral("SELECT ID, A, B FROM src ORDER BY ID"));
    rec.orgDs = &q;
    // Both passes work on the same open query, one after the other, and the second reads the A
    // values the first has just changed.
    writer().FixOrigine(QStringLiteral("A"), QStringLiteral("B"), params({ QStringLiteral("1") }));
    writer().CopyFieldOrigine(QStringLiteral("B"), QStringLiteral("A"),
        params({ QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
            QStringLiteral("AAA"), QStringLiteral("0") }));
    // Record 3 has no record after it and keeps t3, while the first two take the B value of the
    // next one.
    EXPECT_EQ(column(q, QStringLiteral("A")),
        (QStringList { QStringLiteral("s2"), QStringLiteral("s3"), QStringLiteral("t3") }));
    // Reads the table itself through a separate statement. Had the first pass been written back,
    // the text would start with s2 instead of t1.
    EXPECT_EQ(
        db.ExecSQLScalar(QStringLiteral("SELECT group_concat(A || B, ',') FROM src")).toString(),
        QStringLiteral("t1s1,t2s2,t3s3"));
}

TEST_F(Closing, SeriesByDigitsAndByPosition)
{
    // The first token is the length of the digit run looked for; of the two runs of four, 2023 is
    // used because it comes first. The second token picks the text before the run (1) or after it
    // (0), and the third keeps the run in the result (1) or drops it (0). Without a matching run
    // the whole text is written. The last three cases cut by position instead: start 2 and length
    // 3 give BCD, a blank length runs to the end, and a start past the end gives an empty text.
    const struct {
        const char* text;
        QStringList tokens;
        const char* written;
    } cases[] = {
        { "ORD 2023-0017 X", { "4", "0", "0" }, "-0017 X" },
        { "ORD 2023-0017 X", { "4", "1", "1" }, "ORD 2023" },
        { "ORD 2023-0017 X", { "4", "1", "0" }, "ORD " },
        { "ORD 2023-0017 X", { "4", "0", "1" }, "2023-0017 X" },
        { "ORD 20231-17", { "4", "0", "0" }, "ORD 20231-17" }, // no run of exactly four
        { "ABCDEF", { "4", "0", "0", "0", " ", "1", "3", " " }, "CDEF" },
        { "ABCDEF", { "4", "0", "0", "0", " ", "1", "2", "3" }, "BCD" },
        { "ABCDEF", { "4", "0", "0", "0", " ", "1", "9", "3" }, "" },
    };
    for (const auto& c : cases) {
        auto org = enginetest::table({ { QStringLiteral("S"), FieldType::ftWideString, 40 } });
        auto dest = enginetest::table({ { QStringLiteral("D"), FieldType::ftWideString, 40 } });
        org->FieldByName(QStringLiteral("S"))->setAsString(QString::fromUtf8(c.text));
        rec.orgDs = org.get();
        rec.destDs = dest.get();
        const QString p = params(c.tokens);
        const QString preview
            = writer().WriteSerie(QStringLiteral("S"), QStringLiteral("D"), p, true);
        // The preview call only returns the text. The field has to be checked here, before the
        // next call really writes it.
        EXPECT_TRUE(dest->FieldByName(QStringLiteral("D"))->IsNull());
        writer().WriteSerie(QStringLiteral("S"), QStringLiteral("D"), p, false);
        EXPECT_EQ(dest->FieldByName(QStringLiteral("D"))->AsString(), QString::fromUtf8(c.written))
            << c.text;
        EXPECT_EQ(preview, QString::fromUtf8(c.written)) << c.text;
    }
}

TEST_F(Closing, ExpressionOnTheOriginOrTheDestinationRecord)
{
    auto org = enginetest::table({ { QStringLiteral("PREZZO"), FieldType::ftFloat },
        { QStringLiteral("QTA"), FieldType::ftInteger } });
    org->FieldByName(QStringLiteral("PREZZO"))->setAsFloat(2.5);
    org->FieldByName(QStringLiteral("QTA"))->setAsInteger(4);
    org->Post();
    auto dest = enginetest::table({ { QStringLiteral("TOT"), FieldType::ftFloat },
        { QStringLiteral("ONLYDEST"), FieldType::ftInteger },
        { QStringLiteral("R"), FieldType::ftFloat } });
    dest->FieldByName(QStringLiteral("ONLYDEST"))->setAsInteger(7);
    rec.orgDs = org.get();
    rec.destDs = dest.get();
    // A blank first argument evaluates the expression on the origin record: 2.5 * 4 gives 10.
    writer().WriteRegolaExpression(
        QStringLiteral(" "), QStringLiteral("TOT"), QStringLiteral("PREZZO * QTA"));
    EXPECT_DOUBLE_EQ(dest->FieldByName(QStringLiteral("TOT"))->AsFloat(), 10.0);
    // With "2" the fields come from the destination record. TOT is the 10 stored by the previous
    // call, so the order of the two calls matters: 7 + 10 gives 17.
    writer().WriteRegolaExpression(
        QStringLiteral("2"), QStringLiteral("R"), QStringLiteral("ONLYDEST + TOT"));
    EXPECT_DOUBLE_EQ(dest->FieldByName(QStringLiteral("R"))->AsFloat(), 17.0);
    // ONLYDEST exists only in the destination, so evaluating it on the origin must raise an error
    // rather than fall back to the other record.
    EXPECT_THROW(writer().WriteRegolaExpression(
                     QStringLiteral(" "), QStringLiteral("R"), QStringLiteral("ONLYDEST + 1")),
        plat::Error);
}

TEST_F(Closing, RenumberingVisitsEveryRecordOnceInTheFieldsOrder)
{
    // Numbers are given in the order of the field's values, not of the rows: c, a, b from 100
    // become 102, 100, 101. In the integer case 1 becomes 10 and then sorts after 4, so a walk
    // that followed the changing order would meet it again. A start that is not a number counts
    // from 0.
    const struct {
        FieldType type;
        std::vector<QStringList> values;
        const char* start;
        QStringList expected; // in the original row order
    } cases[] = {
        { FieldType::ftWideString, { { "c" }, { "a" }, { "b" } }, "100", { "102", "100", "101" } },
        // A start above every value moves each renumbered record to the end of the order.
        { FieldType::ftInteger, { { "3" }, { "1" }, { "2" }, { "4" } }, "10",
            { "12", "10", "11", "13" } },
        { FieldType::ftInteger, { { "5" }, { "6" } }, "x", { "0", "1" } },
    };
    for (const auto& c : cases) {
        auto dest = std::make_unique<plat::MemTable>();
        // ROW keeps the original position, because the values of F that set the order are
        // themselves replaced.
        dest->FieldDefs().Add(QStringLiteral("ROW"), FieldType::ftInteger);
        dest->FieldDefs().Add(
            QStringLiteral("F"), c.type, c.type == FieldType::ftWideString ? 10 : 0);
        dest->CreateDataSet();
        int row = 0;
        for (const QStringList& v : c.values)
            dest->AppendRecord({ ++row, v.at(0) });
        rec.destDs = dest.get();
        writer().WriteRegolaRinumera(params({ QStringLiteral("F"), QString::fromUtf8(c.start) }));
        // Sorting by ROW puts the records back in the order in which the expected values are
        // listed.
        dest->setIndexFieldNames(QStringLiteral("ROW"));
        EXPECT_EQ(column(*dest, QStringLiteral("F")), c.expected) << c.start;
    }
}

TEST_F(Closing, DuplicateCheckKeepsTheFirstOfEachExactValue)
{
    // B numbers the rows so that the survivors can be named. Rows 4 and 7 repeat a and b and are
    // removed. Nulls count as equal to each other, so row 5 stays and row 6 goes.
    auto dest = rows({ { "a", "1" }, { "A", "2" }, { "b", "3" }, { "a", "4" }, { "", "5" },
        { "", "6" }, { "b", "7" } });
    rec.destDs = dest.get();
    // Set beforehand so that the later check proves the call clears the flag.
    pm.StopImport2 = true;
    writer().WriteRegolaCheckDupFine(QStringLiteral(" "), QStringLiteral("A"), QStringLiteral(" "));
    dest->setIndexFieldNames(QStringLiteral("B"));
    // Letter case tells values apart: "A" is not a repeat of "a".
    EXPECT_EQ(column(*dest, QStringLiteral("B")),
        (QStringList {
            QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5") }));
    EXPECT_FALSE(pm.StopImport2);

    // A table with no records must pass through the check without raising the flag.
    auto empty = rows({});
    rec.destDs = empty.get();
    writer().WriteRegolaCheckDupFine(QStringLiteral(" "), QStringLiteral("A"), QStringLiteral(" "));
    EXPECT_FALSE(pm.StopImport2);
}

TEST_F(PrePass, TrimFieldNameKeepsUnknownNamesAndReportsThem)
{
    // Only the column names matter here, so both tables can stay empty.
    auto org = rows({});
    auto dest = rows({});
    rec.orgDs = org.get();
    rec.destDs = dest.get();
    pm.MapRegole[1] = tRegola(kindNumber(RuleKind::CopyFields), QStringLiteral("  A\t"),
        QStringLiteral(" B "), QStringLiteral("0"), plat::clWindowText, QString(), true);
    // Neither name of this rule matches a column: X is unknown and the destination is blank once
    // trimmed.
    pm.MapRegole[2] = tRegola(kindNumber(RuleKind::CopyFields), QStringLiteral(" X "),
        QStringLiteral(" "), QStringLiteral("0"), plat::clWindowText, QString(), false);
    writer().TrimFieldName();
    EXPECT_EQ(pm.MapRegole[1].Origine, QStringLiteral("A"));
    EXPECT_EQ(pm.MapRegole[1].Destinazione, QStringLiteral("B"));
    // A name that is not found keeps its original spaces, although the message shows it trimmed.
    EXPECT_EQ(pm.MapRegole[2].Origine, QStringLiteral(" X "));
    // The origin is reported before the destination, and rule 1 adds no line because both of its
    // names are found after trimming.
    EXPECT_EQ(lines(),
        (QStringList { QStringLiteral("[Org.] Field not found:X"),
            QStringLiteral("[Dest.] Field not found:") }));
    EXPECT_EQ(pm.GetStato(), spModified);
}

} // namespace prepassclosingtest
