#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "../gnss/DriverFixture.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GPSDlgTerminal.h"
#include "app/mainframe/Prompt.h"
#include "app/totalstation/GPSSerial.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

// A receiver that counts how its outputs were stopped and started.
class OutputCountingDriver : public kvtest::LineDriver {
public:
    using LineDriver::LineDriver;
    int StopOutputs() override
    {
        ++stops;
        return 1;
    }
    int StartOutputs() override
    {
        ++starts;
        return 1;
    }
    std::atomic<int> stops{0}, starts{0};
};

struct Console : kvtest::StartedAppTest {
    Console() : surfaces(std::make_unique<kv::screen::WindowSurfaces>()) {}
    void SetUp() override
    {
        ASSERT_TRUE(device.Ready());
        auto driver = std::unique_ptr<OutputCountingDriver>(new OutputCountingDriver(config()));
        driver->SetHost(&host);
        driver->SetEnvironment(&env);
        driver->GetPort().SetInactivityCheck(0);
        ASSERT_EQ(driver->GetPort().Open(1, 115200, 8, 1, 0, 0, 0), 1);
        receiver = driver.get();
        g2().AdoptDriver(G2BasePtr(driver.release()), 1);
    }
    ~Console() override
    {
        g2().Disconnect(0);
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    G2& g2() { return *app().GetG2(); }
    CGPSConfig* config() { return g2().GetConfig(); }
    kv::ui::test::Session& session() { return run.session; }
    static CGPSDlgTerminal& Of(WindowDriver& d) { return *dynamic_cast<CGPSDlgTerminal*>(d.wnd()); }
    // The receiver sends a line; the console shows it.
    void Receive(WindowDriver& d, const std::string& line, const CString& shown)
    {
        device.Send(line);
        EXPECT_TRUE(session().wait_for([&] { return Of(d).GetReceived().Find(shown) >= 0; }))
            << Of(d).GetReceived().ToUtf8();
    }
    void Type(WindowDriver& d, const CString& text)
    {
        d.type(CGPSDlgTerminal::IDC_COMMAND, text);
        d.press(VK_RETURN);
    }
    std::vector<CString> Box(WindowDriver& d)
    {
        std::vector<CString> items;
        const HWND combo = d.item(CGPSDlgTerminal::IDC_COMMAND);
        const int count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[256] = {};
            ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.emplace_back(text);
        }
        return items;
    }
    int Pauses500()
    {
        const auto pauses = env.Pauses();
        return static_cast<int>(std::count(pauses.begin(), pauses.end(), 500u));
    }

    kvtest::FakeInstrument device{kvtest::FakeInstrument::Transport::Pty, 1};
    kvtest::RecordingEnvironment env;
    kvtest::FakeDriverHost host;
    OutputCountingDriver* receiver = nullptr;
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

}  // namespace

TEST(ConsoleText, BytesOutsideThePrintableRangeShowAsBlanks)
{
    const char frame[] = "POS\t12\xB0N\x7F";
    EXPECT_EQ(CGPSDlgTerminal::ShowableText(frame, 9), CString(L"POS 12 N "));
    EXPECT_EQ(CGPSDlgTerminal::ShowableText(frame, 0), CString());
}

TEST_F(Console, ShowsReceivedLinesAndSendsTypedOnes)
{
    receiver->GetPort().SetFrameMode(4, 0);
    receiver->GetPort().SetInactivityCheck(1);
    CGPSDlgTerminal console;
    session().on<CGPSDlgTerminal>([&](WindowDriver& d) {
        EXPECT_EQ(receiver->GetPort().GetFrameMode(), 2);
        EXPECT_EQ(receiver->GetPort().GetInactivityCheck(), 0);
        EXPECT_EQ(receiver->stops.load(), 1);
        // The link's line mode passes printable bytes only.
        Receive(d, "POS\t12\xB0N\r", L"POS12N");
        Receive(d, "OK\r", L"POS12N\r\nOK");
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/gnss_console.png"));

        Type(d, L"  ");
        EXPECT_TRUE(device.WaitReceived("  \r\n"));
        // An empty line writes nothing.
        const std::string before = device.Received();
        Type(d, L"\b");
        Type(d, L"GET,POS");
        EXPECT_TRUE(device.WaitReceived("GET,POS\r\n"));
        EXPECT_EQ(device.Received(), before + "GET,POS\r\n");
        Type(d, L"SET,MASK,10");
        Type(d, L"GET,POS");
        EXPECT_EQ(Box(d), (std::vector<CString>{L"GET,POS", L"SET,MASK,10", L"  "}));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(console.DoModal(), IDCANCEL);
    EXPECT_EQ(console.GetHistory(), (std::vector<CString>{L"GET,POS", L"SET,MASK,10", L"  "}));
    // The link is the driver's again.
    EXPECT_EQ(receiver->GetPort().GetFrameMode(), 4);
    EXPECT_EQ(receiver->GetPort().GetInactivityCheck(), 1);
    EXPECT_EQ(receiver->stops.load(), 2);
    EXPECT_EQ(receiver->starts.load(), 1);

    // Opened again: the history and the received text are still there.
    session().on<CGPSDlgTerminal>([&](WindowDriver& d) {
        EXPECT_EQ(Box(d).size(), 3u);
        EXPECT_NE(d.text(CGPSDlgTerminal::IDC_OUTPUT).Find(L"POS12N"), -1);
        d.click(IDC_XG_EXTRA);
        EXPECT_TRUE(Of(d).GetReceived().IsEmpty());
        EXPECT_EQ(d.text(CGPSDlgTerminal::IDC_OUTPUT), CString());
        d.click(IDCANCEL);
    });
    console.DoModal();
}

TEST_F(Console, ScriptIsSentInPiecesWithPausesAndLongLinesAreRefused)
{
    const std::string path = (folder.root / "script.txt").string();
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string script = std::string(2500, 'A') + "\r\n\r\nXYZ\r\n";
        std::fwrite(script.data(), 1, script.size(), f);
        std::fclose(f);
    }
    CGPSDlgTerminal console;
    session().on<CGPSDlgTerminal>([&](WindowDriver& d) {
        const int pausesBefore = Pauses500();
        EXPECT_EQ(Of(d).PlayScript(CString(path.c_str())), 1);
        const std::string expected = std::string(998, 'A') + "\r\n" + std::string(998, 'A') + "\r\n" +
                                     std::string(504, 'A') + "\r\nXYZ\r\n";
        EXPECT_TRUE(device.WaitReceived(expected));
        EXPECT_EQ(device.Received(), expected);
        // One pause after every piece, the empty line's too.
        EXPECT_EQ(Pauses500() - pausesBefore, 5);
        EXPECT_EQ(Of(d).PlayScript(L"/nonexistent/script.txt"), 0);

        // A typed line longer than the send buffer is refused with a message.
        CString shown;
        session().on<CPrompt>([&](WindowDriver& m) {
            shown = m.text(2626);
            m.click(IDCANCEL);
        });
        EXPECT_EQ(Of(d).SendLine(CString(std::wstring(1998, L'x').c_str())), 0);
        EXPECT_EQ(shown, CString(L"A command may have at most 1997 characters."));
        EXPECT_EQ(Of(d).SendLine(CString(std::wstring(1997, L'y').c_str())), 1);
        EXPECT_TRUE(device.WaitReceived(std::string(1997, 'y') + "\r\n"));
        d.click(IDCANCEL);
    });
    console.DoModal();
}

TEST_F(Console, ReceivedTextIsCappedOldestLinesFirst)
{
    CGPSDlgTerminal console;
    session().on<CGPSDlgTerminal>([&](WindowDriver& d) {
        const std::string line = "L" + std::string(998, '0') + "\r";
        // Enough lines to pass the cap once.
        const int count = CGPSDlgTerminal::kMaxReceived / 1000 + 3;
        for (int i = 0; i < count; ++i) {
            std::string numbered = line;
            std::snprintf(&numbered[1], 5, "%04d", i);
            numbered[5] = '0';
            device.Send(numbered);
            char mark[8];
            std::snprintf(mark, sizeof mark, "L%04d", i);
            ASSERT_TRUE(session().wait_for([&] { return Of(d).GetReceived().Find(CString(mark)) >= 0; })) << i;
        }
        const CString& text = Of(d).GetReceived();
        EXPECT_LE(text.GetLength(), CGPSDlgTerminal::kMaxReceived);
        EXPECT_EQ(text.Find(L"L0000"), -1);
        EXPECT_EQ(text.Left(1), CString(L"L"));
        d.click(IDCANCEL);
    });
    console.DoModal();
}
