// Cut-sheet reports and the CSV viewer: how a line's fields are taken
// (empty fields, leading separators, quotes, blank and over-long lines),
// numbers re-printed, files shown as tables, and the report dialog making
// and showing a cut sheet, with their pictures.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/ExchangeProject.h"
#include "../mainframe/ProjectFrame.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/Prompt.h"
#include "app/roads/CSVViewerDlg.h"
#include "app/roads/CutSheetRpt.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

namespace fs = std::filesystem;
using kv::ui::test::WindowDriver;
using kvtest::W;
using kvtest::write_bytes;

// Holds SplitFields, CountFields and GetField to one table, so the three must agree on where a
// field starts and ends. A change to the splitting rules in one of them fails here unless the
// other two follow.
TEST(CsvFields, SplitAsTheViewerShowsThem)
{
    // An empty field is expected as a single space, never as empty text. That keeps it distinct
    // from what GetField hands back for a blank line or an index past the last field, which is
    // empty text.
    struct Case {
        const wchar_t* line;
        wchar_t separator;
        std::vector<const wchar_t*> fields;
    };
    // A separator at the end closes the last field and opens no new one: "a,b," has two fields and
    // ",,," has three. A line break ends the line, so "\n,a" has no fields although text follows
    // it. With a space as separator a run of them counts as one, so "a b  c " gives three fields,
    // while "a;;b" keeps its empty middle field.
    const Case cases[] = {
        {L"a,b,c", L',', {L"a", L"b", L"c"}},
        {L"a,,c", L',', {L"a", L" ", L"c"}},
        {L",a", L',', {L" ", L"a"}},
        {L",,,", L',', {L" ", L" ", L" "}},
        {L"a,b,", L',', {L"a", L"b"}},
        {L" ", L',', {L" "}},
        // A quoted field holds the separator and doubled quotes, as the
        // cut sheet writes a description.
        {L"\"x,y\",z", L',', {L"x,y", L"z"}},
        {L"\"\",\"q\"", L',', {L" ", L"q"}},
        {L"a,\"say \"\"hi\"\"\",b", L',', {L"a", L"say \"hi\"", L"b"}},
        {L"P7,\"fence, north side\"", L',', {L"P7", L"fence, north side"}},
        {L"", L',', {}},
        {L"\r", L',', {}},
        {L"\n,a", L',', {}},
        {L"a b  c ", L' ', {L"a", L"b", L"c"}},
        {L"a;;b", L';', {L"a", L" ", L"b"}},
        {L"12.5,word", L';', {L"12.5,word"}},
        {L"a,b\r\n", L',', {L"a", L"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.line).ToUtf8());
        const std::vector<CString> got = CCSVViewerDlg::SplitFields(c.line, c.separator);
        // The count is asserted, not just expected, because the loop below uses the indexes of got
        // to read c.fields; a longer result would read past the end of the expected list.
        ASSERT_EQ(got.size(), c.fields.size());
        EXPECT_EQ(CCSVViewerDlg::CountFields(c.line, c.separator), static_cast<int>(c.fields.size()));
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k], CString(c.fields[k])) << k;
            CString field;
            EXPECT_TRUE(CCSVViewerDlg::GetField(c.line, c.separator, static_cast<int>(k), field));
            EXPECT_EQ(field, CString(c.fields[k]));
        }
        // Starts out non-empty so that the IsEmpty check below proves GetField cleared the text,
        // also when it returns FALSE.
        CString past = L"x";
        const bool blank = c.fields.empty();
        // A blank line gives an empty text for every index; any other line
        // has no field past its last.
        EXPECT_EQ(CCSVViewerDlg::GetField(c.line, c.separator, static_cast<int>(got.size()), past) != FALSE, blank);
        EXPECT_TRUE(past.IsEmpty());
    }
    // An over-long line is one line of many fields.
    CString longLine;
    // The line grows to 3000 times 8, or 24000 characters. Its closing comma opens no further
    // field, so the count is exactly 3000 and the last index 2999.
    for (int i = 0; i < 3000; ++i)
        longLine += L"1234567,";
    EXPECT_EQ(CCSVViewerDlg::CountFields(longLine, L','), 3000);
    CString last;
    ASSERT_TRUE(CCSVViewerDlg::GetField(longLine, L',', 2999, last));
    EXPECT_EQ(last, CString(L"1234567"));
}

TEST(CsvFields, NumbersReprintedWithTheDecimals)
{
    struct Case {
        const wchar_t* text;
        int decimals;
        const wchar_t* shown;
    };
    // Negative decimals leave the text alone. Otherwise a leading number is taken and the rest
    // dropped: "7.25abc" gives 7.25, an exact tie that prints as 7.2 with one decimal, while
    // 0.0005 is stored slightly high and rounds up to 0.001. Text that starts with a letter stays,
    // as does a lone space, yet empty text and a lone "-" become zero. A number too large for a
    // double also prints as zero, and 40 decimals are cut to 15.
    const Case cases[] = {
        {L"12.5", 3, L"12.500"},   {L"word", 3, L"word"},   {L"12.5", -1, L"12.5"},  {L"", 2, L"0.00"},
        {L"-3", 0, L"-3"},         {L"+.5", 1, L"0.5"},     {L" ", 3, L" "},         {L"1e3", 1, L"1000.0"},
        {L"-", 2, L"0.00"},        {L"7.25abc", 1, L"7.2"}, {L"N12", 2, L"N12"},     {L"0.0005", 3, L"0.001"},
        {L"1e999", 2, L"0.00"},    {L"5", 40, L"5.000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCSVViewerDlg::FormatNumber(c.text, c.decimals), CString(c.shown))
            << CString(c.text).ToUtf8() << " @" << c.decimals;
}

TEST(CsvFields, LinesOfAFile)
{
    struct Case {
        std::string bytes;
        std::vector<const wchar_t*> lines;
    };
    // A final line break ends the last line and adds no empty one, so "a\nb\n" is two lines, but
    // "\n" alone is one empty line. The byte E9 by itself is not valid UTF-8 and is still read as
    // an accented e. The literal with the UTF-8 mark is written in two pieces because a hex escape
    // would otherwise take the following "a" as another digit.
    const Case cases[] = {
        {"", {}},
        {"a", {L"a"}},
        {"a\nb\n", {L"a", L"b"}},
        {"a\r\nb\r\n", {L"a", L"b"}},
        {"a\n\nb", {L"a", L"", L"b"}},
        {"\n", {L""}},
        {"caf\xe9\n", {L"caf\u00e9"}},
        // A sheet saved as UTF-8 in the office, with its mark or without.
        {"caf\xc3\xa9\n", {L"caf\u00e9"}},
        {"\xef\xbb\xbf" "a\r\nb\xc3\xbc\r\n", {L"a", L"b\u00fc"}},
    };
    for (const Case& c : cases) {
        const std::vector<CString> got = CCSVViewerDlg::SplitLines(c.bytes);
        ASSERT_EQ(got.size(), c.lines.size()) << c.bytes;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], CString(c.lines[i]));
    }
}

namespace {

// Gives the tests a project folder to put files in and a way to run the viewer modally. Files made
// here can be picked in the report's file chooser by their bare name.
struct CutSheetUi : kvtest::ProjectFrameTest {
    void TearDown() override { kv::draw::release_font_caches(); }
    fs::path File(const std::string& name, const std::string& bytes)
    {
        const fs::path p = project.dir / name;
        write_bytes(p, bytes);
        return p;
    }
    // Runs the viewer on the file; the handler sees it open.
    INT_PTR View(const fs::path& file, int fixedRows, int decimals, const std::function<void(CCSVViewerDlg&)>& look)
    {
        CCSVViewerDlg viewer;
        viewer.SetFile(W(file), L',', fixedRows, decimals);
        // The handler has to be registered before DoModal, which does not return until the dialog
        // has closed.
        session().on<CCSVViewerDlg>([&](WindowDriver& d) {
            look(viewer);
            // Ends the modal loop. A failed ASSERT inside look returns from look alone, so this
            // click is still reached.
            d.click(IDCANCEL);
        });
        return viewer.DoModal();
    }
};

// Marks a window and then its descendants, depth first, so that the next pump repaints the whole
// dialog before its picture is taken.
void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

}  // namespace

TEST_F(CutSheetUi, ViewerShowsRaggedLinesAsATable)
{
    // The second line has five fields and the header only three, so the widest line, not the
    // header, has to set the number of columns.
    const fs::path file = File("stakes.csv", "DESIGN,STAKED,CUT/FILL\r\n"
                                             "101,1101,0.250,12.5,edge\r\n"
                                             ",1102,-0.125\r\n"
                                             "\r\n"
                                             "103,,0.000\r\n");
    kv::screen::WindowSurfaces surfaces;
    CCSVViewerDlg viewer;
    viewer.SetFile(W(file), L',', 1, -1);
    // Name and title are checked before DoModal: SetFile alone provides them, without a window.
    EXPECT_EQ(viewer.GetFileName(), CString(L"stakes.csv"));
    EXPECT_EQ(viewer.GetTitle(), CString(L"Cut Sheet: stakes.csv"));
    session().on<CCSVViewerDlg>([&](WindowDriver& d) {
        CGridCtrl& grid = viewer.GetGrid();
        EXPECT_EQ(viewer.GetLineCount(), 5);
        EXPECT_EQ(viewer.GetColumnCount(), 5);
        ASSERT_EQ(grid.GetRowCount(), 5);
        ASSERT_EQ(grid.GetColumnCount(), 5);
        EXPECT_EQ(grid.GetFixedRowCount(), 1);
        EXPECT_FALSE(grid.IsEditable());
        EXPECT_EQ(grid.GetItemText(0, 2), CString(L"CUT/FILL"));  // no CR at the end
        // A row shorter than the table is padded with empty text, whereas a field that is present
        // but empty shows a space, as in cell (2, 0) below.
        EXPECT_EQ(grid.GetItemText(0, 3), CString());
        EXPECT_EQ(grid.GetItemText(1, 3), CString(L"12.5"));  // as written
        EXPECT_EQ(grid.GetItemText(2, 0), CString(L" "));
        EXPECT_EQ(grid.GetItemText(3, 0), CString());  // the blank line
        EXPECT_EQ(grid.GetItemText(4, 1), CString(L" "));
        for (int c = 0; c < 5; ++c)
            EXPECT_GT(grid.GetColumnWidth(c), 12);
        // The first pump lets pending messages finish; the second carries out the repaint just
        // requested, so the capture shows a settled window.
        session().pump();
        InvalidateAll(d.hwnd());
        session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/csv_viewer.png"));
        d.click(IDCANCEL);
    });
    EXPECT_EQ(viewer.DoModal(), IDCANCEL);
}

TEST_F(CutSheetUi, ViewerEdgeFiles)
{
    std::string longLine;
    for (int i = 0; i < 400; ++i)
        longLine += "123.4567,";
    // A null cell, with row and col at -1, means that only the table's size is checked.
    struct Case {
        const char* what;
        std::string bytes;
        int decimals;
        int rows, columns;
        int row, col;
        const wchar_t* cell;
    };
    // The over-long line holds 400 fields of 9 characters and stands between "H" and "end". If it
    // were broken up, the table would have more than three rows; its last field is at column 399.
    const Case cases[] = {
        {"empty file", "", -1, 0, 0, -1, -1, nullptr},
        {"one line: the header alone", "A,B", -1, 1, 2, 0, 1, L"B"},
        {"decimals 3", "H\n12.5,word\n", 3, 2, 2, 1, 0, L"12.500"},
        {"a word stays", "H\n12.5,word\n", 3, 2, 2, 1, 1, L"word"},
        {"an over-long line stays one row", "H\n" + longLine + "\nend\n", -1, 3, 400, 1, 399, L"123.4567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name serves each case, so a file must be replaced by the next one; View has
        // closed the viewer by then.
        const fs::path file = File("edge.csv", c.bytes);
        View(file, 1, c.decimals, [&](CCSVViewerDlg& v) {
            EXPECT_EQ(v.GetGrid().GetRowCount(), c.rows);
            EXPECT_EQ(v.GetGrid().GetColumnCount(), c.columns);
            if (c.cell) {
                EXPECT_EQ(v.GetGrid().GetItemText(c.row, c.col), CString(c.cell));
            }
        });
    }
}

TEST_F(CutSheetUi, AFileThatCannotBeOpenedIsToldAndTheViewerCloses)
{
    CCSVViewerDlg viewer;
    viewer.SetFile(W(project.dir / "gone.csv"), L',', 1, -1);
    CString title, text;
    session().on<CPrompt>([&](WindowDriver& p) {
        title = p.title();
        text = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    // No handler is registered for the viewer itself, so the IDCANCEL result comes from the viewer
    // closing on its own after the prompt.
    EXPECT_EQ(viewer.DoModal(), IDCANCEL);
    // The message is the resource string followed by the bare file name, without its folder, and a
    // closing quote.
    EXPECT_EQ(text, CString(CLoadStr(20827)) + L"gone.csv'");
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(CutSheetUi, ReportKindsAndTheirFiles)
{
    File("old.csv", "STATION,SIDE\n10+00,L\n");
    kv::screen::WindowSurfaces surfaces;
    CCutSheetRpt report;
    session().on<CCutSheetRpt>([&](WindowDriver& d) {
        EXPECT_EQ(report.GetTitle(), CString(CLoadStr(20932)));
        EXPECT_TRUE(d.is_checked(CCutSheetRpt::IDC_CS_POINT));
        EXPECT_EQ(report.GetReportType(), 1);
        session().pump();
        InvalidateAll(d.hwnd());
        session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/cut_sheet_report.png"));
        // The point report comes last on purpose: it leaves type 1 selected for the Create step
        // further down.
        const struct {
            int control, type;
        } kinds[] = {{CCutSheetRpt::IDC_CS_LINE, 2},
                     {CCutSheetRpt::IDC_CS_COMBINED, 3},
                     {CCutSheetRpt::IDC_CS_SLOPE, 12},
                     {CCutSheetRpt::IDC_CS_DELTA, 16},
                     {CCutSheetRpt::IDC_CS_POINT, 1}};
        for (const auto& k : kinds) {
            d.check(k.control);
            EXPECT_EQ(report.GetReportType(), k.type);
            // Checks that the choices exclude each other by looking at one other button: the point
            // button after choosing line, and the line button after any other choice.
            EXPECT_FALSE(d.is_checked(k.control == CCutSheetRpt::IDC_CS_LINE ? CCutSheetRpt::IDC_CS_POINT
                                                                             : CCutSheetRpt::IDC_CS_LINE));
        }
        // View: an existing file in the viewer, its header fixed.
        session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"old.csv");
            b.click(IDOK);
        });
        // Both handlers are queued before the click below, which opens the chooser and then the
        // viewer and comes back once they have closed.
        session().on<CCSVViewerDlg>([](WindowDriver& v) {
            // The report creates this viewer itself, so the test can reach it only through the
            // driver's window.
            auto* viewer = dynamic_cast<CCSVViewerDlg*>(v.wnd());
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->GetGrid().GetFixedRowCount(), 1);
            EXPECT_EQ(viewer->GetGrid().GetItemText(1, 0), CString(L"10+00"));
            v.click(IDCANCEL);
        });
        d.click(IDC_XG_EXTRA);
        ASSERT_TRUE(d.exists());

        // Create: the point report of the project's log, then shown.
        session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.type(IDC_FB_NAME, L"points.csv");
            b.click(IDOK);
        });
        session().on<CCSVViewerDlg>([](WindowDriver& v) {
            auto* viewer = dynamic_cast<CCSVViewerDlg*>(v.wnd());
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->GetGrid().GetItemText(0, 0), CString(L"DESIGN"));
            v.click(IDCANCEL);
        });
        d.click(IDOK);
        ASSERT_TRUE(d.exists());
        EXPECT_TRUE(fs::exists(project.dir / "points.csv"));
        // A cancelled chooser does nothing.
        session().on<CFileBrowseKV>([](WindowDriver& b) { b.click(IDCANCEL); });
        // No viewer handler is queued this time, since a cancelled chooser must not lead to a
        // viewer.
        d.click(IDOK);
        d.click(IDCANCEL);
    });
    EXPECT_EQ(report.DoModal(), IDCANCEL);
    // An empty queue proves that each expected dialog did appear and used up its handler.
    EXPECT_EQ(session().pending_handlers(), 0u);
}

// Linux keeps "OLD.csv" and "old.csv" apart: a new name that differs from an
// existing file only in letter case is saved without a question and leaves
// that file whole; only the file of exactly the chosen name is asked about
// and replaced.
TEST_F(CutSheetUi, ANameDifferingOnlyInCaseIsAnotherFile)
{
    const std::string kept = "STATION,SIDE\n10+00,L\n";
    File("old.csv", kept);
    CCutSheetRpt report;
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Queues the check of the viewer that follows a save. It is called anew before each OK click
    // because a handler serves one dialog.
    auto viewed = [this] {
        session().on<CCSVViewerDlg>([](WindowDriver& v) {
            auto* viewer = dynamic_cast<CCSVViewerDlg*>(v.wnd());
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->GetGrid().GetItemText(0, 0), CString(L"DESIGN"));
            v.click(IDCANCEL);
        });
    };
    int asked = 0;
    session().on<CCutSheetRpt>([&](WindowDriver& d) {
        // "Old" is typed without an extension and must be saved as Old.csv, a name that differs in
        // case from both old.csv and OLD.csv. No prompt handler is queued for these two saves.
        for (const wchar_t* name : {L"OLD.csv", L"Old"}) {
            session().on<CFileBrowseKV>([&, name](WindowDriver& b) {
                b.type(IDC_FB_NAME, name);
                b.click(IDOK);
            });
            viewed();
            d.click(IDOK);
            ASSERT_TRUE(d.exists());
        }
        EXPECT_EQ(read(project.dir / "old.csv"), kept);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the file begins with DESIGN.
        EXPECT_EQ(read(project.dir / "OLD.csv").rfind("DESIGN", 0), 0u);
        EXPECT_EQ(read(project.dir / "Old.csv").rfind("DESIGN", 0), 0u);

        // The same name exactly: asked, and replaced on yes.
        session().on<CFileBrowseKV>([&](WindowDriver& b) {
            b.type(IDC_FB_NAME, L"old.csv");
            // Registered only once the exact name is typed, so it cannot answer a question raised
            // by the two earlier saves.
            session().on<CPrompt>([&](WindowDriver& box) {
                ++asked;
                EXPECT_EQ(box.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(28540)));
                box.click(IDOK);
            });
            b.click(IDOK);
        });
        viewed();
        d.click(IDOK);
        ASSERT_TRUE(d.exists());
        d.click(IDCANCEL);
    });
    EXPECT_EQ(report.DoModal(), IDCANCEL);
    EXPECT_EQ(session().pending_handlers(), 0u);
    // One question in total: the exact name is asked about once, the other two names not at all.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(read(project.dir / "old.csv").rfind("DESIGN", 0), 0u);
    // Three files, and nothing half-written left beside them.
    std::set<std::string> names;
    // Names are compared in lower case and by prefix, so a leftover such as "old.csv.tmp" would be
    // collected too and make the set differ from the three expected names.
    for (const auto& e : fs::directory_iterator(project.dir)) {
        std::string lower = e.path().filename().string();
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.rfind("old.csv", 0) == 0)
            names.insert(e.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"OLD.csv", "Old.csv", "old.csv"}));
}
