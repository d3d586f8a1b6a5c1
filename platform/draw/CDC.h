// Device context: where a window, a bitmap or a test canvas is drawn on, with
// its selected pen, brush, font and bitmap, colours, origin and clipping.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/CString.h"
#include "draw/Canvas.h"
#include "draw/GdiObjects.h"
#include "draw/wingdi.h"
#include "framework/afxtypes.h"

class CWnd;

namespace kv::draw {

// Where a device context draws: a canvas, the offset of the context's (0, 0)
// on it and the area it may touch there, in canvas pixels.
struct DcTarget {
    std::shared_ptr<Canvas> canvas;
    POINT origin{0, 0};
    std::optional<Region> clip;
};

// The window layer resolves the device-context handles it hands out
// (BeginPaint, GetDC) into targets; without a resolver, or when it declines,
// the context draws nowhere and measures text with fixed metrics.
using DcResolver = std::function<bool(HDC, DcTarget&)>;
void set_dc_resolver(DcResolver resolver);

}  // namespace kv::draw

class CDC {
public:
    HDC m_hDC = nullptr;

    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // Takes a handle of the window layer and draws where it resolves to.
    BOOL Attach(HDC hDC);
    HDC Detach();
    // The window it draws into (provided by the window layer).
    CWnd* GetWindow() const;

    // Draws on `target` from now on (the recording canvas of a test, a
    // window's surface); keeps the selections.
    void SetTarget(const kv::draw::DcTarget& target);
    const std::shared_ptr<kv::draw::Canvas>& GetCanvas() const { return m_sh->target.canvas; }

    // A memory context drawing into the bitmap selected into it (a 1 x 1
    // bitmap until then).
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    bool IsMemoryDC() const { return m_sh->memory; }

    // Selection; the previous object is returned (owned by the caller's
    // object when there is one, else by this context). NULL on failure: a
    // deleted object, a bitmap into a window context or one already
    // selected into another context.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    // The clip region's kind (SIMPLEREGION ...), RGN_ERROR on failure.
    int SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }
    CGdiObject* SelectObject(CGdiObject* pObject);
    CGdiObject* SelectStockObject(int nIndex);
    HGDIOBJ SelectObject(HGDIOBJ h);
    HGDIOBJ GetCurrentObject(UINT type) const;
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_sh->state.textColor; }
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_sh->state.bkColor; }
    int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_sh->state.bkMode; }
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const { return m_sh->state.textAlign; }
    int SetPolyFillMode(int nPolyFillMode);
    int GetPolyFillMode() const { return m_sh->state.polyFillMode; }
    int SetStretchBltMode(int nStretchMode);
    int GetStretchBltMode() const { return m_sh->state.stretchMode; }

    // Origins in pixels: a logical point p lands at p - window origin +
    // viewport origin.
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const { return m_sh->state.viewportOrg; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return m_sh->state.windowOrg; }
    void LPtoDP(LPPOINT pts, int count = 1) const;
    void DPtoLP(LPPOINT pts, int count = 1) const;
    void LPtoDP(LPRECT r) const { LPtoDP(reinterpret_cast<LPPOINT>(r), 2); }
    void DPtoLP(LPRECT r) const { DPtoLP(reinterpret_cast<LPPOINT>(r), 2); }

    // The saved level (from 1), 0 on failure; RestoreDC takes a level or -1
    // for the last one.
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);

    // Clipping; regions and rectangles of the clip calls are in device
    // pixels of this context, those of Intersect/ExcludeClipRect logical.
    int SelectClipRgn(CRgn* pRgn);
    int SelectClipRgn(CRgn* pRgn, int nMode);
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int x1, int y1, int x2, int y2);
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    // Logical bounding box of what may be drawn.
    int GetClipBox(LPRECT r) const;
    BOOL PtVisible(int x, int y) const;
    BOOL RectVisible(LPCRECT r) const;

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_sh->state.pos; }
    BOOL Polyline(const POINT* pts, int nCount);
    BOOL Polygon(const POINT* pts, int nCount);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Arc(LPCRECT r, POINT start, POINT end) { return Arc(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y); }
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Pie(LPCRECT r, POINT start, POINT end) { return Pie(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y); }
    BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

    void FillRect(LPCRECT r, CBrush* pBrush);
    void FillSolidRect(LPCRECT r, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FrameRect(LPCRECT r, CBrush* pBrush);
    void Draw3dRect(LPCRECT r, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void DrawFocusRect(LPCRECT r);
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
    BOOL PaintRgn(CRgn* pRgn);
    // Rectangle modes only (GRADIENT_FILL_RECT_H, _V); FALSE for a vertex
    // index out of range or the triangle mode.
    BOOL GradientFill(const TRIVERTEX* pVertices, ULONG nVertices, const void* pMesh, ULONG nMeshElements,
                      DWORD dwMode);

    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str, str.GetLength()); }
    // lpDxWidths: the advance of each character in pixels, or null.
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, const int* lpDxWidths);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const int* lpDxWidths) {
        return ExtTextOut(x, y, nOptions, lpRect, str, static_cast<UINT>(str.GetLength()), lpDxWidths);
    }
    // nCount -1: up to the terminating zero. Returns the height of the text
    // in pixels (from the rectangle's top when centred or bottom-aligned);
    // with DT_CALCRECT draws nothing and sets the rectangle's right and
    // bottom to fit the text.
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) { return DrawText(str, str.GetLength(), lpRect, nFormat); }
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }
    CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;

    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    // PATCOPY fills with the selected brush; BLACKNESS, WHITENESS and
    // DSTINVERT need no brush.
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF SetPixel(POINT p, COLORREF crColor) { return SetPixel(p.x, p.y, crColor); }
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

    int GetDeviceCaps(int nIndex) const;

    // The imaging service's drawing: a picture with transparency
    // (premultiplied alpha, see kv::draw::PngPicture) stretched into the
    // logical rectangle and blended over what is there.
    BOOL DrawPicture(const kv::draw::Image& picture, LPCRECT rect);

private:
    struct State {
        HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        UINT textAlign = TA_LEFT | TA_TOP;
        int polyFillMode = ALTERNATE;
        int stretchMode = BLACKONWHITE;
        CPoint viewportOrg, windowOrg, pos;
        std::optional<kv::draw::Region> clip;  // device pixels of this context
    };
    class Op;
    friend class Op;

    static void acquire_state(State& s);
    static void release_state(State& s);

    void set_selected(HGDIOBJ& slot, HGDIOBJ h);
    void bitmap_changed();
    CGdiObject* wrapper(HGDIOBJ h, UINT type) const;
    // Logical to canvas pixels.
    POINT to_canvas(int x, int y) const;
    RECT to_canvas(const RECT& r) const;
    // Device pixels of this context that exist (the bitmap, the window area).
    RECT device_bounds() const;
    kv::draw::Region effective_clip() const { return drawing_clip(); }
    // The same, worked out once until the target or the clip changes: a map
    // of many markers draws each with a call of its own, and every call
    // works within it.
    const kv::draw::Region& drawing_clip() const;
    // Every change of the target or of the clip goes through here.
    void clip_changed() { m_sh->clipMemo.valid = false; }
    kv::draw::PenSpec pen_spec() const;
    kv::draw::BrushSpec brush_spec(HGDIOBJ brush) const;
    LOGFONT font_spec() const;
    BOOL shape(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void text_line(int x, int y, const std::wstring& text);

    // What the original kept in the device context itself: contexts
    // attached to the same handle share it, so colours and selections one
    // makes (a parent answering a control-colour message) hold for the other.
    struct Shared {
        Shared();
        ~Shared();
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;
        kv::draw::DcTarget target;
        State state;
        std::vector<State> saved;
        bool memory = false;
        HGDIOBJ defaultBitmap = nullptr;
        // drawing_clip() as last worked out, for this canvas of this size.
        struct ClipMemo {
            bool valid = false;
            const kv::draw::Canvas* canvas = nullptr;
            SIZE size{0, 0};
            kv::draw::Region region;
        };
        ClipMemo clipMemo;
    };
    std::shared_ptr<Shared> m_sh;
    mutable std::vector<std::unique_ptr<CGdiObject>> m_temps;
};
