// The open project: the document of the single-document template, empty
// until the start-up project manager opens or creates a project; it owns the
// project's file set, point store, figures, feature-code list, feature tables
// and scan parameters, and reads and writes the project settings file.
#pragma once

#include <memory>

#include "app/figures/Figures.h"
#include "core/CString.h"
#include "framework/CDocument.h"

class CEdFcfDoc;
class CFeatureDB;
class CNewProjEngine;
class CProjectFiles;
class CProjectLock;
class CScanParameters;
class CSvPnts;

class CKestrovaDoc : public CDocument {
    DECLARE_DYNCREATE(CKestrovaDoc)
public:
    CKestrovaDoc();
    ~CKestrovaDoc() override;
    CKestrovaDoc(const CKestrovaDoc&) = delete;
    CKestrovaDoc& operator=(const CKestrovaDoc&) = delete;

    BOOL IsModified() override { return m_bModified; }
    void SetModifiedFlag(BOOL bModified = TRUE) override { m_bModified = bModified; }
    // Empties the project; nothing in the project folder is written or deleted.
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    // path: the project folder. 1 when the project is open.
    BOOL OnOpenDocument(LPCTSTR path) override;
    // Every project file is written by its owner as it changes.
    BOOL OnSaveDocument(LPCTSTR path) override;
    void OnCloseDocument() override;

    // Creates the engine's project folder, lets the engine apply its settings
    // and opens the new project; 1 created and opened.
    int CreateProject(CNewProjEngine* engine);
    // layers 0: files, job texts and settings; 1: background layers and
    // surfaces. 1 read, 0 failed (the user was told).
    int LoadProjectSettings(int layers);
    // 1 written, 0 failed (the user was told).
    int SaveProjectSettings();
    // The project files dialog; 1 confirmed, 0 cancelled.
    int CheckProjectFiles();
    // Opens the project data; 0 when the point table cannot be opened.
    int OpenProject();
    // Binds the raw-data log and processes it.
    void OpenRawData();
    // The project's data as every end leaves it, whatever the end (Exit, the
    // window closed, the session ended under the program): the raw-data
    // log first (what a bulk run gathered and what it held back, on the
    // storage), then the point table and the figures, so that the table
    // never holds a point the log lacks, as a kill leaves them. Records
    // the log still cannot take are lost with the program and said so.
    // tell 0: no box (no one to see one); what failed goes to the standard
    // error. 1 when all of it is on the storage of the project's folder.
    int WriteProjectData(int tell);
    // Lets the project folder's lock go (its lock file removed).
    void ReleaseProjectLock();
    // The open project lies in a folder that takes no writing (a read-only
    // card): its tables were opened to be read.
    bool IsReadOnly() const { return m_readOnly; }

    // The project folder with a trailing '/', empty when none.
    CString& GetProjectFolder(CString& out) const;
    // The project folder's last component.
    CString& GetProjectName(CString& out) const;
    CProjectFiles* GetProjectFiles() const { return m_pProjectFiles; }
    // Copies every field of files; nothing for null.
    void SetProjectFiles(const CProjectFiles* files);
    CEdFcfDoc* GetFeatureCodeDoc() const { return m_pFeatureCodes; }
    // Created on the first call.
    CScanParameters* GetScanParameters();
    CView* GetFirstView() const;

    // The parts the application hands out while a project is open.
    CSvPnts* GetPointStore() const { return m_pPoints; }
    CFigures* GetFigures() { return &m_figures; }
    CFeatureDB* GetFeatureDB() const { return m_pFeatureDB; }

    // The description (feature code) in force in this project, kept with
    // its settings: read when the project opens and given to the
    // topographic bar (TakeDescription); from then on the bar's, whatever
    // changed it, is the one the settings file gets.
    const CString& GetKeptDescription() const { return m_description; }
    void TakeDescription();
    // The bar's description changed: once the bar holds this project's,
    // the settings file gets it now, so a program killed meanwhile starts
    // again with it.
    void KeepDescription();

    // Highest pair number of the settings file's LAYERS group, + 1: the
    // writer numbers a background layer and a surface for each of 50 slots.
    static constexpr int kMaxLayerPairs = 100;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // A one-button message with the product's prompt.
    static void Tell(const CString& title, const CString& text);
    // Takes the lock of the project in folder into lock: 1 taken; 2 when
    // this document holds it already; 3, lock empty, when the folder takes
    // no writing at all (a read-only card: the surveyor is told it opens to
    // be read); 0 when another program holds it (the surveyor is told who),
    // when the lock file cannot be written (told why: the project is not
    // opened unguarded), or when the surveyor leaves it to the program on
    // another machine that opened it last.
    int LockProject(const CString& folder, std::unique_ptr<CProjectLock>& lock);
    // The engine opens tables to be read only while a read-only project is
    // open.
    void SetReadOnly(bool readOnly);
    CString SettingsFilePath() const;
    int PrepareAutomapFile();
    void OpenFeatureTables();
    // Removes the temporaries a cut-short write left in the project folder,
    // and says which.
    void RemoveStrayTemporaries();
    void CheckCoordinateSystem();
    // What every open writes to the log (the job, its units, the coordinate
    // system), written for the new project; 0, told why, when the log
    // could not take it.
    int WriteFirstRecords(CNewProjEngine* engine);
    // A new project's folder its creation made, taken away with everything
    // in it after the creation failed.
    void AbandonNewFolder(const CString& folder);

    // Made in this order by the constructor.
    CFigures m_figures;
    CProjectFiles* m_pProjectFiles = nullptr;
    CEdFcfDoc* m_pFeatureCodes = nullptr;
    CSvPnts* m_pPoints = nullptr;
    CFeatureDB* m_pFeatureDB = nullptr;
    CScanParameters* m_pScanParameters = nullptr;
    // The description read with the settings; the bar holds the one in
    // force once m_descriptionShown is set.
    CString m_description;
    bool m_descriptionShown = false;
    // The raw file the settings file named, full path, taken before the
    // project files dialog may change it.
    CString m_rememberedRawFile;
    // Held while a project is open.
    std::unique_ptr<CProjectLock> m_lock;
    bool m_readOnly = false;
};
