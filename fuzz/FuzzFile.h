// Readers that take a path get the fuzzer's bytes through a file of the
// fuzzing process's own, written anew for each input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

// Inputs past this are cut: readers must refuse what is too big on their
// own, and the fuzzer's time is better spent on content.
constexpr std::size_t kMaxInput = 1 << 20;

// A file in the temporary folder unique to this process, removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& suffix) : m_path("/tmp/kvfuzz-" + std::to_string(getpid()) + suffix) {}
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

}  // namespace fuzz
