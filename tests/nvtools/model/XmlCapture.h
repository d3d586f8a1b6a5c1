// What a writer puts into an FStream, as the UTF-8 bytes of the finished file,
// and a scratch folder for tests that work with the files themselves.
#pragma once

#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CString.h"
#include "model/FStream.h"
#include "../support/TempDir.h"

// A folder of its own, removed with everything in it, named the way the model
// tests use it.
class ScratchDir : public TempDir {
public:
    ScratchDir() { EXPECT_TRUE(ok()); }

    const std::string& dir() const { return TempDir::path(); }
    std::string path(const std::string& name) const { return file(name); }
    // The same path as the stream takes it.
    CString wpath(const std::string& name) const { return CString::FromUtf8(path(name)); }
    // Names in the folder, sorted.
    std::string listing() const {
        std::string out;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const auto& n : names) out += n + ";";
        return out;
    }
};

// Runs `writer` on a new stream and returns the bytes of the closed file.
inline std::string CaptureXml(const std::function<void(FStream&)>& writer) {
    ScratchDir dir;
    {
        FStream out(dir.wpath("out.xml"));
        writer(out);
        EXPECT_TRUE(out.close());
    }
    return ScratchDir::read(dir.path("out.xml"));
}
