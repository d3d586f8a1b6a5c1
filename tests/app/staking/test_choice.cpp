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
