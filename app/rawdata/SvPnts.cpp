#include "app/rawdata/SvPnts.h"

#include <vector>

#include "app/core/CurrentProject.h"
#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/Sound.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/figures/Figures.h"
#include "app/figures/PtLookup.h"
#include "app/mainframe/MainFrame.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CCgPointDBKV.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/StakingListKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/RawApp.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "app/tsui/T2DialogBar.h"
#include "compute/FeatureControl.h"
#include "compute/Pnt.h"
#include "compute/crds.h"
#include "compute/str_utils.h"
#include "core/files.h"
#include "core/wcrt.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"
#include "kits/CProgressWnd.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr int kLineCommandCurve = 2333;
constexpr int kLineCommandSpline = 2334;
// Names tried before GetUnusedName gives up on finding a free one.
constexpr int kMaxNameTries = 100000;
// Roles that count as staked.
constexpr int kRoleStaked = 3;
constexpr int kRoleStakedToo = 8;
constexpr int kRoleToStakeOut = 2;
// The measurement mode the instrument bar falls back to once the station is
// gone.
constexpr int kModeAfterStationLost = 36;

constexpr UINT IDS_DELETE_TITLE = 23839;
constexpr UINT IDS_TABLE_TITLE = 27589;
constexpr UINT IDS_FOLDER_GONE_NOT_STORED = 37621;
constexpr UINT IDS_DELETE_STATION = 15301;
constexpr UINT IDS_DELETE_STATION_CODE = 15302;
constexpr UINT IDS_DELETE_BACKSIGHT = 15303;
constexpr UINT IDS_DELETE_BACKSIGHT_CODE = 15304;
constexpr UINT IDS_UNDO_TITLE = 25088;
constexpr UINT IDS_UNDO_NOTHING = 25089;
constexpr UINT IDS_UNDO_ASK = 25091;
constexpr UINT IDS_TRANSFORM_TITLE = 25100;
constexpr UINT IDS_TRANSFORM_PROGRESS = 25101, IDS_TRANSFORM_PROGRESS_ONE = 37678;
constexpr UINT IDS_TRANSFORM_NOTE = 25102;
constexpr UINT IDS_TRANSFORM_ONE = 25103;
constexpr UINT IDS_TRANSFORM_MANY = 25104;
constexpr UINT IDS_TRANSFORM_NONE = 25105;
constexpr UINT IDS_TRANSFORM_PROMPT = 25106;
constexpr UINT IDS_VERTEX_TITLE = 25119;
constexpr UINT IDS_VERTEX_ASK = 25120;
constexpr UINT IDS_ERROR_FIRST = 15081;     // codes 1, 2
constexpr UINT IDS_ERROR_DETAIL = 15083;    // codes 4 to 8
constexpr UINT IDS_ERROR_NAMED = 15088;     // codes 10 to 17
constexpr UINT IDS_ERROR_OTHER = 15096;

using rawapp::app_object;

CFigures* figures()
{
    CKestrovaApp* app = app_object();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetFigures() : nullptr;
}

COrientate* orientation()
{
    CKestrovaApp* app = app_object();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    return setup ? setup->GetOrientate() : nullptr;
}

bool same_point(const CgPoint* setupPoint, const CgPointKV* point)
{
    return setupPoint && point && (setupPoint == point || setupPoint->getName() == point->getName());
}

// The point's photo in the project folder. A point name is not a path: its
// separators would reach other folders, so they are read as '_', as the
// voice notes read them.
CString photo_path(const CString& folder, const CString& name)
{
    CString id = name;
    id.Replace(L'/', L'_');
    id.Replace(L'\\', L'_');
    CString path;
    path.Format(L"%s%s.jpg", folder, id);
    return path;
}

// Moves a point's file to the file of its new name, unless that name has a
// file already (which stays the other point's).
void move_attachment(const CString& from, const CString& to)
{
    if (from == to || !CProjectFiles::FileExists(from) || CProjectFiles::FileExists(to))
        return;
    _wrename(from, to);
}

CTDSRaw* raw_log()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetRawFile() : nullptr;
}

}  // namespace

int CSvPnts::s_askVertex = 1;
int CSvPnts::s_useExistingVertex = 0;

CSvPnts::CSvPnts() { m_PntNames.SetMaxNameLen(kMaxNameLength); }

CSvPnts::~CSvPnts() { ReleasePoints(); }

void CSvPnts::SetPoints(CgPointsKV* points)
{
    if (points == m_points)
        return;
    ReleasePoints();
    m_points = points;
}

void CSvPnts::ReleasePoints()
{
    if (!m_points)
        return;
    for (const auto& entry : m_points->GetPointCollection())
        entry.second->setNDCkey(0);
    LXDocKV& job = TheLXDoc();
    if (job.GetActivePoints() == m_points)
        job.SetActivePoints(nullptr);
    if (job.GetCurrentPoints() == m_points)
        job.SetCurrentPoints(nullptr);
    // Closed here, where a write that fails can still be told.
    m_points->CloseDatabase();
    delete m_points;
    m_points = nullptr;
}

void CSvPnts::ClearRecentNames()
{
    for (CString& name : m_recent)
        name.Empty();
    for (auto& earlier : m_earlier)
        earlier.reset();
}

CString CSvPnts::GetRecentName(int index) const
{
    return index >= 0 && index < kRecentCount ? m_recent[Slot(index)] : CString();
}

void CSvPnts::PushRecentName(const CString& name) { PushRecent(name, nullptr); }

void CSvPnts::PushRecent(const CString& name, std::unique_ptr<Earlier> earlier)
{
    if (name.IsEmpty())
        return;
    // The oldest slot becomes the newest; its name's storage is reused.
    m_first = Slot(kRecentCount - 1);
    m_recent[m_first] = name;
    if (!m_spareEarlier)
        m_spareEarlier = std::move(m_earlier[m_first]);
    m_earlier[m_first] = std::move(earlier);
}

CgPoint* CSvPnts::IdLookup(long key)
{
    return key > 0 && m_points ? m_points->FindByKey(key) : nullptr;
}

int CSvPnts::ValidatePointName(const wchar_t* name)
{
    if (!name || !*name)
        return 0;
    CKVBaseApp* app = KVGetApp();
    const int alphanumeric = app ? app->GetAlphaNumericID() : 1;
    if (alphanumeric != 0 || str_isIntStr(name)) {
        if (CString(name).GetLength() > kMaxNameLength) {
            m_errorCode = kErrorNameTooLong;
            m_errorName = name;
            return 0;
        }
        return 1;
    }
    m_errorCode = kErrorNotNumeric;
    m_errorName = name;
    return 0;
}

int CSvPnts::GetErrorText(CString& message, CString& detail, CString& third, int* code)
{
    message.Empty();
    detail.Empty();
    third.Empty();
    if (code)
        *code = m_errorCode;
    const int pending = m_errorCode;
    if (pending != 0) {
        detail.Format(L"\"%s\"", m_errorName);
        UINT id = IDS_ERROR_OTHER;
        if (pending == 1 || pending == 2)
            id = IDS_ERROR_FIRST + static_cast<UINT>(pending - 1);
        else if (pending >= 4 && pending <= 8)
            id = IDS_ERROR_DETAIL + static_cast<UINT>(pending - 4);
        else if (pending >= 10 && pending <= 17)
            id = IDS_ERROR_NAMED + static_cast<UINT>(pending - 10);
        message = CLoadStr(id);
        if (pending >= 4 && pending <= 8)
            detail = m_errorDetail;
    }
    m_errorCode = 0;
    m_errorDetail.Empty();
    m_errorName.Empty();
    return pending != 0 ? 1 : 0;
}

CgPointKV* CSvPnts::FindPoint(const CString& name) const
{
    if (name.IsEmpty() || !m_points)
        return nullptr;
    return m_points->FindPoint(name);
}

CgPointKV* CSvPnts::LookupPoint(const wchar_t* name) const
{
    if (!name || !*name)
        return nullptr;
    return FindPoint(CString(name));
}

CgPointKV* CSvPnts::FindDocPoint(const CString& name)
{
    CgPointsKV* group = TheLXDoc().GetActivePoints();
    if (name.IsEmpty() || !group)
        return nullptr;
    return group->FindPoint(name);
}

int CSvPnts::GetPointCount() const { return m_points ? m_points->GetPointCount() : 0; }

CString CSvPnts::GetUnusedName(const CString& start)
{
    CString name = start;
    for (int tries = 0; tries < kMaxNameTries && PointExists(name); ++tries) {
        CString next = name;
        m_PntNames.IncrementName(next);
        if (next == name)
            break;
        name = next;
    }
    return name;
}

int CSvPnts::ReadPoint(Pnt* out, const CString& name) const
{
    CgPointKV* point = FindPoint(name);
    if (!point || !out)
        return 0;
    point->getPnt(out);
    return 1;
}

CgPointKV* CSvPnts::PointOfCurrentRecord() const
{
    CCgPointDBKV* table = m_points ? m_points->GetTable() : nullptr;
    return table ? FindPoint(table->ReadName()) : nullptr;
}

CgPointKV* CSvPnts::FindNearestPoint(double northing, double easting, const CString& excludedName, int roleFilter,
                                     int skipStaked)
{
    CCgPointDBKV* table = m_points && m_points->IsTableOpen() ? m_points->GetTable() : nullptr;
    if (!table)
        return nullptr;
    CgPointKV reference;
    reference.setNorthing(northing);
    reference.setEasting(easting);
    reference.setElevation(0.0);

    // The occupied station is left out only while the instrument is there
    // to measure from it.
    CString station;
    CKestrovaApp* app = app_object();
    T2* t2 = app ? app->GetT2() : nullptr;
    if (t2 && t2->IsConnected()) {
        if (COrientate* o = orientation()) {
            if (o->stationPoint)
                station = o->stationPoint->getName();
        }
    }

    CString best;
    double bestDistance = 0.0;
    bool found = false;
    const long count = table->RecCount();
    long visited = 0;
    for (int ok = table->RecFirst(); ok && visited <= count; ok = table->RecNext()) {
        ++visited;
        CgPointKV record;
        table->RecToPoint(&record);
        const CString name = record.getName();
        if (name.IsEmpty() || name == excludedName)
            continue;
        if (!station.IsEmpty() && name == station)
            continue;
        if (roleFilter != 0 && record.getRole() != roleFilter)
            continue;
        if (skipStaked != 0 && (record.getRole() == kRoleStaked || record.getRole() == kRoleStakedToo))
            continue;
        const double distance = record.Distance(&reference, 0);
        if (!found || distance < bestDistance) {
            found = true;
            bestDistance = distance;
            best = name;
        }
    }
    return found ? FindPoint(best) : nullptr;
}

CgPointKV* CSvPnts::GetFirstPoint()
{
    CCgPointDBKV* table = m_points && m_points->IsTableOpen() ? m_points->GetTable() : nullptr;
    return table && table->RecFirst() ? PointOfCurrentRecord() : nullptr;
}

CgPointKV* CSvPnts::GetLastPoint()
{
    CCgPointDBKV* table = m_points && m_points->IsTableOpen() ? m_points->GetTable() : nullptr;
    return table && table->RecLast() ? PointOfCurrentRecord() : nullptr;
}

int CSvPnts::StepPoint(Pnt* pnt, bool forward)
{
    if (!pnt)
        return 0;
    if (pnt->GetIdTxt().IsEmpty()) {
        CgPointKV* first = GetFirstPoint();
        if (!first)
            return 0;
        first->getPnt(pnt);
        return 1;
    }
    if (!PointExists(pnt->GetIdTxt()))
        return 0;
    CCgPointDBKV* table = m_points->IsTableOpen() ? m_points->GetTable() : nullptr;
    if (!table || !table->RecFind(pnt->GetIdTxt()))
        return 0;
    if (!(forward ? table->RecNext() : table->RecPrev()))
        return 0;
    CgPointKV record;
    table->RecToPoint(&record);
    // Past either end the engine leaves no record with a name.
    if (record.getName().IsEmpty())
        return 0;
    record.getPnt(pnt);
    pnt->status = 1;
    return 1;
}

int CSvPnts::GetNextPoint(Pnt* pnt) { return StepPoint(pnt, true); }

int CSvPnts::GetPreviousPoint(Pnt* pnt) { return StepPoint(pnt, false); }

int CSvPnts::StorePoint(Pnt* pnt, int overwrite, int updateSurface, int role, int dtmAttribute, int survKind,
                        int geometry, int zoneNumber, int lineCommand, int addToRecent)
{
    if (!pnt || !m_points)
        return 0;
    return StorePoint(pnt, FindPoint(pnt->idTxt), overwrite, updateSurface, role, dtmAttribute, survKind, geometry,
                      zoneNumber, lineCommand, addToRecent);
}

int CSvPnts::StorePoint(Pnt* pnt, CgPointKV* held, int overwrite, int /*updateSurface*/, int role, int dtmAttribute,
                        int survKind, int geometry, int zoneNumber, int lineCommand, int addToRecent)
{
    if (!pnt || !m_points)
        return 0;
    // A point stored on its own is in the project's folder when this says
    // so: with the folder gone (its card taken out) or another folder in its
    // place, it is not stored, and the surveyor is told at the store he
    // asked for. A bulk run checks at its own steps.
    if (m_points->GetAutoFlush() == 1)
        if (auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp()); app && !app->ProjectFolderHolds()) {
            CString folder = app->GetProjectPath();
            if (folder.Right(1) == L"/")
                folder = folder.Left(folder.GetLength() - 1);
            CString text;
            text.Format(CLoadStr(IDS_FOLDER_GONE_NOT_STORED), pnt->idTxt.GetString(), folder.GetString());
            TellSurveyor(CLoadStr(IDS_TABLE_TITLE), text);
            return 0;
        }
    CgPointKV* point = held;
    bool created = false;
    std::unique_ptr<Earlier> earlier;
    if (!point) {
        point = new CgPointKV(m_points);
        created = true;
        point->setName(pnt->idTxt);
        pnt->key = 0;
        point->Init(pnt, 1);
    } else {
        if (overwrite != 1)
            return 0;
        // Undo brings these back. The record is filled whole (getPnt
        // starts it afresh) and the rest is set here.
        earlier = m_spareEarlier ? std::move(m_spareEarlier) : std::make_unique<Earlier>();
        point->getPnt(&earlier->pnt);
        earlier->role = point->getRole();
        earlier->dtmAttribute = point->getDTMAttribute();
        earlier->survKind = point->getPntSurv();
        if (role == 0)
            role = point->getRole();
        if (dtmAttribute == 0)
            dtmAttribute = point->getDTMAttribute();
        point->Init(pnt, 1);
    }
    if (role)
        point->setRole(role);
    if (dtmAttribute)
        point->setDTMAttribute(dtmAttribute);
    if (survKind)
        point->setPntSurv(survKind);
    point->setPointGeometry(geometry);
    point->setPointGeometry(lineCommand == kLineCommandCurve || lineCommand == kLineCommandSpline ? 2 : 1);
    if (zoneNumber > 0)
        point->setZoneNumber(static_cast<unsigned int>(zoneNumber));

    // The group did not take it: nothing else holds a new point, and a
    // stored one shows what its record still holds.
    auto giveUp = [&]() {
        if (created) {
            delete point;
        } else if (earlier) {
            point->Init(&earlier->pnt, 1);
            point->setRole(earlier->role);
            point->setDTMAttribute(earlier->dtmAttribute);
            point->setPntSurv(earlier->survKind);
        }
        return 0;
    };
    CCgPointDBKV* table = m_points->GetTable();
    const long cutBefore = table ? table->GetCutTextCount() : 0;
    if (table && !table->FitRecord(point))
        return giveUp();
    const CCgPointDBKV::Fitted fitted(table, point);
    // A text the table will cut is cut in the caller's record as well: the
    // raw record written from it then carries what the table holds.
    if (table && table->GetCutTextCount() != cutBefore) {
        // The record's description is the point's code (CgPoint::Init).
        pnt->desc = point->getCode();
        pnt->note = point->getNote();
    }
    // An overwrite that changes none of the values a store record carries
    // (a role, a staked mark) leaves the log be: it holds the point so.
    const bool sameValues = earlier && !m_logAs && earlier->pnt.idTxt == pnt->idTxt &&
                            earlier->pnt.northing == pnt->northing && earlier->pnt.easting == pnt->easting &&
                            earlier->pnt.elevation == pnt->elevation && earlier->pnt.desc == pnt->desc &&
                            earlier->pnt.note == pnt->note;
    const long long logged = sameValues ? 0 : LogStore(*pnt, earlier && !earlier->pnt.note.IsEmpty());
    // The name was looked up above: a point created here is not filed yet.
    if (!m_points->StorePoint(point, created ? nullptr : point)) {
        // The log's record is taken back: a later reading of the log stores
        // what the table holds.
        if (CTDSRaw* raw = logged > 0 ? raw_log() : nullptr) {
            if (created) {
                raw->WriteDeletePoint(pnt->idTxt);
            } else if (earlier) {
                raw->WritePointNote(earlier->pnt, !pnt->note.IsEmpty());
                raw->WriteStorePoint(earlier->pnt);
            }
        }
        return giveUp();
    }
    pnt->key = static_cast<int>(point->GetKey());
    if (addToRecent == 1)
        PushRecent(point->getNameRef(), std::move(earlier));
    if (role == kRoleToStakeOut)
        TheLXDoc().stakingList().AddPoint(point, nullptr);
    // The surfaces built from the points follow the point group on their
    // own (SurfaceKV::PointsChanged).
    return 1;
}

CSvPnts::LogAs::LogAs(CSvPnts* store, StoreRecord writer) : m_store(store), m_writer(std::move(writer))
{
    if (m_store) {
        m_outer = m_store->m_logAs;
        m_store->m_logAs = &m_writer;
    }
}

CSvPnts::LogAs::LogAs(StoreRecord writer)
    : LogAs(dynamic_cast<CSvPnts*>(app_object() ? app_object()->GetPointsBase() : nullptr), std::move(writer))
{
}

CSvPnts::LogAs::~LogAs()
{
    if (m_store)
        m_store->m_logAs = m_outer;
}

long long CSvPnts::LogStore(const Pnt& pnt, bool noteCleared)
{
    // The log's own record read back writes none: nothing to count, and no
    // look for the program's log a record of a rebuild.
    if (m_logAs) {
        const auto* writer = m_logAs->target<void (*)(const Pnt&)>();
        if (writer && *writer == &NotLogged)
            return 0;
    }
    // A writer given may write to a log of its own (a run without the
    // program around it): it is called whatever the program's log is.
    CTDSRaw* raw = raw_log();
    const long long before = raw ? raw->GetIssuedRecordCount() : 0;
    // The note goes in front of whatever record stores the point.
    if (raw)
        raw->WritePointNote(pnt, noteCleared);
    if (m_logAs) {
        if (*m_logAs)
            (*m_logAs)(pnt);
    } else if (raw) {
        raw->WriteStorePoint(pnt);
    }
    return raw ? raw->GetIssuedRecordCount() - before : 0;
}

bool CSvPnts::MoveStoredPoint(CgPointKV* point, double east, double north, double elevation)
{
    Pnt before;
    point->getPnt(&before);
    point->setEasting(east);
    point->setNorthing(north);
    point->setElevation(elevation);
    CTDSRaw* raw = raw_log();
    // The log's record first, as for a store.
    if (raw) {
        Pnt moved;
        point->getPnt(&moved);
        raw->WriteAdjustedPoint(moved);
    }
    if (m_points->UpdatePoint(point) == 1) {
        point->DrawCoord();
        return true;
    }
    point->setEasting(before.easting);
    point->setNorthing(before.northing);
    point->setElevation(before.elevation);
    if (raw)
        raw->WriteAdjustedPoint(before);
    return false;
}

int CSvPnts::StoreVertexPoint(Pnt* pnt, const wchar_t* note)
{
    if (!pnt || !m_points)
        return 0;
    CgPointKV* existing = nullptr;
    if (m_points->FindPointAt(pnt->easting, pnt->northing, pnt->elevation, &existing)) {
        pnt->key = static_cast<int>(existing->GetKey());
        if (s_askVertex) {
            s_askVertex = 0;
            CPrompt prompt(CLoadStr(IDS_VERTEX_TITLE), 4);
            s_useExistingVertex = prompt.AskYesNo(CLoadStr(IDS_VERTEX_ASK), 1) == 1 ? 1 : 0;
        }
        if (s_useExistingVertex == 1)
            return 1;
    }

    pnt->key = 0;
    CString name;
    CKestrovaApp* app = app_object();
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
        name = setup->GetNextPointId();
    // A vertex never takes the name of a point that is stored already: that
    // point would be overwritten by the vertex.
    if (name.IsEmpty())
        name = L"1";
    name = GetUnusedName(name);
    if (PointExists(name))
        return 0;
    pnt->SetIdTxt(name);
    if (note)
        pnt->SetNote(note);
    if (!StorePoint(pnt, 1, 1, crds_roleNull(), crds_dtmNull(), 0, 1, 0, 0, 1)) {
        // The store's own reason first; the box then shows what is kept.
        ptlookup_keepError(this);
        ptlookup_showError(0);
        return 0;
    }
    // The next point is named after the vertex, as after any stored point.
    if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
        setup->SetNextPointId(pnt->GetIdTxt(), 0, 1);
    return 1;
}

int CSvPnts::RenamePoint(const CString& oldName, const CString& newName)
{
    if (newName.IsEmpty() || PointExists(newName))
        return 0;
    CgPointKV* point = FindPoint(oldName);
    if (!point)
        return 0;
    if (!m_points->RenamePoint(point, newName))
        return 0;
    if (CFigures* f = figures())
        f->RenamePoint(oldName, newName, point);
    m_points->RekeyPoint(oldName, point);
    // The voice note and photo follow the point: left under the old name
    // they would belong to whichever point takes that name next.
    const CString folder = CurrentProjectFolder();
    if (!folder.IsEmpty()) {
        CSound from;
        CSound to;
        from.SetFolder(folder);
        to.SetFolder(folder);
        if (from.SetPointName(oldName) && !to.SetPointName(newName))
            move_attachment(from.GetPath(), to.GetPath());
        move_attachment(photo_path(folder, oldName), photo_path(folder, newName));
    }
    return 1;
}

void CSvPnts::ClearStationOrientation(bool setMeasurementMode)
{
    CKestrovaApp* app = app_object();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    if (!setup)
        return;
    setup->GetOrientate()->Clear();
    setup->DrawOrientation(nullptr);
    if (!setMeasurementMode)
        return;
    // The frame may be gone at exit; no bar, nothing to set.
    if (auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd)) {
        if (CT2DialogBar* bar = frame->GetT2DialogBar())
            bar->SetMeasurementMode(kModeAfterStationLost);
    }
}

int CSvPnts::ConfirmDelete(CgPointKV* point)
{
    if (!point)
        return 0;
    COrientate* o = orientation();
    const bool isStation = o && same_point(o->stationPoint, point);
    const bool isBacksight = o && same_point(o->backsightPoint, point);
    if (!isStation && !isBacksight)
        return 1;
    const CString name = point->getName();
    const CString code = point->getCode();
    CString warning;
    if (isBacksight) {
        if (code.IsEmpty())
            warning.Format(CLoadStr(IDS_DELETE_BACKSIGHT), name);
        else
            warning.Format(CLoadStr(IDS_DELETE_BACKSIGHT_CODE), name, code);
    } else if (code.IsEmpty()) {
        warning.Format(CLoadStr(IDS_DELETE_STATION), name);
    } else {
        warning.Format(CLoadStr(IDS_DELETE_STATION_CODE), name, code);
    }
    CPrompt prompt(CLoadStr(IDS_DELETE_TITLE), 4);
    return prompt.AskYesNo(warning, 1) == 1 ? 1 : 0;
}

int CSvPnts::DeletePoint(CgPointKV* point, int confirm, int fromLog)
{
    if (!point)
        return 0;
    if (confirm == 1 && !ConfirmDelete(point))
        return 0;
    const CString name = point->getName();
    COrientate* o = orientation();
    const bool isStation = o && same_point(o->stationPoint, point);
    const bool isBacksight = o && same_point(o->backsightPoint, point);
    if (fromLog != 1) {
        if (CFigures* f = figures())
            f->RemovePoint(name);
        DeleteAttachments(name);
    }
    if (!m_points)
        return 0;
    // The setup refers to the point object, which is about to go.
    if (isStation || isBacksight)
        ClearStationOrientation(true);
    m_points->DeletePoint(point);
    return 1;
}

void CSvPnts::DeleteAttachments(const CString& name)
{
    const CString folder = CurrentProjectFolder();
    if (folder.IsEmpty() || name.IsEmpty())
        return;
    CSound sound;
    sound.SetFolder(folder);
    if (sound.SetPointName(name) && sound.FileExists())
        sound.DeleteFile();
    ::DeleteFile(photo_path(folder, name));
}

void CSvPnts::UndoLastPoint()
{
    CPrompt prompt(CLoadStr(IDS_UNDO_TITLE), 4);
    prompt.SetHelpFile(L"Undo_Point.htm");
    const int newest = Slot(0);
    if (m_recent[newest].IsEmpty()) {
        prompt.ShowNotice(CLoadStr(IDS_UNDO_NOTHING), CString(), nullptr, 594, 628);
        return;
    }
    CString question;
    question.Format(CLoadStr(IDS_UNDO_ASK), m_recent[newest]);
    if (prompt.AskYesNo(question, 1) != 1)
        return;
    if (CgPointKV* point = FindPoint(m_recent[newest])) {
        if (m_earlier[newest]) {
            // The store had overwritten an existing point: it gets its
            // earlier values back, and the log says so.
            Pnt earlier = m_earlier[newest]->pnt;
            earlier.key = 0;
            if (StorePoint(&earlier, 1, 1, m_earlier[newest]->role, m_earlier[newest]->dtmAttribute, 0, 1, 0, 0, 0)) {
                point = FindPoint(earlier.GetIdTxt());
                if (point)
                    point->setPntSurv(m_earlier[newest]->survKind);
            }
        } else {
            if (CTDSRaw* raw = raw_log())
                raw->WriteDeletePoint(point->getName());
            DeletePoint(point, 0);
        }
    }
    // The next older name becomes the most recent; the slot left over is
    // the oldest, empty.
    m_recent[newest].Empty();
    m_earlier[newest].reset();
    m_first = Slot(1);
}

int CSvPnts::TransformSelectedPoints(CGridCtrl* grid)
{
    if (!grid || !m_points || !m_points->IsTableOpen())
        return 0;
    CKestrovaApp* app = app_object();
    const int rows = grid->GetRowCount();
    CProgressWnd progress(app ? app->m_pMainWnd : nullptr, CLoadStr(IDS_TRANSFORM_TITLE), FALSE, TRUE);
    progress.SetRange(0, rows, 1);
    CString text;
    text.Format(CLoadStr::ForCount(IDS_TRANSFORM_PROGRESS, IDS_TRANSFORM_PROGRESS_ONE, rows), rows);
    progress.SetText(text);
    CTDSRaw* raw = raw_log();
    if (raw)
        raw->WriteNote(CString(CLoadStr(IDS_TRANSFORM_NOTE)));
    // The names first: rewriting a point may move its row in the sorted
    // view.
    CCgPointDBKV* table = m_points->GetTable();
    std::vector<CString> names;
    for (int row = 1; row < rows; ++row) {
        progress.StepIt();
        progress.PeekAndPump(FALSE);
        if (!grid->IsCellSelected(row, 1) || !table->RelateGoto(row))
            continue;
        CgPointKV record;
        table->RecToPoint(&record);
        names.push_back(record.getName());
    }
    CLTParamDlg* localisation = app ? app->GetLTParamDlg() : nullptr;
    int count = 0;
    for (const CString& name : names) {
        CgPointKV* point = FindPoint(name);
        if (!point)
            continue;
        double east = point->getEasting();
        double north = point->getNorthing();
        double elevation = point->getElevation();
        if (localisation)
            localisation->TransformPoint(&east, &north, &elevation);
        if (MoveStoredPoint(point, east, north, elevation))
            ++count;
    }
    progress.Hide();
    ClearStationOrientation(false);
    if (CFigures* figures = app ? app->GetFigures() : nullptr)
        figures->DrawAll();
    CString result;
    if (count == 1)
        result = CLoadStr(IDS_TRANSFORM_ONE);
    else if (count > 1)
        result.Format(CLoadStr(IDS_TRANSFORM_MANY), count);
    else
        result = CLoadStr(IDS_TRANSFORM_NONE);
    CPrompt message(CLoadStr(IDS_TRANSFORM_PROMPT), 4);
    message.ShowMessage(result, CString(), nullptr, 594, 628);
    return count;
}
