// The duplicate finder on fixture data: exact and case-sensitive keys, NULL keys left out or
// compared, several duplicates of one record deleted after the count, the log lines, the
// duplicates table, and the templates with every placeholder of a line.
#include "grid/core/TAnalisiDuplicatiCore.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/Error.h"

#include <gtest/gtest.h>

using plat::FieldType;

namespace duplicatestest {

namespace {

// NAME and CITY with the traps of real data: another case, a prefix, a trailing blank, a
// NULL name twice, an empty text twice.
struct DupFixture {
    plat::MemTable t;
    DupFixture()
    {
        t.FieldDefs().Add(QStringLiteral("ID"), FieldType::ftAutoInc);
        t.FieldDefs().Add(QStringLiteral("NAME"), FieldType::ftWideString, 30);
        t.FieldDefs().Add(QStringLiteral("CITY"), FieldType::ftWideString, 30);
        t.CreateDataSet();
        const QVariant n;
        const QVariantList rows[] = {
            { 1, "Rossi", "Roma" },
            { 2, "rossi", "Roma" },
            { 3, "Ros", "Roma" },
            { 4, "Rossi ", "Roma" },
            { 5, n, "Milano" },
            { 6, "Rossi", "Roma" },
            { 7, n, "Milano" },
            { 8, "", "Pisa" },
            { 9, "", "Pisa" },
            { 10, "Rossi", "Roma" },
        };
        for (const QVariantList& r : rows)
            t.AppendRecord(r);
        t.First();
    }
    QStringList ids()
    {
        QStringList out;
        t.setIndexFieldNames(QStringLiteral("ID"));
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName(QStringLiteral("ID"))->AsString();
        return out;
    }
};

TEST(Duplicates, ExactCaseSensitiveKeysWithAndWithoutNulls)
{
    const struct {
        const char* keys;
        bool excludeEmpty;
        int found;
        QStringList duplicateIds;
    } cases[] = {
        // "rossi", "Ros" and "Rossi " are other names; two empty texts are equal values.
        { "NAME;CITY", true, 3, { "6", "10", "9" } },
        { "NAME;CITY", false, 4, { "6", "10", "7", "9" } },
        { "NAME", true, 3, { "6", "10", "9" } },
        { "CITY", true, 7, { "7", "9", "2", "3", "4", "6", "10" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        DupFixture fx;
        TAnalisiDuplicatiCore core(fx.t);
        core.KeyFields = QString::fromLatin1(c.keys).split(u';');
        core.EscludiVuoti = c.excludeEmpty;
        EXPECT_EQ(core.FindDuplicates(), c.found);
        ASSERT_NE(core.DuplicatesTable(), nullptr);
        QStringList dupIds;
        for (core.DuplicatesTable()->First(); !core.DuplicatesTable()->Eof();
             core.DuplicatesTable()->Next())
            dupIds << core.DuplicatesTable()->FieldByName(QStringLiteral("ID"))->AsString();
        QStringList want = c.duplicateIds;
        std::sort(dupIds.begin(), dupIds.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(dupIds, want);
        EXPECT_EQ(core.Log().size(), c.found);
        // The search leaves the examined table ordered by the key; nothing is deleted.
        EXPECT_EQ(fx.t.IndexFieldNames(), QString::fromLatin1(c.keys));
        EXPECT_EQ(fx.t.RecordCount(), 10);
    }
}

TEST(Duplicates, TablesAreAlphabeticalWithTheCounterAsAnInteger)
{
    DupFixture fx;
    TAnalisiDuplicatiCore core(fx.t);
    core.KeyFields = { QStringLiteral("NAME") };
    core.FindDuplicates();
    EXPECT_EQ(core.FirstTable()->GetFieldNames(), QStringList({ "CITY", "ID", "NAME" }));
    EXPECT_EQ(core.DuplicatesTable()->GetFieldNames(), QStringList({ "CITY", "ID", "NAME" }));
    EXPECT_EQ(
        core.FirstTable()->FieldByName(QStringLiteral("ID"))->DataType(), FieldType::ftInteger);
    // First occurrences: the empty text, "Ros", "Rossi", "Rossi ", "rossi".
    EXPECT_EQ(core.FirstTable()->RecordCount(), 5);
}

TEST(Duplicates, TheLogNamesBothRecordsAndTheirKeys)
{
    DupFixture fx;
    TAnalisiDuplicatiCore core(fx.t);
    core.KeyFields = { QStringLiteral("NAME"), QStringLiteral("CITY") };
    core.FindDuplicates();
    // Record numbers in key order: the two NULL names (left out) first, then "" twice,
    // "Ros", "Rossi" three times; the first table holds "" and "Ros" before "Rossi".
    ASSERT_EQ(core.Log().size(), 3);
    EXPECT_EQ(core.Log().at(0), QStringLiteral("4 -  Pisa  -->> 1 -  Pisa "));
    EXPECT_EQ(core.Log().at(1), QStringLiteral("7 - Rossi Roma  -->> 3 - Rossi Roma "));
    EXPECT_EQ(core.Log().at(2), QStringLiteral("8 - Rossi Roma  -->> 3 - Rossi Roma "));
}

TEST(Duplicates, DeletingTakesEveryRepeatAlsoAtTheEnd)
{
    DupFixture fx;
    TAnalisiDuplicatiCore core(fx.t);
    core.KeyFields = { QStringLiteral("NAME"), QStringLiteral("CITY") };
    ASSERT_EQ(core.FindDuplicates(), 3);
    EXPECT_EQ(core.DeleteDuplicates(), 3);
    EXPECT_EQ(fx.ids(), QStringList({ "1", "2", "3", "4", "5", "7", "8" }));
    // A search deletes nothing by itself and a second delete has nothing left to take.
    EXPECT_EQ(core.DeleteDuplicates(), 0);
    EXPECT_EQ(core.FindDuplicates(), 0);
}

TEST(Duplicates, FifteenKeyFieldsAreAcceptedSixteenAreNot)
{
    plat::MemTable t;
    QStringList names;
    for (int i = 0; i < 16; ++i) {
        names << QStringLiteral("F%1").arg(i);
        t.FieldDefs().Add(names.back(), FieldType::ftInteger);
    }
    t.CreateDataSet();
    t.AppendRecord({ 1 });
    t.AppendRecord({ 1 });
    TAnalisiDuplicatiCore core(t);
    core.EscludiVuoti = false;
    core.KeyFields = names.mid(0, 15);
    EXPECT_EQ(core.FindDuplicates(), 1);
    core.KeyFields = names;
    EXPECT_THROW(core.FindDuplicates(), plat::Error);
}

TEST(Duplicates, EveryPlaceholderOfALineIsReplaced)
{
    const auto value = [](const QString& name) {
        if (name == QLatin1String("A"))
            return QStringLiteral("1");
        if (name == QLatin1String("B"))
            return QStringLiteral("O''Neil");
        return QString();
    };
    const struct {
        const char* line;
        const char* out;
    } cases[] = {
        { "SET A = #A#, B = '#B#';", "SET A = 1, B = 'O''Neil';" },
        { "#A# X", "1 X" },
        { "#A##B#", "1O''Neil" },
        { "no placeholder", "no placeholder" },
        { "a # b", "a # b" },
        { "#UNKNOWN# end", " end" },
        { "## empty", " empty" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TAnalisiDuplicatiCore::ExpandLine(QString::fromLatin1(c.line), value),
            QString::fromLatin1(c.out))
            << c.line;
}

TEST(Duplicates, ScriptsReadTheDuplicateAndItsFirstOccurrence)
{
    DupFixture fx;
    TAnalisiDuplicatiCore core(fx.t);
    core.KeyFields = { QStringLiteral("NAME") };
    core.CreaScript = true;
    core.DupTemplate
        = { QStringLiteral("DELETE FROM T WHERE ID = #DUP.ID#; -- kept #ID# '#CITY#'") };
    core.FindDuplicates();
    EXPECT_EQ(core.Script(),
        QStringList({ "DELETE FROM T WHERE ID = 9; -- kept 8 'Pisa'",
            "DELETE FROM T WHERE ID = 6; -- kept 1 'Roma'",
            "DELETE FROM T WHERE ID = 10; -- kept 1 'Roma'" }));

    // The per-record template: every record in the current order, quotes doubled.
    fx.t.setIndexFieldNames(QStringLiteral("ID"));
    fx.t.First();
    fx.t.Edit();
    fx.t.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("D'Amico"));
    fx.t.Post();
    core.RecordScript({ QStringLiteral("INSERT INTO X VALUES (#ID#, '#NAME#', '#DUP.NAME#');") });
    ASSERT_EQ(core.Script().size(), 10);
    EXPECT_EQ(core.Script().front(), QStringLiteral("INSERT INTO X VALUES (1, 'D''Amico', '');"));
    EXPECT_EQ(core.Script().at(4), QStringLiteral("INSERT INTO X VALUES (5, '', '');"));
}

} // namespace

} // namespace duplicatestest
