/*
 * Computes new points by intersecting two distance circles around two base points, and keeps them
 * in a list shown in a grid. OnAdd creates a record, which a small dialog edits through a borrowed
 * pointer and the list then owns. Distances and side are changed on the selected record,
 * ComputePoint turns them into coordinates, and OnStore passes the result to the point editor and
 * marks the record stored, which locks its distances and side. currentRecord remembers the row to
 * select when Fill rebuilds the grid, while Draw clears and redraws the map preview from the same
 * bases and record.
 */
#include "app/setup/TrilaterationDlg.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/PickBars.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/points/DlgEditPnts.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/tsui/ManualDistanceDlg.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/cogo_intersect.h"
#include "framework/DDX.h"
#include "model/CgPoint.h"
#include "ui/CHiDpi.h"
#include "ui/CLoadStr.h"
#include "ui/CPntNames.h"

namespace {

// Rejects the UNSET_VALUE sentinel as well as NaN and infinity, so a distance that passes can go
// straight into the geometry.
bool IsSet(double v) { return v != UNSET_VALUE && std::isfinite(v); }
// App and Frame give null when the application or main window is absent or of another class, so
// callers test the result before using it.
CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

int Scaled(int pixels)
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleX(pixels) : pixels;
}

// The point must not be null, since it is dereferenced at once; callers check the base first.
// Position and name are copied, but not the description.
Pnt FromCg(const CgPoint* p)
{
    Pnt out(p->getEasting(), p->getNorthing(), p->getElevation());
    out.SetIdTxt(p->getName());
    return out;
}

// An unset distance gives an empty string, which leaves its grid cell blank instead of showing the
// sentinel. Without the survey utility the value is written with three decimals, so 12.5 becomes
// 12.500.
CString FormatLength(double v)
{
    CString out;
    if (!IsSet(v))
        return out;
    CKestrovaApp* app = App();
    if (app && app->GetSurveyUtility())
        return app->GetSurveyUtility()->FormatDistance(out, v, {});
    out.Format(L"%.3f", v);
    return out;
}

// Subclasses the control just once: a button that already has a window skips that step and is
// merely initialised and captioned again. If the template has no such control, nothing happens.
void SetupTextButton(CWnd* parent, CBtn& button, int id, UINT caption)
{
    if (!button.m_hWnd && !button.SubclassDlgItem(id, parent))
        return;
    button.Initialize(parent, id, 0, CString(), 0, 0, 1);
    button.SetWindowText(CLoadStr(caption));
}

} // namespace

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTrilaterationAddDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CTrilaterationAddDlg, CXGDialog)
ON_EN_KILLFOCUS(CTrilaterationAddDlg::IDC_ID, OnIdChanged)
ON_BN_CLICKED(CTrilaterationAddDlg::IDC_DESCRIPTION, OnPickDescription)
ON_BN_CLICKED(CTrilaterationAddDlg::IDC_LEFT, OnLeft)
ON_BN_CLICKED(CTrilaterationAddDlg::IDC_RIGHT, OnRight)
END_MESSAGE_MAP()

CTrilaterationAddDlg::CTrilaterationAddDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}
CTrilaterationAddDlg::~CTrilaterationAddDlg() = default;

void CTrilaterationAddDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ID, idText);
}

BOOL CTrilaterationAddDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(28750)));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    SetupTextButton(this, descriptionButton, IDC_DESCRIPTION, 28751);
    if (idEntry.m_hWnd || idEntry.SubclassDlgItem(IDC_ID, this))
        idEntry.Init(256, this);
    // Has to come after the button setup, which puts the default caption on the description
    // button; Fill then replaces it with the record's own description.
    Fill();
    return TRUE;
}

// The name is taken into idText even before the window exists; the controls are touched only once
// there is one.
void CTrilaterationAddDlg::Fill()
{
    if (!record)
        return;
    idText = record->pnt.GetIdTxt();
    if (!m_hWnd)
        return;
    const CString desc = record->pnt.GetDesc();
    descriptionButton.SetWindowText(desc.IsEmpty() ? CString(CLoadStr(28752)) : desc);
    // The two boxes are set as opposites from one test, so a side value other than 1 shows as
    // left.
    CheckDlgButton(IDC_RIGHT, record->side == 1 ? 1 : 0);
    CheckDlgButton(IDC_LEFT, record->side == 1 ? 0 : 1);
    UpdateData(FALSE);
}

void CTrilaterationAddDlg::OnIdChanged()
{
    UpdateData(TRUE);
    if (record)
        record->pnt.SetIdTxt(idText);
}

void CTrilaterationAddDlg::OnPickDescription()
{
    CKestrovaApp* app = App();
    if (!record || !app)
        return;
    CString code = record->pnt.GetDesc();
    // The code is handed over filled with the present description and read back only on success,
    // so a cancelled pick leaves the record as it was.
    if (app->PickAutomapCode(code))
        record->pnt.SetDesc(code);
    Fill();
}

void CTrilaterationAddDlg::OnLeft()
{
    if (record)
        record->side = 0;
}

void CTrilaterationAddDlg::OnRight()
{
    if (record)
        record->side = 1;
}

// ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTrilaterationDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CTrilaterationDlg, CXGDialog)
ON_WM_PAINT()
ON_EN_KILLFOCUS(CTrilaterationDlg::IDC_FIRST_BASE, OnFirstBaseChanged)
ON_EN_KILLFOCUS(CTrilaterationDlg::IDC_SECOND_BASE, OnSecondBaseChanged)
ON_BN_CLICKED(CTrilaterationDlg::IDC_ADD, OnAdd)
ON_BN_CLICKED(CTrilaterationDlg::IDC_STORE, OnStore)
ON_BN_CLICKED(CTrilaterationDlg::IDC_SIDE, OnSwitchSide)
ON_BN_CLICKED(CTrilaterationDlg::IDC_SHOW_MAP, OnShowMap)
ON_BN_CLICKED(IDC_XG_EXTRA, OnSecondDistance)
END_MESSAGE_MAP()

CTrilaterationDlg::CTrilaterationDlg(CWnd* pParent)
    : CXGDialog(KVGetApp() && KVGetApp()->GetLayoutMode() ? IDD_ALTERNATE : IDD, pParent),
      m_templateId(KVGetApp() && KVGetApp()->GetLayoutMode() ? IDD_ALTERNATE : IDD)
{
}

CTrilaterationDlg::~CTrilaterationDlg() = default;

void CTrilaterationDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FIRST_BASE, firstBaseText);
    DDX_Text(pDX, IDC_SECOND_BASE, secondBaseText);
}

BOOL CTrilaterationDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(28753)));
    SetButtonLayout(3);
    SetOkButton(CString(CLoadStr(28754)));
    SetExtraButton(CString(CLoadStr(28755)));
    SetCancelButton(GetHeaderCaption());
    SetHelpFile(L"Trilateration.htm");
    SetGrid(&grid);
    CXGDialog::OnInitDialog();
    // The base class call may or may not have attached the grid given to SetGrid, so it is
    // subclassed here only if it still has no window.
    if (!grid.m_hWnd)
        grid.SubclassDlgItem(IDC_GRID, this);
    for (CEditEx* e : {&firstBaseEntry, &secondBaseEntry}) {
        const int id = e == &firstBaseEntry ? IDC_FIRST_BASE : IDC_SECOND_BASE;
        if (e->m_hWnd || e->SubclassDlgItem(id, this))
            e->Init(312, this);
    }
    SetupTextButton(this, addButton, IDC_ADD, 28771);
    SetupTextButton(this, storeButton, IDC_STORE, 28772);
    SetupTextButton(this, showMapButton, IDC_SHOW_MAP, 28773);
    SetupTextButton(this, sideButton, IDC_SIDE, 28774);
    return TRUE;
}

void CTrilaterationDlg::OnPaint()
{
    // The grid is placed again on each paint, so it follows the current client area. For example,
    // unscaled and with a client height of 320, the standard template puts its top at 79 and makes
    // it 320 - 79 - 2 = 239 high.
    if (m_hWnd && grid.m_hWnd) {
        CRect rect;
        GetClientRect(&rect);
        LayoutFrame(rect);
        const int top = m_templateId == IDD_ALTERNATE ? 70 : 79;
        grid.MoveWindow(rect.left + 1, rect.top + Scaled(top), rect.Width() - 2,
                        rect.Height() - Scaled(top) - Scaled(2));
    }
    CXGDialog::OnPaint();
}

// Answering no keeps the list and the bases, but the grid is still set up and filled again. With
// an empty list no question is asked and the base points stay as they are.
void CTrilaterationDlg::Reset()
{
    if (!records.empty()) {
        CPrompt prompt(GetAppTitle());
        if (prompt.AskYesNo(CString(CLoadStr(28756)), 1) == 1) {
            // Everything that refers to the old list is emptied along with it. defaultSide is left
            // alone, so the next new point still starts on the side last accepted.
            firstBase = secondBase = nullptr;
            currentRecord = nullptr;
            distanceIndex = -1;
            firstBaseText.Empty();
            secondBaseText.Empty();
            if (m_hWnd)
                UpdateData(FALSE);
            DeleteRecords();
        }
    }
    if (grid.m_hWnd) {
        grid.SetRowCount(1);
        grid.SetColumnCount(5);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(0);
        grid.SetListMode(TRUE);
        grid.SetEditable(FALSE);
        // The five column captions must have consecutive string numbers, 28757 to 28761.
        for (int c = 0; c < 5; ++c)
            grid.SetItemText(0, c, CLoadStr(28757 + c));
        grid.SetColumnWidth(0, Scaled(70));
        grid.SetColumnWidth(3, Scaled(50));
        grid.SetColumnWidth(4, Scaled(50));
    }
    Fill();
}

// Row 0 holds the captions, so record i sits in row i + 1; SelectedRecord relies on the same
// offset to get back to the record.
void CTrilaterationDlg::Fill()
{
    if (!grid.m_hWnd)
        return;
    grid.SetRowCount(GetRecordCount() + 1);
    int selected = -1;
    for (int i = 0; i < GetRecordCount(); ++i) {
        const structObsRec* r = GetRecord(i);
        const int row = i + 1;
        grid.SetItemText(row, 0, r->pnt.GetIdTxt());
        grid.SetItemText(row, 1, FormatLength(r->distance1));
        grid.SetItemText(row, 2, FormatLength(r->distance2));
        grid.SetItemText(row, 3, CLoadStr(r->side == 1 ? 28767 : 28768));
        grid.SetItemText(row, 4, CLoadStr(r->stored ? 28770 : 28769));
        // The selection is found again by comparing pointers, not names, so two records with the
        // same name cannot be confused.
        if (r == currentRecord)
            selected = row;
    }
    if (selected > 0)
        grid.SetSelectedRange(selected, 0, selected, 4, TRUE);
    grid.Invalidate();
}

// The dialog keeps bare pointers to the points, so they must outlive their use here. Null is
// accepted and empties the matching entry.
void CTrilaterationDlg::SetBasePoints(const CgPoint* first, const CgPoint* second)
{
    firstBase = first;
    secondBase = second;
    firstBaseText = first ? first->getName() : CString();
    secondBaseText = second ? second->getName() : CString();
    if (m_hWnd)
        UpdateData(FALSE);
}

// The returned pointer stays valid when the list grows, because the vector moves the owning
// pointers and not the records. It ends with DeleteRecords.
structObsRec* CTrilaterationDlg::AppendRecord(std::unique_ptr<structObsRec> record)
{
    records.push_back(std::move(record));
    currentRecord = records.back().get();
    return currentRecord;
}

// Intersects the circles around the two bases and writes to the record only on success, so a
// failed attempt keeps its earlier coordinates. With bases at E 0 N 0 and E 10 N 0 and distances 6
// and 8, the circles meet at E 3.6 with N 4.8 or N -4.8; right of the line from first to second is
// the southern one.
int CTrilaterationDlg::ComputePoint(structObsRec* record)
{
    if (!record || !firstBase || !secondBase || firstBase == secondBase || !IsSet(record->distance1) ||
        !IsSet(record->distance2))
        return 0;
    const Pnt a = FromCg(firstBase), b = FromCg(secondBase);
    // Two names for one place give no base line.
    if (std::hypot(a.easting - b.easting, a.northing - b.northing) < 1e-9)
        return 0;
    Pnt right, left;
    // A result below 1 counts as no intersection, as with distances 3 and 4 on a base line of 10,
    // where the circles do not reach each other.
    if (intersect(&a, &b, 3, &right, &left, record->distance1, record->distance2) < 1)
        return 0;
    const Pnt& chosen = record->side == 1 ? right : left;
    record->pnt.easting = chosen.easting;
    record->pnt.northing = chosen.northing;
    // Horizontal distances say nothing about height, so the new point takes the elevation of the
    // first base.
    record->pnt.elevation = a.elevation;
    return 1;
}

// Names are compared with this list, not with the points of the job. If the last record is 7,
// another is 8 and incrementing counts up by one, 8 is passed over and 9 is returned. With n
// records, n + 1 different names must include a free one, which is why the loop may run once more
// than the list is long.
CString CTrilaterationDlg::NextRecordId() const
{
    if (records.empty()) {
        CKestrovaApp* app = App();
        CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
        return setup ? setup->GetNextPointId() : CString();
    }
    CString name = records.back()->pnt.GetIdTxt();
    CPntNames names;
    // Bounded: every pass takes a new name and the list is finite.
    for (size_t guard = 0; guard <= records.size(); ++guard) {
        names.IncrementName(name);
        bool used = false;
        for (const auto& r : records)
            used = used || r->pnt.GetIdTxt() == name;
        if (!used)
            break;
    }
    return name;
}

// currentRecord points into the list, so it has to be emptied with it or it would dangle.
void CTrilaterationDlg::DeleteRecords()
{
    records.clear();
    currentRecord = nullptr;
}

// The grid's selection decides, and it may differ from currentRecord, which serves only while
// there is no grid window. A selection starting in the caption row, or none at all, gives null.
structObsRec* CTrilaterationDlg::SelectedRecord() const
{
    if (!grid.m_hWnd)
        return currentRecord;
    const CCellRange range = grid.GetSelectedCellRange();
    if (!range.IsValid() || range.GetMinRow() < 1)
        return nullptr;
    return GetRecord(range.GetMinRow() - 1);
}

void CTrilaterationDlg::BaseChanged(int which)
{
    if (CMainFrame* frame = Frame())
        frame->SetMapColors(1);
    UpdateData(TRUE);
    // Both are references to the members of the chosen base, so the assignments below change the
    // dialog's own state and not a copy.
    CString& text = which == 0 ? firstBaseText : secondBaseText;
    const CgPoint*& base = which == 0 ? firstBase : secondBase;
    // A base already resolved under this name stays (it may be a point the
    // caller handed over rather than one typed).
    if (!(base && base->getName() == text))
        base = pickbars::FindJobPoint(text, 0);
    // The base is null from here on, so ComputePoint returns 0 until a valid name is entered. An
    // entry left empty clears the base without a message.
    if (!base) {
        if (!text.IsEmpty()) {
            CPrompt prompt(GetAppTitle());
            prompt.ShowMessage(CString(CLoadStr(28762)));
        }
        text.Empty();
        UpdateData(FALSE);
        (which == 0 ? firstBaseEntry : secondBaseEntry).Init(312, this);
    }
    Draw(0);
}

void CTrilaterationDlg::OnFirstBaseChanged() { BaseChanged(0); }
void CTrilaterationDlg::OnSecondBaseChanged() { BaseChanged(1); }

// The record belongs to this method until the dialog is accepted; on cancel it is destroyed and
// neither the list nor the defaults change.
void CTrilaterationDlg::OnAdd()
{
    auto record = std::make_unique<structObsRec>();
    record->pnt.SetIdTxt(NextRecordId());
    CKestrovaApp* app = App();
    CString desc;
    if (app && app->GetCurrentDescription(desc))
        record->pnt.SetDesc(desc);
    record->side = defaultSide;
    CTrilaterationAddDlg dlg(this);
    dlg.record = record.get();
    if (dlg.DoModal() == IDOK) {
        // The side and description are read before the record is moved into the list, because the
        // local pointer is null afterwards.
        defaultSide = record->side;
        if (app)
            app->SetCurrentDescription(record->pnt.GetDesc());
        AppendRecord(std::move(record));
    }
    Fill();
    // Because of the caption row, the record count is also the row number of the last record.
    if (grid.m_hWnd && GetRecordCount() > 0)
        grid.EnsureVisible(GetRecordCount(), 0);
}

// Index 0 is the first distance and 1 the second. The record is made current before the entry
// dialog opens, so that Fill selects its row again. Nothing changes without a selection or when
// the record is already stored.
void CTrilaterationDlg::EnterDistance(int index)
{
    structObsRec* record = SelectedRecord();
    if (!record || record->stored)
        return;
    distanceIndex = index;
    currentRecord = record;
    CManualDistanceDlg dlg(this);
    dlg.SetTitleText(CString(CLoadStr(index == 0 ? 28764 : 28765)));
    dlg.SetOfferSlopeDistance(0);
    dlg.SetDistanceKind(0);
    if (dlg.DoModal() == IDOK) {
        (distanceIndex == 0 ? currentRecord->distance1 : currentRecord->distance2) = dlg.GetDistance();
        Fill();
        Draw(0);
    }
}

// The base class is not called, so OK asks for a distance and leaves the dialog open.
void CTrilaterationDlg::OnOK() { EnterDistance(0); }
void CTrilaterationDlg::OnSecondDistance() { EnterDistance(1); }

void CTrilaterationDlg::OnSwitchSide()
{
    structObsRec* record = SelectedRecord();
    if (!record || record->stored)
        return;
    record->side = record->side ? 0 : 1;
    currentRecord = record;
    Fill();
    Draw(0);
}

void CTrilaterationDlg::OnStore()
{
    structObsRec* record = SelectedRecord();
    // The point is computed afresh here, so what gets stored matches the present bases, distances
    // and side even if the map was never drawn. It also ensures that both bases exist before the
    // note below reads their names.
    if (!record || record->stored || !ComputePoint(record))
        return;
    CKestrovaApp* app = App();
    {
        // The distances it was computed from go in front of its record.
        const CSvPnts::LogAs log([this, app, record](const Pnt& stored) {
            // Without a raw file neither the note nor the point record is written from here.
            if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr) {
                CString note;
                note.Format(CLoadStr(15109).GetString(), firstBase->getName().GetString(), record->distance1,
                            secondBase->getName().GetString(), record->distance2,
                            CLoadStr(record->side == 1 ? 15107 : 15108).GetString());
                raw->WriteNote(note);
                raw->WriteStorePoint(stored);
            }
        });
        CDlgEditPnts dlg(this);
        // Any result but 1 leaves the record unstored, so its distances and side can still be
        // changed and storing tried again.
        if (dlg.EditPoint(&record->pnt, 49, nullptr, nullptr, GetAppTitle()) != 1)
            return;
    }
    record->stored = 1;
    currentRecord = record;
    Fill();
}

void CTrilaterationDlg::OnShowMap()
{
    if (CMainFrame* frame = Frame())
        frame->SetMapColors(0);
    // The preview is drawn before this dialog hides, and the map bar is given the dialog it
    // belongs to.
    Draw(0);
    HideModeless();
    if (CMainFrame* frame = Frame())
        frame->ShowMapViewBar(1, this);
}

// Flag 0 draws the preview; another value just removes it, as OnClose does with 1. Old lines and
// markers are cleared first in both cases, so repeated calls do not pile up.
void CTrilaterationDlg::Draw(int flag)
{
    NDCModel* model = NDCModel::Get();
    if (model) {
        model->ClearConstructionLines(0);
        model->ClearConstructionLines(1);
        for (int c = 0; c < 3; ++c)
            model->ClearMarkers(c);
    }
    if (model && flag == 0) {
        if (firstBase)
            model->InsertImageMarker(FromCg(firstBase), 2742, 0, 0, CString(), 1);
        if (secondBase)
            model->InsertImageMarker(FromCg(secondBase), 2743, 1, 0, CString(), 1);
        if (firstBase && secondBase && firstBase != secondBase)
            model->InsertConstructionLine(FromCg(firstBase), FromCg(secondBase), 1, 1, 0);
        if (structObsRec* r = SelectedRecord()) {
            // Each circle as two half arcs between its west and east points.
            const CgPoint* centres[] = {firstBase, secondBase};
            const double radii[] = {r->distance1, r->distance2};
            // Each circle depends on its own base and distance alone, so one already shows while
            // the other is still missing. A centre at E 100 with distance 25 gives west and east
            // points at E 75 and E 125.
            for (int i = 0; i < 2; ++i) {
                if (!centres[i] || !IsSet(radii[i]) || radii[i] <= 0.0)
                    continue;
                const Pnt c = FromCg(centres[i]);
                Pnt w = c, e = c;
                w.easting -= radii[i];
                e.easting += radii[i];
                model->InsertConstructionArc(w, c, e, 0, 5, 1, 1);
                model->InsertConstructionArc(e, c, w, 0, 5, 1, 1);
            }
            // ComputePoint also writes the coordinates into the record, and the marker then uses
            // them. When the circles do not meet, they are still drawn but no marker appears.
            if (ComputePoint(r))
                model->InsertImageMarker(r->pnt, 521, 2, 0, CString(), 1);
        }
    }
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
}

void CTrilaterationDlg::OnCancel() { OnClose(); }

// Asks for confirmation when at least one record is not stored; an empty list counts as all
// stored. The records are not deleted here, so the next Reset finds them and asks whether to start
// a new list.
void CTrilaterationDlg::OnClose()
{
    bool allStored = true;
    for (const auto& r : records)
        allStored = allStored && r->stored;
    if (!allStored) {
        CPrompt prompt(GetAppTitle());
        if (prompt.AskYesNo(CString(CLoadStr(28766)), 0) != 1)
            return;
    }
    if (CMainFrame* frame = Frame()) {
        if (CT2DialogBar* bar = frame->GetT2DialogBar())
            bar->RestoreMeasurementMode();
        frame->SetMapColors(1);
    }
    Draw(1);
    // EndDialog is meant for a modal run; a modeless dialog is only hidden, which keeps its window
    // and list for the next time.
    if (m_hWnd && IsModal())
        EndDialog(IDCANCEL);
    else if (m_hWnd)
        HideModeless();
}
