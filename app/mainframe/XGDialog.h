// The base of every dialog of the program: header strip with title and tap
// images, a row of large bottom buttons, placement over the main window,
// scaling for dense screens, dialog keys, help page and modal or modeless life.
#pragma once

#include <array>

#include "core/CString.h"
#include "draw/GdiObjects.h"
#include "framework/CDialog.h"
#include "framework/controls.h"

class CBtn;
class CDC;

// Command of the third bottom button (OK is 1, Cancel 2).
constexpr int IDC_XG_EXTRA = 2624;
// Check box a derived dialog (or the prompt) may bind.
constexpr int IDC_XG_CHECK = 1402;
// Place of the optional main grid in the templates.
constexpr int IDC_XG_GRID = 1150;

// Header images, also the hit-test results of a tap on the header.
enum : int {
    XGH_HELP = 2,
    XGH_CALCULATOR = 4,
    XGH_START = 8,
    XGH_KEYBOARD = 16,
    XGH_BATTERY = 32,
};

// The strip across the top of a dialog: a gradient, the title in bold and the
// tap images drawn from the right edge leftwards.
class CXGHeader : public CStatic {
public:
    CXGHeader();
    ~CXGHeader() override;

    void SetImages(int imageBits) { m_images = imageBits; }
    int GetImages() const { return m_images; }
    void SetColours(COLORREF start, COLORREF end, COLORREF text);
    // batteryFlag: the system's battery flag; repaints only when the image
    // changed and the window exists.
    void SetBatteryState(int batteryFlag);
    int GetBatteryImage() const { return m_batteryImage; }
    // The image number shown for a battery flag.
    static int BatteryImageFor(int batteryFlag);
    // x, y: header client pixels. The image bit of the first zone of the last
    // paint that holds the point (edges included), 0 when none.
    int HitTest(int x, int y) const;
    int GetZoneCount() const { return m_zoneCount; }
    // Zone i of the last paint (header client pixels), empty outside.
    CRect GetZone(int i) const;
    // Draws the PNG image of that number stretched into the rectangle (pixels)
    // and records the rectangle as a zone of bit `zone`; nothing drawn for a
    // number of 0 or less or an image that is missing, but the zone counts.
    void DrawPngImage(int imageId, CDC* dc, int x, int y, int width, int height, int zone);

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    struct Zone {
        int bit = 0;
        CRect rect;
    };
    COLORREF m_start, m_end, m_text;
    int m_images = 0;
    int m_zoneCount = 0;
    std::array<Zone, 6> m_zones{};
    CFont m_font;
    int m_batteryImage = -1;
};

class CXGDialog : public CDialog {
    DECLARE_DYNAMIC(CXGDialog)
public:
    // nIDTemplate: the dialog template's number in the resource library.
    explicit CXGDialog(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~CXGDialog() override;

    // 1 OK, 2 Cancel or the code the dialog ended with; -1 when the template
    // cannot be loaded or the window not made.
    INT_PTR DoModal() override;
    // Modeless window from the template; 0 on failure.
    virtual int Create();
    // Creates the modeless window once; show 1 also shows and focuses it.
    // Always 1.
    virtual int ShowModeless(int show);
    void HideModeless();
    // Destroys the modeless window; the next ShowModeless makes a new one.
    void CloseModeless();
    int IsModelessCreated() const { return m_bModelessCreated; }
    int IsModal() const { return m_bModal; }
    int IsInitialised() const { return m_bInitialised; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL DestroyWindow() override;

    // The header's title, also the title of the dialog's message prompts.
    void SetTitle(const CString& title);
    CString GetTitle() const { return m_strTitle; }
    // The caption a dialog with one closing button gives that button (text
    // 26296, "Close"); the header shows the title.
    CString GetHeaderCaption() const { return m_strDefault[2]; }
    // The product name, the title of messages that have no dialog of their own.
    static CString GetAppTitle();
    // Whether a file (a help page) exists, its name matched in any letter
    // case.
    static bool FileExists(const CString& path);
    // The layout of a dialog that has one for each screen orientation.
    static UINT OrientedTemplate(UINT portrait, UINT landscape);

    // 0 none, 1 OK+Cancel, 2 Cancel, 3 OK+third+Cancel (equal units),
    // 4 OK 40 % + third 20 % + Cancel, 5 OK, 6 one closing button.
    void SetButtonLayout(int layout);
    int GetButtonLayout() const { return m_nButtonLayout; }
    // image, disabledImage: image numbers; -1 keeps the stored one.
    void SetOkButton(const CString& caption, int image = -1, int disabledImage = -1);
    void SetCancelButton(const CString& caption, int image = -1, int disabledImage = -1);
    void SetExtraButton(const CString& caption, int image = -1, int disabledImage = -1);
    void SetOkTooltip(const CString& text) { m_strOkTip = text; }
    void SetCancelTooltip(const CString& text) { m_strCancelTip = text; }
    void SetExtraTooltip(const CString& text) { m_strExtraTip = text; }
    CString GetOkCaption() const { return m_strOkCaption; }
    CString GetCancelCaption() const { return m_strCancelCaption; }
    CString GetExtraCaption() const { return m_strExtraCaption; }
    // Re-applies captions, images and tooltips to the buttons that exist.
    void UpdateButtons();
    CBtn* GetOkButton() const { return m_pOkButton; }
    CBtn* GetCancelButton() const { return m_pCancelButton; }
    CBtn* GetExtraButton() const { return m_pExtraButton; }
    CXGHeader* GetHeader() const { return m_pHeader; }

    CString GetDefaultText1() const { return m_strDefault[0]; }
    CString GetDefaultText2() const { return m_strDefault[1]; }
    CString GetDefaultText3() const { return m_strDefault[2]; }
    CString GetDefaultText4() const { return m_strDefault[3]; }

    // name: a help page such as "Distance_Recall.htm"; the help folder is put
    // in front of a bare name and the page is kept only when the file exists.
    void SetHelpFile(const CString& name);
    CString GetHelpFile() const { return m_strHelpFile; }

    // Pixels.
    int GetHeaderHeight() const;
    int GetButtonBarHeight() const;
    // rect (dialog client pixels): places header and buttons and shrinks the
    // rectangle to the free area for the dialog's own controls.
    void LayoutFrame(CRect& rect);
    // Sizes and places the window over the main window (or, on the desktop,
    // as a captioned window of the screen size).
    void PositionWindow();
    // The window rectangle PositionWindow chose (screen pixels).
    CRect GetWindowRectangle() const { return m_rcWindow; }

    // A grid a subclass supplies is placed over control 1150 (not owned).
    void SetGrid(CWnd* grid) { m_pGrid = grid; }
    void SetGridTop(int top) { m_nGridTop = top; }

    void ToggleKeyboard();
    void StartBatteryTimer();
    void StopBatteryTimer();
    int IsBatteryTimerRunning() const { return m_nBatteryTimer != 0 ? 1 : 0; }
    void OpenHelp();
    void ShowBatteryStatus();
    CWnd* GetKeypadTarget() const;

    // Header images shown (set before the dialog opens).
    int m_bShowHelpImage = 1;
    int m_bShowKeyboardImage = 1;
    int m_bShowStartImage = 0;
    int m_bShowCalculatorImage = 1;
    int m_bShowBatteryImage = 1;
    // Which bottom button a subclass gives the focus (1 Cancel).
    int m_bDefaultCancel = 1;
    // 1: the frame is laid out again at the next paint.
    int m_bLayoutDirty = 1;
    // The check box 1402 a subclass may bind.
    int m_nCheck = 0;

protected:
    void PreSubclassWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnSetKeypadTarget(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    // The dialog's handler for a header tap (image bit).
    void OnHeaderTap(int bit);

    UINT m_nTemplate;
    CWnd* m_pParent;

private:
    void CreateBottomButton(CBtn*& button, UINT id, const CString& caption, int image, int disabledImage,
                            const CString& tooltip);
    void DeleteButtons();
    // On a dense screen the template with "Tahoma" at the scaled size, made
    // into m_denseTemplate; false when the template cannot be loaded.
    bool PrepareTemplate();

    int m_bModelessCreated = 0;
    int m_bModal = 0;
    int m_bInitialised = 0;
    CString m_strHelpFile;
    int m_nButtonLayout = 1;
    CString m_strOkTip, m_strCancelTip, m_strExtraTip;
    UINT_PTR m_nBatteryTimer = 0;
    HWND m_hKeypadTarget = nullptr;
    CString m_strOkCaption, m_strCancelCaption, m_strExtraCaption;
    CString m_strTitle;
    CString m_strDefault[4];
    int m_nOkImage = 594, m_nOkImageDisabled = 628;
    int m_nCancelImage = 595, m_nCancelImageDisabled = 3153;
    int m_nExtraImage = 0, m_nExtraImageDisabled = 0;
    int m_bExtraButton = 0;
    CBtn* m_pOkButton = nullptr;
    CBtn* m_pCancelButton = nullptr;
    CBtn* m_pExtraButton = nullptr;
    CXGHeader* m_pHeader = nullptr;
    int m_nGridTop = 2;
    CRect m_rcWindow;
    CWnd* m_pGrid = nullptr;
    kv::ui::DialogTemplate m_denseTemplate;
};
