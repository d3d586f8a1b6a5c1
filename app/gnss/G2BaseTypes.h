// Small records the receiver drivers share with the driver base: the radio
// settings a pass-through radio dialogue fills, and the per-constellation
// bookkeeping of drivers that interleave several GSA and GSV groups.
#pragma once

#include "core/CString.h"
#include "core/wintypes.h"

class CLinkEnvironment;
class G2DataSatelliteList;

// One radio's settings as a pass-through dialogue read or writes them.
class RadioSettings {
public:
    static constexpr int kMaxChannels = 60;
    static constexpr int kProtocolSlots = 50;
    // Protocols a radio's help listing may fill; the rest stay 0.
    static constexpr int kMaxProtocols = 48;

    struct Channel {
        CString label;
        double frequency = 0.0;  // hertz
    };

    void Assign(const RadioSettings& source) { *this = source; }

    int kind = 1;  // radio kind of the dialogue that filled it; 1 none
    // Entries in use; -1 while a text radio's current frequency is read.
    int channelCount = 0;
    int currentChannel = 0;  // index into channels, or the radio's number
    Channel channels[kMaxChannels];
    double frequency = 0.0;  // hertz
    int minPower = 0;        // milliwatts, found by probing
    int maxPower = 0;
    int power = 0;           // milliwatts
    int protocolCount = 0;
    int protocols[kProtocolSlots] = {};
    int protocol = 0;
    int modulation = 0;
    int scrambling = 0;
    int values[3] = {};
    int channelSpacing = 0;  // hertz: 25000, 12500, 6250 or 20000
    int values2[2] = {};
    int band = 0;  // MHz band of a UHF radio: 400 or 900; 0 not known
    int baud = 0;  // over-the-air link rate, as the radio states it
    double highestFrequency = 0.0;  // hertz: tuning range of the 400 MHz band
    double lowestFrequency = 0.0;
};

// The used satellites of one constellation's last GSA sentence.
class DataGSA {
public:
    static constexpr int kMaxNumbers = 30;
    // How long the list counts, milliseconds.
    static constexpr ULONGLONG kFreshMs = 3000;

    // clock: the tick source (not owned; null: the program's).
    explicit DataGSA(CLinkEnvironment* clock = nullptr);
    virtual ~DataGSA() = default;

    void Reset();
    // Appended; beyond kMaxNumbers the number is dropped.
    void Add(int number);
    // The number at index while the list is younger than kFreshMs; else 0.
    int GetAt(int index) const;
    int GetCount() const { return m_count; }
    // Marks every number as a used satellite of constellation in list.
    void MarkUsed(G2DataSatelliteList& list, int constellation) const;

private:
    ULONGLONG Now() const;

    CLinkEnvironment* m_clock;
    int m_numbers[kMaxNumbers] = {};
    int m_count = 0;
    ULONGLONG m_time = 0;
};

// When each constellation's GSV group arrived, this cycle and the previous
// one: the constellation whose group came last ends a cycle.
class DataGSV {
public:
    explicit DataGSV(CLinkEnvironment* clock = nullptr) : m_clock(clock) {}
    virtual ~DataGSV() = default;

    // constellation: 2, 4, 8, 16 or 32; others only move the last mark.
    void Mark(int constellation);
    void NextCycle();
    // Whether constellation's group came last in the previous cycle (GPS
    // before any cycle has completed).
    bool IsLatest(int constellation) const;

private:
    ULONGLONG Now() const;

    CLinkEnvironment* m_clock;
    ULONGLONG m_lastMark = 0;
    ULONGLONG m_previous[5] = {};
    ULONGLONG m_current[5] = {};
};
