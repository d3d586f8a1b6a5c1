#include "app/rawdata/TDSRaw.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "app/project/CgPointsKV.h"
#include "app/rawdata/Blowfish.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/rawdata/RawApp.h"
#include "app/rawdata/RawFieldSpans.h"
#include "app/rawdata/RawToolbar.h"
#include "app/rawdata/SvPnts.h"
#include "app/setup/Orientate.h"
#include "app/setup/ScanParameters.h"
#include "app/setup/SetupManager.h"
#include "app/totalstation/T2.h"
#include "compute/StatusRecords.h"
#include "core/codepage.h"
#include "core/files.h"
#include "core/wcrt.h"
#include "framework/CWinApp.h"
#include "kits/CGridCtrl.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_NO_DESCRIPTION = 22087;
// Seconds of packed degrees (ddd.mmss) are written to at most this many
// decimals: 1e-5 of a second is 5e-11 radian.
constexpr int kMaxPackedSecondDecimals = 5;
// Bytes of an enciphered block the reader accepts.
constexpr unsigned kMaxBlock = 1024;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr UINT IDS_RAW_FILE = 22119;
constexpr UINT IDS_RAW_WRITE_FAILED = 22121;
constexpr UINT IDS_RAW_NOT_WRITTEN = 37147;
constexpr UINT IDS_FOLDER_NOT_OPENED = 37620;
constexpr UINT IDS_RECORDS_LOST = 37626, IDS_RECORD_LOST = 37667;
// m_writeError when the project's folder, not the system, refused a write.
constexpr int kFolderGone = -1;
// Records held back while the log cannot be written.
constexpr size_t kMaxHeldBack = 20000;
// A bulk run hands its records to the file in blocks of about this size.
constexpr size_t kGatherBytes = size_t{64} << 10;
// Backup copies looked for beside a log.
constexpr int kMaxBackups = 9999;
// Bytes a log is copied and written in at a time.
constexpr size_t kStreamBytes = 1 << 20;

using rawapp::app_object;

CSurveyUtility* survey_utility()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetSurveyUtility() : nullptr;
}

int angle_group()
{
    CSurveyUtility* util = survey_utility();
    return util ? CSurveyUtility::GetAngleUnitGroup(util->GetAngleUnit(0)) : 8;
}

CString date_of(const ScanDateTime& time, bool wantTime)
{
    CString out;
    if (!time.valid) {
        out = wantTime ? L"-1:-1:-1" : L"-1--1--1";
        return out;
    }
    // Day count from 30 December 1899 to the civil date (Fliegel and Van
    // Flandern's inverse of the Julian day number).
    const double days = std::floor(time.days);
    long jdn = static_cast<long>(days) + 2415019L;
    long l = jdn + 68569;
    const long n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const long i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const long j = 80 * l / 2447;
    const long day = l - 2447 * j / 80;
    l = j / 11;
    const long month = j + 2 - 12 * l;
    const long year = 100 * (n - 49) + i + l;
    long seconds = static_cast<long>(std::lround((time.days - days) * 86400.0));
    if (seconds >= 86400)
        seconds = 86399;
    if (wantTime)
        out.Format(L"%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        out.Format(L"%02ld-%02ld-%ld", month, day, year);
    return out;
}

// The exact text of a coordinate (FormatExact with 4 decimals at least)
// appended where it goes, without the formatter's cost: a bulk run writes
// three for every point it stores. The unset value is an empty field.
void AppendExact4(std::wstring& out, double value)
{
    if (CTDSRaw::IsUnsetNumber(value))
        return;
    char digits[400];
    auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
    double back = 0.0;
    if (written.ec != std::errc() ||
        std::from_chars(digits, written.ptr, back, std::chars_format::fixed).ec != std::errc() || back != value)
        written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return;
    const char* from = digits;
    // A value that rounds to zero is written unsigned, as FormatExact
    // writes it.
    if (*from == '-' && std::find_if(from, static_cast<const char*>(written.ptr),
                                     [](char c) { return c >= '1' && c <= '9'; }) == written.ptr)
        ++from;
    for (; from != written.ptr; ++from)
        out += static_cast<wchar_t>(*from);
}

// Writes value converted from metres to the project's length unit.
double metres_to_job(double metres)
{
    CSurveyUtility* util = survey_utility();
    if (!util)
        return metres;
    return util->ConvertLength(metres, 1, util->GetLengthUnit(0));
}

}  // namespace

namespace rawapp {

namespace {

struct Held {
    int depth = 0;
    CKestrovaApp* app = nullptr;
};

Held& held()
{
    thread_local Held state;
    return state;
}

}  // namespace

CKestrovaApp* app_object()
{
    const Held& h = held();
    return h.depth > 0 ? h.app : dynamic_cast<CKestrovaApp*>(AfxGetApp());
}

Reading::Reading()
{
    Held& h = held();
    if (h.depth++ == 0)
        h.app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
}

Reading::~Reading()
{
    Held& h = held();
    if (--h.depth == 0)
        h.app = nullptr;
}

}  // namespace rawapp

CTDSRaw::CTDSRaw() { Reset(); }

CTDSRaw::~CTDSRaw()
{
    Close();
    // Records still held back get a last chance at their log.
    SettleHeldBack(0);
    if (m_output)
        std::fclose(m_output);
}

void CTDSRaw::Reset()
{
    // A file left open would be lost with its handle.
    Close();
    SettleHeldBack(1);
    m_path.Empty();
    m_file = nullptr;
    m_storing = 0;
    m_overwrite = 0;
    m_occupied.InitPnt();
    m_backsight.InitPnt();
    m_lastHI = UNSET_VALUE;
    m_lastHR = UNSET_VALUE;
    m_lastRoverRA = UNSET_VALUE;
    m_lastPrismConstant = UNSET_VALUE;
    m_lastPrismApply = 1;
    m_lastRoverAntenna.Empty();
    m_gnssPoint.InitPnt();
    m_lastGeodetic.Clear();
    m_epochPrecision = 1;
    m_lastPointName.Empty();
    m_missingPoints.clear();
    m_scansKnownPath.Empty();
    m_scansLogged = false;
    m_surveyLogSize = -1;
    // The setup manager's record is looked up when it is needed: the manager
    // comes and goes with the program's start and exit.
    m_currentSetup = nullptr;
    m_autoFlush = 1;
}

void CTDSRaw::Init()
{
    Close();
    m_autoFlush = 1;
    Reset();
    m_enciphered = 0;
    m_timeStamp = 0;
    m_cipher.reset();
}

void CTDSRaw::SetFileName(const CString& path)
{
    if (path == m_path)
        return;
    WriteGathered();
    SettleHeldBack(1);
    m_path = path;
}

CBlowfish& CTDSRaw::Cipher() const
{
    if (!m_cipher)
        m_cipher = std::make_unique<CBlowfish>(reinterpret_cast<const unsigned char*>(kCipherKey), 8);
    return *m_cipher;
}

int CTDSRaw::Open(int mode)
{
    if (m_file)
        return 1;
    if (m_path.IsEmpty())
        return 0;
    // A record cut by a crash must not swallow the first record of this run.
    if (mode == 1 && m_mendedPath != m_path) {
        if (!MendTail())
            return 0;
        m_mendedPath = m_path;
    }
    // The records reach the storage by the explicit sync after each one
    // (or once at the end of a bulk run), not by a synchronous descriptor:
    // that would put every record of a bulk run on the disk one by one,
    // each a wait for the disk, which is what a bulk run is to spare.
    const wchar_t* how = m_enciphered ? (mode == 1 ? L"ab+" : L"wb+") : (mode == 1 ? L"a+" : L"w+");
    m_file = _wfopen(m_path, how);
    m_readPosition = -1;
    if (!m_file) {
        // Its reason goes with the message (a read-only card, a full one).
        m_writeError = errno;
        return 0;
    }
    m_unsynced = 0;
    if (mode != 1)
        m_mendedPath = m_path;
    if (m_enciphered)
        Cipher();
    return 1;
}

int CTDSRaw::Close()
{
    if (!m_file)
        return 0;
    // What could not be written so far gets its chance before the file goes.
    WriteGathered();
    if (!m_heldBack.empty() && m_heldBackPath == m_path)
        WriteHeldBack();
    int ok = std::fflush(m_file) == 0 ? 1 : 0;
    if (ok && m_unsynced && ::fsync(fileno(m_file)) != 0)
        ok = 0;
    if (std::fclose(m_file) != 0)
        ok = 0;
    m_file = nullptr;
    m_readPosition = -1;
    m_unsynced = 0;
    return ok;
}

CTDSRaw::BulkRun::BulkRun(CTDSRaw* raw)
{
    // A log that cannot be opened writes each record on its own, as ever.
    const int wasOpen = raw ? raw->IsOpen() : 0;
    if (!raw || (!wasOpen && !raw->Open(1)))
        return;
    m_raw = raw;
    m_wasOpen = wasOpen;
    m_autoFlush = raw->GetAutoFlush();
    raw->SetAutoFlush(0);
}

CTDSRaw::BulkRun::~BulkRun()
{
    if (!m_raw)
        return;
    m_raw->SetAutoFlush(m_autoFlush);
    if (!m_wasOpen)
        m_raw->Close();
}

int CTDSRaw::SetAutoFlush(int on)
{
    const int gathered = WriteGathered();
    m_autoFlush = on ? 1 : 0;
    if (!gathered)
        return 0;
    if (m_autoFlush && m_file && m_unsynced) {
        if (std::fflush(m_file) == 0 && ::fsync(fileno(m_file)) == 0) {
            m_unsynced = 0;
        } else {
            m_writeError = errno;
            return 0;
        }
    }
    return 1;
}

CString CTDSRaw::WriteFailureText() const
{
    const CString reason = m_writeError == kFolderGone ? CString(CLoadStr(IDS_FOLDER_NOT_OPENED))
                           : m_writeError              ? CString::FromUtf8(std::strerror(m_writeError))
                                                       : CString(L"?");
    CString text;
    text.Format(CString(CLoadStr(IDS_RAW_NOT_WRITTEN)), static_cast<const wchar_t*>(m_path),
                static_cast<const wchar_t*>(reason));
    return text;
}

std::string CTDSRaw::EncodeRecord(const CString& record) const
{
    // One byte per character, as the log has always stored it.
    std::string bytes = record.ToAnsi();
    if (!m_enciphered) {
        bytes.push_back('\n');
        return bytes;
    }
    const size_t length = bytes.size();
    const size_t block = (length / 8 + 1) * 8;
    std::vector<unsigned char> plain(block, 0);
    std::memcpy(plain.data(), bytes.data(), length);
    // The "~" filler is stripped from the end when the block is read back,
    // and would take a text's own closing "~" with it; such a text keeps its
    // zero and is filled with zeros, which every reader stops at.
    if (length % 8 != 0 && (length == 0 || bytes[length - 1] != '~')) {
        for (size_t i = length; i < block; ++i)
            plain[i] = '~';
    }
    Cipher().EncryptECB(plain.data(), block);
    std::string out;
    out.reserve(block + 2);
    out.push_back(static_cast<char>(block & 0xFF));
    out.push_back(static_cast<char>(block >> 8));
    out.append(reinterpret_cast<const char*>(plain.data()), block);
    return out;
}

int CTDSRaw::AppendBytes(const std::string& bytes, int sync)
{
    // A reader may stand anywhere in the file; the record goes to the end
    // (the file is opened for appending) and the reader is put back.
    m_readPosition = -1;
    const long readAt = std::ftell(m_file);
    if (std::fseek(m_file, 0, SEEK_END) != 0)
        return 0;
    const long before = std::ftell(m_file);
    // Each record leaves the stream in one write of its own, so a crash cuts
    // at most the record being written; a bulk run only spares the sync.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
    ok = std::fflush(m_file) == 0 && ok;
    m_unsynced = 1;
    if (ok && sync) {
        ok = ::fsync(fileno(m_file)) == 0;
        m_unsynced = ok ? 0 : 1;
    }
    if (!ok) {
        m_writeError = errno;
        // Nothing of a failed record may stay to run into the next one.
        std::clearerr(m_file);
        if (before < 0 || ::ftruncate(fileno(m_file), before) != 0)
            m_mendedPath.Empty();
    }
    if (readAt >= 0)
        std::fseek(m_file, readAt, SEEK_SET);
    return ok ? 1 : 0;
}

void CTDSRaw::HoldBack(const CString& record)
{
    if (m_heldBack.empty())
        m_heldBackPath = m_path;
    // Bounded: a log that stays unwritable for this long has long been
    // reported, and the surveyor keeps the records the store holds.
    if (m_heldBack.size() < kMaxHeldBack)
        m_heldBack.push_back(record);
}

int CTDSRaw::WriteHeldBack()
{
    if (!m_heldBack.empty() && !FolderHolds())
        return 0;
    while (!m_heldBack.empty()) {
        if (!AppendBytes(EncodeRecord(m_heldBack.front()), m_autoFlush))
            return 0;
        m_heldBack.pop_front();
        ++m_writtenRecords;
    }
    return 1;
}

void CTDSRaw::SettleHeldBack(int tell)
{
    if (m_heldBack.empty())
        return;
    if (m_heldBackPath == m_path && !m_path.IsEmpty() && FolderHolds()) {
        const bool openedHere = !m_file;
        if (!openedHere || Open(1)) {
            WriteHeldBack();
            if (openedHere)
                Close();
        }
    }
    if (m_heldBack.empty())
        return;
    const CString path = m_heldBackPath;
    const int lost = DropHeldBack();
    // Without the program around it (a tool run) there is no one to tell.
    if (tell && app_object()) {
        CString text;
        text.Format(CLoadStr::ForCount(IDS_RECORDS_LOST, IDS_RECORD_LOST, lost), lost, static_cast<const wchar_t*>(path));
        TellSurveyor(CString(CLoadStr(IDS_RAW_FILE)), text);
    }
}

int CTDSRaw::DropHeldBack()
{
    const int count = static_cast<int>(m_heldBack.size());
    m_heldBack.clear();
    return count;
}

int CTDSRaw::FolderHolds()
{
    CKestrovaApp* app = app_object();
    if (!app || app->ProjectFolderHolds(m_path))
        return 1;
    m_writeError = kFolderGone;
    return 0;
}

CTDSRaw::UntoldFailures::UntoldFailures(CTDSRaw* raw) : m_raw(raw)
{
    if (!raw)
        return;
    m_told = raw->m_tellFailures;
    raw->m_tellFailures = 0;
}

CTDSRaw::UntoldFailures::~UntoldFailures()
{
    if (m_raw)
        m_raw->m_tellFailures = m_told;
}

void CTDSRaw::ReportWriteFailure()
{
    // Untold, the next failure is still told once it may be.
    if (m_writeFailed || !m_tellFailures)
        return;
    m_writeFailed = 1;
    // Without the program around it (a tool run) there is no one to tell.
    if (!app_object())
        return;
    CString message;
    message.Format(CString(CLoadStr(IDS_RAW_WRITE_FAILED)), static_cast<const wchar_t*>(m_path));
    TellSurveyor(CString(CLoadStr(IDS_RAW_FILE)), message);
}

int CTDSRaw::Commit()
{
    if (m_path.IsEmpty())
        return m_heldBack.empty() && m_gathered.empty() ? 1 : 0;
    const bool openedHere = !m_file;
    // Every record written on its own was synced before its writer
    // returned: a closed log has nothing to put on the storage unless
    // records wait.
    if (openedHere && m_heldBack.empty() && m_gathered.empty())
        return FolderHolds();
    int ok = FolderHolds();
    if (ok && openedHere && !Open(1)) {
        ok = 0;
        ReportWriteFailure();
    }
    if (ok)
        ok = WriteGathered();
    if (ok && !m_heldBack.empty() && m_heldBackPath == m_path) {
        ok = WriteHeldBack();
        if (!ok)
            ReportWriteFailure();
    }
    if (ok && m_file && m_unsynced) {
        if (std::fflush(m_file) == 0 && ::fsync(fileno(m_file)) == 0) {
            m_unsynced = 0;
        } else {
            m_writeError = errno;
            ok = 0;
            ReportWriteFailure();
        }
    }
    if (openedHere)
        Close();
    // What was written reached the folder only if it is still the one the
    // project was opened from now that it is on the storage.
    if (ok && !FolderHolds()) {
        ok = 0;
        ReportWriteFailure();
    } else if (!ok && !m_gathered.empty()) {
        WriteGathered();
    }
    if (ok)
        m_writeFailed = 0;
    return ok;
}

CString CTDSRaw::DecodeBlock(const unsigned char* cipher, size_t n) const
{
    std::vector<unsigned char> block(cipher, cipher + n);
    block.push_back(0);
    Cipher().DecryptECB(block.data(), n);
    // Only a filler that runs to the block's end is stripped; a block with
    // room for its zero holds the text whole up to that zero.
    size_t end = n;
    while (end > 0 && block[end - 1] == '~')
        block[--end] = 0;
    const size_t length = std::strlen(reinterpret_cast<const char*>(block.data()));
    return CString::FromAnsi(std::string_view(reinterpret_cast<const char*>(block.data()), length));
}

void CTDSRaw::GatherRecord(const CString& text)
{
    const std::wstring& t = text.str();
    const size_t length = std::min(t.size(), static_cast<size_t>(kMaxLine));
    if (m_enciphered) {
        m_gathered += EncodeRecord(text.Left(kMaxLine));
    } else {
        // The plain form's bytes, written straight into the block.
        for (size_t i = 0; i < length; ++i) {
            const wchar_t c = t[i];
            unsigned char byte = '?';
            if (c < 0x80)
                m_gathered.push_back(static_cast<char>(c));
            else
                m_gathered.push_back(kv::wide_to_ansi(c, byte) ? static_cast<char>(byte) : '?');
        }
        m_gathered.push_back('\n');
    }
    m_gatheredEnds.push_back(m_gathered.size());
}

int CTDSRaw::WriteGathered()
{
    if (m_gathered.empty())
        return 1;
    if (m_file && FolderHolds() && AppendBytes(m_gathered, 0)) {
        m_writtenRecords += static_cast<long long>(m_gatheredEnds.size());
        m_gathered.clear();
        m_gatheredEnds.clear();
        m_writeFailed = 0;
        return 1;
    }
    // The block went nowhere: its records wait with the others that could
    // not be written, in their order, read back from the block's bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_gathered.data());
    size_t start = 0;
    for (const size_t end : m_gatheredEnds) {
        if (m_enciphered)
            HoldBack(DecodeBlock(bytes + start + 2, end - start - 2));
        else
            HoldBack(CString::FromAnsi(std::string_view(m_gathered.data() + start, end - start - 1)));
        start = end;
    }
    m_gathered.clear();
    m_gatheredEnds.clear();
    ReportWriteFailure();
    return 0;
}

int CTDSRaw::WriteLine(const CString& text)
{
    if (m_path.IsEmpty())
        return 0;
    ++m_issuedRecords;
    if (text.GetLength() >= 3 && text.Left(3) == L"SC,")
        m_scansLogged = true;
    const bool openedHere = !m_file;
    // A bulk run's records gather and reach the file a block at a time: one
    // write for a thousand records instead of a write and three seeks each.
    if (!openedHere && !m_autoFlush && m_heldBack.empty()) {
        GatherRecord(text);
        return m_gathered.size() < kGatherBytes ? 1 : WriteGathered();
    }
    const CString record = text.Left(kMaxLine);
    int ok = 0;
    // Nothing goes into a folder other than the one the project was opened
    // from: a card put back empty, or a folder of the same name made since.
    if (FolderHolds() && (!openedHere || Open(1))) {
        ok = m_heldBack.empty() || WriteHeldBack();
        // A record of its own is on the storage before the file closes.
        if (ok)
            ok = AppendBytes(EncodeRecord(record), m_autoFlush || openedHere);
        if (openedHere)
            Close();
    }
    if (!ok) {
        HoldBack(record);
        ReportWriteFailure();
        return 0;
    }
    ++m_writtenRecords;
    m_writeFailed = 0;
    return 1;
}

int CTDSRaw::MendTail()
{
    FILE* f = _wfopen(m_path, L"rb+");
    if (!f) {
        // No file yet: nothing to mend.
        return errno == ENOENT ? 1 : 0;
    }
    int ok = 1;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        return 0;
    }
    const long size = std::ftell(f);
    if (size > 0 && !m_enciphered) {
        std::fseek(f, size - 1, SEEK_SET);
        if (std::fgetc(f) != '\n') {
            std::fseek(f, 0, SEEK_END);
            ok = std::fputc('\n', f) != EOF && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
        }
    } else if (size > 0) {
        // Walk the blocks; a block the file ends inside was cut by a crash.
        std::fseek(f, 0, SEEK_SET);
        long at = 0;
        unsigned char header[2];
        while (at < size) {
            if (size - at < 2) {
                break;
            }
            if (std::fread(header, 1, 2, f) != 2) {
                ok = 0;
                break;
            }
            const long n = header[0] | (long(header[1]) << 8);
            // A bad length within the file is not a torn tail: what follows
            // is left as it is for the reader to stop at.
            if (n > static_cast<long>(kMaxBlock) || n % 8 != 0 || n == 0) {
                at = size;
                break;
            }
            if (size - at - 2 < n)
                break;
            at += 2 + n;
            std::fseek(f, at, SEEK_SET);
        }
        if (ok && at < size)
            ok = std::fflush(f) == 0 && ::ftruncate(fileno(f), at) == 0 && ::fsync(fileno(f)) == 0;
    }
    if (std::fclose(f) != 0)
        ok = 0;
    return ok;
}

CString CTDSRaw::BackupName(const CString& path, int n)
{
    // The last "." of the file's own name, not of a folder before it.
    const int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
    int dot = path.ReverseFind(L'.');
    if (dot <= slash)
        dot = path.GetLength();
    CString out;
    out.Format(L"%s_bak%d%s", static_cast<const wchar_t*>(path.Left(dot)), n,
               static_cast<const wchar_t*>(path.Mid(dot)));
    return out;
}

namespace {

// Writes the bytes to path, on the storage before it returns.
bool write_whole(const CString& path, const std::string& bytes)
{
    FILE* f = _wfopen(path, L"wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// A file's new name is on the storage once its folder is.
void sync_folder_of(const std::string& file)
{
    const int folder = ::open(std::filesystem::path(file).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

}  // namespace

int CTDSRaw::IsStorePending() const { return !m_path.IsEmpty() && kv::path_exists(PendingMarkerPath(m_path)) ? 1 : 0; }

int CTDSRaw::MarkStorePending(bool pending)
{
    if (m_path.IsEmpty())
        return 0;
    const CString marker = PendingMarkerPath(m_path);
    if (!pending) {
        const std::string path = kv::resolve_path(marker);
        return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 1 : 0;
    }
    if (!write_whole(marker, "The points were not stored again from the raw data file since it changed.\n"))
        return 0;
    sync_folder_of(kv::resolve_path(marker));
    return 1;
}

namespace {

// Copies the file to a new one, on the storage before it returns, and reads
// the copy back against the original a piece at a time: a backup that does
// not hold the log is none. No whole copy of either is held.
bool copy_and_check(const CString& from, const CString& to)
{
    FILE* in = _wfopen(from, L"rb");
    if (!in)
        return false;
    FILE* out = _wfopen(to, L"wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    std::vector<char> buffer(kStreamBytes), again(kStreamBytes);
    bool ok = true;
    for (size_t got = 0; ok && (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
        ok = std::fwrite(buffer.data(), 1, got, out) == got;
    ok = std::ferror(in) == 0 && ok;
    ok = std::fflush(out) == 0 && ok;
    ok = ::fsync(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fclose(in);
        return false;
    }
    FILE* back = _wfopen(to, L"rb");
    if (!back) {
        std::fclose(in);
        return false;
    }
    std::rewind(in);
    for (;;) {
        const size_t a = std::fread(buffer.data(), 1, buffer.size(), in);
        const size_t b = std::fread(again.data(), 1, again.size(), back);
        if (a != b || std::memcmp(buffer.data(), again.data(), a) != 0) {
            ok = false;
            break;
        }
        if (a == 0)
            break;
    }
    ok = std::ferror(in) == 0 && std::ferror(back) == 0 && ok;
    std::fclose(in);
    std::fclose(back);
    return ok;
}

}  // namespace

int CTDSRaw::MakeBackup(const CGridCtrl* grid)
{
    Close();
    if (m_path.IsEmpty())
        return 0;
    if (CProjectFiles::FileExists(m_path)) {
        CString backup;
        for (int n = 1; n <= kMaxBackups; ++n) {
            const CString candidate = BackupName(m_path, n);
            if (!kv::path_exists(candidate)) {
                backup = candidate;
                break;
            }
        }
        if (backup.IsEmpty() || !copy_and_check(m_path, backup))
            return 0;
    }
    // The new content goes through the stream a record at a time: a log of
    // a million lines is never held twice over.
    const CString partial = m_path + L".part";
    FILE* out = _wfopen(partial, L"wb");
    bool written = out != nullptr;
    if (out) {
        std::vector<char> buffer(kStreamBytes);
        std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
        auto put = [&](const CString& line) {
            const std::string bytes = EncodeRecord(line.Left(kMaxLine));
            written = written && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        };
        if (grid) {
            for (int row = 0; written && row < grid->GetRowCount(); ++row)
                put(grid->GetItemText(row, 0));
        } else if (m_editor) {
            for (int i = 0; written && i < m_editor->GetLineCount(); ++i)
                put(m_editor->GetLineRef(i));
        }
        written = std::fflush(out) == 0 && written;
        written = ::fsync(fileno(out)) == 0 && written;
        written = std::fclose(out) == 0 && written;
    }
    if (!written) {
        _wremove(partial);
        return 0;
    }
    // The table no longer follows the log once it is replaced; a program
    // that stops before the points are stored again from it leaves the
    // marker for the next open. Made first, so that no crash comes between.
    const bool wasPending = IsStorePending();
    if (!MarkStorePending(true)) {
        _wremove(partial);
        return 0;
    }
    // rename replaces the log in one step: a crash leaves the old or the new.
    const std::string target = kv::resolve_path(m_path);
    if (::rename(kv::resolve_path(partial).c_str(), target.c_str()) != 0) {
        _wremove(partial);
        if (!wasPending)
            MarkStorePending(false);
        return 0;
    }
    sync_folder_of(target);
    // The new file is whole; its tail needs no mending.
    m_mendedPath = m_path;
    return 1;
}

int CTDSRaw::Rewind()
{
    WriteGathered();
    m_readPosition = -1;
    return m_file && std::fseek(m_file, 0, SEEK_SET) == 0 ? 1 : 0;
}

int CTDSRaw::ReadLine(CString& out, long* position)
{
    out.Empty();
    if (!m_file)
        return 0;
    // A reader sees every record written, gathered ones too.
    if (!m_gathered.empty())
        WriteGathered();
    if (position) {
        if (m_readPosition < 0)
            m_readPosition = std::ftell(m_file);
        *position = m_readPosition;
        if (*position < 0)
            return 0;
    }
    if (m_enciphered) {
        unsigned char header[2];
        if (std::fread(header, 1, 2, m_file) != 2) {
            m_readPosition = -1;
            return 0;
        }
        const unsigned n = header[0] | (unsigned(header[1]) << 8);
        if (n > kMaxBlock || n % 8 != 0) {
            m_readPosition = -1;
            return 0;
        }
        unsigned char block[kMaxBlock];
        if (std::fread(block, 1, n, m_file) != n) {
            m_readPosition = -1;
            return 0;
        }
        if (m_readPosition >= 0)
            m_readPosition += 2 + static_cast<long>(n);
        out = DecodeBlock(block, n);
        return 1;
    }
    // Read from the stream's buffer under one lock for the line: a locked
    // read a character costs more than the rest of reading the log.
    char line[kMaxLine];
    int length = 0;
    int ch = 0;
    long consumed = 0;
    ::flockfile(m_file);
    for (;;) {
#if defined(__GLIBC__)
        // What the stream holds already is searched for the line's end and
        // taken in one piece; only an empty buffer is refilled a character
        // at a time. The buffer's pointers are those of the C library's own
        // stream (its public FILE layout); elsewhere a character at a time.
        char* const held = m_file->_IO_read_ptr;
        char* const heldEnd = m_file->_IO_read_end;
        if (held && held < heldEnd) {
            auto* const end = static_cast<char*>(std::memchr(held, '\n', static_cast<size_t>(heldEnd - held)));
            const long piece = (end ? end : heldEnd) - held;
            // A longer line is cut; the rest of it is passed over.
            const long room = std::min<long>(piece, kMaxLine - length);
            if (room > 0) {
                std::memcpy(line + length, held, static_cast<size_t>(room));
                length += static_cast<int>(room);
            }
            consumed += piece + (end ? 1 : 0);
            m_file->_IO_read_ptr = end ? end + 1 : heldEnd;
            if (end)
                break;
            continue;
        }
#endif
        if ((ch = getc_unlocked(m_file)) == EOF)
            break;
        ++consumed;
        if (ch == '\n')
            break;
        if (length < kMaxLine)
            line[length++] = static_cast<char>(ch);
    }
    ::funlockfile(m_file);
    if (m_readPosition >= 0)
        m_readPosition += consumed;
    if (consumed == 0)
        return 0;
    while (length > 0 && line[length - 1] == '\r')
        --length;
    // Widened into the text's own storage, which a reading keeps from line
    // to line: one byte of the code page a character, as FromAnsi reads it.
    std::wstring& text = out.str();
    text.resize(static_cast<size_t>(length));
    wchar_t* const wide = text.data();
    unsigned char high = 0;
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        high |= byte;
        wide[i] = static_cast<wchar_t>(byte);
    }
    // Plain ASCII (nearly every line) is its own text; the code page's
    // upper half is looked up.
    if (high >= 0x80u)
        for (int i = 0; i < length; ++i)
            if (wide[i] >= 0x80)
                wide[i] = kv::ansi_to_wide(static_cast<unsigned char>(line[i]));
    return 1;
}

namespace rawfields {

int SplitSpans(std::wstring_view text, int maxLine, std::vector<std::pair<int, int>>& pieces)
{
    pieces.clear();
    if (text.empty() || text[0] == L'\n' || text[0] == L'\r')
        return kBlank;
    if (text.size() >= 2 && text[0] == L'-' && text[1] == L'-')
        return kNote;
    const wchar_t* p = text.data();
    const int length = std::min(static_cast<int>(text.size()), maxLine);
    // The pieces between commas; runs of commas count as one.
    for (int start = 0; start <= length;) {
        const wchar_t* comma = std::wmemchr(p + start, L',', static_cast<size_t>(length - start));
        const int end = comma ? static_cast<int>(comma - p) : length;
        if (end > start)
            pieces.emplace_back(start, end);
        start = end + 1;
    }
    // The comment is a description written as it was typed, commas and all:
    // it runs to the end of the line, short of the fields that a record
    // writes after it.
    for (size_t i = 1; i < pieces.size(); ++i) {
        const int first = pieces[i].first;
        if (!(first + 1 < length && p[first] == L'-' && p[first + 1] == L'-'))
            continue;
        const bool block = pieces[0].second - pieces[0].first == 2 && p[pieces[0].first] == L'B' &&
                           p[pieces[0].first + 1] == L'L';
        const size_t trailing = block ? 4 : 0;
        if (pieces.size() > i + trailing) {
            const size_t last = pieces.size() - 1 - trailing;
            pieces[i].second = pieces[last].second;
            pieces.erase(pieces.begin() + static_cast<long>(i) + 1, pieces.begin() + static_cast<long>(last) + 1);
        }
        break;
    }
    return kRecord;
}

bool HasBreaks(std::wstring_view text, int maxLine)
{
    const size_t length = std::min(text.size(), static_cast<size_t>(std::max(maxLine, 0)));
    return std::wmemchr(text.data(), L'\r', length) != nullptr || std::wmemchr(text.data(), L'\n', length) != nullptr;
}

}  // namespace rawfields

void CTDSRaw::SplitFields(const CString& line, RecordFields& fields)
{
    fields.note.Empty();
    fields.count = 0;
    const std::wstring& text = line.str();
    // A log is read a hundred thousand lines at a time: the pieces are spans
    // of the line first, and the texts kept from the line read before are
    // reused.
    std::vector<std::pair<int, int>>& pieces = fields.spans;
    fields.kind = rawfields::SplitSpans(text, kMaxLine, pieces);
    if (fields.kind == rawfields::kBlank)
        return;
    if (fields.kind == rawfields::kNote) {
        fields.note = line.Mid(2);
        fields.note.Remove(L'\r');
        fields.note.Remove(L'\n');
        return;
    }
    const wchar_t* p = text.data();
    // Line breaks are dropped from the pieces; the lines a log is read
    // into have none.
    const bool breaks = rawfields::HasBreaks(text, kMaxLine);
    if (fields.pieces.size() < pieces.size())
        fields.pieces.resize(pieces.size());
    fields.count = pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i) {
        std::wstring& piece = fields.pieces[i].str();
        piece.assign(p + pieces[i].first, static_cast<size_t>(pieces[i].second - pieces[i].first));
        if (breaks)
            std::erase_if(piece, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
    }
}

int CTDSRaw::GetField(const RecordFields& fields, int position, const CString& key, CString& out, int check)
{
    out.Empty();
    if (fields.kind == 0)
        return 1;
    if (fields.kind == 1) {
        out = position == 0 ? CString(L"--") : fields.note;
        return 1;
    }
    if (position < 0 || static_cast<size_t>(position) >= fields.count)
        return 0;
    const CString& piece = fields.pieces[static_cast<size_t>(position)];
    if (!check) {
        out = piece;
        return 1;
    }
    const std::wstring_view text = piece.str();
    if (text.size() > 2)
        out.str().assign(text.substr(2));
    return key.IsEmpty() || text.substr(0, 2) == std::wstring_view(key.str()) ? 1 : 0;
}

int CTDSRaw::GetField(const CString& line, int position, const CString& key, CString& out, int check)
{
    RecordFields fields;
    SplitFields(line, fields);
    return GetField(fields, position, key, out, check);
}

int CTDSRaw::GetFieldDouble(const CString& line, int position, const CString& key, double& out, int check)
{
    CString text;
    const int result = GetField(line, position, key, text, check);
    if (std::swscanf(text, L"%lf", &out) != 1)
        return 0;
    return result;
}

int CTDSRaw::GetFieldInt(const CString& line, int position, const CString& key, int& out, int check)
{
    CString text;
    const int result = GetField(line, position, key, text, check);
    if (std::swscanf(text, L"%d", &out) != 1)
        return 0;
    return result;
}

CString CTDSRaw::FormatAngle(double degrees, int precision) const
{
    CString out;
    switch (angle_group()) {
    case 8: {
        CSurveyUtility* util = survey_utility();
        if (!util)
            break;
        if (precision >= 0) {
            util->FormatAngle(out, degrees, 0, 6, 22, precision);
            break;
        }
        // Packed degrees cannot hold every double: the seconds go on until
        // the angle reads back, at most to 1e-5 of a second (5e-11 radian).
        for (int decimals = 1; decimals <= kMaxPackedSecondDecimals; ++decimals) {
            util->FormatAngle(out, degrees, 0, 6, 22, decimals);
            double written = 0.0;
            if (std::swscanf(out, L"%lf", &written) == 1 && ParseAngle(written) == degrees)
                break;
        }
        break;
    }
    case 11:
        out = precision >= 0 ? FormatNumber(degrees * kRadiansPerDegree, precision)
                             : FormatExact(degrees * kRadiansPerDegree, 6);
        break;
    case 12:
        out = precision >= 0 ? FormatNumber(degrees / 0.9, precision) : FormatExact(degrees / 0.9, 5);
        break;
    default:
        break;
    }
    return out;
}

double CTDSRaw::ParseAngle(double value) const
{
    switch (angle_group()) {
    case 8: {
        CSurveyUtility* util = survey_utility();
        if (!util)
            return 0.0;
        // Twenty decimals would show the binary value's error: 45.3 printed
        // so reads 45.29999..., that is 45 degrees 29 minutes 99.99 seconds.
        // Ten keep every digit a record writes and round the error away.
        CString text;
        text.Format(L"%.10f", value);
        return util->EvalDirectionInput(text, 8, 6, 0, nullptr, 0, 0, 1);
    }
    case 11:
        return value / kRadiansPerDegree;
    case 12:
        return value * 0.9;
    default:
        return 0.0;
    }
}

void CTDSRaw::Now(CString& date, CString& time) const
{
    std::tm t{};
    bool ok = false;
    if (m_clock) {
        ok = m_clock(t);
    } else {
        const std::time_t now = std::time(nullptr);
        ok = localtime_r(&now, &t) != nullptr;
    }
    if (ok) {
        date.Format(L"%02d-%02d-%d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
        time.Format(L"%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    } else {
        date = L"-1--1--1";
        time = L"-1:-1:-1";
    }
}

bool CTDSRaw::IsUnsetNumber(double value) { return !std::isfinite(value) || value - 0.1 <= UNSET_VALUE; }

CString CTDSRaw::FormatNumber(double value, int decimals)
{
    CString out;
    if (IsUnsetNumber(value))
        return out;
    out.Format(L"%.*f", decimals, value);
    if (out.GetLength() > 1 && out[0] == L'-') {
        bool zero = true;
        for (int i = 1; i < out.GetLength() && zero; ++i)
            zero = out[i] == L'0' || out[i] == L'.';
        if (zero)
            out = out.Mid(1);
    }
    return out;
}

CString CTDSRaw::FormatExact(double value, int minDecimals)
{
    CString out;
    if (!std::isfinite(value))
        return out;
    // Room for the longest fixed text of a double (309 digits before the
    // point) and the decimals asked for.
    char digits[400];
    minDecimals = std::clamp(minDecimals, 0, 17);
    auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, minDecimals);
    double back = 0.0;
    const auto read = std::from_chars(digits, written.ptr, back, std::chars_format::fixed);
    if (written.ec != std::errc() || read.ec != std::errc() || back != value)
        written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return out;
    const std::string_view text(digits, static_cast<size_t>(written.ptr - digits));
    const bool zero = text.find_first_of("123456789") == std::string_view::npos;
    for (char c : zero && !text.empty() && text.front() == '-' ? text.substr(1) : text)
        out += static_cast<wchar_t>(c);
    return out;
}

CString CTDSRaw::FormatIsoTime(const CString& date, const CString& time)
{
    CString out;
    out.Format(L"%s-%s-%sT%s", static_cast<const wchar_t*>(date.Right(4)), static_cast<const wchar_t*>(date.Left(2)),
               static_cast<const wchar_t*>(date.Mid(3, 2)), static_cast<const wchar_t*>(time));
    return out;
}

void CTDSRaw::ClearDefaultDescription(Pnt& pnt)
{
    if (pnt.GetDesc() == CString(CLoadStr(IDS_NO_DESCRIPTION)))
        pnt.SetDesc(CString());
}

CString CTDSRaw::ProjectName() const
{
    CKestrovaApp* app = app_object();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CString name;
    if (doc)
        doc->GetProjectName(name);
    return name;
}

void CTDSRaw::WriteModeRecord(int direction, int lengthUnit, int angleUnit, double scale, int correction)
{
    const int ad = direction == 1 || direction == 2 ? direction : 0;
    int un = 1;
    switch (CSurveyUtility::GetLengthUnitGroup(lengthUnit)) {
    case 2:
        un = 0;
        break;
    case 4:
        un = 2;
        break;
    default:
        un = 1;
        break;
    }
    int au = 0;
    switch (CSurveyUtility::GetAngleUnitGroup(angleUnit)) {
    case 12:
        au = 1;
        break;
    case 11:
        au = 2;
        break;
    default:
        au = 0;
        break;
    }
    CString text;
    text.Format(L"MO,AD%d,UN%d,SF%s,EC%d,EO0.0,AU%d", ad, un, FormatExact(scale, 6).GetString(), correction, au);
    WriteLine(text);
}

void CTDSRaw::WriteJobHeader(int withProductNote)
{
    if (withProductNote == 1) {
        CString note;
        note.Format(L"%s v%s (%s)", L"Kestrova", CString(L" ") + L"7.1." + L"11." + L"2", L"2014-09-03");
        WriteNote(note);
    }
    CString date;
    CString time;
    Now(date, time);
    CString text;
    text.Format(L"JB,NM%s,DT%s,TM%s", ProjectName(), date, time);
    WriteLine(text);
}

CString CTDSRaw::ExactNumber(double value, int minDecimals)
{
    return IsUnsetNumber(value) ? CString() : FormatExact(value, minDecimals);
}

void CTDSRaw::WritePointNote(const Pnt& pnt, bool evenEmpty)
{
    if (pnt.note.IsEmpty() && !evenEmpty)
        return;
    // Written once in front of a store: the store's own writer may write
    // the store record through WriteStorePoint, which asks again.
    if (m_pointNote.issued == m_issuedRecords && m_pointNote.name == pnt.idTxt && m_pointNote.text == pnt.note)
        return;
    // A line break would end the record; a note holds none that the
    // surveyor typed.
    CString note = pnt.note;
    note.Replace(L'\r', L' ');
    note.Replace(L'\n', L' ');
    WriteLine(CString(kPointNotePrefix) + pnt.idTxt + L",NT" + note);
    m_pointNote.issued = m_issuedRecords;
    m_pointNote.name = pnt.idTxt;
    m_pointNote.text = pnt.note;
}

void CTDSRaw::WriteStorePoint(const Pnt& pnt)
{
    WritePointNote(pnt, false);
    if (m_timeStamp)
        WriteJobHeader(0);
    // "SP,PN%s,N %s,E %s,EL%s,--%s" with the exact coordinates, put
    // together piece by piece.
    CString text;
    std::wstring& t = text.str();
    t.reserve(64 + static_cast<size_t>(pnt.idTxt.GetLength() + pnt.desc.GetLength()));
    t += L"SP,PN";
    t += pnt.idTxt.GetString();
    t += L",N ";
    AppendExact4(t, pnt.northing);
    t += L",E ";
    AppendExact4(t, pnt.easting);
    t += L",EL";
    AppendExact4(t, pnt.elevation);
    t += L",--";
    t += pnt.desc.GetString();
    WriteLine(text);
}

void CTDSRaw::WriteAdjustedPoint(Pnt pnt)
{
    ClearDefaultDescription(pnt);
    CString text;
    text.Format(L"AP,PN%s,N %s,E %s,EL%s,--%s", pnt.GetIdTxt(), ExactNumber(pnt.northing, 4).GetString(),
                ExactNumber(pnt.easting, 4).GetString(), ExactNumber(pnt.elevation, 4).GetString(), pnt.GetDesc());
    WriteLine(text);
}

void CTDSRaw::WriteDeletePoint(const CString& name)
{
    CString text;
    text.Format(L"DP,PN%s", name);
    WriteLine(text);
}

void CTDSRaw::WriteHeights(double instrumentHeight, double targetHeight, int force)
{
    if (std::fabs(instrumentHeight - m_lastHI) <= 0.0001 && std::fabs(targetHeight - m_lastHR) <= 0.0001 &&
        force != 1)
        return;
    CString text;
    text.Format(L"LS,HI%s,HR%s", FormatExact(instrumentHeight, 3).GetString(), FormatExact(targetHeight, 3).GetString());
    WriteLine(text);
    m_lastHI = instrumentHeight;
    m_lastHR = targetHeight;
}

void CTDSRaw::WriteNote(const CString& text) { WriteLine(L"--" + text); }

void CTDSRaw::WriteScan(const CScanParameters& scan)
{
    if (!scan.IsComplete())
        return;
    CSurveyUtility* util = survey_utility();
    const int angleUnit = util ? util->GetAngleUnit(0) : 6;
    auto angle = [&](double degrees) {
        return util ? util->ConvertAngle(degrees, 6, angleUnit) : degrees;
    };
    CString text;
    text.Format(L"SC,TY%d,FI%s,NP-1,HS%.6f,VS%.6f", scan.GetRecordAreaType(), scan.GetDataFileName(1),
                angle(scan.GetResolutionHz()), angle(scan.GetResolutionV()));
    WriteLine(text);
    // The station setup the scan was run from.
    COrientate* setup = GetCurrentSetup();
    const Pnt* station = setup ? setup->GetStationPnt() : nullptr;
    const Pnt* backsight = setup ? setup->GetBacksightPnt() : nullptr;
    if (station) {
        text.Format(L"--scan_setup,PN%s,N %.6f,E %.6f,EL%.6f", station->GetIdTxt(), station->northing,
                    station->easting, station->elevation);
        WriteLine(text);
    }
    if (backsight) {
        text.Format(L"--scan_backsight,PN%s,N %.6f,E %.6f,EL%.6f", backsight->GetIdTxt(), backsight->northing,
                    backsight->easting, backsight->elevation);
        WriteLine(text);
    } else {
        WriteLine(L"--scan_backsight,PN0,N 0.0,E 0.0,EL0.0");
    }
    text.Format(L"--scan_time,DT%s,TM%s,DT%s,TM%s", date_of(scan.GetStartTime(), false),
                date_of(scan.GetStartTime(), true), date_of(scan.GetEndTime(), false),
                date_of(scan.GetEndTime(), true));
    WriteLine(text);
    text.Format(L"--scan_mode_rate,MO%d,RA%d", scan.GetScanMode(), scan.GetScanRate());
    WriteLine(text);
    text.Format(L"--scan_dist_filter,FL%d,MN%.6f,MX%.6f", scan.GetDistanceFilter(),
                metres_to_job(scan.GetMinDistance()), metres_to_job(scan.GetMaxDistance()));
    WriteLine(text);
    for (int i = 0; i < scan.GetPointCount(); ++i) {
        double hz = 0.0;
        double zenith = 0.0;
        scan.GetPoint(i, &hz, &zenith);
        text.Format(L"--scan_def_dir,HZ%.6f,ZE%.6f", angle(hz), angle(zenith));
        WriteLine(text);
    }
}

COrientate* CTDSRaw::GetCurrentSetup() const
{
    if (m_currentSetup)
        return m_currentSetup;
    CKestrovaApp* app = app_object();
    CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
    return setup ? setup->GetOrientate() : nullptr;
}

double CTDSRaw::DriverInstrumentHeight() const
{
    CKestrovaApp* app = app_object();
    T2* t2 = app ? app->GetT2() : nullptr;
    return metres_to_job(t2 ? t2->GetTargetHeight(4) : 0.0);
}

CString CTDSRaw::DriverInstrumentIdentity() const
{
    CKestrovaApp* app = app_object();
    T2* t2 = app ? app->GetT2() : nullptr;
    return t2 && t2->IsConnected() ? t2->GetInstrumentIdentity() : CString();
}

CSvPnts* CTDSRaw::PointStore() const
{
    if (m_store)
        return m_store;
    CKestrovaApp* app = app_object();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    return doc ? doc->GetPointStore() : nullptr;
}

