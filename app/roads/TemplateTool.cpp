#include "app/roads/TemplateTool.h"

#include "app/roads/RoadDialogAids.h"

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/project/AlignmentKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/ZonesKV.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "model/Zone.h"
#include "ui/CLoadStr.h"

namespace {

using roads::app_object;

constexpr UINT IDS_TITLE = 25777;
constexpr UINT IDS_HEADS[] = {25778, 25779, 25780, 25781};
constexpr UINT IDS_RIGHT = 25782, IDS_LEFT = 25783;
constexpr int kColumns = 4;

CString Distance(double value)
{
    CString out;
    if (value == UNSET_VALUE)
        return out;
    CKestrovaApp* app = app_object();
    if (CSurveyUtility* u = app ? app->GetSurveyUtility() : nullptr)
        u->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CTemplateTool, CXGDialog)

BEGIN_MESSAGE_MAP(CTemplateTool, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTemplateTool::CTemplateTool(CWnd* parent) : CXGDialog(IDD, parent) {}

CTemplateTool::~CTemplateTool() = default;

BOOL CTemplateTool::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetGrid(&m_grid);
    m_bLayoutDirty = 1;
    CXGDialog::OnInitDialog();
    FillGrid();
    return TRUE;
}

void CTemplateTool::Open(AlignmentKV* alignment, Done done)
{
    m_alignment = alignment;
    m_done = std::move(done);
    if (alignment && alignment->activeGradeSurface) {
        const CString title = CString(CLoadStr(IDS_TITLE)) + L" " + alignment->activeGradeSurface->getName();
        SetTitle(title);
        SetWindowText(title);
    }
    FillGrid();
}

void CTemplateTool::FillGrid()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(kColumns);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetRowCount(1);
    for (int c = 0; c < kColumns; ++c)
        m_grid.SetItemText(0, c, CLoadStr(IDS_HEADS[c]));
    GradeSurfaceKV* surface = m_alignment ? m_alignment->activeGradeSurface : nullptr;
    if (surface) {
        int row = 1;
        for (POSITION pos = surface->getZonesList().GetHeadPosition(); pos;) {
            ZonesKV* zones = surface->getZonesList().GetNext(pos);
            if (!zones)
                continue;
            // Zones in the order they lie out from the centre line.
            zones->ForEachZone([&](Zone* z) {
                m_grid.SetRowCount(row + 1);
                m_grid.SetItemText(row, 0, CLoadStr(zones->getSide() == 2 ? IDS_LEFT : IDS_RIGHT));
                m_grid.SetItemText(row, 1, z->getName());
                m_grid.SetItemText(row, 2, Distance(z->getStartWidth()));
                CString slope;
                if (z->getStartVertValue() != UNSET_VALUE)
                    slope.Format(L"%.3f%s", z->getStartVertValue(), z->getStartVertType() == 1 ? L"%" : L"");
                m_grid.SetItemText(row, 3, slope);
                ++row;
            });
        }
    }
    m_bLayoutDirty = 1;
    Invalidate();
}

void CTemplateTool::Close(int ok)
{
    HideModeless();
    m_alignment = nullptr;
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(ok);
}

void CTemplateTool::OnOK() { Close(1); }

void CTemplateTool::OnCancel() { Close(0); }

void CTemplateTool::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    m_grid.MoveWindow(r.left + 1, r.top + 2, r.Width() - 2, r.Height() - 4, TRUE);
    const int w = r.Width() - 6;
    m_grid.SetColumnWidth(0, w / 5);
    m_grid.SetColumnWidth(1, w * 2 / 5);
    m_grid.SetColumnWidth(2, w / 5);
    m_grid.SetColumnWidth(3, w - w / 5 - w * 2 / 5 - w / 5);
    m_bLayoutDirty = 0;
}
