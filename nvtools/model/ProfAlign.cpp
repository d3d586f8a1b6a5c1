#include "model/ProfAlign.h"

#include "model/EnumTypes.h"
#include "model/XmlAttr.h"

namespace {
// Station, then elevation after one blank, each only when present.
void writeStationElevation(FStream& out, const DoubleCollection& e) {
    if (e.hasValue_Northing()) DoubleObject::streamOut(e.getNorthing(), out);
    if (e.hasValue_Elevation()) {
        if (e.hasValue_Northing()) out.write(L" ");
        DoubleObject::streamOut(e.getElevation(), out);
    }
}
}  // namespace

// ---- PVI

PVI::PVI(Object* parent) {
    setType(40);
    setLoadFlag(kLoadNDC | kLoadCache);
    setParent(parent);
}
PVI::~PVI() = default;

void PVI::toXml(FStream& out) {
    xmlattr::startTag(out, L"PVI");
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    out.write(L">");
    writeStationElevation(out, *this);
    xmlattr::endTag(out, L"PVI");
}

void PVI::Copy(const PVI* other) {
    if (!other) return;
    if (other->hasValue_Desc()) setDesc(other->getDesc());
    setStation(other->getStation());
    setElevation(other->getElevation());
}

// ---- ParaCurve

ParaCurve::ParaCurve(Object* parent) {
    setType(41);
    setLoadFlag(kLoadScan);
    setParent(parent);
}
ParaCurve::~ParaCurve() = default;

void ParaCurve::toXml(FStream& out) {
    xmlattr::startTag(out, L"ParaCurve");
    if (m_length.has) xmlattr::real(out, L"length", m_length.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    out.write(L">");
    writeStationElevation(out, *this);
    xmlattr::endTag(out, L"ParaCurve");
}

void ParaCurve::Copy(const ParaCurve* other) {
    if (!other) return;
    if (other->hasValue_Desc()) setDesc(other->getDesc());
    if (other->hasValue_Length()) setLength(other->getLength());
    setStation(other->getStation());
    setElevation(other->getElevation());
}

// ---- UnsymParaCurve

UnsymParaCurve::UnsymParaCurve(Object* parent) {
    setType(42);
    setLoadFlag(kLoadScan);
    setParent(parent);
}
UnsymParaCurve::~UnsymParaCurve() = default;

void UnsymParaCurve::toXml(FStream& out) {
    xmlattr::startTag(out, L"UnsymParaCurve");
    if (m_lengthIn.has) xmlattr::real(out, L"lengthIn", m_lengthIn.value);
    if (m_lengthOut.has) xmlattr::real(out, L"lengthOut", m_lengthOut.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    out.write(L">");
    writeStationElevation(out, *this);
    xmlattr::endTag(out, L"UnsymParaCurve");
}

void UnsymParaCurve::Copy(const UnsymParaCurve* other) {
    if (!other) return;
    if (other->hasValue_Desc()) setDesc(other->getDesc());
    setLengthIn(other->getLengthIn());
    setLengthOut(other->getLengthOut());
    setStation(other->getStation());
    setElevation(other->getElevation());
}

// ---- ProfAlign

ProfAlign::ProfAlign(Object* parent)
    : Object(parent),
      m_elements(std::make_unique<PVIElementCollection>()),
      m_features(std::make_unique<FeatureCollection>()) {
    setLoadFlag(kLoadCache);
    setType(38);
}

ProfAlign::~ProfAlign() {
    m_elements.reset();
    m_features.reset();
}

void ProfAlign::toXml(FStream& out) {
    xmlattr::startTag(out, L"ProfAlign");
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_state.has) xmlattr::word<EnumStateType>(out, L"state", m_state.value);
    out.write(L">");
    m_elements->toXml(out);
    xmlattr::endTag(out, L"ProfAlign");
}

namespace {
template <class E>
void appendCopy(PVIElementCollection& target, const E* source) {
    E* copy = new E(&target);
    copy->Copy(source);
    target.AddTail(copy);
}
}  // namespace

void ProfAlign::Copy(const ProfAlign* other) {
    if (!other || other == this) return;
    if (other->hasValue_Desc()) setDesc(other->getDesc());
    if (other->hasValue_Name()) setName(other->getName());
    if (other->hasValue_State()) setState(other->getState());
    m_elements->DeleteAll();
    const PVIElementCollection& source = other->PVIElements();
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        const Object* e = source.GetNext(pos);
        if (!e) continue;
        // By class, not by the type code alone, so a mislabelled element is
        // never read as the wrong class.
        if (const auto* pvi = dynamic_cast<const PVI*>(e))
            appendCopy(*m_elements, pvi);
        else if (const auto* para = dynamic_cast<const ParaCurve*>(e))
            appendCopy(*m_elements, para);
        else if (const auto* unsym = dynamic_cast<const UnsymParaCurve*>(e))
            appendCopy(*m_elements, unsym);
    }
}
