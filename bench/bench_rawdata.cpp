// Speed of rebuilding a project from its raw-data log: a log of 100,000
// records (a header and 99,999 records of five kinds) re-processed with
// overwriting into an empty project, against a bare read of the same lines
// (getline, counting them): the least that taking the log in can cost.
// BM_ReprocessOverReading runs both in turn in every iteration and holds
// both to the log: the reading counts its 100,000 lines, the re-processing
// leaves the points the log's records leave (counted apart from the
// program below); target: at most 3. BM_ReaderOverBareRead holds the
// program's own line reader (CTDSRaw::ReadLine, which the re-processing
// reads with) to the same bare read. Times are processor time of the
// running thread (its system calls included), so that other work on a
// shared machine does not decide them. Counters (BenchRatio.h): each side's
// mean time per run, "ratio" (summed over the same iterations),
// "least_ratio" and "median_ratio" (of the per-iteration ratios).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BenchProject.h"
#include "BenchRatio.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/RawToolbar.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"

namespace {

using bench::BenchApp;
using bench::thread_seconds;

constexpr int kRecords = 100000;

// A day's log as the field programs write it: stored points, heights,
// notes, side shots and deleted points, with names that repeat so that
// re-processing replaces as well as adds.
void WriteLog(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    std::fputs("MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n", f);
    for (int i = 1; i < kRecords; ++i) {
        const int name = i % 40000 + 1;
        switch (i % 10) {
        case 0:
            std::fprintf(f, "--Checked backsight %d\n", i);
            break;
        case 1:
            std::fputs("LS,HI1.550,HR1.800\n", f);
            break;
        case 2:
            std::fprintf(f, "SS,OP1,FP%d,AR%d.1530,ZE89.5940,SD%d.1250,--FENCE\n", name, i % 360, 10 + i % 90);
            break;
        case 3:
            std::fprintf(f, "DP,PN%d\n", name + 7);
            break;
        default:
            std::fprintf(f, "SP,PN%d,N %.4f,E %.4f,EL%.4f,--TOPO %d\n", name, 5000.0 + i * 0.01, 1000.0 + i * 0.02,
                         100.0 + (i % 100) * 0.1, i % 17);
            break;
        }
    }
    std::fclose(f);
}

// The points the log leaves, counted from how WriteLog makes it: a stored
// point (SP) and a side shot (SS) each leave their name, a delete (DP)
// takes its name away. A side shot has no station setup to be reduced from:
// it stores its name only where no point bears it yet, which leaves the
// count as it is for a name already there.
int PointsTheLogLeaves()
{
    std::set<int> names;
    for (int i = 1; i < kRecords; ++i) {
        const int name = i % 40000 + 1;
        switch (i % 10) {
        case 0:
        case 1:
            break;
        case 3:
            names.erase(name + 7);
            break;
        default:
            names.insert(name);
            break;
        }
    }
    return static_cast<int>(names.size());
}

// The log's lines read bare: the processor time taken, and the lines read.
double BareRead(const std::string& path, long* lines = nullptr)
{
    const double start = thread_seconds();
    const long count = bench::BareLines(path);
    benchmark::DoNotOptimize(count);
    if (lines)
        *lines = count;
    return thread_seconds() - start;
}

// The same lines through the reader the re-processing uses.
double ReadAll(const std::string& path, long* lines = nullptr)
{
    const double start = thread_seconds();
    CTDSRaw reader;
    reader.SetFileName(CString::FromUtf8(path));
    reader.Open(1);
    CString line;
    long position = 0;
    long count = 0;
    while (reader.ReadLine(line, &position))
        ++count;
    reader.Close();
    benchmark::DoNotOptimize(count);
    if (lines)
        *lines = count;
    return thread_seconds() - start;
}

void BM_ReaderOverBareRead(benchmark::State& state)
{
    BenchApp app;
    bench::Folder folder("rawbench");
    const std::string log = folder.file("Day.raw");
    WriteLog(log);
    BareRead(log);
    ReadAll(log);
    bench::PairedRatio ratio;
    for (auto _ : state) {
        long bareLines = 0, lines = 0;
        const double bare = BareRead(log, &bareLines);
        const double read = ReadAll(log, &lines);
        if (bareLines != kRecords || lines != kRecords) {
            state.SkipWithError("a side did not read the whole log");
            break;
        }
        ratio.Add(read, bare);
        state.SetIterationTime(bare + read);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    ratio.Report(state, "reader");
}

void BM_ReprocessOverReading(benchmark::State& state)
{
    BenchApp app;
    bench::Folder folder("rawbench");
    const std::string log = folder.file("Day.raw");
    WriteLog(log);
    const int expected = PointsTheLogLeaves();
    CSvPnts store;
    app.points = &store;
    bench::PairedRatio ratio;
    int run = 0;
    for (auto _ : state) {
        long lines = 0;
        const double read = BareRead(log, &lines);

        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        const std::string table = folder.file("Job" + std::to_string(run++) + ".dbf");
        group->OpenDatabase(CString::FromUtf8(table));
        CTDSRaw raw;
        raw.SetPointStore(&store);
        const double start = thread_seconds();
        raw.OpenAndProcess(CString::FromUtf8(log), CTDSRaw::kStoreOverwrite);
        const double processed = thread_seconds() - start;
        const int points = store.GetPointCount();
        store.ReleasePoints();
        std::filesystem::remove(table);

        if (lines != kRecords || points != expected) {
            state.SkipWithError("a side did not take the whole log");
            break;
        }
        ratio.Add(processed, read);
        state.SetIterationTime(read + processed);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    ratio.Report(state, "reprocess");
}

// The same log replayed without storing: what the reading and the record
// handling cost apart from the point table.
void BM_ReplayWithoutStoring(benchmark::State& state)
{
    BenchApp app;
    bench::Folder folder("rawbench");
    const std::string log = folder.file("Day.raw");
    WriteLog(log);
    CSvPnts store;
    app.points = &store;
    for (auto _ : state) {
        CTDSRaw raw;
        raw.SetPointStore(&store);
        raw.OpenAndProcess(CString::FromUtf8(log), CTDSRaw::kReplay);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// One line of a log of a million lines edited and saved as the raw data
// editor saves it (the log kept as a numbered backup, the new log written
// beside it and put in its place), against the bare limit of the same
// files: the log copied to the backup and the same new lines written with
// fwrite, each synced once. Wall time; "memory_mb" the resident memory the
// save added at its highest. The size comes from $KV_BENCH_POINTS.
void BM_EditedLineSavedOverBare(benchmark::State& state)
{
    BenchApp app;
    bench::Folder folder("raweditbench");
    const std::string log = folder.file("Day.raw");
    const char* text = std::getenv("KV_BENCH_POINTS");
    const long lines = text && std::strtol(text, nullptr, 10) > 0 ? std::strtol(text, nullptr, 10) : 1000000;
    {
        FILE* f = std::fopen(log.c_str(), "w");
        for (long i = 0; f && i < lines; ++i)
            std::fprintf(f, "SP,PN%ld,N %.4f,E %.4f,EL%.4f,--TOPO %ld\n", i + 1, 5000.0 + i * 0.01, 1000.0 + i * 0.02,
                         100.0 + (i % 100) * 0.1, i % 17);
        if (f)
            std::fclose(f);
    }
    CRawToolbar editor;
    {
        CTDSRaw reader;
        reader.SetFileName(CString::FromUtf8(log));
        reader.Open(1);
        CString line;
        while (reader.ReadLine(line, nullptr))
            editor.AddLine(line);
        reader.Close();
    }
    CTDSRaw raw;
    raw.SetFileName(CString::FromUtf8(log));
    auto bare = [&](int run) {
        const std::string backup = folder.file("bare_bak" + std::to_string(run) + ".raw");
        const std::string out = folder.file("bare.raw");
        FILE* in = std::fopen(log.c_str(), "rb");
        FILE* copy = std::fopen(backup.c_str(), "wb");
        if (!in || !copy)
            return false;
        std::vector<char> buffer(1 << 20);
        for (size_t got = 0; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
            std::fwrite(buffer.data(), 1, got, copy);
        std::fclose(in);
        std::fflush(copy);
        ::fsync(fileno(copy));
        std::fclose(copy);
        FILE* f = std::fopen(out.c_str(), "wb");
        if (!f)
            return false;
        for (int i = 0; i < editor.GetLineCount(); ++i) {
            const std::string bytes = editor.GetLineRef(i).ToAnsi();
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fputc('\n', f);
        }
        std::fflush(f);
        ::fsync(fileno(f));
        std::fclose(f);
        std::filesystem::remove(backup);
        return true;
    };
    auto resident_mb = [] {
        long pages = 0, resident = 0;
        FILE* f = std::fopen("/proc/self/statm", "r");
        if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        if (f)
            std::fclose(f);
        return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
    };
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    bench::PairedRatio ratio;
    double added = 0;
    int run = 0;
    for (auto _ : state) {
        ++run;
        const auto t0 = Clock::now();
        const bool b = bare(run);
        const double bareSeconds = since(t0);
        const double before = resident_mb();
        const auto t1 = Clock::now();
        raw.SetRawEditor(&editor);
        const bool saved = raw.MakeBackup(nullptr) == 1;
        raw.SetRawEditor(nullptr);
        const double programSeconds = since(t1);
        added = std::max(added, resident_mb() - before);
        // The backups the saves leave are not what is timed.
        for (int n = 1; n <= 9; ++n)
            std::filesystem::remove(folder.file("Day_bak" + std::to_string(n) + ".raw"));
        if (!b || !saved) {
            state.SkipWithError("a side did not write its files");
            break;
        }
        ratio.Add(programSeconds, bareSeconds);
        state.SetIterationTime(bareSeconds + programSeconds);
    }
    ratio.Report(state, "saved", bench::Unit::s);
    state.counters["memory_mb"] = added;
}

BENCHMARK(BM_EditedLineSavedOverBare)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ReaderOverBareRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_ReplayWithoutStoring)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReprocessOverReading)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
