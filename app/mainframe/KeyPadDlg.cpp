#include "app/mainframe/KeyPadDlg.h"

#include "framework/CDC.h"
#include "framework/DDX.h"
#include "framework/winctrl.h"
#include "framework/winuser.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/CMemDC2.h"
#include "ui/WindowFont.h"

namespace {

constexpr COLORREF kKeyColour = 6539263;  // red 255, green 200, blue 99
constexpr int kClickSound = 1;
constexpr UINT kShiftCaption = 15037;

const CHiDpi* dpi() { return KVGetApp()->GetHiDpi(); }

// clang-format off
const CKeyPadDlg::Key kKeys[CKeyPadDlg::kKeyCount] = {
    {L'A', L'a', {5, 50, 34, 22}, {1, 51, 45, 21}},     {L'B', L'b', {44, 50, 34, 22}, {49, 51, 45, 21}},
    {L'C', L'c', {83, 50, 34, 22}, {97, 51, 45, 21}},   {L'D', L'd', {122, 50, 34, 22}, {145, 51, 45, 21}},
    {L'E', L'e', {161, 50, 34, 22}, {193, 51, 45, 21}}, {L'F', L'f', {5, 77, 34, 22}, {1, 75, 45, 21}},
    {L'G', L'g', {44, 77, 34, 22}, {49, 75, 45, 21}},   {L'H', L'h', {83, 77, 34, 22}, {97, 75, 45, 21}},
    {L'I', L'i', {122, 77, 34, 22}, {145, 75, 45, 21}}, {L'J', L'j', {161, 77, 34, 22}, {193, 75, 45, 21}},
    {L'K', L'k', {5, 104, 34, 22}, {1, 99, 45, 21}},    {L'L', L'l', {44, 104, 34, 22}, {49, 99, 45, 21}},
    {L'M', L'm', {83, 104, 34, 22}, {97, 99, 45, 21}},  {L'N', L'n', {122, 104, 34, 22}, {145, 99, 45, 21}},
    {L'O', L'o', {161, 104, 34, 22}, {193, 99, 45, 21}},{L'P', L'p', {5, 131, 34, 22}, {1, 123, 45, 21}},
    {L'Q', L'q', {44, 131, 34, 22}, {49, 123, 45, 21}}, {L'R', L'r', {83, 131, 34, 22}, {97, 123, 45, 21}},
    {L'S', L's', {122, 131, 34, 22}, {145, 123, 45, 21}},{L'T', L't', {161, 131, 34, 22}, {193, 123, 45, 21}},
    {L'U', L'u', {5, 158, 34, 22}, {1, 147, 45, 21}},   {L'V', L'v', {44, 158, 34, 22}, {49, 147, 45, 21}},
    {L'W', L'w', {83, 158, 34, 22}, {97, 147, 45, 21}}, {L'X', L'x', {122, 158, 34, 22}, {145, 147, 45, 21}},
    {L'Y', L'y', {161, 158, 34, 22}, {193, 147, 45, 21}},{L'Z', L'z', {5, 185, 34, 22}, {1, 171, 45, 21}},
    {L'1', L'!', {200, 104, 34, 22}, {1, 243, 45, 21}}, {L'2', L'[', {239, 104, 34, 22}, {49, 243, 45, 21}},
    {L'3', L']', {278, 104, 34, 22}, {97, 243, 45, 21}},{L'4', L'$', {200, 77, 34, 22}, {1, 219, 45, 21}},
    {L'5', L'(', {239, 77, 34, 22}, {49, 219, 45, 21}}, {L'6', L')', {278, 77, 34, 22}, {97, 219, 45, 21}},
    {L'7', L'&', {200, 50, 34, 22}, {1, 195, 45, 21}},  {L'8', L'%', {239, 50, 34, 22}, {49, 195, 45, 21}},
    {L'9', L'^', {278, 50, 34, 22}, {97, 195, 45, 21}}, {L'0', L'@', {200, 131, 34, 22}, {1, 267, 45, 21}},
    {L'.', L'>', {239, 131, 34, 22}, {49, 267, 45, 21}},{L',', L'<', {278, 131, 34, 22}, {97, 267, 45, 21}},
    {L'-', L'_', {200, 158, 34, 22}, {145, 195, 45, 21}},{L'+', L';', {239, 158, 34, 22}, {193, 195, 45, 21}},
    {L'/', L'\\', {278, 158, 34, 22}, {145, 219, 45, 21}},{L' ', L' ', {44, 185, 34, 22}, {49, 171, 45, 21}},
    {L'*', L'{', {83, 185, 34, 22}, {145, 243, 45, 21}},{L'#', L'}', {122, 185, 34, 22}, {193, 243, 45, 21}},
    {L'?', L'|', {161, 185, 34, 22}, {145, 267, 45, 21}},{L'=', L':', {200, 185, 34, 22}, {193, 219, 45, 21}},
    {L'\'', L'~', {239, 185, 34, 22}, {193, 267, 45, 21}},{L'"', L'`', {278, 185, 34, 22}, {193, 291, 45, 21}},
};
// clang-format on

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The character a hardware key types, 0 for a key that types none.
wchar_t key_char(UINT vk)
{
    if (vk >= '0' && vk <= '9')
        return static_cast<wchar_t>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<wchar_t>(L'0' + (vk - VK_NUMPAD0));
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<wchar_t>(vk);
    if (vk == VK_SPACE)
        return L' ';
    if ((vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDF) || (vk >= VK_MULTIPLY && vk <= VK_DIVIDE))
        return L'?';
    return 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CKeyPadDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CKeyPadDlg, CXGDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
ON_COMMAND(IDC_KEYPAD_OK, OnKeyOk)
ON_COMMAND(IDC_KEYPAD_CANCEL, OnKeyCancel)
ON_COMMAND(IDC_KEYPAD_CALCULATOR, OnKeyCalculator)
ON_COMMAND(IDC_KEYPAD_SHIFT, OnKeyShift)
ON_COMMAND(IDC_KEYPAD_BACKSPACE, OnKeyBackspace)
END_MESSAGE_MAP()

const CKeyPadDlg::Key* CKeyPadDlg::GetKeys() { return kKeys; }

CKeyPadDlg::CKeyPadDlg(CWnd* pParent) : CXGDialog(IDD_KEYPAD, pParent)
{
    CKVBaseApp* app = KVGetApp();
    m_bLandscapeKeys = !app || app->IsLandscape() ? 1 : 0;
    // Until the first layout, where the key table puts the picture.
    m_keys.Place(AppScaleX(kTableOrigin.x), AppScaleY(kTableOrigin.y));
}

CKeyPadDlg::~CKeyPadDlg()
{
    for (CBtn** b : {&m_pOk, &m_pShift, &m_pCancel, &m_pBackspace, &m_pCalculator}) {
        if (*b && (*b)->m_hWnd)
            (*b)->DestroyWindow();
        delete *b;
        *b = nullptr;
    }
    delete m_pFont;
}

void CKeyPadDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_KEYPAD_EDIT, m_edit);
    DDX_Text(pDX, IDC_KEYPAD_EDIT, m_strText);
}

int CKeyPadDlg::Run(const CString& text, int digitsOnly, int selStart, int selEnd, int password)
{
    m_strText = text;
    m_bDigitsOnly = digitsOnly ? 1 : 0;
    m_nSelStart = selStart;
    m_nSelEnd = selEnd;
    m_bPassword = password ? 1 : 0;
    const bool landscape = KVGetApp()->IsLandscape() != 0;
    m_nPictureFirst = landscape ? 2872 : 2876;
    m_nPictureSecond = landscape ? 2873 : 2877;
    m_bLandscapeKeys = landscape ? 1 : 0;
    return static_cast<int>(DoModal());
}

BOOL CKeyPadDlg::OnInitDialog()
{
    if (!m_pFont) {
        m_pFont = new CFont;
        m_pFont->CreatePointFont(dpi()->ScaleY(110), L"Calabri");
    }
    SetTitle(CLoadStr(15035));
    SetButtonLayout(0);
    m_bShowKeyboardImage = 0;
    m_bShowCalculatorImage = 0;
    SetHelpFile(L"Keypad.htm");
    CXGDialog::OnInitDialog();
    UpdateData(FALSE);

    struct Spec {
        CBtn** button;
        UINT id;
    };
    const Spec specs[] = {{&m_pOk, IDC_KEYPAD_OK},
                          {&m_pShift, IDC_KEYPAD_SHIFT},
                          {&m_pCancel, IDC_KEYPAD_CANCEL},
                          {&m_pBackspace, IDC_KEYPAD_BACKSPACE},
                          {&m_pCalculator, IDC_KEYPAD_CALCULATOR}};
    for (const Spec& s : specs) {
        if (*s.button) {
            if ((*s.button)->m_hWnd)
                (*s.button)->DestroyWindow();
            delete *s.button;
        }
        auto* b = new CBtn;
        CRect empty(0, 0, 0, 0);
        const int check = s.id == static_cast<UINT>(IDC_KEYPAD_SHIFT) ? 1 : 0;
        if (!b->AddButton(this, s.id, 0, empty, 0, CString(), check, 32, 1)) {
            delete b;
            *s.button = nullptr;
            continue;
        }
        b->SetWindowText(CString());
        b->SetColor(CCeButtonST::BTNST_COLOR_BK_OUT, kKeyColour, FALSE);
        b->SetColor(CCeButtonST::BTNST_COLOR_BK_FOCUS, kKeyColour, FALSE);
        *s.button = b;
    }
    if (m_pShift)
        m_pShift->SetCheck(0, FALSE);
    if (m_pBackspace) {
        m_pBackspace->SetIcon(3097, CSize(24, 15));
        m_pBackspace->SetAlign(CCeButtonST::ST_ALIGN_OVERLAP, FALSE);
    }
    // Keys that are solid colour with no caption cannot be told apart: each
    // says what it does.
    if (m_pOk)
        m_pOk->SetWindowText(GetDefaultText1());
    if (m_pCancel)
        m_pCancel->SetWindowText(GetDefaultText2());
    if (m_pShift)
        m_pShift->SetWindowText(CLoadStr(kShiftCaption));
    if (m_pCalculator)
        m_pCalculator->SetWindowText(CLoadStr(15036));
    const HFONT font = static_cast<HFONT>(m_pFont->GetSafeHandle());
    for (CWnd* w : {static_cast<CWnd*>(m_pOk), static_cast<CWnd*>(m_pCancel), static_cast<CWnd*>(m_pCalculator),
                    static_cast<CWnd*>(m_pShift), static_cast<CWnd*>(&m_edit)})
        if (w && font)
            kv::nvui::SetWindowFont(w, font, FALSE);

    m_nPicture = m_nPictureFirst;
    m_nShift = 0;
    Invalidate();
    if (m_bPassword)
        m_edit.SendMessage(EM_SETPASSWORDCHAR, L'*', 0);
    m_edit.SetFocus();
    m_edit.SetSel(m_nSelStart, m_nSelEnd);
    m_bLayoutDirty = 1;
    return FALSE;
}

void CKeyPadDlg::LayoutKeys()
{
    CRect f;
    GetClientRect(&f);
    LayoutFrame(f);
    f.top += 1;
    const int L = f.left;
    const int T = f.top;
    const int W = f.Width();
    const int H = f.Height();
    auto place = [](CWnd* w, int x, int y, int cx, int cy) {
        if (w && w->m_hWnd)
            w->MoveWindow(x, y, cx, cy);
    };
    if (KVGetApp()->IsLandscape()) {
        const int g = dpi()->ScaleX(4);
        const int r = dpi()->ScaleY(23);
        const int k = dpi()->ScaleX(35);
        const int x0 = L + g / 2 + (W - 8 * g - 8 * k) / 2;
        const int y0 = T + g / 2 + (H - 8 * g - 8 * r) / 2;
        place(&m_edit, x0, y0, 5 * k + 4 * g, r);
        place(m_pBackspace, x0 + 5 * k + 5 * g, y0, k, r);
        place(m_pShift, x0 + 6 * k + 6 * g, y0, g + 2 * k, r);
        const int yb = y0 + 7 * r + 7 * g;
        place(m_pOk, x0, yb, 3 * k + 2 * g, r);
        place(m_pCalculator, x0 + 3 * (g + k), yb, g + 2 * k, r);
        place(m_pCancel, x0 + 5 * (g + k), yb, 3 * k + 2 * g, r);
        // The picture's first key cell (the edit line's row) on the grid's
        // first cell, so its keys stand on the cells between the controls.
        m_keys.PlaceAnchor(CPoint(x0, y0), CPoint(5, 3));
    } else {
        const int g = dpi()->ScaleX(2);
        const int r = dpi()->ScaleY(22);
        const int k = dpi()->ScaleX(46);
        const int x0 = L + (W - 5 * k - 5 * g) / 2 + g / 2;
        const int y0 = T + 3 * g;
        place(&m_edit, x0, y0, 4 * g + 5 * k, r);
        const int ys = y0 + 6 * (r + g);
        place(m_pBackspace, x0 + 2 * k + 2 * g, ys, k, r);
        place(m_pShift, x0 + 3 * k + 3 * g, ys, g + 2 * k, r);
        const int yb = y0 + 11 * (g + r);
        place(m_pOk, x0, yb, g + 2 * k, r);
        place(m_pCalculator, x0 + 2 * (g + k), yb, k, r);
        place(m_pCancel, x0 + 3 * k + 3 * g, yb, k, r);
        m_keys.PlaceAnchor(CPoint(x0, y0), CPoint(1, 7));
    }
    m_bLayoutDirty = 0;
}

void CKeyPadDlg::OnPaint()
{
    CPaintDC dc(this);
    if (m_bLayoutDirty && m_hWnd)
        LayoutKeys();
    CRect client;
    GetClientRect(&client);
    CMemDC2 mem(&dc, &client);
    mem.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    m_keys.Draw(mem, m_nPicture);
}

BOOL CKeyPadDlg::OnEraseBkgnd(CDC*) { return FALSE; }

int CKeyPadDlg::KeyAt(int x, int y) const
{
    for (int i = 0; i < kKeyCount; ++i)
        if (m_keys.Hit(m_bLandscapeKeys ? kKeys[i].landscape : kKeys[i].portrait, CPoint(x, y)))
            return i;
    return -1;
}

CRect CKeyPadDlg::GetKeyRect(int i) const
{
    if (i < 0 || i >= kKeyCount)
        return CRect();
    return m_keys.KeyRect(m_bLandscapeKeys ? kKeys[i].landscape : kKeys[i].portrait);
}

void CKeyPadDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int key = KeyAt(point.x, point.y);
    if (key >= 0) {
        KVGetApp()->playSound(kClickSound);
        InsertChar(m_nShift ? kKeys[key].second : kKeys[key].first);
    }
    CXGDialog::OnLButtonDown(nFlags, point);
}

void CKeyPadDlg::InsertChar(wchar_t c)
{
    if (m_bDigitsOnly && !is_digit(c))
        return;
    m_edit.GetWindowText(m_strText);
    int start = 0, end = 0;
    m_edit.GetSel(start, end);
    const int length = m_strText.GetLength();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    if (start < end)
        m_strText.Delete(start, end - start);
    m_strText.Insert(start, c);
    m_edit.SetWindowText(m_strText);
    m_edit.SetSel(start + 1, start + 1);
    m_edit.SetFocus();
}

void CKeyPadDlg::OnKeyBackspace()
{
    m_edit.GetWindowText(m_strText);
    int start = 0, end = 0;
    m_edit.GetSel(start, end);
    const int length = m_strText.GetLength();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    int caret = start;
    if (start < end) {
        m_strText.Delete(start, end - start);
    } else if (start > 0) {
        // At the start of the text there is nothing before the caret to remove.
        m_strText.Delete(start - 1, 1);
        caret = start - 1;
    }
    m_edit.SetWindowText(m_strText);
    m_edit.SetSel(caret, caret);
    m_edit.SetFocus();
}

void CKeyPadDlg::OnKeyShift()
{
    m_nShift = m_nShift ? 0 : 1;
    m_nPicture = m_nShift ? m_nPictureSecond : m_nPictureFirst;
    if (m_pShift)
        m_pShift->SetCheck(m_nShift, TRUE);
    Invalidate();
    m_edit.SetFocus();
}

void CKeyPadDlg::OnKeyCalculator()
{
    m_edit.GetWindowText(m_strText);
    const CString result = KVGetApp()->Calculator(m_strText, 1);
    if (result.IsEmpty()) {
        CXGDialog::OnCancel();
        return;
    }
    m_strText = result;
    m_edit.SetWindowText(m_strText);
    CXGDialog::OnOK();
}

void CKeyPadDlg::OnKeyOk() { CXGDialog::OnOK(); }

void CKeyPadDlg::OnKeyCancel() { CXGDialog::OnCancel(); }

BOOL CKeyPadDlg::PreTranslateMessage(MSG* pMsg)
{
    if (m_bDigitsOnly && pMsg && pMsg->message == WM_KEYDOWN) {
        const wchar_t c = key_char(static_cast<UINT>(pMsg->wParam));
        if (c != 0 && !is_digit(c))
            return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}
