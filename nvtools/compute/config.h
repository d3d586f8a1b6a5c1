// INI-style settings files: named groups of key=value lines, read into
// memory, changed there and written back. One file at a time, from one
// thread, from setting the name to config_freeAll.
#pragma once

// File. Each returns 1 on success, 0 on failure unless said otherwise.
// Takes a copy of name, or the default "NORVIX.INI" for null.
int config_setIniFileName(const wchar_t* name);
// Opens the file (which must exist) for reading; the default name when none
// is set. An open file is closed first.
int config_openIniFile();
// Starts writing the file anew: what is written goes to a new file in the
// same folder that replaces the old one when the file is closed, so the old
// file stays whole until then. 0 when the file cannot be written.
int config_openIniFileForWrite();
// Closes the open file; a file being written replaces the old one now.
void config_closeFile();
// Closes the file and forgets every group, item and the file name.
void config_freeAll();

// Loading into memory (the groups already loaded stay). 0 when no file is
// open for reading, else 1.
// Every group from the reading position to the end of the file.
int config_loadAllGroups();
// The group (created in memory when new) from the first header line after
// the reading position that contains its name, searching once more from the
// start of the file; a group without header stays empty.
int config_loadGroup(const wchar_t* group);
// The same for a group that is already in memory; 0 when it is not.
int config_loadGroupTest(const wchar_t* group);

// Items. Group names compare without regard to case, keys exactly.
// 1 when the group has an item "key=...".
int config_ItemValid(const wchar_t* group, const wchar_t* key);
// The text after "key=", empty when the group or key is missing. Valid until
// the item is replaced or the groups are freed.
const wchar_t* config_getItemValue(const wchar_t* group, const wchar_t* key);
// The leading decimal integer; 0 when missing or not numeric.
int config_getItemIntValue(const wchar_t* group, const wchar_t* key);
// -99999999.0 when empty or missing; 0.0 when not numeric.
double config_getItemDblValue(const wchar_t* group, const wchar_t* key);
// Copies at most n characters and a terminator at position n: buffer holds
// n + 1 characters.
int config_getItemStrValue(wchar_t* buffer, int n, const wchar_t* group, const wchar_t* key);
// The value as 8-bit text, in a buffer the next call overwrites.
const char* config_getItemCharValue(const wchar_t* group, const wchar_t* key);
// -1 when missing or empty; 1 for YES, ON, OK or TRUE in any case or a value
// containing "OKAY"; else 0.
int config_getItemBoolValue(const wchar_t* group, const wchar_t* key);

// Setting replaces the group's item of that key (at its place) or appends a
// new one; the group is created at the end when new. Nothing without group
// or key.
void config_setItemValue(const wchar_t* group, const wchar_t* key, const wchar_t* value);
void config_setItemIntValue(const wchar_t* group, const wchar_t* key, int value);
// "YES" for a non-zero flag, else "NO".
void config_setItemBoolValue(const wchar_t* group, const wchar_t* key, int flag);
void config_setItemDblValue(const wchar_t* group, const wchar_t* key, double value);
// 8-bit text; config_getItemCharValue gives the same bytes back.
void config_setItemCharValue(const wchar_t* group, const wchar_t* key, const char* value);

// Writing (the file must be open for writing). 0 when it is not, or the
// group is not in memory, or the write failed.
int config_wrtGroupToIniFile(const wchar_t* group);
// Every group in creation order; 0 also when there is none.
int config_wrtAllGroupsToIniFile();
