/*
 * Keeps the surface's points in an owned map and hands them out by number or one at a time.
 * PListStart sets the cursor that GetNextP advances; as the list has just one cursor, two walks
 * over it cannot overlap.
 */
#include "model/LXPnts.h"

#include "model/LXP.h"
#include "model/XmlAttr.h"

LXPnts::LXPnts(Object* parent) : Object(parent), m_points(std::make_unique<PCollection>()) {
    setType(10);
    setLoadFlag(kLoadCache);
}

LXPnts::~LXPnts() { m_points.reset(); }

void LXPnts::toXml(FStream& out) {
    xmlattr::startTag(out, L"Pnts");
    out.write(L">");
    m_points->toXml(out);
    xmlattr::endTag(out, L"Pnts");
}

namespace {
void coordinates(const LXP& p, double& northing, double& easting, double& elevation) {
    northing = p.getNorthing();
    easting = p.getEasting();
    const double z = p.getElevation();
    // Without an elevation the caller's variable keeps its old value, so preset it before each
    // call.
    if (z > UNSET_VALUE) elevation = z;
}
}  // namespace

int LXPnts::LookupP(int id, double& northing, double& easting, double& elevation) const {
    LXP* p = nullptr;
    if (!m_points->Lookup(static_cast<std::uint32_t>(id), p) || !p) return 0;
    coordinates(*p, northing, easting, elevation);
    return 1;
}

int LXPnts::PListStart() {
    m_cursor = m_points->GetStartPosition();
    return m_cursor ? 1 : 0;
}

int LXPnts::GetNextP(int& id, double& northing, double& easting, double& elevation) {
    if (!m_cursor) return 0;
    std::uint32_t key = 0;
    LXP* p = nullptr;
    m_points->GetNextAssoc(m_cursor, key, p);
    if (!p) return 0;
    // The number comes from the point itself, not from the map key it is filed under.
    id = static_cast<int>(p->getId());
    coordinates(*p, northing, easting, elevation);
    return 1;
}
