/*
 * Reads, writes and copies a vertical alignment and the elements along it, each with a station and
 * an elevation kept in the northing and elevation slots of a coordinate triple. An element takes
 * its attributes at the start tag and its number pair at the end tag, where readStationElevation
 * stores both numbers or neither. ProfAlign holds the elements in a collection, writes them
 * between its own tags, and copies them by building new elements of the same class. GetStation and
 * GetElev read the slots back after one shared type check.
 */
#include "model/ProfAlign.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "core/tformat.h"
#include "model/EnumTypes.h"
#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"

// The blank is written only between two values, so a lone elevation gets no leading blank.
void writeStationElevation(FStream& out, const DoubleCollection& e) {
    if (e.hasValue_Northing()) DoubleObject::streamOut(e.getNorthing(), out);
    if (e.hasValue_Elevation()) {
        if (e.hasValue_Northing()) out.write(L" ");
        DoubleObject::streamOut(e.getElevation(), out);
    }
}

// Parses both numbers into v before touching e, so a false result leaves the element exactly as it
// was.
bool readStationElevation(DoubleCollection& e, const wchar_t* text) {
    if (!text) return false;
    // Two finite numbers and nothing else: "100 105 m" or "100,5 105" is
    // no station and elevation, and a half-read text would put the PVI
    // somewhere the file does not.
    double v[2] = {};
    const wchar_t* p = text;
    for (double& value : v) {
        while (std::iswspace(*p)) ++p;
        // Catches a text that ends too early, such as "100 " on the second round.
        if (*p == 0) return false;
        wchar_t* end = nullptr;
        value = std::wcstod(p, &end);
        // The number must fill its whole token: in "100,5 105" parsing stops at the comma, which
        // is neither the end nor white space. A number too large for a double comes back infinite
        // and is refused too.
        if (end == p || !std::isfinite(value) || (*end != 0 && !std::iswspace(*end))) return false;
        p = end;
    }
    while (std::iswspace(*p)) ++p;
    if (*p != 0) return false;
    e.setNorthing(v[0]);
    e.setElevation(v[1]);
    return true;
}

namespace {

// Needs only a setDesc in E, so the element classes share it without a common interface. Without a
// desc to read, the setter is not called and the old description stays.
template <class E>
void readDesc(E& e, const XML_Char** atts) {
    CString text;
    if (xmlread::text(atts, L"desc", text)) e.setDesc(text);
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

void PVI::OnStartElement(const XML_Char** atts) { readDesc(*this, atts); }
void PVI::OnEndElement(const wchar_t* text) { readStationElevation(*this, text); }

// A null other changes nothing. The description is replaced only if other has one, while station
// and elevation are passed on without asking for their flags.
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

void ParaCurve::OnStartElement(const XML_Char** atts) {
    readDesc(*this, atts);
    double value = 0.0;
    // The setter runs only after a successful read, so a length that is absent or does not read
    // leaves the member and its flag alone.
    if (xmlread::real(atts, L"length", value)) setLength(value);
}
void ParaCurve::OnEndElement(const wchar_t* text) { readStationElevation(*this, text); }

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

void UnsymParaCurve::OnStartElement(const XML_Char** atts) {
    readDesc(*this, atts);
    // Shared by both reads, but passed on only when its own read succeeded, so a lengthIn cannot
    // end up as the lengthOut.
    double value = 0.0;
    if (xmlread::real(atts, L"lengthIn", value)) setLengthIn(value);
    if (xmlread::real(atts, L"lengthOut", value)) setLengthOut(value);
}
void UnsymParaCurve::OnEndElement(const wchar_t* text) { readStationElevation(*this, text); }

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

// Releases the elements before the features explicitly, so this order does not depend on how the
// members are declared.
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

void ProfAlign::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlread::text(atts, L"name", text)) setName(text);
    if (xmlread::text(atts, L"desc", text)) setDesc(text);
    int state = 0;
    if (xmlread::word<EnumStateType>(atts, L"state", state) && state > 0) setState(state);
    // Must follow the reading of the name, which the segment is created with. The test for key 0
    // keeps an object that already has a key from getting a second segment.
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(m_name.value);
}

// The element's own text is ignored; stations and elevations arrive through the elements inside
// it.
void ProfAlign::OnEndElement(const wchar_t*) {}

namespace {
// The vertical elements (PVI 40, ParaCurve 41, UnsymParaCurve 42, CircCurve
// 43) all keep station and elevation in their coordinate triple.
const DoubleCollection* verticalElement(const Object* element) {
    if (!element) return nullptr;
    const LandXMLElemType type = element->getType();
    // The cast alone would not do: a Start point, type 13, is also a DoubleCollection, and its
    // northing would pass for a station. The cast then covers an object whose type code does not
    // match its class.
    if (type < 40 || type > 43) return nullptr;
    return dynamic_cast<const DoubleCollection*>(element);
}
}  // namespace

// The station lies in the northing slot. Null, or an object that is not a vertical element, gives
// kAttrUnset.
double ProfAlign::GetStation(const Object* element) const {
    const DoubleCollection* e = verticalElement(element);
    return e ? e->getNorthing() : kAttrUnset;
}

double ProfAlign::GetElev(const Object* element) const {
    const DoubleCollection* e = verticalElement(element);
    return e ? e->getElevation() : kAttrUnset;
}

// The start belongs to the range and the end does not, so adjoining ranges never share a station:
// with start 100 and length 50, 100 is inside and 150 is not. A length of zero contains nothing.
int ProfAlign::IsInRange(double station, double start, double length) const {
    return (start <= station && station < start + length) ? 1 : 0;
}

namespace {
template <class E>
void appendCopy(PVIElementCollection& target, const E* source) {
    // The copy's parent is the target collection, not the source's parent. The pointer is handed
    // over with AddTail and not kept here.
    E* copy = new E(&target);
    copy->Copy(source);
    target.AddTail(copy);
}
}  // namespace

void ProfAlign::Copy(const ProfAlign* other) {
    // Copying onto itself must stop here, because DeleteAll below would empty the very list that
    // is about to be read.
    if (!other || other == this) return;
    // Attributes that other lacks keep their present values, whereas the element list is replaced
    // as a whole.
    if (other->hasValue_Desc()) setDesc(other->getDesc());
    if (other->hasValue_Name()) setName(other->getName());
    if (other->hasValue_State()) setState(other->getState());
    m_elements->DeleteAll();
    const PVIElementCollection& source = other->PVIElements();
    // GetNext moves pos on before the element is looked at, so skipping a null entry still
    // advances the loop.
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
