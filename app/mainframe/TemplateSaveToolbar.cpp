/*
 * Collects job points and figures picked on the map and writes them to a template file.
 * OnPickModeChanged hands the frame the pick mode, the picks come back through InputCallback into
 * m_template, and RedrawMarkers shows what has been collected. The items are the job's own
 * objects, each point serving as both source and placed point. OnSave closes the bar only after a
 * successful write. The collection outlasts closing and is emptied by the next Activate.
 */
#include "app/mainframe/TemplateSaveToolbar.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/FileBrowse.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/PickBars.h"
#include "app/mainframe/TemplateFile.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "framework/CDC.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

constexpr int IDC_TS_LABEL = 2996;
constexpr int IDC_TS_PICK = 2779;
constexpr int IDC_TS_CLEAR = 2692;
constexpr int IDC_TS_SAVE = 1263;
constexpr int IDC_TS_CANCEL = 1501;

constexpr UINT IDS_TS_PROMPT = 21045;
constexpr UINT IDS_TS_SAVE_TITLE = 21046;
constexpr UINT IDS_TS_REFUSED = 21056;
constexpr UINT IDS_TS_NOT_WRITTEN = 21057;
constexpr int kImageSave = 559;
constexpr int kImageSaveOff = 3219;
constexpr int kImageCancel = 593;
constexpr int kBrowseSaveAsk = 20;
// Upper bound for walking a figure's node chain, so that a chain that loops back on itself still
// ends.
constexpr int kMaxNodes = 1000000;

// The pick kinds of the list: text and the frame's pick mode.
constexpr struct {
    UINT text;
    // Stored as the list entry's item data, so the order of the entries can change without
    // affecting which mode is chosen.
    int mode;
} kPickKinds[] = {{21047, 8}, {21048, 6}, {21049, 4}, {21050, 2}};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

}  // namespace

IMPLEMENT_DYNAMIC(CTemplateSaveToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CTemplateSaveToolbar, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_TS_SAVE, OnSave)
ON_COMMAND(IDC_TS_CANCEL, OnCancelSave)
ON_COMMAND(IDC_TS_CLEAR, OnClear)
ON_CBN_SELCHANGE(IDC_TS_PICK, OnPickModeChanged)
ON_UPDATE_COMMAND_UI(IDC_TS_CLEAR, OnUpdateHasItems)
ON_UPDATE_COMMAND_UI(IDC_TS_SAVE, OnUpdateHasItems)
ON_UPDATE_COMMAND_UI(IDC_TS_CANCEL, OnUpdateAlways)
END_MESSAGE_MAP()

CTemplateSaveToolbar::CTemplateSaveToolbar() : Object(nullptr) {}

// Defined here, where CTemplateFile is a complete type, as unique_ptr needs for deleting it.
CTemplateSaveToolbar::~CTemplateSaveToolbar() = default;

void CTemplateSaveToolbar::SetUpControls()
{
    pickbars::SetUpButton(this, m_btnClear, IDC_TS_CLEAR, 0, 32, 0);
    pickbars::SetUpButton(this, m_btnSave, IDC_TS_SAVE, kImageSave, 16, kImageSaveOff);
    pickbars::SetUpButton(this, m_btnCancel, IDC_TS_CANCEL, kImageCancel, 16, 0);
    m_label.SubclassDlgItem(IDC_TS_LABEL, this);
    if (m_pickList.SubclassDlgItem(IDC_TS_PICK, this)) {
        for (const auto& kind : kPickKinds)
            m_pickList.AddItem(CString(CLoadStr(kind.text)), static_cast<UINT>(kind.mode));
        // Shows the mode held in m_pickMode, so the list and the mode agree from the start.
        m_pickList.SelectNearestData(m_pickMode, 1);
    }
    SetEscapeCmd(IDC_TS_CANCEL);
    pickbars::GiveBarFont(this, {IDC_TS_LABEL, IDC_TS_PICK, IDC_TS_CLEAR, IDC_TS_SAVE, IDC_TS_CANCEL});
    SetInitialized(1);
}

// Can be called repeatedly: controls and template are created once, the pick kind is kept and the
// collection starts empty. The redraw comes after Clear so that no marker of the earlier
// collection remains.
void CTemplateSaveToolbar::Activate()
{
    if (!GetInitialized() && m_hWnd)
        SetUpControls();
    if (!m_template)
        m_template = std::make_unique<CTemplateFile>(0);
    if (m_pickList.m_hWnd)
        m_pickList.SetFocus();
    OnPickModeChanged();
    m_template->Clear();
    RedrawMarkers(0);
}

void CTemplateSaveToolbar::OnPickModeChanged()
{
    if (m_pickList.m_hWnd) {
        const int sel = m_pickList.GetCurSel();
        // With nothing selected GetCurSel is negative and the last mode stays; before the list is
        // attached that is the initial 8.
        if (sel >= 0)
            m_pickMode = static_cast<int>(m_pickList.GetItemData(sel));
    }
    pickbars::SetHud(CString(CLoadStr(IDS_TS_PROMPT)));
    if (CMainFrame* frame = Frame())
        frame->SetPickMode(m_pickMode, this);
}

// Needs m_template to exist, which InputCallback has checked. A name without a job point is
// skipped, so such a figure node adds no point item.
void CTemplateSaveToolbar::AddJobPoint(const CString& name)
{
    if (CgPoint* point = pickbars::FindJobPoint(name, 0))
        m_template->AddPoint(point, point, 0);
}

void CTemplateSaveToolbar::InputCallback(int code, void* data, LONG, DWORD kind)
{
    if (code != kMapPickCode || !m_template)
        return;
    if (kind == kMapPickObject) {
        auto* point = dynamic_cast<CgPoint*>(static_cast<Object*>(data));
        if (!point)
            return;
        m_template->AddPoint(point, point, 0);
        // In modes 2 and 4 a point is shown at once. In 6 and 8 the redraw waits for kMapPickArea,
        // so a rectangle that catches 200 points rebuilds the sketch once and not 200 times.
        if (m_pickMode == 2 || m_pickMode == 4)
            RedrawMarkers(0);
    } else if (kind == kMapPickFigure) {
        auto* node = static_cast<SegmentPnt*>(data);
        FigInfo* figure = node ? node->fig : nullptr;
        if (!figure)
            return;
        // The figure's points go first: a template is read points first.
        int guard = 0;
        // AddPoint ignores a point it already holds, so nodes running A, B, C, A add three points,
        // and points shared with a figure picked earlier are not doubled.
        for (const SegmentPnt* n = figure->first; n && guard < kMaxNodes; n = n->next, ++guard)
            AddJobPoint(n->pnt.GetIdTxt());
        m_template->AddFigure(figure);
        if (m_pickMode == 4)
            RedrawMarkers(0);
    } else if (kind == kMapPickArea) {
        RedrawMarkers(0);
    }
}

// Deletes the old sketch first in any case; a new one is drawn only while the frame is in mode 28,
// so a late call after the bar has closed just cleans up.
void CTemplateSaveToolbar::RedrawMarkers(int eraseOnly)
{
    pickbars::DeleteSketch(pickbars::kTemplateSketch);
    if (eraseOnly != 1 && m_template && pickbars::FrameMode() == 28) {
        const nvgraphics::Key sketch = pickbars::ResetSketch(pickbars::kTemplateSketch);
        m_template->DrawMarkers(sketch);
    }
    pickbars::RedrawView();
}

void CTemplateSaveToolbar::OnClear()
{
    if (m_template)
        m_template->Clear();
    RedrawMarkers(0);
}

void CTemplateSaveToolbar::OnSave()
{
    // An empty collection never reaches the file dialog, even if the command arrives while the
    // button is disabled.
    if (!m_template || m_template->GetCount() == 0)
        return;
    CFileBrowse browse;
    browse.SetTitle(CString(CLoadStr(IDS_TS_SAVE_TITLE)));
    browse.SetFlags(kBrowseSaveAsk);
    browse.SetFilter(pickbars::kTemplatePattern, pickbars::kTemplateFilter);
    browse.SetFolder(pickbars::ProjectFolder());
    if (browse.DoModal() != 1)
        return;
    if (m_template->Write(browse.GetPathName()) != 1) {
        // The bar stays open with what was collected: the surveyor can take
        // the offending point out or choose another place.
        CString message;
        // A refused name means the file could not represent that text; without one the file itself
        // failed. The first message is a format string that receives one string, so every
        // translation needs exactly one matching placeholder.
        if (!m_template->GetRefusedName().IsEmpty())
            message.Format(CString(CLoadStr(IDS_TS_REFUSED)), m_template->GetRefusedName().GetString());
        else
            message = CLoadStr(IDS_TS_NOT_WRITTEN);
        CPrompt prompt{CString(CLoadStr(IDS_TS_SAVE_TITLE))};
        prompt.ShowMessage(message);
        return;
    }
    browse.ShowPathMessage();
    // Reached only after a successful write; the map pick is released before the frame hides the
    // bar.
    pickbars::EndMapPick();
    if (CMainFrame* frame = Frame())
        frame->ShowTemplateSaveToolbar(0);
}

void CTemplateSaveToolbar::OnCancelSave()
{
    pickbars::EndMapPick();
    if (CMainFrame* frame = Frame())
        frame->ShowTemplateSaveToolbar(0);
}

// Serves Clear and Save. Pressing Clear empties the collection, which disables the very button
// that has the focus, and keyboard input would then go nowhere; the focus moves to the pick list
// instead. The focus window is read before Enable, so the test concerns the window that held it
// then.
void CTemplateSaveToolbar::OnUpdateHasItems(CCmdUI* pCmdUI)
{
    const HWND focus = ::GetFocus();
    pCmdUI->Enable(m_template && m_template->GetCount() > 0 ? TRUE : FALSE);
    if (focus && !::IsWindowEnabled(focus) && m_pickList.m_hWnd)
        m_pickList.SetFocus();
}

void CTemplateSaveToolbar::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CTemplateSaveToolbar::OnPaint()
{
    CPaintDC dc(this);
    // Moving the controls waits until they are attached; the pending flag stays up until then.
    if (GetLayoutPending() && GetInitialized()) {
        Layout();
        SetLayoutPending(0);
    }
}

// Label and list share the left three quarters, the buttons take the rest. At scale 1 and width
// 400 the list is 300 - 90 = 210 wide, the right column starts at 90 + 210 + 1 = 301 and is 400 -
// 1 - 301 = 98 wide, leaving one unit at the edge.
void CTemplateSaveToolbar::Layout()
{
    const pickbars::BarLayout l(this);
    const int w = l.Width();
    const int labelW = l.sx(90);
    const int row = l.sy(21);
    const int top = l.sy(1);
    const int listW = w * 3 / 4 - labelW;
    const int rightX = labelW + listW + l.sx(1);
    const int second = top + row + l.sy(1);
    const int bottom = l.Height() - l.sy(1);
    l.Place(IDC_TS_LABEL, l.sx(3), top + l.sy(3), labelW - l.sx(3), row - l.sy(3));
    l.Place(IDC_TS_PICK, labelW, top, listW, row);
    l.Place(IDC_TS_CLEAR, labelW, second, listW, bottom - second);
    l.Place(IDC_TS_SAVE, rightX, top, w - l.sx(1) - rightX, row);
    l.Place(IDC_TS_CANCEL, rightX, second, w - l.sx(1) - rightX, bottom - second);
}
