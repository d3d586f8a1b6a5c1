// The screen walks' step pictures (tests/data/screenwalk/steps): each line
// of a walk's list names a picture that is there, with its place inside the
// window sizes the walks use, and no picture is left that no step names
// (one a re-recording replaced: delete it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "TestData.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

TEST(StepPictures, EveryListedPictureIsThereAndEveryPictureIsListed)
{
    const fs::path steps = fs::path(kvtest::DataDir()) / "screenwalk" / "steps";
    ASSERT_TRUE(fs::is_directory(steps / "pictures")) << steps;
    std::set<std::string> named;
    int lists = 0;
    for (const auto& entry : fs::directory_iterator(steps)) {
        if (entry.path().extension() != ".txt")
            continue;
        ++lists;
        std::ifstream in(entry.path());
        int number = 0;
        std::set<std::string> stepNames;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::string where = entry.path().filename().string() + ":" + std::to_string(number);
            std::istringstream fields(line);
            std::string name, picture;
            int x = -1, y = -1, w = 0, h = 0, changed = 0;
            ASSERT_TRUE(fields >> name >> picture >> x >> y >> w >> h >> changed) << where << ": " << line;
            EXPECT_TRUE(stepNames.insert(name).second) << where << ": the step " << name << " is listed twice";
            EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= 800 && y + h <= 600 && changed > 0)
                << where << ": " << line;
            EXPECT_TRUE(fs::exists(steps / "pictures" / picture)) << where << ": no picture " << picture;
            named.insert(picture);
        }
    }
    EXPECT_GT(lists, 0);
    for (const auto& entry : fs::directory_iterator(steps / "pictures"))
        EXPECT_TRUE(named.count(entry.path().filename().string()))
            << entry.path() << " is named by no step (left by a re-recording): delete it";
}
