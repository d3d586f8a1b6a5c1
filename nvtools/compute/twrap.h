// The library's names for the wide-character C run-time functions, so the
// computation code reads the same on every platform.
#pragma once

#include <cstddef>
#include <cstdio>

wchar_t* tstrcpy(wchar_t* target, const wchar_t* source);
wchar_t* tstrcat(wchar_t* target, const wchar_t* source);
wchar_t* tstrncpy(wchar_t* target, const wchar_t* source, size_t count);
size_t tstrlen(const wchar_t* text);
int tstrcmp(const wchar_t* a, const wchar_t* b);
// Case-insensitive.
int tstricmp(const wchar_t* a, const wchar_t* b);
int tstrcmpi(const wchar_t* a, const wchar_t* b);
wchar_t* tstrchr(const wchar_t* text, wchar_t ch);
wchar_t* tstrrchr(const wchar_t* text, wchar_t ch);
wchar_t* tstrstr(const wchar_t* text, const wchar_t* sub);
wchar_t* tstrpbrk(const wchar_t* text, const wchar_t* set);
size_t tstrspn(const wchar_t* text, const wchar_t* set);
size_t tstrcspn(const wchar_t* text, const wchar_t* set);
// Tokenizer position kept per thread: a null text continues the last one.
wchar_t* tstrtok(wchar_t* text, const wchar_t* delimiters);
wchar_t* t_strnset(wchar_t* text, wchar_t ch, size_t count);
wchar_t* t_strupr(wchar_t* text);
wchar_t* t_strlwr(wchar_t* text);
// The upper-case form as a 16-bit character.
wchar_t ttoupper(wchar_t ch);
int tisdigit(wchar_t ch);
int tisalpha(wchar_t ch);
int tisupper(wchar_t ch);
// Blank, punctuation, letter or digit.
int tisprint(wchar_t ch);
int tatoi(const wchar_t* text);
long tatol(const wchar_t* text);
// Scanned with "%lf"; 0.0 when nothing scans.
double tatof(const wchar_t* text);
FILE* tfopen(const wchar_t* path, const wchar_t* mode);
// Reads at most size - 1 characters of an 8-bit (Windows-1252) text file, up
// to and including the line feed.
wchar_t* tfgets(wchar_t* buffer, int size, FILE* stream);
// One line of the standard input without its line feed, at most size - 1
// characters (the rest of a longer line is read by the next call).
wchar_t* tgets(wchar_t* buffer, int size);
// 0 when the file was deleted, 1 when not.
int tremove(const wchar_t* path);
// Files on the device have no permissions to change: always 0.
int t_chmod(const wchar_t* path, int mode);
void t_splitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext);
void t_makepath(wchar_t* out, const wchar_t* drive, const wchar_t* dir, const wchar_t* fname, const wchar_t* ext);
// A new, empty temporary file's path (see wce_tmpName), or null.
wchar_t* ttmpnam();
