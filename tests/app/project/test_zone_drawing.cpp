// A road template side drawn on the map of a running program: one band of
// faces per zone, in the job's origin, coloured by the zone's priority, and
// flat when elevations are not used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../core/ExchangeProject.h"
#include "app/mapview/NDCModel.h"
#include "AlignmentFixture.h"
#include "app/project/AlignmentKV.h"
#include "app/project/ChainKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LineKV.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/ZonesKV.h"
#include "model/PntList2D.h"
#include "model/Zone.h"
#include "nvgraphics/GraphicsDatabase.h"

using namespace kvtest;

namespace {

Zone* MakeZone(Object* parent, int priority, double width, double slopePercent)
{
    auto* z = new Zone(parent);
    z->setPriority(priority);
    z->setStaStart(0), z->setStaEnd(100);
    z->setStartWidth(width), z->setEndWidth(width);
    z->setStartVertValue(slopePercent), z->setStartVertType(EnumZoneVertType::slope);
    z->setEndVertValue(slopePercent), z->setEndVertType(EnumZoneVertType::slope);
    return z;
}

struct ZoneDrawing : ::testing::Test {
    ExchangeProject project;
    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        ASSERT_NE(NDCModel::Get(), nullptr);
        // A point fixes the model's origin at (2000, 1000, 10).
        ASSERT_EQ(project.store_point(L"1", 1000.0, 2000.0, 10.0), 1);
        group = new Alignments(nullptr);
        TheLXDoc().AlignmentGroups().SetAt(L"G", group);
        alignment = new AlignmentKV(group);
        alignment->InitNew(group, L"CL");
        alignment->setStaStart(0.0);
        alignment->setLength(100.0);
        auto* line = new LineKV(alignment->getCoordGeoms().First());
        line->SetFromPoints(Pnt(2000, 1000, 0), Pnt(2000, 1100, 0));
        alignment->Elements()->AddTail(line);
        auto* profile = new Profile(&alignment->getProfiles());
        alignment->getProfiles().SetAt(L"P", profile);
        auto* grade = new ProfAlignKV(&profile->ProfAligns());
        profile->ProfAligns().SetAt(L"FG", grade);
        for (double s : {0.0, 100.0}) {
            auto* pvi = new PVIKV(grade);
            pvi->setStation(s);
            pvi->setElevation(100.0);
            grade->PVIElements().AddTail(pvi);
        }
        nvgraphics::GraphicsDatabase& db = *NDCModel::Get()->GetDatabase();
        const nvgraphics::Key road = db.OpenSegment("?project/road");
        db.CloseSegment();
        surface.setNDCkey(road);
        side = new ZonesKV(&surface);
        side->setSide(1);
        side->zone().AddTail(MakeZone(side, 2, 1.0, -4));
        side->zone().AddTail(MakeZone(side, 1, 3.5, -2));
        surface.getZonesList().AddTail(side);
    }
    void TearDown() override { TheLXDoc().AlignmentGroups().DeleteAll(); }
    // The shells drawn in a zone's segment.
    std::vector<nvgraphics::Geometry> Shells(const Zone* zone)
    {
        std::vector<nvgraphics::Geometry> out;
        for (const nvgraphics::Geometry& g :
             NDCModel::Get()->GetDatabase()->GeometryOf(static_cast<nvgraphics::Key>(zone->getNDCkey())))
            if (g.kind == nvgraphics::GeometryKind::Shell)
                out.push_back(g);
        return out;
    }

    Alignments* group = nullptr;
    AlignmentKV* alignment = nullptr;
    GradeSurfaceKV surface{nullptr};
    ZonesKV* side = nullptr;
};

}  // namespace

TEST_F(ZoneDrawing, EachZoneIsABandOfFacesInTheJobsOrigin)
{
    side->DrawGeometry(*alignment, 1, 1);
    const Zone* inner = side->getZoneByPriority(0);
    const Zone* outer = side->getZoneByPriority(1);
    ASSERT_NE(inner->getNDCkey(), 0);
    EXPECT_EQ(inner->GetClrIndex(), 33);
    EXPECT_EQ(outer->GetClrIndex(), 34);

    const auto shells = Shells(inner);
    ASSERT_EQ(shells.size(), 1u);
    // Section lines every 5 m from 0 to 100: 20 faces of four corners.
    ASSERT_EQ(shells[0].faces().size(), 20u * 5u);
    EXPECT_EQ(std::vector<int>(shells[0].faces().begin(), shells[0].faces().begin() + 5),
              std::vector<int>({4, 0, 1, 2, 3}));
    // The first face: inner and outer edge at station 0, then at 5, less
    // the origin; the right side's inner zone falls 2 % over 3.5 m.
    const auto& p = shells[0].points;
    ASSERT_EQ(p.size(), 80u);
    EXPECT_NEAR(p[0].x, 0.0, 1e-4);
    EXPECT_NEAR(p[1].x, 3.5, 1e-4);
    EXPECT_NEAR(p[1].y, 0.0, 1e-4);
    EXPECT_NEAR(p[2].y, 5.0, 1e-4);
    EXPECT_NEAR(p[0].z, 90.0, 1e-4);
    EXPECT_NEAR(p[1].z, 90.0 - 0.07, 1e-4);
    EXPECT_EQ(Shells(outer).size(), 1u);

    // Drawn again without elevations: the same band, flat, nothing doubled.
    side->DrawGeometry(*alignment, 0, 0);
    const auto flat = Shells(inner);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_TRUE(std::all_of(flat[0].points.begin(), flat[0].points.end(),
                            [](const nvgraphics::Point3& q) { return q.z == 0.0f; }));
}

// Along a chain of job points the band follows the arc in steps and needs
// only the end of a straight piece.
TEST_F(ZoneDrawing, AChainIsFollowedPieceByPiece)
{
    ASSERT_EQ(project.store_point(L"A", 1000.0, 2000.0, 0.0), 1);
    ASSERT_EQ(project.store_point(L"B", 1010.0, 2010.0, 0.0), 1);
    ASSERT_EQ(project.store_point(L"C", 1000.0, 2020.0, 0.0), 1);
    ASSERT_EQ(project.store_point(L"D", 970.0, 2020.0, 0.0), 1);
    CgPointKV* middle = TheLXDoc().FindPoint(L"B");
    ASSERT_NE(middle, nullptr);
    middle->setPointGeometry(2);  // the middle of an arc
    while (!alignment->Elements()->IsEmpty())
        delete alignment->Elements()->RemoveHead();
    auto* chain = new ChainKV(alignment->getCoordGeoms().First());
    chain->OnEndElement(L"A B C D");
    alignment->Elements()->AddTail(chain);
    const double arc = 10.0 * fixture::kPi;
    alignment->setLength(arc + 30.0);
    for (POSITION pos = side->zone().GetHeadPosition(); pos;)
        side->zone().GetNext(pos)->setStaEnd(60.0);

    side->DrawGeometry(*alignment, 0, 1);
    const auto shells = Shells(side->getZoneByPriority(0));
    ASSERT_EQ(shells.size(), 1u);
    // Lines at 0, every 5 m on the arc up to 30, at its end, then at the
    // zone's end on the straight: nine lines, eight faces.
    ASSERT_EQ(shells[0].faces().size(), 8u * 5u);
    // The last line: 3.5 m right of the southward straight, at station 60.
    const auto& p = shells[0].points;
    const double along = 60.0 - arc;
    EXPECT_NEAR(p[p.size() - 2].x, 20.0 - 3.5, 1e-3);
    EXPECT_NEAR(p[p.size() - 2].y, -along, 1e-3);
}

// The template section, a section surface and the grade line's profile are
// drawn in views of offset or station against height: what is drawn sits at
// those values, whatever the map's origin (here (2000, 1000, 10)).
TEST_F(ZoneDrawing, SectionAndProfileViewsAreNotShiftedByTheMapsOrigin)
{
    NDCModel* model = NDCModel::Get();
    ASSERT_TRUE(model->IsOriginSet());
    const double originX = model->GetOriginX(), originY = model->GetOriginY();
    nvgraphics::GraphicsDatabase& db = *model->GetDatabase();
    auto drawn = [&](const char* name, auto draw) {
        const nvgraphics::Key key = db.OpenSegment(name);
        draw();
        db.CloseSegment();
        std::vector<nvgraphics::Point3> points;
        for (const nvgraphics::Geometry& g : db.GeometryOf(key))
            if (g.kind == nvgraphics::GeometryKind::Polyline)
                points.insert(points.end(), g.points.begin(), g.points.end());
        return points;
    };
    auto has = [](const std::vector<nvgraphics::Point3>& points, double x, double y) {
        return std::any_of(points.begin(), points.end(), [&](const nvgraphics::Point3& p) {
            return std::fabs(p.x - x) < 1e-3 && std::fabs(p.y - y) < 1e-3;
        });
    };

    // Base 100, factor 2: from (0, 100) to the zones' outer edges, 2 % over
    // 3.5 m and 4 % over 1 m more.
    const auto section = drawn("?project/section", [&] { side->DrawSection(StaInternal(10.0), 100.0, 2.0, 1); });
    ASSERT_FALSE(section.empty());
    EXPECT_TRUE(has(section, 0.0, 100.0));
    EXPECT_TRUE(has(section, 3.5, 199.86));
    EXPECT_TRUE(has(section, 4.5, 199.78));

    CrossSectSurfKV surfaceSection(nullptr);
    auto* pairs = new PntList2D(&surfaceSection);
    surfaceSection.getPntList2D().AddTail(pairs);
    for (double v : {-4.5, 99.89, 0.0, 100.0, 3.5, 99.93})
        pairs->getCollection().Add(v);
    const auto surfaceLines = drawn("?project/surface-section", [&] { surfaceSection.DrawSection(1.0); });
    EXPECT_TRUE(has(surfaceLines, -4.5, 99.89));
    EXPECT_TRUE(has(surfaceLines, 3.5, 99.93));

    ProfAlignKV* grade = ZonesKV::GradeLineOf(*alignment);
    ASSERT_NE(grade, nullptr);
    const auto profile = drawn("?project/profile", [&] { grade->DrawProfileView(1.0); });
    EXPECT_TRUE(has(profile, 0.0, 100.0));
    EXPECT_TRUE(has(profile, 100.0, 100.0));

    // Nothing of these views moved the map's origin.
    EXPECT_DOUBLE_EQ(model->GetOriginX(), originX);
    EXPECT_DOUBLE_EQ(model->GetOriginY(), originY);
}
