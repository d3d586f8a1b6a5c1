// The store and edit point dialog: preparing the point, the identifier
// checks and the store sequence.
#include "app/points/DlgEditPnts.h"

#include <cmath>

#include "app/cogo/PntEditAdvanced.h"
#include "app/core/EntryRefusal.h"
#include "app/core/FileTexts.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/gnss/GPSConfig.h"
#include "app/gnss/G2Data.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCView.h"
#include "app/points/EdFcfDoc.h"
#include "app/points/FeatureDB.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "compute/FeatureControl.h"
#include "compute/Shot.h"
#include "compute/StatusRecords.h"
#include "compute/crds.h"
#include "compute/fcode.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "model/EnumTypes.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_NO_CODE = 22087;
constexpr UINT IDS_NO_DESCRIPTION = 22088;
constexpr UINT IDS_USE_NEARBY = 21291;
constexpr UINT IDS_TITLE_NEW = 29100;
constexpr UINT IDS_TITLE_EDIT = 29101;
constexpr UINT IDS_STORE = 29102;
constexpr UINT IDS_SIDESHOT = 29103;
constexpr UINT IDS_TRAVERSE = 29104;
constexpr UINT IDS_SIDESHOT_TIP = 29105;
constexpr UINT IDS_TRAVERSE_TIP = 29106;
constexpr UINT IDS_ID_REQUIRED = 29107;
constexpr UINT IDS_ID_INVALID = 29108;
constexpr UINT IDS_ID_RANGE = 29109;
constexpr UINT IDS_ID_BLANK = 29110;
constexpr UINT IDS_ID_IN_USE = 29111;
constexpr UINT IDS_OVERWRITE = 29112;
constexpr UINT IDS_USE_ALTERNATIVE = 29113;
constexpr UINT IDS_ALLOW_ALPHA = 29114;
constexpr UINT IDS_NO_POSITION = 29115;
constexpr UINT IDS_DESC_CHARACTERS = 29116;
// A name whose next one would be longer than a name may be.
constexpr UINT IDS_NO_NEXT_NAME = 38193;
constexpr UINT IDS_NEW_CODE = 29117;
constexpr UINT IDS_TARGET_HEIGHT = 29118;
constexpr UINT IDS_ANTENNA_HEIGHT = 29119;

// The linework command the application holds is one of these three numbers, or 0 when no linework
// is being drawn. OnLinework sets it, UpdateLineworkButtons shows it, and StorePoint hands it to
// the store and the figures.
constexpr int kLineCommandLine = 2332;
constexpr int kLineCommandSpline = 2333;
constexpr int kLineCommandArc = 2334;
// The store's name check that asks for numeric identifiers.
constexpr int kErrorNotNumeric = CSvPnts::kErrorNotNumeric;

// Null when the running application is not a CKestrovaApp, so the helpers below test it before
// going on to the document, and their callers test what the helpers return.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSvPnts* PointStore()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

CSurveyUtility* Utility()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

CEdFcfDoc* FeatureCodes()
{
    CKestrovaApp* app = App();
    return app && app->GetDocument() ? app->GetFeatureCodeDoc() : nullptr;
}

// A result of 1 proves that App() and its GetFeatureDB() are not null. OnInitDialog and
// AcceptDescription rely on this and use both without a further test, so a condition dropped here
// has to be tested there.
int FeatureTablesLoaded()
{
    CKestrovaApp* app = App();
    return app && app->IsFeatureTablesLoaded() && app->GetDocument() && app->GetFeatureDB() ? 1 : 0;
}

// The first matching option wins, in the order tested: options holding both the measured and the
// staked bit give role 1, not 8. With none of the four bits the role is 0.
int RoleOfOptions(unsigned options)
{
    if (options & EDITPNT_ROLE_MEASURED)
        return 1;
    if (options & EDITPNT_ROLE_CALCULATED)
        return 4;
    if (options & EDITPNT_ROLE_ENTERED)
        return 6;
    if (options & EDITPNT_ROLE_STAKED)
        return 8;
    return 0;
}

// The text behind id must hold one string placeholder and no other, since Format trusts it to
// match the single argument.
CString Formatted(UINT id, const CString& a)
{
    CString text;
    text.Format(CLoadStr(id), a.GetString());
    return text;
}

}  // namespace

// Static, so the note remembered is shared by every instance of the dialog. EditPoint puts it into
// a new point while s_keepNote is set, and otherwise starts that point with an empty note.
int CDlgEditPnts::s_keepNote = 0;
CString CDlgEditPnts::s_rememberedNote;

IMPLEMENT_DYNAMIC(CDlgEditPnts, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgEditPnts, CXGDialog)
ON_WM_PAINT()
ON_WM_TIMER()
ON_EN_KILLFOCUS(CDlgEditPnts::IDC_EP_ID, OnIdKillFocus)
ON_EN_KILLFOCUS(CDlgEditPnts::IDC_EP_COORD0, OnCoord0KillFocus)
ON_EN_KILLFOCUS(CDlgEditPnts::IDC_EP_COORD1, OnCoord1KillFocus)
ON_EN_KILLFOCUS(CDlgEditPnts::IDC_EP_COORD2, OnCoord2KillFocus)
ON_EN_CHANGE(CDlgEditPnts::IDC_EP_HEIGHT, OnHeightChange)
ON_EN_KILLFOCUS(CDlgEditPnts::IDC_EP_HEIGHT, OnHeightKillFocus)
ON_EN_CHANGE(CDlgEditPnts::IDC_EP_DESC, OnDescChange)
ON_EN_KILLFOCUS(CDlgEditPnts::IDC_EP_DESC, OnDescKillFocus)
ON_LBN_SELCHANGE(CDlgEditPnts::IDC_EP_CODE_LIST, OnCodeListSelChange)
ON_CONTROL(LBN_SETFOCUS, CDlgEditPnts::IDC_EP_CODE_LIST, OnCodeListSetFocus)
ON_CONTROL(LBN_KILLFOCUS, CDlgEditPnts::IDC_EP_CODE_LIST, OnCodeListKillFocus)
ON_BN_CLICKED(CDlgEditPnts::IDC_EP_PICK_CODE, OnPickCode)
ON_BN_CLICKED(CDlgEditPnts::IDC_EP_NOTE, OnNote)
ON_BN_CLICKED(CDlgEditPnts::IDC_EP_ATTRIBUTES, OnAttributes)
ON_BN_CLICKED(CDlgEditPnts::IDC_EP_ADVANCED, OnAdvanced)
ON_COMMAND_RANGE(CDlgEditPnts::IDC_EP_ARC, CDlgEditPnts::IDC_EP_SPLINE, OnLinework)
ON_BN_CLICKED(CDlgEditPnts::IDC_EP_DETAILS, OnDetails)
ON_BN_CLICKED(IDC_XG_EXTRA, OnTraverse)
END_MESSAGE_MAP()

CDlgEditPnts::CDlgEditPnts(CWnd* parent)
    : CXGDialog(OrientedTemplate(IDD_PORTRAIT, IDD_LANDSCAPE), parent)
{
    m_pnt.InitPnt();
}

CDlgEditPnts::~CDlgEditPnts() = default;

// Runs in both directions: with m_bSaveAndValidate set the fields go into the strings, otherwise
// the strings go into the fields. The height and the description are left out of some passes, so
// adding a plain DDX_Text for either would undo the guards below.
void CDlgEditPnts::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EP_HEIGHT_LABEL, m_heightLabel);
    DDX_Control(pDX, IDC_EP_CODE_LIST, m_codeList);
    DDX_Control(pDX, IDC_EP_DESC, m_desc);
    DDX_Control(pDX, IDC_EP_COORD0, m_coord[0]);
    DDX_Control(pDX, IDC_EP_COORD1, m_coord[1]);
    DDX_Control(pDX, IDC_EP_COORD2, m_coord[2]);
    DDX_Control(pDX, IDC_EP_ID, m_id);
    DDX_Control(pDX, IDC_EP_HEIGHT, m_height);
    DDX_Control(pDX, IDC_EP_PICK_CODE, m_btnPickCode);
    DDX_Control(pDX, IDC_EP_NOTE, m_btnNote);
    DDX_Control(pDX, IDC_EP_ATTRIBUTES, m_btnAttributes);
    DDX_Control(pDX, IDC_EP_ARC, m_btnArc);
    DDX_Control(pDX, IDC_EP_LINE, m_btnLine);
    DDX_Control(pDX, IDC_EP_SPLINE, m_btnSpline);
    DDX_Control(pDX, IDC_EP_ADVANCED, m_btnAdvanced);
    DDX_Control(pDX, IDC_EP_DETAILS, m_btnDetails);
    // A coordinate field holding a refused entry keeps it while the fields
    // are written anew: the surveyor is correcting it.
    for (int i = 0; i < 3; ++i)
        kv::entry::DDX_Entry(pDX, IDC_EP_COORD0 + i, m_strCoord[i]);
    DDX_Text(pDX, IDC_EP_ID, m_strId);
    // While the surveyor types a height the field keeps what is typed.
    if (pDX->m_bSaveAndValidate || !m_bKeepHeightText)
        kv::entry::DDX_Entry(pDX, IDC_EP_HEIGHT, m_strHeight);
    DDX_Text(pDX, IDC_EP_HEIGHT_LABEL, m_strHeightLabel);
    DDX_Text(pDX, IDC_EP_LABEL0, m_strLabel[0]);
    DDX_Text(pDX, IDC_EP_LABEL1, m_strLabel[1]);
    DDX_Text(pDX, IDC_EP_LABEL2, m_strLabel[2]);
    // The description is written by the completion itself: a data exchange
    // must not fire its change handler with a stale text.
    if (pDX->m_bSaveAndValidate)
        DDX_Text(pDX, IDC_EP_DESC, m_strDesc);
}

CString CDlgEditPnts::MessageTitle() const { return GetAppTitle(); }

void CDlgEditPnts::Tell(const CString& message) const
{
    CPrompt prompt(MessageTitle(), 4);
    prompt.ShowMessage(message);
}

// Returns 1 with pnt filled from a stored point that lies close to the working point, once the
// surveyor agrees to use it. It returns 0 when there is no point store, no horizontal position, no
// neighbour within the tolerance, or the answer is no; pnt is then left as it was.
int CDlgEditPnts::OfferNearbyPoint(Pnt* pnt, const CString& title)
{
    CSvPnts* store = PointStore();
    CgPointsKV* group = store ? store->GetPoints() : nullptr;
    CSurveyUtility* util = Utility();
    if (!group || !crds_xyDefined(&m_pnt))
        return 0;
    // The tolerance is 0.001 in length unit 1, converted to the job's length unit because the
    // search compares it with job coordinates. Without the conversion the reach of the search
    // would change with the unit of the job.
    const double tolerance = util ? util->ConvertLength(0.001, 1, util->GetLengthUnit(0)) : 0.001;
    CgPointKV* nearest = group->FindNearestPoint(tolerance, m_pnt.northing, m_pnt.easting, m_pnt.elevation, 1);
    if (!nearest)
        return 0;
    CPrompt ask(title, 4);
    if (ask.AskYesNo(CLoadStr(IDS_USE_NEARBY), 1) != 1)
        return 0;
    nearest->getPnt(pnt);
    return 1;
}

// Prepares the working copy m_pnt, runs the dialog on it and copies it back on OK. Returns 1 when
// a point was accepted or a nearby one taken, 2 on cancel or a null pnt, and otherwise the raw
// DoModal result. The caller's point is not written on cancel, because the handlers work on m_pnt
// alone.
int CDlgEditPnts::EditPoint(Pnt* pnt, unsigned options, Shot* shot, G2DataStatistics* stats, const CString& title)
{
    if (!pnt)
        return 2;
    // One dialog object may run several times, as in KeyInPoints, so the state of the last run is
    // reset here. While m_bInitialised is 0 the focus handlers for the name and the coordinates
    // return at once, which keeps them from acting on half-built fields.
    m_bInitialised = 0;
    m_bOverwrite = 0;
    m_pStoredPoint = nullptr;
    m_bSideshot = 1;
    m_nOptions = options;
    m_pShot = shot;
    m_pStats = stats;
    m_pnt = *pnt;

    // A point without a horizontal position keeps it unset: its fields open
    // empty and OK asks for one, rather than storing it at the origin.
    if (crds_xyDefined(&m_pnt) && !defined(m_pnt.elevation))
        m_pnt.elevation = 0.0;

    CKestrovaApp* app = App();
    CSvPnts* store = PointStore();
    // A key other than 0 means the point is already in the store. Its role, geometry, attribute,
    // survey type and zone are read into members here, because StorePoint passes them back as
    // separate arguments and would otherwise replace them with values of another point.
    if (m_pnt.key != 0) {
        m_bNewPoint = 0;
        CgPoint* stored = store ? store->IdLookup(m_pnt.key) : nullptr;
        if (!stored) {
            m_pnt.key = 0;
        } else {
            m_pStoredPoint = stored;
            m_nDtmAttribute = stored->hasValue_DTMAttribute() ? stored->getDTMAttribute() : 12;
            m_nRole = stored->hasValue_Role() ? stored->getRole() : 0;
            m_nPointGeometry = stored->hasValue_PointGeometry() ? stored->getPointGeometry() : 1;
            m_nSurvPntType = stored->hasValue_PntSurv() ? stored->getPntSurv() : 0;
            m_nZoneNumber = stored->hasValue_ZoneNumber() ? stored->getZoneNumber() : 0;
        }
    } else {
        m_bNewPoint = 1;
        // The proposed name is the setup manager's next one, or "1" when it has none, moved on by
        // the store to a name not in use. With EDITPNT_KEEP_ID the caller's own name and
        // description stay.
        if (!Has(EDITPNT_KEEP_ID)) {
            CString next;
            if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
                next = setup->GetNextPointId();
            if (next.IsEmpty())
                next = L"1";
            if (store)
                next = store->GetUnusedName(next);
            m_pnt.SetIdTxt(next);
            CString desc;
            if (app)
                app->GetCurrentDescription(desc);
            m_pnt.SetDesc(desc);
        }
        m_pnt.SetNote(s_keepNote ? s_rememberedNote : CString());
        m_nDtmAttribute = 1;
        m_nRole = RoleOfOptions(options);
        m_nSurvPntType = 0;
        const int command = app ? app->GetLineCommand() : 0;
        // Points on a spline or an arc get geometry 2, those on a line or outside linework get 1.
        // The command is read when the dialog is prepared, while StorePoint reads it again at the
        // store.
        m_nPointGeometry = command == kLineCommandSpline || command == kLineCommandArc ? 2 : 1;
        m_nZoneNumber = 0;
    }

    // These two texts are placeholders for an absent description. They are emptied so that the
    // field opens blank and the placeholder is not offered to the surveyor as a new feature code.
    if (m_pnt.desc == CLoadStr(IDS_NO_CODE) || m_pnt.desc == CLoadStr(IDS_NO_DESCRIPTION))
        m_pnt.desc.Empty();
    // A description holding a colon is split: the code part becomes the description and the rest
    // becomes the note, replacing the note set above. When there is no code part, the rest becomes
    // the description and the note is kept.
    if (m_pnt.desc.Find(L':') >= 0) {
        wchar_t code[FCODE_PART_MAX + 1] = {};
        wchar_t rest[FCODE_PART_MAX + 1] = {};
        int number = 0;
        fcode_brkDesc(m_pnt.desc.GetString(), L':', L'~', code, &number, rest);
        if (code[0] != 0) {
            m_pnt.SetDesc(code);
            m_pnt.SetNote(rest);
        } else {
            m_pnt.SetDesc(rest);
        }
    }

    // Taken after the placeholder and the colon have been dealt with, so it equals what the field
    // will show. AcceptDescription compares against it to tell a typed description from an
    // untouched one; taken earlier, an untouched "A:b" would count as typed.
    m_strStoredDesc = m_bNewPoint ? CString() : m_pnt.desc;
    m_strTitle = !title.IsEmpty() ? title : CString(CLoadStr(m_bNewPoint ? IDS_TITLE_NEW : IDS_TITLE_EDIT));

    // Asked before the window opens. If the surveyor takes the nearby point, pnt already holds it
    // and the dialog is skipped, so nothing is stored and the count of stored points stays.
    if (Has(EDITPNT_SNAP) && OfferNearbyPoint(pnt, title))
        return 1;

    const INT_PTR result = DoModal();
    if (result != IDOK)
        return result == IDCANCEL ? 2 : static_cast<int>(result);
    *pnt = m_pnt;
    // Set after the copy, which would otherwise overwrite it with the status of the working point.
    pnt->status = 1;
    return 1;
}

// Opens the dialog for one new point after another until a run returns something other than 1. The
// result is the number of points stored through this dialog object; EditPoint does not reset that
// count, and StorePoint leaves overwritten points out of it.
int CDlgEditPnts::KeyInPoints()
{
    CKestrovaApp* app = App();
    // Where the points keyed in stand: the map is drawn again there.
    std::vector<nvgraphics::Point3> places;
    for (;;) {
        Pnt pnt;
        pnt.InitPnt();
        pnt.SetCoords(0.0, 0.0, 0.0);
        if (EditPoint(&pnt, EDITPNT_ROLE_ENTERED, nullptr, nullptr, CString()) != 1)
            break;
        CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
        CSvPnts* store = doc ? doc->GetPointStore() : nullptr;
        nvgraphics::Point3 at;
        // The point is looked up by the name it was stored under, which the surveyor may have
        // changed in the dialog. A point that is not found or has no marker place adds nothing to
        // the places to redraw.
        if (CgPointKV* stored = store ? store->FindPoint(pnt.GetIdTxt()) : nullptr; stored && stored->MarkerPlace(at))
            places.push_back(at);
    }
    // The map is updated once for the whole series, after the last point, rather than after each
    // one.
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplayAround(places);
    return m_nStored;
}

BOOL CDlgEditPnts::OnInitDialog()
{
    SetTitle(m_strTitle);
    SetHelpFile(L"store_edit_points.htm");
    // The button row follows from what is being stored. Without a shot, or with
    // EDITPNT_PLAIN_BUTTONS, there is one store button, or one closing button for viewing. A shot
    // gives a sideshot button, and a traverse button beside it unless EDITPNT_SINGLE_STORE is set.
    const bool plainButtons = !m_pShot || Has(EDITPNT_PLAIN_BUTTONS);
    if (plainButtons) {
        if (Has(EDITPNT_VIEW_ONLY)) {
            SetButtonLayout(2);
            SetCancelButton(GetHeaderCaption());
        } else {
            SetButtonLayout(1);
            SetOkButton(Has(EDITPNT_NO_STORE) ? GetDefaultText4() : CString(CLoadStr(IDS_STORE)));
        }
    } else if (Has(EDITPNT_SINGLE_STORE)) {
        SetButtonLayout(1);
        SetOkButton(CLoadStr(IDS_SIDESHOT), 594, 628);
        SetOkTooltip(CLoadStr(IDS_SIDESHOT_TIP));
    } else {
        SetButtonLayout(3);
        SetOkButton(CLoadStr(IDS_SIDESHOT), 594, 628);
        SetOkTooltip(CLoadStr(IDS_SIDESHOT_TIP));
        SetExtraButton(CLoadStr(IDS_TRAVERSE), 594, 628);
        SetExtraTooltip(CLoadStr(IDS_TRAVERSE_TIP));
    }
    // The controls are attached during the base call through DoDataExchange, so the code that uses
    // the button and edit members has to follow it.
    CXGDialog::OnInitDialog();
    SetWindowText(m_strTitle);

    struct {
        CBtn* button;
        int id;
    } buttons[] = {{&m_btnPickCode, IDC_EP_PICK_CODE}, {&m_btnNote, IDC_EP_NOTE},
                   {&m_btnAttributes, IDC_EP_ATTRIBUTES}, {&m_btnArc, IDC_EP_ARC},
                   {&m_btnLine, IDC_EP_LINE},           {&m_btnSpline, IDC_EP_SPLINE},
                   {&m_btnAdvanced, IDC_EP_ADVANCED},   {&m_btnDetails, IDC_EP_DETAILS}};
    for (const auto& b : buttons) {
        CString caption;
        b.button->GetWindowText(caption);
        // The three linework buttons are toggles, since they show which command is in force; the
        // others are plain push buttons.
        const int toggle = b.id == IDC_EP_ARC || b.id == IDC_EP_LINE || b.id == IDC_EP_SPLINE ? 1 : 0;
        b.button->Initialize(this, b.id, 0, caption, toggle, 0, 1);
        // The caption is kept because FillFields writes the note itself on this button and needs
        // the original wording back when the note is empty.
        if (b.id == IDC_EP_NOTE)
            m_strNoteCaption = caption;
    }
    // The name and the description stop at what the point table holds: a
    // text typed past it would be stored cut.
    m_desc.SetLimitText(CCgPointDB::kDescWidth);
    for (CEditEx& field : m_coord)
        field.SetLimitText(256);
    m_id.SetLimitText(CCgPointDB::kNameWidth);
    m_height.SetLimitText(256);

    if (FeatureTablesLoaded())
        App()->GetFeatureDB()->ResetPointState();

    FillCodeList();
    m_codeList.ShowWindow(SW_HIDE);
    // ApplyFieldStates comes before FillFields because it sets the label strings, and the data
    // exchange in FillFields writes those strings to the window.
    m_heightInForce = CurrentHeight();
    ApplyFieldStates();
    FillFields(1);
    UpdateLineworkButtons();
    m_btnDetails.EnableWindow(m_pShot || m_pStats ? TRUE : FALSE);
    m_btnAttributes.EnableWindow(FeatureTablesLoaded() ? TRUE : FALSE);

    if (!Has(EDITPNT_ID_READONLY)) {
        m_desc.SetFocus();
        m_desc.SetSel(0, -1);
    }
    // Set last, so that focus changes and field writes during the set-up do not reach the handlers
    // that test it.
    m_bInitialised = 1;
    // The dialog framework expects FALSE when the handler has placed the focus itself, as is done
    // above for the description, and TRUE when it should choose the first control.
    return Has(EDITPNT_ID_READONLY) ? TRUE : FALSE;
}

// Sets what is visible, editable and enabled from the kind of point and the options. The blocks
// build on each other and the later ones add restrictions, so their order matters:
// EDITPNT_HIDE_EXTRAS, for example, takes back a height shown for a shot. Attributes and details
// stay usable in a view-only dialog.
void CDlgEditPnts::ApplyFieldStates()
{
    if (!m_hWnd)
        return;
    if (!m_bNewPoint) {
        m_btnArc.ShowWindow(SW_HIDE);
        m_btnLine.ShowWindow(SW_HIDE);
        m_btnSpline.ShowWindow(SW_HIDE);
        m_id.SetReadOnly(TRUE);
    }
    // The height goes with a new observation only.
    m_nHeightShow = SW_HIDE;
    if (m_bNewPoint && m_pShot) {
        m_strHeightLabel = CLoadStr(IDS_TARGET_HEIGHT);
        m_nHeightShow = SW_SHOW;
    } else if (m_bNewPoint && m_pStats) {
        m_strHeightLabel = CLoadStr(IDS_ANTENNA_HEIGHT);
        m_nHeightShow = SW_SHOW;
    }
    if (Has(EDITPNT_HIDE_EXTRAS))
        m_nHeightShow = SW_HIDE;
    m_heightLabel.SetWindowText(m_strHeightLabel);
    m_heightLabel.ShowWindow(m_nHeightShow);
    m_height.ShowWindow(m_nHeightShow);
    m_height.EnableWindow(Has(EDITPNT_HEIGHT_DISABLED) ? FALSE : TRUE);

    if (CSurveyUtility* util = Utility()) {
        for (int i = 0; i < 3; ++i) {
            util->GetUnitName(m_strLabel[i], i, 0, 1, -1);
            SetDlgItemText(IDC_EP_LABEL0 + i, m_strLabel[i]);
        }
    }
    // Coordinates may be typed when the role allows it and neither option forbids it. The
    // read-only style set here also steers ReadCoordField, which skips such a field, so OK cannot
    // change a coordinate that was locked.
    const bool editable =
        RoleCoordinatesKeyed(m_nRole, m_bNewPoint != 0) && !Has(EDITPNT_COORDS_READONLY) && !Has(EDITPNT_VIEW_ONLY);
    for (CEditEx& field : m_coord)
        field.SetReadOnly(editable ? FALSE : TRUE);

    if (Has(EDITPNT_ID_READONLY)) {
        m_id.SetReadOnly(TRUE);
        m_desc.SetReadOnly(TRUE);
        m_btnPickCode.EnableWindow(FALSE);
    }
    if (Has(EDITPNT_VIEW_ONLY)) {
        m_id.SetReadOnly(TRUE);
        m_desc.SetReadOnly(TRUE);
        m_height.SetReadOnly(TRUE);
        for (CBtn* b : {&m_btnPickCode, &m_btnNote, &m_btnArc, &m_btnLine, &m_btnSpline, &m_btnAdvanced})
            b->EnableWindow(FALSE);
    }
    if (Has(EDITPNT_HIDE_EXTRAS)) {
        for (CBtn* b : {&m_btnAttributes, &m_btnArc, &m_btnLine, &m_btnSpline, &m_btnAdvanced, &m_btnDetails})
            b->ShowWindow(SW_HIDE);
    }
}

// Writes the working point into the fields. With rewriteHeight 1 the height is formatted anew from
// the shot, or from the antenna height of the active profile when there is no shot; with another
// value the text in the height field stays as typed.
void CDlgEditPnts::FillFields(int rewriteHeight)
{
    CSurveyUtility* util = Utility();
    if (rewriteHeight == 1) {
        m_strHeight.Empty();
        if (m_pShot && defined(m_pShot->targetHt)) {
            CSurveyUtility::DistanceOptions o;
            if (util)
                util->FormatDistance(m_strHeight, m_pShot->targetHt, o);
        } else if (m_pStats) {
            if (CGPSConfig* config = CGPSConfig::GetManagerConfig()) {
                const double metres = config->GetActiveProfile().Antenna.Height;
                CSurveyUtility::DistanceOptions o;
                o.fromUnit = 1;
                if (util && defined(metres))
                    util->FormatDistance(m_strHeight, metres, o);
            }
        }
    }
    // The strings are filled even when there is no window; the write to the fields further down is
    // what needs one.
    m_strId = m_pnt.GetIdTxt();
    const double values[3] = {m_pnt.northing, m_pnt.easting, m_pnt.elevation};
    if (util) {
        util->SetCoordValuesFromPnt(m_pnt);
        for (int i = 0; i < 3; ++i) {
            // Which of the three the field shows is the job's order; an
            // unset coordinate shows as nothing.
            util->FormatCoordField(m_strCoord[i], i, 0, 0, -1);
            // Finds out which coordinate a field stands for by writing 1.0 through that field into
            // an otherwise unset point. If the job shows easting first, field 0 puts the 1.0 into
            // probe.easting, so shown is values[1] and the field is emptied when the easting is
            // unset.
            Pnt probe;
            probe.SetCoords(UNSET_VALUE, UNSET_VALUE, UNSET_VALUE);
            if (i == 2)
                util->SetCoordField3(1.0, &probe, nullptr, nullptr, nullptr);
            else if (i == 0)
                util->SetCoordField1(1.0, &probe, nullptr, nullptr);
            else
                util->SetCoordField2(1.0, &probe, nullptr, nullptr);
            const double shown = probe.northing == 1.0 ? values[0] : probe.easting == 1.0 ? values[1] : values[2];
            if (!defined(shown))
                m_strCoord[i].Empty();
        }
    }
    if (m_btnNote.m_hWnd) {
        if (!m_pnt.GetNote().IsEmpty()) {
            m_btnNote.SetWindowText(m_pnt.GetNote());
        } else {
            m_btnNote.SetWindowText(m_strNoteCaption);
        }
    }
    m_strDesc = m_pnt.GetDesc();
    // Remembers the exact text shown, so that ReadCoordField can recognise an untouched field. A
    // northing of 100.12345 shown as "100.123" keeps its full value when the field is merely
    // visited; reading the text back would cut it to 100.123.
    for (int i = 0; i < 3; ++i)
        m_strCoordWritten[i] = m_strCoord[i];
    if (!m_hWnd)
        return;
    // Writing the fields can raise notifications that lead back into CoordKillFocus, which returns
    // while this is above 0. It is a counter, so that a nested call does not end the guard of the
    // outer one.
    ++m_bWritingFields;
    m_bKeepHeightText = rewriteHeight == 1 ? 0 : 1;
    UpdateData(FALSE);
    m_bKeepHeightText = 0;
    // Written directly because DoDataExchange leaves the description out when it fills the window.
    // Without this line the field would not show a changed description.
    m_desc.SetWindowText(m_strDesc);
    --m_bWritingFields;
}

// Takes the typed name into the working point and then rewrites the fields, so the surveyor sees
// the name as the point holds it. The checks on the name wait until ValidateIdentifier.
void CDlgEditPnts::OnIdKillFocus()
{
    if (!m_bInitialised)
        return;
    CString text;
    m_id.GetWindowText(text);
    if (text != m_pnt.GetIdTxt())
        m_pnt.SetIdTxt(text);
    FillFields(1);
}

// Reads one coordinate field into the working point. True means the store may go on: the field was
// read, untouched, read-only or absent. False means the entry was refused and m_pnt keeps its old
// value. With tell false, an entry already refused is not reported a second time.
bool CDlgEditPnts::ReadCoordField(int field, bool tell)
{
    CSurveyUtility* util = Utility();
    CEditEx& edit = m_coord[field];
    if (!util || !edit.m_hWnd || (edit.GetStyle() & ES_READONLY))
        return true;
    CString text;
    edit.GetWindowText(text);
    // The text the dialog wrote stands for the point's own value, which may
    // carry more decimals than it shows.
    if (text == m_strCoordWritten[field])
        return true;
    // Trimmed after the comparison above, which needs the text exactly as it was written. A field
    // left blank skips the reading and passes the unset value on, which clears that coordinate.
    text.Trim();
    double value = UNSET_VALUE;
    CString title = m_strLabel[field];
    title.TrimRight(L':');
    if (!text.IsEmpty()) {
        // Store tapped from a field: leaving the field has just told the
        // surveyor about this very entry.
        CString typed;
        edit.GetWindowText(typed);
        // If "12x" was refused on leaving the field, a tap on Store finds the same text here, puts
        // the focus back and stops without repeating the message. A text changed since then is
        // read afresh below.
        if (!tell && typed == m_strRefused[field]) {
            edit.SetFocus();
            return false;
        }
        if (!kv::entry::ReadDistance(*util, &edit, title, &value)) {
            m_strRefused[field] = typed;
            return false;
        }
    }
    // Forgotten once an entry has been accepted, so that the same wrong text typed later is
    // reported again.
    m_strRefused[field].Empty();
    // The field is a position on the screen, not a fixed axis. The three setters place the value
    // according to the job's coordinate order, which is why northing and easting are not assigned
    // here directly.
    if (field == 0)
        util->SetCoordField1(value, &m_pnt, nullptr, nullptr);
    else if (field == 1)
        util->SetCoordField2(value, &m_pnt, nullptr, nullptr);
    else
        util->SetCoordField3(value, &m_pnt, nullptr, nullptr, nullptr);
    return true;
}

void CDlgEditPnts::CoordKillFocus(int field, int)
{
    if (!m_bInitialised || m_bWritingFields)
        return;
    // A refused entry stays as typed, and the working point keeps its value.
    if (ReadCoordField(field, true))
        FillFields(1);
}

void CDlgEditPnts::OnCoord0KillFocus() { CoordKillFocus(0, IDC_EP_COORD0); }
void CDlgEditPnts::OnCoord1KillFocus() { CoordKillFocus(1, IDC_EP_COORD1); }
void CDlgEditPnts::OnCoord2KillFocus() { CoordKillFocus(2, IDC_EP_COORD2); }

void CDlgEditPnts::OnLinework(UINT id)
{
    CKestrovaApp* app = App();
    if (!m_bInitialised || !app)
        return;
    const int command = id == static_cast<UINT>(IDC_EP_LINE)     ? kLineCommandLine
                        : id == static_cast<UINT>(IDC_EP_SPLINE) ? kLineCommandSpline
                                                                  : kLineCommandArc;
    // Pressing the button of the command in force switches linework off: with the line command
    // 2332 active, another press on Line sets 0. Pressing a different button replaces the command.
    app->SetLineCommand(app->GetLineCommand() == command ? 0 : command);
    UpdateLineworkButtons();
}

void CDlgEditPnts::UpdateLineworkButtons()
{
    CKestrovaApp* app = App();
    const int command = app ? app->GetLineCommand() : 0;
    m_btnLine.SetCheck(command == kLineCommandLine ? BST_CHECKED : BST_UNCHECKED);
    m_btnSpline.SetCheck(command == kLineCommandSpline ? BST_CHECKED : BST_UNCHECKED);
    m_btnArc.SetCheck(command == kLineCommandArc ? BST_CHECKED : BST_UNCHECKED);
    // An arc cannot follow an arc node: its three points would overlap.
    bool arcAllowed = m_pnt.key == 0;
    // A point already in the store (key other than 0) cannot start an arc. For a new one the last
    // node of the active figure decides: types 1 to 3 disable the button, while no figure or no
    // last node leaves it enabled.
    CFigures* figures = app && app->GetDocument() ? app->GetFigures() : nullptr;
    if (arcAllowed && figures && figures->GetActiveFigure()) {
        const SegmentPnt* last = figures->GetLastNode(figures->GetActiveFigure());
        arcAllowed = !last || (last->type < 1 || last->type > 3);
    }
    m_btnArc.EnableWindow(arcAllowed ? TRUE : FALSE);
}

// The store sequence: read pending entries, check position and characters, settle the name, accept
// the description, store, close. Each refusal returns with the dialog open and the entries in
// place. The questions come after the plain checks, so the surveyor is not asked about a point
// that would be refused anyway.
void CDlgEditPnts::OnOK()
{
    // An entry still being typed (Store tapped straight from the field) is
    // read as leaving the field would read it; one that does not read stops
    // the store.
    for (int field = 0; field < 3; ++field)
        if (!ReadCoordField(field, false))
            return;
    // So is a height being typed, or one refused and still in its field:
    // the point is never stored with a height the surveyor did not give.
    if (!kv::entry::ReadPendingEntries(this, {int(IDC_EP_HEIGHT)}, [this](int) { return ApplyHeight(true); }))
        return;
    if (!UpdateData(TRUE))
        return;
    m_pnt.SetIdTxt(m_strId);
    m_pnt.SetDesc(m_strDesc);
    // The elevation may stay unset, but a point to be stored needs both horizontal coordinates. A
    // caller that passes EDITPNT_NO_STORE receives the point without this check.
    if (!Has(EDITPNT_NO_STORE) && !crds_xyDefined(&m_pnt)) {
        Tell(CLoadStr(IDS_NO_POSITION));
        return;
    }
    // A character the point table cannot store is refused before anything
    // is asked about the name or the description (such as whether to add it
    // as a feature code).
    Pnt texts = m_pnt;
    m_desc.GetWindowText(texts.desc);
    const CString unstorable = CCgPointDBKV::UnstorableText(texts);
    if (!unstorable.IsEmpty()) {
        Tell(CCgPointDBKV::UnstorableMessage(unstorable));
        return;
    }
    // The name comes before the description because AcceptDescription files the feature attributes
    // under it, and the surveyor may still switch to another name here.
    if (!Has(EDITPNT_NO_VALIDATE) && !ValidateIdentifier())
        return;
    if (!AcceptDescription())
        return;
    // With either option set the dialog closes without storing, and the accepted point is handed
    // back through EditPoint.
    if (!Has(EDITPNT_NO_VALIDATE) && !Has(EDITPNT_NO_STORE) && !StorePoint())
        return;
    m_bAccepted = 1;
    CXGDialog::OnOK();
}

void CDlgEditPnts::OnTraverse()
{
    // The choice has to be set before OnOK, which runs the whole store. OnOK returns nothing, so
    // m_bAccepted is cleared first and tells afterwards whether the store went through.
    m_bSideshot = 0;
    m_bAccepted = 0;
    OnOK();
    // A refused store leaves the dialog open for a sideshot as well; the
    // window itself lives on until the modal loop ends either way.
    if (!m_bAccepted)
        m_bSideshot = 1;
}

void CDlgEditPnts::OnCancel() { CXGDialog::OnCancel(); }

// Checks the name in the field and, for a new point, settles a clash with an existing one. True
// leaves the accepted name in m_pnt, with m_bOverwrite set if the surveyor chose to replace the
// point in use. The loop repeats only after the alternative name has been taken.
bool CDlgEditPnts::ValidateIdentifier()
{
    CKestrovaApp* app = App();
    CSvPnts* store = PointStore();
    for (;;) {
        CString id;
        m_id.GetWindowText(id);
        m_pnt.SetIdTxt(id);
        if (id.IsEmpty()) {
            Tell(CLoadStr(IDS_ID_REQUIRED));
            return false;
        }
        if (store && !store->ValidatePointName(id)) {
            CString message, detail, third;
            int code = 0;
            store->GetErrorText(message, detail, third, &code);
            if (message.IsEmpty())
                message = Formatted(IDS_ID_INVALID, id);
            // This refusal comes with a check box to allow letters in names. Ticking it changes
            // the setting, but the store still stops, and the name is checked under the new
            // setting at the next attempt.
            if (code == kErrorNotNumeric) {
                CPrompt prompt(MessageTitle(), 4);
                prompt.ShowMessage(message, CLoadStr(IDS_ALLOW_ALPHA));
                if (prompt.GetCheck() && app)
                    app->m_alphaNumericIds = 1;
            } else {
                Tell(message);
            }
            return false;
        }
        // The number range applies to new points while names are numeric. The limits themselves
        // are allowed: with a range of 1 to 500, "500" passes and "501" is refused.
        if (m_bNewPoint && app && !app->GetAlphaNumericID()) {
            const double number = std::wcstod(id, nullptr);
            const long long value = static_cast<long long>(number);
            if (value < app->m_pointIdMin || value > app->m_pointIdMax) {
                CString text;
                text.Format(CLoadStr(IDS_ID_RANGE), id.GetString(), app->m_pointIdMin, app->m_pointIdMax);
                Tell(text);
                return false;
            }
        }
        // The test for an empty name above must stay ahead of this line, since the last character
        // is found at the length minus 1.
        if (id[0] == L' ' || id[id.GetLength() - 1] == L' ') {
            Tell(CLoadStr(IDS_ID_BLANK));
            return false;
        }
        // A name is refused here, where it is typed, by the same rule the
        // import applies: a comma splits the log's record, a blank the field
        // book's, and the point's photo and voice note are files named
        // after it.
        if (m_bNewPoint && !kv::filetext::PointNameRefused(id).IsEmpty()) {
            Tell(kv::filetext::PointNameMessage(id));
            return false;
        }
        // An edited point is in the store under its own name, so the question about a name in use
        // is for new points.
        if (!m_bNewPoint || !store || !store->PointExists(id))
            return true;
        // In use: overwrite it, or take the next free identifier and check
        // that one again.
        const CString alternative = store->GetUnusedName(id);
        CString text;
        text.Format(CLoadStr(IDS_ID_IN_USE), id.GetString(), alternative.GetString());
        CPrompt ask(MessageTitle(), 4);
        ask.SetOkButton(CLoadStr(IDS_OVERWRITE));
        ask.SetExtraButton(CLoadStr(IDS_USE_ALTERNATIVE));
        const int answer = ask.AskThreeWay(text, 1);
        if (answer == 1) {
            m_bOverwrite = 1;
            return true;
        }
        if (answer != IDC_XG_EXTRA)
            return false;
        // The loop reads the name from the field again, so the alternative must be written to the
        // window as well as to the members. If "101" is in use and "102" is offered, the next pass
        // checks "102" from the start.
        m_bOverwrite = 0;
        m_pnt.SetIdTxt(alternative);
        m_strId = alternative;
        m_id.SetWindowText(alternative);
    }
}

// Takes the typed description into the working point, refuses commas and quotation marks, and
// offers an unknown code for the automap library. False stops the store. Declining the offer does
// not: the point keeps its description.
bool CDlgEditPnts::AcceptDescription()
{
    CKestrovaApp* app = App();
    CString desc;
    m_desc.GetWindowText(desc);
    m_pnt.SetDesc(desc);
    if (m_pnt.desc.Find(L',') >= 0 || m_pnt.desc.Find(L'"') >= 0) {
        Tell(CLoadStr(IDS_DESC_CHARACTERS));
        return false;
    }
    CEdFcfDoc* codes = FeatureCodes();
    // A code the surveyor declined to add is not asked about at every store
    // again, as one added is not.
    // An edited point's description left as it was stored (an imported
    // point's "NS") was not typed here: only a code typed is offered.
    const bool typed = m_bNewPoint || m_pnt.desc != m_strStoredDesc;
    // The question needs all of these: a typed, non-empty code, a code table that neither knows it
    // nor has it marked as declined, the program's setting to ask, and no option against it.
    if (typed && !m_pnt.desc.IsEmpty() && codes && !codes->FindCode(m_pnt.desc) && !codes->IsDeclined(m_pnt.desc) &&
        app && app->m_promptNewDesc && !Has(EDITPNT_NO_NEW_CODE_QUESTION)) {
        CPrompt ask(MessageTitle(), 4);
        if (ask.AskYesNo(Formatted(IDS_NEW_CODE, m_pnt.desc), 1) == 1) {
            AutomapCollectionKV& automap = TheLXDoc().Automap();
            AutomapObjectKV* entry = automap.FindOrAdd(m_pnt.desc);
            if (!entry)
                return false;
            // The new entry is filled before the library is written, so that the file holds the
            // complete entry.
            entry->CopyFromFeatureCode();
            automap.WriteFile();
        } else {
            codes->DeclineCode(m_pnt.desc);
        }
    }
    // EditPoint gives this description to the next new point. It is set before the placeholder is
    // emptied, so the placeholder itself may be carried on; EditPoint clears it again when it
    // opens that point.
    if (app)
        app->SetCurrentDescription(m_pnt.desc);
    if (m_pnt.desc.CompareNoCase(CLoadStr(IDS_NO_CODE)) == 0)
        m_pnt.desc.Empty();
    if (FeatureTablesLoaded() && !Has(EDITPNT_NO_STORE))
        app->GetFeatureDB()->StorePointAttributes(m_pnt.GetIdTxt());
    return true;
}

// Writes the point to the store, then adds a new point to the active figure and prepares the next
// name. A failed store returns false before the figures, the next name or the count are touched.
bool CDlgEditPnts::StorePoint()
{
    CKestrovaApp* app = App();
    CSvPnts* store = PointStore();
    if (!store)
        return false;
    const int command = app ? app->GetLineCommand() : 0;
    if (store->StorePoint(&m_pnt, 1, 1, m_nRole, m_nDtmAttribute, m_nSurvPntType, m_nPointGeometry,
                          static_cast<int>(m_nZoneNumber), command, 1) != 1)
        return false;
    CFigures* figures = app && app->GetDocument() ? app->GetFigures() : nullptr;
    // Only a new point joins a figure, so storing an edited one does not add a second node for it.
    // The figure AddPoint returns becomes the active one, and the next point stored is added to
    // it.
    if (m_bNewPoint && command != 0 && figures) {
        CEdFcfDoc* codes = FeatureCodes();
        FeatureControl* code = codes ? codes->GetCodeOrDefault(m_pnt.desc) : nullptr;
        if (FigInfo* figure = figures->AddPoint(&m_pnt, command, code, figures->GetActiveFigure(), 0, 0)) {
            if (TscStat* state = app->GetState())
                state->figureId = figure->num;
            figures->SetActiveFigure(figure->num);
        }
        // The arc command serves for one point and then gives way to the line command, in keeping
        // with the rule in UpdateLineworkButtons that an arc cannot follow an arc node.
        if (command == kLineCommandArc)
            app->SetLineCommand(kLineCommandLine);
    }
    m_pStoredPoint = store->FindPoint(m_pnt.GetIdTxt());
    if (m_bNewPoint) {
        if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr) {
            CString next = m_pnt.GetIdTxt();
            // The next name follows from the one actually stored, not the one first proposed: a
            // surveyor who types "500" is offered its successor next. An unchanged name means that
            // it could not be incremented.
            store->GetPntNames().IncrementName(next);
            // A name that cannot go on within 32 characters is said so: the
            // surveyor types the next one rather than meet the store's
            // "in use" at the next point.
            if (next == m_pnt.GetIdTxt())
                Tell(Formatted(IDS_NO_NEXT_NAME, next));
            setup->SetNextPointId(next);
        }
    }
    // A changed or overwritten point may be a node of existing figures, so they are all drawn
    // again.
    if ((!m_bNewPoint || m_bOverwrite) && figures)
        figures->DrawAll();
    if (!m_bOverwrite)
        ++m_nStored;
    return true;
}

// The timer and the buttons are released while the window still exists, because KillTimer needs
// its handle. Clearing m_nTimer keeps a second call from killing the timer again.
BOOL CDlgEditPnts::DestroyWindow()
{
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    for (CBtn* b : {&m_btnPickCode, &m_btnNote, &m_btnAttributes, &m_btnArc, &m_btnLine, &m_btnSpline,
                    &m_btnAdvanced, &m_btnDetails})
        b->Clear();
    return CXGDialog::DestroyWindow();
}
