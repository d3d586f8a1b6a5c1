#include "app/gnssui/PageGPSCfgSen.h"

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "framework/DDX.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgSen, CPageGPSCfg)

namespace {

constexpr UINT kTitle = 26515;
const int kBauds[] = {4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace

CPageGPSCfgSen::CPageGPSCfgSen(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"gps_configuration_receiver.htm", 1, config, parent)
{
}

void CPageGPSCfgSen::DoDataExchange(CDataExchange* pDX)
{
    CPageGPSCfg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BRAND, m_brand);
    DDX_Control(pDX, IDC_MODEL, m_model);
    DDX_Control(pDX, IDC_PORT, m_port);
    DDX_Control(pDX, IDC_BAUD, m_baud);
}

void CPageGPSCfgSen::Refresh()
{
    CGPSConfig* config = GetConfig();
    structProfileG2& p = Profile();
    const UINT modes = static_cast<UINT>(p.Mode);

    std::vector<std::pair<CString, int>> brands;
    for (int i = 0; i < g2models::BrandCount(); ++i) {
        const G2Brand& brand = g2models::Brands()[i];
        if (CGPSConfig::IsBrandAvailable(modes, brand.code))
            brands.emplace_back(brand.name, static_cast<int>(brand.code));
    }
    Fill(m_brand, brands, static_cast<int>(CGPSConfig::GetBrand(p.Model)));
    config->FillModelCombo(&m_model, modes, CGPSConfig::GetBrand(p.Model));

    const structModelG2& model = config->GetModel();
    std::vector<std::pair<CString, int>> ports;
    for (int i = 0; i < 9; ++i)
        if (CGPSConfig::HasCapability(model.receiverPorts, i))
            ports.emplace_back(model.portLabels[i], i);
    Fill(m_port, ports, p.PortID);
    Show(IDC_PORT_LABEL, !ports.empty());
    Show(IDC_PORT, !ports.empty());

    std::vector<std::pair<CString, int>> bauds;
    if (model.autoBaud) {
        CString text;
        text.Format(L"Auto Set (%d)", model.autoBaud);
        bauds.emplace_back(text, 1);
    }
    for (int rate : kBauds) {
        CString text;
        text.Format(L"%d", rate);
        bauds.emplace_back(text, rate);
    }
    Fill(m_baud, bauds, static_cast<int>(p.Port.m_baud));
}

void CPageGPSCfgSen::ChooseModel(UINT code)
{
    CGPSConfig* config = GetConfig();
    if (auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp()))
        if (G2* g2 = app->GetG2())
            g2->Disconnect(0);
    config->CopyModelRecord(code);
    structProfileG2& p = Profile();
    p.Model = config->GetModel().code;
    p.Antenna.Model = 0;
    p.Antenna.ModelOffset = 0;
    config->ValidateProfile();
}

void CPageGPSCfgSen::Commit(int id)
{
    switch (id) {
    case IDC_BRAND:
        // A brand alone takes its first model.
        if (m_brand.GetSelData() != -1 &&
            static_cast<UINT>(m_brand.GetSelData()) != CGPSConfig::GetBrand(Profile().Model))
            ChooseModel(static_cast<UINT>(m_brand.GetSelData()));
        break;
    case IDC_MODEL:
        if (m_model.GetSelData() != -1 && static_cast<UINT>(m_model.GetSelData()) != Profile().Model)
            ChooseModel(static_cast<UINT>(m_model.GetSelData()));
        break;
    case IDC_PORT:
        if (m_port.GetSelData() != -1)
            Profile().PortID = m_port.GetSelData();
        break;
    case IDC_BAUD:
        if (m_baud.GetSelData() != -1)
            Profile().Port.m_baud = static_cast<DWORD>(m_baud.GetSelData());
        break;
    default:
        break;
    }
}
