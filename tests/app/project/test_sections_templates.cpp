// Cross-sections of an alignment, road template sides and grade surfaces: the
// section look-ups, section points along the alignment, the template's
// offsets and heights, the sections built from it, its extents and copies.
#include <gtest/gtest.h>

#include "../../nvtools/model/XmlCapture.h"
#include "../../nvtools/support/TestApp.h"
#include "AlignmentFixture.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/ZonesKV.h"
#include "model/CircCurve.h"
#include "model/PntList2D.h"
#include "model/Zone.h"

using namespace fixture;

namespace {

using VT = EnumZoneVertType;

// Gives a zone that keeps one width and one slope over stations 0 to 100, so the expected heights
// don't depend on the station. The slope is in percent: -2 drops 0.02 per unit of width. The zone
// only gets its parent here; the caller still has to add it to a side's list.
Zone* MakeZone(Object* parent, int priority, double width, double slopePercent)
{
    auto* z = new Zone(parent);
    z->setPriority(priority);
    z->setStaStart(0), z->setStaEnd(100);
    z->setStartWidth(width), z->setEndWidth(width);
    z->setStartVertValue(slopePercent), z->setStartVertType(VT::slope);
    z->setEndVertValue(slopePercent), z->setEndVertType(VT::slope);
    return z;
}

// A side of 3.5 at -2 % and 1.0 at -4 %.
ZonesKV* MakeSide(Object* parent, int side)
{
    auto* zones = new ZonesKV(parent);
    zones->setSide(side);
    // The zone of priority 2 goes into the list first on purpose. The built sections are expected
    // to run 3.5 and then 4.5 from the centre, which only holds if the zones are taken by priority
    // and not in list order.
    zones->zone().AddTail(MakeZone(zones, 2, 1.0, -4));
    zones->zone().AddTail(MakeZone(zones, 1, 3.5, -2));
    return zones;
}

// Flattens all the point lists of a surface into one run of offset, elevation, offset, elevation.
// Where one list ends and the next begins is lost, so the tests check the values and their order
// but not how they are split up.
std::vector<double> Pairs(CrossSectSurf& surface)
{
    std::vector<double> out;
    for (POSITION pos = surface.getPntList2D().GetHeadPosition(); pos;) {
        PntList2D* list = surface.getPntList2D().GetNext(pos);
        for (INT_PTR i = 0; i < list->getCollection().GetSize(); ++i)
            out.push_back(list->getCollection()[i]);
    }
    return out;
}

}  // namespace

// The alignment "CL" of the job: 100 north from the origin, station 0, a flat
// grade line at 100 from station 0 to 80.
class Templates : public WithTestApp {
protected:
    void SetUp() override
    {
        group = new Alignments(nullptr);
        // The group has to hang in the document, because the surface knows its alignment only by
        // the name "CL" and not by a pointer.
        TheLXDoc().AlignmentGroups().SetAt(L"G", group);
        alignment = new AlignmentKV(group);
        alignment->InitNew(group, L"CL");
        alignment->setStaStart(0.0);
        alignment->setLength(100.0);
        auto* line = new LineKV(alignment->getCoordGeoms().First());
        line->SetFromPoints(Pnt(0, 0, 0), Pnt(0, 100, 0));
        alignment->Elements()->AddTail(line);
        auto* profile = new Profile(&alignment->getProfiles());
        alignment->getProfiles().SetAt(L"P", profile);
        grade = new ProfAlignKV(&profile->ProfAligns());
        profile->ProfAligns().SetAt(L"FG", grade);
        // The last PVI is 20 short of the alignment's end, which leaves stations 80 to 100 for
        // testing what happens past the grade line.
        for (double s : {0.0, 80.0}) {
            auto* pvi = new PVIKV(grade);
            pvi->setStation(s);
            pvi->setElevation(100.0);
            grade->PVIElements().AddTail(pvi);
        }
        surface.setAlignmentRef(L"CL");
    }
    // The document is reached through a global accessor and not held by the fixture, so each test
    // has to take its group out again before the next one puts its own under "G".
    void TearDown() override { TheLXDoc().AlignmentGroups().DeleteAll(); }

    // These three point into the tree hung in the document by SetUp; no test deletes them
    // directly.
    Alignments* group = nullptr;
    AlignmentKV* alignment = nullptr;
    ProfAlignKV* grade = nullptr;
    GradeSurfaceKV surface{nullptr};
};

TEST_F(Templates, SectionLookUps)
{
    CrossSectsKV& set = alignment->getCrossSects();
    CrossSectKV* at[4];
    // Two sections share station 20 so that the look-ups have to choose between them.
    const double stations[4] = {0, 20, 20, 40};
    for (int i = 0; i < 4; ++i) {
        at[i] = new CrossSectKV(&set);
        at[i]->setSta(stations[i]);
        set.getSections().AddTail(at[i]);
    }
    // Of the two sections at 20 the first in the list is found. A station 0.0001 away already
    // finds none.
    EXPECT_EQ(set.FindAtStation(StaInternal(20.0)), at[1]);
    EXPECT_EQ(set.FindAtStation(StaInternal(20.0001)), nullptr);
    // The search is strictly after the station: from 20 it passes both sections there and gives
    // the one at 40, and from 40 it gives none.
    EXPECT_EQ(set.FindNextAfter(StaInternal(20.0)), at[3]);
    EXPECT_EQ(set.FindNextAfter(StaInternal(10.0)), at[1]);
    EXPECT_EQ(set.FindNextAfter(StaInternal(40.0)), nullptr);
    EXPECT_EQ(set.FindPrevBefore(StaInternal(0.0)), nullptr);
    // Going back from 30 also gives the first of the two sections at 20, not the nearer one in the
    // list.
    EXPECT_EQ(set.FindPrevBefore(StaInternal(30.0)), at[1]);
    EXPECT_EQ(alignment->FindCrossSectAt(40.0), at[3]);

    at[0]->setSta(12.5);
    EXPECT_EQ(at[0]->StationText(), CString(L"0+12.50"));
    auto* eg = new CrossSectSurfKV(at[0]);
    eg->setName(L"EG");
    eg->setDesc(L"existing");
    at[0]->getSurfaces().AddTail(eg);
    // A label is the name with the description in brackets, so the bare name finds nothing when
    // the surface has a description.
    EXPECT_EQ(at[0]->FindSurfByLabel(L"EG (existing)"), eg);
    EXPECT_EQ(at[0]->FindSurfByLabel(L"EG"), nullptr);
    CStringList labels;
    EXPECT_EQ(alignment->CollectSurfaceLabels(labels), 1);
    EXPECT_EQ(alignment->CollectSurfaceLabels(labels), 1);  // no doubles
}

TEST_F(Templates, SectionPairsAlongTheAlignment)
{
    auto* section = new CrossSectKV(&alignment->getCrossSects());
    section->setSta(10.0);
    alignment->getCrossSects().getSections().AddTail(section);
    auto* eg = new CrossSectSurfKV(section);
    section->getSurfaces().AddTail(eg);
    auto* pairs = new PntList2D(eg);
    // Two pairs of offset and elevation: index 0 below is (-5, 99) and index 1 is (5, 101).
    for (double v : {-5.0, 99.0, 5.0, 101.0})
        pairs->getCollection().Add(v);
    eg->getPntList2D().AddTail(pairs);
    struct Case {
        int index;
        double extra;
        int mirror;
        double easting, elevation;
    } cases[] = {{0, 0.3, 1, -5.3, 99.0}, {1, 0.3, 1, 5.3, 101.0}, {0, 0.3, 0, -4.7, 99.0}, {1, 0.0, 1, 5.0, 101.0}};
    // With mirror 1 the extra is laid on away from the centre, so -5 becomes -5.3 and 5 becomes
    // 5.3. With mirror 0 it is added with its sign, so -5 becomes -4.7. The alignment runs north
    // from the origin, so the offset is the easting and the station the northing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Pnt p;
        ASSERT_EQ(eg->GetElevationAt(&p, c.index, c.extra, c.mirror), 1);
        EXPECT_NEAR(p.easting, c.easting, 1e-9);
        EXPECT_NEAR(p.northing, 10.0, 1e-9);
        EXPECT_DOUBLE_EQ(p.elevation, c.elevation);
    }
    Pnt p;
    // The index counts pairs, not values: the list holds four numbers, yet 2 is already past its
    // end.
    EXPECT_EQ(eg->GetElevationAt(&p, 2, 0.0, 1), 0);
    // A station 0.0005 past the alignment's end at 100 still gives a point; 0.002 past it, or 0.1
    // before the start, gives none.
    section->setSta(100.0005);
    EXPECT_EQ(eg->GetElevationAt(&p, 0, 0.0, 1), 1);
    section->setSta(100.002);
    EXPECT_EQ(eg->GetElevationAt(&p, 0, 0.0, 1), 0);
    section->setSta(-0.1);
    EXPECT_EQ(eg->GetElevationAt(&p, 0, 0.0, 1), 0);
}

TEST_F(Templates, CrossSectionsAreWrittenUnderTheNameTheReaderKnows)
{
    CrossSectsKV& set = alignment->getCrossSects();
    set.setCurveCorrection(true);
    auto* section = new CrossSectKV(&set);
    section->setSta(20.0);
    set.getSections().AddTail(section);
    const std::string xml = CaptureXml([&](FStream& out) { set.toXml(out); });
    EXPECT_NE(xml.find("<CrossSects curveCorrection=\"true\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CrossSect sta=\"20.00000000\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("</CrossSects>"), std::string::npos) << xml;
    // The class name must not slip into the output as an element name.
    EXPECT_EQ(xml.find("CrossSectsKV"), std::string::npos) << xml;
}

TEST_F(Templates, ZonePointsFollowTheGradeLine)
{
    struct Case {
        double station, offset;
        int result;
        double elevation;
    } cases[] = {
        {50.0, 2.0, 1, 100.0},      // on the grade line
        {90.0, 0.0, 1, 100.0},      // past its last PVI: that PVI's elevation
        {100.0005, 0.0, 1, 100.0},  // within 0.001 past the alignment
        {100.002, 0.0, 0, 0.0},     //
        {-0.001, 0.0, 0, 0.0},      //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        Pnt p;
        // The tolerance holds at the end only: 0.0005 past 100 is accepted, while 0.001 before 0
        // is refused. For a refused station the point is not looked at.
        ASSERT_EQ(ZonesKV::ZonePoint(*alignment, StaInternal(c.station), c.offset, &p), c.result);
        if (c.result) {
            EXPECT_NEAR(p.easting, c.offset, 1e-9);
            EXPECT_DOUBLE_EQ(p.elevation, c.elevation);
        }
    }
    // Whatever kind of element ends the grade line, the template past it is
    // held at that element's height, 1.5 m below the start; before the
    // grade line's start, at the start's.
    grade->PVIElements().DeleteAll();
    auto* start = new PVIKV(grade);
    start->setStation(10.0);
    start->setElevation(100.0);
    grade->PVIElements().AddTail(start);
    // The curve at 40 lies between two grades, but the one at 80 has no grade after it. Its radius
    // must therefore leave no trace in the height from 80 onwards, which stays 98.5.
    for (auto [station, elevation] : {std::pair{40.0, 99.5}, {80.0, 98.5}}) {
        auto* curve = new CircCurve(grade);
        curve->setStation(station);
        curve->setElevation(elevation);
        curve->setRadius(2000.0);
        grade->PVIElements().AddTail(curve);
    }
    for (auto [station, elevation] : {std::pair{5.0, 100.0}, {80.0, 98.5}, {90.0, 98.5}, {100.0, 98.5}}) {
        Pnt p;
        ASSERT_EQ(ZonesKV::ZonePoint(*alignment, StaInternal(station), 1.0, &p), 1) << station;
        EXPECT_NEAR(p.elevation, elevation, 1e-9) << station;
    }
    // Without a grade line the template lies at 0.
    alignment->getProfiles().DeleteAll();
    Pnt p;
    ASSERT_EQ(ZonesKV::ZonePoint(*alignment, StaInternal(50.0), 1.0, &p), 1);
    EXPECT_DOUBLE_EQ(p.elevation, 0.0);
}

TEST_F(Templates, SectionsBuiltFromTheTemplate)
{
    surface.getZonesList().AddTail(MakeSide(&surface, 2));  // left
    surface.getZonesList().AddTail(MakeSide(&surface, 1));  // right
    ZonesKV* secondLeft = MakeSide(&surface, 2);
    secondLeft->zone().GetHead()->setStartWidth(9.0);  // would show if used
    surface.getZonesList().AddTail(secondLeft);

    CrossSectKV* made = nullptr;
    // The 1 asks for a new section to be added to the alignment. The last argument receives a
    // section only if one had to be made.
    CrossSectSurfKV* built = surface.BuildSectionAt(StaInternal(30.0), 1, &made);
    ASSERT_NE(built, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(alignment->FindCrossSectAt(30.0), made);
    // From the grade line at 100 the inner zone falls 3.5 x 0.02 = 0.07 to 99.93, and the outer
    // one a further 1.0 x 0.04 to 99.89. The left side runs from its outer edge inwards, so the
    // offsets rise throughout and the centre appears once.
    const std::vector<double> want = {-4.5, 99.89, -3.5, 99.93, 0.0, 100.0, 3.5, 99.93, 4.5, 99.89};
    const std::vector<double> got = Pairs(*built);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << i;

    // Again at that station: a further surface in the same section.
    CrossSectKV* again = nullptr;
    CrossSectSurfKV* second = surface.BuildSectionAt(StaInternal(30.0), 1, &again);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(second->getParent(), made);
    EXPECT_EQ(made->getSurfaces().GetCount(), 2);

    // Not added: the caller owns the new section.
    CrossSectKV* loose = nullptr;
    ASSERT_NE(surface.BuildSectionAt(StaInternal(60.0), 0, &loose), nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(alignment->FindCrossSectAt(60.0), nullptr);
    delete loose;

    GradeSurfaceKV unbound(nullptr);
    EXPECT_EQ(unbound.BuildSectionAt(StaInternal(30.0), 1, nullptr), nullptr);
}

TEST_F(Templates, RightSideOnlyAndExtents)
{
    // Without any zones the extents keep their starting values, the minimum above the maximum,
    // which is how a caller can tell that there is nothing to show.
    surface.ComputeExtents(StaInternal(10.0), 1);
    EXPECT_DOUBLE_EQ(surface.MinOffset(), 99999999.0);
    EXPECT_DOUBLE_EQ(surface.MaxOffset(), -99999999.0);
    EXPECT_DOUBLE_EQ(surface.MinVertOffset(), 99999999.0);
    EXPECT_DOUBLE_EQ(surface.MaxVertOffset(), -99999999.0);

    surface.getZonesList().AddTail(MakeSide(&surface, 1));
    CrossSectSurfKV* built = surface.BuildSectionAt(StaInternal(30.0), 1, nullptr);
    // There is no pair at offset 0 here: the centre point comes with the left side, so a right
    // side alone starts at its first zone edge.
    const std::vector<double> want = {3.5, 99.93, 4.5, 99.89};
    const std::vector<double> got = Pairs(*built);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << i;

    surface.getZonesList().AddTail(MakeSide(&surface, 2));
    surface.ComputeExtents(StaInternal(10.0), 1);
    EXPECT_NEAR(surface.MinOffset(), -4.5, 1e-12);
    EXPECT_NEAR(surface.MaxOffset(), 4.5, 1e-12);
    // Heights are relative to the grade line: -0.07 at the inner zone's edge and -0.07 - 0.04 =
    // -0.11 at the outer one's. The centre's 0 does not count, or the maximum would be 0.
    EXPECT_NEAR(surface.MinVertOffset(), -0.11, 1e-12);
    EXPECT_NEAR(surface.MaxVertOffset(), -0.07, 1e-12);
}

TEST_F(Templates, ZoneOrderAndLeftCentre)
{
    ZonesKV* left = MakeSide(&surface, 2);
    Zone* loose = MakeZone(left, 0, 7.0, 0);  // no priority: left out
    left->zone().AddTail(loose);
    surface.getZonesList().AddTail(left);
    int count = 0;
    left->ForEachZone([&](Zone*) { ++count; });
    EXPECT_EQ(count, 2);
    // The outer zone carries cut and fill slopes over its first half only.
    Zone* outer = left->getZoneByPriority(1);
    auto* slopes = new ZoneCutFill(outer);
    slopes->setStaStart(0.0), slopes->setStaEnd(50.0);
    slopes->setCutSlope(2.0), slopes->setFillSlope(3.0);
    outer->zonecutfill().AddTail(slopes);
    CrossSectSurfKV section(nullptr);
    left->FillSection(*alignment, section, StaInternal(10.0));
    const std::vector<double> want = {-3.5, 99.93, -4.5, 99.89, 0.0, 100.0};
    // Three pairs: two zone edges and the centre. The zone without a priority would add to them if
    // it were used.
    EXPECT_EQ(Pairs(section).size(), want.size());
    EXPECT_DOUBLE_EQ(section.getCutSlope(), 2.0);
    EXPECT_DOUBLE_EQ(section.getFillSlope(), 3.0);
    CrossSectSurfKV beyond(nullptr);
    left->FillSection(*alignment, beyond, StaInternal(70.0));
    EXPECT_DOUBLE_EQ(beyond.getCutSlope(), 0.0) << "no slopes where the template gives none";
    // Colours follow the same ranking, counting up from 23; the zone left out of it keeps -1.
    left->ColourZones();
    EXPECT_EQ(left->getZoneByPriority(0)->GetClrIndex(), 23);
    EXPECT_EQ(left->getZoneByPriority(1)->GetClrIndex(), 24);
    EXPECT_EQ(loose->GetClrIndex(), -1);
}

TEST_F(Templates, CopiesKeepTheirOwnSegment)
{
    GradeSurfaceKV other(nullptr);
    other.setAlignmentRef(L"CL");
    other.setName(L"FG");
    other.setSurfaceType(EnumZoneSurfaceType::finalSurface);
    other.setNDCkey(77);
    auto* start = new Start;
    start->setEasting(1.0);
    start->setNorthing(2.0);
    other.setStart(start);
    other.getZonesList().AddTail(MakeSide(&other, 2));
    other.getZonesList().AddTail(MakeSide(&other, 1));

    surface.getZonesList().AddTail(MakeSide(&surface, 1));  // replaced
    // The copy is deep: the start point and the sides are new objects, and the sides get this
    // surface as their parent. The key 77 does not come along, and the side added before is gone,
    // leaving two and not three.
    surface.CopyFrom(other);
    EXPECT_EQ(surface.getNDCkey(), 0);
    EXPECT_EQ(surface.getName(), CString(L"FG"));
    ASSERT_NE(surface.getStart(), nullptr);
    EXPECT_NE(surface.getStart(), other.getStart());
    EXPECT_DOUBLE_EQ(surface.getStart()->getNorthing(), 2.0);
    ASSERT_EQ(surface.getZonesList().GetCount(), 2);
    EXPECT_NE(surface.getZonesList().GetHead(), other.getZonesList().GetHead());
    EXPECT_EQ(surface.getZonesList().GetHead()->getParent(), &surface);
    EXPECT_EQ(surface.getZonesList().GetHead()->getSide(), 2);

    GradeSurfaceKV bare(nullptr);
    // Copying from an empty surface also clears what the target had, rather than leaving its old
    // start and zones in place.
    surface.CopyFrom(bare);
    EXPECT_EQ(surface.getStart(), nullptr);
    EXPECT_TRUE(surface.getZonesList().IsEmpty());
}

TEST_F(Templates, DrawingGivesTheAlignmentAGradeLineOnce)
{
    surface.setNDCkey(5);  // as if drawn before
    // With no active grade line set, drawing picks the alignment's own and notes the name it is
    // stored under.
    surface.DrawAt(10.0);
    EXPECT_EQ(alignment->activeProfile, grade);
    EXPECT_EQ(alignment->activeProfileName, CString(L"FG"));
    ProfAlignKV other(nullptr);
    alignment->activeProfile = &other;
    // A grade line that is already active is left alone.
    surface.DrawAt(10.0);
    EXPECT_EQ(alignment->activeProfile, &other);
    // The other line is a local that ends with this test, while the alignment lives until
    // TearDown, so the pointer to it has to be cleared first.
    alignment->activeProfile = nullptr;
    GradeSurfaceKV unbound(nullptr);
    unbound.setNDCkey(5);
    unbound.DrawAt(10.0);  // nothing to draw on
}
