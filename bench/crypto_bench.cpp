// Throughput of sealing a stored secret's worth of data in bulk: AES-256-GCM over 1 MiB.

#include "platform/crypto/Aes.h"
#include "platform/crypto/SecureRandom.h"

#include <benchmark/benchmark.h>

static void BM_AesGcmSeal1MiB(benchmark::State& state)
{
    const QByteArray key = plat::SecureRandom::bytes(plat::Aes::KeySize);
    const QByteArray plain = plat::SecureRandom::bytes(1 << 20);
    for (auto _ : state) {
        QByteArray sealed = plat::Aes::gcmSeal(key, plain);
        benchmark::DoNotOptimize(sealed.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}
BENCHMARK(BM_AesGcmSeal1MiB)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
