// Loading a 28 MB DXF drawing as a background: the file is made by the
// benchmark (lines, polylines with bulges, points and texts over twenty
// layers) and read through the background reader into the job's layers.
// Counters: "cpu_s" processor time of the running thread, "mb" the file's
// size in megabytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchProject.h"
#include "app/mapview/NDCDxf.h"
#include "app/project/CgPointsKV.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/LXDocKV.h"

namespace {

using bench::BenchApp;
using bench::thread_seconds;

// 28 × 1,048,576 = 29,360,128 bytes. The size is tested before each entity, so the file ends
// slightly above this.
constexpr long kBytes = 28L << 20;

// Returns the bytes written, or 0 when the file cannot be opened.
long WriteDrawing(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return 0;
    std::fputs("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n", f);
    for (int l = 0; l < 20; ++l)
        std::fprintf(f, "0\nLAYER\n2\nLayer%d\n70\n0\n62\n%d\n6\nCONTINUOUS\n", l, 1 + l % 7);
    std::fputs("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", f);
    // ftell counts bytes still in the stream's buffer, so the test needs no flush.
    for (long i = 0; std::ftell(f) < kBytes; ++i) {
        // A grid of 1000 entities a row, 1.5 apart, with i / 1000 an integer division: i = 2503
        // gives x = 10754.5, y = 20003.
        const double x = 10000.0 + (i % 1000) * 1.5, y = 20000.0 + (i / 1000) * 1.5;
        // As 4 divides 20, a layer holds one kind of entity only: Layer5 gets i = 5, 25, 45, all
        // polylines.
        switch (i % 4) {
        case 0:
            std::fprintf(f, "0\nLINE\n8\nLayer%ld\n10\n%.4f\n20\n%.4f\n30\n0.0\n11\n%.4f\n21\n%.4f\n31\n0.0\n", i % 20, x,
                         y, x + 1.2, y + 0.7);
            break;
        case 1:
            std::fprintf(f, "0\nPOLYLINE\n8\nLayer%ld\n66\n1\n70\n0\n", i % 20);
            // A zigzag 1.0 wide, so it stays inside its 1.5 cell; the bulge on vertex 3 makes the
            // segment from there to vertex 4 an arc.
            for (int v = 0; v < 6; ++v)
                std::fprintf(f, "0\nVERTEX\n8\nLayer%ld\n10\n%.4f\n20\n%.4f\n30\n0.0\n42\n%s\n", i % 20, x + v * 0.2,
                             y + (v % 2) * 0.3, v == 3 ? "0.4" : "0.0");
            std::fputs("0\nSEQEND\n", f);
            break;
        case 2:
            std::fprintf(f, "0\nPOINT\n8\nLayer%ld\n10\n%.4f\n20\n%.4f\n30\n12.5\n", i % 20, x, y);
            break;
        default:
            std::fprintf(f, "0\nTEXT\n8\nLayer%ld\n10\n%.4f\n20\n%.4f\n30\n0.0\n40\n0.5\n1\nMH%ld\n", i % 20, x, y, i);
            break;
        }
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

void BM_DxfBackground(benchmark::State& state)
{
    BenchApp app;
    bench::Folder folder("dxfbench");
    const std::string path = folder.file("site.dxf");
    const long size = WriteDrawing(path);
    DXFCollectionKV& layers = TheLXDoc().DXFLayers();
    double cpu = 0;
    for (auto _ : state) {
        // Falls outside cpu_s but inside the wall time the library reports, as the loop's timer is
        // not paused.
        layers.CacheUnload();
        CString error;
        const double start = thread_seconds();
        const int read = layers.Reader().Read(&CgPointsKV::DrawingModel(), CString::FromUtf8(path), &error);
        cpu += thread_seconds() - start;
        // Only 1 counts as success; a failed read ends the run before the counters are set.
        if (read != 1) {
            state.SkipWithError(error.ToUtf8().c_str());
            return;
        }
    }
    layers.CacheUnload();
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    // Units of 1,048,576 bytes, matching kBytes, so about 28.
    state.counters["mb"] = static_cast<double>(size) / (1 << 20);
}
BENCHMARK(BM_DxfBackground)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
