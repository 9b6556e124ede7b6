// Record-level rules on large tables: 1,000,000 origin records, each with a lookup into a
// 100,000-row table (the endpoint's cached copy) and a key update against a 1,000,000-row
// destination. Reports origin records per second.

#include "endpoints/core/SortedStringList.h"
#include "endpoints/core/TImporter.h"
#include "engine/core/RuleWriter.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "project/core/TImportManager.h"

#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kOrigin = 1000000;
constexpr int kLookup = 100000;
// Ends each field of the rule strings below, the last one included, so a rule is its fields in
// order with this character after every one.
const QChar S4(0x0004);

// Builds an in-memory table of string columns, with REF cycling through modulo values and VAL
// unique per row. With 1,000,000 rows and a modulo of 100,000, rows 50000 and 150000 both hold
// R50000, while the 100,000-row lookup table holds it once, beside v50000. With zero rows the loop
// never runs, so the remainder by rows is not evaluated and the table has columns only.
std::unique_ptr<plat::MemTable> keyed(int rows, int modulo)
{
    auto t = std::make_unique<plat::MemTable>();
    t->FieldDefs().Add("CODE", plat::FieldType::ftWideString, 20);
    t->FieldDefs().Add("REF", plat::FieldType::ftWideString, 20);
    t->FieldDefs().Add("VAL", plat::FieldType::ftWideString, 20);
    t->CreateDataSet();
    for (int i = 0; i < rows; ++i)
        t->AppendRecord({ QStringLiteral("C%1").arg((i * 7919) % rows),
            QStringLiteral("R%1").arg(i % modulo), QStringLiteral("v%1").arg(i) });
    // Appending leaves the cursor at the end, so rewind for the caller.
    t->First();
    return t;
}

void LookupAndKeyUpdate(benchmark::State& state)
{
    // Declared before the importers, so the folder and its table file are removed only after they
    // are destroyed.
    QTemporaryDir dir;
    keyed(kLookup, kLookup)->SaveToFile(dir.filePath("LK.BIN"));
    auto org = keyed(kOrigin, kLookup);
    auto dest = keyed(kOrigin, kLookup);
    TImporter orgImp;
    TImporter destImp;
    orgImp.PathDatabase = dir.path() + QLatin1Char('/');
    // The name must match both the file saved above and the second field of the lookup rule.
    orgImp.GetListTable()->Add("LK.BIN");
    TImportManager pm;
    RunRecords rec;
    RuleWriter writer(pm, rec);
    pm.SetImporter(&orgImp, &destImp, nullptr);
    pm.SetImportazioneHide(true);
    rec.orgDs = org.get();
    rec.destDs = dest.get();
    // Starting from a QString makes the whole chain string concatenation, plain literals included.
    const QString update
        = QStringLiteral("CODE") + S4 + "CODE" + S4 + "0" + S4 + "1" + S4 + "1" + S4 + "0" + S4;
    const QString lookup = QStringLiteral("0") + S4 + "LK.BIN" + S4 + "REF" + S4 + "VAL" + S4 + "1"
        + S4 + "0" + S4 + " " + S4 + "0" + S4 + "0" + S4 + "0" + S4 + " " + S4 + " " + S4;
    std::int64_t records = 0;
    for (auto _ : state) {
        // Tables and rules are set up before the timed loop, so only this pass over the origin is
        // measured.
        for (org->First(); !org->Eof(); org->Next()) {
            bool found = false, append = false, onlyEmpty = false;
            // Must come before Edit, which opens whichever destination record is current.
            if (writer.CheckRegolaUpdate(dest.get(), " ", " ", update, found, append, onlyEmpty)) {
                dest->Edit();
                writer.WriteRegolaLookup("REF", "VAL", lookup, false, nullptr, true);
                dest->Post();
            }
            // Counts origin records whether or not the check let the update through.
            ++records;
        }
    }
    state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    // The manager was given addresses of local importers, so detach them before the locals go out
    // of scope.
    pm.SetImporter(nullptr, nullptr, nullptr);
}

// The two searches alone: the key update's locate in the 1,000,000-row destination, and
// the lookup writing into one pending record (no post, so no reordering of a large table).
void SearchesOnly(benchmark::State& state)
{
    QTemporaryDir dir;
    keyed(kLookup, kLookup)->SaveToFile(dir.filePath("LK.BIN"));
    auto org = keyed(kOrigin, kLookup);
    auto dest = keyed(kOrigin, kLookup);
    auto pending = keyed(0, 1);
    // This record stays open for the whole run, and each lookup writes over the previous result.
    pending->Append();
    TImporter orgImp;
    TImporter destImp;
    orgImp.PathDatabase = dir.path() + QLatin1Char('/');
    orgImp.GetListTable()->Add("LK.BIN");
    TImportManager pm;
    RunRecords rec;
    RuleWriter writer(pm, rec);
    pm.SetImporter(&orgImp, &destImp, nullptr);
    pm.SetImportazioneHide(true);
    rec.orgDs = org.get();
    const QString update
        = QStringLiteral("CODE") + S4 + "CODE" + S4 + "0" + S4 + "1" + S4 + "1" + S4 + "0" + S4;
    const QString lookup = QStringLiteral("0") + S4 + "LK.BIN" + S4 + "REF" + S4 + "VAL" + S4 + "1"
        + S4 + "0" + S4 + " " + S4 + "0" + S4 + "0" + S4 + "0" + S4 + " " + S4 + " " + S4;
    std::int64_t records = 0;
    for (auto _ : state) {
        for (org->First(); !org->Eof(); org->Next()) {
            bool found = false, append = false, onlyEmpty = false;
            // The destination is switched twice per record: the large table for the key search,
            // then the pending record for the lookup's write.
            rec.destDs = dest.get();
            writer.CheckRegolaUpdate(dest.get(), " ", " ", update, found, append, onlyEmpty);
            rec.destDs = pending.get();
            writer.WriteRegolaLookup("REF", "VAL", lookup, false, nullptr, true);
            ++records;
        }
    }
    // The library divides the count by the measured time: 1,000,000 records in 2 seconds show as
    // 500,000.
    state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    pm.SetImporter(nullptr, nullptr, nullptr);
}

} // namespace

// One iteration is already a full pass over the origin; a fixed count also stops the library from
// calling the function again, with its costly setup, to find one.
BENCHMARK(SearchesOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LookupAndKeyUpdate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
