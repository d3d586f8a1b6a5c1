// The project's system and geoid loaded into the conversion service of the
// running program: the reason when they cannot be, the "Localization"
// message, and the selection dialog that is shown instead.
#include <gtest/gtest.h>

#include "../core/StartedApp.h"
#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/GeoSelectDlg.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "ui/CLoadStr.h"

using kvtest::ProgramFolder;
using kvtest::StartedApp;
using kv::ui::test::WindowDriver;

namespace {

// Each test gets a program folder and a started program of its own, so names set in one test do
// not carry over to the next. The constructor body runs after both members are built, so the
// "mapping" folder is made once the program is already up.
struct InitCoordSys : ::testing::Test {
    InitCoordSys()
    {
        MSG m;
        // Messages are removed without being dispatched, so one left in the thread's queue, such
        // as a WM_QUIT, cannot end a dialog loop during the test.
        while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        std::filesystem::create_directories(folder.programs / "mapping");
    }
    CGPSPosition& service() { return *run.app->GetG2()->GetGPSPosition(); }
    // Must stay declared before run, which is constructed from it.
    ProgramFolder folder;
    StartedApp run{folder};
};

}  // namespace

TEST_F(InitCoordSys, AChosenSystemIsLoadedSilently)
{
    run.app->SetCoordSysName(L"UTM84-11N");
    run.app->SetGeoidName(L"Ellipsoidal");
    EXPECT_EQ(service().InitCoordSys(1, 0), 1);
    EXPECT_EQ(service().GetCoordSysKey(), L"UTM84-11N");
    double e = 0;
    // Only the easting is asked for; the returned 1, not its value, shows that the loaded system
    // converts.
    EXPECT_EQ(service().GeodeticToGrid(34.0, -117.0, 0.0, nullptr, &e, nullptr), 1);
    EXPECT_EQ(run.session.pending_handlers(), 0u);
}

TEST_F(InitCoordSys, AKeyTheDictionariesLackIsReportedUnderLocalization)
{
    run.app->SetCoordSysName(L"LOST-KEY");
    run.app->SetGeoidName(L"Ellipsoidal");
    CString message;
    // Registered before InitCoordSys because the prompt comes up during that call; the text is
    // copied out while its window still exists.
    run.session.on<CPrompt>([&](WindowDriver& p) {
        message = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    EXPECT_EQ(service().InitCoordSys(1, 1), 0);
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_EQ(message, CString(CLoadStr(35598)) + L"LOST-KEY" + CString(CLoadStr(35599)));
    // The project keeps its key: it is never swapped for another.
    CString key;
    EXPECT_EQ(run.app->GetCoordSysName(key), L"LOST-KEY");
    // No prompt handler is registered for this second call, which still has to return 0.
    EXPECT_EQ(service().InitCoordSys(0, 0), 0);
}

TEST_F(InitCoordSys, NothingChosenOpensTheSelectionWhoseChoiceIsLoaded)
{
    run.app->SetCoordSysName(CString());
    run.app->SetGeoidName(CString());
    CString notice;
    run.session.on<CPrompt>([&](WindowDriver& p) {
        notice = p.text(IDC_PROMPT_MESSAGE);
        p.click(IDCANCEL);
    });
    run.session.on<CGeoSelectDlg>([&](WindowDriver& d) {
        d.choose(2787, L"UTM83-11");
        d.choose(1278, L"Ellipsoidal");
        d.click(IDOK);
    });
    EXPECT_EQ(service().InitCoordSys(1, 0), 1);
    // Zero left means that both the notice and the selection dialog were shown.
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_EQ(notice, CString(CLoadStr(26557)));
    EXPECT_EQ(service().GetCoordSysKey(), L"UTM83-11");
    EXPECT_EQ(service().GetGeoidName(), L"Ellipsoidal");
}
