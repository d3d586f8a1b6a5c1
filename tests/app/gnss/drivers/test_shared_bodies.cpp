// The bodies the receiver drivers share: the CR LF send routine, the answer
// without a command, power-off by stopping the outputs, the fixed-length
// text field, and the NMEA fix time.
#include <gtest/gtest.h>

#include <cmath>

#include "../DriverFixture.h"
#include "app/gnss/drivers/G2Altus.h"
#include "app/gnss/drivers/G2Heltra.h"
#include "app/gnss/drivers/G2SharedBodies.h"
#include "app/gnss/drivers/ModemControlRecord.h"
#include "app/gnss/drivers/NmeaDateTime.h"

using namespace kvtest;

namespace {

SYSTEMTIME Clock(int y, int m, int d)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    return t;
}

double Date(int y, int m, int d, int hh, int mm, int ss) { return *FrameworkDateTime(y, m, d, hh, mm, ss); }

// A driver whose StopOutputs answers as the test says.
class StoppingDriver : public G2Base {
public:
    using G2Base::G2Base;
    ~StoppingDriver() override { Shutdown(); }
    int StopOutputs() override
    {
        ++stops;
        return answer;
    }
    int PowerOff(int) override { return G2PowerOffByStopOutputs(*this); }
    int answer = 1;
    int stops = 0;
};

}  // namespace

TEST(NmeaDateTime, DatesTheTimeOfDay)
{
    const SYSTEMTIME clock = Clock(2026, 12, 12);
    struct Case {
        const wchar_t* date;
        const wchar_t* time;
        double expected;
    } cases[] = {
        // The fraction of the second is kept: 10 Hz epochs are named by it.
        {L"150612", L"123045.50", Date(2012, 6, 15, 12, 30, 45) + 0.5 / 86400.0},
        {L"150612", L"123045.125", Date(2012, 6, 15, 12, 30, 45) + 0.125 / 86400.0},
        // A year after 2038 and a day 32 are the clock's.
        {L"150640", L"000000", Date(2026, 6, 15, 0, 0, 0)},
        {L"320612", L"235959", Date(2012, 6, 12, 23, 59, 59)},
        {L"151312", L"010203", Date(2012, 12, 15, 1, 2, 3)},
        {L"", L"101010", Date(2026, 12, 12, 10, 10, 10)},
        {L"290224", L"120000", Date(2024, 2, 29, 12, 0, 0)},
    };
    for (const Case& c : cases) {
        const std::optional<double> t = NmeaDateTime(c.date, c.time, &clock);
        ASSERT_TRUE(t.has_value()) << CString(c.date).GetString() << " " << CString(c.time).GetString();
        EXPECT_NEAR(*t, c.expected, 1e-9) << CString(c.date).GetString();
    }
    // 30 February, a time that is not one, a cut time.
    for (const auto& [date, time] : {std::pair{L"300224", L"120000"}, std::pair{L"150612", L"250000"},
                                     std::pair{L"150612", L"1230"}, std::pair{L"150612", L""},
                                     std::pair{L"150612", L"123045.5x"}})
        EXPECT_FALSE(NmeaDateTime(date, time, &clock).has_value()) << CString(date).GetString();
    // 15 June 2012 is day 41075 of the framework's dates.
    EXPECT_NEAR(Date(2012, 6, 15, 12, 0, 0), 41075.5, 1e-12);
}

TEST(SharedBodies, FixedTextStopsAtZeroAndAtTheFrameEnd)
{
    const unsigned char frame[] = {'A', 'B', 'C', 0, 'X', 'Y', 'Z', 'W'};
    EXPECT_EQ(G2Altus::GetFixedString(frame, 8, 0, 6), "ABC");
    EXPECT_EQ(G2Altus::GetFixedString(frame, 8, 4, 3), "XYZ");
    // A field past the frame's end is cut there, never read beyond.
    EXPECT_EQ(G2Altus::GetFixedString(frame, 8, 4, 100), "XYZW");
    EXPECT_EQ(G2Altus::GetFixedString(frame, 8, 8, 2), "");
    EXPECT_EQ(G2Altus::GetFixedString(frame, 8, -1, 2), "");
    EXPECT_EQ(G2Altus::GetFixedString(nullptr, 8, 0, 2), "");
    EXPECT_EQ(Str4char::len(), 1);
}

TEST(SharedBodies, PowerOffIsTheAnswerOfStopOutputs)
{
    CGPSConfig profiles;
    StoppingDriver driver(&profiles);
    EXPECT_EQ(driver.PowerOff(1), 1);
    driver.answer = 0;
    EXPECT_EQ(driver.PowerOff(1), 0);
    driver.answer = 2;
    EXPECT_EQ(driver.PowerOff(1), 0);
    EXPECT_EQ(driver.stops, 3);
}

TEST(SharedBodies, HeltraSendAppendsCrLfAndReturnsTheStatus)
{
    DriverFixture<> f;
    ASSERT_TRUE(f.Open());
    f.device.AnswerLine("$JASC,GPGGA,1", "OK");
    f.device.AnswerLine("$JOFF", "BAD");
    EXPECT_EQ(G2Heltra::SendCommand(f.driver, "$JASC,GPGGA,1", 0, 20), 0);
    EXPECT_TRUE(f.device.WaitReceived("$JASC,GPGGA,1\r\n"));
    EXPECT_EQ(G2Heltra::SendCommand(f.driver, "$JOFF", 0, 20), 1);
    // Too long for the command buffer once CR LF is on: never sent cut.
    const std::string longText(G2Base::kCommandSize - 2, 'A');
    EXPECT_EQ(G2Heltra::SendCommand(f.driver, longText.c_str(), 0, 1), 2);
    EXPECT_EQ(G2Heltra::SendCommand(f.driver, nullptr, 0, 1), 2);
    EXPECT_EQ(f.device.Received().find("AAAA"), std::string::npos);
}

TEST(ModemControlRecord, HeadDataAndForms)
{
    ModemControlRecord r;
    r.MakeSocketAddress("10.0.0.1", 2101);
    const std::string socket = "socket://10.0.0.1:2101";
    ASSERT_EQ(r.GetLength(), socket.size() + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.GetData().data())), socket);
    unsigned sum = 0;
    for (unsigned char c : socket)
        sum += c;
    const std::vector<unsigned char> head = r.Head();
    const unsigned char expected[20] = {0xBB, 0x88, 0x33, 0x11, 1, 0, 0, 0, static_cast<unsigned char>(socket.size() + 1),
                                        0, 0, 0, 0, 0, 0, 0, static_cast<unsigned char>(sum & 0xFF),
                                        static_cast<unsigned char>((sum >> 8) & 0xFF), 0, 0};
    ASSERT_EQ(head.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(head[static_cast<size_t>(i)], expected[i]) << i;

    r.MakeNtripConnect("u", "p", "caster", 2101, "MP", 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.GetData().data())), "u\np\ncaster\n2101\nMP\n1\n10\n");
    EXPECT_EQ(r.GetType(), 35u);
    r.MakeTcpConnect("u", "p", "host", 5000, "x");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.GetData().data())), "u\np\nhost\n5000\nx\n0\n0\n");
    r.MakeGprsAttach("gu", "gp", "apn", 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.GetData().data())), "gu\ngp\napn\n3\n");
    r.MakeClose();
    EXPECT_EQ(r.GetType(), 5u);
    EXPECT_EQ(r.GetLength(), 0u);
    EXPECT_EQ(r.GetSum(), 0u);
    // Nothing for a length below 1 or beyond the cap.
    EXPECT_EQ(r.SetData("abc", 0), 0);
    const std::vector<char> big(ModemControlRecord::kMaxData + 1, 'x');
    EXPECT_EQ(r.SetData(big.data(), static_cast<int>(big.size())), 0);
    EXPECT_EQ(r.GetLength(), 0u);
    r.MakeData("\x01\x02", 2);
    EXPECT_EQ(r.GetSum(), 3u);
}
