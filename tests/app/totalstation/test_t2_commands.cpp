// The commands the driver builds per make, as the exact bytes the fake
// instrument receives: the horizontal circle, turning, the joystick, the
// prism search window and the instrument settings; the tracking token swap
// of the star make; and the instrument menu's entries and information text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeInstrument.h"
#include "FakeLinkEnvironment.h"
#include "T2TestHost.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"

using kvtest::FakeInstrument;

namespace {

constexpr double kDeg = 57.295779513082195;

// The XOR block check as the makes append it: three digits and ETX.
std::string Checked(const std::string& text)
{
    int x = 0;
    for (char c : text)
        x ^= static_cast<signed char>(c);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", x);
    return text + digits + "\x03";
}

// Connected as model 0x10008, whose replies the driver reads; a test then
// puts another make's row in place to see the bytes that make is sent
// (the fake does not answer it, so each send ends after a short wait).
struct Commands : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(fake.Ready());
        t.SetLinkEnvironment(&env);
        t.SetHost(&host);
        ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
        PortSettings port = t.GetPortSettings(0);
        port.m_port = fake.ComPort();
        t.SetPortSettings(port, 0);
        t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
        for (int call : {111, 0, 2024, 109, 2020, 2008, 2113, 9027, 18007, 18005, 9037, 9013, 9047, 9048, 9051, 6001,
                         6002, 6004, 1059, 1004})
            fake.Answer(call, "%R1P,0," + std::to_string(call) + ":0");
        fake.Answer(5004, "%R1P,0,5004:0,\"ZPS02\"");
        fake.Answer(5003, "%R1P,0,5003:0,654321");
        fake.Answer(2107, "%R1P,0,2107:0,1.0,1.5");
        fake.AnswerLine("c", "?");
        // The status thread polls again once a search is over: not locked.
        fake.Answer(6021, "%R1P,0,6021:0,0");
        fake.Unlist(6021);
        ASSERT_EQ(t.Connect(nullptr), 1) << t.GetConnectError().ToUtf8();
        t.SetPausePolling(1);
        fake.ClearRequests();
    }
    void TearDown() override { t.Disconnect(1); }
    // Another make's row; its sends go unanswered.
    void Become(UINT code)
    {
        ASSERT_EQ(t.SelectModel(code, 0), 1);
        t.SetReplyTimeoutOverride(kvtest::kReplyTimeSilent);
    }
    bool Has(const std::string& line)
    {
        const std::vector<std::string> r = fake.Requests();
        return std::find(r.begin(), r.end(), line) != r.end();
    }
    // What arrived after the mark.
    std::string Since(size_t mark) { return fake.Received().substr(mark); }

    kvtest::FakeLinkEnvironment env;
    FakeInstrument fake{FakeInstrument::Transport::Pty, 7};
    kvtest::T2TestHost host;
    T2 t;
};

}  // namespace

TEST_F(Commands, TheHorizontalCircleGoesOutInRangeForEveryMake)
{
    // Radians for the remote-procedure-call robots: -30 is 330, 720 is 0.
    EXPECT_EQ(t.SetHorizontalAngle(-30.0, nullptr), 1);
    EXPECT_TRUE(Has("%R1Q,2008,2008:3"));
    EXPECT_TRUE(Has("%R1Q,2113,2113:5.759587"));
    EXPECT_EQ(t.SetHorizontalAngle(720.0, nullptr), 1);
    EXPECT_TRUE(Has("%R1Q,2113,2113:0.000000"));

    const double almostAround = 359.0 + 59.0 / 60.0 + 59.6 / 3600.0;
    const double dms = 123.0 + 45.0 / 60.0 + 6.0 / 3600.0;
    std::string ct = "\x01" "CT\x02!HAN1234506\x03";
    int sum = 0;
    for (size_t i = 1; i < ct.size(); ++i)
        sum += static_cast<signed char>(ct[i]);
    ct += static_cast<char>(((sum % 64) + 64) % 64 + 32);
    ct += "\x04\r\n";
    const struct {
        UINT model;
        double hz;
        std::string bytes;
    } cases[] = {
        {0x40002, almostAround, "/Dc 0.0000\r\n"},
        {0x40002, dms, "/Dc 123.4506\r\n"},
        {0x40002, -dms, "/Dc 236.1454\r\n"},
        {0x40002, 720.0 + dms, "/Dc 123.4506\r\n"},
        {0x80002, dms, "WG,21=123.4506\r\n"},
        {0x20002, dms, "J074\x03" + Checked("J+1234506d")},
        {0x400001, dms, ct},
        {0x800001, dms, "!KHz   |        123.4506 DMS \r\n"},
        {0x40001, dms, "*ST0\r\n/Dc 123.4506\r\n*ST1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.model << " " << c.hz);
        Become(c.model);
        const size_t mark = fake.Received().size();
        t.SetHorizontalAngle(c.hz, nullptr);
        ASSERT_TRUE(fake.WaitReceived(c.bytes));
        EXPECT_NE(Since(mark).find(c.bytes), std::string::npos);
        EXPECT_EQ(t.GetRow().setHz.text, c.bytes);
    }
    // A make without a circle command sends nothing.
    Become(0x100001);
    const size_t mark = fake.Received().size();
    EXPECT_EQ(t.SetHorizontalAngle(10.0, nullptr), 0);
    EXPECT_EQ(Since(mark), "");
}

TEST(StarTracking, TheStateTokenSwapsInItsSlotsAndNowhereElse)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x40001, 0), 1);
    const T2ModelRow before = t.GetRow();
    t.SetTrackingMode(1, 1, nullptr);
    const T2ModelRow& on = t.GetRow();
    const T2Command T2ModelRow::*slots[] = {
        &T2ModelRow::levelModeOff, &T2ModelRow::guideLightOff, &T2ModelRow::guideLightHigh,
        &T2ModelRow::infoQuery,    &T2ModelRow::lockOn,        &T2ModelRow::lockOff,
        &T2ModelRow::edmSetup,     &T2ModelRow::afterMeasure,  &T2ModelRow::atrOn,
        &T2ModelRow::atrOff,       &T2ModelRow::searchFinish,  &T2ModelRow::prismModeCommand,
        &T2ModelRow::reflectorlessModeCommand, &T2ModelRow::measureAngles,
    };
    int swapped = 0;
    for (auto slot : slots) {
        const std::string& was = (before.*slot).text;
        const size_t at = was.find("*ST1");
        if (at == std::string::npos) {
            EXPECT_EQ((on.*slot).text, was);
            continue;
        }
        ++swapped;
        std::string want = was;
        want.replace(at, 4, "*ST3");
        EXPECT_EQ((on.*slot).text, want);
    }
    EXPECT_GT(swapped, 0);
    EXPECT_EQ(on.laserPointerOn.text, before.laserPointerOn.text);
    EXPECT_EQ(t.SetTrackingMode(0, 1, nullptr), 1);
    for (auto slot : slots)
        EXPECT_EQ((t.GetRow().*slot).text, (before.*slot).text);
    EXPECT_EQ(t.GetTrackingMode(), 0);
}

TEST_F(Commands, TurningBuildsThePositioningCommandOfTheMake)
{
    // Robot: radians, the vertical angle reduced as well, lock released.
    EXPECT_EQ(t.TurnTo(-10.0, 450.0, 1, nullptr, nullptr), 1);
    EXPECT_TRUE(Has("%R1Q,9027,9027:6.108652,1.570796,1,0,0"));

    // The star make with target recognition and tracking on.
    Become(0x40001);
    t.SetAtrMode(1, nullptr);
    t.SetTrackingMode(1, 1, nullptr);
    t.TurnTo(10.0, 90.0, 0, nullptr, nullptr);
    EXPECT_EQ(t.GetRow().turnTo.text,
              "*ST0\r\n*/PA 0,0,1.3000,1.3000\r\n*DHA0100000VA0900000\r\n*/PA 1,0,1.3000,1.3000\r\n*ST3\r\n");
    // The register make: precise or coarse in gon.
    Become(0x80001);
    t.TurnTo(90.0, 90.0, 0, nullptr, nullptr);
    EXPECT_EQ(t.GetRow().turnTo.text, "PV,7=100.000000:60#100.000000:60\x04");
    t.TurnTo(90.0, 90.0, 1, nullptr, nullptr);
    EXPECT_EQ(t.GetRow().turnTo.text, "PV,7=100.000000:5#100.000000:5\x04");
    // A make without positioning sends nothing.
    Become(0x100001);
    const size_t mark = fake.Received().size();
    EXPECT_EQ(t.TurnTo(1.0, 2.0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Since(mark), "");
}

TEST_F(Commands, TheJoystickSpeedsOfEachMake)
{
    Become(0x10001);
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
    EXPECT_EQ(t.Joystick(0x26, 3), 1);
    EXPECT_TRUE(Has("%R1Q,6004,6004:0.000000,-0.260000"));
    fake.ClearRequests();
    EXPECT_EQ(t.Joystick(0x25, 9), 1);
    EXPECT_TRUE(Has("%R1Q,6004,6004:0.790000,0.000000"));
    fake.ClearRequests();
    EXPECT_EQ(t.Joystick(0x25, -1), 1);
    EXPECT_EQ(fake.Requests(), (std::vector<std::string>{"%R1Q,6002,6002:0", "%R1Q,6001,6001:2"}));

    Become(0x20001);
    size_t mark = fake.Received().size();
    t.Joystick(0x26, 1);
    EXPECT_NE(Since(mark).find(Checked("T1C+020+000")), std::string::npos);
    Become(0x20008);
    mark = fake.Received().size();
    t.Joystick(0x27, 2);
    EXPECT_NE(Since(mark).find(Checked("T1C-085+000")), std::string::npos);
    mark = fake.Received().size();
    t.Joystick(0x27, 0);
    EXPECT_NE(Since(mark).find(Checked("T1C+000+000") + "ZB52031\x03"), std::string::npos) << Since(mark);

    // Makes without motor speeds keep steps for the status thread.
    Become(0x40002);
    const struct {
        int key, speed;
        double hz, v;
    } steps[] = {{0x25, 2, 20, 0}, {0x27, 1, -10, 0}, {0x26, 3, 0, -40}, {0x28, 9, 0, 0},
                 {0x28, 1, 0, 10}, {0x30, 3, 0, 0},   {0x25, -1, 0, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.key << " " << s.speed);
        EXPECT_EQ(t.Joystick(s.key, s.speed), 1);
        double hz = -1, v = -1;
        t.GetJoystickSpeeds(&hz, &v);
        EXPECT_EQ(hz, s.hz);
        EXPECT_EQ(v, s.v);
    }
}

TEST_F(Commands, TheRobotSearchWindowEndsAt400MetresAndAFailedSearchTurnsAside)
{
    Become(0x10001);
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
    t.GetProfile()->m_edmDistMin = -5.0;
    t.GetProfile()->m_edmDistMax = 1000.0;
    CSearchSettings window;
    window.searchMode = 64;
    t.SetSearchSettings(window);
    EXPECT_EQ(t.SearchPrism(2, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(Has("%R1Q,9047,9047:0,400"));
    EXPECT_TRUE(Has("%R1Q,9051,9051:1,1"));
    // Found: locked on afterwards.
    EXPECT_TRUE(Has("%R1Q,18007,18007:1"));

    // Mode 128 finds nothing: the search is finished and the instrument
    // turned 10 degrees on.
    window.searchMode = 128;
    t.SetSearchSettings(window);
    fake.Answer(9051, "%R1P,0,9051:8710");
    fake.ClearRequests();
    EXPECT_EQ(t.SearchPrism(2, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(Has("%R1Q,9051,9051:-1,1"));
    EXPECT_TRUE(Has("c"));
    EXPECT_TRUE(Has("%R1Q,9027,9027:1.174533,1.500000,0,0,0"));
    EXPECT_EQ(t.IsSearchRunning(), 0);

    // An unknown search kind asks whether to change the settings.
    window.searchMode = 2048;
    t.SetSearchSettings(window);
    EXPECT_EQ(t.SearchPrism(2, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], 35500u * 100000u + 35513u);

    // A tape target needs no search.
    fake.ClearRequests();
    ASSERT_EQ(t.SetEdmMode(3, 0, nullptr), 1);
    EXPECT_EQ(t.SearchPrism(1, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(Commands, InstrumentSettingsGoOutOnlyWhenTheyChanged)
{
    Become(0x4000001);
    InstrumentSettings s;
    s.temperature = 20.0;
    s.pressure = 1013.0;
    s.option[3] = 2;
    size_t mark = fake.Received().size();
    t.ApplyInstrumentSettings(s);
    ASSERT_TRUE(fake.WaitReceived("/Dn 0,2\r\n"));
    EXPECT_EQ(Since(mark), "/De 0.000,0.000,20,1013\r\n/Dn 0,2\r\n");
    mark = fake.Received().size();
    t.ApplyInstrumentSettings(s);
    EXPECT_EQ(Since(mark), "");
    InstrumentSettings read;
    t.ReadInstrumentSettings(&read);
    EXPECT_EQ(read.option[3], 2);
}

TEST_F(Commands, TheInstrumentMenuOffersWhatTheModelHas)
{
    auto commands = [this] {
        CMenu1Dlg menu;
        t.FillInstrumentMenu(menu);
        std::vector<int> out;
        for (int i = 0; i < menu.GetItemCount(); ++i)
            out.push_back(menu.GetCommand(i));
        return out;
    };
    Become(0x10001);
    t.SetReplyTimeoutOverride(kvtest::kReplyTimeAnswered);
    // Guide light, laser pointer, target recognition, follow, level,
    // positioning, joystick, information, EDM, tolerances, search, and the
    // instrument dialog (another instrument, or disconnecting).
    EXPECT_EQ(commands(), (std::vector<int>{9, 7, 2, 12, 14, 0, 10, 13, 15, 16, 5, 18}));
    t.SetGuideLight(1, nullptr);
    t.SetFollowOnMap(1);
    EXPECT_EQ(commands().front(), 8);
    EXPECT_EQ(commands()[3], 11);
    t.RunInstrumentMenuCommand(8);
    EXPECT_EQ(t.GetGuideLight(), 0);
    EXPECT_TRUE(Has("%R1Q,1059,1059:0"));
    // A laser meter has no EDM settings entry.
    env.instrumentType = 256;
    const std::vector<int> meter = commands();
    EXPECT_EQ(std::count(meter.begin(), meter.end(), 15), 0);
    // Without a link nothing is offered.
    t.Disconnect(1);
    EXPECT_TRUE(commands().empty());
}

TEST(InstrumentInformation, TheTextsAfterTheColonsStartInOneColumn)
{
    const CString lines[] = {L"Model: ZPS16", L"", L"Serial number: 1234", L"no colon here", L"Firmware:3.1"};
    EXPECT_EQ(T2::AlignInformation(lines, 5),
              CString(L"Model:         ZPS16\r\nSerial number: 1234\r\nno colon here\r\nFirmware:     3.1"));
    const CString two[] = {L"Abcde: x", L"Abcdefghijklmno: y"};
    EXPECT_EQ(T2::AlignInformation(two, 2), CString(L"Abcde:           x\r\nAbcdefghijklmno: y"));
    EXPECT_EQ(T2::AlignInformation(two, 0), CString());
}
