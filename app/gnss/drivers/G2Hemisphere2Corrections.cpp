// The second-generation Hemisphere corrections: every correction link, the
// internal radio's settings, the internal GSM modem, the reference station
// and the forwarding of internet corrections.
#include "app/gnss/drivers/G2Hemisphere2.h"

#include <cmath>

#include "app/gnss/G2Model.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/totalstation/GPSSerial.h"

namespace {

using g2text::FormatOrEmpty;
using g2text::Text;

// Modes 2, 4, 8 and 1024 send these two as a pair, so that corrections from a ground link are
// taken and those from satellites are not. Modes 16 and 32 send lists of their own.
const char* const kIncludeAll = "$JDIFFX,INCLUDE,RTCM3,RTCM2,EDIF,ROX,DFX,CMR";
const char* const kExcludeSatellite = "$JDIFFX,EXCLUDE,OMNIHP,OMNIVBS,SBAS";
constexpr UINT kInternalRadio = 0x400000;

}  // namespace

// Empty without a profile, without a configuration or for an index outside 0 to 9. The label is
// read to 20 characters at most, so it needs no zero byte within them.
std::string G2Hemisphere2::CorrectionPortName() const
{
    const structProfileG2* profile = GetProfile();
    if (!profile || !GetConfig())
        return {};
    const int index = profile->Correction.Port.m_port;
    if (index < 0 || index >= 10)
        return {};
    const wchar_t* label = GetConfig()->GetModel().portLabels[index];
    return CString(label, static_cast<int>(wcsnlen(label, 20))).ToAnsi();
}

// Each STATUS exchange is followed by a look at m_gsm. A direct link is up at word 1 = 24, a
// caster link at 24 and 8. For a caster any word 3 but 0 ends the wait with 1; a refused command
// or the last poll gives 2. A firstStatus of -1 counts as below 13 and gets 40 polls, at least 40
// s when none ends the wait.
int G2Hemisphere2::PollGsm(int firstStatus, bool ntrip)
{
    // A modem that was not yet registered needs longer to connect.
    const int polls = firstStatus < 13 ? 40 : 20;
    for (int i = 0; i < polls; ++i) {
        if (Send("$JRELAY,PORTC,$GSM,STATUS") != 0)
            return 2;
        if (m_gsm[0].load() == 24 && (!ntrip || m_gsm[1].load() == 8))
            return 0;
        if (ntrip && m_gsm[2].load() != 0)
            return 1;
        Sleep(1000);
    }
    return 2;
}

// The profile is used without a test because StartCorrections has made it. The words are set to -1
// first, so that an old status cannot pass for this modem's answer. Rover mode follows only on a
// connection: 2 means no connection, 1 that rover mode failed.
int G2Hemisphere2::ConnectDirect()
{
    const structProfileG2* profile = GetProfile();
    Host().UpdateWaitText(Text(15296));
    for (auto& word : m_gsm)
        word.store(-1);
    Send("$JRELAY,PORTC,$GSM,STATUS");
    const int first = m_gsm[0].load();
    std::string command = FormatOrEmpty("$JRELAY,PORTC,$GSMCFG,DIRECT,%s,%d", profile->Network.IPAddress,
                                        static_cast<int>(profile->Network.Port));
    if (profile->Network.Username[0])
        command = FormatOrEmpty("%s,%s,%s", command.c_str(), profile->Network.Username, profile->Network.Password);
    Send(command);
    Sleep(1000);
    if (PollGsm(first, false) != 0)
        return 2;
    return SetRoverMode(profile->Correction.Message) == 1 ? 0 : 1;
}

// Outputs are stopped while the link is set up, and failed steps are counted. Only with none does
// linkKind 1 go on to rover mode and linkKind 2 to the reference station. In modes 4 and 32,
// linkKind 3 reads settings into the shared record and 4 writes them from it. Each path starts the
// outputs again and sets the correction state to 2, so only the result tells of a failure.
int G2Hemisphere2::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    StopOutputs();
    SetCorrectionState(0);
    structProfileG2* profile = GetProfile();
    if (!profile) {
        StartOutputs();
        SetCorrectionState(2);
        return 0;
    }
    const int mode = profile->Correction.Mode;
    const std::string correctionPort = CorrectionPortName();
    RadioSettings& record = GetRadioSettings();
    int failures = 0;
    // Fits calls where 0 is success: Send, SetRadioPower, ConnectDirect. Those that answer 1 for
    // success, such as SetRoverMode and StartBase, are compared with 1 instead and must not go
    // through here.
    auto sum = [&](int status) { failures += status != 0; };
    // Nothing is sent when corrections arrive on the port of this connection, whose rate
    // Initialize has set. A Bluetooth correction port gets no rate.
    auto portCommands = [&] {
        if (correctionPort != ThisPort()) {
            sum(Send(FormatOrEmpty("$JDIFF,%s", correctionPort.c_str())));
            if (correctionPort.rfind("BT", 0) != 0)
                sum(Send(FormatOrEmpty("$JBAUD,%lu,%s", static_cast<unsigned long>(profile->Correction.Port.m_baud),
                                       correctionPort.c_str())));
        }
    };

    switch (mode) {
    case 1:
        sum(Send("$JDIFF,NONE"));
        break;
    case 2:
        Host().UpdateWaitText(Text(15150));
        sum(Send(kIncludeAll));
        sum(Send(kExcludeSatellite));
        sum(Send("$JHP,MODE,IGNORECONV,YES"));
        sum(Send("$JHP,LIMIT,0.0"));
        portCommands();
        break;
    case 4:
        if (static_cast<UINT>(profile->Radio.Model) != kInternalRadio)
            break;
        if (linkKind == 3) {
            Host().UpdateWaitText(Text(15156));
            if (SetRadioPower(1) != 0) {
                ++failures;
                break;
            }
            Host().UpdateWaitText(Text(15295));
            // Radio replies fill the record only while this pointer is set. It is taken back after
            // the last query, so a later reply does not overwrite the settings.
            m_radioQuery.store(&record);
            for (const char* query : {"VERSION", "MODES", "POWER", "FREQUENCY"})
                sum(Send(std::string("$JRELAY,PORTC,$JRADIO,") + query, 10));
            m_radioQuery.store(nullptr);
        } else if (linkKind == 4) {
            Host().UpdateWaitText(Text(15156));
            if (SetRadioPower(1) != 0) {
                ++failures;
                break;
            }
            // No power means the lowest setting; the logarithm of 0 is not a
            // number.
            const double mw = record.power > 0 ? record.power : 1.0;
            // Milliwatts become dBm, cut to a whole number and held between 20 and 30: 500 mW
            // gives 26.99 and sends 26, 2000 mW gives 33.01 and sends 30, no power sends 20.
            int dbm = static_cast<int>(10.0 * std::log10(mw * 0.001) + 30.0);
            dbm = dbm < 20 ? 20 : dbm > 30 ? 30 : dbm;
            sum(Send(FormatOrEmpty("$JRELAY,PORTC,$JRADIO,POWER,%d", dbm), 10));
            if (record.band == 400)
                sum(Send(FormatOrEmpty("$JRELAY,PORTC,$JRADIO,FREQUENCY,%.6lf.%.1lf", record.frequency * 0.000001,
                                       record.channelSpacing * 0.001),
                         10));
            else
                sum(Send(FormatOrEmpty("$JRELAY,PORTC,$JRADIO,CHANNEL,%d", record.currentChannel), 10));
        } else {
            Send(kIncludeAll, 0);
            Send(kExcludeSatellite, 0);
            sum(Send("$JHP,MODE,IGNORECONV,YES"));
            sum(Send("$JHP,LIMIT,0.0"));
            sum(Send("$JDIFF,RTK"));
            Host().UpdateWaitText(Text(15156));
            sum(SetRadioPower(1));
        }
        break;
    case 8: {
        Host().UpdateWaitText(Text(15147));
        Send(kIncludeAll, 0);
        Send(kExcludeSatellite, 0);
        sum(Send("$JHP,MODE,IGNORECONV,YES"));
        sum(Send("$JHP,LIMIT,0.0"));
        sum(Send("$JDIFF,RTK"));
        sum(Send("$JRELAY,PORTC,$POWERSTATE,GSM,ON"));
        Sleep(2000);
        std::string apn = FormatOrEmpty("$JRELAY,PORTC,$APNCFG,%s", profile->GSM.APN);
        if (profile->GSM.Username[0])
            apn = FormatOrEmpty("%s,%s,%s", apn.c_str(), profile->GSM.Username, profile->GSM.Password);
        sum(Send(apn));
        // Only a modem set up without a failure is connected. A caster is reached separately,
        // through ConnectModemToCaster. With linkKind 1 SetRoverMode runs again further down; it
        // repeats its commands but starts no second query thread.
        if (failures == 0 && profile->Mobile.Mode == 4)
            sum(ConnectDirect());
        break;
    }
    case 16:
        Host().UpdateWaitText(Text(15150));
        sum(Send("$JDIFFX,INCLUDE,SBAS"));
        sum(Send("$JDIFFX,EXCLUDE,OMNIHP,OMNIVBS,RTCM3,RTCM2,EDIF,ROX,DFX,CMR"));
        sum(Send("$JDIFF,WAAS"));
        break;
    case 32:
        if (linkKind == 3) {
            Host().UpdateWaitText(Text(15154));
            sum(Send("$JLBEAM"));
            sum(Send("$JFREQ"));
            G2Data published;
            if (GetData(published) == 1) {
                record.frequency = published.lband.frequency;
                record.baud = published.lband.dataRate;
            }
        } else if (linkKind == 4) {
            Host().UpdateWaitText(Text(15155));
            // Tested as a whole number, so 0.4 counts as 0 and sends "$JFREQ,0". A frequency of
            // 1535137500 with a baud of 1200 sends "$JFREQ,1535137.5,1200".
            if (static_cast<long long>(record.frequency) != 0)
                sum(Send(FormatOrEmpty("$JFREQ,%.1f,%d", record.frequency * 0.001, record.baud)));
            else
                sum(Send("$JFREQ,0"));
        } else {
            Host().UpdateWaitText(Text(15161));
            Send("$JBOOT,OMNI");
            // Bit 2 puts OMNIVBS and bit 4 OMNIHP on the include list instead of the exclude list.
            // Mode 2 includes the first and excludes the second, mode 6 includes both; with
            // neither bit the include command has no names and is not sent.
            std::string include = "$JDIFFX,INCLUDE";
            std::string exclude = "$JDIFFX,EXCLUDE,RTCM3,RTCM2,EDIF,ROX,DFX,CMR,SBAS";
            (profile->OmniSTAR.Mode & 2 ? include : exclude) += ",OMNIVBS";
            (profile->OmniSTAR.Mode & 4 ? include : exclude) += ",OMNIHP";
            if (include.size() > std::string("$JDIFFX,INCLUDE").size())
                sum(Send(include));
            sum(Send(exclude));
            sum(Send("$JHP,MODE,IGNORECONV,NO"));
            sum(Send("$JHP,LIMIT,0.0"));
            sum(Send("$JDIFF,LBAND"));
            Send("$JHP,MODE,AUTOSEED,YES");
        }
        break;
    case 1024: {
        Host().UpdateWaitText(Text(15150));
        Send(kIncludeAll, 0);
        Send(kExcludeSatellite, 0);
        Send("$JHP,MODE,IGNORECONV,YES");
        Send("$JHP,LIMIT,0.0");
        sum(Send("$JDIFF,RTK"));
        Host().UpdateWaitText(Text(15267));
        G2Internet& internet = GetInternet();
        // With a data port the internet bytes take a serial port to the correction port, which
        // portCommands selects. Without one they come over this connection, so the source is THIS
        // and the model decides how they are forwarded.
        if (profile->Internet.DataPort != 0) {
            internet.SetForwarding(G2Internet::ForwardSerial);
            internet.SetSerialPort(profile->Internet.DataPort, static_cast<int>(profile->Correction.Port.m_baud), 8, 1,
                                   0);
            portCommands();
        } else {
            sum(Send("$JDIFF,THIS"));
            internet.SetForwarding(static_cast<unsigned>(m_modelCode) == 0x40002u ? G2Internet::ForwardDriver
                                                                                  : G2Internet::ForwardWrite);
        }
        // Mode 4 starts its client at once. Mode 8 only fetches the sourcetable; the caster client
        // is started by ConnectModemToCaster, which needs a mountpoint.
        if (profile->Internet.Mode == 4) {
            // The server gets the profile's user name and password, each in
            // its own place.
            internet.SetNetworkClient(profile->Network.IPAddress, profile->Network.Port, profile->Network.Username,
                                      profile->Network.Password, profile->Network.NMEA);
            failures += internet.StartCorrections(G2Internet::ModeNetworkClient) != 1;
        } else if (profile->Internet.Mode == 8) {
            failures += internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1;
        }
        break;
    }
    default:
        break;
    }

    // For mode 2 the correction port also gets a GGA sentence: 1/60 is written as 0.017 Hz, about
    // one a minute.
    if (failures == 0 && linkKind == 1) {
        Host().UpdateWaitText(Text(15150));
        if (SetRoverMode(profile->Correction.Message) != 1)
            ++failures;
        else if (mode == 2)
            Send(FormatOrEmpty("$JASC,GPGGA,%.3lf,%s", 1.0 / 60.0, correctionPort.c_str()));
    } else if (failures == 0 && linkKind == 2) {
        Host().UpdateWaitText(Text(15150));
        if (StartBase() != 1)
            ++failures;
    }
    StartOutputs();
    SetCorrectionState(2);
    return failures == 0 ? 1 : 0;
}

// The internet link and the query thread are ended before the receiver is switched back, so that
// neither goes on sending meanwhile. Command results are not looked at, and the answer is 1.
int G2Hemisphere2::StopCorrections()
{
    GetInternet().Stop();
    StopBaseQueryThread();
    if (HasPortC()) {
        Send("$JRELAY,PORTC,$POWERSTATE,GSM,OFF");
        SetRadioPower(0);
    }
    Send("$JDIFF,NONE");
    Send("$JMODE,BASE,NO");
    SetCorrectionState(0);
    {
        // The vector and the correction data are cleared before publishing, so readers no longer
        // see values of the ended link.
        auto lock = WorkLock();
        G2Data& w = Work();
        w.position.vector[0] = w.position.vector[1] = w.position.vector[2] = 0.0;
        w.correction.Clear();
    }
    PublishData(0);
    return 1;
}

// Base mode goes off before a source is selected, and a refusal of either answers 0. Correction
// mode 1 selects no source. The query thread is started for the messages that StartBaseAt maps to
// RTCM3, CMR and ROX, not for 1 (RTCM), and runs until StopCorrections or the destructor ends it.
int G2Hemisphere2::SetRoverMode(int format)
{
    (void)format;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    if (Send("$JMODE,BASE,NO") != 0)
        return 0;
    if (profile->Correction.Mode != 1 && Send("$JDIFF,RTK") != 0)
        return 0;
    const int message = profile->Correction.Message;
    if (message == 2 || message == 4 || message == 8 || message == 1024)
        StartBaseQueryThread();
    return 1;
}

int G2Hemisphere2::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

// A ground mark at 100 m under an antenna height of 1.5 m is sent as 101.500. The first three
// commands go out before the message is looked at, so an unsupported message answers 0 after the
// receiver has had them.
int G2Hemisphere2::StartBaseAt(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    int failures = Send("$JMODE,BASE,YES") != 0;
    failures += Send(FormatOrEmpty("$JRTK,28,%d", stationId < 0 ? 0 : stationId)) != 0;
    // The receiver takes the position of its antenna's L1 phase centre.
    failures += Send(FormatOrEmpty("$JRTK,1,%lf,%lf,%.3lf", latitude, longitude, height + AntennaHeight())) != 0;
    const char* format = nullptr;
    switch (profile->Correction.Message) {
    case 0:
        ++failures;
        break;
    case 1:
        format = "RTCM";
        break;
    case 2:
        format = "RTCM3";
        break;
    case 4:
    case 8:
        format = "CMR";
        break;
    case 1024:
        format = "ROX";
        break;
    default:
        return 0;
    }
    if (failures != 0)
        return 0;
    int output = 0;
    if (profile->Correction.Mode == 4)
        output = Send(FormatOrEmpty("$JRELAY,PORTC,$JRADIO,BASEOUTPUT,%s", format));
    else
        output = Send("$JASC,RTCM3,1,OTHER");
    const int start = Send("$JRTK,5,1");
    return output == 0 && start == 0 ? 1 : 0;
}

// The saved reference is cleared before the query, so a position left from before is not handed
// out as the answer. A null pointer skips its value; after a refused query the targets stay
// untouched.
int G2Hemisphere2::QueryBasePositionInto(double* latitude, double* longitude, double* height)
{
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_savedReference.Clear();
    }
    if (Send("$JRTK,17") != 0)
        return 0;
    const G2DataPosGeod saved = SavedReference();
    if (latitude)
        *latitude = saved.latitude;
    if (longitude)
        *longitude = saved.longitude;
    if (height)
        *height = saved.height;
    return 1;
}

// In mode 8 the modem fetches the table, with 45 s for the reply; in mode 1024 the internet
// connection does. Other modes send nothing and answer 1.
int G2Hemisphere2::RequestSourcetable(int argument)
{
    (void)argument;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    if (profile->Correction.Mode == 8) {
        if (Send(FormatOrEmpty("$JRELAY,PORTC,$GSMCFG,NTRIP,%s,%d", profile->NTRIP.IPAddress,
                               static_cast<int>(profile->NTRIP.Port)),
                 45) != 0)
            return 0;
        PublishData(0);
        return 1;
    }
    if (profile->Correction.Mode == 1024)
        return GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1 ? 1
                                                                                                                  : 0;
    return 1;
}

// Mode 8 connects through the modem, mode 1024 through an internet client; other modes do nothing
// and answer 1. A null mountpoint is sent as an empty one. Rover mode is set only once the
// connection has succeeded.
int G2Hemisphere2::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const char* mount = mountpoint ? mountpoint : "";
    if (profile->Correction.Mode == 8) {
        StopOutputs();
        for (auto& word : m_gsm)
            word.store(-1);
        int failures = Send("$JRELAY,PORTC,$GSM,STATUS") != 0;
        const int first = m_gsm[0].load();
        std::string command = FormatOrEmpty("$JRELAY,PORTC,$GSMCFG,NTRIP,%s,%d,%s", profile->NTRIP.IPAddress,
                                            static_cast<int>(profile->NTRIP.Port), mount);
        if (profile->NTRIP.Username[0])
            command = FormatOrEmpty("%s,%s,%s", command.c_str(), profile->NTRIP.Username, profile->NTRIP.Password);
        failures += Send(command) != 0;
        Sleep(1000);
        if (failures == 0) {
            if (PollGsm(first, true) != 0 || SetRoverMode(profile->Correction.Message) != 1)
                ++failures;
        }
        // Runs after success and failure alike, to undo the StopOutputs above; it also lifts the
        // pause of the query thread.
        StartOutputs();
        return failures == 0 ? 1 : 0;
    }
    if (profile->Correction.Mode == 1024) {
        G2Internet& internet = GetInternet();
        // Earlier clients are removed first, so the list holds just this caster.
        internet.RemoveAllNTRIPClients();
        internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mount, profile->NTRIP.Username,
                                profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
        if (internet.StartCorrections(G2Internet::ModeNTRIPClient) != 1)
            return 0;
        return SetRoverMode(profile->Correction.Message) == 1 ? 1 : 0;
    }
    return 1;
}

int G2Hemisphere2::ForwardCorrections(const char* bytes, int length)
{
    // A correction block is a few kilobytes at most; anything larger is not
    // one.
    if (!bytes || length <= 0 || length > 65536)
        return 0;
    // The explicit length keeps zero bytes inside the block. With CR LF added, 100 bytes go out as
    // 102, and WriteLocked must report all 102 for a 1.
    std::string block(bytes, static_cast<size_t>(length));
    block += "\r\n";
    const int n = static_cast<int>(block.size());
    return WriteLocked(block.data(), n) == n ? 1 : 0;
}
