// The program the kill tests kill: it imports a coordinate file into a
// project's point table and raw-data log through the import's own code path,
// or stores every point of the log again (the raw-data editor's
// re-processing), and is killed in the middle. Arguments: the project
// folder, the project's name, the coordinate file, and optionally "import"
// (the default) or "reprocess". It prints the number stored when it is let
// finish.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../project/ProjectTestApp.h"
#include "app/points/DlgImportXYZ.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    const std::string mode = argc == 5 ? argv[4] : "import";
    const std::string folder = argv[1];
    const std::string name = argv[2];
    ProjectTestApp app;
    CSvPnts store;
    app.points = &store;
    auto* group = new CgPointsKV(&TheLXDoc());
    store.SetPoints(group);
    if (group->OpenDatabase(CString::FromUtf8(folder + "/" + name + ".dbf")) != 1)
        return 3;
    group->LoadAllPoints();
    CTDSRaw raw;
    raw.SetPointStore(&store);
    raw.SetFileName(CString::FromUtf8(folder + "/" + name + ".raw"));
    if (mode == "reprocess") {
        const int read = raw.ProcessFile(CTDSRaw::kStoreOverwrite, CString(), 1);
        std::printf("%d\n", store.GetPointCount());
        std::fflush(nullptr);
        _exit(read == 1 ? 0 : 1);
    }
    CDlgImportXYZ dialog;
    dialog.m_strPath = CString::FromUtf8(argv[3]);
    dialog.m_nFormat = 3;
    CDlgImportXYZ::Target target;
    target.store = &store;
    target.raw = &raw;
    const int stored = dialog.ImportFile(target);
    std::printf("%d\n", stored);
    // Nothing of the application's is torn down: a run that ends must end
    // like the ones that are killed.
    std::fflush(nullptr);
    _exit(0);
}
