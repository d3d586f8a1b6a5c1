// Altus correction links: a receiver port, an attached or internal radio, the
// internal GSM modem (TCP server with login, NTRIP client or server, the
// edition brand's network service) or the handheld's internet connection.
#include <cstdio>
#include <cstring>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Altus.h"
#include "app/totalstation/GPSSerial.h"

namespace {

// Both texts reach the user through Host().SetWaitError: this one when no at+csq request was
// accepted, kNoLink when a later model's modem refused the data call.
constexpr const char* kNoSignal = "Unable to obtain signal from service provider.";
constexpr const char* kNoLink = "Unable to create wireless link.";

// Decides the modem's command dialect and the flow control of COM2. The list shares no code with
// LaterModel, so at most one of the two modem start routines runs for a receiver.
bool FirstModel(int code)
{
    const unsigned c = static_cast<unsigned>(code);
    return c == 0x10001u || c == 0x40000001u;
}

bool LaterModel(int code)
{
    const unsigned c = static_cast<unsigned>(code);
    return c == 0x10002u || c == 0x40000002u || c == 0x40000004u;
}

}  // namespace

// The switch doubles as the check of the profile's rate: StartCorrections turns a null result into
// an error message and sends no COM settings.
const char* G2Altus::BaudText(unsigned baud)
{
    switch (baud) {
    case 1200:
        return "baud1200";
    case 2400:
        return "baud2400";
    case 4800:
        return "baud4800";
    case 9600:
        return "baud9600";
    case 19200:
        return "baud19200";
    case 38400:
        return "baud38400";
    case 57600:
        return "baud57600";
    case 115200:
        return "baud115200";
    case 230400:
        return "baud230400";
    case 460800:
        return "baud460800";
    default:
        return nullptr;
    }
}

// The mode is raised just for the time of this request, so that the parser takes the incoming
// lines as a caster's answer. It goes back to 0 whatever the status, as the modem's own replies
// follow on the same link.
int G2Altus::SendCaster(const char* request, int timeoutSeconds, int tries)
{
    m_sourcetableMode.store(1);
    const int status = SendRaw(request, timeoutSeconds, tries);
    m_sourcetableMode.store(0);
    return status;
}

// Brings the modem from data mode back to command mode and returns 0 on success, 1 after five
// failed passes; the operations that call it use the opposite sense for their own results. The
// kind picks the form of the commands: kind 1 takes "ate0" as a line with CR LF, the others,
// including the still unknown kind 0, take it raw with a single CR.
int G2Altus::ModemEscape()
{
    const bool first = m_modemKind.load() == 1;
    for (int pass = 0; pass < 5; ++pass) {
        Sleep(500);
        int last = 2;
        if (first) {
            SendRaw("+++", 3);
            last = SendLine("ate0", 1);
        } else {
            SendRaw("+++", 1);
            SendRaw("\r", 1);
            last = SendRaw("ate0\r", 1);
        }
        // The answer to "ate0" is what decides: a modem still in data mode would pass the text on
        // instead of accepting it. The statuses of "+++" are therefore not looked at.
        if (last == 0)
            return 0;
    }
    return 1;
}

// Closes the previous connection and opens a new one to host, returning the send status, so 0
// means connected. The modem must already be in command mode through ModemEscape and bridged to
// the handheld. An unknown kind gives 2, the same value as no answer, without sending anything.
int G2Altus::ModemConnect(const char* host, unsigned short port, bool sourcetable)
{
    switch (m_modemKind.load()) {
    case 1:
        SendLine("at*e2ipc");
        return SendF(15, 30, "at*e2ipo=1,\"%s\",%d", host, port);
    case 2:
    case 3:
        SendRaw("at+mipclose=1\r", -1);
        if (sourcetable) {
            // The modem needs the time to drop its last connection.
            Sleep(10000);
            // The sourcetable variant trades many short attempts for few long ones: 2 tries of 30
            // s after the pause, against 30 tries of 15 s for a correction stream.
            return SendRawF(30, 2, "at+mipodm=1,0,\"%s\",%d,0\r", host, port);
        }
        return SendRawF(15, 30, "at+mipodm=1,0,\"%s\",%d,0\r", host, port);
    case 4: {
        CGPSSerial& link = GetPort();
        // Opening a connection may take up to 60 s per try with nothing else on the link, so the
        // inactivity check is suspended. The value found is put back rather than a fixed 1,
        // because a caller may have switched it off already.
        const int watch = link.GetInactivityCheck();
        link.SetInactivityCheck(0);
        SendRaw("at+mipclose=1\r", -1);
        Sleep(3000);
        const int status = SendRawF(60, 2, "at+mipopen=1,1,8001,\"%s\",%d,0,1,0\r", host, port);
        link.SetInactivityCheck(watch);
        return status;
    }
    default:
        return 2;
    }
}

// ---------------------------------------------------------------------------

int G2Altus::StartCorrections(int task, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    CGPSSerial& link = GetPort();
    link.SetInactivityCheck(0);
    StopOutputs();
    structProfileG2* profile = GetProfile();
    // Without a profile there is nothing to connect, yet the outputs stopped above must run again
    // before leaving.
    if (!profile) {
        StartOutputs();
        link.SetInactivityCheck(1);
        SetCorrectionState(0);
        return 0;
    }
    const int mode = profile->Correction.Mode;
    // A reference into the profile, not a copy: the values forced below change the profile itself,
    // and the link routines called later read them from there.
    PortSettings& cport = profile->Correction.Port;
    if (mode == 4096) {
        cport.m_port = 2;
        cport.m_baud = 115200;
        cport.m_flowControl = 2;
    }
    // COM2 leads to the internal modem or radio, so the user's rate gives way to 115200 baud. The
    // first models run without flow control (0, sent as "none"), the others with 2, sent as
    // "RTS|CTS". The corrected values are saved so that the settings show what is really used.
    if (cport.m_port == 2 && (mode == 4 || mode == 8)) {
        cport.m_baud = 115200;
        cport.m_flowControl = FirstModel(m_modelCode) ? 0 : 2;
        Host().SaveSettings();
    }

    // Holds the status of the last command that must succeed. For a mode that needs no COM
    // settings this is the switching off of Stream8; for the modes listed below it is overwritten
    // by the status of setCOMSettings.
    int decisive = SendLine("setNMEAOutput, Stream8, none, none, off");
    // Profile ports 1 and 2 both map to the receiver's COM2, port 0 to COM3. Another number leaves
    // the name from an earlier call.
    if (cport.m_port == 0)
        m_correctionPort = "COM3";
    else if (cport.m_port == 1 || cport.m_port == 2)
        m_correctionPort = "COM2";
    if (mode == 2 || mode == 4 || mode == 8 || mode == 1024 || mode == 4096) {
        const char* baud = BaudText(static_cast<unsigned>(cport.m_baud));
        if (!baud) {
            CString error;
            error.Format(L"The receiver cannot run its correction port at %u baud.",
                         static_cast<unsigned>(cport.m_baud));
            Host().SetWaitError(error);
            decisive = 1;
        } else {
            // Port 2 at 115200 baud with flow control 2 gives "setCOMSettings, COM2, baud115200,
            // bits8, No, bit1, RTS|CTS".
            decisive = SendF(-1, 1, "setCOMSettings, %s, %s, bits8, No, bit1, %s", m_correctionPort.c_str(), baud,
                             cport.m_flowControl == 2 ? "RTS|CTS" : "none");
        }
    }

    bool ok = decisive == 0;
    if (ok) {
        // Each link routine sets the power of the modem and the GP outputs for itself, since the
        // previous session may have left them for another link. Here the modem is off and the port
        // goes straight to the corrections.
        if (mode == 2) {
            SwitchModemPower(0);
            SetGpioRouting(2);
            ok = EditRoverModes(L"RTKFloat+RTKFixed", L"") == 1;
        } else if (mode == 4) {
            ok = StartRadioLink(*profile, task) == 1;
        } else if (mode == 8) {
            if (FirstModel(m_modelCode))
                ok = StartGsmFirst(*profile, task) == 1;
            else if (LaterModel(m_modelCode))
                ok = StartGsmLater(*profile, task) == 1;
        } else if (mode == 1024) {
            ok = StartInternet(*profile) == 1;
        } else if (mode == 4096) {
            Host().UpdateWaitText(L"Accessing internal UHF");
            SetGpioRouting(0);
            // The radio stays bridged to the handheld: neither outputs nor a
            // rover or base mode follow.
            ok = BridgeModemPort(1) == 1;
            Host().SetWaitWarning(L"The internal UHF is ready for DUVevore.");
        }
        // The link must stand before the receiver is told to use it. Tasks 3 and 4, which read or
        // write the radio's settings, end without a rover or base mode.
        if (ok && mode != 4096) {
            if (task == 1) {
                Host().UpdateWaitText(Text(15150));
                ok = SetRoverMode(profile->Correction.Message) == 1;
            } else if (task == 2) {
                Host().UpdateWaitText(Text(15150));
                ok = StartBase() == 1;
            }
        }
    }
    // In mode 4096 COM2 is still bridged to the handheld, and receiver output would mix with the
    // radio's data.
    if (mode != 4096)
        StartOutputs();
    link.SetInactivityCheck(1);
    // StopCorrections looks at this state: with 0 it leaves the modem alone.
    SetCorrectionState(ok ? 2 : 0);
    return ok ? 1 : 0;
}

// Chooses the GP pattern by radio model and, for tasks 3 and 4, talks to the radio over the
// bridge. Radio 2048 on port 2 gets pattern 0, on port 1 pattern 2. A model outside the two groups
// keeps pattern -1: no routing is sent, no settings are exchanged, and just the rover modes are
// added.
int G2Altus::StartRadioLink(structProfileG2& profile, int task)
{
    SwitchModemPower(0);
    const int radio = profile.Radio.Model;
    int pattern = -1;
    if (radio == 2 || radio == 0x2000000)
        pattern = 2;
    else if (radio == 2048 || radio == 0x4000000)
        pattern = profile.Correction.Port.m_port == 2 ? 0 : 2;
    if (pattern >= 0) {
        SetGpioRouting(pattern);
        if (task == 3 || task == 4) {
            Host().UpdateWaitText(Text(task == 3 ? 15143 : 15144));
            BridgeModemPort(1);
            const int result = task == 3 ? QueryRadio(radio) : ConfigureRadio(radio);
            // The bridge is taken down before the result is examined, so a failed radio exchange
            // also leaves COM2 with its former routing.
            BridgeModemPort(0);
            if (task == 3 && radio == 0x4000000 && Host().InstrumentType() == 4)
                GetRadioConfig().RemoveAllPowers();
            if (result != 1)
                return 0;
        }
    }
    return EditRoverModes(L"RTKFloat+RTKFixed", L"");
}

// Bridges COM2 to the handheld, dials in with the first models' commands and hands the port back
// before the receiver is configured. Success needs the data session and, for mobile mode 4, an
// open connection to the network service; otherwise the modem is switched off again.
int G2Altus::StartGsmFirst(const structProfileG2& profile, int task)
{
    (void)task;
    SetGpioRouting(1);
    SwitchModemPower(1);
    BridgeModemPort(1);
    Host().UpdateWaitText(Text(15145));
    // Must be set before ModemEscape, which picks its command form by the kind; for these models
    // it follows from the model code, with no question to the modem.
    m_modemKind.store(1);
    bool linked = false;
    if (ModemEscape() == 0) {
        if (profile.GSM.PIN[0])
            SendF(-1, 1, "at+cpin=\"%s\"", profile.GSM.PIN);
        // Adds up send statuses, which are 0, 1 or 2, so the sum is 0 just when every counted
        // command was accepted: 0, 0, 2, 0 gives 2 and stops the start. "at*e2ipa=0,1" ends a
        // session that may not exist, so its refusal is left out of the sum.
        int sum = 0;
        sum += SendLine("at*e2est=2");
        sum += SendLine("at*e2ips=2,8,2,1020,1,64");
        SendLine("at*e2ipa=0,1");
        sum += SendF(-1, 1, "at+cgdcont=1,\"ipv4\",\"%s\"", profile.GSM.APN);
        sum += SendF(-1, 1, "at*enad=1,\"GPRS 1\",\"%s\",\"%s\",1", profile.GSM.Username, profile.GSM.Password);
        if (sum == 0) {
            Host().UpdateWaitText(Text(15146));
            if (SendLine("at+csq", -1, 20) != 0) {
                Host().SetWaitError(CString(kNoSignal));
            } else {
                Host().UpdateWaitText(Text(15147));
                linked = SendLine("at*e2ipa=1,1", 15, 5) == 0;
                // Mobile mode 4 connects to its server right here. For other modes the open data
                // session is enough; a caster is connected later by ConnectModemToCaster.
                if (linked && profile.Mobile.Mode == 4) {
                    SendLine("at*e2ipc");
                    Host().UpdateWaitText(Text(15148));
                    linked = SendF(15, 30, "at*e2ipo=1,\"%s\",%d", profile.Network.IPAddress, profile.Network.Port) == 0;
                    if (linked) {
                        char login[G2Internet::kBufferSize] = {};
                        if (G2Internet::BuildNetworkLogin(profile.Network.Username, profile.Network.Password, login)) {
                            // Time-out 0 sends without waiting, so the login is repeated after a
                            // second and no status is taken from it; the link counts as up once
                            // the connection was opened.
                            SendRaw(login, 0);
                            Sleep(1000);
                            SendRaw(login, 0);
                        }
                    }
                }
            }
        }
    }
    BridgeModemPort(0);
    if (!linked) {
        SwitchModemPower(0);
        return 0;
    }
    // The network service gets the receiver's position as a GGA sentence every 5 s on COM2. This
    // has to follow the removal of the bridge, when the port belongs to the receiver again.
    if (profile.Mobile.Mode == 4 && profile.Network.NMEA == 1 &&
        SendLine("setNMEAOutput, Stream8, COM2, GGA, sec5") != 0)
        return 0;
    return EditRoverModes(L"RTKFloat+RTKFixed", L"");
}

// Works in two stages: the data call, whose commands depend on the modem kind, then the connection
// that the mobile mode asks for. Failure in either leaves linked false, which removes the bridge
// and switches the modem off.
int G2Altus::StartGsmLater(const structProfileG2& profile, int task)
{
    SetGpioRouting(1);
    SwitchModemPower(1);
    BridgeModemPort(1);
    Host().UpdateWaitText(Text(15145));
    bool linked = false;
    // Tells that the modem has a data call; linked tells that the wanted server was reached as
    // well.
    bool data = false;
    if (ModemEscape() == 0) {
        Sleep(1000);
        // The answer to this identification request lets the parser settle the modem kind, so the
        // kind is read after the command has completed. Until then ModemEscape has used the CR
        // form, which suits the later kinds.
        if (SendRaw("ati7\r", -1, 4) == 0) {
            const int kind = m_modemKind.load();
            if (kind == 2) {
                // The old connection and then the old data call are closed first, so that the new
                // call starts from an idle modem. Their statuses are ignored, as there may be
                // nothing to close.
                SendRaw("at+mipclose=1\r", -1);
                Sleep(4000);
                SendRaw("at+mipcall=0\r", -1);
                if (profile.GSM.PIN[0])
                    SendRawF(-1, 1, "at+cpin=\"%s\"\r", profile.GSM.PIN);
                Host().UpdateWaitText(Text(15146));
                if (SendRaw("at+csq\r", -1, 60) != 0) {
                    Host().SetWaitError(CString(kNoSignal));
                } else {
                    Host().UpdateWaitText(L"Creating wireless link");
                    data = SendRawF(30, 1, "at+mipcall=1,\"%s\",\"%s\",\"%s\"\r", profile.GSM.APN,
                                    profile.GSM.Username, profile.GSM.Password) == 0;
                    if (!data)
                        Host().SetWaitError(CString(kNoLink));
                }
            } else if (kind == 4) {
                SendRaw("at+mipcall=1,0\r", -1);
                SendRawF(-1, 1, "at+cpin=\"%s\"\r", profile.GSM.PIN);
                Host().UpdateWaitText(Text(15146));
                if (SendRaw("at+csq\r", -1, 60) != 0) {
                    Host().SetWaitError(CString(kNoSignal));
                } else {
                    Host().UpdateWaitText(L"Creating wireless link");
                    Sleep(3000);
                    // Unlike the sum for the first models this counts failures, since each
                    // comparison yields 0 or 1: statuses 2, 0 and 1 give 2. Authentication and
                    // access point are set before the data call that uses them.
                    int sum = 0;
                    if (profile.GSM.Username[0] || profile.GSM.Password[0])
                        sum += SendRawF(-1, 1, "at+mpauth=1,1,\"%s\",\"%s\"\r", profile.GSM.Password,
                                        profile.GSM.Username) != 0;
                    else
                        sum += SendRaw("at+mpauth=1,0\r", -1) != 0;
                    sum += SendRawF(30, 1, "at+cgdcont=1,\"IP\",\"%s\"\r", profile.GSM.APN) != 0;
                    sum += SendRaw("at+mipcall=1,1,1\r", 30) != 0;
                    data = sum == 0;
                    if (!data)
                        Host().SetWaitError(CString(kNoLink));
                }
            }
            // Kind 3 (C24) has no data call the driver can make.
        }
    }
    if (data) {
        const int kind = m_modemKind.load();
        const int mobile = profile.Mobile.Mode;
        // Sends the same commands as ModemConnect without its sourcetable variant, so a change to
        // one belongs in the other too. It needs no handling of the inactivity check, which
        // StartCorrections has already switched off.
        auto connect = [&](const char* host, unsigned short port) {
            if (kind == 2) {
                SendRaw("at+mipclose=1\r", -1);
                return SendRawF(15, 30, "at+mipodm=1,0,\"%s\",%d,0\r", host, port) == 0;
            }
            if (kind == 4) {
                SendRaw("at+mipclose=1\r", -1);
                Sleep(3000);
                return SendRawF(60, 2, "at+mipopen=1,1,8001,\"%s\",%d,0,1,0\r", host, port) == 0;
            }
            return false;
        };
        char request[G2Internet::kBufferSize] = {};
        if (mobile == 4) {
            linked = connect(profile.Network.IPAddress, profile.Network.Port);
            if (linked && G2Internet::BuildNetworkLogin(profile.Network.Username, profile.Network.Password, request)) {
                SendRaw(request, 0);
                Sleep(1000);
                SendRaw(request, 0);
            }
        } else if (mobile == 16) {
            linked = connect(profile.NTRIP.IPAddress, profile.NTRIP.Port);
            if (linked) {
                Host().UpdateWaitText(L"Initializing NTRIPServer");
                // The request is sent only if it could be built; a build failure counts as a
                // failed link just like a refusal by the caster.
                linked = G2Internet::BuildServerRequest(1, profile.NTRIP.Username, profile.NTRIP.Password, request) &&
                         SendCaster(request, 15, 1) == 0;
            }
        } else if (mobile == 64) {
            linked = connect(profile.UlvardNet.IPAddress, profile.UlvardNet.Port);
            if (linked && (task == 1 || task == 2)) {
                // Task 1 asks the service for the data of BaseID, task 2 announces the receiver as
                // the source of it. Other tasks keep the bare connection.
                const int built = task == 1 ? G2Internet::BuildFixedBasicRequest(profile.UlvardNet.BaseID, request)
                                            : G2Internet::BuildFixedSourceRequest(profile.UlvardNet.BaseID, request);
                linked = built && SendCaster(request, 15, 30) == 0;
            }
        } else {
            // The data call alone is the goal here, as the mountpoint is chosen later and
            // ConnectModemToCaster then opens the connection.
            linked = true;
        }
    }
    BridgeModemPort(0);
    if (!linked) {
        SwitchModemPower(0);
        return 0;
    }
    if (profile.Mobile.Mode == 4 && profile.Network.NMEA == 1 &&
        SendLine("setNMEAOutput, Stream8, COM2, GGA, sec5") != 0)
        return 0;
    return EditRoverModes(L"RTKFloat+RTKFixed", L"");
}

// The handheld holds the internet connection and passes corrections to the receiver through a
// serial port, so the modem stays off. The forwarding target and serial port are set before a
// client or server starts, because data may flow from that moment.
int G2Altus::StartInternet(const structProfileG2& profile)
{
    Host().UpdateWaitText(L"Testing internet connection");
    SwitchModemPower(0);
    SetGpioRouting(2);
    EditRoverModes(L"RTKFloat+RTKFixed", L"");
    SendLine("setNMEAOutput, Stream8, none, none, off");
    G2Internet& internet = GetInternet();
    internet.SetForwarding(G2Internet::ForwardSerial);
    internet.SetSerialPort(profile.Internet.DataPort, static_cast<int>(profile.Correction.Port.m_baud), 8, 1, 0);
    switch (profile.Internet.Mode) {
    case 4:
        // The account's password, not its user name a second time: a server
        // that checks the login would refuse the receiver.
        internet.SetNetworkClient(profile.Network.IPAddress, profile.Network.Port, profile.Network.Username,
                                  profile.Network.Password, profile.Network.NMEA);
        return internet.StartCorrections(G2Internet::ModeNetworkClient) == 1 ? 1 : 0;
    case 8: {
        Host().UpdateWaitText(L"Testing internet connection");
        // Loads just the list of mountpoints; the correction stream starts in ConnectModemToCaster
        // once one is chosen.
        return internet.GetSourcetable(profile.NTRIP.IPAddress, profile.NTRIP.Port, GetSourcetable()) == 1 ? 1 : 0;
    }
    case 16:
        Host().UpdateWaitText(L"Initializing NTRIPServer");
        internet.SetServer(profile.NTRIP.IPAddress, profile.NTRIP.Port, profile.NTRIP.Username,
                           profile.NTRIP.Password);
        return internet.StartCorrections(G2Internet::ModeServer) == 1 ? 1 : 0;
    default:
        return 1;
    }
}

// Takes the receiver back to stand-alone and DGPS modes, then closes the modem connection if one
// was in use. The result reflects the modem part alone; without it the answer is 1. Outputs
// restart and the state becomes 0 even when closing failed.
int G2Altus::StopCorrections()
{
    StopOutputs();
    GetInternet().Stop();
    EditRoverModes(L"StandAlone+DGPS", L"");
    int result = 1;
    const structProfileG2* profile = GetProfile();
    // The state still describes the running session here, which is why it is cleared at the very
    // end. State 0 means no modem link to take down.
    if (GetCorrectionState() != 0 && profile && profile->Correction.Mode == 8) {
        Host().UpdateWaitText(L"Closing mobile connection");
        const int nmea = SendLine("setNMEAOutput, Stream8, none, none, off");
        BridgeModemPort(1);
        const int kind = m_modemKind.load();
        if (kind >= 1 && kind <= 4) {
            // A modem in data mode would send the close command to the server as data, so the
            // escape comes first and its success decides the result.
            const int escaped = ModemEscape();
            if (escaped == 0) {
                if (kind == 1)
                    SendLine("at*e2ipc");
                else
                    SendRaw("at+mipclose=1\r", -1);
            }
            result = escaped == 0 ? 1 : 0;
        } else {
            result = nmea == 0 ? 1 : 0;
        }
        BridgeModemPort(0);
        SwitchModemPower(0);
    }
    {
        // The inner block ends the lock before PublishData runs, so the lock is not held during
        // publishing.
        auto lock = WorkLock();
        Work().correction.sourceText = L"Disconnected";
    }
    PublishData(0);
    StartOutputs();
    SetCorrectionState(0);
    return result;
}

// Fetches the list through the modem in mode 8 or the handheld's internet in mode 1024. Other
// modes have no caster and answer 1. A missing profile is treated as mode 1, so the branches that
// use the pointer are not entered.
int G2Altus::RequestSourcetable(int argument)
{
    (void)argument;
    StopOutputs();
    const structProfileG2* profile = GetProfile();
    const int mode = profile ? profile->Correction.Mode : 1;
    bool ok = true;
    if (mode == 8) {
        BridgeModemPort(1);
        // The first models' kind follows from the model code, so their list can be read before
        // corrections were ever started.
        if (m_modemKind.load() == 0 && FirstModel(m_modelCode))
            m_modemKind.store(1);
        m_correctionPort = "COM2";
        bool connected = false;
        // A later model's modem is known only once corrections ran: without
        // its kind no AT command is safe to send.
        if (m_modemKind.load() != 0 && ModemEscape() == 0)
            connected = ModemConnect(profile->NTRIP.IPAddress, profile->NTRIP.Port, true) == 0;
        if (connected) {
            char request[G2Internet::kBufferSize] = {};
            connected = G2Internet::BuildSourcetableRequest(request) && SendCaster(request, 20, 1) == 0;
        }
        BridgeModemPort(0);
        ok = connected;
    } else if (mode == 1024) {
        ok = GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1;
    }
    StartOutputs();
    return ok ? 1 : 0;
}

// Opens the stream of one mountpoint, then sets rover mode with the profile's message format. The
// result tells of the caster connection alone; the status of the rover mode is not part of it. A
// null mountpoint is taken as an empty name.
int G2Altus::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    const char* mount = mountpoint ? mountpoint : "";
    StopOutputs();
    const structProfileG2* profile = GetProfile();
    const int mode = profile ? profile->Correction.Mode : 1;
    bool ok = true;
    if (mode == 8) {
        BridgeModemPort(1);
        bool connected = false;
        if (m_modemKind.load() != 0 && ModemEscape() == 0)
            connected = ModemConnect(profile->NTRIP.IPAddress, profile->NTRIP.Port, false) == 0;
        if (connected) {
            char request[G2Internet::kBufferSize] = {};
            connected = GetInternet().BuildClientRequest(1, mount, profile->NTRIP.Username, profile->NTRIP.Password,
                                                         request) &&
                        SendCaster(request, 20, 1) == 0;
        }
        BridgeModemPort(0);
        // Runs after the bridge is removed, when COM2 carries the receiver's data to the modem
        // again. A failed connection also switches Stream8 off, so that no GGA sentences reach a
        // modem in command mode.
        if (!connected || uploadPosition != 1)
            SendLine("setNMEAOutput, Stream8, none, none, off");
        else
            SendLine("setNMEAOutput, Stream8, COM2, GGA, sec5");
        ok = connected;
    } else if (mode == 1024) {
        G2Internet& internet = GetInternet();
        // Clients from an earlier choice are dropped first; otherwise the new mountpoint would be
        // added beside the old ones.
        internet.RemoveAllNTRIPClients();
        internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mount, profile->NTRIP.Username,
                                profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
        ok = internet.StartCorrections(G2Internet::ModeNTRIPClient) == 1;
    }
    if (profile)
        SetRoverMode(profile->Correction.Message);
    StartOutputs();
    return ok ? 1 : 0;
}
