/*
 * Edits the two sides of a road template in place, with the zones of one side in a grid and the
 * cross-section in a preview. Open takes a backup and finds the sides; edits from the grid and the
 * menu then go straight into the Zone objects, and FillZoneGrid and DrawSection show the result.
 * Grid rows carry bare Zone pointers, so the grid has to be refilled whenever zones are deleted.
 * m_station is the station read on the ground and passes through Internal() before a zone is
 * asked. OnOK and OnCancel both end in Close, which calls the opener's callback last.
 */
#include "app/roads/TemplateTool.h"

#include <algorithm>
#include <cmath>

#include "app/roads/RoadDialogAids.h"

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/AlignmentKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ZonesKV.h"
#include "compute/Pnt.h"
#include "framework/CDC.h"
#include "kits/GridDefs.h"
#include "model/EnumTypes.h"
#include "model/Zone.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CLoadStr.h"
#include "ui/CMenuOD.h"

namespace {

using roads::FormatLength;
using roads::kReadOnly;
using roads::ReadLength;
using roads::ReadLengthCell;
using roads::ReadNumberCell;
using roads::sx;
using roads::sy;

constexpr UINT IDS_TITLE = 25777, IDS_ZONES = 25778, IDS_PREVIEW = 25783, IDS_HEAD_TYPE = 25784;
constexpr UINT IDS_NO_ZONE = 25785, IDS_COPY_TITLE = 25789, IDS_COPY_LEFT_TO_RIGHT = 25790;
constexpr UINT IDS_COPY_RIGHT_TO_LEFT = 25793, IDS_OPEN_TITLE = 25795;
constexpr UINT IDS_HEAD_LEFT = 25796, IDS_HEAD_RIGHT = 25797, IDS_HEAD_WIDTH = 25798;
constexpr UINT IDS_SLOPE = 25799, IDS_VERTICAL = 25800, IDS_SIDE_LEFT = 25802, IDS_SIDE_RIGHT = 25803;
constexpr UINT IDS_DELETE_ALL_ASK = 25804, IDS_NEW_ZONE = 25805, IDS_DELETE_ASK = 25809;
// The zone menu's entries.
constexpr UINT IDS_MENU_ADD = 25810, IDS_MENU_EDIT = 25811, IDS_MENU_DELETE = 25812, IDS_MENU_DELETE_ALL = 25813,
               IDS_MENU_UP = 25814, IDS_MENU_DOWN = 25815, IDS_MENU_LEFT_TO_RIGHT = 25816,
               IDS_MENU_RIGHT_TO_LEFT = 25817;
// The columns are 0 name, 1 width, 2 type, 3 slope and 4 vertical; FillZoneGrid, ApplyCell and
// ClickCell use these numbers directly.
constexpr int kColumns = 5;
constexpr int kMaxZones = 10000;

// Percent: 0.05 over a width of 2 gives 2.5. A zone without width gets 0 instead of a division by
// zero.
double SlopeOf(double vertical, double width) { return width == 0.0 ? 0.0 : vertical / width * 100.0; }

CString SlopeText(double slope)
{
    CString out;
    out.Format(L"%.3f%%", slope);
    return out;
}

// The zones of a side in the order they lie out from the centre line.
template <typename F>
void InPriorityOrder(const ZonesKV* side, F f)
{
    if (!side)
        return;
    // Each step passes the priority of the zone just visited and counts on getting the next one
    // out. It is read after f has run, so f must neither delete the zone nor change its priority.
    // kMaxZones ends the walk should the priorities ever fail to advance.
    int priority = 0;
    for (int n = 0; n < kMaxZones; ++n) {
        Zone* z = side->getZoneByPriority(priority);
        if (!z)
            break;
        f(z);
        priority = z->getPriority();
    }
}

// Material records are not part of a zone's copy; a template put back must
// still carry them.
void CopyMaterials(const GradeSurfaceKV& from, GradeSurfaceKV& to)
{
    // Sides and zones are matched by their place in the lists, not by name or priority. That holds
    // right after CopyFrom, while both surfaces have the same order; where one list is shorter,
    // the walk stops at its end.
    POSITION a = from.getZonesList().GetHeadPosition();
    POSITION b = to.getZonesList().GetHeadPosition();
    while (a && b) {
        const ZonesKV* sideFrom = from.getZonesList().GetNext(a);
        ZonesKV* sideTo = to.getZonesList().GetNext(b);
        if (!sideFrom || !sideTo)
            continue;
        POSITION za = sideFrom->zone().GetHeadPosition();
        POSITION zb = sideTo->zone().GetHeadPosition();
        while (za && zb) {
            const Zone* zoneFrom = sideFrom->zone().GetNext(za);
            Zone* zoneTo = sideTo->zone().GetNext(zb);
            if (!zoneFrom || !zoneTo)
                continue;
            // Emptied first, so that records already there are replaced and not doubled.
            zoneTo->zonematerial().DeleteAll();
            for (POSITION m = zoneFrom->zonematerial().GetHeadPosition(); m;) {
                const ZoneMaterial* material = zoneFrom->zonematerial().GetNext(m);
                if (!material)
                    continue;
                auto* copy = new ZoneMaterial(zoneTo);
                // Each limit is copied just when it is set, so an open start or end stays open in
                // the copy and does not turn into a number.
                if (material->hasValue_StaStart())
                    copy->setStaStart(material->getStaStart());
                if (material->hasValue_StaEnd())
                    copy->setStaEnd(material->getStaEnd());
                copy->setMaterial(material->getMaterial());
                zoneTo->zonematerial().AddTail(copy);
            }
        }
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CTemplateTool, CXGDialog)

BEGIN_MESSAGE_MAP(CTemplateTool, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(CTemplateTool::IDC_TT_ZONE_MENU, OnZoneMenu)
ON_BN_CLICKED(CTemplateTool::IDC_TT_PREVIEW_TOGGLE, OnPreviewToggle)
ON_BN_CLICKED(CTemplateTool::IDC_TT_LEFT, OnLeft)
ON_BN_CLICKED(CTemplateTool::IDC_TT_RIGHT, OnRight)
ON_BN_CLICKED(CTemplateTool::IDC_TT_AT_STATION, OnAtStation)
ON_EN_KILLFOCUS(CTemplateTool::IDC_TT_STATION, OnStationKillFocus)
ON_COMMAND(CTemplateTool::ID_ZONE_ADD, OnAddZone)
ON_COMMAND(CTemplateTool::ID_ZONE_EDIT, OnEditZone)
ON_COMMAND(CTemplateTool::ID_ZONE_DELETE, OnDeleteZone)
ON_COMMAND(CTemplateTool::ID_ZONE_DELETE_ALL, OnDeleteAll)
ON_COMMAND(CTemplateTool::ID_ZONE_UP, OnMoveUp)
ON_COMMAND(CTemplateTool::ID_ZONE_DOWN, OnMoveDown)
ON_COMMAND(CTemplateTool::ID_COPY_LEFT_TO_RIGHT, OnCopyLeftToRight)
ON_COMMAND(CTemplateTool::ID_COPY_RIGHT_TO_LEFT, OnCopyRightToLeft)
ON_MESSAGE(WM_HSCROLL, OnHScrollMessage)
ON_NOTIFY(NM_CLICK, CTemplateTool::IDC_TT_GRID, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CTemplateTool::IDC_TT_GRID, OnGridEndEdit)
END_MESSAGE_MAP()

CTemplateTool::CTemplateTool(CWnd* parent) : CXGDialog(IDD, parent) {}

CTemplateTool::~CTemplateTool() = default;

BOOL CTemplateTool::DestroyWindow()
{
    if (m_zoneEditor.m_hWnd)
        m_zoneEditor.DestroyWindow();
    m_backup.reset();
    return CXGDialog::DestroyWindow();
}

BOOL CTemplateTool::OnInitDialog()
{
    SetTitle(CString(CLoadStr(IDS_TITLE)));
    SetButtonLayout(1);
    SetOkButton(CString(), 594, 628);
    SetCancelButton(CString(), 595, 3153);
    SetGrid(&m_grid);
    SetHelpFile(L"manual_entry_template.htm");
    CXGDialog::OnInitDialog();
    if (m_btnZones.SubclassDlgItem(IDC_TT_ZONE_MENU, this)) {
        m_btnZones.Initialize(this, IDC_TT_ZONE_MENU, 0, CString(), 0, 0, 1);
        m_btnZones.SetWindowText(CLoadStr(IDS_ZONES));
    }
    if (m_btnPreview.SubclassDlgItem(IDC_TT_PREVIEW_TOGGLE, this)) {
        m_btnPreview.Initialize(this, IDC_TT_PREVIEW_TOGGLE, 0, CString(), 1, 0, 1);
        m_btnPreview.SetWindowText(CLoadStr(IDS_PREVIEW));
        m_btnPreview.SetCheck(0);
    }
    m_preview.SubclassDlgItem(IDC_TT_PREVIEW, this);
    if (m_stationBox.SubclassDlgItem(IDC_TT_STATION, this))
        m_stationBox.Init(256, this);
    m_slider.SubclassDlgItem(IDC_TT_SLIDER, this);
    roads::LoadRoadImages(m_images);
    m_grid.SetImageList(&m_images);
    // Nothing is placed here; the flag makes the next OnPaint run Layout.
    m_bLayoutDirty = 1;
    return TRUE;
}

void CTemplateTool::DoDataExchange(CDataExchange* pDX) { CXGDialog::DoDataExchange(pDX); }

StaInternal CTemplateTool::Internal() const
{
    // Zone limits, widths at a station and the drawn section all go by this internal value.
    // Without an alignment the station is taken as it stands.
    return m_alignment ? m_alignment->StationToInternal(m_station) : StaInternal(m_station);
}

void CTemplateTool::LoadBoxes()
{
    m_stationText = FormatLength(m_station, 1);
    if (m_stationBox.m_hWnd)
        m_stationBox.SetWindowText(m_stationText);
    // The slider holds whole units, so 1234.56 puts it at 1234 while m_station keeps its fraction.
    if (m_slider.m_hWnd)
        m_slider.SetPos(static_cast<int>(Internal().value));
    CheckDlgButton(IDC_TT_AT_STATION, m_atStation ? BST_CHECKED : BST_UNCHECKED);
}

void CTemplateTool::SaveBoxes()
{
    if (m_stationBox.m_hWnd)
        m_stationBox.GetWindowText(m_stationText);
    m_atStation = IsDlgButtonChecked(IDC_TT_AT_STATION) == BST_CHECKED ? 1 : 0;
    CString text = m_stationText;
    text.Trim();
    double station = 0.0;
    // An empty box means station 0. Text that cannot be read leaves m_station alone, and the next
    // LoadBoxes writes the old station back over it.
    if (text.IsEmpty())
        m_station = 0.0;
    else if (ReadLength(text, 1, &station))
        m_station = station;
}

void CTemplateTool::Open(AlignmentKV* alignment, Done done)
{
    m_done = std::move(done);
    m_result = 0;
    m_surface = alignment ? alignment->activeGradeSurface : nullptr;
    // The backup is taken before any edit can happen, because edits change the surface itself.
    // OnCancel copies it back, and Close releases it either way.
    m_backup.reset();
    if (m_surface) {
        m_backup = std::make_unique<GradeSurfaceKV>(nullptr);
        m_backup->CopyFrom(*m_surface);
        CopyMaterials(*m_surface, *m_backup);
        const CString title = CString(CLoadStr(IDS_OPEN_TITLE)) + m_surface->getName();
        SetTitle(title);
        SetWindowText(title);
    }
    m_leftZones = m_rightZones = nullptr;
    m_currentZone = nullptr;
    m_currentRow = 0;
    if (m_surface) {
        for (POSITION pos = m_surface->getZonesList().GetHeadPosition(); pos;) {
            ZonesKV* side = m_surface->getZonesList().GetNext(pos);
            // Side 2 is the left and side 1 the right. A side the surface lacks stays null, and
            // adding, deleting or copying then does nothing for it.
            if (side && side->getSide() == 2)
                m_leftZones = side;
            else if (side && side->getSide() == 1)
                m_rightZones = side;
        }
    }
    // The template's own road gives the stations; the road it was opened
    // from stands in when the template names none.
    AlignmentKV* named = m_surface ? m_surface->Alignment() : nullptr;
    m_alignment = named ? named : alignment;
    if (m_alignment) {
        m_station = m_alignment->getStaStart();
        // The slider takes whole units, so a start of 100 and a length of 250.75 give 100 to 350.
        if (m_slider.m_hWnd)
            m_slider.SetRange(static_cast<int>(m_alignment->getStaStart()),
                              static_cast<int>(m_alignment->getStaStart() + m_alignment->getLength()));
    } else {
        m_station = 0.0;
        if (m_slider.m_hWnd)
            m_slider.SetRange(0, 0);
    }
    roads::CheckRadio(*this, IDC_TT_LEFT, IDC_TT_RIGHT, IDC_TT_LEFT);
    m_showLeft = 1;
    FillZoneGrid(nullptr, 1);
    DrawSection();
    // Opening leaves m_atStation as it was. LoadBoxes puts it in the check box and ApplyAtStation
    // enables or disables the station box and slider to match.
    LoadBoxes();
    ApplyAtStation();
    m_bLayoutDirty = 1;
}

void CTemplateTool::Refresh()
{
    // The current zone is kept and gets the focus again, where ShowSide drops it.
    FillZoneGrid(m_currentZone, 1);
    DrawSection();
}

void CTemplateTool::ShowSide(int left)
{
    m_showLeft = left ? 1 : 0;
    roads::CheckRadio(*this, IDC_TT_LEFT, IDC_TT_RIGHT, left ? IDC_TT_LEFT : IDC_TT_RIGHT);
    // The current zone belongs to the side being left. It has to go before the refill, or the menu
    // would work on a zone that is not in m_side.
    m_currentZone = nullptr;
    m_currentRow = 0;
    FillZoneGrid(nullptr, 1);
    DrawSection();
}

void CTemplateTool::OnLeft() { ShowSide(1); }
void CTemplateTool::OnRight() { ShowSide(0); }

// focus is the zone whose width cell gets the cell focus, null for none; the second argument is
// not used. m_side is set even when there is no grid window, since adding, deleting and drawing
// work from it.
void CTemplateTool::FillZoneGrid(Zone* focus, int)
{
    // Rows are rebuilt whole every time: the zones listed change with the
    // station.
    m_side = m_showLeft ? m_leftZones : m_rightZones;
    if (!m_grid.m_hWnd)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(kColumns);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditable(TRUE);
    m_grid.SetListMode(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetRowCount(1);
    const UINT heads[] = {m_showLeft ? IDS_HEAD_LEFT : IDS_HEAD_RIGHT, IDS_HEAD_WIDTH, IDS_HEAD_TYPE, IDS_SLOPE,
                          IDS_VERTICAL};
    for (int c = 0; c < kColumns; ++c)
        m_grid.SetItemText(0, c, CLoadStr(heads[c]));
    int focusRow = 0;
    int row = 1;
    const StaInternal at = Internal();
    InPriorityOrder(m_side, [&](Zone* z) {
        // Both limits belong to the zone, so of two zones meeting at 100 both are listed there.
        // The test also runs when m_atStation is off, and a row number therefore says nothing
        // about a zone's place in the side's list.
        if (!(at.value >= z->getStaStart() && at.value <= z->getStaEnd()))
            return;
        double width = z->getStartWidth();
        double value = z->getStartVertValue();
        int type = z->getStartVertType();
        if (m_atStation) {
            // These are the values at the station instead of the stored start values;
            // getVertValueAtSta is also given type, which the lines below use to read the value.
            width = z->getWidthAtSta(at);
            value = z->getVertValueAtSta(at, type);
        }
        if (width == UNSET_VALUE)
            width = 0.0;
        if (value == UNSET_VALUE)
            value = 0.0;
        // Type 1 stores a percentage and the other type a height; the missing one is worked out. A
        // width of 3.5 at -2 % gives a height of -0.07, and a height of -0.07 over 3.5 gives -2 %.
        const double slope = type == 1 ? value : SlopeOf(value, width);
        const double vertical = type == 1 ? width * value * 0.01 : value;
        m_grid.SetRowCount(row + 1);
        // ApplyCell, ClickCell and Swap cast this back to a Zone. The pointer is not owned here,
        // so a row must not outlive its zone.
        m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(z));
        m_grid.SetItemImage(row, 0, z == m_currentZone ? kCurrentImage : -1);
        m_grid.SetItemEditEx(row, 0, 1);
        m_grid.SetItemText(row, 0, z->getName());
        m_grid.SetItemText(row, 1, FormatLength(std::fabs(width), 0));
        m_grid.SetItemText(row, 3, SlopeText(slope));
        m_grid.SetItemText(row, 4, FormatLength(vertical, 0));
        if (auto* cell = dynamic_cast<CGridCellCombo*>(m_grid.SetCellType(row, 2, GridCellKind::Combo))) {
            cell->SetOptions({CString(CLoadStr(IDS_SLOPE)), CString(CLoadStr(IDS_VERTICAL))});
            cell->SetStyle(CBS_DROPDOWNLIST);
        }
        m_grid.SetItemText(row, 2, CLoadStr(type == 1 ? IDS_SLOPE : IDS_VERTICAL));
        for (int c = 0; c < kColumns; ++c)
            m_grid.SetCellReadOnly(row, c, FALSE);
        // The worked-out column is locked, vertical for type 1 and slope otherwise, so that an
        // edit always meets the value the zone stores.
        m_grid.SetCellReadOnly(row, type == 1 ? 4 : 3, TRUE, kReadOnly);
        // Cells then show values at one station. Typing over them would write such a value to the
        // whole zone, so the row is locked.
        if (m_atStation)
            for (int c = 0; c < kColumns; ++c)
                m_grid.SetCellReadOnly(row, c, TRUE, kReadOnly);
        if (z == m_currentZone)
            m_currentRow = row;
        if (z == focus)
            focusRow = row;
        ++row;
    });
    if (m_currentZone && m_currentRow >= row)
        m_currentRow = 0;
    if (focusRow > 0)
        m_grid.SetFocusCell(focusRow, 1);
    m_grid.Refresh();
    m_bLayoutDirty = 1;
    Invalidate();
}

void CTemplateTool::ApplyCell(int row, int col, const CString& text)
{
    if (!m_grid.m_hWnd || row < 1 || row >= m_grid.GetRowCount())
        return;
    auto* z = reinterpret_cast<Zone*>(m_grid.GetItemData(row, 0));
    if (!z)
        return;
    // Width and type are read before the change, as the cases below convert with the old values.
    const double width = z->hasValue_StartWidth() ? z->getStartWidth() : 0.0;
    const int type = z->getStartVertType();
    double value = 0.0;
    switch (col) {
    case 0:
        z->setName(text);
        break;
    case 1:
        // A cell that does not read, or a width of nothing or less, is
        // refused and keeps what was typed; the zone keeps its width.
        if (!ReadLengthCell(m_grid, text, 0, &value))
            return;
        if (value != UNSET_VALUE && !(value > 0.0)) {
            kv::entry::Refuse(&m_grid, CString(CLoadStr(IDS_HEAD_WIDTH)), kv::entry::NotAboveZeroText(text));
            return;
        }
        if (value != UNSET_VALUE) {
            // Start and end get the same value, so a width typed here is constant along the zone
            // and replaces any taper. The slope and vertical cases do the same.
            z->setStartWidth(value);
            z->setEndWidth(value);
            // The stored vertical value stays and the worked-out cell follows. Going from width 3
            // to 4, a 2 % slope changes its height from 0.06 to 0.08, while a fixed height of 0.06
            // changes its slope from 2 % to 1.5 %.
            const double vertical = z->getStartVertValue();
            if (type == 1)
                m_grid.SetItemText(row, 4, FormatLength(value * vertical * 0.01, 0));
            else if (type == 2)
                m_grid.SetItemText(row, 3, SlopeText(SlopeOf(vertical, value)));
        }
        // Written from the zone and not from the typed text, so an UNSET_VALUE reading brings the
        // stored width back.
        m_grid.SetItemText(row, 1, FormatLength(std::fabs(z->hasValue_StartWidth() ? z->getStartWidth() : 0.0), 0));
        break;
    case 2: {
        const bool slope = text == CString(CLoadStr(IDS_SLOPE));
        // This holds what the zone stores now, a percentage under type 1 and a height under type
        // 2.
        const double vertical = z->hasValue_StartVertValue() ? z->getStartVertValue() : 0.0;
        if (!slope) {
            // Converts when the type really changes, so choosing the same entry again leaves the
            // value alone. At width 4, 2.5 % becomes a height of 0.1, and 0.1 turns back into 2.5
            // %. At width 0 both directions give 0, so the former value is not kept.
            if (type == 1) {
                z->setStartVertValue(width * vertical * 0.01);
                z->setEndVertValue(z->getStartVertValue());
            }
            z->setStartVertType(2);
            z->setEndVertType(2);
            m_grid.SetCellReadOnly(row, 4, FALSE);
            m_grid.SetCellReadOnly(row, 3, TRUE, kReadOnly);
        } else {
            if (type == 2) {
                z->setStartVertValue(SlopeOf(vertical, width));
                z->setEndVertValue(z->getStartVertValue());
            }
            z->setStartVertType(1);
            z->setEndVertType(1);
            m_grid.SetCellReadOnly(row, 3, FALSE);
            m_grid.SetCellReadOnly(row, 4, TRUE, kReadOnly);
        }
        m_grid.SetItemText(row, 2, text);
        break;
    }
    case 3: {
        // A slope in percent, read whole: "-2,5" is no -2 % and "abc" no 0 %.
        if (!ReadNumberCell(m_grid, text, CString(CLoadStr(IDS_SLOPE)), &value))
            return;
        // The type is not set here: the slope cell is open for type 1 alone, so the number is
        // stored as the percentage it is.
        z->setStartVertValue(value);
        z->setEndVertValue(value);
        m_grid.SetItemText(row, 3, SlopeText(value));
        m_grid.SetItemText(row, 4, FormatLength(width * value * 0.01, 0));
        break;
    }
    case 4:
        if (!ReadLengthCell(m_grid, text, 0, &value))
            return;
        // UNSET_VALUE leaves the zone unchanged; the lines below then show the stored height again
        // with its slope.
        if (value != UNSET_VALUE) {
            z->setStartVertValue(value);
            z->setEndVertValue(value);
        }
        value = z->hasValue_StartVertValue() ? z->getStartVertValue() : 0.0;
        m_grid.SetItemText(row, 4, FormatLength(value, 0));
        m_grid.SetItemText(row, 3, SlopeText(SlopeOf(value, width)));
        break;
    default:
        return;
    }
    for (int c = 0; c < kColumns; ++c)
        m_grid.RedrawCell(row, c);
    m_grid.Refresh();
    DrawSection();
    LoadBoxes();
}

void CTemplateTool::ClickCell(int row, int col)
{
    if (!m_grid.m_hWnd || row < 1 || row >= m_grid.GetRowCount())
        return;
    // The mark is taken off the old row while m_currentRow still names it.
    if (m_currentRow >= 1 && m_currentRow < m_grid.GetRowCount())
        m_grid.SetItemImage(m_currentRow, 0, -1);
    m_currentRow = row;
    m_currentZone = reinterpret_cast<Zone*>(m_grid.GetItemData(row, 0));
    m_grid.SetItemImage(row, 0, kCurrentImage);
    m_grid.Refresh();
    // The section marks the current zone, so a new choice needs a redraw, which can wait while the
    // preview is hidden.
    if (m_btnPreview.m_hWnd && m_btnPreview.GetCheck())
        DrawSection();
    // VK_F1 + 1 is VK_F2, the usual key for editing a cell, so one click on the type opens its
    // list. A click while a cell is being edited sends Escape instead.
    if (col == 2 && !m_atStation)
        m_grid.SendMessage(WM_KEYDOWN, m_grid.IsEditing() ? VK_ESCAPE : VK_F1 + 1, 0);
}

void CTemplateTool::OnGridClick(NMHDR*, LRESULT* result)
{
    // The cell is taken from the grid's focus and not from the notification; ClickCell turns away
    // the heading row and anything outside the grid.
    const CCellID cell = m_grid.GetFocusCell();
    ClickCell(cell.row, cell.col);
    if (result)
        *result = 0;
}

void CTemplateTool::OnGridEndEdit(NMHDR* header, LRESULT* result)
{
    if (result)
        *result = 0;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    if (info)
        ApplyCell(info->item.row, info->item.col, info->item.strText);
}

void CTemplateTool::OnZoneMenu()
{
    CMenuOD menu;
    if (!menu.CreatePopupMenu())
        return;
    // Moving needs a current zone, so those two entries are greyed without one. Edit stays open
    // and OnEditZone answers with a message.
    const UINT moveFlags = m_currentZone ? MF_STRING : MF_STRING | MF_GRAYED;
    menu.AppendMenu(MF_STRING, ID_ZONE_ADD, CString(CLoadStr(IDS_MENU_ADD)));
    menu.AppendMenu(MF_STRING, ID_ZONE_EDIT, CString(CLoadStr(IDS_MENU_EDIT)));
    menu.AppendMenu(MF_STRING, ID_ZONE_DELETE, CString(CLoadStr(IDS_MENU_DELETE)));
    menu.AppendMenu(MF_STRING, ID_ZONE_DELETE_ALL, CString(CLoadStr(IDS_MENU_DELETE_ALL)));
    menu.AppendMenu(moveFlags, ID_ZONE_UP, CString(CLoadStr(IDS_MENU_UP)));
    menu.AppendMenu(moveFlags, ID_ZONE_DOWN, CString(CLoadStr(IDS_MENU_DOWN)));
    menu.AppendMenu(MF_STRING, ID_COPY_LEFT_TO_RIGHT, CString(CLoadStr(IDS_MENU_LEFT_TO_RIGHT)));
    menu.AppendMenu(MF_STRING, ID_COPY_RIGHT_TO_LEFT, CString(CLoadStr(IDS_MENU_RIGHT_TO_LEFT)));
    menu.SetupOwnerDraw();
    CRect r;
    m_btnZones.GetWindowRect(&r);
    // TPM_RETURNCMD makes the menu return the chosen identifier instead of sending a command, with
    // 0 when it is dismissed. The command is therefore sent by hand to reach the message map.
    const UINT chosen =
        static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD, r.left, r.top, this));
    if (chosen != 0)
        SendMessage(WM_COMMAND, chosen, 0);
}

void CTemplateTool::OnAddZone()
{
    if (!m_side)
        return;
    auto* z = new Zone(m_side);
    CString name;
    // The number is the side's count plus one, including zones the grid does not list at this
    // station. With two zones the new one gets 3; after deletions a number can come up again.
    name.Format(CString(CLoadStr(IDS_NEW_ZONE)).GetString(), static_cast<int>(m_side->zone().GetCount()) + 1);
    z->setName(name);
    z->setCategory(EnumZoneCategoryType::road_surface);
    // The whole road, by internal stations as zones are given.
    z->setStaStart(m_alignment ? m_alignment->DistanceToInternal(0.0).value : 0.0);
    z->setStaEnd(m_alignment ? m_alignment->DistanceToInternal(m_alignment->getLength()).value : 0.0);
    z->setStartWidth(0.0);
    z->setEndWidth(0.0);
    z->setStartVertType(1);
    z->setEndVertType(1);
    z->setStartVertValue(0.0);
    z->setEndVertValue(0.0);
    int highest = 0;
    for (POSITION pos = m_side->zone().GetHeadPosition(); pos;)
        if (Zone* other = m_side->zone().GetNext(pos))
            highest = std::max(highest, other->getPriority());
    // Above every other priority, so the new zone lies outermost: 1000 and 2500 give 3500, and an
    // empty side gives 1000.
    z->setPriority(highest + 1000);
    m_side->zone().AddTail(z);
    FillZoneGrid(z, 1);
}

void CTemplateTool::OnEditZone()
{
    if (!m_currentZone) {
        CPrompt message{GetAppTitle(), 4};
        message.ShowMessage(CString(CLoadStr(IDS_NO_ZONE)));
        return;
    }
    // This dialog is hidden before the editor comes up. The editor gets the Zone pointer itself,
    // and this dialog along with it.
    HideModeless();
    m_zoneEditor.ShowModeless(1);
    m_zoneEditor.Open(m_currentZone, this);
}

CString CTemplateTool::SideName(const ZonesKV* side) const
{
    return CString(CLoadStr(side && side->getSide() == 2 ? IDS_SIDE_LEFT : IDS_SIDE_RIGHT));
}

void CTemplateTool::OnDeleteZone()
{
    if (!m_currentZone || !m_side)
        return;
    CString text;
    text.Format(CString(CLoadStr(IDS_DELETE_ASK)).GetString(), SideName(m_side).GetString(),
                m_currentZone->getName().GetString());
    CPrompt ask{GetAppTitle(), 4};
    if (ask.ShowPrompt(text, 0) != IDOK)
        return;
    if (POSITION pos = m_side->zone().Find(m_currentZone)) {
        m_side->zone().RemoveAt(pos);
        // The zone holds the key of its drawn graphics, so they are removed before the zone is
        // deleted. A key of 0 means there is nothing to remove.
        if (m_currentZone->getNDCkey() != 0)
            roads::Graphics().DeleteByKey(static_cast<nvgraphics::Key>(m_currentZone->getNDCkey()));
        delete m_currentZone;
    }
    // The pointer is dead now and must be cleared before FillZoneGrid and DrawSection, which both
    // use the current zone.
    m_currentZone = nullptr;
    m_currentRow = 0;
    FillZoneGrid(nullptr, 1);
    DrawSection();
}

void CTemplateTool::OnDeleteAll()
{
    if (!m_side)
        return;
    CString text;
    text.Format(CString(CLoadStr(IDS_DELETE_ALL_ASK)).GetString(), SideName(m_side).GetString());
    CPrompt ask{GetAppTitle(), 4};
    if (ask.ShowPrompt(text, 0) != IDOK)
        return;
    // This empties the whole side, including zones the grid leaves out at the present station.
    m_side->zone().DeleteAll();
    m_currentZone = nullptr;
    m_currentRow = 0;
    FillZoneGrid(nullptr, 1);
    DrawSection();
}

void CTemplateTool::Swap(int rowOffset)
{
    if (!m_currentZone || m_currentRow < 1)
        return;
    // The neighbour is the next listed row. A zone not listed at this station can lie between the
    // two and is passed over.
    const int other = m_currentRow + rowOffset;
    if (other < 1 || other >= m_grid.GetRowCount())
        return;
    auto* neighbour = reinterpret_cast<Zone*>(m_grid.GetItemData(other, 0));
    if (!neighbour)
        return;
    // The two zones exchange priorities while the side's list keeps its order. Moving up the
    // second of 1000 and 2000 gives it 1000 and the other 2000, and the refill then lists them the
    // other way round.
    const int priority = neighbour->getPriority();
    neighbour->setPriority(m_currentZone->getPriority());
    m_currentZone->setPriority(priority);
    m_currentRow = other;
    FillZoneGrid(nullptr, 1);
    DrawSection();
}

void CTemplateTool::OnMoveUp() { Swap(-1); }
void CTemplateTool::OnMoveDown() { Swap(1); }

void CTemplateTool::CopySide(ZonesKV* from, ZonesKV* to, UINT question)
{
    if (!from || !to)
        return;
    // An empty target loses nothing, so no question is asked.
    if (!to->zone().IsEmpty()) {
        CPrompt ask{CString(CLoadStr(IDS_COPY_TITLE)), 4};
        if (ask.ShowPrompt(CString(CLoadStr(question)), 0) != IDOK)
            return;
    }
    // from and to must be different sides, or this would delete the zones about to be copied.
    to->zone().DeleteAll();
    for (POSITION pos = from->zone().GetHeadPosition(); pos;) {
        const Zone* source = from->zone().GetNext(pos);
        if (!source)
            continue;
        auto* copy = new Zone(to);
        copy->Copy(source);
        to->zone().AddTail(copy);
    }
    // When the target is on show, its current zone has just been deleted. Otherwise the current
    // zone is on the source side, still exists and keeps its mark through the refill.
    if (to == m_side) {
        m_currentZone = nullptr;
        m_currentRow = 0;
    }
    FillZoneGrid(nullptr, 1);
    DrawSection();
}

void CTemplateTool::OnCopyLeftToRight() { CopySide(m_leftZones, m_rightZones, IDS_COPY_LEFT_TO_RIGHT); }
void CTemplateTool::OnCopyRightToLeft() { CopySide(m_rightZones, m_leftZones, IDS_COPY_RIGHT_TO_LEFT); }

void CTemplateTool::ApplyAtStation()
{
    const BOOL on = m_atStation ? TRUE : FALSE;
    if (m_stationBox.m_hWnd)
        m_stationBox.EnableWindow(on);
    if (m_slider.m_hWnd)
        m_slider.EnableWindow(on);
}

void CTemplateTool::OnAtStation()
{
    // Comes first because it reads the check box into m_atStation, which the three calls below
    // depend on.
    SaveBoxes();
    ApplyAtStation();
    FillZoneGrid(m_currentZone, 0);
    DrawSection();
}

void CTemplateTool::OnStationKillFocus()
{
    // Saving and loading in turn rewrites the box in the standard format, restores the last good
    // station over unreadable text and moves the slider along.
    SaveBoxes();
    LoadBoxes();
    DrawSection();
    FillZoneGrid(m_currentZone, 0);
}

void CTemplateTool::OnPreviewToggle()
{
    m_bLayoutDirty = 1;
    Invalidate();
    if (m_btnPreview.m_hWnd && m_btnPreview.GetCheck())
        DrawSection();
}

LRESULT CTemplateTool::OnHScrollMessage(WPARAM wParam, LPARAM lParam)
{
    // Other scroll bars are ignored. The position is asked of the slider because the message
    // carries it just while the thumb is dragged.
    if (m_slider.m_hWnd && reinterpret_cast<HWND>(lParam) == m_slider.m_hWnd)
        OnStationScroll(static_cast<int>(LOWORD(wParam)), m_slider.GetPos(), nullptr);
    return 0;
}

void CTemplateTool::OnStationScroll(int code, int pos, CScrollBar*)
{
    // The slider runs along the internal stations, without the jumps of
    // the equations; the box shows the station read on the ground.
    double internal = pos;
    // The slider's lower end was cut to a whole number. With a start of 100.75 it can stand at
    // 100, which is raised to 100.75 so the station stays on the road.
    if (m_alignment && internal < m_alignment->getStaStart())
        internal = m_alignment->getStaStart();
    m_station = m_alignment ? m_alignment->InternalToStation(StaInternal(internal)) : internal;
    DrawSection();
    // Code 8 is SB_ENDSCROLL. The section follows every step of the slider, while the grid is
    // rebuilt once, when the movement ends.
    if (code == 8)
        FillZoneGrid(m_currentZone, 0);
    LoadBoxes();
}

void CTemplateTool::DrawSection()
{
    if (!m_surface)
        return;
    // Has to run before the four extents are read; it works them out for this station.
    m_surface->ComputeExtents(Internal(), m_atStation);
    double left = m_surface->MinOffset(), right = m_surface->MaxOffset();
    double low = m_surface->MinVertOffset(), high = m_surface->MaxVertOffset();
    // Extents at or beyond this size mean nothing was found on that side, and the missing one is
    // mirrored from the other. Right 8 alone gives left -8, left -6 alone gives right 6, and with
    // neither the view runs from -50 to 50.
    constexpr double kNoValue = 99999999.0;
    const bool hasRight = right > -kNoValue;
    if (left >= kNoValue)
        left = hasRight ? -right : -50.0;
    if (!hasRight)
        right = left + 2.0 * std::fabs(left);
    if (high <= -kNoValue) {
        high = 2.0;
        low = -2.0;
    } else if (low >= kNoValue) {
        low = -20.0;
    }
    // A flat section has no height to scale by, so 0 to 0 becomes -1 to 1.
    if (high == low) {
        high += 1.0;
        low -= 1.0;
    }
    if (!(left < right))
        right = left + 2.0 * std::fabs(left);
    if (!(low < high))
        high = low + 2.0 * std::fabs(low);
    m_left = left;
    m_right = right;
    m_low = low;
    m_high = high;

    const nvgraphics::Key segment = m_preview.GetSegmentKey();
    if (segment == nvgraphics::kNoKey)
        return;
    nvgraphics::GraphicsDatabase& db = roads::Graphics();
    if (!db.OpenSegmentByKey(segment))
        return;
    // The old drawing goes first, or each redraw would pile up on the one before.
    db.FlushContents(segment, "geometry,segments");
    db.SetColour("markers=blue,lines=dark blue");
    db.SetMarkerSymbol("[*]");
    db.SetLineWeight(1.0);
    db.SetMarkerSize(3.0);
    db.SetVisibility("lines=on,markers=on");
    m_surface->DrawSectionAt(Internal(), 1.0, m_atStation);
    const double h = high - low;
    // Offsets and heights, as the sides are drawn: the map's origin has no
    // part in the section.
    db.OpenSegment("cl");
    db.SetColour("line=black");
    db.SetLineWeight(1.0);
    // The centre line runs 20 section heights past both ends, -41 to 41 for a section from -1 to
    // 1, so it crosses the whole view despite the margin added below.
    db.InsertPolyline({{0.0f, static_cast<float>(low - 20 * h), 0.0f}, {0.0f, static_cast<float>(high + 20 * h), 0.0f}});
    db.CloseSegment();
    if (m_currentZone && m_side) {
        db.OpenSegment("currentzone");
        db.SetColour("marker=red");
        db.SetLinePattern("...");
        db.SetMarkerSymbol("[*]");
        db.SetMarkerSize(4.0);
        double inner = 0.0;
        const double offset = m_side->getZoneOffset(m_currentZone, Internal(), m_atStation);
        const double vertical = m_side->getZoneVertOffset(m_currentZone, Internal(), inner, m_atStation);
        // Offsets are counted outwards from the centre line on both sides, so on the left 5.5 is
        // drawn at -5.5.
        db.InsertMarker(static_cast<float>(m_side->getSide() == 2 ? -offset : offset), static_cast<float>(vertical),
                        0.0f);
        db.CloseSegment();
    }
    db.CloseSegment();
    // A tenth of the height is added above and below: -1 to 1 is shown as -1.2 to 1.2.
    const double margin = std::fabs(high - low) * 0.1;
    m_preview.SetViewExtents(left, right, low - margin, high + margin, 0.05, 0);
    m_preview.Refresh();
}

void CTemplateTool::Close()
{
    m_backup.reset();
    HideModeless();
    // The callback and result are moved to locals and the callback runs last, when the fields are
    // cleared. It may then call Open again without this method wiping what Open has set.
    Done done = std::move(m_done);
    m_done = nullptr;
    const int result = m_result;
    if (NDCModel* model = NDCModel::Get()) {
        model->ClearConstructionLines(99);
        // The section drawn at the station on the map goes with the editor.
        CKestrovaApp* app = roads::app_object();
        NDCView* view = app ? app->GetNDCView() : nullptr;
        nvgraphics::GraphicsDatabase* db = model->GetDatabase();
        if (view && db && view->GetSceneKey() && db->OpenSegmentByKey(view->GetSceneKey())) {
            db->OpenSegment("workarea");
            // Three segments are open by now, the scene, workarea and xsect, the last one opened
            // inside this call. The three closes below match them.
            db->FlushContents(db->OpenSegment("xsect"), "everything");
            db->CloseSegment();
            db->CloseSegment();
            db->CloseSegment();
        }
    }
    // Needs m_alignment, so it comes before the pointers are cleared.
    if (AlignmentKV* alignment = m_alignment)
        alignment->DrawStationLabels(1);
    m_surface = nullptr;
    m_side = m_leftZones = m_rightZones = nullptr;
    m_currentZone = nullptr;
    m_alignment = nullptr;
    if (done)
        done(result);
}

void CTemplateTool::OnOK()
{
    if (m_surface)
        m_surface->ClearZones();
    // The edits went into the zones as they were made, so accepting just reports 1 to the
    // callback.
    m_result = 1;
    Close();
}

void CTemplateTool::OnCancel()
{
    m_result = 0;
    if (m_surface) {
        m_surface->ClearZones();
        if (m_backup) {
            // The surface object stays the same and its contents are put back, so pointers to the
            // surface itself still hold. This must come before Close, which releases the backup.
            m_surface->CopyFrom(*m_backup);
            CopyMaterials(*m_backup, *m_surface);
        }
    }
    Close();
}

void CTemplateTool::Layout()
{
    // Leaves m_bLayoutDirty set, so the next paint tries again.
    if (!m_grid.m_hWnd)
        return;
    CRect r;
    GetClientRect(&r);
    LayoutFrame(r);
    const int h = sy(32);
    const int y = r.bottom - sy(1);
    const int slot = (r.Width() - sx(2)) / 4;
    int x = r.left + sx(1);
    CWnd* bottom[] = {GetOkButton(), &m_btnZones, &m_btnPreview, GetCancelButton()};
    for (int i = 0; i < 4; ++i) {
        // The last button takes what the division by four leaves over. At a width of 325 and a
        // scale of 1, three buttons are 79 wide and the last is 83.
        const int w = i == 3 ? r.right - sx(1) - x : slot - sx(1);
        if (bottom[i] && bottom[i]->m_hWnd)
            bottom[i]->MoveWindow(x, y, w, h, TRUE);
        x += slot;
    }
    // The side buttons, the station check box, the slider and the station
    // box keep the template's rows; the grid and the preview share the rest.
    int top = r.top;
    CRect box;
    if (m_stationBox.m_hWnd) {
        m_stationBox.GetWindowRect(&box);
        ScreenToClient(&box);
        // The box keeps its left edge and stretches to the right border. That edge stays in box,
        // where the loop below needs it to end the slider.
        m_stationBox.MoveWindow(box.left, box.top, r.right - sx(5) - box.left, box.Height(), TRUE);
    }
    for (int id : {IDC_TT_LEFT, IDC_TT_RIGHT, IDC_TT_AT_STATION, IDC_TT_SLIDER, IDC_TT_STATION}) {
        CWnd* w = GetDlgItem(id);
        if (!w || !w->m_hWnd)
            continue;
        CRect c;
        w->GetWindowRect(&c);
        ScreenToClient(&c);
        // The slider runs up to the station box.
        if (id == IDC_TT_SLIDER && m_stationBox.m_hWnd)
            w->MoveWindow(c.left, c.top, std::max(1, static_cast<int>(box.left) - sx(2) - c.left), c.Height(), TRUE);
        // After the loop this is the lowest edge of the five controls, and the grid starts just
        // below it.
        top = std::max(top, static_cast<int>(c.bottom));
    }
    const bool preview = m_btnPreview.m_hWnd && m_btnPreview.GetCheck();
    // One and a half button heights, 48 for a button of 32; a hidden preview leaves that space to
    // the grid.
    const int previewH = preview ? h * 3 / 2 : 0;
    const int gridTop = top + sy(2);
    m_grid.MoveWindow(r.left + sx(1), gridTop, r.Width() - sx(2), r.bottom - gridTop - previewH - sy(2), TRUE);
    if (m_preview.m_hWnd) {
        m_preview.ShowWindow(preview ? SW_SHOW : SW_HIDE);
        if (preview)
            m_preview.MoveWindow(r.left + sx(1), r.bottom - previewH - sy(1), r.Width() - sx(2), previewH, TRUE);
    }
    CRect g;
    m_grid.GetClientRect(&g);
    const int w = g.Width();
    // Percentages adding up to 100. The last column takes the remainder instead of its own share:
    // a width of 333 gives 86, 59, 66 and 59, which leaves 63 and no gap from rounding.
    const int parts[kColumns] = {26, 18, 20, 18, 18};
    int used = 0;
    for (int c = 0; c < kColumns - 1; ++c) {
        m_grid.SetColumnWidth(c, w * parts[c] / 100);
        used += w * parts[c] / 100;
    }
    m_grid.SetColumnWidth(kColumns - 1, w - used);
    m_bLayoutDirty = 0;
}

void CTemplateTool::OnPaint()
{
    // Needed even though nothing is drawn with it: CPaintDC marks the window as painted, and
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (m_bLayoutDirty)
        Layout();
}
