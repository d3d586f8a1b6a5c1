// The record of one segment (internal to the graphics layer).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nvgraphics/GraphicsDatabase.h"
#include "nvgraphics/PlaceIndex.h"

namespace nvgraphics {

struct GraphicsDatabase::Segment {
    Key key = kNoKey;
    Key parent = kNoKey;
    std::string name;  // as first given; empty when unnamed
    std::vector<Key> children;
    std::unordered_map<std::string, Key> named;  // case-folded name -> key
    VisibilitySetting visibility;
    std::unordered_map<long, std::intptr_t> userData;
    std::unordered_map<std::string, std::string> userOptions;  // case-folded name -> value
    // In drawing order, which is also descending key order (keys are handed
    // out downwards and geometry only ever goes at the end). A deque, so a
    // job's points removed first to last or last to first cost nothing each.
    GeometryList geometry;
    // The geometry by place, made when a window first asks and kept while
    // geometry is only appended or taken out one item at a time (it follows
    // both in place); every other change of the list drops it
    // (GeometryChanged), to be made anew from the list as it then is.
    mutable std::unique_ptr<PlaceIndex> place;
    void GeometryChanged() { place.reset(); }
    Attributes attributes;
    Key ink = kNoKey;                                // the line InsertInk extends
    std::vector<std::pair<Key, Key>> includes;       // include key -> included segment
};

}  // namespace nvgraphics
