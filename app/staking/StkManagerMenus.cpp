// The staking manager's commands that the menus and the key map run.
#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/MenuApp.h"
#include "app/project/AlignmentKV.h"
#include "app/roads/AlignStakeDlg.h"
#include "app/roads/CutSheetRpt.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

void StkManager::ChooseStakeType()
{
    CKestrovaApp* app = App();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (t2 && t2->UsesHeightPresets())
        app->GetMenuApp()->ChooseStakeMethod();
    else
        SetStakeType(1);
}

void StkManager::StakeAlignment(Alignment* alignment, int recreate)
{
    if (!alignment) {
        // From the menus: the current alignment, once the road definition
        // says how it is to be staked; else the surveyor chooses a road.
        if (!IsRoadComplete() || !m_currentAlignment) {
            ShowAlignmentList(0);
            return;
        }
        alignment = m_currentAlignment;
    }
    auto* road = dynamic_cast<AlignmentKV*>(alignment);
    if (!road) {
        ShowAlignmentList(0);
        return;
    }
    if (m_alignStakeDlg && recreate == 1) {
        if (m_alignStakeDlg->m_hWnd)
            m_alignStakeDlg->DestroyWindow();
        delete m_alignStakeDlg;
        m_alignStakeDlg = nullptr;
    }
    if (!m_alignStakeDlg)
        m_alignStakeDlg = new (std::nothrow) CAlignStakeDlg(nullptr);
    if (!m_alignStakeDlg)
        return;
    m_alignStakeDlg->ShowModeless(1);
    m_alignStakeDlg->SetAlignment(road, recreate);
}

int StkManager::ShowCutSheetReport()
{
    CCutSheetRpt report(AfxGetMainWnd());
    report.DoModal();
    return 1;
}
