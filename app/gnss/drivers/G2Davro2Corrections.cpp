// Corrections, rover and reference station of the newer Davro receivers.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/gnss/G2Model.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Davro2.h"
#include "app/totalstation/GPSSerial.h"
#include "app/gnss/drivers/DriverText.h"
#include "ui/CLoadStr.h"

namespace {

using g2text::FormatOrEmpty;
using g2text::Text;

// StartCorrections and ConnectModemToCaster send these before opening a new stream and ignore the
// replies, so a refused line does not count as a failure. StopCorrections walks its own list,
// which also has port 0.
const char* const kStreamsOff[] = {"$PDVRS,RTK,2,0,100", "$PDVRS,RTK,2,0,101", "$PDVRS,RTK,2,0,102",
                                   "$PDVRS,RTK,2,0,1",   "$PDVRS,RTK,2,0,2",   "$PDVRS,RTK,2,0,3"};

}  // namespace

// Mode 1024, the controller's internet link, is the one mode that gives 0; a null profile gives 1.
int G2Davro2::AcceptsCorrectionMode()
{
    structProfileG2* profile = GetProfile();
    return profile && profile->Correction.Mode == 1024 ? 0 : 1;
}

// Turns the profile's port index into the receiver's port number and keeps it in
// m_correctionsPort, where later commands read it. Index 2 gives "3" and index 4 gives "13". An
// index outside 0..7 leaves the previous port in place.
void G2Davro2::SetCorrectionsPortFromProfile()
{
    structProfileG2* profile = GetProfile();
    if (!profile)
        return;
    int index = profile->Correction.Port.m_port;
    // On these two models the modem (mode 8) moves from index 1 to index 2, so the commands name
    // port "3" instead of "2". The cast is needed because 0x80010002 does not fit a positive int.
    if ((static_cast<unsigned>(m_modelCode) == 0x100100u || static_cast<unsigned>(m_modelCode) == 0x80010002u) &&
        index == 1 && profile->Correction.Mode == 8)
        index = 2;
    static const char* kPorts[] = {"1", "2", "3", "4", "13", "9", "10", "11"};
    if (index >= 0 && index <= 7) {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_correctionsPort = kPorts[index];
    }
}

// Translates the profile's message flag into the three values SetRoverMode puts in its RTK
// command. With a null profile or an unlisted flag, format and c stay empty and b is "0", so the
// command goes out with empty fields.
void G2Davro2::RoverCodes(std::string& format, std::string& b, std::string& c) const
{
    const structProfileG2* profile = GetProfile();
    const int message = profile ? profile->Correction.Message : 0;
    format.clear(), b = "0", c.clear();
    switch (message) {
    case 1:
        format = "10", b = "3", c = "6";
        break;
    case 2:
        format = "13", b = "4", c = "6";
        break;
    case 4:
    case 8:
        format = "12", b = "0", c = "0";
        break;
    case 16:
        format = "0", b = "0", c = "0";
        break;
    case 512:
        format = "16", b = "0", c = "0";
        break;
    case 8192:
        format = "17", b = "0", c = "0";
        break;
    default:
        break;
    }
}

// The base counterpart of RoverCodes; StartBaseAt places the four texts. The two tables differ:
// message 4 is "9" here but "12" for the rover. Without a match f and list stay empty while x and
// y are "0".
void G2Davro2::BaseCodes(std::string& f, std::string& x, std::string& y, std::string& list) const
{
    const structProfileG2* profile = GetProfile();
    const int message = profile ? profile->Correction.Message : 0;
    const int rtcm = profile ? profile->Correction.MsgRTCM : 0;
    f.clear(), x = "0", y = "0", list.clear();
    if (message == 1) {
        // Message 1 is split further by MsgRTCM. For a value other than 1, 2 or 4, f, y and list
        // are empty and only x keeps its "3".
        x = "3";
        if (rtcm == 1)
            f = "7", y = "6", list = "0,12,0,4,0";
        else if (rtcm == 2)
            f = "3", y = "6", list = "12,4,14,10";
        else if (rtcm == 4)
            f = "10", y = "6", list = "0,12,0,4,0,4,14,10";
        else
            y.clear();
    } else if (message == 2) {
        f = "13", x = "4", y = "6", list = "4,10,15,0,0";
    } else if (message == 4) {
        f = "9", list = "0,10,15,4";
    } else if (message == 8) {
        f = "12", list = "0,4";
    } else if (message == 16) {
        f = "0", list = "0,0,0,10,15,4,0";
    } else if (message == 512) {
        f = "16", list = "4,10,15,0";
    } else if (message == 8192) {
        f = "17", list = "4,10,15,0";
    }
}

// Assigns the port to the RS232 device in the base role "101" (instrument type 16) or the rover
// role "102", then sets its line parameters. The second command is sent even if the first fails.
// Returns 1 only when both succeed, and 0 at once for a null profile or port.
int G2Davro2::SetDataPort(UINT instrumentType, const char* port)
{
    structProfileG2* profile = GetProfile();
    if (!profile || !port)
        return 0;
    const PortSettings& p = profile->Correction.Port;
    // A rate without a case below gets code "8". The codes are the receiver's own numbers, so 9600
    // becomes "6" and 115200 becomes "10".
    const char* baud = "8";
    switch (p.m_baud) {
    case 1200: baud = "3"; break;
    case 2400: baud = "4"; break;
    case 4800: baud = "5"; break;
    case 9600: baud = "6"; break;
    case 19200: baud = "7"; break;
    case 57600: baud = "9"; break;
    case 115200: baud = "10"; break;
    default: break;
    }
    // Parity 1 and 2 change places between profile and receiver; any other value becomes "0".
    const char* parity = p.m_parity == 1 ? "2" : p.m_parity == 2 ? "1" : "0";
    int failures = 0;
    CountFailure(Send(FormatOrEmpty("$PDVRS,DPM,%s,|RS232,%s", instrumentType == 16 ? "101" : "102", port)), failures);
    // The port number comes from CorrectionsPort(), not from the port argument, so callers must
    // pass the same port for both commands to meet.
    CountFailure(Send(FormatOrEmpty("$PDVRS,PRT,%s,%s,%s,%s,%s,%s", CorrectionsPort().c_str(), baud, parity,
                             p.m_dataBits == 7 ? "7" : "8", p.m_stopBits == 2 ? "2" : "1",
                             p.m_flowControl == 2 ? "2" : "0")),
                 failures);
    return failures == 0 ? 1 : 0;
}

// Builds and sends the one command that opens the rover stream. The format argument matters only
// as -1, which closes the stream on the corrections port; otherwise the codes come from the
// profile's message flag. Both ways wait up to 12 s and return 1 on success, the reverse of Send's
// 0.
int G2Davro2::SetRoverMode(int format)
{
    const std::string port = CorrectionsPort();
    if (format == -1)
        return Send(FormatOrEmpty("$PDVRS,RTK,2,0,%s", port.c_str()), 12) == 0 ? 1 : 0;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    std::string code, b, c;
    RoverCodes(code, b, c);
    // Indexed by the profile's network value: 1 gives "4" and 4 gives "1". A value outside 0..5
    // falls back to "0".
    static const char* kNetwork[] = {"0", "4", "5", "6", "1", "2"};
    const int n = profile->Correction.Network;
    const char* network = n >= 0 && n <= 5 ? kNetwork[n] : "0";
    std::string command;
    // The modem's network client, where the receiver itself holds the connection as port 100. One
    // filled field, user name or password, is enough to send a login; with both empty a single "0"
    // takes its place.
    if (profile->Correction.Mode == 8 && profile->Mobile.Mode == 4) {
        const bool login = profile->Network.Username[0] || profile->Network.Password[0];
        const std::string loginText =
            login ? FormatOrEmpty("1,%s,%s", profile->Network.Username, profile->Network.Password) : std::string("0");
        command = FormatOrEmpty("$PDVRS,RTK,1,1,100,%s,%s,,0,%s,%s,1,1,%s,%s,0", code.c_str(), "65535", c.c_str(), b.c_str(),
                         network, loginText.c_str());
    } else if (profile->Correction.Mode == 8 && profile->Mobile.Mode == 8) {
        command = FormatOrEmpty("$PDVRS,RTK,1,1,100,%s,%s,,0,%s,%s,1,1,%s,0,0", code.c_str(), "65535", c.c_str(), b.c_str(),
                         network);
    } else if (profile->Correction.Mode == 16) {
        command = "$PDVRS,RTK,1,1,0,14,65535,,0,0,0,1,0";
    } else {
        // Mind the order: c goes before b. With port "3" and message 2 the line is
        // "$PDVRS,RTK,1,1,3,13,65535,,0,6,4,1,0".
        command = FormatOrEmpty("$PDVRS,RTK,1,1,%s,%s,%s,,0,%s,%s,1,0", port.c_str(), code.c_str(), "65535", c.c_str(),
                         b.c_str());
    }
    return Send(command, 12) == 0 ? 1 : 0;
}

// Starts the base stream on the corrections port and then sends the same position again with INI.
// Both commands are always sent, and the result is 1 only if both are accepted.
int G2Davro2::StartBaseAt(double latitude, double longitude, double height, int id)
{
    std::string f, x, y, list;
    BaseCodes(f, x, y, list);
    // Latitude, longitude and height become one text of three fields: 49.5, -0.5 and 100 give
    // "4930.0000000000,-0030.0000000000,100.000".
    const std::string position =
        FormatOrEmpty("%s,%s,%.3lf", FormatLatLon(latitude).c_str(), FormatLatLon(longitude).c_str(), height);
    const std::string idText = std::to_string(id);
    int failures = 0;
    // The station number fills two fields, and y goes before x. With port "3", message 2 and id 7
    // the line starts "$PDVRS,RTK,0,1,3,13,7,7,0,6,4," and continues with the position.
    CountFailure(Send(FormatOrEmpty("$PDVRS,RTK,0,1,%s,%s,%s,%s,0,%s,%s,%s,3,0,1,%s", CorrectionsPort().c_str(), f.c_str(),
                             idText.c_str(), idText.c_str(), y.c_str(), x.c_str(), position.c_str(), list.c_str())),
                 failures);
    CountFailure(Send(FormatOrEmpty("$PDVRS,INI,16,%s", position.c_str())), failures);
    return failures == 0 ? 1 : 0;
}

int G2Davro2::StartBaseFromProfile()
{
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

int G2Davro2::StartBase() { return StartBaseFromProfile(); }

int G2Davro2::QueryBasePosition() { return QueryBasePositionInto(nullptr, nullptr, nullptr); }

// Send returns only a status, so the values are taken from the stored base position once the query
// has succeeded. Each pointer may be null; with all three null, as in QueryBasePosition, only the
// query itself is done. On failure nothing is written and the result is 0.
int G2Davro2::QueryBasePositionInto(double* latitude, double* longitude, double* height)
{
    if (Send(FormatOrEmpty("$PDVRQ,RTK,0,200,%s", CorrectionsPort().c_str())) != 0)
        return 0;
    const G2DataPosGeod base = BasePosition();
    if (latitude)
        *latitude = base.latitude;
    if (longitude)
        *longitude = base.longitude;
    if (height)
        *height = base.height;
    return 1;
}

// Closes whatever StartCorrections may have opened, without knowing which link was in use. Replies
// are ignored and the result is always 1, so one refused command does not keep the rest from being
// shut down.
int G2Davro2::StopCorrections()
{
    SendSentence("$PDVRS,CTL,128,0");
    for (const char* s : {"$PDVRS,RTK,2,0,100", "$PDVRS,RTK,2,0,101", "$PDVRS,RTK,2,0,102", "$PDVRS,RTK,2,0,0",
                          "$PDVRS,RTK,2,0,1", "$PDVRS,RTK,2,0,2", "$PDVRS,RTK,2,0,3"})
        SendSentence(s);
    Send(FormatOrEmpty("$PDVRS,NET,100,%s,0,0", CorrectionsPort().c_str()), -1, 3);
    structProfileG2* profile = GetProfile();
    // In these modes a serial cable may have carried corrections. Port 1 therefore goes back to
    // baud code 10 (115200), no parity, 8 data bits and 1 stop bit, and is assigned to role 106
    // again.
    if (profile && (profile->Correction.Mode == 2 || (profile->Correction.Mode == 1024 && profile->Internet.DataPort > 0))) {
        SendSentence("$PDVRS,PRT,1,10,0,8,1,0");
        SendSentence("$PDVRS,DPM,106,RS232,1");
    }
    SetCorrectionState(0);
    // The internet link stops before the socket closes, because in driver forwarding its data is
    // meant for that socket.
    GetInternet().Stop();
    GetPort().CloseAuxSocket();
    return 1;
}

// Does the port 1 reset in every mode, where StopCorrections does it only for some.
int G2Davro2::ResetDataPort()
{
    StopCorrections();
    SendSentence("$PDVRS,DPM,106,RS232,1");
    SendSentence("$PDVRS,PRT,1,10,0,8,1,0");
    return 1;
}

// Null or empty data is skipped, and the result of the socket is not passed on: the caller gets 1
// in every case.
int G2Davro2::ForwardCorrections(const char* bytes, int length)
{
    if (bytes && length > 0)
        GetPort().SendAuxSocket(bytes, length);
    return 1;
}

// Connects the selected radio. linkKind 1 starts the rover and 2 the base, 3 reads the radio's
// channels and 4 sets the selected one. StartCorrections ignores the return value, so a failure
// counts only if it is added to failures.
int G2Davro2::StartRadio(int linkKind, int& failures)
{
    G2DataRadioConfig& radios = GetRadioConfig();
    const int selected = radios.GetSelectedDevice();
    if (selected < 0) {
        ++failures;
        return 0;
    }
    const std::string device = radios.GetDevice(selected)->name.ToUtf8();
    const std::string port = CorrectionsPort();
    const char* role = Instrument() == 16 ? "101" : "102";
    // Kind 3 fills the list afresh, so old channels go first. It is emptied again if the query
    // fails, which keeps a partly read list from being shown as complete.
    if (linkKind == 3)
        radios.RemoveAllChannels();
    // The receiver gets 3 s before and after the device is assigned to the port; the commands that
    // follow address the radio through that assignment.
    Sleep(3000);
    const int dpm = Send(FormatOrEmpty("$PDVRS,DPM,%s,%s,%s", role, device.c_str(), port.c_str()));
    Sleep(3000);
    if (linkKind == 1 || linkKind == 2) {
        // Here a refused device assignment is a real failure and ends the start. For kinds 3 and 4
        // the same status only leads to the warning at the end.
        if (CountFailure(dpm, failures) != 0)
            return 0;
        Host().UpdateWaitText(Text(15150));
        CountFailure(linkKind == 1 ? (SetRoverMode(0) == 1 ? 0 : 1) : (StartBaseFromProfile() == 1 ? 0 : 1),
                     failures);
        return 1;
    }
    if (linkKind != 3 && linkKind != 4)
        return 1;
    bool radioFailed = dpm != 0;
    const bool antennaValue = ExternalAntennaApplies(GetConfig() && GetConfig()->GetModel().option2 == 1);
    if (!radioFailed) {
        Host().UpdateWaitText(Text(linkKind == 3 ? 15143 : 15144));
        radioFailed = Send(FormatOrEmpty("$PDVRS,RTK,1,1,%s,9,65535,,0,0,0,1,0", port.c_str()), 12) != 0;
        if (linkKind == 3) {
            if (Send(FormatOrEmpty("$PDVRQ,DCT,0,200,%s", port.c_str()), 10, 3) != 0) {
                radioFailed = true;
                radios.RemoveAllChannels();
            }
            if (antennaValue && SendSentence("$PDVRQ,CTL,0,200,512") != 0)
                radioFailed = true;
        } else {
            const int channel = radios.GetSelectedChannel();
            // A negative channel means none is selected; the command is then left out without a
            // warning.
            if (channel >= 0 &&
                Send(FormatOrEmpty("$PDVRS,DCT,%s,%s,1,%d", port.c_str(), device.c_str(), channel), 10, 3) != 0)
                radioFailed = true;
            if (antennaValue && Send(FormatOrEmpty("$PDVRS,CTL,512,%d", radios.antenna)) != 0)
                radioFailed = true;
        }
    }
    // The link may still work with the receiver's defaults, so this warns
    // rather than fails.
    if (radioFailed)
        Host().SetWaitWarning(L"Radio settings are incompatible. Please ensure the correct model has been selected.");
    return 1;
}

bool G2Davro2::ExternalAntennaApplies(bool modelOffersIt)
{
    structProfileG2* profile = GetProfile();
    return modelOffersIt && static_cast<unsigned>(m_modelCode) == 0x100040u && profile &&
           profile->Correction.Port.m_port == 2;
}

// Brings up the modem for the profile's mobile mode: 2 is a direct call to the other modem, 4, 8
// and 16 go over the internet. Later steps depend on earlier ones, so nearly every step runs only
// while failures is 0. The count must therefore be 0 on entry, as it is from StartCorrections.
int G2Davro2::StartModem(int linkKind, int& failures)
{
    (void)linkKind;
    structProfileG2* profile = GetProfile();
    Host().UpdateWaitText(Text(15160));
    G2DataMobileConfig& mobiles = GetMobileConfig();
    const int selected = mobiles.GetSelectedDevice();
    if (!profile || selected < 0) {
        ++failures;
        return 0;
    }
    const G2DataMobileDeviceConfig* mobile = mobiles.GetDevice(selected);
    const std::string device = mobile->name.ToUtf8();
    const std::string kind = std::to_string(mobile->deviceType);
    const bool newer = static_cast<unsigned>(m_modelCode) == 0x100100u || static_cast<unsigned>(m_modelCode) == 0x80010002u;
    const UINT instrument = Instrument();
    const char* role = newer ? (instrument == 16 ? "101" : "102") : "112";
    // A copy taken now. The change to "100" further down affects StartBaseAt but not the commands
    // built from this variable.
    std::string port = CorrectionsPort();
    const struct {
        const char *pin, *puk, *apn, *user, *password;
    } gsm{profile->GSM.PIN, profile->GSM.PUK, profile->GSM.APN, profile->GSM.Username, profile->GSM.Password};
    const char* protocol = profile->GSM.Protocol == 1 ? "1" : profile->GSM.Protocol == 2 ? "2" : "0";
    // The codes are not consecutive: rate 8 gives "5" and 9 gives "7". A rate not in the table
    // keeps "0".
    static const struct {
        int rate;
        const char* code;
    } kRates[] = {{5, "1"}, {6, "2"}, {7, "3"}, {8, "5"}, {9, "7"}, {10, "8"}, {11, "9"}};
    const char* rate = "0";
    for (const auto& r : kRates)
        if (r.rate == profile->GSM.DataRate)
            rate = r.code;
    const char* element = profile->GSM.Element == 1 ? "1" : "0";
    const int mode = profile->Mobile.Mode;
    auto ok = [&] { return failures == 0; };
    if (ExternalAntennaApplies(GetConfig() && GetConfig()->GetModel().option3 == 1))
        CountFailure(Send(FormatOrEmpty("$PDVRS,CTL,512,%d", profile->Mobile.AntennaExt)), failures);

    if (mode == 2) {
        Sleep(3000);
        CountFailure(Send(FormatOrEmpty("$PDVRS,DPM,%s,%s,%s", instrument == 16 ? "101" : "102", device.c_str(), port.c_str()),
                          -1, 3),
                     failures);
        Sleep(3000);
        if (ok())
            CountFailure(Send(FormatOrEmpty("$PDVRS,DCF,1,%s,2,10,0,8,1,2,%s,%s,%s", device.c_str(), kind.c_str(), gsm.pin,
                                     gsm.puk),
                              -1, 3),
                         failures);
        // The base leaves the number field empty and then starts its stream; the rover opens its
        // stream first and then sends the number to dial.
        if (instrument == 16) {
            if (ok())
                CountFailure(Send(FormatOrEmpty("$PDVRS,DCT,%s,%s,19,,%s,0,%s,%s,0", port.c_str(), device.c_str(), protocol,
                                         rate, element),
                                  30),
                             failures);
            if (ok() && StartBaseFromProfile() != 1)
                ++failures;
            return ok() ? 1 : 0;
        }
        if (ok() && SetRoverMode(0) != 1)
            ++failures;
        if (ok())
            CountFailure(Send(FormatOrEmpty("$PDVRS,DCT,%s,%s,19,%s,%s,0,%s,%s,0", port.c_str(), device.c_str(),
                                     profile->Mobile.DialNumber, protocol, rate, element),
                              30),
                         failures);
        if (!ok())
            return 0;
        // The rover waits 20 s after the dial settings before it asks for the connection.
        Sleep(20000);
        Host().UpdateWaitText(Text(15601));
        // Cleared before the connect command, so that a flag left from an earlier call cannot end
        // the wait, while a report that arrives during Send still counts.
        m_connectionEstablished.store(0);
        if (CountFailure(Send(FormatOrEmpty("$PDVRS,CNT,1,%s,1", port.c_str()), 40), failures) != 0)
            return 0;
        if (!WaitFlag(m_connectionEstablished, 30)) {
            ++failures;
            ReportReceiverMessage();
        }
        return ok() ? 1 : 0;
    }
    if (mode != 4 && mode != 8 && mode != 16)
        return 1;

    // For modes 4, 8 and 16 the order is fixed: assign the device, pass the access data, wait
    // until the modem is initialised, then until it is on the internet. Only then is port 100 set
    // up.
    Sleep(3000);
    CountFailure(Send(FormatOrEmpty("$PDVRS,DPM,%s,%s,%s", role, device.c_str(), port.c_str()), -1, 3), failures);
    Sleep(3000);
    if (ok())
        CountFailure(Send(FormatOrEmpty("$PDVRS,NET,100,%s,1,0,%s,%s", port.c_str(), gsm.user, gsm.password), -1, 3),
                     failures);
    if (ok())
        CountFailure(Send(FormatOrEmpty("$PDVRS,NET,101,%s,1,0,%s,%s,%s,0,0", device.c_str(), gsm.pin, gsm.puk, gsm.apn),
                          -1, 3),
                     failures);
    // StartCorrections cleared this flag and m_internetConnected before the modem commands.
    // Another caller would have to do the same, or an old 1 would end the waits at once.
    if (ok() && !WaitFlag(m_modemInitialised, 40)) {
        ++failures;
        ReportReceiverMessage();
    }
    if (ok()) {
        Host().UpdateWaitText(Text(15600));
        if (!WaitFlag(m_internetConnected, mode == 8 ? 60 : 40)) {
            ++failures;
            ReportReceiverMessage();
        }
    }
    if (!ok())
        return 0;
    if (mode == 4) {
        CountFailure(SendSentence("$PDVRS,NET,102,100,0,0"), failures);
        if (ok())
            CountFailure(Send(FormatOrEmpty("$PDVRS,PRT,100,2,0,%s,%d,0", profile->Network.IPAddress, profile->Network.Port),
                              -1, 3),
                         failures);
        Host().UpdateWaitText(Text(15600));
        if (ok() && SetRoverMode(0) != 1)
            ++failures;
        // Sent last, after the address and the stream are set. Mode 8 leaves it out here, since
        // ConnectModemToCaster sends it once a mountpoint is chosen.
        if (ok())
            CountFailure(Send("$PDVRS,CTL,128,1", 40, 3), failures);
    } else if (mode == 8) {
        CountFailure(Send(FormatOrEmpty("$PDVRS,NET,102,100,2,0,MP,%s,%s", profile->NTRIP.Password, profile->NTRIP.Username),
                          -1, 3),
                     failures);
        if (ok())
            CountFailure(Send(FormatOrEmpty("$PDVRS,PRT,100,2,0,%s,%d,0", profile->NTRIP.IPAddress, profile->NTRIP.Port), -1, 3),
                         failures);
        if (ok() && SetRoverMode(0) != 1)
            ++failures;
    } else {
        CountFailure(Send(FormatOrEmpty("$PDVRS,NET,102,100,1,0,%s,%s", profile->NTRIP.Username, profile->NTRIP.Password),
                          -1, 3),
                     failures);
        if (ok())
            CountFailure(Send(FormatOrEmpty("$PDVRS,PRT,100,2,0,%s,%d,1", profile->NTRIP.IPAddress, profile->NTRIP.Port), -1, 3),
                         failures);
        {
            // The base stream must go into port 100, so the shared port text changes before
            // StartBaseFromProfile builds its command. The braces release the lock first, because
            // that command reads the text again.
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_correctionsPort = "100";
        }
        if (ok() && StartBaseFromProfile() != 1)
            ++failures;
    }
    return ok() ? 1 : 0;
}

// Has two routes from the controller to the receiver: a serial cable when a data port is set and
// the model's modemPortChoices is not 2, otherwise the receiver's network port 48888. The caller
// must make sure the profile is not null.
int G2Davro2::StartInternet(int& failures)
{
    structProfileG2* profile = GetProfile();
    G2Internet& internet = GetInternet();
    const int modemPort = GetConfig() ? static_cast<int>(GetConfig()->GetModel().modemPortChoices) : 1;
    if (profile->Internet.DataPort != 0 && modemPort != 2) {
        if (SetDataPort(Instrument(), CorrectionsPort().c_str()) != 1) {
            ++failures;
            return 0;
        }
        internet.SetForwarding(G2Internet::ForwardSerial);
        internet.SetSerialPort(profile->Internet.DataPort, static_cast<int>(profile->Correction.Port.m_baud), 8, 1, 0);
    } else {
        {
            // From here on the corrections port is "100", so SetRoverMode below opens its stream
            // on the network port instead of the cable port. It stays so until
            // SetCorrectionsPortFromProfile runs again.
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_correctionsPort = "100";
        }
        Host().UpdateWaitText(Text(15603));
        // All three commands are sent before the check, and each refusal is added to the caller's
        // count.
        int local = 0;
        CountFailure(SendSentence("$PDVRS,PRT,100,1,0,48888,1,0"), local);
        CountFailure(SendSentence("$PDVRS,NET,102,100,0,0"), local);
        CountFailure(SendSentence("$PDVRS,RTK,1,1,100,12,65535,,0,0,0,1,0"), local);
        if (local != 0) {
            failures += local;
            return 0;
        }
        // The probe comes before any connection, since ConnectAuxSocket is later given the host
        // and port kept by the probe.
        if (GetPort().ProbeAuxSocket() != 1) {
            Host().SetWaitError(Text(15617));
            ++failures;
            return 0;
        }
        internet.SetForwarding(G2Internet::ForwardDriver);
    }
    if (profile->Internet.Mode == 4) {
        Host().UpdateWaitText(Text(15599));
        // The network server gets the user name and the password, each in
        // its own place.
        internet.SetNetworkClient(profile->Network.IPAddress, profile->Network.Port, profile->Network.Username,
                                  profile->Network.Password, profile->Network.NMEA);
        // The socket is connected before the internet link starts, so that there is somewhere for
        // the first corrections to go. The serial route needs no socket.
        if (internet.GetForwarding() == G2Internet::ForwardDriver &&
            GetPort().ConnectAuxSocket(GetPort().GetAuxProbeHost(), GetPort().GetAuxProbePort()) != 1)
            ++failures;
        if (internet.StartCorrections(G2Internet::ModeNetworkClient) != 1)
            ++failures;
        if (SetRoverMode(0) != 1)
            ++failures;
    } else if (profile->Internet.Mode == 8) {
        Host().UpdateWaitText(Text(15599));
        if (internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1)
            ++failures;
    }
    return failures == 0 ? 1 : 0;
}

// Stops the outputs, closes old streams, starts the link for the profile's correction mode and
// turns the outputs on again. There is no early return, so StartOutputs and the inactivity check
// are restored after a failure too; the result is 1 only if nothing failed.
int G2Davro2::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    structProfileG2* profile = GetProfile();
    // With outputs stopped and pauses of up to 20 s in StartModem, the line can be silent for
    // long, so the check stays off until the end.
    GetPort().SetInactivityCheck(0);
    StopOutputs();
    int failures = 0;
    // A null profile is treated as mode 1, which starts no link. The cases below may therefore use
    // profile without a test.
    const int mode = profile ? profile->Correction.Mode : 1;
    if (mode != 1) {
        SetCorrectionsPortFromProfile();
        m_modemInitialised.store(0);
        m_internetConnected.store(0);
        SendSentence("$PDVRS,CTL,128,0");
        for (const char* s : kStreamsOff)
            SendSentence(s);
        Send(FormatOrEmpty("$PDVRS,NET,100,%s,0,0", CorrectionsPort().c_str()), -1, 3);
    }
    switch (mode) {
    case 2:
        if (SetDataPort(Instrument(), CorrectionsPort().c_str()) != 1) {
            ++failures;
        } else if (linkKind == 1) {
            Host().UpdateWaitText(Text(15150));
            if (SetRoverMode(profile->Correction.Message) != 1)
                ++failures;
        } else if (linkKind == 2) {
            Host().UpdateWaitText(Text(15150));
            if (StartBaseFromProfile() != 1)
                ++failures;
        }
        break;
    case 4:
        StartRadio(linkKind, failures);
        break;
    case 8:
        StartModem(linkKind, failures);
        break;
    case 16:
        Host().UpdateWaitText(Text(15150));
        if (SetRoverMode(0) != 1)
            ++failures;
        break;
    case 1024:
        StartInternet(failures);
        break;
    default:
        break;
    }
    StartOutputs();
    SetCorrectionState(2);
    GetPort().SetInactivityCheck(1);
    return failures == 0 ? 1 : 0;
}

// Mode 8 asks the receiver's modem for the list and mode 1024 uses the controller's internet link.
// In other modes nothing is asked and the result is 1. Outputs are stopped meanwhile and restarted
// on each path.
int G2Davro2::RequestSourcetable(int details)
{
    structProfileG2* profile = GetProfile();
    StopOutputs();
    int result = 1;
    if (profile && profile->Correction.Mode == 8) {
        result = Send("$PDVRQ,NET,0,200,103", 10, 3) == 0 ? 1 : 0;
        G2Data copy;
        if (result == 1 && details == 1 && GetData(copy) == 1) {
            G2DataNTRIPSourcetable& table = GetSourcetable();
            for (int i = 0; i < table.GetCount(); ++i) {
                // A 3 s pause comes before every tenth entry: a table of 25 pauses twice, at index
                // 10 and 20. The first entry whose query fails ends the loop with result 0.
                if (i > 0 && i % 10 == 0)
                    Sleep(3000);
                const CString name = table.GetAt(i)->mountpoint;
                CString wait;
                wait.Format(Text(15602), name.GetString());
                Host().UpdateWaitText(wait);
                if (Send(FormatOrEmpty("$PDVRQ,NET,0,200,104,%s", name.ToUtf8().c_str()), 20) != 0) {
                    result = 0;
                    break;
                }
            }
        }
    } else if (profile && profile->Correction.Mode == 1024) {
        result = GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1 ? 1 : 0;
    }
    StartOutputs();
    return result;
}

// Second step after StartCorrections for a caster: it connects to the chosen mountpoint, by modem
// in mode 8 or by the controller's internet link in mode 1024. Other modes only stop and restart
// the outputs and return 1.
int G2Davro2::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    structProfileG2* profile = GetProfile();
    StopOutputs();
    int failures = 0;
    if (profile && profile->Correction.Mode == 8) {
        CountFailure(SendSentence("$PDVRS,CTL,128,0"), failures);
        if (!mountpoint || !*mountpoint) {
            ++failures;
        } else {
            // Format 0 asks for the mountpoint's details and copies its format and NMEA setting
            // into the profile. If the query fails or the name is not in the table, the profile
            // stays as it is and the connection is still tried.
            if (format == 0 && Send(FormatOrEmpty("$PDVRQ,NET,0,200,104,%s", mountpoint), 20) == 0) {
                if (const G2DataNTRIPMountpoint* entry = GetSourcetable().FindMountpoint(mountpoint))
                    SetProfileMountpoint(mountpoint, entry->formatCode, entry->nmea);
            }
            // Cleared before the new login, so that the wait below cannot be satisfied by an
            // earlier connection.
            m_casterConnected.store(0);
            Send(FormatOrEmpty("$PDVRS,NET,102,100,2,0,%s,%s,%s", mountpoint, profile->NTRIP.Password,
                        profile->NTRIP.Username));
            for (const char* s : kStreamsOff)
                SendSentence(s);
            if (SetRoverMode(format) != 1)
                ++failures;
            // The connection is switched on only after the rover stream is set, and an accepted
            // command is not enough: the caster must also be reported as connected within 20 s.
            if (failures == 0)
                CountFailure(Send("$PDVRS,CTL,128,1", 45), failures);
            if (failures == 0 && !WaitFlag(m_casterConnected, 20))
                ++failures;
        }
        if (failures != 0)
            ReportReceiverMessage();
    } else if (profile && profile->Correction.Mode == 1024) {
        G2Internet& internet = GetInternet();
        // Old clients are removed first, so just the chosen mountpoint is served.
        internet.RemoveAllNTRIPClients();
        internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mountpoint ? mountpoint : "",
                                profile->NTRIP.Username, profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
        for (const char* s : kStreamsOff)
            SendSentence(s);
        if (SetRoverMode(format) != 1)
            ++failures;
        const int modemPort = GetConfig() ? static_cast<int>(GetConfig()->GetModel().modemPortChoices) : 1;
        // The same choice of route as in StartInternet, written the other way round: only the
        // network route needs the socket, and it is connected before the client starts.
        if ((profile->Internet.DataPort == 0 || modemPort == 2) &&
            GetPort().ConnectAuxSocket(GetPort().GetAuxProbeHost(), GetPort().GetAuxProbePort()) != 1)
            ++failures;
        if (internet.StartCorrections(G2Internet::ModeNTRIPClient) != 1)
            ++failures;
    }
    StartOutputs();
    return failures == 0 ? 1 : 0;
}
