/*
 * Writes the project's linework twice: as point chains inside one surface, then as plan features
 * carrying the geometry. Both passes walk the same figure list, which comes from the running
 * program and not from this collection's own map.
 */
#include "app/project/FiguresCollectionKV.h"

#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "framework/CWinApp.h"
#include "model/XmlAttr.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_LINEWORK = 27641;
}

void FiguresCollectionKV::toXml(FStream& out)
{
    CgPointsKV* active = TheLXDoc().GetActivePoints();
    out.write(L"<Surfaces>");
    xmlattr::startTag(out, L"Surface");
    xmlattr::text(out, L"name", active ? active->getName() : CString());
    xmlattr::text(out, L"desc", CString(CLoadStr(IDS_LINEWORK)));
    out.write(L">");
    out.write(L"<SourceData>");
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CFigures* figures = app ? app->GetFigures() : nullptr;
    // Without a program or figures the loop starts at null, so the surrounding elements are still
    // written and stay well formed.
    for (const FigInfo* figure = figures ? figures->GetFirstFigure() : nullptr; figure; figure = figure->next)
        figures->WriteChain(out, figure);
    xmlattr::endTag(out, L"SourceData");
    xmlattr::endTag(out, L"Surface");
    xmlattr::endTag(out, L"Surfaces");
    // The chains name the points only; readers that take geometry find the
    // figures' lines, arcs and smooth curves in plan features.
    bool any = false;
    // Looks ahead for one figure with plan geometry, so that no empty PlanFeatures element is
    // written.
    for (const FigInfo* figure = figures ? figures->GetFirstFigure() : nullptr; figure && !any; figure = figure->next)
        any = CFigures::HasPlanGeometry(figure);
    if (!any)
        return;
    xmlattr::startTag(out, L"PlanFeatures");
    xmlattr::text(out, L"name", CString(CLoadStr(IDS_LINEWORK)));
    out.write(L">");
    const double density = app ? static_cast<double>(app->GetViewRes()) : 10.0;
    // figures needs no null test here: any can only have become true by walking its list.
    for (const FigInfo* figure = figures->GetFirstFigure(); figure; figure = figure->next)
        figures->WritePlanFeature(out, figure, density);
    xmlattr::endTag(out, L"PlanFeatures");
}
