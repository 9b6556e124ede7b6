// The batch path against the record loop: the same phases run both ways on the same
// fixtures give the same destination rows; blocks of 200 rows are all or nothing and a failed
// block fails the run; the stop button ends the move with what it committed; the change
// check leaves records whose checked fields did not change; and which phases the batch path
// takes at all.

#include "BothPaths.h"

#include "endpoints/core/ProgressSink.h"
#include "engine/core/BatchRun.h"
#include "project/core/FieldList.h"
#include "project/core/RuleKindPaths.h"
#include "project/core/TextRuleParams.h"
#include "project/core/ValueRuleParams.h"

using namespace runtest;

namespace batchruntest {

namespace {

const QChar k4(0x0004);

const std::vector<RuleSpec> kCopies {
    { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
    { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
    { kindNumber(RuleKind::CopyFields), "QTA", "QTA", QString() },
    { kindNumber(RuleKind::CopyFields), "PREZZO", "PREZZO", QString() },
    { kindNumber(RuleKind::CopyFields), "DATA", "DATA", QString() },
};

const char* kTypedColumns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(5), QTA INTEGER, "
                            "PREZZO DECIMAL(10,2), DATA DATE";
const QByteArray kTypedCsv = "ID;NOME;QTA;PREZZO;DATA\r\n"
                             "1;Anna;3;12,50;01/02/2024\r\n"
                             "2;Bruno;;7;\r\n"
                             "3;Carlotta;x;abc;31/12/2023\r\n"
                             "4;;-2;0,5;29/02/2024\r\n";

// Numbers and dates copied into text columns: the batch path sends the texts the copies
// make of the values read; the short column cuts them as the field does.
const char* kTextColumns = "ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(20), PREZZO VARCHAR(20), "
                           "CORTO VARCHAR(3), DATA VARCHAR(20), QUANDO VARCHAR(30), "
                           "COPIA VARCHAR(20)";
const QByteArray kNumbersCsv = "ID;N;PREZZO;CORTO;DATA;QUANDO\r\n"
                               "1;3;12,50;1234,5;01/02/2024;01/02/2024 10:30:00\r\n"
                               "2;;7;;;\r\n"
                               "3;-2;0,5;12;31/12/2023;31/12/2023 00:00:00\r\n"
                               "4;1000000;1234567,125;0;29/02/2024;29/02/2024 23:59:59\r\n";
const char* kTextCompared = "ID, N, PREZZO, CORTO, DATA, QUANDO, COPIA";

const char* kKeyColumns
    = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), CITTA VARCHAR(20), QTA INTEGER";
const QByteArray kKeyCsv = "ID;NOME;CITTA;QTA\r\n1;Anna;Milano;5\r\n3;Carla;Bari;\r\n"
                           "4;Dario;;7\r\n";
const std::vector<const char*> kKeyRows { "1, 'Anna', NULL, 1", "2, 'Bruno', 'Pisa', 2",
    "4, 'Dora', 'Como', NULL" };
std::vector<RuleSpec> keyRules(const char* mode, const char* append)
{
    return { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
        { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
        { kindNumber(RuleKind::CopyFields), "CITTA", "CITTA", QString() },
        { kindNumber(RuleKind::CopyFields), "QTA", "QTA", QString() },
        { kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "ID", "ID", mode, append, "1" }) } };
}

// The parameters of a copy rule added with none: no format, trim on.
const QString kTrim = QStringLiteral("0\x05"
                                     "1\x05"
                                     "0\x05");
RuleSpec trimmed(const char* origine, const char* destinazione)
{
    return { kindNumber(RuleKind::CopyFields), origine, destinazione, kTrim };
}

// Texts with blanks around them, blanks alone (ASCII, a tab, non-breaking spaces), empty and
// quoted empty values, separators and doubled quotes inside quotes, non-ASCII text, texts too
// long for the short column (with blanks before them), numbers with a thousands separator, a
// sign, blanks or an exponent and texts among them (refused by the number columns), and dates
// in two forms, one with blanks around it.
const QByteArray kBlanksCsv
    = "ID;NOME;NOTA;CORTO;QTA;PREZZO;DATA\r\n"
      "1;\"  Anna  \";x;  abcdef;1,234;12.50;01/02/2024\r\n"
      "2;   ;\"\";\"   \";;;\r\n"
      "3;\"\t\";\" \xC2\xA0 \";ab;x;7;31/12/2023\r\n"
      "4;\"\";\"Forl\xC3\xAC  \";\"  \xC3\xA9\xC3\xA8\xC3\xA0\xC3\xB9  x\"; -2 ;"
      "0.5;29/02/2024\r\n"
      "5;\"Bruno; \"\"B\"\"\";  ok;\"abcd  \";12;1,234.5; 02/03/2024 \r\n"
      "6;\"\x01 z \";\"\xC2\xA0y\xC2\xA0\";\"      \";3;abc;\r\n"
      "7;\" Carla\";\"a \"\"b\"\" \";\" \xC3\xA9 \";1e3;-0.25;2024-05-06\r\n";
const char* kBlanksColumns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), NOTA TEXT, "
                             "CORTO VARCHAR(4), QTA INTEGER, PREZZO DECIMAL(10,2), DATA DATE, "
                             "LARGO VARCHAR(200)";
const char* kBlanksCompared = "ID, NOME, NOTA, CORTO, QTA, PREZZO, DATA, LARGO";

// Parts of origin fields among trimmed copies (the copies pass as read), and edits of the
// destination record's fields (the copies into the edited fields go through the record).
const char* kPartsColumns = "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), NOTA TEXT, "
                            "CORTO VARCHAR(4), QTA INTEGER, PARTE VARCHAR(40), SERIE VARCHAR(40), "
                            "MISTO VARCHAR(40), ESITO VARCHAR(10)";
const char* kPartsCompared = "ID, NOME, NOTA, CORTO, QTA, PARTE, SERIE, MISTO, ESITO";

// "SI" where the origin's NOME holds an "a", "NO" elsewhere.
QString contentParams()
{
    ruleparams::ContentConditionParams p;
    p.condition.text = QStringLiteral("a");
    p.anywhere = true;
    p.value.text = QStringLiteral("SI");
    p.elseValue.text = QStringLiteral("NO");
    return p.encode();
}

QString substringParams()
{
    ruleparams::SubstringParams p;
    p.start = QStringList { QStringLiteral("a") };
    p.notFound = 1;
    p.trim = true;
    return p.encode();
}

QString seriesParams()
{
    ruleparams::SeriesParams p;
    p.byPosition = true;
    p.startPosition = QStringLiteral("2");
    p.count = QStringLiteral("3");
    return p.encode();
}

QString mixedParams(int method)
{
    ruleparams::MixedTextParams p;
    p.method = method;
    return p.encode();
}

template <class Params> QString destinationEdit(Params p)
{
    p.target.onDestination = true;
    return p.encode();
}

QString upperCase()
{
    ruleparams::LetterCaseParams p;
    p.action = 0;
    return destinationEdit(p);
}

QString padded()
{
    ruleparams::PadTextParams p;
    p.pad = true;
    p.totalLength = 4;
    p.fill = QStringLiteral("*");
    p.front = QStringLiteral("<");
    return destinationEdit(p);
}

const Phase kPhases[] = {
    { "PartsOfOriginFieldsAmongCopies", kPartsColumns, {}, kBlanksCsv,
        { trimmed("ID", "ID"), trimmed("NOME", "NOME"), trimmed("NOTA", "NOTA"),
            trimmed("CORTO", "CORTO"),
            { kindNumber(RuleKind::Substring), "NOTA", "PARTE", substringParams() },
            { kindNumber(RuleKind::Increment), "ID", "QTA", params({ "5" }) },
            { kindNumber(RuleKind::Series), "NOME", "SERIE", seriesParams() },
            { kindNumber(RuleKind::MixedText), "NOME", "MISTO", mixedParams(1) },
            { kindNumber(RuleKind::ContentCondition), "NOME", "ESITO", contentParams() } },
        kPartsCompared },
    { "DestinationEditsAmongCopies", kPartsColumns, {}, kBlanksCsv,
        { trimmed("ID", "ID"), trimmed("NOME", "NOME"), trimmed("NOTA", "NOTA"),
            trimmed("CORTO", "CORTO"), trimmed("NOME", "PARTE"),
            { kindNumber(RuleKind::LetterCase), "NOME", " ", upperCase() },
            { kindNumber(RuleKind::PadText), "CORTO", " ", padded() }, trimmed("NOTA", "SERIE") },
        kPartsCompared },
    // Copy rules as a rule added with no parameters has them (trim on): into a text column of
    // the origin's type, into TEXT, into a short column and into a wider one; numbers and dates
    // into typed columns, refused values among them.
    { "TrimmedCopies", kBlanksColumns, {}, kBlanksCsv,
        { trimmed("ID", "ID"), trimmed("NOME", "NOME"), trimmed("NOTA", "NOTA"),
            trimmed("CORTO", "CORTO"), trimmed("QTA", "QTA"), trimmed("PREZZO", "PREZZO"),
            trimmed("DATA", "DATA"), trimmed("NOTA", "LARGO") },
        kBlanksCompared },
    // Only texts copied, trimmed or not, one origin field twice: every value passes the
    // writer's pass-through.
    { "TrimmedTextsOnly", kBlanksColumns, {}, kBlanksCsv,
        { trimmed("ID", "ID"), trimmed("NOME", "NOME"), trimmed("NOTA", "NOTA"),
            trimmed("CORTO", "CORTO"),
            { kindNumber(RuleKind::CopyFields), "NOME", "LARGO", QString() } },
        kBlanksCompared },
    // The same origin field trimmed into two columns of different sizes, and after a counter.
    { "TrimmedAfterACounter", kBlanksColumns, {}, kBlanksCsv,
        { { kindNumber(RuleKind::AutoIncrement), " ", "ID", params({ "10" }) },
            trimmed("CORTO", "CORTO"), trimmed("CORTO", "LARGO"), trimmed("NOTA", "NOTA"),
            trimmed("QTA", "QTA") },
        kBlanksCompared },
    { "PlainCopies", kTypedColumns, {}, kTypedCsv, kCopies, "ID, NOME, QTA, PREZZO, DATA" },
    // Copies of texts only: the values read are the values stored (a long one cut).
    { "TextCopiesOnly", "ID VARCHAR(10) NOT NULL PRIMARY KEY, NOME VARCHAR(5), NOTA VARCHAR(20)",
        {}, "ID;NOME;NOTA\r\n1;Anna;x\r\n2;Carlotta;\r\n3;;y  \r\n\"4\";\"\";\"\"\r\n",
        { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
            { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
            { kindNumber(RuleKind::CopyFields), "NOTA", "NOTA", QString() } },
        "ID, NOME, NOTA" },
    // ID is read as a number twice: into the number column and into a text.
    { "NumbersAndDatesIntoText", kTextColumns, {}, kNumbersCsv,
        { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
            { kindNumber(RuleKind::CopyFields), "N", "N", QString() },
            { kindNumber(RuleKind::CopyFields), "PREZZO", "PREZZO", QString() },
            { kindNumber(RuleKind::CopyFields), "CORTO", "CORTO", QString() },
            { kindNumber(RuleKind::CopyFields), "DATA", "DATA", QString() },
            { kindNumber(RuleKind::CopyFields), "QUANDO", "QUANDO", QString() },
            { kindNumber(RuleKind::CopyFields), "ID", "COPIA", QString() } },
        kTextCompared },
    // Among a counter, which has events of its own: the last copy keeps its event.
    { "NumbersIntoTextAfterACounter", kTextColumns, {}, kNumbersCsv,
        { { kindNumber(RuleKind::AutoIncrement), " ", "ID", params({ "10" }) },
            { kindNumber(RuleKind::CopyFields), "N", "N", QString() },
            { kindNumber(RuleKind::CopyFields), "CORTO", "CORTO", QString() },
            { kindNumber(RuleKind::CopyFields), "DATA", "DATA", QString() } },
        kTextCompared },
    { "FixedValues", "ID INTEGER NOT NULL PRIMARY KEY, CITTA VARCHAR(20), NUM INTEGER", {},
        "ID;NOME\r\n1;Anna\r\n2;Bruno\r\n",
        { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
            { kindNumber(RuleKind::FixedValue), " ", "CITTA", params({ "Roma", "0", "0" }) },
            { kindNumber(RuleKind::FixedValue), " ", "NUM", params({ "42", "0", "0" }) } },
        "ID, CITTA, NUM" },
    { "Counters", "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), QTA DECIMAL(10,2)",
        { "3, 'Prima', NULL" }, "ID;NOME;QTA\r\n;Anna;3\r\n;Bruno;\r\n;Carla;1,5\r\n",
        { { kindNumber(RuleKind::AutoIncrement), " ", "ID", params({ "10" }) },
            { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
            { kindNumber(RuleKind::Increment), "QTA", "QTA", params({ "5" }) } },
        "ID, NOME, QTA" },
    { "Expression", "ID INTEGER NOT NULL PRIMARY KEY, TOTALE INTEGER, NOME VARCHAR(20)", {},
        "ID;QTA;NOME\r\n1;3;Anna\r\n2;10;Bruno\r\n",
        { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
            { kindNumber(RuleKind::Expression), " ", "TOTALE", qs("QTA * 2 + ID") },
            { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() } },
        "ID, TOTALE, NOME" },
    // A value written only when its field is still empty, after a copy into the same field.
    { "CopyThenFixedIfEmpty", "ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20)", {},
        "ID;NOME\r\n1;Anna\r\n2;\r\n",
        { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
            { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
            { kindNumber(RuleKind::FixedValue), " ", "NOME", params({ "x", "1", "0" }) } },
        "ID, NOME" },
    // An expression over the destination record reads what the copies before it wrote.
    { "ExpressionOnTheDestination",
        "ID INTEGER NOT NULL PRIMARY KEY, N INTEGER, A VARCHAR(20), TOTALE INTEGER", {},
        "ID;N;A\r\n1;4;ab\r\n2;1;xyz\r\n",
        { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
            { kindNumber(RuleKind::CopyFields), "N", "N", QString() },
            { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::Expression), "2", "TOTALE", qs("N + LENGTH(A)") } },
        "ID, N, A, TOTALE" },
    { "AcceptTest", kKeyColumns, {}, kKeyCsv,
        { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
            { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() },
            { kindNumber(RuleKind::CopyFields), "CITTA", "CITTA", QString() },
            { kindNumber(RuleKind::AcceptOrigin), "CITTA", " ", params({ "0", "2", "Bari" }) } },
        "ID, NOME, CITTA" },
    { "UpdateByKey", kKeyColumns, kKeyRows, kKeyCsv, keyRules("0", "0"), "ID, NOME, CITTA, QTA" },
    { "UpdateOrAppend", kKeyColumns, kKeyRows, kKeyCsv, keyRules("0", "1"),
        "ID, NOME, CITTA, QTA" },
    { "UpdateEmptyFields", kKeyColumns, kKeyRows, kKeyCsv, keyRules("1", "0"),
        "ID, NOME, CITTA, QTA" },
    { "AppendMissing", kKeyColumns, kKeyRows, kKeyCsv, keyRules("2", "1"), "ID, NOME, CITTA, QTA" },
    { "DeleteByKey", kKeyColumns, kKeyRows, kKeyCsv, keyRules("3", "0"), "ID, NOME, CITTA, QTA" },
};

// ---- The same phase on both paths ----

class BothPaths : public BatchFixture,
                  public ::testing::WithParamInterface<std::tuple<DbKind, Phase>> { };

TEST_P(BothPaths, GiveTheSameRows)
{
    const auto& [k, phase] = GetParam();
    if (!server(k))
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    auto [viaLoop, viaBatch] = tables(phase);
    writeFile("origine.csv", phase.csv);
    org.csv(dir.path(), qs("ORIGINE.CSV"));
    for (const RuleSpec& r : phase.rules)
        rule(r.kind, r.origine, r.destinazione, r.parametri);

    openDest(*viaLoop);
    pm.DisableOptimize = true;
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_FALSE(tookBatch());
    const TImportManager::RunCounts loopCounts = pm.LastRunCounts;
    const QStringList loopLines = lines();

    log.ClearR();
    openDest(*viaBatch);
    pm.DisableOptimize = false;
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_TRUE(tookBatch()) << text().toStdString();

    expectSameRuns(*viaLoop, *viaBatch, phase.compared, loopLines, loopCounts);
}

// A copy into SQLite's row id (INTEGER PRIMARY KEY), some values empty: the database fills
// those as the record loop's insert, which leaves the column out, has it filled.
const Phase kRowIdPhases[] = {
    { "CopyIntoTheRowId", "ID INTEGER PRIMARY KEY, NOME VARCHAR(20)", { "7, 'prima'" },
        "ID;NOME\r\n5;Anna\r\n;Bruno\r\n2;Carla\r\n;Dario\r\n12;Elena\r\n;Franco\r\n",
        { { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() },
            { kindNumber(RuleKind::CopyFields), "NOME", "NOME", QString() } },
        "ID, NOME" },
};

INSTANTIATE_TEST_SUITE_P(RowId, BothPaths,
    ::testing::Combine(::testing::Values(kSqlite), ::testing::ValuesIn(kRowIdPhases)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Phases, BothPaths,
    ::testing::Combine(
        ::testing::Values(kSqlite, kPostgres, kMariaDb), ::testing::ValuesIn(kPhases)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ---- Blocks of 200 rows ----

struct BlockCase {
    const char* name;
    int rows;
    int badRow; // 0: none; otherwise this row repeats the key of row 1
    int committed;
    int failedBlockStart; // the first row of the failed block, 0 when none fails
};

// With rowByRow, a discard test (which finds nothing) makes the records go one by one
// through the destination dataset, whose rows it reads; otherwise they go in bulk.
class Blocks : public BatchFixture,
               public ::testing::WithParamInterface<std::tuple<DbKind, BlockCase, bool>> { };

TEST_P(Blocks, AreCommittedWholeOrNotAtAll)
{
    const auto& [k, c, rowByRow] = GetParam();
    if (!server(k))
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    auto t = table("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20)");
    QByteArray csv = "ID;NOME\r\n";
    for (int i = 1; i <= c.rows; ++i)
        csv += QByteArray::number(i == c.badRow ? 1 : i) + ";N" + QByteArray::number(i) + "\r\n";
    writeFile("righe.csv", csv);
    org.csv(dir.path(), qs("RIGHE.CSV"));
    copy("ID", "ID");
    copy("NOME", "NOME");
    if (rowByRow)
        rule(kindNumber(RuleKind::DiscardExisting), "NOME", "NOME", QString());
    openDest(*t);
    pm.Importa(false, false, nullptr);
    ASSERT_TRUE(tookBatch()) << text().toStdString();

    EXPECT_EQ(t->column("ID", "ID").size(), c.committed);
    EXPECT_EQ(pm.RunFailed, c.badRow != 0) << text().toStdString();
    const QStringList failed = linesStarting(qs("[P1] Blocco dal record "));
    if (c.failedBlockStart) {
        ASSERT_EQ(failed.size(), 1) << text().toStdString();
        EXPECT_TRUE(failed.front().startsWith(
            qs("[P1] Blocco dal record %1 non scritto: ").arg(c.failedBlockStart)))
            << failed.front().toStdString();
        EXPECT_TRUE(
            lines().contains(qs("[P1] Record già scritti e confermati: %1").arg(c.committed)))
            << text().toStdString();
        EXPECT_TRUE(linesStarting(qs("P1 Elaborati:")).isEmpty());
    } else {
        EXPECT_TRUE(failed.isEmpty());
        EXPECT_TRUE(lines().contains(
            qs("P1 Elaborati:%1 Importare n.%1 Updating:0 deleting:0 discarded:0").arg(c.rows)))
            << text().toStdString();
    }
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

const BlockCase kBlocks[] = {
    { "Rows199", 199, 0, 199, 0 },
    { "Rows200", 200, 0, 200, 0 },
    { "Rows201", 201, 0, 201, 0 },
    { "BadLastOf199", 199, 199, 0, 1 },
    { "BadLastOf200", 200, 200, 0, 1 },
    { "Bad201StartsTheSecondBlock", 201, 201, 200, 201 },
    { "BadRowInTheThirdBlock", 600, 450, 400, 401 },
};

INSTANTIATE_TEST_SUITE_P(CommitCount, Blocks,
    ::testing::Combine(::testing::Values(kSqlite, kPostgres, kMariaDb),
        ::testing::ValuesIn(kBlocks), ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name
            + (std::get<2>(info.param) ? "_RowByRow" : "_Bulk");
    });

// Kind 71: a null origin value repeats what the copy wrote into the field for the previous
// record; fields it does not list stay null, and several kind-71 rules add up.
class RepeatPrevious : public BatchFixture, public ::testing::WithParamInterface<DbKind> { };

TEST_P(RepeatPrevious, NullOriginValuesTakeThePreviousRecordsValue)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto t = table(
        "ID INTEGER NOT NULL PRIMARY KEY, CITTA VARCHAR(20), QTA INTEGER, NOTA VARCHAR(20)");
    writeFile(
        "righe.csv", "ID;CITTA;QTA;NOTA\r\n1;Roma;5;a\r\n2;;;\r\n3;Milano;;\r\n4;;7;b\r\n5;;;\r\n");
    org.csv(dir.path(), qs("RIGHE.CSV"));
    copy("ID", "ID");
    copy("CITTA", "CITTA");
    copy("QTA", "QTA");
    copy("NOTA", "NOTA");
    rule(kindNumber(RuleKind::RepeatLast), "CITTA", " ", qs(" "));
    rule(kindNumber(RuleKind::RepeatLast), "QTA", " ", qs(" "));
    openDest(*t);
    pm.Importa(false, false, nullptr);
    ASSERT_TRUE(tookBatch()) << text().toStdString();
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    EXPECT_EQ(rowsOf(*t, "ID, CITTA, QTA, NOTA"),
        (QStringList { qs("1|Roma|5|a"), qs("2|Roma|5|<null>"), qs("3|Milano|5|<null>"),
            qs("4|Milano|7|b"), qs("5|Milano|7|<null>") }));
}

// On the record loop the repeat has no writer: a phase that must take the loop is refused
// with the kind named rather than run without it.
TEST_F(BatchFixture, RepeatPreviousIsRefusedOnTheRecordLoop)
{
    auto t = table("ID INTEGER NOT NULL PRIMARY KEY, CITTA VARCHAR(20)");
    writeFile("righe.csv", "ID;CITTA\r\n1;Roma\r\n2;\r\n");
    org.csv(dir.path(), qs("RIGHE.CSV"));
    copy("ID", "ID");
    copy("CITTA", "CITTA");
    rule(kindNumber(RuleKind::RepeatLast), "CITTA", " ", qs(" "));
    openDest(*t);
    pm.DisableOptimize = true;
    pm.Importa(false, false, nullptr);
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_EQ(
        linesStarting(qs("[P1] Tipo di regola non disponibile in questa versione: 71")).size(), 1)
        << text().toStdString();
    EXPECT_TRUE(t->column("ID", "ID").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Databases, RepeatPrevious, ::testing::Values(kSqlite, kPostgres),
    [](const auto& info) { return std::string(info.param.name); });

// A value the rules cannot compute (here an expression that overflows on row 450) fails the
// run as the record loop fails it: the blocks before stay, the block of the row does not.
class FailingValue : public BatchFixture, public ::testing::WithParamInterface<DbKind> { };

TEST_P(FailingValue, EndsTheRunAfterTheBlocksBefore)
{
    if (!server(GetParam()))
        SKIP_OR_FAIL_WITHOUT(settings, GetParam().server);
    auto t = table("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), N INTEGER");
    QByteArray csv = "ID;NOME\r\n";
    for (int i = 1; i <= 600; ++i)
        csv += QByteArray::number(i) + ";N" + QByteArray::number(i) + "\r\n";
    writeFile("righe.csv", csv);
    org.csv(dir.path(), qs("RIGHE.CSV"));
    copy("ID", "ID");
    copy("NOME", "NOME");
    rule(kindNumber(RuleKind::Expression), " ", "N",
        qs("CASE WHEN ID = 450 THEN abs(-9223372036854775807 - 1) ELSE 1 END"));
    openDest(*t);
    pm.Importa(false, false, nullptr);
    ASSERT_TRUE(tookBatch()) << text().toStdString();
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_EQ(t->column("ID", "ID").size(), 400) << text().toStdString();
    EXPECT_EQ(linesStarting(qs("[E411]69")).size(), 1) << text().toStdString();
    EXPECT_TRUE(lines().contains(qs("[P1] Record già scritti e confermati: 400")))
        << text().toStdString();
    EXPECT_FALSE(dest.imp.Connection->InTransaction());
}

INSTANTIATE_TEST_SUITE_P(Databases, FailingValue, ::testing::Values(kSqlite, kPostgres, kMariaDb),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Stop ----

// The stop button pressed when the batch move reports its first progress.
struct StopAtFirstProgress : ProgressSink {
    explicit StopAtFirstProgress(TImportManager& pm)
        : pm(pm)
    {
    }
    void setRange(int, int) override { }
    void setPosition(int position) override
    {
        if (position > 0)
            pm.ClickFerma();
    }
    void setVisible(bool) override { }
    TImportManager& pm;
};

TEST_F(BatchFixture, StopEndsTheMoveWithTheRowsItCommitted)
{
    auto t = table("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20)");
    QByteArray csv = "ID;NOME\r\n";
    for (int i = 1; i <= 1000; ++i)
        csv += QByteArray::number(i) + ";N\r\n";
    writeFile("righe.csv", csv);
    org.csv(dir.path(), qs("RIGHE.CSV"));
    copy("ID", "ID");
    copy("NOME", "NOME");
    openDest(*t);
    StopAtFirstProgress stopper(pm);
    pm.ProgressBarMove = &stopper;
    pm.Importa(false, false, nullptr);
    pm.ProgressBarMove = nullptr;
    // What was committed stays; the run did not finish and is a failed one.
    EXPECT_TRUE(pm.RunFailed);
    EXPECT_EQ(pm.RunError, qs("[P1] Importazione interrotta dopo il record 200 di 1000"));
    EXPECT_EQ(t->column("ID", "ID").size(), 200);
    EXPECT_TRUE(
        lines().contains(qs("[P1] Importazione interrotta: record scritti e confermati 200")))
        << text().toStdString();
    EXPECT_TRUE(
        lines().contains(qs("P1 Elaborati:200 Importare n.200 Updating:0 deleting:0 discarded:0")))
        << text().toStdString();
}

// ---- The change check of updates ----

struct ChangeCase {
    const char* name;
    const char* checked; // the key update's change-check fields, nullptr for none
    QStringList rows;
    int updated;
};

class ChangeCheck : public BatchFixture,
                    public ::testing::WithParamInterface<std::tuple<DbKind, ChangeCase>> { };

TEST_P(ChangeCheck, LeavesRecordsWhoseCheckedFieldsAreUnchanged)
{
    const auto& [k, c] = GetParam();
    if (!server(k))
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    auto t = table("ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), PREZZO DECIMAL(10,2), NOTA "
                   "VARCHAR(20)");
    t->exec(qs("INSERT INTO ") + t->quoted() + qs(" VALUES (1, 'Anna', 10, 'vecchia')"));
    t->exec(qs("INSERT INTO ") + t->quoted() + qs(" VALUES (2, 'Bruno', 5, 'vecchia')"));
    t->exec(qs("INSERT INTO ") + t->quoted() + qs(" VALUES (3, 'Carla', NULL, 'vecchia')"));
    // 1: the name differs by trailing blanks only and the price is the same number; 2: a new
    // name; 3: a price where there was none.
    writeFile("prezzi.csv",
        "ID;NOME;PREZZO;NOTA\r\n1;Anna  ;10,0;nuova\r\n2;Bruna;5;nuova\r\n3;Carla;0;nuova\r\n");
    org.csv(dir.path(), qs("PREZZI.CSV"));
    copy("NOME", "NOME");
    copy("PREZZO", "PREZZO");
    copy("NOTA", "NOTA");
    if (c.checked)
        rule(kindNumber(RuleKind::KeyUpdate), " ", " ",
            params({ "ID", "ID", "0", "0", "1", "0", c.checked }));
    else
        rule(kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "ID", "ID", "0", "0", "1" }));
    openDest(*t);
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_TRUE(tookBatch());
    EXPECT_EQ(t->column("NOTA", "ID"), c.rows) << text().toStdString();
    EXPECT_EQ(pm.LastRunCounts.updated, c.updated);
    EXPECT_EQ(pm.ChangedCount, c.checked ? c.updated : 0);
}

const ChangeCase kChanges[] = {
    { "CheckedFields", "NOME;PREZZO", { qs("vecchia"), qs("nuova"), qs("nuova") }, 2 },
    { "NoCheck", nullptr, { qs("nuova"), qs("nuova"), qs("nuova") }, 3 },
};

INSTANTIATE_TEST_SUITE_P(UpdateRun, ChangeCheck,
    ::testing::Combine(::testing::Values(kSqlite, kPostgres), ::testing::ValuesIn(kChanges)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ---- Which phases take the batch path ----

struct PathCase {
    const char* name;
    std::vector<RuleSpec> rules;
    bool disableOptimize;
    bool batch;
};

class PathChoice : public RunTest, public ::testing::WithParamInterface<PathCase> { };

TEST_P(PathChoice, BatchOnlyWhenItCarriesEveryRule)
{
    const PathCase& c = GetParam();
    for (const RuleSpec& r : c.rules)
        rule(r.kind, r.origine, r.destinazione, r.parametri);
    pm.DisableOptimize = c.disableOptimize;
    EXPECT_EQ(BatchRun::carries(pm), c.batch);
}

const PathCase kPaths[] = {
    { "CopiesFixedCountersExpression",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::FixedValue), " ", "B", params({ "x" }) },
            { kindNumber(RuleKind::AutoIncrement), " ", "C", params({ "1" }) },
            { kindNumber(RuleKind::Increment), "D", "D", params({ "1" }) },
            { kindNumber(RuleKind::Expression), " ", "E", qs("A") },
            { kindNumber(RuleKind::AcceptOrigin), "A", " ", params({ "0", "2", "x" }) } },
        false, true },
    { "DisableOptimize", { { kindNumber(RuleKind::CopyFields), "A", "A", QString() } }, true,
        false },
    { "TextRules",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::ContentCondition), "A", "B", QString() },
            { kindNumber(RuleKind::MixedText), "A", "C", QString() },
            { kindNumber(RuleKind::Substring), "A", "D", QString() },
            { kindNumber(RuleKind::Series), "A", "E", QString() } },
        false, true },
    { "Discard",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::DiscardExisting), "A", "A", QString() } },
        false, true },
    { "LookupWithSubRules",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::Lookup), "A", "B", QString() },
            { kindNumber(RuleKind::LookupField), "N", "C", QString() },
            { kindNumber(RuleKind::LookupReplace), "V", " ", QString() },
            { kindNumber(RuleKind::LookupDeleteChars), "V", " ", QString() },
            { kindNumber(RuleKind::LookupCutText), "V", " ", QString() },
            { kindNumber(RuleKind::LookupAccept), "A", "B", QString() } },
        false, true },
    { "StringEdits",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::Replace), "A", " ", params({ "1" }) },
            { kindNumber(RuleKind::DeleteChars), "A", " ", params({ "0" }) },
            { kindNumber(RuleKind::CutText), "A", " ", params({ "0" }) },
            { kindNumber(RuleKind::ExtractBetween), "A", " ", params({ "1" }) },
            { kindNumber(RuleKind::PadText), "A", " ", params({ "0" }) },
            { kindNumber(RuleKind::LetterCase), "A", " ", params({ "1" }) } },
        false, true },
    // Without a value rule the batch move would move nothing; the record loop writes a record
    // for each accepted origin record.
    { "OnlyStringEdits",
        { { kindNumber(RuleKind::Replace), "A", " ", params({ "1" }) },
            { kindNumber(RuleKind::LetterCase), "A", " ", params({ "1" }) } },
        false, false },
    { "OnlyAcceptAndDiscardTests",
        { { kindNumber(RuleKind::AcceptOrigin), "A", " ", params({ "0", "2", "x" }) },
            { kindNumber(RuleKind::DiscardExisting), "A", "A", QString() } },
        false, false },
    { "OnlyLookupAccept", { { kindNumber(RuleKind::LookupAccept), "A", "B", QString() } }, false,
        false },
    { "NoRules", {}, false, false },
    // Kind 31 has no writer: the record loop refuses it, the batch path does not take it.
    { "ExtractInALookup",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::LookupExtractBetween), "A", " ", QString() } },
        false, false },
    { "QueryRule",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::QueryBeforePost), " ", " ", qs("x") } },
        false, false },
    { "TableName", { { kindNumber(RuleKind::TableName), " ", "A", QString() } }, false, false },
    { "DateFormats",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::Formats), " ", " ", QString() } },
        false, false },
    { "ClosingDuplicates",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::DeleteDuplicatesAtEnd), "A", " ", QString() } },
        false, false },
    { "KeyUpdateOverTheOrigin",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "ID", "ID", "0", "0", "1" }) } },
        false, true },
    { "KeyUpdateOverTheDestination",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "ID", "ID", "0", "0", "0" }) } },
        false, false },
    // The record loop cuts the origin key with these edits before it looks for the record.
    { "KeyUpdateWithKeyEdits",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::CutText), "ID", " ", params({ "0", "/" }) },
            { kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "ID", "ID", "0", "0", "1" }) } },
        false, false },
    { "KeyUpdateWithoutDestinationKeys",
        { { kindNumber(RuleKind::CopyFields), "A", "A", QString() },
            { kindNumber(RuleKind::KeyUpdate), " ", " ", params({ "ID", "~", "0", "0", "1" }) } },
        false, false },
};

INSTANTIATE_TEST_SUITE_P(Rules, PathChoice, ::testing::ValuesIn(kPaths),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, AnInactiveCopyIsNoValueRule)
{
    const int n = copy("A", "A");
    rule(kindNumber(RuleKind::AcceptOrigin), "A", " ", params({ "0", "2", "x" }));
    pm.MapRegole[n].Attiva = false;
    EXPECT_FALSE(BatchRun::carries(pm));
}

TEST_F(RunTest, AnInactiveRuleOfAnotherKindKeepsTheBatchPath)
{
    copy("A", "A");
    const int n = rule(kindNumber(RuleKind::TableName), " ", "B", QString());
    pm.MapRegole[n].Attiva = false;
    EXPECT_TRUE(BatchRun::carries(pm));
}

// Whether a phase of a copy and one rule of each kind may read its origin a block at a time is
// the kind table's origin column, on either path; a key update read record by record must
// walk the origin too.
TEST_F(RunTest, ReadingTheOriginOnceIsTheKindTablesColumn)
{
    copy("A", "A");
    for (TTipoRegola kind = 1; kind <= 73; ++kind) {
        const RuleKindPath* row = rulekindpaths::find(kind);
        ASSERT_TRUE(row);
        const int n = rule(kind, "A", "B", QString());
        for (const bool recordLoop : { false, true }) {
            pm.DisableOptimize = recordLoop;
            // (A key update of no parameters walks the destination, on the record loop.)
            const bool loop = recordLoop || !BatchRun::carries(pm);
            const bool walksDestination = loop && kind == kindNumber(RuleKind::KeyUpdate);
            EXPECT_EQ(BatchRun::readsOriginOnce(pm),
                row->origin == OriginReads::Once && !walksDestination)
                << "kind " << kind << (recordLoop ? " on the record loop" : "");
        }
        pm.MapRegole.erase(n);
    }
    pm.DisableOptimize = false;
}

// ---- The expression editor ----

struct Fields : FieldList {
    QStringList names;
    int current = -1;
    QStringList items() const override { return names; }
    int itemIndex() const override { return current; }
    int selCount() const override { return 0; }
    bool selected(int) const override { return false; }
    bool GetFiltroNonCollegati() const override { return false; }
    void FiltroNonCollegati(bool) override { }
    void FitField(bool, bool) override { }
    void Invalidate() override { }
};

class ExpressionEditor : public RunTest {
protected:
    ExpressionEditor()
    {
        fields.names = QStringList { qs("NOME"), qs("TOTALE") };
        pm.ListBoxFieldDest = &fields;
    }
    ~ExpressionEditor() override { pm.ListBoxFieldDest = nullptr; }
    void answer(const char* expression, bool useDestination)
    {
        ui->answerDialog(qs("TExpressin_dlg"),
            { true, { { qs("text"), qs(expression) }, { qs("useDestination"), useDestination } } });
    }
    std::vector<tRegola> expressionRules() const
    {
        std::vector<tRegola> out;
        for (const auto& [n, r] : pm.MapRegole)
            if (r.Tipo == RuleKind::Expression)
                out.push_back(r);
        return out;
    }
    Fields fields;
};

TEST_F(ExpressionEditor, WithoutASelectedFieldShowsNothing)
{
    EXPECT_EQ(pm.ExpressionDlg(true, qs("A + 1")), QString());
    EXPECT_TRUE(ui->questions().empty());
}

TEST_F(ExpressionEditor, ReturnsTheTextForTheRuleDialog)
{
    fields.current = 1;
    answer("QTA * 2", false);
    EXPECT_EQ(pm.ExpressionDlg(true, qs("QTA")), qs("QTA * 2"));
    EXPECT_TRUE(expressionRules().empty());
}

TEST_F(ExpressionEditor, AddsTheFieldsRuleOrUpdatesIt)
{
    fields.current = 1;
    answer("QTA * 2", true);
    EXPECT_EQ(pm.ExpressionDlg(false, QString()), QString());
    ASSERT_EQ(expressionRules().size(), 1u);
    EXPECT_EQ(expressionRules()[0].Origine, qs("2"));
    EXPECT_EQ(expressionRules()[0].Destinazione, qs("TOTALE"));
    EXPECT_EQ(expressionRules()[0].Parametri, qs("QTA * 2"));

    answer("QTA * 3", false);
    pm.ExpressionDlg(false, QString());
    ASSERT_EQ(expressionRules().size(), 1u);
    EXPECT_EQ(expressionRules()[0].Origine, qs(" "));
    EXPECT_EQ(expressionRules()[0].Parametri, qs("QTA * 3"));
}

} // namespace

} // namespace batchruntest
