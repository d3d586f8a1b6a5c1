/*
 * Turns an ordered list of point names into geometry. Walk resolves the names against the job and
 * yields line and arc pieces; the length, the conversions between distance and offset and
 * coordinates, and the drawing all build on it, so they agree on where the pieces lie. The pieces
 * are not kept: every use walks again and sees the job's coordinates of that moment. The station
 * module holds the piece it was last initialised with, so a piece has to be set up right before it
 * is queried.
 */
#include "app/project/ChainKV.h"

#include <cmath>
#include <cwctype>

#include "app/mapview/NDCModel.h"
#include "app/project/CgPointKV.h"
#include "app/project/DesignSegment.h"
#include "app/project/LXDocKV.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_line.h"
#include "compute/stacalc.h"
#include "model/EnumTypes.h"
#include "model/PointType.h"

namespace {

// Sets up the station module on one piece; false when it refuses.
bool SetUp(const ChainKV::Segment& seg)
{
    if (seg.arc)
        return stacalc_initWithPnts(STACALC_ARC_3PNT, 0, 0.0, &seg.a, nullptr, &seg.middle, nullptr, &seg.b) != 0;
    return stacalc_initWithPnts(STACALC_LINE, 0, 0.0, &seg.a, nullptr, nullptr, nullptr, &seg.b) != 0;
}

}  // namespace

ChainKV::ChainKV(Object* parent) : Chain(parent) {}

ChainKV::~ChainKV() = default;

// The name is copied onto the point as its id, and geometry, when asked for, tells Walk whether
// the point is the middle of an arc. On a miss neither output is written.
bool ChainKV::JobPoint(const CString& name, Pnt& pnt, int* geometry)
{
    CgPointKV* point = TheLXDoc().FindPoint(name);
    if (!point)
        return false;
    pnt = Pnt(point->getEasting(), point->getNorthing(), point->getElevation());
    pnt.SetIdTxt(name);
    if (geometry)
        *geometry = point->getPointGeometry();
    return true;
}

// With names A, B, C, D and B marked as curve, i runs 1, 3, 4 and the result is the arc A-B-C
// followed by the line C-D. A missing first name gives no pieces at all, since there is no point
// to start from.
std::vector<ChainKV::Segment> ChainKV::Walk() const
{
    std::vector<Segment> out;
    std::vector<CString> names;
    for (POSITION pos = getList().GetHeadPosition(); pos;)
        names.push_back(getList().GetNext(pos));
    const std::size_t n = names.size();
    if (n == 0)
        return out;
    Pnt current;
    if (!JobPoint(names[0], current))
        return out;
    std::size_t ci = 0;  // index of the current point's name
    std::size_t i = 1;
    auto neighbours = [&](Segment& seg, std::size_t startIdx, std::size_t endIdx) {
        // Neighbours are taken by position in the name list, not by piece. In A, X, B, C with X
        // missing, the line B-C looks at X for its previous point and gets none, although the
        // piece before it starts at A.
        seg.hasPrev = startIdx > 0 && JobPoint(names[startIdx - 1], seg.prev);
        seg.hasNext = endIdx + 1 < n && JobPoint(names[endIdx + 1], seg.next);
    };
    while (i < n) {
        Pnt next;
        int geometry = 0;
        if (!JobPoint(names[i], next, &geometry)) {
            ++i;  // bridged by the piece from the current point
            continue;
        }
        Segment seg;
        seg.a = current;
        // The mark is read for the point being reached, so it has no effect on the first name or
        // on the name that ends an arc. An arc that lacks its end name, its end point or a valid
        // circle stops the walk, and the pieces found so far are returned.
        if (geometry == EnumPointGeometryType::curve) {
            if (i + 1 >= n)
                break;
            Pnt end;
            if (!JobPoint(names[i + 1], end))
                break;
            seg.arc = true;
            seg.middle = next;
            seg.b = end;
            if (!stacalc_initWithPnts(STACALC_ARC_3PNT, 0, 0.0, &seg.a, nullptr, &seg.middle, nullptr, &seg.b))
                break;
            // Reads the arc initialised just above, so no other set-up may come between. The job
            // scale applied here is divided out again in getPntAtDistanceOffset.
            seg.length = stacalc_getArclen() * cogo_jobScale();
            neighbours(seg, ci, i + 1);
            out.push_back(seg);
            current = end;
            ci = i + 1;
            i += 2;
            continue;
        }
        seg.b = next;
        seg.length = dist(&seg.a, &seg.b, 0);
        neighbours(seg, ci, i);
        out.push_back(seg);
        current = next;
        ci = i;
        ++i;
    }
    return out;
}

double ChainKV::getLength() const
{
    double sum = 0.0;
    for (const Segment& seg : Walk())
        sum += seg.length;
    return sum;
}

int ChainKV::getPntAtDistanceOffset(Pnt* pnt, double distance, double offset)
{
    if (!pnt)
        return 0;
    // The stationing routines measure ground distances; a chain's length,
    // distance along and offset are the design's grid values.
    const double k = cogo_jobScale();
    double before = 0.0;
    for (const Segment& seg : Walk()) {
        // The first piece whose end is not passed wins, so a joint belongs to the piece before it.
        // With pieces of 100 and 50, distance 100 falls on the first, 120 is 20 along the second,
        // and 150 is still accepted through the 0.001 tolerance.
        if (distance < before + seg.length + 0.001) {
            Pnt p;
            if (seg.arc) {
                if (!SetUp(seg) || !stacalc_xy((distance - before) / k, offset / k, &p))
                    return 0;
            } else {
                stacalc_lineXYZ((distance - before) / k, offset / k, &seg.a, &seg.b, &p);
            }
            // Just the coordinates are written, so the caller's point keeps its other fields, such
            // as its id.
            pnt->easting = p.easting;
            pnt->northing = p.northing;
            pnt->elevation = p.elevation;
            return 1;
        }
        before += seg.length;
    }
    return 0;
}

int ChainKV::getDistanceOffsetAtPnt(double& distance, double& offset, double easting, double northing)
{
    const Pnt p(easting, northing, 0.0);
    const double k = cogo_jobScale();
    double before = 0.0;
    bool found = false;
    double bestDistance = 0.0, bestOffset = 0.0;
    for (const Segment& seg : Walk()) {
        double s = 0.0, o = 0.0;
        // Set-up comes first because the neighbours and the query below refer to the piece it
        // leaves in the module.
        bool ok = SetUp(seg);
        if (ok && !seg.arc)
            stacalc_initPrevNext(seg.hasPrev ? &seg.prev : nullptr, seg.hasNext ? &seg.next : nullptr);
        ok = ok && stacalc_staoff(&p, &s, &o);
        s *= k;
        o *= k;
        // Offsets compare by size, not by side: 4 on the first piece loses to -1.5 on the second.
        // If the first piece is 100 long and the second gives 20 along, the result is 120 and
        // -1.5.
        if (ok && (!found || std::fabs(o) < std::fabs(bestOffset))) {
            found = true;
            bestDistance = before + s;
            bestOffset = o;
        }
        // Added even when the piece gave no answer, so distances on later pieces still count from
        // the start of the walk.
        before += seg.length;
    }
    if (!found)
        return 0;
    distance = bestDistance;
    offset = bestOffset;
    return 1;
}

End* ChainKV::UpdateEnd()
{
    if (getList().IsEmpty())
        return nullptr;
    const CString last = getList().GetTail();
    // The coordinates are not used; the lookup just proves that the last name is a job point
    // before the end is made or changed.
    Pnt p;
    if (!JobPoint(last, p))
        return nullptr;
    if (!getEnd())
        setEnd(new End);
    getEnd()->setPntRef(last);
    return getEnd();
}

int ChainKV::AllPointsExist() const
{
    if (getList().IsEmpty())
        return 0;
    for (POSITION pos = getList().GetHeadPosition(); pos;) {
        Pnt p;
        if (!JobPoint(getList().GetNext(pos), p))
            return 0;
    }
    return 1;
}

double ChainKV::StartDirection() const
{
    if (getList().GetCount() < 2)
        return 0.0;
    POSITION pos = getList().GetHeadPosition();
    const CString first = getList().GetNext(pos);
    const CString second = getList().GetNext(pos);
    Pnt a, b;
    if (!JobPoint(first, a) || !JobPoint(second, b))
        return 0.0;
    return azm(&a, &b);
}

double ChainKV::EndDirection() const
{
    if (getList().GetCount() < 2)
        return 0.0;
    // The names are read backwards but the azimuth runs from the last but one to the last, in the
    // chain's own direction.
    POSITION pos = getList().GetTailPosition();
    const CString last = getList().GetPrev(pos);
    const CString before = getList().GetPrev(pos);
    Pnt a, b;
    if (!JobPoint(before, a) || !JobPoint(last, b))
        return 0.0;
    return azm(&a, &b);
}

void ChainKV::DrawGeometry()
{
    NDCModel* model = NDCModel::Get();
    if (!model)
        return;
    for (const Segment& seg : Walk()) {
        if (seg.arc)
            model->InsertArc3Pnt(seg.a, seg.middle, seg.b);
        else
            model->InsertLine(seg.a, seg.b, 1);
    }
}

void ChainKV::Redraw()
{
    // The segment object lives until the function returns, so the pieces are inserted while it is
    // open.
    DesignSegment segment(*this, true);
    if (segment.IsOpen())
        DrawGeometry();
}

void ChainKV::OnEndElement(const wchar_t* text)
{
    // Chains of any length are read: a job file may hold long break lines,
    // and refusing them would lose them at the next save.
    if (loadCache())
        setCache();
    if (text) {
        const wchar_t* p = text;
        while (*p) {
            // Runs of spaces count as one separator, and leading or trailing ones add no empty
            // name.
            while (*p == L' ')
                ++p;
            const wchar_t* start = p;
            while (*p && *p != L' ')
                ++p;
            if (p > start)
                getList().AddTail(CString(start, static_cast<int>(p - start)));
        }
    }
    // Drawing has to follow the parsing above, because it walks the name list just filled. The
    // loaded flag keeps a chain that is already drawn from being drawn again.
    if (loadNDC() && !isLoadedNDC()) {
        Redraw();
        setNDC();
    }
}
