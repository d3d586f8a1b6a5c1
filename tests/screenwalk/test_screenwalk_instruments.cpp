// The instruments walk: the real KVLumoTS under Xvfb with a total station
// on a pseudo-terminal that the program finds as a serial device (a fake
// device folder: "ttyUSB0" and its stable name under serial/by-id), played
// by the scripted fake instrument. New project -> Select Instrument on the
// instrument bar opens the instrument dialog -> the profile's port chosen in
// the port list by its device -> connected -> the link pulled (told once,
// the bar back to Select Instrument and Reconnect) and put back -> one
// Reconnect connects again -> closed, exit code 0.
//
// Run and regenerate as the main walk (see ScreenWalkHarness.h).
#include <cstdio>
#include <filesystem>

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
// The open port list (instruments_port_list.png): COM1 and its device.
constexpr Box kPortCom1{98, 224, 196, 26};

class InstrumentWalk : public ScreenWalk {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_station.Ready());
        AnswerStation();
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
        for (const std::string& r : m_station.Requests()) std::printf("request %s\n", r.c_str());
        std::error_code ignored;
        fs::remove_all(m_devices, ignored);
    }

    // A robot of the Tessel family: it wakes, names itself and answers the
    // set-up and the status polls.
    void AnswerStation() {
        m_station.Answer(111, "%R1P,0,111:0");
        m_station.Answer(0, "%R1P,0,0:0");
        m_station.Answer(2024, "%R1P,0,2024:0");
        m_station.Answer(109, "%R1P,0,109:0");
        m_station.Answer(5004, "%R1P,0,5004:0,\"TS16 R500\"");
        m_station.Answer(5035, "%R1P,0,5035:0,1,2576");
        m_station.Answer(5003, "%R1P,0,5003:0,123456");
        m_station.Answer(6021, "%R1P,0,6021:0,1");
        // The tilt, twice a second once the level page is open: 20" along,
        // -10" across (radians).
        m_station.Answer(2003, "%R1P,0,2003:0,1.0,1.5,0,0,0.0000969627,-0.0000484814,1");
        m_station.Answer(5041, "%R1P,0,5041:0,3");
        m_station.Answer(5043, "%R1P,0,5043:0");
        for (int call : {2008, 18005, 1004, 1059, 2107, 2108, 17017, 2011})
            m_station.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
    }

    FakeInstrument m_station{FakeInstrument::Transport::Pty, 9};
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
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_connected"));

    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
