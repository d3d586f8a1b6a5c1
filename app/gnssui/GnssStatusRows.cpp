/*
 * Turns receiver data into the texts, colours and pixel positions that the dialogs show, without
 * touching a window. The row builders assemble InfoRow lists through the small helpers at the top
 * and take angle, distance and date texts from the ValueFormat passed in. Masks, a mode or the
 * model decide which rows exist, so a row's index depends on those arguments, except in
 * DatumInfoRows, which fills 17 fixed places. ReferenceAverage and OccupationClock are the parts
 * that keep state between calls; they are fed one epoch at a time.
 */
#include "app/gnssui/GnssStatusRows.h"

#include <cmath>

#include "app/gnss/G2Model.h"
#include "app/gnssui/GnssUiSupport.h"

namespace gnssui {

namespace {

constexpr UINT kNoValue = 26745;

CString Fmt(const wchar_t* format, double value)
{
    CString s;
    s.Format(format, value);
    return s;
}

// Format takes variable arguments and converts nothing, so %d must receive an int and %f a double.
// The two overloads pass each type through unchanged; the format string has to match the overload
// chosen.
CString Fmt(const wchar_t* format, int value)
{
    CString s;
    s.Format(format, value);
    return s;
}

CString PlainDistance(double metres) { return Fmt(L"%.3f", metres); }

InfoRow Title(UINT id, const CString& text = CString())
{
    InfoRow r;
    r.labelId = id;
    r.label = text;
    r.title = 1;
    return r;
}

// The substitute flag only travels with the row. An empty value stays empty here, and SetInfoValue
// puts the string in when it is given the same flag.
InfoRow Row(UINT id, const CString& value, int substitute = 0)
{
    InfoRow r;
    r.labelId = id;
    r.value = value;
    r.substitute = substitute;
    return r;
}

InfoRow Labelled(const CString& label, const CString& value)
{
    InfoRow r;
    r.label = label;
    r.value = value;
    return r;
}

}  // namespace

// Gives each function a working default, since calling an empty std::function throws. A dialog can
// replace only those it formats differently.
ValueFormat::ValueFormat()
    : latitude([](double v) { return Fmt(L"%.8f", v); }),
      longitude([](double v) { return Fmt(L"%.8f", v); }),
      distance(PlainDistance),
      date([](double d) { return FormatFrameworkDate(d); })
{
}

// --- Sky plot ---

SkyPlotLayout SkyPlotLayoutFor(int width, int height)
{
    SkyPlotLayout l;
    l.cx = width / 2;
    l.cy = height / 2;
    // The shorter side decides, so the circle fits either way. A 300 x 200 picture gets its centre
    // at 150, 100 and a radius of 80, which leaves 20 pixels above and below the outer ring.
    l.radius = height < width ? static_cast<int>(0.4 * height) : static_cast<int>(0.4 * width);
    return l;
}

int SkyPlotRingRadius(int elevation, int radius)
{
    // With radius 80, elevation 30 gives 60 * 80 = 4800, and 4800 / 90 = 53.3 is cut to 53.
    const int product = (90 - elevation) * radius;
    return static_cast<int>(product * (1.0 / 90.0));
}

POINT SkyPlotPoint(const SkyPlotLayout& layout, int azimuth, int elevation)
{
    const int r = SkyPlotRingRadius(elevation, layout.radius);
    const double a = azimuth * M_PI / 180.0;
    POINT p;
    // Azimuth runs clockwise from north, so sine drives x and cosine drives y; the minus is there
    // because pixel rows grow downwards. Around a centre of 150, 100 with radius 80, azimuth 90
    // and elevation 30 land at 203, 100.
    p.x = layout.cx + static_cast<int>(r * std::sin(a));
    p.y = layout.cy + static_cast<int>(-r * std::cos(a));
    return p;
}

COLORREF SystemColour(int system)
{
    switch (system) {
    case 2:
        return RGB(0, 170, 0);
    case 4:
        return RGB(255, 128, 0);
    case 8:
        return RGB(0, 128, 255);
    case 16:
        return RGB(255, 0, 0);
    default:
        return RGB(0, 0, 0);
    }
}

int SkyPlotSymbolSize(int textHeight)
{
    // A text height of 24 gives 7; a height of 10 would give 3 and is raised to 4, so the symbol
    // stays visible with small fonts.
    const int s = static_cast<int>(0.3 * textHeight);
    return s < 4 ? 4 : s;
}

std::vector<int> SkyPlotLegend(int supportedMask)
{
    std::vector<int> out;
    // The order of this list, not that of the bits, is the legend's order: mask 38 returns 32, 4,
    // 2. A system missing from the list gets no legend entry even when its bit is set.
    for (int system : {32, 4, 8, 16, 2})
        if (supportedMask & system)
            out.push_back(system);
    return out;
}

// --- Satellite list ---

std::vector<UINT> SignalColumnHeaders(int signalMask)
{
    std::vector<UINT> out;
    const UINT ids[6] = {27008, 27009, 27010, 27011, 27012, 27013};
    // The literal header (0) is used only when bit 0 is the whole mask: mask 1 returns 0, mask 3
    // returns 27008 and 27009. SatelliteRowTexts walks the same six bits in the same order, which
    // keeps each header above its values.
    for (int bit = 0; bit < 6; ++bit)
        if (signalMask & (1 << bit))
            out.push_back(bit == 0 && signalMask == 1 ? 0 : ids[bit]);
    return out;
}

// The first four cells are always there, so signal cells start at index 4. Mask 5 gives six cells,
// the last two from snr[0] and snr[2]. Unknown values become empty cells and are not left out, as
// that would shift the later columns.
std::vector<CString> SatelliteRowTexts(const G2DataSatellite& s, int signalMask)
{
    std::vector<CString> out;
    out.push_back(Fmt(L"%d", s.id));
    out.push_back(G2DataHardware::GetConstellationName(s.system));
    // A satellite whose place the receiver does not know has none to show.
    out.push_back(s.HasPosition() ? Fmt(L"%d\u00B0", s.azimuth) : CString());
    out.push_back(s.HasPosition() ? Fmt(L"%d\u00B0", s.elevation) : CString());
    for (int bit = 0; bit < 6; ++bit)
        if (signalMask & (1 << bit))
            out.push_back(s.snr[bit] == 0.0 ? CString() : Fmt(L"%.1lf", s.snr[bit]));
    return out;
}

// --- Link information ---

constexpr UINT kReconnectsRow = 31156;

// The mask falls into three groups, each under a title row when one of its bits is set: 0x1F for
// the corrections, 0xE0 for the reference station, 0x1FF00 for the radio. The number of rows
// changes with mask, mode and the presence of a caster link, so rows built for one combination do
// not line up with values from another.
std::vector<InfoRow> LinkInfoRows(int mask, int mode, const G2Data& data, const ValueFormat& format,
                                  double casterAge, int reconnects)
{
    std::vector<InfoRow> rows;
    const G2DataCorrection& c = data.correction;
    const G2DataRadio& radio = data.radio;
    if (mask & 0x1F)
        rows.push_back(Title(26734));
    if (mask & 0x1)
        rows.push_back(Row(26735, c.format, 1));
    // A count of 0 is treated as not known and shows the substitute text, as does a link quality
    // of 0 further down.
    if (mask & 0x2)
        rows.push_back(Row(26736, c.messages == 0 ? CString() : Fmt(L"%d", c.messages), 1));
    if (mask & 0x4) {
        CString age;
        // An age of exactly -1 means none is known; the text then stays empty and the row shows
        // the substitute.
        if (c.age != -1.0)
            age.Format(CString(CLoadText(26747)), c.age);
        rows.push_back(Row(26737, age, 1));
        // How long ago the caster itself sent anything: a caster gone quiet
        // shows here while the receiver's own age may still read fresh.
        if (casterAge != kNoCasterLink) {
            // At -1 the text stays empty but both rows are still added, so the row count does not
            // change when the first corrections arrive and the age turns from -1 to, say, 3.
            CString caster;
            if (casterAge >= 0.0)
                caster.Format(CString(CLoadText(26747)), casterAge);
            rows.push_back(Row(26748, caster, 1));
            rows.push_back(Row(kReconnectsRow, Fmt(L"%d", reconnects), 1));
        }
    }
    if (mask & 0x8)
        rows.push_back(Row(26738, c.linkQuality == 0 ? CString() : Fmt(L"%d%%", c.linkQuality), 1));
    if (mask & 0x10)
        rows.push_back(Row(26739, c.solutionModeText));
    if (mask & 0xE0)
        rows.push_back(Title(26740));
    if (mask & 0x20)
        rows.push_back(Row(26741, c.referenceStation, 1));
    if ((mask & 0x40) && mode != 16) {
        const G2DataPosGeod& p = c.referencePosition;
        // All three values must be exactly 0 to count as no position. A station on the equator
        // with a longitude or height other than 0 is still shown, its latitude as 0.
        const bool none = p.latitude == 0.0 && p.longitude == 0.0 && p.height == 0.0;
        rows.push_back(Row(26742, none ? CString() : format.latitude(p.latitude), 1));
        rows.push_back(Row(26743, none ? CString() : format.longitude(p.longitude), 1));
        rows.push_back(Row(26744, none ? CString() : format.distance(p.height), 1));
    }
    if (mask & 0x80)
        rows.push_back(Row(26710, c.sourceText, 1));
    if (mask & 0x1FF00)
        rows.push_back(Title(0, L"Radio"));
    if (mask & 0x100)
        rows.push_back(Labelled(radio.firstLabel, radio.firstValue));
    if (mask & 0x200)
        rows.push_back(Labelled(radio.secondLabel, radio.secondValue));
    // The frequency is held in Hz: 438125000 shows as 438.12500 MHz. The channel spacing below is
    // scaled likewise, 12500 giving 12.50 kHz.
    if (mask & 0x400)
        rows.push_back(Row(26733, Fmt(L"%.5f MHz", radio.frequency * 1e-6)));
    if (mask & 0x800)
        rows.push_back(Row(26746, Fmt(L"%.2f kHz", radio.channelSpacing * 0.001)));
    // Bit 0x2000 is tested before 0x1000 because the order of these tests is the order on the
    // screen.
    if (mask & 0x2000)
        rows.push_back(Row(26749, Fmt(L"%.0f dBm", radio.signalLevel)));
    if (mask & 0x1000)
        rows.push_back(Row(26750, Fmt(L"%.0f dBm", radio.secondLevel)));
    if (mask & 0x4000)
        rows.push_back(Row(26751, Fmt(L"%.0f mW", radio.transmitPower)));
    if (mask & 0x8000)
        rows.push_back(Row(26752, Fmt(L"%d", radio.statusNumber)));
    if (mask & 0x10000)
        rows.push_back(Row(26753, radio.protocol));
    return rows;
}

std::vector<InfoRow> LBandInfoRows(int mode, UINT brand, int lbandServices, const G2Data& data,
                                   const ValueFormat& format)
{
    const G2DataLBand& l = data.lband;
    // These are comparisons of the whole value, so the lower 16 bits of brand must already be
    // cleared; otherwise no group matches and the general rows appear.
    const bool groupW = brand == 0x10000 || brand == 0x800000;
    const bool groupH = brand == 0x40000;
    std::vector<InfoRow> rows;
    auto fromString = [](UINT id, double value) {
        CString s;
        s.Format(CString(CLoadText(id)), value);
        return s;
    };
    // The cast drops the fraction, so a frequency below 1 Hz counts as 0 and shows "Auto".
    CString frequency = static_cast<long long>(l.frequency) != 0 ? fromString(26778, l.frequency * 1e-6)
                                                                  : CString(L"Auto");
    rows.push_back(Row(26756, frequency));
    rows.push_back(Row(26757, fromString(26779, l.secondFrequency * 1e-6)));
    {
        CString rate;
        rate.Format(CString(CLoadText(26780)), l.dataRate);
        rows.push_back(Row(26758, rate));
    }
    // Both groups get a signal row in the same place, but label and number format differ, so the
    // two choices must be changed together.
    rows.push_back(Row(groupW ? 26759 : 26755, groupW ? fromString(26781, l.signal) : Fmt(L"%.0f", l.signal), 1));
    rows.push_back(Row(26761, l.lockText, 1));
    if (groupW)
        rows.push_back(Row(26760, fromString(26782, l.thirdValue)));
    rows.push_back(Row(26762, l.service, 1));
    if (mode == 32) {
        // The subscription part: serial number, identifier or kind, dates.
        rows.push_back(Row(26764, l.identifierTexts[0]));
        if (groupH) {
            rows.push_back(Row(35539, l.identifierTexts[1], 1));
            rows.push_back(Row(35584, l.identifierTexts[2], 1));
            rows.push_back(Row(35579, format.date(l.firstServiceDate), 1));
            rows.push_back(Row(35583, format.date(l.secondDate)));
        } else {
            rows.push_back(Row(26765, l.identifierTexts[2], 1));
            rows.push_back(Row(26766, format.date(l.firstServiceDate)));
        }
        if ((lbandServices & 4) && !groupH)
            for (UINT id : {26767u, 26768u, 26769u, 26770u, 26771u})
                rows.push_back(Row(id, CString()));
        if (lbandServices & 4) {
            // All twelve entries get a row, an entry of 0 with an empty value, so the rows after
            // them keep their places. The label is formatted with i + 1: entry 0 is number 1.
            for (int i = 0; i < 12; ++i) {
                InfoRow r;
                r.label.Format(CString(CLoadText(26772)), i + 1);
                r.value = l.tables[0][i] == 0 ? CString() : Fmt(L"%d", l.tables[0][i]);
                rows.push_back(r);
            }
        }
        if (groupH) {
            rows.push_back(Row(35585, l.statusTexts[0]));
            rows.push_back(Row(35586, l.statusTexts[1]));
            rows.push_back(Row(35587, l.text));
        } else {
            rows.push_back(Row(26773, l.text));
            // The labels are consecutive string numbers, 26774 to 26776, matched to values[0] to
            // values[2].
            for (int i = 0; i < 3; ++i)
                rows.push_back(Row(26774 + i, Fmt(L"%d", l.values[i])));
        }
    } else if (mode == 512) {
        rows.push_back(Row(35570, l.statusTexts[0], 1));
        rows.push_back(Row(35583, format.date(l.secondDate), 1));
    }
    if (brand == 0x10000) {
        rows.push_back(Row(26763, fromString(26782, l.errorRate)));
        static const wchar_t* const seeds[4] = {L"Not seeded", L"Manual", L"DGPS", L"RTK Fixed"};
        // The range test guards the index into the four texts; a state outside 0 to 3 gives an
        // empty value, without the substitute string.
        rows.push_back(Row(26754, l.seedState >= 0 && l.seedState < 4 ? CString(seeds[l.seedState]) : CString()));
    }
    return rows;
}

std::vector<InfoRow> ZephlarInfoRows(const G2Data& data, const ValueFormat& format)
{
    const G2DataLBand& l = data.lband;
    // The auto parameter keeps an int an int and a double a double on the way into Format. With a
    // double parameter the serial number would reach an integer format as the wrong type.
    auto fromString = [](UINT id, auto value) {
        CString s;
        s.Format(CString(CLoadText(id)), value);
        return s;
    };
    // The service's licence dates count from 1999-01-01; that day and any
    // earlier one mean no licence date.
    constexpr double kDay1999 = 36161.0;
    auto licenceDate = [&](double day) { return day > kDay1999 ? format.date(day) : CString(); };
    const int serial = l.values[0];
    CString licensed;
    // While the subscription kind is empty the flag says nothing yet, so the text stays empty and
    // the row shows the substitute, not one of the two licence states.
    if (!l.subscriptionKind.IsEmpty())
        licensed = CString(CLoadText(l.flag != 0 ? 35552 : 35553));
    CString quickStart;
    // The second number decides for both: when it is 0 the row shows the substitute, whatever the
    // first one holds.
    if (l.moreReals[1] != 0.0) {
        quickStart.Format(CString(CLoadText(35556)), l.moreReals[0], l.moreReals[1]);
    }
    std::vector<InfoRow> rows;
    rows.push_back(Row(25569, serial != 0 ? fromString(35549, serial) : CString(), 1));
    rows.push_back(Row(26762, l.text, 1));
    rows.push_back(Row(35537, fromString(35550, l.reals[0])));
    rows.push_back(Row(35538, fromString(35550, l.reals[1])));
    rows.push_back(Row(26755, fromString(35551, l.signal)));
    rows.push_back(Row(35540, l.lockText, 1));
    rows.push_back(Row(35541, l.statusTexts[0], 1));
    rows.push_back(Row(35542, l.accuracyText, 1));
    rows.push_back(Row(35543, l.subscriptionKind, 1));
    rows.push_back(Row(35544, licensed, 1));
    rows.push_back(Row(35572, l.regionText, 1));
    rows.push_back(Row(35545, l.netsText, 1));
    rows.push_back(Row(35579, licenceDate(l.subscriptionDates[0]), 1));
    rows.push_back(Row(35546, licenceDate(l.subscriptionDates[1]), 1));
    rows.push_back(Row(35547, l.identifierTexts[1], 1));
    rows.push_back(Row(35548, quickStart, 1));
    return rows;
}

// --- Receiver and position information ---

std::vector<InfoRow> ReceiverInfoRows(const structModelG2& model, const G2DataHardware& hardware)
{
    std::vector<InfoRow> rows;
    rows.push_back(Row(26708, CString(model.name)));
    // Label and text are paired by index, and an empty label is skipped without closing the gap:
    // labels A, empty, C give rows with texts[0] and texts[2]. Each text array therefore needs at
    // least count entries.
    auto group = [&](const wchar_t (*labels)[50], int count, const CString* texts) {
        for (int i = 0; i < count; ++i)
            if (labels[i][0] != 0)
                rows.push_back(Labelled(CString(labels[i]), texts[i]));
    };
    group(model.infoLabels, 10, hardware.infoTexts);
    group(model.batteryLabels, 3, hardware.powerTexts);
    group(model.moreInfoLabels, 15, hardware.extraTexts);
    return rows;
}

// Types 2048 and 0x8000 qualify with any model, the others only with the exact model codes listed.
// Note that 0x2000002 and 0x20000002 are different codes: type 32 returns 1 with the first and 0
// with the second.
int ShowsBaseline(UINT type, UINT model)
{
    if (type == 2048 || type == 0x8000)
        return 1;
    if ((model == 0x20000001 || model == 0x20000002) && (type == 4096 || type == 0x4000))
        return 1;
    if ((model == 0x2000002 || model == 0x80010001 || model == 0x80020001) && type == 32)
        return 1;
    return 0;
}

std::vector<InfoRow> DatumInfoRows(const DatumInput& in, const ValueFormat& format)
{
    // All 17 rows exist whatever the data holds, so each index keeps its meaning from one epoch to
    // the next. Rows 5 to 7 have label number 0 because their names come from fieldNames.
    std::vector<InfoRow> rows(17);
    const UINT labels[17] = {26679, 26680, 26681, 26694, 26695, 0, 0, 0, 26682, 26683,
                             26684, 26685, 26686, 26687, 26688, 26689, 26690};
    for (int i = 0; i < 17; ++i)
        rows[i].labelId = labels[i];
    for (int i = 0; i < 3; ++i)
        rows[5 + i].label = in.fieldNames[i];
    // The lines close the blocks of rows 0 to 4, 5 to 9 and 10 to 14; date and time follow.
    rows[4].lineBelow = rows[9].lineBelow = rows[14].lineBelow = 1;
    // The caller must have set in.data, which starts out null.
    const G2Data& d = *in.data;
    const G2DataPosGeod& p = d.position.position;
    const UINT type = d.position.solutionType;
    if (type == 2) {
        // Solution type 2 puts a red message in the rows that depend on a position. Rows 8, 9, 15
        // and 16 are left out because the code after this branch fills them for any type.
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14}) {
            rows[i].value = CLoadText(26692);
            rows[i].red = 1;
        }
    } else {
        rows[0].value = format.latitude(p.latitude);
        rows[1].value = format.longitude(p.longitude);
        rows[2].value = format.distance(p.height);
        rows[3].value = format.distance(in.antennaHeight);
        const double* v = d.position.vector;
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A vector of 3, 4, 0 has length 5 and is shown if ShowsBaseline agrees. A zero vector, or
        // a type and model without a baseline, shows string 26696.
        rows[4].value = length != 0.0 && ShowsBaseline(type, in.modelCode) ? format.distance(length)
                                                                             : CString(CLoadText(26696));
        for (int i = 0; i < 3; ++i) {
            // A failed conversion spoils only the three coordinate rows; latitude, longitude and
            // height above do not depend on it.
            if (in.gridResult == 4) {
                rows[5 + i].value = CLoadText(26691);
                rows[5 + i].red = 1;
            } else {
                rows[5 + i].value = in.fieldValues[i];
            }
        }
        rows[10].value = in.solutionText;
        // What the receiver did not send is shown as nothing.
        const bool precision = d.position.precisionReported != 0;
        rows[11].value = precision ? format.distance(p.HorizontalDeviation()) : CString();
        rows[12].value = precision ? format.distance(p.sdHeight) : CString();
        rows[13].value = d.satellites.pdop > 0.0 ? Fmt(L"%.2f", d.satellites.pdop) : CString();
        rows[14].value = d.satellites.satellitesUsed > 0 ? Fmt(L"%d", d.satellites.satellitesUsed) : CString();
    }
    rows[8].value = in.coordSystem;
    rows[9].value = in.geoid;
    // A time at or before the GPS epoch is not a real epoch time. The single space used then is
    // not empty to SetInfoValue, so no substitute text can take its place.
    if (d.position.time > G2DataStatistics::kGpsEpoch) {
        const DateParts t = SplitFrameworkDate(d.position.time);
        rows[15].value.Format(L"%04d-%02d-%02d", t.year, t.month, t.day);
        rows[16].value.Format(L"%02d:%02d:%02d", t.hour, t.minute, t.second);
    } else {
        rows[15].value = L" ";
        rows[16].value = L" ";
    }
    return rows;
}

// --- NMEA output ---

std::vector<std::pair<CString, int>> NmeaSentenceRows(UINT bits)
{
    // Bits of ZDA, GGA, GSA, GSV, VTG, GLL, GNS, RMC, GST are the rate
    // indices 0 to 8; the dialog lists them by name.
    static const struct {
        const wchar_t* name;
        int index;
    } order[9] = {{L"GGA", 1}, {L"GLL", 5}, {L"GNS", 6}, {L"GSA", 2}, {L"GST", 8},
                  {L"GSV", 3}, {L"RMC", 7}, {L"VTG", 4}, {L"ZDA", 0}};
    // The second member is the rate index, not the position in the list: bits 0x81 return RMC with
    // 7, then ZDA with 0.
    std::vector<std::pair<CString, int>> out;
    for (const auto& s : order)
        if (bits & (1u << s.index))
            out.emplace_back(s.name, s.index);
    return out;
}

std::vector<Choice> NmeaBaudChoices(UINT bits)
{
    // The table is in order of speed, and the codes do not rise with it: 57600 is 0x40000 and
    // 115200 is 0x20000. Bits 0x60000 return 57600 first.
    static const Choice table[8] = {{L"1200", 0x40},    {L"2400", 0x100},   {L"4800", 0x200},
                                    {L"9600", 0x800},   {L"19200", 0x2000}, {L"38400", 0x4000},
                                    {L"57600", 0x40000}, {L"115200", 0x20000}};
    std::vector<Choice> out;
    for (const Choice& c : table)
        if (bits & static_cast<UINT>(c.data))
            out.push_back(c);
    return out;
}

std::vector<Choice> NmeaRateChoices(UINT bits)
{
    // Sorted by interval, not by bit: 3 sec (0x800) stands between 2 sec (32) and 5 sec (64). Bits
    // 0x860 return exactly these three in that order, so a new rate belongs at its place in time.
    static const Choice table[27] = {
        {L"20 Hz", 1},        {L"10 Hz", 2},         {L"5 Hz", 4},          {L"2 Hz", 8},
        {L"1 sec", 16},       {L"2 sec", 32},        {L"3 sec", 0x800},     {L"4 sec", 0x1000},
        {L"5 sec", 64},       {L"6 sec", 0x2000},    {L"10 sec", 128},      {L"12 sec", 0x4000},
        {L"15 sec", 256},     {L"20 sec", 0x8000},   {L"30 sec", 512},      {L"1 min", 1024},
        {L"2 min", 0x10000},  {L"3 min", 0x20000},   {L"4 min", 0x40000},   {L"5 min", 0x80000},
        {L"6 min", 0x100000}, {L"10 min", 0x200000}, {L"12 min", 0x400000}, {L"15 min", 0x800000},
        {L"20 min", 0x1000000}, {L"30 min", 0x2000000}, {L"1 hour", 0x4000000}};
    std::vector<Choice> out;
    for (const Choice& c : table)
        if (bits & static_cast<UINT>(c.data))
            out.push_back(c);
    return out;
}

// --- Raw-data logging ---

std::vector<LogRate> LogRates(UINT bits)
{
    std::vector<LogRate> out;
    // The code is the bit itself and the text number follows its position: bits 5 give code 1 with
    // text 26810 and code 4 with text 26812. Bits above 10 are ignored.
    for (int i = 0; i <= 10; ++i)
        if (bits & (1u << i))
            out.push_back({1 << i, static_cast<UINT>(26810 + i)});
    return out;
}

UINT CheckLogName(const CString& name, int limit, int& badIndex)
{
    // Reset first, so badIndex is -1 for each result except 26826.
    badIndex = -1;
    // This test stands before the one for an empty name, so without a limit even an empty name
    // passes.
    if (limit <= 0)
        return 0;
    if (name.IsEmpty())
        return 26805;
    // Neither a model's limit nor the profile's 79-byte field may be passed.
    if (name.GetLength() > limit || name.GetLength() > 79)
        return 26823;
    for (int i = 0; i < name.GetLength(); ++i) {
        // Plain ASCII ranges refuse accented letters, blanks and dots: "A.1" returns 26826 with
        // index 1. Each accepted character takes one byte, which makes the character count tested
        // above equal to the bytes stored.
        const wchar_t c = name[i];
        const bool ok = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                        c == L'-' || c == L'_';
        if (!ok) {
            badIndex = i;
            return 26826;
        }
    }
    return 0;
}

int SameLogName(const CString& fileName, const CString& typed)
{
    CString base = fileName;
    // Only the file name is cut: "Site1.a.b" matches a typed "SITE1", while a typed name with a
    // dot in it matches no file.
    const int dot = base.Find(L'.');
    if (dot >= 0)
        base = base.Left(dot);
    return base.CompareNoCase(typed) == 0 ? 1 : 0;
}

// --- Reference position averaging ---

void ReferenceAverage::Reset(DWORD startTick)
{
    *this = ReferenceAverage();
    // Must follow the assignment, which clears the start tick along with the count, sums and
    // means.
    m_start = startTick;
}

void ReferenceAverage::Add(double latitude, double longitude, double height)
{
    // The count is raised first, so the first epoch divides by 1 and not by 0. Each mean is formed
    // anew from its full sum: heights 10 and 20 give 10, then 15.
    ++m_count;
    m_sum[0] += latitude;
    m_sum[1] += longitude;
    m_sum[2] += height;
    for (int i = 0; i < 3; ++i)
        m_mean[i] = (1.0 / m_count) * m_sum[i];
}

double ReferenceAverage::ElapsedMinutes(DWORD nowTick) const
{
    // Unsigned subtraction stays right when the tick counter wraps once: from 0xFFFFFF00 to 0x300
    // is 1024 ms, 1 second. The division drops the rest, so 90500 ms count as 90 seconds, or 1.5
    // minutes.
    const DWORD seconds = (nowTick - m_start) / 1000;
    return seconds * (1.0 / 60.0);
}

void Wgs84ToCartesian(double latitude, double longitude, double height, double xyz[3])
{
    constexpr double a = 6378137.0;
    constexpr double f = 1.0 / 298.257223563;
    constexpr double e2 = f * (2.0 - f);
    const double phi = latitude * M_PI / 180.0, lambda = longitude * M_PI / 180.0;
    // The radius of curvature across the meridian, equal to a at the equator. Latitude 0,
    // longitude 0 and height 100 give X = 6378237 and Y = Z = 0. Z uses n * (1 - e2) because the
    // ellipsoid is flattened towards the poles.
    const double n = a / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
    xyz[0] = (n + height) * std::cos(phi) * std::cos(lambda);
    xyz[1] = (n + height) * std::cos(phi) * std::sin(lambda);
    xyz[2] = (n * (1.0 - e2) + height) * std::sin(phi);
}

// --- GNSS occupation ---

CString ElapsedText(double seconds)
{
    // Tenths below a minute: an occupation at 10 Hz lasts fractions of one.
    return seconds < 59.95 ? Fmt(L"%.1f sec", seconds) : Fmt(L"%.0f min", seconds / 60.0);
}

void OccupationClock::Add(double date)
{
    // Dates resolve to about 1e-5 s: a gap below a millisecond is the same
    // epoch's date again.
    const double gap = (date - m_last) * 86400.0;
    // The first epoch has no predecessor, and an m_interval of 0 lets the first usable gap in. The
    // threshold also drops negative gaps from dates that run backwards. Such epochs are still
    // counted and become the new m_last.
    if (m_epochs > 0 && gap > 1e-3 && (m_interval == 0.0 || gap < m_interval))
        m_interval = gap;
    ++m_epochs;
    m_last = date;
}

// Epochs at 0, 1, 2, 10 and 11 seconds give an interval of 1 and a result of 5, not 11. If no gap
// was usable the interval is still 0, and so is the result.
double OccupationClock::Seconds() const { return m_epochs >= 2 ? m_epochs * m_interval : 0.0; }

// The case h = 0 is taken apart to avoid dividing by 0; with v = 0 as well the zenith is 90 and
// the slope 0. Distances of 10 and 10 give a zenith of 45 and a slope of 14.142.
OffsetObservation OffsetFromDistances(double h, double v)
{
    OffsetObservation o;
    // A purely vertical offset points straight up or down.
    o.zenith = h == 0.0 ? (v > 0 ? 0.0 : v < 0 ? 180.0 : 90.0) : 90.0 - std::atan(v / h) * 180.0 / M_PI;
    o.slope = std::sqrt(h * h + v * v);
    return o;
}

UINT DisplayedSolution(UINT type, double age, double maxAge, int required)
{
    // The test looks at the required solution, not at the type received: type 2048 at age 12 with
    // a limit of 10 becomes 16 if 2048 is required, but stays 2048 if 16 is. An age equal to the
    // limit still passes. Type 2 is kept so that DatumInfoRows can still show its message in place
    // of a position.
    if (age > maxAge && type != 2 && (required == 32 || required == 2048 || required == 32768))
        return 16;
    return type;
}

}  // namespace gnssui
