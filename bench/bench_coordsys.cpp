// Grid <-> geodetic conversions of the conversion service (ConvertMutex,
// the library's cache, the useful-range check) against proj_trans on the
// very pipeline the service uses, 1M points each, in the same run. The
// target: the service at most 1.2 times the bare pipeline; the "ratio"
// benchmarks report it as a counter.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "app/coordsys/GPSPosition.h"
#include "nvmap/internal.h"

namespace {

constexpr int kPoints = 1000000;

struct Fixture {
    Fixture()
    {
        char tmpl[] = "/tmp/kvbenchXXXXXX";
        folder = mkdtemp(tmpl);
        service.SetMappingFolder(CString::FromUtf8(folder));
        CString error;
        service.SetCoordSysAndGeoid(L"UTM84-11N", L"Ellipsoidal", error);
        pipeline = CSbcclu("UTM84-11N")->setup->toSystem;
        lat.resize(kPoints);
        lon.resize(kPoints);
        north.resize(kPoints);
        east.resize(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            lat[i] = 32.0 + 4.0 * (i % 1000) / 1000.0;
            lon[i] = -119.5 + 5.0 * (i / 1000) / 1000.0;
            service.GeodeticToGrid(lat[i], lon[i], 0.0, &north[i], &east[i], nullptr);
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
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

double bare_forward(Fixture& f)
{
    double sum = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        const PJ_COORD c = proj_trans(f.pipeline, PJ_FWD, proj_coord(f.lon[i], f.lat[i], 0.0, 0.0));
        sum += c.xy.x;
    }
    return sum;
}

double service_forward(Fixture& f)
{
    double sum = 0.0;
    double n = 0.0, e = 0.0, h = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        f.service.GeodeticToGrid(f.lat[i], f.lon[i], 0.0, &n, &e, &h);
        sum += e;
    }
    return sum;
}

double bare_inverse(Fixture& f)
{
    double sum = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        const PJ_COORD c = proj_trans(f.pipeline, PJ_INV, proj_coord(f.east[i], f.north[i], 0.0, 0.0));
        sum += c.lp.lam;
    }
    return sum;
}

double service_inverse(Fixture& f)
{
    double sum = 0.0;
    double lat = 0.0, lon = 0.0, h = 0.0;
    for (int i = 0; i < kPoints; ++i) {
        f.service.GridToGeodetic(f.north[i], f.east[i], 0.0, &lat, &lon, &h);
        sum += lon;
    }
    return sum;
}

template <double (*Run)(Fixture&)>
void BM_Million(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(Run(f));
}

template <double (*Bare)(Fixture&), double (*Service)(Fixture&)>
void BM_Ratio(benchmark::State& state)
{
    Fixture& f = fixture();
    double bare = 0.0;
    double service = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Bare(f));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Service(f));
        auto t2 = std::chrono::steady_clock::now();
        bare += std::chrono::duration<double>(t1 - t0).count();
        service += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = service / bare;
}

}  // namespace

BENCHMARK(BM_Million<bare_forward>)->Name("ProjTrans/GeodeticToGrid/1M")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Million<service_forward>)->Name("Service/GeodeticToGrid/1M")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Million<bare_inverse>)->Name("ProjTrans/GridToGeodetic/1M")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Million<service_inverse>)->Name("Service/GridToGeodetic/1M")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ratio<bare_forward, service_forward>)->Name("Ratio/GeodeticToGrid")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ratio<bare_inverse, service_inverse>)->Name("Ratio/GridToGeodetic")->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
