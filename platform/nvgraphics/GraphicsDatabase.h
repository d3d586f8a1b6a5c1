// The graphics database: the retained tree of segments that the 3D model is
// built in, with segment keys, an open-segment stack, user data and
// visibility settings.
//
// Not thread-safe: the model and the views call it from the user-interface
// thread only. An instance may be used from another thread only when no other
// thread touches that instance.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nvgraphics/GraphicsAttributes.h"
#include "nvgraphics/Visibility.h"

namespace nvgraphics {

// A segment's key: non-zero, unique within its database for the database's
// whole life (a deleted segment's key is never handed out again), so a stale
// key fails cleanly instead of reaching another segment. Keys are handed out
// counting down from -1. 0 means "no segment".
inline constexpr Key kNoKey = 0;

enum class ErrorCode {
    None,
    NothingOpen,     // the operation works on the open segment and none is open
    InvalidKey,      // no segment has this key (never had, or it was deleted)
    BadPath,         // the path text does not parse
    BadOptions,      // the option or filter text does not parse
    SegmentIsOpen,   // deleting or flushing would remove a segment that is open
    RootSegment,     // the root segment cannot be deleted
    KeysExhausted,   // every key of the database's range has been handed out
};

struct Error {
    Error(ErrorCode c = ErrorCode::None, std::string text = {}) : code(c), message(std::move(text)) {}
    ErrorCode code = ErrorCode::None;
    std::string message;
    // Set by callers that report their own errors through the database
    // (ReportError): category, specific code, severity, and the lines of the
    // message and of the call stack as they gave them.
    int category = 0, specific = 0, severity = 0;
    std::vector<std::string> messageLines, stackLines;
};

// One recorded call, for the optional call log.
enum class CallKind {
    OpenByKey,           // key: the segment asked for
    OpenByPath,          // text: the path as given; key: the opened segment (0 on failure)
    Close,               // key: the segment closed (0 when nothing was open)
    SetUserData,         // key: the open segment; index, value
    SetUserOptions,      // key: the open segment; text: the options as given
    SetVisibility,       // key: the open segment; text: the options as given
    InsertGeometry,      // key: the open segment; index: the number of points
    UnSetVisibility,     // key: the open segment
    UnSetOneVisibility,  // key: the open segment; text: the parts as given
    Delete,              // key: the segment asked for
    Flush,               // key: the segment asked for; text: the filter as given
};

// Geometry a segment holds, in the segment's own (model) coordinates.
struct Point3 {
    float x = 0, y = 0, z = 0;
};
enum class GeometryKind { Marker, Polyline, Text, Image, Circle, CircularArc, Shell, Mesh };
// The type word of a kind as searches report it ("marker", "polyline",
// "text", "image", "circle", "circular arc", "shell", "mesh").
const char* GeometryTypeName(GeometryKind kind);

// What only text, images, shells and meshes carry: kept apart, so that the
// million markers of a large job take no room for it.
struct GeometryDetail {
    std::string text;                   // text: the string (UTF-8)
    std::string format;                 // image: "rgb" (3 bytes a pixel) or "rgba"
    std::vector<std::uint8_t> pixels;   // image: rows from the top
    std::vector<int> faces;             // shell: per face its vertex count, then the indices
    std::vector<float> parameters;      // shell: u, v per vertex (0..1 across a texture); empty: none
    // Shell: a colour index per face (-1: the segment's face colour);
    // empty: every face in the segment's colour.
    std::vector<int> faceColours;
    // Shell: colour indices of single edges, keyed by their two vertex
    // indices, the lower first; the others take the segment's edge colour.
    std::map<std::pair<int, int>, int> edgeColours;
};

struct Geometry {
    GeometryKind kind = GeometryKind::Marker;
    // Marker, text, image: one point (the image's centre). Polyline: two or
    // more (one while an ink line has just begun). Circle and arc: the three
    // points they pass through, an arc from the first to the last. Shell:
    // the vertices. Mesh: rows x columns vertices, row after row.
    std::vector<Point3> points;
    Key key = kNoKey;
    int width = 0, height = 0;          // image: pixels; mesh: columns, rows

    Geometry() = default;
    Geometry(const Geometry& other)
        : kind(other.kind), points(other.points), key(other.key), width(other.width), height(other.height),
          m_detail(other.m_detail ? std::make_unique<GeometryDetail>(*other.m_detail) : nullptr)
    {
    }
    Geometry(Geometry&&) noexcept = default;
    Geometry& operator=(const Geometry& other)
    {
        if (this != &other) {
            Geometry copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Geometry& operator=(Geometry&&) noexcept = default;

    // The detail's parts as read (empty for geometry without them).
    const std::string& text() const { return Read().text; }
    const std::string& format() const { return Read().format; }
    const std::vector<std::uint8_t>& pixels() const { return Read().pixels; }
    const std::vector<int>& faces() const { return Read().faces; }
    const std::vector<float>& parameters() const { return Read().parameters; }
    const std::vector<int>& faceColours() const { return Read().faceColours; }
    const std::map<std::pair<int, int>, int>& edgeColours() const { return Read().edgeColours; }
    // The detail to write into, made on first use.
    GeometryDetail& detail()
    {
        if (!m_detail)
            m_detail = std::make_unique<GeometryDetail>();
        return *m_detail;
    }

private:
    const GeometryDetail& Read() const
    {
        static const GeometryDetail none;
        return m_detail ? *m_detail : none;
    }
    std::unique_ptr<GeometryDetail> m_detail;
};

using GeometryList = std::deque<Geometry>;

// An affine map from a segment's own coordinates onto a window (an
// orthographic camera with the modelling matrices folded in), in the
// window's units (pixels or -1..1):
// u = x[0] X + x[1] Y + x[2] Z + x[3], v = y[0] X + y[1] Y + y[2] Z + y[3].
struct WindowMap {
    double x[4] = {1, 0, 0, 0}, y[4] = {0, 1, 0, 0};
};
// A rectangle of a window, in the units of its map.
struct WindowBox {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
// One item found in a window: its position in its segment's geometry and,
// for a marker, its point (so that a drawer of many markers need not visit
// each one's record).
struct WindowItem {
    std::uint32_t position = 0;
    bool marker = false;
    Point3 point;
};

// A picture faces can show: "rgb" or "rgba", rows from the top.
struct Texture {
    std::string format;
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

// One item a contents search found: a geometry item or a subsegment
// (type "segment").
struct FoundItem {
    Key key = kNoKey;
    std::string type;
    bool operator==(const FoundItem&) const = default;
};

// One item a selection found: the geometry, the segment holding it, the
// window position (-1..1) it was found at and its distance from the point
// asked for (window units; 0 for an area).
struct Selected {
    Key item = kNoKey;
    Key segment = kNoKey;
    double x = 0, y = 0;
    double distance = 0;
};

struct Call {
    CallKind kind;
    Key key = kNoKey;
    std::string text;
    long index = 0;
    std::intptr_t value = 0;
    bool ok = false;
};

// Segment paths (OpenSegment, KeyByPath):
// - "/a/b" is absolute, from the root segment; "/" is the root itself. A
//   leading "?" ("?style library/featurecodes") is read the same way, so that
//   such names reach the same segment from wherever they are used.
// - "a/b" is relative to the open segment; "." is the open segment itself and
//   a "." component stays where the path has got to.
// - Names are separated by "/", spaces around a name are ignored, and names
//   compare without regard to the case of ASCII letters; the name is kept as
//   first given. An empty name between separators is an error.
// Text is UTF-8; the wide-text overloads convert and behave the same.
class PlaceIndex;

class GraphicsDatabase {
public:
    GraphicsDatabase();
    ~GraphicsDatabase();
    GraphicsDatabase(const GraphicsDatabase&) = delete;
    GraphicsDatabase& operator=(const GraphicsDatabase&) = delete;

    // The process-wide instance, for callers that expect one graphics system.
    static GraphicsDatabase& Default();

    // Empties the tree down to a new root, forgets the textures and closes
    // every open segment. Keys handed out before stay invalid; the error
    // handler and whether calls are logged stay as they were; the log and
    // the last error are cleared.
    void Reset();

    Key RootKey() const { return m_root; }

    // ---- Opening and closing. Every open pushes onto the open-segment stack
    // and is matched by one CloseSegment.

    // Opens the segment at `path`, creating it and any missing segment on the
    // way. An empty path creates a new unnamed subsegment of the open segment
    // (each call a new one). Returns the opened segment's key, 0 on failure
    // (nothing is created or opened then).
    Key OpenSegment(std::string_view path);
    Key OpenSegment(std::wstring_view path);
    Key OpenSegment(const char* path) { return OpenSegment(std::string_view(path ? path : "")); }
    Key OpenSegment(const wchar_t* path) { return OpenSegment(std::wstring_view(path ? path : L"")); }
    // Reopens an existing segment; false when the key is not a segment's.
    bool OpenSegmentByKey(Key key);
    // Closes the most recently opened segment; false when none is open.
    bool CloseSegment();
    // The open segment's key; 0 when none is open.
    Key OpenKey() const { return m_open.empty() ? kNoKey : m_open.back(); }
    std::size_t OpenDepth() const { return m_open.size(); }

    // ---- The tree.

    // The key of the segment at `path` without creating anything; 0 when it
    // does not exist (not an error) or the path is bad (an error). An empty
    // path names no segment.
    Key KeyByPath(std::string_view path);
    Key KeyByPath(std::wstring_view path);
    Key KeyByPath(const char* path) { return KeyByPath(std::string_view(path ? path : "")); }
    Key KeyByPath(const wchar_t* path) { return KeyByPath(std::wstring_view(path ? path : L"")); }
    bool IsValidKey(Key key) const;
    // The parent's key; 0 for the root and for a key that is not a segment's.
    Key ParentOf(Key key) const;
    // The name as first given; empty for an unnamed segment, the root and a
    // key that is not a segment's.
    std::string NameOf(Key key) const;
    // The subsegments in the order they were made; empty for a bad key.
    std::vector<Key> Subsegments(Key key) const;

    // ---- Geometry of the open segment. Each insert returns the new item's
    // key, taken from the same range as segment keys, and fails (0) when
    // nothing is open, a coordinate is not a finite number or the shape's
    // counts do not fit together.
    Key InsertMarker(float x, float y, float z);
    // A single point makes a marker.
    Key InsertPolyline(const std::vector<Point3>& points);
    // Extends the open segment's current ink line by one point, starting a
    // new line when it has none; returns the line's key. Any other insert
    // into the segment, or RestartInk, ends the current line.
    Key InsertInk(float x, float y, float z);
    bool RestartInk();
    Key InsertText(float x, float y, float z, std::string_view text);
    Key InsertText(float x, float y, float z, std::wstring_view text);
    // An image centred on the point, `format` "rgb" or "rgba", width x
    // height pixels given row after row from the top.
    Key InsertImage(float x, float y, float z, std::string_view format, int width, int height,
                    const std::vector<std::uint8_t>& pixels);
    // The circle, and the arc from a to c, through the three points.
    Key InsertCircle(const Point3& a, const Point3& b, const Point3& c);
    Key InsertCircularArc(const Point3& a, const Point3& b, const Point3& c);
    // faces: for each face its vertex count followed by that many indices.
    Key InsertShell(const std::vector<Point3>& points, const std::vector<int>& faces);
    // A shell whose vertices carry texture parameters: parameters holds u, v
    // for each point (0..1 from the texture's left and top).
    Key InsertShell(const std::vector<Point3>& points, const std::vector<int>& faces,
                    const std::vector<float>& parameters);
    // Colours one face of a shell (face: its position in the face list,
    // from 0; index into the colour map in force). false for another key, a
    // face out of range or a negative index.
    bool SetShellFaceColour(Key shell, int face, int colourIndex);
    // Colours every face of a shell in one go: one index per face in the
    // face list's order, -1 for a face that keeps the segment's colour.
    // false for another key or a list of another length than the faces.
    bool SetShellFaceColours(Key shell, std::vector<int> colourIndices);
    // Colours the edge between two vertices of a shell (in either order).
    // false for another key, a vertex out of range or a negative index.
    bool SetShellEdgeColour(Key shell, int vertexA, int vertexB, int colourIndex);
    // Colours many edges in one go, each {vertexA, vertexB, colourIndex}; of
    // two for the same edge the later holds. false, colouring none, when
    // one of them could not be coloured.
    bool SetShellEdgeColours(Key shell, const std::vector<std::array<int, 3>>& edges);
    // A quadrilateral grid of rows x columns vertices (each at least 2).
    Key InsertMesh(int rows, int columns, const std::vector<Point3>& points);
    // Removes the segment's own geometry (not that of its subsegments);
    // false for a bad key.
    bool FlushGeometry(Key key);
    // The segment's own geometry, in insertion order; empty for a bad key.
    std::vector<Geometry> GeometryOf(Key key) const;
    // The same geometry where it lies, for readers that visit every item on
    // each pass (the map's redraw): no copy is made. Valid until the next
    // change of the database; empty for a bad key.
    const GeometryList& GeometryAt(Key key) const;
    // The items of GeometryAt(key) that may show in the window box under
    // the map, by ascending position (the drawing order): every marker
    // whose point maps into the box, every line, circle, shell or mesh whose
    // box may reach it, and all text and images (how far they reach is the
    // drawer's to know). Found through an index of the segment's markers by
    // place, built on first use and kept while the segment's geometry only
    // grows, so that a redraw or a pick costs what the window shows, not
    // what the segment holds. The box is exact for markers; give it the
    // margin a marker's symbol reaches. `out` is cleared first; false (and
    // `out` empty) for a bad key and for a segment of more items than 32-bit
    // positions count, which is to be looked at whole.
    bool GeometryInWindow(Key key, const WindowMap& map, const WindowBox& box, std::vector<WindowItem>& out) const;
    // Makes (or brings up to date) that index now, so that the first look
    // at the segment does not: for a caller that has just filled a large
    // segment under a progress window of its own. False as GeometryInWindow.
    bool IndexPlaces(Key key) const;
    // Makes now the records of the markers inserted so far, which would
    // otherwise be made when geometry is first looked at: a long load makes
    // them a part at a time, while its progress shows, instead of all at
    // once at the first redraw. Nothing a caller can see changes.
    void RealizePendingMarkers() const { RealizeMarkers(); }
    // A geometry item by its key; null for any other key. Valid until the
    // next change of the database.
    const Geometry* FindGeometry(Key key) const;
    // "segment" for a segment, the geometry's type word for an item, empty
    // for a key that is neither.
    std::string KeyType(Key key) const;
    // The segment holding an item, the parent of a segment; 0 otherwise.
    Key OwnerOf(Key key) const;
    // The number of points of a polyline item; 0 for any other key.
    int PolylineCount(Key key) const;
    // The contents of a segment, geometry first in insertion order, then the
    // subsegments. `filter` lists, comma-separated: "everything", "geometry",
    // "segment"/"segments", or geometry kinds ("markers", "polylines",
    // "text", "images", "circles", "circular arcs", "shells", "meshes";
    // singular forms too). Empty for a bad key; bad filter text fails with
    // BadOptions and finds nothing.
    std::vector<FoundItem> SearchContents(Key segment, std::string_view filter);
    // The subsegments whose names match `pattern` ("*" any run of
    // characters, "?" one; case folded as for paths); "*" also finds unnamed
    // ones.
    std::vector<Key> SearchSubsegments(Key segment, std::string_view pattern) const;

    // ---- Removals. A listener hears the key of every segment and item that
    // leaves the database, however it goes (delete, flush, Reset), and 0
    // once when the database itself is destroyed. Listeners must not change
    // the database.
    using RemovalListener = std::function<void(Key)>;
    int AddRemovalListener(RemovalListener listener);
    void RemoveRemovalListener(int id);
    // The box around the shown geometry of the segment and every segment
    // below it, leaving out subsegments with a camera of their own; false
    // (outputs untouched) when there is none or the key is bad.
    bool ComputeCircumcuboid(Key key, Point3& min, Point3& max) const;

    // Deletes the segment and everything below it, or one geometry item;
    // their keys become invalid. Refused (false, nothing deleted) for a bad
    // key, the root, or when the segment or one below it is open.
    bool DeleteByKey(Key key);

    // Empties a segment. `filter` lists, comma-separated, what goes:
    // "subsegments" (deleted with everything below them), "attributes" (the
    // segment's own attributes: visibility, selectability, colours, styles,
    // options), "geometry" (its own geometry) or geometry kinds as for
    // SearchContents ("text", "markers"), or "everything" (all of these).
    // User data
    // stays: it names the segment's owner, which a flush does not change.
    // Refused (false, nothing removed) for a bad key or filter, or when a
    // subsegment to be removed, or one below it, is open.
    bool FlushContents(Key key, std::string_view filter);
    bool FlushContents(Key key, std::wstring_view filter);
    bool FlushContents(Key key, const char* filter) { return FlushContents(key, std::string_view(filter ? filter : "")); }
    bool FlushContents(Key key, const wchar_t* filter) { return FlushContents(key, std::wstring_view(filter ? filter : L"")); }

    // ---- Looks of the open segment, inherited by what is below it. Each
    // fails (false) when nothing is open or the text does not parse; bad
    // text changes nothing.

    // "ambient=white", "lines=red, faces=blue": colours by name.
    bool SetColour(std::string_view spec);
    // parts as for ParseColourParts; index into the colour map in force.
    bool SetColourByIndex(std::string_view parts, int index);
    // Removes the segment's own colours (all parts).
    bool UnSetColour();
    // The colour map that indices refer to; "RGB" values 0..1.
    bool SetColourMap(const std::vector<Rgb>& map);
    // As SetVisibility, for what picking may find.
    bool SetSelectability(std::string_view options);
    bool SetMarkerSymbol(std::string_view symbol);
    bool SetMarkerSize(double size);
    // "---" and "----" solid, "- -" dashed, "...." dotted, "-." dash-dot.
    bool SetLinePattern(std::string_view pattern);
    bool SetLineWeight(double weight);
    // "name = tahoma, size=12px, transforms=off".
    bool SetTextFont(std::string_view options);
    // Two characters, horizontal then vertical: "<" left, ">" right, "*"
    // centre; "^" top, "v" bottom, "*" middle.
    bool SetTextAlignment(std::string_view alignment);
    bool SetHandedness(std::string_view handedness);  // "left" or "right"
    // Names a picture for textured faces (database-wide; a second definition
    // of a name replaces the first). "rgb" or "rgba", width x height pixels
    // from the top; false for a bad size or format.
    bool DefineTexture(std::string_view name, std::string_view format, int width, int height,
                       const std::vector<std::uint8_t>& pixels);
    const Texture* FindTexture(std::string_view name) const;
    // Forgets a texture; faces that named it show their plain colour. False
    // when no texture has that name.
    bool UndefineTexture(std::string_view name);
    // Faces of the open segment and below show the named texture (defined
    // before) where their vertices carry parameters.
    bool SetFaceTexture(std::string_view name);
    // Takes the look of the segment at `path` (created when missing); the
    // style's key, 0 on failure.
    Key StyleSegment(std::string_view path);
    bool StyleSegmentByKey(Key style);
    // Shows the segment `target` inside the open one as well; returns the
    // include's key (type "include"), 0 on failure.
    Key IncludeSegmentByKey(Key target);
    // The segments the open one includes (targets), and its includes' keys.
    std::vector<Key> IncludedSegments(Key segment) const;
    // "draw dc marker = sketch_marker": a named draw callback for a kind of
    // primitive; the name is looked up when drawing.
    bool SetCallback(std::string_view spec);
    bool UnSetCallback();
    bool SetModellingMatrix(const Matrix4& matrix);
    bool TranslateObject(double x, double y, double z);
    bool ScaleObject(double x, double y, double z);
    bool RotateObject(double x, double y, double z);
    bool UnSetModellingMatrix();
    bool SetRenderingOptions(std::string_view options);
    bool SetHeuristics(std::string_view options);
    bool SetDriverOptions(std::string_view options);
    bool SetSystemOptions(std::string_view options);

    // Draws the segment after its siblings (in front of them); false for a
    // bad key or the root.
    bool BringToFront(Key key);

    // ---- A segment seen through its camera in force on a window of
    // width x height pixels. Spaces: "object" (the segment's own
    // coordinates), "world" (those of the segment holding the camera, the
    // modelling matrices applied), "local window" (-1..1, y up), "local
    // pixels" (y down). False for a bad key or space name, a segment with no
    // camera in force, or a point behind a perspective camera.
    bool ConvertCoordinates(Key segment, int widthPixels, int heightPixels, std::string_view from, const Point3& in,
                            std::string_view to, Point3& out);
    // The selectable, shown geometry of the segment and below it (leaving
    // out subsegments with a camera of their own) within aperture window
    // units of the window point, nearest first, as many as the heuristic
    // "related selection limit" allows beyond the first (all when unset).
    std::vector<Selected> ComputeSelectionByPoint(Key segment, int widthPixels, int heightPixels, double x, double y,
                                                  double aperture);
    // The same for geometry whose points all lie in the window rectangle.
    std::vector<Selected> ComputeSelectionByArea(Key segment, int widthPixels, int heightPixels, double left,
                                                 double right, double bottom, double top);

    // ---- The camera of the open segment (usually a scene's).
    bool SetCamera(const Camera& camera);
    // A camera looking down the z axis at the box (xmin..xmax, ymin..ymax).
    bool SetCameraByVolume(Projection projection, double xmin, double xmax, double ymin, double ymax);
    // Turns the position about the target: theta to the right about the
    // up vector, phi up about the camera's right axis, degrees.
    bool OrbitCamera(double theta, double phi);
    // Turns the up vector about the viewing direction, degrees.
    bool RollCamera(double degrees);
    // Field width and height divided by factor (> 0).
    bool ZoomCamera(double factor);
    // Moves position and target together along the camera's right, up and
    // viewing directions, in field units.
    bool DollyCamera(double right, double up, double in);

    std::optional<Attributes> OwnAttributes(Key segment) const;
    std::optional<ResolvedAttributes> EffectiveAttributes(Key segment) const;

    // ---- Attributes of the open segment. Each fails (false) when nothing is
    // open.

    // Attaches a pointer-sized value under `index`, replacing what was there.
    bool SetUserData(long index, std::intptr_t value);
    // The value under `index`; none when the key is bad or nothing is there.
    std::optional<std::intptr_t> UserData(Key key, long index) const;
    // The value under `index` as the segment inherits it: its own, else that
    // of the nearest parent holding one. For a geometry item, as its segment
    // inherits it. None for a bad key or when no segment up to the root
    // holds the index.
    std::optional<std::intptr_t> NetUserData(Key key, long index) const;

    // Merges "name=value" pairs, comma-separated ("landxml=on"), into the open
    // segment's own options; a later value replaces an earlier one of the same
    // name. Text without a name or an "=" changes nothing and fails.
    bool SetUserOptions(std::string_view options);
    // The value of a segment's own option; none for a bad key or an option it
    // does not carry.
    std::optional<std::string> UserOption(Key key, std::string_view name) const;

    // Merges option text (see ParseVisibilityOptions) into the open segment's
    // own setting. Bad text changes nothing.
    bool SetVisibility(std::string_view options);
    bool SetVisibility(std::wstring_view options);
    bool SetVisibility(const char* options) { return SetVisibility(std::string_view(options ? options : "")); }
    bool SetVisibility(const wchar_t* options) { return SetVisibility(std::wstring_view(options ? options : L"")); }
    // Removes the open segment's whole own setting, so it shows as its
    // parents do.
    bool UnSetVisibility();
    // Removes the named parts ("markers, lines"; "everything") of the open
    // segment's own setting. Bad text changes nothing.
    bool UnSetOneVisibility(std::string_view parts);
    bool UnSetOneVisibility(std::wstring_view parts);
    bool UnSetOneVisibility(const char* parts) { return UnSetOneVisibility(std::string_view(parts ? parts : "")); }
    bool UnSetOneVisibility(const wchar_t* parts) { return UnSetOneVisibility(std::wstring_view(parts ? parts : L"")); }

    // A segment's own setting (empty when it has none); none for a bad key.
    std::optional<VisibilitySetting> OwnVisibility(Key key) const;
    // What the segment shows: each part as set on the segment, else as on the
    // nearest parent that sets it, else on. None for a bad key.
    std::optional<Visibility> EffectiveVisibility(Key key) const;

    // ---- Errors. A failing operation records its error and calls the
    // handler, if one is set; successful operations leave the last error as
    // it was.
    const Error& LastError() const { return m_lastError; }
    // Records a caller's error as the last one and hands it to the handler.
    void ReportError(Error error) { Fail(std::move(error)); }
    void ClearError() { m_lastError = Error{}; }
    void SetErrorHandler(std::function<void(const Error&)> handler) { m_errorHandler = std::move(handler); }

    // ---- Call log: when on, every changing call (opens, closes, user data,
    // visibility, deletes, flushes), failed ones too, is recorded in order.
    // Meant for tests and tracing: it grows until cleared.
    void EnableCallLog(bool on) { m_logCalls = on; }
    const std::vector<Call>& CallLog() const { return m_log; }
    void ClearCallLog() { m_log.clear(); }

private:
    struct Segment;
    friend struct Renderer;

    Segment* Find(Key key);
    const Segment* Find(Key key) const;
    // The segment's place index, made or brought up to date; null for an
    // empty segment and for one past 32-bit positions.
    const PlaceIndex* PlacesOf(const Segment& seg) const;
    Key NewSegment(Key parent, std::string_view name);
    // Resolves `path`; with `create`, makes what is missing. Returns 0 and
    // sets `error` on a bad path; returns 0 with no error when the segment is
    // missing and `create` is false.
    Key Resolve(std::string_view path, bool create, Error& error);
    bool IsOpenAtOrBelow(Key key) const;
    void EraseSubtree(Key key);
    void NotifyRemoved(Key key);
    void NotifyGeometryRemoved(const GeometryList& geometry);
    // Makes the records of the markers InsertMarker has only handed keys
    // out for, in the order they were inserted. Every operation that looks
    // at or changes geometry calls it first, so no caller can tell a marker
    // from one made at once.
    void RealizeMarkers() const;
    // The shell geometry of that key; null for another key or kind.
    Geometry* FindShell(Key shell);
    Key AddGeometry(Geometry geometry, bool endsInk = true);
    Key NewKey();
    bool SetAttribute(std::string_view what, std::string_view text, const std::function<bool(Segment&, Error&)>& apply);
    Segment* RequireOpen(Error& error);
    bool Fail(Error error);
    void Log(Call call);

    std::unordered_map<Key, std::unique_ptr<Segment>> m_segments;
    Key m_root = kNoKey;
    std::int64_t m_nextKey = -1;
    std::vector<Key> m_open;
    Error m_lastError;
    std::function<void(const Error&)> m_errorHandler;
    bool m_logCalls = false;
    std::vector<Call> m_log;
    std::unordered_map<Key, Key> m_items;  // geometry item -> its segment
    // Markers with their keys given out and their records still to make: a
    // job's points are read many thousands at a time and most jobs are read
    // for their data long before, if ever, their map is looked at.
    struct PendingMarker {
        Key segment;
        Key key;
        Point3 point;
    };
    mutable std::vector<PendingMarker> m_pendingMarkers;
    // Scratch of GeometryInWindow, kept so that a redraw allocates nothing.
    mutable std::vector<std::uint64_t> m_seen;
    mutable std::vector<std::uint32_t> m_positions;
    std::unordered_map<std::string, Texture> m_textures;  // folded name -> picture
    std::vector<std::pair<int, RemovalListener>> m_removalListeners;
    int m_nextListener = 1;
};

}  // namespace nvgraphics
