#include "ui/CPntNames.h"

#include <string>
#include <cwchar>

namespace {
// A name longer than the width keeps all its characters.
std::wstring rightAligned(const CString& name, int width) {
    std::wstring padded;
    if (name.GetLength() < width) {
        padded.assign(static_cast<size_t>(width - name.GetLength()), L' ');
    }
    padded += name.str();
    return padded;
}
}  // namespace

int CPntNames::CompareNames(const CString& a, const CString& b) const {
    const int c = rightAligned(a, m_maxNameLen).compare(rightAligned(b, m_maxNameLen));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CPntNames::IsInList(const CString& name, const CString& first, const CString& second) const {
    const int c1 = CompareNames(first, name);
    if (c1 == 0) {
        return 1;
    }
    const int c2 = CompareNames(name, second);
    if (c2 == 0) {
        return 1;
    }
    const int c3 = CompareNames(first, second);
    return (c3 != 0 && c1 == c3 && c2 == c3) ? 1 : 0;
}

CString CPntNames::GetNumericFromRightSide(const CString& name) const {
    const std::wstring& s = name.str();
    size_t start = s.size();
    while (start > 0 && s[start - 1] >= L'0' && s[start - 1] <= L'9') {
        --start;
    }
    return CString(s.substr(start).c_str());
}

void CPntNames::IncrementName(CString& name) const {
    const CString tail = GetNumericFromRightSide(name);
    const std::wstring head = name.str().substr(0, name.str().size() - static_cast<size_t>(tail.GetLength()));
    std::wstring next;
    if (tail.IsEmpty()) {
        next = L"1";
    } else if (tail.GetLength() < 10) {
        // At most nine digits: fits a long with room for the carry. The tail
        // keeps its width, so zero-padded names follow one another
        // (KA0010000, KA0010001); a carry lengthens it (P99, P100).
        wchar_t digits[16];
        std::swprintf(digits, 16, L"%0*ld", tail.GetLength(), std::wcstol(tail.GetString(), nullptr, 10) + 1);
        next = digits;
    } else {
        // Long tails count on in their last five digits only; a carry out of
        // them lengthens the tail instead of running through all the digits.
        // The five keep their width: dropping their leading zeros would make
        // 12345678901234 followed by 1234567891235.
        const std::wstring& digits = tail.str();
        const size_t split = digits.size() - 5;
        wchar_t last[16];
        std::swprintf(last, 16, L"%05ld", std::wcstol(digits.c_str() + split, nullptr, 10) + 1);
        next = digits.substr(0, split) + last;
    }
    std::wstring result = head + next;
    // A next name longer than a name may be is no name: cut, it would be
    // another point's ("A...A9" giving "A...A1"). The name stays as it is.
    if (result.size() > static_cast<size_t>(kMaxIncrementedLen))
        return;
    name = CString(result.c_str());
}
