/*
 * Edits the vertical elements of a profile in a grid, with a graph or a station and elevation
 * query below it. Open copies the profile for Cancel; cell edits, additions and deletions then
 * work on the live profile, and OK is held back while the profile reports an invalid element. The
 * grid has two fillings, the elements or a read-only list of high and low points, and the list
 * toggle's check state says which one is in use. Element rows carry a pointer to their element, so
 * the grid is filled again whenever elements come or go. The selected element and the current
 * station are shared by the grid, the query boxes, the buttons and the graph.
 */
#include "app/roads/ProfileEditor.h"

#include <algorithm>
#include <cmath>

#include "app/roads/RoadDialogAids.h"

#include "app/mainframe/Prompt.h"
#include "app/project/AlignmentKV.h"
#include "app/project/ProfAlignKV.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "model/CircCurve.h"
#include "model/ProfAlign.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CLoadStr.h"
#include "ui/CMenuOD.h"

namespace {

using roads::FormatLength;
using roads::kReadOnly;
using roads::ReadLength;
using roads::ReadLengthCell;
using roads::sx;
using roads::sy;

constexpr UINT IDS_ADD = 23889, IDS_INSERT = 23890, IDS_DELETE = 23891, IDS_GRAPH = 23892, IDS_LIST = 23894;
constexpr UINT IDS_TITLE = 23895;
// In column order: the element grid's heads are taken by column index, and the high and low list
// borrows the second and third for its station and elevation.
constexpr UINT IDS_HEADS[] = {23896, 23897, 23898, 23899, 23900, 23901};
constexpr UINT IDS_KIND_PVI = 23902, IDS_KIND_PARA = 23903, IDS_KIND_UNSYM = 23904, IDS_KIND_CIRC = 23905;
constexpr UINT IDS_LIST_KIND = 23906, IDS_HIGH = 23909, IDS_LOW = 23910;
constexpr UINT IDS_INVALID = 23911, IDS_DELETE_TITLE = 23912, IDS_DELETE_ASK = 23913;
constexpr int kColumns = 6;

// The station and elevation every vertical element carries.
DoubleCollection* Vertical(Object* element) { return dynamic_cast<DoubleCollection*>(element); }

double StationOf(Object* element)
{
    DoubleCollection* v = Vertical(element);
    return v ? v->getNorthing() : UNSET_VALUE;
}

double ElevationOf(Object* element)
{
    DoubleCollection* v = Vertical(element);
    return v ? v->getElevation() : UNSET_VALUE;
}

// (e - e0) / (s - s0) as a percentage without its sign; empty where the two
// stations meet, as no grade runs between them.
CString GradeText(double s0, double e0, double s, double e)
{
    CString out;
    if (std::fabs(s - s0) < 1e-9)
        return out;
    // From station 0 at 50 to station 100 at 48 this gives -2.0000: a falling grade keeps its
    // minus, and it is the percent symbol that is left off.
    out.Format(L"%.4f", (e - e0) / (s - s0) * 100.0);
    return out;
}

// Turns a has/get pair into one value, so that a length or radius not set reaches FormatLength as
// UNSET_VALUE.
double IfSet(bool has, double value) { return has ? value : UNSET_VALUE; }

// to becomes a copy of from with its circular curves too, which the
// profile's own copy leaves out: a profile put back loses none of them.
void CopyWithArcs(const ProfAlign& from, ProfAlign& to)
{
    to.Copy(&from);
    PVIElementCollection& list = to.PVIElements();
    int index = 0;
    // index counts every element of from, arcs included. Arcs are put in from front to back, so
    // when one is reached all that stands before it is already in place and its index fits both
    // lists. With PVI, arc, PVI the copy starts as PVI, PVI, and the arc with index 1 goes in
    // before the second.
    for (POSITION pos = from.PVIElements().GetHeadPosition(); pos; ++index) {
        const auto* arc = dynamic_cast<const CircCurve*>(from.PVIElements().GetNext(pos));
        if (!arc)
            continue;
        auto* copy = new CircCurve(*arc);
        // The new arc must point to the profile that now holds it, not to the one it was copied
        // from.
        copy->setParent(&to);
        POSITION at = list.GetHeadPosition();
        for (int i = 0; at && i < index; ++i)
            list.GetNext(at);
        // An arc that ends the list has no element to go before and is added at the tail.
        if (at)
            list.InsertBefore(at, copy);
        else
            list.AddTail(copy);
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CProfileEditor, CXGDialog)

BEGIN_MESSAGE_MAP(CProfileEditor, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CProfileEditor::IDC_PE_ADD, OnAdd)
ON_BN_CLICKED(CProfileEditor::IDC_PE_INSERT, OnInsert)
ON_BN_CLICKED(CProfileEditor::IDC_PE_DELETE, OnDelete)
ON_BN_CLICKED(CProfileEditor::IDC_PE_GRAPH_TOGGLE, OnGraphToggle)
ON_BN_CLICKED(CProfileEditor::IDC_PE_LIST_TOGGLE, OnListToggle)
ON_EN_KILLFOCUS(CProfileEditor::IDC_PE_STATION, OnStationKillFocus)
ON_COMMAND(CProfileEditor::ID_NEW_PVI, OnNewPVI)
ON_COMMAND(CProfileEditor::ID_NEW_PARA_CURVE, OnNewParaCurve)
ON_COMMAND(CProfileEditor::ID_NEW_UNSYM_CURVE, OnNewUnsymCurve)
ON_NOTIFY(NM_CLICK, CProfileEditor::IDC_PE_GRID, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CProfileEditor::IDC_PE_GRID, OnGridEndEdit)
END_MESSAGE_MAP()

CProfileEditor::CProfileEditor(CWnd* parent) : CXGDialog(IDD, parent) {}

CProfileEditor::~CProfileEditor() = default;

// The dialog object can outlive its window, so the copy kept for Cancel is released here as well
// as in Close.
BOOL CProfileEditor::DestroyWindow()
{
    m_backup.reset();
    return CXGDialog::DestroyWindow();
}

BOOL CProfileEditor::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetHelpFile(L"manual_entry_vertical_profile.htm");
    SetButtonLayout(1);
    SetOkButton(CString(), 594, 628);
    SetCancelButton(CString(), 595, 3153);
    SetGrid(&m_grid);
    CXGDialog::OnInitDialog();
    m_selected = nullptr;
    // The rows marked 1 in check are the two toggles. They start unchecked, which means the
    // element grid and the graph are showing.
    struct {
        CBtn& button;
        int id;
        UINT caption;
        int check;
    } buttons[] = {{m_btnAdd, IDC_PE_ADD, IDS_ADD, 0},
                   {m_btnInsert, IDC_PE_INSERT, IDS_INSERT, 0},
                   {m_btnDelete, IDC_PE_DELETE, IDS_DELETE, 0},
                   {m_btnGraph, IDC_PE_GRAPH_TOGGLE, IDS_GRAPH, 1},
                   {m_btnList, IDC_PE_LIST_TOGGLE, IDS_LIST, 1}};
    for (auto& b : buttons) {
        if (b.button.SubclassDlgItem(b.id, this)) {
            b.button.Initialize(this, b.id, 0, CString(), b.check, 0, 1);
            b.button.SetWindowText(CLoadStr(b.caption));
            if (b.check)
                b.button.SetCheck(0);
        }
    }
    m_stationLabel.SubclassDlgItem(IDC_PE_STATION_LABEL, this);
    m_elevationLabel.SubclassDlgItem(IDC_PE_ELEVATION_LABEL, this);
    if (m_stationBox.SubclassDlgItem(IDC_PE_STATION, this))
        m_stationBox.Init(256, this);
    m_elevationBox.SubclassDlgItem(IDC_PE_ELEVATION, this);
    m_graph.SubclassDlgItem(IDC_PE_GRAPH, this);
    m_bLayoutDirty = 1;
    UpdateButtons();
    return TRUE;
}

// Everything of an earlier session is reset before the test for a profile, so opening without one
// leaves neither a selection nor an old result behind.
void CProfileEditor::Open(AlignmentKV* alignment, ProfAlignKV* profile, Done done)
{
    m_alignment = alignment;
    m_profile = profile;
    m_done = std::move(done);
    m_selected = nullptr;
    m_result = 0;
    if (!profile)
        return;
    const CString title = CString(CLoadStr(IDS_TITLE)) + profile->getName();
    SetTitle(title);
    SetWindowText(title);
    // Taken before the grid is filled and can be edited. The arcs are copied too, as Cancel writes
    // this copy back over the profile.
    m_backup = std::make_unique<ProfAlignKV>(profile->getParent());
    CopyWithArcs(*profile, *m_backup);
    // The query starts at the beginning of the alignment, or at 0 when it has no start station.
    // The elevation is looked up after this, as it depends on the station.
    m_station = alignment && alignment->hasValue_StaStart() ? alignment->getStaStart() : 0.0;
    ElevationAtStation();
    // The toggle is released before the filling: IsListMode reads it, and ApplyCell refuses
    // entries while it is down.
    if (m_btnList.m_hWnd)
        m_btnList.SetCheck(0);
    FillElementGrid();
    UpdateButtons();
    DrawGraph();
    LoadBoxes();
}

// The mode is not stored anywhere else; the toggle's check state is the mode. Whoever changes the
// toggle has to fill the grid to match.
int CProfileEditor::IsListMode() const { return m_btnList.m_hWnd && m_btnList.GetCheck() ? 1 : 0; }

// Row 0 holds the heads and each element gets one row, in profile order. The columns are kind,
// station, elevation, grade from the element before, then two that depend on the kind: length and
// nothing for a parabola, lengths in and out for an unsymmetrical one, length and radius for a
// circular curve.
void CProfileEditor::FillElementGrid()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(kColumns);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetEditable(TRUE);
    m_grid.SetListMode(FALSE);
    m_grid.EnableSelection(TRUE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetRowCount(1);
    for (int c = 0; c < kColumns; ++c)
        m_grid.SetItemText(0, c, CLoadStr(IDS_HEADS[c]));
    if (m_profile) {
        double lastStation = UNSET_VALUE, lastElevation = UNSET_VALUE;
        int row = 1;
        for (POSITION pos = m_profile->PVIElements().GetHeadPosition(); pos; ++row) {
            Object* element = m_profile->PVIElements().GetNext(pos);
            m_grid.SetRowCount(row + 1);
            // ApplyCell, SelectRow and OnOK get the element back from here. The pointer is not
            // owned by the grid and goes stale once the element is deleted.
            m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(element));
            auto readOnly = [&](int col) { m_grid.SetCellReadOnly(row, col, TRUE, kReadOnly); };
            UINT kind = IDS_KIND_PVI;
            if (auto* para = dynamic_cast<ParaCurve*>(element)) {
                kind = IDS_KIND_PARA;
                m_grid.SetItemText(row, 4, FormatLength(IfSet(para->hasValue_Length(), para->getLength()), 0));
                readOnly(5);
            } else if (auto* unsym = dynamic_cast<UnsymParaCurve*>(element)) {
                kind = IDS_KIND_UNSYM;
                m_grid.SetItemText(row, 4,
                                   FormatLength(IfSet(unsym->hasValue_LengthIn(), unsym->getLengthIn()), 0));
                m_grid.SetItemText(row, 5,
                                   FormatLength(IfSet(unsym->hasValue_LengthOut(), unsym->getLengthOut()), 0));
            } else if (auto* circ = dynamic_cast<CircCurve*>(element)) {
                // A circular curve from the job file shows its length and
                // radius where the other curves show theirs.
                kind = IDS_KIND_CIRC;
                m_grid.SetItemText(row, 4, FormatLength(IfSet(circ->hasValue_Length(), circ->getLength()), 0));
                m_grid.SetItemText(row, 5, FormatLength(IfSet(circ->hasValue_Radius(), circ->getRadius()), 0));
            } else {
                readOnly(4);
                readOnly(5);
            }
            // The grade is calculated from neighbouring elements, so it is locked for every kind.
            readOnly(3);
            m_grid.SetItemText(row, 0, CLoadStr(kind));
            // The grade runs over the internal stations, the surveyor reads
            // the equated one.
            const double station = StationOf(element);
            const double elevation = ElevationOf(element);
            if (station != UNSET_VALUE) {
                m_grid.SetItemText(row, 1, FormatLength(Shown(station), 1));
                m_grid.SetItemText(row, 2, FormatLength(elevation, 0));
                // A grade needs both ends complete. An element without a station is passed over
                // and the next is graded from the last one that had a station; one with a station
                // but no elevation leaves the next without a grade.
                if (elevation != UNSET_VALUE && lastStation != UNSET_VALUE && lastElevation != UNSET_VALUE)
                    m_grid.SetItemText(row, 3, GradeText(lastStation, lastElevation, station, elevation));
                lastStation = station;
                lastElevation = elevation;
            }
        }
    }
    m_bLayoutDirty = 1;
    m_grid.Refresh();
    Invalidate();
}

// The other filling of the same grid: three columns, whole-row selection and no editing. Its rows
// carry no element pointer, so callers clear the selection before they come here.
void CProfileEditor::FillHighLowList()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(3);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.SetEditable(FALSE);
    m_grid.EnableSelection(TRUE);
    m_grid.SetRowCount(1);
    const UINT heads[] = {IDS_LIST_KIND, IDS_HEADS[1], IDS_HEADS[2]};
    for (int c = 0; c < 3; ++c)
        m_grid.SetItemText(0, c, CLoadStr(heads[c]));
    if (m_profile && m_profile->BeginHighLowScan()) {
        StaInternal station;
        double elevation = 0.0;
        int high = 0;
        // The scan ends when the profile has no further point; the bound on row stops it at 9999
        // rows whatever the profile returns.
        for (int row = 1; row < 10000 && m_profile->NextKeyPoint(&station, &elevation, &high); ++row) {
            m_grid.SetRowCount(row + 1);
            m_grid.SetItemText(row, 0, CLoadStr(high ? IDS_HIGH : IDS_LOW));
            // The scan gives an internal station; it is turned into the station the surveyor
            // reads, as in the element grid.
            m_grid.SetItemText(row, 1, FormatLength(m_profile->InternalToStation(station), 1));
            m_grid.SetItemText(row, 2, FormatLength(elevation, 0));
        }
    }
    m_bLayoutDirty = 1;
    m_grid.Refresh();
    Invalidate();
}

// Takes the text of one cell into the element of its row, then reads the value back from the
// element, so the cell shows what was stored. A successful read that gives UNSET_VALUE clears the
// value. Returns 1 when something was stored; a locked column, the list mode, the head row or a
// row without an element gives 0 and changes nothing.
int CProfileEditor::ApplyCell(int row, int col, const CString& text)
{
    if (!m_grid.m_hWnd || IsListMode() || row < 1 || row >= m_grid.GetRowCount())
        return 0;
    auto* element = reinterpret_cast<Object*>(m_grid.GetItemData(row, 0));
    DoubleCollection* vertical = Vertical(element);
    if (!vertical)
        return 0;
    auto* para = dynamic_cast<ParaCurve*>(element);
    auto* unsym = dynamic_cast<UnsymParaCurve*>(element);
    auto* circ = dynamic_cast<CircCurve*>(element);
    int stored = 0;
    double value = UNSET_VALUE;
    switch (col) {
    case 1:
        // Typed as the surveyor reads it; kept as the file keeps it. A cell
        // that does not read is refused and keeps what was typed.
        if (!ReadLengthCell(m_grid, text, 1, &value))
            return 0;
        // An unset value is kept as it is, since converting the marker would turn it into an
        // ordinary station.
        vertical->setNorthing(value == UNSET_VALUE ? value : m_profile->StationToInternal(value).value);
        stored = 1;
        m_grid.SetItemText(row, 1, FormatLength(Shown(vertical->getNorthing()), 1));
        break;
    case 2:
        // A cell that does not read is refused and keeps what was typed.
        if (!ReadLengthCell(m_grid, text, 0, &value))
            return 0;
        vertical->setElevation(value);
        stored = 1;
        m_grid.SetItemText(row, 2, FormatLength(vertical->getElevation(), 0));
        // Row 1 has no element before it and so no grade; row 0 is the head and carries no
        // element.
        if (row > 1) {
            // Over the internal stations the elements hold, which run on
            // through an equation as the distance does.
            auto* before = reinterpret_cast<Object*>(m_grid.GetItemData(row - 1, 0));
            const double s = vertical->getNorthing(), e = vertical->getElevation();
            const double s0 = StationOf(before), e0 = ElevationOf(before);
            if (s != UNSET_VALUE && s0 != UNSET_VALUE && e0 != UNSET_VALUE && e != UNSET_VALUE)
                m_grid.SetItemText(row, 3, GradeText(s0, e0, s, e));
        }
        break;
    case 4:
        if (!para && !unsym && !circ)
            return 0;
        // A cell that does not read is refused and keeps what was typed.
        if (!ReadLengthCell(m_grid, text, 0, &value))
            return 0;
        // Column 4 is the length for a parabola and a circular curve, but the length in for an
        // unsymmetrical one.
        if (para)
            value == UNSET_VALUE ? para->resetValue_Length() : para->setLength(value);
        else if (unsym)
            value == UNSET_VALUE ? unsym->resetValue_LengthIn() : unsym->setLengthIn(value);
        else
            value == UNSET_VALUE ? circ->resetValue_Length() : circ->setLength(value);
        stored = 1;
        if (para)
            value = IfSet(para->hasValue_Length(), para->getLength());
        else if (unsym)
            value = IfSet(unsym->hasValue_LengthIn(), unsym->getLengthIn());
        else
            value = IfSet(circ->hasValue_Length(), circ->getLength());
        m_grid.SetItemText(row, 4, FormatLength(value, 0));
        break;
    case 5:
        if (!unsym && !circ)
            return 0;
        // A cell that does not read is refused and keeps what was typed.
        if (!ReadLengthCell(m_grid, text, 0, &value))
            return 0;
        // Column 5 is the length out for an unsymmetrical curve and the radius for a circular one;
        // a parabola was turned away above.
        if (unsym)
            value == UNSET_VALUE ? unsym->resetValue_LengthOut() : unsym->setLengthOut(value);
        else
            value == UNSET_VALUE ? circ->resetValue_Radius() : circ->setRadius(value);
        stored = 1;
        value = unsym ? IfSet(unsym->hasValue_LengthOut(), unsym->getLengthOut())
                      : IfSet(circ->hasValue_Radius(), circ->getRadius());
        m_grid.SetItemText(row, 5, FormatLength(value, 0));
        break;
    default:
        return 0;
    }
    // The edited element becomes the selected one and the query moves to its station, so the graph
    // marks what was just changed. Station and elevation have to be in place before the graph and
    // the boxes are brought up to date.
    m_selected = element;
    if (vertical->getNorthing() != UNSET_VALUE) {
        m_station = Shown(vertical->getNorthing());
        ElevationAtStation();
    }
    UpdateButtons();
    DrawGraph();
    LoadBoxes();
    m_grid.RedrawCell(row, col);
    return stored;
}

void CProfileEditor::ClickCell(int row, int col)
{
    // Dropped first, so that a click on the heads or outside the rows leaves nothing selected and
    // Insert and Delete are greyed.
    m_selected = nullptr;
    if (!m_grid.m_hWnd || row < 1 || row >= m_grid.GetRowCount()) {
        UpdateButtons();
        return;
    }
    if (IsListMode()) {
        double station = UNSET_VALUE;
        // These rows hold no element, so the station is read back from the cell's own text and the
        // query moves there.
        if (ReadLength(m_grid.GetItemText(row, 1), 1, &station) && station != UNSET_VALUE) {
            m_station = station;
            ElevationAtStation();
        }
        LoadBoxes();
        DrawGraph();
        UpdateButtons();
        return;
    }
    // A click on the kind marks the rest of the row; a click on another cell leaves the marking as
    // it is.
    if (col == 0)
        m_grid.SetSelectedRange(row, 1, row, kColumns - 1);
    SelectRow(row);
}

// An element without a station, such as one just added, is still selected and can be deleted or
// inserted before. The query and the graph then stay where they were.
void CProfileEditor::SelectRow(int row)
{
    m_selected = reinterpret_cast<Object*>(m_grid.GetItemData(row, 0));
    if (m_selected && StationOf(m_selected) != UNSET_VALUE) {
        m_station = Shown(StationOf(m_selected));
        ElevationAtStation();
        LoadBoxes();
        DrawGraph();
    }
    UpdateButtons();
}

// From the internal station an element holds to the one the surveyor reads, through the station
// equations. The unset marker passes through unchanged, so callers can format the result without
// testing it first.
double CProfileEditor::Shown(double internal) const
{
    if (internal == UNSET_VALUE || !m_profile)
        return internal;
    return m_profile->InternalToStation(StaInternal(internal));
}

// Has to follow each change of m_station, which is a station as read. The profile is asked by
// distance, hence the conversion. Where it has no elevation to give, as before its first element,
// the result is unset rather than 0.
void CProfileEditor::ElevationAtStation()
{
    double z = 0.0;
    m_elevation = m_profile && m_station != UNSET_VALUE &&
                          m_profile->GetVerticalCurveAt(&z, m_profile->StationToDistance(m_station))
                      ? z
                      : UNSET_VALUE;
}

void CProfileEditor::LoadBoxes()
{
    if (m_stationBox.m_hWnd)
        m_stationBox.SetWindowText(FormatLength(m_station, 1));
    if (m_elevationBox.m_hWnd)
        m_elevationBox.SetWindowText(FormatLength(m_elevation, 0));
}

// Takes the typed station when the field is left. Empty text keeps the station before, and
// LoadBoxes then writes it back into the field.
void CProfileEditor::OnStationKillFocus()
{
    if (!m_stationBox.m_hWnd)
        return;
    CString text;
    m_stationBox.GetWindowText(text);
    text.Trim();
    double station = UNSET_VALUE;
    // A station the evaluator refuses leaves the one before.
    if (!text.IsEmpty() && ReadLength(text, 1, &station))
        m_station = station;
    if (m_station != UNSET_VALUE)
        ElevationAtStation();
    // The query no longer stands at a chosen element, so its curve ends must not be drawn around
    // the new station.
    m_selected = nullptr;
    LoadBoxes();
    DrawGraph();
    UpdateButtons();
}

// Brings the controls into line with the two toggles and the selection, so it is called after any
// of these change. Add needs the element grid; Insert and Delete need a selected element as well.
void CProfileEditor::UpdateButtons()
{
    const BOOL list = IsListMode();
    if (m_btnAdd.m_hWnd)
        m_btnAdd.EnableWindow(!list);
    if (m_btnInsert.m_hWnd)
        m_btnInsert.EnableWindow(!list && m_selected);
    if (m_btnDelete.m_hWnd)
        m_btnDelete.EnableWindow(!list && m_selected);
    // A checked toggle shows the station query and hides the graph; unchecked, it is the other way
    // round. Both use the same space below the grid, so only one of them may be visible.
    const bool graph = m_btnGraph.m_hWnd && m_btnGraph.GetCheck();
    for (CWnd* w : {static_cast<CWnd*>(&m_stationLabel), static_cast<CWnd*>(&m_elevationLabel),
                    static_cast<CWnd*>(&m_stationBox), static_cast<CWnd*>(&m_elevationBox)})
        if (w->m_hWnd)
            w->ShowWindow(graph ? SW_SHOW : SW_HIDE);
    if (m_graph.m_hWnd)
        m_graph.ShowWindow(graph ? SW_HIDE : SW_SHOW);
}

void CProfileEditor::OnGraphToggle() { UpdateButtons(); }

void CProfileEditor::OnListToggle()
{
    // Both fillings replace the rows, so the selection would no longer match anything marked in
    // the grid.
    m_selected = nullptr;
    if (IsListMode())
        FillHighLowList();
    else
        FillElementGrid();
    UpdateButtons();
}

void CProfileEditor::ShowMenu(CBtn& button)
{
    CMenuOD menu;
    if (!menu.CreatePopupMenu())
        return;
    menu.AppendMenu(MF_STRING, ID_NEW_PVI, CString(CLoadStr(IDS_KIND_PVI)));
    menu.AppendMenu(MF_STRING, ID_NEW_PARA_CURVE, CString(CLoadStr(IDS_KIND_PARA)));
    menu.AppendMenu(MF_STRING, ID_NEW_UNSYM_CURVE, CString(CLoadStr(IDS_KIND_UNSYM)));
    menu.SetupOwnerDraw();
    CRect r;
    button.GetWindowRect(&r);
    // With TPM_RETURNCMD the choice comes back as the return value and no command message is sent,
    // so the element is added here. A dismissed menu returns 0 and nothing happens.
    const UINT chosen =
        static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, r.left, r.bottom, this));
    if (chosen == ID_NEW_PVI || chosen == ID_NEW_PARA_CURVE || chosen == ID_NEW_UNSYM_CURVE)
        AddElement(chosen);
}

void CProfileEditor::OnAdd()
{
    // Set before the menu opens, as AddElement reads it to choose between the end of the list and
    // the place before the selected element.
    m_appendMode = 1;
    ShowMenu(m_btnAdd);
}

void CProfileEditor::OnInsert()
{
    m_appendMode = 0;
    ShowMenu(m_btnInsert);
}

void CProfileEditor::OnNewPVI() { AddElement(ID_NEW_PVI); }
void CProfileEditor::OnNewParaCurve() { AddElement(ID_NEW_PARA_CURVE); }
void CProfileEditor::OnNewUnsymCurve() { AddElement(ID_NEW_UNSYM_CURVE); }

// Creates the element and puts it into the live profile. With A, B, C and B selected, Insert gives
// A, new, B, C, while Add gives A, B, C, new. No station or elevation is set here; they are typed
// into the new row.
void CProfileEditor::AddElement(UINT command)
{
    if (!m_profile)
        return;
    PVIElementCollection& list = m_profile->PVIElements();
    POSITION before = nullptr;
    // The selected element is looked up in the list itself, so a selection that is not part of
    // this profile inserts nothing. This comes before anything is created, so nothing has to be
    // freed on the way out.
    if (m_appendMode == 0) {
        before = m_selected ? list.Find(m_selected) : nullptr;
        // Insert needs the element to go before.
        if (!before)
            return;
    }
    Object* element = nullptr;
    if (command == ID_NEW_PARA_CURVE) {
        auto* curve = new ParaCurve(m_profile);
        // The lengths start at 0 rather than unset.
        curve->setLength(0.0);
        element = curve;
    } else if (command == ID_NEW_UNSYM_CURVE) {
        auto* curve = new UnsymParaCurve(m_profile);
        curve->setLengthIn(0.0);
        curve->setLengthOut(0.0);
        element = curve;
    } else {
        element = new PVIKV(m_profile);
    }
    if (before)
        list.InsertBefore(before, element);
    else
        list.AddTail(element);
    // The new element is not selected; another Insert needs a fresh click on a row.
    m_selected = nullptr;
    if (IsListMode())
        FillHighLowList();
    else
        FillElementGrid();
    UpdateButtons();
    DrawGraph();
}

void CProfileEditor::OnDelete()
{
    if (!m_selected || !m_profile)
        return;
    CString text;
    // The loaded text is used as the format and has to take two strings, the station first and
    // then the elevation.
    text.Format(CString(CLoadStr(IDS_DELETE_ASK)).GetString(),
                FormatLength(Shown(m_profile->GetStation(m_selected)), 1).GetString(),
                FormatLength(m_profile->GetElev(m_selected), 0).GetString());
    CPrompt ask{CString(CLoadStr(IDS_DELETE_TITLE)), 4};
    if (ask.AskYesNo(text, 0) != 1)
        return;
    PVIElementCollection& list = m_profile->PVIElements();
    // Taken out of the list before it is deleted, so the profile never holds a freed element. The
    // grid still carries the pointer until it is filled again below.
    if (POSITION pos = list.Find(m_selected)) {
        list.RemoveAt(pos);
        delete m_selected;
    }
    m_selected = nullptr;
    FillElementGrid();
    UpdateButtons();
    DrawGraph();
}

// Draws the profile into the graph's segment, then the current station as a red line from the
// lowest elevation up to the profile, and the ends of the selected curve in grey. Each segment
// opened must be closed before leaving, so both early returns come before the first successful
// open.
void CProfileEditor::DrawGraph()
{
    const nvgraphics::Key segment = m_graph.GetSegmentKey();
    if (segment == nvgraphics::kNoKey || !m_profile)
        return;
    nvgraphics::GraphicsDatabase& db = roads::Graphics();
    if (!db.OpenSegmentByKey(segment))
        return;
    // The old drawing is emptied first; otherwise each redraw would add to the one before.
    db.FlushContents(segment, "geometry,segments");
    db.SetVisibility("markers=on,lines=on");
    db.SetColour("lines=blue");
    m_profile->DrawProfileView(1.0);
    double low = m_profile->MinElevation(), high = m_profile->MaxElevation();
    // The graph runs along the internal stations, which go on through an
    // equation as the distances do.
    double first = m_profile->MinStation().value, last = m_profile->MaxStation().value;
    // Stations and heights, as the profile is drawn: the map's origin has
    // no part in the graph.
    db.OpenSegment("sta");
    db.SetColour("lines=red,markers=black");
    db.SetMarkerSymbol("()");
    db.SetMarkerSize(1.0);
    double z = 0.0;
    // Where the profile has no elevation at the station, the marks are left out but the profile
    // itself is still shown.
    const bool found =
        m_station != UNSET_VALUE && m_profile->GetVerticalCurveAt(&z, m_profile->StationToDistance(m_station));
    const double s = found ? m_profile->StationToInternal(m_station).value : 0.0;
    auto line = [&db](double x1, double y1, double x2, double y2) {
        db.InsertPolyline({{static_cast<float>(x1), static_cast<float>(y1), 0.0f},
                           {static_cast<float>(x2), static_cast<float>(y2), 0.0f}});
    };
    auto marker = [&db](double x, double y) { db.InsertMarker(static_cast<float>(x), static_cast<float>(y), 0.0f); };
    if (found) {
        line(s, low, s, z);
        marker(s, z);
        double before = 0.0, after = 0.0;
        const char* symbol = nullptr;
        if (auto* para = dynamic_cast<ParaCurve*>(m_selected)) {
            // A parabola reaches half its length to each side: length 200 at station 1000 gives
            // ends at 900 and 1100. An unsymmetrical curve with 80 in and 120 out gives 920 and
            // 1120. Any other element leaves both at 0 and gets no end marks.
            before = after = para->getLength() / 2.0;
            symbol = "x";
        } else if (auto* unsym = dynamic_cast<UnsymParaCurve*>(m_selected)) {
            before = unsym->getLengthIn();
            after = unsym->getLengthOut();
        }
        if (before > 0.0 || after > 0.0) {
            // The ends are drawn at internal stations but the profile is asked by distance, so the
            // same offset is applied to both.
            const double distance = m_profile->InternalToDistance(StaInternal(s));
            const struct {
                const char* name;
                double station, distance;
            } ends[] = {{"bvc", s - before, distance - before}, {"evc", s + after, distance + after}};
            for (const auto& end : ends) {
                double ze = 0.0;
                // Tested before the segment is opened: an end that lies off the profile is skipped
                // without upsetting the pairs of open and close.
                if (!m_profile->GetVerticalCurveAt(&ze, end.distance))
                    continue;
                db.OpenSegment(end.name);
                db.SetColour("lines=grey");
                if (symbol)
                    db.SetMarkerSymbol(symbol);
                marker(end.station, ze);
                line(end.station, low, end.station, ze);
                db.CloseSegment();
            }
        }
    }
    // Closes the station's segment; the next call closes the graph's own, opened by key at the
    // top.
    db.CloseSegment();
    db.CloseSegment();
    // A level profile has no height to scale by, so it is given some: one at 50 throughout is
    // viewed from 50 to 52. A profile with a single station is widened in the same way.
    if (std::fabs(high - low) < 0.0001)
        high = low + 2.0;
    if (std::fabs(last - first) < 0.0001)
        last = first + 2.0;
    // An empty profile has no extents and its view is left alone.
    if (last > -99999999.0 && high > -99999999.0) {
        m_graph.SetViewExtents(first, last, low, high, 0.05, 1);
        m_graph.Refresh();
    }
}

void CProfileEditor::OnGridClick(NMHDR*, LRESULT* result)
{
    const CCellID cell = m_grid.GetFocusCell();
    ClickCell(cell.row, cell.col);
    if (result)
        *result = 0;
}

void CProfileEditor::OnGridEndEdit(NMHDR* header, LRESULT* result)
{
    if (result)
        *result = 0;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    // Row and column come from the notification, not from the focus cell, which may have moved on
    // by the time the edit ends.
    if (info)
        ApplyCell(info->item.row, info->item.col, info->item.strText);
}

// OnOK and OnCancel set m_result before they come here, and Cancel has already copied the profile
// back, as the copy is dropped at once.
void CProfileEditor::Close()
{
    m_backup.reset();
    HideModeless();
    m_alignment = nullptr;
    m_profile = nullptr;
    m_selected = nullptr;
    // The callback is moved out and the members are cleared before it runs, so the opener may open
    // the editor again from inside it without its new state being wiped.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(m_result);
}

void CProfileEditor::OnOK()
{
    // The profile names the first element it does not accept. The editor stays open until there is
    // none, and the copy is kept, so Cancel is still possible after a refusal.
    Object* invalid = m_profile ? m_profile->FindInvalidPVI() : nullptr;
    if (!invalid) {
        m_result = 1;
        Close();
        return;
    }
    CPrompt notice{GetAppTitle(), 4};
    notice.ShowNotice(CString(CLoadStr(IDS_INVALID)));
    // Only the element grid has a row for the invalid element, so the list of high and low points
    // is left before the search.
    if (m_btnList.m_hWnd)
        m_btnList.SetCheck(0);
    FillElementGrid();
    for (int row = 1; row < m_grid.GetRowCount(); ++row) {
        if (reinterpret_cast<Object*>(m_grid.GetItemData(row, 0)) != invalid)
            continue;
        m_grid.SetFocusCell(row, 1);
        m_grid.SetSelectedRange(row, 0, row, kColumns - 1);
        // Set after the filling and the marking, so Insert and Delete act on the element the
        // surveyor is shown.
        m_selected = invalid;
        break;
    }
    UpdateButtons();
}

void CProfileEditor::OnCancel()
{
    // The live profile was changed with every entry, so Cancel has to write the copy back, arcs
    // included, before Close releases it.
    if (m_profile && m_backup)
        CopyWithArcs(*m_backup, *m_profile);
    m_result = 0;
    Close();
}

// Places all controls from the client area left by the frame and clears the dirty flag. It is run
// from painting, so code that changes the grid's columns sets the flag and invalidates the window.
void CProfileEditor::Layout()
{
    if (!m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    // Bottom row: OK, the graph toggle, the list toggle and Cancel.
    const int h = sy(32);
    const int y = r.bottom - sy(1);
    const int slot = (r.Width() - sx(2)) / 4;
    int x = r.left + sx(1);
    CWnd* bottom[] = {GetOkButton(), &m_btnGraph, &m_btnList, GetCancelButton()};
    for (int i = 0; i < 4; ++i) {
        // The last button takes what the division leaves over. With a width of 321 and a scale of
        // 1 the slots are 79 wide: the first three buttons get 78 and the last 82, up to the right
        // edge.
        const int w = i == 3 ? r.right - sx(1) - x : slot - sx(1);
        if (bottom[i] && bottom[i]->m_hWnd)
            bottom[i]->MoveWindow(x, y, w, h, TRUE);
        x += slot;
    }
    // Add, Insert and Delete share a row above the grid, which takes half
    // of the height left; the graph or the station query fill the rest.
    const int third = (r.Width() - sx(2)) / 3;
    x = r.left + sx(1);
    CBtn* row[] = {&m_btnAdd, &m_btnInsert, &m_btnDelete};
    for (int i = 0; i < 3; ++i) {
        const int w = i == 2 ? r.right - sx(1) - x : third - sx(1);
        if (row[i]->m_hWnd)
            row[i]->MoveWindow(x, r.top + sy(1), w, h, TRUE);
        x += third;
    }
    const int gridTop = r.top + h + sy(3);
    // Half of what lies below the top buttons: with the bottom at 400 and the grid's top at 35 the
    // grid is 182 high.
    const int gridH = (r.bottom - gridTop) / 2;
    m_grid.MoveWindow(r.left + sx(1), gridTop, r.Width() - sx(2), gridH, TRUE);
    const int below = gridTop + gridH + sy(2);
    // The graph and the four query controls are placed over the same area; UpdateButtons shows one
    // or the other. Both are placed each time, so switching needs no new layout.
    if (m_graph.m_hWnd)
        m_graph.MoveWindow(r.left + sx(1), below, r.Width() - sx(2), r.bottom - below - sy(2), TRUE);
    const int rowH = sy(22);
    const int labelW = r.Width() * 2 / 5;
    if (m_stationLabel.m_hWnd)
        m_stationLabel.MoveWindow(r.left + sx(4), below + sy(4), labelW, rowH, TRUE);
    if (m_stationBox.m_hWnd)
        m_stationBox.MoveWindow(r.left + labelW + sx(6), below + sy(2), r.Width() - labelW - sx(10), rowH, TRUE);
    if (m_elevationLabel.m_hWnd)
        m_elevationLabel.MoveWindow(r.left + sx(4), below + rowH + sy(10), labelW, rowH, TRUE);
    if (m_elevationBox.m_hWnd)
        m_elevationBox.MoveWindow(r.left + labelW + sx(6), below + rowH + sy(8), r.Width() - labelW - sx(10), rowH,
                                  TRUE);
    CRect g;
    m_grid.GetClientRect(&g);
    const int w = g.Width();
    const int columns = m_grid.GetColumnCount();
    // The number of columns tells which filling the grid holds, and so which widths apply.
    if (columns == kColumns) {
        // Shares of the width in percent. The last column takes the rest instead of its share, so
        // rounding leaves no gap: at 333 the first five come to 277 and the last gets 56, not 53.
        const int parts[kColumns] = {13, 23, 17, 15, 16, 16};
        int used = 0;
        for (int c = 0; c < kColumns - 1; ++c) {
            m_grid.SetColumnWidth(c, w * parts[c] / 100);
            used += w * parts[c] / 100;
        }
        m_grid.SetColumnWidth(kColumns - 1, w - used);
    } else if (columns == 3) {
        m_grid.SetColumnWidth(0, w / 4);
        m_grid.SetColumnWidth(1, w * 3 / 8);
        m_grid.SetColumnWidth(2, w - w / 4 - w * 3 / 8);
    }
    m_bLayoutDirty = 0;
}

void CProfileEditor::OnPaint()
{
    // Constructed whether or not a layout is due, as it is what validates the window and ends the
    // paint message.
    CPaintDC dc(this);
    if (m_bLayoutDirty)
        Layout();
}
