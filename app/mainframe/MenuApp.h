// The button-page menus: the main menu, its six sub-menus, the staking tool
// menu and the stake-method chooser. Each menu is one table of items; a
// command either comes back to the main menu or starts a tool and leaves,
// optionally arming the main menu to reopen when that tool closes.
#pragma once

#include <span>

#include "core/CString.h"

class CMenu1Dlg;

class CMenuApp {
public:
    // What a sub-menu does after its command ran.
    enum After : int {
        Back,   // the main menu is shown again
        Leave,  // the menus end
        Armed,  // the menus end; the main menu reopens when the tool closes
        Again,  // the same sub-menu is shown again (a page left by Cancel)
    };
    // One item of a menu. run: the command's action; its result replaces
    // `after` when it is not negative (a command whose outcome decides). In
    // the main menu `after` is unused and run's result is 1 to show the menu
    // again, 0 to end the loop. shown null: always offered.
    struct Item {
        int command;
        unsigned caption;  // text number
        int image;         // image number
        bool (*shown)();
        int (*run)(CMenuApp& menus);
        int after;
    };
    // The dialog a menu is shown in.
    struct Frame {
        unsigned title;  // text number
        const wchar_t* help;
        // Bottom buttons: 1 the main menu's OK and Cancel, 6 one Close
        // button, 2 Cancel captioned closeCaption with closeImage.
        int layout;
        unsigned closeCaption;  // 0: an empty caption
        int closeImage;
        int numberKeys;  // 1: "MenuShortcuts" decides number keys and columns
    };

    CMenuApp();
    virtual ~CMenuApp();
    CMenuApp(const CMenuApp&) = delete;
    CMenuApp& operator=(const CMenuApp&) = delete;

    // "MenuShortcuts" of the DISPLAY settings.
    int GetMenuShortcuts() const { return m_menuShortcuts; }
    void SetMenuShortcuts(int on) { m_menuShortcuts = on ? 1 : 0; }

    // A menu that started a tool reopens when the tool closes (the return
    // flag), unless something else asked to stay (the skip flag).
    int GetReturnToMenu() const { return m_returnToMenu; }
    void SetReturnToMenu(int on) { m_returnToMenu = on ? 1 : 0; }
    int GetSkipReturn() const { return m_skipReturn; }
    void SetSkipReturn(int on) { m_skipReturn = on ? 1 : 0; }

    // Clears the return flag and runs the main menu.
    void OpenMainMenu();
    // The main-menu loop; without an open project nothing is shown.
    void ShowMainMenu();
    // The sub-menus: true when the main menu is to be shown again.
    bool ShowSettingsMenu();
    bool ShowSurveyMenu();
    bool ShowCalculationsMenu();
    bool ShowStakingMenu();
    bool ShowDataManagementMenu();
    bool ShowImportExportMenu();
    // The staking menu of the third topo bar.
    bool ShowStakingToolMenu();
    // Sets the stake type the surveyor picks; Cancel sets nothing.
    void ChooseStakeMethod();
    // Asks whether to end the program; 1 when it is being shut down. Also
    // the desktop's close of the main window.
    static int ConfirmExit();

    // The tables, in the order the items are offered.
    static std::span<const Item> MainMenuItems();
    static std::span<const Item> SettingsMenuItems();
    static std::span<const Item> SurveyMenuItems();
    static std::span<const Item> CalculationsMenuItems();
    static std::span<const Item> StakingMenuItems();
    static std::span<const Item> DataManagementMenuItems();
    static std::span<const Item> ImportExportMenuItems();
    static std::span<const Item> StakingToolMenuItems();
    static std::span<const Item> StakeMethodItems();

private:
    // Builds the menu from the table, runs it and gives the dialog's result
    // (1 OK, 2 Cancel, 8 an item; -1 when the dialog cannot be made); the
    // chosen item (null for none) in chosen.
    int RunMenu(const Frame& frame, const CString& title, std::span<const Item> items, const Item** chosen);
    // A sub-menu: Cancel means back, an item's `after` (or its run's result)
    // decides, anything else leaves.
    bool RunSubMenu(const Frame& frame, std::span<const Item> items);

    int m_menuShortcuts = 0;
    int m_returnToMenu = 0;
    int m_skipReturn = 0;
};
