/*
 * Ties a keypad picture and its key table to one origin, so drawing and hit testing agree once
 * Place or PlaceAnchor has set it. Offsets and key sizes are scaled; the picture itself is drawn
 * at its own pixel size.
 */
#include "app/mainframe/PictureKeys.h"

#include "draw/CDC.h"
#include "draw/Png.h"
#include "ui/CHiDpi.h"
#include "ui/ResourceImage.h"

void CPictureKeys::PlaceAnchor(CPoint at, CPoint anchor)
{
    Place(at.x - AppScaleX(anchor.x), at.y - AppScaleY(anchor.y));
}

CRect CPictureKeys::KeyRect(const int rect[4]) const
{
    // With table origin x 10, picture origin x 100 and no scaling, a key at x 40 starts at 100 +
    // 30 = 130.
    const int left = m_origin.x + AppScaleX(rect[0] - m_tableOrigin.x);
    const int top = m_origin.y + AppScaleY(rect[1] - m_tableOrigin.y);
    return CRect(left, top, left + AppScaleX(rect[2]), top + AppScaleY(rect[3]));
}

bool CPictureKeys::Hit(const int rect[4], CPoint point) const
{
    const CRect r = KeyRect(rect);
    // Adjoining keys both match a tap on their common edge, so the caller's test order decides.
    return point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
}

bool CPictureKeys::Draw(CDC& dc, int imageId, CSize* size) const
{
    kv::draw::PngPicture picture;
    if (!kv::nvui::LoadResourceImage(imageId, picture))
        return false;
    CRect r(m_origin.x, m_origin.y, m_origin.x + picture.width(), m_origin.y + picture.height());
    dc.DrawPicture(picture.pixels(), &r);
    if (size)
        *size = CSize(picture.width(), picture.height());
    return true;
}
