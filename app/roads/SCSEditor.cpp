/*
 * Edits a spiral, curve and spiral that follow one another in a road, working on copies so that
 * the road's own elements change only on OK. Open makes the copies, and each accepted entry goes
 * through ApplyEntry into them. FillGrid then has Compute chain the three elements end to end,
 * redraws them on the map and refills the grid. CloseEditor clears the map, frees the copies and
 * tells the opener through its callback whether a computed group was stored.
 */
#include "app/roads/SCSEditor.h"

#include "app/roads/RoadDialogAids.h"

#include "app/project/AlignmentKV.h"

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CurveKV.h"
#include "app/project/SpiralKV.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "model/PointType.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

using roads::app_object;
using roads::sx;
using roads::utility;
using roads::kReadOnly;

// Labels are taken row by row from the first, so these strings must stay in the order of the Row
// values: the 19 values ValueText knows use 24234 to 24252, just below the notice at 24253.
constexpr UINT IDS_TITLE = 24233, IDS_FIRST_LABEL = 24234, IDS_NOT_COMPUTED = 24253;
constexpr UINT IDS_CW = 24254, IDS_CCW = 24255, IDS_CW_ENTRY = 24256;
constexpr unsigned kSpiralMethod = 369, kCurveMethod = 2105;

// A null point gives a default Pnt, so ValueText can read coordinates before the elements have
// been computed.
Pnt PointOf(const PointType* p)
{
    Pnt out;
    if (p)
        p->getPnt(out);
    return out;
}

// An absent element or unset length counts as 0, so that the result can be added to a station:
// 1000 plus an unset length stays 1000, where the raw unset value would spoil the sum.
double Length(const CoordGeomType* e)
{
    const double l = e ? e->getLength() : UNSET_VALUE;
    return l == UNSET_VALUE ? 0.0 : l;
}

}  // namespace

IMPLEMENT_DYNAMIC(CSCSEditor, CXGDialog)

BEGIN_MESSAGE_MAP(CSCSEditor, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CSCSEditor::IDC_SCS_GRID, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CSCSEditor::IDC_SCS_GRID, OnGridEndEdit)
END_MESSAGE_MAP()

CSCSEditor::CSCSEditor(CWnd* parent) : CXGDialog(IDD, parent) {}

CSCSEditor::~CSCSEditor()
{
    DeleteCopies();
}

// The pointers are nulled as well as freed, because the other methods take null copies to mean
// that no group is open.
void CSCSEditor::DeleteCopies()
{
    delete m_workIn;
    delete m_workCurve;
    delete m_workOut;
    m_workIn = m_workOut = nullptr;
    m_workCurve = nullptr;
}

BOOL CSCSEditor::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetGrid(&m_grid);
    m_bLayoutDirty = 1;
    CXGDialog::OnInitDialog();
    // 0 keeps this first filling quiet; without copies the values are just empty.
    FillGrid(0);
    return TRUE;
}

// Needs all three elements; with one missing it returns without opening anything, and done is
// neither kept nor called. The originals must outlive the editing, as their pointers are held
// until the editor closes.
void CSCSEditor::Open(SpiralKV* spiralIn, CurveKV* curve, SpiralKV* spiralOut, const AlignmentKV* alignment,
                      Done done)
{
    if (!curve || !spiralIn || !spiralOut)
        return;
    m_alignment = alignment;
    m_spiralIn = spiralIn;
    m_curve = curve;
    m_spiralOut = spiralOut;
    m_done = std::move(done);
    DeleteCopies();
    m_workIn = new SpiralKV(static_cast<const Spiral*>(spiralIn));
    m_workCurve = new CurveKV(static_cast<const Curve*>(curve));
    m_workOut = new SpiralKV(static_cast<const Spiral*>(spiralOut));
    // The group starts clockwise (1) with its radius and curve length at 0, while the spirals keep
    // the lengths they came with. The first spiral runs from straight to the curve's radius and
    // the last one back to straight, hence an infinite start on one and an infinite end on the
    // other.
    m_workIn->setRot(1);
    m_workIn->setRadiusStartInfinite(true);
    m_workIn->setRadiusStart(0.0);
    // Set once more after the radius, so that the flag ends up true whatever setting the radius
    // does to it.
    m_workIn->setRadiusStartInfinite(true);
    m_workIn->setRadiusEnd(0.0);
    m_workIn->setRadiusEndInfinite(false);
    m_workIn->SetCalcMethod(kSpiralMethod);
    m_workCurve->setRot(1);
    m_workCurve->setRadius(0.0);
    m_workCurve->setLength(0.0);
    m_workCurve->SetCalcMethod(kCurveMethod);
    m_workOut->setRot(1);
    m_workOut->setRadiusStart(0.0);
    m_workOut->setRadiusStartInfinite(false);
    m_workOut->setRadiusEndInfinite(true);
    m_workOut->setRadiusEnd(0.0);
    m_workOut->setRadiusEndInfinite(true);
    m_workOut->SetCalcMethod(kSpiralMethod);
    FillGrid(0);
}

// Computes the group in order, since each element starts at the point, direction and station where
// the one before ends. Returns 1 when all three are computed. On 0, zero tells the two cases
// apart: 1 for a group that still lacks its sizes, 0 for one with sizes that do not work out.
// Elements after the failing one are not recomputed.
int CSCSEditor::Compute(int* zero)
{
    *zero = 0;
    if (!m_workIn || !m_workCurve || !m_workOut)
        return 0;
    int status = 1;
    if (!m_workIn->CalcSpiral(&status)) {
        *zero = status == 0;
        return 0;
    }
    // With the first spiral at 1000 and 50 long, the curve starts at 1050; a curve of 120 then
    // puts the second spiral at 1170.
    m_workCurve->setStaStart(m_workIn->getStaStart() + Length(m_workIn));
    // Caught before CalcCurv, so that a radius not yet entered counts as unfinished and not as a
    // failure.
    if (m_workCurve->hasValue_Radius() && m_workCurve->getRadius() == 0.0) {
        *zero = 1;
        return 0;
    }
    m_workCurve->UpdateStart(m_workIn->getEnd(), m_workIn->getDirEnd(), 1);
    if (!m_workCurve->CalcCurv()) {
        *zero = Length(m_workCurve) == 0.0;
        return 0;
    }
    m_workOut->setStaStart(m_workCurve->getStaStart() + Length(m_workCurve));
    m_workOut->UpdateStart(m_workCurve->getEnd(), m_workCurve->getDirEnd(), 1);
    status = 1;
    if (!m_workOut->CalcSpiral(&status)) {
        *zero = status == 0;
        return 0;
    }
    return 1;
}

CString CSCSEditor::ValueText(int row) const
{
    CString out;
    if (!m_workIn || !m_workCurve || !m_workOut)
        return out;
    CSurveyUtility* u = utility();
    // Unset values show as an empty cell. A station of 1 asks for the job's station form, 0 for a
    // plain distance; without the survey utility the number is shown with four decimals.
    auto distance = [&](double v, int station) {
        CString text;
        if (v == UNSET_VALUE)
            return text;
        if (u) {
            CSurveyUtility::DistanceOptions options;
            options.mode = station;
            u->FormatDistance(text, v, options);
        } else {
            text.Format(L"%.4f", v);
        }
        return text;
    };
    // The two directions in the angle form, turned as the job shows
    // directions.
    auto angle = [&](double v) {
        CString text;
        if (v == UNSET_VALUE)
            return text;
        if (u)
            u->FormatAngle(text, u->ToDisplayDirection(v), 0, 0, 0, -1);
        else
            text.Format(L"%.6f", v);
        return text;
    };
    const Pnt in = PointOf(m_workIn->getStart());
    const Pnt pc = PointOf(m_workCurve->getStart());
    const Pnt out0 = PointOf(m_workOut->getStart());
    const Pnt end = PointOf(m_workOut->getEnd());
    switch (row) {
    case RowRotation:
        return CString(CLoadStr(m_workIn->getRot() == 2 ? IDS_CCW : IDS_CW));
    case RowSpiralInLength:
        return distance(Length(m_workIn), 0);
    case RowSpiralOutLength:
        return distance(Length(m_workOut), 0);
    case RowRadius:
        return distance(m_workCurve->hasValue_Radius() ? m_workCurve->getRadius() : 0.0, 0);
    case RowCurveLength:
        return distance(Length(m_workCurve), 0);
    case RowInStation:
        return distance(roads::ShownStation(m_alignment, m_workIn->getStaStart()), 1);
    case RowInNorthing:
        return distance(in.northing, 0);
    case RowInEasting:
        return distance(in.easting, 0);
    case RowInDirection:
        return angle(m_workIn->hasValue_DirStart() ? m_workIn->getDirStart() : UNSET_VALUE);
    case RowCurveStation:
        return distance(roads::ShownStation(m_alignment, m_workCurve->getStaStart()), 1);
    case RowCurveNorthing:
        return distance(pc.northing, 0);
    case RowCurveEasting:
        return distance(pc.easting, 0);
    case RowOutStation:
        return distance(roads::ShownStation(m_alignment, m_workOut->getStaStart()), 1);
    case RowOutNorthing:
        return distance(out0.northing, 0);
    case RowOutEasting:
        return distance(out0.easting, 0);
    case RowEndStation:
        // The length is added to the internal station and only the sum is translated, as a station
        // equation may lie within the spiral.
        return distance(roads::ShownStation(m_alignment, m_workOut->getStaStart() + Length(m_workOut)), 1);
    case RowEndNorthing:
        return distance(end.northing, 0);
    case RowEndEasting:
        return distance(end.easting, 0);
    case RowEndDirection:
        return angle(m_workOut->hasValue_DirEnd() ? m_workOut->getDirEnd() : UNSET_VALUE);
    default:
        return out;
    }
}

// Run after each change, so that the map and the computed rows follow the entries. The notice
// appears only after an entry (report 1) and only when the sizes given do not work out; a group
// still being filled in stays quiet.
void CSCSEditor::FillGrid(int report)
{
    int zero = 0;
    const int computed = Compute(&zero);
    if (!computed && !zero && report && m_workIn) {
        CPrompt notice{CXGDialog::GetAppTitle(), 4};
        notice.ShowNotice(CString(CLoadStr(IDS_NOT_COMPUTED)));
    }
    // A group that was not computed is taken off the map, though the grid below still shows its
    // values.
    DrawSelected(computed ? 0 : 1);
    roads::FillValueGrid(m_grid, RowCount, IDS_FIRST_LABEL, RowCurveLength, [this](int row) { return ValueText(row); });
}

// Takes only the five rows from rotation to curve length and returns 1 when the entry was stored,
// even if the group cannot be computed from it yet.
int CSCSEditor::ApplyEntry(int row, const CString& typed)
{
    if (!m_workIn || row < RowRotation || row > RowCurveLength)
        return 0;
    CString text = typed;
    text.Trim();
    if (row == RowRotation) {
        CString cw = CString(CLoadStr(IDS_CW_ENTRY));
        cw.MakeLower();
        text.MakeLower();
        const int rot = text == cw ? 1 : 2;
        // All three copies turn the same way, so the rotation is set on each of them.
        m_workIn->setRot(rot);
        m_workCurve->setRot(rot);
        m_workOut->setRot(rot);
        FillGrid(1);
        return 1;
    }
    CSurveyUtility* u = utility();
    if (text.IsEmpty() || !u)
        return 0;
    CString error;
    const double value = u->EvalDistanceInput(text, 0, 0, 1, &error, 1, 1);
    // A refused entry keeps the value it had, never 0.
    if (!error.IsEmpty())
        return 0;
    switch (row) {
    case RowSpiralInLength:
        m_workIn->setLength(value);
        break;
    case RowSpiralOutLength:
        m_workOut->setLength(value);
        break;
    case RowRadius:
        // One radius is shared by the end of the first spiral, the curve and the start of the
        // second spiral. Entering 300 sets all three places, and a place left out would make the
        // elements meet with different radii.
        m_workIn->setRadiusEnd(value);
        m_workIn->setRadiusEndInfinite(false);
        m_workCurve->setRadius(value);
        m_workOut->setRadiusStart(value);
        m_workOut->setRadiusStartInfinite(false);
        break;
    case RowCurveLength:
        m_workCurve->setLength(value);
        break;
    default:
        break;
    }
    FillGrid(1);
    return 1;
}

void CSCSEditor::OnGridClick(NMHDR*, LRESULT* result)
{
    const CCellID cell = m_grid.GetFocusCell();
    // Only an entry row's value opens for typing; a click on a computed value does nothing.
    if (cell.col == 1 && cell.row >= RowRotation && cell.row <= RowCurveLength)
        m_grid.SendMessage(WM_KEYDOWN, VK_F1 + 1, 0);  // F2: edit the cell
    if (result)
        *result = 0;
}

void CSCSEditor::OnGridEndEdit(NMHDR* header, LRESULT* result)
{
    if (result)
        *result = 0;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    // Changes to the label column are ignored; the row's own range is tested in ApplyEntry.
    if (info && info->item.col == 1)
        ApplyEntry(info->item.row, info->item.strText);
}

void CSCSEditor::DrawSelected(int clearOnly)
{
    SpiralKV* in = m_workIn;
    CurveKV* curve = m_workCurve;
    SpiralKV* out = m_workOut;
    // The marker list below is built even when only clearing, so each point tests this before it
    // touches a copy. Drawing is skipped altogether when a copy is missing.
    const bool all = in && curve && out;
    roads::DrawEditedElement(
        clearOnly || !all,
        [in, curve, out] {
            in->DrawGeometry();
            curve->DrawGeometry();
            out->DrawGeometry();
        },
        {7, 8, 9, 10},
        {{all ? in->getStart() : nullptr, 1443, 7},
         {all ? curve->getStart() : nullptr, 521, 9},
         {all ? curve->getEnd() : nullptr, 521, 10},
         {all ? out->getEnd() : nullptr, 1445, 8}});
}

void CSCSEditor::CloseEditor(int ok)
{
    DrawSelected(1);
    DeleteCopies();
    HideModeless();
    // The callback is moved out and the members are cleared before it is called, so that it may
    // open the editor again without its new state being wiped here.
    Done done = std::move(m_done);
    m_done = nullptr;
    m_spiralIn = m_spiralOut = nullptr;
    m_curve = nullptr;
    if (done)
        done(ok);
}

void CSCSEditor::OnOK()
{
    int zero = 0;
    // Computed afresh so that what is stored matches the entries as they stand now.
    const int computed = Compute(&zero);
    // A group still without lengths closes (and goes as a whole); one that
    // cannot be computed stays open.
    if (!computed && !zero) {
        CPrompt notice{CXGDialog::GetAppTitle(), 4};
        notice.ShowNotice(CString(CLoadStr(IDS_NOT_COMPUTED)));
        return;
    }
    // The one place where the road's own elements are written, and only with a fully computed
    // group.
    if (computed && m_spiralIn && m_curve && m_spiralOut) {
        m_spiralIn->Copy(m_workIn);
        m_curve->Copy(m_workCurve);
        m_spiralOut->Copy(m_workOut);
    }
    // The opener gets 1 when the elements were stored and 0 when the group closed without sizes,
    // the same answer as Cancel.
    CloseEditor(computed);
}

void CSCSEditor::OnCancel() { CloseEditor(0); }

void CSCSEditor::OnPaint()
{
    // Made before the early return, because it marks the window as painted; without it Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    m_grid.MoveWindow(r.left + 1, r.top + 2, r.Width() - 2, r.Height() - 4, TRUE);
    m_grid.SetColumnWidth(0, sx(150));
    // The value column takes what the labels leave: with r 480 wide and sx(150) giving 150, it
    // gets 480 - 2 - 150 - 4 = 324.
    m_grid.SetColumnWidth(1, r.Width() - 2 - sx(150) - 4);
    // Cleared only after the grid was placed, so a paint that comes before the grid has a window
    // leaves the layout for the next one.
    m_bLayoutDirty = 0;
}
