/*
 * Holds a circular arc as attributes plus start, centre, PI and end points, and keeps its memory,
 * copying, XML form and position queries in order. Solving goes through CalcCurv, which learns its
 * given quantities from m_calcMethod; solveWith switches that method for one run. Position queries
 * first load the arc into the stationing module, which keeps it between calls, so setUpStationing
 * must come directly before the stacalc call that relies on it. The points belong to the curve, so
 * any code that replaces them must release the old ones first.
 */
#include "model/Curve.h"

#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_arc.h"
#include "compute/cogo_intersect.h"
#include "compute/stacalc.h"
#include "core/tformat.h"
#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "model/LXFeature.h"
#include "model/PointType.h"
#include "model/XmlAttr.h"
#include "ui/SegmentPnt.h"

namespace {
constexpr LandXMLElemType kCurveType = 18;
constexpr const wchar_t* kElement = L"Curve";
constexpr int kGroundDistance = 1;
// A point this far beyond the arc's end still counts as on it.
constexpr double kEndTolerance = 0.001;

// Succeeds when the text begins with a number; what follows is ignored, so "12.5 m" reads as 12.5.
// On failure value keeps its old content.
bool ReadNumber(const CString& text, double& value) { return _stscanf(text, L"%lf", &value) == 1; }

template <class T>
void CopyFlagged(Flagged<T>& to, const Flagged<T>& from) {
    // An unset source leaves the target alone rather than clearing it, so the target must be
    // cleared beforehand, as Copy does through lowInit.
    if (from.has) to.set(from.value);
}

// A new point of other's kind carrying its attributes, at other's position.
template <class P>
P* CopyPoint(const P* other) {
    if (!other) return nullptr;
    P* point = new P(other);
    point->setNorthing(other->getNorthing());
    point->setEasting(other->getEasting());
    return point;
}

SegmentPnt* Node(const PointType& point, std::int16_t type) {
    auto* node = new SegmentPnt();
    node->pnt.easting = point.getEasting();
    node->pnt.northing = point.getNorthing();
    node->pnt.elevation = point.getElevation();
    node->type = type;
    return node;
}
}  // namespace

Curve::Curve(Object* parent) : CoordGeomType() {
    lowInit();
    setParent(parent);
    m_calcMethod = kCalcRadiusLength;
}

// Delegating first gives null pointers and cleared flags, which Copy needs because it begins by
// deleting the points held. A null other yields an empty curve without a parent.
Curve::Curve(const Curve* other) : Curve(other ? other->getParent() : nullptr) { Copy(other); }

Curve::~Curve() {
    delete m_center;
    delete m_pi;
    delete m_feature;
}

// Overwrites the pointers without deleting anything, so points and feature must be released before
// this is called on a curve that holds some. The calc method is left to the caller.
void Curve::lowInit() {
    setType(kCurveType);
    setStart(nullptr);
    setEnd(nullptr);
    m_center = nullptr;
    m_pi = nullptr;
    m_feature = nullptr;
    m_rot = {};
    m_desc = {};
    m_name = {};
    m_OID = {};
    m_state = {};
    m_crvType = {};
    m_length = {};
    m_chord = {};
    m_delta = {};
    m_dirEnd = {};
    m_dirStart = {};
    m_external = {};
    m_midOrd = {};
    m_radius = {};
    m_staStart = {};
    m_tangent = {};
    m_degreeArc = 0.0;
    m_degreeChord = 0.0;
    m_dirChord = 0.0;
}

// Each pointer is nulled after its delete, so a second call or the destructor does not delete the
// same point again. The feature is not touched.
void Curve::releasePoints() {
    delete getStart();
    setStart(nullptr);
    delete getEnd();
    setEnd(nullptr);
    delete m_center;
    m_center = nullptr;
    delete m_pi;
    m_pi = nullptr;
}

void Curve::Copy(const Curve* other) {
    // Copying a curve onto itself must stop here: the next step would delete the very points to be
    // copied.
    if (!other || other == this) return;
    releasePoints();
    // releasePoints leaves the feature, so it goes here; lowInit then clears the pointer that
    // would otherwise dangle.
    delete m_feature;
    lowInit();

    m_calcMethod = other->m_calcMethod;
    m_degreeArc = other->m_degreeArc;
    m_degreeChord = other->m_degreeChord;
    m_dirChord = other->m_dirChord;
    CopyFlagged(m_name, other->m_name);
    CopyFlagged(m_chord, other->m_chord);
    CopyFlagged(m_crvType, other->m_crvType);
    CopyFlagged(m_delta, other->m_delta);
    CopyFlagged(m_desc, other->m_desc);
    CopyFlagged(m_dirEnd, other->m_dirEnd);
    CopyFlagged(m_dirStart, other->m_dirStart);
    CopyFlagged(m_external, other->m_external);
    CopyFlagged(m_length, other->m_length);
    CopyFlagged(m_midOrd, other->m_midOrd);
    CopyFlagged(m_radius, other->m_radius);
    CopyFlagged(m_rot, other->m_rot);
    CopyFlagged(m_staStart, other->m_staStart);
    CopyFlagged(m_state, other->m_state);
    CopyFlagged(m_tangent, other->m_tangent);
    setParent(other->getParent());

    // Each curve gets point objects of its own, because each deletes what it holds. A point that
    // other lacks stays null here.
    setStart(CopyPoint(other->getStart()));
    setEnd(CopyPoint(other->getEnd()));
    m_pi = CopyPoint(other->m_pi);
    m_center = CopyPoint(other->m_center);
}

// Replaces the points and sets only start station and rotation; the feature and the other
// attributes, length and radius among them, keep their values.
void Curve::Init() {
    // The curve owns its points: release any it held before.
    releasePoints();
    auto atOrigin = [](PointType* point) {
        point->setEasting(0.0);
        point->setNorthing(0.0);
    };
    setStart(new Start());
    atOrigin(getStart());
    m_center = new Center();
    atOrigin(m_center);
    m_pi = new POI();
    atOrigin(m_pi);
    setEnd(new End());
    atOrigin(getEnd());
    m_staStart.set(0.0);
    m_rot.set(EnumClockwise::cw);
}

// Nothing is solved here. A curve without a length value is solved from these points when
// getLength is first asked.
void Curve::Init(const Pnt* start, const Pnt* center, const Pnt* end, int dir) {
    Init();
    auto take = [](PointType* point, const Pnt* record) {
        if (!record) return;
        point->setEasting(record->easting);
        point->setNorthing(record->northing);
        point->setElevation(record->elevation);
        point->setName(record->idTxt);
    };
    take(getStart(), start);
    take(m_center, center);
    take(getEnd(), end);
    m_rot.set(dir == 1 ? EnumClockwise::cw : EnumClockwise::ccw);
}

double Curve::getLength() const {
    // Solving stores the quantities it finds; a curve is never defined
    // const, it is only asked for its length through a const interface.
    if (!m_length.has) const_cast<Curve*>(this)->solveWith(kCalcThreePoints);
    // A failed solve leaves the curve unchanged, so the length then still has no value;
    // hasValue_Length tells the two cases apart.
    return m_length.value;
}

// CalcCurv takes its method from the member, not from an argument, so the member is swapped for
// the run and restored whether or not the solve succeeds.
int Curve::solveWith(unsigned method) {
    const unsigned saved = m_calcMethod;
    m_calcMethod = method;
    const int result = CalcCurv();
    m_calcMethod = saved;
    return result;
}

void Curve::Validate() { solveWith(kCalcThreePoints); }

void Curve::UpdateStart(const PointType* p, double dirStart, int setDir) {
    if (p) {
        if (!getStart()) setStart(new Start());
        Start* start = getStart();
        if (p->hasValue_PntRef()) {
            start->setPntRef(p->getPntRef());
        } else {
            // Coordinates are taken one by one, so a p without an elevation leaves the start's own
            // elevation in place.
            if (p->hasValue_Easting()) start->setEasting(p->getEasting());
            if (p->hasValue_Northing()) start->setNorthing(p->getNorthing());
            if (p->hasValue_Elevation()) start->setElevation(p->getElevation());
        }
    }
    // With any other setDir the stored start direction stays and is the one the solve uses.
    if (setDir == 1) m_dirStart.set(dirStart);
    // Method 2105 is 1 + 8 + 16 + 32 + 2048: start, rotation, radius, length and start direction.
    // The result is dropped, so after a failed solve the start has moved while the other points
    // have not.
    solveWith(kCalcRadiusLength);
}

SegmentPnt* Curve::getSegment(SegmentPnt*) const {
    // All three points are checked before the first node is allocated, so a null answer leaves no
    // partial chain behind.
    if (!getStart() || !m_center || !getEnd()) return nullptr;
    SegmentPnt* first = Node(*getStart(), SegmentPnt::kVertex);
    first->next = Node(*m_center, SegmentPnt::kArcCentre);
    first->next->next = Node(*getEnd(), SegmentPnt::kVertex);
    return first;
}

int Curve::getIntersect(Pnt* base, double azimuth, Pnt* out1, Pnt* out2) {
    if (!getStart() || !m_center) return 0;
    Pnt start, center;
    getStart()->getPnt(start);
    m_center->getPnt(center);
    // The radius is measured between the points instead of read from the radius attribute, so this
    // also works on a curve that has not been solved.
    const double radius = dist(&center, &start, kGroundDistance);
    return intersect(&center, base, 4, out1, out2, radius, azimuth);
}

bool Curve::setUpStationing(Pnt& start, Pnt& center, Pnt& end) const {
    if (!getStart() || !m_center || !getEnd()) return false;
    getStart()->getPnt(start);
    m_center->getPnt(center);
    getEnd()->getPnt(end);
    const int rotSign = m_rot.value == EnumClockwise::cw ? 1 : -1;
    // Worked cases: clockwise (1) with sense 1 gives longArc 0; clockwise with sense -1 gives 1;
    // counterclockwise with sense 0, a half circle, gives 1.
    const int sense = crvdir(&start, &center, &end);
    // The short way about the centre turns against the rotation: the arc is
    // the long one. A half circle has no short way; the stationing turns it
    // left only when told it is the long one, so a left-turning half circle
    // is passed as that.
    const int longArc = sense == 0 ? (rotSign < 0 ? 1 : 0) : (sense != rotSign ? 1 : 0);
    return stacalc_initWithPnts(STACALC_ARC, longArc, 0.0, &start, nullptr, &center, nullptr, &end) == 1;
}

// The stationing module measures ground distances (the grid divided by the
// scale factor); a design's distance along and offset are grid values: the
// two are one figure scaled by the factor, converted here.
int Curve::getPntAtDistanceOffset(Pnt* pnt, double distance, double offset) {
    Pnt start, center, end;
    if (!pnt || !setUpStationing(start, center, end)) return 0;
    const double k = cogo_jobScale();
    Pnt at;
    // With a scale factor of 0.9996, a grid distance of 99.96 is passed as a ground distance of
    // 100.
    stacalc_xy(distance / k, offset / k, &at);
    // Only the coordinates are copied, so whatever else the caller keeps in pnt survives.
    pnt->easting = at.easting;
    pnt->northing = at.northing;
    pnt->elevation = at.elevation;
    // On an arc of length 50, distance 50.0005 answers 1 and 50.002 answers 0, though the point
    // has been delivered both times.
    return distance < getLength() + kEndTolerance ? 1 : 0;
}

int Curve::getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing) {
    Pnt start, center, end;
    if (!setUpStationing(start, center, end)) return 0;
    const Pnt p(easting, northing, UNSET_VALUE);
    if (!stacalc_staoff(&p, &distance, &offset)) return 0;
    const double k = cogo_jobScale();
    // The reverse of the conversion in getPntAtDistanceOffset: a ground distance of 100 becomes
    // 99.96 at a factor of 0.9996. It applies to the offset as well, and only after the module has
    // found a position.
    distance *= k;
    offset *= k;
    return 1;
}

// Stores the attributes as given, without solving or checking them against each other.
void Curve::OnStartElement(const XML_Char** atts) {
    CString text;
    double value = 0.0;
    // Through the virtual setters, so that the program's subclass sees them.
    auto number = [&](const wchar_t* name, void (Curve::*set)(double)) {
        if (xmlGetAttr(text, name, atts) && ReadNumber(text, value)) (this->*set)(value);
    };
    auto word = [&](int parsed, void (Curve::*set)(int)) {
        // A negative parse result means an unknown word; the attribute then keeps its earlier
        // state.
        if (parsed >= 0) (this->*set)(parsed);
    };
    if (xmlGetAttr(text, L"rot", atts)) word(EnumClockwise::parseString(text), &Curve::setRot);
    number(L"chord", &Curve::setChord);
    if (xmlGetAttr(text, L"crvType", atts)) word(EnumCurveType::parseString(text), &Curve::setCrvType);
    number(L"delta", &Curve::setDelta);
    if (xmlGetAttr(text, L"desc", atts)) setDesc(text);
    number(L"dirEnd", &Curve::setDirEnd);
    number(L"dirStart", &Curve::setDirStart);
    number(L"external", &Curve::setExternal);
    number(L"length", &Curve::setLength);
    number(L"midOrd", &Curve::setMidOrd);
    if (xmlGetAttr(text, L"name", atts)) setName(text);
    number(L"radius", &Curve::setRadius);
    number(L"staStart", &Curve::setStaStart);
    if (xmlGetAttr(text, L"state", atts)) word(EnumStateType::parseString(text), &Curve::setState);
    number(L"tangent", &Curve::setTangent);
    if (xmlGetAttr(text, L"OID", atts)) setOID(text);
    if (loadNDC() && !isLoadedNDC()) CreateNDCSegment(L"");
}

// Writes only what has a value. The calc method, the degrees of curve and the chord direction are
// not written, so they do not survive a round trip through XML.
void Curve::toXml(FStream& out) {
    xmlattr::startTag(out, kElement);
    if (m_rot.has) xmlattr::word<EnumClockwise>(out, L"rot", m_rot.value);
    if (m_chord.has) xmlattr::real(out, L"chord", m_chord.value);
    if (m_crvType.has) xmlattr::word<EnumCurveType>(out, L"crvType", m_crvType.value);
    if (m_delta.has) xmlattr::real(out, L"delta", m_delta.value);
    if (m_desc.has) xmlattr::text(out, L"desc", m_desc.value);
    if (m_dirEnd.has) xmlattr::real(out, L"dirEnd", m_dirEnd.value);
    if (m_dirStart.has) xmlattr::real(out, L"dirStart", m_dirStart.value);
    if (m_external.has) xmlattr::real(out, L"external", m_external.value);
    // Reads the member, not getLength, so that writing a curve without a length does not trigger a
    // solve and change it.
    if (m_length.has) xmlattr::real(out, L"length", m_length.value);
    if (m_midOrd.has) xmlattr::real(out, L"midOrd", m_midOrd.value);
    if (m_name.has) xmlattr::text(out, L"name", m_name.value);
    if (m_radius.has) xmlattr::real(out, L"radius", m_radius.value);
    if (m_staStart.has) xmlattr::real(out, L"staStart", m_staStart.value);
    if (m_state.has) xmlattr::word<EnumStateType>(out, L"state", m_state.value);
    if (m_tangent.has) xmlattr::real(out, L"tangent", m_tangent.value);
    // OnStartElement asks for this name in different case; since names are matched without regard
    // to case, the value reads back.
    if (m_OID.has) xmlattr::text(out, L"oID", m_OID.value);
    out.write(L">");
    if (getStart()) getStart()->toXml(out);
    if (m_center) m_center->toXml(out);
    if (getEnd()) getEnd()->toXml(out);
    if (m_pi) m_pi->toXml(out);
    if (m_feature) m_feature->toXml(out);
    xmlattr::endTag(out, kElement);
}
