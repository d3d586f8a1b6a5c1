// The project's figures: the figure table beside the point table is created
// when missing, written node by node and loaded back into the same figures.
#include <gtest/gtest.h>

#include "../../nvtools/support/TempDir.h"
#include "../project/ProjectTestApp.h"
#include "app/figures/Figures.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"

namespace {

CString W(const std::string& s) { return CString::FromUtf8(s); }

// SetUp registers the store but opens no table, so that a test can also see what happens without
// one. The others call BindPoints first.
class Figures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        app.points = &store;
    }
    // Puts a fresh point collection into the store and loads it from Job1.dbf. Called a second
    // time in a test, it stands for opening the project again, with the points read from the
    // table.
    void BindPoints()
    {
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        ASSERT_EQ(group->OpenDatabase(W(dir.file("Job1.dbf"))), 1);
        group->LoadAllPoints();
    }
    void Store(const wchar_t* name, double n, double e)
    {
        Pnt p;
        p.SetIdTxt(name);
        p.northing = n;
        p.easting = e;
        p.elevation = 0.0;
        ASSERT_EQ(store.StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
    }
    Pnt Stored(const wchar_t* name)
    {
        Pnt p;
        store.ReadPoint(&p, name);
        return p;
    }

    TempDir dir;
    ProjectTestApp app;
    CSvPnts store;
};

TEST_F(Figures, TableIsCreatedBesideThePointTableAndFiguresComeBack)
{
    BindPoints();
    for (int i = 1; i <= 6; ++i)
        Store(CString(std::to_wstring(i).c_str()), 100.0 * i, 50.0 * i);

    {
        CFigures figures;
        ASSERT_EQ(figures.Open(&store), 1);
        // The name comes from the point table: Job1.dbf leads to Job1_figures.dbf in the same
        // directory. Opening is enough to create it, before any figure exists.
        EXPECT_TRUE(TempDir::exists(dir.file("Job1_figures.dbf")));
        EXPECT_EQ(figures.GetFigureCount(), 0);

        Pnt p1 = Stored(L"1"), p2 = Stored(L"2"), p3 = Stored(L"3");
        FigInfo* fence = figures.AddPoint(&p1, 2332, nullptr, nullptr, 0, 0);
        ASSERT_NE(fence, nullptr);
        EXPECT_EQ(fence->num, 1);
        EXPECT_EQ(figures.AddPoint(&p2, 2332, nullptr, fence, 0, 0), fence);
        // The same point twice in a row is refused.
        EXPECT_EQ(figures.AddPoint(&p2, 2332, nullptr, fence, 0, 0), fence);
        figures.AddPoint(&p3, 2334, nullptr, fence, 0, 0);
        // Four points were offered, but the repeated second one added no node.
        EXPECT_EQ(figures.CountNodes(fence), 3);

        Pnt p4 = Stored(L"4"), p5 = Stored(L"5");
        FigInfo* kerb = figures.AddPoint(&p4, 2333, nullptr, nullptr, 0, 0);
        ASSERT_NE(kerb, nullptr);
        EXPECT_EQ(kerb->num, 2);
        figures.AddPoint(&p5, 2333, nullptr, kerb, 0, 0);
        EXPECT_EQ(figures.AddPoint(&p1, 0, nullptr, kerb, 0, 0), nullptr);
    }

    // A reopened project: the point store is bound again, the figures are
    // read from the table.
    BindPoints();
    // The first CFigures has been destroyed by now, so what is found here came from the table and
    // not from memory.
    CFigures figures;
    ASSERT_EQ(figures.Open(&store), 1);
    ASSERT_EQ(figures.GetFigureCount(), 2);
    FigInfo* fence = figures.FindFigure(1);
    FigInfo* kerb = figures.FindFigure(2);
    ASSERT_TRUE(fence && kerb);
    ASSERT_EQ(figures.CountNodes(fence), 3);
    // The count field is filled on loading too and has to agree with the nodes that CountNodes
    // finds.
    EXPECT_EQ(fence->count, 3);
    SegmentPnt* node = fence->first;
    EXPECT_EQ(node->pnt.GetIdTxt(), CString(L"1"));
    EXPECT_EQ(node->num, 1);
    EXPECT_EQ(node->next->pnt.GetIdTxt(), CString(L"2"));
    EXPECT_EQ(node->next->next->type, SegmentPnt::kArc3Point);
    // Point 2 was stored at northing 100 * 2 = 200, so a loaded node carries its point's
    // coordinates and not just its name.
    EXPECT_DOUBLE_EQ(node->next->pnt.northing, 200.0);
    EXPECT_EQ(figures.GetLastNode(kerb)->type, SegmentPnt::kSpline);
    // Points on curve nodes are marked as curve points.
    EXPECT_EQ(store.FindPoint(L"3")->getPointGeometry(), 2);
    EXPECT_EQ(store.FindPoint(L"1")->getPointGeometry(), 1);

    // Numbers 1 and 2 were loaded from the table and count as taken, so the search from 1 gives 3.
    EXPECT_EQ(figures.GetNextFigureNumber(1), 3);
    figures.SetActiveFigure(2);
    EXPECT_EQ(figures.GetActiveFigure(), kerb);
    // No figure has number 0, so this clears the active figure.
    figures.SetActiveFigure(0);
    EXPECT_EQ(figures.GetActiveFigure(), nullptr);
}

TEST_F(Figures, NodesOfDeletedPointsAreLeftOutWhenLoading)
{
    BindPoints();
    Store(L"A", 1.0, 1.0);
    Store(L"B", 2.0, 2.0);
    Store(L"C", 3.0, 3.0);
    {
        CFigures figures;
        ASSERT_EQ(figures.Open(&store), 1);
        Pnt a = Stored(L"A"), b = Stored(L"B"), c = Stored(L"C");
        FigInfo* f = figures.AddPoint(&a, 2332, nullptr, nullptr, 0, 0);
        figures.AddPoint(&b, 2332, nullptr, f, 0, 0);
        figures.AddPoint(&c, 2332, nullptr, f, 0, 0);
    }
    // The point goes after the CFigures is closed, so no figure hears of it and the table still
    // holds the node on B. The loader has to notice that the point is missing.
    ASSERT_EQ(store.DeletePoint(store.FindPoint(L"B"), 0), 1);
    CFigures figures;
    ASSERT_EQ(figures.Open(&store), 1);
    ASSERT_EQ(figures.GetFigureCount(), 1);
    FigInfo* f = figures.GetFirstFigure();
    // The figure stays one piece with A joined to C. That differs from RemovePoint, which cuts a
    // figure at the removed point.
    ASSERT_EQ(figures.CountNodes(f), 2);
    EXPECT_EQ(f->first->next->pnt.GetIdTxt(), CString(L"C"));
}

TEST_F(Figures, NoPointTableNoFigureTable)
{
    CFigures figures;
    EXPECT_EQ(figures.Open(nullptr), 0);
    // The store exists but has no point collection, so there is no table name to derive the figure
    // table from. The object remains usable and reports no figures.
    EXPECT_EQ(figures.Open(&store), 0);
    EXPECT_EQ(figures.GetFigureCount(), 0);
}

}  // namespace

// A figure is shown or hidden by its nodes' flag; without a figure nothing
// changes.
TEST_F(Figures, NodeVisibilityFollowsTheNegatedFlag)
{
    BindPoints();
    Store(L"1", 100.0, 50.0);
    Store(L"2", 200.0, 60.0);
    CFigures figures;
    ASSERT_EQ(figures.Open(&store), 1);
    Pnt p1 = Stored(L"1"), p2 = Stored(L"2");
    FigInfo* fence = figures.AddPoint(&p1, 2332, nullptr, nullptr, 0, 0);
    ASSERT_NE(fence, nullptr);
    figures.AddPoint(&p2, 2332, nullptr, fence, 0, 0);

    // The value is taken beforehand because the test cares that a null figure changes nothing, not
    // what the value is.
    const int before = figures.loadAny();
    figures.SetNodeVisible(nullptr, 1);
    EXPECT_EQ(figures.loadAny(), before);
    figures.SetNodeVisible(fence, 1);
    // The stored flag is the opposite of the argument: 1 gives 0 here, and 0 gives 1 below.
    // Passing the argument straight through would turn both around.
    EXPECT_EQ(figures.markersVisible(), 0);
    figures.SetNodeVisible(fence, 0);
    EXPECT_EQ(figures.markersVisible(), 1);
    EXPECT_EQ(figures.CountNodes(fence), 2);
}
