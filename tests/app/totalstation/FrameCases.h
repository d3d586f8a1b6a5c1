// Frame detection cases, mode by mode: the bytes a device sends (noise
// before the sync bytes included) and the frames they make. Shared by the
// detector's test and the readers' test, which sends the same bytes over a
// terminal whole, byte by byte and in random pieces.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace kvtest {

// Both tests give each case a link of its own, so no case sees bytes or settings left by another
// and their order is free.
struct FrameCase {
    const char* name;
    // A power of two from 2 to 16384. Mode 1 has no case, as it cuts by reads and not by bytes;
    // the detector's test fails when another mode lacks one.
    int mode;
    const char* terminators;
    std::string bytes;
    // In the order they must arrive. Empty means that nothing may complete: the detector's test
    // checks that, while the readers' test skips the case, having no frame to wait for.
    std::vector<std::string> frames;
};

// Takes int because 0xAA does not fit a signed char and braces would refuse it as narrowing; the
// cast keeps the low eight bits.
inline std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

inline std::string Zeros(size_t n) { return std::string(n, '\0'); }

// A 0xAA 0x44 0x12 packet: a header of header bytes (its length at byte 3,
// the message length at bytes 8 and 9), the message and four check bytes.
inline std::string Packet4412(int header, const std::string& message)
{
    // The message length goes low byte first: 4 becomes 4, 0 and 300 would become 0x2C, 1.
    std::string p = Bytes({0xAA, 0x44, 0x12, header}) + Zeros(4) +
                    Bytes({static_cast<int>(message.size() & 0xFF), static_cast<int>(message.size() >> 8)});
    // Ten bytes stand by now, so a header of 28 gets 18 zeros and one of 12 gets two. Below 10 the
    // unsigned subtraction would wrap to a huge count.
    p += Zeros(static_cast<size_t>(header) - p.size());
    // The check bytes are fixed, not computed, so the cases test where a frame ends and not
    // whether its checksum holds.
    return p + message + Bytes({1, 2, 3, 4});
}

inline const std::vector<FrameCase>& FrameCases()
{
    // 28 + 4 + 4 = 36 bytes. The message ends in CR, the terminator set for its cases, so a cut
    // there would lose the check bytes.
    static const std::string packet128 = Packet4412(28, "msg\r");
    static const std::string packet1024 = Packet4412(12, "");
    static const std::string bracket = std::string("[XB]") + Bytes({4, 0}) + "ab\rdefg";
    // The count 2 covers LF and d; four bytes follow, which makes 11. The next packet has count 0
    // and 9 bytes.
    static const std::string dollar512 = std::string("$$ab") + Bytes({2}) + "\ndefg\n";
    static const std::string short512 = std::string("$$ab") + Bytes({0}) + "cde\n";
    static const std::string bin4096 = std::string("$BINid") + Bytes({2, 0, 0, 1, '\r', 0x7F}) + "ef";
    static const std::string dollar8192 = std::string("$$abc") + Bytes({1}) + "d\n";
    static const std::string hash16384 = Bytes({'#', 0x21, 0xDE, 1}) + "abcde";
    // Literals such as "A\x01" "B" are split because a hex escape takes every hex digit after it:
    // "\x01B" would be the single byte 0x1B.
    static const std::vector<FrameCase> cases = {
        {"an NMEA sentence ended by CR LF", 2, "\r\n", "$GPGGA,1*00\r\n", {"$GPGGA,1*00"}},
        {"control and high bytes dropped", 2, "\r", "A\x01" "B\x80" "C\r", {"ABC"}},
        {"the terminator kept", 4, "\r", "AB\x01\rC\r", {"AB\x01\r", "C\r"}},
        {"one-byte frames", 8, "\r", "ab", {"a", "b"}},
        {"STX packet", 16, "\r", Bytes({2, 'x', 'y', 0, 'z', 3}), {Bytes({2, 'x', 'y', 0, 'z', 3})}},
        {"ACK and NAK", 16, "\r", Bytes({6, 21}), {Bytes({6}), Bytes({21})}},
        {"noise before the STX, ETX inside the data", 16, "\r", Bytes({'Q', 'R', 2, 'x', 'y', 2, 3, 'd', 'z', 3}),
         {Bytes({2, 'x', 'y', 2, 3, 'd', 'z', 3})}},
        {"ETX past the expected place", 16, "\r", Bytes({2, 'x', 'y', 0, 'z', 'w', 3, 21}), {Bytes({21})}},
        {"prompt and line", 32, "\r", "OK>AB\r", {"OK>", "AB"}},
        {"a $@ block holding CR", 32, "\r", std::string("$@ab\rd") + Bytes({10, 0}) + "xyZ\r",
         {std::string("$@ab\rd") + Bytes({10, 0}) + "xy", "Z"}},
        {"radio packet after noise and a broken start", 64, "\r",
         Bytes({'x', 0x5E, 0x10, 0x10, 0x5E, 0x10, 0xEF, 2, 'a', 'b', 0x55}),
         {Bytes({0x5E, 0x10, 0xEF, 2, 'a', 'b', 0x55})}},
        {"noise then a packet", 128, "\r", "xyz" + packet128, {packet128}},
        {"a text line", 128, "\r", "#HELLO\r", {"#HELLO"}},
        {"message length 0 never completes", 128, "\r", Packet4412(28, "") + Zeros(8), {}},
        {"text without control bytes", 256, "\r", "AB\x01" "C\r", {"ABC"}},
        {"a bracket block holding CR", 256, "\r", bracket, {bracket}},
        {"a bracket block length below 4 never completes", 256, "\r",
         std::string("[XB]") + Bytes({2, 0}) + "abcdefgh\r", {}},
        {"$$ packet holding LF, then a line", 512, "\r", dollar512 + "HELLO\n", {dollar512, "HELLO\n"}},
        {"junk, then a $$ packet", 512, "\r", "junk" + short512, {short512}},
        {"noise then a packet of message length 0", 1024, "\r", "Zx" + packet1024, {packet1024}},
        {"a broken sync, then text", 1024, "\r", Bytes({0xAA, 0x45}) + "OK\x01\r", {"OK"}},
        {"radio pass-through", 2048, "\r",
         Bytes({'z', 0x55, 0xAC, 0x55, 0xAB, 3, 'a', 'b', 'c', 0x55, 0xAB, 3, '$', 'x'}),
         {Bytes({0x55, 0xAB, 3, 'a', 'b', 'c'}), Bytes({0x55, 0xAB, 3, '$', 'x'})}},
        {"a $BIN block and a sentence", 4096, "\r", bin4096 + "$GPGGA,1\r", {bin4096, "$GPGGA,1"}},
        {"a line never completes, a $$ packet does", 8192, "\r", "hello\n" + dollar8192, {dollar8192}},
        {"printable lines and a lone CR LF", 16384, "\r", "ABC\r\n\r\n", {"ABC\r\n", "\r\n"}},
        {"noise then a # packet", 16384, "\r", "zz" + hash16384, {hash16384}},
        {"noise then a 0xAA 0x44 0x12 packet", 16384, "\r", "q" + packet128, {packet128}},
        {"a control byte keeps the line open", 16384, "\r", "A\x01" "B\r\n", {}},
    };
    return cases;
}

}  // namespace kvtest
