// The import and export commands and the COGO history, run as the surveyor
// runs them from the menu of an open project.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "CancelTap.h"
#include "ScreenLooks.h"
#include "ExchangeProject.h"
#include "app/core/SettingsXML.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/points/AsciiOutFormat.h"
#include "app/points/AsciiOutSpec.h"
#include "app/points/AsciiOutSpecDlg.h"
#include "app/points/DlgExportDXF.h"
#include "app/points/DlgImportXYZ.h"
#include "app/points/DlgResults.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/LandXML.h"
#include "app/project/PointCollectionsKV.h"
#include "framework/input.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;
using kvtest::ExchangeProject;
using kvtest::read_bytes;
using kvtest::write_bytes;
namespace fs = std::filesystem;

namespace {

const std::string kRule = std::string(31, '-');

struct Commands : ::testing::Test {
    ExchangeProject project;
    void SetUp() override { ASSERT_TRUE(project.opened); }
    fs::path history() const { return project.dir / "CogoCalcs.txt"; }
    // Answers the next file browser with a name typed in the project folder.
    void save_as(const CString& name, CString* pattern = nullptr)
    {
        project.session().on<CFileBrowseKV>([name, pattern](WindowDriver& d) {
            if (pattern)
                *pattern = d.title();
            d.type(IDC_FB_NAME, name);
            d.click(IDOK);
        });
    }
    void cancel_browser()
    {
        project.session().on<CFileBrowseKV>([](WindowDriver& d) { d.click(IDCANCEL); });
    }
    // The next one-button prompt's message.
    void read_prompt(CString& out)
    {
        project.session().on<CPrompt>([&out](WindowDriver& d) {
            out = d.text(IDC_PROMPT_MESSAGE);
            if (out.IsEmpty())
                out = d.text(IDC_PROMPT_LONG_MESSAGE);
            d.click(IDCANCEL);
        });
    }
};

}  // namespace

TEST_F(Commands, CogoHistoryAppendsOneBlockPerResult)
{
    const struct {
        const wchar_t* text;
        std::string added;
    } cases[] = {
        {L"Inverse", "\n" + kRule + "\n Inverse\n" + kRule + "\n"},
        {L"Inverse\nAz 45 Dist 10", "\n" + kRule + "\n Inverse\n" + kRule + "\nAz 45 Dist 10\n"},
        {L"", ""},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        project.app().AppendCogoHistory(c.text);
        expected += c.added;
        // The history only grows.
        EXPECT_EQ(read_bytes(history()), expected);
    }
}

TEST(CommandsWithoutProject, CogoHistoryIsSilentWithoutAProjectFolder)
{
    kvtest::ProgramFolder folder;
    kvtest::ViewedApp viewed(folder);
    ASSERT_TRUE(viewed.run.app->GetProjectPath().IsEmpty());
    viewed.run.app->AppendCogoHistory(L"Area\n10 m2");
    EXPECT_FALSE(fs::exists("CogoCalcs.txt"));
    EXPECT_FALSE(fs::exists(folder.programs / "CogoCalcs.txt"));
}

TEST_F(Commands, ViewingTheHistoryChangesNothing)
{
    // Missing: the viewer shows nothing and makes no file.
    CString title, shown;
    project.session().on<CDlgResults>([&](WindowDriver& d) {
        auto* viewer = dynamic_cast<CDlgResults*>(d.wnd());
        ASSERT_NE(viewer, nullptr);
        title = viewer->GetTitle();
        shown = viewer->GetShownText();
        EXPECT_EQ(viewer->GetHelpFile().IsEmpty() || viewer->GetHelpFile().Find(L"COGO_History.htm") >= 0, true);
        d.click(IDCANCEL);
    });
    project.app().ViewCogoHistory(L"");
    EXPECT_EQ(title, CLoadStr(22024));
    EXPECT_TRUE(shown.IsEmpty());
    EXPECT_FALSE(fs::exists(history()));

    // Present: shown whole under the caller's title, left as it was.
    project.app().AppendCogoHistory(L"Traverse\nAz 45\u00b030'00\"");
    const std::string before = read_bytes(history());
    project.session().on<CDlgResults>([&](WindowDriver& d) {
        auto* viewer = dynamic_cast<CDlgResults*>(d.wnd());
        title = viewer->GetTitle();
        shown = viewer->GetShownText();
        d.click(IDCANCEL);
    });
    project.app().ViewCogoHistory(L"Traverse");
    EXPECT_EQ(title, L"Traverse");
    // The viewer reads the file in the code page it was written in.
    EXPECT_EQ(shown, CString(L"\n-------------------------------\n Traverse\n-------------------------------\n"
                             L"Az 45\u00b030'00\"\n"));
    EXPECT_EQ(read_bytes(history()), before);
}

TEST_F(Commands, AsciiExportKeepsTheLayoutWhenTheFileQuestionIsCancelled)
{
    project.session().on<CAsciiOutSpecDlg>([](WindowDriver& d) {
        d.choose(CAsciiOutSpecDlg::IDC_AO_PRECISION, L"12");
        d.choose(CAsciiOutSpecDlg::IDC_AO_DELIMITER, CLoadStr(21407));
        d.check(CAsciiOutSpecDlg::IDC_AO_HEADER, false);
        d.click(IDOK);
    });
    cancel_browser();
    project.app().ExportAscii();
    EXPECT_EQ(project.session().pending_handlers(), 0u);

    const std::string settings = read_bytes(project.folder.programs / "Settings.xml");
    EXPECT_NE(settings.find("PrecDef=\"7\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("DelimType=\"1\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("IncludeHeader=\"0\""), std::string::npos) << settings;
    CAsciiOutSpec* spec = project.app().GetSettingsXML()->GetAsciiOutputSpec();
    EXPECT_EQ(spec->GetPrecDef(), 7u);
    EXPECT_EQ(spec->GetFormats(), project.app().GetSettingsXML()->GetAsciiOutputFormats());
}

TEST_F(Commands, AsciiExportCancelledInTheDialogSavesNothing)
{
    project.session().on<CAsciiOutSpecDlg>([](WindowDriver& d) {
        d.choose(CAsciiOutSpecDlg::IDC_AO_PRECISION, L"1");
        d.click(IDCANCEL);
    });
    project.app().ExportAscii();
    EXPECT_FALSE(fs::exists(project.folder.programs / "Settings.xml") &&
                 read_bytes(project.folder.programs / "Settings.xml").find("PrecDef=\"1\"") != std::string::npos);
    EXPECT_EQ(project.app().GetSettingsXML()->GetAsciiOutputSpec()->GetPrecDef(), 3u);
}

TEST_F(Commands, AsciiExportWritesThePointsAndReportsTheCount)
{
    ASSERT_EQ(project.store_point(L"1", 5000, 1000, 100, L"EP"), 1);
    ASSERT_EQ(project.store_point(L"2", 5010, 1020, 101, L"CL"), 1);
    project.session().on<CAsciiOutSpecDlg>([](WindowDriver& d) { d.click(IDOK); });
    save_as(L"points");
    CString shown;
    read_prompt(shown);
    project.app().ExportAscii();
    CString expected;
    expected.Format(CLoadStr(16305), 2);
    EXPECT_EQ(shown, expected);
    const std::string text = read_bytes(project.dir / "points.txt");
    EXPECT_NE(text.find("1,5000.000,1000.000,100.000,EP\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("2,5010.000,1020.000,101.000,CL\r\n"), std::string::npos) << text;
}

TEST_F(Commands, FieldBookExportWritesTheFileAndTellsWhere)
{
    ASSERT_EQ(project.store_point(L"12", 5000, 1000, 100, L"EP"), 1);
    save_as(L"site");
    CString shown;
    read_prompt(shown);
    project.app().ExportFieldBook();
    const fs::path file = project.dir / "site.fbk";
    ASSERT_TRUE(fs::exists(file));
    const std::string text = read_bytes(file);
    EXPECT_EQ(text.rfind("JOB Site ! DT", 0), 0u) << text;
    EXPECT_NE(text.find("NE SS 12 5000.000000 1000.000000 100.000000 \"EP\"\n"), std::string::npos) << text;
    EXPECT_NE(shown.Find(L"site.fbk"), -1);
}

TEST_F(Commands, ExportsThatCannotWriteSayNotWrittenTo)
{
    ASSERT_EQ(project.store_point(L"12", 5000, 1000, 100, L"EP"), 1);
    // A folder where the export's working file must go makes both writers fail.
    fs::create_directory(project.dir / "site.fbk.tmp");
    fs::create_directory(project.dir / "site.qvr.part");
    struct Case {
        const char* what;
        void (CKestrovaApp::*run)();
        const wchar_t* file;
    } cases[] = {
        {"field book", &CKestrovaApp::ExportFieldBook, L"site.fbk"},
        {"QVR33", &CKestrovaApp::ExportQVR33, L"site.qvr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save_as(L"site");
        CString shown;
        read_prompt(shown);
        (project.app().*c.run)();
        EXPECT_NE(shown.Find(L"could not be written"), -1) << testing::PrintToString(std::wstring(shown.GetString()));
        EXPECT_NE(shown.Find(c.file), -1);
        EXPECT_FALSE(fs::exists(project.dir / c.file));
    }
}

// The QVR33 export is built from what the project holds now: a point
// stored again after an edit goes out once, with its elevation as edited,
// and a name wider than the record's 16 columns is left out and named in
// a message instead of moving the record's fields. Read back by the
// format's own columns.
TEST_F(Commands, QVR33ExportWritesEachPointOnceAsItIsNowAndTellsWhatItLeftOut)
{
    const fs::path points = project.dir / "points.txt";
    auto import = [&](const std::string& text, int overwrite) {
        write_bytes(points, text);
        CDlgImportXYZ dialog;
        dialog.m_strPath = CString::FromUtf8(points.string());
        dialog.m_nFormat = 3;
        dialog.m_nOverwrite = overwrite;
        return dialog.ImportFile();
    };
    const std::string wide = "ABCDEFGHIJKLMNOPQ";  // 17 characters
    ASSERT_EQ(import("NZ3,5427500.000,1748600.000,11.0,MH\n" + wide + ",5427510.000,1748610.000,12.0,LONG\n"
                     "NZ4,5427520.000,1748620.000,13.0,KERB\n",
                     0),
              3);
    ASSERT_EQ(import("NZ3,5427500.000,1748600.000,11.5,MH\n", 1), 1);
    save_as(L"site");
    CString path, leftOut;
    read_prompt(path);
    read_prompt(leftOut);
    project.app().ExportQVR33();
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_NE(path.Find(L"site.qvr"), -1);
    CString told;
    told.Format(CLoadStr(29481), 1, CString::FromUtf8(wide).GetString());
    EXPECT_EQ(leftOut, told) << leftOut.ToUtf8();

    std::istringstream in(read_bytes(project.dir / "site.qvr"));
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("08NM", 0) == 0)
            records.push_back(line);
    ASSERT_EQ(records.size(), 2u) << read_bytes(project.dir / "site.qvr");
    auto column = [](const std::string& record, int n) {
        std::string text = record.substr(4 + 16 * static_cast<size_t>(n), 16);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    for (const std::string& record : records)
        EXPECT_EQ(record.size(), 4u + 5u * 16u) << record;
    EXPECT_EQ(column(records[0], 0), "NZ3");
    EXPECT_DOUBLE_EQ(std::stod(column(records[0], 1)), 5427500.0);
    EXPECT_DOUBLE_EQ(std::stod(column(records[0], 3)), 11.5);
    EXPECT_EQ(column(records[1], 0), "NZ4");
    EXPECT_EQ(column(records[1], 4), "KERB");
}

// Many names too wide for the record: the first twenty are named whole,
// each once, and the rest counted, so the message is never cut short in
// the middle of a name.
TEST_F(Commands, QVR33LeftOutNamesAreNamedWholeAndTheRestCounted)
{
    const fs::path points = project.dir / "points.txt";
    std::string text;
    for (int i = 0; i < 260; ++i)
        text += "BLK" + std::to_string(100 + i) + "-LOT034-CORNER," + std::to_string(5427500 + i) + ".000,1748600.000,11.0,MH\n";
    text += "NZ4,5427520.000,1748620.000,13.0,KERB\n";
    write_bytes(points, text);
    CDlgImportXYZ dialog;
    dialog.m_strPath = CString::FromUtf8(points.string());
    dialog.m_nFormat = 3;
    ASSERT_EQ(dialog.ImportFile(), 261);
    save_as(L"wide");
    CString path, leftOut;
    read_prompt(path);
    read_prompt(leftOut);
    project.app().ExportQVR33();
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_NE(path.Find(L"wide.qvr"), -1);
    CString named;
    for (int i = 0; i < 20; ++i)
        named += (i ? L", " : L"") + CString::FromUtf8("BLK" + std::to_string(100 + i) + "-LOT034-CORNER");
    named.AppendFormat(CLoadStr(31443).GetString(), 240);
    CString told;
    told.Format(CLoadStr(29480), 260, named.GetString());
    EXPECT_EQ(leftOut, told) << leftOut.ToUtf8();
    EXPECT_LT(leftOut.GetLength(), 2000);
}

// Cancel in the progress window of the field book, the QVR33 or the DXF export
// stops it: the surveyor is told the export was cancelled (not that the
// file could not be written), the export written before stays as it was
// and nothing half-written is left beside it.
TEST_F(Commands, ExportsStoppedByCancelSaySoAndLeaveTheLastExport)
{
    // Enough points that no machine exports them between two looks of the
    // progress window at its input: the QVR33 export reads a log line in
    // well under a microsecond.
    constexpr int kPoints = 30000;
    const fs::path points = project.dir / "points.txt";
    std::string text;
    for (int i = 1; i <= kPoints; ++i)
        text += std::to_string(i) + "," + std::to_string(5000 + i) + ".125,1000.5,10.25,TOPO\n";
    write_bytes(points, text);
    CDlgImportXYZ dialog;
    dialog.m_strPath = CString::FromUtf8(points.string());
    dialog.m_nFormat = 3;
    ASSERT_EQ(dialog.ImportFile(), kPoints);
    struct Case {
        const char* what;
        void (CKestrovaApp::*run)();
        const wchar_t* file;
        const char* partial;
        UINT title;  // of the progress window
        bool options;  // a dialog of the export's choices comes first
    } cases[] = {
        {"field book", &CKestrovaApp::ExportFieldBook, L"site.fbk", "site.fbk.tmp", 22013, false},
        {"QVR33", &CKestrovaApp::ExportQVR33, L"site.qvr", "site.qvr.part", 25721, false},
        {"DXF", &CKestrovaApp::ExportDXF, L"site.dxf", "site.dxf.tmp", 28191, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string last = "the last export\n";
        write_bytes(project.dir / c.file, last);
        if (c.options)
            project.session().on<CDlgExportDXF>([](WindowDriver& d) { d.click(IDOK); });
        project.session().on<CFileBrowseKV>([&](WindowDriver& d) {
            d.type(IDC_FB_NAME, L"site");
            d.click(IDOK);
        });
        // The chooser asks before it replaces the file there.
        project.session().on<CPrompt>([](WindowDriver& d) { d.click(IDOK); });
        CString shown;
        read_prompt(shown);
        {
            kvtest::CancelTap tap(CLoadStr(c.title));
            (project.app().*c.run)();
            EXPECT_NE(tap.window(), nullptr) << "the progress window showed the export under way";
        }
        EXPECT_EQ(shown, CLoadStr(16302)) << shown.ToUtf8();
        EXPECT_EQ(read_bytes(project.dir / c.file), last);
        EXPECT_FALSE(fs::exists(project.dir / c.partial));
    }
}

// The LandXML export of a large job moves its bar with the points written
// (the document's dozen parts alone would leave it still) and stops at
// Cancel: the export is not reported written, the file written before stays
// as it was, and nothing half-written is left beside it.
TEST_F(Commands, LandXMLExportShowsThePointsWrittenAndStopsAtCancel)
{
    // Enough points that no machine writes them between two looks of the
    // window at its input.
    constexpr int kPoints = 200000;
    CgPointsKV* group = TheLXDoc().GetActivePoints();
    ASSERT_NE(group, nullptr);
    std::vector<std::unique_ptr<CgPointKV>> points;
    for (int i = 1; i <= kPoints; ++i) {
        auto p = std::make_unique<CgPointKV>(group);
        p->setName(CString::FromUtf8("BLK12-LOT" + std::to_string(i)));
        p->setNorthing(6395000.125 + i);
        p->setEasting(-318000.5 - i);
        p->setElevation(120.25);
        points.push_back(std::move(p));
    }
    group->AddReadPoints(points);
    ASSERT_GE(group->GetPointCount(), kPoints);
    const fs::path file = project.dir / "large.xml";
    const std::string last = "the last export\n";
    write_bytes(file, last);
    {
        kvtest::CancelTap tap(CLoadStr(27917), 20);
        EXPECT_EQ(TheLXDoc().ExportLandXML(CString::FromUtf8(file.string()), 0, 1, 1, 0, 0, 0), 0);
        ASSERT_NE(tap.window(), nullptr) << "the bar did not move with the points";
        EXPECT_LT(tap.barWhenTapped(), kPoints);
    }
    EXPECT_EQ(read_bytes(file), last);
    for (const auto& entry : fs::directory_iterator(project.dir))
        EXPECT_EQ(entry.path().filename().string().find("large.xml."), std::string::npos) << entry.path();
}

// A raw-file note the log cannot hold is refused with its characters named
// and offered again as typed, never written with '?' in their place.
TEST_F(Commands, ARawFileNoteTheLogCannotHoldIsRefusedAndKept)
{
    const CString typed = L"Kerbside at \u014Ctaki, \u0141\u00F3d\u017A crew";
    CString refusal, offered;
    project.session().on<CPrompt>([&](WindowDriver& d) {
        d.type(IDC_PROMPT_INPUT, typed);
        d.click(IDOK);
    });
    read_prompt(refusal);
    project.session().on<CPrompt>([&](WindowDriver& d) {
        offered = d.text(IDC_PROMPT_INPUT);
        d.type(IDC_PROMPT_INPUT, L"Kerbside at Otaki, \u0141\u00F3d\u017A crew");
        d.click(IDOK);
    });
    read_prompt(refusal);
    project.session().on<CPrompt>([&](WindowDriver& d) {
        d.type(IDC_PROMPT_INPUT, L"Kerbside at Otaki, L\u00F3dz crew");
        d.click(IDOK);
    });
    project.app().AddRawComment();
    EXPECT_EQ(project.session().pending_handlers(), 0u);
    EXPECT_EQ(offered, typed);
    EXPECT_EQ(refusal, L"The project's files cannot hold these characters: \u0141 \u017A. "
                       L"Please type the text without them.");
    const std::string log = read_bytes(project.dir / "Site.raw");
    EXPECT_NE(log.find("--Kerbside at Otaki, L\xF3" "dz crew\n"), std::string::npos) << log;
    EXPECT_EQ(log.find('?'), std::string::npos) << log;
}

TEST_F(Commands, QVR33ExportOffersQvrFilesOnly)
{
    write_bytes(project.dir / "old.qvr", "x");
    write_bytes(project.dir / "notes.txt", "x");
    std::vector<CString> listed;
    project.session().on<CFileBrowseKV>([&](WindowDriver& d) {
        auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(d.item(IDC_FB_LIST)));
        for (int i = 0; list && i < list->GetItemCount(); ++i)
            listed.push_back(list->GetItemText(i, 0));
        d.click(IDCANCEL);
    });
    project.app().ExportQVR33();
    EXPECT_EQ(listed, std::vector<CString>{L"old.qvr"});
}

TEST_F(Commands, LandXMLExportTakesTheLoggedPointsAndTellsWhere)
{
    ASSERT_EQ(project.store_point(L"7", 100.5, 200.25, 3, L"MH"), 1);
    save_as(L"job");
    CString shown;
    read_prompt(shown);
    project.app().ExportLandXML();
    const std::string text = read_bytes(project.dir / "job.xml");
    EXPECT_NE(text.find("<LandXML"), std::string::npos) << text;
    // The job point in its own job-file form: the code as code, the
    // program's attributes, then the coordinates.
    EXPECT_NE(text.find("<CgPoint name=\"7\" code=\"MH\""), std::string::npos) << text;
    EXPECT_NE(text.find(">100.50000000 200.25000000 3.00000000</CgPoint>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Application name=\"Kestrova\""), std::string::npos) << text;
    EXPECT_NE(shown.Find(L"job.xml"), -1);
}

// The export's progress window says on its text line what part of the job
// it writes, whenever it is looked at.
TEST_F(Commands, LandXMLExportNamesThePartItWrites)
{
    ASSERT_EQ(project.store_point(L"7", 100.5, 200.25, 3, L"MH"), 1);
    save_as(L"parts");
    CString shown;
    read_prompt(shown);
    std::vector<CString> texts;
    kvtest::ScreenLooks screen([&] {
        const HWND h = FindWindow(nullptr, CString(CLoadStr(27917)));
        auto* window = h ? dynamic_cast<CProgressWnd*>(CWnd::FromHandle(h)) : nullptr;
        if (window && ::IsWindowVisible(h) && (texts.empty() || texts.back() != window->GetText()))
            texts.push_back(window->GetText());
    });
    project.app().ExportLandXML();
    ASSERT_FALSE(texts.empty()) << "the progress window never showed";
    for (const CString& text : texts)
        EXPECT_FALSE(text.IsEmpty());
    // Seen at the latest as the window goes: the last part written.
    EXPECT_EQ(texts.back(), CString(CLoadStr(27944)));
    EXPECT_NE(shown.Find(L"parts.xml"), -1);
}

// Names that differ only in letter case are two points in the job file, as
// in the table: the file holds each with its own values, an edit made after
// the point was logged, and not a point deleted since; read back by
// xmllint and by the job reader, it is the four points and no more.
TEST_F(Commands, LandXMLExportHoldsTheTableAsItStandsCaseByCase)
{
    const struct {
        const wchar_t* name;
        double n, e, z;
    } points[] = {{L"P1", 5000.5, 1000.25, 10.0}, {L"p1", 5001.5, 1001.25, 11.0}, {L"D1", 5002.5, 1002.25, 12.0},
                  {L"d1", 5003.5, 1003.25, 13.0}};
    for (const auto& p : points)
        ASSERT_EQ(project.store_point(p.name, p.n - 7, p.e, p.z, L"CASE"), 1);
    ASSERT_EQ(project.store_point(L"gone", 1, 2, 3), 1);
    ASSERT_EQ(project.store()->DeletePoint(project.store()->FindPoint(L"gone"), 1), 1);
    // Every point moved by the edit after its record was logged.
    for (const auto& p : points)
        ASSERT_EQ(project.store_point(p.name, p.n, p.e, p.z, L"CASE"), 1);
    save_as(L"cased");
    CString shown;
    read_prompt(shown);
    project.app().ExportLandXML();
    const fs::path file = project.dir / "cased.xml";
    ASSERT_TRUE(fs::exists(file));

    std::string expected;
    for (const auto& p : points) {
        char line[120];
        std::snprintf(line, sizeof line, "%s %.8f %.8f %.8f\n", CString(p.name).ToUtf8().c_str(), p.n, p.e, p.z);
        expected += line;
    }
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        std::string listed;
        for (const auto& p : points) {
            const std::string query = "xmllint --xpath \"string(//*[local-name()='CgPoint'][@name='" +
                                      CString(p.name).ToUtf8() + "'])\" '" + file.string() + "' 2>&1";
            FILE* pipe = ::popen(query.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            char buffer[256] = {};
            const size_t got = std::fread(buffer, 1, sizeof buffer - 1, pipe);
            ::pclose(pipe);
            std::string value(buffer, got);
            while (!value.empty() && value.back() == '\n')
                value.pop_back();
            listed += CString(p.name).ToUtf8() + " " + value + "\n";
        }
        EXPECT_EQ(listed, expected);
        FILE* pipe = ::popen(("xmllint --xpath \"count(//*[local-name()='CgPoint'])\" '" + file.string() + "'").c_str(), "r");
        char count[32] = {};
        std::fread(count, 1, sizeof count - 1, pipe);
        ::pclose(pipe);
        EXPECT_STREQ(count, "4\n");
    }
    LXDocKV doc;
    LandXML reader;
    ASSERT_EQ(reader.Import(kvtest::W(file), &doc, nullptr), 1);
    std::string read;
    for (POSITION pos = doc.cgPoints().GetStartPosition(); pos;) {
        CString key;
        CgPointsKV* group = nullptr;
        doc.cgPoints().GetNextAssoc(pos, key, group);
        for (const auto& p : points) {
            CgPointKV* point = group->FindPoint(p.name);
            ASSERT_NE(point, nullptr) << CString(p.name).ToUtf8();
            char line[120];
            std::snprintf(line, sizeof line, "%s %.8f %.8f %.8f\n", CString(p.name).ToUtf8().c_str(),
                          point->getNorthing(), point->getEasting(), point->getElevation());
            read += line;
        }
        EXPECT_EQ(group->GetPointCount(), 4);
    }
    EXPECT_EQ(read, expected);
}

TEST_F(Commands, ShapefileImportReportsAnUnreadableFile)
{
    write_bytes(project.data / "bad.shp", std::string(100, '\0'));
    project.session().on<CFileBrowseKV>([&](WindowDriver& d) {
        d.select_row(IDC_FB_LIST, L"bad.shp");
        d.click(IDOK);
    });
    CString shown;
    read_prompt(shown);
    project.app().ImportShapefile();
    EXPECT_EQ(shown, CLoadStr(15646));
}
