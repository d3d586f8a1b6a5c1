/*
 * Answers questions about a section line stored as flat lists of alternating offset and elevation,
 * so point k of a list sits at indexes 2k and 2k + 1. The queries take one list at a time: no
 * segment joins the last point of one list to the first point of the next. Two things outlast a
 * call: the read position of the setListStart walk, and the extent, which stays as it was until
 * CalcMinMax runs again. The start tag fills the attributes, and toXml writes them back with the
 * lists and features.
 */
#include "model/CrossSectSurf.h"

#include "model/EnumTypes.h"
#include "model/PntList2D.h"
#include "model/XmlAttr.h"

namespace {

// Offsets closer than this are the same offset (job units).
constexpr double kOffsetTolerance = 0.0001;
// Offsets and elevations must lie strictly between minus and plus this value to register in the
// extent.
constexpr double kExtentStart = 99999999.0;

// Points in a list: whole pairs only.
int PointCount(const Pnt2DCollection& values) { return values.GetCount() / 2; }

}  // namespace

CrossSectSurf::CrossSectSurf(Object* parent) : Object(parent) {
    setType(46);
    setLoadFlag(kLoadCache);
}

CrossSectSurf::~CrossSectSurf() = default;

int CrossSectSurf::getCount() const {
    int count = 0;
    for (POSITION pos = m_lists.GetHeadPosition(); pos;) {
        const PntList2D* list = m_lists.GetNext(pos);
        // Integer halving drops a lone last value: a list of 5 values counts as 2 points.
        if (list) count += PointCount(list->getCollection());
    }
    return count;
}

int CrossSectSurf::getOffsetIndex(double offset) const {
    for (POSITION pos = m_lists.GetHeadPosition(); pos;) {
        const PntList2D* list = m_lists.GetNext(pos);
        if (!list) return -1;
        const Pnt2DCollection& v = list->getCollection();
        const int points = PointCount(v);
        for (int k = 0; k < points; ++k) {
            // Both bounds are exclusive: with a stored offset of 5.0, asking for 5.00005 matches
            // and asking for 5.0002 does not.
            const double d = offset - v.GetAt(2 * k);
            if (d < kOffsetTolerance && d > -kOffsetTolerance) return k;
        }
    }
    return -1;
}

int CrossSectSurf::getOffsetElev(double offset, double* elev) const {
    for (POSITION pos = m_lists.GetHeadPosition(); pos;) {
        const PntList2D* list = m_lists.GetNext(pos);
        if (!list) return 0;
        const Pnt2DCollection& v = list->getCollection();
        const int points = PointCount(v);
        // A segment needs two points, so a list with a single point gives no elevation. With
        // points (0, 100) and (10, 102), offset 5 gives 100 + 2 / 10 * 5 = 101.
        for (int k = 0; k + 1 < points; ++k) {
            const double o1 = v.GetAt(2 * k), e1 = v.GetAt(2 * k + 1);
            const double o2 = v.GetAt(2 * k + 2), e2 = v.GetAt(2 * k + 3);
            // Holds only where offsets do not decrease from one point to the next; a segment
            // stored from right to left is passed over.
            if (offset >= o1 && offset <= o2) {
                // Here o1 <= o2; equal offsets make a vertical segment, which
                // has no slope to interpolate along.
                const double e = (o2 == o1) ? e1 : e1 + (e2 - e1) / (o2 - o1) * (offset - o1);
                if (elev) *elev = e;
                return 1;
            }
        }
    }
    return 0;
}

int CrossSectSurf::getOffsetElevAt(int k, double* offset, double* elev) const {
    if (k < 0) return 0;
    for (POSITION pos = m_lists.GetHeadPosition(); pos;) {
        const PntList2D* list = m_lists.GetNext(pos);
        if (!list) return 0;
        const Pnt2DCollection& v = list->getCollection();
        const int points = PointCount(v);
        if (k < points) {
            if (offset) *offset = v.GetAt(2 * k);
            if (elev) *elev = v.GetAt(2 * k + 1);
            return 1;
        }
        // Makes k relative to the next list. With lists of 3 and 4 points, k = 4 becomes 1, the
        // second point of the second list.
        k -= points;
    }
    return 0;
}

int CrossSectSurf::getNextOffsetElev(double* offset, double* elev) {
    if (m_lists.IsEmpty()) return 0;
    const PntList2D* list = m_lists.GetHead();
    if (!list) return 0;
    const Pnt2DCollection& v = list->getCollection();
    // Both values of the pair must exist. With 5 values the walk delivers positions 0 and 2, then
    // stops at 4 and stays there until setListStart.
    if (m_readPos < 0 || m_readPos + 1 >= v.GetCount()) return 0;
    if (offset) *offset = v.GetAt(m_readPos);
    if (elev) *elev = v.GetAt(m_readPos + 1);
    m_readPos += 2;
    return 1;
}

void CrossSectSurf::CalcMinMax() {
    // The extent starts inside out, so that the first point replaces all four values and nothing
    // remains from an earlier run.
    m_maxOffset = -kExtentStart;
    m_maxElevation = -kExtentStart;
    m_minOffset = kExtentStart;
    m_minElevation = kExtentStart;
    for (POSITION pos = m_lists.GetHeadPosition(); pos;) {
        const PntList2D* list = m_lists.GetNext(pos);
        if (!list) continue;
        const Pnt2DCollection& v = list->getCollection();
        const int points = PointCount(v);
        for (int k = 0; k < points; ++k) {
            const double o = v.GetAt(2 * k), e = v.GetAt(2 * k + 1);
            // The tests are independent, not else branches, because the first point has to set
            // both the greatest and the smallest value.
            if (o > m_maxOffset) m_maxOffset = o;
            if (o < m_minOffset) m_minOffset = o;
            if (e > m_maxElevation) m_maxElevation = e;
            if (e < m_minElevation) m_minElevation = e;
        }
    }
}

void CrossSectSurf::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlGetAttr(text, L"name", atts)) setName(text);
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    if (xmlGetAttr(text, L"state", atts)) {
        const int state = EnumStateType::parseString(text);
        if (state >= 0) setState(state);
    }
    // Comes after the attributes because the segment name is built from them; the plus sign is
    // there even when the description is empty.
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(getName() + L"+" + getDesc());
}

void CrossSectSurf::OnEndElement() {
    if (loadCache()) setCache();
}

void CrossSectSurf::toXml(FStream& out) {
    xmlattr::startTag(out, L"CrossSectSurf");
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_state.has) xmlattr::word<EnumStateType>(out, L"state", m_state.value);
    out.write(L">");
    m_lists.toXml(out);
    m_features.toXml(out);
    xmlattr::endTag(out, L"CrossSectSurf");
}
