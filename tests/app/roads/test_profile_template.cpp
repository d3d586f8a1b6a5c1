// Regenerate the pictures: KV_UPDATE_PICTURES=1 ctest -R app_roads_test_profile_template (in build/test), then
// look at every one.
//
// The vertical profile editor, the template editor and the zone editor as
// the surveyor uses them, with their pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "../../support/PictureReference.h"
#include "../mainframe/ProjectFrame.h"
#include "app/mainframe/Prompt.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCControl.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/LineKV.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/ZonesKV.h"
#include "app/roads/ProfileEditor.h"
#include "app/roads/TemplateTool.h"
#include "app/roads/ZoneEditorDlg.h"
#include "draw/Canvas.h"
#include "kits/CGridCtrl.h"
#include "kits/GridDefs.h"
#include "model/CircCurve.h"
#include "model/EnumTypes.h"
#include "model/ProfAlign.h"
#include "model/Zone.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"
#include "TestMaterial.h"

using kv::ui::test::WindowDriver;

namespace {

void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

double Number(const CString& text) { return std::wcstod(text.GetString(), nullptr); }

// A road due north, stations 1000 to 1400, with the grade line PVI 1000 at
// 47.00, PVI 1100 at 50.00 with a 200 curve, PVI 1300 at 46.00: +3 % and
// -2 %.
struct RoadFixture : kvtest::ProjectFrameTest {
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
        grade = new ProfAlignKV(&profile->ProfAligns());
        grade->setName(L"FG");
        profile->ProfAligns().SetAt(L"FG", grade);
        auto* a = new PVIKV(grade);
        a->setStation(1000), a->setElevation(47);
        curve = new ParaCurve(grade);
        curve->setStation(1100), curve->setElevation(50), curve->setLength(200);
        auto* c = new PVIKV(grade);
        c->setStation(1300), c->setElevation(46);
        for (Object* o : {static_cast<Object*>(a), static_cast<Object*>(curve), static_cast<Object*>(c)})
            grade->PVIElements().AddTail(o);
        road->activeProfile = grade;
    }
    void TearDown() override
    {
        profileEditor.DestroyWindow();
        templateTool.DestroyWindow();
        TheLXDoc().AlignmentGroups().DeleteAll();
        TheLXDoc().gradeModels().DeleteAll();
        kv::draw::release_font_caches();
    }
    WindowDriver OpenProfile()
    {
        profileEditor.ShowModeless(1);
        profileEditor.Open(road, grade, [this](int ok) {
            result = ok;
            ++closings;
        });
        session().pump();
        return session().window(&profileEditor);
    }
    // The template: a left and a right side, the left with a 3.5 lane at
    // -2 % from station 1000 to 1400.
    GradeSurfaceKV* MakeTemplate(bool withLane)
    {
        GradeModelCollectionKV& models = TheLXDoc().gradeModels();
        auto* model = new GradeModelKV(&models);
        models.AddTail(model);
        auto* surface = new GradeSurfaceKV(model);
        surface->setName(L"T1");
        surface->setAlignmentRef(L"CL");
        model->getGradeSurfaces().SetAt(L"T1", surface);
        for (int side : {2, 1}) {
            auto* zones = new ZonesKV(surface);
            zones->setSide(side);
            surface->getZonesList().AddTail(zones);
            (side == 2 ? left : right) = zones;
        }
        if (withLane) {
            lane = new Zone(left);
            lane->setName(L"Lane");
            lane->setPriority(1000);
            lane->setStaStart(1000.0);
            lane->setStaEnd(1400.0);
            lane->setStartWidth(3.5);
            lane->setEndWidth(5.0);
            lane->setStartVertType(1);
            lane->setEndVertType(1);
            lane->setStartVertValue(-2.0);
            lane->setEndVertValue(-2.0);
            auto* material = new ZoneMaterial(lane);
            material->setStaStart(1000.0);
            material->setStaEnd(1200.0);
            material->setMaterial(3);
            lane->zonematerial().AddTail(material);
            left->zone().AddTail(lane);
        }
        road->activeGradeSurface = surface;
        return surface;
    }
    WindowDriver OpenTemplate()
    {
        templateTool.ShowModeless(1);
        templateTool.Open(road, [this](int ok) {
            result = ok;
            ++closings;
        });
        session().pump();
        return session().window(&templateTool);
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

    AlignmentKV* road = nullptr;
    ProfAlignKV* grade = nullptr;
    ParaCurve* curve = nullptr;
    ZonesKV* left = nullptr;
    ZonesKV* right = nullptr;
    Zone* lane = nullptr;
    CProfileEditor profileEditor;
    CTemplateTool templateTool;
    int result = -1, closings = 0;
};

// What a profile holds, element by element, to compare before and after.
struct ElementState {
    int type;
    double station, elevation, a, b;
    bool operator==(const ElementState&) const = default;
};

std::vector<ElementState> StateOf(ProfAlign& profile)
{
    std::vector<ElementState> out;
    for (POSITION pos = profile.PVIElements().GetHeadPosition(); pos;) {
        Object* e = profile.PVIElements().GetNext(pos);
        ElementState s{e->getType(), profile.GetStation(e), profile.GetElev(e), 0, 0};
        if (auto* p = dynamic_cast<ParaCurve*>(e))
            s.a = p->getLength();
        if (auto* u = dynamic_cast<UnsymParaCurve*>(e))
            s.a = u->getLengthIn(), s.b = u->getLengthOut();
        if (auto* c = dynamic_cast<CircCurve*>(e))
            s.a = c->getLength(), s.b = c->getRadius();
        out.push_back(s);
    }
    return out;
}

}  // namespace

TEST_F(RoadFixture, ProfileGradesAndTheHighPointOfItsCurve)
{
    WindowDriver d = OpenProfile();
    CGridCtrl& grid = profileEditor.GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(d.title(), CString(CLoadStr(23895)) + L"FG");
    EXPECT_EQ(grid.GetItemText(1, 3), CString());
    EXPECT_EQ(grid.GetItemText(2, 3), CString(L"3.0000"));
    EXPECT_EQ(grid.GetItemText(3, 3), CString(L"-2.0000"));
    EXPECT_NEAR(Number(grid.GetItemText(2, 4)), 200.0, 1e-9);
    // Read-only: the grade everywhere, a PVI's lengths, a curve's length out.
    EXPECT_TRUE(grid.GetItemState(1, 3) & GVIS_READONLY);
    EXPECT_TRUE(grid.GetItemState(1, 4) & GVIS_READONLY);
    EXPECT_TRUE(grid.GetItemState(2, 5) & GVIS_READONLY);
    EXPECT_FALSE(grid.GetItemState(2, 4) & GVIS_READONLY);
    // The opening station is the road's start, on the grade line.
    EXPECT_NEAR(profileEditor.GetStation(), 1000.0, 1e-9);
    EXPECT_NEAR(profileEditor.GetElevation(), 47.0, 1e-9);
    EXPECT_FALSE(d.is_enabled(CProfileEditor::IDC_PE_INSERT));
    EXPECT_FALSE(d.is_enabled(CProfileEditor::IDC_PE_DELETE));
    profileEditor.ClickCell(2, 0);
    EXPECT_EQ(profileEditor.GetSelected(), static_cast<Object*>(curve));
    EXPECT_TRUE(d.is_enabled(CProfileEditor::IDC_PE_DELETE));
    Picture(profileEditor, "road_profile_editor");

    // High and low points: the curve's summit lies where the grade passes
    // zero, 120 into the curve: 47 + 0.03 x 120 - 0.05 x 120^2 / 400.
    d.click(CProfileEditor::IDC_PE_LIST_TOGGLE);
    ASSERT_TRUE(profileEditor.IsListMode());
    EXPECT_EQ(profileEditor.GetSelected(), nullptr);
    EXPECT_FALSE(d.is_enabled(CProfileEditor::IDC_PE_ADD));
    EXPECT_FALSE(d.is_enabled(CProfileEditor::IDC_PE_INSERT));
    int high = -1;
    for (int r = 1; r < grid.GetRowCount(); ++r)
        if (grid.GetItemText(r, 0) == CString(CLoadStr(23909)) && grid.GetItemText(r, 1).Find(L"1+120") >= 0)
            high = r;
    ASSERT_GT(high, 0);
    EXPECT_NEAR(Number(grid.GetItemText(high, 2)), 48.8, 1e-9);
    // A tap on the row puts the station query there.
    profileEditor.ClickCell(high, 1);
    EXPECT_NEAR(profileEditor.GetStation(), 1120.0, 1e-9);
    EXPECT_NEAR(profileEditor.GetElevation(), 48.8, 1e-9);
    Picture(profileEditor, "road_profile_high_low");

    // The station box asks the grade line at a station typed there.
    d.click(CProfileEditor::IDC_PE_LIST_TOGGLE);
    d.click(CProfileEditor::IDC_PE_GRAPH_TOGGLE);
    EXPECT_TRUE(d.is_visible(CProfileEditor::IDC_PE_STATION));
    d.type(CProfileEditor::IDC_PE_STATION, L"1050");
    d.click(CProfileEditor::IDC_PE_ELEVATION);  // the station box loses the focus
    EXPECT_NEAR(profileEditor.GetStation(), 1050.0, 1e-9);
    EXPECT_NEAR(profileEditor.GetElevation(), 48.1875, 1e-9);
    EXPECT_NEAR(Number(d.text(CProfileEditor::IDC_PE_ELEVATION)), 48.188, 1e-9);
    // Past the profile's end there is no elevation.
    d.type(CProfileEditor::IDC_PE_STATION, L"2000");
    d.click(CProfileEditor::IDC_PE_ELEVATION);
    EXPECT_TRUE(d.text(CProfileEditor::IDC_PE_ELEVATION).IsEmpty());
    d.click(IDOK);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(::IsWindowVisible(profileEditor.m_hWnd));
}

TEST_F(RoadFixture, ProfileEditsAddsDeletesAndCancelPutsEverythingBack)
{
    // A circular curve from the job file comes back too.
    auto* arc = new CircCurve(grade);
    arc->setStation(1400), arc->setElevation(45), arc->setLength(30), arc->setRadius(900);
    grade->PVIElements().AddTail(arc);
    const std::vector<ElementState> opened = StateOf(*grade);
    WindowDriver d = OpenProfile();
    CGridCtrl& grid = profileEditor.GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 5);

    // An elevation changes its row's grade at once, the next row's later.
    EXPECT_EQ(profileEditor.ApplyCell(2, 2, L"51"), 1);
    EXPECT_EQ(grid.GetItemText(2, 3), CString(L"4.0000"));
    EXPECT_EQ(grid.GetItemText(3, 3), CString(L"-2.0000"));
    EXPECT_NEAR(profileEditor.GetStation(), 1100.0, 1e-9);
    // Lengths, and the circular curve's values land on its element.
    EXPECT_EQ(profileEditor.ApplyCell(2, 4, L"150"), 1);
    EXPECT_NEAR(curve->getLength(), 150.0, 1e-12);
    EXPECT_EQ(profileEditor.ApplyCell(4, 1, L"1410"), 1);
    EXPECT_EQ(profileEditor.ApplyCell(4, 4, L"40"), 1);
    EXPECT_EQ(profileEditor.ApplyCell(4, 5, L"1200"), 1);
    EXPECT_NEAR(arc->getStation(), 1410.0, 1e-12);
    EXPECT_NEAR(arc->getLength(), 40.0, 1e-12);
    EXPECT_NEAR(arc->getRadius(), 1200.0, 1e-12);
    // A PVI has no length to take.
    EXPECT_EQ(profileEditor.ApplyCell(1, 4, L"10"), 0);
    // An entry the evaluator refuses ("2m50" is no 250 m) is told once and
    // keeps the value before it; the cell keeps what was typed, for the
    // surveyor to correct, instead of being emptied or written over.
    for (const wchar_t* typed : {L"4..zz", L"2m50", L"45,5", L"-5-3"}) {
        SCOPED_TRACE(CString(typed).ToUtf8());
        const size_t told = session().message_boxes().size();
        session().on_message_box(IDOK);
        grid.SetItemText(3, 2, typed);  // as the cell's editor leaves it
        EXPECT_EQ(profileEditor.ApplyCell(3, 2, typed), 0);
        session().pump();
        EXPECT_EQ(session().message_boxes().size(), told + 1);
        EXPECT_NEAR(grade->GetElev(grade->PVIElements().GetTail()), 45.0, 1e-12);
        EXPECT_EQ(grid.GetItemText(3, 2), CString(typed));
    }
    EXPECT_EQ(profileEditor.ApplyCell(3, 2, L"46"), 1);
    EXPECT_NEAR(Number(grid.GetItemText(3, 2)), 46.0, 1e-9);
    // An empty station is no station: the row then shows neither station,
    // elevation nor grade.
    EXPECT_EQ(profileEditor.ApplyCell(3, 1, L""), 1);
    profileEditor.ClickCell(0, 0);
    d.click(CProfileEditor::IDC_PE_LIST_TOGGLE);
    d.click(CProfileEditor::IDC_PE_LIST_TOGGLE);
    EXPECT_TRUE(grid.GetItemText(3, 1).IsEmpty());
    EXPECT_TRUE(grid.GetItemText(3, 2).IsEmpty());

    // Add appends an empty PVI; Insert puts a curve before the selected row.
    session().on_menu_command(CProfileEditor::ID_NEW_PVI);
    d.click(CProfileEditor::IDC_PE_ADD);
    ASSERT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.GetItemText(5, 0), CString(CLoadStr(23902)));
    EXPECT_TRUE(grid.GetItemText(5, 1).IsEmpty());
    profileEditor.ClickCell(2, 0);
    session().on_menu_command(CProfileEditor::ID_NEW_UNSYM_CURVE);
    d.click(CProfileEditor::IDC_PE_INSERT);
    ASSERT_EQ(grid.GetRowCount(), 7);
    EXPECT_EQ(grid.GetItemText(2, 0), CString(CLoadStr(23904)));
    EXPECT_NEAR(Number(grid.GetItemText(2, 4)), 0.0, 1e-12);
    EXPECT_EQ(profileEditor.GetSelected(), nullptr);
    EXPECT_FALSE(d.is_enabled(CProfileEditor::IDC_PE_INSERT));

    // Delete asks with the element's station and elevation.
    profileEditor.ClickCell(3, 0);
    CString asked;
    session().on<CPrompt>([&](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);
    });
    d.click(CProfileEditor::IDC_PE_DELETE);
    EXPECT_NE(asked.Find(L"1+100"), -1);
    EXPECT_EQ(grid.GetRowCount(), 6);

    d.click(IDCANCEL);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(StateOf(*grade), opened);
}

TEST_F(RoadFixture, ProfileOkRefusesOverlappingCurvesWithTheRowSelected)
{
    curve->setLength(300);  // reaches 50 past the PVI at 1000
    WindowDriver d = OpenProfile();
    d.click(CProfileEditor::IDC_PE_LIST_TOGGLE);
    CString told;
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    d.click(IDOK);
    EXPECT_EQ(told, CString(CLoadStr(23911)));
    EXPECT_TRUE(::IsWindowVisible(profileEditor.m_hWnd));
    EXPECT_EQ(closings, 0);
    EXPECT_FALSE(profileEditor.IsListMode());
    EXPECT_EQ(profileEditor.GetGrid().GetFocusCell(), CCellID(2, 1));
    EXPECT_TRUE(profileEditor.GetGrid().IsCellSelected(2, 0));
    EXPECT_EQ(profileEditor.GetSelected(), static_cast<Object*>(curve));

    // Two stations alike: no grade between them, and still refused.
    profileEditor.ApplyCell(2, 4, L"200");
    profileEditor.ApplyCell(2, 1, L"1000");
    d.click(CProfileEditor::IDC_PE_LIST_TOGGLE);
    d.click(CProfileEditor::IDC_PE_LIST_TOGGLE);
    EXPECT_TRUE(profileEditor.GetGrid().GetItemText(2, 3).IsEmpty());
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    d.click(IDOK);
    EXPECT_EQ(closings, 0);

    profileEditor.ApplyCell(2, 1, L"1100");
    d.click(IDOK);
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(result, 1);
}

TEST_F(RoadFixture, TemplateZonesPrioritiesSlopesAndCancel)
{
    GradeSurfaceKV* surface = MakeTemplate(true);
    WindowDriver d = OpenTemplate();
    CGridCtrl& grid = templateTool.GetGrid();
    EXPECT_EQ(d.title(), CString(CLoadStr(25795)) + L"T1");
    ASSERT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(templateTool.GetSide(), left);
    EXPECT_EQ(grid.GetItemText(1, 0), CString(L"Lane"));
    EXPECT_NEAR(Number(grid.GetItemText(1, 1)), 3.5, 1e-9);
    EXPECT_EQ(grid.GetItemText(1, 3), CString(L"-2.000%"));
    EXPECT_NEAR(Number(grid.GetItemText(1, 4)), -0.07, 1e-9);
    EXPECT_TRUE(grid.GetItemState(1, 4) & GVIS_READONLY);

    // Slope to vertical distance and back over the width of 3.5.
    templateTool.ApplyCell(1, 2, CString(CLoadStr(25800)));
    EXPECT_EQ(lane->getStartVertType(), 2);
    EXPECT_NEAR(lane->getStartVertValue(), -0.07, 1e-12);
    EXPECT_NEAR(lane->getEndVertValue(), -0.07, 1e-12);
    EXPECT_TRUE(grid.GetItemState(1, 3) & GVIS_READONLY);
    templateTool.ApplyCell(1, 2, CString(CLoadStr(25799)));
    EXPECT_EQ(lane->getStartVertType(), 1);
    EXPECT_NEAR(lane->getStartVertValue(), -2.0, 1e-12);
    // A width of nothing and a slope that does not read whole ("-2,5" is
    // no -2 %, "abc" no 0 %) are refused: told once, the cell keeps what was
    // typed and the zone its values.
    const auto refusedCell = [&](int col, const wchar_t* typed) {
        SCOPED_TRACE(CString(typed).ToUtf8());
        const size_t told = session().message_boxes().size();
        session().on_message_box(IDOK);
        grid.SetItemText(1, col, typed);  // as the cell's editor leaves it
        templateTool.ApplyCell(1, col, typed);
        session().pump();
        EXPECT_EQ(session().message_boxes().size(), told + 1);
        EXPECT_EQ(grid.GetItemText(1, col), CString(typed));
        EXPECT_NEAR(lane->getStartWidth(), 3.5, 1e-12);
        EXPECT_NEAR(lane->getStartVertValue(), -2.0, 1e-12);
        EXPECT_NEAR(lane->getEndVertValue(), -2.0, 1e-12);
    };
    for (const wchar_t* typed : {L"0", L"-1", L"3,5", L"3m5"})
        refusedCell(1, typed);
    for (const wchar_t* typed : {L"-2,5", L"abc", L"-2-5", L"2%5", L"5m5", L""})
        refusedCell(3, typed);
    // A typed slope gives its distance.
    templateTool.ApplyCell(1, 3, L"-4");
    EXPECT_NEAR(Number(grid.GetItemText(1, 4)), -0.14, 1e-9);

    // New zones: priorities 1000 above the highest, listed in that order.
    templateTool.ClickCell(1, 0);
    EXPECT_EQ(templateTool.GetCurrentZone(), lane);
    EXPECT_EQ(grid.GetItemImage(1, 0), CTemplateTool::kCurrentImage);
    templateTool.SendMessage(WM_COMMAND, CTemplateTool::ID_ZONE_ADD, 0);
    templateTool.SendMessage(WM_COMMAND, CTemplateTool::ID_ZONE_ADD, 0);
    ASSERT_EQ(grid.GetRowCount(), 4);
    auto zoneAt = [&](int row) { return reinterpret_cast<Zone*>(grid.GetItemData(row, 0)); };
    EXPECT_EQ(zoneAt(2)->getPriority(), 2000);
    EXPECT_EQ(zoneAt(3)->getPriority(), 3000);
    EXPECT_EQ(zoneAt(3)->getName(), CString(L"Zone 3"));
    EXPECT_NEAR(zoneAt(3)->getStaEnd(), 1400.0, 1e-9);
    // Move up swaps the two priorities, the mark stays on the moved zone.
    Zone* third = zoneAt(3);
    templateTool.ClickCell(3, 0);
    templateTool.SendMessage(WM_COMMAND, CTemplateTool::ID_ZONE_UP, 0);
    EXPECT_EQ(third->getPriority(), 2000);
    EXPECT_EQ(zoneAt(2), third);
    EXPECT_EQ(grid.GetItemImage(2, 0), CTemplateTool::kCurrentImage);
    EXPECT_EQ(lane->getPriority(), 1000);
    // The first row does not move up.
    templateTool.ClickCell(1, 0);
    templateTool.SendMessage(WM_COMMAND, CTemplateTool::ID_ZONE_UP, 0);
    EXPECT_EQ(lane->getPriority(), 1000);
    Picture(templateTool, "road_template_tool");

    // Copy the left side onto the empty right one; then delete a zone.
    templateTool.SendMessage(WM_COMMAND, CTemplateTool::ID_COPY_LEFT_TO_RIGHT, 0);
    EXPECT_EQ(right->zone().GetCount(), 3);
    templateTool.ShowSide(0);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(templateTool.GetCurrentZone(), nullptr);
    templateTool.ClickCell(1, 0);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    templateTool.SendMessage(WM_COMMAND, CTemplateTool::ID_ZONE_DELETE, 0);
    EXPECT_EQ(right->zone().GetCount(), 2);
    // Edit without a zone tells the surveyor.
    CString told;
    session().on<CPrompt>([&](WindowDriver& p) {
        told = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    templateTool.SendMessage(WM_COMMAND, CTemplateTool::ID_ZONE_EDIT, 0);
    EXPECT_EQ(told, CString(CLoadStr(25785)));

    // Cancel: the template as it was, material records and all.
    d.click(IDCANCEL);
    EXPECT_EQ(result, 0);
    ZonesKV* leftAfter = nullptr;
    ZonesKV* rightAfter = nullptr;
    for (POSITION pos = surface->getZonesList().GetHeadPosition(); pos;) {
        ZonesKV* side = surface->getZonesList().GetNext(pos);
        (side->getSide() == 2 ? leftAfter : rightAfter) = side;
    }
    ASSERT_NE(leftAfter, nullptr);
    ASSERT_NE(rightAfter, nullptr);
    EXPECT_EQ(rightAfter->zone().GetCount(), 0);
    ASSERT_EQ(leftAfter->zone().GetCount(), 1);
    Zone* restored = leftAfter->zone().GetHead();
    EXPECT_EQ(restored->getName(), CString(L"Lane"));
    EXPECT_NEAR(restored->getStartVertValue(), -2.0, 1e-12);
    EXPECT_EQ(restored->getPriority(), 1000);
    ASSERT_EQ(restored->zonematerial().GetCount(), 1);
    EXPECT_EQ(restored->zonematerial().GetHead()->getMaterial(), 3);
    EXPECT_NEAR(restored->zonematerial().GetHead()->getStaEnd(), 1200.0, 1e-12);
}

TEST_F(RoadFixture, EmptyTemplatePreviewAndStationListing)
{
    MakeTemplate(false);
    WindowDriver d = OpenTemplate();
    // No zones: the preview spans -50 to 50 across and -2 to 2 up.
    d.click(CTemplateTool::IDC_TT_PREVIEW_TOGGLE);
    EXPECT_NEAR(templateTool.LeftLimit(), -50.0, 1e-12);
    EXPECT_NEAR(templateTool.RightLimit(), 50.0, 1e-12);
    EXPECT_NEAR(templateTool.LowLimit(), -2.0, 1e-12);
    EXPECT_NEAR(templateTool.HighLimit(), 2.0, 1e-12);
    EXPECT_EQ(templateTool.GetGrid().GetRowCount(), 1);

    // A zone outside the station is not listed; at the station the values
    // there are shown, read-only.
    auto* late = new Zone(left);
    late->setName(L"Late");
    late->setPriority(1000);
    late->setStaStart(1200.0);
    late->setStaEnd(1400.0);
    late->setStartWidth(2.0);
    late->setEndWidth(4.0);
    late->setStartVertType(1);
    late->setEndVertType(1);
    late->setStartVertValue(1.0);
    late->setEndVertValue(1.0);
    left->zone().AddTail(late);
    templateTool.Refresh();
    EXPECT_EQ(templateTool.GetGrid().GetRowCount(), 1);
    d.click(CTemplateTool::IDC_TT_AT_STATION);
    EXPECT_TRUE(d.is_enabled(CTemplateTool::IDC_TT_STATION));
    d.type(CTemplateTool::IDC_TT_STATION, L"1300");
    d.click(CTemplateTool::IDC_TT_AT_STATION);
    d.click(CTemplateTool::IDC_TT_AT_STATION);
    ASSERT_EQ(templateTool.GetGrid().GetRowCount(), 2);
    EXPECT_NEAR(Number(templateTool.GetGrid().GetItemText(1, 1)), 3.0, 1e-9);
    EXPECT_TRUE(templateTool.GetGrid().GetItemState(1, 0) & GVIS_READONLY);
    // The preview reaches the zone's edge at that station.
    EXPECT_NEAR(templateTool.LeftLimit(), -3.0, 1e-9);
    d.click(IDOK);
    EXPECT_EQ(result, 1);
}

TEST_F(RoadFixture, ZoneEditorRecordsConversionsAndCancel)
{
    MakeTemplate(true);
    OpenTemplate();
    templateTool.ClickCell(1, 0);
    templateTool.SendMessage(WM_COMMAND, CTemplateTool::ID_ZONE_EDIT, 0);
    CZoneEditorDlg& zones = templateTool.ZoneEditor();
    ASSERT_TRUE(::IsWindowVisible(zones.m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(templateTool.m_hWnd));
    WindowDriver d = session().window(&zones);
    EXPECT_EQ(d.title(), CString(CLoadStr(26351)) + L"Lane");
    // The zone's own values, read-only, with the record buttons off.
    CGridCtrl& grid = zones.GetGrid();
    EXPECT_EQ(grid.GetItemText(0, 1), CString(L"Lane"));
    EXPECT_EQ(grid.GetItemText(1, 1), CString(L"1000"));
    EXPECT_FALSE(d.is_enabled(CZoneEditorDlg::IDC_ZE_ADD));
    EXPECT_FALSE(d.is_enabled(CZoneEditorDlg::IDC_ZE_DELETE_ALL));
    CString slopesCaption;
    slopesCaption.Format(CString(CLoadStr(26353)).GetString(), 0);
    EXPECT_EQ(d.text(CZoneEditorDlg::IDC_ZE_SLOPES), slopesCaption);
    Picture(zones, "road_zone_editor");

    // A slope record of 2 % from 1000 to 1400, where the zone is 3.5 and
    // 5.0 wide: 0.07 and 0.1 as vertical distances, and back.
    d.click(CZoneEditorDlg::IDC_ZE_SLOPES);
    EXPECT_EQ(zones.GetMode(), CZoneEditorDlg::ModeSlopes);
    EXPECT_EQ(grid.GetRowCount(), 1);
    d.click(CZoneEditorDlg::IDC_ZE_ADD);
    ASSERT_EQ(grid.GetRowCount(), 2);
    EXPECT_TRUE(grid.GetItemText(1, 1).IsEmpty());  // no stations yet
    zones.ApplyCell(1, 1, L"1000");
    zones.ApplyCell(1, 4, L"1400");
    zones.ApplyCell(1, 2, L"2");
    zones.ApplyCell(1, 5, L"2.000%");  // as the cell shows it
    ZoneSlope* record = lane->zoneslope().GetHead();
    // A slope that does not read whole is refused, the record keeps 2 %.
    {
        const size_t told = session().message_boxes().size();
        session().on_message_box(IDOK, L"decimal point");
        grid.SetItemText(1, 2, L"-2,5");
        zones.ApplyCell(1, 2, L"-2,5");
        session().pump();
        EXPECT_EQ(session().message_boxes().size(), told + 1);
        EXPECT_EQ(grid.GetItemText(1, 2), CString(L"-2,5"));
        EXPECT_NEAR(record->getStartVertValue(), 2.0, 1e-12);
        zones.ApplyCell(1, 2, L"2");
    }
    EXPECT_NEAR(Number(grid.GetItemText(1, 3)), 0.07, 1e-9);
    EXPECT_NEAR(Number(grid.GetItemText(1, 6)), 0.1, 1e-9);
    zones.ApplyCell(1, 0, CString(CLoadStr(15111)));
    EXPECT_EQ(record->getStartVertType(), 2);
    EXPECT_NEAR(record->getStartVertValue(), 0.07, 1e-12);
    EXPECT_NEAR(record->getEndVertValue(), 0.1, 1e-12);
    zones.ApplyCell(1, 0, CString(CLoadStr(15110)));
    EXPECT_NEAR(record->getStartVertValue(), 2.0, 1e-12);
    EXPECT_NEAR(record->getEndVertValue(), 2.0, 1e-12);
    Picture(zones, "road_zone_editor_slopes");

    // Widths: a new record spans 0 to 0; a width of nothing is refused.
    d.click(CZoneEditorDlg::IDC_ZE_WIDTHS);
    EXPECT_FALSE(d.is_checked(CZoneEditorDlg::IDC_ZE_SLOPES));
    d.click(CZoneEditorDlg::IDC_ZE_ADD);
    ZoneWidth* width = lane->zonewidth().GetHead();
    EXPECT_NEAR(width->getStaStart(), 0.0, 1e-12);
    const auto refusedCell = [&](int col, const wchar_t* typed) {
        SCOPED_TRACE(CString(typed).ToUtf8());
        const size_t told = session().message_boxes().size();
        session().on_message_box(IDOK);
        grid.SetItemText(1, col, typed);  // as the cell's editor leaves it
        zones.ApplyCell(1, col, typed);
        session().pump();
        EXPECT_EQ(session().message_boxes().size(), told + 1);
        EXPECT_EQ(grid.GetItemText(1, col), CString(typed));
    };
    for (const wchar_t* typed : {L"-1", L"0", L"4,25", L"4m25"})
        refusedCell(1, typed);
    EXPECT_NEAR(width->getStartWidth(), 0.0, 1e-12);
    zones.ApplyCell(1, 1, L"4.25");
    EXPECT_NEAR(width->getStartWidth(), 4.25, 1e-12);
    // Deleting the only record leaves none selected.
    zones.ClickCell(1, 0);
    EXPECT_TRUE(d.is_enabled(CZoneEditorDlg::IDC_ZE_DELETE));
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    d.click(CZoneEditorDlg::IDC_ZE_DELETE);
    EXPECT_EQ(lane->zonewidth().GetCount(), 0);
    EXPECT_EQ(zones.GetSelected(), -1);
    EXPECT_FALSE(d.is_enabled(CZoneEditorDlg::IDC_ZE_DELETE));
    // Cut and fill slopes of nothing are refused.
    d.click(CZoneEditorDlg::IDC_ZE_CUTFILL);
    d.click(CZoneEditorDlg::IDC_ZE_ADD);
    for (const wchar_t* typed : {L"abc", L"0", L"-2", L"33,3", L"3x"})
        refusedCell(2, typed);
    zones.ApplyCell(1, 3, L"33.3");
    EXPECT_NEAR(lane->zonecutfill().GetHead()->getCutSlope(), 0.0, 1e-12);
    EXPECT_NEAR(lane->zonecutfill().GetHead()->getFillSlope(), 33.3, 1e-12);
    // Unchecking the mode's toggle goes back to the zone's values.
    d.click(CZoneEditorDlg::IDC_ZE_CUTFILL);
    EXPECT_EQ(zones.GetMode(), CZoneEditorDlg::ModeZone);

    // Cancel: a zone that had no records has none again.
    d.click(IDCANCEL);
    EXPECT_EQ(lane->zoneslope().GetCount(), 0);
    EXPECT_EQ(lane->zonecutfill().GetCount(), 0);
    EXPECT_EQ(lane->zonematerial().GetCount(), 1);
    EXPECT_TRUE(::IsWindowVisible(templateTool.m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(zones.m_hWnd));
}

namespace {

// Every line in a preview's segment reaches into the rectangle its camera
// frames (the template's centre line runs on beyond it): what is drawn is
// seen.
void ExpectFramed(CWnd& dialog, const char* what)
{
    SCOPED_TRACE(what);
    auto* control = dynamic_cast<CNDCControl*>(dialog.GetDlgItem(2611));
    ASSERT_NE(control, nullptr);
    nvgraphics::GraphicsDatabase& db = *NDCModel::Get()->GetDatabase();
    const nvgraphics::Key segment = control->GetSegmentKey();
    const auto own = db.OwnAttributes(segment);
    ASSERT_TRUE(own && own->camera);
    const nvgraphics::Camera& c = *own->camera;
    const double x0 = c.target[0] - c.width / 2, x1 = c.target[0] + c.width / 2;
    const double y0 = c.target[1] - c.height / 2, y1 = c.target[1] + c.height / 2;
    int lines = 0;
    std::function<void(nvgraphics::Key)> walk = [&](nvgraphics::Key k) {
        for (const nvgraphics::Geometry& g : db.GeometryOf(k)) {
            if (g.kind != nvgraphics::GeometryKind::Polyline)
                continue;
            ++lines;
            double lx0 = 1e300, lx1 = -1e300, ly0 = 1e300, ly1 = -1e300;
            for (const auto& p : g.points) {
                lx0 = std::min<double>(lx0, p.x), lx1 = std::max<double>(lx1, p.x);
                ly0 = std::min<double>(ly0, p.y), ly1 = std::max<double>(ly1, p.y);
            }
            const bool seen = lx0 <= x1 && lx1 >= x0 && ly0 <= y1 && ly1 >= y0;
            EXPECT_TRUE(seen) << "a line from " << g.points.front().x << ", " << g.points.front().y << " outside "
                              << x0 << ".." << x1 << ", " << y0 << ".." << y1;
        }
        for (nvgraphics::Key sub : db.Subsegments(k))
            walk(sub);
    };
    walk(segment);
    EXPECT_GE(lines, 2);
}

}  // namespace

// Job points far from the origin give the map an origin of its own; the
// profile graph and the template preview, drawn in stations and offsets,
// frame their lines all the same.
TEST_F(RoadFixture, GraphAndPreviewFrameTheirLinesWhereverTheJobLies)
{
    ASSERT_EQ(project.store_point(L"FAR", 750000.0, 420000.0, 310.0), 1);
    ASSERT_TRUE(NDCModel::Get()->IsOriginSet());
    OpenProfile();
    ExpectFramed(profileEditor, "profile graph");
    MakeTemplate(true);
    OpenTemplate();
    session().window(&templateTool).click(CTemplateTool::IDC_TT_PREVIEW_TOGGLE);
    ExpectFramed(templateTool, "template preview");
}

// The job file written when a road made in the editors is saved is LandXML
// 1.2 as its schema has it: no empty set of cross-sections, a category for
// every zone and a surface type for the template, the schema's words for a
// vertical distance, and no slope record left without its stations. Read
// back, the template is the same.
TEST_F(RoadFixture, TheJobFileOfARoadMadeInTheEditorsValidates)
{
    MakeTemplate(true);
    OpenTemplate();
    // A second zone as the editor adds it, given as a vertical distance.
    templateTool.SendMessage(WM_COMMAND, CTemplateTool::ID_ZONE_ADD, 0);
    CGridCtrl& grid = templateTool.GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 3);
    Zone* added = reinterpret_cast<Zone*>(grid.GetItemData(2, 0));
    templateTool.ApplyCell(2, 1, L"1.5");
    templateTool.ApplyCell(2, 2, CString(CLoadStr(25800)));
    templateTool.ApplyCell(2, 4, L"-0.25");
    // On the lane: a slope record never given its stations, and a width.
    templateTool.ClickCell(1, 0);
    templateTool.SendMessage(WM_COMMAND, CTemplateTool::ID_ZONE_EDIT, 0);
    CZoneEditorDlg& zones = templateTool.ZoneEditor();
    WindowDriver z = session().window(&zones);
    z.click(CZoneEditorDlg::IDC_ZE_SLOPES);
    z.click(CZoneEditorDlg::IDC_ZE_ADD);
    z.click(CZoneEditorDlg::IDC_ZE_WIDTHS);
    z.click(CZoneEditorDlg::IDC_ZE_ADD);
    zones.ApplyCell(1, 2, L"1400");
    zones.ApplyCell(1, 1, L"3.5");
    zones.ApplyCell(1, 3, L"5");
    z.click(IDOK);
    session().window(&templateTool).click(IDOK);
    ASSERT_EQ(result, 1);

    const std::filesystem::path file = std::filesystem::path(project.dir) / "road.xml";
    ASSERT_EQ(TheLXDoc().ExportLandXML(CString::FromUtf8(file.string()), 1, 1, 0, 1, 1, 1), 1);
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("<CrossSects"), std::string::npos);
    EXPECT_NE(text.find("surfaceType=\"finalSurface\""), std::string::npos);
    EXPECT_NE(text.find("category=\"road surface\""), std::string::npos);
    EXPECT_NE(text.find("startVertType=\"vertical distance\""), std::string::npos);

    // Outside material, read in place.
    const std::filesystem::path schema = kvtest::Material("landxml/schemas/LandXML-1.2.xsd");
    KV_SKIP_WITHOUT_MATERIAL(schema);
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xmllint: the file is not validated";
    std::string out;
    if (FILE* pipe = ::popen(("xmllint --noout --schema '" + schema.string() + "' '" + file.string() + "' 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    EXPECT_NE(out.find("validates"), std::string::npos) << out;

    // Read back: the vertical distance and the category are what was saved.
    LXDocKV again;
    LandXML reader;
    ASSERT_EQ(reader.Import(CString::FromUtf8(file.string()), &again, nullptr), 1);
    ASSERT_EQ(again.gradeModels().GetCount(), 1);
    // The reader files templates under numbers of its own.
    GradeSurfaceKV* read = nullptr;
    GradeSurfaceCollectionKV& templates = again.gradeModels().GetHead()->getGradeSurfaces();
    for (POSITION pos = templates.GetStartPosition(); pos;) {
        CString key;
        GradeSurfaceKV* surface = nullptr;
        templates.GetNextAssoc(pos, key, surface);
        if (surface && surface->getName() == L"T1")
            read = surface;
    }
    ASSERT_NE(read, nullptr);
    int zonesRead = 0;
    for (POSITION pos = read->getZonesList().GetHeadPosition(); pos;) {
        ZonesKV* side = read->getZonesList().GetNext(pos);
        for (POSITION zp = side->zone().GetHeadPosition(); zp;) {
            Zone* zone = side->zone().GetNext(zp);
            ++zonesRead;
            EXPECT_EQ(zone->getCategory(), int(EnumZoneCategoryType::road_surface));
            if (zone->getName() == added->getName()) {
                EXPECT_EQ(zone->getStartVertType(), int(EnumZoneVertType::vertDistance));
                EXPECT_NEAR(zone->getStartVertValue(), -0.25, 1e-9);
            }
        }
    }
    EXPECT_EQ(zonesRead, 2);
}
