// The application object of the main program: starts and ends the program,
// owns its long-lived parts and keeps the program settings of "norvix.ini".
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "app/core/LanguageLibraries.h"
#include "app/mainframe/MenuApp.h"
#include "app/staking/StkManager.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"
#include "ui/CKVBaseApp.h"
#include "ui/structAppColours.h"

class CAreaCalcDlg;
class CBackGndMgrDlg;
class CCalculatorDlg;
class CDlgAutomapList;
class CXGDialog;
class CEdFcfDoc;
class CFeatureDB;
class CFigures;
class CFindDlg;
class CKeyPadDlg;
class CPageRotTrans;
class CSettingsDlg;
class CStakeHgtDlg;
class CStakeListDlg;
class CSurfaceMgrDlg;
class CSurfaceVolumeDlg;
class CTopoToolbar1;
class CTriangleDlg;
class CDlgStart;
class CInstProfDlg;
class CProgressWnd;
class CInstanceLock;
class CKestrovaDoc;
class CLTPairsDlg;
class CLTParamDlg;
class CMainFrame;
class CNewProjEngine;
class CSettingsXML;
class CSetupManager;
class CSingleDocTemplate;
class CSurveyUtility;
class CTDSRaw;
class CWaitDlg;
class CWaitState;
class Surface;
class G2;
namespace nvgraphics {
class GraphicsDatabase;
}

// The DXF export's choices, kept in the group DXF of the program settings.
struct DXFExportSettings {
    int points = 1;
    int lines = 1;
    int contours = 1;
    int id = 0;
    CString idLayer = L"PNT_ID";
    int desc = 0;
    CString descLayer = L"PNT_DESC";
    int note = 0;
    CString noteLayer = L"PNT_NOTE";
    int elev = 0;
    CString elevLayer = L"PNT_ELEV";
    double textHeight = 0.2;  // drawing units
};

class AlignmentKV;

class CKestrovaApp : public CKVBaseApp, public ILanguageLibrariesHost {
public:
    CKestrovaApp();
    ~CKestrovaApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // Once the message queue is empty: the surfaces built from the points
    // follow what the last messages changed.
    BOOL OnIdle(LONG count) override;
    // The framework's new-file handler, mapped to command 0xE100.
    void OnFileNew() override { CKVBaseApp::OnFileNew(); }

    // The post-start-up step (also command 46).
    afx_msg void OnStartup();
    // Orderly end: settings written, running status "NO", instruments
    // disconnected, tables closed, main window closed. The main window's
    // close result, 0 without one.
    LRESULT Shutdown();
    // The rest of the orderly end once nothing waits on the instruments;
    // post 1 closes the main window through its queue.
    LRESULT FinishShutdown(int post);
    // True from the start of the orderly end: the main window's close that
    // it makes is not asked about again.
    bool IsExiting() const { return m_exiting; }
    // The end of the session under the program (SIGTERM, the screen lost or
    // hung; kv::ui::end_session): the project's data written as Exit writes
    // it, the log first and the tables after, then (on the screen's thread)
    // the settings, the running status and the instruments, with no
    // question. true when the project's data is whole on its storage.
    bool EndSession(bool onScreenThread);
    // The one check every writer of the open project's files passes before
    // it writes and before it says what it stored: 1 while no project is
    // open, or `file` (empty: the project itself) lies outside its folder,
    // or the folder is still the one the project was opened from
    // (CProjectFiles::IsFolderTheOneOpened); 0 otherwise, until the project
    // is opened again.
    int ProjectFolderHolds(const CString& file = CString());

    // Settings file; path null or empty: the program folder's "norvix.ini".
    void LoadSettings(const wchar_t* path, CSettingsXML* store);
    void SaveSettings(const wchar_t* path = nullptr);
    CString GetDefaultAutomap();
    // The program folder's settings file, its name matched in any letter case.
    CString GetSettingsFile();
    // Every settings member to its default; all 1: the owned objects' first.
    void ResetDefaults(int all);

    // Registry running status: "YES" while running (1), "NO" for any other
    // value, and the install location; always 1.
    int SetRunningStatus(int running);
    // The program folder up to and including the '/' in front of its first
    // "Programs/" (letter case ignored); empty without one.
    static CString InstallLocation(const CString& programFolder);
    // The first "Help*" folder beside the program, else under "/Norvane/" or
    // "/Norvane Kestrova Help/", with its closing '/'; searched again at
    // every call until one is found. Empty when there is none.
    CString GetHelpPath();
    // The remembered coordinate-system key names; an empty horizontal one
    // reads back as "UTM83-11".
    void SetDatumHorz(const CString& name) { m_datumHorz = name; }
    CString GetDefaultCoordSysName() { return CheckedCoordSys(m_datumHorz); }
    void SetDatumVert(const CString& name) { m_datumVert = name; }
    CString GetDatumVert() const { return m_datumVert; }
    void SetGeoCalcHorz1(const CString& name) { m_geoCalcHorz1 = name; }
    CString GetGeoCalcHorz1() { return CheckedCoordSys(m_geoCalcHorz1); }
    void SetGeoCalcHorz2(const CString& name) { m_geoCalcHorz2 = name; }
    CString GetGeoCalcHorz2() { return CheckedCoordSys(m_geoCalcHorz2); }
    void SetGeoCalcVert1(const CString& name) { m_geoCalcVert1 = name; }
    CString GetGeoCalcVert1() const { return m_geoCalcVert1; }
    void SetGeoCalcVert2(const CString& name) { m_geoCalcVert2 = name; }
    CString GetGeoCalcVert2() const { return m_geoCalcVert2; }
    // The battery's flag (8 while charging) and, in out when given, its text
    // for dialog headers; the last reading is kept when the system gives none.
    int GetBatteryStatus(CString* out);
    // The hand-off to the start-up project manager: 0xE100 new project,
    // 0xE101 opened project, 0 quit (or no data folder).
    int RunStartDialog(int automatic);
    // path: a project folder without a closing separator. 1 opened; 0 not,
    // a new empty document is then in place.
    int OpenProject(const CString& path);
    // 1 created and opened; 0 not, a new empty document is then in place.
    int OnNewProject(CNewProjEngine* engine);
    // What follows every project becoming the open document; engine: the
    // new project's, null for an opened one.
    void OnProjectOpened(CNewProjEngine* engine);
    // The one way a project closes (another opened, New, Exit, every end),
    // called by the document before it empties: every part of the program
    // lets go of what the project owns (station setup and orientation,
    // backsight and traverse lists, staking and road dialogs, tools, picks
    // and the dialog taking the map's input, the localisation's pairs, the
    // instrument bar's observations, a progress window left up). The
    // instrument stays connected; the next project asks about its setup.
    void ForgetProject();
    // Closes the open project whose folder is gone (its card taken out and
    // not put back): nothing more can be stored in it. What it held that
    // never reached the folder is counted to the surveyor.
    void CloseGoneProject();

    // The wait dialog a worker thread drives. The caller opens the wait with
    // BeginWaitDlg before it starts the worker, so nothing the worker says
    // is lost, then runs the dialog: 1 when it ended with OK. The other four
    // run on the worker and do nothing while no wait is open.
    void BeginWaitDlg();
    int RunWaitDlg(const CString& title, const CString& text);
    void UpdateWaitText(const CString& text);
    void SetWaitError(const CString& text);
    // The error set before is no longer so.
    void ClearWaitError();
    void SetWaitWarning(const CString& text);
    // Ends the wait, also one whose dialog is not up yet; text: the error,
    // empty on success.
    void EndWaitDlg(const CString& text);
    CWaitDlg* GetWaitDlg() const { return m_pWaitDlg; }

    // Accessors of the owned objects; null while an object does not exist.
    CSurveyUtility* GetSurveyUtility() const { return m_pSurveyUtility; }
    CTDSRaw* GetRawFile() const { return m_pRawFile; }
    G2* GetG2() const { return m_pG2; }
    CSetupManager* GetSetupManager() const { return m_pSetupManager; }
    StkManager* GetStkManager() { return &m_stkManager; }
    CMenuApp* GetMenuApp() { return &m_menuApp; }
    CLTParamDlg* GetLTParamDlg() const { return m_pLTParamDlg; }
    CLTPairsDlg* GetLTPairsDlg() const { return m_pLTPairsDlg; }
    nvgraphics::GraphicsDatabase* GetHDB() const { return m_pHDB; }
    CSettingsXML* GetSettingsXML();
    CKestrovaDoc* GetDocument() const;
    // The main window; without one the fault is reported and the program
    // ends with a failure code, as nothing can go on without it.
    CMainFrame* GetMainFrm() const;
    // The user coordinate-system list, shared with its callers; "UTM83-11"
    // whenever it would be empty.
    std::vector<CString>* GetUserCoordSysList();
    std::vector<CString>* GetCoordSysList() { return GetUserCoordSysList(); }
    // The open project's coordinate-system key, kept as applied; empty when
    // none was.
    void SetCoordSysName(const CString& name) { m_projectCoordSys = name; }
    // The open project's geoid model name, kept as applied; empty when none was.
    void SetGeoidName(const CString& name) { m_projectGeoid = name; }
    CString GetGeoidName() const { return m_projectGeoid; }
    CString& GetCoordSysName(CString& out) const
    {
        out = m_projectCoordSys;
        return out;
    }
    // Copies the DXF export's choices out of and into the application.
    void GetDXFExportSettings(DXFExportSettings& out) const { out = m_dxf; }
    void SetDXFExportSettings(const DXFExportSettings& settings) { m_dxf = settings; }

    int IsAutoRedraw() const;
    // The redraw flag itself (CSuspendRedraw saves and restores it).
    int GetRedraw() const { return m_redraw; }
    // Colour-table indices of the map's foreground and background.
    int GetMapForeground() const { return m_mapForeground; }
    int GetMapBackground() const { return m_mapBackground; }
    // The map's colour scheme: 1 dark, 2 light.
    int GetMapColourScheme() const { return m_mapColour; }
    // "SurfaceColours" and "SurfacePreserveTIN" of the display settings.
    int GetSurfaceColours() const { return m_surfaceColours; }
    void SetSurfaceColours(int on) { m_surfaceColours = on ? 1 : 0; }
    int GetSurfacePreserveTIN() const { return m_surfacePreserveTIN; }
    void SetSurfacePreserveTIN(int on) { m_surfacePreserveTIN = on ? 1 : 0; }
    // Sets the map's colour scheme (1 dark, 2 light) with the foreground
    // and background indices that belong to it.
    void SetMapColourScheme(int scheme)
    {
        m_mapColour = scheme == 1 ? 1 : 2;
        m_mapForeground = m_mapColour == 1 ? 255 : 0;
        m_mapBackground = m_mapColour == 1 ? 0 : 255;
    }
    // Nesting of the wait cursor: 1 shows (one level more), -1 takes one
    // level back. Long operations run under it ask no questions.
    void DoWaitCursor(int code) { m_waitCursorCount = code > 0 ? m_waitCursorCount + 1 : (m_waitCursorCount > 0 ? m_waitCursorCount - 1 : 0); }
    int GetWaitCursorCount() const { return m_waitCursorCount; }
    // Steps a curve is drawn in (the "ViewRes" display setting).
    int GetViewRes() const { return m_viewRes; }
    void SetRedraw(int on) { m_redraw = on; }
    // The map view, created once by the project view; owned from then on.
    void SetNDCView(NDCView* view) { m_pNDCView = view; }

    // Power events and instrument reconnect.
    // type, flags: the power notification (a transition to suspend).
    void OnPowerSuspend(UINT type, UINT flags);
    void OnPowerResume();
    // Reconnects the instrument of the current type, asking the user as
    // needed; selection: the instrument dialog run when the user chooses
    // another instrument; progress: the window the connection reports on.
    void ReconnectInstrument(CInstProfDlg* selection, CProgressWnd* progress);
    // A reconnect (from a menu or after a resume) is asking the surveyor.
    static bool IsReconnecting();
    // A project opened with a total station current: the station setup its
    // raw log left is offered (OfferLastSetup).
    void CheckLastSetup();
    // Offers the setup in force: the other instrument's question when
    // another instrument answers now, else "Use the last station setup?"
    // unless the surveyor said not to ask (alwaysAsk 1: asked all the same).
    // Yes puts it in force for this run; No clears it and writes the refusal
    // to the raw log. The answer (1, 0, or -1 when no prompt could be shown).
    int OfferLastSetup(int alwaysAsk = 0);
    // After a total station connected, or another instrument answered on its
    // link: a station setup in force that another instrument measured is
    // told, and kept only if the surveyor says so; a setup read back from
    // the log and not offered yet is offered, always with the question. A
    // refusal is written to the raw log. 1 when the surveyor was asked.
    int CheckSetupInstrument();
    // 1 when the instrument was connected at the last suspend.
    int GetReconnectAfterResume() const { return m_reconnectAfterResume; }
    int IsProjectReady() const { return m_projectReady; }
    // ask: not used; administrator mode is on for the whole run.
    int IsAdminMode(int ask = 0) const
    {
        (void)ask;
        return m_adminMode;
    }
    int GetOnboardMode() const { return m_onboardMode; }
    // 1 while the post-start-up step runs: the driver then tells the
    // start-up robot's kinds apart by the name it reports.
    int GetStartupFlag() const { return m_startupFlag; }
    // The state without questions (1 on): work that would ask the surveyor
    // takes its default instead, and reports it would show are left out.
    int GetNoQuestions() const { return m_noQuestions; }
    void SetNoQuestions(int on) { m_noQuestions = on ? 1 : 0; }
    // A laser distance meter used as the instrument (256) is a total station.
    void SetInstType(UINT type) { m_instType = type == 256 ? 2 : type; }
    void SetScreenSize(int width, int height);
    // angle: degrees added to the map view's azimuth; the view turns at once.
    void SetCoordinatesOriented(double angle);
    double GetCoordinatesOriented() const { return m_coordinatesOriented; }
    CString GetSettingsFileVersion() const { return m_settingsVersion; }
    CString GetDataPath() const { return m_dataPath; }
    void SetDataPath(const CString& path) { m_dataPath = path; }
    CString GetRecentProject() const { return m_recentProject; }
    void SetRecentProject(const CString& name) { m_recentProject = name; }
    // The language library's file name setting (scan 0) or the look-up of
    // the settings file and program folder (scan 1).
    CString& GetLanguageFile(CString& out, int scan) { return m_libraries.GetLanguageFile(out, scan); }
    void SetLanguageFile(const CString& file) { m_libraries.SetLanguageFile(file); }
    int GetCheckLanguageVersion() const { return m_libraries.GetCheckLanguageVersion(); }
    void SetCheckLanguageVersion(int check) { m_libraries.SetCheckLanguageVersion(check); }
    int LoadResourceLibraries() { return m_libraries.LoadResourceLibraries(); }
    int CheckDllVersions(int show) { return m_libraries.CheckDllVersions(show); }

    // What the libraries ask of the application: the base's version calls.
    int GetExeVersion(CString* out) override { return CKVBaseApp::GetExeVersion(out); }
    int GetDllVersion(const CString& file, CString* out) override { return CKVBaseApp::GetDllVersion(file, out); }
    int GetDllList(std::vector<CString>* list) override { return CKVBaseApp::GetDllList(list); }
    int CompareFileVersions(const CString* a, const CString* b) override
    {
        return CKVBaseApp::CompareFileVersions(a, b);
    }
    DWORD GetStartTick() const { return m_startTick; }

    // Hooks of the tools library.
    int GetFontLarge() override { return m_largeFont; }
    int IsDesktop() override { return m_layoutMode == 1947 ? 1 : 0; }
    int GetScreenWidth() override { return m_screenWidth; }
    int GetScreenHeight() override { return m_screenHeight; }
    CPoint GetXGDialogPosition() override { return CPoint(m_dialogX, m_dialogY); }
    UINT GetSIPType() override { return static_cast<UINT>(m_sipType); }
    CKeyMapDlg* GetKeyMap() override { return m_pKeyMap; }
    int IsLandscape() override { return m_landscape; }
    UINT GetExtendedEditEnable() override { return static_cast<UINT>(m_extendedEditEnable); }
    UINT GetInstType() override { return m_instType; }
    T2* GetT2() override { return m_pT2; }
    structAppColours* GetAppColoursPtr() override { return &m_colours; }
    CString GetProgramPath() override { return m_programPath; }
    HINSTANCE GetResourceHandle() override { return m_libraries.GetResourceHandle(); }
    HINSTANCE GetResourceHandleImage() override { return m_libraries.GetResourceHandleImage(); }
    int GetLayoutMode() override { return m_layoutMode; }
    int IsLanguageEnglish() override { return m_libraries.IsLanguageEnglish(); }
    int GetFullScreen() override { return m_fullScreen; }
    int GetAlphaNumericID() override { return m_alphaNumericIds; }
    double GetDisplayScale() override { return m_displayScale; }
    int GetShowToolTips() override { return m_showToolTips; }
    int GetViewDebug() override { return m_viewDebug; }
    NDCView* GetNDCView() override { return m_pNDCView; }
    CString GetBuildProd() override;
    CString GetBuildVer() override;
    UINT GetProductType() override { return 0; }
    UINT GetPlatformType() override { return 4; }
    double Util_GetScale(int kind) override;
    int Util_GetOldUnits(int kind) override;
    // event 1-12: its sound from the resource library; any other: the
    // exclamation beep.
    void playSound(int event) override;
    int CEditEx_CreateMenu(UINT modeBits, CMenu* menu) override;
    CString Calculator(CString text, int wantResult) override;
    void KeyPad(CWnd* control, int numericOnly, int password) override;
    CSvPnts_KVBase* GetPointsBase() override;
    Code4* GetCodebase() override;
    FeatureControl* EdFcfDoc_FindFeatNotDefault(const CString& code) override;
    // out carries the found point (a CgPoint*); 0 found, 1 not (out untouched).
    int crds_IsPntInUse(const wchar_t* name, long* out) override;
    int crds_readPnt(Pnt* pnt) override;
    CgPoint* LxDoc_ResolvePntRefBase(const wchar_t* name) override;
    int CEditEx_OpenDialogBar(CWnd* bar) override;
    int CEditEx_HideDialogBar(CWnd* bar) override;
    int CEditEx_PopupEditPntsDlg(CString* name) override;
    HBITMAP LoadBitmapNV(UINT id) override;
    HICON LoadIconNV(UINT id) override;
    // The station-setup manager's status record; null before it exists.
    TscStat* GetState() override;
    int CEditEx_IsValidRanvex() override;
    int CEditEx_GetRanvexDist(CString* out) override;
    void CEditEx_SetRanvexPost(CWnd* wnd) override;
    int CEditEx_GetRanvexDeviceStr(CString* out) override;
    // A user line in the instrument link's trace while the driver is connected.
    void PrintTrace(CString text) override;

    // The open project's parts; call only while a project is open (null
    // without a document).
    CTopoToolbar1* GetTopoToolbar();
    CFigures* GetFigures();
    CFeatureDB* GetFeatureDB();
    CEdFcfDoc* GetFeatureCodeDoc();
    // The open project's folder with a closing '/'; empty without one.
    CString GetProjectPath() const;
    CString& ProgramFolder(CString& out)
    {
        out = GetProgramPath();
        return out;
    }
    // Tool dialogs made on first use and kept; null when one cannot be made.
    CPageRotTrans* GetRotTransPage();
    CAreaCalcDlg* GetAreaCalcDlg();
    CTriangleDlg* GetTriangleDlg();
    CFindDlg* GetFindDlg();
    CSurfaceMgrDlg* GetSurfaceMgrDlg();
    CSurfaceVolumeDlg* GetSurfaceVolumeDlg();
    CBackGndMgrDlg* GetBackGndMgrDlg();
    CCalculatorDlg* GetCalculatorDlg() const { return m_pCalculatorDlg; }
    CKeyPadDlg* GetKeyPadDlg() const { return m_pKeyPadDlg; }
    CSettingsDlg* GetSettingsDlg() const { return m_pSettingsDlg; }
    void ShowStakeList(CWnd* wnd, const CString& point);
    // returnDialog: shown again when the stake elevation dialog closes.
    void ShowStakeHeight(CXGDialog* returnDialog);
    // text: the code offered, the code picked when the result is 1.
    int PickAutomapCode(CString& text);
    // page: the settings dialog's first page (0 to 3).
    void ShowSettingsDlg(int page);
    void SetCurrentDescription(const CString& text);
    int GetCurrentDescription(CString& out);
    FeatureControl* GetCurrentFeature();
    // command: 2332, 2333 or 2334 starts that linework command, anything
    // else ends linework.
    void SetLineCommand(int command);
    int GetLineCommand() const { return m_lineCommand; }
    // Shows the raw-data editor bar with the project's log loaded; nothing
    // without a main window.
    void OpenRawEditor();
    // Asks for a comment and writes it to the raw-data log as a note.
    void AddRawComment();
    // The job page and the units page; false when left by Cancel.
    bool EditJobInfo();
    bool EditUnits();
    // The scan job: capability check, readying the instrument, the wizard,
    // the raw record and the download of a complete scan; the document
    // keeps the scan definition for the next scan.
    void RunScan();
    // Surface-library settings, passed through unchanged (job units).
    double GetContourInterval();
    void SetContourInterval(double value);
    double GetMinZ();
    void SetMinZ(double value);
    double GetGridSize();
    void SetGridSize(double value);
    double GetMaxside();
    void SetMaxside(double value);
    int SetTinOrTgrid(int tin);
    void ResetSurfaceSettings();

    // User coordinate systems: export to and import from a file the user
    // chooses, the backup beside the dictionaries, and the start-up check
    // that offers the backup when listed systems are missing.
    void ExportUserCoordSys();
    void ImportUserCoordSys();
    void BackupUserCoordSys();
    CString GetBackupUserCoordSysPath() const;
    void CheckUserCoordSysList();

    // Import and export commands: each asks for its file, hands the work to
    // the format's engine and reports the outcome.
    void ImportAscii();
    void ExportAscii();
    void ExportDXF();
    void ExportLandXML();
    void ExportFieldBook();
    void ExportQVR33();
    void ExportShapefile();
    void ImportShapefile();
    // The COGO history "CogoCalcs.txt" of the project folder: one block per
    // result appended (silently nothing without a project or file), and
    // its view; title empty: the default title.
    void AppendCogoHistory(const CString& text);
    void ViewCogoHistory(const CString& title);
    CString GetCogoHistoryPath() const;

    // Application services.
    // required: kilobytes of free physical memory; ask 1: tell the user of a
    // shortage. 1 enough (or the check is off), 0 not.
    int CheckFreeMemory(double required, int ask);
    // Counted system socket start (version 2.2) and cleanup; 1 done, 0 not.
    int SocketsStartup();
    int SocketsCleanup();
    // The button colour table from the system colours and the map colour
    // setting; the display theme goes back to 0.
    void InitColours();
    void CheckFontSizes();
    void SetHudFontSize(int size);
    int IsHudFontSizeChanged() const { return m_hudFontSizeChanged; }
    // The label font has been made anew for the present size.
    void ClearHudFontSizeChanged() { m_hudFontSizeChanged = 0; }
    // Face of the heads-up and map label font; not kept in the settings file.
    CString GetHudFontName() const { return m_hudFontName; }
    void SetHudFontName(const CString& face) { m_hudFontName = face; }
    int IsEmulator() const { return m_emulator; }
    void SetDefaultAutomap(const CString& name) { m_defaultAutomap = name; }
    // Message texts of point attribute codes; empty for an unlisted code.
    CString GetPointRoleText(int code);
    CString GetDtmAttribText(int code);
    CString GetPointStateText(int code);
    CString GetPointGeometryText(int code);
    // The open project's feature attribute tables were read.
    void SetFeatureTablesLoaded(int loaded) { m_featureTablesLoaded = loaded ? 1 : 0; }
    int IsFeatureTablesLoaded() const { return m_featureTablesLoaded; }
    // The surface new points go to and staking works on; null when none.
    void SetActiveSurface(Surface* surface)
    {
        m_pActiveSurface = surface;
        m_surfaceInUse = surface ? 1 : 0;
    }
    Surface* GetActiveSurface() const { return m_pActiveSurface; }
    int IsSurfaceInUse() const { return m_surfaceInUse; }
    void ClearActiveSurface() { SetActiveSurface(nullptr); }
    int m_featureTablesLoaded = 0;
    Surface* m_pActiveSurface = nullptr;
    int m_surfaceInUse = 0;
    // The alignment the road tools start from: the first one read.
    AlignmentKV* m_pRememberedAlignment = nullptr;
    int m_freeMemoryCheck = 1;
    // The last observation a shot reduction was asked to keep.
    Shot m_lastObservation;

    // Settings members (group and key of "norvix.ini" in the comments of the
    // settings file's reader).
    CString m_dataPath, m_recentProject, m_defaultAutomap;
    int m_traceLog = 0, m_autoReconnect = 0, m_prefixCode = 0;
    int m_alphaNumericIds = 1, m_pointIdMin = 1, m_pointIdMax = 999999, m_promptNewDesc = 1;
    int m_showToolTips = 1, m_viewDebug = 0, m_logAutoLocator = 0;
    int m_displayTheme = 0, m_mapColour = 2, m_viewRes = 10;
    int m_mapForeground = 0, m_mapBackground = 255;
    double m_coordinatesOriented = 0.0;
    int m_hudFontSize = 7, m_observationFontSize = 11, m_largeFont = 0, m_instControls = 1;
    int m_sipType = 1, m_mapToolbar = 0, m_extendedEditEnable = 3;
    int m_surfaceColours = 1, m_surfacePreserveTIN = 1;
    int m_waitCursorCount = 0;
    int m_labelId = 1, m_labelDesc = 0, m_labelElev = 0, m_labelLOD = 1;
    // The map's scale bar in plan view; for this run only, not in the file.
    int m_scaleBar = 1;
    // 1: a tap on the map passes its position (position entry); for this
    // run only.
    int m_positionPick = 0;
    int m_resolutionTestH = 640, m_resolutionTestV = 480;
    Pnt m_occupied, m_backsight;
    CString m_datumHorz = L"UTM83-11", m_datumVert = L"Ellipsoidal";
    CString m_geoCalcHorz1, m_geoCalcHorz2, m_geoCalcVert1, m_geoCalcVert2;
    int m_useNewBrowse = 0;

protected:
    // The running program's file; tests stand a program folder elsewhere.
    virtual CString GetModuleFilePath() const;
    // The single-instance lock's folder; empty: the user's runtime folder.
    virtual CString GetInstanceLockFolder() const { return CString(); }
    // The folder the help look-up takes as the device's root; empty: "/".
    virtual CString GetSystemRoot() const { return CString(); }
    // The total-station driver the application owns (null when it cannot be
    // made); tests give one that connects their fake instrument quietly.
    virtual T2* CreateT2();

    DECLARE_MESSAGE_MAP()

private:
    void FillColours();
    static CString CheckedCoordSys(CString& name);

    CString m_programPath;
    CString m_helpPath;

    std::shared_ptr<CWaitState> CurrentWaitState();
    std::mutex m_waitMutex;
    std::shared_ptr<CWaitState> m_waitState;  // under m_waitMutex
    CWaitDlg* m_pWaitDlg = nullptr;           // user-interface thread only
    CString m_settingsVersion;
    CString m_projectCoordSys;
    CString m_projectGeoid;

    StkManager m_stkManager;
    // The staking modes the start-up instrument sets that the settings file
    // held: the surveyor's own, which start-up leaves alone.
    struct KeptAtStart {
        bool refModeTS = false;
        bool roboticMode = false;
    } m_keptAtStart;
    DXFExportSettings m_dxf;
    structAppColours m_colours;
    CMenuApp m_menuApp;

    T2* m_pT2 = nullptr;
    G2* m_pG2 = nullptr;
    CTDSRaw* m_pRawFile = nullptr;
    CSurveyUtility* m_pSurveyUtility = nullptr;
    CSetupManager* m_pSetupManager = nullptr;
    CKeyMapDlg* m_pKeyMap = nullptr;
    CLTParamDlg* m_pLTParamDlg = nullptr;
    CLTPairsDlg* m_pLTPairsDlg = nullptr;
    nvgraphics::GraphicsDatabase* m_pHDB = nullptr;
    NDCView* m_pNDCView = nullptr;
    CSettingsXML* m_pSettingsXML = nullptr;
    std::vector<CString>* m_pUserCoordSys = nullptr;
    CSingleDocTemplate* m_pDocTemplate = nullptr;
    CInstanceLock* m_pInstanceLock = nullptr;
    // Released after the destructor's own steps, language library first.
    CLanguageLibraries m_libraries{this};
    HICON m_hIcon = nullptr;

    // Tool dialogs made on first use (deleted by DeleteToolDialogs).
    void DeleteToolDialogs();
    Code4* m_pCodebase = nullptr;
    CCalculatorDlg* m_pCalculatorDlg = nullptr;
    CKeyPadDlg* m_pKeyPadDlg = nullptr;
    CDlgAutomapList* m_pAutomapListDlg = nullptr;
    CPageRotTrans* m_pRotTransPage = nullptr;
    CAreaCalcDlg* m_pAreaCalcDlg = nullptr;
    CTriangleDlg* m_pTriangleDlg = nullptr;
    CFindDlg* m_pFindDlg = nullptr;
    CSurfaceMgrDlg* m_pSurfaceMgrDlg = nullptr;
    CSurfaceVolumeDlg* m_pSurfaceVolumeDlg = nullptr;
    CBackGndMgrDlg* m_pBackGndMgrDlg = nullptr;
    CStakeListDlg* m_pStakeListDlg = nullptr;
    CStakeHgtDlg* m_pStakeHgtDlg = nullptr;
    CSettingsDlg* m_pSettingsDlg = nullptr;
    int m_lineCommand = 0;
    int m_redraw = 0;
    int m_projectReady = 0;
    UINT m_instType = 64;
    int m_adminMode = 1;
    int m_onboardMode = 0;
    int m_startupFlag = 0;
    int m_noQuestions = 0;
    bool m_exiting = false;
    int m_layoutMode = 1;
    int m_landscape = 1;
    int m_fullScreen = 1;
    int m_screenWidth = 320, m_screenHeight = 240;
    int m_dialogX = -1, m_dialogY = -1;
    double m_displayScale = 1.0;
    BYTE m_batteryLife = 255, m_batteryFlag = 255;
    DWORD m_startTick = 0;
    int m_emulator = 0;
    int m_hudFontSizeChanged = 0;
    CString m_hudFontName = L"Tahoma";
    int m_socketUseCount = 0;
    int m_reconnectAfterResume = 0;
};
