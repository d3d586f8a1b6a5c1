// LandXML import of a job of 100,000 CgPoints and a surface of 50,000 faces,
// generated in the run: the job reader into a fresh document against a bare
// expat parse of the same file, in the same blocks, with handlers that only
// count the elements, both measured in the same run (BM_ImportOverBareParse
// times both in every iteration and reports their ratio). Every iteration
// holds both sides to the file: the bare parse meets every element the file
// holds, and the import leaves 100,000 points and 50,000 faces in the
// document. Target: the import takes at most 1.5 times the bare parse.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchResources.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/PointCollectionsKV.h"
#include "app/project/SurfacesKV.h"
#include "framework/CWinApp.h"
#include "model/Definition.h"
#include "resources/resources.h"
#include "ui/CKVBaseApp.h"

namespace {

constexpr int kPoints = 100000;
constexpr int kFaces = 50000;
// A grid of 125 x 200 squares, two triangles each.
constexpr int kFaceColumns = 125;
constexpr int kFaceRows = 200;
static_assert(kFaceColumns * kFaceRows * 2 == kFaces);
// The surface's points: a corner of every square.
constexpr int kSurfacePoints = (kFaceColumns + 1) * (kFaceRows + 1);
// LandXML, CgPoints, Surfaces, Surface, Definition, Pnts and Faces, and the
// points, the surface's points and the faces.
constexpr long kElements = 7 + kPoints + kSurfacePoints + kFaces;

// The generated job, in a file of its own that goes when the program ends,
// so that runs side by side neither share nor leave one.
class JobFile {
public:
    JobFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv_bench_landxml_XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            std::perror("mkstemp");
            std::exit(1);
        }
        ::close(fd);
        m_path = pattern;
        Write();
    }
    JobFile(const JobFile&) = delete;
    JobFile& operator=(const JobFile&) = delete;
    ~JobFile() { std::remove(m_path.c_str()); }

    const std::string& path() const { return m_path; }

private:
    void Write() const
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" date=\"2026-01-01\" "
               "time=\"00:00:00\" version=\"1.2\">\n<CgPoints name=\"Job\">\n";
        char line[160];
        for (int i = 0; i < kPoints; ++i) {
            std::snprintf(line, sizeof line, "<CgPoint name=\"%d\" code=\"TOPO\">%.3f %.3f %.3f</CgPoint>\n", i + 1,
                          5000.0 + (i % 400) * 2.5, 3000.0 + (i / 400) * 2.5, 100.0 + (i % 17) * 0.1);
            out << line;
        }
        out << "</CgPoints>\n<Surfaces name=\"S\"><Surface name=\"Ground\"><Definition surfType=\"TIN\"><Pnts>\n";
        const int across = kFaceColumns + 1;
        for (int r = 0; r <= kFaceRows; ++r)
            for (int c = 0; c < across; ++c) {
                std::snprintf(line, sizeof line, "<P id=\"%d\">%.3f %.3f %.3f</P>\n", r * across + c + 1,
                              6000.0 + r * 1.0, 4000.0 + c * 1.0, 50.0 + ((r * 7 + c * 3) % 11) * 0.05);
                out << line;
            }
        out << "</Pnts><Faces>\n";
        for (int r = 0; r < kFaceRows; ++r)
            for (int c = 0; c < kFaceColumns; ++c) {
                const int a = r * across + c + 1, b = a + 1, d = a + across, e = d + 1;
                std::snprintf(line, sizeof line, "<F>%d %d %d</F>\n<F>%d %d %d</F>\n", a, b, e, a, e, d);
                out << line;
            }
        out << "</Faces></Definition></Surface></Surfaces>\n</LandXML>\n";
    }

    std::string m_path;
};

const std::string& JobPath()
{
    static const JobFile file;
    return file.path();
}

// Points and faces the import put into the document, to hold the job to the
// size it claims.
std::pair<int, int> CountRead(LXDocKV& doc)
{
    int points = 0, faces = 0;
    for (POSITION pos = doc.cgPoints().GetStartPosition(); pos;) {
        CString key;
        CgPointsKV* group = nullptr;
        doc.cgPoints().GetNextAssoc(pos, key, group);
        points += group->GetPointCount();
    }
    Surfaces* set = nullptr;
    auto* kv = doc.surfaces().Lookup(L"LandXML Surfaces", set) ? dynamic_cast<SurfacesKV*>(set) : nullptr;
    for (POSITION pos = kv ? kv->surfaces().GetStartPosition() : nullptr; pos;) {
        CString key;
        SurfaceKV* surface = nullptr;
        kv->surfaces().GetNextAssoc(pos, key, surface);
        Definition* definition = surface->getDefinition();
        for (POSITION f = definition ? definition->Faces().GetStartPosition() : nullptr; f;) {
            CString name;
            Faces* list = nullptr;
            definition->Faces().GetNextAssoc(f, name, list);
            faces += list->Flist().GetCount();
        }
    }
    return {points, faces};
}

void XMLCALL CountStart(void* elements, const XML_Char*, const XML_Char**) { ++*static_cast<long*>(elements); }
void XMLCALL NoEnd(void*, const XML_Char*) {}
void XMLCALL NoText(void*, const XML_Char*, int) {}

// The yardstick: the file read through expat with handlers that only count
// the elements; the count.
long BareParse(const std::string& file)
{
    long elements = 0;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return elements;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &elements);
    XML_SetElementHandler(parser, CountStart, NoEnd);
    XML_SetCharacterDataHandler(parser, NoText);
    std::vector<char> block(LandXML::kBlockSize);
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), in);
        const bool final = got < block.size();
        if (XML_Parse(parser, block.data(), static_cast<int>(got), final) == XML_STATUS_ERROR || final)
            break;
    }
    XML_ParserFree(parser);
    std::fclose(in);
    return elements;
}

// The job imported into a fresh document, which the caller deletes; null
// when the import failed.
LXDocKV* Import(const std::string& file)
{
    auto* doc = new LXDocKV;
    LandXML reader;
    if (reader.Import(CString::FromUtf8(file), doc, nullptr) != 1) {
        delete doc;
        return nullptr;
    }
    return doc;
}

// The first run of each side reads a file the page cache may not hold yet
// and fills the allocator from nothing: about five times slower than the
// runs after it. Each side runs once before it is measured, so that what is
// reported is the steady state, for both sides alike.
void BM_BareExpatParse(benchmark::State& state)
{
    const std::string& file = JobPath();
    BareParse(file);
    for (auto _ : state)
        BareParse(file);
}
BENCHMARK(BM_BareExpatParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LandXMLImport(benchmark::State& state)
{
    const std::string& file = JobPath();
    CKVBaseApp app;
    bench::LoadResources();
    LXDocKV* first = Import(file);
    if (!first || CountRead(*first) != std::pair<int, int>(kPoints, kFaces)) {
        state.SkipWithError("the job read is not 100,000 points and 50,000 faces");
        delete first;
        return;
    }
    delete first;
    for (auto _ : state) {
        LXDocKV* doc = Import(file);
        if (!doc)
            state.SkipWithError("the generated job did not import");
        // Emptying the document is not part of the import.
        state.PauseTiming();
        delete doc;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LandXMLImport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both sides in turn in every iteration, after one warm-up run of each, so
// that a machine whose load changes during the run moves both alike.
// Counters (BenchRatio.h): the mean time of each side (ms), "ratio" (import
// time over bare time, summed over the same iterations), "least_ratio" and
// "median_ratio" (of the per-iteration ratios). Target: ratio at most 1.5.
void BM_ImportOverBareParse(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::string& file = JobPath();
    CKVBaseApp app;
    bench::LoadResources();
    BareParse(file);
    delete Import(file);
    bench::PairedRatio ratio;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const long elements = BareParse(file);
        const auto t1 = Clock::now();
        LXDocKV* doc = Import(file);
        const auto t2 = Clock::now();
        const bool whole = doc && CountRead(*doc) == std::pair<int, int>(kPoints, kFaces);
        delete doc;
        if (elements != kElements || !whole) {
            state.SkipWithError("a side did not read the whole job");
            break;
        }
        const double b = std::chrono::duration<double>(t1 - t0).count();
        const double i = std::chrono::duration<double>(t2 - t1).count();
        ratio.Add(i, b);
        state.SetIterationTime(b + i);
    }
    ratio.Report(state, "import");
}
BENCHMARK(BM_ImportOverBareParse)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
