// Regenerate the pictures: KV_UPDATE_PICTURES=1 ctest -R app_roads_test_road_dialogs (in build/test), then
// look at every one.
//
// The road list and alignment staking as the surveyor uses them in the
// started program, with their pictures.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <cwchar>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../mainframe/ProjectFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/MainFrame.h"
#include "app/roads/ChainEditor.h"
#include "ui/SegmentPnt.h"
#include "ui/FigureDB.h"
#include "app/mainframe/SelectLineToolbar.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "model/Surface.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/LineKV.h"
#include "app/roads/AlignEditor.h"
#include "app/roads/AlignSettings.h"
#include "app/roads/SurfaceMgrDlg.h"
#include "app/mainframe/SettingsDlg.h"
#include "app/roads/AlignStakeDlg.h"
#include "app/project/GradeModelKV.h"
#include "app/project/CurveKV.h"
#include "app/project/SpiralKV.h"
#include "app/project/ZonesKV.h"
#include "app/roads/AlignmentDlg.h"
#include "app/roads/RoadHolder.h"
#include "app/roads/ProfileEditor.h"
#include "app/roads/TemplateTool.h"
#include "model/EnumTypes.h"
#include "model/StaEquation.h"
#include "model/Zone.h"
#include "app/roads/LineEditor.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CrossSectsKV.h"
#include "model/PntList2D.h"
#include "app/project/ProfAlignKV.h"
#include "app/staking/StakeBar.h"
#include "model/ProfAlign.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/InstProfDlg.h"
#include "draw/Canvas.h"
#include "draw/Png.h"
#include "kits/CGridCtrl.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

struct RoadUi : kvtest::ProjectFrameTest {
    RoadUi() = default;
    RoadUi(int width, int height) : kvtest::ProjectFrameTest(width, height) {}
    void TearDown() override
    {
        list.DestroyWindow();
        // As closing the job does: whoever holds a road lets go first.
        RoadHolder::ForgetEverywhere(nullptr);
        TheLXDoc().AlignmentGroups().DeleteAll();
        kv::draw::release_font_caches();
    }
    AlignmentsCollectionKV& Groups() { return TheLXDoc().AlignmentGroups(); }
    void Open()
    {
        list.ShowModeless(1);
        list.SetAlignments(&Groups(), nullptr, L"/tmp/Site.xml");
        session().pump();
    }
    // Answers the name prompt with name (or cancels for null); the texts it
    // showed go to asked.
    void AnswerName(const wchar_t* name, std::vector<CString>* asked = nullptr)
    {
        session().on<CPrompt>([=](WindowDriver& p) {
            if (asked)
                asked->push_back(p.text(IDC_PROMPT_INPUT));
            if (!name) {
                p.click(IDCANCEL);
                return;
            }
            p.type(IDC_PROMPT_INPUT, name);
            p.click(IDOK);
        });
    }
    int Row(const CString& text)
    {
        CGridCtrl& grid = list.GetGrid();
        for (int r = 0; r < grid.GetRowCount(); ++r)
            if (grid.GetItemText(r, 0) == text)
                return r;
        return -1;
    }
    StkManager& Stk() { return *app().GetStkManager(); }
    // The road settings the list opened, on top and holding road.
    CAlignSettings* SettingsOn(const AlignmentKV* road)
    {
        session().pump();
        if (!Stk().HasAlignSettings())
            return nullptr;
        CAlignSettings* settings = Stk().GetAlignSettings();
        EXPECT_TRUE(settings->m_hWnd && ::IsWindowVisible(settings->m_hWnd));
        EXPECT_EQ(settings->Road(), road);
        return settings;
    }

    CAlignmentDlg list;
};

void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

}  // namespace

// A road read from the job file (as opening a project reads it) is drawn on
// the map in its own segments at once, without any road dialog opened; the
// road list deletes it with its drawing.
TEST_F(RoadUi, ARoadReadFromTheJobIsOnTheMapAndGoesWithItsDrawing)
{
    const std::filesystem::path file = project.dir / "Job.xml";
    kvtest::write_bytes(file,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
        " <Alignments name=\"Site\">\n"
        "  <Alignment name=\"CL\" length=\"170\" staStart=\"0\">\n"
        "   <CoordGeom>\n"
        "    <Line><Start>2000 1000</Start><End>2100 1000</End></Line>\n"
        "    <Spiral length=\"30\" radiusStart=\"INF\" radiusEnd=\"100\" rot=\"cw\" spiType=\"clothoid\">"
        "<Start>2100 1000</Start><PI>2120.0236223 1000</PI><End>2129.9325703 1001.4975910</End></Spiral>\n"
        "    <Curve rot=\"cw\" radius=\"100\" length=\"40\"><Start>2129.9325703 1001.4975910</Start>"
        "<Center>2114.9887570 1100.3746988</Center><End>2167.2574799 1015.1222466</End></Curve>\n"
        "   </CoordGeom>\n"
        "  </Alignment>\n"
        " </Alignments>\n"
        "</LandXML>\n");
    LandXML reader;
    ASSERT_EQ(reader.Import(CString::FromUtf8(file.string()), &TheLXDoc(), nullptr), 1);
    AlignmentKV* cl = TheLXDoc().FindAlignment(L"CL");
    ASSERT_NE(cl, nullptr);
    ASSERT_EQ(cl->ElementCount(), 3);
    nvgraphics::GraphicsDatabase* db = NDCModel::Get()->GetDatabase();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto key = static_cast<nvgraphics::Key>(cl->ElementAt(i)->getNDCkey());
        ASSERT_NE(key, nvgraphics::kNoKey);
        EXPECT_FALSE(db->GeometryOf(key).empty());
    }
    // The curve's end lies inside what the map frames.
    nvgraphics::Point3 lo, hi;
    ASSERT_TRUE(db->ComputeCircumcuboid(NDCModel::Get()->GetModelKey(), lo, hi));
    double end[3] = {1015.1222466, 2167.2574799, 0.0};
    NDCModel::Get()->ShiftToModel(end);
    EXPECT_GE(std::max(lo.y, hi.y), end[1] - 1e-3);

    // Deleted from the road list: gone from its group and from the map.
    const auto roadKey = static_cast<nvgraphics::Key>(cl->getNDCkey());
    ASSERT_NE(roadKey, nvgraphics::kNoKey);
    Open();
    ASSERT_EQ(list.GetSelected(), cl);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    session().window(&list).click(CAlignmentDlg::IDC_AL_DELETE);
    EXPECT_EQ(TheLXDoc().FindAlignment(L"CL"), nullptr);
    EXPECT_FALSE(db->IsValidKey(roadKey));
}

TEST_F(RoadUi, RoadListNewDuplicateDeleteAndGroups)
{
    Open();
    // A job without roads gets one named after the project: expanded and
    // current, nothing to edit yet.
    ASSERT_EQ(Groups().GetCount(), 1);
    Alignments* site = nullptr;
    ASSERT_TRUE(Groups().Lookup(L"Site", site));
    EXPECT_EQ(site->getName(), CString(L"Site"));
    EXPECT_EQ(list.GetCurrentGroup(), site);
    EXPECT_EQ(site->expanded, 1);
    EXPECT_EQ(list.GetGrid().GetItemImage(0, 0), CAlignmentDlg::kImageExpanded);
    WindowDriver d = session().window(&list);
    EXPECT_TRUE(d.is_enabled(CAlignmentDlg::IDC_AL_NEW));
    EXPECT_FALSE(d.is_enabled(CAlignmentDlg::IDC_AL_EDIT));
    EXPECT_FALSE(d.is_enabled(CAlignmentDlg::IDC_AL_DELETE));

    // New: the numbered default is offered; the new alignment goes to the
    // road settings.
    std::vector<CString> offered;
    AnswerName(L"CL", &offered);
    d.click(CAlignmentDlg::IDC_AL_NEW);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], CString(L"Alignment 1"));
    ASSERT_EQ(site->alignment().GetCount(), 1);
    AlignmentKV* cl = nullptr;
    ASSERT_TRUE(site->alignment().Lookup(L"CL", cl));
    EXPECT_EQ(cl->getName(), CString(L"CL"));
    EXPECT_EQ(cl->ElementCount(), 0);
    EXPECT_NE(cl->Elements(), nullptr);
    EXPECT_EQ(list.GetSelected(), cl);
    EXPECT_EQ(Stk().GetSettingsAlignment(), cl);
    EXPECT_FALSE(::IsWindowVisible(list.m_hWnd));
    // The settings open on it, named in their title; Cancel puts them away.
    CAlignSettings* settings = SettingsOn(cl);
    ASSERT_NE(settings, nullptr);
    CString title;
    settings->GetWindowText(title);
    EXPECT_NE(title.Find(L"CL"), -1);
    session().window(settings).click(IDCANCEL);
    EXPECT_FALSE(::IsWindowVisible(settings->m_hWnd));

    // A taken name loops back with it as the default; cancelling there
    // makes nothing.
    Open();
    offered.clear();
    CString duplicate;
    AnswerName(L"CL", &offered);
    session().on<CPrompt>([&](WindowDriver& p) {
        duplicate = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    AnswerName(nullptr, &offered);
    d.click(CAlignmentDlg::IDC_AL_NEW);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], CString(L"CL"));
    EXPECT_EQ(duplicate, CString(CLoadStr(20128)) + L"CL.");
    EXPECT_EQ(site->alignment().GetCount(), 1);

    AnswerName(L"Ramp A");
    d.click(CAlignmentDlg::IDC_AL_NEW);
    session().window(settings).click(IDCANCEL);
    Open();
    ASSERT_EQ(list.GetGrid().GetRowCount(), 3);

    // The picture with the road and its two alignments, one selected.
    {
        kv::screen::WindowSurfaces surfaces;
        list.ClickRow(Row(L"CL"));
        InvalidateAll(list.m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(list.m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/road_list.png"));
    }

    // The group row folds and unfolds its alignments.
    list.ClickRow(0);
    EXPECT_EQ(list.GetGrid().GetRowCount(), 1);
    EXPECT_EQ(list.GetGrid().GetItemImage(0, 0), CAlignmentDlg::kImageCollapsed);
    list.ClickRow(0);
    EXPECT_EQ(list.GetGrid().GetRowCount(), 3);

    // Delete asks with the name; No keeps it, Yes deletes it and the road
    // settings let go of it.
    // Edit opens the settings on it over the hidden list; Enter on their
    // Cancel leaves them holding the road.
    list.ClickRow(Row(L"CL"));
    d.click(CAlignmentDlg::IDC_AL_EDIT);
    EXPECT_FALSE(::IsWindowVisible(list.m_hWnd));
    ASSERT_EQ(SettingsOn(list.GetSelected()), settings);
    settings->GetDlgItem(IDCANCEL)->SetFocus();
    session().window(settings).press(VK_RETURN);
    EXPECT_FALSE(::IsWindowVisible(settings->m_hWnd));
    EXPECT_EQ(Stk().GetSettingsAlignment(), list.GetSelected());
    list.ShowModeless(1);
    session().pump();
    // Staking and the alignment editor hold it too.
    CAlignStakeDlg staking;
    staking.Logic().SetAlignment(list.GetSelected(), 1, 10.0);
    CAlignEditor editor;
    editor.Logic().Open(list.GetSelected());
    CString question;
    session().on<CPrompt>([&](WindowDriver& p) {
        question = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(CAlignmentDlg::IDC_AL_DELETE);
    EXPECT_NE(question.Find(L"CL"), -1);
    EXPECT_EQ(site->alignment().GetCount(), 2);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    d.click(CAlignmentDlg::IDC_AL_DELETE);
    EXPECT_EQ(site->alignment().GetCount(), 1);
    EXPECT_FALSE(site->alignment().Lookup(L"CL", cl));
    EXPECT_EQ(Stk().GetSettingsAlignment(), nullptr);
    EXPECT_EQ(settings->Road(), nullptr);
    EXPECT_EQ(staking.Logic().Road(), nullptr);
    EXPECT_EQ(editor.Logic().Alignment(), nullptr);
    EXPECT_EQ(Row(L"CL"), -1);
    // The road's one remaining alignment is selected without a click.
    AlignmentKV* ramp = nullptr;
    ASSERT_TRUE(site->alignment().Lookup(L"Ramp A", ramp));
    EXPECT_EQ(list.GetSelected(), ramp);
    EXPECT_TRUE(d.is_enabled(CAlignmentDlg::IDC_AL_DELETE));
}

TEST_F(RoadUi, NewAlignmentNeedsAChosenRoad)
{
    for (const wchar_t* name : {L"North", L"South"}) {
        auto* group = new Alignments(&Groups());
        group->setName(name);
        Groups().SetAt(name, group);
    }
    Open();
    EXPECT_EQ(list.GetCurrentGroup(), nullptr);
    EXPECT_EQ(list.GetGrid().GetRowCount(), 2);
    CString said;
    session().on<CPrompt>([&](WindowDriver& p) {
        said = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    WindowDriver d = session().window(&list);
    d.click(CAlignmentDlg::IDC_AL_NEW);
    EXPECT_EQ(said, CString(CLoadStr(20148)));
    for (POSITION pos = Groups().GetStartPosition(); pos;) {
        CString key;
        Alignments* group = nullptr;
        Groups().GetNextAssoc(pos, key, group);
        EXPECT_EQ(group->alignment().GetCount(), 0);
    }

    // Choosing a road makes it current: the new alignment goes there.
    list.ClickRow(Row(L"South"));
    ASSERT_NE(list.GetCurrentGroup(), nullptr);
    EXPECT_EQ(list.GetCurrentGroup()->getName(), CString(L"South"));
    AnswerName(L"S1");
    d.click(CAlignmentDlg::IDC_AL_NEW);
    Alignments* south = nullptr;
    ASSERT_TRUE(Groups().Lookup(L"South", south));
    EXPECT_EQ(south->alignment().GetCount(), 1);
}

namespace {

// A road due north from the origin, stations 1000 to 1400, with a grade
// line through PVI 1100 at 50.00 between +3 % and -2 % (curve length 200).
struct StakeUi : kvtest::ProjectFrameTest {
    StakeUi() = default;
    StakeUi(int width, int height) : kvtest::ProjectFrameTest(width, height) {}
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        auto* group = new Alignments(&TheLXDoc().AlignmentGroups());
        group->setName(L"Site");
        TheLXDoc().AlignmentGroups().SetAt(L"Site", group);
        road = new AlignmentKV(group);
        road->InitNew(group, L"CL");
        road->setStaStart(1000.0);
        road->setLength(400.0);
        auto* line = new LineKV(road->getCoordGeoms().First());
        line->SetFromPoints(Pnt(0, 0, 0), Pnt(0, 400, 0));
        road->Elements()->AddTail(line);
        auto* profile = new Profile(&road->getProfiles());
        road->getProfiles().SetAt(L"P", profile);
        auto* grade = new ProfAlignKV(&profile->ProfAligns());
        grade->setName(L"FG");
        profile->ProfAligns().SetAt(L"FG", grade);
        auto* a = new PVIKV(grade);
        a->setStation(1000), a->setElevation(47);
        auto* b = new ParaCurve(grade);
        b->setStation(1100), b->setElevation(50), b->setLength(200);
        auto* c = new PVIKV(grade);
        c->setStation(1300), c->setElevation(46);
        for (Object* o : {static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(c)})
            grade->PVIElements().AddTail(o);
        road->activeProfile = grade;
        road->activeProfileName = L"FG";
        app().GetStkManager()->m_stationInterval = 25.0;
    }
    void TearDown() override
    {
        frame()->ShowStakeStation(0, nullptr, nullptr, 0, 0, 0);
        dlg.DestroyWindow();
        // The staking manager's own alignment dialog holds the road too.
        RoadHolder::ForgetEverywhere(nullptr);
        TheLXDoc().AlignmentGroups().DeleteAll();
        kv::draw::release_font_caches();
    }
    WindowDriver Open(int fresh)
    {
        dlg.ShowModeless(1);
        dlg.SetAlignment(road, fresh);
        session().pump();
        return session().window(&dlg);
    }
    double Field(WindowDriver& d, int id) { return std::wcstod(d.text(id).GetString(), nullptr); }
    // A cross-section of the road at the station with a surface "EG": 5 left
    // at 48.0, the centre at 48.5, 5 right at 48.2.
    void AddSection(double station)
    {
        CrossSectsKV& set = road->getCrossSects();
        auto* section = new CrossSectKV(&set);
        section->setSta(station);
        set.getSections().AddTail(section);
        auto* surface = new CrossSectSurfKV(section);
        surface->setName(L"EG");
        auto* list = new PntList2D(surface);
        for (double v : {-5.0, 48.0, 0.0, 48.5, 5.0, 48.2})
            list->getCollection().Add(v);
        surface->getPntList2D().AddTail(list);
        section->getSurfaces().AddTail(surface);
    }

    AlignmentKV* road = nullptr;
    CAlignStakeDlg dlg;
};

}  // namespace

TEST_F(StakeUi, EntriesComputeTheTargetAndBadEntriesKeepTheirValues)
{
    WindowDriver d = Open(1);
    EXPECT_EQ(d.title(), CString(CLoadStr(20261)) + L"CL");
    EXPECT_EQ(d.text(CAlignStakeDlg::IDC_AS_SOURCE), CString(CLoadStr(20272)) + L"FG");
    EXPECT_EQ(d.text(CAlignStakeDlg::IDC_AS_SIDE), CString(CLoadStr(20245)));
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_ELEVATION), 47.0, 1e-9);
    EXPECT_TRUE(d.is_visible(CAlignStakeDlg::IDC_AS_STATION));
    EXPECT_FALSE(d.is_visible(CAlignStakeDlg::IDC_AS_STATION_LIST));
    EXPECT_FALSE(d.is_visible(CAlignStakeDlg::IDC_AS_GRAPHIC));

    d.type(CAlignStakeDlg::IDC_AS_STATION, L"1050");
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"-3.5");
    d.type(CAlignStakeDlg::IDC_AS_VERTICAL, L"0.25");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);  // the last entry is taken as the field loses the focus
    const AlignStakeLogic& v = dlg.Logic();
    EXPECT_NEAR(v.station, 1050, 1e-9);
    EXPECT_DOUBLE_EQ(v.sideFactor, -1.0);
    EXPECT_NEAR(v.designOffset, 3.5, 1e-9);
    EXPECT_EQ(d.text(CAlignStakeDlg::IDC_AS_SIDE), CString(CLoadStr(20244)));
    EXPECT_NEAR(v.stakePoint.easting, -3.5, 1e-9);
    EXPECT_NEAR(v.stakePoint.northing, 50.0, 1e-9);
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_ELEVATION), 48.438, 1e-9);  // 48.1875 + 0.25, shown to 3 places
    EXPECT_NEAR(v.stakeElevation, 48.4375, 1e-9);

    // An entry the evaluator refuses leaves the value as it was, and stays
    // in its field with the focus for the surveyor to correct.
    session().on_message_box(IDOK, L"abc");
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"abc");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_NEAR(v.designOffset, 3.5, 1e-9);
    EXPECT_DOUBLE_EQ(v.sideFactor, -1.0);
    EXPECT_EQ(d.text(CAlignStakeDlg::IDC_AS_OFFSET), CString(L"abc"));
    EXPECT_EQ(d.focus_id(), CAlignStakeDlg::IDC_AS_OFFSET);
    // Stake with it still there: told again, and nothing is staked.
    session().on_message_box(IDOK, L"abc");
    d.click(CAlignStakeDlg::IDC_AS_STAKE);
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_EQ(d.text(CAlignStakeDlg::IDC_AS_OFFSET), CString(L"abc"));
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"-3.5");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_OFFSET), -3.5, 1e-9);

    // Stepping by the interval.
    d.click(CAlignStakeDlg::IDC_AS_NEXT_STATION);
    EXPECT_NEAR(v.station, 1075, 1e-9);
    d.click(CAlignStakeDlg::IDC_AS_PREV_STATION);
    d.click(CAlignStakeDlg::IDC_AS_PREV_STATION);
    EXPECT_NEAR(v.station, 1025, 1e-9);
    d.type(CAlignStakeDlg::IDC_AS_STATION, L"1050");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);

    kv::screen::WindowSurfaces surfaces;
    InvalidateAll(dlg.m_hWnd);
    session().pump();
    const kv::draw::OwnedImage picture = surfaces.capture(dlg.m_hWnd);
    EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/alignment_staking.png"));
}

TEST_F(StakeUi, TheSectionGraphicShowsTheSurfaceAcrossTheRoad)
{
    // A plane rising 0.1 a metre to the east: across the road (due north)
    // the section runs from 99 at 10 left to 101 at 10 right.
    Surface plane(nullptr);
    plane.setName(L"PLANE");
    road->roadSurfaceFlag = 1;
    road->roadSurface = &plane;
    road->roadTemplateName = L"T1";  // a profile with a template: the design is complete
    dlg.Logic().surfaceZ = [](double e, double, double* z) {
        *z = 100.0 + 0.1 * e;
        return 1;
    };
    WindowDriver d = Open(1);
    d.type(CAlignStakeDlg::IDC_AS_STATION, L"1050");
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"4");
    d.type(CAlignStakeDlg::IDC_AS_VERTICAL, L"0.5");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);
    ASSERT_EQ(dlg.Logic().HasSectionView(), 1);
    EXPECT_TRUE(d.is_visible(CAlignStakeDlg::IDC_AS_GRAPHIC));
    const nvgraphics::Key segment = dlg.GetGraphicSegment();
    ASSERT_NE(segment, nvgraphics::kNoKey);

    nvgraphics::GraphicsDatabase& db =
        NDCModel::Get() && NDCModel::Get()->GetDatabase() ? *NDCModel::Get()->GetDatabase()
                                                           : nvgraphics::GraphicsDatabase::Default();
    ASSERT_TRUE(db.OpenSegmentByKey(segment));
    const nvgraphics::Key section = db.OpenSegment("section");
    db.CloseSegment();
    const nvgraphics::Key offset = db.OpenSegment("offset");
    db.CloseSegment();
    db.CloseSegment();
    const std::vector<nvgraphics::Geometry> drawn = db.GeometryOf(section);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].points.size(), 21u);  // every metre from 10 left to 10 right
    const float slope = (drawn[0].points.back().y - drawn[0].points.front().y) /
                        (drawn[0].points.back().x - drawn[0].points.front().x);
    EXPECT_NEAR(slope, 0.1, 1e-4);
    EXPECT_EQ(db.GeometryOf(offset).size(), 1u);  // the vertical offset's mark

    // The view spans the section; enlarging narrows it, fitting brings it back.
    const double width = dlg.GetGraphicView()[1] - dlg.GetGraphicView()[0];
    EXPECT_NEAR(width, 20.0, 1e-9);
    d.click(CAlignStakeDlg::IDC_AS_ENLARGE);
    EXPECT_NEAR(dlg.GetGraphicView()[1] - dlg.GetGraphicView()[0], 20.0 / 1.5, 1e-9);
    d.click(CAlignStakeDlg::IDC_AS_FIT);
    EXPECT_NEAR(dlg.GetGraphicView()[1] - dlg.GetGraphicView()[0], 20.0, 1e-9);

    kv::screen::WindowSurfaces surfaces;
    InvalidateAll(dlg.m_hWnd);
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(dlg.m_hWnd).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/alignment_staking_section.png"));
    road->roadSurface = nullptr;
    road->roadSurfaceFlag = 0;
    road->roadTemplateName.Empty();
}

// Off the surface the stake elevation field is empty, not a zero or the
// height of the last target; back on it, the height there.
TEST_F(StakeUi, OffTheSurfaceTheStakeElevationIsEmpty)
{
    Surface plane(nullptr);
    plane.setName(L"PLANE");
    road->roadSurfaceFlag = 1;
    road->roadSurface = &plane;
    // The surface ends 6 m right of the centre line (E 6).
    dlg.Logic().surfaceZ = [](double e, double, double* z) {
        if (e > 6.0)
            return 0;
        *z = 100.0 + 0.1 * e;
        return 1;
    };
    // Opened, the surface's height at the road's start on the centre line
    // (E 0), as the road taken up after a restart shows it at once.
    WindowDriver d = Open(1);
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_ELEVATION), 100.0, 1e-9);
    d.type(CAlignStakeDlg::IDC_AS_STATION, L"1050");
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"4");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_ELEVATION), 100.4, 1e-9);
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"8");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);
    EXPECT_EQ(d.text(CAlignStakeDlg::IDC_AS_ELEVATION), CString());
    EXPECT_EQ(dlg.Logic().stakePoint.elevation, UNSET_VALUE);
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"-2");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_ELEVATION), 99.8, 1e-9);
    road->roadSurface = nullptr;
    road->roadSurfaceFlag = 0;
}

// The map's close command takes the staking guidance off the map; the
// dialog stays as it was.
TEST_F(StakeUi, TheMapCloseCommandClearsTheGuidanceFromTheMap)
{
    NDCView* view = app().GetNDCView();
    ASSERT_NE(view, nullptr);
    nvgraphics::GraphicsDatabase& db = *view->GetModel();
    auto drawn = [&db](const char* path) {
        const nvgraphics::Key key = db.KeyByPath(path);
        return key == nvgraphics::kNoKey ? size_t(0) : db.SearchContents(key, "everything").size();
    };
    WindowDriver d = Open(1);
    d.type(CAlignStakeDlg::IDC_AS_STATION, L"1050");
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"3");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);
    ASSERT_GT(drawn("?project/workarea/markers/9"), 0u);
    ASSERT_GT(drawn("?project/workarea/constructionlines/84"), 0u);
    dlg.SendMessage(WM_COMMAND, CAlignStakeDlg::IDC_AS_CLEAR_MARKERS, 0);
    EXPECT_EQ(drawn("?project/workarea/markers/9"), 0u);
    EXPECT_EQ(drawn("?project/workarea/constructionlines/84"), 0u);
    EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_OFFSET), 3.0, 1e-9);
}

TEST_F(StakeUi, StakeHandsTheTargetToTheStakingBar)
{
    // A receiver needs no station setup; none is connected.
    app().SetInstType(4);
    WindowDriver d = Open(1);
    d.type(CAlignStakeDlg::IDC_AS_STATION, L"1050");
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"3");
    d.type(CAlignStakeDlg::IDC_AS_EXTRA, L"1");
    d.click(CAlignStakeDlg::IDC_AS_VERTICAL);

    // Stake needs a connected instrument: the surveyor is asked for one,
    // chooses none, and nothing is staked.
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    session().on<CInstProfDlg>([](WindowDriver& p) { p.click(IDCANCEL); });
    d.click(CAlignStakeDlg::IDC_AS_STAKE);
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
    ASSERT_NE(frame()->GetStakeBar(), nullptr);
    EXPECT_NE(frame()->GetStakeBar()->GetStakeKind(), CStakeBar::StakingStation);

    // The design point is staked without that test and without the extra
    // offset, which its field keeps.
    Open(0);
    EXPECT_NEAR(dlg.Logic().extraOffset, 0.0, 1e-9);  // nothing was stored by the refused stake
    d.type(CAlignStakeDlg::IDC_AS_STATION, L"1050");
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"3");
    d.type(CAlignStakeDlg::IDC_AS_EXTRA, L"1");
    d.click(CAlignStakeDlg::IDC_AS_VERTICAL);
    d.click(CAlignStakeDlg::IDC_AS_STAKE_DESIGN);
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
    CStakeBar* bar = frame()->GetStakeBar();
    EXPECT_EQ(bar->GetStakeKind(), CStakeBar::StakingStation);
    EXPECT_NEAR(bar->GetDesignPoint().easting, 3.0, 1e-9);
    EXPECT_NEAR(bar->GetDesignPoint().northing, 50.0, 1e-9);
    EXPECT_NEAR(bar->GetDesignPoint().elevation, 48.1875, 1e-9);
    EXPECT_EQ(road->roadDesignPointFlag, 1);
    EXPECT_NEAR(road->stakeStation, 1050, 1e-9);
    EXPECT_NEAR(road->stakeOffset, 3.0, 1e-9);
    EXPECT_NEAR(road->stakeExtraOffset, 1.0, 1e-9);
    EXPECT_NEAR(road->stakeClElevation, 48.1875, 1e-9);

    // Back from the staking bar: the road's stake values again.
    Open(0);
    EXPECT_NEAR(dlg.Logic().station, 1050, 1e-9);
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_EXTRA), 1.0, 1e-9);
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_TOTAL), 3.0, 1e-9);
}

namespace {

// A line of 120 at azimuth 45 from E 1000 N 2000, station 1000.
struct LineUi : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        road.setStaStart(1000.0);
        auto* group = new CoordGeomKV(&road.getCoordGeoms());
        road.getCoordGeoms().AddTail(group);
        line = new LineKV(group);
        line->Init();
        line->getStart()->setEasting(1000.0);
        line->getStart()->setNorthing(2000.0);
        line->setStaStart(1000.0);
        line->setLength(120.0);
        line->SetStartAndDirection(nullptr, 45.0, 1);
        group->GeomList().AddTail(line);
    }
    void TearDown() override
    {
        editor.DestroyWindow();
        kv::draw::release_font_caches();
    }
    void Open()
    {
        editor.ShowModeless(1);
        editor.Open(line, &road, [this](Object* e, double change, int changed) {
            reported = e;
            reportedChange = change;
            reportedChanged = changed;
            ++closings;
        });
        session().pump();
    }
    Pnt End() const
    {
        Pnt p;
        line->getEnd()->getPnt(p);
        return p;
    }

    AlignmentKV road{nullptr};
    LineKV* line = nullptr;
    CLineEditor editor;
    Object* reported = nullptr;
    double reportedChange = 99.0;
    int reportedChanged = -1;
    int closings = 0;
};

}  // namespace

TEST_F(LineUi, EntriesRecomputeTheLineAndCancelPutsItBack)
{
    Open();
    using R = CLineEditor;
    EXPECT_NE(editor.ValueText(R::RowStartStation).Find(L"1+000"), -1);
    EXPECT_NE(editor.ValueText(R::RowEndStation).Find(L"1+120"), -1);
    const double s45 = std::sqrt(0.5);
    const Pnt opened = End();
    EXPECT_NEAR(End().easting, 1000 + 120 * s45, 1e-9);
    // The start rows cannot be edited.
    EXPECT_EQ(editor.ApplyEntry(R::RowStartNorthing, L"5"), 0);
    EXPECT_TRUE(editor.GetGrid().GetItemState(R::RowStartNorthing, 1) & GVIS_READONLY);

    // An end station sets the length from the start station.
    EXPECT_EQ(editor.ApplyEntry(R::RowEndStation, L"1150"), 1);
    EXPECT_NEAR(line->getLength(), 150.0, 1e-9);
    EXPECT_NEAR(End().northing, 2000 + 150 * s45, 1e-9);
    // End coordinates give length and direction.
    EXPECT_EQ(editor.ApplyEntry(R::RowEndNorthing, L"2100"), 1);
    EXPECT_EQ(editor.ApplyEntry(R::RowEndEasting, L"1000"), 1);
    EXPECT_NEAR(line->getLength(), 100.0, 1e-9);
    EXPECT_NEAR(line->getDir(), 0.0, 1e-9);
    // A refused entry changes nothing; an unknown end point neither.
    session().on_message_box(IDOK);
    EXPECT_EQ(editor.ApplyEntry(R::RowLength, L"12..zz"), 0);
    EXPECT_NEAR(line->getLength(), 100.0, 1e-9);
    EXPECT_EQ(editor.ApplyEntry(R::RowEndPoint, L"NOPOINT"), 0);

    {
        kv::screen::WindowSurfaces surfaces;
        InvalidateAll(editor.m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(editor.m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/road_line_editor.png"));
    }

    WindowDriver d = session().window(&editor);
    d.click(IDCANCEL);
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(reported, static_cast<Object*>(line));
    EXPECT_EQ(reportedChanged, 0);
    EXPECT_DOUBLE_EQ(reportedChange, 0.0);
    EXPECT_DOUBLE_EQ(line->getLength(), 120.0);
    EXPECT_DOUBLE_EQ(line->getDir(), 45.0);
    EXPECT_DOUBLE_EQ(End().easting, opened.easting);
    EXPECT_DOUBLE_EQ(End().northing, opened.northing);
}

// Past a station equation the stations read on the ground are no longer
// the start plus the distance: the editor shows them as read, takes a typed
// one as read, and refuses one that no point of the road carries.
TEST_F(LineUi, StationsAreShownAndTakenAsReadPastTheRoadsEquation)
{
    // 60 along (internal 1+060) the stations jump to 1+110: a gap of 50.
    auto* equation = new StaEquation;
    equation->setStaInternal(1060.0);
    equation->setStaAhead(1110.0);
    road.staequation().AddTail(equation);
    Open();
    using R = CLineEditor;
    EXPECT_NE(editor.ValueText(R::RowStartStation).Find(L"1+000"), -1);
    // The line ends 120 along: 60 past the equation's 1+110.
    EXPECT_NE(editor.ValueText(R::RowEndStation).Find(L"1+170"), -1) << editor.ValueText(R::RowEndStation).GetString();
    // 1+150 lies 40 past the equation, 100 along the line.
    EXPECT_EQ(editor.ApplyEntry(R::RowEndStation, L"1150"), 1);
    EXPECT_NEAR(line->getLength(), 100.0, 1e-9);
    EXPECT_NEAR(End().northing, 2000 + 100 * std::sqrt(0.5), 1e-9);
    // 1+080 lies in the gap: told so, with the stations either side, and
    // the line stays.
    CString told;
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    EXPECT_EQ(editor.ApplyEntry(R::RowEndStation, L"1080"), 0);
    EXPECT_NE(told.Find(L"1+080"), -1) << told.GetString();
    EXPECT_NE(told.Find(L"1+060"), -1) << told.GetString();
    EXPECT_NE(told.Find(L"1+110"), -1) << told.GetString();
    EXPECT_NEAR(line->getLength(), 100.0, 1e-9);
    EXPECT_NE(editor.ValueText(R::RowEndStation).Find(L"1+150"), -1);
}

// The job's directions, as a surveyor types and reads them in each frame.
struct DirectionCase {
    const char* what;
    int direction;  // 0 north azimuths, 1 south azimuths, 2 bearings
    int angleUnit;
    const wchar_t* typed;
    double grid;   // the grid azimuth it means, degrees
    double shown;  // the value the job shows for it, degrees
};
const DirectionCase kDirectionCases[] = {
    {"north azimuths, degrees", 0, UNIT_DEG_DECIMAL, L"145.5", 145.5, 145.5},
    {"south azimuths, degrees", 1, UNIT_DEG_DECIMAL, L"145.5", 325.5, 145.5},
    {"south azimuths, gon", 1, UNIT_GON, L"150", 315.0, 135.0},
    {"south azimuths, past the full turn", 1, UNIT_DEG_DECIMAL, L"301.25", 121.25, 301.25},
    {"quadrant bearings, degrees", 2, UNIT_DEG_DECIMAL, L"234.5", 145.5, 145.5},
};

// Directions are typed and shown as the job shows them; the line holds its
// grid azimuth and its end is laid off along it (the design length is a
// grid length).
TEST_F(LineUi, DirectionsAreTheJobsDirections)
{
    Open();
    CSurveyUtility* u = app().GetSurveyUtility();
    const int direction = u->GetDirection(0), unit = u->GetAngleUnit(0);
    for (const DirectionCase& c : kDirectionCases) {
        SCOPED_TRACE(c.what);
        u->SetDirection(0, c.direction);
        u->SetAngleUnit(0, c.angleUnit);
        ASSERT_EQ(editor.ApplyEntry(CLineEditor::RowDirection, c.typed), 1);
        EXPECT_NEAR(line->getDir(), c.grid, 1e-9);
        const double a = c.grid * M_PI / 180.0;
        EXPECT_NEAR(End().easting, 1000.0 + 120.0 * std::sin(a), 1e-6);
        EXPECT_NEAR(End().northing, 2000.0 + 120.0 * std::cos(a), 1e-6);
        CString shown;
        u->FormatAngle(shown, c.shown, 1, 0, 0, -1);
        EXPECT_EQ(editor.ValueText(CLineEditor::RowDirection), shown);
    }
    u->SetDirection(0, direction);
    u->SetAngleUnit(0, unit);
}

TEST_F(LineUi, TheEndPointIsPickedOnTheMap)
{
    ASSERT_EQ(project.store_point(L"E1", 2100.0, 1000.0, 0.0), 1);
    auto* e1 = dynamic_cast<CgPointKV*>(project.store()->FindPoint(L"E1"));
    ASSERT_NE(e1, nullptr);
    Open();
    const int before = frame()->GetUIMode();
    // A tap on the end point's label hands the map to the select-point tool.
    kv::kits::test::click_cell(session(), editor.GetGrid(), CLineEditor::RowEndPoint, 0);
    EXPECT_FALSE(::IsWindowVisible(editor.m_hWnd));
    EXPECT_EQ(frame()->GetUIMode(), 9);
    CLineEditor::OnMapPick(2382, e1);
    EXPECT_TRUE(::IsWindowVisible(editor.m_hWnd));
    EXPECT_EQ(frame()->GetUIMode(), before);
    // The line now ends on the point: 100 due north.
    EXPECT_NEAR(line->getLength(), 100.0, 1e-9);
    EXPECT_NEAR(line->getDir(), 0.0, 1e-9);
    EXPECT_EQ(editor.ValueText(CLineEditor::RowEndPoint), CString(L"E1"));
}

TEST_F(LineUi, OkReportsTheTurnAndAnEndThatMoved)
{
    struct Case {
        const wchar_t* length;
        double direction;
        double change;
        int changed;
    } cases[] = {
        {nullptr, 50.0, 5.0, 1},         // turned
        {L"130", 45.0, 0.0, 1},          // longer: the end moved, the rest must follow
        {nullptr, 45.0 + 1e-8, 1e-8, 0}, // below the tolerance
    };
    for (const Case& c : cases) {
        Open();
        if (c.length)
            editor.ApplyEntry(CLineEditor::RowLength, c.length);
        line->setDir(c.direction);
        line->CalcEndPoint();
        WindowDriver d = session().window(&editor);
        d.click(IDOK);
        EXPECT_NEAR(reportedChange, c.change, 1e-12) << c.direction;
        EXPECT_EQ(reportedChanged, c.changed) << c.direction;
        line->setLength(120.0);
        line->SetStartAndDirection(nullptr, 45.0, 1);
    }
}

namespace {

// An alignment starting at E 1000 N 2000, station 1000, with no elements.
struct EditorUi : kvtest::ProjectFrameTest {
    EditorUi() = default;
    EditorUi(int width, int height) : kvtest::ProjectFrameTest(width, height) {}
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        app().GetStkManager()->m_forceTangential = 0;
        road.setName(L"CL");
        road.setStaStart(1000.0);
        auto* start = new Start;
        start->setEasting(1000.0);
        start->setNorthing(2000.0);
        road.setStart(start);
    }
    void TearDown() override
    {
        editor.DestroyWindow();
        kv::draw::release_font_caches();
    }
    void Open()
    {
        editor.ShowModeless(1);
        editor.SetAlignment(&road, [this](int ok) {
            result = ok;
            ++closings;
        });
        session().pump();
    }
    // Adds a line through the menu and gives it length and direction in the
    // line editor, which closes with button.
    void AddLine(const wchar_t* length, const wchar_t* direction, int button)
    {
        WindowDriver d = session().window(&editor);
        session().on_menu_command(CAlignEditor::ID_NEW_LINE);
        d.click(CAlignEditor::IDC_AE_ADD);
        CLineEditor& line = editor.LineEditor();
        ASSERT_TRUE(::IsWindowVisible(line.m_hWnd));
        EXPECT_FALSE(::IsWindowVisible(editor.m_hWnd));
        if (length)
            line.ApplyEntry(CLineEditor::RowLength, length);
        if (direction)
            line.ApplyEntry(CLineEditor::RowDirection, direction);
        session().window(&line).click(button);
        EXPECT_TRUE(::IsWindowVisible(editor.m_hWnd));
    }

    // The editor opened on the road, a line of 120 at 45 degrees added, and
    // the curve editor open on a new curve after it.
    CCurveEditor& NewCurveAfterALine()
    {
        Open();
        AddLine(L"120", L"45", IDOK);
        session().on_menu_command(CAlignEditor::ID_NEW_CURVE);
        session().window(&editor).click(CAlignEditor::IDC_AE_ADD);
        return editor.CurveEditor();
    }

    AlignmentKV road{nullptr};
    CAlignEditor editor;
    int result = -1, closings = 0;
};

}  // namespace

// With "ForceTangential" on, a joint that is not tangent is turned only on
// the surveyor's yes: the question lists what would turn; No leaves the road
// where it is.
TEST_F(EditorUi, TangencyRepairsAreAskedFirst)
{
    app().GetStkManager()->m_forceTangential = 1;
    auto* group = new CoordGeomKV(&road.getCoordGeoms());
    road.getCoordGeoms().AddTail(group);
    auto* line = new LineKV(group);
    line->SetFromPoints(Pnt(1000, 2000, 0), Pnt(1000, 2100, 0));
    group->GeomList().AddTail(line);
    auto* curve = new CurveKV(group);
    curve->Init();
    curve->setRadius(100.0);
    curve->setLength(50.0);
    curve->setRot(EnumClockwise::cw);
    curve->UpdateStart(line->getEnd(), 0.5, 1);  // half a degree off the line
    group->GeomList().AddTail(curve);
    const double endE = curve->getEnd()->getEasting(), endN = curve->getEnd()->getNorthing();

    CString asked;
    session().on<CPrompt>([&](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE) + p.text(IDC_PROMPT_LONG_MESSAGE);
        p.click(IDCANCEL);
    });
    EXPECT_EQ(road.CheckTangency(1), 0);
    EXPECT_NE(asked.Find(L"Curve at"), -1) << asked.ToUtf8();
    EXPECT_NEAR(curve->getDirStart(), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(curve->getEnd()->getEasting(), endE);
    EXPECT_DOUBLE_EQ(curve->getEnd()->getNorthing(), endN);
    // The stations are renumbered all the same: that moves nothing.
    EXPECT_DOUBLE_EQ(curve->getStaStart(), 1100.0);

    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    EXPECT_EQ(road.CheckTangency(1), 1);
    EXPECT_NEAR(curve->getDirStart(), 0.0, 1e-9);

    // In the state without questions nobody is asked: the joint is made
    // tangent at once, and no box waits for an answer (one would fail here
    // as a box left open).
    curve->UpdateStart(line->getEnd(), 0.5, 1);
    app().SetNoQuestions(1);
    EXPECT_EQ(road.CheckTangency(1), 1);
    app().SetNoQuestions(0);
    EXPECT_NEAR(curve->getDirStart(), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(curve->getStaStart(), 1100.0);
    app().GetStkManager()->m_forceTangential = 0;
}

// The curve after a line starts in the line's direction, shown as the job
// shows directions; a chord direction typed is one of the job's.
TEST_F(EditorUi, TheCurveEditorsDirectionsAreTheJobsDirections)
{
    CSurveyUtility* u = app().GetSurveyUtility();
    const int direction = u->GetDirection(0), unit = u->GetAngleUnit(0);
    u->SetDirection(0, 1);
    u->SetAngleUnit(0, UNIT_DEG_DECIMAL);
    // The line typed as 45 in south azimuths runs at grid 225.
    CCurveEditor& curve = NewCurveAfterALine();
    using L = CurveCalcLogic;
    EXPECT_NEAR(curve.Logic().Value(L::RowStartDirection), 225.0, 1e-9);
    for (const DirectionCase& c : kDirectionCases) {
        SCOPED_TRACE(c.what);
        u->SetDirection(0, c.direction);
        u->SetAngleUnit(0, c.angleUnit);
        CString shown;
        u->FormatAngle(shown, c.direction == 1 ? 45.0 : 225.0, 1, 0, 0, -1);
        EXPECT_EQ(curve.ValueText(L::RowStartDirection), shown);
    }
    u->SetDirection(0, direction);
    u->SetAngleUnit(0, unit);
    session().window(&curve).click(IDCANCEL);
}

TEST_F(EditorUi, AddEditDeleteAndCancelThroughTheElementEditors)
{
    Open();
    CGridCtrl& grid = editor.GetGrid();
    EXPECT_EQ(grid.GetRowCount(), 1);
    AddLine(L"120", L"45", IDOK);
    ASSERT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetItemText(1, 0), CString(CLoadStr(20082)));
    EXPECT_EQ(grid.GetItemText(1, 1), CString(L"120.0000"));
    EXPECT_NE(grid.GetItemText(1, 2).Find(L"1+120"), -1);

    // A new line cancelled without a length goes again.
    AddLine(nullptr, nullptr, IDCANCEL);
    EXPECT_EQ(grid.GetRowCount(), 2);

    AddLine(L"80", L"90", IDOK);
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_NE(grid.GetItemText(2, 2).Find(L"1+200"), -1);
    EXPECT_NEAR(road.getLength(), 200.0, 1e-9);
    {
        kv::screen::WindowSurfaces surfaces;
        editor.SelectRow(2);
        InvalidateAll(editor.m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(editor.m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/road_alignment_editor.png"));
    }

    // Delete asks with the element's number.
    WindowDriver d = session().window(&editor);
    editor.SelectRow(1);
    CString asked;
    session().on<CPrompt>([&](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);
    });
    d.click(CAlignEditor::IDC_AE_DELETE);
    EXPECT_NE(asked.Find(L"1"), -1);
    EXPECT_EQ(grid.GetRowCount(), 2);

    // Cancel puts back the empty list the editor was opened on.
    d.click(IDCANCEL);
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(road.ElementCount(), 0);

    // OK keeps what was built.
    Open();
    AddLine(L"50", L"0", IDOK);
    session().window(&editor).click(IDOK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(road.ElementCount(), 1);
}

// The curve editor covers the map on the handheld's screens: its own
// preview below the value grid shows the curve being worked on (red) with
// the road it joins (blue), at 640 x 480 and at 800 x 600.
struct CurveEditor640 : EditorUi {
    CurveEditor640() : EditorUi(640, 480) {}
};
struct CurveEditor800 : EditorUi {
    CurveEditor800() : EditorUi(800, 600) {}
};

void ExpectTheWorkingCurveInThePreview(EditorUi& t, const char* name)
{
    CCurveEditor& curve = t.NewCurveAfterALine();
    ASSERT_TRUE(::IsWindowVisible(curve.m_hWnd));
    curve.ChooseMethod(3097);
    // The delta first: the curve solves with the radius, and nothing is told.
    ASSERT_EQ(curve.ApplyEntry(CurveCalcLogic::RowDelta, L"30"), 1);
    ASSERT_EQ(curve.ApplyEntry(CurveCalcLogic::RowRadius, L"250"), 1);
    ASSERT_TRUE(curve.GetPreview().m_hWnd && ::IsWindowVisible(curve.GetPreview().m_hWnd));
    CRect screen, preview;
    curve.GetWindowRect(&screen);
    curve.GetPreview().GetWindowRect(&preview);
    // Inside the editor, below the grid, and a fair part of it.
    CRect grid;
    curve.GetGrid().GetWindowRect(&grid);
    EXPECT_GE(preview.top, grid.bottom);
    EXPECT_LE(preview.bottom, screen.bottom);
    EXPECT_GE(preview.Height() * 5, screen.Height()) << name;

    kv::screen::WindowSurfaces surfaces;
    InvalidateAll(curve.m_hWnd);
    t.session().pump();
    const kv::draw::OwnedImage picture = surfaces.capture(curve.m_hWnd);
    int red = 0, blue = 0;
    const kv::draw::Image view = picture.view();
    for (int y = preview.top - screen.top; y < preview.bottom - screen.top && y < view.height; ++y)
        for (int x = preview.left - screen.left; x < preview.right - screen.left && x < view.width; ++x) {
            const uint32_t p = view.at(x, y);
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            red += r >= 150 && g <= 120 && b <= 120;
            blue += b >= 150 && r <= 120 && g <= 120;
        }
    EXPECT_GT(red, 40) << name << ": the working curve is not in the preview";
    EXPECT_GT(blue, 20) << name << ": the road is not in the preview";
    if (const char* keep = std::getenv("KV_KEEP_PICTURES"))
        kv::draw::savePng(view, std::string(keep) + "/" + name + ".png");
    t.session().window(&curve).click(IDCANCEL);
}

TEST_F(CurveEditor640, TheWorkingCurveIsSeenBesideTheGrid) { ExpectTheWorkingCurveInThePreview(*this, "curve_640"); }

TEST_F(CurveEditor800, TheWorkingCurveIsSeenBesideTheGrid) { ExpectTheWorkingCurveInThePreview(*this, "curve_800"); }

TEST_F(EditorUi, CurveEditorSolvesAndRefusesWhatMakesNoCurve)
{
    CCurveEditor& curve = NewCurveAfterALine();
    ASSERT_TRUE(::IsWindowVisible(curve.m_hWnd));
    using L = CurveCalcLogic;
    // The start is the line's end and cannot be typed here.
    EXPECT_EQ(curve.ApplyEntry(L::RowStartNorthing, L"5"), 0);
    EXPECT_NEAR(curve.Logic().Value(L::RowStartDirection), 45.0, 1e-9);
    // Radius and delta, the delta first: nothing is told while the curve
    // has no radius yet.
    curve.ChooseMethod(3097);
    EXPECT_EQ(curve.ApplyEntry(L::RowDelta, L"30"), 1);
    EXPECT_EQ(curve.ApplyEntry(L::RowRadius, L"250"), 1);
    EXPECT_NEAR(curve.Logic().Value(L::RowLength), 130.8996938995747, 1e-9);
    EXPECT_NEAR(curve.Logic().Value(L::RowTangent), 66.98729810778065, 1e-9);
    {
        kv::screen::WindowSurfaces surfaces;
        InvalidateAll(curve.m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(curve.m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/road_curve_editor.png"));
    }
    // A chord longer than the diameter: told, and OK stays refused.
    curve.ChooseMethod(2137);
    CString told;
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    curve.ApplyEntry(L::RowChord, L"600");
    EXPECT_EQ(told, CString(CLoadStr(20900)));
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    session().window(&curve).click(IDOK);
    EXPECT_TRUE(::IsWindowVisible(curve.m_hWnd));
    curve.ChooseMethod(3097);
    session().window(&curve).click(IDOK);
    EXPECT_FALSE(::IsWindowVisible(curve.m_hWnd));
    CGridCtrl& grid = editor.GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(2, 0), CString(CLoadStr(20083)));
    EXPECT_EQ(grid.GetItemText(2, 1), CString(L"130.8997"));
    EXPECT_NE(grid.GetItemText(2, 2).Find(L"1+250.900"), -1);
}

// The solver's failure is told whenever the grid is filled again (an entry,
// a method chosen, the editor opened) once the curve has a radius; a curve
// with no radius yet, or one of exactly 0, is still being entered and is not
// solved, so nothing is told.
TEST_F(EditorUi, CurveEditorTellsAFailureOnceTheCurveHasARadius)
{
    CCurveEditor& curve = NewCurveAfterALine();
    using L = CurveCalcLogic;
    const struct Step {
        const char* what;
        unsigned method;  // 0: an entry into row
        int row;
        const wchar_t* text;
        bool told;
    } steps[] = {
        {"a method chosen with no radius yet", 3097, 0, nullptr, false},
        {"a delta with no radius yet", 0, L::RowDelta, L"0", false},
        {"a radius, the delta still 0", 0, L::RowRadius, L"250", true},
        {"the delta that makes the curve", 0, L::RowDelta, L"30", false},
        {"a method whose chord the last solution gave", 2137, 0, nullptr, false},
        {"a chord longer than the diameter", 0, L::RowChord, L"600", true},
        {"a method whose given parts make no curve", 2137, 0, nullptr, true},
        {"a radius of exactly 0: not solved", 0, L::RowRadius, L"0", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        int told = 0;
        if (step.told)
            session().on<CPrompt>([&](WindowDriver& p) {
                EXPECT_EQ(p.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(20900)));
                ++told;
                p.click(IDCANCEL);
            });
        if (step.method)
            curve.ChooseMethod(step.method);
        else
            curve.ApplyEntry(step.row, step.text);
        // A notice not expected fails the test as a box left open.
        EXPECT_EQ(told, step.told ? 1 : 0);
        EXPECT_EQ(session().pending_handlers(), 0u);
    }
    session().window(&curve).click(IDCANCEL);

    // Opened on a curve whose parts make no curve: told as it opens.
    auto* bad = new CurveKV(static_cast<Object*>(nullptr));
    bad->Init();
    bad->SetCalcMethod(2137);
    bad->setRadius(50.0);
    bad->setChord(600.0);
    bad->setDirStart(0.0);
    std::unique_ptr<CurveKV> owned(bad);
    int told = 0;
    session().on<CPrompt>([&](WindowDriver& p) {
        ++told;
        p.click(IDCANCEL);
    });
    curve.ShowModeless(1);
    curve.Open(bad, [](Object*, double, int) {});
    EXPECT_EQ(told, 1);
    session().window(&curve).click(IDCANCEL);
}

TEST_F(StakeUi, RoadSettingsTakeTheStartPointFromTheMap)
{
    ASSERT_EQ(project.store_point(L"BM1", 5.0, 7.0, 0.0), 1);
    auto* bm = dynamic_cast<CgPointKV*>(project.store()->FindPoint(L"BM1"));
    ASSERT_NE(bm, nullptr);
    CAlignSettings settings;
    settings.ShowModeless(1);
    settings.SetAlignment(road, CString());
    session().pump();
    WindowDriver d = session().window(&settings);
    EXPECT_TRUE(d.is_visible(CAlignSettings::IDC_RS_PICK_START));
    const int before = frame()->GetUIMode();

    // The pick hides the settings and hands the map to the select-point tool.
    d.click(CAlignSettings::IDC_RS_PICK_START);
    EXPECT_FALSE(::IsWindowVisible(settings.m_hWnd));
    EXPECT_EQ(frame()->GetUIMode(), 9);
    // Nothing picked: the settings come back as they were.
    CAlignSettings::OnStartPointPicked(0, nullptr);
    EXPECT_TRUE(::IsWindowVisible(settings.m_hWnd));
    EXPECT_EQ(frame()->GetUIMode(), before);
    EXPECT_EQ(d.text(CAlignSettings::IDC_RS_START_POINT), CString());

    d.click(CAlignSettings::IDC_RS_PICK_START);
    CAlignSettings::OnStartPointPicked(2382, bm);
    EXPECT_TRUE(::IsWindowVisible(settings.m_hWnd));
    EXPECT_EQ(frame()->GetUIMode(), before);
    EXPECT_EQ(d.text(CAlignSettings::IDC_RS_START_POINT), CString(L"BM1"));
    ASSERT_NE(road->getStart(), nullptr);
    EXPECT_NEAR(road->getStart()->getNorthing(), 5.0, 1e-12);
    EXPECT_NEAR(road->getStart()->getEasting(), 7.0, 1e-12);

    // An entry a field cannot read (a name the job does not hold, letters for
    // a station or a coordinate) is refused whichever way the field is left:
    // told once, the text and the focus stay, the start stays where it was,
    // and OK does not close the settings over it.
    const double startStation = road->getStaStart();
    const struct {
        int field, other;
        const wchar_t* refused;
    } fields[] = {
        {CAlignSettings::IDC_RS_START_POINT, CAlignSettings::IDC_RS_STATION, L"NOPE"},
        {CAlignSettings::IDC_RS_STATION, CAlignSettings::IDC_RS_COORD1, L"1+0x0"},
        {CAlignSettings::IDC_RS_COORD1, CAlignSettings::IDC_RS_START_POINT, L"abc"},
    };
    for (const auto& f : fields) {
        const CString written = d.text(f.field);
        kvtest::ExpectRefusedEveryWay(session(), d, f.field, f.refused, f.other, IDOK, [&] {
            EXPECT_TRUE(::IsWindowVisible(settings.m_hWnd));
            EXPECT_NEAR(road->getStart()->getNorthing(), 5.0, 1e-12);
            EXPECT_NEAR(road->getStart()->getEasting(), 7.0, 1e-12);
            EXPECT_EQ(road->getStaStart(), startStation);
        });
        d.type(f.field, written);
        d.press(VK_TAB);
    }
    settings.DestroyWindow();
}

TEST_F(StakeUi, RoadSettingsChooseSourcesMakeProfilesAndTemplatesAndStake)
{
    road->activeProfile = nullptr;  // the settings choose it from the road's profiles
    road->activeProfileName.Empty();
    road->setStart(nullptr);
    CAlignSettings settings;
    settings.ShowModeless(1);
    settings.SetAlignment(road, CString());
    session().pump();
    WindowDriver d = session().window(&settings);
    // A road without a start gets one at its first element's start.
    ASSERT_NE(road->getStart(), nullptr);
    EXPECT_NEAR(road->getStart()->getNorthing(), 0.0, 1e-12);
    ASSERT_NE(road->activeProfile, nullptr);
    EXPECT_EQ(road->roadProfileName, CString(L"FG"));
    EXPECT_NE(d.text(CAlignSettings::IDC_RS_STATION).Find(L"1+000"), -1);
    EXPECT_FALSE(d.is_enabled(CAlignSettings::IDC_RS_TEMPLATE_BOX));  // no template yet

    // New profile: the first free default, a taken name refused.
    std::vector<CString> offered;
    session().on<CPrompt>([&](WindowDriver& p) {
        offered.push_back(p.text(IDC_PROMPT_INPUT));
        p.type(IDC_PROMPT_INPUT, L"FG");
        p.click(IDOK);
    });
    CString refused;
    session().on<CPrompt>([&](WindowDriver& p) {
        refused = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    ProfAlignKV* before = road->activeProfile;
    d.click(CAlignSettings::IDC_RS_NEW_PROFILE);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], CString(L"Profile 1"));
    EXPECT_NE(refused.Find(L"FG"), -1);
    EXPECT_EQ(road->activeProfile, before);
    session().on<CPrompt>([&](WindowDriver& p) { p.click(IDOK); });
    d.click(CAlignSettings::IDC_RS_NEW_PROFILE);
    EXPECT_EQ(road->roadProfileName, CString(L"Profile 1"));
    EXPECT_NE(road->activeProfile, before);
    // The new profile opens in the profile editor, which gives the dialog
    // back.
    ASSERT_NE(settings.GetProfileEditor(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(settings.GetProfileEditor()->m_hWnd));
    session().window(settings.GetProfileEditor()).click(IDCANCEL);
    EXPECT_TRUE(::IsWindowVisible(settings.m_hWnd));
    road->activeProfile = before;
    road->roadProfileName = L"FG";
    d.click(CAlignSettings::IDC_RS_EDIT_PROFILE);
    CProfileEditor* profile = settings.GetProfileEditor();
    ASSERT_EQ(profile->GetGrid().GetRowCount(), 4);
    EXPECT_EQ(profile->GetGrid().GetItemText(3, 3), CString(L"-2.0000"));
    // OK saves the job: this one has no file yet, and the surveyor declines.
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    session().on_template(2801, [](WindowDriver& f) { f.click(IDCANCEL); });
    session().window(profile).click(IDOK);
    EXPECT_TRUE(::IsWindowVisible(settings.m_hWnd));

    // New template: made for this road with a left and a right side; the
    // template box then chooses it.
    session().on<CPrompt>([&](WindowDriver& p) {
        EXPECT_EQ(p.text(IDC_PROMPT_INPUT), CString(L"Template 1"));
        p.click(IDOK);
    });
    d.click(CAlignSettings::IDC_RS_NEW_TEMPLATE);
    ASSERT_NE(road->activeGradeSurface, nullptr);
    EXPECT_EQ(road->activeGradeSurface->getAlignmentRef(), CString(L"CL"));
    EXPECT_EQ(road->activeGradeSurface->getZonesList().GetCount(), 2);
    // The template editor opens on it; its zones listed side by side.
    CTemplateTool* tool = settings.GetTemplateTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(::IsWindowVisible(tool->m_hWnd));
    session().window(tool).click(IDCANCEL);
    for (POSITION pos = road->activeGradeSurface->getZonesList().GetHeadPosition(); pos;) {
        ZonesKV* side = road->activeGradeSurface->getZonesList().GetNext(pos);
        auto* lane = new Zone(side);
        lane->setName(L"Lane");
        lane->setPriority(1);
        lane->setStartWidth(3.5);
        lane->setStartVertValue(-2.0);
        lane->setStartVertType(EnumZoneVertType::slope);
        lane->setStaStart(1000.0);
        lane->setStaEnd(1400.0);
        side->zone().AddTail(lane);
    }
    d.click(CAlignSettings::IDC_RS_EDIT_TEMPLATE);
    // One side at a time: the left side's lane.
    ASSERT_EQ(tool->GetGrid().GetRowCount(), 2);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    session().on_template(2801, [](WindowDriver& f) { f.click(IDCANCEL); });
    session().window(tool).click(IDOK);
    EXPECT_TRUE(::IsWindowVisible(settings.m_hWnd));
    // Back from the template editor with OK, the template is the source;
    // the box unchecks and checks again.
    EXPECT_TRUE(d.is_enabled(CAlignSettings::IDC_RS_TEMPLATE_BOX));
    EXPECT_TRUE(d.is_checked(CAlignSettings::IDC_RS_TEMPLATE_BOX));
    d.click(CAlignSettings::IDC_RS_TEMPLATE_BOX);
    EXPECT_FALSE(d.is_checked(CAlignSettings::IDC_RS_TEMPLATE_BOX));
    d.click(CAlignSettings::IDC_RS_TEMPLATE_BOX);
    EXPECT_TRUE(d.is_checked(CAlignSettings::IDC_RS_TEMPLATE_BOX));
    session().on<CPrompt>([&](WindowDriver& p) {
        p.type(IDC_PROMPT_INPUT, L"Template 1");
        p.click(IDOK);
    });
    CString taken;
    session().on<CPrompt>([&](WindowDriver& p) {
        taken = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(CAlignSettings::IDC_RS_NEW_TEMPLATE);
    EXPECT_NE(taken.Find(L"Template 1"), -1);

    // The start station typed here is the road's.
    d.type(CAlignSettings::IDC_RS_STATION, L"1000");
    d.click(CAlignSettings::IDC_RS_START_POINT);
    EXPECT_NEAR(road->getStaStart(), 1000.0, 1e-9);

    // The surface manager opens beside the settings and refills their list;
    // the staking settings open on the stationing page once the road has a start.
    d.click(CAlignSettings::IDC_RS_SURFACES);
    CSurfaceMgrDlg* manager = app().GetSurfaceMgrDlg();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(::IsWindowVisible(manager->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(settings.m_hWnd));
    EXPECT_EQ(manager->GetPendingCombo(), static_cast<CComboBox*>(settings.GetDlgItem(CAlignSettings::IDC_RS_SURFACE)));
    // Closing the manager refills the list and brings the settings back.
    session().window(manager).click(IDCANCEL);
    session().pump();
    EXPECT_FALSE(::IsWindowVisible(manager->m_hWnd));
    EXPECT_EQ(manager->GetPendingCombo(), nullptr);
    ASSERT_TRUE(d.is_enabled(CAlignSettings::IDC_RS_STAKE_SETTINGS));
    d.click(CAlignSettings::IDC_RS_STAKE_SETTINGS);
    ASSERT_NE(app().GetSettingsDlg(), nullptr);
    EXPECT_EQ(app().GetSettingsDlg()->GetFirstPage(), CSettingsDlg::PageStationing);
    session().window(app().GetSettingsDlg()).click(IDCANCEL);
    session().pump();
    // Closing the program settings activates the main window over this one.
    settings.BringWindowToTop();
    session().pump();

    {
        kv::screen::WindowSurfaces surfaces;
        InvalidateAll(settings.m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(settings.m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/road_settings.png"));
    }

    // The alignment editor opens on the road and gives the dialog back.
    d.click(CAlignSettings::IDC_RS_EDIT_ALIGNMENT);
    CAlignEditor* editor = settings.GetAlignEditor();
    ASSERT_TRUE(::IsWindowVisible(editor->m_hWnd));
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 2);
    session().window(editor).click(IDCANCEL);
    EXPECT_TRUE(::IsWindowVisible(settings.m_hWnd));

    // Stake: the boxes become the road's flags and staking starts.
    d.click(IDC_XG_EXTRA);
    EXPECT_EQ(road->roadTemplateFlag, 1);
    EXPECT_EQ(road->roadCrossSectFlag, 0);
    EXPECT_EQ(road->roadSurfaceFlag, 0);
    EXPECT_FALSE(::IsWindowVisible(settings.m_hWnd));
    settings.DestroyWindow();
    TheLXDoc().gradeModels().DeleteAll();
}

TEST_F(EditorUi, ChainEditorTakesPointsAndLinesFromTheMap)
{
    for (const wchar_t* name : {L"P1", L"P2", L"P3"})
        ASSERT_EQ(project.store_point(name, 2000.0, 1000.0, 10.0), 1);
    Open();
    WindowDriver d = session().window(&editor);
    session().on_menu_command(CAlignEditor::ID_NEW_CHAIN);
    d.click(CAlignEditor::IDC_AE_ADD);
    CChainEditor& chain = editor.ChainEditor();
    ASSERT_TRUE(::IsWindowVisible(chain.m_hWnd));
    WindowDriver c = session().window(&chain);
    const int before = frame()->GetUIMode();

    // Points: the selection stays on while points come, the editor shows them.
    c.click(CChainEditor::IDC_CH_PICK);
    EXPECT_FALSE(::IsWindowVisible(chain.m_hWnd));
    EXPECT_EQ(frame()->GetUIMode(), 9);
    CChainEditor::OnPointPicked(2382, dynamic_cast<CgPointKV*>(project.store()->FindPoint(L"P2")));
    EXPECT_TRUE(::IsWindowVisible(chain.m_hWnd));
    EXPECT_EQ(frame()->GetUIMode(), 9);
    CChainEditor::OnPointPicked(0, nullptr);
    EXPECT_NE(frame()->GetUIMode(), 9);
    EXPECT_EQ(frame()->GetUIMode(), before);

    // A line picked on the map: its vertices join, a point already there once.
    FigInfo line;
    SegmentPnt nodes[3];
    const wchar_t* ids[3] = {L"P1", L"P2", L"P3"};
    for (int i = 0; i < 3; ++i) {
        nodes[i].pnt.SetIdTxt(ids[i]);
        nodes[i].fig = &line;
        if (i > 0) {
            nodes[i - 1].next = &nodes[i];
            nodes[i].prev = &nodes[i - 1];
        }
    }
    line.first = &nodes[0];
    line.count = 3;
    chain.HideModeless();
    chain.AddLinePoints(&line);
    EXPECT_TRUE(::IsWindowVisible(chain.m_hWnd));
    CGridCtrl& grid = chain.GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 4);  // header, P2, then P1 and P3
    EXPECT_EQ(grid.GetItemText(1, 0), CString(L"P2"));
    EXPECT_EQ(grid.GetItemText(2, 0), CString(L"P1"));
    EXPECT_EQ(grid.GetItemText(3, 0), CString(L"P3"));
    session().window(&chain).click(IDCANCEL);
}

namespace {

// Items drawn in the map's highlight of the element being edited.
int EditedElementItems()
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    NDCView* view = app ? app->GetNDCView() : nullptr;
    nvgraphics::GraphicsDatabase* db = NDCModel::Get() ? NDCModel::Get()->GetDatabase() : nullptr;
    if (!view || !db || !db->OpenSegmentByKey(view->GetSceneKey()))
        return -1;
    db->OpenSegment("workarea");
    db->OpenSegment("alignment");
    const nvgraphics::Key selected = db->OpenSegment("selected");
    for (int i = 0; i < 4; ++i)
        db->CloseSegment();
    std::function<int(nvgraphics::Key)> count = [&](nvgraphics::Key k) {
        int n = static_cast<int>(db->GeometryOf(k).size());
        for (nvgraphics::Key sub : db->Subsegments(k))
            n += count(sub);
        return n;
    };
    return count(selected);
}

// The geometry in a segment of the map's work area by its path ("constructionlines/98").
std::vector<nvgraphics::Geometry> WorkareaGeometry(const std::string& path)
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    NDCView* view = app ? app->GetNDCView() : nullptr;
    nvgraphics::GraphicsDatabase* db = NDCModel::Get() ? NDCModel::Get()->GetDatabase() : nullptr;
    if (!view || !db || !db->OpenSegmentByKey(view->GetSceneKey()))
        return {};
    db->OpenSegment("workarea");
    const nvgraphics::Key key = db->OpenSegment(path);
    db->CloseSegment();
    db->CloseSegment();
    db->CloseSegment();
    std::vector<nvgraphics::Geometry> out;
    std::function<void(nvgraphics::Key)> collect = [&](nvgraphics::Key k) {
        for (const nvgraphics::Geometry& g : db->GeometryOf(k))
            out.push_back(g);
        for (nvgraphics::Key sub : db->Subsegments(k))
            collect(sub);
    };
    collect(key);
    return out;
}

}  // namespace

// While the alignment editor is open the road is drawn in the map's work
// area (the selected element highlighted) and its preview shows it; once it
// closes each element is drawn in its own segment of the job's drawing,
// which the map frames with the rest of the job.
TEST_F(EditorUi, TheRoadIsOnTheMapWhileEditedAndAfter)
{
    auto* group = new Alignments(&TheLXDoc().AlignmentGroups());
    group->setName(L"Site");
    TheLXDoc().AlignmentGroups().SetAt(L"Site", group);
    group->CreateNDCSegment(L"Site");
    auto* mapped = new AlignmentKV(group);
    mapped->InitNew(group, L"M");
    mapped->setStaStart(0.0);
    auto* start = new Start;
    start->setEasting(5000.0);
    start->setNorthing(7000.0);
    mapped->setStart(start);
    editor.ShowModeless(1);
    editor.SetAlignment(mapped, [](int) {});
    session().pump();
    AddLine(L"100", L"90", IDOK);
    ASSERT_EQ(mapped->ElementCount(), 1);
    Object* line = mapped->ElementAt(0);
    EXPECT_FALSE(WorkareaGeometry("alignment").empty());
    EXPECT_GT(EditedElementItems(), 0);
    WindowDriver d = session().window(&editor);
    EXPECT_FALSE(d.is_visible(CAlignEditor::IDC_AE_PREVIEW));
    d.click(CAlignEditor::IDC_AE_PREVIEW_TOGGLE);
    EXPECT_EQ(editor.IsPreviewShown(), 1);
    EXPECT_TRUE(d.is_visible(CAlignEditor::IDC_AE_PREVIEW));

    d.click(IDOK);
    EXPECT_TRUE(WorkareaGeometry("alignment").empty());
    nvgraphics::GraphicsDatabase* db = NDCModel::Get()->GetDatabase();
    ASSERT_NE(line->getNDCkey(), 0);
    EXPECT_EQ(db->GeometryOf(static_cast<nvgraphics::Key>(line->getNDCkey())).size(), 1u);
    // The line's east end, 100 east of the start, lies inside what the map
    // frames.
    nvgraphics::Point3 lo, hi;
    ASSERT_TRUE(db->ComputeCircumcuboid(NDCModel::Get()->GetModelKey(), lo, hi));
    double p[3] = {5100.0, 7000.0, 0.0};
    NDCModel::Get()->ShiftToModel(p);
    EXPECT_GE(std::max(lo.x, hi.x), p[0] - 1e-3);
    TheLXDoc().AlignmentGroups().DeleteAll();
}

// The curve being edited is on the map after every filling of its grid: the
// arc, a line from the centre to each end and a mark at each end. A curve
// that does not solve leaves the last one drawn; closing takes it away.
TEST_F(EditorUi, CurveEditorShowsItsCurveOnTheMap)
{
    CCurveEditor& curve = NewCurveAfterALine();
    using L = CurveCalcLogic;
    curve.ChooseMethod(3097);
    EXPECT_EQ(curve.ApplyEntry(L::RowDelta, L"30"), 1);
    EXPECT_EQ(curve.ApplyEntry(L::RowRadius, L"250"), 1);
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_GT(EditedElementItems(), 0);
        const std::vector<nvgraphics::Geometry> lines = WorkareaGeometry("constructionlines/98");
        ASSERT_EQ(lines.size(), 2u);
        // Each from the centre to an end, a radius long; 30 degrees apart.
        double direction[2] = {};
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(lines[i].points.size(), 2u);
            const double dx = lines[i].points[1].x - lines[i].points[0].x;
            const double dy = lines[i].points[1].y - lines[i].points[0].y;
            EXPECT_NEAR(std::hypot(dx, dy), 250.0, 1e-3);
            EXPECT_NEAR(lines[i].points[0].x, lines[0].points[0].x, 1e-3);
            direction[i] = std::atan2(dy, dx);
        }
        double apart = std::fabs(direction[1] - direction[0]) * 180.0 / 3.14159265358979323846;
        EXPECT_NEAR(std::min(apart, 360.0 - apart), 30.0, 1e-3);
        EXPECT_EQ(WorkareaGeometry("markers/7").size(), 1u);
        EXPECT_EQ(WorkareaGeometry("markers/8").size(), 1u);
    };
    check("solved");
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    curve.ChooseMethod(2137);
    curve.ApplyEntry(L::RowChord, L"600");
    check("a chord longer than the diameter: the last curve stays");
    session().window(&curve).click(IDCANCEL);
    EXPECT_EQ(EditedElementItems(), 0);
    EXPECT_TRUE(WorkareaGeometry("constructionlines/98").empty());
    EXPECT_TRUE(WorkareaGeometry("markers/7").empty());
    EXPECT_TRUE(WorkareaGeometry("markers/8").empty());
}

TEST_F(EditorUi, ChainEditorTakesAFigurePickedThroughTheSelectLineBar)
{
    for (const wchar_t* name : {L"P1", L"P2", L"P3"})
        ASSERT_EQ(project.store_point(name, 2000.0 + (name[1] - L'0') * 10.0, 1000.0, 10.0), 1);
    FigInfo* figure = nullptr;
    for (const wchar_t* name : {L"P1", L"P2", L"P3"}) {
        Pnt p;
        project.store()->ReadPoint(&p, name);
        figure = app().GetFigures()->AddPoint(&p, 2332, nullptr, figure, 0, 0);
    }
    ASSERT_NE(figure, nullptr);
    frame()->SetUIMode(3);
    frame()->SetCmdMenu();
    Open();
    WindowDriver d = session().window(&editor);
    session().on_menu_command(CAlignEditor::ID_NEW_CHAIN);
    d.click(CAlignEditor::IDC_AE_ADD);
    CChainEditor& chain = editor.ChainEditor();
    ASSERT_TRUE(::IsWindowVisible(chain.m_hWnd));

    // Select line hides the editor and opens the bar in its mode.
    session().window(&chain).click(CChainEditor::IDC_CH_LINE);
    session().idle();
    EXPECT_FALSE(::IsWindowVisible(chain.m_hWnd));
    EXPECT_EQ(frame()->GetUIMode(), 10);
    CSelectLineToolbar* bar = frame()->GetSelectLineToolbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());

    // The whole figure picked on the map comes back to the editor, in order.
    WindowDriver b = session().window(bar);
    b.choose(1246, CString(CLoadStr(32051)));
    frame()->OnMapFigureSelected(figure->first->next);
    session().idle();
    b.click(1481);
    session().idle();
    EXPECT_NE(frame()->GetUIMode(), 10);
    EXPECT_FALSE(bar->IsVisible());
    ASSERT_TRUE(::IsWindowVisible(chain.m_hWnd));
    CGridCtrl& grid = chain.GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(1, 0), CString(L"P1"));
    EXPECT_EQ(grid.GetItemText(2, 0), CString(L"P2"));
    EXPECT_EQ(grid.GetItemText(3, 0), CString(L"P3"));
    EXPECT_GT(EditedElementItems(), 0);

    // Cancelling the bar shows the editor again with nothing added.
    session().window(&chain).click(CChainEditor::IDC_CH_LINE);
    session().pump();
    ASSERT_EQ(frame()->GetUIMode(), 10);
    bar->OnCancelSelect();
    session().pump();
    EXPECT_TRUE(::IsWindowVisible(chain.m_hWnd));
    EXPECT_EQ(chain.GetGrid().GetRowCount(), 4);
    session().window(&chain).click(IDCANCEL);
    EXPECT_EQ(EditedElementItems(), 0);
}

TEST_F(EditorUi, ChainEditorPointsProfileAndCancel)
{
    ASSERT_EQ(project.store_point(L"P1", 2000.0, 1000.0, 10.0), 1);
    ASSERT_EQ(project.store_point(L"P2", 2030.0, 1000.0, 11.5), 1);
    ASSERT_EQ(project.store_point(L"P3", 2030.0, 1040.0, 12.25), 1);
    Open();
    WindowDriver d = session().window(&editor);
    session().on_menu_command(CAlignEditor::ID_NEW_CHAIN);
    d.click(CAlignEditor::IDC_AE_ADD);
    CChainEditor& chain = editor.ChainEditor();
    ASSERT_TRUE(::IsWindowVisible(chain.m_hWnd));
    for (const wchar_t* name : {L"P1", L"P2", L"P2", L"P3", L"NONE"})
        chain.AddPoint(name, 1);
    CGridCtrl& grid = chain.GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 5);  // header, three points once each, one unknown
    EXPECT_EQ(grid.GetItemImage(4, 0), 29);
    EXPECT_FALSE(session().window(&chain).is_enabled(IDOK));
    {
        kv::screen::WindowSurfaces surfaces;
        InvalidateAll(chain.m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(chain.m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/road_chain_editor.png"));
    }
    chain.RemovePoint(L"NONE");
    EXPECT_TRUE(session().window(&chain).is_enabled(IDOK));

    // OK makes a profile: PVIs at 1000, 1030 and 1070 with the elevations.
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    session().on<CPrompt>([](WindowDriver& p) {
        EXPECT_EQ(p.text(IDC_PROMPT_INPUT), CString(L"Chain profile 1"));
        p.click(IDOK);
    });
    session().window(&chain).click(IDOK);
    ASSERT_NE(road.activeProfile, nullptr);
    EXPECT_EQ(road.activeProfileName, CString(L"Chain profile 1"));
    const double want[3][2] = {{1000.0, 10.0}, {1030.0, 11.5}, {1070.0, 12.25}};
    int i = 0;
    for (POSITION pos = road.activeProfile->PVIElements().GetHeadPosition(); pos; ++i) {
        Object* pvi = road.activeProfile->PVIElements().GetNext(pos);
        ASSERT_LT(i, 3);
        EXPECT_NEAR(road.activeProfile->GetStation(pvi), want[i][0], 1e-9) << i;
        EXPECT_NEAR(road.activeProfile->GetElev(pvi), want[i][1], 1e-9) << i;
    }
    EXPECT_EQ(i, 3);
    // A second profile of that name is refused, never replacing the first.
    EXPECT_EQ(chain.CreateProfileFromChain(L"Chain profile 1"), nullptr);

    // Cancel after changes puts the chain's points back.
    ASSERT_TRUE(::IsWindowVisible(editor.m_hWnd));
    EXPECT_EQ(editor.GetGrid().GetItemText(1, 0), CString(CLoadStr(20085)));
    editor.SelectRow(1);
    d.click(CAlignEditor::IDC_AE_EDIT);
    chain.RemovePoint(L"P2");
    chain.AddPoint(L"P2", 1);
    EXPECT_EQ(grid.GetItemText(3, 0), CString(L"P2"));
    session().window(&chain).click(IDCANCEL);
    editor.SelectRow(1);
    d.click(CAlignEditor::IDC_AE_EDIT);
    EXPECT_EQ(grid.GetItemText(2, 0), CString(L"P2"));
    EXPECT_EQ(grid.GetItemText(3, 0), CString(L"P3"));
    session().window(&chain).click(IDCANCEL);
}

TEST_F(EditorUi, SpiralEditorComputesTheClothoidAndRefusesWhatCannotBe)
{
    Open();
    AddLine(L"120", L"45", IDOK);
    WindowDriver d = session().window(&editor);
    session().on_menu_command(CAlignEditor::ID_NEW_SPIRAL);
    d.click(CAlignEditor::IDC_AE_ADD);
    CSpiralEditor& spiral = editor.SpiralEditor();
    ASSERT_TRUE(::IsWindowVisible(spiral.m_hWnd));
    using S = CSpiralEditor;
    // An entering spiral of 60 to R 250 to the right.
    EXPECT_EQ(spiral.ApplyEntry(S::RowRotation, L"Right"), 1);
    EXPECT_EQ(spiral.ApplyEntry(S::RowRadiusStart, L"Infinite"), 1);
    EXPECT_EQ(spiral.ApplyEntry(S::RowRadiusEnd, L"250"), 1);
    EXPECT_EQ(spiral.ApplyEntry(S::RowLength, L"60"), 1);
    SpiralKV* work = spiral.Working();
    ASSERT_NE(work, nullptr);
    const double theta = 60.0 / (2 * 250.0) * 180.0 / 3.14159265358979323846;  // 6.8755
    EXPECT_NEAR(work->getTheta(), theta, 1e-9);
    EXPECT_NEAR(work->getDirEnd(), 45.0 + theta, 1e-9);
    // The end against a clothoid integrated here: x = l - l^5/(40 R^2 L^2),
    // y = l^3/(6 R L) - l^7/(336 R^3 L^3), along and right of azimuth 45.
    const double x = 60.0 - std::pow(60.0, 5) / (40 * 250.0 * 250.0 * 3600.0) + std::pow(60.0, 9) / (3456.0 * std::pow(250.0 * 60.0, 4));
    const double y = std::pow(60.0, 3) / (6 * 250.0 * 60.0) - std::pow(60.0, 7) / (336.0 * std::pow(250.0 * 60.0, 3));
    const double s45 = std::sqrt(0.5);
    const double e0 = 1000 + 120 * s45, n0 = 2000 + 120 * s45;
    Pnt end;
    work->getEnd()->getPnt(end);
    EXPECT_NEAR(end.easting, e0 + x * s45 + y * s45, 1e-6);
    EXPECT_NEAR(end.northing, n0 + x * s45 - y * s45, 1e-6);
    // The solved spiral shows on the map with its two end markers.
    EXPECT_GT(EditedElementItems(), 0);
    {
        kv::screen::WindowSurfaces surfaces;
        InvalidateAll(spiral.m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(spiral.m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/road_spiral_editor.png"));
    }
    // A refused length keeps 60; both ends infinite cannot be computed and
    // OK is refused with the notice.
    session().on_message_box(IDOK);
    EXPECT_EQ(spiral.ApplyEntry(S::RowLength, L"12..zz"), 0);
    EXPECT_NEAR(work->getLength(), 60.0, 1e-12);
    CString told;
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    spiral.ApplyEntry(S::RowRadiusEnd, L"Infinite");
    EXPECT_EQ(told, CString(CLoadStr(24482)));
    EXPECT_EQ(EditedElementItems(), 0);  // nothing solved, nothing shown
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    session().window(&spiral).click(IDOK);
    EXPECT_TRUE(::IsWindowVisible(spiral.m_hWnd));
    EXPECT_EQ(spiral.ApplyEntry(S::RowRadiusEnd, L"250"), 1);
    session().window(&spiral).click(IDOK);
    ASSERT_EQ(editor.GetGrid().GetRowCount(), 3);
    EXPECT_EQ(editor.GetGrid().GetItemText(2, 1), CString(L"60.0000"));
    EXPECT_NE(editor.GetGrid().GetItemText(2, 2).Find(L"1+180"), -1);
    // Back in the alignment editor the spiral, now its selected element, is
    // the one highlighted.
    EXPECT_GT(EditedElementItems(), 0);
}

TEST_F(EditorUi, SpiralCurveSpiralGroupChainsItsElementsAndGoesAsAWhole)
{
    Open();
    AddLine(L"120", L"45", IDOK);
    WindowDriver d = session().window(&editor);
    // Cancelled: the three elements go again.
    session().on_menu_command(CAlignEditor::ID_NEW_SCS);
    d.click(CAlignEditor::IDC_AE_ADD);
    CSCSEditor& group = editor.GroupEditor();
    ASSERT_TRUE(::IsWindowVisible(group.m_hWnd));
    EXPECT_EQ(editor.Logic().Rows().size(), 4u);
    session().window(&group).click(IDCANCEL);
    EXPECT_EQ(editor.GetGrid().GetRowCount(), 2);

    session().on_menu_command(CAlignEditor::ID_NEW_SCS);
    d.click(CAlignEditor::IDC_AE_ADD);
    using G = CSCSEditor;
    EXPECT_EQ(group.ApplyEntry(G::RowRotation, L"right"), 1);
    EXPECT_EQ(group.ApplyEntry(G::RowSpiralInLength, L"60"), 1);
    EXPECT_EQ(group.ApplyEntry(G::RowSpiralOutLength, L"60"), 1);
    EXPECT_EQ(group.ApplyEntry(G::RowRadius, L"250"), 1);
    EXPECT_EQ(group.ApplyEntry(G::RowCurveLength, L"80"), 1);
    // The radius is shared; stations run on; the exit ends on the tangent
    // turned by both spirals and the curve.
    EXPECT_NEAR(group.WorkingIn()->getRadiusEnd(), 250.0, 1e-12);
    EXPECT_NEAR(group.WorkingOut()->getRadiusStart(), 250.0, 1e-12);
    EXPECT_NEAR(group.WorkingCurve()->getStaStart(), 1180.0, 1e-9);
    EXPECT_NEAR(group.WorkingOut()->getStaStart(), 1260.0, 1e-9);
    const double deg = 180.0 / 3.14159265358979323846;
    const double turn = 2 * (60.0 / 500.0) * deg + (80.0 / 250.0) * deg;
    EXPECT_NEAR(group.WorkingOut()->getDirEnd(), 45.0 + turn, 1e-9);
    {
        kv::screen::WindowSurfaces surfaces;
        InvalidateAll(group.m_hWnd);
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(group.m_hWnd);
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/road_scs_editor.png"));
    }
    session().window(&group).click(IDOK);
    CGridCtrl& grid = editor.GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 5);
    EXPECT_NE(grid.GetItemText(4, 2).Find(L"1+320"), -1);
    EXPECT_NEAR(road.getLength(), 320.0, 1e-9);
}

// The graphic's axes are offset and elevation: the section lies in its view
// whatever origin the map took for its eastings and northings.
TEST_F(StakeUi, TheSectionIsInViewWhateverTheMapsOrigin)
{
    NDCModel* model = NDCModel::Get();
    ASSERT_NE(model, nullptr);
    // A map that took its origin from a job far from (0, 0).
    model->Reset();
    double far[3] = {2000.0, 5000.0, 100.0};
    model->ShiftToModel(far);
    ASSERT_TRUE(model->GetOriginX() != 0.0 || model->GetOriginY() != 0.0) << "the map has an origin of its own";
    AddSection(1020.0);
    road->roadCrossSectFlag = 1;
    road->roadSectionSurfName = L"EG";
    Open(1);
    nvgraphics::GraphicsDatabase& db =
        model->GetDatabase() ? *model->GetDatabase() : nvgraphics::GraphicsDatabase::Default();
    ASSERT_TRUE(db.OpenSegmentByKey(dlg.GetGraphicSegment()));
    const nvgraphics::Key lines = db.OpenSegment("section");
    db.CloseSegment();
    db.CloseSegment();
    const double* view = dlg.GetGraphicView();
    int points = 0;
    for (const nvgraphics::Geometry& g : db.GeometryOf(lines))
        for (const auto& p : g.points) {
            ++points;
            EXPECT_TRUE(p.x >= view[0] && p.x <= view[1] && p.y >= view[2] && p.y <= view[3])
                << p.x << " " << p.y << " outside " << view[0] << ".." << view[1] << ", " << view[2] << ".." << view[3];
        }
    EXPECT_GE(points, 3);
}

struct StakeUiLandscape : StakeUi {
    StakeUiLandscape() : StakeUi(640, 480) {}
};

// On the handheld's landscape screen every control is in sight and none
// lies over another: the section graphic beside the lower fields, its view
// buttons beside the upper ones, the stake buttons in their row.
TEST_F(StakeUiLandscape, EveryControlIsInSightAndNoneCoversAnother)
{
    road->roadSurfaceFlag = 1;
    Surface plane(nullptr);
    plane.setName(L"PLANE");
    road->roadSurface = &plane;
    road->roadTemplateName = L"T1";
    dlg.Logic().surfaceZ = [](double, double, double* z) {
        *z = 100.0;
        return 1;
    };
    Open(1);
    kv::screen::WindowSurfaces surfaces;
    InvalidateAll(dlg.m_hWnd);
    session().pump();
    CRect client;
    dlg.GetClientRect(&client);
    struct Control {
        int id;
        CRect r;
    };
    std::vector<Control> controls;
    for (int id : std::initializer_list<int>{CAlignStakeDlg::IDC_AS_GRAPHIC, CAlignStakeDlg::IDC_AS_ENLARGE, CAlignStakeDlg::IDC_AS_REDUCE,
                   CAlignStakeDlg::IDC_AS_FIT, CAlignStakeDlg::IDC_AS_MAP, CAlignStakeDlg::IDC_AS_STAKE,
                   CAlignStakeDlg::IDC_AS_STAKE_DESIGN, CAlignStakeDlg::IDC_AS_SETTINGS, IDCANCEL,
                   CAlignStakeDlg::IDC_AS_STATION, CAlignStakeDlg::IDC_AS_NEXT_STATION, CAlignStakeDlg::IDC_AS_SIDE,
                   CAlignStakeDlg::IDC_AS_NEXT_POINT, CAlignStakeDlg::IDC_AS_TOTAL, CAlignStakeDlg::IDC_AS_INTERVAL}) {
        CWnd* w = dlg.GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        ASSERT_TRUE(w->IsWindowVisible()) << id;
        CRect r;
        w->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                    r.bottom <= client.bottom)
            << id << " reaches out of the dialog";
        EXPECT_GE(r.Height(), 20) << id;
        controls.push_back({id, r});
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            CRect both;
            EXPECT_FALSE(both.IntersectRect(&controls[i].r, &controls[j].r))
                << controls[i].id << " and " << controls[j].id << " overlap";
        }
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(dlg.m_hWnd).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/alignment_staking_landscape.png"));
    road->roadSurface = nullptr;
    road->roadSurfaceFlag = 0;
    road->roadTemplateName.Empty();
}

TEST_F(StakeUi, CrossSectionSourceListsItsStationsAndStepsAcrossTheSection)
{
    for (double station : {1020.0, 1040.0})
        AddSection(station);
    road->roadCrossSectFlag = 1;
    road->roadSectionSurfName = L"EG";
    WindowDriver d = Open(1);
    EXPECT_TRUE(d.is_visible(CAlignStakeDlg::IDC_AS_STATION_LIST));
    EXPECT_FALSE(d.is_visible(CAlignStakeDlg::IDC_AS_STATION));
    EXPECT_FALSE(d.is_enabled(CAlignStakeDlg::IDC_AS_INTERVAL));
    EXPECT_TRUE(d.is_visible(CAlignStakeDlg::IDC_AS_GRAPHIC));
    EXPECT_NEAR(dlg.Logic().station, 1020.0, 1e-9);
    // The first vertex: 5 left at 48.00.
    EXPECT_EQ(d.text(CAlignStakeDlg::IDC_AS_SIDE), CString(CLoadStr(20244)));
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_ELEVATION), 48.0, 1e-9);
    d.click(CAlignStakeDlg::IDC_AS_NEXT_POINT);
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_ELEVATION), 48.5, 1e-9);
    d.click(CAlignStakeDlg::IDC_AS_NEXT_STATION);
    EXPECT_NEAR(dlg.Logic().station, 1040.0, 1e-9);
    kv::screen::WindowSurfaces surfaces;
    InvalidateAll(dlg.m_hWnd);
    session().pump();
    const kv::draw::OwnedImage picture = surfaces.capture(dlg.m_hWnd);
    EXPECT_TRUE(kvtest::matches_reference(
        picture.view(), std::string(KV_TEST_DATA_DIR) + "/pictures/alignment_staking_sections.png"));
}

TEST_F(StakeUi, AnOffsetBeyondTheSectionsLastPointHasNoDesignHeightAndIsSaidToHaveNone)
{
    AddSection(1020.0);
    road->roadCrossSectFlag = 1;
    road->roadSectionSurfName = L"EG";
    WindowDriver d = Open(1);
    std::vector<CString> told;
    const auto expectNotice = [&] {
        session().on<CPrompt>([&told](WindowDriver& p) {
            told.push_back(p.text(IDC_PROMPT_MESSAGE) + p.text(IDC_PROMPT_LONG_MESSAGE));
            p.click(IDCANCEL);
        });
    };
    // A centimetre past the right edge at 5 m.
    expectNotice();
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"5.01");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);
    EXPECT_EQ(session().pending_handlers(), 0u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_GE(told[0].Find(L"5.010m " + CString(CLoadStr(20243))), 0) << CString(told[0]).ToUtf8();
    EXPECT_GE(told[0].Find(L"at 5.000m"), 0) << told[0].ToUtf8();
    EXPECT_TRUE(dlg.Logic().beyondDesign);
    EXPECT_EQ(d.text(CAlignStakeDlg::IDC_AS_ELEVATION), CString());
    // Inside the section again: its height, and nothing said.
    d.type(CAlignStakeDlg::IDC_AS_OFFSET, L"4");
    d.click(CAlignStakeDlg::IDC_AS_EXTRA);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_NEAR(Field(d, CAlignStakeDlg::IDC_AS_ELEVATION), 48.5 - 0.3 * 4 / 5, 1e-9);
}

// A road's previews frame the whole road, undistorted, at 640 x 480 and at
// 800 x 600, at UTM coordinates in the north: 200 m north, a quarter turn
// right of radius 200, 200 m east. It fills a square of 400 m, so its
// pixels span as far across as down.
namespace {

// The road's pixels (blue, a selected element red) in a dialog's preview
// control: they come near two opposite sides of it, touch none, and keep
// the road's square shape.
void ExpectFitted(kvtest::ProjectFrameTest& t, CWnd& dialog, int control, const std::string& name)
{
    WindowDriver d = t.session().window(&dialog);
    ASSERT_TRUE(d.is_visible(control)) << name;
    kv::screen::WindowSurfaces surfaces;
    InvalidateAll(dialog.m_hWnd);
    t.session().pump();
    CRect screen, preview;
    dialog.GetWindowRect(&screen);
    ::GetWindowRect(d.item(control), &preview);
    const kv::draw::OwnedImage picture = surfaces.capture(dialog.m_hWnd);
    const kv::draw::Image view = picture.view();
    if (const char* keep = std::getenv("KV_KEEP_PICTURES"))
        kv::draw::savePng(view, std::string(keep) + "/" + name + ".png");
    const CRect inside(preview.left - screen.left, preview.top - screen.top, preview.right - screen.left,
                       preview.bottom - screen.top);
    int x0 = inside.right, x1 = inside.left - 1, y0 = inside.bottom, y1 = inside.top - 1, count = 0;
    for (int y = std::max(0, int(inside.top)); y < inside.bottom && y < view.height; ++y)
        for (int x = std::max(0, int(inside.left)); x < inside.right && x < view.width; ++x) {
            const uint32_t p = view.at(x, y);
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if ((b >= 150 && r <= 120 && g <= 120) || (r >= 150 && g <= 120 && b <= 120)) {
                ++count;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    ASSERT_GT(count, 40) << name << ": no road in the preview";
    const std::string spans = name + ": the road spans " + std::to_string(x1 - x0) + " x " +
                              std::to_string(y1 - y0) + " pixels of a preview of " +
                              std::to_string(inside.Width()) + " x " + std::to_string(inside.Height());
    // Nothing touches the preview's edges (a road cut off there would).
    const int edge = 2;
    EXPECT_GT(x0, inside.left + edge) << spans;
    EXPECT_LT(x1, inside.right - 1 - edge) << spans;
    EXPECT_GT(y0, inside.top + edge) << spans;
    EXPECT_LT(y1, inside.bottom - 1 - edge) << spans;
    // The square road is square on the screen and fills the preview's
    // shorter side but for a small margin.
    EXPECT_NEAR(double(x1 - x0) / (y1 - y0), 1.0, 0.06) << spans;
    EXPECT_GT(double(std::max(x1 - x0, y1 - y0)) / std::min(inside.Width(), inside.Height()), 0.8) << spans;
}

struct EditorPreview640 : EditorUi {
    EditorPreview640() : EditorUi(640, 480) {}
};
struct EditorPreview800 : EditorUi {
    EditorPreview800() : EditorUi(800, 600) {}
};

void ExpectTheEditorFramesTheRoad(EditorUi& t, const char* name)
{
    t.road.getStart()->setEasting(512345.678);
    t.road.getStart()->setNorthing(6123456.789);
    t.Open();
    t.AddLine(L"200", L"0", IDOK);
    WindowDriver d = t.session().window(&t.editor);
    t.session().on_menu_command(CAlignEditor::ID_NEW_CURVE);
    d.click(CAlignEditor::IDC_AE_ADD);
    CCurveEditor& curve = t.editor.CurveEditor();
    curve.ChooseMethod(3097);
    // The delta first: the radius then makes the curve, and nothing is told.
    ASSERT_EQ(curve.ApplyEntry(CurveCalcLogic::RowDelta, L"90"), 1);
    ASSERT_EQ(curve.ApplyEntry(CurveCalcLogic::RowRadius, L"200"), 1);
    t.session().window(&curve).click(IDOK);
    t.AddLine(L"200", nullptr, IDOK);
    ASSERT_EQ(t.road.ElementCount(), 3);
    EXPECT_NEAR(t.road.getLength(), 400.0 + 100.0 * 3.14159265358979323846, 1e-6);
    d.click(CAlignEditor::IDC_AE_PREVIEW_TOGGLE);
    ASSERT_EQ(t.editor.IsPreviewShown(), 1);
    ExpectFitted(t, t.editor, CAlignEditor::IDC_AE_PREVIEW, name);
    // A short element chosen: still the whole road, that element in red.
    kv::kits::test::click_cell(t.session(), t.editor.GetGrid(), 1, 0);
    ExpectFitted(t, t.editor, CAlignEditor::IDC_AE_PREVIEW, std::string(name) + "_first");
    // The editor keeps its preview: opened again, it frames the road at
    // once, before anything is chosen in it.
    d.click(IDOK);
    t.Open();
    ExpectFitted(t, t.editor, CAlignEditor::IDC_AE_PREVIEW, std::string(name) + "_reopened");
}

struct RoadListPreview640 : RoadUi {
    RoadListPreview640() : RoadUi(640, 480) {}
};
struct RoadListPreview800 : RoadUi {
    RoadListPreview800() : RoadUi(800, 600) {}
};

void ExpectTheRoadListFramesTheRoad(RoadUi& t, const char* name)
{
    // LandXML gives northing before easting.
    const std::filesystem::path file = t.project.dir / "Job.xml";
    kvtest::write_bytes(file,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
        " <Alignments name=\"Site\">\n"
        "  <Alignment name=\"CL\" length=\"714.1592654\" staStart=\"0\">\n"
        "   <CoordGeom>\n"
        "    <Line><Start>6123000 512000</Start><End>6123200 512000</End></Line>\n"
        "    <Curve rot=\"cw\" radius=\"200\" length=\"314.1592654\"><Start>6123200 512000</Start>"
        "<Center>6123200 512200</Center><End>6123400 512200</End></Curve>\n"
        "    <Line><Start>6123400 512200</Start><End>6123400 512400</End></Line>\n"
        "   </CoordGeom>\n"
        "  </Alignment>\n"
        " </Alignments>\n"
        "</LandXML>\n");
    LandXML reader;
    ASSERT_EQ(reader.Import(CString::FromUtf8(file.string()), &TheLXDoc(), nullptr), 1);
    ASSERT_NE(TheLXDoc().FindAlignment(L"CL"), nullptr);
    t.Open();
    ASSERT_EQ(t.list.GetSelected(), TheLXDoc().FindAlignment(L"CL"));
    ExpectFitted(t, t.list, CAlignmentDlg::IDC_AL_PREVIEW, name);
}

}  // namespace

TEST_F(EditorPreview640, TheWholeRoadIsFittedInThePreview) { ExpectTheEditorFramesTheRoad(*this, "editor_640"); }

TEST_F(EditorPreview800, TheWholeRoadIsFittedInThePreview) { ExpectTheEditorFramesTheRoad(*this, "editor_800"); }

TEST_F(RoadListPreview640, TheWholeRoadIsFittedInThePreview) { ExpectTheRoadListFramesTheRoad(*this, "list_640"); }

TEST_F(RoadListPreview800, TheWholeRoadIsFittedInThePreview) { ExpectTheRoadListFramesTheRoad(*this, "list_800"); }

// A station that an overlapping equation gives twice: typed without its
// side the surveyor is asked which, with both places' internal stations in
// the question (Escape takes the ahead one); typed with its side, or a
// station that exists once, nothing is asked. The question is seen whole
// on the handheld's screen and on 800 x 600.
namespace {

struct StationSide640 : StakeUi {
    StationSide640() : StakeUi(640, 480) {}
};
struct StationSide800 : StakeUi {
    StationSide800() : StakeUi(800, 600) {}
};

void ExpectTheSideAskedAndTaken(StakeUi& t, const char* name)
{
    // At internal 1200 the stations go back to 1180: 1180 to 1200 are read
    // behind the equation (internal = station) and past it (internal =
    // station + 20).
    auto* equation = new StaEquation();
    equation->setStaInternal(1200.0);
    equation->setStaBack(1200.0);
    equation->setStaAhead(1180.0);
    t.road->staequation().AddTail(equation);
    WindowDriver d = t.Open(1);
    const AlignStakeLogic& v = t.dlg.Logic();
    // The grade line by internal station: the curve from 1000 (47.00, +3 %)
    // to 1200 (48.00, -2 %), then the -2 % tangent.
    const auto grade = [](double internal) {
        const double s = internal - 1000.0;
        return internal <= 1200.0 ? 47.0 + 0.03 * s - 0.05 * s * s / 400.0 : 48.0 - 0.02 * (internal - 1200.0);
    };
    struct Case {
        const wchar_t* typed;
        int answer;  // 0: no question; else the button pressed
        double station;
        int side;
        double internal;
    } cases[] = {
        {L"1185", IDOK, 1185.0, kStationBack, 1185.0},  {L"1185", IDCANCEL, 1185.0, kStationAhead, 1205.0},
        {L"1195a", 0, 1195.0, kStationAhead, 1215.0},   {L"1190 B", 0, 1190.0, kStationBack, 1190.0},
        {L"1170", 0, 1170.0, kStationOnce, 1170.0},     {L"1230", 0, 1230.0, kStationOnce, 1250.0},
        {L"1+180", IDOK, 1180.0, kStationBack, 1180.0},
    };
    // The first question is the one pictured.
    bool pictured = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8() + " answered " + std::to_string(c.answer));
        CString asked;
        if (c.answer) {
            t.session().on<CPrompt>([&](WindowDriver& p) {
                asked = p.text(IDC_PROMPT_MESSAGE);
                if (!pictured) {
                    t.session().pump();
                    kv::screen::WindowSurfaces surfaces;
                    InvalidateAll(p.hwnd());
                    t.session().pump();
                    const kv::draw::OwnedImage picture = surfaces.capture(p.hwnd());
                    if (const char* keep = std::getenv("KV_KEEP_PICTURES"))
                        kv::draw::savePng(picture.view(), std::string(keep) + "/" + name + ".png");
                    EXPECT_TRUE(kvtest::matches_reference(
                        picture.view(), std::string(KV_TEST_DATA_DIR) + "/pictures/" + name + ".png"));
                    pictured = true;
                }
                p.click(c.answer);
            });
        }
        d.type(CAlignStakeDlg::IDC_AS_STATION, c.typed);
        d.click(CAlignStakeDlg::IDC_AS_VERTICAL);
        EXPECT_EQ(t.session().pending_handlers(), 0u);
        if (c.answer) {
            // The internal stations of its two places.
            for (double at : {c.station, c.station + 20.0}) {
                CString text;
                text.Format(L"%d+%07.3f", static_cast<int>(at / 1000.0), std::fmod(at, 1000.0));
                EXPECT_NE(asked.Find(text), -1) << asked.ToUtf8() << " names no " << text.ToUtf8();
            }
        }
        EXPECT_NEAR(v.station, c.station, 1e-9);
        EXPECT_EQ(v.stationSide, c.side);
        EXPECT_NEAR(v.Distance(), c.internal - 1000.0, 1e-9);
        EXPECT_NEAR(v.stakePoint.northing, c.internal - 1000.0, 1e-9);
        EXPECT_NEAR(v.designElevation, grade(c.internal), 1e-9);
        const CString field = d.text(CAlignStakeDlg::IDC_AS_STATION);
        const wchar_t* letter = c.side == kStationBack ? L"B" : (c.side == kStationAhead ? L"A" : L"");
        EXPECT_EQ(field.Right(1) == L"B" || field.Right(1) == L"A" ? field.Right(1) : CString(), CString(letter))
            << field.ToUtf8();
    }
    // The stake hands the side on with the station: the bar's title names it.
    t.app().SetInstType(4);
    d.type(CAlignStakeDlg::IDC_AS_STATION, L"1185b");
    d.click(CAlignStakeDlg::IDC_AS_VERTICAL);
    d.click(CAlignStakeDlg::IDC_AS_STAKE_DESIGN);
    CStakeBar* bar = t.frame()->GetStakeBar();
    ASSERT_EQ(bar->GetStakeKind(), CStakeBar::StakingStation);
    EXPECT_EQ(bar->DesignSide, kStationBack);
    EXPECT_NE(bar->StakeTitle.Find(L"185.000B"), -1) << bar->StakeTitle.ToUtf8();
    EXPECT_NEAR(bar->GetDesignPoint().northing, 185.0, 1e-9);
    EXPECT_EQ(t.road->stakeStationSide, kStationBack);
}

}  // namespace

TEST_F(StationSide640, TypedWithoutItsSideTheSurveyorIsAsked) { ExpectTheSideAskedAndTaken(*this, "station_side_640"); }

TEST_F(StationSide800, TypedWithoutItsSideTheSurveyorIsAsked) { ExpectTheSideAskedAndTaken(*this, "station_side_800"); }
