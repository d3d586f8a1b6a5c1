// The tools library's hooks the program answers and the small services that
// live on the application.
#include <iterator>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/totalstation/T2.h"
#include "core/msgbox.h"
#include "framework/menu.h"
#include "model/EnumTypes.h"
#include "os/system.h"
#include "os/winsock.h"
#include "ui/CLoadStr.h"

namespace {

// Answers small requests from fixed tables and a few application members. Codes become texts
// through rows pairing a number with a string resource, and sound events and entry-field menu
// items come from similar tables, so a new case is usually just a new row. Unit queries go to the
// survey utility object, with neutral values when there is none. The memory check, the socket
// count and the font and colour setters keep their state in members of the application, so their
// results depend on earlier calls.
struct CodeText {
    int code;
    UINT text;
};

// The table size is deduced from the array, so rows can be added without touching a count. The
// first matching row wins, and a code without a row gives an empty string rather than an error:
// GetDtmAttribText(12) loads text 22041, GetDtmAttribText(3) gives nothing.
template <size_t N>
CString code_text(const CodeText (&table)[N], int code)
{
    for (const CodeText& row : table)
        if (row.code == code)
            return CLoadStr(row.text);
    return CString();
}

constexpr CodeText kDtmAttribs[] = {{0, 22030}, {1, 22038}, {2, 22039}, {12, 22041}};
constexpr CodeText kPointStates[] = {{0, 22030}, {1, 22045}, {2, 22044}, {3, 22046}};
constexpr CodeText kPointGeometries[] = {{0, 22030}, {1, 22048}, {2, 22049}};

// Event number and the sound resource it plays.
constexpr CodeText kSounds[] = {{1, 69},  {2, 72},   {3, 71},   {4, 74},   {5, 76},   {6, 65},
                                {7, 614}, {8, 615}, {9, 616}, {10, 617}, {11, 618}, {12, 619}};
// SND_ASYNC lets playSound return while the sound still plays. SND_NODEFAULT keeps a sound that
// cannot be found silent instead of playing the system default.
constexpr DWORD kSoundFlags = SND_RESOURCE | SND_ASYNC | SND_NOWAIT | SND_NODEFAULT;
constexpr UINT kExclamationBeep = 0x30;

// The entry field's popup menu: the mode bit tested, the command the field
// runs when the item is chosen, the item's text.
struct MenuRow {
    UINT bit;
    UINT command;
    UINT text;
};
// Row order is menu order. Bit and command usually agree, but 1024 and 2048 are further bits for
// commands 2 and 4. Mode bits 1025 (1 + 1024) therefore give two items, with commands 1 and 2.
constexpr MenuRow kMenuRows[] = {{1, 1, 21842},     {256, 256, 21849}, {512, 512, 21849}, {1024, 2, 21843},
                                 {2048, 4, 21843},  {2, 2, 21843},     {4, 4, 21843},     {8, 8, 21845},
                                 {16, 16, 21846},   {32, 32, 21854},   {64, 64, 21847}};
constexpr UINT IDS_MENU_CANCEL = 21848;
// Kept out of kMenuRows because its text is built from a live reading and the item needs an
// instrument object.
constexpr UINT kMenuDistanceMeter = 128;
constexpr UINT IDS_MENU_DISTANCE_METER = 15030;

// A pressed button's light green.
constexpr COLORREF kPressedBackground = 0x0028FFC0;

constexpr UINT IDS_MEMORY_TITLE = 22027;
constexpr UINT IDS_MEMORY_LOW = 22026;
constexpr UINT IDS_MEMORY_HINT = 22029;

}  // namespace

CString CKestrovaApp::GetBuildProd() { return L"Kestrova"; }

CString CKestrovaApp::GetBuildVer()
{
    CString version = L" ";
    version += L"7.1.";
    version += L"11.";
    version += L"2";
    return version;
}

// Without a survey utility the factor is 1.0, which leaves a value unchanged whether it is
// multiplied or divided.
double CKestrovaApp::Util_GetScale(int kind)
{
    return m_pSurveyUtility ? m_pSurveyUtility->GetScaleFactor(kind) : 1.0;
}

int CKestrovaApp::Util_GetOldUnits(int kind) { return m_pSurveyUtility ? m_pSurveyUtility->GetOldUnits(kind) : 0; }

// Event 7 plays resource 614; a number without a row, such as 13, falls through the loop to the
// beep.
void CKestrovaApp::playSound(int event)
{
    for (const CodeText& row : kSounds) {
        if (row.code == event) {
            ::PlaySound(MAKEINTRESOURCE(row.text), GetResourceHandleImage(), kSoundFlags);
            return;
        }
    }
    ::MessageBeep(kExclamationBeep);
}

// Appends to the caller's menu and does not clear it first. The result is 1 on every path, a null
// menu included, so it does not tell whether items were added.
int CKestrovaApp::CEditEx_CreateMenu(UINT modeBits, CMenu* menu)
{
    if (!menu)
        return 1;
    for (const MenuRow& row : kMenuRows)
        if (modeBits & row.bit)
            menu->AppendMenu(MF_STRING, row.command, CLoadStr(row.text));
    // The distance meter's item shows what it last measured.
    if ((modeBits & kMenuDistanceMeter) && m_pT2)
        menu->AppendMenu(MF_STRING, kMenuDistanceMeter,
                         m_pT2->GetRanvexReading().text + CString(CLoadStr(IDS_MENU_DISTANCE_METER)));
    menu->AppendMenu(MF_SEPARATOR, 0, nullptr);
    // Command 0 belongs to no other item here, so cancelling cannot be mistaken for one of them.
    menu->AppendMenu(MF_STRING, 0, CLoadStr(IDS_MENU_CANCEL));
    return 1;
}

// Gives 1 when there is enough memory or the check is switched off, else 0. With ask other than 1
// the shortage is reported by the result alone.
int CKestrovaApp::CheckFreeMemory(double required, int ask)
{
    if (m_freeMemoryCheck != 1)
        return 1;
    MEMORYSTATUS status{};
    status.dwLength = sizeof(status);
    ::GlobalMemoryStatus(&status);
    // Bytes become kilobytes, so required is in kilobytes too: 52428800 free bytes count as 51200,
    // which meets 50000 but not 60000.
    const double available = static_cast<double>(status.dwAvailPhys) / 1024.0;
    if (available >= required)
        return 1;
    if (ask == 1) {
        CString message;
        message.Format(CLoadStr(IDS_MEMORY_LOW), required);
        // The box under the message lets the user stop these warnings.
        CPrompt prompt(CLoadStr(IDS_MEMORY_TITLE), 4);
        prompt.SetCheck(m_freeMemoryCheck);
        prompt.ShowMessage(message, CLoadStr(IDS_MEMORY_HINT), nullptr, 594, 628);
        // The box's state becomes the new setting. Any value but 1 makes later calls return 1 at
        // once, while this call still reports the shortage.
        m_freeMemoryCheck = prompt.GetCheck();
    }
    return 0;
}

int CKestrovaApp::SocketsStartup()
{
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 0;
    // Only successful startups are counted, since each of them needs its own WSACleanup.
    ++m_socketUseCount;
    return 1;
}

int CKestrovaApp::SocketsCleanup()
{
    // Without this test a surplus call could undo a startup made elsewhere in the process.
    if (m_socketUseCount == 0)
        return 0;
    --m_socketUseCount;
    ::WSACleanup();
    return 1;
}

// Copies the system colours as they are now; a later change of the system scheme shows only after
// another call.
void CKestrovaApp::InitColours()
{
    m_displayTheme = 0;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    m_colours.crFace1 = face;
    m_colours.crFace2 = m_mapColour == 1 ? RGB(0, 0, 0) : RGB(255, 255, 255);
    m_colours.crTextIn = text;
    m_colours.crTextOut = text;
    m_colours.crTextFocus = text;
    m_colours.crBkIn = kPressedBackground;
    m_colours.crBkOut = face;
    m_colours.crBkFocus = face;
    m_colours.crShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_colours.crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
}

void CKestrovaApp::CheckFontSizes()
{
    // One size over its limit resets both; 18 and 25 themselves still pass.
    if (m_observationFontSize > 18 || m_hudFontSize > 25) {
        m_hudFontSize = 10;
        m_observationFontSize = 11;
    }
}

void CKestrovaApp::SetHudFontSize(int size)
{
    if (size != m_hudFontSize) {
        m_hudFontSize = size;
        // Raised only on a real change and not lowered here, so setting the same size again leaves
        // the flag as it was.
        m_hudFontSizeChanged = 1;
    }
}

CString CKestrovaApp::GetPointRoleText(int code)
{
    const SurveyRoleInfo* row = FindSurveyRole(code);
    return row ? CString(CLoadStr(row->textId)) : CString();
}
CString CKestrovaApp::GetDtmAttribText(int code) { return code_text(kDtmAttribs, code); }
CString CKestrovaApp::GetPointStateText(int code) { return code_text(kPointStates, code); }
CString CKestrovaApp::GetPointGeometryText(int code) { return code_text(kPointGeometries, code); }
