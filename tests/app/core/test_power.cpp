#include "FakePort.h"
#include "ViewedApp.h"
#include "app/coordsys/GeoSelectDlg.h"
#include "app/core/DlgReconnect.h"
#include "app/gnss/G2.h"
#include "tests/app/gnss/DemoDriverHost.h"
#include "tests/app/gnss/QuietG2Host.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "model/CgPoint.h"
#include "os/power.h"
#include "os/serial.h"
#include "ui/CLoadStr.h"

#include <chrono>
#include <thread>

using kvtest::FakePort;
using kvtest::ProgramFolder;
using kvtest::ViewedApp;
using kv::ui::test::WindowDriver;

namespace {

// The instrument selection dialog, counting the times it is run.
struct CountingSelection : CInstProfDlg {
    INT_PTR DoModal() override
    {
        ++runs;
        return IDCANCEL;
    }
    int runs = 0;
};

struct Power : ::testing::Test {
    Power() : app(folder) {}
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        ASSERT_NE(app.frame, nullptr);
        ASSERT_NE(bar(), nullptr);
        kv::os::set_com_device(1, "");
        a().m_autoReconnect = 0;
    }
    CKestrovaApp& a() { return *app.run.app; }
    CT2DialogBar* bar() { return app.frame->GetT2DialogBar(); }
    void Notify(DWORD kind, DWORD flags)
    {
        app.frame->PostMessage(CMainFrame::WM_POWER_NOTIFICATION, kind, flags);
        app.run.session.pump();
    }
    void Suspend() { Notify(PBT_TRANSITION, POWER_STATE_SUSPEND); }
    void Resume() { Notify(PBT_RESUME, 0); }
    // A total station of the manual model connected through the fake port.
    void ConnectTotalStation(FakePort& port) { kvtest::connect_total_station(a(), port); }
    ProgramFolder folder;
    ViewedApp app;
};

}  // namespace

TEST_F(Power, ResumeWithTheTotalStationStillThereReconnectsWithoutAsking)
{
    FakePort port;
    ConnectTotalStation(port);
    Suspend();
    EXPECT_EQ(a().GetReconnectAfterResume(), 1);
    const int refreshes = bar()->GetRefreshCount();
    // No handler is queued: a reconnect prompt would fail the test.
    Resume();
    EXPECT_EQ(a().GetT2()->IsConnected(), 1);
    // The bar is refreshed (the driver also tells it of the link closing
    // and opening again).
    EXPECT_GT(bar()->GetRefreshCount(), refreshes);
}

TEST_F(Power, OtherNotificationsAreIgnored)
{
    constexpr DWORD kStateOn = 0x00010000;
    FakePort port;
    ConnectTotalStation(port);
    Notify(PBT_TRANSITION, kStateOn);  // a transition, but not to suspend
    EXPECT_EQ(a().GetReconnectAfterResume(), 0);
    Notify(4, POWER_STATE_SUSPEND);  // not a transition
    EXPECT_EQ(a().GetReconnectAfterResume(), 0);
    Suspend();
    const int refreshes = bar()->GetRefreshCount();
    Notify(PBT_RESUME, 4);
    EXPECT_EQ(bar()->GetRefreshCount(), refreshes);
}

TEST_F(Power, SuspendWithFurtherStateBitsIsStillASuspend)
{
    constexpr DWORD kStatePassword = 0x10000000;
    FakePort port;
    ConnectTotalStation(port);
    Notify(PBT_TRANSITION, POWER_STATE_SUSPEND | kStatePassword);
    EXPECT_EQ(a().GetReconnectAfterResume(), 1);
}

TEST_F(Power, ARepeatedResumeDoesNotReconnectAgain)
{
    {
        FakePort port;
        ConnectTotalStation(port);
        Suspend();
    }  // the instrument went away during the suspend
    int prompts = 0;
    app.run.session.on<CDlgReconnect>([&](WindowDriver& d) {
        ++prompts;
        d.click(IDOK);
    });
    Resume();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(a().GetReconnectAfterResume(), 0);
    // No suspend came before this one: nothing to reconnect, no prompt.
    const int refreshes = bar()->GetRefreshCount();
    Resume();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(bar()->GetRefreshCount(), refreshes + 1);
}

// The instrument goes away while the handheld sleeps and the link is seen
// lost before the wake: the resume asks about it, once, and no lost-link box
// stacks on its prompt (or waits behind it).
TEST_F(Power, ALinkLostWhileAsleepIsTakenUpByTheResumeAlone)
{
    {
        FakePort port;
        ConnectTotalStation(port);
        Suspend();
    }
    // The port's reader sees the closed port and reports the link lost:
    // waited for, however long a loaded machine takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!a().GetT2()->IsLinkLost() && std::chrono::steady_clock::now() < deadline) {
        app.run.session.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(a().GetT2()->IsLinkLost()) << "the closed port was not seen as a lost link";
    bar()->SendMessage(WM_MOVE);
    app.run.session.pump();
    int prompts = 0;
    app.run.session.on<CDlgReconnect>([&](WindowDriver& d) {
        ++prompts;
        d.click(IDOK);
    });
    Resume();
    app.run.session.pump();
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(app.run.session.message_boxes().empty());
}

TEST_F(Power, ResumeDuringTheReconnectPromptIsServedByThatPrompt)
{
    {
        FakePort port;
        ConnectTotalStation(port);
        Suspend();
    }
    // While the prompt is up the handheld sleeps and wakes again; its modal
    // loop dispatches both notifications.
    int prompts = 0;
    app.run.session.on<CDlgReconnect>([&](WindowDriver& d) {
        ++prompts;
        app.frame->SendMessage(CMainFrame::WM_POWER_NOTIFICATION, PBT_TRANSITION, POWER_STATE_SUSPEND);
        app.frame->SendMessage(CMainFrame::WM_POWER_NOTIFICATION, PBT_RESUME, 0);
        d.click(IDOK);
    });
    Resume();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(app.run.session.pending_handlers(), 0u);
    // Nor does a reconnect asked for meanwhile (from a menu) nest.
    CountingSelection selection;
    app.run.session.on<CDlgReconnect>([&](WindowDriver& d) {
        ++prompts;
        a().ReconnectInstrument(&selection, nullptr);
        d.click(IDC_RECONNECT_SELECT);
    });
    a().ReconnectInstrument(&selection, nullptr);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(selection.runs, 1);
}

TEST_F(Power, ResumeOfANoInstrumentTypeOnlyRefreshesTheBar)
{
    a().SetInstType(64);
    Suspend();
    EXPECT_EQ(a().GetReconnectAfterResume(), 0);
    const int refreshes = bar()->GetRefreshCount();
    Resume();
    EXPECT_EQ(bar()->GetRefreshCount(), refreshes + 1);
    EXPECT_TRUE(app.run.session.message_boxes().empty());
}

TEST_F(Power, LostTotalStationAsksAndOkEndsTheReconnect)
{
    {
        FakePort port;
        ConnectTotalStation(port);
        Suspend();
    }  // the instrument went away during the suspend
    int prompts = 0;
    app.run.session.on<CDlgReconnect>([&](WindowDriver& d) {
        ++prompts;
        EXPECT_EQ(d.template_id(), a().IsLandscape() ? IDD_RECONNECT_WIDE : IDD_RECONNECT);
        // The instrument goes by its profile's name.
        EXPECT_EQ(d.text(IDC_RECONNECT_BUTTON),
                  CString(CLoadStr(15892)) + L" <Total Station> " + a().GetT2()->GetProfileName());
        d.click(IDOK);
    });
    Resume();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(a().GetT2()->IsConnected(), 0);
}

TEST_F(Power, AutomaticReconnectTriesFirstAndAsksFromTheSecondPass)
{
    a().SetInstType(2);
    a().GetT2()->SelectModel(kvtest::kModelManual, 1);
    CountingSelection selection;
    struct Case {
        int automatic;
    };
    for (const Case c : {Case{1}, Case{0}}) {
        a().m_autoReconnect = c.automatic;
        // The first prompt retries (the port is still missing), the second
        // gives up.
        int prompts = 0;
        auto handler = [&](WindowDriver& d) {
            ++prompts;
            d.click(prompts == 1 ? IDC_RECONNECT_BUTTON : IDOK);
        };
        app.run.session.on<CDlgReconnect>(handler);
        app.run.session.on<CDlgReconnect>(handler);
        a().ReconnectInstrument(&selection, nullptr);
        EXPECT_EQ(prompts, 2) << c.automatic;
        EXPECT_EQ(app.run.session.pending_handlers(), 0u);
    }
    EXPECT_EQ(selection.runs, 0);
}

TEST_F(Power, AutomaticReconnectConnectsAThereInstrumentWithoutAsking)
{
    FakePort port;
    a().SetInstType(2);
    ASSERT_TRUE(a().GetT2()->SelectModel(kvtest::kModelManual, 1));
    kvtest::use_fake_port(a(), port);
    CountingSelection selection;
    struct Case {
        int automatic;
        int prompts;  // before the instrument is connected
    };
    for (const Case c : {Case{1, 0}, Case{0, 1}}) {
        a().GetT2()->Disconnect(0);
        a().m_autoReconnect = c.automatic;
        int prompts = 0;
        if (c.prompts)
            app.run.session.on<CDlgReconnect>([&](WindowDriver& d) {
                ++prompts;
                d.click(IDC_RECONNECT_BUTTON);
            });
        a().ReconnectInstrument(&selection, nullptr);
        EXPECT_EQ(prompts, c.prompts) << c.automatic;
        EXPECT_EQ(a().GetT2()->IsConnected(), 1) << c.automatic;
        EXPECT_EQ(app.run.session.pending_handlers(), 0u);
    }
    EXPECT_EQ(selection.runs, 0);
}

TEST_F(Power, DemoTotalStationIsNamedWithoutAProfileAndConnectsOnRetry)
{
    a().SetInstType(3);
    CountingSelection selection;
    app.run.session.on<CDlgReconnect>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(IDC_RECONNECT_BUTTON), CString(CLoadStr(15892)) + L" <Total Station Demo>");
        d.click(IDC_RECONNECT_BUTTON);
    });
    a().ReconnectInstrument(&selection, nullptr);
    EXPECT_EQ(a().GetT2()->IsConnected(), 1);
    EXPECT_EQ(selection.runs, 0);
}

TEST_F(Power, SelectWithTheBoxUntickedStoresItAndOpensTheSelection)
{
    a().SetInstType(2);
    a().m_autoReconnect = 1;
    CountingSelection selection;
    app.run.session.on<CDlgReconnect>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_checked(IDC_RECONNECT_AUTO));
        d.check(IDC_RECONNECT_AUTO, false);
        d.click(IDC_RECONNECT_SELECT);
    });
    a().ReconnectInstrument(&selection, nullptr);
    EXPECT_EQ(a().m_autoReconnect, 0);
    EXPECT_EQ(selection.runs, 1);
}

TEST_F(Power, InstrumentNamesByType)
{
    struct Case {
        UINT type;
        const wchar_t* name;
    };
    const Case cases[] = {{2, L"Total Station"}, {3, L"Total Station Demo"}, {4, L"GNSS Rover"},
                          {16, L"GNSS Reference"}, {32, L"GNSS Demo"},       {256, L"Ranvex"},
                          {1, L"???"},           {64, L"???"}};
    for (const Case& c : cases)
        EXPECT_EQ(CDlgReconnect::InstrumentName(c.type), CString(c.name)) << c.type;
}

TEST_F(Power, GnssDemoStillAnsweringAfterResumeNeedsNothing)
{
    G2* g2 = a().GetG2();
    kvtest::DemoDriverHost host(folder.programs);
    g2->SetDriverHost(&host);
    kvtest::QuietG2Host quiet;
    g2->SetHost(&quiet);
    const int demo = g2->GetConfig()->AddProfile(L"Demo receiver", CGPSConfig::ModeDemo);
    g2->GetConfig()->SetProfileOfMode(CGPSConfig::ModeDemo, demo);
    g2->GetConfig()->SelectProfileOfMode(CGPSConfig::ModeDemo);
    a().SetInstType(32);
    // The demo position cannot be converted in this folder (it has no
    // geoid), so the first position may queue that notice on the bar, and
    // the coordinate systems offered after it; when they show depends on the
    // receiver's thread, so they are answered if they come. Anything else
    // the session meets still fails the test.
    app.run.session.set_reporter([](const std::string& what) {
        if (what.find("handlers never used") == std::string::npos)
            ADD_FAILURE() << what;
    });
    app.run.session.on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
    app.run.session.on<CGeoSelectDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    ASSERT_EQ(g2->Connect(), 1);
    Suspend();
    EXPECT_EQ(a().GetReconnectAfterResume(), 1);
    Resume();  // a prompt here would fail: no handler is queued
    EXPECT_EQ(g2->IsConnected(), 1);
    g2->Disconnect(0);
    g2->SetDriverHost(nullptr);
    g2->SetHost(nullptr);
}

TEST_F(Power, GnssRoverThatCannotConnectFailsAndAsks)
{
    G2* g2 = a().GetG2();
    kvtest::DemoDriverHost host(folder.programs);
    g2->SetDriverHost(&host);
    kvtest::QuietG2Host quiet;
    g2->SetHost(&quiet);
    const int rover = g2->GetConfig()->AddProfile(L"Base rover", CGPSConfig::ModeRover);
    g2->GetConfig()->SetProfileOfMode(CGPSConfig::ModeRover, rover);
    a().SetInstType(4);
    CountingSelection selection;
    app.run.session.on<CDlgReconnect>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(IDC_RECONNECT_BUTTON), CString(CLoadStr(15892)) + L" <GNSS Rover> Base rover");
        d.click(IDOK);
    });
    a().m_autoReconnect = 1;
    a().ReconnectInstrument(&selection, nullptr);
    EXPECT_EQ(g2->GetConfig()->GetCurrentIndex(), rover);
    EXPECT_EQ(g2->IsConnected(), 0);
    g2->SetDriverHost(nullptr);
    g2->SetHost(nullptr);
}

// Reconnect of a profile whose adapter is not plugged in: nothing is opened,
// not even the device its number names now, and the surveyor is told both.
TEST_F(Power, AProfilesAdapterThatIsNotPluggedInIsNamedAndItsNumberNotOpened)
{
    FakePort port;
    ConnectTotalStation(port);
    a().GetT2()->Disconnect(0);
    PortSettings record = a().GetT2()->GetPortSettings(0);
    ASSERT_EQ(record.m_port, 1);
    EXPECT_EQ(record.m_device, CString::FromUtf8(ptsname(port.master))) << "the device it connected through";
    record.m_device = L"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_AB0WALK2-if00-port0";
    a().GetT2()->SetPortSettings(record, 0);
    EXPECT_EQ(a().GetT2()->Connect(nullptr), 0);
    const CString told = a().GetT2()->GetConnectError();
    EXPECT_EQ(told, L"The device this profile was connected to (usb-FTDI_FT232R_USB_UART_AB0WALK2-if00-port0) is "
                    L"not plugged in. COM1 now names another device (" +
                        CString::FromUtf8(ptsname(port.master)) +
                        L"), which is not opened. Plug the profile's device in and connect again, or choose the "
                        L"port again in the profile.");
    ::fcntl(port.master, F_SETFL, ::fcntl(port.master, F_GETFL) | O_NONBLOCK);
    char buffer[16];
    EXPECT_LT(::read(port.master, buffer, sizeof buffer), 1) << "the device that took its number was written to";
    // Its number naming nothing: only the adapter is named.
    kv::os::set_com_device(1, "");
    EXPECT_EQ(a().GetT2()->Connect(nullptr), 0);
    EXPECT_EQ(a().GetT2()->GetConnectError(),
              CString(L"The device this profile was connected to (usb-FTDI_FT232R_USB_UART_AB0WALK2-if00-port0) is "
                      L"not plugged in. Plug it in and connect again."));
}

namespace {

struct LastSetup : Power {
    void HoldStation()
    {
        station.setEasting(500);
        station.setNorthing(1000);
        station.setElevation(20);
        a().GetSetupManager()->GetOrientate()->stationPoint = &station;
        a().GetSetupManager()->GetOrientate()->stationSet = 1;
    }
    CgPoint station;
};

}  // namespace

TEST_F(LastSetup, NoClearsTheSetupAndYesRunsTheStationSetup)
{
    CSetupManager* setup = a().GetSetupManager();
    a().SetInstType(2);
    struct Case {
        int answer;  // IDOK yes, IDCANCEL no
        bool tick;
    };
    for (const Case c : {Case{IDCANCEL, false}, Case{IDOK, true}}) {
        HoldStation();
        setup->m_showUseLastSetup = 1;
        bar()->SetMeasurementMode(5);
        app.run.session.on<CPrompt>([&](WindowDriver& d) {
            if (c.tick)
                d.check(1402, true);
            d.click(c.answer);
        });
        a().CheckLastSetup();
        if (c.answer == IDCANCEL) {
            EXPECT_EQ(setup->GetOrientate()->HasStation(), 0);
            EXPECT_EQ(bar()->GetCurrentMode(), 36);
            EXPECT_EQ(setup->m_showUseLastSetup, 1);
        } else {
            EXPECT_EQ(setup->GetOrientate()->HasStation(), 1);
            EXPECT_EQ(bar()->GetLastRunMode(), 2);
            EXPECT_EQ(setup->m_showUseLastSetup, 0);
        }
    }
    // Not asked any more: the setup is reused at once.
    bar()->SetMeasurementMode(5);
    a().CheckLastSetup();
    EXPECT_EQ(bar()->GetCurrentMode(), 2);
    // It goes on in the way the surveyor keeps storing shots.
    setup->SetDefaultMeasureMode(1);
    bar()->SetMeasurementMode(5);
    a().CheckLastSetup();
    EXPECT_EQ(bar()->GetCurrentMode(), 1);
    setup->SetDefaultMeasureMode(2);
}

// A setup measured with an instrument that the one connected now may not
// be: told whatever the plain offer's setting, with No at hand, both when
// the project's setup is offered and when an instrument connects under a
// setup in force. Yes keeps it for the instrument connected now.
TEST_F(LastSetup, AnotherInstrumentsSetupIsToldBeforeItIsUsed)
{
    CSetupManager* setup = a().GetSetupManager();
    const CString measuredWith = L"Model: ZPS16 M30, Serial number: 123456";
    FakePort port;
    // The manual model: connected, and it does not say what it is.
    ConnectTotalStation(port);
    ASSERT_EQ(a().GetT2()->GetInstrumentIdentity(), L"");
    setup->m_showUseLastSetup = 0;
    struct Case {
        const char* when;
        int answer;  // IDOK yes, IDCANCEL no
        bool atConnect;
    };
    for (const Case c : {Case{"offered, No", IDCANCEL, false}, Case{"offered, Yes", IDOK, false},
                         Case{"connected, No", IDCANCEL, true}, Case{"connected, Yes", IDOK, true}}) {
        SCOPED_TRACE(c.when);
        HoldStation();
        setup->GetOrientate()->instrument = measuredWith;
        bar()->SetMeasurementMode(5);
        int asked = 0;
        app.run.session.on<CPrompt>([&](WindowDriver& d) {
            ++asked;
            const CString said = d.text(IDC_PROMPT_MESSAGE) + d.text(IDC_PROMPT_LONG_MESSAGE);
            EXPECT_NE(said.Find(measuredWith), -1) << said.ToUtf8();
            EXPECT_NE(said.Find(L"does not say what it is"), -1) << said.ToUtf8();
            EXPECT_EQ(d.focus_id(), IDCANCEL) << "No is the answer at hand";
            d.click(c.answer);
        });
        if (c.atConnect) {
            a().GetT2()->Disconnect(0);
            ASSERT_EQ(a().GetT2()->Connect(nullptr), 1);
        } else {
            a().CheckLastSetup();
        }
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(setup->GetOrientate()->HasStation(), c.answer == IDOK ? 1 : 0);
        if (c.answer == IDCANCEL)
            EXPECT_EQ(bar()->GetCurrentMode(), 36);
        else if (!c.atConnect)
            EXPECT_EQ(bar()->GetCurrentMode(), 2);
    }
    // A setup whose instrument is not known (an older log) is offered as
    // it always was (here: not asked at all).
    HoldStation();
    setup->GetOrientate()->instrument.Empty();
    a().CheckLastSetup();  // a prompt would fail: none is queued
    EXPECT_EQ(setup->GetOrientate()->HasStation(), 1);
    setup->m_showUseLastSetup = 1;
    a().GetT2()->Disconnect(0);
}

// A setup the log gave back while a receiver was current, met when the
// total station comes (a switch of instrument kind, a pick-up of its link):
// asked whatever the surveyor chose for the offer at an open. With "Do not
// ask again" in force the box that sets it is not shown, and the choice
// stays as it was.
TEST_F(LastSetup, ASetupTheLogGaveBackIsAskedWhenTheTotalStationComes)
{
    CSetupManager* setup = a().GetSetupManager();
    a().SetInstType(2);
    const struct {
        const char* when;
        int showUseLastSetup;
        int answer;  // IDOK yes, IDCANCEL no
    } cases[] = {
        {"not to be asked at an open, Yes", 0, IDOK},
        {"not to be asked at an open, No", 0, IDCANCEL},
        {"asked at an open, No", 1, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        HoldStation();
        setup->GetOrientate()->fromLog = 1;
        setup->m_showUseLastSetup = c.showUseLastSetup;
        bar()->SetMeasurementMode(5);
        int asked = 0;
        app.run.session.on<CPrompt>([&](WindowDriver& d) {
            ++asked;
            const CString said = d.text(IDC_PROMPT_MESSAGE) + d.text(IDC_PROMPT_LONG_MESSAGE);
            EXPECT_NE(said.Find(CString(CLoadStr(32116))), -1) << said.ToUtf8();
            EXPECT_EQ(d.is_visible(1402), c.showUseLastSetup == 1);
            d.click(c.answer);
        });
        EXPECT_EQ(a().CheckSetupInstrument(), 1);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(setup->GetOrientate()->HasStation(), c.answer == IDOK ? 1 : 0);
        EXPECT_EQ(bar()->GetCurrentMode(), c.answer == IDOK ? 2 : 36);
        EXPECT_EQ(setup->m_showUseLastSetup, c.showUseLastSetup);
        // Taken or refused, it is not offered again in this run.
        EXPECT_EQ(setup->GetOrientate()->fromLog, 0);
        EXPECT_EQ(a().CheckSetupInstrument(), 0);  // a prompt would fail: none is queued
    }
    setup->m_showUseLastSetup = 1;
}

TEST_F(LastSetup, GnssOnlyRedrawsTheOrientation)
{
    HoldStation();
    a().SetInstType(4);
    const auto key = app.map->GetOrientationKey();
    ASSERT_NE(key, nvgraphics::kNoKey);
    // A drawing of an earlier setup, which the redraw replaces.
    auto& db = nvgraphics::GraphicsDatabase::Default();
    ASSERT_TRUE(db.OpenSegmentByKey(key));
    db.InsertMarker(1.0f, 2.0f, 0.0f);
    db.CloseSegment();
    a().CheckLastSetup();  // a prompt would fail: none is queued
    EXPECT_EQ(a().GetSetupManager()->GetOrientate()->HasStation(), 1);
    // Redrawn; with no total station connected the orientation shows nothing.
    EXPECT_TRUE(db.GeometryOf(key).empty());
}

// The prompt's box starts as the setting in force; what it shows when the
// prompt is left, whichever way, is in force and in the settings file.
TEST_F(Power, TheReconnectPromptKeepsItsTickWhicheverWayItIsLeft)
{
    a().SetInstType(2);
    a().GetT2()->SelectModel(kvtest::kModelManual, 1);
    CountingSelection selection;
    const struct {
        int before;
        bool clicked;
        UINT leave;  // a button's id, or 0 for the desktop's close
        int after;
    } cases[] = {
        {1, false, IDOK, 1},
        {0, true, IDOK, 1},
        {1, true, IDC_RECONNECT_SELECT, 0},
        {0, true, 0, 1},
        {1, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << (c.clicked ? " clicked" : " left") << " leave " << c.leave);
        a().m_autoReconnect = c.before;
        a().SaveSettings();
        bool shown = !c.before;
        app.run.session.on<CDlgReconnect>([&](WindowDriver& d) {
            shown = d.is_checked(IDC_RECONNECT_AUTO);
            if (c.clicked)
                d.click(IDC_RECONNECT_AUTO);
            if (c.leave)
                d.click(static_cast<int>(c.leave));
            else
                d.wnd()->SendMessage(WM_CLOSE);
        });
        // Automatic, the first pass tries without asking and fails: the
        // port is missing.
        a().ReconnectInstrument(&selection, nullptr);
        EXPECT_EQ(app.run.session.pending_handlers(), 0u);
        EXPECT_EQ(shown, c.before == 1);
        EXPECT_EQ(a().m_autoReconnect, c.after);
        EXPECT_NE(folder.ini_text().find(c.after ? "AutoReconnect=YES" : "AutoReconnect=NO"), std::string::npos);
    }
}
