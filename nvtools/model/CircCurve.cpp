#include "model/CircCurve.h"

#include "core/tformat.h"
#include "model/ProfAlign.h"
#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"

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
    // Station and elevation, as every vertical element: the coordinate
    // text would write the station only together with an easting, which a
    // vertical curve never has, and the curve would lose its place.
    writeStationElevation(out, *this);
    xmlattr::endTag(out, L"CircCurve");
}

void CircCurve::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    double value = 0.0;
    if (xmlread::real(atts, L"length", value)) setLength(value);
    if (xmlread::real(atts, L"radius", value)) setRadius(value);
}

bool CircCurve::OnEndElement(const wchar_t* text) { return readStationElevation(*this, text); }
