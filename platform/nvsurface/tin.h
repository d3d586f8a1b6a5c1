// The triangle network of a surface: a constrained Delaunay triangulation
// in plan that carries each vertex's elevation, kept so that points and
// break lines can be added to it afterwards.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "nvsurface/network.h"

namespace nvsurface {

class Tin {
public:
    Tin();
    ~Tin();
    Tin(const Tin&) = delete;
    Tin& operator=(const Tin&) = delete;

    // Triangulates the points afresh. Points at one place in plan make one
    // vertex, which keeps the elevation of the first.
    void build(const std::vector<XYZ>& points);
    // Adds the point that follows the ones given so far.
    void addPoint(const XYZ& point);
    // Each point given that met the vertex of an earlier one at its place
    // in plan, as (its index, the index of the first point there), in the
    // order given.
    const std::vector<std::pair<int, int>>& merged() const;
    // Makes every piece of the line an edge.
    void addBreakLine(const std::vector<XYZ>& line);
    // Makes every side of the closed polygon an edge. The vertices this
    // makes (its corners, and where it crosses an edge held to) lie on the
    // ground that elevation(easting, northing, z) gives; where it gives none
    // they lie on no ground, and no triangle of the network uses them.
    void addOutline(const std::vector<XY>& polygon,
                    const std::function<bool(double, double, double&)>& elevation);

    // The triangles whose sides are all no longer than maxSide in plan (0:
    // every triangle) and that keep answers true for (given), over the
    // vertices they use.
    using FaceFilter = std::function<bool(const XYZ&, const XYZ&, const XYZ&)>;
    Network network(double maxSide, const FaceFilter& keep = {}) const;

    // The points given, in order, then the vertices break lines made, with
    // each one's neighbour ring over the triangles network(maxSide) keeps.
    // ringEnds[j] ends point j's ring in rings.
    void rings(const std::vector<XYZ>& points, double maxSide, std::vector<XYZ>& out,
               std::vector<unsigned long>& ringList, std::vector<unsigned long>& ringEnds) const;

    std::size_t vertexCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Triangles covering the polygon's inside by the even-odd rule; its sides
// may cross.
std::vector<std::array<XY, 3>> triangulatePolygon(const std::vector<XY>& polygon);

}  // namespace nvsurface
