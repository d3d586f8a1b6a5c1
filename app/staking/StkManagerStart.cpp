// Starting point and line staking from the main window: the instrument and
// station checks, the choice of the point and the hand-over to the bar.
#include <memory>

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointKV.h"
#include "app/setup/SetupManager.h"
#include "app/roads/AlignSettings.h"
#include "app/roads/AlignStakeDlg.h"
#include "app/roads/AlignmentDlg.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkLineDlg.h"
#include "app/staking/StkPntDlg.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/T2.h"
#include "framework/controls.h"
#include "ui/CLoadStr.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

bool IsGnss(UINT type) { return type == 4 || type == 16 || type == 32; }

bool Connected(CKestrovaApp& app)
{
    T2* t2 = app.GetT2();
    G2* g2 = app.GetG2();
    return (t2 && t2->IsConnected()) || (g2 && g2->IsReceiverActive());
}

// A GNSS receiver passes; a total station must stand on an oriented station.
bool StationReady(CKestrovaApp& app)
{
    if (IsGnss(app.GetInstType()))
        return true;
    CSetupManager* setup = app.GetSetupManager();
    return setup && setup->GetOrientate()->stationSet == 1;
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

int StkManager::StakePoints(const Pnt* point, int continuing)
{
    CKestrovaApp* app = App();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!app || !frame)
        return 0;
    if (!EnsureInstrumentConnected() || !StationReady(*app))
        return 0;
    Pnt chosen;
    bool have = false;
    if (point) {
        if (CheckPointStakeable(*point, m_useStakeList, 1) != 1)
            return 0;
        chosen = *point;
        have = true;
    } else if (!IsStakeType(4) && !IsStakeType(5)) {
        // The rod where the instrument last saw it; without one the choice
        // starts from the station.
        CStakeBar* bar = frame->GetStakeBar();
        Pnt position;
        const Pnt* at = nullptr;
        T2* t2 = app->GetT2();
        if (bar && t2 && t2->IsConnected()) {
            const int edm = t2->GetContinuousEdm();
            t2->SetContinuousEdm(1);
            if (bar->ComputeLivePosition(&position))
                at = &position;
            t2->SetContinuousEdm(edm);
        }
        Pnt* found = nullptr;
        const int ok = FindStakePoint(at, bar ? &bar->GetDesignPoint() : nullptr, m_findNextNearest, m_useStakeList, 0,
                                      &found);
        std::unique_ptr<Pnt> owned(found);
        if (ok && found) {
            chosen = *found;
            have = true;
        } else if (!(continuing == 1 && bar)) {
            // Nothing chosen: the surveyor picks from the point list.
            {
                CPrompt prompt(CString(CLoadStr(24740)), 4);
                prompt.ShowMessage(CString(CLoadStr(24742)));
            }
            CgPoint* picked = frame->DBFBrowseSelect();
            auto* kv = dynamic_cast<CgPointKV*>(picked);
            if (!kv)
                return 0;
            kv->getPnt(chosen);
            have = true;
        }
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
    if (!app || !EnsureInstrumentConnected() || !StationReady(*app))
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
    drop(m_alignmentDlg);
    drop(m_alignSettings);
    m_settingsAlignment = nullptr;
    m_lineFigure = nullptr;
}
