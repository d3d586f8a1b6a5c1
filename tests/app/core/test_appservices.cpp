#include "StartedApp.h"
#include "app/core/SurveyUtility.h"
#include "core/msgbox.h"
#include "framework/menu.h"
#include "os/system.h"

using kvtest::ProgramFolder;
using kvtest::StartedApp;

namespace {

// What the tools library sees: the base's answers against the program's.
struct Hooks : ::testing::Test {
    ProgramFolder folder;
    StartedApp run{folder};
    CKestrovaApp& app() { return *run.app; }
    CKVBaseApp& base() { return *run.app; }
};

}  // namespace

TEST_F(Hooks, ProgramAnswersInPlaceOfTheDefaults)
{
    EXPECT_EQ(base().IsDesktop(), 0) << "layout mode 1 is the device build";
    EXPECT_EQ(base().GetBuildProd(), L"Kestrova");
    EXPECT_EQ(base().GetBuildVer(), L" 7.1.11.2");
    EXPECT_EQ(base().GetProductType(), 0u);
    EXPECT_EQ(base().GetPlatformType(), 4u);
    EXPECT_EQ(base().GetNDCView(), nullptr);
    EXPECT_EQ(base().GetProgramPath(), CString::FromUtf8(folder.programs.string()));
    EXPECT_NE(base().GetAppColoursPtr(), nullptr);
    // Scale and old units come from the units object.
    ASSERT_NE(app().GetSurveyUtility(), nullptr);
    for (int kind : {0, 1, 2})
        EXPECT_DOUBLE_EQ(base().Util_GetScale(kind), app().GetSurveyUtility()->GetScaleFactor(kind)) << kind;
    EXPECT_EQ(base().Util_GetOldUnits(1), app().GetSurveyUtility()->GetOldUnits(1));
}

TEST_F(Hooks, InstrumentTypeStoresTheDistanceMeterAsTotalStation)
{
    const struct {
        UINT in, stored;
    } cases[] = {{256, 2}, {16, 16}, {4, 4}, {64, 64}};
    for (const auto& c : cases) {
        app().SetInstType(c.in);
        EXPECT_EQ(base().GetInstType(), c.stored) << c.in;
    }
}

TEST_F(Hooks, SoundsPlayTheirResourceAndOtherEventsBeep)
{
    std::vector<kv::os::SoundRequest> played;
    auto previous = kv::os::set_sound_handler([&](const kv::os::SoundRequest& r) {
        played.push_back(r);
        return TRUE;
    });
    std::vector<UINT> beeps;
    auto previousBox = kv::msgbox::set_handler([&](const kv::msgbox::Request& r) {
        if (r.kind == kv::msgbox::Request::Kind::Beep)
            beeps.push_back(r.type);
        return 1;
    });
    const struct {
        int event;
        UINT resource;
    } cases[] = {{1, 69}, {2, 72}, {5, 76}, {6, 65}, {7, 614}, {12, 619}};
    for (const auto& c : cases) {
        played.clear();
        base().playSound(c.event);
        ASSERT_EQ(played.size(), 1u) << c.event;
        EXPECT_EQ(played[0].resourceId, c.resource);
        EXPECT_EQ(played[0].module, base().GetResourceHandleImage());
        EXPECT_EQ(played[0].flags, 0x42007u);
    }
    played.clear();
    base().playSound(0);
    base().playSound(13);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(beeps, (std::vector<UINT>{0x30, 0x30}));
    kv::msgbox::set_handler(previousBox);
    kv::os::set_sound_handler(previous);
}

TEST_F(Hooks, EntryMenuHasTheItemsOfItsModeBitsThenCancel)
{
    const struct {
        UINT bits;
        std::vector<UINT> ids;  // 0xFFFF marks the separator
    } cases[] = {
        {1 + 8 + 16, {1, 8, 16, 0xFFFF, 0}},
        {2 + 1024, {2, 2, 0xFFFF, 0}},
        {0, {0xFFFF, 0}},
        {64 + 4 + 2048, {4, 4, 64, 0xFFFF, 0}},
    };
    for (const auto& c : cases) {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_EQ(base().CEditEx_CreateMenu(c.bits, &menu), 1);
        std::vector<UINT> ids;
        for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
            const UINT id = menu.GetMenuItemID(static_cast<int>(i));
            ids.push_back(id == 0 && i + 1 < menu.GetMenuItemCount() ? 0xFFFF : id);
        }
        EXPECT_EQ(ids, c.ids) << c.bits;
    }
}

TEST_F(Hooks, FontSizesAreCheckedAgainstTheirLimits)
{
    const struct {
        int hud, obs, hudAfter, obsAfter;
    } cases[] = {{26, 11, 10, 11}, {25, 18, 25, 18}, {7, 19, 10, 11}, {7, 11, 7, 11}};
    for (const auto& c : cases) {
        app().m_hudFontSize = c.hud;
        app().m_observationFontSize = c.obs;
        app().CheckFontSizes();
        EXPECT_EQ(app().m_hudFontSize, c.hudAfter) << c.hud << "/" << c.obs;
        EXPECT_EQ(app().m_observationFontSize, c.obsAfter) << c.hud << "/" << c.obs;
    }
    app().m_hudFontSize = 7;
    app().SetHudFontSize(7);
    EXPECT_EQ(app().IsHudFontSizeChanged(), 0);
    app().SetHudFontSize(9);
    EXPECT_EQ(app().IsHudFontSizeChanged(), 1);
    EXPECT_EQ(app().m_hudFontSize, 9);
}

TEST_F(Hooks, SocketsAreCountedAndMemoryCheckedOnlyWhenSwitchedOn)
{
    EXPECT_EQ(app().SocketsCleanup(), 0) << "no start to clean up";
    ASSERT_EQ(app().SocketsStartup(), 1);
    EXPECT_EQ(app().SocketsCleanup(), 1);
    EXPECT_EQ(app().SocketsCleanup(), 0);

    // Far more than any machine has: short, and told when asked.
    const double huge = 1e15;  // kilobytes
    EXPECT_EQ(app().CheckFreeMemory(huge, 0), 0);
    run.session.on_message_box(IDOK);
    EXPECT_EQ(app().CheckFreeMemory(huge, 1), 0);
    EXPECT_EQ(run.session.pending_handlers(), 0u);
    EXPECT_EQ(app().CheckFreeMemory(0.0, 1), 1);
    app().m_freeMemoryCheck = 0;
    EXPECT_EQ(app().CheckFreeMemory(huge, 1), 1);
}

TEST_F(Hooks, ColourTableFollowsTheSystemAndTheMapColour)
{
    for (int mapColour : {1, 2}) {
        app().m_mapColour = mapColour;
        app().m_displayTheme = 3;
        app().InitColours();
        const structAppColours& c = *base().GetAppColoursPtr();
        EXPECT_EQ(app().m_displayTheme, 0);
        EXPECT_EQ(c.crFace1, ::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(c.crFace2, mapColour == 1 ? 0x000000u : 0xFFFFFFu);
        EXPECT_EQ(c.crTextIn, ::GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(c.crTextFocus, ::GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(c.crBkIn, 0x0028FFC0u);
        EXPECT_EQ(c.crBkOut, ::GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(c.crShadow, ::GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(c.crHighlight, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}
