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

    // A menu that started a tool reopens when the tool closes (the return
    // flag), unless something else asked to stay (the skip flag).
    int GetReturnToMenu() const { return m_returnToMenu; }
    void SetReturnToMenu(int on) { m_returnToMenu = on ? 1 : 0; }
    int GetSkipReturn() const { return m_skipReturn; }
    void SetSkipReturn(int on) { m_skipReturn = on ? 1 : 0; }

private:
    int m_menuShortcuts = 0;
    int m_returnToMenu = 0;
    int m_skipReturn = 0;
};
