#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/PictureReference.h"
#include "../core/StartedApp.h"
#include "app/gnss/G2.h"
#include "app/gnssui/PageGPSCfgTol.h"
#include "app/mainframe/Prompt.h"
#include "draw/Canvas.h"
#include "kits/KitsDriver.h"
#include "screen/WindowSurfaces.h"

using kv::ui::test::WindowDriver;
namespace kt = kv::kits::test;

namespace {

using Page = CPageGPSCfgTol;

struct TolerancePage : kvtest::StartedAppTest {
    TolerancePage() : surfaces(std::make_unique<kv::screen::WindowSurfaces>())
    {
        config().ResetActiveProfile();
        active().Model = 0x00100040;
        config().AddProfile(L"Rover", 4);
        config().ValidateProfile();
        mode() = structToleranceG2();
        mode().Solution = 2048;
    }
    ~TolerancePage() override
    {
        surfaces.reset();
        kv::draw::release_font_caches();
    }
    CGPSConfig& config() { return *app().GetG2()->GetConfig(); }
    structProfileG2& active() { return config().GetActiveProfile(); }
    structToleranceG2& mode() { return active().Tolerances.Tolerance[2]; }
    kv::ui::test::Session& session() { return run.session; }
    static Page& Of(WindowDriver& d) { return *dynamic_cast<Page*>(d.wnd()); }
    void Edit(WindowDriver& d, Page::Item item, const CString& text)
    {
        ASSERT_NE(Of(d).GetItem(item), nullptr) << item;
        kt::edit_item(session(), Of(d).GetTree(), Of(d).GetItem(item), text);
    }
    void Toggle(WindowDriver& d, Page::Item item)
    {
        ASSERT_NE(Of(d).GetItem(item), nullptr) << item;
        kt::toggle_item(session(), Of(d).GetTree(), Of(d).GetItem(item));
    }
    // OK refused: the notice's text, and the item the tree then points at.
    CString Refused(WindowDriver& d, COptionTreeItem** focused)
    {
        CString shown;
        session().on<CPrompt>([&](WindowDriver& m) {
            shown = m.text(2626);
            m.click(IDCANCEL);
        });
        d.click(IDOK);
        *focused = Of(d).GetTree().GetFocusedItem();
        return shown;
    }
    static void Cancel(WindowDriver& d) { ::SendMessage(d.hwnd(), WM_COMMAND, IDCANCEL, 0); }

    std::unique_ptr<kv::screen::WindowSurfaces> surfaces;
};

}  // namespace

TEST_F(TolerancePage, TreeShowsTheModeAndReadsItBackOnOk)
{
    config().GetModel().solutionTypes = 32 | 64 | 2048;
    mode().SVElevation = 12;
    mode().PDOP = 3.25;
    session().on<Page>([&](WindowDriver& d) {
        Page& page = Of(d);
        EXPECT_EQ(page.GetTitle(), CString(L"Tolerance Mode 3"));
        auto* solution = dynamic_cast<COptionTreeItemComboBox*>(page.GetItem(Page::Solution));
        ASSERT_NE(solution, nullptr);
        std::vector<CString> offered;
        for (int i = 0; i < solution->GetCount(); ++i)
            offered.push_back(solution->GetLBText(i));
        ASSERT_EQ(offered.size(), 3u);
        // 64 is listed before 32.
        EXPECT_EQ(solution->GetItemData(0), 64u);
        EXPECT_EQ(solution->GetItemData(1), 32u);
        EXPECT_EQ(page.GetItem(Page::Elevation)->GetDisplayText(), CString(L"12\u00B0"));
        EXPECT_EQ(page.GetItem(Page::Pdop)->GetDisplayText(), CString(L"3.25"));
        EXPECT_EQ(page.GetItem(Page::Age)->GetDisplayText(), CString(L"5s"));
        session().pump();
        const kv::draw::OwnedImage picture = surfaces->capture(d.hwnd());
        EXPECT_TRUE(kvtest::matches_reference(picture.view(),
                                              std::string(KV_TEST_DATA_DIR) + "/pictures/gnss_tolerance_tree.png"));
        Edit(d, Page::Epochs, L"20");
        Edit(d, Page::Satellites, L"6");
        Edit(d, Page::Age, L"7.8");
        Toggle(d, Page::AutoStore);
        d.click(IDOK);
    });
    Page page(2, &config());
    EXPECT_EQ(page.DoModalForMode(2), IDOK);
    EXPECT_EQ(mode().Observations, 20);
    EXPECT_EQ(mode().SVComputed, 6);
    EXPECT_DOUBLE_EQ(mode().CorrectionAge, 7.8);
    EXPECT_EQ(mode().AutoStore, 1);
    EXPECT_EQ(mode().SVElevation, 12);
}

TEST_F(TolerancePage, RealTimeSwitchGreysItsGroupAtOnce)
{
    session().on<Page>([&](WindowDriver& d) {
        Page& page = Of(d);
        EXPECT_FALSE(page.GetItem(Page::Pdop)->IsReadOnly());
        Toggle(d, Page::RealTime);
        EXPECT_EQ(mode().RealTime, 0);
        EXPECT_TRUE(page.GetItem(Page::Pdop)->IsReadOnly());
        Toggle(d, Page::RealTime);
        EXPECT_FALSE(page.GetItem(Page::Pdop)->IsReadOnly());
        d.click(IDOK);
    });
    Page page(2, &config());
    EXPECT_EQ(page.DoModalForMode(2), IDOK);
    EXPECT_EQ(mode().RealTime, 1);
}

TEST_F(TolerancePage, TheLastFailingCheckIsReportedAndPointedAt)
{
    session().on<Page>([&](WindowDriver& d) {
        Page& page = Of(d);
        COptionTreeItem* focused = nullptr;
        // Elevation 90 and PDOP 0.5: the later check speaks.
        Edit(d, Page::Elevation, L"90");
        Edit(d, Page::Pdop, L"0.5");
        EXPECT_EQ(Refused(d, &focused), CString(L"The PDOP must be 1.0 or more."));
        EXPECT_EQ(focused, page.GetItem(Page::Pdop));
        Edit(d, Page::Pdop, L"2");
        EXPECT_EQ(Refused(d, &focused), CString(L"The elevation mask must be from 0 to 89 degrees."));
        EXPECT_EQ(focused, page.GetItem(Page::Elevation));
        Edit(d, Page::Elevation, L"15");
        Edit(d, Page::Horizontal, L"0");
        EXPECT_EQ(Refused(d, &focused), CString(L"The horizontal precision must be more than 0."));
        Edit(d, Page::Horizontal, L"0.001");
        Edit(d, Page::Epochs, L"0");
        EXPECT_EQ(Refused(d, &focused), CString(L"At least one epoch is needed."));
        EXPECT_EQ(focused, page.GetItem(Page::Epochs));
        Edit(d, Page::Epochs, L"1");
        d.click(IDOK);
    });
    Page page(2, &config());
    EXPECT_EQ(page.DoModalForMode(2), IDOK);
    EXPECT_EQ(mode().SVElevation, 15);
    EXPECT_NEAR(mode().StdDevHorz, 0.001, 1e-9);
}

// An entry that does not read whole is refused on OK, pointed at, and its
// value kept: a PDOP of "2,5" is no 25, "6.7" satellites no 6.
TEST_F(TolerancePage, EntriesThatDoNotReadWholeAreRefusedAndPointedAt)
{
    session().on<Page>([&](WindowDriver& d) {
        Page& page = Of(d);
        const struct {
            Page::Item item;
            const wchar_t* typed;
            const wchar_t* corrected;
        } cases[] = {
            {Page::Pdop, L"2,5", L"2.5"},           {Page::Pdop, L"2.5x", L"2.5"},
            {Page::Satellites, L"6.7", L"6"},       {Page::Elevation, L"1,5\u00B0", L"15\u00B0"},
            {Page::Age, L"5x", L"5s"},              {Page::Epochs, L"1e1", L"10"},
            {Page::Horizontal, L"0m05", L"0.05"},
        };
        // The value an item stands for in the mode.
        const auto value = [&](Page::Item item) {
            const structToleranceG2& m = mode();
            switch (item) {
            case Page::Pdop: return m.PDOP;
            case Page::Satellites: return double(m.SVComputed);
            case Page::Elevation: return double(m.SVElevation);
            case Page::Age: return m.CorrectionAge;
            case Page::Epochs: return double(m.Observations);
            default: return m.StdDevHorz;
            }
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(CString(c.typed).ToUtf8());
            const double was = value(c.item);
            Edit(d, c.item, c.typed);
            COptionTreeItem* focused = nullptr;
            EXPECT_FALSE(Refused(d, &focused).IsEmpty());
            EXPECT_EQ(focused, page.GetItem(c.item));
            EXPECT_EQ(page.GetItem(c.item)->GetDisplayText(), CString(c.typed));
            EXPECT_EQ(value(c.item), was);
            Edit(d, c.item, c.corrected);
        }
        d.click(IDOK);
    });
    Page page(2, &config());
    EXPECT_EQ(page.DoModalForMode(2), IDOK);
    EXPECT_DOUBLE_EQ(mode().PDOP, 2.5);
    EXPECT_EQ(mode().SVComputed, 6);
    EXPECT_EQ(mode().SVElevation, 15);
    EXPECT_DOUBLE_EQ(mode().CorrectionAge, 5.0);
    EXPECT_EQ(mode().Observations, 10);
    EXPECT_NEAR(mode().StdDevHorz, 0.05, 1e-12);
}

TEST_F(TolerancePage, BothGroupsOffAndUsageWithoutRealTimeAreRefused)
{
    config().GetModel().rawLogFormats = 1;
    session().on<Page>([&](WindowDriver& d) {
        Page& page = Of(d);
        ASSERT_NE(page.GetItem(Page::PostProcess), nullptr);
        COptionTreeItem* focused = nullptr;
        Toggle(d, Page::RealTime);
        EXPECT_EQ(Refused(d, &focused), CString(L"Real time or post processing must be on."));
        Toggle(d, Page::PostProcess);
        kt::choose_item(session(), page.GetTree(), page.GetItem(Page::Usage), L"When real time fails");
        EXPECT_EQ(Refused(d, &focused), CString(L"Without real time the post-processing timer must always run."));
        EXPECT_EQ(focused, page.GetItem(Page::Usage));
        kt::choose_item(session(), page.GetTree(), page.GetItem(Page::Usage), L"Always");
        Edit(d, Page::Time6, L"18 min");
        d.click(IDOK);
    });
    Page page(2, &config());
    EXPECT_EQ(page.DoModalForMode(2), IDOK);
    EXPECT_EQ(mode().RealTime, 0);
    EXPECT_EQ(mode().PostProcess, 1);
    EXPECT_EQ(mode().PPUsage, 0);
    EXPECT_EQ(mode().PPTime6SV, 18);
}

TEST_F(TolerancePage, CancelAfterARefusalKeepsNoBadMask)
{
    mode().SVElevation = 12;
    session().on<Page>([&](WindowDriver& d) {
        COptionTreeItem* focused = nullptr;
        Edit(d, Page::Elevation, L"95");
        Edit(d, Page::Pdop, L"2.5");
        Refused(d, &focused);
        EXPECT_EQ(mode().SVElevation, 95);
        Cancel(d);
    });
    // Through the menu's opener, which saves and would send the mask.
    config().EditTolerance(2);
    EXPECT_EQ(mode().SVElevation, 12);
    // A usable value read by the refused OK stays.
    EXPECT_DOUBLE_EQ(mode().PDOP, 2.5);
}
