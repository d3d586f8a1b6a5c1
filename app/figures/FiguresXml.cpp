// The figures in the LandXML job file: "Chain" elements of the linework
// surface, and plan features that carry their geometry.
#include <cmath>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/FeatureControl.h"
#include "framework/CWinApp.h"
#include "model/FStream.h"
#include "model/XmlAttr.h"
#include "ui/CLoadStr.h"

namespace {

const wchar_t* const kChain = L"Chain";
constexpr UINT IDS_NO_DESCRIPTION = 22087;
constexpr UINT IDS_DESCRIPTION_MARK = 22088;
constexpr int kMaxNodes = 1000000;

// Attribute values are escaped: a name typed as "A&B" or with quotation
// marks would otherwise make the whole job file unreadable.
void attribute(FStream& out, const wchar_t* name, const CString& value)
{
    out.write(L" ");
    out.write(name);
    out.write(L"=\"");
    out.write(xmlEscape(value).GetString());
    out.write(L"\"");
}

// A coordinate as the job file writes one ("%.8lf").
void number(FStream& out, double value)
{
    CString text;
    text.Format(L"%.8lf", value);
    out.write(text.GetString());
}

// A point element's text: "north east" and the elevation where it has one.
void position(FStream& out, const Pnt& p)
{
    number(out, p.northing);
    out.write(L" ");
    number(out, p.easting);
    if (defined(p.elevation)) {
        out.write(L" ");
        number(out, p.elevation);
    }
}

}  // namespace

void CFigures::ChainTexts(const FigInfo* figure, CString& name, CString& desc, CString& code, int& dtm)
{
    const CString noDesc = CLoadStr(IDS_NO_DESCRIPTION);
    const CString descMark = CLoadStr(IDS_DESCRIPTION_MARK);
    name.Empty();
    desc.Empty();
    code.Empty();
    dtm = 12;
    if (const FeatureControl* e = figure->fc) {
        code = e->code.IsEmpty() ? e->description : e->code;
        if (code == noDesc || code == descMark)
            code = L"NODESC";
        // No blank after the number: a reader takes the name as it stands.
        name.Format(L"%s%d", code.GetString(), static_cast<int>(figure->grp));
        if (!e->code.IsEmpty())
            desc = figure->name;
        else if (figure->name.CompareNoCase(e->description) != 0)
            desc = figure->name;
        if (desc == descMark)
            desc = L"NODESC";
        dtm = e->slot4 != 0 ? 11 : 12;
    } else {
        name.Format(L"\"\":%d %s", static_cast<int>(figure->grp), figure->name.GetString());
    }
}

CString CFigures::NodeReference(const SegmentPnt* node) const
{
    CString reference = node->pnt.GetIdTxt();
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    if (app && app->m_prefixCode) {
        const CString noDesc = CLoadStr(IDS_NO_DESCRIPTION);
        const CString descMark = CLoadStr(IDS_DESCRIPTION_MARK);
        CgPointKV* point = m_pointStore ? m_pointStore->FindPoint(reference) : nullptr;
        CString pointCode = point && point->hasValue_Code() ? point->getCode() : CString();
        if (pointCode.IsEmpty() || pointCode == noDesc || pointCode == descMark)
            pointCode = L"NODESC";
        reference = pointCode + reference;
    }
    return reference;
}

void CFigures::WriteChain(FStream& stream, const FigInfo* figure) const
{
    if (!figure)
        return;
    CString name, desc, code;
    int dtm = 12;
    ChainTexts(figure, name, desc, code, dtm);
    stream.write(L"<");
    stream.write(kChain);
    attribute(stream, L"name", name);
    if (!desc.IsEmpty())
        attribute(stream, L"desc", desc);
    attribute(stream, L"code", code);
    attribute(stream, L"DTMAttribute", CString(dtm == 11 ? L"feature" : L"ground"));
    stream.write(L">");
    int guard = 0;
    for (const SegmentPnt* node = figure->first; node && guard < kMaxNodes; node = node->next, ++guard) {
        stream.write(xmlEscape(NodeReference(node)).GetString());
        if (node->next)
            stream.write(L" ");
    }
    stream.write(L"</");
    stream.write(kChain);
    stream.write(L">");
}

bool CFigures::HasPlanGeometry(const FigInfo* figure)
{
    return figure && figure->first && figure->first->next;
}

void CFigures::WritePlanFeature(FStream& stream, const FigInfo* figure, double splineDensity) const
{
    if (!HasPlanGeometry(figure))
        return;
    CString name, desc, code;
    int dtm = 12;
    ChainTexts(figure, name, desc, code, dtm);
    stream.write(L"<PlanFeature");
    attribute(stream, L"name", name);
    if (!desc.IsEmpty())
        attribute(stream, L"desc", desc);
    stream.write(L"><CoordGeom>");
    auto point = [&](const wchar_t* element, const SegmentPnt* node, const Pnt* at) {
        stream.write(L"<");
        stream.write(element);
        if (node)
            attribute(stream, L"pntRef", NodeReference(node));
        stream.write(L">");
        position(stream, at ? *at : node->pnt);
        stream.write(L"</");
        stream.write(element);
        stream.write(L">");
    };
    auto line = [&](const SegmentPnt* a, const SegmentPnt* b) {
        stream.write(L"<Line>");
        point(L"Start", a, nullptr);
        point(L"End", b, nullptr);
        stream.write(L"</Line>");
    };
    int guard = 0;
    const SegmentPnt* a = figure->first;
    while (a && a->next && guard++ < kMaxNodes) {
        const SegmentPnt* b = a->next;
        if (EndsSplineSpan(b)) {
            // A smooth curve is one irregular line through its nodes and
            // the points between them, densified as the DXF export does.
            std::vector<Pnt> points{a->pnt};
            const SegmentPnt* end = a;
            for (const SegmentPnt* n = b; EndsSplineSpan(n) && guard++ < kMaxNodes; n = n->next) {
                if (n->prev != end)
                    break;
                for (const Pnt& p : SplineSpanVertices(n, splineDensity))
                    points.push_back(p);
                points.push_back(n->pnt);
                end = n;
                // The node after the run ends it.
                if (n->type != SegmentPnt::kSpline)
                    break;
            }
            // A list of three values each holds every point whole: a point
            // without elevation is written at 0 there, as the file's other
            // surfaces do for a missing height.
            stream.write(L"<IrregularLine>");
            point(L"Start", a, nullptr);
            point(L"End", end, nullptr);
            stream.write(L"<PntList3D>");
            for (size_t i = 0; i < points.size(); ++i) {
                if (i > 0)
                    stream.write(L" ");
                Pnt p = points[i];
                if (!defined(p.elevation))
                    p.elevation = 0.0;
                position(stream, p);
            }
            stream.write(L"</PntList3D></IrregularLine>");
            a = end;
            continue;
        }
        const bool arc = b->type == SegmentPnt::kArc1 || b->type == SegmentPnt::kArc2 ||
                         b->type == SegmentPnt::kArc3Point;
        const SegmentPnt* c = arc ? b->next : nullptr;
        Pnt centre;
        centre.InitPnt();
        double radius = 0.0;
        if (arc && c && InitSegmentCalc(a) && GetArcCentre(a, &centre) == 1 && GetArcRadius(a, &radius) == 1 &&
            std::isfinite(radius) && radius > 0.0) {
            bool ccw = false;
            if (b->type == SegmentPnt::kArc3Point) {
                // Through the middle node: the turn of A, B, C in plan.
                const double cross = (b->pnt.easting - a->pnt.easting) * (c->pnt.northing - a->pnt.northing) -
                                     (b->pnt.northing - a->pnt.northing) * (c->pnt.easting - a->pnt.easting);
                ccw = cross > 0.0;
            } else {
                ccw = IsArcCounterClockwise(&a->pnt, &b->pnt, &c->pnt, b->type == SegmentPnt::kArc2 ? 1 : 0) == 1;
            }
            stream.write(L"<Curve");
            attribute(stream, L"rot", CString(ccw ? L"ccw" : L"cw"));
            stream.write(L" radius=\"");
            number(stream, radius);
            stream.write(L"\" length=\"");
            number(stream, GetSegmentLength(a, 1));
            stream.write(L"\">");
            point(L"Start", a, nullptr);
            point(L"Center", b->type == SegmentPnt::kArc3Point ? nullptr : b, &centre);
            point(L"End", c, nullptr);
            stream.write(L"</Curve>");
            a = c;
            continue;
        }
        // A line; an arc not ended, or one that makes no circle, is drawn
        // as the straight lines through its nodes.
        line(a, b);
        a = b;
    }
    stream.write(L"</CoordGeom></PlanFeature>");
}
