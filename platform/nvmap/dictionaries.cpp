// The dictionary files of the chosen folder and the look-ups over them and
// the built-in set. Each dictionary file is its magic value followed by its
// records in the file layout; a change rewrites the file through a
// temporary file in the same folder, so a failed write leaves the old one.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <type_traits>
#include <unordered_set>

#include "nvmap/builtin.h"
#include "nvmap/catalogue.h"
#include "nvmap/internal.h"
#include "nvmap/nvmap.h"

// Resolves coordinate system, datum and ellipsoid keys to definitions, and builds ready-to-use
// systems from them. CS_altdr picks the folder that the load and store templates work on; the find
// functions then ask filed records, the built-in tables and the catalogue, in that order. CS_csloc
// follows a system to its datum and that datum's ellipsoid, creates the set-up and registers the
// block so that CS_free can release both; CSbcclu keeps such systems in a linked list. The update
// and delete calls read a whole dictionary, change it in memory and write it back. One recursive
// mutex guards the folder, the registered systems and the list.
cs_Cscache_* csCscachP = nullptr;

namespace nvmap::detail {
namespace {
// One text for the whole process: a later failure overwrites an earlier one, and the successful
// paths here do not clear it. It means something only after a call has reported failure.
std::string g_lastError;
}  // namespace

// The mutex has to be recursive: CSbcclu holds it while calling CS_csloc and CS_free, which lock
// it again, and a plain mutex would block there. As a function-local static it is built on first
// use, whatever the order in which source files are initialised.
std::recursive_mutex& Mutex()
{
    static std::recursive_mutex m;
    return m;
}

// CS_free raises this number when it releases a located system. Code that keeps such a pointer can
// remember the number and locate the system again once it differs.
std::atomic<unsigned long>& SystemGeneration()
{
    static std::atomic<unsigned long> generation{1};
    return generation;
}

void Fail(const std::string& text) { g_lastError = text; }
// The reference shows whatever failure comes next, so a caller that wants to keep the text copies
// it, as CS_errmsg does under the lock.
const std::string& LastError() { return g_lastError; }
// Case is ignored, and the comparison stops at a zero or after 24 characters, so a key field
// filled to its end without a zero is not overrun. A longer argument cannot match a stored key of
// 23 characters, because the key's zero is met first.
bool SameKey(const char* a, const char* b) { return ::strncasecmp(a, b, 24) == 0; }
std::string FieldText(const char* field, std::size_t width) { return std::string(field, ::strnlen(field, width)); }

}  // namespace nvmap::detail


namespace {

namespace fs = std::filesystem;

// No honest dictionary of a handheld comes near this; a larger file is not
// read.
constexpr std::uintmax_t kMaxDictionaryBytes = 64u * 1024u * 1024u;

using nvmap::detail::Guard;

// Empty until CS_altdr accepts a folder. Until then find_filed simply finds nothing, so built-in
// and catalogue keys still resolve, while load, and with it filing and deleting, fails.
std::string g_folder;
// The system blocks handed out with a set-up: CS_free releases the set-up too.
std::unordered_set<const void*> g_systems;

void fail(const std::string& text) { nvmap::detail::Fail(text); }

bool same_key(const char* a, const char* b) { return nvmap::detail::SameKey(a, b); }

// A key as the library compares it: the field up to its zero.
std::string key_of(const char (&field)[24]) { return std::string(field, ::strnlen(field, sizeof field)); }

// Ties a definition type to its file, magic value and record functions, so that loading, storing,
// searching and changing are written once for the three kinds. recordSize must equal the bytes
// that read takes for one record, since load works out the record count from it.
template <class Def>
struct Dictionary {
    const char* file;
    unsigned long magic;
    std::size_t recordSize;
    bool (*read)(std::FILE*, Def&);
    bool (*write)(std::FILE*, const Def&);
};

// ReadDtdef takes a third argument that the read pointer of Dictionary has no place for; this
// wrapper fixes it at false.
bool read_dt(std::FILE* f, cs_Dtdef_& d) { return nvmap::ReadDtdef(f, d, false); }

const Dictionary<cs_Csdef_> kCoordsys{"Coordsys", cs_CSDEF_MAGIC, nvmap::kCsdefFileSize, nvmap::ReadCsdef,
                                      nvmap::WriteCsdef};
const Dictionary<cs_Dtdef_> kDatums{"Datums", cs_DTDEF_MAGIC, nvmap::kDtdefFileSize, read_dt, nvmap::WriteDtdef};
const Dictionary<cs_Eldef_> kElipsoid{"Elipsoid", cs_ELDEF_MAGIC, nvmap::kEldefFileSize, nvmap::ReadEldef,
                                      nvmap::WriteEldef};

fs::path path_in(const std::string& folder, const char* name) { return fs::path(folder) / name; }

bool read_magic(std::FILE* f, unsigned long expected)
{
    unsigned char m[4] = {};
    if (std::fread(m, 1, 4, f) != 4)
        return false;
    // The first byte in the file is the lowest: 01 02 03 04 gives 0x04030201. The last byte is
    // widened before its shift because, as an int, a value of 0x80 or more would reach the sign
    // bit and spoil the comparison.
    const unsigned long value = m[0] | (m[1] << 8) | (m[2] << 16) | (static_cast<unsigned long>(m[3]) << 24);
    return value == expected;
}

// Looks at the file's kind, size and magic value only; the records themselves are not read. When
// the size cannot be told, file_size returns the largest possible value, which fails the same
// limit test.
bool dictionary_ok(const std::string& folder, unsigned long magic, const char* name)
{
    std::error_code ec;
    const fs::path p = path_in(folder, name);
    if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) > kMaxDictionaryBytes)
        return false;
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f)
        return false;
    const bool ok = read_magic(f, magic);
    std::fclose(f);
    return ok;
}

// Every record of a dictionary; a record cut short at the end is not one.
template <class Def>
bool load(const Dictionary<Def>& dict, std::vector<Def>& out)
{
    // Cleared before anything can fail, so a failed load leaves an empty list. CS_csEnumByGroup
    // and ListSystems ignore the result and rely on this to go on with the other sources.
    out.clear();
    if (g_folder.empty()) {
        fail("No dictionary folder is set.");
        return false;
    }
    const fs::path p = path_in(g_folder, dict.file);
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(p, ec);
    if (ec || size > kMaxDictionaryBytes) {
        fail("The dictionary " + p.string() + " cannot be read.");
        return false;
    }
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f || !read_magic(f, dict.magic)) {
        if (f)
            std::fclose(f);
        fail("The dictionary " + p.string() + " is not a dictionary.");
        return false;
    }
    // The magic value has been read, so the size is at least 4 and the subtraction does not wrap.
    // With records of 100 bytes, for example, a file of 254 bytes gives (254 - 4) / 100 = 2
    // records, and the 50 bytes left over are ignored.
    const std::size_t count = static_cast<std::size_t>((size - 4) / dict.recordSize);
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Def d{};
        if (!dict.read(f, d))
            break;
        out.push_back(d);
    }
    std::fclose(f);
    return true;
}

template <class Def>
bool store(const Dictionary<Def>& dict, const std::vector<Def>& records)
{
    const fs::path p = path_in(g_folder, dict.file);
    fs::path tmp = p;
    // The suffix is appended to the whole name, giving for example Coordsys.tmp beside Coordsys.
    // Staying in one folder keeps the rename within one file system, where it can replace the old
    // file in a single step.
    tmp += ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        fail("The dictionary " + p.string() + " cannot be written.");
        return false;
    }
    unsigned char m[4] = {static_cast<unsigned char>(dict.magic & 0xFF), static_cast<unsigned char>((dict.magic >> 8) & 0xFF),
                          static_cast<unsigned char>((dict.magic >> 16) & 0xFF),
                          static_cast<unsigned char>((dict.magic >> 24) & 0xFF)};
    bool ok = std::fwrite(m, 1, 4, f) == 4;
    for (const Def& d : records)
        ok = ok && dict.write(f, d);
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // as well, because buffered data may reach the disk only here, and a full disk may show up no
    // earlier.
    ok = (std::fclose(f) == 0) && ok;
    std::error_code ec;
    if (ok)
        fs::rename(tmp, p, ec);
    if (!ok || ec) {
        // This call overwrites ec, which is why the rename's result is tested before it.
        fs::remove(tmp, ec);
        fail("The dictionary " + p.string() + " cannot be written.");
        return false;
    }
    return true;
}

// Reads the dictionary afresh for each look-up, so a change made on disk is seen at once. With
// duplicate keys the first record wins. An unreadable dictionary counts as not found here, which
// lets the callers go on to the built-in definitions.
template <class Def>
bool find_filed(const Dictionary<Def>& dict, const char* key, Def& out)
{
    if (g_folder.empty())
        return false;
    std::vector<Def> all;
    if (!load(dict, all))
        return false;
    for (const Def& d : all)
        if (same_key(d.key_nm, key)) {
            out = d;
            return true;
        }
    return false;
}

// Filed definitions first, then the built-in ones, then the catalogue's.
// False when the key names none; a catalogue system that cannot be carried
// is not found either, with its reason told (failed set). registry gets the
// EPSG code of a system of the registry, 0 for a filed one.
bool find_csdef(const char* key, cs_Csdef_& out, short* code, bool* failed = nullptr, int* registry = nullptr)
{
    if (failed)
        *failed = false;
    if (registry)
        *registry = 0;
    // A filed system hides a built-in or catalogue one with the same key. update refuses to create
    // such a record, but a dictionary that already holds one is honoured.
    if (find_filed(kCoordsys, key, out)) {
        if (code) {
            // A projection name that is not known gives code 0; the system still counts as found.
            const cs_Prjtab_* prj = nvmap::detail::FindProjection(out.prj_knm);
            *code = prj ? prj->code : 0;
        }
        return true;
    }
    for (const nvmap::BuiltinSystem& b : nvmap::BuiltinSystems())
        if (same_key(b.def.key_nm, key)) {
            out = b.def;
            if (code)
                *code = b.projectionCode;
            if (registry)
                *registry = b.registryCode;
            return true;
        }
    if (const nvmap::catalogue::Entry* e = nvmap::catalogue::Find(key)) {
        // Translate fills in a datum and an ellipsoid too, but they are dropped here: CS_csloc
        // resolves both again by name, so that filed definitions take precedence for them as well.
        cs_Dtdef_ datum{};
        cs_Eldef_ ellipsoid{};
        short projection = 0;
        if (nvmap::catalogue::Translate(*e, out, datum, ellipsoid, projection)) {
            if (code)
                *code = projection;
            if (registry)
                *registry = e->code;
            return true;
        }
        if (failed)
            *failed = true;
    }
    return false;
}

bool find_dtdef(const char* key, cs_Dtdef_& out)
{
    if (find_filed(kDatums, key, out))
        return true;
    for (const cs_Dtdef_& d : nvmap::BuiltinDatums())
        if (same_key(d.key_nm, key)) {
            out = d;
            return true;
        }
    return nvmap::catalogue::FindDatum(key, out);
}

bool find_eldef(const char* key, cs_Eldef_& out)
{
    if (find_filed(kElipsoid, key, out))
        return true;
    for (const cs_Eldef_& e : nvmap::BuiltinEllipsoids())
        if (same_key(e.key_nm, key)) {
            out = e;
            return true;
        }
    return nvmap::catalogue::FindEllipsoid(key, out);
}

// A key the program provides: built in, or a system of the catalogue.
bool is_builtin_key(const char* key, bool system)
{
    // Catalogue keys are held back for systems only. The three built-in tables below are checked
    // for each kind of definition, so a new datum cannot take the key of a built-in ellipsoid
    // either.
    if (system && nvmap::catalogue::HoldsKey(key))
        return true;
    for (const nvmap::BuiltinSystem& b : nvmap::BuiltinSystems())
        if (same_key(b.def.key_nm, key))
            return true;
    for (const cs_Dtdef_& d : nvmap::BuiltinDatums())
        if (same_key(d.key_nm, key))
            return true;
    for (const cs_Eldef_& e : nvmap::BuiltinEllipsoids())
        if (same_key(e.key_nm, key))
            return true;
    return false;
}

bool usable_key(const char (&key)[24])
{
    const std::size_t n = ::strnlen(key, sizeof key);
    // A length of 24 means the field has no closing zero. A key of 23 characters plus its zero
    // just fits.
    return n > 0 && n < sizeof key;
}

// Returns 0 when the definition was added, 1 when it replaced a filed one and -1 on failure. Since
// the dictionary must load first, filing needs a folder already accepted by CS_altdr.
template <class Def>
int update(const Dictionary<Def>& dict, const Def& def)
{
    if (!usable_key(def.key_nm)) {
        fail("A definition needs a key of 1 to 23 characters.");
        return -1;
    }
    if (is_builtin_key(def.key_nm, std::is_same_v<Def, cs_Csdef_>)) {
        fail("The built-in definition " + key_of(def.key_nm) + " cannot be replaced.");
        return -1;
    }
    std::vector<Def> all;
    if (!load(dict, all))
        return -1;
    int result = 0;
    bool replaced = false;
    for (Def& d : all)
        if (same_key(d.key_nm, def.key_nm)) {
            d = def;
            replaced = true;
            result = 1;
            // Stopping at the first match changes the very record that find_filed would return.
            break;
        }
    if (!replaced)
        all.push_back(def);
    return store(dict, all) ? result : -1;
}

// Only the key of def matters; its other fields are not compared. Built-in and catalogue
// definitions are out of reach, as just the filed records are searched.
template <class Def>
int remove(const Dictionary<Def>& dict, const Def& def)
{
    std::vector<Def> all;
    if (!load(dict, all))
        return -1;
    for (auto it = all.begin(); it != all.end(); ++it)
        if (same_key(it->key_nm, def.key_nm)) {
            all.erase(it);
            // Returning at once matters: the erase has made the iterator invalid, so the loop must
            // not go on.
            return store(dict, all) ? 0 : -1;
        }
    fail("No definition " + key_of(def.key_nm) + " is filed.");
    return -1;
}

// The block comes from malloc because CS_free hands it to free. The bytes are copied raw, so T
// must stay a plain structure without members that need a constructor or destructor. Null means no
// memory was left.
template <class T>
T* copy_out(const T& value)
{
    auto* p = static_cast<T*>(std::malloc(sizeof(T)));
    if (p)
        std::memcpy(p, &value, sizeof(T));
    return p;
}

}  // namespace

int CS_altdr(const char* folder)
{
    Guard g(nvmap::detail::Mutex());
    const std::string f = folder ? folder : "";
    // All three dictionaries must pass before g_folder changes, so a refused folder leaves the
    // earlier choice in force. A null name is treated as an empty one and refused.
    if (f.empty() || !dictionary_ok(f, cs_CSDEF_MAGIC, kCoordsys.file) ||
        !dictionary_ok(f, cs_DTDEF_MAGIC, kDatums.file) || !dictionary_ok(f, cs_ELDEF_MAGIC, kElipsoid.file)) {
        fail("The folder " + f + " holds no complete set of dictionaries.");
        return -1;
    }
    g_folder = f;
    return 0;
}

int CS_bswap(void* data, const char* format)
{
    auto* p = static_cast<unsigned char*>(data);
    for (const char* c = format; p && c && *c; ++c) {
        // An l stands for 4 bytes whatever the size of the host's long. Other characters are
        // skipped without moving through the data, so the format "sld" covers 2 + 4 + 8 = 14
        // bytes, and the caller's block must be at least that long.
        std::size_t width = *c == 's' ? 2 : *c == 'l' ? 4 : *c == 'd' ? 8 : 0;
        if (width == 0)
            continue;
        std::uint64_t v = 0;
        std::memcpy(&v, p, width);  // the host's own order
        for (std::size_t i = 0; i < width; ++i)
            p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
        p += width;
    }
    return 0;
}

cs_Csprm_* CS_csloc(const char* key)
{
    Guard g(nvmap::detail::Mutex());
    if (!key || !*key) {
        fail("No key was given.");
        return nullptr;
    }
    cs_Csprm_ prm{};
    bool failed = false;
    int registry = 0;
    if (!find_csdef(key, prm.csdef, &prm.prj_code, &failed, &registry)) {
        // With failed set, the key was known but its system could not be carried; the reason
        // already given must not be replaced by this message.
        if (!failed)
            fail(std::string("The coordinate system ") + key + " is not in the dictionaries.");
        return nullptr;
    }
    if (::strnlen(prm.csdef.prj_knm, sizeof prm.csdef.prj_knm) == 0) {
        fail(std::string("The coordinate system ") + key + " names no projection.");
        return nullptr;
    }
    // The order is fixed: the system names the datum, and only the datum found here names the
    // ellipsoid looked up next.
    if (!find_dtdef(prm.csdef.dat_knm, prm.dtdef)) {
        fail("The datum " + key_of(prm.csdef.dat_knm) + " is not in the dictionaries.");
        return nullptr;
    }
    if (!find_eldef(prm.dtdef.ell_knm, prm.eldef)) {
        fail("The ellipsoid " + key_of(prm.dtdef.ell_knm) + " is not in the dictionaries.");
        return nullptr;
    }
    prm.setup = nvmap::detail::CreateSetup(prm, registry);
    if (!prm.setup)
        return nullptr;
    // The set-up pointer is copied along with the rest, so the heap block now owns the set-up. If
    // the copy fails, nothing else refers to the set-up and it has to be destroyed here.
    cs_Csprm_* out = copy_out(prm);
    if (!out) {
        nvmap::detail::DestroySetup(prm.setup);
        fail("No memory is left for the coordinate system.");
        return nullptr;
    }
    // Registration tells CS_free that this block carries a set-up. The plain definitions from
    // CS_csdef, CS_dtdef and CS_eldef are not entered.
    g_systems.insert(out);
    return out;
}

// Callers asking for the same key, in any case of letters, share one pointer. A failed look-up is
// not remembered, so the next call tries again.
cs_Csprm_* CSbcclu(const char* key)
{
    Guard g(nvmap::detail::Mutex());
    if (!key)
        return nullptr;
    for (cs_Cscache_* c = csCscachP; c; c = c->next)
        if (same_key(c->key_nm, key))
            return c->cs_ptr;
    cs_Csprm_* prm = CS_csloc(key);
    if (!prm)
        return nullptr;
    auto* entry = static_cast<cs_Cscache_*>(std::calloc(1, sizeof(cs_Cscache_)));
    if (!entry) {
        CS_free(prm);
        return nullptr;
    }
    entry->cs_ptr = prm;
    nvmap::SetField(entry->key_nm, key);
    // The new entry goes in at the head. calloc has left its prev null, as the head's must be, and
    // the old head is linked back before csCscachP moves on.
    entry->next = csCscachP;
    if (csCscachP)
        csCscachP->prev = entry;
    csCscachP = entry;
    return prm;
}

int CS_csupd(const cs_Csdef_* def, int crypt)
{
    Guard g(nvmap::detail::Mutex());
    if (!def || crypt != 0) {
        fail("Nothing to file.");
        return -1;
    }
    cs_Dtdef_ datum{};
    // The datum must resolve before the system is filed, as CS_csloc will need it. CS_dtupd asks
    // the same of the ellipsoid, so a wholly new set is filed as ellipsoid, datum, then system.
    if (!find_dtdef(def->dat_knm, datum)) {
        fail("The datum " + key_of(def->dat_knm) + " of " + key_of(def->key_nm) + " is not in the dictionaries.");
        return -1;
    }
    return update(kCoordsys, *def);
}

int CS_dtupd(const cs_Dtdef_* def, int crypt)
{
    Guard g(nvmap::detail::Mutex());
    if (!def || crypt != 0) {
        fail("Nothing to file.");
        return -1;
    }
    cs_Eldef_ ellipsoid{};
    if (!find_eldef(def->ell_knm, ellipsoid)) {
        fail("The ellipsoid " + key_of(def->ell_knm) + " of " + key_of(def->key_nm) + " is not in the dictionaries.");
        return -1;
    }
    return update(kDatums, *def);
}

int CS_elupd(const cs_Eldef_* def, int crypt)
{
    Guard g(nvmap::detail::Mutex());
    if (!def || crypt != 0) {
        fail("Nothing to file.");
        return -1;
    }
    // The comparisons are negated so that a radius that is not a number is refused along with zero
    // and negative ones: NaN > 0.0 is false.
    if (!(def->e_rad > 0.0) || !(def->p_rad > 0.0)) {
        fail("The ellipsoid " + key_of(def->key_nm) + " has no usable radii.");
        return -1;
    }
    return update(kElipsoid, *def);
}

cs_Csdef_* CS_csdef(const char* key)
{
    Guard g(nvmap::detail::Mutex());
    cs_Csdef_ d{};
    bool failed = false;
    if (!key || !find_csdef(key, d, nullptr, &failed)) {
        if (!failed)
            fail(std::string("The coordinate system ") + (key ? key : "") + " is not in the dictionaries.");
        return nullptr;
    }
    // The caller owns this copy and gives it back through CS_free, which merely frees the memory,
    // because it is not among g_systems.
    return copy_out(d);
}

cs_Dtdef_* CS_dtdef(const char* key)
{
    Guard g(nvmap::detail::Mutex());
    cs_Dtdef_ d{};
    if (!key || !find_dtdef(key, d)) {
        fail(std::string("The datum ") + (key ? key : "") + " is not in the dictionaries.");
        return nullptr;
    }
    return copy_out(d);
}

cs_Eldef_* CS_eldef(const char* key)
{
    Guard g(nvmap::detail::Mutex());
    cs_Eldef_ e{};
    if (!key || !find_eldef(key, e)) {
        fail(std::string("The ellipsoid ") + (key ? key : "") + " is not in the dictionaries.");
        return nullptr;
    }
    return copy_out(e);
}

int CS_csdel(const cs_Csdef_* def)
{
    Guard g(nvmap::detail::Mutex());
    return def ? remove(kCoordsys, *def) : -1;
}
int CS_dtdel(const cs_Dtdef_* def)
{
    Guard g(nvmap::detail::Mutex());
    return def ? remove(kDatums, *def) : -1;
}
int CS_eldel(const cs_Eldef_* def)
{
    Guard g(nvmap::detail::Mutex());
    return def ? remove(kElipsoid, *def) : -1;
}

char* CS_errmsg(char* buffer, int size)
{
    Guard g(nvmap::detail::Mutex());
    // The size is tested while still signed; a negative one would turn into a huge width in the
    // cast.
    if (buffer && size > 0)
        nvmap::SetField(buffer, static_cast<std::size_t>(size), nvmap::detail::LastError().c_str());
    return buffer;
}

// Returns 1 with the entry filled, 0 once the index is past the group's last system and -1 for
// unusable arguments. A caller can count up from 0 until the result is no longer 1.
int CS_csEnumByGroup(int index, const char* group, cs_Csgrplst_* entry)
{
    Guard g(nvmap::detail::Mutex());
    if (index < 0 || !group || !entry)
        return -1;
    // The filed systems come first, then the built-in ones. Callers walk a
    // group by index, so only the one asked for is looked at, not copied
    // out with all the others each time.
    std::vector<cs_Csdef_> filed;
    if (!g_folder.empty())
        load(kCoordsys, filed);
    // Counts down over matching systems only, and carries on from one source to the next. With
    // index 5, two filed matches leave 3 and three built-in matches leave 0, so the group's first
    // catalogue member is returned.
    std::size_t skip = static_cast<std::size_t>(index);
    const cs_Csdef_* found = nullptr;
    for (const cs_Csdef_& d : filed)
        if (::strncasecmp(d.group, group, sizeof d.group) == 0 && skip-- == 0) {
            found = &d;
            break;
        }
    if (!found)
        for (const nvmap::BuiltinSystem& b : nvmap::BuiltinSystems())
            if (::strncasecmp(b.def.group, group, sizeof b.def.group) == 0 && skip-- == 0) {
                found = &b.def;
                break;
            }
    *entry = cs_Csgrplst_{};
    if (found) {
        const cs_Csdef_& d = *found;
        std::memcpy(entry->key_nm, d.key_nm, sizeof entry->key_nm);
        std::memcpy(entry->group, d.group, sizeof entry->group);
        std::memcpy(entry->descr, d.desc_nm, sizeof entry->descr);
    } else {
        // Then the catalogue's systems of the group, by key.
        const nvmap::catalogue::Group* g = nullptr;
        if (nvmap::catalogue::Load())
            for (const nvmap::catalogue::Group& c : nvmap::catalogue::Groups())
                if (::strncasecmp(c.name.c_str(), group, sizeof entry->group) == 0) {
                    g = &c;
                    break;
                }
        // What is left of skip is now an index into the catalogue group's members.
        if (!g || skip >= g->members.size())
            return 0;
        const nvmap::catalogue::Entry& e = nvmap::catalogue::Entries()[g->members[skip]];
        std::memcpy(entry->key_nm, e.key, sizeof entry->key_nm);
        nvmap::SetField(entry->group, g->name.c_str());
        nvmap::SetField(entry->descr, e.description.c_str());
    }
    // The keys, and for filed and built-in systems the other fields too, were copied as raw bytes
    // and might fill their field, so the last byte of each is forced to zero.
    entry->key_nm[sizeof entry->key_nm - 1] = '\0';
    entry->group[sizeof entry->group - 1] = '\0';
    entry->descr[sizeof entry->descr - 1] = '\0';
    return 1;
}

void CS_free(void* ptr)
{
    if (!ptr)
        return;
    {
        Guard g(nvmap::detail::Mutex());
        // Erasing doubles as the test: 1 means the block was a located system. Its set-up pointer
        // lies inside the block, so the set-up has to go before the memory is freed.
        if (g_systems.erase(ptr) == 1) {
            // Whoever kept this system's pointer must locate it again.
            ++nvmap::detail::SystemGeneration();
            nvmap::detail::DestroySetup(static_cast<cs_Csprm_*>(ptr)->setup);
        }
    }
    std::free(ptr);
}

namespace nvmap {
// Points into g_folder itself, so the text holds only until CS_altdr next accepts a folder.
const char* CurrentFolder() { return g_folder.c_str(); }

bool IsCatalogueSystem(const char* key)
{
    Guard g(detail::Mutex());
    const catalogue::Entry* e = catalogue::Find(key);
    // Finding an entry is not enough here: it must be listed and carry this very key.
    // CatalogueCode below accepts whatever entry Find returns, and gives 0 for none.
    return e && e->listed && detail::SameKey(e->key, key);
}

int CatalogueCode(const char* key)
{
    Guard g(detail::Mutex());
    const catalogue::Entry* e = catalogue::Find(key);
    return e ? e->code : 0;
}

std::vector<cs_Csgrplst_> ListSystems()
{
    Guard g(detail::Mutex());
    std::vector<cs_Csdef_> filed;
    if (!g_folder.empty())
        load(kCoordsys, filed);
    std::vector<cs_Csgrplst_> out;
    auto add = [&](const char* key, const char* group, const char* description) {
        cs_Csgrplst_ e{};
        // Keys and descriptions are cut to 24 and 64 characters first, because a field taken from
        // a record may have no closing zero.
        SetField(e.key_nm, detail::FieldText(key, 24).c_str());
        SetField(e.group, group);
        SetField(e.descr, detail::FieldText(description, 64).c_str());
        out.push_back(e);
    };
    // Adds one group's systems in the order CS_csEnumByGroup counts them: filed, built-in, then
    // catalogue. members is null when the catalogue lacks the group.
    auto walk = [&](const char* group, const catalogue::Group* members) {
        for (const cs_Csdef_& d : filed)
            if (::strncasecmp(d.group, group, sizeof d.group) == 0)
                add(d.key_nm, group, d.desc_nm);
        for (const BuiltinSystem& b : BuiltinSystems())
            if (::strncasecmp(b.def.group, group, sizeof b.def.group) == 0)
                add(b.def.key_nm, group, b.def.desc_nm);
        if (members)
            for (std::size_t m : members->members) {
                const catalogue::Entry& e = catalogue::Entries()[m];
                add(e.key, group, e.description.c_str());
            }
    };
    const bool catalogue = catalogue::Load();
    auto catalogue_group = [&](const char* name) -> const catalogue::Group* {
        if (catalogue)
            for (const catalogue::Group& c : catalogue::Groups())
                if (detail::SameKey(c.name.c_str(), name))
                    return &c;
        return nullptr;
    };
    for (const BuiltinGroup& b : BuiltinGroups())
        walk(b.name, catalogue_group(b.name));
    if (catalogue)
        for (const catalogue::Group& c : catalogue::Groups()) {
            // Groups with a built-in name were walked above together with their catalogue members;
            // walking them again would list their systems twice.
            bool builtin = false;
            for (const BuiltinGroup& b : BuiltinGroups())
                builtin = builtin || detail::SameKey(b.name, c.name.c_str());
            if (!builtin && !c.members.empty())
                walk(c.name.c_str(), &c);
        }
    return out;
}
}  // namespace nvmap
