// One side of a road template: the section points of its zones at a station
// (outer edges, elevations from the alignment's grade line), its 3D band, its
// two-dimensional section and the section it feeds into a cross-section.
#pragma once

#include "model/Zone.h"
#include "model/Zones.h"

class AlignmentKV;
class CrossSectSurf;
class Pnt;
class ProfAlignKV;

// Internal stations (StaInternal.h), offsets and elevations in job units.
class ZonesKV : public Zones {
public:
    explicit ZonesKV(Object* parent);
    ZonesKV(const ZonesKV&) = delete;
    ZonesKV& operator=(const ZonesKV&) = delete;
    ~ZonesKV() override;

    // The grade line the alignment's elevations come from: its active one,
    // else the first of its profiles that has one; null when none.
    static ProfAlignKV* GradeLineOf(AlignmentKV& alignment);
    // 1 with the point at an internal station and offset, its elevation
    // from the grade line (past the grade line: the last PVI's; without one:
    // 0). 0 outside the alignment (0.001 allowed past its end) or without a
    // point.
    static int ZonePoint(AlignmentKV& alignment, StaInternal station, double offset, Pnt* out);
    // +1, or -1 on the left side.
    double Sign() const { return getSide() == 2 ? -1.0 : 1.0; }
    // The zones in priority order (zones without a priority are left out).
    template <class F>
    void ForEachZone(F f) const
    {
        int guard = 0;
        for (Zone* z = getZoneByPriority(0); z && guard < 100000; ++guard) {
            f(z);
            Zone* next = getZoneByPriority(z->getPriority());
            if (next == z)
                break;
            z = next;
        }
    }

    // The template band along the alignment in the side's segment.
    void DrawGeometry(AlignmentKV& alignment, int useElevations, int facesOn);
    // The section at station in the open section-view segment: from (0,
    // base) through every zone's outer edge at (offset, (vertical + base) x
    // factor).
    void DrawSection(StaInternal station, double base, double factor, int widthMode) override;
    // Empties the zones' segments.
    void Clear() override;
    // Appends the side's section at station to the first pair list of
    // section: (signed outer offset, elevation + vertical offset) per zone;
    // on the left side the centre point last unless a zone edge lies on it.
    void FillSection(AlignmentKV& alignment, CrossSectSurf& section, StaInternal station);
    // Colour indices 23 (left) or 33 (other sides) upwards in priority order.
    void ColourZones();
};
