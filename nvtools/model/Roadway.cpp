/*
 * Writes a roadway or a group of roadways as an empty element, and creates its 3D segment when
 * reading starts.
 */
#include "model/Roadway.h"

#include "model/XmlAttr.h"

Roadway::Roadway(Object* parent) : Object(parent) { setLoadFlag(kLoadNDC | kLoadCache); }
Roadway::~Roadway() = default;

void Roadway::toXml(FStream& out) {
    xmlattr::startTag(out, L"Roadway");
    out.write(L">");
    xmlattr::endTag(out, L"Roadway");
}

Roadways::Roadways(Object* parent) : Object(parent) { setLoadFlag(kLoadNDC | kLoadCache); }
Roadways::~Roadways() = default;

void Roadways::toXml(FStream& out) {
    xmlattr::startTag(out, L"Roadways");
    out.write(L">");
    xmlattr::endTag(out, L"Roadways");
}

void Roadway::OnStartElement(const XML_Char**) {
    // m_name must be set before this call, as the attributes are ignored; a nonzero key prevents a
    // second segment.
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(m_name);
}
void Roadway::OnEndElement() {}

void Roadways::OnStartElement(const XML_Char**) {
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(m_name);
}
void Roadways::OnEndElement() {}
