/*
 * Runs the settings dialog of one road: its start station and start position, its profile, and
 * which source gives its surface, be it cross sections, a template or a surface. LoadAlignment
 * copies the road into the dialog's members and lists, field handlers write accepted entries
 * straight back into the road, and RefreshFields shows the members again. The alignment, profile
 * and template editors are opened from here with this dialog hidden, and their callbacks return
 * through LoadAlignment, which saves the job after OK. Stake settles the chosen source on the road
 * before handing it to the staking manager, so the boxes count in full from that moment.
 */
#include "app/roads/AlignSettings.h"

#include "app/roads/RoadDialogAids.h"
#include "app/roads/RoadStakeSetup.h"

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/ZonesKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/roads/AlignEditor.h"
#include "app/roads/AlignmentDlg.h"
#include "app/roads/ProfileEditor.h"
#include "app/roads/TemplateTool.h"
#include "app/roads/SurfaceMgrDlg.h"
#include "app/staking/StkManager.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "model/EnumTypes.h"
#include "model/CoordGeomType.h"
#include "model/PointType.h"
#include "model/Surface.h"
#include "ui/CLoadStr.h"

namespace {

using roads::app_object;
using roads::utility;

constexpr UINT IDS_TITLE = 20199, IDS_STAKE = 20200, IDS_ROAD = 20208, IDS_PROFILE = 20209;
constexpr UINT IDS_NEW_PROFILE_NAME = 20210, IDS_NEW_PROFILE_LABEL = 20211, IDS_NEW_PROFILE_TITLE = 20212;
constexpr UINT IDS_PROFILE_TAKEN = 20213;
constexpr UINT IDS_TEMPLATE = 20216, IDS_NEW_TEMPLATE_NAME = 20217, IDS_NEW_TEMPLATE_LABEL = 20218,
               IDS_NEW_TEMPLATE_TITLE = 20219, IDS_TEMPLATE_TAKEN_TITLE = 20223, IDS_TEMPLATE_TAKEN = 20224;
constexpr UINT IDS_EDIT_ALIGNMENT = 20201;
constexpr int kEntryMode = 256;
constexpr int kStakeImage = 637;

// Finds a point of the job by name. Null stands for an empty name, an unknown name and a job
// without such a point store alike, so callers treat all of these as no point.
CgPointKV* JobPoint(const CString& name)
{
    CKestrovaApp* app = app_object();
    auto* store = app ? dynamic_cast<CSvPnts*>(app->GetPointsBase()) : nullptr;
    return store && !name.IsEmpty() ? store->FindPoint(name) : nullptr;
}

// Formats a length, or with station set a station. An unset value gives an empty text, so a
// missing value leaves its field blank instead of showing a number.
CString Distance(double value, int station)
{
    CString out;
    if (value == UNSET_VALUE)
        return out;
    if (CSurveyUtility* u = utility()) {
        CSurveyUtility::DistanceOptions options;
        options.mode = station ? 1 : 0;
        u->FormatDistance(out, value, options);
    }
    return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CAlignSettings, CXGDialog)

BEGIN_MESSAGE_MAP(CAlignSettings, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CAlignSettings::IDC_RS_STAKE, OnStake)
ON_BN_CLICKED(CAlignSettings::IDC_RS_EDIT_ALIGNMENT, OnEditAlignment)
ON_BN_CLICKED(CAlignSettings::IDC_RS_NEW_PROFILE, OnNewProfile)
ON_BN_CLICKED(CAlignSettings::IDC_RS_NEW_TEMPLATE, OnNewTemplate)
ON_BN_CLICKED(CAlignSettings::IDC_RS_EDIT_PROFILE, OnEditProfile)
ON_BN_CLICKED(CAlignSettings::IDC_RS_EDIT_TEMPLATE, OnEditTemplate)
ON_BN_CLICKED(CAlignSettings::IDC_RS_SECTIONS_BOX, OnSectionsBox)
ON_BN_CLICKED(CAlignSettings::IDC_RS_TEMPLATE_BOX, OnTemplateBox)
ON_BN_CLICKED(CAlignSettings::IDC_RS_SURFACE_BOX, OnSurfaceBox)
ON_CBN_SELCHANGE(CAlignSettings::IDC_RS_PROFILE, OnProfileSelected)
ON_CBN_SELCHANGE(CAlignSettings::IDC_RS_TEMPLATE, OnTemplateSelected)
ON_CBN_SELCHANGE(CAlignSettings::IDC_RS_SECTIONS, OnSectionSurfaceSelected)
ON_EN_KILLFOCUS(CAlignSettings::IDC_RS_STATION, OnStartStationChanged)
ON_EN_KILLFOCUS(CAlignSettings::IDC_RS_COORD1, OnFirstCoordChanged)
ON_EN_KILLFOCUS(CAlignSettings::IDC_RS_COORD2, OnSecondCoordChanged)
ON_EN_KILLFOCUS(CAlignSettings::IDC_RS_START_POINT, OnStartPointChanged)
ON_BN_CLICKED(CAlignSettings::IDC_RS_PICK_START, OnPickStartPoint)
ON_BN_CLICKED(CAlignSettings::IDC_RS_SURFACES, OnSurfaceManager)
ON_BN_CLICKED(CAlignSettings::IDC_RS_STAKE_SETTINGS, OnStakeSettings)
ON_COMMAND(CAlignSettings::ID_RS_SURFACE_MANAGER, OnSurfaceManager)
ON_COMMAND(CAlignSettings::ID_RS_STAKE_SETTINGS, OnStakeSettings)
END_MESSAGE_MAP()

namespace {
// The select-point tool's callback carries no context: it finds the dialog here.
CAlignSettings* s_settings = nullptr;
constexpr UINT IDS_PICK_TIP = 20206, IDS_PICK = 20207, IDS_PICK_PROMPT = 20227;
constexpr int kPickImage = 633;
// The result code with which OnStartPointPicked accepts a point; with any other the start stays as
// it was.
constexpr int kPickedObject = 2382;
}  // namespace

// The dialog made last answers the select-point tool until OnPickStartPoint names another.
CAlignSettings::CAlignSettings(CWnd* parent) : CXGDialog(IDD, parent) { s_settings = this; }

CAlignSettings::~CAlignSettings()
{
    // Cleared just when it still points here, so that destroying this dialog does not cut off
    // another that has taken the pointer since.
    if (s_settings == this)
        s_settings = nullptr;
}

// Title, buttons and help are set before the base class initialises. No road is read here; the
// fields are filled when SetAlignment is called.
BOOL CAlignSettings::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(3);
    SetExtraButton(CString(CLoadStr(IDS_STAKE)), kStakeImage, -1);
    SetHelpFile(L"road_settings.htm");
    CXGDialog::OnInitDialog();
    struct {
        CBtn& button;
        int id;
    } buttons[] = {{m_btnEditAlignment, IDC_RS_EDIT_ALIGNMENT},
                   {m_btnNewProfile, IDC_RS_NEW_PROFILE},
                   {m_btnNewTemplate, IDC_RS_NEW_TEMPLATE},
                   {m_btnEditProfile, IDC_RS_EDIT_PROFILE},
                   {m_btnEditTemplate, IDC_RS_EDIT_TEMPLATE},
                   {m_btnSurfaces, IDC_RS_SURFACES},
                   {m_btnStakeSettings, IDC_RS_STAKE_SETTINGS}};
    for (auto& b : buttons) {
        if (!b.button.SubclassDlgItem(b.id, this))
            continue;
        // The caption comes from the dialog template. It is read before Initialize, which is given
        // an empty one, and put back afterwards.
        CString text;
        b.button.GetWindowText(text);
        b.button.Initialize(this, b.id, 0, CString(), 0, 0, 1);
        b.button.SetWindowText(text);
    }
    (void)IDS_EDIT_ALIGNMENT;
    if (m_btnPick.SubclassDlgItem(IDC_RS_PICK_START, this)) {
        m_btnPick.Initialize(this, IDC_RS_PICK_START, kPickImage, CString(CLoadStr(IDS_PICK_TIP)), 0, 32, 1);
        m_btnPick.SetWindowText(CString(CLoadStr(IDS_PICK)));
    }
    m_profiles.SubclassDlgItem(IDC_RS_PROFILE, this);
    m_templates.SubclassDlgItem(IDC_RS_TEMPLATE, this);
    m_sections.SubclassDlgItem(IDC_RS_SECTIONS, this);
    m_surfaces.SubclassDlgItem(IDC_RS_SURFACE, this);
    const int edits[4] = {IDC_RS_STATION, IDC_RS_COORD1, IDC_RS_COORD2, IDC_RS_START_POINT};
    for (int i = 0; i < 4; ++i)
        if (m_edits[i].SubclassDlgItem(edits[i], this))
            m_edits[i].SetMode(kEntryMode);
    // The captions come from the survey utility by field number, as do the values in RefreshFields
    // and the reading in StartCoordChanged. The dialog itself does not fix which field is northing
    // and which is easting.
    if (CSurveyUtility* u = utility()) {
        CString first, second;
        u->GetUnitName(first, 0, 0, 1, -1);
        u->GetUnitName(second, 1, 0, 1, -1);
        SetDlgItemText(IDC_RS_CAPTION1, first);
        SetDlgItemText(IDC_RS_CAPTION2, second);
    }
    m_bLayoutDirty = 1;
    return TRUE;
}

// The three editors are made on first use, so both the pointer and the window may be missing.
// Those with a window are destroyed before this one.
BOOL CAlignSettings::DestroyWindow()
{
    m_btnEditAlignment.Clear();
    if (m_alignEditor && m_alignEditor->m_hWnd)
        m_alignEditor->DestroyWindow();
    if (m_profileEditor && m_profileEditor->m_hWnd)
        m_profileEditor->DestroyWindow();
    if (m_templateTool && m_templateTool->m_hWnd)
        m_templateTool->DestroyWindow();
    return CXGDialog::DestroyWindow();
}

int CAlignSettings::Checked(int id) const
{
    // Box order in m_boxes: 0 sections, 1 template, 2 surface. Any id other than the first two
    // lands on 2, so pass just these three ids.
    const int index = id == IDC_RS_SECTIONS_BOX ? 0 : id == IDC_RS_TEMPLATE_BOX ? 1 : 2;
    return m_boxes[index];
}

// m_boxes is the state the dialog works with and the control mirrors it. Any non-zero state is
// stored as 1. The road's flags are not touched here.
void CAlignSettings::SetChecked(int id, int state)
{
    const int index = id == IDC_RS_SECTIONS_BOX ? 0 : id == IDC_RS_TEMPLATE_BOX ? 1 : 2;
    m_boxes[index] = state ? 1 : 0;
    if (CWnd* box = GetDlgItem(id))
        box->SendMessage(BM_SETCHECK, state ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CAlignSettings::SetAlignment(AlignmentKV* road, const CString& roadFile)
{
    // A road read into the job takes up the set-up the project kept for it,
    // and the boxes show the road's sources.
    if (road)
        RoadStakeSetup::Restore(*road);
    // A different road brings its own three flags, and no road clears the boxes.
    if (road != m_road) {
        m_boxes[0] = road ? road->roadCrossSectFlag : 0;
        m_boxes[1] = road ? road->roadTemplateFlag : 0;
        m_boxes[2] = road ? road->roadSurfaceFlag : 0;
    }
    // Set before LoadAlignment, which works on m_road and does nothing without one.
    m_road = road;
    m_roadFile = roadFile;
    // FillTemplates raises m_hasTemplates but does not lower it, so it has to be cleared here or
    // the previous road's templates would keep the template box enabled.
    m_hasTemplates = m_hasSections = 0;
    if (!road)
        return;
    const CString title = CString(CLoadStr(IDS_ROAD)) + road->getName();
    SetTitle(title);
    SetWindowText(title);
    LoadAlignment(0, 0);
}

// The road is about to be deleted: null means any, and another road is ignored. The alignment
// editor is told too, because it may hold the same pointer.
void CAlignSettings::ForgetAlignment(const AlignmentKV* road)
{
    if (road && road != m_road)
        return;
    m_road = nullptr;
    if (m_alignEditor)
        m_alignEditor->ForgetAlignment(road);
    // The profile and template rows carry pointers to objects of the road or its templates, so
    // they must not outlive it. The surface list is not tied to the road and stays.
    for (CComboBox* c : {&m_profiles, &m_templates, &m_sections})
        if (c->m_hWnd)
            c->ResetContent();
}

// Reads the road into the members, refills the lists, settles the source boxes and shows the
// result. Callers pass an editor's ok as changed, so Cancel reloads without saving. fromTemplate
// counts just together with changed.
void CAlignSettings::LoadAlignment(int changed, int fromTemplate)
{
    if (!m_road)
        return;
    // Reset first, so that a road without a start does not show the coordinates or point name of
    // the one before it.
    m_startNorthing = m_startEasting = UNSET_VALUE;
    m_startStation = 0.0;
    m_length = 0.0;
    m_startPoint.Empty();
    // A missing start station, and below a missing length, is written into the road as 0, so later
    // reads of either find a value.
    if (m_road->hasValue_StaStart())
        m_startStation = m_road->getStaStart();
    else
        m_road->setStaStart(0.0);
    if (m_road->hasValue_Length())
        m_length = m_road->getLength();
    else
        m_road->setLength(0.0);

    Start* start = m_road->getStart();
    if (!start) {
        // A road without a start gets one, placed at the start of its first element when that is a
        // spiral (17), curve (18) or line (19). A chain or an irregular element in front leaves
        // the new start without a position taken from it.
        start = new Start;
        ObjectCollection* elements = m_road->Elements();
        if (elements && !elements->IsEmpty()) {
            auto* first = dynamic_cast<CoordGeomType*>(elements->GetHead());
            const int type = first ? first->getType() : 0;
            if (first && first->getStart() && (type == 17 || type == 18 || type == 19)) {
                start->setNorthing(first->getStart()->getNorthing());
                start->setEasting(first->getStart()->getEasting());
            }
        }
        m_road->setStart(start);
    } else if (start->hasValue_PntRef()) {
        // A start that names a point follows that point: the job's coordinates overwrite those
        // stored in the road, so a point moved since is picked up.
        m_startPoint = start->getPntRef();
        if (CgPointKV* point = JobPoint(m_startPoint)) {
            m_startNorthing = point->getNorthing();
            m_startEasting = point->getEasting();
            start->setNorthing(m_startNorthing);
            start->setEasting(m_startEasting);
        } else {
            // The named point is gone from the job. The name and the coordinates taken from it are
            // both dropped, which leaves the start unset and the staking settings disabled.
            start->setNorthing(UNSET_VALUE);
            start->setEasting(UNSET_VALUE);
            start->resetValue_PntRef();
            m_startPoint.Empty();
        }
    } else if (start->getNorthing() != UNSET_VALUE && start->getEasting() != UNSET_VALUE) {
        m_startNorthing = start->getNorthing();
        m_startEasting = start->getEasting();
    }

    // The lists are filled before the source is settled, because filling may give the road a
    // default template name or section name, and the tests further down read both.
    FillProfiles();
    FillTemplates();
    FillSectionSurfaces();
    CSurfaceMgrDlg::FillSurfaceCombo(&m_surfaces);
    // The road's own surface is the one shown chosen.
    if (m_road->roadSurface && m_surfaces.m_hWnd)
        for (int i = 0; i < m_surfaces.GetCount(); ++i)
            if (reinterpret_cast<Surface*>(m_surfaces.GetItemData(i)) == m_road->roadSurface)
                m_surfaces.SetCurSel(i);

    // A source the road already has (chosen, or kept by the project) stays.
    const bool chosen = m_road->roadCrossSectFlag || m_road->roadTemplateFlag || m_road->roadSurfaceFlag;
    // After an edit the job is saved and the source stays as it was, except that an accepted
    // template becomes the source. Otherwise a road with no source yet and exactly one candidate
    // gets that one: a template name without a section name chooses the template. With both names
    // or neither, the boxes just show the road's flags.
    if (changed) {
        SaveJob();
        if (fromTemplate && !m_road->roadTemplateName.IsEmpty())
            ChooseSource(0, 1);
    } else if (!chosen && m_road->roadTemplateName.IsEmpty() && !m_road->roadSectionSurfName.IsEmpty()) {
        ChooseSource(1, 0);
    } else if (!chosen && !m_road->roadTemplateName.IsEmpty() && m_road->roadSectionSurfName.IsEmpty()) {
        ChooseSource(0, 1);
    } else {
        SetChecked(IDC_RS_SECTIONS_BOX, m_road->roadCrossSectFlag);
        SetChecked(IDC_RS_TEMPLATE_BOX, m_road->roadTemplateFlag);
        SetChecked(IDC_RS_SURFACE_BOX, m_road->roadSurfaceFlag);
    }
    RefreshFields();
}

// Makes cross sections or the template the source, in the boxes and on the road together. Callers
// pass 1 for exactly one of the two and must have a road.
void CAlignSettings::ChooseSource(int sections, int templ)
{
    SetChecked(IDC_RS_SECTIONS_BOX, sections);
    SetChecked(IDC_RS_TEMPLATE_BOX, templ);
    SetChecked(IDC_RS_SURFACE_BOX, 0);
    m_road->roadCrossSectFlag = sections;
    m_road->roadTemplateFlag = templ;
}

// Lists the grade lines of all the road's profiles, with the pointer of each in its item data. A
// grade line without a name is shown under its profile's name, and failing that under a general
// text.
void CAlignSettings::FillProfiles()
{
    if (!m_road || !m_profiles.m_hWnd)
        return;
    m_profiles.ResetContent();
    ProfileCollection& profiles = m_road->getProfiles();
    for (POSITION pos = profiles.GetStartPosition(); pos;) {
        CString key;
        Profile* profile = nullptr;
        profiles.GetNextAssoc(pos, key, profile);
        if (!profile)
            continue;
        for (POSITION ap = profile->ProfAligns().GetStartPosition(); ap;) {
            CString name;
            ProfAlignKV* grade = nullptr;
            profile->ProfAligns().GetNextAssoc(ap, name, grade);
            if (!grade)
                continue;
            CString label = grade->getName();
            if (label.IsEmpty())
                label = profile->getName();
            if (label.IsEmpty())
                label = CString(CLoadStr(IDS_PROFILE));
            const int index = m_profiles.AddString(label);
            if (index >= 0)
                m_profiles.SetItemData(index, reinterpret_cast<DWORD_PTR>(grade));
            // A road without an active profile takes the first one met. The names are set along
            // with the pointer, so the two agree.
            if (!m_road->activeProfile) {
                m_road->activeProfile = grade;
                m_road->roadProfileName = label;
                m_road->activeProfileName = label;
            }
        }
    }
    // The selection is made in a pass of its own, since adding to a sorted list can move rows
    // already there. Comparing pointers instead of labels keeps two profiles with the same label
    // apart.
    for (int i = 0; i < m_profiles.GetCount(); ++i)
        if (reinterpret_cast<ProfAlignKV*>(m_profiles.GetItemData(i)) == m_road->activeProfile)
            m_profiles.SetCurSel(i);
}

// Searches every grade model of the job for surfaces that refer to this road by name, and lists
// those. The active one is chosen by pointer at the end.
void CAlignSettings::FillTemplates()
{
    if (!m_road || !m_templates.m_hWnd)
        return;
    m_templates.ResetContent();
    GradeModelCollectionKV& models = TheLXDoc().gradeModels();
    for (POSITION pos = models.GetHeadPosition(); pos;) {
        GradeModelKV* model = models.GetNext(pos);
        if (!model)
            continue;
        for (POSITION sp = model->getGradeSurfaces().GetStartPosition(); sp;) {
            CString key;
            GradeSurfaceKV* surface = nullptr;
            model->getGradeSurfaces().GetNextAssoc(sp, key, surface);
            // The link between template and road is the road's name alone. A surface without a
            // reference, or with another road's name, is left out.
            if (!surface || !surface->hasValue_AlignmentRef() || surface->getAlignmentRef() != m_road->getName())
                continue;
            CString label = surface->hasValue_Name() ? surface->getName() : CString();
            if (label.IsEmpty() && model->hasValue_Name())
                label = model->getName();
            if (label.IsEmpty())
                label = CString(CLoadStr(IDS_TEMPLATE));
            // The label is written back, so a surface that had no name of its own now carries the
            // one shown in the list.
            surface->setName(label);
            // Without an active template the first match becomes active. That also gives the road
            // a template name, which LoadAlignment may then use to choose the source.
            if (!m_road->activeGradeSurface) {
                m_road->activeGradeSurface = surface;
                m_road->roadTemplateName = label;
            }
            m_hasTemplates = 1;
            const int index = m_templates.AddString(label);
            if (index >= 0)
                m_templates.SetItemData(index, reinterpret_cast<DWORD_PTR>(surface));
        }
    }
    for (int i = 0; i < m_templates.GetCount(); ++i)
        if (reinterpret_cast<GradeSurfaceKV*>(m_templates.GetItemData(i)) == m_road->activeGradeSurface)
            m_templates.SetCurSel(i);
}

// Lists the surface labels found in the road's cross sections. These rows have no object behind
// them, so the chosen one is known by its text.
void CAlignSettings::FillSectionSurfaces()
{
    if (!m_road || !m_sections.m_hWnd)
        return;
    CStringList labels;
    const int count = m_road->CollectSurfaceLabels(labels);
    m_hasSections = count > 0 ? 1 : 0;
    // The first label becomes the default when the road names none, which lets cross sections be
    // chosen and staked without a visit to the list.
    if (count > 0 && m_road->roadSectionSurfName.IsEmpty())
        m_road->roadSectionSurfName = labels.GetHead();
    m_sections.ResetContent();
    for (POSITION pos = labels.GetHeadPosition(); pos;) {
        const CString label = labels.GetNext(pos);
        const int index = m_sections.AddString(label);
        if (index >= 0 && label == m_road->roadSectionSurfName)
            m_sections.SetCurSel(index);
    }
}

// Writes the members into the fields and then updates the controls. Handlers call it after a
// failed or empty entry too, which puts the last good value back in an emptied field.
void CAlignSettings::RefreshFields()
{
    if (!m_road || !m_hWnd)
        return;
    // A field holding a refused entry keeps it: the surveyor is correcting it.
    const auto put = [this](int id, const CString& text) {
        if (!kv::entry::HoldsRefusedEntry(GetDlgItem(id)))
            SetDlgItemText(id, text);
    };
    put(IDC_RS_STATION, Distance(m_startStation, 1));
    CString first, second;
    if (CSurveyUtility* u = utility()) {
        // The utility is loaded with the pair first; the two calls below then format field 0 and
        // field 1 out of it.
        u->SetCoordValues(m_startNorthing, m_startEasting, 0.0);
        u->FormatCoordField(first, 0, 0, 0, -1);
        u->FormatCoordField(second, 1, 0, 0, -1);
    }
    put(IDC_RS_COORD1, first);
    put(IDC_RS_COORD2, second);
    put(IDC_RS_START_POINT, m_startPoint);
    // The length is for display and is not among the fields read back, so it is written without
    // the test for a refused entry.
    SetDlgItemText(IDC_RS_LENGTH, Distance(m_road->getLength(), 0));
    UpdateControls();
}

// Derives what is enabled from the boxes, the lists and the road. Call it after changing any of
// these, as nothing here is remembered between calls.
void CAlignSettings::UpdateControls()
{
    if (!m_road || !m_hWnd)
        return;
    auto enable = [this](int id, BOOL on) {
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
    };
    enable(IDC_RS_TEMPLATE_BOX, m_hasTemplates);
    enable(IDC_RS_SECTIONS_BOX, m_hasSections);
    enable(IDC_RS_SURFACE_BOX, TRUE);
    // The marks are sent again from m_boxes, so a control that flipped itself when clicked is
    // brought back in line.
    for (int id : {IDC_RS_SECTIONS_BOX, IDC_RS_TEMPLATE_BOX, IDC_RS_SURFACE_BOX})
        if (CWnd* box = GetDlgItem(id))
            box->SendMessage(BM_SETCHECK, Checked(id) ? BST_CHECKED : BST_UNCHECKED, 0);
    // The profile can be chosen when neither cross sections nor a surface is the source, which
    // includes the case of no source at all.
    enable(IDC_RS_PROFILE, !m_boxes[0] && !m_boxes[2] && m_profiles.GetCount() > 0);
    enable(IDC_RS_TEMPLATE, m_hasTemplates && m_boxes[1]);
    enable(IDC_RS_SECTIONS, m_hasSections && m_boxes[0]);
    enable(IDC_RS_SURFACE, m_boxes[2]);
    const double length = m_road->hasValue_Length() ? m_road->getLength() : 0.0;
    // Staking needs a length above 0 and, with cross sections as the source, a section surface
    // name. A road 250 long with the sections box ticked but no name stays disabled; with the box
    // clear it is enabled.
    enable(IDC_RS_STAKE, length > 0.0 && (!m_boxes[0] || !m_road->roadSectionSurfName.IsEmpty()));
    enable(IDC_RS_EDIT_ALIGNMENT, TRUE);
    // Staking settings only matter once the road can be staked from a start.
    const Start* start = m_road->getStart();
    enable(IDC_RS_STAKE_SETTINGS,
           start && start->getNorthing() != UNSET_VALUE && start->getEasting() != UNSET_VALUE ? TRUE : FALSE);
}

void CAlignSettings::OnSurfaceManager()
{
    CKestrovaApp* app = app_object();
    CSurfaceMgrDlg* manager = app ? app->GetSurfaceMgrDlg() : nullptr;
    if (!manager)
        return;
    manager->ShowModeless(1);
    manager->RefreshSurfaceList();
    // The manager refills this list when it closes, so a surface made there
    // can be chosen at once.
    manager->SetPendingCombo(&m_surfaces);
}

void CAlignSettings::OnStakeSettings()
{
    // The stationing page holds the road staking settings.
    if (CKestrovaApp* app = app_object())
        app->ShowSettingsDlg(2);
}

// Writes the whole job and clears the changed flag, so that a following OK does not save once
// more.
void CAlignSettings::SaveJob()
{
    TheLXDoc().ExportLandXML(CString(), 1, 0, 0, 1, 1, 1);
    m_changed = 0;
}

// Made on first request and kept for the life of the dialog, which owns it; later calls return the
// same editor.
CAlignEditor* CAlignSettings::GetAlignEditor()
{
    if (!m_alignEditor)
        m_alignEditor = std::make_unique<CAlignEditor>();
    return m_alignEditor.get();
}

// The editor is shown before it is given the road, as SetAlignment expects. Its answer serves as
// the changed flag of LoadAlignment, so Cancel reloads the fields but does not save.
void CAlignSettings::OnEditAlignment()
{
    CAlignEditor* editor = GetAlignEditor();
    if (!editor || !m_road)
        return;
    HideModeless();
    editor->ShowModeless(1);
    editor->SetAlignment(m_road, [this](int ok) {
        ShowModeless(1);
        LoadAlignment(ok, 0);
    });
}

// Asks for a name, creates a profile with one grade line under it, makes that the active one and
// opens its editor. Nothing is created before the name has been accepted.
void CAlignSettings::OnNewProfile()
{
    if (!m_road)
        return;
    ProfileCollection& profiles = m_road->getProfiles();
    // A name counts as taken when any profile of the road holds a grade line under it, not just
    // the profile of that name.
    auto taken = [&](const CString& name) {
        for (POSITION pos = profiles.GetStartPosition(); pos;) {
            CString key;
            Profile* profile = nullptr;
            profiles.GetNextAssoc(pos, key, profile);
            ProfAlignKV* grade = nullptr;
            if (profile && profile->ProfAligns().Lookup(name, grade))
                return true;
        }
        return false;
    };
    // The first free default: a design profile is never replaced unasked.
    CString name;
    // With numbers 1 and 2 in use the prompt offers 3. Should all 9999 be taken, the last one
    // tried is offered and the test after the prompt turns it down.
    for (int n = 1; n < 10000; ++n) {
        name.Format(CString(CLoadStr(IDS_NEW_PROFILE_NAME)), n);
        if (!taken(name))
            break;
    }
    CPrompt ask{CString(CLoadStr(IDS_NEW_PROFILE_TITLE)), 4};
    if (ask.AskText(CString(CLoadStr(IDS_NEW_PROFILE_LABEL)), name, 0) != 1)
        return;
    name = ask.GetInputText();
    name.Trim();
    if (name.IsEmpty())
        return;
    // Tested again because the surveyor may have typed another name than the one offered. Without
    // this, SetAt would put the new grade line in the place of an existing one.
    if (taken(name)) {
        CPrompt said{CString(CLoadStr(IDS_NEW_PROFILE_TITLE)), 4};
        CString text;
        text.Format(L"%s %s.", CString(CLoadStr(IDS_PROFILE_TAKEN)).GetString(), name.GetString());
        said.ShowMessage(text);
        return;
    }
    Profile* profile = nullptr;
    // A profile of this name may exist without holding such a grade line. It is then used as it
    // is, and a new one is made just when the lookup finds none.
    if (!profiles.Lookup(name, profile) || !profile) {
        profile = new Profile(&profiles);
        profile->setName(name);
        profiles.SetAt(name, profile);
    }
    auto* grade = new ProfAlignKV(&profile->ProfAligns());
    grade->setName(name);
    profile->ProfAligns().SetAt(name, grade);
    // Set before the list is filled, so that FillProfiles selects the new profile and
    // OnEditProfile opens it.
    m_road->activeProfile = grade;
    m_road->activeProfileName = name;
    m_road->roadProfileName = name;
    FillProfiles();
    UpdateControls();
    OnEditProfile();
}

// Edits the active profile and does nothing when the road has none. OK saves the job and leaves
// the source boxes as they were.
void CAlignSettings::OnEditProfile()
{
    if (!m_road || !m_road->activeProfile)
        return;
    if (!m_profileEditor)
        m_profileEditor = std::make_unique<CProfileEditor>();
    HideModeless();
    m_profileEditor->ShowModeless(1);
    m_profileEditor->Open(m_road, m_road->activeProfile, [this](int ok) {
        ShowModeless(1);
        LoadAlignment(ok, 0);
    });
}

// Differs from the profile editor in its last argument: after OK the edited template becomes the
// road's source. After Cancel that argument has no effect.
void CAlignSettings::OnEditTemplate()
{
    if (!m_road || !m_road->activeGradeSurface)
        return;
    if (!m_templateTool)
        m_templateTool = std::make_unique<CTemplateTool>();
    HideModeless();
    m_templateTool->ShowModeless(1);
    m_templateTool->Open(m_road, [this](int ok) {
        ShowModeless(1);
        LoadAlignment(ok, 1);
    });
}

// Asks for a name, adds a template for this road to the job's first grade model and opens the
// template tool on it.
void CAlignSettings::OnNewTemplate()
{
    if (!m_road)
        return;
    GradeModelCollectionKV& models = TheLXDoc().gradeModels();
    GradeModelKV* model = models.IsEmpty() ? nullptr : models.GetHead();
    if (!model) {
        model = new GradeModelKV(&models);
        // The qualified name calls the base version directly, past any override in GradeModelKV.
        model->Object::CreateNDCSegment(L"");
        models.AddTail(model);
    }
    GradeSurfaceCollectionKV& surfaces = model->getGradeSurfaces();
    CString name;
    GradeSurfaceKV* existing = nullptr;
    // Finds the first free default name. Just this one model is searched, since that is where the
    // new template will be stored under its name.
    for (int n = 1; n < 10000; ++n) {
        name.Format(CString(CLoadStr(IDS_NEW_TEMPLATE_NAME)), n);
        if (!surfaces.Lookup(name, existing))
            break;
    }
    CPrompt ask{CString(CLoadStr(IDS_NEW_TEMPLATE_TITLE)), 4};
    if (ask.AskText(CString(CLoadStr(IDS_NEW_TEMPLATE_LABEL)), name, 0) != 1)
        return;
    name = ask.GetInputText();
    name.Trim();
    if (name.IsEmpty())
        return;
    // The typed name is checked as well, because SetAt below would otherwise replace the template
    // already filed under it.
    if (surfaces.Lookup(name, existing)) {
        CPrompt said{CString(CLoadStr(IDS_TEMPLATE_TAKEN_TITLE)), 4};
        CString text;
        text.Format(L"%s %s.", CString(CLoadStr(IDS_TEMPLATE_TAKEN)).GetString(), name.GetString());
        said.ShowMessage(text);
        return;
    }
    auto* surface = new GradeSurfaceKV(model);
    surface->setName(name);
    // Without this reference FillTemplates would not count the surface as one of this road's and
    // would leave it out of the list.
    surface->setAlignmentRef(m_road->getName());
    surface->setSurfaceType(EnumZoneSurfaceType::finalSurface);
    surfaces.SetAt(name, surface);
    // A new template starts with one zone list for each side, side 2 ahead of side 1 in the list.
    for (int side : {2, 1}) {
        auto* zones = new ZonesKV(surface);
        zones->setSide(side);
        surface->getZonesList().AddTail(zones);
    }
    m_road->roadTemplateName = name;
    // Set before FillTemplates, which selects the row of the active surface, and before
    // OnEditTemplate, which returns at once without one.
    m_road->activeGradeSurface = surface;
    m_hasTemplates = 1;
    FillTemplates();
    UpdateControls();
    OnEditTemplate();
}

// The new state is the opposite of the stored one, not what the control shows. At most one of the
// three boxes is ticked, and a second tap on a ticked box leaves none.
void CAlignSettings::OnSectionsBox()
{
    const int on = !m_boxes[0];
    SetChecked(IDC_RS_SECTIONS_BOX, on);
    SetChecked(IDC_RS_TEMPLATE_BOX, 0);
    SetChecked(IDC_RS_SURFACE_BOX, 0);
    // Ticking the box takes up the row already selected in the list, so the surveyor need not
    // choose it again.
    if (on)
        OnSectionSurfaceSelected();
    UpdateControls();
}

// Works as OnSectionsBox does, with the template list. The road's template flag is not written
// here but when Stake is tapped.
void CAlignSettings::OnTemplateBox()
{
    const int on = !m_boxes[1];
    SetChecked(IDC_RS_TEMPLATE_BOX, on);
    SetChecked(IDC_RS_SECTIONS_BOX, 0);
    SetChecked(IDC_RS_SURFACE_BOX, 0);
    if (on)
        OnTemplateSelected();
    UpdateControls();
}

// No surface is taken up at this point. OnStake reads the list, so a surface chosen after ticking
// the box counts as well.
void CAlignSettings::OnSurfaceBox()
{
    const int on = !m_boxes[2];
    SetChecked(IDC_RS_SURFACE_BOX, on);
    SetChecked(IDC_RS_SECTIONS_BOX, 0);
    SetChecked(IDC_RS_TEMPLATE_BOX, 0);
    UpdateControls();
}

// Takes the selected row into the road, the names from its text and the pointer from its item
// data. Without a selection the road keeps its profile.
void CAlignSettings::OnProfileSelected()
{
    const int index = m_profiles.GetCurSel();
    if (!m_road || index < 0)
        return;
    CString text;
    m_profiles.GetLBText(index, text);
    if (text.IsEmpty())
        return;
    m_road->roadProfileName = text;
    m_road->activeProfileName = text;
    m_road->activeProfile = reinterpret_cast<ProfAlignKV*>(m_profiles.GetItemData(index));
}

void CAlignSettings::OnTemplateSelected()
{
    const int index = m_templates.GetCurSel();
    if (!m_road || index < 0)
        return;
    CString text;
    m_templates.GetLBText(index, text);
    if (text.IsEmpty())
        return;
    m_road->roadTemplateName = text;
    m_road->activeGradeSurface = reinterpret_cast<GradeSurfaceKV*>(m_templates.GetItemData(index));
}

void CAlignSettings::OnSectionSurfaceSelected()
{
    const int index = m_sections.GetCurSel();
    if (!m_road || index < 0)
        return;
    CString text;
    m_sections.GetLBText(index, text);
    if (text.IsEmpty())
        return;
    m_road->roadSectionSurfName = text;
    // Choosing a section surface raises the road's flag at once, ahead of the copying done in
    // OnStake.
    m_road->roadCrossSectFlag = 1;
}

// Reads a field as a station or a coordinate. It returns 1 with the value set; an empty field or a
// refused entry returns 0 and leaves *value alone, so callers keep what they had.
int CAlignSettings::ReadDistance(int id, double* value, int station)
{
    CString text;
    GetDlgItemText(id, text);
    text.Trim();
    CSurveyUtility* u = utility();
    if (text.IsEmpty() || !u)
        return 0;
    CString error;
    const double v = u->EvalDistanceInput(text, 0, 0, 0, &error, 1, station ? 0 : 1);
    // A refused entry keeps the value the field had, and stays in its field
    // for the surveyor to correct.
    if (!error.IsEmpty()) {
        kv::entry::Refuse(GetDlgItem(id), GetTitle(), error);
        return 0;
    }
    *value = v;
    return 1;
}

bool CAlignSettings::ReadEntries()
{
    // The entry still being typed (OK or Stake tapped from the field) is
    // read as leaving the field reads it; one refused and still there stops
    // here.
    return kv::entry::ReadPendingEntries(
        this, {IDC_RS_STATION, IDC_RS_COORD1, IDC_RS_COORD2, IDC_RS_START_POINT}, [this](int id) {
            // Each field goes through the same handler as when it loses the focus, so an entry
            // confirmed by tapping OK is checked and stored in the same way.
            switch (id) {
            case IDC_RS_STATION: OnStartStationChanged(); break;
            case IDC_RS_COORD1: OnFirstCoordChanged(); break;
            case IDC_RS_COORD2: OnSecondCoordChanged(); break;
            default: OnStartPointChanged(); break;
            }
            return !kv::entry::HoldsRefusedEntry(GetDlgItem(id));
        });
}

// Stores a new start station in the dialog and the road. An entry equal to the present one does
// not count as a change, so merely leaving the field causes no save.
void CAlignSettings::OnStartStationChanged()
{
    double station = 0.0;
    if (m_road && ReadDistance(IDC_RS_STATION, &station, 1) && station != m_startStation) {
        m_startStation = station;
        m_road->setStaStart(station);
        m_changed = 1;
    }
    // Runs in every case: it shows an accepted station in the job's format, or puts the old one
    // back into an emptied field.
    RefreshFields();
}

// Common to both coordinate fields, with 0 for the first and 1 for the second. An entry that
// cannot be read changes neither the start nor the changed flag.
void CAlignSettings::StartCoordChanged(int field)
{
    double value = 0.0;
    CSurveyUtility* u = utility();
    if (!m_road || !u || !ReadDistance(field == 0 ? IDC_RS_COORD1 : IDC_RS_COORD2, &value, 0)) {
        RefreshFields();
        return;
    }
    // Both addresses are passed because the utility decides which of the two the field stands for;
    // the other coordinate keeps its value.
    if (field == 0)
        u->SetCoordField1(value, nullptr, &m_startNorthing, &m_startEasting);
    else
        u->SetCoordField2(value, nullptr, &m_startNorthing, &m_startEasting);
    if (Start* start = m_road->getStart()) {
        // The start keeps its point name as long as it still lies on that point. For a point with
        // northing 100, entering 100 again keeps the name, while 101 drops it; otherwise the next
        // LoadAlignment would move the start back to the point.
        if (start->getNorthing() != m_startNorthing || start->getEasting() != m_startEasting) {
            start->resetValue_PntRef();
            m_startPoint.Empty();
        }
        start->setNorthing(m_startNorthing);
        start->setEasting(m_startEasting);
    }
    m_changed = 1;
    RefreshFields();
}

void CAlignSettings::OnFirstCoordChanged() { StartCoordChanged(0); }

void CAlignSettings::OnSecondCoordChanged() { StartCoordChanged(1); }

// Ties the start to the named point and takes its coordinates. An empty or unknown name just
// loosens the tie: the coordinates stay where they were.
void CAlignSettings::StartPointFromName(const CString& name)
{
    Start* start = m_road ? m_road->getStart() : nullptr;
    if (CgPointKV* point = JobPoint(name)) {
        m_startPoint = name;
        m_startNorthing = point->getNorthing();
        m_startEasting = point->getEasting();
        if (start) {
            start->setPntRef(name);
            start->setNorthing(m_startNorthing);
            start->setEasting(m_startEasting);
        }
    } else {
        if (start)
            start->resetValue_PntRef();
        m_startPoint.Empty();
    }
    RefreshFields();
}

void CAlignSettings::OnStartPointChanged()
{
    CString text;
    GetDlgItemText(IDC_RS_START_POINT, text);
    text.Trim();
    // A name that is no point of the job stays in its field, refused; the
    // start stays where it was.
    if (!text.IsEmpty() && !JobPoint(text)) {
        kv::entry::RefuseMissingPoint(GetDlgItem(IDC_RS_START_POINT), text);
        RefreshFields();
        return;
    }
    // Compared before the call below, which overwrites m_startPoint. An emptied field passes the
    // test above and counts as a change when a point was named before.
    if (text != m_startPoint)
        m_changed = 1;
    StartPointFromName(text);
}

void CAlignSettings::OnPickStartPoint()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame || !m_road)
        return;
    // The answer comes back to the dialog that asked, even when another
    // road settings dialog was made since.
    s_settings = this;
    // The dialog makes way for the map while the point is picked. OnStartPointPicked shows it
    // again whatever the outcome.
    HideModeless();
    frame->ActivateSelectPointTool(1, CString(CLoadStr(IDS_PICK_PROMPT)).GetString(), nullptr,
                                   &CAlignSettings::OnStartPointPicked, 1, nullptr);
}

// The tool is switched off first, whatever the result. If the dialog has been destroyed in the
// meantime the pointer is null and nothing else happens.
void CAlignSettings::OnStartPointPicked(int result, CgPointKV* point)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
    CAlignSettings* self = s_settings;
    if (!self)
        return;
    if (result == kPickedObject && point && self->m_hWnd) {
        // A picked point is no change of the surveyor's typing: the changed flag stays.
        const CString name = point->getName();
        self->SetDlgItemText(IDC_RS_START_POINT, name);
        self->StartPointFromName(name);
    }
    self->ShowModeless(1);
}

// Hands the road to staking. Pending entries are read first, then the source is written to the
// road and kept, then the length is checked; the dialog is hidden only when staking really starts.
void CAlignSettings::OnStake()
{
    if (!m_road || !ReadEntries())
        return;
    CKestrovaApp* app = app_object();
    if (m_boxes[2]) {
        // The chosen surface becomes the road's own and the active one of the application.
        const int index = m_surfaces.m_hWnd ? m_surfaces.GetCurSel() : -1;
        auto* surface = index >= 0 ? reinterpret_cast<Surface*>(m_surfaces.GetItemData(index)) : nullptr;
        if (surface) {
            m_road->roadSurface = surface;
            if (app)
                app->SetActiveSurface(surface);
        } else {
            // A ticked surface box with no surface selected is cleared. This must come before the
            // flags are copied below, or the road would claim a surface source it does not have.
            SetChecked(IDC_RS_SURFACE_BOX, 0);
        }
    }
    m_road->roadCrossSectFlag = m_boxes[0];
    m_road->roadSurfaceFlag = m_boxes[2];
    m_road->roadTemplateFlag = m_boxes[1];
    // The sources are in force from here: kept at once.
    RoadStakeSetup::Keep(*m_road);
    // A road without length is refused with the manager's message and the
    // settings stay open to mend it.
    StkManager* stk = app ? app->GetStkManager() : nullptr;
    if (!stk || !stk->CheckAlignmentLength(m_road))
        return;
    HideModeless();
    stk->StakeAlignment(m_road, 1);
}

// Saves and closes. A refused entry keeps the dialog open. Tangency is checked before saving, so
// the job is written after that check, and both are skipped when nothing changed.
void CAlignSettings::OnOK()
{
    if (!ReadEntries())
        return;
    if (m_changed && m_road) {
        m_road->CheckTangency(1);
        SaveJob();
    }
    OnCancel();
}

// The way out for OK as well as Cancel. Entries accepted earlier are already in the road and are
// not taken back here.
void CAlignSettings::OnCancel()
{
    HideModeless();
    // Back to the road list the settings were opened from, once it has
    // shown the job's roads; otherwise back to the map.
    CKestrovaApp* app = app_object();
    StkManager* stk = app ? app->GetStkManager() : nullptr;
    if (stk && stk->HasAlignmentDlg()) {
        CAlignmentDlg* list = stk->GetAlignmentDlg();
        // The road list is shown again just when it reports its list as shown; in any other case
        // the code falls through to the main window.
        if (list->GetListShown() == 1) {
            list->ShowModeless(1);
            // The list's preview shows the road as it now is.
            list->DrawSelected(0);
            return;
        }
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->RefitWindow();
}

void CAlignSettings::OnPaint()
{
    // Made before the early return, because the window has to be validated on every paint, also
    // when the layout is up to date.
    CPaintDC dc(this);
    if (!m_bLayoutDirty)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    m_bLayoutDirty = 0;
}
