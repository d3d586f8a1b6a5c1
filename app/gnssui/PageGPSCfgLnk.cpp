/*
 * Sets up the link that carries corrections to or from the receiver and starts or stops it.
 * Refresh works from the receiver model and the profile: link kind first, then port, line
 * settings, format and station ID, each step depending on the ones before and replacing some
 * choices the model no longer offers. Commit stops running corrections before it changes a link
 * setting. OK starts or stops corrections according to the driver's state, and for an NTRIP
 * connection asks for a mountpoint before closing. m_refreshDone keeps notifications sent during a
 * redraw from reaching the driver.
 */
#include "app/gnssui/PageGPSCfgLnk.h"

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/gnssui/GPSDlgNTRIP.h"
#include "app/mainframe/Menu1Dlg.h"
#include "core/codepage.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPageGPSCfgLnk, CPageGPSCfg)

BEGIN_MESSAGE_MAP(CPageGPSCfgLnk, CPageGPSCfg)
ON_BN_CLICKED(CPageGPSCfgLnk::IDC_SETTINGS, OnSettings)
END_MESSAGE_MAP()

namespace {

enum : UINT {
    kTitle = 27160,
    kSettings = 27162,
    kStart = 15186,
    kStop = 15187,
    kAnyStation = 27366,
    kMountpointTitle = 15188,
    kPickMountpoint = 15189,
    kUseStored = 15190,
    kBaudDefault = 27170,
    kParityNone = 27171,
    kFlowNone = 27178,
};
constexpr int kImageStop = 3031;
constexpr int kImageStart = 3032;

// Position matters: entry i is offered when the model has capability i + 1, as capability 0 is the
// default rate. Capability 8 thus stands for 19200.
const int kBaudRates[] = {300, 600, 900, 1200, 2400, 4800, 9600, 19200, 38400, 48000, 56000, 57600, 115200,
                          153600, 230400, 460800};

// The radio models in list order with their labels.
struct RadioName {
    // A single bit, tested against the model's radioTypes and stored as the profile's radio model.
    UINT bit;
    UINT text;
};
// Several radios share a label. Where the loaded text contains %d, LinkKinds puts in the bit
// number to tell them apart.
const RadioName kRadios[] = {
    {2, 27276},         {0x2000000, 27200}, {0x4000, 27281},    {4, 27282},         {0x200000, 27200},
    {0x10000, 27198},   {8, 27279},         {0x10, 27279},      {0x4000000, 27279}, {0x20, 27279},
    {0x40, 27279},      {0x20000, 27279},   {0x800, 27277},     {0x1000, 27277},    {0x2000, 27277},
    {0x80, 27274},      {0x100, 27278},     {0x200, 27280},     {0x400, 27283},     {0x8000, 27287},
    {0x40000, 35558},   {0x80000, 35558},   {0x100000, 35558},  {0x400000, 35558},  {0x800000, 35558},
    {0x8000000, 35558}, {0x1000000, 35558},
};

CString Load(UINT id) { return CString(CLoadStr(id)); }

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

// Zero without the application; Refresh compares it with the rover and reference modes to decide
// whether station IDs are shown.
UINT InstrumentType()
{
    CKestrovaApp* app = App();
    return app ? app->GetInstType() : 0;
}

// A list the page does not offer now: empty and greyed.
void Withdraw(CComboEx& combo)
{
    if (!combo.m_hWnd)
        return;
    combo.ResetContent();
    combo.EnableWindow(FALSE);
}

}  // namespace

// Gives the base class a choice of two templates, the second for landscape, and the layout with OK
// and Cancel.
CPageGPSCfgLnk::CPageGPSCfgLnk(CGPSConfig* config, CWnd* parent)
    : CPageGPSCfg(CXGDialog::OrientedTemplate(IDD, IDD_LANDSCAPE), kTitle, L"gps_correction_link.htm", 1, config, parent)
{
}

G2Base* CPageGPSCfgLnk::Driver() const
{
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    return g2 ? g2->GetDriver() : nullptr;
}

void CPageGPSCfgLnk::DoDataExchange(CDataExchange* pDX)
{
    CPageGPSCfg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LINK, m_link);
    DDX_Control(pDX, IDC_PORT, m_port);
    DDX_Control(pDX, IDC_BAUD, m_baud);
    DDX_Control(pDX, IDC_PARITY, m_parity);
    DDX_Control(pDX, IDC_DATABITS, m_dataBits);
    DDX_Control(pDX, IDC_STOPBITS, m_stopBits);
    DDX_Control(pDX, IDC_FLOW, m_flow);
    DDX_Control(pDX, IDC_FORMAT, m_format);
    DDX_Control(pDX, IDC_MSGTYPE, m_msgType);
    DDX_Control(pDX, IDC_REFID, m_refId);
}

BOOL CPageGPSCfgLnk::OnInitDialog()
{
    SetOkButton(Load(kStart), kImageStart, kImageStart);
    if (CWnd* w = GetDlgItem(IDC_SETTINGS))
        w->SetWindowText(Load(kSettings));
    const BOOL result = CPageGPSCfg::OnInitDialog();
    SetCancelButton(GetDefaultText2(), 595, 3153);
    UpdateButtons();
    if (CWnd* w = GetDlgItem(IDC_SETTINGS))
        w->SetWindowText(Load(kSettings));
    return result;
}

// Builds the offered links as (label, number) pairs. A plain link carries its correction mode as
// the number; a radio carries kRadioItem plus its bit and an internet device kMobileItem plus its
// bit, so one box can choose mode and device together. ApplyLink takes the number apart again.
std::vector<std::pair<CString, int>> CPageGPSCfgLnk::LinkKinds(const structModelG2& m, int mode)
{
    const bool rover = mode == CGPSConfig::ModeRover;
    std::vector<std::pair<CString, int>> kinds;
    if (rover && (m.linkModes & 1))
        kinds.emplace_back(Load(27163), 1);
    if (m.linkModes & 2)
        kinds.emplace_back(Load(27174), 2);
    // The internet link of a reference station needs an internet mode a
    // station can serve; likewise the receiver's modem.
    if ((m.linkModes & 0x400) && (rover || (m.modemLinkModes & (0x10 | 0x80 | 0x40))))
        kinds.emplace_back(Load(27197), 1024);
    if ((m.linkModes & 8) && (rover || (m.internetModes & (0x10 | 0x80 | 2 | 0x40)))) {
        // The order here is the order in the box, not the order of the bits.
        for (UINT device : {2u, 4u, 0x10u, 8u})
            if (m.internetDevices & device)
                kinds.emplace_back(device == 2 ? CString(L"Mobile") : Load(device == 8 ? 27165 : 27175),
                                   kMobileItem + static_cast<int>(device));
    }
    if (m.linkModes & 4) {
        for (const RadioName& radio : kRadios) {
            // One entry per radio the model supports, in table order.
            if (!(m.radioTypes & radio.bit))
                continue;
            CString name = Load(radio.text);
            if (name.Find(L"%d") >= 0) {
                int bit = 0;
                // Finds the position of the radio's only set bit: 0x4000 gives 14, which replaces
                // %d in the label.
                while ((radio.bit >> bit) > 1)
                    ++bit;
                CString numbered;
                numbered.Format(name, bit);
                name = numbered;
            }
            kinds.emplace_back(name, kRadioItem + static_cast<int>(radio.bit));
        }
    }
    if (rover && (m.linkModes & 0x10))
        kinds.emplace_back(Load(27161), 16);
    // This kind is withheld from one model code even when its linkModes bit is set.
    if (rover && (m.linkModes & 0x20) && m.code != 0x800008)
        kinds.emplace_back(Load(27166), 32);
    if (rover && (m.linkModes & 0x80))
        kinds.emplace_back(Load(27168), 128);
    if (rover && (m.linkModes & 0x1000))
        kinds.emplace_back(Load(27167), 4096);
    return kinds;
}

// First and last station ID, both inclusive, that a correction format can carry. The formats are
// single bits, not consecutive numbers; an unlisted one gives 0 to 0, a list with the single ID 0.
std::pair<int, int> CPageGPSCfgLnk::StationIdRange(int format)
{
    switch (format) {
    case 1:
    case 32:
    case 64:
    case 0x4000:
        return {0, 1023};
    case 2:
        return {0, 4095};
    case 4:
    case 8:
    case 4096:
        return {0, 31};
    case 16:
        return {1, 31};
    case 128:
        return {1, 1023};
    default:
        return {0, 0};
    }
}

// Ports the current link may use, one bit per port as CGPSConfig::PortBit numbers them. For an
// external radio the internal ports are taken out: radioPorts 7 with internalPorts 4 leaves 3.
// Modes without a port give 0.
UINT CPageGPSCfgLnk::PortMask() const
{
    const structModelG2& m = GetConfig()->GetModel();
    const structProfileG2& p = Profile();
    switch (p.Correction.Mode) {
    case 2:
        return m.link2Ports;
    case 4:
        // An internal port serves only a radio built into the receiver.
        return (m.internalRadioTypes & static_cast<UINT>(p.Radio.Model)) ? m.radioPorts
                                                                          : (m.radioPorts & ~m.internalPorts);
    case 8:
        return m.internetPorts;
    case 1024:
        return m.modemLinkPorts;
    default:
        return 0;
    }
}

// Undoes the numbering of LinkKinds by range, which relies on kRadioItem lying above every plain
// mode and on the largest radio bit still landing below kMobileItem. The device of the kind not
// chosen is left as it was.
void CPageGPSCfgLnk::ApplyLink(int value)
{
    structProfileG2& p = Profile();
    if (value < kRadioItem) {
        p.Correction.Mode = value;
    } else if (value < kMobileItem) {
        p.Correction.Mode = 4;
        p.Radio.Model = value - kRadioItem;
    } else {
        p.Correction.Mode = 8;
        p.Mobile.Model = value - kMobileItem;
    }
}

// Redraws the page and also corrects the profile: where a stored link, port, format, message type
// or station ID is not in its list, the first entry offered is selected and written back. The
// steps must keep their order, because later ones read the values earlier ones may have replaced.
void CPageGPSCfgLnk::Refresh()
{
    // Boxes can report a selection while they are filled. Until this is set again at the end,
    // Commit still stores such a report but neither stops corrections nor puts the driver into
    // rover mode.
    m_refreshDone = 0;
    structProfileG2& p = Profile();
    const structModelG2& m = GetConfig()->GetModel();
    G2Base* driver = Driver();

    // 1. Running corrections turn OK into their stop button.
    if (driver && driver->GetCorrectionState() != 0) {
        SetOkButton(Load(kStop), kImageStop, kImageStop);
        // OnOK reads this flag: 0 makes the button stop corrections and keep the page open, 1
        // makes it save and start.
        m_enabled = 0;
    } else {
        if (p.Correction.Mode == 1)
            SetOkButton(GetDefaultText1(), 594, 628);
        else
            SetOkButton(Load(kStart), kImageStart, kImageStart);
        m_enabled = 1;
    }
    UpdateButtons();

    // 2. The link kinds; a kind no longer offered gives way to the first.
    int current = p.Correction.Mode;
    // Rebuilds the number LinkKinds gave the stored link, so that the box can find it.
    if (current == 4)
        current = kRadioItem + p.Radio.Model;
    else if (current == 8)
        current = kMobileItem + p.Mobile.Model;
    Fill(m_link, LinkKinds(m, p.Mode), current);
    if (m_link.m_hWnd && m_link.GetCurSel() < 0 && m_link.GetCount() > 0) {
        m_link.SetCurSel(0);
        // Writes the replacement to the profile, as the port and format steps below go by the
        // stored mode.
        ApplyLink(m_link.GetSelData());
    }
    const int mode = p.Correction.Mode;
    // The same four modes for which OnSettings has a dialog to open.
    Enable(IDC_SETTINGS, mode == 4 || mode == 8 || mode == 32 || mode == 1024);

    // 3. What the kind leaves to choose.
    bool port = true, serial = true, format = true, station = true;
    // Modes 1 and 4096 leave nothing to choose, 16 and 32 only the station ID. Mode 1024 can lose
    // its port and line settings yet keeps format and station ID. The other modes start with
    // everything.
    if (mode == 1 || mode == 4096) {
        port = serial = format = station = false;
    } else if (mode == 16 || mode == 32) {
        port = serial = format = false;
    } else if (mode == 1024 && (p.Internet.DataPort == 0 || m.modemPortChoices == 2 || m.modemLinkPorts == 1)) {
        port = serial = false;
    }

    // 4. Ports of the kind.
    bool baudAllowed = serial, lineAllowed = serial;
    if (port) {
        std::vector<std::pair<CString, int>> ports;
        const UINT mask = PortMask();
        // The item data is the port's index, which is what the profile stores; PortBit turns it
        // into the mask bit.
        for (int i = 0; i < 9; ++i)
            if (mask & CGPSConfig::PortBit(i))
                ports.emplace_back(m.portLabels[i], i);
        Fill(m_port, ports, p.Correction.Port.m_port);
        m_port.EnableWindow(TRUE);
        if (m_port.GetCurSel() < 0 && m_port.GetCount() > 0)
            m_port.SetCurSel(0);
        // Stored even if the list came out empty, which is why the index is tested for being
        // negative before PortBit uses it.
        p.Correction.Port.m_port = m_port.GetSelData();
        // A port inside the receiver has no line settings; its rate only
        // where the model lets it be chosen.
        if (p.Correction.Port.m_port >= 0 && (CGPSConfig::PortBit(p.Correction.Port.m_port) & m.internalPorts) &&
            m.internalPorts != 1) {
            lineAllowed = false;
            baudAllowed = serial && m.internalPortBaud != 0;
        }
    } else {
        Withdraw(m_port);
    }

    // 5. Baud rates the model allows.
    if (baudAllowed) {
        std::vector<std::pair<CString, int>> bauds;
        // The default rate is stored as 0, and the other rates as the number itself.
        if (CGPSConfig::HasCapability(m.baudChoices, 0))
            bauds.emplace_back(Load(kBaudDefault), 0);
        for (int i = 0; i < 16; ++i)
            if (CGPSConfig::HasCapability(m.baudChoices, i + 1)) {
                CString text;
                text.Format(L"%d", kBaudRates[i]);
                bauds.emplace_back(text, kBaudRates[i]);
            }
        Fill(m_baud, bauds, static_cast<int>(p.Correction.Port.m_baud));
        m_baud.EnableWindow(bauds.empty() ? FALSE : TRUE);
    } else {
        Withdraw(m_baud);
    }

    // 6. Parity, data bits, stop bits and flow control.
    if (lineAllowed && m.parityChoice) {
        Fill(m_parity, {{Load(kParityNone), 0}, {Load(27172), 1}, {Load(27173), 2}}, p.Correction.Port.m_parity);
        m_parity.EnableWindow(TRUE);
    } else {
        Withdraw(m_parity);
    }
    if (lineAllowed && m.dataBitsChoice) {
        Fill(m_dataBits, {{L"7", 7}, {L"8", 8}}, p.Correction.Port.m_dataBits);
        m_dataBits.EnableWindow(TRUE);
    } else {
        Withdraw(m_dataBits);
    }
    if (lineAllowed && m.stopBitsChoice) {
        Fill(m_stopBits, {{L"1", 1}, {L"2", 2}}, p.Correction.Port.m_stopBits);
        m_stopBits.EnableWindow(TRUE);
    } else {
        Withdraw(m_stopBits);
    }
    if (lineAllowed) {
        std::vector<std::pair<CString, int>> flows;
        // The three labels have consecutive string numbers starting at kFlowNone, so the flow
        // control value doubles as the offset.
        for (int i = 0; i < 3; ++i)
            if (CGPSConfig::HasCapability(m.flowChoices, i))
                flows.emplace_back(Load(kFlowNone + static_cast<UINT>(i)), i);
        Fill(m_flow, flows, p.Correction.Port.m_flowControl);
        m_flow.EnableWindow(flows.empty() ? FALSE : TRUE);
    } else {
        Withdraw(m_flow);
    }

    // 7. Format, and the RTCM 2 messages a reference station sends.
    bool messages = false;
    if (format && m_format.m_hWnd) {
        m_format.ResetContent();
        // The configuration adds the formats itself, so the emptying, selecting and fallback that
        // other boxes get from Fill are done by hand here.
        GetConfig()->FillCorrectionFormats(&m_format);
        m_format.EnableWindow(TRUE);
        Select(m_format, p.Correction.Message);
        if (m_format.GetCurSel() < 0 && m_format.GetCount() > 0) {
            m_format.SetCurSel(0);
            p.Correction.Message = m_format.GetSelData();
        }
        if (p.Mode == CGPSConfig::ModeReference && p.Correction.Message == 1) {
            messages = true;
            std::vector<std::pair<CString, int>> kinds;
            // Each kind is a bit of its own, including the combined one: rtcm2Kinds 3 offers RTK
            // and DGPS separately, while the combined entry needs bit 4.
            for (auto [bit, text] : {std::pair{1, L"RTK"}, {2, L"DGPS"}, {4, L"RTK & DGPS"}})
                if (m.rtcm2Kinds & static_cast<UINT>(bit))
                    kinds.emplace_back(text, bit);
            Fill(m_msgType, kinds, p.Correction.MsgRTCM);
            if (m_msgType.GetCurSel() < 0 && m_msgType.GetCount() > 0) {
                m_msgType.SetCurSel(0);
                p.Correction.MsgRTCM = m_msgType.GetSelData();
            }
        }
    } else {
        Withdraw(m_format);
    }
    Show(IDC_MSGTYPE, messages);
    Show(IDC_MSGTYPE_LABEL, messages);

    // 8. The reference station heard or sent; the list is built again only
    // when the format's range of IDs changes.
    const UINT instrument = InstrumentType();
    const bool ids = station && ((m.stationIdRover && instrument == CGPSConfig::ModeRover) ||
                                 (m.stationIdReference && instrument == CGPSConfig::ModeReference));
    if (ids && m_refId.m_hWnd) {
        const auto [first, last] = StationIdRange(p.Correction.Message);
        // The list can be long: format 2 gives 4096 IDs, plus the entry for any station on a
        // rover. Formats 1 and 32 share the range 0 to 1023, so changing between them keeps the
        // list and its selection.
        if (first != m_firstId || last != m_lastId) {
            ++m_idListBuilds;
            m_refId.ResetContent();
            // A rover may accept any station, stored as ID -1. A reference station has to send a
            // definite ID and does not get this entry.
            if (p.Mode == CGPSConfig::ModeRover)
                m_refId.AddItem(Load(kAnyStation), static_cast<UINT>(-1));
            for (int id = first; id <= last; ++id) {
                CString text;
                text.Format(L"%d", id);
                m_refId.AddItem(text, static_cast<UINT>(id));
            }
            Select(m_refId, p.Reference.ID);
            // The stored ID may lie outside the new range, such as 500 after a change to a format
            // ending at 31. A rover then falls back to any station, a reference station to the
            // lowest ID.
            if (m_refId.GetCurSel() < 0 && m_refId.GetCount() > 0) {
                m_refId.SetCurSel(0);
                p.Reference.ID = m_refId.GetSelData();
            }
            m_firstId = first;
            m_lastId = last;
        }
    }
    Show(IDC_REFID, ids);
    Show(IDC_REFID_LABEL, ids);

    m_refreshDone = 1;
}

// Stores one choice. Each case first leaves without a change when its box has no selection, then
// stops running corrections, and only then writes, so the link is ended while the profile still
// describes it. The station ID is the exception, as a rover can change it without stopping.
void CPageGPSCfgLnk::Commit(int id)
{
    structProfileG2& p = Profile();
    switch (id) {
    case IDC_LINK:
        if (m_link.GetSelData() == -1 && m_link.GetCurSel() < 0)
            break;
        StopCorrections();
        ApplyLink(m_link.GetSelData());
        break;
    case IDC_PORT:
        // The port already in use is ignored, so a repeated report of it does not interrupt
        // running corrections.
        if (m_port.GetCurSel() < 0 || m_port.GetSelData() == p.Correction.Port.m_port)
            break;
        StopCorrections();
        p.Correction.Port.m_port = m_port.GetSelData();
        break;
    case IDC_BAUD:
        if (m_baud.GetCurSel() < 0)
            break;
        StopCorrections();
        p.Correction.Port.m_baud = static_cast<DWORD>(m_baud.GetSelData());
        break;
    case IDC_PARITY:
        if (m_parity.GetCurSel() < 0)
            break;
        StopCorrections();
        p.Correction.Port.m_parity = static_cast<BYTE>(m_parity.GetSelData());
        break;
    case IDC_DATABITS:
        if (m_dataBits.GetCurSel() < 0)
            break;
        StopCorrections();
        p.Correction.Port.m_dataBits = static_cast<BYTE>(m_dataBits.GetSelData());
        break;
    case IDC_STOPBITS:
        if (m_stopBits.GetCurSel() < 0)
            break;
        StopCorrections();
        p.Correction.Port.m_stopBits = static_cast<BYTE>(m_stopBits.GetSelData());
        break;
    case IDC_FLOW:
        if (m_flow.GetCurSel() < 0)
            break;
        StopCorrections();
        p.Correction.Port.m_flowControl = m_flow.GetSelData();
        break;
    case IDC_FORMAT:
        if (m_format.GetCurSel() < 0)
            break;
        StopCorrections();
        p.Correction.Message = m_format.GetSelData();
        // Choosing format 1 starts again with message type 1; if the model does not offer that
        // type, the Refresh that follows on a reference station takes the first one it does.
        if (p.Correction.Message == 1)
            p.Correction.MsgRTCM = 1;
        break;
    case IDC_MSGTYPE:
        if (m_msgType.GetCurSel() < 0)
            break;
        StopCorrections();
        p.Correction.MsgRTCM = m_msgType.GetSelData();
        break;
    case IDC_REFID: {
        if (m_refId.GetCurSel() < 0)
            break;
        // Only a reference station needs to stop its corrections for a new ID.
        if (p.Mode == CGPSConfig::ModeReference)
            StopCorrections();
        p.Reference.ID = m_refId.GetSelData();
        // These receivers take a new station only by entering rover mode
        // again.
        G2Base* driver = Driver();
        // The last test of the redraw flag matters here: a selection reported while the list is
        // being built must not switch the receiver's mode.
        if (driver && m_refreshDone && p.Mode == CGPSConfig::ModeRover && (p.Model == 0x20000001 || p.Model == 0x20000002))
            driver->SetRoverMode(p.Correction.Message);
        break;
    }
    default:
        break;
    }
}

// Does nothing without a driver, when no corrections run, or during a redraw, so callers need not
// check first.
void CPageGPSCfgLnk::StopCorrections()
{
    G2Base* driver = Driver();
    if (m_refreshDone && driver && driver->GetCorrectionState() != 0)
        driver->RunTask(3, CString());
}

// Returns 1 when corrections were started or there is no driver to start, and 0 when the task
// failed.
int CPageGPSCfgLnk::Start()
{
    StartCorrections();
    return m_startResult;
}

void CPageGPSCfgLnk::StartCorrections()
{
    G2Base* driver = Driver();
    // Reached without a receiver (the debug entry of the menu): nothing to
    // start, and the profile is already saved.
    if (!driver) {
        m_startResult = 1;
        return;
    }
    const int mode = Profile().Mode;
    // The arguments must be set before the task runs: 1 for a rover, 2 for a reference station.
    // Any other mode leaves them untouched.
    if (mode == CGPSConfig::ModeRover)
        driver->SetCorrectionArguments(1, 0);
    else if (mode == CGPSConfig::ModeReference)
        driver->SetCorrectionArguments(2, 0);
    // Only a task result of exactly 1 counts as started.
    m_startResult = driver->RunTask(2, CString()) == 1 ? 1 : 0;
}

void CPageGPSCfgLnk::OnSettings()
{
    // The link is stopped before its radio or modem settings are edited. Afterwards the driver's
    // correction state is set to 0, so the Refresh below shows the start button again.
    StopCorrections();
    const int mode = Profile().Correction.Mode;
    if (mode == 4 || mode == 32)
        GetConfig()->EditRadio(mode);
    else if (mode == 8 || mode == 1024)
        GetConfig()->EditModem();
    if (G2Base* driver = Driver())
        driver->SetCorrectionState(0);
    Refresh();
}

// Returns 1 when the page may close and 0 when it should stay open. The surveyor either picks a
// mountpoint in the NTRIP dialog or reuses the stored one, which is sent to the driver straight
// away.
int CPageGPSCfgLnk::ChooseMountpoint()
{
    structProfileG2& p = Profile();
    CMenu1Dlg menu;
    menu.SetTitle(Load(kMountpointTitle));
    menu.AddItem(Load(kPickMountpoint), 0, 589);
    // The stored mountpoint is offered only if its text is not empty, so command 1 cannot be
    // chosen without one.
    if (p.NTRIP.CasterMountpoint[0])
        menu.AddItem(Load(kUseStored) + CString(kv::decode_text(p.NTRIP.CasterMountpoint, kv::TextKind::utf8)) + L"'", 1, 589);
    // Any result but 8 is treated as leaving the menu without a choice.
    if (menu.ShowMenu(0) != 8)
        return 0;
    if (menu.GetSelectedCommand() == 0) {
        CGPSDlgNTRIP dlg;
        return dlg.DoModal() == IDOK ? 1 : 0;
    }
    if (menu.GetSelectedCommand() != 1)
        return 0;
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    G2Base* driver = Driver();
    // There is nothing to send the mountpoint to, so this counts as done and the page can close.
    if (!g2 || !driver)
        return 1;
    // The caster's NMEA setting decides what is checked; a failed check keeps the page open before
    // anything is sent to the driver.
    if (!g2->CheckPositionForUpload(p.NTRIP.CasterNMEA))
        return 0;
    // A local copy of the same size as the profile's field, so the driver is not handed the
    // profile's own array.
    char stored[sizeof(p.NTRIP.CasterMountpoint)] = {};
    SetChars(stored, p.NTRIP.CasterMountpoint);
    driver->SetProfileMountpoint(stored, p.NTRIP.CasterFormat, p.NTRIP.CasterNMEA);
    return driver->RunTask(6, CString()) == 1 ? 1 : 0;
}

void CPageGPSCfgLnk::OnOK()
{
    // The button reads as stop at this point, so it ends the corrections and redraws instead of
    // closing the page.
    if (!m_enabled) {
        StopCorrections();
        Refresh();
        return;
    }
    // Saved before starting, so the settings are kept even when the start fails and the page stays
    // open.
    GetConfig()->ValidateAndSave();
    if (!Start()) {
        Refresh();
        return;
    }
    structProfileG2& p = Profile();
    G2Base* driver = Driver();
    // Mode 1 has no further step: the state goes back to 0 and the page closes.
    if (p.Correction.Mode == 1) {
        if (driver)
            driver->SetCorrectionState(0);
        CPageGPSCfg::OnOK();
        return;
    }
    // Corrections may be running now, so the redraw brings the button into line with the driver's
    // state before the mountpoint menu appears.
    Refresh();
    // Both internet links mark NTRIP with 8, but in different places: mode 8 in Mobile.Mode, mode
    // 1024 in Internet.Mode.
    const bool ntrip = (p.Correction.Mode == 8 && p.Mobile.Mode == 8) || (p.Correction.Mode == 1024 && p.Internet.Mode == 8);
    if (ntrip && driver) {
        // Without a mountpoint the page stays open, showing whatever state the driver has reached.
        if (!ChooseMountpoint()) {
            Refresh();
            return;
        }
    }
    CPageGPSCfg::OnOK();
}

void CPageGPSCfgLnk::OnCancel()
{
    // Choices were written to the profile as they were made, so cancelling does not undo them;
    // they are validated and saved just as with OK, but nothing is started.
    GetConfig()->ValidateAndSave();
    CPageGPSCfg::OnCancel();
}
