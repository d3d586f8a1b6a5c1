#include <cmath>

#include "app/figures/Figures.h"
#include "app/mapview/NDCModel.h"
#include "compute/Pnt.h"
#include "compute/cogo_angles.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

constexpr double kHalfTurnTolerance = 1e-7;
constexpr double kPi = 3.14159265358979323846;
// Bounds a walk along a node chain whose links may have been damaged.
constexpr int kMaxNodes = 1000000;

bool is_arc_node(int type)
{
    return type == SegmentPnt::kArc1 || type == SegmentPnt::kArc2 || type == SegmentPnt::kArc3Point;
}

}  // namespace

int CFigures::CheckArcDirection(const Pnt* start, const Pnt* centre, const Pnt* end, int kind)
{
    if (!start || !centre || !end)
        return 0;
    const double as = azm(centre, start);
    const double ae = azm(centre, end);
    const double sweep = kind == 0 ? normang(ae - as) : normang(as - ae);
    if (std::fabs(sweep - 180.0) <= kHalfTurnTolerance)
        return kind == 1 ? 1 : 0;
    return sweep > 180.0 ? 1 : 0;
}

Pnt CFigures::ArcMiddle(const Pnt& start, const Pnt& centre, const Pnt& end, int larger)
{
    const double as = azm(&centre, &start);
    const double ae = azm(&centre, &end);
    const double clockwise = normang(ae - as);
    // The smaller arc turns clockwise when its clockwise sweep is at most a
    // half turn; the larger arc turns the other way.
    const bool turnClockwise = (clockwise <= 180.0) != (larger == 1);
    const double sweep = turnClockwise ? clockwise : 360.0 - clockwise;
    const double middle = (turnClockwise ? as + sweep / 2 : as - sweep / 2) * kPi / 180.0;
    const double radius = std::hypot(start.easting - centre.easting, start.northing - centre.northing);
    Pnt out = start;
    out.easting = centre.easting + radius * std::sin(middle);
    out.northing = centre.northing + radius * std::cos(middle);
    return out;
}

int CFigures::IsArcCounterClockwise(const Pnt* start, const Pnt* centre, const Pnt* end, int larger)
{
    if (!start || !centre || !end)
        return 0;
    const Pnt middle = ArcMiddle(*start, *centre, *end, larger);
    const double d = difazm(azm(start, &middle), azm(start, end));
    return d < 0 ? 1 : 0;
}

void CFigures::DeleteFigure(FigInfo* figure, int unlink)
{
    if (!figure)
        return;
    if (unlink == 1) {
        for (FigInfo** link = &m_figures; *link; link = &(*link)->next) {
            if (*link == figure) {
                *link = figure->next;
                break;
            }
        }
    }
    if (m_active == figure)
        m_active = nullptr;
    FreeFigure(figure);
}

const SegmentPnt* CFigures::GetSegmentEndNode(const SegmentPnt* node)
{
    if (!node || !node->next)
        return nullptr;
    const SegmentPnt* next = node->next;
    return is_arc_node(next->type) && next->next ? next->next : next;
}

double CFigures::GetSegmentLength(const SegmentPnt* node, int horizontal)
{
    const SegmentPnt* end = GetSegmentEndNode(node);
    if (!end)
        return 0.0;
    const SegmentPnt* middle = node->next;
    if (middle == end || !is_arc_node(middle->type))
        return dist(&node->pnt, &end->pnt, horizontal == 1 ? 1 : 0);
    // Arcs: radius times the swept angle about the centre; a three-point
    // arc's centre is the circumcentre of its points.
    Pnt centre = middle->pnt;
    int larger = middle->type == SegmentPnt::kArc2 ? 1 : 0;
    if (middle->type == SegmentPnt::kArc3Point) {
        const Pnt &a = node->pnt, &b = middle->pnt, &c = end->pnt;
        const double d = 2 * (a.easting * (b.northing - c.northing) + b.easting * (c.northing - a.northing) +
                              c.easting * (a.northing - b.northing));
        if (std::fabs(d) < 1e-12)
            return dist(&a, &c, horizontal == 1 ? 1 : 0);
        const double a2 = a.easting * a.easting + a.northing * a.northing;
        const double b2 = b.easting * b.easting + b.northing * b.northing;
        const double c2 = c.easting * c.easting + c.northing * c.northing;
        centre.easting = (a2 * (b.northing - c.northing) + b2 * (c.northing - a.northing) + c2 * (a.northing - b.northing)) / d;
        centre.northing = (a2 * (c.easting - b.easting) + b2 * (a.easting - c.easting) + c2 * (b.easting - a.easting)) / d;
        // The arc through the middle point is the larger one when the middle
        // point lies on the far side of the chord from the centre.
        const double side = (c.easting - a.easting) * (b.northing - a.northing) - (c.northing - a.northing) * (b.easting - a.easting);
        const double centreSide = (c.easting - a.easting) * (centre.northing - a.northing) -
                                  (c.northing - a.northing) * (centre.easting - a.easting);
        larger = side * centreSide > 0 ? 1 : 0;
    }
    const double radius = std::hypot(node->pnt.easting - centre.easting, node->pnt.northing - centre.northing);
    double sweep = normang(azm(&centre, &end->pnt) - azm(&centre, &node->pnt));
    if (sweep > 180.0)
        sweep = 360.0 - sweep;
    if (larger == 1)
        sweep = 360.0 - sweep;
    double length = radius * sweep * kPi / 180.0;
    // Flag 1 asks for ground lengths, as dist gives them: the grid length
    // scaled as the chord is.
    const double grid = dist(&node->pnt, &end->pnt, 0);
    if (horizontal == 1 && grid > 0)
        length *= dist(&node->pnt, &end->pnt, 1) / grid;
    return length;
}

double CFigures::GetFigureLength(const FigInfo* figure, int horizontal)
{
    double total = 0.0;
    int guard = 0;
    for (const SegmentPnt* n = figure ? figure->first : nullptr; n && guard < kMaxNodes; ++guard) {
        const SegmentPnt* end = GetSegmentEndNode(n);
        if (!end)
            break;
        total += GetSegmentLength(n, horizontal);
        n = end;
    }
    return total;
}

const SegmentPnt* CFigures::DrawSegment(const SegmentPnt* start, nvgraphics::Key key, int arrow)
{
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    const SegmentPnt* end = GetSegmentEndNode(start);
    if (!end || !db || key == nvgraphics::kNoKey || !db->OpenSegmentByKey(key))
        return end;
    // Its own subsegment, so that an arrow marks only this segment; the
    // style comes from the segment the caller opened.
    if (arrow == 1)
        db->OpenSegment("");
    const SegmentPnt* middle = start->next;
    if (middle != end && is_arc_node(middle->type)) {
        Pnt through = middle->pnt;
        int ccw = 0;
        if (middle->type == SegmentPnt::kArc3Point) {
            ccw = NDCModel::IsCounterClockwise(start->pnt, end->pnt, middle->pnt);
        } else {
            const int larger = middle->type == SegmentPnt::kArc2 ? 1 : 0;
            through = ArcMiddle(start->pnt, middle->pnt, end->pnt, larger);
            ccw = IsArcCounterClockwise(&start->pnt, &middle->pnt, &end->pnt, larger);
        }
        model->InsertArc3(start->pnt, through, end->pnt);
        if (arrow == 1)
            db->SetCallback(ccw ? "draw dc polyline = arrow_ccw" : "draw dc polyline = arrow_cw");
    } else {
        model->InsertLine(start->pnt, end->pnt, 1);
        if (arrow == 1)
            db->SetCallback("draw dc polyline = arrow_line");
    }
    if (arrow == 1)
        db->CloseSegment();
    db->CloseSegment();
    return end;
}

void CFigures::DrawFigure(const FigInfo* figure, nvgraphics::Key key, int arrow)
{
    int guard = 0;
    for (const SegmentPnt* n = figure ? figure->first : nullptr; n && guard < kMaxNodes; ++guard)
        n = DrawSegment(n, key, arrow);
}

SegmentPnt* CFigures::ReverseFigure(FigInfo* figure, SegmentPnt* node)
{
    if (!figure || !figure->first)
        return nullptr;
    // The segment that started at node ends at this node: after the turn it
    // starts there.
    SegmentPnt* segmentStart = node ? const_cast<SegmentPnt*>(GetSegmentEndNode(node)) : nullptr;
    SegmentPnt* last = nullptr;
    int guard = 0;
    for (SegmentPnt* n = figure->first; n && guard < kMaxNodes; ++guard) {
        SegmentPnt* next = n->next;
        n->next = n->prev;
        n->prev = next;
        last = n;
        n = next;
    }
    figure->first = last;
    std::int16_t number = 1;
    for (SegmentPnt* n = figure->first; n; n = n->next)
        n->num = number++;
    WriteFigure(figure);
    DrawAll();
    return segmentStart;
}
