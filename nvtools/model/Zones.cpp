#include "model/Zones.h"

#include "model/EnumTypes.h"
#include "model/XmlAttr.h"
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
void Zones::DrawSection(double, double, double, int) {}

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
    m_zones->CopyFrom(other->zone());
}
