/*
 * Runs the dialog in which a road's horizontal elements are listed, added, edited and deleted. The
 * list itself is changed by m_logic; afterwards the grid is rebuilt from its rows, so the element
 * pointers kept in the grid stay current. Editing hides this dialog and opens the editor for the
 * element's kind, whose callback shows the dialog again and passes the result to m_logic.
 * Meanwhile the road is drawn in the road work segment and the elements' own segments are emptied,
 * which Finish reverses. SetAlignment has to be called before there is anything to edit, and
 * Finish ends by telling the caller the outcome.
 */
#include "app/roads/AlignEditor.h"

#include "app/roads/RoadDialogAids.h"

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/project/ChainKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/CurveKV.h"
#include "app/project/DesignSegment.h"
#include "app/project/LineKV.h"
#include "app/project/SpiralKV.h"
#include "app/staking/StkManager.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/CMenuOD.h"

namespace {

using roads::app_object;
using roads::sy;

constexpr UINT IDS_TITLE = 20063, IDS_EDIT = 20064, IDS_ADD = 20066, IDS_MAP = 20068, IDS_PREVIEW = 20070,
               IDS_DELETE = 20071, IDS_ALIGNMENT = 20074;
constexpr UINT IDS_HEAD_KIND = 20079, IDS_HEAD_LENGTH = 20080, IDS_HEAD_STATION = 20081;
constexpr UINT IDS_LINE = 20082, IDS_CURVE = 20083, IDS_SPIRAL = 20084, IDS_CHAIN = 20085, IDS_IRREGULAR = 20086;
constexpr UINT IDS_DELETE_TITLE = 20088, IDS_DELETE_ASK = 20089, IDS_GROUP = 24233;
constexpr UINT IDS_PREVIEW_OFF_TIP = 20077, IDS_PREVIEW_ON_TIP = 20078;
// Background of the even grid rows; the odd ones keep the grid's own colour.
constexpr COLORREF kAlternate = RGB(245, 245, 255);

// Formats an end station through the job's survey utility. Without an application or utility it
// falls back to three decimals, so 1234.5 gives 1234.500.
CString Station(double value)
{
    CString out;
    CKestrovaApp* app = app_object();
    if (CSurveyUtility* u = app ? app->GetSurveyUtility() : nullptr) {
        CSurveyUtility::DistanceOptions options;
        options.mode = 1;
        u->FormatDistance(out, value, options);
    } else {
        out.Format(L"%.3f", value);
    }
    return out;
}

// The default covers KindIrregular and any code the list may hold beyond the four named here, so a
// row is not left without a kind text.
UINT KindText(int kind)
{
    switch (kind) {
    case AlignEditLogic::KindLine:
        return IDS_LINE;
    case AlignEditLogic::KindCurve:
        return IDS_CURVE;
    case AlignEditLogic::KindSpiral:
        return IDS_SPIRAL;
    case AlignEditLogic::KindChain:
        return IDS_CHAIN;
    default:
        return IDS_IRREGULAR;
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CAlignEditor, CXGDialog)

BEGIN_MESSAGE_MAP(CAlignEditor, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CAlignEditor::IDC_AE_ADD, OnAdd)
ON_BN_CLICKED(CAlignEditor::IDC_AE_EDIT, OnEdit)
ON_BN_CLICKED(CAlignEditor::IDC_AE_DELETE, OnDelete)
ON_BN_CLICKED(CAlignEditor::IDC_AE_PREVIEW_TOGGLE, OnPreviewToggle)
ON_BN_CLICKED(CAlignEditor::IDC_AE_MAP, OnMap)
ON_COMMAND(CAlignEditor::ID_NEW_LINE, OnNewLine)
ON_COMMAND(CAlignEditor::ID_NEW_CURVE, OnNewCurve)
ON_COMMAND(CAlignEditor::ID_NEW_CHAIN, OnNewChain)
ON_COMMAND(CAlignEditor::ID_NEW_SPIRAL, OnNewSpiral)
ON_COMMAND(CAlignEditor::ID_NEW_SCS, OnNewSpiralCurveSpiral)
ON_NOTIFY(NM_CLICK, CAlignEditor::IDC_AE_GRID, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CAlignEditor::IDC_AE_GRID, OnGridDblClick)
END_MESSAGE_MAP()

CAlignEditor::CAlignEditor(CWnd* parent) : CXGDialog(IDD, parent) {}

CAlignEditor::~CAlignEditor() = default;

// The grid and the button layout are handed to the base class before its OnInitDialog runs. The
// first FillGrid here usually finds no alignment; SetAlignment fills the grid again once there is
// one.
BOOL CAlignEditor::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(L"manual_entry_alignment_c_l.htm");
    SetButtonLayout(1);
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    struct {
        CBtn& button;
        int id;
        UINT caption;
    } buttons[] = {{m_btnDelete, IDC_AE_DELETE, IDS_DELETE},
                   {m_btnAdd, IDC_AE_ADD, IDS_ADD},
                   {m_btnEdit, IDC_AE_EDIT, IDS_EDIT},
                   {m_btnPreview, IDC_AE_PREVIEW_TOGGLE, IDS_PREVIEW},
                   {m_btnMap, IDC_AE_MAP, IDS_MAP}};
    for (auto& b : buttons) {
        // When the dialog template lacks a control, its button stays without a window. That is why
        // later code tests m_hWnd before it touches a button.
        if (b.button.SubclassDlgItem(b.id, this)) {
            b.button.Initialize(this, b.id, 0, CString(), 0, 0, 1);
            b.button.SetWindowText(CLoadStr(b.caption));
        }
    }
    m_preview.SubclassDlgItem(IDC_AE_PREVIEW, this);
    if (m_preview.m_hWnd)
        m_preview.ShowWindow(m_previewShown ? SW_SHOW : SW_HIDE);
    // Only marks the layout as stale; the moving of the controls happens at the next paint.
    m_bLayoutDirty = 1;
    FillGrid();
    UpdateButtons();
    return TRUE;
}

// The five element editors are members with windows of their own, made when first shown. Those
// that exist are destroyed before this window, and a null m_hWnd means the editor was not opened.
BOOL CAlignEditor::DestroyWindow()
{
    if (m_lineEditor.m_hWnd)
        m_lineEditor.DestroyWindow();
    if (m_curveEditor.m_hWnd)
        m_curveEditor.DestroyWindow();
    if (m_chainEditor.m_hWnd)
        m_chainEditor.DestroyWindow();
    if (m_spiralEditor.m_hWnd)
        m_spiralEditor.DestroyWindow();
    if (m_scsEditor.m_hWnd)
        m_scsEditor.DestroyWindow();
    return CXGDialog::DestroyWindow();
}

// Takes over an alignment and the callback for closing. Nothing is titled, filled or drawn when
// Open refuses, as it does for a null alignment.
void CAlignEditor::SetAlignment(AlignmentKV* alignment, Done done)
{
    m_done = std::move(done);
    // The setting is copied here, so a change made to it while the editor is open takes effect at
    // the next SetAlignment.
    if (CKestrovaApp* app = app_object())
        m_logic.dynamicHorizontal = app->GetStkManager()->m_dynamicHorizontal;
    if (!m_logic.Open(alignment))
        return;
    const CString title = CString(CLoadStr(IDS_ALIGNMENT)) + alignment->getName();
    SetTitle(title);
    SetWindowText(title);
    FillGrid();
    UpdateButtons();
    DrawPreview(1);
    EmptyElementSegments();
    Invalidate();
}

// A null alignment means any, and one that is not being edited is ignored. The rows have to go as
// well, because their item data points at elements that are about to be deleted.
void CAlignEditor::ForgetAlignment(const AlignmentKV* alignment)
{
    if (alignment && alignment != m_logic.Alignment())
        return;
    m_logic.ForgetAlignment(alignment);
    if (m_grid.m_hWnd)
        m_grid.DeleteAllItems();
}

// Rebuilds the whole grid from the logic's rows. Rows() also renews the chains' start stations and
// the alignment's length, so this call does more than display. Call it after every change to the
// list, since the old rows may point at deleted elements.
void CAlignEditor::FillGrid()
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
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetRowCount(1);
    const UINT heads[] = {IDS_HEAD_KIND, IDS_HEAD_LENGTH, IDS_HEAD_STATION};
    for (int c = 0; c < 3; ++c)
        m_grid.SetItemText(0, c, CLoadStr(heads[c]));
    const std::vector<AlignEditLogic::Row> rows = m_logic.Rows();
    int selected = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row 0 is the heading, so element 0 stands in row 1 and element 4 in row 5.
        const int r = static_cast<int>(i) + 1;
        m_grid.SetRowCount(r + 1);
        m_grid.SetItemText(r, 0, CLoadStr(KindText(rows[i].kind)));
        CString length;
        length.Format(L"%.4f", rows[i].length);
        m_grid.SetItemText(r, 1, length);
        m_grid.SetItemText(r, 2, Station(rows[i].endStation));
        // The element pointer travels in the item data of column 0, where SelectRow reads it back.
        m_grid.SetItemData(r, 0, reinterpret_cast<LPARAM>(rows[i].element));
        if (r % 2 == 0)
            for (int c = 0; c < 3; ++c)
                m_grid.SetItemBkColour(r, c, kAlternate);
        if (rows[i].element == m_logic.Selected())
            selected = r;
    }
    // The logic keeps the selection across a refill; here the grid's highlight is put back on the
    // row where that element now stands. With nothing selected the value is still -1.
    if (selected > 0)
        m_grid.SetSelectedRange(selected, 0, selected, 2);
    m_bLayoutDirty = 1;
    Invalidate();
}

void CAlignEditor::UpdateButtons()
{
    const BOOL selected = m_logic.Selected() != nullptr;
    if (m_btnEdit.m_hWnd)
        m_btnEdit.EnableWindow(selected);
    if (m_btnDelete.m_hWnd)
        m_btnDelete.EnableWindow(selected);
    if (m_btnPreview.m_hWnd)
        m_btnPreview.SetTooltipText(CString(CLoadStr(m_previewShown ? IDS_PREVIEW_ON_TIP : IDS_PREVIEW_OFF_TIP)));
}

// Makes the element of a grid row the selected one. The heading row, or a row past the end, leaves
// nothing selected and disables Edit and Delete.
void CAlignEditor::SelectRow(int row)
{
    m_logic.Select(nullptr);
    if (row >= 1 && row < m_grid.GetRowCount())
        m_logic.Select(reinterpret_cast<Object*>(m_grid.GetItemData(row, 0)));
    if (m_logic.Selected())
        m_grid.SetSelectedRange(row, 0, row, 2);
    UpdateButtons();
    // The list has not changed, so just the highlight is drawn again.
    DrawPreview(0);
}

// Opens the editor that fits the selected element. The kind is tested before HideModeless, so for
// an element without an editor 0 comes back and this dialog stays on the screen.
int CAlignEditor::EditSelected()
{
    Object* element = m_logic.Selected();
    // Shared by the curve, spiral and chain editors. The dialog is shown again before the result
    // is worked in, so the refilled grid and the redrawn preview appear in a visible window.
    auto back = [this](Object* e, double change, int changed) {
        ShowModeless(1);
        OnElementEdited(e, change, changed);
    };
    if (AlignEditLogic::KindOf(element) == AlignEditLogic::KindCurve) {
        HideModeless();
        m_curveEditor.ShowModeless(1);
        m_curveEditor.Open(static_cast<CurveKV*>(element), back, m_logic.Alignment());
        return 1;
    }
    if (AlignEditLogic::KindOf(element) == AlignEditLogic::KindSpiral) {
        HideModeless();
        m_spiralEditor.ShowModeless(1);
        m_spiralEditor.Open(static_cast<SpiralKV*>(element), m_logic.Alignment(), back);
        return 1;
    }
    if (AlignEditLogic::KindOf(element) == AlignEditLogic::KindChain) {
        HideModeless();
        m_chainEditor.ShowModeless(1);
        m_chainEditor.Open(static_cast<ChainKV*>(element), m_logic.Alignment(), back);
        return 1;
    }
    if (AlignEditLogic::KindOf(element) != AlignEditLogic::KindLine)
        return 0;
    HideModeless();
    m_lineEditor.ShowModeless(1);
    m_lineEditor.Open(static_cast<LineKV*>(element), m_logic.Alignment(),
                      [this](Object* e, double change, int changed) {
                          ShowModeless(1);
                          OnElementEdited(e, change, changed);
                      });
    return 1;
}

// The logic goes first because it moves the elements behind the edited one and may delete the
// edited one itself when it has no length. After that call the element pointer must not be used;
// the grid and drawing are rebuilt from the list.
void CAlignEditor::OnElementEdited(Object* element, double directionChange, int changed)
{
    m_logic.OnElementEdited(element, directionChange, changed);
    FillGrid();
    UpdateButtons();
    DrawPreview(1);
    EmptyElementSegments();
}

void CAlignEditor::OnAdd()
{
    CMenuOD menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, ID_NEW_LINE, CString(CLoadStr(IDS_LINE)));
    menu.AppendMenu(MF_STRING, ID_NEW_CURVE, CString(CLoadStr(IDS_CURVE)));
    menu.AppendMenu(MF_STRING, ID_NEW_SPIRAL, CString(CLoadStr(IDS_SPIRAL)));
    menu.AppendMenu(MF_STRING, ID_NEW_SCS, CString(CLoadStr(IDS_GROUP)));
    menu.AppendMenu(MF_STRING, ID_NEW_CHAIN, CString(CLoadStr(IDS_CHAIN)));
    menu.SetupOwnerDraw();
    CRect r;
    m_btnAdd.GetWindowRect(&r);
    // TPM_RETURNCMD makes the menu return the chosen id instead of posting a command, hence the
    // chain of tests below. A menu closed without a choice returns 0, which matches none of them.
    const UINT chosen =
        static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, r.left, r.bottom, this));
    if (chosen == ID_NEW_LINE)
        OnNewLine();
    else if (chosen == ID_NEW_CURVE)
        OnNewCurve();
    else if (chosen == ID_NEW_CHAIN)
        OnNewChain();
    else if (chosen == ID_NEW_SPIRAL)
        OnNewSpiral();
    else if (chosen == ID_NEW_SCS)
        OnNewSpiralCurveSpiral();
}

// Insert makes the new element the selected one, and that is how EditSelected finds it. If the
// editor then comes back with an element without length, OnElementEdited lets it go again. The
// curve, chain and spiral handlers work the same way.
void CAlignEditor::OnNewLine()
{
    if (!m_logic.Insert(AlignEditLogic::KindLine))
        return;
    FillGrid();
    EditSelected();
}

void CAlignEditor::OnNewCurve()
{
    if (!m_logic.Insert(AlignEditLogic::KindCurve))
        return;
    FillGrid();
    EditSelected();
}

void CAlignEditor::OnNewChain()
{
    if (!m_logic.Insert(AlignEditLogic::KindChain))
        return;
    FillGrid();
    EditSelected();
}

void CAlignEditor::OnNewSpiral()
{
    if (!m_logic.Insert(AlignEditLogic::KindSpiral))
        return;
    FillGrid();
    EditSelected();
}

// Inserts three elements and edits them together. The callback captures the three pointers,
// because the selection holds just the first of them. On ok 0 the logic removes all three.
void CAlignEditor::OnNewSpiralCurveSpiral()
{
    Object *in = nullptr, *curve = nullptr, *out = nullptr;
    if (!m_logic.InsertSpiralCurveSpiral(&in, &curve, &out))
        return;
    FillGrid();
    HideModeless();
    m_scsEditor.ShowModeless(1);
    m_scsEditor.Open(static_cast<SpiralKV*>(in), static_cast<CurveKV*>(curve), static_cast<SpiralKV*>(out),
                     m_logic.Alignment(),
                     [this, in, curve, out](int ok) {
                         ShowModeless(1);
                         m_logic.OnGroupEdited(in, curve, out, ok, 0.0);
                         FillGrid();
                         UpdateButtons();
                         DrawPreview(1);
                         EmptyElementSegments();
                     });
}

void CAlignEditor::OnEdit() { EditSelected(); }

void CAlignEditor::OnDelete()
{
    // The index counts from 0 but the question shows the grid's numbering, so index 2 is asked
    // about as element 3. Any answer but 1 keeps the element.
    const int index = m_logic.SelectedIndex();
    if (index < 0)
        return;
    CString text;
    text.Format(CString(CLoadStr(IDS_DELETE_ASK)), index + 1);
    CPrompt ask{CString(CLoadStr(IDS_DELETE_TITLE)), 4};
    if (ask.AskYesNo(text, 0) != 1)
        return;
    // The element's own segment goes with it.
    if (Object* element = m_logic.Selected(); element && element->getNDCkey())
        if (NDCModel* model = NDCModel::Get())
            model->GetDatabase()->DeleteByKey(static_cast<nvgraphics::Key>(element->getNDCkey()));
    // Deletes the element, so its graphics key had to be read and its segment removed before this
    // line.
    m_logic.Delete(index);
    FillGrid();
    UpdateButtons();
    DrawPreview(1);
}

// Redraws the road work segment. With whole 1 everything in it is emptied and the alignment drawn
// anew; with whole 0 just the highlight inside it is replaced, which is enough when the selection
// moves.
void CAlignEditor::DrawPreview(int whole)
{
    AlignmentKV* alignment = m_logic.Alignment();
    CKestrovaApp* app = app_object();
    NDCView* view = app ? app->GetNDCView() : nullptr;
    NDCModel* model = NDCModel::Get();
    nvgraphics::GraphicsDatabase* db = model ? model->GetDatabase() : nullptr;
    // The alignment gets its own segment first if it has none, even when the work segment turns
    // out to be unavailable below.
    if (whole && alignment && !alignment->getNDCkey())
        alignment->CreateNDCSegment(alignment->getName());
    const nvgraphics::Key work = roads::RoadWorkSegment();
    // Opening the work segment is the last test, so an early return leaves no segment open that
    // would need closing.
    if (!view || !db || work == nvgraphics::kNoKey || !db->OpenSegmentByKey(work))
        return;
    if (whole) {
        db->FlushContents(work, "everything");
        if (alignment)
            alignment->DrawGeometry();
    }
    // This subsegment lies inside the work segment and is opened again by name each time. Its
    // geometry is flushed first; otherwise the element highlighted before would stay highlighted.
    const nvgraphics::Key selected = db->OpenSegment("selected");
    db->FlushContents(selected, "geometry");
    db->SetLineWeight(2.0);
    db->SetColourByIndex("geometry", 1);
    DrawDesignElement(m_logic.Selected(), true);
    // Two segments are open here, the highlight and the work segment around it. Both are closed,
    // the inner one first, before the preview and the view are updated.
    db->CloseSegment();
    db->CloseSegment();
    if (m_previewShown)
        roads::ShowRoadInPreview(m_preview, 1);
    view->UpdateDisplay(0);
}

void CAlignEditor::EmptyElementSegments()
{
    AlignmentKV* alignment = m_logic.Alignment();
    ObjectCollection* elements = alignment ? alignment->Elements() : nullptr;
    if (!elements)
        return;
    // Elements without a graphics key have no segment to empty and are skipped. The DesignSegment
    // object lives for one pass of the loop, so each segment is finished with before the next.
    for (POSITION pos = elements->GetHeadPosition(); pos;)
        if (Object* element = elements->GetNext(pos); element && element->getNDCkey())
            DesignSegment emptied(*element, false);
    if (CKestrovaApp* app = app_object(); app && app->GetNDCView())
        app->GetNDCView()->UpdateDisplay(0);
}

// Takes the alignment as a parameter because Finish calls it after the logic has already let go of
// its own pointer. Irregular elements are passed over.
void CAlignEditor::RedrawElementSegments(AlignmentKV* alignment)
{
    ObjectCollection* elements = alignment ? alignment->Elements() : nullptr;
    if (!elements)
        return;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        Object* element = elements->GetNext(pos);
        switch (AlignEditLogic::KindOf(element)) {
        case AlignEditLogic::KindLine:
            static_cast<LineKV*>(element)->DrawInSegment();
            break;
        case AlignEditLogic::KindCurve:
            static_cast<CurveKV*>(element)->Redraw();
            break;
        case AlignEditLogic::KindSpiral:
            static_cast<SpiralKV*>(element)->DrawInSegment();
            break;
        case AlignEditLogic::KindChain:
            static_cast<ChainKV*>(element)->Redraw();
            break;
        default:
            break;
        }
    }
}

// The shown flag decides how Layout divides the window, so it is flipped first. The road is put
// into the preview after Layout has given that window its size.
void CAlignEditor::OnPreviewToggle()
{
    m_previewShown = !m_previewShown;
    if (m_btnPreview.m_hWnd)
        m_btnPreview.SetCheck(m_previewShown ? BST_CHECKED : BST_UNCHECKED);
    if (m_preview.m_hWnd)
        m_preview.ShowWindow(m_previewShown ? SW_SHOW : SW_HIDE);
    Layout();
    Invalidate();
    if (m_previewShown)
        roads::ShowRoadInPreview(m_preview, 1);
    UpdateButtons();
}

void CAlignEditor::OnMap()
{ roads::ShowMapFromPreview(*this, m_preview); }

void CAlignEditor::OnGridClick(NMHDR*, LRESULT* result)
{
    // The row comes from the grid's focus cell, not from the notification header.
    SelectRow(m_grid.GetFocusCell().row);
    if (result)
        *result = 0;
}

void CAlignEditor::OnGridDblClick(NMHDR*, LRESULT* result)
{
    const CCellID cell = m_grid.GetFocusCell();
    // A double click edits just from the first column of an element row; one on the heading or on
    // the length or station does nothing.
    if (cell.row >= 1 && cell.col == 0) {
        SelectRow(cell.row);
        EditSelected();
    }
    if (result)
        *result = 0;
}

// Closes the editor for both OK and Cancel. The elements are redrawn after the logic has settled
// which list stands, so a cancelled edit shows the restored elements on the map.
void CAlignEditor::Finish(int ok)
{
    // Fetched before m_logic.Finish, which ends the editing and leaves Alignment() null.
    AlignmentKV* alignment = m_logic.Alignment();
    m_logic.Finish(ok);
    // The road leaves the editor's drawing for its own segments on the map.
    if (NDCModel* model = NDCModel::Get()) {
        const nvgraphics::Key work = roads::RoadWorkSegment();
        if (work != nvgraphics::kNoKey)
            model->GetDatabase()->FlushContents(work, "everything");
    }
    if (alignment) {
        alignment->DrawStationLabels(1);
        RedrawElementSegments(alignment);
    }
    if (CKestrovaApp* app = app_object(); app && app->GetNDCView())
        app->GetNDCView()->UpdateDisplay(0);
    HideModeless();
    // The callback is moved out before it is called, so one that opens this editor again can store
    // a new m_done without having it wiped afterwards.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(ok);
}

void CAlignEditor::OnOK() { Finish(1); }

void CAlignEditor::OnCancel() { Finish(0); }

// Places the grid, the buttons and the bottom row for the present window size, in one of two
// arrangements depending on the preview.
void CAlignEditor::Layout()
{
    if (!m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    const int h = sy(32);
    const int w = r.Width() / 4 - 4;
    if (m_previewShown) {
        // Preview below the grid with Add, Delete and Edit in a column
        // beside it.
        const int gridHeight = r.Height() - 3 * h - 6 - 1;
        m_grid.MoveWindow(r.left + 1, r.top + 1, r.Width() - 2, gridHeight, TRUE);
        const int top = r.top + 1 + gridHeight + 2;
        if (m_preview.m_hWnd)
            m_preview.MoveWindow(r.left + 1, top, r.Width() - w - 4, r.bottom - top - 1, TRUE);
        int y = top;
        for (CBtn* b : {&m_btnAdd, &m_btnDelete, &m_btnEdit}) {
            if (b->m_hWnd)
                b->MoveWindow(r.right - w - 1, y, w, h, TRUE);
            y += h + 2;
        }
    } else {
        m_grid.MoveWindow(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - h - 4, TRUE);
        int x = r.left + 1;
        const int y = r.bottom - h - 1;
        for (CBtn* b : {&m_btnAdd, &m_btnDelete, &m_btnEdit}) {
            if (b->m_hWnd)
                b->MoveWindow(x, y, w, h, TRUE);
            x += w + 2;
        }
    }
    // The bottom row: OK, the preview toggle, the map and Cancel to the edge.
    CBtn* ok = GetOkButton();
    CBtn* cancel = GetCancelButton();
    if (ok && ok->m_hWnd && cancel && cancel->m_hWnd && m_btnPreview.m_hWnd && m_btnMap.m_hWnd) {
        CRect row;
        ok->GetWindowRect(&row);
        ScreenToClient(&row);
        CRect client;
        GetClientRect(&client);
        // Cancel takes what the division leaves over. For a width of 322 the slot is 80, three
        // buttons stand at 0, 80 and 160, and Cancel runs from 240 to 322.
        const int slot = client.Width() / 4;
        int x = client.left;
        for (CWnd* b : {static_cast<CWnd*>(ok), static_cast<CWnd*>(&m_btnPreview), static_cast<CWnd*>(&m_btnMap)}) {
            b->MoveWindow(x, row.top, slot - 1, row.Height(), TRUE);
            b->ShowWindow(SW_SHOW);
            x += slot;
        }
        cancel->MoveWindow(x, row.top, client.right - x, row.Height(), TRUE);
    }
    const int width = r.Width() - 2;
    m_grid.SetColumnWidth(0, width * 2 / 5);
    m_grid.SetColumnWidth(1, width / 4);
    // The last column takes the rest less 4 units. For a width of 318 the columns are 127, 79 and
    // 108.
    m_grid.SetColumnWidth(2, width - width * 2 / 5 - width / 4 - 4);
    m_bLayoutDirty = 0;
}

void CAlignEditor::OnPaint()
{
    // The paint DC has to be made even when nothing is drawn, since it validates the window;
    // without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_bLayoutDirty)
        Layout();
}
