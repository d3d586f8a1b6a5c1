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

void CFigures::DrawFigure(const FigInfo* figure, nvgraphics::Key key, int arrow)
{
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (!figure || !figure->first || !db || key == nvgraphics::kNoKey || !db->OpenSegmentByKey(key))
        return;
    // Each segment gets its own subsegment so that an arrow callback marks
    // only that segment; the style comes from the segment the caller opened.
    auto draw = [&](auto&& insert, const char* arrowCallback) {
        if (arrow != 1) {
            insert();
            return;
        }
        db->OpenSegment("");
        db->SetCallback(arrowCallback);
        insert();
        db->CloseSegment();
    };
    const SegmentPnt* from = figure->first;
    const SegmentPnt* node = from->next;
    for (int guard = 0; node && guard < kMaxNodes; ++guard) {
        if (is_arc_node(node->type) && node->next) {
            const SegmentPnt* to = node->next;
            Pnt middle = node->pnt;
            int ccw = 0;
            if (node->type == SegmentPnt::kArc3Point) {
                ccw = NDCModel::IsCounterClockwise(from->pnt, to->pnt, node->pnt);
            } else {
                const int larger = node->type == SegmentPnt::kArc2 ? 1 : 0;
                middle = ArcMiddle(from->pnt, node->pnt, to->pnt, larger);
                ccw = IsArcCounterClockwise(&from->pnt, &node->pnt, &to->pnt, larger);
            }
            draw([&] { model->InsertArc3(from->pnt, middle, to->pnt); },
                 ccw ? "draw dc polyline = arrow_ccw" : "draw dc polyline = arrow_cw");
            from = to;
            node = to->next;
            continue;
        }
        draw([&] { model->InsertLine(from->pnt, node->pnt, 1); }, "draw dc polyline = arrow_line");
        from = node;
        node = node->next;
    }
    db->CloseSegment();
}
