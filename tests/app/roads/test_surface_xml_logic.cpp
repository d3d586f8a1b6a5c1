// The face edges of a LandXML surface that the surface library's own
// triangulation lacks, found against the rings the library really gives.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "app/roads/SurfaceXmlLogic.h"
#include "kits/CProgressWnd.h"
#include "model/Definition.h"
#include "nvsurface/nvsurface.h"

namespace {

struct Corner {
    int id;
    double x, y, z;
};

// The square's corners with identifiers that share their low 16 bits in
// pairs: 5 and 65541, 7 and 65543.
const Corner kSquare[4] = {{5, 0, 0, 1.0}, {65541, 10, 0, 2.0}, {7, 10, 10, 3.5}, {65543, 0, 10, 2.5}};

using Edge = std::pair<int, int>;
Edge Sorted(int a, int b) { return a < b ? Edge{a, b} : Edge{b, a}; }

// The library's triangulation of the square and a logic matched to it.
struct Library : ::testing::Test {
    void SetUp() override
    {
        dmLoadDm("");
        ASSERT_EQ(dmAddListStart("square"), 1);
        for (const Corner& c : kSquare) {
            dmAddListPnt(c.x, c.y, c.z);
            logic.AddPoint(c.id, c.x, c.y, c.z);
        }
        ASSERT_EQ(dmAddListEnd(), 1);
        ASSERT_TRUE(dmCallTri());
        x.resize(4), y.resize(4), z.resize(4), ends.resize(4);
        ASSERT_TRUE(dmGetPointsCurrentSurface(4, &count, x.data(), y.data(), z.data(), rings, ends.data()));
        ASSERT_EQ(count, 4);
        ASSERT_EQ(logic.MatchLibraryPoints(count, x.data(), y.data(), z.data()), 1);
        ASSERT_EQ(logic.AddTriangulationEdges(count, rings, ends.data(), nullptr), 1);
        // Which diagonal the library drew, by identifiers.
        std::set<Edge> edges;
        unsigned long start = 0;
        for (int j = 0; j < count; ++j) {
            for (unsigned long k = start; k < ends[j]; ++k)
                edges.insert(Sorted(logic.PointAtVertex(j)->id, logic.PointAtVertex(static_cast<int>(rings[k]))->id));
            start = ends[j];
        }
        libraryDiagonalAC = edges.count(Sorted(5, 7)) != 0;
        ASSERT_NE(libraryDiagonalAC, edges.count(Sorted(65541, 65543)) != 0) << "one diagonal, not both";
    }
    void TearDown() override { dmLoadDm(""); }
    // The definition's faces: the square split by the diagonal a-c.
    void Faces(Definition& definition, const std::vector<std::array<int, 3>>& faces)
    {
        auto* list = new ::Faces;
        definition.Faces().SetAt(L"F", list);
        for (const auto& f : faces) {
            auto* face = new F;
            for (int id : f)
                face->Add(static_cast<UINT>(id));
            list->Flist().AddTail(face);
        }
    }

    CSurfaceXmlLogic logic;
    int count = 0;
    std::vector<double> x, y, z;
    std::vector<unsigned long> rings, ends;
    bool libraryDiagonalAC = false;
};

}  // namespace

TEST_F(Library, FacesOfTheLibrarysOwnTrianglesAreComplete)
{
    Definition definition(nullptr);
    if (libraryDiagonalAC)
        Faces(definition, {{5, 65541, 7}, {5, 7, 65543}});
    else
        Faces(definition, {{5, 65541, 65543}, {65541, 7, 65543}});
    EXPECT_EQ(logic.CollectMissingEdges(&definition, nullptr), 0);
}

TEST_F(Library, TheOtherDiagonalIsMissingOnceAndItsBucketMatesDoNotHideIt)
{
    // The definition splits the square the other way: both of its faces
    // hold that diagonal, which shares its index list with edges the
    // library has (5-65541 and 5-65543 for 5-7; 5-65541 and 5-65543 under
    // 65541 for 65541-65543) and still counts as missing, once.
    Definition definition(nullptr);
    Edge want;
    if (libraryDiagonalAC) {
        Faces(definition, {{5, 65541, 65543}, {65541, 7, 65543}});
        want = Sorted(65541, 65543);
    } else {
        Faces(definition, {{5, 65541, 7}, {5, 7, 65543}});
        want = Sorted(5, 7);
    }
    ASSERT_EQ(logic.CollectMissingEdges(&definition, nullptr), 1);
    const CLinePtr* edge = logic.GetMissingEdge(0);
    EXPECT_EQ(Edge(edge->first->id, edge->second->id), want);
    // Its ends carry exactly the coordinates handed to the library.
    EXPECT_EQ(edge->first->x, logic.PointById(want.first)->x);
    EXPECT_EQ(edge->second->y, logic.PointById(want.second)->y);
}

TEST_F(Library, AFaceNamingAnUnknownPointIsSkipped)
{
    Definition definition(nullptr);
    Faces(definition, {{5, 65541, 999}, {999, 1000, 7}});
    // 5-65541 is the library's; the edges with 999 or 1000 have no points.
    EXPECT_EQ(logic.CollectMissingEdges(&definition, nullptr), 0);
}

TEST(LinePtrCollection, IdentifiersSharingTheirLowBitsNeverMatch)
{
    CPointDouble a(5, -1, 0, 0, 0), b(65541, -1, 1, 0, 0), c(7, -1, 0, 1, 0);
    CLinePtrCollection edges;
    // Only b-c has both its points.
    edges.AddTriangle(&b, &c, nullptr);
    EXPECT_EQ(edges.GetCount(), 1);
    EXPECT_TRUE(edges.Contains(7, 65541));
    EXPECT_TRUE(edges.Contains(65541, 7));
    EXPECT_FALSE(edges.Contains(5, 7));
    edges.AddTriangle(&a, &b, &c);
    // a-b and c-a are new; b-c is held already.
    EXPECT_EQ(edges.GetCount(), 3);
    EXPECT_TRUE(edges.Contains(5, 7));
    EXPECT_EQ(edges.GetAt(1)->first->id, 5);  // the smaller identifier first
    EXPECT_TRUE(edges.GetAt(1)->Joins(65541, 5));
}

TEST_F(Library, CancellingLeavesNoMissingEdges)
{
    // The surveyor pressed Cancel in the progress window.
    CProgressWnd progress;
    progress.m_bCancelled = TRUE;
    Definition definition(nullptr);
    if (libraryDiagonalAC)
        Faces(definition, {{5, 65541, 65543}, {65541, 7, 65543}});
    else
        Faces(definition, {{5, 65541, 7}, {5, 7, 65543}});
    EXPECT_EQ(logic.CollectMissingEdges(&definition, &progress), 0);
    EXPECT_EQ(logic.GetMissingCount(), 0);
    CSurfaceXmlLogic again;
    for (const Corner& c : kSquare)
        again.AddPoint(c.id, c.x, c.y, c.z);
    ASSERT_EQ(again.MatchLibraryPoints(count, x.data(), y.data(), z.data()), 1);
    EXPECT_EQ(again.AddTriangulationEdges(count, rings, ends.data(), &progress), 0);
}
