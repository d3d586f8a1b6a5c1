// Regenerate the pictures: KV_UPDATE_PICTURES=1 ctest -R app_roads_test_surface_dialogs (in build/test), then
// look at every one.
//
// The surface manager, the volume dialog, the surface choice and settings
// and the surface tool bar through the test driver, against surfaces built
// in the surface library and written to surface files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../core/StartedApp.h"
#include "../mainframe/ProjectFrame.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/project/AlignmentKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/SurfacesKV.h"
#include "app/roads/RoadDialogAids.h"
#include "app/roads/SurfaceMgrDlg.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/roads/RoadStakeSetup.h"
#include "app/roads/SurfaceSelectDlg.h"
#include "app/roads/SurfaceSettingDlg.h"
#include "app/roads/SurfaceToolbar.h"
#include "app/roads/SurfaceVolumeDlg.h"
#include "app/staking/StkManager.h"
#include "draw/Canvas.h"
#include "nvsurface/nvsurface.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"
#include "ui/SegmentPnt.h"

using kv::ui::test::WindowDriver;
namespace fs = std::filesystem;

namespace {

void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

// A surface over [x0, x1] x [y0, y1] on an nx by ny lattice, z = f(x, y),
// built in the library under name.
void Build(const char* name, double x0, double y0, double x1, double y1, int nx, int ny,
           const std::function<double(double, double)>& f)
{
    ASSERT_EQ(dmAddListStart(name), 1);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double x = x0 + (x1 - x0) * i / (nx - 1), y = y0 + (y1 - y0) * j / (ny - 1);
            dmAddListPnt(x, y, f(x, y));
        }
    ASSERT_EQ(dmAddListEnd(), 1);
}

// The numbers of the report's lines, in order.
std::vector<double> ReportNumbers(const CString& report)
{
    std::vector<double> out;
    int start = 0;
    while (start < report.GetLength()) {
        int end = report.Find(L"\r\n", start);
        if (end < 0)
            end = report.GetLength();
        const CString line = report.Mid(start, end - start);
        const int colon = line.Find(L": ");
        if (colon >= 0)
            out.push_back(std::wcstod(line.Mid(colon + 2).GetString(), nullptr));
        start = end + 2;
    }
    return out;
}

struct SurfaceUi : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        manager = app().GetSurfaceMgrDlg();
        ASSERT_NE(manager, nullptr);
        manager->RemoveAllSets();
    }
    void TearDown() override
    {
        if (manager)
            manager->RemoveAllSets();
        if (CSurfaceVolumeDlg* volume = app().GetSurfaceVolumeDlg())
            volume->ClearBoundary(), volume->HideModeless();
        TheLXDoc().AlignmentGroups().DeleteAll();
        kv::draw::release_font_caches();
    }
    // A flat surface of elevation z written to file in the project folder.
    fs::path WriteFile(const char* file, const char* name, double z)
    {
        Build(name, 0, 0, 100, 100, 5, 5, [z](double, double) { return z; });
        const fs::path path = project.dir / file;
        EXPECT_EQ(dmWriteDMBfile(name, path.string().c_str(), name), 1);
        dmClearSurface(name);
        return path;
    }
    SurfacesKV* Set(const wchar_t* name)
    {
        Surfaces* set = nullptr;
        return TheLXDoc().SurfaceGroups().Lookup(name, set) ? dynamic_cast<SurfacesKV*>(set) : nullptr;
    }
    SurfaceKV* SurfaceIn(const wchar_t* setName, const wchar_t* name)
    {
        SurfacesKV* set = Set(setName);
        SurfaceKV* surface = nullptr;
        return set && set->surfaces().Lookup(name, surface) ? surface : nullptr;
    }
    WindowDriver ShowManager()
    {
        manager->ShowModeless(1);
        manager->RefreshSurfaceList();
        session().pump();
        return session().window(manager);
    }
    // Taps an item's image (or its label) in the manager's tree.
    void TapItem(HTREEITEM item, bool image)
    {
        CTreeCtrl& tree = manager->GetTree();
        CRect r;
        ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
        const int side = roads::sx(16);
        const int x = image ? r.left + 2 + side / 2 : r.left + side + 12;
        session().window(&tree).tap(x, r.CenterPoint().y);
    }
    // The second tap of a quick pair, as the screen reports it: a double
    // tap, then the release.
    void DoubleTapItem(HTREEITEM item, bool image)
    {
        CTreeCtrl& tree = manager->GetTree();
        CRect r;
        ASSERT_TRUE(tree.GetItemRect(item, &r, TRUE));
        const int side = roads::sx(16);
        const LPARAM at = MAKELPARAM(image ? r.left + 2 + side / 2 : r.left + side + 12, r.CenterPoint().y);
        ::PostMessage(tree.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessage(tree.m_hWnd, WM_LBUTTONUP, 0, at);
        ::PostMessage(tree.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        ::PostMessage(tree.m_hWnd, WM_LBUTTONUP, 0, at);
        session().pump();
    }
    std::vector<std::string> LayerLines()
    {
        EXPECT_EQ(app().GetDocument()->SaveProjectSettings(), 1);
        const std::string ini = kvtest::read_text(project.dir / "Site.ini");
        std::vector<std::string> out;
        bool in = false;
        std::size_t at = 0;
        while (at < ini.size()) {
            std::size_t end = ini.find('\n', at);
            if (end == std::string::npos)
                end = ini.size();
            std::string line = ini.substr(at, end - at);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] == '[')
                in = line == "[LAYERS]";
            else if (in && !line.empty())
                out.push_back(line);
            at = end + 1;
        }
        return out;
    }
    void Picture(CWnd& dialog, const char* name)
    {
        kv::screen::WindowSurfaces surfaces;
        InvalidateAll(dialog.m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(dialog.m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
    }

    // The design's LandXML file in the data folder: the TIN `surface` (in
    // the set `set` where one is given) of four points (pnts, "<P>"
    // elements) and two faces, after `before` (other elements of the file, a
    // road).
    void WriteDesign(const std::string& pnts, const std::string& before = std::string(),
                     const std::string& surface = "Design TIN", const std::string& set = std::string())
    {
        const std::string surfaces = set.empty() ? " <Surfaces>" : " <Surfaces name=\"" + set + "\">";
        kvtest::write_bytes(project.data / "design.xml",
                            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
                                        " <Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" "
                                        "volumeUnit=\"cubicMeter\" angularUnit=\"decimal degrees\" "
                                        "directionUnit=\"decimal degrees\"/></Units>\n") +
                                before + surfaces + "<Surface name=\"" + surface +
                                "\"><Definition surfType=\"TIN\"><Pnts>" + pnts +
                                "</Pnts><Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition></Surface></Surfaces>\n"
                                "</LandXML>\n");
    }
    // The corners of the 100 m square north and east of (n0, e0) as "<P>"
    // elements 1 to 4, anticlockwise from there, of the design's rise: 90,
    // 91, 92 and 91 m.
    static std::string RisingSquare(double n0, double e0)
    {
        char pnts[512];
        std::snprintf(pnts, sizeof pnts,
                      "<P id=\"1\">%.3f %.3f 90</P><P id=\"2\">%.3f %.3f 91</P><P id=\"3\">%.3f %.3f 92</P>"
                      "<P id=\"4\">%.3f %.3f 91</P>",
                      n0, e0, n0, e0 + 100, n0 + 100, e0 + 100, n0 + 100, e0);
        return pnts;
    }
    // The road "CL" up the middle of that square, northwards, as the
    // design's "<Alignments>" element.
    static std::string RoadUpTheSquare(double n0, double e0)
    {
        char road[256];
        std::snprintf(road, sizeof road,
                      " <Alignments name=\"Roads\"><Alignment name=\"CL\" length=\"100\" staStart=\"0\"><CoordGeom>"
                      "<Line><Start>%.3f %.3f</Start><End>%.3f %.3f</End></Line></CoordGeom></Alignment></Alignments>\n",
                      n0, e0 + 50, n0 + 100, e0 + 50);
        return road;
    }
    // The design file added as the background's LandXML layer, as the
    // surveyor picks it; the layers window closed again.
    void AddDesignLayer()
    {
        CBackGndMgrDlg* layers = app().GetBackGndMgrDlg();
        ASSERT_NE(layers, nullptr);
        ASSERT_GE(layers->ShowManager(1, 0, 0), 0);
        session().pump();
        session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"design.xml");
            b.click(IDOK);
        });
        ASSERT_EQ(layers->AddFile(2, 1), 1);
        session().window(layers).click(IDCANCEL);
    }
    // The TIN ticked in the manager: the settings file on the disk holds
    // `entry` now, before any close. Then the road "CL" staked to it, its
    // set-up kept as the road settings keep it.
    void TickAndStakeTo(SurfaceKV* tin, const char* entry)
    {
        ShowManager();
        HTREEITEM item = manager->FindSurfaceItem(tin);
        ASSERT_NE(item, nullptr);
        ASSERT_NO_FATAL_FAILURE(TapItem(item, true));
        ASSERT_TRUE(tin->getSurfaceLoaded());
        EXPECT_NE(kvtest::read_text(project.dir / "Site.ini").find(entry), std::string::npos)
            << kvtest::read_text(project.dir / "Site.ini");
        manager->HideModeless();
        AlignmentKV* cl = TheLXDoc().FindAlignment(L"CL");
        ASSERT_NE(cl, nullptr);
        cl->roadSurface = tin;
        cl->roadSurfaceFlag = 1;
        ASSERT_TRUE(RoadStakeSetup::Keep(*cl, CString(), 1));
    }

    CSurfaceMgrDlg* manager = nullptr;
};

}  // namespace

TEST_F(SurfaceUi, TappingASurfaceImageBuildsItAndAgainClearsIt)
{
    WriteFile("ground.dmb", "ground", 10.0);
    ASSERT_EQ(manager->OpenSetFile(L"ground.dmb", CString()), 1);
    SurfaceKV* ground = SurfaceIn(L"ground.dmb", L"ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->getSourceType(), kSurfaceFromFile);
    WindowDriver d = ShowManager();
    CTreeCtrl& tree = manager->GetTree();
    HTREEITEM setItem = manager->FindSetItem(Set(L"ground.dmb"));
    HTREEITEM item = manager->FindSurfaceItem(ground);
    ASSERT_NE(setItem, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree.GetItemText(setItem), CString(L"ground.dmb"));
    int image = -1, selected = -1;
    tree.GetItemImage(setItem, image, selected);
    EXPECT_EQ(image, CSurfaceMgrDlg::kImageSet);
    // Not built: offered nowhere.
    EXPECT_EQ(manager->GetSelectedSurface(0), nullptr);

    // A tap on the label selects without switching anything.
    TapItem(item, false);
    EXPECT_EQ(tree.GetSelectedItem(), item);
    EXPECT_EQ(ground->linesVisible() + ground->edgesVisible() + ground->facesVisible(), 0);
    EXPECT_FALSE(d.is_enabled(CSurfaceMgrDlg::IDC_SM_REMOVE));

    // A tap on the image switches all three on, builds the surface and
    // makes it the active surface; showing it chooses nothing for staking.
    TapItem(item, true);
    EXPECT_TRUE(ground->linesVisible() && ground->edgesVisible() && ground->facesVisible());
    EXPECT_TRUE(ground->getSurfaceLoaded());
    EXPECT_EQ(app().GetActiveSurface(), static_cast<Surface*>(ground));
    EXPECT_EQ(app().GetStkManager()->m_stakeToSurface, 0);
    double z = 0.0;
    EXPECT_EQ(dmGetZ("ground", 40.0, 60.0, &z), 1);
    EXPECT_NEAR(z, 10.0, 1e-9);
    tree.GetItemImage(item, image, selected);
    EXPECT_EQ(image, CSurfaceMgrDlg::kImageOn);
    tree.Expand(item, TVE_EXPAND);
    Picture(*manager, "surface_manager");

    // Two quick taps on the image come as a tap and a double tap: each
    // switches, so the surface is off and on again.
    DoubleTapItem(item, true);
    EXPECT_TRUE(ground->linesVisible() && ground->edgesVisible() && ground->facesVisible());
    EXPECT_TRUE(ground->getSurfaceLoaded());
    // A double tap on the built surface's name shows its statistics.
    CString text;
    session().on<CTextDlg>([&](WindowDriver& t) {
        text = dynamic_cast<CTextDlg*>(t.wnd())->GetText();
        t.click(IDCANCEL);
    });
    DoubleTapItem(item, false);
    CString statistics;
    ground->GetStatisticsText(statistics);
    EXPECT_FALSE(statistics.IsEmpty());
    EXPECT_EQ(text, statistics);
    // The double tap also folded the surface's displays away.
    tree.Expand(item, TVE_EXPAND);

    // One display off: the surface shows partly.
    TapItem(manager->FindDisplayItem(ground, CSurfaceMgrDlg::kDisplayEdges), true);
    EXPECT_FALSE(ground->edgesVisible());
    tree.GetItemImage(item, image, selected);
    EXPECT_EQ(image, CSurfaceMgrDlg::kImagePartly);
    tree.GetItemImage(manager->FindDisplayItem(ground, CSurfaceMgrDlg::kDisplayEdges), image, selected);
    EXPECT_EQ(image, CSurfaceMgrDlg::kImageOff);

    // The surface's image again: all off, no active surface, not built.
    TapItem(item, true);
    EXPECT_EQ(ground->linesVisible() + ground->edgesVisible() + ground->facesVisible(), 0);
    EXPECT_FALSE(ground->getSurfaceLoaded());
    EXPECT_EQ(app().GetActiveSurface(), nullptr);
    EXPECT_EQ(app().GetStkManager()->m_stakeToSurface, 0);
    CComboBox combo;
    combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), manager, 4242);
    CSurfaceMgrDlg::FillSurfaceCombo(&combo);
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_FALSE(combo.IsWindowEnabled());
    combo.DestroyWindow();

    // Cancel hides the manager.
    d.click(IDCANCEL);
    EXPECT_FALSE(::IsWindowVisible(manager->m_hWnd));
}

TEST_F(SurfaceUi, ExportWritesASurfaceFileThatOpensAsASet)
{
    WriteFile("ground.dmb", "ground", 12.5);
    ASSERT_EQ(manager->OpenSetFile(L"ground.dmb", CString()), 1);
    WindowDriver d = ShowManager();
    SurfaceKV* ground = SurfaceIn(L"ground.dmb", L"ground");
    HTREEITEM item = manager->FindSurfaceItem(ground);

    // Not built yet: export says so.
    CString told;
    manager->GetTree().SelectItem(item);
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(CSurfaceMgrDlg::IDC_SM_EXPORT);
    EXPECT_EQ(told, CString(CLoadStr(28791)));

    TapItem(item, true);
    manager->GetTree().SelectItem(item);
    // A name with " -" is refused.
    session().on<CPrompt>([](WindowDriver& p) {
        p.type(IDC_PROMPT_INPUT, L"top -1");
        p.click(IDOK);
    });
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(CSurfaceMgrDlg::IDC_SM_EXPORT);
    EXPECT_EQ(told, CString(CLoadStr(26562)));

    session().on<CPrompt>([](WindowDriver& p) {
        p.type(IDC_PROMPT_INPUT, L"finished");
        p.click(IDOK);
    });
    session().on<CFileBrowseKV>([](WindowDriver& b) {
        b.type(IDC_FB_NAME, L"copy.dmb");
        b.click(IDOK);
    });
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });  // the path written
    d.click(CSurfaceMgrDlg::IDC_SM_EXPORT);
    EXPECT_EQ(session().pending_handlers(), 0u);
    ASSERT_TRUE(fs::exists(project.dir / "copy.dmb"));

    // Opened from the data folder as a set of its own, under the typed name.
    fs::copy_file(project.dir / "copy.dmb", project.data / "copy.dmb", fs::copy_options::overwrite_existing);
    session().on<CFileBrowseKV>([](WindowDriver& b) {
        b.select_row(IDC_FB_LIST, L"copy.dmb");
        b.click(IDOK);
    });
    d.click(CSurfaceMgrDlg::IDC_SM_OPEN);
    SurfaceKV* copy = SurfaceIn(L"copy.dmb", L"finished");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(manager->FindSurfaceItem(copy), nullptr);
    EXPECT_EQ(fs::path(manager->m_surfaceFile.ToUtf8()), project.data / "copy.dmb");
    double z = 0.0;
    EXPECT_EQ(dmGetZ("finished", 50.0, 50.0, &z), 1);
    EXPECT_NEAR(z, 12.5, 1e-9);

    // A file that cannot be read adds no set.
    {
        std::FILE* f = std::fopen((project.data / "bad.dmb").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a surface", f);
        std::fclose(f);
    }
    const int sets = manager->GetSetCount();
    session().on<CFileBrowseKV>([](WindowDriver& b) {
        b.select_row(IDC_FB_LIST, L"bad.dmb");
        b.click(IDOK);
    });
    d.click(CSurfaceMgrDlg::IDC_SM_OPEN);
    EXPECT_EQ(manager->GetSetCount(), sets);
    EXPECT_EQ(Set(L"bad.dmb"), nullptr);

    // An open set whose file went bad meanwhile stays open: its surface is
    // still the one staked on.
    TapItem(manager->FindSurfaceItem(copy), true);
    fs::copy_file(project.data / "bad.dmb", project.data / "copy.dmb", fs::copy_options::overwrite_existing);
    EXPECT_EQ(manager->OpenSetFile(CString::FromUtf8((project.data / "copy.dmb").string()), CString()), 0);
    EXPECT_EQ(SurfaceIn(L"copy.dmb", L"finished"), copy);
    EXPECT_EQ(app().GetActiveSurface(), static_cast<Surface*>(copy));
}

// The surface of the project's points belongs to no file, yet ticked for the
// map it is as much in force: it is shown and built again when the project
// is opened, and one not ticked leaves no entry.
TEST_F(SurfaceUi, TheProjectPointsSurfaceTickedComesBackWithTheProject)
{
    // The scene a project opening builds (the fixture emptied the sets).
    TheLXDoc().BuildScene(0);
    SurfaceKV* points = SurfaceIn(L"User Surfaces", L"Point Database");
    ASSERT_NE(points, nullptr);
    for (const auto& line : LayerLines())
        EXPECT_EQ(line.rfind("UserSurfaces=", 0), std::string::npos) << line;

    int id = 1;
    for (double n : {5000.0, 5050.0, 5100.0})
        for (double e : {1000.0, 1050.0})
            ASSERT_EQ(project.store_point(std::to_wstring(id++).c_str(), n, e, 100.0 + (n - 5000.0) / 50.0), 1);
    points->setEdgesVisible();
    points->setFacesVisible();
    const std::vector<std::string> kept = LayerLines();
    EXPECT_NE(std::find(kept.begin(), kept.end(), "UserSurfaces=,Point Database:6"), kept.end())
        << ::testing::PrintToString(kept);

    points->resetEdgesVisible();
    points->resetFacesVisible();
    ASSERT_EQ(app().GetDocument()->LoadProjectSettings(1), 1);
    EXPECT_TRUE(points->edgesVisible() && points->facesVisible());
    EXPECT_FALSE(points->linesVisible());
    EXPECT_TRUE(points->getSurfaceLoaded());
    points->resetEdgesVisible();
    points->resetFacesVisible();
}

// A surveyor takes the design's LandXML layer out and brings it back (with
// its TIN), then ticks the TIN and the surface of the project's points and
// asks for the volume between them. The layer's removal must leave the
// project's points in force: the points' surface is theirs, not nothing.
TEST_F(SurfaceUi, AVolumeRightAfterTickingAfterTheLandXmlLayerCameBack)
{
    TheLXDoc().BuildScene(0);
    SurfaceKV* points = SurfaceIn(L"User Surfaces", L"Point Database");
    ASSERT_NE(points, nullptr);
    // Ground rising 2 m over the 100 m square eastwards, at grid size.
    const double n0 = 5431200.0, e0 = 612400.0;
    int id = 1;
    for (double dn : {0.0, 50.0, 100.0})
        for (double de : {0.0, 50.0, 100.0})
            ASSERT_EQ(project.store_point(std::to_wstring(id++).c_str(), n0 + dn, e0 + de, 100.0 + 0.02 * de), 1);
    // The design: level at 90 on the same square, two faces.
    char pnts[512];
    std::snprintf(pnts, sizeof pnts,
                  "<P id=\"1\">%.3f %.3f 90</P><P id=\"2\">%.3f %.3f 90</P><P id=\"3\">%.3f %.3f 90</P>"
                  "<P id=\"4\">%.3f %.3f 90</P>",
                  n0, e0, n0, e0 + 100, n0 + 100, e0 + 100, n0 + 100, e0);
    WriteDesign(pnts);

    CBackGndMgrDlg* layers = app().GetBackGndMgrDlg();
    ASSERT_NE(layers, nullptr);
    ASSERT_GE(layers->ShowManager(1, 0, 0), 0);
    session().pump();
    WindowDriver bg = session().window(layers);
    auto addLayer = [&] {
        session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"design.xml");
            b.click(IDOK);
        });
        ASSERT_EQ(layers->AddFile(2, 1), 1);
        EXPECT_EQ(session().pending_handlers(), 0u);
    };
    ASSERT_NO_FATAL_FAILURE(addLayer());
    RecTree* file = layers->FindRecord(CBackGndMgrDlg::LayerKindLandXmlFile);
    ASSERT_NE(file, nullptr);
    layers->GetTree().SelectItem(file->item);
    bg.click(CBackGndMgrDlg::IDC_BG_REMOVE);
    ASSERT_EQ(layers->FindRecord(CBackGndMgrDlg::LayerKindLandXmlFile), nullptr);
    // The project's points are still the job's.
    EXPECT_NE(TheLXDoc().GetActivePoints(), nullptr);
    EXPECT_NE(TheLXDoc().FindPoint(L"5"), nullptr);
    ASSERT_NO_FATAL_FAILURE(addLayer());
    bg.click(IDCANCEL);
    SurfaceKV* tin = SurfaceIn(L"LandXML Surfaces", L"Design TIN");
    ASSERT_NE(tin, nullptr);

    // Ticked in either order, the volume is computed at once.
    const struct {
        const char* what;
        SurfaceKV* firstTicked;
        SurfaceKV* lastTicked;
        double cut, fill;  // the last ticked against the first
    } cases[] = {
        // 100 x 100 at a mean height of 101 above the design's 90.
        {"the points' surface ticked last", tin, points, 110000.0, 0.0},
        {"the TIN ticked last", points, tin, 0.0, 110000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowDriver d = ShowManager();
        for (SurfaceKV* s : {c.firstTicked, c.lastTicked}) {
            if (s->linesVisible() + s->edgesVisible() + s->facesVisible() > 0)
                TapItem(manager->FindSurfaceItem(s), true);  // off first: ticked anew
            TapItem(manager->FindSurfaceItem(s), true);
            ASSERT_TRUE(s->getSurfaceLoaded());
        }
        d.click(CSurfaceMgrDlg::IDC_SM_VOLUME);
        CSurfaceVolumeDlg* volume = app().GetSurfaceVolumeDlg();
        WindowDriver v = session().window(volume);
        EXPECT_EQ(v.selected_text(CSurfaceVolumeDlg::IDC_SV_SURFACE_LIST), c.lastTicked->getName());
        v.click(CSurfaceVolumeDlg::IDC_SV_TO_SURFACE);
        EXPECT_EQ(v.selected_text(CSurfaceVolumeDlg::IDC_SV_COMPARE_LIST), c.firstTicked->getName());
        // The report, or the message that the volume could not be computed.
        CString refused;
        session().on<CXGDialog>([&](WindowDriver& t) {
            if (dynamic_cast<CPrompt*>(t.wnd()))
                refused = t.text(IDC_PROMPT_MESSAGE);
            t.click(IDCANCEL);
        });
        v.click(IDOK);
        EXPECT_TRUE(refused.IsEmpty()) << refused.ToUtf8();
        const std::vector<double> n = ReportNumbers(volume->GetReport());
        ASSERT_EQ(n.size(), 7u) << volume->GetReport().ToUtf8();
        EXPECT_NEAR(n[2], c.cut, 0.01);
        EXPECT_NEAR(n[3], c.fill, 0.01);
        EXPECT_NEAR(n[6], 10000.0, 0.001);
        v.click(IDCANCEL);
    }
}

// A road staked to the TIN of its design's LandXML layer: the TIN ticked in
// the surface sets is in the project's settings at once (a kill finds it
// there), and with the project opened again the TIN is shown and built, the
// road's kept set-up stakes to it and its settings list it.
TEST_F(SurfaceUi, AJobSurfaceTickedAndTheRoadStakedToItComeBackWithTheProject)
{
    TheLXDoc().BuildScene(0);
    const double n0 = 7391200.0, e0 = 612400.0;
    WriteDesign(RisingSquare(n0, e0), RoadUpTheSquare(n0, e0));
    ASSERT_NO_FATAL_FAILURE(AddDesignLayer());
    SurfaceKV* tin = SurfaceIn(L"LandXML Surfaces", L"Design TIN");
    ASSERT_NE(tin, nullptr);

    ASSERT_NO_FATAL_FAILURE(TickAndStakeTo(tin, "JobSurfaces=LandXML Surfaces,Design TIN:7"));

    // The project opened again, as a restart opens it.
    session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    ASSERT_NE(app().OpenDocumentFile(kvtest::W(project.dir)), nullptr);
    session().pump();
    tin = SurfaceIn(L"LandXML Surfaces", L"Design TIN");
    ASSERT_NE(tin, nullptr);
    EXPECT_TRUE(tin->linesVisible() && tin->edgesVisible() && tin->facesVisible());
    EXPECT_TRUE(tin->getSurfaceLoaded());
    AlignmentKV* cl = TheLXDoc().FindAlignment(L"CL");
    ASSERT_NE(cl, nullptr);
    ASSERT_EQ(RoadStakeSetup::Restore(*cl), 1);
    EXPECT_EQ(cl->roadSurfaceFlag, 1);
    EXPECT_EQ(cl->roadSurface, tin);
    CComboBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), frame(), 9001));
    CSurfaceMgrDlg::FillSurfaceCombo(&list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(reinterpret_cast<Surface*>(list.GetItemData(0)), tin);
    list.DestroyWindow();
}

// A LandXML layer whose surface set is named "Ground" and holds a "Pad 7.5"
// TIN, then a surface file's "Pad 7.5", which takes "Pad 7.5 (2)"; the TIN
// ticked and a road staked to it. At the project's next opening the file is
// read before the layer; yet each surface has the name it had, the TIN is
// shown and built again (kept by its set's key, not the set's name), and the
// road stakes to the TIN, not to the surface that would take its name.
TEST_F(SurfaceUi, CollidingNamesAndANamedSetComeBackAsTheyWereWhateverTheOrder)
{
    TheLXDoc().BuildScene(0);
    WriteFile("pad.dmb", "Pad 7.5", 10.0);
    const double n0 = 7391200.0, e0 = 612400.0;
    WriteDesign(RisingSquare(n0, e0), RoadUpTheSquare(n0, e0), "Pad 7.5", "Ground");
    ASSERT_NO_FATAL_FAILURE(AddDesignLayer());
    // The file's surface renamed, and told.
    CString renamed;
    session().on<CPrompt>([&](WindowDriver& d) {
        renamed = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    ASSERT_EQ(manager->OpenSetFile(L"pad.dmb", CString()), 1);
    EXPECT_NE(renamed.Find(L"Pad 7.5 (2)"), -1) << renamed.ToUtf8();
    SurfaceKV* tin = SurfaceIn(L"LandXML Surfaces", L"Pad 7.5");
    SurfaceKV* pad = SurfaceIn(L"pad.dmb", L"Pad 7.5 (2)");
    ASSERT_NE(tin, nullptr);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(tin->getName(), CString(L"Pad 7.5"));

    // Kept by the set's key and the surface's name in its file.
    ASSERT_NO_FATAL_FAILURE(TickAndStakeTo(tin, "JobSurfaces=LandXML Surfaces,Pad 7.5:7"));

    // Opened again: the file is read before the layer, and its surface is
    // told under the name it had.
    session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    renamed.Empty();
    session().on<CPrompt>([&](WindowDriver& d) {
        renamed = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    ASSERT_NE(app().OpenDocumentFile(kvtest::W(project.dir)), nullptr);
    session().pump();
    EXPECT_NE(renamed.Find(L"Pad 7.5 (2)"), -1) << renamed.ToUtf8();
    tin = SurfaceIn(L"LandXML Surfaces", L"Pad 7.5");
    ASSERT_NE(tin, nullptr);
    EXPECT_EQ(tin->getName(), CString(L"Pad 7.5"));
    EXPECT_TRUE(tin->getSurfaceLoaded());
    pad = SurfaceIn(L"pad.dmb", L"Pad 7.5 (2)");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getName(), CString(L"Pad 7.5 (2)"));
    // The name answers with the TIN, 90 to 92 where the file's is 10.
    double z = 0;
    ASSERT_EQ(dmGetZ(tin->getNameChar(), e0 + 50, n0 + 25, &z), 1);
    EXPECT_GT(z, 89.0);
    AlignmentKV* cl = TheLXDoc().FindAlignment(L"CL");
    ASSERT_NE(cl, nullptr);
    ASSERT_EQ(RoadStakeSetup::Restore(*cl), 1);
    EXPECT_EQ(cl->roadSurfaceFlag, 1);
    EXPECT_EQ(cl->roadSurface, tin);
}

TEST_F(SurfaceUi, ProjectSettingsKeepEachOpenedFile)
{
    // No file: no surface entries.
    EXPECT_TRUE(manager->GetSetFileName(0).IsEmpty());
    EXPECT_TRUE(manager->GetSetConfig(0).IsEmpty());
    EXPECT_TRUE(LayerLines().empty());

    WriteFile("a.dmb", "a", 1.0);
    WriteFile("b.dmb", "b", 2.0);
    ASSERT_EQ(manager->OpenSetFile(L"a.dmb", CString()), 1);
    std::vector<std::string> one = LayerLines();
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0], "File00=a.dmb");
    // The leading figure is the set's text display: a set opened under the
    // job's surface collection starts with everything shown.
    EXPECT_EQ(one[1], "Conf00=1,a.dmb");

    // Two files: each is remembered by its own path.
    ASSERT_EQ(manager->OpenSetFile(L"b.dmb", CString()), 1);
    std::vector<std::string> two = LayerLines();
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two[0], "File00=a.dmb");
    EXPECT_EQ(two[2], "File01=b.dmb");
    EXPECT_EQ(two[1].substr(0, 7), "Conf00=");
    EXPECT_NE(two[1].find(",a.dmb"), std::string::npos);
    EXPECT_NE(two[1].find(",b.dmb"), std::string::npos);

    // Read back: both sets again; closing the project empties everything.
    manager->RemoveAllSets();
    EXPECT_EQ(manager->GetSetCount(), 0);
    ASSERT_EQ(app().GetDocument()->LoadProjectSettings(1), 1);
    EXPECT_NE(Set(L"a.dmb"), nullptr);
    EXPECT_NE(Set(L"b.dmb"), nullptr);
    EXPECT_EQ(manager->GetSetFileName(1), CString(L"b.dmb"));

    // A surface shown when the project is saved is shown and built again
    // when it is opened; one not shown stays off.
    SurfaceKV* b = SurfaceIn(L"b.dmb", L"b");
    ASSERT_NE(b, nullptr);
    b->setLinesVisible();
    b->setFacesVisible();
    std::vector<std::string> shown = LayerLines();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NE(shown[3].find(",b:5"), std::string::npos) << shown[3];
    EXPECT_EQ(shown[1].find(":"), std::string::npos) << shown[1];
    manager->RemoveAllSets();
    ASSERT_EQ(app().GetDocument()->LoadProjectSettings(1), 1);
    b = SurfaceIn(L"b.dmb", L"b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->linesVisible() && b->facesVisible());
    EXPECT_FALSE(b->edgesVisible());
    EXPECT_TRUE(b->getSurfaceLoaded());
    SurfaceKV* a = SurfaceIn(L"a.dmb", L"a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->linesVisible() + a->edgesVisible() + a->facesVisible(), 0);
    // A file that went meanwhile is not re-read and not written again.
    manager->RemoveAllSets();
    fs::remove(project.dir / "b.dmb");
    ASSERT_EQ(app().GetDocument()->LoadProjectSettings(1), 1);
    EXPECT_EQ(Set(L"b.dmb"), nullptr);
    EXPECT_TRUE(manager->GetSetFileName(1).IsEmpty());
}

TEST_F(SurfaceUi, RemoveTakesOutTheSelectedSetAndForgetsItsSurfaces)
{
    WriteFile("a.dmb", "a", 1.0);
    WriteFile("b.dmb", "b", 2.0);
    ASSERT_EQ(manager->OpenSetFile(L"a.dmb", CString()), 1);
    ASSERT_EQ(manager->OpenSetFile(L"b.dmb", CString()), 1);
    WindowDriver d = ShowManager();
    SurfaceKV* b = SurfaceIn(L"b.dmb", L"b");
    TapItem(manager->FindSurfaceItem(b), true);
    ASSERT_EQ(app().GetActiveSurface(), static_cast<Surface*>(b));
    // A road staked against it.
    auto* group = new Alignments(&TheLXDoc().AlignmentGroups());
    group->setName(L"Site");
    TheLXDoc().AlignmentGroups().SetAt(L"Site", group);
    auto* road = new AlignmentKV(group);
    road->InitNew(group, L"CL");
    road->roadSurface = b;
    road->roadSurfaceFlag = 1;

    // Only a file set can be removed: not a surface, not without a choice.
    manager->GetTree().SelectItem(nullptr);
    TapItem(manager->FindSurfaceItem(b), false);
    EXPECT_FALSE(d.is_enabled(CSurfaceMgrDlg::IDC_SM_REMOVE));

    // The second set selected: it goes, the first stays.
    TapItem(manager->FindSetItem(Set(L"b.dmb")), false);
    EXPECT_TRUE(d.is_enabled(CSurfaceMgrDlg::IDC_SM_REMOVE));
    d.click(CSurfaceMgrDlg::IDC_SM_REMOVE);
    EXPECT_EQ(Set(L"b.dmb"), nullptr);
    EXPECT_NE(Set(L"a.dmb"), nullptr);
    EXPECT_EQ(manager->FindSetItem(Set(L"a.dmb")) != nullptr, true);
    int roots = 0;
    for (HTREEITEM i = manager->GetTree().GetRootItem(); i; i = manager->GetTree().GetNextSiblingItem(i))
        ++roots;
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(app().GetActiveSurface(), nullptr);
    EXPECT_EQ(road->roadSurface, nullptr);
    EXPECT_EQ(road->roadSurfaceFlag, 0);
    double z = 0.0;
    EXPECT_EQ(dmGetZ("b", 50.0, 50.0, &z), 0);
    EXPECT_EQ(manager->GetSetFileName(0), CString(L"a.dmb"));
    EXPECT_TRUE(manager->GetSetFileName(1).IsEmpty());
}

TEST_F(SurfaceUi, RemovingTheJobsLandXmlSurfacesLeavesNoTreeItemOrStakingOnThem)
{
    WriteFile("a.dmb", "a", 1.0);
    ASSERT_EQ(manager->OpenSetFile(L"a.dmb", CString()), 1);
    SurfacesKV* fileSet = Set(L"a.dmb");
    ASSERT_NE(fileSet, nullptr);
    // A set that mixes a surface read from the job file with one of a file.
    auto* mixed = new SurfacesKV(&TheLXDoc().SurfaceGroups());
    mixed->setName(L"Mixed");
    TheLXDoc().SurfaceGroups().SetAt(L"Mixed", mixed);
    auto* fromJob = new SurfaceKV(mixed);
    fromJob->setName(L"Ground");
    fromJob->setSourceType(kSurfaceFromLandXML);
    mixed->surfaces().SetAt(L"Ground", fromJob);
    auto* kept = new SurfaceKV(mixed);
    kept->setName(L"Design");
    kept->setSourceType(kSurfaceFromFile);
    mixed->surfaces().SetAt(L"Design", kept);

    ShowManager();
    ASSERT_NE(manager->FindSurfaceItem(fromJob), nullptr);
    app().SetActiveSurface(fromJob);
    app().GetStkManager()->m_stakeToSurface = 1;

    // The LandXML background layer removed while the manager is open.
    TheLXDoc().ResetCollections();
    session().pump();
    EXPECT_EQ(app().GetActiveSurface(), nullptr);
    EXPECT_EQ(app().GetStkManager()->m_stakeToSurface, 0);
    ASSERT_EQ(Set(L"Mixed"), mixed);
    EXPECT_EQ(SurfaceIn(L"Mixed", L"Ground"), nullptr);
    EXPECT_EQ(SurfaceIn(L"Mixed", L"Design"), kept);
    // The open tree shows what is left and only that; a tap and a refresh
    // touch no surface that went.
    EXPECT_NE(manager->FindSurfaceItem(kept), nullptr);
    EXPECT_NE(manager->FindSetItem(fileSet), nullptr);
    for (HTREEITEM set = manager->GetTree().GetRootItem(); set; set = manager->GetTree().GetNextSiblingItem(set))
        for (HTREEITEM i = manager->GetTree().GetChildItem(set); i; i = manager->GetTree().GetNextSiblingItem(i))
            EXPECT_NE(manager->GetTree().GetItemText(i), CString(L"Ground"));
    manager->RefreshSurfaceList();
    SurfaceKV* a = SurfaceIn(L"a.dmb", L"a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(manager->TapImage(manager->FindDisplayItem(a, CSurfaceMgrDlg::kDisplayEdges)), 1);
    EXPECT_TRUE(a->edgesVisible());
}

namespace {

// A built surface of a set of the job's, as the manager would hold it.
SurfaceKV* AddBuilt(SurfacesKV* set, const char* name)
{
    auto* surface = new SurfaceKV(set);
    surface->setName(CString::FromUtf8(name));
    surface->setSourceType(kSurfaceFromFile);
    surface->setSurfaceLoaded(true);
    set->surfaces().SetAt(surface->getName(), surface);
    return surface;
}

struct VolumeCase {
    const char* what;
    const char* first;
    const char* second;  // null: against the elevation
    const wchar_t* elevation;
    double cut, fill, area;
};

}  // namespace

TEST_F(SurfaceUi, VolumesAgainstPrismsWholeAndInsideAFigure)
{
    // Planes over 100 x 100 squares: the volumes are prisms.
    Build("flat", 0, 0, 100, 100, 9, 7, [](double, double) { return 10.0; });
    Build("slope", 0, 0, 100, 100, 9, 7, [](double x, double) { return 10.0 + 0.1 * x; });
    Build("design", 50, 0, 150, 100, 6, 4, [](double x, double) { return 6.0 + 0.05 * x; });
    auto* set = new SurfacesKV(&TheLXDoc().SurfaceGroups());
    set->setName(L"Test");
    TheLXDoc().SurfaceGroups().SetAt(L"Test", set);
    SurfaceKV* flat = AddBuilt(set, "flat");
    AddBuilt(set, "slope");
    AddBuilt(set, "design");
    app().SetActiveSurface(flat);

    CSurfaceVolumeDlg* volume = app().GetSurfaceVolumeDlg();
    ASSERT_NE(volume, nullptr);
    volume->ShowModeless(1);
    volume->RefreshSurfaceLists();
    session().pump();
    WindowDriver d = session().window(volume);
    // The active surface chosen; never compared with itself.
    EXPECT_EQ(d.selected_text(CSurfaceVolumeDlg::IDC_SV_SURFACE_LIST), CString(L"flat"));
    EXPECT_TRUE(d.is_enabled(CSurfaceVolumeDlg::IDC_SV_TO_SURFACE));
    EXPECT_TRUE(d.is_checked(CSurfaceVolumeDlg::IDC_SV_TO_ELEVATION));
    EXPECT_FALSE(d.is_enabled(CSurfaceVolumeDlg::IDC_SV_COMPARE_LIST));
    Picture(*volume, "surface_volume");

    const VolumeCase cases[] = {
        {"flat above 8", "flat", nullptr, L"8", 20000.0, 0.0, 10000.0},
        {"tilted across 12", "slope", nullptr, L"12", 32000.0, 2000.0, 10000.0},
        {"two planes overlapping in part", "flat", "design", L"0", 2250.0, 1000.0, 5000.0},
        {"the other way round", "design", "flat", L"0", 1000.0, 2250.0, 5000.0},
    };
    const fs::path history = project.dir / "CogoCalcs.txt";
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.what);
        d.choose(CSurfaceVolumeDlg::IDC_SV_SURFACE_LIST, CString::FromUtf8(c.first));
        if (c.second) {
            d.click(CSurfaceVolumeDlg::IDC_SV_TO_SURFACE);
            d.choose(CSurfaceVolumeDlg::IDC_SV_COMPARE_LIST, CString::FromUtf8(c.second));
        } else {
            d.click(CSurfaceVolumeDlg::IDC_SV_TO_ELEVATION);
            d.type(CSurfaceVolumeDlg::IDC_SV_ELEVATION, c.elevation);
            d.click(CSurfaceVolumeDlg::IDC_SV_USE_BOUNDARY);  // the entry loses the focus
            d.click(CSurfaceVolumeDlg::IDC_SV_USE_BOUNDARY);
        }
        CString shown;
        session().on<CTextDlg>([&](WindowDriver& t) {
            shown = t.text(IDC_TEXT_FIELD);
            t.click(IDCANCEL);
        });
        d.click(IDOK);
        const std::vector<double> n = ReportNumbers(volume->GetReport());
        ASSERT_EQ(n.size(), 7u) << volume->GetReport().ToUtf8();
        EXPECT_NEAR(n[2], c.cut, 0.01);
        EXPECT_NEAR(n[3], c.fill, 0.01);
        EXPECT_NEAR(n[4], c.cut - c.fill, 0.01);
        EXPECT_NEAR(n[5], (c.cut - c.fill) / c.area, 0.001);
        EXPECT_NEAR(n[6], c.area, 0.01);
        EXPECT_FALSE(shown.IsEmpty());
        if (!c.second) {
            EXPECT_NEAR(n[1], std::wcstod(c.elevation, nullptr), 1e-9);
        }
    }
    // Every report went to the COGO history.
    const std::string text = kvtest::read_text(history);
    std::size_t reports = 0;
    for (std::size_t at = text.find("Volume Calculation"); at != std::string::npos;
         at = text.find("Volume Calculation", at + 1))
        ++reports;
    EXPECT_EQ(reports, 4u);

    // Inside a boundary: checked with none picked, the surveyor is told.
    d.click(CSurfaceVolumeDlg::IDC_SV_TO_ELEVATION);
    d.choose(CSurfaceVolumeDlg::IDC_SV_SURFACE_LIST, L"flat");
    d.type(CSurfaceVolumeDlg::IDC_SV_ELEVATION, L"8");
    d.click(CSurfaceVolumeDlg::IDC_SV_USE_BOUNDARY);
    EXPECT_TRUE(d.is_enabled(CSurfaceVolumeDlg::IDC_SV_DEFINE_AREA));
    CString told;
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(IDOK);
    EXPECT_EQ(told, CString(CLoadStr(26647)));

    // Define Volume Area: the surface tool bar takes a five-node figure,
    // picked by its middle node.
    d.click(CSurfaceVolumeDlg::IDC_SV_DEFINE_AREA);
    EXPECT_FALSE(::IsWindowVisible(volume->m_hWnd));
    auto* bar = dynamic_cast<CSurfaceToolbar*>(frame()->GetBar(CMainFrame::BarSurface));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->IsInitialised(), 1);
    const double corners[5][2] = {{10, 10}, {90, 10}, {90, 60}, {50, 90}, {10, 60}};
    SegmentPnt nodes[5];
    for (int i = 0; i < 5; ++i) {
        nodes[i].InitSegmentPnt();
        nodes[i].type = SegmentPnt::kLine;
        nodes[i].pnt.easting = corners[i][0];
        nodes[i].pnt.northing = corners[i][1];
        nodes[i].pnt.elevation = 0.0;
        nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
        nodes[i].next = i < 4 ? &nodes[i + 1] : nullptr;
    }
    bar->InputCallback(2382, &nodes[2], 0, 0);
    ASSERT_EQ(volume->GetBoundaryCount(), 5);
    EXPECT_NEAR(volume->GetBoundaryVertex(1)->easting, 10.0, 1e-12);
    bar->SendMessage(WM_COMMAND, CSurfaceToolbar::IDC_ST_RETURN, 0);
    session().pump();
    EXPECT_TRUE(::IsWindowVisible(volume->m_hWnd));
    session().on<CTextDlg>([](WindowDriver& t) { t.click(IDCANCEL); });
    d.click(IDOK);
    // 80 x 50 and a triangle of 80 by 30 on top: 5200, two deep.
    const std::vector<double> n = ReportNumbers(volume->GetReport());
    ASSERT_EQ(n.size(), 7u);
    EXPECT_NEAR(n[2], 10400.0, 0.01);
    EXPECT_NEAR(n[3], 0.0, 0.01);
    EXPECT_NEAR(n[6], 5200.0, 0.01);

    // An arc node is skipped with a message; the rest stay.
    nodes[3].type = SegmentPnt::kArc1;
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    bar->InputCallback(2382, &nodes[0], 0, 0);
    EXPECT_EQ(told, CString(CLoadStr(15080)));
    EXPECT_EQ(volume->GetBoundaryCount(), 4);

    // Cancel gives the manager back; the surface chosen stays active.
    d.click(IDCANCEL);
    EXPECT_FALSE(::IsWindowVisible(volume->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(manager->m_hWnd));
    EXPECT_EQ(app().GetActiveSurface(), static_cast<Surface*>(flat));
}

// A volume that cannot be computed says why, naming the surface at fault:
// one whose every point lies below the lowest elevation taken sends the
// surveyor to that setting; two that share no ground say so; one shown as
// built that the library no longer holds says it is not built.
TEST_F(SurfaceUi, AVolumeThatCannotBeComputedSaysWhy)
{
    const double n0 = 5431200.0, e0 = 612400.0;
    // The lowest elevation taken as Surface Settings sets it; 25 points at
    // -90 m are all left out.
    app().SetMinZ(-80.0);
    struct Unset {
        ~Unset() { dmSetMinZ(dmUnsetElevation); }
    } unset;
    Build("Pit 1.5", e0, n0, e0 + 100, n0 + 100, 5, 5, [](double, double) { return -90.0; });
    Build("Pad North", e0, n0, e0 + 100, n0 + 100, 5, 5, [](double, double) { return 12.0; });
    Build("Pad South", e0, n0 - 500, e0 + 100, n0 - 400, 5, 5, [](double, double) { return 10.0; });
    auto* set = new SurfacesKV(&TheLXDoc().SurfaceGroups());
    set->setName(L"Test");
    TheLXDoc().SurfaceGroups().SetAt(L"Test", set);
    AddBuilt(set, "Pit 1.5");
    AddBuilt(set, "Pad North");
    AddBuilt(set, "Pad South");
    AddBuilt(set, "Gone");  // shown as built; the library holds no such surface

    CSurfaceVolumeDlg* volume = app().GetSurfaceVolumeDlg();
    ASSERT_NE(volume, nullptr);
    volume->ShowModeless(1);
    volume->RefreshSurfaceLists();
    session().pump();
    WindowDriver d = session().window(volume);
    auto text = [](UINT id, const CString& name, const CString& why) {
        CString reason, whole;
        reason.Format(CString(CLoadStr(id)).GetString(), name.GetString());
        whole.Format(CString(CLoadStr(29805)).GetString(), name.GetString(), (why.IsEmpty() ? reason : why).GetString());
        return whole;
    };
    CString belowWhy;
    belowWhy.Format(CString(CLoadStr(29812)).GetString(), L"Pit 1.5", 25, L"-80.000m");
    const struct {
        const char* what;
        const wchar_t *first, *second;  // second null: against an elevation
        CString told;
    } cases[] = {
        {"every point below the lowest elevation", L"Pit 1.5", nullptr, text(0, L"Pit 1.5", belowWhy)},
        {"the same as the second surface", L"Pad North", L"Pit 1.5", [&] {
             CString whole;
             whole.Format(CString(CLoadStr(29805)).GetString(), L"Pad North", belowWhy.GetString());
             return whole;
         }()},
        {"no ground in common", L"Pad North", L"Pad South", text(29808, L"Pad North", CString())},
        {"no longer in the library", L"Gone", nullptr, text(29806, L"Gone", CString())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d.choose(CSurfaceVolumeDlg::IDC_SV_SURFACE_LIST, c.first);
        if (c.second) {
            d.click(CSurfaceVolumeDlg::IDC_SV_TO_SURFACE);
            d.choose(CSurfaceVolumeDlg::IDC_SV_COMPARE_LIST, c.second);
        } else {
            d.click(CSurfaceVolumeDlg::IDC_SV_TO_ELEVATION);
        }
        CString told;
        session().on<CPrompt>([&](WindowDriver& p) {
            told = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
        EXPECT_EQ(session().pending_handlers(), 0u);
        EXPECT_EQ(told, c.told) << told.ToUtf8();
    }
    d.click(IDCANCEL);
}

TEST_F(SurfaceUi, SelectionNeedsABuiltSurface)
{
    // None built: the list is empty and disabled, OK is refused.
    CString told;
    int refused = 0;
    session().on<CSurfaceSelectDlg>([&](WindowDriver& s) {
        EXPECT_FALSE(s.is_enabled(CSurfaceSelectDlg::IDC_SURFACE_LIST));
        session().on<CPrompt>([&](WindowDriver& p) {
            told = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        s.click(IDOK);
        refused = s.exists() && ::IsWindowVisible(s.hwnd());
        Picture(*s.wnd(), "surface_select_empty");
        s.click(IDCANCEL);
    });
    CSurfaceSelectDlg empty(nullptr);
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
    EXPECT_EQ(told, CString(CLoadStr(28784)));
    EXPECT_EQ(refused, 1);

    auto* set = new SurfacesKV(&TheLXDoc().SurfaceGroups());
    set->setName(L"Test");
    TheLXDoc().SurfaceGroups().SetAt(L"Test", set);
    AddBuilt(set, "EG");
    SurfaceKV* fg = AddBuilt(set, "FG");
    session().on<CSurfaceSelectDlg>([&](WindowDriver& s) {
        EXPECT_TRUE(s.is_enabled(CSurfaceSelectDlg::IDC_SURFACE_LIST));
        // The manager opens over the choice; a surface built there shows
        // in the list once it closes.
        s.click(IDC_XG_EXTRA);
        ASSERT_TRUE(::IsWindowVisible(manager->m_hWnd));
        EXPECT_NE(manager->GetPendingCombo(), nullptr);
        AddBuilt(set, "TOP");
        session().window(manager).click(IDCANCEL);
        EXPECT_EQ(manager->GetPendingCombo(), nullptr);
        EXPECT_EQ(static_cast<CSurfaceSelectDlg*>(s.wnd())->GetList().GetCount(), 3);
        s.choose(CSurfaceSelectDlg::IDC_SURFACE_LIST, L"FG");
        Picture(*s.wnd(), "surface_select");
        s.click(IDOK);
    });
    CSurfaceSelectDlg choose(nullptr);
    EXPECT_EQ(choose.DoModal(), IDOK);
    EXPECT_EQ(app().GetActiveSurface(), static_cast<Surface*>(fg));
}

TEST_F(SurfaceUi, SettingsGoToTheLibraryAndTheProgram)
{
    app().ResetSurfaceSettings();
    WindowDriver d = ShowManager();
    session().on<CSurfaceSettingDlg>([&](WindowDriver& s) {
        EXPECT_NEAR(std::wcstod(s.text(CSurfaceSettingDlg::IDC_SS_CONTOUR).GetString(), nullptr), 2.0, 1e-9);
        // No lowest elevation: every point with an elevation is taken.
        EXPECT_TRUE(s.text(CSurfaceSettingDlg::IDC_SS_MIN_ELEVATION).IsEmpty());
        EXPECT_FALSE(s.is_checked(CSurfaceSettingDlg::IDC_SS_GRID));
        EXPECT_FALSE(s.is_enabled(CSurfaceSettingDlg::IDC_SS_GRID_SIZE));
        EXPECT_FALSE(s.is_checked(CSurfaceSettingDlg::IDC_SS_LIMIT));
        EXPECT_FALSE(s.is_enabled(CSurfaceSettingDlg::IDC_SS_MAX_SIDE));
        Picture(*s.wnd(), "surface_settings");
        // What does not read whole, and an interval, grid or side of 0, is
        // refused in its field however it is left, and nothing changes.
        using S = CSurfaceSettingDlg;
        const auto unchanged = [&] {
            EXPECT_NEAR(dmGetContourInterval(), 2.0, 1e-12);
            EXPECT_EQ(dmGetMinZ(), dmUnsetElevation);
        };
        for (const wchar_t* typed : {L"1,5", L"12abc", L"5m5", L"1'234.5", L"0", L"-2", L"100000000"})
            kvtest::ExpectRefusedEveryWay(session(), s, S::IDC_SS_CONTOUR, typed, S::IDC_SS_MIN_ELEVATION, IDOK,
                                          unchanged);
        s.type(S::IDC_SS_CONTOUR, L"2");
        for (const wchar_t* typed : {L"1,5", L"-742'512.345", L"1'234.5", L"5427520125", L"12abc"})
            kvtest::ExpectRefusedEveryWay(session(), s, S::IDC_SS_MIN_ELEVATION, typed, S::IDC_SS_CONTOUR, IDOK,
                                          unchanged);
        s.type(S::IDC_SS_MIN_ELEVATION, L"");
        s.press(VK_BACK);
        s.click(S::IDC_SS_GRID);
        for (const wchar_t* typed : {L"2,5", L"0"})
            kvtest::ExpectRefusedEveryWay(session(), s, S::IDC_SS_GRID_SIZE, typed, S::IDC_SS_CONTOUR, IDOK,
                                          unchanged);
        s.type(S::IDC_SS_GRID_SIZE, L"5");
        s.click(S::IDC_SS_GRID);
        s.click(S::IDC_SS_LIMIT);
        for (const wchar_t* typed : {L"40,5", L"0", L"4O"})
            kvtest::ExpectRefusedEveryWay(session(), s, S::IDC_SS_MAX_SIDE, typed, S::IDC_SS_CONTOUR, IDOK,
                                          unchanged);
        s.type(S::IDC_SS_MAX_SIDE, L"40");
        s.click(S::IDC_SS_LIMIT);
        s.type(CSurfaceSettingDlg::IDC_SS_CONTOUR, L"0.5");
        s.type(CSurfaceSettingDlg::IDC_SS_MIN_ELEVATION, L"12");
        s.click(CSurfaceSettingDlg::IDC_SS_LIMIT);
        EXPECT_TRUE(s.is_enabled(CSurfaceSettingDlg::IDC_SS_MAX_SIDE));
        s.type(CSurfaceSettingDlg::IDC_SS_MAX_SIDE, L"40");
        s.click(CSurfaceSettingDlg::IDC_SS_PRESERVE);
        s.click(IDOK);
    });
    const int preserve = app().GetSurfacePreserveTIN();
    d.click(CSurfaceMgrDlg::IDC_SM_SETTINGS);
    EXPECT_NEAR(dmGetContourInterval(), 0.5, 1e-12);
    EXPECT_NEAR(dmGetMinZ(), 12.0, 1e-12);
    EXPECT_NEAR(dmGetMaxside(), 40.0, 1e-12);
    EXPECT_EQ(dmGetTinOrTgrid(), 0);
    EXPECT_EQ(app().GetSurfacePreserveTIN(), preserve ? 0 : 1);

    // The side limit cleared: no limit, whatever the entry holds; the
    // lowest elevation emptied: none.
    session().on<CSurfaceSettingDlg>([&](WindowDriver& s) {
        EXPECT_TRUE(s.is_checked(CSurfaceSettingDlg::IDC_SS_LIMIT));
        s.click(CSurfaceSettingDlg::IDC_SS_LIMIT);
        s.type(CSurfaceSettingDlg::IDC_SS_MIN_ELEVATION, L"");  // all of it selected
        s.press(VK_BACK);
        EXPECT_TRUE(s.text(CSurfaceSettingDlg::IDC_SS_MIN_ELEVATION).IsEmpty());
        s.click(CSurfaceSettingDlg::IDC_SS_PRESERVE);
        s.click(IDOK);
    });
    d.click(CSurfaceMgrDlg::IDC_SM_SETTINGS);
    EXPECT_NEAR(dmGetMaxside(), 0.0, 1e-12);
    EXPECT_EQ(dmGetMinZ(), dmUnsetElevation);
    EXPECT_EQ(app().GetSurfacePreserveTIN(), preserve);
    app().ResetSurfaceSettings();
}

TEST_F(SurfaceUi, ToolBarMakesItsButtonOnce)
{
    frame()->ToggleSurfaceMode(1);
    session().pump();
    auto* bar = dynamic_cast<CSurfaceToolbar*>(frame()->GetBar(CMainFrame::BarSurface));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->ReturnButton().m_hWnd, nullptr);
    const HWND first = bar->ReturnButton().m_hWnd;
    EXPECT_EQ(session().window(bar).text(CSurfaceToolbar::IDC_ST_RETURN), CString(CLoadStr(15078)));
    EXPECT_TRUE(bar->IsVisible());
    {
        kv::screen::WindowSurfaces surfaces;
        frame()->OnIdleUpdateCmdUI();
        InvalidateAll(frame()->m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(frame()->m_hWnd);
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/surface_toolbar.png"));
    }
    frame()->ToggleSurfaceMode(0);
    session().pump();
    frame()->ToggleSurfaceMode(1);
    session().pump();
    session().idle();
    EXPECT_EQ(bar->ReturnButton().m_hWnd, first);
    int buttons = 0;
    for (HWND c = ::GetWindow(bar->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        buttons += ::GetDlgCtrlID(c) == CSurfaceToolbar::IDC_ST_RETURN;
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(::IsWindowVisible(bar->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(first));
    // Its button leaves the mode and shows the volume dialog.
    session().window(bar).click(CSurfaceToolbar::IDC_ST_RETURN);
    EXPECT_TRUE(::IsWindowVisible(app().GetSurfaceVolumeDlg()->m_hWnd));
}

namespace {

// The surface dialogs on a screen wider than high.
struct SurfaceUiWide : kvtest::ProjectFrameTest, ::testing::WithParamInterface<std::pair<int, int>> {
    SurfaceUiWide() : ProjectFrameTest(GetParam().first, GetParam().second) {}
    std::string Size() const { return std::to_string(GetParam().first) + "x" + std::to_string(GetParam().second); }
    // Every control of the dialog's own (not its header or button row)
    // stands whole inside the dialog and above the button row.
    void ExpectAllAboveTheButtons(CXGDialog& dialog, const char* what)
    {
        CRect client;
        dialog.GetClientRect(&client);
        const int buttonsTop = client.bottom - dialog.GetButtonBarHeight();
        int seen = 0;
        for (HWND c = ::GetWindow(dialog.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(c))
                continue;
            CWnd* w = CWnd::FromHandle(c);
            if (w == dialog.GetOkButton() || w == dialog.GetCancelButton() || w == dialog.GetExtraButton() ||
                w == dialog.GetHeader())
                continue;
            CRect r;
            ::GetWindowRect(c, &r);
            dialog.ScreenToClient(&r);
            EXPECT_LE(r.bottom, buttonsTop) << what << ": control " << ::GetDlgCtrlID(c) << " reaches below the top "
                                            << "of the buttons";
            EXPECT_GE(r.left, client.left) << what << ": control " << ::GetDlgCtrlID(c);
            EXPECT_LE(r.right, client.right) << what << ": control " << ::GetDlgCtrlID(c);
            ++seen;
        }
        EXPECT_GT(seen, 0) << what;
    }
};

}  // namespace

TEST_P(SurfaceUiWide, SettingsAndVolumeShowEveryControlAboveTheButtons)
{
    ASSERT_EQ(app().IsLandscape(), 1);
    CSurfaceMgrDlg* manager = app().GetSurfaceMgrDlg();
    ASSERT_NE(manager, nullptr);
    manager->ShowModeless(1);
    manager->RefreshSurfaceList();
    session().pump();
    session().on<CSurfaceSettingDlg>([&](WindowDriver& s) {
        auto* dialog = dynamic_cast<CXGDialog*>(s.wnd());
        ASSERT_NE(dialog, nullptr);
        ExpectAllAboveTheButtons(*dialog, "surface settings");
        // The entries and every choice can be reached and used.
        for (int id : {CSurfaceSettingDlg::IDC_SS_CONTOUR, CSurfaceSettingDlg::IDC_SS_MIN_ELEVATION,
                       CSurfaceSettingDlg::IDC_SS_GRID, CSurfaceSettingDlg::IDC_SS_LIMIT,
                       CSurfaceSettingDlg::IDC_SS_COLOURS, CSurfaceSettingDlg::IDC_SS_PRESERVE})
            EXPECT_TRUE(s.is_enabled(id)) << id;
        kv::screen::WindowSurfaces surfaces;
        InvalidateAll(dialog->m_hWnd);
        session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(dialog->m_hWnd).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/surface_settings_" + Size() +
                                                  ".png"));
        s.click(IDCANCEL);
    });
    session().window(manager).click(CSurfaceMgrDlg::IDC_SM_SETTINGS);
    EXPECT_EQ(session().pending_handlers(), 0u);

    session().window(manager).click(CSurfaceMgrDlg::IDC_SM_VOLUME);
    CSurfaceVolumeDlg* volume = app().GetSurfaceVolumeDlg();
    ASSERT_NE(volume, nullptr);
    session().pump();
    ExpectAllAboveTheButtons(*volume, "volume");
    session().window(volume).click(IDCANCEL);
    manager->RemoveAllSets();
}

INSTANTIATE_TEST_SUITE_P(Screens, SurfaceUiWide,
                         ::testing::Values(std::make_pair(640, 480), std::make_pair(800, 600)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });
