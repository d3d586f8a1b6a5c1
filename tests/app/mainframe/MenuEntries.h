// Every entry of the program's menus, named by its menu and place, and the
// set-up under which an entry is offered.
#pragma once

#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/MenuApp.h"
#include "app/totalstation/T2.h"

namespace kvtest {

struct MenuEntry {
    const char* menu;
    int index;
    CMenuApp::Item item;
};

// The stake method chooser is left out: its entries choose, they open
// nothing.
inline std::vector<MenuEntry> AllMenuEntries()
{
    const struct {
        const char* name;
        std::span<const CMenuApp::Item> items;
    } menus[] = {
        {"main", CMenuApp::MainMenuItems()},
        {"settings", CMenuApp::SettingsMenuItems()},
        {"survey", CMenuApp::SurveyMenuItems()},
        {"calculations", CMenuApp::CalculationsMenuItems()},
        {"staking", CMenuApp::StakingMenuItems()},
        {"data management", CMenuApp::DataManagementMenuItems()},
        {"import export", CMenuApp::ImportExportMenuItems()},
        {"staking tool", CMenuApp::StakingToolMenuItems()},
    };
    std::vector<MenuEntry> out;
    for (const auto& m : menus)
        for (size_t i = 0; i < m.items.size(); ++i)
            out.push_back({m.name, static_cast<int>(i), m.items[i]});
    return out;
}

// The entries offered only with an instrument whose heights are set by
// presets are offered: the instrument is set so.
inline void OfferMenuEntry(CKestrovaApp& app, const MenuEntry& e)
{
    if (!e.item.shown || e.item.shown())
        return;
    ASSERT_NE(app.GetT2(), nullptr);
    app.GetT2()->SetHeightPresetFlag(1);
    ASSERT_TRUE(e.item.shown()) << "the entry is offered in no set-up this test makes";
}

}  // namespace kvtest
