#include "app/mainframe/XGDialog.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/SuspendRedraw.h"
#include "core/wcrt.h"
#include "draw/Png.h"
#include "framework/CDC.h"
#include "framework/CDocument.h"
#include "framework/DDX.h"
#include "framework/winuser.h"
#include "os/system.h"
#include "resources/resources.h"
#include "ui/CBtn.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/CLoadStr.h"
#include "ui/InputPanel.h"
#include "ui/ResourceImage.h"
#include "ui/WindowFont.h"

namespace {

constexpr UINT_PTR kBatteryTimer = 1;
constexpr UINT kBatteryPeriod = 10000;  // milliseconds
constexpr int kButtonImage = 32;        // design pixels
// Commands of the key map the dialogs answer.
constexpr int kCmdKeypad = 29;
constexpr int kCmdPositive = 51;
constexpr int kCmdNegative = 52;

const CHiDpi* dpi() { return KVGetApp()->GetHiDpi(); }
int sx(int n) { return dpi()->ScaleX(n); }
int sy(int n) { return dpi()->ScaleY(n); }

CKestrovaApp* kestrova() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

bool is_shortcut(CKeyMapDlg* map, int command, UINT vk) { return map && map->IsShortcut(command, vk) == 1; }

bool load_png(int imageId, kv::draw::PngPicture& picture) { return kv::nvui::LoadResourceImage(imageId, picture); }

bool file_exists(const CString& path)
{
    if (path.IsEmpty())
        return false;
    if (CKestrovaApp* app = kestrova())
        if (CSurveyUtility* util = app->GetSurveyUtility())
            return util->FindFile(path) == 1;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path.ToUtf8()), ec);
}

// A layout is written for the design screen; shown on a wider one, the
// dialog's own controls keep their design places. Drop-downs that reach the
// layout's right margin are widened to keep that margin at the dialog's right
// edge, so that their entries (device names, profiles) show whole. A layout
// that sets its drop-downs in columns side by side (a column ends where
// drop-downs end right before a band that no control crosses) shares the
// extra width among its columns: each column moves right by the shares of
// those before it, and its drop-downs that reach its right end widen by its
// own share.
void widen_drop_downs(CWnd& dialog, const kv::ui::DialogTemplate& layout)
{
    if (!dialog.m_hWnd || layout.items.empty())
        return;
    CRect client;
    dialog.GetClientRect(&client);
    // Only a layout of the screen's own orientation is the design scaled up;
    // another (a portrait layout on a landscape screen) stays as it is.
    if ((layout.cx > layout.cy) != (client.Width() > client.Height()))
        return;
    const int designRight = layout.cx;
    const int extra = client.Width() - designRight;
    if (extra <= 0)
        return;
    // A drop-down ending this close to a column's right end spans to it.
    const int nearEdge = sx(16);
    auto isDropDown = [](const kv::ui::DialogItem& item) {
        return _wcsicmp(item.className.c_str(), L"COMBOBOX") == 0;
    };
    std::vector<int> starts;  // where each column after the first begins
    for (const kv::ui::DialogItem& item : layout.items) {
        const int b = item.x;
        if (b <= 0 || b >= designRight - nearEdge || std::find(starts.begin(), starts.end(), b) != starts.end())
            continue;
        bool crossed = false, afterDropDown = false;
        for (const kv::ui::DialogItem& other : layout.items) {
            crossed = crossed || (other.x < b && other.x + other.cx >= b);
            afterDropDown = afterDropDown || (isDropDown(other) && other.x + other.cx <= b &&
                                              other.x + other.cx >= b - nearEdge);
        }
        if (!crossed && afterDropDown)
            starts.push_back(b);
    }
    std::sort(starts.begin(), starts.end());
    const int columns = static_cast<int>(starts.size()) + 1;
    const int share = extra / columns;
    // The controls as the layout placed them, found before any is moved.
    struct Move {
        CWnd* window;
        int shift, widen;
    };
    auto columnOf = [&](const kv::ui::DialogItem& item) {
        int column = 0;
        while (column < columns - 1 && item.x >= starts[static_cast<size_t>(column)])
            ++column;
        return column;
    };
    // What each control gains: the shares of the columns before its own,
    // and for drop-downs that reach their column's right end (a column ends
    // where the next begins, less the band between them) its own share.
    // Drop-downs set close side by side on such a row (data and stop bits)
    // share it out between them.
    const size_t count = layout.items.size();
    std::vector<int> shifts(count, 0), widens(count, 0);
    for (size_t k = 0; k < count; ++k)
        shifts[k] = share * columnOf(layout.items[k]);
    for (size_t k = 0; k < count; ++k) {
        const kv::ui::DialogItem& item = layout.items[k];
        const int column = columnOf(item);
        const bool last = column == columns - 1;
        const int end = last ? designRight : starts[static_cast<size_t>(column)];
        if (!isDropDown(item) || item.x + item.cx < end - nearEdge)
            continue;
        std::vector<size_t> chain = {k};
        for (bool found = true; found;) {
            found = false;
            const kv::ui::DialogItem& right = layout.items[chain.back()];
            for (size_t j = 0; j < count && !found; ++j) {
                const kv::ui::DialogItem& left = layout.items[j];
                if (!isDropDown(left) || left.y != right.y || left.x + left.cx > right.x ||
                    left.x + left.cx < right.x - nearEdge)
                    continue;
                const bool between = std::any_of(layout.items.begin(), layout.items.end(), [&](const auto& o) {
                    return &o != &left && &o != &right && o.x >= left.x + left.cx && o.x < right.x &&
                           o.y < right.y + right.cy && o.y + o.cy > right.y;
                });
                if (!between) {
                    chain.push_back(j);
                    found = true;
                }
            }
        }
        const int columnShare = last ? extra - share * (columns - 1) : share;
        const int n = static_cast<int>(chain.size());
        // chain runs right to left.
        for (int i = 0; i < n; ++i) {
            widens[chain[static_cast<size_t>(i)]] = columnShare / n;
            shifts[chain[static_cast<size_t>(i)]] += columnShare / n * (n - 1 - i);
        }
    }
    std::vector<Move> moves;
    for (size_t k = 0; k < count; ++k) {
        const kv::ui::DialogItem& item = layout.items[k];
        const int shift = shifts[k], widen = widens[k];
        if (widen == 0 && shift == 0)
            continue;
        // A label without an id is found where the layout put it.
        for (CWnd* child = dialog.GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT)) {
            CRect r;
            child->GetWindowRect(&r);
            dialog.ScreenToClient(&r);
            if (r.left == item.x && r.top == item.y && (item.id <= 0 || child->GetDlgCtrlID() == item.id)) {
                moves.push_back({child, shift, widen});
                break;
            }
        }
    }
    for (const Move& m : moves) {
        CRect r;
        m.window->GetWindowRect(&r);
        dialog.ScreenToClient(&r);
        m.window->SetWindowPos(nullptr, r.left + m.shift, r.top, r.Width() + m.widen, r.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace

// ---------------------------------------------------------------- header

BEGIN_MESSAGE_MAP(CXGHeader, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CXGHeader::CXGHeader() : m_start(RGB(146, 164, 176)), m_end(RGB(255, 255, 255)), m_text(RGB(0, 0, 0))
{
    LOGFONT lf{};
    lf.lfHeight = dpi()->ScaleY2(100);  // tenths of a point
    lf.lfWeight = 700;
    wcsncpy(lf.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    m_font.CreatePointFontIndirect(&lf);
}

CXGHeader::~CXGHeader() = default;

void CXGHeader::SetColours(COLORREF start, COLORREF end, COLORREF text)
{
    m_start = start;
    m_end = end;
    m_text = text;
}

int CXGHeader::BatteryImageFor(int batteryFlag)
{
    switch (batteryFlag) {
    case 1:
        return 2796;
    case 2:
        return 3214;
    case 8:
        return 3216;
    default:
        return 3215;
    }
}

void CXGHeader::SetBatteryState(int batteryFlag)
{
    const int image = BatteryImageFor(batteryFlag);
    if (image == m_batteryImage)
        return;
    m_batteryImage = image;
    if (m_hWnd)
        Invalidate(FALSE);
}

int CXGHeader::HitTest(int x, int y) const
{
    for (int i = 0; i < m_zoneCount; ++i) {
        const CRect& r = m_zones[static_cast<size_t>(i)].rect;
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return m_zones[static_cast<size_t>(i)].bit;
    }
    return 0;
}

CRect CXGHeader::GetZone(int i) const
{
    if (i < 0 || i >= m_zoneCount)
        return CRect(0, 0, 0, 0);
    return m_zones[static_cast<size_t>(i)].rect;
}

void CXGHeader::DrawPngImage(int imageId, CDC* dc, int x, int y, int width, int height, int zone)
{
    CRect rect(x, y, x + width, y + height);
    kv::draw::PngPicture picture;
    if (dc && load_png(imageId, picture))
        dc->DrawPicture(picture.pixels(), &rect);
    if (m_zoneCount < static_cast<int>(m_zones.size())) {
        m_zones[static_cast<size_t>(m_zoneCount)] = Zone{zone, rect};
        ++m_zoneCount;
    }
}

void CXGHeader::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    TRIVERTEX v[2] = {};
    v[0].x = client.left;
    v[0].y = client.top;
    v[0].Red = static_cast<COLOR16>(GetRValue(m_start) << 8);
    v[0].Green = static_cast<COLOR16>(GetGValue(m_start) << 8);
    v[0].Blue = static_cast<COLOR16>(GetBValue(m_start) << 8);
    v[1].x = client.right;
    v[1].y = client.bottom;
    v[1].Red = static_cast<COLOR16>(GetRValue(m_end) << 8);
    v[1].Green = static_cast<COLOR16>(GetGValue(m_end) << 8);
    v[1].Blue = static_cast<COLOR16>(GetBValue(m_end) << 8);
    GRADIENT_RECT mesh{0, 1};
    dc.GradientFill(v, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
    dc.SetBkMode(TRANSPARENT);
    m_zoneCount = 0;

    int x = client.right;
    static const int kOrder[] = {XGH_HELP, XGH_CALCULATOR, XGH_START, XGH_KEYBOARD, XGH_BATTERY};
    for (int bit : kOrder) {
        if (!(m_images & bit))
            continue;
        int image = 0;
        switch (bit) {
        case XGH_HELP:
            image = 570;
            break;
        case XGH_CALCULATOR:
            image = 2781;
            break;
        case XGH_START:
            image = 2784;
            break;
        case XGH_KEYBOARD:
            image = 2782;
            break;
        default:
            image = m_batteryImage;
            break;
        }
        x -= sx(17);
        DrawPngImage(image, &dc, x, sy(2), sx(16), sy(16), bit);
    }

    CString text;
    GetWindowText(text);
    CFont* old = dc.SelectObject(&m_font);
    dc.SetTextColor(m_text);
    CRect textRect(sx(3), sy(1), x - sx(3), 40);
    dc.DrawText(text, &textRect, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    dc.SelectObject(old);
}

// ---------------------------------------------------------------- dialog

IMPLEMENT_DYNAMIC(CXGDialog, CDialog)

BEGIN_MESSAGE_MAP(CXGDialog, CDialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_MESSAGE(WM_USER, OnSetKeypadTarget)
ON_WM_LBUTTONDOWN()
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CXGDialog::CXGDialog(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nTemplate(nIDTemplate), m_pParent(pParent)
{
    m_strOkCaption = CLoadStr(2629);
    m_strCancelCaption = CLoadStr(26291);
    m_strTitle = GetAppTitle();
    m_strDefault[0] = CLoadStr(2629);
    m_strDefault[1] = CLoadStr(26291);
    m_strDefault[2] = CLoadStr(26296);
    m_strDefault[3] = CLoadStr(26297);
}

CXGDialog::~CXGDialog()
{
    // The frame must not keep handing its input to a dialog that is gone.
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        main->ForgetModelessDlg(this);
    if (m_nBatteryTimer && m_hWnd)
        KillTimer(m_nBatteryTimer);
    DeleteButtons();
    delete m_pHeader;
    m_pHeader = nullptr;
}

bool CXGDialog::FileExists(const CString& path) { return file_exists(path); }

CString CXGDialog::GetAppTitle() { return CString(L"Kestrova"); }

UINT CXGDialog::OrientedTemplate(UINT portrait, UINT landscape)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->IsLandscape() ? landscape : portrait;
}

bool CXGDialog::PrepareTemplate()
{
    if (!KVGetApp()->IsHD())
        return true;
    const kv::ui::DialogTemplate* source =
        kv::ui::find_dialog_template(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nTemplate));
    if (!source)
        return false;
    m_denseTemplate = *source;
    m_denseTemplate.fontFace = L"Tahoma";
    m_denseTemplate.pointSize = dpi()->ScaleY2(m_denseTemplate.pointSize);
    // Templates are written in design pixels; on a dense screen the layout
    // grows with its font, so the controls keep their places relative to
    // the header strip and the button row, which are scaled the same way.
    auto scale = [](auto& r) {
        r.x = sx(r.x);
        r.y = sy(r.y);
        r.cx = sx(r.cx);
        r.cy = sy(r.cy);
    };
    scale(m_denseTemplate);
    for (kv::ui::DialogItem& item : m_denseTemplate.items)
        scale(item);
    InitModalIndirect(&m_denseTemplate, nullptr);
    // The dense template is made without a parent window.
    m_pParentWnd = nullptr;
    return true;
}

INT_PTR CXGDialog::DoModal()
{
    if (!PrepareTemplate())
        return -1;
    struct ModalFlag {
        int& flag;
        explicit ModalFlag(int& f) : flag(f) { flag = 1; }
        ~ModalFlag() { flag = 0; }
    } modal(m_bModal);
    // The map under the dialog is not drawn while the dialog is up; it is
    // drawn once when the dialog has gone.
    CSuspendRedraw suspend;
    const INT_PTR result = CDialog::DoModal();
    // A dialog without an owner hands the keyboard to nobody when it ends:
    // the main window takes it back, so that keys reach the map again.
    if (!::GetActiveWindow())
        if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); frame && ::IsWindowVisible(frame->m_hWnd)) {
            ::SetActiveWindow(frame->m_hWnd);
            CWnd* view = frame->GetActiveView();
            if (!::GetFocus())
                (view && view->m_hWnd ? view : static_cast<CWnd*>(frame))->SetFocus();
        }
    return result;
}

int CXGDialog::Create()
{
    if (!PrepareTemplate())
        return 0;
    if (m_lpDialogTemplate)
        return CreateIndirect(*m_lpDialogTemplate, nullptr) ? 1 : 0;
    return CDialog::Create(m_nTemplate, m_pParent) ? 1 : 0;
}

int CXGDialog::ShowModeless(int show)
{
    CKVBaseMainFrame* frame = KVGetApp()->GetMainFrame();
    if (frame)
        frame->CurrentModelessDlg_Clear(nullptr);
    if (!m_bModelessCreated || !m_hWnd) {
        if (Create())
            m_bModelessCreated = 1;
    }
    m_bLayoutDirty = 1;
    if (show == 1) {
        if (m_hWnd) {
            ShowWindow(SW_SHOW);
            // Already visible, it would stay where it was, beneath the main
            // window that CurrentModelessDlg_Clear above (or the end of a
            // modal dialog) brought up: the screen would show the map while
            // this dialog takes the taps.
            BringWindowToTop();
            SetFocus();
            Invalidate();
        }
        StartBatteryTimer();
    }
    // Only a dialog on screen is the frame's current one: the frame hands it
    // the taps on the map, and a dialog created hidden would swallow them.
    if (frame)
        frame->CurrentModelessDlg_Set(m_hWnd && show == 1 ? this : nullptr);
    return 1;
}

void CXGDialog::HideModeless()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    StopBatteryTimer();
    // The main window takes back the screen the dialog covered.
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        main->RefitWindow();
    if (CKVBaseMainFrame* frame = KVGetApp()->GetMainFrame()) {
        frame->CurrentModelessDlg_Clear(this);
        frame->CurrentModelessDlg_Set(nullptr);
    }
}

void CXGDialog::CloseModeless()
{
    if (m_hWnd) {
        m_bModelessCreated = 0;
        DestroyWindow();
    }
}

void CXGDialog::DeleteButtons()
{
    for (CBtn** b : {&m_pOkButton, &m_pCancelButton, &m_pExtraButton}) {
        if (*b && (*b)->m_hWnd)
            (*b)->DestroyWindow();
        delete *b;
        *b = nullptr;
    }
}

BOOL CXGDialog::DestroyWindow()
{
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        main->ForgetModelessDlg(this);
    if (m_nBatteryTimer && m_hWnd)
        KillTimer(m_nBatteryTimer);
    m_nBatteryTimer = 0;
    DeleteButtons();
    if (m_pHeader && m_pHeader->m_hWnd)
        m_pHeader->DestroyWindow();
    m_bInitialised = 0;
    return CDialog::DestroyWindow();
}

void CXGDialog::PreSubclassWindow()
{
    if (KVGetApp()->IsDesktop())
        ModifyStyle(0, WS_CAPTION);
    CDialog::PreSubclassWindow();
}

void CXGDialog::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

void CXGDialog::CreateBottomButton(CBtn*& button, UINT id, const CString& caption, int image, int disabledImage,
                                   const CString& tooltip)
{
    if (button) {
        if (button->m_hWnd)
            button->DestroyWindow();
        delete button;
    }
    button = new CBtn;
    CRect empty(0, 0, 0, 0);
    if (!button->AddButton(this, id, 0, empty, image, tooltip, 0, kButtonImage, 1)) {
        delete button;
        button = nullptr;
        return;
    }
    button->EnableLargeFont(TRUE);
    button->SetWindowText(caption);
    button->SetFlat(FALSE, FALSE);
    button->SetAlign(caption.IsEmpty() ? CCeButtonST::ST_ALIGN_VERT : CCeButtonST::ST_ALIGN_HORIZ, FALSE);
    kv::draw::PngPicture picture;
    if (load_png(disabledImage, picture))
        button->SetDisabledIcon(picture.pixels(), sx(kButtonImage), sy(kButtonImage));
}

BOOL CXGDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pGrid && !m_pGrid->m_hWnd && GetDlgItem(IDC_XG_GRID))
        m_pGrid->SubclassDlgItem(IDC_XG_GRID, this);

    int images = 0;
    if (m_bShowHelpImage && !m_strHelpFile.IsEmpty())
        images |= XGH_HELP;
    if (m_bShowCalculatorImage)
        images |= XGH_CALCULATOR;
    if (m_bShowStartImage)
        images |= XGH_START;
    if (m_bShowKeyboardImage)
        images |= XGH_KEYBOARD;
    if (m_bShowBatteryImage)
        images |= XGH_BATTERY;

    if (m_pHeader) {
        if (m_pHeader->m_hWnd)
            m_pHeader->DestroyWindow();
        delete m_pHeader;
    }
    m_pHeader = new CXGHeader;
    CRect empty(0, 0, 0, 0);
    m_pHeader->Create(m_strTitle, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_DISABLED, empty, this, 0xFFFF);
    m_pHeader->SetImages(images);
    m_pHeader->SetColours(RGB(146, 164, 176), RGB(255, 255, 255), RGB(0, 0, 0));
    if (m_bShowBatteryImage) {
        CKestrovaApp* app = kestrova();
        m_pHeader->SetBatteryState(app ? app->GetBatteryStatus(nullptr) : 255);
    }

    if (m_bExtraButton)
        CreateBottomButton(m_pExtraButton, IDC_XG_EXTRA, m_strExtraCaption, m_nExtraImage, m_nExtraImageDisabled,
                           m_strExtraTip);
    switch (m_nButtonLayout) {
    case 1:
    case 3:
    case 4:
        CreateBottomButton(m_pOkButton, IDOK, m_strOkCaption, m_nOkImage, m_nOkImageDisabled, m_strOkTip);
        CreateBottomButton(m_pCancelButton, IDCANCEL, m_strCancelCaption, m_nCancelImage, m_nCancelImageDisabled,
                           m_strCancelTip);
        break;
    case 2:
        CreateBottomButton(m_pCancelButton, IDCANCEL, m_strCancelCaption, m_nCancelImage, m_nCancelImageDisabled,
                           m_strCancelTip);
        break;
    case 5:
        CreateBottomButton(m_pOkButton, IDOK, m_strOkCaption, m_nOkImage, m_nOkImageDisabled, m_strOkTip);
        break;
    case 6:
        CreateBottomButton(m_pCancelButton, IDCANCEL, CLoadStr(20490), 2744, 0, m_strOkTip);
        break;
    default:
        break;
    }
    if (m_bModal)
        StartBatteryTimer();
    PositionWindow();
    widen_drop_downs(*this, m_denseTemplate);
    m_bInitialised = 1;
    SetForegroundWindow();
    return FALSE;
}

void CXGDialog::PositionWindow()
{
    CKVBaseApp* app = KVGetApp();
    CRect main(0, 0, app->GetScreenWidth(), app->GetScreenHeight());
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd) {
        frame->GetClientRect(&main);
        frame->ClientToScreen(&main);
    }
    CRect r = main;
    if (app->IsDesktop()) {
        const int w = app->GetScreenWidth() + 2 * ::GetSystemMetrics(SM_CXDLGFRAME);
        const int h = app->GetScreenHeight() + 2 * ::GetSystemMetrics(SM_CYDLGFRAME) +
                      ::GetSystemMetrics(SM_CYCAPTION);
        CPoint at = app->GetXGDialogPosition();
        if (at.x == -1 && at.y == -1) {
            at.x = (main.left + main.right) / 2 - w / 2;
            at.y = (main.top + main.bottom) / 2 - h / 2;
        }
        r = CRect(at.x, at.y, at.x + w, at.y + h);
    }
    m_rcWindow = r;
    if (m_pGrid && m_pGrid->m_hWnd) {
        m_pGrid->MoveWindow(1, m_nGridTop, r.Width() - sx(3), r.Height() - m_nGridTop - sy(6) - sy(32));
    } else if (CWnd* grid = GetDlgItem(IDC_XG_GRID)) {
        grid->ShowWindow(SW_HIDE);
    }
    if (m_hWnd) {
        // A child dialog is placed in its parent's client coordinates.
        CRect place = r;
        if (GetStyle() & WS_CHILD) {
            if (CWnd* parent = GetParent())
                parent->ScreenToClient(&place);
        }
        MoveWindow(&place, TRUE);
        Invalidate();
    }
}

int CXGDialog::GetHeaderHeight() const { return sy(20); }
int CXGDialog::GetButtonBarHeight() const { return sy(32); }

void CXGDialog::LayoutFrame(CRect& rect)
{
    rect.top = 0;
    const int L = rect.left;
    const int Rr = rect.right;
    const int B = rect.bottom;
    const int h = sy(32);
    const int x0 = L + sx(1);
    const int y = B - sy(1) - h;
    const int W = Rr - L;
    const int u = std::min(W / 6, sx(120));
    const UINT flags = SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;

    if (m_pHeader && m_pHeader->m_hWnd)
        m_pHeader->SetWindowPos(nullptr, L, 0, W, sy(20), SWP_NOZORDER | SWP_NOACTIVATE);

    auto place = [&](CBtn* b, int x, int width) {
        if (b && b->m_hWnd) {
            b->SetWindowPos(nullptr, x, y, width, h, flags);
            b->Invalidate();
        }
    };
    auto showExtra = [&](bool show) {
        if (m_pExtraButton && m_pExtraButton->m_hWnd)
            m_pExtraButton->ShowWindow(show ? SW_SHOW : SW_HIDE);
    };
    switch (m_nButtonLayout) {
    case 1:
        place(m_pOkButton, x0, 3 * u - 1);
        place(m_pCancelButton, x0 + 3 * u, Rr - sx(1) - (x0 + 3 * u));
        showExtra(false);
        break;
    case 2:
    case 6:
        place(m_pCancelButton, x0, W - 2 * sx(1));
        showExtra(false);
        break;
    case 5:
        place(m_pOkButton, x0, W - 2 * sx(1));
        showExtra(false);
        break;
    case 3:
        place(m_pOkButton, x0, 2 * u - sx(1));
        place(m_pExtraButton, x0 + 2 * u, 2 * u - sx(1));
        place(m_pCancelButton, x0 + 4 * u, Rr - sx(1) - (x0 + 4 * u));
        showExtra(true);
        break;
    case 4: {
        const int okW = static_cast<int>(0.4 * W);
        const int thirdW = static_cast<int>(0.2 * W);
        const int x1 = x0 + sx(1) + okW;
        place(m_pOkButton, x0, okW);
        place(m_pExtraButton, x1, thirdW);
        const int cancelX = x1 + sx(1) + thirdW;
        place(m_pCancelButton, cancelX, Rr - sx(1) - cancelX);
        showExtra(true);
        break;
    }
    default:
        showExtra(false);
        break;
    }
    // The buttons stay above the dialog's own controls.
    for (CBtn* b : {m_pCancelButton, m_pExtraButton, m_pOkButton})
        if (b && b->m_hWnd)
            b->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);

    rect.top += sy(20);
    if (m_nButtonLayout != 0)
        rect.bottom -= h;
}

void CXGDialog::SetTitle(const CString& title)
{
    m_strTitle = title;
    if (m_pHeader && m_pHeader->m_hWnd) {
        m_pHeader->SetWindowText(title);
        m_pHeader->Invalidate();
    }
}

void CXGDialog::SetButtonLayout(int layout)
{
    m_nButtonLayout = layout;
    if (layout == 3 || layout == 4)
        m_bExtraButton = 1;
}

void CXGDialog::SetOkButton(const CString& caption, int image, int disabledImage)
{
    m_strOkCaption = caption;
    if (image != -1)
        m_nOkImage = image;
    if (disabledImage != -1)
        m_nOkImageDisabled = disabledImage;
}

void CXGDialog::SetCancelButton(const CString& caption, int image, int disabledImage)
{
    m_strCancelCaption = caption;
    if (image != -1)
        m_nCancelImage = image;
    if (disabledImage != -1)
        m_nCancelImageDisabled = disabledImage;
}

void CXGDialog::SetExtraButton(const CString& caption, int image, int disabledImage)
{
    m_strExtraCaption = caption;
    if (image != -1)
        m_nExtraImage = image;
    if (disabledImage != -1)
        m_nExtraImageDisabled = disabledImage;
}

void CXGDialog::UpdateButtons()
{
    struct Spec {
        CBtn* button;
        const CString& caption;
        int image;
        int disabled;
        const CString& tip;
    };
    const Spec specs[] = {
        {m_pOkButton, m_strOkCaption, m_nOkImage, m_nOkImageDisabled, m_strOkTip},
        {m_pCancelButton, m_strCancelCaption, m_nCancelImage, m_nCancelImageDisabled, m_strCancelTip},
        {m_pExtraButton, m_strExtraCaption, m_nExtraImage, m_nExtraImageDisabled, m_strExtraTip},
    };
    for (const Spec& s : specs) {
        if (!s.button || !s.button->m_hWnd)
            continue;
        s.button->SetWindowText(s.caption);
        s.button->SetIcon(s.image, CSize(kButtonImage, kButtonImage));
        s.button->SetTooltipText(s.tip);
        s.button->SetAlign(s.caption.IsEmpty() ? CCeButtonST::ST_ALIGN_VERT : CCeButtonST::ST_ALIGN_HORIZ, FALSE);
        kv::draw::PngPicture picture;
        if (load_png(s.disabled, picture))
            s.button->SetDisabledIcon(picture.pixels(), sx(kButtonImage), sy(kButtonImage));
        else
            s.button->SetDisabledIcon(kv::draw::Image{}, 0, 0);
        s.button->Invalidate();
    }
}

void CXGDialog::SetHelpFile(const CString& name)
{
    CString path = name;
    CString folder;
    if (CKestrovaApp* app = kestrova())
        folder = app->GetHelpPath();
    if (!folder.IsEmpty() && path.Find(folder) < 0)
        path = folder + path;
    m_strHelpFile = (!name.IsEmpty() && file_exists(path)) ? path : CString();
}

void CXGDialog::OpenHelp()
{
    if (CKVBaseMainFrame* frame = KVGetApp()->GetMainFrame())
        frame->CurrentModelessDlg_Set(nullptr);
    if (file_exists(m_strHelpFile)) {
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = 0x400;
        info.hwnd = m_hWnd;
        info.lpVerb = L"open";
        info.lpFile = m_strHelpFile;
        info.nShow = 11;
        ::ShellExecuteEx(&info);
        return;
    }
    CPrompt prompt(GetAppTitle(), 4);
    prompt.ShowMessage(CLoadStr(26298), CString(), nullptr, 594, 628);
}

void CXGDialog::ShowBatteryStatus()
{
    CString text;
    if (CKestrovaApp* app = kestrova())
        app->GetBatteryStatus(&text);
    CPrompt prompt(L"Battery Status", 4);
    prompt.m_bShowBatteryImage = 0;
    prompt.ShowNotice(text, CString(), nullptr, 594, 628);
}

void CXGDialog::StartBatteryTimer()
{
    if (!m_bShowBatteryImage || m_nBatteryTimer || !m_hWnd)
        return;
    m_nBatteryTimer = SetTimer(kBatteryTimer, kBatteryPeriod);
    if (!m_nBatteryTimer) {
        m_bShowBatteryImage = 0;
        return;
    }
    if (m_pHeader) {
        CKestrovaApp* app = kestrova();
        m_pHeader->SetBatteryState(app ? app->GetBatteryStatus(nullptr) : 255);
    }
}

void CXGDialog::StopBatteryTimer()
{
    if (m_nBatteryTimer && m_hWnd && KillTimer(m_nBatteryTimer))
        m_nBatteryTimer = 0;
}

void CXGDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kBatteryTimer && m_pHeader) {
        CKestrovaApp* app = kestrova();
        m_pHeader->SetBatteryState(app ? app->GetBatteryStatus(nullptr) : 255);
    }
}

CWnd* CXGDialog::GetKeypadTarget() const
{
    return (m_hKeypadTarget && ::IsWindow(m_hKeypadTarget)) ? CWnd::FromHandle(m_hKeypadTarget) : nullptr;
}

void CXGDialog::ToggleKeyboard()
{
    CKVBaseApp* app = KVGetApp();
    const UINT type = app->GetSIPType();
    if (type == 2 || type == 3 || SIP_GetState() == 1) {
        SIP_SetState(SIP_GetState() == 1 ? 0 : 1);
        return;
    }
    CWnd* target = GetKeypadTarget();
    if (type == 1 && target) {
        const int numeric = (target->GetStyle() & 0x2000) ? 1 : 0;
        m_hKeypadTarget = nullptr;
        app->KeyPad(target, numeric, 0);
    }
}

LRESULT CXGDialog::OnSetKeypadTarget(WPARAM wParam, LPARAM)
{
    if (m_bShowKeyboardImage)
        if (CWnd* control = GetDlgItem(static_cast<int>(wParam)))
            m_hKeypadTarget = control->m_hWnd;
    return 0;
}

BOOL CXGDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    if (m_bShowKeyboardImage && lParam && (code == EN_KILLFOCUS || code == CBN_CLOSEUP))
        m_hKeypadTarget = reinterpret_cast<HWND>(lParam);
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CXGDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_HOTKEY)) {
        const UINT vk = static_cast<UINT>(pMsg->wParam);
        if (vk == VK_ESCAPE)
            return TRUE;
        if (vk == VK_RETURN && pMsg->message == WM_KEYDOWN) {
            HWND focus = ::GetFocus();
            const bool onClose = (m_pOkButton && focus == m_pOkButton->m_hWnd) ||
                                 (m_pCancelButton && focus == m_pCancelButton->m_hWnd);
            if (!onClose) {
                NextDlgCtrl();
                return TRUE;
            }
            const int id = ::GetDlgCtrlID(focus);
            PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(focus));
            return TRUE;
        }
        CKeyMapDlg* map = KVGetApp()->GetKeyMap();
        if (is_shortcut(map, kCmdKeypad, vk)) {
            if (m_bShowKeyboardImage) {
                if (HWND focus = ::GetFocus())
                    m_hKeypadTarget = focus;
                ToggleKeyboard();
            }
            return TRUE;
        }
        if (is_shortcut(map, kCmdPositive, vk)) {
            PostMessage(WM_COMMAND, IDOK, 0);
            return TRUE;
        }
        if (is_shortcut(map, kCmdNegative, vk)) {
            PostMessage(WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CXGDialog::OnOK()
{
    StopBatteryTimer();
    if (m_bModal) {
        CDialog::OnOK();
    } else {
        HideModeless();
    }
    SIP_SetState(0);
}

void CXGDialog::OnCancel()
{
    StopBatteryTimer();
    if (m_bModal) {
        CDialog::OnCancel();
    } else {
        HideModeless();
    }
    SIP_SetState(0);
}

void CXGDialog::OnClose()
{
    StopBatteryTimer();
    SIP_SetState(0);
    if (!m_bModal) {
        if (CKVBaseMainFrame* frame = KVGetApp()->GetMainFrame()) {
            frame->CurrentModelessDlg_Clear(this);
            frame->CurrentModelessDlg_Set(nullptr);
        }
    }
    Default();
}

void CXGDialog::OnPaint()
{
    CPaintDC dc(this);
    if (m_bLayoutDirty && m_hWnd) {
        CRect r;
        GetClientRect(&r);
        LayoutFrame(r);
        m_bLayoutDirty = 0;
    }
}

void CXGDialog::OnSize(UINT, int, int)
{
    m_bLayoutDirty = 1;
    Invalidate();
}

void CXGDialog::OnMove(int, int)
{
    m_bLayoutDirty = 1;
    Invalidate();
}

void CXGDialog::OnHeaderTap(int bit)
{
    switch (bit) {
    case XGH_HELP:
        OpenHelp();
        break;
    case XGH_CALCULATOR:
        KVGetApp()->Calculator(CString(), 0);
        break;
    case XGH_START:
        if (HWND tray = ::FindWindow(L"Shell_TrayWnd", nullptr))
            if (HWND start = ::GetWindow(tray, GW_CHILD))
                ::SendMessage(start, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        break;
    case XGH_KEYBOARD:
        if (HWND focus = ::GetFocus())
            m_hKeypadTarget = focus;
        ToggleKeyboard();
        break;
    case XGH_BATTERY:
        ShowBatteryStatus();
        break;
    default:
        break;
    }
}

void CXGDialog::OnLButtonDown(UINT, CPoint point)
{
    if (m_pHeader && m_pHeader->m_hWnd) {
        CRect hr;
        m_pHeader->GetWindowRect(&hr);
        ScreenToClient(&hr);
        if (hr.PtInRect(point) || (point.x == hr.right || point.y == hr.bottom)) {
            const int bit = m_pHeader->HitTest(point.x - hr.left, point.y - hr.top);
            if (bit)
                OnHeaderTap(bit);
        }
    }
    Default();
}

