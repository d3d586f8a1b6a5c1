// One surface line of a cross-section (existing ground, design, subgrade ...)
// as offset and elevation pairs, and the questions the road code asks of it:
// points by index or offset, the elevation at any offset, its extent.
#pragma once

#include <expat.h>

#include "model/AttributeKinds.h"
#include "model/ModelCollections.h"
#include "model/Object.h"

// The line is held in one or more PntList2D lists, taken in their order;
// each list alternates offset and elevation (job units, offsets positive to
// the right). A lone value at the end of a list (an odd count) is not a
// point and is never read. A null entry among the lists ends a query as a
// failure; getCount and CalcMinMax pass over it.
class CrossSectSurf : public Object {
public:
    // Element type 46; cached only.
    explicit CrossSectSurf(Object* parent);
    // Owns its lists and features, so it is never copied.
    CrossSectSurf(const CrossSectSurf&) = delete;
    CrossSectSurf& operator=(const CrossSectSurf&) = delete;
    // Deletes its lists and its features.
    ~CrossSectSurf() override;

    // "<CrossSectSurf" with name, desc and state when set, ">", the lists,
    // the features, "</CrossSectSurf>".
    void toXml(FStream& out) override;

    virtual const PntList2DCollection& getPntList2D() const { return m_lists; }
    virtual PntList2DCollection& getPntList2D() { return m_lists; }
    virtual const FeatureCollection& Feature() const { return m_features; }
    virtual FeatureCollection& Feature() { return m_features; }

    KV_ATTR_FLAGGED(Name, CString, m_name)
    KV_ATTR_FLAGGED(Desc, CString, m_desc)
    KV_ATTR_FLAGGED(State, int, m_state)  // EnumStateType

    // Number of points over all lists.
    int getCount() const;
    // Index within its own list of the first point whose offset lies within
    // 0.0001 of offset (job units); -1 when none does.
    int getOffsetIndex(double offset) const;
    // 1 and the elevation at offset (job units), interpolated on the first
    // segment that holds it (so an offset on a shared point takes the segment
    // ending there); 0, elev untouched, when no segment does. On a vertical
    // segment (two points at one offset) the elevation is the first point's.
    int getOffsetElev(double offset, double* elev) const;
    // 1 and point k counted over all lists together; 0 when there is none.
    int getOffsetElevAt(int k, double* offset, double* elev) const;
    // A walk over the points of the first list only: setListStart, then
    // getNextOffsetElev until it answers 0.
    void setListStart() { m_readPos = 0; }
    int getNextOffsetElev(double* offset, double* elev);
    // Refreshes the extent; a line without points leaves the greatest values
    // at -99999999.0 and the smallest at +99999999.0.
    void CalcMinMax();
    double getMaxOffset() const { return m_maxOffset; }
    double getMinOffset() const { return m_minOffset; }
    double getMaxElevation() const { return m_maxElevation; }
    double getMinElevation() const { return m_minElevation; }
    // The cut and fill slopes at the section's outer edge, where a road
    // template gives them; 0 otherwise.
    double getCutSlope() const { return m_cutSlope; }
    void setCutSlope(double slope) { m_cutSlope = slope; }
    double getFillSlope() const { return m_fillSlope; }
    void setFillSlope(double slope) { m_fillSlope = slope; }

    // Reads name, desc and state (names without regard to case; an unknown
    // state word is skipped). When the line is to be put into the 3D view and
    // has no segment yet, creates one named "name+desc".
    void OnStartElement(const XML_Char** atts);
    // Marks the data loaded when it was to be cached.
    void OnEndElement();

private:
    double m_maxOffset = 0.0;
    double m_minOffset = 0.0;
    double m_maxElevation = 0.0;
    double m_minElevation = 0.0;
    double m_cutSlope = 0.0;
    double m_fillSlope = 0.0;
    int m_readPos = 0;
    PntList2DCollection m_lists;  // blocks of 10 nodes
    FeatureCollection m_features;
    Flagged<CString> m_name;
    Flagged<CString> m_desc;
    Flagged<int> m_state;
};
