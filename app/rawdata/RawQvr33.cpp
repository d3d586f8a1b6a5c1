// The raw-data log as QVR33 field-book records: one fixed-width record per
// raw line that has a counterpart, behind a header and a job record.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/RawApp.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "compute/Pnt.h"
#include "core/codepage.h"
#include "framework/CWinApp.h"

namespace {

using rawapp::app_object;

// The open project's point store, which every record of an export is
// looked up in; null when no project is open (a log converted on its own,
// whose every point counts as held).
CSvPnts* project_store()
{
    CKestrovaApp* app = app_object();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CString folder;
    return doc && !doc->GetProjectFolder(folder).IsEmpty() ? doc->GetPointStore() : nullptr;
}

// The columns of the format's name and description fields.
constexpr int kNameColumns = 16;
constexpr int kDescColumns = 16;

CSurveyUtility* survey_utility()
{
    CKestrovaApp* app = app_object();
    return app ? app->GetSurveyUtility() : nullptr;
}

// The record text as bytes of the system's 8-bit code page, one line.
void put_record(FILE* out, const CString& text)
{
    const std::string bytes = text.ToAnsi();
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fputc('\n', out);
}

// "dd-MMM-yy HH:mm" in English month names, whatever the locale.
CString stamp_now()
{
    static const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                             L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    CString out;
    if (!localtime_r(&now, &t) || t.tm_mon < 0 || t.tm_mon > 11)
        return out;
    out.Format(L"%02d-%s-%02d %02d:%02d", t.tm_mday, kMonths[t.tm_mon], t.tm_year % 100, t.tm_hour, t.tm_min);
    return out;
}

int angle_digit()
{
    CSurveyUtility* util = survey_utility();
    switch (util ? CSurveyUtility::GetAngleUnitGroup(util->GetAngleUnit(0)) : 8) {
    case 12:
        return 2;
    case 11:
        return 4;
    default:
        return 1;
    }
}

int distance_digit()
{
    CSurveyUtility* util = survey_utility();
    const int unit = util ? util->GetLengthUnit(0) : 1;
    // International and US survey feet, with or without inches.
    return unit >= 2 && unit <= 5 ? 2 : 1;
}

double job_length_to_metres(double value)
{
    CSurveyUtility* util = survey_utility();
    return util ? util->ConvertLength(value, util->GetLengthUnit(0), 1) : value;
}

int precision_class(double metres)
{
    if (metres <= 0.025)
        return 1;
    if (metres <= 0.05)
        return 2;
    if (metres <= 0.1)
        return 3;
    if (metres <= 0.25)
        return 4;
    return 5;
}

int qvr_solution_mode(int mode)
{
    switch (mode) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 5;
    case 4:
        return 6;
    case 6:
    case 7:
        return 4;
    default:
        return mode;
    }
}

// A field of a record split once, as CTDSRaw::GetField reads it checked:
// the value after its two-letter key, and whether the key is the one asked
// (any key when none is asked). The value lies in the fields.
bool field_at(const CTDSRaw::RecordFields& fields, int position, std::wstring_view key, std::wstring_view& value)
{
    value = {};
    if (fields.kind == 0)
        return true;
    if (fields.kind == 1) {
        value = position == 0 ? std::wstring_view(L"--") : std::wstring_view(fields.note.str());
        return true;
    }
    if (position < 0 || static_cast<size_t>(position) >= fields.count)
        return false;
    const std::wstring_view text = fields.pieces[static_cast<size_t>(position)].str();
    if (text.size() > 2)
        value = text.substr(2);
    return key.empty() || text.substr(0, 2) == key;
}

// A number at the start of a field's value, as scanf's %lf or %d reads it
// (blanks before it skipped, anything after it left); read is the C
// library's reader of the kind.
template <class Number, class Read>
bool leading_number(std::wstring_view text, Number& out, Read read)
{
    wchar_t held[64];
    const size_t length = std::min(text.size(), std::size(held) - 1);
    std::wmemcpy(held, text.data(), length);
    held[length] = L'\0';
    wchar_t* end = nullptr;
    const auto value = read(held, &end);
    if (end == held)
        return false;
    out = static_cast<Number>(value);
    return true;
}

bool number_of(std::wstring_view text, double& out)
{
    return leading_number(text, out, [](const wchar_t* s, wchar_t** end) { return std::wcstod(s, end); });
}

bool number_of(std::wstring_view text, int& out)
{
    return leading_number(text, out, [](const wchar_t* s, wchar_t** end) { return std::wcstol(s, end, 10); });
}

// One record built in the file's bytes, into a buffer the export keeps: the
// fields padded as printf pads them (a wider value is written whole),
// texts in the system's 8-bit code page, numbers in the C number format.
// A million records cost no allocation each.
class RecordLine {
public:
    explicit RecordLine(std::string& bytes, const char* head) : m_bytes(bytes) { m_bytes.assign(head); }
    RecordLine& Text(std::wstring_view text, int width, bool left = false)
    {
        const size_t pad = static_cast<size_t>(width) > text.size() ? static_cast<size_t>(width) - text.size() : 0;
        if (!left)
            m_bytes.append(pad, ' ');
        for (const wchar_t ch : text) {
            unsigned char byte = '?';
            kv::wide_to_ansi(ch, byte);
            m_bytes += static_cast<char>(byte);
        }
        if (left)
            m_bytes.append(pad, ' ');
        return *this;
    }
    RecordLine& Fixed(double value, int decimals, int width, bool left = false)
    {
        char digits[64];
        const auto [end, error] =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
        if (error == std::errc())
            return Pad(std::string_view(digits, static_cast<size_t>(end - digits)), width, left);
        // Beyond any coordinate: the C library's text of it, however long.
        const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
        std::string wide(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
        std::snprintf(wide.data(), wide.size(), "%.*f", decimals, value);
        wide.pop_back();
        return Pad(wide, width, left);
    }
    RecordLine& Integer(int value)
    {
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
        m_bytes.append(digits, error == std::errc() ? static_cast<size_t>(end - digits) : 0);
        return *this;
    }
    void Put(FILE* out)
    {
        m_bytes += '\n';
        std::fwrite(m_bytes.data(), 1, m_bytes.size(), out);
    }

private:
    RecordLine& Pad(std::string_view text, int width, bool left)
    {
        const size_t pad = static_cast<size_t>(width) > text.size() ? static_cast<size_t>(width) - text.size() : 0;
        if (!left)
            m_bytes.append(pad, ' ');
        m_bytes += text;
        if (left)
            m_bytes.append(pad, ' ');
        return *this;
    }
    std::string& m_bytes;
};

// The description a point's record carries, as the project holds it now
// (its code where it has one, as the point's record gives it).
std::wstring_view point_description(CgPointKV* point, CString& scratch)
{
    static const CString none;
    const CString& desc =
        point->hasValue_Code() ? point->getCodeRef() : (point->hasValue_Desc() ? point->getDescRef() : none);
    if (desc.GetLength() <= Pnt::DESC_MAX && desc.Find(L'\n') < 0)
        return desc.str();
    Pnt pnt;
    pnt.SetDesc(desc);
    scratch = pnt.GetDesc();
    return scratch.str();
}

}  // namespace

int CTDSRaw::ConvertLineToQvr33(const CString& line)
{
    using namespace std::string_view_literals;
    if (!m_output)
        return 1;
    if (!m_outputHeader) {
        m_outputHeader = 1;
        CString record;
        record.Format(L"00NM%-16s%-4s%-16s%1d%1d1111", L"QVR33  V04-04.00", L"", stamp_now(), angle_digit(),
                      distance_digit());
        put_record(m_output, record);
        // The job name as the field holds it: a longer one would move the
        // record's flags. What it leaves out is told after the export.
        const CString job = ProjectName();
        if (job.GetLength() > kNameColumns)
            m_qvr.jobNameCut = job;
        record.Format(L"10NM%-16s021111", job.Left(kNameColumns).GetString());
        put_record(m_output, record);
        // The store this log was given, else the open project's.
        m_qvr.store = m_store ? m_store : project_store();
    }

    // The line is split once; its fields are read where they lie.
    RecordFields& fields = m_qvr.fields;
    SplitFields(line, fields);
    const std::wstring_view code = fields.kind == 2 && fields.count > 0 ? std::wstring_view(fields.pieces[0].str())
                                   : fields.kind == 1                  ? std::wstring_view(L"--")
                                                                       : std::wstring_view();
    auto text = [&](int position, std::wstring_view key, std::wstring_view& value) {
        return field_at(fields, position, key, value);
    };
    auto real = [&](int position, std::wstring_view key, double& value) {
        std::wstring_view t;
        const bool keyed = field_at(fields, position, key, t);
        return number_of(t, value) && keyed;
    };
    auto integer = [&](int position, std::wstring_view key, int& value) {
        std::wstring_view t;
        const bool keyed = field_at(fields, position, key, t);
        return number_of(t, value) && keyed;
    };
    // A name wider than its field moves every field after it: the record
    // is left out and the name told after the export.
    auto fits = [this](std::initializer_list<std::wstring_view> names) {
        bool all = true;
        for (const std::wstring_view name : names) {
            if (name.size() <= static_cast<size_t>(kNameColumns))
                continue;
            all = false;
            m_qvr.leftOut.Add(name);
        }
        return all;
    };
    // So is a description wider than its field: a reader of the columns
    // would take the first 16 characters for the whole of it.
    auto fitsDesc = [this](std::wstring_view name, std::wstring_view desc) {
        if (desc.size() <= static_cast<size_t>(kDescColumns))
            return true;
        std::wstring& told = m_qvr.told;
        told.assign(name).append(L" \"").append(desc).append(L"\"");
        m_qvr.descriptionsLeftOut.Add(told);
        return false;
    };
    // Whether the project holds the point of that name (every point counts
    // as held when no project is open), and the point.
    auto project_point = [this](std::wstring_view name, bool& held) -> CgPointKV* {
        if (!m_qvr.store) {
            held = true;
            return nullptr;
        }
        m_qvr.name.str().assign(name);
        CgPointKV* point = m_qvr.store->FindPoint(m_qvr.name);
        held = point != nullptr;
        return point;
    };
    std::string& bytes = m_qvr.bytes;

    if (code == L"--"sv) {
        std::wstring_view note;
        text(1, {}, note);
        RecordLine(bytes, "13NM").Text(note, 0).Put(m_output);
        return 1;
    }
    if (code == L"AH"sv) {
        int dc = 0;
        double ra = 0.0;
        if (integer(1, L"DC", dc) && real(4, L"RA", ra))
            RecordLine(bytes, "57RK").Fixed(ra, 4, 16).Put(m_output);
        return 1;
    }
    if (code == L"BK"sv) {
        std::wstring_view station, backsight;
        double bs = 0.0, bc = 0.0;
        const bool haveStation = text(1, L"OP", station);
        const bool haveBacksight = text(2, L"BP", backsight);
        const bool haveBs = real(3, L"BS", bs);
        const bool haveBc = real(4, L"BC", bc);
        if (haveBs) {
            // As re-reading the log would: the setup's backsight azimuth is
            // the last logged one.
            CKestrovaApp* app = app_object();
            if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
                setup->GetOrientate()->backsightAzimuth = ParseAngle(bs);
        }
        if (haveStation && haveBacksight && haveBs && haveBc && fits({station, backsight}))
            RecordLine(bytes, "07NM")
                .Text(station, 16)
                .Text(backsight, 16)
                .Fixed(ParseAngle(bs), 7, 16)
                .Fixed(ParseAngle(bc), 7, 16)
                .Put(m_output);
        return 1;
    }
    if (code == L"EP"sv) {
        double rn = 0.0, re = 0.0, rv = 0.0;
        int gm = 0;
        bool haveMode = false;
        if (real(5, L"RH", rn) && real(6, L"RV", rv)) {
            // The horizontal form has no east term of its own: the last one
            // logged stands.
            re = m_qvr.east;
            haveMode = integer(9, L"GM", gm);
        } else if (real(5, L"RN", rn) && real(6, L"RE", re) && real(7, L"RV", rv)) {
            m_qvr.east = re;
            haveMode = integer(10, L"GM", gm);
        } else {
            return 1;
        }
        m_qvr.precisionClass = precision_class(job_length_to_metres(std::sqrt(rn * rn + re * re + rv * rv)));
        if (haveMode)
            m_qvr.solutionMode = qvr_solution_mode(gm);
        return 1;
    }
    if (code == L"LS"sv) {
        double hi = 0.0, hr = 0.0;
        const bool haveHi = real(1, L"HI", hi);
        const bool haveHr = real(2, L"HR", hr);
        if (haveHi)
            m_qvr.instrumentHeight = hi;
        if (haveHr)
            m_qvr.targetHeight = hr;
        if (haveHi && haveHr)
            RecordLine(bytes, "03NM").Fixed(hr, 4, 16).Put(m_output);
        return 1;
    }

    // Records of a named point with coordinates and description.
    if (code == L"GS"sv || code == L"GK"sv || code == L"SP"sv || code == L"AP"sv || code == L"OC"sv) {
        const bool station = code == L"OC"sv;
        std::wstring_view name, desc;
        double n = 0.0, e = 0.0, z = 0.0;
        if (!text(1, station ? L"OP" : L"", name) || !real(2, L"N ", n) || !real(3, L"E ", e) ||
            !real(4, L"EL", z) || !text(5, L"--", desc))
            return 1;
        // A point deleted since it was logged leaves the file, as it left
        // the project; an occupied station stays with its observations.
        bool held = true;
        CgPointKV* point = !station ? project_point(name, held) : nullptr;
        if (!held)
            return 1;
        if (!fits({name}))
            return 1;
        if (!station) {
            // Each point once, as the project holds it now: a point stored
            // again after an edit is not a second point.
            if (point && point->GetKey() > 0) {
                std::vector<bool>& keys = m_qvr.writtenKeys;
                const auto key = static_cast<size_t>(point->GetKey());
                if (key >= keys.size())
                    keys.resize(std::max(key + 1, keys.size() * 2), false);
                if (keys[key])
                    return 1;
                keys[key] = true;
            } else if (!m_qvr.written.emplace(name).second) {
                return 1;
            }
            if (point) {
                n = point->getNorthing();
                e = point->getEasting();
                const double elevation = point->getElevation();
                z = defined(elevation) ? elevation : 0.0;
                desc = point_description(point, m_qvr.desc);
            }
        }
        if (!fitsDesc(name, desc))
            return 1;
        const char* head = station ? "02NM" : code == L"GS"sv || code == L"GK"sv ? "18RK" : "08NM";
        RecordLine record(bytes, head);
        record.Text(name, 16).Fixed(n, 4, 16, true).Fixed(e, 4, 16, true).Fixed(z, 4, 16, true);
        if (station)
            record.Fixed(m_qvr.instrumentHeight, 4, 16).Text(desc, 16, true);
        else if (head[0] == '1')
            record.Text(desc, 16, true).Integer(m_qvr.precisionClass).Integer(m_qvr.solutionMode);
        else
            record.Text(desc, 16, true);
        record.Put(m_output);
        return 1;
    }
    if (code == L"MO"sv) {
        double sf = 0.0;
        if (real(3, L"SF", sf))
            RecordLine(bytes, "06NM").Fixed(sf, 10, 16).Put(m_output);
        return 1;
    }
    if (code == L"OB"sv || code == L"SK"sv || code == L"SS"sv || code == L"TR"sv) {
        std::wstring_view station, foresight, desc;
        double horizontal = 0.0, zenith = 0.0, slope = 0.0;
        if (!text(1, L"OP", station) || !text(2, L"FP", foresight) ||
            !real(3, code == L"OB"sv ? L"AZ" : L"AR", horizontal) || !real(4, L"ZE", zenith) ||
            !real(5, L"SD", slope) || !text(6, L"--", desc))
            return 1;
        // A side shot computes its point: one the project no longer holds
        // would come back from it.
        bool held = true;
        if (code == L"SS"sv)
            project_point(foresight, held);
        if (!held)
            return 1;
        if (!fits({station, foresight}) || !fitsDesc(foresight, desc))
            return 1;
        const double vertical = ParseAngle(zenith);
        const char* kind = "09SO";
        if (code == L"OB"sv)
            kind = "09MC";
        else if (code == L"SS"sv || code == L"TR"sv)
            kind = vertical < 180.0 ? "09F1" : "09F2";
        RecordLine(bytes, kind)
            .Text(station, 16)
            .Text(foresight, 16)
            .Fixed(slope, 4, 16)
            .Fixed(vertical, 7, 16)
            .Fixed(ParseAngle(horizontal), 7, 16)
            .Text(desc, 16, true)
            .Put(m_output);
        return 1;
    }
    return 1;
}
