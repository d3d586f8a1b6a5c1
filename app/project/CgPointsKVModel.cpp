// The point group as an element of the job: its segment and marker styles,
// its job-file form and the searches over its points.
#include <algorithm>
#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/mapview/NDCModel.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/CgPointsKV.h"
#include "compute/FeatureControl.h"
#include "framework/CWinApp.h"
#include "model/EnumTypes.h"
#include "model/FStream.h"
#include "model/XmlAttr.h"
#include "nvgraphics/GraphicsDatabase.h"

namespace {

// Reads and writes a group's job-file element, builds the drawing segment the group keeps its
// graphics in, and finds points by distance or by marker key. ReadAttributes may leave the group's
// segment open, recorded in m_segmentOpen, and OnEndElement closes it, so the two must run as a
// pair. Look-ups by key share m_byMarker, a sorted list that is remade whenever it cannot answer.
// All segment work goes through the default graphics database, whose open and close calls must
// balance.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// The points take the map's foreground colour unless their code says other.
int PointColour()
{
    CKestrovaApp* app = App();
    return app ? app->GetMapForeground() : 0;
}

}  // namespace

// Finds the closest point first and applies the limit at the end, so a point exactly at
// maxDistance still counts: with a limit of 5, candidates at 7 and 5 give the one at 5. The given
// point itself and any point of the same name are passed over.
CgPointKV* CgPointsKV::FindNearestPoint(double maxDistance, const CgPoint* point, int mode) const
{
    if (!point)
        return nullptr;
    CgPointKV* best = nullptr;
    double bestDistance = 0.0;
    for (const auto& [name, candidate] : m_points) {
        if (!candidate || candidate == point || candidate->getName() == point->getName())
            continue;
        const double d = candidate->Distance(point, mode);
        // The strict comparison keeps the first of several equally distant points in map order.
        if (!best || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best && bestDistance <= maxDistance ? best : nullptr;
}

// The probe lives only for this call. The result is taken from m_points, so the returned pointer
// never refers to the probe.
CgPointKV* CgPointsKV::FindNearestToCoordinate(double maxDistance, double northing, double easting, double elevation,
                                               int mode) const
{
    CgPointKV probe;
    probe.setNorthing(northing);
    probe.setEasting(easting);
    probe.setElevation(elevation);
    return FindNearestPoint(maxDistance, &probe, mode);
}

CgPointKV* CgPointsKV::FindPointByKey(long markerKey) const
{
    // A marker is deleted with its point and keys are never handed out
    // again: a marker the graphics still hold names a point that lives.
    if (markerKey == 0 || !nvgraphics::GraphicsDatabase::Default().FindGeometry(markerKey))
        return nullptr;
    return PointOfLiveMarker(markerKey);
}

// The caller must already know that the marker exists. Although const, this may rebuild
// m_byMarker, and a key that belongs to no point of this group goes through that rebuild before
// null comes back.
CgPointKV* CgPointsKV::PointOfLiveMarker(long markerKey) const
{
    auto find = [this, markerKey]() -> CgPointKV* {
        // Ascending by key.
        const auto at = std::lower_bound(m_byMarker.begin(), m_byMarker.end(), markerKey,
                                         [](const auto& entry, long key) { return entry.first < key; });
        // The point must still carry the key it was indexed under. An entry whose point has since
        // taken another marker counts as a miss and leads to the rebuild.
        return at != m_byMarker.end() && at->first == markerKey && at->second->getNDCkey() == markerKey ? at->second
                                                                                                         : nullptr;
    };
    if (CgPointKV* point = find())
        return point;
    // A marker made since the index was: the index is made anew, once for
    // every change of the markers, not once for every look-up.
    m_byMarker.clear();
    m_byMarker.reserve(static_cast<size_t>(m_points.GetCount()));
    // Points without a marker have key 0 and stay out, otherwise several entries would share that
    // key.
    for (const auto& [name, point] : m_points)
        if (point && point->getNDCkey() != 0)
            m_byMarker.emplace_back(point->getNDCkey(), point);
    std::sort(m_byMarker.begin(), m_byMarker.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return find();
}

void CgPointsKV::RefreshAll()
{
    CKestrovaApp* app = App();
    CEdFcfDoc* codes = app ? app->GetFeatureCodeDoc() : nullptr;
    for (const auto& [name, point] : m_points) {
        if (!point)
            continue;
        // A point without a code asks for the default with an empty string. Without a code
        // document the points keep the feature they have and are only redrawn.
        if (codes)
            point->SetFeature(codes->GetCodeOrDefault(point->hasValue_Code() ? point->getCode() : CString()));
        point->DrawCoord();
    }
}

// Gives 0 both for a style never set and for one whose segment is gone, so a caller needs one
// test. The outdated entry stays in the map until SetStyleKey overwrites it.
long CgPointsKV::StyleKey(const CString& key) const
{
    auto it = m_styleMap.find(key.str());
    if (it == m_styleMap.end())
        return 0;
    // A style segment flushed with the map is no style any more.
    return nvgraphics::GraphicsDatabase::Default().IsValidKey(static_cast<nvgraphics::Key>(it->second)) ? it->second
                                                                                                         : 0;
}

void CgPointsKV::SetStyleKey(const CString& key, long segment) { m_styleMap[key.str()] = segment; }

NDCModel& CgPointsKV::DrawingModel()
{
    nvgraphics::GraphicsDatabase& db = nvgraphics::GraphicsDatabase::Default();
    if (NDCModel* model = NDCModel::Get(); model && model->GetDatabase() == &db)
        return *model;
    // Used when there is no current model or when it draws into another database. It is made on
    // first need and then kept for the rest of the run.
    static NDCModel fallback(&db);
    return fallback;
}

void CgPointsKV::CreateSegment(const CString& name)
{
    CreateNDCSegment(name.GetString());
    auto& db = nvgraphics::GraphicsDatabase::Default();
    // If CreateNDCSegment left no key, a nameless segment is opened inside the model's segment.
    // Both are closed again from the inside out.
    if (getNDCkey() == 0) {
        const nvgraphics::Key model = DrawingModel().GetModelKey();
        if (model != nvgraphics::kNoKey && db.OpenSegmentByKey(model)) {
            const nvgraphics::Key key = db.OpenSegment("");
            if (key != nvgraphics::kNoKey) {
                setNDCkey(static_cast<long>(key));
                // The pointer is stored as an Object*, so it must be read back as Object* before
                // any cast down; the address may differ from that of the derived class.
                db.SetUserData(0, reinterpret_cast<std::intptr_t>(static_cast<Object*>(this)));
                db.CloseSegment();
            }
            db.CloseSegment();
        }
    }
    setVisible();
    if (getNDCkey() == 0)
        return;
    if (!db.OpenSegmentByKey(static_cast<nvgraphics::Key>(getNDCkey())))
        return;
    db.SetColourByIndex("text", PointColour());
    db.SetVisibility("text=off");
    db.StyleSegment("?style library/mapfont");
    db.CloseSegment();
}

void CgPointsKV::ReadAttributes(const XML_Char** atts)
{
    CString value;
    if (xmlGetAttr(value, L"name", atts))
        setName(value);
    if (xmlGetAttr(value, L"desc", atts))
        setDesc(value);
    if (xmlGetAttr(value, L"code", atts))
        setCode(value);
    if (xmlGetAttr(value, L"state", atts)) {
        const int state = EnumStateType::parseString(value);
        if (state >= 0)
            setState(state);
    }
    if (xmlGetAttr(value, L"DTMAttribute", atts)) {
        const int dtm = EnumDTMAttributeType::parseString(value);
        if (dtm >= 0)
            setDTMAttribute(dtm);
    }
    if (xmlGetAttr(value, L"zoneNumber", atts)) {
        int zone = 0;
        // Only the leading number is read: "12a" gives 12, while "0", "-3" and "a" leave the zone
        // as it was.
        if (std::swscanf(value.GetString(), L"%d", &zone) == 1 && zone > 0)
            setZoneNumber(static_cast<unsigned int>(zone));
    }
    // This comes after the attributes because CreateSegment needs the name. CreateSegment closes
    // what it opens, so the segment is opened again here and left open for OnEndElement.
    if (loadNDC() && !isLoadedNDC() && !m_segmentOpen) {
        CreateSegment(getName());
        auto& db = nvgraphics::GraphicsDatabase::Default();
        if (getNDCkey() != 0 && db.OpenSegmentByKey(static_cast<nvgraphics::Key>(getNDCkey()))) {
            db.SetColourByIndex("geometry", PointColour());
            m_segmentOpen = true;
        }
    }
}

void CgPointsKV::OnEndElement()
{
    if (loadCache())
        setCache();
    if (loadNDC() && !isLoadedNDC()) {
        setNDC();
        // Closing without the flag would close a segment that this group did not open.
        if (m_segmentOpen)
            nvgraphics::GraphicsDatabase::Default().CloseSegment();
    }
    m_segmentOpen = false;
}

void CgPointsKV::toXml(FStream& out)
{
    out.write(L"<CgPoints");
    if (hasValue_Desc())
        xmlattr::text(out, L"desc", getDesc());
    if (hasValue_Name())
        xmlattr::text(out, L"name", getName());
    out.write(L">");
    // A stream that stopped (a failed write, a Cancel) takes nothing more:
    // a million points are not formatted for nothing.
    for (const auto& [name, point] : m_points) {
        if (!out.good())
            break;
        if (point)
            point->toXml(out);
        // Entries without a point are counted too, so the count follows the map's entries and not
        // the points written.
        out.countItem();
    }
    Feature().toXml(out);
    out.write(L"</CgPoints>");
}
