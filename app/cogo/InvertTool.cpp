/*
 * Places a new point straight below a stored one: the user picks the point on the map, types a
 * depth, and the store command hands a lowered copy to the point editor. The pick comes back
 * through a plain function that reaches the bar by a file-level pointer; the depth is read when
 * its field loses focus or when storing asks for it. Storing needs a picked point with an
 * elevation and a depth. Show has to run first, since the depth handler and the paint layout wait
 * for the initialized flag.
 */
#include "app/cogo/InvertTool.h"

#include <algorithm>

#include "app/cogo/CogoCommon.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CKVBaseApp.h"

IMPLEMENT_DYNAMIC(CInvertTool, CXGToolbar)

using namespace kv::cogo;

BEGIN_MESSAGE_MAP(CInvertTool, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_IV_CLOSE, OnClose)
ON_COMMAND(IDC_IV_STORE, OnStoreCmd)
ON_BN_CLICKED(IDC_IV_PICK, OnPick)
ON_EN_KILLFOCUS(IDC_IV_DEPTH, OnDepthLeft)
ON_UPDATE_COMMAND_UI(IDC_IV_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(IDC_IV_PICK, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_IV_CLOSE, OnUpdateAlways)
END_MESSAGE_MAP()

namespace {
constexpr UINT IDS_CLOSE_TIP = 22521, IDS_STORE_TIP = 22522, IDS_STORE = 22523, IDS_PICK_TIP = 22524,
               IDS_PICK = 22525, IDS_PICK_PROMPT = 22526;
constexpr UINT IDS_NO_ELEVATION = 26241;
constexpr const wchar_t* kNoteFormat = L"OS,OP%s,FP%s,ND0.000,ED0.000,LD%.3f";
// The one bar; the select-point tool bar's callback is a plain function.
CInvertTool* s_bar = nullptr;
}  // namespace

CInvertTool::CInvertTool()
{
    m_newPoint.InitPnt();
    m_picked.InitPnt();
    s_bar = this;
}

CInvertTool::~CInvertTool()
{
    // A newer bar may have taken the pointer over in its constructor; then this destructor must
    // leave it alone, or PickCallback would drop the newer bar's picks.
    if (s_bar == this)
        s_bar = nullptr;
}

void CInvertTool::Show()
{
    // Runs once per bar and needs a window, while Show itself can be called again. The controls
    // are attached first, because the casts below depend on the control classes attached here.
    if (m_hWnd && !m_bControlsMade) {
        m_bControlsMade = 1;
        m_controls.AttachAll<CBtn>(this, {IDC_IV_STORE, IDC_IV_PICK, IDC_IV_CLOSE});
        m_controls.Attach<CEditEx>(this, IDC_IV_DEPTH);
        const bool images = IsLandscape();
        if (auto* store = dynamic_cast<CBtn*>(GetDlgItem(IDC_IV_STORE))) {
            store->Initialize(this, IDC_IV_STORE, images ? 594 : 0, LoadText(IDS_STORE_TIP), 0, 32, 1);
            store->SetWindowText(LoadText(IDS_STORE));
            SetFocusCmd(store, IDC_IV_STORE);
        }
        if (auto* pick = dynamic_cast<CBtn*>(GetDlgItem(IDC_IV_PICK))) {
            pick->Initialize(this, IDC_IV_PICK, images ? 633 : 0, LoadText(IDS_PICK_TIP), 0, 32, 1);
            pick->SetWindowText(m_strPicked.IsEmpty() ? LoadText(IDS_PICK) : m_strPicked);
        }
        if (auto* close = dynamic_cast<CBtn*>(GetDlgItem(IDC_IV_CLOSE)))
            close->Initialize(this, IDC_IV_CLOSE, 595, LoadText(IDS_CLOSE_TIP), 0, 32, 1);
    }
    SetEscapeCmd(IDC_IV_CLOSE);
    if (m_hWnd)
        if (auto* depth = dynamic_cast<CEditEx*>(GetDlgItem(IDC_IV_DEPTH)))
            depth->Init(256, this);
    SetInitialized(1);
    m_bLayoutDue = 1;
    if (m_hWnd) {
        UpdateData(FALSE);
        Invalidate(FALSE);
    }
}

void CInvertTool::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    // The text is rebuilt from m_dDepth at each write to the field, so the number is the master
    // copy and m_strDepth follows it.
    if (!pDX->m_bSaveAndValidate)
        m_strDepth = Distance(m_dDepth);
    // A depth refused keeps its text while the field is written anew: the
    // surveyor is correcting it.
    if (GetDlgItem(IDC_IV_DEPTH))
        kv::entry::DDX_Entry(pDX, IDC_IV_DEPTH, m_strDepth);
}

int CInvertTool::SetPickedPoint(CgPoint* point)
{
    if (!point) {
        m_strPicked.Empty();
        return 0;
    }
    Pnt p;
    p.InitPnt();
    point->getPnt(&p);
    // An invert is a depth below a level: a point without one gives none.
    if (!defined(p.elevation)) {
        Notice(LoadText(IDS_NO_ELEVATION));
        return 0;
    }
    m_strPicked = point->getName();
    // Two copies of the same values: StoreInvert takes the new point's position from m_newPoint
    // and the upper level from m_picked. As copies they do not follow later edits of the stored
    // point.
    m_newPoint = p;
    m_picked = p;
    if (m_hWnd)
        if (CWnd* pick = GetDlgItem(IDC_IV_PICK))
            pick->SetWindowText(m_strPicked);
    return 1;
}

bool CInvertTool::SetDepthText(const CString& text)
{
    m_strDepth = text;
    CString typed = text;
    CSurveyUtility* u = Utility();
    if (typed.Trim().IsEmpty() || !u) {
        // A blank field means no depth at all, not a depth of zero, so StoreInvert can tell the
        // two apart.
        m_dDepth = UNSET_VALUE;
    } else {
        // No invert is stored from a depth the surveyor did not give: what
        // does not read stays in its field, refused.
        CString error;
        const double depth = u->EvalDistanceInput(typed, 0, 0, 0, &error, 1, 1);
        if (!error.IsEmpty()) {
            // m_dDepth keeps its former value here; the false return is what stops StoreInvert
            // from using that value.
            kv::entry::Refuse(m_hWnd ? GetDlgItem(IDC_IV_DEPTH) : nullptr, LoadText(15594), error);
            return false;
        }
        m_dDepth = depth;
    }
    UpdateReady();
    if (m_hWnd)
        UpdateData(FALSE);
    return true;
}

void CInvertTool::UpdateReady()
{
    // Sets the flag once a picked point with a nonzero key and a defined depth have come together.
    // StoreInvert tests the elevation and the depth again before it stores.
    if (m_newPoint.key != 0 && defined(m_dDepth))
        m_bReady = 1;
}

int CInvertTool::StoreInvert()
{
    // The depth still being typed (Store tapped or Enter pressed in the
    // field) is read as leaving the field reads it; refused, nothing is
    // stored.
    if (GetInitialized() && !kv::entry::ReadPendingEntries(this, {IDC_IV_DEPTH}, [this](int) {
            UpdateData(TRUE);
            return SetDepthText(m_strDepth) && !kv::entry::HoldsRefusedEntry(GetDlgItem(IDC_IV_DEPTH));
        }))
        return 0;
    if (!m_bReady)
        return 0;
    // Tested apart from the ready flag, because the depth may have been blanked since the bar
    // became ready.
    if (!defined(m_picked.elevation) || !defined(m_dDepth)) {
        Notice(LoadText(IDS_NO_ELEVATION));
        return 0;
    }
    Pnt p = m_newPoint;
    p.key = 0;
    p.status = 0;
    // Depth counts downwards: a level of 102.500 with a depth of 3.200 gives 99.300, and the note
    // logs LD3.200.
    p.elevation = m_picked.elevation - m_dDepth;
    int stored = 0;
    CDlgEditPnts edit(nullptr);
    // The invert it was measured from goes in front of its record.
    const CSvPnts::LogAs log([this](const Pnt& point) {
        if (CTDSRaw* raw = Raw()) {
            CString note;
            note.Format(kNoteFormat, m_picked.GetIdTxt(), point.GetIdTxt(), m_dDepth);
            raw->WriteNote(note);
            raw->WriteStorePoint(point);
        }
    });
    // The log object above must still be alive during this call. An answer other than 1 counts as
    // nothing stored.
    if (edit.EditPoint(&p, EDITPNT_ROLE_MEASURED, nullptr, nullptr, CString()) == 1)
        stored = 1;
    UpdateMap();
    return stored;
}

void CInvertTool::PickCallback(int result, CgPointKV* point)
{
    CInvertTool* bar = s_bar;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // The select tool is switched off before the result is looked at, so it ends whatever the
    // result was and even when no bar is left.
    if (frame)
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 0, nullptr);
    if (!bar)
        return;
    if (result == 2382 && point) {
        bar->SetPickedPoint(point);
    } else if (result == 2383) {
        if (NDCModel* model = Model()) {
            model->ClearConstructionLines(0);
            model->ClearMarkers(0);
        }
        UpdateMap();
    }
}

void CInvertTool::OnPick()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ActivateSelectPointTool(1, LoadText(IDS_PICK_PROMPT), m_strPicked, &CInvertTool::PickCallback, 0,
                                       nullptr);
}

void CInvertTool::OnDepthLeft()
{
    if (!GetInitialized())
        return;
    UpdateData(TRUE);
    SetDepthText(m_strDepth);
}

void CInvertTool::OnStoreCmd() { StoreInvert(); }
void CInvertTool::OnUpdateStore(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bReady); }
void CInvertTool::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CInvertTool::OnPaint()
{
    CPaintDC dc(this);
    // The layout waits for a paint after Show has finished; m_bLayoutDue keeps later paints from
    // moving the controls again.
    if (m_bLayoutDue && GetInitialized() && GetDlgItem(IDC_IV_CLOSE))
        Layout();
}

void CInvertTool::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int w = std::min(client.Width(), ScaleX(400));
    const int h = client.Height() - 2;
    // Four columns of about two ninths each, and the close button takes what is left. With w = 400
    // and no scaling, unit = 2 * (44 - 1) = 86 and gap = 2, so the close button starts at 352 and
    // is 48 wide.
    const int unit = 2 * (w / 9 - ScaleX(1));
    const int gap = ScaleX(2);
    auto place = [this](int id, int x, int y, int cx, int cy) {
        if (CWnd* c = GetDlgItem(id))
            c->MoveWindow(x, y, std::max(cx, 1), std::max(cy, 1), TRUE);
    };
    int x = client.left;
    place(IDC_IV_STORE, x, 1, unit, h);
    x += unit + gap;
    place(IDC_IV_PICK, x, 1, unit, h);
    x += unit + gap;
    place(IDC_IV_DEPTH_LABEL, x, ScaleY(8), unit, ScaleY(14));
    x += unit + gap;
    place(IDC_IV_DEPTH, x, ScaleY(5), unit, ScaleY(20));
    x += unit + gap;
    place(IDC_IV_CLOSE, x, 1, client.left + w - x, h);
    m_bLayoutDue = 0;
}

void CInvertTool::OnClose()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowInvertTool(0);
}

void CInvertTool::ApplyScaling() { kv::cogo::ScaleToolbar(this, m_font); }
