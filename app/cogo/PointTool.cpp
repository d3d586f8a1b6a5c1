/*
 * Shows one object at a time, a project point, a point from elsewhere or a drawing object, and
 * starts the actions that fit it. m_pnt.status records which of the three it is. A map pick, a
 * typed name, a step to a neighbour or a finished dialog sets m_strId and the status; Refresh then
 * resolves the object, sets m_bValid, the HUD text and the marker, and PushTexts puts the name
 * back into the field. IsCommandEnabled decides from status and m_bValid both how the buttons look
 * and whether a handler runs. Actions that open another tool call LeaveBar first.
 */
#include "app/cogo/PointTool.h"

#include <algorithm>

#include "app/cogo/CogoCommon.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Base.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/staking/StkManager.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "model/HeaderElements.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CKVBaseApp.h"

IMPLEMENT_DYNAMIC(CPointTool, CXGToolbar)

using namespace kv::cogo;

BEGIN_MESSAGE_MAP(CPointTool, CXGToolbar)
ON_WM_PAINT()
ON_EN_CHANGE(IDC_PT_ID, OnIdChange)
ON_EN_KILLFOCUS(IDC_PT_ID, OnIdKillFocus)
ON_BN_CLICKED(IDC_PT_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_PT_INVERSE, OnInverse)
ON_BN_CLICKED(IDC_PT_NEW, OnNewPoint)
ON_BN_CLICKED(IDC_PT_EDIT, OnEdit)
ON_BN_CLICKED(IDC_PT_DELETE, OnDelete)
ON_BN_CLICKED(IDC_PT_OFFSET, OnOffset)
ON_BN_CLICKED(IDC_PT_DRAW, OnDraw)
ON_BN_CLICKED(IDC_PT_SHOW, OnShowOnMap)
ON_BN_CLICKED(IDC_PT_STAKE, OnStake)
ON_BN_CLICKED(IDC_PT_STORE, OnStoreAsProject)
ON_BN_CLICKED(IDC_PT_PREVIOUS, OnPrevious)
ON_BN_CLICKED(IDC_PT_NEXT, OnNext)
ON_BN_CLICKED(IDC_PT_SEED, OnSeed)
ON_BN_CLICKED(IDC_PT_CLOSE, OnClose)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_UPDATE_COMMAND_UI(IDC_PT_BROWSE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_INVERSE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_NEW, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_EDIT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_DELETE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_OFFSET, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_DRAW, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_SHOW, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_STAKE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_STORE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_PREVIOUS, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_NEXT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_SEED, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(IDC_PT_CLOSE, OnUpdateCommand)
END_MESSAGE_MAP()

namespace {

constexpr UINT IDS_HUD_DRAWING = 23853, IDS_STORE_DRAWING = 23865, IDS_STORE_OTHER = 23866, IDS_HUD_PROJECT = 23867,
               IDS_HUD_OTHER = 23868;
constexpr UINT IDS_DELETE_TITLE = 23839, IDS_DELETE_CODE = 23869, IDS_DELETE = 23859;
constexpr UINT IDS_DELETE_STATION_CODE = 15302, IDS_DELETE_STATION = 15301, IDS_DELETE_BACKSIGHT_CODE = 15304,
               IDS_DELETE_BACKSIGHT = 15303;
constexpr UINT IDS_SEED_TITLE = 23863, IDS_SEED_NONE1 = 23861, IDS_SEED_NONE2 = 23862, IDS_SEED_CHOOSE = 23860;
// The marker is drawn just while the frame's GetUIMode returns this value.
constexpr int kPointMode = 5;
// Names the bar's own sketch, so it can be deleted without touching other drawings on the map.
const wchar_t* const kSketch = L"pointtoolbar";

struct ButtonSpec {
    int id, image;
    UINT tip;
    int disabled;
};
constexpr ButtonSpec kButtons[] = {
    {CPointTool::IDC_PT_BROWSE, 394, 23848, 3107}, {CPointTool::IDC_PT_INVERSE, 653, 23845, 0},
    {CPointTool::IDC_PT_NEW, 3055, 23849, 3204},   {CPointTool::IDC_PT_EDIT, 3098, 23850, 3200},
    {CPointTool::IDC_PT_DELETE, 3057, 23839, 3203}, {CPointTool::IDC_PT_OFFSET, 649, 23841, 3104},
    {CPointTool::IDC_PT_DRAW, 641, 23852, 3106},   {CPointTool::IDC_PT_SHOW, 603, 23842, 0},
    {CPointTool::IDC_PT_STAKE, 637, 23851, 0},     {CPointTool::IDC_PT_STORE, 0, 23847, 0},
    {CPointTool::IDC_PT_PREVIOUS, 546, 23843, 0},  {CPointTool::IDC_PT_NEXT, 547, 23844, 0},
    {CPointTool::IDC_PT_SEED, 2647, 23846, 0},     {CPointTool::IDC_PT_CLOSE, 595, 23838, 0},
};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// Null while there is no application object or no open document; callers have to test it.
CSvPnts* Store()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

CgPointsKV* ActivePoints() { return TheLXDoc().GetActivePoints(); }

// An empty name gives null without a lookup.
CgPoint* ProjectPoint(const CString& name)
{
    CgPointsKV* points = ActivePoints();
    return points && !name.IsEmpty() ? points->FindPoint(name) : nullptr;
}

}  // namespace

CPointTool::CPointTool() : Object(nullptr) { m_pnt.InitPnt(); }

CPointTool::~CPointTool() = default;

// Takes the object over without checking or drawing it; Refresh has to follow. Anything that is
// neither a point nor a drawing object, null included, leaves the bar with an empty name.
void CPointTool::TakeElement(Object* element)
{
    m_pElement = element;
    m_pnt.InitPnt();
    if (auto* point = dynamic_cast<CgPoint*>(element)) {
        m_strId = point->getName();
        point->getPnt(&m_pnt);
        // Set after getPnt, so that nothing the call writes into m_pnt can replace the source
        // mark. A point counts as a project point when its parent is the active point list itself.
        m_pnt.status = point->getParent() == ActivePoints() ? SourceProject : SourceOther;
    } else if (auto* drawing = dynamic_cast<DXFObject*>(element)) {
        m_strId = drawing->getName();
        // A drawing object contributes its name but no coordinates: m_pnt stays as InitPnt left
        // it.
        m_pnt.status = SourceDrawing;
    } else {
        m_strId.Empty();
    }
}

// Entry point for showing an object. The controls are attached before Refresh, which shows, hides
// and captions them; the layout itself waits for the next paint.
void CPointTool::SetPoint(Object* element)
{
    m_bValid = 0;
    TakeElement(element);
    FirstSetup();
    m_bLayoutDue = 1;
    SetInitialized(1);
    Refresh();
    PushTexts();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Safe to call each time the bar is shown: once the name field is a CEditEx the controls are
// attached and the method returns. It also returns while there is no window.
void CPointTool::FirstSetup()
{
    if (!m_hWnd || GetDlgItem(IDC_PT_ID) == nullptr || dynamic_cast<CEditEx*>(GetDlgItem(IDC_PT_ID)))
        return;
    if (auto* id = m_controls.Attach<CEditEx>(this, IDC_PT_ID))
        id->Init(256, this);
    for (const ButtonSpec& b : kButtons)
        if (auto* btn = m_controls.Attach<CBtn>(this, b.id))
            btn->Initialize(this, b.id, b.image, LoadText(b.tip), 0, 32, 1);
    SetEscapeCmd(IDC_PT_CLOSE);
    CKVBaseApp* app = KVGetApp();
    if (app && app->IsHD() && m_font.GetSafeHandle())
        for (int id : {IDC_PT_ID, IDC_PT_DELETE, IDC_PT_NEW, IDC_PT_EDIT, IDC_PT_STORE})
            if (CWnd* w = GetDlgItem(id))
                w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), TRUE);
}

void CPointTool::PushTexts()
{
    if (m_hWnd && GetDlgItem(IDC_PT_ID))
        UpdateData(FALSE);
}

// Brings the bar in line with m_strId and m_pnt.status, and returns m_bValid. It starts from
// invalid, so a case that finds nothing leaves the point actions disabled. Call it after changing
// either of the two; PushTexts is a separate step.
int CPointTool::Refresh()
{
    m_bValid = 0;
    m_strHud.Empty();
    auto show = [this](int id, bool on) {
        if (CWnd* w = m_hWnd ? GetDlgItem(id) : nullptr)
            w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    // The store button covers the same area as the previous, name and next controls, so one set is
    // hidden whenever the other is shown.
    auto showStore = [&](bool store, UINT caption) {
        for (int id : {IDC_PT_PREVIOUS, IDC_PT_NEXT, IDC_PT_ID})
            show(id, !store);
        show(IDC_PT_STORE, store);
        if (store && m_hWnd)
            if (CWnd* w = GetDlgItem(IDC_PT_STORE))
                w->SetWindowText(LoadText(caption));
    };
    switch (m_pnt.status) {
    case SourceDrawing:
        m_bValid = 1;
        m_strHud = LoadText(IDS_HUD_DRAWING);
        showStore(true, IDS_STORE_DRAWING);
        break;
    case SourceOther: {
        m_bValid = 1;
        auto* point = dynamic_cast<CgPoint*>(m_pElement);
        CString code = point ? point->getCode() : CString();
        // A point without a code is described by its description instead.
        if (code.IsEmpty() && point)
            code = point->getDesc();
        m_strHud = Format(IDS_HUD_OTHER, (point ? point->getName() : m_strId).GetString(), code.GetString());
        showStore(true, IDS_STORE_OTHER);
        break;
    }
    case SourceProject:
        // An empty name or "0" stands for no point; the lookup is skipped and the bar stays
        // invalid.
        if (m_strId.IsEmpty() || m_strId == L"0")
            break;
        showStore(false, 0);
        // An identifier that names no project point leaves the bar without
        // a point: the actions must not reach the one shown before.
        if (CgPoint* point = ProjectPoint(m_strId)) {
            m_bValid = 1;
            m_pElement = point;
            // Reads the point afresh by name, so callers need to supply the name alone. The status
            // is written again afterwards for the same reason as in TakeElement.
            point->getPnt(&m_pnt);
            m_pnt.status = SourceProject;
            m_strHud = Format(IDS_HUD_PROJECT, point->getName().GetString(), point->getCode().GetString());
        }
        break;
    default: break;
    }
    Hud(m_strHud);
    DrawMarker(m_bValid);
    return m_bValid;
}

// Deletes the former marker in every case, then draws a new one if it is wanted, the bar is valid
// and the frame is in point mode. Calling it with 0 thus just removes the marker.
void CPointTool::DrawMarker(int wanted)
{
    NDCModel* model = Model();
    if (!model)
        return;
    model->DeleteSketch(kSketch);
    CMainFrame* frame = Frame();
    if (wanted && m_bValid && frame && frame->GetUIMode() == kPointMode) {
        const nvgraphics::Key sketch = model->ResetSketch(kSketch);
        model->InsertSketchMarker(sketch, m_pnt, 1, L"(*)", 4, 1, 2);
    }
    UpdateMap();
}

// Finds the point by its name in the project. With no such point, or no view, the map does not
// move.
void CPointTool::ShowOnMap()
{
    CgPoint* point = ProjectPoint(m_strId);
    CKestrovaApp* app = App();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    if (!point || !view)
        return;
    Pnt p;
    point->getPnt(&p);
    view->CenterOnPoint(p, 0);
    view->ZoomStep(1);
    view->UpdateDisplay(0);
}

// Called for each change while typing (leaving 0) and once more when the field loses focus
// (leaving 1). Typing 12 first looks for point 1, then for point 12, and the map moves to each
// that exists. A name that is not found keeps its text in the field but leaves the bar invalid.
void CPointTool::SetIdText(const CString& text, int leaving)
{
    m_strId = text;
    // A typed name refers to the project, even if the bar showed a drawing object or another
    // file's point before.
    if (m_pnt.status != SourceProject)
        m_pnt.status = SourceProject;
    Refresh();
    if (!leaving || m_bValid)
        ShowOnMap();
    PushTexts();
}

// Four groups: actions that need a valid object of any source; those that also need it to belong
// to the project; new and browse, which work without a point but not on a foreign object; and
// store, which is for foreign objects. Other ids, such as close, are enabled.
int CPointTool::IsCommandEnabled(int id) const
{
    const int s = m_pnt.status;
    const bool foreign = s == SourceDrawing || s == SourceOther;
    switch (id) {
    case IDC_PT_INVERSE:
    case IDC_PT_NEXT:
    case IDC_PT_PREVIOUS:
    case IDC_PT_STAKE:
    case IDC_PT_SHOW: return m_bValid == 1;
    case IDC_PT_DELETE:
    case IDC_PT_OFFSET:
    case IDC_PT_DRAW:
    case IDC_PT_SEED:
    case IDC_PT_EDIT: return m_bValid == 1 && !foreign;
    case IDC_PT_NEW:
    case IDC_PT_BROWSE: return !foreign;
    case IDC_PT_STORE: return foreign;
    default: return 1;
    }
}

void CPointTool::OnUpdateCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(IsCommandEnabled(static_cast<int>(pCmdUI->m_nID))); }

// Takes the marker off the map before another tool draws there.
void CPointTool::LeaveBar()
{
    if (NDCModel* model = Model())
        model->DeleteSketch(kSketch);
    UpdateMap();
}

void CPointTool::OnBrowse()
{
    // Checked here as well as in the update handler, since a command can arrive without the button
    // having been refreshed.
    if (!IsCommandEnabled(IDC_PT_BROWSE))
        return;
    CMainFrame* frame = Frame();
    if (CgPoint* point = frame ? frame->DBFBrowseSelect() : nullptr) {
        m_strId = point->getName();
        m_pnt.status = SourceProject;
        Refresh();
    }
    // Also runs after a cancelled selection and then restores the name shown before.
    PushTexts();
}

void CPointTool::OnInverse()
{
    if (!IsCommandEnabled(IDC_PT_INVERSE))
        return;
    LeaveBar();
    if (CMainFrame* frame = Frame())
        frame->ActivateInverseTool(1, dynamic_cast<CgPoint*>(m_pElement), nullptr, 0);
}

// Offers the setup manager's next point name, or none without a manager. If the dialog does not
// return 1, the bar keeps its former point.
void CPointTool::OnNewPoint()
{
    if (!IsCommandEnabled(IDC_PT_NEW))
        return;
    Pnt p;
    p.InitPnt();
    CKestrovaApp* app = App();
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
        p.SetIdTxt(setup->GetNextPointId());
    CDlgEditPnts edit(nullptr);
    if (edit.EditPoint(&p, EDITPNT_ROLE_ENTERED, nullptr, nullptr, CString()) != 1)
        return;
    m_pnt = p;
    m_pnt.status = SourceProject;
    m_strId = p.GetIdTxt();
    // Looks the new point up by name, which also sets m_pElement to the object in the project.
    Refresh();
    PushTexts();
}

void CPointTool::OnEdit()
{
    if (!IsCommandEnabled(IDC_PT_EDIT))
        return;
    // The dialog edits a copy, so cancelling leaves m_pnt untouched.
    Pnt p = m_pnt;
    CDlgEditPnts edit(nullptr);
    if (edit.EditPoint(&p, 0, nullptr, nullptr, CString()) != 1)
        return;
    // The bar follows an identifier changed in the dialog.
    m_strId = p.GetIdTxt();
    m_pnt = p;
    m_pnt.status = SourceProject;
    Refresh();
    PushTexts();
}

// Asks first, with a special question when the point is the current station or backsight, then
// deletes it and moves the bar to a neighbour. Without a point store nothing happens.
void CPointTool::OnDelete()
{
    auto* point = dynamic_cast<CgPoint*>(m_pElement);
    CSvPnts* store = Store();
    if (!IsCommandEnabled(IDC_PT_DELETE) || !point || !store)
        return;
    // Copies of name and code, because the name is still needed after the point object has been
    // deleted.
    const CString name = point->getName();
    const CString code = point->getCode();
    UINT withCode = IDS_DELETE_CODE, withoutCode = IDS_DELETE;
    CKestrovaApp* app = App();
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr) {
        const TscStat* status = setup->GetStatus();
        // The wording changes for the setup's pnt1 and pnt2, but deletion is not prevented. The
        // name is tested for being empty so that an unnamed point cannot match an unset setup
        // point.
        if (status && !name.IsEmpty() && status->trav.pnt1.GetIdTxt() == name) {
            withCode = IDS_DELETE_STATION_CODE;
            withoutCode = IDS_DELETE_STATION;
        } else if (status && !name.IsEmpty() && status->trav.pnt2.GetIdTxt() == name) {
            withCode = IDS_DELETE_BACKSIGHT_CODE;
            withoutCode = IDS_DELETE_BACKSIGHT;
        }
    }
    const CString question = code.IsEmpty() ? Format(withoutCode, name.GetString())
                                            : Format(withCode, name.GetString(), code.GetString());
    CPrompt prompt(LoadText(IDS_DELETE_TITLE), 4);
    if (prompt.AskYesNo(question, 0) != 1)
        return;
    // The neighbours are looked up while the point still exists, since the search starts from it.
    Pnt next = m_pnt, previous = m_pnt;
    const int hasNext = store->GetNextPoint(&next);
    const int hasPrevious = store->GetPreviousPoint(&previous);
    if (NDCModel* model = Model())
        model->DeleteSketch(kSketch);
    UpdateMap();
    // The raw data record is written before the point leaves the store.
    if (CTDSRaw* raw = Raw())
        raw->WriteDeletePoint(name);
    if (CgPointKV* stored = store->LookupPoint(name))
        store->DeletePoint(stored, 0);
    // The pointer must not outlive the deleted point; Refresh sets a new one if the neighbour is
    // found.
    m_pElement = nullptr;
    // Prefers the next point. Deleting 5 between 4 and 6 shows 6; with no 6 it shows 4; with
    // neither the bar is left empty. The comparison with name rejects a search that came back to
    // the deleted point.
    if (hasNext == 1 && next.GetIdTxt() != name) {
        m_strId = next.GetIdTxt();
        m_pnt = next;
    } else if (hasPrevious == 1 && previous.GetIdTxt() != name) {
        m_strId = previous.GetIdTxt();
        m_pnt = previous;
    } else {
        m_strId.Empty();
        m_pnt.InitPnt();
    }
    m_pnt.status = SourceProject;
    Refresh();
    PushTexts();
}

void CPointTool::OnOffset()
{
    if (!IsCommandEnabled(IDC_PT_OFFSET))
        return;
    LeaveBar();
    if (CMainFrame* frame = Frame())
        frame->ShowOffsetToolbar(1, nullptr, 1, dynamic_cast<CgPoint*>(m_pElement), 1);
}

void CPointTool::OnDraw()
{
    if (!IsCommandEnabled(IDC_PT_DRAW))
        return;
    LeaveBar();
    // A copy whose address is valid during the call.
    const Pnt start = m_pnt;
    if (CMainFrame* frame = Frame())
        frame->ShowDrawToolbar(1, &start, nullptr);
}

void CPointTool::OnShowOnMap()
{
    if (IsCommandEnabled(IDC_PT_SHOW))
        ShowOnMap();
}

void CPointTool::OnStake()
{
    if (!IsCommandEnabled(IDC_PT_STAKE))
        return;
    LeaveBar();
    CKestrovaApp* app = App();
    if (StkManager* stake = app ? app->GetStkManager() : nullptr) {
        // Copied before the stake type is chosen, so the point staked is the one shown when the
        // button was pressed, whatever happens to m_pnt in between.
        const Pnt point = m_pnt;
        stake->ChooseStakeType();
        stake->StakePoints(&point, 0);
    }
}

// Offers the foreign object to the point dialog. A point brings its own values along; a drawing
// object starts from an initialized, empty Pnt. Once stored, the bar shows the new project point,
// and Refresh swaps the store button for the name field.
void CPointTool::OnStoreAsProject()
{
    auto* point = dynamic_cast<CgPoint*>(m_pElement);
    if (!IsCommandEnabled(IDC_PT_STORE) || !m_pElement)
        return;
    Pnt p;
    p.InitPnt();
    if (point)
        point->getPnt(&p);
    CDlgEditPnts edit(nullptr);
    if (edit.EditPoint(&p, EDITPNT_ROLE_ENTERED, nullptr, nullptr, CString()) != 1)
        return;
    m_pnt = p;
    m_pnt.status = SourceProject;
    m_strId = p.GetIdTxt();
    m_bLayoutDue = 1;
    Refresh();
    PushTexts();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Steps on a copy and takes over just the name, from which Refresh reads the point. At either end
// of the list the search does not return 1 and the bar stays where it is.
void CPointTool::Step(int forward)
{
    CSvPnts* store = Store();
    if (!store || !IsCommandEnabled(forward ? IDC_PT_NEXT : IDC_PT_PREVIOUS))
        return;
    Pnt p = m_pnt;
    if ((forward ? store->GetNextPoint(&p) : store->GetPreviousPoint(&p)) != 1)
        return;
    m_strId = p.GetIdTxt();
    m_pnt.status = SourceProject;
    Refresh();
    PushTexts();
}

void CPointTool::OnPrevious() { Step(0); }
void CPointTool::OnNext() { Step(1); }

// Sends the geodetic position of a point to the receiver driver as its seed, then closes the bar.
// A point without geodetic values gets a notice and the bar stays open.
void CPointTool::OnSeed()
{
    auto* point = dynamic_cast<CgPoint*>(m_pElement);
    if (!IsCommandEnabled(IDC_PT_SEED) || !point)
        return;
    if (!point->HasGeodetic()) {
        CPrompt prompt(LoadText(IDS_SEED_TITLE), 4);
        prompt.ShowNotice(LoadText(IDS_SEED_NONE1) + point->getName() + LoadText(IDS_SEED_NONE2));
        return;
    }
    // The surveyor confirms or changes the seed among the points that have
    // geodetic values; leaving the list sends nothing and keeps the bar.
    CgPointsKV* points = ActivePoints();
    // Goes into the list as the proposed point and comes back as the one picked.
    CgPoint* chosen = point;
    if (!points || points->PickPoint(&chosen, 1, LoadText(IDS_SEED_CHOOSE)) != 1 || !chosen)
        return;
    // The bar moves to the other point first, so what it shows is what is sent.
    if (chosen != point) {
        TakeElement(chosen);
        Refresh();
        PushTexts();
        point = chosen;
    }
    // The point's own geodetic values: degrees, metres.
    G2DataPosGeod seed;
    seed.latitude = point->GetLat();
    seed.longitude = point->GetLon();
    seed.height = point->GetHgt();
    seed.sdNorth = point->GetLatStdDev();
    seed.sdEast = point->GetLonStdDev();
    seed.sdHeight = point->GetHgtStdDev();
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    if (G2Base* driver = g2 ? g2->GetDriver() : nullptr)
        driver->SetSeedPosition(seed, 1);
    OnClose();
}

// Layout asks this to decide whether the seed button gets a place. The receiver must be connected,
// its active profile in the required correction mode and the flag bit set.
int CPointTool::SeedShown() const
{
    CKestrovaApp* app = App();
    G2* g2 = app ? app->GetG2() : nullptr;
    if (!g2 || g2->GetConnected() != 1)
        return 0;
    // Only a receiver on its precise-point service converges from a seed.
    return g2->GetConfig()->GetActiveProfile().Correction.Mode == 32 && (g2->GetFlagWord() & 4) ? 1 : 0;
}

void CPointTool::OnClose()
{
    if (CMainFrame* frame = Frame()) {
        frame->ClearCurrentPoint();
        frame->ShowPointTool(0, nullptr);
    }
    LeaveBar();
    Hud(CString());
}

// Code 2472 closes the bar; a map pick shows the picked object. The void pointer is cast straight
// to Object, so the sender must have converted from an Object pointer, not from a derived type
// with a different base address.
void CPointTool::InputCallback(int code, void* data, LONG, DWORD)
{
    if (code == 2472) {
        OnClose();
        return;
    }
    if (code != kMapPickCode || !data)
        return;
    TakeElement(static_cast<Object*>(data));
    Refresh();
    PushTexts();
}

void CPointTool::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    if (GetDlgItem(IDC_PT_ID))
        DDX_Text(pDX, IDC_PT_ID, m_strId);
}

void CPointTool::OnIdChange()
{
    if (!GetInitialized() || !m_hWnd)
        return;
    CString text;
    GetDlgItemText(IDC_PT_ID, text);
    // Writing the field from PushTexts can raise a change notice too. The text then equals
    // m_strId, and returning here keeps the two from calling each other without end.
    if (text == m_strId)
        return;
    SetIdText(text, 0);
}

// Unlike OnIdChange, this looks the name up again even if the text is unchanged.
void CPointTool::OnIdKillFocus()
{
    if (!GetInitialized() || !m_hWnd)
        return;
    CString text;
    GetDlgItemText(IDC_PT_ID, text);
    SetIdText(text, 1);
}

void CPointTool::OnPaint()
{
    // Needed even when nothing is drawn: it validates the window and so ends the paint request.
    CPaintDC dc(this);
    if (GetInitialized() && m_bLayoutDue)
        Layout();
}

void CPointTool::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int width = std::min(client.Width(), ScaleX(400));
    // Both rows have seven columns. At scale 1 and width 400 a column is 57 - 1 = 56 wide with a
    // gap of 1; the last one runs to the right edge, so it absorbs what the division leaves over.
    const int c = width / 7 - ScaleX(1);
    const int h = ScaleY(32);
    const int gap = ScaleX(1);
    const int right = client.left + width - ScaleX(1);
    auto place = [this](int id, int x, int y, int w, int hh) {
        if (CWnd* ctl = GetDlgItem(id))
            ctl->MoveWindow(x, y, std::max(w, 1), std::max(hh, 1), TRUE);
    };
    int x = client.left + ScaleX(1);
    const int y1 = client.top + ScaleY(1);
    for (int id : {IDC_PT_BROWSE, IDC_PT_INVERSE, IDC_PT_NEW, IDC_PT_EDIT, IDC_PT_DELETE, IDC_PT_OFFSET}) {
        place(id, x, y1, c, h);
        x += c + gap;
    }
    place(IDC_PT_DRAW, x, y1, right - x, h);
    const int y2 = client.bottom - ScaleY(1) - h;
    x = client.left + ScaleX(1);
    place(IDC_PT_SHOW, x, y2, c, h);
    x += c + gap;
    place(IDC_PT_STAKE, x, y2, c, h);
    x += c + gap;
    // Spans exactly the previous, name and next controls below: c + (2c + gap) + c plus two gaps
    // is 4c + 3 gaps. Both sets are placed every time, so changing the source needs no more than
    // showing and hiding.
    place(IDC_PT_STORE, x, y2, 4 * c + 3 * gap, h);
    const bool seed = SeedShown() == 1;
    place(IDC_PT_PREVIOUS, x, y2, c, h);
    x += c + gap;
    // The name field gives up one column when the seed button is shown, so the row keeps its total
    // width.
    const int fieldWidth = seed ? c : 2 * c + gap;
    if (CWnd* field = GetDlgItem(IDC_PT_ID)) {
        CRect r;
        field->GetWindowRect(&r);
        // Keeps the field's own height, up to the row height, and aligns it with the bottom of the
        // row.
        const int fh = std::min(r.Height(), h);
        field->MoveWindow(x, client.bottom - ScaleY(1) - fh, fieldWidth, fh, TRUE);
    }
    x += fieldWidth + gap;
    place(IDC_PT_NEXT, x, y2, c, h);
    x += c + gap;
    if (CWnd* s = GetDlgItem(IDC_PT_SEED))
        s->ShowWindow(seed ? SW_SHOW : SW_HIDE);
    if (seed) {
        place(IDC_PT_SEED, x, y2, c, h);
        x += c + gap;
    }
    // The close button starts no further left than the seventh column. In the example that is 1 +
    // 6 * 57 = 343, which leaves 56 up to the right edge at 399.
    x = std::max(x, client.left + ScaleX(1) + 6 * (c + gap));
    place(IDC_PT_CLOSE, x, y2, right - x, h);
    m_bLayoutDue = 0;
}

void CPointTool::ApplyScaling() { kv::cogo::ScaleToolbar(this, m_font); }
