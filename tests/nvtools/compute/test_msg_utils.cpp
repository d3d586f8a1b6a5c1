/*
 * Checks that err_box joins its non-empty texts into one stop box with a beep, and does nothing
 * when all are empty.
 */
#include <gtest/gtest.h>

#include "compute/msg_utils.h"
#include "core/msgbox.h"

TEST(ErrBox, JoinsNonEmptyTextsAndBeeps) {
    kv::msgbox::clear();
    EXPECT_EQ(err_box(L"", L"", L""), 0);
    EXPECT_TRUE(kv::msgbox::shown().empty());
    EXPECT_TRUE(kv::msgbox::beeps().empty());

    EXPECT_EQ(err_box(L"a", L"", L"c"), 1);
    EXPECT_EQ(err_box(L"", L"b", L""), 1);
    const auto shown = kv::msgbox::shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, L"a\nc");
    EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(shown[0].helpId, 0u);
    // The line feed after the middle text stays even when no third text follows.
    EXPECT_EQ(shown[1].text, L"b\n");
    const auto beeps = kv::msgbox::beeps();
    ASSERT_EQ(beeps.size(), 2u);
    EXPECT_EQ(beeps[0], 16u);
}
