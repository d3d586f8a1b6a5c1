// The keyboard shortcut map: one entry per command that a hardware key can
// run, the shortcuts-off switch and the command of the user button. The one
// object of the run finds and runs the command of a pressed key, answers
// whether a key belongs to a command, and is the dialog in which the
// surveyor edits the keys.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"

struct KeyMapItem {
    int command = 0;
    UINT captionId = 0;  // message string of the command's display text
    CString name;        // the entry's key in the settings group SHORTCUTS
    int key = 0;         // virtual-key code 1-255; 0 no key
};

constexpr UINT IDD_KEYMAP = 2677;
constexpr int IDC_KEYMAP_ASSIGN = 1153;
constexpr int IDC_KEYMAP_USER_BUTTON = 1151;
constexpr int IDC_KEYMAP_DEFAULTS = 1152;
constexpr int IDC_KEYMAP_CLEAR = 1154;
constexpr int IDC_KEYMAP_HINT = 1368;
constexpr int IDC_KEYMAP_OFF = 1402;
constexpr int IDC_KEYMAP_GRID = 1150;

class CKeyMapDlg : public CXGDialog {
    DECLARE_DYNAMIC(CKeyMapDlg)
public:
    // Commands the dialogs ask about: the keypad key, OK and Cancel.
    static constexpr int kKeypad = 29, kPositive = 51, kNegative = 52;
    // The coordinate database.
    static constexpr int kDefaultUserButton = 24;

    explicit CKeyMapDlg(CWnd* parent = nullptr);
    ~CKeyMapDlg() override;

    // The default table, built once per run.
    static const std::vector<KeyMapItem>& GetDefaultShortcuts();
    static int GetShortcutCount();
    // The live table becomes the defaults; the user button runs the
    // coordinate database; shortcuts are on.
    void LoadDefaults();
    // The display text of a key code.
    static CString GetKeyName(int key);

    // Entry i of the live table (0 to GetShortcutCount() - 1), null outside.
    KeyMapItem* GetItem(int i);
    // Entry i of the table the dialog edits; null outside.
    const KeyMapItem* GetEditedItem(int i) const;
    int GetShortcutsDisable() const { return m_shortcutsDisable; }
    void SetShortcutsDisable(int off) { m_shortcutsDisable = off ? 1 : 0; }
    int GetUserButton() const { return m_userButton; }
    void SetUserButton(int command) { m_userButton = command; }
    int GetEditedUserButton() const { return m_editedUserButton; }

    // key: a virtual-key code; mode: the main window's user-interface mode.
    // 1 when the key ran its command and is used up.
    int DispatchKey(UINT key, int mode);
    // 1 when key is the key of command's first entry and shortcuts are on.
    int IsShortcut(int command, UINT key) const;
    // Runs one command of the dispatch table; 1 when it was handled.
    int RunCommand(int command, UINT key, int mode);
    // The command the user button is given.
    int RunUserButton(int mode);
    // The entry waiting for its key in the dialog; -1 when none.
    int GetCaptureIndex() const { return m_captureIndex; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnCancel() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnAssign();
    afx_msg void OnClear();
    afx_msg void OnUserButton();
    afx_msg void OnDefaults();
    afx_msg void OnSwitchOff();
    DECLARE_MESSAGE_MAP()

private:
    // The grid's row of entry i is i + 1 (row 0 is the header).
    void FillGrid();
    void ShowRowKey(int index);
    int SelectedIndex() const;
    void EndCapture();
    void TakeKey(UINT key);

    CStatic m_hint;
    CButton m_switchOff;
    CBtn m_assign, m_userButtonBtn, m_defaults, m_clear;
    int m_shortcutsDisable = 0;
    int m_captureIndex = -1;
    CGridCtrl m_grid;
    int m_userButton = kDefaultUserButton;
    int m_editedUserButton = kDefaultUserButton;
    std::vector<KeyMapItem> m_items;
    std::vector<KeyMapItem> m_edited;
};
