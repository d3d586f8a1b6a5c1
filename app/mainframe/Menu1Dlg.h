// The modal button-page menu: the caller adds items, runs it and reads the
// command of the chosen one.
#pragma once

#include <vector>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "framework/controls.h"

class CBtn;
class CMenu1Dlg;

constexpr UINT IDD_MENU1 = 2811;
constexpr UINT IDD_MENU2 = 2812;
constexpr int IDC_MENU_SCROLL = 1008;
// Command of item button i on the page: 50000 + i.
constexpr int IDC_MENU_FIRST_ITEM = 50000;

// The page inside a menu dialog: one large button per item, in one or two
// columns, scrolled when they do not fit.
class CMenu2Dlg : public CDialog {
    DECLARE_DYNAMIC(CMenu2Dlg)
public:
    static constexpr int kMaxButtons = 50;

    explicit CMenu2Dlg(CMenu1Dlg* menu);
    ~CMenu2Dlg() override;

    // The item that button i shows.
    int MapIndex(int i) const;
    CBtn* GetButton(int i) const { return (i >= 0 && i < kMaxButtons) ? m_pButtons[i] : nullptr; }
    int GetRowHeight() const { return m_nRowHeight; }
    CScrollBar& GetScrollBar() { return m_scroll; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void CreateButtons();
    void Layout();
    bool OneColumn(int height) const;

    CScrollBar m_scroll;
    CMenu1Dlg* m_pMenu;
    CBtn* m_pButtons[kMaxButtons] = {};
    int m_nScrollPos = 0;
    CRect m_rcScroll;
    int m_bButtonsCreated = 0;
    int m_bLayoutPending = 1;
    int m_nContentBottom = 0;
    int m_nRowHeight = 40;
    DWORD m_nLastTrack = 0;
};

class CMenu1Dlg : public CXGDialog {
    DECLARE_DYNAMIC(CMenu1Dlg)
public:
    explicit CMenu1Dlg(CWnd* pParent = nullptr);
    ~CMenu1Dlg() override;

    // colour: the button's colour, (UINT)-1 the default. The item's index;
    // -1 once the page's 50 buttons are taken.
    int AddItem(const CString& caption, int command, int image, UINT colour = static_cast<UINT>(-1));
    int AddItem(UINT captionId, int command, int image, UINT colour = static_cast<UINT>(-1));
    // showButtons 0: only a Cancel button. 1 OK, 2 Cancel, 8 an item (or the
    // home button) was chosen.
    virtual int ShowMenu(int showButtons);
    // 99 home, -1 none, else the chosen item's command.
    int GetSelectedCommand() const;
    int GetSelectedIndex() const { return m_nSelected; }
    int GetItemCount() const { return static_cast<int>(m_commands.size()); }
    CString GetCaption(int index) const;
    int GetImage(int index) const;
    UINT GetColour(int index) const;
    int GetCommand(int index) const;
    // Chooses item `index` and ends the menu with 8; ignored outside the items.
    void SelectItem(int index);
    CMenu2Dlg* GetPage() const { return m_pPage; }

    // Two columns fill the left one first.
    int m_bColumnMajor = 0;
    // Keys 1-9, A, B, C choose items 0-11 and the buttons show their key.
    int m_bNumberKeys = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The item index a number key chooses, -1 for any other key.
    static int NumberKeyIndex(UINT vk);

protected:
    afx_msg void OnPaint();
    afx_msg void OnHome();
    DECLARE_MESSAGE_MAP()

private:
    void DestroyPage();

    CMenu2Dlg* m_pPage = nullptr;
    std::vector<CString> m_captions;
    std::vector<int> m_commands;
    std::vector<int> m_images;
    std::vector<UINT> m_colours;
    int m_nSelected = -1;
    int m_bShowButtons = 1;
};
