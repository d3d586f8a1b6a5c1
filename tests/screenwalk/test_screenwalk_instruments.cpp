// The instruments walk: the real KVLumoTS under Xvfb with a total station
// on a pseudo-terminal that the program finds as a serial device (a fake
// device folder: "ttyUSB0" and its stable name under serial/by-id, handed
// to the program as KV_SERIAL_DEVICES), played by the scripted fake
// instrument. Start-up without a word -> new project -> Select Instrument on
// the instrument bar opens the instrument dialog -> Configure, make and
// port: the port list names the device behind COM1, which is chosen ->
// Connect: the level page shows the instrument's tilt as it arrives ->
// Accept -> the measurement mode chosen -> the cable pulled: told once, the
// bar back to Select Instrument and Reconnect -> the cable put back: the
// instrument is taken up again by itself, in the same mode -> closed, exit
// code 0.
//
// Run and regenerate as the main walk (see ScreenWalkHarness.h).
#include <filesystem>
#include <memory>

#include "FakeInstrument.h"
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;
using kvtest::FakeInstrument;

constexpr const char* kProjectName = "Walk2";
constexpr const char* kStableName = "usb-Kestrova_Fake_Station-if00";

// The start-up project manager's New button and data-folder button
// (instruments_start.png).
constexpr Box kNewButton{163, 415, 155, 62};
constexpr Box kFolderButton{0, 40, 636, 62};
// The instrument bar without an instrument (instruments_main_window.png).
constexpr Box kSelectInstrument{538, 98, 100, 142};
constexpr Box kReconnect{538, 244, 100, 136};
// The instrument dialog (instruments_select.png).
constexpr Box kConfigure{508, 144, 120, 48};
constexpr Box kConnect{2, 414, 316, 64};
// The configuration menu (instruments_configure.png).
constexpr Box kMakeModelPort{82, 50, 474, 68};
// Make, model and communication (instruments_make.png).
constexpr Box kPortList{280, 138, 30, 26};
constexpr Box kMakeConnect{2, 414, 256, 64};
constexpr Box kLevelAccept{2, 414, 634, 64};
// The instrument bar with a total station (instruments_level_accepted.png).
constexpr Box kModeButton{538, 282, 100, 62};
// The message's OK (instruments_link_lost.png).
constexpr Box kMessageOk{2, 414, 634, 64};
// The measurement modes (instruments_modes.png).
constexpr Box kMeasureOnly{4, 122, 316, 68};
// The open port list (instruments_port_list.png): COM1 and its device.
constexpr Box kPortCom1{98, 224, 196, 26};

class InstrumentWalk : public ScreenWalk {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_station.Ready());
        AnswerStation(m_station);
        // The machine's serial devices as the program sees them: the fake's
        // terminal under a USB adapter's names.
        char pattern[] = "/tmp/kv-walk-devices-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_devices = made;
        fs::create_directories(m_devices / "serial" / "by-id");
        fs::create_symlink(m_station.DevicePath(), m_devices / "ttyUSB0");
        fs::create_symlink("../../ttyUSB0", m_devices / "serial" / "by-id" / kStableName);
        ::setenv("KV_SERIAL_DEVICES", m_devices.c_str(), 1);
        ScreenWalk::SetUp();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_devices, ignored);
    }

    // A robot of the Tessel family: it wakes, names itself and answers the
    // set-up and the status polls.
    static void AnswerStation(FakeInstrument& station) {
        station.Answer(111, "%R1P,0,111:0");
        station.Answer(0, "%R1P,0,0:0");
        station.Answer(2024, "%R1P,0,2024:0");
        station.Answer(109, "%R1P,0,109:0");
        station.Answer(5004, "%R1P,0,5004:0,\"TS16 R500\"");
        station.Answer(5035, "%R1P,0,5035:0,1,2576");
        station.Answer(5003, "%R1P,0,5003:0,123456");
        station.Answer(6021, "%R1P,0,6021:0,1");
        // A measurement: angles in radians, the slope distance in metres.
        station.Answer(2107, "%R1P,0,2107:0,1.0,1.5");
        station.Answer(2108, "%R1P,0,2108:0,1.0,1.5,123.456");
        // The tilt, twice a second once the level page is open: 20" along,
        // -10" across (radians).
        station.Answer(2003, "%R1P,0,2003:0,1.0,1.5,0,0,0.0000969627,-0.0000484814,1");
        station.Answer(5041, "%R1P,0,5041:0,3");
        station.Answer(5043, "%R1P,0,5043:0");
        for (int call : {2008, 18005, 1004, 1059, 2020, 17008, 17017, 2011})
            station.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
    }

    // The cable pulled: the device's names go with it (so no other terminal
    // that takes its number later is taken for it) and its terminal closes.
    void Pull() {
        fs::remove(m_devices / "serial" / "by-id" / kStableName);
        fs::remove(m_devices / "ttyUSB0");
        m_station.HangUp();
    }
    // The cable put back: the same names lead to a new terminal.
    void PutBack() {
        m_back = std::make_unique<FakeInstrument>(FakeInstrument::Transport::Pty, 10);
        ASSERT_TRUE(m_back->Ready());
        AnswerStation(*m_back);
        fs::create_symlink(m_back->DevicePath(), m_devices / "ttyUSB0");
        fs::create_symlink("../../ttyUSB0", m_devices / "serial" / "by-id" / kStableName);
    }

    FakeInstrument m_station{FakeInstrument::Transport::Pty, 9};
    std::unique_ptr<FakeInstrument> m_back;
    fs::path m_devices;
};

}  // namespace

TEST_F(InstrumentWalk, ConnectThroughThePortListLoseTheLinkAndReconnect) {
    // No instrument answers at start-up: no message, straight to the
    // project manager.
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_start", {.ignore = &kFolderButton}));
    click(kNewButton);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_new_project"));
    ASSERT_NO_FATAL_FAILURE(type(kProjectName));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_ask_occupied"));
    ASSERT_NO_FATAL_FAILURE(key(XK_Tab));
    ASSERT_NO_FATAL_FAILURE(key(XK_Return));
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_main_window"));

    // Select Instrument opens the instrument dialog.
    click(kSelectInstrument);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_select"));
    click(kConfigure);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_configure"));
    click(kMakeModelPort);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_make"));
    // The port list names each port's device.
    click(kPortList);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_port_list"));
    click(kPortCom1);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_port_chosen"));
    click(kMakeConnect);
    // Connected once the level page reads the tilt.
    ASSERT_TRUE(m_station.WaitReceived("%R1Q,2003,2003:1\r\n"));
    // Connected: the level page shows the instrument's tilt as it comes
    // (20" along, 10" across), every control in sight.
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_connected"));
    click(kLevelAccept);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_level_accepted"));
    click(kModeButton);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_modes"));
    click(kMeasureOnly);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_measure_only"));
    // A measurement goes out and is answered.

    // The cable pulled: the surveyor is told once and the bar offers the
    // instrument dialog and Reconnect.
    ASSERT_NO_FATAL_FAILURE(Pull());
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_link_lost"));
    click(kMessageOk);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_link_lost_bar"));
    // Put back, the instrument is taken up again by itself, in the same
    // measurement mode.
    ASSERT_NO_FATAL_FAILURE(PutBack());
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_picked_up"));

    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
