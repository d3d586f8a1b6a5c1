/*
 * Shows a read-only text in a modal dialog, with an optional check box below it. ShowText stores
 * the content and runs the dialog, OnInitDialog fills the controls, and the first OnPaint arranges
 * them once the client size is known.
 */
#include "app/mainframe/TextDlg.h"

#include <algorithm>

#include "framework/CDC.h"
#include "framework/DDX.h"
#include "framework/winuser.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/WindowFont.h"

namespace {

const CHiDpi* dpi() { return KVGetApp()->GetHiDpi(); }
int sx(int n) { return dpi()->ScaleX(n); }
int sy(int n) { return dpi()->ScaleY(n); }

// Read when the dialog object is constructed, so a later change of the font setting does not
// affect an existing one.
UINT text_template() { return KVGetApp()->GetFontLarge() ? IDD_TEXT_LARGE : IDD_TEXT; }

}  // namespace

IMPLEMENT_DYNAMIC(CTextDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CTextDlg, CXGDialog)
ON_COMMAND(IDC_XG_EXTRA, OnExtra)
ON_EN_SETFOCUS(IDC_TEXT_FIELD, OnTextFocus)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTextDlg::CTextDlg(CWnd* pParent) : CXGDialog(text_template(), pParent) {}

CTextDlg::~CTextDlg() = default;

void CTextDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEXT_FIELD, m_textField);
    DDX_Control(pDX, IDC_TEXT_CHECK, m_checkBox);
    DDX_Text(pDX, IDC_TEXT_FIELD, m_strText);
    DDX_Check(pDX, IDC_TEXT_CHECK, m_nCheckState);
}

// The members are set before DoModal because OnInitDialog and OnPaint read them while it runs. An
// empty caption means no check box. The result is the id that closed the dialog, IDC_XG_EXTRA for
// the extra button.
int CTextDlg::ShowText(const CString& title, const CString& text, int twoButtons, const CString& checkCaption)
{
    SetTitle(title);
    m_strText = text;
    m_bTwoButtons = twoButtons;
    m_strCheckCaption = checkCaption;
    m_bCheckWanted = checkCaption.IsEmpty() ? 0 : 1;
    return static_cast<int>(DoModal());
}

BOOL CTextDlg::OnInitDialog()
{
    if (!m_bTwoButtons) {
        SetButtonLayout(2);
        SetCancelButton(GetDefaultText3());
    }
    CXGDialog::OnInitDialog();
    // The whole text is shown: an edit's typing limit would cut it short.
    m_textField.SetLimitText(0);
    UpdateData(FALSE);
    m_textField.SetFontName(L"Courier New");
    m_textField.SetSel(-1, 0);
    m_textField.SetReadOnly(1);
    // Makes the next WM_PAINT arrange the controls; OnPaint clears it again, so later paints leave
    // them alone.
    m_bLayoutDirty = 1;
    return TRUE;
}

void CTextDlg::OnTextFocus()
{
    // The caret never rests in the text: the closing button takes the focus.
    m_textField.SetSel(-1, 0);
    if (CBtn* cancel = GetCancelButton())
        if (cancel->m_hWnd)
            cancel->SetFocus();
}

void CTextDlg::OnExtra()
{
    // Copies the check state into m_nCheckState while the controls still exist.
    UpdateData(TRUE);
    EndDialog(IDC_XG_EXTRA);
}

void CTextDlg::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_hWnd)
        return;
    CRect f;
    GetClientRect(&f);
    LayoutFrame(f);
    const int W = f.Width();
    const int H = f.Height();
    if (m_bCheckWanted) {
        const int w = W - sx(10);
        int c = 0;
        {
            CClientDC measure(&m_checkBox);
            HFONT font = kv::nvui::GetWindowFont(&m_checkBox);
            // A new DC starts with the system font, so the check box's own font is selected to get
            // its real line breaks, and the old one is put back before the DC goes.
            HGDIOBJ old = font ? measure.SelectObject(static_cast<HGDIOBJ>(font)) : nullptr;
            CRect r(0, 0, std::max(w - sx(25), 1), 0);
            // DT_CALCRECT draws nothing and only sets the rectangle's height. A caption wrapping
            // to 32 units gives k = 40 at scale 1, and the text field gives up that much height.
            measure.DrawText(m_strCheckCaption, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            if (old)
                measure.SelectObject(old);
            c = r.Height();
        }
        const int k = c + sy(8);
        m_textField.MoveWindow(f.left + sx(1), f.top + sy(1), W - sx(2), H - sy(3) - k);
        m_checkBox.MoveWindow(f.left + sx(10), f.bottom - sy(20), w, k);
        m_checkBox.SetWindowText(m_strCheckCaption);
        m_checkBox.ShowWindow(SW_SHOW);
    } else {
        m_textField.MoveWindow(f.left + sx(1), f.top + sy(1), W - sx(2), H - sy(2));
        m_checkBox.ShowWindow(SW_HIDE);
    }
    m_bLayoutDirty = 0;
}
