/*
 * Asks the receiver for its details, pauses for the answer, and then copies the snapshot into a
 * two-column grid. The first successful fill adds the rows; later calls of UpdateGrid only rewrite
 * the values by row number.
 */
#include "app/gnssui/GPSDlgInfo.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "core/timeapi.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GnssUiSupport.h"
#include "app/gnssui/GnssInfoGrid.h"
#include "ui/CHiDpi.h"
#include "ui/CBtn.h"

IMPLEMENT_DYNAMIC(CGPSDlgInfo, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgInfo, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

using gnssui::Manager;

CGPSDlgInfo::CGPSDlgInfo(CWnd* parent) : CXGDialog(IDD, parent) {}

BOOL CGPSDlgInfo::OnInitDialog()
{
    SetTitle(gnssui::CLoadText(26706));
    SetHelpFile(L"GPS_Sensor_Information.htm");
    SetButtonLayout(5);
    SetOkButton(GetDefaultText1(), 594, 628);
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    gnssui::SetupInfoGrid(m_grid);
    m_grid.SetColumnWidth(0, gnssui::ScalePx(120));
    m_grid.SetColumnWidth(1, gnssui::ScalePx(5));
    UpdateGrid();
    return TRUE;
}

void CGPSDlgInfo::UpdateGrid()
{
    G2* g2 = Manager();
    G2Base* driver = g2 ? g2->GetDriver() : nullptr;
    // Without a receiver there is nothing to ask and the grid stays empty.
    if (!driver)
        return;
    {
        // The scope ends the wait cursor before the grid is filled. The pause blocks this thread,
        // and a wait of 0 skips it.
        gnssui::WaitCursor wait;
        driver->QueryReceiverInfo();
        if (m_answerWait)
            ::Sleep(m_answerWait);
    }
    // Leaving here keeps m_firstFill set, so the next call that does get data still adds the rows.
    if (g2->GetData(m_data) != 1 || m_data.valid != 1)
        return;
    const std::vector<gnssui::InfoRow> rows =
        gnssui::ReceiverInfoRows(g2->GetConfig()->GetModel(), m_data.hardware);
    if (m_firstFill)
        gnssui::AddInfoRows(m_grid, rows);
    for (size_t r = 0; r < rows.size(); ++r)
        gnssui::SetInfoValue(m_grid, static_cast<int>(r), rows[r].value, 0, 0, 0);
    // The values take the room the labels leave: a bar shows only for a
    // value wider than the screen has.
    m_grid.AutoSizeColumns();
    // Autosizing may have narrowed the label column, so its minimum of 120 scaled pixels is
    // restored before the last column takes the remaining width.
    m_grid.SetColumnWidth(0, std::max(m_grid.GetColumnWidth(0), gnssui::ScalePx(120)));
    m_grid.ExpandLastColumn();
    if (m_firstFill)
        m_grid.Invalidate();
    m_firstFill = 0;
}

void CGPSDlgInfo::OnPaint()
{
    if (m_bLayoutDirty && GetHeader()) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        gnssui::PlaceInfoGrid(m_grid, free, 1);
    }
    CXGDialog::OnPaint();
}
