/*
 * Keeps three things in step and shows them on the buttons: the bar's own members, the
 * application's line command and the active figure. Button handlers and outside callers change one
 * of them, then go through ApplyCodeLineCommand or UpdateLineState, which settle command and
 * label. UpdateControls then pushes the members to the windows through DoDataExchange. The line
 * command lives in the application and the next identifier in the setup manager, so both are read
 * back rather than taken from copies. InitBar has to run before painting lays out the bar or a
 * typed identifier is accepted.
 */
#include "app/mainframe/TopoToolbar1.h"

#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/figures/Figures.h"
#include "app/mainframe/KeyMapDlg.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/points/EdFcfDoc.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/SetupManager.h"
#include "compute/FeatureControl.h"
#include "framework/CDC.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/WindowFont.h"

namespace {
constexpr UINT IDS_DESCRIPTION_PLACEHOLDER = 22088;
constexpr UINT IDS_DESCRIPTION_NONE = 22087;
constexpr UINT IDS_NO_FIGURE = 24394;
constexpr UINT IDS_NEW_FIGURE = 24405;
constexpr int IDC_TOPO_SPARE = 1309;
// The edit's keypad entry mode.
constexpr UINT kKeypadEntry = 256;
// The user button runs in the measuring mode.
constexpr int kUserButtonMode = 3;

// The bar's buttons in member order: id, image, tooltip, toggle, image
// size (design pixels), image above the text, large font.
struct ButtonSpec {
    int id;
    int image;
    UINT tip;
    int toggle;
    int imageSize;
    bool imageAbove;
    bool largeFont;
};
// Row i describes m_buttons[i], so the rows follow the enum Menu, Arc, Line, Spline, Figure, Code,
// NextBar, Action and must change with it. InitBar counts to the size of m_buttons and uses the
// same index here; an enum entry added without a row would read past the end of the table.
constexpr ButtonSpec kButtons[] = {
    {IDC_TOPO_MENU, 598, 24404, 0, 32, true, false},   {IDC_TOPO_ARC, 389, 24397, 1, 24, true, false},
    {IDC_TOPO_LINE, 392, 24395, 1, 24, true, false},     {IDC_TOPO_SPLINE, 387, 24396, 1, 24, true, false},
    {IDC_TOPO_FIGURE, 0, 24398, 0, 32, false, true},     {IDC_TOPO_DESCRIPTION, 0, 24399, 0, 32, false, true},
    {IDC_TOPO_NEXT_BAR, 723, 24402, 0, 12, false, false}, {IDC_TOPO_ACTION, 2800, 24400, 0, 24, true, false},
};

// Null when the application object is missing or of another class, so each use tests the result.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// Null without an open project too; one test of the result covers application, document and
// figures.
CFigures* Figures()
{
    CKestrovaApp* app = App();
    return app && app->GetDocument() ? app->GetFigures() : nullptr;
}

// 0 means no linework, and is also the answer when there is no application.
int LineCommand()
{
    CKestrovaApp* app = App();
    return app ? app->GetLineCommand() : 0;
}

void SetLineCommand(int command)
{
    if (CKestrovaApp* app = App())
        app->SetLineCommand(command);
}

// The feature code a figure is drawn with; empty without one.
CString FigureCode(const FigInfo* figure)
{
    return figure && figure->fc ? figure->fc->code : CString();
}
}  // namespace

IMPLEMENT_DYNAMIC(CTopoToolbar1, CXGToolbar)

BEGIN_MESSAGE_MAP(CTopoToolbar1, CXGToolbar)
ON_WM_PAINT()
ON_COMMAND(IDC_TOPO_MENU, OnMenu)
ON_COMMAND(IDC_TOPO_NEXT_BAR, OnNextBar)
ON_COMMAND(IDC_TOPO_ACTION, OnAction)
ON_COMMAND(IDC_TOPO_LINE, OnLine)
ON_COMMAND(IDC_TOPO_SPLINE, OnSpline)
ON_COMMAND(IDC_TOPO_ARC, OnArc)
ON_COMMAND(IDC_TOPO_DESCRIPTION, OnPickCode)
ON_COMMAND(IDC_TOPO_FIGURE, OnFigureList)
ON_CONTROL(0, IDC_TOPO_POINT_ID, OnPointIdCommand)
ON_EN_KILLFOCUS(IDC_TOPO_POINT_ID, OnPointIdKillFocus)
ON_UPDATE_COMMAND_UI(IDC_TOPO_LINE, OnUpdateLinework)
ON_UPDATE_COMMAND_UI(IDC_TOPO_SPLINE, OnUpdateLinework)
ON_UPDATE_COMMAND_UI(IDC_TOPO_ARC, OnUpdateLinework)
ON_UPDATE_COMMAND_UI(IDC_TOPO_MENU, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO_NEXT_BAR, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO_ACTION, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO_SPARE, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO_DESCRIPTION, OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(IDC_TOPO_POINT_ID, OnUpdatePointId)
ON_UPDATE_COMMAND_UI(IDC_TOPO_FIGURE, OnUpdateEnabled)
END_MESSAGE_MAP()

CTopoToolbar1::CTopoToolbar1() : m_figureLabel(CLoadStr(IDS_NO_FIGURE)) {}
CTopoToolbar1::~CTopoToolbar1() = default;

void CTopoToolbar1::InitBar()
{
    if (!m_hWnd)
        return;
    // One set-up for the life of the bar, which is the whole run.
    if (!m_buttons[Menu].m_hWnd) {
        CKVBaseApp* base = KVGetApp();
        const bool hd = base && base->IsHD() == 1;
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            const ButtonSpec& spec = kButtons[i];
            CBtn& button = m_buttons[i];
            // A control that cannot be subclassed leaves its button without a window. That is why
            // later code tests m_hWnd of a button before it writes to it.
            if (!button.SubclassDlgItem(spec.id, this))
                continue;
            // The template's caption is read before Initialize and set again after it, so the
            // button ends up with that text whatever Initialize does to it.
            CString caption;
            button.GetWindowText(caption);
            button.Initialize(this, spec.id, spec.image, CString(CLoadStr(spec.tip)), spec.toggle, spec.imageSize, 1);
            button.SetWindowText(caption);
            if (spec.imageAbove)
                button.SetAlign(CCeButtonST::ST_ALIGN_VERT, FALSE);
            // On a dense screen the bar's own font is the larger one.
            if (spec.largeFont && !hd)
                button.EnableLargeFont(TRUE);
        }
        if (m_editId.SubclassDlgItem(IDC_TOPO_POINT_ID, this))
            m_editId.Init(kKeypadEntry, this);
        m_caption.SubclassDlgItem(IDC_TOPO_CAPTION, this);
        // The field and its caption read in the buttons' own font, not the
        // larger one of the bar's template.
        const HFONT buttons = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
        kv::nvui::SetWindowFont(&m_caption, buttons, FALSE);
        kv::nvui::SetWindowFont(&m_editId, buttons, FALSE);
    }
    SetTab(0);
    if (CKestrovaApp* app = App())
        if (CSetupManager* setup = app->GetSetupManager())
            m_nextId = setup->GetNextPointId();
    // Until this is set, OnPaint does not lay out and OnPointIdKillFocus and OnUpdatePointId
    // return at once, so a half-built bar never writes an identifier to the setup manager.
    SetInitialized(1);
    UpdateControls();
}

bool CTopoToolbar1::IsPointIdEditFocused() const
{
    if (!m_hWnd)
        return false;
    const HWND focus = ::GetFocus();
    return focus && focus == ::GetDlgItem(m_hWnd, IDC_TOPO_POINT_ID);
}

void CTopoToolbar1::GetCurrentDescription(CString* out) const
{
    if (!out)
        return;
    *out = m_description;
    // DoDataExchange stores the placeholder in m_description itself, not only on the button. It
    // has to be turned back here, or the prompt text would be looked up as if it were a feature
    // code. The member stays as it is.
    if (*out == CString(CLoadStr(IDS_DESCRIPTION_PLACEHOLDER)))
        *out = CLoadStr(IDS_DESCRIPTION_NONE);
}

void CTopoToolbar1::SetCurrentDescription(const wchar_t* text)
{
    m_description = text ? text : L"";
    // Shown first because RefreshFromSetup returns early without an open project. The line command
    // is not chosen here: a caller that wants it to follow the new code calls ApplyCodeLineCommand
    // afterwards, as OnPickCode does.
    UpdateControls();
    RefreshFromSetup();
    KeepDescription();
}

void CTopoToolbar1::KeepDescription()
{
    CKestrovaApp* app = App();
    if (CKestrovaDoc* doc = app ? app->GetDocument() : nullptr)
        doc->KeepDescription();
}

FeatureControl* CTopoToolbar1::GetFeatureCode() const
{
    // True only until the controls are next refreshed, since DoDataExchange then replaces an empty
    // description with the placeholder. From then on the lookup runs with the text
    // GetCurrentDescription gives for it.
    if (m_description.IsEmpty())
        return nullptr;
    CKestrovaApp* app = App();
    CEdFcfDoc* codes = app && app->GetDocument() ? app->GetFeatureCodeDoc() : nullptr;
    if (!codes)
        return nullptr;
    CString code;
    GetCurrentDescription(&code);
    return codes->GetCodeOrDefault(code);
}

int CTopoToolbar1::IsLineCode() const
{
    const FeatureControl* code = GetFeatureCode();
    return code && (code->c.lineFlag == L'y' || code->c.lineFlag == L'Y') ? 1 : 0;
}

// Changes the node and the map display only. Line command, label and description are left alone
// here, unlike in TakeActiveFigure, which derives all of them from the figure.
void CTopoToolbar1::SetActiveFigure(SegmentPnt* node)
{
    m_activeNode = node;
    if (CFigures* figures = Figures())
        figures->ShowActiveFigure(node);
}

// Settles on one of three states. Command 0 without an active figure shows the "no figure" label
// and drops the node; a command with an active figure shows that figure's label; a command without
// one announces a new figure. Command 0 with an active figure is not a state to show, so it is
// first turned into kLine.
void CTopoToolbar1::UpdateLineState()
{
    CFigures* figures = Figures();
    if (LineCommand() == 0 && figures && figures->GetActiveFigure()) {
        // Runs this operation again with the line command set.
        SetLineCommand(kLine);
        return;
    }
    if (LineCommand() == 0) {
        m_activeNode = nullptr;
        if (figures)
            figures->ShowActiveFigure(nullptr);
        if (m_buttons[Figure].m_hWnd) {
            m_figureLabel = CLoadStr(IDS_NO_FIGURE);
            if (figures && figures->GetActiveFigure())
                figures->SetActiveFigure(0);
        }
    } else if (figures && figures->GetActiveFigure()) {
        m_figureLabel = CFigures::GetFigureLabel(figures->GetActiveFigure());
    } else {
        m_figureLabel = CLoadStr(IDS_NEW_FIGURE);
    }
    UpdateControls();
}

// Without an active figure the code decides. An entry with line flag 'Y' and spline set gives
// kSpline (2333), the same flag without spline gives kLine (2332), and any other code gives 0.
// With an active figure a command already chosen is kept, so an arc or spline in progress survives
// a change of code.
void CTopoToolbar1::ApplyCodeLineCommand()
{
    CFigures* figures = Figures();
    const bool active = figures && figures->GetActiveFigure();
    if (!active) {
        if (IsLineCode()) {
            // Not null here: IsLineCode has just made the same lookup and answers 1 only for an
            // entry it found.
            const FeatureControl* code = GetFeatureCode();
            SetLineCommand(code->c.spline ? kSpline : kLine);
        } else {
            SetLineCommand(0);
        }
    } else if (LineCommand() == 0) {
        SetLineCommand(kLine);
    }
    UpdateLineState();
}

void CTopoToolbar1::SetNextPointIdText(const CString& text, int viaCommand)
{
    m_nextId = text;
    // The high word 0 is the notification code that the message map routes to OnPointIdCommand.
    // SendMessage waits for the handler, so on either path RefreshFromSetup has run when this
    // method returns.
    if (viaCommand && m_hWnd)
        SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOPO_POINT_ID, 0), 0);
    else
        RefreshFromSetup();
}

// The node only tells which figure is meant. TakeActiveFigure then sets m_activeNode to that
// figure's last node, where drawing goes on, even if a node in the middle was passed. A null node
// changes nothing.
void CTopoToolbar1::ContinueFigure(SegmentPnt* node)
{
    CFigures* figures = Figures();
    if (!node || !figures)
        return;
    m_figureLabel = CFigures::GetFigureLabel(node->fig);
    figures->SetActiveFigure(node->fig ? node->fig->num : 0);
    TakeActiveFigure();
    UpdateControls();
}

// A null selection leaves everything as it was and returns the node that was active before.
// Otherwise the result is the last node of the continued figure, not the selection itself.
SegmentPnt* CTopoToolbar1::ResumeFigure(SegmentPnt* selection)
{
    ContinueFigure(selection);
    if (selection && selection->fig) {
        m_description = FigureCode(selection->fig);
        m_figureLabel = CFigures::GetFigureLabel(selection->fig);
    }
    UpdateControls();
    KeepDescription();
    return m_activeNode;
}

// The description must be set before ApplyCodeLineCommand, which reads the code from it when no
// figure is active. Without an active figure the emptied description finds no entry, so the
// command becomes 0, the label says "no figure" and the next refresh of the controls puts the
// placeholder on the code button.
void CTopoToolbar1::TakeActiveFigure()
{
    CFigures* figures = Figures();
    FigInfo* active = figures ? figures->GetActiveFigure() : nullptr;
    if (active) {
        m_description = FigureCode(active);
        m_activeNode = figures->GetLastNode(active);
    } else {
        m_description.Empty();
        m_activeNode = nullptr;
    }
    if (figures)
        figures->ShowActiveFigure(m_activeNode);
    ApplyCodeLineCommand();
    KeepDescription();
}

void CTopoToolbar1::RefreshFromSetup()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    if (!doc || !doc->GetPointStore())
        return;
    if (CSetupManager* setup = app->GetSetupManager())
        m_nextId = setup->GetNextPointId();
    UpdateLineState();
    // Needed although UpdateLineState usually refreshes the controls: its branch that sets kLine
    // returns without doing so, and the new identifier must reach the field in that case too.
    UpdateControls();
}

// Layout does not look at the flag, it only clears it. Setting it first matters when the bar has
// no window yet: Layout then returns at once and the flag stays up for a later paint.
void CTopoToolbar1::RelayoutNow()
{
    SetLayoutPending(1);
    Layout();
}

void CTopoToolbar1::OnMenu()
{
    if (CKestrovaApp* app = App())
        app->GetMenuApp()->OpenMainMenu();
}

void CTopoToolbar1::OnPickCode()
{
    CKestrovaApp* app = App();
    if (!app)
        return;
    {
        // The inner braces end the guard's life before RefitWindow, so the frame is refitted with
        // redrawing no longer suspended by it. The description is set before ApplyCodeLineCommand
        // because the command is derived from it.
        CSuspendRedraw guard;
        CString code = m_description;
        if (app->PickAutomapCode(code) == 1) {
            SetCurrentDescription(code);
            ApplyCodeLineCommand();
        }
    }
    if (CMainFrame* frame = Frame())
        frame->RefitWindow();
}

void CTopoToolbar1::OnFigureList()
{
    if (CFigures* figures = Figures()) {
        FigInfo* chosen = nullptr;
        // ContinueFigure ignores a null node, so a figure without a last node leaves the bar
        // unchanged.
        if (figures->SelectFigureFromList(&chosen, 1) == 1 && chosen)
            ContinueFigure(figures->GetLastNode(chosen));
    }
    if (CMainFrame* frame = Frame())
        frame->RefitWindow();
}

void CTopoToolbar1::ToggleCommand(int command)
{
    CSuspendRedraw guard;
    // Pressing the command that is on ends linework.
    SetLineCommand(LineCommand() == command ? 0 : command);
    UpdateLineState();
}

void CTopoToolbar1::OnLine() { ToggleCommand(kLine); }
void CTopoToolbar1::OnSpline() { ToggleCommand(kSpline); }
void CTopoToolbar1::OnArc() { ToggleCommand(kArc); }

void CTopoToolbar1::OnNextBar()
{
    if (CMainFrame* frame = Frame())
        frame->ShowTopoToolbar2(1);
}

void CTopoToolbar1::OnAction()
{
    CKestrovaApp* app = App();
    if (CKeyMapDlg* keys = app ? app->GetKeyMap() : nullptr)
        keys->RunUserButton(kUserButtonMode);
}

void CTopoToolbar1::OnPointIdCommand() { RefreshFromSetup(); }

void CTopoToolbar1::OnPointIdKillFocus()
{
    if (!GetInitialized() || !m_editId.m_hWnd)
        return;
    // The typed text must be read before anything refreshes the controls, as that would overwrite
    // the field with the old m_nextId. RefreshFromSetup then reads the identifier back, so the
    // field shows what the setup manager holds.
    m_editId.GetWindowText(m_nextId);
    if (CKestrovaApp* app = App())
        if (CSetupManager* setup = app->GetSetupManager())
            setup->SetNextPointId(m_nextId, 0, 1);
    RefreshFromSetup();
}

void CTopoToolbar1::OnUpdateLinework(CCmdUI* pCmdUI)
{
    const int command = pCmdUI->m_nID == IDC_TOPO_LINE ? kLine : pCmdUI->m_nID == IDC_TOPO_SPLINE ? kSpline : kArc;
    BOOL enable = TRUE;
    if (command == kArc) {
        // A three-point arc cannot follow an arc node.
        CFigures* figures = Figures();
        const FigInfo* active = figures ? figures->GetActiveFigure() : nullptr;
        const SegmentPnt* last = active ? figures->GetLastNode(active) : nullptr;
        enable = !last || (last->type != 1 && last->type != 2 && last->type != 3);
    }
    pCmdUI->Enable(enable);
    // Update handlers run again and again while the program is idle. The check is set only when it
    // differs from the button's present state, which spares needless repainting.
    const int check = LineCommand() == command ? 1 : 0;
    if (CWnd* button = GetDlgItem(static_cast<int>(pCmdUI->m_nID));
        button && static_cast<int>(button->SendMessage(BM_GETCHECK)) != check)
        pCmdUI->SetCheck(check);
}

void CTopoToolbar1::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CTopoToolbar1::OnUpdatePointId(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    // The field shows the identifier the next point will get, whoever moved
    // it on (a keyed point, an import, a COGO result); not while the surveyor
    // types a new one into it.
    if (!GetInitialized() || !m_editId.m_hWnd || IsPointIdEditFocused())
        return;
    CKestrovaApp* app = App();
    CSetupManager* setup = app && app->GetDocument() ? app->GetSetupManager() : nullptr;
    // Comparing with m_nextId first means the field is rewritten only when the identifier has
    // moved on, not on each update pass.
    if (!setup || setup->GetNextPointId() == m_nextId)
        return;
    m_nextId = setup->GetNextPointId();
    m_editId.SetWindowText(m_nextId);
}

void CTopoToolbar1::DoDataExchange(CDataExchange* pDX)
{
    // Only the direction from members to controls touches the two captions. The identifier is
    // exchanged in both directions, so UpdateData(TRUE) would read nothing but the field.
    if (!pDX->m_bSaveAndValidate) {
        if (m_description.IsEmpty() || m_description == L" ")
            m_description = CLoadStr(IDS_DESCRIPTION_PLACEHOLDER);
        if (m_buttons[Code].m_hWnd)
            m_buttons[Code].SetWindowText(m_description);
        if (m_buttons[Figure].m_hWnd)
            m_buttons[Figure].SetWindowText(m_figureLabel);
    }
    DDX_Text(pDX, IDC_TOPO_POINT_ID, m_nextId);
}

// Each toggle is checked or unchecked from the one command, so at most one of them is on and
// command 0 clears all three.
void CTopoToolbar1::UpdateControls()
{
    if (!m_hWnd)
        return;
    UpdateData(FALSE);
    const int command = LineCommand();
    const struct {
        int index, command;
    } toggles[] = {{Line, kLine}, {Spline, kSpline}, {Arc, kArc}};
    for (const auto& t : toggles)
        if (m_buttons[t.index].m_hWnd)
            m_buttons[t.index].SendMessage(BM_SETCHECK, command == t.command ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CTopoToolbar1::OnPaint()
{
    // Constructed even when nothing is laid out: it validates the update region, without which
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (GetLayoutPending() && GetInitialized())
        Layout();
}

void CTopoToolbar1::Layout()
{
    if (!m_hWnd)
        return;
    CKVBaseApp* base = KVGetApp();
    CHiDpi* dpi = base ? base->GetHiDpi() : nullptr;
    auto sx = [dpi](int v) { return dpi ? dpi->ScaleX(v) : v; };
    auto sy = [dpi](int v) { return dpi ? dpi->ScaleY(v) : v; };
    CRect client;
    GetClientRect(&client);
    // Wider windows are filled only up to 400 design pixels. Unscaled with h = 80, the left column
    // is 58 wide, the linework buttons stand at x 59, 92 and 125, and the figure and code buttons
    // run from 158 to 400.
    const int w = std::min(client.Width(), sx(400));
    const int h = client.Height();
    const int gap = sx(1);
    const int left = sx(58);
    const int small = sx(32);
    const int half = h / 2;
    auto place = [this](int id, int x, int y, int cx, int cy) {
        if (CWnd* c = GetDlgItem(id))
            c->SetWindowPos(nullptr, x, y, std::max(cx, 0), std::max(cy, 0), SWP_NOZORDER);
    };
    // The lower part gets h minus 3 * h / 4 rather than h / 4, so the pixel lost in rounding goes
    // to the next-bar button instead of leaving a strip.
    place(IDC_TOPO_MENU, 0, 0, left, 3 * h / 4 - sy(1));
    place(IDC_TOPO_NEXT_BAR, 0, 3 * h / 4, left, h - 3 * h / 4);
    const int x1 = left + gap;
    place(IDC_TOPO_LINE, x1, 0, small, half - sy(1));
    place(IDC_TOPO_SPLINE, x1 + small + gap, 0, small, half - sy(1));
    place(IDC_TOPO_ARC, x1 + 2 * (small + gap), 0, small, half - sy(1));
    const int figure = x1 + 3 * (small + gap);
    place(IDC_TOPO_FIGURE, figure, 0, w - figure, half - sy(1));
    place(IDC_TOPO_ACTION, x1, half, small, h - half);
    const int span = x1 + small + gap;
    // The caption stands at mid-height, as high as its text; the field
    // below it, 18 high with its top 20 above the bottom.
    int captionHeight = sy(10);
    if (m_caption.m_hWnd) {
        // A context's own font is the buttons' font.
        CClientDC dc(&m_caption);
        captionHeight = static_cast<int>(dc.GetTextExtent(CString(L"Ag")).cy) + sy(1);
    }
    // Keeps the field clear of the caption on a low bar. Unscaled with a caption height of 14: h =
    // 80 gives max(60, 54) = 60 and a field 18 high; h = 60 gives max(40, 44) = 44, and the field
    // shrinks to 16 to stay inside the bar.
    const int fieldTop = std::max(h - sy(20), half + captionHeight);
    place(IDC_TOPO_CAPTION, span, half, figure - gap - span, fieldTop - half);
    place(IDC_TOPO_POINT_ID, span, fieldTop, figure - gap - span, std::min(sy(18), h - fieldTop));
    place(IDC_TOPO_DESCRIPTION, figure, half, w - figure, h - half);
    // Must be cleared before the paint that Invalidate asks for, or OnPaint would lay out and
    // invalidate again without end.
    SetLayoutPending(0);
    Invalidate(FALSE);
}
