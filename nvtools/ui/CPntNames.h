// The ordering of point names: names compare right-aligned, so shorter
// numeric names come first, and a name range includes both bounds.
#pragma once

#include "core/CObject.h"
#include "core/CString.h"

class CPntNames : public CObject {
public:
    CPntNames() = default;

    // Width (characters) to which names are right-aligned for comparison.
    void SetMaxNameLen(int length) { m_maxNameLen = length; }
    int GetMaxNameLen() const { return m_maxNameLen; }

    // -1, 0 or 1. Case-sensitive; an empty name sorts before every other.
    int CompareNames(const CString& a, const CString& b) const;
    // 1 when name equals either bound or lies between them, whichever bound
    // is the larger; else 0.
    int IsInList(const CString& name, const CString& first, const CString& second) const;

private:
    int m_maxNameLen = 32;
};
