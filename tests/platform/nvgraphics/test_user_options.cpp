/*
 * Sets user options on an open segment as name=value text, then reads them back through the
 * segment's key after it is closed.
 */
#include <gtest/gtest.h>

#include "nvgraphics/GraphicsDatabase.h"

namespace {

using nvgraphics::GraphicsDatabase;

TEST(UserOptions, MergeReadAndRefuse) {
    GraphicsDatabase db;
    const auto key = db.OpenSegment("/surfaces/ground");
    ASSERT_NE(key, nvgraphics::kNoKey);
    EXPECT_TRUE(db.SetUserOptions("landxml=on"));
    // LANDXML replaces the landxml=on set above: names match whatever their case, and blanks
    // around = are dropped.
    EXPECT_TRUE(db.SetUserOptions("Kind = tin, LANDXML=off"));
    EXPECT_FALSE(db.SetUserOptions("novalue"));
    EXPECT_FALSE(db.SetUserOptions("=x"));
    db.CloseSegment();
    EXPECT_FALSE(db.SetUserOptions("landxml=on"));  // nothing open

    EXPECT_EQ(db.UserOption(key, "landxml").value_or(""), "off");
    EXPECT_EQ(db.UserOption(key, "KIND").value_or(""), "tin");
    EXPECT_FALSE(db.UserOption(key, "missing").has_value());
    EXPECT_FALSE(db.UserOption(key + 12345, "kind").has_value());
}

}  // namespace
