// Starting point and line staking from the main window: the instrument and
// station checks, the choice of the point and the hand-over to the bar.
#include <functional>
#include <memory>
#include <optional>

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/cogo/PointTool.h"
#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/rawdata/SvPnts.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointKV.h"
#include "app/setup/SetupManager.h"
#include "app/roads/AlignSettings.h"
#include "app/roads/AlignStakeDlg.h"
#include "app/roads/AlignmentDlg.h"
#include "app/roads/RoadHolder.h"
#include "app/project/AlignmentKV.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkLineDlg.h"
#include "app/staking/StkPntDlg.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "framework/controls.h"
#include "ui/CLoadStr.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }


bool Connected(CKestrovaApp& app)
{
    T2* t2 = app.GetT2();
    G2* g2 = app.GetG2();
    return (t2 && t2->IsConnected()) || (g2 && g2->IsReceiverActive());
}

// A GNSS receiver passes; a total station must stand on an oriented
// station, which the setup manager offers to set up: once that setup is
// accepted, staking goes on with `resume`.
bool StationReady(CKestrovaApp& app, std::function<void()> resume)
{
    if (IsGnss(app.GetInstType()))
        return true;
    CSetupManager* setup = app.GetSetupManager();
    return setup && setup->EnsureStationSetup(0, std::move(resume)) == 1;
}

void Fill(CComboBox* combo, std::vector<UINT>* values, const std::vector<UINT>& texts, const std::vector<int>& modes)
{
    if (combo)
        combo->ResetContent();
    if (values)
        values->clear();
    for (size_t i = 0; i < texts.size() && i < modes.size(); ++i) {
        if (combo)
            combo->AddString(CString(CLoadStr(texts[i])));
        if (values)
            values->push_back(static_cast<UINT>(modes[i]));
    }
}

}  // namespace

void StkManager::FillRefModeListTS(CComboBox* combo, std::vector<UINT>* values)
{
    std::vector<UINT> texts;
    std::vector<int> modes;
    GetReferenceModesTS(texts, modes);
    Fill(combo, values, texts, modes);
}

void StkManager::FillRefModeListGS(CComboBox* combo, std::vector<UINT>* values)
{
    std::vector<UINT> texts;
    std::vector<int> modes;
    GetReferenceModesGS(texts, modes);
    Fill(combo, values, texts, modes);
}

int StkManager::EnsureInstrumentConnected()
{
    CKestrovaApp* app = App();
    if (!app)
        return 0;
    if (Connected(*app))
        return 1;
    {
        CPrompt prompt(CString(CLoadStr(24740)), 4);
        prompt.ShowMessage(CString(CLoadStr(24741)));
    }
    CInstProfDlg selection(app->m_pMainWnd);
    selection.DoModal();
    return Connected(*app) ? 1 : 0;
}

namespace {

// The receiver's latest position as every GNSS position is compared with
// job points: on the project grid, in the job's length unit, localised.
bool GnssPosition(CKestrovaApp& app, Pnt* out)
{
    G2* g2 = app.GetG2();
    if (!g2 || !g2->IsReceiverActive())
        return false;
    G2Data data;
    // Solution type 2 is no fix yet.
    if (g2->GetData(data) != 1 || data.valid != 1 || static_cast<int>(data.position.solutionType) == 2)
        return false;
    const G2DataPosGeod& at = data.position.position;
    double n = 0.0, e = 0.0, z = 0.0;
    // 4 is a failed conversion; 2 only warns of a fix outside the system's range.
    if (g2->GetGPSPosition()->GeodeticToGrid(at.latitude, at.longitude, at.height, &n, &e, &z) == 4)
        return false;
    if (CSurveyUtility* u = app.GetSurveyUtility()) {
        n = u->ConvertLength(n, UNIT_METRE, 0);
        e = u->ConvertLength(e, UNIT_METRE, 0);
        z = u->ConvertLength(z, UNIT_METRE, 0);
    }
    if (CLTParamDlg* lt = app.GetLTParamDlg())
        lt->TransformPoint(&e, &n, &z);
    out->InitPnt();
    out->northing = n;
    out->easting = e;
    out->elevation = z;
    return true;
}

// Where the rod is now: the stake bar's last live shot, else the instrument
// bar's last observation, with a total station; the receiver's position
// with a receiver; false when none gives one.
bool CurrentPosition(CKestrovaApp& app, CMainFrame& frame, CStakeBar* bar, Pnt* out)
{
    T2* t2 = app.GetT2();
    if (t2 && t2->IsConnected()) {
        // The distance meter counts as running while the shot is reduced.
        const int edm = t2->GetContinuousEdm();
        t2->SetContinuousEdm(1);
        bool have = bar && bar->ComputeLivePosition(out) != 0;
        // Before the first live shot the rod is where the surveyor last
        // measured with the instrument bar.
        if (!have)
            if (CT2DialogBar* instrumentBar = frame.GetT2DialogBar())
                have = instrumentBar->ComputeLastShotPoint(out) == 1;
        t2->SetContinuousEdm(edm);
        return have;
    }
    return GnssPosition(app, out);
}

int Choose(StkManager& stk, const Pnt* at, CStakeBar* bar, Pnt* chosen)
{
    Pnt* found = nullptr;
    const int ok = stk.FindStakePoint(at, bar ? &bar->GetDesignPoint() : nullptr, stk.m_findNextNearest,
                                      stk.m_useStakeList, 0, &found);
    std::unique_ptr<Pnt> owned(found);
    if (!ok || !found)
        return 0;
    *chosen = *found;
    return 1;
}

}  // namespace

int StkManager::StakePoints(const Pnt* point, int continuing)
{
    CKestrovaApp* app = App();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!app || !frame)
        return 0;
    if (!EnsureInstrumentConnected())
        return 0;
    std::optional<Pnt> given;
    if (point)
        given = *point;
    if (!StationReady(*app, [this, given, continuing] { StakePoints(given ? &*given : nullptr, continuing); }))
        return 0;
    Pnt chosen;
    bool have = false;
    if (point) {
        if (CheckPointStakeable(*point, m_useStakeList, 1) != 1)
            return 0;
        chosen = *point;
        have = true;
    } else if (!IsStakeType(4) && !IsStakeType(5)) {
        CStakeBar* bar = frame->GetStakeBar();
        Pnt position;
        // Without a position the choice starts from the station.
        const Pnt* at = CurrentPosition(*app, *frame, bar, &position) ? &position : nullptr;
        have = Choose(*this, at, bar, &chosen) == 1;
        if (!have && !(continuing == 1 && bar)) {
            if (m_useStakeList == 1) {
                CPrompt prompt(CString(CLoadStr(24740)), 4);
                prompt.ShowMessage(CString(CLoadStr(24743)), CString(L"Turn Off 'Use Staking List' option."));
                if (prompt.GetCheck() != 1) {
                    // The surveyor adds points to the list.
                    app->ShowStakeList(nullptr, CString());
                    return 0;
                }
                m_useStakeList = 0;
                have = Choose(*this, at, bar, &chosen) == 1;
            }
            if (!have) {
                {
                    CPrompt prompt(CString(CLoadStr(24740)), 4);
                    prompt.ShowMessage(CString(CLoadStr(24742)));
                }
                auto* picked = dynamic_cast<CgPointKV*>(frame->DBFBrowseSelect());
                if (!picked)
                    return 0;
                picked->getPnt(chosen);
                have = true;
            }
        }
        // The point tool shows the point staking goes to.
        if (have)
            if (CPointTool* tool = frame->GetPointTool())
                if (CSvPnts* store = app->GetDocument() ? app->GetDocument()->GetPointStore() : nullptr)
                    if (CgPointKV* stored = store->FindPoint(chosen.GetIdTxt()))
                        tool->SetPoint(stored);
    }
    if (!have)
        chosen.InitPnt();
    if (m_showPointLayoutDlg == 1 && !IsStakeType(4) && !IsStakeType(5)) {
        if (!m_pointDlg)
            m_pointDlg = new (std::nothrow) CStkPntDlg(nullptr);
        if (!m_pointDlg)
            return 1;
        m_pointDlg->ShowModeless(1);
        m_pointDlg->SetPoint(have ? &chosen : nullptr);
        return 1;
    }
    frame->ShowStakePoint(1, &chosen);
    return 1;
}

int StkManager::StakeLine(FigInfo* figure, int select)
{
    CKestrovaApp* app = App();
    if (!app || !EnsureInstrumentConnected() || !StationReady(*app, [this, figure, select] { StakeLine(figure, select); }))
        return 0;
    if (!m_lineDlg)
        m_lineDlg = new (std::nothrow) CStkLineDlg(nullptr);
    if (!m_lineDlg)
        return 0;
    if (figure)
        m_lineFigure = figure;
    m_lineDlg->ShowModeless(1);
    return m_lineDlg->SetLine(figure, select);
}

int StkManager::PointDlgHasOffset() const { return m_pointDlg && m_pointDlg->HasOffset() ? 1 : 0; }

void StkManager::DeleteDialogs()
{
    if (m_road) {
        // Nothing may keep pointing into the road definition once it is gone.
        RoadHolder::ForgetEverywhere(m_road);
        delete m_road;
        m_road = nullptr;
    }
    DeleteStakeDialogs();
}

void StkManager::DeleteStakeDialogs()
{
    const auto drop = [](auto*& dialog) {
        if (!dialog)
            return;
        if (dialog->m_hWnd)
            dialog->DestroyWindow();
        delete dialog;
        dialog = nullptr;
    };
    drop(m_pointDlg);
    drop(m_lineDlg);
    drop(m_alignStakeDlg);
    drop(m_alignSettings);
    drop(m_alignmentDlg);
    m_settingsAlignment = nullptr;
    m_lineFigure = nullptr;
}
