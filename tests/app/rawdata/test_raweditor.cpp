// The raw-data editor loads the project's log: every line in file order in
// its list, the last one selected and shown above it.
#include <filesystem>
#include <functional>

#include "../core/StartedApp.h"
#include "../../nvtools/support/TempDir.h"
#include "../../support/PictureReference.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"
#include "app/rawdata/RawToolbar.h"
#include "app/rawdata/TDSRaw.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;

namespace {

// The literals passed here are UTF-8 or plain ASCII; the app's calls take CString, so paths and
// expected texts built as std::string go through this.
CString W(const std::string& s) { return CString::FromUtf8(s); }

// A started program with a folder of its own for the log. Members are destroyed in reverse order,
// so the temporary folder goes first, then the program, then its folder, and the font caches last.
struct RawEditor : ::testing::Test {
    // run is built from folder, which works because folder is declared before it.
    RawEditor() : run(folder)
    {
        // Messages queued while the program started are taken off without being dispatched, so the
        // first dialog's loop does not begin with them.
        MSG m;
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // The body of a destructor runs before any member is destroyed: the program is still there to
    // be told, and it stops naming a log in dir before that folder is removed.
    ~RawEditor() override { run.app->GetRawFile()->SetFileName(CString()); }
    // A handler still pending means that a dialog or prompt the test expected never opened.
    // Checked here, this fails the test even if nothing else noticed.
    void TearDown() override { EXPECT_EQ(run.session.pending_handlers(), 0u); }

    // Let go last, once the program is gone: the fonts its painting cached.
    struct FontCaches {
        ~FontCaches() { kv::draw::release_font_caches(); }
    } fonts;
    kvtest::ProgramFolder folder;
    kvtest::StartedApp run;
    TempDir dir;
};

TEST_F(RawEditor, LoadShowsEveryLineAndTheLastOneSelected)
{
    // This is the program's own log object, the one the editor reads, so what is set on it
    // outlasts the editor.
    CTDSRaw* raw = run.app->GetRawFile();
    raw->SetFileName(W(dir.file("Job1.rae")));
    raw->SetEnciphered(1);
    // The last text is exactly eight characters and ends in "~", the character that fills short
    // enciphered blocks. Reading must strip the fill of the shorter records and still give this
    // one back whole.
    const std::vector<CString> logged = {L"JB,NMJob1,DT09-03-2014,TM14:05:09", L"--", L"SP,PN1,N 1.0,E 2.0,EL3.0,--CP",
                                         L"--last ~"};
    for (const CString& line : logged)
        raw->WriteLine(line);

    CRawToolbar editor;
    // Lines read before (or without) a window count as well.
    editor.AddLine(L"x\r\n");
    // The line end is taken off as the line is added: "x\r\n" is kept as "x".
    EXPECT_EQ(editor.GetLine(0), CString(L"x"));
    // The handler has to be registered before DoModal, which returns only once the dialog has
    // closed; everything inside it runs while the dialog is open.
    run.session.on<CRawToolbar>([&](WindowDriver& d) {
        editor.LoadLines();
        // Four, not five: the "x" added before the window opened does not survive the load.
        ASSERT_EQ(editor.GetLineCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(editor.GetLine(i), logged[static_cast<size_t>(i)]) << i;
        // An index one past the end gives an empty string.
        EXPECT_TRUE(editor.GetLine(4).IsEmpty());
        EXPECT_EQ(d.text(IDC_RAWEDITOR_LINE), CString(L"--last ~"));
        auto* grid = static_cast<CGridCtrl*>(CWnd::FromHandle(d.item(IDC_RAWEDITOR_LIST)));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetRowCount(), 4);
        EXPECT_EQ(grid->GetItemText(2, 0), logged[2]);
        // Rows count from 0, so the last of four lines is row 3.
        EXPECT_EQ(grid->GetSelectedCellRange().GetMinRow(), 3);

        // A tap on another line shows it.
        grid->SetSelectedRange(2, 0, 2, 0, TRUE);
        // The selection was set by code, so the click notice a tap would bring is sent to the
        // dialog by hand; its handler then shows the selected line.
        NMHDR hdr{grid->GetSafeHwnd(), static_cast<UINT_PTR>(IDC_RAWEDITOR_LIST), NM_CLICK};
        ::SendMessage(d.hwnd(), WM_NOTIFY, IDC_RAWEDITOR_LIST, reinterpret_cast<LPARAM>(&hdr));
        EXPECT_EQ(d.text(IDC_RAWEDITOR_LINE), logged[2]);
        // Ends the modal loop, so that DoModal below returns.
        d.click(IDCANCEL);
    });
    editor.DoModal();
    // Closing the dialog empties the editor's lines, though the object itself lives on.
    EXPECT_EQ(editor.GetLineCount(), 0);
    // The flag sits on the program's log object, not on the editor, so it is put back here.
    raw->SetEnciphered(0);
}


// Rows used below, counted from 0: 2 is point 1, 3 the heights, 4 the shot to point 9. Each line
// ends in "\n", and the file is later compared with this text byte for byte.
const std::string kLog =
    "JB,NMJob1,DT09-03-2014,TM14:05:09\n"
    "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\n"
    "SP,PN1,N 5000.0000,E 1000.0000,EL100.0000,--CP\n"
    "LS,HI1.500,HR2.000\n"
    "OB,OP1,FP9,AZ10.0000,ZE90.0000,SD5.0000,--\n"
    "SP,PN2,N 5100.0000,E 1000.0000,EL101.0000,--CP\n";

// The editor on the log above, with the test's acts run inside it.
struct EditorRun : RawEditor {
    // Writes the log afresh, opens the editor on it, loads the lines, runs body and closes. The
    // path stays set afterwards, so a test can read the log and its backups once the dialog is
    // gone.
    void Run(const std::function<void(CRawToolbar&, WindowDriver&)>& body)
    {
        CTDSRaw* raw = run.app->GetRawFile();
        path = dir.file("Job1.raw");
        TempDir::write(path, kLog);
        raw->SetFileName(W(path));
        CRawToolbar editor;
        run.session.on<CRawToolbar>([&](WindowDriver& d) {
            editor.LoadLines();
            // body is a function of its own, so a failed ASSERT in it returns to here and the
            // dialog is still closed by the click below. Closing is disabled during an edit, so a
            // body that opens one ends it before it returns.
            body(editor, d);
            d.click(IDCANCEL);
        });
        editor.DoModal();
    }
    // Does what a tap on the row does: moves the selection, then sends the click notice that makes
    // the dialog show the line.
    void Select(WindowDriver& d, int row)
    {
        auto* grid = static_cast<CGridCtrl*>(CWnd::FromHandle(d.item(IDC_RAWEDITOR_LIST)));
        grid->SetSelectedRange(row, 0, row, 0, TRUE);
        NMHDR hdr{grid->GetSafeHwnd(), static_cast<UINT_PTR>(IDC_RAWEDITOR_LIST), NM_CLICK};
        ::SendMessage(d.hwnd(), WM_NOTIFY, IDC_RAWEDITOR_LIST, reinterpret_cast<LPARAM>(&hdr));
    }
    // The next prompt is answered with that button; its text is kept.
    void Answer(int button)
    {
        // Call this before the click that raises the prompt, since the prompt is modal and the
        // click does not come back until it is answered. Several calls queue up and are used in
        // order. The button is captured by value because the handler runs after this method has
        // returned.
        run.session.on<CPrompt>([this, button](WindowDriver& p) {
            // Both message fields are joined, so a check need not know which of them held the
            // text. The list grows over the whole test: asked[1] is the second prompt since its
            // start.
            asked.push_back(p.text(IDC_PROMPT_MESSAGE) + p.text(IDC_PROMPT_LONG_MESSAGE));
            p.click(button);
        });
    }
    // Splits at each "\n" and drops a tail without one: "a\nb" gives just "a". A count that
    // matches therefore also shows that the last line was ended.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        std::string text = TempDir::read(path);
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            out.push_back(text.substr(at, end - at));
        return out;
    }
    std::string path;
    std::vector<CString> asked;
};

TEST_F(EditorRun, EditingALineKeepsTheOldOneInANoteAndBacksUpTheLog)
{
    Run([&](CRawToolbar& editor, WindowDriver& d) {
        // Nothing has been edited and no point is known to be missing, so there is nothing to
        // re-process.
        EXPECT_FALSE(d.is_enabled(IDC_XG_EXTRA));
        Select(d, 2);
        d.click(IDC_RAWEDITOR_EDIT_LINE);
        // Opening an edit swaps the buttons: accept appears, the edit button goes, and the dialog
        // cannot be closed until the edit is accepted or cancelled.
        EXPECT_EQ(editor.GetEditMode(), CRawToolbar::kEditLine);
        EXPECT_TRUE(d.is_visible(IDC_RAWEDITOR_ACCEPT));
        EXPECT_FALSE(d.is_visible(IDC_RAWEDITOR_EDIT_LINE));
        EXPECT_FALSE(d.is_enabled(IDCANCEL));
        EXPECT_EQ(d.text(IDC_RAWEDITOR_LINE), CString(L"SP,PN1,N 5000.0000,E 1000.0000,EL100.0000,--CP"));

        // A line that is no record is refused and the edit stays open.
        d.type(IDC_RAWEDITOR_LINE, L"SP,PN1,N x");
        // The refusal is itself a prompt and becomes asked[0]; this answer dismisses it.
        Answer(IDCANCEL);
        d.click(IDC_RAWEDITOR_ACCEPT);
        EXPECT_EQ(editor.GetEditMode(), CRawToolbar::kEditLine);
        EXPECT_EQ(editor.GetLineCount(), 6);

        d.type(IDC_RAWEDITOR_LINE, L"SP,PN1,N 5000.5000,E 1000.0000,EL100.0000,--CP");
        Answer(IDOK);
        d.click(IDC_RAWEDITOR_ACCEPT);
        // One prompt for the refusal, one to confirm the good line.
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_NE(asked[1].Find(L"3"), -1) << asked[1].ToUtf8();
        EXPECT_EQ(editor.GetEditMode(), CRawToolbar::kNotEditing);
        // Six lines and one more: the old text stays at row 2 as a note and the new record follows
        // it at row 3.
        ASSERT_EQ(editor.GetLineCount(), 7);
        EXPECT_EQ(editor.GetLine(2), CString(L"--Edited, was: SP,PN1,N 5000.0000,E 1000.0000,EL100.0000,--CP"));
        EXPECT_EQ(editor.GetLine(3), CString(L"SP,PN1,N 5000.5000,E 1000.0000,EL100.0000,--CP"));
        EXPECT_EQ(editor.GetModified(), 1);
        EXPECT_TRUE(d.is_enabled(IDC_XG_EXTRA));
    });
    // The log holds the lines; the backup holds the log as it was.
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "SP,PN1,N 5000.5000,E 1000.0000,EL100.0000,--CP");
    // The first backup is numbered 1 and holds the log byte for byte as it was before the edit.
    EXPECT_EQ(TempDir::read(dir.file("Job1_bak1.raw")), kLog);
}

// A log that holds stored points the project's table lacks (the program
// died before it wrote them): re-processing is offered without an edit,
// and once it has run and the table holds them, no more.
TEST_F(EditorRun, ReprocessIsOfferedWhileTheLogHoldsPointsTheTableLacks)
{
    // The log object belongs to the program and outlives the local store it is about to be given.
    CTDSRaw* raw = run.app->GetRawFile();
    CSvPnts store;
    auto* group = new CgPointsKV(&TheLXDoc());
    store.SetPoints(group);
    ASSERT_EQ(group->OpenDatabase(W(dir.file("Job1.dbf"))), 1);
    raw->SetPointStore(&store);
    // Declared after store, so destroyed before it: the log object lets go of the store while that
    // still exists, also when an ASSERT leaves the test early.
    struct Unbind {
        CTDSRaw* raw;
        ~Unbind() { raw->SetPointStore(nullptr); }
    } unbind{raw};
    path = dir.file("Job1.raw");
    TempDir::write(path, kLog);
    raw->SetFileName(W(path));
    // A replay reads the log without storing its points, so the new, empty table goes on lacking
    // them.
    ASSERT_EQ(raw->ProcessFile(CTDSRaw::kReplay, CString(), 1), 1);
    // Point 9 comes from the shot's FP9, not from a stored-point record. The list does not follow
    // the log, where 9 stands before 2.
    ASSERT_EQ(raw->GetMissingPoints(), (std::vector<CString>{L"1", L"2", L"9"}));
    // Run writes the same text to the same path and names it again; what the replay found missing
    // is still known afterwards, and it alone enables the button, with the modified flag at 0.
    Run([&](CRawToolbar& editor, WindowDriver& d) {
        EXPECT_EQ(editor.GetModified(), 0);
        EXPECT_TRUE(d.is_enabled(IDC_XG_EXTRA));
        d.click(IDC_XG_EXTRA);
        // Re-processing, unlike the replay, stores the points, so none is missing and the button
        // goes off.
        EXPECT_EQ(raw->GetMissingPointCount(), 0);
        EXPECT_FALSE(d.is_enabled(IDC_XG_EXTRA));
    });
}

TEST_F(EditorRun, HeightsNotesNoAndReprocessing)
{
    Run([&](CRawToolbar& editor, WindowDriver& d) {
        // Heights above the first line: no height record before it.
        Select(d, 0);
        d.click(IDC_RAWEDITOR_HEIGHTS);
        // With no height record above the row, the offered record starts from zeros.
        EXPECT_EQ(d.text(IDC_RAWEDITOR_LINE), CString(L"LS,HI0.000,HR0.000"));
        // Cancelling adds nothing: the count of eight further down includes no line from this
        // attempt.
        d.click(IDC_RAWEDITOR_CANCEL_EDIT);
        // Above the side shot: the nearest height record above it.
        Select(d, 4);
        d.click(IDC_RAWEDITOR_HEIGHTS);
        EXPECT_EQ(d.text(IDC_RAWEDITOR_LINE), CString(L"LS,HI1.500,HR2.000"));
        d.type(IDC_RAWEDITOR_LINE, L"LS,HI1.600,HR2.000");
        Answer(IDOK);
        d.click(IDC_RAWEDITOR_ACCEPT);
        // Six lines and two more: a note and the height record, both placed above the shot, which
        // moves from row 4 to row 6.
        ASSERT_EQ(editor.GetLineCount(), 8);
        EXPECT_EQ(editor.GetLine(4), CString(L"--Heights inserted"));
        EXPECT_EQ(editor.GetLine(5), CString(L"LS,HI1.600,HR2.000"));
        EXPECT_EQ(editor.GetModified(), 1);

        // Re-processing clears the flag; comments never set it.
        d.click(IDC_XG_EXTRA);
        EXPECT_EQ(editor.GetModified(), 0);
        EXPECT_FALSE(d.is_enabled(IDC_XG_EXTRA));

        // A note typed without "--" gets it; one with it is kept.
        Select(d, 1);
        d.click(IDC_RAWEDITOR_INSERT_NOTE);
        d.type(IDC_RAWEDITOR_LINE, L"checked the backsight");
        // Notes are confirmed by a prompt too, just as records are.
        Answer(IDOK);
        d.click(IDC_RAWEDITOR_ACCEPT);
        EXPECT_EQ(editor.GetLine(1), CString(L"--checked the backsight"));
        // No row is selected first: an appended note goes to the end wherever the selection
        // stands.
        d.click(IDC_RAWEDITOR_APPEND_NOTE);
        d.type(IDC_RAWEDITOR_LINE, L"--end of day");
        Answer(IDOK);
        d.click(IDC_RAWEDITOR_ACCEPT);
        EXPECT_EQ(editor.GetLine(editor.GetLineCount() - 1), CString(L"--end of day"));
        EXPECT_EQ(d.text(IDC_RAWEDITOR_LINE), CString(L"--end of day"));
        // Two notes have been added since the re-processing, and the flag is still 0.
        EXPECT_EQ(editor.GetModified(), 0);
        EXPECT_FALSE(d.is_enabled(IDC_XG_EXTRA));

        // "No" leaves lines and log alone.
        const std::string before = TempDir::read(path);
        const int count = editor.GetLineCount();
        d.click(IDC_RAWEDITOR_APPEND_NOTE);
        d.type(IDC_RAWEDITOR_LINE, L"not this one");
        Answer(IDCANCEL);
        d.click(IDC_RAWEDITOR_ACCEPT);
        EXPECT_EQ(editor.GetLineCount(), count);
        EXPECT_EQ(TempDir::read(path), before);
        // Declining ends the edit, whereas a refused line or a failed rewrite keeps it open.
        EXPECT_EQ(editor.GetEditMode(), CRawToolbar::kNotEditing);

        // Editing a record the reader does not act on is said first.
        Select(d, 7);
        // The shot began at row 4; the two height lines and the note inserted at row 1 moved it to
        // row 7.
        ASSERT_EQ(editor.GetLine(7).Left(2), CString(L"OB"));
        // This prompt comes before the edit opens and only informs: even answered with cancel, it
        // is followed by the edit.
        Answer(IDCANCEL);
        d.click(IDC_RAWEDITOR_EDIT_LINE);
        EXPECT_EQ(editor.GetEditMode(), CRawToolbar::kEditLine);
        d.click(IDC_RAWEDITOR_CANCEL_EDIT);
    });
    // Three changes were accepted, the heights and two notes, so there is a third numbered backup.
    EXPECT_EQ(TempDir::read(dir.file("Job1_bak3.raw")).empty(), false);
}

TEST_F(EditorRun, AFailedRewriteIsReportedAndTheEditIsNotSaved)
{
    Run([&](CRawToolbar& editor, WindowDriver& d) {
        // A folder stands where the new log is written before it replaces
        // the old one: the rewrite fails.
        std::filesystem::create_directories(path + ".part");
        Select(d, 2);
        d.click(IDC_RAWEDITOR_EDIT_LINE);
        d.type(IDC_RAWEDITOR_LINE, L"SP,PN1,N 1.0000,E 1000.0000,EL100.0000,--CP");
        // Two prompts are expected from one click: the confirmation, answered yes, then the report
        // of the failure, dismissed. They are answered in the order queued here.
        Answer(IDOK);
        Answer(IDCANCEL);
        d.click(IDC_RAWEDITOR_ACCEPT);
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_NE(asked[1].Find(L"not"), -1) << asked[1].ToUtf8();
        // The list in memory must agree with the file, so a failed rewrite leaves the old line,
        // the count and the modified flag as they were. The edit stays open and has to be
        // cancelled before the dialog can close.
        EXPECT_EQ(editor.GetLineCount(), 6);
        EXPECT_EQ(editor.GetLine(2), CString(L"SP,PN1,N 5000.0000,E 1000.0000,EL100.0000,--CP"));
        EXPECT_EQ(editor.GetModified(), 0);
        EXPECT_EQ(editor.GetEditMode(), CRawToolbar::kEditLine);
        d.click(IDC_RAWEDITOR_CANCEL_EDIT);
    });
    EXPECT_EQ(TempDir::read(path), kLog);
}

TEST_F(EditorRun, OkSwitchesBetweenTheListAndTheMapLayout)
{
    Run([&](CRawToolbar& editor, WindowDriver& d) {
        // In this dialog IDOK does not close anything; it toggles the layout.
        d.click(IDOK);
        // Lets the queued messages run, so that the checks see the finished layout.
        run.session.pump();
        EXPECT_EQ(editor.GetMapShown(), 1);
        EXPECT_FALSE(d.is_visible(IDC_RAWEDITOR_LINE));
        EXPECT_FALSE(d.is_visible(IDC_RAWEDITOR_EDIT_LINE));
        EXPECT_TRUE(d.is_visible(IDC_RAWEDITOR_PREVIEW));
        EXPECT_TRUE(d.is_visible(IDC_RAWEDITOR_LIST));
        // Portrait: the list above, the preview below.
        EXPECT_LE(d.rect(IDC_RAWEDITOR_LIST).bottom, d.rect(IDC_RAWEDITOR_PREVIEW).top);
        d.click(IDOK);
        run.session.pump();
        EXPECT_EQ(editor.GetMapShown(), 0);
        EXPECT_TRUE(d.is_visible(IDC_RAWEDITOR_LINE));
        EXPECT_TRUE(d.is_visible(IDC_RAWEDITOR_EDIT_LINE));
        EXPECT_FALSE(d.is_visible(IDC_RAWEDITOR_PREVIEW));
    });
}

// The preview marks the backsight and foresight of the shown line's setup
// on the map; a line that names no point shows its setup's backsight.
TEST(RawEditorPreview, MarksWhatTheShownLineObserved)
{
    kvtest::ProgramFolder folder;
    // Runs with an open document, whose map view the preview draws on; the fixture above is not
    // used, so its clean-up is done by hand at the end.
    kvtest::run_with_document(folder, [&](kv::ui::test::Session& session, CKestrovaApp& app, CKestrovaDoc& doc) {
        TempDir dir;
        CSvPnts* own = doc.GetPointStore();
        ASSERT_NE(own, nullptr);
        auto* group = new CgPointsKV(&TheLXDoc());
        own->SetPoints(group);
        ASSERT_EQ(group->OpenDatabase(W(dir.file("Job1.dbf"))), 1);
        // The stored points agree with the log's shot: from point 1, with the backsight due north,
        // an angle of 45 degrees and a level distance of 14.1421 give 10 north and 10 east, which
        // is point 3.
        const struct {
            const wchar_t* name;
            double n, e;
        } stored[] = {{L"1", 0.0, 0.0}, {L"2", 100.0, 0.0}, {L"3", 10.0, 10.0}};
        for (const auto& [name, n, e] : stored) {
            Pnt p;
            p.SetIdTxt(name);
            p.northing = n;
            p.easting = e;
            p.elevation = 0.0;
            ASSERT_EQ(own->StorePoint(&p, 1, 0, 0, 0, 0, 1, 0, 0, 0), 1);
        }
        const std::string path = dir.file("Job1.raw");
        // Row 1 sets up on point 1 with backsight 2, row 2 observes point 3, and row 3 holds
        // heights and names no point.
        TempDir::write(path, "SP,PN1,N 0.0000,E 0.0000,EL0.0000,--\n"
                             "BK,OP1,BP2,BS0.0000,BC0.0000\n"
                             "TR,OP1,FP3,AR45.0000,ZE90.0000,SD14.1421,--\n"
                             "LS,HI1.500,HR2.000\n");
        app.GetRawFile()->SetFileName(W(path));
        NDCView* view = app.GetNDCView();
        ASSERT_NE(view, nullptr);
        auto& db = *view->GetModel();
        // Counts the marker images now on the map. A missing key counts as 0, so "never drawn" and
        // "taken away" look the same to the checks.
        auto markers = [&] {
            const nvgraphics::Key key = db.KeyByPath("?project/workarea/markers/6/1448");
            return key == nvgraphics::kNoKey ? size_t(0) : db.SearchContents(key, "markers,images").size();
        };
        auto select = [](WindowDriver& d, int row) {
            auto* grid = static_cast<CGridCtrl*>(CWnd::FromHandle(d.item(IDC_RAWEDITOR_LIST)));
            grid->SetSelectedRange(row, 0, row, 0, TRUE);
            NMHDR hdr{grid->GetSafeHwnd(), static_cast<UINT_PTR>(IDC_RAWEDITOR_LIST), NM_CLICK};
            ::SendMessage(d.hwnd(), WM_NOTIFY, IDC_RAWEDITOR_LIST, reinterpret_cast<LPARAM>(&hdr));
        };
        CRawToolbar editor;
        session.on<CRawToolbar>([&](WindowDriver& d) {
            editor.LoadLines();
            select(d, 2);
            EXPECT_EQ(markers(), 2u);  // backsight 2 and foresight 3
            // Besides the two markers, a construction line is on the map for the shot.
            EXPECT_NE(db.KeyByPath("?project/workarea/constructionlines/98"), nvgraphics::kNoKey);
            select(d, 3);
            EXPECT_EQ(markers(), 1u);  // the setup's backsight alone
            d.click(IDCANCEL);
        });
        editor.DoModal();
        // Closing takes the preview off the map.
        EXPECT_EQ(markers(), 0u);
        // The document and program outlive this body while dir does not, so the log's name and the
        // points whose table lies in that folder are let go before it is removed.
        app.GetRawFile()->SetFileName(CString());
        own->ReleasePoints();
    });
}

TEST_F(EditorRun, LooksRight)
{
    // Declared outside Run, so it exists before the editor's window opens and until after it has
    // closed.
    kv::screen::WindowSurfaces surfaces;
    Run([&](CRawToolbar&, WindowDriver& d) {
        // Pending messages, painting among them, are handled before the window is captured.
        run.session.pump();
        EXPECT_TRUE(d.is_visible(IDC_RAWEDITOR_LIST));
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/raw_editor.png"));
    });
}

}  // namespace
