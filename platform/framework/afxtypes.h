// Point, size and rectangle classes over the window system's plain
// structures, in pixels.
#pragma once

#include <algorithm>

#include "framework/winuser.h"

// Gives the window system's size, point and rectangle structures constructors, comparison and
// arithmetic. Each class derives from the plain structure and adds no data, so its objects go
// wherever the structure is expected. The operators on sizes and points return new values, apart
// from += and -=, while the rectangle's moving, growing and combining methods change the object
// itself, mostly through the system function of the same name. A rectangle's right and bottom
// edges lie just outside its area, which is why width is simply right minus left.
class CSize : public tagSIZE {
public:
    CSize() : tagSIZE{0, 0} {}
    CSize(int x, int y) : tagSIZE{x, y} {}
    CSize(SIZE s) : tagSIZE(s) {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    // Two of a kind (here and in CPoint and CRect): an exact match, so the
    // reversed form of the one above does not compete with it.
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
    CSize operator+(SIZE o) const { return CSize(cx + o.cx, cy + o.cy); }
    CSize operator-(SIZE o) const { return CSize(cx - o.cx, cy - o.cy); }
};

class CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int x0, int y0) : tagPOINT{x0, y0} {}
    CPoint(POINT p) : tagPOINT(p) {}
    // x in the low word, y in the high word, as mouse messages carry them.
    explicit CPoint(LPARAM packed) : tagPOINT{GET_X_LPARAM(packed), GET_Y_LPARAM(packed)} {}
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void SetPoint(int x0, int y0) {
        x = x0;
        y = y0;
    }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a distance and so a CSize; adding a CSize to a point gives a
    // point again.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint& operator+=(SIZE s) {
        x += s.cx;
        y += s.cy;
        return *this;
    }
    CPoint& operator-=(SIZE s) {
        x -= s.cx;
        y -= s.cy;
        return *this;
    }
};

class CRect : public tagRECT {
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    CRect(const RECT& r) : tagRECT(r) {}
    // A null pointer gives the all-zero rectangle instead of being read.
    CRect(LPCRECT r) : tagRECT(r ? *r : RECT{0, 0, 0, 0}) {}
    // A corner at (10, 20) with a size of 30 by 40 gives right 40 and bottom 60.
    CRect(POINT topLeft, SIZE size) : tagRECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // The pointer is to this object, so a function that takes an LPRECT writes its result straight
    // into it.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half pixel: edges 0 and 5 give 2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than IsRectEmpty, which also holds for a rectangle without width or height
    // elsewhere: {5, 5, 5, 9} is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(LPCRECT r) { ::CopyRect(this, r); }
    BOOL EqualRect(LPCRECT r) const { return ::EqualRect(this, r); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
    void OffsetRect(SIZE s) { ::OffsetRect(this, s.cx, s.cy); }
    // Shifts by the distance from the present corner, so the size stays: with left at 10, an x of
    // 25 moves both vertical edges by 15.
    void MoveToXY(int x, int y) { ::OffsetRect(this, x - left, y - top); }
    void MoveToX(int x) { ::OffsetRect(this, x - left, 0); }
    void MoveToY(int y) { ::OffsetRect(this, 0, y - top); }
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    // Each side moves outward by its own amount; negative amounts move it inward, which is how the
    // four-sided DeflateRect works.
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    // Puts the edges in order after, say, a drag up or to the left: {30, 0, 10, 5} becomes {10, 0,
    // 30, 5}.
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
    bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != FALSE; }
    bool operator==(const CRect& r) const { return ::EqualRect(this, &r) != FALSE; }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    CRect& operator=(const RECT& r) {
        left = r.left;
        top = r.top;
        right = r.right;
        bottom = r.bottom;
        return *this;
    }
};
