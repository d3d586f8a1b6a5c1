/*
 * Takes a template from file to job in two steps. Activate reads the file into m_template, step 1
 * collects the target point and the rotation by map pick or typing, and step 2 takes marker picks
 * that change the reference point. A change to target, rotation or reference goes through
 * PlaceOnTarget before the sketch is redrawn, because the markers show the placed points. m_target
 * is null while no job point is chosen, which keeps step 1 from advancing. OnNext creates the
 * items in the job, and Close then empties the shared state.
 */
#include "app/mainframe/TemplateOpenToolbar.h"

#include <algorithm>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mainframe/TemplateFile.h"
#include "app/mapview/NDCModel.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

// The message map, the data exchange and the layout find the controls by these ids, so they have
// to agree with the dialog template.
constexpr int IDC_TO_ROTATION_LABEL = 2997;
constexpr int IDC_TO_TARGET_LABEL = 2951;
constexpr int IDC_TO_ROTATION = 2998;
constexpr int IDC_TO_TARGET = 2952;
constexpr int IDC_TO_NEXT = 1739;
constexpr int IDC_TO_CANCEL = 1501;

constexpr UINT IDS_TO_OPEN_TITLE = 21051;
constexpr UINT IDS_TO_STEP1 = 21052;
constexpr UINT IDS_TO_STEP2 = 21053;
constexpr UINT IDS_TO_NEXT = 21054;
constexpr UINT IDS_TO_CREATE = 21055;
constexpr int kImageNext = 559;
constexpr int kImageNextOff = 3219;
constexpr int kImageCancel = 593;
constexpr int kBrowseOpen = 2;
// Keypad and inverse tool; keypad, point list, point browser and select-point tool.
constexpr UINT kRotationEntry = 258;
// The title of a refused rotation: the angle evaluator's.
constexpr UINT kRotationTitle = 15595;
constexpr UINT kTargetEntry = 312;
constexpr int kPickPoints = 2;
constexpr int kPickMarkerKey = 5;
// These equal the Windows notifications EN_CHANGE and EN_KILLFOCUS. A single-line edit sends the
// first also when the program sets its text, which is why m_writing exists.
constexpr UINT kEditChange = 0x300;
constexpr UINT kEditKillFocus = 0x200;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// Null without an application object of the expected type; ReadRotation then reports a failed read
// and Refresh leaves the rotation text empty.
CSurveyUtility* Util()
{
    CKestrovaApp* app = App();
    return app ? app->GetSurveyUtility() : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CTemplateOpenToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CTemplateOpenToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(IDC_TO_NEXT, OnUpdateNext)
ON_UPDATE_COMMAND_UI(IDC_TO_CANCEL, OnUpdateAlways)
ON_COMMAND(IDC_TO_NEXT, OnNext)
ON_COMMAND(IDC_TO_CANCEL, OnCancelOpen)
ON_CONTROL(kEditChange, IDC_TO_TARGET, OnTargetChanged)
ON_CONTROL(kEditChange, IDC_TO_ROTATION, OnRotationChanged)
ON_CONTROL(kEditKillFocus, IDC_TO_ROTATION, OnRotationEntered)
ON_CONTROL(kEditKillFocus, IDC_TO_TARGET, OnTargetEntered)
END_MESSAGE_MAP()

CTemplateOpenToolbar::CTemplateOpenToolbar() : Object(nullptr) {}

// Defined here because the header only forward-declares CTemplateFile, and unique_ptr needs the
// complete type to delete it.
CTemplateOpenToolbar::~CTemplateOpenToolbar() = default;

void CTemplateOpenToolbar::DoDataExchange(CDataExchange* pDX)
{
    // Until SetUpControls has attached the target edit there is nothing to exchange with.
    if (!m_editTarget.m_hWnd)
        return;
    DDX_Text(pDX, IDC_TO_TARGET, m_targetText);
    DDX_Text(pDX, IDC_TO_ROTATION, m_rotationText);
}

void CTemplateOpenToolbar::SetUpControls()
{
    pickbars::SetUpButton(this, m_btnNext, IDC_TO_NEXT, kImageNext, 16, kImageNextOff);
    pickbars::SetUpButton(this, m_btnCancel, IDC_TO_CANCEL, kImageCancel, 16, 0);
    m_rotationLabel.SubclassDlgItem(IDC_TO_ROTATION_LABEL, this);
    m_targetLabel.SubclassDlgItem(IDC_TO_TARGET_LABEL, this);
    if (m_editTarget.SubclassDlgItem(IDC_TO_TARGET, this))
        m_editTarget.Init(kTargetEntry, this);
    if (m_editRotation.SubclassDlgItem(IDC_TO_ROTATION, this))
        m_editRotation.Init(kRotationEntry, this);
    SetEscapeCmd(IDC_TO_CANCEL);
    pickbars::GiveBarFont(this, {IDC_TO_TARGET_LABEL, IDC_TO_ROTATION_LABEL, IDC_TO_TARGET, IDC_TO_ROTATION,
                                 IDC_TO_NEXT, IDC_TO_CANCEL});
    pickbars::MakeTaller(this, {IDC_TO_TARGET_LABEL, IDC_TO_TARGET, IDC_TO_NEXT});
    // Set last: OnPaint and the two focus-loss handlers do nothing before this flag is up.
    SetInitialized(1);
}

void CTemplateOpenToolbar::Activate()
{
    if (!GetInitialized() && m_hWnd)
        SetUpControls();
    if (!m_template)
        m_template = std::make_unique<CTemplateFile>(1);
    // Items and target of an earlier run go before the file dialog opens, so a cancelled dialog
    // leaves none of them behind. The rotation is kept: a bar closed at 30 degrees starts the next
    // template at 30.
    m_template->Clear();
    m_target = nullptr;
    CFileBrowse browse;
    browse.SetTitle(CString(CLoadStr(IDS_TO_OPEN_TITLE)));
    browse.SetFlags(kBrowseOpen);
    browse.SetFilter(pickbars::kTemplatePattern, pickbars::kTemplateFilter);
    browse.SetFolder(pickbars::ProjectFolder());
    // The order of the two tests matters: Read runs only once the dialog has returned 1 and there
    // is a path to read.
    if (browse.DoModal() != 1 || m_template->Read(browse.GetPathName()) != 1) {
        // The frame is still opening the bar: closing in the middle of that
        // would leave its bars out of step, so the close comes right after.
        if (m_hWnd)
            PostMessage(WM_COMMAND, IDC_TO_CANCEL, 0);
        else
            OnCancelOpen();
        return;
    }
    SetStep(1);
}

void CTemplateOpenToolbar::SetStep(int step)
{
    m_step = step;
    CMainFrame* frame = Frame();
    if (step == 1) {
        pickbars::SetHud(CString(CLoadStr(IDS_TO_STEP1)));
        if (frame)
            frame->SetPickMode(kPickPoints, this);
        Refresh();
        if (m_editTarget.m_hWnd) {
            // An earlier run may have left the field disabled by step 2, and a disabled window
            // cannot take the focus, so enabling comes first.
            m_editTarget.EnableWindow(TRUE);
            m_editTarget.SetFocus();
        }
    } else {
        // The point pick of step 1 ends before the marker pick starts. From here the target is
        // fixed and its field disabled, while the rotation can still be changed.
        pickbars::EndMapPick();
        pickbars::SetHud(CString(CLoadStr(IDS_TO_STEP2)));
        if (frame)
            frame->SetPickMode(kPickMarkerKey, this);
        Refresh();
        if (m_editTarget.m_hWnd)
            m_editTarget.EnableWindow(FALSE);
    }
}

// Does nothing without a target, so the placed points keep their last position until a target is
// found again.
void CTemplateOpenToolbar::PlaceOnTarget()
{
    if (m_template && m_target)
        m_template->Place(m_target, m_rotation);
}

void CTemplateOpenToolbar::InputCallback(int code, void* data, LONG lParam, DWORD)
{
    if (code != kMapPickCode || !m_template)
        return;
    if (m_step == 1) {
        // A pick that is not a CgPoint leaves the current target untouched.
        auto* point = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
        if (!point)
            return;
        m_target = point;
        PlaceOnTarget();
        Refresh();
    } else if (lParam != 0) {
        // A key of 0 never gets here, so a tap without a marker keeps the reference point. The new
        // one has to be set before placing, since Place puts the reference point on the target.
        m_template->SetReferenceByMarker(static_cast<nvgraphics::Key>(lParam));
        PlaceOnTarget();
        RedrawMarkers(0);
    }
}

// Looks the name up while it is typed: on the way to "102" the target is point "1" or "10" if the
// job has them, otherwise null, and the markers then vanish. Refresh is not called, as it would
// overwrite the text under the caret.
void CTemplateOpenToolbar::OnTargetChanged()
{
    if (m_writing || !m_editTarget.m_hWnd)
        return;
    m_editTarget.GetWindowText(m_targetText);
    m_target = pickbars::FindJobPoint(m_targetText, 0);
    PlaceOnTarget();
    RedrawMarkers(0);
}

void CTemplateOpenToolbar::OnTargetEntered()
{
    if (GetInitialized())
        OnTargetChanged();
}

// Keeps two values: m_rotation is what the template is shown with, m_enteredRotation what was last
// confirmed. With 30 confirmed, typing "45" shows 45 but leaves 30 confirmed; if the text then
// stops reading, the template goes back to 30. Leaving the field with "45" confirms 45.
bool CTemplateOpenToolbar::ReadRotation(int showMessage)
{
    if (!m_editRotation.m_hWnd)
        return true;
    m_editRotation.GetWindowText(m_rotationText);
    CSurveyUtility* util = Util();
    if (!util)
        return false;
    // A text that does not read leaves the rotation as it was: the
    // template is never placed at a rotation nobody typed. Told when the
    // field is left, the text staying for the surveyor to correct.
    // Typing shows each text that reads as it comes; one that does not
    // puts the template back at the rotation last entered.
    double value = m_enteredRotation;
    bool read = true;
    if (showMessage == 1) {
        read = kv::entry::ReadDirection(*util, &m_editRotation, CString(CLoadStr(kRotationTitle)), &value, 0, 1);
    } else {
        CString error;
        const double typed = util->EvalDirectionInput(m_rotationText, 0, 0, 0, &error, 0, 1, 1);
        read = error.IsEmpty();
        // A blank text that reads without error is not taken as 0: value stays at the confirmed
        // rotation.
        if (read && !CString(m_rotationText).Trim().IsEmpty())
            value = typed;
    }
    m_rotation = read ? value : m_enteredRotation;
    if (read && showMessage == 1)
        m_enteredRotation = m_rotation;
    PlaceOnTarget();
    RedrawMarkers(0);
    return read;
}

void CTemplateOpenToolbar::OnRotationChanged()
{
    if (!m_writing)
        ReadRotation(0);
}

void CTemplateOpenToolbar::OnRotationEntered()
{
    if (m_writing || !GetInitialized())
        return;
    // A rotation that reads is written back in the standard angle format; after a refusal Refresh
    // is skipped, so the typed text survives.
    if (ReadRotation(1))
        Refresh();
}

// Rebuilds both texts from m_target and m_rotation, discarding what stood in the fields, and then
// redraws the markers.
void CTemplateOpenToolbar::Refresh()
{
    m_targetText = m_target ? m_target->getName() : CString();
    m_rotationText.Empty();
    if (CSurveyUtility* util = Util())
        util->FormatAngle(m_rotationText, m_rotation, 0, 0, 0, -1);
    if (m_hWnd && m_editTarget.m_hWnd) {
        // UpdateData sets the edits' texts, which fires the change handlers; the flag makes them
        // return at once, so formatted text is not parsed back into the values.
        m_writing = true;
        UpdateData(FALSE);
        m_writing = false;
    }
    RedrawMarkers(0);
}

void CTemplateOpenToolbar::RedrawMarkers(int eraseOnly)
{
    pickbars::DeleteSketch(pickbars::kTemplateSketch);
    // The old sketch is already gone here, so without a target, or when the frame is in another
    // mode than 29, the map simply ends up without markers.
    if (eraseOnly != 1 && m_template && m_target && pickbars::FrameMode() == 29) {
        const nvgraphics::Key sketch = pickbars::ResetSketch(pickbars::kTemplateSketch);
        m_template->DrawMarkers(sketch);
        if (NDCModel* model = NDCModel::Get()) {
            model->SetSketchSelectability(sketch, 1, 0);
            model->InsertSketchMarkerCg(sketch, m_target, 1, L"(*)", 4, 0, 0);
        }
    }
    pickbars::RedrawView();
}

void CTemplateOpenToolbar::OnUpdateNext(CCmdUI* pCmdUI)
{
    const CString caption = CLoadStr(m_step == 1 ? IDS_TO_NEXT : IDS_TO_CREATE);
    if (m_btnNext.m_hWnd) {
        CString current;
        m_btnNext.GetWindowText(current);
        // This handler runs repeatedly, so the caption is set only when it differs, which spares
        // needless repainting.
        if (current != caption)
            m_btnNext.SetWindowText(caption);
    }
    // The condition groups as (step 2 or a target) ? TRUE : FALSE, so step 2 enables the button by
    // itself.
    pCmdUI->Enable(m_step == 2 || m_target ? TRUE : FALSE);
}

void CTemplateOpenToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CTemplateOpenToolbar::OnNext()
{
    if (m_step == 1) {
        if (m_target)
            SetStep(2);
        return;
    }
    // The rotation still being typed, or refused and still there, is read
    // first: a refused one creates nothing.
    if (!kv::entry::ReadPendingEntries(this, {IDC_TO_ROTATION}, [this](int) { return ReadRotation(1); }))
        return;
    // Has to come before Close, which clears the template and the target.
    if (m_template && m_target)
        m_template->CreateInJob(m_target);
    Close();
}

void CTemplateOpenToolbar::OnCancelOpen() { Close(); }

void CTemplateOpenToolbar::Close()
{
    pickbars::EndMapPick();
    if (m_template)
        m_template->Clear();
    m_target = nullptr;
    if (CMainFrame* frame = Frame())
        frame->ShowTemplateOpenToolbar(0);
}

void CTemplateOpenToolbar::OnPaint()
{
    // Constructed even when no layout is due: it validates the painted area, and without that
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (GetLayoutPending() && GetInitialized()) {
        Layout();
        SetLayoutPending(0);
    }
}

// Two rows, with the buttons at the right edge. At scale 1 and width 400 the button starts at 400
// - 1 - 90 = 309 and the entry is 309 - 15 - 60 = 234 wide, from 60 to 294. The target edit's own
// height sets the first row.
void CTemplateOpenToolbar::Layout()
{
    const pickbars::BarLayout l(this);
    const int w = l.Width();
    const int row = m_editTarget.m_hWnd ? l.SizeOf(IDC_TO_TARGET).cy : l.sy(21);
    const int labelW = l.sx(60);
    const int buttonW = l.sx(90);
    const int buttonX = w - l.sx(1) - buttonW;
    const int entryW = buttonX - l.sx(15) - labelW;
    const int second = row + l.sy(1);
    const int bottom = l.Height() - l.sy(1);
    l.Place(IDC_TO_TARGET_LABEL, l.sx(3), l.sy(3), labelW - l.sx(3), row - l.sy(3));
    l.Place(IDC_TO_TARGET, labelW, 0, entryW, row);
    l.Place(IDC_TO_NEXT, buttonX, 0, buttonW, row);
    l.Place(IDC_TO_ROTATION_LABEL, l.sx(3), second + l.sy(3), labelW - l.sx(3), bottom - second - l.sy(3));
    // The second row gets what is left of the bar, so the edit is capped to stay inside it.
    l.Place(IDC_TO_ROTATION, labelW, second, entryW, std::min(row, bottom - second));
    l.Place(IDC_TO_CANCEL, buttonX, second, buttonW, bottom - second);
}
