// Finding a segment's geometry by place: what a window or a pick finds is
// what looking at every item would find, after points are added, moved
// (taken out and put in again where they now lie) and deleted, and for
// views from above, tilted and from the side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "nvgraphics/GraphicsDatabase.h"

using nvgraphics::GraphicsDatabase;
using nvgraphics::Key;
using nvgraphics::Point3;
using nvgraphics::WindowBox;
using nvgraphics::WindowMap;

namespace {

// Maps: a plan at 2 window units a model unit, one turned and tilted so
// that height moves a point up the window, and one from the side (height
// up the window, northing nowhere).
const WindowMap kPlan{{2, 0, 0, 10}, {0, -2, 0, 300}};
const WindowMap kTilted{{1.2, 0.9, 0, 5}, {0.6, -0.8, -1.5, 200}};
const WindowMap kSide{{2, 0, 0, 0}, {0, 0, -2, 100}};

struct Case {
    const char* name;
    WindowMap map;
    WindowBox box;
};
// Box edges sit on odd quarters: the points' whole coordinates never map
// onto an edge under these maps.
const Case kCases[] = {
    {"plan, small window", kPlan, {40.25, 120.25, 60.25, 140.25}},
    {"plan, window past the points", kPlan, {-500.25, 2000.25, -900.25, 900.25}},
    {"plan, window off the points", kPlan, {5000.25, 6000.25, 0.25, 100.25}},
    {"tilted", kTilted, {20.25, 90.25, 30.25, 150.25}},
    {"side", kSide, {30.25, 60.25, 40.25, 90.25}},
};

// The segment as the test knows it: each item's key and points.
struct Model {
    std::vector<std::pair<Key, std::vector<Point3>>> items;
};

bool Maps(const WindowMap& m, const WindowBox& b, const Point3& p)
{
    const double u = m.x[0] * p.x + m.x[1] * p.y + m.x[2] * p.z + m.x[3];
    const double v = m.y[0] * p.x + m.y[1] * p.y + m.y[2] * p.z + m.y[3];
    return u >= b.xmin && u <= b.xmax && v >= b.ymin && v <= b.ymax;
}

// Keys of the markers GeometryInWindow finds, each found once.
std::vector<Key> FoundMarkers(const GraphicsDatabase& db, Key segment, const Case& c)
{
    std::vector<nvgraphics::WindowItem> found;
    EXPECT_TRUE(db.GeometryInWindow(segment, c.map, c.box, found));
    const auto& list = db.GeometryAt(segment);
    std::vector<Key> keys;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::uint32_t at = found[i].position;
        EXPECT_TRUE(i == 0 || found[i - 1].position < at) << c.name << ": drawing order, each once";
        EXPECT_LT(at, list.size());
        if (at >= list.size())
            continue;
        const nvgraphics::Geometry& g = list[at];
        EXPECT_EQ(found[i].marker, g.kind == nvgraphics::GeometryKind::Marker) << c.name;
        if (found[i].marker) {
            EXPECT_EQ(found[i].point.x, g.points[0].x);
            EXPECT_EQ(found[i].point.y, g.points[0].y);
            EXPECT_EQ(found[i].point.z, g.points[0].z);
            keys.push_back(g.key);
        }
    }
    return keys;
}

std::vector<Key> ExpectedMarkers(const Model& model, const Case& c)
{
    std::vector<Key> keys;
    for (const auto& [key, points] : model.items)
        if (points.size() == 1 && Maps(c.map, c.box, points[0]))
            keys.push_back(key);
    return keys;
}

void ExpectAllCasesAgree(const GraphicsDatabase& db, Key segment, const Model& model, const char* step)
{
    for (const Case& c : kCases)
        EXPECT_EQ(FoundMarkers(db, segment, c), ExpectedMarkers(model, c)) << step << ": " << c.name;
}

}  // namespace

TEST(PlaceIndex, WindowsFindTheMarkersThatMapIntoThemAsPointsComeMoveAndGo)
{
    GraphicsDatabase db;
    Model model;
    const Key segment = db.OpenSegment("/scene/points");
    std::mt19937 random(7);
    std::uniform_int_distribution<int> east(0, 300), north(0, 200), height(0, 40);
    auto add = [&](float x, float y, float z) {
        const Key key = db.InsertMarker(x, y, z);
        ASSERT_NE(key, nvgraphics::kNoKey);
        model.items.push_back({key, {{x, y, z}}});
    };
    // Many markers in a clump, a few far out (the grid spans them all).
    for (int i = 0; i < 20000; ++i)
        add(static_cast<float>(east(random)), static_cast<float>(north(random)), static_cast<float>(height(random)));
    add(-400, -300, 0);
    add(2000, 1500, 80);
    ExpectAllCasesAgree(db, segment, model, "built");

    // Added after the index was made: inside its grid and far outside it.
    add(30, 60, 5);
    add(5000, -100, 0);
    add(-3000, 40, 200);
    ExpectAllCasesAgree(db, segment, model, "added");

    // More added than are looked at one by one: the grid is made anew.
    for (int i = 0; i < 9000; ++i)
        add(static_cast<float>(east(random) + 400), static_cast<float>(north(random)), 0);
    ExpectAllCasesAgree(db, segment, model, "many added");

    // Deleted, from the front, the middle and the end.
    for (std::size_t at : {std::size_t{0}, model.items.size() / 2, model.items.size() - 1}) {
        ASSERT_TRUE(db.DeleteByKey(model.items[at].first));
        model.items.erase(model.items.begin() + static_cast<std::ptrdiff_t>(at));
    }
    ExpectAllCasesAgree(db, segment, model, "deleted");

    // Moved: a point's marker goes and comes back at the new place (into
    // the small window, then out of every window).
    for (const Point3 to : {Point3{40, 60, 3}, Point3{9000, 9000, 0}}) {
        const Key old = model.items[100].first;
        ASSERT_TRUE(db.DeleteByKey(old));
        model.items.erase(model.items.begin() + 100);
        add(to.x, to.y, to.z);
        ExpectAllCasesAgree(db, segment, model, "moved");
    }

    // The markers go; the segment keeps finding what is left.
    db.InsertText(40, 60, 0, "label");
    ASSERT_TRUE(db.FlushContents(segment, "markers"));
    model.items.clear();
    ExpectAllCasesAgree(db, segment, model, "flushed");
    add(41, 61, 1);
    ExpectAllCasesAgree(db, segment, model, "one again");
    db.CloseSegment();

    std::vector<nvgraphics::WindowItem> found(3);
    EXPECT_FALSE(db.GeometryInWindow(12345, kPlan, kCases[0].box, found));
    EXPECT_TRUE(found.empty());
}

// A long run of single changes as a point table makes them (a point
// edited: its marker out of the middle and in again at the end; deleted;
// keyed in), windows asked between them: what is found stays what a look
// at every item finds, before and after so many went that the index is
// made anew.
TEST(PlaceIndex, OneChangeAtATimeKeepsFindingWhatALookAtEveryItemFinds)
{
    GraphicsDatabase db;
    Model model;
    const Key segment = db.OpenSegment("/scene/points");
    std::mt19937 random(11);
    std::uniform_int_distribution<int> east(0, 300), north(0, 200), height(0, 40);
    auto add = [&] {
        const Point3 p{static_cast<float>(east(random)), static_cast<float>(north(random)),
                       static_cast<float>(height(random))};
        const Key key = db.InsertMarker(p.x, p.y, p.z);
        ASSERT_NE(key, nvgraphics::kNoKey);
        model.items.push_back({key, {p}});
    };
    auto remove = [&](std::size_t at) {
        ASSERT_TRUE(db.DeleteByKey(model.items[at].first));
        model.items.erase(model.items.begin() + static_cast<std::ptrdiff_t>(at));
    };
    for (int i = 0; i < 6000; ++i)
        add();
    db.InsertText(100, 100, 0, "a label among them");
    model.items.push_back({nvgraphics::kNoKey, {}});
    ExpectAllCasesAgree(db, segment, model, "built");
    // More out and more in than the index follows in place before it is
    // made anew.
    for (int step = 1; step <= 13000; ++step) {
        // Never the label, which the test's model keeps without a key.
        std::size_t at = std::uniform_int_distribution<std::size_t>(0, model.items.size() - 1)(random);
        if (model.items[at].first == nvgraphics::kNoKey)
            at = 0;
        switch (step % 3) {
        case 0:  // edited: out, and in again elsewhere
            remove(at);
            add();
            break;
        case 1:  // deleted
            remove(at);
            break;
        default:  // keyed in
            add();
        }
        if (step % 1999 == 0 || step == 1 || step == 2)
            ExpectAllCasesAgree(db, segment, model, "changed one at a time");
    }
    ExpectAllCasesAgree(db, segment, model, "after them all");
    db.CloseSegment();
}

// Lines, circles and faces are found when their box can reach the window,
// text and images always; a line drawn on (ink) reaches the window once its
// new point does.
TEST(PlaceIndex, LinesCirclesAndTextAreFoundByTheirReach)
{
    GraphicsDatabase db;
    const Key segment = db.OpenSegment("/scene");
    for (int i = 0; i < 500; ++i)
        db.InsertMarker(static_cast<float>(i), 0, 0);
    // Plan map: window x = 2 X + 10, y = 300 - 2 Y; the box is model
    // X 15..55, Y 80..130.
    const WindowBox box{40.25, 120.25, 40.25, 140.25};
    const Key crossing = db.InsertPolyline({{0, 100, 0}, {400, 100, 0}});  // no vertex inside
    db.InsertPolyline({{0, 300, 0}, {400, 300, 0}});  // wholly above the window
    // A circle through three points all off the window whose round passes
    // through it: centre (35, 150), radius 40.
    const Key circle = db.InsertCircle({75, 150, 0}, {35, 190, 0}, {-5, 150, 0});
    const Key text = db.InsertText(9000, 9000, 0, "far");
    const Key ink = db.InsertInk(200, 200, 0);
    db.InsertInk(210, 200, 0);

    auto found = [&] {
        std::vector<nvgraphics::WindowItem> items;
        EXPECT_TRUE(db.GeometryInWindow(segment, kPlan, box, items));
        std::vector<Key> keys;
        for (const auto& item : items)
            if (!item.marker)
                keys.push_back(db.GeometryAt(segment)[item.position].key);
        return keys;
    };
    EXPECT_EQ(found(), (std::vector<Key>{crossing, circle, text}));
    db.InsertInk(30, 100, 0);
    EXPECT_EQ(found(), (std::vector<Key>{crossing, circle, text, ink}));
    db.CloseSegment();
}

// A pick takes the nearest item in window units exactly as a look at every
// item would, before and after points move.
TEST(PlaceIndex, APickFindsTheNearestPointAsALookAtEveryPointWould)
{
    GraphicsDatabase db;
    const Key scene = db.OpenSegment("/scene");
    db.SetCameraByVolume(nvgraphics::Projection::Orthographic, 0, 400, 0, 300);
    std::map<Key, Point3> points;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> east(0, 400), north(0, 300);
    db.OpenSegment("points");
    for (int i = 0; i < 30000; ++i) {
        const Point3 p{east(random), north(random), 0};
        points[db.InsertMarker(p.x, p.y, p.z)] = p;
    }
    db.CloseSegment();
    constexpr int kW = 800, kH = 600;
    // Window units: x = (X - 200) / 200, y = (Y - 150) / 150; a window unit
    // of distance is 300 pixels, 150 model units.
    auto nearest = [&](double x, double y, double aperture) {
        Key best = nvgraphics::kNoKey;
        double distance = HUGE_VAL;
        for (const auto& [key, p] : points) {
            const double d = std::hypot((p.x - 200.0) / 200.0 * (800.0 / 600.0) - x * (800.0 / 600.0),
                                        (p.y - 150.0) / 150.0 - y);
            if (d <= aperture && d < distance)
                best = key, distance = d;
        }
        return best;
    };
    const double aperture = 10.0 / 300.0;
    std::uniform_real_distribution<double> across(-1, 1);
    Key moved = points.rbegin()->first;
    for (int round = 0; round < 3; ++round) {
        for (int tap = 0; tap < 40; ++tap) {
            const double x = across(random), y = across(random);
            const auto found = db.ComputeSelectionByPoint(scene, kW, kH, x, y, aperture);
            const Key expected = nearest(x, y, aperture);
            if (expected == nvgraphics::kNoKey) {
                EXPECT_TRUE(found.empty());
            } else {
                ASSERT_FALSE(found.empty());
                EXPECT_EQ(found.front().item, expected);
            }
        }
        // A point moves (its marker goes and comes back where it now
        // lies) and another goes; the next taps see both.
        const Point3 to{200.0f + 10.0f * static_cast<float>(round), 150, 0};
        db.OpenSegment("/scene/points");
        ASSERT_TRUE(db.DeleteByKey(moved));
        points.erase(moved);
        moved = db.InsertMarker(to.x, to.y, to.z);
        points[moved] = to;
        const Key gone = std::next(points.begin(), 5)->first;
        ASSERT_NE(gone, moved);
        ASSERT_TRUE(db.DeleteByKey(gone));
        points.erase(gone);
        // As many points as before, one off the window.
        const Point3 away{-5000, -5000, 0};
        points[db.InsertMarker(away.x, away.y, away.z)] = away;
        db.CloseSegment();
        const auto at = db.ComputeSelectionByPoint(scene, kW, kH, (to.x - 200.0) / 200.0, 0, 1e-6);
        ASSERT_EQ(at.size(), 1u);
        EXPECT_EQ(at.front().item, moved);
    }

    // By area: what lies inside, as counted point by point.
    const auto inside = db.ComputeSelectionByArea(scene, kW, kH, -0.5, 0.25, -0.1, 0.3);
    const auto count = std::count_if(points.begin(), points.end(), [](const auto& kp) {
        const double x = (kp.second.x - 200.0) / 200.0, y = (kp.second.y - 150.0) / 150.0;
        return x >= -0.5 && x <= 0.25 && y >= -0.1 && y <= 0.3;
    });
    EXPECT_EQ(static_cast<long>(inside.size()), count);
}
