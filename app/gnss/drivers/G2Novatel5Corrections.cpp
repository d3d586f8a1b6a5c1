// The OEM4-generation driver's corrections: rover and reference-station
// set-up, correction links over radio, the receiver's GSM modem (packets,
// BREVIK commands or control records through a pass-through port) and the
// controller's internet link.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Novatel5.h"
#include "app/gnss/drivers/ModemControlRecord.h"
#include "app/totalstation/GPSSerial.h"
#include "app/gnss/drivers/DriverText.h"
#include "ui/CLoadStr.h"

namespace {

using g2text::FormatOrOverlong;
using g2text::ParityLetter;
using g2text::Text;

const char* FlowText(int flow) { return flow == 1 ? "xon" : flow == 2 ? "cts" : "n"; }

// A length-prefixed text of a modem packet; profile texts are bounded by
// their fields, and a packet over 255 bytes is refused by the packet send.
void AddText(std::vector<unsigned char>& data, const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    data.push_back(static_cast<unsigned char>(n > 255 ? 255 : n));
    data.insert(data.end(), text, text + (n > 255 ? 255 : n));
}

}  // namespace

// The radio packet's code of a port speed; 3 for any other.
unsigned char G2Novatel5::BaudCode(int baud)
{
    switch (baud) {
    case 4800:
        return 0;
    case 9600:
        return 1;
    case 19200:
        return 2;
    case 57600:
        return 4;
    case 115200:
        return 5;
    default:
        return 3;
    }
}


void G2Novatel5::ChooseCorrectionPort()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return;
    static const char* kPorts[] = {"com1", "com2", "aux", "xcom2", "xcom3"};
    const int index = profile->Correction.Port.m_port;
    if (index >= 0 && index <= 4)
        SetCorrectionPort(kPorts[index]);
}

int G2Novatel5::SetRoverMode(int format)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    StopOutputs();
    int result = 1;
    const std::string port = CorrectionPort();
    auto interfaceMode = [&] {
        if (format == 1)
            Send(FormatOrOverlong("interfacemode %s rtcm novatel", port.c_str()));
        else if (format == 2)
            Send(FormatOrOverlong("interfacemode %s rtcmv3 novatel", port.c_str()));
        else if (format == 4 || format == 8)
            Send(FormatOrOverlong("interfacemode %s cmr novatel", port.c_str()));
    };
    static const char* kSetUp[] = {"fix none",          "dgpstimeout 10",      "rtktimeout 10",
                                   "rtksolution auto",  "rtkbaseline unknown", "rtkdynamics dynamic",
                                   "rtknetwork auto"};
    if (IsModel(0x20001u)) {
        if (format != -1) {
            const int mode = profile->Correction.Mode;
            unsigned char modeByte = 2;
            if (profile->Correction.Port.m_port == 1)
                modeByte = mode == 4 ? 130 : 2;
            else
                modeByte = mode == 4 ? 18 : mode == 8 ? 34 : mode == 1024 ? 66 : 2;
            const unsigned char formatByte = format == 1 ? 0 : format == 2 ? 1 : 2;
            result = Packet(8, {modeByte, formatByte, 255,
                                static_cast<unsigned char>(profile->CurrentTolerance().SVElevation), 99});
        }
    } else if (IsBrevikModel()) {
        for (const char* c : kSetUp)
            SendLine(c);
        SendLine("rtksource auto \"any\"");
        SendLine("psrdiffsource auto \"any\"");
        interfaceMode();
    } else {
        for (const char* c : kSetUp)
            SendLine(c);
        if (IsModel(0x800008u)) {
            SendLine((profile->OmniSTAR.Mode & 4) ? "rtksource auto \"any\"" : "rtksource none");
            SendLine((profile->OmniSTAR.Mode & 2) ? "psrdiffsource auto \"any\"" : "psrdiffsource none");
            SendLine("hpstaticinit disable");
        } else {
            SendLine("rtksource auto \"any\"");
            SendLine("psrdiffsource auto \"any\"");
        }
        interfaceMode();
        if (!port.empty()) {
            if (profile->Correction.Mode == 8 && profile->Mobile.Mode == 8 && profile->NTRIP.CasterNMEA == 1)
                result = Send(FormatOrOverlong("log %s gpgga ontime 5", port.c_str())) == 0 ? 1 : 0;
            else
                Send(FormatOrOverlong("unlog %s gpgga", port.c_str()));
        }
    }
    StartOutputs();
    return result;
}

int G2Novatel5::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

int G2Novatel5::StartBaseAt(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    height += AntennaHeightL1();
    StopOutputs();
    int failures = 0;
    const int message = profile->Correction.Message;
    if (IsModel(0x20001u)) {
        const unsigned char formatByte = message == 1 ? 0 : message == 4 ? 2 : message == 8 ? 3 : 1;
        const std::string position = FormatOrOverlong("%.8lf %.8lf %.3lf", latitude, longitude, height);
        std::vector<unsigned char> data = {formatByte, static_cast<unsigned char>(stationId),
                                           static_cast<unsigned char>(position.size() + 1)};
        data.insert(data.end(), position.begin(), position.end());
        data.push_back(0);
        failures += Packet(114, data) != 1;
        // The reference output follows the position without a second output
        // stop, so the outputs run again once the base is set up.
        const bool port1 = profile->Correction.Port.m_port == 1;
        const bool gsm = profile->Correction.Mode == 8;
        const unsigned char output = port1 ? (gsm ? 1 : 129) : (gsm ? 33 : 17);
        failures += Packet(8, {output}) != 1;
    } else {
        const std::string port = CorrectionPort();
        const char* p = port.c_str();
        std::vector<std::string> commands = {FormatOrOverlong("fix position %.10lf %.10lf %.3lf", latitude, longitude, height)};
        if (message == 1) {
            commands.push_back(FormatOrOverlong("interfacemode %s none rtcm off", p));
            commands.push_back(FormatOrOverlong("dgpstxid rtcm \"%d\"", stationId));
            commands.push_back(FormatOrOverlong("log %s rtcm3 ontime 15.0", p));
            commands.push_back(FormatOrOverlong("log %s rtcm22 ontime 15.0", p));
            const int rtcm = profile->Correction.MsgRTCM;
            if (rtcm == 1)
                commands.push_back(FormatOrOverlong("log %s rtcm1819 ontime 1.0", p));
            else if (rtcm == 2)
                commands.push_back(FormatOrOverlong("log %s rtcm1 ontime 1.0", p));
            else if (rtcm == 4) {
                commands.push_back(FormatOrOverlong("log %s rtcm1 ontime 1.0", p));
                commands.push_back(FormatOrOverlong("log %s rtcm1819 ontime 1.0", p));
            }
        } else if (message == 2) {
            commands.push_back(FormatOrOverlong("interfacemode %s none rtcmv3 off", p));
            commands.push_back(FormatOrOverlong("dgpstxid rtcmv3 \"%d\"", stationId));
            commands.push_back(FormatOrOverlong("log %s rtcm1006 ontime 10", p));
            commands.push_back(FormatOrOverlong("log %s rtcm1004 ontime 1", p));
            commands.push_back(FormatOrOverlong("log %s rtcm1012 ontime 1", p));
        } else if (message == 4 || message == 8) {
            commands.push_back(FormatOrOverlong("interfacemode %s none cmr off", p));
            commands.push_back(FormatOrOverlong("dgpstxid cmr \"%d\"", stationId));
            commands.push_back(FormatOrOverlong("log %s cmrobs ontime 1.0", p));
            if (message == 4) {
                commands.push_back(FormatOrOverlong("log %s cmrref ontime 10.0", p));
                commands.push_back(FormatOrOverlong("log %s cmrdesc ontime 10.0", p));
            } else {
                commands.push_back(FormatOrOverlong("log %s cmrplus ontime 1.0", p));
            }
        }
        for (const std::string& c : commands)
            failures += Send(c) != 0;
    }
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

int G2Novatel5::QueryBasePositionInto(double* latitude, double* longitude, double* height)
{
    if (SendLine("log fixa once") != 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_textMutex);
    if (latitude)
        *latitude = m_fixed.latitude;
    if (longitude)
        *longitude = m_fixed.longitude;
    if (height)
        *height = m_fixed.height;
    return 1;
}

int G2Novatel5::StopCorrections()
{
    GetInternet().Stop();
    const structProfileG2* profile = GetProfile();
    int failures = 0;
    if (IsModel(0x20001u)) {
        StopOutputs();
        Packet(8, {0});
        Packet(25, {0});
        Packet(24, {0});
        StartOutputs();
    } else if (IsBrevikModel()) {
        if (profile && profile->Correction.Mode == 8) {
            CloseBrevikModem();
            failures += SendLine("rtksource auto") != 0;
            failures += SendLine("psrdiffsource auto") != 0;
        }
    } else {
        failures += SendLine("rtksource none") != 0;
        failures += SendLine("psrdiffsource none") != 0;
        failures += SendLine("unlogall all_ports") != 0;
        if (IsModel(0x1000002u)) {
            SendLine("comvout aux off");
            {
                auto lock = WorkLock();
                Work().correction.sourceText.Empty();
            }
            PublishData(0);
        }
    }
    SetCorrectionState(0);
    return failures == 0 ? 1 : 0;
}

int G2Novatel5::DisconnectModem(int maxSends)
{
    ModemControlRecord close;
    close.MakeClose();
    for (int i = 0; i < maxSends; ++i)
        if (SendHex(close, 5) == 0)
            return 1;
    return 0;
}

int G2Novatel5::RequestSourcetable(int argument)
{
    (void)argument;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const int mode = profile->Correction.Mode;
    if (IsModel(0x20001u) && mode == 8) {
        StopOutputs();
        std::vector<unsigned char> data = {0};
        AddText(data, profile->NTRIP.IPAddress);
        data.push_back(static_cast<unsigned char>(profile->NTRIP.Port >> 8));
        data.push_back(static_cast<unsigned char>(profile->NTRIP.Port & 0xFF));
        AddText(data, profile->NTRIP.Username);
        AddText(data, profile->NTRIP.Password);
        const int ok = Packet(53) == 1 && Packet(8, {0}) == 1 && Packet(50, data) == 1;
        StartOutputs();
        return ok ? 1 : 0;
    }
    if (IsBrevikModel() && mode == 8) {
        StopOutputs();
        const int r = SetBrevikModemServer();
        StartOutputs();
        return r == 1 ? 1 : 0;
    }
    if ((IsModel(0x20001u) || IsBrevikModel()) && mode == 1024)
        return GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1
                   ? 1
                   : 0;
    if (IsModel(0x1000002u)) {
        const std::string port = CorrectionPort();
        if (port.empty())
            return 1;
        const char* p = port.c_str();
        StopOutputs();
        int failures = 0;
        failures += Send(FormatOrOverlong("interfacemode %s novatel novatel", p), 30) != 0;
        Send(FormatOrOverlong("log pass%sa onnew", p));
        ModemControlRecord r;
        r.MakeSocketAddress(profile->NTRIP.IPAddress, profile->NTRIP.Port);
        SendHex(r, 30);
        r.MakeType27();
        SendHex(r, 0);
        const std::string request =
            "GET / HTTP/1.0\r\nUser-Agent: NTRIP Norvane\r\nAccept: */*\r\nConnection: close\r\n\r\n";
        r.MakeData(request.data(), static_cast<int>(request.size()));
        failures += SendHex(r, 30) != 0;
        {
            auto lock = WorkLock();
            m_sourcetableState = 0;
        }
        failures += Send(FormatOrOverlong("unlog pass%sa", p)) != 0;
        SetRoverMode(profile->Correction.Message);
        StartOutputs();
        return failures == 0 ? 1 : 0;
    }
    return 1;
}

int G2Novatel5::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const int mode = profile->Correction.Mode;
    const bool haveMount = mountpoint && *mountpoint;
    auto internetCaster = [&](bool roverMode) {
        G2Internet& internet = GetInternet();
        internet.RemoveAllNTRIPClients();
        internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mountpoint ? mountpoint : "",
                                profile->NTRIP.Username, profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
        if (internet.StartCorrections(G2Internet::ModeNTRIPClient) != 1)
            return 0;
        return roverMode ? SetRoverMode(profile->Correction.Message) : 1;
    };
    if (IsModel(0x20001u) && mode == 8) {
        StopOutputs();
        int result = 0;
        if (haveMount) {
            std::vector<unsigned char> data = {0};
            AddText(data, profile->NTRIP.IPAddress);
            data.push_back(static_cast<unsigned char>(profile->NTRIP.Port >> 8));
            data.push_back(static_cast<unsigned char>(profile->NTRIP.Port & 0xFF));
            AddText(data, mountpoint);
            AddText(data, profile->NTRIP.Username);
            AddText(data, profile->NTRIP.Password);
            data.push_back(0);
            if (Packet(53) == 1 && Packet(8, {0}) == 1 && Packet(56, data) == 1)
                result = SetRoverMode(profile->Correction.Message);
        } else {
            result = Packet(53);
        }
        StartOutputs();
        return result;
    }
    if (IsModel(0x20001u) && mode == 1024)
        return internetCaster(true);
    if (IsBrevikModel()) {
        if (mode == 8) {
            StopOutputs();
            int result = SetBrevikModemNtrip(mountpoint ? mountpoint : "", uploadPosition);
            if (result == 1)
                result = SetRoverMode(profile->Correction.Message);
            StartOutputs();
            return result == 1 ? 1 : 0;
        }
        if (mode == 1024)
            return internetCaster(false);
        return 1;
    }
    if (IsModel(0x1000002u)) {
        const std::string port = CorrectionPort();
        const char* p = port.c_str();
        StopOutputs();
        int failures = 0;
        failures += Send(FormatOrOverlong("interfacemode %s novatel novatel", p), 30) != 0;
        failures += Send(FormatOrOverlong("log pass%sa onnew", p)) != 0;
        int result = 1;
        if (haveMount) {
            ModemControlRecord r;
            r.MakeNtripConnect(profile->NTRIP.Username, profile->NTRIP.Password, profile->NTRIP.IPAddress,
                               profile->NTRIP.Port, mountpoint, uploadPosition ? 1 : 0);
            failures += SendHex(r, 30) != 0;
            failures += Send(FormatOrOverlong("unlog pass%sa", p)) != 0;
            result = failures == 0 ? SetRoverMode(profile->Correction.Message) : 0;
        } else {
            DisconnectModem(5);
            Send(FormatOrOverlong("unlog pass%sa", p));
            Send(FormatOrOverlong("unlog %s gpgga", p));
        }
        StartOutputs();
        return result;
    }
    return 1;
}

int G2Novatel5::GsmSetUpPackets()
{
    const structProfileG2* profile = GetProfile();
    Host().UpdateWaitText(Text(15145));
    std::vector<unsigned char> login;
    AddText(login, profile->GSM.Username);
    AddText(login, profile->GSM.Password);
    std::vector<unsigned char> apn;
    AddText(apn, profile->GSM.APN);
    if (Packet(25, {0}) != 1 || Packet(53) != 1 || Packet(35, {130}) != 1 || Packet(33, login) != 1 ||
        Packet(34, apn) != 1)
        return 0;
    Host().UpdateWaitText(L"Powering GSM");
    if (Packet(24, {1}) != 1 || Packet(53) != 1)
        return 0;
    Host().UpdateWaitText(L"Waiting for signal");
    for (int poll = 0; poll < 30; ++poll) {
        unsigned char reply[kCommandSize] = {};
        int replyLength = 0;
        if (Packet(40, {}, reply, &replyLength) != 1 || replyLength != 6)
            continue;
        if (reply[4] <= 31)
            return 1;
        Sleep(1000);
    }
    return 0;
}

void G2Novatel5::ConnectedToInternet()
{
    {
        auto lock = WorkLock();
        Work().correction.sourceText = L"Connected to internet";
    }
    PublishData(0);
}

int G2Novatel5::RadioTask(int kind, const char* prefix, int model)
{
    if (kind == 3) {
        Host().UpdateWaitText(Text(15143));
        return QueryRadioPassThrough(model, prefix, &GetRadioSettings());
    }
    Host().UpdateWaitText(Text(15144));
    RadioSettings& s = GetRadioSettings();
    return ConfigureRadioPassThrough(model, prefix, 4, s.currentChannel, s.protocol, s.power, &s);
}

int G2Novatel5::StartCorrectionsBody(int linkKind, bool& failed)
{
    structProfileG2* profile = GetProfile();
    const int mode = profile->Correction.Mode;
    auto fail = [&] {
        failed = true;
        return 0;
    };
    if (IsModel(0x20001u)) {
        SetCorrectionPort("com2");
        if (profile->Correction.Port.m_port == 1 &&
            Packet(115, {BaudCode(static_cast<int>(profile->Correction.Port.m_baud))}) != 1)
            return fail();
        if (mode == 4 && profile->Correction.Port.m_port == 2) {
            if (linkKind >= 1 && linkKind <= 3) {
                Host().UpdateWaitText(L"Powering radio");
                if (Packet(24, {0}) != 1 || Packet(25, {1}) != 1)
                    return fail();
            }
            if ((linkKind == 3 || linkKind == 4) && RadioTask(linkKind, nullptr, profile->Radio.Model) != 1)
                return fail();
        } else if (mode == 8) {
            if (GsmSetUpPackets() != 1)
                return fail();
        } else if (mode == 1024) {
            profile->Correction.Port.m_port = 2;
            if (Packet(25, {0}) != 1 || Packet(24, {0}) != 1)
                return fail();
            GetInternet().SetForwarding(G2Internet::ForwardWrite);
            if (GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1)
                return fail();
        }
    } else if (IsBrevikModel()) {
        if (mode == 2) {
            const unsigned char five = 5;
            SendModemFrame(59, &five, 1);
            SetCorrectionPort("com2");
        } else if (mode == 8) {
            SetCorrectionPort("com2");
            Host().UpdateWaitText(Text(15145));
            const unsigned char four = 4;
            SendModemFrame(59, &four, 1);
            if (ConfigureBrevikModem() != 1)
                return fail();
        } else if (mode == 1024) {
            G2Internet& internet = GetInternet();
            if (profile->Internet.DataPort != 0) {
                const unsigned char five = 5;
                SendModemFrame(59, &five, 1);
                internet.SetForwarding(G2Internet::ForwardSerial);
                internet.SetSerialPort(profile->Internet.DataPort, 19200, 8, 1, 0);
            } else {
                const unsigned char six = 6;
                SendModemFrame(59, &six, 1);
                internet.SetForwarding(G2Internet::ForwardWrite);
            }
            if (profile->Internet.Mode == 4) {
                // The network server gets the user name and the password,
                // each in its own place.
                internet.SetNetworkClient(profile->Network.IPAddress, profile->Network.Port,
                                          profile->Network.Username, profile->Network.Password,
                                          profile->Network.NMEA);
                if (internet.StartCorrections(G2Internet::ModeNetworkClient) != 1)
                    return fail();
            } else if (profile->Internet.Mode == 8) {
                Host().UpdateWaitText(L"Testing internet connection");
                if (internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1)
                    return fail();
            }
        }
    } else if (mode != 1) {
        ChooseCorrectionPort();
        if (mode == 2 || mode == 4 || mode == 8) {
            const std::string port = CorrectionPort();
            const char* p = port.c_str();
            const PortSettings& c = profile->Correction.Port;
            if (Send(FormatOrOverlong("com %s %d %s %d %d %s off on", p, static_cast<int>(c.m_baud), ParityLetter(c.m_parity),
                         static_cast<int>(c.m_dataBits), static_cast<int>(c.m_stopBits), FlowText(c.m_flowControl))) != 0 ||
                Send(FormatOrOverlong("interfacemode %s novatel novatel", p)) != 0)
                return fail();
            if (mode == 4) {
                Host().UpdateWaitText(Text(15159));
                const int radio = profile->Radio.Model;
                if (radio == 4 || radio == 16384) {
                    if (Send(FormatOrOverlong("log pass%sa onnew", p)) != 0)
                        return fail();
                    const int ch = profile->Radio.Channel;
                    Send(FormatOrOverlong("sendhex %s 3 2B2B2B", p), 2);
                    Send(FormatOrOverlong("sendhex %s 4 0103%02X%02X", p, ch & 0xFF, (252 - ch) & 0xFF), 4);
                    Send(FormatOrOverlong("sendhex %s 3 011EE1", p), 4);
                    Send(FormatOrOverlong("sendhex %s 4 011D00E2", p), 4);
                    Send(FormatOrOverlong("unlog pass%sa", p));
                } else if (radio == 32) {
                    if (Send(FormatOrOverlong("log pass%sa onnew", p)) != 0)
                        return fail();
                    const std::string prefix = FormatOrOverlong("send %s ", p);
                    int r = 1;
                    if (linkKind == 3 || linkKind == 4)
                        r = RadioTask(linkKind, prefix.c_str(), 32);
                    Send(FormatOrOverlong("unlog pass%sa", p));
                    if (r != 1)
                        return fail();
                }
            } else if (mode == 8) {
                Host().UpdateWaitText(Text(15145));
                if (IsModel(0x1000002u)) {
                    const int a = Send(FormatOrOverlong("log pass%sa onnew", p));
                    const int b = SendLine("appcontrol USERGPIO 1 0");
                    DisconnectModem(4);
                    ModemControlRecord r;
                    r.MakeGprsAttach(profile->GSM.Username, profile->GSM.Password, profile->GSM.APN, 0);
                    if (SendHex(r, 30) != 0 || a != 0 || b != 0)
                        return fail();
                    if (profile->Mobile.Mode == 4) {
                        Host().UpdateWaitText(L"Connecting to internet");
                        r.MakeTcpConnect(profile->Network.Username, profile->Network.Password,
                                         profile->Network.IPAddress, profile->Network.Port, "");
                        if (SendHex(r, 30) != 0)
                            return fail();
                        if (profile->Network.NMEA == 1)
                            Send(FormatOrOverlong("log %s gpgga ontime 5", p));
                        ConnectedToInternet();
                    } else if (profile->Mobile.Mode == 8) {
                        Host().UpdateWaitText(Text(15147));
                        r.MakeSocketAddress(profile->NTRIP.IPAddress, profile->NTRIP.Port);
                        if (SendHex(r, 30) != 0)
                            return fail();
                        ConnectedToInternet();
                    }
                    Send(FormatOrOverlong("unlog pass%sa", p));
                }
            }
        }
    }
    return 1;
}

int G2Novatel5::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    StopOutputs();
    CGPSSerial& port = GetPort();
    port.SetInactivityCheck(0);
    bool failed = false;
    StartCorrectionsBody(linkKind, failed);
    if (!failed && profile->Correction.Mode != 1) {
        if (linkKind == 1) {
            Host().UpdateWaitText(Text(15150));
            failed = SetRoverMode(profile->Correction.Message) != 1;
        } else if (linkKind == 2) {
            Host().UpdateWaitText(Text(15150));
            failed = StartBase() != 1;
        }
    }
    StartOutputs();
    SetCorrectionState(2);
    port.SetInactivityCheck(1);
    return failed ? 0 : 1;
}
