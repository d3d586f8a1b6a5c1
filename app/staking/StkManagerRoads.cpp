// The staking manager's road dialogs: the road list, the road settings of an
// alignment, and the editors and settings the road dialogs reach through it.
#include <new>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/Prompt.h"
#include "app/project/AlignmentKV.h"
#include "app/project/LXDocKV.h"
#include "app/roads/AlignEditor.h"
#include "app/roads/AlignSettings.h"
#include "app/roads/AlignmentDlg.h"
#include "app/roads/CurveEditor.h"
#include "app/staking/StkManager.h"
#include "ui/CLoadStr.h"

namespace {
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
constexpr UINT IDS_NO_LENGTH_TITLE = 20146, IDS_NO_LENGTH = 20147;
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
    // A road being deleted: the settings let go of it and stay hidden.
    if (!alignment) {
        if (m_alignSettings)
            m_alignSettings->ForgetAlignment(nullptr);
        return 1;
    }
    CAlignSettings* settings = GetAlignSettings();
    if (!settings)
        return 2;
    settings->ShowModeless(1);
    settings->SetAlignment(dynamic_cast<AlignmentKV*>(alignment), m_settingsFile);
    return 1;
}

AlignmentKV* StkManager::GetRoad()
{
    // Its parent is the job's alignment collection, which a closed job
    // replaces: it is looked up afresh.
    if (m_road)
        m_road->setParent(&TheLXDoc().alignments());
    return m_road;
}

namespace {
double LengthOf(const Alignment& alignment)
{
    return alignment.hasValue_Length() ? alignment.getLength() : 0.0;
}
}  // namespace

int StkManager::IsRoadComplete() const
{
    if (!m_road || !(LengthOf(*m_road) > 0.0))
        return 0;
    if (m_road->roadCrossSectFlag)
        return m_road->roadSectionSurfName.IsEmpty() ? 0 : 1;
    return m_road->activeProfile && !m_road->roadTemplateName.IsEmpty() ? 1 : 0;
}

int StkManager::CheckAlignmentLength(Alignment* alignment)
{
    if (!m_road)
        return 0;
    if (alignment && LengthOf(*alignment) > 0.0)
        return 1;
    CPrompt prompt(CString(CLoadStr(IDS_NO_LENGTH_TITLE)), 4);
    prompt.ShowMessage(CString(CLoadStr(IDS_NO_LENGTH)));
    return 0;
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
