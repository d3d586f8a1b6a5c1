// Text helpers shared by the option and path readers of the graphics layer
// (internal; not part of the layer's interface).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nvgraphics::detail {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only: names are UTF-8 and other letters compare exactly.
inline std::string FoldCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Calls `item` with each comma-separated item of `text`, trimmed. Fails with
// a message in `error` on empty text, an empty item, or the first item that
// `item` refuses (it sets `error` itself then).
template <class F>
bool ForEachItem(std::string_view text, std::string& error, F item)
{
    if (Trim(text).empty()) {
        error = "nothing given";
        return false;
    }
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string_view entry = Trim(text.substr(0, comma));
        if (entry.empty()) {
            error = "empty item in list";
            return false;
        }
        if (!item(entry)) return false;
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace nvgraphics::detail
