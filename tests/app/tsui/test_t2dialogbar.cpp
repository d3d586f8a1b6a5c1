// The instrument bar through the started program with a project open and
// the manual total station on a fake port: connecting, the mode table and
// menu, measuring and storing in the plain modes, the typed-distance and
// typed-observation modes, the next point identifier, the message box a
// worker thread leaves for the bar, and point staking starting from the
// bar's last observation.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "BarOnScreen.h"
#include "FakeInstrument.h"
#include "FakeSerialDevices.h"
#include "os/serial.h"
#include "BarProjectTest.h"
#include "app/coordsys/GeoSelectDlg.h"
#include "app/gnss/G2.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SelectPointToolbar.h"
#include "app/points/DlgEditPnts.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TargetCollection.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkManager.h"
#include "app/staking/StkPntDlg.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/T2.h"
#include "app/tsui/AngleOffsetDlg.h"
#include "app/tsui/DlgManualShot.h"
#include "app/tsui/PlanarProjDlg.h"
#include "app/tsui/ManualDistanceDlg.h"
#include "app/tsui/ObservationToolbar.h"
#include "app/tsui/T2DialogBar.h"
#include "core/screen.h"
#include "draw/Canvas.h"
#include "model/CgPoint.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"
#include "ui/ResourceImage.h"
#include "ui/ResourceMisses.h"

using kv::ui::test::WindowDriver;

namespace {

constexpr double kUnset = -99999999.0;

TEST(T2ModeTable, EveryModeHasItsEntryTargetAndDefault)
{
    CT2DialogBar bar;
    for (int mode = 0; mode <= 36; ++mode) {
        const T2ModeInfo* info = CT2DialogBar::FindMode(mode);
        ASSERT_NE(info, nullptr) << mode;
        EXPECT_EQ(info->mode, mode);
        const bool isDefault = mode <= 2 || (mode >= 7 && mode <= 9) || mode == 36;
        EXPECT_EQ(info->isDefault, isDefault ? 1 : 0) << mode;
        const bool workflow = (mode >= 3 && mode <= 6) || (mode >= 11 && mode <= 15) ||
                              (mode >= 17 && mode <= 19) || (mode >= 21 && mode <= 24);
        EXPECT_EQ(CT2DialogBar::IsWorkflowMode(mode), workflow ? 1 : 0) << mode;
        const int kind = mode == 18 || mode == 22 ? 2 : (mode >= 29 && mode <= 35) ? 0 : 1;
        EXPECT_EQ(bar.GetTargetKindForMode(mode), kind) << mode;
    }
    EXPECT_EQ(CT2DialogBar::FindMode(-1), nullptr);
    EXPECT_EQ(CT2DialogBar::FindMode(37), nullptr);
    EXPECT_EQ(bar.GetTargetKindForMode(37), 0);
    EXPECT_EQ(bar.GetTargetKindForMode(-1), 0);
}

TEST(T2ModeTable, HorizontalDistanceBecomesSlopeDistanceExceptOnAVerticalSight)
{
    const struct {
        double horizontal, zenith;
        int ok;
        double slope;
    } cases[] = {
        {100.0, 90.0, 1, 100.0}, {100.0, 60.0, 1, 115.470054}, {10.0, 120.0, 1, 11.547005},
        {100.0, 270.0, 1, 100.0}, {100.0, 0.0, 0, 0.0},        {100.0, 180.0, 0, 0.0},
        {100.0, 360.0, 0, 0.0},   {100.0, kUnset, 0, 0.0},
    };
    for (const auto& c : cases) {
        double slope = -1.0;
        EXPECT_EQ(CT2DialogBar::SlopeFromHorizontal(c.horizontal, c.zenith, &slope), c.ok) << c.zenith;
        if (c.ok) {
            EXPECT_NEAR(slope, c.slope, 1e-5) << c.zenith;
        }
    }
}

class Bar : public kvtest::BarProjectTest {
protected:
    void SetUp() override
    {
        project = std::make_unique<kvtest::ExchangeProject>("Site", std::string(), width, height);
        ASSERT_TRUE(project->opened);
        ASSERT_NE(frame(), nullptr);
        ASSERT_NE(bar(), nullptr);
        CDlgManualShot::SetLastValues(0.0, 0.0, 0.0);
    }

    // A robotic total station on a pseudo-terminal (or, on the local link,
    // the instrument's TCP service), answering the connection, the set-up
    // before a measurement, the angles and the status polls of a model that
    // polls.
    // The instrument's terminal behind a stable name on its port, as a USB
    // adapter's by-id name: put back behind another terminal (whatever
    // number the system gives it), it is the same device to the program.
    void GiveStableName(kvtest::FakeInstrument& station)
    {
        const std::string name = "usb-Fake_Station_FT7-if00";
        m_devices.Pull("ttyUSB7");
        ASSERT_TRUE(m_devices.AddTerminal("ttyUSB7", station.DevicePath(), name));
        kv::os::set_com_device(station.ComPort(), m_devices.StablePath(name));
    }
    kvtest::FakeSerialDevices m_devices;

    void ConnectStation(kvtest::FakeInstrument& station, UINT model = 0x10008)
    {
        ASSERT_TRUE(station.Ready());
        for (int call : {111, 0, 2024, 109, 2020, 2008, 1004, 1059, 17008, 17017, 18005, 2011, 5043})
            station.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        station.Answer(5004, "%R1P,0,5004:0,\"ZPS02\"");
        station.Answer(2107, "%R1P,0,2107:0,1.0,1.5");
        station.Answer(6021, "%R1P,0,6021:0,1");
        station.Answer(5041, "%R1P,0,5041:0,3");
        station.Answer(5035, "%R1P,0,5035:0,1,2576");
        station.Answer(5003, "%R1P,0,5003:0,123456");
        app().SetInstType(2);
        ASSERT_EQ(t2().SelectModel(model, 1), 1);
        PortSettings settings = t2().GetPortSettings(0);
        settings.m_port = station.Port() > 0 ? 0 : station.ComPort();
        if (station.Port() > 0)
            t2().SetInstrumentAddress(L"127.0.0.1", station.Port());
        t2().SetPortSettings(settings, 0);
        t2().SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
        ASSERT_EQ(t2().Connect(nullptr), 1) << t2().GetConnectError().ToUtf8();
        session().pump();
    }
    // The manual total station: every measurement is typed in.
    // Station 1000 at N 5000, E 1000, Z 100, backsight north.
    void Orient()
    {
        ASSERT_EQ(project->store_point(L"900", 5000.0, 1000.0, 100.0), 1);
        ASSERT_EQ(project->store_point(L"901", 5100.0, 1000.0, 100.0), 1);
        COrientate* o = setup()->GetOrientate();
        o->stationPoint = project->store()->FindPoint(L"900");
        o->backsightPoint = project->store()->FindPoint(L"901");
        o->backsightShot.hz = 0.0;
        o->backsightShot.zenith = 90.0;
        o->backsightShot.slopeDist = 100.0;
        o->instrumentHeight = 0.0;
        o->stationSet = o->heightSet = o->backsightObserved = 1;
        ASSERT_EQ(t2().IsStationOriented(), 1);
    }
    // The next box read into asked and declined.
    void Decline(CString& asked)
    {
        session().on<CPrompt>([&asked](WindowDriver& p) {
            asked = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
    }
    // The next menu of modes read into offered (its commands) and closed.
    void ReadModeMenu(std::vector<int>& offered)
    {
        session().on<CMenu1Dlg>([&offered](WindowDriver& d) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
            for (int i = 0; i < menu->GetItemCount(); ++i)
                offered.push_back(menu->GetCommand(i));
            d.click(IDCANCEL);
        });
    }
    // The next typed distance: 100 horizontal.
    void TypeHorizontal100()
    {
        session().on<CManualDistanceDlg>([](WindowDriver& d) {
            d.type(CManualDistanceDlg::IDC_DISTANCE, L"100");
            d.click(CManualDistanceDlg::IDC_HORIZONTAL);
            d.click(IDOK);
        });
    }
    // The next typed observation.
    void Type(const wchar_t* hz, const wchar_t* zenith, const wchar_t* slope, bool ok = true)
    {
        session().on<CDlgManualShot>([=](WindowDriver& d) {
            d.type(CDlgManualShot::IDC_HZ, hz);
            d.type(CDlgManualShot::IDC_ZENITH, zenith);
            if (d.is_enabled(CDlgManualShot::IDC_SLOPE))
                d.type(CDlgManualShot::IDC_SLOPE, slope);
            d.click(ok ? IDOK : IDCANCEL);
        });
    }
    std::string Raw() { return kvtest::read_bytes(project->dir / "Site.raw"); }
    // The next prompt is counted, its text kept, and closed.
    void AnswerPrompt(int& told, CString& shown)
    {
        session().on<CPrompt>([&told, &shown](WindowDriver& d) {
            ++told;
            shown = dynamic_cast<CPrompt*>(d.wnd())->GetMessage();
            d.click(IDCANCEL);
        });
    }
    // The session's clock is the link's too: a lost link looks for its device
    // again each second of it. Moves it a second at a time until the
    // condition holds (bounded).
    bool WaitOnTheLinksClock(const std::function<bool()>& condition)
    {
        for (int second = 0; second < 60; ++second) {
            if (session().wait_for(condition, 250))
                return true;
            session().advance(1000);
        }
        return condition();
    }

    void ShowBar() { kvtest::ShowInstrumentBar(frame(), session()); }
    // Two targets of kinds the built-in ones do not have, current on the
    // foresight and the backsight side.
    void UseTargets(int foresightKind, int backsightKind)
    {
        CTargetCollection* targets = t2().GetTargets();
        ASSERT_NE(targets, nullptr);
        const CTarget foresight(L"Bar foresight", 0, foresightKind, 0, 0.0, 0);
        const CTarget backsight(L"Bar backsight", 0, backsightKind, 0, 0.0, 0);
        ASSERT_EQ(targets->Add(&foresight), 1);
        ASSERT_EQ(targets->Add(&backsight), 1);
        targets->SetForesightIndex(targets->GetCount() - 2);
        targets->SetBacksightIndex(targets->GetCount() - 1);
    }

    // The target button, and the bar around it, against their references.
    void TargetPictures(const std::string& screen)
    {
        kv::screen::WindowSurfaces surfaces;
        Connect();
        Orient();
        UseTargets(0, 6);
        bar()->OnInstrumentChanged();
        bar()->SetMeasurementMode(0);
        ShowBar();
        CBtn* button = bar()->GetButton(IDC_T2_TARGET);
        ASSERT_NE(button, nullptr);
        bar()->Invalidate(TRUE);
        button->Invalidate(TRUE);
        session().idle();
        const std::string folder = std::string(KV_TEST_DATA_DIR) + "/pictures/";
        const kv::draw::OwnedImage picture = surfaces.capture(button->GetSafeHwnd());
        ASSERT_FALSE(picture.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(), folder + "t2_bar_target_" + screen + ".png"));
        const kv::draw::OwnedImage whole = surfaces.capture(bar()->GetSafeHwnd());
        ASSERT_FALSE(whole.view().empty());
        EXPECT_TRUE(kvtest::matches_reference(whole.view(), folder + "t2_bar_target_" + screen + "_bar.png"));
    }

    int width = 480, height = 640;  // screen pixels
};

class BarLandscape : public Bar {
protected:
    BarLandscape()
    {
        width = 640;
        height = 480;
    }
};

}  // namespace

// A mode's picture missing from the resource library leaves its menu entry
// or the measure button blank.
TEST_F(Bar, EveryModesPicturesAreInTheResourceLibrary)
{
    kv::nvui::ClearResourceMisses();
    for (int mode = 0; mode <= 36; ++mode) {
        const T2ModeInfo* info = CT2DialogBar::FindMode(mode);
        ASSERT_NE(info, nullptr) << mode;
        for (int image : {info->menuImage, info->image, info->disabledImage}) {
            kv::draw::PngPicture picture;
            if (image > 0) {
                EXPECT_TRUE(kv::nvui::LoadResourceImage(image, picture)) << "mode " << mode << ", image " << image;
            }
        }
    }
    EXPECT_TRUE(kv::nvui::MissingImages().empty());
    kv::nvui::ClearResourceMisses();
}

TEST_F(Bar, ConnectingMovesTheBarFromTheNotConnectedToTheInstrumentLayout)
{
    app().SetInstType(2);
    bar()->OnInstrumentChanged();
    EXPECT_EQ(bar()->GetLayout(), CT2DialogBar::LayoutNotConnected);
    EXPECT_NE(bar()->GetButton(IDC_T2_RECONNECT), nullptr);
    kvtest::connect_total_station(app(), port);
    // The link tells the bar through WM_MOVE from its own thread.
    for (int i = 0; i < 500 && bar()->GetLayout() != CT2DialogBar::LayoutTotalStation; ++i) {
        session().pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(bar()->GetLayout(), CT2DialogBar::LayoutTotalStation);
    EXPECT_EQ(bar()->GetButton(IDC_T2_RECONNECT), nullptr);
    EXPECT_NE(bar()->GetButton(IDC_T2_MEASURE), nullptr);
    EXPECT_NE(bar()->GetButton(IDC_T2_MODE), nullptr);
    // The manual instrument cannot search: no search row.
    EXPECT_EQ(bar()->GetButton(IDC_T2_SEARCH), nullptr);
    // Not oriented: measuring is off until a mode is chosen.
    EXPECT_EQ(bar()->GetCurrentMode(), 36);
}

// The idle updates change the bar's captions, images and enabled states
// while the surveyor works elsewhere: the keyboard focus stays where it
// was, and a button that goes disabled passes it on rather than keep it.
TEST_F(Bar, UpdatesLeaveTheKeyboardFocusWhereItWas)
{
    Connect();
    Orient();
    bar()->OnInstrumentChanged();
    // The bar as it stands beside the map: only a shown bar is updated.
    frame()->SetUIMode(3);
    session().idle();
    if (!(bar()->GetStyle() & WS_VISIBLE))
        bar()->SetWindowPos(nullptr, 0, 0, 110, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    session().idle();
    CBtn* mode = bar()->GetButton(IDC_T2_MODE);
    CBtn* measure = bar()->GetButton(IDC_T2_MEASURE);
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(measure, nullptr);

    CWnd* view = frame()->GetActiveView();
    ASSERT_NE(view, nullptr);
    view->SetFocus();
    bar()->SetMeasurementMode(0);
    session().idle();
    EXPECT_EQ(::GetFocus(), view->m_hWnd);

    mode->SetFocus();
    bar()->SetMeasurementMode(2);
    session().idle();
    EXPECT_EQ(::GetFocus(), mode->m_hWnd);
    EXPECT_EQ(measure->IsWindowEnabled(), TRUE);

    // A resection with no point chosen cannot measure yet.
    measure->SetFocus();
    bar()->SetMeasurementMode(4);
    session().idle();
    EXPECT_EQ(measure->IsWindowEnabled(), FALSE);
    EXPECT_NE(::GetFocus(), measure->m_hWnd);
}

// With measuring off (mode 36, as a project starts without a setup) the
// measure button still answers a tap: without a station setup it says that
// one is needed and offers it; with one it offers the modes to measure in.
// Nothing is measured either way.
TEST_F(Bar, MeasureWithMeasuringOffSaysWhatIsNeeded)
{
    Connect();
    bar()->OnInstrumentChanged();
    frame()->SetUIMode(3);
    session().idle();
    if (!(bar()->GetStyle() & WS_VISIBLE))
        bar()->SetWindowPos(nullptr, 0, 0, 110, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    bar()->SetMeasurementMode(36);
    session().idle();
    CBtn* measure = bar()->GetButton(IDC_T2_MEASURE);
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(measure->IsWindowEnabled(), TRUE);
    CString asked;
    Decline(asked);
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_EQ(asked, CString(CLoadStr(25990)));
    EXPECT_EQ(bar()->GetCurrentMode(), 36);

    Orient();
    std::vector<int> offered;
    ReadModeMenu(offered);
    const int before = project->store()->GetPointCount();
    bar()->OnMeasure();
    EXPECT_EQ(session().pending_handlers(), 0u);
    EXPECT_NE(std::find(offered.begin(), offered.end(), 2), offered.end());
    EXPECT_EQ(project->store()->GetPointCount(), before);
}

TEST_F(Bar, ModeMenuWithoutOrientationAndWorkflowsReturnToTheDefault)
{
    Connect();
    std::vector<int> offered;
    ReadModeMenu(offered);
    EXPECT_EQ(bar()->ShowModeMenu(), 0);
    EXPECT_EQ(offered, (std::vector<int>{0, 18, 3, 4, 19, 28, 15, 26}));

    bar()->OnMeasurementMode(7);
    EXPECT_EQ(bar()->GetCurrentMode(), 7);
    bar()->SetMeasurementMode(21);  // a workflow mode keeps the default
    EXPECT_EQ(bar()->GetDefaultMode(), 7);
    bar()->RestoreMeasurementMode();
    EXPECT_EQ(bar()->GetCurrentMode(), 7);
    // Backsight modes aim at the backsight target.
    bar()->SetMeasurementMode(18);
    EXPECT_EQ(t2().GetTargetType(), 2);
    bar()->RestoreMeasurementMode();
    EXPECT_EQ(t2().GetTargetType(), 1);
}

TEST_F(Bar, ModeZeroShowsTheObservationAndStoresNothing)
{
    Connect();
    Orient();
    bar()->SetMeasurementMode(0);
    const int before = project->store()->GetPointCount();
    Type(L"45", L"90", L"10");
    bar()->OnMeasure();
    EXPECT_NEAR(bar()->GetLastShot().hz, 45.0, 1e-9);
    EXPECT_NEAR(bar()->GetLastShot().slopeDist, 10.0, 1e-9);
    EXPECT_EQ(project->store()->GetPointCount(), before);
}

TEST_F(Bar, ModeTwoStoresThroughTheStorePointDialogWithASideShot)
{
    Connect();
    Orient();
    setup()->SetNextPointId(L"10");
    bar()->SetMeasurementMode(2);
    Type(L"90", L"90", L"25");
    session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    CgPointKV* stored = project->store()->FindPoint(L"10");
    ASSERT_NE(stored, nullptr);
    Pnt p;
    ASSERT_EQ(project->store()->ReadPoint(&p, L"10"), 1);
    EXPECT_NEAR(p.northing, 5000.0, 1e-6);
    EXPECT_NEAR(p.easting, 1025.0, 1e-6);
    EXPECT_NE(Raw().find("SS,OP900,FP10,"), std::string::npos) << Raw();
    EXPECT_EQ(setup()->GetNextPointId(), CString(L"11"));
}

// Without a station setup, the measure button of a mode that stores or
// reduces through the setup is still at hand, and a tap says why it cannot
// measure and offers the setup: nothing is measured, nothing stored. Measure
// only goes on as ever.
TEST_F(Bar, StoreWithoutAStationSetupSaysWhyAndMeasuresNothing)
{
    Connect();
    ASSERT_EQ(t2().IsStationOriented(), 0);
    const int before = project->store()->GetPointCount();
    for (int mode : {1, 2, 16}) {
        SCOPED_TRACE(mode);
        bar()->SetMeasurementMode(mode);
        CString asked;
        Decline(asked);
        // No typed observation is asked for: the instrument is not used.
        bar()->OnMeasure();
        EXPECT_EQ(session().pending_handlers(), 0u);
        EXPECT_EQ(asked, CString(CLoadStr(25990)));
        EXPECT_EQ(project->store()->GetPointCount(), before);
        EXPECT_EQ(t2().IsStationOriented(), 0);
    }
    bar()->SetMeasurementMode(0);
    Type(L"45", L"90", L"10");
    bar()->OnMeasure();
    EXPECT_NEAR(bar()->GetLastShot().slopeDist, 10.0, 1e-9);
    EXPECT_EQ(project->store()->GetPointCount(), before);
}

// However the shot came (typed on the bar with no instrument linked, handed
// to the store by a mode's own dialog), a store that would reduce it through
// a station setup that is not there says what is missing and offers the
// setup; declined, nothing is stored and no record is written.
TEST_F(Bar, AShotStoredWithoutAStationSetupIsRefusedWithTheOfferOfOne)
{
    app().SetInstType(2);
    ASSERT_EQ(t2().IsStationOriented(), 0);
    const int before = project->store()->GetPointCount();
    const std::string raw = Raw();
    Shot shot;
    shot.hz = 45.0;
    shot.zenith = 90.0;
    shot.slopeDist = 10.0;
    shot.targetHt = 0.0;
    const struct {
        const char* what;
        std::function<bool()> store;
    } stores[] = {
        {"stored through the store-point dialog", [&] { return setup()->StoreShot(&shot, 120, L"77") == 1; }},
        {"stored at once", [&] { return setup()->QuickStoreShot(shot); }},
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.what);
        int told = 0;
        CString shown;
        AnswerPrompt(told, shown);
        EXPECT_FALSE(store.store());
        EXPECT_EQ(session().pending_handlers(), 0u);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(shown, CString(CLoadStr(25990)));
        EXPECT_EQ(project->store()->GetPointCount(), before);
        EXPECT_EQ(Raw(), raw);
    }
}

// The way of storing shots chosen from the mode menu is the kept default
// measure mode, written with the settings: the bar comes back to it on the
// next connection (and so after a restart); measuring only changes nothing
// kept.
TEST_F(Bar, AStoreModeChosenFromTheMenuIsKeptForTheNextConnection)
{
    Connect();
    Orient();
    for (const int chosen : {1, 0, 2, 1}) {
        SCOPED_TRACE(chosen);
        const int keptBefore = setup()->GetDefaultMeasureMode();
        session().on<CMenu1Dlg>([&](WindowDriver& d) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(d.wnd());
            for (int i = 0; i < menu->GetItemCount(); ++i)
                if (menu->GetCommand(i) == chosen)
                    menu->SelectItem(i);
        });
        ASSERT_EQ(bar()->ShowModeMenu(), 1);
        EXPECT_EQ(bar()->GetCurrentMode(), chosen);
        const int kept = chosen == 0 ? keptBefore : chosen;
        EXPECT_EQ(setup()->GetDefaultMeasureMode(), kept);
        bar()->OnInstrumentChanged();
        EXPECT_EQ(bar()->GetCurrentMode(), kept);
    }
    app().SaveSettings();
    EXPECT_NE(kvtest::read_text(std::filesystem::path(app().GetSettingsFile().ToUtf8())).find("DefaultMeasureMode=1"),
              std::string::npos);
}

TEST_F(Bar, QuickStoreKeepsToTheNumericRange)
{
    Connect();
    Orient();
    app().m_alphaNumericIds = 0;
    app().m_pointIdMin = 1;
    app().m_pointIdMax = 100;
    bar()->SetMeasurementMode(1);

    setup()->SetNextPointId(L"101");
    ASSERT_EQ(setup()->GetNextPointId(), CString(L"101"));
    CString notice;
    session().on<CPrompt>([&](WindowDriver& d) {
        notice = dynamic_cast<CPrompt*>(d.wnd())->GetMessage();
        d.click(IDCANCEL);
    });
    Type(L"0", L"90", L"20");
    bar()->OnMeasure();
    EXPECT_NE(notice.Find(L"101"), -1) << notice.ToUtf8();
    EXPECT_EQ(project->store()->FindPoint(L"101"), nullptr);

    setup()->SetNextPointId(L"100");
    Type(L"0", L"90", L"20");
    bar()->OnMeasure();
    Pnt p;
    ASSERT_EQ(project->store()->ReadPoint(&p, L"100"), 1);
    EXPECT_NEAR(p.northing, 5020.0, 1e-6);
    EXPECT_EQ(setup()->GetNextPointId(), CString(L"101"));
    EXPECT_NE(Raw().find("SS,OP900,FP100,"), std::string::npos) << Raw();
}

TEST_F(Bar, NextPointIdentifierRules)
{
    app().m_pointIdMin = 1000;
    setup()->ResetNextPointId();
    EXPECT_EQ(setup()->GetNextPointId(), CString(L"1000"));
    ASSERT_EQ(project->store_point(L"7", 1.0, 1.0, 1.0), 1);
    ASSERT_EQ(project->store_point(L"8", 2.0, 2.0, 2.0), 1);
    setup()->SetNextPointId(L"7");
    EXPECT_EQ(setup()->GetNextPointId(), CString(L"9"));
    setup()->SetNextPointId(L"A5");
    EXPECT_EQ(setup()->GetNextPointId(), CString(L"A5"));
    setup()->SetNextPointId(L"");
    EXPECT_EQ(setup()->GetNextPointId(), CString(L"A5"));
    setup()->SetNextPointId(CString(L'X', 33));
    EXPECT_EQ(setup()->GetNextPointId(), CString(L"A5"));
    // The current one used meanwhile: an empty proposal moves on.
    ASSERT_EQ(project->store_point(L"A5", 3.0, 3.0, 3.0), 1);
    setup()->SetNextPointId(L"");
    EXPECT_EQ(setup()->GetNextPointId(), CString(L"A6"));
}

TEST_F(Bar, ModeEightTurnsAHorizontalDistanceIntoASlopeDistance)
{
    Connect();
    Orient();
    setup()->SetNextPointId(L"20");
    bar()->SetMeasurementMode(8);
    Type(L"0", L"60", L"0");
    TypeHorizontal100();
    session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    EXPECT_NEAR(bar()->GetLastShot().slopeDist, 115.470054, 1e-5);
    Pnt p;
    ASSERT_EQ(project->store()->ReadPoint(&p, L"20"), 1);
    EXPECT_NEAR(p.northing, 5100.0, 1e-4);
}

TEST_F(Bar, ModeEightRefusesAHorizontalDistanceOnAVerticalSight)
{
    Connect();
    Orient();
    setup()->SetNextPointId(L"30");
    bar()->SetMeasurementMode(8);
    Type(L"0", L"0", L"0");
    TypeHorizontal100();
    int told = 0;
    session().on<CPrompt>([&](WindowDriver& d) {
        ++told;
        d.click(IDCANCEL);
    });
    bar()->OnMeasure();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(project->store()->FindPoint(L"30"), nullptr);
}

TEST_F(Bar, ModeNineCancelledKeepsTheTypedValuesAndStoresNothing)
{
    Connect();
    Orient();
    setup()->SetNextPointId(L"40");
    bar()->SetMeasurementMode(9);
    Type(L"12", L"80", L"33", false);
    bar()->OnMeasure();
    EXPECT_NEAR(bar()->GetLastShot().hz, 12.0, 1e-9);
    EXPECT_NEAR(bar()->GetLastShot().slopeDist, 33.0, 1e-9);
    EXPECT_EQ(project->store()->FindPoint(L"40"), nullptr);
}

TEST_F(Bar, AFailedMeasurementShowsTheDriversTextAndClearsTheError)
{
    Connect();
    Orient();
    bar()->SetMeasurementMode(0);
    // No distance measured (one beyond what a point holds is refused where
    // it is typed).
    Type(L"0", L"90", L"0");
    CString shown;
    session().on<CPrompt>([&](WindowDriver& d) {
        shown = dynamic_cast<CPrompt*>(d.wnd())->GetMessage();
        d.click(IDCANCEL);
    });
    bar()->OnMeasure();
    EXPECT_FALSE(shown.IsEmpty());
    int code = -1;
    EXPECT_EQ(t2().GetLastError(&code), 0);
    EXPECT_EQ(code, 0);
}

// A message posted from a worker thread is shown on the bar's thread; the
// GNSS manager's first fix outside the project's system asks, after it, for
// the coordinate system (cancelled here: the project keeps its own).
TEST_F(Bar, AMessageBoxPostedFromAnotherThreadIsShownOnTheBar)
{
    for (int openCoordSys : {0, 1}) {
        SCOPED_TRACE(openCoordSys);
        CString key;
        app().GetCoordSysName(key);
        std::vector<std::string> shown;
        session().on<CPrompt>([&](WindowDriver& d) {
            shown.push_back(dynamic_cast<CPrompt*>(d.wnd())->GetMessage().ToUtf8());
            d.click(IDCANCEL);
        });
        if (openCoordSys)
            session().on<CGeoSelectDlg>([&](WindowDriver& d) {
                shown.push_back("coordinate systems");
                d.click(IDCANCEL);
            });
        std::thread worker([this, openCoordSys] {
            bar()->PostMessageBox(L"Receiver", L"The receiver stopped.", openCoordSys, 0);
        });
        worker.join();
        session().pump();
        std::vector<std::string> expected{"The receiver stopped."};
        if (openCoordSys)
            expected.push_back("coordinate systems");
        EXPECT_EQ(shown, expected);
        CString after;
        app().GetCoordSysName(after);
        EXPECT_EQ(after, key);
        EXPECT_EQ(session().pending_handlers(), 0u);
    }
}

// The program closed while the instrument has not yet answered a
// measurement: the measurement is cut short and stores nothing, and the main
// window closes only after it has ended, so the bar is never freed under the
// measurement still running in it.
TEST_F(Bar, ClosingDuringAMeasurementEndsItBeforeTheWindowCloses)
{
    kvtest::FakeInstrument station(kvtest::FakeInstrument::Transport::Pty, 7);
    station.Silence(2108);
    ASSERT_NO_FATAL_FAILURE(ConnectStation(station));
    Orient();
    bar()->SetMeasurementMode(2);
    const int before = project->store()->GetPointCount();

    const HWND main = frame()->m_hWnd;
    LRESULT closed = -1;
    bool windowKept = false;
    session().on<CPrompt>([&](WindowDriver& d) {
        closed = app().Shutdown();
        windowKept = ::IsWindow(main) != FALSE;
        d.click(IDCANCEL);
    });
    // The surveyor's close comes while the distance is awaited.
    CT2DialogBar* shown = bar();
    bool asked = false;
    std::thread closer([&] {
        asked = station.WaitReceived("%R1Q,2108");
        // Posted also when the distance was never asked for, so that a
        // measurement failing early cannot leave the close untested.
        shown->PostMessageBox(L"Close", L"Closing.", 0, 0);
    });
    const auto start = std::chrono::steady_clock::now();
    bar()->OnMeasure();
    const auto took = std::chrono::steady_clock::now() - start;
    closer.join();
    ASSERT_TRUE(asked) << "the distance was never asked for";
    // The instrument never answers: the measurement ended on the cancel,
    // before a single reply time had run out.
    EXPECT_LT(took, std::chrono::milliseconds(kvtest::kReplyTimeAnswered));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(windowKept);
    EXPECT_EQ(t2().IsConnected(), 0);
    EXPECT_EQ(project->store()->GetPointCount(), before);
    // The close was left for the queue.
    EXPECT_TRUE(::IsWindow(main));
    session().pump();
    EXPECT_FALSE(::IsWindow(main));
}

// The cable pulled while the instrument measures the distance: the surveyor
// reads of the lost link once (not also of the measurement it cut off), and
// neither the read-out nor the bar keeps the last measurement as if it were
// live, so nothing can be stored or staked from it.
TEST_F(Bar, APulledCableMidMeasurementIsToldOnceAndLeavesNothingShownAsLive)
{
    kvtest::FakeInstrument station(kvtest::FakeInstrument::Transport::Pty, 7);
    station.Answer(2108, "%R1P,0,2108:0,1.0,1.5,123.456");
    ASSERT_NO_FATAL_FAILURE(ConnectStation(station));
    Orient();
    frame()->ShowObservationToolbar(1);
    CObservationToolbar* readout = frame()->GetObservationToolbar();
    ASSERT_NE(readout, nullptr);
    bar()->OnInstrumentChanged();
    bar()->SetMeasurementMode(0);
    bar()->OnMeasure();
    session().pump();
    ASSERT_NE(readout->GetPageValue(0, 2).Find(L"123.4"), -1) << readout->GetPageValue(0, 2).ToUtf8();
    ASSERT_NE(bar()->GetLastShot().slopeDist, kUnset);

    station.Silence(2108);
    station.ClearRequests();
    std::thread puller([&station] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::kGenerousMs);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const std::string& request : station.Requests())
                if (request == "%R1Q,2108,2108:30000,1") {
                    station.HangUp();
                    return;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    int told = 0;
    CString shown;
    // One prompt only: a second one would find no handler and fail the test.
    AnswerPrompt(told, shown);
    bar()->OnMeasure();
    puller.join();
    // The lost link is told through the bar's queue.
    for (int i = 0; i < 1000 && told == 0; ++i) {
        session().pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    session().pump();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(shown, CString(CLoadStr(36946))) << shown.ToUtf8();
    EXPECT_EQ(t2().IsConnected(), 0);
    EXPECT_EQ(bar()->GetLayout(), CT2DialogBar::LayoutNotConnected);

    EXPECT_EQ(readout->GetPageValue(0, 0), CString(CLoadStr(36948))) << readout->GetPageValue(0, 0).ToUtf8();
    EXPECT_NE(readout->GetPageColour(0, 0), 0);  // in red, plainly not a reading
    for (int page = 0; page < 3; ++page)
        for (int line = 0; line < 3; ++line)
            EXPECT_EQ(readout->GetPageValue(page, line).Find(L"123.4"), -1) << page << "," << line;
    EXPECT_EQ(bar()->GetLastShot().hz, kUnset);
    EXPECT_EQ(bar()->GetLastShot().slopeDist, kUnset);
    EXPECT_EQ(bar()->GetLiveObservation().slopeDist, kUnset);
    EXPECT_EQ(app().GetState()->stake.shot.slopeDist, kUnset);
    Pnt last;
    EXPECT_EQ(bar()->ComputeLastShotPoint(&last), 0);
    // The raw-data log notes the loss once.
    const std::string raw = Raw();
    const size_t note = raw.find("Instrument Link Lost");
    ASSERT_NE(note, std::string::npos) << raw;
    EXPECT_EQ(raw.find("Instrument Link Lost", note + 1), std::string::npos) << raw;
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// The cable pulled and the instrument put back on its port: the first
// Reconnect connects it, in the surveyor's measurement mode and with the
// station setup in force, and the next measurement is stored.
TEST_F(Bar, TheFirstReconnectAfterALostLinkKeepsTheModeAndTheSetup)
{
    auto station = std::make_unique<kvtest::FakeInstrument>(kvtest::FakeInstrument::Transport::Pty, 7);
    ASSERT_NO_FATAL_FAILURE(GiveStableName(*station));
    ASSERT_NO_FATAL_FAILURE(ConnectStation(*station));
    Orient();
    bar()->OnInstrumentChanged();
    bar()->SetMeasurementMode(2);
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
    station->HangUp();
    for (int i = 0; i < 1000 && bar()->GetLayout() != CT2DialogBar::LayoutNotConnected; ++i) {
        session().pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(bar()->GetLayout(), CT2DialogBar::LayoutNotConnected);
    for (int i = 0; i < 1000 && session().pending_handlers() != 0; ++i) {
        session().pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(session().pending_handlers(), 0u) << "the lost link was not told";
    ASSERT_NE(bar()->GetButton(IDC_T2_RECONNECT), nullptr);

    // Put back: a new terminal behind the same port number and the same
    // stable name; meanwhile another terminal took the old one's node.
    station.reset();
    kvtest::FakeSerialDevices elsewhere;
    ASSERT_GE(elsewhere.Add("ttyS9"), 0);
    kvtest::FakeInstrument back(kvtest::FakeInstrument::Transport::Pty, 7);
    ASSERT_TRUE(back.Ready());
    ASSERT_NO_FATAL_FAILURE(GiveStableName(back));
    for (int call : {111, 0, 2024, 109, 2020, 2008, 1004, 1059, 17008, 17017, 18005, 2011})
        back.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
    back.Answer(5004, "%R1P,0,5004:0,\"ZPS02\"");
    back.Answer(5003, "%R1P,0,5003:0,123456");
    back.Answer(2107, "%R1P,0,2107:0,1.5707963268,1.5707963268");
    back.Answer(2108, "%R1P,0,2108:0,1.5707963268,1.5707963268,25.0");
    // The bar's Reconnect button, as the surveyor taps it.
    CBtn* reconnect = bar()->GetButton(IDC_T2_RECONNECT);
    ASSERT_NE(reconnect, nullptr);
    bar()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_T2_RECONNECT, BN_CLICKED),
                       reinterpret_cast<LPARAM>(reconnect->GetSafeHwnd()));
    session().pump();
    ASSERT_EQ(t2().IsConnected(), 1) << t2().GetConnectError().ToUtf8();
    EXPECT_EQ(bar()->GetLayout(), CT2DialogBar::LayoutTotalStation);
    EXPECT_EQ(bar()->GetCurrentMode(), 2);
    EXPECT_EQ(t2().IsStationOriented(), 1);
    // Noted once, though the bar saw the link come back while it connected.
    const std::string raw = Raw();
    const size_t restored = raw.find("Instrument Link Restored");
    ASSERT_NE(restored, std::string::npos) << raw;
    EXPECT_EQ(raw.find("Instrument Link Restored", restored + 1), std::string::npos) << raw;

    setup()->SetNextPointId(L"50");
    session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    Pnt p;
    ASSERT_EQ(project->store()->ReadPoint(&p, L"50"), 1);
    // 90 degrees right of north from N 5000, E 1000, level, 25 m.
    EXPECT_NEAR(p.northing, 5000.0, 1e-3);
    EXPECT_NEAR(p.easting, 1025.0, 1e-3);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

namespace {

// How often a text stands in the raw-data log.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

// The instrument's own service on the local link goes away and comes back:
// the same lost link as a pulled cable, told once and noted once in the raw
// data, and taken up again by itself; its return is noted once too.
TEST_F(Bar, ALostLocalLinkIsToldAndNotedOnceAndTakenUpWhenTheServiceIsBack)
{
    kvtest::FakeInstrument station(kvtest::FakeInstrument::Transport::Tcp);
    ASSERT_NO_FATAL_FAILURE(ConnectStation(station, 0x10001));
    bar()->OnInstrumentChanged();
    ASSERT_EQ(bar()->GetLayout(), CT2DialogBar::LayoutTotalStation);
    int told = 0;
    CString shown;
    AnswerPrompt(told, shown);
    ASSERT_TRUE(station.StopListening());
    station.HangUp();
    ASSERT_TRUE(session().wait_for([&] { return told == 1; })) << "the lost link was not told";
    EXPECT_EQ(shown, CString(CLoadStr(36946))) << shown.ToUtf8();
    EXPECT_EQ(bar()->GetLayout(), CT2DialogBar::LayoutNotConnected);
    EXPECT_EQ(t2().IsWaitingForDevice(), 1);
    ASSERT_TRUE(station.Listen());
    ASSERT_TRUE(WaitOnTheLinksClock([&] { return bar()->GetLayout() == CT2DialogBar::LayoutTotalStation; }))
        << "the instrument was not taken up again";
    session().pump();
    EXPECT_EQ(told, 1);
    const std::string raw = Raw();
    EXPECT_EQ(Count(raw, "Instrument Link Lost"), 1) << raw;
    EXPECT_EQ(Count(raw, "Instrument Link Restored"), 1) << raw;
    EXPECT_EQ(session().pending_handlers(), 0u);
}

namespace {

// A receiver that only publishes what the test puts in its snapshot.
class QuietReceiver : public G2Base {
public:
    explicit QuietReceiver(CGPSConfig* config) : G2Base(config) {}
};

}  // namespace

// The total station's link lost and never back, a GNSS receiver connected
// instead: that is no return of the lost link, and nothing says it is.
TEST_F(Bar, AnotherInstrumentAfterALostLinkIsNotNotedAsItsReturn)
{
    kvtest::FakeInstrument station(kvtest::FakeInstrument::Transport::Pty, 7);
    ASSERT_NO_FATAL_FAILURE(ConnectStation(station));
    bar()->OnInstrumentChanged();
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
    station.HangUp();
    ASSERT_TRUE(session().wait_for([&] {
        return bar()->GetLayout() == CT2DialogBar::LayoutNotConnected && session().pending_handlers() == 0;
    })) << "the lost link was not told";
    t2().Disconnect(1);

    app().SetInstType(4);
    G2& g2 = *app().GetG2();
    g2.AdoptDriver(G2BasePtr(new QuietReceiver(g2.GetConfig())), 1);
    bar()->SendMessage(WM_MOVE, 0, 0);
    session().pump();
    EXPECT_EQ(bar()->GetLayout(), CT2DialogBar::LayoutGnss);
    const std::string raw = Raw();
    EXPECT_EQ(Count(raw, "Instrument Link Lost: Type=Total Station"), 1) << raw;
    EXPECT_EQ(Count(raw, "Restored"), 0) << raw;
    g2.Disconnect(0);
    app().SetInstType(2);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// Reconnect tapped while the cable is still out: the surveyor is told the
// instrument is not there yet, and the link keeps waiting for it, so the
// instrument put back is taken up without another tap. A box about the lost
// link that is still open when it is back goes by itself.
TEST_F(Bar, AFailedReconnectWhileTheCableIsOutKeepsThePickUpWaiting)
{
    auto station = std::make_unique<kvtest::FakeInstrument>(kvtest::FakeInstrument::Transport::Pty, 7);
    ASSERT_NO_FATAL_FAILURE(GiveStableName(*station));
    ASSERT_NO_FATAL_FAILURE(ConnectStation(*station, 0x10001));
    bar()->OnInstrumentChanged();
    bar()->SetMeasurementMode(2);
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
    station->HangUp();
    ASSERT_TRUE(session().wait_for([&] {
        return bar()->GetLayout() == CT2DialogBar::LayoutNotConnected && session().pending_handlers() == 0;
    })) << "the lost link was not told";
    // The link's own thread lets the port go after it told the loss.
    ASSERT_TRUE(session().wait_for([&] { return t2().IsWaitingForDevice() == 1; })) << "the link does not wait";

    std::unique_ptr<kvtest::FakeInstrument> back;
    bool closedByItself = false;
    CString shown;
    session().on<CPrompt>([&](WindowDriver& d) {
        shown = dynamic_cast<CPrompt*>(d.wnd())->GetMessage();
        // Still waiting: the link was not torn down by the tap.
        EXPECT_EQ(t2().IsWaitingForDevice(), 1);
        EXPECT_EQ(t2().IsLinkLost(), 1);
        // The instrument put back while the box is up: it is taken up and
        // the box closes without a tap.
        station.reset();
        back = std::make_unique<kvtest::FakeInstrument>(kvtest::FakeInstrument::Transport::Pty, 7);
        GiveStableName(*back);
        for (int call : {111, 0, 2024, 109, 2020, 2008, 1004, 1059, 17008, 17017, 18005, 2011, 5043})
            back->Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        back->Answer(6021, "%R1P,0,6021:0,1");
        back->Answer(5004, "%R1P,0,5004:0,\"ZPS16 M30\"");
        closedByItself = WaitOnTheLinksClock([&] { return t2().IsConnected() == 1 && t2().IsLinkLost() == 0; });
        // Left open here: the bar must close it, or the session reports a
        // dialog left open with no handler.
    });
    CBtn* reconnect = bar()->GetButton(IDC_T2_RECONNECT);
    ASSERT_NE(reconnect, nullptr);
    bar()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_T2_RECONNECT, BN_CLICKED),
                       reinterpret_cast<LPARAM>(reconnect->GetSafeHwnd()));
    session().pump();
    EXPECT_EQ(shown, CString(CLoadStr(37100))) << shown.ToUtf8();
    EXPECT_TRUE(closedByItself) << "the instrument was not taken up again";
    EXPECT_EQ(bar()->GetLayout(), CT2DialogBar::LayoutTotalStation);
    EXPECT_EQ(bar()->GetCurrentMode(), 2);
    EXPECT_EQ(Count(Raw(), "Instrument Link Restored"), 1) << Raw();
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(Bar, WorkflowModesThatDoNotStartKeepTheBarsMode)
{
    Connect();
    Orient();
    bar()->OnMeasurementMode(7);
    ASSERT_EQ(bar()->GetCurrentMode(), 7);
    // Trilateration runs beside the bar: the mode stays.
    bar()->OnMeasurementMode(15);
    EXPECT_EQ(bar()->GetCurrentMode(), 7);
    // Cancelled offset, remote-height and plane dialogs: back to mode 7.
    for (int mode : {5, 6}) {
        session().on<CAngleOffsetDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
        bar()->OnMeasurementMode(mode);
        EXPECT_EQ(bar()->GetCurrentMode(), 7) << mode;
    }
    session().on<CPlanarProjDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    bar()->OnMeasurementMode(10);
    EXPECT_EQ(bar()->GetCurrentMode(), 7);
    EXPECT_EQ(t2().GetTargetType(), 1);
}

TEST_F(Bar, ModesMeasureOnlyWhatTheirOptionAllows)
{
    // No handler is queued for the typed observation: a measurement would
    // open it and fail the test.
    Connect();
    Orient();
    // Mode 3 with an option that is neither angles only nor with distance.
    bar()->SetMeasurementMode(3);
    bar()->m_multiSetMeasureKind = 0;
    t2().SetLastError(1, 0);
    bar()->OnMeasure();
    session().pump();

    // Mode 23 without a check point: the pick starts, nothing is measured
    // or stored and the last observation stays.
    Type(L"12", L"90", L"30");
    bar()->SetMeasurementMode(0);
    bar()->OnMeasure();
    ASSERT_NEAR(bar()->GetLastShot().hz, 12.0, 1e-9);
    const int before = project->store()->GetPointCount();
    bar()->SetMeasurementMode(23);
    bar()->OnMeasure();
    EXPECT_NEAR(bar()->GetLastShot().hz, 12.0, 1e-9);
    EXPECT_EQ(project->store()->GetPointCount(), before);
    EXPECT_EQ(setup()->IsCheckPointPicked(), nullptr);
    CSelectPointToolbar* pick = frame()->GetSelectPointToolbar();
    ASSERT_NE(pick, nullptr);
    EXPECT_NE(pick->GetCallback(), nullptr);
    // The map asks for the check point; no name is offered.
    EXPECT_FALSE(pick->GetPrompt().IsEmpty());
    EXPECT_TRUE(pick->GetIdText().IsEmpty()) << pick->GetIdText().ToUtf8();
    setup()->OnCheckPointPicked(0, nullptr);
    session().pump();
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(Bar, StakingMeasurementsGuideAndStoreOnlyFromTheStoreButton)
{
    Connect();
    Orient();
    bar()->SetMeasurementMode(17);
    const int before = project->store()->GetPointCount();
    // No store-point dialog is expected: one opening fails the test.
    Type(L"30", L"90", L"40");
    bar()->OnMeasure();
    session().pump();
    EXPECT_NEAR(bar()->GetLastShot().slopeDist, 40.0, 1e-9);
    EXPECT_EQ(project->store()->GetPointCount(), before);
    // The stake observation is there for the store-stake button.
    EXPECT_NEAR(app().GetState()->stake.shot.slopeDist, 40.0, 1e-9);
    bar()->RestoreMeasurementMode();
}

TEST_F(Bar, ATraverseShotHandsTheNextSetupItsStation)
{
    Connect();
    Orient();
    setup()->SetNextPointId(L"20");
    bar()->SetMeasurementMode(2);
    TscStat* status = setup()->GetStatus();
    status->trav.pnt6.key = 99;  // a closing point of an earlier traverse
    // A side shot leaves the traverse where it was.
    Type(L"90", L"90", L"25");
    session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDOK); });
    bar()->OnMeasure();
    EXPECT_EQ(status->trav.pnt5.GetIdTxt(), CString());
    // Traverse: the station, the point reached, the shot and the heights.
    Type(L"90", L"90", L"50");
    session().on<CDlgEditPnts>([](WindowDriver& d) { d.click(IDC_XG_EXTRA); });
    bar()->OnMeasure();
    EXPECT_NE(Raw().find("TR,OP900,FP21,"), std::string::npos) << Raw();
    EXPECT_EQ(status->trav.pnt4.GetIdTxt(), CString(L"900"));
    EXPECT_EQ(status->trav.pnt5.GetIdTxt(), CString(L"21"));
    EXPECT_NEAR(status->trav.pnt5.easting, 1050.0, 1e-6);
    EXPECT_EQ(status->trav.pnt3.GetIdTxt(), CString(L"901"));
    EXPECT_NEAR(status->trav.shot2.slopeDist, 50.0, 1e-9);
    EXPECT_NEAR(status->trav.work2, setup()->GetOrientate()->backsightAzimuth, 1e-12);
    EXPECT_EQ(status->trav.pnt6.key, 0);
}

TEST_F(Bar, PointStakingStartsFromTheLastObservationUntilTheStakeBarHasALiveShot)
{
    Connect();
    Orient();
    // From the station W is nearer; from the measured rod, E.
    ASSERT_EQ(project->store_point(L"W", 5050.0, 990.0, 100.0), 1);
    ASSERT_EQ(project->store_point(L"E", 5050.0, 1040.0, 100.0), 1);
    StkManager* stk = app().GetStkManager();
    stk->SetDefaults();
    stk->m_findNextNearest = 1;
    auto chosen = [&]() {
        EXPECT_EQ(stk->StakePoints(nullptr, 0), 1);
        CStkPntDlg* dialog = stk->GetPointDlg();
        if (!dialog)
            return CString(L"<no dialog>");
        const CString id = dialog->GetChosenPoint().GetIdTxt();
        dialog->HideModeless();
        return id;
    };
    EXPECT_EQ(chosen(), CString(L"W"));

    bar()->SetMeasurementMode(0);
    Type(L"45", L"90", L"56.5685");  // N 5040, E 1040
    bar()->OnMeasure();
    // Staking that starts anew has no live shot yet.
    CStakeBar* stakeBar = frame()->GetStakeBar();
    ASSERT_NE(stakeBar, nullptr);
    stakeBar->LiveShot = Shot();
    stakeBar->LiveShot.hz = kUnset;
    const int edm = t2().GetContinuousEdm();
    EXPECT_EQ(chosen(), CString(L"E"));
    EXPECT_EQ(t2().GetContinuousEdm(), edm);

    // A live shot, once there, comes first: N 5040, E 960.
    stakeBar->LiveShot.hz = 315.0;
    stakeBar->LiveShot.zenith = 90.0;
    stakeBar->LiveShot.slopeDist = 56.5685;
    stakeBar->LiveShot.targetHt = 0.0;
    EXPECT_EQ(chosen(), CString(L"W"));
}

// The target button shows the picture of the kind of the target in use: the
// backsight target's while the driver sights the backsight, else the
// foresight target's. The caption need not change with the side, so the
// picture alone must bring the update.
TEST_F(Bar, TheTargetButtonShowsTheKindOfTheTargetInUse)
{
    Connect();
    Orient();
    UseTargets(3, 6);
    bar()->OnInstrumentChanged();
    bar()->SetMeasurementMode(0);
    ShowBar();
    CBtn* button = bar()->GetButton(IDC_T2_TARGET);
    ASSERT_NE(button, nullptr);
    const struct {
        int targetType, kind;
    } cases[] = {{1, 3}, {2, 6}, {1, 3}, {3, 3}};
    for (const auto& c : cases) {
        t2().SetTargetType(c.targetType);
        session().idle();
        EXPECT_EQ(button->GetIcon(), static_cast<int>(CTargetCollection::GetPrismKindIcon(c.kind, 1)))
            << c.targetType;
        EXPECT_TRUE(button->HasImage()) << c.targetType;
        CString caption;
        button->GetWindowText(caption);
        EXPECT_EQ(caption.Find(CString(CLoadStr(28300))), 0) << c.targetType;
        EXPECT_GT(caption.Find(L'\n'), 0) << c.targetType;
    }
}

// A height-preset instrument names the profile's preset in use on the target
// button, without a picture, and never leaves it pressed.
TEST_F(Bar, TheTargetButtonOfAHeightPresetInstrumentNamesThePresetInUse)
{
    Connect();
    Orient();
    t2().SetHeightPresetFlag(1);
    ASSERT_EQ(t2().UsesHeightPresets(), 1);
    bar()->OnInstrumentChanged();
    ShowBar();
    CBtn* button = bar()->GetButton(IDC_T2_TARGET);
    ASSERT_NE(button, nullptr);
    CTH_Data& presets = t2().GetProfile()->GetHeightPresets();
    presets.SetAutoLocation(1);
    // Preset 1 to 3 by its message and height, none by the automatic choice.
    const struct {
        int mode;
        UINT message;
    } cases[] = {{2, 15577}, {3, 15578}, {1, 15576}, {0, 15574}};
    for (const auto& c : cases) {
        presets.SetMode(c.mode);
        button->SetCheck(1);
        session().idle();
        CString caption;
        button->GetWindowText(caption);
        EXPECT_EQ(caption.Find(CString(CLoadStr(c.message))), 0) << c.mode << ": " << caption.ToUtf8();
        if (c.mode) {
            EXPECT_GT(caption.GetLength(), CString(CLoadStr(c.message)).GetLength()) << c.mode;
        }
        EXPECT_EQ(button->GetIcon(), 0) << c.mode;
        EXPECT_EQ(button->GetCheck(), 0) << c.mode;
    }
}

// A height-preset instrument's pulse button swaps its picture while pulse
// measurement runs, and back when it stops; none is missing.
TEST_F(Bar, ThePulseButtonOfAHeightPresetInstrumentSwapsItsPicture)
{
    Connect();
    Orient();
    t2().SetHeightPresetFlag(1);
    bar()->OnInstrumentChanged();
    ShowBar();
    CBtn* button = bar()->GetButton(IDC_T2_TRACKING);
    ASSERT_NE(button, nullptr);
    kv::nvui::ClearResourceMisses();
    for (const int on : {1, 0}) {
        t2().SetPulseMode(on);
        session().idle();
        EXPECT_EQ(button->GetCheck(), on);
        EXPECT_EQ(button->GetIcon(), on ? 3385 : 3386) << on;
    }
    EXPECT_TRUE(kv::nvui::MissingImages().empty());
}

// How the target button reads on the bar: both caption lines and the kind's
// picture right of them, in portrait and in landscape.
TEST_F(Bar, TheTargetButtonPicturePortrait) { TargetPictures("portrait"); }

TEST_F(BarLandscape, TheTargetButtonPictureLandscape) { TargetPictures("landscape"); }

// On the handheld's 640 x 480 the bar beside the map is too short for its
// rows at full height: they shrink alike, so the measure button keeps a row
// as tall as the others and every button lies whole inside the bar; a tall
// bar keeps the rows' heights and gives the measure button the rest.
TEST_F(BarLandscape, EveryButtonIsWholeOnAShortBarAndTheMeasureButtonKeepsARow)
{
    Connect();
    Orient();
    bar()->OnInstrumentChanged();
    ShowBar();
    const int ids[] = {IDC_T2_TRACKING, IDC_T2_INSTRUMENT_MENU, IDC_T2_TARGET, IDC_T2_MODE, IDC_T2_MEASURE};
    for (const int height : {285, 600}) {
        SCOPED_TRACE(height);
        bar()->SetWindowPos(nullptr, 0, 0, 100, height, SWP_NOZORDER | SWP_NOMOVE | SWP_SHOWWINDOW);
        bar()->SetMeasurementMode(2);  // lays the bar out again
        session().idle();
        CRect client;
        bar()->GetClientRect(&client);
        std::vector<CRect> rects;
        for (const int id : ids) {
            CBtn* b = bar()->GetButton(id);
            ASSERT_NE(b, nullptr) << id;
            CRect r;
            b->GetWindowRect(&r);
            bar()->ScreenToClient(&r);
            EXPECT_FALSE(r.IsRectEmpty()) << id;
            CRect inside;
            EXPECT_TRUE(inside.IntersectRect(&r, &client) && inside == r) << id << " lies whole inside the bar";
            for (const CRect& other : rects) {
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&r, &other)) << id << " overlaps another button";
            }
            rects.push_back(r);
        }
        const int row = rects[3].Height();  // the mode row
        EXPECT_EQ(rects[0].Height(), row);
        EXPECT_NEAR(rects[2].Height(), 2 * row, 2) << "the target row is two rows";
        EXPECT_GE(rects[4].Height(), row) << "the measure button keeps a whole row";
        EXPECT_LE(client.bottom - rects[4].bottom, 4) << "and fills the bar to its foot";
        if (height > 500) {
            EXPECT_GT(rects[4].Height(), 2 * row) << "a tall bar gives the measure button the rest";
        }
    }
}

// On a high-resolution screen the bar has a font of its own: 8-point Tahoma
// grown with the screen.
TEST(BarFont, AHighResolutionScreenGivesTheBarATahomaFontOfItsOwn)
{
    kvtest::ExchangeProject project("Site", std::string(), 480, 640);
    ASSERT_TRUE(project.opened);
    ASSERT_EQ(project.app().IsHD(), 1);
    auto* frame = dynamic_cast<CMainFrame*>(project.app().m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CT2DialogBar* bar = frame->GetT2DialogBar();
    ASSERT_NE(bar, nullptr);
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(bar->SendMessage(WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONT lf{};
    ASSERT_NE(::GetObject(font, sizeof lf, &lf), 0);
    EXPECT_EQ(CString(lf.lfFaceName), CString(L"Tahoma"));
    const int eightPoints = (8 * kv::screen_geometry().dpi + 36) / 72;
    EXPECT_GE(std::abs(lf.lfHeight), 2 * eightPoints - 1) << lf.lfHeight;
    project.app().GetT2()->Disconnect(0);
}
