// The receiver's modems: '^' packet bytes and replies, a source table that
// arrives in pieces, the cellular modem's set-up dialogue, and replies that
// lie about their length.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "DriverFixture.h"
#include "core/msgbox.h"

using kvtest::DriverFixture;
using kvtest::LineDriver;

namespace {

// Runs modem exchanges in two ways: through a fixture whose scripted device answers expected
// requests with prepared bytes, and on a bare driver whose parsers get their replies by direct
// calls. An exchange that has to run into a time-out goes to a second thread, while the test waits
// for its deadline to be pending and then moves a fake clock, which starts at the value below.
// Dialogues whose requests are answered run on the test's own thread. Stored texts and source
// tables are read under the driver's work lock.
constexpr ULONGLONG kStart = 1000000;

// Layout: 0x5E, code, 255 - code, one length byte, data, then the XOR of everything before it. A
// code XORed with its complement gives 0xFF, so an empty packet ends in 0x5E ^ 0xFF = 0xA1
// whatever its code. The single length byte limits data to 255 bytes.
std::string Packet(int code, const std::string& data)
{
    std::string p;
    p += '\x5E';
    p += static_cast<char>(code);
    p += static_cast<char>(255 - code);
    p += static_cast<char>(data.size());
    p += data;
    unsigned char x = 0;
    for (const char c : p)
        x ^= static_cast<unsigned char>(c);
    p += static_cast<char>(x);
    return p;
}

// Same scheme as Packet, but with '$' and a length of two bytes, low byte first. The high byte is
// fixed at zero, so data must stay below 256 bytes. Frame('5', "\x02") gives 24 35 CA 01 00 02 D8.
std::string Frame(char code, const std::string& data)
{
    std::string f;
    f += '$';
    f += code;
    f += static_cast<char>(255 - static_cast<unsigned char>(code));
    f += static_cast<char>(data.size());
    f += '\0';
    f += data;
    unsigned char x = 0;
    for (const char c : f)
        x ^= static_cast<unsigned char>(c);
    f += static_cast<char>(x);
    return f;
}

using Fixture = DriverFixture<>;

}  // namespace

TEST(G2Modem, PacketBytesAndTheRawReply)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    // The explicit size of 5 is needed because the literal holds a zero byte; without it the
    // string would end after 0xBD.
    EXPECT_EQ(Packet(66, ""), std::string("\x5E\x42\xBD\x00\xA1", 5));
    const std::string reply = Packet(66, std::string("\x00\x02\x05", 3));
    f.device.Expect(Packet(66, "")).Reply(reply);
    unsigned char out[G2Base::kCommandSize];
    int length = 0;
    EXPECT_EQ(f.driver.SendModemPacket(66, nullptr, 0, -1, out, &length), 1);
    ASSERT_EQ(length, static_cast<int>(reply.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)), reply);
    EXPECT_EQ(f.driver.GetParseMode(), 0);
    EXPECT_EQ(f.driver.GetPort().GetFrameMode(), 2) << "the frame mode comes back";
    EXPECT_FALSE(f.driver.GetInternet().IsPaused());
    EXPECT_TRUE(f.host.beeps.empty());

    // Hardware texts and the voltage.
    f.device.Expect(Packet(2, "")).Reply(Packet(2, "FW 4.20"));
    EXPECT_EQ(f.driver.SendModemPacket(2, nullptr, 0, -1, nullptr, nullptr), 1);
    f.device.Expect(Packet(5, "")).Reply(Packet(5, std::string("\x03\x20", 2)));
    EXPECT_EQ(f.driver.SendModemPacket(5, nullptr, 0, -1, nullptr, nullptr), 1);
    // Taken after the last exchange has returned, so that no exchange runs while this thread holds
    // the lock.
    auto lock = f.driver.WorkLock();
    EXPECT_EQ(f.driver.Work().hardware.infoTexts[0], CString(L"FW 4.20"));
    EXPECT_EQ(f.driver.Work().hardware.powerTexts[0], CString(L"9.95V"));
}

TEST(G2Modem, SilentModemIsTriedFiveTimesWithBeeps)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    static const unsigned char kChannel[] = {3};
    // The call blocks until the fake clock passes its deadline, so it needs its own thread while
    // this one moves the time. The tries follow each other without a gap: they start at 1000000,
    // 1010000 and so on up to 1040000.
    std::future<int> r =
        std::async(std::launch::async, [&] { return f.driver.SendModemPacket(67, kChannel, 1, -1, nullptr, nullptr); });
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(f.TimeOut(kStart + 10000 * i, 10000)) << "try " << i + 1 << " waits ten seconds";
    EXPECT_EQ(r.get(), 0);
    // One beep per try; the fifth has a different sound because no further try follows it.
    EXPECT_EQ(f.host.beeps, (std::vector<UINT>{MB_ICONEXCLAMATION, MB_ICONEXCLAMATION, MB_ICONEXCLAMATION,
                                               MB_ICONEXCLAMATION, MB_ICONINFORMATION}));
    const std::vector<DWORD> pauses = f.env.Pauses();
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 100u), 10) << "100 ms before and after each try";
}

TEST(G2Modem, SourceTableSplitInsideAnStrLineYieldsItOnce)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    // The first cut falls inside the format field ("RTC" + "M 3.1") and the second inside the
    // identifier ("Potsd" + "am"). A parser that took each packet as whole lines would lose or
    // double a mount point. The CAS line and the end marker must not count as entries, which
    // leaves two.
    const std::string part1 = "SOURCETABLE 200 OK\r\nCAS;caster;2101;X;Y;0;DEU;52;13;0.0.0.0;0;\r\nSTR;MOUNT1;Berlin;RTC";
    const std::string part2 = "M 3.1;1004(1);2;GPS+GLO;NET;DEU;52.48;13.30;1;0;gen;none;B;N;9600;\r\nSTR;M2;Potsd";
    const std::string part3 = "am;CMR+;;2;GPS;NET;DEU;52.4;13.0;0;1;gen;none;B;N;4800;\r\nENDSOURCETABLE\r\n";
    // The packet with code 50 and data 1 comes before the table and the one with data 0 after it;
    // the text itself travels in packets with code 51.
    f.device.Expect(Packet(50, ""))
        .Reply(Packet(50, std::string("\x01", 1)))
        .Reply(Packet(51, part1))
        .Reply(Packet(51, part2))
        .Reply(Packet(51, part3))
        .Reply(Packet(50, std::string("\x00", 1)));
    EXPECT_EQ(f.driver.SendModemPacket(50, nullptr, 0, -1, nullptr, nullptr), 1);
    G2DataNTRIPSourcetable& table = f.driver.GetSourcetable();
    auto lock = f.driver.WorkLock();
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetAt(0)->mountpoint, CString(L"MOUNT1"));
    EXPECT_EQ(table.GetAt(0)->format, CString(L"RTCM 3.1"));
    EXPECT_EQ(table.GetAt(0)->formatCode, 2);
    EXPECT_EQ(table.GetAt(0)->nmea, 1);
    EXPECT_EQ(table.GetAt(1)->mountpoint, CString(L"M2"));
    EXPECT_EQ(table.GetAt(1)->formatCode, 4);
    // M2 has 0 in its NMEA field but 1 in the solution field right after it, and the second one is
    // what sets the flag here. MOUNT1 has these values the other way round and gets 1 from the
    // NMEA field itself.
    EXPECT_EQ(table.GetAt(1)->nmea, 1) << "a network solution wants the rover's GGA";
}

TEST(G2Modem, CellularModemWithTheSameSettingsOnlyWaitsForSignal)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    structProfileG2& p = f.profiles.GetActiveProfile();
    p.Internet.Mode = 8;
    SetChars(p.NTRIP.IPAddress, "caster.example.net");
    p.NTRIP.Port = 2101;
    SetChars(p.NTRIP.Username, "user");
    SetChars(p.NTRIP.Password, "secret");
    SetChars(p.GSM.APN, "internet.apn");
    const std::string on = Frame('5', std::string("\x02", 1));
    const std::string off = Frame('5', std::string("\x00", 1));
    // Queues one text command and its answer, both ended by CR LF. The device script is ordered,
    // so the calls below also fix the sequence of the dialogue.
    auto ok = [&](const std::string& command, const std::string& reply) {
        f.device.Expect(command + "\r\n").Reply(reply + "\r\n");
    };
    f.device.Expect(on).Reply(on);
    ok("BREVIK,CLOSE", "BREVIK,CLOSE,OK");
    ok("BREVIK,COM,19200,115200", "BREVIK,COM,OK");
    ok("BREVIK,MODEGPRS", "BREVIK,MODEGPRS,OK");
    ok("BREVIK,MODENTRIP", "BREVIK,MODENTRIP,OK");
    ok("BREVIK,USEGGA,OFF", "BREVIK,USEGGA,OK");
    // Host, port and access point in this answer equal those of the profile. The settings are
    // still written and saved afterwards, but the modem is not restarted. Changing one of these
    // values here or in the profile would break the checks on RESET below.
    ok("BREVIK,READALL", "BREVIK,ALL,1,2,3,4,5,6,caster.example.net,2101,a,b,c,d,internet.apn");
    ok("BREVIK,APN,internet.apn,,,", "BREVIK,APN,OK");
    ok("BREVIK,IPSET,caster.example.net,2101,,", "BREVIK,IPSET,OK");
    ok("BREVIK,USER,user:secret", "BREVIK,USER,OK");
    ok("BREVIK,SAVECONFIG", "BREVIK,SAVECONFIG,OK");
    // A reading of 99 does not count as a signal, so the command is sent again; 18 ends the wait.
    ok("BREVIK,CSQ", "BREVIK,CSQ,99");
    ok("BREVIK,CSQ", "BREVIK,CSQ,18");
    f.device.Expect(off).Reply(off);
    EXPECT_EQ(f.driver.ConfigureBrevikModem(), 1);
    EXPECT_TRUE(f.device.WaitScriptDone());
    EXPECT_EQ(f.device.Received().find("RESET"), std::string::npos);
    EXPECT_NE(std::find(f.host.texts.begin(), f.host.texts.end(), CString(L"Waiting for signal")),
              f.host.texts.end());
    EXPECT_EQ(std::find(f.host.texts.begin(), f.host.texts.end(), CString(L"Activating changes")),
              f.host.texts.end());
    EXPECT_EQ(f.driver.GetParseMode(), 0);
    EXPECT_EQ(f.driver.GetPort().GetFrameMode(), 2);
}

TEST(G2Modem, ACloseThatIsNotAcknowledgedChangesNothing)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    f.profiles.GetActiveProfile().Internet.Mode = 4;
    const std::string on = Frame('5', std::string("\x02", 1));
    const std::string off = Frame('5', std::string("\x00", 1));
    // The error text does not end the wait for the acknowledgement, so the call runs into its
    // five-second limit. The closing '5' frame is still expected after that, because the opening
    // one had already been answered.
    f.device.Expect(on).Reply(on).Expect("BREVIK,CLOSE\r\n").Reply("BREVIK,ERROR\r\n").Expect(off).Reply(off);
    std::future<int> r = std::async(std::launch::async, [&] { return f.driver.ConfigureBrevikModem(); });
    // The clock may move only once the command is out; otherwise the time could pass before the
    // wait it is meant for has begun.
    ASSERT_TRUE(f.device.WaitReceived("BREVIK,CLOSE\r\n"));
    ASSERT_TRUE(f.TimeOut(kStart, 5000));
    EXPECT_EQ(r.get(), 0);
    EXPECT_EQ(f.device.Received().find("BREVIK,COM"), std::string::npos);
}

TEST(G2Modem, RepliesThatLieAboutTheirLengthAreRefused)
{
    // The pending command of an exchange on a closed link, and replies
    // handed to the parsers as the monitor thread would.
    kvtest::FakeLinkEnvironment env;
    // The environment, host and profiles are declared before the driver that points to them, so
    // they are destroyed after it.
    kvtest::FakeDriverHost host;
    CGPSConfig profiles;
    LineDriver d(&profiles);
    d.SetHost(&host);
    d.SetEnvironment(&env);
    d.SetParseMode(2);
    const std::string ask = Packet(33, "");
    std::future<int> r =
        std::async(std::launch::async, [&] { return d.SendAndWait(ask.data(), static_cast<int>(ask.size()), 9); });
    // The last argument of SendAndWait is in seconds, so 9 puts the deadline at kStart + 9000.
    // Waiting for it makes sure the command is pending when the frames arrive.
    ASSERT_TRUE(env.WaitForWaiter(kStart + 9000));
    std::string liar = Packet(33, std::string(20, 'x'));
    // The frame has 4 + 20 + 1 = 25 bytes, but with a length of 60 its checksum would be at offset
    // 64, far beyond the end.
    liar[3] = 60;  // says 60 data bytes, carries 20
    d.HandleFrame(liar.data(), static_cast<int>(liar.size()));
    const std::string huge(G2Base::kCommandSize + 10, '\x21');
    d.HandleFrame(huge.data(), static_cast<int>(huge.size()));
    // Hands over the prefixes of the command with 0 to 4 bytes, the empty one included; the
    // complete 5 bytes are left out, since they could pass as an echo.
    for (size_t n = 0; n < ask.size(); ++n)
        d.HandleFrame(ask.data(), static_cast<int>(n));
    env.Advance(9000);
    EXPECT_EQ(r.get(), 0) << "none of them completed the exchange";

    // The text parser with a pending '$' frame: a reply shorter than the
    // command is no echo.
    d.SetParseMode(3);
    const std::string frame = Frame(';', std::string("\x05", 1));
    std::future<int> t =
        std::async(std::launch::async, [&] { return d.SendAndWait(frame.data(), static_cast<int>(frame.size()), 9); });
    // The clock already stands at kStart + 9000 from the first exchange, so nine more seconds end
    // at kStart + 18000.
    ASSERT_TRUE(env.WaitForWaiter(kStart + 18000));
    d.HandleFrame(frame.data(), 3);
    env.Advance(9000);
    EXPECT_EQ(t.get(), 0);
    d.SetParseMode(0);
}

TEST(G2Modem, PauseOfTheInternalLinkOnlyForItsModel)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    f.driver.PauseModemLink(0);
    f.driver.PauseModemLink(1);
    EXPECT_FALSE(f.driver.GetInternet().IsPaused());
    EXPECT_TRUE(f.device.Received().empty());
}

TEST(G2Modem, CasterSourceTableThroughTheCellularModemEndsOnlyWithItsEnd)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    structProfileG2& p = f.profiles.GetActiveProfile();
    SetChars(p.NTRIP.IPAddress, "10.0.0.9");
    p.NTRIP.Port = 2101;
    const std::string on = Frame('5', std::string("\x02", 1));
    const std::string off = Frame('5', std::string("\x00", 1));
    f.device.Expect(on).Reply(on);
    f.device.Expect("BREVIK,CLOSE\r\n").Reply("BREVIK,CLOSE,OK\r\n");
    f.device.Expect("BREVIK,IPSET,10.0.0.9,2101,,\r\n").Reply("BREVIK,IPSET,OK\r\n");
    f.device.Expect("BREVIK,SAVECONFIG\r\n").Reply("BREVIK,SAVECONFIG,OK\r\n");
    // The acknowledgement of OPEN is followed by the table line by line. The second CLOSE is
    // expected only after the end marker, so a dialogue that stopped at the first record would not
    // follow the script.
    f.device.Expect("BREVIK,OPEN\r\n")
        .Reply("BREVIK,OPEN,OK\r\n")
        .Reply("SOURCETABLE 200 OK\r\n")
        .Reply("STR;NEAR;Near;RTCM 3.2;1004;2;GPS;NET;DEU;52.1;13.1;0;0;gen;none;B;N;9600;\r\n")
        .Reply("STR;FAR;Far;CMR;;2;GPS;NET;DEU;53.1;14.1;0;0;gen;none;B;N;9600;\r\n")
        .Reply("ENDSOURCETABLE\r\n");
    f.device.Expect("BREVIK,CLOSE\r\n").Reply("BREVIK,CLOSE,OK\r\n");
    f.device.Expect(off).Reply(off);
    EXPECT_EQ(f.driver.SetBrevikModemServer(), 1);
    EXPECT_TRUE(f.device.WaitScriptDone());
    auto lock = f.driver.WorkLock();
    ASSERT_EQ(f.driver.GetSourcetable().GetCount(), 2);
    EXPECT_EQ(f.driver.GetSourcetable().GetAt(1)->formatCode, 4);
}

TEST(G2Modem, UploadSentenceAndSourceTableRecords)
{
    char gga[G2Internet::kBufferSize];
    G2Internet::BuildGGA(48.1173, -11.5166666666667, 545.4, 32768, 6, 2.0, 1.5, L"31", gga);
    const std::string s(gga);
    // The time of day varies; everything after it is fixed.
    ASSERT_GT(s.size(), 17u);
    EXPECT_EQ(s.substr(0, 7), "$GPGGA,");
    // The header takes 7 characters and the time 9, so the fixed part starts at 16; the last 5 are
    // '*', two checksum digits and CR LF. Latitude 48.1173 becomes 48 degrees and 0.1173 * 60 =
    // 7.038 minutes, and the negative longitude becomes W. Solution 32768 is sent as quality 4,
    // and station "31" is padded to "0031".
    EXPECT_EQ(s.substr(16, s.size() - 16 - 5), ",4807.03800000,N,01131.00000000,W,4,06,2.00,545.400,M,0.000,M,1.5,0031");
    EXPECT_EQ(G2Base::VerifyChecksum(s.c_str(), static_cast<int>(s.size() - 2)), 1) << "with its own checksum";
    EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
    // The age of -1.0 and the empty station also give empty fields, while solution 2 is sent as
    // quality 0.
    G2Internet::BuildGGA(-1.5, 2.25, 10.0, 2, 0, 0.0, -1.0, L"", gga);
    EXPECT_NE(std::string(gga).find(",0130.00000000,S,00215.00000000,E,0,,,10.000,M,0.000,M,,*"), std::string::npos)
        << "no satellites nor dilution sent: the fields are empty";

    G2DataNTRIPMountpoint m;
    // The identifier itself contains a semicolon between two quoted parts. They are joined with a
    // comma, and the later fields move back into place, as the format and latitude show. The
    // record stops after the longitude.
    EXPECT_EQ(G2Internet::ParseSourcetableRecord("STR;M1;\"A\";\"B\";RTCM 3;1004;2;GPS;NET;DEU;52.5;13.4\r\n", m), 1);
    EXPECT_EQ(m.identifier, CString(L"\"A,B\""));
    EXPECT_EQ(m.format, CString(L"RTCM 3"));
    EXPECT_EQ(m.latitude, 52.5);
    EXPECT_EQ(m.nmea, 1) << "missing NMEA field";
    // A record with nothing after the mount point is refused.
    EXPECT_EQ(G2Internet::ParseSourcetableRecord("STR;ONLY", m), 0);
}
