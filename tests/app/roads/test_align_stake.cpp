// Alignment staking's numbers: the target and its design elevation from each
// design source (template, cross-section, surface, profile) with vertical and
// extra offsets, stepping across the section and along the road, the values
// kept in the road, and the template's own section never joining the job's.
#include <array>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "../../nvtools/support/TestApp.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LineKV.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/ZonesKV.h"
#include "app/roads/AlignStakeLogic.h"
#include "model/EnumTypes.h"
#include "model/PntList2D.h"
#include "model/ProfAlign.h"
#include "compute/crds.h"
#include "model/Surface.h"
#include "model/Zone.h"
#include "nvsurface/nvsurface.h"

namespace {

constexpr double kTol = 1e-9;

// The road "CL" of the job: 400 due north from the origin, start station
// 1000, so a point at station s and offset o (right positive) lies at
// E = o, N = s - 1000.
class Road : public WithTestApp {
protected:
    void SetUp() override
    {
        group = new Alignments(nullptr);
        TheLXDoc().AlignmentGroups().SetAt(L"G", group);
        road = new AlignmentKV(group);
        road->InitNew(group, L"CL");
        road->setStaStart(1000.0);
        road->setLength(400.0);
        auto* line = new LineKV(road->getCoordGeoms().First());
        line->SetFromPoints(Pnt(0, 0, 0), Pnt(0, 400, 0));
        road->Elements()->AddTail(line);
    }
    void TearDown() override
    {
        logic.ForgetAlignment(nullptr);
        TheLXDoc().AlignmentGroups().DeleteAll();
        dmLoadDm("");
    }

    // A grade line of the road from (station, elevation, curve length) rows;
    // a length above 0 makes a symmetric vertical curve.
    ProfAlignKV* AddProfile(std::initializer_list<std::array<double, 3>> rows)
    {
        auto* profile = new Profile(&road->getProfiles());
        road->getProfiles().SetAt(L"P", profile);
        auto* grade = new ProfAlignKV(&profile->ProfAligns());
        profile->ProfAligns().SetAt(L"FG", grade);
        for (const auto& r : rows) {
            if (r[2] > 0) {
                auto* curve = new ParaCurve(grade);
                curve->setStation(r[0]);
                curve->setElevation(r[1]);
                curve->setLength(r[2]);
                grade->PVIElements().AddTail(curve);
            } else {
                auto* pvi = new PVIKV(grade);
                pvi->setStation(r[0]);
                pvi->setElevation(r[1]);
                grade->PVIElements().AddTail(pvi);
            }
        }
        road->activeProfile = grade;
        return grade;
    }

    // A job cross-section at station with a surface of that name and
    // (offset, elevation) vertices.
    CrossSectKV* AddSection(double station, const wchar_t* name, std::initializer_list<double> pairs)
    {
        CrossSectsKV& set = road->getCrossSects();
        CrossSectKV* section = set.FindAtStation(StaInternal(station));
        if (!section) {
            section = new CrossSectKV(&set);
            section->setSta(station);
            set.getSections().AddTail(section);
        }
        auto* surface = new CrossSectSurfKV(section);
        surface->setName(name);
        auto* list = new PntList2D(surface);
        for (double v : pairs)
            list->getCollection().Add(v);
        surface->getPntList2D().AddTail(list);
        section->getSurfaces().AddTail(surface);
        return section;
    }

    Alignments* group = nullptr;
    AlignmentKV* road = nullptr;
    AlignStakeLogic logic;
};

// One side of the road template: a single zone of 3.5 at -2 %.
ZonesKV* MakeSide(Object* parent, int side)
{
    auto* zones = new ZonesKV(parent);
    zones->setSide(side);
    auto* z = new Zone(zones);
    z->setPriority(1);
    z->setStaStart(1000), z->setStaEnd(1400);
    z->setStartWidth(3.5), z->setEndWidth(3.5);
    z->setStartVertValue(-2), z->setStartVertType(EnumZoneVertType::slope);
    z->setEndVertValue(-2), z->setEndVertType(EnumZoneVertType::slope);
    zones->zone().AddTail(z);
    return zones;
}

}  // namespace

TEST_F(Road, ProfileSourceGivesDesignElevationAndTakesTheVerticalOffset)
{
    // PVI 1100 at 50.00 between +3 % and -2 %, curve length 200.
    AddProfile({{{1000, 47, 0}}, {{1100, 50, 200}}, {{1300, 46, 0}}});
    logic.SetAlignment(road, 1, 20.0);
    struct Case {
        double station, vertical, design, stake;
    } cases[] = {
        {1000, 0.0, 47.0, 47.0},    {1050, 0.0, 48.1875, 48.1875}, {1050, 0.25, 48.1875, 48.4375},
        {1100, 0.0, 48.75, 48.75},  {1200, -0.1, 48.0, 47.9},       {1250, 0.0, 47.0, 47.0},
    };
    for (const Case& c : cases) {
        logic.SetStation(c.station);
        logic.SetVerticalOffset(c.vertical);
        EXPECT_NEAR(logic.designElevation, c.design, kTol) << c.station;
        EXPECT_NEAR(logic.stakeElevation, c.stake, kTol) << c.station;
        EXPECT_NEAR(logic.stakePoint.elevation, c.stake, kTol) << c.station;
        EXPECT_NEAR(logic.designPoint.elevation, c.design, kTol) << c.station;
        EXPECT_NEAR(logic.stakePoint.northing, c.station - 1000, kTol);
    }

    // Stored for the staking bar: the centreline elevation from the profile.
    logic.SetStation(1050);
    logic.SetOffset(-3.5);
    logic.SetExtraOffset(1.0);
    EXPECT_NEAR(logic.stakePoint.easting, -4.5, kTol);
    EXPECT_NEAR(logic.designPoint.easting, -3.5, kTol);
    EXPECT_EQ(logic.StoreStakeValues(), 1);
    EXPECT_NEAR(road->stakeClElevation, 48.1875, kTol);
    EXPECT_NEAR(road->stakeStation, 1050, kTol);
    EXPECT_NEAR(road->stakeOffset, 4.5, kTol);
    EXPECT_NEAR(road->stakeExtraOffset, 1.0, kTol);

    // Reopened without a fresh start: the road's stake values come back.
    AlignStakeLogic again;
    again.SetAlignment(road, 0, 20.0);
    EXPECT_NEAR(again.station, 1050, kTol);
    EXPECT_NEAR(again.totalOffset, 4.5, kTol);
    EXPECT_NEAR(again.extraOffset, 1.0, kTol);
}

// A station past the road's end is refused with the end's station, and one
// that stands there anyway (kept from another road) has no point and no
// design height: neither the last station's nor a zero.
TEST_F(Road, StationOffTheRoadLeavesNoTarget)
{
    AddProfile({{{1000, 47, 0}}, {{1300, 46, 0}}});
    logic.SetAlignment(road, 1, 20.0);
    ASSERT_EQ(logic.SetStation(1050), 1);
    const double before = logic.stakeElevation;
    EXPECT_EQ(logic.SetStation(1500), 0);
    EXPECT_DOUBLE_EQ(logic.station, 1050);
    EXPECT_DOUBLE_EQ(logic.stakeElevation, before);
    // (Their words are the road dialogs' tests'.)
    EXPECT_FALSE(logic.NoPointText(1500, kStationOnce).IsEmpty());
    EXPECT_FALSE(logic.NoPointText(999, kStationOnce).IsEmpty());
    EXPECT_TRUE(logic.NoPointText(1400, kStationOnce).IsEmpty());
    EXPECT_TRUE(logic.NoPointText(1000, kStationOnce).IsEmpty());

    logic.station = 1500;
    logic.ComputeTarget();
    EXPECT_FALSE(crds_xyDefined(&logic.stakePoint));
    EXPECT_EQ(logic.stakeElevation, UNSET_VALUE);
    EXPECT_EQ(logic.designElevation, UNSET_VALUE);
    EXPECT_FALSE(logic.offRoad.IsEmpty());
}

TEST_F(Road, TemplateSourceSectionWithOffsets)
{
    AddProfile({{{1000, 100, 0}}, {{1400, 100, 0}}});
    auto* model = new GradeModelKV(nullptr);
    auto* surface = new GradeSurfaceKV(model);
    surface->setName(L"T");
    surface->setAlignmentRef(L"CL");
    surface->getZonesList().AddTail(MakeSide(surface, 2));
    surface->getZonesList().AddTail(MakeSide(surface, 1));
    std::unique_ptr<GradeModelKV> owner(model);
    model->getGradeSurfaces().SetAt(L"T", surface);
    road->roadTemplateFlag = 1;
    road->roadTemplateName = L"T";
    road->activeGradeSurface = surface;
    // A job section already at 1100: the template's section must not join it.
    AddSection(1100, L"EG", {-10, 90, 10, 90});

    logic.SetAlignment(road, 1, 20.0);
    EXPECT_EQ(logic.designIncomplete, 0);
    ASSERT_NE(logic.currentSurf, nullptr);
    EXPECT_EQ(road->activeSectionSurf, logic.currentSurf);
    // Fresh start: the first vertex, 3.5 left, -0.07 below the centre line.
    EXPECT_EQ(logic.vertexIndex, 0);
    EXPECT_DOUBLE_EQ(logic.sideFactor, -1.0);
    EXPECT_NEAR(logic.designOffset, 3.5, kTol);
    EXPECT_NEAR(logic.designElevation, 99.93, kTol);

    struct Case {
        double offset, extra, vertical;
        int vertex;
        double design, stake, stakeE;
    } cases[] = {
        {3.5, 0.0, 0.0, 2, 99.93, 99.93, 3.5},       // the right edge vertex
        {-3.5, 0.5, 0.2, 0, 99.93, 100.13, -4.0},    // extra offset keeps the vertex's elevation
        {1.75, 0.0, 0.0, -1, 99.965, 99.965, 1.75},  // between vertices: interpolated
        {0.0, 0.0, -0.3, 1, 100.0, 99.7, 0.0},       // the centre line vertex
        // Beyond the edge, even by a centimetre or by the extra offset: no
        // design height there, and said so.
        {6.0, 0.0, 0.0, -1, UNSET_VALUE, UNSET_VALUE, 6.0},
        {3.51, 0.0, 0.0, -1, UNSET_VALUE, UNSET_VALUE, 3.51},
        {-3.0, 0.6, 0.0, -1, UNSET_VALUE, UNSET_VALUE, -3.6},
        {3.49, 0.0, 0.0, -1, 99.9302, 99.9302, 3.49},
    };
    for (const Case& c : cases) {
        logic.SetExtraOffset(c.extra);
        logic.SetVerticalOffset(c.vertical);
        logic.SetOffset(c.offset);
        EXPECT_EQ(logic.vertexIndex, c.vertex) << c.offset;
        EXPECT_EQ(logic.beyondDesign, c.design == UNSET_VALUE) << c.offset;
        EXPECT_NEAR(logic.designElevation, c.design, kTol) << c.offset;
        EXPECT_NEAR(logic.stakeElevation, c.stake, kTol) << c.offset;
        EXPECT_NEAR(logic.stakePoint.easting, c.stakeE, kTol) << c.offset;
        EXPECT_NEAR(logic.totalOffset, std::fabs(c.offset) + c.extra, kTol) << c.offset;
    }

    // Along the road the section is built again at each station; the job's
    // section at 1100 keeps its one surface and no section is added.
    logic.SetExtraOffset(0.0);
    logic.SetVerticalOffset(0.0);
    logic.stationInterval = 50.0;
    const int sections = road->getCrossSects().getSections().GetCount();
    for (int i = 0; i < 3; ++i)
        logic.NextStation();
    EXPECT_NEAR(logic.station, 1150, kTol);
    logic.PreviousStation();
    EXPECT_NEAR(logic.station, 1100, kTol);
    ASSERT_NE(logic.currentSurf, nullptr);
    EXPECT_NE(logic.currentSurf->getParent(), road->FindCrossSectAt(1100));
    EXPECT_EQ(road->getCrossSects().FindAtStation(StaInternal(1100))->getSurfaces().GetCount(), 1);
    EXPECT_EQ(road->getCrossSects().getSections().GetCount(), sections);

    // The road forgets the dialog's section when the dialog lets it go.
    logic.ForgetAlignment(road);
    EXPECT_EQ(road->activeSectionSurf, nullptr);
}

TEST_F(Road, CrossSectionSourceStepsAcrossAndAlong)
{
    AddSection(1020, L"EG", {-5, 10.0, 0, 10.5, 5, 10.2});
    AddSection(1030, L"FG", {-5, 11.0, 5, 11.0});
    AddSection(1040, L"EG", {-6, 12.0, 0, 12.6, 4, 12.4});
    AddSection(1060, L"EG", {-5, 13.0, 5, 13.0});
    road->roadCrossSectFlag = 1;
    road->roadSectionSurfName = L"EG";
    road->stakeStation = 1050;  // no section there: the first listed station

    logic.SetAlignment(road, 0, 0.0);
    EXPECT_NEAR(logic.station, 1020, kTol);
    ASSERT_NE(logic.currentSurf, nullptr);
    EXPECT_EQ(logic.HasSectionView(), 1);

    // Across: vertex by vertex, held at both ends.
    logic.vertexIndex = -1;
    logic.PreviousPoint();
    struct Step {
        bool next;
        int vertex;
        double offset, side, elevation;
    } steps[] = {
        {false, 0, 5, -1, 10.0}, {true, 1, 0, 1, 10.5},   {true, 2, 5, 1, 10.2},
        {true, 2, 5, 1, 10.2},   {false, 1, 0, 1, 10.5},  {false, 0, 5, -1, 10.0},
    };
    for (const Step& s : steps) {
        if (s.next)
            logic.NextPoint();
        else
            logic.PreviousPoint();
        EXPECT_EQ(logic.vertexIndex, s.vertex);
        EXPECT_NEAR(logic.designOffset, s.offset, kTol);
        EXPECT_DOUBLE_EQ(logic.sideFactor, s.side);
        EXPECT_NEAR(logic.designElevation, s.elevation, kTol);
        EXPECT_NEAR(logic.stakePoint.easting, s.offset * s.side, kTol);
    }
    // A typed offset on a vertex selects it; any other interpolates.
    logic.SetOffset(2.5);
    EXPECT_EQ(logic.vertexIndex, -1);
    EXPECT_NEAR(logic.designElevation, 10.35, kTol);
    logic.SetOffset(-5.00005);
    EXPECT_EQ(logic.vertexIndex, 0);

    // Along: the neighbour must hold the chosen surface, else the station
    // stays.
    logic.NextStation();
    EXPECT_NEAR(logic.station, 1020, kTol);
    logic.SetStation(1040);
    logic.NextStation();
    EXPECT_NEAR(logic.station, 1060, kTol);
    logic.NextStation();
    EXPECT_NEAR(logic.station, 1060, kTol);
    logic.PreviousStation();
    EXPECT_NEAR(logic.station, 1040, kTol);

    // A station without a section: no section surface, no section view.
    logic.SetStation(1050);
    EXPECT_EQ(logic.currentSurf, nullptr);
    EXPECT_EQ(logic.HasSectionView(), 0);
    // Centreline elevation from the section when there is no profile.
    logic.SetStation(1040);
    EXPECT_EQ(logic.StoreStakeValues(), 1);
    EXPECT_NEAR(road->stakeClElevation, 12.6, kTol);

    // Taken up again (back from the staking bar, or after a restart), the
    // section staked last stays; a fresh start begins at the first.
    logic.SetAlignment(road, 0, 0.0);
    EXPECT_NEAR(logic.station, 1040, kTol);
    ASSERT_NE(logic.currentSurf, nullptr);
    logic.SetAlignment(road, 1, 0.0);
    EXPECT_NEAR(logic.station, 1020, kTol);
}

TEST_F(Road, SurfaceSourceReadsThePlane)
{
    dmLoadDm("");
    // z = 100 + 0.01 E + 0.02 N on a lattice around the road.
    ASSERT_EQ(dmAddListStart("PLANE"), 1);
    for (int j = 0; j <= 8; ++j)
        for (int i = 0; i <= 4; ++i) {
            const double e = -20.0 + 10.0 * i, n = -10.0 + 50.0 * j;
            dmAddListPnt(e, n, 100 + 0.01 * e + 0.02 * n);
        }
    ASSERT_EQ(dmAddListEnd(), 1);
    Surface plane(nullptr);
    plane.setName(L"PLANE");
    road->roadSurfaceFlag = 1;
    road->roadSurface = &plane;

    logic.SetAlignment(road, 1, 10.0);
    EXPECT_EQ(logic.currentSurf, nullptr);
    struct Case {
        double station, offset, extra, vertical, design, stake, designZ;
    } cases[] = {
        {1050, 3.0, 0.0, 0.0, 101.03, 101.03, 101.03},
        {1050, 3.0, 0.0, 0.5, 101.03, 101.53, 101.03},
        {1200, -8.0, 2.0, 0.0, 103.90, 103.90, 103.92},  // stake at 10 left
    };
    for (const Case& c : cases) {
        logic.station = c.station;
        logic.SetExtraOffset(c.extra);
        logic.SetVerticalOffset(c.vertical);
        logic.SetOffset(c.offset);
        EXPECT_NEAR(logic.designElevation, c.design, 1e-6) << c.station;
        EXPECT_NEAR(logic.stakeElevation, c.stake, 1e-6) << c.station;
        EXPECT_NEAR(logic.designPoint.elevation, c.designZ, 1e-6) << c.station;
    }
    // Off the surface there is no design height: none is kept from the
    // last target, the stake point has none, and a stake height keyed then
    // changes no vertical offset.
    logic.SetOffset(50.0);
    EXPECT_TRUE(crds_xyDefined(&logic.stakePoint));
    EXPECT_EQ(logic.designElevation, UNSET_VALUE);
    EXPECT_EQ(logic.stakeElevation, UNSET_VALUE);
    EXPECT_EQ(logic.stakePoint.elevation, UNSET_VALUE);
    logic.SetStakeElevation(104.0);
    EXPECT_EQ(logic.stakeElevation, UNSET_VALUE);
    EXPECT_DOUBLE_EQ(logic.verticalOffset, 0.0);
    // Back on it, the heights there: 10 left of station 1200 with the extra
    // offset of 2, E -12, N 200.
    logic.SetVerticalOffset(0.25);
    logic.SetOffset(-10.0);
    EXPECT_NEAR(logic.designElevation, 100 - 0.12 + 4.0, 1e-6);
    EXPECT_NEAR(logic.stakeElevation, 100 - 0.12 + 4.0 + 0.25, 1e-6);
    road->roadSurface = nullptr;
}

TEST_F(Road, StationIntervalSteppingWithoutSections)
{
    logic.SetAlignment(road, 1, 25.0);
    EXPECT_NEAR(logic.station, 1000, kTol);
    EXPECT_EQ(logic.HasSectionView(), 0);
    logic.NextPoint();
    EXPECT_DOUBLE_EQ(logic.sideFactor, 1.0);
    logic.PreviousPoint();
    EXPECT_DOUBLE_EQ(logic.sideFactor, -1.0);
    logic.NextStation();
    EXPECT_NEAR(logic.station, 1025, kTol);
    // The road's ends stop a step, and a step goes nowhere from an end.
    EXPECT_EQ(logic.SetStation(10), 0);
    logic.PreviousStation();
    EXPECT_NEAR(logic.station, 1000, kTol);
    logic.PreviousStation();
    EXPECT_NEAR(logic.station, 1000, kTol);
    logic.SetStation(1390);
    logic.NextStation();
    EXPECT_NEAR(logic.station, 1400, kTol);
    logic.NextStation();
    EXPECT_NEAR(logic.station, 1400, kTol);

    // Unset stake values of a road never staked open as 0.
    road->stakeExtraOffset = road->stakeVertOffset = road->stakeOffset = UNSET_VALUE;
    road->stakeStation = 1200;
    logic.SetAlignment(road, 0, 25.0);
    EXPECT_EQ(logic.extraOffset, 0.0);
    EXPECT_EQ(logic.verticalOffset, 0.0);
    EXPECT_EQ(logic.totalOffset, 0.0);
    EXPECT_NEAR(logic.station, 1200, kTol);
}
