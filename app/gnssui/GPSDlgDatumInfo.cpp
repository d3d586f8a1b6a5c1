/*
 * Shows the receiver's position in a grid whose labels are laid down once and whose values are
 * then rewritten on a timer. Opening the dialog builds the rows from an empty snapshot and starts
 * the timer; each tick gathers a fresh snapshot, converts the position to the project's grid and
 * units, and writes the results by row number. Both passes go through DatumInfoRows, so the rows
 * it returns must keep the same order and count for a value to land beside its label.
 */
#include "app/gnssui/GPSDlgDatumInfo.h"

#include "app/coordsys/LTParamDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GnssInfoGrid.h"
#include "app/gnssui/GnssUiSupport.h"
#include "ui/CBtn.h"

IMPLEMENT_DYNAMIC(CGPSDlgDatumInfo, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgDatumInfo, CXGDialog)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {
constexpr UINT_PTR kTimer = 1;
}

CGPSDlgDatumInfo::CGPSDlgDatumInfo(CWnd* parent) : CXGDialog(IDD, parent) {}

BOOL CGPSDlgDatumInfo::OnInitDialog()
{
    SetTitle(gnssui::CLoadText(26678));
    SetHelpFile(L"GPS_Position_Information.htm");
    SetButtonLayout(5);
    SetOkButton(GetDefaultText1(), 594, 628);
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    gnssui::SetupInfoGrid(m_grid);
    // The labels; the coordinate names follow the project's order.
    G2Data empty;
    // The input only points at the empty snapshot, which therefore has to outlive the
    // DatumInfoRows call below.
    gnssui::DatumInput in;
    in.data = &empty;
    if (auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp()))
        if (CSurveyUtility* su = app->GetSurveyUtility())
            for (int i = 0; i < 3; ++i)
                su->GetUnitName(in.fieldNames[i], i, 1, 0, -1);
    std::vector<gnssui::InfoRow> rows = gnssui::DatumInfoRows(in, gnssui::ValueFormat());
    gnssui::AddInfoRows(m_grid, rows);
    m_grid.AutoSizeColumns();
    UpdateGrid();
    SetTimer(kTimer, 1000, nullptr);
    return TRUE;
}

void CGPSDlgDatumInfo::UpdateGrid()
{
    G2* g2 = gnssui::Manager();
    G2Data data;
    // Without a snapshot the cells keep the values of the last successful pass.
    if (!g2 || g2->GetShownData(data) != 1)
        return;
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    CLTParamDlg* lt = app ? app->GetLTParamDlg() : nullptr;
    gnssui::DatumInput in;
    in.data = &data;
    in.modelCode = g2->GetConfig()->GetActiveProfile().Model;
    in.antennaHeight = g2->GetConfig()->GetAntennaHeight(0);
    in.solutionText = g2->GetSolutionTypeText(data.position.solutionType, 1);
    // For solution type 2 the conversion is skipped and the three coordinate values stay empty.
    if (data.position.solutionType != 2) {
        const G2DataPosGeod& p = data.position.position;
        double n = 0, e = 0, z = 0;
        in.gridResult = g2->GetGPSPosition()->GeodeticToGrid(p.latitude, p.longitude, p.height, &n, &e, &z);
        if (in.gridResult != 4 && su) {
            // Lengths are converted from metres first, so TransformPoint works on converted
            // values; it takes east before north, unlike the calls around it.
            n = su->ConvertLength(n, UNIT_METRE, 0);
            e = su->ConvertLength(e, UNIT_METRE, 0);
            z = su->ConvertLength(z, UNIT_METRE, 0);
            if (lt)
                lt->TransformPoint(&e, &n, &z);
            // FormatCoordField gets an index and no value, so the coordinates have to be set
            // before the loop.
            su->SetCoordValues(n, e, z);
            for (int i = 0; i < 3; ++i)
                su->FormatCoordField(in.fieldValues[i], i, 0, 0, -1);
        }
    }
    // Transformation parameters, when present, take the place of the coordinate system's name.
    if (lt && lt->HasParameters() == 1)
        in.coordSystem = gnssui::CLoadText(26693);
    else if (app)
        app->GetCoordSysName(in.coordSystem);
    if (app)
        in.geoid = app->GetGeoidName();
    const std::vector<gnssui::InfoRow> rows = gnssui::DatumInfoRows(in, gnssui::SurveyFormat());
    for (size_t r = 0; r < rows.size(); ++r)
        gnssui::SetInfoValue(m_grid, static_cast<int>(r), rows[r].value, rows[r].red, rows[r].lineBelow, 0);
}

void CGPSDlgDatumInfo::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimer)
        UpdateGrid();
    CXGDialog::OnTimer(nIDEvent);
}

void CGPSDlgDatumInfo::OnPaint()
{
    if (m_bLayoutDirty && GetHeader()) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        gnssui::PlaceInfoGrid(m_grid, free, 1);
    }
    CXGDialog::OnPaint();
}
