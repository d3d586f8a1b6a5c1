// The inherited looks of segments: colours, selectability, marker, line and
// text attributes, styles, includes, callbacks, modelling, options and the
// camera.
#include <algorithm>
#include <cmath>

#include "nvgraphics/GraphicsDatabase.h"
#include "nvgraphics/SegmentRecord.h"
#include "nvgraphics/TextFold.h"

namespace nvgraphics {

namespace {

// Angles reach the camera calls in degrees and are turned to radians in Turn, the one place that
// uses this factor.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// A style chain longer than this is taken for a loop and cut.
constexpr int kMaxStyleDepth = 16;

using V3 = std::array<double, 3>;
V3 Sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Add(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 Mul(const V3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Right-handed product: x cross y gives z. Turn, OrbitCamera and DollyCamera take their directions
// from this order, so swapping the arguments reverses a turn or a move.
V3 Cross(const V3& a, const V3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A zero vector comes back as zero rather than as a division by zero, so no NaN arises here.
V3 Unit(const V3& a)
{
    const double l = std::sqrt(Dot(a, a));
    return l > 0 ? Mul(a, 1.0 / l) : V3{0, 0, 0};
}
// v turned about the unit axis by the angle (Rodrigues).
V3 Turn(const V3& v, const V3& axis, double degrees)
{
    // The axis must have length 1, or the result is stretched. A positive angle follows the
    // right-hand rule: (1,0,0) turned 90 degrees about (0,0,1) gives (0,1,0).
    const double c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    return Add(Add(Mul(v, c), Mul(Cross(axis, v), s)), Mul(axis, Dot(axis, v) * (1 - c)));
}
bool Finite(const V3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

// The common path of the setters that change the open segment. It finds the segment, lets apply
// check and change it, logs the call whether it worked or not, and reports a failure once. An
// apply that returns false should leave the segment as it was, because nothing is rolled back
// here.
bool GraphicsDatabase::SetAttribute(std::string_view what, std::string_view text,
                                    const std::function<bool(Segment&, Error&)>& apply)
{
    Error error;
    Segment* seg = RequireOpen(error);
    // With no segment open, apply is not run and the error is the one RequireOpen filled in.
    const bool ok = seg != nullptr && apply(*seg, error);
    Log({CallKind::SetUserOptions, OpenKey(), std::string(what) + ": " + std::string(text), 0, 0, ok});
    // An apply may simply return false; it then gets this general message. A more exact error set
    // by apply or RequireOpen is kept.
    if (!ok && error.code == ErrorCode::None) error = {ErrorCode::BadOptions, std::string(what) + " refused"};
    return ok || Fail(std::move(error));
}

bool GraphicsDatabase::SetColour(std::string_view spec)
{
    return SetAttribute("colour", spec, [&](Segment& seg, Error& error) {
        // The whole spec is gathered here first and copied to the segment only when every item has
        // parsed, so a mistake in the last item leaves all colours unchanged. When two items name
        // the same part, the later one wins.
        std::array<std::optional<Colour>, kColourPartCount> set{};
        std::string message;
        const bool ok = detail::ForEachItem(spec, message, [&](std::string_view item) {
            const std::size_t eq = item.find('=');
            if (eq == std::string_view::npos) {
                message = "colour without a part: " + std::string(item);
                return false;
            }
            std::array<bool, kColourPartCount> parts{};
            if (!ParseColourParts(item.substr(0, eq), parts, message)) return false;
            const auto rgb = ColourByName(item.substr(eq + 1));
            if (!rgb) {
                message = "unknown colour: " + std::string(item.substr(eq + 1));
                return false;
            }
            // Index -1 marks a colour given directly as RGB; SetColourByIndex stores an index of 0
            // or more and leaves the RGB at its default.
            for (std::size_t i = 0; i < kColourPartCount; ++i)
                if (parts[i]) set[i] = Colour{-1, *rgb};
            return true;
        });
        if (!ok) {
            error = {ErrorCode::BadOptions, message};
            return false;
        }
        // Parts the spec did not name keep the colour they had.
        for (std::size_t i = 0; i < kColourPartCount; ++i)
            if (set[i]) seg.attributes.colours[i] = set[i];
        return true;
    });
}

bool GraphicsDatabase::SetColourByIndex(std::string_view parts, int index)
{
    return SetAttribute("colour index", parts, [&](Segment& seg, Error& error) {
        std::array<bool, kColourPartCount> which{};
        std::string message;
        // The index is tested first, so a negative one is refused without reading the parts, and
        // the message below is chosen by the same test.
        if (index < 0 || !ParseColourParts(parts, which, message)) {
            error = {ErrorCode::BadOptions, index < 0 ? "negative colour index" : message};
            return false;
        }
        for (std::size_t i = 0; i < kColourPartCount; ++i)
            if (which[i]) seg.attributes.colours[i] = Colour{index, {}};
        return true;
    });
}

bool GraphicsDatabase::UnSetColour()
{
    // Drops only the segment's own part colours, which lets those of its styles and parents show
    // again. The colour map is a separate attribute and stays.
    return SetAttribute("unset colour", {}, [](Segment& seg, Error&) {
        seg.attributes.colours = {};
        return true;
    });
}

bool GraphicsDatabase::SetColourMap(const std::vector<Rgb>& map)
{
    return SetAttribute("colour map", std::to_string(map.size()), [&](Segment& seg, Error& error) {
        for (const Rgb& c : map) {
            // Written as a negated range test so that NaN, which fails every comparison, is
            // refused too. All entries are checked before the map is replaced.
            if (!(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1)) {
                error = {ErrorCode::BadOptions, "colour map values lie between 0 and 1"};
                return false;
            }
        }
        // An empty map is accepted and counts as not set: EffectiveAttributes then goes on to the
        // next level that has one.
        seg.attributes.colourMap = map;
        return true;
    });
}

bool GraphicsDatabase::SetSelectability(std::string_view options)
{
    return SetAttribute("selectability", options, [&](Segment& seg, Error& error) {
        // "geometry" is read as every kind of geometry, with its value.
        std::string expanded, message;
        // The first pass only rewrites the text; the check of names and values is left to
        // ParseVisibilityOptions below. For example "geometry=off" becomes
        // "faces=off,edges=off,lines=off,markers=off,text=off,images=off".
        if (!detail::ForEachItem(options, message, [&](std::string_view item) {
                const std::size_t eq = item.find('=');
                const std::string name = detail::FoldCase(detail::Trim(item.substr(0, eq)));
                // The value keeps its equals sign, so it can be put straight after each part name.
                // An item without one gives an empty value and the bare names.
                const std::string value = eq == std::string_view::npos ? "" : std::string(item.substr(eq));
                if (name == "geometry") {
                    for (const char* part : {"faces", "edges", "lines", "markers", "text", "images"})
                        expanded += std::string(expanded.empty() ? "" : ",") + part + value;
                } else {
                    expanded += (expanded.empty() ? "" : ",") + std::string(item);
                }
                return true;
            })) {
            error = {ErrorCode::BadOptions, message};
            return false;
        }
        VisibilitySetting setting;
        if (!ParseVisibilityOptions(expanded, setting, message)) {
            error = {ErrorCode::BadOptions, message};
            return false;
        }
        // Merged rather than assigned, and only once the whole text has parsed, so a bad option
        // changes nothing.
        seg.attributes.selectability.Merge(setting);
        return true;
    });
}

bool GraphicsDatabase::SetMarkerSymbol(std::string_view symbol)
{
    return SetAttribute("marker symbol", symbol, [&](Segment& seg, Error&) {
        // Returning false without an error gives the general "marker symbol refused" from
        // SetAttribute. The symbol is stored trimmed but with its case kept.
        if (detail::Trim(symbol).empty()) return false;
        seg.attributes.markerSymbol = std::string(detail::Trim(symbol));
        return true;
    });
}

bool GraphicsDatabase::SetMarkerSize(double size)
{
    return SetAttribute("marker size", std::to_string(size), [&](Segment& seg, Error&) {
        // Zero is allowed here, unlike for the line weight, and counts as a set value that hides
        // an inherited size. The negated comparison also refuses NaN, and isfinite refuses
        // infinity.
        if (!(size >= 0) || !std::isfinite(size)) return false;
        seg.attributes.markerSize = size;
        return true;
    });
}

bool GraphicsDatabase::SetLinePattern(std::string_view pattern)
{
    return SetAttribute("line pattern", pattern, [&](Segment& seg, Error&) {
        const std::string_view p = detail::Trim(pattern);
        // Only these spellings pass, compared exactly after trimming; three dashes and four dashes
        // are different patterns.
        if (p != "---" && p != "- -" && p != "...." && p != "----" && p != "-." && p != "-..") return false;
        seg.attributes.linePattern = std::string(p);
        return true;
    });
}

bool GraphicsDatabase::SetLineWeight(double weight)
{
    return SetAttribute("line weight", std::to_string(weight), [&](Segment& seg, Error&) {
        // A weight must be above zero; NaN fails the comparison and is refused with it.
        if (!(weight > 0) || !std::isfinite(weight)) return false;
        seg.attributes.lineWeight = weight;
        return true;
    });
}

bool GraphicsDatabase::SetTextFont(std::string_view options)
{
    return SetAttribute("text font", options, [&](Segment& seg, Error& error) {
        std::string message;
        // Slot 4 is the text font's place among the five option groups. SetGroup finds the slot of
        // the other groups from the enum value, so the order of OptionGroup and this number must
        // agree.
        if (!ParseOptions(OptionGroup::TextFont, options, seg.attributes.options[4], message)) {
            error = {ErrorCode::BadOptions, message};
            return false;
        }
        return true;
    });
}

bool GraphicsDatabase::SetTextAlignment(std::string_view alignment)
{
    return SetAttribute("text alignment", alignment, [&](Segment& seg, Error&) {
        const std::string_view a = detail::Trim(alignment);
        // One or two signs from the set below; the order and pairing of the two are not checked,
        // so "<<" is taken as well.
        if (a.empty() || a.size() > 2) return false;
        if (a.find_first_not_of("<>*^v") != std::string_view::npos) return false;
        seg.attributes.textAlignment = std::string(a);
        return true;
    });
}

bool GraphicsDatabase::DefineTexture(std::string_view name, std::string_view format, int width, int height,
                                      const std::vector<std::uint8_t>& pixels)
{
    // Textures belong to the database and not to a segment, so this works with none open and does
    // not go through SetAttribute. Names are trimmed and case-folded here as in FindTexture and
    // UndefineTexture; all three must do the same or a texture could not be found again.
    const std::string key = detail::FoldCase(detail::Trim(name));
    const std::string f = detail::FoldCase(detail::Trim(format));
    // Bytes per pixel, with 0 standing for an unknown format.
    const std::size_t depth = f == "rgb" ? 3 : f == "rgba" ? 4 : 0;
    // The pixel data must fit exactly: a 2 by 2 "rgb" texture needs 12 bytes. The sides are tested
    // before the product is formed, so negative values are never cast to an unsigned size, and the
    // largest product is 4 x 16384 x 16384, or 2 to the power 30.
    if (key.empty() || depth == 0 || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        pixels.size() != depth * static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return Fail({ErrorCode::BadOptions, "a texture needs a name, \"rgb\" or \"rgba\" and its pixels"});
    // A name already in use is overwritten in place, so segments that refer to it by name get the
    // new picture.
    Texture& t = m_textures[key];
    t.format = f;
    t.width = width;
    t.height = height;
    t.pixels = pixels;
    return true;
}

bool GraphicsDatabase::UndefineTexture(std::string_view name)
{
    // Returns false, without reporting an error, when no texture has the name. Segments that use
    // the name are not touched.
    return m_textures.erase(detail::FoldCase(detail::Trim(name))) > 0;
}

const Texture* GraphicsDatabase::FindTexture(std::string_view name) const
{
    const auto found = m_textures.find(detail::FoldCase(detail::Trim(name)));
    // The pointer leads into m_textures and ends with the entry, so it must not be kept across
    // UndefineTexture of that name.
    return found == m_textures.end() ? nullptr : &found->second;
}

bool GraphicsDatabase::SetFaceTexture(std::string_view name)
{
    return SetAttribute("face texture", name, [&](Segment& seg, Error& error) {
        // The texture must be defined before a segment can use it. The segment keeps the folded
        // name, not a pointer.
        if (FindTexture(name) == nullptr) {
            error = {ErrorCode::BadOptions, "no texture is named " + std::string(name)};
            return false;
        }
        seg.attributes.faceTexture = detail::FoldCase(detail::Trim(name));
        return true;
    });
}

bool GraphicsDatabase::SetHandedness(std::string_view handedness)
{
    return SetAttribute("handedness", handedness, [&](Segment& seg, Error&) {
        const std::string h = detail::FoldCase(detail::Trim(handedness));
        if (h != "left" && h != "right") return false;
        seg.attributes.handedness = h;
        return true;
    });
}

Key GraphicsDatabase::StyleSegment(std::string_view path)
{
    // Checked before the path is resolved, so that a call with no segment open fails without
    // looking at the path.
    if (OpenKey() == kNoKey) {
        Fail({ErrorCode::NothingOpen, "no segment is open"});
        return kNoKey;
    }
    Error error;
    const Key style = Resolve(path, true, error);
    if (style == kNoKey) {
        Fail(std::move(error));
        return kNoKey;
    }
    // StyleSegmentByKey has already reported its own failure, so only the key is chosen here.
    return StyleSegmentByKey(style) ? style : kNoKey;
}

bool GraphicsDatabase::StyleSegmentByKey(Key style)
{
    return SetAttribute("style", std::to_string(style), [&](Segment& seg, Error& error) {
        // A segment cannot be its own style. Longer loops, such as two segments that style each
        // other, are not looked for here; EffectiveAttributes cuts them by depth.
        if (Find(style) == nullptr || style == seg.key) {
            error = {ErrorCode::InvalidKey, "no segment to style with has the key " + std::to_string(style)};
            return false;
        }
        // Naming a style twice succeeds but keeps the first entry. The order of the list matters,
        // because an earlier style wins over a later one in EffectiveAttributes.
        if (std::find(seg.attributes.styles.begin(), seg.attributes.styles.end(), style) ==
            seg.attributes.styles.end())
            seg.attributes.styles.push_back(style);
        return true;
    });
}

Key GraphicsDatabase::IncludeSegmentByKey(Key target)
{
    // Stays kNoKey on every failing path, so the caller can tell failure from the returned key
    // alone.
    Key include = kNoKey;
    SetAttribute("include", std::to_string(target), [&](Segment& seg, Error& error) {
        if (Find(target) == nullptr || target == seg.key) {
            error = {ErrorCode::InvalidKey, "no segment to include has the key " + std::to_string(target)};
            return false;
        }
        // The key is taken only after the target has passed, so a refused include uses up none.
        // Each include gets its own key, and including one target twice gives two entries.
        include = NewKey();
        if (include == kNoKey) {
            error = {ErrorCode::KeysExhausted, "no keys left"};
            return false;
        }
        seg.includes.emplace_back(include, target);
        // Files the include's key under the segment that holds it; this entry and the one in
        // seg.includes belong together.
        m_items.emplace(include, seg.key);
        return true;
    });
    return include;
}

std::vector<Key> GraphicsDatabase::IncludedSegments(Key segment) const
{
    std::vector<Key> out;
    if (const Segment* seg = Find(segment))
        for (const auto& [include, target] : seg->includes)
            if (Find(target) != nullptr) out.push_back(target);
    return out;
}

bool GraphicsDatabase::SetCallback(std::string_view spec)
{
    return SetAttribute("callback", spec, [&](Segment& seg, Error& error) {
        // Collected first and applied after the whole spec has parsed, as in SetColour. A hook
        // named twice keeps the later name.
        std::map<std::string, std::string> set;
        std::string message;
        const bool ok = detail::ForEachItem(spec, message, [&](std::string_view item) {
            const std::size_t eq = item.find('=');
            if (eq == std::string_view::npos) {
                message = "callback without a name: " + std::string(item);
                return false;
            }
            // The hook is case-folded for the comparison below, while the callback's name keeps
            // its case.
            std::string hook = detail::FoldCase(detail::Trim(item.substr(0, eq)));
            const std::string name(detail::Trim(item.substr(eq + 1)));
            if (hook != "draw dc marker" && hook != "draw dc polyline" && hook != "draw dc text") {
                message = "unknown draw hook: " + hook;
                return false;
            }
            if (name.empty()) {
                message = "callback without a name: " + std::string(item);
                return false;
            }
            set[hook] = name;
            return true;
        });
        if (!ok) {
            error = {ErrorCode::BadOptions, message};
            return false;
        }
        // Hooks the spec does not name keep their callbacks.
        for (auto& [hook, name] : set) seg.attributes.callbacks[hook] = name;
        return true;
    });
}

bool GraphicsDatabase::UnSetCallback()
{
    return SetAttribute("unset callback", {}, [](Segment& seg, Error&) {
        // Only the segment's own callbacks go; those of its styles and parents apply again.
        seg.attributes.callbacks.clear();
        return true;
    });
}

bool GraphicsDatabase::SetModellingMatrix(const Matrix4& matrix)
{
    return SetAttribute("modelling matrix", {}, [&](Segment& seg, Error&) {
        // One NaN or infinite entry refuses the whole matrix and leaves the old one.
        // TranslateObject, ScaleObject and RotateObject store through here, so they are held to
        // the same rule.
        if (!std::all_of(matrix.m.begin(), matrix.m.end(), [](double v) { return std::isfinite(v); })) return false;
        seg.attributes.modelling = matrix;
        return true;
    });
}

bool GraphicsDatabase::TranslateObject(double x, double y, double z)
{
    // With no segment open this starts from a default matrix, and SetModellingMatrix then reports
    // the error.
    const Segment* seg = m_open.empty() ? nullptr : Find(m_open.back());
    const Matrix4 now = seg && seg->attributes.modelling ? *seg->attributes.modelling : Matrix4{};
    // The new step stands on the left and so applies after what is already there. A move by 1
    // along x followed by a scaling by 2 takes the origin to 1 and then to 2, not to 1. Only the
    // segment's own matrix is read, since those of its parents are multiplied in by
    // EffectiveAttributes.
    return SetModellingMatrix(Matrix4::Translation(x, y, z) * now);
}

bool GraphicsDatabase::ScaleObject(double x, double y, double z)
{
    const Segment* seg = m_open.empty() ? nullptr : Find(m_open.back());
    const Matrix4 now = seg && seg->attributes.modelling ? *seg->attributes.modelling : Matrix4{};
    return SetModellingMatrix(Matrix4::Scaling(x, y, z) * now);
}

bool GraphicsDatabase::RotateObject(double x, double y, double z)
{
    const Segment* seg = m_open.empty() ? nullptr : Find(m_open.back());
    const Matrix4 now = seg && seg->attributes.modelling ? *seg->attributes.modelling : Matrix4{};
    return SetModellingMatrix(Matrix4::Rotation(x, y, z) * now);
}

bool GraphicsDatabase::UnSetModellingMatrix()
{
    return SetAttribute("unset modelling matrix", {}, [](Segment& seg, Error&) {
        seg.attributes.modelling.reset();
        return true;
    });
}

namespace {

// The enum value is the index into the option array, so the values of OptionGroup must stay within
// its five slots.
bool SetGroup(OptionGroup group, std::string_view options, Attributes& attributes, std::string& message)
{
    return ParseOptions(group, options, attributes.options[static_cast<std::size_t>(group)], message);
}

}  // namespace

// Each use defines one whole member function. The function's name also serves as the label in the
// log and in the general error message, so renaming a setter changes both.
#define KV_OPTION_SETTER(Function, Group)                                                        \
    bool GraphicsDatabase::Function(std::string_view options)                                    \
    {                                                                                            \
        return SetAttribute(#Function, options, [&](Segment& seg, Error& error) {               \
            std::string message;                                                                 \
            if (SetGroup(OptionGroup::Group, options, seg.attributes, message)) return true;     \
            error = {ErrorCode::BadOptions, message};                                            \
            return false;                                                                        \
        });                                                                                      \
    }
KV_OPTION_SETTER(SetRenderingOptions, Rendering)
KV_OPTION_SETTER(SetHeuristics, Heuristics)
KV_OPTION_SETTER(SetDriverOptions, Driver)
KV_OPTION_SETTER(SetSystemOptions, System)
#undef KV_OPTION_SETTER

// ---- Camera.

bool GraphicsDatabase::SetCamera(const Camera& camera)
{
    return SetAttribute("camera", {}, [&](Segment& seg, Error&) {
        // A camera needs a direction and a way up: the position may not equal the target, and up
        // may not be zero or run along the view, for then the cross product is zero. Up need be
        // neither of length 1 nor at right angles to the view. The other camera calls end here, so
        // a bad result of theirs leaves the old camera in place.
        const V3 view = Sub(camera.target, camera.position);
        if (!Finite(camera.position) || !Finite(camera.target) || !Finite(camera.up) || Dot(view, view) == 0 ||
            Dot(Cross(view, camera.up), Cross(view, camera.up)) == 0 || !(camera.width > 0) ||
            !(camera.height > 0) || !std::isfinite(camera.width) || !std::isfinite(camera.height))
            return false;
        seg.attributes.camera = camera;
        return true;
    });
}

bool GraphicsDatabase::SetCameraByVolume(Projection projection, double xmin, double xmax, double ymin, double ymax)
{
    Camera c;
    c.projection = projection;
    // Limits given the wrong way round, or equal, make a size of zero or less, which SetCamera
    // refuses.
    c.width = xmax - xmin;
    c.height = ymax - ymin;
    const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    // The volume 0 to 10 by 0 to 4 gives a field of 10 by 4, the target (5, 2, 0) and the position
    // (5, 2, 25), looking down the z axis with y upwards.
    c.target = {cx, cy, 0};
    // Far enough that a perspective view of the volume shows it whole.
    c.position = {cx, cy, 2.5 * std::max(c.width, c.height)};
    c.up = {0, 1, 0};
    return SetCamera(c);
}

namespace {

// The camera of the open segment, or the one it inherits, as a start for the
// relative camera changes.
std::optional<Camera> CameraToChange(const GraphicsDatabase& db)
{
    // Falls back to a default camera when no level sets one. As the relative calls store their
    // result with SetCamera, the open segment gets a camera of its own and no longer follows the
    // inherited one.
    const auto resolved = db.EffectiveAttributes(db.OpenKey());
    if (!resolved) return std::nullopt;
    return resolved->camera ? *resolved->camera : Camera{};
}

}  // namespace

bool GraphicsDatabase::OrbitCamera(double theta, double phi)
{
    auto c = CameraToChange(*this);
    if (!c) return Fail({ErrorCode::NothingOpen, "no segment is open"});
    // The target stays fixed and the camera moves round it at the same distance. From (0, 0, 5)
    // with the target at the origin and y up, theta 90 moves it to (5, 0, 0), and phi 90 moves it
    // to (0, 5, 0).
    V3 offset = Sub(c->position, c->target);
    V3 up = Unit(c->up);
    offset = Turn(offset, up, theta);
    // Taken after the turn by theta, because the second turn must go about the camera's new
    // right-hand direction.
    const V3 right = Unit(Cross(Mul(offset, -1), up));
    offset = Turn(offset, right, -phi);
    // Up turns along with the offset. Left as it was, it would line up with the view when phi
    // brings the camera straight above the target, and SetCamera would refuse it.
    up = Turn(up, right, -phi);
    c->position = Add(c->target, offset);
    c->up = up;
    return SetCamera(*c);
}

bool GraphicsDatabase::RollCamera(double degrees)
{
    auto c = CameraToChange(*this);
    if (!c) return Fail({ErrorCode::NothingOpen, "no segment is open"});
    // Turns only the up vector about the line of sight. Looking along -z with y up, 90 degrees
    // brings up to (-1, 0, 0).
    c->up = Turn(c->up, Unit(Sub(c->target, c->position)), -degrees);
    return SetCamera(*c);
}

bool GraphicsDatabase::ZoomCamera(double factor)
{
    auto c = CameraToChange(*this);
    if (!c) return Fail({ErrorCode::NothingOpen, "no segment is open"});
    if (!(factor > 0) || !std::isfinite(factor)) return Fail({ErrorCode::BadOptions, "zoom factor must be above 0"});
    // Zooming changes the field and not the position: factor 2 takes a width of 10 to 5, and
    // things appear twice as large. Factors below 1 widen the field.
    c->width /= factor;
    c->height /= factor;
    return SetCamera(*c);
}

bool GraphicsDatabase::DollyCamera(double right, double up, double in)
{
    auto c = CameraToChange(*this);
    if (!c) return Fail({ErrorCode::NothingOpen, "no segment is open"});
    // Builds the camera's own axes. The upward one is made anew from the other two, so it is at
    // right angles to the view even when the stored up vector is not.
    const V3 forward = Unit(Sub(c->target, c->position));
    const V3 r = Unit(Cross(forward, c->up));
    const V3 u = Cross(r, forward);
    // Distances are fractions of the field: with a width of 10, right 0.5 moves by 5. The move
    // inwards is measured by the width too.
    const V3 move = Add(Add(Mul(r, right * c->width), Mul(u, up * c->height)), Mul(forward, in * c->width));
    c->position = Add(c->position, move);
    // The target moves with the camera, so the direction of view and the distance between them
    // stay the same.
    c->target = Add(c->target, move);
    return SetCamera(*c);
}

// ---- Queries.

std::optional<Attributes> GraphicsDatabase::OwnAttributes(Key segment) const
{
    const Segment* seg = Find(segment);
    if (seg == nullptr) return std::nullopt;
    return seg->attributes;
}

// Walks from the segment up to the root, taking at each level the segment's own attributes and
// then its styles. The first value met for an attribute is kept, so nearer levels win; the flags
// below record what is decided. Includes play no part in it.
std::optional<ResolvedAttributes> GraphicsDatabase::EffectiveAttributes(Key segment) const
{
    const Segment* start = Find(segment);
    if (start == nullptr) return std::nullopt;
    ResolvedAttributes r;
    std::array<bool, kColourPartCount> colourSet{};
    bool mapSet = false, symbolSet = false, sizeSet = false, patternSet = false, weightSet = false,
         alignSet = false, handSet = false, textureSet = false, cameraSet = false;
    std::array<bool, kPartCount> selectSet{};
    std::vector<const Matrix4*> matrices;

    // One level's attributes: nearer levels have already decided what they
    // set; a style counts as part of the segment that uses it, after the
    // segment's own attributes.
    auto take = [&](const Attributes& a, Key owner) {
        for (std::size_t i = 0; i < kColourPartCount; ++i)
            if (!colourSet[i] && a.colours[i]) {
                r.colours[i] = *a.colours[i];
                colourSet[i] = true;
            }
        // The map is taken whole from one level; maps of different levels are not mixed entry by
        // entry.
        if (!mapSet && !a.colourMap.empty()) {
            r.colourMap = a.colourMap;
            mapSet = true;
        }
        // Decided part by part, so the markers' setting may come from the segment and the lines'
        // from its parent. A part switched off counts as set just like one switched on.
        for (std::size_t i = 0; i < kPartCount; ++i)
            if (!selectSet[i] && a.selectability.parts[i]) {
                r.selectability.parts[i] = *a.selectability.parts[i];
                selectSet[i] = true;
            }
        // Tests whether a value is present, not what it is, so a marker size of 0 still hides the
        // one inherited.
        auto pick = [](auto& out, bool& set, const auto& value) {
            if (!set && value) {
                out = *value;
                set = true;
            }
        };
        pick(r.markerSymbol, symbolSet, a.markerSymbol);
        pick(r.markerSize, sizeSet, a.markerSize);
        pick(r.linePattern, patternSet, a.linePattern);
        pick(r.lineWeight, weightSet, a.lineWeight);
        pick(r.textAlignment, alignSet, a.textAlignment);
        pick(r.handedness, handSet, a.handedness);
        pick(r.faceTexture, textureSet, a.faceTexture);
        // The key of the segment the camera came from is recorded with it. For a camera found in a
        // style, that is the segment whose style list names it.
        if (!cameraSet && a.camera) {
            r.camera = a.camera;
            r.cameraSegment = owner;
            cameraSet = true;
        }
        // emplace leaves an existing entry alone, which gives nearer levels the upper hand without
        // a flag. The options below work the same way, name by name within each group.
        for (const auto& [hook, name] : a.callbacks) r.callbacks.emplace(hook, name);
        for (std::size_t g = 0; g < 5; ++g)
            for (const auto& [name, value] : a.options[g]) r.options[g].emplace(name, value);
    };
    // Goes depth first: a style's own styles are taken before the next style in the list. A style
    // whose segment is gone is passed over. In a loop the repeated rounds find everything already
    // decided, so cutting them off loses nothing.
    std::function<void(const Segment&, int)> takeStyles = [&](const Segment& seg, int depth) {
        if (depth > kMaxStyleDepth) return;
        for (Key style : seg.attributes.styles) {
            if (const Segment* s = Find(style)) {
                take(s->attributes, seg.key);
                takeStyles(*s, depth + 1);
            }
        }
    };
    for (const Segment* seg = start; seg != nullptr; seg = Find(seg->parent)) {
        take(seg->attributes, seg->key);
        takeStyles(*seg, 0);
        // Only segments on the path add their matrix; one set on a style is not used. The pointers
        // lead into the segments, which do not change during this call.
        if (seg->attributes.modelling) matrices.push_back(&*seg->attributes.modelling);
    }
    // The root's matrix applies last: multiply from the top of the path down.
    for (auto it = matrices.rbegin(); it != matrices.rend(); ++it) r.modelling = r.modelling * **it;
    return r;
}

}  // namespace nvgraphics
