// A deleted point's photo and figure nodes go with it, but reading the raw
// log again does not take them from a point stored again under the name.
#include <filesystem>
#include <functional>

#include "../core/StartedApp.h"
#include "../../nvtools/support/TempDir.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/Figures.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/StakingListKV.h"
#include "app/project/SurfacesKV.h"
#include "nvsurface/nvsurface.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/Pnt.h"

using kv::ui::test::Session;

namespace {

CString W(const std::string& s) { return CString::FromUtf8(s); }

// The document exists while the start-up project manager is shown; the
// body runs then, and the manager is left with Cancel.
void with_document(const std::function<void(CKestrovaDoc&)>& body)
{
    kvtest::ProgramFolder folder;
    kvtest::run_with_document(folder, [&](Session&, CKestrovaApp&, CKestrovaDoc& doc) { body(doc); });
}

TEST(PointStoreFiles, DeleteTakesThePhotoReprocessingLeavesALaterPointsPhoto)
{
    with_document([](CKestrovaDoc& doc) {
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        doc.GetProjectFiles()->SetProjectPath(W(dir.path()));
        CSvPnts store;
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        ASSERT_EQ(group->OpenDatabase(W(dir.file("Job1.dbf"))), 1);

        Pnt p;
        p.SetIdTxt(L"7");
        p.northing = p.easting = p.elevation = 1.0;
        ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        TempDir::write(dir.file("7.jpg"), "photo");
        ASSERT_EQ(store.DeletePoint(store.FindPoint(L"7"), 0), 1);
        EXPECT_FALSE(TempDir::exists(dir.file("7.jpg")));

        // Point 8 was stored, deleted and stored again, and has a photo and
        // a line to point 9 now.
        for (const wchar_t* name : {L"8", L"9"}) {
            Pnt q;
            q.SetIdTxt(name);
            q.northing = q.easting = q.elevation = 2.0 + name[0];
            ASSERT_EQ(store.StorePoint(&q, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        }
        CFigures& figures = *doc.GetFigures();
        ASSERT_EQ(figures.Open(&store), 1);
        Pnt p8, p9;
        store.ReadPoint(&p8, L"8");
        store.ReadPoint(&p9, L"9");
        FigInfo* line = figures.AddPoint(&p8, 2332, nullptr, nullptr, 0, 0);
        figures.AddPoint(&p9, 2332, nullptr, line, 0, 0);
        ASSERT_EQ(figures.CountNodes(line), 2);
        TempDir::write(dir.file("day.raw"),
                       "SP,PN8,N 1.0000,E 1.0000,EL0.0000,--OLD\n"
                       "DP,PN8\n"
                       "SP,PN8,N 2.0000,E 2.0000,EL0.0000,--NEW\n");
        TempDir::write(dir.file("8.jpg"), "photo");
        CTDSRaw reader;
        reader.SetPointStore(&store);
        ASSERT_EQ(reader.OpenAndProcess(W(dir.file("day.raw")), 3), 1);
        ASSERT_NE(store.FindPoint(L"8"), nullptr);
        EXPECT_EQ(store.FindPoint(L"8")->getCode(), CString(L"NEW"));
        EXPECT_TRUE(TempDir::exists(dir.file("8.jpg")));
        EXPECT_EQ(figures.CountNodes(figures.FindFigure(line->num)), 2);
        // Nor in the figure table: the figures come back whole.
        ASSERT_EQ(figures.Open(&store), 1);
        ASSERT_EQ(figures.GetFigureCount(), 1);
        EXPECT_EQ(figures.CountNodes(figures.GetFirstFigure()), 2);
        figures.DeleteAll();
        figures.GetFigureDB().DBClose();
        doc.GetProjectFiles()->SetProjectPath(CString());
    });
}

TEST(PointStoreFiles, PhotoFollowsARenameAndANameNeverReachesAnotherFolder)
{
    with_document([](CKestrovaDoc& doc) {
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string project = dir.file("Job1");
        std::filesystem::create_directories(project);
        doc.GetProjectFiles()->SetProjectPath(W(project));
        CSvPnts store;
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        ASSERT_EQ(group->OpenDatabase(W(project + "/Job1.dbf")), 1);
        for (const wchar_t* name : {L"A", L"B", L"../outside"}) {
            Pnt p;
            p.SetIdTxt(name);
            p.northing = p.easting = p.elevation = 1.0;
            ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        }
        TempDir::write(project + "/A.jpg", "photo of A");
        TempDir::write(project + "/B.jpg", "photo of B");
        ASSERT_EQ(store.RenamePoint(L"A", L"C"), 1);
        EXPECT_FALSE(TempDir::exists(project + "/A.jpg"));
        EXPECT_EQ(TempDir::read(project + "/C.jpg"), "photo of A");
        // A name whose old photo is still there does not take another's.
        TempDir::write(project + "/D.jpg", "left behind");
        ASSERT_EQ(store.RenamePoint(L"B", L"D"), 1);
        EXPECT_EQ(TempDir::read(project + "/D.jpg"), "left behind");
        EXPECT_EQ(TempDir::read(project + "/B.jpg"), "photo of B");

        // Deleting the point named ../outside leaves the file above the
        // project folder alone.
        TempDir::write(dir.file("outside.jpg"), "not the project's");
        ASSERT_EQ(store.DeletePoint(store.FindPoint(L"../outside"), 0), 1);
        EXPECT_TRUE(TempDir::exists(dir.file("outside.jpg")));
        doc.GetProjectFiles()->SetProjectPath(CString());
    });
}


// The application's own store keeps the built point-database surface and
// the staking list in step with what it stores and deletes.
TEST(PointStoreFiles, StoringAndDeletingKeepTheSurfaceAndStakingListInStep)
{
    kvtest::ProgramFolder folder;
    kvtest::run_with_document(folder, [&](Session&, CKestrovaApp& app, CKestrovaDoc& doc) {
    TempDir dir;
    CSvPnts* own = doc.GetPointStore();
    ASSERT_NE(own, nullptr);
    auto* group = new CgPointsKV(&TheLXDoc());
    own->SetPoints(group);
    ASSERT_EQ(group->OpenDatabase(W(dir.file("Own.dbf"))), 1);
    CgPointsKV* earlierActive = TheLXDoc().GetActivePoints();
    TheLXDoc().SetActivePoints(group);

    auto put = [&](const wchar_t* name, double n, double e, double z, const wchar_t* code, int role = 0) {
        Pnt p;
        p.SetIdTxt(name);
        p.northing = n;
        p.easting = e;
        p.elevation = z;
        p.SetDesc(code);
        return own->StorePoint(&p, 1, 1, role, 0, 0, 1, 0, 0, 1);
    };
    // Before any surface is current, storing touches none.
    ASSERT_EQ(put(L"1", 0.0, 0.0, 10.0, L"TOPO"), 1);
    ASSERT_EQ(put(L"2", 0.0, 100.0, 10.0, L"TOPO"), 1);
    ASSERT_EQ(put(L"3", 100.0, 0.0, 10.0, L"TOPO"), 1);

    SurfaceKV surface(nullptr);
    surface.setName(L"PointStoreTest");
    surface.setSourceType(kSurfaceFromPoints);
    surface.setFacesVisible();
    surface.AddUserSurface();
    ASSERT_EQ(surface.BuildFromPoints(nullptr), 1);
    surface.setSurfaceLoaded(true);
    app.SetActiveSurface(&surface);

    struct Stats {
        unsigned long points = 0;
        double maxN = 0.0;
    };
    auto stats = [&] {
        double minE, minN, minZ, maxE, maxZ;
        unsigned long triangles, breaks;
        float f[6];
        unsigned int mode;
        char text[80];
        Stats s;
        dmGetStats(surface.getNameChar(), &minE, &minN, &minZ, &maxE, &s.maxN, &maxZ, &s.points, &triangles,
                   &breaks, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], text, sizeof text, &mode);
        return s;
    };
    EXPECT_EQ(stats().points, 3u);

    // A new point joins the surface.
    ASSERT_EQ(put(L"4", 100.0, 100.0, 12.0, L"TOPO"), 1);
    EXPECT_EQ(stats().points, 4u);
    // Moved, with the same code or a new one: the surface is read as the
    // points now stand.
    ASSERT_EQ(put(L"4", 150.0, 100.0, 12.0, L"TOPO"), 1);
    EXPECT_DOUBLE_EQ(stats().maxN, 150.0);
    ASSERT_EQ(put(L"4", 160.0, 100.0, 12.0, L"KERB"), 1);
    EXPECT_DOUBLE_EQ(stats().maxN, 160.0);
    EXPECT_EQ(stats().points, 4u);
    // A store that asks for no surface update still leaves the surface
    // older than its points: it is built again before it is read.
    Pnt quiet;
    quiet.SetIdTxt(L"5");
    quiet.northing = quiet.easting = 50.0;
    quiet.elevation = 11.0;
    ASSERT_EQ(own->StorePoint(&quiet, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
    EXPECT_EQ(stats().points, 5u);

    // Deleting rebuilds it without the point.
    ASSERT_EQ(own->DeletePoint(own->FindPoint(L"4"), 0), 1);
    EXPECT_DOUBLE_EQ(stats().maxN, 100.0);
    EXPECT_EQ(stats().points, 4u);  // 1, 2, 3 and 5

    // A point to stake out goes on the staking list once.
    ASSERT_EQ(put(L"S1", 10.0, 10.0, 10.0, L"PEG", 2), 1);
    const int order = own->FindPoint(L"S1")->GetStakeOrder();
    EXPECT_GT(order, 0);
    ASSERT_EQ(put(L"S1", 11.0, 10.0, 10.0, L"PEG", 2), 1);
    EXPECT_EQ(own->FindPoint(L"S1")->GetStakeOrder(), order);
    ASSERT_EQ(put(L"S2", 20.0, 10.0, 10.0, L"PEG", 2), 1);
    EXPECT_GT(own->FindPoint(L"S2")->GetStakeOrder(), order);
    EXPECT_EQ(own->FindPoint(L"1")->GetStakeOrder(), 0);

    app.SetActiveSurface(nullptr);
    TheLXDoc().stakingList().ClearAll();
    TheLXDoc().SetActivePoints(earlierActive);
    own->ReleasePoints();
    });
}

}  // namespace
