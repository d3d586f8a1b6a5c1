// Observations that become points: the next point identifier, storing
// through the store-point dialog and storing at once.
#include <cstdlib>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/tsui/MultiSetDlg.h"
#include "app/totalstation/T2.h"
#include "compute/FeatureControl.h"
#include "compute/crds.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_MANUAL_DISTANCE_NOTE = 25985;
constexpr UINT IDS_ID_OUT_OF_RANGE = 25986;
constexpr UINT IDS_ID_RANGE_TITLE = 25987;
constexpr int kTopoRefreshCommand = 1761;
constexpr int kLineCommandLine = 2332;
constexpr int kLineCommandArc = 2334;
constexpr int kLineCommandSpline = 2333;
constexpr int kDtmFigure = 2;
constexpr int kDtmPlain = 12;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSvPnts* Store(CKestrovaApp* app)
{
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

CTopoToolbar1* TopoBar(CKestrovaApp* app)
{
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    return frame ? frame->GetTopoToolbar1() : nullptr;
}

bool IsTotalStationType(UINT type) { return type == 2 || type == 3 || type == 256; }

// The map follows a stored point only while the bar's follow toggle is on.
void CentreOnPoint(CKestrovaApp* app, const Pnt& pnt)
{
    T2* t2 = app->GetT2();
    if (!t2 || !IsTotalStationType(app->GetInstType()) || !t2->GetFollowOnMap())
        return;
    if (NDCView* view = app->GetNDCView())
        view->CenterOnPoint(pnt, 0);
}
}  // namespace

void CSetupManager::SetNextPointId(const CString& text, int viaCommand, int updateBar)
{
    CKestrovaApp* app = App();
    CSvPnts* store = Store(app);
    CString proposed = text;
    // A name the store would refuse, or none at all, keeps the current one.
    if (store && !proposed.IsEmpty() && store->ValidatePointName(proposed) != 1) {
        CString a, b, c;
        store->GetErrorText(a, b, c);  // the refusal is not the surveyor's business here
        proposed.Empty();
    } else if (!store && proposed.GetLength() > 32) {
        proposed.Empty();
    }
    if (proposed.IsEmpty())
        proposed = m_nextPointId;
    if (proposed.IsEmpty()) {
        const int lowest = app && app->m_pointIdMin > 0 ? app->m_pointIdMin : 1;
        proposed.Format(L"%d", lowest);
    }
    // An identifier in use would overwrite its point at the next store.
    if (store && store->PointExists(proposed))
        proposed = store->GetUnusedName(proposed);
    m_nextPointId = proposed;
    if (updateBar != 1)
        return;
    if (CTopoToolbar1* bar = TopoBar(app))
        bar->SetNextPointIdText(m_nextPointId, viaCommand == 1 ? 1 : 0);
}

void CSetupManager::ResetNextPointId()
{
    m_nextPointId.Empty();
    SetNextPointId(CString(), 0, 0);
}

int CSetupManager::StoreShot(Shot* shot, int measureMode, const CString& id, Pnt* outPnt, CgPoint** outStored)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (!shot || !t2)
        return 0;
    // Reduced without a station setup the shot would be stored from
    // nowhere: the surveyor is told what is missing and offered the setup,
    // and nothing is stored.
    if (!EnsureStationSetup(0))
        return 0;
    Pnt pnt;
    pnt.InitPnt();
    t2->ComputeShotCoordinates(shot->hz, shot->zenith, shot->slopeDist, shot->targetHt, &pnt, 1, nullptr);
    const double heightBefore = shot->targetHt;
    CString desc;
    app->GetCurrentDescription(desc);
    pnt.SetDesc(desc);
    pnt.SetIdTxt(id.IsEmpty() ? m_nextPointId : id);

    int stored = 0;
    {
        CDlgEditPnts dialog;
        const unsigned options = measureMode == 2007 || measureMode == 2009 ? 0x111u : 0x11u;
        auto occupiedPoint = [this]() {
            const Pnt* station = m_orientate.GetStationPnt();
            Pnt occupied;
            occupied.InitPnt();
            if (station)
                occupied = *station;
            return occupied;
        };
        // The shot is the point's record, after the records of how it was
        // measured; the dialog's button chose a side shot or a traverse.
        const CSvPnts::LogAs log([&](const Pnt& point) {
            m_status.measureMode = measureMode;
            m_status.shot1 = *shot;
            CTDSRaw* raw = app->GetRawFile();
            if (raw && measureMode >= 2006 && measureMode <= 2009)
                raw->WriteMeasureModeRecords(m_status);
            else if (raw && measureMode == 2015)
                raw->WriteNote(CString(CLoadStr(IDS_MANUAL_DISTANCE_NOTE)));
            // A multiple-set mean: its readings go to the log before the shot.
            if (measureMode == 2005 && m_multiSetObservationDialog)
                m_multiSetObservationDialog->WriteRawRecords(point);
            if (raw && dialog.GetSideshot())
                raw->WriteSideShot(occupiedPoint(), point, *shot);
            else if (raw)
                raw->WriteTraverseShot(occupiedPoint(), point, *shot, 1);
        });
        if (dialog.EditPoint(&pnt, options, shot, nullptr, CString()) == 1 && dialog.GetStoredPoint()) {
            stored = 1;
            pnt = dialog.GetPoint();
            if (outPnt)
                *outPnt = pnt;
            if (outStored)
                *outStored = dialog.GetStoredPoint();
            m_status.measureMode = measureMode;
            m_status.shot1 = *shot;
            const Pnt occupied = occupiedPoint();
            if (!dialog.GetSideshot())
                AdvanceTraverse(occupied, pnt, *shot);
            // The driver writes a rod height as it is set: a restart gives
            // back this rod.
            if (shot->targetHt != heightBefore)
                t2->SetTargetHeight(app->GetSurveyUtility()->ConvertLength(shot->targetHt, 0, 1),
                                    t2->GetTargetType());
            CentreOnPoint(app, pnt);
        }
    }
    if (CTopoToolbar1* bar = TopoBar(app); bar && bar->m_hWnd)
        bar->SendMessage(WM_COMMAND, MAKEWPARAM(kTopoRefreshCommand, 0), 0);
    return stored;
}

void CSetupManager::AdvanceTraverse(const Pnt& station, const Pnt& reached, const Shot& shot)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    CSurveyUtility* units = app ? app->GetSurveyUtility() : nullptr;
    // What the next setup proposes: the traversed-to point as station, this
    // station as backsight, with the heights and the shot that reached it.
    TravStat& trav = m_status.trav;
    const double hi = t2 ? t2->GetTargetHeight(4) : 0.0;
    trav.work1 = units ? units->ConvertLength(hi, 1, 0) : hi;
    trav.work2 = m_orientate.backsightAzimuth;
    trav.shot1 = m_orientate.backsightShot;
    trav.pnt3.InitPnt();
    if (const Pnt* backsight = m_orientate.GetBacksightPnt())
        trav.pnt3 = *backsight;
    trav.pnt4 = station;
    trav.pnt5 = reached;
    trav.shot2 = shot;
    trav.pnt6.InitPnt();
    trav.pnt7.InitPnt();
}

bool CSetupManager::QuickStoreShot(const Shot& shot)
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    CSvPnts* store = Store(app);
    if (!t2 || !store || !EnsureStationSetup(0))
        return false;
    Pnt pnt;
    pnt.InitPnt();
    t2->ComputeShotCoordinates(shot.hz, shot.zenith, shot.slopeDist, shot.targetHt, &pnt, 1, nullptr);
    if (m_nextPointId.IsEmpty())
        SetNextPointId(CString(), 0, 0);
    pnt.SetIdTxt(m_nextPointId);
    if (app->m_alphaNumericIds == 0) {
        const long number = std::wcstol(m_nextPointId.GetString(), nullptr, 10);
        if (number < app->m_pointIdMin || number > app->m_pointIdMax) {
            CString text;
            text.Format(CString(CLoadStr(IDS_ID_OUT_OF_RANGE)), m_nextPointId.GetString(), app->m_pointIdMin,
                        app->m_pointIdMax);
            CPrompt notice(CString(CLoadStr(IDS_ID_RANGE_TITLE)), 4);
            notice.ShowNotice(text);
            return false;
        }
    }
    CString desc;
    app->GetCurrentDescription(desc);
    pnt.SetDesc(desc);
    CFigures* figures = app->GetFigures();
    if (figures && figures->GetActiveFigure())
        m_status.figureId = figures->GetActiveFigure()->num;
    FeatureControl* feature = app->GetCurrentFeature();
    const int dtm = feature && (feature->c.lineFlag == L'y' || feature->c.lineFlag == L'Y') ? kDtmFigure : kDtmPlain;
    const int command = app->GetLineCommand();
    const int geometry = command == kLineCommandArc || command == kLineCommandSpline ? 2 : 1;
    // Never over a stored point: the identifier was checked free when set,
    // yet another tool may have used it since.
    // The shot is the point's record.
    {
        const CSvPnts::LogAs log(store, [&](const Pnt& point) {
            if (CTDSRaw* raw = app->GetRawFile()) {
                const Pnt* station = m_orientate.GetStationPnt();
                Pnt occupied;
                occupied.InitPnt();
                if (station)
                    occupied = *station;
                raw->WriteSideShot(occupied, point, shot);
            }
        });
        if (store->StorePoint(&pnt, 0, 1, crds_roleMeas(), dtm, 0, geometry, 0, command, 1) != 1)
            return false;
    }
    SetNextPointId(pnt.GetIdTxt(), 0, 1);
    if (command != 0 && figures) {
        if (FigInfo* figure = figures->AddPoint(&pnt, command, feature, figures->GetActiveFigure(), 0, 0)) {
            m_status.figureId = figure->num;
            figures->SetActiveFigure(figure->num);
        }
        if (command == kLineCommandArc)
            app->SetLineCommand(kLineCommandLine);
    }
    m_status.shot1 = shot;
    CentreOnPoint(app, pnt);
    return true;
}
