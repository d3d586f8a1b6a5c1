// Decoding a recorded NMEA log: the link's line framing and the plain-NMEA
// driver's parser with publishing, against gpsdecode (gpsd-clients) on the
// same file in the same run. The target: at least twice as fast as
// gpsdecode; "ratio" is gpsdecode's time over ours.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2NMEA.h"
#include "app/totalstation/GPSSerial.h"
#include "tests/app/gnss/drivers/NmeaLog.h"
#include "BenchResources.h"

namespace {

constexpr size_t kLogBytes = 50u * 1024u * 1024u;

// Writes whole epochs until the size reaches kLogBytes, so the file ends on a complete epoch and
// may run past the limit by part of one. The process id in the name keeps two runs at once from
// sharing a file.
struct Log {
    Log()
    {
        path = std::filesystem::temp_directory_path() / ("kv_bench_nmea_" + std::to_string(::getpid()) + ".nmea");
        kvtest::NmeaLogGenerator generator(5, "GN");
        std::ofstream out(path, std::ios::binary);
        while (bytes < kLogBytes) {
            const std::string epoch = generator.Next().lines;
            out << epoch;
            bytes += epoch.size();
        }
    }
    ~Log() { std::filesystem::remove(path); }
    std::filesystem::path path;
    size_t bytes = 0;
};

// Built on the first call and removed at program exit. DecodeSeconds makes that call when it opens
// the file, before its clock starts, so generating the log is not timed.
Log& TheLog()
{
    static Log log;
    return log;
}

// Our decode: bytes through the framing, every frame through the parser.
double DecodeSeconds(size_t& frames)
{
    CGPSConfig profiles;
    G2NMEA driver(&profiles);
    driver.SetConfig(&profiles);
    CGPSSerial& link = driver.GetPort();
    link.SetFrameMode(2, 0);
    std::ifstream in(TheLog().path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    // One char more than kFrameSize, for the terminator written at frame[length] before parsing.
    char frame[CGPSSerial::kFrameSize + 1];
    int length = 0;
    int status = 2;
    frames = 0;
    const auto start = std::chrono::steady_clock::now();
    // The last read comes up short and fails the stream, but its gcount bytes still go through the
    // loop body before this test ends it. 50 MiB fills 50 buffers of 1 MiB; what lies beyond goes
    // in a 51st, short read.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            // Takes one byte at a time; link, frame and length outlive the buffer, so a sentence
            // split between two reads is still joined.
            if (!link.DetectFrame(buffer[static_cast<size_t>(i)], frame, &length))
                continue;
            if (length > 0) {
                frame[length] = 0;
                driver.ParseMessage(frame, length, status);
                ++frames;
            }
            length = 0;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double GpsdecodeSeconds()
{
    const std::string command = "gpsdecode -j < '" + TheLog().path.string() + "' > /dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A negative time marks failure, which a steady clock's difference cannot give.
    return rc == 0 ? seconds : -1.0;
}

void BM_NmeaDecodeAgainstGpsdecode(benchmark::State& state)
{
    bench::LoadResources();
    double ours = 0.0, theirs = 0.0;
    size_t frames = 0;
    for (auto _ : state) {
        ours = DecodeSeconds(frames);
        theirs = GpsdecodeSeconds();
        // Only our decode counts as the benchmark's time; gpsdecode's shows in the counters.
        state.SetIterationTime(ours);
    }
    if (theirs < 0.0) {
        state.SkipWithError("gpsdecode (gpsd-clients) did not run: scripts/install-deps.sh installs it");
        return;
    }
    state.counters["MB"] = static_cast<double>(TheLog().bytes) / 1e6;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["ours_s"] = ours;
    state.counters["gpsdecode_s"] = theirs;
    state.counters["ratio"] = theirs / ours;
}

}  // namespace

BENCHMARK(BM_NmeaDecodeAgainstGpsdecode)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
