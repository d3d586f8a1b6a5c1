/*
 * Edits the slope, width and cut/fill records of one zone in a single grid whose columns follow
 * m_mode, and shows a read-only summary of the zone in ModeZone. Open sets the zone and its owner
 * and copies the zone as a backup; FillGrid then builds rows that carry record pointers, and
 * ApplyCell writes each finished edit straight into the record behind its row. Changes to the
 * lists or the mode are followed by FillGrid and UpdateButtons, so rows, counts and selection stay
 * in step with the zone. OK drops the backup, Cancel rebuilds the three lists from it, and both
 * return to the template tool through Close.
 */
#include "app/roads/ZoneEditorDlg.h"

#include <algorithm>

#include "app/roads/RoadDialogAids.h"
#include "app/roads/TemplateTool.h"

#include "app/core/EntryRefusal.h"
#include "app/core/SurveyUtility.h"
#include "app/project/AlignmentKV.h"
#include "app/mainframe/Prompt.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "model/Zone.h"
#include "ui/CLoadStr.h"

namespace {

using roads::FormatLength;
using roads::kReadOnly;
using roads::ReadLengthCell;
using roads::ReadNumberCell;
using roads::sx;
using roads::sy;

constexpr UINT IDS_TITLE = 26351, IDS_WIDTHS_COUNT = 26352, IDS_SLOPES_COUNT = 26353, IDS_CUTFILL_COUNT = 26354;
constexpr UINT IDS_DELETE_TITLE = 26355, IDS_DELETE_SLOPE = 26356, IDS_DELETE_WIDTH = 26357,
               IDS_DELETE_CUTFILL = 26358;
constexpr UINT IDS_DELETE_ALL_TITLE = 26359, IDS_DELETE_ALL_SLOPES = 26360, IDS_DELETE_ALL_WIDTHS = 26361,
               IDS_DELETE_ALL_CUTFILLS = 26362;
// Plain captions set when the dialog is created. UpdateButtons later replaces those of the three
// mode buttons with the counting ones; Add, Delete and Delete All keep theirs.
constexpr UINT IDS_SLOPES = 26363, IDS_WIDTHS = 26364, IDS_CUTFILL = 26365, IDS_ADD = 26366,
               IDS_DELETE_ALL = 26367, IDS_DELETE = 26368;
constexpr UINT IDS_CUT = 26381, IDS_FILL = 26382, IDS_NAME = 26383, IDS_PRIORITY = 26384,
               IDS_START_STATION = 26385, IDS_START_WIDTH = 26386, IDS_START_SLOPE = 26387,
               IDS_START_VERTICAL = 26388, IDS_END_STATION = 26389, IDS_END_WIDTH = 26390, IDS_END_SLOPE = 26391,
               IDS_END_VERTICAL = 26392, IDS_TYPE = 26393;
constexpr UINT IDS_OPTION_SLOPE = 15110, IDS_OPTION_VERTICAL = 15111, IDS_SLOPE_FORMAT = 15112;
constexpr COLORREF kAlternate = RGB(245, 245, 255);

// Text of a slope or of a cut/fill value. UNSET_VALUE gives an empty cell instead of a formatted
// number. The format comes from the string table and receives one double, so its placeholder has
// to fit that.
CString Slope(double value)
{
    if (value == UNSET_VALUE)
        return CString();
    CString out;
    out.Format(CString(CLoadStr(IDS_SLOPE_FORMAT)).GetString(), value);
    return out;
}

// Slope in percent from a height difference over a width: 0.1 over 4 gives 2.5. A width of 0 gives
// 0, which avoids the division. The opposite direction, width * slope * 0.01, is written out in
// FillGrid and ApplyCell.
double SlopeOver(double vertical, double width) { return width == 0.0 ? 0.0 : vertical / width * 100.0; }

template <typename List, typename Record>
Record* At(List& list, int index)
{
    int i = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
        Record* r = list.GetNext(pos);
        if (i == index)
            return r;
    }
    return nullptr;
}

// Removes and deletes the record at a zero-based position counted from the head, the same order in
// which FillGrid lays out the rows. An index past the end changes nothing.
template <typename List>
void RemoveAtIndex(List& list, int index)
{
    int i = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
        // GetNext moves pos on to the following node, so the position of this record has to be
        // kept for RemoveAt.
        const POSITION here = pos;
        auto* record = list.GetNext(pos);
        if (i == index) {
            list.RemoveAt(here);
            delete record;
            return;
        }
    }
}

// The list becomes copies of the backup's, also when the backup's is empty.
template <typename Record, typename List>
void RestoreList(List& target, const List& source, Zone* parent)
{
    // The target is emptied before the source is read, so the two must be different lists.
    target.DeleteAll();
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        const Record* record = source.GetNext(pos);
        if (!record)
            continue;
        // The copy is created with the live zone as its parent, not the backup, because the backup
        // is destroyed soon afterwards. The target list takes the new record over.
        auto* copy = new Record(parent);
        copy->Copy(record);
        target.AddTail(copy);
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CZoneEditorDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CZoneEditorDlg, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CZoneEditorDlg::IDC_ZE_SLOPES, OnSlopes)
ON_BN_CLICKED(CZoneEditorDlg::IDC_ZE_WIDTHS, OnWidths)
ON_BN_CLICKED(CZoneEditorDlg::IDC_ZE_CUTFILL, OnCutFill)
ON_BN_CLICKED(CZoneEditorDlg::IDC_ZE_ADD, OnAdd)
ON_BN_CLICKED(CZoneEditorDlg::IDC_ZE_DELETE, OnDelete)
ON_BN_CLICKED(CZoneEditorDlg::IDC_ZE_DELETE_ALL, OnDeleteAll)
ON_NOTIFY(NM_CLICK, CZoneEditorDlg::IDC_ZE_GRID, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CZoneEditorDlg::IDC_ZE_GRID, OnGridEndEdit)
END_MESSAGE_MAP()

CZoneEditorDlg::CZoneEditorDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

// Zone.h is included here, so Zone is a complete type where the backup is destroyed.
CZoneEditorDlg::~CZoneEditorDlg() = default;

// Attaches the six buttons and leaves positioning to the first paint by way of m_bLayoutDirty. No
// zone is known yet; Open supplies it and fills the grid.
BOOL CZoneEditorDlg::OnInitDialog()
{
    SetGrid(&m_grid);
    SetButtonLayout(1);
    struct {
        CBtn& button;
        int id;
        UINT caption;
        // 1 for the three mode buttons, which hold a pressed state, and 0 for the three plain
        // commands.
        int check;
    } buttons[] = {{m_btnSlopes, IDC_ZE_SLOPES, IDS_SLOPES, 1},    {m_btnWidths, IDC_ZE_WIDTHS, IDS_WIDTHS, 1},
                   {m_btnCutFill, IDC_ZE_CUTFILL, IDS_CUTFILL, 1}, {m_btnAdd, IDC_ZE_ADD, IDS_ADD, 0},
                   {m_btnDelete, IDC_ZE_DELETE, IDS_DELETE, 0},    {m_btnDeleteAll, IDC_ZE_DELETE_ALL, IDS_DELETE_ALL, 0}};
    for (auto& b : buttons) {
        // A button that cannot be attached is skipped and keeps a null window handle, which is why
        // UpdateButtons and Layout test m_hWnd before they use one.
        if (b.button.SubclassDlgItem(b.id, this)) {
            b.button.Initialize(this, b.id, 0, CString(), b.check, 0, 1);
            b.button.SetWindowText(CLoadStr(b.caption));
            if (b.check)
                b.button.SetCheck(0);
        }
    }
    CXGDialog::OnInitDialog();
    m_bLayoutDirty = 1;
    return TRUE;
}

// Starts a session on a zone, always in the summary mode with nothing selected. The zone is
// borrowed and edited in place, so it must outlive the session. With a null zone the old backup is
// dropped and the edit handlers return without doing anything.
void CZoneEditorDlg::Open(Zone* zone, CTemplateTool* owner)
{
    m_mode = ModeZone;
    m_selected = -1;
    m_zone = zone;
    m_owner = owner;
    m_backup.reset();
    if (!zone)
        return;
    // Taken before any edit can happen, since Cancel restores the slope, width and cut/fill lists
    // from this copy.
    m_backup = std::make_unique<Zone>(zone->getParent());
    m_backup->Copy(zone);
    const CString title = CString(CLoadStr(IDS_TITLE)) + zone->getName();
    SetTitle(title);
    SetWindowText(title);
    // Needs m_zone and m_owner already set: the stations in the grid are converted through the
    // owner's road.
    FillGrid();
    UpdateButtons();
}

// Number of records in the list that belongs to a mode, for the button captions. ModeZone has no
// list and gives 0, as does a dialog without a zone.
int CZoneEditorDlg::RecordCount(int mode) const
{
    if (!m_zone)
        return 0;
    switch (mode) {
    case ModeSlopes:
        return static_cast<int>(m_zone->zoneslope().GetCount());
    case ModeWidths:
        return static_cast<int>(m_zone->zonewidth().GetCount());
    case ModeCutFill:
        return static_cast<int>(m_zone->zonecutfill().GetCount());
    default:
        return 0;
    }
}

// Brings captions, pressed states and enabling into line with m_mode, m_selected and the list
// lengths. It has to run after a change to any of them.
void CZoneEditorDlg::UpdateButtons()
{
    auto caption = [this](CBtn& b, UINT id, int mode) {
        if (!b.m_hWnd)
            return;
        CString text;
        // The loaded caption is itself a format string and receives the record count as one int.
        text.Format(CString(CLoadStr(id)).GetString(), RecordCount(mode));
        b.SetWindowText(text);
        // At most one mode button is pressed, and none in ModeZone, so the three act as a group
        // that can also be switched off entirely.
        b.SetCheck(m_mode == mode ? 1 : 0);
    };
    caption(m_btnWidths, IDS_WIDTHS_COUNT, ModeWidths);
    caption(m_btnSlopes, IDS_SLOPES_COUNT, ModeSlopes);
    caption(m_btnCutFill, IDS_CUTFILL_COUNT, ModeCutFill);
    const BOOL records = m_mode != ModeZone;
    if (m_btnAdd.m_hWnd)
        m_btnAdd.EnableWindow(records);
    if (m_btnDeleteAll.m_hWnd)
        m_btnDeleteAll.EnableWindow(records);
    if (m_btnDelete.m_hWnd)
        m_btnDelete.EnableWindow(records && m_selected >= 0);
}

// The selection is an index into the list of the old mode and would point at an unrelated record
// in the new one, so it is cleared first.
void CZoneEditorDlg::SwitchMode(int mode)
{
    m_mode = mode;
    m_selected = -1;
    FillGrid();
    UpdateButtons();
}

// The button's state after the click decides: pressed opens its list, released goes back to the
// zone summary. The next two handlers work the same way.
void CZoneEditorDlg::OnSlopes() { SwitchMode(m_btnSlopes.GetCheck() ? ModeSlopes : ModeZone); }
void CZoneEditorDlg::OnWidths() { SwitchMode(m_btnWidths.GetCheck() ? ModeWidths : ModeZone); }
void CZoneEditorDlg::OnCutFill() { SwitchMode(m_btnCutFill.GetCheck() ? ModeCutFill : ModeZone); }

// Turns an internal station, as the records hold it, into the road's station for display. Without
// an owner or a road the number passes through unchanged, and UNSET_VALUE is never converted,
// since it marks a missing value and is no position.
double CZoneEditorDlg::Shown(double internal) const
{
    const AlignmentKV* road = m_owner ? m_owner->Road() : nullptr;
    if (!road || internal == UNSET_VALUE)
        return internal;
    return road->InternalToStation(StaInternal(internal));
}

// The reverse of Shown, for stations typed into the grid. Both pass values through under the same
// conditions, so without a road a station is shown and stored as the same number.
double CZoneEditorDlg::Stored(double station) const
{
    const AlignmentKV* road = m_owner ? m_owner->Road() : nullptr;
    if (!road || station == UNSET_VALUE)
        return station;
    return road->StationToInternal(station).value;
}

// Rebuilds the whole grid from the zone for the current mode. In the record modes row 0 is the
// header and record i stands in row i + 1, with its pointer in the item data of column 0. Those
// pointers are borrowed, so the grid must be refilled after records are removed.
void CZoneEditorDlg::FillGrid()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetHeaderSort(FALSE);
    // Common setup of the three record modes: one fixed header row, no fixed column, editable
    // cells. The row count starts at 1 and grows by one per record.
    auto headers = [this](std::initializer_list<UINT> ids) {
        m_grid.SetColumnCount(static_cast<int>(ids.size()));
        m_grid.SetFixedRowCount(1);
        m_grid.SetFixedColumnCount(0);
        m_grid.SetEditable(TRUE);
        m_grid.SetListMode(FALSE);
        m_grid.SetRowCount(1);
        int c = 0;
        for (UINT id : ids)
            m_grid.SetItemText(0, c++, CLoadStr(id));
    };
    if (!m_zone) {
        m_grid.Refresh();
        return;
    }
    Zone& z = *m_zone;
    switch (m_mode) {
    case ModeZone: {
        // The summary has no header row; its fixed first column holds the labels, and nothing can
        // be edited.
        m_grid.SetColumnCount(2);
        m_grid.SetFixedRowCount(0);
        m_grid.SetFixedColumnCount(1);
        m_grid.SetEditable(FALSE);
        m_grid.SetListMode(FALSE);
        std::vector<std::pair<UINT, CString>> rows;
        CString priority;
        priority.Format(L"%d", z.getPriority());
        rows.emplace_back(IDS_NAME, z.getName());
        rows.emplace_back(IDS_PRIORITY, priority);
        // The last argument is 1 for stations and 0 for widths and heights. ApplyCell passes the
        // same flags to ReadLengthCell, so a change here needs its counterpart there.
        rows.emplace_back(IDS_START_STATION, FormatLength(Shown(z.getStaStart()), 1));
        rows.emplace_back(IDS_START_WIDTH, FormatLength(z.getStartWidth(), 0));
        // Type 1 is a slope in percent and type 2 a height difference. Any other type adds no row,
        // so the summary has between six and eight rows.
        if (z.getStartVertType() == 1)
            rows.emplace_back(IDS_START_SLOPE, Slope(z.getStartVertValue()));
        else if (z.getStartVertType() == 2)
            rows.emplace_back(IDS_START_VERTICAL, FormatLength(z.getStartVertValue(), 0));
        rows.emplace_back(IDS_END_STATION, FormatLength(Shown(z.getStaEnd()), 1));
        rows.emplace_back(IDS_END_WIDTH, FormatLength(z.getEndWidth(), 0));
        if (z.getEndVertType() == 1)
            rows.emplace_back(IDS_END_SLOPE, Slope(z.getEndVertValue()));
        else if (z.getEndVertType() == 2)
            rows.emplace_back(IDS_END_VERTICAL, FormatLength(z.getEndVertValue(), 0));
        m_grid.SetRowCount(static_cast<int>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i);
            m_grid.SetItemText(r, 0, CLoadStr(rows[i].first));
            m_grid.SetItemText(r, 1, rows[i].second);
        }
        break;
    }
    case ModeSlopes: {
        headers({IDS_TYPE, IDS_START_STATION, IDS_START_SLOPE, IDS_START_VERTICAL, IDS_END_STATION, IDS_END_SLOPE,
                 IDS_END_VERTICAL});
        int r = 1;
        for (POSITION pos = z.zoneslope().GetHeadPosition(); pos; ++r) {
            ZoneSlope* s = z.zoneslope().GetNext(pos);
            m_grid.SetRowCount(r + 1);
            m_grid.SetItemData(r, 0, reinterpret_cast<LPARAM>(s));
            if (auto* cell = dynamic_cast<CGridCellCombo*>(m_grid.SetCellType(r, 0, GridCellKind::Combo))) {
                cell->SetOptions({CString(CLoadStr(IDS_OPTION_SLOPE)), CString(CLoadStr(IDS_OPTION_VERTICAL))});
                cell->SetStyle(CBS_DROPDOWNLIST);
            }
            m_grid.SetItemText(r, 1, FormatLength(Shown(s->getStaStart()), 1));
            m_grid.SetItemText(r, 4, FormatLength(Shown(s->getStaEnd()), 1));
            // The zone's width at both ends of the record, looked up by internal station and not
            // by the one shown. It links slope and height, so the derived cells depend on the
            // width as well as on the slope record.
            const double w0 = z.getWidthAtSta(StaInternal(s->getStaStart())), w1 = z.getWidthAtSta(StaInternal(s->getStaEnd()));
            double slope0 = 0, slope1 = 0, vert0 = 0, vert1 = 0;
            // The start type decides for both ends; ApplyCell and OnAdd set the two types
            // together. The columns of the other kind are locked because their values are only
            // calculated.
            if (s->getStartVertType() == 1) {
                m_grid.SetItemText(r, 0, CLoadStr(IDS_OPTION_SLOPE));
                m_grid.SetCellReadOnly(r, 3, TRUE, kReadOnly);
                m_grid.SetCellReadOnly(r, 6, TRUE, kReadOnly);
                slope0 = s->getStartVertValue();
                slope1 = s->getEndVertValue();
                // With a width of 4 at the start, a slope of 2.5 shows a height of 4 * 2.5 * 0.01
                // = 0.1.
                vert0 = w0 * slope0 * 0.01;
                vert1 = w1 * slope1 * 0.01;
            } else if (s->getStartVertType() == 2) {
                m_grid.SetItemText(r, 0, CLoadStr(IDS_OPTION_VERTICAL));
                m_grid.SetCellReadOnly(r, 2, TRUE, kReadOnly);
                m_grid.SetCellReadOnly(r, 5, TRUE, kReadOnly);
                vert0 = s->getStartVertValue();
                vert1 = s->getEndVertValue();
                // The height is the stored value here and the slope is derived from it, shown as 0
                // where the zone has no width.
                slope0 = SlopeOver(vert0, w0);
                slope1 = SlopeOver(vert1, w1);
            }
            m_grid.SetItemText(r, 2, Slope(slope0));
            m_grid.SetItemText(r, 3, FormatLength(vert0, 0));
            m_grid.SetItemText(r, 5, Slope(slope1));
            m_grid.SetItemText(r, 6, FormatLength(vert1, 0));
        }
        break;
    }
    case ModeWidths: {
        headers({IDS_START_STATION, IDS_START_WIDTH, IDS_END_STATION, IDS_END_WIDTH});
        int r = 1;
        for (POSITION pos = z.zonewidth().GetHeadPosition(); pos; ++r) {
            ZoneWidth* w = z.zonewidth().GetNext(pos);
            m_grid.SetRowCount(r + 1);
            m_grid.SetItemData(r, 0, reinterpret_cast<LPARAM>(w));
            m_grid.SetItemText(r, 0, FormatLength(Shown(w->getStaStart()), 1));
            m_grid.SetItemText(r, 1, FormatLength(w->getStartWidth(), 0));
            m_grid.SetItemText(r, 2, FormatLength(Shown(w->getStaEnd()), 1));
            m_grid.SetItemText(r, 3, FormatLength(w->getEndWidth(), 0));
            // Odd rows, beginning with the first record, get the tinted background and even rows a
            // white one.
            for (int c = 0; c < 4; ++c)
                m_grid.SetItemBkColour(r, c, r % 2 ? kAlternate : RGB(255, 255, 255));
        }
        break;
    }
    case ModeCutFill: {
        headers({IDS_START_STATION, IDS_END_STATION, IDS_CUT, IDS_FILL});
        int r = 1;
        for (POSITION pos = z.zonecutfill().GetHeadPosition(); pos; ++r) {
            ZoneCutFill* cf = z.zonecutfill().GetNext(pos);
            m_grid.SetRowCount(r + 1);
            m_grid.SetItemData(r, 0, reinterpret_cast<LPARAM>(cf));
            m_grid.SetItemText(r, 0, FormatLength(Shown(cf->getStaStart()), 1));
            m_grid.SetItemText(r, 1, FormatLength(Shown(cf->getStaEnd()), 1));
            m_grid.SetItemText(r, 2, Slope(cf->getCutSlope()));
            m_grid.SetItemText(r, 3, Slope(cf->getFillSlope()));
            for (int c = 0; c < 4; ++c)
                m_grid.SetItemBkColour(r, c, r % 2 ? kAlternate : RGB(255, 255, 255));
        }
        break;
    }
    default:
        break;
    }
    // Modes differ in their number of columns, so the widths are worked out again at the next
    // paint, which Invalidate brings about.
    m_bLayoutDirty = 1;
    m_grid.Refresh();
    Invalidate();
}

// Writes one edited cell into its record. The header row, the summary mode and rows outside the
// grid are ignored. A successful edit rebuilds the grid; a refused one returns before that,
// because refilling would wipe out the text the user still has to correct.
void CZoneEditorDlg::ApplyCell(int row, int col, const CString& text)
{
    if (!m_zone || !m_grid.m_hWnd || m_mode == ModeZone || row < 1 || row >= m_grid.GetRowCount())
        return;
    Zone& z = *m_zone;
    CString typed = text;
    typed.Trim();
    double value = 0.0;
    // An empty cell changes nothing, except the type of a slope record.
    const bool empty = typed.IsEmpty();
    // A cell that does not read is refused and keeps what was typed; the
    // record keeps its value.
    bool refused = false;
    // Typed as the surveyor reads it, kept as the file gives zones.
    auto station = [&](double* target) {
        if (empty)
            return;
        // Writes the target only when the text reads as a station, converted to the internal one
        // first. On refusal the caller's value stays as it was.
        if (ReadLengthCell(m_grid, typed, 1, &value))
            *target = Stored(value);
        else
            refused = true;
    };
    auto length = [&](double* read) {
        if (!ReadLengthCell(m_grid, typed, 0, read))
            refused = true;
        return !refused;
    };
    // Refused when it is no number or not above 0 (a width, a cut or fill
    // ratio).
    auto positive = [&](UINT title, double v) {
        if (v > 0.0)
            return true;
        kv::entry::Refuse(&m_grid, CString(CLoadStr(title)), kv::entry::NotAboveZeroText(typed));
        refused = true;
        return false;
    };
    if (m_mode == ModeSlopes) {
        // The pointer always sits in column 0, whichever column was edited.
        auto* s = reinterpret_cast<ZoneSlope*>(m_grid.GetItemData(row, 0));
        if (!s)
            return;
        const double w0 = z.getWidthAtSta(StaInternal(s->getStaStart())), w1 = z.getWidthAtSta(StaInternal(s->getStaEnd()));
        switch (col) {
        case 0: {
            // The choice is recognised by comparing with the same loaded string FillGrid put into
            // the list; any other text counts as a height difference.
            const int type = typed == CString(CLoadStr(IDS_OPTION_SLOPE)) ? 1 : 2;
            // Changing the type converts the stored values so that the cross-section keeps its
            // shape: with a width of 4, slope 2.5 becomes height 0.1. The old type has to be read
            // before it is overwritten below, and choosing the same type again converts nothing.
            if (type == 2 && s->getStartVertType() == 1) {
                s->setStartVertValue(w0 * s->getStartVertValue() * 0.01);
                s->setEndVertValue(w1 * s->getEndVertValue() * 0.01);
            } else if (type == 1 && s->getStartVertType() == 2) {
                s->setStartVertValue(SlopeOver(s->getStartVertValue(), w0));
                s->setEndVertValue(SlopeOver(s->getEndVertValue(), w1));
            }
            s->setStartVertType(type);
            s->setEndVertType(type);
            break;
        }
        case 1: {
            // Starts from the present station, so that an empty or refused entry writes the same
            // value back. The other station cells follow this pattern.
            double v = s->getStaStart();
            station(&v);
            s->setStaStart(v);
            break;
        }
        case 4: {
            double v = s->getStaEnd();
            station(&v);
            s->setStaEnd(v);
            break;
        }
        case 2:
        case 5:
            // A slope in percent, read whole: "-2,5" is no -2 %.
            if (!empty) {
                if (!ReadNumberCell(m_grid, typed, CString(CLoadStr(col == 2 ? IDS_START_SLOPE : IDS_END_SLOPE)),
                                    &value)) {
                    refused = true;
                    break;
                }
                // The same field holds a percentage or a height depending on the type. FillGrid
                // locks columns 2 and 5 for heights, and 3 and 6 for slopes, which keeps a number
                // of the wrong kind out of it.
                if (col == 2)
                    s->setStartVertValue(value);
                else
                    s->setEndVertValue(value);
            }
            break;
        case 3:
        case 6:
            if (!empty && length(&value)) {
                if (col == 3)
                    s->setStartVertValue(value);
                else
                    s->setEndVertValue(value);
            }
            break;
        default:
            return;
        }
    } else if (m_mode == ModeWidths) {
        auto* w = reinterpret_cast<ZoneWidth*>(m_grid.GetItemData(row, 0));
        if (!w)
            return;
        switch (col) {
        case 0: {
            double v = w->getStaStart();
            station(&v);
            w->setStaStart(v);
            break;
        }
        case 2: {
            double v = w->getStaEnd();
            station(&v);
            w->setStaEnd(v);
            break;
        }
        case 1:
        case 3:
            // A width of nothing or less is no width.
            if (!empty && length(&value) && positive(col == 1 ? IDS_START_WIDTH : IDS_END_WIDTH, value)) {
                if (col == 1)
                    w->setStartWidth(value);
                else
                    w->setEndWidth(value);
            }
            break;
        default:
            return;
        }
    } else {
        auto* cf = reinterpret_cast<ZoneCutFill*>(m_grid.GetItemData(row, 0));
        if (!cf)
            return;
        switch (col) {
        case 0: {
            double v = cf->getStaStart();
            station(&v);
            cf->setStaStart(v);
            break;
        }
        case 1: {
            double v = cf->getStaEnd();
            station(&v);
            cf->setStaEnd(v);
            break;
        }
        case 2:
        case 3:
            if (empty)
                break;
            if (!ReadNumberCell(m_grid, typed, CString(CLoadStr(col == 2 ? IDS_CUT : IDS_FILL)), &value, true)) {
                refused = true;
                break;
            }
            if (col == 2)
                cf->setCutSlope(value);
            else
                cf->setFillSlope(value);
            break;
        default:
            return;
        }
    }
    if (refused)
        return;
    // The row shows what the record now holds, its derived cells too.
    const int selected = m_selected;
    // An edit changes neither the length nor the order of a list, so the selected index still
    // names the same record after the refill.
    FillGrid();
    m_selected = selected;
    UpdateButtons();
}

// Selects the record under a click. Row 3 gives index 2 because of the header row; a click on the
// header or in the summary clears the selection, which disables Delete.
void CZoneEditorDlg::ClickCell(int row, int col)
{
    m_selected = -1;
    if (m_mode != ModeZone && row >= 1 && m_grid.m_hWnd && row < m_grid.GetRowCount()) {
        // VK_F1 + 1 is VK_F2, the customary key for editing a cell, so a single click on the type
        // column asks for its choice list.
        if (m_mode == ModeSlopes && col == 0)
            m_grid.SendMessage(WM_KEYDOWN, VK_F1 + 1, 0);
        m_selected = row - 1;
    }
    UpdateButtons();
}

void CZoneEditorDlg::OnGridClick(NMHDR*, LRESULT* result)
{
    // The clicked cell is taken from the grid's focus, not from the notification.
    const CCellID cell = m_grid.GetFocusCell();
    ClickCell(cell.row, cell.col);
    if (result)
        *result = 0;
}

void CZoneEditorDlg::OnGridEndEdit(NMHDR* header, LRESULT* result)
{
    if (result)
        *result = 0;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    if (info)
        ApplyCell(info->item.row, info->item.col, info->item.strText);
}

// Appends a new record to the list of the current mode, which then owns it. Being added at the
// tail, it leaves the index of a selected record valid.
void CZoneEditorDlg::OnAdd()
{
    if (!m_zone)
        return;
    switch (m_mode) {
    case ModeSlopes: {
        auto* s = new ZoneSlope(m_zone);
        // A new slope record starts as a flat slope in percent, with both ends of the same type.
        s->setStartVertType(1);
        s->setEndVertType(1);
        s->setStartVertValue(0.0);
        s->setEndVertValue(0.0);
        m_zone->zoneslope().AddTail(s);
        break;
    }
    case ModeWidths: {
        auto* w = new ZoneWidth(m_zone);
        // These zeros are internal stations written directly, without Stored; the grid shows
        // whatever station the road gives for them.
        w->setStaStart(0.0);
        w->setStaEnd(0.0);
        w->setStartWidth(0.0);
        w->setEndWidth(0.0);
        m_zone->zonewidth().AddTail(w);
        break;
    }
    case ModeCutFill: {
        auto* cf = new ZoneCutFill(m_zone);
        cf->setStaStart(0.0);
        cf->setStaEnd(0.0);
        cf->setCutSlope(0.0);
        cf->setFillSlope(0.0);
        m_zone->zonecutfill().AddTail(cf);
        break;
    }
    default:
        return;
    }
    FillGrid();
    UpdateButtons();
}

// Deletes the selected record once the prompt returns IDOK; any other answer leaves list and
// selection alone.
void CZoneEditorDlg::OnDelete()
{
    if (!m_zone || m_selected < 0 || m_mode == ModeZone)
        return;
    const UINT message = m_mode == ModeSlopes   ? IDS_DELETE_SLOPE
                         : m_mode == ModeWidths ? IDS_DELETE_WIDTH
                                                : IDS_DELETE_CUTFILL;
    CPrompt ask{CString(CLoadStr(IDS_DELETE_TITLE)), 4};
    if (ask.ShowPrompt(CString(CLoadStr(message)), 0) != IDOK)
        return;
    if (m_mode == ModeSlopes)
        RemoveAtIndex(m_zone->zoneslope(), m_selected);
    else if (m_mode == ModeWidths)
        RemoveAtIndex(m_zone->zonewidth(), m_selected);
    else
        RemoveAtIndex(m_zone->zonecutfill(), m_selected);
    // The old index would now name the following record, or none at all. The refill also removes
    // the row that still holds the deleted record's pointer.
    m_selected = -1;
    FillGrid();
    UpdateButtons();
}

// Empties only the list of the current mode, after confirmation; the zone's other two lists stay.
void CZoneEditorDlg::OnDeleteAll()
{
    if (!m_zone || m_mode == ModeZone)
        return;
    const UINT message = m_mode == ModeSlopes   ? IDS_DELETE_ALL_SLOPES
                         : m_mode == ModeWidths ? IDS_DELETE_ALL_WIDTHS
                                                : IDS_DELETE_ALL_CUTFILLS;
    CPrompt ask{CString(CLoadStr(IDS_DELETE_ALL_TITLE)), 4};
    if (ask.ShowPrompt(CString(CLoadStr(message)), 0) != IDOK)
        return;
    if (m_mode == ModeSlopes)
        m_zone->zoneslope().DeleteAll();
    else if (m_mode == ModeWidths)
        m_zone->zonewidth().DeleteAll();
    else
        m_zone->zonecutfill().DeleteAll();
    m_selected = -1;
    FillGrid();
    UpdateButtons();
}

// Common end of OK and Cancel. The backup goes first, so Cancel must have finished restoring
// before it calls this.
void CZoneEditorDlg::Close()
{
    m_backup.reset();
    HideModeless();
    m_zone = nullptr;
    // The owner is kept in a local and both members are cleared before it is called, so that
    // anything Refresh reaches in this dialog finds the session already ended.
    CTemplateTool* owner = m_owner;
    m_owner = nullptr;
    if (owner) {
        owner->ShowModeless(1);
        owner->Refresh();
    }
}

// Edits were written into the zone as they were made, so OK has nothing to transfer.
void CZoneEditorDlg::OnOK() { Close(); }

// Puts back the three lists this dialog can change. The zone stays the same object, but its
// records become new ones, so record pointers taken earlier must not be used afterwards.
void CZoneEditorDlg::OnCancel()
{
    if (m_zone && m_backup) {
        RestoreList<ZoneWidth>(m_zone->zonewidth(), m_backup->zonewidth(), m_zone);
        RestoreList<ZoneSlope>(m_zone->zoneslope(), m_backup->zoneslope(), m_zone);
        RestoreList<ZoneCutFill>(m_zone->zonecutfill(), m_backup->zonecutfill(), m_zone);
    }
    Close();
}

// Places a row of three buttons at the top and another at the bottom, with the grid filling the
// space between. Without a grid window it returns early and leaves the layout marked as dirty.
void CZoneEditorDlg::Layout()
{
    if (!m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    const int h = sy(32);
    auto row = [&](int y, CBtn* a, CBtn* b, CBtn* c) {
        const int third = r.Width() / 3;
        int x = r.left;
        CBtn* buttons[] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            // The last button takes what the division leaves over: for a width of 100 the thirds
            // are 33 and the last button is 34 wide, so the row ends at the right edge.
            const int w = i == 2 ? r.right - x : third - sx(1);
            if (buttons[i]->m_hWnd)
                buttons[i]->MoveWindow(x, y, w, h, TRUE);
            x += third;
        }
    };
    row(r.top + sy(2), &m_btnSlopes, &m_btnCutFill, &m_btnWidths);
    row(r.bottom - h - sy(2), &m_btnAdd, &m_btnDeleteAll, &m_btnDelete);
    const int top = r.top + h + sy(4);
    m_grid.MoveWindow(r.left + sx(1), top, r.Width() - sx(2), r.bottom - h - sy(4) - top, TRUE);
    // Read after the move, since the column widths must add up to the grid's new client width.
    CRect g;
    m_grid.GetClientRect(&g);
    // At least 1, because the grid width is divided by it.
    const int columns = std::max(1, m_grid.GetColumnCount());
    if (m_mode == ModeZone && columns == 2) {
        m_grid.SetColumnWidth(0, g.Width() / 2);
        m_grid.SetColumnWidth(1, g.Width() - g.Width() / 2);
    } else {
        // The last column absorbs the rounding: 500 over 7 columns gives six of 71 and a last one
        // of 74.
        for (int c = 0; c < columns; ++c)
            m_grid.SetColumnWidth(c, c == columns - 1 ? g.Width() - (columns - 1) * (g.Width() / columns)
                                                      : g.Width() / columns);
    }
    m_bLayoutDirty = 0;
}

void CZoneEditorDlg::OnPaint()
{
    // Constructed even though nothing is drawn with it: it validates the update region, without
    // which Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_bLayoutDirty)
        Layout();
}
