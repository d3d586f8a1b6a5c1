// Everything a project about to be created will get (name and folder, units,
// coordinate system, job information, project files), the pages that edit
// it, and the step that hands it to the application once the folder exists.
#pragma once

#include <memory>
#include <vector>

#include "core/CString.h"

class CGeoSelectDlg;
class CPageProjJob;
class CPageSettingsMisc;
class CProjFilesDlg;
class CProjectFiles;
class CSurveyUtility;
class TscStat;

class CNewProjEngine {
public:
    CNewProjEngine();
    virtual ~CNewProjEngine();
    CNewProjEngine(const CNewProjEngine&) = delete;
    // Copies the values (units, job information, coordinate-system list, key
    // and geoid, file set, data folder), never the pages.
    CNewProjEngine& operator=(const CNewProjEngine& other);

    // Prepares a new project in dataFolder from the application's units and
    // status record (the job texts of the project open before are offered
    // again). 1 ready; 0 without units or when the data folder does not
    // exist, then with the reason in error.
    int Init(const CString& dataFolder, CSurveyUtility* units, const TscStat* status, CString& error);

    // The project folder becomes the data folder and name; an empty name
    // empties it.
    void SetProjectName(const CString& name);
    CString& GetProjectName(CString& out) const;
    // 1 when name can be a new project of the data folder; otherwise 0 with
    // the reason in error (when given; no reason without a data folder).
    int ValidateName(const CString& name, CString* error) const;
    // What the project will get, one line each.
    CString& GetSummary(CString& out) const;

    // Each runs its page modally on the engine's own values; OK keeps the
    // page's values, anything else drops them.
    void RunUnitsPage();
    void RunCoordSysPage();
    void RunFilesPage();
    void RunJobPage();
    // The project files page from the file set; 0 without the page.
    int RefreshFilesPage();

    // Once the project folder exists: units, file set and job information to
    // the application and the open document, and the project settings file
    // written. 1 applied.
    int Apply();
    // Once the new project is open: the job notes Apply kept go to its
    // raw-data log, and the coordinate system becomes the application's.
    void ApplyCoordSys();

    CSurveyUtility* GetUnits() const { return m_pUnits.get(); }
    CProjectFiles* GetProjectFiles() const { return m_pProjectFiles.get(); }
    TscStat* GetJobInfo() const { return m_pJobInfo.get(); }
    std::vector<CString>* GetCoordSysList() const { return m_pCoordSysList.get(); }
    const CString& GetCoordSysKey() const { return m_coordSysKey; }
    const CString& GetGeoid() const { return m_geoid; }
    void SetCoordSys(const CString& key, const CString& geoid)
    {
        m_coordSysKey = key;
        m_geoid = geoid;
    }
    // Ends with the path separator.
    const CString& GetDataFolder() const { return m_dataFolder; }
    // The notes Apply kept for the new project's raw-data log.
    const std::vector<CString>& GetPendingJobNotes() const { return m_pendingJobNotes; }

    CPageSettingsMisc* GetUnitsPage() const { return m_pUnitsPage.get(); }
    CGeoSelectDlg* GetCoordSysPage() const { return m_pCoordSysPage.get(); }
    CPageProjJob* GetJobPage() const { return m_pJobPage.get(); }
    CProjFilesDlg* GetFilesPage() const { return m_pFilesPage.get(); }

    // The characters a project name may not hold, in the order the refusal
    // lists them.
    static const wchar_t* InvalidNameCharacters() { return L"?',*/|\\.:;\"<>"; }

private:
    std::unique_ptr<CSurveyUtility> m_pUnits;
    std::unique_ptr<std::vector<CString>> m_pCoordSysList;
    CString m_coordSysKey;
    CString m_geoid;
    std::unique_ptr<TscStat> m_pJobInfo;
    std::unique_ptr<CProjectFiles> m_pProjectFiles;
    CString m_dataFolder;
    std::unique_ptr<CPageSettingsMisc> m_pUnitsPage;
    std::unique_ptr<CGeoSelectDlg> m_pCoordSysPage;
    std::unique_ptr<CPageProjJob> m_pJobPage;
    std::unique_ptr<CProjFilesDlg> m_pFilesPage;
    // Written once the new project's own raw-data log is bound, never into
    // the log of the project that was open before.
    std::vector<CString> m_pendingJobNotes;
    CString m_pendingRawFile;
};
