/*
 * Keeps the table that pairs commands with keys, runs the command of a pressed key and lets the
 * user edit the pairs. One object does both: m_items and m_userButton are the live values that
 * dispatching reads, while m_edited and m_editedUserButton are working copies taken in
 * OnInitDialog, shown in the grid and copied back by OnOK. DispatchKey finds the command and
 * RunCommand performs it if the mode and instrument allow, returning 1 when the key is used up and
 * 0 when it is left to the caller. Assigning a key is a state of its own: while m_captureIndex is
 * not negative, PreTranslateMessage sends the next key to TakeKey.
 */
#include "app/mainframe/KeyMapDlg.h"

#include <algorithm>
#include <cwchar>

#include "app/coordsys/PageRotTrans.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MenuApp.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/core/SettingsXML.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TargetCollection.h"
#include "app/setup/TargetDialogs.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "app/tsui/T2JoystickDlg.h"
#include "app/tsui/T2LevelDlg.h"
#include "framework/CDC.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_KEYMAP_TITLE = 22548;
constexpr UINT IDS_ASSIGN = 22549;
constexpr UINT IDS_USER_BUTTON = 22550;
constexpr UINT IDS_DEFAULTS = 22552;
constexpr UINT IDS_CLEAR = 22554;
constexpr UINT IDS_ASSIGN_LANDSCAPE = 22555;
constexpr UINT IDS_CLEAR_LANDSCAPE = 22556;
constexpr UINT IDS_ASSIGN_PORTRAIT = 22557;
constexpr UINT IDS_CLEAR_PORTRAIT = 22558;
constexpr UINT IDS_HEADER_COMMAND = 22559;
constexpr UINT IDS_HEADER_KEY = 22560;
constexpr UINT IDS_NO_TARGET = 22561;
constexpr UINT IDS_TARGET = 22562;
constexpr UINT IDS_DEFAULTS_QUESTION = 22563;
constexpr UINT IDS_PRESS_KEY = 22564;
constexpr UINT IDS_KEY_NONE = 22566;
constexpr UINT IDS_DUPLICATE_KEY = 22602;
// The marker of the user-button command's row.
constexpr const wchar_t* kUserButtonMark = L"\u25BA ";

// Instrument bar commands.
constexpr UINT ID_MEASURE_TS = 2587;
constexpr UINT ID_MEASURE_GNSS = 2264;
constexpr UINT ID_PRISM_SEARCH = 1607;
// The main window's point database browser.
constexpr UINT ID_POINT_DATABASE = 1573;

// Keys that stay with the number and bearing fields of the traverse and
// intersection bar and of the inverse tool.
constexpr const wchar_t* kFieldCharacters = L"0123456789.-NnSsEeWw";

// Null when the application object is of another type; the callers test for it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

bool IsGnssType(UINT type) { return type == 4 || type == 16 || type == 32; }
bool IsTotalStationType(UINT type) { return type == 2 || type == 3 || type == 256; }

// The state the dispatch table's conditions read.
struct Conditions {
    CKestrovaApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CT2DialogBar* bar = nullptr;
    T2* t2 = nullptr;
    UINT type = 0;
    bool ts = false;
    bool free = false;
    bool connected = false;

    // Gathers the state once per command, so the cases of RunCommand judge by the same picture.
    // Every step tolerates a missing object. An instrument type in neither list is no total
    // station, and its free state depends on the bar alone.
    Conditions()
    {
        app = App();
        frame = Frame();
        bar = frame ? frame->GetT2DialogBar() : nullptr;
        t2 = app ? app->GetT2() : nullptr;
        type = app ? app->GetInstType() : 0;
        // Without a bar, free becomes true as well; commands that use the bar therefore test the
        // pointer separately.
        ts = IsTotalStationType(type);
        // A GNSS receiver measures at once: its bar is never busy.
        free = IsGnssType(type) || !bar || CT2DialogBar::IsWorkflowMode(bar->GetCurrentMode()) == 0;
        // Connected implies that t2 is not null, which is why the cases below use c.t2 directly
        // after testing it.
        connected = t2 && t2->IsConnected();
    }
};

// The name of the target a target key (command 30-41) chooses, or the text
// for none.
CString TargetKeyName(int command)
{
    // Command 30 looks up target number 0 and command 41 number 11, for the link type the
    // instrument reports. RunCommand makes the same lookup, so the grid names the target the key
    // will choose. A missing object turns the index into -1, and the test then ends before targets
    // is used.
    CKestrovaApp* app = App();
    CSettingsXML* store = app ? app->GetSettingsXML() : nullptr;
    CTargetCollection* targets = store ? store->GetTargets() : nullptr;
    T2* t2 = app ? app->GetT2() : nullptr;
    const int index = targets && t2 ? targets->FindTargetIndex(command - 30, t2->GetOnboardLinkType()) : -1;
    if (index < 0 || index >= targets->GetCount())
        return CString(CLoadStr(IDS_NO_TARGET));
    return targets->GetAt(index)->m_name;
}

bool InModes(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}
}  // namespace

IMPLEMENT_DYNAMIC(CKeyMapDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CKeyMapDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_KEYMAP_ASSIGN, OnAssign)
ON_BN_CLICKED(IDC_KEYMAP_CLEAR, OnClear)
ON_BN_CLICKED(IDC_KEYMAP_USER_BUTTON, OnUserButton)
ON_BN_CLICKED(IDC_KEYMAP_DEFAULTS, OnDefaults)
ON_BN_CLICKED(IDC_KEYMAP_OFF, OnSwitchOff)
END_MESSAGE_MAP()

CKeyMapDlg::CKeyMapDlg(CWnd* parent) : CXGDialog(IDD_KEYMAP, parent)
{
    // Filling the live table here makes the keys work before the dialog is first opened.
    LoadDefaults();
    m_edited = m_items;
}

CKeyMapDlg::~CKeyMapDlg() = default;

// Built on the first call and shared from then on. The order of the rows matters: lookups take the
// first match, and grid row i + 1 shows entry i. Key 0 means no key. The letters and digits can
// stand as characters because their virtual key codes have the same values; 13 is Enter and 8 is
// Backspace.
const std::vector<KeyMapItem>& CKeyMapDlg::GetDefaultShortcuts()
{
    static const std::vector<KeyMapItem> table = [] {
        struct Row {
            int command;
            const wchar_t* name;
            UINT caption;
            int key;
        };
        static const Row rows[] = {
            {1, L"MeasPnt", 22604, 13},      {2, L"Sideshot(Auto)", 22608, 'I'},
            {3, L"Sideshot", 22610, 'J'},    {4, L"TempObs", 22612, 'K'},
            {5, L"DistOffset", 22614, 'E'},  {6, L"HorzAngOffset", 22616, 'A'},
            {7, L"MultiSet", 22618, 'M'},    {8, L"Resection", 22620, 'R'},
            {10, L"OccupyPnt", 22624, 'O'},  {11, L"ChkBacksight", 22626, 'N'},
            {12, L"ChkPnt", 22628, 'Q'},     {13, L"StakePnt", 22630, 'S'},
            {14, L"StakeList", 22632, 'Z'},  {15, L"Inverse", 22634, 'B'},
            {16, L"TravInter", 22636, 'C'},  {17, L"StnOffset", 22638, 'Y'},
            {18, L"Calculator", 22640, 'F'}, {19, L"AutomapLib", 22642, 'D'},
            {20, L"FigureList", 22644, 'L'}, {22, L"StorePnt", 22648, 'W'},
            {23, L"DeletePnt", 22650, 0},    {24, L"CoordDB", 22652, 'P'},
            {25, L"AddComment", 22654, 'X'}, {26, L"RawFileView", 22656, 'U'},
            {27, L"COGOHistory", 22658, 'V'}, {28, L"MenuHome", 28500, 'H'},
            {42, L"MapLayers", 28519, 8},    {29, L"SIP", 28502, 0},
            {50, L"TargetMgr", 35592, 'T'},  {30, L"Target1", 28504, '1'},
            {31, L"Target2", 28506, '2'},    {32, L"Target3", 28508, 0},
            {33, L"Target4", 28510, 0},      {34, L"Target5", 28512, 0},
            {35, L"Target6", 28514, 0},      {36, L"Target7", 28516, 0},
            {37, L"Target8", 28518, 0},      {38, L"Target9", 28526, 0},
            {39, L"Target10", 28527, 0},     {40, L"Target11", 28528, 0},
            {41, L"Target12", 28529, 0},     {43, L"PrismSrch", 28520, 0},
            {48, L"PrismTrk", 28521, 0},     {44, L"PrismATR", 28522, 0},
            {45, L"Laser", 28523, 0},        {46, L"EGL", 28524, 0},
            {47, L"Joystick", 28525, 0},     {49, L"Level", 22625, 0},
            {51, L"Positive", 35593, 0},     {52, L"Negative", 35594, 0},
            {53, L"MeasMode", 35595, 0},
        };
        std::vector<KeyMapItem> items;
        // KeyMapItem takes the caption before the name, the other way round from Row.
        for (const Row& r : rows)
            items.push_back(KeyMapItem{r.command, r.caption, r.name, r.key});
        return items;
    }();
    return table;
}

int CKeyMapDlg::GetShortcutCount() { return static_cast<int>(GetDefaultShortcuts().size()); }

// Resets the live values only, and also switches the shortcuts on again. The working copies follow
// when the dialog is next opened.
void CKeyMapDlg::LoadDefaults()
{
    m_items = GetDefaultShortcuts();
    m_userButton = kDefaultUserButton;
    m_shortcutsDisable = 0;
}

// Letters and digits name themselves, known special keys get a text from the resources, and
// anything else is shown as a number: 144 gives "0x90". Key 0 has a text of its own for no key.
CString CKeyMapDlg::GetKeyName(int key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return CString(static_cast<wchar_t>(key));
    UINT text = 0;
    // The texts of a key group have consecutive numbers, so the offset within the group selects
    // one: F5 is 4 after F1 and uses 22589. The two groups starting at 193 and 203 share their
    // texts, so 194 and 204 both use 22598.
    if (key >= VK_F1 && key <= VK_F1 + 11)
        text = 22585 + static_cast<UINT>(key - VK_F1);
    else if (key >= VK_LEFT && key <= VK_DOWN)
        text = 22581 + static_cast<UINT>(key - VK_LEFT);
    else if (key >= 193 && key <= 197)
        text = 22597 + static_cast<UINT>(key - 193);
    else if (key >= 203 && key <= 206)
        text = 22597 + static_cast<UINT>(key - 203);
    else {
        static const struct {
            int key;
            UINT text;
        } named[] = {{0, 22566},  {8, 22570},  {9, 22569},  {13, 22567}, {16, 22571}, {17, 22572},
                     {18, 22573}, {27, 22568}, {32, 22574}, {33, 22579}, {34, 22580}, {35, 22575},
                     {36, 22576}, {45, 22577}, {46, 22578}};
        for (const auto& n : named)
            if (n.key == key)
                text = n.text;
    }
    if (text)
        return CString(CLoadStr(text));
    CString hex;
    hex.Format(L"0x%X", key);
    return hex;
}

// Points into the live table, so changes through it take effect at once. The pointer must not be
// kept across LoadDefaults or OnOK, which assign the whole vector. Null outside the range.
KeyMapItem* CKeyMapDlg::GetItem(int i)
{
    if (i < 0 || i >= static_cast<int>(m_items.size()))
        return nullptr;
    return &m_items[static_cast<size_t>(i)];
}

const KeyMapItem* CKeyMapDlg::GetEditedItem(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_edited.size()))
        return nullptr;
    return &m_edited[static_cast<size_t>(i)];
}

// Asks whether the key belongs to one given command, for code that handles that command itself.
// Key 0 is rejected first, since it would otherwise match a command that has no key.
int CKeyMapDlg::IsShortcut(int command, UINT key) const
{
    if (m_shortcutsDisable || key == 0)
        return 0;
    // The first entry of the command decides.
    for (const KeyMapItem& item : m_items)
        if (item.command == command)
            return static_cast<UINT>(item.key) == key ? 1 : 0;
    return 0;
}

int CKeyMapDlg::DispatchKey(UINT key, int mode)
{
    if (m_shortcutsDisable || key == 0)
        return 0;
    // Two entries may share a key: the first one wins.
    int command = 0;
    // Without a match the command stays 0, which RunCommand answers with 0.
    for (const KeyMapItem& item : m_items)
        if (item.key != 0 && static_cast<UINT>(item.key) == key) {
            command = item.command;
            break;
        }
    return RunCommand(command, key, mode);
}

// Does not look at m_shortcutsDisable, so the user button goes on working while the keys are
// switched off. Key 0 tells RunCommand that no key was pressed.
int CKeyMapDlg::RunUserButton(int mode) { return RunCommand(m_userButton, 0, mode); }

// Carries out one command if its conditions hold. 0 means that the command does not apply here and
// the key may serve something else. 1 means that the key is used up, even where the instrument
// lacks the function and nothing happens.
int CKeyMapDlg::RunCommand(int command, UINT key, int mode)
{
    const Conditions c;
    CKestrovaApp* app = c.app;
    CMainFrame* frame = c.frame;
    if (!app)
        return 0;
    // Modes 3 and 4 open most commands. Mode 7 adds only those for the instrument: 1, 43 to 50, 53
    // and the target keys 30 to 41.
    const bool topo = InModes(mode, {3, 4});
    const bool topoOrStake = InModes(mode, {3, 4, 7});
    CSetupManager* setup = app->GetSetupManager();
    StkManager* stk = app->GetStkManager();
    CTopoToolbar1* bar1 = frame ? frame->GetTopoToolbar1() : nullptr;

    switch (command) {
    case 1:
        if (!topoOrStake || !c.bar)
            return 0;
        // Sent as a button command, so the bar handles it like a press of its own button. The free
        // state is not asked here, so the bar also receives the command while it is busy.
        c.bar->SendMessage(WM_COMMAND, IsGnssType(c.type) ? ID_MEASURE_GNSS : ID_MEASURE_TS, 0);
        return 1;
    case 2:
    case 3:
    case 4:
        if (!topo || !c.ts || !c.bar || !c.free)
            return 0;
        // Commands 2, 3 and 4 select measurement modes 1, 2 and 0.
        c.bar->SetMeasurementMode(command == 2 ? 1 : command == 3 ? 2 : 0);
        return 1;
    case 5:
    case 6:
    case 7:
    case 8: {
        if (!topo || !c.ts || !c.bar || !c.free)
            return 0;
        // Indexed by command - 5, so command 5 gives 7, 6 gives 5, 7 gives 3 and 8 gives 4. The
        // entries must keep the order of the case labels.
        static const int modes[] = {7, 5, 3, 4};
        c.bar->OnMeasurementMode(modes[command - 5]);
        return 1;
    }
    case 10:
        if (!topo || !c.ts || !c.free || !setup)
            return 0;
        setup->RunBacksightSetup(0, nullptr);
        return 1;
    case 11:
        if (!topo || !c.ts || !c.free || !setup)
            return 0;
        setup->TurnToBacksight();
        return 1;
    // Unlike commands 10 and 11, this one does not ask for a total station.
    case 12:
        if (!topo || !c.free || !setup)
            return 0;
        setup->PickCheckPoint();
        return 1;
    case 13:
        if (!topo || !c.free)
            return 0;
        stk->ChooseStakeType();
        stk->StakePoints(nullptr, 0);
        return 1;
    case 14:
        if (!topo || !c.free)
            return 0;
        app->ShowStakeList(nullptr, CString());
        return 1;
    case 15:
        if (!topo || !c.free || !frame)
            return 0;
        frame->ActivateInverseTool(1, nullptr, nullptr, 0);
        return 1;
    case 16:
        if (!topo || !c.free || !frame)
            return 0;
        frame->ShowTravIntersect(1);
        return 1;
    case 17:
        if (!topo || !c.free || !frame)
            return 0;
        frame->ShowOffsetToolbar(1, nullptr, 1, nullptr, 1);
        return 1;
    // From here to command 28 the free state is not tested, so these commands can be used during a
    // measurement too.
    case 18:
        if (!topo)
            return 0;
        app->Calculator(CString(), 0);
        return 1;
    case 19:
        if (!topo || !bar1)
            return 0;
        bar1->OnPickCode();
        return 1;
    case 20:
        if (!topo || !bar1)
            return 0;
        bar1->OnFigureList();
        return 1;
    case 22: {
        if (!topo)
            return 0;
        CDlgEditPnts dialog(nullptr);
        dialog.KeyInPoints();
        return 1;
    }
    case 23: {
        if (!topo)
            return 0;
        CKestrovaDoc* doc = app->GetDocument();
        // With no document or point store there is nothing to undo, yet the key still counts as
        // used.
        if (CSvPnts* store = doc ? doc->GetPointStore() : nullptr)
            store->UndoLastPoint();
        return 1;
    }
    case 24:
        if (!topo || !frame)
            return 0;
        frame->SendMessage(WM_COMMAND, ID_POINT_DATABASE, 0);
        return 1;
    case 25:
        if (!topo || !frame)
            return 0;
        frame->GetRawToolbar();
        app->AddRawComment();
        return 1;
    case 26:
        if (!topo)
            return 0;
        app->OpenRawEditor();
        return 1;
    case 27:
        // In modes 8 and 18 a key such as '5' or 'E' is left to the input fields, while 'V' opens
        // the history. In modes 3 and 4 this test does not apply. Key 0, from the user button,
        // must skip the search because wcschr would find the text's terminator and report a match.
        if (InModes(mode, {8, 18})) {
            // The key may be one the tool's number and bearing fields take.
            if (key != 0 && std::wcschr(kFieldCharacters, static_cast<wchar_t>(key)))
                return 0;
        } else if (!topo) {
            return 0;
        }
        app->ViewCogoHistory(CString());
        return 1;
    case 28:
        if (!topo)
            return 0;
        app->GetMenuApp()->OpenMainMenu();
        return 1;
    case 42:
        if (!topo)
            return 0;
        if (CBackGndMgrDlg* manager = app->GetBackGndMgrDlg())
            manager->ShowManager(1, 0, 0);
        return 1;
    case 43:
        if (!topoOrStake || !c.bar)
            return 0;
        c.bar->SendMessage(WM_COMMAND, ID_PRISM_SEARCH, 0);
        return 1;
    // This toggle and those for commands 45, 46 and 48 pass the opposite of the state the driver
    // reports. A missing connection or function makes them do nothing but still return 1, so the
    // key does not reach another handler.
    case 44:
        if (!topoOrStake || !c.bar)
            return 0;
        if (c.connected && c.t2->HasTargetRecognition())
            c.t2->SetTargetRecognition(c.t2->GetTargetRecognition() ? 0 : 1, nullptr);
        return 1;
    case 45:
        if (!topoOrStake || !c.bar)
            return 0;
        if (c.connected && c.t2->HasLaserPointer())
            c.t2->SetLaserPointer(c.t2->GetLaserPointer() ? 0 : 1, nullptr);
        return 1;
    case 46:
        if (!topoOrStake || !c.bar)
            return 0;
        if (c.connected && c.t2->HasGuideLight())
            c.t2->SetGuideLight(c.t2->GetGuideLight() ? 0 : 1, nullptr);
        return 1;
    case 47:
        if (!topoOrStake || !c.bar)
            return 0;
        if (c.connected && c.t2->HasJoystick()) {
            CT2JoystickDlg dlg(AfxGetMainWnd());
            // The page must know its driver before it runs; DoModal returns once the page is
            // closed.
            dlg.SetDriver(c.t2);
            dlg.DoModal();
        }
        return 1;
    case 48:
        if (!topoOrStake || !c.bar)
            return 0;
        // Tracking also demands an oriented station, which the other toggles do not.
        if (c.connected && c.t2->HasTrackingCommand() && c.t2->IsStationOriented())
            c.t2->SetTrackingMode(c.t2->GetTrackingMode() ? 0 : 1, 1, nullptr);
        return 1;
    case 49:
        if (!topoOrStake || !c.bar)
            return 0;
        // The page registers itself as the driver's level window while open.
        if (c.connected && c.t2->HasLevelCommand()) {
            CT2LevelDlg dlg(AfxGetMainWnd());
            dlg.SetDriver(c.t2);
            dlg.DoModal();
        }
        return 1;
    case 50: {
        // Here, and for command 53, a missing connection gives 0, so the key stays available to
        // others, unlike with the toggles above.
        if (!topoOrStake || !c.bar || !c.connected)
            return 0;
        CTargetManager manager(nullptr);
        manager.DoModal();
        return 1;
    }
    case 53:
        if (!topoOrStake || !c.bar || !c.connected)
            return 0;
        c.bar->ShowModeMenu();
        return 1;
    default:
        break;
    }
    if (command >= 30 && command <= 41) {
        // Without a connected total station the key is the field's or bar's.
        if (!topoOrStake || c.type != 2 || !c.connected)
            return 0;
        CSettingsXML* store = app->GetSettingsXML();
        if (CTargetCollection* targets = store ? store->GetTargets() : nullptr) {
            // Command 35 looks up target number 5. If there is none, the foresight target stays as
            // it is and the key still counts as used.
            const int index = targets->FindTargetIndex(command - 30, c.t2->GetOnboardLinkType());
            if (index != -1)
                targets->SetForesightIndex(index);
        }
        return 1;
    }
    // 29, 51 and 52 are answered through IsShortcut; 0 is no command.
    return 0;
}

// ---- the editing dialog

BOOL CKeyMapDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_KEYMAP_TITLE)));
    SetButtonLayout(1);
    SetHelpFile(L"Keyboard_Shortcuts.htm");
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    // The copies are taken at each opening, so edits always start from the live values.
    m_edited = m_items;
    m_editedUserButton = m_userButton;
    // The object is used again for later openings, so no capture may be left over.
    m_captureIndex = -1;
    // The one object is the dialog of every opening: each is laid out anew.
    m_bLayoutDirty = 1;

    const struct {
        CBtn* button;
        int id;
        UINT caption;
    } buttons[] = {{&m_assign, IDC_KEYMAP_ASSIGN, IDS_ASSIGN},
                   {&m_userButtonBtn, IDC_KEYMAP_USER_BUTTON, IDS_USER_BUTTON},
                   {&m_defaults, IDC_KEYMAP_DEFAULTS, IDS_DEFAULTS},
                   {&m_clear, IDC_KEYMAP_CLEAR, IDS_CLEAR}};
    for (const auto& b : buttons) {
        // Attaches a button that has no window yet and passes over one the dialog does not
        // contain.
        if (!b.button->m_hWnd && !b.button->SubclassDlgItem(b.id, this))
            continue;
        b.button->Initialize(this, b.id, 0, CString(), 0, 0, 1);
        b.button->SetWindowText(CString(CLoadStr(b.caption)));
    }
    // Replaces the captions the loop gave to the assign and clear buttons with the ones for the
    // current orientation. Without an application object the portrait texts are used.
    CKVBaseApp* base = KVGetApp();
    const bool landscape = base && base->IsLandscape();
    if (m_assign.m_hWnd)
        m_assign.SetWindowText(CString(CLoadStr(landscape ? IDS_ASSIGN_LANDSCAPE : IDS_ASSIGN_PORTRAIT)));
    if (m_clear.m_hWnd)
        m_clear.SetWindowText(CString(CLoadStr(landscape ? IDS_CLEAR_LANDSCAPE : IDS_CLEAR_PORTRAIT)));
    // The hint covers the grid area and is shown only while a key is awaited.
    if (!m_hint.m_hWnd)
        m_hint.SubclassDlgItem(IDC_KEYMAP_HINT, this);
    if (m_hint.m_hWnd)
        m_hint.ShowWindow(SW_HIDE);
    if (!m_switchOff.m_hWnd)
        m_switchOff.SubclassDlgItem(IDC_KEYMAP_OFF, this);
    if (m_switchOff.m_hWnd)
        m_switchOff.SetCheck(m_shortcutsDisable ? BST_CHECKED : BST_UNCHECKED);

    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_KEYMAP_GRID, this);
    if (m_grid.m_hWnd) {
        m_grid.DeleteAllItems();
        m_grid.SetEditable(FALSE);
        m_grid.SetHeaderSort(FALSE);
        m_grid.SetListMode(TRUE);
        m_grid.SetSingleRowSelection(TRUE);
        m_grid.SetColumnCount(2);
        // Row 0 is the header, so grid row = entry + 1 throughout this dialog.
        m_grid.SetRowCount(static_cast<int>(m_edited.size()) + 1);
        m_grid.SetFixedRowCount(1);
        m_grid.SetFixedColumnCount(0);
        m_grid.SetItemText(0, 0, CLoadStr(IDS_HEADER_COMMAND));
        m_grid.SetItemText(0, 1, CLoadStr(IDS_HEADER_KEY));
        FillGrid();
        // The first entry is selected at once, so that the buttons have a row to act on.
        if (!m_edited.empty())
            m_grid.SetSelectedRange(1, 0, 1, 1, TRUE);
    }
    return TRUE;
}

// Rewrites every row, not just one, because the user-button mark has to leave its old row when it
// moves. The mark follows the command number, not the row.
void CKeyMapDlg::FillGrid()
{
    if (!m_grid.m_hWnd)
        return;
    for (int i = 0; i < static_cast<int>(m_edited.size()); ++i) {
        const KeyMapItem& item = m_edited[static_cast<size_t>(i)];
        CString caption;
        if (item.command >= 30 && item.command <= 41) {
            // The target keys name the target they choose for the instrument
            // in use.
            caption = CString(CLoadStr(IDS_TARGET)) + TargetKeyName(item.command);
        } else {
            caption = CLoadStr(item.captionId);
        }
        if (item.command == m_editedUserButton)
            caption = CString(kUserButtonMark) + caption;
        m_grid.SetItemText(i + 1, 0, caption);
        ShowRowKey(i);
    }
    // The columns are fitted once the texts are in place, as their width depends on them.
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Refresh();
}

// Ignores an index outside the table. It does not repaint: callers that leave the grid visible
// call Refresh afterwards, while TakeKey has the grid shown again by EndCapture.
void CKeyMapDlg::ShowRowKey(int index)
{
    const KeyMapItem* item = GetEditedItem(index);
    if (item && m_grid.m_hWnd)
        m_grid.SetItemText(index + 1, 1, GetKeyName(item->key));
}

// Turns the selection into an index of m_edited, falling back to the focus cell when no range is
// selected. Row 5 gives 4. The header row and rows past the end give -1, on which the button
// handlers do nothing.
int CKeyMapDlg::SelectedIndex() const
{
    if (!m_grid.m_hWnd)
        return -1;
    const CCellRange range = m_grid.GetSelectedCellRange();
    const int row = range.IsValid() ? range.GetMinRow() : m_grid.GetFocusCell().row;
    const int index = row - 1;
    return index >= 0 && index < static_cast<int>(m_edited.size()) ? index : -1;
}

void CKeyMapDlg::OnPaint()
{
    CPaintDC dc(this);
    // If the grid is missing, the layout stays marked as due and is tried again at the next paint.
    if (!m_bLayoutDirty || !m_grid.m_hWnd)
        return;
    CKVBaseApp* base = KVGetApp();
    CHiDpi* dpi = base ? base->GetHiDpi() : nullptr;
    auto sx = [dpi](int v) { return dpi ? dpi->ScaleX(v) : v; };
    auto sy = [dpi](int v) { return dpi ? dpi->ScaleY(v) : v; };
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    const int top = r.top + 3;
    const int height = sy(32);
    // Four buttons share the width. With r.left = 0 and a width of 404, q is 100: they start at 1,
    // 101, 201 and 301, the first three are 99 wide, and the last takes what the division left
    // over, 101.
    const int q = (r.Width() - 1) / 4;
    if (m_assign.m_hWnd)
        m_assign.MoveWindow(r.left + 1, top, q - 1, height, TRUE);
    if (m_clear.m_hWnd)
        m_clear.MoveWindow(r.left + q + 1, top, q - 1, height, TRUE);
    if (m_userButtonBtn.m_hWnd)
        m_userButtonBtn.MoveWindow(r.left + 2 * q + 1, top, q - 1, height, TRUE);
    if (m_defaults.m_hWnd)
        m_defaults.MoveWindow(r.left + 3 * q + 1, top, r.right - 2 - (r.left + 3 * q + 1), height, TRUE);
    // Without the check box the grid reaches down to the frame; otherwise the box sits at the
    // bottom in its own size and the grid ends 2 above it.
    int checkTop = r.bottom;
    if (m_switchOff.m_hWnd) {
        CRect own;
        m_switchOff.GetWindowRect(&own);
        checkTop = r.bottom - 1 - own.Height();
        m_switchOff.MoveWindow(r.left + 6, checkTop, own.Width(), own.Height(), TRUE);
    }
    const CRect grid(r.left + 1, top + height + 2, r.right - 1, checkTop - 2);
    // A very low window could make the height negative, so it is held at 0.
    m_grid.MoveWindow(grid.left, grid.top, grid.Width(), std::max(0, static_cast<int>(grid.Height())), TRUE);
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    if (m_hint.m_hWnd)
        m_hint.MoveWindow(grid.left + 5, grid.top + 5, grid.Width() - sx(10), std::max(0, static_cast<int>(grid.Height()) - sy(10)),
                          TRUE);
    m_bLayoutDirty = 0;
}

// Starts waiting for a key. The row index is kept in m_captureIndex, and the grid gives way to the
// hint with the command's caption. OK is disabled meanwhile, and OnOK refuses as well in case it
// is reached another way.
void CKeyMapDlg::OnAssign()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    m_captureIndex = index;
    CString hint;
    hint.Format(CString(CLoadStr(IDS_PRESS_KEY)), CString(CLoadStr(m_edited[static_cast<size_t>(index)].captionId)).GetString());
    if (m_hint.m_hWnd) {
        m_hint.SetWindowText(hint);
        m_hint.ShowWindow(SW_SHOW);
    }
    m_grid.ShowWindow(SW_HIDE);
    if (m_switchOff.m_hWnd)
        m_switchOff.ShowWindow(SW_HIDE);
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(FALSE);
}

// Undoes what OnAssign changed on the screen. Both ways out of the capture pass here: a key taken
// by TakeKey and a cancel.
void CKeyMapDlg::EndCapture()
{
    m_captureIndex = -1;
    if (m_grid.m_hWnd)
        m_grid.ShowWindow(SW_SHOW);
    if (m_switchOff.m_hWnd)
        m_switchOff.ShowWindow(SW_SHOW);
    if (m_hint.m_hWnd)
        m_hint.ShowWindow(SW_HIDE);
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(TRUE);
}

void CKeyMapDlg::TakeKey(UINT key)
{
    const int index = m_captureIndex;
    if (index < 0 || index >= static_cast<int>(m_edited.size()))
        return;
    // Only the low byte is a key code; wider values come from no keyboard.
    const int code = static_cast<int>(key & 0xFF);
    m_edited[static_cast<size_t>(index)].key = code;
    ShowRowKey(index);
    // Done before any notice is shown, so that keys pressed in the prompt are not captured as
    // well.
    EndCapture();
    // Many entries may have no key, so 0 is not a duplicate.
    if (code == 0)
        return;
    // A key used twice is reported once but kept in both entries. DispatchKey then runs the
    // earlier one: with 'M' given to Level, it still runs MultiSet, which stands higher in the
    // table.
    for (int i = 0; i < static_cast<int>(m_edited.size()); ++i) {
        if (i != index && m_edited[static_cast<size_t>(i)].key == code) {
            CString notice;
            notice.Format(CString(CLoadStr(IDS_DUPLICATE_KEY)), GetKeyName(code).GetString());
            CPrompt prompt(GetTitle());
            prompt.ShowNotice(notice, CString(), nullptr, 594, 628);
            break;
        }
    }
}

BOOL CKeyMapDlg::PreTranslateMessage(MSG* pMsg)
{
    // A key-down message carries the key code in wParam, a hot key in the high word of lParam.
    // Returning TRUE ends the handling, so Enter and Escape are taken as keys to assign instead of
    // working the dialog's buttons.
    if (m_captureIndex >= 0 && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_HOTKEY)) {
        const UINT key = pMsg->message == WM_HOTKEY ? HIWORD(pMsg->lParam) : static_cast<UINT>(pMsg->wParam);
        TakeKey(key);
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CKeyMapDlg::OnClear()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // The entry stays in the table without a key, so its command can still be given one or be run
    // by the user button.
    m_edited[static_cast<size_t>(index)].key = 0;
    ShowRowKey(index);
    m_grid.Refresh();
}

void CKeyMapDlg::OnUserButton()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // Held in the working copy; the live button changes with OK.
    m_editedUserButton = m_edited[static_cast<size_t>(index)].command;
    FillGrid();
}

void CKeyMapDlg::OnDefaults()
{
    CPrompt prompt(GetTitle());
    if (prompt.AskYesNo(CString(CLoadStr(IDS_DEFAULTS_QUESTION)), 1) != 1)
        return;
    // Restores the keys in the working copy only: the user button and the switch-off box stay as
    // they are, and Cancel can still drop the change. Just the key column is rewritten, which
    // relies on the rows showing the commands in the default order.
    m_edited = GetDefaultShortcuts();
    for (int i = 0; i < static_cast<int>(m_edited.size()); ++i)
        ShowRowKey(i);
    m_grid.Refresh();
}

void CKeyMapDlg::OnSwitchOff()
{
    // Takes effect at once; Cancel does not undo it.
    if (m_switchOff.m_hWnd)
        m_shortcutsDisable = m_switchOff.GetCheck() == BST_CHECKED ? 1 : 0;
}

void CKeyMapDlg::OnOK()
{
    // While a key is awaited, OK must not close the dialog with the assignment half done.
    if (m_captureIndex >= 0)
        return;
    // The live values are replaced before SaveSettings is called, so that they are current by the
    // time of saving. Without the application object they still take effect for this run.
    m_items = m_edited;
    m_userButton = m_editedUserButton;
    if (CKestrovaApp* app = App())
        app->SaveSettings();
    CXGDialog::OnOK();
}

void CKeyMapDlg::OnCancel()
{
    // During a capture, Cancel ends the capture and keeps the dialog open; the entry's old key
    // remains. A second Cancel closes the dialog and sets the working copies back to the live
    // values.
    if (m_captureIndex >= 0) {
        EndCapture();
        return;
    }
    m_edited = m_items;
    m_editedUserButton = m_userButton;
    CXGDialog::OnCancel();
}
