#include "model/LXPnts.h"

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
