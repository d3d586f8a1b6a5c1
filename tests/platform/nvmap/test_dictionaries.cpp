// The dictionaries: built-in systems, the folder's files, filing and
// removing definitions, groups, the cache, and the record layout in files.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NvmapFolder.h"
#include "nvmap/builtin.h"
#include "nvmap/catalogue.h"
#include "nvmap/nvmap.h"

namespace fs = std::filesystem;

namespace {

using nvtest::Folder;

// Files an ellipsoid, a datum and a system under one key, each naming the one before. The order
// matters: a system whose datum cannot be found is refused, as the ORPHAN:1 case shows. The
// ASSERTs return from this helper only, so after a fatal failure here the calling test still goes
// on.
void file_user(const char* key, const char* group = "UDS")
{
    cs_Eldef_ el{};
    nvmap::SetField(el.key_nm, key);
    // The radii have to be set: FLAT:1 below leaves them zero and CS_elupd answers -1.
    el.e_rad = 6378137.0;
    el.p_rad = 6356752.3;
    ASSERT_NE(CS_elupd(&el, 0), -1);
    cs_Dtdef_ dt{};
    nvmap::SetField(dt.key_nm, key);
    nvmap::SetField(dt.ell_knm, key);
    ASSERT_NE(CS_dtupd(&dt, 0), -1);
    cs_Csdef_ cs{};
    nvmap::SetField(cs.key_nm, key);
    nvmap::SetField(cs.dat_knm, key);
    nvmap::SetField(cs.elp_knm, key);
    nvmap::SetField(cs.prj_knm, "TM");
    nvmap::SetField(cs.group, group);
    cs.scl_red = 1.0;
    ASSERT_NE(CS_csupd(&cs, 0), -1);
}

// Empties the global list of set-up systems. The head moves on before its entry is freed, so
// csCscachP never points at freed memory and ends null. Pointers obtained earlier from CSbcclu
// dangle afterwards.
void clear_cache()
{
    while (csCscachP) {
        cs_Cscache_* e = csCscachP;
        csCscachP = e->next;
        CS_free(e->cs_ptr);
        CS_free(e);
    }
}

}  // namespace

TEST(NvmapRecords, FileLayoutWidthsAndFieldPlaces)
{
    Folder f;
    const std::string path = f.path + "/records.bin";
    cs_Csdef_ cs{};
    nvmap::SetField(cs.key_nm, "KEY:1");
    cs.scl_red = 0.9996;
    cs.quad = -1;
    cs.protect = 7;
    cs_Dtdef_ dt{};
    dt.to84_via = 29;
    dt.extra[2] = 3.5;
    cs_Eldef_ el{};
    el.carried194[6] = 0x1234;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(nvmap::WriteCsdef(out, cs));
    ASSERT_TRUE(nvmap::WriteDtdef(out, dt));
    ASSERT_TRUE(nvmap::WriteEldef(out, el));
    // Closing flushes the buffered records; the read below would otherwise see a short file.
    std::fclose(out);
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 728 bytes of system, 364 of datum and 208 of ellipsoid make 1300. The offsets below add
    // these sizes to reach the second and third records.
    ASSERT_EQ(b.size(), 1300u);
    // The explicit length 6 takes the terminating zero into the comparison; without it the string
    // would stop at five characters.
    EXPECT_EQ(b.substr(0, 6), std::string("KEY:1\0", 6));
    double scale = 0.0;
    std::memcpy(&scale, b.data() + 440, 8);
    EXPECT_EQ(scale, 0.9996);
    EXPECT_EQ(static_cast<unsigned char>(b[712]), 0xFF);  // quadrant -1
    EXPECT_EQ(b[718], 7);                                 // protection
    EXPECT_EQ(b[728 + 338], 29);                          // technique
    double extra = 0.0;
    // extra[2] lies at 356 because the array starts at 340 and each real takes 8 bytes. The sum,
    // 1084, is no multiple of 8, so the value is copied out instead of read through a double
    // pointer.
    std::memcpy(&extra, b.data() + 728 + 356, 8);
    EXPECT_EQ(extra, 3.5);
    // The low byte of 0x1234 comes first. Offset 206 is 194 + 6 * 2, the last two bytes of the
    // 208-byte record.
    EXPECT_EQ(static_cast<unsigned char>(b[728 + 364 + 206]), 0x34);

    std::FILE* back = std::fopen(path.c_str(), "rb");
    cs_Csdef_ cs2{};
    cs_Dtdef_ dt2{};
    cs_Eldef_ el2{};
    ASSERT_TRUE(nvmap::ReadCsdef(back, cs2));
    ASSERT_TRUE(nvmap::ReadDtdef(back, dt2, false));
    ASSERT_TRUE(nvmap::ReadEldef(back, el2));
    // The failed read must also leave el2 as it was, since its carried194 is still checked below.
    EXPECT_FALSE(nvmap::ReadEldef(back, el2));  // the end
    std::fclose(back);
    EXPECT_EQ(std::memcmp(&cs, &cs2, sizeof cs), 0);
    EXPECT_EQ(dt2.extra[2], 3.5);
    EXPECT_EQ(el2.carried194[6], 0x1234);
}

TEST(NvmapDictionaries, BuiltInSystemsNeedNoFolder)
{
    cs_Csprm_* prm = CS_csloc("UTM83-11");
    ASSERT_NE(prm, nullptr);
    EXPECT_STREQ(prm->dtdef.key_nm, "NAD83");
    EXPECT_STREQ(prm->eldef.key_nm, "GRS1980");
    EXPECT_EQ(prm->csdef.org_lng, -117.0);
    CS_free(prm);
    EXPECT_EQ(CS_csloc(""), nullptr);
    EXPECT_EQ(CS_csloc("NOSUCH"), nullptr);
}

TEST(NvmapDictionaries, FolderNeedsAllThreeDictionaries)
{
    Folder f;
    EXPECT_EQ(CS_altdr(f.path.c_str()), -1);
    f.make_dictionaries();
    EXPECT_EQ(CS_altdr(f.path.c_str()), 0);
    EXPECT_EQ(std::string(nvmap::CurrentFolder()), f.path);
    // Opening without append truncates Datums to these four bytes. The temporary stream closes at
    // the end of the statement, so CS_altdr sees the finished file.
    std::ofstream(f.path + "/Datums", std::ios::binary) << "bad!";
    EXPECT_EQ(CS_altdr(f.path.c_str()), -1);
}

// A group is walked by index: the systems filed in it first, then the
// built-in ones in their order, then the catalogue's by key, then nothing.
TEST(NvmapDictionaries, AGroupIsWalkedFiledSystemsFirstThenBuiltIn)
{
    Folder f;
    f.make_dictionaries();
    ASSERT_EQ(CS_altdr(f.path.c_str()), 0);
    const auto& builtin = nvmap::BuiltinSystems();
    ASSERT_FALSE(builtin.empty());
    // Taking the group from the first built-in system guarantees that the walk has at least one
    // built-in entry to reach after MINE:1.
    const std::string group(builtin.front().def.group);
    file_user("MINE:1", group.c_str());
    std::vector<std::string> expected{"MINE:1"};
    for (const nvmap::BuiltinSystem& b : builtin)
        if (::strncasecmp(b.def.group, group.c_str(), sizeof b.def.group) == 0)
            expected.emplace_back(b.def.key_nm);
    ASSERT_TRUE(nvmap::catalogue::Load());
    for (const nvmap::catalogue::Group& g : nvmap::catalogue::Groups())
        if (g.name == group)
            for (std::size_t member : g.members)
                expected.emplace_back(nvmap::catalogue::Entries()[member].key);
    std::vector<std::string> walked;
    cs_Csgrplst_ entry{};
    for (int i = 0; CS_csEnumByGroup(i, group.c_str(), &entry) == 1; ++i) {
        walked.emplace_back(entry.key_nm);
        // Stops the walk if the enumeration never answers 0, which would otherwise loop without
        // end.
        ASSERT_LE(walked.size(), expected.size());
    }
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(CS_csEnumByGroup(static_cast<int>(expected.size()), group.c_str(), &entry), 0);
    EXPECT_EQ(CS_csEnumByGroup(-1, group.c_str(), &entry), -1);
}

TEST(NvmapDictionaries, UserSystemsAreFiledListedReplacedAndRemoved)
{
    Folder f;
    f.make_dictionaries();
    ASSERT_EQ(CS_altdr(f.path.c_str()), 0);
    file_user("B:1");
    file_user("A:2");
    cs_Csgrplst_ entry{};
    ASSERT_EQ(CS_csEnumByGroup(0, "uds", &entry), 1);
    // Entries come in the order of filing, not by key: B:1 was filed before A:2. The group is
    // matched in any case.
    EXPECT_STREQ(entry.key_nm, "B:1");
    ASSERT_EQ(CS_csEnumByGroup(1, "UDS", &entry), 1);
    EXPECT_STREQ(entry.key_nm, "A:2");
    EXPECT_EQ(CS_csEnumByGroup(2, "UDS", &entry), 0);

    // Filed again under the same key (any case): replaced, not added.
    cs_Csdef_* cs = CS_csdef("b:1");
    ASSERT_NE(cs, nullptr);
    cs->x_off = 42.0;
    // 1 reports a replacement.
    EXPECT_EQ(CS_csupd(cs, 0), 1);
    CS_free(cs);
    EXPECT_EQ(CS_csEnumByGroup(2, "UDS", &entry), 0);
    cs_Csdef_* again = CS_csdef("B:1");
    EXPECT_EQ(again->x_off, 42.0);

    // Deleting removes the filed record only; the caller's copy still has to be freed.
    EXPECT_EQ(CS_csdel(again), 0);
    CS_free(again);
    EXPECT_EQ(CS_csdef("B:1"), nullptr);
    // A:2 has moved down to index 0, so index 1 is now past the end.
    EXPECT_EQ(CS_csEnumByGroup(1, "UDS", &entry), 0);
    clear_cache();
}

TEST(NvmapDictionaries, RefusalsAreExplained)
{
    Folder f;
    f.make_dictionaries();
    ASSERT_EQ(CS_altdr(f.path.c_str()), 0);
    char text[260];
    cs_Csdef_ builtin{};
    nvmap::SetField(builtin.key_nm, "UTM83-11");
    nvmap::SetField(builtin.dat_knm, "NAD83");
    EXPECT_EQ(CS_csupd(&builtin, 0), -1);
    EXPECT_NE(std::string(CS_errmsg(text, sizeof text)).find("UTM83-11"), std::string::npos);

    cs_Csdef_ orphan{};
    nvmap::SetField(orphan.key_nm, "ORPHAN:1");
    nvmap::SetField(orphan.dat_knm, "NODATUM");
    EXPECT_EQ(CS_csupd(&orphan, 0), -1);
    // The message names the missing datum, not the system that was refused.
    EXPECT_NE(std::string(CS_errmsg(text, sizeof text)).find("NODATUM"), std::string::npos);

    cs_Eldef_ flat{};
    nvmap::SetField(flat.key_nm, "FLAT:1");
    EXPECT_EQ(CS_elupd(&flat, 0), -1);
    EXPECT_EQ(CS_eldel(&flat), -1);
    // A short buffer gets a terminated text.
    char small[4] = {'x', 'x', 'x', 'x'};
    CS_errmsg(small, sizeof small);
    EXPECT_EQ(small[3], '\0');
}

TEST(NvmapDictionaries, CacheKeepsOneSetUpSystemPerKey)
{
    cs_Csprm_* first = CSbcclu("LL84");
    ASSERT_NE(first, nullptr);
    // A second request in another case returns the very same pointer. The cache owns it, so the
    // test frees it through clear_cache and not by itself.
    EXPECT_EQ(CSbcclu("ll84"), first);
    EXPECT_EQ(csCscachP->cs_ptr, first);
    EXPECT_EQ(CSbcclu("NOSUCH"), nullptr);
    clear_cache();
    EXPECT_EQ(csCscachP, nullptr);
}

TEST(NvmapDictionaries, TruncatedDictionaryKeepsItsWholeRecords)
{
    Folder f;
    f.make_dictionaries();
    ASSERT_EQ(CS_altdr(f.path.c_str()), 0);
    file_user("CUT:1");
    // Garbage after the last whole record is not a record.
    std::ofstream(f.path + "/Coordsys", std::ios::binary | std::ios::app) << std::string(100, '\x7f');
    cs_Csdef_* cs = CS_csdef("CUT:1");
    ASSERT_NE(cs, nullptr);
    CS_free(cs);
    cs_Csgrplst_ entry{};
    // The 100 stray bytes are shorter than a 728-byte record, so they must not count as a second
    // system.
    EXPECT_EQ(CS_csEnumByGroup(1, "UDS", &entry), 0);
}

TEST(NvmapDictionaries, ByteSwapGivesLittleEndian)
{
    uint32_t value = 0x800D0012;
    // The bytes must end up as 12 00 0D 80 in memory, whatever the byte order of the host.
    CS_bswap(&value, "l");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[3], 0x80);
}
