// The packed resource module: what a module holds (strings, dialog templates,
// menus, images, bitmaps, icons, sounds, version) and its binary layout, with
// the writer the packer uses and the checking reader the loader uses.
// Layout (all integers little-endian), described for authors in resources/FORMAT.md:
//   header  "KVRESMOD", u16 format version, u16 header size (24),
//           u32 entry count, u32 file size, u32 CRC-32 of the bytes after the header
//   table   per entry: u16 kind, u16 flags (0), u32 id, u32 offset, u32 length,
//           strictly ascending by (kind, id)
//   entries their payloads, each inside the file and after the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kv::res {

enum class Kind : uint16_t {
    String = 1,
    Dialog = 2,
    Menu = 3,
    Image = 4,   // PNG
    Bitmap = 5,  // BMP
    Icon = 6,    // ICO
    Sound = 7,   // WAV
    Version = 8,
};

constexpr uint16_t kFormatVersion = 1;
constexpr size_t kHeaderSize = 24;
constexpr size_t kEntrySize = 16;
// Nothing the program ships comes near these; they bound what a damaged or
// hostile file can make the loader allocate.
constexpr size_t kMaxModuleSize = 64u * 1024 * 1024;
constexpr size_t kMaxEntries = 262144;
constexpr size_t kMaxText = 65535;  // bytes of UTF-8 in one text
constexpr size_t kMaxDialogItems = 1000;
constexpr size_t kMaxMenuItems = 10000;
constexpr int kMaxMenuDepth = 16;

// Texts are UTF-8.
struct DialogItemRes {
    std::string className;  // "STATIC", "BUTTON", "EDIT", "COMBOBOX", "SysListView32", ...
    int32_t id = -1;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0;  // design pixels (240x320 screen at 96 dpi)
    std::string text;
    bool operator==(const DialogItemRes&) const = default;
};

struct DialogRes {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t x = 0, y = 0, cx = 0, cy = 0;  // design pixels
    uint16_t pointSize = 0;                // points; 0: no font named
    std::string caption;
    std::string font;
    std::vector<DialogItemRes> items;  // in tab order
    bool operator==(const DialogRes&) const = default;
};

struct MenuItemRes {
    enum Type : uint8_t { Item = 0, Popup = 1, Separator = 2 };
    Type type = Item;
    uint16_t flags = 0;  // MF_GRAYED (1), MF_CHECKED (8)
    uint32_t id = 0;     // command id of an item
    std::string text;
    std::vector<MenuItemRes> children;  // of a popup
    bool operator==(const MenuItemRes&) const = default;
};

struct MenuRes {
    std::vector<MenuItemRes> items;
    bool operator==(const MenuRes&) const = default;
};

// Everything one module holds.
struct ResourceSet {
    std::map<uint32_t, std::string> strings;
    std::map<uint32_t, DialogRes> dialogs;
    std::map<uint32_t, MenuRes> menus;
    // Images, bitmaps, icons and sounds: the files' bytes.
    std::map<std::pair<Kind, uint32_t>, std::vector<uint8_t>> files;
    // Four dotted numbers, "1.0.0.1"; empty: the module carries none.
    std::string version;
};

// The header of the version entry. The entry is a text block that version
// readers also find by scanning the file for this line, as they do in the
// program's other files.
constexpr char kVersionSignature[] = "KVVERSIONINFO";
constexpr char kFileVersionKey[] = "\\StringFileInfo\\040904b0\\FileVersion";

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), as zlib computes it.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

// Whether bytes start as a file of that kind must (PNG signature, "BM", an
// icon directory, a RIFF WAVE header).
bool file_signature_ok(Kind kind, const uint8_t* data, size_t size);

// False with a reason when the set cannot be packed (a text too long, bad
// UTF-8, a file without its kind's signature, too many items).
bool pack(const ResourceSet& set, std::vector<uint8_t>& out, std::string& error);
// Checks every length, offset, text and structure; false with a reason naming
// what is wrong when the bytes are not a whole, undamaged module.
bool unpack(const uint8_t* data, size_t size, ResourceSet& set, std::string& error);

}  // namespace kv::res
