/*
 * Brings figures and their segment parts to their defaults and manages the segment list, whose
 * unique pointers free the segments when the list is cleared or the figure is destroyed.
 */
#include "compute/Figure.h"

void align_figseg::InitAlignFigSeg() {
    kind = 0;
    option1 = 1;
    arcOption = 1;
    segNumber = 30;
    startStation = 0.0;
    for (int i = 0; i < POINT_SLOTS; ++i) {
        pntIds[i].Empty();
        pntKeys[i] = 0;
    }
}

void template_figseg::InitTemplateFigSeg() {
    kind = 0;
    value1 = 0.0;
    value2 = 0.0;
    templateName.Empty();
}

void template_cutfill_figseg::InitTemplateCutFillFigSeg() {
    kind = 0;
    value1 = 0.0;
    value2 = 0.0;
}

void FigSeg::InitFigSeg() {
    align.InitAlignFigSeg();
    templ.InitTemplateFigSeg();
    cutfill.InitTemplateCutFillFigSeg();
}

void Figure::InitFigure() {
    DeleteContents();
    number = 0;
    headerValue = 0;
    name.Empty();
    startStation = 0.0;
    code.Empty();
    reserved = 0;
    setting1 = 1;
    kind = 8;
    setting3 = 1;
    setting4 = 6;
}

void Figure::DeleteContents() { m_segs.clear(); }

FigSeg* Figure::GetSegment(unsigned index) const {
    return index < m_segs.size() ? m_segs[index].get() : nullptr;
}

void Figure::AppendSegment(FigSeg* seg) { m_segs.emplace_back(seg); }

int Figure::InsertNewSegment(unsigned index) {
    if (index >= m_segs.size()) {
        return 0;
    }
    // The check above keeps the position inside the list. Later segments move up one index, but
    // pointers obtained from GetSegment stay valid, because only the owning pointers move.
    m_segs.insert(m_segs.begin() + index, std::make_unique<FigSeg>());
    return 1;
}
