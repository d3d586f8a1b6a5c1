#include "app/mainframe/TopoToolbar1.h"

#include <algorithm>
#include <iterator>

#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/mainframe/MainFrame.h"
#include "app/points/EdFcfDoc.h"
#include "framework/CDC.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_DESCRIPTION_PLACEHOLDER = 22088;
constexpr UINT IDS_DESCRIPTION_NONE = 22087;
constexpr int kLineCommandLine = 2332;
constexpr int IDC_TOPO_LINE = 2878;
constexpr int IDC_TOPO_SPLINE = 2894;
constexpr int IDC_TOPO_ARC = 2895;
constexpr int IDC_TOPO_MENU = 49;
constexpr int IDC_TOPO_FIGURE = 2934;
constexpr int IDC_TOPO_NEXT_BAR = 26;
constexpr int IDC_TOPO_ACTION = 1151;
constexpr int IDC_TOPO_CAPTION = 949;
constexpr int kLineCommands[] = {2332, 2333, 2334};

// The bar's buttons: id, tooltip text, toggle.
struct ButtonSpec {
    int id;
    UINT tip;
    int toggle;
};
constexpr ButtonSpec kButtons[] = {
    {IDC_TOPO_MENU, 24404, 0},  {IDC_TOPO_ARC, 24397, 1},       {IDC_TOPO_LINE, 24395, 1},
    {IDC_TOPO_SPLINE, 24396, 1}, {IDC_TOPO_FIGURE, 24398, 0},   {IDC_TOPO_DESCRIPTION, 24399, 0},
    {IDC_TOPO_NEXT_BAR, 24402, 0}, {IDC_TOPO_ACTION, 24400, 0},
};

CKestrovaApp* app() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

IMPLEMENT_DYNAMIC(CTopoToolbar1, CXGToolbar)

BEGIN_MESSAGE_MAP(CTopoToolbar1, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND_RANGE(IDC_TOPO_LINE, IDC_TOPO_ARC, OnLinework)
ON_COMMAND(IDC_TOPO_DESCRIPTION, OnPickCode)
ON_COMMAND(IDC_TOPO_NEXT_BAR, OnNextBar)
ON_UPDATE_COMMAND_UI(IDC_TOPO_LINE, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO_SPLINE, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO_ARC, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO_DESCRIPTION, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO_NEXT_BAR, OnUpdateEnabled)
END_MESSAGE_MAP()

CTopoToolbar1::CTopoToolbar1() = default;
CTopoToolbar1::~CTopoToolbar1() = default;

int CTopoToolbar1::InitButtons()
{
    if (m_bButtonsReady || !m_hWnd)
        return 0;
    m_bButtonsReady = 1;
    for (size_t i = 0; i < std::size(kButtons) && i < m_buttons.size(); ++i) {
        const ButtonSpec& spec = kButtons[i];
        CBtn& button = m_buttons[i];
        if (!button.SubclassDlgItem(spec.id, this))
            continue;
        CString caption;
        button.GetWindowText(caption);
        button.Initialize(this, spec.id, 0, CString(CLoadStr(spec.tip)), spec.toggle, 32, 1);
        button.SetWindowText(caption);
    }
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

void CTopoToolbar1::OnLinework(UINT id)
{
    CKestrovaApp* a = app();
    if (!a)
        return;
    const int command = kLineCommands[id == IDC_TOPO_LINE ? 0 : id == IDC_TOPO_SPLINE ? 1 : 2];
    // Pressing the command that is on switches linework off.
    a->SetLineCommand(a->GetLineCommand() == command ? 0 : command);
    UpdateControls();
}

void CTopoToolbar1::OnPickCode()
{
    CKestrovaApp* a = app();
    if (!a)
        return;
    CString code;
    GetDescription(code);
    if (a->PickAutomapCode(code) == 1)
        a->SetCurrentDescription(code);
}

void CTopoToolbar1::OnNextBar()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowTopoToolbar2(1);
}

void CTopoToolbar1::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CTopoToolbar1::OnPaint()
{
    CPaintDC dc(this);
    if (!GetLayoutPending() || !GetInitialized())
        return;
    CKVBaseApp* base = KVGetApp();
    CHiDpi* dpi = base ? base->GetHiDpi() : nullptr;
    auto sx = [dpi](int v) { return dpi ? dpi->ScaleX(v) : v; };
    auto sy = [dpi](int v) { return dpi ? dpi->ScaleY(v) : v; };
    CRect client;
    GetClientRect(&client);
    const int w = std::min(client.Width(), sx(400));
    const int h = client.Height();
    const int gap = sx(1);
    const int left = sx(58);
    const int small = sx(32);
    const int half = h / 2;
    auto place = [this](int id, int x, int y, int cx, int cy) {
        if (CWnd* c = GetDlgItem(id))
            c->MoveWindow(x, y, std::max(cx, 0), std::max(cy, 0), TRUE);
    };
    place(IDC_TOPO_MENU, 0, 0, left, 3 * h / 4 - sy(1));
    place(IDC_TOPO_NEXT_BAR, 0, 3 * h / 4, left, h - 3 * h / 4);
    const int x1 = left + gap;
    place(IDC_TOPO_LINE, x1, 0, small, half - sy(1));
    place(IDC_TOPO_SPLINE, x1 + small + gap, 0, small, half - sy(1));
    place(IDC_TOPO_ARC, x1 + 2 * (small + gap), 0, small, half - sy(1));
    const int figure = x1 + 3 * (small + gap);
    place(IDC_TOPO_FIGURE, figure, 0, w - figure, half - sy(1));
    place(IDC_TOPO_ACTION, x1, half, small, h - half);
    const int span = x1 + small + gap;
    int captionBottom = half;
    if (CWnd* caption = GetDlgItem(IDC_TOPO_CAPTION)) {
        CRect r;
        caption->GetWindowRect(&r);
        place(IDC_TOPO_CAPTION, span, half, figure - gap - span, r.Height());
        captionBottom = half + r.Height();
    }
    // The field stays under its caption on a low bar.
    const int fieldTop = std::max(h - sy(20), captionBottom);
    place(IDC_TOPO_POINT_ID, span, fieldTop, figure - gap - span, std::min(sy(18), h - fieldTop));
    place(IDC_TOPO_DESCRIPTION, figure, half, w - figure, h - half);
    SetLayoutPending(0);
    Invalidate(FALSE);
}
