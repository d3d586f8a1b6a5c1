/*
 * Ties framework objects to drawing handles. Creation calls end in Attach, which stores the handle
 * and enters it in one process-wide map guarded by g_mapMutex; Detach undoes both, so
 * FromHandlePermanent can lead from a bare handle back to its object. Font creation narrows down
 * to CreateFontIndirect, with point sizes turned into pixels on the way. The region methods here
 * skip the handle calls and work on the Region inside the live object.
 */
#include "draw/GdiObjects.h"

#include <cwchar>
#include <mutex>
#include <unordered_map>

#include "core/screen.h"
#include "draw/CDC.h"
#include "draw/GdiObject.h"

namespace {

std::mutex g_mapMutex;
std::unordered_map<HGDIOBJ, CGdiObject*>& permanent() {
    // Allocated once and not freed, so an object with static lifetime can still detach its handle
    // while the process shuts down.
    static auto* m = new std::unordered_map<HGDIOBJ, CGdiObject*>;
    return *m;
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ h) {
    if (m_hObject || !h) return FALSE;
    m_hObject = h;
    std::lock_guard<std::mutex> lock(g_mapMutex);
    permanent()[h] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (h) {
        std::lock_guard<std::mutex> lock(g_mapMutex);
        auto it = permanent().find(h);
        // If another object attached the same handle later, the entry names that one and has to
        // stay.
        if (it != permanent().end() && it->second == this) permanent().erase(it);
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    // Detach runs first, so the map entry is gone before the handle is freed and its address can
    // be used again.
    return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::FromHandlePermanent(HGDIOBJ h) {
    std::lock_guard<std::mutex> lock(g_mapMutex);
    auto it = permanent().find(h);
    return it == permanent().end() ? nullptr : it->second;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    // The struct starts zeroed and the last element is not written, so a name cut short is still
    // terminated.
    if (lpszFacename) wcsncpy(lf.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
    LOGFONT lf{};
    lf.lfHeight = nPointSize;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName) wcsncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* pDC) {
    if (!lf) return FALSE;
    LOGFONT copy = *lf;
    const int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : kv::screen_geometry().dpi;
    // Tenths of a point to a character height in pixels, rounded.
    const long tenths = copy.lfHeight;
    // 12 points is 120 tenths: at 96 dpi (120 * 96 + 360) / 720 gives 16, stored as -16. The minus
    // sign asks for character height, not cell height.
    copy.lfHeight = -static_cast<LONG>((tenths * dpi + 360) / 720);
    return CreateFontIndirect(&copy);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight) {
    return Attach(::CreateBitmap(nWidth, nHeight, 1, 32, nullptr));
}

BOOL CRgn::EqualRgn(const CRgn* other) const {
    kv::draw::GdiObject* a = kv::draw::live(m_hObject);
    kv::draw::GdiObject* b = other ? kv::draw::live(other->m_hObject) : nullptr;
    if (!a || !b || a->type != OBJ_REGION || b->type != OBJ_REGION) return FALSE;
    return a->region == b->region;
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
    kv::draw::GdiObject* o = kv::draw::live(m_hObject);
    if (o && o->type == OBJ_REGION) o->region = kv::draw::Region(RECT{x1, y1, x2, y2});
}

BOOL CRgn::RectInRegion(LPCRECT r) const {
    kv::draw::GdiObject* o = kv::draw::live(m_hObject);
    if (!o || o->type != OBJ_REGION || !r) return FALSE;
    // Touching edges do not count: the intersection must hold at least one pixel.
    return !kv::draw::Region::combine(o->region, kv::draw::Region(*r), RGN_AND).empty();
}
