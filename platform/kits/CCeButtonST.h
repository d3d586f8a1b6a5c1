// An owner-drawn image button: an image beside or above its caption, six
// colours, check behaviour, a disabled image, flat or raised look, a tooltip
// text and a click sound.
#pragma once

#include <optional>

#include "core/CString.h"
#include "draw/Image.h"
#include "framework/controls.h"
#include "framework/menu.h"

class CCeButtonST : public CButton {
    DECLARE_DYNAMIC(CCeButtonST)
public:
    // Colour indices of SetColor.
    enum {
        BTNST_COLOR_BK_IN = 0,  // background while pressed or checked
        BTNST_COLOR_FG_IN,
        BTNST_COLOR_BK_OUT,  // background at rest
        BTNST_COLOR_FG_OUT,
        BTNST_COLOR_BK_FOCUS,  // background with the focus
        BTNST_COLOR_FG_FOCUS,
        BTNST_MAX_COLORS
    };
    // Image places of SetAlign.
    enum { ST_ALIGN_HORIZ = 0, ST_ALIGN_VERT = 1, ST_ALIGN_HORIZ_RIGHT = 2, ST_ALIGN_OVERLAP = 3 };
    enum { BTNST_OK = 0, BTNST_INVALIDRESOURCE = 1, BTNST_INVALIDINDEX = 4 };

    CCeButtonST();
    ~CCeButtonST() override;

    // rect in pixels of the parent's client area; BS_CHECKBOX or
    // BS_AUTOCHECKBOX in dwStyle gives check behaviour.
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The image drawn at cx × cy pixels (a picture with premultiplied alpha,
    // see kv::draw::PngPicture); an empty image removes it.
    DWORD SetIcon(const kv::draw::Image& image, int cx, int cy);
    // The image shown while the button is disabled; without one the normal
    // image is shown.
    DWORD SetDisabledIcon(const kv::draw::Image& image, int cx, int cy);
    BOOL HasImage() const { return m_image.has_value(); }
    CSize GetImageSize() const { return m_imageSize; }

    DWORD SetColor(BYTE byColorIndex, COLORREF crColor, BOOL bRepaint = TRUE);
    DWORD GetColor(BYTE byColorIndex, COLORREF* crpColor) const;
    DWORD SetDefaultColors(BOOL bRepaint = TRUE);

    // Check behaviour: a click toggles the check state before the parent is told.
    void SetCheckBox(BOOL bCheckBox) { m_bIsCheckBox = bCheckBox; }
    BOOL IsCheckBox() const { return m_bIsCheckBox; }
    void SetCheck(int nCheck, BOOL bRepaint = TRUE);
    int GetCheck() const { return m_nCheck; }

    DWORD SetAlign(BYTE byAlign, BOOL bRepaint = TRUE);
    BYTE GetAlign() const { return m_byAlign; }
    // Flat: no raised edges; DrawBorder gives a flat button a thin frame.
    DWORD SetFlat(BOOL bFlat = TRUE, BOOL bRepaint = TRUE);
    BOOL GetFlat() const { return m_bIsFlat; }
    DWORD DrawBorder(BOOL bDrawBorder = TRUE, BOOL bRepaint = TRUE);
    void EnableLargeFont(BOOL bEnable = TRUE);
    BOOL IsLargeFont() const { return m_bLargeFont; }

    // A drop-down menu: a tap opens the menu resource nMenu (its first popup)
    // under the button instead of reporting the click, and the chosen
    // command goes to pParent. 0 removes it. FALSE when the resource is missing.
    BOOL SetMenu(UINT nMenu, CWnd* pParent, BOOL bRepaint = TRUE);
    // The same with a menu built in code; the button takes ownership.
    BOOL SetMenu(HMENU hMenu, CWnd* pParent, BOOL bRepaint = TRUE);
    HMENU GetMenu() const { return m_hMenu; }

    void SetTooltipText(LPCTSTR lpszText);
    CString GetTooltipText() const { return m_strTooltip; }

    // The sound played on each click: a file name, or a resource number
    // (MAKEINTRESOURCE) of hMod; null stops click sounds.
    DWORD SetSound(LPCTSTR lpszSound, HMODULE hMod = nullptr, BOOL bPlayOnClick = TRUE);
    // Plays the click sound; nothing when none is set.
    void PlayClickSound();

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnClicked();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    // A check-box button answers the system's check messages with its own
    // state, so that command updates can press and release it.
    afx_msg LRESULT OnSetCheckMessage(WPARAM wParam, LPARAM);
    afx_msg LRESULT OnGetCheckMessage(WPARAM, LPARAM);
    void PreSubclassWindow() override;
    void Repaint(BOOL bRepaint);
    void TakeOwnerDraw();

    std::optional<kv::draw::OwnedImage> m_image;
    std::optional<kv::draw::OwnedImage> m_disabledImage;
    CSize m_imageSize{0, 0};
    CSize m_disabledSize{0, 0};
    COLORREF m_crColors[BTNST_MAX_COLORS]{};
    BOOL m_bIsCheckBox = FALSE;
    int m_nCheck = 0;
    BYTE m_byAlign = ST_ALIGN_HORIZ;
    BOOL m_bIsFlat = TRUE;
    BOOL m_bDrawBorder = TRUE;
    BOOL m_bLargeFont = FALSE;
    CString m_strTooltip;
    CString m_strSound;
    UINT m_nSoundId = 0;
    HMODULE m_hSoundModule = nullptr;
    BOOL m_bPlayOnClick = FALSE;
    HMENU m_hMenu = nullptr;
    HWND m_hMenuParent = nullptr;

    DECLARE_MESSAGE_MAP()
};
