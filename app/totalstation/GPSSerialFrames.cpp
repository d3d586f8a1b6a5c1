// Frame detection of the device link: which received bytes make one frame,
// one detector per frame mode (text lines with terminators, binary packets
// with sync bytes and a length field, or mixtures of both).
#include <cstring>

#include "app/totalstation/GPSSerial.h"

namespace {

struct Detection {
    unsigned char terminators[4];
    bool& binaryBlock;  // mode 32
};

// Appends a byte; true when the frame is now complete. The caller keeps the
// length below CGPSSerial::kFrameSize, so one more byte and a zero fit.
using Detector = bool (*)(unsigned char b, char* f, int& len, Detection& d);

unsigned U(const char* f, int i) { return static_cast<unsigned char>(f[i]); }
unsigned Le16(const char* f, int i) { return U(f, i) | (U(f, i + 1) << 8); }
bool Printable(unsigned char b) { return b >= 32 && b <= 126; }

void Append(char* f, int& len, unsigned char b) { f[len++] = static_cast<char>(b); }
// For the modes that keep the frame a zero-ended text.
void AppendText(char* f, int& len, unsigned char b)
{
    f[len++] = static_cast<char>(b);
    f[len] = 0;
}

void Empty(char* f, int& len)
{
    len = 0;
    f[0] = 0;
}

// Moves the last three bytes to the front.
void RestartWithLastThree(char* f, int& len)
{
    std::memmove(f, f + len - 3, 3);
    len = 3;
    f[3] = 0;
}

bool IsTerminator(unsigned char b, const Detection& d)
{
    for (unsigned char t : d.terminators) {
        if (t == 0)
            return false;
        if (b == t)
            return true;
    }
    return false;
}

bool EndsWith(const char* f, int len, unsigned a, unsigned b)
{
    return len >= 2 && U(f, len - 2) == a && U(f, len - 1) == b;
}

// "$$" after other bytes starts the frame again.
bool RestartAtDollars(char* f, int& len)
{
    if (len <= 2 || !EndsWith(f, len, '$', '$'))
        return false;
    f[0] = f[1] = '$';
    len = 2;
    return true;
}

bool StartsAA4412(const char* f, int len) { return len >= 3 && U(f, 0) == 0xAA && U(f, 1) == 0x44 && U(f, 2) == 0x12; }

// A 0xAA 0x44 0x12 packet: header length at byte 3, message length at bytes
// 8 and 9, both non-zero; four check bytes follow.
bool AA4412Complete(const char* f, int len)
{
    if (len < 10)
        return false;
    const unsigned header = U(f, 3);
    const unsigned message = Le16(f, 8);
    return header != 0 && static_cast<unsigned>(len) >= header && message != 0 &&
           static_cast<unsigned>(len) == message + header + 4;
}

bool Mode2(unsigned char b, char* f, int& len, Detection& d)
{
    if (Printable(b))
        Append(f, len, b);
    return IsTerminator(b, d);
}

bool Mode4(unsigned char b, char* f, int& len, Detection& d)
{
    Append(f, len, b);
    return IsTerminator(b, d);
}

bool Mode8(unsigned char b, char* f, int& len, Detection&)
{
    Append(f, len, b);
    return true;
}

// ACK, NAK, or STX, two bytes, length N, N data bytes, one byte, ETX.
bool Mode16(unsigned char b, char* f, int& len, Detection&)
{
    Append(f, len, b);
    const int p = len - 1;
    if (p == 0) {
        if (b == 6 || b == 21)
            return true;
        if (b != 2)
            Empty(f, len);
        return false;
    }
    if (b == 3 && p >= 5) {
        const int n = static_cast<int>(U(f, 3));
        if ((p - 5) % 256 == n)
            return true;
        if (p - 5 > n)
            Empty(f, len);
    }
    return false;
}

// Text lines ended by CR or ">", and "$@" blocks whose total length is at
// bytes 6 and 7.
bool Mode32(unsigned char b, char* f, int& len, Detection& d)
{
    if (d.binaryBlock) {
        Append(f, len, b);
        if (len >= 8 && static_cast<unsigned>(len) == Le16(f, 6)) {
            d.binaryBlock = false;
            return true;
        }
        return false;
    }
    if (b == '\r')
        return true;
    if (static_cast<signed char>(b) < 32)
        return false;
    Append(f, len, b);
    if (len == 2 && f[0] == '$' && f[1] == '@') {
        d.binaryBlock = true;
        return false;
    }
    return b == '>';
}

// 0x5E, code, complement of the code, length N, N data bytes, check byte.
bool Mode64(unsigned char b, char* f, int& len, Detection&)
{
    Append(f, len, b);
    if (len == 1 && b != 0x5E) {
        Empty(f, len);
        return false;
    }
    if (len >= 3 && U(f, 1) + U(f, 2) != 255) {
        Empty(f, len);
        return false;
    }
    return len >= 5 && static_cast<unsigned>(len) == U(f, 3) + 5;
}

bool Mode128(unsigned char b, char* f, int& len, Detection& d)
{
    if (b == 0x12 && EndsWith(f, len, 0xAA, 0x44)) {
        Append(f, len, b);
        RestartWithLastThree(f, len);
        return false;
    }
    if (StartsAA4412(f, len)) {
        Append(f, len, b);
        return AA4412Complete(f, len);
    }
    if (b >= 32)
        Append(f, len, b);
    return IsTerminator(b, d);
}

// "[...B]" blocks: a 16-bit length n after the "]", complete at n + 5 bytes
// after it; otherwise text without control bytes.
bool Mode256(unsigned char b, char* f, int& len, Detection& d)
{
    AppendText(f, len, b);
    if (f[0] == '[' && len >= 4) {
        const void* found = std::memchr(f, ']', static_cast<size_t>(len));
        const char* close = static_cast<const char*>(found);
        if (close && close > f && close[-1] == 'B') {
            const int after = static_cast<int>(close - f) + 1;
            if (len - after >= 9)
                return static_cast<unsigned>(len) == static_cast<unsigned>(after) + Le16(f, after) + 5;
            return false;
        }
    }
    if (b < 32) {
        --len;
        f[len] = 0;
    }
    return IsTerminator(b, d);
}

// "$$" packets (length at byte 4) and lines, both ended by LF.
bool Mode512(unsigned char b, char* f, int& len, Detection&)
{
    Append(f, len, b);
    if (RestartAtDollars(f, len))
        return false;
    if (b != '\n')
        return false;
    if (len >= 2 && f[0] == '$' && f[1] == '$')
        return len >= 5 && static_cast<unsigned>(len) >= U(f, 4) + 9;
    return true;
}

bool Mode1024(unsigned char b, char* f, int& len, Detection& d)
{
    if ((len == 0 && b == 0xAA) || (len > 0 && U(f, 0) == 0xAA)) {
        AppendText(f, len, b);
        if ((len >= 2 && U(f, 1) != 0x44) || (len >= 3 && U(f, 2) != 0x12)) {
            Empty(f, len);
            return false;
        }
        // Zero header or message lengths are taken as they come.
        return len >= 10 && static_cast<unsigned>(len) >= U(f, 3) &&
               static_cast<unsigned>(len) == Le16(f, 8) + U(f, 3) + 4;
    }
    if (b == 0x12 && EndsWith(f, len, 0xAA, 0x44)) {
        AppendText(f, len, b);
        RestartWithLastThree(f, len);
        return false;
    }
    if (b >= 32)
        AppendText(f, len, b);
    return IsTerminator(b, d);
}

// 0x55 0xAB, length L, L bytes; also 0x55 0xAB 0x03 "$" and one byte.
bool Mode2048(unsigned char b, char* f, int& len, Detection&)
{
    Append(f, len, b);
    if ((len == 1 && b != 0x55) || (len == 2 && b != 0xAB)) {
        Empty(f, len);
        return false;
    }
    if (len < 3)
        return false;
    if (static_cast<unsigned>(len) == U(f, 2) + 3)
        return true;
    return len == 5 && U(f, 2) == 3 && f[3] == '$';
}

// "$BIN" blocks (length at bytes 6 and 7, 12 bytes of frame around it) and
// printable lines.
bool Mode4096(unsigned char b, char* f, int& len, Detection& d)
{
    if (len >= 4 && std::memcmp(f, "$BIN", 4) == 0) {
        AppendText(f, len, b);
        return len >= 8 && static_cast<unsigned>(len) == Le16(f, 6) + 12;
    }
    if (Printable(b))
        AppendText(f, len, b);
    return IsTerminator(b, d);
}

// "$$" packets whose length is at byte 5, ended by LF.
bool Mode8192(unsigned char b, char* f, int& len, Detection&)
{
    Append(f, len, b);
    if (RestartAtDollars(f, len))
        return false;
    return b == '\n' && len >= 7 && f[0] == '$' && f[1] == '$' && static_cast<unsigned>(len) >= U(f, 5) + 7;
}

// "#" packets (id, its complement, length N at byte 3, N + 8 bytes),
// 0xAA 0x44 0x12 packets and printable lines ended by CR LF.
bool Mode16384(unsigned char b, char* f, int& len, Detection&)
{
    Append(f, len, b);
    if (len > 3) {
        if (U(f, len - 3) == '#' && U(f, len - 2) + U(f, len - 1) == 255) {
            RestartWithLastThree(f, len);
            return false;
        }
        if (U(f, len - 3) == 0xAA && U(f, len - 2) == 0x44 && U(f, len - 1) == 0x12) {
            RestartWithLastThree(f, len);
            return false;
        }
    }
    if (f[0] == '#') {
        if (len >= 3 && U(f, 1) + U(f, 2) != 255) {
            Empty(f, len);
            return false;
        }
        return len >= 5 && static_cast<unsigned>(len) == U(f, 3) + 8;
    }
    if (StartsAA4412(f, len))
        return AA4412Complete(f, len);
    if (b != '\n' || len < 2 || f[len - 2] != '\r')
        return false;
    for (int i = 0; i < len - 2; ++i)
        if (!Printable(static_cast<unsigned char>(f[i])))
            return false;
    return true;
}

struct FrameModeEntry {
    int mode;
    Detector detect;  // null: every read is one frame, the reader cuts nothing
};

constexpr FrameModeEntry kFrameModes[] = {
    {1, nullptr},         {2, Mode2},         {4, Mode4},       {8, Mode8},       {16, Mode16},
    {32, Mode32},         {64, Mode64},       {128, Mode128},   {256, Mode256},   {512, Mode512},
    {1024, Mode1024},     {2048, Mode2048},   {4096, Mode4096}, {8192, Mode8192}, {16384, Mode16384},
};

const FrameModeEntry* FindMode(int mode)
{
    for (const FrameModeEntry& entry : kFrameModes)
        if (entry.mode == mode)
            return &entry;
    return nullptr;
}

}  // namespace

std::vector<int> CGPSSerial::FrameModes()
{
    std::vector<int> modes;
    for (const FrameModeEntry& entry : kFrameModes)
        modes.push_back(entry.mode);
    return modes;
}

int CGPSSerial::SetFrameMode(int mode, int interReadDelayMs)
{
    if (!FindMode(mode))
        return 0;
    m_frameMode.store(mode);
    m_interReadDelay.store(interReadDelayMs > 0 ? interReadDelayMs : 0);
    {
        std::lock_guard<std::mutex> lock(m_traceMutex);
        m_traceBinary = mode == 16;
    }
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_port || m_socket >= 0 ? 1 : 0;
}

bool CGPSSerial::DetectFrame(char byte, char* frame, int* length)
{
    if (!frame || !length || *length < 0 || *length >= kFrameSize)
        return false;
    const FrameModeEntry* entry = FindMode(m_frameMode.load());
    if (!entry || !entry->detect)
        return false;
    const std::uint32_t packed = m_terminators.load();
    Detection d{{static_cast<unsigned char>(packed), static_cast<unsigned char>(packed >> 8),
                 static_cast<unsigned char>(packed >> 16), static_cast<unsigned char>(packed >> 24)},
                m_binaryBlock};
    return entry->detect(static_cast<unsigned char>(byte), frame, *length, d);
}

void CGPSSerial::SetTerminators(const char* terminators)
{
    std::uint32_t packed = 0;
    for (int i = 0; terminators && i < 4 && terminators[i]; ++i)
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(terminators[i])) << (8 * i);
    m_terminators.store(packed);
}

void CGPSSerial::GetTerminators(char* out) const
{
    if (!out)
        return;
    const std::uint32_t packed = m_terminators.load();
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(packed >> (8 * i));
    out[4] = 0;
}
