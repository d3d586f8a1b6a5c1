// What a writer puts into an FStream, as the UTF-8 bytes of the finished file,
// and a scratch folder for tests that work with the files themselves.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CString.h"
#include "model/FStream.h"

// A folder of its own, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        char tmpl[] = "/tmp/kvmodel.XXXXXX";
        if (mkdtemp(tmpl)) m_dir = tmpl;
        EXPECT_FALSE(m_dir.empty());
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& dir() const { return m_dir; }
    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    // The same path as the stream takes it.
    CString wpath(const std::string& name) const { return CString::FromUtf8(path(name)); }
    // Names in the folder, sorted.
    std::string listing() const {
        std::string out;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const auto& n : names) out += n + ";";
        return out;
    }

    static std::string read(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << bytes;
    }

private:
    std::string m_dir;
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
