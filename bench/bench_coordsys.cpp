// Grid <-> geodetic conversions of the conversion service (ConvertMutex,
// the library's cache, the useful-range check) against proj_trans on the
// system's own pipeline, 1M points each, in the same run. The target: the
// service at most 1.2 times the bare pipeline; the "ratio" benchmarks
// report it as a counter, timing the two by turns on slices of the same
// points. Conversions between two systems by key, and the first one between
// two systems (their set-up), are timed too.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <cstdio>

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchResources.h"
#include "app/coordsys/GPSPosition.h"
#include "framework/CWinApp.h"
#include "nvmap/internal.h"
#include "resources/resources.h"

namespace {

constexpr int kPoints = 1000000;

// Processor time of this thread: other work on the machine does not count.
double thread_seconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Fixture {
    Fixture()
    {
        bench::LoadResources();
        char tmpl[] = "/tmp/kvbenchXXXXXX";
        folder = mkdtemp(tmpl);
        service.SetMappingFolder(CString::FromUtf8(folder));
        CString error;
        if (service.SetCoordSysAndGeoid(L"UTM84-11N", L"Ellipsoidal", error) != 1) {
            problem = "The system cannot be set: " + error.ToUtf8();
            return;
        }
        const cs_Csprm_* system = CSbcclu("UTM84-11N");
        if (!system || !system->setup || !system->setup->toSystem) {
            problem = "The system has no pipeline.";
            return;
        }
        pipeline = system->setup->toSystem;
        lat.resize(kPoints);
        lon.resize(kPoints);
        north.resize(kPoints);
        east.resize(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            lat[i] = 32.0 + 4.0 * (i % 1000) / 1000.0;
            lon[i] = -119.5 + 5.0 * (i / 1000) / 1000.0;
            if (service.GeodeticToGrid(lat[i], lon[i], 0.0, &north[i], &east[i], nullptr) != 1 && problem.empty())
                problem = "The point " + std::to_string(i) + " does not convert.";
        }
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    CGPSPosition service;
    PJ* pipeline = nullptr;
    std::string folder;
    std::vector<double> lat, lon, north, east;
    // Why the comparison cannot be made: a service that fails every call
    // returns at once and would look faster than the pipeline.
    std::string problem;
    long failures = 0;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Each runs points [begin, end) of the fixture.
double bare_forward(Fixture& f, int begin, int end)
{
    double sum = 0.0;
    for (int i = begin; i < end; ++i) {
        const PJ_COORD c = proj_trans(f.pipeline, PJ_FWD, proj_coord(f.lon[i], f.lat[i], 0.0, 0.0));
        sum += c.xy.x;
    }
    return sum;
}

double service_forward(Fixture& f, int begin, int end)
{
    double sum = 0.0;
    double n = 0.0, e = 0.0, h = 0.0;
    for (int i = begin; i < end; ++i) {
        if (f.service.GeodeticToGrid(f.lat[i], f.lon[i], 0.0, &n, &e, &h) != 1)
            ++f.failures;
        sum += e;
    }
    return sum;
}

double bare_inverse(Fixture& f, int begin, int end)
{
    double sum = 0.0;
    for (int i = begin; i < end; ++i) {
        const PJ_COORD c = proj_trans(f.pipeline, PJ_INV, proj_coord(f.east[i], f.north[i], 0.0, 0.0));
        sum += c.lp.lam;
    }
    return sum;
}

double service_inverse(Fixture& f, int begin, int end)
{
    double sum = 0.0;
    double lat = 0.0, lon = 0.0, h = 0.0;
    for (int i = begin; i < end; ++i) {
        if (f.service.GridToGeodetic(f.north[i], f.east[i], 0.0, &lat, &lon, &h) != 1)
            ++f.failures;
        sum += lon;
    }
    return sum;
}

template <double (*Run)(Fixture&, int, int)>
void BM_Million(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.problem.empty()) {
        state.SkipWithError(f.problem.c_str());
        return;
    }
    f.failures = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Run(f, 0, kPoints));
    if (f.failures > 0)
        state.SkipWithError("Conversions of the service failed.");
}

// The two alternate in slices of the same points, so that both meet the
// same load of a shared machine; a whole million of one and then of the
// other would put a change of load between them into the ratio.
constexpr int kSlice = 10000;

template <double (*Bare)(Fixture&, int, int), double (*Service)(Fixture&, int, int)>
void BM_Ratio(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.problem.empty()) {
        state.SkipWithError(f.problem.c_str());
        return;
    }
    f.failures = 0;
    double bare = 0.0;
    double service = 0.0;
    for (auto _ : state) {
        for (int begin = 0; begin < kPoints; begin += kSlice) {
            const int end = std::min(begin + kSlice, kPoints);
            const double t0 = thread_seconds();
            benchmark::DoNotOptimize(Bare(f, begin, end));
            const double t1 = thread_seconds();
            benchmark::DoNotOptimize(Service(f, begin, end));
            const double t2 = thread_seconds();
            bare += t1 - t0;
            service += t2 - t1;
        }
    }
    if (f.failures > 0) {
        state.SkipWithError("Conversions of the service failed.");
        return;
    }
    state.counters["ratio"] = service / bare;
}

// Between two systems by their keys, as the calculator and the imports
// convert, 100 000 points a run: a NAD83(HARN) position to its state-plane
// zone in US survey feet (one datum: the projection alone), and WGS84 to
// S-JTSK, whose operation is chosen for each point among the national ones.
constexpr int kBetween = 100000;

void BM_Between(benchmark::State& state, const char* from, const char* to, double lat0, double lon0)
{
    long failures = 0;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kBetween; ++i) {
            double c[3] = {lon0 + 0.5 * (i / 1000) / 100.0, lat0 + 0.5 * (i % 1000) / 1000.0, 100.0};
            if (CS_cnvrt(from, to, c) != 0)
                ++failures;
            sum += c[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    if (failures > 0)
        state.SkipWithError("Conversions failed.");
}

// The first conversion between two systems once the library released
// everything: the systems located and their operations chosen.
void BM_FirstConversion(benchmark::State& state, const char* from, const char* to)
{
    for (auto _ : state) {
        CS_recvr();
        double c[3] = {-118.25, 34.05, 100.0};
        if (CS_cnvrt(from, to, c) != 0) {
            state.SkipWithError("The conversion failed.");
            return;
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Between, HarnToItsZone, "EPSG-4152", "EPSG-2874", 34.0, -118.5)
    ->Name("CS_cnvrt/NAD83(HARN)-to-CA5ftUS/100k")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Between, Wgs84ToSjtsk, "LL84", "EPSG-5514", 49.5, 14.0)
    ->Name("CS_cnvrt/WGS84-to-S-JTSK/100k")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FirstConversion, HarnToItsZone, "EPSG-4152", "EPSG-2874")
    ->Name("CS_cnvrt/first-conversion/NAD83(HARN)-to-CA5ftUS")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(BM_Million<bare_forward>)->Name("ProjTrans/GeodeticToGrid/1M")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Million<service_forward>)->Name("Service/GeodeticToGrid/1M")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Million<bare_inverse>)->Name("ProjTrans/GridToGeodetic/1M")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Million<service_inverse>)->Name("Service/GridToGeodetic/1M")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ratio<bare_forward, service_forward>)->Name("Ratio/GeodeticToGrid")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ratio<bare_inverse, service_inverse>)->Name("Ratio/GridToGeodetic")->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
