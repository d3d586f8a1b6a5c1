// Splitting a point description into feature code, string number and text.
#pragma once

// Longest part fcode_brkDesc gives (characters, terminator not counted);
// descriptions are read up to this length.
inline constexpr int FCODE_PART_MAX = 79;

// Splits desc of the form code[sep2 number]sep1 rest. A separator of 0 takes
// its default (":" first, "~" second). Each output may be null; code and rest
// receive at most FCODE_PART_MAX characters and a terminator; *number gets
// the number or 0.
void fcode_brkDesc(const wchar_t* desc, wchar_t sep1, wchar_t sep2, wchar_t* code, int* number, wchar_t* rest);
