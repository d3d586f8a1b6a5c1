/*
 * Checks that an OffsetVals writes an offset as an attribute only while it counts as set, with
 * eight decimals and in a fixed order that ignores the order of the setter calls.
 */
#include <gtest/gtest.h>

#include "XmlCapture.h"
#include "model/OffsetVals.h"

namespace {

std::string Xml(OffsetVals& v) {
    return CaptureXml([&](FStream& out) { v.toXml(out); });
}

TEST(OffsetVals, WritesOnlyTheOffsetsThatHaveAValue) {
    OffsetVals v;
    EXPECT_EQ(v.getParent(), nullptr);
    EXPECT_EQ(v.getType(), 71);
    EXPECT_EQ(v.getOffsetInOut(), 0.0);
    EXPECT_EQ(Xml(v), "<OffsetVals></OffsetVals>");

    v.setOffsetUpDown(-0.25);
    EXPECT_EQ(Xml(v), "<OffsetVals offsetUpDown=\"-0.25000000\"></OffsetVals>");

    v.setOffsetLeftRight(1.5);
    // Zero is a real value here: setting 0.0 makes the attribute appear, although the getter also
    // returned 0.0 before anything was set.
    v.setOffsetInOut(0.0);
    EXPECT_EQ(Xml(v), "<OffsetVals offsetInOut=\"0.00000000\" offsetLeftRight=\"1.50000000\" "
                      "offsetUpDown=\"-0.25000000\"></OffsetVals>");

    v.setOffsetInOut(3.0);
    // Reset clears only the flag, so the getter still returns 3.0 while the attribute disappears.
    v.resetValue_OffsetInOut();
    EXPECT_EQ(v.getOffsetInOut(), 3.0);
    EXPECT_FALSE(v.hasValue_OffsetInOut());
    EXPECT_EQ(Xml(v), "<OffsetVals offsetLeftRight=\"1.50000000\" offsetUpDown=\"-0.25000000\"></OffsetVals>");
}

}  // namespace
