// The horizontal alignment editor's element list: stationing through a line,
// a curve and a spiral against closed forms, insertion joined to the element
// before, the elements behind an edited one following it, deletion, groups
// that go as a whole, and Cancel putting back exactly what was there.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/project/AlignmentKV.h"
#include "app/project/ChainKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CurveKV.h"
#include "app/project/LineKV.h"
#include "app/project/SpiralKV.h"
#include "app/roads/AlignEditLogic.h"
#include "compute/Pnt.h"
#include "compute/config.h"
#include "model/IrregularLine.h"
#include "model/PointType.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
constexpr double kR = 250.0, kDelta = 30.0, kLs = 60.0, kLine = 120.0;
// The arc length is R times the angle in radians, 250 * 30 * kRad, so the curve turns through
// exactly kDelta. The direction checks rely on that.
const double kLc = kR * kDelta * kRad;  // 130.8997

// Returns the coordinates by value, so a point taken before an edit, a deletion or a cancel can
// still be compared afterwards.
Pnt At(const PointType* p)
{
    Pnt out;
    p->getPnt(out);
    return out;
}

// Azimuths are in degrees clockwise from north, which is why the sine goes to the easting and the
// cosine to the northing. From (1000, 2000), 120 at azimuth 45 gives about (1084.853, 2084.853).
Pnt Along(const Pnt& from, double azimuth, double distance)
{
    return Pnt(from.easting + distance * std::sin(azimuth * kRad), from.northing + distance * std::cos(azimuth * kRad),
               0.0);
}

// The line editor's work on a new line: length and direction.
void EditLine(LineKV* line, double length, double dir)
{
    line->setLength(length);
    // Null stands in for a start point: the line is expected to keep the start that Insert gave it
    // and change only its direction.
    line->SetStartAndDirection(nullptr, dir, 1);
}

// The curve editor's: radius, length and rotation from the joined start.
void EditCurve(CurveKV* curve, double radius, double length, int rot)
{
    curve->setRadius(radius);
    curve->setLength(length);
    curve->setRot(rot);
    // Start and direction are read back from the curve itself, so it must already be joined to the
    // element before it. A curve that still has to be moved needs its own UpdateStart before this
    // helper is called.
    curve->UpdateStart(curve->getStart(), curve->getDirStart(), 1);
}

// The spiral editor's: an entering clothoid of length to radius.
void EditSpiral(SpiralKV* spiral, double length, double radius, int rot)
{
    // The infinite end is the one that meets a tangent, the finite one meets the curve. An exit
    // spiral needs the two flags the other way round and so can't use this helper.
    spiral->setRadiusStartInfinite(true);
    spiral->setRadiusEndInfinite(false);
    spiral->setRadiusEnd(radius);
    spiral->setLength(length);
    spiral->setRot(rot);
    spiral->UpdateStart(spiral->getStart(), spiral->getDirStart(), 1);
}

class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests here expect a joint that isn't tangential, such as a curve starting at 45 behind a
        // line turned to 50. The setting lives outside the fixture, so TearDown sets it to 1 for
        // whatever runs next.
        config_setItemBoolValue(L"SETTINGS", L"ForceTangential", 0);
        road.setStaStart(1000.0);
        auto* start = new Start;
        start->setEasting(1000.0);
        start->setNorthing(2000.0);
        road.setStart(start);
        editor.reportRepairs = 0;
        // A fatal failure in SetUp keeps the test body from running, so no test works on an editor
        // that did not open.
        ASSERT_EQ(editor.Open(&road), 1);
    }
    void TearDown() override { config_setItemBoolValue(L"SETTINGS", L"ForceTangential", 1); }

    // Line 120 at azimuth 45, curve R 250 through 30 degrees to the right,
    // an entering spiral of 60 to R 250.
    void Build()
    {
        line = static_cast<LineKV*>(editor.Insert(AlignEditLogic::KindLine));
        EditLine(line, kLine, 45.0);
        // The second argument is the change in direction, not the direction itself: a new line
        // starts at 0, so turning it to 45 passes 45. The last argument is 1 for an accepted edit
        // and 0 for an abandoned one.
        editor.OnElementEdited(line, 45.0, 1);
        // Each element must be finished before the next Insert, because the new one takes its
        // start, direction and station from the end of the one before.
        curve = static_cast<CurveKV*>(editor.Insert(AlignEditLogic::KindCurve));
        EditCurve(curve, kR, kLc, 1);
        editor.OnElementEdited(curve, 0.0, 1);
        spiral = static_cast<SpiralKV*>(editor.Insert(AlignEditLogic::KindSpiral));
        EditSpiral(spiral, kLs, kR, 1);
        editor.OnElementEdited(spiral, 0.0, 1);
    }

    // Declared ahead of the editor, so it is destroyed after it; the editor is opened on this
    // object's address.
    AlignmentKV road{nullptr};
    AlignEditLogic editor;
    LineKV* line = nullptr;
    CurveKV* curve = nullptr;
    SpiralKV* spiral = nullptr;
};

}  // namespace

TEST_F(Editor, StationingThroughLineCurveAndSpiral)
{
    Build();
    const std::vector<AlignEditLogic::Row> rows = editor.Rows();
    // Stops the test here on a wrong count, since the loop below indexes three rows without
    // checking.
    ASSERT_EQ(rows.size(), 3u);
    struct Expect {
        int kind;
        // End stations accumulate from the start station of 1000: 1000 + 120 = 1120, then +
        // 130.8997 = 1250.8997, then + 60 = 1310.8997.
        double length, end;
    } want[] = {{AlignEditLogic::KindLine, 120.0, 1120.0},
                {AlignEditLogic::KindCurve, 130.8996938995747, 1250.8996938995747},
                {AlignEditLogic::KindSpiral, 60.0, 1310.8996938995747}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].kind, want[i].kind) << i;
        EXPECT_NEAR(rows[i].length, want[i].length, 1e-9) << i;
        EXPECT_NEAR(rows[i].endStation, want[i].end, 1e-9) << i;
    }
    EXPECT_NEAR(road.getLength(), 310.8996938995747, 1e-9);

    // The curve's parts against the closed forms: T = R tan(D/2),
    // chord = 2 R sin(D/2), and its end along the chord at 45 + 15.
    EXPECT_NEAR(curve->getTangent(), 66.98729810778065, 1e-6);
    EXPECT_NEAR(curve->getChord(), 129.40952255126038, 1e-6);
    EXPECT_NEAR(curve->getDelta(), 30.0, 1e-9);
    EXPECT_NEAR(curve->getStaStart(), 1120.0, 1e-9);
    const Pnt pc = Along(Pnt(1000, 2000, 0), 45.0, kLine);
    EXPECT_NEAR(At(curve->getStart()).easting, pc.easting, 1e-9);
    EXPECT_NEAR(At(curve->getStart()).northing, pc.northing, 1e-9);
    const Pnt pt = Along(pc, 60.0, 129.40952255126038);
    EXPECT_NEAR(At(curve->getEnd()).easting, pt.easting, 1e-6);
    EXPECT_NEAR(At(curve->getEnd()).northing, pt.northing, 1e-6);
    // The curve enters at 45 and turns 30 to the right, so it leaves at 75, the direction in which
    // the spiral has to start.
    EXPECT_NEAR(curve->getDirEnd(), 75.0, 1e-9);

    // The spiral starts there: theta = L / 2R = 6.8755 degrees.
    EXPECT_NEAR(spiral->getStaStart(), 1250.8996938995747, 1e-9);
    EXPECT_NEAR(At(spiral->getStart()).easting, pt.easting, 1e-6);
    EXPECT_NEAR(spiral->getTheta(), 6.875493541569878, 1e-6);
    EXPECT_NEAR(spiral->getDirEnd(), 75.0 + 6.875493541569878, 1e-6);
}

TEST_F(Editor, InsertBehindTheSelectedElementAndDropItWithoutLength)
{
    // Into an empty list: the alignment's start, direction 0, its station.
    LineKV* first = static_cast<LineKV*>(editor.Insert(AlignEditLogic::KindLine));
    EXPECT_NEAR(first->getStaStart(), 1000.0, 1e-9);
    EXPECT_NEAR(At(first->getStart()).easting, 1000.0, 1e-9);
    EXPECT_NEAR(first->getDir(), 0.0, 1e-9);
    editor.OnElementEdited(first, 0.0, 0);
    EXPECT_EQ(editor.Rows().size(), 0u);  // left without length: gone
    EXPECT_EQ(editor.Selected(), nullptr);

    Build();
    // Build leaves the spiral as the last element worked on; selecting the line is what puts the
    // next one at index 1 instead of at the end.
    editor.Select(line);
    auto* middle = static_cast<LineKV*>(editor.Insert(AlignEditLogic::KindLine));
    EXPECT_EQ(editor.SelectedIndex(), 1);
    EXPECT_NEAR(middle->getStaStart(), 1120.0, 1e-9);
    EXPECT_NEAR(middle->getDir(), 45.0, 1e-9);
    EXPECT_NEAR(At(middle->getStart()).northing, At(line->getEnd()).northing, 1e-9);
    editor.OnElementEdited(middle, 0.0, 0);
    ASSERT_EQ(editor.Rows().size(), 3u);
    EXPECT_EQ(editor.Rows()[1].element, static_cast<Object*>(curve));

    // Deleting by position leaves the others where they were.
    const Pnt spiralStart = At(spiral->getStart());
    // Index 1 is the curve. The spiral must not close up to the line, so a gap stays where the
    // curve was.
    EXPECT_EQ(editor.Delete(1), 1);
    ASSERT_EQ(editor.Rows().size(), 2u);
    EXPECT_NEAR(At(spiral->getStart()).easting, spiralStart.easting, 1e-12);
    EXPECT_EQ(editor.Delete(5), 0);
}

TEST_F(Editor, FollowingElementsJoinAndTurnWithAnEditedOne)
{
    for (int dynamic : {1, 0}) {
        Build();
        editor.dynamicHorizontal = dynamic;
        EditLine(line, 100.0, 50.0);
        // The line went from 45 to 50, so the turn handed on is 5.
        editor.OnElementEdited(line, 5.0, 1);
        EXPECT_NEAR(At(curve->getStart()).easting, At(line->getEnd()).easting, 1e-9) << dynamic;
        EXPECT_NEAR(At(curve->getStart()).northing, At(line->getEnd()).northing, 1e-9) << dynamic;
        // The followers move to the new end of the line in both modes. Only with dynamicHorizontal
        // on do they turn too: the curve then starts at 50, otherwise it keeps 45 and the joint
        // has a kink.
        EXPECT_NEAR(curve->getDirStart(), dynamic ? 50.0 : 45.0, 1e-9) << dynamic;
        EXPECT_NEAR(At(spiral->getStart()).easting, At(curve->getEnd()).easting, 1e-9) << dynamic;
        EXPECT_NEAR(spiral->getDirStart(), curve->getDirEnd(), 1e-9) << dynamic;
        EXPECT_NEAR(editor.Rows().back().endStation, 1000 + 100 + kLc + kLs, 1e-9);
        editor.Finish(1);
        // Build appends to what is there, so the list has to be emptied before the second pass, or
        // its row counts and stations would be off.
        road.getCoordGeoms().DeleteAll();
        ASSERT_EQ(editor.Open(&road), 1);
    }
}

TEST_F(Editor, CancelPutsBackExactlyWhatWasThereIrregularLinesToo)
{
    Build();
    auto* irregular = new IrregularLine;
    irregular->setParent(road.getCoordGeoms().GetHead());
    irregular->setLength(12.5);
    irregular->setName(L"fence");
    road.Elements()->AddTail(irregular);
    // Accepting and reopening makes these four elements the state that the later cancel has to
    // return to; the list was empty at the first Open.
    editor.Finish(1);
    ASSERT_EQ(editor.Open(&road), 1);
    const std::vector<AlignEditLogic::Row> before = editor.Rows();
    ASSERT_EQ(before.size(), 4u);
    const Pnt curveEnd = At(curve->getEnd());

    EditLine(line, 80.0, 10.0);
    editor.OnElementEdited(line, -35.0, 1);
    editor.Delete(2);
    // Left without OnElementEdited, so the cancel also has to deal with an element that is still
    // being entered.
    editor.Insert(AlignEditLogic::KindCurve);
    editor.Finish(0);

    ASSERT_EQ(editor.Open(&road), 1);
    const std::vector<AlignEditLogic::Row> after = editor.Rows();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].kind, before[i].kind) << i;
        EXPECT_DOUBLE_EQ(after[i].length, before[i].length) << i;
        EXPECT_DOUBLE_EQ(after[i].endStation, before[i].endStation) << i;
    }
    // Looked up again through the rows, not through the pointers held from before the cancel. The
    // cast also proves that the element came back as its own type.
    auto* restored = dynamic_cast<IrregularLine*>(after[3].element);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getName(), CString(L"fence"));
    auto* curveBack = dynamic_cast<CurveKV*>(after[1].element);
    ASSERT_NE(curveBack, nullptr);
    EXPECT_DOUBLE_EQ(At(curveBack->getEnd()).easting, curveEnd.easting);
    EXPECT_DOUBLE_EQ(At(curveBack->getEnd()).northing, curveEnd.northing);
}

TEST_F(Editor, ANewElementStartsAtTheEndOfASpiralCurveSpiralAsAWhole)
{
    // Line, then one corner of spiral 60, curve 80 and spiral 60 at R 250.
    line = static_cast<LineKV*>(editor.Insert(AlignEditLogic::KindLine));
    EditLine(line, kLine, 45.0);
    editor.OnElementEdited(line, 45.0, 1);
    Object *in = nullptr, *mid = nullptr, *out = nullptr;
    ASSERT_TRUE(editor.InsertSpiralCurveSpiral(&in, &mid, &out));
    auto* spiralIn = static_cast<SpiralKV*>(in);
    auto* arc = static_cast<CurveKV*>(mid);
    auto* spiralOut = static_cast<SpiralKV*>(out);
    EditSpiral(spiralIn, kLs, kR, 1);
    // EditCurve starts from the arc's own start and direction, so the arc must first be moved to
    // the end of the edited entering spiral.
    arc->UpdateStart(spiralIn->getEnd(), spiralIn->getDirEnd(), 1);
    EditCurve(arc, kR, 80.0, 1);
    spiralOut->setRadiusStartInfinite(false);
    spiralOut->setRadiusEndInfinite(true);
    spiralOut->setRadiusStart(kR);
    spiralOut->setLength(kLs);
    spiralOut->setRot(1);
    spiralOut->UpdateStart(arc->getEnd(), arc->getDirEnd(), 1);
    editor.OnGroupEdited(in, mid, out, 1, 0.0);
    const Pnt st = At(spiralOut->getEnd());

    // Whichever part of the corner is selected, a new curve starts at the
    // ST with the exit tangent's direction, and the corner stays as it was.
    for (Object* chosen : {in, mid, out}) {
        editor.Select(chosen);
        auto* added = static_cast<CurveKV*>(editor.Insert(AlignEditLogic::KindCurve));
        ASSERT_NE(added, nullptr);
        const std::vector<AlignEditLogic::Row> rows = editor.Rows();
        // Line, three corner parts and the new curve. Index 4 for the curve shows the corner
        // wasn't split, even with its first spiral selected.
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[4].element, added);
        EXPECT_NEAR(At(added->getStart()).easting, st.easting, 1e-9);
        EXPECT_NEAR(At(added->getStart()).northing, st.northing, 1e-9);
        EXPECT_NEAR(added->getDirStart(), spiralOut->getDirEnd(), 1e-9);
        // 1000 + 120 + 60 + 80 + 60 = 1320.
        EXPECT_NEAR(added->getStaStart(), 1000 + kLine + 2 * kLs + 80.0, 1e-9);
        // Back to four rows, so each pass starts from the same list.
        EXPECT_EQ(editor.Delete(4), 1);
        EXPECT_NEAR(At(spiralOut->getEnd()).easting, st.easting, 1e-12);
    }

    // With the line selected, a new element still goes right behind it.
    editor.Select(line);
    Object* behindLine = editor.Insert(AlignEditLogic::KindLine);
    EXPECT_EQ(editor.Rows()[1].element, behindLine);
}

TEST_F(Editor, ASpiralCurveSpiralGroupGoesAsAWhole)
{
    Build();
    Object *in = nullptr, *mid = nullptr, *out = nullptr;
    ASSERT_TRUE(editor.InsertSpiralCurveSpiral(&in, &mid, &out));
    EXPECT_EQ(editor.Rows().size(), 6u);
    EXPECT_EQ(editor.Selected(), in);
    editor.OnGroupEdited(in, mid, out, 0, 0.0);
    EXPECT_EQ(editor.Rows().size(), 3u);

    ASSERT_TRUE(editor.InsertSpiralCurveSpiral(&in, &mid, &out));
    EditSpiral(static_cast<SpiralKV*>(in), 40.0, 300.0, 2);
    // Accepted with 1, yet the group goes because two parts have no length; the finished spiral of
    // 40 isn't kept alone.
    editor.OnGroupEdited(in, mid, out, 1, 0.0);  // curve and exit spiral still empty
    EXPECT_EQ(editor.Rows().size(), 3u);

    // Chains count from the alignment's start; irregular lines only in the
    // end stations.
    auto* irregular = new IrregularLine;
    irregular->setLength(10.0);
    road.Elements()->AddTail(irregular);
    editor.Select(nullptr);
    auto* chain = static_cast<ChainKV*>(editor.Insert(AlignEditLogic::KindChain));
    const std::vector<AlignEditLogic::Row> rows = editor.Rows();
    ASSERT_EQ(rows.size(), 5u);
    // The chain sits behind the irregular line but starts at 1310.8997, without its 10. The
    // irregular line's own row does include them and ends at 1320.8997.
    EXPECT_NEAR(chain->getStaStart(), 1000 + kLine + kLc + kLs, 1e-9);
    EXPECT_NEAR(rows[3].endStation, 1000 + kLine + kLc + kLs + 10.0, 1e-9);
}
