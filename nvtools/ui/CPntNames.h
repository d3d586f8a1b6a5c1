// The rules by which point names follow one another: the next name after a
// given one, the order of two names (right-aligned, so shorter numeric names
// come first) and whether a name lies within a range of names.
#pragma once

#include "core/CObject.h"
#include "core/CString.h"

class CPntNames : public CObject {
public:
    CPntNames() = default;
    ~CPntNames() override = default;

    // Longest name IncrementName leaves, whatever the comparison width.
    static constexpr int kMaxIncrementedLen = 32;

    // The next name: the numeric tail plus one, its leading zeros kept
    // ("1" added when there is none); a tail of 10 or more digits counts on
    // in its last 5 only. A next name longer than 32 characters would be
    // cut into another name: the name is left as it is then.
    void IncrementName(CString& name) const;

    // Width (characters) to which names are right-aligned for comparison.
    void SetMaxNameLen(int length) { m_maxNameLen = length; }
    int GetMaxNameLen() const { return m_maxNameLen; }

    // -1, 0 or 1. Case-sensitive; an empty name sorts before every other.
    int CompareNames(const CString& a, const CString& b) const;
    // 1 when name equals either bound or lies between them, whichever bound
    // is the larger; else 0.
    int IsInList(const CString& name, const CString& first, const CString& second) const;

protected:
    // The run of digits at the end of the name (the whole name when it is
    // all digits); empty when the last character is not a digit.
    CString GetNumericFromRightSide(const CString& name) const;

private:
    int m_maxNameLen = 32;
};
