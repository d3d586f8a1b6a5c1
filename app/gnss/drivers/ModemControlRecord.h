// A control record for a cellular modem behind a receiver port: a head of
// five 32-bit little-endian words (magic 0x113388BB, record type, data
// length, 0, byte sum of the data) followed by the data. The receiver driver
// sends head and data as hex text in its "sendhex" command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ModemControlRecord {
public:
    static constexpr std::uint32_t kMagic = 0x113388BBu;
    static constexpr int kHeadSize = 20;
    // Longest data a record carries, bytes.
    static constexpr int kMaxData = 4096;
    enum Type : std::uint32_t {
        Socket = 1,
        Data = 4,
        Disconnect = 5,
        Bearer = 23,
        Connect = 27,
        NetworkLogin = 34,
        NtripLogin = 35,
    };

    ModemControlRecord() { Reset(); }

    // Frees the data, zeroes the record and sets the magic.
    void Reset();
    // A copy of length bytes, its length and its byte sum; no data for a
    // length below 1 or above kMaxData (then 0).
    int SetData(const void* bytes, int length);

    // "socket://%s:%d" and its zero byte.
    void MakeSocketAddress(const char* address, int port);
    void MakeData(const void* bytes, int length);
    // Closes the connection (no data).
    void MakeClose();
    // Sent after a socket record and before its data, not awaited (no data).
    void MakeType27();
    // Starts the GPRS link: "%s\n%s\n%s\n%d\n" (GSM user, GSM password,
    // APN, number) and its zero.
    void MakeGprsAttach(const char* user, const char* password, const char* apn, int number);
    // "%s\n%s\n%s\n%d\n%s\n%d\n%d\n" with the last two numbers 0.
    void MakeTcpConnect(const char* user, const char* password, const char* address, int port, const char* text);
    // The same form, the last number 10.
    void MakeNtripConnect(const char* user, const char* password, const char* caster, int port,
                        const char* mountpoint, int sendNmea);

    std::uint32_t GetType() const { return m_type; }
    std::uint32_t GetLength() const { return static_cast<std::uint32_t>(m_data.size()); }
    std::uint32_t GetSum() const { return m_sum; }
    const std::vector<unsigned char>& GetData() const { return m_data; }
    // The 20-byte head as sent.
    std::vector<unsigned char> Head() const;

private:
    void MakeText(std::uint32_t type, const std::string& text);

    std::uint32_t m_magic = 0;
    std::uint32_t m_type = 0;
    std::uint32_t m_sum = 0;
    std::vector<unsigned char> m_data;
};
