// The job's background DXF layers; here what the line command bar needs of
// them: turning a picked DXF item into stored points and linework.
#pragma once

#include "model/Object.h"

class FigInfo;

class DXFCollectionKV : public Object {
public:
    DXFCollectionKV();
    DXFCollectionKV(const DXFCollectionKV&) = delete;
    DXFCollectionKV& operator=(const DXFCollectionKV&) = delete;
    ~DXFCollectionKV() override;

    // For a temporary figure of a DXF item (kind 6): asks once whether to
    // store points only, stores every vertex as a point (one already stored
    // at a vertex may be used instead) and, unless points only was chosen,
    // joins them into a new finished figure (a three-point arc for an arc
    // item) under the item's code, else the topo bar's. 1, or 0 when a
    // vertex could not be stored or the figure is not a DXF item.
    int ConvertFigure(FigInfo* figure);
};
