/*
 * Copies, blends and sets pixels directly in an Image, and also provides a canvas that notes
 * drawing calls instead of carrying them out. The Canvas methods here take their target from
 * image(), do nothing when there is none, and put flush() before touching the pixels and
 * mark_dirty() after changing them, so that a back-end drawing into the same memory stays in step.
 * blit_pixels does the copying for Canvas::blit and needs no canvas. In the recording canvas each
 * drawing call fills in a Record obtained from add(), and text is measured by fixed proportions of
 * the font height, without any font.
 */
#include "draw/Canvas.h"

#include <algorithm>
#include <cmath>

namespace kv::draw {

namespace {

// Combines destination d and source s, both already cut to 24 bits by the caller; the masks here
// keep the top byte clear where an operation could set it. SRCINVERT of FF00FF with 00FFFF gives
// FFFF00, and applied again gives the first value back. An unknown code leaves the destination as
// it was.
uint32_t apply_rop(DWORD rop, uint32_t d, uint32_t s) {
    switch (rop) {
    case SRCCOPY:
        return s;
    case SRCPAINT:
        return d | s;
    case SRCAND:
        return d & s;
    case SRCINVERT:
        return (d ^ s) & 0xFFFFFF;
    case NOTSRCCOPY:
        return ~s & 0xFFFFFF;
    case DSTINVERT:
        return ~d & 0xFFFFFF;
    case BLACKNESS:
        return 0;
    case WHITENESS:
        return 0xFFFFFF;
    default:
        return d;
    }
}

// Unknown codes count as needing a source, so without one blit_pixels returns early for them.
bool uses_source(DWORD rop) { return rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS; }

// Rectangles that do not meet give one of zero size, never a negative one, so loops over the
// result simply do not run.
RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

}  // namespace

// Copies or stretches srcRect into dstArg under a raster operation, within the image and the clip.
// Either extent may be negative, which mirrors the picture. Pixels whose source falls outside
// `src` are left alone.
void blit_pixels(Image& dst, const RECT& dstArg, const Image* src, const RECT& srcRect, DWORD rop, int stretchMode,
                 const Region* clip) {
    if (dst.empty()) return;
    // A mirrored extent counts from the pixel at its start: x = w - 1 with
    // width -w covers pixels 0 .. w - 1.
    RECT dstRect = dstArg;
    if (dstRect.right < dstRect.left) {
        // For w = 4, left 3 and right -1 become 4 and 0, which covers columns 0 to 3. With a scale
        // of -1, column 0 then samples source position 3.5 and column 3 samples 0.5: mirrored,
        // with no column lost.
        ++dstRect.left;
        ++dstRect.right;
    }
    if (dstRect.bottom < dstRect.top) {
        ++dstRect.top;
        ++dstRect.bottom;
    }
    const bool needSrc = uses_source(rop);
    if (needSrc && (!src || src->empty())) return;
    const LONG dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
    const LONG sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    if (dw == 0 || dh == 0 || (needSrc && (sw == 0 || sh == 0))) return;
    const RECT norm{std::min(dstRect.left, dstRect.right), std::min(dstRect.top, dstRect.bottom),
                    std::max(dstRect.left, dstRect.right), std::max(dstRect.top, dstRect.bottom)};
    const RECT area = intersect(norm, RECT{0, 0, dst.width, dst.height});
    std::vector<RECT> parts;
    if (clip) {
        // The parts must not overlap: a pixel lying in two of them would have the operation
        // applied twice, and SRCINVERT would undo itself.
        for (const RECT& c : clip->rects()) parts.push_back(intersect(area, c));
    } else {
        parts.push_back(area);
    }
    // Source pixels per destination pixel, with the sign carrying any mirroring. The zero extents
    // turned away above would make these divide by zero.
    const double fx = needSrc ? double(sw) / dw : 0, fy = needSrc ? double(sh) / dh : 0;
    // Averaging is only for shrinking in HALFTONE mode; at one to one or larger the box would be a
    // single pixel anyway.
    const bool average = stretchMode == HALFTONE && (std::abs(fx) > 1.0 || std::abs(fy) > 1.0);
    // The source pixel (or box of pixels) under a destination pixel centre.
    auto sample = [&](LONG x, LONG y, uint32_t& out) -> bool {
        // Sampling at the pixel's centre, hence the 0.5. Shrinking 4 columns to 2, column 0 is
        // centred on source position 1 and column 1 on position 3.
        const double cx = srcRect.left + (x + 0.5 - dstRect.left) * fx;
        const double cy = srcRect.top + (y + 0.5 - dstRect.top) * fy;
        if (!average) {
            const LONG sx = static_cast<LONG>(std::floor(cx)), sy = static_cast<LONG>(std::floor(cy));
            if (sx < 0 || sy < 0 || sx >= src->width || sy >= src->height) return false;
            out = src->at(sx, sy) & 0xFFFFFF;
            return true;
        }
        // The box spans the source one destination pixel covers, and at least one pixel in a
        // direction that is not shrunk. For 4 columns onto 2, the centre at 1 takes columns 0 and
        // 1, and the centre at 3 takes 2 and 3.
        const double hx = std::max(std::abs(fx), 1.0) / 2, hy = std::max(std::abs(fy), 1.0) / 2;
        const LONG x0 = std::max<LONG>(0, static_cast<LONG>(std::floor(cx - hx + 0.5)));
        const LONG x1 = std::min<LONG>(src->width, std::max<LONG>(x0 + 1, static_cast<LONG>(std::floor(cx + hx + 0.5))));
        const LONG y0 = std::max<LONG>(0, static_cast<LONG>(std::floor(cy - hy + 0.5)));
        const LONG y1 = std::min<LONG>(src->height, std::max<LONG>(y0 + 1, static_cast<LONG>(std::floor(cy + hy + 0.5))));
        if (x0 >= x1 || y0 >= y1) return false;
        uint64_t r = 0, g = 0, b = 0, n = 0;
        for (LONG yy = y0; yy < y1; ++yy)
            for (LONG xx = x0; xx < x1; ++xx) {
                const uint32_t p = src->at(xx, yy);
                r += (p >> 16) & 0xFF;
                g += (p >> 8) & 0xFF;
                b += p & 0xFF;
                ++n;
            }
        // Adding half of n rounds to nearest: a sum of 5 over 3 pixels gives 2, not 1.
        out = uint32_t((r + n / 2) / n) << 16 | uint32_t((g + n / 2) / n) << 8 | uint32_t((b + n / 2) / n);
        return true;
    };
    // Overlapping copies within one image read a snapshot of the source.
    OwnedImage copy;
    if (needSrc && src->data == dst.data) {
        copy = OwnedImage(src->width, src->height);
        for (int y = 0; y < src->height; ++y) std::copy_n(src->row(y), src->width, copy.view().row(y));
        // From here on `src` points into `copy`, which is why that is declared outside this block.
        src = &copy.view();
    }
    if (rop == SRCCOPY && dw > 0 && dh > 0 && sw == dw && sh == dh) {
        // A plain copy at one to one, as every window's picture reaches the
        // screen: whole rows, with no sampling a pixel; what lies outside
        // the source is left as it was, as in the general case.
        const LONG ox = srcRect.left - dstRect.left, oy = srcRect.top - dstRect.top;
        for (const RECT& p : parts) {
            // ox turns a destination column into a source column, so source column 0 lies at -ox.
            // With the source starting at 2 and the destination at 10, ox is -8 and the copy may
            // begin no further left than column 8.
            const LONG x0 = std::max<LONG>(p.left, -ox), x1 = std::min<LONG>(p.right, src->width - ox);
            const LONG y0 = std::max<LONG>(p.top, -oy), y1 = std::min<LONG>(p.bottom, src->height - oy);
            for (LONG y = y0; x0 < x1 && y < y1; ++y) {
                const uint32_t* from = src->row(y + oy);
                uint32_t* to = dst.row(y);
                for (LONG x = x0; x < x1; ++x) to[x] = from[x + ox] & 0xFFFFFF;
            }
        }
        return;
    }
    for (const RECT& p : parts)
        for (LONG y = p.top; y < p.bottom; ++y) {
            uint32_t* row = dst.row(y);
            for (LONG x = p.left; x < p.right; ++x) {
                uint32_t s = 0;
                if (needSrc && !sample(x, y, s)) continue;
                row[x] = apply_rop(rop, row[x] & 0xFFFFFF, s);
            }
        }
}

void Canvas::blit(const RECT& dst, const Image* src, const RECT& srcRect, DWORD rop, int stretchMode,
                  const Region* clip) {
    Image* img = image();
    if (!img) return;
    flush();
    blit_pixels(*img, dst, src, srcRect, rop, stretchMode, clip);
    mark_dirty();
}

// Blends a picture, stretched by nearest pixel, over the canvas. Its colours must already be
// multiplied by their alpha, as they are added without scaling.
void Canvas::picture(const RECT& dst, const Image& argb, const Region* clip) {
    Image* img = image();
    if (!img || argb.empty()) return;
    const LONG dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    if (dw <= 0 || dh <= 0) return;
    flush();
    const RECT area = intersect(dst, RECT{0, 0, img->width, img->height});
    std::vector<RECT> parts;
    if (clip)
        for (const RECT& c : clip->rects()) parts.push_back(intersect(area, c));
    else
        parts.push_back(area);
    for (const RECT& p : parts)
        for (LONG y = p.top; y < p.bottom; ++y) {
            const LONG sy = std::min<LONG>(argb.height - 1, (y - dst.top) * argb.height / dh);
            for (LONG x = p.left; x < p.right; ++x) {
                const LONG sx = std::min<LONG>(argb.width - 1, (x - dst.left) * argb.width / dw);
                const uint32_t s = argb.at(sx, sy), a = s >> 24;
                uint32_t& d = img->at(x, y);
                uint32_t out = 0;
                for (int shift : {0, 8, 16}) {
                    // The destination keeps the share the picture leaves, rounded: red 128 at
                    // alpha 128 over white gives 128 + 127 = 255 for red and 127 for green and
                    // blue. The cap below keeps a sum over 255 from spilling into the next
                    // channel.
                    const uint32_t c = ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * (255 - a) + 127) / 255;
                    out |= std::min<uint32_t>(c, 255) << shift;
                }
                d = out;
            }
        }
    mark_dirty();
}

void Canvas::set_pixel(int x, int y, COLORREF color, const Region* clip) {
    Image* img = image();
    if (!img || x < 0 || y < 0 || x >= img->width || y >= img->height) return;
    if (clip && !clip->contains(x, y)) return;
    flush();
    img->at(x, y) = pixel_of(color);
    mark_dirty();
}

// Flushes so that drawing still pending in the back-end is seen, and needs no mark_dirty as
// nothing is written. A point off the canvas gives CLR_INVALID.
COLORREF Canvas::get_pixel(int x, int y) {
    Image* img = image();
    if (!img || x < 0 || y < 0 || x >= img->width || y >= img->height) return CLR_INVALID;
    flush();
    return colorref_of(img->at(x, y));
}

// ---------------------------------------------------------------------------
// Recording canvas.

Record& RecordingCanvas::add(Record::Kind kind) {
    // With records not kept, callers still get a Record to fill in: one per thread, overwritten by
    // the next call. In either case the reference is meant to be filled in at once, before another
    // add().
    if (!m_keep) {
        static thread_local Record scratch;
        scratch = Record(kind);
        return scratch;
    }
    m_records.push_back(Record(kind));
    Record& r = m_records.back();
    r.clipped = m_clipped;
    r.clipBox = m_clipBox;
    return r;
}

void RecordingCanvas::set_clip(const Region* clip) {
    m_clipped = clip != nullptr;
    // Only the bounding box is kept, not the region's rectangles. The flag tells a missing clip
    // from an empty one, as both may have an empty box.
    m_clipBox = clip ? clip->box() : RECT{};
}

void RecordingCanvas::path(const std::vector<POINT>& points, bool closed, const PenSpec& pen, const BrushSpec& fill,
                           int fillMode) {
    Record& r = add(Record::Path);
    r.points = points;
    r.closed = closed;
    r.pen = pen;
    r.brush = fill;
    r.fillMode = fillMode;
}

void RecordingCanvas::ellipse(const RECT& box, const PenSpec& pen, const BrushSpec& fill) {
    Record& r = add(Record::Ellipse);
    r.rect = box;
    r.pen = pen;
    r.brush = fill;
}

void RecordingCanvas::arc(const RECT& box, POINT start, POINT end, ArcKind kind, const PenSpec& pen,
                          const BrushSpec& fill) {
    Record& r = add(Record::Arc);
    r.rect = box;
    // Two points, the start ray first, then the end ray.
    r.points = {start, end};
    r.arcKind = kind;
    r.pen = pen;
    r.brush = fill;
}

void RecordingCanvas::fill_rect(const RECT& rect, const BrushSpec& brush) {
    Record& r = add(Record::FillRect);
    r.rect = rect;
    r.brush = brush;
}

void RecordingCanvas::gradient(const RECT& rect, COLORREF from, COLORREF to, bool vertical) {
    Record& r = add(Record::Gradient);
    r.rect = rect;
    // A gradient has no fields of its own for its colours: the first goes in `color` and the last
    // in `background`.
    r.color = from;
    r.background = to;
    r.gradientVertical = vertical;
}

void RecordingCanvas::text(int x, int y, const std::wstring& text, const LOGFONT& font, COLORREF color, bool opaque,
                           COLORREF background) {
    const TEXTMETRIC tm = metrics(font);
    Record& r = add(Record::Text);
    // The box is worked out from this class's own measures, not passed in, and starts at the top
    // left of the text.
    r.rect = RECT{x, y, x + text_width(text, font), y + tm.tmHeight};
    r.text = text;
    r.font = font;
    r.color = color;
    r.opaque = opaque;
    r.background = background;
}

void RecordingCanvas::note_draw_text(const std::wstring& text, const RECT& rect, UINT format) {
    Record& r = add(Record::DrawText);
    r.text = text;
    r.rect = rect;
    r.format = format;
}

TEXTMETRIC RecordingCanvas::metrics(const LOGFONT& font) {
    // The sign of lfHeight is ignored and zero means 16. The absolute value is taken in 64 bits,
    // since that of the lowest 32-bit value would overflow.
    const LONG h = font.lfHeight == 0 ? 16 : static_cast<LONG>(std::min<int64_t>(std::abs(int64_t{font.lfHeight}), 4096));
    TEXTMETRIC tm{};
    tm.tmHeight = h;
    // Ascent takes what the division leaves over, so the two add up to the height: 13 gives a
    // descent of 2, an ascent of 11 and a character width of 7.
    tm.tmAscent = h - h / 5;
    tm.tmDescent = h / 5;
    tm.tmAveCharWidth = (h + 1) / 2;
    tm.tmMaxCharWidth = (h + 1) / 2;
    tm.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
    tm.tmItalic = font.lfItalic;
    tm.tmUnderlined = font.lfUnderline;
    tm.tmStruckOut = font.lfStrikeOut;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFF;
    tm.tmDefaultChar = L'?';
    tm.tmBreakChar = L' ';
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    return tm;
}

int RecordingCanvas::text_width(const std::wstring& text, const LOGFONT& font) {
    // Each wchar_t has the same width, so three characters at height 13 measure 21.
    return static_cast<int>(text.size()) * metrics(font).tmAveCharWidth;
}

// Source pixels, stretch mode and region are not recorded; the clip in the record is the one last
// given to set_clip.
void RecordingCanvas::blit(const RECT& dst, const Image*, const RECT& srcRect, DWORD rop, int, const Region*) {
    Record& r = add(Record::Blit);
    r.rect = dst;
    r.srcRect = srcRect;
    r.rop = rop;
}

void RecordingCanvas::picture(const RECT& dst, const Image& argb, const Region*) {
    Record& r = add(Record::Picture);
    r.rect = dst;
    // Keeps the picture's size only, not its pixels.
    r.srcRect = RECT{0, 0, argb.width, argb.height};
}

void RecordingCanvas::set_pixel(int x, int y, COLORREF color, const Region*) {
    Record& r = add(Record::Pixel);
    r.rect = RECT{x, y, x + 1, y + 1};
    r.color = color;
}

// Nothing is ever drawn, so no pixel can be read back; the answer is the one Canvas::get_pixel
// gives for a point off the canvas.
COLORREF RecordingCanvas::get_pixel(int, int) { return CLR_INVALID; }

}  // namespace kv::draw
