// Framework objects over the drawing handles: pens, brushes, fonts, bitmaps
// and regions. Each deletes its handle when destroyed.
#pragma once

#include "draw/wingdi.h"
#include "framework/afxtypes.h"

class CDC;

// Owns at most one handle, from Attach until Detach or DeleteObject. Copying is deleted because
// two objects holding one handle would both delete it. To reuse an object for a new handle, call
// DeleteObject first, since Attach takes a handle only while m_hObject is null.
class CGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    // Virtual, so deleting through a CGdiObject pointer runs the derived destructor too.
    virtual ~CGdiObject();

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    // FALSE when a handle is already attached or h is null.
    BOOL Attach(HGDIOBJ h);
    // Hands the handle to the caller, who must delete it from then on; null when nothing was
    // attached.
    HGDIOBJ Detach();
    // FALSE when no handle is attached, so a second call does no harm.
    BOOL DeleteObject();
    // Returns the bytes copied, or 0 for a dead handle, a null buffer or a size smaller than the
    // object's structure.
    int GetObject(int size, LPVOID buffer) const { return ::GetObject(m_hObject, size, buffer); }
    UINT GetObjectType() const { return ::GetObjectType(m_hObject); }
    // The object that owns the handle, null when none does.
    static CGdiObject* FromHandlePermanent(HGDIOBJ h);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // width in pixels.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
    BOOL CreatePenIndirect(const LOGPEN* lp) { return Attach(::CreatePenIndirect(lp)); }
    int GetLogPen(LOGPEN* lp) const { return GetObject(sizeof(LOGPEN), lp); }
    operator HPEN() const { return m_hObject; }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
    BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
    // Makes a brush of its own that this object deletes, unlike GetSysColorBrush, which hands out
    // a shared stock brush. An index out of range gives black, as GetSysColor returns 0 for it.
    BOOL CreateSysColorBrush(int nIndex) { return CreateSolidBrush(::GetSysColor(nIndex)); }
    int GetLogBrush(LOGBRUSH* lb) const { return GetObject(sizeof(LOGBRUSH), lb); }
    operator HBRUSH() const { return m_hObject; }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
    // nHeight in pixels as LOGFONT's lfHeight.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // nPointSize in tenths of a point, converted at the device's pixels per
    // inch (the screen's when pDC is null).
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    // Reads lfHeight as tenths of a point and converts it in a copy, so the caller's structure
    // keeps its value. FALSE when lf is null.
    BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }
    operator HFONT() const { return m_hObject; }
};

class CBitmap : public CGdiObject {
public:
    // width, height in pixels.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    // The bitmap has 32 bits a pixel whatever pDC is; pDC is not read and may be null.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    operator HBITMAP() const { return m_hObject; }
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT r) {
        return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : FALSE;
    }
    BOOL CreatePolygonRgn(const POINT* pts, int nCount, int nMode) { return Attach(::CreatePolygonRgn(pts, nCount, nMode)); }
    // Writes the result into the region this object already holds, so create one first, even an
    // empty one. Returns the kind of the result, or RGN_ERROR when this object or a needed source
    // has no live region.
    int CombineRgn(const CRgn* a, const CRgn* b, int nMode) {
        return ::CombineRgn(m_hObject, a ? a->m_hObject : nullptr, b ? b->m_hObject : nullptr, nMode);
    }
    // Passes src twice, but RGN_COPY reads just the first source.
    int CopyRgn(const CRgn* src) { return CombineRgn(src, src, RGN_COPY); }
    BOOL EqualRgn(const CRgn* other) const;
    // Replaces the area inside the attached region and keeps the handle, so whoever stores that
    // handle sees the new shape. Does nothing when no region is attached.
    void SetRectRgn(int x1, int y1, int x2, int y2);
    void SetRectRgn(LPCRECT r) { if (r) SetRectRgn(r->left, r->top, r->right, r->bottom); }
    int OffsetRgn(int x, int y) { return ::OffsetRgn(m_hObject, x, y); }
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    int GetRgnBox(LPRECT r) const { return ::GetRgnBox(m_hObject, r); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(m_hObject, x, y); }
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    // TRUE when the rectangle and the region share at least one pixel; FALSE for a null rectangle.
    BOOL RectInRegion(LPCRECT r) const;
    operator HRGN() const { return m_hObject; }
};
