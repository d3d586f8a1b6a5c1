// Conversions between the program's wide texts, 8-bit buffers and the
// fixed-width, blank-filled fields of the table engine. Every 8-bit text is
// Windows-1252 both ways; a character the code page cannot hold becomes "?".
#pragma once

#include "core/CString.h"

class Field4;

class DBUtils {
public:
    // The text read as a decimal integer: leading blanks and a sign allowed,
    // reading stops at the first other character; 0 when there are no digits.
    static int ConvertInteger(const CString& text);

    // Then a terminating zero; buffer holds at least text->GetLength() + 1
    // bytes (one byte per character).
    static void ConvertString(const CString* text, char* buffer);
    // One character per byte of the zero-terminated bytes.
    static void ConvertString(const char* bytes, CString* text);
    // The field's contents, trailing white space removed.
    static void ConvertString(const Field4& field, CString* text);
    // Into the field: a shorter text is filled with blanks to the field's
    // width, a longer one cut to it.
    static void ConvertString(const char* bytes, Field4& field);
    static void ConvertString(const CString* text, Field4& field);
    static void ConvertString(CString text, Field4& field);
    // The field's contents without trailing blanks, cut to fit a buffer of
    // length bytes (terminating zero included); nothing when length < 1.
    static void ConvertString(const Field4& field, char* buffer, int length);
};
