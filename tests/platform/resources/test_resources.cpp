/*
 * Builds small resource scripts and media files in a temporary directory, turns them into modules
 * and checks what loading, lookup and damage detection give back. A script is parsed into a set,
 * the set is packed to bytes, the bytes are written to disk, and the loader's handle then serves
 * lookups by id. Media files must exist before a script naming them is parsed, because parsing
 * reads and checks them. Other tests damage files or module bytes at known offsets and compare the
 * error text. The BuiltModules tests read the nvresources.dll that the build produced.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "core/codepage.h"
#include "core/files.h"
#include "resources/ResFormat.h"
#include "resources/ResScript.h"
#include "resources/resources.h"

namespace fs = std::filesystem;
using namespace kv::res;

namespace {

// Stores the low 16 bits of v, low byte first, as BMP, ICO and WAV fields need; higher bits are
// dropped. The vector must already reach at + 1, since nothing grows it.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Low half first: 4000 (0x0FA0) is stored as A0 0F 00 00.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Small whole files of each kind, which the packer decodes before it packs.
// A 1x1 RGBA PNG.
std::vector<uint8_t> png() {
    // The damage tests count on these positions: an 8-byte signature, the IHDR chunk at 8, the
    // IDAT chunk at 33 with its data from 41, and a 12-byte IEND chunk at 58, 70 bytes in all. A
    // different picture would need new offsets there.
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
            0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x68, 0x60, 0xF8, 0x0F, 0x00, 0x02, 0x84, 0x01, 0x80,
            0xFA, 0x05, 0x56, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}
// The 40-byte header of a device-independent bitmap of 32 bits a pixel.
void dib_header(std::vector<uint8_t>& b, size_t at, uint32_t width, uint32_t height) {
    // Writes five fields only. The rest of the 40 bytes, compression among them, keeps what the
    // buffer held, so callers pass a zeroed range.
    put32(b, at, 40);
    put32(b, at + 4, width);
    put32(b, at + 8, height);
    put16(b, at + 12, 1);
    put16(b, at + 14, 32);
}
// A 2x2 bitmap file of 32 bits a pixel.
std::vector<uint8_t> bmp() {
    // 14 bytes of file header, 40 of bitmap header and 2 rows of 2 pixels at 4 bytes each make 70.
    // The 0x40 fill is left in place as the pixel data.
    std::vector<uint8_t> b(14 + 40 + 2 * 2 * 4, 0x40);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 6, 0);
    // The pixels start right after both headers: 14 + 40 = 54.
    put32(b, 10, 54);
    // Takes the 0x40 fill out of the bitmap header; without this the fields that dib_header leaves
    // alone, such as compression, would hold 0x40404040.
    std::fill(b.begin() + 14, b.begin() + 54, 0);
    dib_header(b, 14, 2, 2);
    return b;
}
// An icon of one 1x1 bitmap picture with its mask.
std::vector<uint8_t> ico() {
    // Directory header 6, one entry 16, bitmap header 40, one 4-byte pixel and one mask row. The
    // mask has one bit a pixel, but its rows are padded to 4 bytes, so the total is 70.
    std::vector<uint8_t> b(6 + 16 + 40 + 4 + 4, 0);
    put16(b, 2, 1);
    put16(b, 4, 1);
    b[6] = 1;
    b[7] = 1;
    put16(b, 6 + 4, 1);
    put16(b, 6 + 6, 32);
    // Length of the picture, 48 bytes, followed by its offset, 6 + 16 = 22. Together they end
    // exactly at the file's 70 bytes, so a larger offset or length falls outside.
    put32(b, 6 + 8, 40 + 4 + 4);
    put32(b, 6 + 12, 22);
    // The height is 2 for a picture one pixel high, because an icon's bitmap header counts the
    // colour rows and the mask rows together.
    dib_header(b, 22, 1, 2);
    return b;
}
// Two samples of 8-bit mono PCM.
std::vector<uint8_t> wav() {
    // RIFF header 12, fmt chunk 8 + 16, data chunk header 8 and two samples: 46 bytes. 0x80 is the
    // midpoint of unsigned 8-bit sound, so the samples are silence.
    std::vector<uint8_t> b(12 + 8 + 16 + 8 + 2, 0x80);
    std::memcpy(b.data(), "RIFF", 4);
    // The RIFF size leaves out its own field and the tag before it: 46 - 8 = 38.
    put32(b, 4, static_cast<uint32_t>(b.size() - 8));
    std::memcpy(b.data() + 8, "WAVEfmt ", 8);
    put32(b, 16, 16);
    put16(b, 20, 1);        // PCM
    put16(b, 22, 1);        // channels
    put32(b, 24, 8000);     // samples a second
    put32(b, 28, 8000);     // bytes a second
    put16(b, 32, 1);        // block
    put16(b, 34, 8);        // bits
    std::memcpy(b.data() + 36, "data", 4);
    put32(b, 40, 2);
    return b;
}

// Creates the parent folders, so a test can name a new subfolder without preparing it. The stream
// closes on return, which flushes the bytes before a parser or loader opens the file.
void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void write_text(const fs::path& path, const std::string& text) {
    write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A raw string, so sequences such as \t and \x41 reach the script parser unresolved and test its
// own escape handling. The tests look up these ids and values, and the last four statements name
// files that SetUp writes.
const char kScript[] = R"(# every kind of resource
VERSION "3.1.4.15"
STRINGTABLE
100 "Plain"
101 "Tab\there, \"quoted\", line\nend, back\\slash, \x41"
102 "Grad \xC2\xB0 und Stra\xC3\x9F" # a comment after
END

DIALOG 3001 0 0 240 320
  CAPTION "Sample dialog"
  STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT
  EXSTYLE WS_EX_CONTROLPARENT
  FONT 8 "Tahoma"
  CONTROL 1001 STATIC "Name:" SS_LEFT 4 4 60 14
  CONTROL 1002 EDIT "" WS_BORDER|WS_TABSTOP|ES_AUTOHSCROLL|ES_NUMBER 66 4 100 14 EXSTYLE WS_EX_CLIENTEDGE
  CONTROL 1003 COMBOBOX "" CBS_DROPDOWNLIST | WS_TABSTOP | NOT WS_VISIBLE 66 22 100 80
  CONTROL -1 BUTTON "Group" BS_GROUPBOX 2 100 236 60
  CONTROL 1 BUTTON "OK" BS_DEFPUSHBUTTON | WS_TABSTOP 4 290 50 16
END

MENU 200
  POPUP "&File"
    ITEM 32771 "&Open"
    ITEM 32772 "&Save" MF_GRAYED
    SEPARATOR
    POPUP "Recent"
      ITEM 32780 "One" MF_CHECKED | MF_GRAYED
    END
  END
  ITEM 32790 "Help"
END

IMAGE 594 "images/ok.png"
BITMAP 300 "bitmaps/grid.bmp"
ICON 128 "icons/app.ico"
SOUND 69 "sounds/beep.wav"
)";

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side out of each
        // other's files.
        dir = fs::temp_directory_path() / ("kvres_test_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
        write_file(dir / "images/ok.png", png());
        write_file(dir / "bitmaps/grid.bmp", bmp());
        write_file(dir / "icons/app.ico", ico());
        write_file(dir / "sounds/beep.wav", wav());
    }
    void TearDown() override {
        // Frees what load() recorded. A test that frees a handle itself has to take it out of the
        // list first, or it would be freed twice.
        for (HMODULE m : loaded) FreeLibrary(m);
        fs::remove_all(dir);
    }

    // Parses, packs and writes a module; returns its bytes.
    std::vector<uint8_t> pack_script(const std::string& script, const fs::path& module) {
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one. After a failure the steps below still run, so the caller may
        // get bytes of no use.
        ResourceSet set;
        std::string error;
        EXPECT_TRUE(parse_script(script, dir.string(), set, error)) << error;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(pack(set, bytes, error)) << error;
        write_file(module, bytes);
        return bytes;
    }
    // Returns null on failure without failing the test, since some tests expect a refusal; only
    // real handles are recorded for TearDown.
    HMODULE load(const fs::path& module) {
        HMODULE m = LoadLibraryEx(module.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (m != nullptr) loaded.push_back(m);
        return m;
    }

    fs::path dir;
    std::vector<HMODULE> loaded;
};

// Takes one script through parsing, packing, writing and loading, then compares each kind of
// resource with the script's text or the source file's bytes. An id next to a used one is looked
// up as well, to show that a lookup matches exactly.
TEST_F(ResourceTest, ScriptPacksAndLoadsEveryKind) {
    pack_script(kScript, dir / "nvresources.dll");
    HMODULE m = load(dir / "NVResources.DLL");  // letter case is ignored
    ASSERT_NE(m, nullptr) << std::string(kv::wstring_to_utf8(last_load_error()));

    CString text;
    ASSERT_TRUE(find_string(m, 100, text));
    EXPECT_EQ(text, CString(L"Plain"));
    ASSERT_TRUE(find_string(m, 101, text));
    // The parser has turned the escapes into characters: \x41 is A, and in string 102 the two
    // bytes \xC2\xB0 are one UTF-8 character, the degree sign U+00B0.
    EXPECT_EQ(text, CString(L"Tab\there, \"quoted\", line\nend, back\\slash, A"));
    ASSERT_TRUE(find_string(m, 102, text));
    EXPECT_EQ(text, CString(L"Grad \u00B0 und Stra\u00DF"));
    EXPECT_FALSE(find_string(m, 103, text));

    const kv::ui::DialogTemplate* d = find_dialog(m, 3001);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, L"Sample dialog");
    // WS_POPUP 0x80000000, WS_CAPTION 0x00C00000, DS_MODALFRAME 0x80 and DS_SETFONT 0x40 combined.
    EXPECT_EQ(d->style, 0x80C000C0u);
    EXPECT_EQ(d->exStyle, 0x00010000u);
    EXPECT_EQ(d->fontFace, L"Tahoma");
    EXPECT_EQ(d->pointSize, 8);
    EXPECT_EQ(std::vector<int>({d->x, d->y, d->cx, d->cy}), std::vector<int>({0, 0, 240, 320}));
    ASSERT_EQ(d->items.size(), 5u);
    const kv::ui::DialogItem& edit = d->items[1];
    EXPECT_EQ(edit.className, L"EDIT");
    EXPECT_EQ(edit.id, 1002);
    // The first two bits, WS_CHILD and WS_VISIBLE, are not in the script: a control gets them by
    // default. The others are the four styles its statement lists.
    EXPECT_EQ(edit.style, 0x40000000u | 0x10000000u | 0x00800000u | 0x00010000u | 0x80u | 0x2000u);
    EXPECT_EQ(edit.exStyle, 0x200u);
    EXPECT_EQ(std::vector<int>({edit.x, edit.y, edit.cx, edit.cy}), std::vector<int>({66, 4, 100, 14}));
    // NOT takes the default visible bit away again, leaving child, drop-down list (3) and tab
    // stop.
    EXPECT_EQ(d->items[2].style, 0x40000000u | 0x3u | 0x00010000u);  // NOT WS_VISIBLE
    EXPECT_EQ(d->items[3].id, -1);
    EXPECT_EQ(d->items[3].text, L"Group");
    // The low four bits hold a button's type; 1 is BS_DEFPUSHBUTTON.
    EXPECT_EQ(d->items[4].style & 0xF, 1u);
    EXPECT_EQ(find_dialog(m, 3002), nullptr);
    // The framework finds the module's templates by number.
    EXPECT_EQ(kv::ui::find_dialog_template(m, MAKEINTRESOURCE(3001)), d);

    const Menu* menu = find_menu(m, 200);
    ASSERT_NE(menu, nullptr);
    // Only the top level is counted: the File popup and Help. The nested entries hang below as
    // children, and a separator takes a place among them.
    ASSERT_EQ(menu->items.size(), 2u);
    const MenuItem& file = menu->items[0];
    EXPECT_EQ(file.type, MenuItem::Popup);
    EXPECT_EQ(file.text, L"&File");
    ASSERT_EQ(file.children.size(), 4u);
    EXPECT_EQ(file.children[0].id, 32771u);
    EXPECT_EQ(file.children[1].flags, 1u);
    EXPECT_EQ(file.children[2].type, MenuItem::Separator);
    ASSERT_EQ(file.children[3].children.size(), 1u);
    // MF_CHECKED (8) and MF_GRAYED (1) combined.
    EXPECT_EQ(file.children[3].children[0].flags, 9u);
    EXPECT_EQ(file.children[3].children[0].text, L"One");
    EXPECT_EQ(menu->items[1].id, 32790u);
    EXPECT_EQ(find_menu(m, 201), nullptr);

    const struct {
        Kind kind;
        UINT id;
        std::vector<uint8_t> bytes;
    } files[] = {{Kind::Image, 594, png()}, {Kind::Bitmap, 300, bmp()}, {Kind::Icon, 128, ico()},
                 {Kind::Sound, 69, wav()}};
    for (const auto& f : files) {
        const BYTE* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(find_file(m, f.kind, f.id, data, size)) << f.id;
        // Files come back byte for byte as they were on disk: decoding them while packing is a
        // check, not a conversion.
        EXPECT_EQ(std::vector<uint8_t>(data, data + size), f.bytes);
        EXPECT_FALSE(find_file(m, f.kind, f.id + 1, data, size));
    }
    EXPECT_EQ(module_version(m), CString(L"3.1.4.15"));
}

TEST_F(ResourceTest, ScriptErrorsNameTheLine) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"STRINGTABLE\n1 \"a\"\n", "line 1: STRINGTABLE without END"},
        {"STRINGTABLE\n1 \"a\"\n1 \"b\"\nEND\n", "line 3: string 1 given twice"},
        {"STRINGTABLE\n1 \"a\\q\"\nEND\n", "line 2: unknown escape \\q"},
        {"STRINGTABLE\n1 \"open\nEND\n", "line 2: text without its closing quote"},
        {"STRINGTABLE\n-1 \"a\"\nEND\n", "line 2: expected a resource id"},
        {"RCDATA 1 \"x\"\n", "line 1: unknown statement RCDATA"},
        {"DIALOG 1 0 0 240 320\nSTYLE WS_BOGUS\nEND\n", "line 2: unknown style WS_BOGUS"},
        {"DIALOG 1 0 0 240 99999\nEND\n", "line 1: expected a position or size"},
        {"DIALOG 1 0 0 1 1\nCONTROL 5 EDIT \"\" 0 1 1 1 1\nCONTROL 5 EDIT \"\" 0 1 1 1 1\nEND\n",
         "line 3: control id 5 used twice"},
        {"MENU 1\nPOPUP \"a\"\nITEM 2 \"b\"\nEND\n", "line 1: MENU or POPUP without END"},
        {"IMAGE 1 \"../secret.png\"\n", "line 1: file paths are relative"},
        {"IMAGE 1 \"sounds/beep.wav\"\n", "no PNG signature"},
        {"SOUND 1 \"missing.wav\"\n", "cannot read"},
    };
    for (const auto& c : cases) {
        // A fresh set for each case, so that ids from an earlier script cannot cause a duplicate
        // error.
        ResourceSet set;
        std::string error;
        EXPECT_FALSE(parse_script(c.script, dir.string(), set, error)) << c.script;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.script << " gave: " << error;
    }
}

// A picture or sound that is missing or would not decode stops the pack at
// its line, so no build ships a blank where the program draws it.
TEST_F(ResourceTest, DamagedPicturesAndSoundsStopThePack) {
    // Takes a copy, so the source stays whole. A keep beyond the size lengthens the file with zero
    // bytes, which the tail.png case uses to gain room for three extra bytes.
    auto cut = [](std::vector<uint8_t> b, size_t keep) {
        b.resize(keep);
        return b;
    };
    // Overwrites in place and never grows the copy, so at plus the number of new bytes has to stay
    // within it.
    auto patched = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // A PNG chunk's checksum made to match its changed content, so that the
    // content is what is refused.
    auto rechecked = [](std::vector<uint8_t> b, size_t chunkAt) {
        // A PNG chunk starts with a 4-byte length, high byte first. Reading just the low two bytes
        // is enough for the 13-byte chunks used here.
        const size_t length = static_cast<size_t>(b[chunkAt + 2]) << 8 | b[chunkAt + 3];
        // The checksum covers the 4-byte type and the data but not the length, and is stored high
        // byte first right after the data.
        const uint32_t crc = crc32(b.data() + chunkAt + 4, 4 + length);
        for (int k = 0; k < 4; ++k) b[chunkAt + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        return b;
    };
    // Chunk starts in png(): the signature takes 8 bytes, and IHDR takes 4 + 4 + 13 + 4 = 25, so
    // IDAT begins at 33.
    const size_t ihdr = 8, idat = 33;
    std::vector<uint8_t> riffTooLong = wav();
    put32(riffTooLong, 4, 4000);
    std::vector<uint8_t> noData = wav();
    std::memcpy(noData.data() + 36, "junk", 4);

    // Offsets follow the builders above. In a bitmap 28 is the bit depth and 30 the compression;
    // in an icon 14 is the picture's length and 18 its offset. The cut.ico case drops the 4 mask
    // bytes and also lowers the length to 44, so 22 + 44 = 66 matches the shortened file and the
    // check of the pixel rows has to refuse it. The empty.png case holds one byte, since an empty
    // vector means that no file is written.
    const struct {
        const char* statement;
        const char* name;
        std::vector<uint8_t> bytes;  // empty: the file is not there
        const char* reason;
    } cases[] = {
        {"IMAGE", "absent.png", {}, "cannot read"},
        {"IMAGE", "empty.png", std::vector<uint8_t>{0}, "no PNG signature"},
        {"IMAGE", "cut.png", cut(png(), 50), "runs past the end"},
        {"IMAGE", "badcrc.png", patched(png(), 45, {0x00}), "PNG chunk IDAT is damaged"},
        {"IMAGE", "zerowide.png", rechecked(patched(png(), ihdr + 8, {0, 0, 0, 0}), ihdr), "not a readable PNG"},
        {"IMAGE", "stream.png", rechecked(patched(png(), idat + 10, {0xFF, 0xFF}), idat), "does not decode"},
        {"IMAGE", "noend.png", cut(png(), png().size() - 12), "no end chunk"},
        {"IMAGE", "tail.png", patched(cut(png(), png().size() + 3), png().size(), {1, 2, 3}), "after the PNG's end"},
        {"BITMAP", "absent.bmp", {}, "cannot read"},
        {"BITMAP", "cut.bmp", cut(bmp(), bmp().size() - 4), "pixel rows run past the end"},
        {"BITMAP", "bits16.bmp", patched(bmp(), 28, {16}), "16 bits a pixel"},
        {"BITMAP", "packed.bmp", patched(bmp(), 30, {1}), "compressed"},
        {"BITMAP", "offset.bmp", patched(bmp(), 10, {0xFF, 0xFF}), "pixel offset lies outside"},
        {"BITMAP", "header.bmp", patched(bmp(), 14, {12}), "OS/2"},
        {"ICON", "absent.ico", {}, "cannot read"},
        {"ICON", "outside.ico", patched(ico(), 18, {0xFF}), "icon picture 1: lies outside"},
        {"ICON", "count.ico", patched(ico(), 4, {9}), "directory runs past the end"},
        {"ICON", "cut.ico", patched(cut(ico(), ico().size() - 4), 14, {44}), "icon picture 1: the bitmap's pixel rows"},
        {"SOUND", "absent.wav", {}, "cannot read"},
        {"SOUND", "riff.wav", riffTooLong, "RIFF size"},
        {"SOUND", "nodata.wav", noData, "no sound data"},
        {"SOUND", "float.wav", patched(wav(), 20, {3}), "PCM"},
        {"SOUND", "chunk.wav", patched(wav(), 40, {0xFF}), "runs past the end"},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / "bad" / c.name;
        if (!c.bytes.empty()) write_file(file, c.bytes);
        // The leading comment puts the statement on the second line, which shows that comment
        // lines are counted too.
        const std::string script = std::string("# a damaged file\n") + c.statement + " 7 \"bad/" + c.name + "\"\n";
        ResourceSet set;
        std::string error;
        EXPECT_FALSE(parse_script(script, dir.string(), set, error)) << c.name;
        // With a start position of 0, rfind can match only at the front, so the message has to
        // begin with the line.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << c.name << " gave: " << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << c.name << " gave: " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << " gave: " << error;
    }
    // The whole files pack.
    ResourceSet set;
    std::string error;
    EXPECT_TRUE(parse_script(kScript, dir.string(), set, error)) << error;
}

// The build's packer stops with the script, the line and the file.
TEST_F(ResourceTest, PackerToolFailsOnAMissingOrDamagedFile) {
    std::vector<uint8_t> cut = png();
    // 40 bytes end inside the IDAT chunk's 8-byte header, before its data.
    cut.resize(40);
    write_file(dir / "images" / "cut.png", cut);
    const struct {
        const char* line;
        const char* file;
    } cases[] = {{"IMAGE 9 \"images/absent.png\"", "images/absent.png"}, {"IMAGE 9 \"images/cut.png\"", "images/cut.png"}};
    for (const auto& c : cases) {
        const fs::path script = dir / "tool.rc";
        // The good image comes first, so the tool has accepted one file before it fails on the
        // third line.
        write_text(script, std::string("# one good, one bad\nIMAGE 8 \"images/ok.png\"\n") + c.line + "\n");
        const fs::path output = dir / "tool.dll";
        const fs::path log = dir / "tool.log";
        // Leak detection is switched off so that a leak report in an AddressSanitizer build cannot
        // change the exit status. The quotes keep paths with spaces whole, and both output streams
        // go to the log.
        const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + kvtest::BinDir() + "/kvrespack' '" +
                                    script.string() + "' '" + output.string() + "' > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        // std::system gives a wait status; WEXITSTATUS has a meaning only when the process exited
        // normally. A shell that cannot find the tool exits with 127, which the check for 1 tells
        // apart.
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.file;
        std::ifstream in(log);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(said.find(script.string() + ": line 3: "), std::string::npos) << said;
        EXPECT_NE(said.find(c.file), std::string::npos) << said;
        // A failed run leaves no module behind that a later build step could pick up.
        EXPECT_FALSE(fs::exists(output)) << c.file;
    }
}

TEST_F(ResourceTest, DamagedModulesAreRefused) {
    const std::vector<uint8_t> good = pack_script(kScript, dir / "good.dll");
    ResourceSet set;
    std::string error;
    // The undamaged bytes have to unpack first, or the refusals below would prove nothing.
    ASSERT_TRUE(unpack(good.data(), good.size(), set, error)) << error;

    // Every truncation.
    for (size_t n = 0; n < good.size(); ++n) {
        // Only the length shrinks, from nothing at all up to one byte short.
        EXPECT_FALSE(unpack(good.data(), n, set, error)) << n;
    }
    // Random damage: caught by the checksum, and with the checksum made to
    // match, by the structure checks (or harmlessly read); never a crash.
    std::mt19937 random(12345);
    // Counts the refusals among the rounds whose checksum was repaired.
    int refusedWithCrc = 0;
    for (int round = 0; round < 600; ++round) {
        std::vector<uint8_t> bad = good;
        const int hits = 1 + static_cast<int>(random() % 4);
        for (int h = 0; h < hits; ++h) {
            const size_t at = random() % bad.size();
            // The XOR value lies between 1 and 255, so one hit changes its byte. Two hits on the
            // same byte can cancel out, which is why the branch below compares the result with the
            // original.
            bad[at] = static_cast<uint8_t>(bad[at] ^ (1 + random() % 255));
        }
        // Odd rounds recompute the checksum over all that follows the header and store it low byte
        // first at offset 20. Either outcome of unpack is accepted there, since a changed text
        // byte, for example, still gives a well-formed module.
        if (round % 2 == 1 && bad.size() > kHeaderSize) {
            const uint32_t crc = crc32(bad.data() + kHeaderSize, bad.size() - kHeaderSize);
            for (int k = 0; k < 4; ++k) bad[20 + k] = static_cast<uint8_t>(crc >> (8 * k));
            if (!unpack(bad.data(), bad.size(), set, error)) ++refusedWithCrc;
        } else {
            bool changed = bad != good;
            EXPECT_EQ(unpack(bad.data(), bad.size(), set, error), !changed) << round;
        }
    }
    // Shows that the structure checks refuse damage by themselves, without help from the checksum.
    EXPECT_GT(refusedWithCrc, 0);

    // Specific faults, checksum fixed so the structure check is what refuses.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> bad = good;
        std::copy(bytes.begin(), bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(at));
        const uint32_t crc = crc32(bad.data() + kHeaderSize, bad.size() - kHeaderSize);
        for (int k = 0; k < 4; ++k) bad[20 + k] = static_cast<uint8_t>(crc >> (8 * k));
        return bad;
    };
    // The header holds the version at 8 and the entry count at 12; the first entry begins at 24
    // with its kind, then its id at +4 and its offset at +8. The two counts reach different
    // checks: 0x0FFFFFFF is above the limit, while 0x1000 (4096) is allowed but its table does not
    // fit the file. The highest possible id in the first entry breaks the ascending order.
    const struct {
        size_t at;
        std::vector<uint8_t> bytes;
        const char* error;
    } faults[] = {
        {0, {'X'}, "wrong magic"},
        {8, {2, 0}, "format version 2"},
        {12, {0xFF, 0xFF, 0xFF, 0x0F}, "more entries than a module may hold"},
        {12, {0x00, 0x10, 0x00, 0x00}, "entry table runs past the end"},
        {24 + 8, {0xFF, 0xFF, 0xFF, 0x7F}, "payload outside the file"},  // first entry's offset
        {24 + 4, {0xFF, 0xFF, 0xFF, 0xFF}, "out of order"},              // first entry's id
        {24, {9, 0}, "unknown kind"},
    };
    for (const auto& f : faults) {
        const std::vector<uint8_t> bad = patched(f.at, f.bytes);
        EXPECT_FALSE(unpack(bad.data(), bad.size(), set, error)) << f.error;
        EXPECT_NE(error.find(f.error), std::string::npos) << error;
    }

    // Through the loader: refused with a clear reason, nothing half-loaded.
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    write_file(dir / "cut.dll", cut);
    // Clears the old code, so the one read below comes from this load.
    SetLastError(0);
    EXPECT_EQ(load(dir / "cut.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
    EXPECT_NE(last_load_error().find(L"damaged resource module"), std::wstring::npos);
    write_text(dir / "text.dll", "MZ this is no module");
    EXPECT_EQ(load(dir / "text.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
    EXPECT_EQ(load(dir / "absent.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_NE(load(dir / "good.dll"), nullptr);
    // A successful load clears the message that the failures before it left.
    EXPECT_TRUE(last_load_error().empty());
}

// The module checksum is the common CRC-32: its published check value, the
// empty input, and a checksum carried across pieces equal to the whole.
TEST(Checksum, IsTheCommonCrc32) {
    const std::string check = "123456789";
    const auto* bytes = reinterpret_cast<const uint8_t*>(check.data());
    EXPECT_EQ(crc32(bytes, check.size()), 0xCBF43926u);
    EXPECT_EQ(crc32(bytes, 0), 0u);
    // The result for the first 4 bytes is passed in as the start for the other 5, so a finished
    // checksum can be carried on as it is.
    EXPECT_EQ(crc32(bytes + 4, 5, crc32(bytes, 4)), 0xCBF43926u);
    const std::string zeros(32, '\0');
    // Zero bytes change the checksum too, because CRC-32 starts from all ones and not from zero.
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(zeros.data()), zeros.size()), 0x190A55ADu);
}

// load_string asks the language module first, then the resource module, and at last makes a
// message with the id. The German module lacks id 2 and holds an empty id 3, which tells a missing
// text from an empty one.
TEST_F(ResourceTest, StringsFallBackFromLanguageToResourceModule) {
    pack_script("STRINGTABLE\n1 \"One\"\n2 \"Two\"\n3 \"Three, a longer text\"\nEND\n", dir / "nvresources.dll");
    pack_script("STRINGTABLE\n1 \"Eins\"\n3 \"\"\nEND\n", dir / "ResGerman.dll");
    HMODULE english = load(dir / "nvresources.dll");
    HMODULE language = load(dir / "ResGerman.dll");
    ASSERT_NE(english, nullptr);
    ASSERT_NE(language, nullptr);

    EXPECT_EQ(load_string(language, english, 1), CString(L"Eins"));
    EXPECT_EQ(load_string(language, english, 2), CString(L"Two"));  // only in English
    EXPECT_EQ(load_string(language, english, 3), CString(L""));     // an empty text is a text
    EXPECT_EQ(load_string(language, english, 4242), CString(L"Resource string id : 4242 unknown."));
    EXPECT_EQ(load_string(english, english, 1), CString(L"One"));
    EXPECT_EQ(load_string(nullptr, english, 1), CString(L"One"));
    EXPECT_EQ(load_string(nullptr, nullptr, 7), CString(L"Resource string id : 7 unknown."));

    wchar_t buffer[8];
    // Room for 8 characters gives 7 of the text and the terminator; the return value leaves the
    // terminator out.
    EXPECT_EQ(LoadString(english, 3, buffer, 8), 7);
    EXPECT_STREQ(buffer, L"Three, ");
    EXPECT_EQ(LoadString(english, 9, buffer, 8), 0);
    const wchar_t* direct = nullptr;
    // A buffer size of 0 asks for a pointer to the stored text in place of a copy. The length
    // comes from the return value, so the string below is built from exactly 3 characters without
    // relying on a terminator.
    EXPECT_EQ(LoadString(english, 2, reinterpret_cast<LPTSTR>(&direct), 0), 3);
    EXPECT_EQ(std::wstring(direct, 3), L"Two");

    // A freed module's handle is refused, also by the framework's lookup.
    ASSERT_TRUE(FreeLibrary(language));
    // TearDown must not free this handle a second time.
    loaded.erase(std::find(loaded.begin(), loaded.end(), language));
    EXPECT_FALSE(is_module(language));
    EXPECT_FALSE(FreeLibrary(language));
    EXPECT_EQ(LoadString(language, 1, buffer, 8), 0);
    EXPECT_EQ(load_string(language, english, 1), CString(L"One"));
}

// The modules the build packs land beside the program with its version.
TEST(BuiltModules, ResourceLibraryHasTheUnitNames) {
    HMODULE m = LoadLibraryEx(L"nvresources.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr) << std::string(kv::wstring_to_utf8(last_load_error()));
    const std::pair<UINT, const wchar_t*> units[] = {{23595, L"Feet"},        {23596, L"US Survey Feet"},
                                                     {15846, L"Inches"},      {15847, L"Miles"},
                                                     {15843, L"Millimeters"}, {15844, L"Centimeters"},
                                                     {23593, L"Meters"},      {15845, L"Kilometers"}};
    // With no second module there is nothing to fall back on. A missing id gives the "unknown"
    // message, which differs from the unit's name.
    for (const auto& [id, text] : units) EXPECT_EQ(load_string(m, nullptr, id), CString(text)) << id;
    EXPECT_FALSE(module_version(m).IsEmpty());
    // These tests have no fixture, so they free the module themselves.
    FreeLibrary(m);
}

// The conversions of a format text in order ("%d", "%s", "%ld"), "%%" left out.
std::vector<std::wstring> conversions(const CString& text) {
    // For "%d of %5.1f%%" the result is "%d" and "%5.1f": flags, width, precision and size letters
    // stay part of the conversion.
    std::vector<std::wstring> out;
    const std::wstring t(text.GetString());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != L'%') continue;
        if (i + 1 < t.size() && t[i + 1] == L'%') {
            // This step and the loop's own step pass both signs, so the second one does not start
            // a conversion.
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < t.size() && std::wcschr(L"-+ #0123456789.hlLqjzt", t[j])) ++j;
        // A text that ends before a conversion letter adds nothing.
        if (j < t.size()) out.push_back(t.substr(i, j - i + 1));
        // Continues after the conversion letter, once the loop has stepped on.
        i = j;
    }
    return out;
}

// A message said in the singular for a count of one is formatted with the
// arguments of its plural: each singular text takes the plural's
// conversions, in the same order.
TEST(BuiltModules, SingularTextsTakeTheConversionsOfTheirPlurals) {
    HMODULE m = LoadLibraryEx(L"nvresources.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr) << std::string(kv::wstring_to_utf8(last_load_error()));
    // Plural id first, singular second. A plural may serve several singulars, as 15651 does.
    const std::pair<UINT, UINT> pairs[] = {
        {22006, 37643}, {21935, 37644}, {37645, 37646}, {16305, 37651}, {37149, 37652}, {23433, 37654},
        {28986, 37655}, {15651, 37656}, {15651, 37657}, {15651, 37658}, {37150, 37659}, {29175, 37660},
        {15397, 37661}, {15398, 37662}, {37151, 37663}, {37146, 37664}, {37142, 37665}, {37622, 37666},
        {37626, 37667}, {25753, 37668}, {37148, 37669},
    };
    for (const auto& [plural, singular] : pairs) {
        const CString many = load_string(m, nullptr, plural), one = load_string(m, nullptr, singular);
        ASSERT_FALSE(many.IsEmpty()) << plural;
        ASSERT_FALSE(one.IsEmpty()) << singular;
        EXPECT_NE(many, one) << singular;
        // Formatting takes its arguments by position and type, so a different or reordered
        // conversion would read the wrong argument.
        EXPECT_EQ(conversions(one), conversions(many)) << plural << " / " << singular;
        // Also catches ids that are in no module: load_string answers those with a message that is
        // not empty and differs by id, so with both ids unknown the checks above would pass. That
        // message holds no conversion.
        EXPECT_FALSE(conversions(one).empty()) << singular;
    }
    FreeLibrary(m);
}

}  // namespace
