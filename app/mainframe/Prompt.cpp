/*
 * Runs the message dialog in its variants: yes or no, three-way, plain message and text input. The
 * asking methods choose the buttons and pass through DoPrompt, which stores the texts and runs the
 * modal loop. OnInitDialog then fills the controls and keeps the message hidden, and the first
 * paint arranges everything by the measured text height. Answers return through the data exchange
 * into the members, so handlers that close the dialog have to run it first.
 */
#include "app/mainframe/Prompt.h"

#include <algorithm>
#include <cstdio>

#include "framework/CDC.h"
#include "framework/DDX.h"
#include "framework/winctrl.h"
#include "framework/session.h"
#include "framework/winuser.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/WindowFont.h"

namespace {

// Bits of m_nMode. The layout tests the check box first, so a prompt with both bits would show no
// input field.
enum : int { kModeCheck = 1, kModeInput = 2 };

const CHiDpi* dpi() { return KVGetApp()->GetHiDpi(); }
int sx(int n) { return dpi()->ScaleX(n); }
int sy(int n) { return dpi()->ScaleY(n); }

// Height in pixels of the text word-wrapped to `width` in the control's font.
int wrapped_height(CWnd* control, const CString& text, int width)
{
    if (!control || !control->m_hWnd || text.IsEmpty())
        return 0;
    // A fresh device context doesn't carry the control's font, so it's selected for measuring and
    // the old one put back before the context is released. DT_CALCRECT draws nothing, and
    // DT_NOPREFIX counts an ampersand as an ordinary character.
    CClientDC dc(control);
    HFONT font = kv::nvui::GetWindowFont(control);
    HGDIOBJ old = font ? dc.SelectObject(static_cast<HGDIOBJ>(font)) : nullptr;
    CRect r(0, 0, std::max(width, 1), 0);
    dc.DrawText(text, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    if (old)
        dc.SelectObject(old);
    return r.Height();
}

// Every line ends in a carriage return and line feed, as the edit shows it.
CString edit_lines(const CString& message)
{
    CString out;
    const int n = message.GetLength();
    for (int i = 0; i < n; ++i) {
        const wchar_t c = message[i];
        // The return of an existing pair is dropped because the line feed adds both characters:
        // "a\r\nb\nc" becomes "a\r\nb\r\nc". A lone carriage return is kept.
        if (c == L'\r' && i + 1 < n && message[i + 1] == L'\n')
            continue;
        if (c == L'\n')
            out += L"\r\n";
        else
            out += c;
    }
    return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CPrompt, CXGDialog)

BEGIN_MESSAGE_MAP(CPrompt, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_XG_CHECK, OnCheckClicked)
ON_EN_KILLFOCUS(IDC_PROMPT_INPUT, OnInputKillFocus)
ON_COMMAND(IDC_XG_EXTRA, OnExtraButton)
END_MESSAGE_MAP()

CPrompt::CPrompt(const CString& title, int sound) : CXGDialog(IDD_PROMPT, nullptr), m_nSound(sound)
{
    SetTitle(title);
}

CPrompt::~CPrompt() = default;

void CPrompt::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROMPT_INPUT, m_input);
    DDX_Control(pDX, IDC_XG_CHECK, m_checkBox);
    DDX_Control(pDX, IDC_PROMPT_LONG_MESSAGE, m_longMessage);
    DDX_Control(pDX, IDC_PROMPT_MESSAGE, m_messageText);
    DDX_Text(pDX, IDC_PROMPT_MESSAGE, m_strMessage);
    DDX_Check(pDX, IDC_XG_CHECK, m_nCheck);
    DDX_Text(pDX, IDC_PROMPT_LONG_MESSAGE, m_strShownMessage);
    DDX_Text(pDX, IDC_PROMPT_INPUT, m_strInput);
}

INT_PTR CPrompt::DoModal() { return CXGDialog::DoModal(); }

int CPrompt::RunPrompt()
{
    const INT_PTR result = DoModal();
    // Cancel becomes 0 so that callers can test the answer as a truth value; OK stays 1 and the
    // extra button gives IDC_XG_EXTRA.
    return result == IDCANCEL ? 0 : static_cast<int>(result);
}

int CPrompt::DoPrompt(const CString& message, int defaultOk, const CString& checkCaption)
{
    m_strMessage = message;
    m_strCheckCaption = checkCaption;
    // Only an exact 0 makes Cancel the default; any other value leaves it with OK.
    m_bDefaultCancel = defaultOk == 0 ? 1 : 0;
    if (!checkCaption.IsEmpty())
        m_nMode |= kModeCheck;
    return RunPrompt();
}

int CPrompt::ShowPrompt(const CString& message, int defaultOk, const CString& checkCaption)
{
    return DoPrompt(message, defaultOk, checkCaption);
}

int CPrompt::AskYesNo(const CString& message, int defaultOk, const CString& checkCaption, const wchar_t* okCaption,
                      const wchar_t* cancelCaption)
{
    SetButtonLayout(1);
    SetOkButton(okCaption ? CString(okCaption) : CString(CLoadStr(24061)), 594, 628);
    SetCancelButton(cancelCaption ? CString(cancelCaption) : CString(CLoadStr(24062)), 595, 3153);
    return DoPrompt(message, defaultOk, checkCaption);
}

// OK gets the focus here whatever the second argument says.
int CPrompt::AskOkCancel(const CString& message, int, const CString& checkCaption)
{
    SetButtonLayout(1);
    SetOkButton(CLoadStr(24064), 594, 628);
    return DoPrompt(message, 1, checkCaption);
}

int CPrompt::AskThreeWay(const CString& message, int defaultOk, const CString& checkCaption)
{
    SetButtonLayout(3);
    return DoPrompt(message, defaultOk, checkCaption);
}

// Layout 2 has the Cancel button alone, so OnInitDialog gives it the focus even though 1 is passed
// as the default. The result carries no choice and is dropped.
void CPrompt::ShowMessage(const CString& message, const CString& checkCaption, const wchar_t* buttonCaption,
                          int image, int disabledImage)
{
    SetButtonLayout(2);
    SetCancelButton(buttonCaption ? CString(buttonCaption) : GetDefaultText1(), image, disabledImage);
    DoPrompt(message, 1, checkCaption);
}

void CPrompt::ShowNotice(const CString& message, const CString& checkCaption, const wchar_t* buttonCaption,
                         int image, int disabledImage)
{
    SetButtonLayout(2);
    SetCancelButton(buttonCaption ? CString(buttonCaption) : CString(CLoadStr(24064)), image, disabledImage);
    DoPrompt(message, 0, checkCaption);
}

// A maxLength of 0 or less sets no limit. The text typed is left in m_strInput.
int CPrompt::AskText(const CString& message, const CString& initial, int maxLength)
{
    m_nMode |= kModeInput;
    m_strInput = initial;
    m_nMaxInput = std::max(maxLength, 0);
    return DoPrompt(message, 0, CString());
}

BOOL CPrompt::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    // This has to come before UpdateData, which copies m_strShownMessage into the long message
    // field.
    m_strShownMessage = edit_lines(m_strMessage);
    // The controls are bound before they are arranged.
    UpdateData(FALSE);

    // Both message fields start hidden; the first paint shows the one that suits the text's
    // length.
    m_messageText.ShowWindow(SW_HIDE);
    m_longMessage.ShowWindow(SW_HIDE);
    m_longMessage.SetReadOnly(TRUE);

    m_checkBox.ShowWindow(SW_HIDE);
    m_checkBox.SetWindowText(m_strCheckCaption);

    m_input.ShowWindow(SW_HIDE);
    m_input.SetWindowText(m_strInput);
    m_input.Init(EDITEX_KEYPAD, this);
    if (m_nMaxInput > 0)
        m_input.LimitText(m_nMaxInput);

    if (m_nMode & kModeInput) {
        m_input.SetFocus();
        // Selects the whole initial text, so that typing replaces it.
        m_input.SetSel(0, -1);
    } else if ((m_bDefaultCancel == 1 || GetButtonLayout() == 2) && GetCancelButton()) {
        GetCancelButton()->SetFocus();
    } else if (GetOkButton()) {
        GetOkButton()->SetFocus();
    }

    KVGetApp()->playSound(m_nSound);
    m_bLayoutDirty = 1;
    // FALSE tells Windows that the focus is already set; TRUE would move it to the first control
    // in the tab order.
    return FALSE;
}

void CPrompt::OnPaint()
{
    // The paint context is made even when there is nothing to arrange, because it validates the
    // window; without it the paint message would keep coming back.
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_hWnd)
        return;
    CRect f;
    GetClientRect(&f);
    LayoutFrame(f);
    const int w = f.Width() - sx(10);
    const int x = f.left + sx(5);
    const int y = f.top + sy(5);
    const int H = f.bottom - f.top;

    int messageTop = y;
    int messageHeight = H - sy(10);
    if (m_nMode & kModeCheck) {
        // The check box takes its wrapped caption plus 10 and the message the rest. Unscaled, with
        // H = 200 and a caption 20 high, box is 30 and the message 160, so the check box runs from
        // y = 165 to 195 and leaves a margin of 5.
        const int c = wrapped_height(&m_checkBox, m_strCheckCaption, w - sx(25));
        const int box = c + sy(10);
        messageHeight = H - sy(10) - box;
        m_checkBox.MoveWindow(x, y + messageHeight, w, box);
        m_checkBox.ShowWindow(SW_SHOW);
    } else if (m_nMode & kModeInput) {
        const int t = wrapped_height(&m_messageText, m_strMessage, w - sx(25));
        // The message takes at most a third of the height and always ends at y + H / 3, with the
        // input field directly below. Unscaled, with H = 300 and text 30 high, it is 50 high and
        // starts at y + 50, and the input field at y + 100.
        messageHeight = std::min(H / 3, sy(t) + sy(20));
        messageTop = y + H / 3 - messageHeight;
        CRect inputRect;
        m_input.GetWindowRect(&inputRect);
        m_input.MoveWindow(x, messageTop + messageHeight, w, inputRect.Height());
        m_input.ShowWindow(SW_SHOW);
        if (m_nMaxInput > 0)
            m_input.LimitText(m_nMaxInput);
    }
    m_messageText.MoveWindow(x, messageTop, w, messageHeight);
    m_longMessage.MoveWindow(x, messageTop, w, messageHeight);

    // A message longer than its field scrolls in the read-only edit, from its
    // first line; the input field needs the space, so it never scrolls there.
    const int needed = wrapped_height(&m_longMessage, m_strShownMessage, w - sx(4));
    if (needed > messageHeight && !(m_nMode & kModeInput)) {
        m_longMessage.SetSel(0, 0);
        m_longMessage.ShowWindow(SW_SHOW);
        m_messageText.ShowWindow(SW_HIDE);
    } else {
        m_messageText.ShowWindow(SW_SHOW);
        m_longMessage.ShowWindow(SW_HIDE);
    }
    // Later paints skip the arrangement until the flag is set again.
    m_bLayoutDirty = 0;
}

void CPrompt::OnCheckClicked() { UpdateData(TRUE); }

// Leaving the field stores its text, so a click on a button finds m_strInput up to date.
void CPrompt::OnInputKillFocus() { UpdateData(TRUE); }

void CPrompt::OnExtraButton()
{
    // EndDialog closes without a data exchange, so the check mark and the input have to be fetched
    // first.
    UpdateData(TRUE);
    EndDialog(IDC_XG_EXTRA);
}

BOOL CPrompt::PreTranslateMessage(MSG* pMsg)
{
    // Return in a text prompt means OK even when another control has the focus. It's caught before
    // dispatch, and TRUE keeps it from being handled a second time.
    if ((m_nMode & kModeInput) && pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CXGDialog::OnOK();
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void TellSurveyor(const CString& title, const CString& text)
{
    // A modal dialog would wait for an answer while the session is closing, so the text goes to
    // the error stream instead.
    if (kv::ui::session_ending()) {
        std::fprintf(stderr, "%s: %s\n", title.ToUtf8().c_str(), text.ToUtf8().c_str());
        return;
    }
    CPrompt prompt(title, 4);
    prompt.ShowMessage(text);
}
