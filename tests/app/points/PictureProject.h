// A picture test of a dialog in the open project: the project goes away
// before the font caches that its painting filled are let go, so that the
// leak check sees none.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "../core/ExchangeProject.h"
#include "draw/Canvas.h"

namespace kvtest {

struct PictureProject : ::testing::Test {
    std::optional<ExchangeProject> project{std::in_place};
    void SetUp() override { ASSERT_TRUE(project->opened); }
    void TearDown() override
    {
        project.reset();
        kv::draw::release_font_caches();
    }
};

}  // namespace kvtest
