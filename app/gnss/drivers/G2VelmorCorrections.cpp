// Corrections of the Velmor family: power outputs and the correction port,
// radios behind the pass-through (the integrated module's RF switch among
// them), the receiver's PPP, mobile-IP and NTRIP services over GSM, or the
// controller's internet link.
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/drivers/G2Velmor.h"
#include "app/totalstation/GPSSerial.h"

namespace {
bool Integrated(int model)
{
    return static_cast<unsigned>(model) == 0x1000001u || static_cast<unsigned>(model) == 0x4000001u;
}
}  // namespace

int G2Velmor::StartCorrections(int task, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    StopOutputs();
    GetPort().SetInactivityCheck(0);
    int failures = 0;
    structProfileG2* profile = GetProfile();
    const int link = profile ? profile->Correction.Mode : 1;
    bool skipMode = false;
    bool toEnd = link == 1 || !profile;
    if (!toEnd) {
        SetTerminalPort("");
        Send("%req%print,/cur/term:on");
        PortSettings& port = profile->Correction.Port;
        SetCorrectionPort(port.m_port == 1 ? "b" : port.m_port == 2 ? "c" : port.m_port == 3 ? "d" : "a");
        const unsigned model = static_cast<unsigned>(m_modelCode);
        if (model == 0x1000001u || model == 0x4000001u) {
            Send("%ack%set,/par/pwr/switch/2,y");
            if (port.m_port == 2 && ((link == 4 && profile->Radio.Model == 4096) || link == 8)) {
                port.m_baud = 115200;
                port.m_dataBits = 8, port.m_stopBits = 1, port.m_parity = 0, port.m_flowControl = 0;
            }
        } else {
            Send("%ack%set,/par/pwr/slots,on");
            Send("%ack%set,/par/pwr/switch,{y,y,y}");
            if (model == 0x4000002u && port.m_port == 2 && link == 4) {
                port.m_dataBits = 8, port.m_stopBits = 1, port.m_parity = 0, port.m_flowControl = 0;
            }
        }
        const std::string letter = CorrectionPort();
        const char* l = letter.c_str();
        failures += SendF(-1, 1, "%%ack%%set,/par/dev/ser/%s/rate,%d", l, static_cast<int>(port.m_baud));
        failures += SendF(-1, 1, "%%ack%%set,/par/dev/ser/%s/bits,%d", l, port.m_dataBits);
        failures += SendF(-1, 1, "%%ack%%set,/par/dev/ser/%s/stops,%d", l, port.m_stopBits);
        failures += SendF(-1, 1, "%%ack%%set,/par/dev/ser/%s/parity,%s", l,
                          port.m_parity == 1 ? "odd" : port.m_parity == 2 ? "even" : "N");
        failures += SendF(-1, 1, "%%ack%%set,/par/dev/ser/%s/rtscts,%s", l, port.m_flowControl == 2 ? "on" : "off");
        toEnd = failures != 0;
    }
    if (!toEnd) {
        if (link == 4) {
            StartRadio(task, failures);
        } else if (link == 8) {
            if (StartGsm(task, failures, skipMode) != 0) {
                StartOutputs();
                SetCorrectionState(2);
                GetPort().SetInactivityCheck(1);
                return 0;
            }
        } else if (link == 1024) {
            StartControllerInternet(failures);
            skipMode = task == 1 && profile->Internet.Mode == 8;
        }
        if (failures == 0 && !skipMode) {
            if (task == 1) {
                Host().UpdateWaitText(Text(15150));
                if (SetRoverMode(profile->Correction.Message) != 1)
                    failures = 1;
            } else if (task == 2) {
                Host().UpdateWaitText(Text(15150));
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

void G2Velmor::StartRadio(int task, int& failures)
{
    structProfileG2* profile = GetProfile();
    Host().UpdateWaitText(Text(15159));
    const int model = profile->Radio.Model;
    if (model == 2 || model == 8 || model == 33554432) {
        if (task != 3 && task != 4)
            return;
        Host().UpdateWaitText(Text(task == 3 ? 15143 : 15144));
        SetPortPassThrough(1, 0);
        const int result = task == 3 ? QueryRadio(model) : ConfigureRadio(model);
        SetPortPassThrough(0, 0);
        if (result != 1)
            ++failures;
    } else if (model == 256) {
        SetPortPassThrough(1, 0);
        const int result = ConfigureRadioPassThrough(256, "", task, profile->Radio.Channel, 0, 0, nullptr);
        SetPortPassThrough(0, 0);
        if (result != 1)
            ++failures;
    } else if (model == 4096) {
        RadioSettings& record = GetRadioSettings();
        if (task == 1 || task == 2) {
            if (Integrated(m_modelCode) && SetRadioSwitch(0) != 1)
                ++failures;
            return;
        }
        if (task != 3 && task != 4)
            return;
        Host().UpdateWaitText(Text(task == 3 ? 15143 : 15144));
        SetPortPassThrough(1, 1);
        int result = 0;
        if (task == 3) {
            result = QueryRadioPassThrough(4096, "", &record);
        } else {
            // The selected entry's text names the channel number.
            const int channel = record.currentChannel >= 0 && record.currentChannel < record.channelCount &&
                                        record.currentChannel < RadioSettings::kMaxChannels
                                    ? static_cast<int>(CSurveyUtility::ParseNumber(
                                          record.channels[record.currentChannel].label))
                                    : record.currentChannel;
            result = ConfigureRadioPassThrough(4096, "", 4, channel, record.protocol, record.power, &record);
        }
        SetPortPassThrough(0, 1);
        if (result != 1)
            ++failures;
    }
}

int G2Velmor::StartGsm(int task, int& failures, bool& skipMode)
{
    structProfileG2* profile = GetProfile();
    Send("%ack%set,/par/rover/mode/,off");
    if (SetRadioSwitch(1) != 1)
        return 1;
    Host().UpdateWaitText(L"Waiting for signal");
    SetPortPassThrough(1, 1);
    bool awake = false;
    for (int attempt = 0; attempt < 5 && !awake; ++attempt) {
        Sleep(500);
        SendRaw("+++", 1);
        awake = SendRaw("ate0\r\n", 1) == 0;
    }
    const bool signal = awake && SendCommand("at+csq\r\n", 8, -1, 20, 1000) == 0;
    SetPortPassThrough(0, 1);
    if (!signal)
        return 1;

    if (Integrated(m_modelCode)) {
        const std::string terminal = TerminalPort();
        if (terminal == "a")
            SetCorrectionPort("d");
        else if (terminal == "d")
            SetCorrectionPort("a");
    } else {
        SetCorrectionPort("b");
    }
    Host().UpdateWaitText(L"Configuring GSM modem");
    if (profile->GSM.PIN[0])
        SendF(-1, 1, "%%ack%%set,/par/modem/c/pin,\"%s\"", profile->GSM.PIN);
    Send("%ack%set,/par/ppp/modem,wigtaf");
    Send("%ack%set,/par/ppp/debug,off");
    Send("%ack%set,/par/ppp/speed,115200");
    Send("%ack%set,/par/ppp/gprs/dial,\"*99***1#\"");
    Send("%ack%set,/par/modem/c/mode,off");
    if (Send("%req-off%print,/par/ppp/state:on", -1, 20) != 0) {
        Send("%req%print,/par/ppp/error:on");
        ++failures;
        return 0;
    }
    SendF(-1, 1, "%%ack%%set,/par/ppp/gprs/pdp/apn,\"%s\"", profile->GSM.APN);
    SendF(-1, 1, "%%ack%%set,/par/ppp/gprs/user,\"%s\"", profile->GSM.Username);
    SendF(-1, 1, "%%ack%%set,/par/ppp/gprs/passwd,\"%s\"", profile->GSM.Password);
    Send("%ack%set,/par/modem/c/mode,gprs");
    if (Send("%req-connected%print,/par/ppp/state:on", -1, 60) != 0) {
        Send("%req%print,/par/ppp/error:on");
        ++failures;
        return 0;
    }
    const std::string letter = CorrectionPort();
    if (profile->Mobile.Mode == 4) {
        skipMode = true;
        Host().UpdateWaitText(L"Configuring Network");
        Send("%ack%set,/par/ntrip/mode,off");
        Send("%req-off%print,/par/ntrip/state:on", -1, 30);
        Send("%ack%set,/par/mobile/debug,off");
        Send("%ack%set,/par/mobile/mode,off");
        Send("%req-off%print,/par/mobile/state:on", -1, 30);
        Send("%ack%set,/par/mobile/service,ip");
        SendF(-1, 1, "%%ack%%set,/par/mobile/ip/addr,%s", profile->Network.IPAddress);
        SendF(-1, 1, "%%ack%%set,/par/mobile/ip/port,%d", profile->Network.Port);
        SendF(-1, 1, "%%ack%%set,/par/mobile/ip/user,\"%s\"", profile->Network.Username);
        SendF(-1, 1, "%%ack%%set,/par/mobile/ip/passwd,\"%s\"", profile->Network.Password);
        SendF(-1, 1, "%%ack%%set,/par/mobile/data/port,/dev/ser/%s", letter.c_str());
        Send(profile->Network.NMEA == 1 ? "%ack%set,/par/mobile/ip/gga,10" : "%ack%set,/par/mobile/ip/gga,0");
        Host().UpdateWaitText(Text(15150));
        if (SetRoverMode(profile->Correction.Message) != 1)
            ++failures;
        if (failures == 0) {
            failures += Send("%ack%set,/par/mobile/mode,on");
            failures += Send("%req-available%print,/par/mobile/state:on", -1, 10);
        }
        Send("%req%print,/par/mobile/error:on");
    } else if (profile->Mobile.Mode == 8) {
        skipMode = task == 1;
        Host().UpdateWaitText(L"Configuring NTRIP");
        Send("%ack%set,/par/mobile/mode,off");
        Send("%req-off%print,/par/mobile/state:on", -1, 30);
        Send("%ack%set,/par/ntrip/debug,off");
        Send("%ack%set,/par/ntrip/mode,off");
        Send("%req-off%print,/par/ntrip/state:on", -1, 30);
        SendF(-1, 1, "%%ack%%set,/par/ntrip/caster/addr,%s", profile->NTRIP.IPAddress);
        SendF(-1, 1, "%%ack%%set,/par/ntrip/caster/port,%d", profile->NTRIP.Port);
        SendF(-1, 1, "%%ack%%set,/par/ntrip/caster/user,\"%s\"", profile->NTRIP.Username);
        SendF(-1, 1, "%%ack%%set,/par/ntrip/caster/passwd,\"%s\"", profile->NTRIP.Password);
        Send("%req%print,/par/ntrip/error:on");
    }
    return 0;
}

int G2Velmor::StopCorrections()
{
    GetInternet().Stop();
    StopOutputs();
    Send("%ack%set,/par/ppp/speed,115200");
    Send("%ack%set,/par/ntrip/mode,off");
    Send("%ack%set,/par/mobile/mode,off");
    Send("%ack%set,/par/modem/c/mode,off");
    StartOutputs();
    SetCorrectionState(0);
    return 1;
}

int G2Velmor::ModemSourcetable()
{
    StopOutputs();
    const int result = Send("%req-sourcetable%print,/par/ntrip/caster/table:on", 30) == 0 ? 1 : 0;
    Send("%req%print,/par/ntrip/error:on");
    StartOutputs();
    return result;
}

int G2Velmor::ModemToCaster(const char* mountpoint, int nmea)
{
    StopOutputs();
    int counted = 0;
    if (mountpoint[0]) {
        counted += Send("%ack%set,/par/ntrip/mode,off");
        counted += Send("%req-off%print,/par/ntrip/state:on", -1, 30);
        counted += SendF(-1, 1, "%%ack%%set,/par/ntrip/data/port,/dev/ser/%s", CorrectionPort().c_str());
        Send(nmea == 1 ? "%ack%set,/par/ntrip/caster/nmea,10" : "%ack%set,/par/ntrip/caster/nmea,0");
        counted += SendF(-1, 1, "%%ack%%set,/par/ntrip/caster/mountpt,%s", mountpoint);
        if (counted == 0) {
            const structProfileG2* profile = GetProfile();
            if (profile)
                SetRoverMode(profile->Correction.Message);
            counted += Send("%ack%set,/par/ntrip/mode,on");
            counted += Send("%req-data%print,/par/ntrip/state:on", -1, 10);
        }
    } else {
        counted += Send("%ack%set,/par/ntrip/mode,off");
        counted += Send("%req-off%print,/par/ntrip/state:on", -1, 10);
    }
    Send("%req%print,/par/ntrip/error:on");
    Send("%ack%set,/par/pos/pd/ref/clean,on");
    Send("%ack%set,/par/pos/pd/ref/keep,off");
    StartOutputs();
    return counted == 0 ? 1 : 0;
}
