// The built-in antenna list and the reduction of a measured antenna height.
#include "app/gnss/G2Antenna.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/gnss/GPSConfig.h"

namespace {

// One built-in antenna as plain data. Rows are filled by position, so a new field must go in at
// the same place in every row.
struct AntennaRow {
    int id;
    const wchar_t* name;
    double l1, l2;  // millimetres
    int userDefined, firmwareModel;
    const wchar_t* ngsType;  // empty: no calibration
    const wchar_t* radome;
    // Points are listed from the front without gaps. Those a row leaves out have no name, and Add
    // takes the first nameless one after point 0 as the end of the list.
    G2AntennaList::Point points[4];
};

// In the order the antenna pages list them.
const AntennaRow kAntennas[] = {
    {100, L"User Defined", 0, 0, 1, 0, L"USER_DEFINED", L"", {{L"", 0, 0}}},
    {101, L"Altus APS-3", 90.6, 81.2, 0, 1, L"APSAPS-3", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Bottom of grey cap", -60.6, 89}}},
    {185, L"Altus APS-3L", 93.6, 82.4, 0, 1, L"APSAPS-3L", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Bottom of grey cap", -60.6, 89}}},
    {102, L"Septentrio PolaNt* GG", 48.8, 53.2, 0, 1, L"SEP_POLANT+_GG", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}}},
    {103, L"U900-3G", 90.6, 81.2, 0, 1, L"APSAPS-3", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Bottom of grey cap", -60.6, 89}}},
    {104, L"U610", 97.4, 94.2, 0, 1, L"ULVU610R1", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Slant Height", -22.5, 95.9}}},
    {105, L"ProMark 500", 103, 100.8, 0, 0, L"ASH802129", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Height mark (slant)", -40, 98}}},
    {106, L"ProMark 800", 104, 100.1, 0, 0, L"ASH802147_A", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Height mark (slant)", -40, 98}}},
    {107, L"111660 L1", 57.3, 0, 0, 0, L"ASH111660", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Height mark (slant)", -48.3, 95.3}}},
    {108, L"111661 L1/L2", 57.3, 64.3, 0, 0, L"ASH111661", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Height mark (slant)", -48.3, 95.3}}},
    {109, L"WX3", 88.4, 92.4, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {110, L"WR5", 100, 100, 0, 0, L"", L"", {{L"Measure point", -35, 87}}},
    {111, L"E40", 85, 81, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}, {L"Height hook", -47, 110}}},
    {112, L"E50", 75, 79, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {113, L"ZM7", 100, 100, 0, 0, L"", L"", {{L"Measure point", -35, 87}}},
    {114, L"Triumph-1", 111.4, 105.7, 0, 0, L"JAV_TRIUMPH-1", L"NONE",
     {{L"Bottom of antenna mount", 0, 0},
      {L"Slant height point", -55, 88.8},
      {L"Bottom of UHF/GSM Antenna", 182, 0}}},
    {115, L"LR15", 0, 0, 0, 1, L"DVRLR15", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Tripod height hook", 0, 0}}},
    {116, L"LR14", 0, 0, 0, 1, L"DVRLR14", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Tripod height hook", 0, 0}}},
    {117, L"LA1", 63.4, 0, 0, 0, L"DVRLA1", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {118, L"LA2", 58.3, 55.5, 0, 0, L"DVRLA2", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {119, L"vEXA 70", 0, 0, 0, 1, L"", L"", {{L"Bottom of antenna mount", 0, 0}, {L"Height hook", 360, 0}}},
    {120, L"Trailmate", 89, 89, 0, 0, L"DVRTM1GG", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {121, L"RX810", 65, 65, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {122, L"RX810 Tripod", 65, 65, 0, 0, L"", L"", {{L"Height hook", 360, 0}}},
    {123, L"RX820", 64, 64, 0, 0, L"DVRRX820", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {124, L"RX820 Tripod", 64, 64, 0, 0, L"DVRRX820", L"NONE", {{L"Height hook", 360, 0}}},
    {125, L"RA710", 68, 68, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {126, L"RA710 Tripod", 68, 68, 0, 0, L"", L"", {{L"Height hook", 360, 0}}},
    {127, L"RA720", 70, 70, 0, 0, L"DVRRA720", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {128, L"RA720 Tripod", 70, 70, 0, 0, L"DVRRA720", L"", {{L"Height hook", 360, 0}}},
    {129, L"RA730", 87, 87, 0, 0, L"DVRRA730", L"DVRC", {{L"Bottom of antenna mount", 0, 0}}},
    {130, L"RA730 Tripod", 87, 87, 0, 0, L"DVRRA730", L"DVRC", {{L"Height hook", 360, 0}}},
    {131, L"RA740", 119, 119, 0, 0, L"DVRRA740", L"DVRS", {{L"Bottom of antenna mount", 0, 0}}},
    {132, L"RA740 Tripod", 119, 119, 0, 0, L"DVRRA740", L"DVRS", {{L"Height hook", 360, 0}}},
    {133, L"HT-440 (relative)", 108.7, 112, 0, 0, L"HLTHT440", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {134, L"HT-440 (absolute)", 90.6, 104.3, 0, 0, L"HLTHT440", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {135, L"HT-450 (relative)", 66.3, 65.3, 0, 0, L"HLT_ANT45R", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {136, L"HT-450 (absolute)", 48.2, 57.7, 0, 0, L"HLT_ANT45R", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {137, L"GPS502", 60, 67, 0, 0, L"NOV502", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Outside edge at groove", -37, 88.8}}},
    {138, L"GPS503 with Choke Ring", 86.5, 92.3, 0, 0, L"NOV503+CR", L"", {{L"Bottom edge of choke ring", 0, 188}}},
    {139, L"GPS531", 65.3, 0, 0, 0, L"NOV531", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {140, L"GPS600", 0, 0, 0, 0, L"NOV600", L"", {{L"Tape measure station", 15, 96}}},
    {141, L"GPS600LB", 0, 0, 0, 0, L"NOV600", L"", {{L"Tape measure station", 11, 96}}},
    {142, L"GPS702", 87.2, 78.8, 0, 0, L"NOV702_3.00", L"", {{L"Tape measure station", -40, 100}}},
    {143, L"GPS702L", 82.4, 72.7, 0, 0, L"NOV702L_1.03", L"NONE", {{L"Tape measure station", -40, 100}}},
    {144, L"QB1", 110.1, 106.1, 0, 0, L"QNRQB1", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Height hook", -55.2, 89}}},
    {145, L"Aurin X", 163.8, 162, 0, 0, L"QNR_AURIN_X", L"", {{L"Bottom of measure notch", -115.6, 103}}},
    {146, L"QB70 X", 123.6, 123.2, 0, 0, L"QNR_QB70X", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Height hook", -37, 108}}},
    {147, L"Q82-V", 88.4, 92.4, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {148, L"Q82-T", 88.4, 92.4, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {149, L"Q86-T", 82.2, 86.2, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {183, L"Q82-N", 88.4, 92.4, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {150, L"Q82", 87.3, 91.3, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {151, L"Q86", 82.1, 86.1, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {152, L"Q88", 88.4, 92.4, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {153, L"D Series", 88, 91.5, 0, 0, L"DLCD9+X001A", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {154, L"K200", 88.4, 92.4, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {184, L"K300", 82.1, 86.1, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {155, L"RX9", 88.4, 92.4, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {156, L"BX9", 82.2, 86.2, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {157, L"P5T", 88.4, 92.4, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {186, L"P56T", 87.3, 91.3, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {158, L"R90T", 88.4, 92.4, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {159, L"Skylo GGD", 106, 101.2, 0, 0, L"VLMSKYLO_GGD", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Bottom center of end cap", -30.5, 76.3}}},
    {160, L"Skylo Lite", 106.1, 95.7, 0, 0, L"VLMSKYLO_LITE", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Bottom center of end cap", -30.5, 77.8}}},
    {161, L"Skylo Plus", 105.9, 97.1, 0, 0, L"VLMSKYLO_PLUS", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Bottom center of end cap", -30.5, 77.8}}},
    {162, L"Corvid Ant 2", 57.7, 64.9, 0, 0, L"VLMCORVID2", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Outside edge", -31.1, 121.5}}},
    {163, L"Meridon", 88.5, 88.9, 0, 0, L"VLMMERIDON_I", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Rear outside edge seam", -54, 111}}},
    {164, L"VRA-1", 54.3, 60.5, 0, 0, L"VLMRA_1", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Outside edge at corner", -27.5, 69}}},
    {165, L"VX-7", 233.8, 225.2, 0, 0, L"VLMVX7", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Corner on gray bumper", -170, 96.7}}},
    {166, L"4800", 175.9, 178.9, 0, 0, L"TRM4800", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Top of hook", -124, 109}}},
    {167, L"5800", 93, 84.9, 0, 0, L"TRM5800", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Center of bumper", -55, 91}}},
    {168, L"R8", 93, 84.9, 0, 0, L"TRMR8", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {169, L"R8 GNSS", 103.9, 88.5, 0, 0, L"TRMR8_GNSS", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Center of bumper", -55, 91}}},
    {170, L"Zephyr", 71.2, 67.4, 0, 0, L"TRM39105.00", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Top of notch", -38.7, 93.7}}},
    {171, L"Zephyr GNSS", 81.3, 70.2, 0, 0, L"TRM55970.00", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Top of notch", -38.7, 93.7}}},
    {172, L"Zephyr Geodetic", 71.4, 68.2, 0, 0, L"TRM41249.00", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Bottom of notch", -44.3, 169.8}}},
    {173, L"Micro-Centered L1/L2", 80.5, 79.4, 0, 0, L"TRM33429.00-GP", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Bottom of notch", -55.6, 91.4}, {L"Bottom of corner", -55.6, 125}}},
    {174, L"Compact L1/L2", 83.4, 82.5, 0, 0, L"TRM22020.00-GP", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Bottom of notch", -55.6, 91.4}, {L"Bottom of corner", -55.6, 125}}},
    {175, L"Tarvel Solvan10/20", 78.1, 82.1, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {176, L"Solvan25", 0, 0, 0, 1, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {177, L"Plenor R6/R7", 78.1, 82.1, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
    {178, L"HEMA52_WB", 129.1, 135, 0, 0, L"HEMA52_WB", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {179, L"X91 (UHF)", 83.8, 95.9, 0, 0, L"CHCX91R", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Slant height measurement point", -40, 99.5}}},
    {180, L"X91", 85.3, 96.7, 0, 0, L"CHCX91B", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Slant height measurement point", -40, 99.5}}},
    {181, L"X900 (UHF)", 85.3, 100.8, 0, 0, L"CHCX900R", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Slant height measurement point", -41, 89.7}}},
    {182, L"X900", 84.1, 96.1, 0, 0, L"CHCX900B", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Slant height measurement point", -41, 89.7}}},
    {187, L"T300", 79.1, 64.6, 0, 0, L"CNTT300", L"NONE",
     {{L"Bottom of antenna mount", 0, 0}, {L"Slant height measurement point", -38, 79}}},
    {188, L"FGS1", 79.1, 64.6, 0, 0, L"", L"",
     {{L"Bottom of antenna mount", 0, 0}, {L"Slant height measurement point", -38, 79}}},
    {189, L"U410", 98.1, 100.2, 0, 0, L"ULVU410R", L"NONE", {{L"Bottom of antenna mount", 0, 0}}},
    {190, L"P5TX", 88.4, 92.4, 0, 0, L"", L"", {{L"Bottom of antenna mount", 0, 0}}},
};

// The calibration line as receivers and the raw-data log read it: type in 16
// characters, radome in 4, the rest blank to 80.
CString Descriptor(const AntennaRow& row)
{
    // A row without a type gives an empty text, not 80 blanks, so "no calibration" can be told by
    // the length alone. A radome without a type would be dropped here.
    if (!*row.ngsType)
        return CString();
    CString line;
    // The widths are minimums and cut nothing: a type longer than 16 characters would push the
    // radome out of its columns. The longest types in the table have 14. "ASH802129" takes 9
    // characters and 7 blanks, then "NONE" fills columns 17 to 20.
    line.Format(L"%-16s%-4s", row.ngsType, row.radome);
    // With type and radome inside their widths the line is 20 characters long here, so 60 blanks
    // are added. An empty radome has already become four blanks and needs no case of its own.
    while (line.GetLength() < 80)
        line += L' ';
    return line;
}

}  // namespace

// Appends a measuring point; its index is the number of points there were before. Each point is
// allocated on its own, so pointers handed out by GetOffset stay good when the vector grows.
void G2Antenna::AddOffset(const CString& pointName, double vertical, double horizontal)
{
    auto point = std::make_unique<G2AntennaOffset>();
    point->name = pointName;
    point->vertical = vertical;
    point->horizontal = horizontal;
    offsets.push_back(std::move(point));
}

// Overwrites an existing point in place, so a pointer to it stays good and shows the new values.
// An index without a point is ignored; this never adds one.
void G2Antenna::SetOffset(int index, const CString& pointName, double vertical, double horizontal)
{
    if (G2AntennaOffset* point = GetOffset(index)) {
        point->name = pointName;
        point->vertical = vertical;
        point->horizontal = horizontal;
    }
}

G2AntennaOffset* G2Antenna::GetOffset(int index) const
{
    // The negative test has to come before the cast below, which would turn -1 into a huge
    // unsigned index.
    if (index < 0 || index >= GetOffsetCount())
        return nullptr;
    return offsets[static_cast<size_t>(index)].get();
}

// The point the active profile selects, by index alone: the antenna's id is not compared with the
// profile's model, so the answer has meaning only for the antenna the profile names. Null without
// a configuration or when the index is past this antenna's points; index 1 on "R8", which has one
// point, gives null.
G2AntennaOffset* G2Antenna::GetCurrentOffset() const
{
    const CGPSConfig* config = m_pConfig ? m_pConfig : CGPSConfig::GetManagerConfig();
    return config ? GetOffset(config->GetActiveProfile().Antenna.ModelOffset) : nullptr;
}

namespace {

// The calibration lines never change: formatted once for every list.
const std::vector<CString>& Descriptors()
{
    // The lambda runs on the first call only, and the language makes later or simultaneous callers
    // wait for the finished vector. Callers get a reference to it, so nothing is copied.
    static const std::vector<CString> lines = [] {
        std::vector<CString> all;
        all.reserve(std::size(kAntennas));
        // Rows without a calibration still add their empty text. That keeps line i belonging to
        // row i, which LoadBuiltIn relies on.
        for (const AntennaRow& row : kAntennas)
            all.push_back(Descriptor(row));
        return all;
    }();
    return lines;
}

}  // namespace

// Holds every built-in antenna in table order. The configuration is not owned and must outlive the
// list; null means the manager's, looked up at each use.
G2AntennaList::G2AntennaList(const CGPSConfig* config) : m_pConfig(config)
{
    LoadBuiltIn([](int) { return true; });
}

// Holds just the antenna with this id, and is empty when the table has no such id.
// GetCurrentAntenna on such a list gives null whenever the profile names another antenna.
G2AntennaList::G2AntennaList(const CGPSConfig* config, int id) : m_pConfig(config)
{
    LoadBuiltIn([id](int rowId) { return rowId == id; });
}

// Adds the rows whose id the predicate accepts, in table order. The predicate sees the id only,
// and both constructors go through here, so a row is turned into an antenna in one place.
template <class Take>
void G2AntennaList::LoadBuiltIn(Take take)
{
    const std::vector<CString>& descriptors = Descriptors();
    // One index walks the table and the formatted lines together. It must count skipped rows too,
    // or the antennas after a skipped row would get another row's calibration line.
    for (size_t i = 0; i < std::size(kAntennas); ++i) {
        const AntennaRow& row = kAntennas[i];
        if (take(row.id))
            Add(row.id, row.name, row.l1, row.l2, row.userDefined, row.firmwareModel, descriptors[i], row.points[0],
                row.points[1], row.points[2], row.points[3]);
    }
}

// Builds an antenna from the values and appends it. The list owns it; the returned pointer stays
// good while the list grows, because each antenna has its own allocation. Nothing is checked here:
// a duplicate or too small id is accepted and shows up only in IsValid.
G2Antenna* G2AntennaList::Add(int id, const CString& name, double l1, double l2, int userDefined,
                              int firmwareModel, const CString& descriptor, const Point& p1, const Point& p2,
                              const Point& p3, const Point& p4)
{
    auto antenna = std::make_unique<G2Antenna>();
    antenna->id = id;
    antenna->name = name;
    antenna->phaseCentreL1 = l1;
    antenna->phaseCentreL2 = l2;
    antenna->userDefined = userDefined;
    antenna->firmwareModel = firmwareModel;
    antenna->ngsDescriptor = descriptor;
    // The antenna gets the list's own configuration, so its GetCurrentOffset reads the same
    // profile as the list's GetCurrentAntenna. A null is passed on as well, and both then fall
    // back to the manager's.
    antenna->m_pConfig = m_pConfig;
    // Null and empty names count alike as "no point", which covers both the entries a row leaves
    // out and those passed as empty text.
    auto named = [](const Point& p) { return p.name && *p.name; };
    // The first point is added even without a name, so an antenna made here has at least one and
    // index 0 can be used. The "User Defined" row depends on this: its nameless point 0 is the one
    // ApplyUserValues later fills.
    antenna->AddOffset(p1.name ? p1.name : L"", p1.vertical, p1.horizontal);
    // The nesting stops at the first nameless point, and a named one behind a gap would be
    // dropped. Indexes therefore match the row: "Triumph-1" gets 0, 1 and 2, and its nameless
    // fourth entry adds nothing.
    if (named(p2)) {
        antenna->AddOffset(p2.name, p2.vertical, p2.horizontal);
        if (named(p3)) {
            antenna->AddOffset(p3.name, p3.vertical, p3.horizontal);
            if (named(p4))
                antenna->AddOffset(p4.name, p4.vertical, p4.horizontal);
        }
    }
    m_antennas.push_back(std::move(antenna));
    return m_antennas.back().get();
}

// Checks the list for ids below 100, the lowest the table uses, and for ids that occur twice. An
// empty list passes.
int G2AntennaList::IsValid() const
{
    std::set<int> seen;
    // insert reports in second whether the id was new, so one call both tests and records it. A
    // repeated id matters because FindById returns the first match and would never reach the later
    // antenna.
    for (const auto& antenna : m_antennas)
        if (antenna->id < 100 || !seen.insert(antenna->id).second)
            return 0;
    return 1;
}

// Searches by id and gives null for an unknown one. The antenna comes back as it stands: the
// user's own values are not brought up to date here, as they are in GetCurrentAntenna.
G2Antenna* G2AntennaList::FindById(int id) const
{
    for (const auto& antenna : m_antennas)
        if (antenna->id == id)
            return antenna.get();
    return nullptr;
}

// Goes by position, not id, and the table is not sorted by id: in the full list index 2 is antenna
// 185 and index 3 is antenna 102. Null outside the list.
G2Antenna* G2AntennaList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_antennas[static_cast<size_t>(index)].get();
}

// Resolved at each call and not stored, so a list made with null follows whatever configuration
// the manager has at that moment. The result can still be null, and the callers here test for it.
const CGPSConfig* G2AntennaList::Config() const
{
    return m_pConfig ? m_pConfig : CGPSConfig::GetManagerConfig();
}

// Brings a user-defined antenna up to date with the active profile and leaves other antennas, or a
// null, alone. The values are copies, so after a change to the profile they are stale until this
// runs again. The method is const although the antenna changes, because the list holds only
// pointers to its antennas.
void G2AntennaList::ApplyUserValues(G2Antenna* antenna) const
{
    const CGPSConfig* config = Config();
    if (!antenna || antenna->userDefined != 1 || !config)
        return;
    const structProfileG2::AntennaGroup& user = config->GetActiveProfile().Antenna;
    antenna->phaseCentreL1 = user.User0APCL1;
    antenna->phaseCentreL2 = user.User0APCL1;
    // Point 0 is overwritten when it exists, so repeated calls do not pile up points. Antennas
    // made by Add already have one; the first branch serves an antenna without any.
    if (antenna->GetOffsetCount() == 0)
        antenna->AddOffset(user.User0OffsetDesc, user.User0OffsetVert, user.User0OffsetHorz);
    else
        antenna->SetOffset(0, user.User0OffsetDesc, user.User0OffsetVert, user.User0OffsetHorz);
}

// The antenna the active profile names by id, or null without a configuration or when this list
// lacks that id. Each call refreshes a user-defined antenna in place, so a pointer kept from an
// earlier call sees its values change too.
G2Antenna* G2AntennaList::GetCurrentAntenna() const
{
    const CGPSConfig* config = Config();
    if (!config)
        return nullptr;
    G2Antenna* antenna = FindById(config->GetActiveProfile().Antenna.Model);
    // An id that was not found needs no test before this call, since ApplyUserValues returns at
    // once on null.
    ApplyUserValues(antenna);
    return antenna;
}
