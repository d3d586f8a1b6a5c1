// What reading a road's plan element found: why the element cannot be
// computed, and what its file gives that the element's own geometry does not
// bear out. The reader names both, with the element's station, once the road
// is read; a road has no point along an element that cannot be computed.
#pragma once

#include <vector>

#include "core/CString.h"

class Object;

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
