// The staking settings of the program file: missing keys, the tolerance held
// in metres and shown in the job's unit, the exclusive sort flags.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "../project/AlignmentFixture.h"
#include "StakingFixture.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/tsui/ObservationToolbar.h"

namespace {

struct StakingSettings : kvtest::StakingTest {
    void Load(const std::string& text)
    {
        const std::filesystem::path p = project.folder.root / "staking.ini";
        std::ofstream(p) << text;
        app().LoadSettings(CString::FromUtf8(p.string()).GetString(), nullptr);
    }
};

TEST_F(StakingSettings, MissingFileKeepsTheDefaultsMissingKeyReadsZero)
{
    EXPECT_EQ(stk->m_refModeTS, 1);
    EXPECT_EQ(stk->m_refModeGS, 0);
    Load("[STAKING]\nTolerance=0.03\nRefModeGS=8\n");
    EXPECT_EQ(stk->m_refModeTS, 0);
    EXPECT_EQ(stk->m_refModeGS, 8);
}

TEST_F(StakingSettings, ToleranceIsHeldInMetresAndShownInTheJobUnit)
{
    Load("[STAKING]\nTolerance=0.03\nCompassThreshold=4.0\n");
    CSurveyUtility* su = app().GetSurveyUtility();
    const int unit = su->GetLengthUnit(0);
    const struct {
        int unit;
        double shown;
    } cases[] = {{UNIT_METRE, 0.03},
                 {UNIT_US_FOOT, 0.03 * 3937.0 / 1200.0},  // 0.098425
                 {UNIT_FOOT, 0.03 / 0.3048}};
    for (const auto& c : cases) {
        su->SetLengthUnit(0, c.unit);
        EXPECT_NEAR(stk->GetTolerance(0), c.shown, 5e-7) << c.unit;
        EXPECT_NEAR(stk->GetTolerance(1), 0.03, 1e-12) << c.unit;
    }
    EXPECT_NEAR(0.03 * 3937.0 / 1200.0, 0.098425, 5e-7);
    // Typed in US feet, kept in metres.
    su->SetLengthUnit(0, UNIT_US_FOOT);
    stk->SetTolerance(0.1, 0);
    EXPECT_NEAR(stk->GetTolerance(1), 0.1 * 1200.0 / 3937.0, 1e-12);
    su->SetLengthUnit(0, unit);
}

TEST_F(StakingSettings, TheFileHoldsMetresWhateverTheJobUnit)
{
    CSurveyUtility* su = app().GetSurveyUtility();
    const int unit = su->GetLengthUnit(0);
    su->SetLengthUnit(0, UNIT_US_FOOT);
    stk->SetTolerance(0.03, 1);
    stk->SetCompassThreshold(4.0, 1);
    const std::filesystem::path p = project.folder.root / "saved.ini";
    app().SaveSettings(CString::FromUtf8(p.string()).GetString());
    std::ifstream in(p);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Tolerance=0.0300000000\n"), std::string::npos);
    EXPECT_NE(text.find("CompassThreshold=4.0000000000\n"), std::string::npos);
    // Read back in the same foot job: the same metres.
    stk->SetTolerance(1.0, 1);
    app().LoadSettings(CString::FromUtf8(p.string()).GetString(), nullptr);
    EXPECT_NEAR(stk->GetTolerance(1), 0.03, 1e-12);
    su->SetLengthUnit(0, unit);
}

TEST_F(StakingSettings, SortFlagsStayExclusive)
{
    Load("[STAKING]\nSortStakeListById=YES\nSortStakeListByPath=YES\n");
    EXPECT_EQ(stk->m_sortStakeListById + stk->m_sortStakeListByPath, 1);
    EXPECT_EQ(stk->m_sortStakeListByPath, 1);
}

// The readout page the surveyor chooses in the staking bar is written to the
// program file at once and is where the bar of the next start begins; a
// value that names no page changes nothing.
TEST_F(StakingSettings, TheChosenReadoutPageOutlastsTheProgram)
{
    EXPECT_EQ(stk->m_stakeDisplay, 2);
    fixture::Built road(0.0);
    road.AddLine(Pnt(1000, 5000, 0), Pnt(1000, 5100, 0));
    road.alignment.setLength(100.0);
    const Pnt target(1002.0, 5050.0, 0.0);  // station 50, 2 right
    frame()->ShowStakeStation(1, &road.alignment, &target, 0, 50.0, 2.0);
    session().pump();
    // The page chosen in the list, as a tap on it tells the bar.
    CWnd* list = bar->GetDlgItem(CStakeBar::IDC_DISPLAY);
    ASSERT_NE(list, nullptr);
    const LRESULT index = list->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(kvtest::Res(24608).GetString()));
    ASSERT_GE(index, 0);
    list->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(CStakeBar::IDC_DISPLAY, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list->m_hWnd));
    EXPECT_EQ(bar->DisplayMode, 8);
    EXPECT_EQ(stk->m_stakeDisplay, 8);
    std::ifstream in(std::filesystem::path(app().GetSettingsFile().ToUtf8()));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nStakeDisplay=8\n"), std::string::npos) << text;

    Load("[STAKING]\nStakeDisplay=16\n");
    EXPECT_EQ(stk->m_stakeDisplay, 16);
    for (const char* garbage : {"3", "0", "-8", "64", "eight"}) {
        Load(std::string("[STAKING]\nStakeDisplay=") + garbage + "\n");
        EXPECT_EQ(stk->m_stakeDisplay, 16) << garbage;
    }
    // The bar of the next start.
    CStakeBar next;
    EXPECT_EQ(next.DisplayMode, 16);
    frame()->ShowStakeStation(0, nullptr, nullptr, 0, 0.0, 0.0);
    session().pump();
}

// The readout's page button steps the observation bar through its pages;
// a page chosen in the list afterwards is the one the readout then shows,
// not a page stored out of sight.
TEST_F(StakingSettings, APageChosenAfterThePageButtonIsShown)
{
    fixture::Built road(0.0);
    road.AddLine(Pnt(1000, 5000, 0), Pnt(1000, 5100, 0));
    road.alignment.setLength(100.0);
    const Pnt target(1002.0, 5050.0, 0.0);  // station 50, 2 right
    frame()->ShowStakeStation(1, &road.alignment, &target, 0, 50.0, 2.0);
    session().pump();
    bar->StakingActive = 1;
    Rod(1002.3, 5050.4, 10.0);
    CObservationToolbar* readout = frame()->GetObservationToolbar();
    ASSERT_NE(readout, nullptr);
    const int staking = readout->GetCurrentPage();
    ASSERT_GE(staking, 3);
    readout->SendMessage(WM_COMMAND, MAKEWPARAM(CObservationToolbar::IDC_NEXT_PAGE, BN_CLICKED), 0);
    session().pump();
    ASSERT_NE(readout->GetCurrentPage(), staking);
    CWnd* list = bar->GetDlgItem(CStakeBar::IDC_DISPLAY);
    ASSERT_NE(list, nullptr);
    // Station and offset: the rod's station and offset on the readout.
    const LRESULT index = list->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(kvtest::Res(24608).GetString()));
    ASSERT_GE(index, 0);
    list->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(CStakeBar::IDC_DISPLAY, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list->m_hWnd));
    session().pump();
    EXPECT_EQ(readout->GetCurrentPage(), staking);
    EXPECT_EQ(readout->GetPageLabel(staking, 0), kvtest::Res(24698));
    CString shown;
    readout->GetDlgItemText(CObservationToolbar::IDC_LABEL1, shown);
    EXPECT_EQ(shown, kvtest::Res(24698));
    frame()->ShowStakeStation(0, nullptr, nullptr, 0, 0.0, 0.0);
    session().pump();
}

}  // namespace
