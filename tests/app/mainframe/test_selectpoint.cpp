// The select-point bar: a point named by typing, by a tap on the map or by a
// foreign point stored first, handed back to a callback or an entry field,
// a cancel that leaves the map as it was, and the fields in the job's
// coordinate order.
#include <string>
#include <vector>

#include "ProjectFrame.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SelectPointToolbar.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/mapview/NDCView.h"
#include "app/points/CgPointDBFDlg.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "ui/CEditEx.h"
#include "model/Object.h"
#include "kits/KitsDriver.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

struct Handed {
    int code;
    CgPointKV* point;
};
std::vector<Handed> g_handed;

// The requester closes the bar as every caller does.
void Requester(int code, CgPointKV* point)
{
    g_handed.push_back({code, point});
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
}

struct SelectPointTest : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        g_handed.clear();
        ASSERT_EQ(project.store_point(L"P1", 100.0, 200.0, 10.0, L"FENCE"), 1);
        ASSERT_EQ(project.store_point(L"P2", 110.0, 210.0, 11.0), 1);
        frame()->SetUIMode(3);
        frame()->SetCmdMenu();
        session().idle();
    }
    CSelectPointToolbar* open(const wchar_t* text, SelectPointCallback callback, int storeOffer = 1,
                              CEditEx* entry = nullptr)
    {
        CSelectPointToolbar* bar = frame()->ActivateSelectPointTool(1, L"Backsight", text, callback, storeOffer, entry);
        session().idle();
        return bar;
    }
    bool accept_enabled(CSelectPointToolbar* bar)
    {
        session().idle();
        return WindowDriver(session(), bar->m_hWnd).is_enabled(1);
    }
};

}  // namespace

TEST_F(SelectPointTest, ATypedNameShowsThePointAndAnUnknownNameKeepsTheLastOne)
{
    CSelectPointToolbar* bar = open(L"", &Requester);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 9);
    EXPECT_EQ(app().GetNDCView()->GetHudMessage(), L"Backsight");
    EXPECT_FALSE(accept_enabled(bar));

    WindowDriver d(session(), bar->m_hWnd);
    d.type(1619, L"P1");
    ASSERT_NE(bar->GetSelectedPoint(), nullptr);
    EXPECT_EQ(bar->GetSelectedPoint()->getName(), L"P1");
    EXPECT_EQ(d.text(2872), L"FENCE");
    EXPECT_FALSE(d.text(2869).IsEmpty());
    EXPECT_TRUE(accept_enabled(bar));

    // On the way to another name the fields go blank, the point stays.
    d.type(1619, L"P9");
    EXPECT_TRUE(d.text(2869).IsEmpty());
    EXPECT_TRUE(d.text(2872).IsEmpty());
    EXPECT_EQ(bar->GetSelectedPoint()->getName(), L"P1");

    d.type(1619, L"P2");
    d.click(1);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].code, 2382);
    ASSERT_NE(g_handed[0].point, nullptr);
    EXPECT_EQ(g_handed[0].point->getName(), L"P2");
    EXPECT_EQ(frame()->GetUIMode(), 3);
    EXPECT_TRUE(app().GetNDCView()->GetHudMessage().IsEmpty());
}

TEST_F(SelectPointTest, AMapTapWithAcceptAtOnceHandsThePointBackInOneStep)
{
    CSelectPointToolbar* bar = open(L"", &Requester);
    WindowDriver(session(), bar->m_hWnd).check(1402, true);
    EXPECT_EQ(bar->GetAcceptAtOnce(), 1);
    frame()->OnMapObjectSelected(static_cast<Object*>(project.store()->FindPoint(L"P2")), 0);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].code, 2382);
    EXPECT_EQ(g_handed[0].point, project.store()->FindPoint(L"P2"));

    // The flag is kept for the next selection.
    bar = open(L"", &Requester);
    EXPECT_EQ(bar->GetAcceptAtOnce(), 1);
    bar->SetAcceptAtOnce(0);
    frame()->OnMapObjectSelected(static_cast<Object*>(project.store()->FindPoint(L"P1")), 0);
    EXPECT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(bar->GetIdText(), L"P1");
    bar->OnCancelSelect();
}

TEST_F(SelectPointTest, AForeignPointRefusedForStoringIsDropped)
{
    CSelectPointToolbar* bar = open(L"P1", &Requester);
    ASSERT_NE(bar->GetSelectedPoint(), nullptr);
    CgPointKV foreign(nullptr);
    foreign.setName(L"X1");
    foreign.setNorthing(1.0);
    foreign.setEasting(2.0);
    CString asked;
    session().on<CPrompt>([&](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    frame()->OnMapObjectSelected(static_cast<Object*>(&foreign), 0);
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(asked, CString(CLoadStr(23812)));
    EXPECT_EQ(bar->GetSelectedPoint(), nullptr);
    EXPECT_TRUE(bar->GetIdText().IsEmpty());

    // Without the store offer the point is taken as it is.
    bar->OnCancelSelect();
    bar = open(L"", &Requester, 0);
    frame()->OnMapObjectSelected(static_cast<Object*>(&foreign), 0);
    EXPECT_EQ(bar->GetSelectedPoint(), &foreign);
    bar->OnCancelSelect();
}

TEST_F(SelectPointTest, CancelTellsTheCallbackAndLeavesTheMapAsItWas)
{
    CViewControlDlg* control = frame()->GetViewControlDlg();
    ASSERT_NE(control, nullptr);
    control->SetMapColors(0);
    CSelectPointToolbar* bar = open(L"P1", &Requester);
    EXPECT_EQ(control->GetMapColors(), 1);
    EXPECT_TRUE(accept_enabled(bar));
    WindowDriver(session(), bar->m_hWnd).click(52);
    ASSERT_EQ(g_handed.size(), 1u);
    EXPECT_EQ(g_handed[0].code, 2472);
    EXPECT_EQ(g_handed[0].point, nullptr);
    EXPECT_EQ(control->GetMapColors(), 0);
    EXPECT_TRUE(app().GetNDCView()->GetHudMessage().IsEmpty());
    EXPECT_EQ(frame()->GetUIMode(), 3);
}

TEST_F(SelectPointTest, ARequestingEntryGetsTheNameOrItsOwnTextBack)
{
    CEditEx edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), frame(), 4242));
    edit.Init(8, frame());
    edit.SetWindowText(L"OLD");

    CSelectPointToolbar* bar = open(L"OLD", nullptr, 1, &edit);
    bar->OnCancelSelect();
    session().pump();
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"OLD");
    EXPECT_EQ(frame()->GetUIMode(), 3);

    bar = open(L"", nullptr, 1, &edit);
    WindowDriver d(session(), bar->m_hWnd);
    d.type(1619, L"P2");
    session().idle();
    d.click(1);
    session().pump();
    edit.GetWindowText(text);
    EXPECT_EQ(text, L"P2");
    EXPECT_EQ(edit.GetPoint(), project.store()->FindPoint(L"P2"));
    edit.DestroyWindow();
}

TEST_F(SelectPointTest, APointFromTheListOrANewPointIsSelectedOrHandedBackAtOnce)
{
    enum Source { List, New };
    struct Case {
        Source source;
        bool chosen;  // false: the browser or the store dialog is left
        int acceptAtOnce;
    };
    const Case cases[] = {
        {List, true, 0}, {List, true, 1}, {List, false, 0}, {New, true, 0}, {New, true, 1}, {New, false, 1},
    };
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source == List ? "list " : "new ") + std::to_string(c.chosen) + std::to_string(c.acceptAtOnce));
        g_handed.clear();
        CSelectPointToolbar* bar = open(L"P1", &Requester);
        bar->SetAcceptAtOnce(c.acceptAtOnce);
        CString expected = L"P1";
        if (c.source == List) {
            session().on<CCgPointDBFDlg>([&](WindowDriver& d) {
                auto* browser = dynamic_cast<CCgPointDBFDlg*>(d.wnd());
                if (c.chosen) {
                    expected = browser->GetGrid().GetItemText(2, 0);
                    kv::kits::test::double_click_cell(session(), browser->GetGrid(), 2, 1);
                } else {
                    d.click(IDCANCEL);
                }
            });
            WindowDriver(session(), bar->m_hWnd).click(1158);
        } else {
            const CString name = CString(L"N") + CString(std::to_wstring(++stored).c_str());
            session().on<CDlgEditPnts>([&](WindowDriver& d) {
                if (c.chosen) {
                    d.type(CDlgEditPnts::IDC_EP_ID, name);
                    d.type(CDlgEditPnts::IDC_EP_COORD0, L"150");
                    d.type(CDlgEditPnts::IDC_EP_COORD1, L"250");
                    d.click(IDOK);
                } else {
                    d.click(IDCANCEL);
                }
            });
            WindowDriver(session(), bar->m_hWnd).click(2807);
            if (c.chosen) {
                expected = name;
                ASSERT_NE(project.store()->FindPoint(name), nullptr);
            }
        }
        session().idle();
        EXPECT_EQ(session().pending_handlers(), 0u);
        CgPoint* point = project.store()->FindPoint(expected);
        ASSERT_NE(point, nullptr) << std::wstring(expected.GetString());
        if (c.chosen && c.acceptAtOnce) {
            ASSERT_EQ(g_handed.size(), 1u);
            EXPECT_EQ(g_handed[0].code, 2382);
            EXPECT_EQ(g_handed[0].point, point);
        } else {
            // Selected and waiting for accept; a left dialog changes nothing.
            EXPECT_TRUE(g_handed.empty());
            EXPECT_EQ(bar->GetIdText(), expected);
            EXPECT_EQ(bar->GetSelectedPoint(), point);
            EXPECT_TRUE(accept_enabled(bar));
            bar->OnCancelSelect();
        }
    }
}

TEST_F(SelectPointTest, TheFieldsAreNamedAndFilledInTheJobsCoordinateOrder)
{
    CSurveyUtility* util = app().GetSurveyUtility();
    ASSERT_NE(util, nullptr);
    const int order = util->GetCoordinateOrder();
    // P1 stands at N 100, E 200.
    const struct {
        int order;
        const wchar_t* labels[3];
        const wchar_t* first;
    } cases[] = {{1, {L"North:", L"East:", L"Elev:"}, L"100"},
                 {2, {L"East:", L"North:", L"Elev:"}, L"200"},
                 {3, {L"X:", L"Y:", L"Z:"}, L"200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        util->SetCoordinateOrder(c.order);
        CSelectPointToolbar* bar = open(L"", &Requester);
        ASSERT_NE(bar, nullptr);
        WindowDriver d(session(), bar->m_hWnd);
        d.type(1619, L"P1");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d.text(2912 + i), CString(c.labels[i])) << i;
        EXPECT_EQ(d.text(2869).Find(c.first), 0) << d.text(2869).ToUtf8();
        d.click(52);
        session().idle();
    }
    util->SetCoordinateOrder(order);
}
