// The program's grade models: a named set of grade surfaces, each tying a road
// template (its sides of zones) to an alignment by name; drawing the template
// at a station, its extents, its section, and a cross-section built from it.
#pragma once

#include <memory>

#include "app/project/AlignmentCollectionsKV.h"
#include "model/GradeModel.h"
#include "model/StaInternal.h"

class AlignmentKV;
class CrossSectKV;
class CrossSectSurfKV;

class GradeModelKV : public GradeModel {
public:
    explicit GradeModelKV(Object* parent);
    GradeModelKV(const GradeModelKV&) = delete;
    GradeModelKV& operator=(const GradeModelKV&) = delete;
    ~GradeModelKV() override;

    GradeSurfaceCollectionKV& getGradeSurfaces() { return *m_surfaces; }
    // "GradeModel" with desc, name and state, the surfaces and features.
    void toXml(FStream& out) override;

private:
    std::unique_ptr<GradeSurfaceCollectionKV> m_surfaces;
};

// Stations, offsets and elevations in job units.
class GradeSurfaceKV : public GradeSurface {
public:
    explicit GradeSurfaceKV(Object* parent);
    GradeSurfaceKV(const GradeSurfaceKV&) = delete;
    GradeSurfaceKV& operator=(const GradeSurfaceKV&) = delete;
    ~GradeSurfaceKV() override;

    ZonesCollectionKV& getZonesList() { return *m_zones; }
    const ZonesCollectionKV& getZonesList() const { return *m_zones; }

    void toXml(FStream& out) override;
    // Takes other's attributes, start point and copies of its sides; the
    // surface keeps its own segment, and the sides it held are deleted.
    void CopyFrom(const GradeSurface& other);
    // The job alignment named by alignmentRef, or null.
    AlignmentKV* Alignment() const;
    // The template drawn along its alignment at station; gives the
    // alignment an active grade line when it has none.
    void DrawAt(double station);
    // Erases every side's drawing.
    void ClearZones();
    // Smallest and largest offset and vertical offset of the zones at an
    // internal station (atStation 1) or at their start values.
    void ComputeExtents(StaInternal station, int atStation);
    double MinOffset() const { return m_minOffset; }
    double MaxOffset() const { return m_maxOffset; }
    double MinVertOffset() const { return m_minVert; }
    double MaxVertOffset() const { return m_maxVert; }
    // The sides' sections at an internal station in the section view.
    int DrawSectionAt(StaInternal station, double startElevation, int atStation);
    // A new section surface at an internal station (the section's own, as
    // the file gives sections) built from the first left and the
    // first right side. With addToAlignment, or without newSection, it goes
    // into the alignment's section there (made and added when missing);
    // otherwise into a new section of its own, never one of the job's,
    // handed to the caller through newSection. Null without an alignment.
    CrossSectSurfKV* BuildSectionAt(StaInternal station, int addToAlignment, CrossSectKV** newSection);

private:
    std::unique_ptr<ZonesCollectionKV> m_zones;
    double m_minOffset = 99999999.0, m_maxOffset = -99999999.0;
    double m_minVert = 99999999.0, m_maxVert = -99999999.0;
};
