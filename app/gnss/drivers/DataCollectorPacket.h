// The data-collector packet protocol of the receivers built on Trimble-style
// boards (STX, status, type, length, data, 8-bit sum, ETX), the paged
// general-output (GSOF) reports they send, and the one table that decodes
// the report records into the working record for every driver that reads
// them (G2TBD900, G2Trimble, G2CHC).
#pragma once

#include <cstdint>

class G2Base;

namespace dcp {

constexpr unsigned char kStx = 0x02;
constexpr unsigned char kEtx = 0x03;
constexpr unsigned char kAck = 0x06;
constexpr unsigned char kNak = 0x15;
// The data field of a packet holds at most this many bytes.
constexpr int kMaxData = 255;
// The application-file header that leads the records of a settings packet.
constexpr int kHeaderSize = 7;
extern const unsigned char kAppFileHeader[kHeaderSize];

// Builds a packet into out (room for size bytes): the header first when
// withHeader, then count bytes of data. The packet's length, or 0 when data
// and header do not fit one length byte or out is too small.
int BuildPacket(unsigned char* out, int size, int type, const unsigned char* data, int count, bool withHeader);

// True when frame is one whole packet: STX, a length byte that matches the
// frame's length, the 8-bit sum and ETX.
bool IsPacket(const unsigned char* frame, int length);

// The pages of one general-output report, put back together in a fixed
// buffer. A report whose pages would overflow the buffer, or whose pages
// arrive out of order or from another transmission (a lost page), is
// dropped whole: a half report never reaches the decoder.
class GsofReport {
public:
    static constexpr int kCapacity = 2000;

    // One page: transmission number, page index, last page index, then
    // count - 3 bytes of the report. 1 when the report is complete (Data()
    // and Size() hold it until the next page), 0 when more pages follow or
    // the page was dropped.
    int AddPage(const unsigned char* page, int count);
    const unsigned char* Data() const { return m_buffer; }
    int Size() const { return m_fill; }
    void Reset();
    // Reports dropped since construction (overflow, lost or stray page).
    int Dropped() const { return m_dropped; }

private:
    unsigned char m_buffer[kCapacity] = {};
    int m_fill = 0;
    int m_transmission = -1;
    int m_nextPage = 0;  // -1: waiting for a page 0
    int m_dropped = 0;
};

// The differences between the drivers that read the same records.
enum class GsofFlavour {
    TBD900,   // correction age from record 1; records 34 and 35
    Trimble,  // record 14 of GPS satellites; record 9 always; no 34, 35
    CHC,      // records 34, 35 and the paged satellites of record 48
};

// Decodes every record of a report (type, length L, L bytes; a record that
// runs past the end ends the walk) into driver's working record. status is
// set to 0 by the position record of the flavours that do so. The number of
// records decoded.
int DecodeGsofReport(G2Base& driver, GsofFlavour flavour, const unsigned char* report, int size, int& status);

// The record types a flavour decodes, for the registry test: true when
// DecodeGsofReport acts on type.
bool GsofDecodes(GsofFlavour flavour, int type);

// Big-endian readers of the reports; the caller has checked the bounds.
std::uint16_t Be16(const unsigned char* p);
std::uint32_t Be32(const unsigned char* p);
float BeFloat(const unsigned char* p);
double BeDouble(const unsigned char* p);
void PutBeDouble(unsigned char* p, double value);

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

}  // namespace dcp
