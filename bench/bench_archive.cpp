// Decompression throughput of the archive format against zlib's inflate on
// the same data, the compression ratio against zlib level 9, and byte-wise
// reading of a script from a plain file and from an archive.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/format.h"
#include "writer.h"

namespace {

// Three kinds of payload the game's archive holds: script text, raw picture
// rows (as a PNG holds them before its own deflate), and already-compressed bytes.
std::vector<uint8_t> Sample(int kind) {
    std::vector<uint8_t> out;
    if (kind == 0) {
        for (int i = 0; i < 20000; ++i) {
            std::string line = std::to_string(i % 7 * 0.25) + " s " + std::to_string(i * 37 % 800) + ", " +
                               std::to_string(i * 11 % 600) + ", 0, " + std::to_string(i % 40 - 20) + " e\n";
            out.insert(out.end(), line.begin(), line.end());
        }
    } else if (kind == 1) {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                double d = std::hypot(x - 320.0, y - 240.0);
                out.push_back(uint8_t(20 + d / 8));
                out.push_back(uint8_t(30 + d / 6));
                out.push_back(uint8_t(80 + (d < 100 ? 120 : 0)));
                out.push_back(255);
            }
    } else {
        uint32_t s = 7;
        out.resize(1 << 20);
        for (auto& b : out) b = uint8_t((s = s * 1664525u + 1013904223u) >> 24);
    }
    return out;
}

const char* kNames[] = {"script text", "picture rows", "noise"};

void BM_Decompress(benchmark::State& state) {
    auto data = Sample(int(state.range(0)));
    auto packed = archive::Compress(data.data(), data.size());
    std::vector<uint8_t> out;
    for (auto _ : state) {
        archive::Decompress(packed.data(), packed.size(), data.size(), &out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.SetLabel(kNames[state.range(0)]);
    state.counters["ratio"] = double(packed.size()) / double(data.size());
}

void BM_Inflate(benchmark::State& state) {
    auto data = Sample(int(state.range(0)));
    uLongf bound = compressBound(uLong(data.size()));
    std::vector<uint8_t> packed(bound);
    compress2(packed.data(), &bound, data.data(), uLong(data.size()), 9);
    packed.resize(bound);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        uLongf n = uLongf(out.size());
        uncompress(out.data(), &n, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.SetLabel(kNames[state.range(0)]);
    state.counters["ratio"] = double(packed.size()) / double(data.size());
}

void BM_Compress(benchmark::State& state) {
    auto data = Sample(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(archive::Compress(data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.SetLabel(kNames[state.range(0)]);
}

// A stage script read the way the text readers read it, a byte at a time with
// an end test before each, from a plain file (0) and from an archive (1).
void BM_ReadScriptBytes(benchmark::State& state) {
    const bool archived = state.range(0) != 0;
    auto text = Sample(0);
    char dir_template[] = "/tmp/lt-bench-XXXXXX";
    const std::string dir = mkdtemp(dir_template);
    const std::string plain = dir + "/plain.txt";
    if (FILE* f = fopen(plain.c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    qvpack::Node root, file;
    root.directory = true;
    file.name = "stg0.txt";
    file.data = text;
    root.children.push_back(file);
    auto packed = qvpack::BuildArchive(root, "bench");
    const std::string archive_path = dir + "/res.qv";
    if (FILE* f = fopen(archive_path.c_str(), "wb")) {
        fwrite(packed.data(), 1, packed.size(), f);
        fclose(f);
    }
    archive::Layer layer;
    layer.SetEnabled(archived);
    layer.SetExtension("qv");
    layer.SetKeyString("bench");
    const std::string path = archived ? dir + "/res/stg0.txt" : plain;
    for (auto _ : state) {
        int h = layer.Open(path.c_str());
        uint8_t c;
        size_t n = 0;
        while (!layer.Eof(h) && layer.Read(h, &c, 1) == 1) ++n;
        layer.Close(h);
        if (n != text.size()) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetLabel(archived ? "archived" : "plain");
    remove(plain.c_str());
    remove(archive_path.c_str());
    rmdir(dir.c_str());
}

BENCHMARK(BM_Decompress)->DenseRange(0, 2);
BENCHMARK(BM_ReadScriptBytes)->DenseRange(0, 1);
BENCHMARK(BM_Inflate)->DenseRange(0, 2);
BENCHMARK(BM_Compress)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
