// The button keeps the built-in button's press tracking and notifications and
// only takes over its painting.
#include "kits/CCeButtonST.h"

#include <algorithm>
#include <cstdint>

#include "draw/GdiObject.h"
#include "draw/GdiObjects.h"
#include "framework/CDC.h"
#include "framework/CWinApp.h"
#include "framework/DialogTemplate.h"
#include "framework/winctrl.h"
#include "os/system.h"

IMPLEMENT_DYNAMIC(CCeButtonST, CButton)

BEGIN_MESSAGE_MAP(CCeButtonST, CButton)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
    ON_MESSAGE(BM_SETCHECK, OnSetCheckMessage)
    ON_MESSAGE(BM_GETCHECK, OnGetCheckMessage)
END_MESSAGE_MAP()

namespace {
constexpr int kGap = 4;  // pixels between image and caption, and at the edges
// The smallest caption font (pixels) that still reads on the devices' screens.
constexpr int kSmallestCaption = 11;

void copy_image(std::optional<kv::draw::OwnedImage>& to, const kv::draw::Image& from) {
    if (from.empty()) {
        to.reset();
        return;
    }
    kv::draw::OwnedImage copy(from.width, from.height);
    for (int y = 0; y < from.height; ++y) std::copy_n(from.row(y), from.width, copy.view().row(y));
    to = std::move(copy);
}
}  // namespace

CCeButtonST::CCeButtonST() { SetDefaultColors(FALSE); }

CCeButtonST::~CCeButtonST() {
    if (m_hMenu) ::DestroyMenu(m_hMenu);
}

BOOL CCeButtonST::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    const DWORD type = dwStyle & BS_TYPEMASK;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) m_bIsCheckBox = TRUE;
    if (!CButton::Create(lpszCaption, (dwStyle & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, pParentWnd, nID)) return FALSE;
    return TRUE;
}

void CCeButtonST::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    TakeOwnerDraw();
}

void CCeButtonST::TakeOwnerDraw() {
    if (!m_hWnd) return;
    const DWORD style = GetStyle();
    const DWORD type = style & BS_TYPEMASK;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) m_bIsCheckBox = TRUE;
    if (type != BS_OWNERDRAW) ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CCeButtonST::Repaint(BOOL bRepaint) {
    if (bRepaint && m_hWnd) Invalidate(FALSE);
}

DWORD CCeButtonST::SetIcon(const kv::draw::Image& image, int cx, int cy) {
    copy_image(m_image, image);
    m_imageSize = m_image ? CSize(std::max(0, cx), std::max(0, cy)) : CSize(0, 0);
    Repaint(TRUE);
    return BTNST_OK;
}

DWORD CCeButtonST::SetDisabledIcon(const kv::draw::Image& image, int cx, int cy) {
    copy_image(m_disabledImage, image);
    m_disabledSize = m_disabledImage ? CSize(std::max(0, cx), std::max(0, cy)) : CSize(0, 0);
    Repaint(TRUE);
    return BTNST_OK;
}

DWORD CCeButtonST::SetColor(BYTE byColorIndex, COLORREF crColor, BOOL bRepaint) {
    if (byColorIndex >= BTNST_MAX_COLORS) return BTNST_INVALIDINDEX;
    m_crColors[byColorIndex] = crColor;
    Repaint(bRepaint);
    return BTNST_OK;
}

DWORD CCeButtonST::GetColor(BYTE byColorIndex, COLORREF* crpColor) const {
    if (byColorIndex >= BTNST_MAX_COLORS || !crpColor) return BTNST_INVALIDINDEX;
    *crpColor = m_crColors[byColorIndex];
    return BTNST_OK;
}

DWORD CCeButtonST::SetDefaultColors(BOOL bRepaint) {
    m_crColors[BTNST_COLOR_BK_IN] = GetSysColor(COLOR_HIGHLIGHT);
    m_crColors[BTNST_COLOR_FG_IN] = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_crColors[BTNST_COLOR_BK_OUT] = GetSysColor(COLOR_BTNFACE);
    m_crColors[BTNST_COLOR_FG_OUT] = GetSysColor(COLOR_BTNTEXT);
    m_crColors[BTNST_COLOR_BK_FOCUS] = GetSysColor(COLOR_BTNFACE);
    m_crColors[BTNST_COLOR_FG_FOCUS] = GetSysColor(COLOR_BTNTEXT);
    Repaint(bRepaint);
    return BTNST_OK;
}

LRESULT CCeButtonST::OnSetCheckMessage(WPARAM wParam, LPARAM) {
    // Updates come at every idle moment: only a change repaints.
    const int check = wParam == BST_CHECKED ? 1 : 0;
    if (m_bIsCheckBox && check != m_nCheck) SetCheck(check, TRUE);
    return 0;
}

LRESULT CCeButtonST::OnGetCheckMessage(WPARAM, LPARAM) { return m_nCheck ? BST_CHECKED : BST_UNCHECKED; }

void CCeButtonST::SetCheck(int nCheck, BOOL bRepaint) {
    if (!m_bIsCheckBox) return;
    m_nCheck = nCheck ? 1 : 0;
    Repaint(bRepaint);
}

DWORD CCeButtonST::SetAlign(BYTE byAlign, BOOL bRepaint) {
    if (byAlign > ST_ALIGN_OVERLAP) return BTNST_INVALIDINDEX;
    m_byAlign = byAlign;
    Repaint(bRepaint);
    return BTNST_OK;
}

DWORD CCeButtonST::SetFlat(BOOL bFlat, BOOL bRepaint) {
    m_bIsFlat = bFlat;
    Repaint(bRepaint);
    return BTNST_OK;
}

DWORD CCeButtonST::DrawBorder(BOOL bDrawBorder, BOOL bRepaint) {
    m_bDrawBorder = bDrawBorder;
    Repaint(bRepaint);
    return BTNST_OK;
}

void CCeButtonST::EnableLargeFont(BOOL bEnable) {
    m_bLargeFont = bEnable;
    Repaint(TRUE);
}

BOOL CCeButtonST::SetMenu(UINT nMenu, CWnd* pParent, BOOL bRepaint) {
    if (nMenu == 0) return SetMenu(static_cast<HMENU>(nullptr), pParent, bRepaint);
    HMENU hMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nMenu));
    if (!hMenu) return FALSE;
    return SetMenu(hMenu, pParent, bRepaint);
}

BOOL CCeButtonST::SetMenu(HMENU hMenu, CWnd* pParent, BOOL bRepaint) {
    if (m_hMenu && m_hMenu != hMenu) ::DestroyMenu(m_hMenu);
    m_hMenu = hMenu;
    m_hMenuParent = pParent ? pParent->GetSafeHwnd() : nullptr;
    Repaint(bRepaint);
    return TRUE;
}

void CCeButtonST::SetTooltipText(LPCTSTR lpszText) { m_strTooltip = lpszText ? lpszText : L""; }

DWORD CCeButtonST::SetSound(LPCTSTR lpszSound, HMODULE hMod, BOOL bPlayOnClick) {
    m_strSound.Empty();
    m_nSoundId = 0;
    m_hSoundModule = hMod;
    m_bPlayOnClick = lpszSound != nullptr && bPlayOnClick;
    if (lpszSound && (reinterpret_cast<uintptr_t>(lpszSound) >> 16) == 0) {
        m_nSoundId = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpszSound));
    } else if (lpszSound) {
        m_strSound = lpszSound;
    }
    if (!lpszSound) m_hSoundModule = nullptr;
    return BTNST_OK;
}

void CCeButtonST::PlayClickSound() {
    if (m_nSoundId != 0) {
        ::PlaySound(reinterpret_cast<LPCTSTR>(static_cast<uintptr_t>(m_nSoundId)), m_hSoundModule,
                    SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
    } else if (!m_strSound.IsEmpty()) {
        ::PlaySound(m_strSound, nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
    }
}

BOOL CCeButtonST::OnClicked() {
    if (m_bIsCheckBox) {
        m_nCheck = m_nCheck ? 0 : 1;
        Invalidate(FALSE);
    }
    if (m_bPlayOnClick) PlayClickSound();
    if (m_hMenu && ::IsMenu(m_hMenu)) {
        // A menu resource holds its entries in its first popup.
        HMENU popup = ::GetSubMenu(m_hMenu, 0);
        if (!popup) popup = m_hMenu;
        CRect rc;
        GetWindowRect(&rc);
        HWND owner = m_hMenuParent && ::IsWindow(m_hMenuParent) ? m_hMenuParent : ::GetParent(m_hWnd);
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN, rc.left, rc.bottom, 0, owner, nullptr);
        return TRUE;  // the menu's command is the answer, not the click
    }
    return FALSE;  // the parent hears of the click too
}

void CCeButtonST::OnSetFocus(CWnd* pOldWnd) {
    Default();
    (void)pOldWnd;
    Invalidate(FALSE);
}

void CCeButtonST::OnKillFocus(CWnd* pNewWnd) {
    Default();
    (void)pNewWnd;
    Invalidate(FALSE);
}

BOOL CCeButtonST::OnEraseBkgnd(CDC*) { return TRUE; }

void CCeButtonST::OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    const bool enabled = IsWindowEnabled() != FALSE;
    const bool pushed = (GetState() & BST_PUSHED) != 0;
    const bool in = pushed || (m_bIsCheckBox && m_nCheck);
    const bool focus = GetFocus() == this;
    COLORREF bk = m_crColors[BTNST_COLOR_BK_OUT], fg = m_crColors[BTNST_COLOR_FG_OUT];
    if (in) {
        bk = m_crColors[BTNST_COLOR_BK_IN];
        fg = m_crColors[BTNST_COLOR_FG_IN];
    } else if (focus) {
        bk = m_crColors[BTNST_COLOR_BK_FOCUS];
        fg = m_crColors[BTNST_COLOR_FG_FOCUS];
    }
    if (!enabled) fg = GetSysColor(COLOR_GRAYTEXT);
    dc.FillSolidRect(&rc, bk);
    if (!m_bIsFlat) {
        const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
        dc.Draw3dRect(&rc, in ? dark : light, in ? light : dark);
        CRect inner = rc;
        inner.DeflateRect(1, 1);
        dc.Draw3dRect(&inner, in ? GetSysColor(COLOR_BTNSHADOW) : bk, in ? bk : GetSysColor(COLOR_BTNSHADOW));
    } else if (m_bDrawBorder) {
        const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
        dc.Draw3dRect(&rc, frame, frame);
    }

    // Image and caption placed by the alignment, pressed ones nudged by a pixel.
    CString caption;
    GetWindowText(caption);
    CFont font;
    CFont* oldFont = nullptr;
    if (m_bLargeFont) {
        LOGFONT lf{};
        lf.lfHeight = -20;
        lf.lfWeight = FW_BOLD;
        font.CreateFontIndirect(&lf);
        oldFont = dc.SelectObject(&font);
    }
    const kv::draw::OwnedImage* image = m_image ? &*m_image : nullptr;
    CSize isz = m_imageSize;
    if (!enabled && m_disabledImage) {
        image = &*m_disabledImage;
        isz = m_disabledSize;
    }
    CRect area = rc;
    area.DeflateRect(kGap, kGap);
    if (pushed) area.OffsetRect(1, 1);
    CSize tsz = caption.IsEmpty() ? CSize(0, 0) : dc.GetTextExtent(caption);
    // A caption with line breaks of its own is as wide as its widest line.
    const bool lines = caption.Find(L'\n') >= 0;
    if (lines) {
        CRect calc(0, 0, 10000, 0);
        dc.DrawText(caption, &calc, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        tsz = CSize(calc.Width(), calc.Height());
    }
    // A caption too wide for one line beside the picture takes two or more
    // there while the button is tall enough; only a caption that cannot stand
    // beside the picture even so stands alone, when it fits the button by
    // itself: the words tell more than half a word and a picture.
    const bool beside = m_byAlign == ST_ALIGN_HORIZ || m_byAlign == ST_ALIGN_HORIZ_RIGHT;
    if (image && !caption.IsEmpty() && beside && tsz.cx > area.Width() - isz.cx - kGap && tsz.cx <= area.Width()) {
        const int room = area.Width() - isz.cx - kGap;
        CRect wrapped(0, 0, std::max(1, room), 0);
        dc.DrawText(caption, &wrapped, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        if (room <= 0 || wrapped.Width() > room || wrapped.Height() > area.Height())
            image = nullptr;
    }
    // A button too small for its picture shows the whole picture: above a
    // caption, smaller while it stays at least three quarters of its size,
    // else alone (the caption remains the button's text and tip), shrunk
    // to the button when even alone it does not fit it (alone it may take
    // the margins and the frame).
    bool captionShown = !caption.IsEmpty();
    if (image && isz.cx > 0 && isz.cy > 0) {
        auto scale = [&](int wide, int high) {
            return std::min({1.0, static_cast<double>(std::max(1, wide)) / isz.cx,
                             static_cast<double>(std::max(1, high)) / isz.cy});
        };
        double f = scale(rc.Width(), rc.Height());
        if (captionShown && m_byAlign == ST_ALIGN_VERT && isz.cy + kGap + tsz.cy > area.Height()) {
            const double withCaption = scale(area.Width(), area.Height() - tsz.cy - kGap);
            if (withCaption >= 0.75) f = withCaption;
            else captionShown = false;
        }
        if (f < 1.0) isz = CSize(std::max(1, static_cast<int>(isz.cx * f)), std::max(1, static_cast<int>(isz.cy * f)));
    }
    if (!captionShown) caption.Empty();
    CRect irc, trc = area;
    if (image) {
        int ix = area.left + (area.Width() - isz.cx) / 2, iy = area.top + (area.Height() - isz.cy) / 2;
        if (!caption.IsEmpty()) {
            switch (m_byAlign) {
            case ST_ALIGN_VERT: {
                // A caption wider than the button takes the lines it wraps to
                // under the picture when they fit there, rather than a
                // smaller font on one line.
                int captionHeight = tsz.cy;
                if (!lines && tsz.cx > area.Width()) {
                    CRect wrapped(0, 0, area.Width(), 0);
                    dc.DrawText(caption, &wrapped, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT | DT_CENTER);
                    if (wrapped.Width() <= area.Width() && isz.cy + kGap + wrapped.Height() <= area.Height())
                        captionHeight = wrapped.Height();
                }
                iy = area.top + std::max(0, (area.Height() - isz.cy - kGap - captionHeight) / 2);
                trc.top = iy + isz.cy + kGap;
                break;
            }
            case ST_ALIGN_HORIZ:
                ix = area.left;
                trc.left = ix + isz.cx + kGap;
                break;
            case ST_ALIGN_HORIZ_RIGHT:
                ix = area.right - isz.cx;
                trc.right = ix - kGap;
                break;
            default:
                break;
            }
        }
        irc = CRect(ix, iy, ix + isz.cx, iy + isz.cy);
        dc.DrawPicture(image->view(), &irc);
    }
    if (!caption.IsEmpty()) {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(fg);
        const UINT horizontal = (image && m_byAlign == ST_ALIGN_VERT)      ? DT_CENTER
                                : (image && m_byAlign == ST_ALIGN_HORIZ)    ? DT_LEFT
                                : (image && m_byAlign == ST_ALIGN_HORIZ_RIGHT) ? DT_RIGHT
                                                                             : DT_CENTER;
        const bool top = image && m_byAlign == ST_ALIGN_VERT;
        // A long caption on a button tall enough for more lines wraps at its
        // words instead of ending in an ellipsis.
        CRect wrapped = trc;
        bool wrap = false;
        if (lines) {
            dc.DrawText(caption, &wrapped, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT | horizontal);
            wrap = wrapped.Height() <= trc.Height();
        } else if (tsz.cx > trc.Width() && trc.Height() >= 2 * tsz.cy) {
            dc.DrawText(caption, &wrapped, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT | horizontal);
            wrap = wrapped.Height() > tsz.cy && wrapped.Height() <= trc.Height();
        }
        if (wrap) {
            CRect box = trc;
            if (!top) box.top += (trc.Height() - wrapped.Height()) / 2;
            box.bottom = box.top + wrapped.Height();
            dc.DrawText(caption, &box, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | horizontal);
        } else {
            // A caption too wide for its line reads whole in a smaller font,
            // down to the smallest that still reads; only then is it cut.
            CFont smaller;
            CFont* beforeSmaller = nullptr;
            if (!lines && tsz.cx > trc.Width() && horizontal == DT_CENTER) {
                // A centred caption may take the button's whole width
                // inside its frame.
                trc.left = rc.left + 2;
                trc.right = rc.right - 2;
                if (pushed)
                    trc.OffsetRect(1, 0);
            }
            if (!lines && tsz.cx > trc.Width()) {
                LOGFONT lf = kv::draw::default_font();
                if (CFont* current = dc.GetCurrentFont(); current && current->GetSafeHandle())
                    current->GetLogFont(&lf);
                const int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
                for (int h = height - 1; h >= kSmallestCaption; --h) {
                    LOGFONT trial = lf;
                    trial.lfHeight = lf.lfHeight < 0 ? -h : h;
                    trial.lfWidth = 0;
                    CFont candidate;
                    if (!candidate.CreateFontIndirect(&trial))
                        break;
                    CFont* previous = dc.SelectObject(&candidate);
                    const bool fits = dc.GetTextExtent(caption).cx <= trc.Width();
                    dc.SelectObject(previous);
                    if (fits || h == kSmallestCaption) {
                        smaller.CreateFontIndirect(&trial);
                        beforeSmaller = dc.SelectObject(&smaller);
                        break;
                    }
                }
            }
            dc.DrawText(caption, &trc,
                        DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | horizontal | (top ? DT_TOP : DT_VCENTER));
            if (beforeSmaller)
                dc.SelectObject(beforeSmaller);
        }
    }
    if (focus && !m_bIsFlat) {
        CRect f = rc;
        f.DeflateRect(3, 3);
        dc.DrawFocusRect(&f);
    }
    if (oldFont) dc.SelectObject(oldFont);
}
