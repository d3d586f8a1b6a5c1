// The coordinate-system dictionaries of a folder ("Coordsys", "Datums",
// "Elipsoid"): their records read, listed, set up and used to convert, as
// the coordinate-system pages do with the systems a user filed.
//
// Input: the records of the three files (each after its magic value, which
// is written for it), parted by fuzz::SplitParts.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzFile.h"
#include "nvmap/nvmap.h"

namespace {

bool WriteDictionary(const fuzz::ScratchFolder& folder, const char* name, unsigned long magic,
                     const std::string& body) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((magic >> (8 * i)) & 0xFF));
    bytes += body;
    return folder.write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void UseSystem(const char* key) {
    CS_csIsValid(key);
    if (cs_Csdef_* def = CS_csdef(key)) {
        int errors[16];
        CS_cschk(def, cs_CSCHK_DATUM | cs_CSCHK_ELLIPS, errors, 16);
        CS_free(CS_dtdef(def->dat_knm));
        CS_free(CS_eldef(def->elp_knm));
        CS_free(def);
    }
    CS_free(CS_csloc(key));
    double coord[3] = {0.5, 0.5, 10.0};
    CS_cnvrt(key, "LL84", coord);
    double ll[2] = {-100.0, 40.0};
    CS_cnvrg(key, ll);
    CS_scale(key, ll);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder;
    if (size > fuzz::kMaxInput || !folder.ok()) return 0;
    const auto parts = fuzz::SplitParts(data, size, 3);
    if (!WriteDictionary(folder, "Coordsys", cs_CSDEF_MAGIC, parts[0]) ||
        !WriteDictionary(folder, "Datums", cs_DTDEF_MAGIC, parts[1]) ||
        !WriteDictionary(folder, "Elipsoid", cs_ELDEF_MAGIC, parts[2]))
        return 0;
    if (CS_altdr(folder.path().c_str()) != 0) return 0;
    // The user's own systems set up and used; the listing of every group,
    // whose first entries are the filed systems.
    cs_Csgrplst_ entry{};
    for (int i = 0; i < 8 && CS_csEnumByGroup(i, "UDS", &entry) == 1; ++i) UseSystem(entry.key_nm);
    char name[32], description[80];
    for (int g = 0; g < 64 && CS_csGrpEnum(g, name, sizeof name, description, sizeof description) == 1; ++g)
        CS_csEnumByGroup(0, name, &entry);
    char message[256];
    CS_errmsg(message, sizeof message);
    nvmap::ClearSystemCache();
    return 0;
}
