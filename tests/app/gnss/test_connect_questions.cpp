// What a GNSS connection asks in the running program, answered through the
// framework's test driver as a surveyor would: the raw-logging question and
// its dialog, the rover's profile sheet, the reference notice with its
// do-not-show-again box, and the project's coordinate system loaded before
// the receiver's first position is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "../core/StartedApp.h"
#include "DemoDriverHost.h"
#include "app/gnss/G2.h"
#include "app/gnss/drivers/G2NMEA.h"
#include "app/gnss/G2Profile.h"
#include "app/gnssui/GPSDlgLogCtrl.h"
#include "app/gnssui/PageGPSCfgLnk.h"
#include "app/mainframe/Prompt.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

constexpr int IDC_PROMPT_CHECK = 1402;
constexpr UINT kLogging = 0x00100040;  // logs raw data, rover and reference

class RoverDriver : public G2Base {
public:
    using G2Base::G2Base;
    int SupportsCorrections() override { return 1; }
};

struct ConnectQuestions : kvtest::StartedAppTest {
    ConnectQuestions()
    {
        auto made = std::make_unique<RoverDriver>(g2().GetConfig());
        g2().AdoptDriver(G2BasePtr(made.release()), 1);
    }
    ~ConnectQuestions() override { g2().Disconnect(0); }
    G2& g2() { return *app().GetG2(); }
    kv::ui::test::Session& session() { return run.session; }
    void Profile(int mode)
    {
        structProfileG2& p = g2().GetConfig()->GetActiveProfile();
        p.Mode = mode;
        p.Model = kLogging;
        g2().GetConfig()->RefreshModelRecord();
    }
    // The prompt as painted: its caption and message, and the buttons a
    // question or a notice has.
    static void ExpectPrompt(WindowDriver& d, UINT message, bool question)
    {
        const std::vector<CString> shown = d.visible_texts();
        EXPECT_NE(std::find(shown.begin(), shown.end(), CString(CLoadStr(26418))), shown.end());
        EXPECT_EQ(d.text(IDC_PROMPT_MESSAGE).ToUtf8(), CString(CLoadStr(message)).ToUtf8());
        EXPECT_TRUE(d.is_visible(IDCANCEL));
        if (question) {
            EXPECT_TRUE(d.is_visible(IDOK));
            EXPECT_EQ(d.text(IDOK), CString(CLoadStr(24061)));
            EXPECT_EQ(d.text(IDCANCEL), CString(CLoadStr(24062)));
        }
    }
};

}  // namespace

TEST_F(ConnectQuestions, RoverAsksForRawLoggingThenOpensTheProfileSheet)
{
    Profile(4);
    // Yes by key (the focused default): the logging dialog opens, then the
    // sheet for the link.
    std::vector<std::string> seen;
    session().on<CPrompt>([&](WindowDriver& d) {
        ExpectPrompt(d, 15141, true);
        seen.push_back("raw logging?");
        EXPECT_EQ(d.focus_id(), IDOK);
        d.press(VK_RETURN);
        session().pump();
    });
    session().on<CGPSDlgLogCtrl>([&](WindowDriver& d) {
        seen.push_back("raw logging dialog");
        d.click(IDCANCEL);
    });
    session().on<CPageGPSCfgLnk>([&](WindowDriver& d) {
        seen.push_back("profile sheet");
        d.click(IDCANCEL);
    });
    g2().AskAfterConnect();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"raw logging?", "raw logging dialog", "profile sheet"}));

    // No by mouse: straight on to the sheet.
    seen.clear();
    session().on<CPrompt>([&](WindowDriver& d) {
        seen.push_back("raw logging?");
        d.click(IDCANCEL);
    });
    session().on<CPageGPSCfgLnk>([&](WindowDriver& d) {
        seen.push_back("profile sheet");
        d.click(IDCANCEL);
    });
    g2().AskAfterConnect();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"raw logging?", "profile sheet"}));

    // Told not to ask: only the sheet.
    g2().m_bPromptRawLogging = 0;
    session().on<CPageGPSCfgLnk>([&](WindowDriver& d) { d.click(IDCANCEL); });
    g2().AskAfterConnect();
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(ConnectQuestions, ReferenceNoticeKeepsItsDoNotShowAgainBox)
{
    Profile(16);
    g2().m_bPromptRawLogging = 0;
    // Closed by key (Return on its one button) without the box: shown
    // again next time.
    session().on<CPrompt>([&](WindowDriver& d) {
        ExpectPrompt(d, 26419, false);
        EXPECT_EQ(d.text(IDC_PROMPT_CHECK), CString(CLoadStr(15455)));
        EXPECT_FALSE(d.is_checked(IDC_PROMPT_CHECK));
        EXPECT_EQ(d.focus_id(), IDCANCEL);
        d.press(VK_RETURN);
        session().pump();
    });
    g2().AskAfterConnect();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(g2().m_bShowGPSRefSetup, 1);

    // The box ticked by mouse: not shown again, and the setting says so.
    session().on<CPrompt>([&](WindowDriver& d) {
        d.check(IDC_PROMPT_CHECK);
        d.click(IDCANCEL);
    });
    g2().AskAfterConnect();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(g2().m_bShowGPSRefSetup, 0);
    g2().AskAfterConnect();  // a prompt now would fail: no handler is queued
}

namespace {

// The running program's host, noting whether a driver existed when the
// project's system was loaded and which message boxes the first positions
// queued.
class WatchingHost : public G2Host {
public:
    explicit WatchingHost(G2& g2) : m_g2(g2) {}
    int InitCoordSys(CGPSPosition& service) override
    {
        driverAtLoad = m_g2.GetDriver() ? 1 : 0;
        return G2Host::InitCoordSys(service);
    }
    void PostMessageBox(const CString& title, const CString& text, int, int) override
    {
        std::lock_guard<std::mutex> lock(m);
        boxes.push_back(title + L": " + text);
    }
    void PostRegistered(Target target, const char* name) override
    {
        if (std::string(name) == "G2_SetTrack")
            ++tracked;
        G2Host::PostRegistered(target, name);
    }
    int driverAtLoad = -1;
    std::mutex m;
    std::vector<CString> boxes;
    std::atomic<int> tracked{0};

private:
    G2& m_g2;
};

}  // namespace

TEST(ConnectCoordinateSystem, TheFirstPositionIsCheckedInTheProjectSystem)
{
    kvtest::ProgramFolder folder;
    std::filesystem::create_directories(folder.programs / "mapping");
    kvtest::StartedApp run{folder};
    G2& g2 = *run.app->GetG2();
    // The service still holds a system from before, far from the receiver
    // (the demo replay is near 48 N 11.5 E, zone 32).
    CString error;
    ASSERT_EQ(g2.GetGPSPosition()->SetCoordSysAndGeoid(L"UTM84-11N", L"Ellipsoidal", error), 1)
        << error.ToUtf8();
    run.app->SetCoordSysName(L"UTM84-32N");
    run.app->SetGeoidName(L"Ellipsoidal");

    kvtest::DemoDriverHost driverHost(folder.programs);
    WatchingHost host(g2);
    g2.SetDriverHost(&driverHost);
    g2.SetHost(&host);
    // The manager outlives both hosts, also when an assertion ends the test.
    struct Detach {
        G2& g2;
        ~Detach()
        {
            g2.Disconnect(0);
            g2.SetDriverHost(nullptr);
            g2.SetHost(nullptr);
        }
    } detach{g2};
    const int demo = g2.GetConfig()->AddProfile(L"Demo receiver", CGPSConfig::ModeDemo);
    g2.GetConfig()->SetProfileOfMode(CGPSConfig::ModeDemo, demo);
    g2.GetConfig()->SelectProfileOfMode(CGPSConfig::ModeDemo);
    run.app->SetInstType(32);
    g2.m_bPromptRawLogging = 0;

    ASSERT_EQ(g2.Connect(), 1);
    EXPECT_EQ(host.driverAtLoad, 0);
    EXPECT_EQ(g2.GetGPSPosition()->GetCoordSysKey(), L"UTM84-32N");
    // The first position is checked before its track message is posted. The
    // replay runs on the session's clock from its own start, which may come
    // after the connection; an epoch is told once the next one begins. Once
    // the replay has sent its first second, the clock moves on one second.
    auto* receiver = dynamic_cast<G2NMEA*>(g2.GetDriver());
    ASSERT_NE(receiver, nullptr);
    ASSERT_TRUE(run.session.wait_for([&] { return receiver->ReplySeen() == 1; }, 60000));
    run.session.advance(1000);
    EXPECT_TRUE(run.session.wait_for([&] { return host.tracked.load() > 0; }, 60000));
    {
        std::lock_guard<std::mutex> lock(host.m);
        EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().ToUtf8();
    }
    EXPECT_EQ(run.session.pending_handlers(), 0u);
}
