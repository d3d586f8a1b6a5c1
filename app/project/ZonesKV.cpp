#include "app/project/ZonesKV.h"

#include <cmath>
#include <vector>

#include "app/mapview/NDCModel.h"
#include "app/project/AlignmentKV.h"
#include "app/project/DesignSegment.h"
#include "app/project/LineKV.h"
#include "app/project/ProfAlignKV.h"
#include "compute/Pnt.h"
#include "framework/CWinApp.h"
#include "model/CrossSectSurf.h"
#include "model/PntList2D.h"
#include "model/Zone.h"
#include "ui/CKVBaseApp.h"

ZonesKV::ZonesKV(Object* parent) : Zones(parent) {}

ZonesKV::~ZonesKV() = default;

ProfAlignKV* ZonesKV::GradeLineOf(AlignmentKV& alignment)
{
    return alignment.activeProfile ? alignment.activeProfile : alignment.FirstGradeLine(nullptr);
}

int ZonesKV::ZonePoint(AlignmentKV& alignment, double station, double offset, Pnt* out)
{
    if (!out)
        return 0;
    const double d = alignment.StationToDistance(station);
    if (d < 0.0 || d > alignment.getLength() + 0.001)
        return 0;
    double elevation = 0.0;
    if (ProfAlignKV* line = GradeLineOf(alignment)) {
        if (!line->GetVerticalCurveAt(&elevation, d)) {
            elevation = 0.0;
            const PVIElementCollection& list = line->PVIElements();
            const Object* last = list.IsEmpty() ? nullptr : list.GetTail();
            if (last && (last->getType() == kLandXMLElemPVI || last->getType() == kLandXMLElemParaCurve ||
                         last->getType() == kLandXMLElemUnsymParaCurve))
                elevation = line->GetElev(last);
        }
    }
    if (!alignment.StaOffsetToPoint(out, station, offset, 0))
        return 0;
    out->elevation = elevation;
    return 1;
}

void ZonesKV::DrawSection(double station, double base, double factor, int widthMode)
{
    if (zone().IsEmpty())
        return;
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
    for (std::size_t i = 1; i < points.size(); ++i) {
        model->InsertLine(points[i - 1], points[i], 1);
        model->InsertMarker(points[i].easting, points[i].northing, 0.0, 1);
    }
}

void ZonesKV::Clear()
{
    ForEachZone([](Zone* z) {
        if (z->getNDCkey())
            DesignSegment segment(*z, false);
    });
}

void ZonesKV::FillSection(AlignmentKV& alignment, CrossSectSurf& section, double station)
{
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
    // The cut and fill slopes of the last zone belong with the section: the
    // model's section surface has no place for them yet.
    (void)lastZone;
}

void ZonesKV::ColourZones()
{
    int index = getSide() == 2 ? 23 : 33;
    ForEachZone([&](Zone* z) {
        if (!z->getNDCkey())
            z->CreateNDCSegment(L"");
        z->SetClrIndex(index++);
    });
}

void ZonesKV::DrawGeometry(AlignmentKV& alignment, int useElevations, int)
{
    if (!getNDCkey())
        CreateNDCSegment(L"");
    if (!getNDCkey())
        return;
    ColourZones();
    NDCModel* model = NDCModel::Get();
    // Five metres in the job's unit.
    double step = 5.0;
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
        if (!segment.IsOpen() || !model)
            return;
        bool havePrevious = false;
        Pnt prevInner, prevOuter;
        auto line = [&](double s) {
            double inner = 0.0;
            const double outer = getZoneOffset(z, s, 1);
            const double width = z->getWidthAtSta(s);
            const double vOuter = getZoneVertOffset(z, s, inner, 1);
            Pnt a, b;
            if (!ZonePoint(alignment, s, sign * (outer - width), &a) || !ZonePoint(alignment, s, sign * outer, &b))
                return;
            a.elevation = useElevations ? a.elevation + inner : 0.0;
            b.elevation = useElevations ? b.elevation + vOuter : 0.0;
            if (havePrevious) {
                model->InsertLine(prevInner, prevOuter, 1);
                model->InsertLine(prevOuter, b, 1);
                model->InsertLine(b, a, 1);
                model->InsertLine(a, prevInner, 1);
            }
            prevInner = a;
            prevOuter = b;
            havePrevious = true;
        };
        const double start = z->getStaStart(), end = z->getStaEnd();
        if (start == UNSET_VALUE || end == UNSET_VALUE || end < start)
            return;
        line(start);
        // Section lines every step within each horizontal element, and at
        // every element end, so the band follows curves and joints.
        double r = start;
        int index = alignment.ElementIndexAt(start);
        for (Object* element = alignment.ElementAt(index); element && r < end;
             element = alignment.ElementAt(++index)) {
            auto* geometry = dynamic_cast<CoordGeomType*>(element);
            if (!geometry)
                continue;
            const double elementEnd = alignment.StationAtElementStart(index + 1) + geometry->getLength();
            const double e = std::min(elementEnd, end);
            int guard = 0;
            for (double s = r + step; s < e && guard < 100000; s += step, ++guard)
                line(s);
            if (e > r)
                line(e);
            r = e;
        }
    });
}
