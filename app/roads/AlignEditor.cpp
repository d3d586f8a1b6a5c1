#include "app/roads/AlignEditor.h"

#include "app/roads/RoadDialogAids.h"

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/project/AlignmentKV.h"
#include "app/project/ChainKV.h"
#include "app/project/CurveKV.h"
#include "app/project/LineKV.h"
#include "app/project/SpiralKV.h"
#include "app/staking/StkManager.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "ui/CMenuOD.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"

namespace {

using roads::app_object;
using roads::sy;

constexpr UINT IDS_TITLE = 20063, IDS_EDIT = 20064, IDS_ADD = 20066, IDS_MAP = 20068, IDS_PREVIEW = 20070,
               IDS_DELETE = 20071, IDS_ALIGNMENT = 20074;
constexpr UINT IDS_HEAD_KIND = 20079, IDS_HEAD_LENGTH = 20080, IDS_HEAD_STATION = 20081;
constexpr UINT IDS_LINE = 20082, IDS_CURVE = 20083, IDS_SPIRAL = 20084, IDS_CHAIN = 20085, IDS_IRREGULAR = 20086;
constexpr UINT IDS_DELETE_TITLE = 20088, IDS_DELETE_ASK = 20089, IDS_GROUP = 24233;
constexpr COLORREF kAlternate = RGB(245, 245, 255);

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
        if (b.button.SubclassDlgItem(b.id, this)) {
            b.button.Initialize(this, b.id, 0, CString(), 0, 0, 1);
            b.button.SetWindowText(CLoadStr(b.caption));
        }
    }
    // The preview and the map wait for the map view's work.
    for (CBtn* b : {&m_btnPreview, &m_btnMap})
        if (b->m_hWnd)
            b->ShowWindow(SW_HIDE);
    m_preview.SubclassDlgItem(IDC_AE_PREVIEW, this);
    if (m_preview.m_hWnd)
        m_preview.ShowWindow(SW_HIDE);
    m_bLayoutDirty = 1;
    FillGrid();
    UpdateButtons();
    return TRUE;
}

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

void CAlignEditor::SetAlignment(AlignmentKV* alignment, Done done)
{
    m_done = std::move(done);
    if (CKestrovaApp* app = app_object())
        m_logic.dynamicHorizontal = app->GetStkManager()->m_dynamicHorizontal;
    if (!m_logic.Open(alignment))
        return;
    const CString title = CString(CLoadStr(IDS_ALIGNMENT)) + alignment->getName();
    SetTitle(title);
    SetWindowText(title);
    FillGrid();
    UpdateButtons();
    Invalidate();
}

void CAlignEditor::ForgetAlignment(const AlignmentKV* alignment)
{
    if (alignment && alignment != m_logic.Alignment())
        return;
    m_logic.ForgetAlignment(alignment);
    if (m_grid.m_hWnd)
        m_grid.DeleteAllItems();
}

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
        const int r = static_cast<int>(i) + 1;
        m_grid.SetRowCount(r + 1);
        m_grid.SetItemText(r, 0, CLoadStr(KindText(rows[i].kind)));
        CString length;
        length.Format(L"%.4f", rows[i].length);
        m_grid.SetItemText(r, 1, length);
        m_grid.SetItemText(r, 2, Station(rows[i].endStation));
        m_grid.SetItemData(r, 0, reinterpret_cast<LPARAM>(rows[i].element));
        if (r % 2 == 0)
            for (int c = 0; c < 3; ++c)
                m_grid.SetItemBkColour(r, c, kAlternate);
        if (rows[i].element == m_logic.Selected())
            selected = r;
    }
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
}

void CAlignEditor::SelectRow(int row)
{
    m_logic.Select(nullptr);
    if (row >= 1 && row < m_grid.GetRowCount())
        m_logic.Select(reinterpret_cast<Object*>(m_grid.GetItemData(row, 0)));
    if (m_logic.Selected())
        m_grid.SetSelectedRange(row, 0, row, 2);
    UpdateButtons();
}

int CAlignEditor::EditSelected()
{
    Object* element = m_logic.Selected();
    auto back = [this](Object* e, double change, int changed) {
        ShowModeless(1);
        OnElementEdited(e, change, changed);
    };
    if (AlignEditLogic::KindOf(element) == AlignEditLogic::KindCurve) {
        HideModeless();
        m_curveEditor.ShowModeless(1);
        m_curveEditor.Open(static_cast<CurveKV*>(element), back);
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

void CAlignEditor::OnElementEdited(Object* element, double directionChange, int changed)
{
    m_logic.OnElementEdited(element, directionChange, changed);
    FillGrid();
    UpdateButtons();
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

void CAlignEditor::OnNewSpiralCurveSpiral()
{
    Object *in = nullptr, *curve = nullptr, *out = nullptr;
    if (!m_logic.InsertSpiralCurveSpiral(&in, &curve, &out))
        return;
    FillGrid();
    HideModeless();
    m_scsEditor.ShowModeless(1);
    m_scsEditor.Open(static_cast<SpiralKV*>(in), static_cast<CurveKV*>(curve), static_cast<SpiralKV*>(out),
                     [this, in, curve, out](int ok) {
                         ShowModeless(1);
                         m_logic.OnGroupEdited(in, curve, out, ok, 0.0);
                         FillGrid();
                         UpdateButtons();
                     });
}

void CAlignEditor::OnEdit() { EditSelected(); }

void CAlignEditor::OnDelete()
{
    const int index = m_logic.SelectedIndex();
    if (index < 0)
        return;
    CString text;
    text.Format(CString(CLoadStr(IDS_DELETE_ASK)), index + 1);
    CPrompt ask{CString(CLoadStr(IDS_DELETE_TITLE)), 4};
    if (ask.AskYesNo(text, 0) != 1)
        return;
    m_logic.Delete(index);
    FillGrid();
    UpdateButtons();
}

void CAlignEditor::OnGridClick(NMHDR*, LRESULT* result)
{
    SelectRow(m_grid.GetFocusCell().row);
    if (result)
        *result = 0;
}

void CAlignEditor::OnGridDblClick(NMHDR*, LRESULT* result)
{
    const CCellID cell = m_grid.GetFocusCell();
    if (cell.row >= 1 && cell.col == 0) {
        SelectRow(cell.row);
        EditSelected();
    }
    if (result)
        *result = 0;
}

void CAlignEditor::Finish(int ok)
{
    m_logic.Finish(ok);
    HideModeless();
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(ok);
}

void CAlignEditor::OnOK() { Finish(1); }

void CAlignEditor::OnCancel() { Finish(0); }

void CAlignEditor::Layout()
{
    if (!m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    const int h = sy(32);
    const int w = r.Width() / 4 - 4;
    m_grid.MoveWindow(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - h - 4, TRUE);
    int x = r.left + 1;
    const int y = r.bottom - h - 1;
    for (CBtn* b : {&m_btnAdd, &m_btnDelete, &m_btnEdit}) {
        if (b->m_hWnd)
            b->MoveWindow(x, y, w, h, TRUE);
        x += w + 2;
    }
    const int width = r.Width() - 2;
    m_grid.SetColumnWidth(0, width * 2 / 5);
    m_grid.SetColumnWidth(1, width / 4);
    m_grid.SetColumnWidth(2, width - width * 2 / 5 - width / 4 - 4);
    m_bLayoutDirty = 0;
}

void CAlignEditor::OnPaint()
{
    CPaintDC dc(this);
    if (m_bLayoutDirty)
        Layout();
}
