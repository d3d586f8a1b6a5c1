// LandXML import of a job of 100,000 CgPoints and a surface of 50,000 faces,
// generated in the run: the job reader into a fresh document against a bare
// expat parse of the same file with empty handlers, both measured in the same
// run. Target: the import takes at most 1.5 times the bare parse.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "ui/CKVBaseApp.h"

namespace {

constexpr int kPoints = 100000;
constexpr int kFaceColumns = 126;  // a grid of 126 x 200 points gives 50,000 triangles
constexpr int kFaceRows = 200;

std::string JobFile()
{
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "kv_bench_landxml.xml").string();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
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
        for (int r = 0; r <= kFaceRows / 2; ++r)
            for (int c = 0; c <= kFaceColumns; ++c) {
                std::snprintf(line, sizeof line, "<P id=\"%d\">%.3f %.3f %.3f</P>\n", r * (kFaceColumns + 1) + c + 1,
                              6000.0 + r * 1.0, 4000.0 + c * 1.0, 50.0 + ((r * 7 + c * 3) % 11) * 0.05);
                out << line;
            }
        out << "</Pnts><Faces>\n";
        int faces = 0;
        for (int r = 0; r < kFaceRows / 2 && faces < 50000; ++r)
            for (int c = 0; c < kFaceColumns && faces < 50000; ++c) {
                const int a = r * (kFaceColumns + 1) + c + 1, b = a + 1, d = a + kFaceColumns + 1, e = d + 1;
                std::snprintf(line, sizeof line, "<F>%d %d %d</F>\n<F>%d %d %d</F>\n", a, b, e, a, e, d);
                out << line;
                faces += 2;
            }
        out << "</Faces></Definition></Surface></Surfaces>\n</LandXML>\n";
        return file;
    }();
    return path;
}

void XMLCALL NoStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL NoEnd(void*, const XML_Char*) {}
void XMLCALL NoText(void*, const XML_Char*, int) {}

void BM_BareExpatParse(benchmark::State& state)
{
    const std::string file = JobFile();
    for (auto _ : state) {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(parser, NoStart, NoEnd);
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
    }
}
BENCHMARK(BM_BareExpatParse)->Unit(benchmark::kMillisecond);

void BM_LandXMLImport(benchmark::State& state)
{
    const std::string file = JobFile();
    CKVBaseApp app;
    for (auto _ : state) {
        auto* doc = new LXDocKV;
        LandXML reader;
        if (reader.Import(CString::FromUtf8(file), doc, nullptr) != 1)
            state.SkipWithError("the generated job did not import");
        state.PauseTiming();
        // Emptying the document is not part of the import.
        delete doc;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LandXMLImport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
