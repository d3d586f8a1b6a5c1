/*
 * Converts text between wide strings and Windows-1252, UTF-8, UTF-16 or UTF-32 bytes, and guesses
 * which of these a block of bytes holds. A wide character stands for a whole code point, so
 * surrogate pairs are joined on reading and a lone surrogate becomes U+FFFD. text_kind classifies
 * the head of a text and decode_text then turns the bytes into a wide string by that kind. The two
 * Win32-style functions at the end wrap the same converters with caller-supplied buffers and
 * SetLastError.
 */
#include "core/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
// Windows-1252 0x80..0x9F; the undefined bytes keep their own value.
const wchar_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The two Win32-style functions treat each code page other than CP_UTF8 as Windows-1252.
bool is_utf8(UINT cp) { return cp == CP_UTF8; }

// The length of the leading run of bytes below 0x80, eight at a time.
size_t ascii_prefix(std::string_view bytes) {
    const char* p = bytes.data();
    const size_t n = bytes.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        // memcpy allows a read from an unaligned address.
        std::memcpy(&word, p + i, 8);
        // The mask picks the top bit of each of the eight bytes, so byte order does not matter. On
        // a hit i stays at the start of the block, and the byte loop below finds the exact place.
        if (word & 0x8080808080808080ull) break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
    return i;
}

// The caller provides room for n characters at dst; no terminator is written.
void widen_ascii(const char* src, size_t n, wchar_t* dst) {
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<wchar_t>(static_cast<unsigned char>(src[i]));
}

// Decodes bytes from `from` on and appends to out. Malformed UTF-8 gives
// U+FFFD for each bad byte; overlong forms, surrogates and values above
// U+10FFFF are malformed. bad, when given, counts the malformed bytes.
void decode_utf8(std::string_view bytes, size_t from, std::wstring& out, size_t* bad = nullptr) {
    size_t i = from;
    const size_t n = bytes.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t minimum;
        // The lead byte's high bits give the number of continuation bytes, and minimum is the
        // smallest code that needs this length. For C3 A9, extra is 1 and cp starts as 3, then
        // becomes (3 << 6) | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; minimum = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; minimum = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; minimum = 0x10000; }
        else { out += L'\xFFFD'; ++i; if (bad) ++*bad; continue; }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            // The text ends inside a character.
            if (i + k >= n) { ok = false; break; }
            unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The minimum test catches overlong forms: C0 80 decodes to 0, which is below 0x80.
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += L'\xFFFD';
            // Skips only the lead byte, so a good character after a broken one is not lost: E2 82
            // 41 gives U+FFFD twice and then 'A'.
            ++i;
            if (bad) ++*bad;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += extra + 1;
    }
}
}  // namespace

namespace kv {

// Only 0x80..0x9F needs the table; every other byte equals its code point.
wchar_t ansi_to_wide(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return static_cast<wchar_t>(byte);
}

// Reverses ansi_to_wide. Since the undefined bytes stand in the table as themselves, each byte
// survives the trip to wide and back. When false is returned, byte has not been written.
bool wide_to_ansi(wchar_t ch, unsigned char& byte) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        byte = static_cast<unsigned char>(ch);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == ch) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::wstring ansi_to_wstring(std::string_view bytes) {
    // One byte always gives one wide character, so the result is sized at once and both loops
    // write by the same index.
    std::wstring out(bytes.size(), L'\0');
    wchar_t* dst = out.data();
    const size_t ascii = ascii_prefix(bytes);
    widen_ascii(bytes.data(), ascii, dst);
    for (size_t i = ascii; i < bytes.size(); ++i) dst[i] = ansi_to_wide(static_cast<unsigned char>(bytes[i]));
    return out;
}

std::string wstring_to_ansi(std::wstring_view text, char replacement, bool* usedReplacement) {
    std::string out;
    out.reserve(text.size());
    // Cleared first, so the caller gets a definite answer even for empty text.
    if (usedReplacement) *usedReplacement = false;
    for (wchar_t ch : text) {
        unsigned char b;
        if (wide_to_ansi(ch, b)) {
            out += static_cast<char>(b);
        } else {
            out += replacement;
            if (usedReplacement) *usedReplacement = true;
        }
    }
    return out;
}

// Decodes everything through decode_utf8 without the ASCII shortcut; the result is the same as
// that of utf8_to_wstring.
std::wstring utf8_to_wstring_general(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    decode_utf8(bytes, 0, out);
    return out;
}

std::wstring utf8_to_wstring(std::string_view bytes) {
    // Names, codes and coordinates of a job file are nearly always plain
    // ASCII: a whole-ASCII text is widened byte for byte without decoding,
    // and a text with an ASCII head is decoded from its first other byte on.
    const size_t ascii = ascii_prefix(bytes);
    std::wstring out(ascii, L'\0');
    widen_ascii(bytes.data(), ascii, out.data());
    if (ascii == bytes.size()) return out;
    // The byte count is enough room, because each character written, U+FFFD included, uses up at
    // least one byte.
    out.reserve(bytes.size());
    decode_utf8(bytes, ascii, out);
    return out;
}

std::string wstring_to_utf8(std::wstring_view text) {
    std::string out;
    append_utf8(out, text);
    return out;
}

void append_utf8(std::string& out, std::wstring_view text) {
    // Names, codes and numbers are nearly always plain ASCII: a run of it
    // goes in one piece.
    size_t i = 0;
    const size_t n = text.size();
    // A lower bound only: each wide character gives one to four bytes.
    out.reserve(out.size() + n);
    while (i < n) {
        size_t ascii = i;
        while (ascii < n && static_cast<uint32_t>(text[ascii]) < 0x80) ++ascii;
        if (ascii > i) {
            const size_t at = out.size();
            out.resize(at + (ascii - i));
            char* dst = out.data() + at;
            for (size_t k = i; k < ascii; ++k) *dst++ = static_cast<char>(text[k]);
            i = ascii;
            // The run reached the end of the text, so there is no character left to read below.
            if (i == n) break;
        }
        uint32_t cp = static_cast<uint32_t>(text[i++]);
        // Surrogates and values beyond Unicode have no UTF-8 form. The cast to unsigned makes a
        // negative wchar_t a huge value, which is caught here too.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        // ASCII has been taken by the run above, so two bytes is the shortest form left.
        if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Four bits, then six and six: U+20AC gives E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

// Applies the same rules as decode_utf8 but stops at the first malformed character. Empty and pure
// ASCII text count as UTF-8. With whole false, a character cut off by the end of bytes is
// accepted.
bool is_utf8(std::string_view bytes, bool whole) {
    const size_t n = bytes.size();
    size_t i = ascii_prefix(bytes);
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        uint32_t minimum;
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; minimum = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; minimum = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; minimum = 0x10000; }
        else return false;
        for (size_t k = 1; k <= extra; ++k) {
            // A head read up to a size may end inside a character.
            if (i + k >= n) return !whole;
            const unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Tries byte order marks first, then the pattern of zero bytes, and last whether the bytes form
// UTF-8. The order matters, because ASCII text in UTF-16 without a mark would also pass as UTF-8.
TextKind text_kind(std::string_view head, bool whole) {
    using namespace std::string_view_literals;
    auto starts = [head](std::string_view mark) { return head.substr(0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF"sv)) return TextKind::utf8_marked;
    // The UTF-32 little-endian mark begins with the UTF-16 one.
    if (starts("\xFF\xFE\0\0"sv)) return TextKind::utf32le;
    // The sv suffix keeps the zero bytes in the mark; a plain literal would end at its first zero,
    // become an empty mark and match every text.
    if (starts("\0\0\xFE\xFF"sv)) return TextKind::utf32be;
    if (starts("\xFF\xFE"sv)) return TextKind::utf16le;
    if (starts("\xFE\xFF"sv)) return TextKind::utf16be;
    // Without a mark, Latin text is three zero bytes in every four in UTF-32
    // and one in every two in UTF-16; the zeros' places give the byte order.
    const size_t n = std::min<size_t>(head.size(), 4096);
    // Shorter heads give too few units to judge, so without a mark they count as binary if they
    // hold a zero byte.
    if (n >= 8) {
        size_t zero[4] = {0, 0, 0, 0};
        const size_t quads = n / 4;
        // Counts zeros by their place within each group of four. "Test" in little-endian UTF-16
        // gives {0, 2, 0, 2} with quads 2: the UTF-32 tests fail, odd is 4 of 4 pairs and even is
        // 0, hence utf16le.
        for (size_t i = 0; i < quads * 4; ++i) zero[i % 4] += head[i] == '\0' ? 1 : 0;
        // At least nine tenths, in whole numbers, so that some characters beyond Latin do not
        // spoil the guess.
        auto most = [quads](size_t count) { return count * 10 >= quads * 9; };
        // The top byte of a UTF-32 unit is zero for every valid code point, so all groups must
        // agree on it, while the next byte need only mostly be zero.
        if (zero[3] == quads && most(zero[2]) && zero[0] == 0) return TextKind::utf32le;
        if (zero[0] == quads && most(zero[1]) && zero[3] == 0) return TextKind::utf32be;
        const size_t even = zero[0] + zero[2], odd = zero[1] + zero[3], pairs = quads * 2;
        if (odd * 10 >= pairs * 9 && even == 0) return TextKind::utf16le;
        if (even * 10 >= pairs * 9 && odd == 0) return TextKind::utf16be;
    }
    // A zero byte that fits neither pattern marks the data as not text.
    if (head.find('\0') != std::string_view::npos) return TextKind::binary;
    return is_utf8(head, whole) ? TextKind::utf8 : TextKind::ansi;
}

bool is_utf16(TextKind kind) { return kind == TextKind::utf16le || kind == TextKind::utf16be; }
bool is_utf32(TextKind kind) { return kind == TextKind::utf32le || kind == TextKind::utf32be; }

std::wstring decode_text(std::string_view bytes, TextKind kind) {
    const size_t unit = is_utf32(kind) ? 4 : is_utf16(kind) ? 2 : 1;
    if (unit == 1) {
        if (kind == TextKind::ansi || kind == TextKind::binary) return ansi_to_wstring(bytes);
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        // The kind may come from the head alone, so unmarked text is checked again here and falls
        // back to Windows-1252 if it is not UTF-8 after all. Marked text stays UTF-8, and its bad
        // bytes become U+FFFD.
        return kind == TextKind::utf8_marked || is_utf8(bytes) ? utf8_to_wstring(bytes) : ansi_to_wstring(bytes);
    }
    const bool little = kind == TextKind::utf16le || kind == TextKind::utf32le;
    // Reads one unit at byte offset i, highest byte first: little-endian AC 20 is taken from its
    // last byte and gives 0x20AC. The caller makes sure that i + unit lies within bytes.
    auto at = [&](size_t i) {
        uint32_t value = 0;
        for (size_t k = 0; k < unit; ++k) {
            const uint32_t b = static_cast<unsigned char>(bytes[i + (little ? unit - 1 - k : k)]);
            value = (value << 8) | b;
        }
        return value;
    };
    std::wstring out;
    out.reserve(bytes.size() / unit);
    size_t i = 0;
    // Drops a byte order mark, which reads as 0xFEFF only in the matching byte order.
    if (bytes.size() >= unit && at(0) == 0xFEFF) i = unit;
    for (; i + unit <= bytes.size(); i += unit) {
        uint32_t cp = at(i);
        if (unit == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 2 * unit <= bytes.size()) {
            const uint32_t low = at(i + unit);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600. The extra step below skips the low half.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += unit;
            }
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        out += static_cast<wchar_t>(cp);
    }
    // A unit cut at the end of the file.
    if (i < bytes.size()) out += L'\xFFFD';
    return out;
}

}  // namespace kv

// Call with dstSize 0 to learn the needed size, then again with a buffer. The flags argument is
// ignored. Converting zero characters also returns 0, but without setting an error.
int MultiByteToWideChar(UINT codePage, DWORD, const char* src, int srcLength, wchar_t* dst, int dstSize) {
    if (!src || dstSize < 0 || (dstSize > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative length means zero-terminated text, and the terminator is converted and counted:
    // "abc" gives 4. With an explicit length no terminator is added.
    size_t n = srcLength < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLength);
    std::string_view in(src, n);
    std::wstring out = is_utf8(codePage) ? kv::utf8_to_wstring(in) : kv::ansi_to_wstring(in);
    if (dstSize == 0) return static_cast<int>(out.size());
    // Nothing is written when the buffer is too small, so the caller never sees a partial result.
    if (out.size() > static_cast<size_t>(dstSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(dst, out.data(), out.size());
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* src, int srcLength, char* dst, int dstSize,
                        const char* defaultChar, BOOL* usedDefaultChar) {
    if (!src || dstSize < 0 || (dstSize > 0 && !dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = srcLength < 0 ? std::wcslen(src) + 1 : static_cast<size_t>(srcLength);
    std::wstring_view in(src, n);
    std::string out;
    // Stays FALSE for UTF-8, where no replacement by defaultChar takes place.
    if (usedDefaultChar) *usedDefaultChar = FALSE;
    if (is_utf8(codePage)) {
        out = kv::wstring_to_utf8(in);
    } else {
        bool used = false;
        // Only the first byte of defaultChar is used.
        out = kv::wstring_to_ansi(in, defaultChar ? *defaultChar : '?', &used);
        if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
    }
    if (dstSize == 0) return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(dstSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size());
    return static_cast<int>(out.size());
}
