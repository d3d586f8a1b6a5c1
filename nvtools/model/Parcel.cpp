/*
 * Fills parcels and parcel groups from their start tags and gives them 3D segments. Attributes are
 * read first because the name is passed on to segment creation.
 */
#include "model/Parcel.h"

#include "model/EnumTypes.h"
#include "model/PointType.h"
#include "model/XmlAttrRead.h"

Parcel::Parcel(Object* parent) : Object(parent), m_features(std::make_unique<FeatureCollection>()) {
    setType(48);
    // Replaces the whole word: 0x5 lacks isVisible (0x800), which OnStartElement turns on later.
    setLoadFlag(kLoadNDC | kLoadCache);
}

Parcel::~Parcel() {
    delete m_center;
    m_center = nullptr;
    m_features.reset();
}

Parcels::Parcels(Object* parent) : Object(parent), m_features(std::make_unique<FeatureCollection>()) {
    setType(47);
    setLoadFlag(kDefaultLoadFlags);
}

Parcels::~Parcels() { m_features.reset(); }

void Parcel::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlread::text(atts, L"name", text)) setName(text);
    if (xmlread::text(atts, L"desc", text)) setDesc(text);
    // A key other than 0 keeps a repeated call from creating a second segment.
    if (loadNDC() && getNDCkey() == 0) {
        CreateNDCSegment(m_name.value);
        // Without a segment this still sets the flag, but UpdateVisibility stops at key 0.
        setVisible();
    }
}

void Parcels::CreateNDCSegment(const CString& name) { Object::CreateNDCSegment(name); }

void Parcels::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlread::text(atts, L"name", text)) setName(text);
    if (xmlread::text(atts, L"desc", text)) setDesc(text);
    int state = 0;
    if (xmlread::word<EnumStateType>(atts, L"state", state)) setState(state);
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(m_name.value);
}
