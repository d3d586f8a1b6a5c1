/*
 * Holds a surface profile's attributes, point lists and features, and writes them back as one XML
 * element. On reading, OnStartElement takes the attributes, and OnEndElement marks the cached data
 * and the 3D segment as done, each only when its load flag asks.
 */
#include "model/ProfSurf.h"

#include "model/EnumTypes.h"
#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"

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

void ProfSurf::OnStartElement(const XML_Char** atts) {
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(m_name.value);
    CString text;
    if (xmlread::text(atts, L"name", text)) setName(text);
    if (xmlread::text(atts, L"desc", text)) setDesc(text);
    int state = 0;
    // A state is stored only when its word gives a code above 0.
    if (xmlread::word<EnumStateType>(atts, L"state", state) && state > 0) setState(state);
}

void ProfSurf::OnEndElement() {
    if (loadCache()) setCache();
    if (loadNDC()) setNDC();
}
