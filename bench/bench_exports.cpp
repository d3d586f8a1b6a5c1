// The exports of a job of a million points (made by the ASCII import, opened
// as the program opens it: BenchJob.h, OpenedJob.h), each against a bare
// writer of the same records, both in every iteration (after one warm-up of
// each), so that a machine whose load changes moves both alike:
// - BM_AsciiOverBare: the ASCII export (name, northing, easting, elevation,
//   description; the log merged in) against fprintf of the same lines;
// - BM_ShapefileOverBare: the points' layer of the shapefile export (".shp",
//   ".shx", ".dbf") against the three files built with fwrite;
// - BM_LandXMLOverBare: the LandXML export as the command runs it (the
//   survey block brought up to the log, then the job written) against
//   fprintf of a CgPoint element per point.
// Counters: each side's mean wall time (s), "ratio" (the program's time over
// the bare time, summed over the same iterations) and "median_ratio". The
// size comes from $KV_BENCH_POINTS (default 1,000,000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "OpenedJob.h"
#include "app/points/AsciiOutEngine.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "app/points/FeatureDB.h"
#include "app/points/PointTableWalk.h"
#include "compute/Pnt.h"
#include "core/codepage.h"

namespace {

struct Record {
    std::string name, desc;
    double n, e, z;
};

// The job opened once for the program, and its points as the bare writers
// take them, in the table's order.
struct Job {
    bench::OpenedJob opened{"exportbench"};
    std::vector<Record> records;
    bool ok = false;
    Job()
    {
        ok = opened.Open(bench::JobPoints());
        ForEachTablePoint(&opened.store, false, [this](CgPointKV* point) {
            Pnt pnt;
            point->getPnt(&pnt);
            records.push_back({kv::wstring_to_ansi(pnt.GetIdTxt().GetString()),
                               kv::wstring_to_ansi(pnt.GetDesc().GetString()), pnt.northing, pnt.easting,
                               pnt.elevation});
        });
        ok = ok && static_cast<int>(records.size()) == bench::JobPoints();
    }
};

Job& TheJob()
{
    static Job job;
    return job;
}

long BareAscii(const std::vector<Record>& records, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return 0;
    for (const Record& r : records)
        std::fprintf(f, "%s,%.3f,%.3f,%.3f,%s\r\n", r.name.c_str(), r.n, r.e, r.z, r.desc.c_str());
    std::fclose(f);
    return static_cast<long>(records.size());
}

void Put32(std::string& b, std::uint32_t v, bool big)
{
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>(big ? (v >> (24 - 8 * i)) & 0xFF : (v >> (8 * i)) & 0xFF);
}

void PutDouble(std::string& b, double v)
{
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    b.append(bytes, 8);
}

// The layer's three files with fwrite: PointZ shapes, their index, and an
// xBase table of NAME (32) and DESC (64).
bool BareShapefile(const std::vector<Record>& records, const std::string& base)
{
    const std::uint32_t n = static_cast<std::uint32_t>(records.size());
    auto header = [&](std::uint32_t words) {
        std::string h;
        Put32(h, 9994, true);
        h.append(20, '\0');
        Put32(h, words, true);
        Put32(h, 1000, false);
        Put32(h, 11, false);
        h.append(64, '\0');
        return h;
    };
    FILE* shp = std::fopen((base + ".shp").c_str(), "wb");
    FILE* shx = std::fopen((base + ".shx").c_str(), "wb");
    FILE* dbf = std::fopen((base + ".dbf").c_str(), "wb");
    if (!shp || !shx || !dbf)
        return false;
    const std::string sh = header(50 + n * 22), xh = header(50 + n * 4);
    std::fwrite(sh.data(), 1, sh.size(), shp);
    std::fwrite(xh.data(), 1, xh.size(), shx);
    std::string table(32, '\0');
    table[0] = 0x03;
    std::memcpy(&table[4], &n, 4);
    const std::uint16_t headerBytes = 32 + 2 * 32 + 1, recordBytes = 1 + 32 + 64;
    std::memcpy(&table[8], &headerBytes, 2);
    std::memcpy(&table[10], &recordBytes, 2);
    for (const auto& [name, width] : {std::pair{"NAME", 32}, std::pair{"DESC", 64}}) {
        std::string field(32, '\0');
        std::memcpy(&field[0], name, std::strlen(name));
        field[11] = 'C';
        field[16] = static_cast<char>(width);
        table += field;
    }
    table += '\r';
    std::fwrite(table.data(), 1, table.size(), dbf);
    std::string shape, index, row;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Record& r = records[i];
        shape.clear();
        Put32(shape, i + 1, true);
        Put32(shape, 18, true);
        Put32(shape, 11, false);
        PutDouble(shape, r.e);
        PutDouble(shape, r.n);
        PutDouble(shape, r.z);
        PutDouble(shape, 0.0);
        std::fwrite(shape.data(), 1, shape.size(), shp);
        index.clear();
        Put32(index, 50 + i * 22, true);
        Put32(index, 18, true);
        std::fwrite(index.data(), 1, index.size(), shx);
        row.assign(recordBytes, ' ');
        std::memcpy(&row[1], r.name.data(), std::min<size_t>(32, r.name.size()));
        std::memcpy(&row[33], r.desc.data(), std::min<size_t>(64, r.desc.size()));
        std::fwrite(row.data(), 1, row.size(), dbf);
    }
    std::fputc(0x1A, dbf);
    return std::fclose(shp) == 0 && std::fclose(shx) == 0 && std::fclose(dbf) == 0;
}

bool BareLandXML(const std::vector<Record>& records, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" "
               "version=\"1.2\"><CgPoints name=\"Job\">",
               f);
    for (const Record& r : records)
        std::fprintf(f, "<CgPoint name=\"%s\" code=\"%s\">%.8f %.8f %.8f</CgPoint>", r.name.c_str(), r.desc.c_str(),
                     r.n, r.e, r.z);
    std::fputs("</CgPoints></LandXML>\n", f);
    return std::fclose(f) == 0;
}

template <typename Bare, typename Program>
void Paired(benchmark::State& state, Bare bare, Program program)
{
    Job& job = TheJob();
    if (!job.ok) {
        state.SkipWithError("the job could not be made and opened");
        return;
    }
    bench::RunPaired(state, job, bare, program, "export");
}

void BM_AsciiOverBare(benchmark::State& state)
{
    // The formats' names are the program's texts: loaded with the job.
    TheJob();
    CAsciiOutFormatCollection formats;
    CAsciiOutSpec spec(&formats);
    auto* format = new CAsciiOutFormat;
    std::vector<int> fields{1, 2, 3, 4, 5};
    format->Set(L"bench", &fields, 0);
    formats.Add(format);
    CString error;
    spec.Set(L"All", 3, 0, 0, 0, L"bench", &formats, &error);
    Paired(
        state,
        [](Job& job) { return BareAscii(job.records, job.opened.folder.file("bare.txt")) > 0; },
        [&](Job& job) {
            CAsciiOutEngine engine;
            CString result, why;
            const bool ok = engine.Run(CString::FromUtf8(job.opened.folder.file("export.txt")),
                                       CString::FromUtf8(job.opened.LogPath()), &spec, &job.opened.store, &result, &why,
                                       nullptr) == 1;
            return ok && std::filesystem::file_size(job.opened.folder.file("export.txt")) ==
                             std::filesystem::file_size(job.opened.folder.file("bare.txt"));
        });
}
BENCHMARK(BM_AsciiOverBare)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ShapefileOverBare(benchmark::State& state)
{
    Paired(
        state, [](Job& job) { return BareShapefile(job.records, job.opened.folder.file("bare")); },
        [](Job& job) {
            CFeatureDB definitions;
            long rows = 0;
            const CString why = definitions.WritePointLayer(CString::FromUtf8(job.opened.folder.file("export")),
                                                            &job.opened.store, std::string(), nullptr, &rows);
            return why.IsEmpty() && rows == static_cast<long>(job.records.size());
        });
}
BENCHMARK(BM_ShapefileOverBare)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

void BM_LandXMLOverBare(benchmark::State& state)
{
    Paired(
        state, [](Job& job) { return BareLandXML(job.records, job.opened.folder.file("bare.xml")); },
        [](Job& job) {
            job.opened.raw.RefreshSurvey();
            return TheLXDoc().ExportLandXML(CString::FromUtf8(job.opened.folder.file("export.xml")), 0, 1, 1, 0, 0,
                                            0) == 1;
        });
}
BENCHMARK(BM_LandXMLOverBare)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
