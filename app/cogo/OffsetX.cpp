/*
 * Finds where two lines cross, each running through a stored point along a direction and shifted
 * sideways by an offset, and lets the user store the crossing as a new point. An entry reaches its
 * line when its field is left, through ReadField and one of the Set...Text methods, or from a
 * point picked on the map. RefreshFields then rewrites the texts from the held values and calls
 * Compute, which redraws the map and decides whether there is a result. Store reads entries still
 * being typed before it uses that result. The has... flags say which values of a line count; the
 * numbers themselves may be stale or unset.
 */
#include "app/cogo/OffsetX.h"

#include <algorithm>

#include "app/cogo/CogoCommon.h"
#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaView.h"
#include "app/project/CgPointKV.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/cogo_angles.h"
#include "compute/cogo_intersect.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CKVBaseApp.h"

IMPLEMENT_DYNAMIC(COffsetX, CXGToolbar)

using namespace kv::cogo;

BEGIN_MESSAGE_MAP(COffsetX, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_OX_CLOSE, OnClose)
ON_COMMAND(IDC_OX_STORE, OnStoreCmd)
ON_BN_CLICKED(IDC_OX_PICK1, OnPick1)
ON_BN_CLICKED(IDC_OX_PICK2, OnPick2)
ON_UPDATE_COMMAND_UI(IDC_OX_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(IDC_OX_PICK1, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_OX_PICK2, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_OX_CLOSE, OnUpdateAlways)
ON_EN_KILLFOCUS(IDC_OX_POINT1, OnPoint1Left)
ON_EN_KILLFOCUS(IDC_OX_POINT2, OnPoint2Left)
ON_EN_KILLFOCUS(IDC_OX_DIR1, OnDir1Left)
ON_EN_KILLFOCUS(IDC_OX_DIR2, OnDir2Left)
ON_EN_KILLFOCUS(IDC_OX_OFFSET1, OnOffset1Left)
ON_EN_KILLFOCUS(IDC_OX_OFFSET2, OnOffset2Left)
END_MESSAGE_MAP()

namespace {
constexpr UINT IDS_PICK1 = 23359, IDS_PICK2 = 23360, IDS_STORE_TIP = 23361, IDS_CLOSE_TIP = 23362;
// The one bar; the select-point tool bar's callback is a plain function.
COffsetX* s_bar = nullptr;

// A direction is held as typed, in the job's direction reference; the
// geometry takes the grid azimuth.
double Grid(double typed)
{
    // Without a utility object the typed number is used unchanged as the azimuth.
    CSurveyUtility* u = Utility();
    return u ? u->FromDisplayDirection(typed) : typed;
}
}  // namespace

// Both lines start without point, direction or offset, so nothing is drawn until entries arrive.
// The bar registers itself in s_bar because PickCallback gets no object pointer.
COffsetX::COffsetX()
{
    for (Line& l : m_line) {
        l.point.InitPnt();
        l.direction = UNSET_VALUE;
        l.offset = UNSET_VALUE;
    }
    m_result.InitPnt();
    s_bar = this;
}

COffsetX::~COffsetX()
{
    // A newer bar may have registered itself since; its entry must survive the end of this one.
    if (s_bar == this)
        s_bar = nullptr;
}

// Can be called again on the same bar. The two lines keep their values, so RefreshFields fills the
// fields again and recomputes the crossing if both lines are complete; the earlier result alone is
// dropped here.
void COffsetX::Show()
{
    m_result.InitPnt();
    m_bResultReady = 0;
    // Attaching the controls needs a window and must happen once, hence the flag. Without a window
    // the bar still holds values and computes.
    if (m_hWnd && !m_bControlsMade) {
        m_bControlsMade = 1;
        m_controls.AttachAll<CBtn>(this, {IDC_OX_PICK1, IDC_OX_PICK2, IDC_OX_STORE, IDC_OX_CLOSE});
        m_controls.AttachAll<CEditEx>(
            this, {IDC_OX_POINT1, IDC_OX_POINT2, IDC_OX_DIR1, IDC_OX_DIR2, IDC_OX_OFFSET1, IDC_OX_OFFSET2});
        const struct {
            int id, image;
            UINT tip;
        } buttons[] = {{IDC_OX_PICK1, 633, IDS_PICK1},
                       {IDC_OX_PICK2, 633, IDS_PICK2},
                       {IDC_OX_STORE, 594, IDS_STORE_TIP},
                       {IDC_OX_CLOSE, 595, IDS_CLOSE_TIP}};
        for (const auto& b : buttons)
            if (auto* btn = dynamic_cast<CBtn*>(GetDlgItem(b.id)))
                btn->Initialize(this, b.id, b.image, LoadText(b.tip), 0, 32, 1);
        if (CWnd* store = GetDlgItem(IDC_OX_STORE))
            SetFocusCmd(store, IDC_OX_STORE);
    }
    SetEscapeCmd(IDC_OX_CLOSE);
    m_bLayoutDue = 1;
    // ReadField ignores fields left before this point, so focus changes during set-up cannot
    // overwrite the lines.
    SetInitialized(1);
    RefreshFields();
    if (m_hWnd)
        Invalidate(FALSE);
}

void COffsetX::OnToolNotify(int code)
{
    if (code == 2382 && m_hWnd)
        UpdateData(FALSE);
    else if (code == 2472)
        OnClose();
}

void COffsetX::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    const struct {
        int id;
        CString* text;
    } fields[] = {{IDC_OX_POINT1, &m_line[0].idText},        {IDC_OX_POINT2, &m_line[1].idText},
                  {IDC_OX_DIR1, &m_line[0].directionText},   {IDC_OX_DIR2, &m_line[1].directionText},
                  {IDC_OX_OFFSET1, &m_line[0].offsetText},   {IDC_OX_OFFSET2, &m_line[1].offsetText}};
    // A control missing from the dialog is passed over, and its text member keeps its value.
    for (const auto& f : fields)
        if (GetDlgItem(f.id))
            kv::entry::DDX_Entry(pDX, f.id, *f.text);
}

// Rebuilds the six texts from the values held, so an accepted entry reappears in the job's format
// and a value whose flag is 0 gives an empty text. Compute runs last and also runs without a
// window.
void COffsetX::RefreshFields()
{
    for (Line& l : m_line) {
        l.idText = l.hasPoint ? l.point.GetIdTxt() : CString();
        l.directionText = l.hasDirection ? Direction(l.direction) : CString();
        l.offsetText = l.hasOffset ? Distance(l.offset) : CString();
    }
    if (m_hWnd)
        UpdateData(FALSE);
    Compute(0);
}

bool COffsetX::SetPointText(int k, const CString& text)
{
    Line& l = m_line[k == 2 ? 1 : 0];
    CString name = text;
    name.Trim();
    if (CgPoint* found = FindPoint(name)) {
        found->getPnt(&l.point);
        l.hasPoint = 1;
        if (m_hWnd)
            if (CWnd* dir = GetDlgItem(k == 2 ? IDC_OX_DIR2 : IDC_OX_DIR1))
                dir->SetFocus();
    } else {
        // No line from a point the project does not hold: the name stays in
        // its field, refused, and the crossing goes with the point.
        l.hasPoint = 0;
        if (!name.IsEmpty()) {
            kv::entry::RefuseMissingPoint(m_hWnd ? GetDlgItem(k == 2 ? IDC_OX_POINT2 : IDC_OX_POINT1) : nullptr,
                                          name);
            RefreshFields();
            return false;
        }
    }
    RefreshFields();
    return true;
}

// An empty text removes the direction and is accepted. A text that cannot be evaluated returns
// before the line is touched, so the crossing on the map stays as it was.
bool COffsetX::SetDirectionText(int k, const CString& text)
{
    Line& l = m_line[k == 2 ? 1 : 0];
    CSurveyUtility* u = Utility();
    CString typed = text;
    double direction = UNSET_VALUE;
    // Trim changes typed itself, so the IsEmpty test further down also sees a text of blanks as
    // empty.
    if (!typed.Trim().IsEmpty() && u) {
        // No crossing from a direction the surveyor did not give: what does
        // not read stays in its field, refused, and the line keeps the one
        // given before.
        CString error;
        direction = u->EvalDirectionInput(typed, 0, 0, 0, &error, 1, 1, 0);
        if (!error.IsEmpty()) {
            kv::entry::Refuse(m_hWnd ? GetDlgItem(k == 2 ? IDC_OX_DIR2 : IDC_OX_DIR1) : nullptr, LoadText(15595),
                              error);
            return false;
        }
    }
    l.direction = direction;
    // Both conditions are needed: without a utility object a non-empty text still leaves the
    // direction at UNSET_VALUE, and such a value must not reach the geometry.
    l.hasDirection = !typed.IsEmpty() && defined(l.direction) ? 1 : 0;
    RefreshFields();
    return true;
}

// Works as SetDirectionText does, with the distance evaluator. A typed 0 is a given offset and
// sets hasOffset, whereas an empty field leaves the line without one and so without a crossing.
bool COffsetX::SetOffsetText(int k, const CString& text)
{
    Line& l = m_line[k == 2 ? 1 : 0];
    CSurveyUtility* u = Utility();
    CString typed = text;
    double offset = UNSET_VALUE;
    if (!typed.Trim().IsEmpty() && u) {
        CString error;
        offset = u->EvalDistanceInput(typed, 0, 0, 0, &error, 1, 1);
        if (!error.IsEmpty()) {
            kv::entry::Refuse(m_hWnd ? GetDlgItem(k == 2 ? IDC_OX_OFFSET2 : IDC_OX_OFFSET1) : nullptr,
                              LoadText(15594), error);
            return false;
        }
    }
    l.offset = offset;
    l.hasOffset = !typed.IsEmpty() && defined(l.offset) ? 1 : 0;
    RefreshFields();
    return true;
}

bool COffsetX::ReadField(int id)
{
    if (!GetInitialized() || !m_hWnd)
        return true;
    // Fetches the texts of all the fields, but just the field named by id is evaluated below.
    UpdateData(TRUE);
    switch (id) {
    case IDC_OX_POINT1: return SetPointText(1, m_line[0].idText);
    case IDC_OX_POINT2: return SetPointText(2, m_line[1].idText);
    case IDC_OX_DIR1: return SetDirectionText(1, m_line[0].directionText);
    case IDC_OX_DIR2: return SetDirectionText(2, m_line[1].directionText);
    case IDC_OX_OFFSET1: return SetOffsetText(1, m_line[0].offsetText);
    case IDC_OX_OFFSET2: return SetOffsetText(2, m_line[1].offsetText);
    default: return true;
    }
}

void COffsetX::OnPointPicked(CgPoint* point)
{
    if (!point)
        return;
    Line& l = m_line[m_nPicking == 2 ? 1 : 0];
    point->getPnt(&l.point);
    l.hasPoint = 1;
    RefreshFields();
    if (m_hWnd) {
        if (CWnd* dir = GetDlgItem(m_nPicking == 2 ? IDC_OX_DIR2 : IDC_OX_DIR1))
            dir->SetFocus();
        UpdateData(FALSE);
    }
}

// Runs when the select-point tool reports back. Code 2382 with a point delivers the pick; any
// other outcome leaves the line as Pick left it. In both cases the tool is switched off and the
// view's select operator reset, or the map would stay in picking.
void COffsetX::PickCallback(int result, CgPointKV* point)
{
    COffsetX* bar = s_bar;
    if (!bar)
        return;
    if (result == 2382 && point)
        bar->OnPointPicked(point);
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 0, nullptr);
        if (auto* view = dynamic_cast<CKestrovaView*>(frame->GetMapView()))
            view->SetSelectOperator(0);
    }
}

// Here k indexes m_line directly, so it must be 1 or 2. The line gives up its point before the
// tool opens and has none until a pick or a typed name supplies it. idText still holds the former
// name, which is handed to the tool.
void COffsetX::Pick(int k)
{
    m_nPicking = k;
    Line& l = m_line[k - 1];
    l.point.InitPnt();
    l.hasPoint = 0;
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ActivateSelectPointTool(1, LoadText(k == 1 ? IDS_PICK1 : IDS_PICK2), l.idText, &COffsetX::PickCallback,
                                       0, nullptr);
}

// Draws the shifted line and the short link from its start back to the stored point. The caller
// checks that direction and offset are given. The id groups the lines on the map so that Compute
// can clear them again.
void COffsetX::DrawOffsetLine(const Line& line, int id)
{
    NDCModel* model = Model();
    if (!model || !line.point.key)
        return;
    const double azimuth = Grid(line.direction);
    Pnt moved = line.point;
    // The shift is at right angles to the direction: with azimuth 45 and offset 10 the start moves
    // 10 along azimuth 135, which is to the right when looking along the line. normang keeps the
    // sum in range, for instance when 300 + 90 gives 390.
    dcalc_trav(&line.point, normang(azimuth + 90.0), line.offset, &moved, 1);
    // The drawn line ends 1000 units from the shifted start. That length is for display; the
    // crossing may lie beyond it.
    Pnt far = moved;
    dcalc_trav(&moved, azimuth, 1000.0, &far, 0);
    model->InsertConstructionLine(moved, far, 5, 1, id);
    model->InsertConstructionLine(moved, line.point, 5, 1, id);
}

// Clears first, then draws whatever each line has so far: a marker as soon as there is a point,
// the shifted line once direction and offset are there too. The crossing needs all six values.
// With clearOnly the method returns before the result flag and the map update, so OnClose updates
// the map itself.
void COffsetX::Compute(int clearOnly)
{
    NDCModel* model = Model();
    if (model) {
        // Marker groups 0 and 1 belong to the two points and 2 to the crossing; construction lines
        // use groups 1 and 2, which is k + 1 below.
        for (int c : {0, 1, 2})
            model->ClearMarkers(c);
        model->ClearConstructionLines(1);
        model->ClearConstructionLines(2);
    }
    if (clearOnly)
        return;
    const int bitmap = Bitmap(521, 3175);
    for (int k = 0; k < 2; ++k) {
        const Line& l = m_line[k];
        if (!l.hasPoint)
            continue;
        if (model)
            model->InsertImageMarker(l.point, bitmap, k, 1, CString(), 1);
        if (l.hasDirection && l.hasOffset)
            DrawOffsetLine(l, k + 1);
    }
    // Reset before the test, so that lines which no longer cross, or lack a value, also disable
    // the store button.
    m_bResultReady = 0;
    const Line& a = m_line[0];
    const Line& b = m_line[1];
    // The && chain keeps unset values away from intersect_offx. Any return other than 1 means no
    // result.
    if (a.hasPoint && a.hasDirection && a.hasOffset && b.hasPoint && b.hasDirection && b.hasOffset &&
        intersect_offx(&m_result, &a.point, Grid(a.direction), a.offset, &b.point, Grid(b.direction), b.offset) == 1) {
        m_bResultReady = 1;
        if (model)
            model->InsertImageMarker(m_result, Bitmap(1443, 3176), 2, 0, CString(), 1);
    }
    UpdateMap();
}

int COffsetX::Store()
{
    // The entry still being typed (Store tapped or Enter pressed in the
    // field) is read as leaving the field reads it; one refused and still
    // there stores nothing.
    if (!kv::entry::ReadPendingEntries(this,
                                       {IDC_OX_POINT1, IDC_OX_DIR1, IDC_OX_OFFSET1, IDC_OX_POINT2, IDC_OX_DIR2,
                                        IDC_OX_OFFSET2},
                                       [this](int id) {
                                           // ReadField can succeed while an earlier refused text
                                           // still stands in the field, so both are checked.
                                           return ReadField(id) && !kv::entry::HoldsRefusedEntry(GetDlgItem(id));
                                       }))
        return 0;
    if (!m_bResultReady)
        return 0;
    // Works on a copy with key, status and name cleared, so the dialog starts with a new unnamed
    // point and m_result stays as computed.
    Pnt p = m_result;
    p.key = 0;
    p.status = 0;
    p.SetIdTxt(CString());
    CDlgEditPnts edit(nullptr);
    int stored = 0;
    if (edit.EditPoint(&p, EDITPNT_ROLE_CALCULATED, nullptr, nullptr, CString()) == 1)
        stored = 1;
    // Draws the bar's markers and lines again whether or not the point was stored.
    Compute(0);
    return stored;
}

void COffsetX::OnPoint1Left() { ReadField(IDC_OX_POINT1); }

void COffsetX::OnPoint2Left() { ReadField(IDC_OX_POINT2); }

void COffsetX::OnDir1Left() { ReadField(IDC_OX_DIR1); }

void COffsetX::OnDir2Left() { ReadField(IDC_OX_DIR2); }

void COffsetX::OnOffset1Left() { ReadField(IDC_OX_OFFSET1); }

void COffsetX::OnOffset2Left() { ReadField(IDC_OX_OFFSET2); }

void COffsetX::OnPick1() { Pick(1); }
void COffsetX::OnPick2() { Pick(2); }
void COffsetX::OnStoreCmd() { Store(); }
void COffsetX::OnUpdateStore(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bResultReady); }
void COffsetX::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void COffsetX::OnPaint()
{
    // Constructing CPaintDC validates the window; without it Windows would go on sending WM_PAINT.
    CPaintDC dc(this);
    if (m_bLayoutDue && GetInitialized() && m_hWnd)
        Layout();
}

void COffsetX::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int w = std::min(client.Width(), ScaleX(400));
    // The width is shared as seven units: pick 1, name 1, direction 2, offset 2, store and close
    // 1. At scale 1 and width 400 a unit is 57 - 1 = 56, the fields end at x = 340, and the last
    // column takes the remaining 60.
    const int unit = w / 7 - ScaleX(1);
    const int h = client.Height();
    const int half = h / 2;
    auto place = [this](int id, int x, int y, int cx, int cy) {
        if (CWnd* c = GetDlgItem(id))
            c->MoveWindow(x, y, std::max(cx, 1), std::max(cy, 1), TRUE);
    };
    int x = client.left;
    place(IDC_OX_PICK1, x, 0, unit, half);
    place(IDC_OX_PICK2, x, half, unit, h - half);
    x += unit + 1;
    // The labels take the top 15. At height 64 the fields are 24 high, one at 15 and the other at
    // 64 - 24 = 40.
    const int fieldH = (h - ScaleY(15)) / 2;
    const int columns[3][3] = {{IDC_OX_ID_LABEL, IDC_OX_POINT1, IDC_OX_POINT2},
                               {IDC_OX_DIR_LABEL, IDC_OX_DIR1, IDC_OX_DIR2},
                               {IDC_OX_OFFSET_LABEL, IDC_OX_OFFSET1, IDC_OX_OFFSET2}};
    const int spans[3] = {1, 2, 2};
    for (int c = 0; c < 3; ++c) {
        const int cw = unit * spans[c];
        place(columns[c][0], x, 0, cw, ScaleY(13));
        place(columns[c][1], x, ScaleY(15), cw, fieldH);
        place(columns[c][2], x, h - fieldH, cw, fieldH);
        x += cw + 1;
    }
    const int right = client.left + w;
    place(IDC_OX_STORE, x, 0, right - x, half);
    place(IDC_OX_CLOSE, x, half, right - x, h - half);
    for (int id : {IDC_OX_POINT1, IDC_OX_POINT2, IDC_OX_DIR1, IDC_OX_DIR2, IDC_OX_OFFSET1, IDC_OX_OFFSET2})
        if (auto* e = dynamic_cast<CEditEx*>(GetDlgItem(id)))
            e->Init(256, this);
    if (CWnd* p1 = GetDlgItem(IDC_OX_POINT1))
        p1->SetFocus();
    // Later paints skip the layout, and with it the focus jump to the first point field, until
    // Show asks for it again.
    m_bLayoutDue = 0;
}

void COffsetX::OnClose()
{
    Compute(1);
    UpdateMap();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        frame->ShowOffsetIntersection(0);
        // Posted rather than sent, so the command is handled after this handler has returned.
        frame->PostMessage(WM_COMMAND, 2589, 0);
    }
}

void COffsetX::ApplyScaling() { kv::cogo::ScaleToolbar(this, m_font); }
