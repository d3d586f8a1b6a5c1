#include "model/LXP.h"

#include "model/XmlAttr.h"

LXP::LXP() = default;
LXP::~LXP() = default;

// The point writer alone leaves out the tag and the id, which would make the
// surface's point list unreadable and cut its faces from their corners.
void LXP::toXml(FStream& out) {
    xmlattr::startTag(out, L"P");
    if (hasValue_Id()) xmlattr::integer(out, L"id", static_cast<std::int32_t>(m_id));
    writeAttributes(out);
    xmlattr::endTag(out, L"P");
}
