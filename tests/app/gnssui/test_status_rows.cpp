// The sky plot's geometry, the information grids' rows, the NMEA choices,
// the log-name rules and the reference average, computed without windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

#include "app/gnss/G2Model.h"
#include "app/gnssui/GnssStatusRows.h"
#include "app/gnssui/GnssUiSupport.h"

using namespace gnssui;

namespace {

std::vector<UINT> Ids(const std::vector<InfoRow>& rows)
{
    std::vector<UINT> out;
    for (const InfoRow& r : rows)
        out.push_back(r.labelId);
    return out;
}

}  // namespace

TEST(SkyPlotGeometry, SatellitesSitOnTheirRingsAndBearings)
{
    // 200 x 150 picture: the height is the smaller side, R = 60.
    const SkyPlotLayout l = SkyPlotLayoutFor(200, 150);
    EXPECT_EQ(l.cx, 100);
    EXPECT_EQ(l.cy, 75);
    EXPECT_EQ(l.radius, 60);
    EXPECT_EQ(SkyPlotLayoutFor(150, 200).radius, 60);
    struct Case {
        int azimuth, elevation;
        long x, y;
    } cases[] = {
        {0, 90, 100, 75},    // zenith: the centre
        {0, 0, 100, 15},     // north on the horizon: straight up
        {90, 0, 160, 75},    // east: right
        {180, 0, 100, 135},  // south: down
        {270, 0, 40, 75},    // west: left
        {90, 45, 130, 75},   // half way in
        {45, 30, 128, 47},   // r = 40: 28.28 truncated both ways
    };
    for (const Case& c : cases) {
        const POINT p = SkyPlotPoint(l, c.azimuth, c.elevation);
        EXPECT_EQ(p.x, c.x) << c.azimuth << "/" << c.elevation;
        EXPECT_EQ(p.y, c.y) << c.azimuth << "/" << c.elevation;
    }
    // The mask ring: (90 - m) * R formed in integers, truncated after /90.
    EXPECT_EQ(SkyPlotRingRadius(10, 60), 53);
    EXPECT_EQ(SkyPlotRingRadius(15, 61), 50);
    EXPECT_EQ(SkyPlotSymbolSize(10), 4);
    EXPECT_EQ(SkyPlotSymbolSize(20), 6);
}

TEST(SkyPlotGeometry, ColoursAndLegend)
{
    EXPECT_EQ(SystemColour(2), RGB(0, 170, 0));
    EXPECT_EQ(SystemColour(4), RGB(255, 128, 0));
    EXPECT_EQ(SystemColour(8), RGB(0, 128, 255));
    EXPECT_EQ(SystemColour(16), RGB(255, 0, 0));
    for (int other : {1, 32, 64})
        EXPECT_EQ(SystemColour(other), RGB(0, 0, 0)) << other;
    // Bottom-up: SBAS at the bottom, GPS at the top; absent systems leave no gap.
    EXPECT_EQ(SkyPlotLegend(62), (std::vector<int>{32, 4, 8, 16, 2}));
    EXPECT_EQ(SkyPlotLegend(6), (std::vector<int>{4, 2}));
}

TEST(SatelliteList, SignalColumnsAndCells)
{
    EXPECT_EQ(SignalColumnHeaders(1), (std::vector<UINT>{0}));
    EXPECT_EQ(SignalColumnHeaders(3), (std::vector<UINT>{27008, 27009}));
    EXPECT_EQ(SignalColumnHeaders(0x24), (std::vector<UINT>{27010, 27013}));
    G2DataSatellite s;
    s.id = 12;
    s.system = 64;
    s.azimuth = 245;
    s.elevation = 7;
    s.snr[0] = 41.27;
    s.snr[1] = 0.0;
    const std::vector<CString> cells = SatelliteRowTexts(s, 3);
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0], CString(L"12"));
    EXPECT_EQ(cells[1], CString(L"Unknown"));
    EXPECT_EQ(cells[2], CString(L"245\u00B0"));
    EXPECT_EQ(cells[3], CString(L"7\u00B0"));
    EXPECT_EQ(cells[4], CString(L"41.3"));
    EXPECT_TRUE(cells[5].IsEmpty()) << "a value of exactly 0 leaves the cell empty";

    // A satellite tracked without a known place (no elevation or azimuth
    // sent, or both 0) has no bearing to show.
    for (const auto& [known, azimuth, elevation] :
         {std::tuple{0, 0, 0}, std::tuple{1, 0, 0}, std::tuple{0, 120, 30}}) {
        G2DataSatellite u = s;
        u.positionKnown = known;
        u.azimuth = azimuth;
        u.elevation = elevation;
        EXPECT_FALSE(u.HasPosition());
        const std::vector<CString> none = SatelliteRowTexts(u, 1);
        EXPECT_TRUE(none[2].IsEmpty() && none[3].IsEmpty()) << known << " " << azimuth << " " << elevation;
    }
    G2DataSatellite north = s;
    north.azimuth = 0;
    north.elevation = 5;
    EXPECT_TRUE(north.HasPosition()) << "due north, low: a place";
}

TEST(LinkInfoRows, RowsFollowTheMaskAndMode)
{
    G2Data d;
    ValueFormat f;
    // The default driver answer: link group of five, station group of four.
    EXPECT_EQ(Ids(LinkInfoRows(127, 1, d, f)),
              (std::vector<UINT>{26734, 26735, 26736, 26737, 26738, 26739, 26740, 26741, 26742, 26743, 26744}));
    // Mode 16 (a reference receiver) hides the reference position.
    EXPECT_EQ(Ids(LinkInfoRows(0x40 | 0x20, 16, d, f)), (std::vector<UINT>{26740, 26741}));
    // Radio bits: the second level row comes before the first.
    d.radio.firstLabel = L"Firmware";
    d.radio.firstValue = L"2.1";
    d.radio.frequency = 438125000.0;
    d.radio.channelSpacing = 12500.0;
    d.radio.signalLevel = -87.4;
    d.radio.secondLevel = -110.0;
    const std::vector<InfoRow> radio = LinkInfoRows(0x100 | 0x400 | 0x800 | 0x1000 | 0x2000, 1, d, f);
    ASSERT_EQ(radio.size(), 6u);
    EXPECT_TRUE(radio[0].title);
    EXPECT_EQ(radio[0].label, CString(L"Radio"));
    EXPECT_EQ(radio[1].label, CString(L"Firmware"));
    EXPECT_EQ(radio[1].value, CString(L"2.1"));
    EXPECT_EQ(radio[2].value, CString(L"438.12500 MHz"));
    EXPECT_EQ(radio[3].value, CString(L"12.50 kHz"));
    EXPECT_EQ(radio[4].labelId, 26749u);
    EXPECT_EQ(radio[4].value, CString(L"-87 dBm"));
    EXPECT_EQ(radio[5].labelId, 26750u);
}

TEST(LinkInfoRows, UnknownValuesAskForTheSubstitute)
{
    G2Data d;
    d.correction.messages = 0;
    d.correction.age = -1.0;
    d.correction.linkQuality = 0;
    const std::vector<InfoRow> rows = LinkInfoRows(0x1F | 0x40, 1, d, ValueFormat());
    for (const InfoRow& r : rows) {
        if (r.title || r.labelId == 26739)
            continue;
        EXPECT_TRUE(r.value.IsEmpty()) << r.labelId;
        EXPECT_TRUE(r.substitute) << r.labelId;
    }
    d.correction.linkQuality = 87;
    d.correction.messages = 1204;
    d.correction.referencePosition.latitude = 47.5;
    const std::vector<InfoRow> known = LinkInfoRows(0xA | 0x40, 1, d, ValueFormat());
    EXPECT_EQ(known[1].value, CString(L"1204"));
    EXPECT_EQ(known[2].value, CString(L"87%"));
    EXPECT_EQ(known[4].value, CString(L"47.50000000")) << "one non-zero coordinate shows all three";
}

// With the program's own internet link the caster's age stands beside the
// receiver's: a caster gone quiet reads old there while the receiver's age
// may read fresh; before the caster sent anything it asks for the
// substitute; the times the link was connected again after its stream
// stopped follow it. Without such a link there is neither row.
TEST(LinkInfoRows, TheCastersAgeStandsBesideTheReceiversWhileAnInternetLinkRuns)
{
    G2Data d;
    d.correction.age = 1.0;
    CString receiver;
    receiver.Format(CString(CLoadText(26747)), 1.0);
    const struct {
        double casterAge;
        int reconnects;
        bool row;
        bool value;  // false: the substitute
    } cases[] = {{kNoCasterLink, 0, false, false}, {-1.0, 0, true, false}, {75.25, 3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.casterAge);
        const std::vector<InfoRow> rows = LinkInfoRows(0x4, 1, d, ValueFormat(), c.casterAge, c.reconnects);
        ASSERT_EQ(rows.size(), c.row ? 4u : 2u);
        EXPECT_EQ(rows[1].labelId, 26737u);
        EXPECT_EQ(rows[1].value, receiver);
        if (!c.row)
            continue;
        EXPECT_EQ(rows[2].labelId, 26748u);
        if (c.value) {
            CString expected;
            expected.Format(CString(CLoadText(26747)), c.casterAge);
            EXPECT_EQ(rows[2].value, expected);
        } else {
            EXPECT_TRUE(rows[2].value.IsEmpty());
            EXPECT_TRUE(rows[2].substitute);
        }
        EXPECT_EQ(rows[3].labelId, 31156u);
        EXPECT_EQ(rows[3].value, CString(std::to_wstring(c.reconnects).c_str()));
    }
}

TEST(LinkInfoRows, LBandFrequencyAutoAndDates)
{
    G2Data d;
    ValueFormat f;
    d.lband.frequency = 0.6;  // below 1 Hz: automatic
    std::vector<InfoRow> rows = LBandInfoRows(512, 0x40000, 0, d, f);
    EXPECT_EQ(rows[0].value, CString(L"Auto"));
    // Outside group W the signal row is a plain number and there is no
    // lock-time row; mode 512 adds service status and the end date.
    EXPECT_EQ(Ids(rows), (std::vector<UINT>{26756, 26757, 26758, 26755, 26761, 26762, 35570, 35583}));
    EXPECT_TRUE(rows.back().value.IsEmpty()) << "1980-01-06 is no date";
    d.lband.secondDate = 45000.0;  // 2023-03-15
    rows = LBandInfoRows(512, 0x40000, 0, d, f);
    EXPECT_EQ(rows.back().value, CString(L"2023-03-15"));
    // Group W: lock time and the seed rows of the brand 0x10000.
    d.lband.seedState = 3;
    rows = LBandInfoRows(512, 0x10000, 0, d, f);
    EXPECT_EQ(Ids(rows), (std::vector<UINT>{26756, 26757, 26758, 26759, 26761, 26760, 26762, 35570, 35583, 26763,
                                            26754}));
    EXPECT_EQ(rows.back().value, CString(L"RTK Fixed"));
}

TEST(LinkInfoRows, ZephlarRowsLicenceDatesAndSerial)
{
    G2Data d;
    ValueFormat f;
    std::vector<InfoRow> rows = ZephlarInfoRows(d, f);
    EXPECT_EQ(Ids(rows), (std::vector<UINT>{25569, 26762, 35537, 35538, 26755, 35540, 35541, 35542, 35543, 35544,
                                            35572, 35545, 35579, 35546, 35547, 35548}));
    // Only the tracking and signal rows show their number without a value.
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r].substitute, (r >= 2 && r <= 4) ? 0 : 1) << r;
    EXPECT_TRUE(rows[0].value.IsEmpty()) << "serial number 0";
    EXPECT_TRUE(rows[9].value.IsEmpty()) << "no licence type, no licence flag";
    EXPECT_TRUE(rows[15].value.IsEmpty()) << "second quick-start value 0";

    struct DateCase {
        double day;
        const wchar_t* text;
    } dates[] = {{36161.0, L""}, {36000.0, L""}, {36162.0, L"1999-01-02"}, {45000.0, L"2023-03-15"}};
    for (const DateCase& c : dates) {
        d.lband.subscriptionDates[0] = d.lband.subscriptionDates[1] = c.day;
        rows = ZephlarInfoRows(d, f);
        EXPECT_EQ(rows[12].value, CString(c.text)) << c.day;
        EXPECT_EQ(rows[13].value, CString(c.text)) << c.day;
    }
    d.lband.text = L"PAC-E, 97.65W";
    d.lband.lockText = L"Locked";
    d.lband.statusTexts[0] = L"Licensed/Enabled";
    d.lband.regionText = L"Land Only";
    d.lband.netsText = L"Net 1";
    d.lband.identifierTexts[1] = L"Completed";
    rows = ZephlarInfoRows(d, f);
    EXPECT_EQ(rows[1].value, CString(L"PAC-E, 97.65W"));
    EXPECT_EQ(rows[5].value, CString(L"Locked"));
    EXPECT_EQ(rows[6].value, CString(L"Licensed/Enabled"));
    EXPECT_EQ(rows[10].value, CString(L"Land Only"));
    EXPECT_EQ(rows[11].value, CString(L"Net 1"));
    EXPECT_EQ(rows[14].value, CString(L"Completed"));
}

TEST(ReceiverInfoRows, EmptyLabelsLeaveNoGap)
{
    structModelG2 model{};
    std::wcscpy(model.name, L"G10");
    std::wcscpy(model.infoLabels[0], L"Firmware");
    std::wcscpy(model.infoLabels[2], L"Serial");  // the middle one empty
    std::wcscpy(model.infoLabels[3], L"Options");
    std::wcscpy(model.batteryLabels[0], L"Battery A");
    std::wcscpy(model.batteryLabels[1], L"Battery B");
    G2DataHardware hw;
    hw.infoTexts[0] = L"5.10";
    hw.infoTexts[1] = L"never shown";
    hw.infoTexts[2] = L"1234";
    hw.powerTexts[1] = L"80%";
    const std::vector<InfoRow> rows = ReceiverInfoRows(model, hw);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].labelId, 26708u);
    EXPECT_EQ(rows[0].value, CString(L"G10"));
    const wchar_t* labels[] = {L"Firmware", L"Serial", L"Options", L"Battery A", L"Battery B"};
    const wchar_t* values[] = {L"5.10", L"1234", L"", L"", L"80%"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[1 + i].label, CString(labels[i]));
        EXPECT_EQ(rows[1 + i].value, CString(values[i]));
    }
}

TEST(DatumInfoRows, NoSolutionFailedGridAndTimes)
{
    G2Data d;
    DatumInput in;
    in.data = &d;
    in.fieldValues[0] = L"5000.000";
    in.coordSystem = L"UTM84-33N";
    d.position.solutionType = 2;
    std::vector<InfoRow> rows = DatumInfoRows(in, ValueFormat());
    ASSERT_EQ(rows.size(), 17u);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14})
        EXPECT_TRUE(rows[i].red) << i;
    EXPECT_EQ(rows[8].value, CString(L"UTM84-33N")) << "the system is shown without a position";
    EXPECT_EQ(rows[15].value, CString(L" "));
    EXPECT_EQ(rows[16].value, CString(L" "));
    EXPECT_TRUE(rows[4].lineBelow && rows[9].lineBelow && rows[14].lineBelow);

    d.position.solutionType = 0x8000;
    d.position.position.sdNorth = 0.012;
    d.position.position.sdEast = 0.020;
    d.position.time = G2DataStatistics::kGpsEpoch + 15000.5;  // 2021-01-30 12:00:00
    in.gridResult = 4;
    rows = DatumInfoRows(in, ValueFormat());
    for (int i : {5, 6, 7})
        EXPECT_TRUE(rows[i].red) << i;
    EXPECT_FALSE(rows[0].red);
    EXPECT_EQ(rows[11].value, CString(L"0.020")) << "the larger deviation";
    EXPECT_TRUE(rows[13].value.IsEmpty()) << "no PDOP sent: nothing shown";
    d.satellites.pdop = 1.87;
    EXPECT_EQ(DatumInfoRows(in, ValueFormat())[13].value, CString(L"1.87"));
    // Deviations the driver estimated from the dilution are not the
    // receiver's: nothing shown.
    d.position.precisionReported = 0;
    rows = DatumInfoRows(in, ValueFormat());
    EXPECT_TRUE(rows[11].value.IsEmpty() && rows[12].value.IsEmpty());
    d.position.precisionReported = 1;
    rows = DatumInfoRows(in, ValueFormat());
    EXPECT_EQ(rows[15].value, CString(L"2021-01-30"));
    EXPECT_EQ(rows[16].value, CString(L"12:00:00"));
    in.gridResult = 1;
    rows = DatumInfoRows(in, ValueFormat());
    EXPECT_EQ(rows[5].value, CString(L"5000.000"));
    EXPECT_FALSE(rows[5].red);
}

TEST(DatumInfoRows, BaselineByTypeAndModel)
{
    struct Case {
        UINT type, model;
        int shown;
    } cases[] = {
        {2048, 0, 1},       {0x8000, 0, 1},         {32, 0, 0},          {32, 0x2000002, 1},
        {32, 0x80010001, 1}, {4096, 0x20000001, 1}, {0x4000, 0x20000002, 1}, {4096, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShowsBaseline(c.type, c.model), c.shown) << c.type << " " << c.model;
    G2Data d;
    d.position.solutionType = 2048;
    DatumInput in;
    in.data = &d;
    // A fixed solution without a baseline shows the placeholder.
    EXPECT_NE(DatumInfoRows(in, ValueFormat())[4].value, CString(L"0.000"));
    d.position.vector[0] = 3.0;
    d.position.vector[1] = 4.0;
    EXPECT_EQ(DatumInfoRows(in, ValueFormat())[4].value, CString(L"5.000"));
}

TEST(NmeaChoices, SentencesBaudsAndRates)
{
    // Bits 2 (GGA) and 0x80 (RMC): two rows in that order.
    const auto rows = NmeaSentenceRows(0x82);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, CString(L"GGA"));
    EXPECT_EQ(rows[0].second, 1);
    EXPECT_EQ(rows[1].first, CString(L"RMC"));
    EXPECT_EQ(rows[1].second, 7);
    EXPECT_EQ(NmeaSentenceRows(0x1FF).size(), 9u);
    const auto bauds = NmeaBaudChoices(0x20000 | 0x40000);
    ASSERT_EQ(bauds.size(), 2u);
    EXPECT_EQ(bauds[0].text, CString(L"57600"));
    EXPECT_EQ(bauds[1].text, CString(L"115200"));
    const auto rates = NmeaRateChoices(0x7FFFFFF);
    ASSERT_EQ(rates.size(), 27u);
    EXPECT_EQ(rates[6].text, CString(L"3 sec"));
    EXPECT_EQ(rates[6].data, 0x800);
    EXPECT_EQ(rates[26].text, CString(L"1 hour"));
    EXPECT_EQ(NmeaRateChoices(16 | 0x800).size(), 2u);
}

TEST(LogNames, RulesAsATable)
{
    struct Case {
        const wchar_t* name;
        int limit;
        UINT message;
        int bad;
    } cases[] = {
        {L"base_01-A", 30, 0, -1},
        {L"", 30, 26805, -1},
        {L"ABCDEFGH", 8, 0, -1},        // exactly the limit
        {L"ABCDEFGHI", 8, 26823, -1},   // one more
        {L"site 4", 30, 26826, 4},      // the blank is selected
        {L"caf\u00E9", 30, 26826, 3},   // an accent is a bad character
        {L"a.b", 30, 26826, 1},
        {L"anything at all!", 0, 0, -1},  // a model without names: no rules
    };
    for (const Case& c : cases) {
        int bad = 99;
        EXPECT_EQ(CheckLogName(c.name, c.limit, bad), c.message) << CString(c.name).ToUtf8();
        EXPECT_EQ(bad, c.bad) << CString(c.name).ToUtf8();
    }
    // The profile holds 79 bytes: a model limit above that still refuses.
    int bad = 0;
    EXPECT_EQ(CheckLogName(CString(L'A', 80), 200, bad), 26823u);
    EXPECT_TRUE(SameLogName(L"BASE01.T02", L"base01"));
    EXPECT_TRUE(SameLogName(L"base01", L"BASE01"));
    EXPECT_FALSE(SameLogName(L"base011.T02", L"base01"));
    EXPECT_EQ(LogRates(2046).size(), 10u);
    EXPECT_EQ(LogRates(2046)[0].code, 2);
    EXPECT_EQ(LogRates(2046)[0].textId, 26811u);
}

// An occupation's time: tenths below a minute (five epochs at 10 Hz span
// 0.4 s), whole minutes from one on.
TEST(OccupationTime, TenthsBelowAMinute)
{
    EXPECT_EQ(ElapsedText(0.4), CString(L"0.4 sec"));
    EXPECT_EQ(ElapsedText(0.0), CString(L"0.0 sec"));
    EXPECT_EQ(ElapsedText(12.34), CString(L"12.3 sec"));
    EXPECT_EQ(ElapsedText(59.9), CString(L"59.9 sec"));
    EXPECT_EQ(ElapsedText(59.97), CString(L"1 min"));
    EXPECT_EQ(ElapsedText(60.0), CString(L"1 min"));
    EXPECT_EQ(ElapsedText(170.0), CString(L"3 min"));
}

// Each epoch taken stands for one interval of the receiver's rate: five
// one-second epochs are 5.0 s, ten at 10 Hz 1.0 s, two a second apart 2.0 s;
// one epoch, or dates out of order, no time. A gap where nothing was taken
// counts one interval: 107 epochs at 10 Hz with the receiver pulled for
// 19.5 s among them are 10.7 s. Dates of 12:00:00 on a day in 2024
// (framework days), so that the seconds are resolved as in the field.
TEST(OccupationTime, EachEpochTakenIsOneIntervalOfTheRate)
{
    const double day = 45372.5;
    const struct {
        double step;   // seconds between epochs
        int epochs;
        int gapAfter;  // epochs before the gap (-1 none)
        double gap;    // seconds more between those two
        double seconds;
    } cases[] = {{1.0, 5, -1, 0.0, 5.0},   {0.1, 10, -1, 0.0, 1.0},  {1.0, 2, -1, 0.0, 2.0},
                 {0.0, 1, -1, 0.0, 0.0},   {-1.0, 3, -1, 0.0, 0.0},  {0.0, 0, -1, 0.0, 0.0},
                 {0.1, 107, 40, 19.5, 10.7}, {1.0, 6, 2, 3.0, 6.0}};
    for (const auto& c : cases) {
        OccupationClock clock;
        double t = 0.0;
        for (int i = 0; i < c.epochs; ++i) {
            clock.Add(day + t / 86400.0);
            t += c.step + (i + 1 == c.gapAfter ? c.gap : 0.0);
        }
        EXPECT_NEAR(clock.Seconds(), c.seconds, 1e-4) << c.epochs << " epochs " << c.step << " s apart";
    }
    OccupationClock five;
    for (int i = 0; i < 5; ++i)
        five.Add(day + i / 86400.0);
    EXPECT_EQ(ElapsedText(five.Seconds()), CString(L"5.0 sec"));
}

TEST(ReferenceAverage, MeanOfAcceptedEpochsAndElapsedMinutes)
{
    ReferenceAverage a;
    a.Reset(1000);
    a.Add(47.1, 8.5, 500.0);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_DOUBLE_EQ(a.MeanLatitude(), 47.1) << "the first epoch is the mean";
    EXPECT_DOUBLE_EQ(a.MeanHeight(), 500.0);
    a.Add(47.3, 8.7, 502.0);
    EXPECT_NEAR(a.MeanLatitude(), 47.2, 1e-12);
    EXPECT_NEAR(a.MeanLongitude(), 8.6, 1e-12);
    EXPECT_NEAR(a.MeanHeight(), 501.0, 1e-12);
    // Whole seconds only: 89.9 s is 89 s.
    EXPECT_DOUBLE_EQ(a.ElapsedMinutes(1000 + 89900), 89.0 / 60.0);
    a.Reset(5);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.MeanLatitude(), 0.0);
}

TEST(FrameworkDates, CalendarParts)
{
    const DateParts gps = SplitFrameworkDate(G2DataStatistics::kGpsEpoch);
    EXPECT_EQ(gps.year, 1980);
    EXPECT_EQ(gps.month, 1);
    EXPECT_EQ(gps.day, 6);
    const DateParts leap = SplitFrameworkDate(43890.0 + 0.75);  // 2020-02-29 18:00
    EXPECT_EQ(leap.year, 2020);
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
    EXPECT_EQ(leap.hour, 18);
    EXPECT_EQ(SplitFrameworkDate(NAN).year, -1);
    EXPECT_TRUE(FormatFrameworkDate(G2DataStatistics::kGpsEpoch).IsEmpty());
}

TEST(ReferenceCheck, ClosedFormGeocentricCoordinates)
{
    // Independent values (GeographicLib's CartConvert): 34 N 117 W 100 m.
    double xyz[3];
    Wgs84ToCartesian(34.0, -117.0, 100.0, xyz);
    EXPECT_NEAR(xyz[0], -2403126.6343, 1e-3);
    EXPECT_NEAR(xyz[1], -4716401.5785, 1e-3);
    EXPECT_NEAR(xyz[2], 3546502.4831, 1e-3);
}
