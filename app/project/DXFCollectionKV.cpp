/*
 * Keeps the DXF background layers of the map, each with its own drawing below one shared segment,
 * and turns what the user picks in them into job points and figures. A layer reads the last picked
 * entity back from the graphics database, adds the drawing's origin to get job coordinates, and
 * chains the vertices as nodes it owns. The collection then walks such a chain, stores its
 * vertices as points and, if wanted, links them into a figure. Layers are owned by the
 * collection's map, so replacing or unloading one deletes its drawing before the object.
 */
#include "app/project/DXFCollectionKV.h"

#include <map>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/Figures.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCDxf.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/AlignmentCollectionsKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/rawdata/SvPnts.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"
#include "ui/CLoadStr.h"
#include "ui/SegmentPnt.h"

namespace {

constexpr UINT IDS_DXF_STORE_TITLE = 27802;
constexpr UINT IDS_DXF_POINTS_ONLY = 27803;
constexpr UINT IDS_DXF_VERTEX = 27806;
constexpr UINT IDS_DXF_POINT_NAME = 27820;
constexpr UINT IDS_DXF_HUD = 27826;
constexpr UINT IDS_DXF_HUD_SEPARATOR = 27827;
// Put into coordinates before the database is asked for them; a value still equal to it afterwards
// was not delivered.
constexpr double kUnset = -99999999.0;
// Linework commands of the figures.
constexpr int kLineCommand = 2332;
constexpr int kArcThroughCommand = 2334;
constexpr std::uint32_t kLayerShown = 0xE228;  // drawn, loaded, edges, lines, markers, text
// Bounds the walks along a node chain (1,048,576 steps), so that a chain linked into a ring still
// ends.
constexpr int kMaxNodes = 1 << 20;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

void RedrawMap()
{
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

// No key gives an empty text, which equals none of the type names compared with it, so callers
// need no separate test for a missing pick.
std::string TypeOf(nvgraphics::Key key)
{
    return key == nvgraphics::kNoKey ? std::string() : DPDatabase()->KeyType(key);
}

}  // namespace

// -------------------------------------------------------------- DXFObjectKV

DXFObjectKV::DXFObjectKV(Object* parent)
    : DXFObject(parent),
      m_coordGeom(std::make_unique<CoordGeomKV>(this)),
      m_coordGeoms(std::make_unique<CoordGeomCollectionKV>(this))
{
    m_figure.InitFigInfo();
}

DXFObjectKV::~DXFObjectKV() { ReleasePickedNodes(); }

// Deletes the chain of the last pick. The next pointer is read before its node goes, and the
// figure is initialised anew because its first pointer would otherwise name a deleted node.
void DXFObjectKV::ReleasePickedNodes()
{
    SegmentPnt* node = m_figure.first;
    for (int left = kMaxNodes; node && left > 0; --left) {
        SegmentPnt* next = node->next;
        delete node;
        node = next;
    }
    m_figure.InitFigInfo();
}

void DXFObjectKV::getHUDInfo(CString& info)
{
    info = CString(CLoadStr(IDS_DXF_HUD)) + CString(CLoadStr(IDS_DXF_HUD_SEPARATOR)) + getName() + L"\r\n";
}

// Takes the layer's drawing out of the database and clears its loaded flags. The key is set to 0
// so that a second call deletes nothing; the layer object and its picked nodes stay.
void DXFObjectKV::CacheUnload()
{
    if (getNDCkey() != 0) {
        DPDeleteByKey(static_cast<nvgraphics::Key>(getNDCkey()));
        setNDCkey(0);
        if (isLoadedNDC())
            resetNDC();
    }
    if (isLoadedCache())
        resetCache();
}

nvgraphics::Key DXFObjectKV::LastPickedKey()
{
    CKestrovaApp* app = App();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    return view ? view->GetLastPickedKey() : nvgraphics::kNoKey;
}

int DXFObjectKV::IsPickedMarker() const { return TypeOf(LastPickedKey()) == "marker" ? 1 : 0; }
int DXFObjectKV::IsPickedPolyline() const { return TypeOf(LastPickedKey()) == "polyline" ? 1 : 0; }
int DXFObjectKV::IsPickedCircularArc() const { return TypeOf(LastPickedKey()) == "circular arc" ? 1 : 0; }

// The new point has no parent and is handed to the caller; its description is the layer's name,
// its name a fixed text from the resources.
CgPointKV* DXFObjectKV::MakePointFromMarker(nvgraphics::Key key)
{
    if (TypeOf(key) != "marker")
        return nullptr;
    double x = kUnset, y = kUnset, z = kUnset;
    DPShowMarker(key, &x, &y, &z);
    // A marker whose exact position was not kept gives no point rather than
    // one at the offset added to unset values.
    if (x == kUnset || y == kUnset || z == kUnset)
        return nullptr;
    const NDCModel& model = CgPointsKV::DrawingModel();
    auto* point = new CgPointKV(nullptr);
    point->setName(CString(CLoadStr(IDS_DXF_POINT_NAME)));
    point->setDesc(getName());
    // Drawing coordinates are relative to the model's origin: with an origin easting of 500000, x
    // = 12.5 becomes 500012.5.
    point->setEasting(x + model.GetOriginX());
    point->setNorthing(y + model.GetOriginY());
    point->setElevation(z + model.GetOriginZ());
    return point;
}

// Adds one vertex to the layer's figure, linked both ways with previous. Pass the node returned by
// the last call, or null for the first; a null later on would leave the new node out of the chain.
SegmentPnt* DXFObjectKV::AppendNode(SegmentPnt* previous, const double* model, int type, nvgraphics::Key key)
{
    const NDCModel& drawing = CgPointsKV::DrawingModel();
    auto* node = new SegmentPnt;
    node->fig = &m_figure;
    node->type = static_cast<std::int16_t>(type);
    node->hKey = static_cast<std::int32_t>(key);
    node->pnt.easting = model[0] + drawing.GetOriginX();
    node->pnt.northing = model[1] + drawing.GetOriginY();
    node->pnt.elevation = model[2] + drawing.GetOriginZ();
    node->num = static_cast<std::int16_t>(++m_figure.count);
    node->prev = previous;
    if (previous)
        previous->next = node;
    if (!m_figure.first)
        m_figure.first = node;
    return node;
}

// Returns the layer's own figure, not a copy: it holds until the next successful pick or the
// layer's end. Every refusal comes before the old nodes are released, so a failed pick leaves the
// earlier figure as it was.
FigInfo* DXFObjectKV::BuildFigureFromPick()
{
    const nvgraphics::Key key = LastPickedKey();
    const std::string type = TypeOf(key);
    if (type != "polyline" && type != "circular arc")
        return nullptr;
    std::vector<double> points;
    if (type == "polyline") {
        int count = 0;
        // Asked twice: first without a buffer for the count alone, then for the coordinates, three
        // per vertex, so 5 vertices need 15 doubles.
        DPShowPolyline(key, &count, nullptr);
        if (count < 2)
            return nullptr;
        points.assign(3 * static_cast<std::size_t>(count), kUnset);
        DPShowPolyline(key, &count, points.data());
    } else {
        // Nine values for three points; the second becomes the node the arc passes through.
        points.assign(9, kUnset);
        DPShowCircularArc(key, &points[0], &points[3], &points[6]);
    }
    for (double v : points)
        if (v == kUnset)
            return nullptr;

    // The nodes of the previous pick are the layer's own: they go now.
    ReleasePickedNodes();
    m_figure.type = kDxfFigure;
    CKestrovaApp* app = App();
    CEdFcfDoc* codes = app && app->GetDocument() ? app->GetFeatureCodeDoc() : nullptr;
    // The layer's name serves as the feature code. Without a code document fc stays null, and
    // StoreFigure falls back on the toolbar's code.
    m_figure.fc = codes ? codes->GetCodeOrDefault(getName()) : nullptr;
    m_figure.name = getName();
    SegmentPnt* last = nullptr;
    if (type == "polyline") {
        for (std::size_t i = 0; i + 2 < points.size(); i += 3)
            last = AppendNode(last, &points[i], SegmentPnt::kLine, key);
    } else {
        last = AppendNode(last, &points[0], SegmentPnt::kLine, key);
        // The arc is marked on its middle node, and its last node is a plain line node:
        // StoreFigure recognises an arc by the type of the node after the current one and takes
        // the end from the node behind that.
        last = AppendNode(last, &points[3], SegmentPnt::kArc3Point, key);
        last->segKind = 2;
        AppendNode(last, &points[6], SegmentPnt::kLine, key);
    }
    return &m_figure;
}

// ---------------------------------------------------------- DXFCollectionKV

DXFCollectionKV::DXFCollectionKV() : ElementCollection(nullptr), m_reader(std::make_unique<NDCDxf>(this)) {}

DXFCollectionKV::~DXFCollectionKV() = default;

// The returned layer belongs to the collection; a later call with the same name deletes it, so
// don't hold the pointer across one.
DXFObjectKV* DXFCollectionKV::AddLayer(const CString& name, const CString& path)
{
    // The layers hang under one segment of the model, made on first need.
    nvgraphics::GraphicsDatabase& db = *DPDatabase();
    // The key is also tested for validity, since the segment may have been deleted in the database
    // while the number was still kept here.
    if (getNDCkey() == 0 || !db.IsValidKey(static_cast<nvgraphics::Key>(getNDCkey()))) {
        const nvgraphics::Key model = CgPointsKV::DrawingModel().GetModelKey();
        if (model != nvgraphics::kNoKey && db.OpenSegmentByKey(model)) {
            setNDCkey(static_cast<long>(db.OpenSegment("dxf background")));
            // Two closes for two opens: the new segment, then the model.
            db.CloseSegment();
            db.CloseSegment();
            if (getNDCkey() != 0)
                setNDC();
        }
    }
    auto* layer = new DXFObjectKV(this);
    layer->setName(name);
    layer->setFile(path);
    layer->CreateNDCSegment(name.GetString());
    layer->setLoadFlag(layer->loadAny() | static_cast<int>(kLayerShown));
    layer->resetFacesVisible();
    // The layer replaced is deleted with its drawing, not left behind.
    DXFObjectKV* old = nullptr;
    if (Lookup(name, old) && old) {
        // The old entry goes before SetAt below; removing the name afterwards would take out the
        // new layer. The drawing is unloaded explicitly, as DXFObjectKV's destructor itself
        // releases just the picked nodes.
        RemoveKey(name);
        old->CacheUnload();
        delete old;
    }
    SetAt(name, layer);
    return layer;
}

void DXFCollectionKV::SetTextVisible(int value)
{
    // Kept even when no segment exists yet. Only 1 shows the text; any other value hides it.
    m_textShown = value;
    nvgraphics::GraphicsDatabase& db = *DPDatabase();
    if (getNDCkey() != 0 && db.OpenSegmentByKey(static_cast<nvgraphics::Key>(getNDCkey()))) {
        db.SetVisibility(value == 1 ? "text=on" : "text=off");
        db.CloseSegment();
    }
    RedrawMap();
}

// Returns 1 for a click it took, in column 0 from row 1 on, even if the row holds no layer;
// otherwise 0.
int DXFCollectionKV::OnGridClick(CGridCtrl* grid, int row, int col)
{
    if (!grid || row < 1 || col != 0)
        return 0;
    // The row's data must have been stored as an Object*: the number is turned back into exactly
    // that type, and only then does the dynamic_cast check for a layer.
    auto* layer = dynamic_cast<DXFObjectKV*>(reinterpret_cast<Object*>(grid->GetItemData(row, 0)));
    if (layer) {
        if (layer->isLoadedNDC()) {
            if (layer->isVisible())
                layer->resetVisible();
            else
                layer->setVisible();
        }
        // Image 1 needs both a loaded cache and visibility, so a visible layer that is not loaded
        // shows image 0.
        grid->SetItemImage(row, 0, layer->isLoadedCache() && layer->isVisible() ? 1 : 0);
        grid->RedrawCell(row, 0);
    }
    RedrawMap();
    return 1;
}

void DXFCollectionKV::CacheUnload()
{
    while (GetCount() > 0) {
        // The position is fetched afresh on each pass, because the entry it led to is removed from
        // the map just below.
        POSITION pos = GetStartPosition();
        CString name;
        DXFObjectKV* layer = nullptr;
        GetNextAssoc(pos, name, layer);
        RemoveKey(name);
        if (layer) {
            layer->CacheUnload();
            delete layer;
        }
    }
    if (getNDCkey() != 0) {
        nvgraphics::GraphicsDatabase& db = *DPDatabase();
        if (db.OpenSegmentByKey(static_cast<nvgraphics::Key>(getNDCkey()))) {
            // Empties the segment but keeps it and its key, so that AddLayer can hang new layers
            // under it.
            DPFlushContents(".", "everything");
            db.CloseSegment();
        }
        // The block library lies outside the layers' segment, so the flush above does not reach
        // it.
        if (db.KeyByPath("?include library/block") != nvgraphics::kNoKey)
            DPFlushContents("?include library/block", "everything");
        RedrawMap();
        if (isLoadedNDC())
            resetNDC();
    }
}

// Stores the figure's vertices as points and, unless the user wants points only, links them into a
// new figure. Returns 0 without a figure or point store, or as soon as a vertex cannot be stored;
// points stored before that remain.
int DXFCollectionKV::StoreFigure(FigInfo* figure)
{
    if (!figure)
        return 0;
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    CFigures* figures = doc ? doc->GetFigures() : nullptr;
    CPrompt prompt{CString(CLoadStr(IDS_DXF_STORE_TITLE))};
    FeatureControl* code = figure->fc;
    if (!code) {
        CTopoToolbar1* topo = app ? app->GetTopoToolbar() : nullptr;
        code = topo ? topo->GetFeatureCode() : nullptr;
    }
    // Answer 1 means points only; any other answer also asks for the linework.
    const bool linework = prompt.AskYesNo(CString(CLoadStr(IDS_DXF_POINTS_ONLY)), 1) != 1;
    if (!store)
        return 0;
    const CString vertexText{CLoadStr(IDS_DXF_VERTEX)};

    // A vertex shared by two pieces is stored once.
    std::map<const SegmentPnt*, Pnt> stored;
    // Vertices are told apart by node, not by position: the end of one piece and the start of the
    // next are the same node and give one stored point.
    auto keep = [&](const SegmentPnt* node, Pnt& out) {
        if (const auto it = stored.find(node); it != stored.end()) {
            out = it->second;
            return true;
        }
        out = node->pnt;
        out.idTxt.Empty();
        if (!store->StoreVertexPoint(&out, vertexText.GetString()))
            return false;
        // A point already stored at the vertex is used under its own name.
        if (CgPoint* existing = out.key ? store->IdLookup(out.key) : nullptr)
            existing->getPnt(&out);
        stored[node] = out;
        return true;
    };
    FigInfo* made = nullptr;
    auto link = [&](Pnt& p, int command) {
        if (!linework || !figures)
            return;
        // The first call passes a null figure and keeps the one returned; later calls pass it on,
        // so all pieces join one figure.
        FigInfo* f = figures->AddPoint(&p, command, code, made, 0, 0);
        if (!made)
            made = f;
    };
    int left = kMaxNodes;
    // Each step handles the piece from node to the next one, so a chain of a single node stores
    // nothing.
    for (const SegmentPnt* node = figure->first; node && node->next && left > 0; node = node->next, --left) {
        const SegmentPnt* next = node->next;
        if (next->type == SegmentPnt::kLine) {
            Pnt a, b;
            if (!keep(node, a) || !keep(next, b))
                return 0;
            link(a, kLineCommand);
            link(b, kLineCommand);
        } else if (next->type == SegmentPnt::kArc3Point && next->next) {
            Pnt a, b, c;
            if (!keep(node, a) || !keep(next, b) || !keep(next->next, c))
                return 0;
            link(a, kLineCommand);
            link(b, kArcThroughCommand);
            link(c, kLineCommand);
            if (linework && figures)
                figures->SetNodeVisible(made, 0);
            // An arc uses up two links. With nodes 1, 2, 3 the step at 1 stores all three, this
            // moves to 2 and the loop to 3, where the next piece begins; without it the walk would
            // take 2 to 3 as a straight line.
            node = next;
        }
    }
    if (linework && figures)
        figures->SetNodeVisible(made, 0);
    return 1;
}
