/*
 * Keeps a point whose position is either its own or borrowed by name from another point, and moves
 * it between XML and memory. The two sources exclude each other: storing a real coordinate drops
 * the reference and setting a reference drops the coordinates, so the last call decides.
 * Attributes are read at the start tag and coordinates at the end tag. Enumeration values and time
 * stamps sit in small in-line members and move to a shared out-of-line group when they do not fit.
 * Separate flags decide what is written and copied, whatever the members hold.
 */
#include "model/PointType.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "compute/Pnt.h"
#include "core/tformat.h"
#include "model/CgPoint.h"
#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "model/ValueObject.h"
#include "model/XmlAttrRead.h"
#include "ui/CKVBaseApp.h"

namespace {
// Compared exactly in the coordinate setters, so only this very value counts as unset there.
constexpr double kUnset = -99999999.0;
// An elevation read from a coordinate text at or below this is no value.
constexpr double kNoElevationRead = -99999.0;

// An attribute value as the model keeps it. A point's name and code are
// nearly always short ASCII: measured and checked in one pass and widened
// straight into the string, not measured, checked and zero-filled apart.
// Anything else takes CString::FromUtf8, which gives the same for ASCII.
CString TextOf(const XML_Char* utf8) {
    // One byte of 0x80 or more leaves the top bit set in high for good: 0x41 | 0xC3 is 0xC3, which
    // sends the text to FromUtf8.
    std::size_t n = 0;
    unsigned char high = 0;
    for (; utf8[n]; ++n) high |= static_cast<unsigned char>(utf8[n]);
    if (high < 0x80) return CString(std::wstring(utf8, utf8 + n));
    return CString::FromUtf8(std::string_view(utf8, n));
}

// The form of the time stamps the program writes; '9' stands for a digit.
constexpr wchar_t kStampForm[] = L"9999-99-99T99:99:99";
constexpr int kStampLength = 19;
// Must equal the number of '9' places in kStampForm, because ownFormTimeStamp derives its first
// shift from it.
constexpr int kStampDigits = 14;
// Set in every packed time stamp, so that none is 0.
constexpr std::uint64_t kStampPacked = std::uint64_t{1} << 63;

// The digits of a time stamp of the program's form, a nibble each with the
// first digit highest, under kStampPacked; 0 for any other text, which is
// then kept as it is. Each digit is kept, not the time it names, so the
// text comes back exactly as it was given.
std::uint64_t PackStamp(const CString& text) {
    // The length is settled before any indexing, so the loop below stays inside the text.
    if (text.GetLength() != kStampLength) return 0;
    const wchar_t* p = text.GetString();
    std::uint64_t packed = 0;
    for (int i = 0; i < kStampLength; ++i) {
        if (kStampForm[i] != L'9') {
            if (p[i] != kStampForm[i]) return 0;
        } else {
            if (p[i] < L'0' || p[i] > L'9') return 0;
            // Each digit pushes the earlier ones up a nibble: 2, 0, 1 gives 0x2, 0x20, 0x201. The
            // separators are checked but not stored, since kStampForm supplies them again on
            // output.
            packed = (packed << 4) | static_cast<std::uint64_t>(p[i] - L'0');
        }
    }
    return packed | kStampPacked;
}

void writeAttrName(FStream& out, const wchar_t* name) {
    out.write(L" ");
    out.write(name);
    out.write(L"=\"");
}
}  // namespace

PointType::PointType() : DoubleCollection() {}

PointType::PointType(const PointType* other) : DoubleCollection() {
    // While this constructor runs the object is still a PointType, so the virtual setters called
    // here are this class's own, even when a Start or End is being built.
    if (other) copyAttributesFrom(*other);
}

PointType::~PointType() = default;

// Goes through the setters, so the packing of small values and the flag rules hold for the copy
// too. An attribute that other lacks is left as it is here; Copy clears the attributes first for
// that reason.
void PointType::copyAttributesFrom(const PointType& other) {
    if (other.hasValue_Code()) setCode(other.getCode());
    if (other.hasValue_Desc()) setDesc(other.getDesc());
    if (other.hasValue_DTMAttribute()) setDTMAttribute(other.getDTMAttribute());
    // A coordinate the other point only takes from its reference is not its
    // own and is not copied; the reference itself is.
    if (other.DoubleCollection::hasValue_Easting()) setEasting(other.DoubleCollection::getEasting());
    if (other.DoubleCollection::hasValue_Elevation()) setElevation(other.DoubleCollection::getElevation());
    if (other.hasValue_Name()) setName(other.getName());
    if (other.DoubleCollection::hasValue_Northing()) setNorthing(other.DoubleCollection::getNorthing());
    // Comes after the three coordinates on purpose: setPntRef unsets them, while a coordinate
    // setter called later would end the reference just copied.
    if (other.hasValue_PntRef()) setPntRef(other.getPntRef());
    if (other.hasValue_PointGeometry()) setPointGeometry(other.getPointGeometry());
    if (other.hasValue_Role()) setRole(other.getRole());
    if (other.hasValue_State()) setState(other.getState());
    if (other.hasValue_TimeStamp()) setTimeStamp(other.getTimeStamp());
}

// Own coordinates survive the clearing. They change only as other supplies its own, or go when
// other has a reference, since setPntRef unsets them.
void PointType::Copy(const PointType* other) {
    m_name.Empty();
    m_desc.Empty();
    m_code.Empty();
    m_rare.reset();
    // The bytes must be zeroed together with the rare group; one still holding kInRare would send
    // its getter to a value that was just discarded.
    m_state = m_pointGeometry = m_DTMAttribute = m_role = 0;
    m_stamp = 0;
    m_hasName = m_hasDesc = m_hasCode = m_hasState = m_hasPntRef = false;
    m_hasPointGeometry = m_hasDTMAttribute = m_hasTimeStamp = m_hasRole = false;
    if (other && other != this) copyAttributesFrom(*other);
}

// An empty text does not lower a flag that is already up; resetValue_Name does that. The
// description and the code follow the same rule.
void PointType::setName(const CString& name) {
    m_name = name;
    if (!name.IsEmpty()) m_hasName = true;
}

void PointType::setDesc(const CString& desc) {
    m_desc = desc;
    if (!desc.IsEmpty()) m_hasDesc = true;
}

void PointType::setCode(const CString& code) {
    m_code = code;
    if (!code.IsEmpty()) m_hasCode = true;
}

// Values from -127 to 127 stay in the byte, so 5 is stored in line and 200 goes to the rare group.
// -128 goes there as well, because that byte value is the marker the getters test.
void PointType::storeSmall(std::int8_t& inLine, int Rare::*inRare, OutOfLine<Rare>& rare, int value) {
    if (value > kInRare && value <= INT8_MAX) {
        inLine = static_cast<std::int8_t>(value);
        // The old large value is cleared, but a group is not created merely to hold a zero.
        if (rare.present()) rare.edit().*inRare = 0;
        return;
    }
    rare.edit().*inRare = value;
    inLine = kInRare;
}

void PointType::setState(int state) {
    storeSmall(m_state, &Rare::state, m_rare, state);
    m_hasState = true;
}

void PointType::setPntRef(const CString& name) {
    // An empty name needs no rare group of its own, but it must overwrite an older name if the
    // group exists. The flag goes up in both cases.
    if (!name.IsEmpty() || m_rare.present()) m_rare.edit().pntRef = name;
    m_hasPntRef = true;
    if (DoubleCollection::hasValue_Northing()) DoubleCollection::resetValue_Northing();
    if (DoubleCollection::hasValue_Easting()) DoubleCollection::resetValue_Easting();
    if (DoubleCollection::hasValue_Elevation()) DoubleCollection::resetValue_Elevation();
}

void PointType::setPointGeometry(int geometry) {
    storeSmall(m_pointGeometry, &Rare::pointGeometry, m_rare, geometry);
    m_hasPointGeometry = true;
}

void PointType::setDTMAttribute(int attribute) {
    storeSmall(m_DTMAttribute, &Rare::DTMAttribute, m_rare, attribute);
    m_hasDTMAttribute = true;
}

// A stamp in packed form is rebuilt from its digits; any other text comes from the rare group as
// it was given. The buffer has no terminator, so the string is built from a range.
CString PointType::getTimeStamp() const {
    if (m_stamp == 0) return m_rare->timeStamp;
    char bytes[kStampLength];
    ownFormTimeStamp(bytes);
    return CString(std::wstring(bytes, bytes + kStampLength));
}

int PointType::ownFormTimeStamp(char* out) const {
    if (m_stamp == 0) return 0;
    static_assert(kTimeStampLength == kStampLength);
    // kStampForm's digits from m_stamp, the first highest.
    int shift = 4 * kStampDigits;
    for (int i = 0; i < kStampLength; ++i) {
        if (kStampForm[i] != L'9') {
            out[i] = static_cast<char>(kStampForm[i]);
            continue;
        }
        shift -= 4;
        out[i] = static_cast<char>('0' + ((m_stamp >> shift) & 0xF));
    }
    return kStampLength;
}

void PointType::setTimeStamp(const CString& timeStamp) {
    if (timeStamp.IsEmpty()) return;
    m_stamp = PackStamp(timeStamp);
    if (m_stamp != 0) {
        // Only one of the two forms may hold the stamp, so a text left from an earlier call is
        // emptied once the packed form is in use.
        if (m_rare.present()) m_rare.edit().timeStamp.Empty();
    } else {
        m_rare.edit().timeStamp = timeStamp;
    }
    m_hasTimeStamp = true;
}

void PointType::setRole(int role) {
    storeSmall(m_role, &Rare::role, m_rare, role);
    m_hasRole = true;
}

// The name is looked up on each call and the point found is not remembered here, so getPnt may
// look it up three times for one position. A null result makes the coordinate getters answer
// kUnset.
CgPoint* PointType::resolvePntRef() const {
    if (!hasValue_PntRef()) return nullptr;
    return KVGetApp()->LxDoc_ResolvePntRefBase(m_rare->pntRef);
}

double PointType::getNorthing() const {
    if (DoubleCollection::hasValue_Northing()) return DoubleCollection::getNorthing();
    if (const CgPoint* ref = resolvePntRef()) return ref->getNorthing();
    return kUnset;
}

double PointType::getEasting() const {
    if (DoubleCollection::hasValue_Easting()) return DoubleCollection::getEasting();
    if (const CgPoint* ref = resolvePntRef()) return ref->getEasting();
    return kUnset;
}

double PointType::getElevation() const {
    if (DoubleCollection::hasValue_Elevation()) return DoubleCollection::getElevation();
    if (const CgPoint* ref = resolvePntRef()) return ref->getElevation();
    return kUnset;
}

// Ending the reference affects all three coordinates. After setNorthing(5.0) on a point that only
// had a reference, getEasting answers kUnset until an easting is set. Passing kUnset leaves the
// reference in force.
void PointType::setNorthing(double northing) {
    if (northing != kUnset) resetValue_PntRef();
    DoubleCollection::setNorthing(northing);
}

void PointType::setEasting(double easting) {
    if (easting != kUnset) resetValue_PntRef();
    DoubleCollection::setEasting(easting);
}

void PointType::setElevation(double elevation) {
    if (elevation != kUnset) resetValue_PntRef();
    DoubleCollection::setElevation(elevation);
}

void PointType::getPnt(Pnt& pnt) const {
    pnt.easting = getEasting();
    pnt.northing = getNorthing();
    pnt.elevation = getElevation();
}

// Only the value 1 means the stake list is being followed; with any other value every point is
// stakable here and none is staked in IsPointStaked.
int PointType::IsPointStakable(int following) const {
    if (following != 1) return 1;
    const int role = getRole();
    return (role == 2 || role == 4 || role == 6) ? 1 : 0;
}

int PointType::IsPointStaked(int following) const {
    if (following != 1) return 0;
    const int role = getRole();
    return RoleIsStaked(role) ? 1 : 0;
}

void PointType::getHUDInfo(CString& info) {
    info = getName();
    info += L"  ";
    info += getDesc();
}

void PointType::writeAttributes(FStream& out) {
    if (m_hasName) {
        writeAttrName(out, L"name");
        StringObject::streamOut(m_name, out);
        out.write(L"\"");
    }
    if (m_hasDesc) {
        writeAttrName(out, L"desc");
        StringObject::streamOut(m_desc, out);
        out.write(L"\"");
    }
    if (m_hasCode) {
        writeAttrName(out, L"code");
        StringObject::streamOut(m_code, out);
        out.write(L"\"");
    }
    if (m_hasState) {
        writeAttrName(out, L"state");
        EnumStateType::streamOut(getState(), out);
        out.write(L"\"");
    }
    if (m_hasPntRef) {
        writeAttrName(out, L"pntRef");
        StringObject::streamOut(m_rare->pntRef, out);
        out.write(L"\"");
    }
    if (m_hasPointGeometry) {
        writeAttrName(out, L"pointGeometry");
        EnumPointGeometryType::streamOut(getPointGeometry(), out);
        out.write(L"\"");
    }
    if (m_hasDTMAttribute) {
        writeAttrName(out, L"DTMAttribute");
        EnumDTMAttributeType::streamOut(getDTMAttribute(), out);
        out.write(L"\"");
    }
    if (m_hasTimeStamp) {
        writeAttrName(out, L"timeStamp");
        StringObject::streamOut(getTimeStamp(), out);
        out.write(L"\"");
    }
    if (m_hasRole) {
        writeAttrName(out, L"role");
        EnumSurveyRoleType::streamOut(getRole(), out);
        out.write(L"\"");
    }
    out.write(L">");
    toStream(out);
}

void PointType::toXml(FStream& out) { writeAttributes(out); }

void PointType::writeElement(FStream& out, const wchar_t* elementName) {
    out.write(L"<");
    out.write(elementName);
    writeAttributes(out);
    out.write(L"</");
    out.write(elementName);
    out.write(L">");
}

// The position in this table is the index used in readPointAttributes: 3 is pntRef, 8 is state.
// Reordering one without the other would put texts into the wrong members.
const wchar_t* const PointType::kPointAttributeNames[kPointAttributeCount] = {
    L"name", L"desc", L"code", L"pntRef", L"timeStamp", L"DTMAttribute", L"pointGeometry", L"role", L"state"};

void PointType::OnStartElement(const XML_Char** atts) {
    const xmlread::AttrSet found(atts, kPointAttributeNames);
    readPointAttributes(found.values());
}

void PointType::readPointAttributes(const XML_Char* const* values) {
    // The texts are converted straight into the members (as the setters
    // would store them), not copied through a temporary.
    if (values[0]) {
        m_name = TextOf(values[0]);
        if (!m_name.IsEmpty()) m_hasName = true;
    }
    if (values[1]) {
        m_desc = TextOf(values[1]);
        if (!m_desc.IsEmpty()) m_hasDesc = true;
    }
    if (values[2]) {
        m_code = TextOf(values[2]);
        if (!m_code.IsEmpty()) m_hasCode = true;
    }
    if (values[3]) setPntRef(CString::FromUtf8(values[3]));
    if (values[4]) setTimeStamp(CString::FromUtf8(values[4]));
    if (values[5]) {
        const int v = EnumDTMAttributeType::parseString(CString::FromUtf8(values[5]));
        // A negative result is taken as a word not found, so the attribute keeps its earlier value
        // and flag. Zero is a valid value and is stored.
        if (v >= 0) setDTMAttribute(v);
    }
    if (values[6]) {
        const int v = EnumPointGeometryType::parseString(CString::FromUtf8(values[6]));
        if (v >= 0) setPointGeometry(v);
    }
    if (values[7]) {
        const int v = EnumSurveyRoleType::parseString(CString::FromUtf8(values[7]));
        if (v >= 0) setRole(v);
    }
    if (values[8]) {
        const int v = EnumStateType::parseString(CString::FromUtf8(values[8]));
        if (v >= 0) setState(v);
    }
}

void PointType::OnEndElement(const wchar_t* text) {
    if (!text) return;
    double northing = 0.0, easting = 0.0, elevation = 0.0;
    // Gives the count of numbers read, or a negative value for a text with none, which the test
    // below also turns away.
    const int read = _stscanf(text, L"%lf %lf %lf", &northing, &easting, &elevation);
    // A coordinate that is not a finite number ("nan", "inf" in a damaged
    // file) is no coordinate.
    if (read < 2 || !std::isfinite(northing) || !std::isfinite(easting)) return;
    // These setters end a reference taken from the pntRef attribute, so coordinate text wins when
    // an element has both.
    setEasting(easting);
    setNorthing(northing);
    // Text "10 20 -99999" sets northing 10 and easting 20 but no elevation, since the bound itself
    // is excluded.
    if (read == 3 && std::isfinite(elevation) && elevation > kNoElevationRead) setElevation(elevation);
}

// ---- The defining points of the geometry elements.

Start::Start() {
    setType(13);
    setLoadFlag(kLoadCache);
}
// The base constructor copies attributes and coordinates but not the type or load flag, so both
// are set here again. The other three classes repeat their type likewise.
Start::Start(const Start* other) : PointType(other) {
    setType(13);
    setLoadFlag(kLoadCache);
}
Start::~Start() = default;
void Start::toXml(FStream& out) { writeElement(out, L"Start"); }

End::End() { setType(14); }
End::End(const End* other) : PointType(other) { setType(14); }
End::~End() = default;
void End::toXml(FStream& out) { writeElement(out, L"End"); }

Center::Center() { setType(15); }
Center::Center(const Center* other) : PointType(other) { setType(15); }
Center::~Center() = default;
void Center::toXml(FStream& out) { writeElement(out, L"Center"); }

POI::POI() { setType(16); }
POI::POI(const POI* other) : PointType(other) { setType(16); }
POI::~POI() = default;
void POI::toXml(FStream& out) { writeElement(out, L"PI"); }
