#include "app/rawdata/RawToolbar.h"

#include <algorithm>
#include <functional>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/setup/Orientate.h"
#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "framework/CWinApp.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TITLE = 24087;
constexpr UINT IDS_ACCEPT = 24088;
constexpr UINT IDS_ACCEPT_TIP = 24089;
constexpr UINT IDS_CANCEL_EDIT = 24090;
constexpr UINT IDS_CANCEL_EDIT_TIP = 24091;
constexpr UINT IDS_EDIT_LINE = 24092;
constexpr UINT IDS_EDIT_LINE_TIP = 24093;
constexpr UINT IDS_HEIGHTS = 24094;
constexpr UINT IDS_HEIGHTS_TIP = 24095;
constexpr UINT IDS_INSERT_NOTE = 24096;
constexpr UINT IDS_APPEND_NOTE = 24097;
constexpr UINT IDS_INSERT_NOTE_TIP = 24100;
constexpr UINT IDS_APPEND_NOTE_TIP = 24101;
constexpr UINT IDS_OK_MAP = 24102;
constexpr UINT IDS_OK_LIST = 24103;
constexpr UINT IDS_REPROCESS = 24104;
constexpr UINT IDS_REPROCESS_TIP = 24105;
constexpr UINT IDS_CLOSE = 24106;
constexpr UINT IDS_NOT_VALID = 24107;
constexpr UINT IDS_CONFIRM = 24108;
constexpr UINT IDS_NOT_READ_BACK = 24109;
constexpr UINT IDS_EDITED_LABEL = 24110;
constexpr UINT IDS_HEIGHTS_LABEL = 24111;
constexpr UINT IDS_NOT_SAVED = 24115;
// The main frame's command that returns to the menu.
constexpr UINT ID_RETURN_TO_MENU = 2589;
// What the preview draws on the map: its markers' class, its construction
// lines' group, their colour and line types, and the target bitmaps.
constexpr int kPreviewMarkerClass = 6;
constexpr int kPreviewLineGroup = 98;
constexpr int kPreviewLineColour = 5;
constexpr int kBacksightRay = 3;
constexpr int kForesightRay = 1;
constexpr int kPreviewBitmap = 1448;
constexpr int kPreviewLegacyBitmap = 3178;
constexpr int kColumnWidth = 1024;  // design pixels
constexpr int kButtonHeight = 32;   // design pixels
constexpr COLORREF kOddRow = RGB(245, 245, 255);
constexpr COLORREF kEvenRow = RGB(255, 255, 255);

// The records the log reader acts on; editing another one changes nothing
// when the project is re-processed.
const wchar_t* const kReadBack[] = {L"MO", L"SP", L"OC", L"GS", L"AP", L"BK", L"LS", L"HA",
                                     L"VA", L"CT", L"RP", L"SS", L"TR", L"EP", L"CS"};

CString Load(UINT id) { return CString(CLoadStr(id)); }

CString WithoutLineEnds(CString text)
{
    text.Remove(L'\r');
    text.Remove(L'\n');
    return text;
}

int Scaled(int pixels)
{
    CKVBaseApp* app = KVGetApp();
    return app && app->GetHiDpi() ? app->GetHiDpi()->ScaleY(pixels) : pixels;
}

CTDSRaw* RawLog()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetRawFile() : nullptr;
}

bool HasPlan(const Pnt& p)
{
    return p.easting != UNSET_VALUE && p.northing != UNSET_VALUE;
}

CSetupManager* SetupManager()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSetupManager() : nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CRawToolbar, CXGDialog)

BEGIN_MESSAGE_MAP(CRawToolbar, CXGDialog)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_RAWEDITOR_ACCEPT, OnAccept)
ON_BN_CLICKED(IDC_RAWEDITOR_CANCEL_EDIT, OnCancelEdit)
ON_BN_CLICKED(IDC_XG_EXTRA, OnReprocess)
ON_NOTIFY(NM_CLICK, IDC_RAWEDITOR_LIST, OnListClick)
ON_BN_CLICKED(IDC_RAWEDITOR_EDIT_LINE, OnEditLine)
ON_BN_CLICKED(IDC_RAWEDITOR_HEIGHTS, OnInsertHeights)
ON_EN_UPDATE(IDC_RAWEDITOR_LINE, OnLineUpdate)
ON_WM_LBUTTONDBLCLK()
ON_BN_CLICKED(IDC_RAWEDITOR_APPEND_NOTE, OnAppendNote)
ON_BN_CLICKED(IDC_RAWEDITOR_INSERT_NOTE, OnInsertNote)
END_MESSAGE_MAP()

CRawToolbar::CRawToolbar() : CXGDialog(IDD_RAWEDITOR, nullptr) {}

CRawToolbar::~CRawToolbar() = default;

void CRawToolbar::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_RAWEDITOR_LINE, m_strLine);
}

BOOL CRawToolbar::OnInitDialog()
{
    SetTitle(Load(IDS_TITLE));
    SetHelpFile(L"raw_file_editor.htm");
    SetButtonLayout(3);
    SetOkButton(Load(IDS_OK_LIST));
    SetExtraButton(Load(IDS_REPROCESS));
    SetExtraTooltip(Load(IDS_REPROCESS_TIP));
    SetCancelButton(Load(IDS_CLOSE));
    CXGDialog::OnInitDialog();
    m_edit.SubclassDlgItem(IDC_RAWEDITOR_LINE, this);
    m_edit.SetReadOnly(1);
    m_grid.SubclassDlgItem(IDC_RAWEDITOR_LIST, this);
    m_preview.SubclassDlgItem(IDC_RAWEDITOR_PREVIEW, this);

    CRect client;
    GetClientRect(&client);
    const bool landscape = client.Width() > client.Height();
    const struct {
        CBtn* button;
        int id;
        UINT caption;
        UINT tip;
    } buttons[] = {
        {&m_accept, IDC_RAWEDITOR_ACCEPT, IDS_ACCEPT, IDS_ACCEPT_TIP},
        {&m_cancelEdit, IDC_RAWEDITOR_CANCEL_EDIT, IDS_CANCEL_EDIT, IDS_CANCEL_EDIT_TIP},
        {&m_editLine, IDC_RAWEDITOR_EDIT_LINE, IDS_EDIT_LINE, IDS_EDIT_LINE_TIP},
        {&m_heights, IDC_RAWEDITOR_HEIGHTS, IDS_HEIGHTS, IDS_HEIGHTS_TIP},
        {&m_insertNote, IDC_RAWEDITOR_INSERT_NOTE, IDS_INSERT_NOTE, landscape ? IDS_INSERT_NOTE : IDS_INSERT_NOTE_TIP},
        {&m_appendNote, IDC_RAWEDITOR_APPEND_NOTE, IDS_APPEND_NOTE, landscape ? IDS_APPEND_NOTE : IDS_APPEND_NOTE_TIP},
    };
    for (const auto& b : buttons) {
        if (b.button->SubclassDlgItem(b.id, this)) {
            b.button->Initialize(this, b.id, 0, Load(b.tip), 0, kButtonHeight, 1);
            b.button->SetWindowText(Load(b.caption));
        }
    }
    m_initialised = 1;
    m_relayout = 1;
    UpdateButtonState();
    return TRUE;
}

CString CRawToolbar::GetLine(int index) const
{
    return index >= 0 && index < GetLineCount() ? m_lines[static_cast<size_t>(index)] : CString();
}

void CRawToolbar::AddLine(const CString& line)
{
    CString text = line;
    while (!text.IsEmpty() && (text[text.GetLength() - 1] == L'\n' || text[text.GetLength() - 1] == L'\r'))
        text.Truncate(text.GetLength() - 1);
    m_lines.push_back(text);
}

BOOL CRawToolbar::CellText(GV_DISPINFO* info, LPARAM self)
{
    const auto* editor = reinterpret_cast<const CRawToolbar*>(self);
    if (!info || !editor)
        return FALSE;
    info->item.strText = editor->GetLine(info->item.row);
    info->item.crBkClr = info->item.row % 2 == 1 ? kOddRow : kEvenRow;
    return TRUE;
}

void CRawToolbar::SetRowCount()
{
    if (m_grid.GetSafeHwnd())
        m_grid.SetRowCount(GetLineCount());
}

void CRawToolbar::LoadLines()
{
    m_lines.clear();
    if (m_grid.GetSafeHwnd()) {
        m_grid.SetVirtualMode(TRUE);
        m_grid.SetCallbackFunc(&CRawToolbar::CellText, reinterpret_cast<LPARAM>(this));
        m_grid.SetColumnCount(1);
        m_grid.SetFixedRowCount(0);
        m_grid.SetFixedColumnCount(0);
        m_grid.SetListMode(TRUE);
        m_grid.SetSingleRowSelection(TRUE);
        CKVBaseApp* app = KVGetApp();
        const int width = app && app->GetHiDpi() ? app->GetHiDpi()->ScaleX(kColumnWidth) : kColumnWidth;
        m_grid.SetColumnWidth(0, width);
    }
    if (CSetupManager* setup = SetupManager())
        m_savedNextPoint = setup->GetNextPointId();
    if (CTDSRaw* raw = RawLog()) {
        raw->SetRawEditor(this);
        raw->ProcessFile(CTDSRaw::kEditor, CString(), 1);
        raw->SetRawEditor(nullptr);
    }
    m_loaded = 1;
    if (!m_grid.GetSafeHwnd())
        return;
    SetRowCount();
    const int last = GetLineCount() - 1;
    if (last >= 0) {
        m_grid.SetSelectedRange(last, 0, last, 0, TRUE);
        m_grid.SetFocusCell(last, 0);
        m_grid.EnsureVisible(last, 0);
    }
    m_edit.SetReadOnly(1);
    m_mapShown = 0;
    m_relayout = 1;
    m_firstView = 1;
    UpdateButtonState();
    Invalidate();
    ShowSelectedLine();
}

int CRawToolbar::SelectedRow() const
{
    if (!m_grid.GetSafeHwnd())
        return -1;
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (!range.IsValid() || range.GetMinRow() != range.GetMaxRow())
        return -1;
    return range.GetMinRow() < GetLineCount() ? range.GetMinRow() : -1;
}

void CRawToolbar::ShowSelectedLine()
{
    const int row = SelectedRow();
    // Only a single selected line is shown.
    if (row < 0)
        return;
    m_strLine = GetLine(row).Left(kMaxShown);
    if (m_edit.GetSafeHwnd())
        UpdateData(FALSE);
    ShowLineOnPreview(row);
}

void CRawToolbar::ClearPreview()
{
    if (NDCModel* model = NDCModel::Get()) {
        model->ClearMarkers(kPreviewMarkerClass);
        model->ClearConstructionLines(kPreviewLineGroup);
    }
    if (CSetupManager* setup = SetupManager()) {
        COrientate none;
        setup->DrawOrientation(&none);
    }
}

void CRawToolbar::ShowLineOnPreview(int row)
{
    // The setup a line belongs to is the last backsight record above it.
    CString backsightLine;
    for (int i = row; i >= 0; --i) {
        if (GetLine(i).Left(2) == L"BK") {
            backsightLine = GetLine(i);
            break;
        }
    }
    ClearPreview();
    CTDSRaw* raw = RawLog();
    if (!raw)
        return;
    Pnt backsight, station, point, foresight;
    Shot azimuth;
    int found = raw->GetRecordPoints(GetLine(row), backsightLine, backsight, azimuth, station, point, foresight);
    if (!found && !backsightLine.IsEmpty())
        found = raw->GetRecordPoints(backsightLine, backsightLine, backsight, azimuth, station, point, foresight);
    if (found) {
        if (CSetupManager* setup = SetupManager()) {
            COrientate shown;
            shown.SetStationPointId(station.GetIdTxt());
            shown.SetBacksightPointId(backsight.GetIdTxt());
            setup->DrawOrientation(&shown);
        }
        NDCModel* model = NDCModel::Get();
        auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        const int bitmap = app && app->IsHD_UseLegacyBitmap() ? kPreviewLegacyBitmap : kPreviewBitmap;
        Pnt centre = station;
        const struct {
            const Pnt& target;
            int lineType;
        } rays[] = {{backsight, kBacksightRay}, {foresight, kForesightRay}};
        for (const auto& ray : rays) {
            if (!HasPlan(ray.target))
                continue;
            if (model) {
                model->InsertImageMarker(ray.target, bitmap, kPreviewMarkerClass, 0, CString(), 0);
                if (HasPlan(station))
                    model->InsertConstructionLine(station, ray.target, kPreviewLineColour, ray.lineType,
                                                  kPreviewLineGroup);
            }
            // The foresight point, when it has a place, is what the line
            // observed: it wins the centre.
            centre = ray.target;
        }
        if (HasPlan(centre)) {
            if (model)
                model->ShiftPntToModel(centre);
            m_preview.CenterOn(centre.easting, centre.northing);
        }
    }
    m_preview.Refresh();
}

void CRawToolbar::OnListClick(NMHDR*, LRESULT* result)
{
    if (m_mode == kNotEditing)
        ShowSelectedLine();
    if (result)
        *result = 0;
}

BOOL CRawToolbar::PreTranslateMessage(MSG* pMsg)
{
    // Moving through the list with the keys shows each line reached.
    if (pMsg && pMsg->message == WM_KEYUP && m_mode == kNotEditing &&
        (pMsg->wParam == VK_UP || pMsg->wParam == VK_DOWN || pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_NEXT)) {
        const BOOL handled = CXGDialog::PreTranslateMessage(pMsg);
        ShowSelectedLine();
        return handled;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CRawToolbar::UpdateButtonState()
{
    if (!m_initialised)
        return;
    const bool editing = m_mode != kNotEditing;
    SetOkButton(Load(m_mapShown ? IDS_OK_MAP : IDS_OK_LIST));
    SetExtraButton(Load(IDS_REPROCESS));
    SetExtraTooltip(Load(IDS_REPROCESS_TIP));
    UpdateButtons();
    for (CBtn* b : {&m_accept, &m_cancelEdit}) {
        b->ShowWindow(editing && !m_mapShown ? SW_SHOW : SW_HIDE);
        b->EnableWindow(editing ? TRUE : FALSE);
    }
    for (CBtn* b : {&m_editLine, &m_heights, &m_insertNote, &m_appendNote}) {
        b->ShowWindow(!editing && !m_mapShown ? SW_SHOW : SW_HIDE);
        b->EnableWindow(!editing ? TRUE : FALSE);
    }
    m_grid.EnableWindow(editing ? FALSE : TRUE);
    if (CBtn* ok = GetOkButton())
        ok->EnableWindow(editing ? FALSE : TRUE);
    if (CBtn* cancel = GetCancelButton())
        cancel->EnableWindow(editing ? FALSE : TRUE);
    // Re-processing is offered after an edit, and while the log holds
    // stored points the table lacks.
    const CTDSRaw* raw = RawLog();
    const bool missing = raw && raw->GetMissingPointCount() > 0;
    if (CBtn* extra = GetExtraButton())
        extra->EnableWindow(!editing && (m_modified || missing) ? TRUE : FALSE);
}

void CRawToolbar::StartEdit(EditMode mode, const CString& text, const CString& label)
{
    m_mode = mode;
    m_label = label;
    m_strLine = text.Left(kMaxShown);
    UpdateData(FALSE);
    m_edit.SetReadOnly(0);
    UpdateButtonState();
    m_edit.SetFocus();
    m_edit.SetSel(m_strLine.GetLength(), m_strLine.GetLength());
}

void CRawToolbar::EndEdit()
{
    m_mode = kNotEditing;
    m_label.Empty();
    m_edit.SetReadOnly(1);
    m_strLine.Empty();
    UpdateData(FALSE);
    UpdateButtonState();
    ShowSelectedLine();
}

void CRawToolbar::OnEditLine()
{
    const int row = SelectedRow();
    if (row < 0 || m_mode != kNotEditing)
        return;
    m_targetLine = row;
    const CString line = GetLine(row);
    const CString code = line.Left(2);
    bool readBack = false;
    for (const wchar_t* c : kReadBack)
        readBack = readBack || code == c;
    if (!readBack) {
        CPrompt prompt(GetTitle());
        prompt.ShowNotice(Load(IDS_NOT_READ_BACK));
    }
    StartEdit(kEditLine, line, Load(IDS_EDITED_LABEL) + line);
}

void CRawToolbar::OnInsertHeights()
{
    const int row = SelectedRow();
    if (row < 0 || m_mode != kNotEditing)
        return;
    m_targetLine = row;
    CString heights = L"LS,HI0.000,HR0.000";
    for (int i = row; i >= 0; --i) {
        if (GetLine(i).Left(2) == L"LS") {
            heights = GetLine(i);
            break;
        }
    }
    StartEdit(kInsertHeights, heights, Load(IDS_HEIGHTS_LABEL));
}

void CRawToolbar::OnInsertNote()
{
    const int row = SelectedRow();
    if (row < 0 || m_mode != kNotEditing)
        return;
    m_targetLine = row;
    StartEdit(kInsertNote, CString(), CString());
}

void CRawToolbar::OnAppendNote()
{
    if (m_mode != kNotEditing)
        return;
    m_targetLine = GetLineCount();
    StartEdit(kAppendNote, CString(), CString());
}

void CRawToolbar::OnLineUpdate()
{
    if (!m_edit.GetSafeHwnd())
        return;
    CString text;
    m_edit.GetWindowText(text);
    if (text.Find(L'\n') < 0 && text.Find(L'\r') < 0)
        return;
    int start = 0, end = 0;
    m_edit.GetSel(start, end);
    const bool atEnd = end >= text.GetLength();
    // The caret stays where it was, less the line ends before it.
    const CString before = WithoutLineEnds(text.Left(start));
    const CString clean = WithoutLineEnds(text);
    m_edit.SetWindowText(clean);
    const int caret = atEnd ? clean.GetLength() : before.GetLength();
    m_edit.SetSel(caret, caret);
}

void CRawToolbar::OnAccept()
{
    if (m_mode == kNotEditing)
        return;
    CString text;
    m_edit.GetWindowText(text);
    text = WithoutLineEnds(text);
    // Comments are always note lines.
    if ((m_mode == kInsertNote || m_mode == kAppendNote) && text.Left(2) != L"--")
        text = L"--" + text;
    CTDSRaw* raw = RawLog();
    if (raw && !raw->InterpretLine(text, nullptr)) {
        CPrompt prompt(GetTitle());
        prompt.ShowNotice(Load(IDS_NOT_VALID));
        m_edit.SetFocus();
        return;
    }
    CString question;
    question.Format(Load(IDS_CONFIRM), m_targetLine + 1, m_targetLine);
    CPrompt ask(GetTitle());
    if (ask.AskYesNo(question, 1) != 1) {
        EndEdit();
        return;
    }
    // The change, and how to take it back should the log not take it: a
    // log of a million lines is not held twice for that.
    const size_t target = static_cast<size_t>(std::min(std::max(m_targetLine, 0), GetLineCount()));
    std::function<void()> undo = [] {};
    switch (m_mode) {
    case kInsertHeights:
    case kInsertNote:
        m_lines.insert(m_lines.begin() + static_cast<long>(target), text);
        undo = [this, target] { m_lines.erase(m_lines.begin() + static_cast<long>(target)); };
        break;
    case kAppendNote:
        m_lines.push_back(text);
        undo = [this] { m_lines.pop_back(); };
        break;
    case kEditLine:
        if (target < m_lines.size()) {
            CString was = m_lines[target];
            m_lines[target] = text;
            undo = [this, target, was] { m_lines[target] = was; };
        }
        break;
    default:
        break;
    }
    // The note stands directly above the edited line or the new record.
    if ((m_mode == kEditLine || m_mode == kInsertHeights) && !m_label.IsEmpty()) {
        m_lines.insert(m_lines.begin() + static_cast<long>(target), m_label);
        undo = [this, target, first = std::move(undo)] {
            m_lines.erase(m_lines.begin() + static_cast<long>(target));
            first();
        };
    }

    // The log is rewritten from the lines; what could not be saved is not
    // shown as saved.
    int saved = 1;
    if (raw) {
        raw->SetRawEditor(this);
        saved = raw->MakeBackup(nullptr);
        raw->SetRawEditor(nullptr);
    }
    if (!saved) {
        undo();
        SetRowCount();
        m_grid.Invalidate();
        CPrompt prompt(GetTitle());
        prompt.ShowNotice(Load(IDS_NOT_SAVED));
        m_edit.SetFocus();
        return;
    }
    SetRowCount();
    if (m_mode == kAppendNote) {
        const int last = GetLineCount() - 1;
        m_grid.SetSelectedRange(last, 0, last, 0, TRUE);
        m_grid.SetFocusCell(last, 0);
        m_grid.EnsureVisible(last, 0);
    }
    m_grid.Invalidate();
    if (m_mode == kEditLine || m_mode == kInsertHeights)
        m_modified = 1;
    EndEdit();
}

void CRawToolbar::OnCancelEdit() { EndEdit(); }

void CRawToolbar::OnReprocess()
{
    if (m_mode != kNotEditing)
        return;
    if (CTDSRaw* raw = RawLog())
        raw->ProcessFile(CTDSRaw::kStoreOverwrite, CString(), 1);
    m_modified = 0;
    UpdateButtonState();
}

void CRawToolbar::OnOK()
{
    if (m_mode != kNotEditing)
        return;
    m_mapShown = m_mapShown ? 0 : 1;
    m_relayout = 1;
    UpdateButtonState();
    Relayout();
    Invalidate();
}

void CRawToolbar::Relayout()
{
    if (!m_initialised)
        return;
    m_relayout = 0;
    CRect area;
    GetClientRect(&area);
    LayoutFrame(area);
    const bool landscape = area.Width() > area.Height();
    CWnd* preview = GetDlgItem(IDC_RAWEDITOR_PREVIEW);
    // The frame hides control 1150 when it places the window: the list is
    // this dialog's own.
    m_grid.ShowWindow(SW_SHOW);
    if (m_mapShown) {
        m_edit.ShowWindow(SW_HIDE);
        CRect list = area;
        CRect map = area;
        if (landscape) {
            list.right = map.left = area.left + area.Width() / 2;
        } else {
            list.bottom = map.top = area.top + area.Height() / 2;
        }
        m_grid.MoveWindow(&list);
        if (preview) {
            preview->MoveWindow(&map);
            preview->ShowWindow(SW_SHOW);
        }
        return;
    }
    if (preview)
        preview->ShowWindow(SW_HIDE);
    const int height = Scaled(kButtonHeight);
    const int quarter = area.Width() / 4;
    CBtn* four[] = {&m_editLine, &m_heights, &m_insertNote, &m_appendNote};
    for (int i = 0; i < 4; ++i) {
        CRect r(area.left + i * quarter, area.top, i == 3 ? area.right : area.left + (i + 1) * quarter,
                area.top + height);
        four[i]->MoveWindow(&r);
    }
    const int half = area.Width() / 2;
    CRect accept(area.left, area.top, area.left + half, area.top + height);
    CRect cancel(area.left + half, area.top, area.right, area.top + height);
    m_accept.MoveWindow(&accept);
    m_cancelEdit.MoveWindow(&cancel);
    CRect edit(area.left, area.top + height, area.right, area.top + 2 * height - 2);
    m_edit.MoveWindow(&edit);
    m_edit.ShowWindow(SW_SHOW);
    CRect list(area.left, edit.bottom, area.right, area.bottom);
    m_grid.MoveWindow(&list);
    if (m_firstView && GetLineCount() > 0) {
        m_firstView = 0;
        m_grid.EnsureVisible(GetLineCount() - 1, 0);
    }
}

void CRawToolbar::OnPaint()
{
    if (m_relayout)
        Relayout();
    CXGDialog::OnPaint();
}

void CRawToolbar::OnLButtonDblClk(UINT, CPoint point)
{
    CWnd* preview = GetDlgItem(IDC_RAWEDITOR_PREVIEW);
    if (!m_mapShown || !preview || !preview->IsWindowVisible())
        return;
    CRect area;
    preview->GetWindowRect(&area);
    ScreenToClient(&area);
    if (!area.PtInRect(point))
        return;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame || IsModal())
        return;
    // The map bar shows the editor again when it closes.
    HideModeless();
    frame->ShowMapViewBar(1, this);
}

void CRawToolbar::OnCancel()
{
    if (m_mode != kNotEditing)
        EndEdit();
    m_lines.clear();
    m_loaded = 0;
    ClearPreview();
    if (m_grid.GetSafeHwnd())
        m_grid.SetRowCount(0);
    // The next point name the editor's check of lines may have moved.
    if (CSetupManager* setup = SetupManager()) {
        if (m_savedNextPoint.IsEmpty())
            setup->ClearNextPointId();
        else
            setup->SetNextPointId(m_savedNextPoint, 0, 1);
    }
    CXGDialog::OnCancel();
    if (!IsModal())
        if (CWnd* frame = AfxGetMainWnd())
            frame->PostMessage(WM_COMMAND, ID_RETURN_TO_MENU, 0);
}
