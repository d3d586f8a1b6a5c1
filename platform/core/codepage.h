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
// Bytes from a file or a peer that does not name its encoding: UTF-8 when
// they are valid UTF-8, else Windows-1252 (a Windows-1252 text that is valid
// UTF-8 is all but unknown).
std::wstring utf8_or_ansi_to_wstring(std::string_view bytes);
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
