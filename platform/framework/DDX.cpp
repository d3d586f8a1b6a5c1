#include "framework/DDX.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

#include "core/msgbox.h"
#include "framework/CWnd.h"

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND h = ::GetDlgItem(m_pDlgWnd ? m_pDlgWnd->m_hWnd : nullptr, nIDC);
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail() {
    if (!m_bSaveAndValidate) throw kv::ui::DataExchangeFailure();
    if (m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl && ::IsWindow(m_hWndLastControl)) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw kv::ui::DataExchangeFailure();
}

namespace {

CString control_text(HWND h) {
    CString s;
    const int n = ::GetWindowTextLength(h);
    ::GetWindowText(h, s.GetBufferSetLength(n), n + 1);
    s.ReleaseBuffer();
    return s;
}

void tell(CDataExchange* pDX, const CString& text) {
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Whole numbers: optional spaces, sign and digits, nothing after but spaces.
bool read_integer(const CString& text, bool allowNegative, long long low, long long high, long long& out) {
    const wchar_t* p = text.GetString();
    while (std::iswspace(*p)) ++p;
    if (!*p) return false;
    errno = 0;
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    while (std::iswspace(*end)) ++end;
    if (*end) return false;
    if (!allowNegative && *p == L'-') return false;
    if (v < low || v > high) return false;
    out = v;
    return true;
}

bool read_real(const CString& text, double& out) {
    const wchar_t* p = text.GetString();
    while (std::iswspace(*p)) ++p;
    if (!*p) return false;
    // The program's numbers always use a full stop, whatever the locale.
    const std::string narrow = CString(p).ToAnsi();
    const char* s = narrow.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
    if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
    out = v;
    return true;
}

template <class T>
void exchange_integer(CDataExchange* pDX, int nIDC, T& value, bool isSigned) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        const long long low = isSigned ? static_cast<long long>(std::numeric_limits<T>::min()) : 0;
        const long long high = static_cast<long long>(std::numeric_limits<T>::max());
        if (!read_integer(control_text(h), isSigned, low, high, v)) tell(pDX, L"Please enter an integer.");
        value = static_cast<T>(v);
    } else {
        CString s;
        if (isSigned) {
            s.Format(L"%lld", static_cast<long long>(value));
        } else {
            s.Format(L"%llu", static_cast<unsigned long long>(value));
        }
        ::SetWindowText(h, s);
    }
}

template <class T>
void exchange_real(CDataExchange* pDX, int nIDC, T& value, int digits) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double v = 0;
        if (!read_real(control_text(h), v) ||
            (sizeof(T) == sizeof(float) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())))
            tell(pDX, L"Please enter a number.");
        value = static_cast<T>(v);
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        ::SetWindowText(h, CString(buf));
    }
}

template <class T>
void check_range(CDataExchange* pDX, T value, T low, T high, bool integral) {
    if (!pDX->m_bSaveAndValidate || (value >= low && value <= high)) return;
    CString text;
    if (integral) {
        if (std::is_signed_v<T>) {
            text.Format(L"Please enter an integer between %lld and %lld.", static_cast<long long>(low),
                        static_cast<long long>(high));
        } else {
            text.Format(L"Please enter an integer between %llu and %llu.", static_cast<unsigned long long>(low),
                        static_cast<unsigned long long>(high));
        }
    } else {
        char a[40], b[40];
        std::snprintf(a, sizeof a, "%.*g", 15, static_cast<double>(low));
        std::snprintf(b, sizeof b, "%.*g", 15, static_cast<double>(high));
        text.Format(L"Please enter a number between %s and %s.", CString(a).GetString(), CString(b).GetString());
    }
    tell(pDX, text);
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = control_text(h);
    } else {
        ::SetWindowText(h, value);
    }
}
void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { exchange_integer(pDX, nIDC, value, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { exchange_integer(pDX, nIDC, value, false); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { exchange_integer(pDX, nIDC, value, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { exchange_integer(pDX, nIDC, value, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { exchange_integer(pDX, nIDC, value, false); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { exchange_real(pDX, nIDC, value, 15); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { exchange_real(pDX, nIDC, value, 6); }

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    } else {
        const int v = (value < 0 || value > 2) ? 0 : value;
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(v), 0);
    }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND first = pDX->PrepareCtrl(nIDC);
    if (!first) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (::GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
        const LRESULT code = ::SendMessage(h, WM_GETDLGCODE, 0, 0);
        if (!(code & DLGC_RADIOBUTTON)) continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessage(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!h || !rControl.SubclassWindow(h)) {
        // A template without the control, or one attached twice: a fault of
        // the program, reported as a failed exchange rather than a crash.
        throw kv::ui::DataExchangeFailure();
    }
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString text;
            text.Format(L"Please enter no more than %d characters.", nChars);
            tell(pDX, text);
        }
    } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
        ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int v, int lo, int hi) { check_range(pDX, v, lo, hi, true); }
void DDV_MinMaxUInt(CDataExchange* pDX, UINT v, UINT lo, UINT hi) { check_range(pDX, v, lo, hi, true); }
void DDV_MinMaxLong(CDataExchange* pDX, long v, long lo, long hi) { check_range(pDX, v, lo, hi, true); }
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD v, DWORD lo, DWORD hi) { check_range(pDX, v, lo, hi, true); }
void DDV_MinMaxShort(CDataExchange* pDX, short v, short lo, short hi) { check_range(pDX, v, lo, hi, true); }
void DDV_MinMaxByte(CDataExchange* pDX, BYTE v, BYTE lo, BYTE hi) { check_range(pDX, v, lo, hi, true); }
void DDV_MinMaxDouble(CDataExchange* pDX, const double& v, double lo, double hi) {
    check_range(pDX, v, lo, hi, false);
}
void DDV_MinMaxFloat(CDataExchange* pDX, const float& v, float lo, float hi) { check_range(pDX, v, lo, hi, false); }

// ---------------------------------------------------------------------------
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    } else {
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

namespace {
void cb_string(CDataExchange* pDX, int nIDC, CString& value, bool exact) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = control_text(h);
        return;
    }
    const bool list = (::GetWindowLong(h, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST;
    const UINT find = exact ? CB_FINDSTRINGEXACT : CB_FINDSTRING;
    const LRESULT i = ::SendMessage(h, find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    if (i != CB_ERR) {
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // The text as given, not as the found item spells it.
        if (!list && !exact) ::SetWindowText(h, value);
    } else if (!list) {
        ::SetWindowText(h, value);
    } else {
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

void lb_string(CDataExchange* pDX, int nIDC, CString& value, bool exact) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        const int i = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
        value.Empty();
        const int n = i < 0 ? -1 : static_cast<int>(::SendMessage(h, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
        if (n >= 0) {
            ::SendMessage(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(value.GetBufferSetLength(n)));
            value.ReleaseBuffer(n);
        }
        return;
    }
    const UINT find = exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING;
    const LRESULT i = ::SendMessage(h, find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(i == LB_ERR ? -1 : i), 0);
}
}  // namespace

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) { cb_string(pDX, nIDC, value, false); }
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) { cb_string(pDX, nIDC, value, true); }

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    } else {
        ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) { lb_string(pDX, nIDC, value, false); }
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) { lb_string(pDX, nIDC, value, true); }
