/*
 * Edits how the controller reaches the receiver, and connects or disconnects it. Refresh fills the
 * boxes from the profile; Commit takes a changed box back into it, first letting the receiver go
 * where the link depended on the old value. The profile is edited in place, so both a connecting
 * OK and Cancel save it. The configuration's model record has to be brought in line with the
 * profile before the model's ports and baud are read from it.
 */
#include "app/gnssui/PageGPSCfgSen.h"

#include "app/core/BTDevice.h"
#include "app/core/BTDeviceListDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/gnss/G2.h"
#include "app/totalstation/SerialPortChoice.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgSen, CPageGPSCfg)

BEGIN_MESSAGE_MAP(CPageGPSCfgSen, CPageGPSCfg)
ON_BN_CLICKED(CPageGPSCfgSen::IDC_BTSEARCH, OnSearchBluetooth)
END_MESSAGE_MAP()

namespace {

enum : UINT {
    kTitle = 26515,
    kConnected = 41711,
    kNotConnected = 41712,
    kConnect = 41713,
    kDisconnect = 41714,
    kSearchBaud = 41715,
    kParityNone = 27171,
    kParityOdd = 27172,
    kParityEven = 27173,
};
constexpr int kImageDisconnect = 3031;
constexpr int kImageConnect = 3032;
const int kBauds[] = {4800, 9600, 19200, 38400, 57600, 115200};

CString Load(UINT id) { return CString(CLoadStr(id)); }

// Null when the running application is not a CKestrovaApp. Manager and Devices pass that null on,
// so their callers test the result before using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

G2* Manager()
{
    CKestrovaApp* app = App();
    return app ? app->GetG2() : nullptr;
}

}  // namespace

CPageGPSCfgSen::CPageGPSCfgSen(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"gps_model_and_communication.htm", 1, config, parent)
{
}

void CPageGPSCfgSen::DoDataExchange(CDataExchange* pDX)
{
    CPageGPSCfg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BRAND, m_brand);
    DDX_Control(pDX, IDC_MODEL, m_model);
    DDX_Control(pDX, IDC_PORT, m_port);
    DDX_Control(pDX, IDC_COM, m_com);
    DDX_Control(pDX, IDC_BAUD, m_baud);
    DDX_Control(pDX, IDC_PARITY, m_parity);
    DDX_Control(pDX, IDC_DATABITS, m_dataBits);
    DDX_Control(pDX, IDC_STOPBITS, m_stopBits);
    DDX_Control(pDX, IDC_BTDEVICE, m_device);
    DDX_Control(pDX, IDC_STATUS, m_status);
}

BOOL CPageGPSCfgSen::OnInitDialog()
{
    const BOOL result = CPageGPSCfg::OnInitDialog();
    SetCancelButton(GetDefaultText2(), 595, 3153);
    // The status control is attached by DoDataExchange, which runs inside the base's OnInitDialog,
    // so it can be styled only after that call.
    m_status.SetBold(1);
    UpdateButtons();
    return result;
}

CBTDeviceCollection* CPageGPSCfgSen::Devices()
{
    CKestrovaApp* app = App();
    CSettingsXML* store = app ? app->GetSettingsXML() : nullptr;
    return store ? store->GetBTDevices() : nullptr;
}

void CPageGPSCfgSen::Disconnect()
{
    if (G2* g2 = Manager())
        g2->Disconnect(0);
}

// Rebuilds the whole page from the profile, so it can follow any change. It also writes:
// FollowDevice may renumber the profile's port on the way.
void CPageGPSCfgSen::Refresh()
{
    CGPSConfig* config = GetConfig();
    structProfileG2& p = Profile();
    G2* g2 = Manager();
    const bool connected = g2 && g2->IsReceiverActive();

    // 1. Connection state, and OK as its switch.
    if (m_status.m_hWnd) {
        m_status.SetTextColor(connected ? RGB(0, 128, 0) : RGB(255, 0, 0));
        m_status.SetWindowText(Load(connected ? kConnected : kNotConnected));
    }
    // OK offers the opposite of the present state. OnOK makes the same IsReceiverActive test when
    // pressed, and the two must stay alike for the button to do what it says.
    if (connected)
        SetOkButton(Load(kDisconnect), kImageDisconnect, kImageDisconnect);
    else
        SetOkButton(Load(kConnect), kImageConnect, kImageConnect);
    UpdateButtons();

    // 2. Brands with a model for the profile's mode, then the brand's models.
    const UINT modes = static_cast<UINT>(p.Mode);
    std::vector<std::pair<CString, int>> brands;
    for (int i = 0; i < g2models::BrandCount(); ++i) {
        const G2Brand& brand = g2models::Brands()[i];
        if (CGPSConfig::IsBrandAvailable(modes, brand.code))
            brands.emplace_back(brand.name, static_cast<int>(brand.code));
    }
    Fill(m_brand, brands, static_cast<int>(CGPSConfig::GetBrand(p.Model)));
    // Must come before GetModel below: the port names and the automatic baud are taken from this
    // record, not from the profile.
    config->RefreshModelRecord();
    config->FillModelCombo(&m_model, modes, CGPSConfig::GetBrand(p.Model));

    // 3. The receiver's ports the model names.
    const structModelG2& model = config->GetModel();
    // The entry's data is the port's index, not its row. A model with ports 0 and 3 shows two rows
    // carrying 0 and 3, and PortID stores the 0 or the 3.
    std::vector<std::pair<CString, int>> ports;
    for (int i = 0; i < 9; ++i)
        if (CGPSConfig::HasCapability(model.receiverPorts, i))
            ports.emplace_back(model.portLabels[i], i);
    Fill(m_port, ports, p.PortID);
    Show(IDC_PORT_LABEL, !ports.empty());
    Show(IDC_PORT, !ports.empty());

    // 4. The controller's port: Bluetooth or a COM port with its line.
    std::vector<std::pair<CString, int>> coms{{L"Bluetooth", -1}};
    for (const auto& entry : kv::ports::SerialPortEntries(&m_com))
        coms.push_back(entry);
    // The port of the device the profile keeps, whatever its number now; no
    // port at all while that device is not plugged in.
    p.Port.FollowDevice();
    // An absent device selects by a value one below kChooseDevices, meant to match no entry, so
    // the box does not show a port that now belongs to something else.
    Fill(m_com, coms, p.Port.IsDeviceAbsent() ? kv::ports::kChooseDevices - 1 : p.Port.m_port);
    // Read after FollowDevice, which may have changed the port. The value -1 is the Bluetooth
    // entry added above; it swaps the device controls for the line settings.
    const bool bluetooth = p.Port.m_port == -1;
    for (int id : {IDC_BTDEVICE, IDC_BTSEARCH, IDC_BT_LABEL})
        Show(id, bluetooth);
    for (int id : {IDC_BAUD, IDC_PARITY, IDC_DATABITS, IDC_STOPBITS, IDC_BAUD_LABEL, IDC_PARITY_LABEL, IDC_BITS_LABEL})
        Show(id, !bluetooth);

    // 5. Line settings.
    std::vector<std::pair<CString, int>> bauds{{Load(kSearchBaud), 0}};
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
    Fill(m_parity, {{Load(kParityNone), 0}, {Load(kParityOdd), 1}, {Load(kParityEven), 2}}, p.Port.m_parity);
    Fill(m_dataBits, {{L"7", 7}, {L"8", 8}}, p.Port.m_dataBits);
    Fill(m_stopBits, {{L"1", 1}, {L"2", 2}}, p.Port.m_stopBits);

    // 6. The remembered Bluetooth devices, the profile's one chosen.
    std::vector<std::pair<CString, int>> devices;
    // The profile's device is matched by user name, and the first match wins when two devices
    // share a name. It stays -1 when none matches.
    int chosen = -1;
    if (CBTDeviceCollection* list = Devices())
        for (int i = 0; i < list->GetCount(); ++i)
            if (const CBTDevice* device = list->GetAt(i)) {
                devices.emplace_back(device->GetUserName(), i);
                if (chosen < 0 && device->GetUserName() == p.Port.GetBluetoothUserName())
                    chosen = i;
            }
    Fill(m_device, devices, chosen);
    // With no match the first device is only shown, not written to the profile; TakeDevice writes
    // it when OK is pressed.
    if (m_device.m_hWnd && m_device.GetCurSel() < 0 && m_device.GetCount() > 0)
        m_device.SetCurSel(0);
}

// The receiver is let go while the profile still describes it. The code may be a brand's or a
// model's, so the profile takes its model from the copied record rather than from the argument.
// The antenna choice is reset because it belonged to the former model, and ValidateProfile comes
// last to see all of these changes.
void CPageGPSCfgSen::ChooseModel(UINT code)
{
    CGPSConfig* config = GetConfig();
    Disconnect();
    config->CopyModelRecord(code);
    structProfileG2& p = Profile();
    p.Model = config->GetModel().code;
    p.Antenna.Model = 0;
    p.Antenna.ModelOffset = 0;
    config->ValidateProfile();
}

void CPageGPSCfgSen::Commit(int id)
{
    structProfileG2& p = Profile();
    // Every change but the data bits lets the receiver go: its link was
    // opened with the old settings.
    auto change = [this](int& field, int value) {
        // An unchanged value returns early, so leaving a box without choosing anything new keeps
        // the connection. The int reference cannot bind to the DWORD and BYTE line settings, which
        // repeat the same test and order in their own cases.
        if (field == value)
            return;
        Disconnect();
        field = value;
    };
    switch (id) {
    case IDC_BRAND:
        // A brand alone takes its first model.
        if (m_brand.GetSelData() != -1 && static_cast<UINT>(m_brand.GetSelData()) != CGPSConfig::GetBrand(p.Model))
            ChooseModel(static_cast<UINT>(m_brand.GetSelData()));
        break;
    case IDC_MODEL:
        if (m_model.GetSelData() != -1 && static_cast<UINT>(m_model.GetSelData()) != p.Model)
            ChooseModel(static_cast<UINT>(m_model.GetSelData()));
        break;
    case IDC_PORT:
        if (m_port.GetCurSel() >= 0)
            change(p.PortID, m_port.GetSelData());
        break;
    case IDC_COM: {
        // A port picked means the device it names now.
        auto pick = [&](int port) {
            // The choice is tried on a copy first, because SetPort also settles which device the
            // port means. The same number with another device behind it counts as a change; the
            // same number and device leaves the link alone.
            PortSettings picked = p.Port;
            picked.SetPort(port);
            if (picked.m_port == p.Port.m_port && picked.m_device == p.Port.m_device)
                return;
            Disconnect();
            p.Port.SetPort(port);
        };
        if (m_com.GetCurSel() >= 0 && m_com.GetSelData() == kv::ports::kChooseDevices) {
            // The port that now means the chosen device is the one taken.
            if (const int chosen = kv::ports::ChooseDevices(this))
                pick(chosen);
        } else if (m_com.GetCurSel() >= 0) {
            pick(m_com.GetSelData());
        }
        break;
    }
    case IDC_BAUD:
        if (m_baud.GetCurSel() >= 0 && static_cast<int>(p.Port.m_baud) != m_baud.GetSelData()) {
            Disconnect();
            p.Port.m_baud = static_cast<DWORD>(m_baud.GetSelData());
        }
        break;
    case IDC_PARITY:
        if (m_parity.GetCurSel() >= 0 && p.Port.m_parity != m_parity.GetSelData()) {
            Disconnect();
            p.Port.m_parity = static_cast<BYTE>(m_parity.GetSelData());
        }
        break;
    case IDC_STOPBITS:
        if (m_stopBits.GetCurSel() >= 0 && p.Port.m_stopBits != m_stopBits.GetSelData()) {
            Disconnect();
            p.Port.m_stopBits = static_cast<BYTE>(m_stopBits.GetSelData());
        }
        break;
    case IDC_DATABITS:
        if (m_dataBits.GetCurSel() >= 0)
            p.Port.m_dataBits = static_cast<BYTE>(m_dataBits.GetSelData());
        break;
    case IDC_BTDEVICE:
        if (m_device.GetCurSel() >= 0) {
            CBTDeviceCollection* list = Devices();
            const CBTDevice* device = list ? list->GetAt(m_device.GetSelData()) : nullptr;
            if (device && device->GetUserName() != p.Port.GetBluetoothUserName()) {
                Disconnect();
                p.Port.SetBluetoothDevice(device, list);
            }
        }
        break;
    default:
        break;
    }
}

void CPageGPSCfgSen::OnSearchBluetooth()
{
    // The link is dropped before the search starts and is not restored if the dialog is cancelled.
    Disconnect();
    CBTDeviceCollection* list = Devices();
    if (!list)
        return;
    CKestrovaApp* app = App();
    CBTDeviceListDlg dlg(this);
    dlg.SetData(list, m_device.GetCurSel() >= 0 ? m_device.GetSelData() : 0, app ? app->GetT2() : nullptr);
    if (dlg.DoModal() == IDOK) {
        if (const CBTDevice* device = list->GetAt(dlg.GetSelected()))
            Profile().Port.SetBluetoothDevice(device, list);
    }
    // Runs after a cancelled search too, since the receiver was let go above and the status and OK
    // button have to show it.
    Refresh();
}

void CPageGPSCfgSen::TakeDevice()
{
    CBTDeviceCollection* list = Devices();
    const CBTDevice* device = list && m_device.GetCurSel() >= 0 ? list->GetAt(m_device.GetSelData()) : nullptr;
    Profile().Port.SetBluetoothDevice(device, list);
}

// While connected, OK only disconnects and the page stays open. Otherwise the profile is completed
// and saved before Connect is tried, so the settings survive a failed attempt. Success leaves
// through OnCancel; failure refreshes the page for another try.
void CPageGPSCfgSen::OnOK()
{
    G2* g2 = Manager();
    if (g2 && g2->IsReceiverActive()) {
        Disconnect();
        Refresh();
        return;
    }
    // The box may show a first device that Commit never saw, because Refresh selected it. Taking
    // it here makes the connection use what is on screen.
    TakeDevice();
    CGPSConfig* config = GetConfig();
    config->RefreshModelRecord();
    config->ValidateAndSave();
    if (g2 && g2->Connect() == 1) {
        OnCancel();
        return;
    }
    Refresh();
}

void CPageGPSCfgSen::OnCancel()
{
    // Cancel does not undo: Commit has already changed the profile, and this stores it. OnOK
    // relies on the same path to close after connecting.
    GetConfig()->ValidateAndSave();
    CPageGPSCfg::OnCancel();
}
