// The restart walk: the real KVLumoTS under Xvfb at the handheld's 640 x 480,
// with a total station on a pseudo-terminal that the program finds as a
// serial device, played by the scripted fake instrument. A new project ->
// the instrument dialog: another model of the make than the start-up one,
// the port that names the device -> connected -> a station setup on 1 to 2,
// both keyed in from the setup, with the instrument height, the backsight
// prism's height and another target with the rod's height for the
// foresights -> the backsight observed and accepted -> measure and store at
// once chosen -> a shot stored -> that point staked out and the stake stored
// -> the rod raised and the distance meter's fast mode chosen on the bar,
// with no shot after -> the window closed; the settings file and the raw log
// hold what was set -> started again: the instrument is connected at once on
// the kept port -> the project reopened, its setup offered and taken -> the
// bar shows the store mode, the raised rod, the fast mode and the next point
// name as they were -> the next shot stored -> a second setup with a shorter
// rod and no shot after it -> closed and started again: that rod and the
// fast mode are in force -> a shot stored. The points' coordinates in the
// project's table, read by dbfread, are checked against the geometry
// computed here with the rod each shot was taken with.
//
// Run and regenerate as the main walk (see ScreenWalkHarness.h).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../app/points/Readers.h"
#include "FakeInstrument.h"
#include "FakeSerialDevices.h"
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;
using kvtest::FakeInstrument;

constexpr const char* kProjectName = "Restart1";
constexpr const char* kStableName = "usb-Kestrova_Fake_Station-if00";

// A point: name, northing, easting, elevation (metres).
struct Place {
    std::string name;
    double n, e, z;
};
const Place kStation{"1", 1000.0, 2000.0, 100.0};
const Place kBacksight{"2", 1100.0, 2000.0, 99.9};
// The instrument height, the backsight prism's height on its tripod and
// the rod's height (metres).
constexpr double kHi = 1.5, kBacksightHeight = 1.6, kHr = 1.8;
// The rod raised on the bar right before the first Exit, and the rod of the
// second setup, which is left with no shot (metres).
constexpr double kRaisedHr = 2.0, kSecondSetupHr = 1.65;
// Angles the instrument reports (radians): a level sight, a quarter turn.
constexpr double kLevel = 1.5707963267948966, kQuarter = 1.5707963267948966;
// The first shot goes a quarter turn from the backsight, this far (metres);
// the stake is measured 2 m short of it.
constexpr double kShotDistance = 50.0, kStakeShort = 2.0;
// The shot after the restart: horizontal and zenith angle (radians), slope
// distance (metres).
constexpr double kLastHz = 1.0, kLastZenith = 1.5, kLastSlope = 123.456;
// The shot after the second setup turns further from the backsight (radians).
constexpr double kSixthHz = 2.0;

// The instrument bar without an instrument (main_window.png) and connected
// (restart_mode_chosen.png).
constexpr Box kSelectInstrument{538, 98, 100, 142};
constexpr Box kModeButton{538, 282, 100, 62};
constexpr Box kMeasure{538, 322, 100, 60};
// The topographic bar's next point name.
constexpr Box kNextId{184, 452, 130, 28};
// The instrument dialog, its configuration menu, and make, model and port
// (restart_port_chosen.png).
constexpr Box kConfigure{508, 144, 120, 48};
constexpr Box kMakeModelPort{82, 50, 474, 68};
constexpr Box kModelList{280, 94, 30, 26};
constexpr Box kSecondTesselModel{98, 208, 212, 26};
constexpr Box kPortList{280, 138, 30, 26};
constexpr Box kPortCom1{98, 224, 196, 26};
constexpr Box kMakeConnect{2, 414, 256, 64};
// The level page's Accept (restart_connected.png).
constexpr Box kLevelAccept{2, 414, 634, 64};
// The measurement modes: station setup; of an oriented station, measure
// and store at once (restart_oriented_modes.png).
constexpr Box kStationSetup{323, 88, 313, 68};
constexpr Box kMeasureAndStore{316, 114, 306, 68};
// Station setup among the modes of an oriented station.
constexpr Box kStationSetupOriented{316, 44, 306, 68};
// The bottom buttons of the dialogs: the first of two, the second of two,
// the first of three.
constexpr Box kDialogOk{1, 414, 318, 64};
constexpr Box kDialogCancel{320, 414, 318, 64};
constexpr Box kFirstOfThree{2, 414, 210, 64};
// A dialog's title.
constexpr Box kTitleBar{0, 0, 320, 40};
// Station Setup (restart_setup_filled.png): station, backsight, instrument
// height, Targets.
constexpr Box kStationField{196, 60, 276, 36};
constexpr Box kBacksightField{196, 108, 276, 36};
constexpr Box kHeight{196, 252, 276, 36};
constexpr Box kTargets{360, 298, 112, 40};
// Store Point (restart_stake_stored.png): the coordinates.
constexpr Box kNorthing{124, 132, 240, 36};
constexpr Box kEasting{124, 172, 240, 36};
constexpr Box kElevation{124, 212, 240, 36};
// Targets (restart_rod_chosen.png): the foresight page, the target list and
// its second target, the height, OK.
constexpr Box kForesight{320, 44, 318, 80};
constexpr Box kTargetCombo{140, 132, 492, 30};
constexpr Box kSecondTarget{140, 192, 476, 26};
constexpr Box kTargetHeight{140, 260, 300, 36};
constexpr Box kTargetsOk{1, 414, 158, 64};
// The bar's target button (restart_rod_raised.png); the Targets dialog's
// distance meter list and, dropped, its fast mode.
constexpr Box kTargetButton{538, 160, 100, 100};
constexpr Box kEdmCombo{140, 212, 492, 30};
constexpr Box kIrFast{140, 300, 490, 26};
// The main menu, its staking menu and Stake Points' point.
constexpr Box kMenuButton{1, 385, 114, 68};
constexpr Box kMenuStaking{323, 50, 313, 68};
constexpr Box kStakePoints{4, 86, 316, 68};
constexpr Box kStakePoint{92, 52, 220, 40};
// The stake bar (restart_stake_measured.png): store the stake, measure.
constexpr Box kStakeStore{538, 198, 100, 62};
constexpr Box kStakeMeasure{538, 264, 100, 122};
// The start-up project manager: the first project and Open.
constexpr Box kFirstProject{2, 136, 348, 28};
constexpr Box kOpen{1, 414, 158, 64};

class RestartWalk : public ScreenWalk {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_station.Ready());
        // A robot of the Tessel family: it wakes, names itself, reads a
        // level tilt and answers the set-up.
        for (int call : {111, 0, 2024, 109, 2008, 18005, 1004, 1059, 2020, 17008, 17017, 2011})
            m_station.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        m_station.Answer(5004, "%R1P,0,5004:0,\"ZPS02\"");
        m_station.Answer(5003, "%R1P,0,5003:0,123456");
        m_station.Answer(2003, "%R1P,0,2003:0,1.0,1.5,0,0,0.0,0.0,1");
        // The machine's serial devices as the program sees them: the fake's
        // terminal under a USB adapter's names.
        ASSERT_TRUE(m_devices.AddTerminal("ttyUSB0", m_station.DevicePath(), kStableName));
        ::setenv("KV_SERIAL_DEVICES", m_devices.Root().c_str(), 1);
        ScreenWalk::SetUp();
    }

    // What the instrument answers to the next measurement: horizontal and
    // zenith angle (radians), slope distance (metres).
    void Observe(double hz, double zenith, double slope) {
        char angles[96], all[128];
        std::snprintf(angles, sizeof angles, "%%R1P,0,2107:0,%.10f,%.10f", hz, zenith);
        std::snprintf(all, sizeof all, "%%R1P,0,2108:0,%.10f,%.10f,%.4f", hz, zenith, slope);
        m_station.Answer(2107, angles);
        m_station.Answer(2108, all);
    }
    // What a field holds replaced by text: the field tapped, emptied from
    // its end, typed into.
    void Retype(const Box& field, const std::string& text) {
        click(field);
        ASSERT_NO_FATAL_FAILURE(key(XK_End));
        for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(key(XK_BackSpace));
        ASSERT_NO_FATAL_FAILURE(type(text));
    }
    // A point the setup does not know yet, named in its field: the offer to
    // key it in taken, its coordinates keyed in and stored.
    void KeyInFromSetup(const Box& field, const Place& p) {
        ASSERT_NO_FATAL_FAILURE(Retype(field, p.name));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Tab, "key in " + p.name + "?"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, "store point " + p.name));
        for (const auto& [field, value] : {std::pair{kNorthing, p.n}, {kEasting, p.e}, {kElevation, p.z}}) {
            click(field);
            ASSERT_NO_FATAL_FAILURE(type(Fixed(value)));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, "point " + p.name + " stored"));
    }
    static std::string Fixed(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", v);
        return buf;
    }
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    FakeInstrument m_station{FakeInstrument::Transport::Pty, 9};
    kvtest::FakeSerialDevices m_devices;
};

// Where a shot lands: from station 1, the instrument above it, the backsight
// due north observed with the circle at 0, so that the circle reads the
// azimuth; the rod's height below the target.
Place Shot(const std::string& name, double hz, double zenith, double slope, double hr = kHr) {
    const double hd = slope * std::sin(zenith), vd = slope * std::cos(zenith);
    return {name, kStation.n + hd * std::cos(hz), kStation.e + hd * std::sin(hz), kStation.z + kHi + vd - hr};
}

}  // namespace

TEST_F(RestartWalk, ProfileSetupModeAndNextNameComeBackAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(new_project(kProjectName));

    // Make, model and port: a model of the make other than the start-up
    // one, on the port that names the device.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSelectInstrument, "instrument dialog"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kConfigure, "configuration menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMakeModelPort, "make, model and port"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kModelList, "models"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSecondTesselModel, "model chosen"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kPortList, "ports"));
    ASSERT_NO_FATAL_FAILURE(tap(kPortCom1, "restart_port_chosen"));
    ASSERT_NO_FATAL_FAILURE(tap(kMakeConnect, "restart_connected"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kLevelAccept, "level accepted"));

    // The station setup: station and backsight keyed in, the instrument
    // height, the backsight prism's height and the rod on another target.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kModeButton, "modes"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStationSetup, "backsight method"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, "station setup"));
    ASSERT_NO_FATAL_FAILURE(KeyInFromSetup(kStationField, kStation));
    ASSERT_NO_FATAL_FAILURE(KeyInFromSetup(kBacksightField, kBacksight));
    ASSERT_NO_FATAL_FAILURE(Retype(kHeight, Fixed(kHi)));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kTargets, "targets"));
    ASSERT_NO_FATAL_FAILURE(Retype(kTargetHeight, Fixed(kBacksightHeight)));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kForesight, "foresight target"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kTargetCombo, "targets listed"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSecondTarget, "rod target"));
    ASSERT_NO_FATAL_FAILURE(Retype(kTargetHeight, Fixed(kHr)));
    ASSERT_NO_FATAL_FAILURE(expect_screen("restart_rod_chosen", {.detail = &kTargetHeight}));
    ASSERT_NO_FATAL_FAILURE(tap(kTargetsOk, "restart_setup_filled"));
    ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "restart_backsight_awaited"));
    // The backsight: due north, level, 100 m; its heights in the result.
    // The measuring window is up only while the instrument answers, a
    // moment that a poll may or may not see: the step waits for the result.
    Observe(0.0, kLevel, kBacksight.n - kStation.n);
    ASSERT_NO_FATAL_FAILURE(tap(kMeasure, "restart_backsight_result"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstOfThree, "oriented"));

    // Measure and store at once; a shot stored under the next name.
    ASSERT_NO_FATAL_FAILURE(tap(kModeButton, "restart_oriented_modes"));
    ASSERT_NO_FATAL_FAILURE(tap(kMeasureAndStore, "restart_mode_chosen"));
    Observe(kQuarter, kLevel, kShotDistance);
    ASSERT_NO_FATAL_FAILURE(tap(kMeasure, "restart_shot_stored", {.detail = &kNextId}));

    // That point staked out: the rod 2 m short of it, level with it.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuButton, "main menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuStaking, "staking menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStakePoints, "stake points"));
    ASSERT_NO_FATAL_FAILURE(Retype(kStakePoint, "3"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, "stake information"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstOfThree, "stake bar"));
    ASSERT_NO_FATAL_FAILURE(wait_quiet("stake bar", kStakeStartTimer));
    Observe(kQuarter, kLevel, kShotDistance - kStakeShort);
    ASSERT_NO_FATAL_FAILURE(tap(kStakeMeasure, "restart_stake_measured"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStakeStore, "stake report"));
    ASSERT_NO_FATAL_FAILURE(tap(kFirstOfThree, "restart_stake_stored"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, "next point to stake"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogCancel, "staking left"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, "back on the map"));
    // The rod raised and the distance meter switched to its fast mode on
    // the bar's target button, with no shot after.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kTargetButton, "targets from the bar"));
    ASSERT_NO_FATAL_FAILURE(Retype(kTargetHeight, Fixed(kRaisedHr)));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kEdmCombo, "distance meter modes"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kIrFast, "fast mode chosen"));
    ASSERT_NO_FATAL_FAILURE(tap(kTargetsOk, "restart_rod_raised"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // What the program kept: the profile's model and port, the store mode,
    // and in the log the setup's heights.
    {
        const std::string ini = ReadFile(m_programs / "norvix.ini");
        for (const char* kept : {"\nMake&Model=65544\n", "\nPort1Port=1\n", "\nDefaultMeasureMode=1\n"})
            EXPECT_NE(ini.find(kept), std::string::npos) << kept << "is not in the settings file:\n" << ini;
        const std::string log = ReadFile(m_projects / kProjectName / (std::string(kProjectName) + ".raw"));
        for (const char* heights : {"LS,HI1.500,HR1.600", "LS,HI1.500,HR1.800"})
            EXPECT_NE(log.find(heights), std::string::npos) << heights << " is not in the log:\n" << log;
    }

    // Started again: the kept instrument answers on its port at once (its
    // level page), the project reopens with its setup.
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(expect_screen("restart_level_at_start"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kLevelAccept, "project manager"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kOpen, "project files"));
    ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "restart_last_setup_offered"));
    // The store mode, the rod's height and the next name as they were.
    ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "restart_last_setup"));
    Observe(kLastHz, kLastZenith, kLastSlope);
    ASSERT_NO_FATAL_FAILURE(tap(kMeasure, "restart_stored_after_restart", {.detail = &kNextId}));

    // A second setup on the same station and backsight (the setup offers
    // them), the rod shortened on its foresight page, no shot after it.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kModeButton, "modes again"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStationSetupOriented, "backsight method again"));
    ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "restart_second_setup"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kTargets, "targets again"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kForesight, "foresight target again"));
    ASSERT_NO_FATAL_FAILURE(Retype(kTargetHeight, Fixed(kSecondSetupHr)));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kTargetsOk, "second setup filled"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, "backsight awaited again"));
    Observe(0.0, kLevel, kBacksight.n - kStation.n);
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMeasure, "backsight observed again"));
    ASSERT_NO_FATAL_FAILURE(expect_part("restart_backsight_result", kTitleBar, "backsight result again"));
    ASSERT_NO_FATAL_FAILURE(tap(kFirstOfThree, "restart_second_setup_oriented"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // Started again: the second setup's rod is the one in force, the
    // distance meter still in its fast mode.
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(expect_screen("restart_level_at_start"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kLevelAccept, "project manager again"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen again"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kOpen, "project files again"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kDialogOk, "last setup offered again"));
    ASSERT_NO_FATAL_FAILURE(tap(kDialogOk, "restart_second_setup_kept"));
    Observe(kSixthHz, kLastZenith, kLastSlope);
    ASSERT_NO_FATAL_FAILURE(tap(kMeasure, "restart_stored_after_second_setup", {.detail = &kNextId}));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // The log gives each shot after a restart the rod that was in force,
    // never the one of an older shot.
    {
        const std::string log = ReadFile(m_projects / kProjectName / (std::string(kProjectName) + ".raw"));
        for (const auto& [shot, heights] : {std::pair{"SS,OP1,FP5,", "LS,HI1.500,HR2.000"},
                                            std::pair{"SS,OP1,FP6,", "LS,HI1.500,HR1.650"}}) {
            const size_t at = log.find(shot);
            ASSERT_NE(at, std::string::npos) << shot << " is not in the log:\n" << log;
            const size_t last = log.rfind("LS,", at);
            ASSERT_NE(last, std::string::npos) << log;
            EXPECT_EQ(log.compare(last, std::strlen(heights), heights), 0)
                << shot << " does not follow " << heights << " in the log:\n" << log;
        }
    }

    // The points as the project's table holds them, read by dbfread.
    if (!kvtest::has_python_module("dbfread")) {
        GTEST_SKIP() << "python3-dbfread is not installed: the stored coordinates are not checked";
    }
    const std::string table = kvtest::python(
        "dbfread",
        "import sys, dbfread\nfor r in dbfread.DBF(sys.argv[1]): print(r['NAME'], r['NORTH'], r['EAST'], r['ELEVATION'])",
        kvtest::quoted((m_projects / kProjectName / (std::string(kProjectName) + ".dbf")).string()));
    std::map<std::string, Place> stored;
    std::istringstream lines(table);
    for (Place p; lines >> p.name >> p.n >> p.e >> p.z;) stored[p.name] = p;
    const Place expected[] = {kStation, kBacksight, Shot("3", kQuarter, kLevel, kShotDistance),
                              Shot("4", kQuarter, kLevel, kShotDistance - kStakeShort),
                              Shot("5", kLastHz, kLastZenith, kLastSlope, kRaisedHr),
                              Shot("6", kSixthHz, kLastZenith, kLastSlope, kSecondSetupHr)};
    EXPECT_EQ(stored.size(), std::size(expected)) << table;
    for (const Place& want : expected) {
        SCOPED_TRACE("point " + want.name);
        const auto it = stored.find(want.name);
        ASSERT_NE(it, stored.end()) << table;
        EXPECT_NEAR(it->second.n, want.n, 0.001);
        EXPECT_NEAR(it->second.e, want.e, 0.001);
        EXPECT_NEAR(it->second.z, want.z, 0.001);
    }
}
