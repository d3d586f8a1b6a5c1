/*
 * Edits the ordered point names of a chain in place, in a modeless dialog, and can turn the chain
 * into a vertical profile. Open keeps a backup copy of the chain; additions, deletions and
 * clearing then change the chain itself, followed by FillList and UpdateButtons to bring the grid,
 * the map drawing and the buttons into line. For picks on the map the dialog hides, and
 * OnPointPicked or AddLinePoints adds the points and shows it again. OnOK and OnCancel both end in
 * CloseEditor, which compares the chain with the backup, drops the session's pointers and calls
 * the callback given to Open.
 */
#include "app/roads/ChainEditor.h"

#include "app/roads/RoadDialogAids.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CgPointKV.h"
#include "app/project/ChainKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ProfAlignKV.h"
#include "draw/Png.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"
#include "ui/ResourceImage.h"

namespace {

using roads::app_object;
using roads::sx;
using roads::sy;

constexpr UINT IDS_TITLE = 20784, IDS_LINE = 20785, IDS_PICK = 20786, IDS_CLEAR = 20787, IDS_DELETE = 20788;
constexpr UINT IDS_HEADS[] = {20790, 20791, 20792};
constexpr UINT IDS_PROFILE_TITLE = 20793, IDS_PROFILE_ASK = 20794;
constexpr UINT IDS_CLEAR_TITLE = 20797, IDS_CLEAR_ASK = 20798, IDS_DELETE_TITLE = 20799, IDS_DELETE_ASK = 20800;
constexpr UINT IDS_PROFILE_NAME = 20802, IDS_PROFILE_LABEL = 20803, IDS_NEW_PROFILE = 20804,
               IDS_PROFILE_TAKEN = 20805;
constexpr int kImagePoint = 20, kImageCurvePoint = 21, kImageMissing = 29;

// Gives an empty text when the application object or its survey utility is not available.
CString Distance(double value)
{
    CString out;
    CKestrovaApp* app = app_object();
    if (CSurveyUtility* u = app ? app->GetSurveyUtility() : nullptr)
        u->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CChainEditor, CXGDialog)

BEGIN_MESSAGE_MAP(CChainEditor, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CChainEditor::IDC_CH_DELETE, OnDeletePoint)
ON_BN_CLICKED(CChainEditor::IDC_CH_CLEAR, OnClearAll)
ON_BN_CLICKED(CChainEditor::IDC_CH_PICK, OnPickPoint)
ON_BN_CLICKED(CChainEditor::IDC_CH_LINE, OnSelectLine)
ON_NOTIFY(NM_CLICK, CChainEditor::IDC_CH_GRID, OnListClick)
END_MESSAGE_MAP()

namespace {
// The map's callbacks carry no context: they find the editor here.
CChainEditor* s_chainEditor = nullptr;
// The pick result after which the select tool stays active for another point; see OnPointPicked.
constexpr int kPickedObject = 2382;
constexpr UINT IDS_PICK_TITLE = 20795;
// A picked line is a job figure: its nodes are bounded, but never trusted blindly.
constexpr int kMaxNodes = 1000000;
}  // namespace

// The newest editor takes over as the one the map callbacks reach.
CChainEditor::CChainEditor(CWnd* parent) : CXGDialog(IDD, parent) { s_chainEditor = this; }

CChainEditor::~CChainEditor()
{
    // Cleared only if it still points here, so destroying an older editor does not cut off a newer
    // one.
    if (s_chainEditor == this)
        s_chainEditor = nullptr;
    delete m_backup;
}

CChainEditor* CChainEditor::Instance() { return s_chainEditor; }

// The lambda captures nothing so that it can serve as a plain callback; it reaches the editor
// through s_chainEditor. The dialog is hidden during the pick, and OnPointPicked shows it again.
void CChainEditor::OnPickPoint()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame || !m_chain)
        return;
    frame->ActivateSelectPointTool(1, CString(CLoadStr(IDS_PICK_TITLE)).GetString(), nullptr,
                                   [](int result, CgPointKV* point) { CChainEditor::OnPointPicked(result, point); },
                                   0, nullptr);
    HideModeless();
}

// The tool is switched off before the editor is looked up, so it ends even if the editor has been
// destroyed meanwhile. A null point adds nothing but still brings the dialog back.
int CChainEditor::OnPointPicked(int result, CgPointKV* point)
{
    // A picked point leaves the selection on for the next one; anything else ends it.
    if (result != kPickedObject)
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->ActivateSelectPointTool(0, nullptr, nullptr, nullptr, 1, nullptr);
    CChainEditor* self = s_chainEditor;
    if (!self)
        return 0;
    if (point)
        self->AddPoint(point->getName(), 1);
    return self->ShowModeless(1);
}

void CChainEditor::OnSelectLine()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame || !m_chain)
        return;
    HideModeless();
    frame->ShowSelectLineToolbar(1, this, 0);
}

// Points are added without a refresh, so the grid is rebuilt once at the end and not once per
// node. AddPoint skips names already in the chain: nodes 1, 2, 3, 1 of a closed line add 1, 2 and
// 3. The guard ends the walk if the node links form a loop. A null line adds nothing and only
// shows the dialog again.
void CChainEditor::AddLinePoints(const FigInfo* line)
{
    int guard = 0;
    for (const SegmentPnt* n = line ? line->first : nullptr; n && guard < kMaxNodes; n = n->next, ++guard)
        AddPoint(n->pnt.GetIdTxt(), 0);
    ShowModeless(1);
    FillList();
    UpdateButtons();
}

BOOL CChainEditor::OnInitDialog()
{
    m_bLayoutDirty = 1;
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    struct {
        CBtn& button;
        int id;
        UINT caption;
    } buttons[] = {{m_btnLine, IDC_CH_LINE, IDS_LINE},
                   {m_btnPick, IDC_CH_PICK, IDS_PICK},
                   {m_btnClear, IDC_CH_CLEAR, IDS_CLEAR},
                   {m_btnDelete, IDC_CH_DELETE, IDS_DELETE}};
    for (auto& b : buttons) {
        if (b.button.SubclassDlgItem(b.id, this)) {
            b.button.Initialize(this, b.id, 0, CString(), 0, 0, 1);
            b.button.SetWindowText(CLoadStr(b.caption));
        }
    }
    roads::LoadRoadImages(m_images);
    m_selectedRow = 0;
    // FillList returns early while the grid has no window, so a chain given to Open before this
    // point is first listed here. The images are loaded before it because it hands them to the
    // grid.
    FillList();
    UpdateButtons();
    return TRUE;
}

BOOL CChainEditor::DestroyWindow()
{
    m_btnLine.Clear();
    return CXGDialog::DestroyWindow();
}

// The chain must outlive the session, since it is edited directly. The backup belongs to the
// editor and serves both OnCancel and the comparison in CloseEditor. Opening again replaces the
// earlier backup and callback without calling that callback. A null chain gives an empty list and
// no backup.
void CChainEditor::Open(ChainKV* chain, AlignmentKV* alignment, Done done)
{
    m_chain = chain;
    m_alignment = alignment;
    m_done = std::move(done);
    delete m_backup;
    m_backup = nullptr;
    if (chain) {
        m_backup = new ChainKV(chain->getParent());
        m_backup->Copy(chain);
    }
    m_selectedRow = 0;
    FillList();
    UpdateButtons();
}

// Keeps each name at most once in the chain; a repeated or empty name is ignored without a
// message. Callers adding many points pass refresh 0 and refresh once themselves.
void CChainEditor::AddPoint(const CString& name, int refresh)
{
    if (!m_chain || name.IsEmpty() || m_chain->getList().Find(name))
        return;
    m_chain->getList().AddTail(name);
    if (refresh) {
        FillList();
        UpdateButtons();
    }
}

void CChainEditor::RemovePoint(const CString& name)
{
    if (!m_chain || name.IsEmpty())
        return;
    if (POSITION pos = m_chain->getList().Find(name))
        m_chain->getList().RemoveAt(pos);
    FillList();
    UpdateButtons();
}

// Row 0 is the heading, so the chain's first point is in row 1, which is why m_selectedRow 0 can
// mean "none". The grid is rebuilt from the chain each time and is never the source of the data,
// except for the name OnDeletePoint reads back.
void CChainEditor::FillList()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(3);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetImageList(&m_images);
    m_grid.SetRowCount(1);
    for (int c = 0; c < 3; ++c)
        m_grid.SetItemText(0, c, CLoadStr(IDS_HEADS[c]));
    if (m_chain) {
        int row = 1;
        for (POSITION pos = m_chain->getList().GetHeadPosition(); pos; ++row) {
            const CString name = m_chain->getList().GetNext(pos);
            m_grid.SetRowCount(row + 1);
            m_grid.SetItemText(row, 0, name);
            CgPointKV* point = TheLXDoc().FindPoint(name);
            if (point) {
                m_grid.SetItemImage(row, 0, point->getPointGeometry() == 2 ? kImageCurvePoint : kImagePoint);
                m_grid.SetItemText(row, 1, Distance(point->getNorthing()));
                m_grid.SetItemText(row, 2, Distance(point->getEasting()));
            } else {
                // A name with no job point stays listed with empty coordinates, so the user can
                // see and delete it; UpdateButtons keeps OK disabled until then.
                m_grid.SetItemImage(row, 0, kImageMissing);
            }
        }
    }
    // Marked dirty so that the next OnPaint sets the column widths again after the grid was
    // rebuilt.
    m_bLayoutDirty = 1;
    Invalidate();
    DrawSelected(0);
}

void CChainEditor::DrawSelected(int clearOnly)
{
    ChainKV* chain = m_chain;
    // A missing chain is turned into a clear request, because the drawing lambda uses the pointer
    // unchecked.
    roads::DrawEditedElement(clearOnly || !chain, [chain] { chain->DrawGeometry(); }, {}, {});
}

// OK needs a chain with at least one point and a job point behind every name. The window checks
// let this run before the controls exist.
void CChainEditor::UpdateButtons()
{
    const BOOL ok = m_chain && !m_chain->getList().IsEmpty() && m_chain->AllPointsExist();
    if (CWnd* w = GetDlgItem(IDOK))
        w->EnableWindow(ok);
    if (m_btnDelete.m_hWnd)
        m_btnDelete.EnableWindow(m_selectedRow > 0);
}

void CChainEditor::OnListClick(NMHDR*, LRESULT* result)
{
    const int row = m_grid.GetFocusCell().row;
    // A click on the heading or outside the cells counts as no selection, which disables Delete.
    m_selectedRow = row >= 1 ? row : 0;
    UpdateButtons();
    if (result)
        *result = 0;
}

void CChainEditor::OnDeletePoint()
{
    // The row was stored at click time and the list may have been refilled since, so it is checked
    // against the current row count.
    if (m_selectedRow < 1 || m_selectedRow >= m_grid.GetRowCount())
        return;
    const CString name = m_grid.GetItemText(m_selectedRow, 0);
    CString text;
    text.Format(CString(CLoadStr(IDS_DELETE_ASK)), name.GetString());
    CPrompt ask{CString(CLoadStr(IDS_DELETE_TITLE)), 4};
    if (ask.AskYesNo(text, 0) != 1)
        return;
    // Reset before RemovePoint, whose UpdateButtons call reads it; otherwise Delete would stay
    // enabled with no row chosen.
    m_selectedRow = 0;
    RemovePoint(name);
}

void CChainEditor::OnClearAll()
{
    if (!m_chain)
        return;
    CPrompt ask{CString(CLoadStr(IDS_CLEAR_TITLE)), 4};
    if (ask.AskYesNo(CString(CLoadStr(IDS_CLEAR_ASK)), 0) != 1)
        return;
    // Empties the chain itself; OnCancel can still bring the points back from the backup.
    m_chain->getList().RemoveAll();
    m_selectedRow = 0;
    FillList();
    UpdateButtons();
}

// A name counts as used if it is a profile's key or the key of a grade inside any profile, since
// CreateProfileFromChain adds the new name at both levels. Without an alignment nothing counts as
// used.
bool CChainEditor::HasProfile(const CString& name) const
{
    if (!m_alignment)
        return false;
    ProfileCollection& profiles = m_alignment->getProfiles();
    Profile* profile = nullptr;
    if (profiles.Lookup(name, profile))
        return true;
    for (POSITION pos = profiles.GetStartPosition(); pos;) {
        CString key;
        profiles.GetNextAssoc(pos, key, profile);
        ProfAlignKV* grade = nullptr;
        if (profile && profile->ProfAligns().Lookup(name, grade))
            return true;
    }
    return false;
}

// Tries 1, 2, 3 and so on in the resource's number format and returns the first free name. If 1 to
// 9999 are all taken, the last one tried is returned, and CreateProfileFromChain will refuse it.
CString CChainEditor::DefaultProfileName() const
{
    CString name;
    for (int n = 1; n < 10000; ++n) {
        name.Format(CString(CLoadStr(IDS_PROFILE_NAME)), n);
        if (!HasProfile(name))
            break;
    }
    return name;
}

// Adds a profile holding one grade of the same name, with one PVI per chain point, and makes that
// grade the alignment's active one. Returns nullptr, with nothing changed, when the name is
// refused or there is no chain or alignment.
ProfAlignKV* CChainEditor::CreateProfileFromChain(const CString& name)
{
    // A profile of the same name is never replaced.
    if (!m_alignment || !m_chain || name.IsEmpty() || HasProfile(name))
        return nullptr;
    ProfileCollection& profiles = m_alignment->getProfiles();
    auto* profile = new Profile(&profiles);
    profile->setName(name);
    profiles.SetAt(name, profile);
    auto* grade = new ProfAlignKV(&profile->ProfAligns());
    grade->setName(name);
    profile->ProfAligns().SetAt(name, grade);
    m_alignment->activeProfile = grade;
    m_alignment->activeProfileName = name;
    double station = m_chain->getStaStart();
    CgPointKV* previous = nullptr;
    for (POSITION pos = m_chain->getList().GetHeadPosition(); pos;) {
        CgPointKV* point = TheLXDoc().FindPoint(m_chain->getList().GetNext(pos));
        if (!point)
            continue;
        // Stations are a running sum from the chain's start station: a start of 100 with points 50
        // and 30 apart gives PVIs at 100, 150 and 180. A name without a job point is skipped, and
        // the next distance is measured from the last point found.
        if (previous)
            station += previous->Distance(point, 0);
        auto* pvi = new PVIKV(grade);
        pvi->setStation(station);
        pvi->setElevation(point->getElevation());
        grade->PVIElements().AddTail(pvi);
        previous = point;
    }
    return grade;
}

void CChainEditor::CloseEditor()
{
    double change = 0.0;
    int changed = 0;
    if (m_backup && m_chain) {
        change = m_chain->StartDirection() - m_backup->StartDirection();
        // Any change of the points moves the chain's end as well.
        const bool samePoints = [&] {
            const CStringList& a = m_chain->getList();
            const CStringList& b = m_backup->getList();
            if (a.GetCount() != b.GetCount())
                return false;
            POSITION pa = a.GetHeadPosition(), pb = b.GetHeadPosition();
            while (pa && pb)
                if (a.GetNext(pa) != b.GetNext(pb))
                    return false;
            return true;
        }();
        // The direction alone is not enough: dropping the last of four points leaves the start
        // direction as it was, yet the chain differs. The names are compared in order, so a mere
        // reordering counts as well.
        changed = std::fabs(change) >= 1e-6 || !samePoints ? 1 : 0;
    }
    delete m_backup;
    m_backup = nullptr;
    DrawSelected(1);
    HideModeless();
    Object* chain = m_chain;
    m_chain = nullptr;
    m_alignment = nullptr;
    // The callback is moved out and the session's members are cleared before it is called, so it
    // may call Open on this editor again without the new session being wiped. The chain pointer it
    // receives is null if none was open.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(chain, change, changed);
}

// Declining the profile, or leaving the name prompt, still closes the editor and keeps the edited
// points. A refused name is reported and offered again for correction, so the loop ends only with
// a created profile or a dismissed prompt.
void CChainEditor::OnOK()
{
    CPrompt ask{CString(CLoadStr(IDS_PROFILE_TITLE)), 4};
    if (ask.AskYesNo(CString(CLoadStr(IDS_PROFILE_ASK)), 0) == 1) {
        CString name = DefaultProfileName();
        for (;;) {
            CPrompt named{CString(CLoadStr(IDS_NEW_PROFILE)), 4};
            if (named.AskText(CString(CLoadStr(IDS_PROFILE_LABEL)), name, 0) != 1)
                break;
            name = named.GetInputText();
            name.Trim();
            if (CreateProfileFromChain(name))
                break;
            CPrompt said{CString(CLoadStr(IDS_NEW_PROFILE)), 4};
            CString text;
            text.Format(L"%s %s.", CString(CLoadStr(IDS_PROFILE_TAKEN)).GetString(), name.GetString());
            said.ShowMessage(text);
        }
    }
    CloseEditor();
}

void CChainEditor::OnCancel()
{
    // Has to come before CloseEditor, which deletes the backup. CloseEditor then compares the
    // restored chain with it.
    if (m_backup && m_chain)
        m_chain->Copy(m_backup);
    CloseEditor();
}

void CChainEditor::OnPaint()
{
    // Constructed before the early return because it validates the update region; without it
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_bLayoutDirty || !m_grid.m_hWnd || !m_btnLine.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    const int h = sy(64) / 2 + sy(8);
    m_grid.MoveWindow(r.left + 1, r.top + 2, r.Width() - 2, r.Height() - h - 6, TRUE);
    // Four equal buttons with a one pixel gap: a client width of 400 gives buttons 99 wide, placed
    // every 100 pixels.
    const int w = r.Width() / 4 - 1;
    int x = r.left;
    for (CBtn* b : {&m_btnPick, &m_btnDelete, &m_btnLine, &m_btnClear}) {
        b->MoveWindow(x, r.bottom - h - 1, w, h, TRUE);
        x += w + 1;
    }
    const int width = r.Width() - 4;
    m_grid.SetColumnWidth(0, width / 3);
    m_grid.SetColumnWidth(1, width / 3);
    // The last column takes what the division leaves over: a width of 302 splits into 100, 100 and
    // 102.
    m_grid.SetColumnWidth(2, width - 2 * (width / 3));
    m_bLayoutDirty = 0;
}
