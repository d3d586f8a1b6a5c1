/*
 * Shows a full-screen picture with the version text and starts the main program from a timer half
 * a second later, so that the splash is on the screen before the launch blocks this thread.
 * OnInitDialog loads the picture and sets the timer, OnPaint draws and fits the window to the
 * screen, and OnTimer runs the launch and closes the dialog. Picture, stretching and text places
 * all follow from the screen's width and height.
 */
#include "Splash/SplashDlg.h"

#include "Splash/LaunchMainProgram.h"
#include "draw/BitmapFile.h"
#include "draw/GdiObjects.h"
#include "framework/CDC.h"
#include "framework/CWinApp.h"
#include "framework/winuser.h"
#include "os/system.h"
#include "resources/resources.h"

namespace {

// Drawn in red over the picture unless empty or one of the two placeholders;
// this build draws none.
const wchar_t* const kOverlayText = L"SKIP_SPLASH_OVERLAY";
const wchar_t* const kVersionPieces[] = {L"Version:", L" ", L" ", L"7.1.", L"11.", L"2", L""};
constexpr UINT_PTR kLaunchTimer = 1;
constexpr UINT kLaunchDelay = 500;  // milliseconds
constexpr WPARAM kIconBig = 1;
constexpr WPARAM kIconSmall = 0;

// Null when the resource is not found. The handles end up in m_bitmap and m_hIcon, which the
// destructor deletes.
HBITMAP load_resource(kv::res::Kind kind, UINT id)
{
    const BYTE* data = nullptr;
    size_t size = 0;
    if (!kv::res::find_file(AfxGetResourceHandle(), kind, id, data, size))
        return nullptr;
    return kind == kv::res::Kind::Icon ? kv::draw::DecodeIcon(data, size) : kv::draw::DecodeBitmap(data, size);
}

bool overlay_drawn(const CString& text)
{
    return !text.IsEmpty() && text != L"SPLASH_OVERLAY" && text != L"SKIP_SPLASH_OVERLAY";
}

}  // namespace

BEGIN_MESSAGE_MAP(CSplashDlg, CDialog)
ON_WM_TIMER()
ON_WM_PAINT()
END_MESSAGE_MAP()

CSplashDlg::CSplashDlg(CLauncherSystem* system, CWnd* pParent)
    : CDialog(IDD, pParent), m_system(system ? system : &m_machine)
{
}

CSplashDlg::~CSplashDlg()
{
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    if (m_hIcon)
        ::DeleteObject(m_hIcon);
}

CString CSplashDlg::VersionText()
{
    CString text;
    for (const wchar_t* piece : kVersionPieces)
        text += piece;
    return text;
}

bool CSplashDlg::Stretches(int width, int height)
{
    // The exact comparison works because 480 / 800 rounds to the same double as the literal 0.6;
    // 480 x 854 gives about 0.562 and is not stretched.
    return height > width && static_cast<double>(width) / static_cast<double>(height) == 0.6;
}

// A square screen counts as portrait here, as it does when OnInitDialog picks the bitmap. On 480 x
// 800 the version's {80, 66} is drawn at pixel (160, 132).
void CSplashDlg::GetTextPositions(int width, int height, bool stretched, POINT& version, POINT& overlay)
{
    if (width > height) {
        version = {144, 61};
        overlay = {10, 50};
    } else {
        version = {80, stretched ? 66 : 56};
        overlay = {10, 80};
    }
}

BOOL CSplashDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    m_bitmap = load_resource(kv::res::Kind::Bitmap, width > height ? IDB_LANDSCAPE : IDB_PORTRAIT);
    m_hIcon = load_resource(kv::res::Kind::Icon, IDI_SPLASH);
    SendMessage(WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, kIconSmall, reinterpret_cast<LPARAM>(m_hIcon));
    CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));
    SetTimer(kLaunchTimer, kLaunchDelay);
    Invalidate();
    UpdateWindow();
    CString caption;
    caption.Format(L"Starting %s", kSplashNames.caption);
    SetWindowText(caption);
    return TRUE;
}

void CSplashDlg::OnPaint()
{
    CPaintDC dc(this);
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    const bool stretched = Stretches(width, height);
    if (m_bitmap) {
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        const HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(m_bitmap));
        BITMAP bm{};
        ::GetObject(m_bitmap, sizeof bm, &bm);
        if (stretched)
            dc.StretchBlt(0, 0, width, height, &memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        else
            dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
        // A bitmap can be selected into one DC at a time, so it is taken out again for the next
        // paint and for the destructor's DeleteObject.
        memory.SelectObject(old);
    }

    // Covering the screen: moved only when it is not there yet, as a move
    // paints the window again.
    CRect window;
    GetWindowRect(&window);
    if (window.left != 0 || window.top != 0 || window.Width() != width || window.Height() != height)
        SetWindowPos(&CWnd::wndTop, 0, 0, width, height, 0);

    POINT version{};
    POINT overlay{};
    GetTextPositions(width, height, stretched, version, overlay);
    dc.SetBkMode(TRANSPARENT);
    const CString overlayText(kOverlayText);
    if (overlay_drawn(overlayText)) {
        CFont font;
        font.CreatePointFont(1400, L"Tahoma", &dc);
        CFont* previous = dc.SelectObject(&font);
        dc.SetTextColor(RGB(255, 0, 0));
        dc.ExtTextOut(overlay.x * 2, overlay.y * 2, 0, nullptr, overlayText, nullptr);
        dc.SelectObject(previous);
    }
    CFont font;
    font.CreatePointFont(200, L"Tahoma", &dc);
    CFont* previous = dc.SelectObject(&font);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.ExtTextOut(version.x * 2, version.y * 2, 0, nullptr, VersionText(), nullptr);
    dc.SelectObject(previous);
}

void CSplashDlg::OnTimer(UINT_PTR nIDEvent)
{
    // Stopped before the launch: a message box there runs its own message loop, in which a second
    // tick would start a second launch.
    KillTimer(nIDEvent);
    // Neither 1 nor 2 is the -1 on which InitInstance launches the program itself, so a refused
    // start is not tried again.
    EndDialog(LaunchMainProgram(*m_system) == 1 ? 1 : 2);
}
