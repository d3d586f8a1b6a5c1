// The resource script reader: string tables, dialogs, menus and file
// references of the resource scripts.
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "resources/ResScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::kMaxInput) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    kv::res::ResourceSet set;
    std::string error;
    // File references lead nowhere: the folder does not exist.
    kv::res::parse_script(text, "/nonexistent-kvfuzz", set, error);
    return 0;
}
