/*
 * Provides the matrix arithmetic for modelling transforms and turns attribute text into colours,
 * colour parts and option maps. Text names pass through NormaliseName before they are compared or
 * stored, so spelling variants in case and blanks meet at one key, and ResolvedAttributes::Option
 * normalises its argument the same way to find what ParseOptions stored. The two parsers collect
 * into a local result and hand it over only once the whole text has been accepted, so a failed
 * parse leaves the caller's output as it was and explains itself in the error string.
 */
#include "nvgraphics/GraphicsAttributes.h"

#include <utility>

#include <cmath>

#include "nvgraphics/TextFold.h"

namespace nvgraphics {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Every option name the layer knows, by group: the one table that option
// text is checked against.
struct KnownOption {
    OptionGroup group;
    const char* name;
};
constexpr KnownOption kKnownOptions[] = {
    {OptionGroup::Rendering, "lighting interpolation"},
    {OptionGroup::Rendering, "color interpolation"},
    {OptionGroup::Rendering, "color index interpolation"},
    {OptionGroup::Rendering, "hsra"},
    {OptionGroup::Rendering, "technology"},
    {OptionGroup::Rendering, "attribute lock"},
    {OptionGroup::Heuristics, "related selection limit"},
    {OptionGroup::Heuristics, "backplane culls"},
    {OptionGroup::Heuristics, "concave polygons"},
    {OptionGroup::Heuristics, "hidden surfaces"},
    {OptionGroup::Heuristics, "quick moves"},
    {OptionGroup::Driver, "selection proximity"},
    {OptionGroup::Driver, "physical size"},
    {OptionGroup::Driver, "double-buffering"},
    {OptionGroup::Driver, "debug"},
    {OptionGroup::Driver, "disable input"},
    {OptionGroup::Driver, "use window id"},
    {OptionGroup::System, "font directory"},
    {OptionGroup::TextFont, "name"},
    {OptionGroup::TextFont, "size"},
    {OptionGroup::TextFont, "transforms"},
};

[[maybe_unused]] bool IsKnown(OptionGroup group, std::string_view name)
{
    for (const KnownOption& o : kKnownOptions)
        if (o.group == group && name == o.name) return true;
    return false;
}

// Collapses runs of blanks to one space, so "related  selection limit"
// finds its table entry.
std::string NormaliseName(std::string_view s)
{
    std::string out;
    for (char c : detail::FoldCase(detail::Trim(s))) {
        if (detail::IsBlank(c)) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// Matrices are row-major and act on column vectors, so the offsets sit in the last column, at 3, 7
// and 11. The other entries come from the default constructor, which therefore has to yield the
// identity; Scaling and Rotation lean on it too.
Matrix4 Matrix4::Translation(double x, double y, double z)
{
    Matrix4 r;
    r.m[3] = x;
    r.m[7] = y;
    r.m[11] = z;
    return r;
}

Matrix4 Matrix4::Scaling(double x, double y, double z)
{
    Matrix4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// Angles are in degrees. Since the rightmost factor acts first, a point is turned about x, then y,
// then z; changing the order of the product changes the result for combined angles.
Matrix4 Matrix4::Rotation(double x, double y, double z)
{
    auto about = [](int axis, double degrees) {
        Matrix4 r;
        const double c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
        // The two axes that turn are taken in cyclic order, which keeps the sense of rotation the
        // same for all three: axis 1 gives a = 2 and b = 0. Rotation(0, 0, 90) carries (1,0,0) to
        // (0,1,0), up to rounding.
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        r.m[a * 4 + a] = c;
        r.m[a * 4 + b] = -s;
        r.m[b * 4 + a] = s;
        r.m[b * 4 + b] = c;
        return r;
    };
    return about(2, z) * about(1, y) * about(0, x);
}

// The product applies the right operand first and then this matrix. It is built in a separate
// matrix, so multiplying a matrix by itself reads unchanged entries.
Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[i * 4 + k] * o.m[k * 4 + j];
            r.m[i * 4 + j] = sum;
        }
    return r;
}

std::array<double, 3> Matrix4::Apply(double x, double y, double z) const
{
    const double w = m[12] * x + m[13] * y + m[14] * z + m[15];
    // An affine matrix gives w = 1 and the division changes nothing. A w of 0 is replaced by 1, so
    // the undivided coordinates come back instead of infinities.
    const double d = w != 0 ? w : 1.0;
    return {(m[0] * x + m[1] * y + m[2] * z + m[3]) / d, (m[4] * x + m[5] * y + m[6] * z + m[7]) / d,
            (m[8] * x + m[9] * y + m[10] * z + m[11]) / d};
}

// An option group counts as set only when its map holds an entry; a colour or an optional value
// counts as soon as it is present, whatever its value.
bool Attributes::IsEmpty() const
{
    for (const auto& c : colours)
        if (c) return false;
    for (const auto& o : options)
        if (!o.empty()) return false;
    return colourMap.empty() && selectability.IsEmpty() && !markerSymbol && !markerSize && !linePattern &&
           !lineWeight && !textAlignment && !handedness && !faceTexture && styles.empty() && callbacks.empty() && !modelling &&
           !camera;
}

// An absent option yields an empty string, the same as one stored from text such as "size=", so
// callers can't tell the two apart.
std::string ResolvedAttributes::Option(OptionGroup group, std::string_view name) const
{
    const auto& map = options[static_cast<std::size_t>(group)];
    const auto it = map.find(NormaliseName(name));
    return it == map.end() ? std::string() : it->second;
}

// Reads a list of part names into one flag per part. Naming a part twice is harmless, and parts
// not named end up false, because the result replaces the old flags instead of adding to them.
bool ParseColourParts(std::string_view text, std::array<bool, kColourPartCount>& out, std::string& error)
{
    std::array<bool, kColourPartCount> parts{};
    const bool ok = detail::ForEachItem(text, error, [&](std::string_view item) {
        const std::string word = NormaliseName(item);
        auto set = [&](ColourPart p) { parts[static_cast<std::size_t>(p)] = true; };
        if (word == "geometry") {
            // The group word covers what is drawn as geometry; windows and ambient have to be
            // named on their own.
            for (ColourPart p : {ColourPart::Faces, ColourPart::Edges, ColourPart::Lines, ColourPart::Markers,
                                 ColourPart::Text})
                set(p);
        } else if (word == "faces" || word == "face") {
            set(ColourPart::Faces);
        } else if (word == "edges" || word == "edge") {
            set(ColourPart::Edges);
        } else if (word == "lines" || word == "line" || word == "polylines" || word == "polyline") {
            set(ColourPart::Lines);
        } else if (word == "markers" || word == "marker") {
            set(ColourPart::Markers);
        } else if (word == "text") {
            set(ColourPart::Text);
        } else if (word == "windows" || word == "window") {
            set(ColourPart::Windows);
        } else if (word == "ambient") {
            set(ColourPart::Ambient);
        } else {
            error = "unknown colour part: " + std::string(item);
            return false;
        }
        return true;
    });
    if (ok) out = parts;
    return ok;
}

// Plain names are tried first, then one shade word before a plain name. "dark blue" gives (0, 0,
// 0.5) and "light blue" gives (0.5, 0.5, 1); stacked shades such as "dark dark blue" find no
// match.
std::optional<Rgb> ColourByName(std::string_view name)
{
    struct Named {
        const char* name;
        Rgb rgb;
    };
    static constexpr Named kNamed[] = {
        {"white", {1, 1, 1}},   {"black", {0, 0, 0}},   {"red", {1, 0, 0}},      {"green", {0, 1, 0}},
        {"blue", {0, 0, 1}},    {"yellow", {1, 1, 0}},  {"cyan", {0, 1, 1}},     {"magenta", {1, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}},
    };
    const std::string word = NormaliseName(name);
    for (const Named& n : kNamed)
        if (word == n.name) return n.rgb;
    // "dark" halves a colour, "light" takes it half way to white: the
    // graphics system's shades ("lines=dark blue").
    for (const auto& [shade, towards] : {std::pair{"dark ", 0.0f}, std::pair{"light ", 1.0f}}) {
        // The prefix includes its blank, so "darkblue" is not taken for a shade.
        const std::string_view prefix = shade;
        if (word.size() > prefix.size() && word.compare(0, prefix.size(), prefix) == 0)
            for (const Named& n : kNamed)
                if (word.substr(prefix.size()) == n.name)
                    return Rgb{(n.rgb.r + towards) / 2, (n.rgb.g + towards) / 2, (n.rgb.b + towards) / 2};
    }
    return std::nullopt;
}

// Merges a comma-separated option list into the given map: names in the text overwrite their old
// values and other entries stay.
bool ParseOptions(OptionGroup group, std::string_view text, std::map<std::string, std::string>& out,
                  std::string& error)
{
    if (detail::Trim(text).empty()) {
        error = "no options given";
        return false;
    }
    // Items are split at commas outside parentheses: "physical size =
    // (12.5, 7.8)" is one item.
    std::vector<std::string_view> items;
    int depth = 0;
    std::size_t from = 0;
    // The loop runs one step past the last character so that the end of the text closes the final
    // item. A trailing comma therefore yields an empty item, which is refused below: "debug,"
    // splits into "debug" and "".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '(') ++depth;
        if (i < text.size() && text[i] == ')') --depth;
        if (i == text.size() || (text[i] == ',' && depth == 0)) {
            items.push_back(detail::Trim(text.substr(from, i - from)));
            from = i + 1;
        }
    }
    if (depth != 0) {
        error = "unbalanced parentheses in \"" + std::string(text) + "\"";
        return false;
    }
    std::map<std::string, std::string> parsed;
    for (std::string_view item : items) {
        if (item.empty()) {
            error = "empty item in \"" + std::string(text) + "\"";
            return false;
        }
        const std::size_t eq = item.find('=');
        // Only the first "=" separates name from value. Without one, the position is npos and the
        // whole item becomes the name.
        std::string name = NormaliseName(item.substr(0, eq));
        std::string value = eq == std::string_view::npos ? "on" : std::string(detail::Trim(item.substr(eq + 1)));
        // A bare name means "on" and a leading "no " turns it off: "no quick moves" stores "quick
        // moves" as "off". With an "=" present the prefix is left in the name.
        if (eq == std::string_view::npos && name.rfind("no ", 0) == 0) {
            name = name.substr(3);
            value = "off";
        }
        if (name.empty()) {
            error = "option without a name in \"" + std::string(text) + "\"";
            return false;
        }
#ifndef NDEBUG
        if (!IsKnown(group, name)) {
            error = "unknown option \"" + name + "\"";
            return false;
        }
#endif
        // When a name occurs twice in one text, the later item wins: "size=1, size=2" stores "2".
        parsed[name] = value;
    }
    for (auto& [name, value] : parsed) out[name] = value;
    return true;
}

}  // namespace nvgraphics
