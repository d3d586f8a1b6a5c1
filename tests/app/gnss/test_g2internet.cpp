// Internet corrections against scripted casters on 127.0.0.1: version 1 and
// chunked version 2 replies, the caster's refusals, Digest authorisation,
// drops with reconnection and fail-over, silent and hostile peers, source
// tables, the network client and the server login; and the builders, the
// chunk decoder, the caster ring and the Digest arithmetic on their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedCaster.h"
#include "app/gnss/G2Base.h"
#include "app/gnss/G2Data.h"
#include "app/gnss/G2Internet.h"
#include "app/totalstation/GPSSerial.h"
#include "core/sync.h"
#include "ui/CLoadStr.h"
#include "TestMaterial.h"

using kvtest::ScriptedCaster;
using Script = ScriptedCaster::Script;

namespace {

constexpr auto kGuard = std::chrono::seconds(30);

class NetHost : public G2InternetHost {
public:
    int GetData(G2Data& out) override
    {
        std::lock_guard<std::mutex> lock(m);
        if (!hasData)
            return 0;
        out = data;
        return 1;
    }
    void SetWaitError(UINT id, const CString& text) override
    {
        std::lock_guard<std::mutex> lock(m);
        errors.push_back(text);
        errorIds.push_back(id);
    }
    // As the wait dialog does: what was set is no longer so.
    void ClearWaitError() override
    {
        std::lock_guard<std::mutex> lock(m);
        errors.clear();
        errorIds.clear();
    }
    void PostMessageBox(UINT titleId, UINT textId, const CString&, const CString& text) override
    {
        {
            std::lock_guard<std::mutex> lock(m);
            boxes.push_back({titleId, textId, text});
        }
        changed.notify_all();
    }
    // Stands still unless a test makes each reading move on by tickStep.
    DWORD TickCount() override { return tick += tickStep; }
    std::time_t Now() override { return 1700000000; }  // 2023-11-14 22:13:20 UTC

    bool WaitForBoxes(size_t n)
    {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, kGuard, [&] { return boxes.size() >= n; });
    }
    CString FirstError()
    {
        std::lock_guard<std::mutex> lock(m);
        return errors.empty() ? CString() : errors.front();
    }
    UINT FirstErrorId()
    {
        std::lock_guard<std::mutex> lock(m);
        return errorIds.empty() ? 0 : errorIds.front();
    }
    struct Box {
        UINT title, text;
        CString shown;
    };

    std::atomic<DWORD> tick{1000};
    std::atomic<DWORD> tickStep{0};
    std::mutex m;
    std::condition_variable changed;
    bool hasData = false;
    G2Data data;
    std::vector<CString> errors;
    std::vector<UINT> errorIds;
    std::vector<Box> boxes;
};

// The receiver end: what the transport forwards.
class SinkDriver : public G2Base {
public:
    SinkDriver() : G2Base(nullptr)
    {
        GetInternet().SetHost(&host);
        GetInternet().SetForwarding(G2Internet::ForwardDriver);
        GetInternet().SetRetryPause(0);
    }
    ~SinkDriver() override { GetInternet().Stop(); }
    int ForwardCorrections(const char* bytes, int length) override
    {
        {
            std::lock_guard<std::mutex> lock(m);
            data.append(bytes, static_cast<size_t>(length));
        }
        changed.notify_all();
        return 1;
    }
    bool WaitForData(size_t n)
    {
        std::unique_lock<std::mutex> lock(m);
        return changed.wait_for(lock, kGuard, [&] { return data.size() >= n; });
    }
    std::string Data()
    {
        std::lock_guard<std::mutex> lock(m);
        return data;
    }
    G2Internet& Net() { return GetInternet(); }
    void AddCaster(const ScriptedCaster& caster, const char* mount, int authorization = 1, int enabled = 1,
                   int attempts = 1)
    {
        Net().AddNTRIPClient("127.0.0.1", caster.Port(), mount, "user", "pass", 0, 1.0, authorization, attempts,
                             enabled);
    }

    NetHost host;

private:
    std::mutex m;
    std::condition_variable changed;
    std::string data;
};

CString Text(UINT id) { return CString(CLoadStr(id)); }

// A source table a caster sends whole or byte by byte, as the client reads
// it: 1 when read whole.
int ReadSourcetable(SinkDriver& driver, const std::string& table, bool bytewise, G2DataNTRIPSourcetable& out)
{
    ScriptedCaster caster(
        {{ScriptedCaster::Read(), bytewise ? ScriptedCaster::SendBytewise(table) : ScriptedCaster::Send(table)}});
    return driver.Net().GetSourcetable("127.0.0.1", caster.Port(), out);
}

std::string ReadFixture(const char* name)
{
    const std::filesystem::path path = kvtest::Material("gnss/gpsd-logs") / name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::stringstream all;
    all << in.rdbuf();
    // The capture's own comment lines come first.
    std::string text = all.str();
    while (!text.empty() && text[0] == '#')
        text.erase(0, text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1);
    return text;
}

const std::string kRtcm = std::string("\xD3\x00\x13\x3E\xD7\xD3\x02\x02\x98\x0E\xDE\xEF\x34\xB4\xBD\x62"
                                      "\xAC\x09\x41\x98\x6F\x33\x36\x0B\x98",
                                      25);

TEST(G2Internet, Version1ReplyWithDataInTheSameSegment)
{
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\n" + kRtcm),
                            ScriptedCaster::Hold()}});
    SinkDriver driver;
    driver.AddCaster(caster, "MOUNT");
    ASSERT_EQ(driver.Net().StartCorrections(8), 1);
    ASSERT_TRUE(driver.WaitForData(kRtcm.size()));
    EXPECT_EQ(driver.Data(), kRtcm);
    ASSERT_EQ(caster.Received().size(), 1u);
    EXPECT_EQ(caster.Received()[0],
              "GET /MOUNT HTTP/1.0\r\nUser-Agent: NTRIP Norvane\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"
              "Accept: */*\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(driver.Net().Stop(), 1);
    EXPECT_EQ(driver.Net().IsConnected(), 0);
}

// A recorded version 1 session: the caster's reply as it came.
TEST(G2Internet, RecordedVersion1Session)
{
    const std::string log = ReadFixture("naujoks-ntrip.log");
    if (log.empty())
        KV_MATERIAL_SKIP(kvtest::Material("gnss/gpsd-logs"));
    const size_t reply = log.find("ICY 200 OK");
    ASSERT_NE(reply, std::string::npos);
    const std::string expected = log.substr(reply + std::strlen("ICY 200 OK\n\n"));
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(log.substr(reply)), ScriptedCaster::Hold()}});
    SinkDriver driver;
    driver.AddCaster(caster, "EPS_NI");
    ASSERT_EQ(driver.Net().StartCorrections(8), 1);
    ASSERT_TRUE(driver.WaitForData(expected.size()));
    EXPECT_EQ(driver.Data(), expected);
}

TEST(G2Internet, ChunkedVersion2SplitAtEveryByte)
{
    const std::string chunk(26, 'x');
    const std::string reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: gnss/data\r\n\r\n"
                              "1A;name=value\r\n" +
                              chunk + "\r\n5\r\nhello\r\n";
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::SendBytewise(reply), ScriptedCaster::Hold()}});
    SinkDriver driver;
    driver.AddCaster(caster, "MOUNT");
    ASSERT_EQ(driver.Net().StartCorrections(8), 1);
    ASSERT_TRUE(driver.WaitForData(31));
    EXPECT_EQ(driver.Data(), chunk + "hello");
}

TEST(G2ChunkDecoder, AnySplitGivesTheSameData)
{
    const std::string body("1A\r\nabcdefghijklmnopqrstuvwxyz\r\n3;ext\r\n\xD3\x00\x01\r\n0\r\n\r\n", 49);
    const std::string expected("abcdefghijklmnopqrstuvwxyz\xD3\x00\x01", 29);
    for (size_t cut = 0; cut <= body.size(); ++cut) {
        G2ChunkDecoder decoder;
        std::string out;
        const auto first = decoder.Feed(body.data(), cut, out);
        const auto second = decoder.Feed(body.data() + cut, body.size() - cut, out);
        EXPECT_EQ(out, expected) << "cut at " << cut;
        EXPECT_EQ(cut == body.size() ? first : second, G2ChunkDecoder::End) << "cut at " << cut;
    }
    G2ChunkDecoder decoder;
    std::string out;
    for (const char c : body)
        decoder.Feed(&c, 1, out);
    EXPECT_EQ(out, expected);
}

TEST(G2ChunkDecoder, HostileInput)
{
    const char* cases[] = {
        "zz\r\nabc",                   // not a size
        "123456789\r\n",               // beyond any chunk
        "3\r\nabcX",                   // no CR LF after the chunk
        "\r\n",                        // empty size line
    };
    for (const char* c : cases) {
        G2ChunkDecoder decoder;
        std::string out;
        EXPECT_EQ(decoder.Feed(c, std::strlen(c), out), G2ChunkDecoder::Error) << c;
    }
    G2ChunkDecoder decoder;
    std::string out;
    const std::string longLine(G2ChunkDecoder::kMaxSizeLine + 1, '1');
    EXPECT_EQ(decoder.Feed(longLine.data(), longLine.size(), out), G2ChunkDecoder::Error);
}

// The caster's refusals, each as the surveyor reads it.
TEST(G2Internet, CasterRefusals)
{
    const struct {
        const char* reply;
        UINT message;  // 0: none
    } cases[] = {
        {"SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\nSTR;A;B;RTCM 3;\r\nENDSOURCETABLE\r\n", 15621},
        {"HTTP/1.1 404 Not Found\r\n\r\n", 15621},
        {"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n\r\n", 15622},
        {"HTTP/1.1 409 Conflict\r\n\r\n", 15623},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\n", 15624},
        {"HTTP/1.1 501 Not Implemented\r\n\r\n", 15625},
        {"HTTP/1.1 503 Service Unavailable\r\n\r\n", 15626},
        {"\x01\x02\xFFgarbage\r\n\r\n", 0},
        {"HTTP/1.1 200 OK\r\nX-Long: ", 0},  // completed below with an endless line
    };
    for (const auto& c : cases) {
        std::string reply = c.reply;
        if (reply.find("X-Long") != std::string::npos)
            reply += std::string(5000, 'A');
        ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(reply), ScriptedCaster::Hold()}});
        SinkDriver driver;
        driver.AddCaster(caster, "MOUNT");
        EXPECT_EQ(driver.Net().StartCorrections(8), 0) << c.reply;
        EXPECT_EQ(driver.host.FirstErrorId(), c.message) << c.reply;
        EXPECT_EQ(driver.Data(), "") << c.reply;
        EXPECT_EQ(driver.Net().IsConnected(), 0);
    }
}

// RFC 2617's example, with the challenge on its own line in a segment of
// its own.
TEST(G2Internet, DigestChallengeThenDigestRequest)
{
    for (const bool split : {false, true}) {
        const std::string status = "HTTP/1.1 401 Unauthorized\r\n";
        const std::string challenge =
            "WWW-Authenticate: Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
            "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", algorithm=MD5, "
            "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"\r\n\r\n";
        Script first = {ScriptedCaster::Read()};
        if (split) {
            first.push_back(ScriptedCaster::Send(status));
            first.push_back(ScriptedCaster::SendBytewise(challenge));
        } else {
            first.push_back(ScriptedCaster::Send(status + challenge));
        }
        ScriptedCaster caster(
            {first, {ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n" + kRtcm), ScriptedCaster::Hold()}});
        SinkDriver driver;
        driver.Net().AddNTRIPClient("127.0.0.1", caster.Port(), "dir/index.html", "Mufasa", "Circle Of Life", 0, 1.0,
                                    2, 1, 1);
        ASSERT_EQ(driver.Net().StartCorrections(8), 1);
        ASSERT_TRUE(driver.WaitForData(kRtcm.size()));
        EXPECT_EQ(driver.Data(), kRtcm);
        EXPECT_EQ(driver.host.FirstError(), CString());
        const auto requests = caster.Received();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
        EXPECT_NE(requests[1].find("Authorization: Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
                                   "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", qop=auth, "
                                   "nc=00000001, cnonce=\"0a4f113b\", response=\"6629fae49393a05397450978507c4ef1\", "
                                   "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"\r\n"),
                  std::string::npos)
            << requests[1];
    }
}

TEST(G2Internet, SecondUnauthorizedIsARefusal)
{
    const std::string refusal =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", qop=\"auth\", nonce=\"n\", "
        "algorithm=MD5\r\n\r\n";
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(refusal)},
                           {ScriptedCaster::Read(), ScriptedCaster::Send(refusal)}});
    SinkDriver driver;
    driver.AddCaster(caster, "MOUNT", 2);
    EXPECT_EQ(driver.Net().StartCorrections(8), 0);
    EXPECT_EQ(driver.host.FirstErrorId(), 15622u);
    EXPECT_EQ(caster.Accepted(), 2);
}

// A drops, cannot be reached again, B takes over and drops too; C is
// disabled and never tried.
TEST(G2Internet, DropReconnectsThenFailsOverToEnabledEntriesOnly)
{
    ScriptedCaster a({{ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\nAAAA")}});
    ScriptedCaster b({{ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\nBBBB")}});
    ScriptedCaster c({{ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\nCCCC"), ScriptedCaster::Hold()}});
    SinkDriver driver;
    driver.AddCaster(a, "A");
    driver.AddCaster(b, "B");
    driver.AddCaster(c, "C", 1, 0);
    ASSERT_EQ(driver.Net().StartCorrections(8), 1);
    ASSERT_TRUE(driver.host.WaitForBoxes(4));
    driver.Net().Stop();
    EXPECT_EQ(driver.Data(), "AAAABBBB");
    EXPECT_EQ(c.Accepted(), 0);
    EXPECT_EQ(driver.Net().GetLastCaster(), 1);
    EXPECT_EQ(driver.Net().GetReconnectCount(), 1);
    // Each stream's stop is told as it happens, then where the corrections
    // come from, then that none could be reached.
    ASSERT_EQ(driver.host.boxes.size(), 4u);
    CString failover;
    failover.Format(Text(15613), L"B", L"127.0.0.1");
    const UINT order[] = {31155, 15613, 31155, 15609};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(driver.host.boxes[i].text, order[i]) << i;
    EXPECT_EQ(driver.host.boxes[0].title, 15612u);
    EXPECT_EQ(driver.host.boxes[1].title, 15612u);
    EXPECT_EQ(driver.host.boxes[1].shown, failover);
    EXPECT_EQ(driver.host.boxes[3].title, 15606u);
}

TEST(G2Internet, PreferredEntryDownAtStartUsesTheNext)
{
    ScriptedCaster down({});
    ScriptedCaster up({{ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\nUP"), ScriptedCaster::Hold()}});
    SinkDriver driver;
    driver.AddCaster(up, "UP");
    driver.AddCaster(down, "DOWN");
    driver.Net().SetCurrentCaster(1);
    // The route test of the start goes to the preferred entry, which
    // refuses: nothing starts.
    EXPECT_EQ(driver.Net().StartCorrections(8), 0);
    EXPECT_EQ(up.Accepted(), 0);
}

// The preferred entry is disabled: the start wraps to the first enabled one
// and the worker keeps that connection.
TEST(G2Internet, StartWrapsToTheFirstEnabledEntry)
{
    ScriptedCaster a({{ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\nAAAA"), ScriptedCaster::Hold()}});
    ScriptedCaster b({});
    ScriptedCaster c({});
    SinkDriver driver;
    driver.AddCaster(a, "A");
    driver.AddCaster(b, "B");
    driver.AddCaster(c, "C", 1, 0);
    driver.Net().SetCurrentCaster(2);
    ASSERT_EQ(driver.Net().StartCorrections(8), 1);
    ASSERT_TRUE(driver.WaitForData(4));
    EXPECT_EQ(driver.Data(), "AAAA");
    EXPECT_EQ(a.Accepted(), 1) << "the route test's socket is the one the worker uses";
    EXPECT_EQ(b.Accepted(), 0);
    EXPECT_EQ(c.Accepted(), 0);
    EXPECT_EQ(driver.Net().GetLastCaster(), 0);
}

TEST(G2Internet, SilentCasterTimesOut)
{
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Hold()}});
    SinkDriver driver;
    driver.Net().SetTimeoutGrace(200, 200);
    driver.Net().AddNTRIPClient("127.0.0.1", caster.Port(), "MOUNT", "u", "p", 0, 0.0, 1, 1, 1);
    EXPECT_EQ(driver.Net().StartCorrections(8), 0);
    EXPECT_EQ(driver.Data(), "");
}

// A caster silent from the start, whatever came before its silence: the
// start ends without corrections and tells so, never a refusal that a later
// try overcame, nor the stop of a stream that never ran.
TEST(G2Internet, ACasterSilentFromTheStartIsToldAsSuch)
{
    const Script accepts = {ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\n"), ScriptedCaster::Hold()};
    const Script refuses = {ScriptedCaster::Read(), ScriptedCaster::Send("HTTP/1.0 401 Unauthorized\r\n\r\n")};
    const struct {
        const char* what;
        std::vector<Script> scripts;
        int attempts;
    } cases[] = {
        {"accepted, then silent", {accepts}, 1},
        {"refused, accepted at the second try, then silent", {refuses, accepts}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedCaster caster(c.scripts);
        SinkDriver driver;
        driver.Net().SetTimeoutGrace(200, 200);
        driver.Net().AddNTRIPClient("127.0.0.1", caster.Port(), "MOUNT", "u", "p", 0, 0.0, 1, c.attempts, 1);
        EXPECT_EQ(driver.Net().StartCorrections(8), 0);
        EXPECT_EQ(driver.Data(), "");
        EXPECT_EQ(driver.host.FirstErrorId(), 15627u) << driver.host.FirstError().ToUtf8();
        EXPECT_EQ(driver.host.FirstError(), Text(15627));
        driver.Net().Stop();
        EXPECT_TRUE(driver.host.boxes.empty());
        EXPECT_EQ(caster.Accepted(), static_cast<int>(c.scripts.size()));
    }
}

// A password typed with characters beyond ASCII ("p:\u00e4\u20acss:1": the
// profile keeps it in the program's 8-bit code page, \xE4 and \x80) reaches
// the caster in UTF-8, as typed, for Basic and for Digest. The expected
// texts were computed with Python's base64 and hashlib.
TEST(G2Internet, AUtf8PasswordReachesTheCasterAsTyped)
{
    const char* kUser = "surveyor";
    const char* kPassword = "p:\xE4\x80ss:1";
    const std::string challenge =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", qop=\"auth\", nonce=\"n\", "
        "algorithm=MD5\r\n\r\n";
    const struct {
        int authorization;
        const char* expected;
    } cases[] = {
        {1, "Authorization: Basic c3VydmV5b3I6cDrDpOKCrHNzOjE=\r\n"},
        {2, "username=\"surveyor\", realm=\"r\", nonce=\"n\", uri=\"/MOUNT\", qop=auth, nc=00000001, "
            "cnonce=\"0a4f113b\", response=\"14dd3e287e5494f0f420fe91300b7cc6\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authorization);
        std::vector<Script> scripts;
        if (c.authorization == 2)
            scripts.push_back({ScriptedCaster::Read(), ScriptedCaster::Send(challenge)});
        scripts.push_back({ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n" + kRtcm), ScriptedCaster::Hold()});
        ScriptedCaster caster(scripts);
        SinkDriver driver;
        driver.Net().AddNTRIPClient("127.0.0.1", caster.Port(), "MOUNT", kUser, kPassword, 0, 1.0, c.authorization, 1,
                                    1);
        ASSERT_EQ(driver.Net().StartCorrections(8), 1);
        ASSERT_TRUE(driver.WaitForData(kRtcm.size()));
        driver.Net().Stop();
        const auto requests = caster.Received();
        ASSERT_FALSE(requests.empty());
        EXPECT_NE(requests.back().find(c.expected), std::string::npos) << requests.back();
    }
}

// A caster whose stream goes silent with its socket open is told at once,
// with how long it has sent nothing, as it is asked again; asked again, it
// answers but sends nothing after its header (a version 1 blank line is no
// data), which is not told again; the surveyor is told again when
// corrections come back, and each connection after the stop is counted.
// Stop ends the asking.
TEST(G2Internet, ASilentCasterIsToldOnceAndItsReturnToo)
{
    const Script silent = {ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\n"), ScriptedCaster::Hold()};
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n" + kRtcm), ScriptedCaster::Hold()},
                           silent,
                           silent,
                           silent,
                           {ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n" + kRtcm), ScriptedCaster::Hold()}});
    SinkDriver driver;
    driver.Net().SetTimeoutGrace(200, 200);
    driver.Net().AddNTRIPClient("127.0.0.1", caster.Port(), "MOUNT", "u", "p", 0, 0.0, 1, 1, 1);
    ASSERT_EQ(driver.Net().StartCorrections(8), 1);
    ASSERT_TRUE(driver.WaitForData(kRtcm.size()));
    EXPECT_GE(driver.Net().GetDataAge(), 0.0);
    // From here on every reading of the clock is 25 s later than the last.
    driver.host.tickStep = 25000;
    ASSERT_TRUE(driver.host.WaitForBoxes(2));
    ASSERT_TRUE(driver.WaitForData(2 * kRtcm.size()));
    driver.Net().Stop();
    EXPECT_EQ(driver.Net().GetDataAge(), -1.0) << "no age once the corrections stopped";
    EXPECT_EQ(caster.Accepted(), 5);
    EXPECT_EQ(driver.Net().GetReconnectCount(), 4);
    ASSERT_EQ(driver.host.boxes.size(), 2u);
    CString backText;
    backText.Format(Text(15629), L"MOUNT", L"127.0.0.1");
    EXPECT_EQ(driver.host.boxes[0].text, 31155u);
    EXPECT_EQ(driver.host.boxes[1].text, 15629u);
    EXPECT_EQ(driver.host.boxes[1].shown, backText);
}

// A caster that refuses the first try (401) and accepts the second: the
// refusal is not what the start reports, the corrections flow.
TEST(G2Internet, ARefusalASecondTryOvercomesIsNotLeftStanding)
{
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send("HTTP/1.0 401 Unauthorized\r\n\r\n")},
                           {ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n" + kRtcm), ScriptedCaster::Hold()}});
    SinkDriver driver;
    driver.AddCaster(caster, "MOUNT", 1, 1, 2);
    ASSERT_EQ(driver.Net().StartCorrections(8), 1);
    ASSERT_TRUE(driver.WaitForData(kRtcm.size()));
    EXPECT_TRUE(driver.host.FirstError().IsEmpty()) << driver.host.FirstError().ToUtf8();
    driver.Net().Stop();
    EXPECT_EQ(caster.Accepted(), 2);
}

// The position the caster is sent is the epoch's: its own time where the
// receiver dated it (2024-03-23 12:00:07.3 UTC, framework date 45374.500084...
// computed with Python's datetime), the host's clock only for an undated one.
TEST(G2Internet, GgaUploadedWithThePosition)
{
    const struct {
        double time;  // framework date; 0: undated
        const char* stamp;
    } cases[] = {{0.0, "221320.00"}, {45374.50008449074, "120007.00"}};
    for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\nDATA"),
                            ScriptedCaster::ReadLine(), ScriptedCaster::Hold()}});
    SinkDriver driver;
    driver.host.hasData = true;
    if (c.time > 0.0)
        driver.host.data.position.time = c.time;
    driver.host.data.position.solutionType = 32768;
    driver.host.data.position.position.latitude = -33.5;
    driver.host.data.position.position.longitude = 151.25;
    driver.host.data.position.position.height = 12.5;
    // The receiver's own count and dilution go to the caster.
    driver.host.data.satellites.satellitesUsed = 29;
    driver.host.data.satellites.hdop = 0.69;
    driver.Net().AddNTRIPClient("127.0.0.1", caster.Port(), "MOUNT", "u", "p", 1, 1.0, 1, 1, 1);
    ASSERT_EQ(driver.Net().StartCorrections(8), 1);
    for (int i = 0; i < 3000 && caster.Received().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    driver.Net().Stop();
    const auto received = caster.Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].rfind(std::string("$GPGGA,") + c.stamp +
                                    ",3330.00000000,S,15115.00000000,E,4,29,0.69,12.500,M,0.000,M,,*",
                                0),
              0u)
        << received[1];
    }
}

TEST(G2Internet, StartWithoutRoute)
{
    SinkDriver driver;
    // No enabled entry: nothing is tried.
    driver.Net().AddNTRIPClient("127.0.0.1", 1, "M", "u", "p", 0, 1.0, 1, 1, 0);
    EXPECT_EQ(driver.Net().StartCorrections(8), 0);
    // A refused network endpoint.
    ScriptedCaster none({});
    driver.Net().SetNetworkClient("127.0.0.1", none.Port(), "", "", 0);
    EXPECT_EQ(driver.Net().StartCorrections(4), 0);
    // A mode without a worker fails at once.
    EXPECT_EQ(driver.Net().StartCorrections(2), 0);
    // Nowhere to forward.
    ScriptedCaster caster({{ScriptedCaster::Hold()}});
    driver.Net().SetForwarding(G2Internet::ForwardNone);
    driver.Net().SetNetworkClient("127.0.0.1", caster.Port(), "", "", 0);
    EXPECT_EQ(driver.Net().StartCorrections(4), 0);
}

TEST(G2Internet, NetworkClientLogsInAndForwards)
{
    ScriptedCaster server({{ScriptedCaster::ReadLine(), ScriptedCaster::ReadLine(), ScriptedCaster::Send(kRtcm)}});
    SinkDriver driver;
    driver.Net().SetNetworkClient("127.0.0.1", server.Port(), "rover", "secret", 1);
    ASSERT_EQ(driver.Net().StartCorrections(4), 1);
    ASSERT_TRUE(driver.WaitForData(kRtcm.size()));
    EXPECT_EQ(driver.Data(), kRtcm);
    const auto lines = server.Received();
    ASSERT_EQ(lines.size(), 2u);
    char expected[G2Internet::kBufferSize];
    ASSERT_EQ(G2Internet::BuildNetworkLogin("rover", "secret", expected), 1);
    EXPECT_EQ(lines[0], expected);
    EXPECT_EQ(lines[1], expected);
    EXPECT_STREQ(expected, "$GPUID,rover,secret*25\r\n");
    // The server closed: the worker ends; the stop joins it at once.
    EXPECT_EQ(driver.Net().Stop(), 1);
}

// Corrections from a network server have their age, as a caster's have.
TEST(G2Internet, NetworkClientCorrectionsHaveTheirAge)
{
    ScriptedCaster server({{ScriptedCaster::ReadLine(), ScriptedCaster::Send(kRtcm), ScriptedCaster::Hold()}});
    SinkDriver driver;
    driver.Net().SetNetworkClient("127.0.0.1", server.Port(), "rover", "secret", 0);
    ASSERT_EQ(driver.Net().StartCorrections(4), 1);
    ASSERT_TRUE(driver.WaitForData(kRtcm.size()));
    EXPECT_GE(driver.Net().GetDataAge(), 0.0);
    driver.Net().Stop();
    EXPECT_EQ(driver.Net().GetDataAge(), -1.0);
}

TEST(G2Internet, ServerLogin)
{
    const struct {
        const char* reply;
        int result;
        const wchar_t* error;  // null: none
    } cases[] = {
        {"OK\r\n", 1, nullptr},
        {"ICY 200 OK\r\n", 1, nullptr},
        {"ERROR - Bad Password\r\n", 0, L"Bad Password"},
    };
    for (const auto& c : cases) {
        ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(c.reply), ScriptedCaster::Hold()}});
        SinkDriver driver;
        driver.Net().SetServer("127.0.0.1", caster.Port(), "BASE", "pw");
        ASSERT_EQ(driver.Net().Connect("127.0.0.1", caster.Port(), 0), 1);
        EXPECT_EQ(driver.Net().ServerLogin(), c.result) << c.reply;
        CString error;
        if (c.error)
            error.Format(Text(15855), c.error);
        EXPECT_EQ(driver.host.FirstError(), error) << c.reply;
        EXPECT_EQ(driver.host.FirstErrorId(), c.error ? 15855u : 0u) << c.reply;
        driver.Net().Stop();
        ASSERT_EQ(caster.Received().size(), 1u);
        EXPECT_EQ(caster.Received()[0], "SOURCE pw /BASE\r\nSource-Agent: NTRIP Norvane\r\n\r\n");
    }
}

// The reference receiver's port: frames the test queues.
class FramePort : public CGPSSerial {
public:
    int Open(int, int, int, int, int, int, int, int) override { return kOpened; }
    int ReadFrame(char* buffer, int* length) override
    {
        std::lock_guard<std::mutex> lock(m);
        if (frames.empty()) {
            if (length)
                *length = 0;
            return 1;
        }
        const std::string frame = frames.front();
        frames.erase(frames.begin());
        std::memcpy(buffer, frame.c_str(), frame.size() + 1);
        if (length)
            *length = static_cast<int>(frame.size());
        return 1;
    }
    void Queue(const std::string& frame)
    {
        std::lock_guard<std::mutex> lock(m);
        frames.push_back(frame);
    }
    std::mutex m;
    std::vector<std::string> frames;
};

// The caster drops the server; the next frames bring a new login, and the
// corrections flow again.
TEST(G2Internet, ServerLogsInAgainAfterADrop)
{
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send("OK\r\n"), ScriptedCaster::ReadLine()},
                           {ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n"), ScriptedCaster::ReadLine(),
                            ScriptedCaster::Hold()}});
    SinkDriver driver;
    auto owned = std::make_unique<FramePort>();
    FramePort* port = owned.get();
    driver.Net().SetSerialDevice(std::move(owned));
    driver.Net().SetForwarding(G2Internet::ForwardSerial);
    driver.Net().SetServer("127.0.0.1", caster.Port(), "BASE", "pw");
    ASSERT_EQ(driver.Net().StartCorrections(16), 1);
    // Frames until the second connection carries one; the count lost while
    // the drop goes unnoticed does not matter.
    for (int k = 1; k <= 100 && caster.Received().size() < 4; ++k) {
        const size_t before = caster.Received().size();
        port->Queue("F" + std::to_string(k) + "\n");
        ::SetEvent(driver.Net().GetPortDataEvent());
        for (int i = 0; i < 50 && caster.Received().size() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    driver.Net().Stop();
    const auto received = caster.Received();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[1], "F1\n");
    EXPECT_EQ(received[2], received[0]);  // the same login again
    EXPECT_EQ(received[3].front(), 'F');
}

TEST(G2Internet, RecordedSourcetable)
{
    const std::string table = ReadFixture("ntrip_sourcetable.log");
    if (table.empty())
        KV_MATERIAL_SKIP(kvtest::Material("gnss/gpsd-logs"));
    SinkDriver driver;
    G2DataNTRIPSourcetable out;
    {
        ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send(table)}});
        ASSERT_EQ(driver.Net().GetSourcetable("127.0.0.1", caster.Port(), out), 1);
        EXPECT_EQ(caster.Received()[0], "GET / HTTP/1.0\r\nUser-Agent: NTRIP Norvane\r\nAccept: */*\r\nConnection: close\r\n\r\n");
    }
    ASSERT_EQ(out.GetCount(), 4);
    EXPECT_EQ(out.GetAt(0)->mountpoint.IsEmpty(), false);
    // Cut before its end: nothing is kept.
    const std::string cut = table.substr(0, table.find("ENDSOURCETABLE"));
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::SendBytewise(cut)}});
    EXPECT_EQ(driver.Net().GetSourcetable("127.0.0.1", caster.Port(), out), 0);
    EXPECT_EQ(out.GetCount(), 0);
}

// One mount with an empty format and one record that names no mount: the
// first is listed without a format, the second left out, and the rest of the
// table is the caster's, in every split of its bytes.
TEST(G2Internet, SourcetableWithABadRecordKeepsTheRest)
{
    const std::string table =
        "SOURCETABLE 200 OK\r\n\r\nSTR;GOOD;Id;RTCM 3.2;1004;2;GPS;NET;AUS;-33.5;151.2;1;0;gen;none;B;N;9600;\r\n"
        "STR;;Id;;\r\nSTR;NOFORMAT;Id;;;2;GPS;NET;AUS;-33.6;151.3;0;0;gen;none;B;N;9600;\r\n"
        "STR;CUT\r\nSTR;LAST;Id;RTCM 3;1004\r\nENDSOURCETABLE\r\n";
    SinkDriver driver;
    for (const bool bytewise : {false, true}) {
        SCOPED_TRACE(bytewise ? "byte by byte" : "whole");
        G2DataNTRIPSourcetable out;
        ASSERT_EQ(ReadSourcetable(driver, table, bytewise, out), 1);
        ASSERT_EQ(out.GetCount(), 3);
        EXPECT_EQ(out.GetAt(0)->mountpoint, CString(L"GOOD"));
        EXPECT_EQ(out.GetAt(0)->format, CString(L"RTCM 3.2"));
        EXPECT_EQ(out.GetAt(1)->mountpoint, CString(L"NOFORMAT"));
        EXPECT_EQ(out.GetAt(1)->format, CString());
        EXPECT_DOUBLE_EQ(out.GetAt(1)->latitude, -33.6);
        EXPECT_EQ(out.GetAt(2)->mountpoint, CString(L"LAST"));
    }
}

// Mount points named beyond ASCII, one in UTF-8 and one in Windows-1252
// bytes: each is listed decoded for the surveyor, and requested by the
// caster's own bytes, exactly as the table gave them.
TEST(G2Internet, AMountPointIsRequestedByTheCastersOwnBytes)
{
    const std::string utf8 = "M\xC3\x9CNSTER_S\xC3\x9C" "D";  // MÜNSTER_SÜD
    const std::string latin = "K\xD6LN";                          // KÖLN
    const std::string table = "SOURCETABLE 200 OK\r\n\r\nSTR;" + utf8 + ";M\xC3\xBCnster;RTCM 3.2;1004;2;GPS;NET;DEU;" +
                              "51.96;7.63;1;0;gen;none;B;N;9600;\r\nSTR;" + latin + ";K\xF6ln;RTCM 3;1004;2;GPS;NET;" +
                              "DEU;50.94;6.96;1;0;gen;none;B;N;9600;\r\nENDSOURCETABLE\r\n";
    SinkDriver driver;
    for (const bool bytewise : {false, true}) {
        SCOPED_TRACE(bytewise ? "byte by byte" : "whole");
        G2DataNTRIPSourcetable out;
        ASSERT_EQ(ReadSourcetable(driver, table, bytewise, out), 1);
        ASSERT_EQ(out.GetCount(), 2);
        EXPECT_EQ(out.GetAt(0)->mountpoint, CString(L"M\u00DCNSTER_S\u00DCD"));
        EXPECT_EQ(out.GetAt(0)->identifier, CString(L"M\u00FCnster"));
        EXPECT_EQ(out.GetAt(0)->mountpointBytes, utf8);
        EXPECT_EQ(out.GetAt(1)->mountpoint, CString(L"K\u00D6LN"));
        EXPECT_EQ(out.GetAt(1)->identifier, CString(L"K\u00F6ln"));
        EXPECT_EQ(out.GetAt(1)->mountpointBytes, latin);
    }
    for (const std::string& mount : {utf8, latin}) {
        ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\n" + kRtcm),
                                ScriptedCaster::Hold()}});
        SinkDriver sink;
        sink.AddCaster(caster, mount.c_str());
        ASSERT_EQ(sink.Net().StartCorrections(8), 1);
        ASSERT_TRUE(sink.WaitForData(kRtcm.size()));
        const auto requests = caster.Received();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].rfind("GET /" + mount + " HTTP/1.0\r\n", 0), 0u) << requests[0];
    }
}

// The only caster drops and is away for a while: the surveyor is told once,
// and a new request goes to it when it is back; the corrections go on.
TEST(G2Internet, AfterADropTheCasterIsAskedAgainWhenItIsBack)
{
    ScriptedCaster caster({{ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\nAAAA")},
                           {ScriptedCaster::Read(), ScriptedCaster::Send("ICY 200 OK\r\n\r\nBBBB"),
                            ScriptedCaster::Hold()}},
                          1);
    SinkDriver driver;
    driver.AddCaster(caster, "MOUNT");
    ASSERT_EQ(driver.Net().StartCorrections(8), 1);
    ASSERT_TRUE(driver.host.WaitForBoxes(2));
    EXPECT_EQ(driver.host.boxes[0].text, 31155u);
    EXPECT_EQ(driver.host.boxes[1].text, 15609u);
    caster.ComeBack();
    ASSERT_TRUE(driver.WaitForData(8));
    ASSERT_TRUE(driver.host.WaitForBoxes(3));
    driver.Net().Stop();
    EXPECT_EQ(driver.Net().GetReconnectCount(), 1);
    EXPECT_EQ(driver.Data(), "AAAABBBB");
    EXPECT_EQ(caster.Accepted(), 2);
    ASSERT_EQ(caster.Received().size(), 2u);
    EXPECT_EQ(caster.Received()[1], caster.Received()[0]) << "the same request again";
    CString back;
    back.Format(Text(15613), L"MOUNT", L"127.0.0.1");
    EXPECT_EQ(driver.host.boxes[2].shown, back);
}

TEST(G2Internet, CasterRing)
{
    G2Internet net;
    for (const int enabled : {1, 1, 0, 1})
        net.AddNTRIPClient("h", 1, "m", "u", "p", 0, 1.0, 1, 3, enabled);
    int index = -1;
    EXPECT_TRUE(net.FindEnabledNTRIPClient(2, index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(net.FindEnabledNTRIPClient(4, index));
    // The cycle begun at 0: after 0 comes 1, after 1 comes 3, then none.
    EXPECT_TRUE(net.FindNextNTRIPClient(0, 0, index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(net.FindNextNTRIPClient(0, 1, index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(net.FindNextNTRIPClient(0, 3, index));
    // Begun at 3, it wraps over 0 and 1 and ends before 3.
    EXPECT_TRUE(net.FindNextNTRIPClient(3, 3, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(net.FindNextNTRIPClient(3, 1, index));
}

TEST(G2Internet, Builders)
{
    char out[G2Internet::kBufferSize];
    G2Internet::BuildGGA(-33.5, 151.25, 10.0, 2, 6, 2.0, -1.0, CString(), out, 1700000000);
    EXPECT_STREQ(out, "$GPGGA,221320.00,3330.00000000,S,15115.00000000,E,0,06,2.00,10.000,M,0.000,M,,*47\r\n");
    ASSERT_EQ(G2Internet::BuildServerRequest(2, "BASE", "pw", out), 1);
    EXPECT_STREQ(out, "POST /BASE HTTP/1.0\r\nUser-Agent: NTRIP Norvane\r\nAuthorization: Basic QkFTRTpwdw==\r\n"
                      "Connection: close\r\n\r\n");
    EXPECT_EQ(G2Internet::BuildServerRequest(3, "BASE", "pw", out), 0);
    ASSERT_EQ(G2Internet::BuildFixedSourceRequest("M", out), 1);
    EXPECT_STREQ(out, "SOURCE 7hmp4rtv /M\r\nSource-Agent: NTRIP Norvane\r\n\r\n");
    ASSERT_EQ(G2Internet::BuildFixedBasicRequest("M", out), 1);
    EXPECT_STREQ(out, "GET /M HTTP/1.0\r\nUser-Agent: NTRIP Norvane\r\nAccept: */*\r\nConnection: close\r\n"
                      "Authorization: Basic TG9naW46UGhyYXNleA==\r\n\r\n");
    G2Internet net;
    ASSERT_EQ(net.BuildClientRequest(1, "M", "", "", out), 1);
    EXPECT_NE(std::strstr(out, "Authorization: Basic Og==\r\n"), nullptr);
    EXPECT_EQ(net.BuildClientRequest(1, "M", nullptr, "p", out), 0);
    // Built to size: a request that would not fit is not sent cut.
    const std::string longMount(2000, 'm');
    EXPECT_EQ(net.BuildClientRequest(0, longMount.c_str(), "u", "p", out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(G2Internet::IsDottedAddress("192.168.1.20"), 1);
    EXPECT_EQ(G2Internet::IsDottedAddress("192.168.1.256"), 0);
    EXPECT_EQ(G2Internet::IsDottedAddress("caster.example"), 0);
    EXPECT_EQ(G2Internet::IsDottedAddress(""), 0);
    EXPECT_EQ(G2Internet::GetAddressByte("10.20.30.40", 0), 10);
    EXPECT_EQ(G2Internet::GetAddressByte("10.20.30.40", 3), 40);
    EXPECT_EQ(G2Internet::GetAddressByte("10.20.30.40", 4), 0);
}

TEST(G2Internet, Fields)
{
    const struct {
        const char* text;
        int n;
        const char* value;  // null: missing
    } cases[] = {
        {"STR;MOUNT;;RTCM 3", 0, "STR"},  {"STR;MOUNT;;RTCM 3", 1, "MOUNT"}, {"STR;MOUNT;;RTCM 3", 2, nullptr},
        {"STR;MOUNT;;RTCM 3", 3, "RTCM 3"}, {"STR;MOUNT;;RTCM 3", 4, nullptr}, {";x", 0, nullptr},
        {"a;b;", 2, nullptr},              {"", 0, nullptr},
    };
    for (const auto& c : cases) {
        std::string out = "kept";
        EXPECT_EQ(G2Internet::GetField(c.text, ';', c.n, out), c.value ? 1 : 0) << c.text << " " << c.n;
        EXPECT_EQ(out, c.value ? c.value : "kept") << c.text << " " << c.n;
    }
    int whole = -7;
    double real = -7.0;
    EXPECT_EQ(G2Internet::GetIntField("STR;A;;12x", ';', 3, whole), 1);
    EXPECT_EQ(whole, 12);
    EXPECT_EQ(G2Internet::GetIntField("STR;A;;12", ';', 2, whole), 0);
    EXPECT_EQ(whole, 12);
    EXPECT_EQ(G2Internet::GetRealField("STR;-33.50;", ';', 1, real), 1);
    EXPECT_DOUBLE_EQ(real, -33.5);

    // A record without field 11 asks for GGA; an empty mount point or a
    // record cut before the format fails; a quoted ";" does not split.
    G2DataNTRIPMountpoint m;
    EXPECT_EQ(G2Internet::ParseSourcetableRecord("STR;M1;Id;RTCM 3;1004;2;GPS;NET;AUS;-33.5;151.2", m), 1);
    EXPECT_EQ(m.nmea, 1);
    EXPECT_DOUBLE_EQ(m.longitude, 151.2);
    G2DataNTRIPMountpoint q;
    EXPECT_EQ(G2Internet::ParseSourcetableRecord("STR;M2;\"a\";\"b\";RTCM 3;0;2;GPS;N;AUS;1;2;0;0", q), 1);
    EXPECT_EQ(q.identifier, CString(L"\"a,b\""));
    EXPECT_EQ(q.format, CString(L"RTCM 3"));
    EXPECT_EQ(q.nmea, 0);
    EXPECT_EQ(q.solution, 0);
    G2DataNTRIPMountpoint bad;
    EXPECT_EQ(G2Internet::ParseSourcetableRecord("STR;;Id;RTCM 3", bad), 0);
    EXPECT_EQ(G2Internet::ParseSourcetableRecord("STR;M;Id", bad), 0);
    // An empty format: the mount without one.
    G2DataNTRIPMountpoint bare;
    EXPECT_EQ(G2Internet::ParseSourcetableRecord("STR;M;Id;", bare), 1);
    EXPECT_EQ(bare.mountpoint, CString(L"M"));
    EXPECT_EQ(bare.format, CString());
}

TEST(G2Internet, DigestParameters)
{
    char value[G2Internet::kChallengeSize] = "kept";
    const char* spaced = "realm=\"Some Realm=x\", qop=\"auth,auth-int\", nonce=\"AbC\" , algorithm=MD5";
    const char* tight = "realm=Some Realm=x,qop=auth,nonce=AbC,algorithm=MD5";
    for (const char* c : {spaced, tight}) {
        ASSERT_EQ(G2Internet::GetDigestParameter(c, "REALM", value, sizeof value), 1);
        EXPECT_STREQ(value, "Some Realm=x");
        ASSERT_EQ(G2Internet::GetDigestParameter(c, "qop", value, sizeof value), 1);
        EXPECT_STREQ(value, "auth");
        ASSERT_EQ(G2Internet::GetDigestParameter(c, "nonce", value, sizeof value), 1);
        EXPECT_STREQ(value, "AbC");
    }
    EXPECT_EQ(G2Internet::GetDigestParameter(spaced, "opaque", value, sizeof value), 0);
    EXPECT_STREQ(value, "AbC");
    // A value beyond its room is refused, not cut.
    const std::string huge = "nonce=\"" + std::string(600, 'n') + "\"";
    EXPECT_EQ(G2Internet::GetDigestParameter(huge.c_str(), "nonce", value, sizeof value), 0);
    EXPECT_STREQ(value, "AbC");

    G2Internet net;
    EXPECT_EQ(net.ReadChallenge("realm=\"r\", qop=auth, nonce=n, algorithm=MD5, opaque=\"o\""), 1);
    EXPECT_STREQ(net.GetOpaque(), "o");
    // A challenge without every value is not complete; what it lacks is kept.
    EXPECT_EQ(net.ReadChallenge("realm=\"r2\", nonce=n2"), 0);
    EXPECT_STREQ(net.GetOpaque(), "");
    EXPECT_STREQ(net.GetQop(), "auth");
    EXPECT_STREQ(net.GetRealm(), "r2");
}

TEST(G2Internet, DigestArithmetic)
{
    char ha1[33], response[33];
    static const unsigned char kEntity[32] = {};
    // RFC 2617, section 3.5.
    G2Internet::DigestCalcHA1("MD5", "Mufasa", "testrealm@host.com", "Circle Of Life",
                              "dcd98b7102dd2f0e8b11d0f600bfb0c093", "0a4f113b", ha1);
    EXPECT_STREQ(ha1, "939e7578ed9e3c518a452acee763bce9");
    G2Internet::DigestCalcResponse(ha1, "dcd98b7102dd2f0e8b11d0f600bfb0c093", "00000001", "0a4f113b", "auth", "GET",
                                   "/dir/index.html", kEntity, response);
    EXPECT_STREQ(response, "6629fae49393a05397450978507c4ef1");
    // md5-sess covers the raw first digest, the nonce and the client nonce.
    char sess[33];
    G2Internet::DigestCalcHA1("MD5-sess", "Mufasa", "testrealm@host.com", "Circle Of Life", "n", "c", sess);
    EXPECT_STRNE(sess, ha1);
    // Without qop the response covers HA1, nonce and HA2 only.
    char plain[33];
    G2Internet::DigestCalcResponse(ha1, "dcd98b7102dd2f0e8b11d0f600bfb0c093", "00000001", "0a4f113b", "", "GET",
                                   "/dir/index.html", kEntity, plain);
    EXPECT_STREQ(plain, "670fd8c2df070c60b045671b8b24ff02");
}

}  // namespace
