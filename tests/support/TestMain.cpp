// The main of every test program. GoogleTest counts a skipped case as
// passed and ends the program with 0; CTest then shows a program whose
// cases went without a tool, a privilege or outside material as passed. This
// main ends such a program, when nothing in it failed, with kSkippedExit,
// which CTest reports as a skip (kv_register_test), and prints each skipped
// case with its reason last, where the run's summary picks it up.
//
// A CTest entry runs a program on a filter of its cases (kv_test_group); an
// entry whose filter picks no case is a mistake in the build, not a pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestMaterial.h"

namespace {

// The first line of each skip's message, by case.
class SkipReasons : public testing::EmptyTestEventListener {
public:
    // The case is kept as it starts: a result comes in under GoogleTest's
    // own lock, which asking it for the current case would take again.
    void OnTestStart(const testing::TestInfo& info) override
    {
        m_case = std::string(info.test_suite_name()) + "." + info.name();
    }
    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (!result.skipped())
            return;
        std::string reason = result.message();
        const size_t end = reason.find('\n');
        if (end != std::string::npos)
            reason.resize(end);
        m_skips.push_back(m_case + ": " + (reason.empty() ? "no reason given" : reason));
    }
    void OnTestProgramEnd(const testing::UnitTest&) override
    {
        for (const std::string& skip : m_skips)
            std::printf("%s%s\n", kvtest::kSkipLine, skip.c_str());
        for (const std::string& unchecked : kvtest::UncheckedHere())
            std::printf("%s%s\n", kvtest::kSkipLine, unchecked.c_str());
        std::fflush(stdout);
    }

private:
    std::string m_case;
    std::vector<std::string> m_skips;
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // The checks this run could not make (kvtest::UncheckedWithout), for
    // the entries that report them: none yet.
    if (const char* notes = std::getenv("KV_CHECK_NOTES"); notes && *notes) {
        if (std::FILE* f = std::fopen(notes, "w"))
            std::fclose(f);
    }
    testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    unit.listeners().Append(new SkipReasons);
    const int result = RUN_ALL_TESTS();
    if (unit.test_to_run_count() == 0) {
        std::printf("No case of this program matches the filter \"%s\": the test entry names none of its cases.\n",
                    GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    if (result != 0 || !unit.Passed())
        return result != 0 ? result : 1;
    return unit.skipped_test_count() > 0 || kvtest::WentWithoutMaterial() ? kvtest::kSkippedExit : 0;
}
