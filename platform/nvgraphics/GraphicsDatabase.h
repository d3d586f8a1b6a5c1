// The graphics database: the retained tree of segments that the 3D model is
// built in, with segment keys, an open-segment stack, user data and
// visibility settings.
//
// Not thread-safe: the model and the views call it from the user-interface
// thread only. An instance may be used from another thread only when no other
// thread touches that instance.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nvgraphics/Visibility.h"

namespace nvgraphics {

// A segment's key: non-zero, unique within its database for the database's
// whole life (a deleted segment's key is never handed out again), so a stale
// key fails cleanly instead of reaching another segment. Keys are handed out
// counting down from -1. 0 means "no segment".
using Key = std::int32_t;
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
    ErrorCode code = ErrorCode::None;
    std::string message;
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
enum class GeometryKind { Marker, Polyline };
struct Geometry {
    GeometryKind kind = GeometryKind::Marker;
    std::vector<Point3> points;  // one for a marker, two or more for a polyline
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
class GraphicsDatabase {
public:
    GraphicsDatabase();
    ~GraphicsDatabase();
    GraphicsDatabase(const GraphicsDatabase&) = delete;
    GraphicsDatabase& operator=(const GraphicsDatabase&) = delete;

    // The process-wide instance, for callers that expect one graphics system.
    static GraphicsDatabase& Default();

    // Empties the tree down to a new root and closes every open segment. Keys
    // handed out before stay invalid; the error handler and whether calls are
    // logged stay as they were; the log and the last error are cleared.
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

    // ---- Geometry of the open segment. Each insert fails (false) when
    // nothing is open or a coordinate is not a finite number.
    bool InsertMarker(float x, float y, float z);
    // A single point makes a marker.
    bool InsertPolyline(const std::vector<Point3>& points);
    // Removes the segment's own geometry (not that of its subsegments);
    // false for a bad key.
    bool FlushGeometry(Key key);
    // The segment's own geometry, in insertion order; empty for a bad key.
    std::vector<Geometry> GeometryOf(Key key) const;
    // The box around the geometry of the segment and every segment below it;
    // false (outputs untouched) when there is none or the key is bad.
    bool ComputeCircumcuboid(Key key, Point3& min, Point3& max) const;

    // Deletes the segment and everything below it; their keys become invalid.
    // Refused (false, nothing deleted) for a bad key, the root, or when the
    // segment or one below it is open.
    bool DeleteByKey(Key key);

    // Empties a segment. `filter` lists, comma-separated, what goes:
    // "subsegments" (deleted with everything below them), "attributes" (the
    // segment's own visibility setting), or "everything" (both, and the
    // segment's own geometry). User data
    // stays: it names the segment's owner, which a flush does not change.
    // Refused (false, nothing removed) for a bad key or filter, or when a
    // subsegment to be removed, or one below it, is open.
    bool FlushContents(Key key, std::string_view filter);
    bool FlushContents(Key key, std::wstring_view filter);
    bool FlushContents(Key key, const char* filter) { return FlushContents(key, std::string_view(filter ? filter : "")); }
    bool FlushContents(Key key, const wchar_t* filter) { return FlushContents(key, std::wstring_view(filter ? filter : L"")); }

    // ---- Attributes of the open segment. Each fails (false) when nothing is
    // open.

    // Attaches a pointer-sized value under `index`, replacing what was there.
    bool SetUserData(long index, std::intptr_t value);
    // The value under `index`; none when the key is bad or nothing is there.
    std::optional<std::intptr_t> UserData(Key key, long index) const;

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

    Segment* Find(Key key);
    const Segment* Find(Key key) const;
    Key NewSegment(Key parent, std::string_view name);
    // Resolves `path`; with `create`, makes what is missing. Returns 0 and
    // sets `error` on a bad path; returns 0 with no error when the segment is
    // missing and `create` is false.
    Key Resolve(std::string_view path, bool create, Error& error);
    bool IsOpenAtOrBelow(Key key) const;
    void EraseSubtree(Key key);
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
};

}  // namespace nvgraphics
