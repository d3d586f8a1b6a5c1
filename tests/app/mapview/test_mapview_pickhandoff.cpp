// A tap on the running program's map: what the main window receives for the
// pick mode and the user-interface mode it is in.
#include <gtest/gtest.h>

#include "../core/ViewedApp.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaView.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCOpSelect.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "model/Object.h"

using kvtest::ProgramFolder;
using kvtest::ViewedApp;

namespace {

// Stands for a tool that asked the map for a point.
struct Requester : Object {
    Requester() : Object(nullptr) {}
    void InputCallback(int code, void* data, LONG, DWORD kind) override
    {
        ++calls;
        lastCode = code;
        lastData = data;
        lastKind = kind;
    }
    int calls = 0, lastCode = 0;
    void* lastData = nullptr;
    DWORD lastKind = 0;
};

struct PickHandOff : ::testing::Test {
    PickHandOff() : app(folder) {}
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        ASSERT_NE(app.view, nullptr);
        ASSERT_NE(app.map, nullptr);
        auto& db = nvgraphics::GraphicsDatabase::Default();
        ASSERT_NE(db.OpenSegment("?project/model/picks"), nvgraphics::kNoKey);
        db.SetUserData(0, reinterpret_cast<std::intptr_t>(static_cast<Object*>(&group)));
        point = new CgPointKV(&group);
        point->setName(L"P7");
        point->setCode(L"TREE");
        point->setEasting(1000);
        point->setNorthing(2000);
        point->setElevation(10);
        point->setNDCkey(static_cast<long>(db.InsertMarker(1000, 2000, 10)));
        group.AddReadPoint(point);
        // A second marker away from it, so the view has a scene to frame.
        db.InsertMarker(1100, 2050, 12);
        db.CloseSegment();
        app.view->FitToExtents();
    }
    void Tap(CPoint p)
    {
        app.view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        app.view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    CPoint OnPoint()
    {
        CPoint p;
        EXPECT_TRUE(app.map->ProjectToWindow({1000, 2000, 10}, p));
        return p;
    }
    ProgramFolder folder;
    ViewedApp app;
    CgPointsKV group{nullptr};
    CgPointKV* point = nullptr;
};

}  // namespace

TEST_F(PickHandOff, PointsModeOffersThePointToTheRequester)
{
    Requester tool;
    app.frame->SetUIMode(3);
    app.frame->SetPickMode(2, &tool);
    ASSERT_NE(dynamic_cast<NDCOpSelectAperture*>(app.map->GetOperator()), nullptr);
    Tap(OnPoint());
    EXPECT_EQ(tool.calls, 1);
    EXPECT_EQ(tool.lastCode, kMapPickCode);
    EXPECT_EQ(tool.lastData, static_cast<void*>(static_cast<Object*>(point)));
    EXPECT_EQ(app.view->GetPickedObject(), static_cast<void*>(static_cast<Object*>(point)));
    EXPECT_TRUE(app.map->GetSelection().empty());
    app.frame->ResetPickMode();
}

TEST_F(PickHandOff, PointsModeInThePointToolMakesThePointCurrent)
{
    Requester tool;
    app.frame->SetPickMode(2, &tool);
    app.frame->SetUIMode(5);
    Tap(OnPoint());
    EXPECT_EQ(tool.calls, 0);
    EXPECT_EQ(app.frame->GetCurrentPointName(), CString(L"P7"));
    app.frame->SetUIMode(3);
    app.frame->ResetPickMode();
}

TEST_F(PickHandOff, PositionEntryTakesThePointOrThePlaceTapped)
{
    auto* kestrova = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    ASSERT_NE(kestrova, nullptr);
    app.frame->SetUIMode(19);
    app.view->SetSelectOperator(1);
    auto* op = dynamic_cast<NDCOpSelectAperture*>(app.map->GetOperator());
    ASSERT_NE(op, nullptr);
    // Position picks switched off in the settings: nothing is passed.
    kestrova->m_positionPick = 0;
    Tap(OnPoint());
    EXPECT_FALSE(op->HasPickedPosition());
    kestrova->m_positionPick = 1;
    Tap(OnPoint());
    ASSERT_TRUE(op->HasPickedPosition());
    EXPECT_DOUBLE_EQ(op->GetPickedPosition()[0], 1000);
    EXPECT_DOUBLE_EQ(op->GetPickedPosition()[1], 2000);
    EXPECT_DOUBLE_EQ(op->GetPickedPosition()[2], 10);
    // The main window has it for the worker window, in position entry.
    EXPECT_DOUBLE_EQ(app.frame->GetMapPosition().easting, 1000);
    EXPECT_DOUBLE_EQ(app.frame->GetMapPosition().northing, 2000);
    EXPECT_EQ(app.frame->GetUIMode(), 19);
    // Empty map: the place under the stylus, in project coordinates.
    CPoint empty;
    ASSERT_TRUE(app.map->ProjectToWindow({1050, 1980, 0}, empty));
    Tap(empty);
    ASSERT_TRUE(op->HasPickedPosition());
    EXPECT_NEAR(op->GetPickedPosition()[0], 1050, 1.0);
    EXPECT_NEAR(op->GetPickedPosition()[1], 1980, 1.0);
    EXPECT_NEAR(app.frame->GetMapPosition().easting, 1050, 1.0);
    // Leaving position entry returns to the mode it came from.
    app.frame->SetUIMode(4);
    app.frame->PassMapPosition(1, app.frame->GetMapPosition());
    EXPECT_EQ(app.frame->GetUIMode(), 19);
    app.frame->PassMapPosition(0, app.frame->GetMapPosition());
    EXPECT_EQ(app.frame->GetUIMode(), 4);
    kestrova->m_positionPick = 0;
    app.frame->SetUIMode(3);
}
