// The program's resource library for tests that read its texts without a
// started application: loaded from beside the test program once.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/CString.h"
#include "framework/CWinApp.h"
#include "resources/resources.h"

namespace kvtest {

class CoordsysResources : public ::testing::Environment {
public:
    void SetUp() override
    {
        char self[4096] = {};
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const std::filesystem::path dll =
            std::filesystem::path(std::string(self, n > 0 ? static_cast<size_t>(n) : 0)).parent_path() / "nvresources.dll";
        m_module = LoadLibraryEx(CString::FromUtf8(dll.string()), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (m_module)
            AfxSetResourceHandle(m_module);
    }
    void TearDown() override
    {
        AfxSetResourceHandle(nullptr);
        if (m_module)
            FreeLibrary(m_module);
    }

private:
    HMODULE m_module = nullptr;
};

inline ::testing::Environment* const kCoordsysResources =
    ::testing::AddGlobalTestEnvironment(new CoordsysResources);

}  // namespace kvtest
