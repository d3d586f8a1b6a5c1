// One GNSS profile: which receiver is used and how (link, antenna, reference
// station, corrections, logging, automatic recording) and the three tolerance
// sets that decide when a measured point is good enough. Groups mirror the
// elements of "Settings.xml" that store them.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "app/totalstation/T2.h"
#include "core/CString.h"
#include "core/codepage.h"

// Copies text into a fixed 8-bit field of size bytes, cut to the field's
// width so that the terminator always fits.
inline void SetCharsN(char* field, size_t size, const char* text)
{
    if (!field || size == 0)
        return;
    size_t n = 0;
    if (text)
        while (n + 1 < size && text[n])
            ++n;
    if (n)
        std::memcpy(field, text, n);
    std::memset(field + n, 0, size - n);
}

template <size_t N>
void SetChars(char (&field)[N], const char* text)
{
    SetCharsN(field, N, text);
}

// text as an 8-bit field of size bytes keeps it: Windows-1252, one byte a
// character, the terminator included. false (out untouched) when a
// character has no byte there or the text needs more room: such a text is
// refused where it is typed, never cut or changed on its way to a caster.
inline bool ProfileChars(const CString& text, size_t size, std::string* out)
{
    bool unmapped = false;
    std::string bytes = kv::wstring_to_ansi(
        std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())), '?', &unmapped);
    if (unmapped || bytes.find('\0') != std::string::npos || bytes.size() + 1 > size)
        return false;
    if (out)
        *out = std::move(bytes);
    return true;
}

// One tolerance set.
struct structToleranceG2 {
    CString Description;
    int RealTime = 1;
    int Observations = 5;
    int Solution = 2;         // a solution-type bit
    int SVComputed = 5;
    int SVElevation = 10;     // degrees
    double PDOP = 4.0;
    double StdDevHorz = 5.0;  // metres
    double StdDevVert = 5.0;  // metres
    double CorrectionAge = 5.0;  // seconds
    int PostProcess = 0;
    int PPUsage = 0;          // 0 always, 1 automatic start, 2 manual start
    int PPTime4SV = 30;       // minutes of occupation by satellites in view
    int PPTime5SV = 25;
    int PPTime6SV = 20;
    int PPTime7SV = 15;
    int PPTime8SV = 10;
    int AutoStatistics = 0;
    int AutoStore = 0;
    int Override = 0;
};

struct structProfileG2 {
    // Profile modes, shared with the application's GNSS instrument types.
    enum { ModeNone = 1, ModeRover = 4, ModeReference = 16, ModeDemo = 32 };

    structProfileG2() = default;

    // A full copy of other; nothing is shared between the two.
    void Assign(const structProfileG2& other) { *this = other; }

    CString Description;
    UINT Model = 0x400001;  // receiver-model code
    int Mode = ModeNone;
    int PortID = 0;         // receiver port the controller is cabled to
    PortSettings Port;

    struct AntennaGroup {
        int Model = 0;          // built-in antenna identifier
        int ModelOffset = 0;    // index of the measure point
        double Height = 0.0;    // metres, as measured
        double User0APCL1 = 0.0;  // millimetres
        CString User0OffsetDesc;
        double User0OffsetHorz = 0.0;  // millimetres
        double User0OffsetVert = 0.0;  // millimetres
    } Antenna;

    struct ReferenceGroup {
        CString Description;
        int ID = -1;  // -1: any station
        double Latitude = 0.0, Longitude = 0.0, Height = 0.0;
    } Reference;

    struct CorrectionGroup {
        int Mode = 1;  // one link bit of the model
        PortSettings Port;
        int Message = 4;
        int MsgRTCM = 1;
        int Network = 0;
    } Correction;

    struct RadioGroup {
        int Model = 1;
        int Channel = 0;
        double Frequency = 0.0;
        int Rate = 0, Protocol = 0, Power = 0;
    } Radio;

    struct MobileGroup {
        int Model = 1;
        int ModelSubType = 0;
        int Mode = 1;
        char DialNumber[32] = {};
        int DialDelay = 1;
        int DialRetry = 3;
        char ATDial1[70] = {}, ATDial2[70] = {}, ATDial3[70] = {}, ATDial4[70] = {}, ATDial5[70] = {};
        char ATDial[70] = {};
        char ATHangup[70] = {};
        char ATEscape[70] = {};
        int AntennaExt = 0;
        // ATDial1 .. ATDial5 by n = 1 .. 5 (70 bytes each); null otherwise.
        char* ATInit(int n);
    } Mobile;

    struct GSMGroup {
        char PIN[100] = {};
        char PUK[100] = {};
        int DataRate = 0, Protocol = 0, Element = 0, Band = 0;
        char APN[50] = {};
        char Username[32] = {};
        char Password[32] = {};
    } GSM;

    struct InternetGroup {
        int DataPort = 0;
        int Mode = 8;
    } Internet;

    struct PPPGroup {
        char IPAddress[32] = {};
        unsigned short Port = 0;
    } PPP;

    struct NTRIPGroup {
        char Description[200] = {};
        char IPAddress[200] = {};
        unsigned short Port = 0;
        char Username[32] = {};
        char Password[32] = {};
        char CasterMountpoint[100] = {};
        int CasterFormat = 0;
        int CasterNMEA = 0;
    } NTRIP;

    struct NetworkGroup {
        char Description[200] = {};
        char IPAddress[200] = {};
        unsigned short Port = 0;
        char Username[32] = {};
        char Password[32] = {};
        int NMEA = 0;
    } Network;

    struct UlvardNetGroup {
        char IPAddress[200] = {};
        unsigned short Port = 0;
        char BaseID[100] = {};
    } UlvardNet;

    struct OmniSTARGroup {
        int Mode = 1;
        int HPReferenceMask[12] = {};  // HPReferenceMask01 .. 12
    } OmniSTAR;

    struct LBandGroup {
        int SourceAutoSwitch = 0;
        int SourceMP = 0;
        double BeamFrequency = 0.0;
        int ChannelSelection = 0;
        int UserDefSatID = 0;
        double UserDefSatFreq = 0.0;
        int Unnamed = 0;  // kept in memory, never stored
        int DatumTransMode = 0;
        int DatumRefYear = 2000;
        double DatumTransX = 0.0, DatumTransY = 0.0, DatumTransZ = 0.0;
        double DatumTransRx = 0.0, DatumTransRy = 0.0, DatumTransRz = 0.0, DatumTransScale = 0.0;
        double DatumTransXRate = 0.0, DatumTransYRate = 0.0, DatumTransZRate = 0.0;
        double DatumTransRxRate = 0.0, DatumTransRyRate = 0.0, DatumTransRzRate = 0.0;
        double DatumTransScaleRate = 0.0;
    } LBand;

    struct RawLoggingGroup {
        char Filename[80] = {};
        int Rate = 16;
        int Active = 0;
    } RawLogging;

    struct TolerancesGroup {
        int Selected_Tolerance = 0;  // 0 .. 2
        structToleranceG2 Tolerance[3];
    } Tolerances;

    struct AutoRecordGroup {
        int Mode = 1;          // 1 by distance, 0 by time
        double Distance = 5.0;  // metres
        int Time = 5;          // seconds
    } AutoRecord;

    // The tolerance set in force; set 0 when Selected_Tolerance is out of range.
    structToleranceG2& CurrentTolerance();
    const structToleranceG2& CurrentTolerance() const;
};
