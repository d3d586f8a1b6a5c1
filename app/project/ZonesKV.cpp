/*
 * Samples the zones of one template side at stations and turns the results into a band on the map,
 * lines in the section view and number pairs for a cross-section. The band and the cross-section
 * both get their points from ZonePoint, which joins a plan position to a grade line height; the
 * section view works from offsets and heights alone. Every walk over the zones runs in priority
 * order, and that order decides which edges are joined, which colour a zone gets and which zone
 * supplies the slopes. Zone offsets are multiplied by Sign() before use, so the left side lies at
 * negative offsets.
 */
#include "app/project/ZonesKV.h"

#include <cmath>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCModel.h"
#include "app/project/AlignmentKV.h"
#include "app/project/ChainKV.h"
#include "app/project/DesignSegment.h"
#include "app/project/LineKV.h"
#include "app/project/ProfAlignKV.h"
#include "compute/Pnt.h"
#include "framework/CWinApp.h"
#include "model/CrossSectSurf.h"
#include "model/PntList2D.h"
#include "model/Zone.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CKVBaseApp.h"

ZonesKV::ZonesKV(Object* parent) : Zones(parent) {}

ZonesKV::~ZonesKV() = default;

ProfAlignKV* ZonesKV::GradeLineOf(AlignmentKV& alignment)
{
    // The active profile wins without being asked whether it yields a height; ZonePoint learns
    // that station by station.
    return alignment.activeProfile ? alignment.activeProfile : alignment.FirstGradeLine(nullptr);
}

int ZonesKV::ZonePoint(AlignmentKV& alignment, StaInternal station, double offset, Pnt* out)
{
    if (!out)
        return 0;
    const double d = alignment.InternalToDistance(station);
    // The allowance is at the far end only: on an alignment 100 long, 100.0005 still gives a
    // point, while 100.002 and -0.0005 give none.
    if (d < 0.0 || d > alignment.getLength() + 0.001)
        return 0;
    double elevation = 0.0;
    // Past the grade line's ends the template is held at the end's height;
    // where the line gives none between its ends (a grade it cannot work
    // out) there is no point rather than another element's height.
    if (ProfAlignKV* line = GradeLineOf(alignment); line && !line->GetElevationHeldPastEnds(&elevation, d))
        return 0;
    if (!alignment.PointAtDistance(out, d, offset, 0))
        return 0;
    // Set after the plan lookup, so the height is the grade line's whatever PointAtDistance left
    // in the point. Without a grade line it is 0.
    out->elevation = elevation;
    return 1;
}

void ZonesKV::DrawSection(StaInternal station, double base, double factor, int widthMode)
{
    if (zone().IsEmpty())
        return;
    // The polyline starts on the centreline and gains one point per zone. With base 10, factor 1,
    // offset 3.5 and vertical offset -0.07, the next point is (3.5, 9.93), or (-3.5, 9.93) on the
    // left.
    std::vector<Pnt> points{Pnt(0.0, base, 0.0)};
    ForEachZone([&](Zone* z) {
        double inner = 0.0;
        const double o = Sign() * getZoneOffset(z, station, widthMode);
        const double y = (getZoneVertOffset(z, station, inner, widthMode) + base) * factor;
        points.emplace_back(o, y, 0.0);
    });
    NDCModel* model = NDCModel::Get();
    if (!model)
        return;
    auto* app = dynamic_cast<CKVBaseApp*>(AfxGetApp());
    const int bitmap = app && app->IsHD_UseLegacyBitmap() ? 3185 : 2639;
    // Starts at 1 because each pass draws back to the point before it; the symbol marks the outer
    // end, so the centre point gets none.
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Offsets and heights, not job coordinates: the model's origin
        // has no part in them (and must not be fixed by them).
        model->InsertLine(points[i - 1], points[i], 0);
        model->InsertSymbolXYZ(points[i].easting, points[i].northing, 0.0, bitmap, 0);
    }
}

void ZonesKV::Clear()
{
    ForEachZone([](Zone* z) {
        // Zones without a segment key are passed over. The DesignSegment lives for this one
        // statement, so its constructor and destructor do all the work.
        if (z->getNDCkey())
            DesignSegment segment(*z, false);
    });
}

void ZonesKV::FillSection(AlignmentKV& alignment, CrossSectSurf& section, StaInternal station)
{
    // A section that already has a list keeps it, and the pairs go after those present, so a
    // second side can add to the first one's.
    if (section.getPntList2D().IsEmpty())
        section.getPntList2D().AddTail(new PntList2D(&section));
    PntList2D* list = section.getPntList2D().GetHead();
    if (!list)
        return;
    Pnt2DCollection& pairs = list->getCollection();
    bool edgeAtCentre = false;
    Zone* lastZone = nullptr;
    ForEachZone([&](Zone* z) {
        double inner = 0.0;
        const double o = getZoneOffset(z, station, 1);
        const double v = getZoneVertOffset(z, station, inner, 1);
        if (std::fabs(o) <= 0.001)
            edgeAtCentre = true;
        Pnt p;
        if (ZonePoint(alignment, station, Sign() * o, &p)) {
            // The list is flat, offset then elevation, so both values must be added together. Left
            // edges at 3.5 and 5 give -3.5, z1, -5, z2 and then 0 with the centre height.
            pairs.Add(Sign() * o);
            pairs.Add(p.elevation + v);
        }
        lastZone = z;
    });
    if (getSide() == 2 && !edgeAtCentre) {
        Pnt centre;
        if (ZonePoint(alignment, station, 0.0, &centre)) {
            pairs.Add(0.0);
            pairs.Add(centre.elevation);
        }
    }
    double cut = 0.0, fill = 0.0;
    // The last zone in priority order supplies the slopes; when it has none at this station, the
    // section keeps those it had.
    if (lastZone && lastZone->getCutFillAtSta(station, cut, fill)) {
        section.setCutSlope(cut);
        section.setFillSlope(fill);
    }
}

void ZonesKV::ColourZones()
{
    int index = getSide() == 2 ? 23 : 33;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    const int foreground = app ? app->GetMapForeground() : 0;
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    ForEachZone([&](Zone* z) {
        // A missing segment is made first, since the colours below are set inside the open segment
        // and need its key. The index rises for each zone even if its segment can't be opened, so
        // colours stay tied to priority order.
        if (!z->getNDCkey())
            z->CreateNDCSegment(L"");
        z->SetClrIndex(index);
        if (z->getNDCkey() && db.OpenSegmentByKey(static_cast<nvgraphics::Key>(z->getNDCkey()))) {
            db.SetColourByIndex("faces", index);
            db.SetColourByIndex("edges", foreground);
            db.SetColourByIndex("lines", 5);
            db.CloseSegment();
        }
        ++index;
    });
}

void ZonesKV::DrawGeometry(AlignmentKV& alignment, int useElevations, int facesOn)
{
    DesignSegment side(*this, true);
    NDCModel* model = NDCModel::Get();
    if (!side.IsOpen() || !model)
        return;
    nvgraphics::GraphicsDatabase& db = *model->GetDatabase();
    db.SetVisibility("lines=on,edges=on");
    db.SetVisibility(facesOn ? "faces=on" : "faces=off");
    db.SetColour("edges=black");
    ColourZones();
    const double originX = model->GetOriginX();
    const double originY = model->GetOriginY();
    const double originZ = model->GetOriginZ();
    // Five metres in the job's unit.
    double step = 5.0;
    // Unit 0 takes the foot of 0.3048 m and unit 1 the foot of 1200/3937 m, so the step is about
    // 16.404 in both; otherwise it stays 5.
    if (auto* app = dynamic_cast<CKVBaseApp*>(AfxGetApp())) {
        const int units = app->Util_GetOldUnits(0);
        if (units == 0)
            step = 5.0 / 0.3048;
        else if (units == 1)
            step = 5.0 / (1200.0 / 3937.0);
    }
    const double sign = Sign();
    ForEachZone([&](Zone* z) {
        DesignSegment segment(*z, true);
        if (!segment.IsOpen())
            return;
        bool havePrevious = false;
        Pnt prevInner, prevOuter;
        // One shell for the band: four vertices and one face per step.
        std::vector<float> vertices;
        std::vector<int> faces;
        auto vertex = [&](const Pnt& p) {
            // Taking off the model's origin before narrowing to float keeps the detail: near
            // 5,000,000 a float can only move in steps of 0.5.
            vertices.push_back(static_cast<float>(p.easting - originX));
            vertices.push_back(static_cast<float>(p.northing - originY));
            vertices.push_back(useElevations ? static_cast<float>(p.elevation - originZ) : 0.0f);
        };
        // The walk goes by internal stations, as the zones are given.
        auto line = [&](double internal) {
            const StaInternal s(internal);
            double inner = 0.0;
            const double outer = getZoneOffset(z, s, 1);
            const double width = z->getWidthAtSta(s);
            const double vOuter = getZoneVertOffset(z, s, inner, 1);
            Pnt a, b;
            // Both edges must exist before anything is stored. A station without them adds no
            // face, and the next good section is joined to the last good one.
            if (!ZonePoint(alignment, s, sign * (outer - width), &a) || !ZonePoint(alignment, s, sign * outer, &b))
                return;
            a.elevation += inner;
            b.elevation += vOuter;
            if (havePrevious) {
                const int first = static_cast<int>(vertices.size() / 3);
                // The corners go round the quad, out along the previous section and back along
                // this one; swapping a and b would make the sides cross.
                for (const Pnt* p : {&prevInner, &prevOuter, &b, &a})
                    vertex(*p);
                // A face is its corner count followed by the vertex indices. Quads share no
                // vertices, so three steps give 12 vertices and 15 integers.
                faces.insert(faces.end(), {4, first, first + 1, first + 2, first + 3});
            }
            prevInner = a;
            prevOuter = b;
            havePrevious = true;
        };
        const double start = z->getStaStart(), end = z->getStaEnd();
        // Leaves only this zone's lambda; the other zones are still drawn. Equal start and end
        // pass, but give a single section and so no face.
        if (start == UNSET_VALUE || end == UNSET_VALUE || end < start)
            return;
        line(start);
        // Section lines every step within each horizontal element, and at
        // every element end, so the band follows curves and joints.
        double r = start;
        // ElementAt counts from 0 and elementStart from 1, hence the index + 1 below.
        int index = alignment.ElementIndexAtDistance(alignment.InternalToDistance(StaInternal(start)));
        // The internal station at the start of element n (1-based).
        const auto elementStart = [&](int n) {
            return alignment.DistanceToInternal(alignment.DistanceAtElementStart(n)).value;
        };
        for (Object* element = alignment.ElementAt(index); element && r < end;
             element = alignment.ElementAt(++index)) {
            if (auto* chain = dynamic_cast<ChainKV*>(element)) {
                // A chain is walked piece by piece from its own start; arcs
                // are sampled like curves, a straight piece needs only its end.
                double at = elementStart(index + 1);
                for (const ChainKV::Segment& piece : chain->Walk()) {
                    // Clipped to the zone's end, while the position moves on by the full piece
                    // length. Pieces that end at or before r, such as those ahead of the zone's
                    // start, add nothing.
                    const double e = std::min(at + piece.length, end);
                    if (e > r) {
                        int guard = 0;
                        if (piece.arc)
                            for (double s = r + step; s < e && guard < 100000; s += step, ++guard)
                                line(s);
                        line(e);
                        r = e;
                    }
                    at += piece.length;
                    if (r >= end)
                        break;
                }
                continue;
            }
            auto* geometry = dynamic_cast<CoordGeomType*>(element);
            if (!geometry)
                continue;
            const double elementEnd = elementStart(index + 1) + geometry->getLength();
            const double e = std::min(elementEnd, end);
            int guard = 0;
            // With step 5, an element from 0 to 12 and a zone starting at 0, sections fall at 0,
            // 5, 10 and 12; the next element goes on from 12 with 17.
            for (double s = r + step; s < e && guard < 100000; s += step, ++guard)
                line(s);
            if (e > r)
                line(e);
            r = e;
        }
        if (!faces.empty())
            model->InsertShell(static_cast<int>(vertices.size() / 3), vertices.data(), static_cast<int>(faces.size()),
                               faces.data(), 0);
    });
}
