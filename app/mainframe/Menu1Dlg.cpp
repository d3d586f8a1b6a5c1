/*
 * Runs a modal menu whose items are large buttons on a child page. The caller fills the menu with
 * AddItem and calls ShowMenu; OnInitDialog creates the page, the menu's first paint sizes and
 * shows it, and the page's own first paint creates and places the buttons. A click or a number key
 * ends in SelectItem, which records the index, deletes the page and closes the dialog with 8. The
 * page reads captions, images and colours from the menu, so the menu must outlive it.
 */
#include "app/mainframe/Menu1Dlg.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "core/timeapi.h"
#include "framework/CDC.h"
#include "framework/DDX.h"
#include "framework/winctrl.h"
#include "framework/winuser.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"
#include "ui/InputPanel.h"

namespace {

constexpr int kMaxNumberKeys = 12;
constexpr UINT kFirstKeySymbol = 2560;
constexpr DWORD kTrackInterval = 121;  // milliseconds between thumb-tracking steps
constexpr int kItemImage = 32;         // design pixels

const CHiDpi* dpi() { return KVGetApp()->GetHiDpi(); }

}  // namespace

// ---------------------------------------------------------------- page

IMPLEMENT_DYNAMIC(CMenu2Dlg, CDialog)

BEGIN_MESSAGE_MAP(CMenu2Dlg, CDialog)
ON_WM_PAINT()
ON_MESSAGE(WM_VSCROLL, OnVScroll)
END_MESSAGE_MAP()

CMenu2Dlg::CMenu2Dlg(CMenu1Dlg* menu) : m_pMenu(menu)
{
    // Portrait rows are taller than landscape ones, and the large font adds 10 design pixels: 40
    // becomes 50, 35 becomes 45.
    CKVBaseApp* app = KVGetApp();
    m_nRowHeight = dpi()->ScaleY(app->IsLandscape() ? 35 : 40);
    if (app->GetFontLarge() == 1)
        m_nRowHeight += dpi()->ScaleY(10);
    m_nLastTrack = ::GetTickCount();
    Create(IDD_MENU2, menu);
}

CMenu2Dlg::~CMenu2Dlg()
{
    for (CBtn*& b : m_pButtons) {
        if (b && b->m_hWnd)
            b->DestroyWindow();
        delete b;
        b = nullptr;
    }
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMenu2Dlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CMenu2Dlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // m_scroll stays without a window when the template has no scroll bar; Layout and OnVScroll
    // test m_hWnd for that.
    if (GetDlgItem(IDC_MENU_SCROLL))
        DDX_Control(pDX, IDC_MENU_SCROLL, m_scroll);
}

// Each row takes its height plus a one-pixel gap, with one more pixel at the edge: nine items at
// row height 40 need 9 * 41 + 1 = 370 pixels.
bool CMenu2Dlg::OneColumn(int height) const
{
    const int n = m_pMenu->GetItemCount();
    return height >= n * (m_nRowHeight + 1) + 1;
}

// Buttons are numbered row by row, left then right, so column-major order needs a translation:
// with nine items the left column holds five, button 2 shows item 1 and button 3 shows item 1 + 5
// = 6. CreateButtons and OnCommand must get the same answer, so the page height may not cross the
// one-column limit between them.
int CMenu2Dlg::MapIndex(int i) const
{
    if (!m_pMenu->m_bColumnMajor || !m_hWnd)
        return i;
    CRect r;
    GetClientRect(&r);
    if (OneColumn(r.Height()))
        return i;
    const int n = m_pMenu->GetItemCount();
    return (i % 2 == 0) ? i / 2 : i / 2 + (n + 1) / 2;
}

void CMenu2Dlg::CreateButtons()
{
    const int n = std::min(m_pMenu->GetItemCount(), kMaxButtons);
    for (int i = 0; i < n; ++i) {
        const int k = MapIndex(i);
        auto* button = new CBtn;
        CRect empty(0, 0, 0, 0);
        // The key symbol follows the item, not the button, because PreTranslateMessage takes a
        // number key as an item index.
        const UINT symbol =
            (m_pMenu->m_bNumberKeys && k < kMaxNumberKeys) ? kFirstKeySymbol + static_cast<UINT>(k) : 0;
        if (!button->AddButton(this, static_cast<UINT>(IDC_MENU_FIRST_ITEM + i), symbol, empty, m_pMenu->GetImage(k),
                               CString(), 0, kItemImage, 1)) {
            // The slot stays null, and Layout leaves a gap there instead of moving later buttons
            // up.
            delete button;
            continue;
        }
        button->EnableLargeFont(TRUE);
        button->SetWindowText(m_pMenu->GetCaption(k));
        const UINT colour = m_pMenu->GetColour(k);
        if (colour != static_cast<UINT>(-1))
            button->SetColor(CCeButtonST::BTNST_COLOR_BK_OUT, static_cast<COLORREF>(colour), FALSE);
        m_pButtons[i] = button;
    }
    m_bButtonsCreated = 1;
}

void CMenu2Dlg::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int H = client.Height();
    const int W = client.Width();
    const int n = std::min(m_pMenu->GetItemCount(), kMaxButtons);
    const int r = m_nRowHeight;
    const bool hasScroll = m_scroll.m_hWnd != nullptr;

    if (OneColumn(H)) {
        if (hasScroll)
            m_scroll.ShowWindow(SW_HIDE);
        const int width = static_cast<int>(W * 0.75);
        const int x = client.left + (W - width) / 2;
        // Centres the column: with H 400, nine items and rows of 40, y starts at (400 - 369 + 1) /
        // 2 = 16.
        int y = client.top + (H - n * (r + 1) + 1) / 2;
        for (int i = 0; i < n; ++i) {
            if (m_pButtons[i])
                m_pButtons[i]->MoveWindow(x, y, width, r);
            y += r + 1;
        }
        m_rcScroll = client;
        m_nContentBottom = y;
        m_bLayoutPending = 0;
        return;
    }

    const int rows = (n + 1) / 2;
    int right = client.right;
    int top;
    const bool scrolling = H < rows * (r + 1) + 1;
    if (!scrolling) {
        if (hasScroll)
            m_scroll.ShowWindow(SW_HIDE);
        top = client.top + (H - rows * (r + 1) + 1) / 2;
    } else {
        int s = 0;
        if (hasScroll) {
            CRect sr;
            m_scroll.GetWindowRect(&sr);
            s = sr.Width();
            m_scroll.MoveWindow(right - s - 1, client.top, s, H - 1);
            m_scroll.ShowWindow(SW_SHOW);
        }
        right = right - s - 1;
        top = client.top + 1;
    }
    const int areaW = right - client.left;
    // In an area 240 wide from 0, the left button starts at 1 and is 121 wide, the right one
    // starts at 123 and is 116 wide, which leaves one pixel between them and at both edges.
    const int c = static_cast<int>(areaW * 0.5 + 1.0);
    const int xl = client.left + 1;
    const int xr = client.left + c + 2;
    const int wr = right - xr - 1;
    int y = top;
    for (int i = 0; i < n; ++i) {
        const bool left = (i % 2) == 0;
        if (m_pButtons[i])
            m_pButtons[i]->MoveWindow(left ? xl : xr, y, left ? c : wr, r);
        if (!left)
            y += r + 1;
    }
    // y has not moved past an unpaired last button, so its height is added; after a full row only
    // the gap is taken off.
    m_nContentBottom = (n % 2) ? y + r : y - 1;
    // The button area holds every row, those below the page too: scrolling
    // moves the buttons that are out of sight as well as those in sight.
    m_rcScroll = CRect(client.left, client.top, right, std::max<int>(client.bottom, m_nContentBottom + 1));
    if (scrolling && hasScroll) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        // A scroll bar stops at nMax - nPage + 1: content 205 high on a page of 150 gives nMax 204
        // and a last position of 55, which brings the last row's lower edge to the bottom of the
        // page.
        info.nMax = std::max(m_nContentBottom - client.top, 1) - 1;
        info.nPage = static_cast<UINT>(H);
        info.nPos = 0;
        m_scroll.SetScrollInfo(&info, TRUE);
        m_nScrollPos = 0;
    }
    m_bLayoutPending = 0;
}

// Creation waits for the first paint because MapIndex and Layout need the size that
// CMenu1Dlg::OnPaint gives the page. The buttons must exist before Layout places them.
void CMenu2Dlg::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bButtonsCreated)
        CreateButtons();
    if (m_bLayoutPending)
        Layout();
}

LRESULT CMenu2Dlg::OnVScroll(WPARAM wParam, LPARAM lParam)
{
    if (!m_scroll.m_hWnd || (lParam && reinterpret_cast<HWND>(lParam) != m_scroll.m_hWnd))
        return Default();
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    m_scroll.GetScrollInfo(&info, SIF_ALL);
    int pos = info.nPos;
    const int step = m_nRowHeight + 1;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        pos -= step;
        break;
    case SB_LINEDOWN:
        pos += step;
        break;
    case SB_PAGEUP:
        pos -= static_cast<int>(info.nPage);
        break;
    case SB_PAGEDOWN:
        pos += static_cast<int>(info.nPage);
        break;
    case SB_THUMBTRACK: {
        const DWORD now = ::GetTickCount();
        // Limits the moves while the thumb is dragged; the unsigned subtraction stays right when
        // the tick count wraps. A skipped step keeps the old position, and SB_THUMBPOSITION brings
        // the final one.
        if (now - m_nLastTrack >= kTrackInterval) {
            pos = info.nTrackPos;
            m_nLastTrack = now;
        }
        break;
    }
    case SB_THUMBPOSITION:
        pos = info.nTrackPos;
        break;
    default:
        break;
    }
    m_scroll.SetScrollPos(pos, TRUE);
    // SetScrollPos clamps to the range, so the position is read back before the distance to scroll
    // is worked out.
    pos = m_scroll.GetScrollPos();
    if (pos != m_nScrollPos) {
        CRect page;
        GetClientRect(&page);
        ScrollWindow(0, m_nScrollPos - pos, &m_rcScroll, &page);
        // The scroll rectangle travels with the buttons, so the next step still covers those
        // outside the page.
        m_rcScroll.OffsetRect(0, m_nScrollPos - pos);
        m_nScrollPos = pos;
    }
    return Default();
}

BOOL CMenu2Dlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int i = id - IDC_MENU_FIRST_ITEM;
    // MapIndex runs before SelectItem, which deletes this page; no member may be used after the
    // call.
    if (i >= 0 && i < kMaxButtons && m_pButtons[i]) {
        m_pMenu->SelectItem(MapIndex(i));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CMenu2Dlg::PreTranslateMessage(MSG* pMsg)
{
    if (m_pMenu->m_bNumberKeys && pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_HOTKEY)) {
        // A key beyond the last item is swallowed too: SelectItem ignores the index, yet the
        // message goes no further.
        const int index = CMenu1Dlg::NumberKeyIndex(static_cast<UINT>(pMsg->wParam));
        if (index >= 0) {
            m_pMenu->SelectItem(index);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------- menu

IMPLEMENT_DYNAMIC(CMenu1Dlg, CXGDialog)

BEGIN_MESSAGE_MAP(CMenu1Dlg, CXGDialog)
ON_WM_PAINT()
ON_COMMAND(IDC_XG_EXTRA, OnHome)
END_MESSAGE_MAP()

CMenu1Dlg::CMenu1Dlg(CWnd* pParent) : CXGDialog(IDD_MENU1, pParent) {}

CMenu1Dlg::~CMenu1Dlg() { DestroyPage(); }

int CMenu1Dlg::AddItem(const CString& caption, int command, int image, UINT colour)
{
    // The page has no button for more: an item it cannot show is refused.
    if (static_cast<int>(m_commands.size()) >= CMenu2Dlg::kMaxButtons)
        return -1;
    m_captions.push_back(caption);
    m_commands.push_back(command);
    m_images.push_back(image);
    m_colours.push_back(colour);
    return static_cast<int>(m_commands.size()) - 1;
}

int CMenu1Dlg::AddItem(UINT captionId, int command, int image, UINT colour)
{
    return AddItem(CString(CLoadStr(captionId)), command, image, colour);
}

int CMenu1Dlg::ShowMenu(int showButtons)
{
    m_bShowButtons = showButtons;
    m_nSelected = -1;
    return static_cast<int>(DoModal());
}

int CMenu1Dlg::GetSelectedCommand() const
{
    // The home button's 99 cannot be an item index, since AddItem stops at 50 items.
    if (m_nSelected == 99)
        return 99;
    if (m_nSelected < 0 || m_nSelected >= GetItemCount())
        return -1;
    return m_commands[static_cast<size_t>(m_nSelected)];
}

CString CMenu1Dlg::GetCaption(int index) const
{
    return (index >= 0 && index < GetItemCount()) ? m_captions[static_cast<size_t>(index)] : CString();
}

int CMenu1Dlg::GetImage(int index) const
{
    return (index >= 0 && index < GetItemCount()) ? m_images[static_cast<size_t>(index)] : 0;
}

UINT CMenu1Dlg::GetColour(int index) const
{
    return (index >= 0 && index < GetItemCount()) ? m_colours[static_cast<size_t>(index)] : static_cast<UINT>(-1);
}

int CMenu1Dlg::GetCommand(int index) const
{
    return (index >= 0 && index < GetItemCount()) ? m_commands[static_cast<size_t>(index)] : -1;
}

int CMenu1Dlg::NumberKeyIndex(UINT vk)
{
    // Virtual-key codes of digits and letters equal their upper-case ASCII codes: '1' gives 0, 'B'
    // gives 9 + 1 = 10, and '0' gives -1.
    if (vk >= '1' && vk <= '9')
        return static_cast<int>(vk - '1');
    if (vk >= 'A' && vk <= 'C')
        return 9 + static_cast<int>(vk - 'A');
    return -1;
}

void CMenu1Dlg::DestroyPage()
{
    // The pointer is left null, so a second call, as from the destructor after a choice, does
    // nothing.
    delete m_pPage;
    m_pPage = nullptr;
}

void CMenu1Dlg::SelectItem(int index)
{
    if (index < 0 || index >= GetItemCount() || index >= CMenu2Dlg::kMaxButtons)
        return;
    m_nSelected = index;
    DestroyPage();
    EndDialog(8);
}

void CMenu1Dlg::OnHome()
{
    m_nSelected = 99;
    DestroyPage();
    EndDialog(8);
}

void CMenu1Dlg::OnOK()
{
    DestroyPage();
    CXGDialog::OnOK();
}

void CMenu1Dlg::OnCancel()
{
    DestroyPage();
    CXGDialog::OnCancel();
}

BOOL CMenu1Dlg::OnInitDialog()
{
    if (!m_bShowButtons)
        SetButtonLayout(2);
    CXGDialog::OnInitDialog();
    SIP_SetState(0);
    m_bShowKeyboardImage = 0;
    DestroyPage();
    m_pPage = new CMenu2Dlg(this);
    m_bLayoutDirty = 1;
    return TRUE;
}

void CMenu1Dlg::OnPaint()
{
    CPaintDC dc(this);
    if (m_bLayoutDirty && m_pPage && m_pPage->m_hWnd) {
        CRect r;
        GetClientRect(&r);
        LayoutFrame(r);
        // Leaves 3 pixels left and right, 2 above and 3 below. The page is shown only here, with
        // its size already set.
        m_pPage->SetWindowPos(nullptr, r.left + 3, r.top + 2, r.Width() - 6, r.Height() - 5,
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        m_bLayoutDirty = 0;
    }
}

BOOL CMenu1Dlg::PreTranslateMessage(MSG* pMsg)
{
    if (m_bNumberKeys && pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_HOTKEY)) {
        const int index = NumberKeyIndex(static_cast<UINT>(pMsg->wParam));
        if (index >= 0) {
            SelectItem(index);
            return TRUE;
        }
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}
