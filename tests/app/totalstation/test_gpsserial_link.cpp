// The device link over a pseudo-terminal and a loopback socket against the
// scripted fake instrument: framing, the hand-over to the owner, silence,
// overruns, a pulled cable, closing, and writes from several threads.
#include "Eventually.h"
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FakeSerialDevices.h"
#include "FrameCases.h"
#include "LinkFixture.h"
#include "RefusingPort.h"
#include "app/totalstation/T2.h"
#include "core/msgbox.h"
#include "framework/CWinApp.h"
#include "framework/CWnd.h"
#include "framework/TestDriver.h"
#include "framework/winuser.h"
#include "os/serial.h"

using kvtest::FakeInstrument;
using kvtest::LinkFixture;
using Transport = kvtest::FakeInstrument::Transport;

namespace {

int OpenOnPty(CGPSSerial& link) { return link.Open(1, 9600, 8, 1, 0, 0, 0); }

// Opens the link on the device's terminal or connects it to its socket.
int OpenOn(Transport transport, FakeInstrument& device, CGPSSerial& link)
{
    return transport == Transport::Pty ? OpenOnPty(link) : link.ConnectTcp(device.Port(), L"127.0.0.1", 0);
}

using kvtest::Eventually;

}  // namespace

TEST(GPSSerialLink, ReadersCutEveryCaseWholeByteByByteAndInPieces)
{
    std::mt19937 random(39);
    for (int style = 0; style < 3; ++style) {
        for (const kvtest::FrameCase& c : kvtest::FrameCases()) {
            if (c.frames.empty())
                continue;
            FakeInstrument device;
            ASSERT_TRUE(device.Ready());
            LinkFixture f;
            f.link.SetInactivityCheck(0);
            f.link.SetFrameMode(c.mode, 0);
            f.link.SetTerminators(c.terminators);
            ASSERT_EQ(OpenOnPty(f.link), 1);
            if (style == 0) {
                device.Reply(c.bytes);
            } else {
                // Pauses between pieces make the reader see them apart.
                for (size_t at = 0; at < c.bytes.size();) {
                    const size_t n = style == 1 ? 1 : 1 + random() % 7;
                    device.Reply(c.bytes.substr(at, n)).Pause(2);
                    at += n;
                }
            }
            for (const std::string& expected : c.frames)
                EXPECT_EQ(f.Next(), expected) << "mode " << c.mode << ", " << c.name << ", style " << style;
            EXPECT_TRUE(device.WaitScriptDone());
        }
    }
}

TEST(GPSSerialLink, FramesComeInOrderOneSignalEachAndModeOneTakesWholeReads)
{
    for (Transport transport : {Transport::Pty, Transport::Tcp}) {
        FakeInstrument device(transport);
        ASSERT_TRUE(device.Ready());
        LinkFixture f;
        f.link.SetTerminators("\r\n");
        ASSERT_EQ(OpenOn(transport, device, f.link), 1);
        EXPECT_EQ(f.link.IsOpen(), 1);
        device.Reply("$GPGGA,1\r\n$GPGSA,2\r\n$GPRMC,3\r\n");
        EXPECT_EQ(f.Next(), "$GPGGA,1");
        EXPECT_EQ(f.Next(), "$GPGSA,2");
        EXPECT_EQ(f.Next(), "$GPRMC,3");
        // Asked once more than told: nothing, and nothing breaks.
        char buffer[CGPSSerial::kFrameSize + 1] = {'x'};
        int length = -1;
        EXPECT_EQ(f.link.ReadFrame(buffer, &length), 1);
        EXPECT_EQ(length, 0);

        // Mode 1: what one read brought is one frame, whatever it holds.
        f.link.SetFrameMode(1, 0);
        device.Reply("A\rB");
        std::string whole = f.Next();
        while (whole.size() < 3 && whole != "<no frame>")
            whole += f.Next();
        EXPECT_EQ(whole, "A\rB");

        // Commands go out as written.
        EXPECT_EQ(f.link.Write("GET/M/WI11\r\n", 0), 1);
        EXPECT_TRUE(device.WaitReceived("GET/M/WI11\r\n"));
        EXPECT_EQ(f.link.Close(), 1);
        EXPECT_EQ(f.link.IsOpen(), 0);
    }
}

TEST(GPSSerialLink, SilenceIsReportedEachPeriodUntilDataComes)
{
    FakeInstrument device;
    ASSERT_TRUE(device.Ready());
    LinkFixture f;
    const ULONGLONG opened = f.env.Now();
    ASSERT_EQ(OpenOnPty(f.link), 1);
    ASSERT_TRUE(f.env.WaitForWaiter(opened + 4000));
    f.env.Advance(4000);
    EXPECT_EQ(f.Next(), "COM_INACTIVE 4");
    ASSERT_TRUE(f.env.WaitForWaiter(opened + 8000));
    EXPECT_TRUE(f.Quiet());
    f.env.Advance(4000);
    EXPECT_EQ(f.Next(), "COM_INACTIVE 8");

    // Data start the count again: the next report is a period after them.
    device.Reply("$GPZDA\r");
    EXPECT_EQ(f.Next(), "$GPZDA");
    ASSERT_TRUE(f.env.WaitForWaiter(opened + 12000));
    f.env.Advance(4000);
    EXPECT_EQ(f.Next(), "COM_INACTIVE 4");

    // Switched off, silence is nobody's news; switched on again, it is.
    f.link.SetInactivityCheck(0);
    ASSERT_TRUE(f.env.WaitForWaiter(opened + 16000));
    f.env.Advance(20000);
    ASSERT_TRUE(f.env.WaitForWaiter(opened + 36000));
    EXPECT_TRUE(f.Quiet());
    f.link.SetInactivityCheck(1);
    f.env.Advance(4000);
    EXPECT_EQ(f.Next(), "COM_INACTIVE 4");
}

TEST(GPSSerialLink, FramesAreBoundedOnEveryByte)
{
    FakeInstrument device;
    ASSERT_TRUE(device.Ready());
    LinkFixture f;
    f.link.SetInactivityCheck(0);
    ASSERT_EQ(OpenOnPty(f.link), 1);
    const std::string longest(CGPSSerial::kFrameSize - 1, 'a');
    device.Reply(longest + "\r");
    EXPECT_EQ(f.Next(), longest);
    // 2500 bytes in one go: dropped as an overrun at 2000, never past the
    // buffer; the rest of the line comes as the frame it is.
    device.Reply(std::string(2500, 'b') + "\rOK\r");
    EXPECT_EQ(f.Next(), "COM_OVERRUN_MESSAGE");
    EXPECT_EQ(f.Next(), std::string(500, 'b'));
    EXPECT_EQ(f.Next(), "OK");
    // Mode 4 keeps every byte: a binary stream without terminator.
    f.link.SetFrameMode(4, 0);
    device.Reply(std::string(4100, '\x01'));
    EXPECT_EQ(f.Next(), "COM_OVERRUN_MESSAGE");
    EXPECT_EQ(f.Next(), "COM_OVERRUN_MESSAGE");
}

TEST(GPSSerialLink, APulledCableIsADeadPort)
{
    FakeInstrument device;
    ASSERT_TRUE(device.Ready());
    LinkFixture f;
    f.link.SetInactivityCheck(0);
    ASSERT_EQ(OpenOnPty(f.link), 1);
    // A terminal that hangs up drops what its other end has not read:
    // the cable is pulled once the first sentence is through.
    device.Reply("$GPGGA,1\r$GPGGA,").Hold("pull").HangUp();
    EXPECT_EQ(f.Next(), "$GPGGA,1");
    device.Release("pull");
    EXPECT_EQ(f.Next(), "COM_DEAD");
    EXPECT_EQ(f.link.Write("x", 1), 0);
    EXPECT_EQ(f.link.Close(), 1);
}

namespace {

// A loopback listener the test starts and stops, on the same port each time.
class Listener {
public:
    Listener()
    {
        Listen();
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (m_fd >= 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        Stop();
        if (m_peer >= 0)
            ::close(m_peer);
    }
    int Port() const { return m_port; }
    bool Listen()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               ::listen(m_fd, 4) == 0;
    }
    void Stop()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // The next connection (real time, bounded).
    bool Accept()
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, kvtest::kGenerousMs) != 1)
            return false;
        if (m_peer >= 0)
            ::close(m_peer);
        m_peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        return m_peer >= 0;
    }
    bool Send(const char* text) { return ::send(m_peer, text, std::strlen(text), MSG_NOSIGNAL) > 0; }
    void HangUp()
    {
        ::close(m_peer);
        m_peer = -1;
    }

private:
    int m_fd = -1, m_peer = -1, m_port = 0;
};

}  // namespace

// The instrument's own service on the local link (or any TCP peer) going away
// is a lost link like a pulled cable: "COM_DEAD" once, nothing more while
// nobody listens, and once the service listens again the link connects to it
// by itself and reads and writes as before.
TEST(GPSSerialLink, AClosedSocketIsALostLinkToldOnceAndConnectedAgainWhenItsPeerListens)
{
    Listener peer;
    ASSERT_GT(peer.Port(), 0);
    LinkFixture f;
    f.link.SetInactivityCheck(0);
    ASSERT_EQ(f.link.ConnectTcp(peer.Port(), L"127.0.0.1", 0), 1);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(peer.Send("%R1P,0,0:0\r"));
    EXPECT_EQ(f.Next(), "%R1P,0,0:0");

    const ULONGLONG lost = f.env.Now();
    peer.Stop();
    peer.HangUp();
    EXPECT_EQ(f.Next(), "COM_DEAD");
    EXPECT_EQ(f.link.Write("x", 1), 0) << "nothing is written to a peer that is gone";
    EXPECT_EQ(f.link.IsAwaitingDevice(), 1);
    EXPECT_EQ(f.link.CanReachDevice(), 0);
    // Nobody listens: a look finds nothing and says nothing more.
    ASSERT_TRUE(f.env.WaitForWaiter(lost + 1000));
    f.env.Advance(1000);
    ASSERT_TRUE(f.env.WaitForWaiter(lost + 2000));
    EXPECT_TRUE(f.Quiet());

    ASSERT_TRUE(peer.Listen());
    EXPECT_EQ(f.link.CanReachDevice(), 1);
    ASSERT_TRUE(peer.Accept()) << "the probe's own connection";
    f.env.Advance(1000);
    ASSERT_TRUE(peer.Accept()) << "the link connects again by itself";
    ASSERT_TRUE(peer.Send("%R1P,0,0:1\r"));
    EXPECT_EQ(f.Next(), "%R1P,0,0:1");
    EXPECT_EQ(f.link.IsAwaitingDevice(), 0);
    EXPECT_EQ(f.link.Write("y", 1), 1);
    EXPECT_EQ(f.link.Close(), 1);
}

// Whatever ends the device (its other side closing, its node vanishing with
// it), the owner hears "COM_DEAD" once; the link then looks for the device
// every second of its clock and, once it is back under the same name, reads
// and writes it again with the same settings.
TEST(GPSSerialLink, ALostDeviceIsToldOnceAndTakenUpAgainWhenItComesBack)
{
    struct Case {
        const char* what;
        bool removeNode;  // the node goes too (a cable pulled), else only the other side closes
    };
    for (const Case& c : {Case{"other side closed", false}, Case{"device removed", true}}) {
        SCOPED_TRACE(c.what);
        kvtest::FakeSerialDevices devices;
        ASSERT_GE(devices.Add("ttyUSB0", "usb-Fake_Receiver-if00"), 0);
        kv::os::set_device_root(devices.Root());
        {
            LinkFixture f;
            f.link.SetInactivityCheck(0);
            ASSERT_EQ(f.link.Open(1, 9600, 8, 1, 0, 0, 0), 1);
            ASSERT_EQ(::write(devices.Master("ttyUSB0"), "$GPGGA,1\r", 9), 9);
            EXPECT_EQ(f.Next(), "$GPGGA,1");

            const ULONGLONG lost = f.env.Now();
            if (c.removeNode) {
                devices.Pull("ttyUSB0");
            } else {
                devices.HangUp("ttyUSB0");
            }
            EXPECT_EQ(f.Next(), "COM_DEAD");
            EXPECT_EQ(f.link.Write("x", 1), 0) << "nothing is written into a lost port";
            // Not back yet: a look finds nothing and says nothing more.
            ASSERT_TRUE(f.env.WaitForWaiter(lost + 1000));
            f.env.Advance(1000);
            ASSERT_TRUE(f.env.WaitForWaiter(lost + 2000));
            EXPECT_TRUE(f.Quiet());

            const int back = devices.PutBack("ttyUSB0");
            ASSERT_GE(back, 0);
            f.env.Advance(1000);
            // Open again, it reads: it waits for data up to its silence
            // period (4 s, the check being off) from now.
            ASSERT_TRUE(f.env.WaitForWaiter(lost + 2000 + 4000));
            ASSERT_EQ(::write(back, "$GPGGA,2\r", 9), 9);
            EXPECT_EQ(f.Next(), "$GPGGA,2");
            EXPECT_EQ(f.link.Write("y", 1), 1);
            char got = 0;
            EXPECT_TRUE(Eventually([&] { return ::read(back, &got, 1) == 1; }));
            EXPECT_EQ(got, 'y');
            EXPECT_EQ(f.link.Close(), 1);
        }
        kv::os::set_device_root("");
    }
}

// Two USB adapters, the instrument's first in the order (COM1) and a
// receiver's (COM2). The instrument's pulled, its number would go to the
// receiver's adapter if ports were only numbered by the devices present: the
// link keeps its port bound to its own adapter's stable name, never opens the
// other one, and asks its instrument once the adapter is back, every second
// until the owner heard the answer. The receiver's adapter pulled leaves the
// link alone.
TEST(GPSSerialLink, ALostLinkWaitsForItsOwnAdapterAndAsksItsInstrumentWhenItIsBack)
{
    const std::string stationName = "usb-Fake_A_Station_FT1-if00";
    const std::string receiverName = "usb-Fake_B_Receiver_FT2-if00";
    const std::string query = "%R1Q,5004,5004:\r\n";
    kvtest::FakeSerialDevices devices;
    ASSERT_GE(devices.Add("ttyUSB0", stationName), 0);
    const int receiver = devices.Add("ttyUSB1", receiverName);
    ASSERT_GE(receiver, 0);
    kv::os::set_device_root(devices.Root());
    ASSERT_EQ(kv::os::com_device(1), devices.StablePath(stationName));
    ASSERT_EQ(kv::os::com_device(2), devices.StablePath(receiverName));
    // What reached a device's side so far (its side is non-blocking).
    auto drain = [](int fd) {
        std::string got;
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            got.append(buffer, static_cast<size_t>(n));
        return got;
    };
    auto waitFor = [&](int fd, const std::string& what) {
        std::string got;
        const bool seen = Eventually([&] {
            got += drain(fd);
            return got.find(what) != std::string::npos;
        });
        return seen ? got : "<not seen: " + got + ">";
    };
    {
        LinkFixture f;
        f.link.SetInactivityCheck(0);
        f.link.SetWakeQuery(query);
        ASSERT_EQ(f.link.Open(1, 9600, 8, 1, 0, 0, 0), 1);
        EXPECT_EQ(f.link.GetDevicePath(), devices.StablePath(stationName));
        ASSERT_EQ(::write(devices.Master("ttyUSB0"), "%R1P,0,0:0\r", 11), 11);
        EXPECT_EQ(f.Next(), "%R1P,0,0:0");
        EXPECT_EQ(drain(devices.Master("ttyUSB0")), "") << "an open link asks nothing";

        const ULONGLONG lost = f.env.Now();
        devices.Pull("ttyUSB0");
        EXPECT_EQ(f.Next(), "COM_DEAD");
        // The numbers stay: COM1 is the station's adapter, away; the
        // receiver's stays COM2.
        EXPECT_EQ(kv::os::com_device(1), devices.StablePath(stationName));
        EXPECT_EQ(kv::os::com_device_label(1), "");
        EXPECT_EQ(kv::os::com_device(2), devices.StablePath(receiverName));
        for (ULONGLONG look = 1; look <= 3; ++look) {
            ASSERT_TRUE(f.env.WaitForWaiter(lost + look * 1000));
            f.env.Advance(1000);
        }
        ASSERT_TRUE(f.env.WaitForWaiter(lost + 4000));
        EXPECT_EQ(f.link.IsAwaitingDevice(), 1);
        EXPECT_EQ(f.link.CanReachDevice(), 0);
        EXPECT_EQ(drain(receiver), "") << "the receiver's adapter is never talked to";
        EXPECT_TRUE(f.Quiet());

        // Back: opened by its own name and asked at once, then every second
        // while it does not answer.
        const int back = devices.PutBack("ttyUSB0");
        ASSERT_GE(back, 0);
        EXPECT_EQ(f.link.CanReachDevice(), 1);
        f.env.Advance(1000);
        EXPECT_EQ(waitFor(back, query), query);
        const ULONGLONG asked = f.env.Now();
        ASSERT_TRUE(f.env.WaitForWaiter(asked + CGPSSerial::kAskAgainMs));
        f.env.Advance(CGPSSerial::kAskAgainMs);
        EXPECT_EQ(waitFor(back, query), query);
        ASSERT_TRUE(f.env.WaitForWaiter(asked + 2 * CGPSSerial::kAskAgainMs));
        ASSERT_EQ(::write(back, "%R1P,0,5004:0,\"ZPS16\"\r", 23), 23);
        EXPECT_EQ(f.Next(), "%R1P,0,5004:0,\"ZPS16\"");
        // Heard: no more questions. The reader next looks a silence period
        // (4 s, the check being off) after it took up its wait, which it
        // did before or after the clock moved past the next question's time,
        // as its thread ran.
        f.link.AnswerHeard();
        const ULONGLONG heard = f.env.Now();
        f.env.Advance(CGPSSerial::kAskAgainMs);
        ASSERT_TRUE(f.env.WaitForWaiterBetween(heard + 4000, f.env.Now() + 4000));
        EXPECT_EQ(drain(back), "");
        EXPECT_EQ(f.link.IsAwaitingDevice(), 0);

        // The receiver's adapter pulled: the link goes on with its own.
        devices.Pull("ttyUSB1");
        EXPECT_EQ(f.link.Write("z", 1), 1);
        EXPECT_EQ(waitFor(back, "z"), "z");
        EXPECT_TRUE(f.Quiet());
        EXPECT_EQ(f.link.Close(), 1);
    }
    // Closed, the port is no longer held.
    EXPECT_EQ(kv::os::held_com_device(1), "");
    kv::os::set_device_root("");
}

// A profile's port record across restarts (a fresh link each time), as
// adapters are plugged before the start: it opens the device it kept
// whatever number the order gives it now, never the device that took its
// number, and says which device is missing and what its number names now.
// A record from an older file (only a number) opens its number's device
// and keeps it from then on.
TEST(GPSSerialLink, APortRecordOpensItsKeptDeviceWhateverItsNumberAndNothingWhenItIsAway)
{
    const std::string stationName = "usb-FTDI_FT232R_USB_UART_AB0WALK2-if00-port0";
    // One make, the next serial number down: first in the order.
    const std::string extraName = "usb-FTDI_FT232R_USB_UART_AB0WALK1-if00-port0";
    kvtest::FakeSerialDevices devices;
    ASSERT_GE(devices.Add("ttyUSB0", stationName), 0);
    kv::os::set_device_root(devices.Root());
    auto drain = [](int fd) {
        std::string got;
        char buffer[256];
        ssize_t n = 0;
        while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
            got.append(buffer, static_cast<size_t>(n));
        return got;
    };
    // One start: the record's port opened on a fresh link, "x" written, and
    // the instrument taken to have answered.
    struct Start {
        int result = 0;
        bool learned = false;
    };
    auto start = [&](PortSettings& record) {
        Start s;
        LinkFixture f;
        f.link.SetInactivityCheck(0);
        s.result = record.OpenSerial(f.link, 9600, 8, 1, 0, 0, 0);
        if (s.result == CGPSSerial::kOpened) {
            EXPECT_EQ(f.link.Write("x", 1), 1);
            s.learned = record.KeepDevice(f.link);
        }
        EXPECT_EQ(f.link.Close(), 1);
        return s;
    };

    // The first connection of a record that keeps only its number.
    PortSettings record;
    record.m_port = 1;
    Start s = start(record);
    ASSERT_EQ(s.result, CGPSSerial::kOpened);
    EXPECT_TRUE(s.learned);
    EXPECT_EQ(record.m_device, CString::FromUtf8(devices.StablePath(stationName)));
    EXPECT_TRUE(Eventually([&] { return drain(devices.Master("ttyUSB0")) == "x"; }));

    // One more adapter at the next start, first in the order: the station's
    // adapter is COM2 now, and the record follows it there.
    ASSERT_GE(devices.Add("ttyUSB1", extraName), 0);
    ASSERT_EQ(kv::os::com_device(1), devices.StablePath(extraName));
    EXPECT_EQ(record.PortNow(), 2);
    EXPECT_EQ(record.IsDeviceAbsent(), 0);
    s = start(record);
    ASSERT_EQ(s.result, CGPSSerial::kOpened);
    EXPECT_FALSE(s.learned);
    EXPECT_EQ(record.m_port, 2);
    EXPECT_TRUE(Eventually([&] { return drain(devices.Master("ttyUSB0")) == "x"; }));
    EXPECT_EQ(drain(devices.Master("ttyUSB1")), "") << "the adapter that took COM1 was talked to";

    // One fewer: the station's adapter is not plugged in. Nothing opens,
    // whether its number names the other adapter now (COM1) or nothing.
    devices.Pull("ttyUSB0");
    for (const int number : {1, 2}) {
        SCOPED_TRACE("kept as COM" + std::to_string(number));
        record.m_port = number;
        EXPECT_EQ(record.IsDeviceAbsent(), 1);
        EXPECT_EQ(record.PortNow(), number);
        s = start(record);
        EXPECT_EQ(s.result, CGPSSerial::kDeviceAbsent);
        EXPECT_FALSE(s.learned);
        EXPECT_EQ(record.m_device, CString::FromUtf8(devices.StablePath(stationName)));
        EXPECT_EQ(kv::os::held_com_device(number), "");
    }
    EXPECT_EQ(drain(devices.Master("ttyUSB1")), "") << "the adapter that took COM1 was talked to";

    // The surveyor picks COM1 for the profile: the device it names now is
    // the one kept, and opened.
    record.SetPort(1);
    EXPECT_EQ(record.m_device, CString::FromUtf8(devices.StablePath(extraName)));
    s = start(record);
    ASSERT_EQ(s.result, CGPSSerial::kOpened);
    EXPECT_FALSE(s.learned);
    EXPECT_TRUE(Eventually([&] { return drain(devices.Master("ttyUSB1")) == "x"; }));
    // A port with no device keeps none; the local link and Bluetooth none.
    for (int port : {5, 0, -1}) {
        record.SetPort(port);
        EXPECT_EQ(record.m_port, port);
        EXPECT_EQ(record.m_device, L"") << port;
    }
    kv::os::set_device_root("");
}

TEST(GPSSerialLink, CloseEndsTheReaderWhileTheOwnerNeverTakesAFrame)
{
    for (Transport transport : {Transport::Pty, Transport::Tcp}) {
        FakeInstrument device(transport);
        ASSERT_TRUE(device.Ready());
        LinkFixture f;
        ASSERT_EQ(OpenOn(transport, device, f.link), 1);
        device.Reply("A\rB\rC\r");
        // Told, never taken: the reader waits for the owner on a clock that
        // never moves; only Close can end that wait.
        ASSERT_EQ(::WaitForSingleObject(f.ready, kvtest::kGenerousMs), WAIT_OBJECT_0);
        EXPECT_EQ(f.link.Close(), 1);
        EXPECT_EQ(f.link.IsOpen(), 0);
        char buffer[CGPSSerial::kFrameSize + 1] = {'u', 0};
        EXPECT_EQ(f.link.ReadFrame(buffer, nullptr), 0);
        EXPECT_EQ(buffer[0], 'u') << "a closed link leaves the buffer alone";
    }
}

TEST(GPSSerialLink, AnOwnerThatStallsIsBeepedAtAndNothingIsOverwritten)
{
    kv::msgbox::clear();
    FakeInstrument device;
    ASSERT_TRUE(device.Ready());
    LinkFixture f;
    f.link.SetInactivityCheck(0);
    const ULONGLONG start = f.env.Now();
    ASSERT_EQ(OpenOnPty(f.link), 1);
    const int sent = CGPSSerial::kMaxQueuedFrames + 8;
    std::string lines;
    for (int i = 1; i <= sent; ++i)
        lines += "L" + std::to_string(i) + "\r";
    device.Reply(lines);
    ASSERT_EQ(::WaitForSingleObject(f.ready, kvtest::kGenerousMs), WAIT_OBJECT_0);
    ASSERT_TRUE(f.env.WaitForWaiter(start + CGPSSerial::kAcknowledgeSeconds * 1000));
    f.env.Advance(CGPSSerial::kAcknowledgeSeconds * 1000);
    ASSERT_TRUE(f.env.WaitForWaiter(start + CGPSSerial::kAcknowledgeSeconds * 1000 + 200));
    f.env.Advance(3000);
    ASSERT_TRUE(Eventually([&] { return f.link.GetDroppedFrames() == 8; }));
    EXPECT_EQ(kv::msgbox::beeps().size(), 15u);
    // The owner is back: every frame the queue held, in order.
    char buffer[CGPSSerial::kFrameSize + 1];
    int length = 0;
    ASSERT_EQ(f.link.ReadFrame(buffer, &length), 1);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "L1");
    for (int i = 2; i <= CGPSSerial::kMaxQueuedFrames; ++i)
        EXPECT_EQ(f.Next(), "L" + std::to_string(i));
    EXPECT_TRUE(f.Quiet());
    kv::msgbox::clear();
}

TEST(GPSSerialLink, WritesFromTwoThreadsNeverInterleave)
{
    for (Transport transport : {Transport::Pty, Transport::Tcp}) {
        FakeInstrument device(transport);
        ASSERT_TRUE(device.Ready());
        LinkFixture f;
        ASSERT_EQ(OpenOn(transport, device, f.link), 1);
        constexpr int kWrites = 200;
        const std::string a = std::string(300, 'a') + "\n";
        const std::string b = std::string(300, 'b') + "\n";
        {
            std::jthread first([&] {
                for (int i = 0; i < kWrites; ++i)
                    f.link.Write(a.c_str(), static_cast<int>(a.size()));
            });
            std::jthread second([&] {
                for (int i = 0; i < kWrites; ++i)
                    f.link.Write(b.c_str(), static_cast<int>(b.size()));
            });
        }
        ASSERT_TRUE(Eventually([&] { return device.Received().size() >= 2 * kWrites * a.size(); }));
        const std::vector<std::string> lines = device.Requests();
        ASSERT_EQ(lines.size(), static_cast<size_t>(2 * kWrites));
        int as = 0;
        for (const std::string& line : lines) {
            EXPECT_TRUE(line == a.substr(0, 300) || line == b.substr(0, 300)) << line.substr(0, 40);
            as += line[0] == 'a';
        }
        EXPECT_EQ(as, kWrites);
    }
}

TEST(GPSSerialLink, ClosedLinksRefuseAndOpenLinksCheckTheirState)
{
    LinkFixture f;
    EXPECT_EQ(f.link.Close(), 1) << "never opened";
    EXPECT_EQ(f.link.Write("x", 0), 0);
    // COM1 names no device: none of the machine's own serial ports either,
    // whoever runs the test.
    kvtest::FakeSerialDevices none;
    kv::os::set_device_root(none.Root());
    kv::os::set_com_device(1, "");
    EXPECT_EQ(OpenOnPty(f.link), CGPSSerial::kCannotOpen);
    kv::os::set_device_root("");
    EXPECT_EQ(f.link.Reconfigure(19200, 8, 1, 0), 0);

    FakeInstrument device;
    ASSERT_TRUE(device.Ready());
    ASSERT_EQ(OpenOnPty(f.link), 1);
    EXPECT_EQ(OpenOnPty(f.link), CGPSSerial::kCannotOpen) << "one connection at a time";
    EXPECT_EQ(f.link.StartReplay(L"/nonexistent", 0), 0);
    EXPECT_EQ(f.link.Reconfigure(19200, 7, 2, 2), 1);
    EXPECT_EQ(f.link.SetFrameMode(4, 0), 1);
    // Length 0: the text up to its zero byte; an empty text writes nothing.
    EXPECT_EQ(f.link.Write("AB\0CD", 0), 1);
    EXPECT_EQ(f.link.Write("", 0), 0);
    f.link.SetBreak(1);
    f.link.SetBreak(0);
    EXPECT_TRUE(device.WaitReceived("AB"));
    EXPECT_EQ(f.link.Close(), 1);
    EXPECT_EQ(device.Received(), "AB");

    // A socket nobody listens on.
    FakeInstrument listener(Transport::Tcp);
    ASSERT_TRUE(listener.Ready());
    const int port = listener.Port();
    {
        FakeInstrument gone(Transport::Tcp);
        EXPECT_EQ(f.link.ConnectTcp(gone.Port(), L"not an address", 0), 0);
    }
    EXPECT_EQ(f.link.ConnectTcp(port, L"127.0.0.1", 0), 1);
    EXPECT_EQ(f.link.ConnectTcp(port, L"127.0.0.1", 0), 0) << "already connected";
}

TEST(GPSSerialLink, TheAuxiliarySocketSendsAndTheProbeFindsTheReceiver)
{
    FakeInstrument receiver(Transport::Tcp);
    ASSERT_TRUE(receiver.Ready());
    LinkFixture f;
    EXPECT_EQ(f.link.SendAuxSocket("x", 1), 0);
    ASSERT_EQ(f.link.ConnectAuxSocket(L"127.0.0.1", receiver.Port()), 1);
    EXPECT_EQ(f.link.SendAuxSocket("$PASHS,NME,ALL,A,OFF\r\n", 0), 1);
    EXPECT_TRUE(receiver.WaitReceived("$PASHS,NME,ALL,A,OFF\r\n"));
    f.link.CloseAuxSocket();
    EXPECT_EQ(f.link.SendAuxSocket("x", 1), 0);

    f.link.SetAuxProbeAddress(L"127.0.0.1", receiver.Port());
    EXPECT_EQ(f.link.ProbeAuxSocket(), 1);
    EXPECT_EQ(f.link.GetAuxProbeResult(), 1);
    kvtest::RefusingPort closed;
    f.link.SetAuxProbeAddress(L"127.0.0.1", closed.Port());
    EXPECT_EQ(f.link.ProbeAuxSocket(), 0);
    EXPECT_EQ(f.link.GetAuxProbeResult(), 0);
}

// Which frames tell a device of another kind: a receiver's sentences whose
// checksum holds (computed here from NMEA 0183's XOR rule), never an
// instrument's reply, a damaged sentence or a cut one.
TEST(GPSSerialLink, OnlyWholeNmeaSentencesTellAReceiver)
{
    auto sentence = [](const std::string& body) {
        unsigned char x = 0;
        for (unsigned char c : body)
            x ^= c;
        char sum[4];
        std::snprintf(sum, sizeof sum, "%02X", x);
        return "$" + body + "*" + sum;
    };
    const std::string gga = "GNGGA,000659.00,3541.1493,N,13945.3994,E,4,29,0.69,40.1,M,36.7,M,1.0,0031";
    const struct {
        std::string frame;
        int kind;
    } cases[] = {
        {sentence(gga), CGPSSerial::kGnssReceiver},
        {sentence(gga) + "\r\n", CGPSSerial::kGnssReceiver},
        {sentence("PASHR,VEC,1,2,3"), CGPSSerial::kGnssReceiver},
        {sentence(gga).substr(0, 40), CGPSSerial::kNotForeign},
        {"$" + gga + "*00", CGPSSerial::kNotForeign},
        {"$" + gga, CGPSSerial::kNotForeign},
        {"%R1P,0,5004:0,\"TS-TS\"", CGPSSerial::kNotForeign},
        {"%R1P,0,5003:0,654321", CGPSSerial::kNotForeign},
        {"$GP*00", CGPSSerial::kNotForeign},
        {"", CGPSSerial::kNotForeign},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGPSSerial::ClassifyForeign(c.frame.data(), static_cast<int>(c.frame.size())), c.kind) << c.frame;
}

// A link whose owner expects its instrument on a node-only adapter: until
// the device answers as the instrument, only the question of who it is goes
// out; a device that answers in NMEA sentences is named as a receiver and
// hears nothing more, not even the question; one that answers as the
// instrument takes every command.
TEST(GPSSerialLink, ADeviceNotHeardAsTheInstrumentHearsOnlyTheQuestionOfWhoItIs)
{
    const std::string who = "%R1Q,5004,5004:\r\n";
    const std::string command = "%R1Q,2024,2024:0\r\n";
    kvtest::FakeSerialDevices devices;
    const int device = devices.Add("ttyUSB0");
    ASSERT_GE(device, 0);
    kv::os::set_device_root(devices.Root());
    auto drain = [](int fd) {
        std::string got;
        char buffer[256];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            got.append(buffer, static_cast<size_t>(n));
        return got;
    };
    auto waitFor = [&](const std::string& what) {
        std::string got;
        Eventually([&] {
            got += drain(device);
            return got.find(what) != std::string::npos;
        });
        return got;
    };
    for (const bool receiver : {true, false}) {
        SCOPED_TRACE(receiver ? "a receiver on the port" : "the instrument on the port");
        LinkFixture f;
        f.link.SetInactivityCheck(0);
        ASSERT_EQ(f.link.Open(1, 9600, 8, 1, 0, 0, 0), 1);
        f.link.ExpectInstrument({who});
        EXPECT_EQ(f.link.IsUnheard(), 1);
        EXPECT_EQ(f.link.Write(command.data(), static_cast<int>(command.size())), 0) << "a command before the answer";
        EXPECT_EQ(f.link.Write(who.data(), static_cast<int>(who.size())), 1);
        EXPECT_EQ(waitFor(who), who) << "only the question reached the device";
        const std::string answer =
            receiver ? "$GNGSA,A,3,05,13,15,,,,,,,,,,1.32,0.69,1.12*12\r\n" : "%R1P,0,5004:0,\"TS-TS\"\r\n";
        ASSERT_EQ(::write(device, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
        std::string frame = answer.substr(0, answer.size() - 2);
        EXPECT_EQ(f.Next(), frame);
        if (receiver) {
            EXPECT_EQ(f.link.GetForeignKind(), CGPSSerial::kGnssReceiver);
            EXPECT_EQ(f.link.DescribePort(), CString(L"COM1 (ttyUSB0)"));
            EXPECT_EQ(f.link.Write(who.data(), static_cast<int>(who.size())), 0) << "not even the question again";
            EXPECT_EQ(f.link.Write(command.data(), static_cast<int>(command.size())), 0);
        } else {
            // The owner's parser took the answer as its instrument's.
            EXPECT_EQ(f.link.GetForeignKind(), CGPSSerial::kNotForeign);
            f.link.TakeAsInstrument();
            EXPECT_EQ(f.link.IsUnheard(), 0);
            EXPECT_EQ(f.link.Write(command.data(), static_cast<int>(command.size())), 1);
            EXPECT_EQ(waitFor(command), command);
        }
        EXPECT_EQ(drain(device), "") << "nothing else reached the device";
        EXPECT_EQ(f.link.Close(), 1);
        // Closed, the guard is off for the next owner.
        EXPECT_EQ(f.link.IsUnheard(), 0);
    }
    kv::os::set_device_root("");
}
