// The point summary of the coordinate browser: how many points, their
// extent, and which numeric names are used and free.
#include <algorithm>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/project/CgPointsKV.h"
#include "app/project/LXDocKV.h"
#include "app/rawdata/SvPnts.h"
#include "framework/CWinApp.h"
#include "ui/CLoadStr.h"

namespace {

// Walks the active group's table, looks up each record's point in the application's point store
// and builds one text from the results. PointSummary gathers the count, the extremes and the names
// that PlainNumber accepts; NumberRanges then turns the numbers into used and free lists, and
// Extremes formats each set of coordinates. Without an active group, an open table, a store or a
// single point found, the text for an empty summary is returned.
constexpr UINT IDS_SUMMARY_EMPTY = 27614;
constexpr UINT IDS_SUMMARY_COUNT = 27615;
constexpr UINT IDS_SUMMARY_SMALLEST = 27616;
constexpr UINT IDS_SUMMARY_LARGEST = 27617;
constexpr UINT IDS_SUMMARY_USED = 27618;
constexpr UINT IDS_SUMMARY_FREE = 27621;

// A name counts as a point number only when it is the decimal text of its
// own value: no sign, blank, leading zero or letter.
bool PlainNumber(const CString& name, long& value)
{
    const int n = name.GetLength();
    // Nine digits reach at most 999999999, which fits a 32-bit long, so the sum below cannot
    // overflow. "0" passes, "007" does not.
    if (n == 0 || n > 9 || (name[0] == L'0' && n > 1))
        return false;
    long v = 0;
    for (int i = 0; i < n; ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            return false;
        v = v * 10 + (name[i] - L'0');
    }
    value = v;
    return true;
}

CString Extremes(UINT format, const CSurveyUtility& base, double n, double e, double z)
{
    // Works on a copy because SetCoordValues would otherwise change the caller's utility.
    CSurveyUtility u = base;
    u.SetCoordValues(n, e, z);
    CString label[3], value[3];
    for (int field = 0; field < 3; ++field) {
        u.GetUnitName(label[field], field, 1, 1, 10);
        u.FormatCoordField(value[field], field, 0, 0, -1);
    }
    CString text;
    // The format text must take six strings, label before value for each of the three fields.
    text.Format(CLoadStr(format), label[0].GetString(), value[0].GetString(), label[1].GetString(),
                value[1].GetString(), label[2].GetString(), value[2].GetString());
    return text;
}

}  // namespace

// Sorts a copy and drops duplicates, then writes both lists in one walk. For 5, 1, 2, 3, 9 the
// used list is 1-3, 5, 9 and the free list is 4, 6-8, 10-, the last one open-ended. Empty input
// leaves both texts empty.
void CgPointsKV::NumberRanges(const std::vector<long>& input, CString& used, CString& free)
{
    std::vector<long> numbers = input;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    used.Empty();
    free.Empty();
    if (numbers.empty())
        return;
    // Starting at 0 makes free numbers begin at 1: if the first used number is 5, 1-4 is listed as
    // free.
    long previous = 0;
    long rangeStart = 0;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const long n = numbers[i];
        if (i == 0) {
            used.Format(L"  %ld", n);
            rangeStart = n;
        } else if (n > previous + 1) {
            if (previous > rangeStart)
                used.AppendFormat(L"-%ld", previous);
            used.AppendFormat(L",\r\n  %ld", n);
            rangeStart = n;
        }
        if (n - previous == 2)
            free.AppendFormat(L"  %ld,\r\n", n - 1);
        else if (n - previous > 2)
            free.AppendFormat(L"  %ld-%ld,\r\n", previous + 1, n - 1);
        previous = n;
    }
    // The last range is closed after the walk, whatever name the table's
    // last record holds.
    if (previous > rangeStart)
        used.AppendFormat(L"-%ld", previous);
    free.AppendFormat(L"  %ld-", previous + 1);
}

CString CgPointsKV::PointSummary()
{
    CString text = CLoadStr(IDS_SUMMARY_EMPTY);
    CgPointsKV* active = TheLXDoc().GetActivePoints();
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    auto* store = dynamic_cast<CSvPnts*>(app ? app->GetPointsBase() : nullptr);
    if (!active || !active->m_tableOpen || !store)
        return text;

    long count = 0;
    double minN = 0, maxN = 0, minE = 0, maxE = 0;
    double minZ = UNSET_VALUE, maxZ = UNSET_VALUE;
    std::vector<long> numbers;
    CCgPointDBKV* table = active->GetTable();
    const long records = table->RecCount();
    long walked = 0;
    // The limit on steps ends the walk even if RecNext keeps reporting success.
    for (int ok = table->RecFirst(); ok && walked <= records; ok = table->RecNext(), ++walked) {
        const CString name = table->ReadName();
        const CgPointKV* point = store->FindPoint(name);
        if (!point)
            continue;
        const double n = point->getNorthing(), e = point->getEasting(), z = point->getElevation();
        // The first point found sets the plan extent, so the starting zeros never enter it.
        // Elevation starts unset instead, because the first points may have none.
        if (count == 0) {
            minN = maxN = n;
            minE = maxE = e;
        } else {
            minN = std::min(minN, n);
            maxN = std::max(maxN, n);
            minE = std::min(minE, e);
            maxE = std::max(maxE, e);
        }
        // An unset elevation is no elevation, not the smallest one.
        if (defined(z)) {
            minZ = defined(minZ) ? std::min(minZ, z) : z;
            maxZ = defined(maxZ) ? std::max(maxZ, z) : z;
        }
        ++count;
        long number = 0;
        if (PlainNumber(name, number))
            numbers.push_back(number);
    }
    if (count == 0)
        return text;

    static const CSurveyUtility fallback;
    // app cannot be null here, as the store was obtained through it.
    const CSurveyUtility& u = app->GetSurveyUtility() ? *app->GetSurveyUtility() : fallback;
    CString used, free;
    NumberRanges(numbers, used, free);
    text.Format(CLoadStr(IDS_SUMMARY_COUNT), static_cast<int>(count));
    // Each extreme is taken separately, so the three values may come from different points.
    text += Extremes(IDS_SUMMARY_SMALLEST, u, minN, minE, minZ);
    text += Extremes(IDS_SUMMARY_LARGEST, u, maxN, maxE, maxZ);
    CString part;
    part.Format(CLoadStr(IDS_SUMMARY_USED), used.GetString());
    text += part;
    part.Format(CLoadStr(IDS_SUMMARY_FREE), free.GetString());
    text += part;
    return text;
}
