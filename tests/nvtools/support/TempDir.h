// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/codepage.h"

// Check ok() before using the paths: if the folder could not be made, the path stays empty.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvtestXXXXXX").string();
        // mkdtemp replaces the six X in place, so pattern then holds the real name.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) {
            // A test may have taken away rights on the folder; without them its contents can't be
            // removed. Errors are ignored, as a destructor must not throw.
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // Two copies would both remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }
    std::wstring wfile(const std::string& name) const { return kv::utf8_to_wstring(file(name)); }
    const std::string& path() const { return path_; }

    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string read(const std::string& path) {
        // A file that can't be opened reads as empty; use exists() to tell the difference.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

private:
    std::string path_;
};
