// The program's own texts for a test program that does not start the
// program: the string tables of the resource library's scripts, read from
// the source tree and installed as the current strings, so that a message
// a test checks is worded as the surveyor reads it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "resources/ResScript.h"
#include "ui/CLoadStr.h"

namespace kvtest {

class ScriptStrings : public testing::Environment {
public:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(TestsDir()).parent_path() / "resources" / "nvresources";
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.path().extension() != ".rc")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            kv::res::ResourceSet set;
            std::string error;
            if (!kv::res::parse_script(text.str(), folder.string(), set, error))
                continue;
            for (const auto& [id, value] : set.strings)
                m_table[static_cast<UINT>(id)] = CString::FromUtf8(value.c_str());
        }
        CLoadStr::SetStringTables(&m_table, &m_table);
    }
    void TearDown() override { CLoadStr::SetStringTables(nullptr, nullptr); }

private:
    CLoadStr::StringTable m_table;
};

}  // namespace kvtest
