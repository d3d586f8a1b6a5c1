// The heads-up display of a running program's map: the north arrow with its
// labels, the cleared HUD, the instrument connection and the redraw during a
// camera drag, and a picture of the HUD over a textured face.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/ViewedApp.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCOperator.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/InstProfDlg.h"
#include "model/CgPoint.h"
#include "draw/CDC.h"
#include "draw/Canvas.h"

using kvtest::ProgramFolder;
using kvtest::ViewedApp;

namespace {

struct Hud : ::testing::Test {
    Hud() : app(folder) {}
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        ASSERT_NE(app.map, nullptr);
        app.run.app->SetRedraw(1);
        db = app.map->GetModel();
        ASSERT_NE(db, nullptr);
    }
    void TearDown() override { kv::draw::release_font_caches(); }
    nvgraphics::Key Arrow() const { return db->KeyByPath("?project/hud/northarrow/arrow"); }
    nvgraphics::Key Label() const { return db->KeyByPath("?project/hud/northarrow/text"); }
    std::string LabelText() const
    {
        const auto text = db->GeometryOf(Label());
        return text.size() == 1 ? text[0].text() : std::string("(none)");
    }
    ProgramFolder folder;
    ViewedApp app;
    nvgraphics::GraphicsDatabase* db = nullptr;
};

}  // namespace

TEST_F(Hud, NorthArrowIsAPictureWithTheRotationsLabel)
{
    NDCView* map = app.map;
    map->SetMapRotation(0);
    // "N" draws the picture alone.
    ASSERT_NE(Arrow(), nvgraphics::kNoKey);
    const auto picture = db->GeometryOf(Arrow());
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].kind, nvgraphics::GeometryKind::Image);
    EXPECT_GT(picture[0].width, 0);
    EXPECT_EQ(Label(), nvgraphics::kNoKey);
    // Placed one picture in from the top right corner (window units).
    const nvgraphics::Matrix4 placed = *db->OwnAttributes(Arrow())->modelling;
    const CSize window = map->GetWindowSize();
    EXPECT_NEAR(placed.m[3], 1.0 - 2.0 * picture[0].width / window.cx, 1e-6);
    EXPECT_NEAR(placed.m[7], 1.0 - 2.0 * picture[0].height / window.cy, 1e-6);

    const struct {
        double rotation;
        const char* label;
    } cases[] = {{90, "E"}, {180, "S"}, {270, "W"}, {45, " 45\xC2\xB0"}, {123.4, "123\xC2\xB0"}};
    for (const auto& c : cases) {
        map->SetMapRotation(c.rotation);
        EXPECT_EQ(LabelText(), c.label) << c.rotation;
        EXPECT_EQ(db->EffectiveAttributes(Label())->textAlignment, ">*");
    }
    // A given label is kept for the next refresh; an empty one takes it
    // away (staking's "From instrument" ends with staking).
    const CString grid(L"Grid");
    map->SetMapRotation(10, &grid);
    map->RefreshNorthArrow();
    EXPECT_EQ(LabelText(), "Grid");
    map->SetMapRotation(20);
    EXPECT_EQ(LabelText(), "Grid");
    const CString empty;
    map->SetMapRotation(0, &empty);
    EXPECT_EQ(Label(), nvgraphics::kNoKey) << "north again: the arrow alone";
    map->RefreshNorthArrow();
    EXPECT_EQ(Label(), nvgraphics::kNoKey);
    EXPECT_EQ(db->OpenDepth(), 0u);
}

TEST_F(Hud, ClearingTheHudKeepsTheArrowAndTheBar)
{
    NDCView* map = app.map;
    ASSERT_TRUE(db->OpenSegmentByKey(map->GetHudKey()));
    db->InsertText(0, 0, 0, "note");
    db->InsertPolyline({{0, 0, 0}, {0.5f, 0.5f, 0}});
    db->CloseSegment();
    map->RefreshNorthArrow();
    map->ClearHud();
    EXPECT_TRUE(db->GeometryOf(map->GetHudKey()).empty());
    EXPECT_NE(Arrow(), nvgraphics::kNoKey);
    EXPECT_FALSE(db->GeometryOf(Arrow()).empty());
}

TEST_F(Hud, InstrumentConnectionShowsTheOrientationForTotalStationsOnly)
{
    NDCView* map = app.map;
    map->SetHudMessage(L"Base running", 0);
    map->SetTrackedTarget(1, 2, 3);
    const struct {
        UINT type;
        bool shown;
        bool keepsMessage;
    } cases[] = {{2, true, true}, {3, true, true}, {256, true, true}, {4, false, false}, {64, false, true}};
    for (const auto& c : cases) {
        map->SetHudMessage(L"Base running", 0);
        map->SetTrackedTarget(1, 2, 3);
        app.run.app->SetInstType(c.type);
        map->OnInstrumentConnected();
        EXPECT_EQ(db->EffectiveVisibility(map->GetOrientationKey())->Shows(nvgraphics::Part::Lines), c.shown) << c.type;
        EXPECT_EQ(map->GetHudMessage() == L"Base running", c.keepsMessage) << c.type;
        EXPECT_EQ(map->IsTargetShown(), 0) << c.type;
    }
}

TEST_F(Hud, ConnectingAnInstrumentResetsTheMapForIt)
{
    NDCView* map = app.map;
    app.run.app->SetInstType(2);
    map->OnInstrumentConnected();
    ASSERT_TRUE(db->EffectiveVisibility(map->GetOrientationKey())->Shows(nvgraphics::Part::Lines));
    // The total station's station and target go with it when the surveyor
    // connects to no instrument.
    map->SetTrackedTarget(1, 2, 3);
    app.run.app->SetInstType(64);
    CInstProfDlg dialog;
    EXPECT_EQ(dialog.ConnectSelected(1), 1);
    EXPECT_FALSE(db->EffectiveVisibility(map->GetOrientationKey())->Shows(nvgraphics::Part::Lines));
    EXPECT_EQ(map->IsTargetShown(), 0);
}

TEST_F(Hud, ACameraDragRedrawsTheTargetAndLeavesTheScaleBar)
{
    NDCView* map = app.map;
    map->SetStandardView(2);
    map->SetCamera(0, 0, 100, 0, 0, 0, 100, 100);
    map->DrawTarget(0, 0.0, 0.0, 0.0, 0.0, 0.0);
    const nvgraphics::Key arrow = db->KeyByPath("?project/workarea/target/arrow");
    const double scale = db->OwnAttributes(arrow)->modelling->m[0];
    map->UpdateDisplay(1);
    const CString label = map->GetScaleLabel();
    ASSERT_FALSE(label.IsEmpty());

    // Zoomed out by ten while a pan drag runs: the arrow keeps its size on
    // the screen, the bar waits for the drag to end.
    map->SetCamera(0, 0, 100, 0, 0, 0, 1000, 1000);
    map->SetOperatorKind(NDCView::KindPan);
    map->ReplaceOperator(new HBaseOperator(map, 0, 0));
    HEventInfo down(map);
    down.SetPoint(HEventInfo::LButtonDown, 10, 10, 0x10);
    map->GetOperator()->OnLButtonDown(down);
    map->UpdateDisplay(1);
    // The fields are shaped to the window in single precision.
    EXPECT_NEAR(db->OwnAttributes(arrow)->modelling->m[0], 10 * scale, 1e-5 * scale);
    EXPECT_EQ(map->GetScaleLabel(), label);
    map->GetOperator()->OnLButtonUp(down);
    map->UpdateDisplay(1);
    EXPECT_NE(map->GetScaleLabel(), label);
    map->SetOperatorKind(NDCView::KindDefault);
}

TEST_F(Hud, PictureOfTheHudOverATexturedFace)
{
    constexpr int kWidth = 240, kHeight = 180;
    NDCView* map = app.map;
    map->SetSurfaceSize(CSize(kWidth, kHeight));
    map->SetStandardView(2);
    map->SetCamera(0, 0, 100, 0, 0, 0, kWidth, kHeight);
    // A 4 x 4 texture of a diagonal stripe on a face turned 30 degrees.
    std::vector<std::uint8_t> stripe;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool on = x == y;
            stripe.insert(stripe.end(), {static_cast<std::uint8_t>(on ? 220 : 40), static_cast<std::uint8_t>(on ? 40 : 160),
                                         static_cast<std::uint8_t>(on ? 40 : 60)});
        }
    ASSERT_TRUE(db->DefineTexture("stripe", "rgb", 4, 4, stripe));
    ASSERT_NE(db->OpenSegment("?project/model/quad"), nvgraphics::kNoKey);
    db->SetFaceTexture("stripe");
    db->SetVisibility("edges=off");
    const double c = std::cos(0.5236), s = std::sin(0.5236);
    std::vector<nvgraphics::Point3> corners;
    for (const auto& [x, y] : {std::pair{-50.0, -40.0}, {30.0, -40.0}, {30.0, 40.0}, {-50.0, 40.0}})
        corners.push_back({static_cast<float>(x * c - y * s), static_cast<float>(x * s + y * c), 0});
    ASSERT_NE(db->InsertShell(corners, {4, 0, 1, 2, 3}, {0, 1, 1, 1, 1, 0, 0, 0}), nvgraphics::kNoKey);
    db->CloseSegment();
    map->SetMapRotation(90);
    map->SetHudMessage(L"Face", 0);
    map->DrawScaleBar();

    kv::draw::OwnedImage image(kWidth, kHeight);
    auto canvas = kv::draw::make_cairo_canvas(image.view());
    CDC dc;
    dc.SetTarget({canvas, {0, 0}, std::nullopt});
    map->RenderTo(dc, CSize(kWidth, kHeight));
    canvas->flush();
    map->SetSurfaceSize(CSize(0, 0));
    EXPECT_TRUE(kvtest::matches_reference(image.view(), std::string(KV_TEST_DATA_DIR) + "/mapview/hud_textured_face.png"));
}

TEST_F(Hud, TrackedTargetPointsAtTheStationOrAlongItsHeading)
{
    NDCView* map = app.map;
    ASSERT_NE(app.run.app->GetSetupManager(), nullptr);
    CgPoint station;
    station.setEasting(1000);
    station.setNorthing(2000);
    station.setElevation(10);
    COrientate* orientation = app.run.app->GetSetupManager()->GetOrientate();
    orientation->stationPoint = &station;
    const nvgraphics::Key target = db->KeyByPath("?project/workarea/target");
    const nvgraphics::Key arrow = db->KeyByPath("?project/workarea/target/arrow");
    // The arrow's turn: the sine of the angle sits in the first row's second
    // column, whatever the scale.
    auto turn = [&] {
        const nvgraphics::Matrix4 m = *db->OwnAttributes(arrow)->modelling;
        return std::atan2(m.m[4], m.m[0]) * 180 / 3.14159265358979323846;
    };
    const struct {
        UINT type;
        double speed, heading;
        bool line, filled;
        double degrees;  // counter-clockwise on the map
    } cases[] = {
        // Standing 100 east of the station: the arrow turns to point west.
        {2, 0.0, 30.0, true, false, 90.0},
        // Moving: along the heading, filled.
        {2, 0.2, 30.0, true, true, -30.0},
        // A receiver has no station: no line, no turn while standing.
        {4, 0.0, 30.0, false, false, 0.0},
        {4, 0.5, 45.0, false, true, -45.0},
    };
    for (const auto& c : cases) {
        app.run.app->SetInstType(c.type);
        map->ClearTargetArrow();
        map->DrawTarget(0, 2000.0, 1100.0, 10.0, c.speed, c.heading);
        EXPECT_EQ(db->SearchContents(target, "polylines").size(), c.line ? 1u : 0u) << c.type << " " << c.speed;
        EXPECT_EQ(db->EffectiveVisibility(arrow)->Shows(nvgraphics::Part::Faces), c.filled) << c.type;
        EXPECT_NEAR(turn(), c.degrees, 1e-6) << c.type << " " << c.speed;
    }
    orientation->stationPoint = nullptr;
}

// A prompt longer than the map is wide wraps at its words inside the map:
// every word is drawn, each line within the width, the lines one under the
// other; a line break of the message's own still starts a line.
TEST_F(Hud, LongPromptsWrapWithinTheMap)
{
    NDCView* map = app.map;
    const std::wstring first = L"Choose the point to place the template on, then tap the template point that sits on it";
    const std::wstring second = L"Origin: tap a point on the map or type its ID";
    map->SetHudMessage(CString((first + L"\n" + second).c_str()), 0);
    constexpr int kNarrow = 300;
    auto canvas = std::make_shared<kv::draw::RecordingCanvas>(kNarrow, 240);
    CDC dc;
    dc.SetTarget({canvas, {0, 0}, std::nullopt});
    map->RenderTo(dc, CSize(kNarrow, 240));
    map->SetSurfaceSize(CSize(0, 0));
    std::vector<const kv::draw::Record*> lines;
    for (const kv::draw::Record& r : canvas->records())
        if (r.kind == kv::draw::Record::Text && (first.find(r.text) != std::wstring::npos ||
                                                 second.find(r.text) != std::wstring::npos) && r.text.size() > 2)
            lines.push_back(&r);
    ASSERT_GE(lines.size(), 4u) << "the two lines of the prompt wrap";
    std::wstring joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        const kv::draw::Record& r = *lines[i];
        EXPECT_GE(r.rect.left, 0);
        EXPECT_LE(r.rect.left + canvas->text_width(r.text, r.font), kNarrow) << "cut: " << CString(r.text.c_str()).ToUtf8();
        if (i > 0)
            EXPECT_GT(r.rect.top, lines[i - 1]->rect.top);
        joined += (joined.empty() ? L"" : L" ") + r.text;
    }
    EXPECT_EQ(joined, first + L" " + second);
}
