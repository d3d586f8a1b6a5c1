/*
 * Lets the user choose a figure, one of its segments, or a line or arc between named points,
 * previews the choice as a dashed sketch and returns it as a figure. Activate sets up the controls
 * and starts with an empty selection; map picks then arrive in InputCallback and typed names in
 * PointEntered. Both lead to DrawSelection, which redraws the sketch, sets m_drawn and refreshes
 * the description. OnAccept and OnReverse do nothing unless m_drawn is 1. For points the names
 * count: ResolvePoints finds the pointers again from m_names. OnAccept stores its result in
 * m_selFigure before asking the frame to close the bar.
 */
#include "app/mainframe/SelectLineToolbar.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"

namespace {

constexpr int IDC_SL_REVERSE = 1983;
constexpr int IDC_SL_CANCEL = 1501;
constexpr int IDC_SL_ACCEPT = 1481;
constexpr int IDC_SL_POINT3_LABEL = 2948;
constexpr int IDC_SL_POINT1_LABEL = 2938;
constexpr int IDC_SL_POINT2_LABEL = 2946;
constexpr int IDC_SL_KIND_LABEL = 1084;
constexpr int IDC_SL_DESCRIPTION = 2799;
constexpr int IDC_SL_ARC_LABEL = 2942;
constexpr int IDC_SL_POINT1 = 2939;
constexpr int IDC_SL_POINT2 = 2947;
constexpr int IDC_SL_POINT3 = 2949;
constexpr int IDC_SL_ARC_TYPE = 2804;
constexpr int IDC_SL_KIND = 1246;
// Index 0 to 2 is the same point here as in m_editPoints, m_names and m_points, so the order must
// not change. The slot numbers used by the focus and pick code are one higher.
constexpr int kEntryIds[3] = {IDC_SL_POINT1, IDC_SL_POINT2, IDC_SL_POINT3};

// The kind and arc texts are fetched as first id plus list index, so the string resources must
// stay consecutive and in the order of the Kind and ArcType enums.
constexpr UINT IDS_SL_KIND_FIRST = 32051;   // 32051..32053
constexpr UINT IDS_SL_ARC_FIRST = 32054;    // 32054..32057
constexpr UINT IDS_SL_FIGURE_WORD = 32058;
constexpr UINT IDS_SL_FIGURE_TITLE = 32059;
constexpr UINT IDS_SL_TYPE6_WORD = 32060;
constexpr UINT IDS_SL_NAME = 32061;
constexpr UINT IDS_SL_FROM = 32062;
constexpr UINT IDS_SL_TO = 32063;
constexpr UINT IDS_SL_LENGTH = 32064;
constexpr UINT IDS_SL_SEGMENT_TITLE = 32065;
constexpr UINT IDS_SL_PICK_FIGURE = 32071;
constexpr UINT IDS_SL_PICK_SEGMENT = 32072;
constexpr UINT IDS_SL_POINT3 = 32073;
constexpr UINT IDS_SL_CENTRE = 32074;
constexpr UINT IDS_SL_PICK_POINT1 = 32077;  // 32077..32079
constexpr UINT IDS_SL_SPLINE = 32080;
constexpr UINT IDS_SL_NO_SEGMENT = 32082;
constexpr UINT IDS_SL_UNDRAWABLE = 32081;

constexpr int kImageAccept = 559;
constexpr int kImageAcceptOff = 3219;
constexpr int kImageCancel = 593;
// Keypad, point list and point database browser.
constexpr UINT kPointEntry = 304;
constexpr int kPickPoints = 2;
constexpr int kPickLinework = 3;
constexpr int kFigureType6 = 6;
constexpr int kDashed = 1;
// These equal the Win32 notification codes EN_SETFOCUS, EN_KILLFOCUS and, for the lists,
// CBN_SETFOCUS.
constexpr UINT kEditSetFocus = 0x100;
constexpr UINT kEditKillFocus = 0x200;
constexpr UINT kComboSetFocus = 3;
// Name of the preview sketch in the model. Deleting and resetting go by this name, so each redraw
// replaces the previous preview instead of adding to it.
constexpr const wchar_t* kSketch = L"selectline";

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

using pickbars::FindJobPoint;
using pickbars::RedrawView;
using pickbars::SetHud;

// Null without an application object or an open document, so callers must test the result.
CFigures* Figures()
{
    CKestrovaApp* app = App();
    return app && app->GetDocument() ? app->GetFigures() : nullptr;
}

// Without the survey utility the value is written with three decimals, so 12.5 becomes 12.500.
CString Distance(double value)
{
    CKestrovaApp* app = App();
    CString out;
    if (CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr)
        util->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    else
        out.Format(L"%.3f", value);
    return out;
}

// The string resource is itself the format: it may hold one string placeholder and no other kind,
// because only the text of value is passed.
CString Format1(UINT id, const CString& value)
{
    CString out;
    out.Format(CString(CLoadStr(id)), value.GetString());
    return out;
}

// A null point gives a default Pnt. DrawSelection and OnAccept rely on this, since they convert
// all three points even for a line, where the third is empty.
Pnt FieldPoint(CgPoint* point)
{
    Pnt pnt;
    if (point)
        point->getPnt(&pnt);
    return pnt;
}

}  // namespace

IMPLEMENT_DYNAMIC(CSelectLineToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CSelectLineToolbar, CXGToolbar)
ON_WM_PAINT()
ON_CBN_SELCHANGE(IDC_SL_ARC_TYPE, OnArcTypeChanged)
ON_CBN_SELCHANGE(IDC_SL_KIND, OnKindChanged)
ON_CONTROL(kEditSetFocus, IDC_SL_POINT3, OnPoint3Focus)
ON_CONTROL(kEditSetFocus, IDC_SL_POINT2, OnPoint2Focus)
ON_CONTROL(kEditSetFocus, IDC_SL_POINT1, OnPoint1Focus)
ON_CONTROL(kEditKillFocus, IDC_SL_POINT3, OnPoint3Entered)
ON_CONTROL(kEditKillFocus, IDC_SL_POINT2, OnPoint2Entered)
ON_CONTROL(kEditKillFocus, IDC_SL_POINT1, OnPoint1Entered)
ON_COMMAND(IDC_SL_CANCEL, OnCancelSelect)
ON_COMMAND(IDC_SL_ACCEPT, OnAccept)
ON_COMMAND(IDC_SL_REVERSE, OnReverse)
ON_UPDATE_COMMAND_UI(IDC_SL_CANCEL, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(IDC_SL_ACCEPT, OnUpdateDrawn)
ON_UPDATE_COMMAND_UI(IDC_SL_REVERSE, OnUpdateDrawn)
ON_CONTROL(kComboSetFocus, IDC_SL_ARC_TYPE, OnListFocus)
ON_CONTROL(kComboSetFocus, IDC_SL_KIND, OnListFocus)
END_MESSAGE_MAP()

CSelectLineToolbar::CSelectLineToolbar() : Object(nullptr) {}

// The temporary figure ends with the bar, so a pointer from GetSelectedFigure must not be used
// after this when it came from a segment or from points.
CSelectLineToolbar::~CSelectLineToolbar() { CFigures::FreeFigure(m_tempFigure); }

void CSelectLineToolbar::DoDataExchange(CDataExchange* pDX)
{
    // Until the entries are attached there is nothing to exchange with, and an early UpdateData
    // must leave the members as they are.
    if (!m_editPoints[0].m_hWnd)
        return;
    DDX_Text(pDX, IDC_SL_POINT3, m_names[2]);
    DDX_Text(pDX, IDC_SL_POINT2, m_names[1]);
    DDX_Text(pDX, IDC_SL_POINT1, m_names[0]);
    DDX_Text(pDX, IDC_SL_DESCRIPTION, m_description);
    DDX_Text(pDX, IDC_SL_POINT3_LABEL, m_point3Label);
}

void CSelectLineToolbar::WriteControls()
{
    if (!m_hWnd || !m_editPoints[0].m_hWnd)
        return;
    // PointEntered returns at once while m_writing is set, so a focus notification raised by this
    // write is not taken for a name the user entered.
    m_writing = true;
    UpdateData(FALSE);
    m_writing = false;
}

// Attaches the dialog controls to their members. Activate runs it once, when the window exists and
// the bar is not yet marked as initialized.
void CSelectLineToolbar::SetUpControls()
{
    const struct {
        CBtn& button;
        int id, image, size, disabled;
    } buttons[] = {{m_btnAccept, IDC_SL_ACCEPT, kImageAccept, 16, kImageAcceptOff},
                   {m_btnCancel, IDC_SL_CANCEL, kImageCancel, 16, 0},
                   {m_btnReverse, IDC_SL_REVERSE, 0, 32, 0}};
    for (const auto& b : buttons) {
        if (!b.button.SubclassDlgItem(b.id, this))
            continue;
        // The caption stays beside the picture: the resource library may
        // lack it.
        CString caption;
        b.button.GetWindowText(caption);
        b.button.Initialize(this, b.id, b.image, caption, 0, b.size, 1);
        b.button.SetWindowText(caption);
    }
    SetInitialized(1);
    if (m_kindList.SubclassDlgItem(IDC_SL_KIND, this)) {
        // The item data is the Kind value, index plus one: the entry at index 0 carries 1,
        // KindFigure. OnKindChanged reads this data back, so the position in the list does not
        // matter there.
        for (UINT i = 0; i < 3; ++i)
            m_kindList.AddItem(CString(CLoadStr(IDS_SL_KIND_FIRST + i)), i + 1);
        m_kindList.SelectNearestData(m_kind, 1);
    }
    if (m_arcList.SubclassDlgItem(IDC_SL_ARC_TYPE, this)) {
        // Here the index itself is the ArcType value, from 0 for ArcLine to 3 for ArcThreePoint.
        for (UINT i = 0; i < 4; ++i)
            m_arcList.AddItem(CString(CLoadStr(IDS_SL_ARC_FIRST + i)), i);
        m_arcList.SelectNearestData(m_arcType, 1);
    }
    for (int i = 0; i < 3; ++i)
        if (m_editPoints[i].SubclassDlgItem(kEntryIds[i], this))
            m_editPoints[i].Init(kPointEntry, this);
    m_descriptionCtl.SubclassDlgItem(IDC_SL_DESCRIPTION, this);
    SetEscapeCmd(IDC_SL_CANCEL);
    pickbars::GiveBarFont(this, {IDC_SL_ACCEPT, IDC_SL_CANCEL, IDC_SL_REVERSE, IDC_SL_KIND, IDC_SL_ARC_TYPE,
                                 kEntryIds[0], kEntryIds[1], kEntryIds[2], IDC_SL_KIND_LABEL, IDC_SL_DESCRIPTION,
                                 IDC_SL_POINT1_LABEL, IDC_SL_POINT2_LABEL, IDC_SL_POINT3_LABEL, IDC_SL_ARC_LABEL});
}

// Only the kind and arc type survive from the last use. The lists are set from the members first,
// because the two change handlers read the lists back; those handlers then clear the old figure,
// segment and points.
void CSelectLineToolbar::Activate()
{
    if (!GetInitialized() && m_hWnd)
        SetUpControls();
    if (m_kindList.m_hWnd)
        m_kindList.SelectNearestData(m_kind, 1);
    if (m_arcList.m_hWnd)
        m_arcList.SelectNearestData(m_arcType, 1);
    OnKindChanged();
    OnArcTypeChanged();
    ResolvePoints();
}

// The description and the point controls share the same area in Layout, so exactly one of the two
// groups may be visible for a kind.
void CSelectLineToolbar::ShowKindControls()
{
    if (!m_hWnd)
        return;
    const int byPoints = m_kind == KindPoints ? SW_SHOW : SW_HIDE;
    if (CWnd* c = GetDlgItem(IDC_SL_DESCRIPTION))
        c->ShowWindow(m_kind == KindPoints ? SW_HIDE : SW_SHOW);
    for (int id : {IDC_SL_POINT1_LABEL, IDC_SL_POINT2_LABEL, IDC_SL_POINT3_LABEL, IDC_SL_POINT1, IDC_SL_POINT2,
                   IDC_SL_POINT3, IDC_SL_ARC_LABEL, IDC_SL_ARC_TYPE})
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(byPoints);
}

void CSelectLineToolbar::OnKindChanged()
{
    // With no list window or no current entry, the kind chosen last stays in force.
    if (m_kindList.m_hWnd && m_kindList.GetCurSel() >= 0)
        m_kind = static_cast<int>(m_kindList.GetItemData(m_kindList.GetCurSel()));
    CMainFrame* frame = Frame();
    if (m_kind == KindPoints) {
        // For points no pick starts yet: the map is asked for a point only when an entry gets the
        // focus, in PointFocus. The other two kinds start picking linework at once.
        SetHud(CString());
        if (frame)
            frame->ResetPickMode();
    } else {
        SetHud(CString(CLoadStr(m_kind == KindFigure ? IDS_SL_PICK_FIGURE : IDS_SL_PICK_SEGMENT)));
        if (frame)
            frame->SetPickMode(kPickLinework, this);
    }
    ShowKindControls();
    // A selection made under the old kind must not be drawn or accepted under the new one. With
    // everything cleared, the DrawSelection below finds nothing to draw, so m_drawn becomes 0 and
    // accepting is disabled.
    m_selFigure = nullptr;
    m_selSegment = nullptr;
    for (CString& name : m_names)
        name.Empty();
    m_points = {};
    m_message.Empty();
    WriteControls();
    DrawSelection(0);
}

void CSelectLineToolbar::OnArcTypeChanged()
{
    if (m_arcList.m_hWnd && m_arcList.GetCurSel() >= 0)
        m_arcType = static_cast<int>(m_arcList.GetItemData(m_arcList.GetCurSel()));
    // For these two arc types the third point is the centre, for the three-point arc it is a point
    // on the arc. The label follows, and a plain line disables the entry altogether.
    const bool centre = m_arcType == ArcClockwise || m_arcType == ArcCounterClockwise;
    m_point3Label = CLoadStr(centre ? IDS_SL_CENTRE : IDS_SL_POINT3);
    if (m_editPoints[2].m_hWnd)
        m_editPoints[2].EnableWindow(m_arcType != ArcLine);
    // The third point changes its meaning with the arc type, so it is dropped together with the
    // end point. The first point is kept, and ResolvePoints looks it up again.
    m_names[1].Empty();
    m_names[2].Empty();
    m_points[1] = m_points[2] = nullptr;
    ResolvePoints();
}

// Rebuilds the three pointers from the names and empties a name that no longer finds a point.
// PointEntered differs here: it leaves an unknown name in the entry so that the user can correct
// it.
void CSelectLineToolbar::ResolvePoints()
{
    for (int i = 0; i < 3; ++i) {
        m_points[i] = FindJobPoint(m_names[i], 0);
        if (!m_points[i])
            m_names[i].Empty();
    }
    WriteControls();
    DrawSelection(0);
}

// With force 0 a pick ends only for KindPoints, so moving the focus to a list does not stop the
// picking of a figure or segment. Accept and cancel pass 1 to end the pick for every kind.
void CSelectLineToolbar::EndPointPick(int force)
{
    if ((GetInitialized() && m_kind == KindPoints) || force == 1) {
        SetHud(CString());
        if (CMainFrame* frame = Frame())
            frame->ResetPickMode();
    }
}

// Gives the string id of the reason. Spline nodes rule a figure out for both kinds, while type 6
// is refused only when a single segment is wanted. A null figure gives 0, which here means no
// objection, not a valid choice.
UINT CSelectLineToolbar::RefusalOf(const FigInfo* figure) const
{
    if (!figure)
        return 0;
    if (CFigures::HasSplineNodes(figure))
        return IDS_SL_SPLINE;
    if (m_kind == KindSegment && figure->type == kFigureType6)
        return IDS_SL_NO_SEGMENT;
    return 0;
}

void CSelectLineToolbar::InputCallback(int code, void* data, LONG, DWORD)
{
    if (code != kMapPickCode)
        return;
    if (m_kind == KindFigure || m_kind == KindSegment) {
        // The cast is unchecked: under these two kinds the sender must pass a figure node. A null
        // leaves the current selection alone.
        auto* node = static_cast<SegmentPnt*>(data);
        if (!node)
            return;
        m_selSegment = node;
        m_selFigure = node->fig;
        m_message.Empty();
        if (const UINT refusal = RefusalOf(m_selFigure)) {
            m_message = CLoadStr(refusal);
            // A refused figure is dropped so that DrawSelection draws nothing and accepting stays
            // disabled, while m_message tells the user why.
            m_selFigure = nullptr;
            if (m_kind == KindSegment)
                m_selSegment = nullptr;
        }
        ResolvePoints();
        return;
    }
    // The slot counts from 1 and the arrays from 0: m_pickSlot 2 fills m_names[1], and
    // PointEntered gets 2 again below. The clamp keeps the index inside the arrays.
    const int slot = std::clamp(m_pickSlot, 1, 3) - 1;
    // A cast from void* adjusts no address, so the sender must pass the pointer as an Object*.
    // Data that is not a CgPoint leaves the name unchanged.
    if (auto* point = dynamic_cast<CgPoint*>(static_cast<Object*>(data))) {
        m_names[slot] = point->getName();
        // The picked name has to be in the entry before PointEntered runs, because that reads the
        // name from the control.
        WriteControls();
    }
    if (GetInitialized()) {
        SetHud(CString());
        if (CMainFrame* frame = Frame())
            frame->ResetPickMode();
    }
    PointEntered(slot + 1);
}

// Erases the old preview and, unless eraseOnly is 1, draws the current choice. m_drawn starts at 0
// and becomes 1 only in a branch that draws, so incomplete input, such as an arc without its third
// point, also blocks OnAccept and OnReverse.
void CSelectLineToolbar::DrawSelection(int eraseOnly)
{
    m_drawn = 0;
    NDCModel* model = NDCModel::Get();
    if (model)
        model->DeleteSketch(kSketch);
    CMainFrame* frame = Frame();
    // The preview is drawn only while the frame is in UI mode 10. In other modes m_drawn stays 0,
    // even with a complete selection.
    if (model && eraseOnly != 1 && frame && frame->GetUIMode() == 10) {
        const nvgraphics::Key sketch = model->ResetSketch(kSketch);
        if (m_kind == KindFigure && m_selFigure) {
            CFigures::DrawFigureCopy(m_selFigure, model->OpenStyledSegment(sketch, 1, kDashed, 2), 1);
            m_drawn = 1;
        } else if (m_kind == KindSegment && m_selSegment && CFigures::GetSegmentEndNode(m_selSegment)) {
            CFigures::DrawSegment(m_selSegment, model->OpenStyledSegment(sketch, 1, kDashed, 2), 1);
            m_drawn = 1;
        } else if (m_kind == KindPoints && m_points[0] && m_points[1]) {
            const Pnt p1 = FieldPoint(m_points[0]), p2 = FieldPoint(m_points[1]), p3 = FieldPoint(m_points[2]);
            if (m_arcType == ArcLine) {
                model->InsertStyledLineCg(sketch, m_points[0], m_points[1], 1, kDashed, 2, 1);
                m_drawn = 1;
            } else if (m_points[2] && m_arcType == ArcThreePoint) {
                model->InsertStyled3PtArc(sketch, p1, p2, p3, 1, kDashed, 2, 1);
                m_drawn = 1;
            } else if (m_points[2]) {
                // The third point is the centre here; the two dashed lines that follow show the
                // radii from it to both ends.
                model->InsertStyledArc(sketch, p1, p2, p3, m_arcType == ArcCounterClockwise ? 1 : 0, 1, kDashed, 2, 1);
                model->InsertStyledLine(sketch, p3, p1, 5, kDashed, 1, 0);
                model->InsertStyledLine(sketch, p3, p2, 5, kDashed, 1, 0);
                m_drawn = 1;
            }
        }
    }
    RedrawView();
    UpdateDescription();
}

// Builds the text from title, name, ends and length. A pending m_message suppresses the details
// and is added after the title instead. WriteControls at the end also puts the point names back
// into their entries.
void CSelectLineToolbar::UpdateDescription()
{
    m_description.Empty();
    const FigInfo* figure = m_kind == KindFigure ? m_selFigure : (m_selSegment ? m_selSegment->fig : nullptr);
    if (m_kind == KindFigure || m_kind == KindSegment) {
        m_description = CLoadStr(m_kind == KindFigure ? IDS_SL_FIGURE_TITLE : IDS_SL_SEGMENT_TITLE);
        const bool chosen = m_kind == KindFigure ? m_selFigure != nullptr : m_selSegment != nullptr;
        if (chosen && figure && m_message.IsEmpty()) {
            const CString word = figure->type == kFigureType6
                                     ? CString(CLoadStr(IDS_SL_TYPE6_WORD))
                                     : Format1(IDS_SL_FIGURE_WORD, CFigures::GetFigureLabel(figure));
            m_description += Format1(IDS_SL_NAME, word);
            const SegmentPnt* from = m_kind == KindFigure ? figure->first : m_selSegment;
            const SegmentPnt* to = nullptr;
            if (m_kind == KindFigure) {
                // The limit ends the walk to the last node even if the node list were linked into
                // a ring.
                int guard = 0;
                for (to = figure->first; to && to->next && guard < 1000000; to = to->next, ++guard) {
                }
            } else {
                to = CFigures::GetSegmentEndNode(m_selSegment);
            }
            if (figure->type != kFigureType6 && from && to) {
                m_description += Format1(IDS_SL_FROM, from->pnt.GetIdTxt());
                m_description += Format1(IDS_SL_TO, to->pnt.GetIdTxt());
            }
            if (m_kind == KindSegment && !to) {
                // A segment needs a node after it: the figure ends here.
                m_description += CString(CLoadStr(IDS_SL_UNDRAWABLE));
            } else {
                const double length = m_kind == KindFigure ? CFigures::GetFigureLength(figure, 1)
                                                           : CFigures::GetSegmentLength(m_selSegment, 1);
                m_description += Format1(IDS_SL_LENGTH, Distance(length));
            }
        }
    }
    if (!m_message.IsEmpty())
        m_description += L"\n" + m_message;
    WriteControls();
}

void CSelectLineToolbar::PointFocus(int slot)
{
    if (!GetInitialized())
        return;
    // The prompt ids are consecutive: slot 2 shows 32077 + 1 = 32078.
    SetHud(CString(CLoadStr(IDS_SL_PICK_POINT1 + static_cast<UINT>(slot - 1))));
    if (CMainFrame* frame = Frame())
        frame->SetPickMode(kPickPoints, this);
    // InputCallback uses this slot to decide which entry a picked point belongs to.
    m_pickSlot = slot;
}

// Takes over the text of one entry after the user leaves it or a map pick has filled it.
void CSelectLineToolbar::PointEntered(int slot)
{
    if (!GetInitialized() || m_writing || slot < 1 || slot > 3)
        return;
    CEditEx& entry = m_editPoints[slot - 1];
    const CString before = m_names[slot - 1];
    // The text must be read before DrawSelection, which writes m_names back to the controls and
    // would otherwise overwrite what was typed.
    if (entry.m_hWnd)
        entry.GetWindowText(m_names[slot - 1]);
    CgPoint* found = FindJobPoint(m_names[slot - 1], 1);
    m_points[slot - 1] = found;
    if (found) {
        DrawSelection(0);
        // The focus moves on only after the name has changed, so leaving an entry untouched does
        // not pull the user to the next one. After a map pick the name was already stored, before
        // equals it and the focus stays. A disabled third entry is skipped.
        if (slot < 3 && m_names[slot - 1] != before && m_editPoints[slot].m_hWnd &&
            m_editPoints[slot].IsWindowEnabled())
            m_editPoints[slot].SetFocus();
    } else {
        DrawSelection(0);
        // An unknown name brings the user back with the text selected for retyping. An empty entry
        // may be left freely.
        if (!m_names[slot - 1].IsEmpty() && entry.m_hWnd) {
            entry.SetFocus();
            entry.SetSel(0, -1);
        }
    }
}

void CSelectLineToolbar::OnPoint1Focus() { PointFocus(1); }
void CSelectLineToolbar::OnPoint2Focus() { PointFocus(2); }
void CSelectLineToolbar::OnPoint3Focus() { PointFocus(3); }
void CSelectLineToolbar::OnPoint1Entered() { PointEntered(1); }
void CSelectLineToolbar::OnPoint2Entered() { PointEntered(2); }
void CSelectLineToolbar::OnPoint3Entered() { PointEntered(3); }
void CSelectLineToolbar::OnListFocus() { EndPointPick(0); }

// Turns the direction of the choice around, then redraws it through ResolvePoints.
void CSelectLineToolbar::OnReverse()
{
    EndPointPick(0);
    if (m_drawn != 1)
        return;
    CFigures* figures = Figures();
    if (m_kind == KindFigure && figures) {
        figures->ReverseFigure(m_selFigure, nullptr);
    } else if (m_kind == KindSegment && figures && m_selSegment) {
        // The start node differs after reversing, so the returned node replaces the one held.
        m_selSegment = figures->ReverseFigure(m_selSegment->fig, m_selSegment);
    } else if (m_kind == KindPoints) {
        // Only the names of the two ends are swapped; ResolvePoints below fetches the matching
        // pointers.
        std::swap(m_names[0], m_names[1]);
    }
    ResolvePoints();
}

void CSelectLineToolbar::OnAccept()
{
    // This test must come before DrawSelection(1), which erases the preview and sets m_drawn back
    // to 0.
    if (m_drawn != 1)
        return;
    EndPointPick(1);
    DrawSelection(1);
    // A temporary figure lives until the next accept gets here or the bar is destroyed, which is
    // how long a requester may read it. For KindFigure none is made: m_selFigure remains the
    // picked figure itself.
    CFigures::FreeFigure(m_tempFigure);
    m_tempFigure = nullptr;
    if (m_kind == KindSegment || m_kind == KindPoints) {
        FigInfo* temp = CFigures::NewFigInfo();
        SegmentPnt* last = nullptr;
        // Appends one node to temp and numbers it after its predecessor, so three calls give 1, 2
        // and 3. The first node also becomes the head of the list.
        auto add = [&](const Pnt& pnt, int type) {
            last = CFigures::NewNode(temp, &pnt, type, last);
            last->num = static_cast<std::int16_t>(last->prev ? last->prev->num + 1 : 1);
            if (!temp->first)
                temp->first = last;
            ++temp->count;
        };
        if (m_kind == KindSegment && m_selSegment) {
            // Only a segment with a node after it, and one of a kind the
            // requesters can follow, is handed on.
            const SegmentPnt* next = m_selSegment->next;
            // The type of the following node tells what the segment is. A line needs two nodes. An
            // arc needs three, with the arc type on the middle one, so it also requires a node
            // after next.
            const int nextType = next ? next->type : -1;
            if (nextType == SegmentPnt::kLine) {
                add(m_selSegment->pnt, m_selSegment->type);
                add(next->pnt, next->type);
            } else if ((nextType == SegmentPnt::kArc1 || nextType == SegmentPnt::kArc2 ||
                        nextType == SegmentPnt::kArc3Point) && next->next) {
                add(m_selSegment->pnt, m_selSegment->type);
                add(next->pnt, next->type);
                add(next->next->pnt, next->next->type);
            }
        } else if (m_kind == KindPoints) {
            const Pnt p1 = FieldPoint(m_points[0]), p2 = FieldPoint(m_points[1]), p3 = FieldPoint(m_points[2]);
            if (m_arcType == ArcLine) {
                add(p1, SegmentPnt::kLine);
                add(p2, SegmentPnt::kLine);
            } else if (m_arcType == ArcThreePoint) {
                // The user enters start, end and third point, but the figure stores the third one
                // in the middle: p1, p3, p2. The arcs about a centre below use the same order.
                add(p1, SegmentPnt::kLine);
                add(p3, SegmentPnt::kArc3Point);
                add(p2, SegmentPnt::kLine);
            } else {
                // The direction flag is 0 for clockwise and 1 for counter-clockwise, the same
                // sense as in the preview. A result of 0 gives the middle node kArc1 and 1 gives
                // kArc2.
                const int larger = CFigures::CheckArcDirection(&p1, &p3, &p2, m_arcType == ArcClockwise ? 0 : 1);
                add(p1, SegmentPnt::kLine);
                add(p3, larger == 0 ? SegmentPnt::kArc1 : larger == 1 ? SegmentPnt::kArc2 : SegmentPnt::kLine);
                add(p2, SegmentPnt::kLine);
            }
        }
        // Reached with an empty figure when a segment could be drawn but its following node is of
        // a type not handled above, or an arc lacks its end node.
        if (!temp->first) {
            // Nothing a requester could use: the bar stays open and says why.
            CFigures::FreeFigure(temp);
            m_message = CLoadStr(IDS_SL_UNDRAWABLE);
            DrawSelection(0);
            return;
        }
        m_tempFigure = temp;
        m_selFigure = temp;
    }
    if (CMainFrame* frame = Frame())
        frame->ShowSelectLineToolbar(0, nullptr, 0);
}

// Clears both results, so a requester finds null. The temporary figure of an earlier accept is not
// freed here.
void CSelectLineToolbar::OnCancelSelect()
{
    m_selFigure = nullptr;
    m_selected = nullptr;
    EndPointPick(1);
    DrawSelection(1);
    if (CMainFrame* frame = Frame())
        frame->ShowSelectLineToolbar(0, nullptr, 0);
}

void CSelectLineToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CSelectLineToolbar::OnUpdateDrawn(CCmdUI* pCmdUI)
{
    const HWND focus = ::GetFocus();
    pCmdUI->Enable(m_drawn == 1 ? TRUE : FALSE);
    // Disabling the button just pressed would leave the keyboard focus on a disabled window, which
    // receives no keys. The check therefore follows Enable and moves the focus to the kind list.
    if (focus && !::IsWindowEnabled(focus) && m_kindList.m_hWnd)
        m_kindList.SetFocus();
}

void CSelectLineToolbar::OnPaint()
{
    // Needed although nothing is drawn with it: its constructor validates the update region, and
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (GetLayoutPending() && GetInitialized()) {
        Layout();
        SetLayoutPending(0);
    }
}

void CSelectLineToolbar::Layout()
{
    const pickbars::BarLayout l(this);
    const int w = l.Width();
    const int c = l.sx(100), r = l.sy(21), gap = l.sx(1);
    const int bottom = l.Height() - l.sy(1);
    const int x0 = l.sx(1), y0 = l.sy(1);
    l.Place(IDC_SL_KIND_LABEL, x0, y0 + l.sy(3), c, r - l.sy(3));
    l.Place(IDC_SL_KIND, x0, y0 + r + gap, c, r);
    l.Place(IDC_SL_REVERSE, x0, y0 + 2 * (r + gap), c, r);
    const int buttonsY = y0 + 3 * (r + gap);
    // Accept gets about 43 percent of the column and cancel the rest. If one unit were one pixel,
    // c is 100 and gap 1: accept is 42 wide from 1, cancel 57 wide from 44, and both end flush
    // with the column at 101.
    const int a = static_cast<int>(0.43 * c) - gap;
    l.Place(IDC_SL_ACCEPT, x0, buttonsY, a, bottom - buttonsY);
    l.Place(IDC_SL_CANCEL, x0 + a + gap, buttonsY, c - gap - a, bottom - buttonsY);

    CKVBaseApp* app = KVGetApp();
    const int x1 = x0 + c + (app && app->IsLandscape() ? l.sx(20) : gap);
    l.Place(IDC_SL_DESCRIPTION, x1, y0, w - gap - x1, bottom - y0);
    const int labelW = l.sx(60);
    const int x2 = x1 + labelW + gap;
    const int rows[4][2] = {{IDC_SL_ARC_LABEL, IDC_SL_ARC_TYPE},
                            {IDC_SL_POINT1_LABEL, IDC_SL_POINT1},
                            {IDC_SL_POINT2_LABEL, IDC_SL_POINT2},
                            {IDC_SL_POINT3_LABEL, IDC_SL_POINT3}};
    // The last row takes whatever height is left down to the bottom edge. Labels start three units
    // lower than their controls, and the maximum keeps a label's height from going negative on a
    // very low bar.
    for (int i = 0; i < 4; ++i) {
        const int y = y0 + i * (r + gap);
        const int h = i == 3 ? bottom - y : r;
        l.Place(rows[i][0], x1, y + l.sy(3), labelW, std::max(h - l.sy(3), 0));
        l.Place(rows[i][1], x2, y, w - gap - x2, h);
    }
}
