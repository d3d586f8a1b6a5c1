/*
 * Keeps one process-wide geometry under a lock; until one is stored, each read parses the
 * environment again and caches nothing.
 */
#include "core/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kv {
namespace {

std::mutex g_lock;
bool g_set = false;
ScreenGeometry g_geometry;

constexpr int kMaxSide = 16384;

}  // namespace

bool parse_screen_size(const char* text, ScreenGeometry& out) {
    if (!text) return false;
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The last %c must stay unfilled: "800x600" converts three items, "800x600a" four and is
    // refused.
    if (std::sscanf(text, "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
    out.width = w;
    out.height = h;
    return true;
}

ScreenGeometry screen_geometry() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_set) return g_geometry;
    ScreenGeometry fallback;
    // The result can be ignored, since an unset or malformed variable leaves the defaults in
    // place.
    parse_screen_size(std::getenv("KV_SCREEN"), fallback);
    return fallback;
}

void set_screen_geometry(const ScreenGeometry& geometry) {
    ScreenGeometry g = geometry;
    g.width = std::clamp(g.width, 1, kMaxSide);
    g.height = std::clamp(g.height, 1, kMaxSide);
    g.dpi = std::clamp(g.dpi, 24, 960);
    // Geometry and flag change under one lock, so no reader sees a half-written size.
    std::lock_guard<std::mutex> lock(g_lock);
    g_geometry = g;
    g_set = true;
}

}  // namespace kv
