/*
 * Runs two modal property dialogs, each editing one RecTree record that it does not own. EditLayer
 * stores the record pointer and enters DoModal; OnInitDialog copies the record into member
 * variables and UpdateData(FALSE) puts them on screen. OnOK reads the controls back and writes a
 * single field, the text switch or the percentage, so cancelling leaves the record as it was.
 * Names, size and corners are shown but never written back.
 */
#include "app/mapview/BackGndDlgs.h"

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_DXF_PROPERTIES = 15004;
constexpr UINT IDS_IMAGE_PROPERTIES = 15005;
constexpr const wchar_t* kHelpPage = L"DXF_Layer_Manager.htm";
// Entry aids of the percentage: the keypad only.
constexpr UINT kKeypadOnly = 0x100;

// Formats a length through the survey utility; without the application object or its utility it
// falls back to three decimals, so 12.5 becomes 12.500.
CString Distance(double value)
{
    CString out;
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    if (CSurveyUtility* units = app ? app->GetSurveyUtility() : nullptr)
        return units->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    out.Format(L"%.3f", value);
    return out;
}

}  // namespace

CBackGndDXFDlg::CBackGndDXFDlg(CWnd* parent) : CXGDialog(IDD_BACKGND_DXF, parent) {}

int CBackGndDXFDlg::EditLayer(RecTree* layer)
{
    if (!layer)
        return 0;
    // Only the raw pointer is kept: the record must outlive the modal run, as OnOK writes through
    // it.
    m_layer = layer;
    return static_cast<int>(DoModal());
}

void CBackGndDXFDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_XG_CHECK, m_showText);
    DDX_Text(pDX, IDC_BACKGND_NAME, m_name);
}

BOOL CBackGndDXFDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_DXF_PROPERTIES)));
    SetHelpFile(kHelpPage);
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    if (m_layer) {
        m_name = m_layer->label;
        m_showText = m_layer->textShown;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CBackGndDXFDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Narrowed to 1 or 0, because ApplyDxfTextFlag compares textShown with 1.
    if (m_layer)
        m_layer->textShown = m_showText ? 1 : 0;
    CXGDialog::OnOK();
}

CBackGndImageDlg::CBackGndImageDlg(CWnd* parent) : CXGDialog(IDD_BACKGND_IMAGE, parent) {}

int CBackGndImageDlg::EditLayer(RecTree* layer)
{
    if (!layer)
        return 0;
    m_layer = layer;
    return static_cast<int>(DoModal());
}

void CBackGndImageDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BACKGND_PERCENT, m_percentEdit);
    DDX_Text(pDX, IDC_BACKGND_PERCENT, m_percent);
    // The range check directly follows the exchange of the same control, so a failure puts the
    // focus back on the percentage.
    DDV_MinMaxInt(pDX, m_percent, 0, 100);
    DDX_Text(pDX, IDC_BACKGND_NAME, m_name);
    DDX_Text(pDX, IDC_BACKGND_SIZE, m_size);
    DDX_Text(pDX, IDC_BACKGND_UL_NORTH, m_upperLeftNorth);
    DDX_Text(pDX, IDC_BACKGND_UL_EAST, m_upperLeftEast);
    DDX_Text(pDX, IDC_BACKGND_LR_EAST, m_lowerRightEast);
    DDX_Text(pDX, IDC_BACKGND_LR_NORTH, m_lowerRightNorth);
}

BOOL CBackGndImageDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_IMAGE_PROPERTIES)));
    SetHelpFile(kHelpPage);
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    if (m_layer) {
        m_name = m_layer->label;
        m_percent = m_layer->percent;
        m_size.Format(L"%d x %d", m_layer->width, m_layer->height);
        m_upperLeftNorth = Distance(m_layer->upperLeft.northing);
        m_upperLeftEast = Distance(m_layer->upperLeft.easting);
        m_lowerRightEast = Distance(m_layer->lowerRight.easting);
        m_lowerRightNorth = Distance(m_layer->lowerRight.northing);
    }
    UpdateData(FALSE);
    // DDX_Control binds m_percentEdit during the data exchange, so Init has to come after it.
    m_percentEdit.Init(kKeypadOnly, this);
    return TRUE;
}

void CBackGndImageDlg::OnOK()
{
    // A percentage outside 0 to 100 keeps the dialog open after the
    // framework's range message; the record is unchanged.
    if (!UpdateData(TRUE))
        return;
    if (m_layer)
        m_layer->percent = m_percent;
    CXGDialog::OnOK();
}
