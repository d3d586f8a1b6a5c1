// A text loaded by number from the program's string tables: the current
// language's table, with the English table as fallback.
#pragma once

#include <map>

#include "core/CString.h"
#include "core/wintypes.h"

class CLoadStr : public CString {
public:
    using StringTable = std::map<UINT, CString>;

    explicit CLoadStr(UINT id);

    // The program registers its tables at start-up: language is the current
    // language's table (null: none loaded), english the English one (may be
    // null). The tables stay owned by the caller and must outlive their use.
    static void SetStringTables(const StringTable* language, const StringTable* english);
};
