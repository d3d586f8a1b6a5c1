// The hand-off between the start-up project manager and the rest of the
// program: a data folder that exists, the chosen project opened or created
// through the document template, and everything brought into line with it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/coordsys/LTPairsDlg.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "app/core/DlgStart.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/KestrovaView.h"
#include "app/core/NewProjEngine.h"
#include "app/core/ProjectFolderCheck.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/NDCView.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "core/files.h"
#include "framework/CDocument.h"
#include "ui/CLoadStr.h"

namespace {

constexpr int kResultNew = CDlgStart::RESULT_NEW;
constexpr int kResultOpen = CDlgStart::RESULT_OPEN;
constexpr UINT IDS_NO_DATA_FOLDER = 22025;
constexpr UINT IDS_NEW_PROJECT_TITLE = 21986;
constexpr UINT IDS_ASK_OCCUPIED = 21987;
constexpr UINT IDS_ASK_SETUP = 21989;
constexpr UINT IDS_PROJECT_FOLDER_GONE = 37583;
constexpr UINT IDS_GONE_PROJECT_LOST = 37628;
constexpr const wchar_t* kProduct = L"Kestrova";
constexpr int kEditNewOccupied = 20;
// Commands the first topo tool bar takes once a project is open.
constexpr UINT kTopoRefreshCode = 2343;
constexpr UINT kTopoRefreshLine = 2268;
constexpr UINT kTopoRefreshPoint = 1761;

CMainFrame* main_frame(CWnd* wnd) { return dynamic_cast<CMainFrame*>(wnd); }

// The plan view of the whole project on the frame's map view.
void reset_map_view(CMainFrame* frame)
{
    if (auto* view = frame ? dynamic_cast<CKestrovaView*>(frame->GetMapView()) : nullptr)
        view->FitToExtents();
}

// The build lays out its program folder with a file "build-tree" naming
// that folder; an installation copied from it carries the file along, but
// it then names another folder than the one the program runs from.
bool is_build_program_folder(const CString& folder)
{
    namespace fs = std::filesystem;
    if (folder.IsEmpty())
        return false;
    const fs::path own(folder.ToUtf8());
    std::ifstream in(own / "build-tree");
    std::string named;
    if (!in || !std::getline(in, named) || named.empty())
        return false;
    std::error_code ec;
    return fs::equivalent(own, fs::path(named), ec) && !ec;
}

CString without_trailing_separator(const CString& folder)
{
    CString out = folder;
    while (out.GetLength() > 1 && (out.Right(1) == L"/" || out.Right(1) == L"\\"))
        out = out.Left(out.GetLength() - 1);
    return out;
}

}  // namespace

int CKestrovaApp::RunStartDialog(int automatic)
{
    CSuspendRedraw suspend;
    const CString dataFolder = without_trailing_separator(m_dataPath);
    const CString programFolder = without_trailing_separator(m_programPath);

    const bool dataFolderFound =
        !dataFolder.IsEmpty() && (m_pSurveyUtility ? m_pSurveyUtility->FindFolder(dataFolder) != 0
                                                    : ::GetFileAttributes(dataFolder) != INVALID_FILE_ATTRIBUTES);
    if (!dataFolderFound) {
        // The program makes its own data folder: beside its "Programs"
        // folder where it is installed, else in its own folder (never the
        // program folder itself, among the program's libraries). A program
        // run where the build laid it out keeps its projects in the user's
        // data folder instead, out of reach of a clean build. Only a folder
        // that cannot be made is worth a word to the surveyor.
        CString projects;
        if (is_build_program_folder(programFolder)) {
            const std::string userData = kv::user_data_folder();
            if (!userData.empty()) {
                projects = CString::FromUtf8(userData + "/Kestrova/KV Projects");
                std::error_code ec;
                std::filesystem::create_directories(std::filesystem::path(projects.ToUtf8()), ec);
            }
        } else if (!programFolder.IsEmpty()) {
            const bool installed = programFolder.GetLength() >= 9 && programFolder.Right(9) == L"/Programs";
            projects = (installed ? programFolder.Left(programFolder.GetLength() - 9) : programFolder) + L"/KV Projects";
            ::CreateDirectory(projects, nullptr);
        }
        if (!projects.IsEmpty() && ::GetFileAttributes(projects) != INVALID_FILE_ATTRIBUTES) {
            m_dataPath = projects + L"/";
            SaveSettings();
        } else {
            CPrompt prompt(kProduct, 4);
            prompt.ShowNotice(CLoadStr(IDS_NO_DATA_FOLDER));
            const bool programFound =
                !programFolder.IsEmpty() &&
                (m_pSurveyUtility ? m_pSurveyUtility->FindFolder(programFolder) != 0
                                  : ::GetFileAttributes(programFolder) != INVALID_FILE_ATTRIBUTES);
            if (!programFound)
                return 0;
            m_dataPath = programFolder + L"/";
            SaveSettings();
        }
    }

    auto engine = std::make_unique<CNewProjEngine>();
    for (;;) {
        CDlgStart dlg(nullptr);
        const CString remembered = GetDataPath();
        dlg.SetDataFolder(remembered);
        dlg.SetRecentProject(m_recentProject);
        const int result = dlg.Run(engine.get(), automatic);
        if (CMainFrame* frame = main_frame(m_pMainWnd))
            frame->RefitWindow();
        // A failed automatic open must not come round again unasked: the
        // manager is shown from the second pass on.
        automatic = 0;
        if (result != kResultNew && result != kResultOpen)
            return 0;

        if (dlg.GetDataFolder() != remembered) {
            m_dataPath = dlg.GetDataFolder();
            SaveSettings();
        }
        m_recentProject = dlg.GetRecentProject();
        if (m_pSetupManager)
            m_pSetupManager->InitStatus();
        SaveSettings();

        if (result == kResultNew) {
            if (OnNewProject(engine.get()))
                return kResultNew;
            continue;
        }
        CString path = dlg.GetChosenPath();
        if (path.Right(1) == L"/" || path.Right(1) == L"\\")
            path = path.Left(path.GetLength() - 1);
        if (OpenProject(path))
            return kResultOpen;
    }
}

int CKestrovaApp::OpenProject(const CString& path)
{
    // A project whose own settings do not set them opens in the defaults.
    if (CSurveyUtility* units = m_pSurveyUtility) {
        units->SetCorrection(0, units->GetCorrection(1));
        units->SetScaleFactor(0, units->GetScaleFactor(1));
        units->SetDirection(0, units->GetDirection(1));
        units->SetLengthUnit(0, units->GetLengthUnit(1));
        units->SetAngleUnit(0, units->GetAngleUnit(1));
    }
    if (!m_pDocTemplate)
        return 0;
    if (!path.IsEmpty() && m_pDocTemplate->OpenDocumentFile(path, TRUE)) {
        OnProjectOpened(nullptr);
        return 1;
    }
    m_pDocTemplate->OpenDocumentFile(nullptr, TRUE);
    return 0;
}

int CKestrovaApp::OnNewProject(CNewProjEngine* engine)
{
    if (!m_pDocTemplate)
        return 0;
    m_pDocTemplate->OpenDocumentFile(nullptr, TRUE);
    CKestrovaDoc* doc = GetDocument();
    // The creation ends with what follows every open (OnProjectOpened): a
    // log that cannot take it leaves no project.
    if (!engine || !doc || !doc->CreateProject(engine)) {
        m_projectReady = 0;
        m_pDocTemplate->OpenDocumentFile(nullptr, TRUE);
        return 0;
    }

    const CString title = CString(kProduct) + CLoadStr(IDS_NEW_PROJECT_TITLE);
    const UINT type = GetInstType();
    if (type == 2 || type == 3 || type == 256) {
        CPrompt ask(title, 4);
        if (ask.AskYesNo(CLoadStr(IDS_ASK_OCCUPIED), 1) == 1) {
            m_occupied.key = 0;
            CDlgEditPnts editor(nullptr);
            if (editor.EditPoint(&m_occupied, kEditNewOccupied, nullptr, nullptr, CString()) == 1) {
                const Pnt stored = editor.GetPoint();
                SaveSettings();
                CPrompt setup(title, 4);
                if (setup.AskYesNo(CLoadStr(IDS_ASK_SETUP), 1) == 1 && m_pSetupManager) {
                    m_pSetupManager->m_newProjectSetup = 1;
                    CSvPnts* points = doc->GetPointStore();
                    m_pSetupManager->RunBacksightSetup(0, nullptr, nullptr,
                                                        points ? points->FindPoint(stored.GetIdTxt()) : nullptr);
                }
            }
        }
    }
    reset_map_view(main_frame(m_pMainWnd));
    return 1;
}

void CheckProjectFolder(CKestrovaApp& app)
{
    // The question's own message loop comes back here.
    static bool asking = false;
    if (asking || !app.IsProjectReady() || app.ProjectFolderHolds())
        return;
    asking = true;
    CString path = app.GetProjectPath();
    if (path.Right(1) == L"/")
        path = path.Left(path.GetLength() - 1);
    for (;;) {
        CString text;
        text.Format(CLoadStr(IDS_PROJECT_FOLDER_GONE), path.GetString());
        CPrompt prompt(kProduct, 4);
        if (prompt.AskOkCancel(text) == 1) {
            if (!CProjectFiles::PathExists(path, nullptr))
                continue;
            // Opened again from the card, with its lock and its files taken
            // anew: the records the log held back meanwhile reach it, and
            // the points they hold are offered back.
            if (CKestrovaDoc* doc = app.GetDocument())
                doc->ReleaseProjectLock();
            if (app.OpenProject(path))
                break;
        } else {
            app.CloseGoneProject();
        }
        // Without its project the program goes on only with another one; as
        // at its start, leaving the project manager ends it.
        if (app.RunStartDialog(0) == 0)
            app.Shutdown();
        break;
    }
    asking = false;
}

void CKestrovaApp::CloseGoneProject()
{
    CKestrovaDoc* doc = GetDocument();
    if (!doc || !m_pDocTemplate)
        return;
    CString name;
    doc->GetProjectName(name);
    // What never reached the folder: the table's points a bulk run held and
    // the log's records held back. They go with the project, counted.
    CgPointsKV* points = doc->GetPointStore() ? doc->GetPointStore()->GetPoints() : nullptr;
    const long heldPoints = points ? points->GetHeldCount() : 0;
    if (points)
        points->NoteHeldTold();
    const int heldRecords = m_pRawFile ? m_pRawFile->DropHeldBack() : 0;
    m_projectReady = 0;
    doc->ReleaseProjectLock();
    m_pDocTemplate->OpenDocumentFile(nullptr, TRUE);
    if (heldPoints > 0 || heldRecords > 0) {
        CString text;
        text.Format(CLoadStr(IDS_GONE_PROJECT_LOST), name.GetString(), static_cast<int>(heldPoints), heldRecords);
        CPrompt prompt(kProduct, 4);
        prompt.ShowMessage(text);
    }
}

void CKestrovaApp::ForgetProject()
{
    auto* frame = main_frame(m_pMainWnd);
    if (frame && frame->m_hWnd)
        frame->ForgetProject();
    if (m_pT2)
        m_pT2->HideProgress();
    if (CT2DialogBar* bar = frame ? frame->GetT2DialogBar() : nullptr)
        bar->ForgetObservations(0);
    if (m_pSetupManager)
        m_pSetupManager->ForgetProject();
    m_stkManager.ForgetProject();
    if (m_pLTPairsDlg && m_pLTPairsDlg->m_hWnd && m_pLTPairsDlg->IsWindowVisible())
        m_pLTPairsDlg->HideModeless();
    if (m_pLTParamDlg) {
        if (m_pLTParamDlg->m_hWnd && m_pLTParamDlg->IsWindowVisible())
            m_pLTParamDlg->HideModeless();
        m_pLTParamDlg->ClearPairs();
    }
    if (NDCView* view = GetNDCView())
        view->ReplaceOperator(nullptr);
    m_pRememberedAlignment = nullptr;
}

void CKestrovaApp::OnProjectOpened(CNewProjEngine* engine)
{
    CSuspendRedraw suspend;
    if (m_pRawFile) {
        m_pRawFile->WriteJobHeader(1);
        if (m_pSurveyUtility)
            m_pRawFile->WriteModeRecord(m_pSurveyUtility->GetDirection(0), m_pSurveyUtility->GetLengthUnit(0),
                                        m_pSurveyUtility->GetAngleUnit(0), m_pSurveyUtility->GetScaleFactor(0),
                                        m_pSurveyUtility->GetCorrection(0));
    }
    if (engine)
        engine->ApplyCoordSys();
    if (NDCView* view = GetNDCView()) {
        view->ResetTarget();
        view->ReplaceOperator(nullptr);
    }
    if (m_pSetupManager)
        m_pSetupManager->DrawOrientation(nullptr);
    SetLineCommand(0);
    // The project's own description in force, as it was when it was last
    // closed; a new project has none.
    if (CKestrovaDoc* doc = GetDocument())
        doc->TakeDescription();
    else
        SetCurrentDescription(CString());
    m_projectReady = 1;

    CMainFrame* frame = main_frame(m_pMainWnd);
    if (!frame)
        return;
    frame->SetCmdMenu();
    if (CTopoToolbar1* bar = frame->GetTopoToolbar1()) {
        if (bar->m_hWnd) {
            bar->PostMessage(WM_COMMAND, kTopoRefreshCode);
            bar->PostMessage(WM_COMMAND, kTopoRefreshLine);
        }
        bar->InitBar();
        if (bar->m_hWnd)
            bar->SendMessage(WM_COMMAND, kTopoRefreshPoint);
    }
    reset_map_view(frame);
}
