// Conversions between the program's wide texts and the 8-bit texts of the
// point table, character by character through the low byte.
#pragma once

#include "core/CString.h"

class Field4;

class DBUtils {
public:
    // Each character's low 8 bits, then a terminating zero; buffer holds at
    // least text->GetLength() + 1 bytes.
    static void ConvertString(const CString* text, char* buffer);
    // One character per byte (values 0 to 255) of the zero-terminated bytes.
    static void ConvertString(const char* bytes, CString* text);
    // The field's contents read as Windows-1252, trailing white space removed.
    static void ConvertString(const Field4& field, CString* text);
};
