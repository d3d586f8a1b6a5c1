/*
 * Works on two port records, m_ports, that mirror what the driver holds. A change handler alters a
 * record, Store writes both to the driver and disconnects, and FillControls reads them back and
 * rebuilds the lists. An edit that is not stored before FillControls runs is therefore lost.
 * Selecting a make or model also lets the driver propose a port, which KeepChosenPort weighs
 * against the one in use. OnOK connects or disconnects, depending on the link state it finds.
 */
#include "app/tsui/T2CfgMakeDlg.h"

#include <initializer_list>

#include "app/core/BTDevice.h"
#include "app/core/BTDeviceListDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/setup/ProfileT2.h"
#include "app/tsui/InstDialogSupport.h"
#include "app/totalstation/SerialPortChoice.h"
#include "app/tsui/T2CfgRadioDlg.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kLaserMeterType = 256;
constexpr UINT kLaserMake = 0x20000000;

// Returns null when the application or its settings are missing, so callers test the result before
// using it.
CBTDeviceCollection* Devices()
{
    CKestrovaApp* app = tsui::App();
    CSettingsXML* settings = app ? app->GetSettingsXML() : nullptr;
    return settings ? settings->GetBTDevices() : nullptr;
}

int HandheldType()
{
    CSurveyUtility* u = tsui::Utility();
    return u ? u->GetHandheldType() : 0;
}

bool PackEnablePresent()
{
    // The handheld's radio power-up program; there is none on this platform,
    // so its radio entry is never offered.
    CSurveyUtility* u = tsui::Utility();
    return u && (u->FindFile(L"/SystemCF/PackEnable/PackEnable.exe") ||
                 u->FindFile(L"/SystemCF/Utilities/PackEnable.exe"));
}

constexpr UINT kTextLocalLink = 36944;
constexpr UINT kTextPortUnusable = 37180;
// The 3D laser device is reached through a link of its own, never a port of
// the list.
constexpr UINT kModelRanvex3D = 0x20000001;

CString PortName(int port)
{
    if (port < 0)
        return L"Bluetooth";
    if (port == kv::ports::kLocalLink)
        return CString(CLoadStr(kTextLocalLink));
    return kv::ports::PortCaption(port);
}

}  // namespace

IMPLEMENT_DYNAMIC(CT2CfgMakeDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CT2CfgMakeDlg, CXGDialog)
ON_CBN_SELCHANGE(CT2CfgMakeDlg::IDC_MAKE, OnMakeChanged)
ON_CBN_SELCHANGE(CT2CfgMakeDlg::IDC_MODEL, OnModelChanged)
ON_CBN_SELCHANGE(CT2CfgMakeDlg::IDC_PORT, OnPortChanged)
ON_CBN_SELCHANGE(CT2CfgMakeDlg::IDC_BAUD, OnSerialChanged)
ON_CBN_SELCHANGE(CT2CfgMakeDlg::IDC_PARITY, OnSerialChanged)
ON_CBN_SELCHANGE(CT2CfgMakeDlg::IDC_DATA_BITS, OnSerialChanged)
ON_CBN_SELCHANGE(CT2CfgMakeDlg::IDC_STOP_BITS, OnSerialChanged)
ON_CBN_SELCHANGE(CT2CfgMakeDlg::IDC_DEVICE, OnDeviceChanged)
ON_CBN_SELCHANGE(CT2CfgMakeDlg::IDC_SECOND_PORT, OnSecondPortChanged)
ON_CBN_SELCHANGE(CT2CfgMakeDlg::IDC_SECOND_DEVICE, OnSecondDeviceChanged)
ON_BN_CLICKED(CT2CfgMakeDlg::IDC_SEARCH, OnSearch)
ON_BN_CLICKED(CT2CfgMakeDlg::IDC_SECOND_SEARCH, OnSecondSearch)
ON_BN_CLICKED(IDC_XG_EXTRA, OnRadio)
END_MESSAGE_MAP()

CT2CfgMakeDlg::CT2CfgMakeDlg(CWnd* pParent) : CXGDialog(OrientedTemplate(IDD, IDD_ALT), pParent) {}

// A make is a model code with its low 16 bits clear, so FillControls gets the make of a model by
// masking with 0xFFFF0000: model 0x20001 belongs to make 0x20000.
std::vector<UINT> CT2CfgMakeDlg::MakesFor(UINT instrumentType)
{
    if (instrumentType == kLaserMeterType)
        return {kLaserMake};
    return {0x200000,  0x1000000, 0x10000,   0x20000000, 0x400000,  0x100000,   0x80010000, 0x40000,   0x2000000,
            0x20000,   0x80000,   0x800000,  0x4000000,  0x8000000, 0x10000000, 0x40000000, 0x80000000};
}

void CT2CfgMakeDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MAKE, m_comboMake);
    DDX_Control(pDX, IDC_MODEL, m_comboModel);
    DDX_Control(pDX, IDC_PORT, m_comboPort);
    DDX_Control(pDX, IDC_BAUD, m_comboBaud);
    DDX_Control(pDX, IDC_PARITY, m_comboParity);
    DDX_Control(pDX, IDC_DATA_BITS, m_comboDataBits);
    DDX_Control(pDX, IDC_STOP_BITS, m_comboStopBits);
    DDX_Control(pDX, IDC_DEVICE, m_comboDevice);
    DDX_Control(pDX, IDC_SECOND_PORT, m_comboSecond);
    DDX_Control(pDX, IDC_SECOND_DEVICE, m_comboSecondDevice);
    DDX_Control(pDX, IDC_STATUS, m_status);
}

BOOL CT2CfgMakeDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(25521)));
    SetButtonLayout(4);
    SetExtraButton(CString(CLoadStr(25523)));
    SetCancelButton(CString(CLoadStr(26296)));
    SetHelpFile(L"model_and_communication.htm");
    CXGDialog::OnInitDialog();
    m_btnSearch.SubclassDlgItem(IDC_SEARCH, this);
    m_btnSecondSearch.SubclassDlgItem(IDC_SECOND_SEARCH, this);
    m_btnSearch.Initialize(this, IDC_SEARCH, 0, CString(), 0, 32, 1);
    m_btnSecondSearch.Initialize(this, IDC_SECOND_SEARCH, 0, CString(), 0, 32, 1);
    m_status.SetBold(1);
    // A driver given through SetDriver wins over the application's own; with neither, FillControls
    // returns at once.
    if (!m_pT2)
        m_pT2 = tsui::AppDriver();
    FillControls();
    return TRUE;
}

// Tells whether a port number means a radio on this handheld. Port 3 is a radio on types 6 and 7
// but a plain port on type 5. Port 0 counts on any type once the PS236EXT radio is available.
bool CT2CfgMakeDlg::IsRadioEntry(int port) const
{
    const int type = HandheldType();
    if ((type == 8 && PackEnablePresent() && port == 2) || ((type == 5 || type == 9) && port == 2))
        return true;
    if ((type == 6 || type == 7) && port == 3)
        return true;
    return port == 0 && m_pT2 && m_pT2->GetRadioPS236EXT() && m_pT2->GetRadioPS236EXT()->IsAvailable();
}

// Each entry carries the device's index in the collection, which CopyDevice uses to find it again.
// The record's device is matched by user name: of equal names the last is selected, without a
// match the first, and nothing when the collection is empty. The record itself is not changed
// here.
void CT2CfgMakeDlg::FillDevices(CComboEx& combo, const PortSettings& port)
{
    combo.ResetContent();
    CBTDeviceCollection* devices = Devices();
    int selected = 0;
    for (int i = 0; devices && i < devices->GetCount(); ++i) {
        combo.AddItem(devices->GetAt(i)->GetUserName(), static_cast<UINT>(i));
        if (devices->GetAt(i)->GetUserName() == port.GetBluetoothUserName())
            selected = i;
    }
    combo.SetCurSel(combo.GetCount() ? selected : -1);
}

void CT2CfgMakeDlg::FillControls()
{
    if (!m_pT2)
        return;
    // These reads replace the working copies, which is why handlers store their edit before
    // calling this method.
    m_ports[0] = m_pT2->GetPortSettings(0);
    m_ports[1] = m_pT2->GetPortSettings(1);
    // Shown as they stand now: each number follows the device its record
    // keeps.
    for (PortSettings& port : m_ports)
        port.FollowDevice();
    m_model = m_pT2->GetModelCode();

    CKestrovaApp* app = tsui::App();
    m_comboMake.ResetContent();
    for (UINT make : MakesFor(app ? app->GetInstType() : 2))
        m_comboMake.AddItem(T2::GetMakeName(make), make);
    m_comboMake.SelectData(static_cast<int>(m_model & 0xFFFF0000u));

    m_comboModel.ResetContent();
    const UINT make = m_model & 0xFFFF0000u;
    // The bare make code starts the walk; each result is then passed back in to get the next,
    // until 0xFFFFFFFF ends the list.
    for (UINT code = T2::GetNextModelCode(make); code != 0xFFFFFFFFu; code = T2::GetNextModelCode(code))
        m_comboModel.AddItem(T2::GetModelName(code), code);
    m_comboModel.SelectData(static_cast<int>(m_model));

    const bool connected = m_pT2->IsConnected() != 0;
    m_status.SetTextColor(connected ? RGB(0, 128, 0) : RGB(255, 0, 0));
    m_status.SetWindowText(CString(CLoadStr(connected ? 25541 : 25538)));
    if (connected)
        SetOkButton(CString(CLoadStr(25542)), 2997);
    else
        SetOkButton(CString(CLoadStr(25539)), 2998, 2998);
    UpdateButtons();
    // These are the codes that CT2CfgRadioDlg::GroupOf sorts into groups A, B and C. Keep the two
    // in step: a model missing here cannot open the radio page from this dialog.
    const bool radio = m_model == 0x10001 || m_model == 0x10010 || m_model == 0x10040 || m_model == 0x10080 ||
                       m_model == 0x20001 || m_model == 0x20008 || m_model == 0x80001 || m_model == 0x10000002;
    if (CBtn* extra = GetExtraButton())
        extra->EnableWindow(radio);

    m_comboPort.ResetContent();
    m_comboPort.AddItem(L"Bluetooth", static_cast<UINT>(-1));
    const int type = HandheldType();
    // At most one Radio entry is added, the handheld type being tested before the PS236EXT radio.
    // It goes in ahead of the local link so that the HasData test below sees whether port 0 is
    // taken.
    if (type == 5 || type == 9)
        m_comboPort.AddItem(L"Radio", 2);
    else if (type == 6 || type == 7)
        m_comboPort.AddItem(L"Radio", 3);
    else if (type == 8 && PackEnablePresent())
        m_comboPort.AddItem(L"Radio", 2);
    else if (m_pT2->GetRadioPS236EXT() && m_pT2->GetRadioPS236EXT()->IsAvailable())
        m_comboPort.AddItem(L"Radio", 0);
    // Port 0 not taken by a radio is the local link to the instrument the
    // program runs on.
    if (!m_comboPort.HasData(kv::ports::kLocalLink))
        m_comboPort.AddItem(CString(CLoadStr(kTextLocalLink)), kv::ports::kLocalLink);
    for (const auto& [caption, port] : kv::ports::SerialPortEntries(&m_comboPort))
        m_comboPort.AddItem(caption, static_cast<UINT>(port));
    // The profile's device is not plugged in: no port stands for it.
    if (m_ports[0].IsDeviceAbsent())
        m_comboPort.SetCurSel(-1);
    else if (m_comboPort.HasData(m_ports[0].m_port))
        m_comboPort.SelectData(m_ports[0].m_port);
    else
        m_comboPort.SetCurSel(-1);

    // The port decides the layout: Bluetooth shows the device list and search button, a plain
    // serial port shows the line settings, and a radio or the local link shows neither. Port 2 on
    // handheld type 9 is a radio, so its line fields are hidden and disabled.
    const bool bluetooth = m_ports[0].m_port < 0;
    const bool radioEntry = !bluetooth && IsRadioEntry(m_ports[0].m_port);
    // The local link has no line settings either.
    const bool localLink = m_ports[0].m_port == kv::ports::kLocalLink && !radioEntry;
    // The element type is spelled out because the list mixes enumerators with plain integers, from
    // which no single type can be deduced.
    for (int id : std::initializer_list<int>{IDC_BAUD, IDC_PARITY, IDC_DATA_BITS, IDC_STOP_BITS, 2976, 1178, 2970, 2971}) {
        GetDlgItem(id)->ShowWindow(!bluetooth && !radioEntry && !localLink ? SW_SHOW : SW_HIDE);
        GetDlgItem(id)->EnableWindow(!radioEntry);
    }
    for (int id : std::initializer_list<int>{IDC_DEVICE, IDC_SEARCH, 2974})
        GetDlgItem(id)->ShowWindow(bluetooth ? SW_SHOW : SW_HIDE);
    if (bluetooth)
        FillDevices(m_comboDevice, m_ports[0]);

    m_comboBaud.ResetContent();
    for (UINT baud : {1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 115200u}) {
        CString text;
        text.Format(L"%u", baud);
        m_comboBaud.AddItem(text, baud);
    }
    m_comboBaud.SelectData(static_cast<int>(m_ports[0].m_baud));
    m_comboParity.ResetContent();
    for (UINT parity = 0; parity < 3; ++parity)
        m_comboParity.AddItem(CString(CLoadStr(25535 + parity)), parity);
    m_comboParity.SelectData(m_ports[0].m_parity);
    m_comboDataBits.ResetContent();
    m_comboDataBits.AddItem(L"7", 7);
    m_comboDataBits.AddItem(L"8", 8);
    m_comboDataBits.SelectData(m_ports[0].m_dataBits);
    m_comboStopBits.ResetContent();
    m_comboStopBits.AddItem(L"1", 1);
    m_comboStopBits.AddItem(L"2", 2);
    m_comboStopBits.SelectData(m_ports[0].m_stopBits);

    // In the second list 0 means None, whereas in the first it is the local link or a radio. For
    // other models the second list is hidden and not refilled.
    const bool second = m_model == kSecondPortModel;
    m_comboSecond.ShowWindow(second ? SW_SHOW : SW_HIDE);
    GetDlgItem(2911)->ShowWindow(second ? SW_SHOW : SW_HIDE);
    const bool secondBluetooth = second && m_ports[1].m_port < 0;
    for (int id : std::initializer_list<int>{IDC_SECOND_DEVICE, IDC_SECOND_SEARCH, 2972})
        GetDlgItem(id)->ShowWindow(secondBluetooth ? SW_SHOW : SW_HIDE);
    if (second) {
        m_comboSecond.ResetContent();
        m_comboSecond.AddItem(L"None", 0);
        m_comboSecond.AddItem(L"Bluetooth", static_cast<UINT>(-1));
        for (const auto& [caption, port] : kv::ports::SerialPortEntries(&m_comboSecond))
            m_comboSecond.AddItem(caption, static_cast<UINT>(port));
        if (m_ports[1].IsDeviceAbsent())
            m_comboSecond.SetCurSel(-1);
        else if (m_comboSecond.HasData(m_ports[1].m_port))
            m_comboSecond.SelectData(m_ports[1].m_port);
        else
            m_comboSecond.SetCurSel(-1);
        if (secondBluetooth)
            FillDevices(m_comboSecondDevice, m_ports[1]);
    }
}

// Writes both records even if one changed, then drops the link so that the next connection starts
// from the new settings.
void CT2CfgMakeDlg::Store()
{
    if (!m_pT2)
        return;
    m_pT2->SetPortSettings(m_ports[0], 0);
    m_pT2->SetPortSettings(m_ports[1], 1);
    m_pT2->Disconnect(1);
}

// Moves to the first model of the chosen make. FillControls must come before OnModelChanged, which
// reads its model from the refilled list and repeats the model step, clearing the second port as
// well. If the make has no model, the driver's current one is shown again.
void CT2CfgMakeDlg::OnMakeChanged()
{
    if (!m_pT2 || m_comboMake.GetCurSel() < 0)
        return;
    // Taken before SelectModel, because selecting a model can put the model's own port in the
    // driver's record.
    const PortSettings chosen = m_pT2->GetPortSettings(0);
    const UINT first = T2::GetNextModelCode(static_cast<UINT>(m_comboMake.GetSelData()));
    if (first != 0xFFFFFFFFu && m_pT2->SelectModel(first, 1)) {
        m_ports[0] = m_pT2->GetPortSettings(0);
        KeepChosenPort(chosen, first);
        m_pT2->SetPortSettings(m_ports[0], 0);
    }
    m_pT2->Disconnect(1);
    FillControls();
    OnModelChanged();
}

void CT2CfgMakeDlg::OnModelChanged()
{
    if (!m_pT2 || m_comboModel.GetCurSel() < 0)
        return;
    const PortSettings chosen = m_pT2->GetPortSettings(0);
    const UINT model = static_cast<UINT>(m_comboModel.GetSelData());
    m_pT2->SelectModel(model, 1);
    m_ports[0] = m_pT2->GetPortSettings(0);
    m_ports[1] = m_pT2->GetPortSettings(1);
    // 0 is None in the second list, so a model change drops a second port chosen earlier.
    m_ports[1].m_port = 0;
    KeepChosenPort(chosen, model);
    Store();
    FillControls();
}

// On entry m_ports[0] holds the new model's proposal. The HasData test needs the port list as it
// was before the change, so callers run this ahead of FillControls. If port 5 at 9600 was in use
// and the model proposes port 1 at 19200, the result is port 5 at 19200; fields other than the
// line settings come from the earlier record.
void CT2CfgMakeDlg::KeepChosenPort(const PortSettings& chosen, UINT model)
{
    PortSettings& port = m_ports[0];
    // Only a port the surveyor picked from the list is theirs to keep.
    if (chosen.m_port == port.m_port || !m_comboPort.HasData(chosen.m_port))
        return;
    if (model != kModelRanvex3D) {
        const PortSettings proposed = port;
        port = chosen;
        port.m_baud = proposed.m_baud;
        port.m_dataBits = proposed.m_dataBits;
        port.m_stopBits = proposed.m_stopBits;
        port.m_parity = proposed.m_parity;
        return;
    }
    CString text;
    // Format takes variable arguments, so the strings go in as raw pointers; the temporaries live
    // until the call returns.
    text.Format(CString(CLoadStr(kTextPortUnusable)), T2::GetModelName(model).GetString(),
                PortName(chosen.m_port).GetString());
    CPrompt notice(CString(CLoadStr(25521)));
    notice.ShowMessage(text);
}

void CT2CfgMakeDlg::OnPortChanged()
{
    if (!m_pT2 || m_comboPort.GetCurSel() < 0)
        return;
    // This entry opens a device choice and is no port itself. A result of 0 leaves the record
    // alone, and refilling puts the selection back on the stored port.
    if (m_comboPort.GetSelData() == kv::ports::kChooseDevices) {
        // The port that now means the chosen device is the one taken.
        if (const int chosen = kv::ports::ChooseDevices(this))
            m_ports[0].SetPort(chosen);
        Store();
        FillControls();
        return;
    }
    PortSettings& port = m_ports[0];
    port.SetPort(m_comboPort.GetSelData());
    const int type = HandheldType();
    CRadio* radio = m_pT2->GetRadio();
    // Kind 1 applies to each port not caught below, so moving from a radio to an ordinary port
    // resets the radio's kind. The line settings are fixed here because their fields are hidden
    // for radios. Type 9 on port 2 gets 115200 baud, 8 data bits and 1 stop bit, with kind 8 if
    // the CTR16Cap radio is available and 4 if not.
    int kind = 1;
    if (((type == 8 && PackEnablePresent()) && port.m_port == 2) || ((type == 6 || type == 7) && port.m_port == 3)) {
        port.m_baud = 9600;
        port.m_dataBits = 8;
        port.m_stopBits = 1;
        port.m_parity = 0;
        kind = 6;
    } else if (type == 9 && port.m_port == 2) {
        port.m_baud = 115200;
        port.m_dataBits = 8;
        port.m_stopBits = 1;
        port.m_parity = 0;
        kind = m_pT2->GetRadioCTR16Cap() && m_pT2->GetRadioCTR16Cap()->IsAvailable() ? 8 : 4;
    } else if (port.m_port == 0 && m_pT2->GetRadioPS236EXT() && m_pT2->GetRadioPS236EXT()->IsAvailable()) {
        kind = 9;
    }
    if (radio)
        radio->SetConnection(kind);
    Store();
    FillControls();
}

void CT2CfgMakeDlg::OnSerialChanged()
{
    PortSettings& port = m_ports[0];
    if (m_comboBaud.GetCurSel() >= 0)
        port.m_baud = static_cast<DWORD>(m_comboBaud.GetSelData());
    if (m_comboParity.GetCurSel() >= 0)
        port.m_parity = static_cast<BYTE>(m_comboParity.GetSelData());
    if (m_comboDataBits.GetCurSel() >= 0)
        port.m_dataBits = static_cast<BYTE>(m_comboDataBits.GetSelData());
    if (m_comboStopBits.GetCurSel() >= 0)
        port.m_stopBits = static_cast<BYTE>(m_comboStopBits.GetSelData());
    Store();
    FillControls();
}

// The selection's data is an index into the collection. Without a collection or a selection the
// record is given a null device.
void CT2CfgMakeDlg::CopyDevice(CComboEx& combo, PortSettings& port)
{
    CBTDeviceCollection* devices = Devices();
    const CBTDevice* device = devices && combo.GetCurSel() >= 0 ? devices->GetAt(combo.GetSelData()) : nullptr;
    port.SetBluetoothDevice(device, devices);
}

void CT2CfgMakeDlg::OnDeviceChanged()
{
    CopyDevice(m_comboDevice, m_ports[0]);
    Store();
    FillControls();
}

void CT2CfgMakeDlg::OnSecondPortChanged()
{
    if (m_comboSecond.GetCurSel() >= 0 && m_comboSecond.GetSelData() == kv::ports::kChooseDevices) {
        if (const int chosen = kv::ports::ChooseDevices(this))
            m_ports[1].SetPort(chosen);
    } else if (m_comboSecond.GetCurSel() >= 0) {
        m_ports[1].SetPort(m_comboSecond.GetSelData());
    }
    Store();
    FillControls();
}

void CT2CfgMakeDlg::OnSecondDeviceChanged()
{
    CopyDevice(m_comboSecondDevice, m_ports[1]);
    Store();
    FillControls();
}

// index picks the port record, 0 or 1. The link is dropped before the list opens, so it stays down
// after a cancel too.
void CT2CfgMakeDlg::Search(int index)
{
    if (!m_pT2)
        return;
    m_pT2->Disconnect(1);
    CComboEx& combo = index == 0 ? m_comboDevice : m_comboSecondDevice;
    CBTDeviceListDlg list(this);
    list.SetData(Devices(), combo.GetCurSel() >= 0 ? combo.GetSelData() : -1, m_pT2);
    if (list.DoModal() == 1) {
        CBTDeviceCollection* devices = Devices();
        m_ports[index].SetBluetoothDevice(devices ? devices->GetAt(list.GetSelected()) : nullptr, devices);
        Store();
    }
    FillControls();
    // FillDevices selects by name; this selects the exact index from the dialog, which matters
    // when two devices share a name.
    if (index == 0 && m_comboDevice.HasData(list.GetSelected()))
        m_comboDevice.SelectData(list.GetSelected());
}

void CT2CfgMakeDlg::OnSearch() { Search(0); }

void CT2CfgMakeDlg::OnSecondSearch() { Search(1); }

// The radio page can change the first port and drop the link, so everything is read again when it
// closes.
void CT2CfgMakeDlg::OnRadio()
{
    CT2CfgRadioDlg radio(this);
    radio.SetDriver(m_pT2);
    radio.DoModal();
    FillControls();
}

void CT2CfgMakeDlg::OnOK()
{
    if (!m_pT2)
        return;
    // A device list is visible only while its port is Bluetooth; a hidden one may hold an outdated
    // selection that must not reach the record. A device that FillDevices preselected becomes the
    // stored one here.
    if (m_comboDevice.IsWindowVisible())
        CopyDevice(m_comboDevice, m_ports[0]);
    if (m_comboSecondDevice.IsWindowVisible())
        CopyDevice(m_comboSecondDevice, m_ports[1]);
    // Store is not used, because its Disconnect would run before IsConnected is asked, and a press
    // meant to disconnect would connect again.
    m_pT2->SetPortSettings(m_ports[0], 0);
    m_pT2->SetPortSettings(m_ports[1], 1);
    if (m_pT2->IsConnected()) {
        m_pT2->Disconnect(1);
    } else {
        m_pT2->Disconnect(1);
        m_pT2->SelectModel(m_model, 0);
        if (m_pT2->Connect(nullptr) == 1) {
            // OnCancel merely closes the page here; the settings are already with the driver and
            // stay there.
            CXGDialog::OnCancel();
            return;
        }
    }
    FillControls();
}

// Enter moves to the next control instead of pressing the default button, so finishing a field
// does not start or drop a connection.
BOOL CT2CfgMakeDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        NextDlgCtrl();
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}
