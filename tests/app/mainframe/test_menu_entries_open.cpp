// Every entry of the program's menus opens something: a dialog, a tool bar,
// another menu or a window beside the map. An entry that does nothing in a
// freshly opened project (a built window left without its way in, or a
// handler that lost its window) fails here with the menu and the caption.
// Each entry runs on its own project and main window, so no entry inherits
// what the one before left open.
#include <set>
#include <string>
#include <vector>

#include "MenuEntries.h"
#include "ProjectFrame.h"
#include "app/core/KestrovaApp.h"
#include "app/mainframe/MenuApp.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"
#include "ui/CLoadStr.h"

namespace {

using Entry = kvtest::MenuEntry;
using kvtest::AllMenuEntries;

// The visible top-level windows and, inside the main window, its visible
// bars: what the surveyor sees.
std::set<HWND> Shown(HWND frame)
{
    std::set<HWND> out;
    // The main window's siblings are the other top-level windows.
    for (HWND w = ::GetWindow(frame, GW_HWNDFIRST); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::IsWindowVisible(w))
            out.insert(w);
    for (HWND w = ::GetWindow(frame, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::IsWindowVisible(w))
            out.insert(w);
    return out;
}

struct MenuEntries : kvtest::ProjectFrameTest, ::testing::WithParamInterface<Entry> {
    // Runs the entry's command as a tap on it does; true when a dialog, a
    // message, a tool bar, a mode or a window came up. A dialog that comes
    // up modal is counted and cancelled by the session.
    bool Opens(int (*run)(CMenuApp&))
    {
        // The main window settled first: its delayed shows are not the entry's.
        session().idle();
        int modal = 0;
        session().set_reporter([&](const std::string&) { ++modal; });
        const size_t boxes = session().message_boxes().size();
        const int mode = frame()->GetUIMode();
        CDialogBar* worker = frame()->GetWorkerToolbar();
        const std::set<HWND> before = Shown(frame()->m_hWnd);
        CMenuApp menus;
        run(menus);
        session().idle();
        session().set_reporter({});
        bool appeared = false;
        for (HWND w : Shown(frame()->m_hWnd))
            appeared = appeared || !before.count(w);
        return modal > 0 || session().message_boxes().size() > boxes || frame()->GetUIMode() != mode ||
               frame()->GetWorkerToolbar() != worker || appeared;
    }
};

}  // namespace

TEST_P(MenuEntries, OpenSomething)
{
    const Entry& e = GetParam();
    SCOPED_TRACE(std::string(e.menu) + " menu, entry " + std::to_string(e.index) + " \"" +
                 CString(CLoadStr(e.item.caption)).ToUtf8() + "\"");
    ASSERT_NO_FATAL_FAILURE(kvtest::OfferMenuEntry(app(), e));
    EXPECT_TRUE(Opens(e.item.run)) << "the entry opened nothing";
}

// Each entry of the stake method chooser sets its own stake type.
TEST_F(MenuEntries, ChoicesTakeEffect)
{
    StkManager* stk = app().GetStkManager();
    ASSERT_NE(stk, nullptr);
    std::set<int> chosen;
    for (const CMenuApp::Item& item : CMenuApp::StakeMethodItems()) {
        stk->SetStakeType(-1);
        CMenuApp menus;
        item.run(menus);
        EXPECT_NE(stk->GetStakeType(), -1) << CString(CLoadStr(item.caption)).ToUtf8();
        chosen.insert(stk->GetStakeType());
    }
    EXPECT_EQ(chosen.size(), CMenuApp::StakeMethodItems().size());
}

// The walk itself tells an entry that does nothing.
TEST_F(MenuEntries, AnEntryThatDoesNothingIsFound)
{
    EXPECT_FALSE(Opens([](CMenuApp&) { return -1; }));
}

INSTANTIATE_TEST_SUITE_P(EveryMenu, MenuEntries, ::testing::ValuesIn(AllMenuEntries()),
                         [](const ::testing::TestParamInfo<Entry>& info) {
                             std::string name = info.param.menu;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name + "_" + std::to_string(info.param.index);
                         });
