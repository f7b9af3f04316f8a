// The game's enciphered files: the byte cipher over 1 MB of a zlib stream, both directions (its key
// schedule changes every 5000 bytes), beside zlib inflating that stream, so the cipher's share of
// reading a file shows. The stream is a table-like JSON text compressed at the default level, grown
// until the stream reaches 1 MB; the cipher runs over its first 1 MB, inflate over all of it.
//
// Target: the cipher at 200 MB/s or more, and no slower than inflating the same stream.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "game/core/Cipher.h"
#include "game/core/Settings.h"

namespace {

// A text like a content table, whose zlib stream is at least `bytes` long.
const std::string& Stream(size_t bytes)
{
    static std::string stream;
    if (!stream.empty()) return stream;
    std::mt19937 rng(11);
    std::string text;
    while (true) {
        for (int i = 0; i < 2000; ++i)
            text += "{\"id\":\"AR" + std::to_string(rng() % 1000) + "\",\"dano\":" + std::to_string(rng() % 100000) +
                    ",\"nome\":\"arma " + std::to_string(rng()) + "\"},";
        uLongf size = compressBound(uLong(text.size()));
        stream.assign(size, '\0');
        compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
        stream.resize(size);
        if (stream.size() >= bytes) return stream;
    }
}

constexpr size_t kMB = 1 << 20;

void BM_CipherDecipher1MB(benchmark::State& state)
{
    std::string data = Stream(kMB).substr(0, kMB);
    for (auto _ : state) {
        game::CCipher(game::kDefaultContentKey, -1).Run(reinterpret_cast<uint8_t*>(data.data()), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMB));
}
BENCHMARK(BM_CipherDecipher1MB)->Unit(benchmark::kMillisecond);

void BM_CipherEncipher1MB(benchmark::State& state)
{
    std::string data = Stream(kMB).substr(0, kMB);
    for (auto _ : state) {
        game::CCipher(game::kDefaultContentKey, +1).Run(reinterpret_cast<uint8_t*>(data.data()), data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMB));
}
BENCHMARK(BM_CipherEncipher1MB)->Unit(benchmark::kMillisecond);

// zlib inflating the stream the cipher runs over: bytes are counted as the stream's (input) bytes.
void BM_ZlibInflate1MBStream(benchmark::State& state)
{
    const std::string& stream = Stream(kMB);
    std::vector<char> out(1 << 16);
    for (auto _ : state) {
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
        z.avail_in = uInt(stream.size());
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            rc = inflate(&z, Z_NO_FLUSH);
        }
        inflateEnd(&z);
        if (rc != Z_STREAM_END) state.SkipWithError("inflate failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_ZlibInflate1MBStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
