/*
 * Runs a multi-set series through two dialogs that share the same point records. The list dialog
 * holds the backsight and the foresights, takes in readings reduced to face left, and closes with
 * IDOK when its current point is to be observed. The readings dialog works on one record by
 * pointer: it recomputes means and sigmas after each change of a reading's use, then applies the
 * backsight set or stores the foresight mean through the setup manager. Init must come before that
 * dialog is shown, and StartSeries before readings are added, since a reading needs an existing
 * record.
 */
#include "app/tsui/MultiSetDlg.h"

#include <cmath>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "compute/cogo_angles.h"
#include "kits/GridImageStrip.h"
#include "draw/Png.h"
#include "framework/DDX.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/ResourceImage.h"
#include "ui/CLoadStr.h"
#include "ui/CPntNames.h"

namespace {
constexpr UINT IDS_LIST_TITLE = 23201;
constexpr UINT IDS_OBSERVE = 23202;
constexpr UINT IDS_READINGS = 23204;
constexpr UINT IDS_ADD = 23205;
constexpr UINT IDS_NAME_EXISTS = 23212;
constexpr UINT IDS_END_UNSTORED = 23213;
constexpr UINT IDS_BACKSIGHT_NAME = 23214;
constexpr UINT IDS_NEXT_FREE = 23216;
constexpr UINT IDS_BACKSIGHT_ROW = 23211;
constexpr UINT IDS_YES = 24061;
constexpr UINT IDS_NO = 24062;
constexpr UINT IDS_SEARCH_RESTORED = 23218;
constexpr UINT IDS_SEARCH_SWITCHED = 23219;
constexpr UINT IDS_OBS_TITLE = 23242;
constexpr UINT IDS_STORE = 23244;
constexpr UINT IDS_POINT_LINE = 23251;
constexpr UINT IDS_MEANS = 23252;
constexpr UINT IDS_SIGMAS = 23253;
constexpr UINT IDS_ANGLE_LINE = 23255;
constexpr UINT IDS_NO_MEANS = 23256;
constexpr UINT IDS_NO_MEAN_HZ = 23260;
constexpr UINT IDS_APPLY = 23262;
constexpr UINT IDS_BS_ELEV = 23263;
constexpr UINT IDS_CLOSE = 26296;
constexpr UINT IDS_OUT_OF_TOLERANCE = 15040;
constexpr UINT IDS_SIGMA_NOTE = 15041;
constexpr UINT IDS_PRODUCT = 25959;
constexpr UINT kRoboticModel = 0x20001;
// The point-kind strip and its pictures of a foresight still to be stored
// and of one stored.
constexpr int kPointImages = 430, kLegacyPointImages = 3173;
// FillGrid shows pictures only when the list holds more than 13 images, so that both indices
// exist.
constexpr int kImageNotStored = 12, kImageStored = 13;
constexpr int kSearchLockOnly = 32;
constexpr int kStoreModeMultiSet = 2005;
constexpr double kUnset = UNSET_VALUE;

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }
CString Text(UINT id) { return CString(CLoadStr(id)); }
T2* Driver()
{
    CKestrovaApp* app = App();
    return app ? app->GetT2() : nullptr;
}
CSetupManager* Manager()
{
    CKestrovaApp* app = App();
    return app ? app->GetSetupManager() : nullptr;
}

// An unset angle gives empty text. With extraDecimals zero the precision passed is -1; otherwise
// it is the default angle precision plus the extra places, which lets a sigma show one more
// decimal than its mean.
CString Angle(double degrees, int extraDecimals = 0)
{
    CString out;
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    if (!defined(degrees))
        return out;
    if (util)
        util->FormatAngle(out, degrees, 0, 0, 0, extraDecimals ? util->GetDefaultAnglePrec(0) + extraDecimals : -1);
    else
        out.Format(L"%.5f", degrees);
    return out;
}

CString Length(double value)
{
    CString out;
    if (!defined(value))
        return out;
    CKestrovaApp* app = App();
    if (CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr)
        util->FormatDistance(out, value, CSurveyUtility::DistanceOptions{});
    else
        out.Format(L"%.3f", value);
    return out;
}

CSvPnts* PointStore()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

// Leaves the target height alone, which is why the record's constructor sets it separately.
void UnsetShot(Shot& shot)
{
    shot.hz = shot.zenith = shot.slopeDist = kUnset;
}
}  // namespace

// Means and sigmas start unset rather than zero, because zero is a valid direction and a valid
// sigma; the dialogs test them with defined().
structMultiSetListRec::structMultiSetListRec()
{
    UnsetShot(mean);
    UnsetShot(sigma);
    mean.targetHt = 0.0;
    sigma.targetHt = 0.0;
}

// ---------------------------------------------------------------------------
// The point list

IMPLEMENT_DYNAMIC(CMultiSetListDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CMultiSetListDlg, CXGDialog)
ON_BN_CLICKED(CMultiSetListDlg::IDC_ADD, OnAdd)
ON_BN_CLICKED(CMultiSetListDlg::IDC_NEXT_FREE, OnNextFree)
ON_BN_CLICKED(CMultiSetListDlg::IDC_TURN_TO, OnTurnTo)
ON_COMMAND(CMultiSetListDlg::IDC_READINGS, OnReadings)
ON_NOTIFY(NM_CLICK, CMultiSetListDlg::IDC_GRID, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CMultiSetListDlg::IDC_GRID, OnGridDoubleClick)
END_MESSAGE_MAP()

CMultiSetListDlg::CMultiSetListDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CMultiSetListDlg::~CMultiSetListDlg() = default;

CString CMultiSetListDlg::EmptyName() const { return Text(IDS_BACKSIGHT_NAME); }

void CMultiSetListDlg::StartSeries(const CString& name)
{
    // The current and backsight pointers refer to records inside this container, so they are reset
    // together with it.
    m_points.clear();
    m_current = nullptr;
    m_backsight = nullptr;
    structMultiSetListRec* rec = NewPoint(name.IsEmpty() ? EmptyName() : name);
    rec->type = L"BS";
    // Marked as stored from the start, so the backsight never counts as an unstored point when the
    // list is closed.
    rec->stored = 1;
    m_backsight = rec;
}

structMultiSetListRec* CMultiSetListDlg::FindPoint(const CString& name)
{
    for (auto& rec : m_points)
        if (rec.name == name)
            return &rec;
    return nullptr;
}

structMultiSetListRec* CMultiSetListDlg::NewPoint(const CString& name)
{
    // Names are the key by which readings find their record, so a duplicate is refused with null
    // and the caller has to test for it.
    if (FindPoint(name))
        return nullptr;
    structMultiSetListRec& rec = m_points.emplace_back();
    rec.name = name;
    rec.type = L"FS";
    return &rec;
}

// Works in both directions: a zenith of 272 becomes 88, and 88 becomes 272 again. ToObservedFace
// and GetTurnReading use it to get from face left back to face right.
void CMultiSetListDlg::ReduceToFaceLeft(double& hz, double& zenith)
{
    hz = rvrs_azm(&hz);
    zenith = 360.0 - zenith;
}

// Files a reading under its point, with an empty name standing for the default backsight name.
// Returns false, with nothing added, if the series has no such point.
bool CMultiSetListDlg::AddObservation(const CString& name, const Shot& shot)
{
    structMultiSetListRec* rec = FindPoint(name.IsEmpty() ? EmptyName() : name);
    if (!rec)
        return false;
    structMultiSetObsRec obs;
    obs.used = 1;
    obs.reading = shot;
    // A zenith of 180 or more can only come from face right (1). The face is kept with the reading
    // because the reduced values no longer show it.
    obs.face = shot.zenith < 180.0 ? 0 : 1;
    if (obs.face == 1)
        ReduceToFaceLeft(obs.reading.hz, obs.reading.zenith);
    ++rec->faceCount[obs.face];
    // Readings of a direction near north stay on the side of the first one,
    // so that their mean is not pulled half a turn away.
    if (!rec->readings.empty()) {
        const double first = rec->readings.front().reading.hz;
        // With a first reading of 359.999, a new one of 0.001 differs by 359.998 and is kept as
        // 360.001, so the mean is 360.000 and not 180. This has to follow the reduction to face
        // left, as both directions must be in the same face. Stored directions can therefore lie
        // outside 0 to 360, and users of them normalize first.
        if (std::fabs(first - obs.reading.hz) > 355.0)
            obs.reading.hz += first > 180.0 ? 360.0 : -360.0;
    }
    rec->readings.push_back(obs);
    return true;
}

CString CMultiSetListDlg::GetCurrentPointName() const
{
    if (m_current)
        return m_current->name;
    // With no point selected, the name last read from the entry field is given.
    return m_strName;
}

// Gives the direction to turn to for the next reading, taken from the first used one. Returns
// false, with the outputs untouched, if no reading is in use.
bool CMultiSetListDlg::GetTurnReading(const structMultiSetListRec& rec, double& hz, double& zenith)
{
    for (const auto& obs : rec.readings) {
        if (!obs.used)
            continue;
        hz = obs.reading.hz;
        zenith = obs.reading.zenith;
        // Picks the face that is behind: after one left and no right reading, a zenith of 88 is
        // returned as 272. With equal counts the instrument goes to face left.
        if (rec.faceCount[0] > rec.faceCount[1])
            ReduceToFaceLeft(hz, zenith);
        return true;
    }
    return false;
}

void CMultiSetListDlg::SwitchSearchMode()
{
    T2* t2 = Driver();
    if (!t2)
        return;
    CSearchSettings settings;
    t2->GetSearchSettings(&settings);
    // After a switch the mode is neither of these two, so a second call stops here and does not
    // overwrite the saved settings. That matters because both the check box and OnOK call this
    // method.
    if (t2->GetModelCode() != kRoboticModel || (settings.searchMode != 1024 && settings.searchMode != 4096))
        return;
    m_searchSwitched = 1;
    m_savedSearch = settings;
    settings.searchMode = kSearchLockOnly;
    t2->SetSearchSettings(settings);
    CPrompt(Text(IDS_PRODUCT)).ShowNotice(Text(IDS_SEARCH_SWITCHED));
}

void CMultiSetListDlg::RestoreSearchMode()
{
    T2* t2 = Driver();
    if (!t2 || !m_searchSwitched || t2->GetModelCode() != kRoboticModel)
        return;
    CSearchSettings settings;
    t2->GetSearchSettings(&settings);
    // Puts the saved settings back only while the mode set by the switch is still active; a mode
    // chosen since then is left as it is.
    if (settings.searchMode != kSearchLockOnly)
        return;
    m_searchSwitched = 0;
    t2->SetSearchSettings(m_savedSearch);
    CPrompt(Text(IDS_PRODUCT)).ShowNotice(Text(IDS_SEARCH_RESTORED));
}

void CMultiSetListDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_TURN_TO, m_turnTo);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

BOOL CMultiSetListDlg::OnInitDialog()
{
    SetTitle(Text(IDS_LIST_TITLE));
    SetButtonLayout(3);
    SetOkButton(Text(IDS_OBSERVE));
    SetExtraButton(Text(IDS_READINGS));
    SetCancelButton(Text(IDS_CLOSE));
    SetHelpFile(L"measurement_mode_muti_set.htm");
    CXGDialog::OnInitDialog();
    SetDlgItemText(IDC_ADD, Text(IDS_ADD));
    SetDlgItemText(IDC_NEXT_FREE, Text(IDS_NEXT_FREE));
    T2* t2 = Driver();
    if (CWnd* box = GetDlgItem(IDC_TURN_TO))
        box->EnableWindow(t2 && t2->HasPositioning() ? TRUE : FALSE);
    m_strName.Empty();
    UpdateData(FALSE);
    // Subclassed only while the grid has no window, since attaching it twice is not allowed.
    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_GRID, this);
    m_grid.ShowWindow(SW_SHOW);
    m_grid.SetEditable(FALSE);
    // Row numbers are turned into positions in the point list, so the rows must keep the order of
    // that list.
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetListMode(TRUE);
    m_grid.SetColumnCount(5);
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    // The five column headings have consecutive string ids, 23206 to 23210.
    for (int c = 0; c < 5; ++c)
        m_grid.SetItemText(0, c, Text(23206 + static_cast<UINT>(c)));
    LoadImages();
    m_grid.SetImageList(&m_images);
    FillGrid();
    // Row 0 is the heading, so the first record is in row 1. The point observed last is selected
    // again when the list reopens.
    int row = 1;
    for (auto& rec : m_points) {
        if (&rec == m_current)
            SelectRow(row);
        ++row;
    }
    EnableButtons();
    if (!m_current)
        if (CWnd* box = GetDlgItem(IDC_NAME))
            box->SetFocus();
    return TRUE;
}

void CMultiSetListDlg::LoadImages()
{
    CKVBaseApp* app = KVGetApp();
    CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    const int size = dpi ? dpi->ScaleX(16) : 16;
    m_images = CGridImageList(size, size);
    kv::draw::PngPicture strip;
    const int id = app && app->IsHD_UseLegacyBitmap() ? kLegacyPointImages : kPointImages;
    if (kv::nvui::LoadResourceImage(id, strip))
        AddImageStrip(m_images, strip.pixels());
}

// Rebuilds the rows from the records, row n showing record n - 1. OnGridClick, OnAdd and
// OnInitDialog depend on this relation.
void CMultiSetListDlg::FillGrid()
{
    if (!m_grid.m_hWnd)
        return;
    m_grid.SetRowCount(static_cast<int>(m_points.size()) + 1);
    int row = 1;
    for (auto& rec : m_points) {
        CString count;
        m_grid.SetItemText(row, 0, rec.name);
        m_grid.SetItemText(row, 1, rec.type);
        count.Format(L"%d", rec.faceCount[0]);
        m_grid.SetItemText(row, 2, count);
        count.Format(L"%d", rec.faceCount[1]);
        m_grid.SetItemText(row, 3, count);
        if (rec.type == L"BS") {
            m_grid.SetItemText(row, 4, Text(IDS_BACKSIGHT_ROW));
            m_grid.SetItemImage(row, 4, -1);
        } else {
            // The picture tells at a glance; the text stays for a strip
            // that could not be loaded.
            const bool pictures = m_images.GetImageCount() > kImageStored;
            m_grid.SetItemText(row, 4, pictures ? CString() : Text(rec.stored ? IDS_YES : IDS_NO));
            m_grid.SetItemImage(row, 4, pictures ? (rec.stored ? kImageStored : kImageNotStored) : -1);
        }
        ++row;
    }
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Invalidate();
}

void CMultiSetListDlg::SelectRow(int row)
{
    if (!m_grid.m_hWnd || row < 1)
        return;
    m_grid.SetSelectedRange(row, 0, row, 4, TRUE);
    m_grid.EnsureVisible(row, 0);
}

void CMultiSetListDlg::EnableButtons()
{
    // Storing a foresight clears its observable flag, so it can no longer be observed from here,
    // while its readings can still be opened.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_current && m_current->observable ? TRUE : FALSE);
    if (CWnd* extra = GetDlgItem(IDC_READINGS))
        extra->EnableWindow(m_current ? TRUE : FALSE);
}

void CMultiSetListDlg::OnAdd()
{
    UpdateData(TRUE);
    if (m_strName.IsEmpty())
        return;
    CSvPnts* store = PointStore();
    structMultiSetListRec* rec = nullptr;
    // A name must be free in the job's points as well as in this series. Either clash leaves rec
    // null and ends in the same notice.
    if (!(store && store->FindPoint(m_strName)))
        rec = NewPoint(m_strName);
    if (!rec) {
        CPrompt(Text(IDS_PRODUCT)).ShowNotice(Text(IDS_NAME_EXISTS));
        if (CWnd* box = GetDlgItem(IDC_NAME))
            box->SetFocus();
        return;
    }
    m_current = rec;
    m_strName.Empty();
    UpdateData(FALSE);
    FillGrid();
    // New records are appended, so the new row number equals the number of points.
    SelectRow(static_cast<int>(m_points.size()));
    EnableButtons();
    if (CWnd* box = GetDlgItem(IDC_NAME))
        box->SetFocus();
}

void CMultiSetListDlg::OnNextFree()
{
    CSetupManager* setup = Manager();
    CSvPnts* store = PointStore();
    CString name = setup ? setup->GetNextPointId() : CString();
    if (name.IsEmpty())
        name = L"1";
    // Bounded: each step takes a name no point or record holds yet.
    CPntNames names;
    // The setup's next id is only a starting point: if 7 is in the job and 8 is in this series,
    // the search moves on past both. Should the limit be reached, OnAdd still checks the name
    // before it makes a record.
    for (int guard = 0; guard < 100000 && ((store && store->FindPoint(name)) || FindPoint(name)); ++guard)
        names.IncrementName(name);
    m_strName = name;
    UpdateData(FALSE);
}

void CMultiSetListDlg::OnTurnTo()
{
    UpdateData(TRUE);
    // Clearing the box does not bring the old search mode back; that happens when the list is
    // closed with OnCancel.
    if (m_turnTo)
        SwitchSearchMode();
}

void CMultiSetListDlg::OnGridClick(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const CCellID cell = m_grid.GetFocusCell();
    if (cell.row < 1 || cell.row > static_cast<int>(m_points.size()))
        return;
    auto it = m_points.begin();
    std::advance(it, cell.row - 1);
    m_current = &*it;
    // The selected record now names the current point, so a half-typed name is dropped to avoid
    // showing two candidates.
    m_strName.Empty();
    UpdateData(FALSE);
    EnableButtons();
}

void CMultiSetListDlg::OnGridDoubleClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    OnGridClick(pNMHDR, pResult);
    OnReadings();
}

void CMultiSetListDlg::OnReadings()
{
    if (!m_current)
        return;
    CMultiSetObsDlg dialog(this);
    dialog.Init(m_current, m_backsight);
    dialog.DoModal();
    // The readings dialog edits the record itself, so face counts, name and stored state may have
    // changed however it was closed.
    FillGrid();
    EnableButtons();
}

// Takes no reading itself. It prepares the instrument for the current point and closes with IDOK;
// the point stays current, so GetCurrentPointName tells where the reading belongs.
void CMultiSetListDlg::OnOK()
{
    if (!m_current)
        return;
    T2* t2 = Driver();
    if (t2)
        t2->SetPrism(m_current->type == L"BS" ? 2 : 1, 0, nullptr);
    UpdateData(TRUE);
    double hz = 0.0, zenith = 0.0;
    if (t2 && t2->HasPositioning() && m_turnTo && GetTurnReading(*m_current, hz, zenith)) {
        SwitchSearchMode();
        // The direction is normalized because a stored one may lie past north, such as 360.001 or
        // -0.001.
        t2->TurnTo(normang(hz), zenith, 1, nullptr, nullptr);
    }
    EndDialog(IDOK);
}

void CMultiSetListDlg::OnCancel()
{
    int unstored = 0;
    // Any answer but yes keeps the series open when foresights are still unstored. The search mode
    // is restored only here, not in OnOK, because the series goes on after an observation.
    for (const auto& rec : m_points)
        unstored += rec.stored == 0 ? 1 : 0;
    if (unstored > 0 && CPrompt(Text(IDS_PRODUCT)).AskYesNo(Text(IDS_END_UNSTORED), 0) != 1)
        return;
    RestoreSearchMode();
    EndDialog(IDCANCEL);
}

// ---------------------------------------------------------------------------
// The readings of one point

IMPLEMENT_DYNAMIC(CMultiSetObsDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CMultiSetObsDlg, CXGDialog)
ON_NOTIFY(NM_CLICK, CMultiSetObsDlg::IDC_GRID, OnGridClick)
END_MESSAGE_MAP()

CMultiSetObsDlg::CMultiSetObsDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CMultiSetObsDlg::~CMultiSetObsDlg() = default;

void CMultiSetObsDlg::Init(structMultiSetListRec* point, structMultiSetListRec* backsight)
{
    m_point = point;
    m_backsight = backsight;
}

// Computes means and sigmas over the used readings. Angles count only if direction and zenith are
// both set, and distances are counted apart, so a reading without a distance still adds to the
// angles. With nothing to average, the values are unset.
void CMultiSetObsDlg::ComputeStatistics(structMultiSetListRec& rec)
{
    double sumHz = 0.0, sumZenith = 0.0, sumSlope = 0.0;
    int c = 0, n = 0;
    for (const auto& obs : rec.readings) {
        if (!obs.used)
            continue;
        const Shot& r = obs.reading;
        if (defined(r.hz) && defined(r.zenith)) {
            sumHz += r.hz;
            sumZenith += r.zenith;
            ++c;
        }
        if (defined(r.slopeDist)) {
            sumSlope += r.slopeDist;
            ++n;
        }
        // The height is not averaged: the last used reading decides it.
        rec.mean.targetHt = r.targetHt;
    }
    rec.mean.hz = c ? sumHz / c : kUnset;
    rec.mean.zenith = c ? sumZenith / c : kUnset;
    rec.mean.slopeDist = n ? sumSlope / n : kUnset;
    double ssHz = 0.0, ssZenith = 0.0, ssSlope = 0.0;
    for (const auto& obs : rec.readings) {
        if (!obs.used)
            continue;
        const Shot& r = obs.reading;
        if (c && defined(r.hz) && defined(r.zenith)) {
            ssHz += (rec.mean.hz - r.hz) * (rec.mean.hz - r.hz);
            ssZenith += (rec.mean.zenith - r.zenith) * (rec.mean.zenith - r.zenith);
        }
        if (n && defined(r.slopeDist))
            ssSlope += (rec.mean.slopeDist - r.slopeDist) * (rec.mean.slopeDist - r.slopeDist);
    }
    // Divides by the number of readings, not by one less: distances of 10.000 and 10.002 give a
    // mean of 10.001 and a sigma of 0.001. A single reading gives 0.
    rec.sigma.hz = c ? std::sqrt(ssHz / c) : kUnset;
    rec.sigma.zenith = c ? std::sqrt(ssZenith / c) : kUnset;
    rec.sigma.slopeDist = n ? std::sqrt(ssSlope / n) : kUnset;
    // Normalizing has to wait until the squares are summed. Readings of 359.999 and 360.001
    // average 360.000; folded to 0 any earlier, that mean would leave deviations of about 360
    // degrees.
    if (c) {
        rec.mean.hz = normang(rec.mean.hz);
        rec.mean.zenith = normang(rec.mean.zenith);
    }
}

// Undoes the reduction made by AddObservation, so that the raw file gets the reading in the face
// it was observed in. It works on a copy; the record stays in face left.
Shot CMultiSetObsDlg::ToObservedFace(const structMultiSetObsRec& obs)
{
    Shot shot = obs.reading;
    shot.hz = normang(shot.hz);
    if (obs.face == 1)
        CMultiSetListDlg::ReduceToFaceLeft(shot.hz, shot.zenith);
    return shot;
}

// The backsight set can be applied once, and only with a mean direction and zenith, a ready
// orientation, computed check values and the setup's reciprocal option on.
int CMultiSetObsDlg::CanApplyBacksight()
{
    CSetupManager* setup = Manager();
    if (!m_point || m_point != m_backsight || !defined(m_point->mean.hz) || !defined(m_point->mean.zenith))
        return 0;
    const COrientate& o = m_summary.setupOrientation;
    if (!o.IsReady(0) || !m_checksComputed || m_point->backsightApplied)
        return 0;
    return setup && setup->m_traverseReciprocate ? 1 : 0;
}

void CMultiSetObsDlg::RefreshSummary()
{
    CSetupManager* setup = Manager();
    // Cleared first, so that an early return cannot leave old check values looking current.
    m_checksComputed = 0;
    if (!setup || !m_backsight)
        return;
    // The mean is put into the summary's own copy of the orientation, so looking at the readings
    // does not change the setup's backsight shot.
    m_summary.setupOrientation = *setup->GetMultiSetOrientation();
    m_summary.setupOrientation.backsightShot = m_backsight->mean;
    m_summary.setupOrientation.backsightObserved = 1;
    setup->ComputeCheckValues(&m_summary);
    m_checksComputed = 1;
}

void CMultiSetObsDlg::Refresh()
{
    if (!m_point)
        return;
    // The backsight comes first because RefreshSummary takes its mean, and CanApplyBacksight in
    // turn needs the check values computed there.
    if (m_backsight)
        ComputeStatistics(*m_backsight);
    ComputeStatistics(*m_point);
    RefreshSummary();
    const structMultiSetListRec& p = *m_point;
    CString text;
    text.Format(Text(IDS_POINT_LINE).GetString(), p.type.GetString(), p.name.GetString(), p.faceCount[0],
                p.faceCount[1]);
    const int canApply = CanApplyBacksight();
    if (defined(p.mean.hz) && defined(p.mean.zenith)) {
        CString part;
        part.Format(Text(IDS_SIGMAS).GetString(), Angle(p.sigma.hz, 1).GetString(),
                    Angle(p.sigma.zenith, 1).GetString(), Length(p.sigma.slopeDist).GetString());
        text += part;
        part.Format(Text(IDS_MEANS).GetString(), Angle(p.mean.hz).GetString(), Angle(p.mean.zenith).GetString(),
                    Length(p.mean.slopeDist).GetString());
        text += part;
        if (&p != m_backsight) {
            CString angle = Text(23254);
            // The angle from backsight to foresight is the difference of their mean directions;
            // without a backsight mean the text loaded above stays.
            if (m_backsight && defined(m_backsight->mean.hz))
                angle = Angle(std::fabs(difazm(m_backsight->mean.hz, p.mean.hz)));
            part.Format(Text(IDS_ANGLE_LINE).GetString(), angle.GetString());
            text += part;
        }
        if (canApply) {
            part.Format(Text(IDS_BS_ELEV).GetString(), Length(m_summary.elevationDifference).GetString());
            text += part;
        }
    } else {
        text += Text(IDS_NO_MEANS);
    }
    m_strSummary = text;
    // The statistics and the summary text are usable without a window; from here on, controls are
    // needed.
    if (!m_hWnd)
        return;
    SetDlgItemText(IDC_SUMMARY, m_strSummary);
    // For the backsight the button means apply. A foresight must be unstored and have a mean
    // direction, zenith and distance.
    const bool okOn = &p == m_backsight ? canApply != 0
                                        : !p.stored && defined(p.mean.hz) && defined(p.mean.zenith) &&
                                              defined(p.mean.slopeDist);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(okOn ? TRUE : FALSE);
    if (!m_grid.m_hWnd)
        return;
    m_grid.SetRowCount(static_cast<int>(p.readings.size()) + 1);
    int row = 1;
    for (const auto& obs : p.readings) {
        const Shot& r = obs.reading;
        CString face;
        face.Format(L"%d", obs.face + 1);
        if (auto* check = dynamic_cast<CGridCellCheck*>(m_grid.SetCellType(row, 0, GridCellKind::Check)))
            check->SetCheck(obs.used ? TRUE : FALSE);
        m_grid.SetItemText(row, 1, face);
        // The mean is normalized but a reading may not be: for a mean of 0 and a reading of
        // 360.001, plain subtraction would show -360.001.
        m_grid.SetItemText(row, 2, defined(p.mean.hz) && defined(r.hz) ? Angle(difazm(p.mean.hz, r.hz)) : Text(23257));
        m_grid.SetItemText(row, 3, defined(p.mean.zenith) && defined(r.zenith) ? Angle(difazm(p.mean.zenith, r.zenith))
                                                                                 : Text(23258));
        m_grid.SetItemText(row, 4, defined(p.mean.slopeDist) && defined(r.slopeDist)
                                       ? Length(p.mean.slopeDist - r.slopeDist)
                                       : Text(23259));
        ++row;
    }
    // Widths follow the texts so that no residual is cut short.
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Invalidate();
}

void CMultiSetObsDlg::SetReadingUsed(int index, int used)
{
    if (!m_point || index < 0 || index >= static_cast<int>(m_point->readings.size()))
        return;
    structMultiSetObsRec& obs = m_point->readings[static_cast<size_t>(index)];
    used = used ? 1 : 0;
    // Face counts cover used readings only, so they move just when the flag really changes; a
    // repeated call with the same value must not count twice. GetTurnReading relies on them to
    // choose the face.
    if (obs.used != used) {
        obs.used = used;
        m_point->faceCount[obs.face] += used ? 1 : -1;
    }
    Refresh();
}

void CMultiSetObsDlg::OnGridClick(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const CCellID cell = m_grid.GetFocusCell();
    if (!m_point || cell.row < 1 || cell.col != 0 || cell.row > static_cast<int>(m_point->readings.size()))
        return;
    auto* check = dynamic_cast<CGridCellCheck*>(m_grid.GetCell(cell.row, 0));
    // The check cell's state is taken as the new value. If the cell is of another kind, the
    // record's own flag is inverted instead.
    const int used = check ? (check->GetCheck() ? 1 : 0) : 1 - m_point->readings[static_cast<size_t>(cell.row - 1)].used;
    SetReadingUsed(cell.row - 1, used);
}

void CMultiSetObsDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SUMMARY, m_strSummary);
}

BOOL CMultiSetObsDlg::OnInitDialog()
{
    SetTitle(Text(IDS_OBS_TITLE));
    SetButtonLayout(1);
    SetOkButton(Text(m_point && m_point == m_backsight ? IDS_APPLY : IDS_STORE));
    SetCancelButton(Text(IDS_CLOSE));
    SetHelpFile(L"measurement_mode_muti_set.htm");
    CXGDialog::OnInitDialog();
    if (!m_grid.m_hWnd)
        m_grid.SubclassDlgItem(IDC_GRID, this);
    m_grid.ShowWindow(SW_SHOW);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetColumnCount(5);
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    // Greek capital delta: the last three columns show the mean minus the reading, not the reading
    // itself.
    const CString delta(L"\u0394");
    const CString headers[] = {Text(23245), Text(23246), delta + Text(23247), delta + Text(23248), delta + Text(23249)};
    for (int c = 0; c < 5; ++c) {
        m_grid.SetItemText(0, c, headers[c]);
    }
    Refresh();
    return TRUE;
}

void CMultiSetObsDlg::OnOK()
{
    CSetupManager* setup = Manager();
    if (!m_point || !setup)
        return;
    // The backsight is applied to the setup rather than stored as a point. The dialog stays open,
    // and the refresh turns the button off because the set is now marked as applied.
    if (m_point == m_backsight) {
        if (!CanApplyBacksight())
            return;
        setup->ApplyBacksightSet(&m_summary);
        m_point->backsightApplied = 1;
        Refresh();
        return;
    }
    if (!defined(m_point->mean.hz)) {
        CPrompt(Text(IDS_PRODUCT)).ShowNotice(Text(IDS_NO_MEAN_HZ));
        return;
    }
    T2* t2 = Driver();
    // Angular sigmas are held in degrees and passed in arc seconds: 0.001 degrees becomes 3.6. A
    // refusal leaves the point unstored and the dialog open.
    if (t2 && !t2->CheckTolerances(Text(IDS_PRODUCT), m_point->sigma.hz * 3600.0, m_point->sigma.zenith * 3600.0,
                                   m_point->sigma.slopeDist))
        return;
    COrientate& current = *setup->GetOrientate();
    const COrientate& saved = *setup->GetMultiSetOrientation();
    // The foresight must be computed from the setup the series was observed with, so the station,
    // backsight and instrument height saved for it replace the current ones, with the mean
    // backsight shot in place of a single reading.
    if (m_summary.setupOrientation.IsReady(0)) {
        current.Clear();
        current.stationPoint = saved.stationPoint;
        current.backsightPoint = saved.backsightPoint;
        current.backsightAzimuth = saved.backsightAzimuth;
        current.instrumentHeight = saved.instrumentHeight;
        current.stationSet = current.backsightObserved = current.heightSet = 1;
        current.backsightShot = m_backsight ? m_backsight->mean : current.backsightShot;
        CKestrovaApp* app = App();
        CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
        if (t2)
            t2->SetTargetHeight(util ? util->ConvertLength(saved.instrumentHeight, 0, 1) : saved.instrumentHeight, 4);
    } else if (m_backsight) {
        current.backsightShot = m_backsight->mean;
        current.backsightObserved = 1;
    }
    // The setup manager can reach this dialog while it stores. The pointer is taken back whether
    // or not storing succeeds, because OnReadings creates the dialog as a local object that is
    // soon gone.
    setup->SetMultiSetObservationDialog(this);
    Shot mean = m_point->mean;
    Pnt stored;
    const int ok = setup->StoreShot(&mean, kStoreModeMultiSet, m_point->name, &stored);
    setup->SetMultiSetObservationDialog(nullptr);
    if (ok) {
        m_point->stored = 1;
        m_point->observable = 0;
        // The record takes over the name the point was actually stored under, which need not be
        // the one asked for.
        m_point->name = stored.GetIdTxt();
        Refresh();
        EndDialog(IDCANCEL);
        return;
    }
    Refresh();
}

// Writes the set in a fixed order: the note with the sigmas, the heights, the setup, then the used
// backsight and foresight readings. Unused readings are left out.
void CMultiSetObsDlg::WriteRawRecords(const Pnt& stored)
{
    CKestrovaApp* app = App();
    CTDSRaw* raw = app ? app->GetRawFile() : nullptr;
    CSetupManager* setup = Manager();
    T2* t2 = Driver();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    if (!raw || !setup || !m_point)
        return;
    const structMultiSetListRec& p = *m_point;
    // Angular limits come in arc seconds and are divided down to degrees to match the sigmas; a
    // limit of 18 becomes 0.005. Without a driver the limits are 0, so any sigma above zero is
    // marked.
    const double hzLimit = t2 ? t2->GetLimitValue(4) / 3600.0 : 0.0;
    const double vLimit = t2 ? t2->GetLimitValue(5) / 3600.0 : 0.0;
    const double dMetres = t2 ? t2->GetLimitValue(6) : 0.0;
    const double dLimit = util ? util->ConvertLength(dMetres, 1, 0) : dMetres;
    // A sigma equal to its limit passes, and an unset one gets no mark.
    auto mark = [](double sigma, double limit) {
        return defined(sigma) && sigma > limit ? Text(IDS_OUT_OF_TOLERANCE) : CString();
    };
    CString note;
    note.Format(Text(IDS_SIGMA_NOTE).GetString(), Angle(p.sigma.hz).GetString(), mark(p.sigma.hz, hzLimit).GetString(),
                Angle(p.sigma.zenith).GetString(), mark(p.sigma.zenith, vLimit).GetString(),
                Length(p.sigma.slopeDist).GetString(), mark(p.sigma.slopeDist, dLimit).GetString());
    raw->WriteNote(note);
    raw->WriteHeights(setup->GetMultiSetOrientation()->instrumentHeight, p.mean.targetHt, 1);
    COrientate& current = *setup->GetOrientate();
    const Pnt* station = current.GetStationPnt();
    const Pnt* backsight = current.GetBacksightPnt();
    Pnt stationCopy = station ? *station : Pnt();
    raw->WriteSetup(&stationCopy, backsight, current.backsightAzimuth, current.backsightShot, 0);
    if (m_backsight)
        for (const auto& obs : m_backsight->readings)
            if (obs.used)
                raw->WriteRoundBacksight(stationCopy, backsight, ToObservedFace(obs));
    // Single readings are written here, not the mean, each tied to the point as it was stored.
    for (const auto& obs : p.readings)
        if (obs.used)
            raw->WriteRoundForesight(stationCopy, stored, ToObservedFace(obs));
}
