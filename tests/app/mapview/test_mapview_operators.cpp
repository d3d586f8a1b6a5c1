// The map's pick and camera operators on a view of its own (no main window:
// what they hand on is seen in the view and the operators).
#include <gtest/gtest.h>

#include <cmath>

#include "app/mainframe/MenuPopup.h"
#include "app/mapview/NDCOpCamera.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCOpSelect.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "framework/TestDriver.h"
#include "model/Object.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

// An object that draws itself: its segment carries it in user index 0.
struct Drawn : Object {
    Drawn() : Object(nullptr) { setType(19); }
};

// The program's graphics, emptied: point groups draw into them.
nvgraphics::GraphicsDatabase& FreshGraphics()
{
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    db.Reset();
    return db;
}

// A 400 x 300 pixel map looking straight down at (0, 0), 100 x 75 units.
struct Operators : ::testing::Test {
    Operators() : view(&db, L"?project", L"msw", nullptr, nullptr, nullptr)
    {
        view.Init();
        view.SetSurfaceSize(CSize(400, 300));
        view.SetCamera(0, 0, 500, 0, 0, 0, 100, 75);
        // The drawing's origin at the project's: model units are project
        // units here.
        NDCModel& model = CgPointsKV::DrawingModel();
        model.Reset();
        double origin[3] = {0, 0, 0};
        model.ShiftToModel(origin);
    }
    // A pixel of the window for a model point.
    CPoint Pixel(float x, float y)
    {
        CPoint p;
        EXPECT_TRUE(view.ProjectToWindow({x, y, 0}, p));
        return p;
    }
    int Send(HBaseOperator& op, int type, CPoint p, UINT flags = 0)
    {
        HEventInfo e(&view);
        e.SetPoint(type, p.x, p.y, flags);
        if (type == HEventInfo::LButtonDown)
            return op.OnLButtonDown(e);
        if (type == HEventInfo::MouseMove)
            return op.OnMouseMove(e);
        return op.OnLButtonUp(e);
    }
    // Points of a point group, drawn as the program draws them: the group's
    // segment under the model, shown as the project's group is shown, each
    // marker in its code's style within it.
    void AddGroupPoints(std::initializer_list<std::tuple<const wchar_t*, const wchar_t*, float, float>> points)
    {
        if (group.getNDCkey() == 0) {
            group.setLoadFlag(group.loadAny() | 0xF028);
            group.CreateSegment(L"points");
        }
        ASSERT_NE(group.getNDCkey(), 0);
        for (const auto& [name, code, x, y] : points) {
            auto* p = new CgPointKV(&group);
            p->setName(name);
            p->setCode(code);
            p->setEasting(x);
            p->setNorthing(y);
            p->setElevation(0);
            group.AddReadPoint(p);
            p->DrawCoord();
            ASSERT_NE(p->getNDCkey(), 0);
            ASSERT_NE(db.OwnerOf(p->getNDCkey()), static_cast<nvgraphics::Key>(group.getNDCkey()))
                << "the marker lies in its code's style, not in the group's own segment";
        }
    }
    void AddLine(Drawn& owner, nvgraphics::Point3 a, nvgraphics::Point3 b)
    {
        ASSERT_NE(db.OpenSegment("?project/model/line"), nvgraphics::kNoKey);
        db.SetUserData(0, reinterpret_cast<std::intptr_t>(static_cast<Object*>(&owner)));
        ASSERT_NE(db.InsertPolyline({a, b}), nvgraphics::kNoKey);
        db.CloseSegment();
    }
    float Camera(int i)
    {
        float c[8];
        view.GetCamera(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
        return c[i];
    }

    nvgraphics::GraphicsDatabase& db = FreshGraphics();
    NDCView view;
    CgPointsKV group{nullptr};
};

}  // namespace

TEST(PickModes, EachModeOffersItsKindOfGeometry)
{
    struct Case {
        int mode, markers, lines;
        const char* expected;
    };
    const Case cases[] = {
        {0, 1, 1, "everything=off"},
        {1, 1, 1, "geometry=on"},
        {1, 0, 1, "geometry=on, markers=off"},
        {1, 0, 0, "geometry=on, markers=off, lines=off"},
        {2, 1, 1, "everything=off, markers=on"},
        {3, 1, 1, "everything=off, lines=on"},
        {4, 1, 1, "everything=off, markers=on, lines=on"},
        {5, 1, 1, "everything=off"},
        {6, 1, 1, "everything=off, markers=on"},
        {7, 1, 1, "everything=off, lines=on"},
        {8, 1, 1, "everything=off, markers=on, lines=on"},
        {9, 1, 1, "everything=off"},
    };
    char buffer[80];
    for (const Case& c : cases)
        EXPECT_STREQ(NDCOpSelectAperture::SelectabilityFor(c.mode, c.markers, c.lines, buffer, sizeof buffer),
                     c.expected)
            << c.mode;
}

TEST_F(Operators, LineOverAPointIsTakenAtOnce)
{
    Drawn line;
    AddGroupPoints({{L"7", L"FENCE", 10, 10}});
    AddLine(line, {0, 0, 0}, {20, 20, 0});
    NDCOpSelectAperture op(&view, 1);
    const CPoint tap = Pixel(5, 5);
    Send(op, HEventInfo::LButtonDown, tap);
    EXPECT_EQ(Send(op, HEventInfo::LButtonUp, tap), HBaseOperator::Completed);
    // The tap took the line and emptied the selection set.
    EXPECT_EQ(db.KeyType(view.GetLastPickedKey()), "polyline");
    EXPECT_TRUE(view.GetSelection().empty());
    // With the point as near as the line, a line that comes first still wins.
    const CPoint onPoint = Pixel(10, 10);
    auto lineFirst = view.SelectAtWindowPoint(2.0 * onPoint.x / 400 - 1, 1 - 2.0 * onPoint.y / 300, 0.05);
    ASSERT_EQ(lineFirst.size(), 2u);
    if (db.KeyType(lineFirst.front().item) != "polyline")
        std::swap(lineFirst[0], lineFirst[1]);
    EXPECT_EQ(view.LookUpSelection(lineFirst, nullptr), static_cast<Object*>(&line));
    EXPECT_EQ(view.GetLastPickedKey(), lineFirst.front().item);
    // The point first: the point, no menu for one candidate.
    std::swap(lineFirst[0], lineFirst[1]);
    EXPECT_EQ(view.LookUpSelection(lineFirst, &onPoint), group.FindPoint(L"7"));
}

TEST_F(Operators, CoincidentPointsAreChosenFromAMenu)
{
    AddGroupPoints({{L"100", L"TREE", 10, 10}, {L"101", L"POST", 10, 10}});
    NDCOpSelectAperture points(&view, 2);
    const CPoint tap = Pixel(10, 10);
    const auto selection = view.SelectAtWindowPoint(2.0 * tap.x / 400 - 1, 1 - 2.0 * tap.y / 300, 0.05);
    ASSERT_EQ(selection.size(), 2u);

    kv::ui::test::Session session;
    std::size_t entries = 0;
    session.on_menu([&](kv::ui::test::WindowDriver& m) {
        entries = m.menu_texts().size();
        m.choose_command(ID_POPUP_FIRST + 1);
    });
    void* picked = view.LookUpSelection(selection, &tap);
    EXPECT_EQ(entries, 3u);
    const std::vector<CString>& shown = view.GetLastPickMenu();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], CString(L"Multiple Pts"));
    EXPECT_EQ(shown[1], CString(L"100 : TREE"));
    EXPECT_EQ(shown[2], CString(L"101 : POST"));
    EXPECT_EQ(picked, group.FindPoint(L"101"));
    EXPECT_EQ(view.GetLastPickedKey(), group.FindPoint(L"101")->getNDCkey());

    // Closed without a choice: nothing.
    session.on_menu([](kv::ui::test::WindowDriver& m) { m.dismiss_menu(); });
    EXPECT_EQ(view.LookUpSelection(selection, &tap), nullptr);
    // No tap position: the first candidate without asking.
    EXPECT_EQ(view.LookUpSelection(selection, nullptr), group.FindPoint(L"100"));
    EXPECT_EQ(view.LookUpSelection({}, &tap), nullptr);
}

TEST_F(Operators, RawModeHandsOnTheFirstKeyAndEmptiesTheSelection)
{
    Drawn line;
    AddLine(line, {-10, 0, 0}, {10, 0, 0});
    NDCOpSelectAperture op(&view, 5);
    // Mode 5 offers nothing of the model by default.
    Send(op, HEventInfo::LButtonDown, Pixel(0, 0));
    EXPECT_EQ(view.GetLastPickedKey(), nvgraphics::kNoKey);
    NDCOpSelectAperture lines(&view, 3);
    Send(lines, HEventInfo::LButtonDown, Pixel(0, 0));
    EXPECT_NE(view.GetLastPickedKey(), nvgraphics::kNoKey);
    EXPECT_TRUE(view.GetSelection().empty());
}

TEST_F(Operators, WindowSelectionWithShiftAndControl)
{
    AddGroupPoints({{L"1", L"A", -10, 0}, {L"2", L"B", 10, 0}});
    NDCOpSelectArea op(&view, 6);
    EXPECT_STREQ(op.GetName(), "Select By Window");
    auto drag = [&](float x0, float y0, float x1, float y1, UINT flags) {
        Send(op, HEventInfo::LButtonDown, Pixel(x0, y0), flags);
        Send(op, HEventInfo::MouseMove, Pixel(x1, y1), flags | HEventInfo::FlagLButton);
        return Send(op, HEventInfo::LButtonUp, Pixel(x1, y1), flags);
    };
    // Shift: the keys go into the selection set, nothing is handed on.
    EXPECT_EQ(drag(-20, -5, 0, 5, HEventInfo::FlagShift), HBaseOperator::Completed);
    EXPECT_EQ(view.GetSelection().size(), 1u);
    EXPECT_TRUE(op.GetSelection().empty());
    const int deselects = view.GetDeSelectAllCount();
    // Control keeps the set and hands on what was not selected already.
    drag(-20, -5, 20, 5, HEventInfo::FlagControl);
    EXPECT_EQ(view.GetDeSelectAllCount(), deselects);
    EXPECT_EQ(view.GetSelection().size(), 1u);
    ASSERT_EQ(op.GetSelection().size(), 1u);
    EXPECT_EQ(op.GetSelection().front(), group.FindPoint(L"2"));
    // No modifier: the set is emptied first, both are handed on.
    drag(-20, -5, 20, 5, 0);
    EXPECT_EQ(view.GetDeSelectAllCount(), deselects + 1);
    EXPECT_TRUE(view.GetSelection().empty());
    EXPECT_EQ(op.GetSelection().size(), 2u);
    // A window over nothing hands on nothing.
    drag(30, 20, 40, 30, 0);
    EXPECT_TRUE(op.GetSelection().empty());
}

TEST_F(Operators, ZoomDragsFollowTheLineOfSight)
{
    struct Case {
        int dyPixels;  // upwards positive; 150 pixels is 1 window unit
        float z, width;
    };
    // a = 0.5: half the distance and field. a = 1 (and more): the position
    // and field stay. a = -1: twice as far and wide. a shrinking the field
    // below 0.05 stops at 0.05.
    const Case cases[] = {{75, 250, 50}, {150, 500, 100}, {200, 500, 100}, {-150, 1000, 200}};
    for (const Case& c : cases) {
        view.SetCamera(0, 0, 500, 0, 0, 0, 100, 75);
        NDCOpCameraZoom op(&view);
        EXPECT_STREQ(op.GetName(), "Realtime Zoom");
        Send(op, HEventInfo::LButtonDown, CPoint(200, 150));
        EXPECT_EQ(Send(op, HEventInfo::MouseMove, CPoint(200, 150 - c.dyPixels), HEventInfo::FlagLButton), 0);
        EXPECT_EQ(Send(op, HEventInfo::LButtonUp, CPoint(200, 150 - c.dyPixels)), HBaseOperator::Completed);
        EXPECT_NEAR(Camera(2), c.z, 1e-3) << c.dyPixels;
        EXPECT_NEAR(Camera(6), c.width, 1e-3) << c.dyPixels;
    }
    view.SetCamera(0, 0, 500, 0, 0, 0, 1, 0.75f);
    NDCOpCameraZoom op(&view);
    Send(op, HEventInfo::LButtonDown, CPoint(200, 150));
    Send(op, HEventInfo::MouseMove, CPoint(200, 150 - 148), HEventInfo::FlagLButton);
    // The field keeps the 400 x 300 window's shape round its smallest side.
    EXPECT_FLOAT_EQ(Camera(6), 0.05f * 4 / 3);
    EXPECT_FLOAT_EQ(Camera(7), 0.05f);
    // Not started: a move changes nothing.
    NDCOpCameraZoom idle(&view);
    Send(idle, HEventInfo::MouseMove, CPoint(0, 0), HEventInfo::FlagLButton);
    EXPECT_FLOAT_EQ(Camera(7), 0.05f);
}

TEST_F(Operators, PanKeepsThePointUnderTheStylus)
{
    view.SetCamera(0, 0, 500, 0, 0, 20, 100, 75);
    NDCOpCameraPan op(&view);
    const nvgraphics::Point3 grabbed = view.WindowToModel(CPoint(100, 100));
    Send(op, HEventInfo::LButtonDown, CPoint(100, 100));
    Send(op, HEventInfo::MouseMove, CPoint(180, 140), HEventInfo::FlagLButton);
    Send(op, HEventInfo::MouseMove, CPoint(300, 40), HEventInfo::FlagLButton);
    EXPECT_EQ(Send(op, HEventInfo::LButtonUp, CPoint(300, 40)), HBaseOperator::Completed);
    const nvgraphics::Point3 under = view.WindowToModel(CPoint(300, 40));
    EXPECT_NEAR(under.x, grabbed.x, 1e-3);
    EXPECT_NEAR(under.y, grabbed.y, 1e-3);
    // Camera and target moved together; the elevation moved with the target.
    EXPECT_NEAR(Camera(2) - Camera(5), 480, 1e-3);
}

TEST(ZoomBoxField, TheBoxFitsAndTheFieldHasTheWindowShape)
{
    struct Case {
        double w, h, aspect, fw, fh;
    };
    const Case cases[] = {
        {40, 10, 2.0, 40, 20},      // landscape window, wide box
        {10, 40, 2.0, 80, 40},      // landscape window, tall box
        {40, 10, 0.5, 40, 80},      // portrait window, wide box
        {10, 40, 0.5, 20, 40},      // portrait window, tall box
        {0.01, 0.01, 1.0, 0.05, 0.05},  // never below 0.05
    };
    for (const Case& c : cases) {
        double fw, fh;
        HOpCameraZoomBox::FieldForBox(c.w, c.h, c.aspect, &fw, &fh);
        EXPECT_NEAR(fw, c.fw, 1e-9) << c.w << "x" << c.h << " " << c.aspect;
        EXPECT_NEAR(fh, c.fh, 1e-9) << c.w << "x" << c.h << " " << c.aspect;
    }
}

TEST_F(Operators, ZoomBoxZoomsOnGeometryAndLeavesEmptyMapAlone)
{
    Drawn line;
    AddLine(line, {10, 10, 0}, {14, 12, 0});
    NDCOpCameraZoomBox op(&view);
    EXPECT_STREQ(op.GetName(), "Zoom Window");
    // A click is cancelled.
    Send(op, HEventInfo::LButtonDown, Pixel(10, 10));
    EXPECT_EQ(Send(op, HEventInfo::LButtonUp, Pixel(10, 10)), HBaseOperator::Cancelled);
    EXPECT_FLOAT_EQ(Camera(6), 100);
    // A box over empty map leaves the camera.
    Send(op, HEventInfo::LButtonDown, Pixel(-40, -30));
    Send(op, HEventInfo::MouseMove, Pixel(-20, -20), HEventInfo::FlagLButton);
    EXPECT_EQ(Send(op, HEventInfo::LButtonUp, Pixel(-20, -20)), HBaseOperator::Completed);
    EXPECT_FLOAT_EQ(Camera(6), 100);
    EXPECT_FALSE(op.IsBoxActive());
    // A box around the line: centred on the box, the box fills the window.
    Send(op, HEventInfo::LButtonDown, Pixel(8, 8));
    Send(op, HEventInfo::MouseMove, Pixel(16, 14), HEventInfo::FlagLButton);
    EXPECT_EQ(Send(op, HEventInfo::LButtonUp, Pixel(16, 14)), HBaseOperator::Completed);
    EXPECT_NEAR(Camera(3), 12, 0.3);
    EXPECT_NEAR(Camera(4), 11, 0.3);
    EXPECT_NEAR(Camera(6), 8, 0.3);
    EXPECT_NEAR(Camera(7), 6, 0.3);
    // Orthographic: straight above the new target.
    EXPECT_FLOAT_EQ(Camera(0), Camera(3));
    EXPECT_FLOAT_EQ(Camera(1), Camera(4));
}

TEST_F(Operators, OrbitLocksStopOnlyTheirOwnRotation)
{
    Drawn line;
    AddLine(line, {-10, -10, 0}, {10, 10, 5});
    view.SetStandardView(2);
    struct Case {
        int horizontal, roll, vertical;
    };
    // A diagonal drag from off-centre turns about all three axes.
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        view.SetCamera(0, -200, 300, 0, 0, 0, 100, 75);
        float before[8];
        view.GetCamera(&before[0], &before[1], &before[2], &before[3], &before[4], &before[5], &before[6], &before[7]);
        const NDCCamera start = view.Camera();
        NDCOpCameraOrbit op(&view);
        op.SetLocks(c.horizontal, c.roll, c.vertical);
        Send(op, HEventInfo::LButtonDown, CPoint(300, 60));
        Send(op, HEventInfo::MouseMove, CPoint(330, 100), HEventInfo::FlagLButton);
        EXPECT_EQ(Send(op, HEventInfo::LButtonUp, CPoint(330, 100)), HBaseOperator::Completed);
        const float* a = op.GetAngles();
        EXPECT_NE(a[0], 0.0f);
        EXPECT_NE(a[1], 0.0f);
        const NDCCamera end = view.Camera();
        const bool moved = std::fabs(end.position[0] - start.position[0]) > 1e-3 ||
                           std::fabs(end.position[1] - start.position[1]) > 1e-3 ||
                           std::fabs(end.position[2] - start.position[2]) > 1e-3;
        const bool rolled = std::fabs(end.up[0] - start.up[0]) > 1e-5 || std::fabs(end.up[1] - start.up[1]) > 1e-5 ||
                            std::fabs(end.up[2] - start.up[2]) > 1e-5;
        if (c.horizontal && c.vertical) {
            EXPECT_FALSE(moved) << c.horizontal << c.roll << c.vertical;
        } else {
            EXPECT_TRUE(moved) << c.horizontal << c.roll << c.vertical;
        }
        if (c.roll && c.horizontal && c.vertical) {
            EXPECT_FALSE(rolled);
        }
        // The target stays; the distance to it too.
        EXPECT_FLOAT_EQ(end.target[0], 0);
        const double d0 = std::hypot(start.position[1], start.position[2]);
        const double d1 = std::sqrt(end.position[0] * end.position[0] + end.position[1] * end.position[1] +
                                    end.position[2] * end.position[2]);
        EXPECT_NEAR(d1, d0, 1e-2);
    }
    // After an orbit the view is no standard view and the plan scale bar is gone.
    EXPECT_EQ(view.GetViewMode(), 1);
    EXPECT_EQ(view.GetScaleLength(), 0.0);
    // The extents box is gone again after the release.
    const nvgraphics::Key construction = db.KeyByPath("?project/workarea/constructionlines");
    ASSERT_NE(construction, nvgraphics::kNoKey);
    EXPECT_TRUE(db.GeometryOf(construction).empty());
}

TEST(Orbit, TheBallIsAUnitSphereAndItsRim)
{
    const nvgraphics::Point3 c = NDCOpCameraOrbit::ProjectOnBall(0, 0);
    EXPECT_FLOAT_EQ(c.z, 1);
    const nvgraphics::Point3 r = NDCOpCameraOrbit::ProjectOnBall(3, 4);
    EXPECT_FLOAT_EQ(r.x, 0.6f);
    EXPECT_FLOAT_EQ(r.y, 0.8f);
    EXPECT_FLOAT_EQ(r.z, 0);
}

// The desktop's animated zoom ends on the camera the plain zoom sets.
TEST_F(Operators, SmoothZoomBoxEndsWhereThePlainOneDoes)
{
    Drawn line;
    AddLine(line, {10, 10, 0}, {14, 12, 0});
    float plain[8], smooth[8];
    for (int on : {0, 1}) {
        view.SetCamera(0, 0, 500, 0, 0, 0, 100, 75);
        view.SetSmoothTransition(on);
        NDCOpCameraZoomBox op(&view);
        Send(op, HEventInfo::LButtonDown, Pixel(8, 8));
        Send(op, HEventInfo::MouseMove, Pixel(16, 14), HEventInfo::FlagLButton);
        EXPECT_EQ(Send(op, HEventInfo::LButtonUp, Pixel(16, 14)), HBaseOperator::Completed);
        float* c = on ? smooth : plain;
        view.GetCamera(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(smooth[i], plain[i]) << i;
    EXPECT_NEAR(plain[6], 8, 0.3);
}
