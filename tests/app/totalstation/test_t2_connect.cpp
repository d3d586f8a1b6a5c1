#include <gtest/gtest.h>

#include <chrono>

#include "FakeInstrument.h"
#include "app/totalstation/T2.h"
#include "os/serial.h"

using kvtest::FakeInstrument;

namespace {

constexpr UINT kZpsRobot = 65537;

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
    FakeInstrument port;
    ASSERT_TRUE(port.Ready());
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
    ASSERT_TRUE(port.WaitReceived("%R1Q,111,111:1\r\n"));
    EXPECT_EQ(port.Received(), "%R1Q,111,111:1\r\n");
}

TEST(T2Connect, AnsweringInstrumentConnectsAndDisconnects)
{
    FakeInstrument port;
    ASSERT_TRUE(port.Ready());
    // Each piece of the wake-up is answered as it comes.
    const char reply[] = "%R1P,0,0:0\r\n";
    port.Expect("%R1Q,111,111:1\r\n").Reply(reply);
    port.Expect("%R1Q,0,0:\r\n").Reply(reply);
    port.Expect("%R1Q,2024,2024:0\r\n").Reply(reply);
    T2 t;
    ASSERT_TRUE(t.SelectModel(kZpsRobot, 0));
    t.SetReplyTimeoutOverride(60000);  // each answer comes as soon as the fake reads its piece
    EXPECT_NE(t.Connect(nullptr), 0);
    EXPECT_TRUE(t.IsConnected());
    EXPECT_TRUE(port.WaitScriptDone());
    EXPECT_EQ(port.Received(), "%R1Q,111,111:1\r\n%R1Q,0,0:\r\n%R1Q,2024,2024:0\r\n");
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
