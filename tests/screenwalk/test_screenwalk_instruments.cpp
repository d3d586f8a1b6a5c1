// The instruments walk: the real KVLumoTS under Xvfb with a total station
// on a pseudo-terminal that the program finds as a serial device (a fake
// device folder: "ttyUSB0" and its stable name under serial/by-id, handed
// to the program as KV_SERIAL_DEVICES), played by the scripted fake
// instrument. Start-up without a word -> new project -> Select Instrument on
// the instrument bar opens the instrument dialog -> Configure, make and
// port: the port list names the device behind COM1, which is chosen ->
// Connect: the level page shows the instrument's tilt as it arrives ->
// Accept -> the measurement mode chosen -> a measurement shown in the
// observation read-out -> a GNSS receiver's USB adapter plugged in beside it
// (COM2 in the order, a recorded NMEA log flowing) -> the instrument's cable
// pulled while the next measurement waits for its distance: told once, the
// bar back to Select Instrument and Reconnect, and the link never opens the
// receiver's adapter, which the instrument's number would have gone to ->
// the cable put back: the instrument is taken up again by itself, in the
// same mode -> the receiver's adapter pulled: the instrument goes on
// measuring -> the raw-data log notes the loss and the return of the total
// station's link once each -> closed, exit code 0.
//
// A GNSS rover on a USB adapter fed a recorded NMEA log: chosen in the
// instrument dialog and connected -> its satellites and dilution on the bar
// (the coordinate systems offered after the notice of a position outside the
// project's zone) -> the feed ends: told once, the bar shows nothing of the receiver -> the
// feed again: taken up by itself.
//
// Run and regenerate as the main walk (see ScreenWalkHarness.h).
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "FakeInstrument.h"
#include "FakeSerialDevices.h"
#include "ScreenWalkHarness.h"

namespace {

using namespace kvwalk;
using kvtest::FakeInstrument;

constexpr const char* kProjectName = "Walk2";
constexpr const char* kStableName = "usb-Kestrova_Fake_Station-if00";

// The walk's own pictures of the road to a new project's main window.
const NewProjectSteps kSteps{.start = "instruments_start",
                             .newProject = "instruments_new_project",
                             .askOccupied = "instruments_ask_occupied",
                             .mainWindow = "instruments_main_window"};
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
constexpr Box kMeasureOnly{4, 88, 316, 68};
// The open port list (instruments_port_list.png): COM1 and its device.
constexpr Box kPortCom1{98, 224, 196, 26};
// The measure button, in part below the bar (instruments_measure_only.png).
constexpr Box kMeasure{538, 350, 100, 28};
// The main tool bar's observation read-out.
constexpr Box kObserve{92, 0, 88, 94};
// Its angles and distance (instruments_observe.png).
constexpr Box kReadout{74, 98, 460, 78};

// The recorded NMEA log, one epoch (from one time sentence to the next) an
// entry.
std::vector<std::string> NmeaEpochs() {
    std::vector<std::string> epochs;
    std::ifstream log(std::string(KV_TEST_DATA_DIR) + "/gnss/DemoNMEA.txt");
    std::string line, epoch;
    while (std::getline(log, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("$GPZDA", 0) == 0 && !epoch.empty()) epochs.push_back(std::exchange(epoch, {}));
        epoch += line + "\r\n";
    }
    if (!epoch.empty()) epochs.push_back(epoch);
    return epochs;
}

// How often a text stands in another.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A GNSS receiver's USB adapter in a device folder: a pseudo-terminal listed
// as `node` and under serial/by-id, fed the recorded log one epoch a second
// on a thread of its own; whatever the program writes to it is kept. Pull
// ends the feed and takes the adapter's names away; the destructor too.
class ReceiverAdapter {
public:
    ReceiverAdapter(const fs::path& devices, std::string node, std::string stableName)
        : m_devices(devices), m_node(std::move(node)), m_stable(std::move(stableName)), m_epochs(NmeaEpochs()) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || m_epochs.empty()) return;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        // Raw from the start: a terminal nobody opened would otherwise echo
        // the log back, as if the program had written it.
        termios tio{};
        if (::tcgetattr(m_master, &tio) != 0) return;
        ::cfmakeraw(&tio);
        if (::tcsetattr(m_master, TCSANOW, &tio) != 0) return;
        std::error_code ec;
        fs::create_symlink(::ptsname(m_master), m_devices / m_node, ec);
        if (!ec) fs::create_symlink("../../" + m_node, m_devices / "serial" / "by-id" / m_stable, ec);
        if (ec) return;
        m_ready = true;
        m_thread = std::thread([this] { Feed(); });
    }
    ~ReceiverAdapter() { Pull(); }
    bool Ready() const { return m_ready; }
    void Pull() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
        std::error_code ignored;
        fs::remove(m_devices / "serial" / "by-id" / m_stable, ignored);
        fs::remove(m_devices / m_node, ignored);
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
    }
    // What the program wrote to the receiver so far.
    std::string Written() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_written;
    }

private:
    void Feed() {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto next = Clock::now();
        for (size_t i = 0; !m_stop;) {
            if (Clock::now() >= next) {
                // Pacing only: a full terminal (nobody reading) drops it.
                const std::string& epoch = m_epochs[i];
                [[maybe_unused]] const ssize_t n = ::write(m_master, epoch.data(), epoch.size());
                i = (i + 1) % m_epochs.size();
                next += std::chrono::seconds(1);
            }
            lock.unlock();
            pollfd in{m_master, POLLIN, 0};
            char buffer[512];
            ssize_t got = 0;
            if (::poll(&in, 1, 100) == 1) got = ::read(m_master, buffer, sizeof buffer);
            lock.lock();
            if (got > 0) m_written.append(buffer, static_cast<size_t>(got));
        }
    }

    fs::path m_devices;
    std::string m_node, m_stable;
    std::vector<std::string> m_epochs;
    int m_master = -1;
    bool m_ready = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::string m_written;
    std::thread m_thread;
};

// Both instruments are chosen in the instrument dialog of a new project.
class InstrumentDialogWalk : public ScreenWalk {
protected:
    // A new project, then Select Instrument on the instrument bar opens the
    // instrument dialog (no instrument answered at start-up: no message,
    // straight to the project manager).
    void open_instrument_dialog() {
        ASSERT_NO_FATAL_FAILURE(new_project(kProjectName, kSteps));
        ASSERT_NO_FATAL_FAILURE(tap(kSelectInstrument, "instruments_select"));
    }
};

class InstrumentWalk : public InstrumentDialogWalk {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_station.Ready());
        AnswerStation(m_station);
        m_devices = LinkSerialDevice(m_station.DevicePath(), kStableName);
        ASSERT_FALSE(m_devices.empty());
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
        station.Answer(5004, "%R1P,0,5004:0,\"ZPS16 M30\"");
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

    // The measure button pressed: the instrument is asked for angles and
    // distance.
    void Measure() {
        FakeInstrument& station = m_back ? *m_back : m_station;
        station.ClearRequests();
        click(kMeasure);
        const auto deadline = Clock::now() + kStepTimeout;
        for (;;) {
            for (const std::string& request : station.Requests())
                if (request == "%R1Q,2108,2108:30000,1") return;
            ASSERT_LT(Clock::now(), deadline) << "the measure button sent no measurement";
            std::this_thread::sleep_for(kPoll);
        }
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

    // The project's raw-data log as it is now.
    std::string RawLog() {
        for (const auto& entry : fs::directory_iterator(m_projects / kProjectName)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            if (ext == ".raw") {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
        }
        return std::string();
    }

    FakeInstrument m_station{FakeInstrument::Transport::Pty, 9};
    std::unique_ptr<FakeInstrument> m_back;
    fs::path m_devices;
    // Its stable name comes after the station's: COM2 in the order.
    static constexpr const char* kReceiverName = "usb-Kestrova_Fake_Survey_Receiver-if00";
    std::unique_ptr<ReceiverAdapter> m_receiver;
};

}  // namespace

TEST_F(InstrumentWalk, ConnectThroughThePortListLoseTheLinkAndReconnect) {
    ASSERT_NO_FATAL_FAILURE(open_instrument_dialog());
    ASSERT_NO_FATAL_FAILURE(tap(kConfigure, "instruments_configure"));
    ASSERT_NO_FATAL_FAILURE(tap(kMakeModelPort, "instruments_make"));
    // The port list names each port's device.
    ASSERT_NO_FATAL_FAILURE(tap(kPortList, "instruments_port_list"));
    ASSERT_NO_FATAL_FAILURE(tap(kPortCom1, "instruments_port_chosen"));
    click(kMakeConnect);
    // Connected once the level page reads the tilt.
    ASSERT_TRUE(m_station.WaitReceived("%R1Q,2003,2003:1\r\n"));
    // Connected: the level page shows the instrument's tilt as it comes
    // (20" along, 10" across), every control in sight.
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_connected"));
    ASSERT_NO_FATAL_FAILURE(tap(kLevelAccept, "instruments_level_accepted"));
    ASSERT_NO_FATAL_FAILURE(tap(kModeButton, "instruments_modes"));
    ASSERT_NO_FATAL_FAILURE(tap(kMeasureOnly, "instruments_measure_only"));
    // The observation read-out, then a measurement: it goes out, is
    // answered and shown.
    ASSERT_NO_FATAL_FAILURE(tap(kObserve, "instruments_observe"));
    ASSERT_NO_FATAL_FAILURE(Measure());
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_measured", {.detail = &kReadout}));

    // A GNSS receiver's adapter plugged in beside the instrument's, its log
    // flowing: COM2 in the order.
    m_receiver = std::make_unique<ReceiverAdapter>(m_devices, "ttyUSB1", kReceiverName);
    ASSERT_TRUE(m_receiver->Ready()) << "the receiver's adapter could not be made";

    // The cable pulled while the next measurement waits for its distance:
    // the surveyor is told once and the bar offers the instrument dialog and
    // Reconnect.
    m_station.Silence(2108);
    ASSERT_NO_FATAL_FAILURE(Measure());
    ASSERT_NO_FATAL_FAILURE(Pull());
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_link_lost"));
    ASSERT_NO_FATAL_FAILURE(tap(kMessageOk, "instruments_link_lost_bar"));
    // Put back, the instrument is taken up again by itself, in the same
    // measurement mode; the receiver's adapter, which the instrument's
    // number would have gone to, was never written to.
    ASSERT_NO_FATAL_FAILURE(PutBack());
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_picked_up"));
    EXPECT_EQ(m_receiver->Written(), "") << "the instrument's link talked to the receiver's adapter";

    // The receiver's adapter pulled: the instrument's link stays and
    // measures.
    m_receiver->Pull();
    m_back->Answer(2108, "%R1P,0,2108:0,1.0,1.5,123.456");
    ASSERT_NO_FATAL_FAILURE(Measure());
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_measured", {.detail = &kReadout}));

    // The log names the link that was lost and came back, once each.
    const std::string raw = RawLog();
    EXPECT_EQ(Count(raw, "Instrument Link Lost: Type=Total Station"), 1) << raw;
    EXPECT_EQ(Count(raw, "Instrument Link Restored: Type=Total Station"), 1) << raw;
    EXPECT_EQ(Count(raw, "Type=GNSS"), 0) << raw;

    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}

namespace {

// A GNSS receiver on a USB adapter: the recorded NMEA log fed into its
// terminal one epoch (from one time sentence to the next) a second, over and
// over, until the test ends the feed.
class ReceiverWalk : public InstrumentDialogWalk {
protected:
    void SetUp() override {
        std::ifstream log(std::string(KV_TEST_DATA_DIR) + "/gnss/DemoNMEA.txt");
        ASSERT_TRUE(log) << "the recorded NMEA log is missing";
        std::string line, epoch;
        while (std::getline(log, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("$GPZDA", 0) == 0 && !epoch.empty()) m_epochs.push_back(std::exchange(epoch, {}));
            epoch += line + "\r\n";
        }
        if (!epoch.empty()) m_epochs.push_back(epoch);
        ASSERT_GE(m_devices.Add("ttyUSB0", kReceiverName), 0);
        ::setenv("KV_SERIAL_DEVICES", m_devices.Root().c_str(), 1);
        StartFeed();
        ScreenWalk::SetUp();
    }
    void TearDown() override { EndFeed(); }

    void StartFeed() {
        m_stop = false;
        m_feeder = std::thread([this] { Feed(); });
    }
    // The feed stops: the receiver falls silent, its terminal still there.
    void EndFeed() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_feeder.joinable()) m_feeder.join();
    }

    static constexpr const char* kReceiverName = "usb-Kestrova_Fake_Receiver-if00";
    kvtest::FakeSerialDevices m_devices;

private:
    void Feed() {
        const int fd = m_devices.Master("ttyUSB0");
        std::unique_lock<std::mutex> lock(m_mutex);
        for (size_t i = 0; !m_stop; i = (i + 1) % m_epochs.size()) {
            // Pacing only: the program reads at whatever pace the bytes come;
            // a full terminal (nobody reading yet) drops the epoch.
            const std::string& epoch = m_epochs[i];
            [[maybe_unused]] const ssize_t n = ::write(fd, epoch.data(), epoch.size());
            m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; });
        }
    }

    std::vector<std::string> m_epochs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_feeder;
};

constexpr Box kGnssRover{10, 132, 200, 30};
// The instrument type and the profile (instruments_gnss_select.png).
constexpr Box kTypeAndProfile{0, 60, 636, 70};
// The GNSS configuration menu (instruments_gnss_configure.png).
constexpr Box kReceiver{4, 86, 316, 68};
// The coordinate-system choice's Cancel (instruments_gnss_coordsys.png).
constexpr Box kCoordSysCancel{426, 414, 212, 64};
// The read-out's latitude and longitude up to their tenths of a second
// ("N48°07'02." and "E11°31'00."), the same in every epoch of the log
// (instruments_gnss_picked_up.png).
constexpr Box kLatLongShared{196, 100, 136, 52};

}  // namespace

TEST_F(ReceiverWalk, ARoverFedARecordedLogShowsItsPositionUntilTheFeedEnds) {
    ASSERT_NO_FATAL_FAILURE(open_instrument_dialog());
    ASSERT_NO_FATAL_FAILURE(tap(kGnssRover, "instruments_gnss_select", {.detail = &kTypeAndProfile}));
    ASSERT_NO_FATAL_FAILURE(tap(kConfigure, "instruments_gnss_configure"));
    ASSERT_NO_FATAL_FAILURE(tap(kReceiver, "instruments_gnss_receiver"));
    click(kConnect);
    // The recorded position lies far from the project's zone: told once,
    // then the coordinate systems offered; cancelled, the project keeps its
    // own.
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_gnss_outside_zone"));
    ASSERT_NO_FATAL_FAILURE(tap(kMessageOk, "instruments_gnss_coordsys"));
    ASSERT_NO_FATAL_FAILURE(tap(kCoordSysCancel, "instruments_gnss_connected"));
    // The read-out: latitude, longitude and height, each line whole.
    ASSERT_NO_FATAL_FAILURE(tap(kObserve, "instruments_gnss_observe", {.detail = &kReadout}));
    ASSERT_NO_FATAL_FAILURE(EndFeed());
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_gnss_lost"));
    // Nothing of the receiver stays: the read-out waits for it, in words
    // that fit.
    ASSERT_NO_FATAL_FAILURE(tap(kMessageOk, "instruments_gnss_stale", {.detail = &kReadout}));
    // The feed again: the receiver is taken up by itself.
    ASSERT_NO_FATAL_FAILURE(StartFeed());
    // The bar's captions follow the receiver's next epochs: the read-out
    // showing its position again is the sign. The feed goes round its
    // epochs a second each, so the part compared is what they share: the
    // latitude and longitude to the tenth of a second.
    ASSERT_NO_FATAL_FAILURE(expect_part("instruments_gnss_picked_up", kLatLongShared, "the position shown again"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}
