/*
 * Drives the main menu, its sub-menus and the staking menus from constant tables. Each row pairs a
 * caption and image with a function to run, an optional test that can hide the row, and what
 * follows when the function answers -1. ShowMainMenu loops over RunMenu until a row returns 0; six
 * of its rows call RunSubMenu, whose true brings the main menu back and whose false ends that loop
 * too. Armed rows also set m_returnToMenu, which OpenMainMenu clears. The row functions reach the
 * application and the main frame through the helpers at the top.
 */
#include "app/mainframe/MenuApp.h"

#include <memory>

#include "app/coordsys/GeoCalcDlg.h"
#include "app/coordsys/GeoSelectDlg.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/coordsys/PageRotTrans.h"
#include "app/cogo/AreaCalcDlg.h"
#include "app/cogo/TriangleDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Menu1Dlg.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/roads/SurfaceMgrDlg.h"
#include "app/roads/SurfaceSelectDlg.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "framework/session.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_MAIN_MENU_TITLE = 20332;
constexpr UINT IDS_MAIN_MENU_OK = 20330;
constexpr UINT IDS_MAIN_MENU_EXIT = 20333;
constexpr int kImageMainMenuOk = 2712;
constexpr UINT IDS_CONFIRM_EXIT = 19041;
// The start-up project manager's answer when it made a new project.
constexpr int kNewProjectMade = 0xE100;
constexpr UINT ID_POINT_DATABASE = 1573;
constexpr UINT ID_ROAD_LIST = 1748;
constexpr UINT ID_PARCELS = 1913;

// The casts in these helpers give null when the object does not exist or is of another class.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
StkManager* Stakes() { return App() ? App()->GetStkManager() : nullptr; }

// Decides whether four rows of kStakingToolMenu appear. RunMenu asks each time it builds the menu,
// so the rows follow the present state; without an application or T2 object the answer is false.
bool UsesHeightPresets()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    return t2 && t2->UsesHeightPresets();
}

void SendToFrame(UINT command)
{
    // SendMessage returns after the frame has handled the command, so what the caller does next
    // comes after it; without a main frame the command is dropped.
    if (CMainFrame* frame = Frame())
        frame->SendMessage(WM_COMMAND, command, 0);
}

void ShowBackgrounds(int addFile, int kind)
{
    if (CBackGndMgrDlg* manager = App()->GetBackGndMgrDlg())
        manager->ShowManager(1, addFile, kind);
}

void StakePointsAs(int type)
{
    if (StkManager* stk = Stakes()) {
        // StakePoints is not passed the type, so it has to be set on the manager first.
        stk->SetStakeType(type);
        stk->StakePoints(nullptr, 0);
    }
}

// ---- main menu: 1 shows the menu again, 0 ends the loop

int RunProjectManager(CMenuApp&)
{
    CKestrovaApp* app = App();
    // A new project ends the menu loop; any other answer checks the last setup and shows the main
    // menu again.
    if (app->RunStartDialog(0) == kNewProjectMade)
        return 0;
    app->CheckLastSetup();
    return 1;
}
// Turns the sub-menu's true, given for Cancel or Back, into the 1 that shows the main menu again.
int RunSettings(CMenuApp& m) { return m.ShowSettingsMenu() ? 1 : 0; }
int RunMeasurementModes(CMenuApp&)
{
    CMainFrame* frame = Frame();
    CT2DialogBar* bar = frame ? frame->GetT2DialogBar() : nullptr;
    // Only an answer of 1 from the mode menu ends the loop; another answer, or no dialog bar,
    // shows the main menu again.
    return bar && bar->ShowModeMenu() == 1 ? 0 : 1;
}
int RunSurvey(CMenuApp& m) { return m.ShowSurveyMenu() ? 1 : 0; }
int RunCalculations(CMenuApp& m) { return m.ShowCalculationsMenu() ? 1 : 0; }
int RunStaking(CMenuApp& m) { return m.ShowStakingMenu() ? 1 : 0; }
int RunRoads(CMenuApp& m)
{
    SendToFrame(ID_ROAD_LIST);
    // The main loop does not look at a row's last column, so the flag that Armed sets for a
    // sub-menu row is set by hand here.
    m.SetReturnToMenu(1);
    return 0;
}
int RunDataManagement(CMenuApp& m) { return m.ShowDataManagementMenu() ? 1 : 0; }
int RunImportExport(CMenuApp& m) { return m.ShowImportExportMenu() ? 1 : 0; }

// Columns: command, caption text, image, test for showing, function, what follows. ShowMainMenu
// takes the function's answer as it is, so the last column has no effect in this table.
constexpr CMenuApp::Item kMainMenu[] = {
    {0, 20335, 696, nullptr, RunProjectManager, 0},
    {1, 20337, 589, nullptr, RunSettings, 0},
    {2, 20340, 2887, nullptr, RunMeasurementModes, 0},
    {3, 20352, 2814, nullptr, RunSurvey, 0},
    {4, 20342, 654, nullptr, RunCalculations, 0},
    {5, 20344, 637, nullptr, RunStaking, 0},
    {6, 20346, 1971, nullptr, RunRoads, 0},
    {7, 20348, 2815, nullptr, RunDataManagement, 0},
    {8, 20350, 700, nullptr, RunImportExport, 0},
};

// ---- sub-menus: -1 keeps the item's own afterwards

using A = CMenuApp::After;

// The -1 lets the table's Armed apply: the menus close and m_returnToMenu is set.
int SettingsDialog(CMenuApp&)
{
    App()->ShowSettingsDlg(0);
    return -1;
}
// A settings page left by Cancel goes back to the settings, where the
// surveyor came from; one applied goes on to the main menu.
int UnitsPage(CMenuApp&) { return App()->EditUnits() ? -1 : A::Again; }
int CoordinateSystem(CMenuApp&) { return CGeoSelectDlg::ChooseForApplication() ? -1 : A::Again; }
int KeyboardShortcuts(CMenuApp&)
{
    if (CKeyMapDlg* keys = App()->GetKeyMap())
        keys->DoModal();
    return -1;
}
int JobPage(CMenuApp&) { return App()->EditJobInfo() ? -1 : A::Again; }

// The command numbers may have gaps, as at 2 here, because RunMenu finds the chosen row by its
// place in the menu and not by its number.
constexpr CMenuApp::Item kSettingsMenu[] = {
    {0, 20404, 3049, nullptr, SettingsDialog, A::Armed},
    {1, 20402, 3050, nullptr, UnitsPage, A::Back},
    {3, 20483, 3052, nullptr, CoordinateSystem, A::Back},
    {4, 20414, 3053, nullptr, KeyboardShortcuts, A::Back},
    {5, 20406, 3054, nullptr, JobPage, A::Back},
};

int KeyInPoints(CMenuApp&)
{
    CDlgEditPnts dialog(nullptr);
    dialog.KeyInPoints();
    return -1;
}
int DrawToolbar(CMenuApp&)
{
    Frame()->ShowDrawToolbar(1, nullptr, nullptr);
    return -1;
}
int UndoLastPoint(CMenuApp&)
{
    CKestrovaDoc* doc = App()->GetDocument();
    if (CSvPnts* store = doc ? doc->GetPointStore() : nullptr)
        store->UndoLastPoint();
    return -1;
}
int RawEditor(CMenuApp&)
{
    App()->OpenRawEditor();
    return -1;
}
int CogoHistory(CMenuApp&)
{
    App()->ViewCogoHistory(CString());
    return -1;
}
int StationSetup(CMenuApp&)
{
    if (CSetupManager* setup = App()->GetSetupManager())
        setup->RunStationSetup();
    return -1;
}
int TraverseDefinition(CMenuApp&)
{
    // Both answers are explicit, so the Back in this row of kSurveyMenu is not read; without a
    // setup manager the main menu comes back.
    CSetupManager* setup = App()->GetSetupManager();
    // While a closing point is picked on the map the menus stay away.
    return setup && setup->RunTraverseDefinition() ? A::Leave : A::Back;
}
int Localisation(CMenuApp&)
{
    if (CLTParamDlg* dialog = App()->GetLTParamDlg()) {
        dialog->PrepareShow();
        dialog->ShowModeless(1);
        dialog->ShowParameters();
    }
    return -1;
}
int PointPatterns(CMenuApp&)
{
    Frame()->ShowPatternToolbar(1, CString());
    return -1;
}
int RawNote(CMenuApp&)
{
    Frame()->GetRawToolbar();
    App()->AddRawComment();
    return -1;
}

constexpr CMenuApp::Item kSurveyMenu[] = {
    {0, 20394, 3055, nullptr, KeyInPoints, A::Back},     {1, 20411, 3056, nullptr, DrawToolbar, A::Armed},
    {2, 20396, 3057, nullptr, UndoLastPoint, A::Back},   {3, 20441, 3058, nullptr, RawEditor, A::Armed},
    {4, 20443, 3059, nullptr, CogoHistory, A::Back},     {5, 20392, 3060, nullptr, StationSetup, A::Armed},
    {6, 20412, 3061, nullptr, Localisation, A::Armed},   {7, 20413, 3062, nullptr, PointPatterns, A::Armed},
    {8, 24114, 3292, nullptr, RawNote, A::Armed},        {9, 25915, 3064, nullptr, TraverseDefinition, A::Back},
};

int InverseTool(CMenuApp&)
{
    Frame()->ActivateInverseTool(1, nullptr, nullptr, 0);
    return -1;
}
int TravIntersect(CMenuApp&)
{
    Frame()->ShowTravIntersect(1);
    return -1;
}
int OffsetIntersection(CMenuApp&)
{
    Frame()->ShowOffsetIntersection(1);
    return -1;
}
int OffsetToolbar(CMenuApp&)
{
    Frame()->ShowOffsetToolbar(1, nullptr, 1, nullptr, 1);
    return -1;
}
int RotateTranslate(CMenuApp&)
{
    if (CPageRotTrans* page = App()->GetRotTransPage()) {
        page->SetPointList(nullptr);
        page->ShowModeless(1);
    }
    return -1;
}
int AlignmentEditor(CMenuApp&)
{
    if (StkManager* stk = Stakes())
        stk->ShowAlignEditor();
    return -1;
}
int AreaCalculation(CMenuApp&)
{
    // Shown modeless: with Back in the table the main menu would open again while the dialog is
    // still up.
    if (CAreaCalcDlg* dialog = App()->GetAreaCalcDlg())
        dialog->ShowModeless(1);
    return -1;
}
int TriangleSolver(CMenuApp&)
{
    if (CTriangleDlg* dialog = App()->GetTriangleDlg())
        dialog->ShowModeless(1);
    return -1;
}
int CoordinateCalculator(CMenuApp&)
{
    CGeoCalcDlg dialog(nullptr);
    // Modal, so the calculator is finished when the row returns and the table can go straight back
    // to the main menu.
    dialog.DoModal();
    return -1;
}
int Calculator(CMenuApp&)
{
    App()->Calculator(CString(), 0);
    return -1;
}
int CurveCalculator(CMenuApp&)
{
    if (StkManager* stk = Stakes())
        stk->ShowCurveCalculator();
    return -1;
}

constexpr CMenuApp::Item kCalculationsMenu[] = {
    {0, 20456, 3063, nullptr, InverseTool, A::Armed},     {1, 20454, 3064, nullptr, TravIntersect, A::Armed},
    {2, 20458, 3065, nullptr, OffsetIntersection, A::Armed}, {3, 20460, 3066, nullptr, OffsetToolbar, A::Armed},
    {4, 20462, 3067, nullptr, RotateTranslate, A::Armed}, {5, 20464, 3068, nullptr, AlignmentEditor, A::Armed},
    {6, 20466, 3069, nullptr, AreaCalculation, A::Armed}, {7, 20468, 3070, nullptr, TriangleSolver, A::Armed},
    {8, 20470, 3071, nullptr, CoordinateCalculator, A::Back}, {9, 20472, 654, nullptr, Calculator, A::Back},
    // The curve calculator closes with the tool-closed command.
    {10, 20866, 3450, nullptr, CurveCalculator, A::Armed},
};

int StakePoints(CMenuApp&)
{
    if (StkManager* stk = Stakes()) {
        // The type is settled before staking starts; StakeAs sets a fixed one instead.
        stk->ChooseStakeType();
        stk->StakePoints(nullptr, 0);
    }
    return -1;
}
int StakeLine(CMenuApp&)
{
    if (StkManager* stk = Stakes())
        stk->StakeLine(nullptr, 1);
    return -1;
}
int StakeSurface(CMenuApp&)
{
    CSurfaceSelectDlg dialog(nullptr);
    // A cancelled choice goes back to the main menu, an accepted one closes the menus. Neither
    // answer is -1, so the Back in kStakingMenu is not read.
    if (dialog.DoModal() != IDOK)
        return A::Back;
    Frame()->ShowStakeSurface(1);
    return A::Leave;
}
int StakeList(CMenuApp&)
{
    App()->ShowStakeList(nullptr, CString());
    return -1;
}
int StakeAlignment(CMenuApp&)
{
    if (StkManager* stk = Stakes())
        stk->StakeAlignment(nullptr, 0);
    return -1;
}
int CutSheet(CMenuApp&)
{
    if (StkManager* stk = Stakes())
        stk->ShowCutSheetReport();
    return -1;
}
int StakeHeight(CMenuApp&)
{
    App()->ShowStakeHeight(nullptr);
    return -1;
}

// Leave and Armed both close the menus; only Armed also sets m_returnToMenu.
constexpr CMenuApp::Item kStakingMenu[] = {
    {0, 20361, 3072, nullptr, StakePoints, A::Armed}, {1, 20363, 3073, nullptr, StakeLine, A::Armed},
    {2, 20365, 3074, nullptr, StakeSurface, A::Back}, {3, 20367, 3075, nullptr, StakeList, A::Armed},
    {4, 20371, 3076, nullptr, StakeAlignment, A::Leave}, {5, 20373, 3077, nullptr, CutSheet, A::Back},
    {6, 32083, 3229, nullptr, StakeHeight, A::Leave},
};

int PointDatabase(CMenuApp&)
{
    SendToFrame(ID_POINT_DATABASE);
    return -1;
}
int BackgroundLayers(CMenuApp&)
{
    ShowBackgrounds(0, 0);
    return -1;
}
int SurfaceManager(CMenuApp&)
{
    if (CSurfaceMgrDlg* dialog = App()->GetSurfaceMgrDlg()) {
        dialog->ShowModeless(1);
        dialog->RefreshSurfaceList();
    }
    return -1;
}
int Parcels(CMenuApp&)
{
    SendToFrame(ID_PARCELS);
    return -1;
}

constexpr CMenuApp::Item kDataManagementMenu[] = {
    {0, 20439, 3078, nullptr, PointDatabase, A::Armed},
    {1, 20484, 3079, nullptr, BackgroundLayers, A::Armed},
    {2, 20447, 3080, nullptr, SurfaceManager, A::Armed},
    {3, 20449, 3081, nullptr, Parcels, A::Leave},
};

// A table row holds a function that takes just the CMenuApp, so each application command gets its
// own instance with the member fixed at compile time: AppCommand<&CKestrovaApp::ExportDXF> calls
// App()->ExportDXF().
template <void (CKestrovaApp::*Command)()>
int AppCommand(CMenuApp&)
{
    (App()->*Command)();
    return -1;
}
template <int Kind>
int ImportBackground(CMenuApp&)
{
    // Both kinds open the background manager with addFile 1, where BackgroundLayers passes 0.
    ShowBackgrounds(1, Kind);
    return -1;
}
int OpenTemplate(CMenuApp&)
{
    Frame()->ShowTemplateOpenToolbar(1);
    return -1;
}
int SaveTemplate(CMenuApp&)
{
    Frame()->ShowTemplateSaveToolbar(1);
    return -1;
}

// There are fourteen rows, but number keys reach items 0 to 11: the last two, for user coordinate
// systems, can be chosen by button alone. A key goes by place, so the row with command 14,
// eleventh in the table, answers to B.
constexpr CMenuApp::Item kImportExportMenu[] = {
    {0, 20428, 3082, nullptr, AppCommand<&CKestrovaApp::ImportAscii>, A::Back},
    {1, 20417, 3083, nullptr, AppCommand<&CKestrovaApp::ExportAscii>, A::Back},
    {2, 20420, 3084, nullptr, ImportBackground<1>, A::Armed},
    {3, 20421, 3085, nullptr, AppCommand<&CKestrovaApp::ExportDXF>, A::Back},
    {4, 20418, 3086, nullptr, ImportBackground<2>, A::Armed},
    {5, 20419, 3087, nullptr, AppCommand<&CKestrovaApp::ExportLandXML>, A::Back},
    {6, 20416, 3088, nullptr, OpenTemplate, A::Armed},
    {7, 20422, 3089, nullptr, SaveTemplate, A::Armed},
    {8, 20423, 3090, nullptr, AppCommand<&CKestrovaApp::ExportFieldBook>, A::Back},
    {9, 20486, 3091, nullptr, AppCommand<&CKestrovaApp::ExportQVR33>, A::Back},
    {14, 15596, 3334, nullptr, AppCommand<&CKestrovaApp::ImportShapefile>, A::Back},
    {10, 20425, 3092, nullptr, AppCommand<&CKestrovaApp::ExportShapefile>, A::Back},
    {11, 15399, 3228, nullptr, AppCommand<&CKestrovaApp::ImportUserCoordSys>, A::Back},
    {12, 15400, 3227, nullptr, AppCommand<&CKestrovaApp::ExportUserCoordSys>, A::Back},
};

template <int Type>
int StakeAs(CMenuApp&)
{
    StakePointsAs(Type);
    return -1;
}

// Text 19029 names "no geoid" elsewhere; the stake height item keeps the
// staking menu's caption so that it never reads as "None".
constexpr CMenuApp::Item kStakingToolMenu[] = {
    {0, 19027, 2943, nullptr, StakeAs<1>, A::Leave},
    {7, 15585, 3318, UsesHeightPresets, StakeAs<4>, A::Leave},
    {8, 15653, 3351, UsesHeightPresets, StakeAs<5>, A::Leave},
    {9, 15586, 3319, UsesHeightPresets, StakeAs<2>, A::Leave},
    {10, 15587, 3317, UsesHeightPresets, StakeAs<3>, A::Leave},
    {1, 19028, 2946, nullptr, StakeLine, A::Leave},
    {2, 32083, 3229, nullptr, StakeHeight, A::Leave},
    {3, 24759, 3075, nullptr, StakeList, A::Armed},
    {4, 19030, 2944, nullptr, CutSheet, A::Leave},
};

// Stores the type without starting to stake, unlike StakeAs.
template <int Type>
int SetStakeType(CMenuApp&)
{
    if (StkManager* stk = Stakes())
        stk->SetStakeType(Type);
    return -1;
}

// The same five types as in kStakingToolMenu, but without the test, so they are offered whatever
// UsesHeightPresets says. ChooseStakeMethod ignores the last column.
constexpr CMenuApp::Item kStakeMethods[] = {
    {0, 19027, 2943, nullptr, SetStakeType<1>, A::Leave}, {1, 15585, 3318, nullptr, SetStakeType<4>, A::Leave},
    {2, 15653, 3351, nullptr, SetStakeType<5>, A::Leave}, {3, 15586, 3319, nullptr, SetStakeType<2>, A::Leave},
    {4, 15587, 3317, nullptr, SetStakeType<3>, A::Leave},
};

// The menu dialogs: title, help page, bottom buttons, number keys.
constexpr CMenuApp::Frame kMainFrame{IDS_MAIN_MENU_TITLE, L"Main_Menu_Button.htm", 1, 0, 0, 1};
// RunMenu reads the fourth and fifth fields, the close button's caption and image, only for layout
// 2, so their zeros have no effect here.
constexpr CMenuApp::Frame kSettingsFrame{20337, L"settings_menu.htm", 6, 0, 0, 1};
constexpr CMenuApp::Frame kSurveyFrame{20352, L"survey_traverse_menu.htm", 6, 0, 0, 1};
constexpr CMenuApp::Frame kCalculationsFrame{20342, L"calculations_menu.htm", 6, 0, 0, 1};
constexpr CMenuApp::Frame kStakingFrame{20344, L"staking_menu.htm", 6, 0, 0, 1};
constexpr CMenuApp::Frame kDataManagementFrame{20348, L"data_management_menu.htm", 6, 0, 0, 1};
constexpr CMenuApp::Frame kImportExportFrame{20350, L"Import_Export_Menu.htm", 2, 20490, 2744, 1};
// The last 0 turns off both number keys and column-major order, so this menu fills row by row. The
// caption of 0 gives the close button an empty string.
constexpr CMenuApp::Frame kStakingToolFrame{19026, L"Staking_Menu.htm", 2, 0, 2922, 0};

}  // namespace

// The spans refer to constant tables with static storage, so a caller may keep them as long as the
// program runs.
std::span<const CMenuApp::Item> CMenuApp::MainMenuItems() { return kMainMenu; }
std::span<const CMenuApp::Item> CMenuApp::SettingsMenuItems() { return kSettingsMenu; }
std::span<const CMenuApp::Item> CMenuApp::SurveyMenuItems() { return kSurveyMenu; }
std::span<const CMenuApp::Item> CMenuApp::CalculationsMenuItems() { return kCalculationsMenu; }
std::span<const CMenuApp::Item> CMenuApp::StakingMenuItems() { return kStakingMenu; }
std::span<const CMenuApp::Item> CMenuApp::DataManagementMenuItems() { return kDataManagementMenu; }
std::span<const CMenuApp::Item> CMenuApp::ImportExportMenuItems() { return kImportExportMenu; }
std::span<const CMenuApp::Item> CMenuApp::StakingToolMenuItems() { return kStakingToolMenu; }
std::span<const CMenuApp::Item> CMenuApp::StakeMethodItems() { return kStakeMethods; }

CMenuApp::CMenuApp() = default;
CMenuApp::~CMenuApp() = default;

// Builds one menu, runs it and returns its result. *chosen is set only when an item was picked;
// the home button also ends with 8, but its index 99 lies outside the offered rows, so *chosen
// stays null.
int CMenuApp::RunMenu(const Frame& frame, const CString& title, std::span<const Item> items, const Item** chosen)
{
    *chosen = nullptr;
    CMenu1Dlg menu(nullptr);
    menu.SetTitle(title);
    menu.SetHelpFile(frame.help);
    menu.SetButtonLayout(frame.layout);
    if (frame.layout == 1) {
        menu.SetOkButton(CString(CLoadStr(IDS_MAIN_MENU_OK)), kImageMainMenuOk);
        menu.SetCancelButton(CString(CLoadStr(IDS_MAIN_MENU_EXIT)), 595, 3153);
    } else if (frame.layout == 2) {
        menu.SetCancelButton(frame.closeCaption ? CString(CLoadStr(frame.closeCaption)) : CString(),
                             frame.closeImage);
    }
    // The frame allows number keys and m_menuShortcuts decides whether they work. The column order
    // follows the frame alone, so items keep their places when the shortcuts are switched.
    if (frame.numberKeys) {
        menu.m_bNumberKeys = m_menuShortcuts;
        menu.m_bColumnMajor = 1;
    }
    // Runs in step with the menu's items, because hidden rows are left out of both. Without height
    // presets the staking tool menu has five buttons and index 1 is StakeLine, row 5 of the table
    // counted from 0; indexing items directly would run StakeAs<4>.
    std::vector<const Item*> offered;
    for (const Item& item : items) {
        if (item.shown && !item.shown())
            continue;
        menu.AddItem(static_cast<UINT>(item.caption), item.command, item.image);
        offered.push_back(&item);
    }
    // A nonzero argument keeps the button layout set above; with 0 the menu's OnInitDialog would
    // replace it by 2.
    const int result = menu.ShowMenu(1);
    if (result == 8) {
        const int index = menu.GetSelectedIndex();
        if (index >= 0 && index < static_cast<int>(offered.size()))
            *chosen = offered[static_cast<size_t>(index)];
    }
    return result;
}

// True asks the caller to show the main menu again, false ends its loop. Cancel gives true; OK,
// the home button or a menu that could not be made gives false.
bool CMenuApp::RunSubMenu(const Frame& frame, std::span<const Item> items)
{
    for (;;) {
        // The guard lives for one pass, the row's function included, and is released before the
        // menu is shown again.
        CSuspendRedraw guard;
        const Item* item = nullptr;
        const int result = RunMenu(frame, CString(CLoadStr(frame.title)), items, &item);
        if (result == IDCANCEL)
            return true;
        if (result != 8 || !item)
            return false;
        // A negative answer leaves the decision to the table, any other overrides it: UnitsPage
        // gives -1 when applied, so Back holds, and Again when cancelled.
        int after = item->run(*this);
        if (after < 0)
            after = item->after;
        if (after == Again)
            continue;
        if (after == Armed)
            m_returnToMenu = 1;
        return after == Back;
    }
}

void CMenuApp::OpenMainMenu()
{
    // Cleared before the loop, so a flag left from an earlier opening does not carry over.
    m_returnToMenu = 0;
    ShowMainMenu();
}

void CMenuApp::ShowMainMenu()
{
    for (;;) {
        // Every menu ends at once when the session ends (no one is left to
        // answer): shown again, it would keep the end of the session from
        // the message loop it waits for.
        if (kv::ui::session_ending())
            return;
        CKestrovaApp* app = App();
        CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
        // Tested on each pass, since the row just run may have left no document or a project that
        // is not ready.
        if (!doc || !app->IsProjectReady())
            return;
        // Stays 1 when the home button ends the menu: the result is 8 but item is null, so no
        // branch below applies and the main menu is shown again.
        int again = 1;
        {
            CSuspendRedraw guard;
            CString name;
            doc->GetProjectName(name);
            const Item* item = nullptr;
            const int result = RunMenu(kMainFrame, CString(CLoadStr(IDS_MAIN_MENU_TITLE)) + name, kMainMenu, &item);
            if (result == IDOK)
                again = 0;
            else if (result == IDCANCEL)
                again = ConfirmExit() == 1 ? 0 : 1;
            else if (result == 8 && item)
                again = item->run(*this);
            else if (result < 0)
                // A menu that cannot be made would otherwise be retried
                // forever.
                again = 0;
        }
        if (!again)
            return;
    }
}

bool CMenuApp::ShowSettingsMenu() { return RunSubMenu(kSettingsFrame, kSettingsMenu); }
bool CMenuApp::ShowSurveyMenu() { return RunSubMenu(kSurveyFrame, kSurveyMenu); }
bool CMenuApp::ShowCalculationsMenu() { return RunSubMenu(kCalculationsFrame, kCalculationsMenu); }
bool CMenuApp::ShowStakingMenu() { return RunSubMenu(kStakingFrame, kStakingMenu); }
bool CMenuApp::ShowDataManagementMenu() { return RunSubMenu(kDataManagementFrame, kDataManagementMenu); }
bool CMenuApp::ShowImportExportMenu() { return RunSubMenu(kImportExportFrame, kImportExportMenu); }
bool CMenuApp::ShowStakingToolMenu() { return RunSubMenu(kStakingToolFrame, kStakingToolMenu); }

void CMenuApp::ChooseStakeMethod()
{
    CSuspendRedraw guard;
    const Item* item = nullptr;
    // There is one pass only: the row's answer is ignored, and any other end of the menu leaves
    // the stake type as it was.
    if (RunMenu(kStakingToolFrame, CString(CLoadStr(kStakingToolFrame.title)), kStakeMethods, &item) == 8 && item)
        item->run(*this);
}

// Gives 1 only after a yes, with Shutdown already called if there is an application, and
// ShowMainMenu then leaves its loop. Any other answer gives 0, which shows the main menu again.
int CMenuApp::ConfirmExit()
{
    CKestrovaApp* app = App();
    CString name;
    if (CKestrovaDoc* doc = app ? app->GetDocument() : nullptr)
        doc->GetProjectName(name);
    CString question;
    question.Format(CString(CLoadStr(IDS_CONFIRM_EXIT)), L"Kestrova");
    CPrompt prompt(name, 4);
    if (prompt.AskYesNo(question, 1) != 1)
        return 0;
    if (app)
        app->Shutdown();
    return 1;
}
