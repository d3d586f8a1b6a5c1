#include "model/ProfSurf.h"

#include "model/EnumTypes.h"
#include "model/XmlAttr.h"

ProfSurf::ProfSurf(Object* parent)
    : Object(parent),
      m_lists(std::make_unique<PntList2DCollection>()),
      m_features(std::make_unique<FeatureCollection>()) {
    setType(39);
}

ProfSurf::~ProfSurf() {
    m_lists.reset();
    m_features.reset();
}

void ProfSurf::toXml(FStream& out) {
    xmlattr::startTag(out, L"ProfSurf");
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_state.has) xmlattr::word<EnumStateType>(out, L"state", m_state.value);
    out.write(L">");
    m_lists->toXml(out);
    m_features->toXml(out);
    xmlattr::endTag(out, L"ProfSurf");
}
