// The main window with a project open: the bars of each user-interface mode,
// their docking, the help pages, the instrument events, the map picks and
// every tool's opening and closing.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../core/ExchangeProject.h"
#include "../core/FakePort.h"
#include "app/cogo/DrawToolbar.h"
#include "app/cogo/InverseToolbar.h"
#include "app/cogo/OffsetToolbar.h"
#include "app/cogo/PointTool.h"
#include "app/core/KestrovaView.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/mainframe/KeyPadDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mainframe/MapToolbar.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/MapViewBar.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SelectLineToolbar.h"
#include "app/mainframe/SelectPointToolbar.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/mainframe/XGDialog.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StakeInfoDlg.h"
#include "app/staking/StakeViewDlg.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"
#include "app/tsui/T2DialogBar.h"
#include "model/Object.h"
#include "ui/CObserver.h"
#include "ui/CEditEx.h"
#include "ui/CLoadStr.h"

using kvtest::ExchangeProject;
using kvtest::FakePort;
using kv::ui::test::WindowDriver;
using B = CMainFrame::Bar;

namespace {

// What a tool that asked for picks was handed.
struct PickRecorder : Object {
    PickRecorder() : Object(nullptr) {}
    // Keeps the picks in the order they arrive. The data pointers are stored as handed over and
    // belong to the test.
    void InputCallback(int code, void* data, LONG extra, DWORD kind) override
    {
        picks.push_back({code, data, extra, kind});
    }
    struct Pick {
        int code;
        void* data;
        LONG extra;
        DWORD kind;
    };
    std::vector<Pick> picks;
};

// An open project in a window of the given size, portrait unless told otherwise. googletest makes
// a new fixture for each test, so bars, modes and stored points do not carry over through it.
struct MainFrameTest : ::testing::Test {
    explicit MainFrameTest(int width = 480, int height = 640) : project("Site", std::string(), width, height) {}
    // A fatal failure here keeps the test body from running, so the tests can use frame() without
    // checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        // What follows every opening of a project, the map's readiness among it.
        app().OnProjectOpened(nullptr);
        // Handles what opening the project left in the message queue before the state is checked.
        session().pump();
        ASSERT_NE(frame(), nullptr);
        ASSERT_EQ(app().IsProjectReady(), 1);
    }
    CKestrovaApp& app() { return project.app(); }
    // Gives null when the main window is of another class, which SetUp turns into a failure.
    CMainFrame* frame() { return dynamic_cast<CMainFrame*>(app().m_pMainWnd); }
    kv::ui::test::Session& session() { return project.session(); }
    // The bars SetCmdMenu leaves shown.
    std::set<B> Shown()
    {
        std::set<B> shown;
        // Walks the whole Bar enumeration, so a bar that is shown by mistake turns up in the set
        // as well. A null bar counts as not shown.
        for (int b = 0; b < CMainFrame::BarCount; ++b)
            if (CDialogBar* bar = frame()->GetBar(static_cast<B>(b)); bar && bar->IsVisible())
                shown.insert(static_cast<B>(b));
        return shown;
    }
    // SetUIMode alone is not enough: SetCmdMenu brings the bars into line with the mode.
    // CControlBar::IsVisible also counts a bar whose showing is still pending, so the result is
    // right before the idle step has run.
    std::set<B> ShownInMode(int mode)
    {
        frame()->SetUIMode(mode);
        frame()->SetCmdMenu();
        return Shown();
    }
    // The window rectangle is in screen coordinates; turning it into the frame's client
    // coordinates lets it be compared with GetClientRect and with the other bars.
    CRect BarRect(B bar)
    {
        CRect r;
        frame()->GetBar(bar)->GetWindowRect(&r);
        frame()->ScreenToClient(&r);
        return r;
    }
    ExchangeProject project;
};

// TEST_F builds its fixture without arguments, so the other orientation needs a class of its own.
struct LandscapeFrame : MainFrameTest {
    LandscapeFrame() : MainFrameTest(640, 480) {}
};

}  // namespace

TEST_F(MainFrameTest, AllThirtyBarsAreMadeWithTheirTemplates)
{
    // The template ids stand in the order of the Bar enumeration, so a bar inserted or moved there
    // needs the same change here.
    const UINT ids[CMainFrame::BarCount] = {2578, 2028, 2189, 2163, 2992, 2059, 2076, 2031, 2109, 2113,
                                            2850, 2813, 2696, 2057, 2069, 2905, 2032, 2065, 2902, 2906,
                                            2029, 2147, 2901, 2027, 2889, 2975, 2979, 2983, 2986, 2636};
    for (int b = 0; b < CMainFrame::BarCount; ++b) {
        CDialogBar* bar = frame()->GetBar(static_cast<B>(b));
        // Fatal, because the next checks go through the pointer.
        ASSERT_NE(bar, nullptr) << b;
        ASSERT_NE(bar->m_hWnd, nullptr) << b;
        EXPECT_EQ(static_cast<UINT>(bar->GetDlgCtrlID()), ids[b]) << b;
    }
}

TEST_F(MainFrameTest, EachModeShowsExactlyItsBars)
{
    // An instrument type has to be set first, or the instrument bar would be missing from the
    // modes that list it.
    app().SetInstType(2);
    const std::set<B> viewOnly{B::BarViewControl};
    // Comparing sets catches an extra bar as well as a missing one, and the order within a row
    // does not matter. Mode 22 is the only row without the view control bar. Modes 0, 2 and 30
    // have no tool bar of their own and fall back to the view control bar alone, as 15 does.
    const std::map<int, std::set<B>> expected = {
        {3, {B::BarTopo1, B::BarInstrument, B::BarViewControl}},
        {4, {B::BarTopo2, B::BarViewControl, B::BarInstrument}},
        {5, {B::BarPointTool, B::BarViewControl}},
        {6, {B::BarLineCmd, B::BarViewControl}},
        {7, {B::BarStake, B::BarInstrument, B::BarViewControl}},
        {8, {B::BarTravIntersect, B::BarViewControl}},
        {9, {B::BarSelectPoint, B::BarViewControl}},
        {10, {B::BarSelectLine, B::BarViewControl}},
        {11, {B::BarOffsetX, B::BarViewControl}},
        {12, {B::BarOffset, B::BarViewControl}},
        {13, {B::Bar3DCtrl, B::BarViewControl}},
        {14, {B::BarInvertTool, B::BarViewControl}},
        {15, viewOnly},
        {16, {B::BarDraw, B::BarViewControl}},
        {17, {B::BarPattern, B::BarViewControl}},
        {18, {B::BarInverse, B::BarViewControl}},
        {19, {B::BarMapToolbar, B::BarInstrument, B::BarViewControl}},
        {20, {B::BarParcelTool, B::BarViewControl}},
        {21, {B::BarMapView, B::BarViewControl}},
        {22, {B::BarStake, B::BarSectionView, B::BarInstrument}},
        {23, {B::BarArea, B::BarViewControl}},
        {24, {B::BarBaseline, B::BarViewControl}},
        {25, {B::BarSurface, B::BarViewControl}},
        {26, {B::BarResection, B::BarInstrument, B::BarViewControl}},
        {27, {B::BarLinePartition, B::BarViewControl}},
        {28, {B::BarTemplateSave, B::BarViewControl}},
        {29, {B::BarTemplateOpen, B::BarViewControl}},
        {0, viewOnly},
        {2, viewOnly},
        {30, viewOnly},
    };
    for (const auto& [mode, bars] : expected)
        EXPECT_EQ(ShownInMode(mode), bars) << "mode " << mode;

    // The observation bar follows its flag in every mode.
    frame()->ShowObservationToolbar(1);
    // Three different starting sets: 3 with the instrument bar, 15 with the view control bar
    // alone, and 22 without it.
    for (int mode : {3, 15, 22}) {
        std::set<B> bars = expected.at(mode);
        bars.insert(B::BarObservation);
        EXPECT_EQ(ShownInMode(mode), bars) << "mode " << mode;
    }
    // The flag outlasts a change of mode, so it is cleared before the next sets are compared.
    frame()->ShowObservationToolbar(0);

    // Topo bar 2 shows its companions by its two flags; the stake bar hides
    // the view control bar under a shown stake view.
    frame()->SetTopo2ViewControl(0);
    // With both flags off, mode 4 drops from three bars to topo bar 2 alone.
    frame()->SetTopo2InstrumentBar(0);
    EXPECT_EQ(ShownInMode(4), std::set<B>{B::BarTopo2});
    frame()->ShowStakeView(1, L"Stake");
    // The row for mode 7 without the view control bar.
    const std::set<B> staking{B::BarStake, B::BarInstrument};
    EXPECT_EQ(ShownInMode(7), staking);
    // Hides the stake view again, so that it does not stay open into the end of the test.
    frame()->ShowStakeView(0, L"Stake");
}

TEST_F(MainFrameTest, CorrectionsHideTheInstrumentBarAndEverythingWithoutAProject)
{
    // No instrument chosen (type 64): never the instrument bar.
    app().SetInstType(64);
    // These modes list the instrument bar in the table above when an instrument is chosen.
    for (int mode : {3, 7, 19, 22, 26})
        EXPECT_EQ(ShownInMode(mode).count(B::BarInstrument), 0u) << mode;
    app().SetInstType(4);
    // The bar comes back with another type, so its absence above came from the instrument type and
    // not from the mode.
    EXPECT_EQ(ShownInMode(3).count(B::BarInstrument), 1u);

}

// A plain TEST, because the fixture would open a project.
TEST(MainFrameWithoutProject, ShowsOnlyTheObservationBarAndTheToolBars)
{
    kvtest::ProgramFolder folder;
    kvtest::ViewedApp viewed(folder);
    CMainFrame* frame = viewed.frame;
    ASSERT_NE(frame, nullptr);
    // The condition the whole test rests on: with a ready project the sets below would be those of
    // the mode table.
    ASSERT_NE(viewed.run.app->IsProjectReady(), 1);
    viewed.run.app->SetInstType(2);
    // The same steps as ShownInMode, which belongs to the fixture and cannot be used here.
    auto shown = [&](int mode) {
        frame->SetUIMode(mode);
        frame->SetCmdMenu();
        std::set<B> bars;
        for (int b = 0; b < CMainFrame::BarCount; ++b)
            if (CDialogBar* bar = frame->GetBar(static_cast<B>(b)); bar && bar->IsVisible())
                bars.insert(static_cast<B>(b));
        return bars;
    };
    // Without a project in the map mode 3 shows nothing; the observation
    // bar still follows its flag.
    EXPECT_TRUE(shown(3).empty());
    frame->ShowObservationToolbar(1);
    EXPECT_EQ(shown(3), std::set<B>{B::BarObservation});
    // The observation flag is still on from the step before, so its bar joins the draw bar. The
    // view control bar, which mode 16 shows with a project, stays hidden.
    const std::set<B> draw{B::BarDraw, B::BarObservation};
    EXPECT_EQ(shown(16), draw);
}

TEST_F(MainFrameTest, PortraitDocksTheInstrumentBarOutermost)
{
    app().SetInstType(2);
    // Called for its effect on the bars; the returned set is not needed.
    ShownInMode(3);
    // The idle step shows the bars and lays the frame out.
    frame()->OnIdleUpdateCmdUI();
    CRect client;
    frame()->GetClientRect(&client);
    const CRect instrument = BarRect(B::BarInstrument);
    const CRect view = BarRect(B::BarViewControl);
    const CRect topo = BarRect(B::BarTopo1);
    // The instrument bar runs the whole height at the right edge; the other
    // bars stop at it.
    EXPECT_EQ(instrument.top, 0);
    EXPECT_EQ(instrument.bottom, client.bottom);
    EXPECT_EQ(instrument.right, client.right);
    // A bar that is laid out takes its strip from what the earlier ones left. Two bars ending at
    // the instrument bar's left edge therefore mean that it got its place before them.
    EXPECT_EQ(view.right, instrument.left);
    EXPECT_EQ(topo.right, instrument.left);
    // The view control bar lies at the top and topo bar 1 at the bottom, which leaves the map the
    // space between them.
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(topo.bottom, client.bottom);
}

TEST_F(LandscapeFrame, LandscapeDocksTheInstrumentBarBetweenTheOthers)
{
    app().SetInstType(2);
    ShownInMode(3);
    // The idle step shows the bars and lays the frame out.
    frame()->OnIdleUpdateCmdUI();
    CRect client;
    frame()->GetClientRect(&client);
    // Makes sure that the window really came out wider than high; otherwise the portrait layout
    // would be measured.
    ASSERT_GT(client.Width(), client.Height());
    const CRect instrument = BarRect(B::BarInstrument);
    const CRect view = BarRect(B::BarViewControl);
    const CRect topo = BarRect(B::BarTopo1);
    EXPECT_EQ(topo.left, 0);
    EXPECT_EQ(topo.right, client.right);
    EXPECT_EQ(view.right, client.right);
    // From top to bottom the order is view control bar, instrument bar, map space, topo bar,
    // except that the instrument bar here reaches all the way down to the topo bar.
    EXPECT_EQ(instrument.top, view.bottom);
    EXPECT_EQ(instrument.bottom, topo.top);
    EXPECT_EQ(instrument.right, client.right);
}

TEST_F(MainFrameTest, HelpPagesAreLookedUpOnceAndAMissingOneIsSaid)
{
    namespace fs = std::filesystem;
    const fs::path help = project.folder.programs / "Help";
    fs::create_directories(help);
    // The temporary stream closes at the end of the statement, so the file is on the disk before
    // the page is looked up.
    std::ofstream(help / "Topo_Toolbar.htm") << "<html></html>";
    ASSERT_FALSE(app().GetHelpPath().IsEmpty());

    CString path;
    // The page numbers used here go with the user-interface modes: 3 is the topo bar and 16 the
    // draw tool.
    EXPECT_EQ(frame()->GetHelpPage(3, &path), 1);
    EXPECT_EQ(path, app().GetHelpPath() + L"Topo_Toolbar.htm");
    // Page 15 has no name; indexes outside 0 to 29 have no page.
    EXPECT_EQ(frame()->GetHelpPage(15, nullptr), 0);
    // 30 and -1 lie just outside the two ends of the range, and the null path is allowed when only
    // the answer matters.
    EXPECT_EQ(frame()->GetHelpPage(30, nullptr), 0);
    EXPECT_EQ(frame()->GetHelpPage(-1, nullptr), 0);

    // A page missing at its first look stays missing for the run.
    EXPECT_EQ(frame()->GetHelpPage(16, nullptr), 0);
    std::ofstream(help / "Draw_Tool.htm") << "<html></html>";
    // The file exists by now, yet the answer is still 0: the first look is remembered. A test that
    // wants a page has to write its file before anything asks for it.
    EXPECT_EQ(frame()->GetHelpPage(16, nullptr), 0);

    // Registered before ShowHelp, because the prompt opens inside that call and needs the handler
    // to close it.
    session().on<CPrompt>([](WindowDriver& d) {
        EXPECT_EQ(d.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(26298)));
        d.click(IDCANCEL);
    });
    frame()->ShowHelp(16);
}

TEST_F(MainFrameTest, TheLatestTrackedPositionReachesTheMap)
{
    NDCView* map = app().GetNDCView();
    ASSERT_NE(map, nullptr);
    // Both posts come before the handler runs: each handling delivers the
    // second position.
    std::thread worker([f = frame()] {
        f->PostTrackUpdate(5000.0, 2000.0, 10.0, 0.0, 0.0);
        f->PostTrackUpdate(5100.5, 2050.25, 12.0, 0.0, 0.0);
    });
    // Joining before pumping makes sure that both positions are in place before either message is
    // handled.
    worker.join();
    session().pump();
    double x = 0, y = 0, z = 0;
    map->GetTrackedTarget(x, y, z);
    NDCModel* model = NDCModel::Get();
    ASSERT_NE(model, nullptr);
    // The first value posted comes out as the map's y and the second as its x. The expected
    // numbers go through the model's offsets, because the map does not hold the project
    // coordinates themselves.
    EXPECT_NEAR(x, model->OffsetX(2050.25), 1e-9);
    EXPECT_NEAR(y, model->OffsetY(5100.5), 1e-9);
    EXPECT_NEAR(z, model->OffsetZ(12.0), 1e-9);
    EXPECT_EQ(map->IsTargetShown(), 1);
}

TEST_F(MainFrameTest, TheDistanceMeterReadingReachesTheInstrumentBar)
{
    Shot shot;
    shot.hz = 12.5;
    shot.zenith = 91.0;
    shot.slopeDist = 34.567;
    // The shot is captured by value, so the worker has its own copy.
    std::thread worker([f = frame(), shot] { f->PostRanvexReading(shot); });
    worker.join();
    session().pump();
    ASSERT_NE(frame()->GetT2DialogBar(), nullptr);
    // Read only after the pump, since the posted reading is delivered by the main thread's message
    // handling.
    EXPECT_DOUBLE_EQ(frame()->GetT2DialogBar()->GetLiveObservation().slopeDist, 34.567);
    EXPECT_DOUBLE_EQ(frame()->GetT2DialogBar()->GetLiveObservation().hz, 12.5);
}

TEST_F(MainFrameTest, PicksReachTheRequesterWithTheirCodes)
{
    // Only the addresses of these two matter; they stand for a map object and a figure.
    int object = 0, figure = 0;
    // Nobody asked: nothing happens.
    frame()->OnMapObjectSelected(&object, 1);
    frame()->OnMapFigureSelected(&figure);
    frame()->OnMapAreaSelected();

    PickRecorder tool;
    // Pan mode is switched on first, to show that asking for a pick ends it. Otherwise a tap could
    // still belong to the navigation.
    frame()->GetViewControlDlg()->SendMessage(WM_COMMAND, ID_VIEW_PAN);
    ASSERT_EQ(frame()->GetViewControlDlg()->GetNavigationMode(), CViewControlDlg::NavPan);
    frame()->SetPickMode(2, &tool);
    EXPECT_EQ(frame()->GetViewControlDlg()->GetNavigationMode(), CViewControlDlg::NavNone);
    auto* view = dynamic_cast<CKestrovaView*>(frame()->GetMapView());
    ASSERT_NE(view, nullptr);
    // The view takes over the mode given to SetPickMode.
    EXPECT_EQ(view->GetSelectionMode(), 2);

    frame()->OnMapObjectSelected(&object, 7);
    frame()->OnMapFigureSelected(&figure);
    frame()->OnMapAreaSelected();
    // Fatal, because the loop below indexes the three picks.
    ASSERT_EQ(tool.picks.size(), 3u);
    // All picks carry the same code, and the kind tells them apart: 2 for an object, 3 for a
    // figure, 9 for an area. Only the object pick passes an extra value on, and the area pick has
    // no data.
    const PickRecorder::Pick expected[] = {{2382, &object, 7, 2}, {2382, &figure, 0, 3}, {2382, nullptr, 0, 9}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tool.picks[i].code, expected[i].code) << i;
        EXPECT_EQ(tool.picks[i].data, expected[i].data) << i;
        EXPECT_EQ(tool.picks[i].extra, expected[i].extra) << i;
        EXPECT_EQ(tool.picks[i].kind, expected[i].kind) << i;
    }

    // The end of a pick clears the message and picks normally again; the
    // requester stays.
    app().GetNDCView()->SetHudMessage(L"Pick a point", 0);
    frame()->ResetPickMode();
    // Mode 1 is normal picking, as opposed to the requested mode 2.
    EXPECT_EQ(view->GetSelectionMode(), 1);
    EXPECT_TRUE(app().GetNDCView()->GetHudMessage().IsEmpty());
    EXPECT_EQ(frame()->GetPickRequester(), &tool);
}

// The message boxes of the program's code show as its prompt, titled with
// the box's caption (the product's name without one), and give the answer of
// the button tapped.
TEST_F(MainFrameTest, TheProgramsMessageBoxesShowAsItsPrompt)
{
    auto request = [](const wchar_t* text, const wchar_t* caption, UINT type) {
        kv::msgbox::Request r;
        r.text = text;
        r.caption = caption;
        r.type = type;
        return r;
    };
    // The prompt has its own buttons, so each row maps a tapped button to the answer the box's
    // caller expects. In a yes/no box IDCANCEL means no, as there are only two buttons; with a
    // cancel button beside them, no moves to the extra button. An OK box answers IDOK even when it
    // is left by IDCANCEL, as the Windows message box does.
    const struct {
        UINT type;
        int tapped;   // the prompt's button
        int answer;   // what the box gives
    } cases[] = {
        {MB_OK, IDCANCEL, IDOK},
        {MB_OKCANCEL, IDOK, IDOK},
        {MB_OKCANCEL, IDCANCEL, IDCANCEL},
        {MB_YESNO, IDOK, IDYES},
        {MB_YESNO, IDCANCEL, IDNO},
        {MB_YESNOCANCEL, IDC_XG_EXTRA, IDNO},
        {MB_YESNOCANCEL, IDCANCEL, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Registered for each case, since each one opens a prompt of its own. The references stay
        // valid because ShowMessageBox returns only after the prompt has closed.
        session().on<CPrompt>([&](WindowDriver& d) {
            EXPECT_EQ(dynamic_cast<CPrompt*>(d.wnd())->GetTitle(), L"Point");
            EXPECT_EQ(d.text(IDC_PROMPT_MESSAGE), L"Point 7 is not in the project.");
            d.click(c.tapped);
        });
        EXPECT_EQ(frame()->ShowMessageBox(request(L"Point 7 is not in the project.", L"Point", c.type)), c.answer);
    }
    session().on<CPrompt>([&](WindowDriver& d) {
        // An empty caption falls back to the application title.
        EXPECT_EQ(dynamic_cast<CPrompt*>(d.wnd())->GetTitle(), CXGDialog::GetAppTitle());
        d.click(IDCANCEL);
    });
    EXPECT_EQ(frame()->ShowMessageBox(request(L"Stored.", L"", MB_OK)), IDOK);
    // The rare button sets are the framework's.
    EXPECT_EQ(frame()->ShowMessageBox(request(L"Try again?", L"Point", MB_RETRYCANCEL)), 0);
}

TEST_F(MainFrameTest, OnlyTheFirstModelessDialogKeepsTheFocus)
{
    // These have no window behind them; the frame only has to remember and compare their
    // addresses.
    CWnd first, second;
    frame()->CurrentModelessDlg_Set(&first);
    frame()->CurrentModelessDlg_Set(&second);
    EXPECT_EQ(frame()->GetCurrentModelessDlg(), &first);
    // Clearing with a dialog that is not the current one changes nothing, so a second dialog that
    // closes cannot take the place from the first.
    frame()->CurrentModelessDlg_Clear(&second);
    EXPECT_EQ(frame()->GetCurrentModelessDlg(), &first);
    frame()->CurrentModelessDlg_Clear(&first);
    EXPECT_EQ(frame()->GetCurrentModelessDlg(), nullptr);
}

// The current modeless dialog takes the map's taps, so a dialog made hidden
// (a manager prepared at project open) must not become it.
TEST_F(MainFrameTest, OnlyAModelessDialogOnScreenBecomesTheCurrentOne)
{
    CXGDialog dialog(2851);
    // With 0 the window is made but kept hidden, which is the case the frame must not count as
    // current.
    dialog.ShowModeless(0);
    ASSERT_NE(dialog.m_hWnd, nullptr);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(frame()->GetCurrentModelessDlg(), nullptr);
    dialog.ShowModeless(1);
    EXPECT_EQ(frame()->GetCurrentModelessDlg(), &dialog);
    dialog.HideModeless();
    // Hiding is enough to give up the place; the dialog need not be closed for it.
    EXPECT_EQ(frame()->GetCurrentModelessDlg(), nullptr);
    dialog.CloseModeless();
}

// A modeless dialog shown again (as the coordinate database is after Key In's
// Store Point closes) comes above the main window, which a modal dialog's end
// brought to the top: the screen shows the window that takes the taps.
TEST_F(MainFrameTest, AModelessDialogShownAgainIsAboveTheMainWindow)
{
    CXGDialog dialog(2851);
    dialog.ShowModeless(1);
    ASSERT_NE(dialog.m_hWnd, nullptr);
    // The first round checks the first showing, the second the showing after the main window has
    // come to the front.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "shown" : "shown again over the main window");
        // GW_HWNDFIRST gives the topmost window among the top-level ones, whichever of them is
        // asked.
        EXPECT_EQ(::GetWindow(frame()->m_hWnd, GW_HWNDFIRST), dialog.m_hWnd);
        EXPECT_EQ(::GetActiveWindow(), dialog.m_hWnd);
        // What the end of a modal dialog owned by the main window does.
        frame()->SetForegroundWindow();
        // Fatal, because the second round would prove nothing if the main window had not really
        // come to the top.
        ASSERT_EQ(::GetWindow(frame()->m_hWnd, GW_HWNDFIRST), frame()->m_hWnd);
        dialog.ShowModeless(1);
    }
    dialog.HideModeless();
    dialog.CloseModeless();
}

TEST_F(MainFrameTest, APickedPointOpensThePointToolAndIsLookedUpByName)
{
    // The arguments are the name, then 5000 and 2000; the Pnt values elsewhere in these tests give
    // the same position as 2000, 5000.
    ASSERT_EQ(project.store_point(L"17", 5000, 2000, 10), 1);
    CgPointsKV* points = TheLXDoc().GetActivePoints();
    ASSERT_NE(points, nullptr);
    CgPointKV* point = points->FindPoint(L"17");
    ASSERT_NE(point, nullptr);

    // Nothing current yet: nothing happens.
    frame()->SetCurrentPoint(nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 3);

    // Giving a point remembers its name and opens the point tool, so the mode goes from 3 to 5.
    frame()->SetCurrentPoint(point);
    EXPECT_EQ(frame()->GetCurrentPointName(), CString(L"17"));
    EXPECT_EQ(frame()->GetUIMode(), 5);
    EXPECT_EQ(frame()->GetPointTool()->GetPoint(), point);
    // Closing the tool leaves the current point's name in place, which is why it is cleared before
    // the next check.
    frame()->ShowPointTool(0, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 3);

    // A name no longer in the store: nothing happens.
    frame()->ClearCurrentPoint();
    frame()->SetCurrentPoint(nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 3);
}

namespace {

// One tool: how it opens and closes, its mode and its bar.
struct ToolCase {
    const char* name;
    int mode;
    B bar;
    // Both calls get the frame as an argument, so the table can be built without a fixture.
    std::function<void(CMainFrame&)> open;
    std::function<void(CMainFrame&)> close;
    // The mode after closing from mode 3.
    int closedMode = 3;
};

// One row for each opening function of the main window tested here. Five rows share mode 7 and the
// stake bar, because the kinds of staking work in the same bar. The section view is the only row
// that closes to another mode than topo: it goes back to staking, mode 7.
std::vector<ToolCase> Tools()
{
    // Static, because the lambdas use it without capturing it and are called after this function
    // has returned. Its address also stays valid for a tool that keeps it.
    static Pnt point(2000, 5000, 10);
    return {
        {"topo 2", 4, B::BarTopo2, [](CMainFrame& f) { f.ShowTopoToolbar2(1); },
         [](CMainFrame& f) { f.ShowTopoToolbar2(0); }},
        {"point tool", 5, B::BarPointTool, [](CMainFrame& f) { f.ShowPointTool(1, nullptr); },
         [](CMainFrame& f) { f.ShowPointTool(0, nullptr); }},
        {"line command", 6, B::BarLineCmd, [](CMainFrame& f) { f.ShowLineCmdBar(1, nullptr); },
         [](CMainFrame& f) { f.ShowLineCmdBar(0, nullptr); }},
        {"stake point", 7, B::BarStake, [](CMainFrame& f) { f.ShowStakePoint(1, &point); },
         [](CMainFrame& f) { f.ShowStakePoint(0, nullptr); }},
        {"stake station", 7, B::BarStake, [](CMainFrame& f) { f.ShowStakeStation(1, nullptr, &point, 1, 100, 2); },
         [](CMainFrame& f) { f.ShowStakeStation(0, nullptr, nullptr, 0, 0, 0); }},
        {"stake alignment", 7, B::BarStake, [](CMainFrame& f) { f.ShowStakeAlignment(1, nullptr, 0); },
         [](CMainFrame& f) { f.ShowStakeAlignment(0, nullptr, 0); }},
        {"stake bar", 7, B::BarStake, [](CMainFrame& f) { f.ShowStakeBar(1, 12.5, nullptr); },
         [](CMainFrame& f) { f.ShowStakeBar(0, 0, nullptr); }},
        {"stake surface", 7, B::BarStake, [](CMainFrame& f) { f.ShowStakeSurface(1); },
         [](CMainFrame& f) { f.ShowStakeSurface(0); }},
        {"traverse", 8, B::BarTravIntersect, [](CMainFrame& f) { f.ShowTravIntersect(1); },
         [](CMainFrame& f) { f.ShowTravIntersect(0); }},
        {"select point", 9, B::BarSelectPoint,
         [](CMainFrame& f) { f.ActivateSelectPointTool(1, L"Point", L"", nullptr, 0, nullptr); },
         [](CMainFrame& f) { f.ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 0, nullptr); }},
        {"select line", 10, B::BarSelectLine, [](CMainFrame& f) { f.ShowSelectLineToolbar(1, nullptr, 0); },
         [](CMainFrame& f) { f.ShowSelectLineToolbar(0, nullptr, 0); }},
        {"offset intersection", 11, B::BarOffsetX, [](CMainFrame& f) { f.ShowOffsetIntersection(1); },
         [](CMainFrame& f) { f.ShowOffsetIntersection(0); }},
        {"offset", 12, B::BarOffset, [](CMainFrame& f) { f.ShowOffsetToolbar(1, nullptr, 0, nullptr, 0); },
         [](CMainFrame& f) { f.ShowOffsetToolbar(0, nullptr, 0, nullptr, 0); }},
        {"3D", 13, B::Bar3DCtrl, [](CMainFrame& f) { f.Show3DCtrlBar(1); }, [](CMainFrame& f) { f.Show3DCtrlBar(0); }},
        {"invert", 14, B::BarInvertTool, [](CMainFrame& f) { f.ShowInvertTool(1); },
         [](CMainFrame& f) { f.ShowInvertTool(0); }},
        {"draw", 16, B::BarDraw, [](CMainFrame& f) { f.ShowDrawToolbar(1, &point, nullptr); },
         [](CMainFrame& f) { f.ShowDrawToolbar(0, nullptr, nullptr); }},
        {"pattern", 17, B::BarPattern, [](CMainFrame& f) { f.ShowPatternToolbar(1, L"grid"); },
         [](CMainFrame& f) { f.ShowPatternToolbar(0, CString()); }},
        {"inverse", 18, B::BarInverse, [](CMainFrame& f) { f.ActivateInverseTool(1, nullptr, nullptr, 0); },
         [](CMainFrame& f) { f.ActivateInverseTool(0, nullptr, nullptr, 0); }},
        {"map tool bar", 19, B::BarMapToolbar, [](CMainFrame& f) { f.ShowMapToolbar(1, &point); },
         [](CMainFrame& f) { f.ShowMapToolbar(0, nullptr); }},
        {"parcel", 20, B::BarParcelTool, [](CMainFrame& f) { f.ShowParcelTool(1, nullptr); },
         [](CMainFrame& f) { f.ShowParcelTool(0, nullptr); }},
        {"map view", 21, B::BarMapView, [](CMainFrame& f) { f.ShowMapViewBar(1, nullptr); },
         [](CMainFrame& f) { f.ShowMapViewBar(0, nullptr); }},
        {"section view", 22, B::BarSectionView, [](CMainFrame& f) { f.ShowSectionViewbar(1); },
         [](CMainFrame& f) { f.ShowSectionViewbar(0); }, 7},
        {"area", 23, B::BarArea, [](CMainFrame& f) { f.ToggleAreaMode(1); }, [](CMainFrame& f) { f.ToggleAreaMode(0); }},
        {"baseline", 24, B::BarBaseline, [](CMainFrame& f) { f.ShowBaselineToolbar(1); },
         [](CMainFrame& f) { f.ShowBaselineToolbar(0); }},
        {"surface", 25, B::BarSurface, [](CMainFrame& f) { f.ToggleSurfaceMode(1); },
         [](CMainFrame& f) { f.ToggleSurfaceMode(0); }},
        {"resection", 26, B::BarResection, [](CMainFrame& f) { f.ShowResectionToolbar(1); },
         [](CMainFrame& f) { f.ShowResectionToolbar(0); }},
        {"line partition", 27, B::BarLinePartition, [](CMainFrame& f) { f.ShowLinePartitionToolbar(1, nullptr); },
         [](CMainFrame& f) { f.ShowLinePartitionToolbar(0, nullptr); }},
        {"template save", 28, B::BarTemplateSave, [](CMainFrame& f) { f.ShowTemplateSaveToolbar(1); },
         [](CMainFrame& f) { f.ShowTemplateSaveToolbar(0); }},
        {"template open", 29, B::BarTemplateOpen, [](CMainFrame& f) { f.ShowTemplateOpenToolbar(1); },
         [](CMainFrame& f) { f.ShowTemplateOpenToolbar(0); }},
    };
}

}  // namespace

TEST_F(MainFrameTest, EveryToolOpensInItsModeAndClosesBackToTopo)
{
    for (const ToolCase& t : Tools()) {
        SCOPED_TRACE(t.name);
        // Each tool starts from topo, so that the mode it stores at opening is 3 and the rows do
        // not depend on their order.
        frame()->SetUIMode(3);
        frame()->SetCmdMenu();
        if (t.bar == B::BarTemplateOpen) {
            // Opening asks for the template first.
            kvtest::write_bytes(project.dir / "Pad.tpl", "Points_Start\n  Point,A,1,2,3,\nPoints_End\n");
            session().on<CFileBrowseKV>([](kv::ui::test::WindowDriver& b) {
                // The file was written just before, so the browser finds it when it fills its
                // list.
                b.select_row(IDC_FB_LIST, L"Pad.tpl");
                b.click(IDOK);
            });
        }
        // A total station that does not follow the prism first shows the
        // stake information; the surveyor declines the turn.
        const bool askTurn = std::string(t.name) == "stake point";
        // Only this row expects the stake information, so only this row registers a handler for
        // it.
        if (askTurn)
            session().on<CStakeInfoDlg>([](kv::ui::test::WindowDriver& d) { d.click(IDCANCEL); });
        t.open(*frame());
        EXPECT_EQ(frame()->GetUIMode(), t.mode);
        // The frame also names the open tool's bar as the working one, which the mode alone would
        // not show.
        EXPECT_EQ(frame()->GetWorkerToolbar(), frame()->GetBar(t.bar));
        EXPECT_TRUE(frame()->GetBar(t.bar)->IsVisible());
        EXPECT_FALSE(frame()->GetBar(B::BarTopo1)->IsVisible());
        t.close(*frame());
        EXPECT_EQ(frame()->GetUIMode(), t.closedMode);
        // The section view closes to mode 7, where topo bar 1 is not expected, so the bar checks
        // are left out for it.
        if (t.closedMode == 3) {
            EXPECT_FALSE(frame()->GetBar(t.bar)->IsVisible());
            EXPECT_TRUE(frame()->GetBar(B::BarTopo1)->IsVisible());
        }
        // Handles what closing has posted before the next tool opens.
        session().pump();
    }
}

TEST_F(MainFrameTest, AToolReopenedFromItsOwnModeReturnsToTopo)
{
    frame()->ShowDrawToolbar(1, nullptr, nullptr);
    frame()->ShowDrawToolbar(1, nullptr, nullptr);
    // The second opening stored the tool's own mode, 16. Going back to that would leave the tool
    // open for good, so closing has to take topo instead.
    EXPECT_EQ(frame()->GetSavedMode(CMainFrame::ToolDraw), 16);
    frame()->ShowDrawToolbar(0, nullptr, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    // Closing also puts the stored mode back to 3, and the second round below starts from a clean
    // value.
    EXPECT_EQ(frame()->GetSavedMode(CMainFrame::ToolDraw), 3);
    frame()->ShowDrawToolbar(1, nullptr, nullptr);
    frame()->ShowDrawToolbar(0, nullptr, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 3);

    // A tool opened over another returns to it.
    frame()->ShowDrawToolbar(1, nullptr, nullptr);
    // The inverse tool stores 16, the mode of the draw tool beneath it, and closing it goes there
    // and not to topo.
    frame()->ActivateInverseTool(1, nullptr, nullptr, 0);
    frame()->ActivateInverseTool(0, nullptr, nullptr, 0);
    EXPECT_EQ(frame()->GetUIMode(), 16);
    frame()->ShowDrawToolbar(0, nullptr, nullptr);

    // Closing tools that were never opened returns to topo, the select-line
    // bar too.
    frame()->SetUIMode(15);
    // Mode 15 is set directly and no tool has been opened, so there is no opening whose mode could
    // be restored.
    frame()->ShowSelectLineToolbar(0, nullptr, 0);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    frame()->SetUIMode(15);
    frame()->ShowTemplateOpenToolbar(0);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    // The map view bar closes to topo from anywhere.
    frame()->SetUIMode(13);
    // Opened over mode 13, which is not restored on closing; other tools would go back to it.
    frame()->ShowMapViewBar(1, nullptr);
    frame()->ShowMapViewBar(0, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    // The line command bar opens only over topo, the point tool and itself.
    frame()->SetUIMode(7);
    frame()->ShowLineCmdBar(1, nullptr);
    // The request is ignored in mode 7: the mode stays as it was.
    EXPECT_EQ(frame()->GetUIMode(), 7);
}

TEST_F(MainFrameTest, ToolsFromAMenuLetItReopen)
{
    CMenuApp* menu = app().GetMenuApp();
    // Marks the next tool as started from the menu, so the menu should come back when the tool
    // closes.
    menu->SetReturnToMenu(1);
    int reopened = 0;
    session().on<CMenu1Dlg>([&](WindowDriver& d) {
        ++reopened;
        d.click(IDOK);
    });
    frame()->ShowDrawToolbar(1, nullptr, nullptr);
    frame()->ShowDrawToolbar(0, nullptr, nullptr);
    // The menu is counted only after the pump, when everything that closing has set going is done.
    session().pump();
    EXPECT_EQ(reopened, 1);
    // The flag is used up, so closing a later tool does not open the menu again.
    EXPECT_EQ(menu->GetReturnToMenu(), 0);

    // A skip request keeps the menu closed once.
    menu->SetReturnToMenu(1);
    // The skip request wins over the return flag. It is used up by one closing while the return
    // flag stays at 1, which the area check below relies on.
    menu->SetSkipReturn(1);
    frame()->ShowTemplateSaveToolbar(1);
    frame()->ShowTemplateSaveToolbar(0);
    session().pump();
    EXPECT_EQ(menu->GetReturnToMenu(), 1);
    EXPECT_EQ(menu->GetSkipReturn(), 0);

    // The area tool does not come from a menu.
    frame()->ToggleAreaMode(1);
    frame()->ToggleAreaMode(0);
    session().pump();
    // The flag is still 1, so the area tool neither opened the menu nor used the flag up.
    EXPECT_EQ(menu->GetReturnToMenu(), 1);
}

TEST_F(MainFrameTest, TheOccupiedStationIsNotStaked)
{
    // The port lives on this stack, and the connection to it is ended further down, before the
    // test returns.
    FakePort port;
    kvtest::connect_total_station(app(), port);
    ASSERT_EQ(project.store_point(L"ST1", 5000, 2000, 10), 1);
    CgPointKV* station = TheLXDoc().GetActivePoints()->FindPoint(L"ST1");
    ASSERT_NE(station, nullptr);
    // Makes ST1 the station the instrument stands on.
    app().GetSetupManager()->GetOrientate()->stationPoint = station;

    Pnt same(2000, 5000, 10);
    // The name differs from ST1 in case only, so the refusal cannot rest on the exact spelling.
    same.SetIdTxt(L"st1");
    session().on<CPrompt>([](WindowDriver& d) {
        EXPECT_EQ(d.text(IDC_PROMPT_MESSAGE), CString(CLoadStr(15291)));
        d.click(IDCANCEL);
    });
    frame()->ShowStakePoint(1, &same);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    // The refusal comes before anything is changed: neither the mode nor the kind of staking has
    // moved.
    EXPECT_EQ(frame()->GetStakeBar()->GetStakeKind(), CStakeBar::StakeNone);

    // Another point is staked, with the map colours locked meanwhile.
    Pnt other(2010, 5010, 10);
    other.SetIdTxt(L"20");
    // Staking a point shows the stake information, which has to be answered here as well.
    session().on<CStakeInfoDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    frame()->ShowStakePoint(1, &other);
    EXPECT_EQ(frame()->GetUIMode(), 7);
    EXPECT_EQ(frame()->GetStakeBar()->GetStakeKind(), CStakeBar::StakingPoint);
    // The colours go to 0 while the point is being staked, and closing the tool sets them back to
    // 1.
    EXPECT_EQ(frame()->GetViewControlDlg()->GetMapColors(), 0);
    frame()->ShowStakePoint(0, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    EXPECT_EQ(frame()->GetViewControlDlg()->GetMapColors(), 1);

    // Disconnected, the station point itself can be staked.
    app().GetT2()->Disconnect(0);
    session().on<CStakeInfoDlg>([](WindowDriver& d) { d.click(IDCANCEL); });
    frame()->ShowStakePoint(1, &same);
    // Same point and same station as in the refused case; only the connection is gone.
    EXPECT_EQ(frame()->GetUIMode(), 7);
    frame()->ShowStakePoint(0, nullptr);
    // Takes the station out of the setup again, so that it does not keep pointing at a point of
    // this test's project.
    app().GetSetupManager()->GetOrientate()->stationPoint = nullptr;
}

TEST_F(MainFrameTest, BorrowedToolsHandTheirResultToTheEntryField)
{
    // The field is a hidden child of the frame, enough to receive a text.
    CEditEx edit;
    ASSERT_TRUE(edit.Create(WS_CHILD, CRect(0, 0, 100, 20), frame(), 4711));
    // The field remembers the mode it was set up in and restores it.
    edit.Init(2, frame());

    // The inverse tool's first result for return kind 2, its second for 4.
    struct Case {
        UINT kind;
        const wchar_t* expected;
    };
    // Kinds 2 and 1024 take the first result, the direction text; 4 and 2048 take the second, the
    // distance text.
    for (const Case c : {Case{2, L"45.0000"}, Case{4, L"12.345"}, Case{1024, L"45.0000"}, Case{2048, L"12.345"}}) {
        CInverseToolbar* bar = frame()->ActivateInverseTool(1, nullptr, &edit, c.kind);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(frame()->GetUIMode(), 18);
        // Each result comes as text and as a number. The field is expected to receive the text.
        bar->SetResults(L"45.0000", 45.0, L"12.345", 12.345);
        frame()->ActivateInverseTool(0, nullptr, nullptr, 0);
        // The field is read after the pump, so a hand-over that goes through a message has arrived
        // as well.
        session().pump();
        CString text;
        edit.GetWindowText(text);
        EXPECT_EQ(text, CString(c.expected)) << c.kind;
        // The field's own mode is 3 again, ready for the next kind.
        EXPECT_EQ(frame()->GetUIMode(), 3);
    }

    // The select-point tool hands over the chosen text.
    CSelectPointToolbar* select = frame()->ActivateSelectPointTool(1, L"Point", L"P12", nullptr, 0, &edit);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(frame()->GetUIMode(), 9);
    // Closing is what hands the text over. The arguments are empty because the tool still has the
    // text and the receiver from its opening.
    frame()->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 0, nullptr);
    session().pump();
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(L"P12"));
    EXPECT_EQ(frame()->GetUIMode(), 3);
    // The window goes before the CEditEx object on this stack does.
    edit.DestroyWindow();
}

TEST_F(MainFrameTest, TheChosenLineGoesBackToTheOffsetTool)
{
    // No object and a point wanted: the line is chosen first.
    frame()->ShowOffsetToolbar(1, nullptr, 1, nullptr, 0);
    // The offset tool was asked for, but mode 10 shows that the line selection came first.
    EXPECT_EQ(frame()->GetUIMode(), 10);
    FigInfo line;
    SegmentPnt nodes[2];
    nodes[0].pnt = Pnt(100.0, 200.0, 0.0);
    nodes[1].pnt = Pnt(150.0, 200.0, 0.0);
    // The smallest figure the tool can work with: two nodes linked both ways, each pointing to its
    // figure, with the count matching the chain. The line is 50 long.
    nodes[0].next = &nodes[1];
    nodes[1].prev = &nodes[0];
    nodes[0].fig = nodes[1].fig = &line;
    line.first = &nodes[0];
    line.count = 2;
    frame()->GetSelectLineToolbar()->SetSelectedFigure(&line);
    // Closing the selection goes on to the offset tool and not to topo, and hands over the chosen
    // figure.
    frame()->ShowSelectLineToolbar(0, nullptr, 0);
    EXPECT_EQ(frame()->GetUIMode(), 12);
    EXPECT_EQ(frame()->GetOffsetToolbar()->GetFigure(), &line);
    // The selection bar still points to the line on this stack, so the pointer is cleared before
    // the test ends.
    frame()->GetSelectLineToolbar()->SetSelectedFigure(nullptr);
    frame()->ShowOffsetToolbar(0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(frame()->GetUIMode(), 3);
    frame()->GetOffsetToolbar()->SetObject(nullptr, nullptr);  // the figure lives on this stack
}

TEST_F(MainFrameTest, ViewControlModesToggleAndEscapeLeavesThem)
{
    CViewControlDlg* bar = frame()->GetViewControlDlg();
    ASSERT_NE(bar, nullptr);
    // Shows and lays out the bars, so that the buttons can be clicked.
    frame()->OnIdleUpdateCmdUI();
    WindowDriver d(session(), bar->m_hWnd);
    auto* view = dynamic_cast<CKestrovaView*>(frame()->GetMapView());
    ASSERT_NE(view, nullptr);

    d.click(ID_VIEW_ZOOM);
    EXPECT_EQ(bar->GetNavigationMode(), CViewControlDlg::NavZoom);
    // Another mode's button switches straight over; its own button leaves it.
    d.click(ID_VIEW_PAN);
    EXPECT_EQ(bar->GetNavigationMode(), CViewControlDlg::NavPan);
    EXPECT_EQ(view->GetOperatorKind(), CKestrovaView::KindPan);
    d.click(ID_VIEW_PAN);
    EXPECT_EQ(bar->GetNavigationMode(), CViewControlDlg::NavNone);

    // Escape leaves a mode wherever the focus is in the main window, and is
    // left alone without one.
    d.click(ID_VIEW_ZOOM_WINDOW);
    view->SetFocus();
    // The key goes to the main window with the focus in the map, not to the bar, which still has
    // to leave its mode.
    WindowDriver(session(), frame()->m_hWnd).press(VK_ESCAPE);
    EXPECT_EQ(bar->GetNavigationMode(), CViewControlDlg::NavNone);
    MSG escape{};
    escape.hwnd = view->m_hWnd;
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    // FALSE lets the message go on, so with no mode active Escape still reaches whoever else wants
    // it.
    EXPECT_FALSE(bar->PreTranslateMessage(&escape));

    // Arrow keys in pan mode move the map by a tenth of the view.
    d.click(ID_VIEW_PAN);
    NDCView* map = app().GetNDCView();
    float before[8], after[8];
    // Fills eight values in a fixed order. The check below uses the one at index 3, which the left
    // arrow moves, and the one at index 6, the view's extent.
    map->GetCamera(&before[0], &before[1], &before[2], &before[3], &before[4], &before[5], &before[6], &before[7]);
    view->SetFocus();
    WindowDriver(session(), frame()->m_hWnd).press(VK_LEFT);
    map->GetCamera(&after[0], &after[1], &after[2], &after[3], &after[4], &after[5], &after[6], &after[7]);
    // An extent of 200 would move the view by 20. The tolerance allows for single-precision
    // rounding.
    EXPECT_NEAR(after[3], before[3] - 0.1f * before[6], 1e-3);
    // An arrow key moves the map without leaving pan mode, unlike Escape.
    EXPECT_EQ(bar->GetNavigationMode(), CViewControlDlg::NavPan);
    d.click(ID_VIEW_PAN);

    // The pages: six buttons each behind the page button.
    EXPECT_TRUE(d.is_visible(ID_VIEW_FIT));
    // The help button sits on the second page, so it starts out hidden, and one more press of the
    // page button brings the first page back.
    EXPECT_FALSE(d.is_visible(ID_VIEW_HELP));
    d.click(ID_VIEW_PAGE);
    EXPECT_FALSE(d.is_visible(ID_VIEW_FIT));
    EXPECT_TRUE(d.is_visible(ID_VIEW_HELP));
    d.click(ID_VIEW_PAGE);
    EXPECT_TRUE(d.is_visible(ID_VIEW_FIT));
}

TEST_F(MainFrameTest, ViewControlColoursHelpAndObservationButton)
{
    CViewControlDlg* bar = frame()->GetViewControlDlg();
    NDCView* map = app().GetNDCView();
    ASSERT_NE(map, nullptr);
    // The same value again tells the map nothing.
    map->ShowModelColours(0, 1);
    // The map was set to 0 behind the frame's back, while the frame still holds 1. Asking for 1 is
    // therefore no change and the map stays at 0.
    frame()->SetMapColors(1);
    EXPECT_EQ(map->GetModelColours(), 0);
    // Going through 0 makes the next 1 a real change, which does reach the map.
    frame()->SetMapColors(0);
    frame()->SetMapColors(1);
    EXPECT_EQ(map->GetModelColours(), 1);
    EXPECT_EQ(bar->GetMapColors(), 1);

    // Only the pages that exist are offered; with none the button is off.
    frame()->OnIdleUpdateCmdUI();
    WindowDriver d(session(), bar->m_hWnd);
    d.click(ID_VIEW_PAGE);
    // No help file has been written yet, so there is nothing to offer in the current mode.
    EXPECT_TRUE(bar->HelpEntries().empty());
    EXPECT_FALSE(d.is_enabled(ID_VIEW_HELP));
    namespace fs = std::filesystem;
    const fs::path help = project.folder.programs / "Help";
    fs::create_directories(help);
    // Written before the draw tool opens, since a page found missing at its first look would stay
    // missing.
    std::ofstream(help / "Draw_Tool.htm") << "<html></html>";
    frame()->ShowDrawToolbar(1, nullptr, nullptr);
    const std::vector<CViewControlDlg::HelpEntry> entries = bar->HelpEntries();
    // Fatal, because the entry is read next. Only the draw tool's page has a file, so it is the
    // only one offered.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].entry, 3);
    EXPECT_EQ(entries[0].page, 16);
    // The button follows the entries at the idle step, not at the moment the tool opens.
    frame()->OnIdleUpdateCmdUI();
    EXPECT_TRUE(d.is_enabled(ID_VIEW_HELP));
    frame()->ShowDrawToolbar(0, nullptr, nullptr);
    // Back to the first page before the observation button is used.
    d.click(ID_VIEW_PAGE);

    // Without an instrument the observation bar cannot be had: an open one
    // closes.
    app().SetInstType(2);
    d.click(ID_VIEW_OBSERVATION);
    EXPECT_EQ(frame()->IsObservationToolbarShown(), 1);
    app().SetInstType(64);
    // The idle step notices that the instrument is gone, closes the bar and turns its button off.
    frame()->OnIdleUpdateCmdUI();
    EXPECT_EQ(frame()->IsObservationToolbarShown(), 0);
    EXPECT_FALSE(d.is_enabled(ID_VIEW_OBSERVATION));
}

TEST_F(MainFrameTest, MapToolbarRunsTheDistanceFromPickToPick)
{
    // A, B, C picked in turn with measuring on from B: |AB| + |BC| = 50 +
    // 60, and the direction from B to C due north.
    const Pnt a(1000.0, 1000.0, 0.0), b(1030.0, 1040.0, 0.0), c(1030.0, 1100.0, 0.0);
    // The first pick opens the bar; later calls while it is open pass on the next pick.
    frame()->ShowMapToolbar(1, &a);
    CMapToolbar* bar = frame()->GetMapToolbar();
    ASSERT_NE(bar, nullptr);
    frame()->OnIdleUpdateCmdUI();
    WindowDriver d(session(), bar->m_hWnd);
    EXPECT_NE(d.text(IDC_MAPTB_POSITION).Find(L"1000.000"), -1);
    // A single pick has no distance, and measuring is still off.
    EXPECT_TRUE(d.text(IDC_MAPTB_DISTANCE).IsEmpty());
    d.click(IDC_MAPTB_MEASURE);
    ASSERT_EQ(bar->IsMeasuring(), 1);
    frame()->ShowMapToolbar(1, &b);
    frame()->ShowMapToolbar(1, &c);
    // From A to B the differences are 30 and 40, which gives 50; from B to C only 60 is added, so
    // the total is 110.
    EXPECT_NEAR(bar->GetRunningDistance(), 110.0, 1e-9);
    CSurveyUtility* units = app().GetSurveyUtility();
    CString distance, direction, expected;
    // The expected text is built with the program's own formatting and string, so it follows the
    // units and the angle format in use.
    units->FormatDistance(distance, 110.0, CSurveyUtility::DistanceOptions{});
    // The last leg changes only the second coordinate, so its direction is 0 before it is turned
    // into the displayed form.
    units->FormatAngle(direction, units->ToDisplayDirection(0.0), 1, 0, 0, -1);
    expected.Format(CLoadStr(23109), distance.GetString(), direction.GetString());
    EXPECT_EQ(d.text(IDC_MAPTB_DISTANCE), expected);

    // A picked stored point is not stored again; a position is.
    Pnt stored(c);
    // A key other than the default marks the point as one that is already in the store; everything
    // else is the same as for the position c.
    stored.key = 17;
    frame()->ShowMapToolbar(1, &stored);
    frame()->OnIdleUpdateCmdUI();
    EXPECT_FALSE(d.is_enabled(IDC_MAPTB_STORE));
    frame()->ShowMapToolbar(1, &a);
    // The store button changes only at the idle step, so the step is repeated after each pick.
    frame()->OnIdleUpdateCmdUI();
    EXPECT_TRUE(d.is_enabled(IDC_MAPTB_STORE));
    // Nothing turns an instrument yet.
    EXPECT_FALSE(d.is_enabled(IDC_MAPTB_TURN));

    // Releasing the toggle ends the measurement.
    d.click(IDC_MAPTB_MEASURE);
    // The total is set back to zero, not merely hidden, so the next measurement does not start
    // from 110.
    EXPECT_EQ(bar->GetRunningDistance(), 0.0);
    EXPECT_TRUE(d.text(IDC_MAPTB_DISTANCE).IsEmpty());
    // Escape closes the bar like its close button.
    d.press(VK_ESCAPE);
    EXPECT_EQ(frame()->GetUIMode(), 3);
}

TEST_F(MainFrameTest, DriverMessagesReachTheirHandlers)
{
    // Counts the notifications, so that one too many is noticed as well as a missing one.
    struct Counter : CObserver {
        void Update() override { ++updates; }
        int updates = 0;
    } observer;
    frame()->GetScanSubject()->Attach(&observer);
    // RegisterWindowMessage gives the same number for the same name, so the name alone is enough
    // to reach the handler.
    frame()->PostMessage(::RegisterWindowMessage(L"T2_ScanProgress"), 0, 0);
    // Without a receiver the GNSS messages change nothing.
    for (const wchar_t* name : {L"G2_AutoRecord", L"G2_Pan", L"G2_SetTrack"})
        frame()->PostMessage(::RegisterWindowMessage(name), 0, 0);
    session().pump();
    // Exactly one: the scan message has notified once and the GNSS messages not at all.
    EXPECT_EQ(observer.updates, 1);
    // The observer is a local object, so it is taken off the subject before it goes out of scope.
    frame()->GetScanSubject()->RemoveAll();

    // The device link's stop request disconnects the total station.
    FakePort port;
    kvtest::connect_total_station(app(), port);
    // Without a connection here, the check after the stop request would pass for nothing.
    ASSERT_EQ(app().GetT2()->IsConnected(), 1);
    frame()->PostMessage(::RegisterWindowMessage(L"CGPSSerial_T2_STOPTS"), 0, 0);
    session().pump();
    EXPECT_EQ(app().GetT2()->IsConnected(), 0);
}

TEST_F(MainFrameTest, AModelessDialogKeepsTheFocusFromMousePresses)
{
    CWnd dialog;
    // A plain window stands in for the dialog; it has to be visible and able to take the focus.
    ASSERT_TRUE(dialog.CreateEx(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    CWnd* view = frame()->GetMapView();
    ASSERT_NE(view, nullptr);
    MSG press{};
    press.hwnd = view->m_hWnd;
    press.message = WM_LBUTTONDOWN;
    // No modeless dialog: the press goes on.
    EXPECT_FALSE(frame()->PreTranslateMessage(&press));
    // From here on the same press on the map has to be held back.
    frame()->CurrentModelessDlg_Set(&dialog);
    view->SetFocus();
    // TRUE means that the press is used up: the map does not get it, and the focus goes back to
    // the dialog.
    EXPECT_TRUE(frame()->PreTranslateMessage(&press));
    EXPECT_EQ(::GetFocus(), dialog.m_hWnd);
    // A press on the dialog, one of its controls or a window it opened is
    // that window's own.
    CWnd control;
    ASSERT_TRUE(control.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &dialog, 7));
    // One press on the dialog itself and one on its child control; both have to go through, or the
    // dialog could not be used.
    for (HWND target : {dialog.m_hWnd, control.m_hWnd}) {
        press.hwnd = target;
        EXPECT_FALSE(frame()->PreTranslateMessage(&press));
    }
    // Cleared before the window is destroyed, so the frame does not keep a dialog that is gone.
    frame()->CurrentModelessDlg_Clear(&dialog);
    dialog.DestroyWindow();
}

TEST_F(MainFrameTest, TheKeypadKeyOpensTheKeypadForTheFocusedField)
{
    CKeyMapDlg* keys = app().GetKeyMap();
    ASSERT_NE(keys, nullptr);
    // Puts F1 on every shortcut with command 29, the one that opens the keypad, so the test does
    // not depend on the keys set by default. A missing item is skipped.
    for (int i = 0; i < CKeyMapDlg::GetShortcutCount(); ++i)
        if (KeyMapItem* item = keys->GetItem(i); item && item->command == 29)
            item->key = VK_F1;
    frame()->OnIdleUpdateCmdUI();
    CWnd* field = frame()->GetTopoToolbar1()->GetDlgItem(IDC_TOPO_POINT_ID);
    ASSERT_NE(field, nullptr);
    field->SetFocus();
    // The key needs a focused field to open the keypad for, so the focus is checked before the key
    // is pressed.
    ASSERT_TRUE(frame()->GetTopoToolbar1()->IsPointIdEditFocused());
    int opened = 0;
    session().on<CKeyPadDlg>([&](WindowDriver& d) {
        ++opened;
        // Cancel closes the keypad at once, and the key press below can return.
        d.click(IDC_KEYPAD_CANCEL);
    });
    // The key goes to the main window although the focus is in the bar's field; the frame finds
    // the field by itself.
    WindowDriver(session(), frame()->m_hWnd).press(VK_F1);
    EXPECT_EQ(opened, 1);
}

TEST_F(MainFrameTest, TapAndHoldGoesBackToItsControl)
{
    struct HoldCounter : CWnd {
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            // The message is tested first, because lParam points to an NMHDR only for WM_NOTIFY.
            if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == 2341)
                ++holds;
            return CWnd::WindowProc(message, wParam, lParam);
        }
        int holds = 0;
    } control;
    ASSERT_TRUE(control.CreateEx(0, L"STATIC", L"", WS_CHILD, CRect(0, 0, 10, 10), frame(), 77));
    // The header names the control as its sender; that is how the frame knows where to send the
    // notification back.
    NMHDR hold{control.m_hWnd, 77, 2341};
    // The answer 1 tells the sender that the hold was taken.
    EXPECT_EQ(frame()->SendMessage(WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&hold)), 1);
    EXPECT_EQ(control.holds, 1);
    control.DestroyWindow();
}

TEST_F(MainFrameTest, DialogsOverTheMapHideTheTopoBarAndTheStakeViewTakesItsValues)
{
    auto* view = dynamic_cast<CKestrovaView*>(frame()->GetMapView());
    ASSERT_NE(view, nullptr);
    ShownInMode(3);
    frame()->ShowTopoBar(0);
    EXPECT_FALSE(frame()->GetBar(B::BarTopo1)->IsVisible());
    // Hiding the topo bar also turns picking off, so taps on the map select nothing under the
    // dialog.
    EXPECT_EQ(view->GetSelectionMode(), 0);
    frame()->ShowTopoBar(1);
    EXPECT_TRUE(frame()->GetBar(B::BarTopo1)->IsVisible());
    // Showing the bar brings back normal picking, mode 1.
    EXPECT_EQ(view->GetSelectionMode(), 1);

    // The stake view takes values only while it is shown.
    StakeViewValues values;
    values.alongToGo = 1.25;
    frame()->ShowStakeView(1, L"Stake");
    frame()->UpdateStakeView(values);
    // Fatal, because the values are read through this pointer.
    ASSERT_NE(frame()->GetStakeViewDlg(), nullptr);
    EXPECT_DOUBLE_EQ(frame()->GetStakeViewDlg()->GetValues().alongToGo, 1.25);
    EXPECT_EQ(frame()->GetStakeViewDlg()->GetText(), CString(L"Stake"));
    // The stake view needs a steady stream of distances, so showing it switches continuous
    // measuring on and hiding it switches it off.
    EXPECT_EQ(app().GetT2()->GetContinuousEdm(), 1);
    frame()->ShowStakeView(0, L"Stake");
    values.alongToGo = 9.0;
    frame()->UpdateStakeView(values);
    // The dialog object is still there after hiding, but it has kept 1.25 and not taken the 9.0.
    EXPECT_DOUBLE_EQ(frame()->GetStakeViewDlg()->GetValues().alongToGo, 1.25);
    EXPECT_EQ(app().GetT2()->GetContinuousEdm(), 0);
}
