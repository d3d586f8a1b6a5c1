/*
 * Sets up a kit button with the application's colours, click sound and scaled image, then filters
 * the messages it receives. Initialize serves a button that already has its window, while
 * AddButton creates the window first; both then make much the same kit calls. WindowProc reports a
 * press to the tap-and-hold helper and cancels it on release; a completed hold comes back as
 * WM_NOTIFY and leads to ShowTip. The application object must exist before set-up, since the
 * colours, scaling and sound module come from it.
 */
#include "ui/CBtn.h"

#include "draw/Png.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/ResourceImage.h"
#include "ui/TapAndHold.h"
#include "ui/WindowFont.h"
#include "ui/structAppColours.h"

namespace {
// The click every button plays, from the image module.
constexpr UINT kClickSound = 65;
// An image number of 0 leaves an empty picture of this side (pixels).
constexpr int kEmptyImageSide = 32;
// Shortcut images are this side (pixels).
constexpr int kShortcutSide = 16;
}  // namespace

CBtn::CBtn() = default;

CBtn::~CBtn() { delete m_pSpecialFont; }

// Leaves the kit's colours alone when the application has none. The flag changes just the order of
// the focus and rest backgrounds, not which colours are set.
void CBtn::SetColours(bool focusBeforeRest) {
    const structAppColours* colours = KVGetApp()->GetAppColoursPtr();
    if (!colours) {
        return;
    }
    SetColor(BTNST_COLOR_FG_IN, colours->crTextIn, FALSE);
    SetColor(BTNST_COLOR_FG_OUT, colours->crTextOut, FALSE);
    SetColor(BTNST_COLOR_FG_FOCUS, colours->crTextFocus, FALSE);
    // A background of 0 counts as not chosen and is skipped here and below. As COLORREF 0 is
    // black, a black background cannot be set this way.
    const auto focus = [&] {
        if (colours->crBkFocus) SetColor(BTNST_COLOR_BK_FOCUS, colours->crBkFocus, FALSE);
    };
    const auto rest = [&] {
        if (colours->crBkOut) SetColor(BTNST_COLOR_BK_OUT, colours->crBkOut, FALSE);
    };
    if (focusBeforeRest) {
        focus();
        rest();
    } else {
        rest();
        focus();
    }
    if (colours->crBkIn) {
        SetColor(BTNST_COLOR_BK_IN, colours->crBkIn, FALSE);
    }
}

void CBtn::Initialize(CWnd*, int, int imageId, CString tooltip, int check, int imageSize, int pressFeedback) {
    // An image number of 0 is just recorded, whereas SetIcon(0) would also give the kit an empty
    // picture.
    if (imageId != 0) {
        SetIcon(imageId, CSize(imageSize, imageSize));
    } else {
        m_nImageId = 0;
    }
    SetSound(MAKEINTRESOURCE(kClickSound), KVGetApp()->GetResourceHandleImage());
    SetFlat(FALSE, FALSE);
    DrawBorder(FALSE, FALSE);
    SetColours(true);
    SetTooltipText(tooltip);
    if (check == 1) {
        SetCheckBox(TRUE);
    }
    m_bPressFeedback = pressFeedback;
    Invalidate(FALSE);
}

BOOL CBtn::AddButton(CWnd* parent, UINT id, UINT shortcutImageId, CRect& rect, int imageId, CString tooltip,
                     int check, int imageSize, int tabStop) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (check || tabStop) {
        style |= WS_TABSTOP;
    }
    if (!Create(L"", style, rect, parent, id)) {
        return FALSE;
    }
    SetTooltipText(tooltip);
    SetColours(false);
    if (check) {
        SetCheckBox(TRUE);
    }
    if (imageId != 0) {
        SetIcon(imageId, CSize(imageSize, imageSize));
    }
    SetSound(MAKEINTRESOURCE(kClickSound), KVGetApp()->GetResourceHandleImage());
    // The kit draws no shortcut image; the number is kept for the program.
    m_nShortcutImageId = shortcutImageId;
    (void)kShortcutSide;
    SetFlat(FALSE, FALSE);
    DrawBorder(FALSE);
    return TRUE;
}

UINT CBtn::SetIcon(int imageId, CSize size) {
    // Stored before the image is loaded, so GetIcon reports this number even when the call ends in
    // BTNST_INVALIDRESOURCE.
    m_nImageId = imageId;
    if (imageId == 0) {
        return CCeButtonST::SetIcon(kv::draw::Image{}, kEmptyImageSide, kEmptyImageSide);
    }
    const CHiDpi* dpi = KVGetApp()->GetHiDpi();
    kv::draw::PngPicture picture;
    if (!kv::nvui::LoadResourceImage(imageId, picture)) {
        return BTNST_INVALIDRESOURCE;
    }
    return CCeButtonST::SetIcon(picture.pixels(), dpi->ScaleX(static_cast<int>(size.cx)),
                                dpi->ScaleY(static_cast<int>(size.cy)));
}

void CBtn::SetSpecialFont(int height, int bold) {
    delete m_pSpecialFont;
    m_pSpecialFont = new CFont;
    LOGFONT lf{};
    lf.lfHeight = KVGetApp()->GetHiDpi()->ScaleY(height);
    lf.lfWeight = bold ? 700 : 400;
    lf.lfPitchAndFamily = 0x20;
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
    // stays terminated.
    wcsncpy(lf.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    m_pSpecialFont->CreateFontIndirect(&lf);
    // A button with a font of its own leaves the large/small switch.
    EnableLargeFont(FALSE);
    kv::nvui::SetWindowFont(this, static_cast<HFONT>(m_pSpecialFont->GetSafeHandle()), TRUE);
}

void CBtn::ShowTip(const POINT& at) {
    if (KVGetApp()->GetShowToolTips() != 1) {
        return;
    }
    POINT where = at;
    CWnd* parent = GetParent();
    const int owner = parent ? parent->GetDlgCtrlID() : 0;
    m_tip.Show(GetTooltipText(), &where, owner);
}

LRESULT CBtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Swallowed before the hold starts and before the kit sees it, so no pressed state, click
        // or tip can follow.
        if (!m_bPressFeedback) {
            return 0;
        }
        TapHold_Start(this, CPoint(lParam));
        // A second tap presses the button again, as the first did.
        return CCeButtonST::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
    case WM_LBUTTONUP:
        // The release is dropped along with its press; otherwise the kit would get a release with
        // no press before it.
        if (!m_bPressFeedback) {
            return 0;
        }
        TapHold_Cancel();
        break;
    case WM_NOTIFY: {
        const auto* hold = reinterpret_cast<const NMTAPHOLD*>(lParam);
        // Both the code and the sender must match, so notifications from other windows go on to
        // the kit.
        if (hold && hold->hdr.code == TAPHOLD_ID && hold->hdr.hwndFrom == m_hWnd) {
            ShowTip(hold->pt);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CCeButtonST::WindowProc(message, wParam, lParam);
}
