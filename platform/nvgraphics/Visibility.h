// Visibility of a segment's parts (faces, edges, lines, ...) and the option
// text that sets it, such as "faces=off, edges=on" or "off".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nvgraphics {

// The kinds of contents whose visibility is set separately. The order is the
// order in which the text forms list them.
enum class Part : std::size_t { Faces, Edges, Lines, Markers, Text, Images, Lights };
inline constexpr std::size_t kPartCount = 7;

// The option name of a part: "faces", "edges", "lines", "markers", "text",
// "images", "lights".
const char* PartName(Part part);

// A segment's own setting. A part without a value is inherited from the
// parent segment.
struct VisibilitySetting {
    std::array<std::optional<bool>, kPartCount> parts{};

    bool IsEmpty() const;
    std::optional<bool> Get(Part part) const { return parts[static_cast<std::size_t>(part)]; }
    void Set(Part part, bool on) { parts[static_cast<std::size_t>(part)] = on; }
    void Unset(Part part) { parts[static_cast<std::size_t>(part)].reset(); }
    // The parts that `later` sets replace ours; the others stay.
    void Merge(const VisibilitySetting& later);
    // "faces=off,text=on" in part order, only the parts that have a value;
    // empty when none has.
    std::string ToString() const;

    bool operator==(const VisibilitySetting&) const = default;
};

// What a segment shows once inheritance is resolved.
struct Visibility {
    std::array<bool, kPartCount> parts{true, true, true, true, true, true, true};

    bool Shows(Part part) const { return parts[static_cast<std::size_t>(part)]; }
    // Every part, "faces=on,edges=off,..." in part order.
    std::string ToString() const;

    bool operator==(const Visibility&) const = default;
};

// Reads option text: comma-separated items, each a part name with "=on" or
// "=off" (a bare name means on), "everything" for all parts, or a bare "on" or
// "off" for all parts. Names and values match without regard to case, spaces
// around names, values and "=" are ignored, and a later item overrides an
// earlier one. On failure returns false, leaves `out` unchanged and says why
// in `error`.
bool ParseVisibilityOptions(std::string_view text, VisibilitySetting& out, std::string& error);

// Reads a comma-separated list of part names ("markers, lines"; "everything"
// names all parts), as used to unset parts of a setting. On failure returns
// false, leaves `out` unchanged and says why in `error`.
bool ParsePartList(std::string_view text, std::array<bool, kPartCount>& out, std::string& error);

}  // namespace nvgraphics
