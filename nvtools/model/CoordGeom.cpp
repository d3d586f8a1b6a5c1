#include "model/CoordGeom.h"

#include "model/CoordGeomType.h"
#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "model/XmlAttr.h"

namespace {
constexpr LandXMLElemType kCoordGeomType = 21;
constexpr const wchar_t* kElement = L"CoordGeom";
}  // namespace

CoordGeom::CoordGeom(Object* parent) : Object(parent) {
    setType(kCoordGeomType);
    // Visible only once the whole element has been read.
    setLoadFlag(kLoadNDC | kLoadCache);
}

CoordGeom::~CoordGeom() { m_geomList.DeleteAll(); }

void CoordGeom::toXml(FStream& out) {
    xmlattr::startTag(out, kElement);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    if (m_state.has) xmlattr::word<EnumStateType>(out, L"state", m_state.value);
    out.write(L">");
    m_geomList.toXml(out);
    xmlattr::endTag(out, kElement);
}

void CoordGeom::getHUDInfo(CString& info) {
    if (Object* parent = getParent()) parent->getHUDInfo(info);
}

double CoordGeom::getLength() const {
    double total = 0.0;
    for (POSITION pos = m_geomList.GetHeadPosition(); pos;) {
        Object* element = m_geomList.GetNext(pos);
        // Geometry elements are CoordGeomType; anything else in the list
        // has no length to add.
        if (auto* geometry = dynamic_cast<const CoordGeomType*>(element)) total += geometry->getLength();
    }
    return total;
}

void CoordGeom::OnStartElement(const XML_Char**) {
    if (loadNDC() && getNDCkey() == 0) Object::CreateNDCSegment(m_name.value);
}

void CoordGeom::OnEndElement() {
    if (loadCache()) setCache();
    if (loadNDC()) {
        setNDC();
        setVisible();
    }
}

CString getLabel(LandXMLElemType type) {
    switch (type) {
    case 12: return L"chain";
    case 17: return L"spiral";
    case 18: return L"curve";
    case 19: return L"line";
    default: return L"";
    }
}

CString getLabel(const Object* element) { return element ? getLabel(element->getType()) : CString(); }
