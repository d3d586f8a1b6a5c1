// A project's point table and raw-data log as the ASCII import leaves them,
// made by the import's own code in a process of its own (what it builds is
// not taken down in the benchmark's process): a grid of points, 1000 a row,
// 2.5 m apart, with feature codes and names in order; or a pipeline's
// survey, with names as a field crew gives them, in no order.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchProject.h"
#include "app/points/DlgImportXYZ.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"

namespace bench {

// Runs the work in a child process: true when it reported success.
inline bool InChildProcess(const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline void WriteGrid(const std::string& path, int count)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    const int side = 1000;
    for (int i = 1; i <= count; ++i)
        std::fprintf(f, "%d,%.3f,%.3f,%.3f,TOPO:grid %d\n", i, 5000.0 + (i / side) * 2.5, 1000.0 + (i % side) * 2.5,
                     100.0 + (i % 97) * 0.05, i % 7);
    std::fclose(f);
}

// A 180 km pipeline at southern-hemisphere UTM size (northings of about
// 6,400 km): its points spread along a winding centre line, up to 15 m off
// it, each named as a crew names what it shoots (a feature's letters and a
// number of its own) in an order that follows neither the names nor the
// chainage. The same file on every run.
inline void WritePipeline(const std::string& path, int count)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    static const char* const kFeatures[] = {"CL", "TOP", "WLD", "BEND", "FNC", "XING", "BM", "EOW"};
    std::mt19937 rng(180);
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<int> number = order;
    std::shuffle(number.begin(), number.end(), rng);
    std::uniform_real_distribution<double> off(-15.0, 15.0);
    for (int i = 0; i < count; ++i) {
        const double along = 180000.0 * (order[static_cast<size_t>(i)] + 0.5) / count;
        const double heading = 0.9 + 0.4 * std::sin(along / 23000.0);
        const double e = 318000.0 + along * 0.62 + 2500.0 * std::sin(along / 17000.0) - off(rng) * std::sin(heading);
        const double n = 6395000.0 + along * 0.78 + 1800.0 * std::cos(along / 29000.0) + off(rng) * std::cos(heading);
        // Numbers unique over the job, so that every name is.
        const int feature = static_cast<int>(rng() % 8);
        std::fprintf(f, "%s%d,%.3f,%.3f,%.3f,%s\n", kFeatures[feature], number[static_cast<size_t>(i)] + 1, n, e,
                     120.0 + 0.001 * along + off(rng) * 0.02, kFeatures[feature]);
    }
    std::fclose(f);
}

// A dense site: a point every metre or so over a square (a quarry surveyed
// densely), each a random step off its grid place, at southern-hemisphere
// UTM size; names in order.
inline void WriteDenseSite(const std::string& path, int count)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    std::mt19937 rng(1000);
    std::uniform_real_distribution<double> off(-0.4, 0.4);
    for (int i = 0; i < count; ++i)
        std::fprintf(f, "%d,%.3f,%.3f,%.3f,TOPO\n", i + 1, 7120000.0 + (i / side) + off(rng),
                     455000.0 + (i % side) + off(rng), 300.0 + (i % 53) * 0.1);
    std::fclose(f);
}

// A river's cross-sections over 150 km, as four crews shoot them: each
// crew's points numbered in its own block of eight-digit names, the crews'
// shots interleaved in the log, every description a surveyor's thirty
// characters (wider than a sixteen-column field). The same file every run.
inline void WriteRiver(const std::string& path, int count)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    static const char* const kWhat[] = {"LEFT BANK TOE OF SLOPE NEAR WEIR", "RIGHT BANK TOP OF SLOPE GRASSED",
                                        "WATERS EDGE AT GAUGE BOARD LOW", "CHANNEL BED SOUNDING GRAVEL BAR"};
    for (int i = 0; i < count; ++i) {
        const int crew = i % 4, shot = i / 4;
        const double chainage = 150000.0 * (shot + 0.5) / (count / 4 + 1);
        const double offset = (crew - 1.5) * 12.0 + (shot % 7) * 0.8;
        std::fprintf(f, "%d,%.3f,%.3f,%.3f,%.30s\n", 10000000 * (crew + 1) + shot, 5210000.0 + chainage * 0.8 - offset * 0.6,
                     1740000.0 + chainage * 0.6 + offset * 0.8, 45.0 - chainage * 0.0002 + (crew == 3 ? -2.5 : 0.0),
                     kWhat[crew]);
    }
    std::fclose(f);
}

enum class Layout { grid, pipeline, denseSite, river };

// The point table folder/name.dbf and the log folder/name.raw of `count`
// imported points; call it in a child process (InChildProcess).
inline bool MakeJob(const std::string& folder, const std::string& name, int count, Layout layout = Layout::grid)
{
    BenchApp app;
    const std::string grid = folder + "/grid.csv";
    if (layout == Layout::pipeline)
        WritePipeline(grid, count);
    else if (layout == Layout::river)
        WriteRiver(grid, count);
    else if (layout == Layout::denseSite)
        WriteDenseSite(grid, count);
    else
        WriteGrid(grid, count);
    CSvPnts store;
    app.points = &store;
    auto* group = new CgPointsKV(&TheLXDoc());
    store.SetPoints(group);
    group->OpenDatabase(CString::FromUtf8(folder + "/" + name + ".dbf"));
    CTDSRaw raw;
    raw.SetPointStore(&store);
    raw.SetFileName(CString::FromUtf8(folder + "/" + name + ".raw"));
    CDlgImportXYZ dialog;
    dialog.m_strPath = CString::FromUtf8(grid);
    dialog.m_nFormat = 3;
    CDlgImportXYZ::Target target;
    target.store = &store;
    target.raw = &raw;
    const int stored = dialog.ImportFile(target);
    raw.Close();
    store.ReleasePoints();
    std::filesystem::remove(grid);
    return stored == count;
}

}  // namespace bench
