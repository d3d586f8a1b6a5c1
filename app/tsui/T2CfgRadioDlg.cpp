/*
 * Maps four choice buttons to the connection kinds of the driver's radio, with a mapping that
 * depends on the model's group. GroupOf sorts the model code, OnInitDialog captions the buttons
 * for that group, and Refresh marks the one matching the current kind and shows the channel and
 * address lists that apply. A button goes through Choose, which sets the kind, disconnects and
 * refreshes. The lists write straight to the radio and leave the link alone.
 */
#include "app/tsui/T2CfgRadioDlg.h"

#include "app/setup/ProfileT2.h"
#include "app/totalstation/T2.h"
#include "app/tsui/InstDialogSupport.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kModelB = 0x20001;
constexpr UINT kModelHexChannel = 0x20008;
constexpr UINT kModelAddresses = 0x80001;

CString Number(int value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CT2CfgRadioDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CT2CfgRadioDlg, CXGDialog)
ON_BN_CLICKED(CT2CfgRadioDlg::IDC_CHOICE1, OnChoice1)
ON_BN_CLICKED(CT2CfgRadioDlg::IDC_CHOICE2, OnChoice2)
ON_BN_CLICKED(CT2CfgRadioDlg::IDC_CHOICE3, OnChoice3)
ON_BN_CLICKED(CT2CfgRadioDlg::IDC_CHOICE4, OnChoice4)
ON_CBN_SELCHANGE(CT2CfgRadioDlg::IDC_CHANNEL, OnChannelChanged)
ON_CBN_SELCHANGE(CT2CfgRadioDlg::IDC_STATION, OnStationAddressChanged)
ON_CBN_SELCHANGE(CT2CfgRadioDlg::IDC_REMOTE, OnRemoteAddressChanged)
END_MESSAGE_MAP()

CT2CfgRadioDlg::CT2CfgRadioDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

// The result also indexes the rows of captions in OnInitDialog, so the order of the Group
// enumerators and those rows must agree.
CT2CfgRadioDlg::Group CT2CfgRadioDlg::GroupOf(unsigned code)
{
    switch (code) {
    case 0x10001:
    case 0x10010:
    case 0x10040:
    case 0x10080:
    case 0x10000002:
        return GroupA;
    case kModelB:
        return GroupB;
    case kModelHexChannel:
    case kModelAddresses:
        return GroupC;
    default:
        return GroupOther;
    }
}

void CT2CfgRadioDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHANNEL, m_comboChannel);
    DDX_Control(pDX, IDC_STATION, m_comboStation);
    DDX_Control(pDX, IDC_REMOTE, m_comboRemote);
    DDX_Text(pDX, IDC_CHANNEL_LABEL, m_strChannelLabel);
    DDX_Text(pDX, IDC_STATION_LABEL, m_strStationLabel);
    DDX_Text(pDX, IDC_REMOTE_LABEL, m_strRemoteLabel);
}

BOOL CT2CfgRadioDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(25562)));
    SetButtonLayout(5);
    SetOkButton(GetDefaultText1());
    SetHelpFile(L"radio_configuration.htm");
    CXGDialog::OnInitDialog();
    if (!m_pT2)
        m_pT2 = tsui::AppDriver();
    const Group group = m_pT2 ? GroupOf(m_pT2->GetModelCode()) : GroupOther;
    // One row per group, one column per button; 0 hides the button. Group C thus shows two buttons
    // and the group of other models one.
    const UINT captions[4][4] = {
        {25563, 25564, 0, 0},
        {25563, 25565, 25566, 25576},
        {25563, 25564, 0, 0},
        {25563, 0, 0, 0},
    };
    for (int i = 0; i < 4; ++i) {
        // Relies on the four choice ids being consecutive, 2911 to 2914.
        CWnd* button = GetDlgItem(IDC_CHOICE1 + i);
        const UINT caption = captions[group][i];
        button->SetWindowText(caption ? CString(CLoadStr(caption)) : CString());
        button->ShowWindow(caption ? SW_SHOW : SW_HIDE);
    }
    Refresh();
    return TRUE;
}

void CT2CfgRadioDlg::Refresh()
{
    if (!m_pT2)
        return;
    CRadio* radio = m_pT2->GetRadio();
    const UINT code = m_pT2->GetModelCode();
    const Group group = GroupOf(code);
    const int kind = radio ? radio->GetEffectiveConnection(code) : 1;

    // The reverse of the OnChoice handlers, so a change in one needs the same change in the other.
    // In group B kind 6 marks button 3, and OnChoice3 sends kind 6. A kind the group does not know
    // marks no button.
    int marked = 0;  // 1 to 4, 0 none
    switch (group) {
    case GroupA:
        marked = kind == 1 ? 1 : kind == 4 ? 2 : 0;
        break;
    case GroupB:
        marked = kind == 1 ? 1 : kind == 3 ? 2 : kind == 6 ? 3 : kind == 7 ? 4 : 0;
        break;
    case GroupC:
        marked = kind == 1 ? 1 : kind == 2 ? 2 : 0;
        break;
    default:
        marked = 1;
        break;
    }
    for (int i = 0; i < 4; ++i)
        CheckDlgButton(IDC_CHOICE1 + i, marked == i + 1 ? BST_CHECKED : BST_UNCHECKED);

    // Everything optional is hidden first; the branches below show again just what the model and
    // kind need.
    for (int id : {IDC_CHANNEL_LABEL, IDC_STATION_LABEL, IDC_REMOTE_LABEL, IDC_CHANNEL, IDC_STATION, IDC_REMOTE})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    m_comboChannel.ResetContent();
    m_comboStation.ResetContent();
    m_comboRemote.ResetContent();
    const int channel = radio ? radio->GetChannel() : 0;

    // selected is a position in the list, not a channel. A list starting at 1 is therefore given
    // channel - 1: channel 5 of 1 to 12 is position 4. Channel 0 would become -1, which selects
    // nothing. With hex set, channel 10 reads "A".
    auto showChannel = [&](int first, int last, int selected, bool hex) {
        m_strChannelLabel = CString(CLoadStr(25569));
        for (int value = first; value <= last; ++value) {
            CString text;
            text.Format(hex ? L"%X" : L"%d", value);
            m_comboChannel.AddItem(text, static_cast<UINT>(value));
        }
        m_comboChannel.SetCurSel(selected >= 0 && selected < m_comboChannel.GetCount() ? selected : -1);
        GetDlgItem(IDC_CHANNEL_LABEL)->ShowWindow(SW_SHOW);
        m_comboChannel.ShowWindow(SW_SHOW);
    };
    // Tested by code before the group, because this model shares group C with kModelHexChannel but
    // has addresses and another channel range.
    if (code == kModelAddresses) {
        showChannel(1, 12, channel - 1, false);
        m_strStationLabel = CString(CLoadStr(25570));
        m_strRemoteLabel = CString(CLoadStr(25571));
        for (int value = 0; value <= 99; ++value) {
            m_comboStation.AddItem(Number(value), static_cast<UINT>(value));
            m_comboRemote.AddItem(Number(value), static_cast<UINT>(value));
        }
        const int station = radio ? radio->GetStationAddress() : -1;
        const int remote = radio ? radio->GetRemoteAddress() : -1;
        // The list starts at 0, so an address is also its position; one outside 0 to 99 selects
        // nothing.
        m_comboStation.SetCurSel(station >= 0 && station <= 99 ? station : -1);
        m_comboRemote.SetCurSel(remote >= 0 && remote <= 99 ? remote : -1);
        for (int id : {IDC_STATION_LABEL, IDC_REMOTE_LABEL, IDC_STATION, IDC_REMOTE})
            GetDlgItem(id)->ShowWindow(SW_SHOW);
    } else if (group == GroupB) {
        if (kind == 6 || kind == 7)
            showChannel(1, 20, channel - 1, false);
    } else if (code == kModelHexChannel) {
        showChannel(0, 15, channel, true);
    } else if (group == GroupA) {
        showChannel(0, 15, channel, false);
    }
    UpdateData(FALSE);
}

// A negative instrumentPort leaves the port as it is; group A's second choice passes 2 and so
// moves the first port too. The link is dropped after both changes, and Refresh then marks the
// kind the radio reports, not the one asked for.
void CT2CfgRadioDlg::Choose(int kind, int instrumentPort)
{
    if (!m_pT2)
        return;
    if (instrumentPort >= 0) {
        PortSettings port = m_pT2->GetPortSettings(0);
        port.SetPort(instrumentPort);
        m_pT2->SetPortSettings(port, 0);
    }
    if (CRadio* radio = m_pT2->GetRadio())
        radio->SetConnection(kind);
    m_pT2->Disconnect(0);
    Refresh();
}

void CT2CfgRadioDlg::OnChoice1() { Choose(1, -1); }

void CT2CfgRadioDlg::OnChoice2()
{
    // Without a driver, code 0 falls into the group of other models and nothing happens.
    switch (GroupOf(m_pT2 ? m_pT2->GetModelCode() : 0)) {
    case GroupA:
        Choose(4, 2);
        break;
    case GroupB:
        Choose(3, -1);
        break;
    case GroupC:
        Choose(2, -1);
        break;
    default:
        break;
    }
}

void CT2CfgRadioDlg::OnChoice3()
{
    if (m_pT2 && GroupOf(m_pT2->GetModelCode()) == GroupB)
        Choose(6, -1);
}

void CT2CfgRadioDlg::OnChoice4()
{
    if (m_pT2 && GroupOf(m_pT2->GetModelCode()) == GroupB)
        Choose(7, -1);
}

// The item's data is the channel number itself, so no offset is needed here, unlike the positions
// used in Refresh.
void CT2CfgRadioDlg::OnChannelChanged()
{
    if (m_pT2 && m_comboChannel.GetCurSel() >= 0)
        if (CRadio* radio = m_pT2->GetRadio())
            radio->SetChannel(m_comboChannel.GetSelData());
}

void CT2CfgRadioDlg::OnStationAddressChanged()
{
    if (m_pT2 && m_comboStation.GetCurSel() >= 0)
        if (CRadio* radio = m_pT2->GetRadio())
            radio->SetStationAddress(m_comboStation.GetSelData());
}

void CT2CfgRadioDlg::OnRemoteAddressChanged()
{
    if (m_pT2 && m_comboRemote.GetCurSel() >= 0)
        if (CRadio* radio = m_pT2->GetRadio())
            radio->SetRemoteAddress(m_comboRemote.GetSelData());
}
