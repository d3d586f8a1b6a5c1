#include "model/CircCurve.h"

#include "core/tformat.h"
#include "model/XmlAttr.h"

CircCurve::CircCurve(Object* parent) {
    setParent(parent);
    setType(43);
    setLoadFlag(kLoadScan);
}

CircCurve::~CircCurve() = default;

void CircCurve::toXml(FStream& out) {
    xmlattr::startTag(out, L"CircCurve");
    if (m_length.has) xmlattr::real(out, L"length", m_length.value);
    if (m_radius.has) xmlattr::real(out, L"radius", m_radius.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    out.write(L">");
    toStream(out);
    xmlattr::endTag(out, L"CircCurve");
}

void CircCurve::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    double value = 0.0;
    if (xmlGetAttr(text, L"length", atts) && _stscanf(text, L"%lf", &value) == 1) setLength(value);
    if (xmlGetAttr(text, L"radius", atts) && _stscanf(text, L"%lf", &value) == 1) setRadius(value);
}
