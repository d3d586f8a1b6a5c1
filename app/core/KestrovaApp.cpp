#include "app/core/KestrovaApp.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/coordsys/LTPairsDlg.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/core/InstanceLock.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/KestrovaView.h"
#include "app/core/SettingsXML.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/project/CgPointsKV.h"
#include "app/tsui/T2DialogBar.h"
#include "app/mapview/NDCView.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/InstProfDlg.h"
#include "app/totalstation/T2.h"
#include "core/codepage.h"
#include "core/files.h"
#include "core/msgbox.h"
#include "core/timeapi.h"
#include "framework/CDocument.h"
#include "framework/session.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "nvsurface/nvsurface.h"
#include "os/registry.h"
#include "resources/resources.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT ID_APP_STARTUP = 46;
constexpr UINT ID_FILE_NEW_CMD = 0xE100;
constexpr UINT ID_FILE_OPEN_CMD = 0xE101;
constexpr UINT IDR_MAINFRAME = 1;
constexpr UINT IDS_ALREADY_RUNNING = 21985;
constexpr UINT kInstTypeTotalStation = 2;
constexpr WPARAM kIconBig = 1;
constexpr UINT kModelZpsRobot = 65537;
constexpr int kSearchModeStartup = 64;
constexpr const wchar_t* kInstanceName = L"AppAlreadyRunningKV";

bool IsGnssInstType(UINT type) { return type == 4 || type == 16 || type == 32; }

}  // namespace

BEGIN_MESSAGE_MAP(CKestrovaApp, CKVBaseApp)
ON_COMMAND(ID_APP_STARTUP, OnStartup)
ON_COMMAND(ID_FILE_NEW_CMD, OnFileNew)
END_MESSAGE_MAP()

namespace {

// The survey utility's point look-ups go to the open project's point store.
class ProjectPointHost : public ISurveyUtilityHost {
public:
    CgPoint* FindPoint(const CString& name) override
    {
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
        CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
        return store ? store->FindPoint(name) : nullptr;
    }
    void ShowPointNotFound() override { CSurveyUtility::ShowNotFoundMessage(); }
};

ProjectPointHost g_projectPoints;

}  // namespace

CKestrovaApp::CKestrovaApp()
{
    ResetDefaults(0);
    m_programPath.Empty();
    m_settingsVersion.Empty();
    m_startTick = ::GetTickCount();
    m_pRawFile = new (std::nothrow) CTDSRaw();
    m_pSurveyUtility = new (std::nothrow) CSurveyUtility();
    if (m_pSurveyUtility)
        m_pSurveyUtility->SetHost(&g_projectPoints);
}

CKestrovaApp::~CKestrovaApp()
{
    kv::ui::set_session_end_handler({});
    // Whatever ExitInstance did not get to (a start that never ran).
    DeleteToolDialogs();
    delete m_pT2;
    delete m_pG2;
    delete m_pKeyMap;
    delete m_pLTParamDlg;
    delete m_pLTPairsDlg;
    delete m_pSetupManager;
    delete m_pHDB;
    delete m_pRawFile;
    delete m_pSurveyUtility;
    // The libraries go with this object: the framework must not keep
    // loading from them.
    const HINSTANCE current = AfxGetResourceHandle();
    if (current && (current == m_libraries.GetResourceHandle() || current == m_libraries.GetResourceHandleImage()))
        AfxSetResourceHandle(nullptr);
    delete m_pUserCoordSys;
    delete m_pSettingsXML;
    delete m_pInstanceLock;
}

CString CKestrovaApp::GetModuleFilePath() const
{
    wchar_t path[MAX_PATH + 1] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    return CString(path);
}

BOOL CKestrovaApp::InitInstance()
{
    CKVBaseApp::InitInstance();

    CString module = GetModuleFilePath();
    const int slash = module.ReverseFind(L'/');
    m_programPath = slash >= 0 ? module.Left(slash) : CString();

    m_pT2 = CreateT2();

    if (CHiDpi* hiDpi = GetHiDpi())
        hiDpi->InitScaling();
    InitButtonFonts();

    if (!LoadResourceLibraries())
        return FALSE;
    if (!CheckDllVersions(1))
        return FALSE;

    m_hIcon = LoadIconNV(1);

    // An end of the session under the program (SIGTERM, a lost screen)
    // writes what Exit writes.
    kv::ui::set_session_end_handler([this](bool onScreenThread) { return EndSession(onScreenThread); });

    // One program per user: the lock dies with the process that holds it,
    // so a crashed run never blocks the next start.
    m_pInstanceLock = new CInstanceLock(kInstanceName, GetInstanceLockFolder());
    if (m_pInstanceLock->Acquire() == CInstanceLock::HeldElsewhere) {
        AfxMessageBox(CLoadStr(IDS_ALREADY_RUNNING));
        delete m_pInstanceLock;
        m_pInstanceLock = nullptr;
        return FALSE;
    }

    SetRunningStatus(1);

    if (m_pSurveyUtility)
        m_pSurveyUtility->DetectHandheldType();

    m_pG2 = new (std::nothrow) G2();
    m_pKeyMap = new (std::nothrow) CKeyMapDlg(nullptr);
    m_pLTParamDlg = new (std::nothrow) CLTParamDlg(nullptr);
    m_pLTPairsDlg = new (std::nothrow) CLTPairsDlg(nullptr);
    m_pSetupManager = new (std::nothrow) CSetupManager();
    m_pHDB = new (std::nothrow) nvgraphics::GraphicsDatabase();
    if (m_pSetupManager)
        m_pSetupManager->InitStatus();
    if (m_pHDB)
        m_pHDB->Reset();

    if (CSettingsXML* store = GetSettingsXML()) {
        if (m_pG2)
            m_pG2->AttachSettings(store);
        // The driver reads its targets' heights and prisms from the library.
        if (m_pT2)
            m_pT2->SetTargets(store->GetTargets());
        store->Load(m_programPath + L"/Settings.xml");
    }
    LoadSettings(nullptr, GetSettingsXML());

    if (m_observationFontSize > 18 || m_hudFontSize > 25) {
        m_hudFontSize = 10;
        m_observationFontSize = 11;
    }
    FillColours();

    // The graphics system reports neither warnings nor errors.
    if (m_pHDB)
        m_pHDB->SetErrorHandler([](const nvgraphics::Error&) {});

    m_pDocTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CKestrovaDoc), RUNTIME_CLASS(CMainFrame),
                                            RUNTIME_CLASS(CKestrovaView));
    AddDocTemplate(m_pDocTemplate);
    OnFileNew();
    if (!m_pMainWnd)
        return FALSE;
    m_pMainWnd->SendMessage(WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(m_hIcon));
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();

    OnStartup();
    return TRUE;
}

void CKestrovaApp::FillColours() { InitColours(); }

T2* CKestrovaApp::CreateT2() { return new (std::nothrow) T2(); }

void CKestrovaApp::OnStartup()
{
    m_startupFlag = 1;
    m_redraw = 0;
    const CString folder = GetProgramPath();
    dmLoadDm(kv::wstring_to_ansi(std::wstring_view(folder.GetString(), static_cast<size_t>(folder.GetLength()))).c_str());
    ResetSurfaceSettings();

    CInstProfDlg profiles;
    m_onboardMode = 1;
    // The start-up instrument is the one the program may run on: its model
    // on the local link, its search mode, robotic staking. It stands in only
    // for what the surveyor never chose; a profile (make, model, port), an
    // instrument type and staking modes kept in the settings file are taken
    // as kept, never rewritten at each start.
    const bool chosen = m_pT2 && m_pT2->HasChosenModel() == 1;
    if (m_pT2 && !chosen) {
        CSearchSettings search;
        m_pT2->GetSearchSettings(&search);
        search.searchMode = kSearchModeStartup;
        m_pT2->SetSearchSettings(search);
        // No serial device of the machine is tried behind the surveyor's back.
        PortSettings port;
        port.m_port = 0;
        port.m_baud = 9600;
        port.m_dataBits = 8;
        port.m_stopBits = 1;
        port.m_parity = 0;
        port.SetBluetooth(CString(), CString(), CString(), CString(), CString(), nullptr);
        m_pT2->SelectModel(kModelZpsRobot, 0);
        m_pT2->SetPortSettings(port, 0);
    }
    // A kept receiver type stays, whether or not a total station was ever
    // set up.
    if (!m_pT2 || m_pT2->GetLoadedInstType() == 0 || (!chosen && !IsGnssInstType(m_pT2->GetLoadedInstType())))
        m_instType = kInstTypeTotalStation;
    // The settings file leaves the last profile it lists active, whatever
    // its mode: a rover must not come back as a reference receiver.
    if (IsGnssInstType(m_instType) && m_pG2)
        m_pG2->GetConfig()->SelectProfileOfMode(static_cast<int>(m_instType));
    // A receiver waits for a project: its first position is checked against
    // the project's coordinate system.
    if (!IsGnssInstType(m_instType))
        profiles.ConnectSelected(1);

    if (!m_keptAtStart.refModeTS)
        m_stkManager.m_refModeTS = 2;
    if (!m_keptAtStart.roboticMode)
        m_stkManager.m_roboticMode = 0;

    CheckUserCoordSysList();

    const int result = RunStartDialog(0);
    // Only the instrument connected while starting is told apart by name;
    // the surveyor's later choice of model stands.
    m_startupFlag = 0;
    if (result == static_cast<int>(ID_FILE_NEW_CMD) || result == static_cast<int>(ID_FILE_OPEN_CMD)) {
        // A project opened again offers the setup its log left.
        if (result == static_cast<int>(ID_FILE_OPEN_CMD))
            CheckLastSetup();
        m_redraw = 1;
    } else {
        Shutdown();
    }
}

LRESULT CKestrovaApp::Shutdown()
{
    m_exiting = true;
    SaveSettings();
    // The project's last writes are made while the main window still
    // stands, so that one the disk refuses is told before the program ends.
    if (CKestrovaDoc* doc = GetDocument())
        doc->WriteProjectData(1);
    m_redraw = 0;
    SetRunningStatus(0);
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
        if (CT2DialogBar* bar = frame->GetT2DialogBar(); bar && bar->CloseAfterMeasurement())
            return 0;
    return FinishShutdown(0);
}

LRESULT CKestrovaApp::FinishShutdown(int post)
{
    if (m_pG2)
        m_pG2->Disconnect(0);
    if (m_pT2)
        m_pT2->Disconnect(0);
    if (!m_pMainWnd)
        return 0;
    if (post)
        return m_pMainWnd->PostMessage(WM_CLOSE);
    const LRESULT closed = m_pMainWnd->SendMessage(WM_CLOSE);
    // That close is made: a main window made again after it (as the tests
    // do) is asked about at its own close.
    m_exiting = false;
    return closed;
}

bool CKestrovaApp::EndSession(bool onScreenThread)
{
    m_exiting = true;
    CKestrovaDoc* doc = GetDocument();
    // The data first, as a kill leaves it, however far the rest gets.
    const bool kept = !doc || doc->WriteProjectData(0) == 1;
    if (onScreenThread) {
        if (doc && m_projectReady && ProjectFolderHolds())
            doc->SaveProjectSettings();
        SaveSettings();
        SetRunningStatus(0);
        if (m_pG2)
            m_pG2->Disconnect(0);
        if (m_pT2)
            m_pT2->Disconnect(0);
    }
    // A project left whole is free for the next program; one that is not
    // keeps its lock file, so that its next open tells who left it.
    if (doc && kept)
        doc->ReleaseProjectLock();
    return kept;
}

int CKestrovaApp::ProjectFolderHolds(const CString& file)
{
    CKestrovaDoc* doc = GetDocument();
    CProjectFiles* files = doc ? doc->GetProjectFiles() : nullptr;
    if (!files)
        return 1;
    const CString folder = files->GetFolder(1);
    if (folder.IsEmpty())
        return 1;
    if (!file.IsEmpty() && (file.GetLength() <= folder.GetLength() || file.Left(folder.GetLength()) != folder))
        return 1;
    return files->IsFolderTheOneOpened();
}

int CKestrovaApp::ExitInstance()
{
    delete m_pT2;
    m_pT2 = nullptr;
    delete m_pG2;
    m_pG2 = nullptr;
    delete m_pKeyMap;
    m_pKeyMap = nullptr;
    delete m_pLTParamDlg;
    m_pLTParamDlg = nullptr;
    delete m_pLTPairsDlg;
    m_pLTPairsDlg = nullptr;
    delete m_pSetupManager;
    m_pSetupManager = nullptr;
    DeleteToolDialogs();
    m_stkManager.FreeObjects();
    delete m_pNDCView;
    m_pNDCView = nullptr;
    delete m_pHDB;
    m_pHDB = nullptr;
    return CKVBaseApp::ExitInstance();
}

CSettingsXML* CKestrovaApp::GetSettingsXML()
{
    if (!m_pSettingsXML)
        m_pSettingsXML = new (std::nothrow) CSettingsXML();
    return m_pSettingsXML;
}

std::vector<CString>* CKestrovaApp::GetUserCoordSysList()
{
    if (!m_pUserCoordSys)
        m_pUserCoordSys = new (std::nothrow) std::vector<CString>();
    // Callers edit the list in place; one emptied gets the fallback again.
    if (m_pUserCoordSys && m_pUserCoordSys->empty())
        m_pUserCoordSys->push_back(L"UTM83-11");
    return m_pUserCoordSys;
}

CKestrovaDoc* CKestrovaApp::GetDocument() const
{
    if (!m_pDocTemplate)
        return nullptr;
    return dynamic_cast<CKestrovaDoc*>(m_pDocTemplate->GetOnlyDocument());
}

CMainFrame* CKestrovaApp::GetMainFrm() const
{
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame) {
        // Every caller needs the window; going on would act on nothing.
        std::fputs("Kestrova: the main window is missing; the program cannot go on.\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    return frame;
}

int CKestrovaApp::IsAutoRedraw() const
{
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame || !frame->GetTopoToolbar1())
        return 0;
    return m_redraw;
}

void CKestrovaApp::SetScreenSize(int width, int height)
{
    m_screenWidth = width;
    m_screenHeight = height;
    m_landscape = width >= height ? 1 : 0;
}

void CKestrovaApp::ResetDefaults(int all)
{
    if (all == 1) {
        if (m_pSurveyUtility)
            m_pSurveyUtility->ResetDefaults();
        m_stkManager.ResetDefaults();
        if (m_pSetupManager)
            m_pSetupManager->ResetDefaults();
        // The log's own settings only: an open project keeps writing its log.
        if (m_pRawFile) {
            m_pRawFile->SetEPRecord(1);
            m_pRawFile->SetTimeStamp(0);
        }
        if (m_pG2) {
            m_pG2->ResetState();
            m_pG2->m_bOnPOZTagging = 0;
            m_pG2->m_bPromptRawLogging = 1;
            m_pG2->m_bSkipModemSetting = 1;
            m_pG2->m_bShowGPSRefSetup = 1;
        }
        if (m_pT2)
            m_pT2->ResetProfile();
        if (m_pKeyMap)
            m_pKeyMap->LoadDefaults();
    }
    m_dataPath.Empty();
    m_recentProject.Empty();
    m_libraries.SetLanguageFile(CString());
    m_libraries.SetCheckLanguageVersion(1);
    m_defaultAutomap.Empty();
    m_traceLog = 0;
    m_autoReconnect = 0;
    m_prefixCode = 0;
    m_alphaNumericIds = 1;
    m_pointIdMin = 1;
    m_pointIdMax = 999999;
    m_promptNewDesc = 1;
    m_showToolTips = 1;
    m_viewDebug = 0;
    m_logAutoLocator = 0;
    m_displayTheme = 0;
    m_mapColour = 2;
    m_mapForeground = 0;
    m_mapBackground = 255;
    m_viewRes = 10;
    m_coordinatesOriented = 0.0;
    m_hudFontSize = 7;
    m_observationFontSize = 11;
    m_largeFont = 0;
    m_instControls = 1;
    m_sipType = 1;
    m_mapToolbar = 0;
    m_extendedEditEnable = 3;
    m_surfaceColours = 1;
    m_surfacePreserveTIN = 1;
    m_labelId = 1;
    m_labelDesc = 0;
    m_labelElev = 0;
    m_labelLOD = 1;
    m_resolutionTestH = 640;
    m_resolutionTestV = 480;
    m_occupied.InitPnt();
    m_occupied.SetIdTxt(L"1");
    m_occupied.SetCoords(100.0, 100.0, 100.0);
    m_backsight.InitPnt();
    m_datumHorz = L"UTM83-11";
    m_datumVert = L"Ellipsoidal";
    m_geoCalcHorz1.Empty();
    m_geoCalcHorz2.Empty();
    m_geoCalcVert1.Empty();
    m_geoCalcVert2.Empty();
    m_useNewBrowse = 0;
    m_dxf = DXFExportSettings();
    m_menuApp.SetMenuShortcuts(0);
    m_hudFontSizeChanged = 1;
    m_instType = 64;
    // Made again, with "UTM83-11", on first use.
    delete m_pUserCoordSys;
    m_pUserCoordSys = nullptr;
}
