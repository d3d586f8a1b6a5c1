/*
 * Carries a station equation between XML attributes and its fields: a value the reader finds goes
 * in through its setter, and on writing only the fields that have a value go out, so an absent
 * attribute stays absent.
 */
#include "model/StaEquation.h"

#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"

StaEquation::StaEquation() : Object(nullptr) {}

StaEquation::~StaEquation() = default;

void StaEquation::OnStartElement(const XML_Char** atts) {
    double value = 0.0;
    if (xmlread::real(atts, L"staAhead", value)) setStaAhead(value);
    if (xmlread::real(atts, L"staBack", value)) setStaBack(value);
    if (xmlread::real(atts, L"staInternal", value)) setStaInternal(value);
    CString text;
    if (xmlread::text(atts, L"staIncrement", text)) setStaIncrement(text);
    if (xmlread::text(atts, L"desc", text)) setDesc(text);
}

void StaEquation::toXml(FStream& out) {
    xmlattr::startTag(out, L"StaEquation");
    if (hasValue_StaAhead()) xmlattr::real(out, L"staAhead", m_staAhead);
    if (hasValue_StaBack()) xmlattr::real(out, L"staBack", m_staBack);
    if (hasValue_StaInternal()) xmlattr::real(out, L"staInternal", m_staInternal);
    if (hasValue_StaIncrement()) xmlattr::text(out, L"staIncrement", m_staIncrement);
    if (hasValue_Desc()) xmlattr::text(out, L"desc", m_desc);
    // The element has no children, so it closes itself here and needs no end tag.
    out.write(L"/>");
}
