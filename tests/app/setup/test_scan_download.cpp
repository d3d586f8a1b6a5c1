// The scan file's download from the simulated instrument and the completion
// dialog that runs it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>

#include "../core/ViewedApp.h"
#include "ScanAppTest.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/FileTransferTessel.h"
#include "app/setup/ScanControlDlg.h"
#include "app/totalstation/T2.h"
#include "ui/CLoadStr.h"

namespace fs = std::filesystem;
using kv::ui::test::WindowDriver;

namespace {

// The 4, the name and the 175 are what Run passes to Download. Requests are compared as whole
// strings, so a change to those arguments must be made here too.
const std::string kOpen = "%R1Q,23313,23313:4,175,\"Scan_0012.xyz\",1800";
const std::string kClose = "%R1Q,23305,23305:0";

// Blocks are numbered from 1, so Holds passes its zero-based index plus one.
std::string Block(int i) { return "%R1Q,23314,23314:" + std::to_string(i); }

struct Download : ::testing::Test {
    Download() : app(folder) {}
    // Model, port, link environment and reply times are all set before Connect, which opens the
    // link with them. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(app.run.started);
        a().SetInstType(2);
        ASSERT_TRUE(t2().SelectModel(CScanDriver::kScanModelCode, 1));
        PortSettings port = t2().GetPortSettings(0);
        port.m_port = scanner.ComPort();
        t2().SetPortSettings(port, 0);
        t2().SetLinkEnvironment(&links);
        kvtest::UseReplyTimes(t2(), scanner);
        ASSERT_EQ(t2().Connect(nullptr), 1) << t2().GetConnectError().ToUtf8();
        // Only "Job 7" is created. "Scans" stays missing, so a successful download has to make
        // that folder itself.
        target = folder.root / "Job 7" / "Scans";
        fs::create_directories(target.parent_path());
        // The close request is answered for every test here; the tests add only the answers to the
        // open and block requests.
        scanner.Answer(23305, "%R1P,0,23305:0");
        scanner.ClearRequests();  // the wake-up and identification are not the transfer's
    }
    // Runs before the fixture's members are destroyed, so the link is closed while the simulated
    // instrument and the link environment still exist.
    void TearDown() override { t2().Disconnect(0); }
    CKestrovaApp& a() { return *app.run.app; }
    T2& t2() { return *a().GetT2(); }
    kv::ui::test::Session& session() { return app.run.session; }
    CString Folder() const { return CString::FromUtf8(target.string()); }
    // A file that does not exist reads as an empty string, so a test that cares about absence must
    // check fs::exists instead.
    std::string Local() const
    {
        std::ifstream in(target / "Scan_0012.xyz", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The instrument holds a file of these blocks (hexadecimal texts).
    void Holds(const std::vector<std::string>& blocks)
    {
        // The open reply carries return code 0 and then the block count: {"4142", "4344", "4546"}
        // gives "0,3", and block 2 is then answered with "4344".
        scanner.AnswerLine(kOpen, "%R1P,0,23313:0," + std::to_string(blocks.size()));
        for (size_t i = 0; i < blocks.size(); ++i)
            scanner.AnswerLine(Block(static_cast<int>(i + 1)), "%R1P,0,23314:0,\"" + blocks[i] + "\"");
    }
    // Each call uses a new transfer object, so a second run in the same test inherits no state
    // from the first.
    int Run(CString* error)
    {
        CFileTransferTessel transfer(&t2());
        return transfer.Download(4, L"Scan_0012.xyz", 175, Folder(), error);
    }

    // Members are built in this order and destroyed in reverse. The folder must precede the app,
    // which is constructed from it, and the link environment must outlive the app, whose driver is
    // given its address.
    kvtest::ProgramFolder folder;
    kvtest::TesselInstrument scanner;
    kvtest::QuickLinkEnvironment links;
    kvtest::ViewedApp app;
    fs::path target;
};

}  // namespace

TEST(ScanBlocks, HexPairsDecodeAndOtherCharactersCountAsZero)
{
    const struct {
        const char* text;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"0A1b", {0x0A, 0x1B}},
        {"0G", {0x00}},
        {"ff00", {0xFF, 0x00}},
        {"ABC", {0xAB, 0xC0}},  // an odd last digit pairs with a zero
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TesselBlockBuffer buffer;
        // No case decodes to more than two bytes, so a zero at index 5 afterwards shows that the
        // old content was wiped and not merely overwritten.
        buffer.data[5] = 0x77;
        buffer.Clear();
        ASSERT_TRUE(buffer.Decode(c.text, std::strlen(c.text)));
        EXPECT_EQ(std::vector<unsigned char>(buffer.data, buffer.data + buffer.length), c.bytes);
        EXPECT_EQ(buffer.data[5], 0);
    }
    TesselBlockBuffer buffer;
    // Two digits make one byte, so this text is exactly one byte over capacity. It must be refused
    // whole, leaving the length at 0.
    const std::string tooLong(2 * TesselBlockBuffer::kCapacity + 2, 'A');
    EXPECT_FALSE(buffer.Decode(tooLong.data(), tooLong.size()));
    // Valid positions run from 0 to kCapacity - 1. These two calls hit the first position on
    // either side, and both must be ignored without changing the length.
    buffer.PutHexByte(TesselBlockBuffer::kCapacity, 'F', 'F');
    buffer.PutHexByte(-1, 'F', 'F');
    EXPECT_EQ(buffer.length, 0);
}

TEST(ScanBlocks, TheProgressStepGrowsWithTheBlockCount)
{
    // The limits are inclusive: 100 blocks still step by 1 and 101 by 10; 1000 still step by 10
    // and 1001 by 100.
    for (auto [blocks, step] : {std::pair{1, 1}, {100, 1}, {101, 10}, {250, 10}, {1000, 10}, {1001, 100}})
        EXPECT_EQ(CFileTransferTessel::ProgressStep(blocks), step) << blocks;
}

TEST_F(Download, TheFileComesBlockByBlockAndTheTransferIsClosed)
{
    // The pairs are character codes: 48 65 6C 6C 6F is "Hello", 2C 20 is a comma and a space, 73
    // 63 61 6E is "scan". Blocks of unequal length show that they are joined without padding.
    Holds({"48656C6C6F", "2C20", "7363616E"});
    CString error;
    EXPECT_EQ(Run(&error), 1);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(Local(), "Hello, scan");
    EXPECT_EQ(scanner.Requests(),
              (std::vector<std::string>{kOpen, Block(1), Block(2), Block(3), kClose}));
}

TEST_F(Download, AMissingBlockLeavesNoFileBehindAndSaysSo)
{
    const struct {
        const char* name;
        std::function<void(kvtest::FakeInstrument&)> spoil;
    } cases[] = {
        // A reply to another transaction is no answer.
        {"unanswered", [](kvtest::FakeInstrument& s) { s.AnswerLineUnaccepted(Block(2), "%R1P,0,9999:0"); }},
        {"error", [](kvtest::FakeInstrument& s) { s.AnswerLine(Block(2), "%R1P,0,23314:1285"); }},
        {"empty", [](kvtest::FakeInstrument& s) { s.AnswerLine(Block(2), "%R1P,0,23314:0,\"\""); }},
        {"overlong",
         [](kvtest::FakeInstrument& s) {
             // Longer than any reply line the link takes: dropped unread.
             s.AnswerLineUnaccepted(Block(2), "%R1P,0,23314:0,\"" + std::string(7300, 'A') + "\"");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Holds({"4142", "4344", "4546"});
        // Must come after Holds, because it replaces the good answer for block 2. Block 1 stays
        // good, so the failure strikes after data has arrived and a partial file left behind would
        // be noticed.
        c.spoil(scanner);
        scanner.ClearRequests();
        CString error;
        EXPECT_EQ(Run(&error), 0);
        EXPECT_EQ(error, CString(CLoadStr(16091)));
        EXPECT_FALSE(fs::exists(target / "Scan_0012.xyz"));
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // sent.
        ASSERT_FALSE(scanner.Requests().empty());
        EXPECT_EQ(scanner.Requests().back(), kClose);
    }
}

TEST_F(Download, ARefusedOrEmptyFileIsReportedAndStillClosed)
{
    // Three ways to have nothing to fetch: success with zero blocks, return code 3 despite a count
    // of 5, and a count that is not a number. None may lead to a block request, yet the close is
    // still sent.
    for (const char* reply : {"%R1P,0,23313:0,0", "%R1P,0,23313:3,5", "%R1P,0,23313:0,x"}) {
        SCOPED_TRACE(reply);
        scanner.AnswerLine(kOpen, reply);
        scanner.ClearRequests();
        CString error;
        EXPECT_EQ(Run(&error), 0);
        EXPECT_EQ(error, CString(CLoadStr(16091)));
        EXPECT_EQ(scanner.Requests(), (std::vector<std::string>{kOpen, kClose}));
    }
}

TEST_F(Download, DecliningToOverwriteAsksTheInstrumentNothing)
{
    // SetUp leaves this folder out, and without it the stream below would fail silently and there
    // would be no file to ask about.
    fs::create_directories(target);
    std::ofstream(target / "Scan_0012.xyz") << "kept";
    Holds({"4142"});
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDCANCEL); });
    CString error;
    // Declining counts as success, not as a failed download: the result is 1 and the existing file
    // stays.
    EXPECT_EQ(Run(&error), 1);
    EXPECT_EQ(Local(), "kept");
    EXPECT_TRUE(scanner.Requests().empty());
    // Yes replaces it.
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDOK); });
    EXPECT_EQ(Run(&error), 1);
    EXPECT_EQ(Local(), "AB");
}

TEST_F(Download, TheCompletionDialogDownloadsIntoScansAndExportsTheJob)
{
    Holds({"4142"});
    const fs::path project = folder.root / "Job 7";
    fs::create_directories(project);
    CScanCompleteDlg dlg;
    // This is the folder above target, so the file Local reads is found only if the dialog adds
    // "Scans" to the path itself.
    dlg.Init(&t2(), CString::FromUtf8(project.string() + "/"), L"Scan_0012.xyz");
    session().on<CScanCompleteDlg>([](WindowDriver& d) {
        // The suggested export name is the project folder's last part followed by "_Scan.xml".
        EXPECT_EQ(d.text(744), CString(L"Job 7_Scan.xml"));
        d.click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Local(), "AB");
    EXPECT_TRUE(fs::exists(project / "Job 7_Scan.xml"));
}

TEST_F(Download, AFailedDownloadIsToldAndTheExportStillMade)
{
    scanner.AnswerLine(kOpen, "%R1P,0,23313:3");
    const fs::path project = folder.root / "Job 8";
    fs::create_directories(project);
    CScanCompleteDlg dlg;
    dlg.Init(&t2(), CString::FromUtf8(project.string() + "/"), L"Scan_0012.xyz");
    CString message;
    // The prompt's handler is registered inside the dialog's, just before the click on OK that
    // starts the download and so brings up the failure message.
    session().on<CScanCompleteDlg>([&](WindowDriver& d) {
        session().on<CPrompt>([&](WindowDriver& p) {
            message = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    // The failed download does not hold the dialog open: it still ends with IDOK and the export is
    // written.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(message, CString(CLoadStr(16091)));
    EXPECT_TRUE(fs::exists(project / "Job 8_Scan.xml"));
    // With the export box cleared no LandXML file is written.
    CScanCompleteDlg other;
    other.Init(&t2(), CString::FromUtf8(project.string() + "/"), L"Scan_0013.xyz");
    // With the download off, this run tests the export box alone, and no failure prompt needs an
    // answer.
    other.m_download = 0;
    session().on<CScanCompleteDlg>([](WindowDriver& d) {
        // The name is typed first because clearing the box disables this field. Had the export
        // run, it would have written "second.xml", the file checked for at the end.
        d.type(744, L"second");
        d.check(1417, false);
        EXPECT_FALSE(d.is_enabled(744));
        d.click(IDOK);
    });
    EXPECT_EQ(other.DoModal(), IDOK);
    EXPECT_FALSE(fs::exists(project / "second.xml"));
}
