// The setup manager's traverse definition and trilateration modes.
#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/project/CgPointKV.h"
#include "app/setup/SetupManager.h"
#include "ui/CLoadStr.h"

namespace {

// The select-point tool calls back through a plain function: which closing
// point is being picked, and for which manager, wait here until it does.
int g_traversePick = 0;
CSetupManager* g_traverseManager = nullptr;

constexpr int kPicked = 2382;

void TraversePicked(int result, CgPointKV* point)
{
    CSetupManager* manager = g_traverseManager;
    const int kind = g_traversePick;
    g_traverseManager = nullptr;
    g_traversePick = 0;
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
    if (!manager)
        return;
    if (result == kPicked && point) {
        Pnt picked;
        point->getPnt(&picked);
        manager->GetTraverseDialog()->SetClosingPoints(kind, picked);
    }
    manager->RunTraverseDefinition();
}

} // namespace

int CSetupManager::RunTraverseDefinition()
{
    CTravDefineDlg* dialog = GetTraverseDialog();
    const INT_PTR result = dialog->DoModal();
    if (result != CTravDefineDlg::kPickReference && result != CTravDefineDlg::kPickStation)
        return 0;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return 0;
    g_traversePick = static_cast<int>(result);
    g_traverseManager = this;
    const CString prompt = CLoadStr(result == CTravDefineDlg::kPickReference ? 25976 : 25977);
    frame->ActivateSelectPointTool(1, prompt.GetString(), nullptr, &TraversePicked, 0, nullptr);
    return 1;
}

void CSetupManager::StartTrilateration()
{
    if (!m_trilateration)
        m_trilateration = std::make_unique<CTrilaterationDlg>();
    m_trilateration->ShowModeless(1);
    m_trilateration->Reset();
}
