/*
 * Draws a static text in its own colours and lets its font be altered in place. A font change
 * reads the current LOGFONT through ReadFont, alters one member and hands the result to
 * ReplaceFont, which swaps the control's font. Colours are applied when the control's colour
 * message is reflected back to it. The object owns the font and the brush, and the window merely
 * borrows them.
 */
#include "app/mainframe/StaticEx.h"

#include <cstdlib>

#include "draw/CDC.h"
#include "framework/CDC.h"
#include "ui/CKVBaseApp.h"
#include "ui/WindowFont.h"
#include "ui/structAppColours.h"

IMPLEMENT_DYNAMIC(CStaticEx, CStatic)

BEGIN_MESSAGE_MAP(CStaticEx, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CStaticEx::CStaticEx() : m_textColour(::GetSysColor(COLOR_BTNTEXT)), m_bkColour(::GetSysColor(COLOR_BTNFACE))
{
    // The application's face colour, where there is one, replaces the system's; this must precede
    // the brush, which is made from it once.
    if (structAppColours* colours = KVGetApp()->GetAppColoursPtr())
        m_bkColour = colours->crFace1;
    m_brush.CreateSolidBrush(m_bkColour);
}

CStaticEx::~CStaticEx()
{
    m_font.DeleteObject();
    m_brush.DeleteObject();
}

HBRUSH CStaticEx::CtlColor(CDC* pDC, UINT)
{
    pDC->SetTextColor(m_textColour);
    // The text background has to match the brush, or the characters would stand in boxes of
    // another colour.
    pDC->SetBkColor(m_bkColour);
    // A window layer that keeps no font per control draws with the device
    // context's font, so the font set here must be in it.
    if (m_font.GetSafeHandle())
        pDC->SelectObject(const_cast<CFont*>(&m_font));
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}

bool CStaticEx::ReadFont(LOGFONT& out) const
{
    // No window means no font, so the size and weight setters answer 0 and change nothing before
    // the control is created.
    if (!m_hWnd)
        return false;
    // A control that reports no font of its own draws with the one set here,
    // or else with the system's default font.
    HGDIOBJ font = kv::nvui::GetWindowFont(this);
    if (!font)
        font = m_font.GetSafeHandle();
    if (!font)
        font = ::GetStockObject(DEFAULT_GUI_FONT);
    return font && ::GetObject(font, sizeof(LOGFONT), &out) == static_cast<int>(sizeof(LOGFONT));
}

int CStaticEx::ReplaceFont(const LOGFONT& font)
{
    CFont made;
    if (!made.CreateFontIndirect(&font))
        return 0;
    // The control takes the new font before the old one is released.
    HGDIOBJ handle = made.Detach();
    kv::nvui::SetWindowFont(this, static_cast<HFONT>(handle), TRUE);
    m_font.DeleteObject();
    m_font.Attach(handle);
    return 1;
}

int CStaticEx::SetFontHeight(int height)
{
    LOGFONT lf{};
    if (!ReadFont(lf))
        return 0;
    // A negative lfHeight asks for the character height, a positive one for the cell height with
    // its leading. Both 16 and -16 end up as -16.
    lf.lfHeight = -std::abs(height);
    return ReplaceFont(lf);
}

int CStaticEx::SetBold(int bold)
{
    LOGFONT lf{};
    if (!ReadFont(lf))
        return 0;
    lf.lfWeight = bold ? 700 : 400;
    return ReplaceFont(lf);
}

void CStaticEx::SetTextColor(COLORREF colour)
{
    // Kept even without a window; CtlColor picks it up at the next paint.
    m_textColour = colour;
    if (m_hWnd)
        Invalidate(FALSE);
}

int CStaticEx::GetFontHeight() const
{
    LOGFONT lf{};
    if (!ReadFont(lf))
        return 0;
    return std::abs(static_cast<int>(lf.lfHeight));
}

int CStaticEx::GetFontWeight() const
{
    LOGFONT lf{};
    if (!ReadFont(lf))
        return 0;
    return static_cast<int>(lf.lfWeight);
}

CSize CStaticEx::GetTextExtent(const CString& text) const
{
    CString measured = text;
    if (measured.IsEmpty() && m_hWnd)
        GetWindowText(measured);
    if (measured.IsEmpty())
        return CSize(0, 0);
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    CClientDC screen(nullptr);
    CDC dc;
    // A memory context keeps the measuring off the screen. The white fill has no influence on the
    // size returned.
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, client.Width() + 40, client.Height() + 40);
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, client.Width() + 40, client.Height() + 40, RGB(255, 255, 255));
    CFont* oldFont = nullptr;
    CFont* font = const_cast<CFont*>(&m_font);
    if (font->GetSafeHandle())
        oldFont = dc.SelectObject(font);
    const CSize size = dc.GetTextExtent(measured);
    if (oldFont)
        dc.SelectObject(oldFont);
    // A bitmap cannot be deleted while it is selected, and this one is destroyed before the
    // context, so the old one goes back first.
    dc.SelectObject(oldBitmap);
    return size;
}
