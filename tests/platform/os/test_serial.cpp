#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <filesystem>
#include <fstream>
#include <vector>

#include "FakeSerialDevices.h"
#include "core/sync.h"
#include "os/serial.h"

namespace {

using Clock = std::chrono::steady_clock;
// How long a wait for something that will happen may take; only a broken
// build ever waits this long.
constexpr auto kGenerous = std::chrono::seconds(60);

// A pseudo-terminal pair: the program opens "COM7:" (the terminal side), the
// test plays the instrument on the master side.
class SerialTest : public ::testing::Test {
protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        kv::os::set_com_device(7, ptsname(master));
        port = CreateFile(L"COM7:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
    }
    void TearDown() override {
        if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
        if (master >= 0) close(master);
        kv::os::set_com_device(7, "");
    }
    void instrument_sends(const std::string& bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the program sent, waiting (generously: a loaded machine is slow)
    // for `count` bytes.
    std::string instrument_receives(size_t count) {
        std::string got;
        const auto end = Clock::now() + kGenerous;
        while (got.size() < count && Clock::now() < end) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) == 1) {
                char buf[256];
                const ssize_t n = read(master, buf, sizeof buf);
                if (n > 0) got.append(buf, static_cast<size_t>(n));
            }
        }
        return got;
    }
    void set_timeouts(DWORD interval, DWORD multiplier, DWORD constant) {
        COMMTIMEOUTS t{interval, multiplier, constant, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(port, &t));
    }
    // Waits (generously) until the port has `count` bytes queued.
    void wait_queued(DWORD count) {
        COMSTAT stat{};
        const auto end = Clock::now() + kGenerous;
        while (Clock::now() < end) {
            DWORD errors = 1;
            ASSERT_TRUE(ClearCommError(port, &errors, &stat));
            EXPECT_EQ(errors, 0u);
            if (stat.cbInQue >= count) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "only " << stat.cbInQue << " bytes arrived";
    }

    int master = -1;
    HANDLE port = INVALID_HANDLE_VALUE;
};

TEST_F(SerialTest, BytesTravelBothWays) {
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(port, "MEASURE\r", 8, &n, nullptr));
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(instrument_receives(8), "MEASURE\r");

    // Binary bytes pass unchanged (raw line: no CR/LF translation, no echo).
    const std::string reply("\x02OK\r\n\x00\xff\x11\x13\x03", 10);
    instrument_sends(reply);
    set_timeouts(0, 0, 60000);  // returns once the ten bytes are in
    char buf[32] = {0};
    ASSERT_TRUE(ReadFile(port, buf, 10, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), reply);
}

TEST_F(SerialTest, ReadsHonourTheTimeouts) {
    char buf[64];
    DWORD n = 99;
    // Return at once with what has arrived (the device link's setting).
    set_timeouts(MAXDWORD, 0, 0);
    ASSERT_TRUE(ReadFile(port, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);
    instrument_sends("abc");
    wait_queued(3);
    ASSERT_TRUE(ReadFile(port, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "abc");

    // A total time-out with nothing arriving: an empty, successful read after it.
    set_timeouts(0, 0, 200);
    auto start = Clock::now();
    ASSERT_TRUE(ReadFile(port, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(190));

    // The interval time-out ends a read once bytes stop coming.
    instrument_sends("12345");
    wait_queued(5);
    set_timeouts(50, 0, 0);
    ASSERT_TRUE(ReadFile(port, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "12345");

    // Wait for the first byte only (which comes long before the time-out).
    set_timeouts(MAXDWORD, MAXDWORD, 60000);
    {
        std::jthread later([this] { instrument_sends("Z"); });
        EXPECT_TRUE(ReadFile(port, buf, sizeof buf, &n, nullptr));
    }
    EXPECT_EQ(std::string(buf, n), "Z");

    // Purged input is gone.
    instrument_sends("stale");
    wait_queued(5);
    ASSERT_TRUE(PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR));
    set_timeouts(MAXDWORD, 0, 0);
    ASSERT_TRUE(ReadFile(port, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);
}

TEST_F(SerialTest, AWriteTheInstrumentDoesNotTakeEndsAtItsTimeout) {
    COMMTIMEOUTS t{MAXDWORD, 0, 0, 0, 300};
    ASSERT_TRUE(SetCommTimeouts(port, &t));
    const std::string block(1 << 20, 'x');  // far more than the terminal buffers
    DWORD n = 0;
    const auto start = Clock::now();
    EXPECT_TRUE(WriteFile(port, block.data(), static_cast<DWORD>(block.size()), &n, nullptr));
    EXPECT_LT(n, block.size());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(290));
}

TEST_F(SerialTest, ClosingOrLosingTheDeviceEndsAWaitingRead) {
    set_timeouts(0, 0, 0);  // wait without a time-out
    BOOL result = TRUE;
    DWORD error = 0;
    std::jthread reader([&] {
        char buf[16];
        DWORD n = 0;
        result = ReadFile(port, buf, sizeof buf, &n, nullptr);
        error = GetLastError();
    });
    if (!CloseHandle(port)) {
        ADD_FAILURE() << "the port did not close";
        close(master);  // the hang-up ends the read, so the reader comes back
        master = -1;
    }
    reader.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(port));
    port = INVALID_HANDLE_VALUE;

    // The instrument side going away ends a read too (the reader then stops).
    port = CreateFile(L"COM7:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    set_timeouts(0, 0, 0);
    std::jthread reader2([&] {
        char buf[16];
        DWORD n = 0;
        result = ReadFile(port, buf, sizeof buf, &n, nullptr);
        error = GetLastError();
    });
    close(master);
    master = -1;
    reader2.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SerialTest, LineSettingsAreAppliedAndReportedBack) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    ASSERT_TRUE(GetCommState(port, &dcb));
    EXPECT_EQ(dcb.ByteSize, 8);
    const struct {
        DWORD baud;
        BYTE bits, parity, stop;
        bool twoStop;
        speed_t speed;
    } cases[] = {
        {9600, 8, NOPARITY, ONESTOPBIT, false, B9600},
        {115200, 7, EVENPARITY, TWOSTOPBITS, true, B115200},
        {1200, 8, ODDPARITY, ONESTOPBIT, false, B1200},
    };
    for (const auto& c : cases) {
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.bits;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stop;
        dcb.fBinary = 1;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        ASSERT_TRUE(SetCommState(port, &dcb)) << c.baud;
        DCB back{};
        ASSERT_TRUE(GetCommState(port, &back));
        EXPECT_EQ(back.BaudRate, c.baud);
        EXPECT_EQ(back.Parity, c.parity);
        EXPECT_EQ(back.ByteSize, c.bits);
        EXPECT_EQ(back.StopBits, c.stop);
        // The terminal side carries the speed and stop bits (a pseudo-terminal
        // always keeps 8 data bits without parity, so those are not seen).
        termios tio{};
        ASSERT_EQ(tcgetattr(master, &tio), 0);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStop);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
    }
    dcb.BaudRate = 12345;  // no such speed here
    EXPECT_FALSE(SetCommState(port, &dcb));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DCB back{};
    ASSERT_TRUE(GetCommState(port, &back));
    EXPECT_EQ(back.BaudRate, 1200u);

    DWORD mask = 0;
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    ASSERT_TRUE(GetCommMask(port, &mask));
    EXPECT_EQ(mask, static_cast<DWORD>(EV_RXCHAR));
    EXPECT_FALSE(EscapeCommFunction(port, 77));
}

TEST_F(SerialTest, PortNamesHandlesAndSharing) {
    // Not shared: a second open is refused until the first is closed.
    SetLastError(0);
    EXPECT_EQ(CreateFile(L"\\\\.\\com7", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A port handle is no synchronisation object.
    EXPECT_EQ(WaitForSingleObject(port, 0), WAIT_FAILED);
    ASSERT_TRUE(CloseHandle(port));
    port = CreateFile(L"COM7", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(port, INVALID_HANDLE_VALUE);

    for (const wchar_t* name : {L"COM9:", L"BTD0:", L"COM0:", L"COM256:", L"COM7x", L"/dev/null", L""}) {
        SetLastError(0);
        EXPECT_EQ(CreateFile(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << std::wstring(name).size();
    }
    // The environment names a device when no table entry does.
    setenv("KV_COM12", "/dev/kv-no-such-device", 1);
    EXPECT_EQ(kv::os::com_device(12), "/dev/kv-no-such-device");
    EXPECT_EQ(CreateFile(L"COM12:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    unsetenv("KV_COM12");

    char buf[4];
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x12345), buf, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The machine's devices as ports: found in a fixed order, given to the ports
// without a choice, and the surveyor's choice first.
TEST(SerialDevices, PortsNameTheDevicesFoundInOrderAfterTheSurveyorsChoice) {
    kvtest::FakeSerialDevices devices;
    ASSERT_FALSE(devices.Root().empty());
    const int onBoard = devices.Add("ttyS0");
    const int second = devices.Add("ttyUSB1", "usb-Maker_B-if00");
    devices.Add("ttyUSB0", "usb-Maker_A-if00");
    devices.Add("ttyACM0");
    devices.Add("rfcomm0");
    ASSERT_GE(onBoard, 0);
    ASSERT_GE(second, 0);
    // What is no serial device is passed over: a plain file, a link to
    // nothing, a name without a number, another kind of node.
    std::ofstream(devices.Root() + "/ttyUSB9") << "not a device";
    std::filesystem::create_symlink("/nowhere/pts/99", devices.Root() + "/ttyUSB7");
    std::filesystem::create_symlink("/dev/null", devices.Root() + "/ttyUSB");
    std::filesystem::create_symlink("/dev/null", devices.Root() + "/console");
    kv::os::set_device_root(devices.Root());

    std::vector<std::string> labels;
    for (const kv::os::SerialDevice& d : kv::os::serial_devices()) labels.push_back(d.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"usb-Maker_A-if00", "usb-Maker_B-if00", "ttyACM0", "rfcomm0", "ttyS0"}));

    struct Case {
        int port;
        std::string path;
    };
    auto check = [](const std::vector<Case>& cases, const char* when) {
        for (const Case& c : cases) EXPECT_EQ(kv::os::com_device(c.port), c.path) << when << ": COM" << c.port;
    };
    // None chosen: the devices in order from COM1 on, by their stable names.
    check({{1, devices.StablePath("usb-Maker_A-if00")},
           {2, devices.StablePath("usb-Maker_B-if00")},
           {3, devices.Node("ttyACM0")},
           {4, devices.Node("rfcomm0")},
           {5, devices.Node("ttyS0")},
           {6, ""},
           {11, ""}},
          "automatic");
    // A choice takes its device out of the order; the others close up.
    kv::os::set_com_device(1, devices.Node("ttyS0"));
    check({{1, devices.Node("ttyS0")},
           {2, devices.StablePath("usb-Maker_A-if00")},
           {3, devices.StablePath("usb-Maker_B-if00")},
           {4, devices.Node("ttyACM0")},
           {5, devices.Node("rfcomm0")},
           {6, ""}},
          "COM1 chosen");
    EXPECT_EQ(kv::os::com_device_label(1), "ttyS0");
    EXPECT_EQ(kv::os::com_device_label(3), "usb-Maker_B-if00");
    EXPECT_EQ(kv::os::com_device_label(6), "");
    // A port the environment names keeps it; a device that is not there is
    // shown as none, not as the path it would have.
    setenv("KV_COM2", "/dev/kv-no-such-device", 1);
    check({{2, "/dev/kv-no-such-device"}, {3, devices.StablePath("usb-Maker_A-if00")}}, "COM2 from the environment");
    EXPECT_EQ(kv::os::com_device_label(2), "");
    unsetenv("KV_COM2");

    // A port opens the device behind it: bytes from the adapter's side arrive.
    HANDLE port = CreateFile(L"COM3:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    ASSERT_EQ(write(second, "B", 1), 1);
    COMMTIMEOUTS wait{MAXDWORD, MAXDWORD, 60000, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port, &wait));
    char got = 0;
    DWORD n = 0;
    EXPECT_TRUE(ReadFile(port, &got, 1, &n, nullptr));
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(got, 'B');
    CloseHandle(port);

    // A chosen device that goes away keeps its port, shown as no device.
    kv::os::set_com_device(7, devices.StablePath("usb-Maker_A-if00"));
    EXPECT_EQ(kv::os::com_device_label(7), "usb-Maker_A-if00");
    devices.Pull("ttyUSB0");
    EXPECT_EQ(kv::os::com_device(7), devices.StablePath("usb-Maker_A-if00"));
    EXPECT_EQ(kv::os::com_device_label(7), "");
    devices.PutBack("ttyUSB0");
    kv::os::set_com_device(7, "");

    // A device that goes away leaves its port empty, not another's device.
    kv::os::set_com_device(1, "");
    devices.Pull("ttyUSB0");
    check({{1, devices.StablePath("usb-Maker_B-if00")}, {4, devices.Node("ttyS0")}, {5, ""}}, "one pulled");
    devices.PutBack("ttyUSB0");
    check({{1, devices.StablePath("usb-Maker_A-if00")}, {5, devices.Node("ttyS0")}}, "put back");
    kv::os::set_device_root("");
}

// A port a link holds keeps its device, there or not, and its number: the
// automatic order closes up around it, never into it. The surveyor's choice
// still names the port's device outright.
TEST(SerialDevices, AHeldPortKeepsItsDeviceAndNoOtherTakesItsNumber) {
    kvtest::FakeSerialDevices devices;
    ASSERT_FALSE(devices.Root().empty());
    devices.Add("ttyUSB0", "usb-Maker_A-if00");
    devices.Add("ttyUSB1", "usb-Maker_B-if00");
    devices.Add("ttyUSB2", "usb-Maker_C-if00");
    kv::os::set_device_root(devices.Root());
    const std::string a = devices.StablePath("usb-Maker_A-if00"), b = devices.StablePath("usb-Maker_B-if00"),
                      c = devices.StablePath("usb-Maker_C-if00");
    struct Case {
        int port;
        std::string path;
    };
    auto check = [](const std::vector<Case>& cases, const char* when) {
        for (const Case& k : cases) EXPECT_EQ(kv::os::com_device(k.port), k.path) << when << ": COM" << k.port;
    };
    check({{1, a}, {2, b}, {3, c}}, "none held");

    kv::os::hold_com_device(2, b);
    devices.Pull("ttyUSB1");
    check({{1, a}, {2, b}, {3, c}, {4, ""}}, "the held device pulled");
    EXPECT_EQ(kv::os::com_device_label(2), "");
    // Nothing opens in its place.
    EXPECT_EQ(CreateFile(L"COM2:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    devices.Pull("ttyUSB0");
    check({{1, c}, {2, b}, {3, ""}}, "an unheld device pulled as well");
    devices.PutBack("ttyUSB0");
    devices.PutBack("ttyUSB1");
    check({{1, a}, {2, b}, {3, c}}, "both back");
    HANDLE port = CreateFile(L"COM2:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(port, INVALID_HANDLE_VALUE);
    if (port != INVALID_HANDLE_VALUE) CloseHandle(port);

    // A choice made while it lasts comes first; the held device stays out
    // of the order. A release of another device leaves the hold.
    kv::os::set_com_device(2, c);
    check({{1, a}, {2, c}, {3, ""}}, "chosen while held");
    kv::os::release_com_device(2, c);
    EXPECT_EQ(kv::os::held_com_device(2), b);
    kv::os::release_com_device(2, b);
    check({{1, a}, {2, c}, {3, b}, {4, ""}}, "released");
    kv::os::set_com_device(2, "");
    kv::os::set_device_root("");
}

// A device's stable name finds the port that names it now, whatever the
// devices plugged in make of the numbers; a name that is not there finds
// none, unless a port is bound to that very name (the surveyor's choice, a
// link's hold), which then names it though it is away.
TEST(SerialDevices, AStableNameFindsItsPortWhateverTheNumbers) {
    kvtest::FakeSerialDevices devices;
    ASSERT_FALSE(devices.Root().empty());
    devices.Add("ttyUSB0", "usb-Maker_B-if00");
    kv::os::set_device_root(devices.Root());
    const std::string b = devices.StablePath("usb-Maker_B-if00"), a = devices.StablePath("usb-Maker_A-if00");
    // A stable name and the node it leads to are one device; another node,
    // or a name that leads nowhere, is another.
    EXPECT_TRUE(kv::os::same_com_device(b, devices.Node("ttyUSB0")));
    EXPECT_TRUE(kv::os::same_com_device(a, a));
    EXPECT_FALSE(kv::os::same_com_device(a, b));
    EXPECT_FALSE(kv::os::same_com_device("", ""));

    struct Case {
        const char* when;
        std::string device;
        int port;
    };
    auto check = [](const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(kv::os::com_port_of(c.device), c.port) << c.when << ": " << c.device;
    };
    check({{"alone", b, 1}, {"alone, by its node", devices.Node("ttyUSB0"), 1}, {"not plugged in", a, 0}, {"none", "", 0}});
    devices.Add("ttyUSB1", "usb-Maker_A-if00");
    check({{"one more, before it in the order", b, 2}, {"the one more", a, 1}});
    devices.Pull("ttyUSB0");
    check({{"pulled", b, 0}, {"the other closes up", a, 1}});
    // Bound to its name, a port names the device while it is away.
    kv::os::set_com_device(4, b);
    check({{"chosen for COM4, away", b, 4}});
    kv::os::set_com_device(4, "");
    kv::os::hold_com_device(3, b);
    check({{"held on COM3, away", b, 3}, {"the other", a, 1}});
    kv::os::release_com_device(3, b);
    kv::os::set_device_root("");
}

TEST(ForeignHandles, CloseThroughCloseHandleOnce) {
    int closed = 0;
    HANDLE h = kv::sync::add_foreign_handle([&closed] {
        ++closed;
        return TRUE;
    });
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    EXPECT_NE(h, event);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(CloseHandle(event));
    // A closer's failure is CloseHandle's.
    HANDLE failing = kv::sync::add_foreign_handle([] { return FALSE; });
    EXPECT_FALSE(CloseHandle(failing));
}

}  // namespace
