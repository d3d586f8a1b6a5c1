#include "ui/CSTScreenBuffer.h"

#include <cstring>

#include "ui/CKVBaseApp.h"

namespace {
// Pictures of this system are screen-sized; this bounds what a hostile size
// can make us allocate (bytes of pixel data).
constexpr long long kMaxBytes = 64LL * 1024 * 1024;
}  // namespace

CSTScreenBuffer::~CSTScreenBuffer() { Destroy(); }

void CSTScreenBuffer::Destroy() {
    if (m_hBitmap) {
        ReleaseDC();
        ::DeleteObject(m_hBitmap);
    }
    m_hBitmap = nullptr;
    m_pBuffer = nullptr;
    m_nWidth = m_nHeight = m_nCorrectedWidth = 0;
}

HBITMAP CSTScreenBuffer::Detach() {
    ReleaseDC();
    HBITMAP bitmap = m_hBitmap;
    m_hBitmap = nullptr;
    m_pBuffer = nullptr;
    m_nWidth = m_nHeight = m_nCorrectedWidth = 0;
    return bitmap;
}

void CSTScreenBuffer::Create(int width, int height) {
    Destroy();
    if (width <= 0 || height <= 0) {
        return;
    }
    const int corrected = CorrectedWidth(width);
    const long long bytes = static_cast<long long>(corrected) * height * 3;
    if (corrected < width || bytes > kMaxBytes) {
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = corrected;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(bytes);
    info.bmiHeader.biXPelsPerMeter = 3780;
    info.bmiHeader.biYPelsPerMeter = 3780;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) {
            ::DeleteObject(bitmap);
        }
        return;
    }
    m_hBitmap = bitmap;
    m_pBuffer = static_cast<BYTE*>(bits);
    m_nWidth = width;
    m_nHeight = height;
    m_nCorrectedWidth = corrected;
}

void CSTScreenBuffer::Create(int width, int height, COLORREF colour) {
    Create(width, height);
    for (int y = 0; y < m_nHeight; ++y) {
        for (int x = 0; x < m_nWidth; ++x) {
            SetPointRGB(x, y, colour);
        }
    }
}

void CSTScreenBuffer::Create(HBITMAP source, double factor) {
    BITMAP info{};
    if (!source || ::GetObject(source, sizeof(info), &info) == 0 || !(factor > 0.0)) {
        Destroy();
        return;
    }
    const double w = info.bmWidth * factor;
    const double h = info.bmHeight * factor;
    if (!(w < 1e9 && h < 1e9)) {
        Destroy();
        return;
    }
    Create(static_cast<int>(w), static_cast<int>(h));
    CDC* dc = GetDC();
    if (!dc) {
        return;
    }
    CDC sourceDC;
    sourceDC.CreateCompatibleDC(dc);
    HGDIOBJ old = sourceDC.SelectObject(static_cast<HGDIOBJ>(source));
    if (factor == 1.0) {
        dc->BitBlt(0, 0, m_nWidth, m_nHeight, &sourceDC, 0, 0, SRCCOPY);
    } else {
        dc->StretchBlt(0, 0, m_nWidth, m_nHeight, &sourceDC, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    }
    if (old) {
        sourceDC.SelectObject(old);
    }
    sourceDC.DeleteDC();
    ReleaseDC();
}

void CSTScreenBuffer::Create(CDC* source, CRect rect) {
    Create(rect.Width(), rect.Height());
    CDC* dc = source ? GetDC() : nullptr;
    if (!dc) {
        return;
    }
    dc->BitBlt(0, 0, m_nWidth, m_nHeight, source, rect.left, rect.top, SRCCOPY);
    ReleaseDC();
}

void CSTScreenBuffer::CreateRGB(const void* data, int width, int height) {
    Create(width, height);
    if (!data) {
        return;
    }
    const BYTE* rgb = static_cast<const BYTE*>(data);
    for (int y = 0; y < m_nHeight; ++y) {
        for (int x = 0; x < m_nWidth; ++x) {
            const BYTE* p = rgb + (static_cast<size_t>(y) * m_nWidth + x) * 3;
            SetPoint(x, y, p[0], p[1], p[2]);
        }
    }
}

HBITMAP CSTScreenBuffer::CreateBitmapByRGBArray(const void* data, int width, int height) {
    CSTScreenBuffer buffer;
    buffer.CreateRGB(data, width, height);
    return buffer.Detach();
}

int CSTScreenBuffer::LoadBmp(UINT id) {
    HBITMAP bitmap = KVGetApp()->LoadBitmapNV(id);
    if (!bitmap) {
        return 0;
    }
    Create(bitmap, 1.0);
    return 1;
}

BYTE* CSTScreenBuffer::PixelAt(int x, int y) const {
    if (!m_pBuffer || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) {
        return nullptr;
    }
    const size_t index = static_cast<size_t>(x) + static_cast<size_t>(m_nCorrectedWidth) * (m_nHeight - 1 - y);
    return m_pBuffer + index * 3;
}

void CSTScreenBuffer::SetPoint(int x, int y, unsigned char red, unsigned char green, unsigned char blue) {
    if (BYTE* p = PixelAt(x, y)) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    }
}

void CSTScreenBuffer::SetPointRGB(int x, int y, COLORREF colour) {
    SetPoint(x, y, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

BGRColor CSTScreenBuffer::GetPoint(int x, int y) const {
    BGRColor c;
    if (const BYTE* p = PixelAt(x, y)) {
        c.m_B = p[0];
        c.m_G = p[1];
        c.m_R = p[2];
    }
    return c;
}

COLORREF CSTScreenBuffer::GetPointRGB(int x, int y) const {
    const BGRColor c = GetPoint(x, y);
    return RGB(c.m_R, c.m_G, c.m_B);
}

int CSTScreenBuffer::Draw(CDC* target, CPoint at) {
    ReleaseDC();
    if (!target || !m_hBitmap) {
        return 0;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(target)) {
        return 0;
    }
    HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(m_hBitmap));
    const BOOL copied = target->BitBlt(at.x, at.y, m_nWidth, m_nHeight, &memory, 0, 0, SRCCOPY);
    if (old) {
        memory.SelectObject(old);
    }
    memory.DeleteDC();
    return copied;
}

CDC* CSTScreenBuffer::GetDC() {
    if (m_pDC) {
        return m_pDC;
    }
    if (!m_hBitmap) {
        return nullptr;
    }
    CDC* dc = new CDC;
    if (!dc->CreateCompatibleDC(nullptr)) {
        delete dc;
        return nullptr;
    }
    m_hOldBitmap = dc->SelectObject(static_cast<HGDIOBJ>(m_hBitmap));
    if (!m_hOldBitmap) {
        dc->DeleteDC();
        delete dc;
        return nullptr;
    }
    m_pDC = dc;
    return m_pDC;
}

void CSTScreenBuffer::ReleaseDC() {
    if (!m_pDC) {
        return;
    }
    if (m_hOldBitmap) {
        m_pDC->SelectObject(m_hOldBitmap);
    }
    m_pDC->DeleteDC();
    delete m_pDC;
    m_pDC = nullptr;
    m_hOldBitmap = nullptr;
}
