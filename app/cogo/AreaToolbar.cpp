#include "app/cogo/AreaToolbar.h"

#include <algorithm>

#include "app/cogo/AreaCalcDlg.h"
#include "app/cogo/CogoCommon.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CKVBaseApp.h"
#include "ui/SegmentPnt.h"

IMPLEMENT_DYNAMIC(CAreaToolbar, CXGToolbar)

using namespace kv::cogo;

BEGIN_MESSAGE_MAP(CAreaToolbar, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_AT_FINISH, OnFinishCmd)
ON_COMMAND(IDC_BAR_CLOSE, OnFinishCmd)
ON_COMMAND(IDC_AT_PAGE, OnPageCmd)
ON_COMMAND(IDC_AT_REMOVE, OnRemoveCmd)
ON_COMMAND(IDC_AT_REVERSE, OnReverseCmd)
ON_COMMAND(IDC_AT_VERTEX, OnLineMode)
ON_COMMAND(IDC_AT_CENTRE_ARC, OnCentreArcMode)
ON_COMMAND(IDC_AT_POINT_ARC, OnPointArcMode)
ON_UPDATE_COMMAND_UI(IDC_AT_CENTRE_ARC, OnUpdateArcMode)
ON_UPDATE_COMMAND_UI(IDC_AT_POINT_ARC, OnUpdateArcMode)
ON_UPDATE_COMMAND_UI(IDC_AT_REVERSE, OnUpdateReverse)
ON_UPDATE_COMMAND_UI(IDC_AT_REMOVE, OnUpdateRemove)
ON_UPDATE_COMMAND_UI(IDC_AT_VERTEX, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_AT_PAGE, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_AT_FINISH, OnUpdateAlways)
END_MESSAGE_MAP()

namespace {
constexpr UINT IDS_FINISH_TIP = 20570, IDS_PAGE_TIP = 20571, IDS_REMOVE_TIP = 20572, IDS_VERTEX_TIP = 20573,
               IDS_POINT_ARC_TIP = 20574, IDS_CENTRE_ARC_TIP = 20575, IDS_REVERSE_TIP = 20576, IDS_HUD = 20577,
               IDS_PENDING_TITLE = 20578, IDS_PAGE_POINTS = 20579, IDS_PAGE_COURSES = 20580;
}  // namespace

CAreaToolbar::CAreaToolbar() : Object(nullptr) { m_pending.InitPnt(); }

CAreaToolbar::~CAreaToolbar() = default;

CAreaCalcDlg* CAreaToolbar::Dialog()
{
    if (m_pDialog)
        return m_pDialog;
    CKestrovaApp* app = App();
    return app ? app->GetAreaCalcDlg() : nullptr;
}

void CAreaToolbar::Activate()
{
    if (m_hWnd && !m_bControlsMade) {
        m_controls.AttachAll<CBtn>(this, {IDC_AT_VERTEX, IDC_AT_CENTRE_ARC, IDC_AT_POINT_ARC, IDC_AT_REVERSE,
                                          IDC_AT_PAGE, IDC_AT_REMOVE, IDC_AT_FINISH});
        m_controls.Attach<CEditEx>(this, IDC_AT_ID);
        const struct {
            int id;
            UINT tip;
            int check;
        } buttons[] = {{IDC_AT_VERTEX, IDS_VERTEX_TIP, 1},   {IDC_AT_CENTRE_ARC, IDS_CENTRE_ARC_TIP, 1},
                       {IDC_AT_POINT_ARC, IDS_POINT_ARC_TIP, 1}, {IDC_AT_REVERSE, IDS_REVERSE_TIP, 0},
                       {IDC_AT_PAGE, IDS_PAGE_TIP, 0},       {IDC_AT_REMOVE, IDS_REMOVE_TIP, 0}};
        for (const auto& b : buttons)
            if (auto* btn = dynamic_cast<CBtn*>(GetDlgItem(b.id)))
                btn->Initialize(this, b.id, 0, LoadText(b.tip), b.check, 32, 1);
        if (auto* finish = dynamic_cast<CBtn*>(GetDlgItem(IDC_AT_FINISH))) {
            finish->Initialize(this, IDC_AT_FINISH, 595, LoadText(IDS_FINISH_TIP), 0, 32, 1);
            m_nFinishImage = 595;
        }
        if (auto* id = dynamic_cast<CEditEx*>(GetDlgItem(IDC_AT_ID)))
            id->Init(256, this);
        CKVBaseApp* app = KVGetApp();
        if (app && app->IsHD() && m_font.GetSafeHandle())
            for (int id : {IDC_AT_ID, IDC_AT_VERTEX, IDC_AT_CENTRE_ARC, IDC_AT_POINT_ARC, IDC_AT_REVERSE, IDC_AT_PAGE,
                           IDC_AT_REMOVE})
                if (CWnd* w = GetDlgItem(id))
                    w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
        m_bControlsMade = 1;
        SetInitialized(1);
    }
    SetEscapeCmd(IDC_AT_FINISH);
    m_strId.Empty();
    if (m_hWnd)
        UpdateData(FALSE);
    Hud(LoadText(IDS_HUD));
    SetPickRequest();
    UpdateButtons();
    m_bLayoutDue = 1;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CAreaToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    if (GetDlgItem(IDC_AT_ID))
        DDX_Text(pDX, IDC_AT_ID, m_strId);
}

void CAreaToolbar::SetPickRequest()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->SetPickMode(m_nPage == PagePoints ? 2 : 3, this);
}

void CAreaToolbar::UpdateButtons()
{
    if (!m_hWnd)
        return;
    const bool points = m_nPage == PagePoints;
    for (int id : {IDC_AT_ID, IDC_AT_VERTEX, IDC_AT_CENTRE_ARC, IDC_AT_POINT_ARC})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(points ? SW_SHOW : SW_HIDE);
    if (CWnd* w = GetDlgItem(IDC_AT_REVERSE))
        w->ShowWindow(points ? SW_HIDE : SW_SHOW);
    CheckDlgButton(IDC_AT_VERTEX, m_nMode == ModeVertex ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_AT_CENTRE_ARC, m_nMode == ModeCentreArc ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_AT_POINT_ARC, m_nMode == ModePointArc ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_AT_PAGE, LoadText(points ? IDS_PAGE_POINTS : IDS_PAGE_COURSES));
    CAreaCalcDlg* dlg = Dialog();
    const int image = dlg && dlg->GetPointCount() >= 3 ? 594 : 595;
    if (image != m_nFinishImage)
        if (auto* finish = dynamic_cast<CBtn*>(GetDlgItem(IDC_AT_FINISH))) {
            finish->SetIcon(image, CSize(32, 32));
            m_nFinishImage = image;
        }
}

void CAreaToolbar::DrawPendingPoint(int drop)
{
    NDCModel* model = Model();
    if (model)
        model->ClearMarkers(1);
    if (drop)
        m_bPending = 0;
    else if (m_bPending && model)
        model->InsertImageMarker(m_pending, Bitmap(1443, 3176), 1, 1, LoadText(IDS_PENDING_TITLE), 1);
    UpdateMap();
}

void CAreaToolbar::SetMode(int mode)
{
    if (mode != ModeVertex && mode != ModeCentreArc && mode != ModePointArc)
        return;
    if (mode != ModeVertex && m_bPending)
        return;
    m_nMode = mode;
    UpdateButtons();
}

void CAreaToolbar::OnTogglePage()
{
    m_nPage = 1 - m_nPage;
    SetPickRequest();
    UpdateButtons();
    DrawPendingPoint(1);
}

void CAreaToolbar::InputCallback(int code, void* data, LONG, DWORD)
{
    CAreaCalcDlg* dlg = Dialog();
    if (code != 2382 || !data || !dlg)
        return;
    if (m_nPage == PageCourses) {
        auto* node = static_cast<SegmentPnt*>(data);
        const SegmentPnt* n = node->next;
        if (n && n->type == SegmentPnt::kLine) {
            dlg->AddPoints(node->pnt, &n->pnt, nullptr, 0);
        } else if (n && n->type >= SegmentPnt::kArc1 && n->type <= SegmentPnt::kArc3Point && n->next) {
            dlg->AddPoints(node->pnt, &n->next->pnt, &n->pnt, n->type);
        }
        UpdateButtons();
        return;
    }
    auto* point = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
    if (!point)
        return;
    Pnt p;
    p.InitPnt();
    point->getPnt(&p);
    if (m_nMode == ModeCentreArc || m_nMode == ModePointArc) {
        m_pending = p;
        m_nPendingType = m_nMode;
        m_bPending = 1;
        m_nMode = ModeVertex;
        DrawPendingPoint(0);
    } else if (m_bPending) {
        m_bPending = 0;
        dlg->AddPoints(m_pending, nullptr, nullptr, m_nPendingType);
        dlg->AddPoints(p, nullptr, nullptr, structAreaRec::Vertex);
        DrawPendingPoint(1);
    } else {
        dlg->AddPoints(p, nullptr, nullptr, structAreaRec::Vertex);
    }
    UpdateButtons();
}

void CAreaToolbar::AddTypedPoint(const CString& id)
{
    if (CgPoint* point = FindPoint(id))
        InputCallback(2382, static_cast<Object*>(point), 0, 0);
    m_strId.Empty();
    if (m_hWnd)
        UpdateData(FALSE);
}

BOOL CAreaToolbar::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_hWnd) {
        CWnd* field = GetDlgItem(IDC_AT_ID);
        if (field && GetFocus() == field) {
            UpdateData(TRUE);
            AddTypedPoint(m_strId);
            return TRUE;
        }
    }
    return CXGToolbar::PreTranslateMessage(pMsg);
}

void CAreaToolbar::OnRemoveLast()
{
    if (CAreaCalcDlg* dlg = Dialog())
        dlg->RemoveLastPoint();
    m_bPending = 0;
    UpdateButtons();
}

void CAreaToolbar::OnReverse()
{
    if (CAreaCalcDlg* dlg = Dialog())
        dlg->ReverseLastCourse();
}

void CAreaToolbar::OnFinish()
{
    UpdateButtons();
    DrawPendingPoint(1);
    CAreaCalcDlg* dlg = Dialog();
    if (dlg)
        dlg->ComputeArea(0);
    if (dlg && AfxGetMainWnd() && AfxGetMainWnd()->m_hWnd)
        dlg->ShowModeless(1);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        frame->ResetPickMode();
        frame->ToggleAreaMode(0);
    }
}

void CAreaToolbar::OnFinishCmd() { OnFinish(); }
void CAreaToolbar::OnPageCmd() { OnTogglePage(); }
void CAreaToolbar::OnRemoveCmd() { OnRemoveLast(); }
void CAreaToolbar::OnReverseCmd() { OnReverse(); }
void CAreaToolbar::OnLineMode() { SetMode(ModeVertex); }
void CAreaToolbar::OnCentreArcMode() { SetMode(ModeCentreArc); }
void CAreaToolbar::OnPointArcMode() { SetMode(ModePointArc); }

void CAreaToolbar::OnUpdateArcMode(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_bPending); }

void CAreaToolbar::OnUpdateReverse(CCmdUI* pCmdUI)
{
    CAreaCalcDlg* dlg = Dialog();
    pCmdUI->Enable(dlg && dlg->HasCourse());
}

void CAreaToolbar::OnUpdateRemove(CCmdUI* pCmdUI)
{
    CAreaCalcDlg* dlg = Dialog();
    pCmdUI->Enable(dlg && dlg->HasPoints());
}

void CAreaToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CAreaToolbar::OnPaint()
{
    CPaintDC dc(this);
    if (m_bControlsMade && m_bLayoutDue)
        Layout();
}

void CAreaToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int w = std::min(client.Width(), ScaleX(400));
    const int u = w / 8 - ScaleX(1);
    const int gap = ScaleX(1);
    const int h = std::max(client.Height() - ScaleY(2), 1);
    auto place = [this](int id, int x, int y, int cx, int cy) {
        if (CWnd* c = GetDlgItem(id))
            c->MoveWindow(x, y, std::max(cx, 1), std::max(cy, 1), TRUE);
    };
    int x = client.left;
    place(IDC_AT_PAGE, x, 1, u * 14 / 10, h);
    x += u * 14 / 10 + gap;
    place(IDC_AT_REVERSE, x, 1, 4 * u + ScaleX(3), h);
    place(IDC_AT_ID, x, ScaleY(8), u, ScaleY(18));
    int y = x + u + gap;
    for (int id : {IDC_AT_VERTEX, IDC_AT_CENTRE_ARC, IDC_AT_POINT_ARC}) {
        place(id, y, 1, u, h);
        y += u + gap;
    }
    x = std::max(x + 4 * u + ScaleX(3), y - gap) + gap;
    place(IDC_AT_REMOVE, x, 1, u * 16 / 10, h);
    x += u * 16 / 10 + gap;
    place(IDC_AT_FINISH, x, 1, client.left + w - ScaleX(1) - x, h);
    m_bLayoutDue = 0;
}

void CAreaToolbar::ApplyScaling() { kv::cogo::ScaleToolbar(this, m_font); }
