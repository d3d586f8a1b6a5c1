// The settings-file reader (norvix.ini, project settings): every group and
// item read back through each typed getter.
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "compute/config.h"
#include "core/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile file(".ini");
    if (size > fuzz::kMaxInput || !file.write(data, size)) return 0;
    const std::wstring path = kv::utf8_to_wstring(file.path());
    config_setIniFileName(path.c_str());
    if (config_openIniFile()) {
        config_loadAllGroups();
        // The groups and keys the program asks for, and what the input names.
        for (const wchar_t* group : {L"VERSION", L"SETTINGS", L"DEFAULTS", L"FILES", L"LAYERS", L"COORDSYSLIST"}) {
            config_loadGroup(group);
            for (const wchar_t* key : {L"Version", L"Count", L"File00", L"Units", L"TraceLog"}) {
                config_ItemValid(group, key);
                config_getItemValue(group, key);
                config_getItemIntValue(group, key);
                config_getItemDblValue(group, key);
                config_getItemBoolValue(group, key);
                config_getItemCharValue(group, key);
                wchar_t buffer[16];
                config_getItemStrValue(buffer, 15, group, key);
            }
        }
    }
    config_freeAll();
    return 0;
}
