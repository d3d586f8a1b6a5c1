// The application base through which the tools library asks the program for
// its settings, data and services: the program's application object derives
// from it and overrides the hooks it supports; every default lets the library
// keep working with less to offer.
#pragma once

#include <vector>

#include "core/CString.h"
#include "core/wintypes.h"
#include "draw/GdiObjects.h"
#include "framework/CWinApp.h"
#include "framework/afxtypes.h"

class CEditEx;
class CgPoint;
class CHiDpi;
class CKeyMapDlg;
class CKVBaseMainFrame;
class Code4;
class CSvPnts_KVBase;
class CWnd;
class CMenu;
class FeatureControl;
class IImagingFactory;
class NDCView;
class Pnt;
class T2;
class TscStat;
struct structAppColours;

// Icons are drawing objects like bitmaps.
typedef HGDIOBJ HICON;

class CKVBaseApp : public CWinApp {
    DECLARE_DYNCREATE(CKVBaseApp)
public:
    // Becomes the current application; the scaling object is made here and
    // scales nothing until CHiDpi::InitScaling.
    CKVBaseApp();
    ~CKVBaseApp() override;

    BOOL InitInstance() override;
    // Releases the imaging factory; the framework's result.
    int ExitInstance() override;

    // Hooks, in the order the program's overrides follow.
    virtual int GetFontLarge();
    virtual int IsDesktop();
    virtual int GetScreenWidth();
    virtual int GetScreenHeight();
    virtual CPoint GetXGDialogPosition();
    // The calculator started with text; its result, empty when cancelled.
    virtual CString Calculator(CString text, int wantResult);
    // 1: the program's own keypad (KeyPad) replaces the system input panel.
    virtual UINT GetSIPType();
    // Shows the keypad for control and returns when entry is done.
    virtual void KeyPad(CWnd* control, int numericOnly, int password);
    virtual CKeyMapDlg* GetKeyMap();
    virtual int OnAppAbout();
    virtual int IsLandscape();
    // 2: a single tap on an entry field runs its action, 3: a double tap.
    virtual UINT GetExtendedEditEnable();
    virtual UINT GetInstType();
    virtual T2* GetT2();
    virtual void playSound(int event);
    // The program's colour table; must be valid before buttons are made.
    virtual structAppColours* GetAppColoursPtr();
    virtual CString GetProgramPath();
    // The language library when one is loaded, else the resource library.
    virtual HINSTANCE GetResourceHandle();
    // The English resource library (images, sounds, fallback texts).
    virtual HINSTANCE GetResourceHandleImage();
    virtual NDCView* GetNDCView();
    virtual int GetLayoutMode();
    // The survey status of the current station setup, null when none.
    virtual TscStat* GetState();
    // The job's point store, null while no job is open.
    virtual CSvPnts_KVBase* GetPointsBase();
    // 1 when the program runs in English (no language library is loaded).
    virtual int IsLanguageEnglish();
    virtual int GetFullScreen();
    // The program's one table engine; the figure table binds to it.
    virtual Code4* GetCodebase();
    virtual int GetAlphaNumericID();
    // Factor every scaling function multiplies by (1.0: none).
    virtual double GetDisplayScale();
    virtual int GetShowToolTips();
    // The project's feature-code entry of that code (owned by the table),
    // null when the code is not in the table.
    virtual FeatureControl* EdFcfDoc_FindFeatNotDefault(const CString& code);
    virtual CString GetBuildProd();
    virtual CString GetBuildVer();
    virtual int crds_IsPntInUse(const wchar_t* name, long* out);
    virtual int crds_readPnt(Pnt* pnt);
    // The coordinate point of that name in the job, null for an unknown name.
    virtual CgPoint* LxDoc_ResolvePntRefBase(const wchar_t* name);
    // Distance meter: 1 when it is usable from entry fields.
    virtual int CEditEx_IsValidRanvex();
    // The reading as display text: 1, or 0 when there is none.
    virtual int CEditEx_GetRanvexDist(CString* out);
    // The window told "T2_Message" (wParam 0) when a reading is ready; null
    // stops the telling.
    virtual void CEditEx_SetRanvexPost(CWnd* wnd);
    virtual int CEditEx_OpenDialogBar(CWnd* bar);
    virtual int CEditEx_HideDialogBar(CWnd* bar);
    // 1 when a point was chosen; its name in name.
    virtual int CEditEx_PopupEditPntsDlg(CString* name);
    virtual int CEditEx_GetRanvexDeviceStr(CString* out);
    // Appends one item per offered action (its command id the click mode to
    // run) and a cancelling item of id 0 to menu.
    virtual int CEditEx_CreateMenu(UINT modeBits, CMenu* menu);
    // kind 0: the job's first scale factor, 1: the second (ratio, 1.0 = none).
    virtual double Util_GetScale(int kind);
    // The job's distance unit: 0 international foot, 1 US survey foot,
    // 2 metre, -1 none (nothing is converted).
    virtual int Util_GetOldUnits(int kind);
    virtual HBITMAP LoadBitmapNV(UINT id);
    virtual HICON LoadIconNV(UINT id);
    virtual UINT GetProductType();
    // 1 to 6: a handheld platform whose companion libraries are all checked.
    virtual UINT GetPlatformType();
    virtual void PrintTrace(CString text);
    virtual int GetViewDebug();

    // The main window as the frame base; null before it exists.
    CKVBaseMainFrame* GetMainFrame() const;
    CHiDpi* GetHiDpi() const { return m_pHiDpi; }
    int IsHD() const;
    int IsHD_UseLegacyBitmap() const { return 0; }

    // Makes the two button fonts ("Tahoma", heights 15 and 13 design pixels,
    // bold and normal), replacing any made before.
    void InitButtonFonts();
    CFont* GetButtonFontLarge() const { return m_pButtonFontLarge; }
    CFont* GetButtonFontSmall() const { return m_pButtonFontSmall; }

    // Made on first use and kept; null when it cannot be made (tried again
    // on the next call).
    IImagingFactory* GetImagingFactory();

    // The running program's version text: 1, or 0 (out unchanged).
    int GetExeVersion(CString* out);
    // The FileVersion value of the file's version block, spaces trimmed:
    // 1, or 0 (out unchanged) when the file cannot be read or has no block
    // with a translation line, or the block has no such value. The block is
    // the one resource modules carry and the program's other files embed: a
    // text (at most 4096 bytes, ended by a zero byte) of the line
    // "KVVERSIONINFO" and lines "name=value", among them
    // "\VarFileInfo\Translation=..." and
    // "\StringFileInfo\040904b0\FileVersion=A.B.C.D".
    int GetDllVersion(const CString& file, CString* out);
    // Appends the companion libraries whose version must be the program's;
    // always 1.
    int GetDllList(std::vector<CString>* list);
    // 1 when the two versions agree from their second "." on (a text with
    // fewer than two dots counts whole), else 0: 7.1.11.2 equals 8.0.11.2.
    static int CompareFileVersions(const CString* a, const CString* b);

    UINT GetMemoryStatusCheck() const { return m_memoryStatusCheck; }
    // The memory-status display is off for good: stores 0 whatever it gets.
    void SetMemoryStatusCheck(UINT check);
    CString GetMemoryStatusStr() const { return CString(); }

protected:
    // A stand-in that answers the defaults without becoming the current
    // application.
    explicit CKVBaseApp(DetachedTag tag);

    friend CKVBaseApp* KVGetApp();

    DECLARE_MESSAGE_MAP()

private:
    void ReleaseImagingFactory();

    IImagingFactory* m_pImagingFactory = nullptr;
    CHiDpi* m_pHiDpi = nullptr;
    CFont* m_pButtonFontLarge = nullptr;
    CFont* m_pButtonFontSmall = nullptr;
    UINT m_memoryStatusCheck = 0;
};

// The current application as the library's base class. Where no program runs
// (tools, tests) a stand-in answers the defaults, so library code always has
// an application to ask.
CKVBaseApp* KVGetApp();
