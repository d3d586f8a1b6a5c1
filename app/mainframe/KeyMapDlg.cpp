#include "app/mainframe/KeyMapDlg.h"

namespace {
constexpr UINT IDD_KEYMAP = 2677;
constexpr int kUserButtonDefault = 24;  // the coordinate database
}

CKeyMapDlg::CKeyMapDlg(CWnd* parent) : CDialog(IDD_KEYMAP, parent) { ResetDefaults(); }

CKeyMapDlg::~CKeyMapDlg() = default;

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
        for (const Row& r : rows)
            items.push_back(KeyMapItem{r.command, r.caption, r.name, r.key});
        return items;
    }();
    return table;
}

int CKeyMapDlg::GetShortcutCount() { return static_cast<int>(GetDefaultShortcuts().size()); }

void CKeyMapDlg::ResetDefaults()
{
    m_items = GetDefaultShortcuts();
    m_userButton = kUserButtonDefault;
    m_shortcutsDisable = 0;
}

KeyMapItem* CKeyMapDlg::GetItem(int i)
{
    if (i < 0 || i >= static_cast<int>(m_items.size()))
        return nullptr;
    return &m_items[static_cast<size_t>(i)];
}

int CKeyMapDlg::IsCommandKey(int command, UINT key) const
{
    if (m_shortcutsDisable)
        return 0;
    // The first entry of the command decides.
    for (const KeyMapItem& item : m_items)
        if (item.command == command)
            return item.key != 0 && static_cast<UINT>(item.key) == key ? 1 : 0;
    return 0;
}
