// Speed of the point table: appending 100,000 points under a unique name tag,
// finding each of them by name, and reopening with the index rebuilt.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "nvdatabase/nvdatabase.h"

namespace {

// Builds a table of numbered points in a temporary folder and times three uses of it. The one fill
// routine is the timed work in the append case and untimed preparation in the other two, so a
// change to it shifts the first result directly.
constexpr int kPoints = 100000;

const FIELD4INFO kFields[] = {
    {"NAME", 'C', 32, 0, 0},      {"DESC", 'C', 32, 0, 0},      {"NORTH", 'N', 16, 6, 0},
    {"EAST", 'N', 16, 6, 0},      {"ELEVATION", 'N', 16, 6, 0}, {"CODE", 'C', 32, 0, 0},
    {"STATE", 'N', 4, 0, 0},      {"PNTREF", 'C', 32, 0, 0},    {"PNTGEO", 'N', 4, 0, 0},
    {"DTMATTRIB", 'N', 4, 0, 0},  {"TIMESTAMP", 'C', 32, 0, 0}, {"ROLE", 'N', 4, 0, 0},
    {"ID", 'C', 10, 0, 0},        {"SURVORDER", 'C', 2, 0, 0},  {"PNTSURV", 'N', 4, 0, 0},
    {"ZONENUMBER", 'N', 4, 0, 0}, {"SURVHORD", 'C', 2, 0, 0},   {"SURVVORD", 'C', 2, 0, 0},
    {"NOTE", 'C', 32, 0, 0},      {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};

// Right-aligns the number to the 32 characters of NAME, so 42 becomes 30 blanks and "42". Filling
// and seeking both build their keys here and must keep doing so, or the seeks would miss.
std::string padded(int i) {
  char b[40];
  std::snprintf(b, sizeof b, "%32d", i);
  return b;
}

struct Folder {
  Folder() {
    // mkdtemp overwrites the X's in place, so this must be a writable array. On failure path stays
    // empty and the destructor removes nothing.
    char tmpl[] = "/tmp/nvdbbench.XXXXXX";
    if (mkdtemp(tmpl)) path = tmpl;
  }
  ~Folder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
  std::string path;
};

// Appends the points in a scrambled name order, so the tag does real work.
bool fill(Code4& cb, Data4& d, const std::string& file) {
  if (d.create(cb, file.c_str(), kFields, kTags) != 0 || d.select("NAME_TAG") != 0) return false;
  Field4 name(d, "NAME"), north(d, "NORTH"), east(d, "EAST"), elev(d, "ELEVATION"), code(d, "CODE");
  for (int i = 0; i < kPoints; ++i) {
    // 7919 shares no factor with 100,000, so each number from 1 to kPoints comes up once: i = 0
    // gives 1, i = 1 gives 7920, i = 13 gives 2948. A kPoints divisible by 7919 would repeat names
    // under the unique tag.
    int n = static_cast<int>((static_cast<long long>(i) * 7919) % kPoints) + 1;
    if (d.appendStart() != 0) return false;
    name.assign(padded(n).c_str());
    north.assignDouble(5000.0 + n * 0.125);
    east.assignDouble(2000.0 - n * 0.25);
    elev.assignDouble(100.0 + (n % 50));
    code.assign("CP");
    if (d.append() != 0) return false;
  }
  return d.flush() == 0;
}

void BM_Append100k(benchmark::State& state) {
  for (auto _ : state) {
    // Declared first, so it is destroyed last, after the table objects; its removal is inside the
    // timing.
    Folder dir;
    Code4 cb;
    Data4 d;
    if (!fill(cb, d, dir.path + "/points.dbf")) state.SkipWithError("append failed");
    d.close();
  }
  state.counters["records/s"] = benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FindEachByName(benchmark::State& state) {
  Folder dir;
  Code4 cb;
  Data4 d;
  if (!fill(cb, d, dir.path + "/points.dbf")) {
    state.SkipWithError("append failed");
    return;
  }
  for (auto _ : state) {
    for (int n = 1; n <= kPoints; ++n)
      if (d.seek(padded(n).c_str()) != 0) state.SkipWithError("a point was not found");
  }
  state.counters["finds/s"] = benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OpenAndReindex(benchmark::State& state) {
  Folder dir;
  std::string file = dir.path + "/points.dbf";
  {
    Code4 cb;
    Data4 d;
    if (!fill(cb, d, file)) {
      state.SkipWithError("append failed");
      return;
    }
  }
  for (auto _ : state) {
    Code4 cb;
    // Set before the open, so that the index is opened by idx below and not along with the table.
    cb.autoOpen = 0;
    Data4 d;
    Index4 idx;
    if (d.open(cb, file.c_str()) != 0 || idx.open(d) != 0 || d.reindex() != 0) state.SkipWithError("open failed");
  }
}

BENCHMARK(BM_Append100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindEachByName)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenAndReindex)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
