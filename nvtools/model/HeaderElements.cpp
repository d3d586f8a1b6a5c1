/*
 * Writes the application record as XML and gives some of the other header elements their type and
 * load flags. Application's setters raise a flag per attribute, and toXml reads those flags, so an
 * attribute never set is left out. AutomapObject alone owns another object, which setFeature
 * replaces and the destructor deletes.
 */
#include "model/HeaderElements.h"

#include "compute/FeatureControl.h"
#include "model/FStream.h"
#include "model/XmlAttr.h"

// ---- Application

Application::Application() : Object(nullptr) {}

Application::~Application() = default;

void Application::toXml(FStream& out) {
    xmlattr::startTag(out, L"Application");
    if (hasValue_Name()) xmlattr::text(out, L"name", getName());
    if (hasValue_Desc()) xmlattr::text(out, L"desc", getDesc());
    if (hasValue_Manufacturer()) xmlattr::text(out, L"manufacturer", getManufacturer());
    if (hasValue_Version()) xmlattr::text(out, L"version", getVersion());
    if (hasValue_ManufacturerURL()) xmlattr::text(out, L"manufacturerURL", getManufacturerURL());
    if (hasValue_TimeStamp()) xmlattr::text(out, L"timeStamp", getTimeStamp());
    out.write(L">");
    xmlattr::endTag(out, L"Application");
}

// ---- SourceData

SourceData::SourceData(Object* parent) : Object(parent) { setType(kLandXMLElemSourceData); }

SourceData::~SourceData() = default;

// ---- StakingList

StakingList::StakingList(Object* parent) : Object(parent) {}

StakingList::~StakingList() = default;

// ---- AutomapObject

AutomapObject::AutomapObject() : Object(nullptr) {
    setType(kLandXMLElemAutomap);
    setLoadFlag(loadAny() | kIsVisible | kIsLoadedCache);
}

AutomapObject::~AutomapObject() { delete m_feature; }

// Takes the code from the feature entry, not from m_name, so a name given through setName does not
// show here.
CString AutomapObject::getName() const { return m_feature ? m_feature->code : CString(); }

void AutomapObject::setFeature(FeatureControl* feature) {
    // Setting the entry already held must stop here: going on would delete it and keep a dangling
    // pointer.
    if (feature == m_feature) return;
    delete m_feature;
    m_feature = feature;
}

// ---- DXFObject

DXFObject::DXFObject(Object* parent) : Object(parent) {
    setType(kLandXMLElemDXF);
    setLoadFlag(loadAny() | kIsVisible);
}

DXFObject::~DXFObject() = default;
