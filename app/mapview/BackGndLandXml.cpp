// A LandXML file in the background layer manager: read into the job, the
// unit check, the new alignments' tangency, the file's PelXML points stored
// as job points, and its four groups listed.
#include <set>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentCollectionsKV.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ParcelsKV.h"
#include "app/project/PointCollectionsKV.h"
#include "app/project/LandXML.h"
#include "app/project/PelSurvey.h"
#include "app/project/ProjectStrings.h"
#include "app/project/SurfacesKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "compute/crds.h"
#include "framework/CWinApp.h"
#include "model/Units.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_LANDXML_FAILED = 15009;
constexpr UINT IDS_LANDXML_ONE = 15010;
constexpr double kLoadMemoryKb = 10240;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

// Every alignment of the job.
std::set<const AlignmentKV*> AllAlignments(LXDocKV& doc)
{
    std::set<const AlignmentKV*> out;
    for (POSITION pos = doc.alignments().GetStartPosition(); pos;) {
        CString key;
        Alignments* group = nullptr;
        doc.alignments().GetNextAssoc(pos, key, group);
        if (!group)
            continue;
        for (POSITION inner = group->alignment().GetStartPosition(); inner;) {
            CString name;
            AlignmentKV* alignment = nullptr;
            group->alignment().GetNextAssoc(inner, name, alignment);
            if (alignment)
                out.insert(alignment);
        }
    }
    return out;
}

// The words on the station equations of the roads a read brought (those
// not in before); empty without equations.
CString StationEquationsText(LXDocKV& doc, const std::set<const AlignmentKV*>& before)
{
    CString text;
    for (const AlignmentKV* alignment : AllAlignments(doc)) {
        if (before.count(alignment) || alignment->staequation().IsEmpty())
            continue;
        CString line;
        line.Format(CString(CLoadStr(IDS_EQUATIONS_READ)).GetString(), alignment->getName().GetString());
        if (!text.IsEmpty())
            text += L"\r\n\r\n";
        text += line;
        // Each equation by the stations read on either side of it.
        for (const Alignment::BackAhead& e : alignment->EquationStations()) {
            CString back, ahead;
            if (CSurveyUtility* u = App() ? App()->GetSurveyUtility() : nullptr) {
                CSurveyUtility::DistanceOptions options;
                options.mode = 1;
                u->FormatDistance(back, e.back, options);
                u->FormatDistance(ahead, e.ahead, options);
            }
            line.Format(CString(CLoadStr(e.decreasing ? IDS_EQUATION_DECREASING : IDS_EQUATION_BACK_AHEAD)).GetString(),
                        back.GetString(), ahead.GetString());
            text += L"\r\n" + line;
            // An equation going back: the stations from its ahead station
            // to its back one are read twice on the ground.
            if (e.ahead < e.back && !e.decreasing) {
                line.Format(CString(CLoadStr(IDS_EQUATION_OVERLAP)).GetString(), ahead.GetString(), back.GetString(),
                            ahead.GetString(), ahead.GetString());
                text += L"\r\n    " + line;
            }
        }
    }
    return text;
}

}  // namespace

void CBackGndMgrDlg::HideSurfaceFaces()
{
    for (SurfaceKV* surface : TheLXDoc().surfaces().AllSurfaces()) {
        surface->resetFacesVisible();
        surface->resetEdgesVisible();
        surface->resetLinesVisible();
    }
}

int CBackGndMgrDlg::StoreLandXmlPoints(CPelPointCollection* points, int enabled)
{
    if (enabled == 0 || !points)
        return 1;
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    CgPointsKV* group = TheLXDoc().GetActivePoints();
    if (!store || !setup)
        return points->GetCount() == 0 ? 1 : 0;
    // The points' store records gather in the log as their table records
    // wait in the table, which puts them on the storage first.
    const CTDSRaw::BulkRun logRun(app->GetRawFile());
    if (group)
        group->SetAutoFlush(0);
    Pnt pnt;
    pnt.InitPnt();
    for (int i = 0; i < points->GetCount(); ++i) {
        const CPelPoint* p = points->GetAt(i);
        if (!p)
            continue;
        pnt.SetDesc(p->getCode());
        pnt.easting = CSurveyUtility::ParseNumber(p->getE());
        pnt.northing = CSurveyUtility::ParseNumber(p->getN());
        pnt.elevation = CSurveyUtility::ParseNumber(p->getHghthO());
        // The file's own identifiers may clash with the job's: the points
        // take the job's next identifiers.
        pnt.SetIdTxt(setup->GetNextPointId());
        if (!store->StorePoint(&pnt, 1, 0, crds_roleNull(), crds_dtmNull(), 0, 1, 0, 0, 1)) {
            if (group)
                group->SetAutoFlush(1);
            return 0;
        }
        setup->SetNextPointId(pnt.GetIdTxt(), 0, 0);
        pnt.InitPnt();
    }
    setup->SetNextPointId(pnt.GetIdTxt(), 0, 1);
    if (group)
        group->SetAutoFlush(1);
    return 1;
}

void CBackGndMgrDlg::AddLandXmlFile(const CString& path, const CString& conf, int skipRead, int storePoints)
{
    for (const auto& r : m_layers) {
        if (r->kind == LayerKindLandXmlFile) {
            Message(CString(CLoadStr(IDS_LANDXML_ONE)));
            return;
        }
    }
    CKestrovaApp* app = App();
    if (app && !app->CheckFreeMemory(kLoadMemoryKb, 1))
        return;
    LXDocKV& doc = TheLXDoc();
    const std::set<const AlignmentKV*> before = AllAlignments(doc);
    const LXDocKV::ReadMark mark = doc.MarkBeforeRead();
    LandXML reader;
    Units units;
    if (skipRead == 0) {
        if (reader.Import(path, &doc, &units) != 1) {
            Message(CString(CLoadStr(IDS_LANDXML_FAILED)));
            return;
        }
        if (CheckLandXmlUnits(units) == 0) {
            // Declined: nothing the file brought stays; what the job held
            // before does.
            doc.RemoveReadSince(mark);
            if (app && app->GetNDCView())
                app->GetNDCView()->UpdateDisplay(0);
            return;
        }
    }
    // The tangency of every alignment this read brought.
    for (const AlignmentKV* alignment : AllAlignments(doc))
        if (!before.count(alignment))
            const_cast<AlignmentKV*>(alignment)->CheckTangency(1);
    // A file the surveyor brings in tells of its station equations: past
    // one, the stations shown are not the start station plus the distance.
    if (storePoints) {
        const CString equations = StationEquationsText(doc, before);
        if (!equations.IsEmpty())
            Message(equations);
    }
    HideSurfaceFaces();
    if (!StoreLandXmlPoints(&doc.pelPoints(), storePoints)) {
        Message(CString(CLoadStr(IDS_LANDXML_FAILED)));
        return;
    }
    Root(LayerKindLandXmlRoot);
    auto file = std::make_unique<RecTree>();
    file->kind = LayerKindLandXmlFile;
    file->label = GetFileName(path);
    file->path = path;
    file->visible = 1;
    m_layers.push_back(std::move(file));
    const CString hidden = L"," + conf + L",";
    const std::pair<const wchar_t*, Object*> groups[] = {{L"Points", &doc.cgPoints()},
                                                         {L"Chains", &doc.coordGeoms()},
                                                         {L"Alignments", &doc.alignments()},
                                                         {L"Parcels", &doc.parcels()}};
    for (const auto& [label, collection] : groups) {
        auto group = std::make_unique<RecTree>();
        group->kind = LayerKindLandXmlGroup;
        group->label = label;
        group->path = path;
        group->visible = !conf.IsEmpty() && hidden.Find(CString(L",") + label + L",") >= 0 ? 0 : 1;
        group->collection = collection;
        m_layers.push_back(std::move(group));
    }
    ApplyVisibility();
}
