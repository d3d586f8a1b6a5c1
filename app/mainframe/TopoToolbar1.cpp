#include "app/mainframe/TopoToolbar1.h"

#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/points/EdFcfDoc.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_DESCRIPTION_PLACEHOLDER = 22088;
constexpr UINT IDS_DESCRIPTION_NONE = 22087;
constexpr int kLineCommandLine = 2332;
constexpr int IDC_TOPO_LINE = 2878;
constexpr int IDC_TOPO_SPLINE = 2894;
constexpr int IDC_TOPO_ARC = 2895;

CKestrovaApp* app() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

IMPLEMENT_DYNAMIC(CTopoToolbar1, CXGToolbar)

CTopoToolbar1::CTopoToolbar1() = default;
CTopoToolbar1::~CTopoToolbar1() = default;

int CTopoToolbar1::InitButtons()
{
    if (m_bButtonsReady)
        return 0;
    m_bButtonsReady = 1;
    SetInitialized(1);
    UpdateControls();
    return 1;
}

bool CTopoToolbar1::IsPointIdEditFocused() const
{
    if (!m_hWnd)
        return false;
    const HWND focus = ::GetFocus();
    return focus && focus == ::GetDlgItem(m_hWnd, IDC_TOPO_POINT_ID);
}

void CTopoToolbar1::SetDescription(const CString& text)
{
    m_strDescription = text;
    UpdateControls();
}

CString& CTopoToolbar1::GetDescription(CString& out) const
{
    out = m_strDescription;
    if (out == CString(CLoadStr(IDS_DESCRIPTION_PLACEHOLDER)))
        out = CLoadStr(IDS_DESCRIPTION_NONE);
    return out;
}

FeatureControl* CTopoToolbar1::GetFeatureCode() const
{
    CKestrovaApp* a = app();
    CEdFcfDoc* codes = a ? a->GetFeatureCodeDoc() : nullptr;
    if (!codes)
        return nullptr;
    CString description;
    GetDescription(description);
    // The code is the description's first word.
    int start = 0;
    const CString code = description.Tokenize(L" ", start);
    return codes->FindCode(code);
}

void CTopoToolbar1::RefreshLinework()
{
    CKestrovaApp* a = app();
    if (!a)
        return;
    CFigures* figures = a->GetDocument() ? a->GetFigures() : nullptr;
    if (a->GetLineCommand() == 0 && figures && figures->GetActiveFigure() != nullptr)
        a->SetLineCommand(kLineCommandLine);
    UpdateControls();
}

void CTopoToolbar1::UpdateControls()
{
    if (!m_hWnd)
        return;
    CString shown = m_strDescription;
    if (shown.IsEmpty() || shown == L" ")
        shown = CLoadStr(IDS_DESCRIPTION_PLACEHOLDER);
    if (CWnd* field = GetDlgItem(IDC_TOPO_DESCRIPTION))
        field->SetWindowText(shown);
    CKestrovaApp* a = app();
    const int command = a ? a->GetLineCommand() : 0;
    const struct {
        int id;
        int command;
    } buttons[] = {{IDC_TOPO_LINE, 2332}, {IDC_TOPO_SPLINE, 2333}, {IDC_TOPO_ARC, 2334}};
    for (const auto& b : buttons)
        if (CWnd* button = GetDlgItem(b.id))
            button->SendMessage(BM_SETCHECK, command == b.command ? BST_CHECKED : BST_UNCHECKED, 0);
}
