/*
 * Converts design sizes to screen pixels, either by pixel density relative to 96 or by a plain
 * resolution factor, and multiplies by the application's display scale. InitScaling must run first
 * for the density route: while a density is 0, those functions return the value as it came,
 * without the display scale.
 */
#include "ui/CHiDpi.h"

#include <cstdlib>

#include "core/CString.h"
#include "core/msgbox.h"
#include "draw/CDC.h"
#include "ui/CKVBaseApp.h"

namespace {
double DisplayScale() { return KVGetApp()->GetDisplayScale(); }

int ScaleInt(int v, int logPixels) {
    if (logPixels == 0) {
        return v;
    }
    const long long magnitude = std::llabs(static_cast<long long>(v));
    // The 48 is half the divisor, so the division rounds to nearest; working on the magnitude
    // makes -v mirror v. With 144 logical pixels, 5 gives (720 + 48) / 96 = 8 and -5 gives -8. The
    // display scale comes afterwards and its fraction is cut off.
    const long long n = (magnitude * logPixels + 48) / 96;
    const double scaled = static_cast<double>(v < 0 ? -n : n) * DisplayScale();
    return static_cast<int>(scaled);
}
}  // namespace

void CHiDpi::InitScaling() {
    if (m_logPixelsX != 0) {
        return;
    }
    // A context without a target measures the screen.
    const CDC screen;
    m_resFactorX = 2;
    m_resFactorY = 2;
    m_logPixelsX = screen.GetDeviceCaps(LOGPIXELSX) * 2;
    m_logPixelsY = screen.GetDeviceCaps(LOGPIXELSY) * 2;
}

int CHiDpi::ScaleX(int v) const { return ScaleInt(v, m_logPixelsX); }

int CHiDpi::ScaleY(int v) const { return ScaleInt(v, m_logPixelsY); }

double CHiDpi::ScaleX(double v) const {
    if (m_logPixelsX == 0) {
        return v;
    }
    return v * (m_logPixelsX / 96.0) * DisplayScale();
}

double CHiDpi::ScaleY(double v) const {
    if (m_logPixelsY == 0) {
        return v;
    }
    const double sign = v < 0.0 ? -1.0 : 1.0;
    return sign * ((std::abs(v) * m_logPixelsY + 48.0) / 96.0) * DisplayScale();
}

int CHiDpi::ScaleX2(int v) const {
    return static_cast<int>(static_cast<double>(v) * m_resFactorX * DisplayScale());
}

int CHiDpi::ScaleY2(int v) const {
    return static_cast<int>(static_cast<double>(v) * m_resFactorY * DisplayScale());
}

double CHiDpi::ScaleX2(double v) const { return v * m_resFactorX * DisplayScale(); }

double CHiDpi::ScaleY2(double v) const { return v * m_resFactorY * DisplayScale(); }

void CHiDpi::TestCodeOnly_OutputInfo() const {
    CString text;
    text.Format(L"logX=%d, logY=%d, resX=%d, resY=%d", m_logPixelsX, m_logPixelsY, m_resFactorX, m_resFactorY);
    AfxMessageBox(text);
}

int AppScaleX(int v)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int AppScaleY(int v)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}
