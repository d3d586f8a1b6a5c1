// Conversion between wide text and 8-bit text: the ANSI code page of the
// system (Windows-1252) and UTF-8, with the operating system's conversion calls.
#pragma once

#include <string>
#include <string_view>

#include "core/wintypes.h"

namespace kv {
// Windows-1252. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page
// leaves undefined, map to the control characters of the same value, as the
// system's own conversion does, so every byte survives a round trip.
wchar_t ansi_to_wide(unsigned char byte);
// 0 when the character has no Windows-1252 byte.
bool wide_to_ansi(wchar_t ch, unsigned char& byte);

std::wstring ansi_to_wstring(std::string_view bytes);
std::string wstring_to_ansi(std::wstring_view text, char replacement = '?', bool* usedReplacement = nullptr);
// Malformed UTF-8 reads as U+FFFD, one per bad byte.
std::wstring utf8_to_wstring(std::string_view bytes);
// The same conversion decoding every byte, without the shortcut for ASCII
// text: the reference the shortcut is checked against.
std::wstring utf8_to_wstring_general(std::string_view bytes);
std::string wstring_to_utf8(std::wstring_view text);
// As wstring_to_utf8, onto the end of out.
void append_utf8(std::string& out, std::wstring_view text);

// Text files from outside (imports, feature-code lists, files viewed) come
// as UTF-8 with or without its byte-order mark, in the ANSI code page, or
// now and then as UTF-16 or UTF-32. What a file is, told from its first
// bytes:
//   utf8    UTF-8 without a mark, or plain ASCII: most UTF-8 files carry no
//           mark, and a piece that is not well-formed UTF-8 is read in the
//           ANSI code page (see decode_text);
//   ansi    bytes that are not UTF-8: the ANSI code page;
//   utf16le, utf16be, utf32le, utf32be  by their mark, or without one by the
//           zero bytes of Latin text in them;
//   binary  zero bytes that make no such text.
enum class TextKind { utf8, utf8_marked, ansi, utf16le, utf16be, utf32le, utf32be, binary };
// head: the file's first bytes; whole: they are the whole file (else a
// character cut at the end of the head is no fault).
TextKind text_kind(std::string_view head, bool whole = true);
bool is_utf16(TextKind kind);
bool is_utf32(TextKind kind);
// Well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF); with whole false a sequence cut at the end is allowed.
bool is_utf8(std::string_view bytes, bool whole = true);
// A piece of a file of that kind (a line, or the whole file) as text: a
// leading byte-order mark is dropped; for utf8 a piece that is well-formed
// UTF-8 is read as UTF-8 and any other as Windows-1252, so a file of mixed
// lines loses nothing; malformed UTF-16 or UTF-32 units read as U+FFFD.
std::wstring decode_text(std::string_view bytes, TextKind kind);
}  // namespace kv

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_1252 1252
#define CP_UTF8 65001
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_NO_UNICODE_TRANSLATION 1113L

// As the system calls: a source length of -1 includes the terminating zero in
// the count; a destination size of 0 asks for the size needed; a buffer too
// small gives 0 and ERROR_INSUFFICIENT_BUFFER.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, wchar_t* dst, int dstSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* src, int srcLength, char* dst, int dstSize,
                        const char* defaultChar, BOOL* usedDefaultChar);
