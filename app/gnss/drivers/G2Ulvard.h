// The driver of the Ulvard receiver: the OEM4 command set of G2Novatel5,
// every text command carried in a '#' packet (code 11), the receiver's own
// functions (identity, battery, radio, GSM modem, caster) as packets with
// codes of their own, and a smaller set of logs.
//
// Packet: "#", code, 255 - code, data length n (at most 255), n data bytes,
// the 16-bit check value of the data (low byte first). A reply packet whose
// check value fails is dropped with one trace line; a packet over 255 data
// bytes is refused whole with an error, never cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/gnss/drivers/G2Novatel5.h"

class G2Ulvard : public G2Novatel5 {
public:
    static constexpr int kMaxData = 255;

    explicit G2Ulvard(CGPSConfig* profiles);
    ~G2Ulvard() override;

    // CRC-16 of the CCITT polynomial 0x1021 with its table in the
    // most-significant-bit-first form, stepped least significant bit first,
    // initial value 0, no final XOR ("abc" gives 0xC390).
    static std::uint16_t Crc16(const unsigned char* bytes, int count);
    // The packet as sent; empty when the data do not fit one packet.
    static std::vector<unsigned char> MakePacket(int code, const unsigned char* data, int length);
    // Up to n bytes of data at position as text, ended at its first zero.
    static CString GetPacketText(const unsigned char* data, int position, int n);

    // 1 when the receiver acknowledged; reply/replyLength (may be null) get
    // the kept reply frame (room for kCommandSize bytes).
    int SendPacket(int code, const unsigned char* data, int length, unsigned char* reply = nullptr,
                   int* replyLength = nullptr);
    // Packet 11 with the text and CR LF: 0 acknowledged, else 1; the
    // driver's default time-out, one try.
    int SendLine(const char* text, int timeoutSeconds = -1, int tries = 1, int pauseMs = 1000) override;

    int Identify() override;
    int Initialize() override;
    int QueryReceiverInfo() override;
    int QueryReferenceStation() override { return 1; }
    int QueryLBandStatus() override { return 0; }
    int StartOutputs() override;
    int SetConstellations() override { return SetUlvardConstellations(m_selectedConstellations); }
    int SetUlvardConstellations(int mask);
    int ResetRtkEngine() override;
    int RequestSourcetable(int argument) override;
    int ConnectModemToCaster(const char* mountpoint, int format, int uploadPosition) override;
    int StartCorrections(int linkKind, int argument, const int profileValues[7]) override;
    int StopCorrections() override;
    int SetRoverMode(int format) override;
    int StartBase() override;
    int StartBaseAt(double latitude, double longitude, double height, int stationId);
    int GetLinkInfoItems() override;
    int ParseMessage(const char* frame, int length, int& status) override;

    // Reply packets of the receiver's own codes; 1 when one completed the
    // waiting packet.
    int ParseReplyPacket(const char* frame, int length, int& status);
    std::string TableText() const;

protected:
    CString PendingText() const override;

private:
    int Packet(int code, std::initializer_list<unsigned char> data = {})
    {
        const std::vector<unsigned char> v(data);
        return SendPacket(code, v.empty() ? nullptr : v.data(), static_cast<int>(v.size()));
    }
    int Packet(int code, const std::vector<unsigned char>& v)
    {
        return SendPacket(code, v.empty() ? nullptr : v.data(), static_cast<int>(v.size()));
    }
    int GsmStart();

    std::vector<unsigned char> m_lastReply;
    std::string m_tableText;
};
