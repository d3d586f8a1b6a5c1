// The program's texts for benchmarks that start parts of it: the resource
// module is looked for beside the benchmark, then in the build's bin/ where
// it is packed, as the program finds its own beside itself. Without it every
// text is reported missing.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/CWinApp.h"
#include "resources/resources.h"

namespace bench {

inline void LoadResources()
{
    static const bool loaded = [] {
        char self[4096] = {};
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const std::filesystem::path exe(std::string(self, n > 0 ? static_cast<size_t>(n) : 0));
        for (const auto& dll :
             {exe.parent_path() / "nvresources.dll", exe.parent_path().parent_path() / "bin" / "nvresources.dll"})
            if (HMODULE module = LoadLibraryEx(CString::FromUtf8(dll.string()), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
                AfxSetResourceHandle(module);
                return true;
            }
        return false;
    }();
    (void)loaded;
}

}  // namespace bench
