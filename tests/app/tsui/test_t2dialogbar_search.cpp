// The instrument bar's search button with a robotic instrument that reports
// its lock: a single press while locked lets the prism go and makes the next
// search try the lock first; a double press (search mode 64) asks before
// searching at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../support/PictureReference.h"
#include "../setup/ScanAppTest.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/TargetCollection.h"
#include "app/totalstation/GPSSerial.h"
#include "app/tsui/T2DialogBar.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

struct BarSearch : kvtest::ScanAppTest {
    void SetUp() override
    {
        // The instrument reports a held lock from the first status poll.
        scanner.Answer(6021, "%R1P,0,6021:0,1");
        scanner.Answer(18007, "%R1P,0,18007:0");
        kvtest::ScanAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bar = app.frame->GetT2DialogBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(t2().HasSearch(), 1);
        // The status thread takes the lock state in; wait for it, bounded.
        for (int i = 0; i < 1000 && t2().GetLockState() != 1; ++i) {
            session().pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(t2().GetLockState(), 1);
        bar->OnInstrumentChanged();
        ASSERT_NE(bar->GetButton(IDC_T2_SEARCH), nullptr);
        scanner.ClearRequests();
    }
    void Press(bool twice)
    {
        CBtn* button = bar->GetButton(IDC_T2_SEARCH);
        if (twice)
            button->PostMessage(WM_LBUTTONDBLCLK, 0, 0);
        bar->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_T2_SEARCH, 0), 0);
    }
    CT2DialogBar* bar = nullptr;
};

}  // namespace

TEST_F(BarSearch, ASinglePressWhileLockedLetsThePrismGo)
{
    Press(false);
    EXPECT_EQ(t2().GetLockRequested(), 0);
    EXPECT_EQ(bar->GetNextSearchLockFirst(), 1);
    bool lockOff = false;
    for (const std::string& r : scanner.Requests())
        lockOff |= r.find("18007,18007:0") != std::string::npos;
    EXPECT_TRUE(lockOff);
}

TEST_F(BarSearch, ADoublePressAsksBeforeSearchingAtOnce)
{
    CSearchSettings search;
    t2().GetSearchSettings(&search);
    search.searchMode = 64;
    t2().SetSearchSettings(search);
    int asked = 0;
    session().on<CPrompt>([&](WindowDriver& d) {
        ++asked;
        d.click(IDCANCEL);  // no: nothing is searched
    });
    Press(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bar->GetNextSearchLockFirst(), 0);
    // The lock was left alone.
    for (const std::string& r : scanner.Requests())
        EXPECT_EQ(r.find("18007,18007:0"), std::string::npos) << r;
}

// The radio-remote model behind its relay radio needs only its port open
// for the search button; any other radio, or a closed port, needs the
// driver connected.
TEST_F(BarSearch, TheRelayRadioRemoteSearchesWhileItsPortIsOpen)
{
    CBtn* button = bar->GetButton(IDC_T2_SEARCH);
    ASSERT_NE(button, nullptr);
    auto update = [&] {
        CCmdUI ui;
        ui.m_nID = IDC_T2_SEARCH;
        ui.m_pOther = button;
        ui.DoUpdate(bar, FALSE);
        return button->IsWindowEnabled() != FALSE;
    };
    EXPECT_TRUE(update());  // connected
    t2().Disconnect(1);
    ASSERT_EQ(t2().IsConnected(), 0);
    ASSERT_EQ(t2().SelectModel(0x20001, 0), 1);
    ASSERT_EQ(t2().HasSearch(), 1);
    CRadio* radio = t2().GetRadio();
    ASSERT_NE(radio, nullptr);
    const struct {
        const char* name;
        int radio;
        bool open;
        bool enabled;
    } cases[] = {
        {"relay, port open", 3, true, true},
        {"relay, port closed", 3, false, false},
        {"plain radio, port open", 1, true, false},
        {"radio of kind 7, port open", 7, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        radio->SetConnection(c.radio);
        CGPSSerial* port = t2().GetPort();
        if (c.open) {
            ASSERT_EQ(port->Open(scanner.ComPort(), 9600, 8, 1, 0, 0, 0), CGPSSerial::kOpened);
        }
        EXPECT_EQ(update(), c.enabled);
        port->Close();
    }
}

// With an instrument that names its EDM modes the target button reads on two
// lines, the rod height over the EDM mode, with the picture of the current
// target's kind beside or above them: nothing of either may be lost.
TEST_F(BarSearch, TheTargetButtonShowsBothCaptionLinesAndTheTargetsPicture)
{
    kv::screen::WindowSurfaces surfaces;
    app.frame->SetUIMode(3);
    session().idle();
    if (!(bar->GetStyle() & WS_VISIBLE))
        bar->SetWindowPos(nullptr, 0, 0, 110, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    session().idle();
    CBtn* button = bar->GetButton(IDC_T2_TARGET);
    ASSERT_NE(button, nullptr);
    CTargetCollection* targets = t2().GetTargets();
    ASSERT_NE(targets, nullptr);
    const int side = t2().GetTargetType() == 2 ? CTargetCollection::kBacksight : CTargetCollection::kForesight;
    CString caption;
    button->GetWindowText(caption);
    const int lineBreak = caption.Find(L'\n');
    ASSERT_GT(lineBreak, 0) << caption.ToUtf8();
    EXPECT_LT(lineBreak + 1, caption.GetLength()) << "no EDM mode on the second line";
    EXPECT_EQ(button->GetIcon(),
              static_cast<int>(CTargetCollection::GetPrismKindIcon(targets->GetCurrentPrismKind(side), 1)));
    bar->Invalidate(TRUE);
    button->Invalidate(TRUE);
    session().idle();
    const kv::draw::OwnedImage picture = surfaces.capture(bar->GetSafeHwnd());
    ASSERT_FALSE(picture.view().empty());
    EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/t2_bar_target_robot.png"));
}
