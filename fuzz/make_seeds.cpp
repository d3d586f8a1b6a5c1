// Writes the seed inputs of the targets whose formats are binary, with the
// program's own writers: fuzz_make_seeds <corpus folder>. Run by hand when a
// format changes; the seeds are committed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "nvdatabase/nvdatabase.h"
#include "nvsurface/nvsurface.h"

namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A table with every field kind the engine has and a unique tag, packed as the xBase
// target reads it: u32 table length, table, index.
void xbaseSeeds(const std::filesystem::path& corpus, const std::filesystem::path& work) {
    const FIELD4INFO fields[] = {{"NAME", 'C', 16, 0, 0}, {"NORTH", 'N', 16, 6, 0}, {"FLAG", 'L', 1, 0, 0},
                                 {"COUNT", 'N', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    const TAG4INFO tags[] = {{"NAME_TAG", "NAME", ".NOT. DELETED()", r4unique, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    for (int records : {0, 1, 5}) {
        const std::string table = (work / ("seed" + std::to_string(records) + ".dbf")).string();
        Code4 code;
        DATA4* d = d4create(&code, table.c_str(), fields, tags);
        if (!d) {
            std::fprintf(stderr, "table not made: %d\n", code.errorCode);
            continue;
        }
        for (int i = 0; i < records; ++i) {
            d4appendStart(d, 0);
            d4blank(d);
            f4assign(d4field(d, "NAME"), ("P" + std::to_string(i)).c_str());
            f4assignDouble(d4field(d, "NORTH"), 1000.5 + i);
            f4assign(d4field(d, "FLAG"), i % 2 ? "T" : "F");
            f4assignLong(d4field(d, "COUNT"), i);
            d4append(d);
        }
        if (records == 5) {
            d4go(d, 2);
            d4delete(d);
        }
        d4close(d);
        const std::string dbf = slurp(table);
        const std::string kvx = slurp((work / ("seed" + std::to_string(records) + ".kvx")));
        std::string packed(4, '\0');
        const auto n = static_cast<std::uint32_t>(dbf.size());
        std::memcpy(packed.data(), &n, 4);
        put(corpus / "xbase" / ("table" + std::to_string(records)), packed + dbf + kvx);
    }
}

void surfaceSeeds(const std::filesystem::path& corpus, const std::filesystem::path& work) {
    dmLoadDm("");
    dmAddListStart("seed");
    const double points[][3] = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {5, 5, 8}};
    for (const auto& p : points) dmAddListPnt(p[0], p[1], p[2]);
    dmAddListEnd();
    const std::string file = (work / "seed.dmb").string();
    dmWriteDMBfile("seed", file.c_str(), "Seed");
    put(corpus / "surface_file" / "five_points", slurp(file));
    dmSetGridSize(2.5);
    dmSetTinOrTgrid(1);
    dmAddListStart("grid");
    for (const auto& p : points) dmAddListPnt(p[0], p[1], p[2]);
    dmAddListEnd();
    dmWriteDMBfile("grid", file.c_str(), "Grid");
    put(corpus / "surface_file" / "grid", slurp(file));
    dmLoadDm("");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path corpus(argv[1]);
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "kvfuzz-seeds";
    std::filesystem::create_directories(work);
    xbaseSeeds(corpus, work);
    surfaceSeeds(corpus, work);
    std::filesystem::remove_all(work);
    return 0;
}
