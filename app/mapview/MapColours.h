// The map's 256-entry colour table in the DXF colour-index layout: 0 black,
// 1 red, 2 yellow, 3 green, 4 cyan, 5 blue, 6 magenta, 7 white, 8 and 9
// greys, hue ramps 10-249, greys 250-255. The view loads it as the graphics
// colour map, so colour indices of the drawing and of DXF files agree.
#pragma once

#include "draw/wingdi.h"

COLORREF MapColour(int index);
// "red", ... for 1-7 and "black" for 0; "colour <n>" otherwise.
const char* MapColourName(int index);

class CDC;
// Draws a marker symbol of the graphics ("*", "(+)", "[]", ...) centred on
// (x, y) pixels, size pixels across, as the map draws markers.
void DrawMapMarkerSymbol(CDC& dc, int x, int y, const char* symbol, int size, COLORREF colour);
