// The raw-data log: records written and read back in both forms, the
// enciphered block layout, field access, and reading a log into the point
// store in each mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "../../nvtools/support/TempDir.h"
#include "../project/ProjectTestApp.h"
#include "RawLogTesting.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/Blowfish.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/ScanParameters.h"

namespace {

using rawlog_test::Field;
using rawlog_test::W;

TEST(Blowfish, PublishedTestVectors)
{
    struct Case {
        unsigned char key[8];
        std::uint32_t plainL, plainR, cipherL, cipherR;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0x4EF99745, 0x6198DD78},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, 0xFFFFFFFF, 0x51866FD5, 0xB85ECB8A},
        {{0x30, 0, 0, 0, 0, 0, 0, 0}, 0x10000000, 0x00000001, 0x7D856F9A, 0x613063F2},
        {{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}, 0x11111111, 0x11111111, 0x2466DD87, 0x8B963C9D},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, 0x11111111, 0x11111111, 0x61F9C380, 0x2281B096},
        {{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}, 0x01234567, 0x89ABCDEF, 0x7D0CC630, 0xAFDA1EC7},
        {{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}, 0x01234567, 0x89ABCDEF, 0x0ACEAB0F, 0xC6A0A28D},
        {{0x7C, 0xA1, 0x10, 0x45, 0x4A, 0x1A, 0x6E, 0x57}, 0x01A1D6D0, 0x39776742, 0x59C68245, 0xEB05282B},
    };
    for (const Case& c : cases) {
        CBlowfish fish(c.key, 8);
        std::uint32_t l = c.plainL;
        std::uint32_t r = c.plainR;
        fish.EncryptBlock(l, r);
        EXPECT_EQ(l, c.cipherL);
        EXPECT_EQ(r, c.cipherR);
        fish.DecryptBlock(l, r);
        EXPECT_EQ(l, c.plainL);
        EXPECT_EQ(r, c.plainR);
    }
}

TEST(RawLogFields, SplitByCommasAndCheckTheKey)
{
    CString out;
    EXPECT_EQ(CTDSRaw::GetField(L"SP,PN12,N 100.0000", 5, L"", out, 1), 0);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(CTDSRaw::GetField(L"SP,PN12,N 100.0000", 2, L"N ", out, 1), 1);
    EXPECT_EQ(out, CString(L"100.0000"));
    EXPECT_EQ(CTDSRaw::GetField(L"SP,PN12,N 100.0000", 2, L"E ", out, 1), 0);
    EXPECT_EQ(CTDSRaw::GetField(L"--Remote elev", 0, L"", out, 1), 1);
    EXPECT_EQ(out, CString(L"--"));
    EXPECT_EQ(CTDSRaw::GetField(L"--Remote elev", 3, L"", out, 1), 1);
    EXPECT_EQ(out, CString(L"Remote elev"));
    // Runs of commas count as one separator.
    EXPECT_EQ(CTDSRaw::GetField(L"DP,,PN9\r\n", 1, L"PN", out, 1), 1);
    EXPECT_EQ(out, CString(L"9"));
    double d = 0.0;
    EXPECT_EQ(CTDSRaw::GetFieldDouble(L"LS,HI1.500,HRx", 2, L"HR", d, 1), 0);
    int i = 0;
    EXPECT_EQ(CTDSRaw::GetFieldInt(L"MO,AD1", 1, L"AD", i, 1), 1);
    EXPECT_EQ(i, 1);
}

class RawLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        app.points = &store;
        raw.SetPointStore(&store);
    }
    // The project's point table, bound and loaded afresh.
    void BindPoints()
    {
        auto* group = new CgPointsKV(&TheLXDoc());
        store.SetPoints(group);
        ASSERT_EQ(group->OpenDatabase(W(dir.file("Job1.dbf"))), 1);
        group->LoadAllPoints();
    }
    static std::vector<CString> ReadAll(const CString& path, int enciphered)
    {
        return rawlog_test::ReadLog(path, enciphered);
    }

    TempDir dir;
    ProjectTestApp app;
    CSvPnts store;
    CTDSRaw raw;
};

TEST_F(RawLog, WritersAppendRecordsAndLeaveAClosedLogClosed)
{
    raw.SetFileName(W(dir.file("Job1.raw")));
    raw.WriteStorePoint(Field(L"1", 1000.0, 2000.0, UNSET_VALUE, L"IP"));
    EXPECT_FALSE(raw.IsOpen());
    raw.WriteNote(L"Backsight check");
    raw.WriteHeights(1.5, 2.0, 0);
    raw.WriteHeights(1.50005, 2.0, 0);  // within 0.0001: not written
    raw.WriteHeights(1.5002, 2.0, 0);
    raw.WriteDeletePoint(L"1");
    raw.WriteModeRecord(1, 4, 12, 1.0, 1);
    EXPECT_EQ(TempDir::read(dir.file("Job1.raw")),
              "SP,PN1,N 1000.0000,E 2000.0000,EL,--IP\n"
              "--Backsight check\n"
              "LS,HI1.500,HR2.000\n"
              "LS,HI1.5002,HR2.000\n"
              "DP,PN1\n"
              "MO,AD1,UN2,SF1.000000,EC1,EO0.0,AU1\n");

    ASSERT_EQ(raw.Open(1), 1);
    raw.WriteNote(L"x");
    EXPECT_TRUE(raw.IsOpen());
    raw.Close();

    // Without a file nothing is written anywhere.
    CTDSRaw none;
    none.WriteNote(L"lost");
    EXPECT_FALSE(none.IsOpen());
}

TEST_F(RawLog, EncipheredBlocksAreSizedByTheRecordAndReadBack)
{
    const CString path = W(dir.file("Job1.rae"));
    raw.SetFileName(path);
    raw.SetEnciphered(1);
    const struct {
        const wchar_t* text;
        unsigned block;
    } cases[] = {{L"1234567", 8}, {L"12345678", 16}, {L"123456789", 16}, {L"", 8}};
    for (const auto& c : cases)
        raw.WriteLine(c.text);
    const std::string bytes = TempDir::read(path.ToUtf8());
    size_t at = 0;
    for (const auto& c : cases) {
        ASSERT_LE(at + 2, bytes.size());
        const unsigned n = static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
        EXPECT_EQ(n, c.block) << CString(c.text).ToUtf8();
        at += 2 + n;
    }
    EXPECT_EQ(at, bytes.size());

    // A text short of a whole block is filled with "~" (its zero falls
    // outside); a whole block of text is followed by a block of zeros.
    CBlowfish fish(reinterpret_cast<const unsigned char*>("Pumpkins"), 8);
    unsigned char block[16];
    std::memcpy(block, bytes.data() + 2, 8);
    fish.DecryptECB(block, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), std::string("1234567~"));
    std::memcpy(block, bytes.data() + 2 + 8 + 2, 16);
    fish.DecryptECB(block, 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 16), std::string("12345678") + std::string(8, '\0'));

    const std::vector<CString> lines = ReadAll(path, 1);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], CString(cases[i].text));

    // A text of its own ending in "~" comes back whole: the block is filled
    // with zeros, not with the "~" that reading strips.
    const CString tildes = W(dir.file("tilde.rae"));
    CTDSRaw notes;
    notes.SetFileName(tildes);
    notes.SetEnciphered(1);
    notes.WriteNote(L"wave ~~");
    notes.WriteNote(L"12345~~~");
    const std::vector<CString> back = ReadAll(tildes, 1);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], CString(L"--wave ~~"));
    EXPECT_EQ(back[1], CString(L"--12345~~~"));

    // A block that claims more than a record can hold ends the reading.
    TempDir::write(dir.file("bad.rae"), std::string("\xF8\x07", 2) + std::string(16, 'x'));
    EXPECT_TRUE(ReadAll(W(dir.file("bad.rae")), 1).empty());
    // A block cut short ends it too, after the whole blocks before it.
    TempDir::write(dir.file("cut.rae"), bytes.substr(0, 2 + 8 + 2 + 5));
    EXPECT_EQ(ReadAll(W(dir.file("cut.rae")), 1).size(), 1u);
}

TEST_F(RawLog, PlainLinesReadBackWithoutTheirLineEnds)
{
    TempDir::write(dir.file("x.raw"), "JB,NMJob1\r\n--note\n\nSP,PN1\n");
    const std::vector<CString> lines = ReadAll(W(dir.file("x.raw")), 0);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], CString(L"JB,NMJob1"));
    EXPECT_EQ(lines[1], CString(L"--note"));
    EXPECT_TRUE(lines[2].IsEmpty());
    EXPECT_EQ(lines[3], CString(L"SP,PN1"));
    EXPECT_TRUE(ReadAll(W(dir.file("empty.raw")), 0).empty());

    // A line longer than a record is cut to one; its rest is not a line.
    TempDir::write(dir.file("long.raw"), "--" + std::string(1500, 'x') + "\nSP,PN2\n");
    const std::vector<CString> cut = ReadAll(W(dir.file("long.raw")), 0);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].GetLength(), CTDSRaw::kMaxLine);
    EXPECT_EQ(cut[1], CString(L"SP,PN2"));
    // And a record written longer than that is cut as it is written.
    CTDSRaw writer;
    writer.SetFileName(W(dir.file("written.raw")));
    writer.WriteNote(CString(std::wstring(2000, L'y').c_str()));
    EXPECT_EQ(TempDir::read(dir.file("written.raw")).size(), static_cast<size_t>(CTDSRaw::kMaxLine) + 1);
}

// Lines are taken from the stream's buffer in pieces: lines that run across
// the buffer's refills, one longer than a buffer, and a NUL and a code-page
// byte inside a line read as the file's bytes split at each line end, with
// the offsets where they start.
TEST_F(RawLog, LinesAcrossTheStreamsBufferReadAsTheirBytes)
{
    std::string bytes;
    for (int i = 0; i < 400; ++i)
        bytes += "SP,PN" + std::to_string(i) + ",N " + std::string(static_cast<size_t>(i % 37), '1') + "\n";
    bytes += "--" + std::string(9000, 'z') + "\r\n";
    bytes += std::string("--caf\xE9 a\0b\r\n", 12);
    for (int i = 0; i < 300; ++i)
        bytes += "--" + std::string(static_cast<size_t>(i * 7 % 61), 'q') + "\r\n";
    bytes += "DP,PN7\n";
    TempDir::write(dir.file("buffered.raw"), bytes);

    // The lines and where they start, from the bytes themselves.
    std::vector<std::string> expected;
    std::vector<long> starts;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string text = bytes.substr(at, end - at);
        text.resize(std::min(text.size(), static_cast<size_t>(CTDSRaw::kMaxLine)));
        while (!text.empty() && text.back() == '\r')
            text.pop_back();
        expected.push_back(text);
        starts.push_back(static_cast<long>(at));
        at = end + 1;
    }

    CTDSRaw reader;
    reader.SetFileName(W(dir.file("buffered.raw")));
    ASSERT_EQ(reader.Open(1), 1);
    ASSERT_EQ(reader.Rewind(), 1);
    CString line;
    long position = -1;
    size_t n = 0;
    for (; reader.ReadLine(line, &position); ++n) {
        ASSERT_LT(n, expected.size());
        EXPECT_EQ(position, starts[n]) << n;
        // One character a byte; the byte 0xE9 is U+00E9 in Windows-1252.
        std::wstring want(expected[n].begin(), expected[n].end());
        for (wchar_t& c : want)
            c = static_cast<wchar_t>(static_cast<unsigned char>(c));
        EXPECT_EQ(line.str(), want) << n;
    }
    reader.Close();
    EXPECT_EQ(n, expected.size());
}

// A small log of a day's work, read back in each mode.
const char* kFixture =
    "--Kestrova v 7.1.11.2 (2014-09-03)\n"
    "JB,NMJob1,DT09-03-2014,TM14:05:09\n"
    "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n"
    "SP,PN1,N 5000.0000,E 1000.0000,EL100.0000,--CP\n"
    "SP,PN2,N 5100.0000,E 1000.0000,EL101.5000,--CP\n"
    "LS,HI1.550,HR1.800\n"
    "OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,--CP\n"
    "BK,OP1,BP2,BS0.00000,BC0.00000\n"
    "SP,PN3,N garbage,E 1.0000,EL1.0000,--BAD\n"
    "SP,PN4,N 5050.0000,E 1050.0000,EL99.0000,--FENCE\n"
    "SP,PN5,N 5060.0000,E 1060.0000,EL98.0000,--TREE\n"
    "DP,PN5\n"
    "AP,PN2,N 5100.1000,E 1000.1000,EL101.5000,--CP\n";

TEST_F(RawLog, OpenAndProcessStoresPointsByMode)
{
    const std::string path = dir.file("Job1.raw");
    TempDir::write(path, kFixture);

    // Mode 1: the state comes back, no point is stored.
    BindPoints();
    ASSERT_EQ(raw.OpenAndProcess(W(path), 1), 1);
    EXPECT_EQ(store.GetPointCount(), 0);
    // The next name goes on from the last point stored; the adjustment of
    // point 2 after it stores none.
    EXPECT_EQ(raw.GetLastPointName(), CString(L"5"));
    EXPECT_EQ(raw.GetOccupiedPoint().GetIdTxt(), CString(L"1"));
    EXPECT_DOUBLE_EQ(raw.GetLastInstrumentHeight(), 1.55);
    // The bad record is named by its line, and the reading went on.
    EXPECT_EQ(raw.GetSkippedLines(), 1);
    EXPECT_EQ(raw.GetBadLines(), std::vector<long>{9});
    EXPECT_FALSE(raw.GetLastNotice().IsEmpty());
    EXPECT_EQ(raw.GetFileName(), W(path));
    EXPECT_FALSE(raw.IsOpen());
    // The points the log stores that the empty table lacks: not the deleted
    // one, nor the one whose record makes no point.
    EXPECT_EQ(raw.GetMissingPoints(), (std::vector<CString>{L"1", L"2", L"4"}));

    // Mode 2: points are stored; the deleted one is gone; the records after
    // the bad one still count, and the bad one, whose fields make no point
    // (no northing), is named and stores nothing.
    ASSERT_EQ(raw.OpenAndProcess(W(path), 2), 1);
    EXPECT_EQ(store.GetPointCount(), 3);
    EXPECT_EQ(raw.GetMissingPointCount(), 0);
    ASSERT_NE(store.FindPoint(L"4"), nullptr);
    EXPECT_EQ(store.FindPoint(L"5"), nullptr);
    EXPECT_EQ(store.FindPoint(L"3"), nullptr);
    EXPECT_EQ(raw.GetBadLines(), std::vector<long>{9});
    // Into an empty table the point is what the log's last record of it
    // says, the adjusted point's: mode 2 keeps only points the table held
    // before the reading. An "AP" asks for a second pass.
    EXPECT_DOUBLE_EQ(store.FindPoint(L"2")->getNorthing(), 5100.1);
    EXPECT_EQ(raw.GetPassCount(), 2);

    // A point moved by hand is kept by mode 2 and replaced by mode 3.
    Pnt moved = Field(L"4", 1.0, 2.0, 3.0, L"MOVED");
    ASSERT_EQ(store.StorePoint(&moved, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
    ASSERT_EQ(raw.OpenAndProcess(W(path), 2), 1);
    EXPECT_DOUBLE_EQ(store.FindPoint(L"4")->getNorthing(), 1.0);
    ASSERT_EQ(raw.OpenAndProcess(W(path), 3), 1);
    EXPECT_DOUBLE_EQ(store.FindPoint(L"4")->getNorthing(), 5050.0);
    // The adjusted point replaced the stored one in mode 3.
    EXPECT_DOUBLE_EQ(store.FindPoint(L"2")->getNorthing(), 5100.1);

    // What was stored is in the table: a reopened project has it.
    BindPoints();
    EXPECT_EQ(store.GetPointCount(), 3);
    EXPECT_EQ(store.FindPoint(L"4")->getCode(), CString(L"FENCE"));
    // The log itself was only read.
    EXPECT_EQ(TempDir::read(path), kFixture);
}

// Re-processing into a group whose table takes no point: every point the
// log stores is missing from the project, as after a replay, save the one
// the log deletes and the record that makes no point; a store that was
// refused is not taken for one that was made.
TEST_F(RawLog, PointsATableRefusedAreNamedMissing)
{
    const std::string path = dir.file("Job1.raw");
    TempDir::write(path, kFixture);
    store.SetPoints(new CgPointsKV(&TheLXDoc()));  // its table never opened
    for (const int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(raw.OpenAndProcess(W(path), mode), 1);
        EXPECT_EQ(store.GetPointCount(), 0);
        EXPECT_EQ(raw.GetMissingPoints(), (std::vector<CString>{L"1", L"2", L"4"}));
    }
}

TEST_F(RawLog, MissingLogIsCreatedAndAnUnreachableOneClearsThePath)
{
    BindPoints();
    const std::string path = dir.file("New.raw");
    ASSERT_EQ(raw.OpenAndProcess(W(path), 1), 1);
    EXPECT_TRUE(TempDir::exists(path));
    EXPECT_EQ(raw.OpenAndProcess(W(dir.file("no/such/folder/x.raw")), 1), 0);
    EXPECT_TRUE(raw.GetFileName().IsEmpty());
    raw.WriteNote(L"dropped");  // no file: nothing happens
    EXPECT_EQ(raw.ProcessFile(7, W(dir.file("out.txt")), 1), 0);
}

TEST_F(RawLog, EncipheredLogProcessesLikeAPlainOne)
{
    BindPoints();
    const CString path = W(dir.file("Job1.rae"));
    raw.SetFileName(path);
    raw.SetEnciphered(1);
    raw.WriteStorePoint(Field(L"E1", 10.0, 20.0, 30.0, L"ENC"));
    raw.WriteStorePoint(Field(L"E2", 11.0, 21.0, 31.0, L"ENC"));
    EXPECT_EQ(TempDir::read(path.ToUtf8()).find("E1"), std::string::npos);
    ASSERT_EQ(raw.OpenAndProcess(path, 2), 1);
    EXPECT_EQ(store.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(store.FindPoint(L"E2")->getElevation(), 31.0);
}

TEST_F(RawLog, ScanRecordOnlyForACompleteScan)
{
    raw.SetFileName(W(dir.file("scan.raw")));
    CScanParameters scan;
    raw.WriteScan(scan);
    EXPECT_FALSE(TempDir::exists(dir.file("scan.raw")));
    scan.SetProgress(100);
    scan.SetDataFileName(L"\\Disk\\\"scan01.sdf\"");
    scan.AddPoint(10.0, 90.0);
    scan.AddPoint(20.0, 80.0);
    EXPECT_EQ(scan.GetDataFileName(0), CString(L"scan01.sdf"));
    EXPECT_EQ(scan.IsComplete(), 1);
    raw.WriteScan(scan);
    const std::string text = TempDir::read(dir.file("scan.raw"));
    EXPECT_EQ(text.rfind("SC,TY2,FI", 0), 0u) << text;
    EXPECT_NE(text.find("--scan_backsight,PN0,N 0.0,E 0.0,EL0.0\n"), std::string::npos);
    EXPECT_NE(text.find("--scan_mode_rate,MO0,RA0\n"), std::string::npos);
    size_t dirs = 0;
    for (size_t at = text.find("--scan_def_dir"); at != std::string::npos; at = text.find("--scan_def_dir", at + 1))
        ++dirs;
    EXPECT_EQ(dirs, 2u);
}

// Cut lines, garbage and an overlong line: the reading goes on to the end
// of the log, stores what can be read and names the lines it could not.
TEST_F(RawLog, HostileLogsAreReadToTheirEnd)
{
    std::string good;
    for (int i = 1; i <= 40; ++i)
        good += "SP,PN" + std::to_string(i) + ",N " + std::to_string(1000 + i) + ".0000,E 500.0000,EL10.0000,--P\n";
    // Cut at many places: every whole record before the cut is stored.
    for (size_t cut = 1; cut < good.size(); cut += 97) {
        const std::string path = dir.file("cut.raw");
        TempDir::write(path, good.substr(0, cut));
        std::remove(dir.file("Job1.dbf").c_str());
        BindPoints();
        ASSERT_EQ(raw.OpenAndProcess(W(path), 3), 1);
        const long whole = std::count(good.begin(), good.begin() + static_cast<long>(cut), '\n');
        EXPECT_GE(store.GetPointCount(), whole) << cut;
        EXPECT_LE(store.GetPointCount(), whole + 1) << cut;
    }
    // Garbage between the records and a 5000-character line.
    std::mt19937 random(41);
    std::string hostile;
    for (int i = 1; i <= 40; ++i) {
        hostile += "SP,PN" + std::to_string(i) + ",N 1.0000,E 2.0000,EL3.0000,--P\n";
        std::string junk;
        for (int k = 0; k < 30; ++k)
            junk.push_back(static_cast<char>(random() % 255 + 1));
        std::replace(junk.begin(), junk.end(), '\n', 'x');
        hostile += (i % 3 == 0 ? std::string("SS,") : std::string("SP,")) + junk + "\n";
        if (i == 20)
            hostile += "SP,PN" + std::string(5000, '9') + ",N 1.0\n";
    }
    TempDir::write(dir.file("hostile.raw"), hostile);
    std::remove(dir.file("Job1.dbf").c_str());
    BindPoints();
    ASSERT_EQ(raw.OpenAndProcess(W(dir.file("hostile.raw")), 3), 1);
    for (int i = 1; i <= 40; ++i)
        EXPECT_NE(store.FindPoint(CString(std::to_wstring(i).c_str())), nullptr) << i;
    // The overlong name is no point name.
    EXPECT_EQ(store.FindPoint(CString(std::wstring(1021, L'9').c_str())), nullptr);
    EXPECT_GE(raw.GetSkippedLines(), 14);
    EXPECT_EQ(static_cast<int>(raw.GetBadLines().size()), CTDSRaw::kMaxBadLines);
    EXPECT_FALSE(raw.GetLastNotice().IsEmpty());
}

}  // namespace
