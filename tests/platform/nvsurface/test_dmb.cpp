// Surface files: written, read back the same, and refused whole when they
// are truncated, of another version, damaged or claim more than they hold.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SurfaceTesting.h"

using namespace surfacetest;

namespace {

// Writes surfaces to files in a folder of the test's own, reads them back and compares the
// networks, then feeds the reader damaged copies and the writer requests it must refuse. The
// damaged copies are made by editing the bytes of a good file at known offsets, with the trailing
// hash recomputed where a check other than the hash is meant to catch the change. A refusal must
// leave no trace, in the library or on disk.
class Dmb : public Library {
protected:
    void SetUp() override {
        Library::SetUp();
        // The process id and test name keep tests running at the same time out of each other's
        // folders.
        m_folder = std::filesystem::temp_directory_path() /
                   ("nvsurface_dmb_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(m_folder);
        Library::TearDown();
    }
    std::string path(const char* leaf) const { return (m_folder / leaf).string(); }

    std::filesystem::path m_folder;
};

std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& file, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on file
    // before anyone reads them.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The trailing hash made right again, so that only the change is tested.
std::string rehashed(std::string bytes) {
    // This is 64-bit FNV-1a over all but the last eight bytes, where the hash itself is stored.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        // Without the cast a byte of 0x80 or more could be sign-extended and change the upper bits
        // of h too.
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 0x100000001b3ull;
    }
    // Lowest byte first: i = 0 puts the low eight bits of h at size - 8. The input must hold at
    // least eight bytes.
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>(h >> (8 * i));
    return bytes;
}

}  // namespace

TEST_F(Dmb, WrittenThenReadGivesTheSameNetwork) {
    auto points = lattice(0, 0, 100, 50, 6, 4, [](double x, double y) { return 3.25 + 0.01 * x * y; });
    points.push_back({33.3, 17.7, 9.125});
    ASSERT_EQ(buildFrom("Existing Ground", points), 1);
    ASSERT_EQ(addBreakLines("Existing Ground", {{{5, 5, 4}, {95, 45, 30}}}), 1);
    const Mesh before = meshOf("Existing Ground");
    const std::string file = path("ground.dmb");
    ASSERT_EQ(dmWriteDMBfile("Existing Ground", file.c_str(), "EG 2"), 1);

    dmClearSurface("Existing Ground");
    std::vector<std::string> names;
    ASSERT_EQ(dmReadDmb(file.c_str(), names), 1);
    EXPECT_EQ(names, std::vector<std::string>{"EG 2"});
    // The name is found without its space, so "EG2" and "EG 2" are one surface.
    EXPECT_EQ(dmGetSurfaceKind(L"EG2"), dmSurfaceFile);
    const Mesh after = meshOf("EG 2");
    ASSERT_EQ(after.points.size(), before.points.size());
    ASSERT_EQ(after.faces, before.faces);
    for (std::size_t i = 0; i < before.points.size(); ++i) {
        // Compared exactly and by index: the file must keep every bit of a coordinate, such as
        // 33.3, and the order of the points, which the faces refer to.
        EXPECT_EQ(after.points[i].x, before.points[i].x);
        EXPECT_EQ(after.points[i].y, before.points[i].y);
        EXPECT_EQ(after.points[i].z, before.points[i].z);
    }
    double z1 = 0, z2 = 0;
    ASSERT_EQ(dmGetZ("EG 2", 40, 20, &z1), 1);

    // Written again under its own name, the file reads the same.
    ASSERT_EQ(dmWriteDMBfile("EG 2", path("again.dmb").c_str(), ""), 1);
    // Cleared so that the elevation below can come only from the second file.
    dmClearSurface("EG 2");
    ASSERT_EQ(dmReadDmb(path("again.dmb").c_str(), names), 1);
    EXPECT_EQ(names, std::vector<std::string>{"EG 2"});
    ASSERT_EQ(dmGetZ("EG2", 40, 20, &z2), 1);
    EXPECT_EQ(z1, z2);
}

TEST_F(Dmb, DamagedFilesAreRefusedWhole) {
    ASSERT_EQ(buildFrom("s", lattice(0, 0, 10, 10, 3, 3, [](double x, double) { return x; })), 1);
    const std::string good = path("good.dmb");
    ASSERT_EQ(dmWriteDMBfile("s", good.c_str(), "Top"), 1);
    const std::string bytes = bytesOf(good);
    // magic 8, version 4, count 4, name length 4 + "Top" 3, grid flag 4, then
    // the vertex count at 27.
    const std::size_t versionAt = 8, vertexCountAt = 27;
    // 8 + 4 + 4 + 4 = 20. If the layout changes, the test stops here instead of editing the wrong
    // fields.
    ASSERT_EQ(bytes.substr(20, 3), "Top");

    std::vector<std::pair<std::string, std::string>> bad;
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{20}, bytes.size() / 2, bytes.size() - 1})
        bad.emplace_back("truncated at " + std::to_string(cut), bytes.substr(0, cut));
    bad.emplace_back("a byte longer", bytes + "x");
    std::string flipped = bytes;
    // The hash is left as it was, so it no longer matches the content.
    flipped[bytes.size() / 2] ^= 0x10;
    bad.emplace_back("a changed byte", flipped);
    std::string version = bytes;
    version[versionAt] = 2;
    bad.emplace_back("version 2", rehashed(version));
    std::string huge = bytes;
    // Eight 0xff bytes are 2^64 - 1 as an unsigned count in either byte order. The hash is made
    // right, so the count itself must be refused.
    for (int i = 0; i < 8; ++i) huge[vertexCountAt + static_cast<std::size_t>(i)] = static_cast<char>(0xff);
    bad.emplace_back("an impossible vertex count", rehashed(huge));
    std::string text = bytes;
    // Overwrites the last three of the eight magic bytes, keeping the length and every later
    // offset.
    text.replace(5, 3, "\n\n\n");
    bad.emplace_back("through a text transfer", rehashed(text));
    std::string index = bytes;
    // The byte just before the eight of the hash. Whatever its place in the index, 0x7f makes it
    // at least 127, and the nine vertices end at 8.
    index[bytes.size() - 9] = 0x7f;  // the last face's last corner
    bad.emplace_back("a corner past the vertices", rehashed(index));

    for (const auto& [what, content] : bad) {
        SCOPED_TRACE(what);
        const std::string file = path("bad.dmb");
        writeBytes(file, content);
        // Filled beforehand to show that a failed read empties the list.
        std::vector<std::string> names{"stale"};
        EXPECT_EQ(dmReadDmb(file.c_str(), names), 0);
        EXPECT_TRUE(names.empty());
        EXPECT_EQ(dmGetSurfaceKind(L"Top"), dmSurfaceNone);
    }
    std::vector<std::string> names;
    EXPECT_EQ(dmReadDmb(path("missing.dmb").c_str(), names), 0);
    EXPECT_EQ(dmReadDmb(m_folder.string().c_str(), names), 0);
    // The untouched file still reads, so the refusals above came from the changes and did not
    // upset the library.
    EXPECT_EQ(dmReadDmb(good.c_str(), names), 1);
}

TEST_F(Dmb, AFailedWriteLeavesTheOldFileWhole) {
    ASSERT_EQ(buildFrom("s", lattice(0, 0, 10, 10, 2, 2, [](double, double) { return 1.0; })), 1);
    const std::string file = path("kept.dmb");
    ASSERT_EQ(dmWriteDMBfile("s", file.c_str(), "S"), 1);
    const std::string before = bytesOf(file);
    // Three ways to fail: an unknown surface, a folder that does not exist and a name of 2000
    // characters. The first and last aim at the kept file itself.
    EXPECT_EQ(dmWriteDMBfile("no such surface", file.c_str(), "S"), 0);
    EXPECT_EQ(dmWriteDMBfile("s", path("no folder/x.dmb").c_str(), "S"), 0);
    EXPECT_EQ(dmWriteDMBfile("s", file.c_str(), std::string(2000, 'n').c_str()), 0);
    EXPECT_EQ(bytesOf(file), before);
    // Nothing else was left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);
}
