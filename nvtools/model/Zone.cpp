/*
 * Models a strip along a road between two stations, with its width, its cross slope or height, and
 * its cut and fill slopes, and reads, writes and copies it as LandXML. The zone's own start and
 * end values apply over its whole length, and lists of station ranges override them where a range
 * holds the station. The queries interpolate linearly between a range's two ends, after a missing
 * end has taken the other's value. Slopes in percent and vertical distances are converted into
 * each other through the width, so the slope and height queries depend on the width query.
 */
#include "model/Zone.h"

#include <iterator>

#include "model/EnumTypes.h"
#include "model/XmlAttr.h"
#include "model/XmlAttrRead.h"

namespace {
// Slack on the stations at the zone's two ends, in station units, not on the width; the width and
// cut/fill queries use it.
constexpr double kWidthTolerance = 0.0001;

// Values at or below the marker count as missing, so the marker has to lie under any real value;
// NaN fails the comparison and counts as missing too.
bool isSet(double v) { return v > kAttrUnset; }

// Change per unit of station from v0 at s0 to v1 at s1; 0 over a range of
// no length.
double rate(double v0, double v1, double s0, double s1) { return (s1 - s0) > 0.0 ? (v1 - v0) / (s1 - s0) : 0.0; }

// The two ends of a range's value, a missing end taking the other's value
// (a zone given only its start width keeps that width); 0 when neither is
// given.
void ends(double& v0, double& v1) {
    if (!isSet(v0) && !isSet(v1)) {
        v0 = v1 = 0.0;
    } else if (!isSet(v0)) {
        v0 = v1;
    } else if (!isSet(v1)) {
        v1 = v0;
    }
}

// The value at station from v0 at s0 to v1 at s1.
double along(double v0, double v1, double s0, double s1, double station) {
    // Works on the by-value parameters, so the stored attributes stay missing. It has to come
    // first, or the marker for a missing value would enter the interpolation.
    ends(v0, v1);
    // From 3.0 at station 100 to 5.0 at 200, station 150 gives 3.0 + 50 * 0.02 = 4.0. The station
    // is not clamped, so one slightly outside the range is extrapolated.
    return v0 + (station - s0) * rate(v0, v1, s0, s1);
}

// Both ends belong to the range, so two adjoining ranges both hold their common station; which one
// counts depends on whether the caller stops at the first match.
bool holds(double s0, double s1, double station) { return s0 <= station && station <= s1; }

// A vertical distance over a width as a cross slope in percent; a zero width
// carries no slope.
double percentOf(double distance, double width) { return width != 0.0 ? distance / width * 100.0 : 0.0; }

// The LandXML 1.2 schema spells the words of two enumerations otherwise than
// the model does: with blanks (and a hyphen in "road curb-gutter") where the
// model has underscores, and "vertical distance" for vertDistance. The job
// file is written in the schema's words; both spellings are read.
struct VertTypeWords {
    // A word's position is its enumeration value, so the order has to follow the enumeration.
    static constexpr const wchar_t* kWords[] = {L"null", L"slope", L"vertical distance"};
    // The schema's words are tried first, then the model's: "vertDistance" is not in this table
    // and is found by the second lookup. Negative when neither knows the word.
    static int parseString(const CString& text) {
        const int v = enum_words::parse(text, kWords, std::size(kWords));
        return v >= 0 ? v : EnumZoneVertType::parseString(text);
    }
    static void streamOut(int value, FStream& out) { enum_words::write(value, kWords, std::size(kWords), out); }
};
// Catches a value added to the enumeration without a word here; it compares the counts only, not
// the order.
static_assert(std::size(VertTypeWords::kWords) == EnumZoneVertType::m_kNumValues);

// Works as the vertical kinds do, with the schema's spelling for output and both spellings for
// input; the positions are again the enumeration values.
struct CategoryWords {
    static constexpr const wchar_t* kWords[] = {L"null",
                                                L"road surface",
                                                L"road subsurface",
                                                L"road shoulder",
                                                L"road foreSlope",
                                                L"road backSlope",
                                                L"road curb-gutter",
                                                L"bridge surface",
                                                L"bridge body",
                                                L"sidewalk",
                                                L"ground",
                                                L"ditch",
                                                L"wall",
                                                L"channel",
                                                L"bike facilities",
                                                L"obstruction offset",
                                                L"longitudinal barrier",
                                                L"sound barrier",
                                                L"bridge abutment",
                                                L"vertical pillar"};
    // A word of the schema such as "road surface" is found at once, while one with the model's
    // underscores falls through to the enumeration's own parser.
    static int parseString(const CString& text) {
        const int v = enum_words::parse(text, kWords, std::size(kWords));
        return v >= 0 ? v : EnumZoneCategoryType::parseString(text);
    }
    static void streamOut(int value, FStream& out) { enum_words::write(value, kWords, std::size(kWords), out); }
};
// As above, this guards the number of words and not their order.
static_assert(std::size(CategoryWords::kWords) == EnumZoneCategoryType::m_kNumValues);
}  // namespace

// ---- Zone

Zone::Zone(Object* parent) : Object(parent) { setLoadFlag(kLoadCache); }

// Deletes the members of the five child lists, among them the records that Copy created with new.
Zone::~Zone() {
    m_structures.DeleteAll();
    m_materials.DeleteAll();
    m_cutFills.DeleteAll();
    m_widths.DeleteAll();
    m_slopes.DeleteAll();
}

// Attributes without a value are left out, except the category. The child lists write themselves
// between the tags, so the start tag is closed before the first of them.
void Zone::toXml(FStream& out) {
    xmlattr::startTag(out, L"Zone");
    if (hasValue_Name()) xmlattr::text(out, L"name", m_name);
    if (hasValue_Desc()) xmlattr::text(out, L"desc", m_desc);
    if (hasValue_State()) xmlattr::word<EnumStateType>(out, L"state", m_state);
    // The schema requires a category; a zone without one is a road surface.
    xmlattr::word<CategoryWords>(out, L"category",
                                 hasValue_Category() ? m_category : int(EnumZoneCategoryType::road_surface));
    if (hasValue_Priority()) xmlattr::integer(out, L"priority", m_priority);
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_StartWidth()) xmlattr::real(out, L"startWidth", m_startWidth);
    if (hasValue_EndWidth()) xmlattr::real(out, L"endWidth", m_endWidth);
    if (hasValue_StartVertValue()) xmlattr::real(out, L"startVertValue", m_startVertValue);
    if (hasValue_StartVertType()) xmlattr::word<VertTypeWords>(out, L"startVertType", m_startVertType);
    if (hasValue_EndVertType()) xmlattr::word<VertTypeWords>(out, L"endVertType", m_endVertType);
    if (hasValue_EndVertValue()) xmlattr::real(out, L"endVertValue", m_endVertValue);
    out.write(L">");
    m_widths.toXml(out);
    m_slopes.toXml(out);
    m_cutFills.toXml(out);
    m_materials.toXml(out);
    m_structures.toXml(out);
    xmlattr::endTag(out, L"Zone");
}

// Each attribute is taken on its own: an absent or unreadable one leaves its member as it was and
// does not stop the others.
void Zone::OnStartElement(const XML_Char** atts) {
    CString text;
    if (xmlread::text(atts, L"name", text)) setName(text);
    if (xmlread::text(atts, L"desc", text)) setDesc(text);
    xmlread::word<EnumStateType>(atts, L"state", m_state);
    xmlread::word<CategoryWords>(atts, L"category", m_category);
    xmlread::real(atts, L"staStart", m_staStart);
    xmlread::real(atts, L"staEnd", m_staEnd);
    xmlread::real(atts, L"startWidth", m_startWidth);
    xmlread::real(atts, L"startVertValue", m_startVertValue);
    xmlread::word<VertTypeWords>(atts, L"startVertType", m_startVertType);
    xmlread::real(atts, L"endWidth", m_endWidth);
    xmlread::real(atts, L"endVertValue", m_endVertValue);
    xmlread::word<VertTypeWords>(atts, L"endVertType", m_endVertType);
    xmlread::integer(atts, L"priority", m_priority);
    // Comes after the attributes because the segment is named after the zone; the second test
    // keeps an existing segment from being created again.
    if (loadNDC() && !isLoadedNDC()) CreateNDCSegment(m_name);
}

// The zone's own width is the starting point and the width ranges override it. The result is 0
// outside the zone and also where neither end has a width.
double Zone::getWidthAtSta(StaInternal at) const {
    const double station = at.value;
    // A zone starting at 100 still answers for 99.99995, so a station that is off by rounding does
    // not lose its width.
    if (station < m_staStart - kWidthTolerance || station > m_staEnd + kWidthTolerance) return 0.0;
    double width = along(m_startWidth, m_endWidth, m_staStart, m_staEnd, station);
    for (POSITION pos = m_widths.GetHeadPosition(); pos;) {
        const ZoneWidth* w = m_widths.GetNext(pos);
        // The ranges are tested without the slack, so just outside the zone's ends the zone's own
        // width is used.
        if (!w || !holds(w->getStaStart(), w->getStaEnd(), station)) continue;
        // The loop goes on after a match, so where ranges overlap or meet, the last one in the
        // list decides.
        width = along(w->getStartWidth(), w->getEndWidth(), w->getStaStart(), w->getStaEnd(), station);
    }
    return width;
}

// Returns 1 and fills both slopes from the first range that holds the station, without
// interpolating. On 0 the outputs are untouched, so the caller has to check the result before
// using them.
int Zone::getCutFillAtSta(StaInternal at, double& cutSlope, double& fillSlope) const {
    const double station = at.value;
    if (station < m_staStart - kWidthTolerance || station > m_staEnd + kWidthTolerance) return 0;
    for (POSITION pos = m_cutFills.GetHeadPosition(); pos;) {
        const ZoneCutFill* c = m_cutFills.GetNext(pos);
        if (!c || !holds(c->getStaStart(), c->getStaEnd(), station)) continue;
        cutSlope = c->getCutSlope();
        fillSlope = c->getFillSlope();
        return 1;
    }
    return 0;
}

// The cross slope in percent at a station. The first slope range that holds the station decides;
// without one the zone's own start and end values are used. The stations are compared exactly
// here, without the slack of the width query.
double Zone::getSlopeAtSta(StaInternal at) const {
    const double station = at.value;
    if (station < m_staStart || station > m_staEnd) return 0.0;
    // The width at the station itself, with the width ranges already applied; both branches below
    // convert with it.
    const double width = getWidthAtSta(at);
    for (POSITION pos = m_slopes.GetHeadPosition(); pos;) {
        ZoneSlope* r = m_slopes.GetNext(pos);
        if (!r || !holds(r->getStaStart(), r->getStaEnd(), station)) continue;
        // Fills missing kinds in the record itself, so even this const query can change what is
        // later written for it. It has to run before the kinds are read below.
        r->CompleteTypes();
        double v0 = r->getStartVertValue();
        double v1 = r->getEndVertValue();
        int t0 = r->getStartVertType();
        int t1 = r->getEndVertType();
        if (!isSet(v1)) t1 = t0;  // a missing end repeats the start, kind and all
        if (!isSet(v0)) t0 = t1;
        // The kinds are settled before this call, because afterwards both values are set and a
        // missing end can no longer be told apart.
        ends(v0, v1);
        // Both ends are brought to percent before interpolating, so mixed kinds work: a distance
        // of 0.1 over a width of 5 is 2 percent, and with 4 percent at the end the middle gives 3.
        const double s0 = t0 == EnumZoneVertType::slope ? v0 : percentOf(v0, width);
        const double s1 = t1 == EnumZoneVertType::slope ? v1 : percentOf(v1, width);
        return s0 + (station - r->getStaStart()) * rate(s0, s1, r->getStaStart(), r->getStaEnd());
    }
    double v0 = m_startVertValue;
    double v1 = m_endVertValue;
    int t0 = m_startVertType;
    int t1 = m_endVertType;
    if (!isSet(v1)) t1 = t0;
    if (!isSet(v0)) t0 = t1;
    ends(v0, v1);
    // The zone's own values go the other way, to heights first. With a width of 4, slopes of 2 and
    // 4 percent become 0.08 and 0.16; halfway the height is 0.12, which the last line turns back
    // into 3 percent.
    const double h0 = t0 == EnumZoneVertType::slope ? width * v0 / 100.0 : v0;
    const double h1 = t1 == EnumZoneVertType::slope ? width * v1 / 100.0 : v1;
    const double h = h0 + (station - m_staStart) * rate(h0, h1, m_staStart, m_staEnd);
    // Without a width there is nothing to divide by, and the slope counts as 0.
    if (width <= 0.0 || h == 0.0) return 0.0;
    return h / width * 100.0;
}

// Gives the value in the kind of the zone's start value and reports that kind in type; slope
// ranges of another kind are converted to it. Outside the zone it returns 0 and leaves type alone,
// so the caller should set it beforehand.
double Zone::getVertValueAtSta(StaInternal at, int& type) const {
    const double station = at.value;
    if (station < m_staStart || station > m_staEnd) return 0.0;
    type = m_startVertType;
    double value = along(m_startVertValue, m_endVertValue, m_staStart, m_staEnd, station);
    for (POSITION pos = m_slopes.GetHeadPosition(); pos;) {
        const ZoneSlope* r = m_slopes.GetNext(pos);
        if (!r || !holds(r->getStaStart(), r->getStaEnd(), station)) continue;
        // The widths at the range's two ends, not at the station: each end value is converted with
        // the width that applies where it stands.
        const double w0 = getWidthAtSta(StaInternal(r->getStaStart()));
        const double w1 = getWidthAtSta(StaInternal(r->getStaEnd()));
        double v0 = r->getStartVertValue();
        double v1 = r->getEndVertValue();
        int t0 = r->getStartVertType();
        int t1 = r->getEndVertType();
        if (!isSet(v1)) t1 = t0;
        if (!isSet(v0)) t0 = t1;
        // Has to follow the two kind lines above, which still need to see which value is missing.
        ends(v0, v1);
        // A range's distance of 0.1 at a width of 5 becomes 2 percent, and in the other branch 2
        // percent becomes 0.1. When the zone has no kind, neither branch applies and the range's
        // numbers are kept as they are.
        if (type == EnumZoneVertType::slope) {
            if (t0 == EnumZoneVertType::vertDistance) v0 = percentOf(v0, w0);
            if (t1 == EnumZoneVertType::vertDistance) v1 = percentOf(v1, w1);
        } else if (type == EnumZoneVertType::vertDistance) {
            if (t0 == EnumZoneVertType::slope) v0 = v0 / 100.0 * w0;
            if (t1 == EnumZoneVertType::slope) v1 = v1 / 100.0 * w1;
        }
        // No return here: unlike in the slope query, the last range that holds the station wins.
        value = v0 + (station - r->getStaStart()) * rate(v0, v1, r->getStaStart(), r->getStaEnd());
    }
    return value;
}

double Zone::getVertDistanceAtSta(StaInternal at) const {
    // Stays 0 when the station lies outside the zone, so the value 0 is then returned without a
    // conversion.
    int type = 0;
    const double value = getVertValueAtSta(at, type);
    // A slope of 2 percent over a width of 5 is a distance of 0.1.
    if (type == EnumZoneVertType::slope) return getWidthAtSta(at) * value / 100.0;
    return value;
}

// Merges rather than assigns: an attribute the other zone lacks keeps its present value here, and
// an empty list there does not clear the one here. Of the child lists, widths, slopes and cut/fill
// ranges are carried over.
void Zone::Copy(const Zone* other) {
    // Copying a zone onto itself has to stop here, since clearing a list below would also empty
    // its source.
    if (!other || other == this) return;
    if (other->hasValue_Category()) setCategory(other->getCategory());
    if (other->hasValue_Desc()) setDesc(other->getDesc());
    if (other->hasValue_EndVertType()) setEndVertType(other->getEndVertType());
    if (other->hasValue_EndVertValue()) setEndVertValue(other->getEndVertValue());
    if (other->hasValue_EndWidth()) setEndWidth(other->getEndWidth());
    if (other->hasValue_Name()) setName(other->getName());
    if (other->hasValue_Priority()) setPriority(other->getPriority());
    if (other->hasValue_StaEnd()) setStaEnd(other->getStaEnd());
    if (other->hasValue_StartVertType()) setStartVertType(other->getStartVertType());
    if (other->hasValue_StartVertValue()) setStartVertValue(other->getStartVertValue());
    if (other->hasValue_StartWidth()) setStartWidth(other->getStartWidth());
    if (other->hasValue_StaStart()) setStaStart(other->getStaStart());
    if (other->hasValue_State()) setState(other->getState());
    if (!other->zonewidth().IsEmpty()) {
        // CopyFrom appends, so the old ranges are deleted first; otherwise they would stay in
        // front of the copied ones.
        m_widths.DeleteAll();
        m_widths.CopyFrom(other->zonewidth());
    }
    if (!other->zoneslope().IsEmpty()) {
        m_slopes.DeleteAll();
        m_slopes.CopyFrom(other->zoneslope());
    }
    if (!other->zonecutfill().IsEmpty()) {
        m_cutFills.DeleteAll();
        m_cutFills.CopyFrom(other->zonecutfill());
    }
}

// ---- Copying the zone lists: new members in source order.

void ZoneCollection::CopyFrom(const ZoneCollection& source) {
    // Appending a list to itself would add a new member for each one visited, and the walk would
    // not reach an end.
    if (&source == this) return;
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        const Zone* member = source.GetNext(pos);
        if (!member) continue;
        // The copies get this collection's parent, not the parent of the zone they come from.
        Zone* copy = new Zone(getParent());
        copy->Copy(member);
        AddTail(copy);
    }
}

namespace {
// Serves the three range lists. It appends deep copies in source order, skips null members and
// creates each record without a parent. The self test is needed for the same reason as in the zone
// list.
template <class RECORD, class LIST>
void appendCopies(LIST& target, const LIST& source) {
    if (&source == &target) return;
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        const RECORD* member = source.GetNext(pos);
        if (!member) continue;
        RECORD* copy = new RECORD(nullptr);
        copy->Copy(member);
        target.AddTail(copy);
    }
}
}  // namespace

void ZoneWidthCollection::CopyFrom(const ZoneWidthCollection& source) { appendCopies<ZoneWidth>(*this, source); }
void ZoneSlopeCollection::CopyFrom(const ZoneSlopeCollection& source) { appendCopies<ZoneSlope>(*this, source); }
void ZoneCutFillCollection::CopyFrom(const ZoneCutFillCollection& source) {
    appendCopies<ZoneCutFill>(*this, source);
}

// ---- Records

ZoneWidth::ZoneWidth(Object* parent) : Object(parent) { setLoadFlag(kLoadCache); }
ZoneWidth::~ZoneWidth() = default;

void ZoneWidth::toXml(FStream& out) {
    xmlattr::startTag(out, L"ZoneWidth");
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_StartWidth()) xmlattr::real(out, L"startWidth", m_startWidth);
    if (hasValue_EndWidth()) xmlattr::real(out, L"endWidth", m_endWidth);
    out.write(L">");
    xmlattr::endTag(out, L"ZoneWidth");
}

// Missing stations or widths stay unset, and the zone's queries fill in a missing width from the
// other end.
void ZoneWidth::OnStartElement(const XML_Char** atts) {
    xmlread::real(atts, L"staStart", m_staStart);
    xmlread::real(atts, L"staEnd", m_staEnd);
    xmlread::real(atts, L"startWidth", m_startWidth);
    xmlread::real(atts, L"endWidth", m_endWidth);
}

// Takes over only what the other record has; on a freshly created record, as the list copy uses
// it, missing values therefore stay missing.
void ZoneWidth::Copy(const ZoneWidth* other) {
    if (!other) return;
    if (other->hasValue_StaStart()) setStaStart(other->getStaStart());
    if (other->hasValue_StaEnd()) setStaEnd(other->getStaEnd());
    if (other->hasValue_StartWidth()) setStartWidth(other->getStartWidth());
    if (other->hasValue_EndWidth()) setEndWidth(other->getEndWidth());
}

ZoneCutFill::ZoneCutFill(Object* parent) : Object(parent) { setLoadFlag(kLoadCache); }
ZoneCutFill::~ZoneCutFill() = default;

void ZoneCutFill::toXml(FStream& out) {
    xmlattr::startTag(out, L"ZoneCutFill");
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_CutSlope()) xmlattr::real(out, L"cutSlope", m_cutSlope);
    if (hasValue_FillSlope()) xmlattr::real(out, L"fillSlope", m_fillSlope);
    out.write(L">");
    xmlattr::endTag(out, L"ZoneCutFill");
}

// The two slopes are kept as read; nothing is derived from one for the other.
void ZoneCutFill::OnStartElement(const XML_Char** atts) {
    xmlread::real(atts, L"staStart", m_staStart);
    xmlread::real(atts, L"staEnd", m_staEnd);
    xmlread::real(atts, L"cutSlope", m_cutSlope);
    xmlread::real(atts, L"fillSlope", m_fillSlope);
}

// Follows the same merging rule as the width record.
void ZoneCutFill::Copy(const ZoneCutFill* other) {
    if (!other) return;
    if (other->hasValue_StaStart()) setStaStart(other->getStaStart());
    if (other->hasValue_StaEnd()) setStaEnd(other->getStaEnd());
    if (other->hasValue_CutSlope()) setCutSlope(other->getCutSlope());
    if (other->hasValue_FillSlope()) setFillSlope(other->getFillSlope());
}

ZoneSlope::ZoneSlope(Object* parent) : Object(parent) { setLoadFlag(kLoadCache); }
ZoneSlope::~ZoneSlope() = default;

void ZoneSlope::toXml(FStream& out) {
    // A record without its stations applies nowhere, and the schema has no
    // place for one.
    if (!hasValue_StaStart() || !hasValue_StaEnd()) return;
    xmlattr::startTag(out, L"ZoneSlope");
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_StartVertValue()) xmlattr::real(out, L"startVertValue", m_startVertValue);
    if (hasValue_EndVertValue()) xmlattr::real(out, L"endVertValue", m_endVertValue);
    if (hasValue_ParabolicStartStation()) xmlattr::real(out, L"parabolicStartStation", m_parabolicStartStation);
    if (hasValue_ParabolicEndStation()) xmlattr::real(out, L"parabolicEndStation", m_parabolicEndStation);
    if (hasValue_StartVertType()) xmlattr::word<VertTypeWords>(out, L"startVertType", m_startVertType);
    if (hasValue_EndVertType()) xmlattr::word<VertTypeWords>(out, L"endVertType", m_endVertType);
    out.write(L">");
    xmlattr::endTag(out, L"ZoneSlope");
}

// The kinds are stored as found, so a record may hold a value without a kind until CompleteTypes
// is called.
void ZoneSlope::OnStartElement(const XML_Char** atts) {
    xmlread::real(atts, L"staStart", m_staStart);
    xmlread::real(atts, L"staEnd", m_staEnd);
    xmlread::real(atts, L"startVertValue", m_startVertValue);
    xmlread::real(atts, L"parabolicStartStation", m_parabolicStartStation);
    xmlread::real(atts, L"parabolicEndStation", m_parabolicEndStation);
    xmlread::real(atts, L"endVertValue", m_endVertValue);
    xmlread::word<VertTypeWords>(atts, L"startVertType", m_startVertType);
    xmlread::word<VertTypeWords>(atts, L"endVertType", m_endVertType);
}

// Gives a record without a start kind the kind of its end, or slope for both when neither is
// given. A start kind that is present ends the call at once, even if the end has none. Calling it
// again changes nothing.
void ZoneSlope::CompleteTypes() {
    if (m_startVertType != EnumZoneVertType::null) return;
    if (m_endVertType != EnumZoneVertType::null) {
        m_startVertType = m_endVertType;
    } else {
        m_startVertType = EnumZoneVertType::slope;
        m_endVertType = EnumZoneVertType::slope;
    }
}

// Copies the kinds along with the values but does not complete them, so a missing kind is still
// missing in the copy.
void ZoneSlope::Copy(const ZoneSlope* other) {
    if (!other) return;
    if (other->hasValue_StaStart()) setStaStart(other->getStaStart());
    if (other->hasValue_StaEnd()) setStaEnd(other->getStaEnd());
    if (other->hasValue_StartVertValue()) setStartVertValue(other->getStartVertValue());
    if (other->hasValue_StartVertType()) setStartVertType(other->getStartVertType());
    if (other->hasValue_EndVertValue()) setEndVertValue(other->getEndVertValue());
    if (other->hasValue_EndVertType()) setEndVertType(other->getEndVertType());
    if (other->hasValue_ParabolicStartStation()) setParabolicStartStation(other->getParabolicStartStation());
    if (other->hasValue_ParabolicEndStation()) setParabolicEndStation(other->getParabolicEndStation());
}

ZoneHinge::ZoneHinge(Object* parent) : Object(parent) { setLoadFlag(kLoadCache); }
ZoneHinge::~ZoneHinge() = default;

void ZoneHinge::toXml(FStream& out) {
    xmlattr::startTag(out, L"ZoneHinge");
    if (hasValue_StaStart()) xmlattr::real(out, L"staStart", m_staStart);
    if (hasValue_StaEnd()) xmlattr::real(out, L"staEnd", m_staEnd);
    if (hasValue_HingeType()) xmlattr::word<EnumZoneHingeType>(out, L"hingeType", m_hingeType);
    // 0 stands for no reference, so a reference of 0 that was read is not written back.
    if (m_zonePriorityRef != 0) xmlattr::integer(out, L"zonePriorityRef", m_zonePriorityRef);
    out.write(L">");
    xmlattr::endTag(out, L"ZoneHinge");
}

void ZoneHinge::OnStartElement(const XML_Char** atts) {
    xmlread::real(atts, L"staStart", m_staStart);
    xmlread::real(atts, L"staEnd", m_staEnd);
    xmlread::word<EnumZoneHingeType>(atts, L"hingeType", m_hingeType);
    xmlread::integer(atts, L"zonePriorityRef", m_zonePriorityRef);
}

// Unlike the other records here, it sets no load flag of its own.
ZoneMaterial::ZoneMaterial(Object* parent) : Object(parent) {}
ZoneMaterial::~ZoneMaterial() = default;

// The model's material numbers have no counterpart among the LandXML
// schema's material words, and a number would make the file invalid: a
// material is not written (nor read).
void ZoneMaterial::toXml(FStream&) {}
