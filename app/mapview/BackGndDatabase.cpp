// The project's own data in the background layer manager: one layer per
// feature-code layer name of the job's automap list, shown and hidden
// through the feature codes' graphics; and the LandXML layer re-registered
// after an export.
#include <cwctype>

#include "app/core/CurrentProject.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCModel.h"
#include "app/points/EdFcfDoc.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "compute/FeatureControl.h"
#include "framework/CWinApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_DATABASE = 28838, IDS_DEFAULT_LAYER = 28840;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Whether a comma-separated list names the label (exactly).
bool ListNames(const CString& list, const CString& label)
{
    if (list.IsEmpty())
        return false;
    const CString wrapped = L"," + list + L",";
    return wrapped.Find(L"," + label + L",") >= 0;
}

// Shows or hides one feature code's graphics and gathers its extents.
void ApplyFeature(CBackGndMgrDlg& manager, FeatureControl* feature, int visible)
{
    if (!feature)
        return;
    feature->flag1 = visible ? 1 : 0;
    if (feature->slot2 == 0)
        return;
    nvgraphics::GraphicsDatabase* db = NDCModel::Get() ? NDCModel::Get()->GetDatabase() : nullptr;
    if (!db)
        db = &nvgraphics::GraphicsDatabase::Default();
    const auto key = static_cast<nvgraphics::Key>(feature->slot2);
    if (!db->OpenSegmentByKey(key))
        return;
    if (visible) {
        manager.AddSegmentExtents(key);
        // It shows what it inherits again.
        db->UnSetOneVisibility("markers, lines, text");
    } else {
        db->SetVisibility("markers=off, lines=off, text=off");
    }
    db->CloseSegment();
}

}  // namespace

void CBackGndMgrDlg::RefreshDatabaseLayers()
{
    RecTree* database = FindRecord(LayerKindDatabase);
    if (!FindRecord(LayerKindProjectRoot) || !database)
        return;
    AutomapCollectionKV& automap = TheLXDoc().Automap();
    for (int i = 0; i < automap.GetCount(); ++i) {
        AutomapObjectKV* entry = automap.GetAt(i);
        FeatureControl* feature = entry ? entry->getFeature() : nullptr;
        if (!feature || feature->slot2 == 0)
            continue;
        const CString& name = feature->c.layer;
        bool known = false;
        for (const auto& r : m_layers)
            known = known || (r->kind == LayerKindDatabaseLayer && r->label.CompareNoCase(name) == 0);
        if (known)
            continue;
        auto record = std::make_unique<RecTree>();
        record->kind = LayerKindDatabaseLayer;
        record->label = name;
        record->path = database->path;
        // A layer the project settings remember as hidden stays hidden when
        // it appears after the restore.
        record->visible = ListNames(database->conf, name) ? 0 : 1;
        m_layers.push_back(std::move(record));
    }
    ApplyVisibility();
}

void CBackGndMgrDlg::RestoreDatabaseLayers(const CString& conf)
{
    RecTree* database = FindRecord(LayerKindDatabase);
    if (!database) {
        auto record = std::make_unique<RecTree>();
        record->kind = LayerKindDatabase;
        record->label = CString(CLoadStr(IDS_DATABASE));
        if (record->label.IsEmpty())
            record->label = L"Database";
        record->path = record->label;
        database = record.get();
        m_layers.push_back(std::move(record));
    }
    database->conf = conf;
    if (conf.IsEmpty())
        return;
    for (auto& r : m_layers)
        if (r->kind == LayerKindDatabaseLayer && ListNames(conf, r->label))
            r->visible = 0;
    ApplyVisibility();
}

CString CBackGndMgrDlg::DatabaseConf(const RecTree& database) const
{
    CString conf;
    auto add = [&conf](const CString& name) {
        if (!conf.IsEmpty())
            conf += L",";
        conf += name;
    };
    for (const auto& r : m_layers)
        if (r->kind == LayerKindDatabaseLayer && r->path == database.path && r->visible == 0)
            add(r->label);
    // Names restored hidden whose feature code has not been drawn yet are
    // kept, so a short visit does not forget them.
    int start = 0;
    const CString& pending = database.conf;
    while (start <= pending.GetLength() && !pending.IsEmpty()) {
        int comma = pending.Find(L',', start);
        if (comma < 0)
            comma = pending.GetLength();
        const CString name = pending.Mid(start, comma - start);
        bool listed = false;
        for (const auto& r : m_layers)
            listed = listed || (r->kind == LayerKindDatabaseLayer && r->label.CompareNoCase(name) == 0);
        if (!name.IsEmpty() && !listed)
            add(name);
        start = comma + 1;
    }
    return conf;
}

void CBackGndMgrDlg::ApplyDatabaseVisibility()
{
    const CString defaultLabel = CString(CLoadStr(IDS_DEFAULT_LAYER));
    CKestrovaApp* app = App();
    AutomapCollectionKV& automap = TheLXDoc().Automap();
    for (auto& database : m_layers) {
        if (database->kind != LayerKindDatabase)
            continue;
        int children = 0, shown = 0;
        for (auto& r : m_layers) {
            if (r->kind != LayerKindDatabaseLayer || r->path != database->path)
                continue;
            ++children;
            shown += r->visible ? 1 : 0;
            if (r->label == defaultLabel) {
                CEdFcfDoc* codes = app ? app->GetFeatureCodeDoc() : nullptr;
                ApplyFeature(*this, codes ? codes->GetNoCodeEntry() : nullptr, r->visible);
            } else {
                for (int i = 0; i < automap.GetCount(); ++i) {
                    AutomapObjectKV* entry = automap.GetAt(i);
                    FeatureControl* feature = entry ? entry->getFeature() : nullptr;
                    if (feature && feature->slot2 != 0 && feature->c.layer.CompareNoCase(r->label) == 0)
                        ApplyFeature(*this, feature, r->visible);
                }
            }
            r->image = r->visible ? kImageShown : kImageHidden;
        }
        database->visible = children == 0 || shown > 0 ? 1 : 0;
        database->image = children == 0 || shown == children ? kImageShown : shown > 0 ? kImagePartly : kImageHidden;
    }
}

void CBackGndMgrDlg::ReplaceLandXmlFile(const CString& path)
{
    const CString current = GetLandXmlFile();
    if (!current.IsEmpty())
        RemoveRecordsOf(current, LayerKindLandXmlFile, LayerKindLandXmlGroup);
    // The job's points came from the job itself: storing the file's PelXML
    // points again would give every point a second copy under a new name.
    AddLandXmlFile(path, CString(), 1, 0);
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    if (doc && !CurrentProjectFolder().IsEmpty())
        doc->SaveProjectSettings();
}
