#include "app/gnss/drivers/G2Velmor.h"

#include <cstring>

#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"

namespace {

const char* const kRoverParameters[] = {
    "%ack%set,/par/rtcm/rover/ver,v2.3",  "%ack%set,/par/rtcm/rover/locdtm,off",
    "%ack%set,/par/rtcm/rover/usenm,on",  "%ack%set,/par/rtcm/rover/seqnum,on",
    "%ack%set,/par/rtcm/rover/mmi,off",   "%ack%set,/par/rtcm/rover/full,def",
    "%ack%set,/par/cmr/rover/glo/type,3", "%ack%set,/par/pos/sp/meas,ca",
    "%ack%set,/par/pos/cd/maxage,1",      "%ack%set,/par/pos/pd/mode,extrap",
    "%ack%set,/par/pos/pd/aflevel,medium", "%ack%set,/par/pos/pd/fixpos,off",
    "%ack%set,/par/pos/pd/meas/ca,on",    "%ack%set,/par/pos/pd/meas/p1,on",
    "%ack%set,/par/pos/pd/meas/p2,on",    "%ack%set,/par/pos/pd/scale,1",
    "%ack%set,/par/pos/pd/period,1",      "%ack%set,/par/pos/pd/ion,on",
    "%ack%set,/par/pos/pd/ionr,4000",     "%ack%set,/par/pos/pd/mem,0.9995",
    "%ack%set,/par/pos/pd/si,{off,off}",  "%ack%set,/par/pos/pd/se,on",
    "%ack%set,/par/pos/pd/check,17",      "%ack%set,/par/pos/pd/minsat,4",
    "%ack%set,/par/pos/pd/dyn,1",         "%ack%set,/par/pos/pd/env,open",
    "%ack%set,/par/pos/pd/ionf,4.0",      "%ack%set,/par/pos/pd/ref/clean,on",
    "%ack%set,/par/pos/pd/ref/keep,off",  "%ack%set,/par/pos/pd/reset,on",
    "%ack%set,/par/pos/pd/port,any",      "%ack%set,/par/pos/mode/sp,on",
    "%ack%set,/par/pos/mode/cd,on",
};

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

void G2Velmor::SetCorrectionPort(const std::string& letter)
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    m_correctionPort = letter.substr(0, 1);
}

std::string G2Velmor::CorrectionPort() const
{
    std::lock_guard<std::mutex> lock(m_portMutex);
    return m_correctionPort;
}

int G2Velmor::SendRaw(const char* text, int timeoutSeconds)
{
    return SendCommand(text, static_cast<int>(std::strlen(text)), timeoutSeconds, 1, 1000);
}

int G2Velmor::SetPortPassThrough(int on, int flowControl)
{
    const std::string port = CorrectionPort();
    if (on) {
        if (flowControl == 1)
            SendF(-1, 1, "%%ack%%set,/par/dev/ser/%s/rtscts,off", port.c_str());
        return PassThroughOn(port.c_str(), 1);
    }
    PassThroughOff(port.c_str(), 1);
    if (flowControl == 1) {
        const structProfileG2* profile = GetProfile();
        const bool hardware = profile && profile->Correction.Port.m_flowControl == 2;
        SendF(-1, 1, "%%ack%%set,/par/dev/ser/%s/rtscts,%s", port.c_str(), hardware ? "on" : "off");
    }
    return 0;
}

int G2Velmor::SetRadioSwitch(int position)
{
    SetPortPassThrough(1, 1);
    bool awake = false;
    for (int attempt = 0; attempt < 8 && !awake; ++attempt) {
        awake = SendRaw("++++", 1) == 0;
        if (!awake)
            SendRaw("\r\ndatamode\r\n", 1);
    }
    int result = 0;
    if (awake) {
        SendRaw("state temp\r\n", 1);
        if (SendRaw("link rfsw\r\n", 1) == 0) {
            if (m_radioSwitch.load() != position) {
                SendRaw(position == 0 ? "link rfsw 0\r\n" : "link rfsw 1\r\n", 3);
                SendRaw("save\r\n", 10);
            }
            result = 1;
        }
    }
    SendRaw("datamode\r\n", 0);
    SetPortPassThrough(0, 1);
    return result;
}

int G2Velmor::SetRoverMode(int format)
{
    const int first = Send("%ack%set,/par/base/mode/,off");
    const std::string port = CorrectionPort();
    if (format == -1 || port.empty())
        return first == 0 ? 1 : 0;
    // The receiver takes this command with a line end of its own before ours.
    SendF(-1, 1, "%%ack%%dm,dev/ser/%s\r\n", port.c_str());
    for (const char* command : kRoverParameters)
        Send(command);
    const char* mode = nullptr;
    switch (format) {
    case 0:
        return first + Send("%ack%set,/par/rover/mode/,off") == 0 ? 1 : 0;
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
        return first == 0 ? 1 : 0;
    }
    return first + SendF(-1, 1, "%%ack%%set,/par/dev/ser/%s/imode,%s", port.c_str(), mode) == 0 ? 1 : 0;
}

int G2Velmor::StartBaseAt(double latitude, double longitude, double height, int id)
{
    int sum = Send("%ack%set,/par/rover/mode/,off");
    sum += Send("%ack%set,/par/base/mode/,off");
    const std::string port = CorrectionPort();
    SendF(-1, 1, "%%ack%%dm,dev/ser/%s", port.c_str());
    for (const char* command : kBaseParameters)
        Send(command);
    SendF(-1, 1, "%%ack%%set,/par/rtcm/base/stid,%d", id);
    SendF(-1, 1, "%%ack%%set,/par/rtcm3/base/stid,%d", id);
    SendF(-1, 1, "%%ack%%set,/par/cmr/base/desc,{\"%d\",\"%d\",\"%d\"}", id, id, id);
    SendF(-1, 1, "%%ack%%set,/par/cmr/base/stid,%d", id);

    const double antenna = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    const std::string group = ReferencePositionGroup(latitude, longitude, height + antenna);
    for (const char* path : {"/par/ref/pos/gps/geo", "/par/ref/pos/glo/geo", "/par/ref/arp/gps/geo",
                             "/par/ref/arp/glo/geo"})
        SendF(-1, 1, "%%ack%%set,%s,%s", path, group.c_str());

    const structProfileG2* profile = GetProfile();
    const int format = profile ? profile->Correction.Message : 0;
    const int set = profile ? profile->Correction.MsgRTCM : 0;
    const char* messages = nullptr;
    if (format == 1 && set == 1)
        messages = "rtcm{/18:1,/19:1,/22:15,/3:15}";
    else if (format == 1 && set == 2)
        messages = "rtcm{/1:1,/31:1,/3:15}";
    else if (format == 1 && set == 4)
        messages = "rtcm{/18:1,/19:1,/22:15,/3:15,/1:1,/31:1}";
    else if (format == 2)
        messages = "/msg/rtcm3{/1004:1,/1012:1,/1006:10,/1008:10}";
    else if (format == 4)
        messages = "cmr{/10:1,/0:1,/1:10}";
    else if (format == 8)
        messages = "cmr{/10:1,/0:1,/9:1}";
    else if (format == 32)
        messages = "/msg/rtk/jps/max";
    if (messages)
        sum += SendF(-1, 1, "%%ack%%em,/dev/ser/%s,%s", port.c_str(), messages);
    return sum == 0 ? 1 : 0;
}
