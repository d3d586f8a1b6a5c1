// Radio modems against byte and text transcripts: the binary radio's query,
// a silent binary radio, the text radio's power probing and channel map,
// Satel replies, pass-through answers in pieces, and the bounds on what a
// radio may list.
#include <gtest/gtest.h>

#include <future>
#include <random>
#include <thread>
#include <string>

#include "DriverFixture.h"

using kvtest::DriverFixture;

namespace {

// Runs radio queries and configurations, either against a scripted device or on a closed link with
// replies passed straight to the parser. Direct queries fill the driver's radio configuration,
// which is read under the work lock where a link is open; pass-through queries wrap the commands
// in a receiver command and fill a RadioSettings of the caller. Steps that end by time-out need a
// second thread for the dialogue, while the test moves the fake clock. That clock starts at the
// value below, and a wait has to be pending before the time is moved.
constexpr ULONGLONG kStart = 1000000;

// Takes int because values such as 0xF7 do not fit a signed char and would be rejected as
// narrowing in a list of char. Zero bytes are kept, since they are appended one by one.
std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (const int v : b)
        s += static_cast<char>(v);
    return s;
}

using Fixture = DriverFixture<>;

}  // namespace

TEST(G2Radio, BinaryRadioQueryTranscript)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    // A request is 0x01, a code, optional data and a last byte that makes up 255 with the code:
    // 0x08 + 0xF7, or 0x1D + 0x00 + 0xE2. The reply repeats the code with the top bit set, so 0x08
    // is answered by 0x88, and carries the value in its third byte. "+++" has no reply in this
    // script, which is why the clock must move two seconds before the first request goes out.
    f.device.Expect("+++")
        .Expect(Bytes({0x01, 0x08, 0xF7}))
        .Reply(Bytes({0x01, 0x88, 0x02, 0x00}))
        .Expect(Bytes({0x01, 0x04, 0xFB}))
        .Reply(Bytes({0x01, 0x84, 0x05, 0x00}))
        .Expect(Bytes({0x01, 0x0C, 0xF3}))
        .Reply(Bytes({0x01, 0x8C, 0x03, 0x00}))
        .Expect(Bytes({0x01, 0x2A, 0xD5}))
        .Reply(Bytes({0x01, 0xAA, 0x07, 0x00}))
        .Expect(Bytes({0x01, 0x59, 0xA6}))
        .Reply(Bytes({0x01, 0xD9, 0x01, 0x00}))
        .Expect(Bytes({0x01, 0x1D, 0x00, 0xE2}))
        .Reply(Bytes({0x01, 0x9D, 0x00, 0x00}));
    std::future<int> r = std::async(std::launch::async, [&] { return f.driver.QueryRadio(2); });
    ASSERT_TRUE(f.TimeOut(kStart, 2000)) << "the escape's answer is not awaited";
    EXPECT_EQ(r.get(), 1);
    EXPECT_EQ(f.device.Received(), "+++" + Bytes({0x01, 0x08, 0xF7, 0x01, 0x04, 0xFB, 0x01, 0x0C, 0xF3, 0x01, 0x2A,
                                                  0xD5, 0x01, 0x59, 0xA6, 0x01, 0x1D, 0x00, 0xE2}));
    auto lock = f.driver.WorkLock();
    G2DataRadioConfig& c = f.driver.GetRadioConfig();
    EXPECT_EQ(c.title, CString(L"Pacific Crest"));
    EXPECT_EQ(c.GetProtocolCount(), 7);
    // The values come from the third bytes of the replies: 0x88 brought protocol 2, 0x84 channel 5
    // and 0x8C the 3 that is reduced to 1 for scrambling.
    EXPECT_EQ(c.GetSelectedProtocol(), 2);
    EXPECT_EQ(c.GetProtocol(2)->name, CString(L"Packet"));
    EXPECT_EQ(c.GetChannelCount(), 16);
    EXPECT_EQ(c.GetSelectedChannel(), 5);
    EXPECT_EQ(c.scrambling, 1) << "values above 1 are on";
    EXPECT_EQ(c.valueAA, 7);
    EXPECT_EQ(c.flagD9, 1);
    // The dialogue changes the port's and parser's modes for its own replies, so they must be back
    // at the values used for normal reception.
    EXPECT_EQ(f.driver.GetParseMode(), 0);
    EXPECT_EQ(f.driver.GetPort().GetFrameMode(), 2);
    EXPECT_EQ(f.driver.GetPort().GetInactivityCheck(), 0) << "as it was before the dialogue";
}

TEST(G2Radio, SilentBinaryRadioGetsOnlyTheEscapeTheQueryAndTheExit)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    std::future<int> r = std::async(std::launch::async, [&] { return f.driver.QueryRadio(2); });
    // Three waits follow each other: two seconds after the escape, five for request 0x08 and five
    // for request 0x1D, which is sent although the radio never answered. The four requests between
    // them are left out once the first has failed.
    ASSERT_TRUE(f.TimeOut(kStart, 2000));
    ASSERT_TRUE(f.TimeOut(kStart + 2000, 5000));
    ASSERT_TRUE(f.TimeOut(kStart + 7000, 5000));
    EXPECT_EQ(r.get(), 0);
    const std::string sent = "+++" + Bytes({0x01, 0x08, 0xF7, 0x01, 0x1D, 0x00, 0xE2});
    ASSERT_TRUE(f.device.WaitReceived(sent));
    EXPECT_EQ(f.device.Received(), sent);
    EXPECT_EQ(f.driver.QueryRadio(4), 0) << "not a direct radio: nothing sent";
}

TEST(G2Radio, TextRadioProbesPowersAndReadsItsChannelMap)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    auto line = [&](const std::string& command, const std::string& reply) {
        f.device.Expect(command + "\r\n").Reply(reply + "\r\n");
    };
    f.device.Expect("+++").Reply("@00\r\n");
    line("state temp", "31 C");
    line("info sw", "V2.10");
    // The radio's own power is read first, because the probing that follows changes it. 30 is
    // refused and 100 accepted, which gives the lower limit; 35000 and 15000 are refused and 2000
    // accepted, which gives the upper one. The last power command sets the 500 again.
    line("link pwrw", "500");
    line("link pwrw 30", "@01");
    line("link pwrw 100", "@00");
    line("link pwrw 35000", "@02");
    line("link pwrw 15000", "@02");
    line("link pwrw 2000", "@00");
    line("link pwrw 500", "@00");
    line("map", "C1 F450.12500 W12.5 P1\r\nC2 F450.25000 W12.5 P1");
    line("link chan", "2");
    line("state freq", "450.25");
    line("link prot", "14");
    line("link mod", "1");
    line("link scram", "0");
    line("link space", "1");
    line("link fec", "1");
    f.device.Expect("datamode\r\n");
    // The map has no closing line, so the query blocks until the clock moves and cannot run on
    // this thread.
    std::future<int> r = std::async(std::launch::async, [&] { return f.driver.QueryRadio(2048); });
    ASSERT_TRUE(f.device.WaitReceived("map\r\n"));
    // Both map lines are in before the map's time-out is let pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::kGenerousMs);
    // Polls in real time, because the fake clock has to stand still until both lines are stored.
    // The inner scope releases the lock before the sleep, so that the receiving thread can store
    // the lines meanwhile.
    while (std::chrono::steady_clock::now() < deadline) {
        {
            auto lock = f.driver.WorkLock();
            if (f.driver.GetRadioConfig().GetChannelCount() == 2)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(f.TimeOut(kStart, 5000)) << "the map ends by its time-out";
    EXPECT_EQ(r.get(), 1);
    EXPECT_TRUE(f.device.WaitScriptDone());
    auto lock = f.driver.WorkLock();
    G2DataRadioConfig& c = f.driver.GetRadioConfig();
    EXPECT_EQ(c.title, CString(L"Digital UHF"));
    EXPECT_EQ(c.firmware, CString(L"V2.10"));
    ASSERT_EQ(c.GetPowerCount(), 5);
    const int powers[] = {100, 250, 500, 1000, 2000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.GetPower(i)->code, powers[i]);
    EXPECT_EQ(c.GetSelectedPower(), 500);
    ASSERT_EQ(c.GetChannelCount(), 2);
    // The radio gives MHz and the configuration holds Hz: "450.25000" becomes 450250000.
    EXPECT_EQ(c.GetChannel(1)->frequency, 450.25e6);
    EXPECT_EQ(c.GetSelectedChannel(), 2);
    EXPECT_EQ(c.GetSelectedProtocol(), 14);
    EXPECT_EQ(c.GetSelectedBandwidth(), 12500);
    EXPECT_EQ(c.fecKnown, 1);
}

TEST(G2Radio, PowerListsFromTheProbedLimits)
{
    // Limits found by probing and the list expected from them. In the first three cases the list
    // has only fixed steps within the limits, so 30 and 320 do not appear themselves. In the last,
    // it starts at 2000 and rises by 2600, a fifth of the range, to 9800, and then ends with the
    // upper limit.
    struct Case {
        int lowest, highest;
        std::vector<int> powers;
    };
    const Case cases[] = {
        {30, 1000, {100, 250, 500, 1000}},
        {100, 2000, {100, 250, 500, 1000, 2000}},
        {320, 35000, {500, 1000, 5000, 10000, 15000, 20000, 35000}},
        {2000, 15000, {2000, 4600, 7200, 9800, 15000}},
    };
    // The using declaration makes FillPowerList public here, so that the test can call it without
    // a radio dialogue.
    class Exposed : public kvtest::LineDriver {
    public:
        using LineDriver::LineDriver;
        using G2Base::FillPowerList;
    };
    CGPSConfig profiles;
    Exposed d(&profiles);
    for (const Case& c : cases) {
        // The same driver serves all cases, so each call also has to replace the list left by the
        // one before. The third argument is the power to select.
        d.FillPowerList(c.lowest, c.highest, c.highest);
        std::vector<int> got;
        for (int i = 0; i < d.GetRadioConfig().GetPowerCount(); ++i)
            got.push_back(d.GetRadioConfig().GetPower(i)->code);
        EXPECT_EQ(got, c.powers) << c.lowest << "-" << c.highest;
        EXPECT_EQ(d.GetRadioConfig().GetSelectedPower(), c.highest);
    }
}

TEST(G2Radio, SatelRepliesAndPassThroughAnswersInPieces)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    auto line = [&](const std::string& command, const std::string& reply) {
        f.device.Expect(command + "\r\n").Reply(reply + "\r\n");
    };
    line("SL%D?", "EASy-35W");
    line("SL%V?", "3.22.1");
    line("SL&F?", "Tx 438.12500 MHz / Rx 438.12500 MHz");
    line("SL@P?", " 25000 mW");
    line("SL&W?", "12.5 kHz");
    line("SL@S?", "0");
    EXPECT_EQ(f.driver.QueryRadio(8), 1);
    {
        // The lock ends with this block, so the next dialogue does not run while the test holds
        // it.
        auto lock = f.driver.WorkLock();
        G2DataRadioConfig& c = f.driver.GetRadioConfig();
        EXPECT_EQ(c.model, CString(L"EASy-35W"));
        EXPECT_EQ(c.frequency, 438.125e6);
        ASSERT_EQ(c.GetPowerCount(), 4) << "the 35 W radio offers only its watt steps";
        EXPECT_EQ(c.GetSelectedPower(), 25000);
        EXPECT_EQ(c.GetBandwidthCount(), 3);
        EXPECT_EQ(c.GetSelectedBandwidth(), 12500);
    }

    // Through the receiver: the radio's answer comes in pieces of "#PASS"
    // frames; only the whole answer completes the query.
    f.device.Expect("$PASS,\"SL&F?\"\r\n")
        .Reply("#PASS,1;COM2,Tx 438.1\\x0D\\\\*12\r\n")
        .Reply("#PASS,2;COM2,2500 MHz*34\r\n");
    f.device.Expect("$PASS,\"SL@P?\"\r\n").Reply("#PASS,3;COM2, 1000 mW*56\r\n");
    // Probes the limits around the current 1000 mW. 10 is accepted and becomes the minimum; 10000
    // is refused, so the maximum stays at 1000. The last command sets the power that was read
    // before the probing.
    f.device.Expect("$PASS,\"SL@P=10\"\r\n").Reply("#PASS,4;COM2,OK*00\r\n");
    f.device.Expect("$PASS,\"SL@P=10000\"\r\n").Reply("#PASS,5;COM2,ERROR*00\r\n");
    f.device.Expect("$PASS,\"SL@P=1000\"\r\n").Reply("#PASS,6;COM2,OK*00\r\n");
    RadioSettings settings;
    EXPECT_EQ(f.driver.QueryRadioPassThrough(32, "$PASS,", &settings), 1);
    EXPECT_TRUE(f.device.WaitScriptDone()) << "the radio gets its own power back";
    EXPECT_EQ(settings.kind, 32);
    EXPECT_EQ(settings.frequency, 438.125e6);
    EXPECT_EQ(settings.power, 1000);
    EXPECT_EQ(settings.minPower, 10);
    EXPECT_EQ(settings.maxPower, 1000);
}

TEST(G2Radio, PassThroughConfigureBounds)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    RadioSettings s;
    s.currentChannel = 16;
    EXPECT_EQ(f.driver.ConfigureRadioPassThrough(0x10000, "", 0, 0, 0, 0, &s), 0);
    EXPECT_EQ(f.driver.ConfigureRadioPassThrough(256, "", 1, 6, 0, 0, &s), 0);
    EXPECT_TRUE(f.device.Received().empty()) << "refused before anything is sent";

    // A channel index beyond the table read is refused after the escape.
    f.device.Expect("++++").Reply("@00\r\n");
    f.device.Expect("state temp\r\n").Reply("30 C\r\n");
    // With two entries the valid indices are 0 and 1, so index 5 is refused. This check comes
    // after the first two commands, which is why the script has to answer them.
    s.channelCount = 2;
    std::future<int> r =
        std::async(std::launch::async, [&] { return f.driver.ConfigureRadioPassThrough(4096, "", 0, 5, 1, 500, &s); });
    EXPECT_EQ(r.get(), 0);
    EXPECT_EQ(f.device.Received().find("link chan"), std::string::npos);

    // Index -1 tunes nothing and sends the rest.
    f.device.ClearRequests();
    f.device.Expect("++++").Reply("@00\r\n");
    f.device.Expect("state temp\r\n").Reply("30 C\r\n");
    // The protocol 1 and the power 500 of the call appear as the numbers in these commands.
    for (const char* command : {"link prot 1", "link scram 0", "link pwrw 500"})
        f.device.Expect(std::string(command) + "\r\n").Reply("@00\r\n");
    f.device.Expect("save\r\n").Reply("@00\r\n");
    EXPECT_EQ(f.driver.ConfigureRadioPassThrough(4096, "", 0, -1, 1, 500, &s), 1);
    const std::string sent = f.device.Received();
    // The received text may still hold the earlier dialogue, so the search starts at the last
    // escape.
    EXPECT_EQ(sent.find("link chan", sent.rfind("++++")), std::string::npos);
}

TEST(G2Radio, HostileRadioRepliesUnderEveryKind)
{
    // Each dialogue runs on a closed link while junk reaches its parser as
    // the monitor thread would hand it over; the clock moves until the
    // dialogue gives up.
    std::mt19937 random(107);
    const char alphabet[] = "C F@0123 \r\nMHzmWkHz#PASS;,*\\x:-";
    for (const int kind : {2, 8, 0x4000000, 2048, 32, 4096, 0x80000, 0x10000}) {
        kvtest::FakeLinkEnvironment env;
        kvtest::FakeDriverHost host;
        CGPSConfig profiles;
        kvtest::LineDriver d(&profiles);
        d.SetHost(&host);
        d.SetEnvironment(&env);
        RadioSettings settings;
        // The first three kinds and 2048 belong to the direct query, and the other four to the
        // pass-through query. Driver and settings are declared before the future, so they outlive
        // the thread that uses them.
        std::future<int> r = std::async(std::launch::async, [&] {
            return kind == 32 || kind == 4096 || kind == 0x80000 || kind == 0x10000
                       ? d.QueryRadioPassThrough(kind, "$P,", &settings)
                       : d.QueryRadio(kind);
        });
        int rounds = 0;
        // Each round waits up to a real millisecond and then moves the clock by one second, so
        // waits in the dialogue keep expiring. The limit of 20000 rounds stops the loop if the
        // dialogue does not end.
        while (r.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && rounds++ < 20000) {
            std::string junk(random() % 120, '\0');
            // About one byte in five is arbitrary and the rest are characters found in real
            // replies, so that junk gets past the first checks more often. Subtracting 1 leaves
            // out the literal's closing zero.
            for (char& c : junk)
                c = random() % 5 == 0 ? static_cast<char>(random()) : alphabet[random() % (sizeof alphabet - 1)];
            d.HandleFrame(junk.data(), static_cast<int>(junk.size()));
            env.Advance(1000);
        }
        ASSERT_EQ(r.wait_for(std::chrono::seconds(60)), std::future_status::ready) << std::hex << kind;
        // Either result is accepted, since junk may happen to look like an answer. What counts is
        // that the dialogue ends, its tables stay within their limits and the parse mode returns
        // to 0.
        r.get();
        EXPECT_LE(settings.channelCount, RadioSettings::kMaxChannels);
        EXPECT_LE(settings.protocolCount, RadioSettings::kMaxProtocols);
        EXPECT_EQ(d.GetParseMode(), 0);
    }
}

TEST(G2Radio, TextRadioConfigurationRepeatsACommandForAnUnknownSpacing)
{
    Fixture f;
    ASSERT_TRUE(f.Open());
    {
        auto lock = f.driver.WorkLock();
        G2DataRadioConfig& c = f.driver.GetRadioConfig();
        c.AddChannel(4, L"4", 450e6, 1);
        c.AddProtocol(14, L"Satel Rx", 1);
        c.AddPower(500, L"500 mW", 1);
        // No "link space" command is expected for 15000 Hz. In its place in the sequence, the
        // script expects "link fec 1" a second time.
        c.AddBandwidth(15000, L"15 kHz", 1);
        c.fec = 1;
    }
    f.device.Expect("+++").Reply("@00\r\n");
    f.device.Expect("state temp\r\n").Reply("30 C\r\n");
    for (const char* command :
         {"link chan 4", "link prot 14", "link scram 0", "link fec 1", "link fec 1", "link pwrw 500", "save"})
        f.device.Expect(std::string(command) + "\r\n").Reply("@00\r\n");
    f.device.Expect("datamode\r\n");
    EXPECT_EQ(f.driver.ConfigureRadio(2048), 1);
    EXPECT_TRUE(f.device.WaitScriptDone());
    EXPECT_EQ(f.device.Received().find("link space"), std::string::npos);
}

TEST(G2Radio, PassThroughTextRadioKeepsItsTablesWithinBounds)
{
    // The dialogue on a closed link; each reply is handed to the parser once
    // its command is pending, and the listings end on the test's clock.
    kvtest::RecordingEnvironment env;
    kvtest::FakeDriverHost host;
    CGPSConfig profiles;
    kvtest::LineDriver d(&profiles);
    d.SetHost(&host);
    d.SetEnvironment(&env);
    RadioSettings settings;
    std::future<int> r =
        std::async(std::launch::async, [&] { return d.QueryRadioPassThrough(4096, "$PCMD,", &settings); });
    // Waits in real time until the dialogue has reached the given command. A reply handed over
    // earlier would meet the previous command instead. The limit keeps a stalled dialogue from
    // blocking the test.
    auto pending = [&](const std::string& command) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::kGenerousMs);
        while (d.PendingCommand() != command) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    auto answer = [&](const std::string& command, const std::vector<std::string>& replies) {
        // A failed ASSERT leaves only this lambda and not the test, so the steps after it still
        // run.
        ASSERT_TRUE(pending("$PCMD," + command)) << command;
        for (const std::string& reply : replies)
            d.HandleFrame(reply.data(), static_cast<int>(reply.size()));
    };
    // A listing completes nothing: its command ends by the time-out.
    auto listing = [&](const std::string& command, const std::vector<std::string>& lines) {
        answer(command + "\r\n", lines);
        // The deadline is taken from the current clock, because each listing moves it on by five
        // seconds. Waiting for it first makes sure that the time-out hits this command.
        ASSERT_TRUE(env.WaitForWaiter(env.Now() + 5000));
        env.Advance(5000);
    };
    answer("++++", {"@00"});
    answer("state temp\r\n", {"25 C"});
    answer("link pwrw\r\n", {"1000"});
    // This radio accepts values outside its range and sets the nearest it can, so the limits come
    // from reading the power back: 30 gives 100 and 35000 gives 2000. The 1000 read at the start
    // is set again at the end.
    answer("link pwrw 30\r\n", {"@00"});
    answer("link pwrw\r\n", {"100"});
    answer("link pwrw 35000\r\n", {"@00"});
    answer("link pwrw\r\n", {"2000"});
    answer("state freq\r\n", {"450.125"});
    answer("link chan\r\n", {"3"});
    std::vector<std::string> map;
    for (int n = 1; n <= 70; ++n)
        map.push_back(std::to_string(n) + " 4" + std::to_string(n) + " x");
    listing("link map", map);
    // The PROT line opens the list and already carries the first protocol, 0. With the 60 lines
    // after it there are 61 candidates, of which 0 to 47 fill the 48 places.
    std::vector<std::string> help = {"USAGE : link <cmd>", "PROT : 0 - transparent"};
    for (int n = 1; n <= 60; ++n)
        help.push_back(std::to_string(n) + " - protocol");
    help.push_back("MOD : modulation");
    help.push_back("99 - not a protocol");
    listing("link /?", help);
    answer("link prot\r\n", {"5"});
    answer("link mod\r\n", {"2"});
    answer("link scram\r\n", {"1"});
    answer("link pwrw 1000\r\n", {"@00"});
    EXPECT_EQ(r.get(), 1);
    EXPECT_EQ(settings.channelCount, RadioSettings::kMaxChannels) << "the table stops at 60";
    EXPECT_EQ(settings.protocolCount, RadioSettings::kMaxProtocols) << "the list stops at 48";
    EXPECT_EQ(settings.protocols[0], 0);
    EXPECT_EQ(settings.protocols[47], 47);
    // The element after the last permitted place must still hold its initial zero, which shows
    // that nothing was written beyond the limit.
    EXPECT_EQ(settings.protocols[48], 0);
    EXPECT_EQ(settings.currentChannel, 2) << "the index of the entry labelled 3";
    EXPECT_EQ(settings.channels[2].label, CString(L"2"));
    EXPECT_EQ(settings.channels[0].frequency, 410000000.0);
    EXPECT_EQ(settings.frequency, 450.125e6);
    EXPECT_EQ(settings.minPower, 100);
    EXPECT_EQ(settings.maxPower, 2000);
    EXPECT_EQ(settings.power, 1000);
    EXPECT_EQ(settings.protocol, 5);
    EXPECT_EQ(settings.modulation, 2);
}
