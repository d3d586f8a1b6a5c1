// Attributes a segment carries and its subsegments inherit: colours, the
// colour map, selectability, marker, line and text looks, styles, named draw
// callbacks, the modelling matrix, the camera and the option groups.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nvgraphics/Visibility.h"

namespace nvgraphics {

using Key = std::int32_t;

struct Rgb {
    float r = 0, g = 0, b = 0;  // 0..1
    bool operator==(const Rgb&) const = default;
};

// A colour given by its index in the colour map in force, or directly.
struct Colour {
    int index = -1;  // -1: `rgb` holds the colour
    Rgb rgb;
    bool operator==(const Colour&) const = default;
};

// The parts a colour is set for. "geometry" names faces, edges, lines,
// markers and text together; "polylines" is read as lines.
enum class ColourPart : std::size_t { Faces, Edges, Lines, Markers, Text, Windows, Ambient };
inline constexpr std::size_t kColourPartCount = 7;

enum class Projection { Orthographic, Perspective, Stretched };

// A camera in the coordinates of the segment that holds it. width and height
// are the field at the target.
struct Camera {
    std::array<double, 3> position{0, 0, 1000};
    std::array<double, 3> target{0, 0, 0};
    std::array<double, 3> up{0, 1, 0};
    double width = 100, height = 100;
    Projection projection = Projection::Orthographic;
    bool operator==(const Camera&) const = default;
};

// Row-major 4 x 4, applied to column vectors (p' = M p).
struct Matrix4 {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix4 Translation(double x, double y, double z);
    static Matrix4 Scaling(double x, double y, double z);
    // About the x, y and z axes in turn, degrees.
    static Matrix4 Rotation(double x, double y, double z);
    Matrix4 operator*(const Matrix4& o) const;
    std::array<double, 3> Apply(double x, double y, double z) const;
    bool operator==(const Matrix4&) const = default;
};

// The option groups that are set as "name=value" lists.
enum class OptionGroup { Rendering, Heuristics, Driver, System, TextFont };

// A segment's own attributes; an unset one is inherited.
struct Attributes {
    std::array<std::optional<Colour>, kColourPartCount> colours{};
    std::vector<Rgb> colourMap;  // empty: none set here
    VisibilitySetting selectability;
    std::optional<std::string> markerSymbol;
    std::optional<double> markerSize;
    std::optional<std::string> linePattern;
    std::optional<double> lineWeight;
    std::optional<std::string> textAlignment;
    std::optional<std::string> handedness;
    std::optional<std::string> faceTexture;           // a texture's name: faces show the picture
    std::vector<Key> styles;                          // segments whose attributes this one takes
    std::map<std::string, std::string> callbacks;     // hook ("draw dc marker") -> callback name
    std::optional<Matrix4> modelling;
    std::optional<Camera> camera;
    std::map<std::string, std::string> options[5];    // by OptionGroup: name -> value ("on"/"off" for flags)

    bool IsEmpty() const;
};

// What a segment shows with inheritance resolved (own, then styles, then the
// parent's, nearest first; the modelling matrices multiply down the path).
struct ResolvedAttributes {
    std::array<Colour, kColourPartCount> colours{};
    std::vector<Rgb> colourMap;
    Visibility selectability;
    std::string markerSymbol = "+";
    double markerSize = 1.0;
    std::string linePattern = "---";
    double lineWeight = 1.0;
    std::string textAlignment = "**";
    std::string handedness = "right";
    std::string faceTexture;  // empty: faces in their colour
    std::map<std::string, std::string> callbacks;
    Matrix4 modelling;
    std::optional<Camera> camera;
    Key cameraSegment = 0;  // the segment whose camera is in force
    std::map<std::string, std::string> options[5];

    const Colour& ColourOf(ColourPart part) const { return colours[static_cast<std::size_t>(part)]; }
    // The option's value in force; empty when none is set.
    std::string Option(OptionGroup group, std::string_view name) const;
};

// Reads a colour part list ("geometry", "markers,text,edges,lines,faces,
// polylines"); false on an unknown name.
bool ParseColourParts(std::string_view text, std::array<bool, kColourPartCount>& out, std::string& error);
// A colour by name ("white", "black", "red", "green", "blue", "yellow",
// "cyan", "magenta", "grey"/"gray"), shaded by "dark " or "light " before
// it ("dark blue").
std::optional<Rgb> ColourByName(std::string_view name);
// Reads "name=value" lists of a group, items separated by commas outside
// parentheses; "no name" is name=off and a bare name is name=on. Names are
// looked up in the one table of known options; an unknown one is refused
// in debug builds and kept as given otherwise.
bool ParseOptions(OptionGroup group, std::string_view text, std::map<std::string, std::string>& out,
                  std::string& error);

}  // namespace nvgraphics
