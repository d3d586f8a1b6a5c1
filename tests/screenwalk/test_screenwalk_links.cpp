// The links walk: the real KVLumoTS under Xvfb with its instruments on the
// links a surveyor's laptop gives them.
//
// The instrument's own service on the local TCP link, played by the scripted
// fake instrument on a loopback port the program is pointed at
// (KV_INSTRUMENT_LINK). Start-up finds no service -> new project -> Select
// Instrument -> Connect on the local link: the level page -> Accept -> the
// instrument menu, every button with its picture -> the service goes away:
// told once, the bar back to Select Instrument and Reconnect -> Reconnect
// while it is still away: told so, and the link keeps waiting -> the service
// back: the instrument is taken up again without a tap -> the raw-data log
// notes the loss and the return once each -> closed, exit code 0.
//
// A GNSS rover on a USB adapter (a pseudo-terminal under the adapter's
// names, fed a recorded NMEA log) and a tiny NTRIP caster on a loopback port
// whose one mount point sends RTCM 3.2. The rover connected -> its task menu
// -> the correction link stopped and set to the caster's address and port ->
// started: the mount point picked from the caster's source table -> its own
// format offered for a receiver that takes the stream as it comes -> Select:
// the caster's bytes arrive at the receiver's port unchanged -> closed, exit
// code 0.
//
// A total station and a receiver on USB adapters of one make, told apart
// only by the ends of their serial numbers, each played by a fake that logs
// what it receives. The station's adapter chosen from the port list (its
// closed field shows that end whole at 640 x 480) -> connected -> a station
// setup -> closed. Started again with one adapter more, first in the order:
// the station is connected under its new number, the project's setup
// offered as ever. Started again with one fewer (the station's adapter
// out, its number now the receiver's): nothing opened; Reconnect tells
// which adapter is missing and what its number names now. Another
// instrument on the station's adapter: connected, and told that the setup
// in force was measured with another. No byte ever reaches an adapter
// other than the station's.
//
// Run and regenerate as the main walk (see ScreenWalkHarness.h).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "FakeInstrument.h"
#include "FakeSerialDevices.h"
#include "ScreenWalkHarness.h"
#include "StakingWalk.h"

namespace {

using namespace kvwalk;
using kvtest::FakeInstrument;

constexpr const char* kProjectName = "Walk2";

// The road to a new project's main window is the instruments walk's.
const NewProjectSteps kSteps{.start = "instruments_start",
                             .newProject = "instruments_new_project",
                             .askOccupied = "instruments_ask_occupied",
                             .mainWindow = "instruments_main_window"};
// The instrument bar without an instrument (instruments_main_window.png).
constexpr Box kSelectInstrument{538, 98, 100, 142};
constexpr Box kReconnect{538, 244, 100, 136};
// The instrument dialog (instruments_select.png).
constexpr Box kConnect{2, 414, 316, 64};
// The level page's Accept (instruments_connected.png).
constexpr Box kLevelAccept{2, 414, 634, 64};
// The instrument bar's menu button (links_connected.png) and the menu's
// Cancel (links_instrument_menu.png).
constexpr Box kInstrumentMenu{588, 136, 48, 52};
constexpr Box kMenuCancel{2, 414, 634, 64};
// A message's only button (links_lost.png).
constexpr Box kMessageOk{2, 414, 634, 64};

// How often a text stands in a file.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class LocalLinkWalk : public ScreenWalk {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_station.Ready());
        AnswerStation(m_station);
        // Nothing answers while the program starts: it finds no instrument
        // and says nothing.
        ASSERT_TRUE(m_station.StopListening());
        ::setenv("KV_INSTRUMENT_LINK", ("127.0.0.1:" + std::to_string(m_station.Port())).c_str(), 1);
        // No serial device of the machine's own is offered.
        ::setenv("KV_SERIAL_DEVICES", m_tmp.path.c_str(), 1);
        ScreenWalk::SetUp();
    }
    void TearDown() override { ::unsetenv("KV_INSTRUMENT_LINK"); }

    // The robot of the instruments walk: it wakes, names itself and answers
    // the set-up, the level and the status polls.
    static void AnswerStation(FakeInstrument& station) {
        for (int call : {111, 0, 2024, 109, 5043, 2008, 18005, 1004, 1059, 2020, 17008, 17017, 2011})
            station.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        station.Answer(5004, "%R1P,0,5004:0,\"ZPS16 M30\"");
        station.Answer(5035, "%R1P,0,5035:0,1,2576");
        station.Answer(5003, "%R1P,0,5003:0,123456");
        station.Answer(6021, "%R1P,0,6021:0,1");
        station.Answer(5041, "%R1P,0,5041:0,3");
        station.Answer(2003, "%R1P,0,2003:0,1.0,1.5,0,0,0.0000969627,-0.0000484814,1");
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

    FakeInstrument m_station{FakeInstrument::Transport::Tcp};
};

}  // namespace

TEST_F(LocalLinkWalk, TheLocalLinkIsLostToldOnceAndTakenUpAgainAfterAFailedReconnect) {
    ASSERT_NO_FATAL_FAILURE(new_project(kProjectName, kSteps));
    ASSERT_NO_FATAL_FAILURE(tap(kSelectInstrument, "instruments_select"));
    // The instrument's service is there now: Connect on the local link, the
    // profile's port.
    ASSERT_TRUE(m_station.Listen());
    click(kConnect);
    ASSERT_TRUE(m_station.WaitReceived("%R1Q,2003,2003:1\r\n"));
    ASSERT_NO_FATAL_FAILURE(expect_screen("links_level"));
    ASSERT_NO_FATAL_FAILURE(tap(kLevelAccept, "links_connected"));
    // The instrument menu at 640 x 480: every button keeps its picture.
    ASSERT_NO_FATAL_FAILURE(tap(kInstrumentMenu, "links_instrument_menu"));
    ASSERT_NO_FATAL_FAILURE(tap(kMenuCancel, "links_connected"));

    // The service goes away: told once, and the bar offers the instrument
    // dialog and Reconnect.
    ASSERT_TRUE(m_station.StopListening());
    m_station.HangUp();
    ASSERT_NO_FATAL_FAILURE(expect_screen("links_lost"));
    ASSERT_NO_FATAL_FAILURE(tap(kMessageOk, "links_lost_bar"));
    // Reconnect while it is still away: the surveyor is told, and the link
    // goes on waiting for it.
    ASSERT_NO_FATAL_FAILURE(tap(kReconnect, "links_still_away"));
    ASSERT_NO_FATAL_FAILURE(tap(kMessageOk, "links_lost_bar"));
    // Back: taken up without a tap.
    ASSERT_TRUE(m_station.Listen());
    ASSERT_NO_FATAL_FAILURE(expect_screen("links_picked_up"));

    const std::string raw = RawLog();
    EXPECT_EQ(Count(raw, "Instrument Link Lost"), 1) << raw;
    EXPECT_EQ(Count(raw, "Instrument Link Restored"), 1) << raw;

    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}

namespace {

// A tiny NTRIP caster on a loopback port: a source-table request ("GET /")
// is answered with the table; a request for its mount point with "ICY 200
// OK" and the correction bytes, after which the connection is held until the
// client closes it. One thread, joined by the destructor.
class TinyCaster {
public:
    TinyCaster(std::string mount, std::string format, std::string stream)
        : m_mount(std::move(mount)), m_format(std::move(format)), m_stream(std::move(stream)) {
        m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_stop < 0 || m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~TinyCaster() {
        const uint64_t one = 1;
        if (m_stop >= 0) [[maybe_unused]] const ssize_t n = ::write(m_stop, &one, sizeof one);
        if (m_thread.joinable()) m_thread.join();
        for (int fd : {m_listen, m_stop})
            if (fd >= 0) ::close(fd);
    }
    int Port() const { return m_port; }
    // The requests' first lines, in order.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    struct Client {
        int fd;
        std::string request;
        bool streaming = false;
    };
    void Run() {
        std::vector<Client> clients;
        while (true) {
            std::vector<pollfd> fds{{m_stop, POLLIN, 0}, {m_listen, POLLIN, 0}};
            for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
            // The guard ends only a walk that would otherwise hang.
            if (::poll(fds.data(), fds.size(), 120000) <= 0 || (fds[0].revents & POLLIN)) break;
            // Only the clients polled this round are read; one accepted now
            // is polled the next.
            const size_t polled = clients.size();
            if ((fds[1].revents & POLLIN) && clients.size() < 8) {
                const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) clients.push_back({fd, {}});
            }
            for (size_t i = 0; i < polled; ++i) {
                if (!(fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Client& c = clients[i];
                char buffer[512];
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n <= 0 || c.request.size() > 8192) {
                    ::close(c.fd);
                    c.fd = -1;
                    continue;
                }
                if (c.streaming) continue;
                c.request.append(buffer, static_cast<size_t>(n));
                if (c.request.find("\r\n\r\n") == std::string::npos) continue;
                const std::string first = c.request.substr(0, c.request.find("\r\n"));
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_requests.push_back(first);
                }
                std::string reply;
                if (first.rfind("GET / ", 0) == 0) {
                    reply = "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\n"
                            "STR;" + m_mount + ";Local;" + m_format +
                            ";1005(10),1077(1),1087(1);2;GPS+GLO;LOCAL;DEU;54.33;10.14;0;0;tiny;none;N;N;9600;\r\n"
                            "ENDSOURCETABLE\r\n";
                } else if (first.rfind("GET /" + m_mount + " ", 0) == 0) {
                    reply = "ICY 200 OK\r\n" + m_stream;
                    c.streaming = true;
                } else {
                    reply = "HTTP/1.0 404 Not Found\r\n\r\n";
                }
                [[maybe_unused]] const ssize_t sent = ::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                if (!c.streaming) {
                    ::close(c.fd);
                    c.fd = -1;
                }
            }
            std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
        }
        for (const Client& c : clients) ::close(c.fd);
    }

    std::string m_mount, m_format, m_stream;
    int m_stop = -1, m_listen = -1, m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

// An RTCM 3 frame (preamble 0xD3, ten-bit length, message 1005 station
// position, CRC-24Q), as a caster streams it.
std::string RtcmFrame() {
    std::string payload = {'\x3E', '\xD0', '\x00', '\x03', '\x8A', '\x0E', '\xDE', '\xEF', '\x34', '\xB4',
                           '\xBD', '\x62', '\xAC', '\x09', '\x41', '\x98', '\x6F', '\x33', '\x36', '\x0B'};
    std::string frame = {'\xD3', '\x00', static_cast<char>(payload.size())};
    frame += payload;
    // CRC-24Q over the header and payload (RTCM 10403.3, 4.2).
    uint32_t crc = 0;
    for (unsigned char byte : frame) {
        crc ^= static_cast<uint32_t>(byte) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000) crc ^= 0x1864CFB;
        }
    }
    frame += static_cast<char>((crc >> 16) & 0xFF);
    frame += static_cast<char>((crc >> 8) & 0xFF);
    frame += static_cast<char>(crc & 0xFF);
    return frame;
}

}  // namespace

namespace {

// The instrument dialog (instruments_select.png).
constexpr Box kConfigure{508, 144, 120, 48};
constexpr Box kGnssRover{10, 132, 200, 30};
constexpr Box kTypeAndProfile{0, 60, 636, 70};
constexpr Box kReceiver{4, 86, 316, 68};
// The GNSS bar's task button (instruments_gnss_connected.png).
constexpr Box kTasks{588, 100, 48, 50};

// The task menu (corrections_tasks.png).
constexpr Box kCorrectionLink{4, 156, 316, 68};
// The correction link page (corrections_link.png).
constexpr Box kStartStop{2, 414, 316, 64};
constexpr Box kSettings{444, 250, 188, 46};
// The modem and network page (corrections_settings.png).
constexpr Box kCaster{290, 186, 346, 32};
// The caster list (corrections_casters.png).
constexpr Box kAddCaster{130, 420, 120, 56};
// The caster's form (corrections_caster_form.png).
constexpr Box kFormDescription{290, 78, 346, 32};
constexpr Box kFormAddress{290, 114, 346, 32};
constexpr Box kFormPort{290, 150, 346, 32};
constexpr Box kFormUser{290, 186, 346, 32};
constexpr Box kFormOk{2, 414, 316, 64};
// The caster list with the caster chosen: Select.
constexpr Box kSelectCaster{2, 418, 124, 60};
// The modem and network page's OK.
constexpr Box kSettingsOk{2, 414, 634, 64};
// The mount point's choice (corrections_mount_choice.png).
constexpr Box kFromCaster{82, 192, 474, 68};
// The mount points' Select (corrections_mounts.png).
constexpr Box kSelect{2, 414, 316, 64};
// The coordinate systems offered after the notice of a position outside
// the project's zone: their Cancel keeps the project's own.
constexpr Box kCoordSysCancel{426, 414, 212, 64};

constexpr const char* kMount = "KIEL0";

// A GNSS rover on a USB adapter fed the recorded NMEA log one epoch a
// second from the Connect tap on; what the program writes to the receiver's
// port is kept.
//
// Each epoch the receiver sends begins with its position (GGA, an RTK fix),
// and nothing is sent before the program connects: the first sentence the
// program takes is a fixed position, so the connection finds corrections
// arriving however slowly the machine runs, and the correction link offers
// Stop.
class CorrectionsWalk : public ScreenWalk {
protected:
    void SetUp() override {
        std::ifstream log(std::string(KV_TEST_DATA_DIR) + "/gnss/DemoNMEA.txt");
        ASSERT_TRUE(log) << "the recorded NMEA log is missing";
        std::string line, epoch, beforeFirst;
        while (std::getline(log, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("$GPGGA", 0) == 0) {
                if (!epoch.empty()) m_epochs.push_back(epoch);
                epoch = line + "\r\n";
            } else if (!epoch.empty()) {
                epoch += line + "\r\n";
            } else {
                beforeFirst += line + "\r\n";
            }
        }
        // What came before the first position closes the log's last epoch.
        if (!epoch.empty()) m_epochs.push_back(epoch + beforeFirst);
        ASSERT_FALSE(m_epochs.empty()) << "the recorded NMEA log has no position";
        ASSERT_TRUE(m_caster.Port() > 0);
        ASSERT_GE(m_devices.Add("ttyUSB0", "usb-Kestrova_Fake_Receiver-if00"), 0);
        ::setenv("KV_SERIAL_DEVICES", m_devices.Root().c_str(), 1);
        m_feeder = std::thread([this] { Feed(); });
        ScreenWalk::SetUp();
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_feeder.joinable()) m_feeder.join();
    }
    // The receiver starts sending (the program is about to open its port).
    void StartFeeding() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_feeding = true;
        }
        m_wake.notify_all();
    }
    // Waits (bounded) until the receiver's port got these bytes.
    bool WaitAtReceiver(const std::string& bytes) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, kStepTimeout, [&] { return m_written.find(bytes) != std::string::npos; });
    }

    TinyCaster m_caster{kMount, "RTCM 3.2", RtcmFrame()};

private:
    void Feed() {
        const int fd = m_devices.Master("ttyUSB0");
        std::unique_lock<std::mutex> lock(m_mutex);
        auto next = Clock::now();
        for (size_t i = 0; !m_stop;) {
            if (!m_feeding) {
                next = Clock::now();
            } else if (Clock::now() >= next) {
                // Pacing only: a full terminal (nobody reading yet) drops the
                // epoch.
                const std::string& epoch = m_epochs[i];
                [[maybe_unused]] const ssize_t n = ::write(fd, epoch.data(), epoch.size());
                i = (i + 1) % m_epochs.size();
                next += std::chrono::seconds(1);
            }
            lock.unlock();
            pollfd in{fd, POLLIN, 0};
            char buffer[512];
            ssize_t got = 0;
            if (::poll(&in, 1, 100) == 1) {
                got = ::read(fd, buffer, sizeof buffer);
                // While the program has not opened the terminal, its far end
                // reports a hang-up at once: wait as the poll would.
                if (got <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            lock.lock();
            if (got > 0) {
                m_written.append(buffer, static_cast<size_t>(got));
                m_wake.notify_all();
            }
        }
    }

    kvtest::FakeSerialDevices m_devices;
    std::vector<std::string> m_epochs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false, m_feeding = false;
    std::string m_written;
    std::thread m_feeder;
};

}  // namespace

TEST_F(CorrectionsWalk, AnRtcm32MountFromACasterReachesTheReceiversPort) {
    ASSERT_NO_FATAL_FAILURE(new_project(kProjectName, kSteps));
    ASSERT_NO_FATAL_FAILURE(tap(kSelectInstrument, "instruments_select"));
    ASSERT_NO_FATAL_FAILURE(tap(kGnssRover, "instruments_gnss_select", {.detail = &kTypeAndProfile}));
    ASSERT_NO_FATAL_FAILURE(tap(kConfigure, "instruments_gnss_configure"));
    ASSERT_NO_FATAL_FAILURE(tap(kReceiver, "instruments_gnss_receiver"));
    StartFeeding();
    click(kConnect);
    ASSERT_NO_FATAL_FAILURE(expect_screen("instruments_gnss_outside_zone"));
    ASSERT_NO_FATAL_FAILURE(tap(kMessageOk, "instruments_gnss_coordsys"));
    ASSERT_NO_FATAL_FAILURE(tap(kCoordSysCancel, "instruments_gnss_connected"));
    ASSERT_NO_FATAL_FAILURE(tap(kTasks, "corrections_tasks"));
    // The connection found corrections arriving: the button's caption says
    // Stop, and only a tap on Stop is given. Start and Stop differ in too
    // few pixels to tell apart in the whole window, so the caption is
    // compared on its own.
    ASSERT_NO_FATAL_FAILURE(tap(kCorrectionLink, "corrections_link", {.detail = &kStartStop}));
    // The corrections the connection started are stopped to be set up.
    ASSERT_NO_FATAL_FAILURE(tap(kStartStop, "corrections_link_stopped", {.detail = &kStartStop}));
    ASSERT_NO_FATAL_FAILURE(tap(kSettings, "corrections_settings"));
    ASSERT_NO_FATAL_FAILURE(tap(kCaster, "corrections_casters"));
    ASSERT_NO_FATAL_FAILURE(tap(kAddCaster, "corrections_caster_form"));
    // The caster on this machine: its address and its port (which changes
    // from run to run, so no picture shows it).
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFormDescription, "the description field"));
    ASSERT_NO_FATAL_FAILURE(type("Local"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFormAddress, "the address field"));
    ASSERT_NO_FATAL_FAILURE(type("127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFormPort, "the port field"));
    ASSERT_NO_FATAL_FAILURE(type(std::to_string(m_caster.Port())));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFormUser, "the user field"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFormOk, "the caster listed"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kSelectCaster, "the caster chosen"));
    ASSERT_NO_FATAL_FAILURE(tap(kSettingsOk, "corrections_link_ready", {.detail = &kStartStop}));
    // Start: the source table is read and the mount point picked from it.
    ASSERT_NO_FATAL_FAILURE(tap(kStartStop, "corrections_mount_choice"));
    ASSERT_NO_FATAL_FAILURE(tap(kFromCaster, "corrections_mounts"));
    // A receiver that takes the caster's stream as it comes: the mount
    // point's own format is offered.
    ASSERT_NO_FATAL_FAILURE(tap(kSelect, "corrections_confirm"));
    ASSERT_NO_FATAL_FAILURE(tap(kSelect, "corrections_running"));
    EXPECT_TRUE(WaitAtReceiver(RtcmFrame())) << "the caster's bytes never reached the receiver's port";
    const std::vector<std::string> requests = m_caster.Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), std::string("GET /") + kMount + " HTTP/1.0"), requests.end());

    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
}

namespace {

// Three USB adapters of one make, in the order their stable names give:
// the one plugged in before the second start, the station's, the
// receiver's.
constexpr const char* kExtraAdapter = "usb-FTDI_FT232R_USB_UART_AB0WALK001-if00-port0";
constexpr const char* kStationAdapter = "usb-FTDI_FT232R_USB_UART_AB0WALK002-if00-port0";
constexpr const char* kReceiverAdapter = "usb-FTDI_FT232R_USB_UART_AB0WALK003-if00-port0";
// The instrument bar: measurement modes; among them, the station setup.
constexpr Box kModes{538, 282, 100, 62};
constexpr Box kStationSetupMode{323, 88, 313, 68};
// A window's title: the level page's, the start-up project manager's.
constexpr Box kTitleBar{0, 0, 320, 40};
// The start-up project manager: the first project and Open.
constexpr Box kFirstProject{2, 136, 348, 28};
constexpr Box kOpen{1, 414, 158, 64};

// What the walks of a station among other adapters share: the station's
// requests awaited, points keyed in from the setup, the project reopened
// with its setup, the settings file.
class AdapterWalk : public StakingWalk {
protected:
    // Waits until the fake got this request line since its requests were
    // last cleared.
    void ExpectRequestOf(FakeInstrument& fake, const std::string& line, const std::string& what) {
        const auto deadline = Clock::now() + kStepTimeout;
        for (;;) {
            for (const std::string& request : fake.Requests())
                if (request == line) return;
            if (Clock::now() >= deadline) {
                fail_step(what, "the instrument never got " + line, screenshot());
                return;
            }
            ASSERT_NO_FATAL_FAILURE(expect_running(what));
            std::this_thread::sleep_for(kPoll);
        }
    }
    // A point the setup does not know yet, named in its field: the offer to
    // key it in taken, its coordinates keyed in and stored.
    void KeyInFromSetup(const Box& field, const std::string& name, const Xyz& p) {
        ASSERT_NO_FATAL_FAILURE(Retype(field, name));
        ASSERT_NO_FATAL_FAILURE(key_and_settle(XK_Tab, "key in " + name + "?"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "store point " + name));
        for (const auto& [at, value] : {std::pair{box::kNorthing, p.n}, {box::kEasting, p.e}, {box::kElevation, p.z}}) {
            click(at);
            ASSERT_NO_FATAL_FAILURE(type(Fixed(value, 3)));
        }
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "point " + name + " stored"));
    }
    // The project reopened from the start-up project manager (shown); the
    // last setup offered (compared with `offer`) and taken.
    void ReopenAndTakeTheSetup(const std::string& offer, const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen " + when));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kOpen, "project files " + when));
        ASSERT_NO_FATAL_FAILURE(tap(box::kLeft, offer));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "last setup taken " + when));
    }
    std::string Settings() { return ReadText(m_programs / "norvix.ini"); }
};

class KeptAdapterWalk : public AdapterWalk {
protected:
    void SetUp() override {
        for (FakeInstrument* fake : {&m_station, &m_extra, &m_receiver, &m_other}) ASSERT_TRUE(fake->Ready());
        AnswerStation();
        // Another instrument, which would answer as readily.
        AnswerStation(m_extra, "ZPS02", "654321");
        AnswerStation(m_other, "ZPS02", "654321");
        ASSERT_TRUE(m_adapters.AddTerminal("ttyUSB1", m_station.DevicePath(), kStationAdapter));
        ASSERT_TRUE(m_adapters.AddTerminal("ttyUSB2", m_receiver.DevicePath(), kReceiverAdapter));
        ::setenv("KV_SERIAL_DEVICES", m_adapters.Root().c_str(), 1);
        ScreenWalk::SetUp();
    }

    // Neither adapter but the station's has ever heard a byte.
    void ExpectOthersUntouched(const std::string& when) {
        EXPECT_EQ(m_extra.Received(), "") << when << ": the adapter first in the order was written to";
        EXPECT_EQ(m_receiver.Received(), "") << when << ": the receiver's adapter was written to";
    }

    FakeInstrument m_extra{FakeInstrument::Transport::Pty, 11};
    FakeInstrument m_receiver{FakeInstrument::Transport::Pty, 12};
    FakeInstrument m_other{FakeInstrument::Transport::Pty, 13};
    kvtest::FakeSerialDevices m_adapters;
};

}  // namespace

TEST_F(KeptAdapterWalk, TheProfileOpensItsOwnAdapterAfterEachRestartAndAnotherInstrumentIsTold) {
    const std::string stationPath = m_adapters.StablePath(kStationAdapter);
    ASSERT_NO_FATAL_FAILURE(new_project(kProjectName, kSteps));
    // The station's adapter from the port list: the closed field keeps the
    // end that tells it from the receiver's.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kSelectInstrument, "instrument dialog"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kConfigure, "instrument configuration"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMakeModelPort, "make, model and port"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kPortList, "port list"));
    ASSERT_NO_FATAL_FAILURE(tap(box::kPortCom1, "links_adapter_chosen"));
    click(box::kMakeConnect);
    ASSERT_NO_FATAL_FAILURE(ExpectRequestOf(m_station, "%R1Q,2003,2003:1", "connected"));
    ASSERT_NO_FATAL_FAILURE(expect_part("links_level", kTitleBar, "level page"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "level accepted"));
    // A station setup on 1 to 2, both keyed in from the setup.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kModes, "modes"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStationSetupMode, "backsight method"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "station setup"));
    ASSERT_NO_FATAL_FAILURE(KeyInFromSetup(box::kSetupStation, "1", kvwalk::kStation));
    ASSERT_NO_FATAL_FAILURE(KeyInFromSetup(box::kSetupBacksight, "2", kvwalk::kBacksight));
    ASSERT_NO_FATAL_FAILURE(Retype(box::kSetupHeight, Fixed(kInstrumentHeight, 3)));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kSetupDistance, "setup keyed"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "observe the backsight"));
    ASSERT_NO_FATAL_FAILURE(Measure(box::kMeasure, "backsight result"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kFirstOfThree, "setup accepted"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    // The profile keeps the adapter it reached by its stable name.
    EXPECT_NE(Settings().find("\nPort1Device=" + stationPath + "\n"), std::string::npos) << Settings();
    ExpectOthersUntouched("the first run");

    // One adapter more, first in the order: the station's is COM2 now, and
    // the profile opens it there at the start.
    ASSERT_TRUE(m_adapters.AddTerminal("ttyUSB0", m_extra.DevicePath(), kExtraAdapter));
    m_station.ClearRequests();
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(ExpectRequestOf(m_station, "%R1Q,2003,2003:1", "connected at the start"));
    ASSERT_NO_FATAL_FAILURE(expect_part("links_level", kTitleBar, "level page at the start"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "level accepted at the start"));
    // The same instrument: its setup offered as ever.
    ASSERT_NO_FATAL_FAILURE(ReopenAndTakeTheSetup("links_last_setup_offered", "with one adapter more"));
    ExpectOthersUntouched("one adapter more");
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    for (const std::string& kept : std::vector<std::string>{"\nPort1Port=2\n", "\nPort1Device=" + stationPath + "\n"})
        EXPECT_NE(Settings().find(kept), std::string::npos) << kept << Settings();

    // One fewer: the station's adapter out, its number the receiver's now.
    // Nothing is opened at the start; the setup is offered (no instrument
    // says otherwise), and Reconnect tells what is missing.
    m_adapters.Pull("ttyUSB1");
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(expect_part("links_projects_title", kTitleBar, "project manager"));
    ASSERT_NO_FATAL_FAILURE(ReopenAndTakeTheSetup("links_last_setup_offered", "with one adapter fewer"));
    ASSERT_NO_FATAL_FAILURE(tap(kReconnect, "links_adapter_absent"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMessageOk, "told"));
    ExpectOthersUntouched("one adapter fewer");
    // Another instrument on the station's adapter: connected, and the setup
    // that the station measured is not used unasked.
    ASSERT_TRUE(m_adapters.AddTerminal("ttyUSB1", m_other.DevicePath(), kStationAdapter));
    click(kReconnect);
    // Connected once its status is polled; the question comes right after.
    ASSERT_NO_FATAL_FAILURE(ExpectRequestOf(m_other, "%R1Q,6021,6021:", "the other instrument connected"));
    ASSERT_NO_FATAL_FAILURE(expect_screen("links_other_instrument"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kRight, "setup dropped"));
    ASSERT_NO_FATAL_FAILURE(ExpectRequestOf(m_other, "%R1Q,2003,2003:1", "the other instrument's level"));
    ASSERT_NO_FATAL_FAILURE(expect_part("links_level", kTitleBar, "level page of the other instrument"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "level of the other instrument accepted"));
    ExpectOthersUntouched("another instrument");
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    // The log names the instrument that measured the setup, once: with it.
    const std::string raw = ReadText(m_projects / kProjectName / (std::string(kProjectName) + ".raw"));
    EXPECT_EQ(Count(raw, "--setup_instrument,"), 1) << raw;
    EXPECT_EQ(Count(raw, "--setup_instrument,Model: ZPS16 M30, Serial number: 123456\n"), 1) << raw;
}

namespace {

// The one stable name the system gives adapters of a make without serial
// numbers: it follows the adapter plugged last.
constexpr const char* kSharedName = "usb-1a86_USB_Serial-if00-port0";
// The station's serial number, and another instrument's of the same model
// (its circle not oriented to the station's setup).
constexpr const char* kStationSerial = "654321";
constexpr const char* kOtherSerial = "100973";
// What a total-station link of the walk's model asks a device it has not
// heard answer as its instrument: its model.
constexpr const char* kWhoAreYou = "%R1Q,5004,5004:\r\n";
// The measurement modes of an oriented station: measure and store at once
// (restart_oriented_modes.png).
constexpr Box kMeasureAndStore{316, 114, 306, 68};
// The instrument menu scrolled down once, and its Instrument entry.
constexpr Box kMenuDown{622, 398, 14, 14};
constexpr Box kMenuInstrument{318, 344, 300, 66};
// The make's model list, and its model polled for nothing
// (links_unpolled_model_chosen.png).
constexpr Box kModelList{280, 94, 30, 26};
constexpr Box kUnpolledModel{98, 208, 210, 26};

// A station on adapters without stable names of their own, beside a GNSS
// receiver and another instrument of its model, each played by a fake that
// logs every byte it receives. The receiver streams its sentences, as one
// does, whether or not anyone listens.
class UnsureAdapterWalk : public AdapterWalk {
protected:
    void SetUp() override {
        for (FakeInstrument* fake : {&m_station, &m_receiver, &m_other}) ASSERT_TRUE(fake->Ready());
        AnswerStation(m_station, "ZPS16 M30", kStationSerial);
        AnswerStation(m_other, "ZPS16 M30", kOtherSerial);
        // Its circle reads another direction for the same sight.
        m_other.Answer(2107, "%R1P,0,2107:0,1.2345678901,1.5");
        m_other.Answer(2108, "%R1P,0,2108:0,1.2345678901,1.5,100.0");
        std::ifstream log(std::string(KV_TEST_DATA_DIR) + "/gnss/DemoNMEA.txt");
        ASSERT_TRUE(log) << "the recorded NMEA log is missing";
        for (std::string line; std::getline(log, line) && m_sentences.size() < 8;) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("$GP", 0) == 0) m_sentences += line + "\r\n";
        }
        ASSERT_FALSE(m_sentences.empty());
        m_streamer = std::jthread([this](std::stop_token stop) { Stream(stop); });
        ::setenv("KV_SERIAL_DEVICES", m_adapters.Root().c_str(), 1);
        ScreenWalk::SetUp();
    }
    void TearDown() override {
        m_streamer.request_stop();
        if (m_streamer.joinable()) m_streamer.join();
        AdapterWalk::TearDown();
    }

    // Both adapters go by their nodes alone: the first is `first`'s, the
    // second `second`'s.
    void PlugByNodes(FakeInstrument& first, FakeInstrument& second) {
        for (const char* node : {"ttyUSB0", "ttyUSB1"}) m_adapters.Pull(node);
        ASSERT_TRUE(m_adapters.AddTerminal("ttyUSB0", first.DevicePath()));
        ASSERT_TRUE(m_adapters.AddTerminal("ttyUSB1", second.DevicePath()));
    }

    // From the main window of a new project: the first port of the list
    // chosen (compared with `portPicture`), connected, the level accepted; a
    // station setup on 1 to 2, both keyed in; measure and store at once
    // chosen; the window closed.
    void ConnectSetUpAndClose(const std::string& portPicture) {
        ASSERT_NO_FATAL_FAILURE(ConnectAndSetUp(portPicture));
        close_window();
        ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    }
    // The same, the window left open in measure and store.
    void ConnectAndSetUp(const std::string& portPicture) {
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kSelectInstrument, "instrument dialog"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kConfigure, "instrument configuration"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMakeModelPort, "make, model and port"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kPortList, "port list"));
        ASSERT_NO_FATAL_FAILURE(tap(box::kPortCom1, portPicture));
        click(box::kMakeConnect);
        ASSERT_NO_FATAL_FAILURE(ExpectRequestOf(m_station, "%R1Q,2003,2003:1", "connected"));
        ASSERT_NO_FATAL_FAILURE(expect_part("links_level", kTitleBar, "level page"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "level accepted"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kModes, "modes"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kStationSetupMode, "backsight method"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "station setup"));
        ASSERT_NO_FATAL_FAILURE(KeyInFromSetup(box::kSetupStation, "1", kvwalk::kStation));
        ASSERT_NO_FATAL_FAILURE(KeyInFromSetup(box::kSetupBacksight, "2", kvwalk::kBacksight));
        ASSERT_NO_FATAL_FAILURE(Retype(box::kSetupHeight, Fixed(kInstrumentHeight, 3)));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kSetupDistance, "setup keyed"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "observe the backsight"));
        ASSERT_NO_FATAL_FAILURE(Measure(box::kMeasure, "backsight result"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kFirstOfThree, "setup accepted"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kModes, "modes of the oriented station"));
        ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMeasureAndStore, "measure and store chosen"));
    }

    // Reconnect tapped: the link asks the device who it is under its
    // Connecting window, for as long as it takes, before it tells what the
    // device answered as (compared with `step`).
    void ReconnectUntilTold(const std::string& step) {
        click(kReconnect);
        ASSERT_NO_FATAL_FAILURE(expect_part("links_adapter_absent", kTitleBar, "a message of the total station"));
        ASSERT_NO_FATAL_FAILURE(expect_screen(step));
    }
    // What a device heard besides the question of who it is.
    static std::string BeyondIdentification(std::string heard) {
        const std::string ask = kWhoAreYou;
        for (size_t at; (at = heard.find(ask)) != std::string::npos;) heard.erase(at, ask.size());
        return heard;
    }
    // The points of the project's table by name.
    std::map<std::string, Xyz> Points() {
        return ReadPointTable(m_projects / kProjectName / (std::string(kProjectName) + ".dbf"));
    }

    FakeInstrument m_receiver{FakeInstrument::Transport::Pty, 12};
    FakeInstrument m_other{FakeInstrument::Transport::Pty, 13};
    kvtest::FakeSerialDevices m_adapters;

private:
    // A few sentences four times a second until the walk ends.
    void Stream(std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock<std::mutex> lock(mutex);
        while (!stop.stop_requested()) {
            m_receiver.Send(m_sentences);
            wake.wait_for(lock, stop, std::chrono::milliseconds(250), [] { return false; });
        }
    }

    std::string m_sentences;
    std::jthread m_streamer;
};

}  // namespace

// Node-only adapters: the station and the receiver swapped between two
// starts, then another instrument of the station's model put on the
// station's node. The receiver hears the question of who it is and nothing
// more, and the surveyor is told which port answers as a receiver; the
// other instrument is told apart by its serial number, its setup question
// has No at hand, and the setup is not lent to it.
TEST_F(UnsureAdapterWalk, SwappedNodesAndAnotherInstrumentOfTheModelNeverLendTheSetup) {
    ASSERT_NO_FATAL_FAILURE(PlugByNodes(m_station, m_receiver));
    ASSERT_NO_FATAL_FAILURE(new_project(kProjectName, kSteps));
    ASSERT_NO_FATAL_FAILURE(ConnectSetUpAndClose("links_node_chosen"));
    EXPECT_NE(Settings().find("\nPort1Device=" + m_adapters.Node("ttyUSB0") + "\n"), std::string::npos) << Settings();
    EXPECT_EQ(m_receiver.Received(), "") << "the receiver's adapter was written to";
    const std::map<std::string, Xyz> before = Points();

    // Swapped: the receiver on the kept node.
    ASSERT_NO_FATAL_FAILURE(PlugByNodes(m_receiver, m_station));
    const size_t stationHeard = m_station.Received().size();
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(expect_part("links_projects_title", kTitleBar, "project manager"));
    ASSERT_NO_FATAL_FAILURE(ReopenAndTakeTheSetup("links_last_setup_offered", "with the nodes swapped"));
    ASSERT_NO_FATAL_FAILURE(ReconnectUntilTold("links_receiver_named"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMessageOk, "told"));
    EXPECT_NE(m_receiver.Received(), "") << "the receiver was never asked who it is";
    EXPECT_EQ(BeyondIdentification(m_receiver.Received()), "") << "the receiver heard more than the question";
    EXPECT_EQ(m_station.Received().size(), stationHeard) << "the station's new node was opened";
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // Another instrument of the model on the kept node: connected, its
    // serial number read, and the setup the station measured not lent to it
    // unless the surveyor says Yes (No is at hand).
    ASSERT_NO_FATAL_FAILURE(PlugByNodes(m_other, m_station));
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(ExpectRequestOf(m_other, "%R1Q,2003,2003:1", "the other instrument connected"));
    ASSERT_NO_FATAL_FAILURE(expect_part("links_level", kTitleBar, "level page of the other instrument"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "level of the other instrument accepted"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kFirstProject, "project chosen"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kOpen, "project files"));
    ASSERT_NO_FATAL_FAILURE(tap(box::kLeft, "links_setup_of_another_serial"));
    // No: the setup is dropped, and the bar measures in no mode, storing
    // nothing.
    ASSERT_NO_FATAL_FAILURE(tap(box::kRight, "links_setup_dropped"));
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    EXPECT_EQ(Points().size(), before.size()) << "a point was stored from the other instrument";
    const std::string raw = ReadText(m_projects / kProjectName / (std::string(kProjectName) + ".raw"));
    EXPECT_EQ(Count(raw, "--setup_instrument,Model: ZPS16 M30, Serial number: " + std::string(kStationSerial) + "\n"), 1)
        << raw;
}

// Two adapters of a make without serial numbers share its one stable name,
// which follows the adapter plugged last. The station gives no serial
// number. A receiver plugged after it takes the name the profile kept: it
// hears the question of who it is and nothing more, and is named. Another
// instrument of the model, also without a serial, takes the name next: it
// cannot be told from the station by what it answers, so the surveyor
// confirms it before its first measurement (No at hand), and it
// measures nothing until then.
TEST_F(UnsureAdapterWalk, AStableNameTwoAdaptersShareIsConfirmedAndNeverWrittenPastTheQuestion) {
    for (FakeInstrument* fake : {&m_station, &m_other}) fake->Silence(5003);
    ASSERT_TRUE(m_adapters.AddTerminal("ttyUSB0", m_station.DevicePath(), kSharedName));
    ASSERT_NO_FATAL_FAILURE(new_project(kProjectName, kSteps));
    ASSERT_NO_FATAL_FAILURE(ConnectSetUpAndClose("links_shared_name_chosen"));
    EXPECT_NE(Settings().find("\nPort1Device=" + m_adapters.StablePath(kSharedName) + "\n"), std::string::npos)
        << Settings();
    const std::map<std::string, Xyz> before = Points();

    // The receiver plugged in: the name leads to it now.
    ASSERT_TRUE(m_adapters.AddTerminalTakingName("ttyUSB1", m_receiver.DevicePath(), kSharedName));
    const size_t stationHeard = m_station.Received().size();
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(expect_part("links_projects_title", kTitleBar, "project manager"));
    ASSERT_NO_FATAL_FAILURE(ReopenAndTakeTheSetup("links_last_setup_offered", "with the receiver on the name"));
    ASSERT_NO_FATAL_FAILURE(ReconnectUntilTold("links_receiver_on_the_name"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMessageOk, "told"));
    EXPECT_NE(m_receiver.Received(), "") << "the receiver was never asked who it is";
    EXPECT_EQ(BeyondIdentification(m_receiver.Received()), "") << "the receiver heard more than the question";
    EXPECT_EQ(m_station.Received().size(), stationHeard) << "the station, by its node, was opened";
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());

    // The receiver out, another instrument of the model in: the name leads
    // to it. Same model, no serial: the setup is offered as ever, and the
    // first measurement asks first.
    m_adapters.Pull("ttyUSB1");
    ASSERT_TRUE(m_adapters.AddTerminalTakingName("ttyUSB1", m_other.DevicePath(), kSharedName));
    ASSERT_NO_FATAL_FAILURE(restart_program());
    ASSERT_NO_FATAL_FAILURE(ExpectRequestOf(m_other, "%R1Q,2003,2003:1", "the other instrument connected"));
    ASSERT_NO_FATAL_FAILURE(expect_part("links_level", kTitleBar, "level page of the other instrument"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "level of the other instrument accepted"));
    ASSERT_NO_FATAL_FAILURE(ReopenAndTakeTheSetup("links_last_setup_offered", "with the other instrument"));
    m_other.ClearRequests();
    ASSERT_NO_FATAL_FAILURE(tap(box::kMeasure, "links_confirm_instrument"));
    ASSERT_NO_FATAL_FAILURE(tap(box::kRight, "links_not_confirmed"));
    // Nothing was sent for the measurement: the instrument heard its status
    // polls alone.
    for (const std::string& request : m_other.Requests())
        EXPECT_EQ(request, "%R1Q,6021,6021:") << "the unconfirmed instrument heard more than its status polls";
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    EXPECT_EQ(Points().size(), before.size()) << "a point was stored from the unconfirmed instrument";
}

// While the program runs, with a station setup in force and measure and
// store chosen, on a node-only adapter. An error reply and a garbled reply
// are told in words. The cable of the polled robot is pulled and put on
// another instrument of the model: the link is lost and taken up by the
// other instrument's answer, which is asked who it is and named; the
// surveyor keeps the setup for it. The model polled for nothing chosen for
// that instrument, then the cable back on the first at once, with no pause:
// the measurement asks first, and No drops the setup. Not one point is
// stored.
TEST_F(UnsureAdapterWalk, TheCableMovedWhileTheProgramRunsIsAskedAboutAndEveryFailureTold) {
    ASSERT_NO_FATAL_FAILURE(PlugByNodes(m_station, m_receiver));
    ASSERT_NO_FATAL_FAILURE(new_project(kProjectName, kSteps));
    ASSERT_NO_FATAL_FAILURE(ConnectAndSetUp("links_node_chosen"));
    const std::map<std::string, Xyz> before = Points();

    // No distance, in the instrument's own words; then bytes that do not
    // read as a reply, after the reply time.
    m_station.Answer(2108, "%R1P,0,2108:1292");
    ASSERT_NO_FATAL_FAILURE(tap(box::kMeasure, "links_no_distance"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMessageOk, "no distance told"));
    m_station.Answer(2108, "%R1P,0,2108:0,0.0,1.5,\x7f\xfe");
    ASSERT_NO_FATAL_FAILURE(tap(box::kMeasure, "links_reply_unreadable"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMessageOk, "unreadable reply told"));
    EXPECT_EQ(Points().size(), before.size()) << "a failed measurement stored a point";

    // The cable pulled: nothing answers, and the loss is told.
    for (int call : {6021, 5004, 5003}) m_station.Silence(call);
    ASSERT_NO_FATAL_FAILURE(expect_screen("links_lost_on_node"));
    // Put on the other instrument: taken up by its answer, which is asked
    // who it is, and the setup is the surveyor's to keep (Yes).
    // Its circle reads 100 degrees more for the same sight.
    AnswerStation(m_station, "ZPS16 M30", kOtherSerial);
    m_station.Answer(2107, "%R1P,0,2107:0,1.7453292520,1.5");
    m_station.Answer(2108, "%R1P,0,2108:0,1.7453292520,1.5,100.0");
    m_station.ClearRequests();
    ASSERT_NO_FATAL_FAILURE(expect_screen("links_other_after_pickup"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kLeft, "setup kept for the other instrument"));

    // The model of the family polled for nothing chosen for the same cable:
    // the instrument that answers is the one the setup is kept for, so the
    // setup stays in force.
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kInstrumentMenu, "instrument menu"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuDown, "instrument menu scrolled"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kMenuInstrument, "instrument dialog while connected"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kConfigure, "instrument configuration while connected"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kMakeModelPort, "make, model and port while connected"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(kModelList, "model list"));
    ASSERT_NO_FATAL_FAILURE(tap(kUnpolledModel, "links_unpolled_model_chosen"));
    m_station.ClearRequests();
    click(box::kMakeConnect);
    ASSERT_NO_FATAL_FAILURE(ExpectRequestOf(m_station, "%R1Q,2003,2003:1", "the unpolled model connected"));
    ASSERT_NO_FATAL_FAILURE(expect_part("links_level", kTitleBar, "level page of the unpolled model"));
    ASSERT_NO_FATAL_FAILURE(tap_and_settle(box::kWhole, "level of the unpolled model accepted"));
    // The instrument's pages give the main window back, measure and store
    // still chosen.
    ASSERT_NO_FATAL_FAILURE(tap(kMenuCancel, "links_unpolled_connected"));
    for (const std::string& request : m_station.Requests())
        EXPECT_NE(request, "%R1Q,6021,6021:") << "the model polled for nothing was polled";

    // Back on the first instrument at once, the port kept: the measurement
    // asks first and sends no measurement; No drops the setup.
    AnswerStation(m_station, "ZPS16 M30", kStationSerial);
    m_station.ClearRequests();
    ASSERT_NO_FATAL_FAILURE(tap(box::kMeasure, "links_station_back_on_the_cable"));
    ASSERT_NO_FATAL_FAILURE(tap(box::kRight, "links_setup_dropped_while_running"));
    for (const std::string& request : m_station.Requests())
        EXPECT_NE(request.rfind("%R1Q,2108,", 0), 0u) << "a measurement went to an instrument not asked about";
    close_window();
    ASSERT_NO_FATAL_FAILURE(expect_exit_code_zero());
    EXPECT_EQ(Points().size(), before.size()) << "a point was stored from another instrument";
    const std::string raw = ReadText(m_projects / kProjectName / (std::string(kProjectName) + ".raw"));
    EXPECT_EQ(Count(raw, "--setup_instrument,Model: ZPS16 M30, Serial number: " + std::string(kOtherSerial) + "\n"), 1)
        << raw;
}
