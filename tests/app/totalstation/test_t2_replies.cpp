// Tessel replies as the receive thread hands them to the parser, matched to
// the pending request, and the send loop's pieces, pauses, waits and the
// program-wide command mutex, against the fake instrument.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeInstrument.h"
#include "FakeLinkEnvironment.h"
#include "app/totalstation/T2.h"
#include "core/sync.h"
#include "kits/CProgressWnd.h"

using kvtest::FakeInstrument;

namespace {

constexpr double kDeg = 57.295779513082195;

struct Reply {
    UINT model;
    const char* pending;  // the piece awaited, "" for none
    const char* frame;
    int result;
    int status;      // -1: not checked
    int returnCode;  // -1: not checked
    double hz, zenith, slope;  // kUnset: not checked
};

constexpr double U = T2::kUnset;

}  // namespace

TEST(TesselReplies, MeasurementsStatusesAndTheirPendingRequest)
{
    const Reply cases[] = {
        // The full measurement of the instrument's documentation.
        {0x10001, "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:0,1.5707963268,1.5707963268,12.345", 1, 0, 0,
         1.5707963268 * kDeg, 1.5707963268 * kDeg, 12.345},
        // Another request pending: not this reply.
        {0x10001, "%R1Q,2107,2107:1\r\n", "%R1P,0,2108:0,1.0,1.0,5.0", 0, 0, 0, U, U, U},
        // Nothing pending: unsolicited.
        {0x10001, "", "%R1P,0,2108:0,1.0,1.0,5.0", 0, 0, 0, U, U, U},
        {0x10001, "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:1284,1.0,1.0,5.0", 1, 4096, 1284, kDeg, kDeg, 5.0},
        {0x10001, "%R1Q,2117,2117:\r\n", "%R1P,0,2117:1284,1.0,1.0,5.0", 1, 0, 0, U, U, U},
        {0x10001, "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:1292,1.0,1.0,5.0", 1, 64, 1292, kDeg, kDeg, 5.0},
        {0x10001, "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:8710,1.0,1.0,5.0", 1, 512, 8710, kDeg, kDeg, 5.0},
        {0x10001, "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:1283,0.5,1.5", 1, 256, 1283, 0.5 * kDeg, 1.5 * kDeg, U},
        {0x10001, "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:77,0.5,1.5", 1, 2, 77, 0.5 * kDeg, 1.5 * kDeg, U},
        // Missing or non-numeric values complete nothing; what came before
        // them stays.
        {0x10001, "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:0,1.0,1.0", 0, 0, 0, kDeg, kDeg, U},
        {0x10001, "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,1.0,1e3", 0, 0, 0, kDeg, U, U},
        {0x10001, "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0, 1.0,1.0", 0, 0, 0, U, U, U},
        // Not a reply at all.
        {0x10001, "%R1Q,2107,2107:1\r\n", "%R1P,0,2107", 0, -1, -1, U, U, U},
        {0x10001, "%R1Q,2107,2107:1\r\n", "garbage", 0, -1, -1, U, U, U},
        {0x10001, "%R1Q,2107,2107:1\r\n", "%R1P,0,x:0,1,1", 0, -1, -1, U, U, U},
        // The search's finish is answered "?".
        {0x10001, "c\r\n", "?", 1, -1, -1, U, U, U},
        {0x10001, "%R1Q,2107,2107:1\r\n", "?", 0, -1, -1, U, U, U},
        // Setting the circle succeeds only with return code 0.
        {0x10001, "%R1Q,2113,2113:1.5\r\n", "%R1P,0,2113:0", 1, 0, 0, U, U, U},
        {0x10001, "%R1Q,2113,2113:1.5\r\n", "%R1P,0,2113:5", 0, 2, 5, U, U, U},
        // A prism the instrument does not have.
        {0x10001, "%R1Q,17008,17008:3\r\n", "%R1P,0,17008:27", 1, 2, 27, U, U, U},
        {0x10001, "%R1Q,17008,17008:3\r\n", "%R1P,0,17008:1", 0, 2, 1, U, U, U},
        {0x10001, "%R1Q,9013,9013:\r\n", "%R1P,0,9013:8710", 1, 512, 8710, U, U, U},
    };
    // A frame as long as the link's buffer is no reply.
    const std::string overlong = "%R1P,0,2107:0,1.0," + std::string(2000, '1');
    const Reply hostile = {0x10001, "%R1Q,2107,2107:1\r\n", overlong.c_str(), 0, 0, 0, U, U, U};
    std::vector<Reply> all(std::begin(cases), std::end(cases));
    all.push_back(hostile);
    for (const Reply& c : all) {
        SCOPED_TRACE(testing::Message() << c.pending << " <- " << c.frame);
        T2 t;
        ASSERT_EQ(t.SelectModel(c.model, 0), 1);
        t.SetLastCommand(c.pending);
        std::string frame = c.frame;
        EXPECT_EQ(t.DispatchReply(frame.data(), static_cast<int>(frame.size()), 0), c.result);
        if (c.status >= 0) {
            EXPECT_EQ(t.GetStatus(), c.status);
        }
        if (c.returnCode >= 0) {
            EXPECT_EQ(t.GetReturnCode(), c.returnCode);
        }
        double hz = 0, zenith = 0, slope = 0;
        t.GetObservation(&hz, &zenith, &slope);
        EXPECT_NEAR(hz, c.hz, 1e-9);
        EXPECT_NEAR(zenith, c.zenith, 1e-9);
        EXPECT_NEAR(slope, c.slope, 1e-9);
    }
}

TEST(TesselReplies, TrackingCopyAndTilt)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
    auto feed = [&t](const char* pending, std::string frame) {
        t.SetLastCommand(pending);
        return t.DispatchReply(frame.data(), static_cast<int>(frame.size()), 0);
    };
    double hz = 0, v = 0, d = 0;
    int isNew = -1;
    ASSERT_EQ(feed("%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,1.0,2.0"), 1);
    t.GetTrackObservation(&hz, &v, &d, &isNew);
    EXPECT_NEAR(hz, kDeg, 1e-9);
    EXPECT_EQ(isNew, 0);
    ASSERT_EQ(feed("%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:0,1.0,2.0,3.5"), 1);
    t.GetTrackObservation(&hz, &v, &d, &isNew);
    EXPECT_DOUBLE_EQ(d, 3.5);
    EXPECT_EQ(isNew, 1);
    // The quick distance writes the tracking copy alone, field by field.
    ASSERT_EQ(feed("%R1Q,2117,2117:\r\n", "%R1P,0,2117:0,0.5,x,7.25"), 1);
    t.GetTrackObservation(&hz, &v, &d, &isNew);
    EXPECT_NEAR(hz, 0.5 * kDeg, 1e-9);
    EXPECT_NEAR(v, 2.0 * kDeg, 1e-9);
    EXPECT_DOUBLE_EQ(d, 7.25);
    EXPECT_EQ(isNew, 0);
    t.GetObservation(&hz, nullptr, &d);
    EXPECT_NEAR(hz, kDeg, 1e-9);
    EXPECT_DOUBLE_EQ(d, 3.5);

    // Tilt: fields 7 and 8 unless field 9 says the compensator is off.
    CTiltReading tilt;
    ASSERT_EQ(feed("%R1Q,2003,2003:1\r\n", "%R1P,0,2003:0,1.0,1.5,0,0,0.001,-0.002,1"), 1);
    t.GetTiltReading(&tilt);
    EXPECT_EQ(tilt.IsValid(), 1);
    EXPECT_NEAR(tilt.lengthTilt, 0.001 * kDeg, 1e-12);
    EXPECT_NEAR(tilt.crossTilt, -0.002 * kDeg, 1e-12);
    ASSERT_EQ(feed("%R1Q,2003,2003:1\r\n", "%R1P,0,2003:0,1.0,1.5,0,0,0.001,-0.002,0"), 1);
    t.GetTiltReading(&tilt);
    EXPECT_EQ(tilt.IsValid(), 0);
    EXPECT_EQ(feed("%R1Q,2003,2003:1\r\n", "%R1P,0,2003:0,1.0,1.5,0,0,0.001"), 0);
}

TEST(TesselReplies, WhatTheInstrumentReportsAdaptsTheDriver)
{
    auto feed = [](T2& t, const char* pending, std::string frame) {
        t.SetLastCommand(pending);
        return t.DispatchReply(frame.data(), static_cast<int>(frame.size()), 0);
    };
    // Bits 0x800, 0x200 and 0x10 set, 0x400 clear: the reflectorless modes
    // go, except on the scanning model.
    for (const UINT model : {0x10001u, 0x10040u}) {
        T2 t;
        ASSERT_EQ(t.SelectModel(model, 0), 1);
        ASSERT_EQ(feed(t, "%R1Q,5035,5035:\r\n", "%R1P,0,5035:0,1,2576"), 1);
        EXPECT_EQ(t.GetRow().edmModes[5].command.Present(), model == 0x10040) << std::hex << model;
        EXPECT_EQ(t.GetRow().edmModes[6].command.Present(), model == 0x10040);
        EXPECT_EQ(t.HasGuideLight(), 1);
        EXPECT_EQ(t.HasLaserPointer(), 1);
        EXPECT_EQ(t.GetRow().searchModes, 0x1e0);
        // No bits: search mode 32, no guide light, no laser pointer.
        ASSERT_EQ(feed(t, "%R1Q,5035,5035:\r\n", "%R1P,0,5035:0,1,0"), 1);
        EXPECT_EQ(t.GetRow().searchModes, 32);
        EXPECT_EQ(t.HasGuideLight(), 0);
        EXPECT_EQ(t.HasLaserPointer(), 0);
        // Selected again, the row is whole.
        ASSERT_EQ(t.SelectModel(model, 0), 1);
        EXPECT_EQ(t.HasGuideLight(), 1);
    }
    // An older series by its name.
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 0), 1);
    ASSERT_EQ(feed(t, "%R1Q,5004,5004:\r\n", "%R1P,0,5004:0,\"ZPS1200\""), 1);
    EXPECT_EQ(t.GetRow().lockOn.text, "%R1Q,18007,18007:1\r\n%R1Q,9037,9037:0.00,0.00,0\r\n%R1Q,9013,9013:\r\n");
    ASSERT_EQ(feed(t, "%R1Q,5004,5004:\r\n", "%R1P,0,5004:0,\"ZC1800\""), 1);
    const T2ModelRow& r = t.GetRow();
    EXPECT_EQ(r.guideLightMid.text, "%R1Q,1031,1031:1\r\n%R1Q,1032,1032:1\r\n");
    EXPECT_EQ(r.guideLightMid.length, static_cast<int>(r.guideLightMid.text.size()));
    EXPECT_EQ(r.lockOff.text, "%R1Q,9020,9020:0\r\n");
    EXPECT_EQ(r.atrQuery.text, "%R1Q,9019,9019:\r\n");
    EXPECT_EQ(r.prismConstant.text, "%R1Q,2024,2024:0\r\n");
    EXPECT_EQ(r.edmModes[1].command.text, "%R1Q,2020,2020:1\r\n");
    EXPECT_EQ(t.IsTrackingEdmMode(3), 1);
    EXPECT_EQ(t.GetEdmModeName(3), L"IR Tracking");
    for (int i = 4; i <= 6; ++i)
        EXPECT_FALSE(r.edmModes[i].command.Present()) << i;
    // An escaped quote in the name survives as a quote.
    ASSERT_EQ(feed(t, "%R1Q,5004,5004:\r\n", "%R1P,0,5004:0,\"TS\\\"16\""), 1);
    EXPECT_NE(t.GetInfoText(0).Find(L"TS\"16"), -1);

    // Lock states and the laser pointer refused.
    ASSERT_EQ(feed(t, "%R1Q,6021,6021:\r\n", "%R1P,0,6021:0,2"), 1);
    EXPECT_EQ(t.GetLockState(), 2);
    ASSERT_EQ(feed(t, "%R1Q,6021,6021:\r\n", "%R1P,0,6021:0,1"), 1);
    EXPECT_EQ(t.GetLockState(), 1);
    EXPECT_EQ(feed(t, "%R1Q,6021,6021:\r\n", "%R1P,0,6021:5,0"), 0);
    EXPECT_EQ(t.GetLockState(), 1);
    ASSERT_EQ(feed(t, "%R1Q,1004,1004:1\r\n", "%R1P,0,1004:778"), 1);
    EXPECT_EQ(t.HasLaserPointer(), 0);
    ASSERT_EQ(feed(t, "%R1Q,5139,5139:23\r\n", "%R1P,0,5139:0,1"), 1);
    EXPECT_EQ(t.GetFeatureAvailable(), 1);
    ASSERT_EQ(feed(t, "%R1Q,5139,5139:23\r\n", "%R1P,0,5139:3,1"), 1);
    EXPECT_EQ(t.GetFeatureAvailable(), 0);
    ASSERT_EQ(feed(t, "%R1Q,5034,5034:\r\n", "%R1P,0,5034:0,2,15,0"), 1);
    EXPECT_DOUBLE_EQ(t.GetSoftwareVersion(), 2.15);
}

TEST(Dispatch, ManualAndNoMakeDropEveryFrame)
{
    for (const UINT model : {T2::kModelManual, T2::kNoModel}) {
        T2 t;
        ASSERT_EQ(t.SelectModel(model, 0), 1);
        t.SetLastCommand("%R1Q,2107,2107:1\r\n");
        std::string frame = "%R1P,0,2107:0,1.0,1.0";
        EXPECT_EQ(t.DispatchReply(frame.data(), static_cast<int>(frame.size()), 0), 0);
        EXPECT_EQ(t.GetStatus(), 0);
    }
}

namespace {

// A connected Tessel model on the fake, for the send loop itself.
struct SendLoop : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(fake.Ready());
        t.SetLinkEnvironment(&env);
        // Row 10: no wake-up delay, and no status query to poll.
        ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
        PortSettings port = t.GetPortSettings(0);
        port.m_port = fake.ComPort();
        t.SetPortSettings(port, 0);
        fake.Answer(111, "%R1P,0,111:0");
        fake.Answer(0, "%R1P,0,0:0");
        fake.Answer(2024, "%R1P,0,2024:0");
        fake.Answer(109, "%R1P,0,109:0");
        fake.Answer(5004, "%R1P,0,5004:0,\"ZPS02\"");
        fake.Answer(5003, "%R1P,0,5003:0,654321");
        // Laser pointer and guide light off after connecting.
        fake.Answer(1004, "%R1P,0,1004:0");
        fake.Answer(1059, "%R1P,0,1059:0");
        t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
        ASSERT_EQ(t.Connect(nullptr), 1);
        fake.ClearRequests();
    }
    void TearDown() override { t.Disconnect(1); }

    kvtest::FakeLinkEnvironment env;
    FakeInstrument fake{FakeInstrument::Transport::Pty, 6};
    T2 t;
};

}  // namespace

TEST_F(SendLoop, PiecesAreSentAndAwaitedOneByOne)
{
    fake.Answer(2107, "%R1P,0,2107:0,1.0,1.0");
    fake.Answer(5003, "%R1P,0,5003:0,7");
    // Two pieces, each awaited; the reply of the second is the last.
    ASSERT_EQ(t.SendAndWait("%R1Q,2107,2107:1\r\n%R1Q,5003,5003:\r\n"), 1);
    EXPECT_EQ(fake.Requests(), (std::vector<std::string>{"%R1Q,2107,2107:1", "%R1Q,5003,5003:"}));
    // One request with its line end is one piece, written whole.
    fake.ClearRequests();
    const char one[] = "%R1Q,2107,2107:1\r\n";
    ASSERT_EQ(t.SendAndWait(one, static_cast<int>(sizeof one - 1), '\n', 0, nullptr, CString(), nullptr, 1, nullptr),
              1);
    EXPECT_EQ(fake.Requests(), std::vector<std::string>{"%R1Q,2107,2107:1"});
    // A piece that begins with the pause marker is a pause, never written.
    t.GetRow().pauseMarker = '#';
    t.GetRow().pauseMs = 10;
    fake.ClearRequests();
    ASSERT_EQ(t.SendAndWait("#pause\n%R1Q,5003,5003:\r\n"), 1);
    EXPECT_EQ(fake.Requests(), std::vector<std::string>{"%R1Q,5003,5003:"});
    EXPECT_EQ(fake.Received().find("#pause"), std::string::npos);
}

TEST_F(SendLoop, AnUnansweredPieceFailsTheCommand)
{
    // Nothing here waits for an answer that comes: the short time races
    // nothing.
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    fake.Answer(5003, "%R1P,0,5003:0,7");
    fake.Silence(2107);
    EXPECT_EQ(t.SendAndWait("%R1Q,2107,2107:1\r\n%R1Q,5003,5003:\r\n"), 0);
    EXPECT_EQ(t.GetErrorStatus(), 2);
    // Both pieces were sent all the same.
    EXPECT_EQ(fake.Requests(), (std::vector<std::string>{"%R1Q,2107,2107:1", "%R1Q,5003,5003:"}));
    EXPECT_EQ(t.GetLastCommand(), "");
}

TEST_F(SendLoop, WaitsBehindAProgressWindowEndInTheirTime)
{
    fake.Silence(2107);
    t.SetReplyTimeoutOverride(0);
    CProgressWnd progress;
    progress.SetRange(0, 10, 1);
    int timedOut = 0;
    int cancelled = -1;
    const char request[] = "%R1Q,2107,2107:1\r\n";
    EXPECT_EQ(t.SendAndWait(request, static_cast<int>(sizeof request - 1), '\n', 3, &progress, CString(), &cancelled,
                            1, &timedOut),
              0);
    // Three one-second waits, each stepping the bar.
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(progress.GetPos(), 3);
    EXPECT_EQ(progress.GetText(), L"");
}

TEST_F(SendLoop, AnotherHolderOfTheCommandMutexMeansNothingIsSent)
{
    // The GNSS drivers share the mutex by its name.
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread holder([&] {
        HANDLE mutex = ::CreateMutex(nullptr, FALSE, L"MutexForSendingData");
        ::WaitForSingleObject(mutex, INFINITE);
        {
            std::unique_lock<std::mutex> lock(m);
            held = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        }
        ::ReleaseMutex(mutex);
        ::CloseHandle(mutex);
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return held; });
    }
    fake.Answer(2107, "%R1P,0,2107:0,1.0,1.0");
    EXPECT_EQ(t.SendAndWait("%R1Q,2107,2107:1\r\n"), 0);
    EXPECT_EQ(t.GetErrorStatus(), 3);
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    holder.join();
    EXPECT_TRUE(fake.Requests().empty());
    EXPECT_EQ(t.SendAndWait("%R1Q,2107,2107:1\r\n"), 1);
}
