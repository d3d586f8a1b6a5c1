// 8-bit and wide text of the portable C functions, path splitting and joining
// with either separator, and temporary file names.
#pragma once

#include <cstddef>

// The zero-terminated Windows-1252 bytes of src as wide text into dst, which
// holds strlen(src) + 1 characters; returns dst (nothing when either is null).
wchar_t* wce_bytesToWideStr(wchar_t* dst, const char* src);
// The zero-terminated wide text of src as Windows-1252 bytes into dst, which
// holds wcslen(src) + 1 bytes; a character the code page cannot hold becomes
// "?". Returns dst (nothing when either is null).
char* wce_wideToByteStr(char* dst, const wchar_t* src);

// Length (characters, terminator included) of each output part of
// wce_splitPath.
inline constexpr size_t WCE_PATH_PART = 256;

// Splits path into folder (up to and including the last "/" or "\"), name
// and extension (from the last dot after the folder, dot included). Each
// output may be null and otherwise holds WCE_PATH_PART characters; drive is
// always empty; parts are cut to 255 characters; a path beyond 259
// characters is read as its first 259.
void wce_splitPath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);

// Joins drive (letter and ":"), folder (a separator added unless it ends
// with one: "\" when the folder uses only backslashes, else "/"), name and
// extension (a "." added unless it has one). Any input may be null and may
// share memory with out; out must hold the joined text. Nothing when out is
// null.
void wce_makePath(wchar_t* out, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname, const wchar_t* ext);

// Creates a new empty file named "tmp" and a unique tail in the system's
// temporary folder and returns its path, in a buffer the next call
// overwrites; null when no file could be created.
wchar_t* wce_tmpName();
