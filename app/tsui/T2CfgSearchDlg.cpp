/*
 * Edits a working copy of the driver's search settings, m_working. Each handler changes the copy,
 * passes it on through Write and calls Refresh, which reads the settings back, so the page shows
 * what the driver now holds. The search mode decides which fields and buttons are enabled. The
 * window's centre and ranges can be typed, or taken from one or two measurements.
 */
#include "app/tsui/T2CfgSearchDlg.h"

#include <cmath>
#include <initializer_list>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/tsui/InstDialogSupport.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kKeypadMode = 256;
constexpr UINT kTitlePrompt = 25599;

// Search mode bits in the order the list offers them, with their names.
constexpr struct {
    int bit;
    UINT name;
} kModes[] = {{4, 25588},   {8, 25589},   {16, 25590},   {32, 25591},   {64, 25592},  {128, 25593},
              {256, 25594}, {512, 25595}, {1024, 25596}, {4096, 25611}, {2048, 25610}};

// Compares whole values, not bits: a mode of 48 would match neither 16 nor 32.
bool OneOf(int mode, std::initializer_list<int> modes)
{
    for (int m : modes)
        if (m == mode)
            return true;
    return false;
}

}  // namespace

IMPLEMENT_DYNAMIC(CT2CfgSearchDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CT2CfgSearchDlg, CXGDialog)
ON_CBN_SELCHANGE(CT2CfgSearchDlg::IDC_MODE, OnModeChanged)
ON_BN_CLICKED(CT2CfgSearchDlg::IDC_AUTO, OnAutoClicked)
ON_EN_KILLFOCUS(CT2CfgSearchDlg::IDC_RANGE_HZ, OnKillFocusRangeHz)
ON_EN_KILLFOCUS(CT2CfgSearchDlg::IDC_RANGE_V, OnKillFocusRangeV)
ON_EN_KILLFOCUS(CT2CfgSearchDlg::IDC_CENTRE_HZ, OnKillFocusCentreHz)
ON_EN_KILLFOCUS(CT2CfgSearchDlg::IDC_CENTRE_V, OnKillFocusCentreV)
ON_BN_CLICKED(CT2CfgSearchDlg::IDC_MEASURE_CENTRE, OnMeasureCentre)
ON_BN_CLICKED(CT2CfgSearchDlg::IDC_MEASURE_CORNERS, OnMeasureCorners)
END_MESSAGE_MAP()

CT2CfgSearchDlg::CT2CfgSearchDlg(CWnd* pParent) : CXGDialog(OrientedTemplate(IDD, IDD_ALT), pParent) {}

// The horizontal window runs from h2 up to h1, so the order of the corners matters. With h1 = 10
// and h2 = 350, h1 becomes 370, the range 20 and the centre 360 before normalizing. Swapped, the
// same corners give a range of 340 around 180. Vertically the order is irrelevant: 80 and 100 give
// range 20 and centre 90 either way.
void CT2CfgSearchDlg::WindowFromCorners(double h1, double z1, double h2, double z2, CSearchSettings* window)
{
    if (h1 < h2)
        h1 += 360.0;
    window->rangeHorz = h1 - h2;
    window->centerHorz = T2::NormalizeDegrees((h1 + h2) / 2.0);
    window->rangeVert = std::fabs(z2 - z1);
    window->centerVert = (z1 + z2) / 2.0;
}

void CT2CfgSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODE, m_comboMode);
    DDX_Control(pDX, IDC_RANGE_HZ, m_editRangeHz);
    DDX_Control(pDX, IDC_RANGE_V, m_editRangeV);
    DDX_Control(pDX, IDC_CENTRE_HZ, m_editCentreHz);
    DDX_Control(pDX, IDC_CENTRE_V, m_editCentreV);
    kv::entry::DDX_Entry(pDX, IDC_RANGE_HZ, m_strRangeHz);
    kv::entry::DDX_Entry(pDX, IDC_RANGE_V, m_strRangeV);
    kv::entry::DDX_Entry(pDX, IDC_CENTRE_HZ, m_strCentreHz);
    kv::entry::DDX_Entry(pDX, IDC_CENTRE_V, m_strCentreV);
    DDX_Check(pDX, IDC_AUTO, m_nAuto);
}

BOOL CT2CfgSearchDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(25585)));
    SetButtonLayout(2);
    SetCancelButton(CString(CLoadStr(26296)));
    SetHelpFile(L"search_settings.htm");
    CXGDialog::OnInitDialog();
    m_btnCentre.SubclassDlgItem(IDC_MEASURE_CENTRE, this);
    m_btnCorners.SubclassDlgItem(IDC_MEASURE_CORNERS, this);
    m_btnCentre.Initialize(this, IDC_MEASURE_CENTRE, 0, CString(CLoadStr(25586)), 0, 32, 1);
    m_btnCorners.Initialize(this, IDC_MEASURE_CORNERS, 0, CString(CLoadStr(25586)), 0, 32, 1);
    // The edits are attached by the data exchange, so they are initialized after the base class
    // has set up the dialog.
    for (CEditEx* edit : {&m_editRangeHz, &m_editRangeV, &m_editCentreHz, &m_editCentreV})
        edit->Init(kKeypadMode, this);
    if (!m_pT2)
        m_pT2 = tsui::AppDriver();
    Refresh();
    return TRUE;
}

void CT2CfgSearchDlg::Refresh()
{
    if (!m_pT2)
        return;
    m_pT2->GetSearchSettings(&m_working);
    m_comboMode.ResetContent();
    m_comboMode.EnableWindow(TRUE);
    for (const auto& m : kModes)
        if (m_pT2->SupportsSearchModes(m.bit))
            m_comboMode.AddItem(CString(CLoadStr(m.name)), static_cast<UINT>(m.bit));
    // With no supported mode the list gets one fixed entry and is disabled. Mode 0 in the working
    // copy then disables the fields, buttons and check box below.
    if (m_comboMode.GetCount() == 0) {
        m_comboMode.AddItem(CString(CLoadStr(25597)), 0);
        m_comboMode.SetCurSel(0);
        m_comboMode.EnableWindow(FALSE);
        m_working.searchMode = 0;
    } else if (m_comboMode.HasData(m_working.searchMode)) {
        m_comboMode.SelectData(m_working.searchMode);
    } else {
        // A stored mode that is not on offer leaves the list unselected but still decides what is
        // enabled.
        m_comboMode.SetCurSel(-1);
    }
    m_strRangeHz = tsui::AngleText(m_working.rangeHorz, 0);
    m_strRangeV = tsui::AngleText(m_working.rangeVert, 0);
    m_strCentreHz = tsui::AngleText(m_working.centerHorz, 1);
    m_strCentreV = tsui::AngleText(m_working.centerVert, 0);
    const int mode = m_working.searchMode;
    // Modes 16 and 256 take ranges and a centre, 32 and 512 ranges alone. In mode 512 the corners
    // button works while the centre fields are disabled.
    const BOOL ranges = OneOf(mode, {16, 32, 256, 512});
    const BOOL centre = OneOf(mode, {16, 256});
    m_editRangeHz.EnableWindow(ranges);
    m_editRangeV.EnableWindow(ranges);
    m_btnCorners.EnableWindow(ranges);
    m_editCentreHz.EnableWindow(centre);
    m_editCentreV.EnableWindow(centre);
    m_btnCentre.EnableWindow(centre);
    if (CWnd* box = GetDlgItem(IDC_AUTO))
        box->EnableWindow(mode != 0);
    m_nAuto = m_working.autoSearch;
    UpdateData(FALSE);
}

void CT2CfgSearchDlg::Write()
{
    if (m_pT2)
        m_pT2->SetSearchSettings(m_working);
}

void CT2CfgSearchDlg::OnModeChanged()
{
    m_working.searchMode = m_comboMode.GetSelData();
    Write();
    Refresh();
}

void CT2CfgSearchDlg::OnAutoClicked()
{
    UpdateData(TRUE);
    // Reduces the check box state to 0 or 1 before it is stored.
    m_working.autoSearch = m_nAuto ? 1 : 0;
    Write();
    Refresh();
}

// Shared by the four angle fields; id and field must name the same quantity. The value starts as
// the current one and is stored only if the entry reads as an angle. Callers run UpdateData first
// so that the typed text is in the members before Refresh.
void CT2CfgSearchDlg::FieldLeft(int id, double CSearchSettings::*field)
{
    double value = m_working.*field;
    if (tsui::ReadAngleField(*this, id, &value)) {
        m_working.*field = value;
        Write();
    }
    // A refused field keeps its entry (the data exchange leaves it).
    Refresh();
}

void CT2CfgSearchDlg::OnKillFocusRangeHz()
{
    UpdateData(TRUE);
    FieldLeft(IDC_RANGE_HZ, &CSearchSettings::rangeHorz);
}

void CT2CfgSearchDlg::OnKillFocusRangeV()
{
    UpdateData(TRUE);
    FieldLeft(IDC_RANGE_V, &CSearchSettings::rangeVert);
}

void CT2CfgSearchDlg::OnKillFocusCentreHz()
{
    UpdateData(TRUE);
    FieldLeft(IDC_CENTRE_HZ, &CSearchSettings::centerHorz);
}

void CT2CfgSearchDlg::OnKillFocusCentreV()
{
    UpdateData(TRUE);
    FieldLeft(IDC_CENTRE_V, &CSearchSettings::centerVert);
}

void CT2CfgSearchDlg::OnMeasureCentre()
{
    CPrompt prompt{CString(CLoadStr(kTitlePrompt))};
    if (prompt.AskOkCancel(CString(CLoadStr(25606))) == IDOK && m_pT2) {
        Shot shot;
        if (m_pT2->Measure(&shot, 2, nullptr, nullptr) == 1) {
            // A measured centre moves the window and keeps its ranges.
            m_working.centerHorz = shot.hz;
            m_working.centerVert = shot.zenith;
            Write();
        } else {
            CPrompt failed{CString(CLoadStr(kTitlePrompt))};
            failed.ShowMessage(CString(CLoadStr(25602)));
        }
    }
    Refresh();
}

// The working copy is changed only once both shots have succeeded, so a failed or abandoned second
// shot leaves the window as it was. A failure of either shot ends in the same message.
void CT2CfgSearchDlg::OnMeasureCorners()
{
    CPrompt prompt{CString(CLoadStr(kTitlePrompt))};
    if (prompt.AskOkCancel(CString(CLoadStr(25598))) == IDOK && m_pT2) {
        Shot first, second;
        bool measured = m_pT2->Measure(&first, 2, nullptr, nullptr) == 1;
        if (measured) {
            CPrompt next{CString(CLoadStr(kTitlePrompt))};
            if (next.AskOkCancel(CString(CLoadStr(25600))) == IDOK) {
                measured = m_pT2->Measure(&second, 2, nullptr, nullptr) == 1;
                if (measured) {
                    // The first shot is passed as h1, so it has to be the corner at the upper end
                    // of the horizontal angle.
                    WindowFromCorners(first.hz, first.zenith, second.hz, second.zenith, &m_working);
                    Write();
                }
            } else {
                // Declining the second shot is no failure, so this leaves before the failure
                // message.
                Refresh();
                return;
            }
        }
        if (!measured) {
            CPrompt failed{CString(CLoadStr(kTitlePrompt))};
            failed.ShowMessage(CString(CLoadStr(25602)));
        }
    }
    Refresh();
}
