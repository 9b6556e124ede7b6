// Saving and loading a memory table of 1,000,000 rows of 10 mixed fields (integers,
// decimals, dates, short and long texts) in the binary dataset stream, in memory and through
// a file; the XML and JSON forms on 100,000 rows for comparison.

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QBuffer>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace plat;
using Format = MemTable::StorageFormat;

namespace {

void fill(MemTable& t, int rows)
{
    t.FieldDefs().Add("ID", FieldType::ftInteger);
    t.FieldDefs().Add("CODE", FieldType::ftString, 10);
    t.FieldDefs().Add("NAME", FieldType::ftWideString, 40);
    t.FieldDefs().Add("AMOUNT", FieldType::ftFloat);
    t.FieldDefs().Add("PRICE", FieldType::ftBCD).size = 4;
    t.FieldDefs().Add("DAY", FieldType::ftDate);
    t.FieldDefs().Add("STAMP", FieldType::ftDateTime);
    t.FieldDefs().Add("FLAG", FieldType::ftBoolean);
    t.FieldDefs().Add("QTY", FieldType::ftLargeint);
    t.FieldDefs().Add("NOTE", FieldType::ftMemo);
    t.CreateDataSet();
    Field* f[10];
    for (int i = 0; i < 10; ++i)
        f[i] = t.Fields()[size_t(i)];
    const QDate base(2000, 1, 1);
    const QString note = QStringLiteral(
        "A longer remark that does not fit in place, so it lives in the column's arena: ");
    t.DisableControls();
    for (int r = 0; r < rows; ++r) {
        t.Append();
        f[0]->setAsInteger(r);
        f[1]->setAsString(QStringLiteral("C%1").arg(r % 100000));
        f[2]->setAsString(r % 7 == 0 ? QStringLiteral("Jürgen Ångström %1").arg(r)
                                     : QStringLiteral("Name %1").arg(r));
        f[3]->setAsFloat(r * 0.25);
        f[4]->setAsCurrency(r / 100.0);
        f[5]->setAsDate(base.addDays(r % 9000));
        f[6]->setAsDateTime(QDateTime(base.addDays(r % 9000), QTime(r % 24, r % 60, r % 60)));
        f[7]->setAsBoolean(r % 2 == 0);
        f[8]->setAsLargeInt(qint64(r) * 1000003);
        if (r % 3 != 0)
            f[9]->setAsString(note + QString::number(r));
        t.Post();
    }
    t.EnableControls();
}

MemTable& table(int rows)
{
    static MemTable big, small;
    MemTable& t = rows > 100000 ? big : small;
    if (!t.Active())
        fill(t, rows);
    return t;
}

QByteArray saved(MemTable& t, Format f)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    t.SaveToStream(b, f);
    return bytes;
}

void save(benchmark::State& state, Format f)
{
    MemTable& t = table(int(state.range(0)));
    // One buffer for every run, so that the figure is the writer's, not the page faults of
    // a fresh 100 MB allocation.
    QByteArray bytes = saved(t, f);
    for (auto _ : state) {
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        t.SaveToStream(b, f);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void load(benchmark::State& state, Format f)
{
    const QByteArray bytes = saved(table(int(state.range(0))), f);
    for (auto _ : state) {
        MemTable t;
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        t.LoadFromStream(b, f);
        benchmark::DoNotOptimize(t.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

static void BM_SaveBinary(benchmark::State& state) { save(state, Format::sfBinary); }
static void BM_LoadBinary(benchmark::State& state) { load(state, Format::sfBinary); }
static void BM_SaveXml(benchmark::State& state) { save(state, Format::sfXML); }
static void BM_LoadXml(benchmark::State& state) { load(state, Format::sfXML); }
static void BM_SaveJson(benchmark::State& state) { save(state, Format::sfJSON); }
static void BM_LoadJson(benchmark::State& state) { load(state, Format::sfJSON); }

static void BM_SaveAndLoadBinaryFile(benchmark::State& state)
{
    MemTable& t = table(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath("table.bin");
    for (auto _ : state) {
        t.SaveToFile(path);
        MemTable back;
        back.LoadFromFile(path);
        benchmark::DoNotOptimize(back.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SaveBinary)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndLoadBinaryFile)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveXml)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXml)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJson)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJson)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
