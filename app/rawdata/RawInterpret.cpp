// Reading the raw-data log back: what one record line does to the project.
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cwchar>
#include <optional>

#include "app/coordsys/GPSPosition.h"
#include "app/coordsys/LTParamDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/gnss/G2.h"
#include "app/project/LXDocKV.h"
#include "app/project/PelSurvey.h"
#include "app/rawdata/RawApp.h"
#include "app/rawdata/RawFieldSpans.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/Orientate.h"
#include "app/setup/SetupManager.h"
#include "app/setup/TravDefineDlg.h"
#include "app/totalstation/T2.h"
#include "compute/StatusRecords.h"
#include "compute/cogo_angles.h"
#include "compute/tscalc.h"
#include "framework/CWinApp.h"
#include "model/StationSide.h"
#include "ui/CLoadStr.h"

namespace {

constexpr unsigned IDS_GNSS_NOT_RECOMPUTED = 25752;
// The computation library's degrees-to-radians factor.
constexpr double kRadiansPerDegree = 3.1415926535898 / 180.0;

using rawapp::app_object;

CSurveyUtility* survey_utility()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetSurveyUtility() : nullptr;
}

double to_metres(double value)
{
    CSurveyUtility* util = survey_utility();
    return util ? util->ConvertLength(value, util->GetLengthUnit(0), 1) : value;
}

double to_job(double metres)
{
    CSurveyUtility* util = survey_utility();
    return util ? util->ConvertLength(metres, 1, util->GetLengthUnit(0)) : metres;
}

CGPSPosition* position_service()
{
    CKestrovaApp* app = app_object();
    G2* g2 = app ? app->GetG2() : nullptr;
    return g2 ? g2->GetGPSPosition() : nullptr;
}

int receiver_active()
{
    CKestrovaApp* app = app_object();
    G2* g2 = app ? app->GetG2() : nullptr;
    return g2 ? g2->IsReceiverActive() : 0;
}

// A record's handling reads several fields of its line: the line is cut
// into them once.
struct FieldsCache {
    CString line;
    CTDSRaw::RecordFields fields;
    bool valid = false;
    // The line being interpreted, known by its address alone: a record's
    // handling reads it several times and never changes it. Its fields are
    // read where they lie in it (spans) unless it is a note or holds a line
    // break; then they are cut into currentFields when first asked for.
    const CString* current = nullptr;
    int currentKind = rawfields::kBlank;
    bool inPlace = false;
    bool currentCut = false;
    std::vector<std::pair<int, int>> spans;
    CTDSRaw::RecordFields currentFields;
};

FieldsCache& Fields()
{
    // Asked for several times per field of every line: the initial-exec
    // model reaches it without a call into the dynamic loader each time
    // (this library is linked, never loaded later).
    thread_local FieldsCache cache __attribute__((tls_model("initial-exec")));
    return cache;
}

const CTDSRaw::RecordFields& FieldsOf(const CString& line)
{
    FieldsCache& c = Fields();
    if (c.current == &line) {
        if (!c.currentCut) {
            CTDSRaw::SplitFields(line, c.currentFields);
            c.currentCut = true;
        }
        return c.currentFields;
    }
    if (!c.valid || c.line.GetLength() != line.GetLength() || c.line != line) {
        CTDSRaw::SplitFields(line, c.fields);
        c.line = line;
        c.valid = true;
    }
    return c.fields;
}

// The line one record's handling reads, for as long as the handling runs.
// A handling that interprets another line inside it leaves that line to
// the general cache.
class CurrentLine {
public:
    explicit CurrentLine(const CString& line)
    {
        FieldsCache& c = Fields();
        if (c.current)
            return;
        const std::wstring& text = line.str();
        c.currentKind = rawfields::SplitSpans(text, CTDSRaw::kMaxLine, c.spans);
        c.inPlace = c.currentKind == rawfields::kBlank ||
                    (c.currentKind == rawfields::kRecord && !rawfields::HasBreaks(text, CTDSRaw::kMaxLine));
        c.currentCut = false;
        c.current = &line;
        m_set = true;
    }
    ~CurrentLine()
    {
        if (m_set)
            Fields().current = nullptr;
    }
    CurrentLine(const CurrentLine&) = delete;
    CurrentLine& operator=(const CurrentLine&) = delete;

private:
    bool m_set = false;
};

// The fields of the line being interpreted, where they lie in it; null when
// the line is another one or is not read in place.
const FieldsCache* InPlace(const CString& line)
{
    const FieldsCache& c = Fields();
    return c.current == &line && c.inPlace ? &c : nullptr;
}

// GetField with its check, on a line read in place: the value after the
// two-character key as a view into the line.
int KeyedInPlace(const FieldsCache& c, const CString& line, int position, const wchar_t* key,
                 std::wstring_view& value)
{
    value = {};
    if (c.currentKind == rawfields::kBlank)
        return 1;
    if (position < 0 || static_cast<size_t>(position) >= c.spans.size())
        return 0;
    const std::pair<int, int> span = c.spans[static_cast<size_t>(position)];
    const std::wstring_view piece(line.str().data() + span.first, static_cast<size_t>(span.second - span.first));
    if (piece.size() > 2)
        value = piece.substr(2);
    const std::wstring_view keyed = key ? std::wstring_view(key) : std::wstring_view();
    return keyed.empty() || piece.substr(0, 2) == keyed ? 1 : 0;
}

// A keyed field as text: 1 when present and keyed; the value is taken even
// when the key does not match.
int Text(const CString& line, int position, const wchar_t* key, CString& out)
{
    if (const FieldsCache* c = InPlace(line)) {
        std::wstring_view value;
        const int result = KeyedInPlace(*c, line, position, key, value);
        out.str().assign(value.data(), value.size());
        return result;
    }
    return CTDSRaw::GetField(FieldsOf(line), position, key, out, 1);
}

// The record's code (its first field) as GetField reads it unchecked; a
// note's code is "--".
void RecordCode(const CString& line, CString& code)
{
    const FieldsCache& c = Fields();
    if (c.current == &line && c.currentKind == rawfields::kNote) {
        code = L"--";
        return;
    }
    if (c.current == &line && c.inPlace) {
        code.Empty();
        if (c.currentKind == rawfields::kRecord && !c.spans.empty())
            code.str().assign(line.str().data() + c.spans[0].first,
                              static_cast<size_t>(c.spans[0].second - c.spans[0].first));
        return;
    }
    CTDSRaw::GetField(FieldsOf(line), 0, CString(), code, 0);
}

// A value that is a plain decimal number and nothing else ("-12.345"), read
// as swscanf reads it (both round correctly); false leaves the rest of the
// forms (exponents, blanks, trailing text) to swscanf.
bool PlainDecimal(std::wstring_view text, double& out)
{
    const wchar_t* p = text.data();
    const int n = static_cast<int>(text.size());
    if (n == 0 || n > 40)
        return false;
    // One pass checks the form and gathers the digits as a whole number.
    // Up to 15 significant digits and 22 decimals, that number and the
    // power of ten are both exact doubles, and one division rounds their
    // quotient correctly (Clinger's fast path, "How to Read Floating Point
    // Numbers Accurately", 1990): the value from_chars gives, for what a log
    // writes, at a fraction of its cost.
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t whole = 0;
    int digits = 0;
    int significant = 0;
    int decimals = 0;
    // A sign in front, the whole part, then a point and the decimals.
    int i = p[0] == L'-' || p[0] == L'+' ? 1 : 0;
    const auto take = [&](wchar_t c) {
        ++digits;
        if (significant > 0 || c != L'0')
            ++significant;
        if (significant <= 19)
            whole = whole * 10 + static_cast<uint64_t>(c - L'0');
    };
    for (; i < n && p[i] >= L'0' && p[i] <= L'9'; ++i)
        take(p[i]);
    if (i < n && p[i] == L'.')
        for (++i; i < n && p[i] >= L'0' && p[i] <= L'9'; ++i, ++decimals)
            take(p[i]);
    if (i != n || digits == 0)
        return false;
    if (significant <= 15 && decimals <= 22) {
        const double value = static_cast<double>(whole) / kPow10[decimals];
        out = p[0] == L'-' ? -value : value;
        return true;
    }
    // Longer forms: the characters are plain ASCII by now.
    char ascii[48];
    for (int i = 0; i < n; ++i)
        ascii[i] = static_cast<char>(p[i]);
    ascii[n] = 0;
    const char* begin = ascii[0] == '+' ? ascii + 1 : ascii;
    const auto r = std::from_chars(begin, ascii + n, out, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == ascii + n;
}

// A keyed number: an empty value leaves out as it was and does not fail; a
// value that does not begin with a number fails.
int Number(const CString& line, int position, const wchar_t* key, double& out)
{
    // The value is read where it lies in the line: a record holds several
    // numbers and a log a hundred thousand records.
    std::wstring_view text;
    int result = 0;
    CString held;
    if (const FieldsCache* c = InPlace(line)) {
        result = KeyedInPlace(*c, line, position, key, text);
    } else {
        result = Text(line, position, key, held);
        text = held.str();
    }
    if (text.empty())
        return result;
    double value = 0.0;
    if (!PlainDecimal(text, value)) {
        const CString copy(std::wstring{text});
        if (std::swscanf(copy, L"%lf", &value) != 1 || !std::isfinite(value))
            return 0;
    }
    out = value;
    return result;
}

// A keyed station: its number, and the side letter of a station that an
// overlapping equation gives twice (StationSide.h); a station without a
// letter exists once. As Number otherwise.
int Station(const CString& line, int position, const wchar_t* key, double& out, int& side)
{
    CString text;
    const int result = Text(line, position, key, text);
    if (text.IsEmpty())
        return result;
    const int letter = TakeStationSide(text);
    double value = 0.0;
    if (!PlainDecimal(text.str(), value)) {
        if (std::swscanf(text, L"%lf", &value) != 1 || !std::isfinite(value))
            return 0;
    }
    out = value;
    side = letter;
    return result;
}

int Integer(const CString& line, int position, const wchar_t* key, int& out)
{
    CString text;
    int result = Text(line, position, key, text);
    if (text.IsEmpty())
        return result;
    int value = 0;
    if (std::swscanf(text, L"%d", &value) != 1)
        return 0;
    out = value;
    return result;
}

// The horizontal value (key AR or AZ), zenith and slope distance of an
// observation record, fields 3 to 5, all there and numbers: the record
// makes a point.
bool ObservationRead(const CString& line, const wchar_t* horizontalKey)
{
    double hz = UNSET_VALUE, zenith = UNSET_VALUE, slope = UNSET_VALUE;
    return Number(line, 3, horizontalKey, hz) && Number(line, 4, L"ZE", zenith) && Number(line, 5, L"SD", slope) &&
           defined(hz) && defined(zenith) && defined(slope);
}

// The record's name and description become the point's as its setters
// take them; texts within the limits (every record a log holds) are moved
// over instead of copied.
void TakeText(Pnt& pnt, CString&& name, CString&& desc)
{
    if (name.GetLength() <= Pnt::IDTXT_MAX)
        pnt.idTxt = std::move(name);
    else
        pnt.SetIdTxt(name);
    if (desc.GetLength() <= Pnt::DESC_MAX && desc.Find(L'\n') < 0)
        pnt.desc = std::move(desc);
    else
        pnt.SetDesc(desc);
}

// Gates of the dispatch: which reading modes a record acts in.
enum Gate : unsigned {
    kAnyMode = 0,
    kNotRecompute = 1,
    kNotCutSheet = 2,
    kOnlyRecompute = 4,
    kOnlyCutSheet = 8,
};

enum class Handling {
    Units,
    CoordSystem,
    Epoch,
    GnssOffset,
    GnssRecompute,
    PointRecord,
    DeletePoint,
    Backsight,
    Heights,
    Localisation,
    Shot,
    AzimuthObs,
    Stake,
    StakedPointName,
};

struct DispatchRow {
    const wchar_t* codes[8];
    unsigned gate;
    Handling handling;
};

// In this order: the first row whose code and gate match handles the line.
// "GS" stands twice: in the GNSS-recompute mode it converts the epoch again,
// otherwise it is a stored point.
const DispatchRow kDispatch[] = {
    {{L"MO"}, kNotRecompute | kNotCutSheet, Handling::Units},
    {{L"CS"}, kNotRecompute | kNotCutSheet, Handling::CoordSystem},
    {{L"EP", L"BP"}, kNotCutSheet, Handling::Epoch},
    {{L"GO"}, kNotCutSheet, Handling::GnssOffset},
    {{L"GS"}, kOnlyRecompute, Handling::GnssRecompute},
    {{L"SP", L"OC", L"GS", L"AP"}, kNotRecompute | kNotCutSheet, Handling::PointRecord},
    {{L"DP"}, kNotRecompute | kNotCutSheet, Handling::DeletePoint},
    {{L"BK", L"BR"}, kNotRecompute | kNotCutSheet, Handling::Backsight},
    {{L"LS"}, kNotRecompute | kNotCutSheet, Handling::Heights},
    {{L"HA", L"VA", L"CT", L"RP"}, kNotRecompute | kNotCutSheet, Handling::Localisation},
    {{L"SS", L"TR"}, kNotRecompute | kNotCutSheet, Handling::Shot},
    {{L"OB"}, kNotRecompute | kNotCutSheet, Handling::AzimuthObs},
    {{L"CF", L"DE", L"SD", L"OE", L"SL", L"SR", L"SK", L"GK"}, kOnlyCutSheet, Handling::Stake},
    {{L"SK", L"GK"}, kNotRecompute | kNotCutSheet, Handling::StakedPointName},
};

// Every code is two characters: compared as such, without a string
// comparison per row and code.
bool Matches(const DispatchRow& row, wchar_t first, wchar_t second)
{
    for (const wchar_t* c : row.codes)
        if (c && c[0] == first && c[1] == second && c[2] == 0)
            return true;
    return false;
}

}  // namespace

Pnt CTDSRaw::StoredPoint(const CString& name) const
{
    Pnt pnt;
    CSvPnts* store = PointStore();
    if (store && !name.IsEmpty())
        store->ReadPoint(&pnt, name);
    return pnt;
}

int CTDSRaw::InterpretLine(const CString& line, TscStat* status)
{
    const CurrentLine current(line);
    CString code;
    RecordCode(line, code);
    if (code.IsEmpty())
        return 1;
    if (status)
        return Dispatch(code, line, *status, false);
    // Checking a line leaves the status record alone: the record's effects
    // go to a scratch copy, made only here (it is large, and a log's every
    // line would clear one).
    TscStat st{};
    // A line checked in the editor leaves the live setup alone: the
    // orientation the next shots are reduced from and the heights the
    // next height record is compared with stay what the instrument has.
    COrientate* orientation = GetCurrentSetup();
    const std::optional<COrientate> liveOrientation =
        orientation ? std::optional<COrientate>(*orientation) : std::nullopt;
    const double hi = m_lastHI, hr = m_lastHR;
    const Pnt occupied = m_occupied, backsight = m_backsight, gnss = m_gnssPoint;
    const G2DataPosGeod geodetic = m_lastGeodetic;
    const int result = Dispatch(code, line, st, true);
    if (orientation && liveOrientation)
        *orientation = *liveOrientation;
    m_lastHI = hi;
    m_lastHR = hr;
    m_occupied = occupied;
    m_backsight = backsight;
    m_gnssPoint = gnss;
    m_lastGeodetic = geodetic;
    return result;
}

int CTDSRaw::Dispatch(const CString& code, const CString& line, TscStat& st, bool check)
{
    // The survey block is made from these: a log without one needs no
    // reading again before a LandXML export.
    if (code == L"SC")
        m_scansLogged = true;
    if (code == L"--" && !m_recompute && !m_cutSheet) {
        InterpretSetupInstrument(line);
        if (!check)
            InterpretPointNote(line);
    }
    if (m_surveyRebuild && !check) {
        if (code == L"JB")
            return RebuildSurveyName(line);
        if (code == L"SC")
            return RebuildScan(line);
        if (code == L"--")
            return RebuildFromNote(line);
    }
    // No row's code is other than two characters long.
    if (code.GetLength() != 2)
        return 1;
    const wchar_t first = code.str()[0];
    const wchar_t second = code.str()[1];
    for (const DispatchRow& row : kDispatch) {
        if (!Matches(row, first, second))
            continue;
        if ((row.gate & kNotRecompute) && m_recompute)
            continue;
        if ((row.gate & kNotCutSheet) && m_cutSheet)
            continue;
        if ((row.gate & kOnlyRecompute) && !m_recompute)
            continue;
        if ((row.gate & kOnlyCutSheet) && !m_cutSheet)
            continue;
        switch (row.handling) {
        case Handling::Units:
            return InterpretUnits(line, check);
        case Handling::CoordSystem:
            return InterpretCoordSystem(line, check);
        case Handling::Epoch:
            return InterpretEpoch(code, line, st);
        case Handling::GnssOffset:
            return InterpretGnssOffset(line);
        case Handling::GnssRecompute:
            return InterpretGnssRecompute(line);
        case Handling::PointRecord: {
            const int result = InterpretPointRecord(code, line, check);
            if (m_surveyRebuild && !check && code == L"OC")
                RebuildSetup();
            return result;
        }
        case Handling::DeletePoint:
            return InterpretDeletePoint(line, check);
        case Handling::Backsight: {
            const int result = InterpretBacksight(code, line);
            if (m_surveyRebuild && !check && code == L"BK")
                RebuildOrientation(line);
            return result;
        }
        case Handling::Heights:
            return InterpretHeights(line, check);
        case Handling::Localisation:
            return InterpretLocalisation(code, line, st, check);
        case Handling::Shot:
            return InterpretShot(code, line, st, check);
        case Handling::AzimuthObs:
            return InterpretAzimuthObs(line, check);
        case Handling::Stake:
            return InterpretStake(code, line, st);
        case Handling::StakedPointName:
            return InterpretStakedPointName(code, line);
        }
    }
    // Notes and every record that changes nothing here.
    return 1;
}

void CTDSRaw::InterpretPointNote(const CString& line)
{
    const std::wstring_view text = line.str();
    const std::wstring_view prefix = kPointNotePrefix;
    if (text.substr(0, prefix.size()) != prefix)
        return;
    // A point name holds no comma: the note runs from its key to the end.
    const size_t comma = text.find(L',', prefix.size());
    if (comma == std::wstring_view::npos || text.substr(comma + 1, 2) != std::wstring_view(L"NT"))
        return;
    std::wstring_view note = text.substr(comma + 3);
    while (!note.empty() && (note.back() == L'\r' || note.back() == L'\n'))
        note.remove_suffix(1);
    m_readNote.name.str().assign(text.data() + prefix.size(), comma - prefix.size());
    m_readNote.text.str().assign(note.data(), note.size());
    m_readNote.held = true;
}

int CTDSRaw::InterpretUnits(const CString& line, bool check)
{
    int ad = 0, un = 1, ec = 0, au = 0;
    double sf = 1.0;
    int result = Integer(line, 1, L"AD", ad);
    result &= Integer(line, 2, L"UN", un);
    if (!Number(line, 3, L"SF", sf)) {
        sf = 1.0;
        result = 0;
    }
    result &= Integer(line, 4, L"EC", ec);
    result &= Integer(line, 6, L"AU", au);
    if (check)
        return result;
    const int direction = ad == 1 || ad == 2 ? ad : 0;
    const int length = un == 0 ? 2 : un == 2 ? 4 : 1;
    const int angle = au == 1 ? 12 : au == 2 ? 11 : 8;
    if (CSurveyUtility* util = survey_utility()) {
        util->SetDirection(0, direction);
        // A finer variant of the same unit (another degree format) stays.
        if (CSurveyUtility::GetLengthUnitGroup(util->GetLengthUnit(0)) != length)
            util->SetLengthUnit(0, length);
        if (CSurveyUtility::GetAngleUnitGroup(util->GetAngleUnit(0)) != angle)
            util->SetAngleUnit(0, angle);
        util->SetScaleFactor(0, sf);
        util->SetCorrection(0, ec);
    }
    return result;
}

int CTDSRaw::InterpretPointRecord(const CString& code, const CString& line, bool check)
{
    CString name;
    CString desc;
    Pnt pnt;
    int result = Text(line, 1, L"", name);
    // A name too long for a point is stored under another, and told.
    CString longName;
    if (name.GetLength() > CSvPnts::kMaxNameLength)
        longName = name;
    const int north = Number(line, 2, L"N ", pnt.northing);
    const int east = Number(line, 3, L"E ", pnt.easting);
    result &= north & east;
    result &= Number(line, 4, L"EL", pnt.elevation);
    result &= Text(line, 5, L"--", desc);
    // A reading that stores takes such a name under another, and tells it
    // by name (NameForStore); any other reading names the line.
    if (name.GetLength() > CSvPnts::kMaxNameLength && (check || !m_storing))
        result = 0;
    // The next point name goes on from the points the surveyor stored; a
    // setup's station and an adjusted point were stored before.
    if (code != L"OC" && code != L"AP")
        m_lastPointName = name;
    TakeText(pnt, std::move(name), std::move(desc));
    const std::wstring_view kind = code.str();
    if (kind == std::wstring_view(L"OC"))
        m_occupied = pnt;
    if (check)
        return result;
    // An adjusted point moves a station the shots after it in the log hang
    // on: the second pass computes them again from it.
    int control = 0;
    if (kind == std::wstring_view(L"AP") && !m_recompute && !m_secondPass) {
        m_secondPassRequest = 1;
        control = 1;
    }
    const int role = kind == std::wstring_view(L"AP") ? 4 : kind == std::wstring_view(L"GS") ? 1 : 6;
    // A record whose fields do not make a point (a cut or garbled line, its
    // fields shifted or missing) stores nothing: without its name or a
    // coordinate under its key it would pass for a surveyed point. Its
    // result names it in the reading's notice.
    if (pnt.idTxt.IsEmpty() || !north || !east || !defined(pnt.northing) || !defined(pnt.easting))
        return 0;
    // Stored under the name it was given, or not at all; either way it is
    // told with the reading's result.
    if (!longName.IsEmpty() && !NameForStore(longName, pnt))
        return result;
    if (kind == std::wstring_view(L"GS")) {
        // The geodetic values go to the point the record names as written.
        Pnt stored = pnt;
        StoreRawPoint(stored, 0, control, role);
        ApplyGeodetic(pnt, m_lastGeodetic);
    } else {
        StoreRawPoint(pnt, 0, control, role);
    }
    return result;
}

int CTDSRaw::InterpretDeletePoint(const CString& line, bool check)
{
    CString name;
    const int result = Text(line, 1, L"PN", name);
    // A garbled record deletes nothing.
    if (check || !result || name.IsEmpty())
        return result;
    NoteLoggedPoint(name, false);
    if (!m_storing || !Restoring(name))
        return result;
    if (CSvPnts* store = PointStore()) {
        // Figures and files were dealt with when the point was deleted; a
        // name stored again later may own them by now.
        if (CgPointKV* point = store->FindPoint(name))
            store->DeletePoint(point, 0, 1);
    }
    return result;
}

int CTDSRaw::InterpretBacksight(const CString& code, const CString& line)
{
    CString station;
    CString backsight;
    int result = Text(line, 1, L"OP", station);
    result &= Text(line, 2, L"BP", backsight);
    CSvPnts* store = PointStore();
    COrientate* orientation = GetCurrentSetup();
    const double targetHeight = defined(m_lastHR) ? m_lastHR : 0.0;
    if (code == L"BK") {
        double azimuth = 0.0;
        double circle = 0.0;
        result &= Number(line, 3, L"BS", azimuth);
        result &= Number(line, 4, L"BC", circle);
        m_backsight.InitPnt();
        if (backsight != L"0") {
            m_backsight.SetIdTxt(backsight);
            if (store)
                store->ReadPoint(&m_backsight, backsight);
        }
        if (orientation) {
            orientation->Clear();
            orientation->stationPoint = store ? store->FindPoint(station) : nullptr;
            orientation->stationSet = orientation->stationPoint ? 1 : 0;
            orientation->backsightPoint = store ? store->FindPoint(backsight) : nullptr;
            orientation->backsightAzimuth = ParseAngle(azimuth);
            orientation->backsightShot.InitShot();
            orientation->backsightShot.hz = ParseAngle(circle);
            orientation->backsightShot.zenith = 90.0;
            orientation->backsightShot.slopeDist = UNSET_VALUE;
            orientation->backsightShot.targetHt = targetHeight;
            orientation->backsightObserved = 1;
            orientation->instrumentHeight = defined(m_lastHI) ? m_lastHI : 0.0;
            orientation->heightSet = 1;
            // Put back from the log: offered before it is measured from.
            orientation->fromLog = 1;
        }
        return result;
    }
    // "BR": the backsight observed again from the same setup.
    double hz = 0.0, zenith = 0.0, slope = UNSET_VALUE;
    result &= Number(line, 3, L"AR", hz);
    result &= Number(line, 4, L"ZE", zenith);
    result &= Number(line, 5, L"SD", slope);
    if (orientation) {
        orientation->stationPoint = store ? store->FindPoint(station) : nullptr;
        orientation->stationSet = orientation->stationPoint ? 1 : 0;
        orientation->backsightPoint = store ? store->FindPoint(backsight) : nullptr;
        orientation->backsightShot.hz = ParseAngle(hz);
        orientation->backsightShot.zenith = ParseAngle(zenith);
        orientation->backsightShot.slopeDist = slope;
        orientation->backsightShot.targetHt = targetHeight;
        orientation->backsightObserved = 1;
    }
    return result;
}

int CTDSRaw::InterpretHeights(const CString& line, bool check)
{
    double hi = 0.0;
    double hr = 0.0;
    int result = Number(line, 1, L"HI", hi);
    if (!result)
        hi = 0.0;
    const int second = Number(line, 2, L"HR", hr);
    if (!second)
        hr = 0.0;
    result &= second;
    m_lastHI = hi;
    m_lastHR = hr;
    if (check)
        return result;
    // The driver's kind 4 is its instrument height: the shots read after
    // this record are reduced with it.
    CKestrovaApp* app = app_object();
    if (T2* t2 = app ? app->GetT2() : nullptr)
        t2->SetTargetHeight(to_metres(hi), 4);
    return result;
}

int CTDSRaw::InterpretStakedPointName(const CString& code, const CString& line)
{
    // A staked position stored as a point names it; one not stored names
    // nothing. Only the name is read: the point itself is in the table.
    CString name;
    if (code == L"SK")
        Text(line, 2, L"FP", name);
    else
        Text(line, 1, L"PN", name);
    name.Trim();
    if (!name.IsEmpty() && name.GetLength() <= CSvPnts::kMaxNameLength) {
        m_lastPointName = name;
        // The point it stored is the log's.
        if (m_tracking && !m_secondPass)
            MarkLogged(name, true);
    }
    return 1;
}

int CTDSRaw::ComputeFromOrientation(const Shot& observation, Pnt& out) const
{
    CKestrovaApp* app = app_object();
    T2* t2 = app ? app->GetT2() : nullptr;
    COrientate* current = GetCurrentSetup();
    if (!t2 || !current)
        return 0;
    COrientate orientation = *current;
    orientation.instrumentHeight = to_job(t2->GetTargetHeight(4));
    return t2->ComputeShotCoordinates(observation.hz, observation.zenith, observation.slopeDist,
                                      observation.targetHt, &out, 0, &orientation);
}

int CTDSRaw::InterpretShot(const CString& code, const CString& line, TscStat& st, bool check)
{
    const bool traverse = code == L"TR";
    CString stationName;
    CString name;
    CString desc;
    if (!traverse && !m_storing && !check) {
        // Only the name counts outside the storing modes, and whether the
        // record makes a point the log stores.
        const int named = Text(line, 2, L"FP", name);
        m_lastPointName = name;
        if (m_tracking && named && ObservationRead(line, L"AR"))
            NoteLoggedPoint(name, true);
        return 1;
    }
    int result = 1;
    if (traverse)
        result &= Text(line, 1, L"OP", stationName);
    const Pnt station = traverse ? StoredPoint(stationName) : Pnt();
    Shot observation;
    double hz = 0.0, zenith = 0.0;
    const int named = Text(line, 2, L"FP", name);
    result &= named;
    const int hzRead = Number(line, 3, L"AR", hz);
    const int zenithRead = Number(line, 4, L"ZE", zenith);
    result &= hzRead & zenithRead;
    observation.hz = hzRead ? ParseAngle(hz) : UNSET_VALUE;
    observation.zenith = zenithRead ? ParseAngle(zenith) : UNSET_VALUE;
    result &= Number(line, 5, L"SD", observation.slopeDist);
    result &= Text(line, 6, L"--", desc);
    observation.targetHt = defined(m_lastHR) ? m_lastHR : 0.0;
    Pnt pnt;
    int computed = 0;
    if (hzRead && zenithRead && defined(observation.slopeDist))
        computed = ComputeFromOrientation(observation, pnt);
    pnt.SetIdTxt(name);
    pnt.SetDesc(desc);
    m_lastPointName = name;
    // A shot that could not be reduced (no setup before it) stores its name
    // for a new point, but never wipes the coordinates of a stored one. One
    // whose fields are not all there (a cut or garbled line) stores nothing.
    CSvPnts* store = PointStore();
    const bool whole = named && !name.IsEmpty() && hzRead && zenithRead && defined(observation.slopeDist);
    if (!check && whole && NameForStore(name, pnt)) {
        if (computed || !(store && store->FindPoint(pnt.idTxt)))
            StoreRawPoint(pnt, 1, 0, 1);
        else if (m_tracking && !m_secondPass)
            MarkLogged(pnt.idTxt, true);
    }
    if (!traverse)
        return result;

    const Pnt foresight = StoredPoint(name);
    TravStat& trav = st.trav;
    COrientate* orientation = GetCurrentSetup();
    if (!check) {
        CKestrovaApp* app = app_object();
        CSetupManager* setup = app ? app->GetSetupManager() : nullptr;
        CTravDefineDlg* definition = setup ? setup->GetTraverseDefinition() : nullptr;
        // pnt4 the previous station, pnt5 the previous foresight, shot2 the
        // previous traverse shot. A point that is not stored continues no
        // traverse.
        if (station.key != 0 && station.key == trav.pnt5.key) {
            trav.totalDist += hdist(&trav.shot2);
            trav.legCount += 1;
            if (definition)
                definition->AddRecord(trav.pnt5, nullptr, kTravStation);
        } else if (station.key != trav.pnt4.key || station.key == 0) {
            if (definition) {
                if (definition->GetStatus() != &st)
                    definition->ResetTraverse(&st);
                definition->StartTraverse(orientation);
            }
        }
    }
    // The next setup's orientation: its instrument height, backsight and
    // the shot that reached it.
    CKestrovaApp* app = app_object();
    T2* t2 = app ? app->GetT2() : nullptr;
    trav.work1 = t2 ? to_job(t2->GetTargetHeight(4)) : (defined(m_lastHI) ? m_lastHI : 0.0);
    trav.pnt3.InitPnt();
    if (orientation) {
        trav.work2 = orientation->backsightAzimuth;
        trav.shot1 = orientation->backsightShot;
        if (const Pnt* backsight = orientation->GetBacksightPnt())
            trav.pnt3 = *backsight;
    }
    trav.pnt4 = station;
    trav.pnt5 = foresight;
    trav.shot2 = observation;
    return result;
}

int CTDSRaw::InterpretAzimuthObs(const CString& line, bool check)
{
    CString stationName;
    CString name;
    CString desc;
    if (!m_storing && !check) {
        const int named = Text(line, 2, L"FP", name);
        m_lastPointName = name;
        // Counted as the log's when its station is stored, or stored by the
        // log before it.
        if (m_tracking && named && ObservationRead(line, L"AZ") && Text(line, 1, L"OP", stationName)) {
            CSvPnts* store = PointStore();
            stationName.Trim();
            const auto logged = m_logged.find(stationName.str());
            if ((store && store->FindPoint(stationName)) || (logged != m_logged.end() && logged->second))
                NoteLoggedPoint(name, true);
        }
        return 1;
    }
    int result = Text(line, 1, L"OP", stationName);
    const int named = Text(line, 2, L"FP", name);
    result &= named;
    double azimuth = 0.0, zenith = 0.0;
    const int azimuthRead = Number(line, 3, L"AZ", azimuth);
    const int zenithRead = Number(line, 4, L"ZE", zenith);
    result &= azimuthRead & zenithRead;
    Shot observation;
    observation.hz = ParseAngle(azimuth);
    observation.zenith = ParseAngle(zenith);
    result &= Number(line, 5, L"SD", observation.slopeDist);
    result &= Text(line, 6, L"--", desc);
    observation.targetHt = 0.0;
    CSvPnts* store = PointStore();
    Pnt station;
    if (!store || !store->ReadPoint(&station, stationName))
        return result;
    Pnt pnt;
    if (azimuthRead && zenithRead && defined(observation.slopeDist))
        calc_pt(&observation, 180.0, 0.0, &station, 0.0, &pnt);
    pnt.SetIdTxt(name);
    pnt.SetDesc(desc);
    m_lastPointName = name;
    if (!check && named && !name.IsEmpty() && azimuthRead && zenithRead && defined(observation.slopeDist) &&
        NameForStore(name, pnt))
        StoreRawPoint(pnt, 1, 0, 0);
    return result;
}

int CTDSRaw::InterpretStake(const CString& code, const CString& line, TscStat& st)
{
    StakeStat& s = st.stake;
    int result = 1;
    auto slope = [&](bool right) {
        result &= Station(line, 1, L"ST", s.station, s.stationSide);
        result &= Integer(line, 2, L"OD", s.offsetDir);
        result &= Number(line, 3, L"EL", s.el);
        result &= Number(line, 4, L"GD", s.gd);
        result &= Number(line, 5, L"AS", s.as);
        result &= Number(line, 6, L"HH", s.hh);
        result &= Number(line, 7, L"VH", s.vh);
        result &= Number(line, 8, L"HC", s.hc);
        result &= Number(line, 9, L"VC", s.vc);
        result &= Integer(line, 10, L"CF", s.cf);
        result &= Number(line, 11, L"DS", s.ds);
        result &= Number(line, 12, L"OB", s.ob);
        if (right)
            result &= Number(line, 13, L"OL", s.offset);
        s.mode = right ? 8 : 4;
    };
    auto close = [&](int namePosition, int descPosition) {
        CString name;
        CString desc;
        result &= Text(line, namePosition, namePosition == 1 ? L"PN" : L"FP", name);
        result &= Text(line, descPosition, L"--", desc);
        s.stakedPnt.SetIdTxt(name);
        s.stakedPnt.SetDesc(desc);
        WriteCutSheet(&st);
        s.InitStakeStat();
        s.mode = 1;
    };
    if (code == L"CF") {
        double station = s.station;
        CString text;
        int side = kStationOnce;
        if (Text(line, 1, L"ST", text) && !text.IsEmpty() && Station(line, 1, L"ST", station, side)) {
            s.station = station;
            s.stationSide = side;
            result &= Integer(line, 2, L"OD", s.offsetDir);
            result &= Number(line, 3, L"OL", s.offset);
            result &= Number(line, 4, L"EL", s.el);
            result &= Number(line, 5, L"GD", s.gd);
        } else {
            if (!Number(line, 1, L"EL", s.el))
                return 0;
            result &= Number(line, 2, L"GD", s.gd);
        }
    } else if (code == L"DE") {
        CString name;
        CString desc;
        result &= Text(line, 1, L"PN", name);
        result &= Number(line, 2, L"N ", s.designPnt.northing);
        result &= Number(line, 3, L"E ", s.designPnt.easting);
        result &= Number(line, 4, L"EL", s.designPnt.elevation);
        result &= Text(line, 5, L"--", desc);
        s.designPnt.SetIdTxt(name);
        s.designPnt.SetDesc(desc);
    } else if (code == L"SD") {
        // work1 to work3: north, east and level difference, design minus
        // staked.
        result &= Number(line, 1, L"ND", s.work1);
        result &= Number(line, 2, L"ED", s.work2);
        result &= Number(line, 3, L"LD", s.work3);
    } else if (code == L"OE") {
        result &= Station(line, 1, L"ST", s.station, s.stationSide);
        result &= Number(line, 2, L"OE", s.offsetElev);
        s.mode = 2;
    } else if (code == L"SL" || code == L"SR") {
        slope(code == L"SR");
    } else if (code == L"SK") {
        close(2, 6);
    } else if (code == L"GK") {
        close(1, 5);
    }
    return result;
}

int CTDSRaw::InterpretEpoch(const CString& code, const CString& line, TscStat& st)
{
    (void)st;
    CString latitudeText;
    double latitude = m_lastGeodetic.latitude;
    double longitude = m_lastGeodetic.longitude;
    double height = m_lastGeodetic.height;
    Text(line, 2, L"LA", latitudeText);
    const int la = Number(line, 2, L"LA", latitude);
    const int ln = Number(line, 3, L"LN", longitude);
    const int ht = Number(line, 4, L"HT", height);
    int result = la & ln & ht;
    if (result) {
        // The writers give decimal degrees with 11 decimals; anything else is
        // in the project's angle unit.
        const int dot = latitudeText.Find(L'.');
        if (dot < 0 || latitudeText.GetLength() - dot - 1 != 11) {
            latitude = ParseAngle(latitude);
            longitude = ParseAngle(longitude);
        }
    }
    m_lastGeodetic.latitude = latitude;
    m_lastGeodetic.longitude = longitude;
    m_lastGeodetic.height = height;
    if (m_recompute) {
        m_gnssPoint.InitPnt();
        CGPSPosition* service = position_service();
        double north = UNSET_VALUE, east = UNSET_VALUE, elevation = UNSET_VALUE;
        const int answer =
            result && service ? service->GeodeticToGrid(latitude, longitude, to_metres(height), &north, &east, &elevation)
                              : 4;
        if (answer != 4) {
            m_gnssPoint.easting = to_job(east);
            m_gnssPoint.northing = to_job(north);
            m_gnssPoint.elevation = to_job(elevation);
            if (CKestrovaApp* app = app_object())
                if (CLTParamDlg* localisation = app->GetLTParamDlg())
                    localisation->TransformPoint(&m_gnssPoint.easting, &m_gnssPoint.northing,
                                                 &m_gnssPoint.elevation);
        }
    }
    if (code != L"EP")
        return result;
    double rh = 0.0;
    CString rhText;
    if (Text(line, 5, L"RH", rhText) && !rhText.IsEmpty() && Number(line, 5, L"RH", rh)) {
        m_lastGeodetic.sdNorth = m_lastGeodetic.sdEast = rh;
        result &= Number(line, 6, L"RV", m_lastGeodetic.sdHeight);
        return result;
    }
    if (!Number(line, 5, L"RN", m_lastGeodetic.sdNorth))
        return 0;
    result &= Number(line, 6, L"RE", m_lastGeodetic.sdEast);
    result &= Number(line, 7, L"RV", m_lastGeodetic.sdHeight);
    return result;
}

int CTDSRaw::InterpretGnssOffset(const CString& line)
{
    double azimuth = 0.0, zenith = 0.0, slope = 0.0, hi = 0.0, hr = 0.0;
    int result = Number(line, 2, L"AZ", azimuth);
    result &= Number(line, 3, L"ZE", zenith);
    result &= Number(line, 4, L"SD", slope);
    result &= Number(line, 5, L"HI", hi);
    result &= Number(line, 6, L"HR", hr);
    if (!m_recompute || !defined(m_gnssPoint.easting) || !defined(m_gnssPoint.northing) ||
        !defined(m_gnssPoint.elevation))
        return result;
    const double az = ParseAngle(azimuth);
    const double z = ParseAngle(zenith) * kRadiansPerDegree;
    const double horizontal = std::sin(z) * slope;
    const double vertical = std::cos(z) * slope;
    const double elevation = m_gnssPoint.elevation;
    Pnt moved = m_gnssPoint;
    dcalc_trav(&m_gnssPoint, az, horizontal, &moved, 1);
    m_gnssPoint.easting = moved.easting;
    m_gnssPoint.northing = moved.northing;
    m_gnssPoint.elevation = (hi - hr) + vertical + elevation;
    return result;
}

int CTDSRaw::InterpretGnssRecompute(const CString& line)
{
    CString name;
    CString desc;
    Pnt pnt;
    int result = Text(line, 1, L"", name);
    result &= Number(line, 2, L"N ", pnt.northing);
    result &= Number(line, 3, L"E ", pnt.easting);
    result &= Number(line, 4, L"EL", pnt.elevation);
    result &= Text(line, 5, L"--", desc);
    pnt.SetIdTxt(name);
    pnt.SetDesc(desc);
    if (defined(m_gnssPoint.easting) && defined(m_gnssPoint.northing) && defined(m_gnssPoint.elevation)) {
        Pnt stored;
        CSvPnts* store = PointStore();
        if (store && store->ReadPoint(&stored, name))
            pnt = stored;
        pnt.easting = m_gnssPoint.easting;
        pnt.northing = m_gnssPoint.northing;
        pnt.elevation = m_gnssPoint.elevation;
        Pnt adjusted = pnt;
        ClearDefaultDescription(adjusted);
        CString record;
        record.Format(L"AP,PN%s,N %.4f,E %.4f,EL%.4f,--%s", static_cast<const wchar_t*>(adjusted.GetIdTxt()),
                      adjusted.northing, adjusted.easting, adjusted.elevation,
                      static_cast<const wchar_t*>(adjusted.GetDesc()));
        AppendWhileReading(record, false);
    } else {
        CString note;
        note.Format(CString(CLoadStr(IDS_GNSS_NOT_RECOMPUTED)), static_cast<const wchar_t*>(name));
        AppendWhileReading(note, true);
        m_warningWritten = 1;
    }
    return result;
}

int CTDSRaw::InterpretCoordSystem(const CString& line, bool check)
{
    CString name;
    const int result = Text(line, 3, L"ZN", name);
    if (check)
        return result;
    CKestrovaApp* app = app_object();
    if (app)
        app->SetCoordSysName(name);
    if (receiver_active())
        if (CGPSPosition* service = position_service())
            service->InitCoordSys(1, 0);
    return result;
}

int CTDSRaw::InterpretLocalisation(const CString& code, const CString& line, TscStat& st, bool check)
{
    CalibStat& c = st.calib;
    int result = 1;
    CKestrovaApp* app = app_object();
    CLTParamDlg* localisation = app ? app->GetLTParamDlg() : nullptr;
    if (code == L"HA") {
        result &= Number(line, 1, L"N ", c.originN);
        result &= Number(line, 2, L"E ", c.originE);
        result &= Number(line, 3, L"TH", c.transN);
        result &= Number(line, 4, L"TE", c.transE);
        result &= Number(line, 5, L"RT", c.rotation);
        result &= Number(line, 6, L"SC", c.scale);
        return result;
    }
    if (code == L"VA") {
        CString geoid;
        result &= Number(line, 4, L"LZ", c.vertShift);
        result &= Number(line, 5, L"SO", c.vertSlopeO);
        result &= Number(line, 6, L"SA", c.vertSlopeA);
        result &= Text(line, 7, L"GN", geoid);
        if (check)
            return result;
        if (app)
            app->SetGeoidName(geoid);
        if (receiver_active())
            if (CGPSPosition* service = position_service())
                result &= service->InitCoordSys(1, 1) ? 1 : 0;
        return result;
    }
    CString name;
    result &= Text(line, 1, L"PN", name);
    if (code == L"CT") {
        int use = 0;
        result &= Integer(line, 2, L"DM", use);
        if (!check && localisation)
            localisation->SetPairUse(name, use);
        return result;
    }
    // "RP"
    double north = UNSET_VALUE, east = UNSET_VALUE, elevation = UNSET_VALUE;
    result &= Number(line, 2, L"N ", north);
    result &= Number(line, 3, L"E ", east);
    result &= Number(line, 4, L"EL", elevation);
    if (!check && localisation)
        localisation->SetPairReference(name, north, east, elevation);
    return result;
}

int CTDSRaw::GetRecordPoints(const CString& line, const CString& backsightLine, Pnt& backsight,
                             Shot& backsightAzimuth, Pnt& station, Pnt& point, Pnt& foresight)
{
    backsight.InitPnt();
    station.InitPnt();
    point.InitPnt();
    foresight.InitPnt();
    CSvPnts* store = PointStore();
    int result = 1;
    auto lookUp = [&](int position, const wchar_t* key, Pnt& out, bool backsightPoint) {
        CString name;
        if (!Text(line, position, key, name))
            result = 0;
        if (store && store->ReadPoint(&out, name))
            return;
        // The writers log "0" for a setup without a backsight point.
        if (!(backsightPoint && name == L"0"))
            result = 0;
    };
    CString code;
    CTDSRaw::GetField(line, 0, CString(), code, 0);
    if (code == L"OC") {
        lookUp(1, L"OP", station, false);
    } else if (code == L"BK") {
        lookUp(1, L"OP", station, false);
        CString name;
        if (!Text(line, 2, L"BP", name))
            result = 0;
        if (!(store && store->ReadPoint(&backsight, name)) && name != L"0")
            result = 0;
    } else if (code == L"SP" || code == L"GS" || code == L"AP") {
        lookUp(1, L"", point, false);
    } else if (code == L"SS" || code == L"SK") {
        lookUp(1, L"OP", station, false);
        lookUp(2, L"FP", point, false);
    } else if (code == L"TR") {
        lookUp(1, L"OP", station, false);
        lookUp(2, L"FP", foresight, false);
    } else {
        return 0;
    }
    if ((code == L"SS" || code == L"SK" || code == L"TR") && !backsightLine.IsEmpty()) {
        CString name;
        if (!Text(backsightLine, 2, L"BP", name))
            result = 0;
        if (!(store && store->ReadPoint(&backsight, name)) && name != L"0")
            result = 0;
        double azimuth = 0.0;
        if (!Number(backsightLine, 3, L"BS", azimuth))
            result = 0;
        backsightAzimuth.hz = result ? ParseAngle(azimuth) : azimuth;
    }
    return result;
}

// ---- The survey block, rebuilt from the log.

namespace {

// The setup the next records belong to: the survey's last.
CInstrumentSetup* CurrentSetup()
{
    CInstrumentSetupCollection& setups = TheLXDoc().pelSurvey().getSetups();
    return setups.GetAt(setups.GetCount() - 1);
}

CPelScan* CurrentScan()
{
    auto* setup = dynamic_cast<CPelInstrumentSetup*>(CurrentSetup());
    return setup ? setup->getScans().GetAt(setup->getScans().GetCount() - 1) : nullptr;
}

// The values of a note after its name, each behind its two-letter key.
struct NoteFields {
    std::vector<CString> pieces;
    bool Text(size_t n, const wchar_t* key, CString& out) const
    {
        if (n >= pieces.size() || pieces[n].Left(2) != key)
            return false;
        out = pieces[n].Mid(2);
        return true;
    }
    bool Number(size_t n, const wchar_t* key, double& out) const
    {
        CString text;
        double value = 0.0;
        if (!Text(n, key, text) || std::swscanf(text, L"%lf", &value) != 1 || !std::isfinite(value))
            return false;
        out = value;
        return true;
    }
    bool Integer(size_t n, const wchar_t* key, int& out) const
    {
        CString text;
        int value = 0;
        if (!Text(n, key, text) || std::swscanf(text, L"%d", &value) != 1)
            return false;
        out = value;
        return true;
    }
};

NoteFields SplitNote(const CString& note)
{
    NoteFields f;
    for (int start = 0; start <= note.GetLength();) {
        int comma = note.Find(L',', start);
        if (comma < 0)
            comma = note.GetLength();
        f.pieces.push_back(note.Mid(start, comma - start));
        start = comma + 1;
    }
    return f;
}

}  // namespace

int CTDSRaw::RebuildSurveyName(const CString& line)
{
    CString name;
    const int result = Text(line, 1, L"NM", name);
    TheLXDoc().pelSurvey().setName(name);
    return result;
}

void CTDSRaw::RebuildSetup()
{
    CPelSurvey& survey = TheLXDoc().pelSurvey();
    auto* setup = new CPelInstrumentSetup;
    setup->setId(survey.getSetups().GetCount() + 1);
    setup->setStationName(m_occupied.GetIdTxt());
    setup->setNorthing(m_occupied.northing);
    setup->setEasting(m_occupied.easting);
    // A two-dimensional station has no elevation to give its setup.
    if (defined(m_occupied.elevation))
        setup->setElevation(m_occupied.elevation);
    setup->setInstrumentHeight(defined(m_lastHI) ? m_lastHI : UNSET_VALUE);
    survey.getSetups().Add(setup);
}

void CTDSRaw::RebuildOrientation(const CString& line)
{
    auto* setup = dynamic_cast<CPelInstrumentSetup*>(CurrentSetup());
    if (!setup)
        return;
    CString backsight;
    double azimuth = 0.0;
    Text(line, 2, L"BP", backsight);
    Number(line, 3, L"BS", azimuth);
    const COrientate* orientation = GetCurrentSetup();
    setup->setOrientationAzimuth(orientation ? orientation->backsightAzimuth : ParseAngle(azimuth));
    const bool known = orientation ? orientation->backsightPoint != nullptr
                                   : PointStore() && PointStore()->FindPoint(backsight) != nullptr;
    setup->setSetupMethod(known ? L"knownBacksight" : L"setOrientation");
}

int CTDSRaw::RebuildScan(const CString& line)
{
    if (TheLXDoc().pelSurvey().getSetups().GetCount() == 0)
        return 1;
    int type = 0;
    CString file;
    double hs = 0.0, vs = 0.0;
    int result = Integer(line, 1, L"TY", type);
    result &= Text(line, 2, L"FI", file);
    result &= Number(line, 4, L"HS", hs);
    result &= Number(line, 5, L"VS", vs);
    auto* setup = dynamic_cast<CPelInstrumentSetup*>(CurrentSetup());
    if (!setup)
        return result;
    auto* scan = new CPelScan;
    CString name;
    name.Format(L"%d_%d", setup->getId(), setup->getScans().GetCount() + 1);
    scan->setName(name);
    scan->setAreaType(type);
    scan->setState(L"scanned");
    scan->setFileName(file);
    scan->setAngleResolutionHz(hs);
    scan->setAngleResolutionV(vs);
    setup->getScans().Add(scan);
    return result;
}

void CTDSRaw::InterpretSetupInstrument(const CString& line)
{
    static constexpr wchar_t kNote[] = L"--setup_instrument,";
    const int kLength = static_cast<int>(std::wcslen(kNote));
    if (line.Mid(2) == kSetupRefusedNote) {
        // The surveyor said No to the setup the records before it made:
        // nothing is measured from it again, whoever reads the log.
        if (COrientate* setup = GetCurrentSetup())
            setup->Clear();
        return;
    }
    if (line.Left(kLength) != kNote)
        return;
    // The setup records it follows have set the setup up afresh.
    if (COrientate* setup = GetCurrentSetup())
        setup->instrument = line.Mid(kLength);
}

int CTDSRaw::RebuildFromNote(const CString& line)
{
    RecordFields fields;
    SplitFields(line, fields);
    const NoteFields f = SplitNote(fields.note);
    const CString& note = fields.note;
    auto starts = [&](const wchar_t* prefix) { return note.Left(static_cast<int>(std::wcslen(prefix))) == prefix; };
    if (starts(L"setup_time,")) {
        CString date, time;
        const bool ok = f.Text(1, L"DT", date) && f.Text(2, L"TM", time);
        if (ok)
            if (CInstrumentSetup* setup = CurrentSetup())
                setup->setTimeStamp(FormatIsoTime(date, time));
        return ok ? 1 : 0;
    }
    CPelScan* scan = CurrentScan();
    if (starts(L"scan_time,")) {
        CString d1, t1, d2, t2;
        const bool ok = f.Text(1, L"DT", d1) && f.Text(2, L"TM", t1) && f.Text(3, L"DT", d2) && f.Text(4, L"TM", t2);
        if (ok && scan) {
            scan->setTimeCreated(FormatIsoTime(d1, t1));
            scan->setTimeModified(FormatIsoTime(d2, t2));
        }
        return ok ? 1 : 0;
    }
    if (starts(L"scan_mode_rate,")) {
        int mode = 0, rate = 0;
        const bool ok = f.Integer(1, L"MO", mode) && f.Integer(2, L"RA", rate);
        if (ok && scan) {
            scan->setScanMode(mode);
            scan->setScanRate(rate);
        }
        return ok ? 1 : 0;
    }
    if (starts(L"scan_dist_filter,")) {
        int filter = 0;
        double low = 0.0, high = 0.0;
        const bool ok = f.Integer(1, L"FL", filter) && f.Number(2, L"MN", low) && f.Number(3, L"MX", high);
        if (ok && scan) {
            scan->setDistanceFilter(filter != 0 ? 1 : 0);
            scan->setMinDistance(low);
            scan->setMaxDistance(high);
        }
        return ok ? 1 : 0;
    }
    if (starts(L"scan_def_dir,")) {
        double hz = 0.0, ze = 0.0;
        const bool ok = f.Number(1, L"HZ", hz) && f.Number(2, L"ZE", ze);
        if (ok && scan)
            scan->addDefinitionPoint(hz, ze);
        return ok ? 1 : 0;
    }
    return 1;
}
