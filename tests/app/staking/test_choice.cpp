// The choice of the point to stake: the nearest point and its ties, the
// station and staked points passed over, the next point in table order with
// its wrap-around, the staking list's order, and the methods without a point.
#include <memory>

#include <gtest/gtest.h>

#include "StakingFixture.h"
#include "app/core/KestrovaDoc.h"
#include "app/project/LXDocKV.h"
#include "app/project/StakingListKV.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/SvPnts.h"
#include "app/totalstation/InstProfDlg.h"
#include "../gnssui/StatusDriver.h"
#include "app/cogo/PointTool.h"
#include "app/gnss/G2.h"
#include "app/mainframe/MainFrame.h"
#include "app/staking/StakeListDlg.h"
#include "app/staking/StkPntDlg.h"

namespace {

struct Choice : kvtest::StakingTest {
    void SetUp() override
    {
        kvtest::StakingTest::SetUp();
        if (HasFatalFailure())
            return;
        // Table order: STN, P1, P2, P3.
        ASSERT_EQ(project.store_point(L"P1", 5100.0, 1100.0, 0.0), 1);
        ASSERT_EQ(project.store_point(L"P2", 5120.0, 1100.0, 0.0), 1);
        ASSERT_EQ(project.store_point(L"P3", 5300.0, 1300.0, 0.0), 1);
    }
    CString Choose(const Pnt* position, const Pnt* last, int nearest, int useList)
    {
        Pnt* out = nullptr;
        const int ok = stk->FindStakePoint(position, last, nearest, useList, 0, &out);
        std::unique_ptr<Pnt> owned(out);
        return ok && out ? out->GetIdTxt() : CString(L"<none>");
    }
    static Pnt Named(const wchar_t* id)
    {
        Pnt p;
        p.SetIdTxt(id);
        return p;
    }
};

TEST_F(Choice, NearestTakesTheFirstOfEqualDistancesAndNeverAStakedPoint)
{
    Pnt rod(1100.0, 5110.0, 0.0);  // 10 from both P1 and P2
    EXPECT_EQ(Choose(&rod, nullptr, 1, 0), CString(L"P1"));
    Pnt p1 = Named(L"P1"), p2 = Named(L"P2");
    TheLXDoc().stakingList().MarkStaked(&p1);
    EXPECT_EQ(Choose(&rod, nullptr, 1, 0), CString(L"P2"));
    TheLXDoc().stakingList().MarkStaked(&p2);
    // The station is passed over only while the instrument stands on it
    // connected; here none is, so it is the nearest point left.
    EXPECT_EQ(Choose(&rod, nullptr, 1, 0), CString(L"STN"));
}

TEST_F(Choice, WithoutAPositionTheStationIsTheStart)
{
    // From the station (E 1000, N 5000) P1 is nearest.
    EXPECT_EQ(Choose(nullptr, nullptr, 1, 0), CString(L"P1"));
    Pnt noPlan(UNSET_VALUE, 5000.0, 0.0);
    EXPECT_EQ(Choose(&noPlan, nullptr, 1, 0), CString(L"P1"));
    app().GetSetupManager()->GetOrientate()->stationPoint = nullptr;
    EXPECT_EQ(Choose(nullptr, nullptr, 1, 0), CString(L"<none>"));
}

TEST_F(Choice, NextInTableOrderWrapsRoundPastTheStation)
{
    Pnt out;
    ASSERT_EQ(stk->NextStakePoint(Named(L"P1"), &out, 0, 0), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"P2"));
    ASSERT_EQ(stk->NextStakePoint(Named(L"P3"), &out, 0, 0), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"P1"));  // STN is the station
    ASSERT_EQ(stk->PreviousStakePoint(Named(L"P1"), &out, 0, 0), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"P3"));
    // From and out may be one record.
    Pnt same = Named(L"P2");
    ASSERT_EQ(stk->NextStakePoint(same, &same, 0, 0), 1);
    EXPECT_EQ(same.GetIdTxt(), CString(L"P3"));
    // The last design point drives the choice without the nearest flag.
    Pnt last = Named(L"P2");
    EXPECT_EQ(Choose(nullptr, &last, 0, 0), CString(L"P3"));
}

// The stakes a run stores (role 8, and role 3 once read back from the job
// file) follow their designs in the table; Next, Previous and the
// proposal after a stake step over them.
TEST_F(Choice, NextAndPreviousNeverStepIntoAStake)
{
    ASSERT_EQ(project.store_point(L"S3", 5300.02, 1300.01, 0.0), 1);
    ASSERT_EQ(project.store_point(L"S1", 5100.01, 1100.02, 0.0), 1);
    CSvPnts* store = app().GetDocument()->GetPointStore();
    store->FindPoint(L"S3")->setRole(8);
    store->FindPoint(L"S1")->setRole(3);
    Pnt out;
    ASSERT_EQ(stk->NextStakePoint(Named(L"P3"), &out, 0, 0), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"P1"));
    ASSERT_EQ(stk->NextStakePoint(Named(L"P2"), &out, 0, 0), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"P3"));
    ASSERT_EQ(stk->PreviousStakePoint(Named(L"P1"), &out, 0, 0), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"P3"));
    ASSERT_EQ(stk->PreviousStakePoint(Named(L"S1"), &out, 0, 0), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"P3"));
    // After the stake of P3 was stored, the next design is proposed.
    Pnt last = Named(L"P3");
    EXPECT_EQ(Choose(nullptr, &last, 0, 0), CString(L"P1"));
    // A role filter asks for what it names.
    ASSERT_EQ(stk->NextStakePoint(Named(L"P3"), &out, 0, 8), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"S3"));
}

TEST_F(Choice, StationAndForeignPointsAreNotStakeable)
{
    EXPECT_EQ(stk->CheckPointStakeable(Named(L"STN"), 0, 0), 0);
    EXPECT_EQ(stk->CheckPointStakeable(Named(L"stn"), 0, 0), 0);
    Pnt drawing = Named(L"P1");
    drawing.status = 2;
    EXPECT_EQ(stk->CheckPointStakeable(drawing, 0, 0), 0);
    EXPECT_EQ(stk->CheckPointStakeable(Named(L"P1"), 0, 0), 1);
    // A staked point only counts as staked when following the list.
    Pnt p1 = Named(L"P1");
    TheLXDoc().stakingList().MarkStaked(&p1);
    EXPECT_EQ(stk->CheckPointStakeable(Named(L"P1"), 0, 0), 1);
    EXPECT_EQ(stk->CheckPointStakeable(Named(L"P1"), 1, 0), 0);
}

// The backsight is staked to check a setup: it is stakeable, stepped to
// and chosen as the nearest; only the station is passed over.
TEST_F(Choice, TheBacksightIsStakedToCheckTheSetup)
{
    COrientate* o = app().GetSetupManager()->GetOrientate();
    o->backsightPoint = project.store()->FindPoint(L"P2");
    EXPECT_EQ(stk->IsSetupPoint(L"p2"), 0);
    EXPECT_EQ(stk->IsSetupPoint(L"stn"), 1);
    EXPECT_EQ(stk->CheckPointStakeable(Named(L"P2"), 0, 1), 1);
    Pnt out;
    ASSERT_EQ(stk->NextStakePoint(Named(L"P1"), &out, 0, 0), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"P2"));
    ASSERT_EQ(stk->PreviousStakePoint(Named(L"P3"), &out, 0, 0), 1);
    EXPECT_EQ(out.GetIdTxt(), CString(L"P2"));
    Pnt rod(1100.0, 5121.0, 0.0);
    EXPECT_EQ(Choose(&rod, nullptr, 1, 0), CString(L"P2"));
    o->backsightPoint = nullptr;
}

TEST_F(Choice, StakingListOrder)
{
    StakingListKV& list = TheLXDoc().stakingList();
    list.AddPoint(project.store()->FindPoint(L"P3"), nullptr);
    list.AddPoint(project.store()->FindPoint(L"P1"), nullptr);
    EXPECT_EQ(Choose(nullptr, nullptr, 0, 1), CString(L"P3"));
    Pnt last = Named(L"P3");
    EXPECT_EQ(Choose(nullptr, &last, 0, 1), CString(L"P1"));
    last = Named(L"P1");
    EXPECT_EQ(Choose(nullptr, &last, 0, 1), CString(L"P3"));  // round again
    list.ClearAll();
}

TEST_F(Choice, MethodsWithoutAPointChooseNone)
{
    for (int type : {4, 5}) {
        stk->SetStakeType(type);
        Pnt* out = nullptr;
        EXPECT_EQ(stk->FindStakePoint(nullptr, nullptr, 1, 0, 0, &out), 1);
        EXPECT_EQ(out, nullptr);
    }
}

}  // namespace

namespace {

TEST_F(Choice, PointStakingNeedsAConnectedInstrument)
{
    int prompts = 0, selections = 0;
    session().on<CPrompt>([&](kv::ui::test::WindowDriver& d) {
        ++prompts;
        d.click(IDCANCEL);
    });
    session().on<CInstProfDlg>([&](kv::ui::test::WindowDriver& d) {
        ++selections;
        d.click(IDCANCEL);
    });
    Pnt p1 = Named(L"P1");
    ASSERT_EQ(project.store()->ReadPoint(&p1, L"P1"), 1);
    EXPECT_EQ(stk->StakePoints(&p1, 0), 0);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(selections, 1);
    EXPECT_NE(frame()->GetUIMode(), 7);
}

TEST_F(Choice, ReferenceModeListsOffered)
{
    std::vector<UINT> values;
    StkManager::FillRefModeListTS(nullptr, &values);
    EXPECT_EQ(values, (std::vector<UINT>{0, 8, 1, 2, 4, 6}));
    StkManager::FillRefModeListGS(nullptr, &values);
    EXPECT_EQ(values, (std::vector<UINT>{0, 8, 4, 6}));
}

}  // namespace

namespace {

// The active window when it is a visible T.
template <class T>
T* ShownWindow()
{
    HWND h = ::GetActiveWindow();
    auto* w = h ? dynamic_cast<T*>(CWnd::FromHandlePermanent(h)) : nullptr;
    return w && ::IsWindowVisible(h) ? w : nullptr;
}

// Point staking with a receiver connected: nothing is chosen from an empty
// staking list, so the surveyor either goes to the list or turns it off.
struct ReceiverChoice : Choice {
    void SetUp() override
    {
        Choice::SetUp();
        if (HasFatalFailure())
            return;
        app().SetInstType(4);
        app().GetG2()->AdoptDriver(G2BasePtr(new kvtest::StatusDriver(app().GetG2()->GetConfig())), 1);
        ASSERT_EQ(app().GetG2()->IsReceiverActive(), 1);
        stk->m_useStakeList = 1;
        stk->m_showPointLayoutDlg = 1;
    }
    void TearDown() override
    {
        app().GetG2()->Disconnect(0);
        Choice::TearDown();
    }
    // Answers the list's message, ticking its box or not; its texts go to said.
    void AnswerListMessage(int tick)
    {
        session().on<CPrompt>([this, tick](kv::ui::test::WindowDriver& p) {
            said = p.text(IDC_PROMPT_MESSAGE);
            box = p.text(kCheckBox);
            if (tick)
                p.click(kCheckBox);
            p.click(IDCANCEL);
        });
    }
    static constexpr int kCheckBox = 1402;
    CString said, box;
};

TEST_F(ReceiverChoice, AnEmptyStakingListOpensTheListWhenItStaysOn)
{
    AnswerListMessage(0);
    EXPECT_EQ(stk->StakePoints(nullptr, 0), 0);
    session().pump();
    EXPECT_EQ(said, kvtest::Res(24743));
    EXPECT_EQ(box, CString(L"Turn Off 'Use Staking List' option."));
    EXPECT_EQ(stk->m_useStakeList, 1);
    EXPECT_NE(ShownWindow<CStakeListDlg>(), nullptr);
    EXPECT_EQ(ShownWindow<CStkPntDlg>(), nullptr);
}

TEST_F(ReceiverChoice, TurningTheListOffStakesTheNextPointOfTheTable)
{
    AnswerListMessage(1);
    EXPECT_EQ(stk->StakePoints(nullptr, 0), 1);
    session().pump();
    EXPECT_EQ(stk->m_useStakeList, 0);
    EXPECT_EQ(ShownWindow<CStakeListDlg>(), nullptr);
    // Without a fix the choice starts from the station: P1 is nearest, and
    // the point tool shows it too.
    CStkPntDlg* dialog = stk->GetPointDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(::IsWindowVisible(dialog->m_hWnd));
    EXPECT_EQ(dialog->GetChosenPoint().GetIdTxt(), CString(L"P1"));
    if (CPointTool* tool = frame()->GetPointTool()) {
        EXPECT_EQ(tool->GetIdText(), CString(L"P1"));
    }
    dialog->HideModeless();
}

}  // namespace
