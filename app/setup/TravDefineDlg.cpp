#include "app/setup/TravDefineDlg.h"

#include <cmath>

#include "app/core/EntryRefusal.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mapview/NDCModel.h"
#include "app/mapview/NDCView.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/Orientate.h"
#include "app/setup/TravCloseDlg.h"
#include "compute/StatusRecords.h"
#include "compute/cogo_angles.h"
#include "framework/DDX.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(KVGetApp()); }

CSvPnts* Store()
{
    CKestrovaApp* app = App();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

// The stored point nearest to target in plan, not target itself, within
// radius; an empty point when there is none.
Pnt Nearest(const Pnt& target, double radius)
{
    Pnt result;
    CSvPnts* store = Store();
    if (!store || target.key == 0 || target.easting == UNSET_VALUE || target.northing == UNSET_VALUE)
        return result;
    CgPointKV* found = store->FindNearestPoint(target.northing, target.easting, target.GetIdTxt(), 0, 0);
    if (!found)
        return result;
    Pnt p;
    found->getPnt(&p);
    if (std::hypot(p.easting - target.easting, p.northing - target.northing) <= radius)
        result = p;
    return result;
}

// The closing azimuth (a grid azimuth, degrees) as the job shows
// directions: a south azimuth half a turn on, a bearing by its quadrant.
CString AzimuthText(const CSurveyUtility& util, double azimuth)
{
    CString text;
    if (azimuth != UNSET_VALUE)
        util.FormatAngle(text, util.ToDisplayDirection(azimuth), 1, 0, 0, -1);
    return text;
}

// The stored point of that identifier into pnt; 0 when there is none.
int Lookup(const CString& id, Pnt* pnt)
{
    CSvPnts* store = Store();
    CgPointKV* found = store && !id.IsEmpty() ? store->FindPoint(id) : nullptr;
    if (!found)
        return 0;
    found->getPnt(pnt);
    return 1;
}

} // namespace

IMPLEMENT_DYNAMIC(CTravDefineDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CTravDefineDlg, CXGDialog)
ON_BN_CLICKED(CTravDefineDlg::IDC_MODE_STATION, OnModeStation)
ON_BN_CLICKED(CTravDefineDlg::IDC_MODE_OBSERVE, OnModeObserve)
ON_BN_CLICKED(CTravDefineDlg::IDC_MODE_AZIMUTH, OnModeAzimuth)
ON_EN_KILLFOCUS(CTravDefineDlg::IDC_CLOSING_REFERENCE, OnReferenceChanged)
ON_EN_KILLFOCUS(CTravDefineDlg::IDC_CLOSING_STATION, OnStationChanged)
ON_EN_KILLFOCUS(CTravDefineDlg::IDC_AZIMUTH, OnAzimuthChanged)
ON_BN_CLICKED(CTravDefineDlg::IDC_PICK_REFERENCE, OnPickReference)
ON_BN_CLICKED(CTravDefineDlg::IDC_PICK_STATION, OnPickStation)
END_MESSAGE_MAP()

CTravDefineDlg::CTravDefineDlg(CWnd* pParent) : CXGDialog(IDD, pParent) {}

CTravDefineDlg::~CTravDefineDlg() = default;

void CTravDefineDlg::DoDataExchange(CDataExchange* pDX)
{
    CXGDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CURRENT_STATION, m_currentText);
    DDX_Text(pDX, IDC_LAST_FORESIGHT, m_foresightText);
    // A field holding a refused entry keeps it while the fields are written
    // anew: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_CLOSING_REFERENCE, m_referenceId);
    kv::entry::DDX_Entry(pDX, IDC_CLOSING_STATION, m_stationId);
    // A refused azimuth keeps its entry: the surveyor is correcting it.
    kv::entry::DDX_Entry(pDX, IDC_AZIMUTH, m_azimuthText);
}

BOOL CTravDefineDlg::OnInitDialog()
{
    SetTitle(CString(CLoadStr(25915)));
    SetButtonLayout(1);
    SetOkButton(CString(CLoadStr(25916)));
    SetHelpFile(L"traverse_report.htm");
    CXGDialog::OnInitDialog();
    for (auto [button, id, tip] : {std::tuple{&m_pickStation, int(IDC_PICK_STATION), 25918u},
                                   std::tuple{&m_pickReference, int(IDC_PICK_REFERENCE), 25919u}}) {
        if (button->m_hWnd || button->SubclassDlgItem(id, this))
            button->Initialize(this, id, 0, CString(CLoadStr(tip)), 0, 0, 1);
    }
    for (auto [edit, id] : {std::pair{&m_azimuthEntry, int(IDC_AZIMUTH)}, std::pair{&m_stationEntry, int(IDC_CLOSING_STATION)},
                            std::pair{&m_referenceEntry, int(IDC_CLOSING_REFERENCE)}}) {
        if (edit->m_hWnd || edit->SubclassDlgItem(id, this))
            edit->SetLimitText(256);
    }

    // The list and the status are rebuilt from the log; the entries must
    // not act on the half-built state meanwhile.
    m_busy = 1;
    CKestrovaApp* app = App();
    if (CTDSRaw* raw = app ? app->GetRawFile() : nullptr)
        raw->ProcessFile(1, CString(), 1);
    m_busy = 0;
    if (!m_status && app)
        m_status = app->GetState();
    if (!m_status)
        return TRUE;
    TravStat& trav = m_status->trav;

    const bool running = trav.pnt4.key != 0;
    m_currentText.Empty();
    m_foresightText.Empty();
    if (running) {
        m_currentText.Format(CLoadStr(25920).GetString(), trav.pnt4.GetIdTxt().GetString());
        m_foresightText.Format(CLoadStr(25921).GetString(), trav.pnt5.GetIdTxt().GetString());
    }
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(running ? TRUE : FALSE);

    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    const double radius = util ? util->ConvertLength(3.0, 1, 0) : 3.0;
    if (trav.pnt7.key == 0)
        trav.pnt7 = Nearest(trav.pnt5, radius);
    if (trav.pnt6.key == 0)
        trav.pnt6 = Nearest(trav.pnt4, radius);
    m_referenceId = trav.pnt7.GetIdTxt();
    m_stationId = trav.pnt6.GetIdTxt();
    m_azimuthText = util ? AzimuthText(*util, trav.closingAzimuth) : CString();
    UpdateData(FALSE);
    SetMode(m_mode);
    return TRUE;
}

void CTravDefineDlg::SetMode(int mode)
{
    m_mode = mode;
    if (m_status)
        m_status->trav.closureKind = mode == 1 ? 5 : 4;
    if (m_hWnd) {
        const BOOL byPoints = mode != 2 ? TRUE : FALSE;
        for (int id : {int(IDC_CLOSING_REFERENCE), int(IDC_PICK_REFERENCE)})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(byPoints);
        for (int id : {int(IDC_AZIMUTH), int(IDC_AZIMUTH_LABEL)})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(!byPoints);
    }
    UpdateControls();
}

void CTravDefineDlg::OnModeStation() { SetMode(0); }
void CTravDefineDlg::OnModeObserve() { SetMode(1); }
void CTravDefineDlg::OnModeAzimuth() { SetMode(2); }

void CTravDefineDlg::UpdateControls()
{
    if (m_hWnd) {
        CheckDlgButton(IDC_MODE_STATION, m_mode == 0 ? 1 : 0);
        CheckDlgButton(IDC_MODE_OBSERVE, m_mode == 1 ? 1 : 0);
        CheckDlgButton(IDC_MODE_AZIMUTH, m_mode == 2 ? 1 : 0);
    }
    if (!m_status)
        return;
    TravStat& trav = m_status->trav;
    Pnt found;
    if (Lookup(trav.pnt7.GetIdTxt(), &found) && m_mode != 2)
        trav.pnt7 = found;
    m_referenceId = trav.pnt7.GetIdTxt();
    if (Lookup(trav.pnt6.GetIdTxt(), &found))
        trav.pnt6 = found;
    else
        trav.pnt6.InitPnt();
    m_stationId = trav.pnt6.GetIdTxt();
    // Without both points there is no direction between them.
    if (m_mode != 2)
        trav.closingAzimuth = trav.pnt6.key != 0 && trav.pnt7.key != 0 ? azm(&trav.pnt6, &trav.pnt7) : UNSET_VALUE;
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    m_azimuthText = util ? AzimuthText(*util, trav.closingAzimuth) : CString();
    if (m_hWnd)
        UpdateData(FALSE);
}

void CTravDefineDlg::OnReferenceChanged()
{
    if (m_busy || !m_status)
        return;
    UpdateData(TRUE);
    CString name = m_referenceId;
    Pnt found;
    // A name that is no point of the project stays in its field, refused:
    // the traverse is never closed on a point the surveyor did not name.
    if (!name.Trim().IsEmpty() && m_mode != 2 && !Lookup(name, &found))
        kv::entry::RefuseMissingPoint(GetDlgItem(IDC_CLOSING_REFERENCE), name);
    OnEntryChanged();
}

void CTravDefineDlg::OnStationChanged()
{
    if (m_busy || !m_status)
        return;
    UpdateData(TRUE);
    CString name = m_stationId;
    Pnt found;
    if (!name.Trim().IsEmpty() && !Lookup(name, &found))
        kv::entry::RefuseMissingPoint(GetDlgItem(IDC_CLOSING_STATION), name);
    OnEntryChanged();
}

void CTravDefineDlg::OnEntryChanged()
{
    if (m_busy || !m_status)
        return;
    UpdateData(TRUE);
    TravStat& trav = m_status->trav;
    trav.pnt7.SetIdTxt(m_referenceId);
    trav.pnt6.SetIdTxt(m_stationId);
    UpdateControls();
}

bool CTravDefineDlg::ReadAzimuth()
{
    CKestrovaApp* app = App();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    CWnd* field = m_hWnd ? GetDlgItem(IDC_AZIMUTH) : nullptr;
    if (!util || !field || !m_status)
        return true;
    double& azimuth = m_status->trav.closingAzimuth;
    CString text;
    field->GetWindowText(text);
    // The text written for the azimuth held stands for it, to its last
    // decimal.
    if (text == AzimuthText(*util, azimuth))
        return true;
    if (text.Trim().IsEmpty()) {
        azimuth = UNSET_VALUE;
        return true;
    }
    // An azimuth that does not read is refused in its field: the traverse is
    // never closed on an azimuth the surveyor did not give. It is typed as
    // the job shows directions (a south azimuth in a south-azimuth job) and
    // held as a grid azimuth: half a turn back is the same turn again.
    double typed = 0.0;
    if (!kv::entry::ReadDirection(*util, field, GetTitle(), &typed))
        return false;
    azimuth = util->ToDisplayDirection(typed);
    return true;
}

void CTravDefineDlg::OnAzimuthChanged()
{
    if (m_busy || !m_status)
        return;
    UpdateData(TRUE);
    ReadAzimuth();
    OnEntryChanged();
}

void CTravDefineDlg::SetClosingPoints(int result, const Pnt& picked)
{
    if (!m_status)
        ResetTraverse(nullptr);
    if (!m_status)
        return;
    (result == kPickStation ? m_status->trav.pnt6 : m_status->trav.pnt7) = picked;
}

void CTravDefineDlg::DrawTraverse()
{
    NDCModel* model = NDCModel::Get();
    if (!model)
        return;
    for (int i = 0; i + 1 < GetRecordCount(); ++i)
        model->InsertConstructionLine(GetRecord(i)->pnt, GetRecord(i + 1)->pnt, 5, 1, 0);
    if (GetRecordCount() > 0 && m_status)
        model->InsertConstructionLine(GetRecord(GetRecordCount() - 1)->pnt, m_status->trav.pnt5, 5, 1, 0);
}

void CTravDefineDlg::OnPickReference()
{
    DrawTraverse();
    EndDialog(kPickReference);
}

void CTravDefineDlg::OnPickStation()
{
    DrawTraverse();
    EndDialog(kPickStation);
}

void CTravDefineDlg::OnOK()
{
    // The azimuth still being typed (Enter in the field) is read as leaving
    // the field reads it; one refused and still there stops here.
    const bool read = kv::entry::ReadPendingEntries(
        this, {int(IDC_AZIMUTH), int(IDC_CLOSING_REFERENCE), int(IDC_CLOSING_STATION)}, [this](int id) {
            if (id == IDC_AZIMUTH)
                return ReadAzimuth();
            id == IDC_CLOSING_REFERENCE ? OnReferenceChanged() : OnStationChanged();
            return !kv::entry::HoldsRefusedEntry(GetDlgItem(id));
        });
    if (!read)
        return;
    CTravCloseDlg closure(this, m_status, this);
    closure.DoModal();
}

void CTravDefineDlg::OnCancel()
{
    if (NDCModel* model = NDCModel::Get())
        model->ClearConstructionLines(0);
    CKestrovaApp* app = App();
    if (NDCView* view = app ? app->GetNDCView() : nullptr)
        view->UpdateDisplay(0);
    EndDialog(IDCANCEL);
}

void CTravDefineDlg::ResetTraverse(TscStat* status)
{
    if (!status) {
        CKVBaseApp* app = KVGetApp();
        status = app ? app->GetState() : nullptr;
    }
    m_status = status;
    if (!m_status)
        return;
    TravStat& trav = m_status->trav;
    trav.workInt = 0;  // traverses started
    trav.pnt1.InitPnt();
    trav.pnt2.InitPnt();
    trav.pnt4.InitPnt();
    trav.pnt5.InitPnt();
    if (!m_endPointsSet) {
        trav.pnt6.InitPnt();
        trav.pnt7.InitPnt();
        m_endPointsSet = 1;
    }
}

void CTravDefineDlg::AddRecord(const Pnt& point, const Shot* observation, int kind)
{
    auto record = std::make_unique<structTravRec>();
    record->pnt = point;
    if (observation)
        record->shot = *observation;
    record->type = kind;
    m_records.push_back(std::move(record));
}

void CTravDefineDlg::RemoveLastRecord()
{
    if (!m_records.empty())
        m_records.pop_back();
}

structTravRec* CTravDefineDlg::GetRecord(int index) const
{
    return index >= 0 && index < GetRecordCount() ? m_records[static_cast<size_t>(index)].get() : nullptr;
}

void CTravDefineDlg::StartTraverse(COrientate* orientation)
{
    ClearRecords();
    if (!orientation || !orientation->IsReady(1))
        return;
    if (!m_status)
        ResetTraverse(nullptr);
    const Pnt* station = orientation->GetStationPnt();
    const Pnt* backsight = orientation->GetBacksightPnt();
    if (!station)
        return;
    if (m_status) {
        TravStat& trav = m_status->trav;
        trav.pnt1 = *station;
        if (backsight)
            trav.pnt2 = *backsight;
        else
            trav.pnt2.InitPnt();
        trav.pnt4 = *station;
        trav.totalDist = 0.0;
        trav.legCount = 0;
        ++trav.workInt;
    }
    if (backsight && backsight->key != 0)
        AddRecord(*backsight, nullptr, kTravBacksight);
    AddRecord(*station, nullptr, kTravStart);
}
