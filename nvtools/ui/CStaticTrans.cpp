#include "ui/CStaticTrans.h"

#include "framework/CDC.h"
#include "ui/WindowFont.h"

#ifndef CTLCOLOR_STATIC
#define CTLCOLOR_STATIC 6
#endif

IMPLEMENT_DYNAMIC(CStaticTrans, CStatic)

BEGIN_MESSAGE_MAP(CStaticTrans, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CStaticTrans::~CStaticTrans() { delete m_pFont; }

HBRUSH CStaticTrans::CtlColor(CDC* dc, UINT) {
    m_brush.DeleteObject();
    m_brush.Attach(::GetStockObject(HOLLOW_BRUSH));
    if (dc) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(m_crText);
    }
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}

void CStaticTrans::SetTextColor(COLORREF colour) {
    m_crText = colour;
    UpdateCtrl();
}

void CStaticTrans::ST_SetFont(CFont* font) {
    if (font != m_pFont) {
        delete m_pFont;
        m_pFont = font;
    }
    kv::nvui::SetWindowFont(this, m_pFont ? static_cast<HFONT>(m_pFont->GetSafeHandle()) : nullptr, TRUE);
    UpdateCtrl();
}

void CStaticTrans::UpdateCtrl() {
    CWnd* parent = GetParent();
    if (!GetSafeHwnd() || !parent) {
        return;
    }
    CRect rect;
    GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    rect.InflateRect(2, 2);
    parent->InvalidateRect(&rect, FALSE);
    Invalidate(FALSE);
}

BOOL CStaticTrans::OnEraseBkgnd(CDC*) { return TRUE; }

// The static draws its own text so that the parent's picture stays under it.
void CStaticTrans::OnPaint() {
    CPaintDC dc(this);
    CtlColor(&dc, CTLCOLOR_STATIC);
    CFont* oldFont = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
    CString text;
    GetWindowText(text);
    CRect rect;
    GetClientRect(&rect);
    const DWORD align = GetStyle() & 0x3;
    UINT format = DT_WORDBREAK;
    format |= align == SS_CENTER ? DT_CENTER : align == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    dc.DrawText(text, &rect, format);
    if (oldFont) {
        dc.SelectObject(oldFont);
    }
}
