// Drawing a design element into its own 3D segment: the segment is made when
// missing, opened and emptied of geometry for the element to draw into, and
// closed when the scope ends.
#pragma once

#include <vector>

#include "compute/Pnt.h"

class Object;
class NDCModel;

// The points as one line of straight pieces into the open segment; nothing
// without a drawing model. shift 1: job coordinates, less the model's
// origin (the map); 0: drawn as they are (the profile and section views,
// whose coordinates are station or offset against height).
void DrawPolyline(const std::vector<Pnt>& points, int shift = 1);

class DesignSegment {
public:
    // create: make the element's segment (unnamed) when it has none.
    DesignSegment(Object& element, bool create);
    DesignSegment(const DesignSegment&) = delete;
    DesignSegment& operator=(const DesignSegment&) = delete;
    ~DesignSegment();
    // True while the segment is open for drawing.
    bool IsOpen() const { return m_open; }

private:
    NDCModel* m_model = nullptr;
    bool m_open = false;
};
