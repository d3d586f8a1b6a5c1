// What the benchmarks that bind a point table share: the application
// services the table needs (with the program's texts loaded, so that none
// is reported missing while a run is timed), a scratch folder of their own
// and the processor time of the running thread (its system calls included),
// which other work on a shared machine does not decide.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>

#include "BenchResources.h"
#include "nvdatabase/nvdatabase.h"
#include "ui/CKVBaseApp.h"

namespace bench {

inline double thread_seconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

class BenchApp : public CKVBaseApp {
public:
    BenchApp() { LoadResources(); }
    Code4 code;
    CSvPnts_KVBase* points = nullptr;
    Code4* GetCodebase() override { return &code; }
    CSvPnts_KVBase* GetPointsBase() override { return points; }
};

// The lines of a file read bare (getline), the least that reading them can
// cost; -1 when it cannot be read.
inline long BareLines(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    long count = 0;
    char* line = nullptr;
    size_t size = 0;
    while (::getline(&line, &size, f) > 0)
        ++count;
    std::free(line);
    std::fclose(f);
    return count;
}

// A folder under /tmp made for the run, removed with what it holds.
struct Folder {
    explicit Folder(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Folder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

}  // namespace bench
