// Reading the whole raw-data log back into the project: the modes, the
// passes, and storing what the records name.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/mainframe/Prompt.h"
#include "app/mapview/SuspendRedraw.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/RawApp.h"
#include "app/rawdata/RawToolbar.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TravDefineDlg.h"
#include "compute/StatusRecords.h"
#include "core/files.h"
#include "core/wcrt.h"
#include "framework/CWinApp.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr unsigned IDS_PROGRESS_TITLE = 25721;
constexpr unsigned IDS_PROGRESS_RECOMPUTE = 25722;
constexpr unsigned IDS_PROGRESS_EDITOR = 25723;
constexpr unsigned IDS_PROGRESS_PASS1 = 25724;
constexpr unsigned IDS_PROGRESS_PASS2 = 25725;
constexpr unsigned IDS_NOTICE_TITLE = 25726;
constexpr unsigned IDS_NOTICE_WARNING = 25727;
constexpr unsigned IDS_NOTICE_UNREAD = 25753;
constexpr unsigned IDS_NOTICE_UNREAD_MORE = 25754;
constexpr unsigned IDS_NOTICE_UNREAD_ONE = 37668;
constexpr unsigned IDS_NOTICE_STOPPED = 25757;
constexpr unsigned IDS_NAMES_CHANGED = 30204;
constexpr unsigned IDS_NAME_STORED_AS = 30205;
constexpr unsigned IDS_NAME_NOT_STORED = 30206;
constexpr unsigned IDS_NAME_GIVEN_AWAY = 30207;
constexpr unsigned IDS_NAME_CHANGES_MORE = 30208;
constexpr double kMemoryKB = 1024.0;

using rawapp::app_object;

CSetupManager* setup_manager()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetSetupManager() : nullptr;
}

// The name the next point is offered after a reading of the log: the last
// point name the log gave, or, when that point has been deleted since, the
// one after it. The log still holds the deleted point's records under its
// name, and before the project was closed the next name had passed it.
CString NameToFollow(CSvPnts* store, const CString& last)
{
    CString next = last;
    if (store && !next.IsEmpty() && !store->FindPoint(next))
        store->GetPntNames().IncrementName(next);
    return next;
}

// The table is flushed once when a bulk reading ends, not after every
// point it stores.
class BulkPoints {
public:
    explicit BulkPoints(CSvPnts* store) : m_points(store ? store->GetPoints() : nullptr)
    {
        if (m_points) {
            m_flush = m_points->GetAutoFlush();
            m_points->SetAutoFlush(0);
        }
    }
    ~BulkPoints()
    {
        if (!m_points)
            return;
        // Switching it on flushes the table.
        m_points->SetAutoFlush(1);
        m_points->SetAutoFlush(m_flush);
    }
    BulkPoints(const BulkPoints&) = delete;
    BulkPoints& operator=(const BulkPoints&) = delete;

private:
    CgPointsKV* m_points;
    int m_flush = 1;
};

}  // namespace

void CTDSRaw::SetNextPointName(const CString& name)
{
    CString next = name;
    CKestrovaApp* app = app_object();
    if (app && app->GetAlphaNumericID() == 0) {
        long value = 0;
        if (std::swscanf(name, L"%ld", &value) != 1)
            value = 0;
        if (value < app->m_pointIdMin)
            next.Format(L"%d", app->m_pointIdMin);
    }
    if (CSetupManager* setup = setup_manager())
        setup->SetNextPointId(next, 0, 1);
}

void CTDSRaw::MarkLogged(const CString& name, bool stored)
{
    CSvPnts* store = PointStore();
    CgPointKV* point = store ? store->FindPoint(name) : nullptr;
    MarkLoggedKey(point ? point->GetKey() : 0, stored);
}

void CTDSRaw::MarkLoggedKey(long key, bool stored)
{
    if (key <= 0)
        return;
    const auto at = static_cast<size_t>(key);
    if (at >= m_loggedKeys.size()) {
        const size_t size = std::max(at + 1, m_loggedKeys.size() * 2);
        m_loggedKeys.resize(size, false);
        m_deletedKeys.resize(size, false);
    }
    m_loggedKeys[at] = stored;
    m_deletedKeys[at] = !stored;
}

void CTDSRaw::NoteLoggedPoint(const CString& name, bool stored)
{
    if (!m_tracking || m_secondPass)
        return;
    CString trimmed = name;
    trimmed.Trim();
    if (trimmed.IsEmpty() || trimmed.GetLength() > CSvPnts::kMaxNameLength)
        return;
    MarkLogged(trimmed, stored);
    // Storing, only the names the store lacks are kept (NoteStoreOutcome),
    // and a delete record takes its name off.
    if (m_storing && m_logged.empty())
        return;
    if (m_storing) {
        m_logged.erase(trimmed.str());
        return;
    }
    // A replay neither stores nor deletes: a name the store holds now is
    // held at the end, so it can never be missing, and the log of a large
    // project need not be kept name by name.
    if (CSvPnts* store = PointStore(); store && store->FindPoint(trimmed))
        return;
    m_logged.insert_or_assign(trimmed.str(), stored);
}

void CTDSRaw::NoteStoreOutcome(const CString& name, bool held, long key)
{
    if (!m_tracking || m_secondPass)
        return;
    // A name the store holds after its record is held at the end unless a
    // delete record takes it, which leaves it deleted, not missing: only a
    // name the store lacks after its last record is kept, so that a rebuild
    // whose every point is stored keeps no list of the log's names.
    if (!held)
        m_logged.insert_or_assign(name.str(), true);
    else if (!m_logged.empty())
        m_logged.erase(name.str());
    if (held && key > 0)
        MarkLoggedKey(key, true);
    else if (held)
        MarkLogged(name, true);
}

void CTDSRaw::CollectUnloggedPoints()
{
    m_unloggedPoints.clear();
    m_undeletedPoints.clear();
    CSvPnts* store = PointStore();
    if (CgPointsKV* points = store ? store->GetPoints() : nullptr) {
        for (const auto& entry : points->GetPointCollection()) {
            const long key = entry.second->GetKey();
            const bool known = key > 0 && static_cast<size_t>(key) < m_loggedKeys.size();
            if (known && m_loggedKeys[static_cast<size_t>(key)])
                continue;
            // The log deleted it last: the surveyor's delete, which the
            // table had not followed when the program stopped. Storing it
            // again would bring back a point the surveyor deleted.
            if (known && m_deletedKeys[static_cast<size_t>(key)])
                m_undeletedPoints.push_back(entry.first);
            else
                m_unloggedPoints.push_back(entry.first);
        }
    }
    // In the table's order of names, for the surveyor and for whoever
    // compares runs.
    const auto byName = [](const CString& a, const CString& b) { return a.str() < b.str(); };
    std::sort(m_unloggedPoints.begin(), m_unloggedPoints.end(), byName);
    std::sort(m_undeletedPoints.begin(), m_undeletedPoints.end(), byName);
    std::vector<bool>().swap(m_loggedKeys);
    std::vector<bool>().swap(m_deletedKeys);
}

int CTDSRaw::CompleteLoggedDeletes()
{
    CSvPnts* store = PointStore();
    CgPointsKV* points = store ? store->GetPoints() : nullptr;
    if (m_undeletedPoints.empty() || !points)
        return 0;
    int deleted = 0;
    int written = 1;
    {
        // One write of the table at the end, as the delete itself makes.
        const int flush = points->GetAutoFlush();
        points->SetAutoFlush(0);
        for (const CString& name : m_undeletedPoints)
            if (CgPointKV* point = store->FindPoint(name); point && store->DeletePoint(point, 0))
                ++deleted;
        written = points->SetAutoFlush(1);
        if (!flush)
            points->SetAutoFlush(0);
    }
    m_undeletedPoints.clear();
    return written ? deleted : 0;
}

int CTDSRaw::RecordUnloggedPoints()
{
    if (m_unloggedPoints.empty() || m_path.IsEmpty())
        return 0;
    CSvPnts* store = PointStore();
    if (!store)
        return 0;
    const bool openedHere = !m_file;
    if (openedHere && !Open(1)) {
        ReportWriteFailure();
        return 0;
    }
    // One run of records, on the storage once at its end.
    const int autoFlush = m_autoFlush;
    SetAutoFlush(0);
    const int timeStamp = m_timeStamp;
    if (timeStamp)
        WriteJobHeader(0);
    m_timeStamp = 0;
    WriteNote(kRecoveredNote);
    int written = 0;
    for (const CString& name : m_unloggedPoints) {
        if (CgPointKV* point = store->FindPoint(name)) {
            WriteStoreCgPoint(point);
            ++written;
        }
    }
    m_timeStamp = timeStamp;
    const int synced = SetAutoFlush(autoFlush) && Commit();
    if (openedHere)
        Close();
    if (!synced || GetHeldBackCount() > 0)
        return 0;
    m_unloggedPoints.clear();
    return written;
}

void CTDSRaw::NoteNameChange(const CString& line)
{
    ++m_nameChangeCount;
    if (m_nameChangeCount > kMaxBadLines)
        return;
    if (!m_nameChanges.IsEmpty())
        m_nameChanges += L"\n";
    m_nameChanges += line;
}

bool CTDSRaw::TakeLongName(const CString& logged, CString& name)
{
    const auto known = m_longNames.find(logged.str());
    if (known != m_longNames.end()) {
        name = CString(known->second.c_str());
        return !name.IsEmpty();
    }
    CString cut = logged.Left(CSvPnts::kMaxNameLength);
    cut.Trim();
    // The name it would be cut to may be another point's: one a longer
    // name of the log took before, one the log names itself, or one the
    // store holds. Two points never become one under it.
    CSvPnts* store = PointStore();
    const bool taken = cut.IsEmpty() || m_cutNames.count(cut.str()) != 0 || m_refusedNames.count(cut.str()) != 0 ||
                       (store && store->FindPoint(cut));
    CString line;
    if (taken) {
        m_longNames.emplace(logged.str(), std::wstring());
        line.Format(CString(CLoadStr(IDS_NAME_NOT_STORED)), logged.GetString(), cut.GetString());
        NoteNameChange(line);
        name.Empty();
        return false;
    }
    m_longNames.emplace(logged.str(), cut.str());
    m_cutNames.emplace(cut.str(), logged.str());
    line.Format(CString(CLoadStr(IDS_NAME_STORED_AS)), logged.GetString(), cut.GetString());
    NoteNameChange(line);
    name = cut;
    return true;
}

bool CTDSRaw::NameForStore(const CString& logged, Pnt& pnt)
{
    if (!m_storing || logged.GetLength() <= CSvPnts::kMaxNameLength)
        return true;
    CString trimmed = logged;
    trimmed.Trim();
    if (trimmed.GetLength() <= CSvPnts::kMaxNameLength)
        return true;
    CString cut = trimmed.Left(CSvPnts::kMaxNameLength);
    cut.Trim();
    // A restoring run stores only what it was asked for.
    if (!Restoring(cut))
        return false;
    CString name;
    if (!TakeLongName(trimmed, name))
        return false;
    pnt.idTxt = name;
    m_longNameInHand = true;
    return true;
}

void CTDSRaw::CollectMissingPoints()
{
    m_missingPoints.clear();
    CSvPnts* store = PointStore();
    if (store && store->GetPoints()) {
        for (const auto& [name, stored] : m_logged)
            if (stored && !store->FindPoint(CString(name.c_str())))
                m_missingPoints.emplace_back(name.c_str());
    }
    // In a stable order, for the surveyor and for whoever compares runs.
    std::sort(m_missingPoints.begin(), m_missingPoints.end(),
              [](const CString& a, const CString& b) { return a.str() < b.str(); });
    m_logged.clear();
}

bool CTDSRaw::Restoring(const CString& name) const
{
    if (m_restoreOnly.empty())
        return true;
    CString trimmed = name;
    trimmed.Trim();
    return m_restoreOnly.count(trimmed.str()) != 0;
}

int CTDSRaw::RestoreMissingPoints()
{
    if (m_missingPoints.empty())
        return 0;
    const int before = GetMissingPointCount();
    for (const CString& name : m_missingPoints)
        m_restoreOnly.insert(name.str());
    ProcessFile(kStoreKeep, CString(), 1);
    m_restoreOnly.clear();
    return before - GetMissingPointCount();
}

void CTDSRaw::StoreRawPoint(Pnt& point, int sideShot, int control, int role)
{
    const bool longName = m_longNameInHand;
    m_longNameInHand = false;
    // The note the log gave the point in front of this record is this
    // store's; a log without one leaves the stored point's note.
    bool noted = false;
    if (m_readNote.held) {
        CString name = point.idTxt;
        name.Trim();
        if (name == m_readNote.name) {
            noted = true;
            m_readNote.held = false;
        }
    }
    if (m_storing != 1) {
        NoteLoggedPoint(point.idTxt, true);
        return;
    }
    // The record's name, trimmed where it lies: a record's name is never
    // longer than a point name may be, so this is the name SetIdTxt would
    // store.
    point.idTxt.Trim();
    const CString& name = point.idTxt;
    // A name no point may bear (a cut or garbled record) stores nothing.
    if (name.IsEmpty() || name.GetLength() > CSvPnts::kMaxNameLength)
        return;
    // A name a longer one of the log was given in this reading stays that
    // point's: the log's own point of the name is not stored over it.
    if (!longName && !m_cutNames.empty()) {
        if (const auto owner = m_cutNames.find(name.str()); owner != m_cutNames.end()) {
            if (m_refusedNames.insert(name.str()).second) {
                CString line;
                line.Format(CString(CLoadStr(IDS_NAME_GIVEN_AWAY)), name.GetString(), owner->second.c_str());
                NoteNameChange(line);
            }
            return;
        }
    }
    CSvPnts* store = PointStore();
    if (!store || !Restoring(name)) {
        NoteStoreOutcome(name, store && store->FindPoint(name));
        return;
    }
    point.key = 0;
    point.note.Empty();
    if (noted)
        point.SetNote(m_readNote.text);
    CgPointKV* const existing = store->FindPoint(name);
    if (existing) {
        const int kind = existing->getPntSurv();
        // A point this reading stored already is not one the table held:
        // the log's later record of it is what the point became.
        const auto key = static_cast<size_t>(existing->GetKey());
        const bool storedHere = key < m_storedThisReading.size() && m_storedThisReading[key];
        const bool keep = (kind == 3 && !sideShot && !control) || (kind == 2 && !sideShot && !control) ||
                          (kind == 2 && sideShot) || (m_overwrite == 0 && !storedHere);
        if (!noted)
            point.SetNote(existing->getNote());
        if (keep) {
            NoteStoreOutcome(name, true, existing->GetKey());
            return;
        }
    }
    // A point that was stored keeps its record when the store fails. The
    // record being read is the point's record in the log.
    const CSvPnts::LogAs fromLog(store, CSvPnts::NotLogged);
    const bool stored = store->StorePoint(&point, existing, 1, 1, role, 0, 0, 1, 0, 0, 1);
    // The point the name stands for now is the one stored or kept, whose
    // key is known: no look-up of the name again.
    NoteStoreOutcome(name, stored || existing, existing ? existing->GetKey() : stored ? point.key : 0);
    if (!stored)
        return;
    if (const auto key = static_cast<size_t>(existing ? existing->GetKey() : point.key); key < (1u << 28)) {
        if (key >= m_storedThisReading.size())
            m_storedThisReading.resize(key + 1);
        m_storedThisReading[key] = true;
    }
    if (sideShot != 1 && control != 1)
        return;
    // The store gave the record the stored point's key.
    CgPointsKV* points = store->GetPoints();
    if (CgPointKV* stored = points ? points->FindByKey(point.key) : nullptr) {
        if (sideShot == 1)
            stored->setPntSurv(3);
        if (control == 1)
            stored->setPntSurv(2);
    }
}

void CTDSRaw::ApplyGeodetic(const Pnt& point, const G2DataPosGeod& position)
{
    CSvPnts* store = PointStore();
    CgPointKV* stored = store ? store->FindPoint(point.GetIdTxt()) : nullptr;
    if (!stored)
        return;
    CKestrovaApp* app = app_object();
    CSurveyUtility* util = app ? app->GetSurveyUtility() : nullptr;
    auto metres = [util](double value) { return util ? util->ConvertLength(value, util->GetLengthUnit(0), 1) : value; };
    stored->SetGeodetic(position.latitude, position.longitude, metres(position.height), metres(position.sdNorth),
                        metres(position.sdEast), metres(position.sdHeight));
}

void CTDSRaw::AppendWhileReading(const CString& record, bool note)
{
    if (!m_file) {
        note ? WriteNote(record) : (void)WriteLine(record);
        return;
    }
    // The reading goes on where it was; the record lies beyond the end the
    // pass started with and is read later in the same pass.
    m_readPosition = -1;
    const long at = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    if (note)
        WriteNote(record);
    else
        WriteLine(record);
    if (m_file)
        std::fseek(m_file, at, SEEK_SET);
    m_readPosition = -1;
}

namespace {

// Percent of the log read at a byte position.
int PercentRead(long position, long size)
{
    return size > 0 ? static_cast<int>(static_cast<double>(position) / static_cast<double>(size) * 100.0) : 0;
}

// Lines between two looks at the clock for the progress window.
constexpr long kLinesPerLook = 64;

}  // namespace

bool CTDSRaw::CanCancel(int mode)
{
    // A replay only rebuilds what the session holds, and an export goes to a
    // file of its own that a stopped run removes; the other modes store,
    // mark or hand over records, and a stop half-way would leave that half
    // done.
    return mode == kReplay || mode == kCutSheet || mode == kQVR33;
}

bool CTDSRaw::ReadPass(int mode, TscStat* status, long size, unsigned message)
{
    const rawapp::Reading reading;
    CKestrovaApp* app = app_object();
    const HWND focus = ::GetFocus();
    const bool cancellable = CanCancel(mode);
    std::unique_ptr<CProgressWnd> progress;
    if (size > 0) {
        progress = std::make_unique<CProgressWnd>(nullptr, CLoadStr(IDS_PROGRESS_TITLE), FALSE, cancellable);
        progress->SetText(CLoadStr(message));
        progress->SetRange(0, 100, 5);
        progress->PeekAndPump(FALSE);
    }
    if (mode != kGnssRecompute && mode != kEditor && mode != kCutSheet && mode != kQVR33) {
        // The log rebuilds the traverse and the localisation.
        if (CSetupManager* setup = setup_manager())
            setup->GetTraverseDefinition()->ResetTraverse(status);
        if (CLTParamDlg* localisation = app ? app->GetLTParamDlg() : nullptr)
            localisation->ResetParameters();
        else if (status)
            status->calib.InitCalibStat();
    }
    std::fseek(m_file, 0, SEEK_SET);
    m_readPosition = -1;
    m_skipped = 0;
    m_readNote = PointNote();
    m_storedThisReading.clear();
    m_badLines.clear();
    int stepped = 0;
    long lineNumber = 0;
    CString line;
    long position = 0;
    bool whole = true;
    while (m_file && ReadLine(line, &position)) {
        ++lineNumber;
        if (m_editorMode) {
            if (m_editor)
                m_editor->AddLine(line);
        } else if (m_qvrMode) {
            ConvertLineToQvr33(line);
        } else if (!InterpretLine(line, status)) {
            // The record acted on what it held; the rest of the log still
            // holds the project, so the reading goes on and the notice at
            // the end names the line.
            ++m_skipped;
            if (static_cast<int>(m_badLines.size()) < kMaxBadLines)
                m_badLines.push_back(lineNumber);
        }
        if (progress && lineNumber % kLinesPerLook == 0) {
            // The bar shows the bytes read, and the window stays painted
            // and answers its Cancel button while the reading runs.
            const int percent = PercentRead(position, size);
            if (percent - stepped >= 5) {
                if (app)
                    app->CheckFreeMemory(kMemoryKB, 1);
                stepped = percent;
            }
            progress->SetPos(percent);
            if (!progress->KeepAlive() && cancellable) {
                whole = false;
                m_stoppedAtLine = lineNumber;
                break;
            }
        }
    }
    // A stopped reading names no next point: the log goes on past the
    // point it reached.
    if (whole)
        SetNextPointName(NameToFollow(PointStore(), m_lastPointName));
    // Every record of the log went through its handling: whether it holds
    // a scan is known from now on.
    if (whole && !m_editorMode && !m_qvrMode)
        m_scansKnownPath = m_path;
    if (progress)
        progress->Hide();
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
    if (CSetupManager* setup = setup_manager())
        setup->DrawOrientation(nullptr);
    return whole;
}

int CTDSRaw::ProcessFile(int mode, const CString& output, int reportKind)
{
    if (mode < kReplay || mode > kQVR33)
        return 0;
    const bool toFile = mode == kCutSheet || mode == kQVR33;
    // An export chosen over the log itself would replace the log.
    if (toFile && !output.IsEmpty() && output.CompareNoCase(m_path) == 0)
        return 0;
    CKestrovaApp* app = app_object();
    TscStat* status = app ? app->GetState() : nullptr;
    TscStat own;
    if (!status)
        status = &own;
    CSuspendRedraw redraw;
    const bool openedHere = !m_file;
    if (openedHere && !Open(1))
        return 0;
    int result = 1;

    m_storing = mode == kStoreKeep || mode == kStoreOverwrite ? 1 : 0;
    m_overwrite = mode == kStoreOverwrite ? 1 : 0;
    m_recompute = mode == kGnssRecompute ? 1 : 0;
    m_editorMode = mode == kEditor ? 1 : 0;
    m_cutSheet = mode == kCutSheet ? 1 : 0;
    m_qvrMode = mode == kQVR33 ? 1 : 0;
    m_secondPassRequest = m_secondPass = m_warningWritten = m_surveyRebuild = 0;
    m_lastNotice.Empty();
    m_stoppedAtLine = 0;
    // Replaying and re-processing find the points the log holds that the
    // point store lacks: a project never opens short without a word.
    m_tracking = mode == kReplay || m_storing ? 1 : 0;
    m_logged.clear();
    std::vector<bool>().swap(m_loggedKeys);
    std::vector<bool>().swap(m_deletedKeys);
    m_unloggedPoints.clear();
    m_undeletedPoints.clear();
    if (m_storing) {
        m_longNames.clear();
        m_cutNames.clear();
        m_refusedNames.clear();
        m_nameChanges.Empty();
        m_nameChangeCount = 0;
    }
    m_longNameInHand = false;

    // The export goes to a file beside the chosen one and takes its name
    // only once it is whole: a run that fails leaves an earlier export be.
    const CString partial = output + L".part";
    if (mode == kGnssRecompute) {
        if (CGPSPosition* service = app && app->GetG2() ? app->GetG2()->GetGPSPosition() : nullptr)
            if (service->SetDictionaryFolder(CLoadStr(IDS_PROGRESS_TITLE)))
                service->InitCoordSys(1, 0);
    } else if (toFile) {
        m_output = output.IsEmpty() ? nullptr : _wfopen(partial, L"w");
        if (!m_output)
            result = 0;
        if (mode == kCutSheet) {
            status->stake.InitStakeStat();
            status->stake.mode = 1;
            m_reportKind = reportKind;
            WriteCutSheet(nullptr);
        } else {
            m_outputHeader = 0;
            m_qvr = Qvr33Carry();
        }
    }
    if (m_storing && m_restoreOnly.empty()) {
        // Every stored point is plain until a record of this run makes it a
        // side shot or a control point. A restoring run leaves the stored
        // points alone.
        if (CSvPnts* store = PointStore())
            if (CgPointsKV* points = store->GetPoints())
                for (const auto& entry : points->GetPointCollection())
                    entry.second->setPntSurv(0);
    }

    // A reading that stores every point brings the table to the log: until
    // it has ended whole, the table may lack what the log holds.
    const bool rebuilding = m_storing && m_restoreOnly.empty();
    if (rebuilding)
        MarkStorePending(true);
    std::fseek(m_file, 0, SEEK_END);
    m_readPosition = -1;
    const long size = std::ftell(m_file);
    {
        BulkPoints bulk(m_storing ? PointStore() : nullptr);
        m_passes = 0;
        for (int pass = 1; pass <= 2; ++pass) {
            m_secondPass = pass == 2 ? 1 : 0;
            unsigned message = pass == 2 ? IDS_PROGRESS_PASS2 : IDS_PROGRESS_PASS1;
            if (mode == kGnssRecompute)
                message = IDS_PROGRESS_RECOMPUTE;
            else if (mode == kEditor)
                message = IDS_PROGRESS_EDITOR;
            const bool whole = ReadPass(mode, status, size, message);
            ++m_passes;
            if (!whole || !(m_storing && m_secondPassRequest))
                break;
        }
    }
    const bool stopped = m_stoppedAtLine > 0;
    if (rebuilding && !stopped) {
        CSvPnts* store = PointStore();
        CgPointsKV* points = store ? store->GetPoints() : nullptr;
        // Every record was written again: the table is written once more
        // without the records that left it, or it would grow at each
        // re-processing.
        if (points)
            points->CompactTable();
        if (!points || points->GetHeldCount() == 0)
            MarkStorePending(false);
    }
    if (stopped) {
        result = 0;
        // The session's station setup is the one of the line reached, not
        // the log's last one: no measurement may be taken from it.
        if (mode == kReplay)
            if (CSetupManager* setup = setup_manager())
                if (COrientate* orientate = setup->GetOrientate())
                    orientate->Clear();
        m_tracking = 0;
    }

    if (m_tracking) {
        CollectMissingPoints();
        CollectUnloggedPoints();
        m_tracking = 0;
    }
    std::vector<bool>().swap(m_loggedKeys);
    std::vector<bool>().swap(m_deletedKeys);
    if (m_storing && !m_nameChanges.IsEmpty()) {
        CString head = CString(CLoadStr(IDS_NAMES_CHANGED)) + L"\n" + m_nameChanges;
        if (m_nameChangeCount > kMaxBadLines) {
            CString more;
            more.Format(CString(CLoadStr(IDS_NAME_CHANGES_MORE)), m_nameChangeCount - kMaxBadLines);
            head += L"\n" + more;
        }
        m_nameChanges = head;
    }

    // Lines that could not be read are named, so a re-processing that did
    // not take the whole log never looks like a clean one.
    CString notice;
    if (stopped && mode == kReplay) {
        notice.Format(CString(CLoadStr(IDS_NOTICE_STOPPED)), m_stoppedAtLine);
    }
    if (m_warningWritten) {
        if (!notice.IsEmpty())
            notice += L"\n";
        notice += CLoadStr(IDS_NOTICE_WARNING);
    }
    // A restoring run's changes are told with its result.
    if (m_storing && !m_nameChanges.IsEmpty() && m_restoreOnly.empty()) {
        if (!notice.IsEmpty())
            notice += L"\n";
        notice += m_nameChanges;
    }
    if (m_skipped > 0) {
        CString lines;
        for (size_t i = 0; i < m_badLines.size(); ++i) {
            CString number;
            number.Format(i ? L", %ld" : L"%ld", m_badLines[i]);
            lines += number;
        }
        CString unread;
        unread.Format(m_skipped > kMaxBadLines ? CString(CLoadStr(IDS_NOTICE_UNREAD_MORE))
                                              : CLoadStr::ForCount(IDS_NOTICE_UNREAD, IDS_NOTICE_UNREAD_ONE, m_skipped),
                      m_skipped, static_cast<const wchar_t*>(lines));
        if (!notice.IsEmpty())
            notice += L"\n";
        notice += unread;
    }
    // A restoring run reads what the opening read already told about.
    if (!notice.IsEmpty() && mode != kEditor && m_restoreOnly.empty()) {
        m_lastNotice = notice;
        CPrompt prompt(CString(CLoadStr(IDS_NOTICE_TITLE)), 4);
        prompt.ShowNotice(notice);
    }

    m_storing = m_overwrite = m_recompute = m_editorMode = m_cutSheet = 0;
    m_secondPassRequest = m_secondPass = m_warningWritten = m_surveyRebuild = 0;
    if (openedHere)
        Close();
    else if (m_file)
        std::fseek(m_file, 0, SEEK_END);
    m_readPosition = -1;
    if (toFile && m_output) {
        const bool clean = std::ferror(m_output) == 0;
        const bool closed = std::fclose(m_output) == 0;
        // A stopped export is not an export: an earlier one stays as it was.
        const bool written = clean && closed && !stopped;
        m_output = nullptr;
        // The chooser asked before a file of exactly the chosen name is
        // replaced; one whose name differs only in letter case is another
        // file and stays. The rename replaces in one step, and a read-only
        // export is not replaced.
        const std::string from = kv::resolve_path(partial), to = kv::resolve_named_path(output);
        struct stat target {};
        const bool locked = ::stat(to.c_str(), &target) == 0 && S_ISREG(target.st_mode) && !(target.st_mode & S_IWUSR);
        if (!written || from.empty() || to.empty() || locked || std::rename(from.c_str(), to.c_str()) != 0) {
            _wremove(partial);
            result = 0;
        }
    }
    return result;
}

int CTDSRaw::OpenAndProcess(const CString& path, int mode)
{
    Close();
    Reset();
    m_path = path;
    if (!Open(1)) {
        m_path.Empty();
        return 0;
    }
    ProcessFile(mode, CString(), 1);
    Close();
    // The project's setup comes back whole: the station, backsight and
    // instrument height are back in the orientation. The rod height is not
    // taken from the log: its records tell the heights shots were measured
    // with, while the surveyor may have changed the rod since (a setting
    // saved at once), and a log read back must not undo that.
    return 1;
}

int CTDSRaw::Reprocess()
{
    const rawapp::Reading reading;
    CSuspendRedraw redraw;
    const bool openedHere = !m_file;
    if (openedHere && !Open(1))
        return 0;
    CKestrovaApp* app = app_object();
    TscStat* status = app ? app->GetState() : nullptr;
    TscStat own;
    if (!status)
        status = &own;
    m_surveyRebuild = 1;
    // The block is made again from the log alone.
    TheLXDoc().NewPelSurvey();
    m_storing = m_overwrite = m_recompute = m_editorMode = m_cutSheet = m_qvrMode = 0;
    std::fseek(m_file, 0, SEEK_END);
    m_readPosition = -1;
    const long size = std::ftell(m_file);
    const HWND focus = ::GetFocus();
    std::unique_ptr<CProgressWnd> progress;
    if (size > 0) {
        // The survey block is rebuilt from the whole log or not at all: no
        // Cancel.
        progress = std::make_unique<CProgressWnd>(nullptr, CLoadStr(IDS_PROGRESS_TITLE), FALSE, FALSE);
        progress->SetText(CLoadStr(IDS_PROGRESS_PASS1));
        progress->SetRange(0, 100, 5);
        progress->PeekAndPump(FALSE);
    }
    std::fseek(m_file, 0, SEEK_SET);
    m_readPosition = -1;
    m_skipped = 0;
    m_readNote = PointNote();
    m_storedThisReading.clear();
    m_badLines.clear();
    int stepped = 0;
    long lineNumber = 0;
    CString line;
    long position = 0;
    while (m_file && ReadLine(line, &position)) {
        ++lineNumber;
        if (!InterpretLine(line, status)) {
            ++m_skipped;
            if (static_cast<int>(m_badLines.size()) < kMaxBadLines)
                m_badLines.push_back(lineNumber);
        }
        if (progress && lineNumber % kLinesPerLook == 0) {
            const int percent = PercentRead(position, size);
            if (percent - stepped > 4) {
                if (app)
                    app->CheckFreeMemory(kMemoryKB, 1);
                stepped = percent;
            }
            progress->SetPos(percent);
            progress->KeepAlive();
        }
    }
    SetNextPointName(NameToFollow(PointStore(), m_lastPointName));
    if (progress)
        progress->Hide();
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
    m_surveyRebuild = 0;
    m_scansKnownPath = m_path;
    m_surveyLogSize = size;
    if (openedHere)
        Close();
    return 1;
}

int CTDSRaw::RefreshSurvey()
{
    const bool known = !m_path.IsEmpty() && m_scansKnownPath == m_path;
    if (known && !m_scansLogged) {
        // The block the log makes is empty; one a job file brought goes, as
        // a reading of the log would drop it.
        TheLXDoc().NewPelSurvey();
        return 1;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(m_path.ToUtf8(), ec);
    if (known && m_surveyLogSize >= 0 && !ec && static_cast<long>(size) == m_surveyLogSize)
        return 1;
    return Reprocess();
}
