// Corrections of the Javad family: a radio on a receiver port, the internal
// UHF modem, the internal GSM modem with the receiver's network client, or
// the controller's internet link.
#include <algorithm>
#include <cmath>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Javad.h"
#include "app/totalstation/GPSSerial.h"

namespace {
// The receive and transmit codes of a pair share one word, because the receiver keeps their
// settings under one path: 7 and 8 both lead to "protst/trm/". A null result means the caller
// skips the per-protocol settings.
const char* ProtocolWord(int protocol)
{
    switch (protocol) {
    case 1:
    case 2:
        return "sim";
    case 7:
    case 8:
        return "trm";
    case 12:
    case 13:
        return "tmo";
    case 14:
    case 15:
        return "stl";
    default:
        return nullptr;
    }
}
}  // namespace

// Failures from each step add up in one counter, and only a zero total returns 1. There is no
// early return, so the outputs and the inactivity check come back on after a failed start too.
// Without a profile, or with link 1, nothing is configured and the result is 1.
int G2Javad::StartCorrections(int task, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    StopOutputs();
    GetPort().SetInactivityCheck(0);
    int failures = 0;
    structProfileG2* profile = GetProfile();
    // A missing profile counts as link 1, so the block below runs only with a valid profile.
    const int link = profile ? profile->Correction.Mode : 1;
    if (profile && link != 1) {
        const PortSettings& port = profile->Correction.Port;
        const std::string letter = port.m_port == 1 ? "b" : port.m_port == 2 ? "d" : "a";
        // Both directions start on the same serial port; StartGsm later replaces the input path
        // alone.
        SetCorrectionPaths("dev/ser/" + letter, "dev/ser/" + letter);
        // Port 2 ("d") gets no serial settings; on it, radio model 8192 is the internal UHF modem.
        if (port.m_port != 2) {
            const char* path = "";
            // OutputPath returns a copy, and this local keeps it alive while path points into its
            // buffer.
            const std::string output = OutputPath();
            path = output.c_str();
            // The doubled percent signs come out single after formatting: port 1 at 9600 baud
            // sends "%ack%set,/par/dev/ser/b/rate,9600".
            failures += SendF(-1, 1, "%%ack%%set,/par/%s/rate,%d", path, static_cast<int>(port.m_baud));
            failures += SendF(-1, 1, "%%ack%%set,/par/%s/bits,%d", path, port.m_dataBits);
            failures += SendF(-1, 1, "%%ack%%set,/par/%s/stops,%d", path, port.m_stopBits);
            failures += SendF(-1, 1, "%%ack%%set,/par/%s/parity,%s", path,
                              port.m_parity == 1 ? "odd" : port.m_parity == 2 ? "even" : "N");
            failures += SendF(-1, 1, "%%ack%%set,/par/%s/rtscts,%s", path, port.m_flowControl == 2 ? "on" : "off");
        }
        // Skips the rover or base start below even when nothing failed, as after reading or
        // writing the internal radio's settings.
        bool toEnd = false;
        if (link == 4) {
            if (failures != 0) {
                toEnd = true;
            } else {
                const int model = profile->Radio.Model;
                // Model 8192 is handled inside the receiver only on port 2. On another port it is
                // treated as an external radio of kind 2048.
                if (model == 8192 && port.m_port == 2) {
                    InternalUhf(task, failures);
                    toEnd = failures != 0 || task == 3 || task == 4;
                } else if (model == 2 || model == 8 || model == 33554432 || model == 8192) {
                    StartRadio(task, model == 8192 ? 2048 : model, letter, failures);
                }
            }
        } else if (link == 8) {
            StartGsm(failures);
            toEnd = failures != 0;
        } else if (link == 1024) {
            StartControllerInternet(failures);
        }
        // Tasks 3 and 4 match neither branch, so an external radio that was only read or written
        // starts no corrections.
        if (!toEnd && failures == 0) {
            if (task == 1) {
                if (SetRoverMode(profile->Correction.Message) != 1)
                    failures = 1;
            } else if (task == 2) {
                if (StartBase() != 1)
                    failures = 1;
            }
        }
    }
    StartOutputs();
    SetCorrectionState(2);
    GetPort().SetInactivityCheck(1);
    return failures == 0 ? 1 : 0;
}

// Tasks 3 and 4 talk to the radio through the opened pass-through. For other tasks, opening it
// only proves that the port can be reached.
void G2Javad::StartRadio(int task, int kind, const std::string& letter, int& failures)
{
    const int status = SetPortPassThrough(1, letter.c_str());
    if (status == 0) {
        if (task == 3) {
            Host().UpdateWaitText(Text(15143));
            if (QueryRadio(kind) != 1)
                ++failures;
        } else if (task == 4) {
            Host().UpdateWaitText(Text(15144));
            if (ConfigureRadio(kind) != 1)
                ++failures;
        }
    } else {
        // A radio that cannot be reached is neither read nor written.
        failures += status;
    }
    // Closed on failure as well, so the port is not left echoing to the terminal; this status is
    // not counted.
    SetPortPassThrough(0, letter.c_str());
}

void G2Javad::InternalUhf(int task, int& failures)
{
    RadioSettings& record = GetRadioSettings();
    if (task == 3) {
        Host().UpdateWaitText(Text(15143));
        // The parser must have the record before the first request, or the replies would have
        // nowhere to go. It is detached once the last reply is in.
        SetRadioQuery(&record);
        int sum = Send("%req%print,/par/modem/c/uhf/link/freq:on");
        sum += Send("%req%print,/par/modem/c/uhf/link/pwr:on");
        // This reply has to arrive before the protocol is read, since the paths of the next
        // requests are built from it.
        sum += Send("%req%print,/par/modem/c/uhf/link/prot:on");
        // The monitor thread wrote the record under the parser's lock; the
        // replies have completed, so it is settled.
        const int protocol = record.protocol;
        if (const char* word = ProtocolWord(protocol)) {
            // Codes 14 and 15 have no scrambling request, here or when writing; only their channel
            // spacing is exchanged.
            if (protocol != 14 && protocol != 15)
                sum += SendF(-1, 1, "%%req%%print,/par/modem/c/uhf/link/protst/%s/scr:on", word);
            sum += SendF(-1, 1, "%%req%%print,/par/modem/c/uhf/link/protst/%s/space:on", word);
        }
        SetRadioQuery(nullptr);
        failures += sum;
        return;
    }
    if (task == 4) {
        Host().UpdateWaitText(Text(15144));
        // The modem is switched off before its settings are written; a later start with task 1 or
        // 2 turns it on again.
        SetInternalModemMode(0);
        SendF(-1, 1, "%%ack%%set,/par/modem/c/uhf/link/freq,%.0f", record.frequency);
        // Converts milliwatts to whole dBm, cut toward zero and held to 15 to 30: 500 gives 26.99
        // and so 26, 10 gives 10 and so 15, 2000 gives 33 and so 30. Zero or negative power keeps
        // 15 and never reaches the logarithm.
        int dbm = 15;
        if (record.power > 0) {
            dbm = static_cast<int>(10.0 * std::log10(record.power * 0.001) + 30.0);
            dbm = std::clamp(dbm, 15, 30);
        }
        SendF(-1, 1, "%%ack%%set,/par/modem/c/uhf/link/pwr,%d", dbm);
        // Unlike ProtocolWord, the protocol setting itself names the direction: 7 is written as
        // "trmrx", 8 as "trmtx".
        static const std::pair<int, const char*> kProtocols[] = {{1, "simrx"},  {2, "simtx"},  {7, "trmrx"},
                                                                 {8, "trmtx"},  {12, "tmorx"}, {13, "tmotx"}};
        for (const auto& [code, name] : kProtocols)
            if (record.protocol == code)
                SendF(-1, 1, "%%ack%%set,/par/modem/c/uhf/link/prot,%s", name);
        if (const char* word = ProtocolWord(record.protocol)) {
            if (record.protocol != 14 && record.protocol != 15)
                SendF(-1, 1, "%%ack%%set,/par/modem/c/uhf/link/protst/%s/scr,%d", word, record.scrambling);
            SendF(-1, 1, "%%ack%%set,/par/modem/c/uhf/link/protst/%s/space,%d", word, record.channelSpacing);
        }
        return;
    }
    Host().UpdateWaitText(Text(15156));
    SetInternalModemMode(1);
}

// Needs a profile, which StartCorrections has checked. A nonzero count carried in from the port
// settings also ends it before the network client is set up.
void G2Javad::StartGsm(int& failures)
{
    structProfileG2* profile = GetProfile();
    Host().UpdateWaitText(Text(15145));
    SetCorrectionPaths(OutputPath(), "dev/tcpcl/a");
    Send("%ack%set,/par/net/tcpcl/mode,off");
    Send("%ack%set,/par/modem/c/type,gsm");
    SendF(-1, 1, "%%ack%%set,/par/net/ppp/gprs/user,%s", profile->GSM.Username);
    SendF(-1, 1, "%%ack%%set,/par/net/ppp/gprs/passwd,%s", profile->GSM.Password);
    SendF(-1, 1, "%%ack%%set,/par/net/ppp/gprs/pdp/apn,%s", profile->GSM.APN);
    if (profile->GSM.PIN[0])
        SendF(-1, 1, "%%ack%%set,/par/modem/c/pin,\"%s\"", profile->GSM.PIN);
    // A modem that is already connected is left alone. Otherwise it is cycled through off to gprs,
    // and only the waits of that restart count as failures, not this first probe.
    if (Send("%req-connect%print,/par/modem/c/state:on") != 0) {
        Send("%ack%set,/par/modem/c/mode,off");
        failures += Send("%req-off%print,/par/modem/c/state:on", -1, 25);
        Send("%ack%set,/par/modem/c/mode,gprs");
        failures += Send("%req-connect%print,/par/modem/c/state:on", -1, 75);
    }
    Send("%req%print,/par/modem/c/err:on");
    if (failures != 0)
        return;
    if (profile->Mobile.Mode == 4) {
        Send("%ack%set,/par/net/tcpcl/mode,off");
        // Assigning loses nothing, since the count is zero past the return above.
        failures = Send("%req-off%print,/par/net/tcpcl/state:on", -1, 15);
        SendF(-1, 1, "%%ack%%set,/par/net/tcpcl/rcv/addr,%s", profile->Network.IPAddress);
        SendF(-1, 1, "%%ack%%set,/par/net/tcpcl/rcv/port,%d", profile->Network.Port);
        Send("%ack%set,/par/net/tcpcl/rcv/login,\"\"");
        Send("%ack%set,/par/net/tcpcl/rcv/passwd,\"\"");
        Send("%ack%set,/par/net/tcpcl/rcv/raw,on");
        Host().UpdateWaitText(Text(15148));
        Send("%ack%set,/par/net/tcpcl/mode,rcv");
        failures += Send("%req-connected%print,/par/net/tcpcl/state:on", -1, 30);
    } else if (profile->Mobile.Mode == 8) {
        Send("%ack%set,/par/net/tcpcl/mode,off");
        failures = Send("%req-off%print,/par/net/tcpcl/state:on", -1, 15);
        Send("%ack%set,/par/net/tcpcl/ntrip/name,\"\"");
        SendF(-1, 1, "%%ack%%set,/par/net/tcpcl/ntrip/addr,%s", profile->NTRIP.IPAddress);
        SendF(-1, 1, "%%ack%%set,/par/net/tcpcl/ntrip/port,%d", profile->NTRIP.Port);
        SendF(-1, 1, "%%ack%%set,/par/net/tcpcl/ntrip/user,\"%s\"", profile->NTRIP.Username);
        SendF(-1, 1, "%%ack%%set,/par/net/tcpcl/ntrip/passwd,\"%s\"", profile->NTRIP.Password);
        Send("%ack%set,/par/net/tcpcl/ntrip/mountpt,\"\"");
    }
    Send("%req%print,/par/net/tcpcl/error:on");
}

// Stops the controller's internet link and the internal modem whichever was in use, so callers
// need not know the active link.
int G2Javad::StopCorrections()
{
    GetInternet().Stop();
    SetInternalModemMode(0);
    SetCorrectionState(0);
    return 1;
}

int G2Javad::ModemSourcetable()
{
    StopOutputs();
    int result = 0;
    // The table can only be fetched over a connected modem; without one the result stays 0.
    if (Send("%req-connect%print,/par/modem/c/state:on") == 0) {
        result = Send("%req%print,/par/net/tcpcl/ntrip/table:on", 30) == 0 ? 1 : 0;
        Send("%req%print,/par/net/tcpcl/error:on");
    }
    StartOutputs();
    return result;
}

// The mount point must not be null, as its first character is read. An empty one only disconnects,
// and returns 1 once the client reports off.
int G2Javad::ModemToCaster(const char* mountpoint, int nmea)
{
    StopOutputs();
    int waits = 0;
    if (mountpoint[0]) {
        Send("%ack%set,/par/net/tcpcl/mode,off");
        // The client must be off before its settings change. A failed wait does not stop the
        // sequence, but makes the result 0 and skips the rover mode.
        waits += Send("%req-off%print,/par/net/tcpcl/state:on", -1, 15);
        const structProfileG2* profile = GetProfile();
        Send(nmea == 1 ? "%ack%set,/par/net/tcpcl/ntrip/nmea,10" : "%ack%set,/par/net/tcpcl/ntrip/nmea,-1");
        SendF(-1, 1, "%%ack%%set,/par/net/tcpcl/ntrip/mountpt,%s", mountpoint);
        Send("%ack%set,/par/net/tcpcl/mode,ntrip");
        waits += Send("%req-connected%print,/par/net/tcpcl/state:on", -1, 30);
        // The correction format is applied only once the caster connection stands.
        if (waits == 0 && profile)
            SetRoverMode(profile->Correction.Message);
    } else {
        Send("%ack%set,/par/net/tcpcl/mode,off");
        waits += Send("%req-off%print,/par/net/tcpcl/state:on", -1, 15);
    }
    Send("%req%print,/par/net/tcpcl/error:on");
    StartOutputs();
    return waits == 0 ? 1 : 0;
}
