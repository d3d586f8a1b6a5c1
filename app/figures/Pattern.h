// Point patterns: planar offsets placed around an origin point, kept in
// ".pattern" files ("Point pattern version=1", then "X,Y" a line).
#pragma once

#include "core/CString.h"
#include "core/CTypedPtr.h"
#include "core/collections.h"

// One offset of a pattern, in the program's internal distance unit.
class Pattern {
public:
    double x = 0.0;  // along the pattern's X axis
    double y = 0.0;  // along its Y axis
    int hasX = 0;    // 1 once x was given
    int hasY = 0;

    int IsComplete() const { return hasX == 1 && hasY == 1; }
};

// The offsets of a pattern in list order; the list owns them.
class PatternList : public CTypedPtrList<CPtrList, Pattern*> {
public:
    PatternList() : CTypedPtrList(10) {}
    PatternList(const PatternList&) = delete;
    PatternList& operator=(const PatternList&) = delete;
    ~PatternList() { Clear(); }

    // Deletes every offset.
    void Clear();
    // A new offset at the end (values given: both flags set); the list owns it.
    Pattern* Append(double x, double y, int complete);
    // The offset at index (0-based), null past the end.
    Pattern* At(int index) const;
    // Deletes the offset at index; 0 when there is none.
    int RemoveAtIndex(int index);
    int CountComplete() const;
    // Replaces the offsets with copies of other's.
    void CopyFrom(const PatternList& other);
};

namespace pattern {

// The version line every pattern file starts with.
inline constexpr const char* kVersionLine = "Point pattern version=1";
// The file chooser's pattern and filter.
inline constexpr const wchar_t* kFilePattern = L"*.pattern";
inline constexpr const wchar_t* kFileFilter = L"Pattern File(*.pattern)|*.pattern||";

// The two numbers of one offset line: commas count as blanks and the first
// two numbers are taken; false when the line holds fewer than two finite
// numbers. Anything after the second number is ignored.
bool ParseOffsetLine(const char* line, double& x, double& y);

// Empties pattern, then reads the file's offsets (its first line is the
// version line and is passed over unread). 1 when the file was opened,
// 0 when it could not be (the pattern stays empty).
int ReadPatternFile(const CString& path, PatternList& pattern);

// The file's text: the version line and one "%.3f,%.3f" line a complete
// offset, in list order; incomplete offsets are left out.
std::string PatternFileText(const PatternList& pattern);

// Writes the file through a temporary file renamed into place, so a good
// file is never left half-written. 1 when written, 0 when not.
int WritePatternFile(const CString& path, const PatternList& pattern);

// The position of offset (x, y) placed at an origin (easting, northing)
// turned by rotation (radians, clockwise as directions are counted): the
// pattern's Y axis points along that direction, its X axis 90 degrees to
// the right of it. Distances in the same unit as the origin.
void PlaceOffset(double x, double y, double originEasting, double originNorthing, double rotation,
                 double& easting, double& northing);

}  // namespace pattern
