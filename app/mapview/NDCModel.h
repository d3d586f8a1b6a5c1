// The drawing model of the job: the one object through which the program puts
// geometry into the map. The graphics layer keeps floats, so the model draws
// relative to an origin fixed by the first point it places.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "compute/Pnt.h"
#include "core/CString.h"
#include "nvgraphics/GraphicsDatabase.h"

class CgPoint;
class PointType;
class SegmentPnt;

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
    // The database to draw into; the double-precision store follows it.
    void SetDatabase(nvgraphics::GraphicsDatabase* database);

    // Job coordinates (job units) less the origin; the first call with no
    // origin set fixes it.
    double OffsetX(double easting);
    double OffsetY(double northing);
    double OffsetZ(double elevation);
    int IsOriginSet() const { return m_originSet; }

    // ---- Markers, symbols and texts into the segment the caller has open.
    // shift 1: world coordinates, shifted to model ones. Each returns the
    // item's key, 0 when nothing was drawn.
    nvgraphics::Key InsertMarker(double x, double y, double z, int shift);
    nvgraphics::Key InsertPntMarker(const Pnt& point) { return InsertMarker(point.easting, point.northing, point.elevation, 1); }
    // As InsertMarker, keeping the exact coordinates in the double-precision
    // store.
    nvgraphics::Key InsertMarkerDP(double x, double y, double z, int shift);
    // Text at the point less the origin (never takes it); null text: nothing.
    nvgraphics::Key InsertText(double x, double y, double z, const char* text);
    // An "rgb" image (3 bytes a pixel, rows from the top) centred on the point.
    nvgraphics::Key InsertImage(const Pnt& point, const std::vector<std::uint8_t>& rgb, int width, int height,
                                int shift);
    // A bitmap resource as a symbol (cached per bitmap for the model's
    // life), with the point's identifier as a label when it has one.
    nvgraphics::Key InsertSymbolPnt(const Pnt& point, int bitmapId, int shift);
    nvgraphics::Key InsertSymbolPoint(CgPoint* point, int bitmapId, int shift);
    nvgraphics::Key InsertSymbolXYZ(double x, double y, double z, int bitmapId, int shift);
    // The symbol's size in pixels; (0, 0) when it was never drawn.
    void GetSymbolSize(int bitmapId, int& width, int& height) const;
    // A bitmap resource as RGB bytes (the map's foreground colour turned
    // into its background colour); empty when it cannot be loaded.
    static std::vector<std::uint8_t> BitmapToRGB(int bitmapId, int& width, int& height);

    // Image markers of a marker class (0..13) under "workarea/markers/
    // <class>/<bitmap>", with the point's identifier as a label when label
    // is 1 (hidden by the work area's text look) and a title when given.
    nvgraphics::Key InsertImageMarker(const Pnt& point, int bitmapId, int markerClass, int label,
                                      const CString& title, int shift);
    // InsertImageMarker for a job point element: its easting, northing, the
    // elevation only when it has one, and its name as the point's ID.
    nvgraphics::Key InsertPointTypeMarker(const PointType* point, int bitmapId, int markerClass, int label,
                                          const CString& title, int shift);
    // Removes the image markers of a class; a negative class: of every class.
    void ClearMarkers(int markerClass);

    // ---- Sketches and styled segments.
    // Opens or creates the sketch of that name under "workarea/sketch",
    // empties it and returns its key.
    nvgraphics::Key ResetSketch(const CString& name);
    // Deletes the sketch of that name under "workarea/sketch" ("*": empties
    // every sketch).
    void DeleteSketch(const CString& name);
    // A marker drawn by the sketch-marker callback at the point (world
    // coordinates) in a new subsegment of key; step > 0 adds a contrast ring
    // size - step in the contrast colour. The marker's key; 0 without a key
    // or a plan position.
    nvgraphics::Key InsertSketchMarker(nvgraphics::Key key, const Pnt& point, int colour, const CString& symbol,
                                       double size, double step, int contrastColour);
    nvgraphics::Key InsertSketchMarkerCg(nvgraphics::Key key, CgPoint* point, int colour, const CString& symbol,
                                         double size, double step, int contrastColour);
    // A new unnamed subsegment of parent with the colour (index, for
    // "geometry"), line pattern and weight; 0 without a parent.
    nvgraphics::Key OpenStyledSegment(nvgraphics::Key parent, int colour, int pattern, int weight);
    // Nothing in the segment selectable, then its markers and/or lines.
    void SetSketchSelectability(nvgraphics::Key key, int markers, int lines);

    // ---- Lines, arcs and curves.
    // Ends the ink line being built.
    void RestartInk();
    // Extends the ink line by the point (or, in break-line mode, hands it to
    // the surface library's break-line list); a point within 0.001 of the
    // previous one on every axis is skipped. The line's key; 0 when nothing
    // was inked.
    nvgraphics::Key InkPoint(double x, double y, double z, int shift);
    // InkPoint with the point's coordinates; null: nothing.
    nvgraphics::Key AddInkPoint(const Pnt* point, int shift);
    nvgraphics::Key InkLine(double x1, double y1, double z1, double x2, double y2, double z2, int shift);
    nvgraphics::Key InsertLine(const Pnt& from, const Pnt& to, int shift);
    nvgraphics::Key InsertPolylineDP(int count, const double* points, int shift);
    // A shell of count points (x, y, z floats; shifted in place when shift is
    // 1) and a face list (per face its vertex count, then the indices).
    nvgraphics::Key InsertShell(int count, float* points, int faceListLength, const int* faces, int shift);
    // The line pattern of the line type (1 dashed, 2 dotted, else solid) and
    // the colour index for "geometry" on the open segment, then the line.
    nvgraphics::Key InsertPatternLine(const Pnt& from, const Pnt& to, int colour, int lineType, int shift);
    nvgraphics::Key InsertPatternLineCg(CgPoint* from, CgPoint* to, int colour, int lineType, int shift);
    nvgraphics::Key InsertPatternLineXYZ(double x1, double y1, double z1, double x2, double y2, double z2,
                                         int colour, int lineType, int shift);
    // Through three points: a circular arc, or three inked points when the
    // azimuths start-middle and middle-end agree within 0.001 degrees (no
    // wrap at 360).
    nvgraphics::Key InsertArc3(const Pnt& start, const Pnt& middle, const Pnt& end);
    nvgraphics::Key InsertArc3Pnt(const Pnt& start, const Pnt& middle, const Pnt& end) { return InsertArc3(start, middle, end); }
    nvgraphics::Key InsertArc(const Pnt& start, const Pnt& middle, const Pnt& end) { return InsertArc3(start, middle, end); }
    // As InsertArc3, the origin subtracted directly: never takes the origin
    // and shifts elevations without a test for unset ones.
    nvgraphics::Key InsertArcPnts(const Pnt& start, const Pnt& middle, const Pnt& end);
    nvgraphics::Key InsertArcDP(const double* start, const double* middle, const double* end, int shift);
    // A circle through three points; nothing when they lie on one line.
    nvgraphics::Key InsertCircleF(float* a, float* b, float* c, int shift);
    nvgraphics::Key InsertCircle3(const Pnt& a, const Pnt& b, const Pnt& c, int shift);
    // 1 when the arc from start through middle to end turns
    // counter-clockwise.
    static int IsCounterClockwise(const Pnt& start, const Pnt& end, const Pnt& middle);
    // The stationing element set with stacalc_initWithPnts, inked from s0 to
    // s1 in ViewRes steps.
    nvgraphics::Key InkAlongElement(double s0, double s1);
    // One span P1 -> P2 of a smooth curve with the neighbours P0 and P3,
    // inked in ViewRes steps (first 1: P1 inked first).
    nvgraphics::Key InkSplineSegment(const Pnt& p0, const Pnt& p1, const Pnt& p2, const Pnt& p3, int first);
    // The spline run of a figure that starts at the node (through its
    // following spline nodes); the last ink key, 0 without a node.
    nvgraphics::Key InsertSplineFigure(const SegmentPnt* node);
    // The arc of a figure whose next node is the centre (its type 2: the
    // long way round) and the one after the end; counterClockwise receives
    // whether it turns counter-clockwise when given.
    nvgraphics::Key InsertFigureArc(const SegmentPnt* node, int* counterClockwise = nullptr);
    // The curve of a figure through the node, the next node and the one
    // after.
    nvgraphics::Key InsertFigureCurve(const SegmentPnt* node, int* counterClockwise = nullptr);

    // Styled linework in a new unnamed subsegment of key (its key is
    // returned; 0 without a key): colour index, line pattern (0 solid, 1
    // dashed, 2 dotted, 3 dash-dot), weight; arrow 1 adds an arrow head by
    // the map's draw callbacks.
    nvgraphics::Key InsertStyledLine(nvgraphics::Key key, const Pnt& from, const Pnt& to, int colour, int pattern,
                                     int weight, int arrow);
    nvgraphics::Key InsertStyledLineCg(nvgraphics::Key key, CgPoint* from, CgPoint* to, int colour, int pattern,
                                       int weight, int arrow);
    // The arc from start to end about centre, clockwise (counterClockwise 0)
    // or counter-clockwise (1).
    nvgraphics::Key InsertStyledArc(nvgraphics::Key key, const Pnt& start, const Pnt& end, const Pnt& centre,
                                    int counterClockwise, int colour, int pattern, int weight, int arrow);
    nvgraphics::Key InsertStyledArcCg(nvgraphics::Key key, CgPoint* start, CgPoint* end, CgPoint* centre,
                                      int counterClockwise, int colour, int pattern, int weight, int arrow);
    // Through start, middle and end; a straight line when they lie on one.
    nvgraphics::Key InsertStyledCurve(nvgraphics::Key key, const Pnt& start, const Pnt& end, const Pnt& middle,
                                      int colour, int pattern, int weight, int arrow);
    nvgraphics::Key InsertStyledCurveCg(nvgraphics::Key key, CgPoint* start, CgPoint* end, CgPoint* middle,
                                        int colour, int pattern, int weight, int arrow);
    nvgraphics::Key InsertStyled3PtArc(nvgraphics::Key key, const Pnt& start, const Pnt& end, const Pnt& middle,
                                       int colour, int pattern, int weight, int arrow)
    {
        return InsertStyledCurve(key, start, end, middle, colour, pattern, weight, arrow);
    }
    nvgraphics::Key InsertStyledCircle(nvgraphics::Key key, const Pnt& centre, double radius, int colour, int pattern,
                                       int weight, int filled, int faceColour);

    // Construction lines under "workarea/constructionlines" (id 0 there, a
    // child named by the id otherwise), colour index for "geometry", line
    // type 1 dashed, 2 dotted, 8 heavy (weight 2), else solid. Attributes
    // belong to the id's segment: what is drawn there last sets them for
    // all of it. The line's key; 0 without both plan positions.
    nvgraphics::Key InsertConstructionLine(const Pnt& from, const Pnt& to, int colour, int lineType, int id);
    // The arc from start to end about centre (longArc 1: the long way
    // round); the segment is brought to the front.
    void InsertConstructionArc(const Pnt& start, const Pnt& centre, const Pnt& end, int longArc, int colour,
                               int lineType, int id);
    // The same through a point on the arc.
    void InsertConstructionArcThrough(const Pnt& start, const Pnt& onArc, const Pnt& end, int longArc, int colour,
                                      int lineType, int id);
    // id 0: every construction line; else those of the id.
    void ClearConstructionLines(int id = 0);
    // The corners of every construction line (model units): where the map
    // changes when they go or come.
    std::vector<nvgraphics::Point3> ConstructionPlaces();
    // The line pattern text of a construction or pattern line type.
    static const char* LineTypePattern(int lineType);
    // The line pattern text of a pattern number.
    static const char* PatternText(int pattern);

private:
    // Opens "workarea/<path>" under the scene, creating what is missing;
    // 0 when the scene does not exist.
    nvgraphics::Key OpenWorkarea(const std::string& path);
    void CloseWorkarea();
    // Opens key and a new unnamed subsegment styled for linework; 0 (nothing
    // open) without key.
    nvgraphics::Key OpenStyled(nvgraphics::Key key, int colour, int pattern, int weight);
    // Model floats of a world point: unset elevation 0, then shifted.
    nvgraphics::Point3 ShiftedPoint(const Pnt& p);

    struct Symbol {
        std::vector<std::uint8_t> rgb;
        int width = 0, height = 0;
    };

    nvgraphics::GraphicsDatabase* m_db;
    int m_originSet = 0;
    double m_originX = 0.0, m_originY = 0.0, m_originZ = 0.0;
    int m_breakLineMode = 0;
    int m_breakLineStart = 1;
    // The ink line being built and the point last given to it.
    bool m_havePrevious = false;
    double m_previous[3] = {0, 0, 0};
    nvgraphics::Key m_lastInk = nvgraphics::kNoKey;
    std::map<int, Symbol> m_imageCache;  // symbols by bitmap id
    std::size_t m_depth = 0;
};
