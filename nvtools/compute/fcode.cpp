#include "compute/fcode.h"

#include <cwchar>
#include <functional>
#include <string>
#include <string_view>

#include "core/wcrt.h"

namespace {
void put(wchar_t* out, std::wstring_view text) {
    if (out != nullptr) {
        text.copy(out, text.size());
        out[text.size()] = L'\0';
    }
}
}  // namespace

void fcode_brkDesc(const wchar_t* desc, wchar_t sep1, wchar_t sep2, wchar_t* code, int* number, wchar_t* rest) {
    if (sep1 == 0) {
        sep1 = L':';
    }
    if (sep2 == 0) {
        sep2 = L'~';
    }
    // Views into the description (an import splits one for every line),
    // or into a copy of it when an output is written over it.
    std::wstring_view d = desc != nullptr ? std::wstring_view(desc, wcsnlen(desc, FCODE_PART_MAX)) : std::wstring_view();
    const std::less<const wchar_t*> before;
    auto overlaps = [&](const wchar_t* out) {
        return out != nullptr && desc != nullptr && !before(out, desc) && before(out, desc + d.size() + 1);
    };
    std::wstring copy;
    if (overlaps(code) || overlaps(rest)) {
        copy.assign(d);
        d = copy;
    }
    std::wstring_view codeText, numberText, restText;
    const size_t s1 = d.find(sep1);
    if (s1 == std::wstring_view::npos) {
        restText = d;
    } else if (s1 == 0) {
        restText = d.substr(1);
    } else {
        const std::wstring_view codePart = d.substr(0, s1);
        restText = d.substr(s1 + 1);
        const size_t s2 = codePart.find(sep2);
        if (s2 == std::wstring_view::npos) {
            codeText = codePart;
        } else {
            codeText = codePart.substr(0, s2);
            numberText = codePart.substr(s2 + 1);
        }
    }
    put(code, codeText);
    put(rest, restText);
    if (number != nullptr) {
        *number = numberText.empty() ? 0 : static_cast<int>(_wtol(std::wstring(numberText).c_str()));
    }
}
