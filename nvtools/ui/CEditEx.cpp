/*
 * Turns a tap in the field into one action and brings the result back as text. Init stores the
 * mode bits, parent and hint; a tap clears the hint, lets the edit handle the press, and then
 * Click runs the single action or asks Menu for one. The calculator, point lists and keypad finish
 * inside Click, while map tools and the distance meter answer later through ModeReturn and
 * OnRanvexPost. m_nLastAction and m_nValueAge carry state across that gap, and losing the focus
 * ends a wait for the meter.
 */
#include "ui/CEditEx.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "draw/GdiObject.h"
#include "framework/CDialog.h"
#include "framework/clock.h"
#include "model/CgPoint.h"
#include "ui/CKVBaseApp.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/CLoadStr.h"
#include "ui/CMenuOD.h"
#include "ui/InputPanel.h"
#include "ui/WindowFont.h"

namespace {
// The distance meter's "reading ready" message (wParam 0).
const UINT s_msgRanvexPost = ::RegisterWindowMessage(L"T2_Message");

// A field with several actions waits this long before its menu, so the
// tap's own release does not land on the menu (milliseconds).
constexpr UINT kMenuDelayMs = 250;
// Menu rows are this high (pixels, not scaled); a field too near the top of
// the main window opens its menu below itself.
constexpr int kMenuRowHeight = 30;

// True for modes that run without a menu. The point actions 8, 16 and 32 are not listed, so they
// get the menu even when alone, as does a combination such as 1 | 256 = 257.
bool IsSingleAction(UINT mode) {
    switch (mode) {
    case 0:
    case EDITEX_CALCULATOR:
    case EDITEX_INVERSE_FIRST:
    case EDITEX_INVERSE_SECOND:
    case EDITEX_DEFAULT:
    case EDITEX_RANVEX:
    case EDITEX_KEYPAD:
    case EDITEX_KEYPAD_LEFT:
    case EDITEX_INVERSE_FIRST_2:
    case EDITEX_INVERSE_SECOND_2:
        return true;
    default:
        return false;
    }
}

// These actions finish outside Click; ModeReturn uses the test to decide whether the focus moves
// on.
bool IsMapTool(UINT action) {
    return action == EDITEX_INVERSE_FIRST || action == EDITEX_INVERSE_SECOND || action == EDITEX_SELECT_POINT ||
           action == EDITEX_INVERSE_FIRST_2 || action == EDITEX_INVERSE_SECOND_2;
}

// Sleeps on the framework clock: a test's virtual clock moves on instead.
void WaitMilliseconds(UINT ms) {
    if (kv::ui::virtual_clock_installed()) {
        kv::ui::advance_virtual_clock(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}
}  // namespace

BEGIN_MESSAGE_MAP(CEditEx, CEdit)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_REGISTERED_MESSAGE(s_msgRanvexPost, OnRanvexPost)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChange)
ON_CONTROL_REFLECT(EN_UPDATE, OnUpdate)
END_MESSAGE_MAP()

CEditEx::CEditEx() = default;

CEditEx::~CEditEx() {
    if (m_bRanvexWait) {
        // Nobody may be told of a reading once the field is gone.
        KVGetApp()->CEditEx_SetRanvexPost(nullptr);
    }
}

void CEditEx::Init(UINT modeBits, CWnd* parent) {
    if (!parent) {
        parent = GetParent();
    }
    m_nMode = modeBits;
    m_pParent = parent;
    CKVBaseApp* app = KVGetApp();
    // The mode is read here and not at the tap, so ModeReturn restores the one that was current at
    // Init.
    if (CKVBaseMainFrame* frame = app->GetMainFrame()) {
        m_nSavedUIMode = frame->GetUIMode();
        m_pWorkerBar = frame->GetWorkerToolbar();
    }
    const UINT product = app->GetProductType();
    if (product == 5 || product == 6) {
        m_strHint = L" ";
    } else {
        // The mouse handlers run actions on a single tap at setting 2 and on a double tap at 3, so
        // each has its own hint. At other settings a tap runs nothing and the hint is a blank.
        switch (app->GetExtendedEditEnable()) {
        case 2:
            m_strHint = CLoadStr(21850);
            break;
        case 3:
            m_strHint = CLoadStr(21851);
            break;
        default:
            m_strHint = L" ";
            break;
        }
    }
    // Just the point actions put the hint on show, and only into an empty field, so text already
    // there survives. Selecting everything lets the first typed character replace it.
    if ((m_nMode & (EDITEX_SELECT_POINT | EDITEX_POINT_DATABASE | EDITEX_POINT_LIST)) && GetSafeHwnd()) {
        if (GetWindowTextLength() == 0 && HintFits()) {
            SetWindowText(m_strHint);
        }
        SetSel(0, -1);
    }
    // The other bits go as well: 512 | 1 = 513 becomes 256, so such a field opens the keypad
    // without a menu.
    if (m_nMode & EDITEX_KEYPAD_LEFT) {
        m_nMode = EDITEX_KEYPAD;
    }
}

bool CEditEx::HintFits() {
    // A hint wider than its field shows scrolled to its end, a stray word
    // ("options") that reads as the field's value: such a field stays empty.
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0) {
        return true;  // not placed yet: nothing to measure against
    }
    CSize extent;
    {
        CClientDC dc(this);
        HGDIOBJ old = nullptr;
        // A new device context starts with the system font, which would measure a different width
        // from the one the field draws.
        if (HFONT font = kv::nvui::GetWindowFont(this)) {
            old = dc.SelectObject(static_cast<HGDIOBJ>(font));
        }
        // Six pixels are added for the margins, so in a client area 100 wide a hint of 94 fits and
        // one of 95 does not.
        extent = dc.GetTextExtent(m_strHint);
        if (old) {
            dc.SelectObject(old);
        }
    }
    // The edit's own margins, a few pixels on each side.
    return extent.cx + 6 <= client.Width();
}

CgPoint* CEditEx::GetPoint() {
    CgPoint* point = m_pPoint;
    m_pPoint = nullptr;
    return point;
}

void CEditEx::SetPassword(int on) {
    m_bPassword = on;
    SetPasswordChar(on == 1 ? L'*' : 0);
}

int CEditEx::SetReadOnly(int on) {
    if (on == 1) {
        ModifyStyle(WS_TABSTOP, 0);
    } else {
        ModifyStyle(0, WS_TABSTOP);
    }
    return CEdit::SetReadOnly(on);
}

void CEditEx::GetWindowTextW(CString& out) const {
    GetWindowText(out);
    // Only a field showing nothing but its hint is empty: a hint of a blank
    // must not cut "EDGE OF PAVEMENT" or "5 6 3/4" at their first blank.
    if (!m_strHint.IsEmpty() && out == m_strHint) {
        out.Empty();
    }
}

// Starts from the font in use (the window's, else m_font, else the program default), lets the
// callback alter it and builds m_font from the result. Changes therefore add up: a size set
// earlier survives a later SetFontBold.
int CEditEx::ChangeFont(const std::function<void(LOGFONT&)>& change) {
    LOGFONT lf{};
    HFONT current = kv::nvui::GetWindowFont(this);
    if (!current) {
        current = static_cast<HFONT>(m_font.GetSafeHandle());
    }
    if (current) {
        if (::GetObject(current, sizeof(lf), &lf) == 0) {
            return 0;
        }
    } else {
        lf = kv::draw::default_font();
    }
    change(lf);
    m_font.DeleteObject();
    if (!m_font.CreateFontIndirect(&lf)) {
        return 0;
    }
    kv::nvui::SetWindowFont(this, static_cast<HFONT>(m_font.GetSafeHandle()), TRUE);
    return 1;
}

int CEditEx::SetFontName(const CString& face) {
    return ChangeFont([&face](LOGFONT& lf) {
        // wcsncpy adds no terminator when the name fills the count, so the last element is set by
        // hand.
        wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
    });
}

int CEditEx::SetFontSize(int size) {
    // A negative lfHeight asks for character height and a positive one for cell height. Taking abs
    // first makes 14 and -14 both give -14; GetFontSize drops the sign again.
    return ChangeFont([size](LOGFONT& lf) { lf.lfHeight = -std::abs(size); });
}

int CEditEx::SetFontBold(int bold) {
    return ChangeFont([bold](LOGFONT& lf) { lf.lfWeight = bold ? 700 : 400; });
}

int CEditEx::GetFontSize() const {
    HFONT current = kv::nvui::GetWindowFont(this);
    if (!current) {
        current = static_cast<HFONT>(m_font.GetSafeHandle());
    }
    LOGFONT lf{};
    if (!current || ::GetObject(current, sizeof(lf), &lf) == 0) {
        return 0;
    }
    return std::abs(static_cast<int>(lf.lfHeight));
}

void CEditEx::ClearClickMsg() {
    if (!GetSafeHwnd()) {
        return;
    }
    CString text;
    GetWindowText(text);
    // Before Init the hint is empty and would equal the text of an empty field; the second test
    // avoids a pointless write and its change notifications.
    if (text == m_strHint && !text.IsEmpty()) {
        SetWindowText(L"");
    }
}

void CEditEx::OnLButtonDown(UINT nFlags, CPoint point) {
    ClearClickMsg();
    CRect client;
    GetClientRect(&client);
    // The right half is side 2 and the left half side 1; the exact middle counts as left, so in a
    // field 100 wide x = 50 gives 1 and 51 gives 2.
    const int side = point.x > client.right / 2 ? 2 : 1;
    CEdit::OnLButtonDown(nFlags, point);
    // Runs after the base class has dealt with the press, because Click may open a menu or dialog
    // and not return until it closes.
    if (KVGetApp()->GetExtendedEditEnable() == 2) {
        Click(side);
    }
}

void CEditEx::OnLButtonDblClk(UINT nFlags, CPoint point) {
    ClearClickMsg();
    CRect client;
    GetClientRect(&client);
    const int side = point.x > client.right / 2 ? 2 : 1;
    CEdit::OnLButtonDblClk(nFlags, point);
    // The first tap of the pair has already been through OnLButtonDown, which runs no action at
    // setting 3.
    if (KVGetApp()->GetExtendedEditEnable() == 3) {
        Click(side);
    }
}

void CEditEx::OnSetFocus(CWnd* pOldWnd) {
    ClearClickMsg();
    CEdit::OnSetFocus(pOldWnd);
}

void CEditEx::OnKillFocus(CWnd* pNewWnd) {
    ClearClickMsg();
    // The field is showing the waiting text, which is not an entry, so leaving gives up the
    // reading and empties it.
    if (m_bRanvexWait) {
        CancelRanvexWait();
    }
    CEdit::OnKillFocus(pNewWnd);
}

void CEditEx::CancelRanvexWait() {
    m_bRanvexWait = 0;
    KVGetApp()->CEditEx_SetRanvexPost(nullptr);
    if (GetSafeHwnd()) {
        SetWindowText(L"");
    }
}

// For a reflected message TRUE ends the notification here and FALSE lets the parent have it. It is
// held back when m_bOnChange is 0 and m_bOnChangeIgnore is not 1.
BOOL CEditEx::OnChange() { return (m_bOnChange == 0 && m_bOnChangeIgnore != 1) ? TRUE : FALSE; }

// ModeReturn sets the age to 0, its own text raises it to 1 and the next edit to 2, where HasValue
// turns false. The count stops at 2, which is also the starting value, so a new field reports no
// value.
void CEditEx::OnUpdate() {
    if (m_nValueAge < 2) {
        ++m_nValueAge;
    }
}

LRESULT CEditEx::OnRanvexPost(WPARAM wParam, LPARAM) {
    if (wParam != 0) {
        return 0;
    }
    CKVBaseApp* app = KVGetApp();
    // One tap asks for one reading: the wait and the registration end here, and another reading
    // needs another tap.
    m_bRanvexWait = 0;
    app->CEditEx_SetRanvexPost(nullptr);
    CString reading;
    app->CEditEx_GetRanvexDist(&reading);
    SetWindowText(reading);
    return 0;
}

// Going by way of the parent makes the field lose and regain the focus; SetFocus on a window that
// already has it sends no focus messages.
void CEditEx::TakeFocus() {
    if (m_pParent && m_pParent->GetSafeHwnd()) {
        m_pParent->SetFocus();
    }
    SetFocus();
}

void CEditEx::FocusNext(bool skipOkCancel) {
    if (!m_bFocusNext || !m_pParent || !m_pParent->GetSafeHwnd()) {
        return;
    }
    CWnd* next = m_pParent->GetNextDlgTabItem(this);
    if (!next) {
        return;
    }
    // Used after the keypad: when the next stop in a dialog is OK or Cancel, the focus stays in
    // the field instead of landing on that button.
    if (skipOkCancel && dynamic_cast<CDialog*>(m_pParent)) {
        const int id = next->GetDlgCtrlID();
        if (id == IDOK || id == IDCANCEL) {
            return;
        }
    }
    next->SetFocus();
}

// A field on the worker toolbar leaves its bar in place. ModeReturn makes the same test before
// reopening, so the two must change together.
void CEditEx::HideParentBar() {
    if (m_pWorkerBar != m_pParent) {
        KVGetApp()->CEditEx_HideDialogBar(m_pParent);
    }
}

void CEditEx::Click(int side) {
    CKVBaseApp* app = KVGetApp();
    // Stays 1 through any menu or dialog opened below. The cases leave by break and not return, so
    // that the reset at the end is reached.
    m_bClickActive = 1;
    CString text;
    GetWindowTextW(text);

    if ((m_nMode & EDITEX_RANVEX) && app->CEditEx_IsValidRanvex() == 1) {
        m_nMode &= ~static_cast<UINT>(EDITEX_RANVEX);
    }
    UINT action = m_nMode;
    if (!IsSingleAction(m_nMode)) {
        WaitMilliseconds(kMenuDelayMs);
        action = Menu();
    }
    // Kept for ModeReturn, which may run long after this call. The point from an earlier pick is
    // dropped next, so GetPoint cannot return it for this action.
    m_nLastAction = action;
    m_pPoint = nullptr;

    switch (action) {
    // Reached with no mode bits or a dismissed menu; either also calls off a reading still
    // awaited.
    case 0:
        if (m_bRanvexWait) {
            CancelRanvexWait();
        }
        break;
    case EDITEX_CALCULATOR: {
        SIP_Close();
        const CString result = app->Calculator(text, 1);
        // The focus comes before the text, because gaining it empties a field that shows its hint.
        // An empty result leaves the text and the focus where they are.
        TakeFocus();
        if (!result.IsEmpty()) {
            SetWindowText(result);
            FocusNext(false);
        }
        break;
    }
    case EDITEX_INVERSE_FIRST:
    case EDITEX_INVERSE_SECOND:
    case EDITEX_INVERSE_FIRST_2:
    case EDITEX_INVERSE_SECOND_2:
        SIP_Close();
        HideParentBar();
        // Nothing is filled in here: the tool gets this field and the result arrives through
        // ModeReturn.
        if (CKVBaseMainFrame* frame = app->GetMainFrame()) {
            frame->ActivateInverseTool(1, nullptr, this, action);
        }
        break;
    case EDITEX_SELECT_POINT: {
        SIP_Close();
        HideParentBar();
        const CString seed = m_strSeedPnt.IsEmpty() ? text : m_strSeedPnt;
        if (CKVBaseMainFrame* frame = app->GetMainFrame()) {
            const CLoadStr title(21841);
            frame->ActivateSelectPointTool(1, title, seed, nullptr, m_bPointDatabaseOnly, this);
        }
        break;
    }
    case EDITEX_POINT_DATABASE: {
        SIP_Close();
        CKVBaseMainFrame* frame = app->GetMainFrame();
        // A missing frame and a browse that picks nothing both give null, and the field then keeps
        // its text and focus.
        if (CgPoint* point = frame ? frame->DBFBrowseSelect() : nullptr) {
            if (m_bElevationMode) {
                CString elevation;
                // %f writes six decimals, so 12.5 is shown as 12.500000.
                elevation.Format(L"%f", point->getElevation());
                SetWindowText(elevation);
            } else {
                SetWindowText(point->getName());
            }
            SetFocus();
            FocusNext(false);
        }
        break;
    }
    case EDITEX_POINT_LIST: {
        SIP_Close();
        CString name;
        if (app->CEditEx_PopupEditPntsDlg(&name) == 1) {
            SetWindowText(name);
            SetFocus();
            FocusNext(false);
        }
        break;
    }
    case EDITEX_DEFAULT:
        SIP_Close();
        TakeFocus();
        SetWindowText(m_strDefault);
        break;
    case EDITEX_RANVEX: {
        CString waiting;
        app->CEditEx_GetRanvexDeviceStr(&waiting);
        // This text stands in for the reading until OnRanvexPost replaces it, or CancelRanvexWait
        // empties the field on a lost focus or a dismissed menu.
        SetWindowText(waiting);
        SetSel(0, -1);
        app->CEditEx_SetRanvexPost(this);
        m_bRanvexWait = 1;
        break;
    }
    case EDITEX_KEYPAD:
        // Type 1 uses the program's own keypad, told whether the field takes digits only and
        // whether it hides its text; other types open the input panel and leave the focus alone.
        if (app->GetSIPType() == 1) {
            app->KeyPad(this, (GetStyle() & ES_NUMBER) ? 1 : 0, m_bPassword);
            SetFocus();
            FocusNext(true);
        } else {
            SIP_Open();
        }
        break;
    case EDITEX_KEYPAD_LEFT:
        // The keypad answers just the left half; a tap on the right half opens the input panel
        // even with type 1.
        if (app->GetSIPType() == 1 && side == 1) {
            app->KeyPad(this, (GetStyle() & ES_NUMBER) ? 1 : 0, m_bPassword);
            SetFocus();
            FocusNext(false);
        } else {
            SIP_Open();
        }
        break;
    default:
        break;
    }
    m_bClickActive = 0;
}

// Returns the command id, which is also the mode bit, so Click can switch on it directly. A menu
// that cannot be created, has no items or is dismissed gives 0.
UINT CEditEx::Menu() {
    CMenuOD menu;
    if (!menu.CreatePopupMenu()) {
        return 0;
    }
    KVGetApp()->CEditEx_CreateMenu(m_nMode, &menu);
    menu.SetupOwnerDraw();
    const UINT count = menu.GetMenuItemCount();
    // GetMenuItemCount reports failure as -1, which would be a huge unsigned count in the height
    // sum below.
    if (count == 0 || count == static_cast<UINT>(-1)) {
        return 0;
    }
    CRect field;
    GetWindowRect(&field);
    int mainTop = 0;
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) {
        CRect mainRect;
        main->GetWindowRect(&mainRect);
        mainTop = mainRect.top;
    }
    UINT chosen = 0;
    // Three items need 90 pixels: a field 80 below the main window's top opens its menu downwards,
    // one 90 below opens it upwards. TPM_RETURNCMD makes the call return the chosen id instead of
    // sending a command.
    if (field.top - mainTop < kMenuRowHeight * static_cast<int>(count)) {
        chosen = static_cast<UINT>(
            menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, field.left, field.bottom, this));
    } else {
        chosen = static_cast<UINT>(
            menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD, field.left, field.top, this));
    }
    return chosen;
}

void CEditEx::ModeReturn(CString result, double value) {
    CKVBaseApp* app = KVGetApp();
    m_dValue = value;
    m_nValueAge = 0;
    // Undoes HideParentBar, and the interface mode is put back before the focus returns to the
    // field.
    if (m_pWorkerBar != m_pParent) {
        app->CEditEx_OpenDialogBar(m_pParent);
    }
    if (CKVBaseMainFrame* frame = app->GetMainFrame()) {
        frame->SetUIMode(m_nSavedUIMode);
        frame->SetCmdMenu();
    }
    if (CWnd* parent = GetParent()) {
        parent->SetFocus();
    }
    SetFocus();
    // Taking the focus may have emptied a field that showed its hint; the
    // result's own update is the one HasValue counts.
    m_nValueAge = 0;
    SetWindowText(result);
    // Checks the action that Click recorded, so a result handed in after some other action leaves
    // the focus in this field.
    if (IsMapTool(m_nLastAction)) {
        FocusNext(false);
    }
}
