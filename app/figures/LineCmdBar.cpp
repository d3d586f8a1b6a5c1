/*
 * Runs the command bar for one picked line segment: editing, offsetting, staking or reporting on
 * the figure it belongs to. SelectNode puts a node in m_line, and the segment meant is the one
 * from that node to its next. The HUD text, the report, the greying of the buttons and the command
 * handlers all work from that pointer. The buttons are hooked up once the bar has a window, and
 * OnPaint places them while a layout is pending. Most handlers repeat the test that greys their
 * button, then pass the work to the figure store or another toolbar and refresh the highlight.
 */
#include "app/figures/LineCmdBar.h"

#include "app/core/KestrovaApp.h"
#include "app/figures/Figures.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/SelectLineToolbar.h"
#include "app/mainframe/Prompt.h"
#include "app/mainframe/TextDlg.h"
#include "app/mainframe/TopoToolbar1.h"
#include "app/mapview/NDCView.h"
#include "app/project/LXDocKV.h"
#include "app/staking/StkManager.h"
#include "app/totalstation/T2.h"

#include <algorithm>
#include "compute/FeatureControl.h"
#include "framework/CDC.h"
#include "framework/CWinApp.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/DisabledImage.h"
#include "ui/FigureDB.h"

namespace {

// One button's looks. The command is also the control id in the dialog template, and it is the key
// by which rows are found, so the order of rows is free.
struct ButtonSpec {
    int command;
    UINT tooltip;  // 0: none
    int image;
    int disabledImage;  // 0: the kit's greying
};
const ButtonSpec kSpecs[] = {
    {62, 22752, 635, 3114},  {2397, 22755, 519, 3113}, {56, 22753, 636, 3112},   {1151, 22751, 2980, 3111},
    {1627, 22756, 639, 3110}, {1636, 22757, 659, 3109}, {2338, 22754, 642, 3108}, {2986, 22759, 394, 3107},
    {50, 22764, 641, 3106},  {2894, 22761, 2659, 3105}, {2837, 22750, 605, 3115}, {1152, 22760, 649, 3104},
    {1995, 22762, 637, 3103}, {2815, 0, 2741, 3102},    {2691, 22749, 595, 0}};
// Picture side before display scaling, and the upper limit for what FitPictures chooses.
constexpr int kImageSize = 32;

CKestrovaApp* app_object() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

CFigures* figure_store()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetFigures() : nullptr;
}

CMainFrame* frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

void update_view()
{
    CKestrovaApp* app = app_object();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

// Takes the highlight off the map only; m_line is left as it is, so a caller that drops the node
// must do that separately.
void clear_highlight()
{
    if (CFigures* store = figure_store())
        store->ShowActiveFigure(nullptr);
    update_view();
}

CString res(UINT id) { return CString(CLoadStr(id)); }

int scale_x(int v)
{
    CKestrovaApp* app = app_object();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(v) : v;
}

int scale_y(int v)
{
    CKestrovaApp* app = app_object();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(v) : v;
}

}  // namespace

// Entry i belongs to m_buttons[i]. The order is not the one on screen, which LayoutButtons sets,
// but the first entry is the button FitPictures measures.
const int CLineCmdBar::kCommands[kButtons] = {62, 56, 2986, 1151, 2397, 2338, 1627, 1152,
                                              50, 1636, 2691, 1995, 2894, 2837, 2815};

IMPLEMENT_DYNAMIC(CLineCmdBar, CXGToolbar)

BEGIN_MESSAGE_MAP(CLineCmdBar, CXGToolbar)
ON_WM_PAINT()
ON_BN_CLICKED(CLineCmdBar::IDC_LC_CONTINUE, OnContinue)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_END, OnEnd)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_CLOSE_FIGURE, OnCloseFigure)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_REVERSE, OnReverse)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_DELETE_SEGMENT, OnDeleteSegment)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_DELETE_FIGURE, OnDeleteFigure)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_SMOOTH, OnSmooth)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_PICK, OnPick)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_OFFSETS, OnOffsets)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_DRAW, OnDraw)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_PARTITION, OnPartition)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_STAKE, OnStake)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_CONVERT, OnConvert)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_REPORT, OnReport)
ON_BN_CLICKED(CLineCmdBar::IDC_LC_CLOSE_BAR, OnClose)
END_MESSAGE_MAP()

CLineCmdBar::CLineCmdBar() = default;

CLineCmdBar::~CLineCmdBar() = default;

// Null for a command the bar does not have. A button found here may still lack a window, so
// callers test m_hWnd as well.
CBtn* CLineCmdBar::Button(int command)
{
    for (int i = 0; i < kButtons; ++i)
        if (kCommands[i] == command)
            return &m_buttons[i];
    return nullptr;
}

// Only marks the layout as pending and asks for a repaint; the buttons are moved by the OnPaint
// that follows.
void CLineCmdBar::BeginTool()
{
    // Escape leaves the bar as its close button does.
    SetEscapeCmd(IDC_LC_CLOSE_BAR);
    SetInitialized(1);
    SetLayoutPending(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

// Does its work once. Called before the bar has a window it returns without setting the flag, so
// the next SelectNode tries again.
void CLineCmdBar::SetUpButtons()
{
    if (m_buttonsReady || !m_hWnd)
        return;
    for (int i = 0; i < kButtons; ++i) {
        const int command = kCommands[i];
        CBtn& b = m_buttons[i];
        // A control that cannot be subclassed stays without a window, and the m_hWnd tests
        // elsewhere then pass over it.
        if (!b.SubclassDlgItem(command, this))
            continue;
        const ButtonSpec* spec = nullptr;
        for (const ButtonSpec& s : kSpecs)
            if (s.command == command)
                spec = &s;
        if (!spec)
            continue;
        // The template's short caption stays under the picture.
        CString caption;
        b.GetWindowText(caption);
        b.Initialize(this, command, spec->image, spec->tooltip ? res(spec->tooltip) : CString(), 0, kImageSize, 1);
        kv::nvui::SetDisabledImage(b, spec->disabledImage, kImageSize);
        b.SetWindowText(caption);
        b.SetAlign(CCeButtonST::ST_ALIGN_VERT, FALSE);
    }
    m_buttonsReady = 1;
}

// A node without a successor starts no segment, so it is ignored and the earlier selection stays.
// The order matters: m_line is set first because the HUD text and the highlight read it, and the
// buttons are hooked up and the report filled before UpdateButtons, which needs the button windows
// and greys Report when the text is empty.
void CLineCmdBar::SelectNode(SegmentPnt* node)
{
    if (!node || !node->next)
        return;
    m_line = node;
    CKestrovaApp* app = app_object();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->SetHudMessage(BuildHudText(), 0);
    SetUpButtons();
    RefreshActiveFigure();
    BeginTool();
    CFigures::GetSegmentReport(m_report, node);
    UpdateButtons();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Null drops whatever node is held; any other node matters only if it is the held one. Afterwards
// just the close button stays enabled.
void CLineCmdBar::ForgetNode(const SegmentPnt* node)
{
    if (!node || node == m_line) {
        m_line = nullptr;
        m_report.Empty();
        UpdateButtons();
    }
}

// The segment's kind is stored on its end node, so next is examined rather than m_line. The result
// is empty when there is no next node or no figure.
CString CLineCmdBar::BuildHudText() const
{
    CString text;
    const SegmentPnt* node = m_line;
    const SegmentPnt* next = node ? node->next : nullptr;
    const FigInfo* f = node ? node->fig : nullptr;
    if (!next || !f)
        return text;
    // These figures are described by their name and the segment's kind, not by point ids.
    if (f->type == 6) {
        const UINT id = next->segKind == 2 ? 22765 : (next->segKind == 1 ? 22766 : 22767);
        text.Format(res(id), f->name.GetString());
        return text;
    }
    if (f->type == 7)
        return res(22768);
    CString label;
    // The code is preferred and the description stands in when it is empty: code "FL" in group 3
    // gives "FL:3". Without a feature control only the group number is shown.
    if (f->fc) {
        CString code = f->fc->code.IsEmpty() ? f->fc->description : f->fc->code;
        label.Format(L"%s:%d", code.GetString(), static_cast<int>(f->grp));
    } else {
        label.Format(res(22769), static_cast<int>(f->grp));
    }
    const SegmentPnt* after = next->next;
    const wchar_t* a = node->pnt.idTxt.GetString();
    const wchar_t* b = next->pnt.idTxt.GetString();
    // An arc also names the point after its second one. When the figure ends there, a shorter text
    // with two ids is used.
    if (next->type == SegmentPnt::kArc3Point) {
        if (after)
            text.Format(res(22770), label.GetString(), a, b, after->pnt.idTxt.GetString());
        else
            text.Format(res(22771), label.GetString(), a, b);
    } else if (next->type == SegmentPnt::kArc1 || next->type == SegmentPnt::kArc2) {
        if (after)
            text.Format(res(22772), label.GetString(), a, b, after->pnt.idTxt.GetString());
        else
            text.Format(res(22782), label.GetString(), a, b);
    } else {
        text.Format(res(22773), label.GetString(), a, b);
    }
    return text;
}

// The one rule for both greying a button and refusing its command, so a handler reached in another
// way still meets the same test. Apart from closing the bar, everything needs a held node.
int CLineCmdBar::IsCommandEnabled(int command) const
{
    if (command == IDC_LC_CLOSE_BAR)
        return 1;
    const SegmentPnt* node = m_line;
    if (!node)
        return 0;
    const int kind = node->fig ? node->fig->type : 0;
    switch (command) {
    case IDC_LC_CONTINUE:
    case IDC_LC_END:
    case IDC_LC_REVERSE:
    case IDC_LC_DELETE_SEGMENT:
    case IDC_LC_DELETE_FIGURE:
    case IDC_LC_CLOSE_FIGURE:
    case IDC_LC_PICK:
    case IDC_LC_DRAW:
    case IDC_LC_SMOOTH:
        return kind == 0 ? 1 : 0;
    // Depends on the segment as well as the figure: splines and three-point arcs cannot be
    // partitioned, while the other arc types can.
    case IDC_LC_PARTITION: {
        const int type = CFigures::GetNextNodeType(node);
        return kind == 0 && type != SegmentPnt::kSpline && type != SegmentPnt::kArc3Point ? 1 : 0;
    }
    case IDC_LC_CONVERT:
        return kind == 6 ? 1 : 0;
    case IDC_LC_OFFSETS:
    case IDC_LC_STAKE:
        return 1;
    case IDC_LC_REPORT:
        return m_report.IsEmpty() ? 0 : 1;
    default:
        return 0;
    }
}

void CLineCmdBar::UpdateButtons()
{
    for (int i = 0; i < kButtons; ++i) {
        if (m_buttons[i].m_hWnd)
            m_buttons[i].EnableWindow(IsCommandEnabled(kCommands[i]) ? TRUE : FALSE);
    }
}

// Two rows of seven slots, at most 400 scaled units wide. The last button in each row takes what
// the division leaves over: at width 300 and scale 1, w is 300 / 7 - 1 = 41, six buttons step by
// 42 from x = 1, and the seventh starts at 253 and is 46 wide. An odd height gives its extra pixel
// to the lower row.
void CLineCmdBar::LayoutButtons()
{
    if (!m_hWnd || !m_buttonsReady)
        return;
    CRect client;
    GetClientRect(&client);
    const int usable = std::min(client.Width(), scale_x(400));
    const int s = scale_x(1);
    const int w = usable / 7 - s;
    const int h = client.Height() / 2;
    auto place = [&](int command, int x, int y, int width, int height) {
        if (CBtn* b = Button(command); b && b->m_hWnd)
            b->MoveWindow(x, y, width, height, TRUE);
    };
    int x = client.left + s;
    for (int command : {62, 2397, 56, 1151, 1627, 1636}) {
        place(command, x, client.top, w, h);
        x += w + s;
    }
    place(2338, x, client.top, client.left + usable - 1 - x, h);
    x = client.left + s;
    const int y = client.top + h, rest = client.Height() - h;
    place(2986, x, y, w, rest);
    x += w + s;
    place(50, x, y, w, rest);
    x += w + s;
    // These two share one slot, so x is not advanced between them; the ShowWindow calls below show
    // one and hide the other.
    place(2894, x, y, w, rest);
    place(2837, x, y, w, rest);
    x += w + s;
    for (int command : {1152, 1995, 2815}) {
        place(command, x, y, w, rest);
        x += w + s;
    }
    place(2691, x, y, client.left + usable - s - x, rest);
    FitPictures(std::min(h, rest));
    // Decided only during a layout, which is why BeginTool requests a new one for each selected
    // node.
    const bool dxf = m_line && m_line->fig && m_line->fig->type == 6;
    if (CBtn* b = Button(2837); b && b->m_hWnd)
        b->ShowWindow(dxf ? SW_SHOW : SW_HIDE);
    if (CBtn* b = Button(2894); b && b->m_hWnd)
        b->ShowWindow(dxf ? SW_HIDE : SW_SHOW);
    SetLayoutPending(0);
}

// Shrinks the pictures so that the caption still fits beneath them. The side is in the unscaled
// units of kImageSize: with height 100, caption 32 and a scale of 2, room is 100 - 12 - 32 = 56,
// full is 64, and side is 56 * 32 / 64 = 28. Too little room gives 1, never zero or less.
void CLineCmdBar::FitPictures(int height)
{
    CBtn& probe = m_buttons[0];
    if (!probe.m_hWnd || height <= 0)
        return;
    // The button keeps a gap round its face and between picture and
    // caption; the caption's line height in the button's font.
    constexpr int kGap = 4;
    CClientDC dc(&probe);
    // The caption is measured in the button's own font, and the previous font is selected back
    // before the device context is released.
    const auto font = reinterpret_cast<HGDIOBJ>(probe.SendMessage(WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? dc.SelectObject(font) : nullptr;
    const int caption = dc.GetTextExtent(CString(L"Ag")).cy;
    if (old)
        dc.SelectObject(old);
    const int room = height - 3 * kGap - caption;
    const int full = scale_y(kImageSize);
    const int side = full > 0 ? std::clamp(room * kImageSize / full, 1, kImageSize) : kImageSize;
    // Skips reloading every picture when a layout arrives at the same size.
    if (side == m_pictureSide)
        return;
    m_pictureSide = side;
    for (const ButtonSpec& spec : kSpecs) {
        CBtn* b = Button(spec.command);
        if (!b || !b->m_hWnd)
            continue;
        b->SetIcon(spec.image, CSize(side, side));
        kv::nvui::SetDisabledImage(*b, spec.disabledImage, side);
    }
}

void CLineCmdBar::OnPaint()
{
    // Needed even when nothing is laid out: constructing it validates the update region, without
    // which Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (GetLayoutPending() && GetInitialized() && m_buttonsReady)
        LayoutButtons();
}

// With no node held, the highlight falls back to the store's active figure, shown from its first
// node.
void CLineCmdBar::RefreshActiveFigure()
{
    CFigures* store = figure_store();
    if (!store)
        return;
    store->ShowActiveFigure(nullptr);
    if (m_line)
        store->ShowActiveFigure(m_line);
    else if (FigInfo* active = store->GetActiveFigure(); active && active->first)
        store->ShowActiveFigure(active->first);
    update_view();
}

void CLineCmdBar::OnContinue()
{
    CFigures* store = figure_store();
    if (!m_line || !store || !IsCommandEnabled(IDC_LC_CONTINUE))
        return;
    store->SetFigureOpen(m_line->fig, 1);
    CKestrovaApp* app = app_object();
    if (CTopoToolbar1* bar = app ? app->GetTopoToolbar() : nullptr)
        bar->ContinueFigure(m_line);
    update_view();
}

// The running line command is reset only if the ended figure is the active one. The bar is shown
// again whatever the answer.
void CLineCmdBar::OnEnd()
{
    CFigures* store = figure_store();
    if (!m_line || !store || !IsCommandEnabled(IDC_LC_END))
        return;
    CPrompt prompt(res(27552), 4);
    if (prompt.AskYesNo(res(27553), 1) == 1) {
        store->SetFigureOpen(m_line->fig, 0);
        if (store->GetActiveFigure() == m_line->fig) {
            if (CKestrovaApp* app = app_object())
                app->SetLineCommand(0);
        }
    }
    if (CMainFrame* f = frame())
        f->ShowLineCmdBar(1, nullptr);
}

void CLineCmdBar::OnCloseFigure()
{
    CFigures* store = figure_store();
    if (!m_line || !store || !IsCommandEnabled(IDC_LC_CLOSE_FIGURE))
        return;
    FigInfo* f = m_line->fig;
    CPrompt prompt(res(22780), 4);
    prompt.SetExtraButton(L"No");
    // Answer 1 closes the figure and ends it; 2624 closes it but keeps it open for more points;
    // anything else leaves it unchanged and shows the bar again.
    const int answer = prompt.AskThreeWay(res(22781), 1);
    if (answer == 1) {
        store->CloseFigure(f);
        store->SetFigureOpen(f, 0);
        if (store->GetActiveFigure() == f) {
            if (CKestrovaApp* app = app_object())
                app->SetLineCommand(0);
        }
    } else if (answer == 2624) {
        store->CloseFigure(f);
        store->SetFigureOpen(f, 1);
    } else if (CMainFrame* fr = frame()) {
        fr->ShowLineCmdBar(1, nullptr);
    }
    update_view();
}

// A closed figure is left alone without a message. The returned node replaces m_line because a
// segment is known by its start node, and reversing turns A to B into B to A.
void CLineCmdBar::OnReverse()
{
    CFigures* store = figure_store();
    if (!m_line || !store || !IsCommandEnabled(IDC_LC_REVERSE) || !m_line->fig || m_line->fig->closed)
        return;
    m_line = store->ReverseFigure(m_line->fig, m_line);
    RefreshActiveFigure();
}

void CLineCmdBar::OnDeleteSegment()
{
    CFigures* store = figure_store();
    if (!m_line || !store || !IsCommandEnabled(IDC_LC_DELETE_SEGMENT))
        return;
    CPrompt prompt(res(22775), 4);
    if (prompt.AskYesNo(res(22776), 1) != 1)
        return;
    // The member is cleared before the deletion, keeping only this local, so that nothing on the
    // bar reads the node once it is gone.
    SegmentPnt* node = m_line;
    ForgetNode(nullptr);
    store->DeleteSegment(node);
    clear_highlight();
}

void CLineCmdBar::OnDeleteFigure()
{
    CFigures* store = figure_store();
    if (!m_line || !store || !IsCommandEnabled(IDC_LC_DELETE_FIGURE))
        return;
    // The store asks the question itself; the selection is dropped only when it returns 1.
    if (store->ConfirmDeleteFigure(m_line->fig) == 1) {
        ForgetNode(nullptr);
        clear_highlight();
    }
}

void CLineCmdBar::OnSmooth()
{
    CFigures* store = figure_store();
    if (!m_line || !store || !IsCommandEnabled(IDC_LC_SMOOTH))
        return;
    FigInfo* f = m_line->fig;
    // One command works both ways: a figure that already has spline nodes is unsmoothed, any other
    // is smoothed.
    const int hadSpline = CFigures::HasSplineNodes(f);
    CPrompt prompt(res(22778), 4);
    if (prompt.AskYesNo(res(22779), 1) == 1) {
        if (hadSpline)
            store->UnsmoothFigure(f);
        else
            store->SmoothFigure(f);
    }
    RefreshActiveFigure();
}

void CLineCmdBar::OnPick()
{
    CFigures* store = figure_store();
    if (!m_line || !store || !IsCommandEnabled(IDC_LC_PICK))
        return;
    FigInfo* chosen = nullptr;
    // The list yields a figure, so its first segment becomes the selection. The refresh below also
    // runs when nothing was chosen.
    if (store->SelectFigureFromList(&chosen, 1) == 1 && chosen && chosen->first)
        SelectNode(chosen->first);
    RefreshActiveFigure();
}

void CLineCmdBar::OnOffsets()
{
    if (!m_line)
        return;
    if (CMainFrame* f = frame())
        f->ShowOffsetToolbar(1, m_line->fig, 0, nullptr, 1);
}

void CLineCmdBar::OnDraw()
{
    if (!m_line || !IsCommandEnabled(IDC_LC_DRAW))
        return;
    if (CMainFrame* f = frame())
        f->ShowDrawToolbar(1, nullptr, m_line->fig);
}

void CLineCmdBar::OnPartition()
{
    if (!m_line || !IsCommandEnabled(IDC_LC_PARTITION))
        return;
    // Kept in a local so the partition toolbar receives this node whatever hiding the bar does to
    // m_line.
    SegmentPnt* node = m_line;
    clear_highlight();
    if (CMainFrame* f = frame()) {
        f->ShowLineCmdBar(0, nullptr);
        f->ShowLinePartitionToolbar(1, node);
    }
}

// The figure is handed to the line selection toolbar first, even if no staking manager is there.
// Without the preset-height instrument the whole figure is staked, not just the held segment.
void CLineCmdBar::OnStake()
{
    if (!m_line)
        return;
    SegmentPnt* node = m_line;
    FigInfo* figure = node->fig;
    clear_highlight();
    CMainFrame* f = frame();
    if (CSelectLineToolbar* select = f ? f->GetSelectLineToolbar() : nullptr)
        select->SetSelectedFigure(figure);
    CKestrovaApp* app = app_object();
    StkManager* stk = app ? app->GetStkManager() : nullptr;
    if (!stk)
        return;
    // An instrument measuring to preset heights stakes the node itself.
    T2* t2 = app->GetT2();
    if (t2 && t2->UsesHeightPresets() == 1 && t2->IsConnected()) {
        stk->SetStakeType(5);
        if (f)
            f->ShowStakePoint(1, &node->pnt);
        return;
    }
    stk->StakeLine(figure, 1);
}

void CLineCmdBar::OnConvert()
{
    if (!m_line || !IsCommandEnabled(IDC_LC_CONVERT))
        return;
    TheLXDoc().DXFLayers().StoreFigure(m_line->fig);
    update_view();
}

// Shows the text stored when the node was selected; it is not worked out again here.
void CLineCmdBar::OnReport()
{
    if (m_report.IsEmpty())
        return;
    CTextDlg dialog;
    dialog.ShowText(res(15037), m_report, 0);
}

// The highlight stays if the held node lies on the store's active figure, so this comparison must
// come before m_line is cleared.
void CLineCmdBar::OnClose()
{
    CFigures* store = figure_store();
    if (!m_line || !store || m_line->fig != store->GetActiveFigure())
        clear_highlight();
    m_line = nullptr;
    m_report.Empty();
    UpdateButtons();
    if (CMainFrame* f = frame())
        f->ShowLineCmdBar(0, nullptr);
}
