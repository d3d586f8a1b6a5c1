// The Heltra receiver driver: corrections by profile, rover and base mode,
// the internal radio, the Zephlar service (configuration, alternate
// satellite, quick start, service over IP and its fail-over) and the datum of
// service positions.
#include <cmath>
#include <ctime>

#include "app/coordsys/GPSPosition.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2Heltra.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/totalstation/GPSSerial.h"

using g2text::FormatOrOverlong;
using g2text::Text;

namespace {

constexpr double kMas = 4.84813681109536e-9;     // radians of a milliarc-second
constexpr double kArcSecond = kMas * 1000.0;     // radians of an arc-second

// One built-in parameter set: epoch, translations (m) and their rates
// (m/yr), rotations and their rates (mas, mas/yr), scale and its rate (ppb,
// ppb/yr).
struct DatumSet {
    double epoch;
    double t[3], tRate[3];
    double r[3], rRate[3];
    double scale, scaleRate;
};

// Modes 3 NAD83, 4 GDA94, 5 ETRS89.
constexpr DatumSet kDatumSets[3] = {
    {1997.0, {0.9956, -1.9013, -0.5214}, {0.0007, -0.0007, 0.0005}, {25.915, 9.426, 11.599}, {0.067, -0.757, -0.051},
     0.615, -0.182},
    {1994.0, {-0.04591, -0.02985, -0.02037}, {-0.00466, 0.00355, 0.01124}, {-1.6705, 0.4594, 1.9356},
     {1.7454, 1.4868, 1.224}, 7.07, 0.249},
    {2000.0, {0.0521, 0.0493, -0.0585}, {0.0001, 0.0001, -0.0018}, {-0.891, -5.39, 8.712}, {-0.081, -0.49, 0.792},
     1.34, 0.08},
};

// Sign, whole degrees, minutes and seconds, the degrees carrying the sign
// even when they are 0 (printed "-0"). The seconds are rounded to the
// decimals they are printed with, so that a carry reaches the minutes and
// no "60.00000" is sent.
void Split(double degrees, int decimals, double& d, double& m, double& s)
{
    double sign = 1.0;
    CSurveyUtility::SplitDms(degrees, decimals, &sign, &d, &m, &s);
    d = std::copysign(d, sign);
}

}  // namespace

int G2Heltra::RequestSourcetable(int argument)
{
    (void)argument;
    structProfileG2* profile = GetProfile();
    if (!profile || profile->Correction.Mode != 1024)
        return 1;
    return GetInternet().GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) == 1 ? 1
                                                                                                               : 0;
}

int G2Heltra::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    CGPSSerial& port = GetPort();
    StopOutputs();
    port.SetInactivityCheck(0);
    const PortSettings& cp = profile->Correction.Port;
    if (cp.m_port == 0)
        m_correctionPort = "1";
    else if (cp.m_port == 1)
        m_correctionPort = "2";
    else if (cp.m_port == 2)
        m_correctionPort = "RADIO";
    int failures = 0;
    switch (profile->Correction.Mode) {
    case 1:
        failures += Send("[RADIO]OFF") != 0;
        break;
    case 2:
        if (ModelIs(0x20000001))
            failures += Send("[RADIO]OFF") != 0;
        failures += Send("[PRDGPSMODE]RTCM1,ON") != 0;
        if (cp.m_port == 0)
            failures += Send("[OUTPUT]NONE,,,1") != 0;
        else if (cp.m_port == 1)
            failures += Send("[OUTPUT]NONE,,,2") != 0;
        if (cp.m_port != 2)
            failures += SendPortSettings(cp.m_port, static_cast<int>(cp.m_baud), cp.m_dataBits, cp.m_stopBits,
                                         cp.m_parity, cp.m_flowControl) != 1;
        break;
    case 4:
        if (profile->Radio.Model != 0x40000)
            break;
        if (linkKind == 3) {
            Host().UpdateWaitText(Text(15143));
            m_radioRecord.store(&GetRadioSettings());
            failures += Send("[RADIO]") != 0;
        } else if (linkKind == 4) {
            Host().UpdateWaitText(Text(15144));
            const RadioSettings& r = GetRadioSettings();
            failures += Send(FormatOrOverlong("[RADIO],%.5lf,%ld,-118,%d,%.1lf,%d", r.frequency * 1e-6,
                                              static_cast<long>(r.values[0]), r.values[1], r.power * 0.001,
                                              r.values[2])) != 0;
        } else {
            Host().UpdateWaitText(Text(15156));
            failures += Send("[RADIO]ON", -1, 30, 1) != 0;
            failures += Send("[PRDGPSMODE]RTCM1,ON") != 0;
            failures += Send("[PRDGPSTIMEOUT]RTCM1,300") != 0;
            failures += Send("[OUTPUT]NONE,,,RADIO") != 0;
        }
        break;
    case 1024: {
        Host().UpdateWaitText(Text(15267));
        if (ModelIs(0x20000001))
            failures += Send("[RADIO]OFF") != 0;
        failures += Send("[PRDGPSMODE]RTCM1,ON") != 0;
        G2Internet& internet = GetInternet();
        const int dataPort = profile->Internet.DataPort;
        internet.SetSerialPort(dataPort, static_cast<int>(cp.m_baud), 8, 1, 0);
        if (dataPort != 0) {
            internet.SetForwarding(G2Internet::ForwardSerial);
            failures += SendPortSettings(cp.m_port, static_cast<int>(cp.m_baud), cp.m_dataBits, cp.m_stopBits,
                                         cp.m_parity, cp.m_flowControl) != 1;
        } else {
            internet.SetForwarding(G2Internet::ForwardDriver);
        }
        if (profile->Internet.Mode == 4) {
            internet.SetNetworkClient(profile->Network.IPAddress, profile->Network.Port, profile->Network.Username,
                                      profile->Network.Username, profile->Network.NMEA);
            failures += internet.StartCorrections(G2Internet::ModeNetworkClient) != 1;
        } else if (profile->Internet.Mode == 8) {
            failures += internet.GetSourcetable(profile->NTRIP.IPAddress, profile->NTRIP.Port, GetSourcetable()) != 1;
        }
        break;
    }
    default:
        break;
    }
    if (failures == 0) {
        if (linkKind == 1) {
            failures += ConfigureLBand(0) != 1;
            Host().UpdateWaitText(Text(15150));
            failures += SetRoverMode(profile->Correction.Message) != 1;
        } else if (linkKind == 2) {
            if (profile->Correction.Message == 128)
                failures += ConfigureLBand(0) != 1;
            Host().UpdateWaitText(Text(15150));
            failures += StartBase() != 1;
        }
    }
    StartOutputs();
    SetCorrectionState(2);
    port.SetInactivityCheck(1);
    return failures == 0 ? 1 : 0;
}

int G2Heltra::StopCorrections()
{
    GetInternet().Stop();
    StopOutputs();
    int failures = 0;
    if (ModelIs(0x20000001))
        failures += Send("[RADIO]OFF") != 0;
    if (!m_correctionPort.empty())
        failures += Send("[OUTPUT]NONE,,," + m_correctionPort) != 0;
    failures += Send("[PRDGPSMODE]RTCM1,OFF") != 0;
    failures += ResetRtkEngine() != 1;
    {
        auto lock = WorkLock();
        Work().correction.Clear();
    }
    PublishData(0);
    StartOutputs();
    SetCorrectionState(0);
    return failures == 0 ? 1 : 0;
}

int G2Heltra::SetRoverMode(int format)
{
    if (format == 0)
        return 1;
    const structProfileG2* profile = GetProfile();
    const int id = profile && profile->Reference.ID > 0 ? profile->Reference.ID : 0;
    const char* form = format == 4     ? "[RTKMODE]ROVER,CMR,%d,,STATIC"
                       : format == 8   ? "[RTKMODE]ROVER,CMR+,%d,,STATIC"
                       : format == 128 ? "[RTKMODE]ROVER,HTX,%d,,"
                                       : "[RTKMODE]ROVER,RTCM,%d,,STATIC";
    return Send(FormatOrOverlong(form, id)) == 0 ? 1 : 0;
}

int G2Heltra::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

int G2Heltra::StartBaseAt(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    (void)stationId;
    int failures = Send("[PRDGPSMODE]RTCM1,OFF") != 0;
    double ld = 0, lm = 0, ls = 0, od = 0, om = 0, os = 0;
    Split(latitude, 5, ld, lm, ls);
    Split(longitude, 5, od, om, os);
    failures += Send(FormatOrOverlong("[REFSTNPOS]%.0lf,%.0lf,%08.5lf,%.0lf,%.0lf,%08.5lf,%.3lf", ld, lm, ls, od, om,
                                      os, height + AntennaHeight())) != 0;
    failures += Send("[OUTPUT]NONE,,," + m_correctionPort) != 0;
    const int id = profile->Reference.ID > 0 ? profile->Reference.ID : 0;
    const char* form = nullptr;
    switch (profile->Correction.Message) {
    case 1:
        form = profile->Correction.MsgRTCM == 1   ? "[RTKMODE]BaseRTCM1819,,%d,%s,STATIC,Auto"
               : profile->Correction.MsgRTCM == 2 ? "[RTKMODE]BaseRTCM9,,%d,%s,STATIC,Auto"
                                                  : nullptr;
        break;
    case 2:
        form = "[RTKMODE]BaseRTCM1003,,%d,%s,STATIC,Auto";
        break;
    case 4:
        form = "[RTKMODE]BaseCMR,,%d,%s,STATIC,Auto";
        break;
    case 8:
        form = "[RTKMODE]BaseCMRPLUS,,%d,%s,STATIC,Auto";
        break;
    case 128:
        form = "[RTKMODE]Base5E,,%d,%s,STATIC,Auto";
        break;
    default:
        break;
    }
    if (form)
        failures += Send(FormatOrOverlong(form, id, m_correctionPort.c_str())) != 0;
    // Every command must have been taken: a base that runs without its
    // position or its output is worse than none.
    return failures == 0 ? 1 : 0;
}

int G2Heltra::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    structProfileG2* profile = GetProfile();
    if (!profile || profile->Correction.Mode != 1024)
        return 1;
    G2Internet& internet = GetInternet();
    internet.RemoveAllNTRIPClients();
    internet.AddNTRIPClient(profile->NTRIP.IPAddress, profile->NTRIP.Port, mountpoint ? mountpoint : "",
                            profile->NTRIP.Username, profile->NTRIP.Password, uploadPosition, 1.0, 1, 3, 1);
    if (internet.StartCorrections(G2Internet::ModeNTRIPClient) != 1)
        return 0;
    SetRoverMode(profile->Correction.Message);
    return 1;
}

// ---------------------------------------------------------------------------
// Zephlar service.

int G2Heltra::AlternateSatellite()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const int channel = profile->LBand.ChannelSelection;
    if (channel == 0)
        return Send("[ZEPHLARALTSAT]OFF") == 0 ? 1 : 0;
    if (channel == 1) {
        const int id = profile->LBand.UserDefSatID;
        const double mhz = profile->LBand.UserDefSatFreq;
        if (id < 320 || id > 680 || !(mhz >= 1525.0 && mhz <= 1560.0))
            return 0;
        if (Send(FormatOrOverlong("[DEFINEZLSAT]DEFINE,%d,%.0lf", id, mhz * 1000.0)) != 0)
            return 0;
        return Send(FormatOrOverlong("[ZEPHLARALTSAT]ON,%d", id)) == 0 ? 1 : 0;
    }
    return Send(FormatOrOverlong("[ZEPHLARALTSAT]ON,%d", channel)) == 0 ? 1 : 0;
}

void G2Heltra::ProbeCasters()
{
    if (m_casterProbeDone)
        return;
    G2DataNTRIPSourcetable table;
    m_caster1Available = m_service->GetSourcetable(m_caster1.c_str(), m_caster1Port, table) == 1 ? 1 : 0;
    table.Clear();
    m_caster2Available = m_service->GetSourcetable(m_caster2.c_str(), m_caster2Port, table) == 1 ? 1 : 0;
    m_casterProbeDone = 1;
}

int G2Heltra::ConfigureLBand(int kind)
{
    structProfileG2* profile = GetProfile();
    StopOutputs();
    int failures = 0;
    G2DataLBandConfig& c = GetLBandConfig();
    if (kind == 3) {
        {
            auto lock = WorkLock();
            Work().lband.Clear();
        }
        if (profile) {
            profile->LBand.UserDefSatID = 680;
            profile->LBand.UserDefSatFreq = 1506.66;
        }
        Host().UpdateWaitText(Text(15268));
        for (const char* command : {"[PRDGPSMODE]", "[RTKMODE]", "[3RDPARTYRTKQ]", "[DEFINEZLSAT]",
                                    "[OUTPUT]ZLSATLIST1B,ONCE", "[QUICKRESUME]"})
            failures += Send(command) != 0;
        ProbeCasters();
        c.PrimaryCasterAvailable() = m_caster1Available;
        c.BackupCasterAvailable() = m_caster2Available;
    } else if (kind == 4) {
        Host().UpdateWaitText(Text(15266));
        m_lastLockTick.store(Env().Now());
        failures += Send(FormatOrOverlong("[PRDGPSMODE]ZLRTG,%s,%s", c.ServiceOn() == 1 ? "ON" : "OFF",
                                          c.Source() == 1 ? "EXTERNAL" : "INTERNAL")) != 0;
        CString rtk = m_lastRtkMode;
        if (rtk.Find(L"Q_ON") >= 0 || rtk.Find(L"Q_OFF") >= 0) {
            const wchar_t* token = c.RtkQ() == 1 ? L"Q_ON" : L"Q_OFF";
            rtk.Replace(L"Q_OFF", token);
            if (c.RtkQ() != 1)
                rtk.Replace(L"Q_ON", token);
            std::string text;
            for (int i = 0; i < rtk.GetLength(); ++i)
                text.push_back(static_cast<char>(rtk[i] < 256 ? rtk[i] : '?'));
            failures += Send(text) != 0;
        }
        if (c.RtkQThirdParty() == 1) {
            failures += Send("[3RDPARTYRTKQ]ON") != 0;
        } else {
            failures += Send("[3RDPARTYRTKQ]OFF") != 0;
            failures += Send("[PROFILE]SAVEAS,\"" + m_profileName + "\"", 10) != 0;
        }
        failures += Send(c.QuickResume() == 1 ? FormatOrOverlong("[QUICKRESUME]ENABLE,%d", c.QuickResumeFom())
                                              : std::string("[QUICKRESUME]DISABLE")) != 0;
        failures += AlternateSatellite() != 1;
        failures += StartServiceOverIp(0) != 1;
    } else {
        {
            auto lock = WorkLock();
            Work().lband.Clear();
        }
        failures += Send("[PRDGPSTIMEOUT]ZLRTG,1200") != 0;
        Send("[ZEPHLARMODE]BOTH");
        failures += AlternateSatellite() != 1;
    }
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

int G2Heltra::StartServiceOverIp(int stop)
{
    G2DataLBandConfig& c = GetLBandConfig();
    if (!(c.ServiceOn() == 1 && c.Source() == 1 && stop == 0))
        return m_service->Stop();
    if (Send("[PRODUCTINFO]") != 0 || Send("[OUTPUT]PVT1B,ONCE") != 0)
        return 0;
    Host().UpdateWaitText(L"Starting Zephlar IP");
    ProbeCasters();
    // The service logs the receiver in by its identity and the current week.
    const std::string user = m_product1 + "." + m_product2;
    const std::string password = m_product1 + m_product2 + m_gpsWeek;
    m_service->RemoveAllNTRIPClients();
    static const struct {
        int caster;
        const char* mountpoint;
        double interval;
    } kEntries[] = {{1, "ZLGNSSCOMPACT.1", 1.0}, {2, "ZLGNSSCOMPACT.1", 1.0}, {1, "ZLGNSS.1", 1.0},
                    {2, "ZLGNSS.1", 1.0},        {1, "ZLGNSS.15", 15.0},      {2, "ZLGNSS.15", 15.0},
                    {1, "ZLGNSS.60", 60.0},      {2, "ZLGNSS.60", 60.0}};
    for (const auto& e : kEntries) {
        const bool first = e.caster == 1;
        m_service->AddNTRIPClient(first ? m_caster1.c_str() : m_caster2.c_str(), first ? m_caster1Port : m_caster2Port,
                                  e.mountpoint, user.c_str(), password.c_str(), 0, e.interval, 2, 3,
                                  first ? m_caster1Available : m_caster2Available);
    }
    const structProfileG2* profile = GetProfile();
    int start = profile ? profile->LBand.SourceMP : 0;
    if (start < 0 || start >= m_service->GetNTRIPClientCount())
        start = 0;
    m_service->SetCurrentCaster(start);
    m_service->SetBackground(0);
    m_service->SetForwarding(G2Internet::ForwardDriverAlt);
    return m_service->StartCorrections(G2Internet::ModeNTRIPClient) == 1 ? 1 : 0;
}

void G2Heltra::StartServiceFailover()
{
    // One fail-over at a time; a finished one is joined before the next. The
    // caller may be the monitor thread, which a running fail-over needs to
    // complete its commands, so a running one is never waited for here.
    if (m_failoverRunning.load())
        return;
    if (m_failover.joinable())
        m_failover.join();
    GetLBandConfig().Source() = 1;
    m_failoverRunning.store(1);
    m_failoverStarts.fetch_add(1);
    m_failover = std::thread([this] { FailoverThread(); });
}

void G2Heltra::FailoverThread()
{
    if (SetLBandConfig() == 1)
        GetInternet().Host().PostMessageBox(
            35559, 0, Text(35559), L"Zephlar IP has been started because the LBand demodulator has lost signal lock.");
    m_failoverRunning.store(0);
}

void G2Heltra::JoinFailover()
{
    if (m_failover.joinable())
        m_failover.join();
}

// ---------------------------------------------------------------------------
// Seed and datum.

double G2Heltra::CurrentEpoch()
{
    const std::time_t now = GetInternet().Host().Now();
    std::tm t = {};
    if (!gmtime_r(&now, &t))
        return -1.0;
    return EpochOf(t.tm_year + 1900, t.tm_yday + 1);
}

int G2Heltra::TransformByProfile(double epoch, int reverse, double& x, double& y, double& z)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const auto& l = profile->LBand;
    const int mode = l.DatumTransMode;
    if (mode == 2) {
        // Translations in metres and mm/yr, rotations in arc-seconds, scale in ppb.
        HelmertTransform(l.DatumRefYear, l.DatumTransX, l.DatumTransY, l.DatumTransZ, l.DatumTransXRate * 0.001,
                         l.DatumTransYRate * 0.001, l.DatumTransZRate * 0.001, l.DatumTransRx * kArcSecond,
                         l.DatumTransRy * kArcSecond, l.DatumTransRz * kArcSecond, l.DatumTransRxRate * kArcSecond,
                         l.DatumTransRyRate * kArcSecond, l.DatumTransRzRate * kArcSecond, l.DatumTransScale * 1e-9,
                         l.DatumTransScaleRate * 1e-9, reverse, epoch, x, y, z);
        return 1;
    }
    if (mode >= 3 && mode <= 5) {
        const DatumSet& s = kDatumSets[mode - 3];
        HelmertTransform(s.epoch, s.t[0], s.t[1], s.t[2], s.tRate[0], s.tRate[1], s.tRate[2], s.r[0] * kMas,
                         s.r[1] * kMas, s.r[2] * kMas, s.rRate[0] * kMas, s.rRate[1] * kMas, s.rRate[2] * kMas,
                         s.scale * 1e-9, s.scaleRate * 1e-9, reverse, epoch, x, y, z);
        return 1;
    }
    return 0;
}

void G2Heltra::ServiceToLocalDatum(double& latitude, double& longitude, double& height)
{
    const double epoch = CurrentEpoch();
    CGPSPosition& position = PositionService();
    double x = 0, y = 0, z = 0;
    if (position.GeodeticToCartesian(latitude, longitude, height, &x, &y, &z) != 1)
        return;
    if (TransformByProfile(epoch, 0, x, y, z) != 1)
        return;
    double la = 0, lo = 0, h = 0;
    if (position.CartesianToGeodetic(x, y, z, &la, &lo, &h) == 1) {
        latitude = la;
        longitude = lo;
        height = h;
    }
}

int G2Heltra::SetSeedPosition()
{
    G2DataPosGeod seed;
    {
        auto lock = WorkLock();
        seed = Work().position.position;
    }
    return SendSeedPosition(seed, 1);
}

int G2Heltra::SendSeedPosition(G2DataPosGeod& seed, int action)
{
    if (action == 2)
        return Send("[RTGQUICKSTART]CANCEL") == 0 ? 1 : 0;
    if (action == 3)
        return Send("[RTGQUICKSTART]RESET") == 0 ? 1 : 0;
    if (action != 1)
        return 1;
    const double epoch = CurrentEpoch();
    CGPSPosition& position = PositionService();
    double x = 0, y = 0, z = 0;
    if (position.GeodeticToCartesian(seed.latitude, seed.longitude, seed.height, &x, &y, &z) == 1) {
        TransformByProfile(epoch, 1, x, y, z);
        double la = 0, lo = 0, h = 0;
        if (position.CartesianToGeodetic(x, y, z, &la, &lo, &h) == 1) {
            seed.latitude = la;
            seed.longitude = lo;
            seed.height = h;
        }
    }
    double ld = 0, lm = 0, ls = 0, od = 0, om = 0, os = 0;
    Split(seed.latitude, 4, ld, lm, ls);
    Split(seed.longitude, 4, od, om, os);
    seed.height += AntennaHeight();
    return Send(FormatOrOverlong("[RTGQUICKSTART]START,%.0lf,%.0lf,%.4lf,%.0lf,%.0lf,%.4lf,%.2lf", ld, lm, ls, od, om,
                                 os, seed.height)) == 0
               ? 1
               : 0;
}
