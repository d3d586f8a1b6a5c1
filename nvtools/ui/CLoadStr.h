// A text loaded by number from the string tables of the resource modules: the
// current resource module (the language library when one is loaded), then the
// English resource library, then a fixed text naming what is missing.
#pragma once

#include "core/CString.h"
#include "core/wintypes.h"
#include "ui/ModuleStrings.h"

class CLoadStr : public CString {
public:
    using StringTable = kv::StringTable;

    explicit CLoadStr(UINT id);
    // As CLoadStr(id), but in English the caller's expected text wins over a
    // different loaded one, and a missing string yields expected.
    CLoadStr(UINT id, const CString& expected);

    // The text of a message with a count: the singular's (singular) for a
    // count of 1, else the plural's. A language library that has the
    // plural but not the singular speaks its plural rather than English.
    static CString ForCount(UINT plural, UINT singular, long long count);

    // For tools and tests that have no module loader: language becomes the
    // table of a module of its own, made the framework's current resource
    // module (none when language is null); english is the table of a second
    // module, EnglishStandInModule(). The tables are copied.
    static void SetStringTables(const StringTable* language, const StringTable* english);
    static HINSTANCE EnglishStandInModule();
};
