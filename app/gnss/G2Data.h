// The GNSS data records: the snapshot a receiver driver fills and publishes
// (position, corrections, receiver texts, satellites, L-band and radio
// status), the summary of one stored position, and the lists drivers fill on
// request (log files, L-band beams, radio and modem choices, NTRIP source
// tables). Plain values: copies share nothing, lists own their entries.
#pragma once

#include <string>
#include <vector>

#include "core/CString.h"

class G2DataCorrection;

// A geodetic position with its precision.
class G2DataPosGeod {
public:
    G2DataPosGeod() = default;
    G2DataPosGeod(const G2DataPosGeod&) = default;
    G2DataPosGeod& operator=(const G2DataPosGeod&) = default;
    ~G2DataPosGeod() = default;

    // Six values 0; one epoch.
    void Clear() { *this = G2DataPosGeod(); }
    void Assign(const G2DataPosGeod& source) { *this = source; }

    double latitude = 0.0;   // decimal degrees, north positive
    double longitude = 0.0;  // decimal degrees, east positive
    double height = 0.0;     // ellipsoidal height of the ground mark, metres
    double sdNorth = 0.0;    // standard deviations, metres
    double sdEast = 0.0;
    double sdHeight = 0.0;
    // An entry of an averaging list may stand for several epochs folded
    // into their own weighted mean (the deviations then those of that mean):
    // how many, and the weighted square sum of their scatter about it (the
    // three axes together), so the average's variance factor still counts
    // each epoch once. One epoch: 1 and 0.
    int epochs = 1;
    double scatter = 0.0;

    // The horizontal standard deviation (metres): the larger of the north
    // and east ones. The profile's tolerance bounds it, and the screens and
    // the raw-data log (StdDevH, RH, HP) all give it.
    static double HorizontalDeviation(double north, double east) { return north > east ? north : east; }
    double HorizontalDeviation() const { return HorizontalDeviation(sdNorth, sdEast); }
};

// The summary of one stored GNSS position (one epoch, or the average of an
// occupation), which the raw-data log writes with the point.
class G2DataStatistics {
public:
    // Days of the framework's date (from 30 December 1899) at the start of
    // GPS week 0, 6 January 1980.
    static constexpr double kGpsEpoch = 29226.0;

    G2DataStatistics() = default;
    G2DataStatistics(const G2DataStatistics&) = default;
    G2DataStatistics& operator=(const G2DataStatistics&) = default;
    ~G2DataStatistics() = default;

    // Every field to its value after construction.
    void Clear() { *this = G2DataStatistics(); }

    int observations = 0;     // epochs summarised
    G2DataPosGeod position;   // the solution
    double vector[3] = {};    // baseline DX, DY, DZ from the base, metres
    // Covariance of the solution, row by row (XX XY XZ / YX YY YZ / ZX ZY ZZ).
    double covariance[9] = {};
    double pdop = 0.0;        // largest PDOP of the epochs
    double hdop = 0.0;
    double vdop = 0.0;
    int satellites = 0;       // smallest number of satellites used
    int solutionType = 2;     // the GNSS manager's solution-type code
    int receiverSolutionCode = -1;  // a second code some receivers give; -1 none
    // The reference station of a real-time solution.
    CString referenceId;
    G2DataPosGeod referencePosition;
    CString correctionFormat;
    int realTime = 0;         // 1: the real-time summary is valid
    int postProcessing = 0;   // 1: the post-processing summary is valid
    CString file;             // post-processing data file
    int ppDuration = 0;       // post-processing logging time, milliseconds
    int ppSatellites = 0;     // smallest number of satellites while logging
    double startTime = kGpsEpoch;  // first and last epoch, framework dates
    double endTime = kGpsEpoch;
    // The averaging's working values: the grid easting, northing and
    // elevation of the average in the first cartesian, the antenna height
    // applied and its kind (1 L1 phase centre, 2 reference point), the
    // number of epochs in the vector means, the timer's three integers
    // (running, rejected epochs, start tick) and the two status texts
    // (real time, timer).
    double firstCartesian[3] = {};
    double antennaHeight = 0.0;
    int antennaHeightKind = 1;
    int vectorPresent = 0;
    int timerRunning = 0;
    int rejectedEpochs = 0;
    unsigned int timerStart = 0;
    CString realTimeText;
    CString timerText;
};


// An earth-centred cartesian position (metres) with its precision.
class G2DataPosCart {
public:
    void Clear() { *this = G2DataPosCart(); }
    void Assign(const G2DataPosCart& source) { *this = source; }
    double x = 0.0, y = 0.0, z = 0.0;
    double sdX = 0.0, sdY = 0.0, sdZ = 0.0;
};

// One epoch's position solution.
class G2DataPosition {
public:
    void Clear() { *this = G2DataPosition(); }
    void Assign(const G2DataPosition& source) { *this = source; }
    double time = G2DataStatistics::kGpsEpoch;  // framework date of the epoch
    G2DataPosGeod position;
    double antennaHeight = 0.0;  // metres subtracted from the height
    int antennaHeightKind = 1;   // 1 to the L1 phase centre, 2 to the reference point
    double speed = -99.0;        // metres per second; -99 not available
    double course = -99.0;       // degrees; -99 not available
    UINT solutionType = 2;       // one solution-type bit
    int receiverSolutionCode = -1;
    // 0: the deviations are the driver's estimate from the dilution, not
    // the receiver's; they weight an average but are not shown.
    int precisionReported = 1;
    // Baseline X, Y, Z (metres): rover minus reference, the vector from the
    // reference station to the rover; drivers of receivers that report it
    // the other way round convert it.
    double vector[3] = {};
    double covariance[9] = {};   // row by row
};

// The differential corrections that reach the receiver.
class G2DataCorrection {
public:
    void Clear() { *this = G2DataCorrection(); }
    void Assign(const G2DataCorrection& source) { *this = source; }
    // 1 when the receiver reported where its reference station is.
    int HasReferencePosition() const
    {
        return referencePosition.latitude != 0.0 || referencePosition.longitude != 0.0 ||
                       referencePosition.height != 0.0
                   ? 1
                   : 0;
    }
    CString referenceStation;
    G2DataPosGeod referencePosition;
    CString format;
    double age = -1.0;  // seconds; -1 none
    int messages = 0;
    int linkQuality = 0;  // percent
    CString solutionModeText;
    CString sourceText;
};

// Receiver identification and power texts; what each slot means comes from
// the receiver model's labels.
class G2DataHardware {
public:
    void Clear() { *this = G2DataHardware(); }
    void Assign(const G2DataHardware& source) { *this = source; }
    // "GPS", "GLONASS", "Galileo", "BDS", "SBAS" for the system codes 2, 4,
    // 8, 16, 32; "Unknown" for any other.
    static CString GetConstellationName(int system);

    int powerState = 0;  // 1 first battery, 2 second battery, 0 external
    CString powerTexts[3];
    CString infoTexts[10];
    CString extraTexts[15];
};

// One tracked satellite.
class G2DataSatellite {
public:
    // Whether the receiver knows where the satellite is: it reported an
    // elevation and azimuth, and not both 0 (which receivers send for a
    // satellite they track without knowing its place).
    bool HasPosition() const { return positionKnown != 0 && (elevation != 0 || azimuth != 0); }

    int id = 0;         // PRN or slot (SBAS 120-151)
    int azimuth = 0;    // degrees
    int elevation = 0;  // degrees
    double snr[6] = {};  // dB-Hz per signal; 0 not tracked
    int used = 0;
    int system = 1;     // satellite-system code
    int positionKnown = 1;  // 0: no elevation or azimuth was reported
};

// The satellites of one epoch with the dilution figures.
class G2DataSatelliteList {
public:
    // More satellites than any receiver tracks; further ones are dropped so
    // that a receiver that never starts a new cycle cannot grow the list.
    static constexpr int kMaxSatellites = 256;

    void Clear() { *this = G2DataSatelliteList(); }
    // keepHeader 0: everything of source; 1: only the satellites, this
    // list's dilutions and counts stay. The new count.
    int Assign(const G2DataSatelliteList& source, int keepHeader = 0);
    int GetCount() const { return static_cast<int>(entries.size()); }
    // null outside 0 .. GetCount() - 1.
    G2DataSatellite* GetAt(int index);
    const G2DataSatellite* GetAt(int index) const;
    void AddSatellite(const G2DataSatellite& satellite);
    void RemoveAll() { entries.clear(); }
    void ClearUsed();
    // system 1 matches every system.
    void SetUsed(int id, int value, int system);
    // Systems (and SBAS and GLONASS numbers) from NMEA satellite ids.
    void AssignSystemsFromIds();
    // By system code, then by id; the count.
    int Sort();

    double pdop = 0.0;  // 0: not sent by the receiver (nor the two below)
    double hdop = 0.0;
    double vdop = 0.0;
    int satellitesUsed = 0;
    int satellitesReported = 0;
    int signalMask = 1;  // bit i: signal level i filled
    std::vector<G2DataSatellite> entries;
};

// The L-band correction service's status. The tables: the first holds the
// reference stations in use (0 none); the four satellite tables one row per
// L-band satellite.
class G2DataLBand {
public:
    void Clear() { *this = G2DataLBand(); }
    void Assign(const G2DataLBand& source) { *this = source; }
    double frequency = 0.0;  // hertz; 0 automatic
    double secondFrequency = 0.0;
    int dataRate = 0;
    double signal = 0.0;
    double errorRate = 0.0;
    double thirdValue = 0.0;
    int seedState = 0;
    CString lockText;
    CString service;
    int count = 0;
    int tables[3][12] = {};  // the first: reference stations in use, 0 none
    CString identifierTexts[3];
    double firstServiceDate = G2DataStatistics::kGpsEpoch;
    CString text;
    double secondDate = G2DataStatistics::kGpsEpoch;
    CString statusTexts[2];
    // The beams the receiver tracks: frequency (hertz, 0 an empty slot) and
    // the satellite's longitude (whole degrees, east positive).
    struct Beam {
        double frequency = 0.0;
        int longitude = 0;
    };
    static constexpr int kBeamSlots = 12;
    Beam beams[kBeamSlots];
    CString secondText;
    int values[3] = {};
    int satelliteTables[4][12] = {};
    float satelliteValues[2][12] = {};  // per satellite row: two values a receiver reports
    int satelliteCount = 0;
    int value = 0;
    CString accuracyText;      // "Precise" or "Good"
    CString subscriptionKind;  // "Run-time" or "Calendar"
    int flag = 0;
    CString thirdText;
    double subscriptionDates[2] = {G2DataStatistics::kGpsEpoch, G2DataStatistics::kGpsEpoch};
    CString regionText;
    CString netsText;
    double reals[2] = {};
    CString fourthText;
    double moreReals[2] = {};
};

// The receiver's radio-modem status.
class G2DataRadio {
public:
    void Clear() { *this = G2DataRadio(); }
    void Assign(const G2DataRadio& source) { *this = source; }
    CString firstLabel;
    CString firstValue;
    CString secondLabel;
    CString secondValue;
    double frequency = 0.0;       // hertz
    double channelSpacing = 0.0;  // hertz
    double signalLevel = 0.0;     // dBm
    double secondLevel = 0.0;     // dBm
    double transmitPower = 0.0;   // milliwatts
    int statusNumber = 0;
    CString protocol;
};

// One GNSS snapshot as a receiver driver publishes it.
class G2Data {
public:
    void Clear() { *this = G2Data(); }
    void Assign(const G2Data& source) { *this = source; }
    // No solution: type 2, no receiver code, dilutions and counts 0; the
    // satellites and the signal mask stay.
    void ResetSolution();
    // A receiver that stopped sending: everything of its epochs gone (the
    // solution, position, precision and time, the satellites and dilutions,
    // the corrections) and the valid word kLinkGone; its identification,
    // L-band and radio texts, which it gives when asked, stay.
    void ForgetReceiverEpochs();
    // A one-epoch summary of this snapshot; returns out.
    G2DataStatistics& MakeStatistics(G2DataStatistics& out) const;
    // 1 when the correction age is above maxAge (seconds). A precise or
    // differential solution required (32, 2048, 32768) and corrections too
    // old lower the solution type to 16, except the model's services
    // 256/512/1024 with exemptFirst 1 and the further services with
    // exemptSecond 1.
    int ApplyCorrectionAgeLimit(int requiredType, double maxAge, int exemptFirst, int exemptSecond);

    // The valid word: 1 the receiver's data; 16 only an alert to sound;
    // kLinkGone a link that was lost, whose receiver's figures are gone.
    static constexpr int kLinkGone = 0;
    int valid = 1;
    // Which of its driver's publications this snapshot is (from 1; 0 none):
    // a window told twice before it read the snapshot takes its epoch once.
    unsigned long long publication = 0;
    G2DataPosition position;
    G2DataCorrection correction;
    G2DataSatelliteList satellites;
    G2DataLBand lband;
    G2DataHardware hardware;
    G2DataRadio radio;
};

// One log file in the receiver's memory.
class G2DataFile {
public:
    void Clear() { *this = G2DataFile(); }
    CString name;
    double time = G2DataStatistics::kGpsEpoch;  // creation, framework date
    int size = 0;   // as the receiver lists it; -1 none reported
    int current = 0;
};

// The receiver's log files and its memory figures. The memory figures are
// written by the monitor thread and read by the dialogs: every file list of
// the process shares one lock for them ("MutexForData"), waited for at most
// 100 milliseconds.
class G2DataFileList {
public:
    static constexpr int kMaxFiles = 4096;

    int GetCount() const { return static_cast<int>(m_files.size()); }
    G2DataFile* GetAt(int index);
    // Appends a copy; beyond kMaxFiles nothing is added.
    void AddFile(const G2DataFile& file);
    void RemoveAll() { m_files.clear(); }
    // Marks the files named name current; when none is (or name is empty)
    // the name is kept as the current name instead.
    void SetCurrentFile(const CString& name);
    // The last file marked current, else the kept name.
    void GetCurrentFile(CString& out) const;
    void SetMemorySize(int value);
    void SetMemoryFree(int value);
    // 1 with the value when the receiver reported it.
    int GetMemorySize(int& out) const;
    int GetMemoryFree(int& out) const;
    void ClearMemorySize();
    void ClearMemoryFree();

private:
    CString m_currentName;
    int m_memorySize = 0;
    int m_memorySizeKnown = 0;
    int m_memoryFree = 0;
    int m_memoryFreeKnown = 0;
    std::vector<G2DataFile> m_files;
};

// One STR record of an NTRIP source table.
class G2DataNTRIPMountpoint {
public:
    // The format code from the format text: 1 RTCM 2, 2 RTCM 3, 4 CMR, 16
    // the receiver maker's own, 512 its 4G form; 0 none of these.
    void DeriveFormatCode();

    // The mount point as the caster named it, for the surveyor; its bytes,
    // exactly as they came, are what a request names.
    CString mountpoint;
    std::string mountpointBytes;
    CString identifier;
    CString format;
    CString formatDetails;
    int formatCode = 0;
    int carrier = 0;
    CString navSystem;
    CString network;
    CString country;
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    int nmea = 0;      // 1: the caster wants the rover's GGA
    int solution = 1;  // 0 single base, 1 network
    CString generator;
    CString compression = L"none";
    CString authentication;
    CString fee;
    CString bitrate;
    CString misc;
};

// The mount points of one caster.
class G2DataNTRIPSourcetable {
public:
    // More than any caster lists; a hostile one cannot grow the table beyond.
    static constexpr int kMaxMountpoints = 5000;

    void Clear()
    {
        text.Empty();
        RemoveAll();
    }
    // Appends a copy with its format code derived; beyond kMaxMountpoints
    // nothing is added.
    void AddMountpoint(const G2DataNTRIPMountpoint& mountpoint);
    // The first entry of exactly that name; null when none.
    G2DataNTRIPMountpoint* FindMountpoint(const char* name);
    // Every entry of the same name takes the other fields of mountpoint.
    void UpdateMountpoint(const G2DataNTRIPMountpoint& mountpoint);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    G2DataNTRIPMountpoint* GetAt(int index);
    void RemoveAll() { m_entries.clear(); }

    CString text;

private:
    std::vector<G2DataNTRIPMountpoint> m_entries;
};

// One selectable L-band beam.
class G2DataLBandBeamConfig {
public:
    CString name;
    double frequency = 0.0;  // hertz
    int dataRate = 0;
    CString beamText;  // "LBAS1|..." listed beams, "User" user-defined bands
};

// The L-band service settings the receiver reports and the L-band dialog
// edits.
class G2DataLBandConfig {
public:
    static constexpr int kMaxBeams = 256;

    // Every field to its first value except the two kept settings; the
    // beams removed.
    void Clear();
    void AddBeam(const G2DataLBandBeamConfig& beam);
    void AddBeam(const CString& name, double frequency, int dataRate, const CString& beamText);
    G2DataLBandBeamConfig* GetBeam(int index);
    int GetBeamCount() const { return static_cast<int>(m_beams.size()); }
    void RemoveAllBeams() { m_beams.clear(); }

    CString texts[3];
    int firstSetting = 0;
    int source = 0;  // 0 satellite broadcast, 1 internet
    int value1 = 0;
    int options[3] = {};
    int qualitySetting = 7;
    int primaryCaster = 0;
    int backupCaster = 0;
    double beamValue = 0.0;
    int rate = 0;  // 600 or 1200 when set
    int values2[2] = {};
    int keptValue = 0;  // not reset by Clear
    double userFrequency = 0.0;  // hertz
    int dataRateChoice = 0;
    int keptChoice = 0;  // not reset by Clear
    int value3 = 0;
    int value4 = 2000;
    int settings[28] = {};
    // The precise-point service of the receivers that name it so: automatic
    // seeding (0 none, 1 DGPS, 2 RTK fixed, 3 all), the datum offset (mode 0
    // other, 1 auto, 2 manual; metres) and the service level (0 other, 1
    // "APEX", 2 "STANDARD").
    int autoSeedMode = 0;
    int datumOffsetMode = 0;
    double datumOffset[3] = {};
    int serviceLevel = 0;

    // The names the L-band dialog and the drivers use for the slots above.
    int& ServiceOn() { return firstSetting; }            // 1 on
    CString& UserId() { return texts[0]; }
    CString& AccessCtrl() { return texts[1]; }
    CString& AccessInfo() { return texts[2]; }
    double& SelectedBeam() { return beamValue; }         // beam index, or hertz (0 auto, 1 user)
    int& SelectedBeamRate() { return rate; }
    double& UserFrequency() { return userFrequency; }    // hertz
    int& UserDataRate() { return dataRateChoice; }
    int& AutoSeedMode() { return autoSeedMode; }        // 0 none, 1 DGPS, 2 RTK fixed, 3 all
    int& Source() { return source; }                     // 0 satellite, 1 over IP
    int& RtkQ() { return options[0]; }
    int& RtkQThirdParty() { return options[1]; }
    int& QuickResume() { return options[2]; }
    int& QuickResumeFom() { return qualitySetting; }     // 1 .. 255
    int& PrimaryCasterAvailable() { return primaryCaster; }
    int& BackupCasterAvailable() { return backupCaster; }

private:
    std::vector<G2DataLBandBeamConfig> m_beams;
};

// The entries of the radio and modem choices.
struct G2DataRadioDeviceConfig {
    int present = 0;
    int selected = 0;
    CString name;
    int deviceType = 0;
    int deviceNumber = 0;  // above 0: the active device
};
struct G2DataRadioChannelConfig {
    int selected = 0;
    int number = 0;
    CString name;  // "%02d - %.5f MHz" and the like
    double frequency = 0.0;  // hertz
};
// Protocols, link rates, powers (milliwatts) and bandwidths (hertz): a code
// and its name.
struct G2DataRadioChoiceConfig {
    int selected = 0;
    int code = 0;
    CString name;
};
using G2DataRadioProtocolConfig = G2DataRadioChoiceConfig;
using G2DataRadioLinkRateConfig = G2DataRadioChoiceConfig;
using G2DataRadioPowerConfig = G2DataRadioChoiceConfig;
using G2DataRadioBandwidthConfig = G2DataRadioChoiceConfig;
using G2DataMobileDeviceConfig = G2DataRadioDeviceConfig;

// A list of codes with names and a selection.
class G2DataRadioChoiceList {
public:
    static constexpr int kMaxEntries = 10000;

    void Add(int code, const CString& name, int selected);
    G2DataRadioChoiceConfig* GetAt(int index);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    void RemoveAll() { m_entries.clear(); }
    // Selects exactly the entries of that code; 0 (and nothing changed) for
    // an empty list.
    int Select(int code);
    // The code of the last selected entry; none when none is.
    int GetSelected(int none) const;

private:
    std::vector<G2DataRadioChoiceConfig> m_entries;
};

// The radio modem's settings and the choices it offers.
class G2DataRadioConfig {
public:
    static constexpr int kMaxChannels = 10000;  // a scan reaches 9601

    // The settings to their first values and every list but the devices
    // emptied.
    void Clear();

    void AddDevice(const G2DataRadioDeviceConfig& device);
    G2DataRadioDeviceConfig* GetDevice(int index);
    int GetDeviceCount() const { return static_cast<int>(m_devices.size()); }
    void RemoveAllDevices() { m_devices.clear(); }
    int SelectDevice(int index);
    int GetSelectedDevice() const;

    void AddChannel(int number, const CString& name, double frequency, int selected);
    void AddChannel(const G2DataRadioChannelConfig& channel);
    G2DataRadioChannelConfig* GetChannel(int index);
    int GetChannelCount() const { return static_cast<int>(m_channels.size()); }
    void RemoveAllChannels() { m_channels.clear(); }
    // By channel number; 1 when one matched.
    int SelectChannel(int number);
    int GetSelectedChannel() const;
    double GetSelectedChannelFrequency() const;
    // Selection, frequency and name into every channel of that number; 1
    // when one matched.
    int UpdateChannel(const G2DataRadioChannelConfig& channel);

    void AddProtocol(int code, const CString& name, int selected) { protocols.Add(code, name, selected); }
    G2DataRadioProtocolConfig* GetProtocol(int index) { return protocols.GetAt(index); }
    int GetProtocolCount() const { return protocols.GetCount(); }
    void RemoveAllProtocols() { protocols.RemoveAll(); }
    int SelectProtocol(int code) { return protocols.Select(code); }
    int GetSelectedProtocol() const { return protocols.GetSelected(-1); }

    void AddLinkRate(int code, const CString& name, int selected) { linkRates.Add(code, name, selected); }
    G2DataRadioLinkRateConfig* GetLinkRate(int index) { return linkRates.GetAt(index); }
    int GetLinkRateCount() const { return linkRates.GetCount(); }
    void RemoveAllLinkRates() { linkRates.RemoveAll(); }
    int SelectLinkRate(int code) { return linkRates.Select(code); }
    int GetSelectedLinkRate() const { return linkRates.GetSelected(-1); }

    void AddPower(int code, const CString& name, int selected) { powers.Add(code, name, selected); }
    G2DataRadioPowerConfig* GetPower(int index) { return powers.GetAt(index); }
    int GetPowerCount() const { return powers.GetCount(); }
    void RemoveAllPowers() { powers.RemoveAll(); }
    int SelectPower(int code) { return powers.Select(code); }
    int GetSelectedPower() const { return powers.GetSelected(0); }

    void AddBandwidth(int code, const CString& name, int selected) { bandwidths.Add(code, name, selected); }
    G2DataRadioBandwidthConfig* GetBandwidth(int index) { return bandwidths.GetAt(index); }
    int GetBandwidthCount() const { return bandwidths.GetCount(); }
    void RemoveAllBandwidths() { bandwidths.RemoveAll(); }
    int SelectBandwidth(int code) { return bandwidths.Select(code); }
    int GetSelectedBandwidth() const { return bandwidths.GetSelected(0); }

    CString title = L"Radio Setup";
    int tuningKind = 0;  // 1 by frequency, 2 by channel
    // The two identification pairs: "Model" and the model name, "Firmware"
    // (or "Version") and the firmware text.
    CString modelLabel;
    CString model;
    CString firmwareLabel;
    CString firmware;
    double frequency = 0.0;  // hertz
    int scrambling = 0;
    int squelch = 0;
    int repeater = 0;
    int keptValue = 0;  // not reset by Clear
    int valueAA = 0;    // the binary radios' settings read with 0x2A and 0x59
    int flagD9 = 0;
    int powerSetting = 0;
    G2DataRadioChoiceList protocols;
    G2DataRadioChoiceList linkRates;
    G2DataRadioChoiceList powers;
    G2DataRadioChoiceList bandwidths;
    int fec = 0;
    int fecKnown = 0;
    int antenna = 0;
    int antennaKnown = 0;

private:
    std::vector<G2DataRadioDeviceConfig> m_devices;
    std::vector<G2DataRadioChannelConfig> m_channels;
};

// The cellular modems the receiver offers.
class G2DataMobileConfig {
public:
    void AddDevice(const G2DataMobileDeviceConfig& device);
    G2DataMobileDeviceConfig* GetDevice(int index);
    int GetCount() const { return static_cast<int>(m_devices.size()); }
    int SelectDevice(int index);
    int GetSelectedDevice() const;

private:
    std::vector<G2DataMobileDeviceConfig> m_devices;
};
