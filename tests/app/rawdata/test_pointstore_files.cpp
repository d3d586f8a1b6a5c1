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

}  // namespace
