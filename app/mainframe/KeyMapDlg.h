// The keyboard shortcut map: one entry per command that a hardware key can
// run, the shortcuts-off switch and the command of the user button.
#pragma once

#include <vector>

#include "core/CString.h"
#include "framework/CDialog.h"

struct KeyMapItem {
    int command = 0;
    UINT captionId = 0;  // message string of the command's display text
    CString name;        // the entry's key in the settings group SHORTCUTS
    int key = 0;         // virtual-key code 1-255; 0 no key
};

class CKeyMapDlg : public CDialog {
public:
    explicit CKeyMapDlg(CWnd* parent = nullptr);
    ~CKeyMapDlg() override;

    // The default table, built once per run.
    static const std::vector<KeyMapItem>& GetDefaultShortcuts();
    static int GetShortcutCount();
    // The live table becomes the defaults; the user button runs the
    // coordinate database; shortcuts are on.
    void ResetDefaults();

    // Entry i of the live table (0 to GetShortcutCount() - 1), null outside.
    KeyMapItem* GetItem(int i);
    int GetShortcutsDisable() const { return m_shortcutsDisable; }
    void SetShortcutsDisable(int off) { m_shortcutsDisable = off ? 1 : 0; }
    // 1 when key (a virtual-key code) is the one assigned to command and
    // shortcuts are on.
    int IsCommandKey(int command, UINT key) const;
    int GetUserButton() const { return m_userButton; }
    void SetUserButton(int command) { m_userButton = command; }

private:
    int m_shortcutsDisable = 0;
    int m_userButton = 24;
    std::vector<KeyMapItem> m_items;
};
