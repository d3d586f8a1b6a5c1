// Finding and labelling figures and their nodes.
#include "app/figures/Figures.h"
#include "compute/FeatureControl.h"
#include "ui/FigureDB.h"

namespace {
// Reads figures without changing them, building their labels and answering questions about their
// nodes by following the links from the first node.
constexpr int kMaxNodes = 1000000;
}

void CFigures::GetFigureLabel(CString& label, const FigInfo* figure)
{
    label.Empty();
    if (!figure || !figure->fc)
        return;
    const FeatureControl* fc = figure->fc;
    if (!fc->code.IsEmpty()) {
        label.Format(L"%s:%d", fc->code.GetString(), static_cast<int>(figure->grp));
        return;
    }
    // Without a code the description stands in, and a name that differs from it follows directly:
    // Fence, 3 and North give Fence:3North.
    label.Format(L"%s:%d", fc->description.GetString(), static_cast<int>(figure->grp));
    if (figure->name.CompareNoCase(fc->description) != 0)
        label += figure->name;
}

CString CFigures::GetFigureLabel(const FigInfo* figure)
{
    CString label;
    GetFigureLabel(label, figure);
    return label;
}

int CFigures::GetNextNodeType(const SegmentPnt* node) { return node && node->next ? node->next->type : -1; }

int CFigures::HasSplineNodes(const FigInfo* figure)
{
    int guard = 0;
    for (const SegmentPnt* n = figure ? figure->first : nullptr; n && guard < kMaxNodes; n = n->next, ++guard)
        if (n->type == SegmentPnt::kSpline)
            return 1;
    return 0;
}

// Compares the point names at both ends, not the closed flag. A single node is both ends, so it
// counts as closed.
int CFigures::IsClosedByIds(const FigInfo* figure)
{
    if (!figure || !figure->first)
        return 0;
    const SegmentPnt* last = figure->first;
    for (int guard = 0; last->next && guard < kMaxNodes; ++guard)
        last = last->next;
    return last->pnt.idTxt == figure->first->pnt.idTxt ? 1 : 0;
}
