/*
 * Keeps a curve under edit apart from the real one: Open copies the given curve, or a fresh one it
 * owns, into a working copy that entries, solving and reading then use. The calc method mask held
 * by that copy decides, through Editable, which rows SetValue and SetPoint accept. Entries do not
 * solve, so a caller runs Solve before it reads derived rows with Value. Accept solves once more,
 * measures the change against the real curve and then overwrites it. Close drops the working
 * state, and Open calls it first, so one instance can serve curve after curve.
 */
#include "app/roads/CurveCalcLogic.h"

#include <cmath>

#include "app/project/CurveKV.h"
#include "compute/Pnt.h"
#include "model/PointType.h"

namespace {

using C = Curve;

// A null point gives the coordinates InitPnt leaves, so callers need no null check of their own.
Pnt PointOf(const PointType* p)
{
    Pnt out;
    out.InitPnt();
    if (p)
        p->getPnt(out);
    return out;
}

double Coordinate(const PointType* p, bool northing)
{
    if (!p)
        return UNSET_VALUE;
    const Pnt pnt = PointOf(p);
    return northing ? pnt.northing : pnt.easting;
}

}  // namespace

// Each entry pairs a combo text with its mask. The editor finds the current entry by comparing
// masks, so they must stay distinct. Fewer entries than kMethodCount would still compile and leave
// zeroed ones, which the combo loop would then add.
const CurveCalcLogic::Method CurveCalcLogic::kMethods[kMethodCount] = {
    {20851, 3097}, {20852, 2137}, {20853, 2105}, {20854, 3337}, {20855, 2377},
    {20856, 2345}, {20857, 3593}, {20858, 2633}, {20859, 2601}, {20860, 3145},
    {20861, 3113}, {20862, 15},   {20863, 3083}, {20864, 2123}, {20865, 2091},
};

CurveCalcLogic::~CurveCalcLogic()
{
    Close();
}

// A null curve gets a new one held in m_own, which Close deletes; a caller's curve is never
// deleted here. withOwner counts for a caller's curve alone, so the calculator's start point stays
// editable.
void CurveCalcLogic::Open(CurveKV* curve, int withOwner)
{
    Close();
    if (!curve) {
        // The cast picks the constructor taking an Object*, since a bare null pointer would also
        // fit the one taking a curve.
        m_own = new CurveKV(static_cast<Object*>(nullptr));
        m_own->Init();
        curve = m_own;
    }
    m_curve = curve;
    m_withOwner = withOwner && curve != m_own ? 1 : 0;
    // The type needs the leading :: because inside this class the plain name Curve means the
    // member function.
    m_work = new CurveKV(static_cast<const ::Curve*>(curve));
}

// Can run repeatedly: the pointers are null after the first call and deleting null does nothing.
// The names go too, so that a reopened instance does not show points of the previous curve.
void CurveCalcLogic::Close()
{
    for (CString& name : m_names)
        name.Empty();
    delete m_work;
    m_work = nullptr;
    delete m_own;
    m_own = nullptr;
    m_curve = nullptr;
}

void CurveCalcLogic::SetMethod(unsigned method)
{
    if (m_work)
        m_work->SetCalcMethod(method);
}

unsigned CurveCalcLogic::GetMethod() const
{
    return m_work ? m_work->GetCalcMethod() : 0;
}

// Rows tied to a part of the curve follow the method mask. The start point is free in the
// calculator alone, while the start direction may be typed under any method, which is why Accept
// reports a direction change. Stations, tangent, PI and end direction fall to the default: they
// are results.
int CurveCalcLogic::Editable(int row) const
{
    const unsigned m = GetMethod();
    switch (row) {
    case RowRotation:
        return (m & C::kGivenRot) != 0;
    case RowLength:
        return (m & C::kGivenLength) != 0;
    case RowRadius:
        return (m & C::kGivenRadius) != 0;
    case RowChord:
        return (m & C::kGivenChord) != 0;
    case RowChordDir:
        return (m & 128u) != 0;
    case RowDelta:
        return (m & C::kGivenDelta) != 0;
    case RowDegreeArc:
        return (m & C::kGivenDegreeArc) != 0;
    case RowDegreeChord:
        return (m & C::kGivenDegreeChord) != 0;
    case RowCentrePoint:
    case RowCentreNorthing:
    case RowCentreEasting:
        return (m & C::kGivenCenter) != 0;
    case RowStartPoint:
    case RowStartNorthing:
    case RowStartEasting:
        return !m_withOwner;
    case RowStartDirection:
        return 1;
    case RowEndPoint:
    case RowEndNorthing:
    case RowEndEasting:
        return (m & C::kGivenEnd) != 0;
    default:
        return 0;
    }
}

PointType* CurveCalcLogic::PointOfRow(int row) const
{
    if (!m_work)
        return nullptr;
    switch (row) {
    case RowCentrePoint:
    case RowCentreNorthing:
    case RowCentreEasting:
        return m_work->getCenter();
    case RowStartPoint:
    case RowStartNorthing:
    case RowStartEasting:
        return m_work->getStart();
    case RowEndPoint:
    case RowEndNorthing:
    case RowEndEasting:
        return m_work->getEnd();
    default:
        return nullptr;
    }
}

int CurveCalcLogic::NameIndex(int row)
{
    return row == RowCentrePoint ? 0 : row == RowStartPoint ? 1 : row == RowEndPoint ? 2 : -1;
}

CString CurveCalcLogic::PointName(int row) const
{
    const int i = NameIndex(row);
    return i < 0 ? CString() : m_names[i];
}

// The coordinates are copied out of the job point, not linked to it, so a later change to that
// point does not reach the curve. A row without a name slot, such as RowCentreNorthing, is
// refused.
int CurveCalcLogic::SetPoint(int row, const CString& name, double northing, double easting)
{
    const int i = NameIndex(row);
    PointType* point = PointOfRow(row);
    if (i < 0 || !point || !Editable(row))
        return 0;
    point->setNorthing(northing);
    point->setEasting(easting);
    m_names[i] = name;
    return 1;
}

void CurveCalcLogic::ClearPointName(int row)
{
    if (const int i = NameIndex(row); i >= 0)
        m_names[i].Empty();
}

Pnt CurveCalcLogic::EndPoint() const
{
    return PointOf(m_work ? m_work->getEnd() : nullptr);
}

Pnt CurveCalcLogic::CentrePoint() const
{
    return PointOf(m_work ? m_work->getCenter() : nullptr);
}

int CurveCalcLogic::SetValue(int row, double v)
{
    if (!m_work || !Editable(row))
        return 0;
    // A typed coordinate is no longer the named point's.
    if (row == RowCentreNorthing || row == RowCentreEasting)
        ClearPointName(RowCentrePoint);
    else if (row == RowStartNorthing || row == RowStartEasting)
        ClearPointName(RowStartPoint);
    else if (row == RowEndNorthing || row == RowEndEasting)
        ClearPointName(RowEndPoint);
    switch (row) {
    case RowRotation:
        // Exactly 1.0 sets rotation 1; any other number sets 2.
        m_work->setRot(v == 1.0 ? 1 : 2);
        break;
    case RowLength:
        m_work->setLength(v);
        break;
    case RowRadius:
        m_work->setRadius(v);
        break;
    case RowChord:
        m_work->setChord(v);
        break;
    case RowChordDir:
        m_work->setDirChord(v);
        break;
    case RowDelta:
        m_work->setDelta(v);
        break;
    case RowDegreeArc:
        m_work->setDegreeOfCurveArc(v);
        break;
    case RowDegreeChord:
        m_work->setDegreeOfCurveChord(v);
        break;
    case RowCentreNorthing:
        if (!m_work->getCenter())
            return 0;
        m_work->getCenter()->setNorthing(v);
        break;
    case RowCentreEasting:
        if (!m_work->getCenter())
            return 0;
        m_work->getCenter()->setEasting(v);
        break;
    case RowStartNorthing:
        if (!m_work->getStart())
            return 0;
        m_work->getStart()->setNorthing(v);
        break;
    case RowStartEasting:
        if (!m_work->getStart())
            return 0;
        m_work->getStart()->setEasting(v);
        break;
    case RowStartDirection:
        m_work->setDirStart(v);
        break;
    case RowEndNorthing:
        if (!m_work->getEnd())
            return 0;
        m_work->getEnd()->setNorthing(v);
        break;
    case RowEndEasting:
        if (!m_work->getEnd())
            return 0;
        m_work->getEnd()->setEasting(v);
        break;
    default:
        return 0;
    }
    return 1;
}

// Parts the curve does not hold come back as UNSET_VALUE, which ValueText shows as an empty cell.
// The three name rows also end in the default; their text comes from PointName.
double CurveCalcLogic::Value(int row) const
{
    if (!m_work)
        return UNSET_VALUE;
    const CurveKV& c = *m_work;
    const double staStart = c.hasValue_StaStart() ? c.getStaStart() : UNSET_VALUE;
    const double length = c.hasValue_Length() ? c.getLength() : UNSET_VALUE;
    const double tangent = c.hasValue_Tangent() ? c.getTangent() : UNSET_VALUE;
    switch (row) {
    case RowRotation:
        return c.hasValue_Rot() ? c.getRot() : UNSET_VALUE;
    case RowLength:
        return length;
    case RowRadius:
        return c.hasValue_Radius() ? c.getRadius() : UNSET_VALUE;
    case RowChord:
        return c.hasValue_Chord() ? c.getChord() : UNSET_VALUE;
    case RowChordDir:
        return c.getDirChord();
    case RowDelta:
        return c.hasValue_Delta() ? c.getDelta() : UNSET_VALUE;
    case RowDegreeArc:
        return c.getDegreeOfCurveArc();
    case RowDegreeChord:
        return c.getDegreeOfCurveChord();
    case RowTangent:
        return tangent;
    case RowCentreNorthing:
        return Coordinate(c.getCenter(), true);
    case RowCentreEasting:
        return Coordinate(c.getCenter(), false);
    case RowStartStation:
        return staStart;
    case RowStartNorthing:
        return Coordinate(c.getStart(), true);
    case RowStartEasting:
        return Coordinate(c.getStart(), false);
    case RowStartDirection:
        return c.hasValue_DirStart() ? c.getDirStart() : UNSET_VALUE;
    case RowEndStation:
        // Stations are derived here, not stored: a start of 1000 and a length of 250.5 give
        // 1250.5. Both parts are tested first, because adding to UNSET_VALUE would give a number
        // that no longer reads as unset.
        return staStart != UNSET_VALUE && length != UNSET_VALUE ? staStart + length : UNSET_VALUE;
    case RowEndNorthing:
        return Coordinate(c.getEnd(), true);
    case RowEndEasting:
        return Coordinate(c.getEnd(), false);
    case RowEndDirection:
        return c.hasValue_DirEnd() ? c.getDirEnd() : UNSET_VALUE;
    case RowPIStation:
        // The PI lies one tangent length beyond the start: 1000 plus a tangent of 130 gives 1130.
        return c.getPI() && staStart != UNSET_VALUE && tangent != UNSET_VALUE ? staStart + tangent : UNSET_VALUE;
    case RowPINorthing:
        return Coordinate(c.getPI(), true);
    case RowPIEasting:
        return Coordinate(c.getPI(), false);
    default:
        return UNSET_VALUE;
    }
}

int CurveCalcLogic::HasRadius() const
{
    return m_work && m_work->hasValue_Radius() && m_work->getRadius() != 0.0 ? 1 : 0;
}

// A radius that is not set at all still goes to CalcCurv, as the curve may be given by other
// parts; only a radius set to 0 is turned away beforehand.
int CurveCalcLogic::Solve()
{
    if (!m_work)
        return 0;
    if (m_work->hasValue_Radius() && m_work->getRadius() == 0.0)
        return 0;
    return m_work->CalcCurv();
}

// Solves again itself, so it does not depend on an earlier Solve. On refusal neither the curve nor
// the two outputs are touched.
int CurveCalcLogic::Accept(double* directionChange, int* changed)
{
    if (!m_work || !m_curve || !Solve())
        return 0;
    // The change and the old end must be read before Copy overwrites m_curve. A start direction
    // going from 45 to 47.5 gives 2.5 and sets changed to 1; a turn of 5e-7 with the end in place
    // leaves it 0, yet the curve is still copied.
    const double change = m_work->getDirStart() - m_curve->getDirStart();
    const Pnt was = PointOf(m_curve->getEnd());
    const Pnt now = PointOf(m_work->getEnd());
    const bool moved = std::fabs(was.easting - now.easting) >= 1e-6 || std::fabs(was.northing - now.northing) >= 1e-6;
    if (directionChange)
        *directionChange = change;
    if (changed)
        *changed = std::fabs(change) >= 1e-6 || moved ? 1 : 0;
    m_curve->Copy(m_work);
    return 1;
}
