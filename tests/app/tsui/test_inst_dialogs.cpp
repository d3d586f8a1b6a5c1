// The instrument menu's dialogs through the test driver, against the fake
// robot: the search window, the tolerances, the EDM settings, the radio, the
// joystick, set angle and point scanning; what reaches the instrument and the
// profile, and a picture of each.
#include "../../support/RefusedEntry.h"
#include "InstDialogFixture.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/setup/ProfileT2.h"
#include "app/setup/Rotator.h"
#include "app/tsui/DlgManualShot.h"
#include "app/tsui/T2CfgEDMDlg.h"
#include "app/tsui/T2CfgRadioDlg.h"
#include "app/tsui/T2CfgSearchDlg.h"
#include "app/tsui/T2CfgToleranceDlg.h"
#include "app/tsui/T2JoystickDlg.h"
#include "app/tsui/T2ScanDlg.h"
#include "app/tsui/T2SetAngleDlg.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::InstDialogTest;

TEST(SearchWindow, CornersTable)
{
    const struct {
        double h1, z1, h2, z2;
        double range, centre, rangeV, centreV;
    } cases[] = {
        {100, 85, 60, 95, 40, 80, 10, 90},
        {10, 90, 350, 90, 20, 0, 0, 90},
        {60, 95, 100, 85, 320, 260, 10, 90},
    };
    for (const auto& c : cases) {
        CSearchSettings w;
        CT2CfgSearchDlg::WindowFromCorners(c.h1, c.z1, c.h2, c.z2, &w);
        EXPECT_NEAR(w.rangeHorz, c.range, 1e-9) << c.h1 << " " << c.h2;
        EXPECT_NEAR(w.centerHorz, c.centre, 1e-9) << c.h1 << " " << c.h2;
        EXPECT_NEAR(w.rangeVert, c.rangeV, 1e-9);
        EXPECT_NEAR(w.centerVert, c.centreV, 1e-9);
    }
}

TEST_F(InstDialogTest, SearchModesEnableTheirFields)
{
    const struct {
        int mode;
        bool ranges, centre;
    } cases[] = {{32, true, false}, {16, true, true}, {4, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CSearchSettings s;
        t2().GetSearchSettings(&s);
        s.searchMode = c.mode;
        t2().SetSearchSettings(s);
        CT2CfgSearchDlg dlg;
        session().on<CT2CfgSearchDlg>([&](WindowDriver& d) {
            for (int id : {CT2CfgSearchDlg::IDC_RANGE_HZ, CT2CfgSearchDlg::IDC_RANGE_V,
                           CT2CfgSearchDlg::IDC_MEASURE_CORNERS})
                EXPECT_EQ(d.is_enabled(id), c.ranges) << id;
            for (int id : {CT2CfgSearchDlg::IDC_CENTRE_HZ, CT2CfgSearchDlg::IDC_CENTRE_V,
                           CT2CfgSearchDlg::IDC_MEASURE_CENTRE})
                EXPECT_EQ(d.is_enabled(id), c.centre) << id;
            EXPECT_TRUE(d.is_enabled(CT2CfgSearchDlg::IDC_AUTO));
            d.click(IDCANCEL);
        });
        dlg.DoModal();
    }
}

TEST_F(InstDialogTest, SearchCornersAreMeasuredIntoTheProfile)
{
    CSearchSettings s;
    s.searchMode = 32;  // offered by the robot
    t2().SetSearchSettings(s);
    CT2CfgSearchDlg dlg;
    session().on<CT2CfgSearchDlg>([&](WindowDriver& d) {
        // The list offers the robot's modes, 32 selected.
        EXPECT_EQ(d.selected_text(CT2CfgSearchDlg::IDC_MODE), CString(CLoadStr(25591)));
        AnswerAngles(100.0, 85.0);
        session().on<CPrompt>([&](WindowDriver& p) {
            session().on<CPrompt>([&](WindowDriver& q) {
                AnswerAngles(60.0, 95.0);
                q.click(IDOK);
            });
            p.click(IDOK);
        });
        d.click(CT2CfgSearchDlg::IDC_MEASURE_CORNERS);
        if (!HasFatalFailure())
            Look(d, "search_settings");
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    t2().GetSearchSettings(&s);
    EXPECT_NEAR(s.rangeHorz, 40.0, 1e-6);
    EXPECT_NEAR(s.centerHorz, 80.0, 1e-6);
    EXPECT_NEAR(s.rangeVert, 10.0, 1e-6);
    EXPECT_NEAR(s.centerVert, 90.0, 1e-6);
    EXPECT_EQ(Calls(2107).size(), 2u);

    // A failed corner keeps the window. A reply without angles is no
    // answer: the measurement waits out its reply time.
    fake.AnswerUnaccepted(2107, "%R1P,0,2107:1284");
    session().on<CT2CfgSearchDlg>([&](WindowDriver& d) {
        Answer(true);
        session().on<CPrompt>([&](WindowDriver& p) {
            EXPECT_NE(dynamic_cast<CPrompt*>(p.wnd())->GetMessage().Find(CString(CLoadStr(25602))), -1);
            p.click(IDCANCEL);
        });
        d.click(CT2CfgSearchDlg::IDC_MEASURE_CORNERS);
        d.click(IDCANCEL);
    });
    CT2CfgSearchDlg again;
    again.DoModal();
    CSearchSettings after;
    t2().GetSearchSettings(&after);
    EXPECT_NEAR(after.rangeHorz, 40.0, 1e-6);
}

TEST_F(InstDialogTest, TolerancesAreKeptAbsoluteAndInMetres)
{
    t2().SetLimitValue(30.0, 4);
    t2().SetLimitValue(10.0, 5);
    t2().SetLimitValue(0.02, 6);
    CT2CfgToleranceDlg dlg;
    session().on<CT2CfgToleranceDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(CT2CfgToleranceDlg::IDC_HZ), L"30.0");
        // A limit that does not read whole is refused in its field however
        // it is left, and the one before stays: "7,5" is no 7" and "1cm5"
        // no 0.15 m.
        const auto unchanged = [&] {
            EXPECT_DOUBLE_EQ(t2().GetLimitValue(4), 30.0);
            EXPECT_DOUBLE_EQ(t2().GetLimitValue(5), 10.0);
            EXPECT_NEAR(t2().GetLimitValue(6), 0.02, 1e-12);
        };
        for (const wchar_t* typed : {L"abc", L"7,5", L"1,5\"", L"5x", L"1e1"})
            kvtest::ExpectRefusedEveryWay(session(), d, CT2CfgToleranceDlg::IDC_V, typed, CT2CfgToleranceDlg::IDC_HZ,
                                          CT2CfgToleranceDlg::IDC_DISTANCE, unchanged);
        d.type(CT2CfgToleranceDlg::IDC_V, L"10");
        for (const wchar_t* typed : {L"1cm5", L"0,012", L"2m50"})
            kvtest::ExpectRefusedEveryWay(session(), d, CT2CfgToleranceDlg::IDC_DISTANCE, typed,
                                          CT2CfgToleranceDlg::IDC_HZ, CT2CfgToleranceDlg::IDC_V, unchanged);
        d.type(CT2CfgToleranceDlg::IDC_DISTANCE, L"0.02");
        d.type(CT2CfgToleranceDlg::IDC_HZ, L"-5");
        d.type(CT2CfgToleranceDlg::IDC_V, L"7.5");
        d.type(CT2CfgToleranceDlg::IDC_DISTANCE, L"0.012");
        Look(d, "tolerances");
        d.click(IDCANCEL);  // the field being edited is left first
    });
    dlg.DoModal();
    EXPECT_DOUBLE_EQ(t2().GetLimitValue(4), 5.0);
    EXPECT_DOUBLE_EQ(t2().GetLimitValue(5), 7.5);
    EXPECT_NEAR(t2().GetLimitValue(6), 0.012, 1e-9);
}

TEST_F(InstDialogTest, EdmDefaultTimeOutAndDistanceRange)
{
    t2().SetEdmTimeOut(25);
    t2().GetProfile()->m_guideLightLevel = 2;
    CT2CfgEDMDlg dlg;
    session().on<CT2CfgEDMDlg>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_visible(CT2CfgEDMDlg::IDC_GUIDE));
        EXPECT_EQ(d.selected_text(CT2CfgEDMDlg::IDC_GUIDE), CString(CLoadStr(25474)));
        EXPECT_FALSE(d.is_visible(CT2CfgEDMDlg::IDC_STDDEV));
        EXPECT_EQ(d.text(CT2CfgEDMDlg::IDC_TIMEOUT), L"25");
        d.check(CT2CfgEDMDlg::IDC_DEFAULT_TIMEOUT, true);
        EXPECT_EQ(t2().GetEdmTimeOut(), -1);
        EXPECT_FALSE(d.is_enabled(CT2CfgEDMDlg::IDC_TIMEOUT));
        EXPECT_EQ(d.text(CT2CfgEDMDlg::IDC_TIMEOUT), L"10");  // the robot's own
        d.check(CT2CfgEDMDlg::IDC_DEFAULT_TIMEOUT, false);
        EXPECT_EQ(t2().GetEdmTimeOut(), 10);
        // Whole seconds, more than none: "1,5" is no 1 s and "-3" no call
        // for the instrument's own time-out.
        for (const wchar_t* typed : {L"1,5", L"-3", L"0", L"1.5", L"abc"})
            kvtest::ExpectRefusedEveryWay(session(), d, CT2CfgEDMDlg::IDC_TIMEOUT, typed, CT2CfgEDMDlg::IDC_MAX,
                                          CT2CfgEDMDlg::IDC_MIN, [&] { EXPECT_EQ(t2().GetEdmTimeOut(), 10); });
        d.type(CT2CfgEDMDlg::IDC_TIMEOUT, L"10");
        // A minimum distance of "2m50" is no 250 m.
        const double minimum = t2().GetLimitValue(1);
        kvtest::ExpectRefusedEveryWay(session(), d, CT2CfgEDMDlg::IDC_MIN, L"2m50", CT2CfgEDMDlg::IDC_MAX,
                                      CT2CfgEDMDlg::IDC_TIMEOUT,
                                      [&] { EXPECT_DOUBLE_EQ(t2().GetLimitValue(1), minimum); });
        d.type(CT2CfgEDMDlg::IDC_MIN, L"2.5");
        d.type(CT2CfgEDMDlg::IDC_TIMEOUT, L"12");
        d.type(CT2CfgEDMDlg::IDC_MAX, L"250");
        d.choose(CT2CfgEDMDlg::IDC_GUIDE, CString(CLoadStr(25475)));
        Look(d, "edm_settings");
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_NEAR(t2().GetLimitValue(2), 250.0, 1e-9);
    EXPECT_NEAR(t2().GetLimitValue(1), 2.5, 1e-9);
    EXPECT_EQ(t2().GetEdmTimeOut(), 12);
    EXPECT_EQ(t2().GetGuideLightLevel(), 3);
}

TEST_F(InstDialogTest, RadioGroupsListTheirChannels)
{
    t2().Disconnect(1);
    // The hexadecimal channels of 0x20008: 10 is "A".
    ASSERT_EQ(t2().SelectModel(0x20008, 0), 1);
    t2().GetRadio()->SetChannel(10);
    t2().GetRadio()->SetConnection(1);
    CT2CfgRadioDlg hex;
    session().on<CT2CfgRadioDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CT2CfgRadioDlg::IDC_CHANNEL), L"A");
        EXPECT_TRUE(d.is_checked(CT2CfgRadioDlg::IDC_CHOICE1));
        EXPECT_FALSE(d.is_visible(CT2CfgRadioDlg::IDC_CHOICE3));
        EXPECT_FALSE(d.is_visible(CT2CfgRadioDlg::IDC_STATION));
        d.choose(CT2CfgRadioDlg::IDC_CHANNEL, L"C");
        d.click(IDOK);
    });
    hex.DoModal();
    EXPECT_EQ(t2().GetRadio()->GetChannel(), 12);

    // Group B: a radio handle with a channel of 1 to 20 once chosen.
    ASSERT_EQ(t2().SelectModel(0x20001, 0), 1);
    t2().GetRadio()->SetConnection(1);
    t2().GetRadio()->SetChannel(5);
    CT2CfgRadioDlg handle;
    session().on<CT2CfgRadioDlg>([&](WindowDriver& d) {
        EXPECT_FALSE(d.is_visible(CT2CfgRadioDlg::IDC_CHANNEL));
        EXPECT_TRUE(d.is_visible(CT2CfgRadioDlg::IDC_CHOICE4));
        d.click(CT2CfgRadioDlg::IDC_CHOICE3);
        EXPECT_TRUE(d.is_checked(CT2CfgRadioDlg::IDC_CHOICE3));
        EXPECT_TRUE(d.is_visible(CT2CfgRadioDlg::IDC_CHANNEL));
        EXPECT_EQ(d.selected_text(CT2CfgRadioDlg::IDC_CHANNEL), L"5");
        Look(d, "radio_configuration");
        d.click(IDOK);
    });
    handle.DoModal();
    EXPECT_EQ(t2().GetRadio()->GetConnection(), 6);
    EXPECT_EQ(t2().IsConnected(), 0);

    // The register make: channel 1 is the first item, addresses 0 to 99.
    ASSERT_EQ(t2().SelectModel(0x80001, 0), 1);
    t2().GetRadio()->SetChannel(1);
    t2().GetRadio()->SetStationAddress(7);
    CT2CfgRadioDlg addresses;
    session().on<CT2CfgRadioDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.selected_text(CT2CfgRadioDlg::IDC_CHANNEL), L"1");
        EXPECT_EQ(d.selected_text(CT2CfgRadioDlg::IDC_STATION), L"7");
        EXPECT_TRUE(d.is_visible(CT2CfgRadioDlg::IDC_REMOTE));
        d.click(IDOK);
    });
    addresses.DoModal();
    // Any other model: only the first choice, always marked.
    ASSERT_EQ(t2().SelectModel(0x40002, 0), 1);
    CT2CfgRadioDlg other;
    session().on<CT2CfgRadioDlg>([&](WindowDriver& d) {
        EXPECT_TRUE(d.is_checked(CT2CfgRadioDlg::IDC_CHOICE1));
        EXPECT_FALSE(d.is_visible(CT2CfgRadioDlg::IDC_CHOICE2));
        d.click(IDOK);
    });
    other.DoModal();
}

TEST_F(InstDialogTest, JoystickKeysStepTheSpeedAndStopBeforeClosing)
{
    CT2JoystickDlg dlg;
    std::vector<int> speeds;
    session().on<CT2JoystickDlg>([&](WindowDriver& d) {
        for (int i = 0; i < 4; ++i) {
            d.press(VK_UP);
            speeds.push_back(dlg.GetSpeed());
            EXPECT_EQ(dlg.GetDirection(), CT2JoystickDlg::kUp);
        }
        EXPECT_EQ(d.focus_id(), CT2JoystickDlg::ButtonFor(CT2JoystickDlg::kUp, 1));
        fake.ClearRequests();
        d.press(VK_LEFT);  // another direction stops
        EXPECT_EQ(dlg.IsStopped(), 1);
        EXPECT_EQ(d.focus_id(), CT2JoystickDlg::IDC_STOP);
        EXPECT_EQ(fake.Requests(), (std::vector<std::string>{"%R1Q,6002,6002:0", "%R1Q,6001,6001:2"}));
        d.press(VK_LEFT);
        EXPECT_EQ(dlg.GetDirection(), CT2JoystickDlg::kLeft);
        EXPECT_EQ(dlg.GetSpeed(), 1);
        // A speed-3 button starts at 3; its key then wraps to 1.
        d.click(CT2JoystickDlg::ButtonFor(CT2JoystickDlg::kRight, 3));
        EXPECT_EQ(dlg.GetSpeed(), 3);
        d.press(VK_RIGHT);
        EXPECT_EQ(dlg.GetSpeed(), 1);
        Look(d, "joystick");
        fake.ClearRequests();
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(speeds, (std::vector<int>{1, 2, 3, 1}));
    // Closing while moving sends the stop once.
    EXPECT_EQ(fake.Requests(), (std::vector<std::string>{"%R1Q,6002,6002:0", "%R1Q,6001,6001:2"}));

    // Closing while stopped sends nothing.
    fake.ClearRequests();
    CT2JoystickDlg idle;
    session().on<CT2JoystickDlg>([&](WindowDriver& d) { d.click(IDCANCEL); });
    idle.DoModal();
    EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(InstDialogTest, SetAngleTurnsToTypedAnglesAndChangesFace)
{
    CT2SetAngleDlg dlg;
    session().on<CT2SetAngleDlg>([&](WindowDriver& d) {
        d.type(CT2SetAngleDlg::IDC_HZ, L"45");
        d.click(CT2SetAngleDlg::IDC_TURN_TO);  // V left empty: level
        EXPECT_EQ(Calls(9027).back(), kvtest::TurnRequest(45.0, 90.0));

        // An angle that does not read is refused in its field, whether the
        // field is left by Tab or by Turn To: told once each time, the text
        // and the focus stay, and the instrument is not turned.
        for (bool byTurn : {false, true}) {
            SCOPED_TRACE(byTurn ? "Turn To" : "Tab");
            fake.ClearRequests();
            kvtest::ExpectRefused(session(), d, CT2SetAngleDlg::IDC_HZ, L"4S", [&] {
                if (byTurn)
                    d.click(CT2SetAngleDlg::IDC_TURN_TO);
                else
                    d.press(VK_TAB);
            });
            EXPECT_TRUE(Calls(9027).empty()) << "not turned";
            EXPECT_DOUBLE_EQ(dlg.GetHz(), 45.0);
        }
        d.type(CT2SetAngleDlg::IDC_HZ, L"45");
        d.press(VK_TAB);

        AnswerAngles(200.0, 85.0);
        fake.ClearRequests();
        d.click(CT2SetAngleDlg::IDC_FACE);
        // 380 goes out as 20, V 275.
        EXPECT_EQ(Calls(9027), (std::vector<std::string>{kvtest::TurnRequest(20.0, 275.0)}));

        // Emptying an edit makes its value unset again.
        d.type(CT2SetAngleDlg::IDC_HZ, L" ");
        d.type(CT2SetAngleDlg::IDC_V, L" ");
        EXPECT_EQ(dlg.GetHz(), CT2SetAngleDlg::kUnset);
        Look(d, "set_angle");
        d.click(IDCANCEL);
    });
    dlg.DoModal();

    // Disconnected: everything but Cancel is disabled.
    t2().Disconnect(1);
    CT2SetAngleDlg off;
    session().on<CT2SetAngleDlg>([&](WindowDriver& d) {
        for (int id : {CT2SetAngleDlg::IDC_HZ, CT2SetAngleDlg::IDC_V, CT2SetAngleDlg::IDC_TURN_TO,
                       CT2SetAngleDlg::IDC_FACE})
            EXPECT_FALSE(d.is_enabled(id)) << id;
        d.click(IDCANCEL);
    });
    off.DoModal();
}

TEST(ScanGrid, PointCounts)
{
    const struct {
        double hzStart, hzEnd, vStart, vEnd, step;
        int count;
    } cases[] = {
        {0, 30, 60, 120, 1, 1891},
        {350, 10, 85, 95, 5, 15},
        {0, 0, 90, 90, 1, 1},
        {0, 30, 120, 60, 1, -59 * 31},
        {0, 30, 60, 120, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CT2ScanDlg::PointCount(c.hzStart, c.hzEnd, c.vStart, c.vEnd, c.step), c.count)
            << c.hzStart << " " << c.hzEnd << " " << c.step;
}

TEST_F(InstDialogTest, ScanRunsColumnsAlternatelyDownAndUpThroughZero)
{
    CT2ScanDlg dlg;
    dlg.m_hzStart = 350.0;
    dlg.m_hzEnd = 10.0;
    dlg.m_vStart = 85.0;
    dlg.m_vEnd = 95.0;
    dlg.m_step = 5.0;
    std::vector<Shot> stored;
    dlg.SetShotStore([&](const Shot& s) {
        stored.push_back(s);
        return 1;
    });
    session().on<CT2ScanDlg>([&](WindowDriver& d) {
        EXPECT_EQ(d.text(CT2ScanDlg::IDC_SUMMARY), L"15 points");
        session().on<CMenu1Dlg>([](WindowDriver& m) { m.click(IDCANCEL); });
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        // The summary after the scan.
        session().on<CPrompt>([&](WindowDriver& p) {
            EXPECT_NE(dynamic_cast<CPrompt*>(p.wnd())->GetMessage().Find(L"15 points, 0 failed"), -1);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
        Look(d, "point_scanning");
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    const std::vector<std::string> turns = Calls(9027);
    ASSERT_EQ(turns.size(), 15u);
    const double hz[5] = {350, 355, 0, 5, 10};
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 3; ++row) {
            const double v = column % 2 == 0 ? 85.0 + 5.0 * row : 95.0 - 5.0 * row;
            std::string expected = kvtest::TurnRequest(hz[column], v);
            expected.replace(expected.size() - 5, 5, "0,0,0");  // not precise
            EXPECT_EQ(turns[column * 3 + row], expected) << column << " " << row;
        }
    }
    EXPECT_EQ(stored.size(), 15u);
}

// An angle of the scan grid that does not read is refused in its field,
// however the field is left: told once, the text and the focus stay, the
// grid keeps its angle, and OK starts no scan.
TEST_F(InstDialogTest, ScanAnglesThatDoNotReadStayInTheirFields)
{
    CT2ScanDlg dlg;
    dlg.m_hzStart = 0.0;
    dlg.m_hzEnd = 30.0;
    dlg.m_vStart = 80.0;
    dlg.m_vEnd = 100.0;
    dlg.m_step = 2.0;
    int scanned = 0;
    dlg.SetShotStore([&](const Shot&) {
        ++scanned;
        return 1;
    });
    session().on<CT2ScanDlg>([&](WindowDriver& d) {
        const struct {
            int field, other;
            const wchar_t* refused;
        } fields[] = {
            {CT2ScanDlg::IDC_STEP, CT2ScanDlg::IDC_HZ_START, L"2,5"},
            {CT2ScanDlg::IDC_HZ_END, CT2ScanDlg::IDC_STEP, L"3O"},
        };
        for (const auto& f : fields) {
            const CString written = d.text(f.field);
            // OK as a way out: a scan begun would ask first.
            kvtest::ExpectRefusedEveryWay(session(), d, f.field, f.refused, f.other, IDOK);
            d.type(f.field, written);
            d.press(VK_TAB);
        }
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_DOUBLE_EQ(dlg.m_step, 2.0);
    EXPECT_DOUBLE_EQ(dlg.m_hzEnd, 30.0);
    EXPECT_EQ(scanned, 0);
}

// A typed observation that does not read is refused in its field, however
// the field is left: told once, the text and the focus stay, and OK takes
// no observation with a value the surveyor did not give.
TEST_F(InstDialogTest, ManualShotValuesThatDoNotReadStayInTheirFields)
{
    CDlgManualShot::SetLastValues(12.5, 91.25, 40.0);
    CDlgManualShot dlg;
    dlg.m_entryMode = 1;
    session().on<CDlgManualShot>([&](WindowDriver& d) {
        const struct {
            int field, other;
            const wchar_t* refused;
        } fields[] = {
            {CDlgManualShot::IDC_HZ, CDlgManualShot::IDC_ZENITH, L"45.3O"},
            {CDlgManualShot::IDC_SLOPE, CDlgManualShot::IDC_HZ, L"12.3.4"},
        };
        for (const auto& f : fields) {
            const CString written = d.text(f.field);
            kvtest::ExpectRefusedEveryWay(session(), d, f.field, f.refused, f.other, IDOK);
            d.type(f.field, written);
            d.press(VK_TAB);
        }
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_DOUBLE_EQ(dlg.m_hz, 12.5);
    EXPECT_DOUBLE_EQ(dlg.m_slope, 40.0);
    double hz = 0, zenith = 0, slope = 0;
    CDlgManualShot::GetLastValues(&hz, &zenith, &slope);
    EXPECT_DOUBLE_EQ(hz, 12.5);
    EXPECT_DOUBLE_EQ(slope, 40.0);
}

TEST_F(InstDialogTest, ScanQuestionsAndRemainingTime)
{
    CT2ScanDlg dlg;
    dlg.m_hzStart = 0.0;
    dlg.m_hzEnd = 0.0;
    dlg.m_vStart = 80.0;
    dlg.m_vEnd = 100.0;
    dlg.m_step = 2.0;  // 11 points
    ULONGLONG now = 0;
    dlg.SetClock([&] { return now; });
    std::vector<CString> texts;
    int failAt = 3, cancelAt = 8;
    int point = 0;
    dlg.SetShotStore([&](const Shot&) {
        ++point;
        now += 2000;
        if (point == cancelAt)
            dlg.GetProgress()->m_bCancelled = TRUE;
        return point == failAt || point == failAt + 1 ? 0 : 1;
    });
    int failureQuestions = 0, cancelQuestions = 0;
    session().on<CT2ScanDlg>([&](WindowDriver& d) {
        session().on<CMenu1Dlg>([](WindowDriver& m) { m.click(IDCANCEL); });
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });  // start
        // The first failure asks; yes silences the second.
        session().on<CPrompt>([&](WindowDriver& p) {
            ++failureQuestions;
            EXPECT_NE(dynamic_cast<CPrompt*>(p.wnd())->GetMessage().Find(CString(CLoadStr(15257))), -1);
            texts.push_back(dlg.GetProgress()->GetText());
            p.click(IDOK);
        });
        // A cancel answered no goes on.
        session().on<CPrompt>([&](WindowDriver& p) {
            ++cancelQuestions;
            texts.push_back(dlg.GetProgress()->GetText());
            p.click(IDCANCEL);
        });
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });  // summary
        d.click(IDOK);
        EXPECT_EQ(point, 11);

        // A cancel answered yes ends the scan without the summary.
        point = 0;
        failAt = -10;
        cancelAt = 2;
        session().on<CMenu1Dlg>([](WindowDriver& m) { m.click(IDCANCEL); });
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        session().on<CPrompt>([&](WindowDriver& p) {
            ++cancelQuestions;
            p.click(IDOK);
        });
        d.click(IDOK);
        EXPECT_EQ(point, 2);
        d.click(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(failureQuestions, 1);
    EXPECT_EQ(cancelQuestions, 2);
    ASSERT_EQ(texts.size(), 2u);
    // Before the sixth point no time is told; at the eighth, 2 s a point.
    EXPECT_EQ(texts[0], CString(CLoadStr(15254)));
    EXPECT_EQ(texts[1], L"Time left: 0:00:06");
}

namespace {

// The horizontal speeds of the robot's motor requests, in order.
std::vector<double> MotorSpeeds(const std::vector<std::string>& requests)
{
    std::vector<double> speeds;
    for (const std::string& r : requests) {
        double h = 0.0, v = 0.0;
        if (std::sscanf(r.c_str(), "%%R1Q,6004,6004:%lf,%lf", &h, &v) == 2)
            speeds.push_back(h);
    }
    return speeds;
}

int CountOf(const std::vector<std::string>& requests, const std::string& line)
{
    return static_cast<int>(std::count(requests.begin(), requests.end(), line));
}

}  // namespace

// Turning by hand through the driver's own rotator: a held button's cycles
// reach the robot as growing motor speeds, the release as one stop.
TEST_F(InstDialogTest, HandTurningDrivesTheRobotsMotors)
{
    CRotator* rotator = t2().GetRotator();
    ASSERT_NE(rotator, nullptr);
    fake.ClearRequests();
    // The status thread is paused: the test runs its cycles.
    rotator->RequestStart(CRotator::kRight, 1);
    for (int i = 0; i < 14; ++i)
        rotator->Tick();
    rotator->RequestStop();
    rotator->Tick();
    rotator->Tick();
    const std::vector<std::string> sent = fake.Requests();
    // Right turns the alidade clockwise: a negative horizontal speed.
    EXPECT_EQ(MotorSpeeds(sent), (std::vector<double>{-0.06, -0.06, -0.06, -0.13, -0.13, -0.13, -0.26, -0.26, -0.26,
                                                      -0.5, -0.5, -0.5, -0.79, -0.79}));
    EXPECT_EQ(CountOf(sent, "%R1Q,6002,6002:0"), 1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "%R1Q,6001,6001:2");
    EXPECT_EQ(rotator->IsBusy(), 0);
}

// The status thread runs the rotator while it has work, and goes back to its
// polls once the stop has gone out.
TEST_F(InstDialogTest, TheStatusThreadTurnsWhileAButtonIsHeld)
{
    CRotator* rotator = t2().GetRotator();
    ASSERT_NE(rotator, nullptr);
    fake.ClearRequests();
    t2().SetPausePolling(0);
    rotator->RequestStart(CRotator::kLeft, 1);
    auto waitFor = [&](auto done) {
        for (int waited = 0; waited < kvtest::kGenerousMs && !done(); waited += 10)
            ::Sleep(10);
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return MotorSpeeds(fake.Requests()).size() >= 4; }));
    rotator->RequestStop();
    ASSERT_TRUE(waitFor([&] { return rotator->IsBusy() == 0; }));
    t2().SetPausePolling(1);
    ASSERT_EQ(t2().WaitStatusIdle(kvtest::kGenerousMs), 1);
    const std::vector<std::string> sent = fake.Requests();
    const std::vector<double> speeds = MotorSpeeds(sent);
    ASSERT_GE(speeds.size(), 4u);
    EXPECT_DOUBLE_EQ(speeds.front(), 0.06);
    for (size_t i = 1; i < speeds.size(); ++i)
        EXPECT_GE(speeds[i], speeds[i - 1]);
    // One stop, after the last motor request.
    EXPECT_EQ(CountOf(sent, "%R1Q,6002,6002:0"), 1);
    const auto stop = std::find(sent.begin(), sent.end(), "%R1Q,6002,6002:0");
    EXPECT_EQ(std::find_if(stop, sent.end(), [](const std::string& r) { return r.rfind("%R1Q,6004,", 0) == 0; }),
              sent.end());
}
