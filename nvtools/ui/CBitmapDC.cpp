/*
 * Selects a new bitmap into a memory device context for drawing, and puts the previous bitmap back
 * before handing the new one over, because GDI does not delete a bitmap that is still selected.
 */
#include "ui/CBitmapDC.h"

CBitmapDC::CBitmapDC(int width, int height, CDC* compatible, COLORREF fill) {
    m_pBitmap = new CBitmap;
    m_pBitmap->CreateCompatibleBitmap(compatible, width, height);
    CreateCompatibleDC(compatible);
    m_pOldBitmap = SelectObject(m_pBitmap);
    FillSolidRect(0, 0, width, height, fill);
}

CBitmapDC::~CBitmapDC() {
    if (m_pBitmap) {
        delete Close();
    }
    DeleteDC();
}

CBitmap* CBitmapDC::Close() {
    if (!m_pBitmap) {
        return nullptr;
    }
    if (m_pOldBitmap) {
        SelectObject(m_pOldBitmap);
        m_pOldBitmap = nullptr;
    }
    CBitmap* bitmap = m_pBitmap;
    m_pBitmap = nullptr;
    return bitmap;
}
