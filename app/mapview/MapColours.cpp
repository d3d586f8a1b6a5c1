/*
 * Turns colour indexes from 0 to 255 into RGB values and display names. The table is computed
 * once, at the first MapColour call, from fixed colours, hue ramps and greys.
 */
#include "app/mapview/MapColours.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Takes hue in degrees, the rest from 0 to 1. Index 30 arrives as hue 30, saturation 1, value 1: h
// is 0.5, x is 0.5, and the result is RGB(255, 128, 0).
COLORREF FromHsv(double hue, double saturation, double value)
{
    const double c = value * saturation;
    const double h = std::fmod(hue, 360.0) / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const double m = value - c;
    auto byte = [m](double v) { return static_cast<int>(std::lround((v + m) * 255.0)); };
    return RGB(byte(r), byte(g), byte(b));
}

std::array<COLORREF, 256> BuildTable()
{
    std::array<COLORREF, 256> t{};
    const COLORREF basic[10] = {RGB(0, 0, 0),     RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(0, 255, 0),
                                RGB(0, 255, 255), RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(255, 255, 255),
                                RGB(128, 128, 128), RGB(192, 192, 192)};
    for (int i = 0; i < 10; ++i)
        t[static_cast<std::size_t>(i)] = basic[i];
    // Ramps of ten: hue by the tens, then value and saturation by the units
    // (even units full colour, odd ones paler).
    const double values[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    for (int i = 10; i < 250; ++i) {
        // Index 47 gives hue 45, and its unit 7 selects saturation 0.5 and value 0.3.
        const double hue = (i / 10 - 1) * 15.0;
        const int unit = i % 10;
        t[static_cast<std::size_t>(i)] = FromHsv(hue, unit % 2 ? 0.5 : 1.0, values[unit / 2]);
    }
    // The map's dark shading colour.
    t[249] = RGB(33, 16, 16);
    const int greys[6] = {51, 91, 132, 181, 214, 255};
    for (int i = 0; i < 6; ++i)
        t[static_cast<std::size_t>(250 + i)] = RGB(greys[i], greys[i], greys[i]);
    // Replaces the neutral 181 grey the loop put at 253, so it must follow the loop.
    t[253] = RGB(181, 178, 181);
    return t;
}

}  // namespace

COLORREF MapColour(int index)
{
    static const std::array<COLORREF, 256> table = BuildTable();
    // An index outside the table gives white, entry 7.
    return index >= 0 && index < 256 ? table[static_cast<std::size_t>(index)] : table[7];
}

const char* MapColourName(int index)
{
    static const char* const basic[8] = {"black", "red", "yellow", "green", "cyan", "blue", "magenta", "white"};
    if (index >= 0 && index < 8)
        return basic[index];
    // The next call on the same thread with an index outside 0 to 7 overwrites this text, so
    // callers that keep it must copy it.
    static thread_local char text[24];
    std::snprintf(text, sizeof text, "colour %d", index);
    return text;
}
