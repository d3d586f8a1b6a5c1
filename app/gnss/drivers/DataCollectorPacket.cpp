// Packets and GSOF reports follow the receiver maker's published
// data-collector packet (General Serial Output Format) reference.
#include "app/gnss/drivers/DataCollectorPacket.h"

#include <cstdio>
#include <cstring>

#include "app/gnss/G2Base.h"
#include "app/gnss/GPSConfig.h"

namespace dcp {

const unsigned char kAppFileHeader[kHeaderSize] = {0, 0, 0, 3, 0, 1, 0};

int BuildPacket(unsigned char* out, int size, int type, const unsigned char* data, int count, bool withHeader)
{
    // The application header shares the one-byte length field with the data, so a packet that
    // carries it has room for 248 bytes of data instead of 255.
    const int h = withHeader ? kHeaderSize : 0;
    if (count < 0 || count + h > kMaxData || (count > 0 && !data) || size < count + h + 6)
        return 0;
    out[0] = kStx;
    out[1] = 0;
    out[2] = static_cast<unsigned char>(type);
    out[3] = static_cast<unsigned char>(count + h);
    if (h)
        std::memcpy(out + 4, kAppFileHeader, kHeaderSize);
    if (count)
        std::memcpy(out + 4 + h, data, static_cast<size_t>(count));
    const int n = count + h;
    // The sum runs from the status byte to the last data byte and leaves out STX, itself and ETX.
    // With the header alone n is 7: bytes 1 to 10 are summed, the sum goes to index 11, ETX to 12,
    // and the packet is 13 bytes long.
    out[4 + n] = G2Base::ByteSum(out, 1, n + 3);
    out[5 + n] = kEtx;
    return n + 6;
}

bool IsPacket(const unsigned char* frame, int length)
{
    if (!frame || length < 6 || frame[0] != kStx)
        return false;
    const int n = frame[3];
    // The length comparison has to come first: it proves that indexes 4 + n and 5 + n lie inside
    // the frame before they are read.
    return length == n + 6 && frame[5 + n] == kEtx && G2Base::ByteSum(frame, 1, n + 3) == frame[4 + n];
}

// Leaves m_dropped as it is, since that counts over the object's whole life.
void GsofReport::Reset()
{
    m_fill = 0;
    m_transmission = -1;
    m_nextPage = 0;
}

int GsofReport::AddPage(const unsigned char* page, int count)
{
    if (!page || count < 3)
        return 0;
    // The three leading bytes are the page's own header, so a page of count 3 is valid and adds
    // nothing to the report.
    const int transmission = page[0], index = page[1], last = page[2];
    const int slice = count - 3;
    if (index == 0) {
        // A new report begins; whatever was left of an earlier one lost its
        // last page.
        if (m_fill > 0)
            ++m_dropped;
        m_fill = 0;
        m_transmission = transmission;
        m_nextPage = 0;
    }
    // While m_nextPage is -1 no index can match, so the pages that follow a loss are refused until
    // a page 0 starts afresh. The capacity test precedes the copy: seven pages with 252 report
    // bytes each fill 1764, and an eighth would need 2016 of the 2000.
    if (index != m_nextPage || transmission != m_transmission || index > last || m_fill + slice > kCapacity) {
        // A lost report counts once; its remaining pages find -1 here and add nothing to the
        // count.
        if (m_nextPage != -1)
            ++m_dropped;
        m_fill = 0;
        m_nextPage = -1;
        return 0;
    }
    std::memcpy(m_buffer + m_fill, page + 3, static_cast<size_t>(slice));
    m_fill += slice;
    if (index != last) {
        m_nextPage = index + 1;
        return 0;
    }
    // m_fill stays as it is, because Size() reports the finished length from it.
    m_nextPage = 0;
    m_transmission = -1;
    return 1;
}

std::uint16_t Be16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Be32(const unsigned char* p)
{
    // The casts come before the shifts because a byte promotes to int, and a top byte of 0x80 or
    // more shifted by 24 would not fit a signed int.
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
float BeFloat(const unsigned char* p)
{
    const std::uint32_t u = Be32(p);
    float f;
    // Copying the bits avoids an aliasing violation and any numeric conversion: the bytes 3F 80 00
    // 00 become 1.0.
    std::memcpy(&f, &u, sizeof f);
    return f;
}
double BeDouble(const unsigned char* p)
{
    const std::uint64_t u = (static_cast<std::uint64_t>(Be32(p)) << 32) | Be32(p + 4);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
void PutBeDouble(unsigned char* p, double value)
{
    std::uint64_t u;
    std::memcpy(&u, &value, sizeof u);
    // Fills from the last byte backwards, taking the low byte each time, so the result is
    // big-endian on any host; 1.0 is written as 3F F0 and six zeros.
    for (int i = 7; i >= 0; --i, u >>= 8)
        p[i] = static_cast<unsigned char>(u & 0xFF);
}

namespace {

// What a record decoder gets: the record from its type byte, with at least
// the record's minimum length in hand.
struct RecordContext {
    G2Base& driver;
    GsofFlavour flavour;
    // Points into the caller's report and is valid only during the decode call.
    const unsigned char* r;
    int size;  // type byte, length byte and the record's bytes
    int& status;
};

// Turns the system code of a satellite block into the one-bit values that SystemList in
// G2Altus.cpp tests, for instance code 3 into 8 for Galileo. Code 4 and codes above 5 end up as 1.
int SystemOfCode(int code)
{
    switch (code) {
    case 0:
        return 2;
    case 1:
        return 32;
    case 2:
        return 4;
    case 3:
        return 8;
    case 5:
        return 16;
    default:
        return 1;
    }
}

void PositionTime(RecordContext& c)
{
    G2Data& w = c.driver.Work();
    const std::uint32_t ms = Be32(c.r + 2);
    const int week = static_cast<std::int16_t>(Be16(c.r + 6));
    // The integer division drops the milliseconds: 345600750 becomes 345600 s.
    w.position.time = G2Base::GpsWeekToDateTime(week, static_cast<double>(ms / 1000));
    w.satellites.satellitesUsed = c.r[8];
    const int flags1 = c.r[9], flags2 = c.r[10] & 7;
    // Solution type 2 is what Dop takes as "no solution". The Trimble flavour then only zeroes the
    // satellite count, while the others go through ResetSolution.
    if ((flags1 & 1) == 0) {
        w.position.solutionType = 2;
        if (c.flavour == GsofFlavour::Trimble) {
            w.satellites.satellitesUsed = 0;
            return;
        }
        if (c.flavour == GsofFlavour::TBD900)
            w.correction.age = -1.0;
        w.ResetSolution();
        return;
    }
    UINT type = 8;
    bool differential = true;
    // Only the low three bits of the second flag byte choose the type, so 0, 2, 5 and 6 keep the
    // default 8. Value 4 is the one case that depends on the flavour.
    switch (flags2) {
    case 1:
        type = 32;
        break;
    case 3:
        type = 2048;
        break;
    case 7:
        type = 32768;
        break;
    case 4:
        differential = false;
        type = c.flavour == GsofFlavour::Trimble ? 8 : 64;
        break;
    default:
        differential = false;
        break;
    }
    w.position.solutionType = type;
    // The report gives no age; the TBD900 family marks corrections as
    // present for the differential solutions. G2Trimble takes it from the
    // packet's status byte.
    if (c.flavour == GsofFlavour::TBD900)
        w.correction.age = differential ? 1.0 : -1.0;
}

// The angles arrive in radians and are stored in degrees. The antenna height is taken off the
// reported height, and a driver without a configuration counts it as 0.
void LatLonHeight(RecordContext& c)
{
    G2Data& w = c.driver.Work();
    const CGPSConfig* config = c.driver.GetConfig();
    const double antenna = config ? config->GetAntennaHeight(CGPSConfig::HeightL1) : 0.0;
    w.position.position.latitude = BeDouble(c.r + 2) * kRadToDeg;
    w.position.position.longitude = BeDouble(c.r + 10) * kRadToDeg;
    w.position.position.height = BeDouble(c.r + 18) - antenna;
    w.position.antennaHeight = antenna;
    w.position.antennaHeightKind = CGPSConfig::HeightL1;
    // The walk follows the order of the report, so records behind this one reach the working
    // record only after this call.
    c.driver.PublishData(1);
    if (c.flavour != GsofFlavour::CHC)
        c.status = 0;
}

void Baseline(RecordContext& c)
{
    G2Data& w = c.driver.Work();
    for (int i = 0; i < 3; ++i)
        w.position.vector[i] = BeDouble(c.r + 2 + 8 * i);
}

void Velocity(RecordContext& c)
{
    G2Data& w = c.driver.Work();
    w.position.speed = BeFloat(c.r + 3);
    w.position.course = BeFloat(c.r + 7) * kRadToDeg;
}

// Relies on the solution type in the working record, which is this epoch's only when record 1 came
// earlier in the report.
void Dop(RecordContext& c)
{
    G2Data& w = c.driver.Work();
    // Without a solution the receiver's DOPs describe nothing the surveyor
    // could use; the GPS-only receivers report them anyway.
    if (c.flavour != GsofFlavour::Trimble && w.position.solutionType == 2)
        return;
    w.satellites.pdop = BeFloat(c.r + 2);
    w.satellites.hdop = BeFloat(c.r + 6);
    w.satellites.vdop = BeFloat(c.r + 10);
}

void Covariance(RecordContext& c)
{
    G2Data& w = c.driver.Work();
    const double a = BeFloat(c.r + 6), b = BeFloat(c.r + 10), cc = BeFloat(c.r + 14);
    const double d = BeFloat(c.r + 18), e = BeFloat(c.r + 22), f = BeFloat(c.r + 26);
    // Six values are the upper triangle of a symmetric 3 x 3 matrix, written out here in full by
    // rows. The copy needs covariance to be an array of nine doubles.
    const double m[9] = {a, b, cc, b, d, e, cc, e, f};
    std::memcpy(w.position.covariance, m, sizeof m);
}

void Sigma(RecordContext& c)
{
    // The record gives sigma east at +6 and sigma north at +10: east is the
    // longitude's deviation, north the latitude's.
    G2Data& w = c.driver.Work();
    w.position.position.sdEast = BeFloat(c.r + 6);
    w.position.position.sdNorth = BeFloat(c.r + 10);
    w.position.position.sdHeight = BeFloat(c.r + 18);
}

// Satellite blocks of block bytes from first, as many as count says and the
// record holds.
void AddSatellites(RecordContext& c, int first, int count, int block, bool gpsOnly)
{
    G2DataSatelliteList& list = c.driver.Work().satellites;
    // A block is read only when it lies wholly inside the record: with first 3, blocks of 10 and a
    // size of 25, two blocks end at 23 and a third would need 33. A negative count adds none.
    for (int i = 0; i < count && first + (i + 1) * block <= c.size; ++i) {
        const unsigned char* s = c.r + first + i * block;
        G2DataSatellite sat;
        sat.id = s[0];
        // The GPS-only block has no system byte, so its fields sit one byte earlier than in the
        // other layout.
        const int flags = gpsOnly ? s[1] : s[2];
        sat.system = gpsOnly ? 2 : SystemOfCode(s[1]);
        // Signed, so that a satellite below the horizon keeps its negative elevation: 0xFB is -5.
        sat.elevation = static_cast<signed char>(gpsOnly ? s[3] : s[4]);
        sat.azimuth = static_cast<std::int16_t>(Be16(gpsOnly ? s + 4 : s + 5));
        // The byte counts quarter units, so 180 gives 45.0.
        sat.snr[0] = (gpsOnly ? s[6] : s[7]) * 0.25;
        sat.used = (flags & 0x40) ? 1 : 0;
        list.AddSatellite(sat);
    }
}

void GpsSatellites(RecordContext& c)
{
    c.driver.Work().satellites.RemoveAll();
    AddSatellites(c, 3, static_cast<signed char>(c.r[2]), 8, true);
}

void AllSatellites(RecordContext& c)
{
    c.driver.Work().satellites.RemoveAll();
    AddSatellites(c, 3, static_cast<signed char>(c.r[2]), 10, false);
}

void PagedSatellites(RecordContext& c)
{
    // The high half of this byte is the page number. Page 1 empties the list and later pages
    // append: 0x12 clears, 0x22 adds.
    if ((c.r[3] >> 4) == 1)
        c.driver.Work().satellites.RemoveAll();
    AddSatellites(c, 5, c.r[4], 10, false);
}

void ReceivedBase(RecordContext& c)
{
    G2DataCorrection& cor = c.driver.Work().correction;
    if ((c.r[2] & 0x08) == 0) {
        cor.Clear();
        return;
    }
    // The table admits this record from 3 bytes because the cleared flag needs no more. The full
    // form ends with the height at 29 to 36, and a shorter one leaves the earlier correction data
    // standing.
    if (c.size < 37)
        return;
    cor.referenceStation.Format(L"%d", static_cast<int>(Be16(c.r + 11)));
    cor.referencePosition.latitude = BeDouble(c.r + 13) * kRadToDeg;
    cor.referencePosition.longitude = BeDouble(c.r + 21) * kRadToDeg;
    cor.referencePosition.height = BeDouble(c.r + 29);
}

enum : unsigned { kTBD900 = 1, kTrimble = 2, kCHC = 4, kAll = 7 };

struct RecordKind {
    int type;
    int minSize;        // bytes from the type byte the decoder reads
    unsigned flavours;  // who decodes it
    void (*decode)(RecordContext&);
};

// One entry per record type; a record shorter than minSize is skipped.
const RecordKind kRecords[] = {
    {1, 11, kAll, PositionTime},
    {2, 26, kAll, LatLonHeight},
    {6, 26, kAll, Baseline},
    {8, 11, kAll, Velocity},
    {9, 14, kAll, Dop},
    {11, 30, kAll, Covariance},
    {12, 22, kAll, Sigma},
    {14, 3, kTrimble, GpsSatellites},
    {34, 3, kTBD900 | kCHC, AllSatellites},
    {35, 3, kTBD900 | kCHC, ReceivedBase},
    {48, 5, kCHC, PagedSatellites},
};

unsigned Bit(GsofFlavour f)
{
    // The last branch takes whatever is left, so a new flavour needs its own test here, its own
    // bit and a place in kAll.
    return f == GsofFlavour::TBD900 ? kTBD900 : f == GsofFlavour::Trimble ? kTrimble : kCHC;
}

const RecordKind* Find(GsofFlavour flavour, int type)
{
    for (const RecordKind& k : kRecords)
        if (k.type == type && (k.flavours & Bit(flavour)))
            return &k;
    return nullptr;
}

}  // namespace

bool GsofDecodes(GsofFlavour flavour, int type) { return Find(flavour, type) != nullptr; }

int DecodeGsofReport(G2Base& driver, GsofFlavour flavour, const unsigned char* report, int size, int& status)
{
    int decoded = 0;
    for (int o = 0; report && o + 2 <= size;) {
        const int recordSize = report[o + 1] + 2;
        if (o + recordSize > size)
            break;
        if (const RecordKind* kind = Find(flavour, report[o]); kind && recordSize >= kind->minSize) {
            RecordContext c{driver, flavour, report + o, recordSize, status};
            kind->decode(c);
            ++decoded;
        }
        // Steps by the record's own length whether or not it was decoded, so unknown and short
        // records are passed over. The step is at least 2, which ends the loop even on zero
        // lengths.
        o += recordSize;
    }
    return decoded;
}

}  // namespace dcp
