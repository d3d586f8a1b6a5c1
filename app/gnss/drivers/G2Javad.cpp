/*
 * Switches the receiver between rover and base work by sending it text commands one after another.
 * The two tables hold the fixed settings, while the methods add what depends on the profile, the
 * antenna and the station. The port paths for corrections are shared state behind a mutex and have
 * to be set before SetRoverMode or StartBaseAt runs. A send counts as successful when it gives 0,
 * but the methods that choose the work mode turn that into 1 for success and 0 for failure.
 */
#include "app/gnss/drivers/G2Javad.h"

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"

namespace {

// The rover's engine settings, in the order the receiver takes them.
const char* const kRoverParameters[] = {
    "%ack%set,/par/rtcm/rover/ver,v2.3",  "%ack%set,/par/rtcm/rover/locdtm,off",
    "%ack%set,/par/rtcm/rover/usenm,on",  "%ack%set,/par/rtcm/rover/seqnum,on",
    "%ack%set,/par/rtcm/rover/mmi,off",   "%ack%set,/par/rtcm/rover/full,def",
    "%ack%set,/par/cmr/rover/glo/type,3", "%ack%set,/par/pos/sp/meas,ca",
    "%ack%set,/par/pos/cd/maxage,10",     "%ack%set,/par/pos/cd/port,any",
    "%ack%set,/par/pos/cd/src/mode,any",  "%ack%set,/par/pos/pd/mode,extrap",
    "%ack%set,/par/pos/pd/port,any",      "%ack%set,/par/pos/pd/aflevel,medium",
    "%ack%set,/par/pos/pd/fixpos,off",    "%ack%set,/par/pos/pd/meas/ca,on",
    "%ack%set,/par/pos/pd/meas/p1,on",    "%ack%set,/par/pos/pd/meas/p2,on",
    "%ack%set,/par/pos/pd/scale,1",       "%ack%set,/par/pos/pd/period,1",
    "%ack%set,/par/pos/pd/ion,on",        "%ack%set,/par/pos/pd/ionr,4000",
    "%ack%set,/par/pos/pd/mem,0.9995",    "%ack%set,/par/pos/pd/si,{off,off}",
    "%ack%set,/par/pos/pd/se,on",         "%ack%set,/par/pos/pd/check,17",
    "%ack%set,/par/pos/pd/minsat,4",      "%ack%set,/par/pos/pd/dyn,1",
    "%ack%set,/par/pos/pd/env,open",      "%ack%set,/par/pos/pd/ionf,4.0",
    "%ack%set,/par/pos/pd/ref/clean,on",  "%ack%set,/par/pos/pd/ref/keep,off",
    "%ack%set,/par/pos/mode/sp,on",       "%ack%set,/par/pos/mode/cd,on",
    "%ack%set,/par/pos/mode/pf,on",       "%ack%set,/par/dev/ser/a/imode,cmd",
    "%ack%set,/par/dev/ser/b/imode,cmd",  "%ack%set,/par/dev/ser/d/imode,none",
    "%ack%set,/par/dev/tcpcl/a/imode,none",
};

// Holds only what is the same for every base; StartBaseAt sends the station number, position and
// messages after it.
const char* const kBaseParameters[] = {
    "%ack%set,/par/rtcm/base/ver,v2.3",     "%ack%set,/par/rtcm/base/locdtm,off",
    "%ack%set,/par/rtcm/base/sys,{on,on}",  "%ack%set,/par/rtcm/base/svm,0",
    "%ack%set,/par/rtcm/base/health,good",  "%ack%set,/par/rtcm/base/meas/ca,on",
    "%ack%set,/par/rtcm/base/meas/p1,off",  "%ack%set,/par/rtcm/base/meas/p2,off",
    "%ack%set,/par/cmr/base/motion,unknown", "%ack%set,/par/cmr/base/meas/p2,on",
    "%ack%set,/par/cmr/base/pcode,off",     "%ack%set,/par/cmr/base/glo/type,3",
    "%ack%set,/par/ref/avg/mode,off",
};

}  // namespace

// Each path is cut to 49 characters. An empty input path makes SetRoverMode stop once base mode is
// off.
void G2Javad::SetCorrectionPaths(const std::string& output, const std::string& input)
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    m_outputPath = output.substr(0, 49);
    m_inputPath = input.substr(0, 49);
}

// Hands out a copy made under the lock, so the caller can go on using it while SetCorrectionPaths
// replaces the member.
std::string G2Javad::OutputPath() const
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    return m_outputPath;
}

std::string G2Javad::InputPath() const
{
    std::lock_guard<std::mutex> lock(m_pathMutex);
    return m_inputPath;
}

// A null port is passed on as an empty string. Only switching on can report a failure; switching
// off gives 0 in any case.
int G2Javad::SetPortPassThrough(int on, const char* port)
{
    const char* p = port ? port : "";
    if (on)
        return PassThroughOn(p, -1);
    PassThroughOff(p, -1);
    return 0;
}

// A modem that is already on is left alone. Otherwise it is taken through off and back to uhf,
// with a state query after each step, and the two query results are added: 0 means that both
// succeeded.
int G2Javad::SetInternalModemMode(int on)
{
    if (on) {
        if (Send("%req-ready%print,/par/modem/c/state:on") == 0)
            return 0;
        Send("%ack%set,/par/modem/c/mode,off");
        const int off = Send("%req-off%print,/par/modem/c/state:on", -1, 25);
        Send("%ack%set,/par/modem/c/mode,uhf");
        return off + Send("%req-ready%print,/par/modem/c/state:on", -1, 25);
    }
    Send("%ack%set,/par/modem/c/mode,off");
    return Send("%req-off%print,/par/modem/c/state:on", -1, 25);
}

// Both commands are sent before either result is looked at, so a failure of the first does not
// keep the second from going out.
int G2Javad::ResetWorkMode()
{
    const int a = Send("%ack%set,/par/base/mode/,off");
    const int b = Send("%ack%set,/par/rover/mode/,off");
    return a == 0 && b == 0 ? 1 : 0;
}

// The result rests on the mode switches alone. A setting from the table that the receiver refuses
// does not make the call fail.
int G2Javad::SetRoverMode(int format)
{
    int sum = Send("%ack%set,/par/base/mode/,off");
    const std::string input = InputPath();
    if (format == -1 || input.empty())
        return sum == 0 ? 1 : 0;
    for (const char* command : kRoverParameters)
        Send(command);
    // Stays null for format 0 and for unlisted formats, and then no input mode is sent.
    const char* mode = nullptr;
    switch (format) {
    case 0:
        sum += Send("%ack%set,/par/rover/mode/,off");
        break;
    case 1:
        mode = "rtcm";
        break;
    case 2:
        mode = "rtcm3";
        break;
    case 4:
    case 8:
        mode = "cmr";
        break;
    case 32:
        mode = "jps";
        break;
    default:
        break;
    }
    // Must follow the table, which sets the input mode of several ports itself and would otherwise
    // overwrite this choice. With the path "dev/ser/a" and format 2 it sends
    // "/par/dev/ser/a/imode,rtcm3".
    if (mode)
        SendF(-1, 1, "%%ack%%set,/par/%s/imode,%s", input.c_str(), mode);
    return sum == 0 ? 1 : 0;
}

// Both modes and the port's messages are switched off first and the new messages on last, so that
// corrections go out only after the station number and position have been sent.
int G2Javad::StartBaseAt(double latitude, double longitude, double height, int id)
{
    int sum = Send("%ack%set,/par/rover/mode/,off");
    sum += Send("%ack%set,/par/base/mode/,off");
    const std::string port = OutputPath();
    SendF(-1, 1, "%%ack%%dm,%s", port.c_str());
    for (const char* command : kBaseParameters)
        Send(command);
    SendF(-1, 1, "%%ack%%set,/par/rtcm/base/stid,%d", id);
    SendF(-1, 1, "%%ack%%set,/par/cmr/base/desc,{\"%d\",\"%d\",\"%d\"}", id, id, id);
    SendF(-1, 1, "%%ack%%set,/par/cmr/base/stid,%d", id);

    // The height passed in is that of the mark, and the antenna height is added to it: 100.0 with
    // an antenna of 1.8 is sent as 101.8. Without a configuration nothing is added.
    const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    const std::string group = ReferencePositionGroup(latitude, longitude, height + antenna);
    for (const char* path : {"/par/ref/pos/gps/geo", "/par/ref/pos/glo/geo", "/par/ref/arp/gps/geo",
                             "/par/ref/arp/glo/geo"})
        SendF(-1, 1, "%%ack%%set,%s,%s", path, group.c_str());

    const structProfileG2* profile = GetProfile();
    // Without a profile both values are 0, which matches no message list. The set is looked at for
    // format 1 only.
    const int format = profile ? profile->Correction.Message : 0;
    const int set = profile ? profile->Correction.MsgRTCM : 0;
    const char* messages = nullptr;
    if (format == 1 && set == 1)
        messages = "/msg/rtcm{/18:1,/19:1,/22:15,/3:15}";
    else if (format == 1 && set == 2)
        messages = "/msg/rtcm{/1:1,/31:1,/3:15}";
    else if (format == 1 && set == 4)
        messages = "/msg/rtcm{/18:1,/19:1,/22:15,/3:15,/1:1,/31:1}";
    else if (format == 2)
        messages = "/msg/rtcm3{/1004:1,/1012:1,/1006:10,/1008:10}";
    else if (format == 4)
        messages = "/msg/cmr{/10:1,/0:1,/1:10}";
    else if (format == 8)
        messages = "/msg/cmr{/10:1,/0:1,/9:1}";
    else if (format == 32)
        messages = "/msg/rtk/jps/max";
    // Unlike the settings above, this result counts, as does switching the modes off.
    if (messages)
        sum += SendF(-1, 1, "%%ack%%em,/%s,%s", port.c_str(), messages);
    return sum == 0 ? 1 : 0;
}
