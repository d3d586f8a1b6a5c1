// Contour lines of a network at every multiple of the contour interval.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "nvsurface/nvsurface.h"
#include "nvsurface/store.h"

using namespace nvsurface;

namespace {

// More levels than this are not drawn: they would bury the map, and a tiny
// interval must not keep the program busy for ever.
constexpr double kMaxLevels = 100'000;
// Nor more pieces of line than this, whatever the levels.
constexpr double kMaxSegments = 10'000'000;

// points run in order along the line; a closed line repeats its first point at the end, which is
// how a reader tells it from one that stops at the rim.
struct Line {
    double level;
    std::vector<XYZ> points;
};

// point[0] lies on edge[0] and point[1] on edge[1]. One face gives at most one of these per level.
struct Segment {
    std::uint64_t edge[2];  // the network edges it runs between
    XYZ point[2];
};

// The smaller index goes in the high half, so both faces of an edge build the same key whichever
// way they run along it: (7, 3) and (3, 7) both give 3 << 32 | 7.
std::uint64_t edgeKey(int u, int v) {
    const auto lo = static_cast<std::uint64_t>(std::min(u, v)), hi = static_cast<std::uint64_t>(std::max(u, v));
    return lo << 32 | hi;
}

// A corner at the level counts as above it, so that each edge is crossed
// once at most and both faces of an edge find the same point on it.
XYZ crossing(const Network& net, int u, int v, double level) {
    // Both faces must interpolate in the same direction to get bit-identical points, since chain
    // compares coordinates exactly.
    if (u > v) std::swap(u, v);
    const XYZ& a = net.vertices[static_cast<std::size_t>(u)];
    const XYZ& b = net.vertices[static_cast<std::size_t>(v)];
    // The caller passes only edges with one end at or above the level and the other below, so the
    // divisor is never zero. From z 10 to 14 at level 11, t is 0.25.
    const double t = (level - a.z) / (b.z - a.z);
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), level};
}

// Joins the loose segments of one level into lines by following shared edges. Each segment is used
// once, in one line.
void chain(double level, const std::vector<Segment>& segments, std::vector<Line>& out) {
    std::unordered_map<std::uint64_t, std::array<int, 2>> atEdge;
    atEdge.reserve(segments.size() * 2);
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (std::uint64_t e : segments[i].edge) {
            // Slots hold segment numbers, -1 meaning none. An edge whose second slot stays -1 has
            // a face on one side only, so a line ends there.
            auto [it, fresh] = atEdge.try_emplace(e, std::array<int, 2>{-1, -1});
            it->second[it->second[0] < 0 ? 0 : 1] = static_cast<int>(i);
        }
    std::vector<char> used(segments.size(), 0);
    // The segment across the edge from the given one, or -1 at the rim.
    auto other = [&](std::uint64_t edge, int segment) {
        const auto& pair = atEdge.at(edge);
        return pair[0] == segment ? pair[1] : pair[0];
    };
    // Follows the line from segment first, entered at its end entry, until it reaches the rim or a
    // segment already used. On a closed line that is the starting segment.
    auto walk = [&](int first, int entry) {
        Line line{level, {}};
        // A line through a vertex crosses several edges at that same point; the repeats are
        // dropped.
        auto add = [&](const XYZ& p) {
            if (line.points.empty() || line.points.back().x != p.x || line.points.back().y != p.y) line.points.push_back(p);
        };
        int segment = first, in = entry;
        add(segments[static_cast<std::size_t>(segment)].point[in]);
        while (segment >= 0 && !used[static_cast<std::size_t>(segment)]) {
            used[static_cast<std::size_t>(segment)] = 1;
            const Segment& s = segments[static_cast<std::size_t>(segment)];
            // Ends are numbered 0 and 1, so the way out is the one not entered by.
            const int outEnd = 1 - in;
            add(s.point[outEnd]);
            const int next = other(s.edge[outEnd], segment);
            if (next < 0) break;
            in = segments[static_cast<std::size_t>(next)].edge[0] == s.edge[outEnd] ? 0 : 1;
            segment = next;
        }
        // A peak exactly at the level gives segments that all shrink to the peak itself. Such a
        // line has one point and is not kept.
        if (line.points.size() >= 2) out.push_back(std::move(line));
    };
    // Lines that end at the network's rim first, then the closed ones.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (used[i]) continue;
        // Starting at a rim end makes the walk cover the whole line; starting in the middle would
        // split it in two. used is tested again because the walk from end 0 may have taken this
        // segment.
        for (int end = 0; end < 2; ++end)
            if (!used[i] && other(segments[i].edge[end], static_cast<int>(i)) < 0) walk(static_cast<int>(i), end);
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (used[i]) continue;
        // walk may add nothing, and then out.back() would be some other line.
        const std::size_t before = out.size();
        walk(static_cast<int>(i), 0);
        if (out.size() > before) {
            auto& points = out.back().points;
            if (points.size() > 2 && (points.front().x != points.back().x || points.front().y != points.back().y))
                points.push_back(points.front());
        }
    }
}

// Levels strictly between the lowest and the highest elevation: at those
// two the level only touches the network.
bool contourLines(const Network& net, double interval, std::vector<Line>& out) {
    // Written as a negation so that a NaN interval is refused too.
    if (net.empty() || !(interval > 0)) return false;
    // Only corners of faces count here; a vertex that no face uses does not widen the range.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const auto& f : net.faces)
        for (int k : f) {
            low = std::min(low, net.vertices[static_cast<std::size_t>(k)].z);
            high = std::max(high, net.vertices[static_cast<std::size_t>(k)].z);
        }
    // With interval 5 and elevations 10 to 22, first is 3 and last is 4: levels 15 and 20. A flat
    // network gets last below first, hence no levels, and that still counts as success.
    const double first = std::floor(low / interval) + 1, last = std::ceil(high / interval) - 1;
    if (last - first + 1 > kMaxLevels) return false;
    // The level numbers worth trying on one face, rounded outwards and then held to first and
    // last. A face from 12 to 18 at interval 5 gives 2 to 4; the extra ones are sorted out by the
    // corner test below.
    auto levelsOf = [&](const std::array<int, 3>& f, double& k0, double& k1) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (int k : f) {
            lo = std::min(lo, net.vertices[static_cast<std::size_t>(k)].z);
            hi = std::max(hi, net.vertices[static_cast<std::size_t>(k)].z);
        }
        k0 = std::max(first, std::floor(lo / interval));
        k1 = std::min(last, std::ceil(hi / interval));
    };
    // Counted before anything is stored, so an excessive request fails without using the memory.
    // It is an upper bound, since the outward rounding counts levels that miss the face.
    double pieces = 0;
    for (const auto& f : net.faces) {
        double k0 = 0, k1 = 0;
        levelsOf(f, k0, k1);
        pieces += std::max(0.0, k1 - k0 + 1);
    }
    if (pieces > kMaxSegments) return false;
    // An ordered map, so lines come out from the lowest level to the highest.
    std::map<long long, std::vector<Segment>> byLevel;
    for (const auto& f : net.faces) {
        double k0 = 0, k1 = 0;
        levelsOf(f, k0, k1);
        for (double k = k0; k <= k1; ++k) {
            const double level = k * interval;
            bool above[3];
            for (int i = 0; i < 3; ++i) above[i] = net.vertices[static_cast<std::size_t>(f[static_cast<std::size_t>(i)])].z >= level;
            // The face is wholly on one side. This also skips a flat face lying exactly at the
            // level.
            if (above[0] == above[1] && above[1] == above[2]) continue;
            Segment s{};
            // With the corners not all alike, exactly two of the three sides change from above to
            // below, so n ends at 2 and both ends of s are filled.
            int n = 0;
            for (int i = 0; i < 3; ++i) {
                const int u = f[static_cast<std::size_t>(i)], v = f[static_cast<std::size_t>((i + 1) % 3)];
                if (above[i] == above[(i + 1) % 3]) continue;
                s.edge[n] = edgeKey(u, v);
                s.point[n] = crossing(net, u, v, level);
                ++n;
            }
            byLevel[static_cast<long long>(k)].push_back(s);
        }
    }
    for (auto& [k, segments] : byLevel) chain(static_cast<double>(k) * interval, segments, out);
    return true;
}

// Writes format with each "%f" replaced by the next number as printf's
// "%f" would in the C locale, and "%%" by "%".
bool writeFormatted(std::FILE* file, const std::string& format, std::initializer_list<double> numbers) {
    // The format must have passed conversions() with a count equal to the numbers given; neither
    // is checked again here.
    std::string text;
    auto next = numbers.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            text += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            text += '%';
        } else {
            char buffer[64];
            const auto r = std::to_chars(buffer, buffer + sizeof buffer, *next++, std::chars_format::fixed, 6);
            text.append(buffer, r.ptr);
        }
        ++i;
    }
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// The number of "%f" in format; -1 when it holds any other conversion.
int conversions(const char* format) {
    // "%f %%" gives 1. "%5.2f" gives -1, and so does a lone "%" at the end, which lets
    // writeFormatted read the character after any "%".
    int count = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
        } else if (p[1] == 'f') {
            ++count;
            ++p;
        } else {
            return -1;
        }
    }
    return count;
}

}  // namespace

// An empty sink is allowed: dmContour then succeeds without delivering anything.
void dmSetContourSink(dmContourSink sink) {
    std::lock_guard<std::mutex> guard(state().lock);
    state().contourSink = std::move(sink);
}

// The head takes the level, the vertex x, y and z, the end nothing. A refused call leaves the
// earlier settings as they were. The file is kept, not closed here, so it must stay open for as
// long as dmContour may write to it.
int dmContourDefineDXF(std::FILE* file, const char* head, const char* end, const char* vertex) {
    if (!file || !head || !end || !vertex || conversions(head) != 1 || conversions(end) != 0 || conversions(vertex) != 3)
        return 0;
    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    st.contourFile = file;
    st.contourHead = head;
    st.contourEnd = end;
    st.contourVertex = vertex;
    return 1;
}

// Returns 1 even when no level falls within the surface, and 0 when there is no such surface, no
// file for mode 1, a refused interval or a failed write.
int dmContour(const char* name, int /*reserved*/, double originE, double originN, double originZ, int mode) {
    beforeRead(name);
    std::vector<Line> lines;
    dmContourSink sink;
    std::FILE* file = nullptr;
    std::string head, end, vertex;
    const double interval = dmGetContourInterval();
    {
        State& st = state();
        std::lock_guard<std::mutex> guard(st.lock);
        Surface* s = find(libraryName(name));
        if (!s || network(*s).empty()) return 0;
        // The output settings are taken while the lock is held, so a change made during delivery
        // does not affect this call.
        if (mode == 1) {
            if (!st.contourFile) return 0;
            file = st.contourFile;
            head = st.contourHead;
            end = st.contourEnd;
            vertex = st.contourVertex;
        } else {
            sink = st.contourSink;
        }
        if (!contourLines(network(*s), interval, lines)) return 0;
    }
    // The sink may call the library: the lock is not held while it runs.
    if (mode == 1) {
        // After the first failed write the remaining ones are skipped.
        bool ok = true;
        for (const Line& line : lines) {
            ok = ok && writeFormatted(file, head, {line.level});
            // The file gets the network's own coordinates; the origin is applied for the sink
            // only.
            for (const XYZ& p : line.points) ok = ok && writeFormatted(file, vertex, {p.x, p.y, p.z});
            ok = ok && writeFormatted(file, end, {});
        }
        return ok ? 1 : 0;
    }
    if (!sink) return 1;
    // One buffer serves all lines, so the sink must copy what it wants to keep.
    std::vector<double> flat;
    for (const Line& line : lines) {
        flat.clear();
        for (const XYZ& p : line.points) flat.insert(flat.end(), {p.x - originE, p.y - originN, p.z - originZ});
        // The count is in points, not doubles: 4 points are 12 values. The level is passed without
        // originZ taken off.
        sink(line.level, flat.data(), static_cast<int>(line.points.size()));
    }
    return 1;
}
