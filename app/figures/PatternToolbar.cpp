/*
 * Places a point pattern on the map around a chosen origin, turned by a rotation, and stores the
 * results as survey points. The origin comes from a typed name or a map pick, the rotation from
 * its field, and both are kept as text and as a resolved value. Refresh brings the two into line,
 * rewrites the fields and redraws the sketch, so handlers read and judge an entry before calling
 * it. The sketch and StorePoints both get their coordinates from PlacedPosition, so they agree.
 * Handlers for the fields do nothing until Activate has made the controls.
 */
#include "app/figures/PatternToolbar.h"

#include <algorithm>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/PatternDlg.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "compute/crds.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

IMPLEMENT_DYNAMIC(CPatternToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CPatternToolbar, CXGToolbar)
ON_WM_PAINT()
ON_EN_SETFOCUS(CPatternToolbar::IDC_PT_ORIGIN, OnOriginFocus)
ON_EN_KILLFOCUS(CPatternToolbar::IDC_PT_ORIGIN, OnOriginKillFocus)
ON_EN_SETFOCUS(CPatternToolbar::IDC_PT_ROTATION, OnRotationFocus)
ON_EN_CHANGE(CPatternToolbar::IDC_PT_ROTATION, OnRotationChange)
ON_EN_KILLFOCUS(CPatternToolbar::IDC_PT_ROTATION, OnRotationKillFocus)
ON_BN_CLICKED(CPatternToolbar::IDC_PT_FILE, OnChooseFile)
ON_BN_CLICKED(CPatternToolbar::IDC_PT_EDIT, OnEditPattern)
ON_BN_CLICKED(CPatternToolbar::IDC_PT_STORE, OnStore)
ON_BN_CLICKED(CPatternToolbar::IDC_PT_CLOSE, OnClose)
ON_COMMAND(IDC_BAR_CLOSE, OnClose)
ON_UPDATE_COMMAND_UI(CPatternToolbar::IDC_PT_STORE, OnUpdateStore)
ON_UPDATE_COMMAND_UI(CPatternToolbar::IDC_PT_FILE, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(CPatternToolbar::IDC_PT_EDIT, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(CPatternToolbar::IDC_PT_CLOSE, OnUpdateAlways)
END_MESSAGE_MAP()

namespace {

constexpr UINT IDS_HUD_ORIGIN = 15047, IDS_POINT_DESC = 15048;
constexpr UINT IDS_OPEN_TITLE = 20946;
constexpr UINT IDS_ROTATION_TITLE = 15595;
constexpr int kCloseImage = 595;
constexpr int kImageSize = 32;
constexpr UINT kEntryOrigin = 304, kEntryRotation = 258;
constexpr int kPickPoint = 2;
// The sketch is drawn only while pickbars::FrameMode() returns this value.
constexpr int kPatternMode = 17;

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CSurveyUtility* utility()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetSurveyUtility() : nullptr;
}

CMainFrame* frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

}  // namespace

CPatternToolbar::CPatternToolbar() : Object(nullptr) {}

CPatternToolbar::~CPatternToolbar()
{
    // The bar owns the dialog. Its window is destroyed while the dialog object is still whole, and
    // the object is deleted afterwards.
    if (m_pPatternDlg) {
        if (m_pPatternDlg->m_hWnd)
            m_pPatternDlg->DestroyWindow();
        delete m_pPatternDlg;
        m_pPatternDlg = nullptr;
    }
}

void CPatternToolbar::Activate(const CString& path)
{
    // The controls are set up once, on the first call that finds a window; later calls skip to the
    // path and the refresh.
    if (m_hWnd && !GetInitialized()) {
        pickbars::SetUpButton(this, m_btnStore, IDC_PT_STORE, 0, kImageSize, 0);
        pickbars::SetUpButton(this, m_btnFile, IDC_PT_FILE, 0, kImageSize, 0);
        pickbars::SetUpButton(this, m_btnEdit, IDC_PT_EDIT, 0, kImageSize, 0);
        if (pickbars::SetUpButton(this, m_btnClose, IDC_PT_CLOSE, kCloseImage, kImageSize, 0))
            m_btnClose.SetAlign(1, 1);
        if (!m_editOrigin.m_hWnd)
            m_editOrigin.SubclassDlgItem(IDC_PT_ORIGIN, this);
        if (!m_editRotation.m_hWnd)
            m_editRotation.SubclassDlgItem(IDC_PT_ROTATION, this);
        const std::initializer_list<int> texts = {IDC_PT_ORIGIN_LABEL, IDC_PT_ROTATION_LABEL, IDC_PT_ORIGIN,
                                                  IDC_PT_ROTATION};
        // The bar's template is laid out at the screen's scale already:
        // only the font follows the high-resolution screen.
        pickbars::GiveBarFont(this, texts);
        // Writing the fields can raise change notifications, but m_bControlsMade is still 0 here,
        // so the handlers that test it return at once.
        UpdateData(FALSE);
        if (m_editOrigin.m_hWnd)
            m_editOrigin.Init(kEntryOrigin, this);
        if (m_editRotation.m_hWnd)
            m_editRotation.Init(kEntryRotation, this);
        SetEscapeCmd(IDC_PT_CLOSE);
        m_bControlsMade = 1;
        SetInitialized(1);
    }
    // An empty path keeps the pattern already loaded, so the bar can be shown again without losing
    // it.
    if (!path.IsEmpty()) {
        m_strPatternPath = path;
        pattern::ReadPatternFile(m_strPatternPath, m_pattern);
    }
    Refresh();
    // OnOriginFocus starts map picking only when the bar is marked as initialized, so focus is
    // given after the setup above.
    if (m_editOrigin.m_hWnd)
        GiveFocus(&m_editOrigin);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CPatternToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGToolbar::DoDataExchange(pDX);
    // A field holding a refused entry keeps it while the bar writes its
    // fields anew: the surveyor is correcting it.
    if (GetDlgItem(IDC_PT_ROTATION))
        kv::entry::DDX_Entry(pDX, IDC_PT_ROTATION, m_strRotation);
    if (GetDlgItem(IDC_PT_ORIGIN))
        kv::entry::DDX_Entry(pDX, IDC_PT_ORIGIN, m_strOrigin);
}

// Looks up the origin by name. Every outcome other than success sets m_pOrigin to null, so a point
// found for an earlier name is not kept under a new one.
void CPatternToolbar::ResolveOrigin(int report)
{
    CSurveyUtility* u = utility();
    CgPoint* point = nullptr;
    if (!u || m_strOrigin.IsEmpty() || u->ResolvePointRef(m_strOrigin, &point, report) != 1)
        point = nullptr;
    m_pOrigin = point;
}

void CPatternToolbar::Refresh()
{
    // The point is looked up again by name on each refresh instead of relying on the stored
    // pointer. A name that finds nothing is emptied, which is why ReadOrigin has to run before
    // this.
    ResolveOrigin(0);
    if (!m_pOrigin)
        m_strOrigin.Empty();
    // The text is rebuilt from m_dRotation, so after an entry that did not read it shows the last
    // good rotation again.
    if (CSurveyUtility* u = utility())
        u->FormatAngle(m_strRotation, m_dRotation, 1, UNIT_DEG_DECIMAL, 0, -1);
    if (m_hWnd && m_bControlsMade)
        UpdateData(FALSE);
    DrawPreview();
}

// With report 1 and a field present, the field itself is read and a bad entry is refused there.
// Otherwise m_strRotation is evaluated silently. Either way the result goes to m_dRotation in
// decimal degrees.
bool CPatternToolbar::EvaluateRotation(int report)
{
    CSurveyUtility* u = utility();
    if (!u)
        return true;
    // A rotation that does not read keeps the one before; told, it stays in
    // its field, refused.
    if (report == 1 && m_editRotation.m_hWnd)
        return kv::entry::ReadDirection(*u, &m_editRotation, CString(CLoadStr(IDS_ROTATION_TITLE)), &m_dRotation,
                                        UNIT_DEG_DECIMAL);
    CString error;
    const double value = u->EvalDirectionInput(m_strRotation, 0, UNIT_DEG_DECIMAL, 0, &error, 1, 1, 0);
    // Half-typed text often does not read; the previous rotation then stays in use and the sketch
    // does not jump.
    if (error.IsEmpty())
        m_dRotation = value;
    return error.IsEmpty();
}

bool CPatternToolbar::ReadOrigin()
{
    ResolveOrigin(0);
    // An empty name is not an error: it returns true with no origin set, and StorePoints then
    // stops by itself. Only a name that finds no point is refused.
    if (m_pOrigin || m_strOrigin.IsEmpty() || !m_editOrigin.m_hWnd)
        return true;
    // The name stays in its field, refused: nothing is placed by it.
    kv::entry::RefuseMissingPoint(&m_editOrigin, m_strOrigin);
    return false;
}

bool CPatternToolbar::PlacedPosition(const Pattern& p, double& easting, double& northing) const
{
    if (!m_pOrigin)
        return false;
    CSurveyUtility* u = utility();
    // Without the utility the degrees are multiplied by pi / 180, so 90 becomes about 1.5708, the
    // radians PlaceOffset expects.
    const double r = u ? u->ConvertAngle(m_dRotation, UNIT_DEG_DECIMAL, UNIT_RADIAN) : m_dRotation * 0.017453292519943295;
    pattern::PlaceOffset(p.x, p.y, m_pOrigin->getEasting(), m_pOrigin->getNorthing(), r, easting, northing);
    return true;
}

void CPatternToolbar::DrawPreview()
{
    // The old sketch goes first in every case, so losing the origin or leaving the pattern mode
    // also clears it from the map. The view is redrawn at the end for the same reason.
    pickbars::DeleteSketch(kSketch);
    NDCModel* model = NDCModel::Get();
    if (model && m_pOrigin && pickbars::FrameMode() == kPatternMode) {
        const nvgraphics::Key sketch = pickbars::ResetSketch(kSketch);
        if (sketch) {
            model->InsertSketchMarkerCg(sketch, m_pOrigin, 1, L"(*)", 4, 0, 0);
            for (POSITION pos = m_pattern.GetHeadPosition(); pos;) {
                const Pattern* p = m_pattern.GetNext(pos);
                Pnt placed;
                // The marker starts as a copy of the origin, and only easting and northing are
                // replaced.
                m_pOrigin->getPnt(placed);
                if (PlacedPosition(*p, placed.easting, placed.northing))
                    model->InsertSketchMarker(sketch, placed, 3, L"(*)", 2, 0, 0);
            }
        }
    }
    pickbars::RedrawView();
}

// Stores the offsets as points in list order and returns how many were stored, 0 when there is no
// origin, pattern, point store or setup manager. The first point that cannot be stored ends the
// run; those before it stay stored.
int CPatternToolbar::StorePoints()
{
    pickbars::EndMapPick();
    if (!m_pOrigin || m_pattern.IsEmpty())
        return 0;
    CKestrovaApp* app = app_object();
    auto* store = app ? dynamic_cast<CSvPnts*>(app->GetPointsBase()) : nullptr;
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    if (!store || !setup)
        return 0;
    int stored = 0;
    {
        CSuspendRedraw suspend;
        app->DoWaitCursor(1);
        Pnt origin;
        m_pOrigin->getPnt(origin);
        const CString desc{CLoadStr(IDS_POINT_DESC)};
        for (POSITION pos = m_pattern.GetHeadPosition(); pos;) {
            const Pattern* offset = m_pattern.GetNext(pos);
            Pnt p = origin;
            // The point is copied from the origin, so the origin's key is cleared and does not go
            // along to the new point.
            p.key = 0;
            p.SetDesc(desc);
            PlacedPosition(*offset, p.easting, p.northing);
            CString id = setup->GetNextPointId();
            // Never over a stored point: the next free identifier instead.
            if (id.IsEmpty() || store->PointExists(id))
                id = store->GetUnusedName(id.IsEmpty() ? CString(L"1") : id);
            p.SetIdTxt(id);
            // A failed store leaves through break, not return, so the wait cursor count raised by
            // 1 above is still lowered again.
            if (!store->StorePoint(&p, 0, 1, crds_roleEntered(), crds_dtmNull(), 0, 0, 0, 0, 1))
                break;
            ++stored;
            // The next identifier moves on only after the point is stored, so a failed store does
            // not use one up. The following round asks for it anew.
            setup->SetNextPointId(p.GetIdTxt(), 0, 1);
        }
        app->DoWaitCursor(-1);
    }
    return stored;
}

void CPatternToolbar::InputCallback(int code, void* data, LONG, DWORD)
{
    if (code != 2382 || !data)
        return;
    // The pointer must have been passed as an Object*, since a void* carries no type; the
    // dynamic_cast then leaves out objects that are not points.
    auto* point = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
    if (!point)
        return;
    m_strOrigin = point->getName();
    if (m_hWnd && m_bControlsMade)
        UpdateData(FALSE);
    pickbars::EndMapPick();
    // This lookup may report a problem to the user. Refresh looks the name up again silently and
    // would empty a name that failed, so it comes second.
    ResolveOrigin(1);
    Refresh();
}

void CPatternToolbar::OnOriginFocus()
{
    if (!GetInitialized())
        return;
    pickbars::SetHud(CString(CLoadStr(IDS_HUD_ORIGIN)));
    // From here a point picked on the map comes back through InputCallback, as the bar passes
    // itself as the receiver.
    if (CMainFrame* f = frame())
        f->SetPickMode(kPickPoint, this);
}

void CPatternToolbar::OnOriginKillFocus()
{
    if (!m_bControlsMade)
        return;
    // The field is copied into m_strOrigin, judged by ReadOrigin and only then refreshed; in
    // another order the typed name would be overwritten or emptied before it was judged. Map
    // picking is not ended here.
    UpdateData(TRUE);
    ReadOrigin();
    Refresh();
}

void CPatternToolbar::OnRotationFocus()
{
    // Once the rotation is being typed, a tap on the map should no longer replace the origin.
    if (m_bControlsMade)
        pickbars::EndMapPick();
}

void CPatternToolbar::OnRotationChange()
{
    if (!m_bControlsMade)
        return;
    UpdateData(TRUE);
    EvaluateRotation(0);
    // Only the sketch follows each keystroke. Refresh would rewrite the rotation field while the
    // user is still typing in it.
    DrawPreview();
}

void CPatternToolbar::OnRotationKillFocus()
{
    if (!m_bControlsMade)
        return;
    UpdateData(TRUE);
    // Leaving the field is when a bad rotation is reported; Refresh then shows a good one in its
    // standard format.
    EvaluateRotation(1);
    Refresh();
}

void CPatternToolbar::OnChooseFile()
{
    pickbars::EndMapPick();
    CFileBrowse browse;
    browse.SetTitle(CString(CLoadStr(IDS_OPEN_TITLE)));
    browse.SetFlags(FB_OPEN);
    browse.SetFolder(pickbars::ProjectFolder());
    browse.SetFilter(pattern::kFilePattern, pattern::kFileFilter);
    if (browse.DoModal() == 1) {
        m_strPatternPath = browse.GetPathName();
        pattern::ReadPatternFile(m_strPatternPath, m_pattern);
    }
    // Runs after a cancelled choice as well, which leaves the pattern as it was and renews the
    // fields and the sketch.
    Refresh();
}

void CPatternToolbar::OnEditPattern()
{
    pickbars::EndMapPick();
    // The dialog is made on first use and then kept, as closing it only hides it.
    if (!m_pPatternDlg)
        m_pPatternDlg = new CPatternDlg(nullptr);
    m_pPatternDlg->ShowModeless(1);
    // The dialog is shown first, so its grid can be filled. It reads the file into its own list,
    // separate from the bar's m_pattern.
    m_pPatternDlg->LoadPattern(m_strPatternPath);
}

void CPatternToolbar::OnStore()
{
    // The entry still being typed (Store tapped from the field) is read as
    // leaving the field reads it; one refused and still there stops here.
    if (m_bControlsMade) {
        UpdateData(TRUE);
        // The callback reads each pending field by the same functions that run when the field
        // loses focus, and false from it means a refused entry.
        if (!kv::entry::ReadPendingEntries(this, {IDC_PT_ORIGIN, IDC_PT_ROTATION}, [this](int id) {
                return id == IDC_PT_ORIGIN ? ReadOrigin() : EvaluateRotation(1);
            }))
            return;
    }
    StorePoints();
}

void CPatternToolbar::OnClose()
{
    pickbars::EndMapPick();
    // The sketch lives in the map view and not in the bar, so it has to be removed before the
    // frame hides the bar.
    pickbars::DeleteSketch(kSketch);
    pickbars::RedrawView();
    if (CMainFrame* f = frame())
        f->ShowPatternToolbar(0, CString());
}

// Enabling or disabling a control can move the keyboard focus. These updates run again and again,
// so the focus is put back if it moved and its window still exists; otherwise typing could be
// interrupted and the kill-focus handlers set off.
void CPatternToolbar::EnableKeepingFocus(CCmdUI* pCmdUI, BOOL enable)
{
    HWND focus = ::GetFocus();
    pCmdUI->Enable(enable);
    if (focus && ::GetFocus() != focus && ::IsWindow(focus))
        ::SetFocus(focus);
}

void CPatternToolbar::OnUpdateStore(CCmdUI* pCmdUI)
{
    // Matches the first test in StorePoints: the button is available only with a resolved origin
    // and at least one offset.
    EnableKeepingFocus(pCmdUI, m_pOrigin && !m_pattern.IsEmpty() ? TRUE : FALSE);
}

void CPatternToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { EnableKeepingFocus(pCmdUI, TRUE); }

void CPatternToolbar::OnPaint()
{
    // The paint DC is made even when there is nothing to lay out, because it validates the window;
    // without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (GetLayoutPending() && m_bControlsMade)
        Layout();
}

void CPatternToolbar::Layout()
{
    pickbars::BarLayout bar(this);
    const int s = bar.sx(1);
    const int usable = bar.Width();
    const int fh = std::max(static_cast<int>(bar.SizeOf(IDC_PT_ORIGIN).cy), 1);
    // Four columns share the width left after five gaps. Unscaled, a width of 407 gives c = 100
    // and columns at 1, 102, 203 and 304.
    const int c = std::max((usable - bar.sx(5)) / 4, 1);
    const int left = 0;
    const int column[4] = {left + s, left + s + (c + s), left + s + 2 * (c + s), left + s + 3 * (c + s)};
    const int row1 = bar.sy(1);
    // The last column takes what the division left over: 407 - 1 - 304 makes it 102 wide, so the
    // right edge stays even.
    const int lastWidth = std::max(usable - s - column[3], 1);
    bar.Place(IDC_PT_ORIGIN_LABEL, column[0] + bar.sx(2), row1 + bar.sx(3), std::max(c - bar.sx(2), 1),
              std::max(fh - bar.sx(3), 1));
    bar.Place(IDC_PT_ORIGIN, column[1], row1, c, fh);
    bar.Place(IDC_PT_ROTATION_LABEL, column[2] + bar.sx(2), row1 + bar.sx(3), std::max(c - bar.sx(2), 1),
              std::max(fh - bar.sx(3), 1));
    bar.Place(IDC_PT_ROTATION, column[3], row1, lastWidth, fh);
    const int row2 = row1 + fh + bar.sy(1);
    // The buttons fill the height below the fields. With a bar 60 high and fields of 20, unscaled,
    // the second row starts at 22 and is 37 high.
    const int h2 = std::max(bar.Height() - bar.sy(1) - row2, 1);
    bar.Place(IDC_PT_FILE, column[0], row2, c, h2);
    bar.Place(IDC_PT_EDIT, column[1], row2, c, h2);
    bar.Place(IDC_PT_STORE, column[2], row2, c, h2);
    bar.Place(IDC_PT_CLOSE, column[3], row2, lastWidth, h2);
    // Cleared last, so later paints leave the controls in place until a layout is asked for again.
    SetLayoutPending(0);
}
