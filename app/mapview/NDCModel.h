// The drawing model of the job: the one object through which the program puts
// geometry into the map. The graphics layer keeps floats, so the model draws
// relative to an origin fixed by the first point it places.
#pragma once

#include <vector>

#include "compute/Pnt.h"
#include "core/CString.h"
#include "nvgraphics/GraphicsDatabase.h"

class CgPoint;

class NDCModel {
public:
    // The program's one model, drawing into the map view's graphics
    // database; null while there is no map view.
    static NDCModel* Get();

    explicit NDCModel(nvgraphics::GraphicsDatabase* database);
    NDCModel(const NDCModel&) = delete;
    NDCModel& operator=(const NDCModel&) = delete;

    // Forgets the origin (the next placed point fixes it again), leaves
    // break-line mode and builds the style library again.
    void Reset();
    // Empties the model segment (the job's own geometry); the origin and the
    // style library stay until Reset.
    void Flush();
    // The segment the job's own geometry hangs under ("?project/model");
    // created on first use, 0 without a database.
    nvgraphics::Key GetModelKey();
    // The segments others take their look from: fcode/nocode, layers/0,
    // mapfont and hudfont under "?style library".
    void BuildStyleLibrary();

    // World to model coordinates in place: the first point with a plan
    // position fixes the origin (its elevation only when it has one).
    // Unset coordinates are shifted too, except an unset elevation, which
    // becomes the origin's elevation. A null point is ignored.
    void ShiftToModel(double* p);
    void ShiftToModelF(float* p);
    void ShiftPntToModel(Pnt& p);
    // The value less the origin; never takes the origin, never tests for
    // unset values.
    double ModelX(double x) const { return x - m_originX; }
    double ModelY(double y) const { return y - m_originY; }
    double ModelZ(double z) const { return z - m_originZ; }
    double GetOriginX() const { return m_originX; }
    double GetOriginY() const { return m_originY; }
    double GetOriginZ() const { return m_originZ; }

    // 1 while inked points go to the surface library's break-line list
    // instead of the graphics.
    int GetBreakLineMode() const { return m_breakLineMode; }
    void SetBreakLineMode(int on) { m_breakLineMode = on; }
    int GetBreakLineStart() const { return m_breakLineStart; }
    void SetBreakLineStart(int on) { m_breakLineStart = on; }
    nvgraphics::GraphicsDatabase* GetDatabase() const { return m_db; }
    void SetDatabase(nvgraphics::GraphicsDatabase* database) { m_db = database; }

    // Job coordinates (job units) less the origin; the first call with no
    // origin set fixes it.
    double OffsetX(double easting);
    double OffsetY(double northing);
    double OffsetZ(double elevation);
    int IsOriginSet() const { return m_originSet; }

    // Geometry into the segment the caller has open. The graphics layer
    // keeps no colours, patterns, weights or arrows yet: the styled
    // operations draw the geometry only. Each returns the key of the segment
    // drawn into, 0 when nothing was drawn.
    // A marker at easting x, northing y, elevation z (job units); shift 1:
    // less the origin (an unset elevation counts as 0).
    nvgraphics::Key InsertMarker(double x, double y, double z, int shift);
    nvgraphics::Key InsertPntMarker(const Pnt& point) { return InsertMarker(point.easting, point.northing, point.elevation, 1); }
    nvgraphics::Key InsertLine(const Pnt& from, const Pnt& to, int shift);
    // The circular arc from start through middle to end, as a polyline of
    // steps of at most 5 degrees; a straight line when the three points are
    // (nearly) on one line.
    nvgraphics::Key InsertArc3Pnt(const Pnt& start, const Pnt& middle, const Pnt& end);
    nvgraphics::Key InsertArc(const Pnt& start, const Pnt& middle, const Pnt& end) { return InsertArc3Pnt(start, middle, end); }
    // A new unnamed subsegment of parent for styled geometry; 0 without a
    // parent.
    nvgraphics::Key OpenStyledSegment(nvgraphics::Key parent, int colour, int pattern, int weight);
    nvgraphics::Key InsertStyledLine(nvgraphics::Key key, const Pnt& from, const Pnt& to, int colour, int pattern,
                                     int weight, int arrow);
    nvgraphics::Key InsertStyledLineCg(nvgraphics::Key key, CgPoint* from, CgPoint* to, int colour, int pattern,
                                       int weight, int arrow);
    // The arc from start to end about centre, clockwise (counterClockwise 0)
    // or counter-clockwise (1).
    nvgraphics::Key InsertStyledArc(nvgraphics::Key key, const Pnt& start, const Pnt& end, const Pnt& centre,
                                    int counterClockwise, int colour, int pattern, int weight, int arrow);
    nvgraphics::Key InsertStyled3PtArc(nvgraphics::Key key, const Pnt& start, const Pnt& end, const Pnt& middle,
                                       int colour, int pattern, int weight, int arrow);
    // A marker at the point in the sketch segment (symbol, size and colours
    // are not kept by the graphics layer yet); 0 for a point without plan
    // coordinates.
    nvgraphics::Key InsertSketchMarkerCg(nvgraphics::Key sketch, CgPoint* point, int colour, const CString& symbol,
                                         double size, double inset, int contrast);
    // Opens or creates the sketch of that name under "workarea/sketch",
    // empties it and returns its key.
    nvgraphics::Key ResetSketch(const CString& name);
    // The points of an arc about centre from angle a0 over sweep (radians,
    // positive counter-clockwise), at most 5 degrees apart, in job units.
    static std::vector<Pnt> ArcPoints(double cx, double cy, double radius, double a0, double sweep, double z0,
                                      double z1);

    // Image markers of a marker class (0..13) under "workarea/markers/<class>/
    // <bitmap>": a marker at point. The graphics layer draws no text yet, so
    // the label is not shown. The key of the marker's segment; 0 when it
    // cannot be placed (no plan position).
    nvgraphics::Key InsertImageMarker(const Pnt& point, int bitmapId, int markerClass, int unused,
                                      const CString& label, int labelShown);
    // Removes every image marker of the class.
    void ClearMarkers(int markerClass);
    // A construction line between two points under "workarea/
    // constructionlines" (id 0 there, a numbered child otherwise).
    nvgraphics::Key InsertConstructionLine(const Pnt& from, const Pnt& to, int id);
    // Removes every construction line.
    void ClearConstructionLines();
    // Deletes the sketch of that name under "workarea/sketch" ("*": all).
    void DeleteSketch(const CString& name);

private:
    // Opens "workarea/<path>" under the scene, creating what is missing;
    // 0 when the scene does not exist.
    nvgraphics::Key OpenWorkarea(const std::string& path);
    void CloseWorkarea();
    nvgraphics::Point3 ModelPoint(const Pnt& p);
    // Draws points as one polyline into the open segment (or key, when
    // given); the segment's key.
    nvgraphics::Key Polyline(nvgraphics::Key key, const std::vector<Pnt>& points);

    nvgraphics::GraphicsDatabase* m_db;
    int m_originSet = 0;
    double m_originX = 0.0, m_originY = 0.0, m_originZ = 0.0;
    int m_breakLineMode = 0;
    int m_breakLineStart = 1;
    std::size_t m_depth = 0;
};
