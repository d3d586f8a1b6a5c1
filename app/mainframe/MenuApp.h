// The button-menu builder: builds the program's button menus; its one
// setting shows each entry's shortcut key.
#pragma once

class CMenuApp {
public:
    CMenuApp();
    virtual ~CMenuApp();
    CMenuApp(const CMenuApp&) = delete;
    CMenuApp& operator=(const CMenuApp&) = delete;

    // "MenuShortcuts".
    int GetMenuShortcuts() const { return m_menuShortcuts; }
    void SetMenuShortcuts(int on) { m_menuShortcuts = on ? 1 : 0; }

private:
    int m_menuShortcuts = 0;
};
