#include "app/roads/ProfileEditor.h"

#include "app/roads/RoadDialogAids.h"

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/project/ProfAlignKV.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "model/ProfAlign.h"
#include "ui/CLoadStr.h"

namespace {

using roads::app_object;

constexpr UINT IDS_TITLE = 25770;
// The length column shows an unsymmetric curve's lengths in and out.
constexpr UINT IDS_HEADS[] = {23896, 23897, 23898, 23899, 23900};
constexpr UINT IDS_KIND_PVI = 23902;
constexpr int kColumns = 5;

CString Distance(double value, int station)
{
    CString out;
    if (value == UNSET_VALUE)
        return out;
    CKestrovaApp* app = app_object();
    if (CSurveyUtility* u = app ? app->GetSurveyUtility() : nullptr) {
        CSurveyUtility::DistanceOptions options;
        options.mode = station;
        u->FormatDistance(out, value, options);
    }
    return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CProfileEditor, CXGDialog)

BEGIN_MESSAGE_MAP(CProfileEditor, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CProfileEditor::CProfileEditor(CWnd* parent) : CXGDialog(IDD, parent) {}

CProfileEditor::~CProfileEditor() = default;

BOOL CProfileEditor::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetGrid(&m_grid);
    m_bLayoutDirty = 1;
    CXGDialog::OnInitDialog();
    FillGrid();
    return TRUE;
}

void CProfileEditor::Open(AlignmentKV* alignment, ProfAlignKV* profile, Done done)
{
    m_alignment = alignment;
    m_profile = profile;
    m_done = std::move(done);
    if (profile) {
        const CString title = CString(CLoadStr(IDS_TITLE)) + L" " + profile->getName();
        SetTitle(title);
        SetWindowText(title);
    }
    FillGrid();
}

void CProfileEditor::FillGrid()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(kColumns);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetRowCount(1);
    for (int c = 0; c < kColumns; ++c)
        m_grid.SetItemText(0, c, CLoadStr(IDS_HEADS[c]));
    if (m_profile) {
        int row = 1;
        const Object* previous = nullptr;
        for (POSITION pos = m_profile->PVIElements().GetHeadPosition(); pos; ++row) {
            Object* element = m_profile->PVIElements().GetNext(pos);
            m_grid.SetRowCount(row + 1);
            const int type = element ? element->getType() : 0;
            const UINT kind = type >= kLandXMLElemPVI && type <= kLandXMLElemPVI + 3
                                  ? IDS_KIND_PVI + static_cast<UINT>(type - kLandXMLElemPVI)
                                  : IDS_KIND_PVI;
            m_grid.SetItemText(row, 0, CLoadStr(kind));
            m_grid.SetItemText(row, 1, Distance(m_profile->GetStation(element), 1));
            m_grid.SetItemText(row, 2, Distance(m_profile->GetElev(element), 0));
            if (previous) {
                const double grade = m_profile->GradeBetween(previous, element);
                if (grade != UNSET_VALUE) {
                    CString text;
                    text.Format(L"%.3f%%", grade * 100.0);
                    m_grid.SetItemText(row, 3, text);
                }
            }
            if (auto* curve = dynamic_cast<ParaCurve*>(element)) {
                m_grid.SetItemText(row, 4, Distance(curve->getLength(), 0));
            } else if (auto* unsym = dynamic_cast<UnsymParaCurve*>(element)) {
                m_grid.SetItemText(row, 4, Distance(unsym->getLengthIn(), 0) + L"/" +
                                               Distance(unsym->getLengthOut(), 0));
            }
            m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(element));
            previous = element;
        }
    }
    SizeColumns();
    m_bLayoutDirty = 1;
    Invalidate();
}

void CProfileEditor::SizeColumns()
{
    CRect r;
    m_grid.GetClientRect(&r);
    const int w = r.Width() - 2;
    // Shares of the width: kind, station, elevation, grade, the two lengths.
    const int parts[kColumns] = {16, 24, 21, 19, 20};
    int used = 0;
    for (int c = 0; c < kColumns - 1; ++c) {
        const int width = w * parts[c] / 100;
        m_grid.SetColumnWidth(c, width);
        used += width;
    }
    m_grid.SetColumnWidth(kColumns - 1, w - used);
}

void CProfileEditor::Close(int ok)
{
    HideModeless();
    m_alignment = nullptr;
    m_profile = nullptr;
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(ok);
}

void CProfileEditor::OnOK() { Close(1); }

void CProfileEditor::OnCancel() { Close(0); }

void CProfileEditor::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    m_grid.MoveWindow(r.left + 1, r.top + 2, r.Width() - 2, r.Height() - 4, TRUE);
    SizeColumns();
    m_bLayoutDirty = 0;
}
