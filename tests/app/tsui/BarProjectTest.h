// A project open in the program's main window with its instrument bar, for
// the bar's cases: the link closed and all of it let go after each case.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../core/ExchangeProject.h"
#include "../core/FakePort.h"
#include "app/mainframe/MainFrame.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/PlanarProjDlg.h"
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
    // The manual instrument linked on the fake port. With tellBar the bar is
    // told of it first, as the instrument dialog tells it after connecting:
    // its buttons and start mode for the connected instrument.
    void Connect(bool tellBar = false)
    {
        app().SetInstType(3);
        ASSERT_TRUE(t2().SelectModel(kModelManual, 1));
        use_fake_port(app(), port);
        ASSERT_EQ(t2().Connect(nullptr), 1);
        if (tellBar)
            bar()->OnInstrumentChanged();
        session().pump();
    }
    // The plane points of the next planar projection typed, A, B and A
    // again (B read on leaving it), and the dialog taken.
    void TypePlane(const wchar_t* a, const wchar_t* b)
    {
        session().on<CPlanarProjDlg>([a, b](kv::ui::test::WindowDriver& d) {
            d.type(CPlanarProjDlg::IDC_POINT_A, a);
            d.type(CPlanarProjDlg::IDC_POINT_B, b);
            d.type(CPlanarProjDlg::IDC_POINT_A, a);
            d.click(IDOK);
        });
    }
    // Degrees as the job's angle unit is typed: D.MMSSssss.
    static CString Dms(double degrees)
    {
        const long long tenths = std::llround(degrees * 3600.0 * 10000.0);
        const long long d = tenths / 36000000, m = tenths / 600000 % 60, s = tenths % 600000;
        CString text;
        text.Format(L"%lld.%02lld%06lld", d, m, s);
        return text;
    }

    std::unique_ptr<ExchangeProject> project;
    FakePort port;
    // Where the cases that look at windows have them painted.
    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

}  // namespace kvtest
