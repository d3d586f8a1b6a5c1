// The staking manager's road dialogs: the road list, the road settings of an
// alignment, and the editors and settings the road dialogs reach through it.
#include <new>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/project/AlignmentKV.h"
#include "app/project/LXDocKV.h"
#include "app/roads/AlignEditor.h"
#include "app/roads/AlignSettings.h"
#include "app/roads/AlignmentDlg.h"
#include "app/roads/CurveEditor.h"
#include "app/staking/StkManager.h"

namespace {
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
}  // namespace

CString StkManager::JobRoadFile()
{
    CKestrovaApp* app = App();
    CString file;
    if (!app)
        return file;
    CString name;
    if (CKestrovaDoc* doc = app->GetDocument())
        doc->GetProjectName(name);
    file.Format(L"%s%s.xml", app->GetProjectPath().GetString(), name.GetString());
    return file;
}

CAlignmentDlg* StkManager::GetAlignmentDlg()
{
    if (!m_alignmentDlg)
        m_alignmentDlg = new (std::nothrow) CAlignmentDlg(nullptr);
    return m_alignmentDlg;
}

CAlignSettings* StkManager::GetAlignSettings()
{
    if (!m_alignSettings)
        m_alignSettings = new (std::nothrow) CAlignSettings(nullptr);
    return m_alignSettings;
}

void StkManager::ShowAlignmentList(int /*mode*/) { ShowRoadList(JobRoadFile()); }

void StkManager::ShowRoadList(const CString& file)
{
    m_roadListFile = file;
    CAlignmentDlg* list = GetAlignmentDlg();
    if (!list)
        return;
    list->ShowModeless(1);
    list->SetAlignments(&TheLXDoc().alignments(), nullptr, file);
}

int StkManager::ShowAlignSettings(Alignment* alignment, const CString& file)
{
    m_settingsAlignment = alignment;
    m_settingsFile = file.IsEmpty() ? JobRoadFile() : file;
    // A road being deleted: the settings let go of it.
    if (!alignment && m_alignSettings)
        m_alignSettings->ForgetAlignment(nullptr);
    // The road settings dialog is not opened from here yet: the road list
    // keeps the screen while it takes over the other road dialogs.
    return 1;
}

void StkManager::ShowStakingSettings()
{
    if (CKestrovaApp* app = App())
        app->ShowSettingsDlg(2);
}

int StkManager::ShowAlignEditor()
{
    CAlignSettings* settings = GetAlignSettings();
    CAlignEditor* editor = settings ? settings->GetAlignEditor() : nullptr;
    if (!editor)
        return 0;
    // An editor without a road has nothing to edit: the surveyor picks one.
    if (!settings->Road()) {
        ShowAlignmentList(0);
        return 0;
    }
    editor->ShowModeless(1);
    // An accepted edit is saved with the job as the road settings save it.
    editor->SetAlignment(settings->Road(), [settings](int ok) {
        if (ok)
            settings->LoadAlignment(ok, 0);
    });
    return 1;
}

void StkManager::ShowCurveCalculator()
{
    CAlignSettings* settings = GetAlignSettings();
    CAlignEditor* editor = settings ? settings->GetAlignEditor() : nullptr;
    if (!editor)
        return;
    CCurveEditor& calculator = editor->CurveEditor();
    calculator.ShowModeless(1);
    calculator.Open(nullptr, nullptr);
}
