// Point patterns: the pattern file read, written and read again, hostile
// files, where offsets land, and the pattern dialog and tool bar as the
// surveyor uses them, with their pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../../support/RefusedEntry.h"
#include "../core/ExchangeProject.h"
#include "../mainframe/ProjectFrame.h"
#include "app/figures/Pattern.h"
#include "app/figures/PatternDlg.h"
#include "app/figures/PatternToolbar.h"
#include "app/figures/ScrollBarStyle.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "draw/Canvas.h"
#include "kits/KitsDriver.h"
#include "model/CgPoint.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

namespace fs = std::filesystem;
using kv::ui::test::WindowDriver;
using kvtest::read_bytes;
using kvtest::W;
using kvtest::write_bytes;

namespace {

// Makes a directory of its own when constructed and removes it with all it holds when destroyed. A
// test can therefore count the files in it, or rely on a name being absent, without meeting what
// another test left behind.
struct TempDir {
    TempDir()
    {
        // mkdtemp writes the unique name over the six X characters, so the template has to be a
        // writable array and not a pointer to a literal. The assignment to path copies the text
        // before the array goes out of scope.
        char tmpl[] = "/tmp/kvpatternXXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir()
    {
        // The overload that takes an error code reports a failed removal through ec instead of
        // throwing; an exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// A bare coordinate pair in which the tables below state what they feed in or expect, free of the
// completeness flags a Pattern carries.
struct Offset {
    double x, y;
};

// Copies the list from head to tail, so a comparison by index also checks the order. An incomplete
// entry is reported as a failure but still copied. EXPECT is used because ASSERT returns without a
// value and would not compile in a function that returns a vector.
std::vector<Offset> Offsets(const PatternList& p)
{
    std::vector<Offset> out;
    // GetNext hands back the entry at pos and moves pos on; pos turns null after the last entry,
    // which ends the loop, and is null at once for an empty list.
    for (POSITION pos = p.GetHeadPosition(); pos;) {
        const Pattern* o = p.GetNext(pos);
        EXPECT_TRUE(o->IsComplete());
        out.push_back({o->x, o->y});
    }
    return out;
}

}  // namespace

TEST(PatternFile, ReadsEachSeparatorAndSkipsWhatIsNoOffset)
{
    // 5000 blanks exceed the 4096 bytes kept of a line. After "1,2" they cut off nothing of value,
    // so that offset is read; before "3,4" they fill the whole kept part, so that line yields
    // nothing. The "5,6" after them shows that the rest of a long line is skipped and not read as
    // a new line.
    const std::string longBlanks(5000, ' ');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Offset> expected;
    };
    // The first line is dropped whatever it says, which is why several cases begin with a plain
    // "v". The case with a NUL byte passes an explicit length, since a string built from the bare
    // literal would stop at that byte; the 14 bytes also take in the literal's own terminator
    // after the last line end. 1e400 is beyond the range of a double.
    const Case cases[] = {
        {"comma", "Point pattern version=1\n1.5,2.25\n", {{1.5, 2.25}}},
        {"blank", "Point pattern version=1\n1.5 2.25\n", {{1.5, 2.25}}},
        {"comma and blank", "Point pattern version=1\n1.5, 2.25\n", {{1.5, 2.25}}},
        {"tab and signs", "Point pattern version=1\n-1.5\t+2\n", {{-1.5, 2.0}}},
        {"CRLF lines", "Point pattern version=1\r\n1,2\r\n-3.5,4\r\n", {{1, 2}, {-3.5, 4}}},
        {"no line end at the end", "Point pattern version=1\n1,2\n3,4", {{1, 2}, {3, 4}}},
        {"only the version line", "Point pattern version=1\n", {}},
        {"empty file", "", {}},
        {"an offset on line 1 is taken for the version line", "1,2\n3,4\n", {{3, 4}}},
        {"one number, words, empty lines", "v\n1.5\n\nx,y\n1.5,abc\n7,8\n", {{7, 8}}},
        {"more after the second number", "v\n1,2,3 four\n", {{1, 2}}},
        {"infinities, NaN and overflow are no offsets", "v\ninf,1\n1,nan\n1e400,2\n5,6\n", {{5, 6}}},
        {"a NUL byte ends nothing but its line's reading", std::string("v\n1,\0 2\n9,10\n", 14), {{9, 10}}},
        {"an over-long line keeps its first 4096 bytes", "v\n1,2" + longBlanks + "\n" + longBlanks + "3,4\n5,6\n",
         {{1, 2}, {5, 6}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir.path / "p.pattern";
        write_bytes(file, c.bytes);
        PatternList pattern;
        pattern.Append(99, 99, 1);  // emptied before reading
        // The result 1 tells that the file could be opened, not that it held an offset: the empty
        // file gives 1 as well.
        ASSERT_EQ(pattern::ReadPatternFile(W(file), pattern), 1);
        const std::vector<Offset> got = Offsets(pattern);
        // The sizes must agree before the loop, which indexes the expected offsets by the count
        // that was read.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].x, c.expected[i].x) << i;
            EXPECT_DOUBLE_EQ(got[i].y, c.expected[i].y) << i;
        }
    }
}

TEST(PatternFile, AFileThatCannotBeOpenedLeavesTheListEmpty)
{
    TempDir dir;
    PatternList pattern;
    pattern.Append(1, 2, 1);
    EXPECT_EQ(pattern::ReadPatternFile(W(dir.path / "missing.pattern"), pattern), 0);
    EXPECT_TRUE(pattern.IsEmpty());
    // The failed read above has emptied the list, so it is filled again; otherwise the second
    // check for emptiness would pass whatever the read did.
    pattern.Append(1, 2, 1);
    EXPECT_EQ(pattern::ReadPatternFile(W(dir.path), pattern), 0);  // a folder
    EXPECT_TRUE(pattern.IsEmpty());
}

TEST(PatternFile, WrittenReadAndCompared)
{
    TempDir dir;
    PatternList pattern;
    pattern.Append(0.12345, -2.0, 1);
    // Append with 0 adds an entry that counts as incomplete. Setting hasX alone gives it an X but
    // no Y, so it must not reach the file, although its stored Y of 0.0 would look like a valid
    // number there.
    pattern.Append(10.0, 0.0, 0)->hasX = 1;  // Y never entered
    // These values fix the rounding to three decimals: -1234.5678 becomes -1234.568 and 0.0005
    // goes up to 0.001.
    pattern.Append(-1234.5678, 0.0005, 1);
    // -0.0004 rounds to zero but keeps its sign, so the file says -0.000.
    pattern.Append(1e6, -0.0004, 1);
    const fs::path file = dir.path / "grid.pattern";
    ASSERT_EQ(pattern::WritePatternFile(W(file), pattern), 1);
    EXPECT_EQ(read_bytes(file), "Point pattern version=1\n"
                                "0.123,-2.000\n"
                                "-1234.568,0.001\n"
                                "1000000.000,-0.000\n");
    // The incomplete offset stays in the list.
    EXPECT_EQ(pattern.GetCount(), 4);
    EXPECT_EQ(pattern.CountComplete(), 3);

    PatternList back;
    ASSERT_EQ(pattern::ReadPatternFile(W(file), back), 1);
    const std::vector<Offset> got = Offsets(back);
    // What comes back is the rounded value, 0.123 and not 0.12345. The negative zero that is read
    // compares equal to 0.0 here.
    const std::vector<Offset> expected = {{0.123, -2.0}, {-1234.568, 0.001}, {1e6, 0.0}};
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12);
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-12);
    }
    // Written again, the same bytes: nothing drifts.
    ASSERT_EQ(pattern::WritePatternFile(W(dir.path / "again.pattern"), back), 1);
    // Comparing bytes is stricter than comparing numbers: the sign in -0.000 has to survive the
    // reading and the second writing too.
    EXPECT_EQ(read_bytes(dir.path / "again.pattern"), read_bytes(file));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
    // A name differing only in letter case is another file: the first one
    // is left as it was.
    PatternList one;
    one.Append(1.0, 2.0, 1);
    // This needs a file system that tells letter case apart. It comes after the count of two files
    // above because it adds a third.
    ASSERT_EQ(pattern::WritePatternFile(W(dir.path / "GRID.pattern"), one), 1);
    EXPECT_EQ(read_bytes(dir.path / "GRID.pattern"), "Point pattern version=1\n1.000,2.000\n");
    EXPECT_EQ(read_bytes(file), read_bytes(dir.path / "again.pattern"));
}

TEST(PatternFile, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept)
{
    TempDir dir;
    PatternList pattern;
    pattern.Append(1, 2, 1);
    // The parent folder does not exist, so the write has to report 0.
    EXPECT_EQ(pattern::WritePatternFile(W(dir.path / "no such folder" / "p.pattern"), pattern), 0);
    // A folder already holds the target name. The write must fail and leave that folder in place,
    // not remove it to make room.
    fs::create_directories(dir.path / "taken.pattern");
    EXPECT_EQ(pattern::WritePatternFile(W(dir.path / "taken.pattern"), pattern), 0);
    EXPECT_TRUE(fs::is_directory(dir.path / "taken.pattern"));
}

// The expected values follow e = 100 + x cos r + y sin r and n = 200 + y cos r - x sin r, with X
// pointing east and Y north at rotation zero. For (2, 3) turned by pi, the cosine is -1 and the
// sine 0, which gives 98 and 197.
TEST(PatternPlacement, RotationTurnsThePatternClockwise)
{
    // PlaceOffset takes radians, whereas the tool bar's rotation field is filled in degrees.
    const double r90 = M_PI / 2;
    struct Case {
        double x, y, rotation, e, n;
    };
    // The sine and cosine of 45 degrees: an offset of 1 to the north, turned by that angle, moves
    // equally far east and north.
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {1, 0, 0, 101, 200},     {0, 1, 0, 100, 201},        {1, 0, r90, 100, 199},
        {0, 1, r90, 101, 200},   {2, 3, M_PI, 98, 197},      {0, 1, M_PI / 4, 100 + h, 200 + h},
        {1, 0, -r90, 100, 201},  {0, 0, 1.234, 100, 200},
    };
    for (const Case& c : cases) {
        double e = 0, n = 0;
        pattern::PlaceOffset(c.x, c.y, 100.0, 200.0, c.rotation, e, n);
        EXPECT_NEAR(e, c.e, 1e-9) << c.x << "," << c.y << " @" << c.rotation;
        EXPECT_NEAR(n, c.n, 1e-9) << c.x << "," << c.y << " @" << c.rotation;
    }
}

// u is the largest absolute X and v the largest absolute Y: (1, -5) and (-3, 2) give 3 and 5. An
// axis whose largest value is zero borrows the other one, so (3, 0) and (-4, 0) give 4 and 4. With
// nothing but zeros, or no offset, both are 1, so the preview never has an axis of no length.
TEST(PatternPreview, ExtentsOfTheAxes)
{
    struct Case {
        std::vector<Offset> offsets;
        double u, v;
    };
    const Case cases[] = {
        {{}, 1, 1},
        {{{0, 0}, {0, 0}}, 1, 1},
        {{{3, 0}, {-4, 0}}, 4, 4},
        {{{0, 2}}, 2, 2},
        {{{1, -5}, {-3, 2}}, 3, 5},
    };
    for (const Case& c : cases) {
        PatternList p;
        for (const Offset& o : c.offsets)
            p.Append(o.x, o.y, 1);
        // Were this entry counted, both extents would be 100 in every case.
        p.Append(100, 100, 0);  // incomplete offsets are not drawn
        double u = 0, v = 0;
        CPatternDlg::PreviewExtents(p, u, v);
        EXPECT_DOUBLE_EQ(u, c.u);
        EXPECT_DOUBLE_EQ(v, c.v);
    }
}

namespace {

// A project frame with one stored point that can serve as a pattern's origin, plus access to the
// tool bar and to pattern files in the project folder, which is where the file chooser finds and
// saves them.
struct PatternUi : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so without this
        // check the code would go on to use a project that may not be ready.
        if (HasFatalFailure())
            return;
        // The numbers are northing 5000, easting 2000 and elevation 12.5, in that order. The
        // placing test below depends on all three.
        ASSERT_EQ(project.store_point(L"100", 5000.0, 2000.0, 12.5, L"IP"), 1);
    }
    void TearDown() override { kv::draw::release_font_caches(); }
    // Gives null when the frame has no such bar or the bar is of another type, so callers check it
    // before use.
    CPatternToolbar* Bar() { return dynamic_cast<CPatternToolbar*>(frame()->GetBar(CMainFrame::BarPattern)); }
    fs::path PatternFile(const std::string& name, const std::string& bytes)
    {
        const fs::path file = project.dir / name;
        write_bytes(file, bytes);
        return file;
    }
};

// The preview segment's lines: each a pair of end points.
std::vector<std::vector<nvgraphics::Point3>> AxisLines(CNDCControl& preview)
{
    // The preview's drawing is kept in the default graphics database below the control's segment
    // key. Callers rely on the order of the lines, X axis first and Y axis second, and on point 1
    // of each being the far end.
    std::vector<std::vector<nvgraphics::Point3>> lines;
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    for (nvgraphics::Key sub : db.Subsegments(preview.GetSegmentKey()))
        if (db.NameOf(sub) == "axis")
            for (const auto& g : db.GeometryOf(sub))
                lines.push_back(g.points);
    return lines;
}

// Invalidating a parent does not invalidate its child windows, so this goes down the tree. Without
// it a captured picture could show controls that were not painted again.
void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

// Adds up the geometry in the "pattern" subsegments. The tests expect one item for each complete
// offset, so this number tells which rows the preview accepts.
int MarkerCount(CNDCControl& preview)
{
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    int n = 0;
    for (nvgraphics::Key sub : db.Subsegments(preview.GetSegmentKey()))
        if (db.NameOf(sub) == "pattern")
            n += static_cast<int>(db.GeometryOf(sub).size());
    return n;
}

}  // namespace

TEST_F(PatternUi, DialogEditsSavesAndAsksBeforeLosingEdits)
{
    kv::screen::WindowSurfaces surfaces;
    CPatternDlg dlg;
    // The handler is registered before DoModal because that call returns only once the dialog is
    // closed; all the steps in here run while it is open. A failing ASSERT leaves just this
    // lambda, not the test.
    session().on<CPatternDlg>([&](WindowDriver& d) {
        EXPECT_EQ(dlg.GetTitle(), CString(CLoadStr(15043)));
        CGridCtrl& grid = dlg.GetGrid();
        ASSERT_EQ(grid.GetRowCount(), 2);  // header and the empty row
        EXPECT_EQ(grid.GetItemText(0, 0), CString(L"X"));
        EXPECT_EQ(grid.GetItemText(0, 1), CString(L"Y"));
        // An empty pattern shows axes 1.05 long.
        auto axes = AxisLines(dlg.GetPreview());
        ASSERT_EQ(axes.size(), 2u);
        EXPECT_FLOAT_EQ(axes[0][1].x, 1.05f);
        EXPECT_FLOAT_EQ(axes[1][1].y, 1.05f);

        // X then Y in the empty row: one new empty row after Y.
        kv::kits::test::edit_cell(session(), grid, 1, 0, L"3");
        // X alone does not complete the row, so there are still the header and one row.
        EXPECT_EQ(grid.GetRowCount(), 2);
        kv::kits::test::edit_cell(session(), grid, 1, 1, L"4");
        EXPECT_EQ(grid.GetRowCount(), 3);
        // Y then X: the new row comes after X.
        kv::kits::test::edit_cell(session(), grid, 2, 1, L"-2");
        EXPECT_EQ(grid.GetRowCount(), 3);
        kv::kits::test::edit_cell(session(), grid, 2, 0, L"1.5");
        EXPECT_EQ(grid.GetRowCount(), 4);
        // A half-entered offset stays out of the file.
        kv::kits::test::edit_cell(session(), grid, 3, 0, L"9");
        // Two complete offsets and the one with X alone. The half-entered row is part of the
        // pattern in memory, though neither drawn nor saved.
        EXPECT_EQ(dlg.GetPattern().GetCount(), 3);
        EXPECT_EQ(dlg.IsModified(), 1);
        EXPECT_EQ(MarkerCount(dlg.GetPreview()), 2);
        axes = AxisLines(dlg.GetPreview());
        ASSERT_EQ(axes.size(), 2u);
        // The largest complete X is 3 and the largest absolute Y is 4, so the axes end at 3.15 and
        // 4.2. The half-entered 9 must not stretch the X axis.
        EXPECT_FLOAT_EQ(axes[0][1].x, 3.0f * 1.05f);
        EXPECT_FLOAT_EQ(axes[1][1].y, 4.0f * 1.05f);

        // The first pump lets the edits settle and the second one carries out the repainting just
        // asked for; only then is the picture taken.
        session().pump();
        InvalidateAll(d.hwnd());
        session().pump();
        EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(d.hwnd()).view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/pattern_dialog.png"));

        // Cancel asks; No keeps the dialog and the edit.
        CString asked;
        // The prompt opens and closes within the click below, so its handler has to be waiting
        // beforehand.
        session().on<CPrompt>([&](WindowDriver& p) {
            asked = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(IDCANCEL);
        EXPECT_EQ(asked, CString(CLoadStr(15046)));
        ASSERT_TRUE(d.exists());

        // Save under a typed name.
        session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.type(IDC_FB_NAME, L"square.pattern");
            b.click(IDOK);
        });
        d.click(IDC_XG_EXTRA);
        EXPECT_EQ(dlg.IsModified(), 0);
        // The row holding only 9 is left out without stopping the save.
        EXPECT_EQ(read_bytes(project.dir / "square.pattern"), "Point pattern version=1\n3.000,4.000\n1.500,-2.000\n");

        // Deleting the first row changes the pattern again.
        grid.SetSelectedRange(1, 0, 1, 1);
        // Grid row 0 is the header, so the selected row 1 is the pattern's first offset. What
        // remains is (1.5, -2) and the half-entered row, with the former second offset now at
        // index 0.
        d.click(CPatternDlg::IDC_PD_DELETE);
        EXPECT_EQ(dlg.GetPattern().GetCount(), 2);
        ASSERT_NE(dlg.GetPattern().At(0), nullptr);
        EXPECT_DOUBLE_EQ(dlg.GetPattern().At(0)->x, 1.5);
        EXPECT_EQ(dlg.IsModified(), 1);
        // OK is the answer that gives up the edits, so this time the dialog closes.
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Zero shows that each registered handler met its window. Without this check a dialog or
    // prompt that never appeared would leave the expectations inside its handler untested, and the
    // test would still pass.
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(PatternUi, OpeningAFileReplacesThePatternAndClearsTheMark)
{
    // Written before the dialog opens, so that the chooser has a row to select.
    PatternFile("one.pattern", "Point pattern version=1\n1,1\n-1,1\n");
    CPatternDlg dlg;
    session().on<CPatternDlg>([&](WindowDriver& d) {
        kv::kits::test::edit_cell(session(), dlg.GetGrid(), 1, 0, L"5");
        EXPECT_EQ(dlg.IsModified(), 1);
        // A cancelled chooser changes nothing.
        session().on<CFileBrowseKV>([](WindowDriver& b) { b.click(IDCANCEL); });
        // IDOK is the button that opens a file here; it does not close the dialog, as the later
        // check that the window exists confirms.
        d.click(IDOK);
        EXPECT_EQ(dlg.IsModified(), 1);
        EXPECT_EQ(dlg.GetPattern().GetCount(), 1);
        session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.select_row(IDC_FB_LIST, L"one.pattern");
            b.click(IDOK);
        });
        d.click(IDOK);
        ASSERT_TRUE(d.exists());
        EXPECT_EQ(dlg.IsModified(), 0);
        EXPECT_EQ(dlg.GetPattern().GetCount(), 2);
        // The header, the two offsets read and the empty row for the next entry.
        EXPECT_EQ(dlg.GetGrid().GetRowCount(), 4);
        EXPECT_EQ(MarkerCount(dlg.GetPreview()), 2);
        d.click(IDCANCEL);  // nothing changed: no question
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

TEST_F(PatternUi, ToolBarPlacesAndStoresConsecutivePoints)
{
    const fs::path file = PatternFile("l.pattern", "Point pattern version=1\n1,0\n0,1\n2,2\n");
    CSetupManager* setup = app().GetSetupManager();
    ASSERT_NE(setup, nullptr);
    // Occupies 501 in advance: numbering from 500 has to step over it and must not overwrite this
    // point.
    ASSERT_EQ(project.store_point(L"501", 1.0, 1.0, 0.0), 1);
    setup->SetNextPointId(L"500");

    kv::screen::WindowSurfaces surfaces;
    frame()->ShowPatternToolbar(1, W(file));
    session().pump();
    CPatternToolbar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 17);
    EXPECT_EQ(bar->GetPattern().GetCount(), 3);
    WindowDriver d = session().window(bar);
    // The idle update is run by hand so that the buttons' enabled state is current when checked.
    // Store stays disabled as long as there is no origin.
    frame()->OnIdleUpdateCmdUI();
    session().pump();
    EXPECT_TRUE(::IsWindowVisible(bar->m_hWnd));
    EXPECT_TRUE(d.is_visible(CPatternToolbar::IDC_PT_ORIGIN));
    EXPECT_TRUE(d.is_enabled(CPatternToolbar::IDC_PT_ORIGIN));
    EXPECT_FALSE(d.is_enabled(CPatternToolbar::IDC_PT_STORE));

    // An unknown origin is told and not taken.
    session().on_message_box(IDOK, L"nope");
    // Typing alone does not look the point up. Moving on to the rotation field does, and that is
    // when the message appears.
    d.type(CPatternToolbar::IDC_PT_ORIGIN, L"nope");
    d.click(CPatternToolbar::IDC_PT_ROTATION);
    session().pump();
    EXPECT_EQ(session().message_boxes().size(), 1u);
    EXPECT_EQ(bar->GetOrigin(), nullptr);
    // The focus is back in the origin field, the name there to correct.
    EXPECT_EQ(d.focus_id(), CPatternToolbar::IDC_PT_ORIGIN);
    EXPECT_EQ(d.text(CPatternToolbar::IDC_PT_ORIGIN), CString(L"nope"));

    // Each entry is taken when its field is left: going to the rotation takes the origin, and the
    // click back on the origin takes the 90.
    d.type(CPatternToolbar::IDC_PT_ORIGIN, L"100");
    d.type(CPatternToolbar::IDC_PT_ROTATION, L"90");
    d.click(CPatternToolbar::IDC_PT_ORIGIN);
    session().pump();
    ASSERT_NE(bar->GetOrigin(), nullptr);
    EXPECT_DOUBLE_EQ(bar->GetRotation(), 90.0);
    frame()->OnIdleUpdateCmdUI();
    session().pump();

    // A rotation that does not read is refused however it is left: told
    // once, the text and the focus stay, and Store places nothing by it.
    const struct {
        const char* name;
        // The ways to leave the field are kept as functions so that the same refusal is checked
        // for each. Tapping Store matters most, since it would otherwise act on the field it
        // leaves.
        std::function<void(WindowDriver&)> leave;
    } ways[] = {
        {"a tap on the origin", [](WindowDriver& w) { w.click(CPatternToolbar::IDC_PT_ORIGIN); }},
        {"a tap on Store", [](WindowDriver& w) { w.click(CPatternToolbar::IDC_PT_STORE); }},
        {"Enter", [](WindowDriver& w) { w.press(VK_RETURN); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        kvtest::ExpectRefused(session(), d, CPatternToolbar::IDC_PT_ROTATION, L"9o", [&] {
            way.leave(d);
        });
        // 500 is the next free name, so it would be the first point to appear if anything had been
        // stored.
        EXPECT_EQ(project.store()->FindPoint(L"500"), nullptr) << "nothing stored";
    }
    // The refused text stays in the field, so a readable rotation has to be entered again before
    // the picture and the storing.
    d.type(CPatternToolbar::IDC_PT_ROTATION, L"90");
    d.click(CPatternToolbar::IDC_PT_ORIGIN);
    session().pump();
    frame()->OnIdleUpdateCmdUI();
    session().pump();

    InvalidateAll(bar->m_hWnd);
    session().pump();
    EXPECT_TRUE(kvtest::matches_reference(surfaces.capture(bar->m_hWnd).view(),
                                          std::string(KV_TEST_DATA_DIR) + "/pictures/pattern_toolbar.png"));

    // Called directly and not through the button, to get the number of points stored.
    EXPECT_EQ(bar->StorePoints(), 3);
    CSvPnts* store = project.store();
    struct Expect {
        const wchar_t* id;
        double e, n;
    };
    // Rotation 90: (1, 0) -> (E, N - 1); (0, 1) -> (E + 1, N); 501 is taken.
    const Expect expected[] = {{L"500", 2000.0, 4999.0}, {L"502", 2001.0, 5000.0}, {L"503", 2002.0, 4998.0}};
    // The third offset (2, 2) lands at easting 2000 + 2 and northing 5000 - 2. Offsets carry no
    // height, so each point takes the origin's elevation of 12.5.
    for (const Expect& x : expected) {
        Pnt p;
        ASSERT_EQ(store->ReadPoint(&p, x.id), 1) << CString(x.id).ToUtf8();
        EXPECT_NEAR(p.easting, x.e, 1e-9);
        EXPECT_NEAR(p.northing, x.n, 1e-9);
        EXPECT_DOUBLE_EQ(p.elevation, 12.5);
        EXPECT_EQ(p.GetDesc(), CString(CLoadStr(15048)));
    }
    EXPECT_EQ(setup->GetNextPointId(), CString(L"504"));

    // Escape closes the tool bar and its sketch.
    d.press(VK_ESCAPE);
    session().pump();
    EXPECT_NE(frame()->GetUIMode(), 17);
}

// The kinds have the values of the Win32 scroll bar constants: 0 is horizontal, 1 vertical, 3
// both, and 2, a separate scroll bar control, is refused. The calls build on one another, each
// starting from the styles the one before left.
TEST(ScrollBarStyle, KindsAndShowing)
{
    // Declared before the window object so that it is destroyed after it.
    kv::ui::test::Session session;
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, L"STATIC", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    const HWND h = wnd.m_hWnd;
    EXPECT_EQ(ShowScrollBarStyle(h, 1, 1), 1);
    EXPECT_NE(::GetWindowLong(h, GWL_STYLE) & WS_VSCROLL, 0);
    EXPECT_EQ(::GetWindowLong(h, GWL_STYLE) & WS_HSCROLL, 0);
    EXPECT_EQ(ShowScrollBarStyle(h, 3, 1), 1);
    EXPECT_NE(::GetWindowLong(h, GWL_STYLE) & WS_HSCROLL, 0);
    // Hiding one bar must clear its own style bit and leave the vertical one, set earlier,
    // untouched.
    EXPECT_EQ(ShowScrollBarStyle(h, 0, 0), 1);
    EXPECT_EQ(::GetWindowLong(h, GWL_STYLE) & WS_HSCROLL, 0);
    EXPECT_NE(::GetWindowLong(h, GWL_STYLE) & WS_VSCROLL, 0);
    ::SetLastError(0);
    // The last error was set to 0 just before, so the code read next must have been set by this
    // call.
    EXPECT_EQ(ShowScrollBarStyle(h, 2, 1), 0);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    wnd.DestroyWindow();
}

// A cell that does not read as a distance (a decimal comma, a unit between
// digits, letters) is refused with a word and keeps what was typed; the
// offset is not drawn, Save writes nothing while it is there, and once
// corrected the offset is the value typed.
TEST_F(PatternUi, ARefusedCellIsNeverUsed)
{
    CPatternDlg dlg;
    session().on<CPatternDlg>([&](WindowDriver& d) {
        CGridCtrl& grid = dlg.GetGrid();
        // Y is entered first, so from here on X alone decides whether the offset is complete.
        kv::kits::test::edit_cell(session(), grid, 1, 1, L"2");
        for (const wchar_t* typed : {L"1,5", L"1m5", L"one"}) {
            SCOPED_TRACE(CString(typed).ToUtf8());
            CString told;
            session().on<CPrompt>([&](WindowDriver& p) {
                told = p.text(IDC_PROMPT_MESSAGE);
                p.click(IDCANCEL);
            });
            kv::kits::test::edit_cell(session(), grid, 1, 0, typed);
            // Find gives -1 when the text is absent, so this requires the message to quote what
            // was typed.
            EXPECT_GE(told.Find(typed), 0) << told.ToUtf8();
            EXPECT_EQ(grid.GetItemText(1, 0), CString(typed));
            ASSERT_NE(dlg.GetPattern().At(0), nullptr);
            EXPECT_EQ(dlg.GetPattern().At(0)->IsComplete(), 0);
            EXPECT_EQ(MarkerCount(dlg.GetPreview()), 0);
            // Save refuses, naming the cell; no file is asked for.
            CString still;
            // The earlier handler was used up by the edit, so Save's own prompt needs a new one.
            // No file chooser handler is registered, as none should open.
            session().on<CPrompt>([&](WindowDriver& p) {
                still = p.text(IDC_PROMPT_MESSAGE);
                p.click(IDCANCEL);
            });
            d.click(IDC_XG_EXTRA);
            EXPECT_GE(still.Find(typed), 0) << still.ToUtf8();
            EXPECT_EQ(session().pending_handlers(), 0u);
        }
        kv::kits::test::edit_cell(session(), grid, 1, 0, L"1.5");
        EXPECT_EQ(dlg.GetPattern().At(0)->IsComplete(), 1);
        EXPECT_DOUBLE_EQ(dlg.GetPattern().At(0)->x, 1.5);
        // The marker appears as soon as the cell reads as a distance, with no need to enter Y
        // again.
        EXPECT_EQ(MarkerCount(dlg.GetPreview()), 1);
        session().on<CFileBrowseKV>([](WindowDriver& b) {
            b.type(IDC_FB_NAME, L"fixed.pattern");
            b.click(IDOK);
        });
        d.click(IDC_XG_EXTRA);
        EXPECT_EQ(read_bytes(project.dir / "fixed.pattern"), "Point pattern version=1\n1.500,2.000\n");
        // The save has cleared the mark for unsaved changes, so closing needs no answer to a
        // question.
        d.click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(session().pending_handlers(), 0u);
}
