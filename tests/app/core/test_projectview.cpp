#include <typeinfo>

#include "ViewedApp.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/staking/StakeViewDlg.h"
#include "app/mapview/NDCOpCamera.h"
#include "app/mapview/NDCOpSelect.h"
#include "model/Object.h"
#include "ui/CLoadStr.h"

using kvtest::ProgramFolder;
using kvtest::ViewedApp;

namespace {

struct ProjectView : ::testing::Test {
    ProjectView() : app(folder) {}
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        ASSERT_NE(app.view, nullptr);
        ASSERT_NE(app.map, nullptr);
        ASSERT_EQ(app.map->GetWindow(), app.view);
    }
    // Camera i: every value distinct, so a restore shows which was taken.
    static void SetCameraNumber(NDCView* map, int i)
    {
        const float f = static_cast<float>(i);
        map->SetCamera(f, f + 0.1f, 100 + f, f, f + 0.2f, 0, 10 + f, 20 + f);
    }
    static float CameraNumber(NDCView* map)
    {
        float c[8];
        map->GetCamera(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
        return c[0];
    }
    void AddScene()
    {
        auto& db = nvgraphics::GraphicsDatabase::Default();
        ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
        db.SetUserData(0, reinterpret_cast<std::intptr_t>(static_cast<Object*>(&owner)));
        ASSERT_TRUE(db.InsertMarker(1000, 2000, 10));
        ASSERT_TRUE(db.InsertPolyline({{1000, 2000, 10}, {1100, 2050, 12}}));
        db.CloseSegment();
    }
    LRESULT Mouse(UINT message, UINT flags, CPoint p)
    {
        return app.view->SendMessage(message, flags, MAKELPARAM(p.x, p.y));
    }
    // A job object drawn in the model: the map hands objects on by their kind.
    struct Owner : Object {
        Owner() : Object(nullptr) {}
    };
    Owner owner;
    ProgramFolder folder;
    ViewedApp app;
};

}  // namespace

TEST_F(ProjectView, CameraStackKeepsTheTenNewest)
{
    NDCView* map = app.map;
    for (int i = 1; i <= 11; ++i) {
        SetCameraNumber(map, i);
        app.view->SaveRestoreCamera(1);
    }
    EXPECT_EQ(app.view->GetCameraStackCount(), 9);
    SetCameraNumber(map, 99);
    for (int expected = 11; expected >= 2; --expected) {
        app.view->SaveRestoreCamera(0);
        EXPECT_FLOAT_EQ(CameraNumber(map), static_cast<float>(expected));
    }
    EXPECT_EQ(app.view->GetCameraStackCount(), -1);
    SetCameraNumber(map, 42);
    app.view->SaveRestoreCamera(0);  // empty: nothing happens
    EXPECT_FLOAT_EQ(CameraNumber(map), 42.0f);
    EXPECT_EQ(app.view->GetCameraStackCount(), -1);
}

TEST_F(ProjectView, RestoreBringsBackTheWholeCamera)
{
    app.map->SetCamera(1, 2, 3, 4, 5, 6, 7, 8);
    // The field as the map holds it: widened to the window's shape.
    float saved[8];
    app.map->GetCamera(&saved[0], &saved[1], &saved[2], &saved[3], &saved[4], &saved[5], &saved[6], &saved[7]);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(saved[i], static_cast<float>(i + 1)) << i;
    EXPECT_TRUE(saved[6] >= 7.0f && saved[7] >= 8.0f && (saved[6] == 7.0f || saved[7] == 8.0f));
    app.view->SaveRestoreCamera(1);
    app.map->SetCamera(0, 0, 0, 0, 0, 0, 1, 1);
    app.view->SaveRestoreCamera(0);
    float c[8];
    app.map->GetCamera(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(c[i], saved[i]) << i;
}

TEST_F(ProjectView, FitToExtentsShowsThePlanAndSavesFromTheSecondCallOn)
{
    AddScene();
    app.view->FitToExtents();
    EXPECT_EQ(app.view->GetCameraStackCount(), -1);
    EXPECT_EQ(app.map->GetViewMode(), 2);
    EXPECT_EQ(app.map->GetProjection(), NDCView::ProjectionOrthographic);
    const NDCCamera& cam = app.map->Camera();
    // The field holds the whole scene with room for the names, which stand
    // above and right of the marks: the target lies right of and above the
    // scene's middle, 1050 / 2025, and both corners stand inside the window.
    EXPECT_GT(cam.target[0], 1050.0f);
    EXPECT_GT(cam.target[1], 2025.0f);
    EXPECT_GE(cam.width, 110.0f - 1e-3f);
    EXPECT_GE(cam.height, 55.0f - 1e-3f);
    const CSize window = app.map->GetWindowSize();
    for (const nvgraphics::Point3 corner : {nvgraphics::Point3{1000, 2000, 10}, nvgraphics::Point3{1100, 2050, 12}}) {
        CPoint p;
        ASSERT_TRUE(app.map->ProjectToWindow(corner, p));
        EXPECT_GT(p.x, 0);
        EXPECT_GT(p.y, 0);
        EXPECT_LT(p.x, window.cx);
        EXPECT_LT(p.y, window.cy);
    }
    // Back to the selection of the current mode (1 at construction).
    EXPECT_EQ(app.view->GetOperatorKind(), CKestrovaView::KindSelect);
    EXPECT_NE(dynamic_cast<NDCOpSelectAperture*>(app.map->GetOperator()), nullptr);

    app.view->FitToExtents();
    EXPECT_EQ(app.view->GetCameraStackCount(), 0);

    // In the plan the box zoom keeps the previous view.
    app.view->SetBoxMode(1);
    ASSERT_NE(app.map->GetOperator(), nullptr);
    EXPECT_EQ(typeid(*app.map->GetOperator()), typeid(NDCOpCameraZoomBox));
    EXPECT_EQ(app.map->GetHudMessage(), CString(CLoadStr(22158)));
    EXPECT_EQ(app.map->GetOperatorKind(), NDCView::KindBox);
}

TEST_F(ProjectView, SelectionOperatorByMode)
{
    for (int mode = 0; mode <= 8; ++mode) {
        app.view->SetSelectOperator(mode);
        EXPECT_EQ(app.view->GetOperatorKind(), CKestrovaView::KindSelect);
        EXPECT_EQ(app.view->GetSelectionMode(), mode);
        if (mode <= 5) {
            auto* op = dynamic_cast<NDCOpSelectAperture*>(app.map->GetOperator());
            ASSERT_NE(op, nullptr) << mode;
            EXPECT_EQ(op->GetMode(), mode);
        } else {
            auto* op = dynamic_cast<NDCOpSelectArea*>(app.map->GetOperator());
            ASSERT_NE(op, nullptr) << mode;
            EXPECT_EQ(op->GetMode(), mode);
        }
    }
    // An unknown mode is recorded but the operator stays.
    HBaseOperator* before = app.map->GetOperator();
    app.view->SetSelectOperator(9);
    EXPECT_EQ(app.map->GetOperator(), before);
    EXPECT_EQ(app.view->GetSelectionMode(), 9);
    EXPECT_EQ(app.view->GetOperatorKind(), CKestrovaView::KindSelect);
    app.view->SendMessage(WM_SETCURSOR, 0, 0);
    EXPECT_EQ(app.view->GetCursorId(), 32515);

    app.view->SetSelectOperator(0);
    app.view->SendMessage(WM_SETCURSOR, 0, 0);
    EXPECT_EQ(app.view->GetCursorId(), 0);
}

TEST_F(ProjectView, CameraModesInstallTheirOperatorsAndSwitchOffToTheSelection)
{
    struct Case {
        // A plain function, not a member pointer: calls through member
        // pointers trip the sanitizer's alignment check on this compiler.
        void (*set)(CKestrovaView*, int);
        const std::type_info& op;
        int mapKind, viewKind, cursor;
        UINT hud;
    };
    const Case cases[] = {
        {[](CKestrovaView* v, int on) { v->SetPanMode(on); }, typeid(NDCOpCameraPan), 6, 6, 32646, 22156},
        {[](CKestrovaView* v, int on) { v->SetMagnifyMode(on); }, typeid(NDCOpCameraZoom), 1, 1, 32515, 22157},
        // Not the plan view yet: the graphics system's own box zoom.
        {[](CKestrovaView* v, int on) { v->SetBoxMode(on); }, typeid(HOpCameraZoomBox), 2, 2, 32515, 22159},
    };
    app.view->SetSelectOperator(3);
    for (const Case& c : cases) {
        c.set(app.view, 1);
        ASSERT_NE(app.map->GetOperator(), nullptr);
        EXPECT_EQ(typeid(*app.map->GetOperator()), c.op);
        EXPECT_EQ(app.map->GetOperatorKind(), c.mapKind);
        EXPECT_EQ(app.view->GetOperatorKind(), c.viewKind);
        EXPECT_EQ(app.map->GetHudMessage(), CString(CLoadStr(c.hud)));
        app.view->SendMessage(WM_SETCURSOR, 0, 0);
        EXPECT_EQ(app.view->GetCursorId(), c.cursor);

        c.set(app.view, 0);
        auto* op = dynamic_cast<NDCOpSelectAperture*>(app.map->GetOperator());
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->GetMode(), 3);
        EXPECT_EQ(app.map->GetOperatorKind(), NDCView::KindDefault);
        EXPECT_TRUE(app.map->GetHudMessage().IsEmpty());
    }

    app.view->SetOrbitMode(1);
    EXPECT_EQ(typeid(*app.map->GetOperator()), typeid(NDCOpCameraOrbit));
    EXPECT_EQ(app.map->GetOperatorKind(), NDCView::KindOrbit);
    EXPECT_EQ(app.view->GetOperatorKind(), CKestrovaView::KindSelect);  // unchanged
    EXPECT_EQ(app.map->GetProjection(), NDCView::ProjectionPerspective);
    EXPECT_EQ(app.map->GetHudMessage(), CString(CLoadStr(22162)));
    app.view->SetOrbitMode(0);
    EXPECT_NE(dynamic_cast<NDCOpSelectAperture*>(app.map->GetOperator()), nullptr);
    EXPECT_TRUE(app.map->GetHudMessage().IsEmpty());
}

TEST_F(ProjectView, DragWithThePanOperatorMovesTheMapAndSavesTheCamera)
{
    AddScene();
    app.view->FitToExtents();
    const float before = app.map->Camera().target[0];
    app.view->SetPanMode(1);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(100, 100));
    EXPECT_EQ(app.view->GetCameraStackCount(), 0);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(150, 100));
    Mouse(WM_LBUTTONUP, 0, CPoint(150, 100));
    // Dragging right moves the map right: the camera goes west.
    EXPECT_LT(app.map->Camera().target[0], before);
    app.view->SaveRestoreCamera(0);
    EXPECT_FLOAT_EQ(app.map->Camera().target[0], before);
}

TEST_F(ProjectView, TapReportsThePointAndTheObjectUnderIt)
{
    AddScene();
    app.view->FitToExtents();
    CPoint p;
    ASSERT_TRUE(app.map->ProjectToWindow({1000, 2000, 10}, p));
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p);
    Mouse(WM_LBUTTONUP, 0, p);
    EXPECT_EQ(app.view->GetTapPoint(), p);
    EXPECT_EQ(app.view->GetPickedObject(), static_cast<Object*>(&owner));

    // A tap on nothing keeps the last pick (null is not stored).
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(1, 1));
    Mouse(WM_LBUTTONUP, 0, CPoint(1, 1));
    EXPECT_EQ(app.view->GetTapPoint(), CPoint(1, 1));
    EXPECT_EQ(app.view->GetPickedObject(), static_cast<Object*>(&owner));
}

TEST_F(ProjectView, ViewControlBarSwitchesTheNavigationModes)
{
    AddScene();
    ASSERT_NE(app.frame->GetViewControlDlg(), nullptr);
    CViewControlDlg& bar = *app.frame->GetViewControlDlg();
    auto press = [&](UINT id) { bar.SendMessage(WM_COMMAND, id, 0); };
    auto opIs = [&](const std::type_info& t) {
        return app.map->GetOperator() && typeid(*app.map->GetOperator()) == t;
    };

    press(ID_VIEW_FIT);
    EXPECT_EQ(app.map->GetViewMode(), 2);
    press(ID_VIEW_ZOOM);
    EXPECT_EQ(bar.GetNavigationMode(), 1);
    EXPECT_TRUE(opIs(typeid(NDCOpCameraZoom)));
    // Another mode's button switches straight over.
    press(ID_VIEW_PAN);
    EXPECT_EQ(bar.GetNavigationMode(), 6);
    EXPECT_TRUE(opIs(typeid(NDCOpCameraPan)));
    press(ID_VIEW_PAN);
    EXPECT_EQ(bar.GetNavigationMode(), 0);
    EXPECT_TRUE(opIs(typeid(NDCOpSelectAperture)));
    EXPECT_EQ(app.map->GetOperatorKind(), NDCView::KindDefault);

    // With the orbit option on, leaving a mode orbits again.
    bar.SetOrbit(1);
    press(ID_VIEW_ZOOM_WINDOW);
    EXPECT_TRUE(opIs(typeid(NDCOpCameraZoomBox)));  // the plan view's box zoom
    press(ID_VIEW_ZOOM_WINDOW);
    EXPECT_TRUE(opIs(typeid(NDCOpCameraOrbit)));
    EXPECT_EQ(app.map->GetOperatorKind(), NDCView::KindOrbit);
    EXPECT_EQ(app.map->GetHudMessage(), CString(CLoadStr(22162)));

    // Fitting again saves the camera the previous-view button brings back,
    // and ends the modes.
    app.view->SetPanMode(1);
    SetCameraNumber(app.map, 7);
    press(ID_VIEW_FIT);
    EXPECT_EQ(bar.GetNavigationMode(), 0);
    EXPECT_EQ(bar.GetOrbit(), 0);
    EXPECT_EQ(app.map->GetProjection(), NDCView::ProjectionOrthographic);
    press(ID_VIEW_PREVIOUS);
    EXPECT_FLOAT_EQ(CameraNumber(app.map), 7.0f);
    EXPECT_EQ(app.view->GetCameraStackCount(), -1);
    press(ID_VIEW_PREVIOUS);  // nothing left: the camera stays
    EXPECT_FLOAT_EQ(CameraNumber(app.map), 7.0f);
}

TEST_F(ProjectView, WithoutAMapViewEveryOperationIsLeftAlone)
{
    NDCView* map = app.map;
    app.view->SetSelectOperator(3);
    HBaseOperator* before = map->GetOperator();
    SetCameraNumber(map, 5);
    app.run.app->SetNDCView(nullptr);

    app.view->SetPanMode(1);
    app.view->SetMagnifyMode(1);
    app.view->SetBoxMode(1);
    app.view->SetOrbitMode(1);
    app.view->SetOrbitMode(0);
    app.view->SaveRestoreCamera(1);
    app.view->SaveRestoreCamera(0);
    app.view->FitToExtents();
    EXPECT_EQ(app.view->GetCameraStackCount(), -1);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(10, 10));
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(20, 10));
    Mouse(WM_LBUTTONUP, 0, CPoint(20, 10));
    app.view->Invalidate();
    app.run.session.pump();
    // The selection mode is still taken, for when there is a map again.
    app.view->SetSelectOperator(7);
    EXPECT_EQ(app.view->GetSelectionMode(), 7);
    EXPECT_EQ(app.view->GetOperatorKind(), CKestrovaView::KindSelect);
    // The one map view of the run was made: none is made again.
    app.view->CreateMapView(&nvgraphics::GraphicsDatabase::Default());
    EXPECT_EQ(app.run.app->GetNDCView(), nullptr);

    app.run.app->SetNDCView(map);
    EXPECT_EQ(map->GetOperator(), before);
    EXPECT_FLOAT_EQ(CameraNumber(map), 5.0f);
    // The first fit of the run is still to come: it saves nothing.
    app.view->FitToExtents();
    EXPECT_EQ(app.view->GetCameraStackCount(), -1);
}

TEST_F(ProjectView, ResizingTellsAShownStakeViewToRepaint)
{
    // No stake view yet: nothing to tell.
    app.view->SendMessage(WM_MOVE, 0, 0);
    app.run.session.pump();
    struct Case {
        int shown;
        int updates;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        app.frame->ShowStakeView(c.shown, L"Stake");
        CStakeViewDlg* stake = app.frame->GetStakeViewDlg();
        ASSERT_NE(stake, nullptr);
        const int before = stake->GetRepaintRequests();
        app.view->SendMessage(WM_SIZE, 0, MAKELPARAM(200, 300));
        app.run.session.pump();
        EXPECT_EQ(stake->GetRepaintRequests() - before, c.updates) << c.shown;
    }
}
