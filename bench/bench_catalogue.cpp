// The catalogue of the projection database's coordinate systems: reading
// its index (once a run, when a list or an unknown key first needs it), a
// state's group filled into the picker's list, finding systems by typed
// words over every group, and the first set-up of a catalogue system
// (its records made from the database, its datum shift chosen). Aims: the
// index and each list well under half a second, a first set-up under 50 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchResources.h"
#include "app/coordsys/GPSPosition.h"
#include "nvmap/catalogue.h"
#include "nvmap/internal.h"
#include "nvmap/nvmap.h"

namespace {

struct Count : CPickList {
    void ResetContent() override { count = 0; }
    int AddString(const CString&) override { return count++; }
    void SetItemData(int, DWORD_PTR) override {}
    void SetCurSel(int) override {}
    int count = 0;
};

void BM_ReadIndex(benchmark::State& state)
{
    std::size_t systems = 0;
    for (auto _ : state) {
        nvmap::detail::Guard g(nvmap::detail::Mutex());
        nvmap::catalogue::ForgetIndex();
        if (!nvmap::catalogue::Load()) {
            state.SkipWithError("The projection database cannot be listed.");
            return;
        }
        systems = nvmap::catalogue::Entries().size();
    }
    state.counters["systems"] = static_cast<double>(systems);
}

// The group of a state with the most zones.
int GroupIndex(const char* name)
{
    char group[24];
    char description[64];
    for (int i = 0; CS_csGrpEnum(i, group, sizeof group, description, sizeof description) == 1; ++i)
        if (std::string(group) == name)
            return i;
    return -1;
}

void BM_FillStateGroup(benchmark::State& state)
{
    bench::LoadResources();
    CGPSPosition service;
    const int wisconsin = GroupIndex("US-WI");
    if (wisconsin < 0) {
        state.SkipWithError("No group of Wisconsin's zones.");
        return;
    }
    Count list;
    for (auto _ : state)
        service.FillSystemList(list, wisconsin, L"NAD83.WI-C", nullptr);
    state.counters["systems"] = list.count;
}

void BM_FindTyped(benchmark::State& state)
{
    bench::LoadResources();
    CGPSPosition service;
    Count list;
    for (auto _ : state)
        service.FindSystems(list, L"california 5", CString(), nullptr, 1);
    state.counters["found"] = list.count;
}

// Each iteration sets up systems not set up before in this run.
void BM_FirstSetUp(benchmark::State& state)
{
    std::vector<std::string> keys;
    {
        nvmap::detail::Guard g(nvmap::detail::Mutex());
        if (nvmap::catalogue::Load())
            for (const nvmap::catalogue::Entry& e : nvmap::catalogue::Entries())
                if (!e.geographic && e.listed)
                    keys.emplace_back(e.key);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        if (next >= keys.size()) {
            state.SkipWithError("Every system was set up already.");
            return;
        }
        cs_Csprm_* system = CS_csloc(keys[next++].c_str());
        benchmark::DoNotOptimize(system);
        CS_free(system);
    }
}

}  // namespace

BENCHMARK(BM_ReadIndex)->Name("Catalogue/ReadIndex")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FillStateGroup)->Name("Catalogue/FillStateGroup")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FindTyped)->Name("Catalogue/FindTyped")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstSetUp)->Name("Catalogue/FirstSetUp")->Unit(benchmark::kMillisecond)->Iterations(100);

BENCHMARK_MAIN();
