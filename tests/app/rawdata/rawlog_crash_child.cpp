// The program the raw-log crash test kills: it stores points and logs each
// with its observation, and acknowledges each on its standard output once
// both are written. Arguments: project folder, 1 for an enciphered log, run
// number, number of points.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../project/ProjectTestApp.h"
#include "RawLogCrashRecords.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const std::string folder = argv[1];
    const int enciphered = std::atoi(argv[2]);
    const int run = std::atoi(argv[3]);
    const int count = std::atoi(argv[4]);

    ProjectTestApp app;
    CSvPnts store;
    app.points = &store;
    auto* group = new CgPointsKV(&TheLXDoc());
    store.SetPoints(group);
    if (group->OpenDatabase(CString::FromUtf8(folder + "/Job.dbf")) != 1)
        return 3;
    group->LoadAllPoints();

    CTDSRaw raw;
    raw.SetPointStore(&store);
    raw.SetEnciphered(enciphered);
    raw.SetFileName(CString::FromUtf8(folder + (enciphered ? "/Job.rae" : "/Job.raw")));
    const Pnt station = rawlog_crash::Station();
    for (int i = 0; i < count; ++i) {
        Pnt p = rawlog_crash::Point(run, i);
        if (store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0) != 1)
            return 4;
        raw.WriteStorePoint(p);
        raw.WriteSideShot(station, p, rawlog_crash::Observation(i));
        if (raw.GetHeldBackCount() != 0)
            return 5;
        const std::string ack = std::to_string(i) + "\n";
        if (::write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size()))
            return 6;
    }
    // Nothing of the application's is torn down: the test kills most runs,
    // and one that ends must end like them.
    std::fflush(nullptr);
    _exit(0);
}
