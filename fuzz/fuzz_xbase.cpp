// The xBase table opener: a table file and its index file, the table's
// header, field descriptors and every record read through each field.
//
// Input: a little-endian u32 n, then n bytes of table (".dbf"), then the
// index file (".kvx"); a short input is a table alone.
#include <cstdint>
#include <cstring>

#include "FuzzFile.h"
#include "nvdatabase/nvdatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile table(".dbf");
    static const fuzz::ScratchFile index(".kvx");
    if (size > fuzz::kMaxInput) return 0;
    std::size_t tableSize = size;
    const std::uint8_t* rest = data;
    if (size >= 4) {
        std::uint32_t n = 0;
        std::memcpy(&n, data, 4);
        tableSize = std::min<std::size_t>(n, size - 4);
        rest = data + 4;
    }
    if (!table.write(rest, tableSize) || !index.write(rest + tableSize, size - (rest - data) - tableSize)) return 0;

    Code4 code;
    code.errOpen = 0;
    DATA4* d = d4open(&code, table.path().c_str());
    if (!d) return 0;
    const int fields = d4numFields(d);
    long guard = 0;
    for (int rc = d4top(d); rc == 0 && guard < 10000; rc = d4skip(d, 1), ++guard) {
        d4deleted(d);
        for (int j = 1; j <= fields; ++j) {
            FIELD4* f = d4fieldJ(d, j);
            if (!f) continue;
            f4name(f);
            f4type(f);
            f4len(f);
            f4ptr(f);
            f4long(f);
            f4double(f);
            f4true(f);
        }
    }
    d4close(d);
    return 0;
}
