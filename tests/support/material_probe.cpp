// A test program for the outside-material skip: one case that goes without
// its material, one that fails, one that passes, picked by --gtest_filter.
#include <gtest/gtest.h>

#include "TestMaterial.h"

TEST(MaterialProbe, Absent) { KV_SKIP_WITHOUT_MATERIAL(kvtest::Material("no such folder/no such file")); }

TEST(MaterialProbe, Fails) { EXPECT_EQ(1, 2) << "a failure on purpose"; }

TEST(MaterialProbe, Passes) { EXPECT_EQ(1, 1); }
