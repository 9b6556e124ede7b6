// The batch writers of the text and lookup rules against the record loop: content, mixed
// text, substring, series, the string edits of either side at their place in the rule list,
// lookups with their further fields, edits and discards, the accept-by-lookup test and the
// discard test. Each phase runs both ways on the same fixtures and the destinations must be
// the same, row for row, and so must the duplicates the discard test puts in its grid.

#include "BothPaths.h"

#include "endpoints/core/DataSourceLink.h"
#include "endpoints/core/SortedStringList.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

using namespace runtest;

namespace batchwriterstest {

namespace {

const QChar k4(0x0004);
const QString E1 = QString(QChar(0x0001));

const char* kColumns = "ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(30), B VARCHAR(30), "
                       "C VARCHAR(30)";
const char* kCompared = "ID, A, B, C";
const QByteArray kCsv = "ID;NOME;CITTA;CODICE\r\n"
                        "1;anna;Roma/Nord;Fattura 12345 del 2020\r\n"
                        "2;;pisa;ABCDEF\r\n"
                        "3;bruno banana;;K7\r\n"
                        "4;  carla ;Bari (BA);Fattura 123\r\n";

// Source 0 (the origin's folder), the table, its key, the return field, the link, keys from
// the origin, characters, discard, trim, condition, key cut.
QString lookup(const char* discard, const char* link = "7")
{
    return params({ qs("0"), qs("LK.BIN"), qs("REF"), qs("VAL"), qs(link), qs("0"), qs(" "),
        qs("0"), qs(discard), qs("0"), qs(" "), qs(" ") });
}

const RuleSpec kId { kindNumber(RuleKind::CopyFields), "ID", "ID", QString() };

const Phase kPhases[] = {
    // Content: an empty test choosing a text or another field, and a failed test that
    // leaves the field as it is.
    { "Content", kColumns, {}, kCsv,
        { kId,
            { kindNumber(RuleKind::ContentCondition), "NOME", "A",
                params({ qs("~3"), qs("vuoto"), qs("~CITTA") }) },
            { kindNumber(RuleKind::ContentCondition), "CITTA", "B",
                params({ qs("~3"), qs("x"), qs("y"), qs("0"), qs("1") }) },
            { kindNumber(RuleKind::ContentCondition), "CODICE", "C",
                params({ qs("K7"), qs("sì"), qs("no"), qs("1"), qs("0") }) } },
        kCompared },
    // Mixed text: the numbers of a field, a series of five digits, a missing marker.
    { "MixedText", kColumns, {}, kCsv,
        { kId,
            { kindNumber(RuleKind::MixedText), "CODICE", "A",
                params({ qs("0"), E1, qs("0"), qs("0"), E1, qs("0"), qs("~"), qs("1"), E1, qs("0"),
                    E1, E1, E1, qs("0") }) },
            { kindNumber(RuleKind::MixedText), "CODICE", "B",
                params({ qs("5"), E1, qs("5"), qs("0"), E1, qs("0"), qs("~"), qs("1"), E1, qs("0"),
                    E1, E1, E1, qs("0") }) },
            { kindNumber(RuleKind::MixedText), "CITTA", "C",
                params({ qs("1"), E1, qs("0"), qs("0"), qs("("), qs("0"), qs("~"), qs("1"), E1,
                    qs("0"), E1, E1, E1, qs("0") }) } },
        kCompared },
    // Substring: between two texts, after a text when the end is missing, and a run
    // condition (digits only) that fails: the field keeps its value, it is not set to 0.
    { "Substring", kColumns, {}, kCsv,
        { kId,
            { kindNumber(RuleKind::Substring), "CITTA", "A",
                params({ qs("("), qs(")"), qs("0"), qs("0"), qs("0"), qs("0"), qs("0") }) },
            { kindNumber(RuleKind::Substring), "CITTA", "B",
                params({ qs("/"), qs("#"), qs("0"), qs("2"), qs("0"), qs("0"), qs("0") }) },
            { kindNumber(RuleKind::Substring), "CODICE", "C",
                params({ E1, E1, qs("0"), qs("0"), qs("1"), qs("0"), qs("0") }) } },
        kCompared },
    // Series: the text after and before a run of five digits, and a stretch by position;
    // no series and a position past the end keep the field as the record loop does.
    { "Series", kColumns, {}, kCsv,
        { kId,
            { kindNumber(RuleKind::Series), "CODICE", "A", params({ qs("5"), qs("0"), qs("0") }) },
            { kindNumber(RuleKind::Series), "CODICE", "B", params({ qs("5"), qs("1"), qs("1") }) },
            { kindNumber(RuleKind::Series), "CODICE", "C",
                params(
                    { qs("4"), qs("0"), qs("0"), qs("0"), qs(" "), qs("1"), qs("2"), qs("3") }) } },
        kCompared },
    // A series deletion without its series number: each record's line, on both paths.
    { "SeriesWithoutNumber", kColumns, {}, kCsv,
        { kId,
            { kindNumber(RuleKind::DeleteChars), "CODICE", " ",
                params({ qs("0"), E1, qs("0"), qs("5"), qs("3"), qs("0") }) },
            { kindNumber(RuleKind::CopyFields), "CODICE", "A", QString() } },
        kCompared },
    // Origin edits at their place: A copies the name before the edits, B after a replace and
    // the upper case (both apply), C the city cut at "/" by an edit placed after its copy
    // and so not seen.
    { "OriginEdits", kColumns, {}, kCsv,
        { kId, { kindNumber(RuleKind::CopyFields), "NOME", "A", QString() },
            { kindNumber(RuleKind::Replace), "NOME", " ", params({ qs("0"), qs("an"), qs("AN") }) },
            { kindNumber(RuleKind::LetterCase), "NOME", " ", params({ qs("0"), qs("0") }) },
            { kindNumber(RuleKind::CopyFields), "NOME", "B", QString() },
            { kindNumber(RuleKind::CopyFields), "CITTA", "C", QString() },
            { kindNumber(RuleKind::CutText), "CITTA", " ", params({ qs("0"), qs("/") }) } },
        kCompared },
    // Destination edits: a pad after the copy, capitals on a field written after the edit
    // (so not applied), an extract that reads another destination field, and an edit of a
    // field no value rule writes.
    { "DestinationEdits", kColumns, {}, kCsv,
        { kId, { kindNumber(RuleKind::CopyFields), "NOME", "A", QString() },
            { kindNumber(RuleKind::PadText), "A", " ",
                params({ qs("1"), qs("X"), E1, qs("1"), qs("."), qs("8"), qs("1") }) },
            { kindNumber(RuleKind::LetterCase), "B", " ", params({ qs("1"), qs("2") }) },
            { kindNumber(RuleKind::CopyFields), "CITTA", "B", QString() },
            { kindNumber(RuleKind::ExtractBetween), "C", " ",
                params({ qs("1"), qs("0"), qs("B"), E1, qs("/"), qs("1"), qs("0"), qs("0") }) },
            { kindNumber(RuleKind::DeleteChars), "B", " ",
                params({ qs("1"), qs("a"), qs("2") }) } },
        kCompared },
    // Lookups: the value found, its further field (kind 18) and a replace on the found value
    // (kind 27); a missing key leaves the field.
    { "Lookup", kColumns, {}, kCsv,
        { kId, { kindNumber(RuleKind::CopyFields), "NOME", "C", QString() },
            { kindNumber(RuleKind::Lookup), "CODICE", "A", lookup("0") },
            { kindNumber(RuleKind::LookupField), "NOTA", "B",
                params({ qs("0"), qs("LK.BIN"), qs("7"), qs(" ") }) },
            { kindNumber(RuleKind::LookupReplace), "VAL", " ",
                params({ qs("2"), qs("LK.BIN"), qs("7"), qs("1"), qs("1"), qs("9") }) } },
        kCompared },
    // A lookup that discards the records whose key is missing.
    { "LookupDiscards", kColumns, {}, kCsv,
        { kId, { kindNumber(RuleKind::Lookup), "CODICE", "A", lookup("1") },
            { kindNumber(RuleKind::CopyFields), "CITTA", "B", QString() },
            { kindNumber(RuleKind::AutoIncrement), " ", "C", params({ qs("1") }) } },
        kCompared },
    // The accept-by-lookup test in both modes, placed between value rules.
    { "AcceptByLookup", kColumns, {}, kCsv,
        { kId, { kindNumber(RuleKind::CopyFields), "NOME", "A", QString() },
            { kindNumber(RuleKind::LookupAccept), "CODICE", "B", qs("0") + k4 + lookup("0") },
            { kindNumber(RuleKind::CopyFields), "CITTA", "C", QString() } },
        kCompared },
    { "RejectByLookup", kColumns, {}, kCsv,
        { kId, { kindNumber(RuleKind::CopyFields), "NOME", "A", QString() },
            { kindNumber(RuleKind::LookupAccept), "CODICE", "B", qs("1") + k4 + lookup("0") },
            { kindNumber(RuleKind::CopyFields), "CITTA", "C", QString() } },
        kCompared },
    // An update run (over the origin, adding what is missing): the found record's fields
    // that no rule writes keep their values and take the destination edits, a lookup that
    // finds nothing leaves the value the record had.
    { "UpdateWithTextRules", kColumns,
        { "1, 'x', 'old b', 'casa'", "3, 'y', NULL, 'gatta'", "9, 'z', 'b9', 'c9'" }, kCsv,
        { kId, { kindNumber(RuleKind::CopyFields), "NOME", "A", QString() },
            { kindNumber(RuleKind::LetterCase), "A", " ", params({ qs("1"), qs("0") }) },
            { kindNumber(RuleKind::Lookup), "CODICE", "B", lookup("0") },
            { kindNumber(RuleKind::Replace), "C", " ", params({ qs("1"), qs("a"), qs("A") }) },
            { kindNumber(RuleKind::KeyUpdate), " ", " ",
                params({ qs("ID"), qs("ID"), qs("0"), qs("1"), qs("1") }) } },
        kCompared },
    // The discard test: the trimmed name, case-insensitive, against the rows the table had
    // and those the run inserts; in the second test only its first three characters.
    { "DiscardTest", kColumns, { "10, 'CARLO', NULL, NULL", "11, 'ugo', NULL, NULL" },
        "ID;NOME;CITTA\r\n1; Anna ;x\r\n2;Bruno;y\r\n3;BRUNO;z\r\n4;bar;w\r\n5;Barbara;v\r\n"
        "6;;u\r\n7;ANNA;t\r\n8; carlo;s\r\n9;Ugolino;r\r\n",
        { kId, { kindNumber(RuleKind::CopyFields), "NOME", "A", QString() },
            { kindNumber(RuleKind::CopyFields), "CITTA", "B", QString() },
            { kindNumber(RuleKind::DiscardExisting), "NOME", "A", qs("0") + E1 + qs("1") + E1 },
            { kindNumber(RuleKind::DiscardExisting), "NOME", "A", qs("3") + E1 + qs("0") + E1 } },
        kCompared },
};

class BatchWriters : public BatchFixture,
                     public ::testing::WithParamInterface<std::tuple<DbKind, Phase>> {
protected:
    BatchWriters()
    {
        db = path("batchwriters.sqlite");
        // The destination's rows are read, so that the discard test can find them.
        destLimit = -1;
    }
    // The origin file opened afresh, with the lookup table beside it.
    void openOrigin(const QByteArray& csv)
    {
        writeFile("origine.csv", csv);
        org.csv(dir.path(), qs("ORIGINE.CSV"));
        org.imp.PathDatabase = dir.path() + QLatin1Char('/');
        org.imp.GetListTable()->Add(qs("LK.BIN"));
    }
};

struct GridLink : DataSourceLink {
    void setDataSet(plat::DataSet* ds) override { m_ds = ds; }
    plat::DataSet* dataSet() const override { return m_ds; }
    plat::DataSet* m_ds = nullptr;
};

// The rows of a dataset as texts.
QStringList rowsOf(plat::DataSet& ds)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList cells;
        for (const plat::Field* f : ds.Fields())
            cells << (f->IsNull() ? qs("<null>") : f->AsString());
        out << cells.join(qs("|"));
    }
    return out;
}

void saveLookup(const QString& file)
{
    plat::MemTable t;
    t.FieldDefs().Add(qs("REF"), plat::FieldType::ftWideString, 10);
    t.FieldDefs().Add(qs("VAL"), plat::FieldType::ftWideString, 20);
    t.FieldDefs().Add(qs("NOTA"), plat::FieldType::ftWideString, 20);
    t.CreateDataSet();
    t.AppendRecord({ qs("K7"), qs("sette 1"), qs("nota sette") });
    t.AppendRecord({ qs("ABCDEF"), qs("lettere 11"), qs("nota lettere") });
    t.AppendRecord({ qs("Fattura 123"), QVariant(), qs("nota vuota") });
    t.SaveToFile(file);
}

TEST_P(BatchWriters, GiveTheRowsOfTheRecordLoop)
{
    const auto& [k, phase] = GetParam();
    if (!server(k))
        SKIP_OR_FAIL_WITHOUT(settings, k.server);
    saveLookup(path("LK.BIN"));
    auto [viaLoop, viaBatch] = tables(phase);
    for (const RuleSpec& r : phase.rules)
        rule(r.kind, r.origine, r.destinazione, r.parametri);

    // Origin edits are posted to the origin: each run reads the file afresh.
    // The duplicates the discard test finds go to a grid on both paths.
    plat::MemTable loopGrid;
    plat::MemTable batchGrid;
    for (plat::MemTable* g : { &loopGrid, &batchGrid }) {
        g->FieldDefs().Add(qs("ID"), plat::FieldType::ftInteger);
        g->FieldDefs().Add(qs("A"), plat::FieldType::ftString, 40);
        g->CreateDataSet();
    }
    GridLink grid;
    dest.imp.DataSourceDup = &grid;
    struct Unlink {
        TImporter& imp;
        ~Unlink() { imp.DataSourceDup = nullptr; }
    } unlink { dest.imp };

    openOrigin(phase.csv);
    openDest(*viaLoop);
    // After the opening, which shows the endpoint's own table in the grid.
    grid.setDataSet(&loopGrid);
    pm.DisableOptimize = true;
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_FALSE(tookBatch());
    const TImportManager::RunCounts loopCounts = pm.LastRunCounts;
    const QStringList loopLines = lines();

    log.ClearR();
    openOrigin(phase.csv);
    openDest(*viaBatch);
    grid.setDataSet(&batchGrid);
    pm.DisableOptimize = false;
    pm.Importa(false, false, nullptr);
    ASSERT_FALSE(pm.RunFailed) << pm.RunError.toStdString() << text().toStdString();
    ASSERT_TRUE(tookBatch()) << text().toStdString();

    EXPECT_EQ(rowsOf(batchGrid), rowsOf(loopGrid));
    expectSameRuns(*viaLoop, *viaBatch, phase.compared, loopLines, loopCounts);
}

INSTANTIATE_TEST_SUITE_P(Phases, BatchWriters,
    ::testing::Combine(::testing::Values(kSqlite, kPostgres), ::testing::ValuesIn(kPhases)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

} // namespace

} // namespace batchwriterstest
