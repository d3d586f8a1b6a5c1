// A test program for the skips: cases that go without their material, that
// skip for want of a tool, that leave a check unmade, that fail and that
// pass, picked by --gtest_filter.
#include <gtest/gtest.h>

#include "TestMaterial.h"

TEST(MaterialProbe, Absent) { KV_SKIP_WITHOUT_MATERIAL(kvtest::Material("no such folder/no such file")); }

TEST(MaterialProbe, NoTool) { GTEST_SKIP() << "no-such-tool is not installed\nsecond line"; }

TEST(MaterialProbe, Unchecked)
{
    kvtest::UncheckedWithout("schema", "no schema in the probe's material");
    EXPECT_EQ(2, 2);
}

TEST(MaterialProbe, Fails) { EXPECT_EQ(1, 2) << "a failure on purpose"; }

TEST(MaterialProbe, Passes) { EXPECT_EQ(1, 1); }
