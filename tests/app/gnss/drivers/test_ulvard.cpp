// The Ulvard receiver driver: its packet format and check value, reply
// packets completing the waiting packet (with their check values tested),
// source-table records across frames, and packets too long to send.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ReceiverBench.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/G2Ulvard.h"
#include "app/totalstation/GPSSerial.h"

using namespace kvtest;

namespace {

// Copies by range, so zero bytes inside a packet survive; building from a C string would stop at
// the first one.
std::string Bytes(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

// A reply packet as the link delivers it: the packet and two more bytes.
std::string Reply(int code, const std::string& data)
{
    return Bytes(G2Ulvard::MakePacket(code, reinterpret_cast<const unsigned char*>(data.data()),
                                      static_cast<int>(data.size()))) +
           "\r\n";
}

// One SendPacket call running on a worker thread while the test thread feeds it replies. The
// worker writes result, reply and replyLength, so read them only after Finish has joined it. Start
// may not be called again before Finish, since a std::thread still running can't be assigned over.
struct Exchange {
    Exchange()
    {
        EXPECT_TRUE(bench.Open());
        bench.fixture.driver.GetPort().SetFrameMode(0x4000, 0);
    }
    // Runs SendPacket on its own thread until the packet waits for its reply.
    void Start(int code, const std::string& data = "")
    {
        // Kept in a member because the worker passes a pointer into it; the caller's string may be
        // gone before SendPacket has read it. Empty data goes as a null pointer with length 0.
        payload = data;
        worker = std::thread([this, code] {
            result = bench.fixture.driver.SendPacket(
                code, payload.empty() ? nullptr : reinterpret_cast<const unsigned char*>(payload.data()),
                static_cast<int>(payload.size()), reply, &replyLength);
        });
        // Real time, not the bench's test clock: it only bounds the wait for the worker to get
        // going. A reply fed before the packet is pending would have nothing to complete.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
        while (bench.fixture.driver.PendingCommand().empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(bench.fixture.driver.PendingCommand().empty());
    }
    // Returns the result of the newest recorded frame: 1 when the reply completed the waiting
    // packet, 0 when it left it waiting.
    int Feed(const std::string& frame)
    {
        bench.fixture.driver.HandleFrame(frame.data(), static_cast<int>(frame.size()));
        return bench.fixture.driver.Frames().back().result;
    }
    // The join comes first: it orders the worker's write of result before this read. It blocks
    // until SendPacket returns, so feed the completing reply beforehand.
    int Finish()
    {
        worker.join();
        return result;
    }
    ~Exchange()
    {
        // Still joinable when a failed assertion ended the test before Finish. Destroying a
        // running std::thread would end the whole program.
        if (worker.joinable()) {
            // A packet left waiting ends by its time-out on the test clock.
            bench.fixture.env.Advance(60000);
            worker.join();
        }
    }
    ReceiverBench<G2Ulvard> bench;
    std::thread worker;
    std::string payload;
    unsigned char reply[G2Base::kCommandSize] = {};
    int replyLength = 0;
    int result = -1;
};

}  // namespace

TEST(UlvardPacket, FormatAndCheckValue)
{
    // A fixed number pins the algorithm itself; the checks further down compare against what Crc16
    // returns.
    EXPECT_EQ(G2Ulvard::Crc16(reinterpret_cast<const unsigned char*>("abc"), 3), 0xC390);
    const std::string reset = Bytes(G2Ulvard::MakePacket(11, reinterpret_cast<const unsigned char*>("reset\r\n"), 7));
    ASSERT_EQ(reset.size(), 13u);
    // The code is followed by its complement: 11 is 0x0b and 0xff - 0x0b = 0xf4. Then comes the
    // data length, 7, so the size is 4 + 7 + 2 = 13.
    EXPECT_EQ(reset.substr(0, 4), std::string("#\x0b\xf4\x07"));
    // Taken over the data alone, without the four header bytes, and stored low byte first.
    const std::uint16_t check = G2Ulvard::Crc16(reinterpret_cast<const unsigned char*>("reset\r\n"), 7);
    EXPECT_EQ(static_cast<unsigned char>(reset[11]), check & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(reset[12]), check >> 8);
    EXPECT_EQ(Bytes(G2Ulvard::MakePacket(5, nullptr, 0)), std::string("#\x05\xfa\x00\x00\x00", 6));
    const std::vector<unsigned char> big(256, 'x');
    // The length has one byte, so 255 is the most that fits: 4 + 255 + 2 = 261. One byte more
    // gives an empty packet.
    EXPECT_TRUE(G2Ulvard::MakePacket(56, big.data(), 256).empty());
    EXPECT_EQ(G2Ulvard::MakePacket(56, big.data(), 255).size(), 261u);
}

TEST(UlvardPacket, BatteryReplyWithItsCheckValueTested)
{
    Exchange x;
    x.Start(5);
    // 61 / 82 = 0.74 V: no battery; 1 / 82 = 0.01 V.
    std::string bad = Reply(5, std::string("\x3d\x00\x01\x00", 4));
    // Four header and four data bytes come first, so index 8 is the low byte of the check value.
    bad[8] ^= 1;
    EXPECT_EQ(x.Feed(bad), 0);
    EXPECT_EQ(x.bench.fixture.driver.RejectedFrames(), 1);
    EXPECT_EQ(x.Feed(Reply(4, "other")), 0) << "a reply to another packet";
    // A length byte past the end of the frame reads nothing.
    EXPECT_EQ(x.Feed(std::string("#\x05\xfa\x40\x01\x02\x03", 7)), 0);
    EXPECT_EQ(x.bench.fixture.driver.RejectedFrames(), 2);
    // The same reply undamaged completes the packet, which the refused frames left waiting. 61
    // travels low byte first, as 3d 00.
    EXPECT_EQ(x.Feed(Reply(5, std::string("\x3d\x00\x01\x00", 4))), 1);
    EXPECT_EQ(x.Finish(), 1);
    const G2Data w = x.bench.fixture.driver.Frames().back().work;
    EXPECT_EQ(w.hardware.powerTexts[0], CString(L"No Battery"));
    EXPECT_EQ(w.hardware.powerTexts[1], CString(L"0.01 V"));
}

TEST(UlvardPacket, SourcetableRecordsAcrossFrames)
{
    Exchange x;
    // The literal is split because "\x01a" would be read as the single escape 0x1a.
    x.Start(50, std::string("\x00\x01" "a\x00\x50\x00\x00", 7));
    EXPECT_EQ(x.Feed(Reply(50, std::string("\x01\x00\x00", 3))), 0) << "a table start ends nothing";
    // The record breaks off inside the latitude. The line end that Reply adds lies outside the
    // packet's data, so it does not finish the record.
    EXPECT_EQ(x.Feed(Reply(51, "junk STR;MP1;Sydney;RTCM 3.2;1004(1);2;GPS;NET;AUS;-33")), 0);
    EXPECT_EQ(x.bench.fixture.driver.GetSourcetable().GetCount(), 0);
    EXPECT_EQ(x.Feed(Reply(51, ".87;151.21;1;0;sNTRIP;none;B;N;9600;\r\nSTR;MP2;")), 0);
    // The line end inside the data completes MP1; the start of MP2 stays in the text buffer for a
    // later frame.
    EXPECT_EQ(x.bench.fixture.driver.GetSourcetable().GetCount(), 1);
    EXPECT_EQ(x.bench.fixture.driver.TableText(), "STR;MP2;");
    EXPECT_EQ(x.Feed(Reply(50, std::string("\x00\x00\x00", 3))), 1);
    EXPECT_EQ(x.Finish(), 1);
    G2DataNTRIPMountpoint* first = x.bench.fixture.driver.GetSourcetable().GetAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mountpoint, CString(L"MP1"));
    EXPECT_NEAR(first->latitude, -33.87, 1e-9);
}

TEST(UlvardPacket, TooLongIsRefusedNotCut)
{
    ReceiverBench<G2Ulvard> bench;
    ASSERT_TRUE(bench.Open());
    const std::vector<unsigned char> data(300, 'x');
    // Called on the test thread: a refused packet returns at once instead of waiting for a reply.
    EXPECT_EQ(bench.fixture.driver.SendPacket(56, data.data(), 300), 0);
    EXPECT_TRUE(bench.fixture.device.Requests().empty());
    ASSERT_FALSE(bench.fixture.host.errors.empty());
    // A text command too long for one packet fails the same way.
    EXPECT_EQ(bench.fixture.driver.SendLine(std::string(260, 'a').c_str()), 1);
}

TEST(UlvardLogs, SmallerLogSet)
{
    ReceiverBench<G2Ulvard> bench;
    auto& d = bench.fixture.driver;
    auto feed = [&](const std::string& body) {
        // The check value covers the body only, without the leading # and the *.
        const std::string s = "#" + body + [&] {
            char crc[16];
            std::snprintf(crc, sizeof crc, "*%08x",
                          G2Base::Crc32(reinterpret_cast<const unsigned char*>(body.data()),
                                        static_cast<int>(body.size())));
            return std::string(crc);
        }();
        d.HandleFrame(s.c_str(), static_cast<int>(s.size()));
        return d.Frames().back();
    };
    const ParsedFrame best = feed("BESTPOSA,COM1,0,55.5,FINESTEERING,1419,340033.000,00000040,4ca6,2724;SOL_COMPUTED,"
                                  "NARROW_INT,51.1,-114.0,1064.5,-16.27,WGS84,0.01,0.01,0.02,\"AAAA\",1.0,0.0,12,12,12,"
                                  "12,0,0,0,3");
    EXPECT_EQ(best.work.position.solutionType, 32768u);
    // A log of the larger set only is not read.
    EXPECT_EQ(feed("LBANDINFOA,COM1,0,55.5,FINESTEERING,1419,340033.000,00000040,4ca6,2724;1557855,1200,0,0,"
                   "\"x\",0,0,0,0,0,0")
                  .result,
              0);
}
