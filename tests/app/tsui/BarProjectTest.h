// A project open in the program's main window with its instrument bar, for
// the bar's cases: the link closed and all of it let go after each case.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../core/ExchangeProject.h"
#include "../core/FakePort.h"
#include "app/mainframe/MainFrame.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "draw/Canvas.h"
#include "screen/WindowSurfaces.h"

namespace kvtest {

class BarProjectTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (project)
            app().GetT2()->Disconnect(0);
        surfaces.reset();
        project.reset();
        // The bar's pictures measure and draw text: the font caches cairo and
        // fontconfig keep for the process go with the case that filled them.
        kv::draw::release_font_caches();
    }
    CKestrovaApp& app() { return project->app(); }
    kv::ui::test::Session& session() { return project->session(); }
    CMainFrame* frame() { return dynamic_cast<CMainFrame*>(app().m_pMainWnd); }
    CT2DialogBar* bar() { return frame()->GetT2DialogBar(); }
    CSetupManager* setup() { return app().GetSetupManager(); }
    T2& t2() { return *app().GetT2(); }

    std::unique_ptr<ExchangeProject> project;
    FakePort port;
    // Where the cases that look at windows have them painted.
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

}  // namespace kvtest
