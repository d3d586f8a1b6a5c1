// What a device context draws on: an abstract canvas in device pixels with a
// recording back-end for headless tests and a Cairo back-end with pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "draw/Image.h"
#include "draw/Region.h"
#include "draw/wingdi.h"

namespace kv::draw {

struct PenSpec {
    PenSpec() = default;
    PenSpec(int s, int w, COLORREF c) : style(s), width(w), color(c) {}
    int style = PS_SOLID;
    int width = 1;  // pixels
    COLORREF color = 0;
    bool visible() const { return style != PS_NULL; }
};

struct BrushSpec {
    BrushSpec() = default;
    explicit BrushSpec(int s, COLORREF c = 0, int h = 0) : style(s), color(c), hatch(h) {}
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    bool visible() const { return style != BS_NULL; }
};

// The arcs of Arc, Pie and Chord.
enum class ArcKind { Arc, Pie, Chord };

class Canvas {
public:
    virtual ~Canvas() = default;
    // In pixels.
    virtual SIZE size() const = 0;
    // Limits what later calls touch; null: the whole canvas.
    virtual void set_clip(const Region* clip) = 0;

    // Points in pixels; a closed outline is filled with `fill` first when it
    // is visible, by the ALTERNATE or WINDING rule.
    virtual void path(const std::vector<POINT>& points, bool closed, const PenSpec& pen, const BrushSpec& fill,
                      int fillMode) = 0;
    virtual void ellipse(const RECT& box, const PenSpec& pen, const BrushSpec& fill) = 0;
    // Counter-clockwise from the ray through `start` to the ray through `end`.
    virtual void arc(const RECT& box, POINT start, POINT end, ArcKind kind, const PenSpec& pen, const BrushSpec& fill) = 0;
    virtual void fill_rect(const RECT& rect, const BrushSpec& brush) = 0;
    // From `from` at the left (top when vertical) to `to` at the right (bottom).
    virtual void gradient(const RECT& rect, COLORREF from, COLORREF to, bool vertical) = 0;
    // One line of text with its cell's top-left corner at (x, y).
    virtual void text(int x, int y, const std::wstring& text, const LOGFONT& font, COLORREF color, bool opaque,
                      COLORREF background) = 0;
    // A DrawText call as made, before the lines it draws; the recording
    // canvas keeps it, the others ignore it.
    virtual void note_draw_text(const std::wstring& /*text*/, const RECT& /*rect*/, UINT /*format*/) {}

    virtual TEXTMETRIC metrics(const LOGFONT& font) = 0;
    // Advance width of a line of text, pixels.
    virtual int text_width(const std::wstring& text, const LOGFONT& font) = 0;

    // Copies src's srcRect onto dst (stretched when the sizes differ), within
    // `clip` when given; src may be null for the raster operations that use
    // no source. The default works on image().
    virtual void blit(const RECT& dst, const Image* src, const RECT& srcRect, DWORD rop, int stretchMode,
                      const Region* clip);
    // Draws a picture with transparency (premultiplied alpha in the top byte
    // of each pixel) scaled into dst, blended over what is there.
    virtual void picture(const RECT& dst, const Image& argb, const Region* clip);
    virtual void set_pixel(int x, int y, COLORREF color, const Region* clip);
    // CLR_INVALID outside the canvas or without pixels.
    virtual COLORREF get_pixel(int x, int y);

    // The pixels, when the canvas has them; flush() before reading them,
    // mark_dirty() after writing them.
    virtual Image* image() { return nullptr; }
    virtual void flush() {}
    virtual void mark_dirty() {}
};

// A Cairo canvas over pixels owned elsewhere (they must outlive it).
std::shared_ptr<Canvas> make_cairo_canvas(const Image& image);

// One recorded call of a recording canvas, in device pixels.
struct Record {
    enum Kind { Path, Ellipse, Arc, FillRect, Gradient, Text, DrawText, Blit, Picture, Pixel };
    explicit Record(Kind k = Path) : kind(k) {}
    Kind kind;
    std::vector<POINT> points;  // Path; Arc: start, end
    bool closed = false;
    int fillMode = ALTERNATE;
    ArcKind arcKind = ArcKind::Arc;
    RECT rect{};  // box, target rectangle, or text cell
    RECT srcRect{};  // Blit: the source area; Picture: the picture's size
    PenSpec pen;
    BrushSpec brush;
    std::wstring text;
    LOGFONT font{};
    UINT format = 0;  // DrawText flags
    COLORREF color = 0;
    COLORREF background = 0;
    bool opaque = false;
    bool gradientVertical = false;
    DWORD rop = 0;
    bool clipped = false;  // a clip was in force
    RECT clipBox{};
};

// Keeps every call instead of drawing. Text metrics are fixed so layouts are
// predictable: a font of character height h (|lfHeight|, 16 when 0) has
// cells h high with an ascent of h - h/5, and every character advances
// (h + 1) / 2 pixels.
class RecordingCanvas : public Canvas {
public:
    // width, height in pixels; keep false to draw nowhere at all.
    explicit RecordingCanvas(int width = 480, int height = 640, bool keep = true)
        : m_size{width, height}, m_keep(keep) {}

    SIZE size() const override { return m_size; }
    void set_clip(const Region* clip) override;
    void path(const std::vector<POINT>& points, bool closed, const PenSpec& pen, const BrushSpec& fill,
              int fillMode) override;
    void ellipse(const RECT& box, const PenSpec& pen, const BrushSpec& fill) override;
    void arc(const RECT& box, POINT start, POINT end, ArcKind kind, const PenSpec& pen, const BrushSpec& fill) override;
    void fill_rect(const RECT& rect, const BrushSpec& brush) override;
    void gradient(const RECT& rect, COLORREF from, COLORREF to, bool vertical) override;
    void text(int x, int y, const std::wstring& text, const LOGFONT& font, COLORREF color, bool opaque,
              COLORREF background) override;
    void note_draw_text(const std::wstring& text, const RECT& rect, UINT format) override;
    TEXTMETRIC metrics(const LOGFONT& font) override;
    int text_width(const std::wstring& text, const LOGFONT& font) override;
    void blit(const RECT& dst, const Image* src, const RECT& srcRect, DWORD rop, int stretchMode,
              const Region* clip) override;
    void picture(const RECT& dst, const Image& argb, const Region* clip) override;
    void set_pixel(int x, int y, COLORREF color, const Region* clip) override;
    COLORREF get_pixel(int x, int y) override;

    const std::vector<Record>& records() const { return m_records; }
    void clear() { m_records.clear(); }

private:
    Record& add(Record::Kind kind);
    SIZE m_size;
    bool m_keep;
    bool m_clipped = false;
    RECT m_clipBox{};
    std::vector<Record> m_records;
};

// The raster-operation copy on pixel images, shared by the back-ends with
// pixels: nearest pixel when stretching, averaged when shrinking with
// HALFTONE; negative widths or heights mirror (x = w - 1, width -w covers
// pixels 0 .. w - 1).
void blit_pixels(Image& dst, const RECT& dstRect, const Image* src, const RECT& srcRect, DWORD rop, int stretchMode,
                 const Region* clip);

// Frees the font library's caches. Only for leak checkers at the end of a
// program, when no Cairo canvas is left.
void release_font_caches();

}  // namespace kv::draw
