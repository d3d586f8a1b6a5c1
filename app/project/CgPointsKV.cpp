#include "app/project/CgPointsKV.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/mainframe/Prompt.h"
#include "app/project/SurfacesKV.h"
#include "app/points/EdFcfDoc.h"
#include "nvdatabase/nvdatabase.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"
#include "kits/CProgressWnd.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_TABLE_TITLE = 27589;
constexpr UINT IDS_TABLE_CANNOT_OPEN = 27590, IDS_TABLE_CANNOT_OPEN_BECAUSE = 30410;
constexpr UINT IDS_LOAD_TEXT = 27591, IDS_LOAD_TEXT_ONE = 37679;
constexpr UINT IDS_LOAD_TITLE = 27592;
constexpr UINT IDS_UPDATE_TITLE = 27593;
constexpr UINT IDS_UPDATE_FAILED = 27594;
constexpr UINT IDS_WRITE_FAILED = 37140;
constexpr UINT IDS_POINT_NOT_STORED = 37141;
constexpr UINT IDS_POINTS_NOT_WRITTEN = 37142, IDS_POINT_NOT_WRITTEN = 37665;
constexpr UINT IDS_FOLDER_NOT_OPENED = 37620;
constexpr double kLoadMemoryKB = 1024.0;
// Points loaded between two looks at the clock for the progress window.
constexpr long kPointsPerLook = 64;
// Points between the makings of their markers' records (see LoadAllPoints).
constexpr long kPointsPerRealize = 16384;
// The load window's bar, in steps fine enough that it moves a pixel at a
// time; the reading of the table's index at open takes its first part
// (about what it takes of a large open's time).
constexpr int kLoadBarEnd = 1000;
constexpr int kLoadBarIndexPart = 60;

// The one folder check of the project's writers (CKestrovaApp::
// ProjectFolderHolds): the table takes the points it holds back only while
// its folder is the one the project was opened from, so that a card put
// back never gets a table ahead of its log.
bool FolderHolds(const CString& table)
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return !app || app->ProjectFolderHolds(table) == 1;
}

}  // namespace

CgPointsKV::CgPointsKV(Object* parent) : CgPoints(parent), m_table(std::make_unique<CCgPointDBKV>()) {}

CgPointsKV::~CgPointsKV()
{
    m_places.Invalidate();
    m_points.DeleteAll();
    ClearKeys();
    if (m_table)
        m_table->DBClose();
}

CString CgPointsKV::WriteFailureText()
{
    const int error = m_table ? m_table->DBSystemError() : 0;
    CString reason = !FolderHolds(m_database) ? CString(CLoadStr(IDS_FOLDER_NOT_OPENED))
                     : error                  ? CString::FromUtf8(std::strerror(error))
                                              : CString(L"?");
    CString text;
    text.Format(CLoadStr(IDS_WRITE_FAILED), static_cast<const wchar_t*>(m_database), static_cast<const wchar_t*>(reason));
    return text;
}

long CgPointsKV::GetHeldCount() { return m_tableOpen ? m_table->GetData().heldCount() : 0; }

int CgPointsKV::WriteHeldPoints()
{
    if (!m_tableOpen || m_autoFlush == 1)
        return 1;
    Data4& data = m_table->GetData();
    if (data.heldCount() == 0)
        return 1;
    if (!FolderHolds(m_database))
        return 0;
    // Holding goes on for the rest of the run whether or not these went.
    const int rc = data.writeBehind(0);
    data.writeBehind(1);
    return rc == 0 ? 1 : 0;
}

long CgPointsKV::GetDeletedRecordCount()
{
    if (!m_tableOpen)
        return 0;
    // The name index holds every live record once.
    return std::max(0L, m_table->FileRecordCount() - m_table->RecCount());
}

int CgPointsKV::CompactTable()
{
    if (!m_tableOpen || GetDeletedRecordCount() == 0)
        return 1;
    // Held records reach the file (behind the log's barrier) as it is
    // rewritten from it.
    if (FolderHolds(m_database) && m_table->DBPack())
        return 1;
    TellWriteFailure(0);
    return 0;
}

int CgPointsKV::CompactTableIfWorthIt()
{
    const long deleted = GetDeletedRecordCount();
    if (deleted < kCompactAtLeast || deleted * 4 < m_table->FileRecordCount())
        return 1;
    return CompactTable();
}

int CgPointsKV::CloseDatabase()
{
    if (!m_tableOpen)
        return 1;
    const long held = GetHeldCount();
    const int ok = m_table->DBClose();
    m_tableOpen = 0;
    if (ok)
        return 1;
    TellWriteFailureOnce(held);
    return 0;
}

void CgPointsKV::TellWriteFailureOnce(long held)
{
    if (held == 0 || held != m_toldHeld)
        TellWriteFailure(held);
}

int CgPointsKV::WriteAll()
{
    if (!m_tableOpen)
        return 1;
    if (!FolderHolds(m_database))
        return 0;
    Data4& data = m_table->GetData();
    const int held = data.heldCount() > 0 ? data.writeBehind(0) : 0;
    if (m_autoFlush != 1)
        data.writeBehind(1);
    return held == 0 && m_table->DBFlush() ? 1 : 0;
}

int CgPointsKV::WriteAllOrTell()
{
    if (WriteAll())
        return 1;
    TellWriteFailureOnce(GetHeldCount());
    return 0;
}

void CgPointsKV::TellWriteFailure(long held)
{
    m_toldHeld = held;
    CString text = WriteFailureText();
    if (held > 0) {
        CString lost;
        lost.Format(CLoadStr::ForCount(IDS_POINTS_NOT_WRITTEN, IDS_POINT_NOT_WRITTEN, held), static_cast<int>(held));
        text += L"\r\n" + lost;
    }
    TellSurveyor(CLoadStr(IDS_TABLE_TITLE), text);
}

int CgPointsKV::OpenDatabase(const CString& path, CProgressWnd* window)
{
    if (CKVBaseApp* app = KVGetApp())
        m_store = app->GetPointsBase();
    m_database = path;
    setCache();
    m_hasDatabase = 1;

    m_table->DBClose();
    // Two million names take a second or so to file: the bar moves and the
    // window answers meanwhile. The engine is not used from the window.
    struct IndexProgress {
        Code4* code;
        IndexProgress(Code4* engine, CProgressWnd* progress) : code(progress ? engine : nullptr)
        {
            if (code)
                code->onIndexProgress = [progress](long done, long total) {
                    // Never back: a damaged key file is built again from the
                    // table after part of it was read.
                    if (total > 0)
                        progress->SetPos(std::max(progress->GetPos(),
                                                  static_cast<int>(static_cast<long long>(kLoadBarIndexPart) *
                                                                   std::min(done, total) / total)));
                    progress->KeepAlive();
                };
        }
        ~IndexProgress()
        {
            if (code)
                code->onIndexProgress = nullptr;
        }
    } indexProgress(m_table->GetCode(), window);
    int result = m_table->DBOpen(path);
    // The table's create never replaces a file that is there, so a table
    // that exists but does not open is left as it is.
    if (!result && m_table->DBCreate(path)) {
        m_table->DBClose();
        result = m_table->DBOpen(path);
    }
    m_tableOpen = result;
    if (result) {
        if (m_autoFlush != 1)
            m_table->GetData().writeBehind(1);
        return 1;
    }
    // Why, when the system said: a full card, one that takes no writing.
    CString text = CLoadStr(IDS_TABLE_CANNOT_OPEN);
    if (const int error = m_table->DBSystemError())
        text.Format(CLoadStr(IDS_TABLE_CANNOT_OPEN_BECAUSE), static_cast<const wchar_t*>(path),
                    static_cast<const wchar_t*>(CString::FromUtf8(std::strerror(error))));
    CPrompt prompt(CLoadStr(IDS_TABLE_TITLE), 4);
    prompt.ShowMessage(text);
    return result;
}

CString CgPointsKV::TimeStampNow()
{
    // A bulk run stores thousands of points a second: the text of a second
    // is made once.
    thread_local std::time_t madeFor = -1;
    thread_local CString text;
    const std::time_t now = std::time(nullptr);
    if (now == madeFor)
        return text;
    std::tm local{};
    localtime_r(&now, &local);
    text.Format(L"%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
    madeFor = now;
    return text;
}

void CgPointsKV::Insert(CgPointKV* point)
{
    // The program's point class keeps getName as stored, so the name is
    // filed without a copy of its own.
    const CString& name = point->getNameRef();
    CgPointKV* held = m_points.Exchange(name, point);
    if (held && held != point) {
        // The point that takes a name over stands where a new name would,
        // after the others, as it does in the file it came from.
        m_points.RemoveKey(name);
        m_points.SetAt(name, point);
        EraseKey(held->GetKey());
        delete held;
    }
    if (point->GetKey() == 0)
        point->SetKey(m_nextKey++);
    FileKey(point->GetKey(), point);
    m_places.Place(point);
    SurfaceKV::PointsChanged();
}

void CgPointsKV::AddReadPoints(std::vector<std::unique_ptr<CgPointKV>>& points)
{
    // A job's point names scatter over a name table far larger than the
    // cache; asking for the slots a few names ahead lets the waits for
    // memory overlap instead of coming one after another.
    constexpr size_t kAhead = 8;
    m_points.Reserve(static_cast<size_t>(m_points.GetCount()) + points.size());
    const size_t n = points.size();
    for (size_t i = 0; i < std::min(kAhead, n); ++i)
        m_points.Prefetch(points[i]->getNameRef());
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            m_points.Prefetch(points[i + kAhead]->getNameRef());
        Insert(points[i].release());
    }
    points.clear();
}

void CgPointsKV::FileKey(long key, CgPointKV* point)
{
    if (key >= 1 && key < m_nextKey) {
        if (static_cast<size_t>(key) > m_byOwnKey.size())
            m_byOwnKey.resize(static_cast<size_t>(key), nullptr);
        m_byOwnKey[static_cast<size_t>(key) - 1] = point;
        if (!m_byOtherKey.empty())
            m_byOtherKey.erase(key);
    } else {
        m_byOtherKey.insert_or_assign(key, point);
    }
}

void CgPointsKV::EraseKey(long key)
{
    if (key >= 1 && static_cast<size_t>(key) <= m_byOwnKey.size()) {
        m_byOwnKey[static_cast<size_t>(key) - 1] = nullptr;
        // A group that gives its last points up does not keep their slots.
        while (!m_byOwnKey.empty() && !m_byOwnKey.back())
            m_byOwnKey.pop_back();
    }
    m_byOtherKey.erase(key);
}

void CgPointsKV::ClearKeys()
{
    m_byOwnKey.clear();
    m_byOwnKey.shrink_to_fit();
    m_byOtherKey.clear();
}

namespace {

CString LoadText(long count)
{
    CString text;
    text.Format(CLoadStr::ForCount(IDS_LOAD_TEXT, IDS_LOAD_TEXT_ONE, static_cast<long long>(count)),
                static_cast<int>(count));
    return text;
}

// The points the window shows first: a table that is not there (a new
// project's) or does not open holds none yet.
std::unique_ptr<CProgressWnd> LoadProgress(long count)
{
    auto progress = std::make_unique<CProgressWnd>();
    progress->SetText(LoadText(count));
    progress->SetRange(0, kLoadBarEnd, kLoadBarEnd / 20);
    // A smooth bar: in blocks, two million points move it once in a quarter
    // of a second.
    progress->Create(nullptr, CLoadStr(IDS_LOAD_TITLE), TRUE, TRUE);
    progress->PeekAndPump(FALSE);
    return progress;
}

}  // namespace

std::unique_ptr<CProgressWnd> CgPointsKV::ShowLoadProgress(const CString& table)
{
    // The table's header alone, without its index, which takes a large
    // table a while to open.
    Code4 code;
    code.autoOpen = 0;
    code.readOnly = 1;
    Data4 data;
    long count = 0;
    if (data.open(code, table.ToUtf8().c_str()) == 0) {
        count = std::max(0L, data.recCount());
        data.close();
    }
    return LoadProgress(count);
}

int CgPointsKV::LoadAllPoints(CProgressWnd* window)
{
    if (!m_hasDatabase || !m_tableOpen)
        return 0;
    const long count = m_table->RecCount();
    if (count <= 0)
        return 1;

    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    std::unique_ptr<CProgressWnd> own;
    if (!window)
        own = LoadProgress(count);
    CProgressWnd& progress = window ? *window : *own;
    // The count of the open table, which a window put up before it may not
    // have known.
    if (const CString text = LoadText(count); progress.GetText() != text)
        progress.SetText(text);
    // A Cancel tapped while the table's index was read.
    if (!progress.PeekAndPump(FALSE)) {
        progress.Hide();
        return 0;
    }

    // The records the name index holds (each name once, none deleted), in
    // the file's order: names a crew gives follow no order of the file, and
    // read in name order each record would be a read of its own at a place
    // of its own, and each point made would lie in memory far from the one
    // filed before it. The points are filed in the order they were stored.
    std::vector<long> records;
    if (!m_table->RecNumbers(records))
        return 0;
    {
        // Put in the file's order by marking them: a pass, not a sort.
        long last = 0;
        for (const long record : records)
            last = std::max(last, record);
        std::vector<char> held(static_cast<size_t>(last) + 1, 0);
        for (const long record : records)
            if (record >= 1)
                held[static_cast<size_t>(record)] = 1;
        records.clear();
        for (long record = 1; record <= last; ++record)
            if (held[static_cast<size_t>(record)])
                records.push_back(record);
    }
    const long total = static_cast<long>(records.size());
    // Where the reading of the index left the bar.
    const int barFrom = std::clamp(progress.GetPos(), 0, kLoadBarEnd);

    // Room for every name at once: a million names filed one by one would
    // move the table's slots each time it grew.
    m_points.Reserve(static_cast<size_t>(m_points.GetCount()) + static_cast<size_t>(count));
    long n = 0;
    int shown = 0;
    for (const long record : records) {
        if (!m_table->RecGoto(record))
            continue;
        auto* point = new CgPointKV(this);
        m_table->RecToPoint(point);
        if (!point->hasValue_Code() || point->getCodeRef().IsEmpty())
            point->setCode(point->getDescRef());
        Insert(point);
        if (CEdFcfDoc* codes = app ? app->GetFeatureCodeDoc() : nullptr)
            point->SetFeature(codes->GetCodeOrDefault(point->getCodeRef()));
        point->DrawCoord();
        ++n;
        const int percent = static_cast<int>(static_cast<double>(n) / static_cast<double>(total) * 100.0);
        if (percent - shown >= 5) {
            if (app)
                app->CheckFreeMemory(kLoadMemoryKB, 1);
            shown = percent;
        }
        // The markers' records are made a part at a time, under the bar:
        // made at the first redraw, a million of them kept the screen
        // still for seconds after the bar had ended.
        if (n % kPointsPerRealize == 0)
            nvgraphics::GraphicsDatabase::Default().RealizePendingMarkers();
        // A large table loads for seconds: the bar follows the points and
        // the window stays painted, without running other work meanwhile.
        if (n % kPointsPerLook == 0) {
            progress.SetPos(barFrom + static_cast<int>(static_cast<long long>(kLoadBarEnd - barFrom) * n / total));
            // A surveyor who gives up on a long open gets no project with
            // half its points: the open fails and nothing was written.
            if (!progress.KeepAlive()) {
                progress.Hide();
                return 0;
            }
        }
    }
    // Left past the last name, as a walk in name order leaves it.
    if (m_table->RecLast())
        m_table->RecNext();
    // The map's index of the markers by place, made under the bar: made at
    // the first redraw, it kept the screen still after the bars had ended.
    for (const long segment : MarkerSegments())
        if (segment != 0)
            nvgraphics::GraphicsDatabase::Default().IndexPlaces(static_cast<nvgraphics::Key>(segment));
    progress.Hide();
    return 1;
}

int CgPointsKV::StorePoint(CgPointKV* point)
{
    return point ? StorePoint(point, FindPoint(point->getNameRef())) : 0;
}

int CgPointsKV::StorePoint(CgPointKV* point, CgPointKV* held)
{
    if (!point || !m_hasDatabase || !m_tableOpen)
        return 0;
    const CString& name = point->getNameRef();
    // A point the table could not take for want of room is told here, at
    // the store the surveyor asked for; a bulk run stops and tells its own.
    auto refused = [this, &name]() {
        if (m_autoFlush == 1 && m_table->DBLastError() == e4write) {
            CString text;
            text.Format(CLoadStr(IDS_POINT_NOT_STORED), static_cast<const wchar_t*>(name));
            CPrompt prompt(CLoadStr(IDS_TABLE_TITLE), 4);
            prompt.ShowMessage(text + L"\r\n" + WriteFailureText());
        }
        return 0;
    };
    if (held) {
        if (!m_table->RecFind(name))
            return 0;
        if (!m_table->RecUpdate(point, m_autoFlush))
            return refused();
        if (held != point)
            Insert(point);
        else
            m_places.Place(point);
    } else {
        point->setTimeStamp(TimeStampNow());
        if (!m_table->RecAdd(point))
            return refused();
        if (m_autoFlush == 1 && !m_table->DBFlush()) {
            // Its record is written; only the count and the sync failed. The
            // point is there at the next open, so the group keeps it, but
            // the surveyor learns that the table is in trouble.
            Insert(point);
            point->DrawCoord();
            refused();
            return 1;
        }
        Insert(point);
    }
    SurfaceKV::PointsChanged();
    point->DrawCoord();
    return 1;
}

int CgPointsKV::UpdatePoint(CgPointKV* point)
{
    if (!point || !m_hasDatabase || !m_tableOpen)
        return 0;
    if (!m_table->RecFind(point->getName()))
        return 0;
    if (m_table->RecUpdate(point, m_autoFlush)) {
        m_places.Place(point);
        SurfaceKV::PointsChanged();
        return 1;
    }
    CPrompt prompt(CLoadStr(IDS_UPDATE_TITLE), 4);
    prompt.ShowMessage(L"\"" + getName() + CString(CLoadStr(IDS_UPDATE_FAILED)));
    m_table->RecFirst();
    return 0;
}

int CgPointsKV::RenamePoint(CgPointKV* point, const CString& name)
{
    if (!point || !m_hasDatabase || !m_tableOpen)
        return 0;
    if (!m_table->RecFind(point->getName()))
        return 0;
    point->setName(name);
    return m_table->RecUpdate(point, m_autoFlush) ? 1 : 0;
}

void CgPointsKV::RekeyPoint(const CString& oldName, CgPointKV* point)
{
    if (!point)
        return;
    if (m_points.Find(oldName) == point)
        m_points.RemoveKey(oldName);
    Insert(point);
}

void CgPointsKV::DeletePoint(CgPointKV* point)
{
    if (!point)
        return;
    if (m_hasDatabase && m_tableOpen && m_table->RecFind(point->getName())) {
        m_table->RecDel();
        // A bulk run (re-processing the raw log) turns flushing off and
        // flushes once at its end, deletes included.
        if (m_autoFlush == 1 && !m_table->DBFlush())
            TellWriteFailure(GetHeldCount());
    }
    if (m_points.Find(point->getName()) == point)
        m_points.RemoveKey(point->getName());
    EraseKey(point->GetKey());
    delete point;
    SurfaceKV::PointsChanged();
}

void CgPointsKV::VisitPointsInBox(double minE, double minN, double maxE, double maxN,
                                  const std::function<bool(CgPointKV*)>& visit)
{
    m_places.Visit(m_points, minE, minN, maxE, maxN, visit);
}

CgPointKV* CgPointsKV::FindPoint(const CString& name) const
{
    return m_points.Find(name);
}

CgPointKV* CgPointsKV::FindByKey(long key) const
{
    if (key >= 1 && static_cast<size_t>(key) <= m_byOwnKey.size())
        if (CgPointKV* point = m_byOwnKey[static_cast<size_t>(key) - 1])
            return point;
    auto it = m_byOtherKey.find(key);
    return it == m_byOtherKey.end() ? nullptr : it->second;
}

int CgPointsKV::FindPointAt(double easting, double northing, double elevation, CgPointKV** out) const
{
    for (const auto& entry : m_points) {
        CgPointKV* p = entry.second;
        if (std::fabs(p->getNorthing() - northing) <= m_matchTolerance &&
            std::fabs(p->getEasting() - easting) <= m_matchTolerance &&
            std::fabs(p->getElevation() - elevation) <= m_matchTolerance) {
            if (out)
                *out = p;
            return 1;
        }
    }
    return 0;
}

int CgPointsKV::SetAutoFlush(int flush, int tell)
{
    m_autoFlush = flush;
    if (!m_tableOpen)
        return 1;
    if (flush == 1 && !FolderHolds(m_database)) {
        if (tell)
            TellWriteFailure(GetHeldCount());
        return 0;
    }
    // With flushing off the new records are written together at the flush
    // that ends the run (or at close), not one by one.
    const int written = m_table->GetData().writeBehind(flush != 1);
    if (flush != 1)
        return 1;
    if (m_table->DBFlush() && written == 0)
        return 1;
    if (tell)
        TellWriteFailure(GetHeldCount());
    return 0;
}

void CgPointsKV::CacheUnload()
{
    m_places.Invalidate();
    SurfaceKV::PointsChanged();
    m_points.DeleteAll();
    ClearKeys();
    m_styleMap.clear();
    m_byMarker.clear();
    m_byMarker.shrink_to_fit();
    if (getNDCkey() != 0)
        nvgraphics::GraphicsDatabase::Default().DeleteByKey(static_cast<nvgraphics::Key>(getNDCkey()));
    setNDCkey(0);
    setLoadFlag(loadAny() & ~(kIsLoadedCache | kIsLoadedNDC));
}
