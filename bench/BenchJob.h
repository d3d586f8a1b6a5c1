// A project's point table and raw-data log as the ASCII import leaves them,
// made by the import's own code in a process of its own (what it builds is
// not taken down in the benchmark's process): a grid of points, 1000 a row,
// 2.5 m apart, with feature codes.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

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

// The point table folder/name.dbf and the log folder/name.raw of `count`
// imported points; call it in a child process (InChildProcess).
inline bool MakeJob(const std::string& folder, const std::string& name, int count)
{
    BenchApp app;
    const std::string grid = folder + "/grid.csv";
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
