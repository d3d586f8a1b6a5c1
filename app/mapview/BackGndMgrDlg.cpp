#include "app/mapview/BackGndMgrDlg.h"

#include <cwctype>

#include "app/core/CurrentProject.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/rawdata/ProjectFiles.h"
#include "framework/CWinApp.h"

namespace {

constexpr const wchar_t* kDatabasePath = L"Database";

}  // namespace

CBackGndMgrDlg::CBackGndMgrDlg() : CXGDialog(IDD, nullptr) {}

CBackGndMgrDlg::~CBackGndMgrDlg() { m_layers.clear(); }

void CBackGndMgrDlg::RemoveAllLayers()
{
    if (m_tree.m_hWnd)
        m_tree.DeleteAllItems();
    m_layers.clear();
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

void CBackGndMgrDlg::AddLayerFromFile(const CString& file, const CString& conf)
{
    if (file.IsEmpty())
        return;
    CString path = file;
    const CString extension = CProjectFiles::GetFileExtension(path);
    if (path.Find(L'.') >= 0 && CProjectFiles::LastSeparator(path) < 0)
        path = CurrentProjectFolder() + path;

    int kind = -1;
    if (path == kDatabasePath)
        kind = LayerKindDatabase;
    else if (extension == L"dxf")
        kind = LayerKindDxfFile;
    else if (extension == L"xml")
        kind = LayerKindLandXmlFile;
    else if (extension == L"jpg" || extension == L"tif")
        kind = LayerKindImage;
    if (kind < 0)
        return;
    if (kind == LayerKindDatabase) {
        RestoreDatabaseLayers(conf);
        return;
    }
    if (kind == LayerKindDxfFile && CProjectFiles::FileExists(path)) {
        // A drawing that is there is read and listed with its layers; one
        // that is missing keeps its entry, so the project does not forget it.
        for (const auto& layer : m_layers)
            if (layer->path == path)
                return;
        AddDxfFile(path, conf);
        return;
    }
    if (kind == LayerKindImage) {
        // A restored picture is loaded at once; one added by the surveyor
        // comes with an empty configuration and is one at a time.
        for (const auto& layer : m_layers)
            if (layer->path == path)
                return;
        AddImageFile(path, extension, conf);
        return;
    }
    // One record per path and one LandXML file at most: a settings file
    // that names a layer twice does not double it.
    for (const auto& layer : m_layers) {
        if (layer->path == path || (kind == LayerKindLandXmlFile && layer->kind == LayerKindLandXmlFile))
            return;
    }
    auto record = std::make_unique<RecTree>();
    record->kind = kind;
    record->path = path;
    record->label = kind == LayerKindDatabase ? CString(kDatabasePath) : GetFileName(path);
    record->conf = conf;
    if (kind == LayerKindImage)
        record->visible = GetConfValue(conf, 0) == 0 ? 0 : 1;
    m_layers.push_back(std::move(record));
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
