// Tables on a card's file system (FAT32, exFAT): no hard links, no modes,
// and on some a rename that refuses to replace is missing too. A table is
// made, written, closed and read back there as anywhere, a name taken
// meanwhile is never replaced, and a creation that fails (a full card)
// leaves no file and keeps the system's reason.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../../support/CardFileSystem.h"
#include "../../support/SmallDisk.h"
#include "TempDir.h"

namespace {

// The full card is a small file system in a namespace of this program's own.
const kvtest::PrivateMounts kPrivateMounts;

namespace fs = std::filesystem;

class CardTable : public NvdbTest {
 protected:
  // The folder's files, sorted.
  std::vector<std::string> listing(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  Code4 cb;
};

TEST_F(CardTable, IsMadeWrittenAndReadBackWithoutHardLinksOrModes) {
  for (const bool noRenameFlags : {false, true}) {
    SCOPED_TRACE(noRenameFlags ? "no rename that refuses to replace either" : "no hard links, no modes");
    const std::string card = path(noRenameFlags ? "fuse" : "card");
    fs::create_directories(card);
    kvtest::CardFileSystem fat(card, noRenameFlags);
    const std::string table = card + "/Site.dbf";
    {
      Data4 d;
      ASSERT_EQ(d.create(cb, table.c_str(), kPointFields, kPointTags), 0) << "system error " << cb.systemError;
      Field4 name(d, "NAME"), north(d, "NORTH");
      for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(d.appendStart(), 0);
        name.assign(std::to_string(i).c_str());
        north.assignDouble(7390000.0 + i);
        ASSERT_EQ(d.append(), 0);
      }
      ASSERT_EQ(d.close(), 0);
    }
    // Nothing of the making is left beside the table and its index.
    for (const std::string& file : listing(card)) EXPECT_EQ(file.find(".dbf."), std::string::npos) << file;
    Data4 d;
    ASSERT_EQ(d.open(cb, table.c_str()), 0);
    EXPECT_EQ(d.recCount(), 3);
    Field4 north(d, "NORTH");
    ASSERT_EQ(d.go(3), 0);
    EXPECT_EQ(std::string(north.ptr(), north.len()), "  7390003.000000");
    ASSERT_EQ(d.close(), 0);

    // A second creation of the name refuses, and the table is untouched.
    const std::vector<unsigned char> before = readBytes(table);
    Data4 again;
    EXPECT_EQ(again.create(cb, table.c_str(), kPointFields, kPointTags), r4noCreate);
    EXPECT_EQ(readBytes(table), before);
  }
}

TEST_F(CardTable, AFullCardRefusesTheTableWithItsReasonAndLeavesNothing) {
  const std::string card = path("full");
  kvtest::SmallDisk disk(card, 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  kvtest::CardFileSystem fat(card);
  // The card filled to within a few bytes.
  {
    std::ofstream fill(card + "/photos.bin", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size())) {
    }
  }
  const std::vector<std::string> before = listing(card);
  Data4 d;
  EXPECT_EQ(d.create(cb, (card + "/Site.dbf").c_str(), kPointFields, kPointTags), e4create);
  EXPECT_EQ(cb.systemError, ENOSPC);
  EXPECT_EQ(listing(card), before);
}

}  // namespace
