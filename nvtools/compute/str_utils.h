// Heap copies and trimming of wide texts, and the integer-text test.
#pragma once

// Releases *target (when set) and stores a heap copy of text (release with
// free), or null for a null text or no memory. Nothing when target is null.
void pstrcpy(wchar_t** target, const wchar_t* text);
// Removes leading and trailing blanks (U+0020 only) in place.
void str_blankChop(wchar_t* text);
// Removes leading and trailing blanks and tabs in place.
void str_whitespaceChop(wchar_t* text);
// 1 for an integer text: blanks around it, an optional sign, decimal digits
// and at most one trailing "."; else 0.
int str_isIntStr(const wchar_t* text);
