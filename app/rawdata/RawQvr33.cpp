// The raw-data log as QVR33 field-book records: one fixed-width record per
// raw line that has a counterpart, behind a header and a job record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/core/SurveyUtility.h"
#include "app/project/CgPointKV.h"
#include "app/rawdata/RawApp.h"
#include "app/rawdata/SvPnts.h"
#include "app/rawdata/TDSRaw.h"
#include "app/setup/SetupManager.h"
#include "framework/CWinApp.h"

namespace {

using rawapp::app_object;

// The open project's point of that name; null when it holds none. held is
// false only when a project is open and lacks the point: every point
// counts as held when none is open (a log converted on its own).
CgPointKV* project_point(const CString& name, bool& held)
{
    CKestrovaApp* app = app_object();
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CString folder;
    CSvPnts* store = doc && !doc->GetProjectFolder(folder).IsEmpty() ? doc->GetPointStore() : nullptr;
    CgPointKV* point = store ? store->FindPoint(name) : nullptr;
    held = !store || point;
    return point;
}

bool point_held(const CString& name)
{
    bool held = false;
    project_point(name, held);
    return held;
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

}  // namespace

int CTDSRaw::ConvertLineToQvr33(const CString& line)
{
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
    }

    CString code;
    GetField(line, 0, CString(), code, 0);
    CString record;
    // A name wider than its field moves every field after it: the record
    // is left out and the name told after the export.
    auto fits = [this](std::initializer_list<const CString*> names) {
        bool all = true;
        for (const CString* name : names) {
            if (name->GetLength() <= kNameColumns)
                continue;
            all = false;
            m_qvr.leftOut.Add(*name);
        }
        return all;
    };
    // So is a description wider than its field: a reader of the columns
    // would take the first 16 characters for the whole of it.
    auto fitsDesc = [this](const CString& name, const CString& desc) {
        if (desc.GetLength() <= kDescColumns)
            return true;
        m_qvr.descriptionsLeftOut.Add(name + L" \"" + desc + L"\"");
        return false;
    };

    if (code == L"--") {
        CString note;
        GetField(line, 1, CString(), note, 1);
        record.Format(L"13NM%s", note);
        put_record(m_output, record);
        return 1;
    }
    if (code == L"AH") {
        int dc = 0;
        double ra = 0.0;
        if (GetFieldInt(line, 1, L"DC", dc, 1) && GetFieldDouble(line, 4, L"RA", ra, 1)) {
            record.Format(L"57RK%16.4f", ra);
            put_record(m_output, record);
        }
        return 1;
    }
    if (code == L"BK") {
        CString station, backsight;
        double bs = 0.0, bc = 0.0;
        const int haveStation = GetField(line, 1, L"OP", station, 1);
        const int haveBacksight = GetField(line, 2, L"BP", backsight, 1);
        const int haveBs = GetFieldDouble(line, 3, L"BS", bs, 1);
        const int haveBc = GetFieldDouble(line, 4, L"BC", bc, 1);
        if (haveBs) {
            // As re-reading the log would: the setup's backsight azimuth is
            // the last logged one.
            CKestrovaApp* app = app_object();
            if (CSetupManager* setup = app ? app->GetSetupManager() : nullptr)
                setup->GetOrientate()->backsightAzimuth = ParseAngle(bs);
        }
        if (haveStation && haveBacksight && haveBs && haveBc && fits({&station, &backsight})) {
            record.Format(L"07NM%16s%16s%16.7f%16.7f", station, backsight, ParseAngle(bs), ParseAngle(bc));
            put_record(m_output, record);
        }
        return 1;
    }
    if (code == L"EP") {
        double rn = 0.0, re = 0.0, rv = 0.0;
        int gm = 0;
        int haveMode = 0;
        if (GetFieldDouble(line, 5, L"RH", rn, 1) && GetFieldDouble(line, 6, L"RV", rv, 1)) {
            // The horizontal form has no east term of its own: the last one
            // logged stands.
            re = m_qvr.east;
            haveMode = GetFieldInt(line, 9, L"GM", gm, 1);
        } else if (GetFieldDouble(line, 5, L"RN", rn, 1) && GetFieldDouble(line, 6, L"RE", re, 1) &&
                   GetFieldDouble(line, 7, L"RV", rv, 1)) {
            m_qvr.east = re;
            haveMode = GetFieldInt(line, 10, L"GM", gm, 1);
        } else {
            return 1;
        }
        m_qvr.precisionClass = precision_class(job_length_to_metres(std::sqrt(rn * rn + re * re + rv * rv)));
        if (haveMode)
            m_qvr.solutionMode = qvr_solution_mode(gm);
        return 1;
    }
    if (code == L"LS") {
        double hi = 0.0, hr = 0.0;
        const int haveHi = GetFieldDouble(line, 1, L"HI", hi, 1);
        const int haveHr = GetFieldDouble(line, 2, L"HR", hr, 1);
        if (haveHi)
            m_qvr.instrumentHeight = hi;
        if (haveHr)
            m_qvr.targetHeight = hr;
        if (haveHi && haveHr) {
            record.Format(L"03NM%16.4f", hr);
            put_record(m_output, record);
        }
        return 1;
    }

    // Records of a named point with coordinates and description.
    auto read_point = [&](const wchar_t* nameKey, CString& name, double& n, double& e, double& z, CString& desc) {
        return GetField(line, 1, nameKey, name, 1) && GetFieldDouble(line, 2, L"N ", n, 1) &&
               GetFieldDouble(line, 3, L"E ", e, 1) && GetFieldDouble(line, 4, L"EL", z, 1) &&
               GetField(line, 5, L"--", desc, 1);
    };
    if (code == L"GS" || code == L"GK" || code == L"SP" || code == L"AP" || code == L"OC") {
        CString name, desc;
        double n = 0.0, e = 0.0, z = 0.0;
        if (!read_point(code == L"OC" ? L"OP" : L"", name, n, e, z, desc))
            return 1;
        // A point deleted since it was logged leaves the file, as it left
        // the project; an occupied station stays with its observations.
        bool held = true;
        CgPointKV* point = code != L"OC" ? project_point(name, held) : nullptr;
        if (!held)
            return 1;
        if (!fits({&name}))
            return 1;
        if (code != L"OC") {
            // Each point once, as the project holds it now: a point stored
            // again after an edit is not a second point.
            if (!m_qvr.written.insert(name.str()).second)
                return 1;
            if (point) {
                Pnt now;
                point->getPnt(&now);
                n = now.northing;
                e = now.easting;
                z = defined(now.elevation) ? now.elevation : 0.0;
                desc = now.GetDesc();
            }
        }
        if (!fitsDesc(name, desc))
            return 1;
        if (code == L"OC")
            record.Format(L"02NM%16s%-16.4f%-16.4f%-16.4f%16.4f%-16s", name, n, e, z, m_qvr.instrumentHeight, desc);
        else if (code == L"GS" || code == L"GK")
            record.Format(L"18RK%16s%-16.4f%-16.4f%-16.4f%-16s%1d%1d", name, n, e, z, desc.GetString(),
                          m_qvr.precisionClass, m_qvr.solutionMode);
        else
            record.Format(L"08NM%16s%-16.4f%-16.4f%-16.4f%-16s", name, n, e, z, desc);
        put_record(m_output, record);
        return 1;
    }
    if (code == L"MO") {
        double sf = 0.0;
        if (GetFieldDouble(line, 3, L"SF", sf, 1)) {
            record.Format(L"06NM%16.10f", sf);
            put_record(m_output, record);
        }
        return 1;
    }
    if (code == L"OB" || code == L"SK" || code == L"SS" || code == L"TR") {
        CString station, foresight, desc;
        double horizontal = 0.0, zenith = 0.0, slope = 0.0;
        if (!GetField(line, 1, L"OP", station, 1) || !GetField(line, 2, L"FP", foresight, 1) ||
            !GetFieldDouble(line, 3, code == L"OB" ? L"AZ" : L"AR", horizontal, 1) ||
            !GetFieldDouble(line, 4, L"ZE", zenith, 1) || !GetFieldDouble(line, 5, L"SD", slope, 1) ||
            !GetField(line, 6, L"--", desc, 1))
            return 1;
        // A side shot computes its point: one the project no longer holds
        // would come back from it.
        if (code == L"SS" && !point_held(foresight))
            return 1;
        if (!fits({&station, &foresight}) || !fitsDesc(foresight, desc))
            return 1;
        const double vertical = ParseAngle(zenith);
        CString kind = L"SO";
        if (code == L"OB")
            kind = L"MC";
        else if (code == L"SS" || code == L"TR")
            kind = vertical < 180.0 ? L"F1" : L"F2";
        record.Format(L"09%2s%16s%16s%16.4f%16.7f%16.7f%-16s", kind, station, foresight, slope, vertical,
                      ParseAngle(horizontal), desc);
        put_record(m_output, record);
        return 1;
    }
    return 1;
}
