// The filter and expression engine on a million rows: a text filter applied in one scan, the
// per-row decision after a post, a local SQL aggregate over the virtual table, and an
// expression evaluated for every row.

#include "platform/db/DataSetExpression.h"
#include "platform/db/DataSetVirtualTable.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqliteFilterEvaluator.h"
#include "platform/rtl/FormatSettings.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>

namespace {

constexpr int kRows = 1000000;

// ID, NAME (short text), CITY (one of eight), AGE, DATA (date), PRICE; built once.
plat::MemTable& table()
{
    static plat::MemTable* t = [] {
        plat::formatSettings() = plat::FormatSettings::italian();
        plat::installSqliteFilterEvaluator();
        auto* m = new plat::MemTable();
        m->FieldDefs().Add("ID", plat::FieldType::ftInteger);
        m->FieldDefs().Add("NAME", plat::FieldType::ftString, 30);
        m->FieldDefs().Add("CITY", plat::FieldType::ftString, 20);
        m->FieldDefs().Add("AGE", plat::FieldType::ftInteger);
        m->FieldDefs().Add("DATA", plat::FieldType::ftDate);
        m->FieldDefs().Add("PRICE", plat::FieldType::ftFloat);
        m->CreateDataSet();
        const char* cities[]
            = { "Roma", "Milano", "Napoli", "Torino", "Palermo", "Genova", "Bologna", "Firenze" };
        plat::Field* id = m->FieldByName("ID");
        plat::Field* name = m->FieldByName("NAME");
        plat::Field* city = m->FieldByName("CITY");
        plat::Field* age = m->FieldByName("AGE");
        plat::Field* data = m->FieldByName("DATA");
        plat::Field* price = m->FieldByName("PRICE");
        const QDate base(2000, 1, 1);
        m->DisableControls();
        for (int i = 0; i < kRows; ++i) {
            m->Append();
            id->setAsInteger(i);
            name->setAsString(QStringLiteral("Name %1").arg(i % 5000));
            city->setAsString(QString::fromLatin1(cities[i % 8]));
            age->setAsInteger(i % 90);
            data->setAsDate(base.addDays(i % 9000));
            price->setAsFloat(double(i % 1000) / 10.0);
            m->Post();
        }
        m->EnableControls();
        return m;
    }();
    return *t;
}

void BM_FilterOneScan(benchmark::State& state)
{
    plat::MemTable& t = table();
    t.setFilter("CITY <> 'Roma' AND AGE >= 18 AND DATA > '31/12/2010'");
    int kept = 0;
    for (auto _ : state) {
        t.setFiltered(true);
        kept = t.RecordCount();
        t.setFiltered(false);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FilterOneScan)->Unit(benchmark::kMillisecond);

void BM_FilterLikeOneScan(benchmark::State& state)
{
    plat::MemTable& t = table();
    t.setFilter("Upper(NAME) LIKE '%E 12%'");
    for (auto _ : state) {
        t.setFiltered(true);
        benchmark::DoNotOptimize(t.RecordCount());
        t.setFiltered(false);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FilterLikeOneScan)->Unit(benchmark::kMillisecond);

// The decision the dataset asks for after each post: one row by rowid.
void BM_FilterAcceptsOneRow(benchmark::State& state)
{
    plat::MemTable& t = table();
    plat::SqliteFilterEvaluator ev;
    auto compiled = ev.compile("CITY = 'Roma' AND AGE >= 18", t);
    plat::RowId row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(compiled->accepts(t, t.rowIdAt(int(row))));
        row = (row + 7919) % kRows;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterAcceptsOneRow);

void BM_LocalSqlGroupBy(benchmark::State& state)
{
    plat::MemTable& t = table();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    plat::DataSetVirtualTable::registerDataSet(db, "t", t);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT CITY, count(*), avg(PRICE) FROM t GROUP BY CITY", -1, &st, nullptr);
    for (auto _ : state) {
        sqlite3_reset(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 1));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocalSqlGroupBy)->Unit(benchmark::kMillisecond);

void BM_ExpressionEveryRow(benchmark::State& state)
{
    plat::MemTable& t = table();
    plat::DataSetExpression e("PRICE * AGE + 1", t);
    for (auto _ : state) {
        double sum = 0;
        for (int pos = 0; pos < kRows; ++pos)
            sum += e.evaluate(t.rowIdAt(pos)).toDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExpressionEveryRow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
