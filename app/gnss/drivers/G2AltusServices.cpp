// Altus L-band precise-point service, seed position, filter reset and raw-data
// logging to the receiver's disk "DSK1".
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "app/coordsys/GPSPosition.h"
#include "app/gnss/G2Profile.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Altus.h"
#include "app/totalstation/GPSSerial.h"

namespace {

// text as 8-bit text of at most limit characters.
std::string Narrow(const CString& text, size_t limit)
{
    std::string s = text.ToAnsi();
    // The limit counts bytes of the converted text, and a longer text is cut without notice: a
    // beam name of 60 bytes passed with limit 49 loses its last 11.
    if (s.size() > limit)
        s.resize(limit);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// L-band service.

int G2Altus::QueryLBandConfig()
{
    // The stored beams are dropped before anything is sent, so beams from an earlier query do not
    // outlive one that fails.
    GetLBandConfig().RemoveAllBeams();
    int failures = 0;
    // Each counted command adds 1 when its result is not 0. A failure does not stop the commands
    // after it, but a single one turns the final result into 0.
    failures += SendLine("lstInternalFile, Identification") != 0;
    failures += SendLine("lstInternalFile, LBAS1Access") != 0;
    // Receivers without access control refuse it.
    SendLine("getLBAS1AccessCtrl");
    // The empty arguments keep the receiver's frequencies: the three user
    // beams are only enabled.
    for (int n = 1; n <= 3; ++n)
        failures += SendF(-1, 1, "setLBandBeams, User%d, , baud1200, User%d, , Enabled", n, n) != 0;
    for (const char* c : {"lstLBandBeams", "getLBandBeams", "getLBandSelectMode", "getPPPDatumOffset", "getPPPAutoSeed"})
        failures += SendLine(c) != 0;
    return failures == 0 ? 1 : 0;
}

int G2Altus::SetLBandConfig()
{
    G2DataLBandConfig& config = GetLBandConfig();
    int failures = 0;
    // For each user slot the whole beam list is searched by label. A slot without a matching beam
    // sends nothing; two beams with the same label send two commands, and the later one is sent
    // last.
    for (const wchar_t* user : {L"User1", L"User2", L"User3"}) {
        for (int i = 0; i < config.GetBeamCount(); ++i) {
            const G2DataLBandBeamConfig* beam = config.GetBeam(i);
            if (beam && beam->beamText == user)
                failures += SendF(-1, 1, "SetLBandBeams, %s, %.0f, baud1200, %s, , Enabled",
                                  CString(user).ToAnsi().c_str(), beam->frequency, CString(user).ToAnsi().c_str()) !=
                            0;
        }
    }
    // The selected beam is an index held as a double, so its range is checked before the cast.
    // With three beams, 2.0 selects the last one, while 3.0 and -1.0 select none.
    const double index = config.beamValue;
    const G2DataLBandBeamConfig* selected =
        index >= 0.0 && index < static_cast<double>(config.GetBeamCount()) ? config.GetBeam(static_cast<int>(index))
                                                                           : nullptr;
    if (selected) {
        failures += SendF(-1, 1, "setLBandSelectMode, manual, LBAS1, %s", Narrow(selected->beamText, 49).c_str()) != 0;
    } else {
        // No beam to select: the service cannot run, whatever the user
        // beams said.
        failures = 1;
    }
    failures += SendF(-1, 1, "setPPPDatumOffset, manual, %.3f, %.3f, %.3f", config.datumOffset[0],
                      config.datumOffset[1], config.datumOffset[2]) != 0;
    // Modes 1 to 3 have a keyword each; 0 and every other value are sent as "none".
    const int seed = config.autoSeedMode;
    failures += SendF(-1, 1, "setPPPAutoSeed, %s",
                      seed == 1   ? "DGPS"
                      : seed == 2 ? "RTKFixed"
                      : seed == 3 ? "All"
                                  : "none") != 0;
    failures += SendLine("setLBAS1RefStations, RTCMV, \"all\"") != 0;
    if (config.firstSetting == 1)
        EditRoverModes(L"PPP", L"");
    else
        EditRoverModes(L"", L"PPP");
    // This result is not counted, so a receiver that refuses the access command does not make the
    // whole setup fail.
    SendF(-1, 1, "exeLBAS1AccessCtrl, %s", Narrow(config.texts[1], 19).c_str());
    return failures == 0 ? 1 : 0;
}

int G2Altus::SetSeedPosition()
{
    G2DataPosGeod seed;
    {
        // The work lock covers only the copy of the position. It is released at the end of this
        // block, before the command is sent.
        auto lock = WorkLock();
        seed = Work().position.position;
    }
    return SetSeedPosition(seed, 1);
}

int G2Altus::SetSeedPosition(const G2DataPosGeod& position, int flag)
{
    // Only flag 1 sends the given position. With another flag the argument is ignored and an
    // all-zero position goes out instead.
    if (flag == 1)
        return SendF(-1, 1, "exePPPSetSeedGeod, %.9f, %.9f, %.4f", position.latitude, position.longitude,
                     position.height) == 0
                   ? 1
                   : 0;
    return SendLine("exePPPSetSeedGeod, 0.000000000,0.000000000, 0.0000") == 0 ? 1 : 0;
}

int G2Altus::ResetRtkEngine()
{
    if (SendLine("exeResetNavFilter, all") != 0 || SendLine("getSatelliteTracking") != 0)
        return 0;
    // The list is copied before tracking is set to "none", because the last command has to put
    // exactly this selection back. When it is empty there is nothing to put back, so tracking is
    // left alone and the filter reset alone counts as success.
    const std::wstring tracking = TrackingList();
    if (tracking.empty())
        return 1;
    if (SendLine("setSatelliteTracking, none") != 0)
        return 0;
    // Every satellite dropped and acquired again.
    return SendF(-1, 1, "setSatelliteTracking, %s", CString(tracking.c_str()).ToAnsi().c_str()) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Raw-data logging.

const char* G2Altus::IntervalText(int rateCode)
{
    // Only these exact codes are known: 16 gives "sec1" and 64 gives "sec5", while 3 gives null,
    // which StartLogging takes as a refusal. The texts are literals, so the caller must not free
    // them.
    switch (rateCode) {
    case 2:
        return "msec100";
    case 4:
        return "msec200";
    case 8:
        return "msec500";
    case 16:
        return "sec1";
    case 32:
        return "sec2";
    case 64:
        return "sec5";
    case 128:
        return "sec10";
    case 256:
        return "sec15";
    case 512:
        return "sec30";
    case 1024:
        return "sec60";
    default:
        return nullptr;
    }
}

int G2Altus::StartLogging(const char* fileName, int rateCode, int format)
{
    (void)format;
    const char* interval = IntervalText(rateCode);
    // Checked before the first command, so a refused rate leaves the file naming and the output
    // streams as they were.
    if (!interval) {
        // A rate the receiver has no interval for would log at another one.
        Host().SetWaitError(L"The receiver cannot log at this rate.");
        return 0;
    }
    const char* name = fileName ? fileName : "";
    int failures = 0;
    // The current naming is asked for before the next command replaces it; StopLogging later sends
    // back what FileNamingMode and FileNamingName hold.
    failures += SendLine("getFileNaming") != 0;
    failures += SendF(-1, 1, "setFileNaming, DSK1, FileName, %s", name) != 0;
    failures += SendF(-1, 1, "setMarkerParameters, \"%s\"", name) != 0;
    // Stream7 is also the stream that StopLogging turns off, so the two must stay in step. Rate
    // code 16 ends this command with "sec1".
    failures += SendF(-1, 1, "setSBFOutput, Stream7, DSK1, Rinex+Support+PVTCartesian+PosCart+SatVisibility, %s",
                      interval) != 0;
    failures += SendLine("setObserverComment, \"ANTENNA;APS_APS-3       NONE;0.114;0.094\"") != 0;
    return failures == 0 ? 1 : 0;
}

int G2Altus::StopLogging()
{
    int failures = 0;
    failures += SendLine("setSBFOutput, Stream1, none, none, off") != 0;
    failures += SendLine("setSBFOutput, Stream7, none, none, off") != 0;
    // The naming is put back only when both parts are known. Otherwise it stays as it is, and that
    // is not counted as a failure.
    const std::string mode = FileNamingMode(), name = FileNamingName();
    if (!mode.empty() && !name.empty())
        failures += SendF(-1, 1, "setFileNaming, DSK1, %s, \"%s\"", mode.c_str(), name.c_str()) != 0;
    return failures == 0 ? 1 : 0;
}

int G2Altus::SendOccupationEvent(int kind, const char* name, const char* description)
{
    CGPSConfig* config = GetConfig();
    const double height = config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    // Kind 0 writes the antenna height and then the position, kind 1 writes the name, the
    // description and the height, and other kinds send nothing. The results are not looked at, so
    // the caller gets 1 in each case.
    if (kind == 0) {
        SendF(-1, 1, "setObserverComment, \"BEGIN_POINT;;;%.3f\"", height);
        const G2DataPosGeod p = LastPosition();
        CGPSPosition geodesy;
        double x = 0.0, y = 0.0, z = 0.0;
        // The XYZ comment is left out when the conversion fails, so zeros are not logged as a
        // position.
        if (geodesy.GeodeticToCartesian(p.latitude, p.longitude, p.height, &x, &y, &z))
            SendF(-1, 1, "setObserverComment, \"XYZ;%.4f;%.4f;%.4f\"", x, y, z);
    } else if (kind == 1) {
        SendF(-1, 1, "setObserverComment, \"END_POINT;%s;%s;%.3f\"", name ? name : "", description ? description : "",
              height);
    }
    return 1;
}

int G2Altus::ListLogFiles() { return SendLine("lstDiskInfo, DSK1") == 0 ? 1 : 0; }

int G2Altus::GetCurrentLogFile(CString& name)
{
    // The disk is listed first and the name is taken from the file list afterwards. If the listing
    // fails, the caller's name keeps its old value.
    const int result = ListLogFiles();
    if (result == 1) {
        name.Empty();
        GetFileList().GetCurrentFile(name);
    }
    return result;
}

int G2Altus::DeleteLogFile(const char* name)
{
    if (!name || !*name)
        return 0;
    // "*" is the one argument that clears the whole disk. It is tested before the name check
    // below, which refuses "all" in any mix of upper and lower case.
    if (std::strcmp(name, "*") == 0)
        return SendLine("exeRemoveFile, DSK1, all") == 0 ? 1 : 0;
    if (strcasecmp(name, "all") == 0) {
        // The receiver reads this name as every file on the disk.
        Host().SetWaitError(L"A file named \"all\" cannot be deleted from the receiver on its own.");
        return 0;
    }
    return SendF(-1, 1, "exeRemoveFile, DSK1, %s", name) == 0 ? 1 : 0;
}
