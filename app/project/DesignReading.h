// What reading a road's plan element found: why the element cannot be
// computed, and what its file gives that the element's own geometry does not
// bear out. The reader names both, with the element's station, once the road
// is read; a road has no point along an element that cannot be computed.
#pragma once

#include <vector>

#include "core/CString.h"

class Object;
class Pnt;
class PointType;

struct ElementReading {
    // Why no geometry can be computed; empty when it can.
    CString refused;
    // Each value of the file the geometry does not bear out, as a phrase.
    std::vector<CString> told;

    bool Computable() const { return refused.IsEmpty(); }
    void Clear()
    {
        refused.Empty();
        told.clear();
    }
};

// The largest radius or length of a plan element whose points, worked in
// doubles about a centre or along a tangent that far away, still come to a
// tenth of a millimetre (job units): beyond it no element can be computed,
// and a size of 1e308 is none.
inline constexpr double kLargestDesignSize = 1e-4 / (4.0 * 2.220446049250313e-16);

// The plan position of one of an element's points; false without one.
bool PlanPositionOf(const PointType* point, Pnt& out);

// The reading of a line, curve or spiral read from a file; null for other
// objects.
ElementReading* ReadingOf(Object* element);
const ElementReading* ReadingOf(const Object* element);
// An element that has geometry: not one whose reading refused it.
bool ElementComputable(const Object* element);

// Texts in the job's units and formats, as the road's messages show them.
namespace designtext {
// A length with its unit.
CString Length(double value);
// A station in the job's station format.
CString Station(double station);
// An angle in the job's angle unit.
CString Angle(double degrees);
// A number as the file gave it (the shortest text that reads back).
CString Given(double value);
// The message of string id with its placeholders filled in order.
CString Format(unsigned id, std::initializer_list<CString> values);
}  // namespace designtext
