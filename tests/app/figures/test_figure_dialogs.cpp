// The figure list and the line command bar as the surveyor uses them, with
// their pictures; the segment report and the job file's chains in the
// started program (its texts loaded).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "../../support/PictureReference.h"
#include "../mainframe/ProjectFrame.h"
#include "app/figures/FigureListDlg.h"
#include "app/figures/Figures.h"
#include "app/figures/LineCmdBar.h"
#include "app/figures/PtLookup.h"
#include "app/mainframe/MainFrame.h"
#include "app/cogo/DrawToolbar.h"
#include "app/cogo/OffsetToolbar.h"
#include "app/core/KestrovaView.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCOpSelect.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgNewFig.h"
#include "app/points/EdFcfDoc.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"
#include "draw/Canvas.h"
#include "kits/CGridCtrl.h"
#include "model/FStream.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "screen/WindowSurfaces.h"
#include "ui/CLoadStr.h"

using kv::ui::test::WindowDriver;

namespace {

// Gives each test the project frame with nine stored points, the figure document and the code
// document. A test builds figures with Figure(), acts on them through the document, the list
// dialog or the line command bar, then reads node counts, flags and texts back. Dialogs and
// prompts open inside the call that needs them, so their handlers are registered on session()
// before that call. The figures and codes pointers are borrowed from the program and are null
// until SetUp has run.
struct FigureUi : kvtest::ProjectFrameTest {
    void SetUp() override
    {
        kvtest::ProjectFrameTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this test the
        // lines below would go on to use a program that may not have started.
        if (HasFatalFailure())
            return;
        figures = app().GetFigures();
        ASSERT_NE(figures, nullptr);
        codes = app().GetFeatureCodeDoc();
        ASSERT_NE(codes, nullptr);
        // Point i gets 1000 + 10i, 500 or 507, and 10 + i: point 2 is (1020, 500, 12) and point 3
        // is (1030, 507, 13). Odd numbers sit 7 units to the side, so three consecutive points are
        // not in line and can define an arc, while the even ones share one straight line.
        for (int i = 1; i <= 9; ++i)
            ASSERT_EQ(project.store_point(std::to_wstring(i).c_str(), 1000.0 + 10 * i, 500.0 + (i % 2) * 7, 10.0 + i),
                      1);
    }
    void TearDown() override { kv::draw::release_font_caches(); }
    // Chains stored points into one figure: the first AddPoint gets a null figure and starts a new
    // one, and its result is handed back in for the next point. An empty list returns null. The
    // default command, 2332, adds a straight line.
    FigInfo* Figure(FeatureControl* code, std::initializer_list<const wchar_t*> ids, int command = 2332)
    {
        FigInfo* f = nullptr;
        for (const wchar_t* id : ids) {
            Pnt p;
            project.store()->ReadPoint(&p, id);
            f = figures->AddPoint(&p, command, code, f, 0, 0);
        }
        return f;
    }
    // The cast gives null when the frame has no such bar, which is why several tests assert on the
    // result first.
    CLineCmdBar* Bar() { return dynamic_cast<CLineCmdBar*>(frame()->GetBar(CMainFrame::BarLineCmd)); }

    CFigures* figures = nullptr;
    CEdFcfDoc* codes = nullptr;
};

// The list keeps the figure's address as the item data of column 0, so a row leads back to its
// figure whatever the sort order.
FigInfo* RowFigure(CGridCtrl& grid, int row) { return reinterpret_cast<FigInfo*>(grid.GetItemData(row, 0)); }

// The search starts at row 1 because row 0 is the heading. A figure that is filtered out or
// deleted gives -1, which the tests use as the sign that it is not listed.
int RowOf(CGridCtrl& grid, const FigInfo* f)
{
    for (int r = 1; r < grid.GetRowCount(); ++r)
        if (RowFigure(grid, r) == f)
            return r;
    return -1;
}

// Walks the whole tree of child windows. Windows that painted before the capture surfaces existed
// have to paint again, and marking the parent alone would not reliably repaint its children.
void InvalidateAll(HWND w)
{
    ::InvalidateRect(w, nullptr, TRUE);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        InvalidateAll(c);
}

// Selects the full width of the row, from the first column to the last, as one range.
void SelectRow(CGridCtrl& grid, int row) { grid.SetSelectedRange(row, 0, row, CFigureListDlg::kColumns - 1); }

// Runs a whole session with the list inside one handler, so each step starts from the state the
// step before left: two is ended first, then nine, then a figure is added and ten is deleted. A
// change in the order changes which rows are expected.
TEST_F(FigureUi, FigureListNewFinishFilterCloseDelete)
{
    FeatureControl* ep = codes->AddCode(L"EP");
    ASSERT_NE(ep, nullptr);
    FigInfo* two = Figure(ep, {L"1", L"2"});
    FigInfo* ten = Figure(ep, {L"3", L"4", L"5"});
    FigInfo* nine = Figure(ep, {L"6", L"7", L"8"});
    // The numbers 2, 10 and 9 give different orders as numbers (2, 9, 10) and as text (10, 2, 9),
    // so the row checks can tell the two sorts apart. They are set before the dialog opens and
    // fills its rows.
    two->grp = 2;
    ten->grp = 10;
    nine->grp = 9;
    FigInfo* chosen = nullptr;
    // Counts runs of the handler. If the dialog did not open, the checks inside it would simply
    // not happen; the comparison with 1 at the end catches that.
    int looked = 0;
    // The screen's surfaces before the dialog exists, so that it paints
    // into them.
    kv::screen::WindowSurfaces surfaces;
    session().on<CFigureListDlg>([&](WindowDriver& d) {
        auto* dlg = dynamic_cast<CFigureListDlg*>(d.wnd());
        CGridCtrl& grid = dlg->GetGrid();
        EXPECT_EQ(dlg->GetTitle(), CString(CLoadStr(22184)));
        // One heading row and three figures. The fatal form stops the handler before it reads rows
        // that are not there.
        ASSERT_EQ(grid.GetRowCount(), 4);
        // A text sort of the sequence numbers.
        EXPECT_EQ(grid.GetItemText(1, 0), CString(L"10"));
        EXPECT_EQ(grid.GetItemText(2, 0), CString(L"2"));
        EXPECT_EQ(grid.GetItemText(3, 0), CString(L"9"));
        EXPECT_EQ(grid.GetItemText(1, 2), CString(L"EP"));
        // The node count is padded with blanks to four characters, so three nodes read as three
        // blanks and a 3.
        EXPECT_EQ(grid.GetItemText(1, 3), CString(L"   3"));

        // Pending paint messages are handled first, since the capture takes what has been painted
        // so far.
        session().pump();
        const kv::draw::OwnedImage picture = surfaces.capture(d.hwnd());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/figure_list.png"));
        ++looked;

        // Closing a two-node figure is refused with a message; the figure is
        // still ended.
        SelectRow(grid, RowOf(grid, two));
        CString said;
        session().on<CPrompt>([&](WindowDriver& p) {
            said = p.text(IDC_PROMPT_MESSAGE);
            p.click(IDCANCEL);
        });
        d.click(CFigureListDlg::IDC_FL_CLOSE);
        EXPECT_EQ(said, CString(CLoadStr(22288)));
        EXPECT_EQ(two->closed, 0);
        EXPECT_EQ(two->status, 1);
        EXPECT_EQ(grid.GetItemText(RowOf(grid, two), 1), CString(CLoadStr(22196)));

        // Only the open figures: the ended one goes, and ending another
        // takes its row at once.
        d.click(CFigureListDlg::IDC_FL_OPEN_ONLY);
        EXPECT_EQ(dlg->GetShowAll(), 0);
        EXPECT_EQ(RowOf(grid, two), -1);
        // The heading, ten and nine are left.
        ASSERT_EQ(grid.GetRowCount(), 3);
        SelectRow(grid, RowOf(grid, nine));
        d.click(CFigureListDlg::IDC_FL_FINISH);
        EXPECT_EQ(nine->status, 1);
        EXPECT_EQ(RowOf(grid, nine), -1);

        // A new figure: listed without nodes, active and selected.
        session().on<CDlgNewFig>([&](WindowDriver& n) {
            n.type(CDlgNewFig::IDC_NF_NAME, L"North fence");
            n.click(IDOK);
        });
        d.click(CFigureListDlg::IDC_FL_NEW);
        FigInfo* fresh = figures->GetActiveFigure();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->name, CString(L"North fence"));
        EXPECT_EQ(figures->CountNodes(fresh), 0);
        // Fatal, because the next check uses the row as an index and -1 would not be a valid one.
        ASSERT_NE(RowOf(grid, fresh), -1);
        EXPECT_EQ(grid.GetItemText(RowOf(grid, fresh), 3), CString(L"   0"));
        EXPECT_EQ(dlg->GetSelectedFigure(), fresh);

        // Deleting asks first.
        SelectRow(grid, RowOf(grid, ten));
        // The number is saved while the figure still exists. After the deletion the pointer must
        // not be followed, so both checks look the figure up by number.
        const int tenNumber = ten->num;
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
        d.click(CFigureListDlg::IDC_FL_DELETE);
        EXPECT_NE(figures->FindFigure(tenNumber), nullptr);
        SelectRow(grid, RowOf(grid, ten));
        session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
        d.click(CFigureListDlg::IDC_FL_DELETE);
        EXPECT_EQ(figures->FindFigure(tenNumber), nullptr);

        // This selection decides what the call hands back: OK passes the selected figure on, here
        // the new one, which is also the active one.
        SelectRow(grid, RowOf(grid, fresh));
        d.click(IDOK);
    });
    // The handler above runs inside this call. A result of 1 means that a figure was chosen.
    ASSERT_EQ(figures->SelectFigureFromList(&chosen, 1), 1);
    EXPECT_EQ(chosen, figures->GetActiveFigure());
    EXPECT_EQ(looked, 1);

    // Nothing selected: nothing chosen.
    session().on<CFigureListDlg>([&](WindowDriver& d) {
        // A range of -1 in all four places clears the selection.
        dynamic_cast<CFigureListDlg*>(d.wnd())->GetGrid().SetSelectedRange(-1, -1, -1, -1);
        d.click(IDOK);
    });
    // The pointer still holds the figure from the first call, so the null check that follows shows
    // that an empty choice overwrites it.
    EXPECT_EQ(figures->SelectFigureFromList(&chosen, 1), 0);
    EXPECT_EQ(chosen, nullptr);
}

// Compares the enabled state of the listed commands with an expected value for no node, for nodes
// of four segment kinds, and for two kinds of temporary figure.
TEST_F(FigureUi, LineCommandBarEnablesByKindAndSegment)
{
    CLineCmdBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    using C = CLineCmdBar;
    // The loops below go through this list, so a button added to the bar goes unchecked until its
    // id is put here.
    const int all[] = {C::IDC_LC_CONTINUE, C::IDC_LC_END,        C::IDC_LC_REVERSE, C::IDC_LC_PARTITION,
                       C::IDC_LC_DELETE_SEGMENT, C::IDC_LC_DELETE_FIGURE, C::IDC_LC_CLOSE_FIGURE, C::IDC_LC_PICK,
                       C::IDC_LC_DRAW,     C::IDC_LC_SMOOTH,     C::IDC_LC_CONVERT, C::IDC_LC_OFFSETS,
                       C::IDC_LC_STAKE,    C::IDC_LC_REPORT,     C::IDC_LC_CLOSE_BAR};
    // Without a node only the close button works.
    bar->ForgetNode(nullptr);
    for (int command : all)
        EXPECT_EQ(bar->IsCommandEnabled(command), command == C::IDC_LC_CLOSE_BAR ? 1 : 0) << command;

    // A line, a spline, a three-point arc and an arc about a centre.
    FigInfo* f = Figure(nullptr, {L"1", L"2"});
    Pnt p;
    project.store()->ReadPoint(&p, L"3");
    // The command given with a point shapes the segment that leads to it: 2333 makes 2 to 3 a
    // spline, 2334 makes 3 to 5 an arc through 4, and 2336 at point 6 belongs to the arc about a
    // centre that starts at 5.
    figures->AddPoint(&p, 2333, nullptr, f, 0, 0);
    project.store()->ReadPoint(&p, L"4");
    figures->AddPoint(&p, 2334, nullptr, f, 0, 0);
    project.store()->ReadPoint(&p, L"5");
    figures->AddPoint(&p, 2332, nullptr, f, 0, 0);
    project.store()->ReadPoint(&p, L"6");
    figures->AddPoint(&p, 2336, nullptr, f, 0, 0);
    project.store()->ReadPoint(&p, L"7");
    figures->AddPoint(&p, 2332, nullptr, f, 0, 0);
    struct Case {
        SegmentPnt* node;
        int partition;
    };
    SegmentPnt* n1 = f->first;
    // These are the nodes 1, 2, 3 and 5, where the four segments start. Node 4 is left out because
    // it lies in the middle of the three-point arc. Only the line and the arc about a centre can
    // be partitioned.
    const Case cases[] = {{n1, 1}, {n1->next, 0}, {n1->next->next, 0}, {n1->next->next->next->next, 1}};
    for (const Case& c : cases) {
        bar->SelectNode(c.node);
        ASSERT_EQ(bar->GetSelectedNode(), c.node);
        for (int command : all) {
            // For the project's own figures a command is expected to be on, and the branches name
            // the exceptions. The report button follows the report text, which is required to be
            // non-empty after the loop.
            int expected = 1;
            if (command == C::IDC_LC_PARTITION)
                expected = c.partition;
            else if (command == C::IDC_LC_CONVERT)
                expected = 0;
            else if (command == C::IDC_LC_REPORT)
                expected = bar->GetSegmentReport().IsEmpty() ? 0 : 1;
            EXPECT_EQ(bar->IsCommandEnabled(command), expected) << command << " at node " << c.node->num;
        }
        EXPECT_FALSE(bar->GetSegmentReport().IsEmpty());
    }
    // The last node starts no segment: nothing changes.
    SegmentPnt* before = bar->GetSelectedNode();
    bar->SelectNode(figures->GetLastNode(f));
    EXPECT_EQ(bar->GetSelectedNode(), before);

    // Temporary figures of the background: kind 6 converts, kind 7 neither.
    for (int kind : {6, 7}) {
        // This figure is not inserted into the document, so the test owns it and has to free it.
        // The kind is held in type.
        FigInfo* temp = CFigures::NewFigInfo();
        temp->type = static_cast<std::int16_t>(kind);
        temp->name = L"Layer 0";
        Pnt a(1, 1, 0), b(5, 5, 0);
        // NewNode links a node behind the one passed last. The first node has none before it, so
        // the figure's first pointer is set by hand.
        temp->first = CFigures::NewNode(temp, &a, 0, nullptr);
        CFigures::NewNode(temp, &b, 0, temp->first);
        bar->SelectNode(temp->first);
        for (int command : all) {
            // The reverse of the loop above: here a command is expected to be off unless a branch
            // turns it on.
            int expected = 0;
            if (command == C::IDC_LC_OFFSETS || command == C::IDC_LC_STAKE || command == C::IDC_LC_CLOSE_BAR)
                expected = 1;
            else if (command == C::IDC_LC_CONVERT)
                expected = kind == 6 ? 1 : 0;
            else if (command == C::IDC_LC_REPORT)
                expected = bar->GetSegmentReport().IsEmpty() ? 0 : 1;
            EXPECT_EQ(bar->IsCommandEnabled(command), expected) << command << " kind " << kind;
        }
        if (kind == 7) {
            EXPECT_EQ(bar->BuildHudText(), CString(CLoadStr(22768)));
        }
        // The bar holds a pointer to the node, so it has to let go before the figure is freed on
        // the next line.
        bar->ForgetNode(temp->first);
        CFigures::FreeFigure(temp);
    }
    EXPECT_EQ(bar->GetSelectedNode(), nullptr);
}

// Sends the three answers of the closing prompt through the same steps, then deletes figures while
// the bar still has one of their nodes selected.
TEST_F(FigureUi, LineCommandBarClosesYesNoOrCancel)
{
    CLineCmdBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    struct Case {
        int answer;
        int closed, finished, nodes;
    };
    // Closing adds a node, so three become four. OK closes and ends the figure, 2624 closes it and
    // leaves it open for more work, and Cancel leaves all three values as they were.
    const Case cases[] = {{IDOK, 1, 1, 4}, {2624, 1, 0, 4}, {IDCANCEL, 0, 0, 3}};
    for (const Case& c : cases) {
        FigInfo* f = Figure(nullptr, {L"1", L"2", L"3"});
        // The figure being measured: closing and ending it ends the command.
        figures->SetActiveFigure(f->num);
        app().SetLineCommand(2332);
        bar->SelectNode(f->first);
        session().on<CPrompt>([&](WindowDriver& p) { p.click(c.answer); });
        bar->OnCloseFigure();
        // Only the answer that also ends the figure resets the line command to 0; the other two
        // keep 2332 running.
        EXPECT_EQ(app().GetLineCommand(), c.answer == IDOK ? 0 : 2332) << c.answer;
        EXPECT_EQ(f->closed, c.closed) << c.answer;
        EXPECT_EQ(f->status, c.finished) << c.answer;
        EXPECT_EQ(figures->CountNodes(f), c.nodes) << c.answer;
        // An unused handler would mean that the prompt did not appear, and would be left to answer
        // a prompt in the next round.
        EXPECT_EQ(session().pending_handlers(), 0u);
    }

    // Deleting the figure from the bar leaves the bar without a node.
    FigInfo* f = Figure(nullptr, {L"4", L"5"});
    bar->SelectNode(f->first);
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    bar->OnDeleteFigure();
    EXPECT_EQ(bar->GetSelectedNode(), nullptr);
    // So does a deletion made elsewhere.
    FigInfo* g = Figure(nullptr, {L"6", L"7"});
    bar->SelectNode(g->first);
    figures->DeleteFigure(g, 1);
    // The bar was not told directly here. It must drop the node when the document deletes the
    // figure, or it would keep a pointer into a deleted figure.
    EXPECT_EQ(bar->GetSelectedNode(), nullptr);
    EXPECT_EQ(bar->IsCommandEnabled(CLineCmdBar::IDC_LC_CONTINUE), 0);
}

// Shows the bar on the first segment and compares both its text and its picture with what is
// expected.
TEST_F(FigureUi, LineCommandBarPicture)
{
    FeatureControl* ep = codes->AddCode(L"EP");
    FigInfo* f = Figure(ep, {L"1", L"2", L"3"});
    frame()->SetUIMode(3);
    frame()->ShowLineCmdBar(1, f->first);
    session().pump();
    CLineCmdBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetSelectedNode(), f->first);
    // The text joins code, sequence number, kind of segment and the names of its points.
    EXPECT_EQ(bar->BuildHudText(), CString(L"EP:1 line 1 - 2"));
    kv::screen::WindowSurfaces surfaces;
    // The surfaces were created after the bar was shown, so nothing in them is current yet. The
    // buttons are first brought to their enabled state, then the windows are marked for repainting
    // and the paint messages are run; capturing before that could give an old or empty picture.
    frame()->OnIdleUpdateCmdUI();
    InvalidateAll(frame()->m_hWnd);
    session().pump();
    const kv::draw::OwnedImage picture = surfaces.capture(bar->m_hWnd);
    ASSERT_FALSE(picture.view().empty());
    EXPECT_TRUE(
        kvtest::matches_reference(picture.view(), std::string(KV_TEST_DATA_DIR) + "/pictures/line_cmd_bar.png"));
    bar->OnClose();
}

TEST_F(FigureUi, SegmentReportOfALineAndAClosedFigure)
{
    FigInfo* f = CFigures::NewFigInfo();
    // The plan distance is 5 (3 and 4 at right angles) and the rise is 3, so the grade is 3 / 5 =
    // 60.0%. Dividing by the slope length, about 5.83, would give 51.4% and fail the check.
    Pnt a(0, 0, 10), b(3, 4, 13);
    a.SetIdTxt(L"A");
    b.SetIdTxt(L"B");
    f->first = CFigures::NewNode(f, &a, 0, nullptr);
    CFigures::NewNode(f, &b, 0, f->first);
    CString report;
    CFigures::GetSegmentReport(report, f->first);
    EXPECT_NE(report.Find(L"60.0%"), -1) << report.GetString();
    EXPECT_NE(report.Find(L"Line A - B"), -1) << report.GetString();
    CFigures::FreeFigure(f);

    FigInfo* square = Figure(nullptr, {L"1", L"2", L"3"});
    figures->CloseFigure(square);
    // After closing, the report holds an additional text. Only its first nine characters are
    // looked for, so the rest of the wording may differ in the report.
    figures->GetSegmentReport(report, square->first);
    EXPECT_NE(report.Find(CString(CLoadStr(22280)).Left(9)), -1) << report.GetString();
}

TEST_F(FigureUi, ChainsWithTheProgramsTexts)
{
    // The no-code entry: its description is the no-description text.
    FigInfo* f = Figure(nullptr, {L"1", L"2"});
    // The sequence number ends up behind the code in the chain's name, giving NODESC4.
    f->grp = 4;
    ASSERT_NE(f->fc, nullptr);
    // With the name equal to the description, the expected element has no desc attribute.
    f->name = f->fc->description;
    const std::string path = (project.dir / "chain.xml").string();
    auto write = [&] {
        {
            // The inner block closes the stream before the file is read back; otherwise part of
            // the text could still be in its buffer.
            FStream out(CString::FromUtf8(path).GetString());
            figures->WriteChain(out, f);
        }
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(write(), "<Chain name=\"NODESC4\" code=\"NODESC\" DTMAttribute=\"ground\">1 2</Chain>");
    // Codes in front of point names: the points carry no code.
    app().m_prefixCode = 1;
    // Each point name gets the figure's code in front, since the points have none of their own: 1
    // becomes NODESC1.
    EXPECT_EQ(write(), "<Chain name=\"NODESC4\" code=\"NODESC\" DTMAttribute=\"ground\">NODESC1 NODESC2</Chain>");
    app().m_prefixCode = 0;
}

}  // namespace

namespace {

// Follows the keys between nodes and drawn items in both directions: a node knows the key of the
// segment it starts, and the database tells which style segment owns that key.
TEST_F(FigureUi, DrawingKeepsOneItemPerSegmentAndPicksFindTheirNodes)
{
    FeatureControl* ep = codes->AddCode(L"EP");
    FigInfo* f = Figure(ep, {L"1", L"2", L"3", L"4"});
    nvgraphics::GraphicsDatabase* db = NDCModel::Get() ? NDCModel::Get()->GetDatabase() : nullptr;
    ASSERT_NE(db, nullptr);
    // Drawn when inserted and on every added point, and once more now.
    figures->DrawFigure(f, nvgraphics::kNoKey, 0);
    SegmentPnt* second = f->first->next;
    ASSERT_NE(second->hKey, 0);
    const nvgraphics::Key style = db->OwnerOf(second->hKey);
    ASSERT_NE(style, nvgraphics::kNoKey);
    // Four nodes make three segments. The figure has been drawn several times by now, so a redraw
    // that left its old items behind would give more than three.
    EXPECT_EQ(db->GeometryOf(style).size(), 3u);
    EXPECT_EQ(figures->FindNodeByKey(second->hKey), second);
    // The last node starts no segment and therefore has no key.
    EXPECT_EQ(figures->GetLastNode(f)->hKey, 0);

    // No code and a code of one blank share one style segment.
    FigInfo* plain = Figure(nullptr, {L"5", L"6"});
    FeatureControl* blank = codes->AddCode(L" ");
    // AddCode may refuse a blank code, and the comparison is then left out.
    FigInfo* blanked = blank ? Figure(blank, {L"7", L"8"}) : nullptr;
    if (blanked) {
        EXPECT_EQ(db->OwnerOf(plain->first->hKey), db->OwnerOf(blanked->first->hKey));
    }
    EXPECT_NE(db->OwnerOf(plain->first->hKey), style);

    // An arc whose end is missing is drawn, and stays drawn, as a line.
    Pnt p;
    project.store()->ReadPoint(&p, L"9");
    // Command 2334 makes point 9 the middle of an arc that starts at 6, the second node. Its end
    // point has not been entered.
    figures->AddPoint(&p, 2334, ep, plain, 0, 0);
    SegmentPnt* start = plain->first->next;
    ASSERT_NE(start->hKey, 0);
    EXPECT_EQ(db->KeyType(start->hKey), "polyline");
}

}  // namespace

namespace {

// Fills the whole range of numbers and then tries to add one more figure, which has to fail with a
// message and leave the document without a figure 0.
TEST_F(FigureUi, NoFreeFigureNumberMakesNoFigureZero)
{
    // Every number taken (in memory only: nothing is written or drawn).
    for (int n = 1; n <= CFigures::kMaxFigureNumber; ++n) {
        FigInfo* f = CFigures::NewFigInfo();
        f->num = static_cast<std::int16_t>(n);
        figures->InsertFigure(f, 0);
    }
    // A result of 0 means that no number is free, so 0 must not be used as a figure's number.
    EXPECT_EQ(figures->GetNextFigureNumber(1), 0);
    Pnt p;
    project.store()->ReadPoint(&p, L"1");
    CString said;
    session().on<CPrompt>([&](WindowDriver& d) {
        said = d.text(IDC_PROMPT_MESSAGE);
        d.click(IDCANCEL);
    });
    // The null figure asks for a new one. With no number left, the call shows the prompt handled
    // above and returns null.
    EXPECT_EQ(figures->AddPoint(&p, 2332, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(said, CString(CLoadStr(22224)));
    EXPECT_EQ(figures->FindFigure(0), nullptr);
    figures->DeleteAll();
}

// The look-up keeps its last error between calls, so the order matters: first the state with
// nothing kept, then a hit and a miss, then a name that causes an error.
TEST_F(FigureUi, KeptPointLookUpError)
{
    // Nothing kept yet in this program: the argument comes back.
    EXPECT_EQ(ptlookup_showError(7), 7);
    // An address that no point can have, so the next checks show that the look-up really wrote the
    // pointer. It is not followed.
    CgPoint* point = reinterpret_cast<CgPoint*>(1);
    EXPECT_EQ(ptlookup_find(L"3", &point), 0);
    EXPECT_EQ(point, project.store()->FindPoint(L"3"));
    // A missing name gives 1 and a null point. The name that is too long, further down, gives 0
    // with a null point, so a result of 0 alone does not mean that a point was found.
    EXPECT_EQ(ptlookup_find(L"77", &point), 1);
    EXPECT_EQ(point, nullptr);
    // A plain miss is not kept as an error: the argument still comes back.
    EXPECT_EQ(ptlookup_showError(7), 7);
    // A name longer than the store takes is kept with its message and shown
    // on every request.
    const CString tooLong(L'X', 40);
    EXPECT_EQ(ptlookup_find(tooLong, &point), 0);
    EXPECT_EQ(point, nullptr);
    EXPECT_LE(ptlookup_keptText(1).GetLength(), 79);
    for (int i = 0; i < 2; ++i) {
        std::wstring shown;
        session().on_message_box([&](const kv::msgbox::Request& r) {
            shown = r.text;
            return IDOK;
        });
        // With an error kept, the result is 1 and the argument is ignored. The second round shows
        // that displaying the message does not clear it.
        EXPECT_EQ(ptlookup_showError(0), 1);
        EXPECT_NE(shown.find(ptlookup_keptText(0).GetString()), std::wstring::npos) << i;
    }
    // An empty name keeps what was kept.
    EXPECT_EQ(ptlookup_find(L"", &point), 0);
    EXPECT_FALSE(ptlookup_keptText(0).IsEmpty());
}

}  // namespace

namespace {

TEST_F(FigureUi, DxfItemBecomesPointsAndAFigure)
{
    // A DXF arc item: start, a point on the arc, end; the start lies on
    // point 1, which is used as it is.
    Pnt one;
    project.store()->ReadPoint(&one, L"1");
    FigInfo* item = CFigures::NewFigInfo();
    item->type = 6;
    item->name = L"Layer 0";
    // The start is a copy of point 1, so the two coincide exactly; the other two vertices lie far
    // from the nine stored points.
    Pnt a = one, m(700.0, 2000.0, 0.0), c(710.0, 1990.0, 0.0);
    item->first = CFigures::NewNode(item, &a, 0, nullptr);
    SegmentPnt* middle = CFigures::NewNode(item, &m, 0, item->first);
    // The node in the middle carries the arc type, and the nodes at both ends stay lines. The
    // converted figure is checked for the same pattern.
    middle->type = SegmentPnt::kArc3Point;
    CFigures::NewNode(item, &c, 0, middle);

    CLineCmdBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    bar->SelectNode(item->first);
    // Both counts are taken before converting, so the checks measure what was added and do not
    // depend on how many points or figures exist.
    const int before = project.store()->GetPointCount();
    const int figuresBefore = figures->GetFigureCount();
    // The vertex on point 1: use it; not points only.
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDCANCEL); });
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    bar->OnConvert();
    // Three vertices add two points, because the first one uses point 1.
    EXPECT_EQ(project.store()->GetPointCount(), before + 2);
    ASSERT_EQ(figures->GetFigureCount(), figuresBefore + 1);
    FigInfo* made = figures->GetFirstFigure();
    ASSERT_EQ(figures->CountNodes(made), 3);
    EXPECT_EQ(made->first->pnt.GetIdTxt(), CString(L"1"));
    EXPECT_EQ(made->first->next->type, SegmentPnt::kArc3Point);
    EXPECT_EQ(made->first->next->next->type, SegmentPnt::kLine);

    // Points only: no figure.
    session().on<CPrompt>([](WindowDriver& p) { p.click(IDOK); });
    bar->OnConvert();
    // The count is still the one from the first conversion: the second run added no figure.
    EXPECT_EQ(figures->GetFigureCount(), figuresBefore + 1);
    // The item belongs to the test and the bar still points at its first node, so the bar is
    // cleared before the item is freed.
    bar->ForgetNode(nullptr);
    CFigures::FreeFigure(item);
    EXPECT_EQ(session().pending_handlers(), 0u);
}

}  // namespace

namespace {

// Asks for the same deletion twice, first refused and then confirmed, so the first round shows
// that asking alone changes nothing.
TEST_F(FigureUi, SegmentDeletionIsDescribedAndAsked)
{
    FeatureControl* ep = codes->AddCode(L"EP");
    FigInfo* f = Figure(ep, {L"1", L"2"});
    Pnt p;
    project.store()->ReadPoint(&p, L"3");
    figures->AddPoint(&p, 2334, ep, f, 0, 0);
    project.store()->ReadPoint(&p, L"4");
    figures->AddPoint(&p, 2332, ep, f, 0, 0);
    SegmentPnt* arcStart = f->first->next;  // 2, through 3, to 4

    CLineCmdBar* bar = Bar();
    bar->SelectNode(arcStart);
    EXPECT_EQ(bar->BuildHudText(), CString(L"EP:1 curve 2 - 3 - 4"));

    CString asked;
    session().on<CPrompt>([&](WindowDriver& d) {
        // The prompt has separate fields for long and short messages; the long one is read when it
        // has text.
        asked = d.text(IDC_PROMPT_LONG_MESSAGE).IsEmpty() ? d.text(IDC_PROMPT_MESSAGE)
                                                          : d.text(IDC_PROMPT_LONG_MESSAGE);
        d.click(IDCANCEL);
    });
    figures->ConfirmDeleteSegment(arcStart);
    EXPECT_NE(asked.Find(L"Curve 2 - 3 - 4"), -1) << asked.GetString();
    EXPECT_NE(asked.Find(L"EP:1"), -1) << asked.GetString();
    EXPECT_EQ(figures->CountNodes(f), 4);

    // Yes: the arc at the end goes with its two nodes.
    session().on<CPrompt>([](WindowDriver& d) { d.click(IDOK); });
    figures->ConfirmDeleteSegment(arcStart);
    // Nodes 3 and 4 exist only as the middle and end of the arc, so both go and the line from 1 to
    // 2 remains.
    EXPECT_EQ(figures->CountNodes(f), 2);
    EXPECT_EQ(figures->GetLastNode(f)->pnt.GetIdTxt(), CString(L"2"));
}

}  // namespace

namespace {

// Calls the pick handler directly, without the map, and checks that the document and the bar agree
// on the node. The frame goes from mode 3 to mode 6 while the bar is open.
TEST_F(FigureUi, APickedNodeOpensTheLineCommandBar)
{
    FigInfo* f = Figure(nullptr, {L"1", L"2", L"3"});
    frame()->SetUIMode(3);
    figures->OnNodePicked(f->first->next);
    EXPECT_EQ(figures->GetSelectedNode(), f->first->next);
    EXPECT_EQ(frame()->GetUIMode(), 6);
    EXPECT_EQ(Bar()->GetSelectedNode(), f->first->next);
    // Found again by the key of its drawn segment.
    EXPECT_EQ(figures->FindNodeByKey(f->first->next->hKey), f->first->next);
    Bar()->OnClose();
    EXPECT_EQ(Bar()->GetSelectedNode(), nullptr);
}

TEST_F(FigureUi, ATapOnAFigureOnTheMapOpensTheLineCommandBar)
{
    // Points 2 and 4 lie on one side, so the middle of their segment is
    // away from every marker.
    FigInfo* f = Figure(nullptr, {L"2", L"4", L"6"});
    frame()->SetUIMode(3);
    frame()->SetCmdMenu();
    frame()->ResetPickMode();
    NDCView* map = app().GetNDCView();
    auto* view = dynamic_cast<CKestrovaView*>(frame()->GetActiveView());
    ASSERT_TRUE(map && view);
    // The tap is interpreted by the map's current operator, so the test is meaningful only while
    // the selecting one is active.
    ASSERT_NE(dynamic_cast<NDCOpSelectAperture*>(map->GetOperator()), nullptr);
    // Fitting the view brings the segment into the window; it has to be done before the point is
    // projected, since the projection depends on the view.
    view->FitToExtents();
    session().pump();
    Pnt a, b;
    project.store()->ReadPoint(&a, L"2");
    project.store()->ReadPoint(&b, L"4");
    CPoint tap;
    // The graphics hold coordinates less the model's origin.
    const NDCModel* model = NDCModel::Get();
    ASSERT_NE(model, nullptr);
    // The middle of 2 and 4 is (1030, 500), while point 3 lies at (1030, 507), 7 units off. The
    // origin is subtracted in double precision before the cast, because a float keeps only about
    // seven digits and would lose detail on large coordinates.
    ASSERT_TRUE(map->ProjectToWindow({static_cast<float>((a.easting + b.easting) / 2 - model->GetOriginX()),
                                      static_cast<float>((a.northing + b.northing) / 2 - model->GetOriginY()),
                                      static_cast<float>((a.elevation + b.elevation) / 2 - model->GetOriginZ())},
                                     tap));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tap.x, tap.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(tap.x, tap.y));
    session().pump();
    EXPECT_EQ(frame()->GetUIMode(), 6);
    // A hit between two points selects the node where that segment starts, here point 2.
    EXPECT_EQ(figures->GetSelectedNode(), f->first);
    EXPECT_EQ(Bar()->GetSelectedNode(), f->first);
    session().idle();
    EXPECT_TRUE(Bar()->IsVisible());
    Bar()->OnClose();
    EXPECT_EQ(frame()->GetUIMode(), 3);
}

// Ending the linework lets go of the active figure, and the line command
// bar that works on it closes; starting a kind of segment leaves it open.
TEST_F(FigureUi, EndingTheLineworkClosesTheLineCommandBar)
{
    FigInfo* f = Figure(nullptr, {L"1", L"2", L"3"});
    frame()->SetUIMode(3);
    // Opening the bar sets mode 6, which the checks below use to tell whether it is still open.
    frame()->ShowLineCmdBar(1, f->first->next);
    session().pump();
    ASSERT_EQ(frame()->GetUIMode(), 6);
    app().SetLineCommand(2333);
    EXPECT_EQ(frame()->GetUIMode(), 6);
    app().SetLineCommand(0);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    EXPECT_EQ(app().GetLineCommand(), 0);
    EXPECT_EQ(figures->GetActiveFigure(), nullptr);
}

// Presses two buttons that hand the selected figure to another toolbar, and checks the frame's
// mode and the figure each toolbar received.
TEST_F(FigureUi, OffsetsAndDrawingStartOnTheSelectedFigure)
{
    FigInfo* f = Figure(nullptr, {L"1", L"2", L"3"});
    frame()->SetUIMode(3);
    frame()->ShowLineCmdBar(1, f->first->next);
    session().pump();
    // Sends the message a clicked button sends to its parent, then runs whatever that posted, so
    // the new mode can be read straight afterwards.
    const auto press = [&](int id) {
        Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        session().pump();
    };
    press(CLineCmdBar::IDC_LC_OFFSETS);
    EXPECT_EQ(frame()->GetUIMode(), 12);
    EXPECT_EQ(frame()->GetOffsetToolbar()->GetFigure(), f);
    frame()->ShowOffsetToolbar(0, nullptr, 0, nullptr, 0);

    // The offset toolbar has taken the frame to another mode, so the bar is opened again on the
    // same node before the next button.
    frame()->ShowLineCmdBar(1, f->first->next);
    session().pump();
    press(CLineCmdBar::IDC_LC_DRAW);
    EXPECT_EQ(frame()->GetUIMode(), 16);
    auto* draw = dynamic_cast<CDrawToolbar*>(frame()->GetBar(CMainFrame::BarDraw));
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->GetCurrentFigure(), f);
    frame()->ShowDrawToolbar(0, nullptr, nullptr);
}

}  // namespace

namespace {

// Reads the file character by character without skipping blanks or line ends, so comparisons are
// exact. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Compares each chain with its exact text, then joins them all in one document for an XML parser
// to read.
TEST_F(FigureUi, ChainsAreExactEscapedAndWellFormed)
{
    // The codes live on the stack and the figures only point at them, so they are declared ahead
    // of the loop that uses them.
    FeatureControl ep;
    ep.code = L"EP";
    ep.description = L"Edge of pavement";
    FeatureControl amp;
    amp.code = L"A&B";
    // This value turns the DTMAttribute from ground into feature, as the expected text of the
    // escaped case shows.
    amp.slot4 = 1;
    struct Case {
        const char* what;
        FeatureControl* code;
        const wchar_t* name;
        int sequence;
        std::initializer_list<const wchar_t*> ids;
        const char* expected;
    };
    const Case cases[] = {
        {"coded", &ep, L"EP", 3, {L"1", L"2", L"3"},
         "<Chain name=\"EP3\" desc=\"EP\" code=\"EP\" DTMAttribute=\"ground\">1 2 3</Chain>"},
        {"escaped", &amp, L"Fence \"north\" <old>", 1, {L"4"},
         "<Chain name=\"A&amp;B1\" desc=\"Fence &quot;north&quot; &lt;old&gt;\" code=\"A&amp;B\" "
         "DTMAttribute=\"feature\">4</Chain>"},
        {"no nodes", &ep, L"EP", 4, {}, "<Chain name=\"EP4\" desc=\"EP\" code=\"EP\" DTMAttribute=\"ground\"></Chain>"},
        // Only arises with an empty code list: the name starts with two
        // quotation marks, written escaped.
        {"no code entry", nullptr, L"Kerb", 2, {L"5"},
         "<Chain name=\"&quot;&quot;:2 Kerb\" code=\"\" DTMAttribute=\"ground\">5</Chain>"},
    };
    const std::string path = (project.dir / "chains.xml").string();
    std::string all = "<Chains>";
    for (const Case& c : cases) {
        FigInfo* f = CFigures::NewFigInfo();
        f->fc = c.code;
        f->name = c.name;
        f->grp = static_cast<std::int16_t>(c.sequence);
        SegmentPnt* last = nullptr;
        for (const wchar_t* id : c.ids) {
            Pnt p;
            project.store()->ReadPoint(&p, id);
            // Each node is linked behind the previous one, and the first becomes the head. With an
            // empty list the head stays null, which is the case without nodes.
            last = CFigures::NewNode(f, &p, 0, last);
            if (!f->first)
                f->first = last;
        }
        {
            FStream out(CString::FromUtf8(path).GetString());
            figures->WriteChain(out, f);
        }
        const std::string text = ReadAll(path);
        EXPECT_EQ(text, c.expected) << c.what;
        all += text;
        CFigures::FreeFigure(f);
    }
    all += "</Chains>";
    // The shell reports a non-zero status when the tool is absent. The exact comparisons have
    // already run by then, so only the parser check is skipped.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    {
        std::ofstream out(path);
        out << all;
    }
    // The parser prints nothing for good input and returns a non-zero status for malformed text.
    // The quotes keep a path with blanks in one argument.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << all;
}

}  // namespace
