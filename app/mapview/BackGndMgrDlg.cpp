#include "app/mapview/BackGndMgrDlg.h"

#include <algorithm>
#include <cwctype>

#include "app/core/CurrentProject.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mapview/NDCView.h"
#include "app/project/DXFCollectionKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "framework/CWinApp.h"
#include "ui/CKVBaseApp.h"
#include "ui/CKVBaseMainFrame.h"

namespace {

constexpr const wchar_t* kDatabasePath = L"Database";

}  // namespace

CBackGndMgrDlg::CBackGndMgrDlg() : CXGDialog(IDD, nullptr) {}

CBackGndMgrDlg::~CBackGndMgrDlg() { m_layers.clear(); }

void CBackGndMgrDlg::RemoveAllLayers()
{
    if (m_tree.m_hWnd)
        m_tree.DeleteAllItems();
    // Closing a project does not always rebuild the map (an open that fails
    // leaves the empty document): the layers' graphics go here, or the last
    // project's pictures and drawings stay on the map.
    bool drawn = false;
    for (const auto& r : m_layers) {
        if (r->kind == LayerKindImage) {
            DropPictureGraphics(*r);
            drawn = true;
        } else if (r->kind == LayerKindDxfLayer && r->dxfObject) {
            r->dxfObject->CacheUnload();
            drawn = true;
        }
    }
    m_layers.clear();
    if (CKestrovaApp* app = drawn ? dynamic_cast<CKestrovaApp*>(AfxGetApp()) : nullptr; app && app->GetNDCView())
        app->GetNDCView()->UpdateDisplay(0);
    if (GetSafeHwnd())
        CloseModeless();
    m_treeBuilt = 0;
}

CString CBackGndMgrDlg::GetFileName(const CString& path) { return CProjectFiles::ExtractFileName(path); }

int CBackGndMgrDlg::GetConfValue(const CString& conf, int n)
{
    if (conf.IsEmpty() || n < 0)
        return -1;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const int comma = conf.Find(L',', start);
        if (comma < 0)
            return -1;
        start = comma + 1;
    }
    const int end = conf.Find(L',', start);
    CString field = end < 0 ? conf.Mid(start) : conf.Mid(start, end - start);
    field.Trim(L' ');
    int i = 0;
    if (i < field.GetLength() && (field[i] == L'-' || field[i] == L'+'))
        ++i;
    if (i >= field.GetLength() || !std::iswdigit(field[i]))
        return -1;
    return static_cast<int>(std::wcstol(field, nullptr, 10));
}

void CBackGndMgrDlg::RestoreLayer(const CString& file, const CString& conf)
{
    if (file.IsEmpty())
        return;
    CString path = file;
    const CString extension = CProjectFiles::GetFileExtension(path);
    if (path.Find(L'.') >= 0 && CProjectFiles::LastSeparator(path) < 0)
        path = CurrentProjectFolder() + path;
    if (m_treeBuilt == 1)
        RefreshDatabaseLayers();
    // The window and its roots exist from here on, not shown. A hidden
    // manager is not the frame's current dialog: that one takes every press
    // on the map.
    ShowModeless(0);
    if (CKVBaseMainFrame* frame = KVGetApp() ? KVGetApp()->GetMainFrame() : nullptr; frame && !IsWindowVisible())
        frame->CurrentModelessDlg_Clear(this);

    if (file == kDatabasePath) {
        RestoreDatabaseLayers(conf);
        return;
    }
    int kind = -1;
    if (extension == L"dxf")
        kind = LayerKindDxfFile;
    else if (extension == L"xml")
        kind = LayerKindLandXmlFile;
    else if (extension == L"jpg" || extension == L"tif")
        kind = LayerKindImage;
    if (kind < 0)
        return;
    // A settings file that names a layer twice does not double it.
    for (const auto& layer : m_layers)
        if (IsFileLayer(layer->kind) && layer->path == path)
            return;
    if (!CProjectFiles::FileExists(path)) {
        KeepMissingLayer(kind, path, conf);
        return;
    }
    if (kind == LayerKindDxfFile)
        AddDxfFile(path, conf);
    else if (kind == LayerKindLandXmlFile)
        AddLandXmlFile(path, conf, 0, 0);
    else
        AddImageFile(path, extension, conf);
}

void CBackGndMgrDlg::KeepMissingLayer(int kind, const CString& path, const CString& conf)
{
    // A file that is not there now (a card not inserted, a folder not yet
    // copied) keeps its entry with its configuration: the next save of the
    // project settings must not forget it.
    if (kind == LayerKindLandXmlFile)
        for (const auto& layer : m_layers)
            if (layer->kind == LayerKindLandXmlFile)
                return;
    auto record = std::make_unique<RecTree>();
    record->kind = kind;
    record->path = path;
    record->label = GetFileName(path);
    record->conf = conf;
    record->visible = 1;
    if (kind == LayerKindImage) {
        record->visible = GetConfValue(conf, 0) == 0 ? 0 : 1;
        const int percent = GetConfValue(conf, 1);
        record->percent = percent == -1 ? 100 : std::clamp(percent, 0, 100);
    }
    m_layers.push_back(std::move(record));
    SyncTree();
}

const RecTree* CBackGndMgrDlg::FileLayer(int index) const
{
    if (index < 0)
        return nullptr;
    int n = 0;
    for (const auto& layer : m_layers) {
        if (!IsFileLayer(layer->kind))
            continue;
        if (n++ == index)
            return layer.get();
    }
    return nullptr;
}

int CBackGndMgrDlg::GetLayerCount() const
{
    int n = 0;
    for (const auto& layer : m_layers)
        n += IsFileLayer(layer->kind) ? 1 : 0;
    return n;
}

CString CBackGndMgrDlg::GetLayerFile(int index) const
{
    const RecTree* layer = FileLayer(index);
    if (!layer)
        return CString();
    CString path = layer->path;
    CString folder = CurrentProjectFolder();
    CString lowerPath = path;
    lowerPath.MakeLower();
    folder.MakeLower();
    if (!folder.IsEmpty() && lowerPath.Find(folder) == 0)
        path = path.Mid(folder.GetLength());
    return path;
}

CString CBackGndMgrDlg::GetLayerConf(int index) const
{
    const RecTree* layer = FileLayer(index);
    if (!layer)
        return CString();
    switch (layer->kind) {
    case LayerKindImage: {
        CString conf;
        conf.Format(L"%d,%d", layer->visible, layer->percent);
        return conf;
    }
    case LayerKindDxfFile: {
        // A drawing that was read: its text switch, then its hidden layers.
        bool read = false;
        CString conf;
        conf.Format(L"%d", layer->textShown);
        for (const auto& child : m_layers) {
            if (child->kind != LayerKindDxfLayer || child->path != layer->path)
                continue;
            read = true;
            if (child->visible == 0)
                conf += L"," + child->label;
        }
        if (read)
            return conf;
        // The file's text is shown until its loader says otherwise.
        return layer->conf.IsEmpty() ? CString(L"1") : layer->conf;
    }
    case LayerKindLandXmlFile: {
        // The hidden groups as they are now; a file not read keeps what it
        // was restored with.
        bool read = false;
        CString conf;
        for (const auto& child : m_layers) {
            if (child->kind != LayerKindLandXmlGroup || child->path != layer->path)
                continue;
            read = true;
            if (child->visible == 0)
                conf += (conf.IsEmpty() ? L"" : L",") + child->label;
        }
        return read ? conf : layer->conf;
    }
    case LayerKindDatabase:
        return DatabaseConf(*layer);
    default:
        return layer->conf;
    }
}

CString CBackGndMgrDlg::GetLandXmlFile() const
{
    for (const auto& layer : m_layers) {
        if (layer->kind == LayerKindLandXmlFile)
            return layer->path;
    }
    return CString();
}
