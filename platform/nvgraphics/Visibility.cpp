/*
 * Turns option text into per-part visibility settings and writes settings back as text. Both
 * parsers split their input with ForEachItem, fold each name and look it up with PartIndex,
 * filling a local copy that reaches the caller's `out` after the whole text has been accepted. The
 * position of a name in kPartNames is also its index in the part arrays, so the names must follow
 * the order of enum Part.
 */
#include "nvgraphics/Visibility.h"

#include "nvgraphics/TextFold.h"

namespace nvgraphics {
namespace {

constexpr const char* kPartNames[kPartCount] = {"faces", "edges", "lines", "markers", "text", "images", "lights"};

// Index of a folded part name, kPartCount for "everything", -1 when unknown.
int PartIndex(std::string_view folded)
{
    // kPartCount is one past the last real index, so callers must test for it before they use the
    // result as a subscript.
    if (folded == "everything") return static_cast<int>(kPartCount);
    for (std::size_t i = 0; i < kPartCount; ++i) {
        if (folded == kPartNames[i]) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

const char* PartName(Part part)
{
    const auto i = static_cast<std::size_t>(part);
    // A Part cast from a number out of range gives an empty name instead of a read past the table.
    return i < kPartCount ? kPartNames[i] : "";
}

bool VisibilitySetting::IsEmpty() const
{
    for (const auto& p : parts) {
        if (p.has_value()) return false;
    }
    return true;
}

void VisibilitySetting::Merge(const VisibilitySetting& later)
{
    for (std::size_t i = 0; i < kPartCount; ++i) {
        if (later.parts[i].has_value()) parts[i] = later.parts[i];
    }
}

std::string VisibilitySetting::ToString() const
{
    std::string out;
    for (std::size_t i = 0; i < kPartCount; ++i) {
        if (!parts[i].has_value()) continue;
        if (!out.empty()) out += ',';
        out += kPartNames[i];
        out += *parts[i] ? "=on" : "=off";
    }
    return out;
}

std::string Visibility::ToString() const
{
    std::string out;
    for (std::size_t i = 0; i < kPartCount; ++i) {
        if (i) out += ',';
        out += kPartNames[i];
        out += parts[i] ? "=on" : "=off";
    }
    return out;
}

bool ParseVisibilityOptions(std::string_view text, VisibilitySetting& out, std::string& error)
{
    VisibilitySetting parsed;
    const bool ok = detail::ForEachItem(text, error, [&](std::string_view item) {
        const std::size_t eq = item.find('=');
        // Without "=", eq is npos and substr takes the whole item, so this line serves both forms.
        const std::string name = detail::FoldCase(detail::Trim(item.substr(0, eq)));
        bool on = true;
        int index;
        if (eq == std::string_view::npos) {
            // The bare words are matched here and not in PartIndex, so "on=off" finds no part and
            // is refused as unknown.
            if (name == "on" || name == "off") {
                on = name == "on";
                index = static_cast<int>(kPartCount);
            } else {
                index = PartIndex(name);
            }
        } else {
            const std::string value = detail::FoldCase(detail::Trim(item.substr(eq + 1)));
            if (value != "on" && value != "off") {
                error = "visibility value must be on or off: " + std::string(item);
                return false;
            }
            on = value == "on";
            index = PartIndex(name);
        }
        if (index < 0) {
            error = "unknown visibility option: " + std::string(item);
            return false;
        }
        if (index == static_cast<int>(kPartCount)) {
            // Writes a value into all seven parts: "off, text" turns them off, and the next item
            // then turns text back on.
            for (auto& p : parsed.parts) p = on;
        } else {
            parsed.parts[static_cast<std::size_t>(index)] = on;
        }
        return true;
    });
    if (ok) out = parsed;
    return ok;
}

bool ParsePartList(std::string_view text, std::array<bool, kPartCount>& out, std::string& error)
{
    std::array<bool, kPartCount> parsed{};
    const bool ok = detail::ForEachItem(text, error, [&](std::string_view item) {
        const int index = PartIndex(detail::FoldCase(item));
        if (index < 0) {
            error = "unknown visibility part: " + std::string(item);
            return false;
        }
        if (index == static_cast<int>(kPartCount)) {
            parsed.fill(true);
        } else {
            parsed[static_cast<std::size_t>(index)] = true;
        }
        return true;
    });
    if (ok) out = parsed;
    return ok;
}

}  // namespace nvgraphics
