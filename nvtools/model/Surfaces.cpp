/*
 * Writes volume results as nested XML and reads the attributes of the element that groups the
 * surfaces. A SurfVolumes writes its own attributes, then passes the stream to its collection of
 * volumes and after that to its features; a SurfVolume has only features to pass it to. For
 * Surfaces, OnStartElement takes the attributes and may create a 3D segment, and OnEndElement
 * marks data and segment as loaded.
 */
#include "model/Surfaces.h"

#include "model/EnumTypes.h"
#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"

SurfVolume::SurfVolume(Object* parent) : Object(parent), m_features(std::make_unique<FeatureCollection>()) {}
SurfVolume::~SurfVolume() { m_features.reset(); }

void SurfVolume::toXml(FStream& out) {
    xmlattr::startTag(out, L"SurfVolume");
    if (m_surfBase.has) xmlattr::text(out, L"surfBase", m_surfBase.value);
    if (m_surfCompare.has) xmlattr::text(out, L"surfCompare", m_surfCompare.value);
    // The flag decides, not the number: a cut volume of 0 that was set is written, while one never
    // set leaves the attribute out.
    if (m_volCut.has) xmlattr::real(out, L"volCut", m_volCut.value);
    if (m_volFill.has) xmlattr::real(out, L"volFill", m_volFill.value);
    if (m_volTotal.has) xmlattr::real(out, L"volTotal", m_volTotal.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    out.write(L">");
    m_features->toXml(out);
    xmlattr::endTag(out, L"SurfVolume");
}

SurfVolumes::SurfVolumes(Object* parent)
    : Object(parent),
      m_volumes(std::make_unique<SurfVolumeCollection>()),
      m_features(std::make_unique<FeatureCollection>()) {}

SurfVolumes::~SurfVolumes() {
    m_volumes.reset();
    m_features.reset();
}

// The calculation method has no table of words; it is written as its number.
void SurfVolumes::toXml(FStream& out) {
    xmlattr::startTag(out, L"SurfVolumes");
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    if (m_surfVolCalcMethod.has) xmlattr::integer(out, L"surfVolCalcMethod", m_surfVolCalcMethod.value);
    out.write(L">");
    m_volumes->toXml(out);
    m_features->toXml(out);
    xmlattr::endTag(out, L"SurfVolumes");
}

Surfaces::Surfaces(Object* parent)
    : Object(parent),
      m_volumes(std::make_unique<SurfVolumesCollection>()),
      m_features(std::make_unique<FeatureCollection>()) {
    setType(8);
}

Surfaces::~Surfaces() {
    m_volumes.reset();
    m_features.reset();
}

void Surfaces::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlread::text(atts, L"name", text)) setName(text);
    if (xmlread::text(atts, L"desc", text)) setDesc(text);
    int state = 0;
    if (xmlread::word<EnumStateType>(atts, L"state", state)) setState(state);
    // Must follow the reading of the name, which the segment is created with; a key other than 0
    // means there is a segment already, and no second one is made.
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(m_name.value);
}

void Surfaces::OnEndElement() {
    if (loadCache()) setCache();
    if (loadNDC()) setNDC();
}
