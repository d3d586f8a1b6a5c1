#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include "app/totalstation/T2.h"
#include "os/serial.h"

namespace {

constexpr UINT kZpsRobot = 65537;

// A pseudo-terminal standing in for the instrument on "COM1:".
struct FakeInstrumentPort {
    FakeInstrumentPort()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        grantpt(master);
        unlockpt(master);
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        kv::os::set_com_device(1, ptsname(master));
    }
    ~FakeInstrumentPort()
    {
        kv::os::set_com_device(1, "");
        close(master);
    }
    // What the driver sent, waiting at most timeoutMs for the first byte.
    std::string received(int timeoutMs)
    {
        std::string out;
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = read(master, buf, sizeof(buf));
            if (n <= 0)
                break;
            out.append(buf, static_cast<size_t>(n));
            timeoutMs = 50;
        }
        return out;
    }
    int master = -1;
};

}  // namespace

TEST(T2Connect, NoDeviceBehindThePortFailsAtOnce)
{
    kv::os::set_com_device(1, "");
    T2 t;
    ASSERT_TRUE(t.SelectModel(kZpsRobot, 0));
    EXPECT_EQ(t.Connect(nullptr), 0);
    EXPECT_FALSE(t.IsConnected());
    // At once: the port does not open, so nothing is sent and nothing waited for.
    EXPECT_NE(t.GetLastError().Find(L"cannot be opened"), -1) << t.GetLastError().ToUtf8();
}

TEST(T2Connect, SilentInstrumentFailsWithinTheReplyTime)
{
    FakeInstrumentPort port;
    T2 t;
    ASSERT_TRUE(t.SelectModel(kZpsRobot, 0));
    EXPECT_EQ(t.GetReplyTimeout(), 7000u);
    t.SetReplyTimeoutOverride(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(t.Connect(nullptr), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_FALSE(t.IsConnected());
    EXPECT_EQ(t.GetLastError(), L"The instrument did not answer.");
    // Only the first piece of the wake-up went out before giving up (it is
    // in the terminal already, the wait ends as soon as it is read).
    EXPECT_EQ(port.received(60000), "%R1Q,111,111:1\r\n");
}

TEST(T2Connect, AnsweringInstrumentConnectsAndDisconnects)
{
    FakeInstrumentPort port;
    std::string heard;
    // Answers each of the three pieces of the wake-up as it comes; asked to
    // stop (the test going on or ending early) it ends within a poll.
    std::jthread instrument([&](std::stop_token stop) {
        int lines = 0;
        while (!stop.stop_requested() && lines < 3) {
            const std::string got = port.received(100);
            heard += got;
            for (char c : got) {
                if (c == '\n') {
                    ++lines;
                    const char reply[] = "%R1P,0,0:0\r\n";
                    if (write(port.master, reply, sizeof(reply) - 1) < 0)
                        return;
                }
            }
        }
    });
    T2 t;
    ASSERT_TRUE(t.SelectModel(kZpsRobot, 0));
    t.SetReplyTimeoutOverride(60000);  // each answer comes as soon as the fake reads its piece
    EXPECT_NE(t.Connect(nullptr), 0);
    EXPECT_TRUE(t.IsConnected());
    instrument.request_stop();
    instrument.join();
    EXPECT_EQ(heard, "%R1Q,111,111:1\r\n%R1Q,0,0:\r\n%R1Q,2024,2024:0\r\n");
    t.Disconnect(0);
    EXPECT_FALSE(t.IsConnected());
}

TEST(T2Connect, UnknownModelCodeChangesNothing)
{
    T2 t;
    ASSERT_TRUE(t.SelectModel(kZpsRobot, 0));
    EXPECT_EQ(t.SelectModel(0x12345, 1), 0);
    EXPECT_EQ(t.GetModelCode(), kZpsRobot);
    EXPECT_EQ(t.GetModelName(), L"ZPS Robot (Tessel)");
}
