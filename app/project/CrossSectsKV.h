// The program's cross-sections: an alignment's set of sections, one section at
// a station with its section surfaces, and one section surface of (offset,
// elevation) pairs turned into points along the alignment.
#pragma once

#include <memory>

#include "app/project/AlignmentCollectionsKV.h"
#include "model/CrossSect.h"
#include "model/CrossSectSurf.h"
#include "model/CrossSects.h"
#include "model/StaInternal.h"

class Pnt;

// A section's station is an internal station (StaInternal.h), as the file
// gives it; stations, offsets and elevations in job units.
class CrossSectsKV : public CrossSects {
public:
    explicit CrossSectsKV(Object* parent);
    CrossSectsKV(const CrossSectsKV&) = delete;
    CrossSectsKV& operator=(const CrossSectsKV&) = delete;
    ~CrossSectsKV() override;

    CrossSectCollectionKV& getSections() { return *m_sections; }
    const CrossSectCollectionKV& getSections() const { return *m_sections; }

    void CreateNDCSegment(CString name);
    // The first section at that internal station (to a micrometre), or
    // null.
    CrossSectKV* FindAtStation(StaInternal station) const;
    // The section with the smallest station above station (the first of
    // equals), or null.
    CrossSectKV* FindNextAfter(StaInternal station) const;
    // The section with the largest station below station (the first of
    // equals), or null.
    CrossSectKV* FindPrevBefore(StaInternal station) const;
    // "CrossSects" with its attributes, sections and features.
    void toXml(FStream& out) override;

private:
    std::unique_ptr<CrossSectCollectionKV> m_sections;
};

class CrossSectKV : public CrossSect {
public:
    explicit CrossSectKV(Object* parent);
    CrossSectKV(const CrossSectKV&) = delete;
    CrossSectKV& operator=(const CrossSectKV&) = delete;
    ~CrossSectKV() override;

    CrossSectSurfCollectionKV& getSurfaces() { return *m_surfaces; }
    const CrossSectSurfCollectionKV& getSurfaces() const { return *m_surfaces; }

    // The station as station text ("0+12.50"), equated as the surveyor
    // reads it.
    CString StationText() const;
    void getHUDInfo(CString& info) override;
    // The first surface whose label ("name (desc)", or the name alone
    // without a description) equals label, or null.
    CrossSectSurfKV* FindSurfByLabel(const CString& label) const;
    void DrawGeometry();
    void OnEndElement();
    void toXml(FStream& out) override;

private:
    std::unique_ptr<CrossSectSurfCollectionKV> m_surfaces;
};

class CrossSectSurfKV : public CrossSectSurf {
public:
    explicit CrossSectSurfKV(Object* parent);
    CrossSectSurfKV(const CrossSectSurfKV&) = delete;
    CrossSectSurfKV& operator=(const CrossSectSurfKV&) = delete;
    ~CrossSectSurfKV() override;

    // The user's name for the surface: "name (desc)", or the name alone.
    CString Label() const;
    // Replaces info with the surface's text and the section's.
    void getHUDInfo(CString& info) override;
    // The 3D point of pair index: at the section's station and the pair's
    // offset plus extra (extra turned for a left pair when mirrorLeft), with
    // the pair's elevation. 0 outside the alignment (0.001 allowed past its
    // end), past the last pair, or without a point.
    int GetElevationAt(Pnt* out, int index, double extra, int mirrorLeft);
    // The pairs' points along the alignment as one 3D polyline.
    void DrawSection3D();
    // The pairs in the section view: (offset, elevation x verticalScale).
    void DrawSection(double verticalScale);
};
