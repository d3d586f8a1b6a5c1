// Correction links of the data-collector-packet receivers: the internal
// modem, the controller's modem frames, the radio and GSM module and the
// data collector's own internet link.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/gnss/G2Profile.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2TBD900.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"

namespace {

using g2text::Text;

// Length-prefixed text as the internal modem takes it (at most 255 bytes).
void AppendCounted(std::string& out, const char* text)
{
    const size_t n = std::min<size_t>(std::strlen(text ? text : ""), 255);
    out.push_back(static_cast<char>(n));
    out.append(text ? text : "", n);
}

void AppendPort(std::string& out, unsigned short port)
{
    out.push_back(static_cast<char>(port >> 8));
    out.push_back(static_cast<char>(port & 0xFF));
}

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

unsigned char ModemBaudByte(unsigned long baud)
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

}  // namespace

// Internet mode 4 (network server) or 8 (source table as a test of the
// link); 1 when it worked.
int G2TBD900::InternetModeStep()
{
    structProfileG2* profile = GetProfile();
    G2Internet& internet = GetInternet();
    if (profile->Internet.Mode == 4) {
        // The server gets the profile's network name and its password, as
        // the other drivers hand them over; the name alone in both places
        // would never log in to a server that checks the password.
        internet.SetServer(profile->Network.IPAddress, profile->Network.Port, profile->Network.Username,
                           profile->Network.Password);
        return internet.StartCorrections(4) == 1 ? 1 : 0;
    }
    if (profile->Internet.Mode == 8) {
        Host().UpdateWaitText(L"Testing internet connection");
        return internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1 ? 1 : 0;
    }
    return 1;
}

int G2TBD900::FinishCorrections(int failures)
{
    SetCorrectionState(2);
    GetPort().SetInactivityCheck(1);
    return failures == 0 ? 1 : 0;
}

int G2TBD900::StartCorrections(int task, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    GetPort().SetInactivityCheck(0);
    const int kind = profile->Correction.Mode;
    const int format = profile->Correction.Message;
    G2Internet& internet = GetInternet();
    RadioSettings& radio = GetRadioSettings();
    int failures = 0;
    auto roverOrBase = [&] {
        if (task == 1) {
            Host().UpdateWaitText(Text(15150));
            failures += SetRoverMode(format) != 1;
        } else if (task == 2) {
            Host().UpdateWaitText(Text(15150));
            failures += StartBase() != 1;
        }
    };

    switch (GetFamily()) {
    case Family::ModemPacket: {
        StopOutputs();
        auto fail = [&] {
            StartOutputs();
            return FinishCorrections(1);
        };
        if (profile->Correction.Port.m_port == 1)
            failures += ModemPacket(115, {ModemBaudByte(profile->Correction.Port.m_baud)}) != 1;
        if (kind == 8) {
            Host().UpdateWaitText(Text(15145));
            failures += ModemPacket(25, {0}) != 1;
            failures += ModemPacket(53, {}) != 1;
            bool ok = ModemPacket(35, {0x82}) == 1;
            if (ok) {
                std::string login;
                AppendCounted(login, profile->GSM.Username);
                AppendCounted(login, profile->GSM.Password);
                ok = SendModemPacket(33, Bytes(login), static_cast<int>(login.size()), -1, nullptr, nullptr) == 1;
            }
            if (ok) {
                std::string apn;
                AppendCounted(apn, profile->GSM.APN);
                const int a = SendModemPacket(34, Bytes(apn), static_cast<int>(apn.size()), -1, nullptr, nullptr);
                Host().UpdateWaitText(L"Powering GSM");
                const int b = ModemPacket(24, {1});
                ok = a == 1 && b == 1 && ModemPacket(53, {}) == 1;
            }
            if (!ok || failures)
                return fail();
            Host().UpdateWaitText(L"Waiting for signal");
            bool signal = false;
            for (int poll = 0; poll < 30 && !signal; ++poll) {
                unsigned char reply[kCommandSize];
                int length = 0;
                if (SendModemPacket(40, nullptr, 0, -1, reply, &length) == 1 && length == 6) {
                    if (reply[4] <= 31)
                        signal = true;
                    else
                        Sleep(1000);
                }
            }
            if (!signal)
                return fail();
        } else if (kind == 1024) {
            profile->Correction.Port.m_port = 2;
            failures += ModemPacket(25, {0}) != 1;
            failures += ModemPacket(24, {0}) != 1;
            internet.SetForwarding(G2Internet::ForwardWrite);
            failures += internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1;
            if (failures)
                return fail();
        } else if (kind == 4 && profile->Correction.Port.m_port == 2) {
            if (task >= 1 && task <= 3) {
                Host().UpdateWaitText(L"Powering radio");
                if (ModemPacket(24, {0}) != 1 || ModemPacket(25, {1}) != 1)
                    return fail();
            }
            if (task == 3) {
                Host().UpdateWaitText(Text(15143));
                if (QueryRadioPassThrough(profile->Radio.Model, nullptr, &radio) != 1)
                    return fail();
            } else if (task == 4) {
                Host().UpdateWaitText(Text(15144));
                if (ConfigureRadioPassThrough(profile->Radio.Model, nullptr, 4, 0, 0, 0, &radio) != 1)
                    return fail();
            }
        }
        if (kind != 1 && kind != 8)
            roverOrBase();
        StartOutputs();
        return FinishCorrections(failures);
    }
    case Family::ModemFrame: {
        if (kind == 2) {
            const unsigned char five = 5;
            SendModemFrame(59, &five, 1);
        } else if (kind == 4) {
            StopOutputs();
            const unsigned char zero = 0, one = 1, three = 3;
            if (task == 1 || task == 2) {
                SendModemFrame(59, &three, 1);
            } else if (task == 3) {
                Host().UpdateWaitText(Text(15143));
                SendModemFrame(53, &one, 1);
                failures += QueryRadioPassThrough(0x80000, nullptr, &radio) != 1;
                SendModemFrame(53, &zero, 1);
            } else if (task == 4) {
                SendModemFrame(53, &one, 1);
                Host().UpdateWaitText(Text(15144));
                failures += ConfigureRadioPassThrough(0x80000, nullptr, 4, 0, 0, 0, &radio) != 1;
                SendModemFrame(53, &zero, 1);
            }
            StartOutputs();
        } else if (kind == 8) {
            StopOutputs();
            const unsigned char four = 4;
            SendModemFrame(59, &four, 1);
            failures += ConfigureBrevikModem() != 1;
            StartOutputs();
        } else if (kind == 1024) {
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
            failures += InternetModeStep() != 1;
        }
        if (failures == 0 && kind != 1)
            roverOrBase();
        return FinishCorrections(failures);
    }
    case Family::Plain:
        if (kind == 1024) {
            internet.SetForwarding(G2Internet::ForwardSerial);
            internet.SetSerialPort(4, 57600, 8, 1, 0);
            failures += InternetModeStep() != 1;
        }
        return FinishCorrections(failures);
    case Family::Module: {
        StopOutputs();
        const unsigned char serial[8] = {2, 6, 1, 4, 0, 0, 0, 0};
        failures += SendSettings(serial, sizeof serial) != 0;
        GetPort().SetFrameMode(512, 0);
        m_secondPort = 1;
        unsigned char record[kModuleRecordSize];
        std::memcpy(record, m_module, sizeof record);
        if (task == 1)
            record[26] = 1;
        else if (task == 2)
            record[26] = 0;
        if (kind == 2) {
            record[27] = 2;
        } else if (kind == 4) {
            record[27] = 0;
        } else if (kind == 8) {
            record[27] = 1;
        } else if (kind == 1024) {
            record[27] = 2;
            internet.SetForwarding(G2Internet::ForwardWrite);
            failures += InternetModeStep() != 1;
        }
        if (kind == 4 && task == 3) {
            Host().UpdateWaitText(Text(15143));
            failures += WriteModuleConfig(record) != 1;
            failures += QueryModule(record) != 1;
            ResetRadioSettings(radio);
            radio.currentChannel = record[28];
            radio.values[0] = record[29];
            radio.values[1] = record[30];
            radio.channelCount = 16;
            for (int i = 0; i < 16; ++i)
                radio.channels[i].label.Format(L"%d", i);
        } else if (kind == 4 && task == 4) {
            Host().UpdateWaitText(Text(15144));
            record[28] = static_cast<unsigned char>(radio.currentChannel);
            record[29] = static_cast<unsigned char>(radio.values[0]);
            record[30] = static_cast<unsigned char>(radio.values[1]);
        }
        failures += WriteModuleConfig(record) != 1;
        if (kind == 8) {
            SetModuleGprsSession(0);
            Host().UpdateWaitText(L"Configuring GPRS connection");
            if (failures == 0)
                failures += QueryModuleAccount() != 1;
            if (failures == 0)
                failures += WriteModuleAccount() != 1;
            if (failures == 0)
                failures += QueryModuleConnection() != 1;
            if (failures == 0)
                failures += WriteModuleConnection() != 1;
            if (failures == 0)
                Sleep(20000);
        }
        GetPort().SetFrameMode(16, 0);
        StartOutputs();
        if (failures == 0)
            roverOrBase();
        return FinishCorrections(failures);
    }
    case Family::Other:
        break;
    }
    return FinishCorrections(0);
}

int G2TBD900::StopCorrections()
{
    GetInternet().Stop();
    if (GetFamily() == Family::ModemPacket) {
        StopOutputs();
        ModemPacket(8, {0});
        ModemPacket(25, {0});
        ModemPacket(24, {0});
        StartOutputs();
    } else if (GetFamily() == Family::ModemFrame) {
        const unsigned char five = 5;
        SendModemFrame(59, &five, 1);
    }
    SetCorrectionState(0);
    return 1;
}

int G2TBD900::RequestSourcetable(int argument)
{
    (void)argument;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const int kind = profile->Correction.Mode;
    if (kind == 1024)
        return GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1 ? 1
                                                                                                                   : 0;
    if (kind != 8)
        return 1;
    switch (GetFamily()) {
    case Family::ModemPacket: {
        StopOutputs();
        bool ok = ModemPacket(53, {}) == 1;
        if (ok && static_cast<unsigned>(m_modelCode) != 0x20004)
            ok = ModemPacket(8, {0}) == 1;
        if (ok) {
            std::string d(1, '\0');
            AppendCounted(d, profile->NTRIP.IPAddress);
            AppendPort(d, profile->NTRIP.Port);
            AppendCounted(d, profile->NTRIP.Username);
            AppendCounted(d, profile->NTRIP.Password);
            ok = SendModemPacket(50, Bytes(d), static_cast<int>(d.size()), -1, nullptr, nullptr) == 1;
        }
        if (!ok)
            StopCorrections();
        StartOutputs();
        return ok ? 1 : 0;
    }
    case Family::ModemFrame: {
        StopOutputs();
        const int result = SetBrevikModemServer();
        StartOutputs();
        if (GetSourcetable().GetCount() == 0) {
            Host().SetWaitError(L"No source table entries received");
            return 0;
        }
        return result;
    }
    case Family::Module: {
        StopOutputs();
        GetPort().SetFrameMode(512, 0);
        int result = 0;
        for (int attempt = 0; attempt < 4 && result != 1; ++attempt) {
            const ULONGLONG start = Env().Now();
            result = RequestModuleSourcetable();
            // A quick refusal is worth another try; a time-out is not.
            if (result == 1 || Env().Now() - start >= 3000)
                break;
            if (attempt < 3)
                Sleep(10000);
        }
        GetPort().SetFrameMode(16, 0);
        StartOutputs();
        return result;
    }
    default:
        return 1;
    }
}

int G2TBD900::Internet1024Caster(const char* mountpoint, int uploadPosition)
{
    structProfileG2* profile = GetProfile();
    G2Internet& internet = GetInternet();
    internet.RemoveAllNTRIPClients();
    internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mountpoint ? mountpoint : "",
                            profile->NTRIP.Username, profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
    return internet.StartCorrections(G2Internet::ModeNTRIPClient) == 1 ? 1 : 0;
}

int G2TBD900::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const int kind = profile->Correction.Mode;
    const std::string name = mountpoint ? mountpoint : "";
    const Family family = GetFamily();
    if (family == Family::ModemPacket && kind == 8) {
        StopOutputs();
        int result = 1;
        if (!name.empty()) {
            bool ok = ModemPacket(53, {}) == 1;
            if (ok && static_cast<unsigned>(m_modelCode) != 0x20004)
                ok = ModemPacket(8, {0}) == 1;
            if (ok) {
                std::string d(1, '\0');
                AppendCounted(d, profile->NTRIP.IPAddress);
                AppendPort(d, profile->NTRIP.Port);
                AppendCounted(d, name.c_str());
                AppendCounted(d, profile->NTRIP.Username);
                AppendCounted(d, profile->NTRIP.Password);
                d.push_back('\0');
                ok = SendModemPacket(56, Bytes(d), static_cast<int>(d.size()), -1, nullptr, nullptr) == 1;
            }
            if (ok) {
                SetRoverMode(profile->Correction.Message);
            } else {
                StopCorrections();
                result = 0;
            }
        } else {
            result = ModemPacket(53, {}) == 1 ? 1 : 0;
        }
        StartOutputs();
        return result;
    }
    if (family == Family::ModemPacket && kind == 1024) {
        StopOutputs();
        const int result = Internet1024Caster(name.c_str(), uploadPosition);
        if (result == 1)
            SetRoverMode(profile->Correction.Message);
        StartOutputs();
        return result;
    }
    if (family == Family::ModemFrame && kind == 8) {
        StopOutputs();
        const int result = SetBrevikModemNtrip(name.c_str(), uploadPosition);
        if (result == 1)
            SetRoverMode(profile->Correction.Message);
        StartOutputs();
        return result;
    }
    if (family == Family::Module && kind == 8) {
        StopOutputs();
        GetPort().SetFrameMode(512, 0);
        const int selected = SelectModuleMountpoint(name.c_str());
        GetPort().SetFrameMode(16, 0);
        StartOutputs();
        if (name.empty())
            return 1;
        if (uploadPosition == 1 && selected == 1) {
            const unsigned char r[6] = {7, 4, 6, static_cast<unsigned char>(m_secondPort), 5, 0};
            return SendSettings(r, sizeof r) == 0 ? 1 : 0;
        }
        const unsigned char r[6] = {7, 4, 255, static_cast<unsigned char>(m_secondPort), 0, 0};
        const int off = SendSettings(r, sizeof r);
        return off == 0 && selected == 1 ? 1 : 0;
    }
    if (kind == 1024 && (family == Family::ModemFrame || family == Family::Module || family == Family::Plain))
        return Internet1024Caster(name.c_str(), uploadPosition);
    return 1;
}
