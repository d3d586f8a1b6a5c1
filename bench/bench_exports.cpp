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
//   fprintf of the same bytes: the text around the points, and each
//   point's element with every attribute the program writes (its texts
//   escaped as XML needs), taken apart from the program's file first.
// - BM_FieldBookOverBare: the field book's points (header, a line per
//   point) against fprintf of the same lines;
// - BM_Qvr33OverBare: the QVR33 export of the log (a record per stored
//   point) against a bare read of the log's lines and fprintf of the same
//   records;
// - BM_Qvr33LeftOutOverBare: the same for a river's cross-sections whose
//   descriptions are all wider than the record's field, every point left
//   out and counted: against the bare read of the log's lines.
// Counters: each side's mean wall time (s), "ratio" (the program's time over
// the bare time, summed over the same iterations) and "median_ratio". The
// size comes from $KV_BENCH_POINTS (default 1,000,000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "OpenedJob.h"
#include "app/points/AsciiOutEngine.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "app/points/FeatureDB.h"
#include "app/points/FieldBookExport.h"
#include "app/points/PointTableWalk.h"
#include "compute/Pnt.h"
#include "app/rawdata/TDSRaw.h"
#include "core/codepage.h"

namespace {

struct Record {
    std::string name, desc;
    double n, e, z;
    std::string note;
};

// The job opened once for the program, and its points as the bare writers
// take them, in the table's order.
struct Job {
    bench::OpenedJob opened{"exportbench"};
    std::vector<Record> records;
    bool ok = false;
    explicit Job(bench::Layout layout = bench::Layout::grid)
    {
        ok = opened.Open(bench::JobPoints(), layout);
        ForEachTablePoint(&opened.store, false, [this](CgPointKV* point) {
            Pnt pnt;
            point->getPnt(&pnt);
            records.push_back({kv::wstring_to_ansi(pnt.GetIdTxt().GetString()),
                               kv::wstring_to_ansi(pnt.GetDesc().GetString()), pnt.northing, pnt.easting,
                               pnt.elevation, kv::wstring_to_ansi(pnt.GetNote().GetString())});
        });
        ok = ok && static_cast<int>(records.size()) == bench::JobPoints();
    }
};

Job& TheJob()
{
    static Job job;
    return job;
}

Job& TheRiver()
{
    static Job job(bench::Layout::river);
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

// The job's LandXML file as a bare writer holds it: the text around the
// points, and each point's attributes (name and value, as plain text) and
// its three coordinates. Taken apart from the program's own file, so that
// the bare writer writes the same bytes.
struct LandXMLRecords {
    std::string head, tail;
    std::string arena;  // per point: name '\0' value '\0' ... '\0'
    struct Point {
        std::size_t at;  // its attributes in the arena
        double n, e, z;
    };
    std::vector<Point> points;

    static std::string Unescaped(std::string_view text)
    {
        static const std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            bool entity = false;
            for (const auto& [name, ch] : kEntities)
                if (text.substr(i, name.size()) == name) {
                    out += ch;
                    i += name.size();
                    entity = true;
                    break;
                }
            if (!entity)
                out += text[i++];
        }
        return out;
    }
    bool Read(const std::string& path)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        std::string file;
        char block[1 << 16];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
            file.append(block, n);
        std::fclose(f);
        const std::size_t first = file.find("<CgPoint ");
        const std::size_t last = file.rfind("</CgPoint>");
        if (first == std::string::npos || last == std::string::npos)
            return false;
        head = file.substr(0, first);
        tail = file.substr(last + 10);
        points.clear();
        arena.clear();
        for (std::size_t at = first; at < last + 10;) {
            const std::size_t open = at + 9, close = file.find('>', open), end = file.find("</CgPoint>", close);
            if (file.compare(at, 9, "<CgPoint ") != 0 || close == std::string::npos || end == std::string::npos)
                return false;
            Point point{arena.size(), 0, 0, 0};
            for (std::size_t a = open; a < close;) {
                const std::size_t eq = file.find("=\"", a), quote = file.find('"', eq + 2);
                if (eq == std::string::npos || quote == std::string::npos || quote > close)
                    return false;
                arena.append(file, a, eq - a).push_back('\0');
                arena.append(Unescaped(std::string_view(file).substr(eq + 2, quote - eq - 2))).push_back('\0');
                a = quote + 2;
            }
            arena.push_back('\0');
            char* number = file.data() + close + 1;
            for (double* value : {&point.n, &point.e, &point.z}) {
                char* after = nullptr;
                *value = std::strtod(number, &after);
                if (after == number)
                    return false;
                number = after;
            }
            points.push_back(point);
            at = end + 10;
        }
        return true;
    }
};

// A text into an attribute as an XML writer must put it: the characters
// XML reserves as entities.
void PutEscaped(FILE* f, const char* text)
{
    if (!std::strpbrk(text, "&<>\"'\t\n\r")) {
        std::fputs(text, f);
        return;
    }
    for (; *text; ++text)
        switch (*text) {
        case '&': std::fputs("&amp;", f); break;
        case '<': std::fputs("&lt;", f); break;
        case '>': std::fputs("&gt;", f); break;
        case '"': std::fputs("&quot;", f); break;
        case '\'': std::fputs("&apos;", f); break;
        case '\t': std::fputs("&#9;", f); break;
        case '\n': std::fputs("&#10;", f); break;
        case '\r': std::fputs("&#13;", f); break;
        default: std::fputc(*text, f);
        }
}

bool BareLandXML(const LandXMLRecords& records, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fputs(records.head.c_str(), f);
    for (const LandXMLRecords::Point& p : records.points) {
        std::fputs("<CgPoint", f);
        for (const char* a = records.arena.c_str() + p.at; *a;) {
            const char* value = a + std::strlen(a) + 1;
            std::fprintf(f, " %s=\"", a);
            PutEscaped(f, value);
            std::fputc('"', f);
            a = value + std::strlen(value) + 1;
        }
        std::fprintf(f, ">%.8f %.8f %.8f</CgPoint>", p.n, p.e, p.z);
    }
    std::fputs(records.tail.c_str(), f);
    return std::fclose(f) == 0;
}

long BareFieldBook(const std::vector<Record>& records, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return 0;
    std::fputs("JOB Job ! DT03-07-2026 TM09:05:03\nUNIT METER DMS\nSCALE FACTOR 1.000000\nEDM OFFSET 0.0000\n"
               "HORIZ ANGLE RIGHT\nVERT ANGLE ZENITH\n",
               f);
    for (const Record& r : records)
        std::fprintf(f, "NE SS %s %f %f %f \"%s%s%s\"\n", r.name.c_str(), r.n, r.e, r.z, r.desc.c_str(),
                     r.note.empty() ? "" : " ", r.note.c_str());
    return std::fclose(f) == 0 ? static_cast<long>(records.size()) : 0;
}

// The log's lines read bare, then the same QVR33 records written with
// fprintf (none for a point whose description does not fit).
long BareQvr33(const std::vector<Record>& records, const std::string& log, const std::string& path)
{
    if (bench::BareLines(log) <= 0)
        return 0;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return 0;
    std::fprintf(f, "00NM%-16s%-4s%-16s%1d%1d1111\n", "QVR33  V04-04.00", "", "07-Mar-26 09:05", 1, 1);
    std::fprintf(f, "10NM%-16s021111\n", "Job");
    long written = 0;
    for (const Record& r : records)
        if (r.desc.size() <= 16 && r.name.size() <= 16) {
            std::fprintf(f, "08NM%16s%-16.4f%-16.4f%-16.4f%-16s\n", r.name.c_str(), r.n, r.e, r.z, r.desc.c_str());
            ++written;
        }
    return std::fclose(f) == 0 ? written + 1 : 0;
}

template <typename Bare, typename Program>
void Paired(benchmark::State& state, Bare bare, Program program, Job& job = TheJob())
{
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
    Job& job = TheJob();
    auto program = [](Job& job) {
        job.opened.raw.RefreshSurvey();
        return TheLXDoc().ExportLandXML(CString::FromUtf8(job.opened.folder.file("export.xml")), 0, 1, 1, 0, 0, 0) ==
               1;
    };
    // The bare writer's records from the program's file, written once.
    LandXMLRecords records;
    if (job.ok && (!program(job) || !records.Read(job.opened.folder.file("export.xml")) ||
                   records.points.size() != job.records.size())) {
        state.SkipWithError("the program's file could not be read back");
        return;
    }
    Paired(
        state, [&](Job& job) { return BareLandXML(records, job.opened.folder.file("bare.xml")); },
        [&](Job& job) {
            // The same bytes but for the time of day.
            return program(job) && std::filesystem::file_size(job.opened.folder.file("export.xml")) ==
                                       std::filesystem::file_size(job.opened.folder.file("bare.xml"));
        });
}
BENCHMARK(BM_LandXMLOverBare)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

void BM_FieldBookOverBare(benchmark::State& state)
{
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 2;
    when.tm_mday = 7;
    Paired(
        state, [](Job& job) { return BareFieldBook(job.records, job.opened.folder.file("bare.fbk")) > 0; },
        [&](Job& job) {
            CFieldBookExport writer;
            const std::string path = job.opened.folder.file("export.fbk");
            const bool ok = writer.Write(CString::FromUtf8(path), L"Job", 2, 1.0, &job.opened.store, nullptr, when) == 1;
            return ok && std::filesystem::file_size(path) == std::filesystem::file_size(job.opened.folder.file("bare.fbk"));
        });
}
BENCHMARK(BM_FieldBookOverBare)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

bool Qvr33(Job& job, const std::string& name)
{
    const std::string path = job.opened.folder.file(name);
    return job.opened.raw.ProcessFile(CTDSRaw::kQVR33, CString::FromUtf8(path), 1) == 1;
}

void BM_Qvr33OverBare(benchmark::State& state)
{
    Paired(
        state,
        [](Job& job) { return BareQvr33(job.records, job.opened.LogPath(), job.opened.folder.file("bare.qvr")) > 0; },
        [](Job& job) {
            // The same records; the log's own header lines (its job frame)
            // may add a record or two.
            if (!Qvr33(job, "export.qvr"))
                return false;
            const auto program = std::filesystem::file_size(job.opened.folder.file("export.qvr"));
            const auto bare = std::filesystem::file_size(job.opened.folder.file("bare.qvr"));
            return program >= bare && program - bare < 256;
        });
}
BENCHMARK(BM_Qvr33OverBare)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

void BM_Qvr33LeftOutOverBare(benchmark::State& state)
{
    Paired(
        state,
        [](Job& job) { return BareQvr33(job.records, job.opened.LogPath(), job.opened.folder.file("bare.qvr")) > 0; },
        [](Job& job) {
            return Qvr33(job, "export.qvr") &&
                   job.opened.raw.GetQvr33DescriptionsLeftOutCount() == static_cast<int>(job.records.size());
        },
        TheRiver());
}
BENCHMARK(BM_Qvr33LeftOutOverBare)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
