/*
 * Holds one road side's zones and answers how far out, and how far up or down, a zone's outer edge
 * lies. The zone list keeps its own order; the outward order is found at each step by a search for
 * the next larger priority. Both offset methods start that walk at 0 and accumulate widths or
 * rises until they reach or pass the wanted zone. Results are not stored, so changes to a zone
 * show in the next call.
 */
#include "model/Zones.h"

#include "model/EnumTypes.h"
#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"
#include "model/Zone.h"

Zones::Zones(Object* parent)
    : Object(parent),
      m_zones(std::make_unique<ZoneCollection>()),
      m_hinges(std::make_unique<ZoneHingeCollection>()),
      m_features(std::make_unique<FeatureCollection>()) {
    setLoadFlag(kLoadNDC | kLoadCache);
    m_zones->setParent(this);
    m_hinges->setParent(this);
}

Zones::~Zones() {
    m_zones.reset();
    m_hinges.reset();
    m_features.reset();
}

void Zones::Clear() {}
void Zones::DrawSection(StaInternal, double, double, int) {}

void Zones::toXml(FStream& out) {
    xmlattr::startTag(out, L"Zones");
    if (hasValue_Side()) xmlattr::word<EnumSideofRoadType>(out, L"side", m_side);
    if (hasValue_Desc()) xmlattr::text(out, L"desc", m_desc);
    if (hasValue_Name()) xmlattr::text(out, L"name", m_name);
    if (hasValue_State()) xmlattr::word<EnumStateType>(out, L"state", m_state);
    out.write(L">");
    m_zones->toXml(out);
    m_hinges->toXml(out);
    xmlattr::endTag(out, L"Zones");
}

void Zones::Copy(const Zones* other) {
    if (!other || other == this) return;
    if (other->hasValue_Desc()) setDesc(other->getDesc());
    if (other->hasValue_Name()) setName(other->getName());
    if (other->hasValue_Side()) setSide(other->getSide());
    if (other->hasValue_State()) setState(other->getState());
    if (other->zone().IsEmpty())
        m_zones->DeleteAll();
    else
        m_zones->CopyFrom(other->zone());
}

void Zones::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlread::text(atts, L"name", text)) setName(text);
    if (xmlread::text(atts, L"desc", text)) setDesc(text);
    xmlread::word<EnumStateType>(atts, L"state", m_state);
    xmlread::word<EnumSideofRoadType>(atts, L"side", m_side);
    // Runs after the attributes are read, because the segment takes its name from m_name.
    if (loadNDC() && !isLoadedNDC()) CreateNDCSegment(m_name);
}

namespace {
// Priorities at or above this are not part of the order.
constexpr int kPriorityLimit = 99999999;

// A stored start value, 0 when the zone has none.
double given(double v) { return v > kAttrUnset ? v : 0.0; }
}  // namespace

Zone* Zones::getZoneByPriority(int priority) const {
    Zone* found = nullptr;
    for (POSITION pos = m_zones->GetHeadPosition(); pos;) {
        Zone* z = m_zones->GetNext(pos);
        if (!z || !z->hasValue_Priority()) continue;
        const int p = z->getPriority();
        if (p <= priority || p >= kPriorityLimit) continue;
        // The strict comparison keeps the first of equal priorities; the offset walks then step
        // past that value, so a later duplicate is not visited.
        if (!found || p < found->getPriority()) found = z;
    }
    return found;
}

Zone* Zones::getZoneByReversePriority(int priority) const {
    Zone* found = nullptr;
    for (POSITION pos = m_zones->GetHeadPosition(); pos;) {
        Zone* z = m_zones->GetNext(pos);
        if (!z || !z->hasValue_Priority()) continue;
        const int p = z->getPriority();
        if (p >= priority) continue;
        if (!found || p > found->getPriority()) found = z;
    }
    return found;
}

double Zones::getZoneOffset(const Zone* zone, StaInternal station, int atStation) const {
    if (!zone) return 0.0;
    auto width = [&](const Zone* z) { return atStation == 1 ? z->getWidthAtSta(station) : given(z->getStartWidth()); };
    double sum = 0.0;
    int p = 0;
    // Each step moves to a strictly higher priority, so the walk ends.
    for (Zone* z = getZoneByPriority(p); z; z = getZoneByPriority(p)) {
        // The wanted zone's width is left to the return statement, so it counts once even if the
        // walk never meets it. With widths 12, 8 and 4 at priorities 1, 2 and 3, the second zone
        // gives 12 + 8 = 20.
        if (z == zone || zone->getPriority() < z->getPriority()) break;
        sum += width(z);
        p = z->getPriority();
    }
    return sum + width(zone);
}

double Zones::getZoneVertOffset(const Zone* zone, StaInternal station, double& offsetBefore, int atStation) const {
    if (!zone) return 0.0;
    double sum = 0.0;
    // Declared outside the loop so that a zone with neither start type keeps the previous slope,
    // or 0 if it is the first.
    double slope = 0.0;
    int p = 0;
    for (Zone* z = getZoneByPriority(p); z; z = getZoneByPriority(p)) {
        // Stops once the walk is past the wanted zone. If that happens on the first step, the
        // result is 0 and offsetBefore stays as the caller set it.
        if (zone->getPriority() < z->getPriority()) break;
        double width = 0.0;
        if (atStation == 1) {
            slope = z->getSlopeAtSta(station);
            width = z->getWidthAtSta(station);
        } else {
            width = given(z->getStartWidth());
            const double value = given(z->getStartVertValue());
            if (z->getStartVertType() == EnumZoneVertType::slope)
                slope = value;
            else if (z->getStartVertType() == EnumZoneVertType::vertDistance)
                slope = width == 0.0 ? 0.0 : value / width * 100.0;
        }
        // Taken before the zone's own rise is added: -2 percent over 12, then -4 over 8, leaves
        // -0.24 here and returns -0.56.
        offsetBefore = sum;
        sum += slope * width / 100.0;
        if (z == zone) break;
        p = z->getPriority();
    }
    return sum;
}
