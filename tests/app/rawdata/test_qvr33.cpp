// The raw-data log exported as QVR33 records: a small day's log against the
// records it must give, an empty log, and an export that cannot be written.
#include <sstream>

#include "../core/StartedApp.h"
#include "../../nvtools/support/TempDir.h"
#include "app/core/SurveyUtility.h"
#include "app/rawdata/TDSRaw.h"

namespace {

CString W(const std::string& s) { return CString::FromUtf8(s); }

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string pad_left(const std::string& s, size_t width) { return std::string(width - std::min(width, s.size()), ' ') + s; }
std::string pad_right(const std::string& s, size_t width) { return s + std::string(width - std::min(width, s.size()), ' '); }

struct Qvr33Export : ::testing::Test {
    Qvr33Export() : run(folder)
    {
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        raw.SetFileName(W(dir.file("Job1.raw")));
    }
    kvtest::ProgramFolder folder;
    kvtest::StartedApp run;
    TempDir dir;
    CTDSRaw raw;
};

TEST_F(Qvr33Export, DaysLogGivesItsRecords)
{
    ASSERT_EQ(CSurveyUtility::GetAngleUnitGroup(run.app->GetSurveyUtility()->GetAngleUnit(0)), 8);
    TempDir::write(dir.file("Job1.raw"),
                   "--first note\n"
                   "MO,AD0,UN1,SF0.999600,EC0,EO0.0,AU0\n"
                   "OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,--CP\n"
                   "LS,HI1.550,HR1.800\n"
                   "OC,OP1,N 5000.0000,E 1000.0000,EL100.0000,--CP\n"
                   "BK,OP1,BP2,BS90.00000,BC0.00000\n"
                   "SS,OP1,FP3,AR45.30000,ZE270.00000,SD10.0000,--TOPO\n"
                   "SS,OP1,FP4,AR45.30000,ZE90.00000,SD10.0000,--TOPO\n"
                   "SP,PN12345678901234567890,N 1.0000,E 2.0000,EL3.0000,--LONG\n"
                   "SP,PN5,N garbage,E 2.0000,EL3.0000,--BAD\n"
                   "EP,PN7,X1,X2,X3,RN0.01,RE0.01,RV0.02,X4,X5,GM3\n"
                   "GS,PN7,N 1.0000,E 2.0000,EL3.0000,--GPS\n"
                   "XX,nothing\n");
    const std::string out = dir.file("Job1.qvr");
    ASSERT_EQ(raw.ProcessFile(CTDSRaw::kQVR33, W(out), 1), 1);
    const std::vector<std::string> lines = lines_of(TempDir::read(out));
    ASSERT_EQ(lines.size(), 11u) << TempDir::read(out);

    // Header: version, four blanks, "dd-MMM-yy HH:mm", degrees, metres.
    EXPECT_EQ(lines[0].substr(0, 24), "00NMQVR33  V04-04.00    ");
    EXPECT_EQ(lines[0].size(), 46u);
    EXPECT_EQ(lines[0].substr(40), "111111");
    EXPECT_EQ(lines[0][26], '-');
    EXPECT_EQ(lines[1], "10NM" + std::string(16, ' ') + "021111");
    EXPECT_EQ(lines[2], "13NMfirst note");
    EXPECT_EQ(lines[3], "06NM    0.9996000000");
    // A station before any heights carries the unset height.
    const std::string station = "02NM" + pad_left("1", 16) + pad_right("5000.0000", 16) +
                                pad_right("1000.0000", 16) + pad_right("100.0000", 16);
    EXPECT_EQ(lines[4], station + pad_left("-99999999.0000", 16) + pad_right("CP", 16));
    EXPECT_EQ(lines[5], "03NM" + pad_left("1.8000", 16));
    EXPECT_EQ(lines[6], station + pad_left("1.5500", 16) + pad_right("CP", 16));
    EXPECT_EQ(lines[7], "07NM" + pad_left("1", 16) + pad_left("2", 16) + pad_left("90.0000000", 16) +
                            pad_left("0.0000000", 16));
    // Face by the vertical angle; angles in decimal degrees.
    const std::string shot = pad_left("1", 16);
    EXPECT_EQ(lines[8], "09F2" + shot + pad_left("3", 16) + pad_left("10.0000", 16) + pad_left("270.0000000", 16) +
                            pad_left("45.5000000", 16) + pad_right("TOPO", 16));
    EXPECT_EQ(lines[9].substr(0, 4), "09F1");
    // A name wider than its 16 columns would move every field after it:
    // its record is left out and the name kept to be told; the unreadable
    // point gives nothing.
    EXPECT_EQ(raw.GetQvr33LeftOut(), std::vector<CString>{L"12345678901234567890"});
    // Precision 0.0245 m is class 1; solution 3 is written 5.
    EXPECT_EQ(lines[10], "18RK" + pad_left("7", 16) + pad_right("1.0000", 16) + pad_right("2.0000", 16) +
                             pad_right("3.0000", 16) + pad_right("GPS", 16) + "15");
    // The log itself is only read.
    EXPECT_EQ(TempDir::read(dir.file("Job1.raw")).rfind("--first note\n", 0), 0u);
}

TEST_F(Qvr33Export, PrecisionClassesAndEmptyLog)
{
    const struct {
        const char* ep;
        char cls;
    } cases[] = {
        {"EP,PN7,X1,X2,X3,RN0.0255,RE0.0,RV0.0,X4,X5,GM1", '2'},
        {"EP,PN7,X1,X2,X3,RN0.3,RE0.0,RV0.0,X4,X5,GM6", '5'},
        {"EP,PN7,X1,X2,X3,RN0.1,RE0.0,RV0.0,X4,X5,GM9", '3'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ep);
        TempDir::write(dir.file("Job1.raw"), std::string(c.ep) + "\nGK,PN8,N 1.0,E 1.0,EL1.0,--\n");
        const std::string out = dir.file("ep.qvr");
        ASSERT_EQ(raw.ProcessFile(CTDSRaw::kQVR33, W(out), 1), 1);
        const std::vector<std::string> lines = lines_of(TempDir::read(out));
        ASSERT_EQ(lines.size(), 3u);
        ASSERT_GE(lines[2].size(), 2u);
        EXPECT_EQ(lines[2][lines[2].size() - 2], c.cls);
    }
    const std::string modes = TempDir::read(dir.file("ep.qvr"));
    EXPECT_EQ(modes.substr(modes.size() - 3), "39\n");  // an unknown mode stays as read

    // An empty log gives an empty file, without a header.
    TempDir::write(dir.file("Job1.raw"), "");
    ASSERT_EQ(raw.ProcessFile(CTDSRaw::kQVR33, W(dir.file("empty.qvr")), 1), 1);
    EXPECT_TRUE(TempDir::exists(dir.file("empty.qvr")));
    EXPECT_TRUE(TempDir::read(dir.file("empty.qvr")).empty());

    // The log itself is never the export's file.
    TempDir::write(dir.file("Job1.raw"), "--keep\n");
    EXPECT_EQ(raw.ProcessFile(CTDSRaw::kQVR33, W(dir.file("Job1.raw")), 1), 0);
    EXPECT_EQ(TempDir::read(dir.file("Job1.raw")), "--keep\n");

    // An export that cannot be written reports failure and leaves nothing.
    EXPECT_EQ(raw.ProcessFile(CTDSRaw::kQVR33, W(dir.file("no/such/x.qvr")), 1), 0);
    EXPECT_FALSE(TempDir::exists(dir.file("no/such/x.qvr")));
}

// Fields filled to their columns exactly, in the log's own code page
// (Windows-1252 bytes out as they came in), numbers rounded as printf
// rounds them; a name or description one column too wide is left out and
// told, each text once, the first twenty by name and all of them counted.
TEST_F(Qvr33Export, FieldsAtTheirWidthsAndTextsTold)
{
    const std::string name16 = "\xC9" "DGE-OF-TANK-\x80" "12";   // É ... €: 16 characters
    const std::string desc16 = "WALL \xC9" "DGE \x80" " 1234";   // 16 characters
    ASSERT_EQ(name16.size(), 16u);
    ASSERT_EQ(desc16.size(), 16u);
    const std::string wide = "CHANNEL BED TOE1";               // 16: fits
    const std::string wider = wide + "7";                      // 17: does not
    std::string log = "SP,PN" + name16 + ",N 10000123.4567,E -123456.78125,EL-0.00001,--" + desc16 + "\n" +
                      "SP,PN" + wide + ",N 1.0,E 2.0,EL3.0,--" + wide + "\n" +
                      "SP,PN" + wider + ",N 1.0,E 2.0,EL3.0,--SHORT\n";
    for (int i = 1; i <= 22; ++i)
        log += "SP,PNL" + std::to_string(i) + ",N 1.0,E 2.0,EL3.0,--" + wider + "\n";
    // The same point and text again: told once; another text of a point
    // already told is another.
    log += "SS,OP1,FPL1,AR0.00000,ZE90.00000,SD1.0000,--" + wider + "\n";
    log += "SS,OP1,FPL2,AR0.00000,ZE90.00000,SD1.0000,--" + wider + "X\n";
    TempDir::write(dir.file("Job1.raw"), log);
    const std::string out = dir.file("Job1.qvr");
    ASSERT_EQ(raw.ProcessFile(CTDSRaw::kQVR33, W(out), 1), 1);
    const std::vector<std::string> lines = lines_of(TempDir::read(out));
    ASSERT_EQ(lines.size(), 4u) << TempDir::read(out);
    // -123456.78125 lies exactly between two four-decimal values: printf
    // rounds it to the even one; -0.00001 keeps its sign.
    EXPECT_EQ(lines[2], "08NM" + name16 + pad_right("10000123.4567", 16) + pad_right("-123456.7812", 16) +
                            pad_right("-0.0000", 16) + desc16);
    EXPECT_EQ(lines[3], "08NM" + wide + pad_right("1.0000", 16) + pad_right("2.0000", 16) + pad_right("3.0000", 16) +
                            wide);

    EXPECT_EQ(raw.GetQvr33LeftOut(), std::vector<CString>{W(wider)});
    EXPECT_EQ(raw.GetQvr33LeftOutCount(), 1);
    EXPECT_EQ(raw.GetQvr33DescriptionsLeftOutCount(), 23);
    const std::vector<CString>& told = raw.GetQvr33DescriptionsLeftOut();
    ASSERT_EQ(told.size(), static_cast<size_t>(CTDSRaw::kQvr33Named));
    EXPECT_EQ(told.front(), W("L1 \"" + wider + "\""));
    EXPECT_EQ(told.back(), W("L20 \"" + wider + "\""));

    // A second export counts afresh.
    TempDir::write(dir.file("Job1.raw"), "SP,PNL1,N 1.0,E 2.0,EL3.0,--" + wider + "\n");
    ASSERT_EQ(raw.ProcessFile(CTDSRaw::kQVR33, W(out), 1), 1);
    EXPECT_EQ(raw.GetQvr33DescriptionsLeftOutCount(), 1);
    EXPECT_EQ(raw.GetQvr33LeftOutCount(), 0);
}

}  // namespace
