// The Cairo back-end: shapes and text rasterised into 32-bit pixels, text
// through FreeType and fontconfig.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "draw/Canvas.h"
#include "draw/GdiObject.h"

namespace kv::draw {

namespace {

constexpr double kPi = 3.14159265358979323846;

void set_colour(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Turns wide text into UTF-8, taking each wchar_t as one whole code point. Cairo puts a context
// into a lasting error state when handed malformed UTF-8, so what this returns must be well
// formed.
std::string utf8_of(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        // Surrogates and values past U+10FFFF have no UTF-8 form and become U+FFFD. The cast to
        // unsigned comes first so that a negative wchar_t lands in the out-of-range case too.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes: U+FF11 gives EF BC 91, that is the top four bits, the middle six and
            // the low six.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Whether the face `family` (bold or not) draws the character: a face
// without its glyph would show an empty box, which tells nothing of what
// was typed. Asked per character and kept for the process.
bool face_draws(cairo_t* cr, const char* family, bool bold, uint32_t c) {
    // ASCII is taken as drawn by any face, which spares ordinary text the lock and the lookup. It
    // also means the "[U+...]" text that shown() puts in never needs replacing itself.
    if (c < 0x80) return true;
    static std::mutex lock;
    static std::map<std::tuple<std::string, bool, uint32_t>, bool> known;
    // The key holds family, weight and character but not the size or slant, so the first answer
    // serves later sizes. The family name is copied into it, so the entry does not hang on the
    // caller's pointer.
    const auto key = std::make_tuple(std::string(family), bold, c);
    {
        // Held for the lookup only, not while Cairo works. Two threads may both miss and ask about
        // the same character; the emplace below then keeps whichever answer came first.
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = known.find(key); it != known.end()) return it->second;
    }
    const std::string utf8 = utf8_of(std::wstring(1, static_cast<wchar_t>(c)));
    // The question goes to the font now selected in the context, not to `family`, which only
    // labels the answer. select_font must have run for the same LOGFONT, or a wrong answer is kept
    // for the process.
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    // Null and zero make Cairo allocate the glyph array itself, hence cairo_glyph_free below on
    // success and failure alike.
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    bool draws = false;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.c_str(), static_cast<int>(utf8.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
        // Glyph index 0 is the font's "missing" glyph. One such index, or no glyphs at all, counts
        // as not drawn, and so does a failed conversion.
        draws = count > 0;
        for (int i = 0; i < count; ++i) draws = draws && glyphs[i].index != 0;
    }
    cairo_glyph_free(glyphs);
    std::lock_guard<std::mutex> hold(lock);
    known.emplace(key, draws);
    return draws;
}

// Draws through one Cairo context laid over the pixels of an Image. Shapes trace a path and pass
// it to fill_current or stroke_current, which use it up, so a shape both filled and outlined is
// traced twice. Fonts, colours, dashes and the fill rule stay in the context between calls, so
// each method sets what it depends on; only the clip is meant to last, and set_clip and
// fill_pixels share a copy of it.
class CairoCanvas : public Canvas {
public:
    explicit CairoCanvas(const Image& image) : m_image(image) {
        // Cairo draws straight into the memory at m_image.data and makes no copy, so that memory
        // has to stay valid until the destructor has run. RGB24 is still 32 bits a pixel, with the
        // top byte unused.
        m_surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_image.data),
                                                        CAIRO_FORMAT_RGB24, m_image.width, m_image.height,
                                                        m_image.stride);
        m_cr = cairo_create(m_surface);
        cairo_font_options_t* fo = cairo_font_options_create();
        // Fixed options, so pictures do not change with the machine's settings.
        cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
        // Whole-pixel advances and extents, so that the widths text_width adds up agree with where
        // the glyphs are placed.
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
        cairo_set_font_options(m_cr, fo);
        cairo_font_options_destroy(fo);
    }
    ~CairoCanvas() override {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    // The two Cairo pointers are owned; a member-wise copy would release them twice.
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    SIZE size() const override { return SIZE{m_image.width, m_image.height}; }

    void set_clip(const Region* clip) override {
        // Every drawing call sets its clip, nearly always the one before:
        // a map of many markers would pay Cairo's clipping anew for each.
        // Only this sets the clip for longer than one call.
        if (m_clipKnown && (clip != nullptr) == m_clipSet && (!clip || same_rects(clip->rects(), m_clipRects))) return;
        // The flag starts false so that the first call gets through even with a null clip. From
        // here on the three fields must describe just what Cairo is given below, since fill_pixels
        // clips by them alone.
        m_clipKnown = true;
        m_clipSet = clip != nullptr;
        m_clipRects.clear();
        // cairo_clip can only narrow the clip in force, so the old one goes first; without this,
        // successive clips would intersect.
        cairo_reset_clip(m_cr);
        if (!clip) return;
        m_clipRects = clip->rects();
        cairo_new_path(m_cr);
        for (const RECT& r : clip->rects()) cairo_rectangle(m_cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        // An empty region hides everything, whereas a null one hides nothing. The zero-sized
        // rectangle gives Cairo a clip with no area; in fill_pixels the empty m_clipRects has the
        // same effect.
        if (clip->empty()) cairo_rectangle(m_cr, 0, 0, 0, 0);
        // This uses the fill rule path() last set, which makes no difference because the
        // rectangles do not overlap. It also clears the path.
        cairo_clip(m_cr);
    }

    void path(const std::vector<POINT>& points, bool closed, const PenSpec& pen, const BrushSpec& fill,
              int fillMode) override {
        if (points.empty()) return;
        const double off = pen_offset(pen);
        auto trace = [&](double o) {
            cairo_new_path(m_cr);
            cairo_move_to(m_cr, points[0].x + o, points[0].y + o);
            for (size_t i = 1; i < points.size(); ++i) cairo_line_to(m_cr, points[i].x + o, points[i].y + o);
            if (closed) cairo_close_path(m_cr);
        };
        // Fewer than three points enclose no area. The interior is painted first so that the
        // outline lies on top of it.
        if (closed && fill.visible() && points.size() > 2) {
            // The interior goes through pixel centres whatever the pen, while the outline shifts
            // with the pen's width: at y = 10 a pen of 1 is centred on 10.5 and covers row 10, a
            // pen of 2 is centred on 10 and covers rows 9 and 10.
            trace(0.5);
            cairo_set_fill_rule(m_cr, fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            fill_current(fill);
        }
        if (pen.visible()) {
            trace(off);
            stroke_current(pen);
        }
    }

    void ellipse(const RECT& box, const PenSpec& pen, const BrushSpec& fill) override {
        if (fill.visible()) {
            ellipse_path(box, 0.0);
            fill_current(fill);
        }
        if (pen.visible()) {
            // The outline is drawn in by half the pen's width so that it stays within the box. In
            // a box 10 wide a pen of 2 runs at radius 4 and covers radii 3 to 5, up to the edge
            // the fill reached.
            ellipse_path(box, inside(pen));
            stroke_current(pen);
        }
    }

    // Draws the part of the ellipse running counter-clockwise from the ray through `start` to the
    // ray through `end`. The two points only give directions from the centre and need not lie on
    // the curve.
    void arc(const RECT& box, POINT start, POINT end, ArcKind kind, const PenSpec& pen, const BrushSpec& fill) override {
        const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        // The radius is half of one less than the width, so a box 11 wide gives 5. The floor of
        // 0.5 keeps a box of one pixel or none from dividing by zero here or giving cairo_scale a
        // zero, which would put the context into an error state.
        const double rx = std::max((box.right - box.left - 1) / 2.0, 0.5);
        const double ry = std::max((box.bottom - box.top - 1) / 2.0, 0.5);
        // Angles of the rays, measured on the unit circle the ellipse is scaled from.
        const double a0 = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
        // When both rays give the same angle the trace takes a full turn, a0 to a0 - 2 * kPi, and
        // draws the whole ellipse; equal angles given to Cairo would draw no curve.
        const double a1 = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
        auto trace = [&] {
            cairo_new_path(m_cr);
            // With a current point at the centre, the arc begins with a straight line from there,
            // and closing the path brings it back. For another closed kind the closing line joins
            // the two ends of the curve.
            if (kind == ArcKind::Pie) cairo_move_to(m_cr, cx, cy);
            cairo_save(m_cr);
            cairo_translate(m_cr, cx, cy);
            cairo_scale(m_cr, rx, ry);
            // Counter-clockwise on screen is decreasing angle with y down.
            cairo_arc_negative(m_cr, 0, 0, 1, a0, a1 == a0 ? a0 - 2 * kPi : a1);
            // Restored before any stroke: the path keeps its place, but the pen's width is
            // measured in the transform in force when stroking and would otherwise be stretched by
            // rx and ry.
            cairo_restore(m_cr);
            if (kind != ArcKind::Arc) cairo_close_path(m_cr);
        };
        if (kind != ArcKind::Arc && fill.visible()) {
            trace();
            fill_current(fill);
        }
        if (pen.visible()) {
            trace();
            stroke_current(pen);
        }
    }

    void fill_rect(const RECT& rect, const BrushSpec& brush) override {
        if (!brush.visible()) return;
        // Solid fills skip Cairo and write pixels; other visible styles need a pattern and go
        // through it.
        if (brush.style == BS_SOLID) {
            fill_pixels(rect, brush.color);
            return;
        }
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        fill_current(brush);
    }

    void gradient(const RECT& rect, COLORREF from, COLORREF to, bool vertical) override {
        // The colours sit on the edges of the rectangle, not on the centres of its outer pixels:
        // over 10 pixels the first is 5% of the way from `from` to `to`, and the last 95%.
        cairo_pattern_t* p = vertical ? cairo_pattern_create_linear(0, rect.top, 0, rect.bottom)
                                      : cairo_pattern_create_linear(rect.left, 0, rect.right, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, GetRValue(from) / 255.0, GetGValue(from) / 255.0, GetBValue(from) / 255.0);
        cairo_pattern_add_color_stop_rgb(p, 1, GetRValue(to) / 255.0, GetGValue(to) / 255.0, GetBValue(to) / 255.0);
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        cairo_set_source(m_cr, p);
        cairo_fill(m_cr);
        cairo_pattern_destroy(p);
    }

    // (x, y) is the top left of the text's cell. The background box, if asked for, goes down
    // before the glyphs, and its width comes from text_width, which measures the same substituted
    // text that is drawn here.
    void text(int x, int y, const std::wstring& text, const LOGFONT& font, COLORREF color, bool opaque,
              COLORREF background) override {
        const TEXTMETRIC tm = metrics(font);
        const int width = text_width(text, font);
        if (opaque) {
            cairo_new_path(m_cr);
            cairo_rectangle(m_cr, x, y, width, tm.tmHeight);
            set_colour(m_cr, background);
            cairo_fill(m_cr);
        }
        // shown() below asks the context's font for its glyphs, so the font is selected before it
        // is called.
        select_font(font);
        set_colour(m_cr, color);
        const std::string utf8 = utf8_of(shown(text, font));
        // Cairo places text by its baseline, which lies one ascent below the top of the cell.
        cairo_move_to(m_cr, x, y + tm.tmAscent);
        cairo_show_text(m_cr, utf8.c_str());
        // The thickness of both lines grows with the font: a height of 16 gives 1 pixel, a height
        // of 40 gives 3. The underline leaves a gap of one thickness below the baseline; the
        // strike-out sits a third of the ascent above it. Both take the text's colour, still set
        // as the source.
        const double line = std::max(1.0, std::round(tm.tmHeight / 16.0));
        if (font.lfUnderline) {
            cairo_new_path(m_cr);
            cairo_rectangle(m_cr, x, y + tm.tmAscent + line, width, line);
            cairo_fill(m_cr);
        }
        if (font.lfStrikeOut) {
            cairo_new_path(m_cr);
            cairo_rectangle(m_cr, x, y + tm.tmAscent - std::round(tm.tmAscent / 3.0), width, line);
            cairo_fill(m_cr);
        }
    }

    TEXTMETRIC metrics(const LOGFONT& font) override {
        // Must come first: it sets the context's font for the extents below and m_em for the
        // internal leading.
        select_font(font);
        cairo_font_extents_t fe;
        cairo_font_extents(m_cr, &fe);
        TEXTMETRIC tm{};
        // Ascent and descent are rounded up separately and the height is their sum, so the
        // baseline and both edges of the cell fall on whole pixels. Ascent 15 and descent 4 give a
        // height of 19 and, for an em of 16, an internal leading of 3.
        tm.tmAscent = static_cast<LONG>(std::ceil(fe.ascent));
        tm.tmDescent = static_cast<LONG>(std::ceil(fe.descent));
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(m_em)));
        tm.tmExternalLeading = 0;
        cairo_text_extents_t te;
        cairo_text_extents(m_cr, "x", &te);
        tm.tmAveCharWidth = static_cast<LONG>(std::lround(te.x_advance));
        tm.tmMaxCharWidth = static_cast<LONG>(std::ceil(fe.max_x_advance));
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

    int text_width(const std::wstring& text, const LOGFONT& font) override {
        if (text.empty()) return 0;
        select_font(font);
        const std::string utf8 = utf8_of(shown(text, font));
        cairo_text_extents_t te;
        cairo_text_extents(m_cr, utf8.c_str(), &te);
        // The advance, not the extent of the ink, so that trailing spaces count and a following
        // run starts in the right place.
        return static_cast<int>(std::lround(te.x_advance));
    }

    // The region argument goes unused: the rectangle clipped to below narrows the clip set_clip
    // left in the context, so both apply. ARGB32 pixels are taken by Cairo as already multiplied
    // by their alpha.
    void picture(const RECT& dst, const Image& argb, const Region*) override {
        const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
        if (argb.empty() || dw <= 0 || dh <= 0) return;
        cairo_surface_t* src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(argb.data),
                                                                   CAIRO_FORMAT_ARGB32, argb.width, argb.height,
                                                                   argb.stride);
        cairo_save(m_cr);
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, dst.left, dst.top, dw, dh);
        cairo_clip(m_cr);
        cairo_translate(m_cr, dst.left, dst.top);
        cairo_scale(m_cr, double(dw) / argb.width, double(dh) / argb.height);
        cairo_set_source_surface(m_cr, src, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
        // When scaling, the filter also reads beyond the picture's edges. Padding repeats the edge
        // pixels there; the default would blend in transparency and leave a faint border.
        cairo_pattern_set_extend(cairo_get_source(m_cr), CAIRO_EXTEND_PAD);
        cairo_paint(m_cr);
        // Takes back the extra clip, keeping Cairo in step with m_clipRects, and drops the
        // context's hold on `src`, so that the destroy below releases the surface while the
        // picture's pixels are still there.
        cairo_restore(m_cr);
        cairo_surface_destroy(src);
    }

    Image* image() override { return &m_image; }
    // Code that touches the pixels directly calls flush before and mark_dirty after, as
    // Canvas::blit does, so that Cairo has finished its own drawing and then knows the memory
    // changed.
    void flush() override { cairo_surface_flush(m_surface); }
    void mark_dirty() override { cairo_surface_mark_dirty(m_surface); }

private:
    // A solid colour over whole pixels covers each of them exactly: written
    // straight into the pixels within the clip, as Cairo writes it (the top
    // byte set), it draws the same picture without Cairo's path and
    // compositing, which cost a map of many small markers most of its
    // redraw.
    void fill_pixels(const RECT& rect, COLORREF colour) {
        // A rectangle given right to left covers the same pixels, as
        // Cairo's does.
        const RECT r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                     std::max(rect.top, rect.bottom)};
        // Cairo may still hold drawing for this surface; it has to reach the memory before pixels
        // are written over it. The matching mark_dirty_rectangle follows each filled part.
        cairo_surface_flush(m_surface);
        const uint32_t value = 0xFF000000u | pixel_of(colour);
        const auto fill = [&](const RECT& within) {
            // Cut to the clip part and to the image, as the raw writes below have no other bound:
            // -5 to 10 on an image 8 wide fills columns 0 to 7.
            const LONG left = std::max({r.left, within.left, LONG(0)});
            const LONG right = std::min({r.right, within.right, LONG(m_image.width)});
            const LONG top = std::max({r.top, within.top, LONG(0)});
            const LONG bottom = std::min({r.bottom, within.bottom, LONG(m_image.height)});
            if (right <= left || bottom <= top) return;
            for (LONG y = top; y < bottom; ++y) {
                uint32_t* row = m_image.row(static_cast<int>(y));
                std::fill(row + left, row + right, value);
            }
            cairo_surface_mark_dirty_rectangle(m_surface, static_cast<int>(left), static_cast<int>(top),
                                               static_cast<int>(right - left), static_cast<int>(bottom - top));
        };
        // Before the first set_clip Cairo has no clip either, so both cases fill the whole
        // rectangle.
        if (!m_clipKnown || !m_clipSet) {
            fill(RECT{r.left, r.top, r.right, r.bottom});
            return;
        }
        // The clip's rectangles do not overlap.
        for (const RECT& c : m_clipRects) fill(c);
    }

    // Compares in order, so the same area cut up differently counts as changed. That costs a
    // needless reset but never keeps a wrong clip.
    static bool same_rects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const RECT& x, const RECT& y) {
                   return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
               });
    }
    // The clip Cairo holds, as set_clip last set it.
    bool m_clipKnown = false, m_clipSet = false;
    std::vector<RECT> m_clipRects;

    // Thin lines sit on pixel centres, as a one-pixel line covers one row.
    static double pen_offset(const PenSpec& pen) { return (std::max(pen.width, 1) % 2) ? 0.5 : 0.0; }
    // Half the pen's width, a width of 0 counting as 1, as it does in stroke_current.
    static double inside(const PenSpec& pen) { return std::max(pen.width, 1) / 2.0; }

    void ellipse_path(const RECT& box, double inset) {
        const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        const double rx = (box.right - box.left) / 2.0 - inset, ry = (box.bottom - box.top) / 2.0 - inset;
        cairo_new_path(m_cr);
        // Too small a box, or one given right to left, leaves the path empty, so the fill or
        // stroke that follows draws nothing. A zero scale would also put the context into an error
        // state.
        if (rx <= 0 || ry <= 0) return;
        cairo_save(m_cr);
        cairo_translate(m_cr, cx, cy);
        cairo_scale(m_cr, rx, ry);
        cairo_arc(m_cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(m_cr);
    }

    void fill_current(const BrushSpec& brush) {
        if (brush.style == BS_HATCHED) {
            cairo_pattern_t* p = hatch_pattern(brush);
            // A pattern is fixed to the transform in force when it is set. The callers have
            // restored theirs by now, so the hatches of neighbouring shapes line up.
            cairo_set_source(m_cr, p);
            cairo_fill(m_cr);
            cairo_pattern_destroy(p);
            return;
        }
        set_colour(m_cr, brush.color);
        cairo_fill(m_cr);
    }

    // An 8 x 8 tile with transparent gaps, repeated from the canvas origin.
    cairo_pattern_t* hatch_pattern(const BrushSpec& brush) {
        cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        cairo_t* t = cairo_create(tile);
        // Without smoothing a tile pixel is either fully the brush's colour or fully clear. The
        // lines at 3.5 then fill exactly row or column 3.
        cairo_set_antialias(t, CAIRO_ANTIALIAS_NONE);
        set_colour(t, brush.color);
        cairo_set_line_width(t, 1);
        const int h = brush.hatch;
        if (h == HS_HORIZONTAL || h == HS_CROSS) {
            cairo_move_to(t, 0, 3.5);
            cairo_line_to(t, 8, 3.5);
        }
        if (h == HS_VERTICAL || h == HS_CROSS) {
            cairo_move_to(t, 3.5, 0);
            cairo_line_to(t, 3.5, 8);
        }
        if (h == HS_FDIAGONAL || h == HS_DIAGCROSS) {
            // The diagonals run from corner to corner, so each joins that of the next tile and the
            // lines go on across the repeat.
            cairo_move_to(t, 0, 0);
            cairo_line_to(t, 8, 8);
        }
        if (h == HS_BDIAGONAL || h == HS_DIAGCROSS) {
            cairo_move_to(t, 8, 0);
            cairo_line_to(t, 0, 8);
        }
        cairo_stroke(t);
        cairo_destroy(t);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        // The pattern keeps its own reference to the tile. The pattern itself belongs to the
        // caller, who destroys it.
        cairo_surface_destroy(tile);
        return p;
    }

    void stroke_current(const PenSpec& pen) {
        const int width = std::max(pen.width, 1);
        cairo_set_line_width(m_cr, width);
        // Butt caps end a line at its last point and keep the dash lengths as given; other caps
        // would lengthen each dash and eat into the gaps.
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
        // Styled lines are one pixel wide; a wider styled pen draws solid.
        static const double dash[] = {18, 6}, dot[] = {3, 3}, dashdot[] = {9, 6, 3, 6}, dashdotdot[] = {9, 3, 3, 3, 3, 3};
        // The arrays alternate drawn and skipped lengths in pixels: `dashdot` is 9 on, 6 off, 3
        // on, 6 off, and repeats every 24.
        if (width == 1 && pen.style == PS_DASH)
            cairo_set_dash(m_cr, dash, 2, 0);
        else if (width == 1 && pen.style == PS_DOT)
            cairo_set_dash(m_cr, dot, 2, 0);
        else if (width == 1 && pen.style == PS_DASHDOT)
            cairo_set_dash(m_cr, dashdot, 4, 0);
        else if (width == 1 && pen.style == PS_DASHDOTDOT)
            cairo_set_dash(m_cr, dashdotdot, 6, 0);
        else
            cairo_set_dash(m_cr, nullptr, 0, 0);
        set_colour(m_cr, pen.color);
        cairo_stroke(m_cr);
        cairo_set_dash(m_cr, nullptr, 0, 0);
    }

    // The text as the selected font can draw it: a character it has no
    // glyph for (a full-width digit, a letter of a script it lacks) is named
    // by its code, "[U+FF11]", so that a message quoting what was typed
    // says what it was.
    std::wstring shown(const std::wstring& text, const LOGFONT& font) {
        // Expects select_font to have run for this font, since face_draws asks the context. Family
        // and weight are worked out by the same rule as there, so that the cached answers belong
        // to the face in use.
        const char* family = face_family(font);
        const bool bold = font.lfWeight >= FW_SEMIBOLD;
        size_t i = 0;
        while (i < text.size() && face_draws(m_cr, family, bold, static_cast<uint32_t>(text[i]))) ++i;
        if (i == text.size()) return text;
        // Only text with a missing character is rebuilt: for "A", U+FF11, "B" the loop above stops
        // at 1, "A" is kept, and the rest is added as "[U+FF11]" and "B".
        std::wstring out = text.substr(0, i);
        for (; i < text.size(); ++i) {
            const uint32_t c = static_cast<uint32_t>(text[i]);
            if (face_draws(m_cr, family, bold, c)) {
                out += text[i];
                continue;
            }
            // Large enough for eight hex digits: "[U+FFFFFFFF]" is 12 characters and the
            // terminator.
            wchar_t code[16];
            std::swprintf(code, 16, L"[U+%04X]", static_cast<unsigned>(c));
            out += code;
        }
        return out;
    }

    // Sets face and size in the context and leaves the em size in m_em. A negative lfHeight is the
    // em itself, a positive one the height of the whole cell, and zero gives an em of 16; both
    // given sizes are capped at 4096.
    void select_font(const LOGFONT& font) {
        const bool bold = font.lfWeight >= FW_SEMIBOLD;
        cairo_select_font_face(m_cr, face_family(font), font.lfItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        double em = 16;
        if (font.lfHeight < 0) {
            // Negated as a double, because the lowest LONG has no positive counterpart.
            em = std::min<double>(-static_cast<double>(font.lfHeight), 4096);
        } else if (font.lfHeight > 0) {
            // A cell height: the em that gives ascent + descent of that size.
            cairo_set_font_size(m_cr, 100);
            cairo_font_extents_t fe;
            cairo_font_extents(m_cr, &fe);
            // Measured at size 100, where rounding to whole pixels weighs little, then scaled: if
            // ascent and descent come to 120, a cell of 24 needs an em of 24 * 100 / 120 = 20. A
            // font reporting no height takes lfHeight as its em.
            const double cell = fe.ascent + fe.descent;
            em = std::min<double>(cell > 0 ? font.lfHeight * 100 / cell : font.lfHeight, 4096);
        }
        m_em = em;
        cairo_set_font_size(m_cr, em);
    }

    Image m_image;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    double m_em = 16;
};

}  // namespace

// Cairo goes first because its font caches hold fontconfig objects, which must be let go before
// FcFini. No Cairo object may be alive at this point, so all canvases have to be gone. The answers
// kept by face_draws stay.
void release_font_caches() {
    cairo_debug_reset_static_data();
    FcFini();
}

// An empty image gives a null pointer rather than a canvas, which callers have to check for.
std::shared_ptr<Canvas> make_cairo_canvas(const Image& image) {
    if (image.empty()) return nullptr;
    return std::make_shared<CairoCanvas>(image);
}

}  // namespace kv::draw
