#include "app/roads/SpiralEditor.h"

#include "app/roads/RoadDialogAids.h"

#include "app/project/AlignmentKV.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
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

constexpr UINT IDS_TITLE = 24466, IDS_FIRST_LABEL = 24467, IDS_NOT_COMPUTED = 24482;
constexpr UINT IDS_CW = 24483, IDS_CCW = 24484, IDS_INFINITE = 24485, IDS_CW_ENTRY = 24487;
constexpr UINT IDS_INFINITE_START = 24488, IDS_INFINITE_END = 24489;
constexpr unsigned kMethodLengthRadius = 369;

Pnt PointOf(const PointType* p)
{
    Pnt out;
    if (p)
        p->getPnt(out);
    return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CSpiralEditor, CXGDialog)

BEGIN_MESSAGE_MAP(CSpiralEditor, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(NM_CLICK, CSpiralEditor::IDC_SE_GRID, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CSpiralEditor::IDC_SE_GRID, OnGridEndEdit)
END_MESSAGE_MAP()

CSpiralEditor::CSpiralEditor(CWnd* parent) : CXGDialog(IDD, parent) {}

CSpiralEditor::~CSpiralEditor()
{
    delete m_work;
}

BOOL CSpiralEditor::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetGrid(&m_grid);
    m_bLayoutDirty = 1;
    CXGDialog::OnInitDialog();
    FillGrid(0);
    return TRUE;
}

void CSpiralEditor::Open(SpiralKV* spiral, AlignmentKV* alignment, Done done)
{
    if (!spiral)
        return;
    m_spiral = spiral;
    m_alignment = alignment;
    m_done = std::move(done);
    delete m_work;
    m_work = new SpiralKV(static_cast<const Spiral*>(spiral));
    FillGrid(0);
}

int CSpiralEditor::Compute(int report)
{
    if (!m_work)
        return 0;
    int status = 1;
    const int done = m_work->CalcSpiral(&status);
    // A zero length or radius is still being typed: nothing to tell.
    if (!done && status != 0 && report) {
        CPrompt notice{CXGDialog::GetAppTitle(), 4};
        notice.ShowNotice(CString(CLoadStr(IDS_NOT_COMPUTED)));
    }
    return done;
}

CString CSpiralEditor::ValueText(int row) const
{
    CString out;
    if (!m_work)
        return out;
    const SpiralKV& s = *m_work;
    CSurveyUtility* u = utility();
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
    auto angle = [&](double v, int direction) {
        CString text;
        if (v == UNSET_VALUE || !s.hasValue_Length())
            return text;
        if (u && direction)
            u->FormatDirection(text, v);
        else if (u)
            u->FormatAngle(text, v, 0, 0, 0, -1);
        else
            text.Format(L"%.6f", v);
        return text;
    };
    const double staStart = s.hasValue_StaStart() ? s.getStaStart() : UNSET_VALUE;
    const double length = s.hasValue_Length() ? s.getLength() : UNSET_VALUE;
    switch (row) {
    case RowRotation:
        return CString(CLoadStr(s.getRot() == 2 ? IDS_CCW : IDS_CW));
    case RowRadiusStart:
        return s.radiusStartIsInfinite() ? CString(CLoadStr(IDS_INFINITE))
                                         : distance(s.hasValue_RadiusStart() ? s.getRadiusStart() : UNSET_VALUE, 0);
    case RowRadiusEnd:
        return s.radiusEndIsInfinite() ? CString(CLoadStr(IDS_INFINITE))
                                       : distance(s.hasValue_RadiusEnd() ? s.getRadiusEnd() : UNSET_VALUE, 0);
    case RowLength:
        return distance(length, 0);
    case RowTheta:
        return angle(s.hasValue_Theta() ? s.getTheta() : UNSET_VALUE, 0);
    case RowStartStation:
        return distance(roads::ShownStation(m_alignment, staStart), 1);
    case RowStartNorthing:
        return distance(s.getStart() ? PointOf(s.getStart()).northing : UNSET_VALUE, 0);
    case RowStartEasting:
        return distance(s.getStart() ? PointOf(s.getStart()).easting : UNSET_VALUE, 0);
    case RowStartDirection:
        return angle(s.hasValue_DirStart() ? s.getDirStart() : UNSET_VALUE, 1);
    case RowEndStation:
        return distance(
            roads::ShownStation(m_alignment, staStart != UNSET_VALUE && length != UNSET_VALUE ? staStart + length : UNSET_VALUE),
            1);
    case RowEndNorthing:
        return distance(s.getEnd() ? PointOf(s.getEnd()).northing : UNSET_VALUE, 0);
    case RowEndEasting:
        return distance(s.getEnd() ? PointOf(s.getEnd()).easting : UNSET_VALUE, 0);
    case RowEndDirection:
        return angle(s.hasValue_DirEnd() ? s.getDirEnd() : UNSET_VALUE, 1);
    case RowPINorthing:
        return distance(s.getPI() ? PointOf(s.getPI()).northing : UNSET_VALUE, 0);
    case RowPIEasting:
        return distance(s.getPI() ? PointOf(s.getPI()).easting : UNSET_VALUE, 0);
    default:
        return out;
    }
}

void CSpiralEditor::FillGrid(int report)
{
    // Only a solved spiral has a shape to show.
    DrawSelected(Compute(report) ? 0 : 1);
    roads::FillValueGrid(m_grid, RowCount, IDS_FIRST_LABEL, RowLength, [this](int row) { return ValueText(row); });
}

int CSpiralEditor::ApplyEntry(int row, const CString& typed)
{
    if (!m_work || row < RowRotation || row > RowLength)
        return 0;
    CString text = typed;
    text.Trim();
    CString lower = text;
    lower.MakeLower();
    m_work->SetCalcMethod(kMethodLengthRadius);
    auto distance = [&](double* value) {
        CSurveyUtility* u = utility();
        if (text.IsEmpty() || !u)
            return false;
        CString error;
        const double v = u->EvalDistanceInput(text, 0, 0, 1, &error, 1, 1);
        // A refused entry keeps the value it had, never 0.
        if (!error.IsEmpty())
            return false;
        *value = v;
        return true;
    };
    int applied = 0;
    double value = 0.0;
    switch (row) {
    case RowRotation: {
        CString cw = CString(CLoadStr(IDS_CW_ENTRY));
        cw.MakeLower();
        m_work->setRot(lower == cw ? 1 : 2);
        applied = 1;
        break;
    }
    case RowRadiusStart:
    case RowRadiusEnd: {
        CString word = CString(CLoadStr(row == RowRadiusStart ? IDS_INFINITE_START : IDS_INFINITE_END));
        word.MakeLower();
        if (!word.IsEmpty() && lower.Left(3) == word.Left(3)) {
            if (row == RowRadiusStart) {
                m_work->setRadiusStartInfinite(true);
                m_work->setRadiusStart(0.0);
                m_work->setRadiusStartInfinite(true);
            } else {
                m_work->setRadiusEndInfinite(true);
                m_work->setRadiusEnd(0.0);
                m_work->setRadiusEndInfinite(true);
            }
            applied = 1;
        } else if (distance(&value)) {
            if (row == RowRadiusStart) {
                m_work->setRadiusStartInfinite(false);
                m_work->setRadiusStart(value);
            } else {
                m_work->setRadiusEndInfinite(false);
                m_work->setRadiusEnd(value);
            }
            applied = 1;
        }
        break;
    }
    case RowLength:
        if (distance(&value)) {
            m_work->setLength(value);
            applied = 1;
        }
        break;
    default:
        break;
    }
    FillGrid(applied);
    return applied;
}

void CSpiralEditor::OnGridClick(NMHDR*, LRESULT* result)
{
    const CCellID cell = m_grid.GetFocusCell();
    if (cell.col == 1 && cell.row >= RowRotation && cell.row <= RowLength)
        m_grid.SendMessage(WM_KEYDOWN, VK_F1 + 1, 0);  // F2: edit the cell
    if (result)
        *result = 0;
}

void CSpiralEditor::OnGridEndEdit(NMHDR* header, LRESULT* result)
{
    if (result)
        *result = 0;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    if (info && info->item.col == 1)
        ApplyEntry(info->item.row, info->item.strText);
}

void CSpiralEditor::DrawSelected(int clearOnly)
{
    SpiralKV* s = m_work;
    roads::DrawEditedElement(clearOnly || !s, [s] { s->DrawGeometry(); }, {7, 8},
                             {{s ? s->getStart() : nullptr, 1443, 7}, {s ? s->getEnd() : nullptr, 1445, 8}});
}

void CSpiralEditor::CloseEditor(int changed)
{
    DrawSelected(1);
    delete m_work;
    m_work = nullptr;
    HideModeless();
    Object* spiral = m_spiral;
    m_spiral = nullptr;
    Done done = std::move(m_done);
    m_done = nullptr;
    // The start direction is never edited here.
    if (done)
        done(spiral, 0.0, changed);
}

void CSpiralEditor::OnOK()
{
    if (!m_work || !m_spiral)
        return;
    int status = 1;
    if (!m_work->CalcSpiral(&status)) {
        CPrompt notice{CXGDialog::GetAppTitle(), 4};
        notice.ShowNotice(CString(CLoadStr(IDS_NOT_COMPUTED)));
        return;
    }
    const Pnt was = PointOf(m_spiral->getEnd());
    const Pnt now = PointOf(m_work->getEnd());
    // An end that moved drags the elements behind.
    const int moved = std::fabs(was.easting - now.easting) >= 1e-6 || std::fabs(was.northing - now.northing) >= 1e-6 ||
                              std::fabs(m_spiral->getDirEnd() - m_work->getDirEnd()) >= 1e-6
                          ? 1
                          : 0;
    m_spiral->Copy(m_work);
    CloseEditor(moved);
}

void CSpiralEditor::OnCancel() { CloseEditor(0); }

void CSpiralEditor::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    m_grid.MoveWindow(r.left + 1, r.top + 2, r.Width() - 2, r.Height() - 4, TRUE);
    m_grid.SetColumnWidth(0, sx(150));
    m_grid.SetColumnWidth(1, r.Width() - 2 - sx(150) - 4);
    m_bLayoutDirty = 0;
}
