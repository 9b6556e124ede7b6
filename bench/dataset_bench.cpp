// The dataset layer's hot paths on 1,000,000 rows of 10 mixed fields: append and post, a
// full scan reading every cell, Locate on an indexed and on a plain field, and the memory a
// row takes against the raw size of its values.

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/RecordStore.h"

#include <QDateTime>
#include <QString>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 1000000;

// Value pools made before timing, so that the figures measure the dataset, not the making
// of texts.
struct Pools {
    std::vector<QString> codes, names, cities, notes;
    std::vector<QDate> days;
    std::vector<QDateTime> stamps;
    Pools()
    {
        const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
        std::mt19937 rng(42);
        for (int i = 0; i < 4096; ++i) {
            codes.push_back(QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')));
            names.push_back(QStringLiteral("Cliente numero %1").arg(rng() % 100000));
            cities.push_back(i % 7 == 0 ? QStringLiteral("Forl\u00ec") : QStringLiteral("Milano"));
            notes.push_back(QStringLiteral("Nota lunga per il record %1: consegna entro fine mese, "
                                           "pagamento a 30 giorni data fattura")
                                .arg(rng()));
            days.push_back(base.date().addDays(i));
            stamps.push_back(base.addSecs(qint64(i) * 997));
        }
    }
};

const Pools& pools()
{
    static Pools p;
    return p;
}

void defineFields(plat::MemTable& t)
{
    using plat::FieldType;
    t.FieldDefs().Add("ID", FieldType::ftInteger);
    t.FieldDefs().Add("QTY", FieldType::ftLargeint);
    t.FieldDefs().Add("PRICE", FieldType::ftFloat);
    t.FieldDefs().Add("AMOUNT", FieldType::ftBCD, 4);
    t.FieldDefs().Add("DAY", FieldType::ftDate);
    t.FieldDefs().Add("STAMP", FieldType::ftDateTime);
    t.FieldDefs().Add("CODE", FieldType::ftString, 10);
    t.FieldDefs().Add("NAME", FieldType::ftString, 40);
    t.FieldDefs().Add("CITY", FieldType::ftWideString, 20);
    t.FieldDefs().Add("NOTE", FieldType::ftWideMemo);
    t.CreateDataSet();
}

// Raw size of one row's values: 4 + 8 + 8 + 8 + 8 + 8 bytes of numbers and dates, texts as
// UTF-8 bytes.
double rawBytesPerRow(int rows)
{
    const Pools& p = pools();
    double text = 0;
    for (int i = 0; i < rows; ++i) {
        const size_t k = size_t(i) % p.codes.size();
        text += p.codes[k].toUtf8().size() + p.names[k].toUtf8().size()
            + p.cities[k].toUtf8().size() + p.notes[k].toUtf8().size();
        if (i == 4095) {
            text = text * rows / 4096.0;
            break;
        }
    }
    return 44.0 + text / rows;
}

void fill(plat::MemTable& t, int rows)
{
    const Pools& p = pools();
    plat::Field* f[10];
    for (int i = 0; i < 10; ++i)
        f[i] = t.Fields(i);
    t.DisableControls();
    for (int i = 0; i < rows; ++i) {
        const size_t k = size_t(i) % p.codes.size();
        t.Append();
        f[0]->setAsInteger(i);
        f[1]->setAsLargeInt(qint64(i) * 1000);
        f[2]->setAsFloat(i * 0.25);
        f[3]->setAsCurrency(i * 0.01);
        f[4]->setAsDate(p.days[k]);
        f[5]->setAsDateTime(p.stamps[k]);
        f[6]->setAsString(p.codes[k]);
        f[7]->setAsString(p.names[k]);
        f[8]->setAsString(p.cities[k]);
        f[9]->setAsString(p.notes[k]);
        t.Post();
    }
    t.EnableControls();
}

plat::MemTable& filledTable()
{
    static std::unique_ptr<plat::MemTable> t;
    if (!t) {
        t = std::make_unique<plat::MemTable>();
        defineFields(*t);
        fill(*t, kRows);
    }
    return *t;
}

void BM_AppendPost(benchmark::State& state)
{
    pools();
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<plat::MemTable>();
        defineFields(*t);
        state.ResumeTiming();
        fill(*t, kRows);
        state.PauseTiming();
        bytes = double(t->store()->memoryBytes()) / kRows;
        t.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["bytes_per_row"] = bytes;
    state.counters["raw_bytes_per_row"] = rawBytesPerRow(kRows);
}
BENCHMARK(BM_AppendPost)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullScan(benchmark::State& state)
{
    plat::MemTable& t = filledTable();
    plat::Field* f[10];
    for (int i = 0; i < 10; ++i)
        f[i] = t.Fields(i);
    for (auto _ : state) {
        qint64 sum = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            sum += f[0]->AsInteger() + f[1]->AsLargeInt();
            sum += qint64(f[2]->AsFloat() + f[3]->AsCurrency());
            sum += f[4]->AsDate().day() + qint64(f[5]->AsFloat());
            sum += f[6]->AsString().size() + f[7]->AsString().size() + f[8]->AsString().size()
                + f[9]->AsString().size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["bytes_per_row"] = double(t.store()->memoryBytes()) / kRows;
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same scan with every value as a QVariant (what generic code and the grid model read).
void BM_FullScanVariants(benchmark::State& state)
{
    plat::MemTable& t = filledTable();
    plat::Field* f[10];
    for (int i = 0; i < 10; ++i)
        f[i] = t.Fields(i);
    for (auto _ : state) {
        qint64 n = 0;
        for (t.First(); !t.Eof(); t.Next())
            for (plat::Field* fld : f)
                n += fld->AsVariant().isValid();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FullScanVariants)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LocateIndexed(benchmark::State& state)
{
    plat::MemTable& t = filledTable();
    t.setIndexFieldNames("CODE;ID");
    std::mt19937 rng(7);
    const Pools& p = pools();
    for (auto _ : state) {
        const QString& key = p.codes[rng() % p.codes.size()];
        benchmark::DoNotOptimize(t.Locate("CODE", key));
    }
    t.setIndexFieldNames(QString());
}
BENCHMARK(BM_LocateIndexed)->Unit(benchmark::kMicrosecond);

void BM_LocatePlain(benchmark::State& state)
{
    plat::MemTable& t = filledTable();
    std::mt19937 rng(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.Locate("ID", int(rng() % kRows)));
}
BENCHMARK(BM_LocatePlain)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BuildIndex(benchmark::State& state)
{
    plat::MemTable& t = filledTable();
    for (auto _ : state) {
        t.setIndexFieldNames("NAME");
        t.setIndexFieldNames(QString());
    }
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
