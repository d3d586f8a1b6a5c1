/*
 * Builds, copies, draws and exports an ordered list of geometry elements. BuildFromFigure reads a
 * linked list of figure nodes and hands each stretch to AddLine, AddArc or AddThreePointArc, which
 * append to the element list; StoreVertices goes the other way and turns lines and curves back
 * into points and figure nodes. List order matters throughout: a new line's start station comes
 * from the elements before it, and shared joints are recognised between consecutive elements.
 * Elements are created with this group as parent, and CopyFrom sets the same parent on its copies.
 */
#include "app/project/CoordGeomKV.h"

#include <cmath>
#include <utility>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/project/AlignmentCollectionsKV.h"
#include "app/project/AlignmentKV.h"
#include "app/project/ChainKV.h"
#include "app/project/CurveKV.h"
#include "app/project/LineKV.h"
#include "app/project/SpiralKV.h"
#include "model/IrregularLine.h"
#include "compute/cogo_angles.h"
#include "app/rawdata/SvPnts.h"
#include "compute/tsc3ptc.h"
#include "framework/CWinApp.h"
#include "model/EnumTypes.h"
#include "ui/SegmentPnt.h"

CoordGeomKV::CoordGeomKV(Object* parent) : CoordGeom(parent) {}

CoordGeomKV::~CoordGeomKV() = default;

void CoordGeomKV::BuildFromFigure(const SegmentPnt* node)
{
    // Each step moves on by at least one node, so the walk ends.
    while (node) {
        // A stretch can start on a line or spline node; other kinds are stepped over until one is
        // found.
        if (node->type != SegmentPnt::kLine && node->type != SegmentPnt::kSpline) {
            node = node->next;
            continue;
        }
        const SegmentPnt* b = node->next;
        if (!b)
            break;
        // The whole spline run is skipped and the node after it becomes the next start, so no
        // element bridges the gap. A spline node that ends the list does not enter here; it falls
        // to the default case and the walk stops there.
        if (b->type == SegmentPnt::kSpline && b->next) {
            const SegmentPnt* after = b;
            while (after && after->type == SegmentPnt::kSpline)
                after = after->next;
            node = after;
            continue;
        }
        switch (b->type) {
        case SegmentPnt::kLine:
            AddLine(node->pnt, b->pnt);
            node = b;
            break;
        case SegmentPnt::kArc1:
        case SegmentPnt::kArc2:
            // An arc takes three nodes: start, centre and end. The end node is then the start of
            // the next stretch, which keeps consecutive elements joined.
            if (b->next) {
                AddArc(node->pnt, b->pnt, b->next->pnt, b->type == SegmentPnt::kArc2 ? 1 : 0);
                node = b->next;
            } else {
                AddLine(node->pnt, b->pnt);
                node = b;
            }
            break;
        case SegmentPnt::kArc3Point:
            if (b->next) {
                AddThreePointArc(node->pnt, b->pnt, b->next->pnt);
                node = b->next;
            } else {
                AddLine(node->pnt, b->pnt);
                node = b;
            }
            break;
        default:
            node = b;
            break;
        }
    }
}

void CoordGeomKV::AddLine(const Pnt& start, const Pnt& end)
{
    auto* line = new LineKV(this);
    line->SetFromPoints(start, end);
    // The station is worked out before the line is appended, because NextElementStation counts the
    // elements already in the list.
    line->setStaStart(NextElementStation());
    GeomList().AddTail(line);
}

void CoordGeomKV::AddArc(const Pnt& start, const Pnt& centre, const Pnt& end, int major)
{
    // This is the clockwise sweep from start to end plus 180, brought back into 0 to 360; one
    // correction is enough for azimuths within that range. With the start at 350 and the end at
    // 80, t is -90 and becomes 270, while the sweep itself is 90.
    double t = azm(&centre, &end) + 180.0 - azm(&centre, &start);
    if (t < 0.0)
        t += 360.0;
    else if (t >= 360.0)
        t -= 360.0;
    // A value of 180 or more means the clockwise way is the short one. For t = 270 the minor arc
    // is therefore clockwise and the major arc counterclockwise.
    const bool clockwise = (t < 180.0) == (major != 0);
    auto* curve = new CurveKV(this);
    curve->Init(&start, &centre, &end, clockwise ? EnumClockwise::cw : EnumClockwise::ccw);
    GeomList().AddTail(curve);
}

void CoordGeomKV::AddThreePointArc(const Pnt& start, const Pnt& onArc, const Pnt& end)
{
    Pnt centre;
    if (!tsc3ptc_calc3PntCurve(0, &start, &onArc, &end, &centre))
        return;
    // The turn is decided by a vote of three azimuth comparisons, one at each corner of the
    // triangle. An azimuth that jumps from 360 to 0 can upset one of them, but north lies inside
    // at most one corner angle, so the other two still decide. For start (0,0), onArc (-1,1), end
    // (1,1) as easting and northing, the first test holds because 315 > 45, the others fail, and
    // one vote gives clockwise.
    int holds = 0;
    if (azm(&start, &onArc) > azm(&start, &end))
        ++holds;
    if (azm(&end, &onArc) < azm(&end, &start))
        ++holds;
    if (azm(&onArc, &start) < azm(&onArc, &end))
        ++holds;
    auto* curve = new CurveKV(this);
    curve->Init(&start, &centre, &end, holds < 2 ? EnumClockwise::cw : EnumClockwise::ccw);
    GeomList().AddTail(curve);
}

double CoordGeomKV::NextElementStation() const
{
    Object* collection = getParent();
    auto* alignment = collection ? dynamic_cast<AlignmentKV*>(collection->getParent()) : nullptr;
    if (!alignment)
        return 0.0;
    // This group supplies the count and the alignment's element list supplies the lengths: the
    // first n geometry elements there are summed. Entries of another kind are passed over without
    // being counted.
    const int n = static_cast<int>(GeomList().GetCount());
    const ObjectCollection* elements = alignment->Elements();
    double sum = 0.0;
    int i = 0;
    if (elements) {
        for (POSITION pos = elements->GetHeadPosition(); pos && i < n;) {
            auto* element = dynamic_cast<CoordGeomType*>(elements->GetNext(pos));
            if (!element)
                continue;
            sum += element->getLength();
            ++i;
        }
    }
    // An element's start station is an internal station, as LandXML gives
    // it: the equations have no part in it.
    return alignment->DistanceToInternal(sum).value;
}

void CoordGeomKV::CopyFrom(const CoordGeom& other)
{
    // Copying onto itself must stop here, since DeleteAll below would destroy the elements about
    // to be copied.
    if (&other == this)
        return;
    // Attributes that other does not have are left as they are here, not cleared.
    if (other.hasValue_Desc())
        setDesc(other.getDesc());
    if (other.hasValue_Name())
        setName(other.getName());
    if (other.hasValue_State())
        setState(other.getState());
    GeomList().DeleteAll();
    for (POSITION pos = other.GeomList().GetHeadPosition(); pos;) {
        Object* source = other.GeomList().GetNext(pos);
        if (!source)
            continue;
        Object* copy = nullptr;
        // The type tag selects the class to build, and the result is the program's own class even
        // when the source is a plain model element. Null entries and types without a copy are left
        // out, so the new list can be shorter than the source.
        switch (source->getType()) {
        case kLandXMLElemChain: {
            auto* chain = new ChainKV(this);
            chain->Copy(static_cast<const Chain*>(source));
            copy = chain;
            break;
        }
        case kLandXMLElemSpiral: {
            auto* spiral = new SpiralKV(this);
            spiral->Copy(static_cast<const Spiral*>(source));
            copy = spiral;
            break;
        }
        case kLandXMLElemCurve: {
            auto* curve = new CurveKV(this);
            curve->Copy(static_cast<const Curve*>(source));
            copy = curve;
            break;
        }
        case kLandXMLElemLine: {
            auto* line = new LineKV(this);
            line->Copy(static_cast<const Line*>(source));
            copy = line;
            break;
        }
        default:
            // An irregular line's points and list belong to whoever set them,
            // so its copy shares them.
            if (auto* irregular = dynamic_cast<const IrregularLine*>(source))
                copy = new IrregularLine(*irregular);
            break;
        }
        if (!copy)
            continue;
        // The model's copies take the source's parent.
        copy->setParent(this);
        GeomList().AddTail(copy);
    }
}

void DrawDesignElement(Object* element, bool withChains)
{
    if (!element)
        return;
    // The tag picks the case and the cast then confirms the program's class, so a plain model
    // element with the same tag draws nothing.
    switch (element->getType()) {
    case kLandXMLElemChain:
        if (auto* chain = dynamic_cast<ChainKV*>(element); chain && withChains)
            chain->DrawGeometry();
        break;
    case kLandXMLElemSpiral:
        if (auto* spiral = dynamic_cast<SpiralKV*>(element))
            spiral->DrawGeometry();
        break;
    case kLandXMLElemCurve:
        if (auto* curve = dynamic_cast<CurveKV*>(element))
            curve->DrawGeometry();
        break;
    case kLandXMLElemLine:
        if (auto* line = dynamic_cast<LineKV*>(element))
            line->DrawGeometry();
        break;
    default:
        break;
    }
}

void CoordGeomKV::DrawGeometry()
{
    // Chains are left out here; ChainKV::Redraw draws a chain into a segment of its own.
    for (POSITION pos = GeomList().GetHeadPosition(); pos;)
        DrawDesignElement(GeomList().GetNext(pos), false);
}

FigInfo* CoordGeomKV::StoreVertices(int noFigure)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    auto* store = app ? dynamic_cast<CSvPnts*>(app->GetPointsBase()) : nullptr;
    if (!store)
        return nullptr;
    CFigures* figures = noFigure ? nullptr : app->GetFigures();
    // The corners in order, each with its line command.
    std::vector<std::pair<Pnt, int>> corners;
    // Joints are compared in plan, each axis within 1e-5; elevation plays no part.
    const auto same = [](const Pnt& a, const Pnt& b) {
        return std::fabs(a.easting - b.easting) <= 1e-5 && std::fabs(a.northing - b.northing) <= 1e-5;
    };
    for (POSITION pos = GeomList().GetHeadPosition(); pos;) {
        Object* element = GeomList().GetNext(pos);
        SegmentPnt* nodes = nullptr;
        // Both calls hand over a node list that is deleted at the end of this pass. Spirals and
        // chains match neither cast and add no corners.
        if (auto* curve = dynamic_cast<Curve*>(element))
            nodes = curve->getSegment();
        else if (auto* line = dynamic_cast<LineKV*>(element))
            nodes = line->ToSegmentPoints();
        if (!nodes)
            continue;
        SegmentPnt* second = nodes->next;
        SegmentPnt* third = second ? second->next : nullptr;
        // A joint is stored once: the start of an element where the one
        // before ended is passed over.
        if (corners.empty() || !same(nodes->pnt, corners.back().first))
            corners.emplace_back(nodes->pnt, 2332);
        if (second)
            corners.emplace_back(second->pnt, second->type != 0 ? 2336 : 2332);
        if (third)
            corners.emplace_back(third->pnt, 2332);
        // The next pointer has to be read before its node is deleted.
        for (SegmentPnt* node = nodes; node;) {
            SegmentPnt* next = node->next;
            delete node;
            node = next;
        }
    }
    // A closed boundary ends on its first corner: that corner is stored
    // once, and the figure closes on it.
    const bool closed = corners.size() > 3 && same(corners.front().first, corners.back().first);
    if (closed)
        corners.pop_back();
    FigInfo* figure = nullptr;
    for (auto& [corner, command] : corners) {
        Pnt p = corner;
        store->StoreVertexPoint(&p, L"");
        // The figure returned is passed in with the next corner, starting from null, so all
        // corners go into one chain of calls. It stays null when there are no corners.
        if (figures)
            figure = figures->AddPoint(&p, command, nullptr, figure, 0, 0);
    }
    if (figures && figure) {
        if (closed)
            figures->CloseFigure(figure);
        figures->SetNodeVisible(figure, 0);
    }
    return figure;
}
