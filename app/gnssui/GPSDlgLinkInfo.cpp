/*
 * Shows a live grid of correction-link, L-band or Zephlar status, chosen by the mode handed to
 * DoModalWithMode before the window opens. A timer drives each refresh: the driver is asked for
 * the data that suits the mode, the manager's shown data is copied, and rows are made from that
 * copy. The first refresh with usable data lays out the grid; later ones only rewrite values by
 * row index, so the set of rows has to stay the same while the dialog is open.
 */
#include "app/gnssui/GPSDlgLinkInfo.h"

#include "app/gnss/G2.h"
#include "app/gnss/G2Internet.h"
#include "app/gnssui/GnssInfoGrid.h"
#include "app/gnssui/GnssUiSupport.h"
#include "ui/CBtn.h"

IMPLEMENT_DYNAMIC(CGPSDlgLinkInfo, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgLinkInfo, CXGDialog)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {
constexpr UINT_PTR kTimer = 1;
}

CGPSDlgLinkInfo::CGPSDlgLinkInfo(CWnd* parent) : CXGDialog(IDD, parent), m_g2(gnssui::Manager()) {}

INT_PTR CGPSDlgLinkInfo::DoModalWithMode(int mode)
{
    // The mode must be stored before DoModal, because OnInitDialog picks the title and help page
    // from it.
    m_mode = mode;
    return DoModal();
}

BOOL CGPSDlgLinkInfo::OnInitDialog()
{
    switch (m_mode) {
    case 32:
        SetTitle(L"OmniSTAR Status");
        SetHelpFile(L"GPS_Correction_Information.htm");
        break;
    case 512:
        SetTitle(gnssui::CLoadText(26486));
        SetHelpFile(L"GPS_Correction_Information.htm");
        break;
    case 2048:
        SetTitle(gnssui::CLoadText(35567));
        SetHelpFile(L"GPS_HelTraZephlarStatus.htm");
        break;
    default:
        SetTitle(gnssui::CLoadText(26732));
        SetHelpFile(L"GPS_Correction_Information.htm");
        break;
    }
    SetButtonLayout(5);
    SetOkButton(GetDefaultText1(), 594);
    m_bLayoutDirty = 1;
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    // The first tick comes after a quarter of a second so the grid fills soon; OnTimer then slows
    // the pace to one second.
    SetTimer(kTimer, 250, nullptr);
    return TRUE;
}

void CGPSDlgLinkInfo::UpdateGrid()
{
    // A driver that went while the dialog was open leaves the rows as they
    // are.
    G2Base* driver = m_g2 ? m_g2->GetDriver() : nullptr;
    if (!driver)
        return;
    switch (m_mode) {
    case 32:
        driver->QueryLBandStatus();
        break;
    case 2048:
        driver->QueryServiceStatus(6);
        break;
    default:
        driver->QueryReferenceStation();
        break;
    }
    // Until usable data arrives this returns with m_firstFill still 1, so the grid is laid out on
    // a later tick. A link reported as gone still counts as data and is shown.
    if (m_g2->GetShownData(m_data) != 1 || (m_data.valid != 1 && m_data.valid != G2Data::kLinkGone))
        return;
    const CGPSConfig& config = *m_g2->GetConfig();
    std::vector<gnssui::InfoRow> rows;
    if (m_mode == 32 || m_mode == 512)
        rows = gnssui::LBandInfoRows(m_mode, CGPSConfig::GetBrand(config.GetActiveProfile().Model),
                                     config.GetActiveProfile().OmniSTAR.Mode, m_data, gnssui::SurveyFormat());
    else if (m_mode == 2048)
        rows = gnssui::ZephlarInfoRows(m_data, gnssui::SurveyFormat());
    else {
        // The rows are those of the first fill; a mask that changes later
        // does not rebuild them.
        // The caster's own age, while the program's internet link runs.
        G2Internet& internet = driver->GetInternet();
        // Both values are frozen at the first fill because they decide which rows exist. If the
        // internet client stopped later and the flag followed it, rows could shift and values
        // would land beside the wrong labels.
        if (m_firstFill) {
            m_mask = driver->GetLinkInfoItems();
            m_casterLink = internet.IsClientRunning();
        }
        const double casterAge = m_casterLink ? internet.GetDataAge() : gnssui::kNoCasterLink;
        rows = gnssui::LinkInfoRows(m_mask, m_mode, m_data, gnssui::SurveyFormat(), casterAge,
                                    internet.GetReconnectCount());
    }
    if (m_firstFill) {
        gnssui::SetupInfoGrid(m_grid);
        gnssui::AddInfoRows(m_grid, rows);
    }
    // Title rows carry no value and are skipped, but they still use up an index, so r stays equal
    // to the grid row.
    for (size_t r = 0; r < rows.size(); ++r)
        if (!rows[r].title)
            gnssui::SetInfoValue(m_grid, static_cast<int>(r), rows[r].value, 0, 0, rows[r].substitute);
    if (m_firstFill) {
        m_grid.SetColumnWidth(0, gnssui::ScalePx(120));
        m_grid.SetColumnWidth(1, gnssui::ScalePx(5));
        m_grid.ExpandLastColumn();
        m_grid.Invalidate();
        m_firstFill = 0;
    }
}

void CGPSDlgLinkInfo::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimer) {
        UpdateGrid();
        CXGDialog::OnTimer(nIDEvent);
        // Setting a timer with the same id replaces the running one, which turns the initial 250
        // ms into 1000 ms.
        SetTimer(kTimer, 1000, nullptr);
        return;
    }
    CXGDialog::OnTimer(nIDEvent);
}

void CGPSDlgLinkInfo::OnOK()
{
    KillTimer(kTimer);
    CXGDialog::OnOK();
}

void CGPSDlgLinkInfo::OnPaint()
{
    if (m_bLayoutDirty && GetHeader()) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        gnssui::PlaceInfoGrid(m_grid, free, 1);
    }
    CXGDialog::OnPaint();
}
