/*
 * Holds a straight line's attributes and points, and derives length and direction from the points
 * when the attributes are not set. The flag beside each value separates a set attribute from a
 * stored number, and toXml writes flagged values only. Both copying paths run lowInit before
 * lowCopy, since lowCopy skips attributes without a value and would otherwise leave old ones
 * standing.
 */
#include "model/Line.h"

#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "core/tformat.h"
#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "model/LXFeature.h"
#include "model/PointType.h"
#include "model/XmlAttr.h"

namespace {
constexpr LandXMLElemType kLineType = 19;
constexpr const wchar_t* kElement = L"Line";
// dist's mode of a design length: the grid distance, as the file gives it
// and as the road's stations count it, whatever the job's scale factor.
constexpr int kGridDistance = 0;

// Succeeds when the text begins with a number: "12.5 m" gives 12.5, while empty text fails and
// leaves value alone.
bool ReadNumber(const CString& text, double& value) { return _stscanf(text, L"%lf", &value) == 1; }
}  // namespace

Line::Line(Object* parent) : CoordGeomType() {
    lowInit();
    setParent(parent);
    setNDCkey(0);
}

Line::Line(const Line* other) : CoordGeomType() {
    lowInit();
    if (!other) return;
    lowCopy(*other);
    setNDCkey(0);
    setParent(other->getParent());
}

Line::~Line() { m_features.DeleteAll(); }

// Resets attributes and features but leaves the points, which lowCopy then reuses, creates or
// deletes to match the source.
void Line::lowInit() {
    setType(kLineType);
    m_desc = {};
    m_name = {};
    m_OID = {};
    m_state = {};
    m_length = {0.0, false};
    m_staStart = {kAttrUnset, false};
    m_dir = {kAttrUnset, false};
    m_features.DeleteAll();
}

void Line::lowCopy(const Line& other) {
    if (other.hasValue_Desc()) setDesc(other.getDesc());
    if (other.hasValue_Name()) setName(other.getName());
    if (other.hasValue_Dir()) setDir(other.getDir());
    if (other.hasValue_StaStart()) setStaStart(other.getStaStart());
    if (other.hasValue_State()) setState(other.getState());
    if (other.hasValue_Length()) setLength(other.getLength());

    if (const Start* from = other.getStart()) {
        if (!getStart()) setStart(new Start());
        getStart()->Copy(from);
    } else if (getStart()) {
        // The pointer must be cleared after the delete, because the base class deletes the points
        // it still holds.
        delete getStart();
        setStart(nullptr);
    }
    if (const End* from = other.getEnd()) {
        if (!getEnd()) setEnd(new End());
        getEnd()->Copy(from);
    } else if (getEnd()) {
        delete getEnd();
        setEnd(nullptr);
    }
}

void Line::Copy(const Line* other) {
    // Copying a line onto itself has to stop here, since lowInit would wipe the source before
    // lowCopy reads it.
    if (!other || other == this) return;
    lowInit();
    lowCopy(*other);
    setNDCkey(0);
    setParent(other->getParent());
}

void Line::Init() {
    // The line owns its points: release any it held before.
    delete getStart();
    setStart(new Start());
    delete getEnd();
    setEnd(new End());
}

bool Line::pointRecords(Pnt& start, Pnt& end) const {
    if (!getStart() || !getEnd()) return false;
    start.key = 0;
    end.key = 0;
    getStart()->getPnt(start);
    getEnd()->getPnt(end);
    return true;
}

// The derived length is stored without its flag, so each call measures again. With the start at
// the origin and the end 10 east it gives 10; move the end to 20 north and it gives 20.
double Line::getLength() const {
    if (m_length.has) return m_length.value;
    Pnt start, end;
    if (pointRecords(start, end) && cogoCalc_samePnts(&start, &end) == 0)
        m_length.value = dist(&start, &end, kGridDistance);
    return m_length.value;
}

// Unlike the length, a derived direction raises its flag and then stays. An end 10 east of the
// start gives 90, and moving it to due north still returns 90 until resetValue_Dir, Validate,
// setDir or UpdateLengthAndDir changes that.
double Line::getDir() const {
    if (m_dir.has) return m_dir.value;
    Pnt start, end;
    if (pointRecords(start, end) && cogoCalc_samePnts(&start, &end) == 0) m_dir.set(azm(&start, &end));
    return m_dir.value;
}

void Line::UpdateLengthAndDir() {
    // Only a negative comparison stops the update, so coinciding points pass here, whereas the
    // getters go on only when the result is 0.
    Pnt start, end;
    // Points without plan coordinates would give a meaningless length.
    if (!pointRecords(start, end) || cogoCalc_samePnts(&start, &end) < 0) return;
    m_length.value = dist(&start, &end, kGridDistance);
    m_dir.value = azm(&start, &end);
}

void Line::Validate() {
    if (!getStart() || !getEnd()) return;
    // Built from plan coordinates alone, with the elevation left unset, as the azimuth needs just
    // easting and northing.
    const Pnt start(getStart()->getEasting(), getStart()->getNorthing(), UNSET_VALUE);
    const Pnt end(getEnd()->getEasting(), getEnd()->getNorthing(), UNSET_VALUE);
    if (cogoCalc_samePnts(&start, &end) < 0) return;
    setDir(azm(&start, &end));
}

// An attribute that is missing or does not parse leaves its field and flag as they were.
void Line::OnStartElement(const XML_Char** atts) {
    CString text;
    double value = 0.0;
    if (xmlGetAttr(text, L"OID", atts)) setOID(text);
    if (xmlGetAttr(text, L"name", atts)) setName(text);
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    if (xmlGetAttr(text, L"length", atts) && ReadNumber(text, value)) setLength(value);
    if (xmlGetAttr(text, L"dir", atts) && ReadNumber(text, value)) setDir(value);
    if (xmlGetAttr(text, L"staStart", atts) && ReadNumber(text, value)) setStaStart(value);
    if (xmlGetAttr(text, L"state", atts)) {
        const int state = EnumStateType::parseString(text);
        // A negative result means the word is no known state, so it must not be stored.
        if (state >= 0) setState(state);
    }
    if (loadNDC() && !isLoadedNDC()) CreateNDCSegment(L"");
}

// Reads the fields rather than the getters, so writing derives nothing: a length that was only
// measured is left out, while a direction getDir has already derived is written.
void Line::toXml(FStream& out) {
    xmlattr::startTag(out, kElement);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_dir.has) xmlattr::real(out, L"dir", m_dir.value);
    if (m_length.has) xmlattr::real(out, L"length", m_length.value);
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    if (m_staStart.has) xmlattr::real(out, L"staStart", m_staStart.value);
    if (m_state.has) xmlattr::word<EnumStateType>(out, L"state", m_state.value);
    if (m_OID.has) xmlattr::text(out, L"oID", m_OID.value);
    out.write(L">");
    if (getStart()) getStart()->toXml(out);
    if (getEnd()) getEnd()->toXml(out);
    m_features.toXml(out);
    xmlattr::endTag(out, kElement);
}
