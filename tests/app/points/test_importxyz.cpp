// The ASCII coordinate import: file layouts, fields, questions on bad lines
// and the dialog as the surveyor runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/mount.h>

#include <atomic>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <thread>
#include <set>
#include <sstream>

#include "../core/ExchangeProject.h"
#include "../../platform/nvmap/NvmapOracle.h"
#include "../../support/SmallDisk.h"
#include "Readers.h"
#include "app/coordsys/GeoCoordSys.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/points/AsciiOutEngine.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "app/points/DlgImportXYZ.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "framework/input.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::read_bytes;
using kvtest::W;
using kvtest::write_bytes;
namespace fs = std::filesystem;

// The full-disk case mounts its small file system in a namespace of this
// program's own, entered before anything else runs.
const kvtest::PrivateMounts kPrivateMounts;

TEST(ImportXYZText, EmptyFieldsSurviveAndNumbersAreRecognised)
{
    const struct {
        const wchar_t *line, *kept;
    } kept[] = {{L"1,,2", L"1, ,2"}, {L"a,,,b", L"a, , ,b"}, {L",,x", L", ,x"}, {L"1,2", L"1,2"}, {L"", L""}};
    for (const auto& c : kept)
        EXPECT_EQ(CDlgImportXYZ::KeepEmptyFields(c.line), c.kept);
    const struct {
        const wchar_t* field;
        int number;
    } numbers[] = {{L"-12.5", 1}, {L" ", 0}, {L"+3", 1}, {L"1e5", 1}, {L"EP", 0}, {L"100.000", 1}, {L"53-2", 0}};
    for (const auto& c : numbers)
        EXPECT_EQ(CDlgImportXYZ::IsNumber(c.field), c.number) << c.field;
}

namespace {

// The question asked about a line: its number and why it cannot be imported.
CString question(int line, UINT why, const wchar_t* name = L"")
{
    CString reason;
    reason.Format(CLoadStr(why), name);
    CString text;
    text.Format(CLoadStr(25110), line, reason.GetString());
    return text;
}

// A reason told: the string id formatted with a name.
CString why(UINT id, const wchar_t* name = L"")
{
    CString reason;
    reason.Format(CLoadStr(id), name);
    return reason;
}

// The reason of a field that does not read as its number: the refusal's
// string, the field's word and its text.
CString field(UINT id, UINT word, const wchar_t* text)
{
    CString reason;
    reason.Format(CLoadStr(id), CString(CLoadStr(word)).GetString(), text);
    return reason;
}

CString field_question(int line, UINT id, UINT word, const wchar_t* text)
{
    CString question;
    question.Format(CLoadStr(25110), line, field(id, word, text).GetString());
    return question;
}

constexpr UINT kNotNumber = 29411, kDecimalComma = 29410;
constexpr UINT kNorthing = 29420, kEasting = 29421, kElevation = 29422;

struct Import : ::testing::Test {
    ExchangeProject project;
    fs::path file = project.dir / "points.txt";
    void SetUp() override { ASSERT_TRUE(project.opened); }
    int import(const std::string& text, int layout, wchar_t delimiter = L',', int overwrite = 0)
    {
        write_bytes(file, text);
        CDlgImportXYZ dialog;
        dialog.m_strPath = W(file);
        dialog.m_nFormat = layout;
        dialog.m_delimiter = delimiter;
        dialog.m_nOverwrite = overwrite;
        return dialog.ImportFile();
    }
    Pnt point(const wchar_t* name)
    {
        Pnt p;
        if (CgPointKV* stored = project.store()->FindPoint(name))
            stored->getPnt(&p);
        return p;
    }
};

}  // namespace

TEST_F(Import, CodeAndNoteLayout)
{
    EXPECT_EQ(import("5,1000.5,2000.25,10.0,EP:edge of pavement\n6 , 1, 2, 3, curb face\n", 3), 2);
    const Pnt p = point(L"5");
    EXPECT_DOUBLE_EQ(p.northing, 1000.5);
    EXPECT_DOUBLE_EQ(p.easting, 2000.25);
    EXPECT_DOUBLE_EQ(p.elevation, 10.0);
    EXPECT_EQ(p.GetDesc(), L"EP");
    EXPECT_EQ(p.GetNote(), L"edge of pavement");
    EXPECT_EQ(point(L"6").GetDesc(), L"curb face");
    // The next point measured takes the name after the last one imported.
    EXPECT_EQ(project.app().GetSetupManager()->GetNextPointId(), L"7");
    // Every stored point has its store record in the raw-data log.
    const std::string raw = read_bytes(project.dir / "Site.raw");
    EXPECT_NE(raw.find("SP,PN5,N 1000.5000,E 2000.2500,EL10.0000,--EP"), std::string::npos) << raw;
    EXPECT_NE(raw.find("--Import Coordinate File: "), std::string::npos);
}

TEST_F(Import, ElevationFieldsOfTheFullLayout)
{
    EXPECT_EQ(import("6,1,2,,A\n7,3,4,.,B\n8,5,6,text\n", 1), 3);
    EXPECT_DOUBLE_EQ(point(L"6").elevation, 0.0);
    EXPECT_EQ(point(L"6").GetDesc(), L"A");
    EXPECT_DOUBLE_EQ(point(L"7").elevation, 0.0);
    EXPECT_EQ(point(L"8").GetDesc(), L"text");
    EXPECT_DOUBLE_EQ(point(L"8").elevation, 0.0);
}

TEST_F(Import, FirstLineSkippedByLayoutAndCoordinateOrder)
{
    project.app().GetSurveyUtility()->SetCoordinateOrder(2);
    EXPECT_EQ(import("1 10 20 5 first\n2 30 40 6 second\n", 2, L' '), 1);
    EXPECT_EQ(project.store()->FindPoint(L"1"), nullptr);
    EXPECT_DOUBLE_EQ(point(L"2").easting, 30.0);
    EXPECT_DOUBLE_EQ(point(L"2").northing, 40.0);
    project.app().GetSurveyUtility()->SetCoordinateOrder(1);
}

TEST_F(Import, BadLinesAskAndCountOnlyRealLines)
{
    ASSERT_EQ(project.store_point(L"1", 1, 1, 1), 1);
    std::vector<CString> asked;
    auto answer = [&](int yes) {
        project.session().on<CPrompt>([&asked, yes](WindowDriver& d) {
            asked.push_back(d.text(IDC_PROMPT_MESSAGE));
            d.click(yes ? IDOK : IDCANCEL);
        });
    };
    // Lines are named as the file numbers them: line 3 holds a point that
    // exists; line 4 has too few fields; line 5 a northing that is not a
    // number.
    answer(1);
    answer(1);
    answer(0);
    EXPECT_EQ(import("9,1,2,3,A\n\n1,5,5,5,B\n10,1\n11,x,2,3,C\n12,1,2,3,D\n", 3), 1);
    // A name already used and a garbled line are told apart.
    EXPECT_EQ(asked, (std::vector<CString>{question(3, 25117, L"1"), question(4, 25113),
                                           field_question(5, kNotNumber, kNorthing, L"x")}));
    EXPECT_EQ(project.store()->FindPoint(L"12"), nullptr);
    EXPECT_DOUBLE_EQ(point(L"1").northing, 1.0);

    // With replacing on, the same line stores.
    EXPECT_EQ(import("1,5,5,5,B\n", 3, L',', 1), 1);
    EXPECT_DOUBLE_EQ(point(L"1").northing, 5.0);
}

TEST_F(Import, LinesEndingInCarriageReturnsKeepTheirLastField)
{
    EXPECT_EQ(import("31,1,2,3,EP,kerb\r\n32,4,5,6,CL,\r\n", 1), 2);
    EXPECT_EQ(point(L"31").GetNote(), L"kerb");
    EXPECT_EQ(point(L"32").GetDesc(), L"CL");
}

TEST_F(Import, MissingFileStoresNothing)
{
    CDlgImportXYZ dialog;
    dialog.m_strPath = W(project.data / "none.txt");
    EXPECT_EQ(dialog.ImportFile(), 0);
}

TEST_F(Import, DialogWaitsForAFileThenReportsTheCount)
{
    write_bytes(file, "21,1,2,3,A\n22,4,5,6,B\n");
    CString shown;
    project.session().on<CDlgImportXYZ>([&](WindowDriver& d) {
        EXPECT_FALSE(d.is_enabled(IDOK));
        EXPECT_EQ(d.selected_text(CDlgImportXYZ::IDC_IX_FORMAT), CLoadStr(21405));
        // The chooser opens in the project folder, where the exports went.
        project.session().on<CFileBrowseKV>([&](WindowDriver& b) {
            auto* chooser = dynamic_cast<CFileBrowseKV*>(b.wnd());
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->GetFolder(), project.folder_text());
            // Named for what it chooses, not only the program's name.
            EXPECT_EQ(chooser->GetTitle(), CString(CLoadStr(20428)));
            b.select_row(IDC_FB_LIST, L"points.txt");
            b.click(IDOK);
        });
        d.click(CDlgImportXYZ::IDC_IX_BROWSE);
        EXPECT_TRUE(d.is_enabled(IDOK));
        project.session().on<CPrompt>([&](WindowDriver& p) {
            shown = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    project.app().ImportAscii();
    CString expected;
    expected.Format(CLoadStr(22006), 2);
    EXPECT_EQ(shown, expected);
    EXPECT_NE(project.store()->FindPoint(L"22"), nullptr);
}

// The import's window says which file it reads from the first look the
// screen takes at it, whatever letters the file's name holds.
TEST_F(Import, TheProgressWindowNamesTheFileItImports)
{
    file = project.dir / "Punkty \xC5\x81\xC3\xB3\x64\xC5\xBA 2024.txt";
    std::string lines;
    for (int i = 1; i <= 200; ++i)
        lines += std::to_string(i) + ",5400000.125," + std::to_string(512000 + i) + ".5,100.25,EP\n";
    write_bytes(file, lines);
    // The screen looks for input while the import pumps its window.
    bool seen = false;
    CString first;
    struct Screen {
        explicit Screen(std::function<void()> look)
        {
            kv::ui::InputSource person;
            person.poll = std::move(look);
            kv::ui::set_input_source(person);
        }
        ~Screen() { kv::ui::set_input_source({}); }
        Screen(const Screen&) = delete;
        Screen& operator=(const Screen&) = delete;
    } screen([&] {
        const HWND h = seen ? nullptr : FindWindow(nullptr, CXGDialog::GetAppTitle());
        auto* window = h ? dynamic_cast<CProgressWnd*>(CWnd::FromHandle(h)) : nullptr;
        if (window && ::IsWindowVisible(h)) {
            seen = true;
            first = window->GetText();
        }
    });
    CDlgImportXYZ dialog;
    dialog.m_strPath = W(file);
    dialog.m_nFormat = 3;
    dialog.m_delimiter = L',';
    EXPECT_EQ(dialog.ImportFile(), 200);
    ASSERT_TRUE(seen) << "the progress window never showed";
    CString expected;
    expected.Format(CLoadStr(30300), CString::FromUtf8("Punkty \xC5\x81\xC3\xB3\x64\xC5\xBA 2024.txt").GetString());
    EXPECT_EQ(first, expected);
}

TEST_F(Import, HostileLinesAreAskedAboutByTheirLineInTheFile)
{
    const struct {
        const char* what;
        std::string text;
        int layout;
        int stored;
        std::vector<std::pair<int, CString>> asked;  // line and reason; every question answered Yes
    } cases[] = {
        {"an empty coordinate is missing, not 0", "1,,200,5,EP\n2,100,200,,EP\n", 1, 1, {{1, why(25116)}}},
        {"layout 3 keeps its columns", "3,100,,5,EP:kerb\n4,100,200,,EP:kerb\n", 3, 1, {{1, why(25116)}}},
        {"a skipped first line still counts", "Name,N,E\n5,1,2,3,A\n6,,,,\n", 2, 1, {{3, why(25116)}}},
        {"text in a coordinate", "7,1a,200,3,X\n8,1,2,3\n", 1, 1, {{1, field(kNotNumber, kNorthing, L"1a")}}},
        {"text in a coordinate of layout 3", "7,100,2x,3,X\n8,1,2,3\n", 3, 1,
         {{1, field(kNotNumber, kEasting, L"2x")}}},
        {"no name", ",1,2,3,X\n9,1,2,3\n", 3, 1, {{1, why(25115)}}},
        {"too few fields", "9,1\n", 3, 0, {{1, why(25113)}}},
        {"an overlong line is one line", std::string("10,1,2,3,") + std::string(1500, 'x') + "\n11,1,2,3\n", 3, 1,
         {{1, why(25112)}}},
        {"blank lines are nothing", "\n   \n\r\n12,1,2,3\n", 3, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CString> asked;
        for (size_t i = 0; i < c.asked.size(); ++i)
            project.session().on<CPrompt>([&asked](WindowDriver& d) {
                asked.push_back(d.text(IDC_PROMPT_MESSAGE));
                d.click(IDOK);
            });
        CDlgImportXYZ dialog;
        write_bytes(file, c.text);
        dialog.m_strPath = W(file);
        dialog.m_nFormat = c.layout;
        dialog.m_nOverwrite = 1;
        EXPECT_EQ(dialog.ImportFile(), c.stored);
        std::vector<CString> expected;
        std::vector<int> lines;
        for (const auto& [n, reason] : c.asked) {
            CString text;
            text.Format(CLoadStr(25110), n, reason.GetString());
            expected.push_back(text);
            lines.push_back(n);
        }
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(dialog.GetSkippedLines(), static_cast<int>(c.asked.size()));
        EXPECT_EQ(dialog.GetSkippedLineNumbers(), lines);
        EXPECT_EQ(dialog.GetEndedEarly(), 0);
        EXPECT_EQ(project.session().pending_handlers(), 0u);
    }
    EXPECT_DOUBLE_EQ(point(L"2").elevation, 0.0);
    EXPECT_FALSE(project.store()->FindPoint(L"3"));
    EXPECT_EQ(point(L"4").GetNote(), L"kerb");
    EXPECT_DOUBLE_EQ(point(L"4").easting, 200.0);
    EXPECT_DOUBLE_EQ(point(L"11").northing, 1.0);
}

// Every field is read whole or refuses its line, with the field and its
// text told: the lines of a first import in Wellington (NZTM2000, metres)
// and Portland (US survey feet) as they were typed, beside their right
// forms. Nothing is kept in part, and a number is never moved into the
// description with an elevation of 0.
TEST_F(Import, EveryFieldIsReadWholeOrRefusesItsLine)
{
    const double unset = UNSET_VALUE;
    auto name = [](const wchar_t* id, const wchar_t* refused) {
        CString reason;
        reason.Format(CLoadStr(29413), id, refused);
        return reason;
    };
    const CString blank = CLoadStr(29401);
    const struct Row {
        const char* line;
        int layout;
        wchar_t delimiter;
        CString reason;  // empty: the line is a point
        double n, e, z;
        const wchar_t* desc;
    } rows[] = {
        {"NZ1,5 427 500.125,1 748 600.250,12.5,KERB", 3, L',', field(kNotNumber, kNorthing, L"5 427 500.125")},
        {"NZ1,5427500.125,1748600.250,12.5,KERB", 3, L',', {}, 5427500.125, 1748600.25, 12.5, L"KERB"},
        {"NZ2,5427520.125.5,1748600.25,12.5,X", 3, L',', field(kNotNumber, kNorthing, L"5427520.125.5")},
        {"NZ2,5427520.125,1748600.25,12.5,X", 3, L',', {}, 5427520.125, 1748600.25, 12.5, L"X"},
        {"NZ3,5427500,1748600,53-2,X", 3, L',', field(kNotNumber, kElevation, L"53-2")},
        {"NZ3,5427500,1748600,-53.2,X", 3, L',', {}, 5427500.0, 1748600.0, -53.2, L"X"},
        {"NZ4,5427500,1748600,+51.125,MH", 3, L',', {}, 5427500.0, 1748600.0, 51.125, L"MH"},
        {"NZ5,5427500,1748600,1e3,MH", 3, L',', {}, 5427500.0, 1748600.0, 1000.0, L"MH"},
        {"NZ6,5427500,1748600,-,MH", 3, L',', field(kNotNumber, kElevation, L"-")},
        {"NZ7 5427500.5 1748600.5 40,25 Manhole", 3, L' ', field(kDecimalComma, kElevation, L"40,25")},
        {"NZ7 5427500.5 1748600.5 40.25 Manhole", 3, L' ', {}, 5427500.5, 1748600.5, 40.25, L"Manhole"},
        {"NZ8 5427500,5 1748600.5 40.25 Manhole", 3, L' ', field(kDecimalComma, kNorthing, L"5427500,5")},
        {"NZ9,5427500,1748600,Manhole", 3, L',', {}, 5427500.0, 1748600.0, unset, L"Manhole"},
        {"NZ10,--5427500,1748600,1,X", 3, L',', field(kNotNumber, kNorthing, L"--5427500")},
        {"NZ11,5427500,1748600,12m5,X", 3, L',', field(kNotNumber, kElevation, L"12m5")},
        {"NZ12,5.4275e6,1.7486E+6,0,X", 3, L',', {}, 5427500.0, 1748600.0, 0.0, L"X"},
        {"NZ13,5427500,1748600,1e999,X", 3, L',', field(29412, kElevation, L"1e999")},
        // From 99999999 on a coordinate is more than a point holds: too
        // large, not missing; one foot less is a coordinate.
        {"NZ14,99999999,1748600,1,X", 3, L',', field(29412, kNorthing, L"99999999"), 0.0, 0.0, 0.0, nullptr},
        {"NZ15,5427500,-99999999,1,X", 3, L',', field(29412, kEasting, L"-99999999"), 0.0, 0.0, 0.0, nullptr},
        {"NZ16,5427500,1748600,1.5e8,X", 3, L',', field(29412, kElevation, L"1.5e8"), 0.0, 0.0, 0.0, nullptr},
        {"NZ17,99999998,1748600,1,X", 3, L',', {}, 99999998.0, 1748600.0, 1.0, L"X"},
        {"PDX1,680012.345,7649911.220,152.5,CURB", 3, L',', {}, 680012.345, 7649911.22, 152.5, L"CURB"},
        {"PDX2,680012.345,7649911.220,152.5,CURB,face", 1, L',', {}, 680012.345, 7649911.22, 152.5, L"CURB"},
        // Names key-in refuses: the log's, the field book's and the file
        // names' separators, and a character the files' code page lacks.
        {"BM/12,5427500,1748600,1,X", 3, L',', name(L"BM/12", L"/")},
        {"\"K,7\",5427500,1748600,1,X", 3, L',', name(L"K,7", L",")},
        {"U 8,5427500,1748600,1,X", 3, L',', name(L"U 8", blank)},
        {"V:9,5427500,1748600,1,X", 3, L',', name(L"V:9", L":")},
        {"P\xC5\x8D" "1,5427500,1748600,1,X", 3, L',', name(L"P\u014D1", L"\u014D")},
        // The geodetic fields of the full layout: a height that is no
        // number refuses the line; text where none is expected is passed.
        {"G1,,,,CORNER,,-41.2865,174.7762,50.0", 1, L',', {}, unset, unset, unset, L"CORNER"},
        {"G2,,,,CORNER,,-41.2865,174.7762,5O", 1, L',', field(kNotNumber, 29425, L"5O")},
        {"G3,,,,CORNER,,-41.2865,174.7762,50.0,n/a", 1, L',', {}, unset, unset, unset, L"CORNER"},
        {"G4,,,,CORNER,,\"-41,2865\",174.7762,50.0", 1, L',', field(kDecimalComma, 29423, L"-41,2865")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        Pnt pnt;
        double geo[6];
        UINT why = 0;
        CString told;
        const auto result =
            CDlgImportXYZ::ParseLine(r.line, r.layout, r.delimiter, 1, pnt, geo, &why, 0, kv::TextKind::utf8,
                                     nullptr, &told);
        if (!r.reason.IsEmpty()) {
            EXPECT_EQ(result, CDlgImportXYZ::LineResult::Bad);
            EXPECT_EQ(told, r.reason) << told.ToUtf8();
            continue;
        }
        ASSERT_EQ(result, CDlgImportXYZ::LineResult::Point) << told.ToUtf8();
        EXPECT_EQ(pnt.northing, r.n);
        EXPECT_EQ(pnt.easting, r.e);
        EXPECT_EQ(pnt.elevation, r.z);
        EXPECT_EQ(pnt.GetDesc(), CString(r.desc));
    }

    // Packed DDD.MMSS latitudes and longitudes, a sign in front read.
    Pnt pnt;
    double geo[6];
    ASSERT_EQ(CDlgImportXYZ::ParseLine("G5,,,,X,,+52.0907,-4.5412,12", 1, L',', 1, pnt, geo, nullptr, 1),
              CDlgImportXYZ::LineResult::Point);
    EXPECT_NEAR(geo[0], 52.0 + 9.0 / 60.0 + 7.0 / 3600.0, 1e-12);
    EXPECT_NEAR(geo[1], -(4.0 + 54.0 / 60.0 + 12.0 / 3600.0), 1e-12);
}

// A file of grid coordinates with a header naming Easting before Northing,
// a northing with a second decimal point, an elevation with a minus between
// its digits and a name with a space in it: the lines that read are stored
// as their text says, every other one is refused, counted and named by its
// line in the file, and the header is asked about before a point is stored.
TEST_F(Import, RefusedLinesAreNamedAndAHeaderThatDisagreesIsAsked)
{
    std::vector<CString> asked;
    for (int i = 0; i < 4; ++i)
        project.session().on<CPrompt>([&asked](WindowDriver& d) {
            asked.push_back(d.text(IDC_PROMPT_MESSAGE));
            d.click(IDOK);
        });
    write_bytes(file, "Point,Easting,Northing,Elevation,Description\n"
                      "NZ1,1748600.250,5427500.125,12.5,KERB\n"
                      "NZ2,1748600.25,5427520.125.5,12.5,X\n"
                      "NZ3,1748600,5427500,53-2,X\n"
                      "NZ4,1748600,5427500,+51.125,MH\n"
                      "U 8,1748600,5427500,1,X\n"
                      "NZ5,1748600,5427500,1e3,MH\n");
    CDlgImportXYZ run;
    run.m_strPath = W(file);
    run.m_nFormat = 3;
    EXPECT_EQ(run.ImportFile(), 3);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_NE(asked[0].Find(L"Point,Easting,Northing"), -1) << asked[0].ToUtf8();
    EXPECT_EQ(asked[1], field_question(3, kNotNumber, kNorthing, L"5427520.125.5"));
    EXPECT_EQ(run.GetHeaderUsed(), 1);
    EXPECT_EQ(run.GetSkippedLineNumbers(), (std::vector<int>{3, 4, 6}));
    const Pnt nz1 = point(L"NZ1");
    EXPECT_DOUBLE_EQ(nz1.northing, 5427500.125);
    EXPECT_DOUBLE_EQ(nz1.easting, 1748600.25);
    EXPECT_DOUBLE_EQ(point(L"NZ4").elevation, 51.125);
    EXPECT_DOUBLE_EQ(point(L"NZ5").elevation, 1000.0);
    EXPECT_EQ(project.store()->FindPoint(L"NZ2"), nullptr);
    EXPECT_EQ(project.store()->FindPoint(L"U 8"), nullptr);
    EXPECT_EQ(CDlgImportXYZ::SkippedLinesText({3, 4, 6}), CString(L"Lines skipped: 3, 4, 6."));
    std::vector<int> many(25);
    for (int i = 0; i < 25; ++i)
        many[static_cast<size_t>(i)] = 10 + i;
    const CString manyText = CDlgImportXYZ::SkippedLinesText(many);
    EXPECT_NE(manyText.Find(L"29 and 5 more"), -1) << manyText.ToUtf8();
    // Nothing named in the log that key-in would refuse.
    EXPECT_EQ(read_bytes(project.dir / "Site.raw").find("SP,PNU 8"), std::string::npos);
}

TEST_F(Import, Latin1TextIsKept)
{
    EXPECT_EQ(import("21,1,2,3,Caf\xE9 \xB0" "5\r\n", 1), 1);
    EXPECT_EQ(point(L"21").GetDesc(), L"Caf\u00e9 \u00b05");
}

TEST_F(Import, TheClosingMessageTellsWhatWasLeftOut)
{
    write_bytes(file, "21,1,2,3,A\n22,,2,3,B\n23,4,5,6,C\n24,x\n25,7,8,9,D\n");
    CString shown;
    project.session().on<CDlgImportXYZ>([&](WindowDriver& d) {
        project.session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"points.txt");
            b.click(IDOK);
        });
        d.click(CDlgImportXYZ::IDC_IX_BROWSE);
        // Line 2 is skipped; at line 4 the surveyor stops.
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        project.session().on<CPrompt>([&](WindowDriver& p) {
            shown = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    project.app().ImportAscii();
    CString count, skipped;
    count.Format(CLoadStr(22006), 2);
    // One line is one line, not "1 lines".
    skipped.Format(CLoadStr(37644), 1);
    EXPECT_EQ(skipped, L"1 line was skipped.");
    // The line is named, so that the surveyor finds it in the file.
    CString where;
    where.Format(CLoadStr(29431), L"2");
    EXPECT_EQ(shown, count + L"\r\n" + skipped + L"\r\n" + where + L"\r\n" + CLoadStr(21936));
    EXPECT_EQ(project.store()->FindPoint(L"25"), nullptr);
}

// A line of the full layouts with only a latitude, longitude and height is
// placed by the project's coordinate system (a state-plane zone in US
// survey feet, the job in US survey feet): the grid position cs2cs gives,
// the ellipsoidal height as the elevation, and the GNSS records of the
// point. A line that cannot be converted is asked about and not stored.
TEST_F(Import, GeodeticLinesArePlacedByTheProjectsCoordinateSystem)
{
    KV_NEED_TOOL("cs2cs");
    fs::create_directories(project.folder.programs / "mapping");
    CGeoCoordSys().SetDictionaryFolder(CString());
    project.app().SetCoordSysName(L"NAD83.CA-5-ftUS");
    project.app().SetGeoidName(CString(CLoadStr(27030)));  // ellipsoidal heights
    CSurveyUtility* utility = project.app().GetSurveyUtility();
    const int unit = utility->GetLengthUnit(0);
    utility->SetLengthUnit(0, UNIT_US_FOOT);
    std::vector<CString> asked;
    project.session().on<CPrompt>([&asked](WindowDriver& d) {
        asked.push_back(d.text(IDC_PROMPT_MESSAGE));
        d.click(IDOK);
    });
    EXPECT_EQ(import("G1,,,,CORNER,,34.0522,-118.2437,328.084,0.033,0.033,0.066\n"
                     "G2,,,,BAD,,95.0,-118.2437,10.0\n"
                     "G3,6500000.0,1800000.0,,GRID,,34.0,-118.0,0.0\n",
                     1),
              2);
    utility->SetLengthUnit(0, unit);
    const auto o = nvtest::run_tool("cs2cs -f %.6f EPSG:4269 EPSG:2229", "34.0522 -118.2437");
    ASSERT_GE(o.size(), 2u);
    const Pnt g1 = point(L"G1");
    EXPECT_NEAR(g1.easting, o[0], 0.001 / 0.3048006096);
    EXPECT_NEAR(g1.northing, o[1], 0.001 / 0.3048006096);
    EXPECT_NEAR(g1.elevation, 328.084, 1e-6);
    EXPECT_EQ(project.store()->FindPoint(L"G2"), nullptr);
    CString line2;
    line2.Format(CLoadStr(25110), 2, CString(CLoadStr(25124)).GetString());
    EXPECT_EQ(asked, std::vector<CString>{line2});
    // A line with its grid position keeps it.
    EXPECT_DOUBLE_EQ(point(L"G3").northing, 6500000.0);
    const std::string raw = read_bytes(project.dir / "Site.raw");
    EXPECT_NE(raw.find("LA34.05220000000,LN-118.24370000000,HT328.0840"), std::string::npos) << raw;
    // The store record reads back as the point stored, to the double.
    const size_t gs = raw.find("GS,PNG1,N ");
    ASSERT_NE(gs, std::string::npos) << raw;
    const std::string record = raw.substr(gs, raw.find('\n', gs) - gs);
    const size_t e = record.find(",E ");
    ASSERT_NE(e, std::string::npos) << record;
    EXPECT_EQ(std::strtod(record.c_str() + 10, nullptr), g1.northing) << record;
    EXPECT_EQ(std::strtod(record.c_str() + e + 3, nullptr), g1.easting) << record;
    EXPECT_NE(record.find(",EL328.0840,--CORNER"), std::string::npos) << record;
    EXPECT_EQ(raw.find("SP,PNG1,"), std::string::npos) << raw;
}

// What is a text file: the first bytes hold no NUL and hardly any control
// character beyond tabs, line ends, form feeds and the old end-of-file
// mark; 8-bit text of the ANSI code page is text.
TEST(ImportXYZText, TextIsToldFromBinary)
{
    const struct {
        const char* what;
        std::string head;
        bool text;
    } cases[] = {
        {"plain lines", "1,100.0,200.0,10.0,EP\r\n2,1,2,3\n", true},
        {"Latin-1 and a form feed", "1,1,2,3,Caf\xE9\f\t\x1A", true},
        {"empty", "", true},
        {"a NUL byte", std::string("1,1,2,3\n\0", 9), false},
        {"UTF-16 text", std::string("\xFF\xFE" "1\0,\0" "2\0", 8), false},
        {"control bytes", "\x89PNG\r\n\x1A\n\x01\x02\x03\x04\x05\x06\x07\x08\x0E\x0F", false},
        {"one control byte in a hundred", std::string(99, 'a') + "\x01", true},
        {"two in a hundred", std::string(98, 'a') + "\x01\x02", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgImportXYZ::LooksLikeText(c.head), c.text) << c.what;
}

TEST(ImportXYZText, EncodingsAreToldByTheirFirstBytes)
{
    using Kind = kv::TextKind;
    const struct {
        const char* what;
        std::string head;
        Kind kind;
    } cases[] = {
        {"ANSI lines", "1,100.0,200.0,10.0,Caf\xE9\r\n", Kind::ansi},
        {"UTF-8 without a mark", "1,1,2,3,Caf\xC3\xA9\n", Kind::utf8},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "1,1,2,3,Caf\xC3\xA9\n", Kind::utf8_marked},
        {"UTF-16 little-endian with its mark", std::string("\xFF\xFE" "1\0,\0" "2\0", 8), Kind::utf16le},
        {"UTF-16 big-endian with its mark", std::string("\xFE\xFF\0" "1\0,\0" "2", 8), Kind::utf16be},
        {"UTF-16 without a mark", std::string("1\0,\0" "1\0" "0\0,\0" "2\0\r\0\n\0", 16), Kind::utf16le},
        {"UTF-32 with its mark", std::string("\xFF\xFE\0\0" "1\0\0\0,\0\0\0", 12), Kind::utf32le},
        {"UTF-32 without a mark", std::string("1\0\0\0,\0\0\0" "2\0\0\0", 12), Kind::utf32le},
        {"a NUL byte", std::string("1,1,2,3\n\0", 9), Kind::binary},
        {"control bytes", "\x01\x02\x03\x04" "1,1,2,3\n", Kind::binary},
        {"empty", "", Kind::utf8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgImportXYZ::KindOfText(c.head), c.kind) << c.what;
}

// A file saved by an editor that marks UTF-8: the mark is no part of the
// first name, and the text is read as UTF-8.
TEST_F(Import, AByteOrderMarkIsNoPartOfTheFirstName)
{
    EXPECT_EQ(import("\xEF\xBB\xBF" "1,100.5,200.25,10,Caf\xC3\xA9\r\n2,101,201,11,B\r\n", 3), 2);
    EXPECT_NE(project.store()->FindPoint(L"1"), nullptr);
    EXPECT_EQ(point(L"1").GetDesc(), L"Caf\u00e9");
    EXPECT_DOUBLE_EQ(point(L"1").northing, 100.5);
}

// The ASCII export's default, with its header line, read back by the layout
// of its columns: the header is passed over without a question and is not
// counted as skipped; a first line that is no header is still asked about.
TEST_F(Import, TheExportsHeaderIsPassedOverUnasked)
{
    ASSERT_EQ(project.store_point(L"P1", 5000, 1000, 10, L"EP"), 1);
    ASSERT_EQ(project.store_point(L"P2", 5001, 1001, 11, L"CL"), 1);
    CAsciiOutFormatCollection formats;
    CAsciiOutSpec spec(&formats);
    CString e;
    ASSERT_EQ(spec.Set(L"All", 3, 0, 0, 1, formats.GetAt(0)->GetName(), &formats, &e), 1) << e.ToUtf8();
    ASSERT_EQ(spec.GetIncludeHeader(), 1);
    const fs::path exported = project.dir / "out.txt";
    CString result, error;
    CAsciiOutEngine engine;
    ASSERT_EQ(engine.Run(W(exported), W(project.dir / "Site.raw"), &spec, project.store(), &result, &error, nullptr),
              1)
        << error.ToUtf8();
    const std::string text = read_bytes(exported);
    ASSERT_EQ(text.rfind("Point,Northing,Easting,Elevation,Description\r\n", 0), 0u) << text;
    // Into a second name each, so that nothing is refused as taken.
    std::string renamed = text;
    for (size_t at = 0; (at = renamed.find("\nP", at)) != std::string::npos; ++at)
        renamed.replace(at + 1, 1, "Q");
    CDlgImportXYZ dialog;
    write_bytes(file, renamed);
    dialog.m_strPath = W(file);
    dialog.m_nFormat = 3;
    EXPECT_EQ(dialog.ImportFile(), 2);
    EXPECT_EQ(dialog.GetSkippedLines(), 0);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_DOUBLE_EQ(point(L"Q2").easting, 1001.0);

    // The blank-delimited export's titles lose their blanks.
    EXPECT_TRUE(CDlgImportXYZ::IsHeaderLine("Point Northing Easting EllipsoidHeight", L' '));
    EXPECT_FALSE(CDlgImportXYZ::IsHeaderLine("Point,Northing,Easting,Elevation,Description,x", L','));
    EXPECT_FALSE(CDlgImportXYZ::IsHeaderLine("Point", L','));
    std::vector<CString> asked;
    project.session().on<CPrompt>([&asked](WindowDriver& d) {
        asked.push_back(d.text(IDC_PROMPT_MESSAGE));
        d.click(IDOK);
    });
    // Other programs' names for the same columns are a header too: in the
    // layout's order it is passed over unasked; a title no program uses is
    // a line like any other, asked about.
    EXPECT_EQ(import("Name,North,East\n30,1,2,3,A\n", 3), 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_DOUBLE_EQ(point(L"30").northing, 1.0);
    EXPECT_EQ(import("Name,Nord,East\n31,1,2,3,A\n", 3), 1);
    EXPECT_EQ(asked, (std::vector<CString>{field_question(1, kNotNumber, kNorthing, L"Nord")}));
}

TEST_F(Import, EveryLineEndReadsLineByLineAndATrailingDelimiterIsAnEmptyField)
{
    // The same points with classic-Mac, Unix, DOS and mixed line ends, the
    // last line with and without its end.
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"CR", "1,100,200,10,plain,\r2,101,201,11,say \"hi\"\r3,102,202,12,kerb, face\r"},
        {"LF", "1,100,200,10,plain,\n2,101,201,11,say \"hi\"\n3,102,202,12,kerb, face"},
        {"CRLF", "1,100,200,10,plain,\r\n2,101,201,11,say \"hi\"\r\n3,102,202,12,kerb, face\r\n"},
        {"mixed", "1,100,200,10,plain,\r\n\r2,101,201,11,say \"hi\"\n\n3,102,202,12,kerb, face\r"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        CDlgImportXYZ dialog;
        dialog.m_nOverwrite = 1;
        write_bytes(file, f.text);
        dialog.m_strPath = W(file);
        dialog.m_nFormat = 3;
        EXPECT_EQ(dialog.ImportFile(), 3);
        EXPECT_EQ(dialog.GetSkippedLines(), 0);
        EXPECT_EQ(point(L"1").GetDesc(), L"plain");
        EXPECT_EQ(point(L"2").GetDesc(), L"say \"hi\"");
        EXPECT_DOUBLE_EQ(point(L"2").elevation, 11.0);
        EXPECT_EQ(point(L"3").GetDesc(), L"kerb, face");
        EXPECT_DOUBLE_EQ(point(L"3").easting, 202.0);
    }
    // No bare CR reaches the log.
    EXPECT_EQ(read_bytes(project.dir / "Site.raw").find("\r2,"), std::string::npos);
}

TEST_F(Import, HeadersOfOtherProgramsSetTheOrderOrAskWhichAxisIsWhich)
{
    // Swiss LV95 and Czech S-JTSK offices write Y (the easting) first.
    const std::string lv95 = "PtID,Y,X,Z,Code\n";
    struct Case {
        const char* name;
        std::string text;
        int order;     // the job's axes: 1 N E, 2 E N, 3 X Y
        int answer;    // to the axes question: 1 Y is the easting, 0 X is, -1 none asked
        int headerOk;  // to the question whether to read the columns as named: -1 none asked
        double north, east;
    };
    const Case cases[] = {
        {"Y X, geodetic", lv95 + "A1,2600123.456,1200456.789,512.3,FP\n", 1, 1, 1, 1200456.789, 2600123.456},
        {"Y X, mathematical", lv95 + "A1,2600123.456,1200456.789,512.3,FP\n", 1, 0, -1, 2600123.456, 1200456.789},
        {"X Y job", "Name,X,Y,Z\nA1,-742151.25,-1043869.5,287.1\n", 3, -1, -1, -1043869.5, -742151.25},
        {"E N", "Pt,E,N,Elev,Desc\nA1,3086712.312,13728441.068,55.2,IP\n", 1, -1, 1, 13728441.068, 3086712.312},
        {"Easting Northing in an E N job", "Point,Easting,Northing\nA1,5.5,7.5,1\n", 2, -1, -1, 7.5, 5.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project.app().GetSurveyUtility()->SetCoordinateOrder(c.order);
        std::vector<CString> asked;
        for (int answer : {c.answer, c.headerOk})
            if (answer >= 0)
                project.session().on<CPrompt>([&asked, answer](WindowDriver& d) {
                    asked.push_back(d.text(IDC_PROMPT_MESSAGE));
                    d.click(answer ? IDOK : IDCANCEL);
                });
        EXPECT_EQ(import(c.text, 3, L',', 1), 1);
        EXPECT_EQ(project.session().pending_handlers(), 0u);
        EXPECT_EQ(asked.size(), static_cast<size_t>((c.answer >= 0) + (c.headerOk >= 0)));
        if (c.answer >= 0 && !asked.empty())
            EXPECT_GE(asked[0].Find(L"Is Y the easting"), 0) << asked[0].ToUtf8();
        EXPECT_DOUBLE_EQ(point(L"A1").northing, c.north);
        EXPECT_DOUBLE_EQ(point(L"A1").easting, c.east);
    }
    project.app().GetSurveyUtility()->SetCoordinateOrder(1);
    // Northing beside X names nothing certain: no header, the line is asked
    // about as any other.
    EXPECT_FALSE(CDlgImportXYZ::IsHeaderLine("Point,Northing,Easting,Elevation,Description,x", L','));
    EXPECT_TRUE(CDlgImportXYZ::IsHeaderLine("PtID Y X Z Code", L' '));
}

// A UTF-16 file is told as UTF-16, not as a file that is no text.
TEST_F(Import, AUtf16FileIsToldAsUtf16)
{
    CDlgImportXYZ dialog;
    write_bytes(file, std::string("\xFF\xFE" "1\0,\0" "1\0,\0" "2\0,\0" "3\0\r\0\n\0", 18));
    dialog.m_strPath = W(file);
    EXPECT_EQ(dialog.ImportFile(), 0);
    CString told;
    told.Format(CLoadStr(37582), W(file).GetString());
    EXPECT_EQ(dialog.GetFailureText(), told);
    EXPECT_EQ(project.store()->GetPointCount(), 0);
}

// A UTF-32 file is told as UTF-32, in either byte order.
TEST_F(Import, AUtf32FileIsToldAsUtf32)
{
    for (const std::string& bytes :
         {std::string("\xFF\xFE\0\0" "1\0\0\0,\0\0\0" "1\0\0\0,\0\0\0" "2\0\0\0\n\0\0\0", 24),
          std::string("\0\0\0" "1\0\0\0,\0\0\0" "1\0\0\0,\0\0\0" "2\0\0\0\n", 20)}) {
        CDlgImportXYZ dialog;
        write_bytes(file, bytes);
        dialog.m_strPath = W(file);
        EXPECT_EQ(dialog.ImportFile(), 0);
        CString told;
        told.Format(CLoadStr(37640), W(file).GetString());
        EXPECT_EQ(dialog.GetFailureText(), told);
    }
    EXPECT_EQ(project.store()->GetPointCount(), 0);
}

// The layout, delimiter and angle format of one import are where the next
// import starts.
TEST_F(Import, TheDialogStartsOnTheLastImportsChoices)
{
    write_bytes(file, "41 1 2 3 A\n");
    auto run = [&](bool change, CString& layout, CString& delimiter, CString& angles) {
        project.session().on<CDlgImportXYZ>([&](WindowDriver& d) {
            layout = d.selected_text(CDlgImportXYZ::IDC_IX_FORMAT);
            delimiter = d.selected_text(CDlgImportXYZ::IDC_IX_DELIMITER);
            angles = d.selected_text(CDlgImportXYZ::IDC_IX_ANGLES);
            if (!change) {
                d.click(IDCANCEL);
                return;
            }
            d.choose(CDlgImportXYZ::IDC_IX_FORMAT, CString(CLoadStr(21403)));
            d.choose(CDlgImportXYZ::IDC_IX_DELIMITER, CString(CLoadStr(21407)));
            d.choose(CDlgImportXYZ::IDC_IX_ANGLES, CString(CLoadStr(29450)));
            project.session().on<CFileBrowseKV>([](WindowDriver& b) {
                b.select_row(IDC_FB_LIST, L"points.txt");
                b.click(IDOK);
            });
            d.click(CDlgImportXYZ::IDC_IX_BROWSE);
            project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
            d.click(IDOK);
        });
        project.app().ImportAscii();
    };
    CString layout, delimiter, angles;
    run(true, layout, delimiter, angles);
    EXPECT_EQ(layout, CLoadStr(21405));
    EXPECT_EQ(delimiter, CLoadStr(21406));
    EXPECT_NE(project.store()->FindPoint(L"41"), nullptr);
    run(false, layout, delimiter, angles);
    EXPECT_EQ(layout, CLoadStr(21403));
    EXPECT_EQ(delimiter, CLoadStr(21407));
    // Packed degrees say so: "Degrees" beside "Decimal Degrees" read as
    // decimal put a point kilometres off.
    EXPECT_EQ(angles, CLoadStr(29450));
    EXPECT_NE(CString(CLoadStr(29450)).Find(L"DDD.MMSS"), -1);
}

// A file that is not text is refused before anything is stored or asked:
// no question per line, no record in the log, one message.
TEST_F(Import, AFileThatIsNotTextIsRefusedAtOnce)
{
    std::string binary;
    for (int i = 0; i < 150000; ++i)
        binary.push_back(static_cast<char>((i * 7919) % 251));
    write_bytes(file, binary);
    const std::string before = read_bytes(project.dir / "Site.raw");
    CString shown;
    project.session().on<CDlgImportXYZ>([&](WindowDriver& d) {
        project.session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"points.txt");
            b.click(IDOK);
        });
        d.click(CDlgImportXYZ::IDC_IX_BROWSE);
        project.session().on<CPrompt>([&](WindowDriver& p) {
            shown = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    project.app().ImportAscii();
    CString count, refused;
    count.Format(CLoadStr(22006), 0);
    refused.Format(CLoadStr(37144), W(file).GetString());
    EXPECT_EQ(shown, count + L"\r\n" + refused);
    EXPECT_EQ(project.store()->GetPointCount(), 0);
    EXPECT_EQ(read_bytes(project.dir / "Site.raw"), before);
}

// The line question's check box skips every further line that cannot be
// imported without asking again; they are counted all the same.
TEST_F(Import, TheLineQuestionCanSkipEveryFurtherBadLine)
{
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += i % 4 == 0 ? std::to_string(i) + ",x,y,z\n" : std::to_string(i) + ",1,2,3,A\n";
    std::vector<CString> asked;
    project.session().on<CPrompt>([&asked](WindowDriver& d) {
        asked.push_back(d.text(IDC_PROMPT_MESSAGE));
        EXPECT_TRUE(d.is_visible(1402));
        d.check(1402);
        d.click(IDOK);
    });
    EXPECT_EQ(import(text, 3), 30);
    EXPECT_EQ(asked, std::vector<CString>{field_question(4, kNotNumber, kNorthing, L"x")});
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_NE(project.store()->FindPoint(L"39"), nullptr);
}

// With the raw log's time stamps on, the import dates itself with one job
// record after its note, not one before every point, and the option is on
// again afterwards.
TEST_F(Import, OneJobRecordPerImportWithTimeStampsOn)
{
    CTDSRaw* raw = project.app().GetRawFile();
    ASSERT_NE(raw, nullptr);
    raw->SetTimeStamp(1);
    EXPECT_EQ(import("41,1,2,3,A\n42,4,5,6,B\n43,7,8,9,C\n", 3), 3);
    EXPECT_EQ(raw->GetTimeStamp(), 1);
    raw->SetTimeStamp(0);
    const std::string log = read_bytes(project.dir / "Site.raw");
    const size_t note = log.find("--Import Coordinate File: ");
    ASSERT_NE(note, std::string::npos) << log;
    const std::string run = log.substr(note);
    size_t jobs = 0;
    for (size_t at = run.find("\nJB,"); at != std::string::npos; at = run.find("\nJB,", at + 1))
        ++jobs;
    EXPECT_EQ(jobs, 1u) << run;
    EXPECT_LT(run.find("\nJB,"), run.find("\nSP,PN41,"));
}

namespace {

// The points a log holds: the names of its store records.
std::set<std::string> StoredInLog(const std::string& log)
{
    std::set<std::string> names;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SP,PN", 0) == 0)
            names.insert(line.substr(5, line.find(',', 5) - 5));
    return names;
}

// The names in a point table as dbfread reads them, one a line.
std::set<std::string> StoredInTable(const fs::path& table)
{
    const std::string out = kvtest::python(
        "dbfread", "import sys, dbfread\nfor r in dbfread.DBF(sys.argv[1]): print(r['NAME'].strip())",
        kvtest::quoted(table.string()));
    std::set<std::string> names;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        names.insert(line);
    return names;
}

// The project's point table against its raw-data log, point by point, each
// read on its own (dbfread; the log as text): empty when they agree.
std::string TableAgainstLog(const fs::path& table, const fs::path& log)
{
    std::string error;
    const auto inTable = kvtest::points_in_table(table.string(), error);
    if (!error.empty())
        return "dbfread: " + error;
    return kvtest::compare_table_with_log(inTable, kvtest::points_in_log(read_bytes(log)));
}

// A coordinate file of that many points, one a line, named 1, 2, ...
std::string Grid(int lines)
{
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += std::to_string(i) + "," + std::to_string(5000 + i % 997) + ".125,1000.250,10.0,TOPO:grid\n";
    return text;
}

// A project's settings file in its folder, for a project of that name.
void WriteSettings(const fs::path& dir, const std::string& name)
{
    fs::create_directories(dir);
    write_bytes(dir / (name + ".ini"), "[VERSION]\nVersionNumber=1\n[FILES]\nRAW=" + name + ".raw\nRAWEncrypt=3\n");
}

// Opens the project in dir, whose log holds points its table lacks: the
// offer of them is answered (accepted or not), and its text and that of
// the message after an accepted one are handed back.
std::pair<CString, CString> OpenAnsweringTheOffer(ExchangeProject& project, const fs::path& dir, bool accept)
{
    CString offer, told;
    project.session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    project.session().on<CPrompt>([&offer, accept](WindowDriver& p) {
        offer = p.text(IDC_PROMPT_MESSAGE);
        p.click(accept ? IDOK : IDCANCEL);
    });
    if (accept)
        project.session().on<CPrompt>([&told](WindowDriver& p) {
            told = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
    EXPECT_NE(project.app().OpenDocumentFile(W(dir)), nullptr);
    return {offer, told};
}

// Back on the test's first project.
void OpenFirstProject(ExchangeProject& project)
{
    project.session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    EXPECT_NE(project.app().OpenDocumentFile(W(project.dir)), nullptr);
}

// The imports whose tables are read back by dbfread.
struct ImportReadBack : Import {
    void SetUp() override
    {
        Import::SetUp();
        if (!kvtest::has_python_module("dbfread"))
            GTEST_SKIP() << "python3-dbfread is not installed (scripts/install-deps.sh installs it)";
    }
};

}  // namespace

// The project on a disk that fills during an import: the import stops at
// once and tells where and why; the count it reports is what the point
// table holds (read by dbfread); the points read since the table was last
// written are named as held in the raw log only. Store Point on the full
// disk says it did not store. Leaving the project tells the table lacks
// them; opened again with room on the disk, the project offers them back
// from the log, counted, and then holds every point the log holds.
TEST_F(ImportReadBack, AFullDiskStopsTheImportAndNothingIsReportedStoredThatIsNot)
{
    write_bytes(file, Grid(20000));
    const fs::path dir = project.data / "Full";
    kvtest::SmallDisk disk(dir, 600 * 1024);
    ASSERT_TRUE(disk.ok());
    SCOPED_TRACE(disk.kind());
    WriteSettings(dir, "Full");
    // The chooser opens in the project's folder; the file itself stays off
    // the small disk, which it would fill on its own.
    fs::create_symlink(file, dir / "points.txt");
    project.session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    ASSERT_NE(project.app().OpenDocumentFile(W(dir)), nullptr);

    CString shown;
    project.session().on<CDlgImportXYZ>([&](WindowDriver& d) {
        project.session().on<CFileBrowseKV>([&](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"points.txt");
            b.click(IDOK);
        });
        d.click(CDlgImportXYZ::IDC_IX_BROWSE);
        project.session().on<CPrompt>([&](WindowDriver& p) {
            shown = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    project.app().ImportAscii();
    ASSERT_EQ(project.session().pending_handlers(), 0u) << "the import asked something else";
    int stored = -1, held = -1, line = -1;
    ASSERT_EQ(std::swscanf(shown.GetString(), CString(CLoadStr(22006)).GetString(), &stored), 1) << shown.ToUtf8();
    const CString stopped(CLoadStr(37143));
    const int stop = shown.Find(stopped.Left(stopped.Find(L"%d")));
    ASSERT_GE(stop, 0) << shown.ToUtf8();
    EXPECT_EQ(std::swscanf(shown.GetString() + stop, stopped.Left(stopped.Find(L"%d") + 2).GetString(), &line), 1);
    EXPECT_NE(shown.Find(L"Full.dbf"), -1) << shown.ToUtf8();
    const int after = shown.Find(L"\r\n", stop);
    ASSERT_GE(after, 0) << shown.ToUtf8();
    EXPECT_EQ(std::swscanf(shown.GetString() + after + 2, L"%d", &held), 1) << shown.ToUtf8();
    EXPECT_GT(stored, 0);
    EXPECT_GT(held, 0);
    EXPECT_EQ(stored + held, line);

    // What the table and the log hold, read on their own.
    const std::set<std::string> inTable = StoredInTable(dir / "Full.dbf");
    const std::set<std::string> inLog = StoredInLog(read_bytes(dir / "Full.raw"));
    EXPECT_EQ(static_cast<int>(inTable.size()), stored);
    EXPECT_EQ(static_cast<int>(inLog.size()), stored + held);
    EXPECT_TRUE(std::includes(inLog.begin(), inLog.end(), inTable.begin(), inTable.end()));

    // Store Point on the full disk tells, and stores nothing.
    CString refused;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        refused = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    EXPECT_EQ(project.store_point(L"KEYED", 1.0, 2.0, 3.0), 0);
    CString notStored;
    notStored.Format(CLoadStr(37141), L"KEYED");
    EXPECT_EQ(refused.Find(notStored), 0) << refused.ToUtf8();
    EXPECT_EQ(project.store()->FindPoint(L"KEYED"), nullptr);

    // Leaving the project: the table could not take the held points, as
    // the import said; they are not counted again as stored.
    OpenFirstProject(project);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_EQ(static_cast<int>(StoredInTable(dir / "Full.dbf").size()), stored);

    // With room again, the project comes back whole from its log.
    ASSERT_TRUE(disk.Lift(64 << 20));
    const auto [offer, restored] = OpenAnsweringTheOffer(project, dir, true);
    CString asked, told;
    asked.Format(CLoadStr::ForCount(37148, 37669, held), held);
    told.Format(CLoadStr::ForCount(37149, 37652, held), held);
    EXPECT_EQ(offer, asked);
    EXPECT_EQ(restored, told);
    EXPECT_EQ(project.store()->GetPointCount(), stored + held);
    for (const std::string& name : inLog)
        ASSERT_NE(project.store()->FindPoint(CString::FromUtf8(name)), nullptr) << name;
    // Back on the first project, so that the small disk goes with nothing
    // of it open.
    OpenFirstProject(project);
    EXPECT_EQ(static_cast<int>(StoredInTable(dir / "Full.dbf").size()), stored + held);
}

// The log on a card of its own that fills first, the table on a disk with
// no room for the points it holds back: the import stops where the log
// failed, counts what the table holds, and says how many of the points the
// table lacks the log holds (the ones offered back at the next open), as
// the log and the table read on their own show.
TEST_F(ImportReadBack, WhenTheLogFillsFirstTheImportSaysWhatItLogged)
{
    write_bytes(file, Grid(60000));
    const fs::path dir = project.data / "LogFirst";
    kvtest::SmallDisk disk(dir, 160 * 1024);
    if (std::string(disk.kind()) != "a small tmpfs")
        GTEST_SKIP() << "two disks of their own size need a mount: " << disk.kind();
    kvtest::SmallDisk card(project.data / "LogCard", 100 * 1024);
    ASSERT_EQ(std::string(card.kind()), "a small tmpfs");
    WriteSettings(dir, "LogFirst");
    write_bytes(project.data / "LogCard" / "LogFirst.raw", "");
    fs::create_symlink(project.data / "LogCard" / "LogFirst.raw", dir / "LogFirst.raw");
    fs::create_symlink(file, dir / "points.txt");
    project.session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    ASSERT_NE(project.app().OpenDocumentFile(W(dir)), nullptr);

    CString shown;
    project.session().on<CDlgImportXYZ>([&](WindowDriver& d) {
        project.session().on<CFileBrowseKV>([&](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"points.txt");
            b.click(IDOK);
        });
        d.click(CDlgImportXYZ::IDC_IX_BROWSE);
        // The log tells of its failure itself, then the import tells.
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        project.session().on<CPrompt>([&](WindowDriver& p) {
            shown = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    project.app().ImportAscii();
    ASSERT_EQ(project.session().pending_handlers(), 0u) << "the import asked something else";
    int stored = -1;
    ASSERT_EQ(std::swscanf(shown.GetString(), CString(CLoadStr(22006)).GetString(), &stored), 1) << shown.ToUtf8();
    EXPECT_NE(shown.Find(L"LogFirst.raw"), -1) << shown.ToUtf8();
    const std::set<std::string> inTable = StoredInTable(dir / "LogFirst.dbf");
    const std::set<std::string> inLog = StoredInLog(read_bytes(project.data / "LogCard" / "LogFirst.raw"));
    EXPECT_EQ(static_cast<int>(inTable.size()), stored);
    ASSERT_GT(inLog.size(), inTable.size()) << shown.ToUtf8();
    const int logged = static_cast<int>(inLog.size() - inTable.size());
    CString inLogText;
    inLogText.Format(CLoadStr(37581), logged);
    EXPECT_NE(shown.Find(inLogText), -1) << shown.ToUtf8() << "\nthe log holds " << inLog.size();

    // A second import while both are still full stops at its first point
    // and counts its own points only, not the first run's.
    {
        std::string more;
        for (int i = 1; i <= 50; ++i)
            more += "B" + std::to_string(i) + ",5000.5,1000.25,10.0,TOPO:more\n";
        write_bytes(project.data / "more.txt", more);
        fs::create_symlink(project.data / "more.txt", dir / "more.txt");
    }
    CString second;
    project.session().on<CDlgImportXYZ>([&](WindowDriver& d) {
        project.session().on<CFileBrowseKV>([&](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"more.txt");
            b.click(IDOK);
        });
        d.click(CDlgImportXYZ::IDC_IX_BROWSE);
        project.session().on<CPrompt>([&](WindowDriver& p) {
            second = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    project.app().ImportAscii();
    ASSERT_EQ(project.session().pending_handlers(), 0u) << "the second import asked something else";
    int secondStored = -1, secondLine = -1;
    ASSERT_EQ(std::swscanf(second.GetString(), CString(CLoadStr(22006)).GetString(), &secondStored), 1)
        << second.ToUtf8();
    const CString stopped(CLoadStr(37143));
    const int stop = second.Find(stopped.Left(stopped.Find(L"%d")));
    ASSERT_GE(stop, 0) << second.ToUtf8();
    ASSERT_EQ(std::swscanf(second.GetString() + stop, stopped.Left(stopped.Find(L"%d") + 2).GetString(), &secondLine),
              1);
    const int after = second.Find(L"\r\n", stop);
    ASSERT_GE(after, 0) << second.ToUtf8();
    int secondLeft = -1;
    ASSERT_EQ(std::swscanf(second.GetString() + after + 2, L"%d", &secondLeft), 1) << second.ToUtf8();
    EXPECT_LE(secondStored + secondLeft, secondLine) << second.ToUtf8();

    // Room again on both: leaving the project writes what the table and
    // the log held back, and the two agree point by point.
    ASSERT_TRUE(disk.Lift(64 << 20));
    ASSERT_TRUE(card.Lift(64 << 20));
    EXPECT_EQ(project.doc()->WriteProjectData(1), 1);
    EXPECT_EQ(TableAgainstLog(dir / "LogFirst.dbf", project.data / "LogCard" / "LogFirst.raw"), "");
    OpenFirstProject(project);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
}

// An export into a folder that takes no writing (a card locked, a read-only
// mount) says the folder is read-only, and leaves nothing there.
TEST_F(ImportReadBack, AnExportIntoAReadOnlyFolderSaysSo)
{
    const fs::path locked = project.data / "Locked";
    kvtest::SmallDisk disk(locked, 64 * 1024);
    if (std::string(disk.kind()) != "a small tmpfs")
        GTEST_SKIP() << "a read-only folder needs a mount: " << disk.kind();
    ASSERT_EQ(::mount("tmpfs", locked.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr), 0);
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 10), 1);
    CAsciiOutFormatCollection formats;
    CAsciiOutSpec spec(&formats);
    ASSERT_EQ(spec.Set(L"All", 3, 0, 0, 1, formats.GetAt(0)->GetName(), &formats, nullptr), 1);
    CString result, error;
    CAsciiOutEngine engine;
    EXPECT_EQ(engine.Run(W(locked / "out.txt"), W(project.dir / "Site.raw"), &spec, project.store(), &result, &error,
                         nullptr),
              0);
    CString told;
    told.Format(CLoadStr(37585), W(locked / "out.txt").GetString(), W(locked).GetString());
    EXPECT_EQ(error, told);
    // The LandXML writer says so in a box under its own title.
    CString title, shown;
    project.session().on<CPrompt>([&](WindowDriver& d) {
        if (auto* box = dynamic_cast<CXGDialog*>(d.wnd()))
            title = box->GetTitle();
        shown = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    LXDocKV job;
    EXPECT_EQ(job.WriteFile(W(locked / "job.xml")), 0);
    EXPECT_EQ(title, CLoadStr(27927));
    told.Format(CLoadStr(37585), W(locked / "job.xml").GetString(), W(locked).GetString());
    EXPECT_EQ(shown, told);
    EXPECT_TRUE(fs::is_empty(locked));
}

namespace {

// Whole records of a table file, from its header's lengths and its size.
long TableRecords(const fs::path& table)
{
    const std::string bytes = read_bytes(table);
    if (bytes.size() < 12)
        return 0;
    const auto u16 = [&bytes](size_t at) {
        return static_cast<long>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const long header = u16(8), length = u16(10);
    return length > 0 && static_cast<long>(bytes.size()) > header ? (static_cast<long>(bytes.size()) - header) / length
                                                                 : 0;
}

}  // namespace

// Killed in the middle of a large import (kill -9, the import's child
// program frozen first so that it dies where its log holds more points
// than its table), the project opens asking about the points its log holds
// and its table lacks, with their number; declined, it opens with its
// table's points and the log still counts the others; accepted, the
// project holds every point the log holds.
TEST_F(ImportReadBack, KilledMidImportTheProjectOffersItsPointsBackCounted)
{
    write_bytes(file, Grid(40000));
    const fs::path dir = project.data / "Killed";
    WriteSettings(dir, "Killed");

    const std::string child =
        (fs::read_symlink("/proc/self/exe").parent_path() / "app_points_importkill_child").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execl(child.c_str(), child.c_str(), dir.c_str(), "Killed", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Frozen while its files are read: killed once its log holds a good part
    // of the file and more points than its table.
    bool killed = false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!killed && std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(pid, SIGSTOP);
        ::waitpid(pid, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            const size_t logged = StoredInLog(read_bytes(dir / "Killed.raw")).size();
            if (logged >= 8000 && static_cast<long>(logged) > TableRecords(dir / "Killed.dbf")) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
            ::kill(pid, SIGCONT);
        }
    }
    if (!killed)
        ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(killed) << "the import ended before it could be killed (status " << status << ")";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const std::set<std::string> inLog = StoredInLog(read_bytes(dir / "Killed.raw"));
    const std::set<std::string> inTable = StoredInTable(dir / "Killed.dbf");
    ASSERT_LT(inTable.size(), inLog.size());
    ASSERT_TRUE(std::includes(inLog.begin(), inLog.end(), inTable.begin(), inTable.end()));
    const int missing = static_cast<int>(inLog.size() - inTable.size());
    CString asked;
    asked.Format(CLoadStr::ForCount(37148, 37669, missing), missing);

    // Declined: the project opens with what its table holds, and the log
    // still counts the others.
    EXPECT_EQ(OpenAnsweringTheOffer(project, dir, false).first, asked);
    EXPECT_EQ(project.store()->GetPointCount(), static_cast<int>(inTable.size()));
    EXPECT_EQ(project.app().GetRawFile()->GetMissingPointCount(), missing);

    // Accepted: every point the log holds.
    OpenFirstProject(project);
    const auto [offer, restored] = OpenAnsweringTheOffer(project, dir, true);
    EXPECT_EQ(offer, asked);
    CString told;
    told.Format(CLoadStr::ForCount(37149, 37652, missing), missing);
    EXPECT_EQ(restored, told);
    EXPECT_EQ(project.store()->GetPointCount(), static_cast<int>(inLog.size()));
    for (const std::string& name : inLog)
        ASSERT_NE(project.store()->FindPoint(CString::FromUtf8(name)), nullptr) << name;
    EXPECT_EQ(project.app().GetRawFile()->GetMissingPointCount(), 0);
}

namespace {

// The point table's rows as dbfread reads them in the table's code page:
// "name|description|note", one a line (UTF-8); an imported point's
// description is its code.
std::string TableRows(const fs::path& table)
{
    return kvtest::python("dbfread",
                          "import sys, dbfread\n"
                          "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                          "  print(r['NAME'].strip() + '|' + r['CODE'].rstrip() + '|' + r['NOTE'].rstrip())",
                          kvtest::quoted(table.string()));
}

// The ASCII export of the project's points in the layout with a code and a
// note, read back by Python's csv: "name|description|note", one a line.
std::string AsciiExportRows(ExchangeProject& project)
{
    CAsciiOutFormatCollection formats;
    CAsciiOutSpec spec{&formats};
    CString error;
    EXPECT_EQ(spec.Set(L"All", 6, 0, 0, 1, CString(CLoadStr(21403)), &formats, &error), 1) << error.ToUtf8();
    const fs::path out = project.dir / "out.txt";
    CAsciiOutEngine engine;
    CString result;
    EXPECT_EQ(engine.Run(W(out), W(project.dir / "Site.raw"), &spec, project.store(), &result, &error, nullptr), 1)
        << error.ToUtf8();
    return kvtest::python("csv",
                          "import sys, csv\n"
                          "rows = list(csv.reader(open(sys.argv[1], encoding='cp1252', newline='')))\n"
                          "for r in rows[1:]: print(r[0] + '|' + r[4] + '|' + r[5])",
                          kvtest::quoted(out.string()));
}

}  // namespace

// Most UTF-8 files carry no mark: the words of a field trial's file are
// stored as they were written, in the table (read by dbfread in the table's
// code page), the raw log (in the same code page) and the ASCII export. A
// character the table's code page lacks is asked about by its line and
// text, before anything is asked of the table; a later line in the ANSI
// code page still reads as it was written.
TEST_F(ImportReadBack, AUtf8FileWithoutAMarkIsStoredAsWritten)
{
    const std::string street = reinterpret_cast<const char*>(u8"Stra\u00DFenecke \u00FCber Br\u00FCcke");
    const std::string delta = reinterpret_cast<const char*>(u8"\u0394h");
    std::vector<CString> asked;
    project.session().on<CPrompt>([&asked](WindowDriver& d) {
        asked.push_back(d.text(IDC_PROMPT_MESSAGE));
        d.click(IDOK);
    });
    EXPECT_EQ(import("51,5000.125,1000.250,10.0," + street + ",kerb\r\n52,5001,1001,11," + delta +
                         "\r\n53,5002,1002,12,Caf\xE9\r\n",
                     1),
              2);
    EXPECT_EQ(asked, (std::vector<CString>{question(2, 37642, L"\u0394h")}));
    const CString words(L"Stra\u00DFenecke \u00FCber Br\u00FCcke");
    EXPECT_EQ(point(L"51").GetDesc(), words);
    EXPECT_EQ(point(L"53").GetDesc(), L"Caf\u00E9");
    EXPECT_EQ(project.store()->FindPoint(L"52"), nullptr);
    EXPECT_EQ(TableRows(project.dir / "Site.dbf"), "51|" + street + "|kerb\n53|Caf\xC3\xA9|\n");
    const std::string log = read_bytes(project.dir / "Site.raw");
    EXPECT_NE(log.find("SP,PN51,N 5000.1250,E 1000.2500,EL10.0000,--Stra\xDF" "enecke \xFC" "ber Br\xFC" "cke\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(AsciiExportRows(project), "51|" + street + "|kerb\n53|Caf\xC3\xA9|\n");
}

// The point table holds 32 characters of a name, a description and a note.
// A longer description or note is cut to them, the same in the table, the
// point, the raw log and the export, and the closing message says how many
// points were stored so; a longer name is asked about (cut, it could name
// another point). Counts of one are said in the singular.
TEST_F(ImportReadBack, TextsLongerThanTheTableHoldsAreCutAndSaidSo)
{
    const std::string forty = "Edge of the old bitumen seal near gate 4";   // 40 characters
    const std::string fortyFive = "Fence corner post, star picket with a red cap";  // 45
    const std::string note = "Found under 200 mm of gravel fill";              // 33
    ASSERT_EQ(forty.size(), 40u);
    ASSERT_EQ(fortyFive.size(), 45u);
    ASSERT_EQ(note.size(), 33u);
    const std::string longName(300, 'N');
    write_bytes(file, "61,5000,1000,10," + forty + "\n62,5001,1001,11,EP:" + note + "\n" + longName +
                          ",5002,1002,12,X\n64,5003,1003,13," + fortyFive + "\n65,5004,1004,14,OK\n");
    std::vector<CString> asked;
    CString shown;
    project.session().on<CDlgImportXYZ>([&](WindowDriver& d) {
        d.choose(CDlgImportXYZ::IDC_IX_FORMAT, CString(CLoadStr(21405)));
        d.choose(CDlgImportXYZ::IDC_IX_DELIMITER, CString(CLoadStr(21406)));
        project.session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"points.txt");
            b.click(IDOK);
        });
        d.click(CDlgImportXYZ::IDC_IX_BROWSE);
        project.session().on<CPrompt>([&asked](WindowDriver& p) {
            asked.push_back(p.text(IDC_PROMPT_MESSAGE));
            p.click(IDOK);
        });
        project.session().on<CPrompt>([&shown](WindowDriver& p) {
            shown = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDOK);
    });
    project.app().ImportAscii();
    EXPECT_EQ(asked, (std::vector<CString>{question(3, 37641, L"32")}));
    CString stored, cut, skipped;
    stored.Format(CLoadStr(22006), 4);
    cut.Format(CLoadStr(37645), 3, 32);
    skipped.Format(CLoadStr(37644), 1);
    EXPECT_EQ(shown, stored + L"\r\n" + cut + L"\r\n" + skipped + L"\r\n" + CDlgImportXYZ::SkippedLinesText({3}));

    const std::string desc61 = forty.substr(0, 32), desc64 = fortyFive.substr(0, 32), note62 = note.substr(0, 32);
    EXPECT_EQ(point(L"61").GetDesc().ToUtf8(), desc61);
    EXPECT_EQ(point(L"64").GetDesc().ToUtf8(), desc64);
    EXPECT_EQ(point(L"62").GetNote().ToUtf8(), note62);
    const std::string rows = "61|" + desc61 + "|\n62|EP|" + note62 + "\n64|" + desc64 + "|\n65|OK|\n";
    EXPECT_EQ(TableRows(project.dir / "Site.dbf"), rows);
    const std::string log = read_bytes(project.dir / "Site.raw");
    EXPECT_NE(log.find("EL10.0000,--" + desc61 + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("EL13.0000,--" + desc64 + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find(forty), std::string::npos) << log;
    EXPECT_EQ(log.find(longName.substr(0, 32)), std::string::npos) << log;
    EXPECT_EQ(AsciiExportRows(project), rows);

    // One of each is said in the singular.
    write_bytes(file, "71,5000,1000,10," + forty + "\n");
    CDlgImportXYZ dialog;
    dialog.m_strPath = W(file);
    EXPECT_EQ(dialog.ImportFile(), 1);
    EXPECT_EQ(dialog.GetCutPoints(), 1);
    CString one;
    one.Format(CLoadStr::ForCount(22006, 37643, 1), 1);
    EXPECT_EQ(one, L"1 point was stored.");
}

// The session ends under the program in the middle of a bulk run (SIGTERM,
// its window killed from outside, its display gone): the records the log
// gathered and the points the table holds are both written, the log first,
// and the two agree point by point; the project's lock is let go.
TEST_F(ImportReadBack, AnEndOfTheSessionInABulkRunWritesTheLogThenTheTable)
{
    CTDSRaw* raw = project.app().GetRawFile();
    CgPointsKV* group = project.store()->GetPoints();
    ASSERT_NE(raw, nullptr);
    ASSERT_NE(group, nullptr);
    // As an import holds them: the log open and gathering, the table holding
    // its new records; points at Gauss-Krueger magnitudes.
    ASSERT_EQ(raw->Open(1), 1);
    raw->SetAutoFlush(0);
    group->SetAutoFlush(0);
    constexpr int kPoints = 400;
    for (int i = 1; i <= kPoints; ++i) {
        Pnt p;
        p.SetIdTxt(CString::FromUtf8("GK" + std::to_string(i)));
        p.northing = 5302117.125 + 2.5 * i;
        p.easting = 3521001.5 - 1.25 * i;
        p.elevation = 312.375;
        ASSERT_EQ(project.store()->StorePoint(&p, 0, 1, 6, 0, 0, 0, 0, 0, 0), 1);
        raw->WriteStorePoint(p);
    }
    const fs::path log = project.dir / "Site.raw", table = project.dir / "Site.dbf";
    ASSERT_TRUE(kvtest::points_in_log(read_bytes(log)).empty()) << "the log wrote the run before its end";
    ASSERT_EQ(TableRecords(table), 0) << "the table wrote the run before its end";
    ASSERT_TRUE(fs::exists(project.dir / ".Kestrova.lock"));

    EXPECT_TRUE(project.app().EndSession(true));
    EXPECT_EQ(kvtest::points_in_log(read_bytes(log)).size(), static_cast<size_t>(kPoints));
    EXPECT_EQ(TableRecords(table), kPoints);
    EXPECT_EQ(TableAgainstLog(table, log), "");
    EXPECT_FALSE(fs::exists(project.dir / ".Kestrova.lock"));
}

// A card pulled in the middle of an import, its file system taken away while
// the import writes through files opened before (a mount let go, or where
// none can be had, the folder moved away): the import stops at its next step
// and says why; its count is no more than the card holds. Put back (the
// folder there again, as a card mounted anew), the next idle moment asks,
// and OK opens the project again from it with what its table lacks offered
// back: the table and the log then agree point by point.
TEST_F(ImportReadBack, ACardPulledDuringAnImportIsToldAndNothingIsCountedThatIsNotOnIt)
{
    write_bytes(file, Grid(60000));
    const fs::path dir = project.data / "Card", away = project.data / "Card pulled";
    kvtest::SmallDisk card(dir, 64 << 20);
    const bool mounted = std::string(card.kind()) == "a small tmpfs";
    WriteSettings(dir, "Card");
    project.session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    ASSERT_EQ(project.app().OpenProject(W(dir)), 1);

    // The card goes once the import has put a good part of the file on it
    // (its first step synced); what went with it stays readable here.
    int cardRoot = -1;
    fs::path taken;
    std::atomic<bool> importDone{false};
    std::thread puller([&] {
        std::error_code ec;
        while (!importDone && fs::file_size(dir / "Card.raw", ec) < (size_t{240} << 10))
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (importDone)
            return;
        if (mounted) {
            cardRoot = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::umount2(dir.c_str(), MNT_DETACH);
            taken = fs::path("/proc") / std::to_string(::getpid()) / "fd" / std::to_string(cardRoot);
        } else {
            fs::rename(dir, away);
            taken = away;
        }
    });
    // The log tells of its own failure at the step that finds the card gone.
    CString logSaid;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        logSaid = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    CDlgImportXYZ dialog;
    dialog.m_strPath = W(file);
    dialog.m_nFormat = 3;
    const int stored = dialog.ImportFile();
    importDone = true;
    puller.join();
    ASSERT_FALSE(taken.empty()) << "the import ended before the card was pulled";
    EXPECT_NE(logSaid.Find(L"Card.raw"), -1) << logSaid.ToUtf8();
    EXPECT_EQ(project.session().pending_handlers(), 0u);

    // Told, with the points it cannot vouch for; none counted that the card
    // lacks.
    const CString said = dialog.GetFailureText();
    CString gone;
    gone.Format(CLoadStr(37629), W(dir).GetString());
    EXPECT_NE(said.Find(gone), -1) << said.ToUtf8();
    EXPECT_LT(stored, 60000);
    const std::set<std::string> tableOnCard = StoredInTable(taken / "Card.dbf");
    const std::set<std::string> logOnCard = StoredInLog(read_bytes(taken / "Card.raw"));
    EXPECT_LE(stored, static_cast<int>(tableOnCard.size()));
    EXPECT_LE(stored, static_cast<int>(logOnCard.size()));
    EXPECT_TRUE(std::includes(logOnCard.begin(), logOnCard.end(), tableOnCard.begin(), tableOnCard.end()));

    // A point stored on its own is refused at once.
    CString refused;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        refused = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    EXPECT_EQ(project.store_point(L"KEYED", 5302117.0, 3521001.0, 312.0), 0);
    CString notStored;
    notStored.Format(CLoadStr(37621), L"KEYED", W(dir).GetString());
    EXPECT_EQ(refused, notStored);
    EXPECT_EQ(project.store()->FindPoint(L"KEYED"), nullptr);
    // The file chooser (an export's, an import's) does not open at the top
    // of the device: it says the folder is gone.
    CString chooserSaid;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        chooserSaid = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    CFileBrowseKV chooser(nullptr);
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    CString folderGone;
    folderGone.Format(CLoadStr(37630), W(dir).GetString());
    EXPECT_EQ(chooserSaid, folderGone);

    // The card put back: its files in the folder again, a folder other than
    // the one the project was opened from.
    if (mounted) {
        for (const auto& entry : fs::directory_iterator(taken))
            fs::copy(entry.path(), dir / entry.path().filename());
        ::close(cardRoot);
    } else {
        fs::rename(away, dir);
    }
    CString asked, offer;
    project.session().on<CPrompt>([&](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);
    });
    project.session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    project.session().on<CPrompt>([&](WindowDriver& p) {
        offer = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);
    });
    project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    project.app().OnIdle(0);
    CString goneBox;
    goneBox.Format(CLoadStr(37583), W(dir).GetString());
    EXPECT_EQ(asked, goneBox);
    EXPECT_EQ(project.app().ProjectFolderHolds(), 1);
    EXPECT_EQ(TableAgainstLog(dir / "Card.dbf", dir / "Card.raw"), "") << offer.ToUtf8();
    EXPECT_GE(project.store()->GetPointCount(), stored);
    OpenFirstProject(project);
}

// Killed while the points are stored again from a log that changed (the
// raw-data editor's re-processing, kill -9, the child program frozen first
// so that it dies inside the run): the reopen finds the log and the table
// out of step and offers to store them again; accepted, the table holds
// every point at the log's coordinates.
TEST_F(ImportReadBack, KilledDuringReprocessingTheReopenStoresThePointsAgain)
{
    write_bytes(file, Grid(6000));
    const fs::path dir = project.data / "Edited";
    WriteSettings(dir, "Edited");
    const std::string child =
        (fs::read_symlink("/proc/self/exe").parent_path() / "app_points_importkill_child").string();
    auto start = [&](const char* mode) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::execl(child.c_str(), child.c_str(), dir.c_str(), "Edited", file.c_str(), mode, static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    };
    int status = 0;
    const pid_t importer = start("import");
    ASSERT_GT(importer, 0);
    while (::waitpid(importer, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(TableAgainstLog(dir / "Edited.dbf", dir / "Edited.raw"), "");

    // The log edited as the editor saves it: every elevation raised.
    std::string log = read_bytes(dir / "Edited.raw");
    for (size_t at = log.find(",EL10.0000,"); at != std::string::npos; at = log.find(",EL10.0000,", at))
        log.replace(at, 11, ",EL12.5000,");
    write_bytes(dir / "Edited.raw", log);

    const pid_t reprocess = start("reprocess");
    ASSERT_GT(reprocess, 0);
    bool killed = false;
    const fs::path marker = dir / "Edited.raw.pending";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!killed && std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(reprocess, &status, WNOHANG) == reprocess)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(reprocess, SIGSTOP);
        ::waitpid(reprocess, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            if (fs::exists(marker)) {
                ::kill(reprocess, SIGKILL);
                killed = true;
            }
            ::kill(reprocess, SIGCONT);
        }
    }
    if (!killed)
        ::kill(reprocess, SIGKILL);
    while (::waitpid(reprocess, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(killed) << "the re-processing ended before it could be killed (status " << status << ")";
    ASSERT_NE(TableAgainstLog(dir / "Edited.dbf", dir / "Edited.raw"), "") << "the table followed the log already";

    CString asked;
    project.session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    project.session().on<CPrompt>([&](WindowDriver& p) {
        asked = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDOK);
    });
    ASSERT_NE(project.app().OpenDocumentFile(W(dir)), nullptr);
    CString question;
    question.Format(CLoadStr(37625), W(dir / "Edited.raw").GetString());
    EXPECT_EQ(asked, question);
    EXPECT_FALSE(fs::exists(marker));
    OpenFirstProject(project);
    EXPECT_EQ(TableAgainstLog(dir / "Edited.dbf", dir / "Edited.raw"), "");
}

// An import into a project whose folder took no writing any more after it
// opened (a card's lock switched, a read-only mount): the import stops and
// gives the system's reason, never an unknown one.
TEST_F(ImportReadBack, AnImportIntoAReadOnlyFolderGivesItsReason)
{
    write_bytes(file, Grid(50));
    const fs::path dir = project.data / "Locked";
    kvtest::SmallDisk disk(dir, 4 << 20);
    if (std::string(disk.kind()) != "a small tmpfs")
        GTEST_SKIP() << "a read-only folder needs a mount: " << disk.kind();
    WriteSettings(dir, "Locked");
    project.session().on<CProjFilesDlg>([](WindowDriver& d) { d.click(IDOK); });
    ASSERT_NE(project.app().OpenDocumentFile(W(dir)), nullptr);
    // Read-only for every file opened from now on.
    ASSERT_EQ(::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr), 0);
    const bool locked = ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    EXPECT_TRUE(locked) << std::strerror(errno);
    if (locked) {
        // The log tells of its own failure first.
        project.session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        CDlgImportXYZ dialog;
        dialog.m_strPath = W(file);
        dialog.m_nFormat = 3;
        dialog.ImportFile();
        const CString said = dialog.GetFailureText();
        EXPECT_NE(said.Find(CString::FromUtf8(std::strerror(EROFS))), -1) << said.ToUtf8();
        EXPECT_EQ(said.Find(L"(?)"), -1) << said.ToUtf8();
    }
    // Leaving the project, writable again: nothing more is told.
    ::umount2(dir.c_str(), MNT_DETACH);
    OpenFirstProject(project);
    EXPECT_EQ(project.session().pending_handlers(), 0u);
}

// A header that names two columns of one kind: a code beside a description
// keeps both, the second as the note, and says so; two names or two
// elevations ask which column is read, naming both, and the other is left
// out and told; declined, nothing is imported.
struct TwinColumns : Import {
    int importAsked(const std::string& text, int layout, std::vector<int> answers, std::vector<CString>* asked,
                    CString* told)
    {
        write_bytes(file, text);
        for (int answer : answers)
            project.session().on<CPrompt>([answer, asked](WindowDriver& p) {
                asked->push_back(p.text(IDC_PROMPT_MESSAGE));
                p.click(answer);
            });
        CDlgImportXYZ dialog;
        dialog.m_strPath = W(file);
        dialog.m_nFormat = layout;
        dialog.m_delimiter = L',';
        const int stored = dialog.ImportFile();
        *told = dialog.GetTwinColumnsText() + dialog.GetFailureText();
        return stored;
    }
};

TEST_F(TwinColumns, TwoColumnsOfOneKindAreKeptOrChosenNeverOverwritten)
{
    std::vector<CString> asked;
    CString told;
    // Code and description: the description is the note.
    EXPECT_EQ(importAsked("PT,N,E,Z,CODE,DESC\n1,5000,1000,10,FENCE,north side\n2,5010,1000,11,TREE,oak 40cm\n",
                          1, {}, &asked, &told),
              2);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(point(L"1").GetDesc(), L"FENCE");
    EXPECT_EQ(point(L"1").GetNote(), L"north side");
    EXPECT_EQ(point(L"2").GetDesc(), L"TREE");
    EXPECT_EQ(point(L"2").GetNote(), L"oak 40cm");
    CString asNote;
    asNote.Format(CLoadStr(38153), L"DESC", 6, L"CODE", 5);
    EXPECT_EQ(told, asNote);

    // Two names and two elevations: PT read, then ELEV read; then the
    // columns read as the first line names them.
    EXPECT_EQ(importAsked("PT,ID,N,E,H,ELEV,DESC\nHH1,X-17,5100,1100,31.000,131.000,MH\n", 1,
                          {IDOK, IDC_XG_EXTRA, IDOK}, &asked, &told),
              1);
    ASSERT_EQ(asked.size(), 3u);
    CString question;
    question.Format(CLoadStr(38150), L"point", L"PT", 1, L"ID", 2);
    EXPECT_EQ(asked[0], question);
    question.Format(CLoadStr(38150), L"elevation", L"H", 5, L"ELEV", 6);
    EXPECT_EQ(asked[1], question);
    EXPECT_EQ(project.store()->FindPoint(L"X-17"), nullptr);
    EXPECT_DOUBLE_EQ(point(L"HH1").elevation, 131.0);
    EXPECT_EQ(point(L"HH1").GetDesc(), L"MH");
    EXPECT_GE(told.Find(L"ID (column 2)"), 0) << told.ToUtf8();
    EXPECT_GE(told.Find(L"H (column 5)"), 0) << told.ToUtf8();

    // Declined: nothing is stored, and the reason is told.
    asked.clear();
    EXPECT_EQ(importAsked("PT,ID,N,E,Z\nQ1,Q2,1,2,3\n", 1, {IDCANCEL}, &asked, &told), 0);
    EXPECT_EQ(project.store()->FindPoint(L"Q1"), nullptr);
    EXPECT_EQ(project.store()->FindPoint(L"Q2"), nullptr);
    CString stopped;
    stopped.Format(CLoadStr(38154), L"point");
    EXPECT_EQ(told, stopped);
}

// Quotes are taken off every quoted field of a line, not only the last: a
// quoted text with the delimiter in it is one text, and the short layouts'
// code and note are each the text they hold, blanks at their ends aside.
TEST_F(Import, QuotesComeOffEveryFieldAndCodeAndNoteAreWhole)
{
    const struct {
        const char* line;
        const wchar_t* desc;
        const wchar_t* note;
    } cases[] = {
        {"1,5,6,7,\"x\",extra", L"x,extra", L""},
        {"2,5,6,7,\"kerb, face\",\"left \"\"A\"\"\"", L"kerb, face,left \"A\"", L""},
        {"3,5,6,7,MH 7 invert: 212.31", L"MH 7 invert", L"212.31"},
        {"4,5,6,7,\"Ref: 12 m, north\"", L"Ref", L"12 m, north"},
        {"5,5,6,7,EP~3:edge", L"EP~3", L"edge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(import(std::string(c.line) + "\n", 3, L',', 1), 1);
        const std::string name(c.line, 1);
        const Pnt p = point(CString::FromUtf8(name).GetString());
        EXPECT_EQ(p.GetDesc(), CString(c.desc));
        EXPECT_EQ(p.GetNote(), CString(c.note));
    }
}
