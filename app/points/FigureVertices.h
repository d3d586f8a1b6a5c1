// The vertices of a figure as a line through them: nodes joined by straight
// lines, and three-point arcs followed in steps of 6 degrees, for exports
// that write linework as polylines.
#pragma once

#include <vector>

#include "compute/Pnt.h"

class FigInfo;

// Degrees between two vertices of an arc.
inline constexpr double kArcStepDegrees = 6.0;

// The figure's vertices in order (job units); nodes without horizontal
// coordinates are left out.
std::vector<Pnt> FigureVertices(const FigInfo* figure);

// The arc from a through b to c, without a: the vertices every 6 degrees and
// c; the straight line to b and c when the three lie on a line. Elevations
// run evenly from a's to c's.
void AppendArcVertices(const Pnt& a, const Pnt& b, const Pnt& c, std::vector<Pnt>& out);
