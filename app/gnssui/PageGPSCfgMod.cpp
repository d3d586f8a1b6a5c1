#include "app/gnssui/PageGPSCfgMod.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <string>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SettingsXML.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Internet.h"
#include "app/gnssui/GPSDlgCorrectionServers.h"
#include "app/mainframe/Prompt.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgMod, CPageGPSCfg)

namespace {

const UINT g_treeUpdate = ::RegisterWindowMessage(OT_UPDATE_MESSAGE);

enum : UINT {
    kTitle = 15191,
    kModemGroup = 15193,
    kModemType = 15194,
    kOtherModem = 15195,
    kExternalAntenna = 15931,
    kPin = 15196,
    kApn = 15199,
    kLogin = 15197,
    kPassword = 15198,
    kDataPortGroup = 15932,
    kDataPort = 15933,
    kNoDataPort = 15934,
    kConnectionGroup = 15935,
    kNetworkKind = 15209,
    kNetworkKindOff = 15210,
    kNetworkKindOn = 15211,
    kConnectionMode = 15936,
    kAddress = 15214,
    kPort = 15215,
    kDialNumber = 15201,
    kDialRetry = 15202,
    kProtocol = 15203,
    kRate = 15204,
    kElement = 15205,
    kElement0 = 15206,
    kElement1 = 15207,
    kNmea = 15937,
    kNmeaSet = 15938,
    kNmeaNotSet = 15939,
    kUser = 15212,
    kUserPassword = 15213,
    kCasterGroup = 15940,
    kCasterValue = 15941,
    kDescription = 15942,
    kCasterUser = 15306,
    kBaseId = 15162,
    kQuestion = 15945,
    kNetworkHint = 15946,
    kCasterHint = 15947,
    kBadAddress = 15948,
    kBadPort = 15949,
    kBadBaseId = 41717,
    kCredentialsDoNotFit = 15943,
    kUserNameColon = 38191,
};

// Connection modes: value, label, offered to rover or reference.
struct ModeName {
    int value;
    UINT text;
    bool rover;
};
const ModeName kModes[] = {
    {8, 15216, true}, {16, 15216, false}, {4, 15208, true}, {128, 15208, false},
    {32, 15294, true}, {2, 15200, true}, {64, 15151, true},
};

CString Load(UINT id) { return CString(CLoadStr(id)); }

CString PortText(unsigned short port)
{
    CString text;
    if (port)
        text.Format(L"%u", static_cast<unsigned>(port));
    return text;
}

// A stored password as the page shows it: that there is one, never what it
// is (nor its length).
CString Masked(const char* password)
{
    return password && *password ? CString(L"********") : CString();
}

// Profile text fields are the program's 8-bit texts (Windows-1252).
std::string Narrow(const CString& text) { return kv::wstring_to_ansi(static_cast<const wchar_t*>(text)); }

// A chosen server's user name and password as the profile's fields keep
// them, sent to the server as typed; false when either does not fit (a
// server kept before its form refused such texts): the surveyor is told and
// the profile keeps what it had.
bool TakeCredentials(const G2CorrectionServer& server, char (&user)[32], char (&password)[32])
{
    std::string u, p;
    if (!ProfileChars(server.username, sizeof user, &u) || !ProfileChars(server.password, sizeof password, &p)) {
        CPrompt prompt(CXGDialog::GetAppTitle());
        prompt.ShowMessage(CString(CLoadStr(kCredentialsDoNotFit)));
        return false;
    }
    SetChars(user, u.c_str());
    SetChars(password, p.c_str());
    return true;
}

bool ModemDeviceList(UINT code)
{
    return code == 0x100040 || code == 0x100080 || code == 0x100100 || code == 0x80010002;
}

G2Base* Driver()
{
    auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
    G2* g2 = app ? app->GetG2() : nullptr;
    return g2 ? g2->GetDriver() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPageGPSCfgMod, CPageGPSCfg)
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(g_treeUpdate, OnOptionTreeUpdate)
ON_NOTIFY(OT_NOTIFY_ITEMCHANGED, CPageGPSCfgMod::IDC_TREE, OnItemChanged)
ON_NOTIFY(OT_NOTIFY_ITEMCLICKED, CPageGPSCfgMod::IDC_TREE, OnItemClick)
END_MESSAGE_MAP()

CPageGPSCfgMod::CPageGPSCfgMod(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(IDD, kTitle, L"", 2, config, parent)
{
}

std::vector<std::pair<CString, int>> CPageGPSCfgMod::ConnectionModes(const structModelG2& m, const structProfileG2& p)
{
    const bool modem = p.Correction.Mode == 8;
    const UINT offered = modem ? m.internetModes : m.modemLinkModes;
    const bool rover = p.Mode != CGPSConfig::ModeReference;
    std::vector<std::pair<CString, int>> modes;
    for (const ModeName& mode : kModes) {
        if (!modem && mode.value != 8 && mode.value != 16 && mode.value != 4 && mode.value != 128)
            continue;
        // The dial-up, PPP and brand-network modes serve either profile.
        const bool either = mode.value == 2 || mode.value == 32 || mode.value == 64;
        if ((offered & static_cast<UINT>(mode.value)) && (either || mode.rover == rover))
            modes.emplace_back(Load(mode.text), mode.value);
    }
    return modes;
}

int& CPageGPSCfgMod::Mode() const
{
    structProfileG2& p = Profile();
    return p.Correction.Mode == 1024 ? p.Internet.Mode : p.Mobile.Mode;
}

BOOL CPageGPSCfgMod::OnInitDialog()
{
    SetTitle(Load(kTitle));
    SetButtonLayout(2);
    CXGDialog::OnInitDialog();
    SetCancelButton(GetDefaultText1(), 594, 594);
    UpdateButtons();
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(20, 20);
    if (!GetConfig() || !m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, 0, IDC_TREE)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    BuildTree();
    return TRUE;
}

void CPageGPSCfgMod::Refresh() { BuildTree(); }

void CPageGPSCfgMod::Commit(int) {}

void CPageGPSCfgMod::BuildTree()
{
    if (!m_tree.m_hWnd)
        return;
    structProfileG2& p = Profile();
    const structModelG2& m = GetConfig()->GetModel();
    const UINT features = m.modemOptions;
    const UINT brand = CGPSConfig::GetBrand(p.Model);
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    std::fill(std::begin(m_items), std::end(m_items), nullptr);

    auto group = [&](Item which, const CString& label, COptionTreeItem* parent = nullptr) {
        auto* item = new COptionTreeItemStatic;
        item->SetLabelText(label);
        m_tree.InsertItem(item, parent);
        item->CreateStaticItem();
        m_items[which] = item;
        return item;
    };
    auto list = [&](Item which, const CString& label, COptionTreeItem* parent,
                    const std::vector<std::pair<CString, int>>& entries, int value) {
        auto* item = new COptionTreeItemComboBox;
        item->SetLabelText(label);
        m_tree.InsertItem(item, parent);
        item->CreateComboItem();
        for (const auto& [text, data] : entries)
            item->AddString(text, static_cast<DWORD_PTR>(data));
        item->SelectByData(static_cast<DWORD_PTR>(value));
        m_items[which] = item;
        return item;
    };
    auto entry = [&](Item which, const CString& label, COptionTreeItem* parent, const CString& text,
                     DWORD options = 0) {
        auto* item = new COptionTreeItemEdit;
        item->SetLabelText(label);
        m_tree.InsertItem(item, parent);
        item->CreateEditItem(options);
        item->SetWindowText(text);
        m_items[which] = item;
        return item;
    };
    auto shown = [&](Item which, const CString& label, COptionTreeItem* parent, const CString& text) {
        auto* item = group(which, label, parent);
        static_cast<COptionTreeItemStatic*>(item)->SetStaticText(text);
        item->ReadOnly(TRUE);
        return item;
    };

    // Step 2: the receiver's modem.
    if (p.Correction.Mode == 8) {
        COptionTreeItem* modem = group(ModemGroup, Load(kModemGroup));
        if (features & 0x200) {
            if (p.Model == 0x100001 || p.Model == 0x100002) {
                list(ModemType, Load(kModemType), modem,
                     {{L"AirLink CDMA", 50}, {L"Motorola", 51}, {L"MultiTech Bell", 13}, {L"MultiTech Verizon", 12},
                      {L"MultiTech AllTel", 15}, {L"Nokia", 52}, {L"Siemens MC45", 9}, {L"Siemens MC75", 14},
                      {L"Sony Ericsson", 53}},
                     p.Mobile.ModelSubType);
                auto* types = static_cast<COptionTreeItemComboBox*>(m_items[ModemType]);
                if (types->GetCurSel() < 0)
                    types->SetCurSel(0);
            } else if (ModemDeviceList(p.Model)) {
                std::vector<std::pair<CString, int>> devices;
                int selected = -1;
                if (G2Base* driver = Driver()) {
                    G2DataMobileConfig& mobile = driver->GetMobileConfig();
                    for (int i = 0; i < mobile.GetCount(); ++i)
                        if (const G2DataMobileDeviceConfig* d = mobile.GetDevice(i); d && d->present)
                            devices.emplace_back(d->name, i);
                    selected = mobile.GetSelectedDevice();
                }
                list(ModemType, Load(kModemType), modem, devices, selected);
            } else {
                list(ModemType, Load(kModemType), modem, {{Load(kOtherModem), 0}}, 0);
            }
        }
        if (m.option3 == 1) {
            auto* antenna = new COptionTreeItemCheckBox;
            antenna->SetLabelText(Load(kExternalAntenna));
            m_tree.InsertItem(antenna, modem);
            antenna->CreateCheckBoxItem();
            antenna->SetCheck(p.Mobile.AntennaExt ? TRUE : FALSE);
            m_items[ExternalAntenna] = antenna;
        }
        const int type = p.Mobile.ModelSubType;
        if (p.Mobile.Model == 2 && brand == 0x100000) {
            const bool apn = type == 9 || type == 14 || type == 51 || type == 52 || type == 53;
            const bool login = apn || type == 12 || type == 13 || type == 15 || type == 50;
            if (apn)
                entry(Apn, Load(kApn), modem, CString(p.GSM.APN));
            if (login) {
                entry(Login, Load(kLogin), modem, CString(p.GSM.Username));
                entry(Password, Load(kPassword), modem, CString(p.GSM.Password), OT_EDIT_PASSWORD);
            }
        }
        if (p.Mobile.Model == 4) {
            if (features & 0x40)
                list(Band, L"Band", modem, {{L"850/1900 MHz (NA)", 0}, {L"900/1800 MHz (EU)", 1}}, p.GSM.Band);
            if (features & 4)
                entry(Pin, Load(kPin), modem, CString(p.GSM.PIN), OT_EDIT_NUMERICAL);
            if (features & 2)
                entry(Puk, L"PUK Code", modem, CString(p.GSM.PUK), OT_EDIT_NUMERICAL);
            entry(Apn, Load(kApn), modem, CString(p.GSM.APN));
            entry(Login, Load(kLogin), modem, CString(p.GSM.Username));
            entry(Password, Load(kPassword), modem, CString(p.GSM.Password), OT_EDIT_PASSWORD);
        }
    }

    // Step 3: the controller port that feeds the receiver (link 1024).
    if (p.Correction.Mode == 1024 && (m.modemPortChoices & 1)) {
        COptionTreeItem* ports = group(DataPortGroup, Load(kDataPortGroup));
        std::vector<std::pair<CString, int>> entries;
        if (m.modemPortChoices & 2)
            entries.emplace_back(Load(kNoDataPort), 0);
        for (int com = 1; com <= 10; ++com) {
            if (com == p.Port.m_port)
                continue;
            CString name;
            name.Format(L"COM%d", com);
            entries.emplace_back(name, com);
        }
        auto* item = list(DataPort, Load(kDataPort), ports, entries, p.Internet.DataPort);
        if (static_cast<COptionTreeItemComboBox*>(item)->GetCurSel() < 0 && !entries.empty())
            static_cast<COptionTreeItemComboBox*>(item)->SetCurSel(0);
    }

    // Step 4: the connection.
    COptionTreeItem* connection = group(ConnectionGroup, Load(kConnectionGroup));
    list(NetworkKind, Load(kNetworkKind), connection,
         {{Load(kNetworkKindOff), 0}, {Load(kNetworkKindOn), 1}, {L"Orvex", 2}, {L"MAX", 3}, {L"VRS", 4}, {L"FKP", 5}},
         p.Correction.Network);
    {
        const auto modes = ConnectionModes(m, p);
        auto* item = static_cast<COptionTreeItemComboBox*>(list(ConnectionMode, Load(kConnectionMode), connection,
                                                                modes, Mode()));
        // A stored mode the list does not offer gives way to the first.
        if (item->GetCurSel() < 0 && item->GetCount() > 0) {
            item->SetCurSel(0);
            Mode() = static_cast<int>(item->GetSelectedData());
        }
    }
    entry(PppAddress, Load(kAddress), connection, CString(p.PPP.IPAddress));
    entry(PppPort, Load(kPort), connection, PortText(p.PPP.Port));
    if (p.Mode != CGPSConfig::ModeReference)
        entry(DialNumber, Load(kDialNumber), connection, CString(p.Mobile.DialNumber));
    if (features & 0x100)
        list(DialRetry, Load(kDialRetry), connection, {{L"1", 1}, {L"2", 2}, {L"3", 3}, {L"4", 4}, {L"5", 5}},
             p.Mobile.DialRetry);
    if (features & 0x20) {
        if (p.Model == 0x80010001)
            list(Protocol, Load(kProtocol), connection, {{L"Analog", 0}, {L"ISDN v.110", 1}}, p.GSM.Protocol);
        else
            list(Protocol, Load(kProtocol), connection, {{L"Analog", 0}, {L"ISDN v.110", 1}, {L"ISDN v.120", 2}},
                 p.GSM.Protocol);
    }
    if (features & 8) {
        if (p.Model == 0x80010001)
            list(Rate, Load(kRate), connection,
                 {{L"Autobauding", 0}, {L"2400", 5}, {L"4800", 6}, {L"9600", 7}, {L"14400", 17}}, p.GSM.DataRate);
        else
            list(Rate, Load(kRate), connection,
                 {{L"Autobauding", 0}, {L"2400", 5}, {L"4800", 6}, {L"9600", 7}, {L"19200", 8}, {L"38400", 9},
                  {L"48000", 10}, {L"56000", 11}},
                 p.GSM.DataRate);
    }
    if (features & 0x10)
        list(Element, Load(kElement), connection, {{Load(kElement0), 0}, {Load(kElement1), 1}}, p.GSM.Element);

    COptionTreeItem* network = shown(NetworkSettings, L"Network Settings", connection, L"Press to Modify");
    shown(NetworkDescription, L"Description", network, CString(p.Network.Description));
    shown(NetworkAddress, Load(kAddress), network, CString(p.Network.IPAddress));
    shown(NetworkPort, Load(kPort), network, PortText(p.Network.Port));
    shown(NetworkNmea, Load(kNmea), network, Load(p.Network.NMEA ? kNmeaSet : kNmeaNotSet));
    shown(NetworkUser, Load(kUser), network, CString(p.Network.Username));
    shown(NetworkPassword, Load(kUserPassword), network, Masked(p.Network.Password));

    COptionTreeItem* caster = shown(CasterGroup, Load(kCasterGroup), connection, Load(kCasterValue));
    shown(CasterDescription, Load(kDescription), caster, CString(p.NTRIP.Description));
    shown(CasterAddress, Load(kAddress), caster, CString(p.NTRIP.IPAddress));
    shown(CasterPort, Load(kPort), caster, PortText(p.NTRIP.Port));
    shown(CasterUser, Load(kUser), caster, CString(p.NTRIP.Username));
    shown(CasterPassword, Load(kUserPassword), caster, Masked(p.NTRIP.Password));

    entry(NtripAddress, Load(kAddress), connection, CString(p.NTRIP.IPAddress));
    entry(NtripPort, Load(kPort), connection, PortText(p.NTRIP.Port));
    entry(NtripUser, Load(kCasterUser), connection, CString(p.NTRIP.Username));
    entry(NtripPassword, Load(kUserPassword), connection, CString(p.NTRIP.Password), OT_EDIT_PASSWORD);

    entry(BrandAddress, Load(kAddress), connection, CString(p.UlvardNet.IPAddress));
    entry(BrandPort, Load(kPort), connection, PortText(p.UlvardNet.Port));
    entry(BrandBaseId, Load(kBaseId), connection, CString(p.UlvardNet.BaseID));

    UpdateVisibility();
    m_tree.ExpandAllItems();
    m_tree.PostMessage(COptionTree::UpdateMessage(), 0, 0);
}

void CPageGPSCfgMod::UpdateVisibility()
{
    const structProfileG2& p = Profile();
    for (Item which : {NetworkKind, PppAddress, PppPort, DialNumber, DialRetry, Protocol, Rate, Element,
                       NetworkSettings, CasterGroup, NtripAddress, NtripPort, NtripUser, NtripPassword, BrandAddress,
                       BrandPort, BrandBaseId})
        if (m_items[which])
            m_items[which]->SetHidden(TRUE);
    auto show = [this](std::initializer_list<Item> items) {
        for (Item which : items)
            if (m_items[which])
                m_items[which]->SetHidden(FALSE);
    };
    const int mode = Mode();
    const bool kinds = CGPSConfig::GetBrand(p.Model) == 0x100000 || p.Model == 0x80010002;
    if (p.Correction.Mode == 8) {
        switch (mode) {
        case 2:
            show({DialNumber, DialRetry, Protocol, Rate, Element});
            break;
        case 4:
            show({NetworkSettings});
            if (kinds)
                show({NetworkKind});
            break;
        case 8:
            show({CasterGroup});
            if (kinds)
                show({NetworkKind});
            break;
        case 16:
            show({NtripAddress, NtripPort, NtripUser, NtripPassword});
            break;
        case 32:
            show({PppAddress, PppPort});
            break;
        case 64:
            show({BrandAddress, BrandPort, BrandBaseId});
            break;
        default:
            break;
        }
    } else if (p.Correction.Mode == 1024) {
        if (mode == 4)
            show({NetworkSettings});
        else if (mode == 8)
            show({CasterGroup});
        else if (mode == 16)
            show({NtripAddress, NtripPort, NtripUser, NtripPassword});
    }
    if (m_tree.m_hWnd)
        m_tree.UpdateTree();
}

int CPageGPSCfgMod::ReadPort(Item which, unsigned short& port)
{
    auto* edit = dynamic_cast<COptionTreeItemEdit*>(m_items[which]);
    if (!edit)
        return 1;
    // The whole text is the port: "2101,5" is no port 21015, and nothing is
    // dropped to make a number of the rest. An empty entry is no port (0).
    // The stored port has 16 bits: a larger number would wrap into another
    // port. What does not read stays in its row, refused, and the port in
    // force is kept.
    kv::entry::NumberRules rules;
    rules.form.negative = false;
    int value = 0;
    if (!kv::entry::ReadWholeText(edit->GetText(), &value, rules) || value > 65535) {
        m_refusedPort = which;
        return 0;
    }
    port = static_cast<unsigned short>(value);
    return 1;
}

int CPageGPSCfgMod::ReadTree()
{
    structProfileG2& p = Profile();
    auto choice = [this](Item which, int& field) {
        if (auto* list = dynamic_cast<COptionTreeItemComboBox*>(m_items[which]); list && list->GetCurSel() >= 0)
            field = static_cast<int>(list->GetSelectedData());
    };
    auto text = [this](Item which, auto& field) {
        if (auto* edit = dynamic_cast<COptionTreeItemEdit*>(m_items[which]))
            SetChars(field, Narrow(edit->GetText()).c_str());
    };
    choice(ConnectionMode, Mode());
    if (auto* list = dynamic_cast<COptionTreeItemComboBox*>(m_items[ModemType]); list && list->GetCurSel() >= 0) {
        const int value = static_cast<int>(list->GetSelectedData());
        if (ModemDeviceList(p.Model)) {
            if (G2Base* driver = Driver())
                driver->GetMobileConfig().SelectDevice(value);
        } else {
            p.Mobile.ModelSubType = value;
        }
    }
    if (auto* box = dynamic_cast<COptionTreeItemCheckBox*>(m_items[ExternalAntenna]))
        p.Mobile.AntennaExt = box->GetCheck() ? 1 : 0;
    choice(DataPort, p.Internet.DataPort);
    choice(Protocol, p.GSM.Protocol);
    choice(Rate, p.GSM.DataRate);
    choice(Element, p.GSM.Element);
    choice(Band, p.GSM.Band);
    choice(NetworkKind, p.Correction.Network);
    choice(DialRetry, p.Mobile.DialRetry);
    text(Pin, p.GSM.PIN);
    text(Puk, p.GSM.PUK);
    text(Apn, p.GSM.APN);
    text(Login, p.GSM.Username);
    text(Password, p.GSM.Password);
    text(PppAddress, p.PPP.IPAddress);
    text(DialNumber, p.Mobile.DialNumber);
    text(BrandAddress, p.UlvardNet.IPAddress);
    text(BrandBaseId, p.UlvardNet.BaseID);
    m_refusedPort = -1;
    int good = ReadPort(PppPort, p.PPP.Port);
    good &= ReadPort(BrandPort, p.UlvardNet.Port);
    // The caster chosen through its group stays unless its own entries are
    // the ones shown.
    if (m_items[NtripAddress] && !m_items[NtripAddress]->IsHidden()) {
        text(NtripAddress, p.NTRIP.IPAddress);
        good &= ReadPort(NtripPort, p.NTRIP.Port);
        text(NtripUser, p.NTRIP.Username);
        text(NtripPassword, p.NTRIP.Password);
    }
    return good;
}

int CPageGPSCfgMod::Validate(UINT& problem, int& item) const
{
    const structProfileG2& p = Profile();
    const structModelG2& m = GetConfig()->GetModel();
    if (p.Correction.Mode != 8)
        return 1;
    const bool hostNames = (m.modemOptions & 1) != 0;
    auto dotted = [](const char* address) { return !address[0] || G2Internet::IsDottedAddress(address) == 1; };
    const int mode = p.Mobile.Mode;
    item = -1;
    if (mode == 4 && !hostNames && !dotted(p.Network.IPAddress)) {
        problem = kBadAddress;
        item = NetworkAddress;
        return 0;
    }
    if ((mode == 8 || mode == 16) && !hostNames && !dotted(p.NTRIP.IPAddress)) {
        problem = kBadAddress;
        return 0;
    }
    // Basic authentication joins the user name and the password at a
    // colon: one in the name would send its rest as the password.
    if ((mode == 8 || mode == 16) && std::strchr(p.NTRIP.Username, ':')) {
        problem = kUserNameColon;
        item = NtripUser;
        return 0;
    }
    if (mode == 32 && !dotted(p.PPP.IPAddress)) {
        problem = kBadAddress;
        item = PppAddress;
        return 0;
    }
    if (mode == 64 && !(p.UlvardNet.BaseID[0] >= '0' && p.UlvardNet.BaseID[0] <= '9')) {
        problem = kBadBaseId;
        item = BrandBaseId;
        return 0;
    }
    return 1;
}

void CPageGPSCfgMod::Point(int item)
{
    if (item < 0 || item >= ItemCount || !m_items[item])
        return;
    m_tree.EnsureVisible(m_items[item]);
    m_tree.SelectItem(m_items[item]);
    m_tree.SetFocus();
}

void CPageGPSCfgMod::OnCancel()
{
    if (!GetConfig() || !m_tree.m_hWnd) {
        CPageGPSCfg::OnCancel();
        return;
    }
    if (!ReadTree()) {
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(Load(kBadPort));
        Point(m_refusedPort);
        return;
    }
    UINT problem = 0;
    int item = -1;
    if (!Validate(problem, item)) {
        CPrompt prompt(GetAppTitle());
        if (prompt.AskYesNo(Load(problem) + L" " + Load(kQuestion), 1) == 1) {
            Point(item);
            return;
        }
    }
    GetConfig()->ValidateAndSave();
    EndDialog(IDOK);
}

void CPageGPSCfgMod::Rebuild()
{
    if (!ReadTree()) {
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(Load(kBadPort));
    }
    BuildTree();
}

LRESULT CPageGPSCfgMod::OnOptionTreeUpdate(WPARAM, LPARAM)
{
    Rebuild();
    return 0;
}

void CPageGPSCfgMod::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* n = reinterpret_cast<const NMOPTIONTREE*>(pNMHDR);
    if (!n || !n->otiItem)
        return;
    if (n->otiItem == m_items[ConnectionMode]) {
        auto* list = static_cast<COptionTreeItemComboBox*>(n->otiItem);
        if (list->GetCurSel() >= 0)
            Mode() = static_cast<int>(list->GetSelectedData());
        UpdateVisibility();
    } else if (n->otiItem == m_items[ModemType]) {
        // The new modem type has entries of its own: read back, then rebuild.
        PostMessage(g_treeUpdate, 0, 0);
    }
}

void CPageGPSCfgMod::OnItemClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const auto* n = reinterpret_cast<const NMOPTIONTREE*>(pNMHDR);
    if (!n || !n->otiItem)
        return;
    COptionTreeItem* item = n->otiItem;
    structProfileG2& p = Profile();
    auto save = [] {
        auto* app = dynamic_cast<CKestrovaApp*>(KVGetApp());
        if (CSettingsXML* store = app ? app->GetSettingsXML() : nullptr)
            store->Save();
    };
    if (item == m_items[NetworkSettings]) {
        CGPSDlgCorrectionServers chooser(this);
        if (const G2CorrectionServer* s = chooser.SelectServer(G2CorrectionServer::TypeNetwork)) {
            if (TakeCredentials(*s, p.Network.Username, p.Network.Password)) {
                SetChars(p.Network.Description, Narrow(s->description).c_str());
                SetChars(p.Network.IPAddress, Narrow(s->address).c_str());
                p.Network.Port = s->port;
                p.Network.NMEA = s->gga;
                PostMessage(g_treeUpdate, 0, 0);
            }
        }
        save();
    } else if (item == m_items[CasterGroup]) {
        CGPSDlgCorrectionServers chooser(this);
        if (const G2CorrectionServer* s = chooser.SelectServer(G2CorrectionServer::TypeNtrip)) {
            // Another caster's mount points are not this one's.
            const std::string address = Narrow(s->address);
            const bool otherCaster = address != p.NTRIP.IPAddress || s->port != p.NTRIP.Port;
            if (TakeCredentials(*s, p.NTRIP.Username, p.NTRIP.Password)) {
                if (otherCaster)
                    SetChars(p.NTRIP.CasterMountpoint, "");
                SetChars(p.NTRIP.Description, Narrow(s->description).c_str());
                SetChars(p.NTRIP.IPAddress, address.c_str());
                p.NTRIP.Port = s->port;
                PostMessage(g_treeUpdate, 0, 0);
            }
        }
        save();
    } else if (item->GetParent() && (item->GetParent() == m_items[NetworkSettings] ||
                                      item->GetParent() == m_items[CasterGroup])) {
        CPrompt prompt(GetAppTitle());
        prompt.ShowMessage(Load(item->GetParent() == m_items[NetworkSettings] ? kNetworkHint : kCasterHint));
    }
}

void CPageGPSCfgMod::OnPaint()
{
    if (m_bLayoutDirty && GetHeader()) {
        CRect free;
        GetClientRect(&free);
        LayoutFrame(free);
        if (m_tree.m_hWnd)
            m_tree.SetWindowPos(nullptr, free.left + 1, free.top + 1, free.Width() - 2, free.Height() - 3,
                                SWP_NOZORDER | SWP_NOACTIVATE);
        m_bLayoutDirty = 0;
    }
    CPageGPSCfg::OnPaint();
}
