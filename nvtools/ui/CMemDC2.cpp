#include "ui/CMemDC2.h"

CMemDC2::CMemDC2(CDC* target, CRect* rect) {
    if (!target || !rect) {
        return;
    }
    m_pTarget = target;
    m_rect = *rect;
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height());
    m_pOldBitmap = SelectObject(&m_bitmap);
    FillSolidRect(&m_rect, ::GetSysColor(COLOR_BTNFACE));
}

CMemDC2::~CMemDC2() {
    if (!m_pTarget) {
        return;
    }
    m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top,
                      SRCCOPY);
    if (m_pOldBitmap) {
        SelectObject(m_pOldBitmap);
    }
    m_bitmap.DeleteObject();
    DeleteDC();
}
