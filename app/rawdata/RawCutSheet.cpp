// The cut sheet: one comma-separated line per stake the raw-data log holds.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/rawdata/RawRecord.h"
#include "app/rawdata/TDSRaw.h"
#include "compute/StatusRecords.h"
#include "framework/CWinApp.h"
#include "model/StationSide.h"
#include "ui/CLoadStr.h"

namespace {

// Header lines of the point, line, slope and combined reports.
constexpr unsigned IDS_HEADER_POINT = 25728;
constexpr unsigned IDS_HEADER_LINE = 25729;
constexpr unsigned IDS_HEADER_SLOPE = 25730;
constexpr unsigned IDS_HEADER_COMBINED = 25731;

// Side texts for OD 0, 1, 2 and cut-or-fill texts for VH below, above and
// at 0, by report and stake kind.
struct Words {
    unsigned side[3];
    unsigned cutFill[3];  // 0: none
};
constexpr Words kLineOffset = {{25732, 25733, 25734}, {0, 0, 0}};
constexpr Words kSlopeLeft = {{25735, 25736, 25737}, {25738, 25739, 25740}};
constexpr Words kSlopeRight = {{25741, 25742, 25743}, {25744, 25745, 25746}};
constexpr Words kCombinedOffset = {{25747, 25748, 25749}, {0, 0, 0}};

enum { kPointStake = 1, kOffsetStake = 2, kLeftSlope = 4, kRightSlope = 8 };

CSurveyUtility* survey_utility()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetSurveyUtility() : nullptr;
}

CString SideText(const Words& words, int side)
{
    return side >= 0 && side <= 2 ? CString(CLoadStr(words.side[side])) : CString();
}

CString CutFillText(const Words& words, double vh)
{
    const unsigned id = vh < 0.0 ? words.cutFill[0] : vh > 0.0 ? words.cutFill[1] : words.cutFill[2];
    return id ? CString(CLoadStr(id)) : CString();
}

class Line {
public:
    explicit Line(int precision) : m_precision(precision) {}
    // A text that holds a comma or a quote is quoted as CSV is: a bare one
    // would shift the columns after it.
    Line& text(const CString& value)
    {
        add(CRawRecord::Column(value, 0));
        return *this;
    }
    // Numbers as the log's records write them: an unset one is an empty
    // column, one that rounds to zero has no sign.
    Line& length(double value)
    {
        add(CTDSRaw::FormatNumber(value, m_precision));
        return *this;
    }
    // A station with the letter of its side where an overlapping equation
    // gives it twice, as the log's records write it.
    Line& station(double value, int side)
    {
        const CString v = CTDSRaw::FormatNumber(value, m_precision);
        add(v.IsEmpty() ? v : v + StationSideSuffix(side));
        return *this;
    }
    Line& fixed4(double value)
    {
        add(CTDSRaw::FormatNumber(value, 4));
        return *this;
    }
    Line& ratio(double value)
    {
        const CString v = CTDSRaw::FormatNumber(value, 2);
        add(v.IsEmpty() ? v : v + L":1");
        return *this;
    }
    Line& empty(int count)
    {
        for (int i = 0; i < count; ++i)
            add(CString());
        return *this;
    }
    const CString& str() const { return m_line; }

private:
    void add(const CString& value)
    {
        if (m_columns++ > 0)
            m_line += L",";
        m_line += value;
    }
    int m_precision;
    int m_columns = 0;
    CString m_line;
};

// Design name and the eleven columns a point stake and the combined report
// share.
void PointColumns(Line& line, const StakeStat& s)
{
    line.text(s.designPnt.GetIdTxt())
        .text(s.stakedPnt.GetIdTxt())
        .length(s.designPnt.northing)
        .length(s.designPnt.easting)
        .length(s.designPnt.elevation)
        .length(s.el)
        .length(s.work3)
        .length(s.work1)
        .length(s.work2)
        .text(s.designPnt.GetDesc())
        .text(s.stakedPnt.GetDesc());
}

double Minus(double a, double b) { return defined(a) && defined(b) ? a - b : UNSET_VALUE; }

// The design offset of a station and offset stake: the records give the
// rod's offset (OL) and the offset error (OE, the rod's offset less the
// design's), so that the line names the stake by its design station and
// offset as the crew marks it, not by a station of the design and an
// offset of the rod.
double DesignOffset(const StakeStat& s)
{
    const double offset = Minus(s.offset, s.offsetElev);
    return defined(offset) ? std::fabs(offset) : offset;
}

// The side of the design offset: on the line when it shows as zero, else
// the side the records give.
int DesignSide(const StakeStat& s, int precision)
{
    const CString shown = CTDSRaw::FormatNumber(DesignOffset(s), precision);
    if (shown.IsEmpty())
        return s.offsetDir;
    for (int i = 0; i < shown.GetLength(); ++i)
        if (shown[i] != L'0' && shown[i] != L'.')
            return s.offsetDir;
    return 0;
}

// The description column of a station and offset stake: the stake's own,
// or, for a stake that has none, its design's, which names a surface the
// design height was taken from.
CString StakeDesc(const StakeStat& s)
{
    const CString staked = s.stakedPnt.GetDesc();
    return staked.IsEmpty() ? s.designPnt.GetDesc() : staked;
}

}  // namespace

CString CTDSRaw::CutSheetUnitLabel(int lengthUnitGroup)
{
    switch (lengthUnitGroup) {
    case 1:
        return L"Metres";
    case 2:
        return L"ft-in";
    case 4:
        return L"usft-in";
    default:
        return L"?";
    }
}

void CTDSRaw::WriteCutSheet(const TscStat* status)
{
    if (!m_output)
        return;
    CSurveyUtility* util = survey_utility();
    const int kind = m_reportKind;
    std::string bytes;
    auto emit = [&](const CString& text) { bytes = text.ToAnsi(); };
    if (!status) {
        switch (kind) {
        case kPointReport:
            emit(CString(CLoadStr(IDS_HEADER_POINT)));
            break;
        case kLineReport:
            emit(CString(CLoadStr(IDS_HEADER_LINE)));
            break;
        case kCombinedReport:
            emit(CString(CLoadStr(IDS_HEADER_COMBINED)));
            break;
        case kSlopeReport:
            emit(CString(CLoadStr(IDS_HEADER_SLOPE)));
            break;
        case kDeltaReport: {
            const CString unit =
                CutSheetUnitLabel(util ? CSurveyUtility::GetLengthUnitGroup(util->GetLengthUnit(0)) : 1);
            CString header;
            header.Format(L"NAME,DESC,H-DELTA(%s),V-DELTA(%s),DESIGN-E(x),DESIGN-N(y),DESIGN-z,STAKED-E(x),"
                          L"STAKED-N(y),STAKED-z\n",
                          static_cast<const wchar_t*>(unit), static_cast<const wchar_t*>(unit));
            emit(header);
            break;
        }
        default:
            break;
        }
        std::fputs(bytes.c_str(), m_output);
        return;
    }
    int precision = util ? util->GetLengthPrec(0) : 3;
    // Sixteenths of an inch are a display form; the file keeps decimals.
    if (precision < 0 || precision > 12)
        precision = 3;
    const StakeStat& s = status->stake;
    Line line(precision);
    bool written = true;
    if (kind == kPointReport && s.mode == kPointStake) {
        line.text(s.designPnt.GetIdTxt())
            .text(s.stakedPnt.GetIdTxt())
            .length(s.work3)
            .length(s.designPnt.northing)
            .length(s.designPnt.easting)
            .length(s.designPnt.elevation)
            .length(s.work1)
            .length(s.work2)
            .text(s.designPnt.GetDesc())
            .text(s.stakedPnt.GetDesc());
    } else if (kind == kLineReport && s.mode == kOffsetStake) {
        line.station(s.station, s.stationSide)
            .text(SideText(kLineOffset, DesignSide(s, precision)))
            .length(DesignOffset(s))
            .length(s.work3)
            .length(s.el)
            .length(s.gd)
            .text(StakeDesc(s));
    } else if (kind == kCombinedReport && s.mode == kPointStake) {
        line.empty(3);
        PointColumns(line, s);
    } else if (kind == kCombinedReport && s.mode == kOffsetStake) {
        line.station(s.station, s.stationSide).text(SideText(kCombinedOffset, DesignSide(s, precision))).length(DesignOffset(s));
        PointColumns(line, s);
    } else if (kind == kSlopeReport && (s.mode == kLeftSlope || s.mode == kRightSlope)) {
        const Words& words = s.mode == kLeftSlope ? kSlopeLeft : kSlopeRight;
        line.station(s.station, s.stationSide).text(SideText(words, s.offsetDir)).text(CutFillText(words, s.vh)).ratio(s.ds);
        if (s.mode == kLeftSlope)
            line.text(L"N/A");
        else
            line.length(s.offset);
        line.text(s.stakedPnt.GetIdTxt())
            .length(s.el)
            .length(s.gd)
            .length(s.as)
            .length(s.hh)
            .length(s.vh)
            .length(s.hc)
            .length(s.vc)
            .ratio(s.ob)
            .text(s.stakedPnt.GetDesc());
    } else if (kind == kDeltaReport && s.mode == kPointStake) {
        line.text(s.designPnt.GetIdTxt())
            .text(s.designPnt.GetDesc())
            .length(defined(s.work1) && defined(s.work2) ? std::sqrt(s.work1 * s.work1 + s.work2 * s.work2) : UNSET_VALUE)
            .length(s.work3)
            .length(s.designPnt.easting)
            .length(s.designPnt.northing)
            .length(s.designPnt.elevation)
            .fixed4(Minus(s.designPnt.easting, s.work2))
            .fixed4(Minus(s.designPnt.northing, s.work1))
            .fixed4(Minus(s.designPnt.elevation, s.work3));
    } else {
        written = false;
    }
    if (!written)
        return;
    emit(line.str() + L"\n");
    std::fputs(bytes.c_str(), m_output);
}
