/*
 * Turns a picked figure, a start station, a station and an offset into a stake-out request for the
 * main frame. The doubles and the figure pointer hold the state: the focus handlers read fields
 * into them, the arrow buttons step them, and UpdateDisplay writes them back as text. OnOK reads
 * the entries still pending, then either finds one point on the figure or takes the whole line,
 * and hands over an alignment built from the figure. That alignment belongs to the dialog and is
 * rebuilt for each stake-out. m_ready keeps control notifications from acting while the dialog is
 * being set up, refreshed or destroyed.
 */
#include "app/staking/StkLineDlg.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mainframe/MainFrame.h"
#include "app/mapview/NDCModel.h"
#include "app/project/AlignmentCollectionsKV.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CoordGeomKV.h"
#include "app/project/LXDocKV.h"
#include "app/roads/RoadHolder.h"
#include "app/staking/StakeBar.h"
#include "app/staking/StkManager.h"
#include "compute/FeatureControl.h"
#include "framework/DDX.h"
#include "ui/CLoadStr.h"
#include "ui/FigureDB.h"
#include "ui/SegmentPnt.h"

namespace {

constexpr UINT IDS_TITLE = 24797, IDS_OK_STATION = 24798, IDS_OK_LINE = 24799;
constexpr UINT IDS_PAGE_STATION = 24800, IDS_PAGE_LINE = 24801, IDS_NO_FIGURE = 24802;
constexpr UINT IDS_LESS = 24803, IDS_MORE = 24804, IDS_PREV = 24805, IDS_NEXT = 24806, IDS_SELECT = 24807;
// Figure descriptions: label "%s:%d", the figure number alone, then by the
// type of the second node.
constexpr UINT IDS_FIG_LABEL = 24808, IDS_FIG_NUMBER = 24809;
constexpr UINT IDS_FIG_ONE_NODE = 24810, IDS_FIG_LINE = 24811, IDS_FIG_ARC2 = 24812, IDS_FIG_ARC3 = 24813;
constexpr UINT IDS_FIG_3PT2 = 24815, IDS_FIG_3PT3 = 24816;
constexpr UINT IDS_FIG_KIND6_A = 24817, IDS_FIG_KIND6_B = 24818, IDS_FIG_KIND6_C = 24819, IDS_FIG_KIND7 = 24820;
constexpr UINT kEntryMode = 260;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
// Null when the application object is missing or of another class; callers test the result and
// carry on with the values they already have.
StkManager* Stk() { return App() ? App()->GetStkManager() : nullptr; }
CString Res(UINT id) { return CString(CLoadStr(id)); }

// station goes to the formatter as its mode, 1 for a station and 0 for a plain distance. Without
// the survey utility the number is written with three decimals and no station form.
CString Dist(double value, int station)
{
    CString out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr) {
        CSurveyUtility::DistanceOptions o;
        o.mode = station;
        su->FormatDistance(out, value, o);
    } else {
        out.Format(L"%.3f", value);
    }
    return out;
}

// Paired by index with m_edits, so the array size, the member array and the loop in OnInitDialog
// have to change together.
const int kEdits[5] = {CStkLineDlg::IDC_SL_START, CStkLineDlg::IDC_SL_STATION, CStkLineDlg::IDC_SL_STATION_STEP,
                       CStkLineDlg::IDC_SL_OFFSET, CStkLineDlg::IDC_SL_OFFSET_STEP};
// UpdateDisplay shows these on the station page and hides them on the line page. A control left
// out of both page lists is never switched and stays as the template has it.
const int kStationPage[] = {CStkLineDlg::IDC_SL_START_LABEL, CStkLineDlg::IDC_SL_START,
                            CStkLineDlg::IDC_SL_STATION_LABEL, CStkLineDlg::IDC_SL_STATION,
                            CStkLineDlg::IDC_SL_STATION_STEP_LABEL, CStkLineDlg::IDC_SL_STATION_STEP,
                            CStkLineDlg::IDC_SL_OFFSET_LABEL, CStkLineDlg::IDC_SL_OFFSET,
                            CStkLineDlg::IDC_SL_OFFSET_STEP_LABEL, CStkLineDlg::IDC_SL_OFFSET_STEP,
                            CStkLineDlg::IDC_SL_PREV_STATION, CStkLineDlg::IDC_SL_NEXT_STATION,
                            CStkLineDlg::IDC_SL_OFFSET_LESS, CStkLineDlg::IDC_SL_OFFSET_MORE};
// PlaceLinePage also moves exactly these controls, so a new line page control listed here is both
// switched and shifted with the others.
const int kLinePage[] = {CStkLineDlg::IDC_SL_SELECT_LINE, CStkLineDlg::IDC_SL_FIGURE,
                         CStkLineDlg::IDC_SL_FIGURE_LABEL, CStkLineDlg::IDC_SL_SELECT_LABEL};

}  // namespace

IMPLEMENT_DYNAMIC(CStkLineDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CStkLineDlg, CXGDialog)
ON_BN_CLICKED(CStkLineDlg::IDC_SL_SELECT_LINE, OnSelectLine)
ON_BN_CLICKED(CStkLineDlg::IDC_SL_PREV_STATION, OnPrevStation)
ON_BN_CLICKED(CStkLineDlg::IDC_SL_NEXT_STATION, OnNextStation)
ON_BN_CLICKED(CStkLineDlg::IDC_SL_OFFSET_LESS, OnOffsetLess)
ON_BN_CLICKED(CStkLineDlg::IDC_SL_OFFSET_MORE, OnOffsetMore)
ON_BN_CLICKED(CStkLineDlg::IDC_SL_PAGE_STATION, OnPageStation)
ON_BN_CLICKED(CStkLineDlg::IDC_SL_PAGE_LINE, OnPageLine)
ON_COMMAND(CStkLineDlg::IDC_THIRD, OnThird)
ON_EN_KILLFOCUS(CStkLineDlg::IDC_SL_START, OnStartKillFocus)
ON_EN_KILLFOCUS(CStkLineDlg::IDC_SL_STATION, OnStationKillFocus)
ON_EN_KILLFOCUS(CStkLineDlg::IDC_SL_STATION_STEP, OnStationStepKillFocus)
ON_EN_KILLFOCUS(CStkLineDlg::IDC_SL_OFFSET, OnOffsetKillFocus)
ON_EN_KILLFOCUS(CStkLineDlg::IDC_SL_OFFSET_STEP, OnOffsetStepKillFocus)
END_MESSAGE_MAP()

CStkLineDlg::CStkLineDlg(CWnd* parent) : CXGDialog(OrientedTemplate(IDD, IDD_LANDSCAPE), parent)
{
    // Without a manager the member defaults stay, 10.0 for the station step and 1.0 for the offset
    // step.
    if (StkManager* stk = Stk()) {
        StationStep = stk->m_stationInterval;
        OffsetStep = stk->m_offsetInterval;
    }
}

CStkLineDlg::~CStkLineDlg()
{
    // RoadHolder is told first, so that holders of plain alignment pointers can let go of this one
    // while the object still exists.
    if (FigureAlignment) {
        RoadHolder::ForgetEverywhere(FigureAlignment);
        delete FigureAlignment;
    }
}

void CStkLineDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    // Only text is moved here. The numbers come from ReadEntry, which reads the control itself, so
    // a call of UpdateData(TRUE) alone changes no station, offset or step.
    kv::entry::DDX_Entry(pDX, IDC_SL_START, StartStationText);
    kv::entry::DDX_Entry(pDX, IDC_SL_STATION, StationText);
    kv::entry::DDX_Entry(pDX, IDC_SL_STATION_STEP, StationIntervalText);
    kv::entry::DDX_Entry(pDX, IDC_SL_OFFSET, OffsetText);
    kv::entry::DDX_Entry(pDX, IDC_SL_OFFSET_STEP, OffsetIntervalText);
    DDX_Text(pDX, IDC_SL_FIGURE, FigureText);
}

BOOL CStkLineDlg::OnInitDialog()
{
    // Holds off UpdateDisplay and the focus handlers until the buttons and edits are attached to
    // their windows.
    m_ready = 0;
    SetTitle(Res(IDS_TITLE));
    SetButtonLayout(1);
    SetOkButton(Res(IDS_OK_STATION), 637);
    SetHelpFile(L"Stake_Line.htm");
    CXGDialog::OnInitDialog();
    struct {
        CBtn& button;
        int id;
        UINT caption;
        int check;
    } buttons[] = {
        {m_prev, IDC_SL_PREV_STATION, IDS_PREV, 0},        {m_next, IDC_SL_NEXT_STATION, IDS_NEXT, 0},
        {m_less, IDC_SL_OFFSET_LESS, IDS_LESS, 0},         {m_more, IDC_SL_OFFSET_MORE, IDS_MORE, 0},
        {m_select, IDC_SL_SELECT_LINE, IDS_SELECT, 0},     {m_pageStation, IDC_SL_PAGE_STATION, IDS_PAGE_STATION, 1},
        {m_pageLine, IDC_SL_PAGE_LINE, IDS_PAGE_LINE, 1},
    };
    // A button whose control is not in the template is skipped and keeps a null window, which is
    // why UpdateDisplay tests m_hWnd before setting a page button's check. The last column is 1
    // only for the two page buttons, which show a checked state.
    for (auto& b : buttons) {
        if (!b.button.SubclassDlgItem(b.id, this))
            continue;
        b.button.Initialize(this, b.id, 0, Res(b.caption), b.check, 0, 1);
        b.button.SetWindowText(Res(b.caption));
    }
    for (int i = 0; i < 5; ++i)
        if (m_edits[i].SubclassDlgItem(kEdits[i], this))
            m_edits[i].Init(kEntryMode, this);
    // Has to be set before the first fill, because UpdateDisplay returns at once while it is 0.
    m_ready = 1;
    UpdateDisplay();
    return TRUE;
}

BOOL CStkLineDlg::DestroyWindow()
{
    // Lowered before the windows go: destroying a focused field can send a focus notification, and
    // its handler would otherwise read from a dialog half taken down.
    m_ready = 0;
    for (CBtn* b : {&m_prev, &m_next, &m_less, &m_more, &m_select, &m_pageStation, &m_pageLine})
        b->Clear();
    return CXGDialog::DestroyWindow();
}

// Takes over the figure even when it is null and fetches the steps again, since they may have
// changed in the manager since the last use. Start station, station, offset and page carry over
// from the previous figure.
int CStkLineDlg::SetLine(FigInfo* figure, int select)
{
    Figure = figure;
    if (StkManager* stk = Stk()) {
        StationStep = stk->m_stationInterval;
        OffsetStep = stk->m_offsetInterval;
    }
    UpdateDisplay();
    if (!figure && select == 1) {
        OnSelectLine();
        return 1;
    }
    return figure ? 1 : 0;
}

// ---------------------------------------------------------------- display

CString CStkLineDlg::DescribeFigure(const FigInfo* figure)
{
    CString out;
    if (!figure)
        return Res(IDS_NO_FIGURE);
    // Only the first three nodes matter for the text. Each missing node leaves the later pointers
    // null, which selects the shorter wording below.
    const SegmentPnt* first = figure->first;
    const SegmentPnt* second = first ? first->next : nullptr;
    const SegmentPnt* third = second ? second->next : nullptr;
    // The wording for type 6 follows the second node's segKind: 2 gives the first text, 1 the
    // second, and anything else, a missing second node included, the third.
    if (figure->type == 6) {
        const int value = second ? second->segKind : 0;
        out.Format(Res(value == 2 ? IDS_FIG_KIND6_A : (value == 1 ? IDS_FIG_KIND6_B : IDS_FIG_KIND6_C)),
                   figure->name.GetString());
        return out;
    }
    if (figure->type == 7)
        return Res(IDS_FIG_KIND7);
    CString label;
    // The feature's code is preferred and its description stands in when the code is empty, so
    // code EP on figure 12 gives EP:12. Without a feature only the number is used.
    if (figure->fc) {
        const CString code = !figure->fc->code.IsEmpty() ? figure->fc->code : figure->fc->description;
        label.Format(Res(IDS_FIG_LABEL), code.GetString(), static_cast<int>(figure->num));
    } else {
        label.Format(Res(IDS_FIG_NUMBER), static_cast<int>(figure->num));
    }
    const CString id1 = first ? first->pnt.GetIdTxt() : CString();
    if (!second) {
        out.Format(Res(IDS_FIG_ONE_NODE), label.GetString(), id1.GetString());
        return out;
    }
    const CString id2 = second->pnt.GetIdTxt();
    const CString id3 = third ? third->pnt.GetIdTxt() : CString();
    // The second node alone decides between arc and line, so a figure whose first arc node comes
    // later gets the line text. A third node only adds its id to the arc wordings.
    switch (second->type) {
    case SegmentPnt::kArc3Point:
        if (third)
            out.Format(Res(IDS_FIG_3PT3), label.GetString(), id1.GetString(), id2.GetString(), id3.GetString());
        else
            out.Format(Res(IDS_FIG_3PT2), label.GetString(), id1.GetString(), id2.GetString());
        break;
    case SegmentPnt::kArc1:
    case SegmentPnt::kArc2:
        if (third)
            out.Format(Res(IDS_FIG_ARC3), label.GetString(), id1.GetString(), id2.GetString(), id3.GetString());
        else
            out.Format(Res(IDS_FIG_ARC2), label.GetString(), id1.GetString(), id2.GetString());
        break;
    default:
        out.Format(Res(IDS_FIG_LINE), label.GetString(), id1.GetString(), id2.GetString());
        break;
    }
    return out;
}

void CStkLineDlg::UpdateDisplay()
{
    if (!m_hWnd || !m_ready)
        return;
    // Hiding or disabling the focused control below can send a focus notification. With m_ready at
    // 0 its handler returns at once instead of reading the field and calling back into this
    // method.
    m_ready = 0;
    // The texts are always made anew from the numbers, so anything typed but not yet read by
    // ReadEntry is lost from these strings here.
    StationIntervalText = Dist(StationStep, 0);
    OffsetIntervalText = Dist(OffsetStep, 0);
    OffsetText = Dist(Offset, 0);
    StartStationText = Dist(StartStation, 1);
    StationText = Dist(Station, 1);
    if (CBtn* ok = GetOkButton(); ok && ok->m_hWnd)
        ok->EnableWindow(Figure ? TRUE : FALSE);
    // Any page value other than 2 counts as the station page.
    const bool stationPage = Page != 2;
    if (m_pageStation.m_hWnd)
        m_pageStation.SetCheck(stationPage ? 1 : 0);
    if (m_pageLine.m_hWnd)
        m_pageLine.SetCheck(stationPage ? 0 : 1);
    SetOkButton(Res(stationPage ? IDS_OK_STATION : IDS_OK_LINE), 637);
    UpdateButtons();
    // Applied again after SetOkButton and UpdateButtons, so that the button ends up enabled only
    // with a figure, whatever those calls do to its state.
    if (CBtn* ok = GetOkButton(); ok && ok->m_hWnd)
        ok->EnableWindow(Figure ? TRUE : FALSE);
    FigureText = DescribeFigure(Figure);
    PlaceLinePage();
    for (int id : kStationPage)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(stationPage ? SW_SHOW : SW_HIDE);
    for (int id : kLinePage)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(stationPage ? SW_HIDE : SW_SHOW);
    UpdateData(FALSE);
    m_ready = 1;
}

void CStkLineDlg::PlaceLinePage()
{
    // The two pages share one area: whatever layout the template gives, the
    // line page is laid over the station page so switching pages never moves
    // the surveyor's eye.
    CWnd* anchor = GetDlgItem(IDC_SL_START_LABEL);
    CWnd* label = GetDlgItem(IDC_SL_FIGURE_LABEL);
    if (!anchor || !label)
        return;
    // Both rectangles are in screen coordinates, so their difference is the shift for the whole
    // page. With the anchor's top at 40 and the label's at 240, dy is -200 and a control at 300
    // lands at 100.
    CRect a, l;
    anchor->GetWindowRect(&a);
    label->GetWindowRect(&l);
    const int dx = a.left - l.left;
    const int dy = a.top - l.top;
    // After the first move the two labels coincide, so later refreshes stop here and the shift
    // does not add up.
    if (dx == 0 && dy == 0)
        return;
    for (int id : kLinePage) {
        CWnd* w = GetDlgItem(id);
        if (!w)
            continue;
        CRect r;
        w->GetWindowRect(&r);
        // MoveWindow places a child in its parent's client coordinates, so the screen rectangle is
        // converted before it is shifted. No repaint is asked for, because UpdateDisplay shows or
        // hides these controls straight afterwards.
        ScreenToClient(&r);
        r.OffsetRect(dx, dy);
        w->MoveWindow(&r, FALSE);
    }
}

// ---------------------------------------------------------------- entries

bool CStkLineDlg::ReadEntry(int id, double* value, int station)
{
    CKestrovaApp* app = App();
    CSurveyUtility* su = app ? app->GetSurveyUtility() : nullptr;
    CWnd* field = m_hWnd ? GetDlgItem(id) : nullptr;
    // With nothing to read from or no way to evaluate it, the entry counts as read and the value
    // stays as it was.
    if (!su || !field)
        return true;
    CString text;
    field->GetWindowText(text);
    if (text.Trim().IsEmpty()) {
        *value = 0.0;
        return true;
    }
    // A station is read with the station operator, "1+00.00"; what does not
    // read is refused in its field, and nothing is staked by it.
    CString error;
    // The result goes to a local first, so a text that does not evaluate never reaches the
    // caller's value. The last argument is 0 for stations and 1 for distances.
    const double read = su->EvalDistanceInput(text, 0, 0, 0, &error, 1, station ? 0 : 1);
    if (!error.IsEmpty()) {
        kv::entry::Refuse(field, GetTitle(), error);
        return false;
    }
    *value = read;
    return true;
}

void CStkLineDlg::OnStationStepKillFocus()
{
    if (!m_ready)
        return;
    UpdateData(TRUE);
    if (!ReadEntry(IDC_SL_STATION_STEP, &StationStep, 0)) {
        UpdateDisplay();
        return;
    }
    StkManager* stk = Stk();
    // The new step becomes the manager's setting for later stakings. The comparison avoids saving
    // the settings each time the field is merely passed through.
    if (stk && StationStep != stk->m_stationInterval) {
        stk->m_stationInterval = StationStep;
        if (CKestrovaApp* app = App())
            app->SaveSettings();
    }
    UpdateDisplay();
}

// Follows the same order as OnStationStepKillFocus: read, share with the manager if changed, save,
// then refresh.
void CStkLineDlg::OnOffsetStepKillFocus()
{
    if (!m_ready)
        return;
    UpdateData(TRUE);
    if (!ReadEntry(IDC_SL_OFFSET_STEP, &OffsetStep, 0)) {
        UpdateDisplay();
        return;
    }
    StkManager* stk = Stk();
    if (stk && OffsetStep != stk->m_offsetInterval) {
        stk->m_offsetInterval = OffsetStep;
        if (CKestrovaApp* app = App())
            app->SaveSettings();
    }
    UpdateDisplay();
}

void CStkLineDlg::OnOffsetKillFocus()
{
    if (!m_ready)
        return;
    UpdateData(TRUE);
    // The answer needs no test, because a refused text leaves Offset unchanged and the display is
    // refreshed either way.
    ReadEntry(IDC_SL_OFFSET, &Offset, 0);
    UpdateDisplay();
}

void CStkLineDlg::OnStationKillFocus()
{
    if (!m_ready)
        return;
    UpdateData(TRUE);
    ReadEntry(IDC_SL_STATION, &Station, 1);
    UpdateDisplay();
}

void CStkLineDlg::OnStartKillFocus()
{
    if (!m_ready)
        return;
    UpdateData(TRUE);
    // Read into a copy so that the old start is still there to compare with. With start 0 and
    // station 25, entering 100 moves both to 100; leaving the field again later, with the station
    // at 125, keeps 125.
    double start = StartStation;
    if (!ReadEntry(IDC_SL_START, &start, 1)) {
        UpdateDisplay();
        return;
    }
    // A new start moves the station to it; the same start leaves it.
    if (start != StartStation)
        Station = start;
    StartStation = start;
    UpdateDisplay();
}

void CStkLineDlg::OnPrevStation()
{
    // There is no lower limit: station 5 with a step of 10 becomes -5. Whether a station lies on
    // the figure is decided only in OnOK.
    Station -= StationStep;
    UpdateDisplay();
}

void CStkLineDlg::OnNextStation()
{
    Station += StationStep;
    UpdateDisplay();
}

void CStkLineDlg::OnOffsetLess()
{
    // The offset is signed and runs through zero: 0.5 less a step of 1.0 gives -0.5.
    Offset -= OffsetStep;
    UpdateDisplay();
}

void CStkLineDlg::OnOffsetMore()
{
    Offset += OffsetStep;
    UpdateDisplay();
}

void CStkLineDlg::OnPageStation()
{
    if (m_ready)
        UpdateData(TRUE);
    Page = 1;
    UpdateDisplay();
}

void CStkLineDlg::OnPageLine()
{
    if (m_ready)
        UpdateData(TRUE);
    // The page also steers OnOK, which on page 2 stakes the whole line instead of a point.
    Page = 2;
    UpdateDisplay();
}

void CStkLineDlg::OnSelectLine()
{
    HideModeless();
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    StkManager* stk = Stk();
    if (!frame || !stk)
        return;
    // The dialog registers as requester before the toolbar opens, so the manager already knows who
    // is waiting when a line is picked. A figure enters this dialog only through SetLine.
    stk->SetLineStakeRequester(this);
    frame->ShowSelectLineToolbar(1, this, 0);
}

// ---------------------------------------------------------------- staking

int CStkLineDlg::BuildAlignment()
{
    // Each build replaces the last one, so a pointer from GetFigureAlignment holds only until the
    // next build or the end of the dialog.
    if (FigureAlignment) {
        RoadHolder::ForgetEverywhere(FigureAlignment);
        delete FigureAlignment;
        FigureAlignment = nullptr;
    }
    if (!Figure)
        return 0;
    // The job's alignments are passed to the constructor, but this code does not add the new
    // alignment to them; the dialog keeps it and deletes it.
    auto* alignment = new AlignmentKV(&TheLXDoc().alignments());
    // Emptied first so that the geometry appended next is the only one.
    alignment->getCoordGeoms().DeleteAll();
    auto* geometry = new CoordGeomKV(&alignment->getCoordGeoms());
    alignment->getCoordGeoms().AddTail(geometry);
    alignment->setStaStart(StartStation);
    geometry->BuildFromFigure(Figure->first);
    // Taken from the geometry, so it has to follow BuildFromFigure. Starting at station 100, a
    // figure 50 long runs to station 150.
    alignment->setLength(geometry->getLength());
    // Kept even when the figure gave no geometry, so an answer of 0 does not imply a null
    // FigureAlignment.
    FigureAlignment = alignment;
    return geometry->GeomList().GetCount() > 0 ? 1 : 0;
}

// Shared by OK on the line page and by the third command, which stakes the whole line whichever
// page is showing.
void CStkLineDlg::StakeWholeLine()
{
    if (!Figure)
        return;
    BuildAlignment();
    HideModeless();
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowStakeAlignment(1, FigureAlignment, 0.0);
}

void CStkLineDlg::OnOK()
{
    if (m_ready) {
        UpdateData(TRUE);
        // The entry still being typed (Enter in the field) is read as
        // leaving the field reads it; one refused and still there stops here.
        const bool read = kv::entry::ReadPendingEntries(
            this, {IDC_SL_START, IDC_SL_STATION, IDC_SL_STATION_STEP, IDC_SL_OFFSET, IDC_SL_OFFSET_STEP},
            [this](int id) {
                // The handlers for leaving a field are reused, so a start still being typed also
                // moves the station and a changed step is also saved. The default branch stands
                // for the offset step; another id in the list needs its own case.
                switch (id) {
                case IDC_SL_START: OnStartKillFocus(); break;
                case IDC_SL_STATION: OnStationKillFocus(); break;
                case IDC_SL_STATION_STEP: OnStationStepKillFocus(); break;
                case IDC_SL_OFFSET: OnOffsetKillFocus(); break;
                default: OnOffsetStepKillFocus(); break;
                }
                // The handlers return nothing, so success is judged by whether the field still
                // holds a refused entry.
                return !kv::entry::HoldsRefusedEntry(GetDlgItem(id));
            });
        if (!read)
            return;
    }
    if (!Figure)
        return;
    if (Page == 2) {
        StakeWholeLine();
        return;
    }
    // Only a station on the figure can be staked; off it the dialog stays open.
    Pnt point;
    point.InitPnt();
    // The figure is measured from its first node, so the start station is taken off: start 100 and
    // station 125 ask for the point 25 along. This comes before BuildAlignment, so a station off
    // the figure leaves the previous alignment in place.
    if (!CFigures::PointAtDistanceOffset(Figure, Station - StartStation, Offset, &point))
        return;
    BuildAlignment();
    HideModeless();
    // point is a local, so the address passed here is valid only during this call.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowStakeStation(1, FigureAlignment, &point, 1, Station, Offset);
}

void CStkLineDlg::OnThird() { StakeWholeLine(); }

// Ends line staking without destroying the dialog: the bar's flag is cleared, the sketch is
// removed and the window hidden, while the figure and entries stay. The closing command is posted
// rather than sent, so the main window handles it after this handler has returned.
void CStkLineDlg::OnCancel()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (CStakeBar* bar = frame ? frame->GetStakeBar() : nullptr)
        bar->FromLineStaking = 0;
    if (NDCModel* model = NDCModel::Get())
        model->DeleteSketch(L"stakeline");
    HideModeless();
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->PostMessage(WM_COMMAND, ID_TOOL_CLOSED, 0);
}
