/*
 * Edits two points directly in the application's status record and shows the line between them on
 * the map while one is being picked. Leaving a field looks its name up, writes the result to the
 * record and refills both fields from there. The pick buttons draw the line and end the dialog
 * with their own result codes, whereas OK and Cancel remove it. Since edits go straight to the
 * record, Cancel does not bring earlier points back.
 */
#include "app/tsui/PlanarProjDlg.h"

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/rawdata/SvPnts.h"
#include "compute/StatusRecords.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {
constexpr UINT IDS_TITLE = 23743;
constexpr UINT IDS_PICK_A = 23746;
constexpr UINT IDS_PICK_B = 23747;
constexpr UINT kKeypadMode = 256;
constexpr int kPickImage = 633;
constexpr int kPlaneColour = 5;
constexpr int kDashed = 1;
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
} // namespace

IMPLEMENT_DYNAMIC(CPlanarProjDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CPlanarProjDlg, CXGDialog)
ON_EN_KILLFOCUS(CPlanarProjDlg::IDC_POINT_A, OnKillFocusPointA)
ON_EN_KILLFOCUS(CPlanarProjDlg::IDC_POINT_B, OnKillFocusPointB)
ON_BN_CLICKED(CPlanarProjDlg::IDC_PICK_A, OnPickPointA)
ON_BN_CLICKED(CPlanarProjDlg::IDC_PICK_B, OnPickPointB)
END_MESSAGE_MAP()

CPlanarProjDlg::CPlanarProjDlg(CWnd* pParent) : CXGDialog(IDD, pParent)
{
    CKestrovaApp* app = App();
    // Borrowed from the application, not owned, and null without one; the methods that use it test
    // for that.
    m_status = app ? app->GetState() : nullptr;
}

void CPlanarProjDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_POINT_A, m_editA);
    DDX_Control(pDX, IDC_POINT_B, m_editB);
    DDX_Text(pDX, IDC_POINT_A, m_strA);
    DDX_Text(pDX, IDC_POINT_B, m_strB);
}

BOOL CPlanarProjDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(L"measurement_mode_planar_projection.htm");
    // The edit controls are bound during the base call, so SetMode has to follow it.
    CXGDialog::OnInitDialog();
    m_editA.SetMode(kKeypadMode);
    m_editB.SetMode(kKeypadMode);
    m_btnPickA.SubclassDlgItem(IDC_PICK_A, this);
    m_btnPickB.SubclassDlgItem(IDC_PICK_B, this);
    m_btnPickA.Initialize(this, IDC_PICK_A, kPickImage, CString(CLoadStr(IDS_PICK_A)), 0, 32, 1);
    m_btnPickB.Initialize(this, IDC_PICK_B, kPickImage, CString(CLoadStr(IDS_PICK_B)), 0, 32, 1);
    // The picture says it; the template's caption is for a missing picture.
    if (m_btnPickA.GetIcon() != 0) {
        m_btnPickA.SetWindowText(CString());
        m_btnPickB.SetWindowText(CString());
    }
    Refresh();
    return TRUE;
}

void CPlanarProjDlg::Refresh()
{
    // A key of 0 marks an unset point and is shown as an empty field.
    m_strA = m_status && m_status->pntA.key != 0 ? m_status->pntA.GetIdTxt() : CString();
    m_strB = m_status && m_status->pntB.key != 0 ? m_status->pntB.GetIdTxt() : CString();
    // Without a window the strings are still updated, but there are no controls to write them to.
    if (m_hWnd)
        UpdateData(FALSE);
}

void CPlanarProjDlg::LookUpPoint(const CString& id, int first)
{
    if (!m_status)
        return;
    Pnt& p = first ? m_status->pntA : m_status->pntB;
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
    // The point is read straight into the record, so a failed read or a result with key 0 is
    // followed by InitPnt. An unknown name thus replaces the earlier point with an unset one, and
    // Refresh then empties the field.
    if (id.IsEmpty() || !store || store->ReadPoint(&p, id) != 1 || p.key == 0)
        p.InitPnt();
}

void CPlanarProjDlg::OnKillFocusPointA()
{
    UpdateData(TRUE);
    LookUpPoint(m_strA, 1);
    Refresh();
}

void CPlanarProjDlg::OnKillFocusPointB()
{
    UpdateData(TRUE);
    LookUpPoint(m_strB, 0);
    Refresh();
}

void CPlanarProjDlg::ClearPlaneLine()
{
    if (NDCModel* model = NDCModel::Get())
        model->ClearConstructionLines(0);
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

void CPlanarProjDlg::ShowPlaneLine()
{
    // Clearing first keeps repeated calls from stacking lines, and removes the old line even if a
    // point is now unset and no new one can be drawn.
    ClearPlaneLine();
    NDCModel* model = NDCModel::Get();
    if (!model || !m_status || m_status->pntA.key == 0 || m_status->pntB.key == 0)
        return;
    model->InsertConstructionLine(m_status->pntA, m_status->pntB, kPlaneColour, kDashed, 0);
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

void CPlanarProjDlg::OnPickPointA()
{
    ShowPlaneLine();
    // The line stays on the map after the dialog closes; the result 3 (4 for point B) tells the
    // caller which point to pick.
    EndDialog(kPickA);
}

void CPlanarProjDlg::OnPickPointB()
{
    ShowPlaneLine();
    EndDialog(kPickB);
}

void CPlanarProjDlg::OnOK()
{
    ClearPlaneLine();
    CXGDialog::OnOK();
}

void CPlanarProjDlg::OnCancel()
{
    // Takes away a line left by an earlier pick; the points in the record stay as they are.
    ClearPlaneLine();
    CXGDialog::OnCancel();
}
