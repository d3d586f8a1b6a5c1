// The one screen the program lays out for: its size and density, set once at
// start-up and read by every layer (window metrics, drawing device caps, the
// window framework's default placement and the presenter's window).
#pragma once

namespace kv {

struct ScreenGeometry {
    int width = 480;   // pixels
    int height = 640;  // pixels
    int dpi = 96;      // pixels per inch
    bool landscape() const { return width >= height; }
};

// The geometry set last; until one is set, $KV_SCREEN as WIDTHxHEIGHT (at 96
// dpi), else 480 x 640 at 96 dpi.
ScreenGeometry screen_geometry();
// Sizes are clamped to 1..16384 pixels and the density to 24..960 dpi.
void set_screen_geometry(const ScreenGeometry& geometry);
// Parses "WIDTHxHEIGHT" (x or X); false, leaving `out` alone, for anything else.
bool parse_screen_size(const char* text, ScreenGeometry& out);

}  // namespace kv
