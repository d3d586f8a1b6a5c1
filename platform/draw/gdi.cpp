// Object registry, stock objects, system colours and the creation calls.
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "draw/GdiObject.h"

namespace kv::draw {

namespace {

// The mutex and the set below are allocated once and not freed, so objects destroyed late in
// process shutdown can still delete their handles.
std::mutex& registry_mutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
// The handles that are valid now. A handle is the address of its GdiObject, and membership here is
// what makes it usable.
std::unordered_set<GdiObject*>& registry() {
    static auto* s = new std::unordered_set<GdiObject*>;
    return *s;
}

}  // namespace

OwnedImage::OwnedImage(int width, int height, uint32_t fill) {
    // Negative sides become 0, so the product below cannot turn into a huge size. An image without
    // pixels has null data and reports empty().
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    m_view.width = width;
    m_view.height = height;
    m_view.stride = width * 4;
    m_view.data = m_pixels.empty() ? nullptr : m_pixels.data();
}

// Copies a section's bits into the separate image that drawing uses. Does nothing for a plain
// bitmap or for an aliased section, whose image already is the bits.
void BitmapData::dib_to_image() {
    if (!dib || aliased || image.empty()) return;
    const int bytes = bpp / 8;
    for (int y = 0; y < image.height; ++y) {
        // A bottom-up section stores its last row first: with a height of 3, image row 0 comes
        // from stored row 2.
        const uint8_t* src = dibBits.data() + static_cast<size_t>(bottomUp ? image.height - 1 - y : y) * dibStride;
        uint32_t* dst = image.row(y);
        // Bytes are stored blue, green, red. A fourth byte in a 32-bit section is skipped, so the
        // image's top byte ends up 0.
        for (int x = 0; x < image.width; ++x, src += bytes) dst[x] = src[0] | (uint32_t(src[1]) << 8) | (uint32_t(src[2]) << 16);
    }
}

// The way back, so that code reading the section's bits sees what was drawn. It overwrites the
// bits' colours, so bits written directly have to go through dib_to_image first.
void BitmapData::image_to_dib() {
    if (!dib || aliased || image.empty()) return;
    const int bytes = bpp / 8;
    for (int y = 0; y < image.height; ++y) {
        uint8_t* dst = dibBits.data() + static_cast<size_t>(bottomUp ? image.height - 1 - y : y) * dibStride;
        const uint32_t* src = image.row(y);
        for (int x = 0; x < image.width; ++x, dst += bytes) {
            // The fourth byte of a 32-bit pixel and the padding at the end of a row keep what they
            // held.
            dst[0] = src[x] & 0xFF;
            dst[1] = (src[x] >> 8) & 0xFF;
            dst[2] = (src[x] >> 16) & 0xFF;
        }
    }
}

// Creates an object and makes its handle valid at once. Callers fill in the pen, brush, font,
// bitmap or region afterwards, before they hand the handle out.
HGDIOBJ new_object(DWORD type) {
    auto* o = new GdiObject;
    o->type = type;
    std::lock_guard<std::mutex> lock(registry_mutex());
    registry().insert(o);
    return o;
}

// The lookup compares the address without reading through it, so a deleted handle gives null and
// freed memory is not touched. No reference is taken: the result holds only while nobody deletes
// the object. Use acquire to keep it longer.
GdiObject* live(HGDIOBJ h) {
    if (!h) return nullptr;
    std::lock_guard<std::mutex> lock(registry_mutex());
    return registry().count(h) ? h : nullptr;
}

HGDIOBJ acquire(HGDIOBJ h) {
    std::lock_guard<std::mutex> lock(registry_mutex());
    if (!h || !registry().count(h)) return nullptr;
    // Counted under the same lock as the lookup, so DeleteObject cannot drop the object between
    // the two steps.
    h->refs.fetch_add(1);
    return h;
}

// Pairs with acquire, and also works on an object that has already left the registry: DeleteObject
// removes the handle first and then releases.
void release(HGDIOBJ h) {
    if (!h) return;
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (h->refs.fetch_sub(1) == 1) delete h;
}

const char* face_family(const LOGFONT& font) {
    // Lower-cased in place: asked at every measurement of a text.
    wchar_t lower[LF_FACESIZE];
    size_t n = 0;
    // Bounded by LF_FACESIZE, so a name that fills the whole array without a terminator is handled
    // too.
    for (; n < LF_FACESIZE && font.lfFaceName[n]; ++n) lower[n] = static_cast<wchar_t>(std::towlower(font.lfFaceName[n]));
    const std::wstring_view face(lower, n);
    // The low two bits of lfPitchAndFamily hold the pitch and the high four the family. "Courier
    // New" matches by name, an unknown face matches by FIXED_PITCH, and FF_MODERN counts only when
    // no name is given.
    const bool mono = face.find(L"courier") != std::wstring::npos || face.find(L"mono") != std::wstring::npos ||
                      face == L"lucida console" || face == L"consolas" || (font.lfPitchAndFamily & 0x3) == FIXED_PITCH ||
                      (face.empty() && (font.lfPitchAndFamily & 0xF0) == FF_MODERN);
    return mono ? "DejaVu Sans Mono" : "DejaVu Sans";
}

LOGFONT default_font() {
    LOGFONT lf{};
    // Negative, as in LOGFONT: a character height of 16 pixels, not a cell height.
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    wcscpy(lf.lfFaceName, L"Tahoma");
    return lf;
}

}  // namespace kv::draw

using namespace kv::draw;

namespace {

// A high-contrast scheme for a screen read outdoors.
const COLORREF kSysColors[KV_SYSCOLOR_COUNT] = {
    RGB(200, 200, 200),  // scroll bar
    RGB(255, 255, 255),  // background
    RGB(0, 64, 128),     // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(0, 0, 0),        // active border
    RGB(128, 128, 128),  // inactive border
    RGB(224, 224, 224),  // application workspace
    RGB(0, 64, 160),     // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(224, 224, 224),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(96, 96, 96),     // grey text
    RGB(0, 0, 0),        // button text
    RGB(224, 224, 224),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(64, 64, 64),     // dark shadow
    RGB(240, 240, 240),  // light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(224, 224, 224),  // static
    RGB(0, 0, 0),        // static text
};

HGDIOBJ make_stock(DWORD type) {
    HGDIOBJ h = new_object(type);
    // The flag makes DeleteObject report success and leave the object alone, so shared objects
    // survive a caller that deletes them.
    h->stock = true;
    return h;
}

HGDIOBJ stock_brush(COLORREF c, UINT style = BS_SOLID) {
    HGDIOBJ h = make_stock(OBJ_BRUSH);
    h->brush = LOGBRUSH{style, c, 0};
    return h;
}

HGDIOBJ stock_pen(COLORREF c, UINT style = PS_SOLID) {
    HGDIOBJ h = make_stock(OBJ_PEN);
    h->pen = LOGPEN{style, POINT{1, 0}, c};
    return h;
}

// Shared objects indexed by the stock constants and by system colour. An index the constructor
// does not fill stays null, and GetStockObject then returns null for it.
struct Stock {
    HGDIOBJ objects[DEFAULT_GUI_FONT + 1] = {};
    HGDIOBJ sysBrushes[KV_SYSCOLOR_COUNT] = {};
    Stock() {
        objects[WHITE_BRUSH] = stock_brush(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = stock_brush(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = stock_brush(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = stock_brush(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = stock_brush(RGB(0, 0, 0));
        objects[NULL_BRUSH] = stock_brush(0, BS_NULL);
        objects[WHITE_PEN] = stock_pen(RGB(255, 255, 255));
        objects[BLACK_PEN] = stock_pen(RGB(0, 0, 0));
        objects[NULL_PEN] = stock_pen(0, PS_NULL);
        objects[SYSTEM_FONT] = make_stock(OBJ_FONT);
        objects[SYSTEM_FONT]->font = default_font();
        objects[SYSTEM_FONT]->font.lfWeight = FW_BOLD;
        objects[DEFAULT_GUI_FONT] = make_stock(OBJ_FONT);
        objects[DEFAULT_GUI_FONT]->font = default_font();
        for (int i = 0; i < KV_SYSCOLOR_COUNT; ++i) sysBrushes[i] = stock_brush(kSysColors[i]);
    }
};

Stock& stock() {
    // Built on first use; the language guarantees that threads arriving together wait for one
    // construction. The constructor registers objects and so takes the registry mutex, which means
    // stock() must not be called with that mutex held.
    static Stock* s = new Stock;
    return *s;
}

}  // namespace

// An index out of range gives 0, which is also black, so the result alone does not show the error.
COLORREF GetSysColor(int index) { return index >= 0 && index < KV_SYSCOLOR_COUNT ? kSysColors[index] : 0; }

// The brush is shared and belongs to the stock table; null for an index out of range.
HBRUSH GetSysColorBrush(int index) {
    return index >= 0 && index < KV_SYSCOLOR_COUNT ? stock().sysBrushes[index] : nullptr;
}

HGDIOBJ GetStockObject(int index) {
    return index >= 0 && index <= DEFAULT_GUI_FONT ? stock().objects[index] : nullptr;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
    HGDIOBJ h = new_object(OBJ_PEN);
    // A negative width is stored as 0 and not refused. The y part of the width is unused.
    h->pen = LOGPEN{static_cast<UINT>(style), POINT{std::max(width, 0), 0}, color};
    return h;
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    // Refused before new_object, so a bad description leaves nothing in the registry.
    if (!brush || brush->lbStyle > BS_HATCHED) return nullptr;
    if (brush->lbStyle == BS_HATCHED && brush->lbHatch > HS_DIAGCROSS) return nullptr;
    HGDIOBJ h = new_object(OBJ_BRUSH);
    h->brush = *brush;
    return h;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH lb{BS_SOLID, color, 0};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    LOGBRUSH lb{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)};
    // Negative values are turned away here; CreateBrushIndirect checks the upper end.
    return hatch < 0 ? nullptr : CreateBrushIndirect(&lb);
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return nullptr;
    HGDIOBJ h = new_object(OBJ_FONT);
    h->font = *font;
    // The caller's name may fill the array, so the last character is forced to a terminator.
    h->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return h;
}

namespace {

// Pixel dimensions beyond which a bitmap is refused rather than allocated.
constexpr int kMaxBitmapSide = 16384;

HBITMAP new_bitmap(int width, int height) {
    // Zero is allowed and gives a bitmap whose image is empty.
    if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return nullptr;
    HGDIOBJ h = new_object(OBJ_BITMAP);
    h->bitmap = std::make_unique<BitmapData>();
    h->bitmap->own = OwnedImage(width, height, 0);
    // A view into own's memory, so own must not be resized or replaced without setting image
    // again.
    h->bitmap->image = h->bitmap->own.view();
    return h;
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // The depth matters only when there are bits to read. Without them any depth is accepted, and
    // the bitmap starts black with 32-bit pixels.
    if (planes != 1 || (bits && bitsPerPixel != 24 && bitsPerPixel != 32)) return nullptr;
    HBITMAP h = new_bitmap(width, height);
    if (!h || !bits) return h;
    const int bytes = static_cast<int>(bitsPerPixel / 8);
    // Source rows are padded to 2 bytes here, unlike the 4 bytes of a section: 3 pixels at 24 bits
    // take 9 bytes, so the next row starts at 10.
    const size_t stride = ((static_cast<size_t>(width) * bytes + 1) / 2) * 2;
    const auto* src = static_cast<const uint8_t*>(bits);
    Image& img = h->bitmap->image;
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = src + y * stride;
        for (int x = 0; x < width; ++x, p += bytes) img.at(x, y) = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    return h;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
    // Cleared before the checks, so the caller gets a null pointer on every failure.
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB) return nullptr;
    if (h.biBitCount != 24 && h.biBitCount != 32) return nullptr;
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return nullptr;
    const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (width > kMaxBitmapSide || height > kMaxBitmapSide) return nullptr;
    HGDIOBJ o = new_object(OBJ_BITMAP);
    o->bitmap = std::make_unique<BitmapData>();
    BitmapData& b = *o->bitmap;
    b.dib = true;
    b.bpp = h.biBitCount;
    // A positive height means the bottom row is stored first, a negative one the top row.
    b.bottomUp = h.biHeight > 0;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes, and (9 + 3) / 4 * 4 gives 12.
    b.dibStride = ((width * (b.bpp / 8)) + 3) / 4 * 4;
    b.dibBits.assign(static_cast<size_t>(b.dibStride) * height, 0);
    // Only this layout matches Image exactly, so drawing goes straight into the caller's bits.
    // Other sections get a separate image, kept in step by dib_to_image and image_to_dib.
    if (b.bpp == 32 && !b.bottomUp) {
        b.aliased = true;
        b.image = Image{width, height, b.dibStride, reinterpret_cast<uint32_t*>(b.dibBits.data())};
    } else {
        b.own = OwnedImage(width, height, 0);
        b.image = b.own.view();
    }
    // The pointer leads into dibBits, so it is valid as long as the bitmap exists and that vector
    // is not resized.
    if (bits) *bits = b.dibBits.data();
    return o;
}

BOOL DeleteObject(HGDIOBJ object) {
    {
        std::lock_guard<std::mutex> lock(registry_mutex());
        if (!object || !registry().count(object)) return FALSE;
        if (object->stock) return TRUE;
        // The handle stops being valid here, even if someone still holds a reference; the memory
        // goes with the last release. Erasing under the lock lets just one of two simultaneous
        // calls get past the check.
        registry().erase(object);
    }
    release(object);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    GdiObject* o = live(object);
    return o ? o->type : 0;
}

int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
    GdiObject* o = live(object);
    if (!o || !buffer) return 0;
    // Copies the whole structure or nothing: a buffer too small gives 0, a larger one is filled in
    // part.
    auto copy = [&](const void* src, int n) {
        if (size < n) return 0;
        std::memcpy(buffer, src, static_cast<size_t>(n));
        return n;
    };
    switch (o->type) {
    case OBJ_PEN:
        return copy(&o->pen, sizeof(LOGPEN));
    case OBJ_BRUSH:
        return copy(&o->brush, sizeof(LOGBRUSH));
    case OBJ_FONT:
        return copy(&o->font, sizeof(LOGFONT));
    case OBJ_BITMAP: {
        const BitmapData& b = *o->bitmap;
        BITMAP bm{};
        bm.bmWidth = b.image.width;
        bm.bmHeight = b.image.height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b.bpp);
        bm.bmWidthBytes = b.dib ? b.dibStride : b.image.stride;
        // Only a section exposes its pixels; a plain bitmap reports null.
        bm.bmBits = b.dib ? const_cast<uint8_t*>(b.dibBits.data()) : nullptr;
        return copy(&bm, sizeof(BITMAP));
    }
    default:
        return 0;
    }
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    HGDIOBJ h = new_object(OBJ_REGION);
    h->region = Region(RECT{left, top, right, bottom});
    return h;
}

HRGN CreateRectRgnIndirect(LPCRECT rect) { return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr; }

// Always returns a handle, though the region is empty when the box has no area.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    HGDIOBJ h = new_object(OBJ_REGION);
    h->region = Region::ellipse(RECT{left, top, right, bottom});
    return h;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // One or two points are accepted and give an empty region; only a null array or a negative
    // count fails.
    if (!points || count < 0) return nullptr;
    HGDIOBJ h = new_object(OBJ_REGION);
    h->region = Region::polygon(points, count, fillMode);
    return h;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    GdiObject* d = live(dest);
    GdiObject* pa = live(a);
    // RGN_COPY ignores the second source, so b may be null there; pa stands in to pass the checks
    // below.
    GdiObject* pb = mode == RGN_COPY ? pa : live(b);
    if (!d || !pa || !pb || d->type != OBJ_REGION || pa->type != OBJ_REGION || pb->type != OBJ_REGION) return RGN_ERROR;
    if (mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
    // combine builds a new Region before the assignment, so dest may be the same region as a or b.
    d->region = Region::combine(pa->region, pb->region, mode);
    return d->region.kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
    GdiObject* o = live(region);
    return o && o->type == OBJ_REGION && o->region.contains(x, y);
}

int GetRgnBox(HRGN region, LPRECT rect) {
    GdiObject* o = live(region);
    if (!o || o->type != OBJ_REGION || !rect) return RGN_ERROR;
    *rect = o->region.box();
    // An empty region is not an error: the box is all zeros and the result is NULLREGION.
    return o->region.kind();
}

int OffsetRgn(HRGN region, int dx, int dy) {
    GdiObject* o = live(region);
    if (!o || o->type != OBJ_REGION) return RGN_ERROR;
    o->region.offset(dx, dy);
    return o->region.kind();
}
