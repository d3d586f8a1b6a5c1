/*
 * Both trims share one in-place routine and differ only in the characters they strip; the integer
 * test runs it on its own copy, leaving the caller's text unchanged.
 */
#include "compute/str_utils.h"

#include <cstdlib>
#include <cwchar>
#include <string>

#include "core/wcrt.h"

void pstrcpy(wchar_t** target, const wchar_t* text) {
    if (target == nullptr) {
        return;
    }
    // Must be null or a heap block on entry, as it is freed unconditionally.
    free(*target);
    *target = text != nullptr ? _wcsdup(text) : nullptr;
}

namespace {
void chop(wchar_t* text, const wchar_t* set) {
    if (text == nullptr || text[0] == L'\0') {
        return;
    }
    const size_t length = wcslen(text);
    size_t first = 0;
    // The length bound matters: wcschr also matches the terminator.
    while (first < length && wcschr(set, text[first]) != nullptr) {
        ++first;
    }
    size_t end = length;
    while (end > first && wcschr(set, text[end - 1]) != nullptr) {
        --end;
    }
    // Source and destination overlap; " ab " moves two characters and ends at index 2.
    wmemmove(text, text + first, end - first);
    text[end - first] = L'\0';
}
}  // namespace

void str_blankChop(wchar_t* text) { chop(text, L" "); }

void str_whitespaceChop(wchar_t* text) { chop(text, L" \t"); }

int str_isIntStr(const wchar_t* text) {
    if (text == nullptr) {
        return 0;
    }
    std::wstring s(text);
    chop(s.data(), L" ");
    // chop moves only the terminator, so the size must follow before back() is used.
    s.resize(wcslen(s.c_str()));
    if (s.empty()) {
        return 0;
    }
    if (s.back() == L'.') {
        s.pop_back();
    }
    size_t i = 0;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) {
        ++i;
    }
    for (; i < s.size(); ++i) {
        if (s[i] < L'0' || s[i] > L'9') {
            return 0;
        }
    }
    return 1;
}
