// Lists of point names and name ranges typed by the user ("1 5 10-20 A1..A9"):
// parsed once, then asked whether a name or a stored point belongs to them.
// One list at a time (module state); user-interface thread only.
#pragma once

// Replaces the current list by the one in text: items separated by single
// blanks, a range written as two names joined by "-" or "..". Only the first
// 100 items are kept. A text without items leaves no list. order has no
// effect.
void parse_listStr(int order, const wchar_t* text);

// 1 when the name equals an item or lies in an item's range (either order of
// the bounds, in point-name order); 0 otherwise and when there is no list.
int parse_nameIsInList(const wchar_t* name);

// parse_nameIsInList for the name of the stored point with that key; a key
// without a stored point is tested as an empty name.
int parse_idIsInList(long key);

// Items of the current list, and the bounds of one (a single name has
// both bounds equal); false past the end.
int parse_listCount();
bool parse_listItem(int index, const wchar_t** first, const wchar_t** second);

// Discards the current list.
void parse_freeMem();
