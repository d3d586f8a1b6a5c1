/*
 * Collects the settings of a project that does not exist yet and hands them over in two steps.
 * Init fills the engine's own copies from the application, the Run methods let pages edit those
 * copies, and ValidateName, SetProjectName and GetSummary serve the naming of the project. Apply
 * then passes units, file set and job information to the application and the open document.
 * ApplyCoordSys follows once the new project is open, because the job notes that Apply holds back
 * need that project's raw log. Each page is reloaded from the engine's values before it is shown
 * or applied, so the engine's copies are what counts and not the state of a page.
 */
#include "app/core/NewProjEngine.h"

#include <filesystem>
#include <system_error>

#include "app/coordsys/GeoSelectDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/FileTexts.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/PageProjJob.h"
#include "app/core/PageSettingsMisc.h"
#include "app/core/SurveyUtility.h"
#include "app/rawdata/ProjFilesDlg.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/StatusRecords.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kDataFolderMissing = 21539;
constexpr UINT kNameEmpty = 21537;
constexpr UINT kNameCharacters = 21531;
constexpr UINT kNameExists = 15923;
constexpr UINT kNameNotInAnsi = 29460;

// Null when there is no application object or it is of another class; callers test for that.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// A name as a device's file system stores it: trailing blanks are dropped.
CString StoredName(CString name)
{
    name.TrimRight(L' ');
    return name;
}

// Whether the folder holds an entry of that name in any letter case or with
// trailing blanks: projects are copied to and from devices whose file system
// ignores both, where two such names would be one folder.
bool EntryExists(const CString& folder, const CString& name)
{
    namespace fs = std::filesystem;
    // With an error code, the existence test and the listing report failure without throwing. A
    // folder that cannot be listed counts as not holding the name.
    std::error_code ec;
    const fs::path dir(folder.ToUtf8());
    if (fs::exists(dir / name.ToUtf8(), ec))
        return true;
    // The exact test above misses variants on a file system that respects case. Here "Site 1"
    // meets an existing "SITE 1 " because both lose trailing blanks and are compared without case.
    const CString stored = StoredName(name);
    fs::directory_iterator it(dir, ec);
    if (ec)
        return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        if (StoredName(CString::FromUtf8(it->path().filename().string())).CompareNoCase(stored) == 0)
            return true;
    }
    return false;
}

// Control characters cannot stand in a file name on the device.
bool HasControlCharacter(const CString& name)
{
    // Everything below the blank is refused, and so is 0x7F, the delete character, which lies
    // above the printable ASCII range.
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] < L' ' || name[i] == 0x7F)
            return true;
    return false;
}

}  // namespace

CNewProjEngine::CNewProjEngine()
    : m_pUnits(std::make_unique<CSurveyUtility>()),
      m_pCoordSysList(std::make_unique<std::vector<CString>>()),
      m_pJobInfo(std::make_unique<TscStat>()),
      m_pProjectFiles(std::make_unique<CProjectFiles>()),
      m_pUnitsPage(std::make_unique<CPageSettingsMisc>(nullptr)),
      m_pCoordSysPage(std::make_unique<CGeoSelectDlg>(nullptr)),
      m_pJobPage(std::make_unique<CPageProjJob>(nullptr)),
      m_pFilesPage(std::make_unique<CProjFilesDlg>())
{
}

// Defined here because the unique_ptr members need the complete types to delete them, and the
// header only declares those types.
CNewProjEngine::~CNewProjEngine() = default;

// Copies into the existing objects and leaves the pointers alone, so pages and callers holding
// GetUnits() or GetProjectFiles() keep valid addresses. The pending job notes and their raw file
// name are not copied either.
CNewProjEngine& CNewProjEngine::operator=(const CNewProjEngine& other)
{
    if (this == &other)
        return *this;
    *m_pUnits = *other.m_pUnits;
    *m_pJobInfo = *other.m_pJobInfo;
    m_pCoordSysList->clear();
    for (const CString& key : *other.m_pCoordSysList)
        m_pCoordSysList->push_back(key);
    m_coordSysKey = other.m_coordSysKey;
    m_geoid = other.m_geoid;
    *m_pProjectFiles = *other.m_pProjectFiles;
    m_dataFolder = other.m_dataFolder;
    return *this;
}

// Both refusals come before any member is changed, so a failed call leaves the earlier state
// intact. Null units give 0 with an empty error text.
int CNewProjEngine::Init(const CString& dataFolder, CSurveyUtility* units, const TscStat* status, CString& error)
{
    error.Empty();
    if (!units)
        return 0;
    if (!units->FindFolder(dataFolder)) {
        error.Format(L"%s %s.", static_cast<const wchar_t*>(CLoadStr(kDataFolderMissing)),
                     static_cast<const wchar_t*>(dataFolder));
        return 0;
    }
    *m_pUnits = *units;

    // Emptied first, so that without an application object or list nothing of an earlier project
    // remains.
    m_pCoordSysList->clear();
    m_coordSysKey.Empty();
    m_geoid.Empty();
    if (CKestrovaApp* app = App()) {
        if (const std::vector<CString>* list = app->GetCoordSysList())
            *m_pCoordSysList = *list;
        m_coordSysKey = app->GetDefaultCoordSysName();
        m_geoid = app->GetDatumVert();
    }

    if (status)
        *m_pJobInfo = *status;
    else
        m_pJobInfo->InitStatus();

    m_pProjectFiles->Reset();
    m_pProjectFiles->SetRawFileMode(3);
    // SetProjectName joins folder and name directly, so the separator is added once here: "/data"
    // becomes "/data/", and the name "Site" then gives "/data/Site". An empty folder stays empty,
    // which ValidateName later refuses.
    m_dataFolder = dataFolder;
    if (!m_dataFolder.IsEmpty() && !IsSeparator(m_dataFolder[m_dataFolder.GetLength() - 1]))
        m_dataFolder += L'/';
    // Notes left from an earlier Apply belong to another project and must not reach this one.
    m_pendingJobNotes.clear();
    m_pendingRawFile.Empty();

    m_pUnitsPage->Init(1, 1, m_pUnits.get());
    m_pCoordSysPage->Init(1, CString(), m_pCoordSysList.get(), m_coordSysKey, m_geoid);
    m_pJobPage->LoadFrom(m_pJobInfo.get());
    m_pFilesPage->LoadFromProjectFiles(m_pProjectFiles.get(), 1);
    return 1;
}

void CNewProjEngine::SetProjectName(const CString& name)
{
    // An empty name must not be joined, or the data folder itself would become the project folder.
    if (name.IsEmpty())
        m_pProjectFiles->SetProjectPath(CString());
    else
        m_pProjectFiles->SetProjectPath(m_dataFolder + name);
}

CString& CNewProjEngine::GetProjectName(CString& out) const
{
    // The name is not stored separately; it is read back from the file set, so it follows whatever
    // path was set there.
    out = m_pProjectFiles->GetFolder(0);
    return out;
}

// The name is tested as given and is not trimmed for the caller. Tests on the text come first, and
// the disk is read only for a name that passed them.
int CNewProjEngine::ValidateName(const CString& name, CString* error) const
{
    if (error)
        error->Empty();
    // Blanks alone would make a folder without a visible name.
    if (StoredName(name).IsEmpty()) {
        if (error)
            *error = CLoadStr(kNameEmpty);
        return 0;
    }
    // This set and InvalidNameCharacters() hold the same characters in a different order and must
    // be changed together. Control characters get the same message but do not appear in its list.
    if (name.FindOneOf(L",.*?\\/:;\"'<>|") >= 0 || HasControlCharacter(name)) {
        if (error) {
            *error = CLoadStr(kNameCharacters);
            for (const wchar_t* c = InvalidNameCharacters(); *c; ++c) {
                *error += *c;
                *error += L' ';
            }
        }
        return 0;
    }
    // The raw log names its project in its job record and the exports in
    // their headers, all in Windows-1252: a name they cannot hold would be
    // written with '?' for its characters.
    if (const CString refused = kv::filetext::NotInAnsi(name); !refused.IsEmpty()) {
        if (error)
            error->Format(CLoadStr(kNameNotInAnsi), kv::filetext::ListCharacters(refused).GetString());
        return 0;
    }
    // Refused with the error text left empty, so a caller must not take an empty text for success.
    if (m_dataFolder.IsEmpty())
        return 0;
    // Any entry counts, a plain file as well as a folder, since either would collide with the new
    // folder.
    if (EntryExists(m_dataFolder, name)) {
        if (error)
            error->Format(CLoadStr(kNameExists), static_cast<const wchar_t*>(name));
        return 0;
    }
    return 1;
}

// Units, scale, direction, coordinate system and geoid are written every time. The file lines
// below appear only where they tell something beyond the defaults.
CString& CNewProjEngine::GetSummary(CString& out) const
{
    out.Empty();
    CString line;
    switch (m_pUnits->GetLengthUnit(0)) {
    case 2:
    case 3:
        out += CLoadStr(15925);
        break;
    case 4:
    case 5:
        out += CLoadStr(15926);
        break;
    default:
        out += CLoadStr(15924);
        break;
    }
    line.Format(CLoadStr(15927), m_pUnits->GetScaleFactor(0));
    out += line;
    switch (m_pUnits->GetDirection(0)) {
    case 1:
        out += CLoadStr(15929);
        break;
    case 2:
        out += CLoadStr(15930);
        break;
    default:
        out += CLoadStr(15928);
        break;
    }
    line.Format(CLoadStr(15959), static_cast<const wchar_t*>(m_coordSysKey));
    out += line;
    line.Format(CLoadStr(15960), static_cast<const wchar_t*>(m_geoid));
    out += line;

    const CProjectFiles& files = *m_pProjectFiles;
    CString project;
    GetProjectName(project);
    if (files.HasRawFile()) {
        const CString raw = files.GetRawFile(0);
        CString bare = raw;
        // Lower case first, so that ".RAW" is matched by the replacements below. With project
        // "Site1" the file "SITE1.RAW" becomes "site1", equals the name without regard to case,
        // and gets no line.
        bare.MakeLower();
        bare.Replace(L".raw", L"");
        bare.Replace(L".rae", L"");
        if (bare.CompareNoCase(project) != 0) {
            line.Format(CLoadStr(15963), static_cast<const wchar_t*>(raw));
            out += line;
        }
    }
    if (files.CopyRawFileExists()) {
        line.Format(L"Copy Raw File: %s\r\n", static_cast<const wchar_t*>(files.GetCopyRawFile(0)));
        out += line;
    }
    {
        // The default name of a file set without its own is the project's;
        // before a name is typed there is no file to speak of.
        const CString automap = files.GetAutomapFile(0);
        // For project "Site1" the name "Site1_automap.csv" is the default and is left out; any
        // other name is shown.
        if (!automap.IsEmpty() && automap.CompareNoCase(project + L"_automap.csv") != 0) {
            line.Format(CLoadStr(15961), static_cast<const wchar_t*>(automap));
            out += line;
        }
    }
    if (files.GetCopyAutomapTemplate() == 1) {
        line.Format(L"AutoMap Template: %s\r\n", static_cast<const wchar_t*>(files.GetAutomapTemplate(0)));
        out += line;
    }
    if (!files.GetFeatureFile(1).IsEmpty()) {
        line.Format(CLoadStr(15962), static_cast<const wchar_t*>(files.GetFeatureFile(0)));
        out += line;
    }
    return out;
}

// Loading the page from the engine before each run discards edits from a run that was not
// confirmed. The other Run methods do the same.
void CNewProjEngine::RunUnitsPage()
{
    m_pUnitsPage->Init(1, 0, m_pUnits.get());
    if (m_pUnitsPage->DoModal() == IDOK)
        m_pUnitsPage->ApplyTo(m_pUnits.get());
}

void CNewProjEngine::RunCoordSysPage()
{
    m_pCoordSysPage->Init(1, CString(), m_pCoordSysList.get(), m_coordSysKey, m_geoid);
    // The page gets the engine's units, which may already differ from those of the application.
    m_pCoordSysPage->SetProjectUnits(m_pUnits.get());
    if (m_pCoordSysPage->DoModal() == IDOK)
        m_pCoordSysPage->GetSelection(m_pCoordSysList.get(), &m_coordSysKey, &m_geoid);
}

void CNewProjEngine::RunFilesPage()
{
    m_pFilesPage->LoadFromProjectFiles(m_pProjectFiles.get(), 1);
    if (m_pFilesPage->DoModal() == IDOK)
        m_pFilesPage->SaveToProjectFiles(m_pProjectFiles.get());
}

void CNewProjEngine::RunJobPage()
{
    m_pJobPage->LoadFrom(m_pJobInfo.get());
    if (m_pJobPage->DoModal() == IDOK)
        m_pJobPage->SaveTo(m_pJobInfo.get());
}

int CNewProjEngine::RefreshFilesPage()
{
    if (!m_pFilesPage)
        return 0;
    m_pFilesPage->LoadFromProjectFiles(m_pProjectFiles.get(), 1);
    return 1;
}

// Without a document it returns before anything is handed over. The settings are saved last, so
// that the units, files and job information are in place before the document writes them.
int CNewProjEngine::Apply()
{
    if (!m_pUnitsPage || !m_pUnits || !m_pJobPage || !m_pFilesPage)
        return 0;
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    if (!doc)
        return 0;
    m_pUnitsPage->Init(1, 0, m_pUnits.get());
    m_pUnitsPage->Apply();
    RefreshFilesPage();
    doc->SetProjectFiles(m_pProjectFiles.get());

    // The notes describe the new project; its raw-data log is bound only
    // when the project opens, so they wait for it (ApplyCoordSys).
    TscStat* status = app->GetState();
    m_pJobPage->LoadFrom(m_pJobInfo.get());
    // The notes are taken while the status record still holds its former values; SaveTo below
    // overwrites them.
    m_pendingJobNotes = m_pJobPage->GetJobNotes(status);
    // Kept so that ApplyCoordSys can tell whether the log then open is the one these notes belong
    // to.
    m_pendingRawFile = m_pProjectFiles->GetRawFile(1);
    m_pJobPage->SaveTo(status);

    // When saving fails the result is 0, but the values already handed over and the pending notes
    // remain.
    return doc->SaveProjectSettings() ? 1 : 0;
}

void CNewProjEngine::ApplyCoordSys()
{
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    if (raw && !m_pendingJobNotes.empty()) {
        // Only into the log of the project these notes were made for.
        if (!m_pendingRawFile.IsEmpty() && raw->GetFileName().CompareNoCase(m_pendingRawFile) == 0)
            for (const CString& note : m_pendingJobNotes)
                raw->WriteNote(note);
    }
    // Cleared whether or not they were written, so a second call cannot repeat them and a later
    // project cannot receive them.
    m_pendingJobNotes.clear();
    m_pendingRawFile.Empty();

    if (!m_pCoordSysPage)
        return;
    // The page applies the selection without being shown; loading it first makes it use the
    // engine's key and geoid.
    m_pCoordSysPage->Init(1, CString(), m_pCoordSysList.get(), m_coordSysKey, m_geoid);
    m_pCoordSysPage->ApplySelection();
}
