// DXF drawings in the background layer manager: a file read into the job's
// DXF layers and listed with them, its text switch, its removal; and the
// tolerance comparison the LandXML unit check shares with the program.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCDxf.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointsKV.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "framework/CWinApp.h"
#include "model/Units.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_LANDXML_OTHER_UNITS = 31451;
constexpr UINT IDS_LANDXML_NO_UNITS = 31457;

// Free memory a background load wants before it starts (kilobytes).
constexpr double kLoadMemoryKb = 10240;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

}  // namespace

bool IsEqualTol(const double& a, const double& b, double tolerance)
{
    const double d = a - b;
    return d < tolerance && d > -tolerance;
}

void CBackGndMgrDlg::AddDxfFile(const CString& path, const CString& conf)
{
    if (CKestrovaApp* app = App(); app && !app->CheckFreeMemory(kLoadMemoryKb, 1))
        return;
    DXFCollectionKV& layers = TheLXDoc().DXFLayers();
    CString error;
    if (layers.Reader().Read(&CgPointsKV::DrawingModel(), path, &error) != 1) {
        // A read the surveyor stopped needs no word.
        if (!layers.Reader().WasCancelled())
            Message(error);
        return;
    }
    RecTree* root = Root(LayerKindDxfRoot);
    if (!root)
        return;
    // A restore brings back the file's text switch and its hidden layers.
    const CString hidden = conf + L",";
    RecTree* file = nullptr;
    std::vector<std::unique_ptr<RecTree>> children;
    POSITION pos = layers.GetStartPosition();
    while (pos) {
        CString key;
        DXFObjectKV* layer = nullptr;
        layers.GetNextAssoc(pos, key, layer);
        if (!layer || layer->getFile() != path)
            continue;
        if (!file) {
            auto record = std::make_unique<RecTree>();
            record->kind = LayerKindDxfFile;
            record->label = GetFileName(path);
            record->path = path;
            record->visible = 1;
            record->textShown = 1;
            file = record.get();
            m_layers.push_back(std::move(record));
        }
        auto record = std::make_unique<RecTree>();
        record->kind = LayerKindDxfLayer;
        record->label = key;
        record->path = path;
        record->visible = 1;
        record->dxfObject = layer;
        if (!conf.IsEmpty()) {
            if (GetConfValue(conf, 0) == 0) {
                file->textShown = 0;
                layer->resetTextVisible();
                layer->UpdateVisibility();
            }
            if (hidden.Find(L"," + key + L",") >= 0)
                record->visible = 0;
        }
        children.push_back(std::move(record));
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a->label.Compare(b->label) < 0; });
    for (auto& child : children)
        m_layers.push_back(std::move(child));
    layers.SetTextVisible(1);
    ApplyVisibility();
}

void CBackGndMgrDlg::ApplyDxfTextFlag(RecTree* file)
{
    if (!file)
        return;
    for (const auto& r : m_layers) {
        if (r->kind != LayerKindDxfLayer || r->path != file->path || !r->dxfObject)
            continue;
        if (file->textShown == 1)
            r->dxfObject->setTextVisible();
        else
            r->dxfObject->resetTextVisible();
        r->dxfObject->UpdateVisibility();
    }
}

void CBackGndMgrDlg::RemoveDxfFile(RecTree* file)
{
    if (!file || file->kind != LayerKindDxfFile)
        return;
    const CString path = file->path;
    for (auto it = m_layers.begin(); it != m_layers.end();) {
        RecTree* r = it->get();
        if ((r->kind == LayerKindDxfFile || r->kind == LayerKindDxfLayer) && r->path == path) {
            if (r->kind == LayerKindDxfLayer && r->dxfObject)
                r->dxfObject->CacheUnload();
            it = m_layers.erase(it);
        } else {
            ++it;
        }
    }
    if (CKestrovaApp* app = App(); app && app->GetNDCView())
        app->GetNDCView()->UpdateDisplay(0);
}

bool CBackGndMgrDlg::LandXmlScaleMatches(double metresPerUnit, int jobUnit)
{
    double expected = 0;
    switch (jobUnit) {
    case 1: expected = 1.0; break;
    case 2:
    case 3: expected = 0.3048; break;
    case 4:
    case 5: expected = 0.3048006096012192; break;
    default: return false;
    }
    // The international foot and the US survey foot differ by two parts in
    // a million, 20 ft at a northing of 10 million: three units, told apart
    // to round-off only.
    return std::fabs(metresPerUnit - expected) <= 1e-12 * expected;
}

int CBackGndMgrDlg::CheckLandXmlUnits(Units& units)
{
    CKestrovaApp* app = App();
    CSurveyUtility* survey = app ? app->GetSurveyUtility() : nullptr;
    const int jobUnit = survey ? survey->GetLengthUnit(0) : 1;
    CString jobName;
    if (jobUnit == 1)
        jobName = CString(CLoadStr(23593));
    else if (jobUnit == 2 || jobUnit == 3)
        jobName = CString(CLoadStr(23595));
    else if (jobUnit == 4 || jobUnit == 5)
        jobName = CString(CLoadStr(23596));
    if (!units.getSelectedUnits()) {
        // A file that names no unit is read in the project's: the surveyor
        // is told which, since nothing in the file says it is right.
        CString notice;
        notice.Format(CString(CLoadStr(IDS_LANDXML_NO_UNITS)).GetString(), jobName.GetString());
        m_lastMessage = notice;
        if (AfxGetMainWnd()) {
            CPrompt prompt(CXGDialog::GetAppTitle(), 4);
            prompt.ShowNotice(notice);
        }
        return 1;
    }
    if (LandXmlScaleMatches(units.getLinearScale(), jobUnit))
        return 1;
    // Nothing of a LandXML file is converted as it is read: read on, its
    // feet would be taken for metres (a basin of 7 581 m2 read as 81 600).
    // The file is refused, and the surveyor is told why.
    CString notice;
    notice.Format(CString(CLoadStr(IDS_LANDXML_OTHER_UNITS)).GetString(), units.getLinearLongDesc().GetString(),
                  jobName.GetString());
    m_lastMessage = notice;
    if (AfxGetMainWnd()) {
        CPrompt prompt(CXGDialog::GetAppTitle(), 4);
        prompt.ShowNotice(notice);
    }
    return 0;
}
