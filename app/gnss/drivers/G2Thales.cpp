// The Ashtech receiver driver: set-up, polled outputs, logging in the
// receiver's memory, radio and modem corrections, the reference station and
// the $PASHR parser.
#include "app/gnss/drivers/G2Thales.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/DriverText.h"
#include "app/gnss/drivers/G2Brevik.h"
#include "app/gnss/drivers/G2Hemisphere.h"
#include "app/gnss/drivers/G2Novatel3.h"
#include "app/totalstation/GPSSerial.h"

namespace {

using g2text::FormatOrEmpty;
using g2text::Text;

constexpr double kKnotsToMetresPerSecond = 0.51444444;

// Searches the whole text, so a longer command also matches its own beginning; ParseMessage has to
// order its tests on the pending command accordingly.
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool Begins(const CString& s, const wchar_t* prefix) { return s.Find(prefix) == 0; }

// Degrees and minutes of an angle's absolute value, the minutes with ten
// decimals; minutes that round to 60 carry into the degrees.
void DegreesMinutes(double angle, long& degrees, double& minutes)
{
    // The sign is dropped here; PositionText puts it back as the hemisphere letter.
    const double a = std::fabs(angle);
    degrees = static_cast<long>(std::floor(a));
    // Rounding to the ten decimals that PositionText prints comes before the test for 60.
    // Otherwise 59.99999999999 would pass the test and still print as 60.0000000000; here it
    // becomes 0 minutes of the next degree.
    minutes = std::round((a - degrees) * 60.0 * 1e10) / 1e10;
    if (minutes >= 60.0) {
        minutes -= 60.0;
        ++degrees;
    }
}

}  // namespace

// With the mask at 0, SetConstellationMask sends GLO,OFF until an OPTION reply or a caller sets
// bit 4.
G2Thales::G2Thales(CGPSConfig* profiles) : G2Base(profiles) { m_selectedConstellations = 0; }

// The periodic thread and the parser use this driver: both stop first.
G2Thales::~G2Thales()
{
    StopPeriodicThread();
    Shutdown();
}

// Returns 0 when the command succeeded, and callers treat every other value as failure. An empty
// text is not sent and gives 2, so a command that could not be built counts as failed. The default
// timeout of -1 is handed on unchanged.
int G2Thales::Send(const std::string& text, int timeoutSeconds)
{
    if (text.empty())
        return 2;
    return G2Novatel3::SendLine(*this, text.c_str(), timeoutSeconds);
}

std::string G2Thales::CorrectionPortLetter() const
{
    // StartCorrections writes the letter under the same mutex. The caller gets a copy, so nothing
    // refers to the member once the lock is gone.
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_portLetter;
}

int G2Thales::BaudCode(int baud)
{
    switch (baud) {
    case 300:
        return 0;
    case 600:
        return 1;
    case 1200:
        return 2;
    case 2400:
        return 3;
    case 4800:
        return 4;
    case 19200:
        return 6;
    case 38400:
        return 7;
    case 57600:
        return 8;
    case 115200:
        return 9;
    // 9600 has no case of its own and lands here, and so does every rate not listed, such as
    // 14400.
    default:
        return 5;
    }
}

// Latitude -33.5, longitude 151.25 and height 10 give
// "3330.0000000000,S,15115.0000000000,E,10.000". The width of 13 keeps two digits before the
// point, so 5 minutes print as 05.0000000000.
std::string G2Thales::PositionText(double latitude, double longitude, double height)
{
    long latDegrees = 0, lonDegrees = 0;
    double latMinutes = 0.0, lonMinutes = 0.0;
    DegreesMinutes(latitude, latDegrees, latMinutes);
    DegreesMinutes(longitude, lonDegrees, lonMinutes);
    return FormatOrEmpty("%ld%013.10lf,%c,%ld%013.10lf,%c,%.3lf", latDegrees, latMinutes, latitude < 0 ? 'S' : 'N',
                         lonDegrees, lonMinutes, longitude < 0 ? 'W' : 'E', height);
}

int G2Thales::Identify()
{
    // The frame mode has to be set before the first query, because the reply is read in that mode.
    GetPort().SetFrameMode(2, 0);
    return Send("$PASHQ,PWR") == 0 ? 1 : 0;
}

// Runs the whole set-up without looking at the single results and returns 1 even if the receiver
// refused a setting. Polling is stopped first so that its queries do not mix with the set-up
// commands; starting it again is left to the caller.
int G2Thales::Initialize()
{
    CGPSSerial& port = GetPort();
    port.SetPostWriteDelay(0.0, 0);
    // The inactivity check is off while the set-up commands run and comes back on as the last
    // step.
    port.SetInactivityCheck(0);
    port.SetInactivityPeriod(5);
    port.SetFrameMode(2, 0);
    StopOutputs();
    Send("$PASHS,BEEP,OFF");
    // Has to come before SetConstellationMask below: an "OPTION,S" reply makes ParseMessage set
    // m_selectedConstellations to 4, and that value decides between GLO,ON and GLO,OFF.
    Send("$PASHQ,OPTION");
    SetDynamicsMode(1, 1);
    SetConstellationMask(m_selectedConstellations);
    SetAntenna();
    SetElevationMask(GetElevationMask());
    QueryReceiverInfo();
    port.SetInactivityCheck(1);
    return 1;
}

int G2Thales::PowerOffReceiver(int powerOff)
{
    // Polling stops for any argument; only the value 1 also switches the receiver off.
    StopOutputs();
    if (powerOff == 1)
        return Send("$PASHS,PWR,OFF") == 0 ? 1 : 0;
    return 1;
}

int G2Thales::SetAntenna()
{
    // Without a configuration the height is 0. TakePosition takes the same L1 height off reported
    // heights and StartBaseAt adds it to the mark, so the three have to use the same kind of
    // height.
    const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    Send("$PASHS,ANR,OFF");
    Send(FormatOrEmpty("$PASHS,ANH,%.3f,V", antenna));
    return 1;
}

int G2Thales::SetElevationMask(int degrees)
{
    const structProfileG2* profile = GetProfile();
    // The profile's tolerance wins over the argument, which counts only when there is no profile.
    // The value is remembered whether or not the receiver acknowledged it.
    const int mask = profile ? profile->CurrentTolerance().SVElevation : degrees;
    Send(FormatOrEmpty("$PASHS,ELM,%d", mask));
    Send(FormatOrEmpty("$PASHS,PEM,%d", mask));
    m_elevationMask = mask;
    return 1;
}

int G2Thales::QueryReceiverInfo()
{
    // Both queries go out even if the first fails. ParseMessage puts the PWR reply into the power
    // texts and the RID reply into the info texts.
    const int a = Send("$PASHQ,PWR");
    const int b = Send("$PASHQ,RID");
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Thales::QueryReferenceStation()
{
    // While polling is stopped nothing is sent and the call still reports success, so 1 does not
    // prove that a fresh position arrived.
    if (m_outputsRunning.load() != 1)
        return 1;
    return Send("$PASHQ,CPD,POS") == 0 ? 1 : 0;
}

int G2Thales::RequestSatellites() { return Send("$PASHQ,SAT") == 0 ? 1 : 0; }

int G2Thales::StartOutputs()
{
    // The flag goes up before the thread starts, so QueryReferenceStation already sees the outputs
    // as running.
    m_outputsRunning.store(1);
    // These texts carry their own line end, which counts in the length: "$PASHQ,GST" has 10
    // characters and is passed as 12. Being static, they outlive this call, as the thread goes on
    // using the commands after it.
    static const char* const kQueries[4] = {"$PASHQ,GST\r\n", "$PASHQ,GGA\r\n", "$PASHQ,VEC\r\n", "$PASHQ,POS\r\n"};
    const char* commands[kPeriodicSlots] = {};
    // Slots beyond the four queries stay null with length 0.
    int lengths[kPeriodicSlots] = {};
    for (int i = 0; i < 4; ++i) {
        commands[i] = kQueries[i];
        lengths[i] = static_cast<int>(std::strlen(kQueries[i]));
    }
    SetPeriodicCommands(commands, lengths);
    StartPeriodicThread(1000, -1);
    return 1;
}

int G2Thales::StopOutputs()
{
    // Clearing the flag first makes QueryReferenceStation skip its query while the thread is being
    // stopped.
    m_outputsRunning.store(0);
    StopPeriodicThread();
    return 1;
}

int G2Thales::SetDynamicsMode(int mode, int apply)
{
    // Any apply value other than 1 sends nothing and returns 0, the same result as a refused
    // command.
    if (apply != 1)
        return 0;
    return Send(mode == 1 ? "$PASHS,DYN,8" : "$PASHS,DYN,1") == 0 ? 1 : 0;
}

int G2Thales::SetConstellationMask(int mask)
{
    // The whole mask is kept, even if the command fails, but only bit 4 affects what is sent: 6
    // gives GLO,ON and 3 gives GLO,OFF.
    m_selectedConstellations = mask;
    return Send((mask & 4) ? "$PASHS,GLO,ON" : "$PASHS,GLO,OFF") == 0 ? 1 : 0;
}

int G2Thales::ResetReceiver() { return Send("$PASHS,RST") == 0 ? 1 : 0; }

int G2Thales::QueryMemory()
{
    // With page -1 TakeFileList reads the free memory and the file count but adds no file to the
    // list.
    m_filePage.store(-1);
    const int a = Send("$PASHS,MEM,0");
    const int b = Send("$PASHQ,FLS,0");
    return a == 0 && b == 0 ? 1 : 0;
}

// Reads the list in two passes. The first FLS,0 runs with page -1 and only sets m_fileCount
// through TakeFileList; then each page is queried and adds one file. With three files the queries
// are 0, then 0, 1 and 2.
int G2Thales::ListLogFiles()
{
    m_filePage.store(-1);
    // Reset so that a failed first query leaves 0 and the loop does not run on an old count.
    m_fileCount.store(0);
    int failures = Send("$PASHS,MEM,0") != 0;
    failures += Send("$PASHQ,FLS,0") != 0;
    // The count is read anew on each pass because every FLS reply stores it again.
    for (int page = 0; page < m_fileCount.load() && page < kMaxFiles; ++page) {
        // The page has to be set before its query goes out, as the parser uses it to tell the
        // first file, which clears the list, from the later ones.
        m_filePage.store(page);
        failures += Send(FormatOrEmpty("$PASHQ,FLS,%d", page)) != 0;
    }
    // Back to -1, so that a later FLS reply does not add a file twice.
    m_filePage.store(-1);
    return failures == 0 ? 1 : 0;
}

int G2Thales::GetCurrentLogFile(CString& name)
{
    // The list has to be read first: the REC reply names the current file by taking the last entry
    // of that list.
    const int listed = ListLogFiles();
    // If the list was read but REC fails, name is left untouched. If the listing itself failed,
    // REC is not asked and name is filled from whatever the list holds.
    if (listed == 1 && Send("$PASHQ,REC") != 0)
        return 0;
    GetFileList().GetCurrentFile(name);
    return listed;
}

int G2Thales::StartLogging(const char* siteName, int rateCode, int format)
{
    (void)format;
    // The receiver takes the interval in seconds, so a rate of 1000 ms is sent as 1.000000.
    int failures = Send(FormatOrEmpty("$PASHS,DRI,%lf", RateToMilliseconds(rateCode) * 0.001)) != 0;
    // A shorter name is padded on the left to four characters, so "AB" goes out as two spaces and
    // AB.
    failures += Send(FormatOrEmpty("$PASHS,SIT,%4s", siteName ? siteName : "")) != 0;
    failures += Send("$PASHS,REC,Y") != 0;
    return failures == 0 ? 1 : 0;
}

int G2Thales::StopLogging() { return Send("$PASHS,REC,N") == 0 ? 1 : 0; }

int G2Thales::SendOccupationEvent(int kind, const char* first, const char* second)
{
    // Other kinds have no counterpart in the receiver's command and count as done without sending
    // anything.
    if (kind != 0 && kind != 1)
        return 1;
    return Send(FormatOrEmpty("$PASHS,OCC,0,%d,%s,%s", kind, first ? first : "", second ? second : "")) == 0 ? 1 : 0;
}

int G2Thales::DeleteLogFile(const char* name, int index)
{
    // Only "*" is looked at. With any other name, or null, the file is chosen by index alone.
    const bool all = name && std::string(name) == "*";
    return Send(all ? std::string("$PASHS,FIL,D,999") : FormatOrEmpty("$PASHS,FIL,D,%d", index)) == 0 ? 1 : 0;
}

int G2Thales::ResetRtkEngine() { return Send("$PASHS,CPD,RST") == 0 ? 1 : 0; }

int G2Thales::RequestSourcetable(int argument)
{
    (void)argument;
    // Polling pauses so that its replies do not mix with the table's lines, and resumes below even
    // if a command failed. The records reach the list through TakeSourcetableRecord while the TBL
    // query is waiting.
    StopOutputs();
    int failures = Send("$PASHS,NTR,MTP,OFF", 10) != 0;
    failures += Send("$PASHS,NTR,LOD") != 0;
    failures += Send("$PASHQ,NTR,TBL") != 0;
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

int G2Thales::ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition)
{
    (void)format;
    StopOutputs();
    int failures = 0;
    // An empty or null mountpoint means disconnect: the mountpoint and the GGA upload are both
    // switched off.
    if (mountpoint && mountpoint[0]) {
        const int mount = Send(FormatOrEmpty("$PASHS,NTR,MTP,%s", mountpoint), 10);
        failures += mount != 0;
        // The GGA upload is changed only once the mountpoint was accepted; after a failed mount it
        // keeps its earlier setting.
        if (mount == 0)
            failures += Send(uploadPosition == 1 ? "$PASHS,NME,GGA,E,ON,5" : "$PASHS,NME,GGA,E,OFF") != 0;
    } else {
        failures += Send("$PASHS,NTR,MTP,OFF", 10) != 0;
        failures += Send("$PASHS,NME,GGA,E,OFF") != 0;
    }
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

// Sets up the port, then the radio, then the rover or base mode, then the modem, and returns 1
// only if every step succeeded. Without a profile no command is sent and the result is 0. Polling
// and the inactivity check are restored on every path.
int G2Thales::StartCorrections(int linkKind, int argument, const int profileValues[7])
{
    (void)argument, (void)profileValues;
    StopOutputs();
    CGPSSerial& port = GetPort();
    // Single steps below may wait up to 120 seconds, so the inactivity check is off until the end.
    port.SetInactivityCheck(0);
    structProfileG2* profile = GetProfile();
    bool failed = profile == nullptr;
    // Each step runs only while every one before it was acknowledged.
    auto step = [&](const std::string& command, int timeout = -1) {
        if (!failed && Send(command, timeout) != 0)
            failed = true;
        return !failed;
    };
    if (profile) {
        const PortSettings& link = profile->Correction.Port;
        const int mode = profile->Correction.Mode;
        std::string letter;
        if (link.m_port == 0) {
            letter = "A";
            step(FormatOrEmpty("$PASHS,PRT,%s,%d", letter.c_str(), BaudCode(static_cast<int>(link.m_baud))));
            step(FormatOrEmpty("$PASHS,CTS,A,%s", link.m_flowControl == 2 ? "ON" : "OFF"));
        } else if (link.m_port == 3 && mode == 4) {
            letter = "D";
            // Code 7 is 38400 in BaudCode; the profile's own rate is not used for port D.
            step(FormatOrEmpty("$PASHS,PRT,%s,7", letter.c_str()));
        }
        {
            // Stored before StartBase runs, because StartBaseAt reads it for its BAS command. The
            // block ends the lock early: CorrectionPortLetter takes the same non-recursive mutex,
            // and so does the parser on a CPD,POS reply.
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_portLetter = letter;
        }
        if (mode == 4 && !failed) {
            Host().UpdateWaitText(Text(15159));
            const int radio = profile->Radio.Model;
            // A model outside these three gives null; the radio commands are then skipped without
            // counting as a failure.
            const char* type = radio == 4 ? "PDL" : radio == 512 ? "MGL" : radio == 0x200000 ? "ADL" : nullptr;
            if (type) {
                step(FormatOrEmpty("$PASHS,RDP,TYP,%s,%s", letter.c_str(), type));
                step(link.m_port == 3 ? "$PASHS,RDP,ON" : "$PASHS,RDP,OFF", 10);
                // Kind 3 reads the radio's settings, which TakeRadio turns into the channel list;
                // kind 4 writes the selected channel.
                if (linkKind == 3)
                    step(FormatOrEmpty("$PASHQ,RDP,PAR,%s", letter.c_str()), 60);
                else if (linkKind == 4)
                    step(FormatOrEmpty("$PASHS,RDP,PAR,%s,%s,%d", letter.c_str(), type,
                                       GetRadioConfig().GetSelectedChannel()),
                         60);
            }
        }
        if (!failed) {
            Host().UpdateWaitText(Text(15150));
            // These two return 1 for success, unlike Send, hence the comparison with 1. For other
            // link kinds the mode stays as it is.
            if (linkKind == 1)
                failed = SetRoverMode(profile->Correction.Message) != 1;
            else if (linkKind == 2)
                failed = StartBase() != 1;
        }
        if (!failed && mode == 2)
            step("$PASHS,RDP,OFF", 10);
        if (!failed && mode == 8) {
            step("$PASHS,RDP,OFF", 10);
            const int mobile = profile->Mobile.Mode;
            if (mobile == 4 || mobile == 8) {
                Host().UpdateWaitText(Text(15163));
                // The modem is switched on, given its parameters and then initialised, in that
                // order. A plain ACK does not end the INI step: ParseMessage waits for the MDM,INI
                // reply, so the step succeeds only once the modem reports OK.
                step("$PASHS,MDM,ON", 60);
                step(FormatOrEmpty("$PASHS,MDM,PAR,PWR,MAN,PIN,%s,BND,%d,PTC,1,CBS,0,APN,%s,LGN,%s,PWD,%s,IPT,0",
                                   profile->GSM.PIN, profile->GSM.Band, profile->GSM.APN, profile->GSM.Username,
                                   profile->GSM.Password),
                     10);
                Host().UpdateWaitText(Text(15145));
                step("$PASHS,MDM,INI", 120);
                if (mobile == 4) {
                    // For a direct connection the login is added only if there is a user name, and
                    // the password only if there is a login. Each longer command is formatted in
                    // full before it replaces the old one.
                    std::string command = FormatOrEmpty("$PASHS,DIP,RIP,%s,PRT,%d", profile->Network.IPAddress,
                                                        static_cast<int>(profile->Network.Port));
                    if (profile->Network.Username[0]) {
                        command = FormatOrEmpty("%s,LGN,%s", command.c_str(), profile->Network.Username);
                        if (profile->Network.Password[0])
                            command = FormatOrEmpty("%s,PWD,%s", command.c_str(), profile->Network.Password);
                    }
                    step(command, 30);
                } else {
                    // This only stores the caster's address and login; the mountpoint is chosen by
                    // ConnectModemToCaster.
                    step(FormatOrEmpty("$PASHS,NTR,PAR,ADD,%s,PRT,%d,LGN,%s,PWD,%s,TYP,0", profile->NTRIP.IPAddress,
                                       static_cast<int>(profile->NTRIP.Port), profile->NTRIP.Username,
                                       profile->NTRIP.Password));
                }
            }
        }
    }
    StartOutputs();
    port.SetInactivityCheck(1);
    SetCorrectionState(2);
    return failed ? 0 : 1;
}

int G2Thales::StopCorrections()
{
    StopOutputs();
    // Each command is tried even if an earlier one failed, so a modem that does not answer does
    // not keep the radio on.
    int failures = Send("$PASHS,MDM,OFF", 30) != 0;
    failures += Send("$PASHS,RDP,OFF", 30) != 0;
    failures += Send("$PASHS,RTC,TYP,0") != 0;
    failures += Send("$PASHS,RTC,TYP,1000") != 0;
    SetCorrectionState(0);
    StartOutputs();
    return failures == 0 ? 1 : 0;
}

int G2Thales::SetRoverMode(int format)
{
    (void)format;
    int failures = 0;
    // All four commands are sent even after a failure; the result is 1 only if every one was
    // accepted.
    for (const char* command : {"$PASHS,CPD,MOD,ROV,0", "$PASHS,CPD,FST,ON", "$PASHS,CPD,AFP,99.0",
                                "$PASHS,CPD,REM,AUT"})
        failures += Send(command) != 0;
    return failures == 0 ? 1 : 0;
}

int G2Thales::StartBase()
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    return StartBaseAt(profile->Reference.Latitude, profile->Reference.Longitude, profile->Reference.Height,
                       profile->Reference.ID);
}

// Puts the receiver in base mode, gives it its position and then switches on the messages of the
// profile's format. The result depends only on the mode and position commands; failures of the
// message commands do not show in it.
int G2Thales::StartBaseAt(double latitude, double longitude, double height, int stationId)
{
    const structProfileG2* profile = GetProfile();
    if (!profile)
        return 0;
    const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    const int a = Send("$PASHS,CPD,MOD,BAS,0");
    // The height given is that of the ground mark and the receiver gets that of the antenna: a
    // mark at 100.000 m with a 1.800 m antenna is sent as 101.800.
    const int b = Send("$PASHS,POS," + PositionText(latitude, longitude, height + antenna));
    Send("$PASHS,RTC,TYP,0");
    Send("$PASHS,RTC,TYP,1000");
    Send(FormatOrEmpty("$PASHS,STI,%d", stationId));
    const std::string letter = CorrectionPortLetter();
    // Points into letter, which therefore has to live until the commands are built.
    const char* port = letter.c_str();
    std::vector<std::string> commands;
    switch (profile->Correction.Message) {
    case 1: {
        // Value 1 gives types 3, 18 and 22; value 2 gives 1, 3 and 22; value 4 gives all four. Any
        // other value leaves the command list empty.
        const int rtcm = profile->Correction.MsgRTCM;
        if (rtcm != 1 && rtcm != 2 && rtcm != 4)
            break;
        commands.push_back(FormatOrEmpty("$PASHS,BAS,%s,RT2", port));
        if (rtcm != 1)
            commands.push_back("$PASHS,RTC,TYP,1,1");
        commands.push_back("$PASHS,RTC,TYP,3,30");
        if (rtcm != 2)
            commands.push_back("$PASHS,RTC,TYP,18,1");
        commands.push_back("$PASHS,RTC,TYP,22,30");
        break;
    }
    case 2:
        commands = {FormatOrEmpty("$PASHS,BAS,%s,RT3", port), "$PASHS,RTC,TYP,1004,1", "$PASHS,RTC,TYP,1006,30",
                    "$PASHS,RTC,TYP,1012,1", "$PASHS,RTC,TYP,1033,30"};
        break;
    case 4:
        commands = {FormatOrEmpty("$PASHS,BAS,%s,CMR", port), "$PASHS,CMR,TYP,0,1", "$PASHS,CMR,TYP,1,30",
                    "$PASHS,CMR,TYP,2,30"};
        break;
    case 8:
        commands = {FormatOrEmpty("$PASHS,BAS,%s,CMP", port), "$PASHS,CMR,TYP,0,1", "$PASHS,CMR,TYP,1,30",
                    "$PASHS,CMR,TYP,2,30", "$PASHS,CMR,TYP,3,1"};
        break;
    default:
        break;
    }
    for (const std::string& command : commands)
        Send(command);
    return a == 0 && b == 0 ? 1 : 0;
}

int G2Thales::QueryBasePositionInto(double* latitude, double* longitude, double* height)
{
    // The parser completes the MOD query with success only if the receiver answers BAS. On a rover
    // the position is therefore not asked for and the result is 0.
    if (Send("$PASHQ,CPD,MOD") != 0 || Send("$PASHQ,CPD,POS") != 0)
        return 0;
    // The parser writes the three values under this lock, so they are read as one set. Null
    // pointers are skipped; QueryBasePosition passes three to learn only whether the queries
    // succeed.
    std::lock_guard<std::mutex> lock(m_textMutex);
    if (latitude)
        *latitude = m_basePosition.latitude;
    if (longitude)
        *longitude = m_basePosition.longitude;
    if (height)
        *height = m_basePosition.height;
    return 1;
}

int G2Thales::GetLinkInfoItems() { return G2Brevik::GetLinkInfoItems(*this); }

// Returns 1 when the line ends the pending command, with status 0 for success and 1 for failure.
// Returns 0 when the command has to go on waiting, also for lines that were used, such as
// source-table records. Fields count from 1, the sentence name.
int G2Thales::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    const int n = G2Hemisphere::TrimmedLength(frame, length);
    if (n <= 0)
        return 0;
    // Source-table lines carry '*' as text; only sentences have a checksum.
    if (frame[0] == '$' && !g2text::StarChecksumOk(frame, n)) {
        m_rejected.fetch_add(1);
        char line[160];
        // The precision stops at the trimmed length or 100 characters, so the frame needs no
        // terminating zero and the text fits the buffer.
        std::snprintf(line, sizeof line, "Ashtech checksum failed: %.*s", n < 100 ? n : 100, frame);
        WriteTrace(line, -1, 3);
        return 0;
    }
    status = 2;
    const CString s(frame, n);
    std::string pending = PendingCommand();
    CString f1, f2, f3;
    GetField(s, 1, f1);
    GetField(s, 2, f2);
    GetField(s, 3, f3);
    const bool pashr = f1 == L"$PASHR";
    G2Data& w = Work();
    auto complete = [&](int value) {
        status = value;
        return 1;
    };
    auto publishAndComplete = [&] {
        PublishData(0);
        return complete(0);
    };

    if (pashr && f2 == L"ACK") {
        // Tested first because this command also contains "$PASHS,NTR,MTP", which the next test
        // keeps waiting. Switching off is finished with the ACK.
        if (Has(pending, "$PASHS,NTR,MTP,OFF"))
            return complete(0);
        // For these three commands the ACK only confirms receipt. The outcome comes later in an
        // MDM,INI or NTR reply, so the command stays pending.
        if (!Has(pending, "$PASHS,MDM,INI") && !Has(pending, "$PASHS,NTR,LOD") && !Has(pending, "$PASHS,NTR,MTP"))
            return complete(0);
        return 0;
    }
    if (pashr && f2 == L"NAK")
        return complete(1);
    if (pashr && f2 == L"POS") {
        TakePosition(s);
        PublishData(1);
        return complete(0);
    }
    if (pashr && f2 == L"VEC") {
        // Sized so that each value sits at its own field number, up to 14.
        double v[15] = {};
        for (int i = 6; i <= 14; ++i)
            GetFieldDouble(s, i, v[i]);
        // The receiver reports the vector from the reference station to the
        // rover, the sign the record keeps.
        w.position.vector[0] = v[6];
        w.position.vector[1] = v[7];
        w.position.vector[2] = v[8];
        // Fields 9 to 11 are the diagonal and 12 to 14 the xy, xz and yz terms. The nine numbers
        // are the rows of the symmetric matrix: 9 12 13, 12 10 14, 13 14 11.
        static const int kRows[9] = {9, 12, 13, 12, 10, 14, 13, 14, 11};
        for (int i = 0; i < 9; ++i)
            w.position.covariance[i] = v[kRows[i]];
        return publishAndComplete();
    }
    if (f1 == L"$GPGST" || f1 == L"$GLGST" || f1 == L"$GNGST") {
        GetFieldDouble(s, 7, w.position.position.sdNorth);
        GetFieldDouble(s, 8, w.position.position.sdEast);
        GetFieldDouble(s, 9, w.position.position.sdHeight);
        return publishAndComplete();
    }
    if (f1 == L"$GPGGA") {
        // An age of -1 marks a sentence without corrections. The position in this sentence is not
        // used; it comes from the POS reply.
        if (!GetFieldDouble(s, 14, w.correction.age))
            w.correction.age = -1.0;
        GetField(s, 15, w.correction.referenceStation);
        return publishAndComplete();
    }
    if (pashr && f2 == L"SAT")
        return TakeSatellites(s) ? publishAndComplete() : 0;
    if (pashr && f2 == L"PWR") {
        double value = 0.0;
        // The percentage is preferred and the external voltage is the fallback: 87.4 shows as 87%,
        // 12.1 as 12.10V (Ext).
        if (GetFieldDouble(s, 7, value))
            w.hardware.powerTexts[0].Format(L"%.0f%%", value);
        else if (GetFieldDouble(s, 8, value))
            w.hardware.powerTexts[0].Format(L"%.2fV (Ext)", value);
        else
            return 0;
        return publishAndComplete();
    }
    if (pashr && f2 == L"RID") {
        GetField(s, 8, w.hardware.infoTexts[0]);
        GetField(s, 5, w.hardware.infoTexts[1]);
        GetField(s, 6, w.hardware.infoTexts[2]);
        return publishAndComplete();
    }
    if (pashr && f2 == L"OPTION" && f3 == L"S") {
        // Bit 4 is the one SetConstellationMask tests for GLO,ON.
        m_selectedConstellations = 4;
        return complete(0);
    }
    CString f4;
    GetField(s, 4, f4);
    if (pashr && f2 == L"RDP" && f3 == L"PAR") {
        // TakeRadio sets the status itself; the command ends either way, as a failure if the radio
        // type is unknown.
        TakeRadio(s, status);
        return 1;
    }
    if (pashr && f2 == L"CPD" && f3 == L"MOD")
        return complete(f4 == L"BAS" ? 0 : 1);
    if (pashr && f2 == L"CPD" && f3 == L"POS") {
        G2DataPosGeod& ref = w.correction.referencePosition;
        CString a, h;
        // An angle is replaced only if both its value and its hemisphere letter are present;
        // otherwise the earlier one stays.
        if (GetField(s, 4, a) && GetField(s, 5, h))
            ref.latitude = ParseNmeaAngle(a, h);
        if (GetField(s, 6, a) && GetField(s, 7, h))
            ref.longitude = ParseNmeaAngle(a, h);
        GetFieldDouble(s, 8, ref.height);
        {
            // A second copy under the lock, for QueryBasePositionInto, which does not read the
            // work record.
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_basePosition.latitude = ref.latitude;
            m_basePosition.longitude = ref.longitude;
            m_basePosition.height = ref.height;
        }
        return publishAndComplete();
    }
    if (pashr && f2 == L"MDM" && f3 == L"INI") {
        // Without a result field the line is not the final answer, so the wait goes on.
        if (f4.IsEmpty())
            return 0;
        return complete(f4 == L"OK" ? 0 : 1);
    }
    // Has to stand before the general NTR branch, which would take "TBL" for a result other than
    // OK and end the query as failed.
    if (pashr && f2 == L"NTR" && f3 == L"TBL") {
        GetSourcetable().RemoveAll();
        return 0;
    }
    if (pashr && f2 == L"NTR") {
        if (f3.IsEmpty())
            return 0;
        return complete(f3 == L"OK" ? 0 : 1);
    }
    // Tests the start of the field, because "ENDSOURCETABLE" contains the same word and would
    // otherwise empty the finished table.
    if (Begins(f1, L"SOURCETABLE")) {
        GetSourcetable().RemoveAll();
        return 0;
    }
    if (s.Find(L"STR;") >= 0) {
        TakeSourcetableRecord(s);
        return 0;
    }
    // The end line is what completes the table query; the header and the records before it leave
    // it pending.
    if (s.Find(L"ENDSOURCETABLE") >= 0)
        return publishAndComplete();
    if (pashr && f2 == L"FLS") {
        TakeFileList(s);
        return publishAndComplete();
    }
    if (pashr && f2 == L"REC") {
        G2DataFileList& files = GetFileList();
        // While recording, the file being written is taken to be the last in the list, so the list
        // has to be read beforehand. With an empty list or no Y the current file is left alone.
        if (f3.Find(L'Y') >= 0 && files.GetCount() > 0)
            files.SetCurrentFile(files.GetAt(files.GetCount() - 1)->name);
        return complete(0);
    }
    return 0;
}

void G2Thales::TakePosition(const CString& s)
{
    G2Data& w = Work();
    int mode = 0;
    // A missing mode gives type 2, while a number outside 0 to 3 keeps the type of the previous
    // position.
    if (!GetFieldInt(s, 3, mode))
        w.position.solutionType = 2;
    else if (mode >= 0 && mode <= 3)
        w.position.solutionType = mode == 0 ? 8u : mode == 1 ? 32u : mode == 2 ? 2048u : 0x8000u;
    GetFieldInt(s, 4, w.satellites.satellitesUsed);
    CString time;
    if (GetField(s, 5, time)) {
        // The reply carries no date, so an empty one is passed. A negative result means the time
        // could not be used, and the earlier time stays.
        const double fix = G2Novatel3::MakeFixTime(L"", time);
        if (fix >= 0.0)
            w.position.time = fix;
    }
    CString a, h;
    // Comes after the mode on purpose: a missing latitude or longitude overrides whatever solution
    // type the mode gave.
    if (GetField(s, 6, a) && GetField(s, 7, h))
        w.position.position.latitude = ParseNmeaAngle(a, h);
    else
        w.position.solutionType = 2;
    if (GetField(s, 8, a) && GetField(s, 9, h))
        w.position.position.longitude = ParseNmeaAngle(a, h);
    else
        w.position.solutionType = 2;
    double height = 0.0;
    if (GetFieldDouble(s, 10, height)) {
        const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
        // The record keeps the height of the ground mark: 101.800 reported with a 1.800 m antenna
        // becomes 100.000.
        w.position.position.height = height - antenna;
        w.position.antennaHeight = antenna;
        w.position.antennaHeightKind = 1;
    }
    GetFieldDouble(s, 12, w.position.course);
    double knots = 0.0;
    if (GetFieldDouble(s, 13, knots))
        w.position.speed = knots * kKnotsToMetresPerSecond;
    GetFieldDouble(s, 15, w.satellites.pdop);
    GetFieldDouble(s, 16, w.satellites.hdop);
    GetFieldDouble(s, 17, w.satellites.vdop);
}

int G2Thales::TakeSatellites(const CString& s)
{
    G2DataSatelliteList& list = Work().satellites;
    // Cleared before the count is checked, so a reply without satellites leaves an empty list.
    list.RemoveAll();
    int count = 0;
    if (!GetFieldInt(s, 3, count) || count <= 0)
        return 0;
    // No more satellites than the line has fields for.
    const int available = (CountFields(s) - 3) / 5;
    if (count > available)
        count = available;
    for (int i = 0; i < count; ++i) {
        // The third satellite, i = 2, starts at field 14.
        const int at = 4 + 5 * i;
        G2DataSatellite satellite;
        GetFieldInt(s, at, satellite.id);
        GetFieldInt(s, at + 1, satellite.azimuth);
        GetFieldInt(s, at + 2, satellite.elevation);
        GetFieldDouble(s, at + 3, satellite.snr[0]);
        CString used;
        satellite.used = GetField(s, at + 4, used) && used == L"U" ? 1 : 0;
        const int id = satellite.id;
        // The system follows from the number range alone; ids outside 1 to 96 get 1. The value 4
        // for 65 to 96 is the same bit SetConstellationMask uses for GLO.
        satellite.system = id >= 1 && id <= 32 ? 2 : id >= 33 && id <= 64 ? 32 : id >= 65 && id <= 96 ? 4 : 1;
        list.AddSatellite(satellite);
    }
    return 1;
}

void G2Thales::TakeRadio(const CString& s, int& status)
{
    G2DataRadioConfig& radio = GetRadioConfig();
    // Emptied before the type is known, so an unknown radio ends with no channels and status 1.
    radio.RemoveAllChannels();
    CString type;
    GetField(s, 5, type);
    int first = 0, count = 0;
    // These types number their channels 0 to 15, ADL from 1 to 32. The channels are only numbered;
    // their frequency is stored as 0.
    if (type == L"PDL" || type == L"MGL") {
        first = 0;
        count = 16;
    } else if (type == L"ADL") {
        first = 1;
        count = 32;
        radio.modelLabel = L"Firmware Version";
        GetField(s, 16, radio.model);
    } else {
        status = 1;
        return;
    }
    for (int i = 0; i < count; ++i) {
        CString name;
        name.Format(L"%d", first + i);
        radio.AddChannel(first + i, name, 0.0, 0);
    }
    int channel = 0;
    // Selected last, once the channels exist.
    if (GetFieldInt(s, 7, channel))
        radio.SelectChannel(channel);
    status = 0;
}

// Each FLS reply holds the totals and one file. m_filePage, set by the sender of the query,
// decides what is used: -1 takes only the totals, 0 starts a new list, and higher pages append.
void G2Thales::TakeFileList(const CString& s)
{
    G2DataFileList& files = GetFileList();
    int free = 0;
    if (GetFieldInt(s, 3, free))
        files.SetMemoryFree(free);
    int count = 0;
    if (!GetFieldInt(s, 4, count) || count <= 0) {
        files.RemoveAll();
        m_fileCount.store(0);
        return;
    }
    // Capped at kMaxFiles, which bounds the paging loop in ListLogFiles.
    m_fileCount.store(count > kMaxFiles ? kMaxFiles : count);
    const int page = m_filePage.load();
    if (page < 0)
        return;
    if (page == 0)
        files.RemoveAll();
    G2DataFile file;
    GetField(s, 6, file.name);
    CString stamp;
    // Nine digits hold week, day, hour and minute. The digit check also ensures that the std::stoi
    // calls below cannot throw.
    if (GetField(s, 7, stamp) && stamp.GetLength() == 9 && stamp.SpanIncluding(L"0123456789") == stamp) {
        const std::string t = stamp.ToUtf8();
        const int week = std::stoi(t.substr(0, 4));
        const int day = t[4] - '0';
        const int hour = std::stoi(t.substr(5, 2));
        const int minute = std::stoi(t.substr(7, 2));
        // Day 1 is the first of the week, hence day - 1. "182530930" is week 1825, day 3, 09:30,
        // so 2 * 86400 + 9 * 3600 + 30 * 60 = 207000 seconds. A stamp out of range leaves the time
        // unset, and the file is still listed.
        if (day >= 1 && day <= 7 && hour < 24 && minute < 60)
            file.time = GpsWeekToDateTime(week, (day - 1) * 86400.0 + hour * 3600.0 + minute * 60.0);
    }
    GetFieldInt(s, 8, file.size);
    files.AddFile(file);
}

void G2Thales::TakeSourcetableRecord(const CString& s)
{
    // Anything before "STR;" is cut off, so that field 1 is STR and the mountpoint is field 2.
    CString line = s.Mid(s.Find(L"STR;"));
    // Commas inside a record are part of its text; as separators they would shift every field
    // after them.
    line.Replace(L',', L' ');
    line.Replace(L'*', L'-');
    G2DataNTRIPMountpoint m;
    GetField(line, 2, m.mountpoint);
    GetField(line, 3, m.identifier);
    GetField(line, 4, m.format);
    GetField(line, 5, m.formatDetails);
    GetFieldInt(line, 6, m.carrier);
    GetField(line, 7, m.navSystem);
    GetField(line, 8, m.network);
    GetField(line, 9, m.country);
    GetFieldDouble(line, 10, m.latitude);
    GetFieldDouble(line, 11, m.longitude);
    GetFieldInt(line, 12, m.nmea);
    GetFieldInt(line, 13, m.solution);
    // A record without a mountpoint name is dropped, since ConnectModemToCaster could not select
    // it.
    if (!m.mountpoint.IsEmpty())
        GetSourcetable().AddMountpoint(m);
}
