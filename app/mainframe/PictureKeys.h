// A keypad drawn as one picture: the dialog's layout places the picture, and
// a tap is matched against each key where the picture shows it, so keys and
// controls move together on every screen size.
#pragma once

#include "framework/afxtypes.h"

class CDC;

class CPictureKeys {
public:
    // A key table gives its rectangles (x, y, width, height, design pixels)
    // as they lie with the picture's top-left corner at `tableOrigin`
    // (design pixels of the client area).
    explicit CPictureKeys(CPoint tableOrigin = CPoint(0, 0)) : m_tableOrigin(tableOrigin) {}

    void SetTableOrigin(CPoint tableOrigin) { m_tableOrigin = tableOrigin; }
    // left, top: the picture's top-left corner (pixels of the client area).
    void Place(int left, int top) { m_origin = CPoint(left, top); }
    // Places the picture so that its design point `anchor` (design pixels
    // from its top-left corner) falls on `at` (pixels of the client area):
    // the corner of the layout's first cell on the picture's first key cell.
    void PlaceAnchor(CPoint at, CPoint anchor);
    CPoint GetOrigin() const { return m_origin; }
    // The key's rectangle on the screen (pixels of the client area); a tap
    // on its right or bottom edge still belongs to it.
    CRect KeyRect(const int rect[4]) const;
    bool Hit(const int rect[4], CPoint point) const;
    // The picture `imageId` of the resource library at its own pixel size,
    // its top-left corner at the origin; false when there is none. size, when
    // given, receives its size (pixels).
    bool Draw(CDC& dc, int imageId, CSize* size = nullptr) const;

private:
    CPoint m_tableOrigin;
    CPoint m_origin;
};
