// The select-line bar: a figure segment or a line between points handed
// back as a temporary figure of two or three nodes; a figure's last node, a
// cancel and reversing by points.
#include <vector>

#include "ProjectFrame.h"
#include "app/figures/Figures.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/SelectLineToolbar.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"

using kv::ui::test::WindowDriver;

namespace {

struct SelectLineTest : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(project.store_point(L"A", 100.0, 100.0, 0.0), 1);
        ASSERT_EQ(project.store_point(L"B", 100.0, 120.0, 0.0), 1);
        ASSERT_EQ(project.store_point(L"C", 110.0, 110.0, 0.0), 1);
        ASSERT_EQ(project.store_point(L"O", 100.0, 110.0, 0.0), 1);
        frame()->SetUIMode(3);
        frame()->SetCmdMenu();
        session().idle();
    }
    Pnt pnt(const wchar_t* name)
    {
        Pnt p;
        project.store()->FindPoint(name)->getPnt(&p);
        return p;
    }
    // Nodes by (point, linework command).
    FigInfo* figure(std::initializer_list<std::pair<const wchar_t*, int>> nodes)
    {
        CFigures* figures = app().GetFigures();
        FigInfo* fig = nullptr;
        for (auto [name, command] : nodes) {
            const Pnt p = pnt(name);
            fig = figures->AddPoint(&p, command, nullptr, fig, 0, 0);
        }
        return fig;
    }
    CSelectLineToolbar* open()
    {
        frame()->ShowSelectLineToolbar(1, nullptr, 0);
        session().idle();
        return frame()->GetSelectLineToolbar();
    }
    std::vector<int> types(const FigInfo* fig)
    {
        std::vector<int> out;
        for (const SegmentPnt* n = fig ? fig->first : nullptr; n; n = n->next)
            out.push_back(n->type);
        return out;
    }
};

}  // namespace

TEST_F(SelectLineTest, ASegmentIsHandedBackAsATemporaryFigureOfTwoOrThreeNodes)
{
    FigInfo* line = figure({{L"A", 2332}, {L"C", 2332}, {L"B", 2332}});
    FigInfo* arc = figure({{L"A", 2332}, {L"O", 2336}, {L"B", 2332}});
    ASSERT_TRUE(line && arc);
    struct Case {
        FigInfo* fig;
        std::vector<int> expected;
        const wchar_t* ends;
    };
    for (const Case& c : {Case{line, {0, 0}, L"From A to C"}, Case{arc, {0, 1, 0}, L"From A to B"}}) {
        CSelectLineToolbar* bar = open();
        EXPECT_EQ(frame()->GetUIMode(), 10);
        WindowDriver d(session(), bar->m_hWnd);
        d.choose(1246, CString(CLoadStr(32052)));
        EXPECT_EQ(bar->GetKind(), 2);
        EXPECT_FALSE(d.is_enabled(1481));
        frame()->OnMapFigureSelected(c.fig->first);
        EXPECT_EQ(bar->IsDrawn(), 1);
        EXPECT_NE(bar->GetDescription().Find(c.ends), -1) << bar->GetDescription().ToUtf8();
        session().idle();
        d.click(1481);
        EXPECT_EQ(frame()->GetUIMode(), 3);
        FigInfo* handed = bar->GetSelectedFigure();
        ASSERT_NE(handed, nullptr);
        EXPECT_NE(handed, c.fig);
        EXPECT_EQ(types(handed), c.expected);
        EXPECT_EQ(handed->first->pnt.GetIdTxt(), L"A");
    }

    // The last node starts no segment: nothing to accept.
    CSelectLineToolbar* bar = open();
    frame()->OnMapFigureSelected(line->first->next->next);
    EXPECT_EQ(bar->IsDrawn(), 0);
    EXPECT_NE(bar->GetDescription().Find(CString(CLoadStr(32081)).Mid(1)), -1);
    bar->OnAccept();
    EXPECT_EQ(frame()->GetUIMode(), 10);
    bar->OnCancelSelect();
    EXPECT_EQ(bar->GetSelectedFigure(), nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 3);
}

TEST_F(SelectLineTest, ByPointsALineHasTwoNodesAndAThreePointArcAMiddleNode)
{
    CSelectLineToolbar* bar = open();
    WindowDriver d(session(), bar->m_hWnd);
    d.choose(1246, CString(CLoadStr(32053)));
    d.choose(2804, CString(CLoadStr(32054)));
    EXPECT_FALSE(d.is_enabled(2949));
    d.type(2939, L"A");
    d.type(2947, L"B");
    d.press(VK_RETURN);
    EXPECT_EQ(bar->IsDrawn(), 1);
    session().idle();
    d.click(1983);  // reverse swaps the two names
    EXPECT_EQ(d.text(2939), L"B");
    EXPECT_EQ(d.text(2947), L"A");
    session().idle();
    d.click(1481);
    ASSERT_NE(bar->GetSelectedFigure(), nullptr);
    EXPECT_EQ(types(bar->GetSelectedFigure()), (std::vector<int>{0, 0}));
    EXPECT_EQ(bar->GetSelectedFigure()->first->pnt.GetIdTxt(), L"B");

    // The kind and arc type are kept for the next use.
    bar = open();
    EXPECT_EQ(bar->GetKind(), 3);
    d.choose(2804, CString(CLoadStr(32057)));
    EXPECT_TRUE(d.is_enabled(2949));
    d.type(2939, L"A");
    d.type(2947, L"B");
    d.type(2949, L"C");
    d.press(VK_RETURN);
    session().idle();
    d.click(1481);
    EXPECT_EQ(types(bar->GetSelectedFigure()), (std::vector<int>{0, 3, 0}));

    // About the centre O: the quarter circle clockwise from C (north of O)
    // to B (east of O) is the smaller arc; counter-clockwise the larger.
    for (auto [text, middle] : {std::pair{32055u, 1}, std::pair{32056u, 2}}) {
        bar = open();
        d.choose(2804, CString(CLoadStr(text)));
        EXPECT_EQ(d.text(2948), CString(CLoadStr(32074)));
        d.type(2939, L"C");
        d.type(2947, L"B");
        d.type(2949, L"O");
        d.press(VK_RETURN);
        session().idle();
        d.click(1481);
        EXPECT_EQ(types(bar->GetSelectedFigure()), (std::vector<int>{0, middle, 0})) << text;
    }
}
