// DXF drawings shown as map backgrounds: one layer object per DXF layer,
// switched on and off from the background grid, and what the surveyor picks
// on a layer (a marker, a polyline, an arc) turned into project points and
// linework.
#pragma once

#include <memory>

#include "compute/Pnt.h"
#include "model/HeaderElements.h"
#include "model/ModelCollections.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/FigureDB.h"

class CGridCtrl;
class CgPointKV;
class CoordGeomCollectionKV;
class CoordGeomKV;
class NDCDxf;

// One DXF layer, its entities drawn into its segment.
class DXFObjectKV : public DXFObject {
public:
    // The kind of a figure taken from a DXF layer.
    static constexpr int kDxfFigure = 6;

    explicit DXFObjectKV(Object* parent);
    DXFObjectKV(const DXFObjectKV&) = delete;
    DXFObjectKV& operator=(const DXFObjectKV&) = delete;
    // Releases the picked figure's nodes with the rest of the layer.
    ~DXFObjectKV() override;

    int OnGridClick(CGridCtrl*, int, int) override { return 0; }
    // "DXF layer: <name>" and a line end.
    void getHUDInfo(CString& info) override;
    // Deletes the layer's segment; the layer counts as neither drawn nor
    // loaded afterwards.
    void CacheUnload() override;

    // A new point (owned by the caller) at the picked marker, named by text
    // 27820 and described by the layer's name; null when the key is no
    // marker or its position cannot be read.
    CgPointKV* MakePointFromMarker(nvgraphics::Key key);
    // The layer's figure from the polyline or circular arc picked last in
    // the map view (its nodes in job coordinates); null for anything else.
    FigInfo* BuildFigureFromPick();
    // 1 when the key picked last in the map view is of that type, else 0.
    int IsPickedMarker() const;
    int IsPickedPolyline() const;
    int IsPickedCircularArc() const;

    FigInfo& PickedFigure() { return m_figure; }
    CoordGeomKV& CoordGeom() { return *m_coordGeom; }
    CoordGeomCollectionKV& CoordGeoms() { return *m_coordGeoms; }

    // The key the map view picked last; 0 when nothing was picked.
    static nvgraphics::Key LastPickedKey();

private:
    // Frees the picked figure's nodes and empties it.
    void ReleasePickedNodes();
    // Appends a node (job coordinates) to the picked figure.
    SegmentPnt* AppendNode(SegmentPnt* previous, const double* model, int type, nvgraphics::Key key);

    std::unique_ptr<CoordGeomKV> m_coordGeom;
    std::unique_ptr<CoordGeomCollectionKV> m_coordGeoms;
    FigInfo m_figure;
    Pnt m_point;
};

// The job's DXF layers keyed by layer name, with the reader that fills
// them. The layers are not written into the job file.
class DXFCollectionKV : public ElementCollection<OwnedStringMap<DXFObjectKV>> {
public:
    DXFCollectionKV();
    DXFCollectionKV(const DXFCollectionKV&) = delete;
    DXFCollectionKV& operator=(const DXFCollectionKV&) = delete;
    ~DXFCollectionKV() override;

    void toXml(FStream&) override {}
    // A new layer with its segment, everything but faces shown, filed under
    // its name; a layer of that name held before is deleted.
    DXFObjectKV* AddLayer(const CString& name, const CString& path);
    // 1 shows the text of every layer; any other value hides it.
    void SetTextVisible(int value);
    int GetTextVisible() const { return m_textShown; }
    // A click on a layer's row (column 0, below the header) switches the
    // layer and shows its state as the cell's image; 1 when handled.
    int OnGridClick(CGridCtrl* grid, int row, int col) override;
    // Stores a DXF figure's vertices as project points and, unless the
    // user wants points only, as a new figure of the figure's code. 1 when
    // every point was stored, 0 when storing stopped at one.
    int StoreFigure(FigInfo* figure);
    // Deletes every layer and empties the collection's segment.
    void CacheUnload() override;

    NDCDxf& Reader() { return *m_reader; }

private:
    std::unique_ptr<NDCDxf> m_reader;
    int m_textShown = 0;
};
