// The field-copy rule on the record path: 100,000 origin records of text, number and date
// texts carried into typed destination fields, once through rules resolved before the loop
// and once through the rules' texts on every record (a field lookup by name per value).

#include "engine/core/RuleWriter.h"
#include "engine/core/SingleFieldRule.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "project/core/TImportManager.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 100000;
const QString J(QChar(0x0005));

std::unique_ptr<plat::MemTable> origin()
{
    auto t = std::make_unique<plat::MemTable>();
    t->FieldDefs().Add("CODE", plat::FieldType::ftString, 20);
    t->FieldDefs().Add("AMOUNT", plat::FieldType::ftString, 20);
    t->FieldDefs().Add("DAY", plat::FieldType::ftString, 20);
    t->CreateDataSet();
    for (int i = 0; i < kRows; ++i)
        t->AppendRecord({ QStringLiteral("C%1").arg(i), QStringLiteral("-%1,25").arg(i % 9973),
            QStringLiteral("%1/03/2024").arg(i % 28 + 1, 2, 10, QLatin1Char('0')) });
    return t;
}

std::unique_ptr<plat::MemTable> destination()
{
    auto t = std::make_unique<plat::MemTable>();
    t->FieldDefs().Add("CODE", plat::FieldType::ftString, 20);
    t->FieldDefs().Add("AMOUNT", plat::FieldType::ftFloat);
    t->FieldDefs().Add("DAY", plat::FieldType::ftDate);
    t->CreateDataSet();
    return t;
}

const char* const kFields[] = { "CODE", "AMOUNT", "DAY" };

void PreparedRules(benchmark::State& state)
{
    auto org = origin();
    for (auto _ : state) {
        auto dest = destination();
        TImportManager pm;
        RunRecords rec;
        RuleWriter writer(pm, rec);
        std::vector<SingleFieldRule> rules;
        for (const char* f : kFields)
            rules.push_back(writer.PrepareRegolaSingle(
                f, QString::fromLatin1(f) + J + "0" + J, "0", org.get(), dest.get()));
        for (org->First(); !org->Eof(); org->Next()) {
            dest->Append();
            for (const auto& rule : rules)
                writer.WriteRegolaSingle(rule);
            dest->Post();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void RuleTextsEveryRecord(benchmark::State& state)
{
    auto org = origin();
    for (auto _ : state) {
        auto dest = destination();
        TImportManager pm;
        RunRecords rec;
        RuleWriter writer(pm, rec);
        rec.orgDs = org.get();
        rec.destDs = dest.get();
        for (org->First(); !org->Eof(); org->Next()) {
            dest->Append();
            for (const char* f : kFields)
                writer.WriteRegolaSingle(f, QString::fromLatin1(f) + J + "0" + J, "0");
            dest->Post();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(PreparedRules)->Unit(benchmark::kMillisecond);
BENCHMARK(RuleTextsEveryRecord)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
