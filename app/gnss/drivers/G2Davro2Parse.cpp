// The reply parser of the newer Davro receivers: every received line, in the
// order of its checks; a line may match several.
#include <cmath>
#include <cstdio>
#include <cwctype>

#include "app/coordsys/GPSPosition.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/drivers/G2Davro2.h"
#include "app/totalstation/GPSSerial.h"
#include "app/totalstation/LinkEnvironment.h"
#include "app/gnss/drivers/DriverText.h"
#include "core/timeapi.h"
#include "ui/CLoadStr.h"

namespace {

// Receiver type of the INF reply to a model name; the types are the maker's.
CString ReceiverTypeName(int type)
{
    // Numbers outside the listed ranges, such as 47 or a negative one, give "Unknown", so a new
    // type number shows no name until it is added here.
    if ((type >= 0 && type <= 46) || type == 50 || type == 51 || type == 53 || type == 55 || type == 56 ||
        type == 58 || type == 59) {
        CString name;
        name.Format(L"Davro receiver type %d", type);
        return name;
    }
    return L"Unknown";
}

CString FormatOfStream(int n)
{
    // The range check comes first because the bands below test only their upper end and rely on
    // running in ascending order: 17 passes the tests for 4 and 15 and stops at 18, giving CMR.
    // RTCM covers two separate bands, 5 to 15 and 22 to 23, and 24 is what remains for the last
    // return.
    if (n < 0 || n > 24)
        return L"Unknown";
    if (n <= 4)
        return L"Davro";
    if (n <= 15)
        return L"RTCM";
    if (n <= 18)
        return L"CMR";
    if (n <= 21)
        return L"CMR+";
    if (n <= 23)
        return L"RTCM";
    return L"Davro 4G";
}

int SystemOfSatellite(int number)
{
    // The ranges are inclusive. Numbers that fall between or beyond them, such as 120 or 228, take
    // the default of 2 just like the low numbers do.
    if (number >= 65 && number <= 96)
        return 4;
    if (number >= 140 && number <= 190)
        return 8;
    if (number >= 191 && number <= 227)
        return 16;
    return 2;
}

// Counts read from a reply are capped: no receiver lists more.
constexpr int kMaxEntries = 256;

}  // namespace

// Runs the line through each block in turn instead of stopping at the first match, so a later
// block can overrule an earlier one. The return value is 1 when a block counts the line as the
// answer to a command, otherwise 0. The reference status is written only by blocks that match,
// with 0 for success and 1 for failure; where none writes it, the caller's value stands.
int G2Davro2::ParseMessage(const char* frame, int length, int& status)
{
    if (!frame || length <= 0)
        return 0;
    int n = length;
    while (n > 0 && (frame[n - 1] == '\r' || frame[n - 1] == '\n'))
        --n;
    // A line with "*hh" must carry the right checksum (NMEA 0183): a damaged
    // reply must neither complete a command nor store data.
    if (!g2text::StarChecksumOk(frame, n)) {
        // Returning before any block runs leaves status and the working data as they were. The
        // precision of at most 100 characters keeps the text inside the 160-character buffer and
        // stops the read at the end of a frame that has no terminating zero.
        m_rejected.fetch_add(1);
        char line[160];
        std::snprintf(line, sizeof line, "Davro checksum failed: %.*s", n < 100 ? n : 100, frame);
        WriteTrace(line, -1, 3);
        return 0;
    }

    const CString s(frame, n);
    // Field numbers start at 1 with the sentence tag, so field 2 is the message type and the
    // reply's own values begin at field 3. The loops below build their field numbers on this.
    const int count = CountFields(s);
    CString f1, f2, f3;
    GetField(s, 1, f1);
    GetField(s, 2, f2);
    GetField(s, 3, f3);
    const bool reply = f1 == L"$PDVRR";
    // The working data persists between lines: blocks fill in their own parts, and some read what
    // an earlier line left, as POS does with the reference position from RTP.
    G2Data& w = Work();
    int result = 0;
    int value = 0;
    double number = 0.0;

    // 1. Any acknowledgement completes the one waiting command.
    if (f2 == L"ACK") {
        // Only a readable code of 0 is success. This block looks at field 2 alone, so an
        // acknowledgement counts whatever its tag is.
        status = GetFieldInt(s, 4, value) && value == 0 ? 0 : 1;
        CString code;
        // Every character of the code must be a digit, apart from a leading minus. A code such as
        // "0A" therefore fails, whatever number GetFieldInt takes from it.
        if (GetField(s, 4, code)) {
            for (int i = 0; i < code.GetLength(); ++i)
                if (!std::iswdigit(code[i]) && !(i == 0 && code[i] == L'-'))
                    status = 1;
        }
        result = 1;
    }

    // 2. TPV: time, position, velocity.
    if (reply && f2 == L"TPV" && count == 27) {
        CString date, time;
        if (GetField(s, 4, date) && GetField(s, 3, time)) {
            // A negative result marks a date or time that could not be parsed; the previous time
            // is then kept.
            const double t = ParseDateTime(date, time);
            if (t >= 0.0)
                w.position.time = t;
        }
        int flags = 0;
        double latency = 0.0;
        // Starts as rejected, so a line whose flags or latency cannot be read is never taken as a
        // good fix.
        bool rejected = true;
        if (GetFieldInt(s, 10, flags) && GetFieldDouble(s, 5, latency)) {
            const double tolerance = LatencyTolerance();
            // Must be read before SetPreviousLatency below replaces it. Both this latency and the
            // one before must be within tolerance, so a single late fix costs two: for late, good,
            // good the results are rejected, rejected, accepted.
            const double previous = PreviousLatency();
            rejected = flags != 0 || latency > tolerance || previous > tolerance;
            int quality = 0;
            if (!rejected && GetFieldInt(s, 8, quality))
                w.position.solutionType = SolutionOfQuality(quality);
            SetPreviousLatency(latency);
        }
        // Reading into a temporary first means an unreadable field leaves the stored coordinate
        // alone, and the conversion is applied once to each value read.
        if (GetFieldDouble(s, 13, number))
            w.position.position.latitude = DegreesOfNmea(number);
        if (GetFieldDouble(s, 14, number))
            w.position.position.longitude = DegreesOfNmea(number);
        GetFieldDouble(s, 15, w.position.position.height);
        // Without a configuration the antenna height is 0.
        w.position.antennaHeight = GetConfig() ? GetConfig()->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
        w.position.antennaHeightKind = 1;
        GetFieldDouble(s, 16, w.position.position.sdNorth);
        GetFieldDouble(s, 17, w.position.position.sdEast);
        GetFieldDouble(s, 18, w.position.position.sdHeight);
        // Converts knots to metres per second: 10 knots become 5.14444.
        if (GetFieldDouble(s, 19, number))
            w.position.speed = number * 0.514444;
        GetFieldDouble(s, 20, w.position.course);
        GetFieldDouble(s, 21, w.satellites.hdop);
        GetFieldDouble(s, 22, w.satellites.vdop);
        // PDOP is not taken from the line but derived from the two parts just read: HDOP 0.9 and
        // VDOP 1.2 give 1.5.
        w.satellites.pdop = std::sqrt(w.satellites.hdop * w.satellites.hdop + w.satellites.vdop * w.satellites.vdop);
        GetFieldInt(s, 26, w.satellites.satellitesUsed);
        // Has to follow the field assignments above and precede PublishData, so that nothing read
        // from a rejected line overwrites the reset and the published data already reflects it.
        if (rejected)
            w.ResetSolution();
        status = 0;
        PublishData(1);
        // Setting the lowest bit keeps the stored tick from being 0, which block 4 reads as no TPV
        // received yet. Rejected fixes set it as well, since it records that the output is running
        // and not that the fix was good.
        m_lastTpvTick.store(Env().Now() | 1);
    }

    // 3. The receiver stopped its TPV output.
    if (reply && f2 == L"ACK" && f3 == L"TPV") {
        // Block 1 has already handled this line, and this block corrects it. For
        // "$PDVRR,ACK,TPV,4" block 1 sets status 1 because the code is not 0; here code 4 turns it
        // into 0. With no readable code the result goes back to 0, so the line no longer counts as
        // an answer.
        if (GetFieldInt(s, 4, value)) {
            if (value == 4) {
                w.position.solutionType = 2;
                status = 0;
                PublishData(1);
            }
            result = 1;
        } else {
            result = 0;
        }
    }

    // 4. ZDA long after the last TPV: the position is stale.
    if ((f1.GetLength() == 6 && f1.Mid(3) == L"ZDA" && f1[1] != L'P')) {
        // ZDA from any talker is accepted except tags beginning with "$P". Until a first TPV has
        // set the tick there is no position to expire, hence the test for 0.
        const ULONGLONG last = m_lastTpvTick.load();
        if (last != 0 && Env().Now() - last > 1750) {
            w.ResetSolution();
            status = 0;
            PublishData(1);
        }
    }

    // 5. GGA: the reference station id.
    if ((f1 == L"$GNGGA" || f1 == L"$GPGGA") && count == 16) {
        if (GetFieldInt(s, 15, value))
            w.correction.referenceStation.Format(L"%d", value);
        status = 0;
        PublishData(0);
        result = 1;
    }

    // 6. POS: the baseline from the reference station (rover minus
    // reference, the sign G2Data keeps).
    if (reply && f2 == L"POS") {
        // Cleared before the checks, so that a line failing one of them publishes a zero baseline
        // instead of the previous one.
        std::fill(std::begin(w.position.vector), std::end(w.position.vector), 0.0);
        std::fill(std::begin(w.position.covariance), std::end(w.position.covariance), 0.0);
        int kind = 0, quality = 0;
        const G2DataPosGeod& ref = w.correction.referencePosition;
        // A reference latitude or longitude of exactly 0 is taken as not yet known. An RTP reply
        // must therefore have supplied the position before a baseline can be formed.
        if (GetFieldInt(s, 11, kind) && kind == 7 && GetFieldInt(s, 8, quality) &&
            (quality == 2 || quality == 5 || quality == 252 || quality == 254) && ref.latitude != 0.0 &&
            ref.longitude != 0.0) {
            double v[9];
            bool all = true;
            // Fields 14 to 22 hold six covariance values and then the rover's Cartesian X, Y and
            // Z. After the first unreadable field the rest are skipped, and v is used only when
            // all nine were read.
            for (int i = 0; i < 9; ++i)
                all = all && GetFieldDouble(s, 14 + i, v[i]);
            if (all) {
                // Positions of the upper triangle in a 3 by 3 matrix stored row by row: the fourth
                // value, v[3], goes to element 4, the middle of the diagonal. Elements 3, 6 and 7
                // below the diagonal stay 0.
                const int upper[6] = {0, 1, 2, 4, 5, 8};
                for (int i = 0; i < 6; ++i)
                    w.position.covariance[upper[i]] = v[i];
                CGPSPosition geodesy;
                double x = 0, y = 0, z = 0;
                // The reference is converted to Cartesian coordinates so that it can be subtracted
                // from the rover's. If the conversion fails, the vector stays zero although the
                // covariance is already stored.
                if (geodesy.GeodeticToCartesian(ref.latitude, ref.longitude, ref.height, &x, &y, &z)) {
                    w.position.vector[0] = v[6] - x;
                    w.position.vector[1] = v[7] - y;
                    w.position.vector[2] = v[8] - z;
                }
            }
        }
        status = 0;
        PublishData(0);
    }

    // 7. SVP: satellites in view.
    if (reply && f2 == L"SVP") {
        w.satellites.RemoveAll();
        int total = 0;
        if (GetFieldInt(s, 5, total)) {
            total = std::min(std::max(total, 0), kMaxEntries);
            // Each satellite takes four fields starting at 6, so the second has 10 to 13. The
            // count check drops satellites that are announced but not completely in the line: with
            // 13 fields and a total of 3, two are added.
            for (int i = 0; i < total && 9 + 4 * i <= count; ++i) {
                G2DataSatellite sat;
                int used = 0;
                GetFieldInt(s, 6 + 4 * i, sat.id);
                GetFieldInt(s, 7 + 4 * i, sat.azimuth);
                GetFieldInt(s, 8 + 4 * i, sat.elevation);
                GetFieldInt(s, 9 + 4 * i, used);
                sat.used = used == 7 ? 1 : 0;
                sat.system = SystemOfSatellite(sat.id);
                w.satellites.AddSatellite(sat);
            }
            status = 0;
            PublishData(0);
            result = 1;
        }
    }

    // 8. RTD: the correction link.
    if (reply && f2 == L"RTD") {
        // A positive field 3 means corrections are arriving. Otherwise the age becomes -1, which
        // cannot be mistaken for a real age, and the format is emptied.
        if (GetFieldInt(s, 3, value) && value > 0) {
            // The age is scaled by a thousandth, 1500 becoming 1.5, while the link quality below
            // uses whole-number division, so 9950 gives 99.
            if (GetFieldDouble(s, 6, number))
                w.correction.age = number * 0.001;
            if (GetFieldInt(s, 7, value))
                w.correction.linkQuality = value / 100;
            int streams = 0, format = 0;
            if (GetFieldInt(s, 8, streams) && streams > 0 && GetFieldInt(s, 9, format))
                w.correction.format = FormatOfStream(format);
        } else {
            w.correction.age = -1.0;
            w.correction.format.Empty();
        }
        status = 0;
        PublishData(0);
    }

    // 9. RTP: the reference station's position.
    if (reply && f2 == L"RTP") {
        // This is the position that block 6 subtracts, so a new one changes the baseline from the
        // next POS line on, not the one already published.
        if (GetFieldDouble(s, 6, number))
            w.correction.referencePosition.latitude = DegreesOfNmea(number);
        if (GetFieldDouble(s, 7, number))
            w.correction.referencePosition.longitude = DegreesOfNmea(number);
        GetFieldDouble(s, 8, w.correction.referencePosition.height);
        status = 0;
        PublishData(0);
        result = 1;
    }

    // 10. The reference position query stopped.
    if (reply && f2 == L"ACK" && f3 == L"RTP") {
        // As in block 3, an unreadable code withdraws the result that block 1 set.
        if (GetFieldInt(s, 4, value)) {
            if (value == 4) {
                w.correction.referencePosition.Clear();
                PublishData(1);
            }
            result = 1;
        } else {
            result = 0;
        }
    }

    // 11. RTK: a correction stream.
    if (reply && f2 == L"RTK") {
        int role = 0, state = 0;
        if (GetFieldInt(s, 3, role) && GetFieldInt(s, 4, state)) {
            // The stream flag follows the state for every role, but only role 0 with state 1
            // supplies a base position. NET 101 writes the same flag, so the later of the two
            // lines decides.
            m_streamActive.store(state == 1 ? 1 : 0);
            if (role == 0 && state == 1) {
                std::lock_guard<std::mutex> lock(m_textMutex);
                if (GetFieldDouble(s, 12, number))
                    m_basePosition.latitude = DegreesOfNmea(number);
                if (GetFieldDouble(s, 13, number))
                    m_basePosition.longitude = DegreesOfNmea(number);
                GetFieldDouble(s, 14, m_basePosition.height);
            }
            status = 0;
        } else {
            status = 1;
        }
        result = 1;
    }

    // 12. CFG 4096.
    if (reply && f2 == L"CFG" && f3 == L"4096") {
        // Block 22 also matches this line, but leaves status alone for 4096, so the outcome set
        // here survives.
        if (GetFieldInt(s, 4, value)) {
            m_option4096.store(value);
            status = 0;
        }
        result = 1;
    }

    // 13. CTL: 512 is the device's external antenna.
    if (reply && f2 == L"CTL") {
        // Other CTL replies also count as an answer, but leave status as the caller passed it.
        if (f3 == L"512" && GetFieldInt(s, 4, value)) {
            GetRadioConfig().antenna = value;
            GetRadioConfig().antennaKnown = 1;
            status = 0;
        }
        result = 1;
    }

    // 14. DCF: modem device settings.
    if (reply && f2 == L"DCF") {
        CString detail;
        if (GetFieldInt(s, 5, value)) {
            // For these kinds the reply succeeds only if field 11 can be read. Other kinds leave
            // status unchanged.
            if (value == 2 || value == 15 || value == 17 || value == 19 || value == 20)
                status = GetField(s, 11, detail) ? 0 : 1;
        } else {
            status = 1;
        }
        result = 1;
    }

    // 15. CNF: the active configuration set.
    if (reply && f2 == L"CNF") {
        if (!f3.IsEmpty()) {
            std::lock_guard<std::mutex> lock(m_textMutex);
            m_activeConfiguration = f3;
            status = 0;
        }
        result = 1;
    }

    // 16. DPM: the devices that can serve a role.
    if (reply && f2 == L"DPM") {
        int devices = 0;
        if (GetFieldInt(s, 5, devices)) {
            devices = std::min(std::max(devices, 0), kMaxEntries);
            for (int i = 0; i < devices; ++i) {
                int port = 0, kind = 0;
                CString name;
                // Devices come in groups of three fields starting at 6, so the second uses 9, 10
                // and 11. An incomplete group is skipped without ending the loop.
                if (!GetFieldInt(s, 6 + 3 * i, port) || !GetField(s, 7 + 3 * i, name) ||
                    !GetFieldInt(s, 8 + 3 * i, kind))
                    continue;
                // Trailing separators are removed one at a time, so "Radio||" becomes "Radio"; a
                // bar inside the name is kept.
                while (!name.IsEmpty() && name[name.GetLength() - 1] == L'|')
                    name = name.Left(name.GetLength() - 1);
                G2DataRadioDeviceConfig device;
                device.name = name;
                device.deviceType = kind;
                device.deviceNumber = port;
                device.present = 1;
                device.selected = 0;
                // The kind decides which list receives the device, and kinds not named here are
                // dropped. Neither list is emptied in this block, so entries are added to what is
                // already there.
                if (kind == 1)
                    GetRadioConfig().AddDevice(device);
                else if (kind == 2 || kind == 19 || kind == 20)
                    GetMobileConfig().AddDevice(device);
            }
            status = 0;
        } else {
            status = 1;
        }
        result = 1;
    }

    // 17. PRT: the baud rate of port 1.
    if (reply && f2 == L"PRT") {
        // Failure is the starting point: a reply for another port, or one without a readable code,
        // still answers the command but with status 1.
        status = 1;
        if (f3 == L"1" && GetFieldInt(s, 4, value)) {
            m_port1Baud.store(BaudFlagOfCode(value));
            status = 0;
        }
        result = 1;
    }

    // 18. DCT: the radio's channels.
    if (reply && f2 == L"DCT") {
        CString kindText, radio;
        int channel = 0;
        if (GetField(s, 5, kindText) && kindText == L"1" && GetField(s, 4, radio) && GetFieldInt(s, 6, channel)) {
            // A first channel of -1 marks a radio that is not in the list below. Both ends of a
            // range are included, so 0 to 15 makes sixteen channels.
            int first = -1, last = -1;
            if (radio.Find(L"|Pac Crest PDL") >= 0)
                first = 0, last = 15;
            else if (radio.Find(L"|Pac Crest ADL") >= 0)
                first = 1, last = 32;
            else if (radio.Find(L"|Satel TR1(SLR5)") >= 0 || radio.Find(L"|Satel OEM20") >= 0 ||
                     radio.Find(L"|Satel OEM22") >= 0)
                first = 0, last = 19;
            else if (radio.Find(L"|Microhard nL400") >= 0)
                first = 0, last = 15;
            if (first >= 0) {
                G2DataRadioConfig& radios = GetRadioConfig();
                // The old list is replaced before the channel is selected, so that the selection
                // applies to the new entries. An unknown radio keeps its existing list and reports
                // status 1.
                radios.RemoveAllChannels();
                for (int c = first; c <= last; ++c) {
                    CString name;
                    name.Format(L"%d", c);
                    radios.AddChannel(c, name, 0.0, 0);
                }
                radios.SelectChannel(channel);
                status = 0;
            } else {
                status = 1;
            }
        }
        result = 1;
    }

    // 19. MSG: the receiver's status message.
    if (reply && f2 == L"MSG") {
        CString text;
        if (GetFieldInt(s, 4, value) && value > 0) {
            GetField(s, 7, text);
            w.correction.sourceText = text;
            {
                // The inner braces release the lock before the message boxes further down are
                // posted; the other branch also lets go of it before PublishData.
                std::lock_guard<std::mutex> lock(m_textMutex);
                m_lastMessage = text;
            }
            // Only this copy is normalised for comparison, so "Device Initialised..." matches
            // "device initialised", while the stored texts keep the receiver's spelling.
            CString key = text;
            key.MakeLower();
            while (!key.IsEmpty() && key[key.GetLength() - 1] == L'.')
                key = key.Left(key.GetLength() - 1);
            if (key == L"device initialised")
                m_modemInitialised.store(1);
            else if (key == L"device not initialised")
                m_modemInitialised.store(0);
            else if (key == L"connected to the internet")
                m_internetConnected.store(1);
            else if (key == L"disconnected from the internet")
                m_internetConnected.store(0);
            else if (key == L"connected to ntrip caster")
                m_casterConnected.store(1);
            const UINT instrument = Host().InstrumentType();
            if (instrument == 4 && key == L"connection established") {
                m_connectionEstablished.store(1);
            } else if (instrument == 16 && GetCorrectionState() == 2) {
                if (key == L"connection established")
                    GetInternet().Host().PostMessageBox(15192, 15604, CString(CLoadStr(15192)), CString(CLoadStr(15604)));
                else if (key == L"connection interrupted")
                    GetInternet().Host().PostMessageBox(15192, 15605, CString(CLoadStr(15192)), CString(CLoadStr(15605)));
            }
        } else {
            w.correction.sourceText.Empty();
            std::lock_guard<std::mutex> lock(m_textMutex);
            // With no message in the reply, the last stored one decides: status is 1 if there has
            // been a text, 0 if none.
            status = m_lastMessage.IsEmpty() ? 0 : 1;
        }
        PublishData(0);
    }

    // 20. ANT: the selected antenna's values.
    if (reply && f2 == L"ANT" && count == 14) {
        bool all = true;
        // The read stands before "&& all" so that it runs for all four values even after one has
        // failed. In the other order the first failure would skip the rest.
        for (int i = 0; i < 4; ++i)
            all = GetFieldDouble(s, 6 + i, m_antennaValues[i]) && all;
        status = all ? 0 : 1;
        m_antennaReplied.store(all ? 1 : 0);
        result = 1;
    }

    // 21. BAT: battery levels.
    if (reply && f2 == L"BAT" && count == 10) {
        // The cast to unsigned is needed because 0x80010002 does not fit a signed int; both sides
        // are then compared as the same bit pattern.
        const bool twoBatteries = static_cast<unsigned>(m_modelCode) == 0x100100u ||
                                  static_cast<unsigned>(m_modelCode) == 0x80010002u;
        // Two-battery models use fields 4 and 6, so field 6 lands in the second text and the third
        // is not touched. Other models read 4, 5 and 6 in order.
        const int fields[3] = {4, twoBatteries ? 6 : 5, 6};
        for (int i = 0; i < (twoBatteries ? 2 : 3); ++i)
            if (GetFieldInt(s, fields[i], value))
                w.hardware.powerTexts[i] = BatteryText(value);
        status = 0;
        PublishData(0);
        result = 1;
    }

    // 22. CFG 64: the tracked constellations.
    if (reply && f2 == L"CFG") {
        if (f3 == L"64") {
            // Starts from 0, so an unreadable mask leaves no constellation set. Bit 1 of the reply
            // becomes 4 and bit 16 stays 16: a value of 17 is stored as 20.
            m_constellations.store(0);
            if (GetFieldInt(s, 4, value))
                m_constellations.store(((value & 1) ? 4 : 0) | ((value & 16) ? 16 : 0));
            status = 0;
        } else if (f3 != L"4096" && status == 2) {
            status = 1;
        }
        result = 1;
    }

    // 23. INF: receiver type, serial number, versions, options.
    if (reply && f2 == L"INF" && count > 6) {
        int type = -1;
        if (GetFieldInt(s, 3, type))
            w.hardware.infoTexts[0] = ReceiverTypeName(type);
        CString serial;
        int kind = 0;
        if (GetField(s, 4, serial) && GetFieldInt(s, 5, kind)) {
            w.hardware.infoTexts[1] = serial;
            if (kind == 5) {
                int entries = 0;
                if (GetFieldInt(s, 6, entries) && entries > 0) {
                    entries = std::min(entries, kMaxEntries);
                    for (int i = 0; i < entries; ++i) {
                        int component = -1, a = 0, b = 0;
                        // Versions come in groups of three fields from 7: component, then two
                        // numbers whose order varies. Unreadable groups are skipped.
                        if (!GetFieldInt(s, 7 + 3 * i, component) || !GetFieldInt(s, 8 + 3 * i, a) ||
                            !GetFieldInt(s, 9 + 3 * i, b))
                            continue;
                        CString version;
                        if (component == 0 || component == 1) {
                            // Types above 7 send the minor number first. With a = 5 and b = 3,
                            // type 10 gives "3.05" and type 7 gives "5.03". Component 2 below uses
                            // the first order for every type.
                            if (type > 7)
                                version.Format(L"%d.%02d", b, a);
                            else
                                version.Format(L"%d.%02d", a, b);
                            w.hardware.infoTexts[component == 0 ? 2 : 3] = version;
                        } else if (component == 2) {
                            version.Format(L"%d.%02d", b, a);
                            w.hardware.infoTexts[4] = version;
                        }
                    }
                }
            } else if (kind == 12 && GetFieldInt(s, 7, value) && value == 1) {
                // Each option arrives in its own INF reply, so the bits are added to those already
                // found and are not cleared here.
                m_supportedConstellations |= 4;
            } else if (kind == 22 && GetFieldInt(s, 7, value) && value == 1) {
                m_supportedConstellations |= 16;
            }
        }
        status = 0;
        PublishData(0);
        result = 1;
    }

    // 24-26. NET: network device, mount-point names and records.
    if (reply && f2 == L"NET" && f3 == L"101") {
        if (GetFieldInt(s, 5, value))
            m_streamActive.store(value != 0 ? 1 : 0);
        status = 0;
        result = 1;
    }
    if (reply && f2 == L"NET" && f3 == L"103") {
        G2DataNTRIPSourcetable& table = GetSourcetable();
        // The names replace the whole table, giving entries that hold only a mount point. The NET
        // 104 records then fill them in, so this reply has to come before them.
        table.RemoveAll();
        int entries = 0;
        if (GetFieldInt(s, 4, entries)) {
            entries = std::min(std::max(entries, 0), kMaxEntries);
            for (int i = 0; i < entries; ++i) {
                G2DataNTRIPMountpoint entry;
                if (GetField(s, 5 + i, entry.mountpoint))
                    table.AddMountpoint(entry);
            }
        }
        status = 0;
        PublishData(0);
        result = 1;
    }
    if (reply && f2 == L"NET" && f3 == L"104") {
        G2DataNTRIPMountpoint entry;
        GetField(s, 4, entry.mountpoint);
        GetField(s, 5, entry.identifier);
        GetField(s, 6, entry.format);
        GetField(s, 7, entry.formatDetails);
        GetField(s, 8, entry.authentication);
        GetFieldInt(s, 9, entry.nmea);
        GetField(s, 10, entry.fee);
        GetFieldInt(s, 11, entry.carrier);
        GetField(s, 12, entry.navSystem);
        GetField(s, 13, entry.network);
        GetField(s, 14, entry.country);
        GetFieldDouble(s, 15, entry.latitude);
        GetFieldDouble(s, 16, entry.longitude);
        GetFieldInt(s, 17, entry.solution);
        GetField(s, 18, entry.generator);
        GetField(s, 19, entry.compression);
        GetField(s, 20, entry.bitrate);
        GetField(s, 21, entry.misc);
        // A record whose mount point is not in the table is discarded, yet still answers the
        // command with status 0.
        G2DataNTRIPMountpoint* existing = GetSourcetable().FindMountpoint(entry.mountpoint.ToUtf8().c_str());
        if (existing) {
            *existing = entry;
            // The assignment above replaces the entire entry, so the format code has to be derived
            // again afterwards.
            existing->DeriveFormatCode();
        }
        status = 0;
        PublishData(0);
        result = 1;
    }

    // 27. MST: memory status.
    if (reply && f2 == L"MST" && count > 3 && GetFieldInt(s, 3, value)) {
        G2DataFileList& files = GetFileList();
        if (value & 16) {
            // Each of the four lower bits that is set puts a pair of fields ahead of the wanted
            // one. For 19, which is 16 + 2 + 1, two pairs come first, so size is field 8 and used
            // is field 9; for 16 alone they are 4 and 5.
            const int bits = ((value & 1) ? 1 : 0) + ((value & 2) ? 1 : 0) + ((value & 4) ? 1 : 0) + ((value & 8) ? 1 : 0);
            std::uint32_t size = 0, used = 0;
            if (GetFieldULong(s, 2 * bits + 4, size) && GetFieldULong(s, 2 * bits + 5, used)) {
                // Both numbers are unsigned, so a used value above the size would wrap to a huge
                // one; the comparison gives 0 free instead.
                files.SetMemoryFree(static_cast<int>(size >= used ? size - used : 0));
                files.SetMemorySize(static_cast<int>(size));
                status = 0;
            } else {
                status = 1;
            }
            PublishData(0);
        } else {
            files.ClearMemorySize();
            files.ClearMemoryFree();
            status = 1;
        }
        result = 1;
    }

    // 28. DIR: one page of a folder listing.
    if (reply && f2 == L"DIR") {
        int last = 0, entries = 0;
        const int hasLast = GetFieldInt(s, 3, last);
        if (hasLast && GetFieldInt(s, 4, entries) && entries > 0) {
            entries = std::min(entries, kMaxEntries);
            for (int i = 0; i < entries; ++i) {
                // Each entry takes five fields: folder, name, size, time and date. The second one
                // starts at field 10.
                const int k = 5 + 5 * i;
                int folder = 0, size = 0;
                G2DataFile file;
                if (!GetFieldInt(s, k, folder) || (folder != 104 && folder != 126) || !GetField(s, k + 1, file.name) ||
                    !GetFieldInt(s, k + 2, size))
                    continue;
                // Whole-number division drops the remainder: 1999 becomes 1 and anything below
                // 1000 becomes 0.
                file.size = size / 1000;
                CString time, date;
                if (GetField(s, k + 3, time) && GetField(s, k + 4, date)) {
                    const double t = ParseDateTime(date, time);
                    // A file whose date does not parse is still listed, with its default time; one
                    // lacking either field is left out and not counted.
                    if (t >= 0.0)
                        file.time = t;
                    GetFileList().AddFile(file);
                    m_filesListed.fetch_add(1);
                }
            }
        }
        // A missing page marker ends the listing just as a 1 does, so a malformed page cannot keep
        // it open.
        if (!hasLast || last == 1)
            m_listingContinues.store(0);
        status = 0;
        result = 1;
    }

    // 29. LOG: the running log.
    if (reply && f2 == L"LOG") {
        std::lock_guard<std::mutex> lock(m_textMutex);
        // Cleared first, so the name remains only while the reply reports a running log, that is a
        // state above 0. The lock covers the whole update, so readers holding it do not see the
        // cleared name halfway through.
        m_currentLogFile.clear();
        if (GetFieldInt(s, 3, value)) {
            m_logState.store(value);
            if (value > 0) {
                char name[260] = {};
                GetFieldText(s, 8, name, sizeof name);
                m_currentLogFile = name;
            }
            status = 0;
        } else {
            status = 1;
        }
        result = 1;
    }

    // 30. ROL: RINEX logging.
    if (reply && f2 == L"ROL") {
        // Shares the log state with block 29 but takes it from field 4 instead of 3, and leaves
        // the current file name alone.
        if (GetFieldInt(s, 4, value)) {
            m_logState.store(value);
            status = 0;
        } else {
            status = 1;
        }
        result = 1;
    }
    // Status alone does not show that a command was answered: a TPV line sets it to 0 and still
    // returns 0 here.
    return result;
}
