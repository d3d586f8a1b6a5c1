#include "app/gnssui/PageGPSCfgTol.h"

#include "app/gnss/G2.h"
#include "framework/DDX.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgTol, CPageGPSCfg)

namespace {

constexpr UINT kTitle = 26516;
// The solution types a set may require, weakest first; receiver services
// where the model reports them.
const UINT kSolutions[] = {8, 32, 64, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072, 262144};

}  // namespace

CPageGPSCfgTol::CPageGPSCfgTol(int set, CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"Tolerance_Modes.htm", 5, config, parent), m_set(set >= 0 && set < 3 ? set : 0)
{
}

void CPageGPSCfgTol::DoDataExchange(CDataExchange* pDX)
{
    CPageGPSCfg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SOLUTION, m_solution);
}

void CPageGPSCfgTol::Refresh()
{
    const structToleranceG2& t = Set();
    const structModelG2& model = GetConfig()->GetModel();
    SetText(IDC_NAME, t.Description);
    CheckDlgButton(IDC_REALTIME, t.RealTime == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_POSTPROCESS, t.PostProcess == 1 ? BST_CHECKED : BST_UNCHECKED);
    SetNumber(IDC_OBSERVATIONS, L"%.0f", t.Observations);
    SetNumber(IDC_SATELLITES, L"%.0f", t.SVComputed);
    SetNumber(IDC_ELEVATION, L"%.0f", t.SVElevation);
    SetNumber(IDC_PDOP, L"%.1f", t.PDOP);
    SetDistance(IDC_STDDEV_HORZ, t.StdDevHorz);
    SetDistance(IDC_STDDEV_VERT, t.StdDevVert);
    SetNumber(IDC_AGE, L"%.1f", t.CorrectionAge);
    std::vector<std::pair<CString, int>> solutions;
    for (UINT type : kSolutions)
        if (type == 8 || (model.solutionTypes & type))
            solutions.emplace_back(G2::SolutionTypeText(model, type, 0), static_cast<int>(type));
    Fill(m_solution, solutions, t.Solution);
}

void CPageGPSCfgTol::Commit(int id)
{
    structToleranceG2& t = Set();
    switch (id) {
    case IDC_NAME:
        t.Description = Text(id);
        break;
    case IDC_REALTIME:
        t.RealTime = IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
        break;
    case IDC_POSTPROCESS:
        t.PostProcess = IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
        break;
    case IDC_OBSERVATIONS:
        t.Observations = static_cast<int>(Number(id));
        break;
    case IDC_SATELLITES:
        t.SVComputed = static_cast<int>(Number(id));
        break;
    case IDC_ELEVATION:
        t.SVElevation = static_cast<int>(Number(id));
        break;
    case IDC_PDOP:
        t.PDOP = Number(id);
        break;
    case IDC_STDDEV_HORZ:
        t.StdDevHorz = Distance(id);
        break;
    case IDC_STDDEV_VERT:
        t.StdDevVert = Distance(id);
        break;
    case IDC_AGE:
        t.CorrectionAge = Number(id);
        break;
    case IDC_SOLUTION:
        if (m_solution.GetSelData() != -1)
            t.Solution = m_solution.GetSelData();
        break;
    default:
        break;
    }
}
