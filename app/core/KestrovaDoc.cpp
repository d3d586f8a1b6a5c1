#include "app/core/KestrovaDoc.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/coordsys/GeoCoordSys.h"
#include "app/core/KestrovaApp.h"
#include "app/core/NewProjEngine.h"
#include "app/core/ProjectLock.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/BackGndMgrDlg.h"
#include "app/mapview/NDCView.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/points/EdFcfDoc.h"
#include "app/points/FeatureDB.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/roads/RoadHolder.h"
#include "app/roads/SurfaceMgrDlg.h"
#include "app/setup/ScanParameters.h"
#include "app/setup/SetupManager.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/StatusRecords.h"
#include "core/files.h"
#include "framework/CWinApp.h"
#include "framework/input.h"
#include "kits/CProgressWnd.h"
#include "model/Project.h"
#include "nvdatabase/nvdatabase.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNCREATE(CKestrovaDoc, CDocument)

BEGIN_MESSAGE_MAP(CKestrovaDoc, CDocument)
END_MESSAGE_MAP()

namespace {

// The automap list of a new project starts with its column names.
constexpr char kAutomapHeader[] =
    "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,MOVE ELEV,MOVE NODE,"
    "CONNECT,LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,LEGAL DESC\n";

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

constexpr UINT IDS_RAW_TITLE = 22119;
constexpr UINT IDS_MISSING_POINTS = 37148, IDS_MISSING_POINT = 37669;
constexpr UINT IDS_POINTS_RESTORED = 37149, IDS_POINT_RESTORED = 37652;
constexpr UINT IDS_POINTS_NOT_RESTORED = 37150, IDS_POINT_NOT_RESTORED = 37659;
constexpr UINT IDS_TABLE_TITLE = 27589;
constexpr UINT IDS_PROJECT_HELD = 37623;
constexpr UINT IDS_PROJECT_LEFT_ELSEWHERE = 37624;
constexpr UINT IDS_RECORDS_LOST = 37626, IDS_RECORD_LOST = 37667;
constexpr UINT IDS_LOCK_TITLE = 37627;
constexpr UINT IDS_REBUILD_PENDING = 37625;
constexpr UINT IDS_LOCK_UNWRITABLE = 30202;
constexpr UINT IDS_PROJECT_READ_ONLY = 30203;
constexpr UINT IDS_POINTS_RECOVERED = 30200, IDS_POINT_RECOVERED = 30201;
constexpr UINT IDS_DELETES_COMPLETED = 31151, IDS_DELETE_COMPLETED = 31152;
constexpr UINT IDS_STRAY_REMOVED = 31153, IDS_STRAY_REMOVED_MANY = 31154;
constexpr UINT IDS_NAMES_CHANGED = 30204;
constexpr UINT IDS_NEW_PROJECT_NOT_MADE = 30412;

// The log holds stored points the table lacks when the program died before
// it wrote them (a bulk run holds its table records until its end): they
// are offered back, counted, so that a project never opens short without a
// word. Declined, the raw editor's re-processing stays offered.
void OfferMissingPoints(CTDSRaw* raw)
{
    const int missing = raw ? raw->GetMissingPointCount() : 0;
    if (missing == 0)
        return;
    CString question;
    question.Format(CLoadStr::ForCount(IDS_MISSING_POINTS, IDS_MISSING_POINT, missing), missing);
    {
        CPrompt prompt(CLoadStr(IDS_RAW_TITLE), 4);
        if (prompt.AskYesNo(question, 1) != 1)
            return;
    }
    const int restored = raw->RestoreMissingPoints();
    CString text;
    text.Format(CLoadStr::ForCount(IDS_POINTS_RESTORED, IDS_POINT_RESTORED, restored), restored);
    if (raw->GetMissingPointCount() > 0) {
        CString left;
        left.Format(CLoadStr::ForCount(IDS_POINTS_NOT_RESTORED, IDS_POINT_NOT_RESTORED, raw->GetMissingPointCount()),
                    raw->GetMissingPointCount());
        text += L"\r\n" + left;
    }
    // A name the table could not take as the log gives it is said, with
    // the name it was stored under or why it was not stored.
    if (!raw->GetNameChanges().IsEmpty())
        text += L"\r\n" + raw->GetNameChanges();
    CPrompt prompt(CLoadStr(IDS_RAW_TITLE), 4);
    prompt.ShowMessage(text);
}

// The table and the log disagree after a program that stopped in the
// middle of its work: the log is completed from the table where the table
// holds points no record stores (a part of the program that stores points
// without a record of them), and the table from the log where the log's
// last record of a name deletes it (a delete cut short: its records reach
// the log first). A point the surveyor deleted is never stored again; the
// surveyor is told what was done.
void RecoverUnloggedPoints(CTDSRaw* raw)
{
    if (!raw || (raw->GetUnloggedPointCount() == 0 && raw->GetUndeletedPointCount() == 0))
        return;
    const int deleted = raw->CompleteLoggedDeletes();
    const int written = raw->GetUnloggedPointCount() > 0 ? raw->RecordUnloggedPoints() : 0;
    CString text;
    if (deleted > 0)
        text.Format(CLoadStr::ForCount(IDS_DELETES_COMPLETED, IDS_DELETE_COMPLETED, deleted), deleted);
    if (written > 0) {
        CString recovered;
        recovered.Format(CLoadStr::ForCount(IDS_POINTS_RECOVERED, IDS_POINT_RECOVERED, written), written,
                         static_cast<const wchar_t*>(raw->GetFileName()), CTDSRaw::kRecoveredNote);
        text += (text.IsEmpty() ? CString() : CString(L"\r\n")) + recovered;
    }
    if (text.IsEmpty())
        return;
    CPrompt prompt(CLoadStr(IDS_RAW_TITLE), 4);
    prompt.ShowMessage(text);
}

// The log changed and the table did not follow it whole: the raw-data
// editor saved it, or a re-processing was under way, when the program
// stopped. Accepted, every point is stored again from the log, as the
// editor's re-processing does; declined, the question comes again at the
// next open.
void OfferRebuild(CTDSRaw* raw)
{
    if (!raw || !raw->IsStorePending())
        return;
    CString question;
    question.Format(CLoadStr(IDS_REBUILD_PENDING), static_cast<const wchar_t*>(raw->GetFileName()));
    CPrompt prompt(CLoadStr(IDS_RAW_TITLE), 4);
    if (prompt.AskYesNo(question, 1) == 1)
        raw->ProcessFile(CTDSRaw::kStoreOverwrite, CString(), 1);
}

CMainFrame* Frame()
{
    CKestrovaApp* app = App();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

// The folder without its closing separator.
CString Unslashed(CString folder)
{
    if (!folder.IsEmpty() && CProjectFiles::IsSeparator(folder[folder.GetLength() - 1]))
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

// Drawing of the main window off for a step, back on when it ends whatever
// way it ends.
class FrameRedrawOff {
public:
    FrameRedrawOff() : m_frame(Frame())
    {
        if (m_frame && m_frame->m_hWnd)
            m_frame->SetRedraw(FALSE);
    }
    ~FrameRedrawOff()
    {
        if (m_frame && m_frame->m_hWnd)
            m_frame->SetRedraw(TRUE);
    }
    FrameRedrawOff(const FrameRedrawOff&) = delete;
    FrameRedrawOff& operator=(const FrameRedrawOff&) = delete;

private:
    CMainFrame* m_frame;
};

void InvalidateFrame(bool update = false)
{
    if (CMainFrame* frame = Frame(); frame && frame->m_hWnd) {
        frame->Invalidate();
        if (update)
            frame->UpdateWindow();
    }
}

}  // namespace

void CKestrovaDoc::Tell(const CString& title, const CString& text)
{
    CPrompt prompt(title, 4);
    prompt.ShowMessage(text);
}

CKestrovaDoc::CKestrovaDoc()
    : m_pProjectFiles(new CProjectFiles), m_pFeatureCodes(new CEdFcfDoc), m_pPoints(new CSvPnts)
{
}

CKestrovaDoc::~CKestrovaDoc()
{
    delete m_pProjectFiles;
    delete m_pFeatureCodes;
    delete m_pPoints;
    // Normally gone with DeleteContents already.
    delete m_pFeatureDB;
    delete m_pScanParameters;
}

BOOL CKestrovaDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

BOOL CKestrovaDoc::OnSaveDocument(LPCTSTR) { return TRUE; }

void CKestrovaDoc::OnCloseDocument()
{
    // The project's last writes are made while the main window still
    // stands, so that one the disk refuses is told.
    WriteProjectData(1);
    if (!m_pProjectFiles->GetFolder(1).IsEmpty())
        SaveProjectSettings();
    // The main window closed from the desktop ends the program as Exit
    // does: what the surveyor set since the settings were last written is
    // kept for the next start.
    if (CKestrovaApp* app = App())
        app->SaveSettings();
    CDocument::OnCloseDocument();
}

int CKestrovaDoc::WriteProjectData(int tell)
{
    CKestrovaApp* app = App();
    int ok = 1;
    // The log first: a record it gathered or held back is on the storage
    // before any table record of its point.
    if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr; raw && !raw->Commit()) {
        ok = 0;
        // Nothing comes after this to write them: they are lost, and said so.
        if (const int lost = raw->DropHeldBack(); lost > 0) {
            CString text;
            text.Format(CLoadStr::ForCount(IDS_RECORDS_LOST, IDS_RECORD_LOST, lost), lost,
                        static_cast<const wchar_t*>(raw->GetFileName()));
            TellSurveyor(CLoadStr(IDS_RAW_TITLE), text);
        }
    }
    if (CgPointsKV* points = m_pPoints->GetPoints()) {
        if (tell) {
            ok = points->WriteAllOrTell() && ok;
        } else if (!points->WriteAll()) {
            ok = 0;
            TellSurveyor(CLoadStr(IDS_TABLE_TITLE), points->WriteFailureText());
        }
    }
    // Figure records are written as they are made; their count follows.
    m_figures.SetAutoFlush(1);
    if (app && !app->ProjectFolderHolds())
        ok = 0;
    return ok;
}

void CKestrovaDoc::ReleaseProjectLock() { m_lock.reset(); }

void CKestrovaDoc::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    CKestrovaApp* app = App();
    if (Code4* code = app ? app->GetCodebase() : nullptr)
        code->readOnly = readOnly ? 1 : 0;
}

int CKestrovaDoc::LockProject(const CString& folder, std::unique_ptr<CProjectLock>& lock)
{
    lock.reset();
    CString wanted = folder;
    while (wanted.GetLength() > 1 && wanted.Right(1) == L"/")
        wanted = wanted.Left(wanted.GetLength() - 1);
    if (m_lock && m_lock->GetFolder() == wanted)
        return 2;
    auto taken = std::make_unique<CProjectLock>(wanted);
    CProjectLock::Result result = taken->Acquire(false);
    const CProjectLock::Holder& holder = taken->GetHolder();
    const CString name = CProjectFiles::ExtractFileName(wanted);
    if (result == CProjectLock::LeftElsewhere) {
        CString question;
        question.Format(CLoadStr(IDS_PROJECT_LEFT_ELSEWHERE), name.GetString(), holder.host.GetString(),
                        static_cast<int>(holder.pid));
        CPrompt prompt(CLoadStr(IDS_LOCK_TITLE), 4);
        if (prompt.AskYesNo(question, 0) != 1)
            return 0;
        result = taken->Acquire(true);
    }
    if (result == CProjectLock::Held) {
        CString text;
        text.Format(CLoadStr(IDS_PROJECT_HELD), name.GetString(), holder.host.GetString(),
                    static_cast<int>(holder.pid), holder.user.GetString());
        Tell(CLoadStr(IDS_LOCK_TITLE), text);
        return 0;
    }
    const CString reason = CString::FromUtf8(std::strerror(taken->GetError()));
    if (result == CProjectLock::Unwritable) {
        // Opened without its lock, a second program could open it too and
        // their stores overwrite each other's records.
        CString text;
        text.Format(CLoadStr(IDS_LOCK_UNWRITABLE), name.GetString(), taken->GetPath().GetString(),
                    reason.GetString());
        Tell(CLoadStr(IDS_LOCK_TITLE), text);
        return 0;
    }
    if (result == CProjectLock::Unavailable) {
        CString text;
        text.Format(CLoadStr(IDS_PROJECT_READ_ONLY), name.GetString(), reason.GetString());
        Tell(CLoadStr(IDS_LOCK_TITLE), text);
        return 3;
    }
    lock = std::move(taken);
    return 1;
}

CString& CKestrovaDoc::GetProjectFolder(CString& out) const { return out = m_pProjectFiles->GetFolder(1); }

CString& CKestrovaDoc::GetProjectName(CString& out) const { return out = m_pProjectFiles->GetFolder(0); }

void CKestrovaDoc::SetProjectFiles(const CProjectFiles* files)
{
    if (files)
        *m_pProjectFiles = *files;
}

CScanParameters* CKestrovaDoc::GetScanParameters()
{
    if (!m_pScanParameters)
        m_pScanParameters = new CScanParameters;
    return m_pScanParameters;
}

CView* CKestrovaDoc::GetFirstView() const
{
    POSITION pos = GetFirstViewPosition();
    return GetNextView(pos);
}

BOOL CKestrovaDoc::OnOpenDocument(LPCTSTR path)
{
    if (!path || !*path)
        return FALSE;
    // Before anything of it is read: another program that holds it would
    // have its table records overwritten by this one's.
    std::unique_ptr<CProjectLock> lock;
    const int locked = LockProject(path, lock);
    if (!locked)
        return FALSE;
    // The project open until now closes through the one closing path, as a
    // new document closes it; the same project opened again keeps its lock
    // across.
    if (locked == 2)
        lock = std::move(m_lock);
    if (!m_pProjectFiles->GetFolder(1).IsEmpty())
        DeleteContents();
    // Its folder takes no writing: its tables are opened to be read, so that
    // it opens at all, and nothing is stored in it.
    SetReadOnly(locked == 3);
    m_pProjectFiles->SetProjectPath(path);
    if (!LoadProjectSettings(0))
        return FALSE;
    m_rememberedRawFile = m_pProjectFiles->GetRawFile(1);
    if (!CheckProjectFiles())
        return FALSE;
    // The project closed lets its lock go; one that takes none (a read-only
    // card) holds none.
    m_lock = std::move(lock);
    if (!OpenProject())
        return FALSE;
    SaveProjectSettings();
    return TRUE;
}

int CKestrovaDoc::CreateProject(CNewProjEngine* engine)
{
    if (!engine)
        return 0;
    CKestrovaApp* app = App();
    if (TscStat* state = app ? app->GetState() : nullptr)
        state->InitStatus();

    CString message;
    const CString folder = Unslashed(engine->GetProjectFiles()->GetFolder(1));
    // A folder this creation makes is its own: a creation that fails takes
    // it away again with whatever it had written, so that no half-made
    // project is left (on a card that could not take its table, say).
    const bool madeHere = !folder.IsEmpty() && !kv::path_exists(folder);
    if (!engine->GetProjectFiles()->EnsureFolder(&message)) {
        Tell(CLoadStr(22109), message);
        return 0;
    }
    std::unique_ptr<CProjectLock> lock;
    const int locked = LockProject(engine->GetProjectFiles()->GetFolder(1), lock);
    int created = 0;
    if (locked && locked != 3) {
        if (locked != 2)
            m_lock = std::move(lock);
        if (engine->Apply()) {
            m_rememberedRawFile = m_pProjectFiles->GetRawFile(1);
            // Made whole or not at all: its figure table (told why when it
            // could not be made) and its log's first records with it.
            created = OpenProject() && m_figures.IsTableOpen() && WriteFirstRecords(engine);
        }
    }
    if (!created && madeHere)
        AbandonNewFolder(folder);
    return created;
}

int CKestrovaDoc::WriteFirstRecords(CNewProjEngine* engine)
{
    CKestrovaApp* app = App();
    if (!app)
        return 1;
    CTDSRaw* raw = app->GetRawFile();
    {
        CTDSRaw::UntoldFailures untold(raw);
        app->OnProjectOpened(engine);
    }
    // A project whose log cannot take the records that open it (a card with
    // room for the table but not the log) is not made: what it would store
    // could reach neither file.
    if (!raw || raw->GetHeldBackCount() == 0)
        return 1;
    const CString why = raw->WriteFailureText();
    raw->DropHeldBack();
    CString text;
    text.Format(CLoadStr(IDS_NEW_PROJECT_NOT_MADE), static_cast<const wchar_t*>(why));
    Tell(CLoadStr(22109), text);
    return 0;
}

void CKestrovaDoc::AbandonNewFolder(const CString& folder)
{
    // Nothing of it stays open: the lock, the table, the log and the list.
    DeleteContents();
    m_pPoints->ReleasePoints();
    if (CKestrovaApp* app = App())
        if (CTDSRaw* raw = app->GetRawFile(); raw && raw->GetFileName().Find(folder + L"/") == 0)
            raw->Init();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(folder.ToUtf8()), ec);
}

int CKestrovaDoc::CheckProjectFiles()
{
    CProjFilesDlg dlg;
    dlg.LoadFromProjectFiles(m_pProjectFiles, 0);
    if (dlg.DoModal() != IDOK)
        return 0;
    dlg.SaveToProjectFiles(m_pProjectFiles);
    if (CKestrovaApp* app = App())
        app->SaveSettings();
    return 1;
}

int CKestrovaDoc::PrepareAutomapFile()
{
    const CString automap = m_pProjectFiles->GetAutomapFile(1);
    bool copied = false;
    if (m_pProjectFiles->GetCopyAutomapTemplate() == 1) {
        const CString source = m_pProjectFiles->GetAutomapTemplate(1);
        copied = !source.IsEmpty() && ::CopyFile(source, automap, FALSE);
    }
    if (!copied && !CProjectFiles::FileExists(automap)) {
        FILE* out = std::fopen(kv::resolve_path(automap).c_str(), "wb");
        if (!out)
            return 0;
        const bool ok = std::fputs(kAutomapHeader, out) >= 0;
        return std::fclose(out) == 0 && ok ? 1 : 0;
    }
    return 1;
}

void CKestrovaDoc::OpenFeatureTables()
{
    CKestrovaApp* app = App();
    if (app)
        app->SetFeatureTablesLoaded(0);
    const CString list = m_pProjectFiles->GetFeatureFile(1);
    if (!list.IsEmpty() && !CProjectFiles::FileExists(list))
        m_pProjectFiles->SetFeatureFile(CString());
    if (m_pProjectFiles->GetFeatureFile(1).IsEmpty())
        return;
    delete m_pFeatureDB;
    m_pFeatureDB = new CFeatureDB;
    if (m_pFeatureDB->LoadDefinitions(m_pProjectFiles->GetFeatureFile(1))) {
        if (app)
            app->SetFeatureTablesLoaded(1);
        m_pFeatureDB->ReportSkippedLines();
    } else {
        delete m_pFeatureDB;
        m_pFeatureDB = nullptr;
    }
}

int CKestrovaDoc::OpenProject()
{
    CKestrovaApp* app = App();
    FrameRedrawOff redrawOff;
    CSuspendRedraw suspend;
    // The folder every write of the project is checked against from now on.
    m_pProjectFiles->TakeFolderIdentity();

    // The points' window is up before anything else of the open: opening a
    // large table builds its index for a while, and the screen would stand
    // still meanwhile.
    const std::unique_ptr<CProgressWnd> loading =
        CgPointsKV::ShowLoadProgress(m_pProjectFiles->MakeProjectFilePath(L".dbf"));
    // The screen takes what was painted when the queue is looked at, at most
    // once every kInputPollMs: looked at until one such look has passed,
    // the window and its Cancel are on the screen before the table's keys
    // are read, however soon after the last look it was made.
    {
        const auto shown = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kv::ui::kInputPollMs);
        do {
            loading->PeekAndPump(FALSE);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < shown);
    }

    LXDocKV& job = TheLXDoc();
    job.BuildScene(0);

    const CString name = m_pProjectFiles->GetFolder(0);
    auto* points = new CgPointsKV(&job);
    points->setName(name);
    points->CreateSegment(name);
    points->setLoadFlag(points->loadAny() | 0xF028);
    if (!points->isVisible())
        points->setVisible();
    points->SetFigures(&m_figures);
    job.SetActivePoints(points);
    m_pPoints->SetPoints(points);
    m_pPoints->ClearRecentNames();

    PrepareAutomapFile();
    if (app)
        app->SetDefaultAutomap(m_pProjectFiles->GetAutomapTemplate(0));
    if (app)
        app->SaveSettings();
    m_pFeatureCodes->Load(m_pProjectFiles->GetAutomapFile(1));

    OpenFeatureTables();

    if (!points->OpenDatabase(m_pProjectFiles->MakeProjectFilePath(L".dbf"), loading.get()))
        return 0;
    // The table's held records reach the file only after the log's records
    // of them are on the storage: a program killed right after the table's
    // write leaves the log holding every point of it.
    if (CCgPointDBKV* table = points->GetTable())
        table->GetData().writeBarrier([]() {
            CKestrovaApp* app = App();
            if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr)
                raw->Commit();
        });

    points->setLoadFlag(points->loadAny() | 0x400);
    job.SetCurrentPoints(points);
    if (!points->LoadAllPoints(loading.get()))
        return 0;
    // A table that deletes have grown is written again without them.
    if (!m_readOnly)
        points->CompactTableIfWorthIt();
    loading->Hide();
    InvalidateFrame();

    m_figures.setParent(&job.Figures());
    m_figures.setLoadFlag(m_figures.loadAny() | 0x20);
    m_figures.setNDCkey(points->getNDCkey());
    m_figures.Open(m_pPoints);
    InvalidateFrame(true);

    ProjectCollection& projects = job.project();
    if (projects.IsEmpty())
        projects.SetAt(name, new Project);
    {
        POSITION pos = projects.GetStartPosition();
        CString key;
        Project* first = nullptr;
        projects.GetNextAssoc(pos, key, first);
        if (first)
            first->setName(name);
    }

    // The next point identifier starts again at the lowest free number of
    // this project's table, not where the last project left it; its log
    // then moves it on past the last point it names.
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
        setup->ResetNextPointId();

    OpenRawData();
    InvalidateFrame();
    RemoveStrayTemporaries();

    CheckCoordinateSystem();

    if (CBackGndMgrDlg* backgrounds = app ? app->GetBackGndMgrDlg() : nullptr)
        backgrounds->RemoveAllLayers();
    LoadProjectSettings(1);
    InvalidateFrame();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->ResetTarget();
    return 1;
}

void CKestrovaDoc::OpenRawData()
{
    CKestrovaApp* app = App();
    CSuspendRedraw suspend(1);
    CProjectFiles& files = *m_pProjectFiles;
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;

    if (files.CopyRawFileExists()) {
        const CString source = files.GetCopyRawFile(1);
        const int cut = CProjectFiles::LastSeparator(source);
        const CString sourceFolder = cut >= 0 ? source.Left(cut) : CString();
        const CString projectFolder = Unslashed(files.GetFolder(1));
        if (sourceFolder != projectFolder) {
            const CString target = files.GetFolder(1) + source.Mid(cut + 1);
            // A log that could not be copied is not bound: the project would
            // go on with an empty log in place of the data asked for.
            if (::CopyFile(source, target, TRUE)) {
                files.SetRawFile(target);
            } else {
                CString text;
                text.Format(CLoadStr(16072), static_cast<int>(::GetLastError()), static_cast<const wchar_t*>(target));
                Tell(CLoadStr(22119), text);
            }
        }
    } else if (m_rememberedRawFile.CompareNoCase(files.GetRawFile(1)) != 0 &&
               CProjectFiles::FileExists(m_rememberedRawFile)) {
        if (!raw || !raw->OpenAndProcess(m_rememberedRawFile, 1)) {
            CString text;
            text.Format(L"%s%s.", static_cast<const wchar_t*>(CLoadStr(22120)),
                        static_cast<const wchar_t*>(m_rememberedRawFile));
            Tell(CLoadStr(22119), text);
            // The chosen log is not read, but it is still the project's log:
            // left unbound, what is measured next would be written nowhere.
            if (raw)
                raw->SetFileName(files.GetRawFile(1));
            if (CMainFrame* frame = Frame(); frame && frame->GetT2DialogBar())
                frame->GetT2DialogBar()->OnInstrumentChanged();
            return;
        }
    }

    int mode = 1;
    if (files.GetReprocessOnOpen() == 1)
        mode = files.GetReprocessOverwrite() == 1 ? 3 : 2;
    if (raw && raw->OpenAndProcess(files.GetRawFile(1), mode)) {
        OfferRebuild(raw);
        OfferMissingPoints(raw);
        if (!m_readOnly)
            RecoverUnloggedPoints(raw);
    }

    if (CMainFrame* frame = Frame(); frame && frame->GetT2DialogBar())
        frame->GetT2DialogBar()->OnInstrumentChanged();
}

void CKestrovaDoc::RemoveStrayTemporaries()
{
    if (m_readOnly)
        return;
    const std::vector<CString> removed = CProjectFiles::RemoveStrayTemporaries(m_pProjectFiles->GetFolder(1));
    if (removed.empty())
        return;
    // A long list is cut: the count is what matters on a card.
    constexpr size_t kNamed = 5;
    CString names;
    for (size_t i = 0; i < removed.size() && i < kNamed; ++i)
        names += (i ? CString(L", ") : CString()) + removed[i];
    CString text;
    if (removed.size() > kNamed)
        text.Format(CLoadStr(IDS_STRAY_REMOVED_MANY), static_cast<int>(removed.size()),
                    static_cast<const wchar_t*>(names));
    else
        text.Format(CLoadStr(IDS_STRAY_REMOVED), static_cast<const wchar_t*>(names));
    TellSurveyor(CLoadStr(IDS_RAW_TITLE), text);
}

void CKestrovaDoc::CheckCoordinateSystem()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    CString key;
    app->GetCoordSysName(key);
    if (key.IsEmpty())
        key = app->GetDefaultCoordSysName();
    std::vector<CString>* list = app->GetUserCoordSysList();
    if (!list)
        return;
    for (const CString& known : *list) {
        if (known.CompareNoCase(key) == 0)
            return;
    }
    CGeoCoordSys system;
    system.SetName(key);
    if (system.IsValid() == 1) {
        list->push_back(key);
        return;
    }
    CString text = CLoadStr(15404) + key + CLoadStr(15405) + CLoadStr(15403) + app->GetProgramPath() +
                   L"/mapping/BackupUserCoordSys.csmap?";
    CPrompt prompt(CLoadStr(15401), 4);
    if (prompt.AskYesNo(text, 1) == 1)
        app->ImportUserCoordSys();
}

void CKestrovaDoc::DeleteContents()
{
    CKestrovaApp* app = App();
    // Before anything of the project goes: whatever holds a part of it lets
    // go first, so that nothing points into it once it is freed.
    if (app)
        app->ForgetProject();
    if (app) {
        if (CBackGndMgrDlg* backgrounds = app->GetBackGndMgrDlg())
            backgrounds->RemoveAllLayers();
        if (CSurfaceMgrDlg* surfaces = app->GetSurfaceMgrDlg())
            surfaces->RemoveAllSets();
    }
    // The point table is closed while the project is still held: left open
    // past the lock, its close at the next open would write what it held
    // over whatever another program stored in the project meanwhile.
    m_pPoints->ReleasePoints();
    m_pProjectFiles->Reset();
    m_description.Empty();
    m_descriptionShown = false;
    m_lock.reset();
    SetReadOnly(false);
    if (app)
        app->ClearActiveSurface();
    // What a task of the closed project wrote over the map goes with it: the
    // heads-up message and the orientation label of the north arrow.
    if (NDCView* view = app ? app->GetNDCView() : nullptr) {
        const CString none;
        view->SetMapRotation(0.0, &none);
        view->SetHudMessage(none, 0);
    }
    delete m_pFeatureDB;
    m_pFeatureDB = nullptr;
    delete m_pScanParameters;
    m_pScanParameters = nullptr;
    // Road dialogs kept open (staking, settings, editors) let go of the job's
    // alignments before they are freed; one still on screen would otherwise
    // read a freed road on its next field change.
    RoadHolder::ForgetEverywhere(nullptr);
    TheLXDoc().ResetCollections();
    // The closed project's points are no group of the job any more: a
    // pointer kept past the point store would dangle until the next opening.
    TheLXDoc().SetActivePoints(nullptr);
    TheLXDoc().SetCurrentPoints(nullptr);
}
