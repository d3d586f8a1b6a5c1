// Corrections of the CHC receivers: data links, the internal radio, the GSM
// modem's caster connection, the controller's internet link, rover and
// reference-station set-up.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2CHC.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"

namespace {

using g2text::Text;

}  // namespace

// Sends packets to board kind 1 alone; for other kinds there is nothing to send and the result is
// 1. Both packets have the layout of the start packet in StartBaseAt, with 0 instead of 3 at index
// 4: index 2 holds the type and index 6 the subtype, so these are 2/0 and 3/33. SendBoardPacket
// answers 0 on success, while this method answers 1.
int G2CHC::StopBoardCorrectionOutputs()
{
    if (m_boardKind.load() != 1)
        return 1;
    const unsigned char a[10] = {7, 8, 2, 1, 0, 0, 0, 0, 0, 0};
    const unsigned char b[10] = {7, 8, 3, 1, 0, 0, 33, 0, 0, 0};
    // Both packets go out before either result is looked at, so a failed first packet does not
    // skip the second.
    const int first = SendBoardPacket(a, sizeof a);
    const int second = SendBoardPacket(b, sizeof b);
    return first == 0 && second == 0 ? 1 : 0;
}

// Takes any G2Base, so the ComNav driver uses it too. Without a profile, or in a correction mode
// other than 1024, the result is 1 with no network access, so 1 does not prove that a table has
// arrived.
int G2CHC::RequestSourcetableFor(G2Base& driver)
{
    structProfileG2* profile = driver.GetProfile();
    if (!profile || profile->Correction.Mode != 1024)
        return 1;
    return driver.GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port,
                                               driver.GetSourcetable()) == 1
               ? 1
               : 0;
}

// The rover format is set before the mode is checked. That matters for correction modes 8 and
// 1024, which leave StartCorrections without a rover step and get their format here, once a
// mountpoint is connected. Without a profile the format is -1, for which SetRoverMode has no
// letter. The result of SetRoverMode does not enter the return value.
int G2CHC::ConnectCasterFor(G2Base& driver, const char* mountpoint, int uploadPosition)
{
    structProfileG2* profile = driver.GetProfile();
    driver.SetRoverMode(profile ? profile->Correction.Message : -1);
    if (!profile || profile->Correction.Mode != 1024)
        return 1;
    G2Internet& internet = driver.GetInternet();
    // Clients of an earlier connection go first, so that repeated calls do not pile up entries
    // beside the one added next.
    internet.RemoveAllNTRIPClients();
    internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mountpoint ? mountpoint : "",
                            profile->NTRIP.Username, profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
    return internet.StartCorrections(G2Internet::ModeNTRIPClient) == 1 ? 1 : 0;
}

int G2CHC::RequestSourcetable(int argument)
{
    (void)argument;
    return RequestSourcetableFor(*this);
}

int G2CHC::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    return ConnectCasterFor(*this, mountpoint, uploadPosition);
}

// Task 1 ends in the rover set-up and task 2 in the base set-up; task 3 reads the radio's settings
// into the radio configuration and task 4 writes them from it. Commands follow one another even
// after one fails: failures counts them, and the rover or base step runs only when the count is
// zero.
int G2CHC::StartCorrections(int task, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    CGPSSerial& port = GetPort();
    // From here the inactivity check is off and the outputs are stopped. Each later exit has to go
    // through finish, which undoes both; a plain return would leave the receiver silent and
    // unwatched.
    port.SetInactivityCheck(0);
    StopOutputs();
    const int kind = profile->Correction.Mode;
    G2DataRadioConfig& radio = GetRadioConfig();
    int failures = 0;
    // Both helpers count a nonzero result as one failure and pass an empty list as a null pointer
    // with length 0.
    auto frame = [&](const char* id, std::initializer_list<unsigned char> data) {
        failures += SendFrame(id, -1, 8, data.size() ? data.begin() : nullptr, static_cast<int>(data.size())) != 0;
    };
    auto module = [&](int code, std::initializer_list<unsigned char> data) {
        failures += SendModule(code, data.size() ? data.begin() : nullptr, static_cast<int>(data.size())) != 0;
    };
    // Runs on success and failure alike. The outputs restart before the inactivity check does, so
    // the quiet time of the set-up is not taken for a lost receiver.
    auto finish = [&](int result) {
        StartOutputs();
        SetCorrectionState(2);
        port.SetInactivityCheck(1);
        return result;
    };

    if (kind == 2) {
        frame("SJ", {0x3E, 0x01});
        frame("SG", {0x02});
        frame("VR", {0x02});
        module(105, {0});
        Sleep(1000);
    } else if (kind == 4) {
        frame("SJ", {0x3E, 0x03});
        frame("SG", {0x03});
        frame("VR", {0x02});
        module(105, {0});
        const int radioKind = m_radioKind.load();
        if (task == 3) {
            Host().UpdateWaitText(Text(15143));
            if (radioKind == 1) {
                module(110, {});
            } else if (radioKind == 2) {
                // ParseModuleReply decodes the replies to these codes into the radio
                // configuration. Code 133 rebuilds the channel list and 135 selects an entry in
                // it, so 133 has to come first.
                for (int code : {110, 118, 121, 131, 133, 135})
                    module(code, {});
            } else {
                return finish(0);
            }
        } else if (task == 4) {
            Host().UpdateWaitText(Text(15144));
            const auto protocol = static_cast<unsigned char>(radio.GetSelectedProtocol());
            if (radioKind == 1) {
                module(96, {protocol});
                // The channel number of the 12.5 kHz raster, little-endian.
                const double hz = radio.frequency;
                // The divisor is 12500 * 256 for the high byte and 12500 for the whole number, and
                // both casts truncate. 460.005 MHz gives 143.75, so high is 143; then 36800.4 -
                // 36608 leaves 192 for low. Read back, 143 * 256 + 192 is channel 36800, or
                // 460.000 MHz: a frequency off the raster falls to the channel below.
                const auto high = static_cast<unsigned char>(static_cast<int>(hz * 3.125e-07));
                const auto low = static_cast<unsigned char>(static_cast<int>(hz * 8e-05 - 256.0 * high));
                module(109, {low, high});
            } else if (radioKind == 2) {
                module(96, {protocol});
                module(117, {static_cast<unsigned char>(radio.GetSelectedPower())});
                module(120, {static_cast<unsigned char>(radio.GetSelectedBandwidth())});
                module(130, {static_cast<unsigned char>(radio.fec)});
                module(134, {static_cast<unsigned char>(radio.GetSelectedChannel())});
            } else {
                return finish(0);
            }
        }
    } else if (kind == 8) {
        Host().UpdateWaitText(Text(15145));
        frame("SG", {0x02});
        module(96, {0});
        const std::string apn = profile->GSM.APN;
        // The length alone marks the end of the APN; no zero byte is sent with it.
        failures += SendModule(86, reinterpret_cast<const unsigned char*>(apn.data()), static_cast<int>(apn.size())) != 0;
        // User name and password travel in one block with a zero byte between them. The length
        // must come from size(), since a C string length would stop at that byte and lose the
        // password.
        std::string login = profile->GSM.Username;
        login.push_back('\0');
        login += profile->GSM.Password;
        failures +=
            SendModule(87, reinterpret_cast<const unsigned char*>(login.data()), static_cast<int>(login.size())) != 0;
        if (profile->Mobile.Mode == 8) {
            // Bytes 0 to 3 take the dotted address, 4 and 5 the port, and 6 is fixed at 1. The
            // address bytes are filled only if all four numbers were read; otherwise they stay
            // zero.
            unsigned char address[7] = {};
            unsigned a = 0, b = 0, c = 0, d = 0;
            if (std::sscanf(profile->NTRIP.IPAddress, "%u.%u.%u.%u", &a, &b, &c, &d) == 4) {
                address[0] = static_cast<unsigned char>(a);
                address[1] = static_cast<unsigned char>(b);
                address[2] = static_cast<unsigned char>(c);
                address[3] = static_cast<unsigned char>(d);
            }
            PutUInt16(address, 4, profile->NTRIP.Port, 1);
            address[6] = 1;
            failures += SendModule(82, address, 7) != 0;
            module(93, {1});
            module(105, {1});
            // Four texts, each closed by its own zero byte, the last one included. User "ab" with
            // password "cd" makes 6 + 2 + 3 + 3 = 14 bytes.
            std::string caster = "RTCM3";
            caster.push_back('\0');
            caster += "m";
            caster.push_back('\0');
            caster += profile->NTRIP.Username;
            caster.push_back('\0');
            caster += profile->NTRIP.Password;
            caster.push_back('\0');
            failures += SendModule(107, reinterpret_cast<const unsigned char*>(caster.data()),
                                   static_cast<int>(caster.size())) != 0;
            module(116, {});
            // The result of this command is not counted as a failure. A pause of five seconds
            // follows before the modem's state is asked for.
            SendModule(43, nullptr, 0, 0);
            Sleep(5000);
            // Has to be set before code 99 is sent: ParseModuleReply compares the reported state
            // with it and gives status 0 only on a match. State 4 is the one shown as connected to
            // the caster.
            m_expectedModemStatus = 4;
            m_modemConnectTime = Env().Now();
            failures += SendModule(99, nullptr, 0, -1, 240, 1000) != 0;
        }
    } else if (kind == 1024) {
        Host().UpdateWaitText(L"Testing internet connection");
        frame("SJ", {0x3E, 0x01});
        frame("SG", {0x02});
        frame("VR", {0x02});
        module(105, {0});
        G2Internet& internet = GetInternet();
        internet.SetForwarding(G2Internet::ForwardDriver);
        // Mode 4 starts the corrections from the server at once. Mode 8 fetches just the
        // sourcetable, because the mountpoint comes later, through ConnectModemToCaster, which
        // then starts the client.
        if (profile->Internet.Mode == 4) {
            // The server gets the profile's network name and its password;
            // the name in both places would not log in where a password is
            // checked.
            internet.SetServer(profile->Network.IPAddress, profile->Network.Port, profile->Network.Username,
                               profile->Network.Password);
            failures += internet.StartCorrections(4) != 1;
        } else if (profile->Internet.Mode == 8) {
            Host().UpdateWaitText(L"Testing internet connection");
            failures += internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1;
        }
    }

    // With task 3 or 4 follow stays 1, so radio settings are read or written without a rover or
    // base set-up, though board kind 2 still gets its saveconfig.
    if (failures == 0 && kind != 1 && kind != 8 && kind != 1024) {
        int follow = 1;
        if (task == 1) {
            Host().UpdateWaitText(Text(15150));
            follow = SetRoverMode(profile->Correction.Message);
        } else if (task == 2) {
            Host().UpdateWaitText(Text(15150));
            follow = StartBase();
        }
        if (follow != 1)
            return finish(0);
        if (m_boardKind.load() == 2)
            SendBoardText("saveconfig");
    }
    return finish(failures == 0 ? 1 : 0);
}

// The internet source stops first, so that no more corrections arrive while the receiver is being
// reset. The state becomes 0 even if a command fails; the result is 1 only if both the SG frame
// and the board packets succeeded.
int G2CHC::StopCorrections()
{
    GetInternet().Stop();
    const unsigned char two = 0x02;
    const int sg = SendFrame("SG", -1, 8, &two, 1);
    const int outputs = StopBoardCorrectionOutputs();
    SetCorrectionState(0);
    return sg == 0 && outputs == 1 ? 1 : 0;
}

// Ends any base output before rover operation. The result is that of the stop step, so it is 1 for
// each board kind other than 1, and the commands for kind 2 do not change it.
int G2CHC::SetRoverMode(int format)
{
    const int stopped = StopBoardCorrectionOutputs();
    if (m_boardKind.load() == 2) {
        SendBoardText("fix none");
        // Format 1 gives J, 2 gives j, and 4 and 8 share the asterisk. Any other format gives 0,
        // and then no RM frame is sent.
        const unsigned char letter = format == 1 ? 'J' : format == 2 ? 'j' : format == 4 || format == 8 ? '*' : 0;
        if (letter)
            SendFrame("RM", -1, 8, &letter, 1, 20);
    }
    return stopped;
}

int G2CHC::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

// Latitude and longitude come in degrees. The transmitted height is the given one plus the L1
// antenna height, or the given one alone without a configuration. Earlier outputs are stopped
// before the new reference is sent. Board kind 1 takes binary packets, kind 2 text commands; for
// other kinds nothing more happens.
int G2CHC::StartBaseAt(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const int stopped = StopBoardCorrectionOutputs();
    const CGPSConfig* config = GetConfig();
    const double h = height + (config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0);
    const int format = profile->Correction.Message;
    if (m_boardKind.load() == 1) {
        // The second byte counts the bytes after it: 39 - 2 = 37 here, and 10 - 2 = 8 in the
        // output packet below.
        unsigned char r[39] = {3, 37, 0, 0};
        char id[24];
        // Zero-padded to eight digits, so station 12 becomes 00000012. Eight characters are
        // copied, without the terminator, into bytes 4 to 11.
        std::snprintf(id, sizeof id, "%08d", stationId);
        std::memcpy(r + 4, id, 8);
        // The board takes radians: the factor is pi / 180, so 45 degrees becomes about 0.7854.
        dcp::PutBeDouble(r + 12, latitude * 0.017453292519943334);
        dcp::PutBeDouble(r + 20, longitude * 0.017453292519943334);
        dcp::PutBeDouble(r + 28, h);
        // The station number goes out twice more, cut to 16 bits and then to 8. Station 300 is
        // sent as 300 here and as 44 in the last byte.
        PutUInt16(r, 36, static_cast<unsigned>(stationId) & 0xFFFF, 1);
        r[38] = static_cast<unsigned char>(stationId & 0xFF);
        const int reference = SendBoardPacket(r, sizeof r);
        Sleep(1000);
        int type = 0, subtype = 0;
        switch (format) {
        case 1:
            type = 3;
            subtype = profile->Correction.MsgRTCM == 1   ? 9
                      : profile->Correction.MsgRTCM == 2 ? 10
                      : profile->Correction.MsgRTCM == 4 ? 11
                                                         : 0;
            break;
        case 2:
            // Types 3/33 here and 2/0 for format 8 are the pairs that StopBoardCorrectionOutputs
            // turns off.
            type = 3;
            subtype = 33;
            break;
        case 4:
            type = 2;
            subtype = 2;
            break;
        case 8:
            type = 2;
            subtype = 0;
            break;
        case 4096:
            type = 2;
            subtype = 3;
            break;
        default:
            break;
        }
        const unsigned char output[10] = {7, 8, static_cast<unsigned char>(type), 1, 3, 0,
                                          static_cast<unsigned char>(subtype), 0, 0, 0};
        const int corrections = SendBoardPacket(output, sizeof output);
        return stopped == 1 && reference == 0 && corrections == 0 ? 1 : 0;
    }
    if (m_boardKind.load() == 2) {
        const char* portName = "com2";
        char text[160];
        // The parameter hides the outer format, which is a number; inside this helper it is the
        // command's text. The commands share one buffer, which is safe to reuse because each is
        // sent before the next is formatted.
        auto send = [&](const char* format, auto... args) {
            std::snprintf(text, sizeof text, format, args...);
            SendBoardText(text);
        };
        // Ten decimals of a degree keep the position to about a hundredth of a millimetre, so
        // rounding adds no visible shift to the base.
        send("fix position %.10lf %.10lf %.4lf", latitude, longitude, h);
        send("unlogall %s", portName);
        send("com %s 9600", portName);
        for (const char* log : {"log com2 bestposb ontime 5", "log com2 rawephemb ontime 60",
                                "log com2 glorawephemb ontime 80", "log com2 rangecmpb ontime 1",
                                "log com2 timeb ontime 1", "log com2 gpgga ontime 1"})
            SendBoardText(log);
        // The name is null for other formats. stationCommand is therefore called only inside the
        // branches below, where one of the three names is set.
        const char* name = format == 1 ? "rtcm" : format == 2 ? "rtcmv3" : format == 4 || format == 8 ? "cmr" : nullptr;
        auto stationCommand = [&] { send("dgpstxid %s \"%d\"", name, stationId); };
        if (format == 1) {
            send("interfacemode %s novatel rtcm off", portName);
            stationCommand();
            send("log %s rtcm3b ontime 15.0", portName);
            send("log %s rtcm22b ontime 15.0", portName);
            // Set 4 is the union of sets 1 and 2: it requests both the 1 and the 1819 messages.
            const int set = profile->Correction.MsgRTCM;
            if (set == 1) {
                send("log %s rtcm1819b ontime 1.0", portName);
            } else if (set == 2) {
                send("log %s rtcm1b ontime 1.0", portName);
            } else if (set == 4) {
                send("log %s rtcm1b ontime 1.0", portName);
                send("log %s rtcm1819b ontime 1.0", portName);
            }
        } else if (format == 2) {
            send("interfacemode %s novatel rtcmv3 off", portName);
            stationCommand();
            for (const char* log : {"log %s rtcm1002b ontime 1", "log %s rtcm1004b ontime 1", "log %s rtcm1010b ontime 1",
                                    "log %s rtcm1012b ontime 1", "log %s rtcm1006b ontime 10",
                                    "log %s rtcm1033b ontime 10"})
                send(log, portName);
        } else if (format == 4 || format == 8) {
            send("interfacemode %s novatel cmr off", portName);
            stationCommand();
            send("log %s cmrobsb ontime 1", portName);
            send("log %s cmrgloobsb ontime 1", portName);
            if (format == 4) {
                send("log %s cmrrefb ontime 10", portName);
                send("log %s cmrdescb ontime 10.0", portName);
            } else {
                send("log %s cmrplusb ontime 1", portName);
            }
        }
        return stopped;
    }
    return stopped;
}
