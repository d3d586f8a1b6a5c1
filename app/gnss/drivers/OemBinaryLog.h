// The OEM-style binary logs (0xAA 0x44 0x12, header, message, CRC-32) that
// the CHC OEM board and the ComNav receivers send: completeness, the CRC and
// the decoding of the position, DOP, reference-station, baseline and
// satellite logs into a driver's working record.
#pragma once

class G2Base;

namespace oemlog {

enum class Flavour { CHC, ComNav };

// The ids of the satellites used, from the DOP log (CHC) or GSA sentences.
struct UsedIds {
    static constexpr int kMax = 50;
    int ids[kMax] = {};
    int count = 0;
    void Clear() { count = 0; }
    // false when the list is full (the id is not added).
    bool Add(int id);
};

// The bytes of the whole log that starts at b (have bytes in hand): header
// + message + 4; 0 while its header is not in hand, -1 when b does not start
// a log or its header length is impossible.
int LogLength(const unsigned char* b, int have);
// True when the log's CRC-32 (little-endian after the message) is right.
bool CrcOk(const unsigned char* log, int length);
// Decodes a whole log whose CRC was checked; used (may be null) receives
// the DOP log's ids on the CHC flavour. 1 when the log was one of ours.
int Decode(G2Base& driver, Flavour flavour, const unsigned char* log, int length, UsedIds* used);

}  // namespace oemlog
