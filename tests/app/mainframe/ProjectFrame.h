// The main window with a project open, as the menu, key map and topo bar
// tests start from it.
#pragma once

#include <gtest/gtest.h>

#include "../core/ExchangeProject.h"
#include "app/mainframe/MainFrame.h"

namespace kvtest {

struct ProjectFrameTest : ::testing::Test {
    ProjectFrameTest() : project("Site") {}
    // A screen of width x height pixels (landscape when wider).
    ProjectFrameTest(int width, int height) : project("Site", std::string(), width, height) {}
    void SetUp() override
    {
        ASSERT_TRUE(project.opened);
        // What follows every opening of a project, the map's readiness among it.
        app().OnProjectOpened(nullptr);
        session().pump();
        ASSERT_NE(frame(), nullptr);
        ASSERT_EQ(app().IsProjectReady(), 1);
    }
    CKestrovaApp& app() { return project.app(); }
    CMainFrame* frame() { return dynamic_cast<CMainFrame*>(app().m_pMainWnd); }
    kv::ui::test::Session& session() { return project.session(); }

    ExchangeProject project;
};

}  // namespace kvtest
