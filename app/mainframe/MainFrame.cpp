/*
 * Builds the frame's dockable bars, decides from one mode number which of them are on screen, and
 * routes keys, mouse presses, instrument events and power changes to the code that handles them.
 * Creation runs in a fixed order: first the bar objects, then their windows, and last SetCmdMenu,
 * which turns m_uiMode and a few flags into a set of visible bars. PreTranslateMessage sees input
 * before the target window does and may swallow it. Readings are stored under a lock and announced
 * with a posted message, and the handler copies them out again. Map picks go to one registered
 * requester, and ForgetProject puts modes, picks and dialogs back to their starting state.
 */
#include "app/mainframe/MainFrame.h"

#include <algorithm>
#include <new>

#include "app/cogo/AreaToolbar.h"
#include "app/cogo/BaselineToolbar.h"
#include "app/cogo/DrawToolbar.h"
#include "app/cogo/InverseToolbar.h"
#include "app/cogo/InvertTool.h"
#include "app/cogo/LinePartitionToolbar.h"
#include "app/cogo/OffsetToolbar.h"
#include "app/cogo/OffsetX.h"
#include "app/cogo/PointTool.h"
#include "app/cogo/TravIntersect.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/KestrovaView.h"
#include "app/figures/LineCmdBar.h"
#include "app/gnss/G2.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/figures/ParcelTool.h"
#include "app/figures/ParcelsDlg.h"
#include "app/figures/PatternToolbar.h"
#include "app/mainframe/MapToolbar.h"
#include "app/mainframe/MapViewBar.h"
#include "app/mainframe/MenuApp.h"
#include "app/mainframe/NDCSectionViewbar.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/SelectLineToolbar.h"
#include "app/mainframe/SelectPointToolbar.h"
#include "app/mainframe/TemplateOpenToolbar.h"
#include "app/mainframe/TemplateSaveToolbar.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mainframe/TopoToolbar2.h"
#include "app/mainframe/TopoToolbar3.h"
#include "app/mainframe/ViewControlDlg.h"
#include "app/mapview/3DCtrlBar.h"
#include "app/mapview/NDCView.h"
#include "app/points/CgPointDBFDlg.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/RawToolbar.h"
#include "app/roads/SurfaceToolbar.h"
#include "app/setup/ResectionToolbar.h"
#include "app/staking/StakeBar.h"
#include "app/mainframe/XGDialog.h"
#include "app/staking/StakeViewDlg.h"
#include "app/tsui/ObservationToolbar.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "kits/CProgressWnd.h"
#include "os/system.h"
#include "os/power.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/InputPanel.h"

IMPLEMENT_DYNCREATE(CMainFrame, CKVBaseMainFrame)

namespace {

// RegisterWindowMessage gives the same number for the same text throughout the session, so a
// sender needs only the text. The numbers are known only at run time, and for that reason these
// are variables that the message map reads through ON_REGISTERED_MESSAGE.
const UINT WM_G2_AUTORECORD = RegisterWindowMessage(L"G2_AutoRecord");
const UINT WM_G2_PAN = RegisterWindowMessage(L"G2_Pan");
const UINT WM_G2_SETTRACK = RegisterWindowMessage(L"G2_SetTrack");
const UINT WM_T2_UPDATETRACK = RegisterWindowMessage(L"T2_UpdateTrack");
const UINT WM_T2_SCANPROGRESS = RegisterWindowMessage(L"T2_ScanProgress");
const UINT WM_T2_UPDATERANVEX = RegisterWindowMessage(L"T2_UpdateRanvex");
// The registered text differs from the constant's name here; a sender has to register exactly this
// text to reach OnT2StopTs.
const UINT WM_T2_STOPTS = RegisterWindowMessage(L"CGPSSerial_T2_STOPTS");

constexpr UINT ID_POINT_DATABASE = 1573;
constexpr UINT ID_ROAD_LIST = 1748;
constexpr UINT ID_ALIGNMENT_SETTINGS = 22;
constexpr UINT ID_PARCELS = 1913;
// Both ends belong to the range, so OnBarCommand and OnUpdateBarCommand receive the 16 ids 2413 to
// 2428.
constexpr UINT ID_BAR_FIRST = 2413;
constexpr UINT ID_BAR_LAST = 2428;
constexpr UINT IDS_NO_HELP = 26298;
constexpr int kImageOk = 594;
constexpr int kImageOkOff = 628;
// A notification code, compared with NMHDR::code in WindowProc; it is not a window message number.
constexpr UINT kTapAndHold = 2341;
// The keypad function of the key map.
constexpr int kKeypadCommand = 29;
constexpr UINT_PTR kFrameTimer = 1;

// Gives null when there is no application object or it is of another class, so callers test the
// result before using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// The bar types the frame makes, by slot.
CDialogBar* MakeBar(CMainFrame::Bar bar)
{
    // The allocations return null instead of throwing when memory runs out. The slot then stays
    // empty, and CreateBars, ShowBar and the getters' callers treat the bar as absent. A slot
    // without a case here ends up the same way.
    switch (bar) {
    case CMainFrame::BarMapView: return new (std::nothrow) CMapViewBar;
    case CMainFrame::BarParcelTool: return new (std::nothrow) CParcelTool;
    case CMainFrame::BarMapToolbar: return new (std::nothrow) CMapToolbar;
    case CMainFrame::BarInverse: return new (std::nothrow) CInverseToolbar;
    case CMainFrame::BarObservation: return new (std::nothrow) CObservationToolbar;
    case CMainFrame::BarInstrument: return new (std::nothrow) CT2DialogBar;
    case CMainFrame::BarStake: return new (std::nothrow) CStakeBar;
    case CMainFrame::BarPointTool: return new (std::nothrow) CPointTool;
    case CMainFrame::Bar3DCtrl: return new (std::nothrow) C3DCtrlBar;
    case CMainFrame::BarInvertTool: return new (std::nothrow) CInvertTool;
    case CMainFrame::BarSurface: return new (std::nothrow) CSurfaceToolbar;
    case CMainFrame::BarBaseline: return new (std::nothrow) CBaselineToolbar;
    case CMainFrame::BarArea: return new (std::nothrow) CAreaToolbar;
    case CMainFrame::BarOffsetX: return new (std::nothrow) COffsetX;
    case CMainFrame::BarSelectPoint: return new (std::nothrow) CSelectPointToolbar;
    case CMainFrame::BarSelectLine: return new (std::nothrow) CSelectLineToolbar;
    case CMainFrame::BarTravIntersect: return new (std::nothrow) CTravIntersect;
    case CMainFrame::BarViewControl: return new (std::nothrow) CViewControlDlg;
    case CMainFrame::BarDraw: return new (std::nothrow) CDrawToolbar;
    case CMainFrame::BarPattern: return new (std::nothrow) CPatternToolbar;
    case CMainFrame::BarTopo1: return new (std::nothrow) CTopoToolbar1;
    case CMainFrame::BarTopo2: return new (std::nothrow) CTopoToolbar2;
    case CMainFrame::BarTopo3: return new (std::nothrow) CTopoToolbar3;
    case CMainFrame::BarLineCmd: return new (std::nothrow) CLineCmdBar;
    case CMainFrame::BarOffset: return new (std::nothrow) COffsetToolbar;
    case CMainFrame::BarResection: return new (std::nothrow) CResectionToolbar;
    case CMainFrame::BarLinePartition: return new (std::nothrow) CLinePartitionToolbar;
    case CMainFrame::BarTemplateSave: return new (std::nothrow) CTemplateSaveToolbar;
    case CMainFrame::BarTemplateOpen: return new (std::nothrow) CTemplateOpenToolbar;
    case CMainFrame::BarSectionView: return new (std::nothrow) CNDCSectionViewbar;
    default: return nullptr;
    }
}

// Each bar's dialog template (also its control id) and docking edge.
struct BarSpec {
    CMainFrame::Bar bar;
    UINT id;
    // A CBRS_ edge, or kInstrumentEdge to say that CreateBars picks left or right when it makes
    // the window.
    DWORD edge;
};

// The instrument bar's edge depends on a display setting.
constexpr DWORD kInstrumentEdge = 0;

// The order is the layout: a bar created earlier takes its strip of the frame first and so lies
// further out. CreateBars relies on the grouping by index: 0 to 2 are the outer bars, 3 to 27 the
// bottom ones, and 28 onwards the last top ones.
constexpr BarSpec kBarSpecs[] = {
    {CMainFrame::BarInstrument, 2059, kInstrumentEdge},
    {CMainFrame::BarStake, IDD_STAKE_BAR, CBRS_BOTTOM},
    {CMainFrame::BarViewControl, IDD_VIEW_CONTROL, CBRS_TOP},
    {CMainFrame::BarTravIntersect, IDD_TRAV_INTERSECT, CBRS_BOTTOM},
    {CMainFrame::BarDraw, IDD_DRAW_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarPattern, IDD_PATTERN_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarResection, IDD_RESECTION_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarLinePartition, IDD_LINE_PARTITION, CBRS_BOTTOM},
    {CMainFrame::BarTemplateSave, IDD_TEMPLATE_SAVE_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarTemplateOpen, IDD_TEMPLATE_OPEN_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarLineCmd, IDD_LINE_CMD_BAR, CBRS_BOTTOM},
    {CMainFrame::BarParcelTool, IDD_PARCEL_TOOL, CBRS_BOTTOM},
    {CMainFrame::BarSelectPoint, IDD_SELECT_POINT_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarSelectLine, IDD_SELECT_LINE_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarOffsetX, IDD_OFFSET_X, CBRS_BOTTOM},
    {CMainFrame::BarOffset, IDD_OFFSET_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::Bar3DCtrl, IDD_3D_CTRL_BAR, CBRS_BOTTOM},
    {CMainFrame::BarInvertTool, IDD_INVERT_TOOL, CBRS_BOTTOM},
    {CMainFrame::BarInverse, IDD_INVERSE_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarArea, IDD_AREA_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarSurface, IDD_SURFACE_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarBaseline, IDD_BASELINE_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarMapToolbar, IDD_MAP_TOOLBAR, CBRS_BOTTOM},
    {CMainFrame::BarPointTool, IDD_POINT_TOOL, CBRS_BOTTOM},
    {CMainFrame::BarMapView, IDD_MAP_VIEW_BAR, CBRS_BOTTOM},
    {CMainFrame::BarTopo1, IDD_TOPO_TOOLBAR1, CBRS_BOTTOM},
    {CMainFrame::BarTopo2, IDD_TOPO_TOOLBAR2, CBRS_BOTTOM},
    {CMainFrame::BarTopo3, IDD_TOPO_TOOLBAR3, CBRS_BOTTOM},
    {CMainFrame::BarObservation, IDD_OBSERVATION_TOOLBAR, CBRS_TOP},
    {CMainFrame::BarSectionView, IDD_SECTION_VIEWBAR, CBRS_TOP},
};
// The first three specs stand outermost in portrait and innermost (in the
// reverse order) in landscape.
constexpr int kOuterBars = 3;
// An index into kBarSpecs. Adding a bar to the bottom group moves this number up by one; otherwise
// the landscape layout would slip the three outer bars in before the bottom group is finished.
constexpr int kFirstTopBar = 28;

// The order in which the bars' objects are made.
constexpr CMainFrame::Bar kMakeOrder[] = {
    CMainFrame::BarInstrument, CMainFrame::BarViewControl, CMainFrame::BarStake, CMainFrame::BarTravIntersect,
    CMainFrame::BarSectionView, CMainFrame::BarDraw, CMainFrame::BarPattern, CMainFrame::BarResection,
    CMainFrame::BarLinePartition, CMainFrame::BarTemplateSave, CMainFrame::BarTemplateOpen, CMainFrame::BarLineCmd,
    CMainFrame::BarParcelTool, CMainFrame::BarSelectPoint, CMainFrame::BarSelectLine, CMainFrame::BarOffsetX,
    CMainFrame::BarOffset, CMainFrame::Bar3DCtrl, CMainFrame::BarInvertTool, CMainFrame::BarInverse,
    CMainFrame::BarArea, CMainFrame::BarSurface, CMainFrame::BarMapToolbar, CMainFrame::BarBaseline,
    CMainFrame::BarPointTool, CMainFrame::BarMapView, CMainFrame::BarTopo1, CMainFrame::BarTopo2,
    CMainFrame::BarTopo3, CMainFrame::BarObservation,
};

// The order in which SetCmdMenu shows or hides them.
constexpr CMainFrame::Bar kShowOrder[] = {
    CMainFrame::BarTopo1, CMainFrame::BarTopo3, CMainFrame::BarTopo2, CMainFrame::BarMapView,
    CMainFrame::BarMapToolbar, CMainFrame::BarViewControl, CMainFrame::BarLineCmd, CMainFrame::Bar3DCtrl,
    CMainFrame::BarParcelTool, CMainFrame::BarStake, CMainFrame::BarSelectPoint, CMainFrame::BarSelectLine,
    CMainFrame::BarPointTool, CMainFrame::BarDraw, CMainFrame::BarPattern, CMainFrame::BarResection,
    CMainFrame::BarLinePartition, CMainFrame::BarTemplateSave, CMainFrame::BarTemplateOpen,
    CMainFrame::BarInstrument, CMainFrame::BarObservation, CMainFrame::BarTravIntersect, CMainFrame::BarOffsetX,
    CMainFrame::BarOffset, CMainFrame::BarInvertTool, CMainFrame::BarInverse, CMainFrame::BarArea,
    CMainFrame::BarSurface, CMainFrame::BarBaseline, CMainFrame::BarSectionView,
};

// The order in which they are destroyed.
constexpr CMainFrame::Bar kDestroyOrder[] = {
    CMainFrame::BarInstrument, CMainFrame::BarViewControl, CMainFrame::BarObservation, CMainFrame::BarTopo1,
    CMainFrame::BarTopo2, CMainFrame::BarTopo3, CMainFrame::BarStake, CMainFrame::BarSelectPoint,
    CMainFrame::BarSelectLine, CMainFrame::BarPointTool, CMainFrame::BarLineCmd, CMainFrame::BarParcelTool,
    CMainFrame::BarMapToolbar, CMainFrame::BarTravIntersect, CMainFrame::BarOffsetX, CMainFrame::BarOffset,
    CMainFrame::BarInvertTool, CMainFrame::BarInverse, CMainFrame::BarArea, CMainFrame::BarSurface,
    CMainFrame::BarBaseline, CMainFrame::Bar3DCtrl, CMainFrame::BarDraw, CMainFrame::BarPattern,
    CMainFrame::BarResection, CMainFrame::BarLinePartition, CMainFrame::BarTemplateSave,
    CMainFrame::BarTemplateOpen, CMainFrame::BarMapView, CMainFrame::BarSectionView,
};

using BarSet = unsigned long long;
// Being constexpr, this lets the mode table below be worked out by the compiler.
constexpr BarSet Bits(std::initializer_list<CMainFrame::Bar> bars)
{
    // Bit n stands for the bar whose enumerator is n. The shift is done on 1ULL because a plain
    // int would overflow for the higher slots; the scheme holds for up to 64 bars.
    BarSet set = 0;
    for (CMainFrame::Bar b : bars)
        set |= 1ULL << b;
    return set;
}

// The bars each user-interface mode shows (the observation bar follows its
// own flag in every mode). Modes 4 and 7 add bars by the frame's flags.
struct ModeBars {
    // Compared with m_uiMode; the same numbers stand in the second column of the tool rules.
    int mode;
    // The starting set only: SetCmdMenu still adds bars by flags and removes them by project and
    // instrument state.
    BarSet bars;
};
// A mode without a row falls back to the view control bar alone, which is also what mode 15 lists.
// BarTopo3 and BarObservation appear in no row, because SetCmdMenu decides on them for all modes
// alike.
constexpr ModeBars kModeBars[] = {
    {3, Bits({CMainFrame::BarTopo1, CMainFrame::BarInstrument, CMainFrame::BarViewControl})},
    {4, Bits({CMainFrame::BarTopo2})},
    {5, Bits({CMainFrame::BarPointTool, CMainFrame::BarViewControl})},
    {6, Bits({CMainFrame::BarLineCmd, CMainFrame::BarViewControl})},
    {7, Bits({CMainFrame::BarStake, CMainFrame::BarInstrument})},
    {8, Bits({CMainFrame::BarTravIntersect, CMainFrame::BarViewControl})},
    {9, Bits({CMainFrame::BarSelectPoint, CMainFrame::BarViewControl})},
    {10, Bits({CMainFrame::BarSelectLine, CMainFrame::BarViewControl})},
    {11, Bits({CMainFrame::BarOffsetX, CMainFrame::BarViewControl})},
    {12, Bits({CMainFrame::BarOffset, CMainFrame::BarViewControl})},
    {13, Bits({CMainFrame::Bar3DCtrl, CMainFrame::BarViewControl})},
    {14, Bits({CMainFrame::BarInvertTool, CMainFrame::BarViewControl})},
    {15, Bits({CMainFrame::BarViewControl})},
    {16, Bits({CMainFrame::BarDraw, CMainFrame::BarViewControl})},
    {17, Bits({CMainFrame::BarPattern, CMainFrame::BarViewControl})},
    {18, Bits({CMainFrame::BarInverse, CMainFrame::BarViewControl})},
    {19, Bits({CMainFrame::BarMapToolbar, CMainFrame::BarInstrument, CMainFrame::BarViewControl})},
    {20, Bits({CMainFrame::BarParcelTool, CMainFrame::BarViewControl})},
    {21, Bits({CMainFrame::BarMapView, CMainFrame::BarViewControl})},
    {22, Bits({CMainFrame::BarStake, CMainFrame::BarSectionView, CMainFrame::BarInstrument})},
    {23, Bits({CMainFrame::BarArea, CMainFrame::BarViewControl})},
    {24, Bits({CMainFrame::BarBaseline, CMainFrame::BarViewControl})},
    {25, Bits({CMainFrame::BarSurface, CMainFrame::BarViewControl})},
    {26, Bits({CMainFrame::BarResection, CMainFrame::BarInstrument, CMainFrame::BarViewControl})},
    {27, Bits({CMainFrame::BarLinePartition, CMainFrame::BarViewControl})},
    {28, Bits({CMainFrame::BarTemplateSave, CMainFrame::BarViewControl})},
    {29, Bits({CMainFrame::BarTemplateOpen, CMainFrame::BarViewControl})},
};

// The position in this table is the index callers pass to ShowHelp, and m_helpPages is indexed the
// same way, so entries cannot be reordered or removed without changing the callers. Too few
// entries would still compile and leave null pointers at the end.
const wchar_t* const kHelpPages[CMainFrame::kHelpPageCount] = {
    L"display_toolbar.htm",
    L"Robotic_Instrument_Toolbar.htm",
    L"GPS_Toolbar.htm",
    L"Topo_Toolbar.htm",
    L"Mini_Toolbar_Control.htm",
    L"Point_Toolbar.htm",
    L"Line_Toolbar.htm",
    L"Point_Staking_Toolbar.htm",
    L"Traverse_Intersect.htm",
    L"Point_Chooser.htm",
    L"Select_Line_Toolbar.htm",
    L"Offset_Intersection.htm",
    L"Offset_Tool.htm",
    L"3D_View_Toolbar.htm",
    L"Add_Invert.htm",
    L"",
    L"Draw_Tool.htm",
    L"Point_Patterns.htm",
    L"Inverse.htm",
    L"Map_Select_Toolbar.htm",
    L"",
    L"",
    L"Alignment_Slope_Staking.htm",
    L"Area.htm",
    L"Baseline_Offset.htm",
    L"Volume_Calculation.htm",
    L"measurement-mode-reference-point.htm",
    L"partition.htm",
    L"template-export.htm",
    L"template-import.htm",
};

// Mouse messages the window layer does not name.
constexpr UINT kMButtonDown = 0x0207;
constexpr UINT kRButtonDblClk = 0x0206;
constexpr UINT kMButtonDblClk = 0x0209;
constexpr UINT kMouseWheel = 0x020A;

}  // namespace

// Rows are found by position, not by their first column, so they have to follow the order of the
// Tool enumerators. The index is not checked: ToolCount or more would read past the table. The
// second column must agree with kModeBars; ToolInverse, for example, has mode 18 and bar
// BarInverse, and row 18 there shows that bar. The three stake tools share mode 7.
const CMainFrame::ToolRule& CMainFrame::Rule(Tool tool)
{
    constexpr unsigned kSave = ToolRule::SavesMode, kOwn = ToolRule::OwnWorker, kKeep = ToolRule::KeepsWorker,
                       kMenu = ToolRule::PostsMenu, kSel = ToolRule::SelectionOff,
                       kSelClose = ToolRule::SelectionOnClose, kHud = ToolRule::ClearsHud;
    // Static, so the reference handed out stays valid after the call and the caller may keep it.
    static const ToolRule kRules[ToolCount] = {
        {ToolPointTool, 5, BarPointTool, kSave | kOwn, 3},
        {ToolLineCmd, 6, BarLineCmd, kSave | kSelClose | kHud, 3},
        {ToolTravIntersect, 8, BarTravIntersect, kSave | kKeep | kMenu | kSel, 3},
        {ToolSelectLine, 10, BarSelectLine, kSave | kOwn, 3},
        {ToolOffsetX, 11, BarOffsetX, kSave | kOwn | kSel, 3},
        {ToolOffset, 12, BarOffset, kSave | kOwn | kSel, 3},
        {Tool3DCtrl, 13, Bar3DCtrl, kSave | kOwn, 3},
        {ToolInvert, 14, BarInvertTool, kSave | kSel, 3},
        {ToolDraw, 16, BarDraw, kSave | kMenu, 3},
        {ToolPattern, 17, BarPattern, kSave | kMenu, 3},
        {ToolMapToolbar, 19, BarMapToolbar, kSave | kSelClose, 3},
        {ToolParcel, 20, BarParcelTool, kSave, 3},
        {ToolArea, 23, BarArea, kSave, 3},
        {ToolBaseline, 24, BarBaseline, kSave, 3},
        {ToolSurface, 25, BarSurface, kSave, 3},
        {ToolResection, 26, BarResection, kSave, 3},
        {ToolLinePartition, 27, BarLinePartition, kSave, 3},
        {ToolTemplateSave, 28, BarTemplateSave, kSave | kMenu, 3},
        {ToolTemplateOpen, 29, BarTemplateOpen, kSave | kMenu, 3},
        {ToolStakePoint, 7, BarStake, kSave | kOwn | kSel | kHud, 3},
        {ToolStakeStation, 7, BarStake, kSave | kOwn | kSel | kHud, 3},
        {ToolStakeAlignment, 7, BarStake, kSave | kSel | kHud, 3},
        {ToolInverse, 18, BarInverse, kSave, 3},
        {ToolSelectPoint, 9, BarSelectPoint, kSave | kOwn, 3},
    };
    return kRules[tool];
}

// The registered entries refer to the variables declared above, not to fixed numbers.
// WM_POWER_NOTIFICATION is a constant of the class, so it takes a plain ON_MESSAGE entry.
BEGIN_MESSAGE_MAP(CMainFrame, CKVBaseMainFrame)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_UPDATE_COMMAND_UI_RANGE(ID_BAR_FIRST, ID_BAR_LAST, OnUpdateBarCommand)
ON_COMMAND_RANGE(ID_BAR_FIRST, ID_BAR_LAST, OnBarCommand)
ON_COMMAND(ID_POINT_DATABASE, OnPointDatabase)
ON_COMMAND(ID_ROAD_LIST, OnRoadList)
ON_COMMAND(ID_ALIGNMENT_SETTINGS, OnAlignmentSettings)
ON_COMMAND(ID_PARCELS, OnParcels)
ON_COMMAND(ID_TOOL_CLOSED, OnToolClosed)
ON_REGISTERED_MESSAGE(WM_G2_AUTORECORD, OnG2AutoRecord)
ON_REGISTERED_MESSAGE(WM_G2_PAN, OnG2Pan)
ON_REGISTERED_MESSAGE(WM_G2_SETTRACK, OnG2SetTrack)
ON_REGISTERED_MESSAGE(WM_T2_UPDATETRACK, OnT2UpdateTrack)
ON_REGISTERED_MESSAGE(WM_T2_SCANPROGRESS, OnT2ScanProgress)
ON_REGISTERED_MESSAGE(WM_T2_UPDATERANVEX, OnT2UpdateRanvex)
ON_REGISTERED_MESSAGE(WM_T2_STOPTS, OnT2StopTs)
ON_MESSAGE(CMainFrame::WM_POWER_NOTIFICATION, OnPowerMessage)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    // 2 means that the page has not been looked for yet; GetHelpPage replaces it with 1 for found
    // or 0 for not found.
    m_helpPages.fill(2);
    // Mode 3 is the topographic mode to which ForgetProject also falls back, so a tool that closes
    // before any mode was saved returns there.
    m_savedModes.fill(3);
    // Gives the shared reading a defined content in case it is copied out before the first
    // PostRanvexReading.
    m_ranvex.InitShot();
}

CMainFrame::~CMainFrame()
{
    // The listener posts to this window: it stops before the bars go.
    m_powerThread.reset();
    // The window is destroyed while the object is still whole, so the messages sent during
    // destruction reach the derived class. The pointer comes by value, so each caller clears its
    // own copy. Null is accepted, as is an object whose window was never made.
    auto destroy = [](CWnd* wnd) {
        if (wnd && wnd->m_hWnd)
            wnd->DestroyWindow();
        delete wnd;
    };
    for (Bar bar : kDestroyOrder) {
        destroy(m_bars[bar]);
        // Cleared at once: destroying the next bar can send messages that run code of this frame,
        // and the getters must then give null, not a deleted bar.
        m_bars[bar] = nullptr;
    }
    // Only cleared; nothing is deleted through this pointer.
    m_pWorkerToolbar = nullptr;
    // This window and the next three may never have been made: the raw data toolbar, the point
    // database and the parcels dialog are created on first use.
    destroy(m_pRawToolbar);
    m_pRawToolbar = nullptr;
    destroy(m_pPointDatabase);
    m_pPointDatabase = nullptr;
    destroy(m_pStakeViewDlg);
    m_pStakeViewDlg = nullptr;
    destroy(m_pParcelsDlg);
    m_pParcelsDlg = nullptr;
}

// ---------------------------------------------------------------- creation

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The frame is asked to cover the whole screen. OnCreate reports the size again from the real
    // window, which may differ from this request.
    cs.cx = ::GetSystemMetrics(SM_CXSCREEN);
    cs.cy = ::GetSystemMetrics(SM_CYSCREEN);
    // The application lays out for the screen the frame really has.
    if (CKestrovaApp* app = App())
        app->SetScreenSize(cs.cx, cs.cy);
    if (cs.hMenu) {
        ::DestroyMenu(static_cast<HMENU>(cs.hMenu));
        // Without this the window would be created with the handle of a menu that has just been
        // destroyed.
        cs.hMenu = nullptr;
    }
    return CKVBaseMainFrame::PreCreateWindow(cs);
}

// While the application is not exiting, a close request only asks the question. The close that
// arrives once IsExiting is true, or without an application, passes to the base class and really
// ends the window.
void CMainFrame::OnClose()
{
    CKestrovaApp* app = App();
    if (!app || app->IsExiting()) {
        CKVBaseMainFrame::OnClose();
        return;
    }
    // On Yes the orderly end closes this window (and deletes this frame)
    // before the question returns: nothing of the frame is touched after.
    CMenuApp::ConfirmExit();
}

// Returning -1 cancels the window. The steps after the base call depend on their order: SetCmdMenu
// can only show bars that CreateBars has made, and the power listener starts last, when the window
// is ready for its messages.
int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CKVBaseMainFrame::OnCreate(lpcs) == -1)
        return -1;
    OnFocusHook(1);
    // The screen the window really got (the creation may not have asked).
    if (CKestrovaApp* app = App()) {
        CRect r;
        GetWindowRect(&r);
        // Done before CreateBars, which asks the application for the orientation and the scale.
        app->SetScreenSize(r.Width(), r.Height());
    }
    CreateBars();
    SetCmdMenu();
    SetTimer(kFrameTimer, 500);
    SetForegroundWindow();
    // The listener only posts; suspend and resume run here, on the
    // user-interface thread.
    const HWND hwnd = m_hWnd;
    // The callback captures the window handle and not the frame, so the listener touches no member
    // of this object. PostMessage returns without waiting for the frame to handle the
    // notification.
    m_powerThread = std::make_unique<kv::os::PowerNotifications>(
        [hwnd](DWORD kind, DWORD flags) { ::PostMessage(hwnd, WM_POWER_NOTIFICATION, kind, flags); });
    return 0;
}

// Runs once for each bar, right after its window is made; a second run would scale everything
// again. With a factor of two, a control at 10, 20 sized 50 by 12 ends at 20, 40 sized 100 by 24.
void CMainFrame::ScaleBar(CDialogBar* bar)
{
    // Templates are written in design pixels; the bars grow with the screen
    // as the dialogs do.
    CKestrovaApp* app = App();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    if (!dpi || !dpi->IsHD() || !bar->m_hWnd)
        return;
    // CDialogBar reports this size when the frame lays out its bars, so it has to be right before
    // the first layout.
    bar->m_sizeDefault = CSize(dpi->ScaleX(bar->m_sizeDefault.cx), dpi->ScaleY(bar->m_sizeDefault.cy));
    // The bar itself has its new size by now. Scaling the controls here as well would enlarge them
    // twice.
    if (ScalesItsOwnControls(bar))
        return;
    // Walks the direct children only; windows nested inside a control are left to that control.
    for (HWND child = ::GetWindow(bar->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CRect r;
        ::GetWindowRect(child, &r);
        // The rectangle comes in screen pixels. Scaling it before this conversion would multiply
        // the bar's place on the screen into the control's position.
        bar->ScreenToClient(&r);
        ::MoveWindow(child, dpi->ScaleX(r.left), dpi->ScaleY(r.top), dpi->ScaleX(r.Width()),
                     dpi->ScaleY(r.Height()), FALSE);
        // The controls do not copy the font, so it is a member that lives as long as the bars. If
        // it could not be made, they keep the template's font.
        if (m_barFont.GetSafeHandle())
            ::SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_barFont.GetSafeHandle()), FALSE);
    }
}

// Compares the object with the slots and not its type, so it works only once the bar stands in
// m_bars, as it does when CreateBars calls ScaleBar.
bool CMainFrame::ScalesItsOwnControls(const CDialogBar* bar) const
{
    for (Bar own : {BarSelectPoint, BarSelectLine, BarTemplateSave, BarTemplateOpen})
        if (bar && m_bars[own] == bar)
            return true;
    return false;
}

// Works in two passes: all objects first, then the windows in docking order. Objects and windows
// that already exist are skipped.
int CMainFrame::CreateBars()
{
    for (Bar bar : kMakeOrder)
        if (!m_bars[bar])
            m_bars[bar] = MakeBar(bar);

    CKestrovaApp* app = App();
    // Made before the first window, because ScaleBar hands it to the controls. CreatePointFont
    // counts in tenths of a point, so 80 is 8 points before scaling.
    if (CHiDpi* dpi = app ? app->GetHiDpi() : nullptr; dpi && dpi->IsHD() && !m_barFont.GetSafeHandle())
        m_barFont.CreatePointFont(dpi->ScaleY2(80), L"Tahoma");
    const bool landscape = app && app->IsLandscape() == 1;
    // Only the setting 1 puts the instrument bar on the right; other values, or no application,
    // put it on the left.
    const DWORD instrumentEdge = app && app->m_instControls == 1 ? CBRS_RIGHT : CBRS_LEFT;
    auto create = [&](const BarSpec& spec) {
        // A reference to the slot itself, so setting it to null after a failed creation also
        // empties m_bars.
        CDialogBar*& bar = m_bars[spec.bar];
        if (!bar || bar->m_hWnd)
            return;
        const DWORD edge = spec.edge == kInstrumentEdge ? instrumentEdge : spec.edge;
        // A bar whose window cannot be made is left out: its Show
        // operation then changes nothing.
        if (!bar->CDialogBar::Create(this, spec.id, edge, spec.id)) {
            delete bar;
            bar = nullptr;
            return;
        }
        ScaleBar(bar);
    };
    // Portrait creates the specs in table order: 0, 1, 2, then 3 to 27, then 28 onwards.
    if (!landscape)
        for (int i = 0; i < kOuterBars; ++i)
            create(kBarSpecs[i]);
    for (int i = kOuterBars; i < kFirstTopBar; ++i)
        create(kBarSpecs[i]);
    // Landscape creates 3 to 27 first, then 2, 1, 0, and then 28 onwards, so the three bars lie
    // inside the bottom bars.
    if (landscape)
        for (int i = kOuterBars - 1; i >= 0; --i)
            create(kBarSpecs[i]);
    for (int i = kFirstTopBar; i < BarCount; ++i)
        create(kBarSpecs[i]);

    // These calls need the bars' windows, so they follow the creation. ScaleBar has already run by
    // now, so controls added here do not get their scaling from it.
    if (CViewControlDlg* bar = GetViewControlDlg())
        bar->CreateButtons();
    if (CTopoToolbar1* bar = GetTopoToolbar1())
        bar->InitBar();
    if (auto* bar = static_cast<CTopoToolbar3*>(m_bars[BarTopo3]))
        bar->InitBar();
    return 1;
}

// The casts in this and the following getters are unchecked and rely on MakeBar putting exactly
// that class into the slot; change both together. Each gives null when the bar could not be made.
CTopoToolbar1* CMainFrame::GetTopoToolbar1() const { return static_cast<CTopoToolbar1*>(m_bars[BarTopo1]); }
CTopoToolbar2* CMainFrame::GetTopoToolbar2() const { return static_cast<CTopoToolbar2*>(m_bars[BarTopo2]); }
CT2DialogBar* CMainFrame::GetT2DialogBar() const { return static_cast<CT2DialogBar*>(m_bars[BarInstrument]); }

CObservationToolbar* CMainFrame::GetObservationToolbar() const
{
    return static_cast<CObservationToolbar*>(m_bars[BarObservation]);
}
CViewControlDlg* CMainFrame::GetViewControlDlg() const
{
    return static_cast<CViewControlDlg*>(m_bars[BarViewControl]);
}
CStakeBar* CMainFrame::GetStakeBar() const { return static_cast<CStakeBar*>(m_bars[BarStake]); }
CPointTool* CMainFrame::GetPointTool() const { return static_cast<CPointTool*>(m_bars[BarPointTool]); }
CMapToolbar* CMainFrame::GetMapToolbar() const { return static_cast<CMapToolbar*>(m_bars[BarMapToolbar]); }
CSelectPointToolbar* CMainFrame::GetSelectPointToolbar() const
{
    return static_cast<CSelectPointToolbar*>(m_bars[BarSelectPoint]);
}
CSelectLineToolbar* CMainFrame::GetSelectLineToolbar() const
{
    return static_cast<CSelectLineToolbar*>(m_bars[BarSelectLine]);
}
CInverseToolbar* CMainFrame::GetInverseToolbar() const
{
    return static_cast<CInverseToolbar*>(m_bars[BarInverse]);
}
COffsetToolbar* CMainFrame::GetOffsetToolbar() const { return static_cast<COffsetToolbar*>(m_bars[BarOffset]); }

// Makes the object on first use and keeps it for the frame's destructor, so the caller must not
// delete it. Null means that there was no memory.
CRawToolbar* CMainFrame::GetRawToolbar()
{
    if (!m_pRawToolbar)
        m_pRawToolbar = new (std::nothrow) CRawToolbar();
    return m_pRawToolbar;
}

// Prefers the active view and otherwise takes the document's first one, so the map is still found
// while no view is active. Null without a document or view.
CView* CMainFrame::GetMapView() const
{
    if (CView* view = GetActiveView())
        return view;
    CKestrovaApp* app = App();
    CDocument* doc = app ? app->GetDocument() : nullptr;
    if (!doc)
        return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    return pos ? doc->GetNextView(pos) : nullptr;
}

void CMainFrame::RefitWindow()
{
    if (!m_hWnd)
        return;
    CRect r;
    GetWindowRect(&r);
    MoveWindow(&r, TRUE);
    // SWP_NOMOVE makes the call ignore the left and top values; it sets the size and puts the
    // frame at the top of the window order.
    SetWindowPos(&CWnd::wndTop, r.left, r.top, r.Width(), r.Height(), SWP_NOMOVE);
}

void CMainFrame::SetMapColors(int normal)
{
    if (CViewControlDlg* bar = GetViewControlDlg())
        bar->SetMapColors(normal);
}

// ---------------------------------------------------------------- modes

void CMainFrame::ShowBar(Bar bar, bool show)
{
    // The last argument delays the new layout, so the long run of calls from SetCmdMenu does not
    // lay out the frame anew for each bar. An empty slot or a bar without a window is passed over.
    if (CDialogBar* b = m_bars[bar]; b && b->m_hWnd)
        ShowControlBar(b, show ? TRUE : FALSE, TRUE);
}

// Works out the whole set of visible bars first and applies it at the end. Additions come before
// most removals, so a missing project or an unsuitable instrument wins over the mode and its
// flags. Call it after changing m_uiMode or one of the flags it reads.
void CMainFrame::SetCmdMenu()
{
    CKestrovaApp* app = App();
    // No map redraw runs while the bars change.
    const int redraw = app ? app->GetRedraw() : 0;
    // The previous value is put back at the end, not simply 1, so a caller that had already turned
    // redrawing off keeps it off.
    if (app)
        app->SetRedraw(0);

    BarSet visible = Bits({CMainFrame::BarViewControl});
    for (const ModeBars& m : kModeBars)
        if (m.mode == m_uiMode)
            visible = m.bars;
    // In mode 4 the two flags add to BarTopo2: with both set, three bars show, or two if the
    // instrument type then takes the instrument bar away.
    if (m_uiMode == 4) {
        if (m_topo2ViewControl == 1)
            visible |= Bits({BarViewControl});
        if (m_topo2InstrumentBar == 1)
            visible |= Bits({BarInstrument});
    } else if (m_uiMode == 7 && m_stakeViewShown != 1) {
        // The view control bar joins the staking bars only while the stake view is not shown.
        visible |= Bits({BarViewControl});
    }
    // Hides this bar in every mode, whatever the table says.
    visible &= ~Bits({BarTopo3});
    if (m_observationBar)
        visible |= Bits({BarObservation});
    // With no project ready, mode 3 loses all three of its bars, and only the observation bar can
    // remain.
    if (!app || app->IsProjectReady() != 1)
        visible &= ~Bits({BarTopo1, BarInstrument, BarViewControl});
    if (app) {
        const UINT type = app->GetInstType();
        if (type == 64)
            visible &= ~Bits({BarInstrument});
        // For these two types the type alone does not settle it, so the object is asked as well;
        // without one the instrument bar stays.
        if ((type == 2 || type == 256) && app->GetT2() && app->GetT2()->IsRangefinder())
            visible &= ~Bits({BarInstrument});
    }
    // Goes through all the listed bars, so those of the previous mode are hidden in the same pass.
    // A bar missing from kShowOrder would keep its old state.
    for (Bar bar : kShowOrder)
        ShowBar(bar, (visible & (1ULL << bar)) != 0);

    if (app)
        app->SetRedraw(redraw);
}

// ---------------------------------------------------------------- help

const wchar_t* CMainFrame::HelpPageName(int index)
{
    // An index outside the table gives an empty string and not null, so the result can be used as
    // text directly.
    return index >= 0 && index < kHelpPageCount ? kHelpPages[index] : L"";
}

// Returns 1 only when the page's file was found, and fills path only then. A caller that just
// wants to know whether there is a page may pass null.
int CMainFrame::GetHelpPage(int index, CString* path)
{
    if (index < 0 || index >= kHelpPageCount)
        return 0;
    CKestrovaApp* app = App();
    const CString name = kHelpPages[index];
    // The help folder is searched once per page; the answer is kept.
    if (m_helpPages[index] == 2)
        m_helpPages[index] = !name.IsEmpty() && app && CXGDialog::FileExists(app->GetHelpPath() + name) ? 1 : 0;
    // A 0 is kept just like a 1: a page copied into the help folder after the first question is
    // not noticed by this frame.
    if (m_helpPages[index] != 1)
        return 0;
    if (path)
        *path = (app ? app->GetHelpPath() : CString()) + name;
    return 1;
}

void CMainFrame::ShowHelp(int index)
{
    CString path;
    if (GetHelpPage(index, &path)) {
        // Switches the focus hook off while another program comes to the front; OnSetFocus
        // switches it on again when the frame gets the focus back.
        OnFocusHook(0);
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = 0x400;  // no user interface
        info.hwnd = m_hWnd;
        info.lpVerb = L"open";
        info.lpFile = path;
        info.nShow = 11;
        ::ShellExecuteEx(&info);
        return;
    }
    // Reached only when the page was not found.
    CPrompt prompt(L"Kestrova", 4);
    prompt.ShowMessage(CString(CLoadStr(IDS_NO_HELP)), CString(), nullptr, kImageOk, kImageOkOff);
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnPaint() { CPaintDC dc(this); }

void CMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    CKVBaseMainFrame::OnSetFocus(pOldWnd);
    OnFocusHook(1);
}

void CMainFrame::OnTimer(UINT_PTR) {}

void CMainFrame::OnBarCommand(UINT) {}

void CMainFrame::OnUpdateBarCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

// The dialog is made once and reused by later commands, so it may hold its state from the last
// time; the mode is therefore set on each call.
void CMainFrame::OnPointDatabase()
{
    if (!m_pPointDatabase)
        m_pPointDatabase = new (std::nothrow) CCgPointDBFDlg(nullptr);
    if (!m_pPointDatabase)
        return;
    m_pPointDatabase->ShowModeless(1);
    m_pPointDatabase->SetMode(CCgPointDBFDlg::ModeBrowse);
}

// Uses a browser of its own that is gone on return, so an open point database keeps its mode and
// selection. Gives null when the run ends with anything but 1, or without memory.
CgPoint* CMainFrame::DBFBrowseSelect()
{
    auto browser = std::unique_ptr<CCgPointDBFDlg>(new (std::nothrow) CCgPointDBFDlg(nullptr));
    if (!browser)
        return nullptr;
    return browser->RunModal(CCgPointDBFDlg::ModeSelect) == 1 ? browser->GetChosenPoint() : nullptr;
}

void CMainFrame::OnRoadList()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    CKestrovaDoc* doc = app->GetDocument();
    CString name;
    if (doc)
        doc->GetProjectName(name);
    CString file;
    file.Format(L"%s%s.xml", app->GetProjectPath().GetString(), name.GetString());
    app->GetStkManager()->ShowRoadList(file);
}

// Does nothing until an alignment has been selected.
void CMainFrame::OnAlignmentSettings()
{
    CKestrovaApp* app = App();
    if (app && m_pSelectedAlignment)
        app->GetStkManager()->ShowAlignSettings(m_pSelectedAlignment, CString());
}

void CMainFrame::OnParcels()
{
    if (!m_pParcelsDlg)
        m_pParcelsDlg = new (std::nothrow) CParcelsDlg(nullptr);
    if (!m_pParcelsDlg)
        return;
    // The dialog outlives a single use, so the choice made last time is dropped and the
    // collections are taken afresh from the project now open.
    m_pParcelsDlg->SetChosenParcel(nullptr);
    m_pParcelsDlg->SetParcelCollections(&TheLXDoc().parcels());
    m_pParcelsDlg->ShowModeless(1);
}

void CMainFrame::OnToolClosed()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    CMenuApp* menu = app->GetMenuApp();
    // A tool opened from outside the menus (the skip flag) leaves a pending
    // return for the next tool that closes.
    if (menu->GetReturnToMenu() == 1 && menu->GetSkipReturn() == 0) {
        menu->SetSkipReturn(0);
        menu->OpenMainMenu();
        return;
    }
    // With both flags at 1, the first tool to close ends here and only clears the skip; the next
    // one to close finds the skip at 0 and opens the main menu.
    menu->SetSkipReturn(0);
}

// ---------------------------------------------------------------- input

bool CMainFrame::NavigateMap(UINT key)
{
    // Gives false when the bar or the map is missing; otherwise the bar decides whether it used
    // the key.
    CViewControlDlg* bar = GetViewControlDlg();
    CKestrovaApp* app = App();
    NDCView* map = app ? app->GetNDCView() : nullptr;
    if (!bar || !map)
        return false;
    return bar->NavigateKey(*map, key);
}

// Answers with the id of the chosen button, or with 0 to leave the box to the framework. Only the
// four button sets handled below are shown as the program's own prompt.
int CMainFrame::ShowMessageBox(const kv::msgbox::Request& request)
{
    // The type also carries icon and default button bits. MB_YESNO with a question icon is 0x24,
    // and the mask leaves 4, which is MB_YESNO.
    const UINT buttons = request.type & MB_TYPEMASK;
    const int defaultButton = kv::msgbox::default_button(request.type);
    // A box without a caption of its own carries the product's name, as the
    // program's prompts do.
    const CString title = request.caption.empty() ? CXGDialog::GetAppTitle() : CString(request.caption.c_str());
    const CString text(request.text.c_str());
    // Without the prompt's template in the resources no prompt could appear, so the framework's
    // box takes over.
    if (!kv::ui::find_dialog_template(AfxGetResourceHandle(), MAKEINTRESOURCE(IDD_PROMPT)))
        return 0;
    CPrompt prompt(title, 4);
    switch (buttons) {
    case MB_OK:
        prompt.ShowMessage(text);
        return IDOK;
    case MB_OKCANCEL:
        return prompt.AskOkCancel(text) == 1 ? IDOK : IDCANCEL;
    case MB_YESNO:
        return prompt.AskYesNo(text, defaultButton == IDYES ? 1 : 0) == 1 ? IDYES : IDNO;
    case MB_YESNOCANCEL: {
        // The OK button plays Yes and the extra button plays No, which leaves the prompt's own
        // Cancel for the third answer.
        prompt.SetOkButton(CLoadStr(24061), 594, 628);
        prompt.SetExtraButton(CLoadStr(24062));
        const int answer = prompt.AskThreeWay(text, defaultButton == IDYES ? 1 : 0);
        // Anything that is neither of the two buttons counts as Cancel, so an unexpected way of
        // closing the prompt never reads as Yes or No.
        return answer == 1 ? IDYES : answer == IDC_XG_EXTRA ? IDNO : IDCANCEL;
    }
    default:
        return 0;  // the framework's box offers the rarer button sets
    }
}

// TRUE swallows the message, FALSE sends it on its normal way. The order sets the priority: a
// current modeless dialog blocks presses first, then come the key map, the keypad key, the
// navigation mode and the arrow keys, and last the base class.
BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg)
        return FALSE;
    const UINT msg = pMsg->message;
    // Only button presses and double clicks count; releases and moves pass, so a window that took
    // a press also gets its end.
    const bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == kMButtonDown ||
                       msg == WM_LBUTTONDBLCLK || msg == kRButtonDblClk || msg == kMButtonDblClk;
    // The rule is for presses on the frame and its bars while the dialog is
    // current; the dialog's own presses, and those of a prompt it opened,
    // belong to those windows (they reach this filter too, as windows
    // outside the frame).
    const bool onFrame = pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd);
    // Only a dialog on screen is the current one: one hidden or gone since
    // would take every tap and key from the map while nothing shows it.
    if (m_pModelessDlg && (!::IsWindow(m_pModelessDlg->m_hWnd) || !::IsWindowVisible(m_pModelessDlg->m_hWnd)))
        m_pModelessDlg = nullptr;
    if ((press || msg == kMouseWheel) && onFrame && m_pModelessDlg) {
        // The focus may lie on a part inside the combo box, such as its edit line, so the search
        // climbs through the parents.
        HWND focus = ::GetFocus();
        // A combo box whose list is open takes its own presses.
        for (HWND h = focus; h; h = ::GetParent(h)) {
            wchar_t cls[32] = {};
            ::GetClassName(h, cls, 32);
            if (CString(cls).CompareNoCase(L"ComboBox") == 0 && ::SendMessage(h, CB_GETDROPPEDSTATE, 0, 0))
                return FALSE;
        }
        // FromHandlePermanent finds only windows that have a lasting C++ object, so the class test
        // sees the real type and not a temporary wrapper.
        if (msg != kMouseWheel && focus && dynamic_cast<CProgressWnd*>(CWnd::FromHandlePermanent(focus))) {
            CRect client;
            ::GetClientRect(focus, &client);
            // The message holds screen pixels. A copy is converted, because the message itself may
            // still be passed on.
            POINT p = pMsg->pt;
            ::ScreenToClient(focus, &p);
            if (client.PtInRect(p))
                return FALSE;
        }
        // The press is not delivered anywhere; it only brings the focus back to the dialog.
        m_pModelessDlg->SetFocus();
        return TRUE;
    }
    // A hot key reaches the frame even behind a modal dialog, which disables this window; the
    // IsWindowEnabled test keeps it from acting there.
    if (msg == WM_KEYDOWN || (msg == WM_HOTKEY && IsWindowEnabled())) {
        CKestrovaApp* app = App();
        CKeyMapDlg* keys = app ? app->GetKeyMap() : nullptr;
        // WM_HOTKEY carries the key in the upper half of lParam and WM_KEYDOWN in wParam: an
        // lParam of 0x00740000 gives 0x74, the F5 key.
        const UINT key = msg == WM_HOTKEY ? HIWORD(pMsg->lParam) : static_cast<UINT>(pMsg->wParam);
        // Keys typed into the next point's identifier are text, not
        // commands; the keypad key works there too.
        CTopoToolbar1* bar1 = GetTopoToolbar1();
        const bool typing = bar1 && bar1->m_hWnd && bar1->IsPointIdEditFocused();
        // The same key can mean different things in different modes, so the mode goes with it; 1
        // means that the key map has used it.
        if (keys && !typing && keys->DispatchKey(key, GetUIMode()) == 1)
            return TRUE;
        if (keys && keys->IsShortcut(kKeypadCommand, key)) {
            // Type 1 opens the program's own keypad for the focused window, and 2 and 3 toggle the
            // system's input panel. With other values the key is still swallowed below, so it
            // never reaches a text field as a character.
            const UINT sip = app->GetSIPType();
            if (sip == 1) {
                if (CWnd* focus = CWnd::GetFocus())
                    app->KeyPad(focus, 0, 0);
            } else if (sip == 2 || sip == 3) {
                SIP_SetState(SIP_GetState() ? 0 : 1);
            }
            return TRUE;
        }
        // While a navigation mode is on, the view control bar takes the keys
        // of the main window's own windows (Escape leaves the mode), wherever
        // the focus is among them.
        CViewControlDlg* view = GetViewControlDlg();
        // Limits this to the frame and its children, so that Escape in a dialog still closes the
        // dialog and does not end the navigation mode.
        const bool ours = pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd);
        // The bar's own children are left out because their messages pass through the bar's filter
        // in the base class's walk anyway.
        if (msg == WM_KEYDOWN && ours && view && view->GetNavigationMode() != CViewControlDlg::NavNone &&
            !::IsChild(view->m_hWnd, pMsg->hwnd)) {
            // The bar gets a copy, so the message goes on unchanged if the bar does not use it.
            MSG copy = *pMsg;
            if (view->PreTranslateMessage(&copy))
                return TRUE;
        }
        // The result is not used: the arrow key moves the map and then still goes on to the
        // focused window.
        if (msg == WM_KEYDOWN && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN))
            NavigateMap(key);
    }
    return CKVBaseMainFrame::PreTranslateMessage(pMsg);
}

namespace {

// One zoom step of the wheel about the place under the pointer (lParam: the
// pointer in screen pixels), so that place stays where the surveyor looks.
void ZoomAtWheel(NDCView& map, short turn, LPARAM pointer)
{
    // Only the sign counts, so one message is one step however far the wheel turned: 120 and 240
    // both give 1, and -120 gives -1.
    const int direction = turn < 0 ? -1 : 1;
    CWnd* window = map.GetWindow();
    if (!window) {
        map.ZoomStep(direction);
        return;
    }
    // The casts to short keep the sign. On a screen left of the main one x can be -10, which
    // LOWORD alone would read as 65526.
    POINT p{static_cast<short>(LOWORD(pointer)), static_cast<short>(HIWORD(pointer))};
    ::ScreenToClient(window->m_hWnd, &p);
    map.ZoomStepAbout(direction, CPoint(p.x, p.y));
}

}  // namespace

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == kTapAndHold) {
            // The control handles its own tap-and-hold.
            if (header->hwndFrom)
                ::SendMessage(header->hwndFrom, message, wParam, lParam);
            // Answered here, so the base class does not handle the notification a second time.
            return 1;
        }
    }
    CKestrovaApp* app = App();
    NDCView* map = app ? app->GetNDCView() : nullptr;
    // Until a project is ready these messages have no effect on the map; in either case they still
    // go to the base class.
    if (app && app->IsProjectReady() == 1 && map) {
        if (message == kMButtonDown)
            map->PanSteps(0, static_cast<int>(wParam) < 0 ? -1 : 1);
        else if (message == kMouseWheel)
            ZoomAtWheel(*map, static_cast<short>(HIWORD(wParam)), lParam);
    }
    return CKVBaseMainFrame::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- events

void CMainFrame::PostTrackUpdate(double north, double east, double elevation, double speed, double heading)
{
    {
        // The five values change together under the lock, so a reader never mixes two positions.
        // The lock is released before the message is posted.
        std::lock_guard<std::mutex> lock(m_trackLock);
        m_track = TrackBlock{north, east, elevation, speed, heading};
    }
    // If several updates arrive before the frame handles the first message, each handler reads the
    // newest values and the ones between are dropped. Without a window the values are only stored.
    if (m_hWnd)
        ::PostMessage(m_hWnd, WM_T2_UPDATETRACK, 0, 0);
}

void CMainFrame::PostRanvexReading(const Shot& reading)
{
    {
        // Works like the track update, with a lock of its own, so the two kinds of reading do not
        // hold each other up.
        std::lock_guard<std::mutex> lock(m_ranvexLock);
        m_ranvex = reading;
    }
    if (m_hWnd)
        ::PostMessage(m_hWnd, WM_T2_UPDATERANVEX, 0, 0);
}

LRESULT CMainFrame::OnT2UpdateTrack(WPARAM, LPARAM)
{
    // Copied under the lock and used outside it, so the thread that delivers positions never waits
    // for the map.
    TrackBlock track;
    {
        std::lock_guard<std::mutex> lock(m_trackLock);
        track = m_track;
    }
    CKestrovaApp* app = App();
    if (NDCView* map = app ? app->GetNDCView() : nullptr)
        map->UpdateTrackedPosition(track.north, track.east, track.elevation, track.speed, track.heading);
    return 0;
}

LRESULT CMainFrame::OnT2UpdateRanvex(WPARAM, LPARAM)
{
    Shot reading;
    {
        std::lock_guard<std::mutex> lock(m_ranvexLock);
        reading = m_ranvex;
    }
    // Without the instrument bar the reading is simply not displayed; it remains in m_ranvex until
    // the next one replaces it.
    if (CT2DialogBar* bar = GetT2DialogBar())
        bar->OnLiveObservation(reading);
    return 0;
}

LRESULT CMainFrame::OnT2ScanProgress(WPARAM, LPARAM)
{
    // The notification starts from this handler, so it runs on the window's thread and not on the
    // one that posted the progress.
    m_scanSubject.Notify();
    return 0;
}

LRESULT CMainFrame::OnT2StopTs(WPARAM, LPARAM)
{
    CKestrovaApp* app = App();
    if (T2* t2 = app ? app->GetT2() : nullptr)
        t2->Disconnect(0);
    return 0;
}

// The GNSS monitor's three requests act on the latest position the active
// receiver driver published; with no driver active, or no usable position
// yet, each request changes nothing.
LRESULT CMainFrame::OnG2AutoRecord(WPARAM, LPARAM)
{
    CKestrovaApp* app = App();
    if (G2* g2 = app ? app->GetG2() : nullptr)
        g2->AutoRecord();
    return 0;
}

LRESULT CMainFrame::OnG2Pan(WPARAM, LPARAM)
{
    CKestrovaApp* app = App();
    if (G2* g2 = app ? app->GetG2() : nullptr)
        g2->PanToPosition();
    return 0;
}

LRESULT CMainFrame::OnG2SetTrack(WPARAM, LPARAM)
{
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    G2Data data;
    // The data is passed on only when GetData answers 1, so an unfilled block never becomes a
    // track position.
    if (g2 && g2->GetData(data) == 1)
        g2->OnSetTrack(data);
    return 0;
}

LRESULT CMainFrame::OnPowerMessage(WPARAM kind, LPARAM flags)
{
    CKestrovaApp* app = App();
    // The system holds its sleep until the suspend was noted here.
    struct Release {
        kv::os::PowerNotifications* thread;
        // Placed in a destructor so that each way out of the handler releases the wait, the early
        // return without an application included, and so that OnPowerSuspend has finished by then.
        ~Release()
        {
            if (thread)
                thread->SuspendHandled();
        }
    } release{kind == PBT_TRANSITION ? m_powerThread.get() : nullptr};
    if (!app)
        return 0;
    // The new state's flags may carry further state bits beside the suspend
    // one (a password on wake, say); such a suspend is still a suspend, and
    // missing it would leave the instrument unconnected after the resume.
    if (kind == PBT_TRANSITION && (static_cast<DWORD>(flags) & POWER_STATE_SUSPEND) != 0)
        app->OnPowerSuspend(static_cast<UINT>(kind), static_cast<UINT>(flags));
    else if (kind == PBT_RESUME && flags == 0)
        app->OnPowerResume();
    return 0;
}

// ---------------------------------------------------------------- picks

void CMainFrame::CurrentModelessDlg_Set(CWnd* dlg)
{
    // The first dialog to register stays current; a second one does not replace it until the first
    // clears itself or PreTranslateMessage finds it gone or hidden.
    if (!m_pModelessDlg)
        m_pModelessDlg = dlg;
}

void CMainFrame::CurrentModelessDlg_Clear(CWnd* dlg)
{
    // A dialog that never became current leaves the current one in place, but the frame still
    // comes to the front.
    if (m_pModelessDlg == dlg)
        m_pModelessDlg = nullptr;
    if (m_hWnd)
        SetForegroundWindow();
}

// Drops what could still refer to the project being left. The visible bars are worked out last,
// because SetCmdMenu reads the mode and the stake view flag that are set before it.
void CMainFrame::ForgetProject()
{
    if (CWnd* dialog = m_pModelessDlg) {
        // Cleared before the dialog is hidden, so that nothing running during the hiding finds it
        // still registered as current.
        m_pModelessDlg = nullptr;
        if (auto* xg = dynamic_cast<CXGDialog*>(dialog); xg && ::IsWindow(xg->m_hWnd))
            xg->HideModeless();
    }
    // ResetPickMode leaves the requester in place, so it has to be cleared here; otherwise later
    // picks would still go to it.
    m_pPickRequester = nullptr;
    ResetPickMode();
    ClearCurrentPoint();
    if (m_stakeViewShown)
        ShowStakeView(0, CString());
    m_surfaceStaking = 0;
    // A tool that closes later must not bring back a mode saved under the previous project.
    m_savedModes.fill(3);
    m_waitingMode = 3;
    m_positionSavedMode = 3;
    // The topographic modes are the surveyor's choice; any other is a tool's.
    if (m_uiMode != 3 && m_uiMode != 4)
        m_uiMode = 3;
    if (m_hWnd)
        SetCmdMenu();
}

void CMainFrame::SetSelection(int mode)
{
    // Does nothing when there is no view or when the view is of another class.
    if (auto* view = dynamic_cast<CKestrovaView*>(GetMapView()))
        view->SetSelectOperator(mode);
}

void CMainFrame::ClearHud()
{
    CKestrovaApp* app = App();
    if (NDCView* map = app ? app->GetNDCView() : nullptr)
        map->SetHudMessage(CString(), 0);
}

void CMainFrame::SetPickMode(int mode, Object* requester)
{
    // The requester is neither owned nor checked later. It has to stay alive until another call
    // replaces it or ForgetProject clears it, since every map pick is delivered through this
    // pointer.
    m_pPickRequester = requester;
    SetSelection(mode);
    if (CViewControlDlg* bar = GetViewControlDlg())
        bar->SetNavigationMode(CViewControlDlg::NavNone);
}

void CMainFrame::ResetPickMode()
{
    ClearHud();
    SetSelection(1);
}

void CMainFrame::OnMapObjectSelected(void* object, LONG extra)
{
    // All three kinds of pick arrive under the same code, and the last argument tells them apart.
    // With no requester the pick is dropped.
    if (m_pPickRequester)
        m_pPickRequester->InputCallback(kMapPickCode, object, extra, kMapPickObject);
}

void CMainFrame::OnMapFigureSelected(void* figure)
{
    if (m_pPickRequester)
        m_pPickRequester->InputCallback(kMapPickCode, figure, 0, kMapPickFigure);
}

void CMainFrame::OnMapAreaSelected()
{
    // An area has no single object to hand over, so the pointer is null and the receiver has to go
    // by kMapPickArea.
    if (m_pPickRequester)
        m_pPickRequester->InputCallback(kMapPickCode, nullptr, 0, kMapPickArea);
}

// With a point, makes it the current one. With null, takes up the last current point again: it is
// looked up by name in the active points, since it may have been deleted meanwhile, and is then
// also sent to staking.
void CMainFrame::SetCurrentPoint(CgPoint* point)
{
    bool lookUp = false;
    if (!point) {
        if (m_currentPoint.IsEmpty())
            return;
        CgPointsKV* points = TheLXDoc().GetActivePoints();
        point = points ? points->FindPoint(m_currentPoint) : nullptr;
        if (!point)
            return;
        lookUp = true;
    }
    // The name is kept and not the pointer, so a deleted point leaves nothing dangling.
    m_currentPoint = point->getName();
    // The point tool opens only from the topographic, point and line modes; in the others it would
    // push aside the tool in use.
    if (GetMapView() && (m_uiMode == 3 || m_uiMode == 4 || m_uiMode == 5 || m_uiMode == 6))
        ShowPointTool(1, point);
    if (lookUp) {
        Pnt pnt;
        pnt.InitPnt();
        point->getPnt(pnt);
        // Set after getPnt, so these coordinates are the ones that count. Easting comes first
        // here, while PostTrackUpdate takes north first.
        pnt.SetCoords(point->getEasting(), point->getNorthing(), point->getElevation());
        if (CKestrovaApp* app = App())
            app->GetStkManager()->StakePoints(&pnt, 0);
    }
}
