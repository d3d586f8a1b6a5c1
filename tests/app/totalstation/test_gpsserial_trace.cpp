// The link's trace log and the replay of a recorded NMEA file, both on the
// test's clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "LinkFixture.h"
#include "core/msgbox.h"

namespace fs = std::filesystem;
using kvtest::FakeInstrument;
using kvtest::LinkFixture;

namespace {

struct TempFolder {
    TempFolder()
    {
        // mkdtemp writes the final name over the X's in place, so the pattern has to be a writable
        // array. If it fails, path stays empty and the destructor has nothing to remove.
        char pattern[] = "/tmp/kv_link_XXXXXX";
        if (mkdtemp(pattern))
            path = pattern;
    }
    ~TempFolder()
    {
        // The overload taking an error_code reports a failed removal without throwing a filesystem
        // error, which would end the program if it left a destructor.
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    fs::path path;
};

std::string ReadAll(const fs::path& file)
{
    // Binary mode keeps each CR and LF as written, because the trace test compares line ends
    // exactly.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Only the time varies; the tail, checksum text included, is the same for each sentence, and the
// replay tests expect it back unchanged.
std::string Zda(const char* time) { return std::string("$GPZDA,") + time + ",12,12,2026,00,00*6A"; }

}  // namespace

TEST(GPSSerialTrace, LinesAreExactFromTheHeaderOn)
{
    kv::msgbox::clear();
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    const fs::path file = temp.path / "TraceTS.txt";
    FakeInstrument device;
    ASSERT_TRUE(device.Ready());
    LinkFixture f;
    f.env.traceSetting = 1;
    // The clock jumps 150 s further down while the device is silent, so the inactivity check is
    // switched off first.
    f.link.SetInactivityCheck(0);
    f.link.SetTraceFile(CString::FromUtf8(file.string()));
    ASSERT_EQ(f.link.Open(1, 9600, 8, 1, 0, 0, 0), 1);
    // A total station's link tells the user the trace is on.
    const std::vector<kv::msgbox::Shown> shown = kv::msgbox::shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Kestrova");

    // The reply is held back until Release, so the test decides what the clock reads when it
    // arrives. Sent at once, it could be stamped before the jump.
    device.Hold("reply").Reply("OK\r");
    EXPECT_EQ(f.link.Write("AB\r", 0), 1);
    ASSERT_TRUE(device.WaitReceived("AB\r"));
    // A pause longer than the gap field holds.
    f.env.Advance(150000);
    device.Release("reply");
    EXPECT_EQ(f.Next(), "OK");
    f.env.Advance(250);
    // The third argument selects the line's tag: 3 gives US here and 2 gives RX below. A length of
    // -1 takes the whole string.
    f.link.WriteTrace("note\x7F", -1, 3);
    f.link.SetFrameMode(16, 0);
    f.link.WriteTrace("\x06", 1, 2);
    EXPECT_EQ(f.link.Close(), 1);
    // A write after Close returns 0 and must leave no line; the exact comparison below would show
    // one.
    EXPECT_EQ(f.link.Write("late", 0), 0);

    const std::string text = ReadAll(file);
    const size_t end = text.find("\r\n");
    ASSERT_NE(end, std::string::npos);
    const std::string header = text.substr(0, end);
    // Date, time and version change from run to run, so the header is matched by pattern. The port
    // part is fixed: Open's 9600, 8, 1, 0 reads 9600-8-N-1.
    EXPECT_TRUE(std::regex_match(header, std::regex(R"(\*\* TRACE STARTED \d{4}-\d\d-\d\d \d\d:\d\d \*\* )"
                                                    R"(COM1-9600-8-N-1 \*\* Kestrova v [0-9.]+ \(\d{4}-\d\d-\d\d\) \*\*)")))
        << header;
    // The first number is seconds since the trace began, the second the gap since the previous
    // line. The 150 s pause gives 00150.00 but a gap of only 100.00; 250 ms more gives 00150.25
    // and 00.25. The last line, written after SetFrameMode(16, 0), ends in a bare LF.
    EXPECT_EQ(text.substr(end + 2), "TX:00000.00:00.00:AB[0x0D]\r\n"
                                    "RX:00150.00:100.00:OK\r\n"
                                    "US:00150.25:00.25:note[0x7F]\r\n"
                                    "RX:00150.25:00.00:[0x06]\n");
    kv::msgbox::clear();
}

TEST(GPSSerialTrace, AReceiverLinkTracesWithoutANoticeAndNothingIsTracedWhileOff)
{
    kv::msgbox::clear();
    TempFolder temp;
    const fs::path file = temp.path / "TraceGPS.txt";
    FakeInstrument device;
    ASSERT_TRUE(device.Ready());
    LinkFixture f;
    f.env.instrumentType = 4;
    f.env.traceSetting = 1;
    f.link.SetTraceFile(CString::FromUtf8(file.string()));
    ASSERT_EQ(f.link.Open(1, 4800, 7, 2, 2, 0, 0), 1);
    EXPECT_TRUE(kv::msgbox::shown().empty());
    EXPECT_EQ(f.link.IsTraceOpen(), 1);
    // The setting is changed with the link still open: once Write has run, the log is closed and
    // "x" is not in it. The header written at Open stays.
    f.env.traceSetting = 0;
    f.link.Write("x", 1);
    EXPECT_EQ(f.link.IsTraceOpen(), 0);
    f.link.Close();
    const std::string text = ReadAll(file);
    EXPECT_NE(text.find("** COM1-4800-7-E-2 **"), std::string::npos) << text;
    EXPECT_EQ(text.find("TX:"), std::string::npos) << text;
}

TEST(GPSSerialReplay, BlocksArePacedByTheirTimeSentences)
{
    TempFolder temp;
    const fs::path file = temp.path / "DemoNMEA.txt";
    // Each time sentence starts a block. The two lines ahead of the first one belong to no block
    // and are dropped.
    WriteAll(file, "junk before the first time\r\n$GPGGA,before*00\r\n" + Zda("120000.00") + "\r\n$GPGGA,A*00\r\n" +
                       Zda("120001.00") + "\r\n$GPGGA,B*00\r\n" + Zda("120002.50") + "\r\n$GPGGA,C*00\r\n" +
                       Zda("120003.00") + "\r\n$GPGGA,never*00\r\n");
    LinkFixture f;
    // Taken before the replay starts, since the waits below are deadlines counted from this
    // moment.
    const ULONGLONG start = f.env.Now();
    ASSERT_EQ(f.link.StartReplay(CString::FromUtf8(file.string()), 0), 1);
    EXPECT_EQ(f.Next(), Zda("120000.00"));
    EXPECT_EQ(f.Next(), "$GPGGA,A*00");
    // The next block is a second of the file's time later.
    ASSERT_TRUE(f.env.WaitForWaiter(start + 1000));
    EXPECT_TRUE(f.Quiet());
    f.env.Advance(1000);
    EXPECT_EQ(f.Next(), Zda("120001.00"));
    EXPECT_EQ(f.Next(), "$GPGGA,B*00");
    // Whole seconds: 12:00:02.50 counts as 12:00:02.
    ASSERT_TRUE(f.env.WaitForWaiter(start + 2000));
    f.env.Advance(1000);
    EXPECT_EQ(f.Next(), Zda("120002.50"));
    EXPECT_EQ(f.Next(), "$GPGGA,C*00");
    EXPECT_EQ(f.link.Close(), 1);
    EXPECT_TRUE(f.Quiet()) << "the lines after the last time sentence are not delivered";
}

TEST(GPSSerialReplay, MidnightLongBlocksAndFilesWithoutTimes)
{
    TempFolder temp;
    const fs::path midnight = temp.path / "midnight.txt";
    // In seconds of the day the times run 86399, 0, 1. The last time sentence only closes the
    // block before it and is not delivered, so COM_DEAD follows line B directly.
    WriteAll(midnight, "$GNZDA,235959.00\n$GPGGA,A\n$GNZDA,000000.00\n$GPGGA,B\n$GNZDA,000001.00\n");
    {
        LinkFixture f;
        ASSERT_EQ(f.link.StartReplay(CString::FromUtf8(midnight.string()), 0), 1);
        // Past midnight the times fall before the first: no more pauses.
        for (const char* line : {"$GNZDA,235959.00", "$GPGGA,A", "$GNZDA,000000.00", "$GPGGA,B"})
            EXPECT_EQ(f.Next(), line);
        // At its end the replay is a link that died: the owner hears it.
        EXPECT_EQ(f.Next(), "COM_DEAD");
    }
    const fs::path long_block = temp.path / "long.txt";
    // The block has 21 lines, of which 17 go out: the time sentence and GPGSV 1 to 16. Numbers 17
    // to 20 are dropped.
    std::string text = Zda("120000.00") + "\n";
    for (int i = 1; i <= 20; ++i)
        text += "$GPGSV," + std::to_string(i) + "\n";
    // Two time sentences are needed: the first is the next block to be delivered, the second
    // closes it. All times are equal, so nothing waits on the clock.
    text += Zda("120000.00") + "\n" + Zda("120000.00") + "\n";
    WriteAll(long_block, text);
    {
        LinkFixture f;
        ASSERT_EQ(f.link.StartReplay(CString::FromUtf8(long_block.string()), 0), 1);
        // Seventeen lines of a block go out, its time sentence included.
        EXPECT_EQ(f.Next(), Zda("120000.00"));
        for (int i = 1; i <= 16; ++i)
            EXPECT_EQ(f.Next(), "$GPGSV," + std::to_string(i));
        EXPECT_EQ(f.Next(), Zda("120000.00"));
    }
    const fs::path untimed = temp.path / "untimed.txt";
    WriteAll(untimed, "$GPGGA,1\n$GPGGA,2\n");
    {
        LinkFixture f;
        ASSERT_EQ(f.link.StartReplay(CString::FromUtf8(untimed.string()), 0), 1);
        // The replay occupies the link until Close, even if it has already reached the end of its
        // file.
        EXPECT_EQ(f.link.StartReplay(CString::FromUtf8(untimed.string()), 0), 0) << "one replay at a time";
        // A file without a time sentence delivers none of its lines: it
        // ends at once, as a receiver that went silent.
        EXPECT_EQ(f.Next(), "COM_DEAD");
        EXPECT_EQ(f.link.Close(), 1);
        EXPECT_TRUE(f.Quiet());
        // Asked after Close, so the refusal comes from the missing file and not from a replay
        // still in place.
        EXPECT_EQ(f.link.StartReplay(CString::FromUtf8((temp.path / "missing.txt").string()), 0), 0);
    }
    // A port open refuses the replay; a replay waiting on the clock ends at Close.
    FakeInstrument device;
    ASSERT_TRUE(device.Ready());
    {
        LinkFixture f;
        ASSERT_EQ(f.link.Open(1, 9600, 8, 1, 0, 0, 0), 1);
        EXPECT_EQ(f.link.StartReplay(CString::FromUtf8(midnight.string()), 0), 0);
    }
    const fs::path paced = temp.path / "paced.txt";
    WriteAll(paced, Zda("120000.00") + "\n" + Zda("120100.00") + "\n" + Zda("120200.00") + "\n");
    {
        LinkFixture f;
        const ULONGLONG start = f.env.Now();
        ASSERT_EQ(f.link.StartReplay(CString::FromUtf8(paced.string()), 0), 1);
        EXPECT_EQ(f.Next(), Zda("120000.00"));
        // One minute of file time puts the deadline at start + 60000. Waiting for it here makes
        // sure that Close meets a replay that is really asleep; the clock is never advanced, so
        // Close itself has to end the wait.
        ASSERT_TRUE(f.env.WaitForWaiter(start + 60000));
        EXPECT_EQ(f.link.Close(), 1);
    }
}
