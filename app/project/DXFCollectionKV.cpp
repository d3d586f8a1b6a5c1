#include "app/project/DXFCollectionKV.h"

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"
#include "framework/CWinApp.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"

namespace {

constexpr UINT IDS_CONVERT_TITLE = 27802;
constexpr UINT IDS_POINTS_ONLY = 27803;
constexpr UINT IDS_VERTEX_DESC = 27806;
constexpr int kDxfKind = 6;
constexpr int kMiddleOfArc = 2;
constexpr int kCommandLine = 2332;
constexpr int kCommandArcPoint = 2334;
// A DXF polyline's vertices are bounded by what a drawing can hold.
constexpr int kMaxVertices = 1000000;

}  // namespace

DXFCollectionKV::DXFCollectionKV() : Object(nullptr) {}

DXFCollectionKV::~DXFCollectionKV() = default;

int DXFCollectionKV::ConvertFigure(FigInfo* figure)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    CFigures* figures = app ? app->GetFigures() : nullptr;
    if (!figure || figure->type != kDxfKind || !store || !figures)
        return 0;
    CPrompt prompt(CString(CLoadStr(IDS_CONVERT_TITLE)), 4);
    const int pointsOnly = prompt.AskYesNo(CString(CLoadStr(IDS_POINTS_ONLY)), 0) == 1;
    FeatureControl* code = figure->fc;
    if (!code) {
        if (CTopoToolbar1* bar = app->GetTopoToolbar())
            code = bar->GetFeatureCode();
    }
    FigInfo* made = nullptr;
    int count = 0;
    for (const SegmentPnt* node = figure->first; node && count < kMaxVertices; node = node->next, ++count) {
        Pnt pnt = node->pnt;
        pnt.SetDesc(CString(CLoadStr(IDS_VERTEX_DESC)));
        if (!store->StoreVertexPoint(&pnt, nullptr))
            return 0;
        // A point already stored at the vertex is used under its own name.
        if (CgPoint* existing = pnt.key ? store->IdLookup(pnt.key) : nullptr)
            existing->getPnt(&pnt);
        if (pointsOnly)
            continue;
        const int command = node->segKind == kMiddleOfArc ? kCommandArcPoint : kCommandLine;
        made = figures->AddPoint(&pnt, command, code, made, 0, 0);
    }
    if (made)
        figures->SetFigureOpen(made, 0);
    return 1;
}
