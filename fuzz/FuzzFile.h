// Readers that take a path get the fuzzer's bytes through a file of the
// fuzzing process's own, written anew for each input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

// Scratch files live in memory where the machine has a memory file system:
// the readers and writers under test flush and sync as they must for a
// surveyor's data, and on a disk each sync costs more than the input.
inline const std::string& ScratchRoot() {
    static const std::string root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return root;
}

// Inputs past this are cut: readers must refuse what is too big on their
// own, and the fuzzer's time is better spent on content.
constexpr std::size_t kMaxInput = 1 << 20;

// A file in the scratch folder unique to this process, removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& suffix) : m_path(ScratchRoot() + "/kvfuzz-" + std::to_string(getpid()) + suffix) {}
    ~ScratchFile() { std::remove(m_path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return m_path; }
    bool write(const std::uint8_t* data, std::size_t size) const {
        std::FILE* f = std::fopen(m_path.c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && ok;
    }

private:
    std::string m_path;
};

// A folder in the scratch folder unique to this process, for readers
// that take several files or write beside what they read; removed with all
// it holds at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = ScratchRoot() + "/kvfuzz-" + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool ok() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    bool write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        std::FILE* f = std::fopen(file(name).c_str(), "wb");
        if (!f) return false;
        const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && ok;
    }
    // Leaves the folder empty, so nothing of one input reaches the next.
    void clear() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_path, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

private:
    std::string m_path;
};

// Splits an input into parts at a separator line that no seed holds, for
// readers of several files at once: part i goes to the i-th file.
inline std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size, std::size_t count) {
    static const std::string kSeparator = "\n--KVFUZZ-PART--\n";
    std::vector<std::string> parts;
    const std::string all(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (parts.size() + 1 < count) {
        const std::size_t at = all.find(kSeparator, start);
        if (at == std::string::npos) break;
        parts.push_back(all.substr(start, at - start));
        start = at + kSeparator.size();
    }
    parts.push_back(all.substr(start));
    parts.resize(count);
    return parts;
}

}  // namespace fuzz
