// Surface files (".dmb"): the networks of one or more surfaces.
//
// Layout, little-endian:
//   8 bytes  "KVDMB\x1a\r\n" (the end-of-file and line-end bytes show a
//            file that went through a text transfer)
//   u32      version, 1
//   u32      surface count
//   for each surface:
//     u32 name length, the name's bytes (8-bit, as written)
//     u32 1 for a grid, 0 for a triangle network
//     u64 vertex count, then easting, northing, elevation (f64) of each
//     u64 face count, then three vertex indices (u32) of each, counter-
//         clockwise in plan
//   u64      FNV-1a hash of every byte before it
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <iterator>

#include "core/files.h"
#include "nvsurface/nvsurface.h"
#include "nvsurface/store.h"

using namespace nvsurface;

namespace {

// Exactly 8 characters with no terminating zero, so sizeof is the length to write and compare.
constexpr char kMagic[8] = {'K', 'V', 'D', 'M', 'B', '\x1a', '\r', '\n'};
// Goes up with any change of layout, as parse refuses every other value.
constexpr std::uint32_t kVersion = 1;
// Bounds a damaged file cannot talk the reader past.
constexpr std::uint32_t kMaxSurfaces = 1000;
// Applies to writing as well, so that a written name can be read back.
constexpr std::uint32_t kMaxName = 1024;
// 4 GiB. The shift is done in uintmax_t because it would overflow an int.
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{4} << 30;

std::uint64_t fnv1a(const char* data, std::size_t size) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        // Through unsigned char, because a negative char would be sign-extended and change the
        // upper bytes of the hash.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

// Writes the lowest byte first by shifting, whatever the machine's own byte order: the u32 258
// becomes 02 01 00 00. T sets the width in the file, so integer callers name it instead of leaving
// it to the argument's type.
template <class T>
void put(std::string& out, T value) {
    unsigned char bytes[sizeof(T)];
    std::uint64_t bits = 0;
    if constexpr (std::is_floating_point_v<T>) {
        std::memcpy(&bits, &value, sizeof value);
    } else {
        bits = static_cast<std::uint64_t>(value);
    }
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Reads values in order up to end, which may lie before the end of the data. It keeps a reference,
// so the string must outlive it. m_pos never passes m_end, so the subtractions below cannot wrap.
class Reader {
public:
    Reader(const std::string& data, std::size_t end) : m_data(data), m_end(end) {}
    template <class T>
    bool get(T& value) {
        // A failed read neither moves the position nor touches value.
        if (m_end - m_pos < sizeof(T)) return false;
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_data[m_pos + i])) << (8 * i);
        m_pos += sizeof(T);
        if constexpr (std::is_floating_point_v<T>) {
            std::memcpy(&value, &bits, sizeof value);
        } else {
            value = static_cast<T>(bits);
        }
        return true;
    }
    bool bytes(std::size_t count, std::string& out) {
        // Compared with what is left rather than by adding to m_pos, which a huge count could
        // overflow.
        if (m_end - m_pos < count) return false;
        out.assign(m_data, m_pos, count);
        m_pos += count;
        return true;
    }
    std::size_t left() const { return m_end - m_pos; }

private:
    const std::string& m_data;
    std::size_t m_end;
    std::size_t m_pos = 0;
};

// A surface as read, held apart until the whole file has proved good.
struct FileSurface {
    std::string name;
    int grid = 0;
    Network network;
};

// Checks the hash first, then every count and index. On failure out may already hold some
// surfaces, which the caller has to discard.
bool parse(const std::string& data, std::vector<FileSurface>& out) {
    // The smallest file is 24 bytes: magic, version with count, and hash. This also keeps the
    // subtraction below from wrapping.
    if (data.size() < sizeof kMagic + 8 + 8 || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) return false;
    const std::size_t body = data.size() - 8;
    Reader tail(data, data.size());
    std::string skip;
    tail.bytes(body, skip);
    std::uint64_t hash = 0;
    if (!tail.get(hash) || hash != fnv1a(data.data(), body)) return false;

    // Ends at body, so the hash cannot be taken for surface data.
    Reader r(data, body);
    r.bytes(sizeof kMagic, skip);
    std::uint32_t version = 0, count = 0;
    if (!r.get(version) || version != kVersion || !r.get(count) || count > kMaxSurfaces) return false;
    for (std::uint32_t s = 0; s < count; ++s) {
        FileSurface surface;
        std::uint32_t nameLength = 0, grid = 0;
        if (!r.get(nameLength) || nameLength > kMaxName || !r.bytes(nameLength, surface.name)) return false;
        // Names are passed on as C strings later, where a zero byte would cut them short.
        if (surface.name.find('\0') != std::string::npos || !r.get(grid) || grid > 1) return false;
        surface.grid = static_cast<int>(grid);
        std::uint64_t vertices = 0, faces = 0;
        // A vertex takes 24 bytes, so 48 bytes left allow at most 2. Dividing avoids overflow, and
        // checking before the resize keeps a false count from claiming memory the file could not
        // fill.
        if (!r.get(vertices) || vertices > r.left() / 24) return false;
        surface.network.vertices.resize(static_cast<std::size_t>(vertices));
        for (XYZ& v : surface.network.vertices)
            if (!r.get(v.x) || !r.get(v.y) || !r.get(v.z) || !std::isfinite(v.x) || !std::isfinite(v.y) ||
                !std::isfinite(v.z))
                return false;
        // Three u32 indices make 12 bytes a face; the same bound as for vertices.
        if (!r.get(faces) || faces > r.left() / 12) return false;
        surface.network.faces.resize(static_cast<std::size_t>(faces));
        for (auto& f : surface.network.faces) {
            for (int& k : f) {
                std::uint32_t index = 0;
                // Within the file size limit there are fewer than 179 million vertices, so a valid
                // index fits an int.
                if (!r.get(index) || index >= vertices) return false;
                k = static_cast<int>(index);
            }
            if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2]) return false;
            // Counter-clockwise, as every network of the library.
            const XYZ& a = surface.network.vertices[static_cast<std::size_t>(f[0])];
            const XYZ& b = surface.network.vertices[static_cast<std::size_t>(f[1])];
            const XYZ& c = surface.network.vertices[static_cast<std::size_t>(f[2])];
            // Twice the signed area in plan. Corners (0,0), (0,1), (1,0) give -1, so the last two
            // are exchanged.
            if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0) std::swap(f[1], f[2]);
        }
        out.push_back(std::move(surface));
    }
    // Bytes left over mean that the counts do not describe the file.
    return r.left() == 0;
}

}  // namespace

// The bytes are put together in memory under the lock; the disk is touched only after it is
// released.
int dmWriteDMBfile(const char* name, const char* path, const char* writeName) {
    beforeRead(name);
    const std::string target = filePath(path);
    if (target.empty()) return 0;
    std::string data(kMagic, sizeof kMagic);
    {
        std::lock_guard<std::mutex> guard(state().lock);
        Surface* s = find(libraryName(name));
        if (!s || network(*s).empty()) return 0;
        // A null or empty writeName means the surface is written under the name it was asked for
        // by.
        const std::string written = writeName && *writeName ? writeName : (name ? name : "");
        if (written.empty() || written.size() > kMaxName) return 0;
        const Network& net = network(*s);
        put<std::uint32_t>(data, kVersion);
        put<std::uint32_t>(data, 1);
        put<std::uint32_t>(data, static_cast<std::uint32_t>(written.size()));
        data += written;
        put<std::uint32_t>(data, static_cast<std::uint32_t>(s->grid));
        put<std::uint64_t>(data, net.vertices.size());
        for (const XYZ& v : net.vertices) {
            put(data, v.x);
            put(data, v.y);
            put(data, v.z);
        }
        put<std::uint64_t>(data, net.faces.size());
        for (const auto& f : net.faces)
            for (int k : f) put<std::uint32_t>(data, static_cast<std::uint32_t>(k));
    }
    // Must come last: the hash covers everything put before it.
    put<std::uint64_t>(data, fnv1a(data.data(), data.size()));
    return kv::replace_file_contents(target, data) ? 1 : 0;
}

int dmReadDmb(const char* path, std::vector<std::string>& names) { return dmReadDmb(path, names, dmHoldAs()); }

// The state is changed only after the whole file has been parsed, so a bad file leaves the held
// surfaces alone. names is emptied in either case.
int dmReadDmb(const char* path, std::vector<std::string>& names, const dmHoldAs& holdAs) {
    names.clear();
    const std::string source = filePath(path);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(source, ec);
    if (source.empty() || ec || size > kMaxFileBytes) return 0;
    std::ifstream in(source, std::ios::binary);
    std::string data(static_cast<std::size_t>(size), '\0');
    // A file that shrank or grew since its size was taken is refused.
    if (!in || !in.read(data.data(), static_cast<std::streamsize>(size)) || in.peek() != std::ifstream::traits_type::eof())
        return 0;
    std::vector<FileSurface> surfaces;
    if (!parse(data, surfaces)) return 0;

    State& st = state();
    std::lock_guard<std::mutex> guard(st.lock);
    for (FileSurface& f : surfaces) {
        if (holdAs) {
            // Runs with the lock held, so it must not call anything that takes the same lock, such
            // as dmContour. An empty answer keeps the name from the file.
            const std::string held = holdAs(f.name);
            if (!held.empty()) f.name = held;
        }
        const std::wstring key = libraryName(f.name.c_str());
        names.push_back(f.name);
        if (key.empty()) continue;
        // The current surface is about to be replaced, so a list or break line still open on the
        // old one is dropped.
        if (key == st.current) {
            st.listOpen = st.breakOpen = false;
            st.pendingLine.clear();
        }
        Surface held;
        held.kind = dmSurfaceFile;
        held.grid = f.grid;
        held.net = std::move(f.network);
        // Replaces a surface held under the same key; of two in one file with equal keys, the
        // later stays.
        st.surfaces[key] = std::move(held);
    }
    return 1;
}
