// A receiver driver family. The factory makes it for the model codes of its
// table rows and then sets the profile set and flow control; the family's
// receiver commands override the G2Base operations.
#pragma once

#include <atomic>
#include <mutex>
#include <cstdint>
#include <string>

#include "app/gnss/G2Base.h"

class G2Altus : public G2Base {
public:
    explicit G2Altus(CGPSConfig* profiles) : G2Base(profiles) {}

    // The text of a fixed-length character field of a binary message: length
    // bytes at position of frame (frameLength bytes), ended at the first zero
    // byte. A field reaching past the frame is cut at its end; empty when it
    // starts outside it.
    static std::string GetFixedString(const unsigned char* frame, int frameLength, int position, int length);

    // The CRC of an SBF block: CCITT polynomial 0x1021, seed 0, over the
    // bytes from offset 4 to the block's end.
    static std::uint16_t SbfCrc(const unsigned char* bytes, int count);

    // SBF blocks ("$@", CRC checked, lengths checked before every field);
    // a damaged or short block is dropped with one trace line.
    int ParseMessage(const char* frame, int length, int& status) override;

    std::uint32_t UpTime() const { return m_upTime.load(); }
    // Status the prompt delivers: 1 after "$R?", 0 after "$R:" or "$R;".
    int ReplyState() const { return m_replyState.load(); }
    int SignalQuality() const { return m_signalQuality.load(); }
    // 2 G24, 3 C24, 4 H24; 0 unknown.
    int ModemKind() const { return m_modemKind.load(); }
    // 1 while a caster's source table is read through the modem.
    void SetSourcetableMode(int mode) { m_sourcetableMode.store(mode); }
    std::string ReceiverAntennaId() const;
    int RejectedBlocks() const { return m_rejected.load(); }

private:
    int ParseSbf(const unsigned char* block, int length, int& status);
    int ParseLine(const CString& line, int& status);

    std::atomic<int> m_replyState{2};
    std::atomic<int> m_signalQuality{0};
    std::atomic<int> m_modemKind{0};
    std::atomic<int> m_sourcetableMode{0};
    mutable std::mutex m_antennaMutex;
    std::string m_antennaId;  // under m_antennaMutex
    int m_offsetsReceived = 0;
    std::string m_lastPending;  // the monitor thread's
    double m_offsets[2] = {};

    std::atomic<std::uint32_t> m_upTime{0};  // seconds
    std::atomic<int> m_rejected{0};
    unsigned m_correctionsReceived = 0;  // the monitor thread's
    unsigned m_correctionsSeen = 0;
    G2DataPosGeod m_lastPosition;
};
