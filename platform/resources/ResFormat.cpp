/*
 * Turns a ResourceSet into one module of bytes and back. pack encodes each resource into an Entry,
 * checks the limits, then writes header, table and payloads, and puts the CRC in last. unpack goes
 * the other way: it settles the header, the size and the CRC before it trusts the table, then
 * decodes each payload by its kind. Writer and Reader carry the little-endian layout for both
 * directions, so the order of fields in an encoding function and in its decoding partner must
 * change together, along with the format version.
 */
#include "resources/ResFormat.h"

#include <zlib.h>

#include <cstring>

namespace kv::res {
namespace {

// Eight characters without a terminating zero, so sizeof gives exactly the bytes to compare.
constexpr char kMagic[8] = {'K', 'V', 'R', 'E', 'S', 'M', 'O', 'D'};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(const std::string& s) {
    // Example: E2 82 AC starts with 2, becomes 0x82 after the second byte and 0x20AC after the
    // third. A zero byte passes as plain ASCII, so callers that cannot take one must look for it
    // themselves.
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // Reached by a continuation byte with no lead byte before it, and by lead bytes of
            // 0xF8 and above.
            return false;
        }
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest value for each length is what refuses overlong forms: C0 80 decodes to 0,
        // which is below 0x80 and belongs in one byte.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Appends to a vector it does not own, which must outlive it. Bytes written before a failure stay
// in the vector, so the caller has to drop the result.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}
    void u8(uint8_t v) { m_out.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // Writes a u16 byte count and then the bytes, with no terminator. Both checks come before the
    // first write, so a refused text leaves nothing behind; the size limit is also what makes the
    // u16 cast exact.
    bool text(const std::string& s, std::string& error) {
        if (s.size() > kMaxText) {
            error = "text longer than 65535 bytes";
            return false;
        }
        if (!valid_utf8(s)) {
            error = "text is not valid UTF-8";
            return false;
        }
        u16(static_cast<uint16_t>(s.size()));
        m_out.insert(m_out.end(), s.begin(), s.end());
        return true;
    }

private:
    std::vector<uint8_t>& m_out;
};

// Reads inside [data, data + size) only; every read checks what is left.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool u8(uint8_t& v) {
        // m_pos never passes m_size, so this subtraction cannot wrap, here or in the other reads.
        if (m_size - m_pos < 1) return false;
        v = m_data[m_pos++];
        return true;
    }
    bool u16(uint16_t& v) {
        if (m_size - m_pos < 2) return false;
        v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        uint16_t lo = 0, hi = 0;
        // Checking all four bytes first lets the two u16 results below be ignored, and a short
        // read leaves the position where it was.
        if (m_size - m_pos < 4) return false;
        u16(lo);
        u16(hi);
        v = static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16);
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u = 0;
        if (!u32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool text(std::string& s) {
        uint16_t len = 0;
        // The length is consumed even when the text turns out too short or badly encoded, so a
        // Reader is not to be used further after a failed text.
        if (!u16(len) || m_size - m_pos < len) return false;
        s.assign(reinterpret_cast<const char*>(m_data + m_pos), len);
        m_pos += len;
        return valid_utf8(s);
    }
    bool at_end() const { return m_pos == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Writes a level as a count followed by its items, with a popup's children directly after the
// popup's own text. The count parameter runs through the whole recursion, so the limit holds for
// the menu as a whole and not for one level. Children of an item that is not a popup are not
// written.
bool write_menu_items(Writer& w, const std::vector<MenuItemRes>& items, int depth, size_t& count,
                      std::string& error) {
    // The top level is depth 0, so depth 16 is still accepted and 17 is refused.
    if (depth > kMaxMenuDepth) {
        error = "menu nested too deeply";
        return false;
    }
    if (items.size() > 0xFFFF) {
        error = "too many menu items";
        return false;
    }
    w.u16(static_cast<uint16_t>(items.size()));
    for (const MenuItemRes& item : items) {
        // Counted before the comparison: item 10000 passes and item 10001 fails.
        if (++count > kMaxMenuItems) {
            error = "too many menu items";
            return false;
        }
        w.u8(item.type);
        w.u16(item.flags);
        w.u32(item.id);
        if (!w.text(item.text, error)) return false;
        if (item.type == MenuItemRes::Popup && !write_menu_items(w, item.children, depth + 1, count, error))
            return false;
    }
    return true;
}

// Mirrors write_menu_items. The depth limit bounds the recursion a damaged file can cause, and
// items are appended one at a time, so a false count reserves no memory. The caller must check for
// leftover bytes, since a nested call cannot know whether more should follow.
bool read_menu_items(Reader& r, std::vector<MenuItemRes>& items, int depth, size_t& count) {
    if (depth > kMaxMenuDepth) return false;
    uint16_t n = 0;
    if (!r.u16(n)) return false;
    for (uint16_t i = 0; i < n; ++i) {
        if (++count > kMaxMenuItems) return false;
        MenuItemRes item;
        uint8_t type = 0;
        // The range is checked before the cast, so no value outside the enumeration reaches
        // item.type.
        if (!r.u8(type) || type > MenuItemRes::Separator) return false;
        item.type = static_cast<MenuItemRes::Type>(type);
        if (!r.u16(item.flags) || !r.u32(item.id) || !r.text(item.text)) return false;
        if (item.type == MenuItemRes::Popup && !read_menu_items(r, item.children, depth + 1, count)) return false;
        items.push_back(std::move(item));
    }
    return true;
}

// Adds to out without clearing it, so the caller passes an empty vector. The item limit checked
// first also makes the later u16 cast of the count exact.
bool encode_dialog(const DialogRes& d, std::vector<uint8_t>& out, std::string& error) {
    if (d.items.size() > kMaxDialogItems) {
        error = "too many controls";
        return false;
    }
    Writer w(out);
    w.u32(d.style);
    w.u32(d.exStyle);
    w.i32(d.x);
    w.i32(d.y);
    w.i32(d.cx);
    w.i32(d.cy);
    w.u16(d.pointSize);
    if (!w.text(d.caption, error) || !w.text(d.font, error)) return false;
    w.u16(static_cast<uint16_t>(d.items.size()));
    for (const DialogItemRes& item : d.items) {
        if (!w.text(item.className, error)) return false;
        w.i32(item.id);
        w.u32(item.style);
        w.u32(item.exStyle);
        w.i32(item.x);
        w.i32(item.y);
        w.i32(item.cx);
        w.i32(item.cy);
        if (!w.text(item.text, error)) return false;
    }
    return true;
}

bool decode_dialog(const uint8_t* data, size_t size, DialogRes& d) {
    Reader r(data, size);
    uint16_t n = 0;
    // The chain of || runs left to right and stops at the first failure, so its order is the order
    // of the fields in the bytes. n is compared only once it has been read.
    if (!r.u32(d.style) || !r.u32(d.exStyle) || !r.i32(d.x) || !r.i32(d.y) || !r.i32(d.cx) || !r.i32(d.cy) ||
        !r.u16(d.pointSize) || !r.text(d.caption) || !r.text(d.font) || !r.u16(n) || n > kMaxDialogItems)
        return false;
    for (uint16_t i = 0; i < n; ++i) {
        DialogItemRes item;
        if (!r.text(item.className) || item.className.empty() || !r.i32(item.id) || !r.u32(item.style) ||
            !r.u32(item.exStyle) || !r.i32(item.x) || !r.i32(item.y) || !r.i32(item.cx) || !r.i32(item.cy) ||
            !r.text(item.text))
            return false;
        d.items.push_back(std::move(item));
    }
    // Bytes left over after the last control make the template malformed.
    return r.at_end();
}

std::string version_block(const std::string& version) {
    std::string block = kVersionSignature;
    block += "\n\\VarFileInfo\\Translation=0x0409 0x04b0\n";
    block += kFileVersionKey;
    block += "=" + version + "\n";
    block.push_back('\0');
    return block;
}

// The FileVersion value of a version block; false when the block is not one.
bool parse_version_block(const uint8_t* data, size_t size, std::string& version) {
    const std::string block(reinterpret_cast<const char*>(data), size);
    const std::string head = std::string(kVersionSignature) + "\n";
    // The length test comes first, so that the block is known not to be empty when back() looks
    // for the closing zero.
    if (block.size() < head.size() + 1 || block.compare(0, head.size(), head) != 0 || block.back() != '\0')
        return false;
    // The leading newline ties the key to the start of a line, so the same words in the middle of
    // another line do not match.
    const std::string key = std::string("\n") + kFileVersionKey + "=";
    const size_t at = block.find(key);
    if (at == std::string::npos) return false;
    const size_t begin = at + key.size();
    const size_t end = block.find('\n', begin);
    if (end == std::string::npos) return false;
    version = block.substr(begin, end - begin);
    return valid_utf8(version) && version.find('\0') == std::string::npos;
}

// One resource on its way into the module. The payload is an own copy, and its size later gives
// the table its lengths and offsets.
struct Entry {
    Kind kind;
    uint32_t id;
    std::vector<uint8_t> payload;
};

}  // namespace

// Passing the result for one part as crc continues the sum over the next. The early return keeps
// that running value for an empty part, where zlib would answer a null pointer with its start
// value 0.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    // The same CRC-32 (ISO 3309, reflected 0xEDB88320) as zlib's, which
    // works through a whole program's module many bytes at a time where a
    // table lookup a byte cost a noticeable part of the program's start.
    if (data == nullptr || size == 0) return crc;
    return static_cast<uint32_t>(::crc32_z(crc, data, size));
}

// Sizes are tested before bytes are read, so short input is simply false. An icon directory must
// announce at least one picture. Kinds that are not files give false, which pack relies on for its
// order.
bool file_signature_ok(Kind kind, const uint8_t* d, size_t n) {
    switch (kind) {
    case Kind::Image: {
        static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        return n >= 8 && std::memcmp(d, png, 8) == 0;
    }
    case Kind::Bitmap:
        return n >= 14 && d[0] == 'B' && d[1] == 'M';
    case Kind::Icon:
        return n >= 6 && d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == 0 && (d[4] | d[5]) != 0;
    case Kind::Sound:
        return n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WAVE", 4) == 0;
    default:
        return false;
    }
}

bool pack(const ResourceSet& set, std::vector<uint8_t>& out, std::string& error) {
    // unpack refuses a table that is not strictly ascending, so the blocks below must stay in the
    // order of the Kind values.
    std::vector<Entry> entries;  // built in (kind, id) order
    for (const auto& [id, text] : set.strings) {
        Entry e{Kind::String, id, {}};
        if (text.size() > kMaxText || !valid_utf8(text)) {
            error = "string " + std::to_string(id) + ": too long or not valid UTF-8";
            return false;
        }
        e.payload.assign(text.begin(), text.end());
        entries.push_back(std::move(e));
    }
    for (const auto& [id, dialog] : set.dialogs) {
        Entry e{Kind::Dialog, id, {}};
        if (!encode_dialog(dialog, e.payload, error)) {
            error = "dialog " + std::to_string(id) + ": " + error;
            return false;
        }
        entries.push_back(std::move(e));
    }
    for (const auto& [id, menu] : set.menus) {
        Entry e{Kind::Menu, id, {}};
        Writer w(e.payload);
        // Starts anew for each menu, so the item limit applies to one menu and not to the module.
        size_t count = 0;
        if (!write_menu_items(w, menu.items, 0, count, error)) {
            error = "menu " + std::to_string(id) + ": " + error;
            return false;
        }
        entries.push_back(std::move(e));
    }
    for (const auto& [key, bytes] : set.files) {
        // Also refuses a key whose kind is not a file kind. Such an entry would land after the
        // menus and break the ascending order.
        if (!file_signature_ok(key.first, bytes.data(), bytes.size())) {
            error = "resource " + std::to_string(key.second) + ": the file is not of its kind";
            return false;
        }
        entries.push_back(Entry{key.first, key.second, bytes});
    }
    if (!set.version.empty()) {
        // The length 2 is given because the literal would otherwise end at its zero. A newline
        // would cut the value short when the block is parsed, and a zero is refused there.
        if (!valid_utf8(set.version) || set.version.find_first_of(std::string("\n\0", 2)) != std::string::npos) {
            error = "version: not a one-line text";
            return false;
        }
        const std::string block = version_block(set.version);
        // The version entry has the fixed id 1, which unpack demands.
        entries.push_back(Entry{Kind::Version, 1, std::vector<uint8_t>(block.begin(), block.end())});
    }
    // Kinds were appended in ascending order and each map is ordered by id.
    if (entries.size() > kMaxEntries) {
        error = "more than 262144 resources in one module";
        return false;
    }
    // One string "Hi" makes 24 + 16 + 2 = 42 bytes, with its payload at offset 40. The limit on
    // the total is what lets sizes and offsets be cast to 32 bits below.
    size_t total = kHeaderSize + entries.size() * kEntrySize;
    for (const Entry& e : entries) total += e.payload.size();
    if (total > kMaxModuleSize) {
        error = "module larger than 64 MiB";
        return false;
    }
    // Nothing can fail from here on, so a refused set leaves the caller's out as it was.
    out.clear();
    out.reserve(total);
    Writer w(out);
    for (char c : kMagic) w.u8(static_cast<uint8_t>(c));
    w.u16(kFormatVersion);
    w.u16(static_cast<uint16_t>(kHeaderSize));
    w.u32(static_cast<uint32_t>(entries.size()));
    w.u32(static_cast<uint32_t>(total));
    w.u32(0);  // CRC, filled in below
    uint32_t offset = static_cast<uint32_t>(kHeaderSize + entries.size() * kEntrySize);
    for (const Entry& e : entries) {
        w.u16(static_cast<uint16_t>(e.kind));
        w.u16(0);
        w.u32(e.id);
        w.u32(offset);
        w.u32(static_cast<uint32_t>(e.payload.size()));
        offset += static_cast<uint32_t>(e.payload.size());
    }
    for (const Entry& e : entries) out.insert(out.end(), e.payload.begin(), e.payload.end());
    const uint32_t crc = crc32(out.data() + kHeaderSize, out.size() - kHeaderSize);
    // The CRC field starts at 20, after 8 bytes of magic, two u16 and two u32. The sum begins
    // after the header, so filling the field in does not alter it.
    for (int k = 0; k < 4; ++k) out[20 + k] = static_cast<uint8_t>(crc >> (8 * k));
    return true;
}

bool unpack(const uint8_t* data, size_t size, ResourceSet& set, std::string& error) {
    // Earlier contents are dropped even if the call fails. After a failure the set may hold the
    // entries decoded before the bad one, so use it only when the result is true.
    set = ResourceSet();
    if (data == nullptr || size < kHeaderSize) {
        error = "shorter than a module header";
        return false;
    }
    if (size > kMaxModuleSize) {
        error = "larger than 64 MiB";
        return false;
    }
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        error = "not a resource module (wrong magic)";
        return false;
    }
    // The 16 bytes given are exactly the two u16 and three u32 read below, so those results need
    // no check.
    Reader header(data + 8, kHeaderSize - 8);
    uint16_t version = 0, headerSize = 0;
    uint32_t count = 0, fileSize = 0, crc = 0;
    header.u16(version);
    header.u16(headerSize);
    header.u32(count);
    header.u32(fileSize);
    header.u32(crc);
    if (version != kFormatVersion) {
        error = "format version " + std::to_string(version) + " is not supported";
        return false;
    }
    if (headerSize != kHeaderSize) {
        error = "wrong header size";
        return false;
    }
    if (fileSize != size) {
        error = "file size " + std::to_string(size) + " differs from the recorded " + std::to_string(fileSize) +
                " (truncated or extended)";
        return false;
    }
    // Formed in 64 bits so that a huge count cannot wrap the product before it is refused.
    const uint64_t tableEnd = kHeaderSize + static_cast<uint64_t>(count) * kEntrySize;
    if (count > kMaxEntries) {
        error = "more entries than a module may hold";
        return false;
    }
    if (tableEnd > size) {
        error = "entry table runs past the end";
        return false;
    }
    if (crc32(data + kHeaderSize, size - kHeaderSize) != crc) {
        error = "checksum mismatch (damaged module)";
        return false;
    }
    // Holds exactly 16 bytes for each entry counted, so the reads in the loop cannot run short.
    Reader table(data + kHeaderSize, static_cast<size_t>(tableEnd) - kHeaderSize);
    bool havePrevious = false;
    uint16_t previousKind = 0;
    uint32_t previousId = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t kind = 0, flags = 0;
        uint32_t id = 0, offset = 0, length = 0;
        table.u16(kind);
        table.u16(flags);
        table.u32(id);
        table.u32(offset);
        table.u32(length);
        const std::string where = "entry " + std::to_string(i) + " (kind " + std::to_string(kind) + ", id " +
                                  std::to_string(id) + "): ";
        if (kind < static_cast<uint16_t>(Kind::String) || kind > static_cast<uint16_t>(Kind::Version) || flags != 0) {
            error = where + "unknown kind or flags";
            return false;
        }
        // Kind 1 id 9 may be followed by kind 2 id 1, but not by kind 1 id 9 again. With repeats
        // ruled out, the emplace calls below always insert.
        if (havePrevious && (kind < previousKind || (kind == previousKind && id <= previousId))) {
            error = where + "out of order or repeated";
            return false;
        }
        havePrevious = true;
        previousKind = kind;
        previousId = id;
        // Added in 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits and
        // pass.
        if (offset < tableEnd || static_cast<uint64_t>(offset) + length > size) {
            error = where + "payload outside the file";
            return false;
        }
        const uint8_t* p = data + offset;
        switch (static_cast<Kind>(kind)) {
        case Kind::String: {
            std::string text(reinterpret_cast<const char*>(p), length);
            if (length > kMaxText || !valid_utf8(text)) {
                error = where + "string too long or not valid UTF-8";
                return false;
            }
            set.strings.emplace(id, std::move(text));
            break;
        }
        case Kind::Dialog: {
            DialogRes dialog;
            if (!decode_dialog(p, length, dialog)) {
                error = where + "malformed dialog template";
                return false;
            }
            set.dialogs.emplace(id, std::move(dialog));
            break;
        }
        case Kind::Menu: {
            MenuRes menu;
            Reader r(p, length);
            size_t items = 0;
            if (!read_menu_items(r, menu.items, 0, items) || !r.at_end()) {
                error = where + "malformed menu";
                return false;
            }
            set.menus.emplace(id, std::move(menu));
            break;
        }
        case Kind::Version:
            // The fixed id together with the strict order allows at most one version entry in a
            // module.
            if (id != 1 || !parse_version_block(p, length, set.version)) {
                error = where + "malformed version block";
                return false;
            }
            break;
        default:
            // Only images, bitmaps, icons and sounds get here, since the range check and the cases
            // above take the rest. Just the signature is looked at; the file's inner structure is
            // not.
            if (!file_signature_ok(static_cast<Kind>(kind), p, length)) {
                error = where + "file data without its kind's signature";
                return false;
            }
            set.files.emplace(std::make_pair(static_cast<Kind>(kind), id), std::vector<uint8_t>(p, p + length));
            break;
        }
    }
    return true;
}

}  // namespace kv::res
