// A 24-bit device-independent bitmap with direct pixel access, for pictures
// composed or examined pixel by pixel (the instrument's electronic level).
#pragma once

#include "draw/CDC.h"
#include "draw/wingdi.h"
#include "framework/afxtypes.h"

// One pixel as the bitmap stores it.
struct BGRColor {
    BYTE m_B = 0;
    BYTE m_G = 0;
    BYTE m_R = 0;
};

class CSTScreenBuffer {
public:
    CSTScreenBuffer() = default;
    CSTScreenBuffer(const CSTScreenBuffer&) = delete;
    CSTScreenBuffer& operator=(const CSTScreenBuffer&) = delete;
    virtual ~CSTScreenBuffer();

    // (Re)creates the bitmap, width x height pixels, contents undefined. A
    // size that cannot be made (not positive, too large, no memory) leaves an
    // empty 0 x 0 buffer that every call still accepts.
    void Create(int width, int height);
    // As above, every pixel set to colour.
    void Create(int width, int height, COLORREF colour);
    // A copy of source scaled by factor (sizes truncated); a plain copy at 1.0.
    void Create(HBITMAP source, double factor);
    // A copy of rect (pixels of source).
    void Create(CDC* source, CRect rect);
    // From tightly packed red, green, blue bytes, top row first; data holds
    // width x height x 3 bytes.
    void CreateRGB(const void* data, int width, int height);
    // A new bitmap made as CreateRGB makes it; the caller deletes it. Null
    // when it cannot be made.
    static HBITMAP CreateBitmapByRGBArray(const void* data, int width, int height);
    // The application's bitmap resource id: 1, or 0 (buffer unchanged) when
    // there is none.
    int LoadBmp(UINT id);

    // Pixels at (x, y), y counted from the top. Outside the buffer a set does
    // nothing and a get answers black.
    void SetPoint(int x, int y, unsigned char red, unsigned char green, unsigned char blue);
    void SetPointRGB(int x, int y, COLORREF colour);
    BGRColor GetPoint(int x, int y) const;
    COLORREF GetPointRGB(int x, int y) const;

    // Copies the picture to at (pixels of target); the copy's result, 0 when
    // there is nothing to copy or no context could be made.
    int Draw(CDC* target, CPoint at);
    // The buffer's own context with the bitmap selected, made on first use;
    // null for an empty buffer.
    CDC* GetDC();
    void ReleaseDC();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetCorrectedWidth() const { return m_nCorrectedWidth; }
    // Rows bottom-up, each corrected width x 3 bytes blue, green, red; null
    // for an empty buffer.
    BYTE* GetPointsArray() const { return m_pBuffer; }
    HBITMAP GetHBitmap() const { return m_hBitmap; }
    // width in pixels rounded up to a multiple of 4.
    static int CorrectedWidth(int width) { return ((width + 3) / 4) * 4; }

private:
    void Destroy();
    // The first byte of pixel (x, y); null outside the buffer.
    BYTE* PixelAt(int x, int y) const;
    HBITMAP Detach();

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCorrectedWidth = 0;
    BYTE* m_pBuffer = nullptr;
    HBITMAP m_hBitmap = nullptr;
    CDC* m_pDC = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
};
