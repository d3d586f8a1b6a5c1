#include "ui/CPntNames.h"

#include <string>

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
