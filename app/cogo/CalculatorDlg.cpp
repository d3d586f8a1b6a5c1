/*
 * Runs a stack calculator: numbers are typed on an entry line, pushed onto m_stack and worked on
 * there, with x in m_stack[0] and y in m_stack[1]. A tap is turned into a key code by KeyAt, and
 * keystrokes reach the same functions through PreTranslateMessage. RunKey handles entry and stack
 * keys itself; for the others it pushes what is typed and calls ApplyShiftedKey. m_bEntryPending
 * decides whether a key acts on the typed text or on the stack. OnInitDialog loads the stack and
 * OnDone saves it, after which GetResult gives the top level as text.
 */
#include "app/cogo/CalculatorDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "app/cogo/CogoCommon.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "compute/twrap.h"
#include "framework/DDX.h"
#include "framework/winuser.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CMemDC2.h"

using namespace kv::cogo;

namespace {

// Eight bytes of value followed by four bytes of unit code. LoadStack and SaveStack both depend on
// this layout.
constexpr size_t kRecordSize = 12;
constexpr UINT IDS_TITLE = 20639, IDS_DONE = 20650, IDS_SHIFT = 20651, IDS_DONE_SHIFT = 20678,
               IDS_DONE_RESULT = 20683;
constexpr UINT IDS_TOO_FEW = 20684, IDS_INFINITE = 20685, IDS_NOT_NUMBER = 20686, IDS_WRONG_KIND = 20687,
               IDS_ERROR_TITLE = 20688;
constexpr COLORREF kButtonColour = RGB(255, 199, 99);
// The shift toggle while it is on.
constexpr COLORREF kPressedColour = RGB(230, 140, 30);
constexpr wchar_t kNoBreakSpace = L'\u00A0';

// Unit codes run through the whole dialog: 0 is an empty level, 1 a plain number, 2 to 4 lengths
// and 5 to 7 angles. Codes 0 and 1 print without a suffix.
const wchar_t* suffix_of(int code)
{
    switch (code) {
    case 2: return L"_m";
    case 3: return L"_ft";
    case 4: return L"_ftUS";
    case 5: return L"_r";
    case 6: return L"_\u00B0";
    case 7: return L"_grad";
    default: return L"";
    }
}

// 1 length, 2 angle, 0 plain or unknown.
int kind_of(int code)
{
    if (code >= 2 && code <= 4)
        return 1;
    if (code >= 5 && code <= 7)
        return 2;
    return 0;
}

// Emptiness is told by the code and not by the value, so a level holding 0.0 with code 1 counts as
// filled.
bool is_filled(const CCalculatorDlg::Level& level) { return level.code != 0; }

}  // namespace

// Tried in this order; edges belong to the key.
const CCalculatorDlg::KeyRect CCalculatorDlg::kKeys[40] = {
    {1, L"0", L"0", {5, 212, 34, 22}, {1, 245, 45, 17}},
    {2, L"1", L"1", {5, 185, 34, 22}, {1, 225, 45, 17}},
    {3, L"2", L"2", {44, 185, 34, 22}, {49, 225, 45, 17}},
    {4, L"3", L"3", {83, 185, 34, 22}, {97, 225, 45, 17}},
    {5, L"4", L"4", {5, 158, 34, 22}, {1, 205, 45, 17}},
    {6, L"5", L"5", {44, 158, 34, 22}, {49, 205, 45, 17}},
    {7, L"6", L"6", {83, 158, 34, 22}, {97, 205, 45, 17}},
    {8, L"7", L"7", {5, 131, 34, 22}, {1, 185, 45, 17}},
    {9, L"8", L"8", {44, 131, 34, 22}, {49, 185, 45, 17}},
    {10, L"9", L"9", {83, 131, 34, 22}, {97, 185, 45, 17}},
    {11, L".", L".", {44, 212, 34, 22}, {49, 245, 45, 17}},
    {12, L"E", L"E", {200, 185, 34, 22}, {1, 145, 45, 17}},
    {13, L"\u2190", L"\u2190", {83, 212, 34, 22}, {97, 245, 45, 17}},
    {14, L"+", L"+", {122, 212, 34, 22}, {145, 245, 45, 17}},
    {15, L"\u2212", L"\u2212", {122, 185, 34, 22}, {145, 225, 45, 17}},
    {16, L"\u00F7", L"\u00F7", {122, 131, 34, 22}, {145, 185, 45, 17}},
    {17, L"\u00D7", L"\u00D7", {122, 158, 34, 22}, {145, 205, 45, 17}},
    {18, L"Enter", L"Enter", {161, 212, 73, 22}, {145, 165, 93, 17}},
    {19, L"Edit", L"Edit", {161, 104, 34, 22}, {193, 185, 45, 17}},
    {20, L"Drop", L"Drop", {161, 185, 34, 22}, {193, 245, 45, 17}},
    {21, L"Clr", L"Clr", {161, 158, 34, 22}, {193, 225, 45, 17}},
    {22, L"x\u2194y", L"x\u2194y", {161, 131, 34, 22}, {193, 205, 45, 17}},
    {23, L"+/\u2212", L"+/\u2212", {200, 158, 34, 22}, {1, 165, 45, 17}},
    {24, L"1/x", L"\u03C0", {200, 131, 34, 22}, {49, 145, 45, 17}},
    {26, L"log", L"10\u02E3", {278, 131, 34, 22}, {145, 105, 45, 17}},
    {27, L"ln", L"e\u02E3", {278, 158, 34, 22}, {145, 125, 45, 17}},
    {28, L"sin", L"asin", {200, 104, 34, 22}, {1, 125, 45, 17}},
    {29, L"cos", L"acos", {239, 104, 34, 22}, {49, 125, 45, 17}},
    {30, L"tan", L"atan", {278, 104, 34, 22}, {97, 125, 45, 17}},
    {31, L"x\u00B2", L"y\u02E3", {239, 158, 34, 22}, {145, 145, 45, 17}},
    {32, L"\u221Ax", L"\u02E3\u221Ay", {239, 131, 34, 22}, {97, 145, 45, 17}},
    {33, L"\u2192m", L"\u2192m", {200, 23, 34, 22}, {193, 45, 45, 17}},
    {34, L"\u2192ft", L"\u2192ft", {239, 23, 34, 22}, {193, 65, 45, 17}},
    {35, L"\u2192ftUS", L"\u2192ftUS", {278, 23, 34, 22}, {193, 85, 45, 17}},
    {36, L"\u2192\u00B0", L"\u2192\u00B0", {200, 50, 34, 22}, {193, 105, 45, 17}},
    {37, L"\u2192rad", L"\u2192rad", {239, 50, 34, 22}, {193, 125, 45, 17}},
    {38, L"\u2192grad", L"\u2192grad", {278, 50, 34, 22}, {193, 145, 45, 17}},
    {39, L"\u2192R", L"\u2192P", {200, 77, 34, 22}, {1, 105, 45, 17}},
    {40, L"\u2192D", L"\u2192DMS", {239, 77, 34, 22}, {49, 105, 45, 17}},
    {41, L"DMS+", L"DMS\u2212", {278, 77, 34, 22}, {97, 105, 45, 17}},
};

IMPLEMENT_DYNAMIC(CCalculatorDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CCalculatorDlg, CXGDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_BN_CLICKED(IDC_CALC_DONE, OnDone)
ON_BN_CLICKED(IDC_CALC_SHIFT, OnShiftToggle)
ON_EN_CHANGE(IDC_CALC_ENTRY, OnEntryChange)
END_MESSAGE_MAP()

CCalculatorDlg::CCalculatorDlg(CWnd* parent) : CXGDialog(IDD_CALCULATOR, parent)
{
    // The pictures follow the screen's orientation when the calculator is
    // first made.
    const bool landscape = IsLandscape();
    // Picture, shifted picture and key rectangles are chosen together from one reading of the
    // orientation, because KeyAt finds a key only where the drawn picture shows it.
    m_nPicture = landscape ? 2878 : 2880;
    m_nPictureShift = landscape ? 2879 : 2881;
    m_bLandscapeKeys = landscape ? 1 : 0;
    // Until the first layout, where the key table puts the picture.
    const POINT origin = kTableOrigin[m_bLandscapeKeys];
    m_keys.SetTableOrigin(CPoint(origin));
    m_keys.Place(ScaleX(origin.x), ScaleY(origin.y));
}

CCalculatorDlg::~CCalculatorDlg() = default;

// Takes effect when set before the dialog opens, since OnInitDialog does the loading. Any value of
// on other than 1 switches off both loading and saving.
void CCalculatorDlg::SetStackFile(int on, const CString& folder)
{
    m_nStackFile = on;
    m_strFolder = folder;
}

CString CCalculatorDlg::GetStackFilePath() const
{
    CString path = m_strFolder;
    // The separator is added only to a folder that lacks it; with an empty folder the bare file
    // name is used, relative to the current directory.
    if (!path.IsEmpty() && path.Right(1) != L"/")
        path += L"/";
    return path + L"CalcStack.bin";
}

void CCalculatorDlg::LoadStack()
{
    if (m_nStackFile != 1)
        return;
    std::FILE* f = std::fopen(GetStackFilePath().ToUtf8().c_str(), "rb");
    if (!f)
        return;
    unsigned char record[kRecordSize];
    for (Level& level : m_stack) {
        // A file that ends early stops the loop, and the levels not reached keep what they held
        // before.
        if (std::fread(record, 1, kRecordSize, f) != kRecordSize)
            break;
        // The value is stored lowest byte first, so it is rebuilt from byte 7 down to byte 0.
        // Assembling it by shifts keeps the file independent of the machine's byte order.
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | record[i];
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        // The top byte is widened to unsigned before its shift, as a byte of 128 or more would
        // otherwise be moved into the sign bit of an int. A code that comes out negative is
        // refused by the range test below.
        const int32_t code = static_cast<int32_t>(record[8] | (record[9] << 8) | (record[10] << 16) |
                                                  (static_cast<uint32_t>(record[11]) << 24));
        // A damaged file gives empty levels, never a value that is no number.
        level = std::isfinite(value) && code >= 0 && code <= 7 ? Level{value, code} : Level{};
    }
    std::fclose(f);
}

void CCalculatorDlg::SaveStack() const
{
    if (m_nStackFile != 1)
        return;
    const std::string path = GetStackFilePath().ToUtf8();
    // The stack is written under a temporary name and takes the real one only after the writes and
    // the close have succeeded, so a full disk leaves the earlier file as it was.
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return;
    bool ok = true;
    for (const Level& level : m_stack) {
        unsigned char record[kRecordSize];
        uint64_t bits = 0;
        std::memcpy(&bits, &level.value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            record[i] = static_cast<unsigned char>((bits >> (8 * i)) & 0xFF);
        const auto code = static_cast<uint32_t>(level.code);
        for (int i = 0; i < 4; ++i)
            record[8 + i] = static_cast<unsigned char>((code >> (8 * i)) & 0xFF);
        // After one failed write the remaining records are skipped, but the loop still runs to its
        // end and the file is closed below.
        ok = ok && std::fwrite(record, 1, kRecordSize, f) == kRecordSize;
    }
    // fclose stands first so that the file is closed even when a write failed. Its own result
    // counts too, because buffered data may reach the disk only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
        std::remove(temp.c_str());
}

void CCalculatorDlg::Push(double value, int code)
{
    // Moves from the deepest level upwards so that no level is overwritten before it is copied.
    // The value in the last level falls off the stack.
    for (size_t i = m_stack.size() - 1; i > 0; --i)
        m_stack[i] = m_stack[i - 1];
    m_stack[0] = Level{value, code};
}

CString CCalculatorDlg::FormatValue(double value)
{
    wchar_t buffer[64];
    // Ten significant digits: 1/3 prints as 0.3333333333 and 12345678901 as 1.23456789E+10. Text
    // made here and read back, as KeyEdit does, therefore carries no more than these ten digits.
    std::swprintf(buffer, 64, L"%.*G", 10, value);
    CString text(buffer);
    // Text with an exponent is left alone, because its last zeros may belong to the exponent:
    // trimming 1.5E+10 would turn it into 1.5E+1.
    if (text.Find(L'.') >= 0 && text.Find(L'E') < 0) {
        text.TrimRight(L'0');
        text.TrimRight(L'.');
    }
    return text;
}

CString CCalculatorDlg::RowText(int level) const
{
    const Level& l = GetLevel(level);
    CString row;
    if (is_filled(l))
        row.Format(L"%d:%s", level, (FormatValue(l.value) + suffix_of(l.code)).GetString());
    else
        row.Format(L"%d:", level);
    // The padding goes in just after the colon, which pushes the value to the right end of the row
    // while the level number stays at the left. Rows of equal length also let Refresh compare old
    // and new text directly.
    const int colon = row.Find(L':');
    while (row.GetLength() < kRowLength)
        row.Insert(colon + 1, kNoBreakSpace);
    return row;
}

CString CCalculatorDlg::GetResult() const
{
    // The caller gets an empty text in three cases: nothing on the stack, a mode other than 1
    // (OnDone sets 0 when the shift button is down), or a last entry that could not be read.
    if (m_stack[0].code == 0 || m_nMode != 1 || m_bNoResult)
        return CString();
    return FormatValue(m_stack[0].value) + suffix_of(m_stack[0].code);
}

CString CCalculatorDlg::GetEntryText() const
{
    CString text;
    int a = 0, b = 0;
    ReadEntry(text, a, b);
    return text;
}

// --- Numbers --------------------------------------------------------------

double CCalculatorDlg::FloorTol(double v)
{
    // Lifts a value that rounding left just below a whole number. For 0.29 the minutes come out as
    // 28.999999999999996; a plain floor would give 28 and leave 100 seconds over, while this gives
    // 29.
    return v - std::floor(v) > 0.9999999999 ? std::ceil(v) : std::floor(v);
}

// Reads degrees, minutes and seconds packed as D.MMSS. For 12.3045, d is 12, m is 30 and s is 45,
// which gives 45/3600 + 30/60 + 12 = 12.5125 degrees. The sign is set aside first so that the
// splitting works on a positive number.
double CCalculatorDlg::FromDMS(double packed)
{
    const double a = std::fabs(packed);
    const double d = FloorTol(a);
    const double m = FloorTol((a - d) * 100.0);
    const double s = ((a - d) - m * 0.01) * 10000.0;
    const double degrees = s * 0.0002777777777777778 + m * 0.016666666666666666 + d;
    return packed < 0.0 ? -degrees : degrees;
}

// The reverse of FromDMS: 12.5125 splits into 12, 30 and 45 and is packed as 12.3045.
double CCalculatorDlg::ToDMS(double degrees)
{
    const double a = std::fabs(degrees);
    double d = FloorTol(a);
    double m = FloorTol((a - d) * 60.0);
    double s = ((a - d) - m * 0.016666666666666666) * 3600.0;
    // Seconds that print as 60 carry into the minutes and degrees.
    if (s > 59.999)
        s = 60.0;
    // Seconds are carried before minutes, since the first carry can cause the second. For
    // 10.99999999 the split gives 10, 59 and about 59.99996; the seconds become 60, then the
    // minutes become 60, and the result is 11.
    if (s >= 60.0) {
        s -= 60.0;
        m += 1.0;
    }
    if (m >= 60.0) {
        m -= 60.0;
        d += 1.0;
    }
    const double packed = m * 0.01 + s * 0.0001 + d;
    return degrees < 0.0 ? -packed : packed;
}

// Converts through a base unit, metres for lengths and degrees for angles. A plain number has kind
// 0, passes the check and is taken as already being in the base unit, so 30 without a unit
// converts to 0.5236 radians. A length asked for as an angle, or the reverse, shows a message,
// returns false and leaves value unchanged.
bool CCalculatorDlg::ConvertEntry(double& value, int from, int to)
{
    const int fromKind = kind_of(from), toKind = kind_of(to);
    if (fromKind != 0 && toKind != 0 && fromKind != toKind) {
        ShowError(IDS_WRONG_KIND);
        return false;
    }
    const double degreesPerRadian = 180.0 / (4.0 * std::atan(1.0));
    double base = value;
    // Codes 1, 2 and 6 need no case here, their value being the base already. As an example, 100
    // with code 3 gives a base of 30.48, and converting that to code 2 returns 30.48.
    switch (from) {
    case 3: base = value * 0.3048; break;
    case 4: base = value * 0.3048006096012192; break;
    case 5: base = value * degreesPerRadian; break;
    case 7: base = value * 0.9; break;
    default: break;
    }
    switch (to) {
    case 3: value = base * 3.280839895013123; break;
    case 4: value = base * 3.2808333333333337; break;
    case 5: value = base / degreesPerRadian; break;
    case 7: value = base * 1.1111111111111112; break;
    default: value = base; break;
    }
    return true;
}

// --- Messages -------------------------------------------------------------

void CCalculatorDlg::ShowError(const CString& text)
{
    CPrompt prompt(LoadText(IDS_ERROR_TITLE), 4);
    prompt.ShowNotice(text);
}

void CCalculatorDlg::ShowError(UINT id) { ShowError(LoadText(id)); }

// Callers test this before they touch x or y. It shows the message itself, so a caller has only to
// return.
bool CCalculatorDlg::CheckDepth(int depth)
{
    for (int level = 1; level <= depth; ++level)
        if (!is_filled(GetLevel(level))) {
            ShowError(IDS_TOO_FEW);
            return false;
        }
    return true;
}

// Run before a result is stored, so that a refused operation leaves its operands on the stack. A
// division by zero is reported as infinite, the root of a negative number as not a number.
bool CCalculatorDlg::CheckResult(double v)
{
    if (std::isinf(v)) {
        ShowError(IDS_INFINITE);
        return false;
    }
    if (std::isnan(v)) {
        ShowError(IDS_NOT_NUMBER);
        return false;
    }
    return true;
}

// --- Entry line -----------------------------------------------------------

void CCalculatorDlg::ReadEntry(CString& text, int& selStart, int& selEnd) const
{
    // Without a window or an entry control, the text and caret kept in m_strEntry and m_nCaret
    // stand in, so the key functions work in both states.
    auto* edit = m_hWnd ? static_cast<CEdit*>(GetDlgItem(IDC_CALC_ENTRY)) : nullptr;
    if (edit) {
        edit->GetWindowText(text);
        edit->GetSel(selStart, selEnd);
    } else {
        text = m_strEntry;
        selStart = selEnd = m_nCaret;
    }
    const int length = text.GetLength();
    // The end is clamped against the clamped start, which gives the callers 0 <= selStart <=
    // selEnd <= length and lets them delete selEnd - selStart characters without further tests.
    selStart = std::clamp(selStart, 0, length);
    selEnd = std::clamp(selEnd, selStart, length);
}

void CCalculatorDlg::WriteEntry(const CString& text, int caret)
{
    m_strEntry = text;
    m_nCaret = std::clamp(caret, 0, text.GetLength());
    if (auto* edit = m_hWnd ? static_cast<CEdit*>(GetDlgItem(IDC_CALC_ENTRY)) : nullptr) {
        // SetWindowText sends the change notification before it returns. The flag tells
        // OnEntryChange that the text comes from the program and was not typed.
        m_bWriting = 1;
        edit->SetWindowText(text);
        m_bWriting = 0;
        edit->SetSel(m_nCaret, m_nCaret);
    }
}

void CCalculatorDlg::SetEntryMode(int on)
{
    // Turning the mode on keeps the text of the line; turning it off empties the line and moves
    // the focus to the list. A caller that still needs the typed text must read it before calling
    // this with 0.
    m_bEntryPending = on ? 1 : 0;
    CWnd* edit = m_hWnd ? GetDlgItem(IDC_CALC_ENTRY) : nullptr;
    // The line stays open to typing: a number typed straight into it starts
    // an entry as the keypad's digits do.
    if (edit)
        static_cast<CEdit*>(edit)->SetLimitText(20);
    if (on) {
        if (edit)
            edit->SetFocus();
        return;
    }
    m_strEntry.Empty();
    m_nCaret = 0;
    if (edit) {
        m_bWriting = 1;
        edit->SetWindowText(L"");
        m_bWriting = 0;
    }
    if (m_list.m_hWnd)
        m_list.SetFocus();
}

void CCalculatorDlg::InsertChar(wchar_t c)
{
    if (!m_bEntryPending)
        SetEntryMode(1);
    CString text;
    int a = 0, b = 0;
    ReadEntry(text, a, b);
    // The line takes at most 20 characters, as typing into it does.
    if (text.GetLength() - (b - a) >= 20)
        return;
    text.Delete(a, b - a);
    text.Insert(a, c);
    WriteEntry(text, a + 1);
    if (CWnd* edit = m_hWnd ? GetDlgItem(IDC_CALC_ENTRY) : nullptr)
        edit->SetFocus();
}

void CCalculatorDlg::Backspace()
{
    if (!m_bEntryPending)
        return;
    CString text;
    int a = 0, b = 0;
    ReadEntry(text, a, b);
    // A selection is removed as a whole, otherwise the character before the caret goes. Deleting
    // the last character leaves the entry pending with an empty line.
    if (a != b) {
        text.Delete(a, b - a);
    } else if (a > 0) {
        text.Delete(a - 1, 1);
        --a;
    } else {
        return;
    }
    WriteEntry(text, a);
}

void CCalculatorDlg::ChangeEntrySign()
{
    CString text;
    int a = 0, b = 0;
    ReadEntry(text, a, b);
    // The exponent's sign when the caret stands after the "E", else the
    // mantissa's.
    int at = 0;
    // Only an E to the left of the caret counts. In 2.5E3 with the caret at 4 the sign goes to
    // position 4 and gives 2.5E-3; with the caret at 3 it goes to the front and gives -2.5E3.
    for (int i = 0; i < text.GetLength() && i < a; ++i)
        if (text[i] == L'e' || text[i] == L'E') {
            at = i + 1;
            break;
        }
    int caret = a;
    // An existing sign is exchanged for the other one, which keeps the length and the caret; only
    // an inserted minus moves the caret by one.
    if (at < text.GetLength() && text[at] == L'-') {
        text.SetAt(at, L'+');
    } else if (at < text.GetLength() && text[at] == L'+') {
        text.SetAt(at, L'-');
    } else {
        text.Insert(at, L'-');
        ++caret;
    }
    WriteEntry(text, caret);
}

bool CCalculatorDlg::EvalEntry(const CString& text, int messages, double& value)
{
    // A plain number, the exponent keyed with E included, is itself: the
    // evaluator reads lengths and recalls, not the keypad's exponents.
    // Read by the one strict reader: "0x10" or "inf" is no number here.
    if (CSurveyUtility::ParseNumber(text, &value))
        return true;
    CString error;
    CSurveyUtility* u = Utility();
    // With no utility to evaluate the text, error is filled below so that the entry is refused
    // rather than read as 0. The value must not be used when this function returns false.
    value = u ? u->EvalDistanceInput(text, 0, 0, 0, &error, 1, 1) : 0.0;
    if (!u)
        error = L"?";
    if (error.IsEmpty())
        return true;
    // OnDone passes 0 here, as it handles an unreadable entry without a message.
    if (messages == 1)
        ShowError(error);
    return false;
}

// Pushes the typed number as a plain one, or repeats x with its unit when nothing is typed. It
// returns false only for text that cannot be read, and then the line keeps that text for
// correction. An empty stack with nothing typed is no error and changes nothing.
bool CCalculatorDlg::Enter(int refresh, int messages)
{
    CString text;
    int a = 0, b = 0;
    ReadEntry(text, a, b);
    m_strEntry = text;
    if (m_bEntryPending && !text.IsEmpty()) {
        double value = 0.0;
        if (!EvalEntry(text, messages, value))
            return false;
        Push(value, 1);
    } else if (!is_filled(m_stack[0])) {
        return true;
    } else {
        Push(m_stack[0].value, m_stack[0].code);
    }
    if (refresh)
        Refresh(0);
    SetEntryMode(0);
    return true;
}

void CCalculatorDlg::Drop(int refresh)
{
    // While a number is being typed, dropping discards that number and leaves the stack as it is.
    // Code that wants a level removed has to leave entry mode first.
    if (m_bEntryPending) {
        SetEntryMode(0);
        return;
    }
    if (!CheckDepth(1))
        return;
    for (size_t i = 0; i + 1 < m_stack.size(); ++i)
        m_stack[i] = m_stack[i + 1];
    m_stack.back() = Level{};
    if (refresh)
        Refresh(0);
}

// Puts the result of two operands in place of both: it overwrites y and then drops x. For 6 and 3
// under subtraction, level 2 becomes 3 and then moves up to level 1. No entry may be pending here,
// or Drop would clear the line and leave x on top. The result is a plain number whatever units the
// operands had.
void CCalculatorDlg::Binary(double result)
{
    m_stack[1] = Level{result, 1};
    Drop(0);
}

// Gives x in the wanted unit without altering the stack; false means that the message about the
// kind has been shown already.
bool CCalculatorDlg::XInUnit(int code, double& value)
{
    value = m_stack[0].value;
    return ConvertEntry(value, m_stack[0].code, code);
}

void CCalculatorDlg::SetShift(int shift)
{
    // Shift can change by the button or by a key that uses it up, so the button's check mark is
    // brought into line with m_nShift here. The caption of the Done button follows as well, and
    // the repaint at the end switches the keypad picture.
    if (shift != m_nShift) {
        m_nShift = shift;
        if (m_btnShift.m_hWnd)
            m_btnShift.SetCheck(0);
    }
    if (m_btnShift.m_hWnd && m_btnShift.GetCheck() != m_nShift)
        m_btnShift.SetCheck(m_nShift);
    if (m_btnDone.m_hWnd)
        m_btnDone.SetWindowText(
            LoadText(m_nMode == 1 ? (m_nShift ? IDS_DONE_SHIFT : IDS_DONE_RESULT) : IDS_DONE));
    if (m_hWnd)
        Invalidate(FALSE);
}

void CCalculatorDlg::OnShiftToggle() { SetShift(m_nShift ? 0 : 1); }

void CCalculatorDlg::OnEntryChange()
{
    // Text typed straight into the line turns on the entry mode at its first character. Only the
    // flag is set, as SetEntryMode would also move the focus.
    if (m_bWriting || m_bEntryPending)
        return;
    CString text;
    if (CWnd* edit = GetDlgItem(IDC_CALC_ENTRY))
        edit->GetWindowText(text);
    if (!text.IsEmpty())
        m_bEntryPending = 1;
}

// --- Keys -----------------------------------------------------------------

void CCalculatorDlg::RunKey(int code)
{
    // Codes 1 to 10 stand for the digits 0 to 9, one higher than the digit: code 8 inserts 7.
    if (code >= 1 && code <= 10) {
        InsertChar(static_cast<wchar_t>(L'0' + code - 1));
        return;
    }
    switch (code) {
    case KeyPoint: InsertChar(L'.'); return;
    case KeyExponent: InsertChar(L'E'); return;
    case KeyBackspace: Backspace(); return;
    case KeyDrop: Drop(1); return;
    case KeyEnter: Enter(1, 1); return;
    case KeyClear:
        // The stack is wiped only when no number is being typed; during an entry the key does
        // nothing.
        if (!m_bEntryPending) {
            m_stack.fill(Level{});
            Refresh(0);
        }
        return;
    case KeyEdit:
        if (m_bEntryPending || !CheckDepth(1))
            return;
        {
            const CString text = FormatValue(m_stack[0].value);
            // The level must be dropped before entry mode begins, because Drop during an entry
            // clears the line instead. The text was taken beforehand, as x is gone afterwards. The
            // unit is not carried over, so the edited number goes back as a plain one.
            Drop(1);
            SetEntryMode(1);
            WriteEntry(text, text.GetLength());
        }
        return;
    case KeyRoll: {
        if (m_bEntryPending)
            return;
        // With a row selected, that level moves to the top and those above it go one deeper: a, b,
        // c with level 3 selected becomes c, a, b. Without a selection x and y are swapped.
        // Refresh then clears the selection, so pressing the key again swaps.
        const int row = m_list.m_hWnd ? m_list.GetCurSel() : -1;
        if (row >= 0 && row < kLevels) {
            // The list shows level 1 in its bottom row, so the row number has to be turned round,
            // as Refresh does in the other direction.
            const int k = kLevels - row;
            if (!is_filled(GetLevel(k)))
                return;
            const Level moved = m_stack[static_cast<size_t>(k - 1)];
            for (size_t i = static_cast<size_t>(k - 1); i > 0; --i)
                m_stack[i] = m_stack[i - 1];
            m_stack[0] = moved;
        } else {
            if (!CheckDepth(2))
                return;
            std::swap(m_stack[0], m_stack[1]);
        }
        Refresh(0);
        return;
    }
    case KeyChangeSign:
        if (m_bEntryPending) {
            ChangeEntrySign();
            return;
        }
        if (CheckDepth(1)) {
            // Only the value changes; the level keeps its unit.
            m_stack[0].value = -m_stack[0].value;
            Refresh(0);
        }
        return;
    default: break;
    }
    // Every other key works on the stack: what is typed goes onto it first.
    if (m_bEntryPending && !Enter(0, 1))
        return;
    // Taken as a copy because many branches clear m_nShift before they work out which of the key's
    // two functions to run.
    const int shifted = m_nShift;
    ApplyShiftedKey(code, shifted);
    // Needed even when the operation was refused, since Enter(0, 1) may have pushed the typed
    // number without showing it.
    Refresh(0);
}

void CCalculatorDlg::ApplyShiftedKey(int code, int shifted)
{
    // These are references into the stack, so writing to x or y, or a call of Push or Binary,
    // changes what they read. Results that need both operands are computed before either is
    // written.
    Level& x = m_stack[0];
    Level& y = m_stack[1];
    switch (code) {
    case KeyAdd:
    case KeySubtract:
    case KeyMultiply:
    case KeyDivide: {
        if (!CheckDepth(2))
            return;
        const double r = code == KeyAdd        ? y.value + x.value
                         : code == KeySubtract ? y.value - x.value
                         : code == KeyMultiply ? y.value * x.value
                                               : y.value / x.value;
        // Checked before Binary, so that dividing by zero leaves both operands in place.
        if (code == KeyDivide && !CheckResult(r))
            return;
        Binary(r);
        return;
    }
    case KeyReciprocal:
        if (shifted) {
            SetShift(0);
            // The shifted function pushes pi as a new level and needs no operand, which is why it
            // comes before the depth check.
            Push(4.0 * std::atan(1.0), 1);
            return;
        }
        if (CheckDepth(1) && CheckResult(1.0 / x.value))
            x = Level{1.0 / x.value, 1};
        return;
    case KeyLog:
    case KeyLn: {
        if (!CheckDepth(1))
            return;
        if (shifted)
            SetShift(0);
        // The logarithm of 0 is minus infinity and that of a negative number is not a number;
        // CheckResult stops both and x stays as it was.
        const double r = code == KeyLog ? (shifted ? std::pow(10.0, x.value) : std::log10(x.value))
                                        : (shifted ? std::exp(x.value) : std::log(x.value));
        if (CheckResult(r))
            x = Level{r, 1};
        return;
    }
    case KeySin:
    case KeyCos:
    case KeyTan: {
        if (!CheckDepth(1))
            return;
        if (shifted) {
            SetShift(0);
            const double v = x.value;
            // The inverse functions give degrees, stored with code 6. An argument such as 2 for
            // asin or acos yields no number and is refused by the check, which atan does not need.
            const double r = (code == KeySin ? std::asin(v) : code == KeyCos ? std::acos(v) : std::atan(v)) *
                             (180.0 / (4.0 * std::atan(1.0)));
            if (code == KeyTan || CheckResult(r))
                x = Level{r, 6};
            return;
        }
        double radians = 0.0;
        // A plain x is taken as degrees, so 30 without a unit gives a sine of 0.5. A length is
        // refused.
        if (!XInUnit(5, radians))
            return;
        double r = code == KeySin ? std::sin(radians) : code == KeyCos ? std::cos(radians) : std::tan(radians);
        if (code == KeyTan) {
            // The double nearest to a right angle has a tangent of about 1.6E16 rather than
            // infinity. Anything beyond 1E15 is made infinite so that CheckResult reports it.
            if (std::fabs(r) > 1e15)
                r = HUGE_VAL;
        } else if (std::fabs(r) < 1e-15) {
            // Removes rounding residue: the sine of 180 degrees comes out near 1.2E-16 and is set
            // to 0.
            r = 0.0;
        }
        if (CheckResult(r))
            x = Level{r, 1};
        return;
    }
    case KeySquare:
    case KeyRoot: {
        if (shifted) {
            SetShift(0);
            if (!CheckDepth(2))
                return;
            // y is the base and x the exponent or the root's degree: with 8 in y and 3 in x the
            // shifted root gives 2. A degree of 0 makes the exponent infinite, and CheckResult
            // refuses a result that is infinite or no number.
            const double r = code == KeySquare ? std::pow(y.value, x.value) : std::pow(y.value, 1.0 / x.value);
            if (CheckResult(r))
                Binary(r);
            return;
        }
        if (!CheckDepth(1))
            return;
        const double r = code == KeySquare ? x.value * x.value : std::sqrt(x.value);
        if (CheckResult(r))
            x = Level{r, 1};
        return;
    }
    case KeyToMetres:
    case KeyToFeet:
    case KeyToUsFeet:
    case KeyToDegrees:
    case KeyToRadians:
    case KeyToGrads: {
        // Indexed by the distance from KeyToMetres, so the order must follow the key codes.
        // Degrees stand before radians on the keypad, hence 6 before 5.
        static constexpr int kTarget[] = {2, 3, 4, 6, 5, 7};
        const int target = kTarget[code - KeyToMetres];
        if (!CheckDepth(1))
            return;
        // A plain number is only labelled with the unit, while one that has a unit is converted:
        // 100 becomes 100_ft under the feet key, and the metre key then makes it 30.48_m.
        if (x.code == 1) {
            x.code = target;
            return;
        }
        double v = 0.0;
        if (XInUnit(target, v))
            x = Level{v, target};
        return;
    }
    case KeyPolar:
        SetShift(0);
        if (!CheckDepth(2))
            return;
        if (shifted) {
            const double r = std::sqrt(x.value * x.value + y.value * y.value);
            // The angle is measured from the y axis, so x is the first argument of atan2. It lies
            // between -180 and 180 degrees; y = 86.6025 and x = 50 give a distance of 100 in y and
            // 30 degrees in x.
            const double a = std::atan2(x.value, y.value) * (180.0 / (4.0 * std::atan(1.0)));
            y = Level{r, 1};
            x = Level{a, 6};
        } else {
            double direction = 0.0;
            if (!XInUnit(5, direction))
                return;
            // Copied before y is overwritten, because x is computed from the same distance. A
            // distance of 100 in y with a direction of 30 degrees in x becomes y = 86.6025 and x =
            // 50.
            const double distance = y.value;
            y = Level{distance * std::cos(direction), 1};
            x = Level{distance * std::sin(direction), 1};
        }
        return;
    case KeyDms:
        SetShift(0);
        if (!CheckDepth(1))
            return;
        if (shifted) {
            double degrees = 0.0;
            if (XInUnit(6, degrees))
                x = Level{ToDMS(degrees), 1};
        } else if (x.code != 1) {
            ShowError(IDS_WRONG_KIND);
        } else {
            x = Level{FromDMS(x.value), 6};
        }
        return;
    case KeyDmsAdd:
        SetShift(0);
        if (!CheckDepth(2))
            return;
        if (x.code != 1) {
            ShowError(IDS_WRONG_KIND);
            return;
        }
        // Packed angles cannot be added digit by digit, so both are unpacked, combined in degrees
        // and packed again: 10.3030 and 5.4045 give 16.1875 degrees, that is 16.1115. The shifted
        // function takes x away from y.
        Binary(ToDMS(shifted ? FromDMS(y.value) - FromDMS(x.value) : FromDMS(x.value) + FromDMS(y.value)));
        return;
    default: return;
    }
}

int CCalculatorDlg::KeyAt(int x, int y) const
{
    // The first rectangle that accepts the point wins, so the order of the table matters where two
    // keys share an edge. 0 means that no key was hit, which is why no key may have that code.
    for (const KeyRect& key : kKeys)
        if (m_keys.Hit(m_bLandscapeKeys ? key.landscape : key.portrait, CPoint(x, y)))
            return key.code;
    return 0;
}

CRect CCalculatorDlg::GetKeyRect(int code) const
{
    for (const KeyRect& key : kKeys)
        if (key.code == code)
            return m_keys.KeyRect(m_bLandscapeKeys ? key.landscape : key.portrait);
    return CRect();
}

void CCalculatorDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (const int code = KeyAt(point.x, point.y)) {
        if (m_btnDone.m_hWnd)
            m_btnDone.PlayClickSound();
        RunKey(code);
    }
    CXGDialog::OnLButtonDown(nFlags, point);
}

// Takes calculator keys before the focused control sees them. Returning TRUE ends the handling of
// the message, so Enter does not press a button and a digit inserted here is not typed a second
// time.
BOOL CCalculatorDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        const auto vk = static_cast<UINT>(pMsg->wParam);
        switch (vk) {
        case VK_RETURN: Enter(1, 1); return TRUE;
        case VK_MULTIPLY: RunKey(KeyMultiply); return TRUE;
        case VK_ADD: RunKey(KeyAdd); return TRUE;
        case VK_SUBTRACT: RunKey(KeySubtract); return TRUE;
        case VK_DIVIDE: RunKey(KeyDivide); return TRUE;
        default: break;
        }
        wchar_t c = 0;
        if (vk >= L'0' && vk <= L'9')
            c = static_cast<wchar_t>(vk);
        else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
            c = static_cast<wchar_t>(L'0' + (vk - VK_NUMPAD0));
        else if (vk == VK_DECIMAL || vk == VK_OEM_PERIOD)
            c = L'.';
        // While typing, the entry line takes the keys itself.
        if (c && !m_bEntryPending) {
            InsertChar(c);
            return TRUE;
        }
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

// --- Dialog ---------------------------------------------------------------

void CCalculatorDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // The exchange is skipped when the dialog has no entry control.
    if (GetDlgItem(IDC_CALC_ENTRY))
        DDX_Text(pDX, IDC_CALC_ENTRY, m_strEntry);
}

// Turns the text of the caller's field into a number, or into NaN when it reads as none, which
// OnInitDialog tests for. Exponents are not accepted in its plain numbers.
double CCalculatorDlg::InitialValue(const CString& field)
{
    CString text = field;
    text.Trim();
    kv::number::Form plain;
    plain.exponent = false;
    double value = 0.0;
    if (text.Find(L'\u00B0') >= 0) {
        // A bearing or angle with the degree sign becomes a packed angle:
        // its quadrant letters (at its ends) go, its marks give the packed
        // digits, and what is left reads whole or not at all.
        text.MakeLower();
        // The empty test is needed because wcschr also finds the terminating zero of its string.
        if (!text.IsEmpty() && wcschr(L"nsew", text[0]))
            text.Delete(0);
        if (!text.IsEmpty() && wcschr(L"nsew", text[text.GetLength() - 1]))
            text.Delete(text.GetLength() - 1);
        text.Trim();
        // The point of decimal seconds must go before the degree sign becomes the new point. A
        // text such as N45°30'15.5"E turns into 45.30155, packed degrees with 30 minutes and 15.5
        // seconds.
        for (const wchar_t* mark : {L".", L"'", L"\""})
            text.Remove(mark[0]);
        text.Replace(L"\u00B0", L".");
        return CSurveyUtility::ParseNumber(text, &value, plain) ? value : std::nan("");
    }
    if (CSurveyUtility::ParseNumber(text, &value, plain))
        return value;
    // A station as the job writes it, then a length with its unit or in feet
    // and inches, each read whole.
    CSurveyUtility* u = Utility();
    if (!u)
        return std::nan("");
    // The reading without operators is tried first, and the one with operators only after the
    // first reported an error.
    for (int operators : {0, 1}) {
        CString error;
        value = u->EvalDistanceInput(text, 0, 0, 0, &error, 0, operators);
        if (error.IsEmpty())
            return value;
    }
    return std::nan("");
}

BOOL CCalculatorDlg::OnInitDialog()
{
    if (!m_font.GetSafeHandle()) {
        CKVBaseApp* app = KVGetApp();
        CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
        m_font.CreatePointFont(dpi ? dpi->ScaleY2(110) : 110, L"Calabri");
    }
    SetTitle(LoadText(IDS_TITLE));
    SetButtonLayout(0);
    m_bShowCalculatorImage = 0;
    m_bShowKeyboardImage = 0;
    SetHelpFile(L"Calculator_Overview.htm");
    // The base call comes before any SubclassDlgItem, and the buttons are subclassed before
    // Initialize and SetColor are used on them.
    CXGDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_CALC_STACK, this);
    if (m_btnDone.SubclassDlgItem(IDC_CALC_DONE, this)) {
        m_btnDone.Initialize(this, IDC_CALC_DONE, 0, CString(), 0, 16, 1);
        m_btnDone.SetWindowText(LoadText(IDS_DONE));
    }
    if (m_btnShift.SubclassDlgItem(IDC_CALC_SHIFT, this)) {
        m_btnShift.Initialize(this, IDC_CALC_SHIFT, 0, CString(), 1, 16, 1);
        m_btnShift.SetWindowText(LoadText(IDS_SHIFT));
    }
    // Cleared at each opening, or an unreadable entry from the last use would go on suppressing
    // the result.
    m_bNoResult = 0;
    LoadStack();
    SetEntryMode(0);
    Refresh(1);
    if (m_btnShift.m_hWnd)
        m_btnShift.SetCheck(0);
    m_nShift = 0;
    // Called although m_nShift is 0 already, because it also sets the caption of the Done button
    // for the current mode.
    SetShift(0);

    if (!m_strInitial.IsEmpty()) {
        const double value = InitialValue(m_strInitial);
        // Emptied as soon as it is read, so that opening the dialog again does not push the same
        // number twice.
        m_strInitial.Empty();
        // A field's text that reads as no number is not pushed as one.
        if (!std::isnan(value)) {
            const CString entry = FormatValue(value);
            // The number takes the same way as a typed one: text on the line, then Enter. It lands
            // on top of the loaded stack, as a plain number of at most ten significant digits.
            SetEntryMode(1);
            WriteEntry(entry, entry.GetLength());
            if (auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_CALC_ENTRY)))
                edit->SetSel(0, -1);
            Enter(1, 1);
        }
    }

    for (CWnd* w : {static_cast<CWnd*>(&m_btnDone), static_cast<CWnd*>(&m_btnShift), GetDlgItem(IDC_CALC_ENTRY),
                    static_cast<CWnd*>(&m_list)})
        if (w && w->m_hWnd && m_font.GetSafeHandle())
            w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
    for (CBtn* b : {&m_btnDone, &m_btnShift})
        if (b->m_hWnd) {
            b->SetColor(CCeButtonST::BTNST_COLOR_BK_OUT, kButtonColour);
            b->SetColor(CCeButtonST::BTNST_COLOR_BK_FOCUS, kButtonColour);
            b->SetColor(CCeButtonST::BTNST_COLOR_BK_IN, kPressedColour);
        }
    // FALSE tells the dialog manager to leave the focus alone, since SetEntryMode has already
    // placed it.
    return FALSE;
}

void CCalculatorDlg::Refresh(int rebuild)
{
    if (!m_list.m_hWnd)
        return;
    // Makes sure there is one row for each level before rows are replaced by index below.
    if (rebuild || m_list.GetCount() != kLevels) {
        m_list.ResetContent();
        for (int i = 0; i < kLevels; ++i)
            m_list.AddString(L"");
    }
    // Only rows whose text changed are written, so the list does not flicker.
    for (int level = 1; level <= kLevels; ++level) {
        const int row = kLevels - level;
        const CString text = RowText(level);
        CString shown;
        m_list.GetText(row, shown);
        if (shown != text) {
            // A list box has no call to change a row's text, so the row is removed and inserted
            // again at the same index.
            m_list.DeleteString(static_cast<UINT>(row));
            m_list.InsertString(row, text);
        }
    }
    // Clears the user's selection, which KeyRoll would otherwise take for a level to move, and
    // scrolls to the bottom row, where x stands.
    m_list.SetCurSel(-1);
    m_list.SetTopIndex(kLevels - 1);
}

void CCalculatorDlg::OnDone()
{
    // The number still on the entry line is pushed before the stack is
    // kept, so the next opening finds it; one that cannot be read gives
    // the caller nothing rather than a 0 in place of its text.
    if (m_bEntryPending) {
        CString text;
        int a = 0, b = 0;
        ReadEntry(text, a, b);
        double value = 0.0;
        if (!text.IsEmpty()) {
            // An entry that fails to evaluate sets m_bNoResult, so GetResult does not hand out the
            // older value still on top of the stack. The stack itself is saved all the same.
            if (EvalEntry(text, 0, value))
                Push(value, 1);
            else
                m_bNoResult = 1;
        }
        SetEntryMode(0);
    }
    // Closing with shift down means leaving without handing over a result: mode 0 makes GetResult
    // return an empty text.
    if (m_btnShift.m_hWnd && m_btnShift.GetCheck())
        m_nMode = 0;
    SaveStack();
    CXGDialog::OnOK();
}

void CCalculatorDlg::Layout()
{
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    r.top += 1;
    const bool landscape = IsLandscape();
    // Cell plus gap must equal the step of the key table: 35 + 4 = 39 across in landscape, as in
    // 5, 44, 83, and 46 + 2 = 48 in portrait, as in 1, 49, 97. Down the screen the steps are 27
    // and 20. Changing one side alone moves the drawn keys off the controls' grid.
    const int g = ScaleX(landscape ? 4 : 2), h = ScaleY(landscape ? 23 : 18), w = ScaleX(landscape ? 35 : 46);
    int x0 = 0, y0 = 0;
    if (landscape) {
        // Centres a grid of eight columns and eight rows, with half a gap left at the outer edge.
        // In portrait the five columns are centred across and the grid starts near the top.
        x0 = r.left + g / 2 + (r.right - 8 * g - 8 * w - r.left) / 2;
        y0 = r.top + g / 2 + (r.bottom - 8 * g - 8 * h - r.top) / 2;
    } else {
        x0 = r.left + (r.right - 5 * w - 5 * g - r.left) / 2 + g / 2;
        y0 = r.top + 3 * g;
    }
    // The keypad's keys lie on the same cells as the controls: its first key
    // on the grid's first cell, wherever the grid is centred.
    m_keys.Place(x0, y0);
    auto place = [this](int id, int x, int y, int cx, int cy) {
        if (CWnd* c = GetDlgItem(id))
            c->MoveWindow(x, y, cx, cy, TRUE);
    };
    if (CWnd* s = GetDlgItem(IDC_CALC_STATIC)) {
        CRect sr;
        s->GetWindowRect(&sr);
        s->MoveWindow(x0, y0, sr.Width(), sr.Height(), TRUE);
    }
    if (landscape) {
        place(IDC_CALC_STACK, x0, y0, 5 * w + 4 * g, 3 * h + 2 * g);
        place(IDC_CALC_ENTRY, x0, y0 + 3 * h + 3 * g, 4 * w + 3 * g, h);
        place(IDC_CALC_SHIFT, x0 + 6 * w + 6 * g, y0 + 6 * h + 6 * g, 2 * w + g, h);
        place(IDC_CALC_DONE, x0 + 6 * w + 6 * g, y0 + 7 * h + 7 * g, 2 * w + g, h);
    } else {
        place(IDC_CALC_STACK, x0, y0, 4 * w + 3 * g, 3 * h + 2 * g);
        place(IDC_CALC_ENTRY, x0, y0 + 3 * h + 3 * g, 4 * w + 3 * g, h);
        place(IDC_CALC_DONE, x0 + 4 * w + 4 * g, y0, w, h);
        place(IDC_CALC_SHIFT, x0 + w + g, y0 + 7 * h + 7 * g, 2 * w + g, h);
    }
    Refresh(1);
}

// Reports the background as erased without painting it, because OnPaint fills the whole client
// area; erasing here as well would flicker.
BOOL CCalculatorDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CCalculatorDlg::OnPaint()
{
    CPaintDC dc(this);
    // The layout is put off until the first paint after it was marked as due. It has to run before
    // the drawing below, since it sets the place of the keypad that Draw and KeyAt use.
    if (m_bLayoutDirty && m_hWnd) {
        Layout();
        m_bLayoutDirty = 0;
    }
    CRect client;
    GetClientRect(&client);
    CMemDC2 mem(&dc, &client);
    mem.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    m_keys.Draw(mem, m_nShift ? m_nPictureShift : m_nPicture);
}
