#include "model/Chain.h"

#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "model/ValueObject.h"
#include "model/XmlAttr.h"

namespace {
constexpr LandXMLElemType kChainType = 12;
constexpr const wchar_t* kElement = L"Chain";

// Reads an enumeration attribute; a word that is not in its table is left
// out.
template <class ENUM, class SETTER>
void ReadWord(const XML_Char** atts, const wchar_t* name, SETTER set) {
    CString text;
    if (!Object::xmlGetAttr(text, name, atts)) return;
    const int value = ENUM::parseString(text);
    if (value >= 0) set(value);
}
}  // namespace

Chain::Chain(Object* parent) : CoordGeomType() {
    setType(kChainType);
    setParent(parent);
}

Chain::~Chain() = default;

void Chain::toStream(FStream& out) const {
    for (POSITION pos = m_names.GetHeadPosition(); pos;) {
        StringObject::streamOut(m_names.GetNext(pos), out);
        out.write(L" ");
    }
}

void Chain::toXml(FStream& out) {
    xmlattr::startTag(out, kElement);
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_code.has) xmlattr::text(out, L"code", m_code.value);
    if (m_state.has) xmlattr::word<EnumStateType>(out, L"state", m_state.value);
    if (m_pointGeometry.has) xmlattr::word<EnumPointGeometryType>(out, L"pointGeometry", m_pointGeometry.value);
    if (m_DTMAttribute.has) xmlattr::word<EnumDTMAttributeType>(out, L"DTMAttribute", m_DTMAttribute.value);
    if (m_timeStamp.has) xmlattr::text(out, L"timeStamp", m_timeStamp.value);
    if (m_role.has) xmlattr::word<EnumSurveyRoleType>(out, L"role", m_role.value);
    out.write(L">");
    toStream(out);
    xmlattr::endTag(out, kElement);
}

void Chain::Copy(const Chain* other) {
    if (!other || other == this) return;
    setParent(other->getParent());
    m_names.RemoveAll();
    for (POSITION pos = other->m_names.GetHeadPosition(); pos;) m_names.AddTail(other->m_names.GetNext(pos));
    if (other->hasValue_Name()) setName(other->getName());
    if (other->hasValue_Code()) setCode(other->getCode());
    if (other->hasValue_DTMAttribute()) setDTMAttribute(other->getDTMAttribute());
    if (other->hasValue_PointGeometry()) setPointGeometry(other->getPointGeometry());
    if (other->hasValue_Role()) setRole(other->getRole());
}

void Chain::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlGetAttr(text, L"name", atts)) setName(text);
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    if (xmlGetAttr(text, L"code", atts)) setCode(text);
    if (xmlGetAttr(text, L"timeStamp", atts)) setTimeStamp(text);
    ReadWord<EnumPointGeometryType>(atts, L"pointGeometry", [this](int v) { setPointGeometry(v); });
    ReadWord<EnumDTMAttributeType>(atts, L"DTMAttribute", [this](int v) { setDTMAttribute(v); });
    ReadWord<EnumSurveyRoleType>(atts, L"role", [this](int v) { setRole(v); });
    ReadWord<EnumStateType>(atts, L"state", [this](int v) { setState(v); });
}
