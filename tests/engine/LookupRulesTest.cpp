// Lookup rules: composite keys on a cached lookup table, missing keys and the discard
// count, the condition, the sub-rules of a link number and the accept-by-lookup test.

#include "EngineFixture.h"

#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "endpoints/core/TTableLocateList.h"
#include "platform/rtl/Error.h"

#include <QTemporaryDir>

using enginetest::Column;
using plat::FieldType;

namespace lookuprulestest {

using enginetest::params;

namespace {

// Runs the writer's WriteRegolaLookup and CheckLookAccetta against a small price table saved as a
// file, or against auxiliary tables kept in the project. Each test puts one record in the origin,
// builds the rule's parameter text, calls the writer and then reads the destination fields, the
// discard count and the log lines. SetUp must first connect the importers, the project manager and
// the two datasets. The manager also keeps the current lookup table, which is null after a miss.
// Loops over several cases reset the count and the log before each one, because both live in
// shared objects.
const QString S1 = QString(QChar(0x0001));
const QString S4 = QString(QChar(0x0004));

class LookupRules : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // This table is local and only its saved file remains, so the tests read a copy that the
        // importer loads itself.
        plat::MemTable prices;
        prices.FieldDefs().Add(QStringLiteral("CODE"), FieldType::ftWideString, 10);
        prices.FieldDefs().Add(QStringLiteral("YEAR"), FieldType::ftInteger);
        prices.FieldDefs().Add(QStringLiteral("PRICE"), FieldType::ftWideString, 10);
        prices.FieldDefs().Add(QStringLiteral("NOTE"), FieldType::ftWideString, 20);
        prices.CreateDataSet();
        // Two rows share the code ABC and differ by year, so a lookup that ignored the second key
        // could return 10 where 12 is right.
        prices.AppendRecord(
            { QStringLiteral("ABC"), 2023, QStringLiteral("10"), QStringLiteral("old") });
        prices.AppendRecord(
            { QStringLiteral("ABC"), 2024, QStringLiteral("12"), QStringLiteral("new") });
        prices.AppendRecord(
            { QStringLiteral("X1"), 2024, QStringLiteral("7"), QStringLiteral("x-one") });
        prices.SaveToFile(dir.filePath(QStringLiteral("PRICES.BIN")));
        // The origin importer gets the folder here and the file name in its table list; the rules
        // name the table by that same text.
        org.PathDatabase = dir.path() + QLatin1Char('/');
        org.GetListTable()->Add(QStringLiteral("PRICES.BIN"));
        pm.SetImporter(&org, &destImp, nullptr);

        // Y is text while YEAR in the price table is an integer, so each composite lookup also
        // compares "2024" with 2024.
        origin = enginetest::table({ { QStringLiteral("C"), FieldType::ftWideString, 10 },
            { QStringLiteral("Y"), FieldType::ftWideString, 10 },
            { QStringLiteral("TIPO"), FieldType::ftWideString, 5 } });
        origin->Cancel();
        // Unlike the origin, the record that comes with this table is not cancelled: it is the one
        // the writer fills.
        dest = enginetest::table({ { QStringLiteral("P"), FieldType::ftWideString, 10 },
            { QStringLiteral("N"), FieldType::ftWideString, 20 },
            { QStringLiteral("N2"), FieldType::ftWideString, 20 } });
        rec.orgDs = origin.get();
        rec.destDs = dest.get();
    }
    void TearDown() override
    {
        // The importers are members of this class and are destroyed before the base class part
        // that pm comes from, so the manager must let go of them first.
        pm.SetImporter(nullptr, nullptr, nullptr);
        EngineTest::TearDown();
    }
    void record(const QString& c, const QString& y, const QString& tipo = QStringLiteral("A"))
    {
        // Emptying first leaves exactly one origin record, which is then the current one the rule
        // reads.
        origin->EmptyDataSet();
        origin->AppendRecord({ c, y, tipo });
    }
    // Source 0, table, keys, return field, link, from-destination, its fields, characters,
    // discard, trim, condition, key cut.
    static QString lookup(const QString& keys, const QString& discard,
        const QString& condition = QStringLiteral(" "), const QString& link = QStringLiteral("7"))
    {
        // Tokens without a value hold one blank and not an empty text, because an empty token
        // shifts the later ones, as EmptyModeTokenShiftsTheLaterTokens shows for key rules. The
        // default link 7 is the number that the sub-rules in these tests refer to.
        return params({ QStringLiteral("0"), QStringLiteral("PRICES.BIN"), keys,
            QStringLiteral("PRICE"), link, QStringLiteral("0"), QStringLiteral(" "),
            QStringLiteral("0"), discard, QStringLiteral("0"), condition, QStringLiteral(" ") });
    }
    // The text of field P, or "<null>" when nothing was written to it.
    QString p() const { return enginetest::shown(*dest->FieldByName(QStringLiteral("P"))); }
    bool hasLine(const QString& start) const
    {
        for (const QString& l : lines())
            if (l.startsWith(start))
                return true;
        return false;
    }

    // Declared before the importers, so the folder is removed only after they are destroyed.
    QTemporaryDir dir;
    TImporter org;
    TImporter destImp;
    std::unique_ptr<plat::MemTable> origin;
    std::unique_ptr<plat::MemTable> dest;
    // The two lists pair by position: origin field C is searched in CODE and Y in YEAR.
    const QString keys2 = QStringLiteral("CODE") + S1 + QStringLiteral("YEAR");
    const QString fields2 = QStringLiteral("C") + S1 + QStringLiteral("Y");
};

} // namespace

TEST_F(LookupRules, CompositeKeysFindTheRecordOfBothValues)
{
    // The lower-case code has to find ABC, and the year picks the row: 2024 gives 12.
    record(QStringLiteral("abc"), QStringLiteral("2024"));
    EXPECT_TRUE(writer().WriteRegolaLookup(
        fields2, QStringLiteral("P"), lookup(keys2, QStringLiteral("0")), false, nullptr, true));
    EXPECT_EQ(p(), QStringLiteral("12"));
    ASSERT_NE(pm.GetCurTableLocate(), nullptr);
    EXPECT_EQ(pm.DiscardCount, 0);
    // One cached copy, loaded once.
    EXPECT_EQ(org.TableLocateList->Count(), 1);
    // The second record changes only the year and gives 10. The count of cached tables must stay
    // at 1; loading the file again for each record would raise it.
    record(QStringLiteral("ABC"), QStringLiteral("2023"));
    EXPECT_TRUE(writer().WriteRegolaLookup(
        fields2, QStringLiteral("P"), lookup(keys2, QStringLiteral("0")), false, nullptr, true));
    EXPECT_EQ(p(), QStringLiteral("10"));
    EXPECT_EQ(org.TableLocateList->Count(), 1);
}

TEST_F(LookupRules, MissingKeyKeepsOrDiscardsAndCountsOnlyDiscards)
{
    // A miss with discard "0" keeps the record and counts nothing, while "1" drops it and counts
    // one. Both write the error line.
    const struct {
        const char* discard;
        bool kept;
        int count;
    } cases[] = { { "0", true, 0 }, { "1", false, 1 } };
    for (const auto& c : cases) {
        pm.DiscardCount = 0;
        log.ClearR();
        // A known value in P shows that a miss leaves the field as it was and does not clear it.
        dest->FieldByName(QStringLiteral("P"))->setAsString(QStringLiteral("before"));
        // ABC exists but not for 1999, so this is a miss only if both values must match.
        record(QStringLiteral("ABC"), QStringLiteral("1999"));
        EXPECT_EQ(writer().WriteRegolaLookup(fields2, QStringLiteral("P"),
                      lookup(keys2, QString::fromUtf8(c.discard)), false, nullptr, true),
            c.kept);
        EXPECT_EQ(p(), QStringLiteral("before"));
        EXPECT_EQ(pm.GetCurTableLocate(), nullptr);
        EXPECT_EQ(pm.DiscardCount, c.count) << c.discard;
        EXPECT_TRUE(
            hasLine(QStringLiteral("[E96] Record [Prg.P1].(Rec.Org.No:1) lookup error - ") + keys2))
            << lines().join(QLatin1Char('\n')).toStdString();
    }
}

// The condition decides whether the lookup runs: a record it does not hold for (letter case
// counts) keeps its fields and is no discard, whatever the discard flag says; the same for
// the accept-by-lookup test, which then tests nothing.
TEST_F(LookupRules, ConditionDecidesWhetherTheLookupRuns)
{
    // The condition "TIPO;A" wants the value A. "B" is another value, and "a" differs only in
    // letter case, which must fail as well.
    for (const char* tipo : { "B", "a" }) {
        for (const char* discard : { "0", "1" }) {
            pm.DiscardCount = 0;
            log.ClearR();
            // X1 with 2024 is in the price table. A null P therefore means that the lookup did not
            // run, not that it ran and missed.
            record(QStringLiteral("X1"), QStringLiteral("2024"), QString::fromUtf8(tipo));
            EXPECT_TRUE(writer().WriteRegolaLookup(fields2, QStringLiteral("P"),
                lookup(keys2, QString::fromUtf8(discard), QStringLiteral("TIPO;A")), false, nullptr,
                true))
                << tipo << discard;
            EXPECT_EQ(p(), QStringLiteral("<null>"));
            // For a key that exists, these two modes normally give opposite answers, as
            // AcceptByLookupInBothModes shows. Both returning true means that nothing was tested.
            for (const char* mode : { "0", "1" })
                EXPECT_TRUE(writer().CheckLookAccetta(fields2, QStringLiteral("P"),
                    QString::fromUtf8(mode) + S4
                        + lookup(keys2, QString::fromUtf8(discard), QStringLiteral("TIPO;A")),
                    nullptr))
                    << tipo << discard << mode;
            EXPECT_EQ(p(), QStringLiteral("<null>"));
            EXPECT_EQ(pm.DiscardCount, 0);
            EXPECT_TRUE(lines().isEmpty());
        }
    }
    // The same record with A writes 7, which proves that the condition alone held the lookup back
    // above.
    record(QStringLiteral("X1"), QStringLiteral("2024"), QStringLiteral("A"));
    EXPECT_TRUE(writer().WriteRegolaLookup(fields2, QStringLiteral("P"),
        lookup(keys2, QStringLiteral("0"), QStringLiteral("TIPO;A")), false, nullptr, true));
    EXPECT_EQ(p(), QStringLiteral("7"));
}

TEST_F(LookupRules, SubRulesOfTheLinkRunOnlyWhenTicked)
{
    // The third token is the link number. This text carries 7, the link of the main lookup, so its
    // rules belong to that lookup; the next one carries 8 and must be ignored.
    const QString sub = params({ QStringLiteral("0"), QStringLiteral("PRICES.BIN"),
        QStringLiteral("7"), QStringLiteral(" ") });
    const QString other = params({ QStringLiteral("0"), QStringLiteral("PRICES.BIN"),
        QStringLiteral("8"), QStringLiteral(" ") });
    // The last argument is the tick. This rule is ticked and has the right link, so it copies NOTE
    // from the row that the main lookup found.
    pm.MapRegole[1] = tRegola(kindNumber(RuleKind::LookupField), QStringLiteral("NOTE"),
        QStringLiteral("N"), sub, plat::clWindowText, QString(), true);
    pm.MapRegole[2] = tRegola(kindNumber(RuleKind::LookupField), QStringLiteral("NOTE"),
        QStringLiteral("N2"), sub, plat::clWindowText, QString(), false); // unticked
    pm.MapRegole[3] = tRegola(kindNumber(RuleKind::LookupField), QStringLiteral("CODE"),
        QStringLiteral("N2"), other, plat::clWindowText, QString(), true); // another link
    // The row ABC, 2023 has the note "old". N2 is the target of both the unticked rule and the
    // rule of link 8, so it would show "old" or "ABC" if either had run.
    record(QStringLiteral("ABC"), QStringLiteral("2023"));
    EXPECT_TRUE(writer().WriteRegolaLookup(
        fields2, QStringLiteral("P"), lookup(keys2, QStringLiteral("0")), false, nullptr, true));
    EXPECT_EQ(enginetest::shown(*dest->FieldByName(QStringLiteral("N"))), QStringLiteral("old"));
    EXPECT_EQ(
        enginetest::shown(*dest->FieldByName(QStringLiteral("N2"))), QStringLiteral("<null>"));
}

TEST_F(LookupRules, StringSubRulesEditTheWrittenValueNotTheLookupTable)
{
    const QString sub = params({ QStringLiteral("2"), QStringLiteral("PRICES.BIN"),
        QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("2") });
    // The rule names PRICE, the field the main lookup returns, and a blank in place of a
    // destination field: it edits the value on its way to P.
    pm.MapRegole[1] = tRegola(kindNumber(RuleKind::LookupReplace), QStringLiteral("PRICE"),
        QStringLiteral(" "), sub, plat::clWindowText, QString(), true);
    int calls = 0;
    // Stands in for the text edit and turns each 1 into a 9, so "12" reaches P as "92". The value
    // arrives as a const reference, so the replacement is done on a copy.
    pm.LookupTextEdit = [&](int kind, const QString&, const QString& value) {
        ++calls;
        EXPECT_EQ(kind, kindNumber(RuleKind::LookupReplace));
        return QString(value).replace(QLatin1Char('1'), QLatin1Char('9'));
    };
    record(QStringLiteral("ABC"), QStringLiteral("2024"));
    EXPECT_TRUE(writer().WriteRegolaLookup(
        fields2, QStringLiteral("P"), lookup(keys2, QStringLiteral("0")), false, nullptr, true));
    EXPECT_EQ(p(), QStringLiteral("92"));
    // One record with one matching sub-rule must ask for the edit once; a second call would not
    // show in the result, since "92" has no 1 left.
    EXPECT_EQ(calls, 1);
    // The cached table still holds what was loaded; the next record sees the true value.
    EXPECT_EQ(pm.GetCurTableLocate()->FieldByName(QStringLiteral("PRICE"))->AsString(),
        QStringLiteral("12"));
    // The cached table serves later records too, so an edit must not even leave it in a changed
    // state.
    EXPECT_FALSE(pm.GetCurTableLocate()->Modified());
}

TEST_F(LookupRules, AcceptByLookupInBothModes)
{
    // Mode 0 accepts a record whose key is found, mode 1 one whose key is missing. A found key
    // writes its price in both modes, so X1 under mode 1 is refused and P still holds 7.
    const struct {
        const char* mode;
        const char* code;
        bool accepted;
        const char* field;
    } cases[] = {
        { "0", "X1", true, "7" },
        { "1", "X1", false, "7" },
        { "1", "NONE", true, "<null>" },
        { "0", "NONE", false, "<null>" },
    };
    for (const auto& c : cases) {
        pm.DiscardCount = 0;
        log.ClearR();
        // An earlier case leaves 7 in P, and the NONE cases expect null, so the field has to be
        // cleared each time.
        dest->FieldByName(QStringLiteral("P"))->Clear();
        record(QString::fromUtf8(c.code), QStringLiteral("2024"));
        // The accept rule is the text of a lookup with its own mode token put in front.
        const QString text = QString::fromUtf8(c.mode) + S4 + lookup(keys2, QStringLiteral("0"));
        EXPECT_EQ(
            writer().CheckLookAccetta(fields2, QStringLiteral("P"), text, nullptr), c.accepted)
            << c.mode << c.code;
        EXPECT_EQ(p(), QString::fromUtf8(c.field));
        // Each refusal counts as one discard and writes its line; an accepted record does neither.
        EXPECT_EQ(pm.DiscardCount, c.accepted ? 0 : 1);
        EXPECT_EQ(hasLine(QStringLiteral("Record [Prg.P1]. record scartato")), !c.accepted);
    }
}

// An auxiliary table the project does not have is an error naming it, not a record dropped
// in silence.
TEST_F(LookupRules, AuxiliaryTableThatDoesNotExistIsAnErrorNamingIt)
{
    // Auxiliary tables live in the project's own tables, which are created here so that the
    // missing name NOAUX is the only thing wrong.
    pm.CreateProjectTables();
    record(QStringLiteral("X1"), QStringLiteral("2024"));
    // The leading "2" selects the project's auxiliary tables, where lookup() uses "0" for the
    // importer's files.
    const QString text = params({ QStringLiteral("2"), QStringLiteral("NOAUX"),
        QStringLiteral("CODE"), QStringLiteral("PRICE"), QStringLiteral("7"), QStringLiteral("0"),
        QStringLiteral(" "), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
        QStringLiteral(" "), QStringLiteral(" ") });
    try {
        writer().WriteRegolaLookup(
            QStringLiteral("C"), QStringLiteral("P"), text, false, nullptr, true);
        ADD_FAILURE() << "no error";
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tabella lookup non trovata: NOAUX"));
    }
    // The unknown table stops the rule with an exception, so the record must not appear among the
    // discards as well.
    EXPECT_EQ(pm.DiscardCount, 0);
}

TEST_F(LookupRules, AuxiliaryTableMissKeepsTheRecordOrSaysAndCountsTheDrop)
{
    pm.CreateProjectTables();
    plat::MemTable aux;
    aux.FieldDefs().Add(QStringLiteral("CODE"), FieldType::ftWideString, 10);
    aux.FieldDefs().Add(QStringLiteral("PRICE"), FieldType::ftWideString, 10);
    aux.CreateDataSet();
    aux.AppendRecord({ QStringLiteral("K1"), QStringLiteral("5") });
    pm.SaveAuxTable(QStringLiteral("RATES"), aux, QStringLiteral("P1"));
    // Only the ninth token, the discard flag, changes between calls; the rest describes a lookup
    // by CODE in RATES that returns PRICE.
    auto text = [](const char* discard) {
        return params({ QStringLiteral("2"), QStringLiteral("RATES"), QStringLiteral("CODE"),
            QStringLiteral("PRICE"), QStringLiteral("7"), QStringLiteral("0"), QStringLiteral(" "),
            QStringLiteral("0"), QString::fromUtf8(discard), QStringLiteral("0"),
            QStringLiteral(" "), QStringLiteral(" ") });
    };
    // The rule uses field C alone, so the empty Y does not make the key incomplete, and "k1" finds
    // K1 without regard to letter case.
    record(QStringLiteral("k1"), QString());
    EXPECT_TRUE(writer().WriteRegolaLookup(
        QStringLiteral("C"), QStringLiteral("P"), text("0"), false, nullptr, true));
    EXPECT_EQ(p(), QStringLiteral("5"));
    record(QStringLiteral("NONE"), QString());
    EXPECT_TRUE(writer().WriteRegolaLookup(
        QStringLiteral("C"), QStringLiteral("P"), text("0"), false, nullptr, true));
    // A kept miss on an auxiliary table writes no error line. This differs from the file table in
    // MissingKeyKeepsOrDiscardsAndCountsOnlyDiscards, where the line appears even when the record
    // is kept.
    EXPECT_EQ(pm.DiscardCount, 0);
    EXPECT_FALSE(hasLine(QStringLiteral("[E96]")));
    // The record the miss drops is said and counted.
    EXPECT_FALSE(writer().WriteRegolaLookup(
        QStringLiteral("C"), QStringLiteral("P"), text("1"), false, nullptr, true));
    EXPECT_EQ(pm.DiscardCount, 1);
    QStringList e96;
    for (const QString& l : lines())
        if (l.startsWith(QStringLiteral("[E96]")))
            e96 << l;
    // Comparing the whole list proves that there is exactly one such line, from the dropped
    // record, and none from the two calls before it.
    EXPECT_EQ(e96,
        QStringList { QStringLiteral("[E96] Record [Prg.P1].(Rec.Org.No:1) lookup error - CODE") });
}

} // namespace lookuprulestest
