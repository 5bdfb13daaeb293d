// The list file's costs on a list of 32,766 entries, through the reader and writer the program
// runs, beside the floor: reading the bytes and undoing the cipher into one buffer, with nothing
// else done.

#include "core/entry_cipher.h"
#include "core/entry_encoding.h"
#include "list_fixture.h"
#include "store/list_file_codec.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

constexpr int kLargest = 32766;

// The floor: one pass over the bytes, restarting the position at each line end, writing one byte
// per character.
void BM_Floor_ReadAndXor(benchmark::State &state)
{
    const std::string file = benchfixture::listFile(int(state.range(0)));
    std::string out(file.size(), '\0');
    for (auto _ : state) {
        std::size_t written = 0;
        unsigned position = 0;
        for (const char c : file) {
            if (c == '\r' || c == '\n') {
                position = 0;
                continue;
            }
            out[written++] = char(static_cast<unsigned char>(c) ^ ++position);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}
BENCHMARK(BM_Floor_ReadAndXor)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMicrosecond);

void BM_DecodeListFile(benchmark::State &state)
{
    const std::string file = benchfixture::listFile(int(state.range(0)));
    const QByteArray bytes(file.data(), qsizetype(file.size()));
    for (auto _ : state) {
        auto contents = ostrane::decodeListFile(bytes);
        benchmark::DoNotOptimize(contents.entries.size());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
}
BENCHMARK(BM_DecodeListFile)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMicrosecond);

// What the start does with the list file's bytes: read the lines into their places (a file of far
// too many is refused), and put them into the empty list in order.
void BM_ListFileIntoEmptyList(benchmark::State &state)
{
    const std::string file = benchfixture::listFile(int(state.range(0)));
    const QByteArray bytes(file.data(), qsizetype(file.size()));
    for (auto _ : state) {
        ostrane::EntryLines list;
        list.mergeSorted(ostrane::decodeListFile(bytes).entries);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_ListFileIntoEmptyList)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMicrosecond);

void BM_EncodeListFile(benchmark::State &state)
{
    QStringList entries;
    for (const auto &line : benchfixture::entryLines(int(state.range(0))))
        entries.append(QString::fromStdU16String(line));
    for (auto _ : state) {
        auto bytes = ostrane::encodeListFile(entries);
        benchmark::DoNotOptimize(bytes->data());
    }
}
BENCHMARK(BM_EncodeListFile)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMicrosecond);

// What a save after an edit writes: the list file laid out again from the lines as read, one
// removed, without encoding any of them.
void BM_ListFileBytesAfterAnEdit(benchmark::State &state)
{
    const std::string file = benchfixture::listFile(int(state.range(0)));
    ostrane::EntryLines lines = ostrane::decodeListFile(QByteArray(file.data(), qsizetype(file.size()))).entries;
    lines.removeAt(lines.size() / 2);
    for (auto _ : state) {
        auto bytes = lines.listFileBytes();
        benchmark::DoNotOptimize(bytes->data());
    }
}
BENCHMARK(BM_ListFileBytesAfterAnEdit)->Arg(1000)->Arg(kLargest)->Unit(benchmark::kMicrosecond);

void BM_CipheredCodes(benchmark::State &state)
{
    const std::string line(std::size_t(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(ostrane::cipheredCodes(line));
}
BENCHMARK(BM_CipheredCodes)->Arg(40)->Arg(255);

void BM_WhyUnstorable(benchmark::State &state)
{
    const std::u16string line = benchfixture::entryLines(1).front();
    for (auto _ : state)
        benchmark::DoNotOptimize(ostrane::whyUnstorable(line));
}
BENCHMARK(BM_WhyUnstorable);

} // namespace

BENCHMARK_MAIN();
