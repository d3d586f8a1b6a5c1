// Data exchange between a dialog's controls and its members, with the checks
// a field must pass before the dialog accepts it.
#pragma once

#include <stdexcept>

#include "core/CString.h"
#include "framework/winctrl.h"

class CWnd;

namespace kv::ui {
// Thrown by CDataExchange::Fail and caught by UpdateData.
struct DataExchangeFailure : std::runtime_error {
    DataExchangeFailure() : std::runtime_error("data exchange failed") {}
};
}  // namespace kv::ui

class CDataExchange {
public:
    // bSaveAndValidate TRUE: controls to members, with the checks.
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

    // The control the next check refers to; returns its handle (NULL when the
    // dialog has no such control).
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the last prepared control (its text selected when it
    // is an edit) and ends the exchange.
    [[noreturn]] void Fail();

    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Texts (an edit's or any control's window text).
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Numbers in edits: a text that does not read as a number of the kind fails
// the exchange with a message.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
// A check box's state: 0, 1 or 2.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The checked radio button of the group that starts at nIDC (the buttons up
// to the next WS_GROUP), -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Combo and list boxes: the selected index (-1 for none); the text of the
// selection (a drop-down's typed text), loaded by selecting the first item
// that starts with it (Exact: that equals it) or, in a drop-down, as the text.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
// Attaches the control object to the dialog's control on the first exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Checks, run only when saving; on loading DDV_MaxChars limits the edit.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
