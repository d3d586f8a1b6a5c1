// What the GNSS status, reference and logging dialogs show, computed apart
// from their windows: the sky plot's geometry and colours, the satellite
// list's cells, the rows of the link, position and receiver information
// grids, the NMEA output choices, the log-name rules and the running mean of
// the reference position. The dialogs paint and fill what these return.
#pragma once

#include <functional>
#include <vector>

#include "app/gnss/G2Data.h"
#include "core/CString.h"
#include "core/wintypes.h"
#include "draw/wingdi.h"
#include "framework/winuser.h"

struct structModelG2;

namespace gnssui {

// --- Sky plot ---

// Centre and outer radius (pixels) of the polar plot in a W x H picture.
struct SkyPlotLayout {
    int cx = 0, cy = 0, radius = 0;
};
SkyPlotLayout SkyPlotLayoutFor(int width, int height);
// Radius (pixels) of the ring at elevation degrees: 90 the centre, 0 the
// outer ring; the product is formed in integers and truncated after 1/90.
int SkyPlotRingRadius(int elevation, int radius);
// Where a satellite at azimuth and elevation (whole degrees) is drawn:
// north up, east right, azimuth clockwise.
POINT SkyPlotPoint(const SkyPlotLayout& layout, int azimuth, int elevation);
// Pen and fill of a satellite-system code; black for codes without a
// colour of their own.
COLORREF SystemColour(int system);
// Half-size (pixels) of a satellite symbol for a text of height h.
int SkyPlotSymbolSize(int textHeight);
// The legend's systems of a supported mask, bottom-up.
std::vector<int> SkyPlotLegend(int supportedMask);

// --- Satellite list ---

// Header of each signal column of a signal mask, in bit order: 0 stands for
// the literal "SNR", any other value is a string number.
std::vector<UINT> SignalColumnHeaders(int signalMask);
// Texts of one satellite's row: number, system, azimuth, elevation, then one
// signal column per set bit of the mask (empty for a value of exactly 0).
std::vector<CString> SatelliteRowTexts(const G2DataSatellite& satellite, int signalMask);

// --- Two-column information grids ---

// One grid row: a label (a string number, or the text when the number is 0)
// and its value. A title row has no value and is painted as a header.
struct InfoRow {
    UINT labelId = 0;
    CString label;
    CString value;
    int title = 0;
    int red = 0;         // value in red
    int lineBelow = 0;   // black line under the row
    int substitute = 0;  // an empty value shows string 26745
};

// How the rows write angles and distances (the dialogs pass the survey
// utility's formatters; each gets metres or decimal degrees).
struct ValueFormat {
    std::function<CString(double)> latitude;
    std::function<CString(double)> longitude;
    std::function<CString(double)> distance;
    // A date (framework days) as text, empty when not after 1980-01-06.
    std::function<CString(double)> date;
    ValueFormat();
};

// The correction-link rows of a link-info mask (status modes other than 32,
// 512 and 2048; mode 16 hides the reference position). casterAge: seconds
// since the caster or server last sent corrections, beside the receiver's
// own age; -1 while an internet link runs and none came yet, kNoCasterLink
// (the default) without one, and then no such row. reconnects: the times
// the link connected again after its corrections stopped (a row beside the
// caster's age while a link runs).
constexpr double kNoCasterLink = -2.0;
std::vector<InfoRow> LinkInfoRows(int mask, int mode, const G2Data& data, const ValueFormat& format,
                                  double casterAge = kNoCasterLink, int reconnects = 0);
// The L-band service rows of status modes 32 and 512; brand is the model
// code with its lower 16 bits cleared, lbandServices the profile's service
// selection word.
std::vector<InfoRow> LBandInfoRows(int mode, UINT brand, int lbandServices, const G2Data& data,
                                   const ValueFormat& format);

// The Zephlar service rows of status mode 2048 (receivers that report the
// service's licence): serial number, beam, tracking, licence and quick start.
std::vector<InfoRow> ZephlarInfoRows(const G2Data& data, const ValueFormat& format);

// The receiver-information rows: the model row, then one row per non-empty
// label in the order information, battery, further labels.
std::vector<InfoRow> ReceiverInfoRows(const structModelG2& model, const G2DataHardware& hardware);

// The position rows of the datum information grid. grid is what the
// conversion gave (result 4: an error) in job units after the localisation;
// fieldNames and fieldValues are the three coordinate fields in the
// project's order.
struct DatumInput {
    const G2Data* data = nullptr;
    UINT modelCode = 0;
    double antennaHeight = 0.0;  // metres, as measured
    int gridResult = 1;
    CString fieldNames[3];
    CString fieldValues[3];
    CString coordSystem;  // key, or string 26693 under a localisation
    CString geoid;
    CString solutionText;
};
std::vector<InfoRow> DatumInfoRows(const DatumInput& in, const ValueFormat& format);
// 1 when the baseline length is shown for this solution type and model.
int ShowsBaseline(UINT solutionType, UINT modelCode);

// --- NMEA output ---

struct Choice {
    CString text;
    int data = 0;
};
// The sentence rows a model offers, in the order the dialog lists them:
// (name, index into the nine rates ZDA, GGA, GSA, GSV, VTG, GLL, GNS, RMC,
// GST).
std::vector<std::pair<CString, int>> NmeaSentenceRows(UINT sentenceBits);
std::vector<Choice> NmeaBaudChoices(UINT baudBits);
// The rate entries after the "off" entry.
std::vector<Choice> NmeaRateChoices(UINT rateBits);

// --- Raw-data logging ---

struct LogRate {
    int code;
    UINT textId;
};
// The rate codes of a model's rate set with their list texts.
std::vector<LogRate> LogRates(UINT rateBits);
// The name rules without the receiver: 0 when the name may be used, else
// the message's string number (26805 empty, 26823 too long, 26826 a bad
// character, whose index goes to badIndex). limit 0 or less: no rules.
// The profile keeps at most 79 bytes of a name, so no limit exceeds that.
UINT CheckLogName(const CString& name, int limit, int& badIndex);
// 1 when an existing file name (cut at its first '.') is the typed name,
// letter case ignored.
int SameLogName(const CString& fileName, const CString& typed);

// --- Reference position averaging ---

class ReferenceAverage {
public:
    void Reset(DWORD startTick);
    // Adds an accepted epoch (degrees, metres).
    void Add(double latitude, double longitude, double height);
    int Count() const { return m_count; }
    double MeanLatitude() const { return m_mean[0]; }
    double MeanLongitude() const { return m_mean[1]; }
    double MeanHeight() const { return m_mean[2]; }
    // Whole seconds since the start, in minutes.
    double ElapsedMinutes(DWORD nowTick) const;

private:
    int m_count = 0;
    double m_sum[3] = {};
    double m_mean[3] = {};
    DWORD m_start = 0;
};

// Earth-centred X, Y, Z (metres) of a WGS84 position (degrees, metres), in
// closed form; the stand-in when the conversion service cannot give them.
void Wgs84ToCartesian(double latitude, double longitude, double height, double xyz[3]);

// --- GNSS occupation ---

// An occupation's time shown: "%.1f sec" below a minute, else "%.0f min".
CString ElapsedText(double seconds);
// How long an occupation lasted: the epochs taken into it, each standing for
// one interval of the receiver's rate, the shortest gap between two taken
// epochs in a row. Five epochs a second apart are 5 seconds; a gap where
// nothing was taken (the receiver pulled, epochs refused) counts as one
// interval, not as its length. 0 before two epochs in order.
class OccupationClock {
public:
    // A taken epoch at its framework date (days).
    void Add(double date);
    double Seconds() const;
    int Epochs() const { return m_epochs; }

private:
    int m_epochs = 0;
    double m_last = 0.0;
    double m_interval = 0.0;  // seconds; 0 not known yet
};
// The raw offset of a horizontal and vertical distance: zenith angle
// (degrees, 90 - atan(v / h)) and slope distance.
struct OffsetObservation {
    double zenith = 90.0;
    double slope = 0.0;
};
OffsetObservation OffsetFromDistances(double horizontal, double vertical);
// The solution type shown for an epoch: a fixed or differential solution
// with corrections older than the limit is shown as code differential (16).
UINT DisplayedSolution(UINT type, double correctionAge, double maxAge, int requiredSolution);

}  // namespace gnssui
