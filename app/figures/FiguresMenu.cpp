// The figures' operations for the topo bar, the menus and the key map.
#include "app/figures/FigureListDlg.h"
#include "app/figures/Figures.h"
#include "app/mapview/NDCModel.h"
#include "compute/FeatureControl.h"
#include "ui/FigureDB.h"

namespace {
const CString kActiveSketch = L"activefig";
}

CString CFigures::GetFigureLabel(const FigInfo* figure)
{
    if (!figure)
        return CString();
    CString code = figure->fc ? figure->fc->code : CString();
    if (code.IsEmpty())
        code = figure->name;
    CString label;
    label.Format(L"%s:%d", code.GetString(), static_cast<int>(figure->num));
    return label;
}

void CFigures::ShowActiveFigure(SegmentPnt* node)
{
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    if (!db)
        return;
    if (!node || !node->fig) {
        model->DeleteSketch(kActiveSketch);
        return;
    }
    const nvgraphics::Key sketch = model->ResetSketch(kActiveSketch);
    if (sketch == nvgraphics::kNoKey || !db->OpenSegmentByKey(sketch))
        return;
    const SegmentPnt* previous = nullptr;
    // A figure's chain is bounded by its node count as the table holds it.
    int guard = 0;
    for (const SegmentPnt* n = node->fig->first; n && guard < 100000; n = n->next, ++guard) {
        model->InsertPntMarker(n->pnt);
        if (previous)
            model->InsertLine(previous->pnt, n->pnt, 1);
        previous = n;
    }
    db->CloseSegment();
}

int CFigures::PickFigure(FigInfo** chosen)
{
    if (chosen)
        *chosen = nullptr;
    CFigureListDlg dialog(GetFirstFigure());
    if (dialog.DoModal() != IDOK || !dialog.GetChosen())
        return 0;
    if (chosen)
        *chosen = dialog.GetChosen();
    return 1;
}

int CFigures::GetNextNodeType(const SegmentPnt* node)
{
    return node && node->next ? node->next->type : -1;
}

int CFigures::HasSpline(const FigInfo* figure)
{
    int guard = 0;
    for (const SegmentPnt* n = figure ? figure->first : nullptr; n && guard < 100000; n = n->next, ++guard)
        if (n->type == SegmentPnt::kSpline)
            return 1;
    return 0;
}
