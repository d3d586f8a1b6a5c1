// The collections through which the job and its alignments own their
// alignment groups, alignments, profiles, geometry groups, cross-sections,
// grade models and template sides. Each deletes its members when it goes and
// writes them, one after another, when its owner writes itself; keyed ones
// file their members under the member's name.
#pragma once

#include "model/ModelCollections.h"

class AlignmentKV;
class Alignments;
class ChainKV;
class CoordGeomKV;
class CrossSectKV;
class CrossSectSurfKV;
class GradeModelKV;
class GradeSurfaceKV;
class Profile;
class ProfAlignKV;
class ZonesKV;

// The job's alignment groups, keyed by group name.
class AlignmentsCollectionKV : public ElementCollection<OwnedStringMap<Alignments>> {
public:
    AlignmentsCollectionKV() : ElementCollection(nullptr) {}
    // The number of alignments over every group.
    int CountAlignments() const;
};

// The alignments of one group, keyed by alignment name.
class AlignmentCollectionKV : public ElementCollection<OwnedStringMap<AlignmentKV>> {
public:
    AlignmentCollectionKV() : ElementCollection(nullptr) {}
};

// An alignment's vertical profiles, keyed by profile name.
class ProfileCollection : public ElementCollection<OwnedStringMap<Profile>> {
public:
    explicit ProfileCollection(Object* parent) : ElementCollection(parent) {}
};

// A profile's design grade lines, keyed by name.
class ProfAlignCollectionKV : public ElementCollection<OwnedStringMap<ProfAlignKV>> {
public:
    explicit ProfAlignCollectionKV(Object* parent) : ElementCollection(parent) {}
};

// Element type of the geometry-group list: the reader's "CoordgeomCollection".
inline constexpr LandXMLElemType kLandXMLElemCoordGeomCollection = 66;

// The coordinate-geometry groups of an alignment, parcel or drawing, in order.
// Only the first group is an alignment's geometry.
class CoordGeomCollectionKV : public ElementCollection<OwnedList<CoordGeomKV>> {
public:
    explicit CoordGeomCollectionKV(Object* parent) : ElementCollection(parent)
    {
        setType(kLandXMLElemCoordGeomCollection);
    }
    // The first group, or null.
    CoordGeomKV* First() const;
};

// A cross-section set's sections, in order; the set writes them.
class CrossSectCollectionKV : public OwnedList<CrossSectKV> {};

// A cross-section's section surfaces, in order.
class CrossSectSurfCollectionKV : public ElementCollection<OwnedList<CrossSectSurfKV>> {
public:
    CrossSectSurfCollectionKV() : ElementCollection(nullptr) {}
};

// A grade model's grade surfaces, keyed by name.
class GradeSurfaceCollectionKV : public ElementCollection<OwnedStringMap<GradeSurfaceKV>> {
public:
    GradeSurfaceCollectionKV() : ElementCollection(nullptr) {}
};

// The job's grade models, in order.
class GradeModelCollectionKV : public ElementCollection<OwnedList<GradeModelKV>> {
public:
    GradeModelCollectionKV() : ElementCollection(nullptr) {}
};

// The template sides of a grade surface, in order.
class ZonesCollectionKV : public ElementCollection<OwnedList<ZonesKV>> {
public:
    explicit ZonesCollectionKV(Object* parent) : ElementCollection(parent) {}
    // Appends a copy of every side of source, each a new ZonesKV whose parent
    // is this list's parent.
    void CopyFrom(const ZonesCollectionKV& source);
};

// A source-data element's break lines, keyed by name.
class ChainCollectionKV : public OwnedStringMap<ChainKV> {};
