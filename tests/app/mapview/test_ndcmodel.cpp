// The drawing model: the origin offset and the lines, arcs, markers and
// sketches it puts into the graphics database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/mapview/NDCModel.h"
#include "model/CgPoint.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

struct DrawingModel : ::testing::Test {
    DrawingModel() : model(&db)
    {
        scene = db.OpenSegment("?project");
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
    const nvgraphics::Key key = model.InsertMarker(500000.25, 4100000.5, 12.0, 1);
    ASSERT_NE(key, nvgraphics::kNoKey);
    EXPECT_EQ(model.IsOriginSet(), 1);
    // Floats keep centimetres near the origin, not at 4 000 km.
    EXPECT_DOUBLE_EQ(model.OffsetX(500010.25), 10.0);
    EXPECT_DOUBLE_EQ(model.OffsetY(4100000.5), 0.0);
    EXPECT_DOUBLE_EQ(model.OffsetZ(-99999999.0), 0.0);
    const auto geometry = db.GeometryOf(key);
    ASSERT_EQ(geometry.size(), 1u);
    EXPECT_FLOAT_EQ(geometry[0].points[0].x, 0.0f);
    // No plan position, no marker.
    EXPECT_EQ(model.InsertMarker(-99999999.0, 1.0, 0.0, 1), nvgraphics::kNoKey);
    db.CloseSegment();
    // Nothing open, nothing drawn.
    EXPECT_EQ(model.InsertLine(Pnt(0, 0, 0), Pnt(1, 1, 0), 1), nvgraphics::kNoKey);
}

TEST_F(DrawingModel, ArcsPassThroughTheirPointsInStepsOfFiveDegrees)
{
    const nvgraphics::Key parent = db.KeyByPath("?project");
    const nvgraphics::Key key = model.OpenStyledSegment(parent, 3, 1, 2);
    ASSERT_NE(key, nvgraphics::kNoKey);
    EXPECT_EQ(db.ParentOf(key), parent);
    // The origin, away from the arcs.
    ASSERT_TRUE(db.OpenSegmentByKey(key));
    ASSERT_NE(model.InsertMarker(1000.0, 2000.0, 0.0, 1), nvgraphics::kNoKey);
    db.CloseSegment();

    struct Case {
        const char* name;
        std::function<nvgraphics::Key()> draw;
        Pnt through;     // a point the arc passes
        size_t points;   // 180 or 270 degrees in 5-degree steps, plus one
    };
    const Pnt s(1010, 2000, 0), m(1000, 2010, 0), e(990, 2000, 0), c(1000, 2000, 0);
    const Case cases[] = {
        {"three points", [&] { return model.InsertStyled3PtArc(key, s, e, m, 1, 0, 1, 0); }, Pnt(1000, 2010, 0), 37},
        {"three points backwards", [&] { return model.InsertStyled3PtArc(key, e, s, m, 1, 0, 1, 0); },
         Pnt(1000, 2010, 0), 37},
        {"clockwise about the centre", [&] { return model.InsertStyledArc(key, s, m, c, 0, 1, 0, 1, 0); },
         Pnt(1000, 1990, 0), 55},
        {"counter-clockwise about the centre", [&] { return model.InsertStyledArc(key, s, m, c, 1, 1, 0, 1, 0); },
         Pnt(1007.0710678, 2007.0710678, 0), 19},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(t.draw(), key);
        const auto geometry = db.GeometryOf(key);
        ASSERT_FALSE(geometry.empty());
        const auto& points = geometry.back().points;
        EXPECT_EQ(points.size(), t.points);
        double nearest = 1e9;
        for (const nvgraphics::Point3& p : points) {
            const double x = p.x + 1000.0, y = p.y + 2000.0;
            EXPECT_NEAR(std::hypot(x - 1000.0, y - 2000.0), 10.0, 1e-4);
            nearest = std::min(nearest, std::hypot(x - t.through.easting, y - t.through.northing));
        }
        EXPECT_LT(nearest, 1e-4);
    }
    // Three points on a line draw the straight line.
    ASSERT_EQ(model.InsertStyled3PtArc(key, Pnt(1000, 2000, 0), Pnt(1020, 2000, 0), Pnt(1010, 2000, 0), 1, 0, 1, 0),
              key);
    EXPECT_EQ(db.GeometryOf(key).back().points.size(), 2u);
}

TEST_F(DrawingModel, SketchesAreEmptiedAndDeletedByName)
{
    db.OpenSegment("?project/workarea");
    db.CloseSegment();
    const nvgraphics::Key a = model.ResetSketch(L"selectline");
    ASSERT_NE(a, nvgraphics::kNoKey);
    EXPECT_EQ(model.InsertStyledLine(a, Pnt(0, 0, 0), Pnt(5, 5, 0), 1, 0, 1, 0), a);
    EXPECT_EQ(db.GeometryOf(a).size(), 1u);
    // Reset again: the same segment, empty.
    EXPECT_EQ(model.ResetSketch(L"selectline"), a);
    EXPECT_TRUE(db.GeometryOf(a).empty());
    const nvgraphics::Key b = model.ResetSketch(L"templatetoolbar");
    model.DeleteSketch(L"selectline");
    EXPECT_FALSE(db.IsValidKey(a));
    EXPECT_TRUE(db.IsValidKey(b));
    // A sketch marker per point with plan coordinates.
    CgPoint point, nowhere;
    point.setEasting(12.0);
    point.setNorthing(34.0);
    const nvgraphics::Key marker = model.InsertSketchMarkerCg(b, &point, 1, L"+", 8, 0, 0);
    ASSERT_NE(marker, nvgraphics::kNoKey);
    EXPECT_EQ(db.ParentOf(marker), b);
    EXPECT_EQ(model.InsertSketchMarkerCg(b, &nowhere, 1, L"+", 8, 0, 0), nvgraphics::kNoKey);
    EXPECT_EQ(db.Subsegments(b).size(), 1u);
    model.DeleteSketch(L"*");
    EXPECT_FALSE(db.IsValidKey(b));
}
