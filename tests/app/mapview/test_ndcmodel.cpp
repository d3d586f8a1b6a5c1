// The drawing model: the origin offset and the lines, arcs, markers and
// sketches it puts into the graphics database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mapview/NDCModel.h"
#include "compute/stacalc.h"
#include "model/CgPoint.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

// The model is built on the address of `db`, so `db` has to be declared first: members are
// constructed in that order and destroyed in reverse.
struct DrawingModel : ::testing::Test {
    DrawingModel() : model(&db)
    {
        scene = db.OpenSegment("?project");
        // Closed again at once, so each test starts with a project segment in place but nothing
        // open. Calls that draw into the open segment need one opened by the test itself.
        db.CloseSegment();
    }
    nvgraphics::GraphicsDatabase db;
    NDCModel model;
    nvgraphics::Key scene = nvgraphics::kNoKey;
};

}  // namespace

TEST_F(DrawingModel, TheFirstPointFixesTheOrigin)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    // This is the first position the model sees, so it becomes the origin and the marker itself is
    // stored at 0, 0, 0.
    const nvgraphics::Key key = model.InsertMarker(500000.25, 4100000.5, 12.0, 1);
    ASSERT_NE(key, nvgraphics::kNoKey);
    EXPECT_EQ(model.IsOriginSet(), 1);
    // Floats keep centimetres near the origin, not at 4 000 km.
    EXPECT_DOUBLE_EQ(model.OffsetX(500010.25), 10.0);
    EXPECT_DOUBLE_EQ(model.OffsetY(4100000.5), 0.0);
    // An unset elevation gives 0 and is not shifted, which would yield a huge negative number.
    EXPECT_DOUBLE_EQ(model.OffsetZ(-99999999.0), 0.0);
    // Stops the test before the lines below dereference a null geometry.
    ASSERT_NE(db.FindGeometry(key), nullptr);
    EXPECT_FLOAT_EQ(db.FindGeometry(key)->points[0].x, 0.0f);
    EXPECT_FLOAT_EQ(db.FindGeometry(key)->points[0].z, 0.0f);
    // No plan position, no marker.
    EXPECT_EQ(model.InsertMarker(-99999999.0, 1.0, 0.0, 1), nvgraphics::kNoKey);
    db.CloseSegment();
    // Nothing open, nothing drawn.
    EXPECT_EQ(model.InsertLine(Pnt(0, 0, 0), Pnt(1, 1, 0), 1), nvgraphics::kNoKey);
}

TEST_F(DrawingModel, ShiftToModelTakesTheOriginFromThePlanPosition)
{
    // The rows run in order on one model and each depends on the state left by those before it.
    // Row two sets the plan origin to (1000, 2000), so row three turns 1010, 2020 into 10, 20. Its
    // elevation 7 stays 7, because row two had no elevation to take as an origin.
    struct Case {
        double in[3];
        double out[3];
    };
    // The first point without elevation fixes the plan origin only; an
    // unset elevation becomes the origin's elevation.
    const Case cases[] = {
        {{-99999999.0, 5, 5}, {-99999999.0, 5, 5}},     // no plan position: shifted by nothing yet
        {{1000, 2000, -99999999.0}, {0, 0, 0}},
        {{1010, 2020, 7}, {10, 20, 7}},
        {{1000, 2000, -99999999.0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // ShiftToModel changes the array in place, so it works on a copy of the constant row.
        double p[3] = {c.in[0], c.in[1], c.in[2]};
        model.ShiftToModel(p);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(p[i], c.out[i]) << i;
    }
    // A null array must be accepted and leave the origin alone; the next check still subtracts
    // 1000.
    model.ShiftToModel(nullptr);
    EXPECT_DOUBLE_EQ(model.ModelX(1500), 500);
    model.Reset();
    // Reset drops the origin, so the coordinate comes back unshifted.
    EXPECT_DOUBLE_EQ(model.ModelX(1500), 1500);
    // Reset builds the style library.
    const auto nocode = db.EffectiveAttributes(db.KeyByPath("?style library/fcode/nocode"));
    ASSERT_TRUE(nocode);
    EXPECT_EQ(nocode->markerSymbol, ".");
    EXPECT_EQ(nocode->ColourOf(nvgraphics::ColourPart::Lines).index, 255);
    const auto hud = db.EffectiveAttributes(db.KeyByPath("?style library/hudfont"));
    EXPECT_EQ(hud->textAlignment, "<^");
    EXPECT_EQ(hud->Option(nvgraphics::OptionGroup::TextFont, "name"), "tahoma");
}

TEST_F(DrawingModel, InkSkipsRepeatsAndArcsTestForStraightness)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    // Ink calls add to one running polyline, and this starts a fresh one. The first point returns
    // the key that later points of the same line return too.
    model.RestartInk();
    const nvgraphics::Key line = model.InkPoint(100, 100, 0, 1);
    // For a skipped point the model returns kNoKey, so from InkPoint that value does not mean the
    // line has ended or failed.
    EXPECT_EQ(model.InkPoint(100, 100, 0, 1), nvgraphics::kNoKey);          // the same point
    EXPECT_EQ(model.InkPoint(100.0005, 100, 0, 1), nvgraphics::kNoKey);     // within 0.001
    EXPECT_EQ(model.InkPoint(100.0025, 100, 0, 1), line);                   // 0.002 from the last given
    // Of the four calls, the first and the last put a point into the line.
    EXPECT_EQ(db.PolylineCount(line), 2);

    struct Case {
        Pnt s, m, e;
        const char* type;
    };
    // Azimuths 359.9995 and 0.0004: no wrap at north, so not straight.
    const double a1 = 359.9995 * 0.017453292519943295, a2 = 0.0004 * 0.017453292519943295;
    // Azimuths run clockwise from north, hence the sine for the easting and the cosine for the
    // northing. The point lies 1000 from the start.
    const Pnt m(100 + 1000 * std::sin(a1), 100 + 1000 * std::cos(a1), 0);
    const Case cases[] = {
        {Pnt(0, 0, 0), Pnt(10, 0, 0), Pnt(20, 0, 0), "polyline"},
        {Pnt(10, 0, 0), Pnt(0, 10, 0), Pnt(-10, 0, 0), "circular arc"},
        {Pnt(100, 100, 0), m, Pnt(m.easting + 1000 * std::sin(a2), m.northing + 1000 * std::cos(a2), 0),
         "circular arc"},
    };
    for (const Case& c : cases) {
        const nvgraphics::Key key = model.InsertArc3(c.s, c.m, c.e);
        ASSERT_NE(key, nvgraphics::kNoKey);
        EXPECT_EQ(db.KeyType(key), c.type);
        // Three points for either kind. For the straight case this also shows that the arc began a
        // polyline of its own and did not add to the two points inked above.
        EXPECT_EQ(db.FindGeometry(key)->points.size(), 3u);
    }
    // The order here is start, end and then the point passed on the way, unlike InsertArc3, which
    // takes the middle point second. East to west by way of north is counter-clockwise, by way of
    // south clockwise.
    EXPECT_EQ(NDCModel::IsCounterClockwise(Pnt(10, 0, 0), Pnt(-10, 0, 0), Pnt(0, 10, 0)), 1);
    EXPECT_EQ(NDCModel::IsCounterClockwise(Pnt(10, 0, 0), Pnt(-10, 0, 0), Pnt(0, -10, 0)), 0);
    db.CloseSegment();
}

TEST_F(DrawingModel, InkAlongAnElementTakesViewResSteps)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    const Pnt a(0, 0, 0), b(10, 0, 0);
    // The element is kept by stacalc itself; InkAlongElement gets just the two stations, so this
    // call has to come first and succeed.
    ASSERT_EQ(stacalc_initWithPnts(STACALC_LINE, 0, 0.0, &a, nullptr, nullptr, nullptr, &b), 1);
    // No application: ten steps.
    const nvgraphics::Key key = model.InkAlongElement(0, 10);
    ASSERT_NE(key, nvgraphics::kNoKey);
    const auto& points = db.FindGeometry(key)->points;
    // Ten steps over a length of 10 need eleven points, one at each whole station with both ends
    // included.
    ASSERT_EQ(points.size(), 11u);
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(points[i].x, static_cast<float>(i), 1e-4);
    // A stretch of 0.0005 is too short to draw and gives no key.
    EXPECT_EQ(model.InkAlongElement(3, 3.0005), nvgraphics::kNoKey);
    db.CloseSegment();
}

TEST_F(DrawingModel, StyledLineworkGoesIntoItsOwnSegment)
{
    const nvgraphics::Key parent = db.KeyByPath("?project");
    // The numbers are colour 3, line type 1, which gives the pattern "- -", and weight 2, as the
    // checks below confirm.
    const nvgraphics::Key key = model.OpenStyledSegment(parent, 3, 1, 2);
    ASSERT_NE(key, nvgraphics::kNoKey);
    EXPECT_EQ(db.ParentOf(key), parent);
    auto looks = db.EffectiveAttributes(key);
    EXPECT_EQ(looks->ColourOf(nvgraphics::ColourPart::Lines).index, 3);
    EXPECT_EQ(looks->linePattern, "- -");
    EXPECT_DOUBLE_EQ(looks->lineWeight, 2);

    // Start, middle and end lie east, north and west on a circle of radius 10 about c, so a wrong
    // turn leads to a clearly different side.
    const Pnt s(1010, 2000, 0), m(1000, 2010, 0), e(990, 2000, 0), c(1000, 2000, 0);
    struct Case {
        const char* name;
        std::function<nvgraphics::Key()> draw;
        const char* callback;
        // A position that must be among the drawn points; it tells which way round an arc went.
        Pnt through;
    };
    // Both arcs run from east to north about the same centre. Clockwise that is 270 degrees with
    // its middle in the south-west, counter-clockwise 90 degrees with its middle in the
    // north-east. The offset 7.0710678 is 10 / sqrt(2). The lambdas capture by reference, so they
    // must run while `key` and the points are alive.
    const Case cases[] = {
        {"line", [&] { return model.InsertStyledLine(key, s, e, 1, 0, 1, 1); }, "arrow_line", Pnt(990, 2000, 0)},
        {"clockwise about the centre", [&] { return model.InsertStyledArc(key, s, m, c, 0, 1, 0, 1, 1); },
         "arrow_cw", Pnt(1000 - 7.0710678, 2000 - 7.0710678, 0)},  // by the south-west
        {"counter-clockwise about the centre", [&] { return model.InsertStyledArc(key, s, m, c, 1, 1, 0, 1, 1); },
         "arrow_ccw", Pnt(1007.0710678, 2007.0710678, 0)},
        {"curve", [&] { return model.InsertStyledCurve(key, s, e, m, 1, 0, 1, 1); }, "arrow_ccw", m},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const nvgraphics::Key styled = t.draw();
        ASSERT_NE(styled, nvgraphics::kNoKey);
        EXPECT_EQ(db.ParentOf(styled), key);
        // The callback name carries the direction for the arrow, so it has to agree with the way
        // the geometry turns.
        EXPECT_EQ(db.OwnAttributes(styled)->callbacks.at("draw dc polyline"), t.callback);
        const auto geometry = db.GeometryOf(styled);
        ASSERT_EQ(geometry.size(), 1u);
        double nearest = 1e9;
        // The stored points are relative to the origin, which is added back before comparing. The
        // distance is taken to points and not to the pieces between them, so a drawn point has to
        // lie there.
        for (const nvgraphics::Point3& p : geometry[0].points)
            nearest = std::min(nearest, std::hypot(model.GetOriginX() + p.x - t.through.easting,
                                                   model.GetOriginY() + p.y - t.through.northing));
        EXPECT_LT(nearest, 1e-3);
    }
    // Without a parent segment nothing is drawn.
    EXPECT_EQ(model.InsertStyledLine(nvgraphics::kNoKey, s, e, 1, 0, 1, 0), nvgraphics::kNoKey);
    // A circle of radius 0 is refused as well.
    EXPECT_EQ(model.InsertStyledCircle(key, c, 0, 1, 0, 1, 1, 3), nvgraphics::kNoKey);
    const nvgraphics::Key circle = model.InsertStyledCircle(key, c, 5, 1, 0, 1, 1, 3);
    ASSERT_EQ(db.GeometryOf(circle).size(), 1u);
    EXPECT_EQ(db.GeometryOf(circle)[0].kind, nvgraphics::GeometryKind::Circle);
    // The styled calls take their parent by key, and whatever they open they must close again,
    // including the two that drew nothing.
    EXPECT_EQ(db.OpenDepth(), 0u);
}

TEST_F(DrawingModel, SketchesAreEmptiedAndDeletedByName)
{
    db.OpenSegment("?project/workarea");
    db.CloseSegment();
    // ResetSketch creates the sketch if there is none by that name, and otherwise empties it and
    // keeps its key, so a caller may hold on to the key between resets.
    const nvgraphics::Key a = model.ResetSketch(L"selectline");
    ASSERT_NE(a, nvgraphics::kNoKey);
    EXPECT_EQ(db.ParentOf(model.InsertStyledLine(a, Pnt(0, 0, 0), Pnt(5, 5, 0), 1, 0, 1, 0)), a);
    EXPECT_EQ(db.Subsegments(a).size(), 1u);
    // Reset again: the same segment, empty.
    EXPECT_EQ(model.ResetSketch(L"selectline"), a);
    EXPECT_TRUE(db.Subsegments(a).empty());
    const nvgraphics::Key b = model.ResetSketch(L"templatetoolbar");
    model.DeleteSketch(L"selectline");
    EXPECT_FALSE(db.IsValidKey(a));
    EXPECT_TRUE(db.IsValidKey(b));
    // A sketch marker per point with plan coordinates.
    CgPoint point, nowhere;
    // `nowhere` is left as constructed, without plan coordinates, for the refusal checked further
    // down.
    point.setEasting(12.0);
    point.setNorthing(34.0);
    const nvgraphics::Key marker = model.InsertSketchMarkerCg(b, &point, 1, L"+", 8, 0, 0);
    ASSERT_NE(marker, nvgraphics::kNoKey);
    EXPECT_EQ(db.KeyType(marker), "marker");
    const nvgraphics::Key own = db.OwnerOf(marker);
    // The marker's own segment sits in a group, and the group in the sketch. The group is what
    // holds a marker and its contrast ring together.
    EXPECT_EQ(db.ParentOf(db.ParentOf(own)), b);
    EXPECT_EQ(db.OwnAttributes(own)->callbacks.at("draw dc marker"), "sketch_marker");
    EXPECT_DOUBLE_EQ(*db.OwnAttributes(own)->markerSize, 8);
    // With a contrast step a second, smaller marker in the contrast colour.
    const nvgraphics::Key ringed = model.InsertSketchMarkerCg(b, &point, 1, L"+", 10, 2, 7);
    const nvgraphics::Key group = db.ParentOf(db.OwnerOf(ringed));
    // The contrast marker has to be the second subsegment; the lookup below relies on that order.
    ASSERT_EQ(db.Subsegments(group).size(), 2u);
    const auto contrast = db.OwnAttributes(db.Subsegments(group)[1]);
    EXPECT_DOUBLE_EQ(*contrast->markerSize, 8);
    EXPECT_EQ(contrast->callbacks.at("draw dc marker"), "sketch_marker_contrast");
    EXPECT_EQ(model.InsertSketchMarkerCg(b, &nowhere, 1, L"+", 8, 0, 0), nvgraphics::kNoKey);
    // One group for each marker drawn. The refused point must not leave an empty group behind.
    EXPECT_EQ(db.Subsegments(b).size(), 2u);
    // An unknown name deletes nothing, whereas "*" below removes the sketches that are left.
    model.DeleteSketch(L"nothing by this name");
    EXPECT_TRUE(db.IsValidKey(b));
    model.DeleteSketch(L"*");
    EXPECT_FALSE(db.IsValidKey(b));
}

TEST_F(DrawingModel, ConstructionLinesTakeTheLastLooksOfTheirIdSegment)
{
    // Id 0 draws straight into "constructionlines".
    ASSERT_NE(model.InsertConstructionLine(Pnt(0, 0, 0), Pnt(10, 0, 0), 1, 0, 0), nvgraphics::kNoKey);
    const nvgraphics::Key lines = db.KeyByPath("?project/workarea/constructionlines");
    ASSERT_NE(lines, nvgraphics::kNoKey);
    EXPECT_EQ(db.GeometryOf(lines).size(), 1u);
    EXPECT_EQ(db.OwnAttributes(lines)->linePattern, "----");
    EXPECT_EQ(db.OwnAttributes(lines)->colours[static_cast<std::size_t>(nvgraphics::ColourPart::Lines)]->index, 1);

    // A heavy line then a dashed arc in the same id: the whole segment is
    // dashed and keeps the weight the line set.
    ASSERT_NE(model.InsertConstructionLine(Pnt(0, 0, 0), Pnt(0, 10, 0), 3, 8, 98), nvgraphics::kNoKey);
    const nvgraphics::Key id98 = db.KeyByPath("?project/workarea/constructionlines/98");
    ASSERT_NE(id98, nvgraphics::kNoKey);
    EXPECT_DOUBLE_EQ(*db.OwnAttributes(id98)->lineWeight, 2.0);
    // The order is start, centre, end, then 0 for the short way or 1 for the long way, colour,
    // line type and id.
    model.InsertConstructionArc(Pnt(10, 0, 0), Pnt(0, 0, 0), Pnt(0, 10, 0), 0, 5, 1, 98);
    const auto looks = db.OwnAttributes(id98);
    EXPECT_EQ(looks->linePattern, "- -");
    // Line type 1 replaces the pattern but sets no weight, so the 2.0 of the earlier line now
    // applies to the arc too. Looks belong to the segment, not to the single line.
    EXPECT_DOUBLE_EQ(*looks->lineWeight, 2.0);
    const auto geometry = db.GeometryOf(id98);
    ASSERT_EQ(geometry.size(), 2u);
    ASSERT_EQ(geometry[1].kind, nvgraphics::GeometryKind::CircularArc);
    // The short arc's middle lies on the circle at 45 degrees.
    const nvgraphics::Point3 middle = geometry[1].points[1];
    // The middle of the quarter from east to north is at 10 / sqrt(2), about 7.071, in both
    // directions.
    EXPECT_NEAR(middle.x + model.GetOriginX(), 10 / std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(middle.y + model.GetOriginY(), 10 / std::sqrt(2.0), 1e-4);
    // The long way round passes the opposite side.
    model.InsertConstructionArc(Pnt(10, 0, 0), Pnt(0, 0, 0), Pnt(0, 10, 0), 1, 5, 1, 99);
    const auto longArc = db.GeometryOf(db.KeyByPath("?project/workarea/constructionlines/99"));
    ASSERT_EQ(longArc.size(), 1u);
    // The long way covers 270 degrees, so its middle is at 225 degrees, where the easting is about
    // -7.071.
    EXPECT_NEAR(longArc[0].points[1].x + model.GetOriginX(), -10 / std::sqrt(2.0), 1e-4);
    // Through a point on the arc, and without an end nothing is drawn.
    model.InsertConstructionArcThrough(Pnt(10, 0, 0), Pnt(0, 10, 0), Pnt(-10, 0, 0), 0, 5, 2, 99);
    EXPECT_EQ(db.GeometryOf(db.KeyByPath("?project/workarea/constructionlines/99")).size(), 2u);
    EXPECT_EQ(db.OwnAttributes(db.KeyByPath("?project/workarea/constructionlines/99"))->linePattern, "....");
    model.InsertConstructionArc(Pnt(10, 0, 0), Pnt(0, 0, 0), Pnt(-99999999.0, 0, 0), 0, 5, 1, 99);
    // The end has no easting, so the count stays at two.
    EXPECT_EQ(db.GeometryOf(db.KeyByPath("?project/workarea/constructionlines/99")).size(), 2u);
    EXPECT_EQ(db.OpenDepth(), 0u);

    // One id cleared leaves the others; 0 clears them all.
    model.ClearConstructionLines(99);
    EXPECT_TRUE(db.GeometryOf(db.KeyByPath("?project/workarea/constructionlines/99")).empty());
    EXPECT_EQ(db.GeometryOf(id98).size(), 2u);
    model.ClearConstructionLines(0);
    // Clearing with 0 deletes the id segments themselves and also empties the parent, where lines
    // of id 0 are drawn directly.
    EXPECT_EQ(db.KeyByPath("?project/workarea/constructionlines/98"), nvgraphics::kNoKey);
    EXPECT_TRUE(db.GeometryOf(lines).empty());
}

TEST_F(DrawingModel, PatternLinesSetThePatternByLineTypeAndNoWeight)
{
    // Types 1 and 2 have patterns of their own and the others tried here get "----". That includes
    // 8, which for construction lines also sets a weight but must not do so here.
    const struct {
        int type;
        const char* pattern;
    } cases[] = {{0, "----"}, {1, "- -"}, {2, "...."}, {8, "----"}, {3, "----"}};
    for (const auto& c : cases) {
        // The pattern goes onto the open segment, so each type gets a segment of its own; in a
        // shared one the last call would decide.
        const nvgraphics::Key seg = db.OpenSegment("?project/model/pattern" + std::to_string(c.type));
        ASSERT_NE(seg, nvgraphics::kNoKey);
        EXPECT_NE(model.InsertPatternLineXYZ(100, 200, 0, 110, 200, 0, 4, c.type, 1), nvgraphics::kNoKey);
        db.CloseSegment();
        const auto looks = db.OwnAttributes(seg);
        EXPECT_EQ(looks->linePattern, c.pattern) << c.type;
        // The segment's own weight must stay unset, not become 0 or 1.
        EXPECT_FALSE(looks->lineWeight) << c.type;
        EXPECT_EQ(looks->colours[static_cast<std::size_t>(nvgraphics::ColourPart::Lines)]->index, 4);
        ASSERT_EQ(db.GeometryOf(seg).size(), 1u);
        // Every pass draws the same two positions, and each must give a new line with both its
        // points.
        EXPECT_EQ(db.GeometryOf(seg)[0].points.size(), 2u);
    }
    // Nothing open: nothing drawn.
    EXPECT_EQ(model.InsertPatternLine(Pnt(0, 0, 0), Pnt(1, 0, 0), 1, 1, 1), nvgraphics::kNoKey);
    EXPECT_EQ(model.InsertPatternLineCg(nullptr, nullptr, 1, 1, 1), nvgraphics::kNoKey);
}

TEST_F(DrawingModel, ShellsShiftAndDirectArcsNeverTakeTheOrigin)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    // Before any origin, the direct arc subtracts nothing and fixes nothing.
    const nvgraphics::Key arc = model.InsertArcPnts(Pnt(1000, 2000, 5), Pnt(1010, 2010, 5), Pnt(1020, 2000, 5));
    ASSERT_NE(arc, nvgraphics::kNoKey);
    EXPECT_EQ(model.IsOriginSet(), 0);
    // With no origin the easting is stored as given. Had the arc fixed one, this would be 0.
    EXPECT_FLOAT_EQ(db.FindGeometry(arc)->points[0].x, 1000.0f);
    // Coordinates run x, y, z for each of the three corners.
    float points[] = {1000, 2000, 10, 1010, 2000, 10, 1010, 2010, 10};
    // A face starts with its number of corners, followed by their indices into the points. The 4
    // passed below is the length of this list, not a number of faces.
    const int faces[] = {3, 0, 1, 2};
    const nvgraphics::Key shell = model.InsertShell(3, points, 4, faces, 1);
    ASSERT_NE(shell, nvgraphics::kNoKey);
    // Unlike the arc, the shell takes its first point as the origin, so the corner at (1010, 2010)
    // is stored as (10, 10).
    EXPECT_EQ(model.IsOriginSet(), 1);
    const nvgraphics::Geometry* g = db.FindGeometry(shell);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, nvgraphics::GeometryKind::Shell);
    EXPECT_FLOAT_EQ(g->points[2].x, 10.0f);
    EXPECT_FLOAT_EQ(g->points[2].y, 10.0f);
    EXPECT_EQ(g->faces(), std::vector<int>({3, 0, 1, 2}));
    // Collinear points through the direct arc: three inked points.
    const nvgraphics::Key straight = model.InsertArcPnts(Pnt(1000, 2000, 0), Pnt(1005, 2000, 0), Pnt(1010, 2000, 0));
    EXPECT_EQ(db.FindGeometry(straight)->kind, nvgraphics::GeometryKind::Polyline);
    EXPECT_EQ(db.PolylineCount(straight), 3);
    // A direct arc doesn't fix an origin but does use one that exists: 1010 - 1000 = 10.
    EXPECT_FLOAT_EQ(db.FindGeometry(straight)->points[2].x, 10.0f);
    // A shell without points is refused.
    EXPECT_EQ(model.InsertShell(0, points, 4, faces, 1), nvgraphics::kNoKey);
    db.CloseSegment();
}

namespace {

// A figure of nodes on the points, all of the given node type after the
// first; the nodes are owned by the returned vector.
struct Figure {
    // The nodes point back to this member, so a Figure has to stay where it was built; moving it
    // would leave them pointing at the old place.
    FigInfo info;
    // Held by pointer so that the nodes keep their addresses when the vector grows; next, prev and
    // info.first rely on that.
    std::vector<std::unique_ptr<SegmentPnt>> nodes;
    Figure(std::initializer_list<Pnt> points, std::int16_t type, int closed = 0)
    {
        info.closed = closed;
        for (const Pnt& p : points) {
            nodes.push_back(std::make_unique<SegmentPnt>());
            SegmentPnt* n = nodes.back().get();
            n->pnt = p;
            n->fig = &info;
            // The node is already in the vector at this point, so a size of 1 means the first one,
            // and its predecessor is found at size - 2 below.
            n->type = nodes.size() == 1 ? std::int16_t{SegmentPnt::kLine} : type;
            if (nodes.size() > 1) {
                nodes[nodes.size() - 2]->next = n;
                n->prev = nodes[nodes.size() - 2].get();
            }
        }
        // At least one point is needed, as front() is undefined for an empty vector.
        info.first = nodes.front().get();
    }
    SegmentPnt* operator[](std::size_t i) { return nodes[i].get(); }
};

}  // namespace

TEST_F(DrawingModel, FiguresDrawSplinesArcsAndCurves)
{
    ASSERT_NE(db.OpenSegment("?project/model"), nvgraphics::kNoKey);
    // Two nodes: one straight line.
    Figure two({Pnt(0, 0, 0), Pnt(10, 0, 0)}, SegmentPnt::kSpline);
    const nvgraphics::Key line = model.InsertSplineFigure(two[0]);
    ASSERT_NE(line, nvgraphics::kNoKey);
    EXPECT_EQ(db.PolylineCount(line), 2);
    // A missing start node gives no key.
    EXPECT_EQ(model.InsertSplineFigure(nullptr), nvgraphics::kNoKey);

    // Four spline nodes: one polyline from the first node to the last
    // through every node, with points between them.
    Figure spline({Pnt(0, 0, 0), Pnt(10, 5, 0), Pnt(20, 0, 0), Pnt(30, 5, 0)}, SegmentPnt::kSpline);
    const nvgraphics::Key curve = model.InsertSplineFigure(spline[0]);
    ASSERT_NE(curve, nvgraphics::kNoKey);
    const nvgraphics::Geometry* g = db.FindGeometry(curve);
    ASSERT_NE(g, nullptr);
    // More points than nodes means the curve was filled in between them and not drawn as straight
    // pieces.
    EXPECT_GT(g->points.size(), 4u);
    // Tells whether a drawn point lies within 0.001 of the given position in both directions,
    // after adding the origin back.
    auto passes = [&](double e, double n) {
        return std::any_of(g->points.begin(), g->points.end(), [&](const nvgraphics::Point3& p) {
            return std::fabs(p.x + model.GetOriginX() - e) < 1e-3 && std::fabs(p.y + model.GetOriginY() - n) < 1e-3;
        });
    };
    for (const auto& n : spline.nodes) EXPECT_TRUE(passes(n->pnt.easting, n->pnt.northing)) << n->pnt.easting;
    EXPECT_NEAR(g->points.front().x + model.GetOriginX(), 0.0, 1e-3);
    EXPECT_NEAR(g->points.back().x + model.GetOriginX(), 30.0, 1e-3);

    // An arc about a centre node, the short and the long way, with its
    // direction handed back.
    Figure arc({Pnt(10, 0, 0), Pnt(0, 0, 0), Pnt(0, 10, 0)}, SegmentPnt::kArc1);
    // Starts at a value that is neither direction, so a call that failed to set it would be
    // noticed.
    int ccw = -1;
    // The call gets the start node and finds the centre and the end by following the links.
    const nvgraphics::Key shortArc = model.InsertFigureArc(arc[0], &ccw);
    ASSERT_NE(shortArc, nvgraphics::kNoKey);
    EXPECT_EQ(db.FindGeometry(shortArc)->kind, nvgraphics::GeometryKind::CircularArc);
    EXPECT_EQ(ccw, 1);  // east to north about the origin turns counter-clockwise
    // The type of the centre node picks the way round: kArc1 the short arc, kArc2 the long one
    // between the same ends.
    arc[1]->type = SegmentPnt::kArc2;
    const nvgraphics::Key longArc = model.InsertFigureArc(arc[0], &ccw);
    EXPECT_NEAR(db.FindGeometry(longArc)->points[1].x + model.GetOriginX(), -10 / std::sqrt(2.0), 1e-4);
    // From east to north the long way leads through south and west, which is clockwise, so the
    // direction turns over as well.
    EXPECT_EQ(ccw, 0);

    // A curve through three nodes; a straight one is inked.
    Figure through({Pnt(10, 0, 0), Pnt(0, 10, 0), Pnt(-10, 0, 0)}, SegmentPnt::kArc3Point);
    const nvgraphics::Key bent = model.InsertFigureCurve(through[0], &ccw);
    EXPECT_EQ(db.FindGeometry(bent)->kind, nvgraphics::GeometryKind::CircularArc);
    EXPECT_EQ(ccw, 1);
    Figure flat({Pnt(0, 0, 0), Pnt(5, 0, 0), Pnt(10, 0, 0)}, SegmentPnt::kArc3Point);
    // The direction may be left out by passing null. All three nodes are in the straight polyline,
    // the middle one included.
    EXPECT_EQ(db.PolylineCount(model.InsertFigureCurve(flat[0], nullptr)), 3);
    db.CloseSegment();
}
