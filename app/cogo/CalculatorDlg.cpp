#include "app/cogo/CalculatorDlg.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "framework/winuser.h"

namespace {

constexpr size_t kRecordSize = 12;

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

// A number typed or handed in: a station such as 1+234.5 loses its "+".
bool read_number(CString text, double& value)
{
    text.Trim();
    text.Remove(L'+');
    if (text.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    value = std::wcstod(text.GetString(), &end);
    return end && *end == L'\0' && std::isfinite(value);
}

}  // namespace

IMPLEMENT_DYNAMIC(CCalculatorDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CCalculatorDlg, CXGDialog)
ON_BN_CLICKED(IDC_CALC_DONE, OnDone)
END_MESSAGE_MAP()

CCalculatorDlg::CCalculatorDlg(CWnd* parent) : CXGDialog(IDD_CALCULATOR, parent) {}

CCalculatorDlg::~CCalculatorDlg() = default;

void CCalculatorDlg::SetStackFile(int on, const CString& folder)
{
    m_nStackFile = on;
    m_strFolder = folder;
}

CString CCalculatorDlg::GetStackFilePath() const
{
    CString path = m_strFolder;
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
        if (std::fread(record, 1, kRecordSize, f) != kRecordSize)
            break;
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | record[i];
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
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
        ok = ok && std::fwrite(record, 1, kRecordSize, f) == kRecordSize;
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
        std::remove(temp.c_str());
}

void CCalculatorDlg::Push(double value, int code)
{
    for (size_t i = m_stack.size() - 1; i > 0; --i)
        m_stack[i] = m_stack[i - 1];
    m_stack[0] = Level{value, code};
}

CString CCalculatorDlg::ValueText(const Level& level)
{
    CString text;
    text.Format(L"%.10g", level.value);
    return text;
}

CString CCalculatorDlg::GetResult() const
{
    if (m_stack[0].code == 0 || m_nMode != 1)
        return CString();
    return ValueText(m_stack[0]) + suffix_of(m_stack[0].code);
}

BOOL CCalculatorDlg::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_CALC_STACK, this);
    LoadStack();
    if (!m_strInitial.IsEmpty()) {
        double value = 0.0;
        if (read_number(m_strInitial, value))
            Push(value, 1);
        m_strInitial.Empty();
    }
    Refresh();
    if (CWnd* entry = GetDlgItem(IDC_CALC_ENTRY))
        entry->SetFocus();
    return FALSE;
}

BOOL CCalculatorDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        EnterPending();
        Refresh();
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

bool CCalculatorDlg::EnterPending()
{
    CWnd* entry = GetDlgItem(IDC_CALC_ENTRY);
    if (!entry)
        return false;
    CString text;
    entry->GetWindowText(text);
    double value = 0.0;
    if (!read_number(text, value))
        return false;
    Push(value, 1);
    entry->SetWindowText(L"");
    return true;
}

void CCalculatorDlg::Refresh()
{
    if (!m_list.m_hWnd)
        return;
    m_list.ResetContent();
    // Level 1 at the bottom, as the stack is read.
    for (int level = 4; level >= 1; --level) {
        const Level& l = GetLevel(level);
        CString row;
        row.Format(L"%d:", level);
        if (l.code != 0)
            row += L" " + ValueText(l) + suffix_of(l.code);
        m_list.AddString(row);
    }
}

void CCalculatorDlg::OnDone()
{
    // The number still on the entry line is pushed before the stack is
    // kept, so the next opening finds it.
    EnterPending();
    SaveStack();
    CXGDialog::OnOK();
}
