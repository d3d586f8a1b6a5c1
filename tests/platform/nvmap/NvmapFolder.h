// A temporary folder for the dictionary and geoid tests, removed with
// everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "nvmap/nvmap.h"

namespace nvtest {

struct Folder {
    Folder()
    {
        char tmpl[] = "/tmp/kvnvmapXXXXXX";
        path = mkdtemp(tmpl);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
    // The three empty dictionaries: each its magic value, low byte first.
    void make_dictionaries() const
    {
        const struct {
            const char* name;
            unsigned long magic;
        } files[] = {{"Coordsys", cs_CSDEF_MAGIC}, {"Datums", cs_DTDEF_MAGIC}, {"Elipsoid", cs_ELDEF_MAGIC}};
        for (const auto& f : files) {
            std::ofstream out(path + "/" + f.name, std::ios::binary);
            const unsigned char m[4] = {static_cast<unsigned char>(f.magic), static_cast<unsigned char>(f.magic >> 8),
                                        static_cast<unsigned char>(f.magic >> 16),
                                        static_cast<unsigned char>(f.magic >> 24)};
            out.write(reinterpret_cast<const char*>(m), 4);
        }
    }
    std::string path;
};

}  // namespace nvtest
