// The EPSG catalogue over the projection database: its index, its keys and
// groups, and the records of one system made from the database's
// definition (projection method and parameters, unit, prime meridian,
// ellipsoid, and the datum's shift to WGS84 as the projection library
// chooses it for the system's area of use).
#include "nvmap/catalogue.h"

#include <proj.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "nvmap/builtin.h"
#include "nvmap/internal.h"

namespace nvmap::catalogue {
namespace {

// 180 / pi. The projection library gives angular factors in radians per unit, so value x factor x
// this constant is degrees: 52 grads x 0.015708 x 57.2958 is about 46.8.
constexpr double kDegreesPerRadian = 57.29577951308232;

using detail::Fail;
using detail::FieldText;

// One context serves the whole catalogue. ReleaseContext sets it back to null, after which
// context() makes a new one.
PJ_CONTEXT* g_context = nullptr;

PJ_CONTEXT* context()
{
    // A null from NewContext is not remembered, so a later call tries again, and callers must test
    // the result.
    if (!g_context)
        g_context = detail::NewContext();
    return g_context;
}

// A projection-library object released with its scope.
class Obj {
public:
    // Takes ownership of p. Null is allowed, so the result of a failed library call can be wrapped
    // at once and tested through the bool conversion.
    explicit Obj(PJ* p = nullptr) : m_p(p) {}
    ~Obj()
    {
        if (m_p)
            proj_destroy(m_p);
    }
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;
    // Moving empties the source, so the handle is destroyed once. usable() depends on this when
    // its vector of Obj grows.
    Obj(Obj&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    Obj& operator=(Obj&&) = delete;
    PJ* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    PJ* m_p;
};

// The projection methods carried, by their EPSG codes and names, with the
// projection key of the records that carry them.
struct Method {
    // The code selects the case in fill_projection, and the name must equal the database's method
    // name to the letter, since method_of_name compares whole strings. A method added to the table
    // needs a case there too, or translate refuses its systems.
    int code;
    const char* name;
    const char* projection;
};

constexpr Method kMethods[] = {
    {9807, "Transverse Mercator", "TM"},
    {9808, "Transverse Mercator (South Orientated)", "SOTM"},
    {9801, "Lambert Conic Conformal (1SP)", "LM1SP"},
    {9802, "Lambert Conic Conformal (2SP)", "LM"},
    {9822, "Albers Equal Area", "AE"},
    {9809, "Oblique Stereographic", "OSTRO"},
    {9810, "Polar Stereographic (variant A)", "PSTRO"},
    {9829, "Polar Stereographic (variant B)", "PSTROSL"},
    {9812, "Hotine Oblique Mercator (variant A)", "HOMA"},
    {9815, "Hotine Oblique Mercator (variant B)", "HOMB"},
    {9804, "Mercator (variant A)", "MRCATK"},
    {9805, "Mercator (variant B)", "MRCAT"},
    {9806, "Cassini-Soldner", "CSINI"},
    {9820, "Lambert Azimuthal Equal Area", "AZMEA"},
    {9811, "New Zealand Map Grid", "NZEALAND"},
    {9819, "Krovak", "KROVAKSW"},
    {1041, "Krovak (North Orientated)", "KROVAK"},
    {9818, "American Polyconic", "PLYCN"},
    {1028, "Equidistant Cylindrical", "EDCYL"},
};

const Method* method_of_name(const char* name)
{
    // Load looks methods up by name because the system list gives no code. Null for an absent or
    // uncarried name makes it leave the system out.
    if (!name)
        return nullptr;
    for (const Method& m : kMethods)
        if (std::strcmp(m.name, name) == 0)
            return &m;
    return nullptr;
}

const Method* method_of_code(int code)
{
    for (const Method& m : kMethods)
        if (m.code == code)
            return &m;
    return nullptr;
}

struct State {
    const char* name;
    const char* code;
};

// The names must follow the database's spelling, as state_at_start compares them exactly. The
// codes end up in keys such as "NAD83.TX-C-ftUS" and in group names such as "US-TX".
constexpr State kStates[] = {
    {"Alabama", "AL"},        {"Alaska", "AK"},         {"Arizona", "AZ"},        {"Arkansas", "AR"},
    {"California", "CA"},     {"Colorado", "CO"},       {"Connecticut", "CT"},    {"Delaware", "DE"},
    {"Florida", "FL"},        {"Georgia", "GA"},        {"Hawaii", "HI"},         {"Idaho", "ID"},
    {"Illinois", "IL"},       {"Indiana", "IN"},        {"Iowa", "IA"},           {"Kansas", "KS"},
    {"Kentucky", "KY"},       {"Louisiana", "LA"},      {"Maine", "ME"},          {"Maryland", "MD"},
    {"Massachusetts", "MA"},  {"Michigan", "MI"},       {"Minnesota", "MN"},      {"Mississippi", "MS"},
    {"Missouri", "MO"},       {"Montana", "MT"},        {"Nebraska", "NE"},       {"Nevada", "NV"},
    {"New Hampshire", "NH"},  {"New Jersey", "NJ"},     {"New Mexico", "NM"},     {"New York", "NY"},
    {"North Carolina", "NC"}, {"North Dakota", "ND"},   {"Ohio", "OH"},           {"Oklahoma", "OK"},
    {"Oregon", "OR"},         {"Pennsylvania", "PA"},   {"Rhode Island", "RI"},   {"South Carolina", "SC"},
    {"South Dakota", "SD"},   {"Tennessee", "TN"},      {"Texas", "TX"},          {"Utah", "UT"},
    {"Vermont", "VT"},        {"Virginia", "VA"},       {"Washington", "WA"},     {"West Virginia", "WV"},
    {"Wisconsin", "WI"},      {"Wyoming", "WY"},        {"Puerto Rico", "PR"},
};

// The state a text starts with, the longest name first ("West Virginia"
// before "Virginia" cannot clash: a name must end at a blank or the end).
const State* state_at_start(const std::string& text)
{
    const State* best = nullptr;
    for (const State& s : kStates) {
        const std::size_t n = std::strlen(s.name);
        // For a text shorter than the name, compare reports a difference, so text[n] is not
        // reached with n past the end. "Texas Central" matches "Texas"; "Texasville" does not.
        if (text.compare(0, n, s.name) == 0 && (text.size() == n || text[n] == ' ') &&
            (!best || n > std::strlen(best->name)))
            best = &s;
    }
    return best;
}

bool ends_with(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string upper(const std::string& s)
{
    // Forms the map keys, which is what makes lookups ignore case. The cast to unsigned char is
    // needed because toupper is undefined for most negative values, which bytes above 127 give
    // where char is signed.
    std::string u = s;
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Letters, digits and '-' kept, a bracketed part joined by '-', the rest
// dropped: "NAD83(2011)" gives "NAD83-2011", "NTF (Paris)" "NTF-Paris".
std::string datum_tag(const std::string& datum)
{
    // The realisation of NAD83 most state-plane zones are also given on
    // would make their keys too long with its year in full.
    if (datum == "NAD83(NSRS2007)")
        return "NAD83-NSRS07";
    std::string out;
    for (char c : datum) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '(' || c == '-')
            out += '-';
        else if (u < 0x80 && std::isalnum(u))
            out += c;
    }
    // The second pass drops leading hyphens and squeezes runs into one: "A-(B)" is "A--B" after
    // the first pass and "A-B" after this one.
    std::string clean;
    for (char c : out)
        if (!(c == '-' && (clean.empty() || clean.back() == '-')))
            clean += c;
    while (!clean.empty() && clean.back() == '-')
        clean.pop_back();
    return clean;
}

// Shortens the part of a projected name after " / " into the second half of a key. The unit comes
// off the end, a US state off the front, and the words between are abbreviated and joined. "Texas
// Central (ftUS)" with usa set yields "-ftUS", "TX" and "C", so "TX-C-ftUS".
std::string zone_tag(std::string zone, bool usa)
{
    static const struct {
        const char* tail;
        const char* suffix;
    } kUnits[] = {{" (ftUS)", "-ftUS"}, {" (ft)", "-ft"}, {" (m)", "-m"}};
    std::string unit;
    for (const auto& u : kUnits)
        if (ends_with(zone, u.tail)) {
            // The unit must go before the words are split, or "(ftUS)" would lose its brackets and
            // be joined on as "FtUS".
            zone.resize(zone.size() - std::strlen(u.tail));
            unit = u.suffix;
            break;
        }
    std::string state;
    // A state is looked for in US areas alone, so a zone elsewhere that begins with such a name
    // keeps it in full.
    if (usa)
        if (const State* s = state_at_start(zone)) {
            state = s->code;
            zone = zone.substr(std::strlen(s->name));
        }
    static const struct {
        const char* word;
        const char* tag;
    } kWords[] = {{"North", "N"},     {"South", "S"},          {"East", "E"},     {"West", "W"},
                  {"Central", "C"},   {"Northern", "N"},       {"Southern", "S"}, {"zone", ""},
                  {"Zone", ""},       {"Gauss-Kruger", "GK"},  {"3-degree", "3"}, {"6-degree", "6"},
                  {"and", ""}};
    // Words are joined with nothing between them: "3-degree Gauss-Kruger zone 5" gives "3", "GK",
    // an empty tag and "5", so "3GK5". The table is matched with regard to case, which is why it
    // holds both "zone" and "Zone".
    std::string joined;
    std::size_t i = 0;
    while (i < zone.size()) {
        while (i < zone.size() && (zone[i] == ' ' || zone[i] == '/' || zone[i] == ','))
            ++i;
        std::size_t j = i;
        while (j < zone.size() && zone[j] != ' ' && zone[j] != '/' && zone[j] != ',')
            ++j;
        // Only separators were left, so there is no further word.
        if (j == i)
            break;
        std::string word = zone.substr(i, j - i);
        i = j;
        bool mapped = false;
        for (const auto& w : kWords)
            if (word == w.word) {
                joined += w.tag;
                mapped = true;
                break;
            }
        if (mapped)
            continue;
        std::string kept;
        for (char c : word) {
            const auto u = static_cast<unsigned char>(c);
            if ((u < 0x80 && std::isalnum(u)) || c == '-')
                kept += c;
        }
        // With no gap between joined words, the capital shows where a new one starts.
        if (!kept.empty())
            kept[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kept[0])));
        joined += kept;
    }
    while (!joined.empty() && joined.front() == '-')
        joined.erase(0, 1);
    while (!joined.empty() && joined.back() == '-')
        joined.pop_back();
    std::string tag = state.empty() ? joined : joined.empty() ? state : state + "-" + joined;
    // A unit alone makes no key: without a state or words the result is empty, and KeyOfName then
    // gives no key either.
    return tag.empty() ? std::string() : tag + unit;
}

bool area_in_usa(const std::string& area) { return area.compare(0, 19, "United States (USA)") == 0; }

// Codes are unique among the entries, so two systems cannot share such a key.
std::string fallback_key(int code) { return "EPSG-" + std::to_string(code); }

// The record's 63 characters; a longer name keeps its unit in brackets at
// its end.
std::string description_of(const std::string& name)
{
    if (name.size() <= 63)
        return name;
    // With the unit " (ftUS)", 7 characters long, 53 characters of the name, three dots and the
    // unit make 63. A bracketed tail of 20 characters or more is not kept, and the name is cut at
    // 60 plus dots.
    const std::size_t open = name.rfind(" (");
    if (open != std::string::npos && ends_with(name, ")") && name.size() - open < 20) {
        const std::string tail = name.substr(open);
        return name.substr(0, 63 - tail.size() - 3) + "..." + tail;
    }
    return name.substr(0, 60) + "...";
}

struct GroupId {
    std::string name;
    std::string description;
};

// Text of the projection database (UTF-8) in the records' 8-bit code
// page: Windows-1252's Latin-1 part, '?' for what it lacks.
std::string to_ansi(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte tells the length of the sequence; a stray continuation byte counts as one.
        // Three- and four-byte sequences lie beyond Latin-1 and give a single '?'.
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length == 2 && i + 1 < utf8.size()) {
            // Joins five bits of the lead byte with six of the next: C3 A9 gives 0xE9, e acute.
            // Codes 0x80 to 0x9F become '?', because Windows-1252 uses those bytes for other
            // characters than Unicode does.
            const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out += code >= 0xA0 && code <= 0xFF ? static_cast<char>(code) : '?';
        } else {
            out += '?';
        }
        i += length;
    }
    return out;
}

// The country or region an area of use's description begins with: up to
// its first separator or qualifier ("Finland - onshore", "Austria west of
// 11°50'E ...", "Kazakhstan and Russian Federation onshore").
std::string region_of(const std::string& area)
{
    // find returns npos, the largest size, for a separator that is absent, so min settles on the
    // earliest one present, or on the whole text when there is none.
    std::size_t end = area.size();
    for (const char* cut : {" - ", ": ", "; ", ", ", ". ", " onshore", " offshore", " between ", " west of ",
                            " east of ", " north of ", " south of ", " mainland", " including", " centred"})
        end = std::min(end, area.find(cut));
    std::string region = area.substr(0, end);
    while (!region.empty() && (region.back() == '.' || region.back() == ' '))
        region.pop_back();
    return region;
}

GroupId group_of(const std::string& name, bool geographic, const std::string& area)
{
    // The order of the tests decides: a UTM zone goes under UTM whatever its country, so one used
    // in Texas does not land in "US-TX". State and region are tried for the rest.
    if (geographic)
        return {"LL", "Latitude and longitude"};
    const std::size_t slash = name.find(" / ");
    if (slash != std::string::npos && name.compare(slash + 3, 9, "UTM zone ") == 0)
        return {"UTM", "Universal Transverse Mercator"};
    static const char kUsa[] = "United States (USA) - ";
    // The literal includes " - ", so the state's name starts right behind it: "United States (USA)
    // - Texas - ..." gives "US-TX".
    if (area.compare(0, sizeof kUsa - 1, kUsa) == 0)
        if (const State* s = state_at_start(area.substr(sizeof kUsa - 1)))
            return {std::string("US-") + s->code, std::string("USA - ") + s->name};
    std::string region = to_ansi(region_of(area));
    if (region.empty())
        region = "Other";
    std::string short_name;
    // Punctuation and non-ASCII letters are dropped, and a run of blanks or hyphens becomes one
    // hyphen: "United States (USA)" gives "United-States-USA".
    for (char c : region) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && std::isalnum(u))
            short_name += c;
        else if ((c == ' ' || c == '-') && !short_name.empty() && short_name.back() != '-')
            short_name += '-';
    }
    while (!short_name.empty() && short_name.back() == '-')
        short_name.pop_back();
    if (short_name.size() > 23)
        short_name.resize(23);
    if (short_name.empty())
        short_name = "Other";
    // The short name identifies the group: Load puts regions with equal short names together under
    // the description it met first.
    return {short_name, region.substr(0, 63)};
}

// Entries and groups refer to each other by index, through Entry::group and Group::members, and
// the two maps hold indexes into g_entries as well. Reordering or erasing elements after Load
// would break these links.
std::vector<Entry> g_entries;
std::vector<Group> g_groups;
std::unordered_map<std::string, std::size_t> g_byKey;  // upper-case key
std::unordered_map<int, std::size_t> g_byCode;
// g_loaded says that a load was tried and g_loadedOk that it succeeded; together they tell a
// failed load from one not yet run.
bool g_loaded = false;
bool g_loadedOk = false;
std::string g_epsgVersion;

// The outcome of one translation. When ok is false, `why` holds the message and the records may be
// half filled, so ok must be tested first.
struct Translated {
    bool ok = false;
    std::string why;
    cs_Csdef_ cs{};
    cs_Dtdef_ dt{};
    cs_Eldef_ el{};
    short projectionCode = 0;
};
std::unordered_map<int, Translated> g_translated;
// These maps grow as systems are translated with their datum. They hold what has been asked for so
// far, not the whole catalogue.
std::unordered_map<std::string, cs_Dtdef_> g_datums;      // upper-case key
std::unordered_map<std::string, cs_Eldef_> g_ellipsoids;  // upper-case key
std::unordered_map<std::string, std::string> g_grids;     // upper-case datum key

bool builtin_system_key(const char* key)
{
    for (const BuiltinSystem& b : BuiltinSystems())
        if (detail::SameKey(b.def.key_nm, key))
            return true;
    return false;
}

bool axes_fit(PJ_CONTEXT* ctx, PJ* cs, int method);

// A projected system of a method whose systems' axes vary, checked at
// once so that no list offers what cannot be set up.
bool axes_carried(PJ_CONTEXT* ctx, const char* code, int method)
{
    // These four methods pass without a look at the database; translate runs axes_fit on them when
    // a system is set up.
    if (method == 9807 || method == 9808 || method == 9801 || method == 9802)
        return true;
    Obj crs(proj_create_from_database(ctx, "EPSG", code, PJ_CATEGORY_CRS, 0, nullptr));
    Obj cs(crs ? proj_crs_get_coordinate_system(ctx, crs.get()) : nullptr);
    return cs && axes_fit(ctx, cs.get(), method);
}

// A geographic system this library can take: degrees from Greenwich.
bool plain_geographic(PJ_CONTEXT* ctx, const char* code)
{
    Obj crs(proj_create_from_database(ctx, "EPSG", code, PJ_CATEGORY_CRS, 0, nullptr));
    if (!crs)
        return false;
    Obj pm(proj_get_prime_meridian(ctx, crs.get()));
    double longitude = 0.0;
    double factor = 0.0;
    // A geographic system on another meridian, such as NTF (Paris), is left out. Projected systems
    // on such a datum can stay, since read_params moves their longitudes to Greenwich.
    if (!pm || !proj_prime_meridian_get_parameters(ctx, pm.get(), &longitude, &factor, nullptr) || longitude != 0.0)
        return false;
    Obj cs(proj_crs_get_coordinate_system(ctx, crs.get()));
    if (!cs || proj_cs_get_axis_count(ctx, cs.get()) != 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        double unit = 0.0;
        // The factor is in radians, so degrees give 0.0174533 x 57.2958 = 1, while grads give 0.9
        // and are refused.
        if (!proj_cs_get_axis_info(ctx, cs.get(), i, nullptr, nullptr, nullptr, &unit, nullptr, nullptr, nullptr) ||
            std::fabs(unit * kDegreesPerRadian - 1.0) > 1e-12)
            return false;
    }
    return true;
}

}  // namespace

// Makes a short key from a system's database name, or an empty string when none fits; Load then
// uses the EPSG code. "ETRS89 / UTM zone 32N" gives "ETRS89.UTM32N".
std::string KeyOfName(const std::string& name, bool geographic, const std::string& area)
{
    std::string key;
    if (geographic) {
        // LL84 and LL83 are also keys of built-in systems, which is how Load recognises these two
        // as twins and keeps them out of the lists.
        if (name == "WGS 84")
            key = "LL84";
        else if (name == "NAD83")
            key = "LL83";
        else if (name == "NAD27")
            key = "LL27";
        else {
            const std::string tag = datum_tag(name);
            key = tag.empty() ? std::string() : "LL-" + tag;
        }
    } else {
        const std::size_t slash = name.find(" / ");
        if (slash == std::string::npos)
            return {};
        const std::string datum = name.substr(0, slash);
        const std::string zone = name.substr(slash + 3);
        const std::string tag = datum_tag(datum);
        int number = 0;
        char hemisphere = 0;
        int used = 0;
        // %n stores how many characters were read and is not counted in the result, hence the 2.
        // Comparing it with the size sends a name with text behind the hemisphere letter to
        // zone_tag instead.
        if (std::sscanf(zone.c_str(), "UTM zone %d%c%n", &number, &hemisphere, &used) == 2 &&
            static_cast<std::size_t>(used) == zone.size() && (hemisphere == 'N' || hemisphere == 'S')) {
            const std::string n = std::to_string(number);
            if (datum == "NAD83" && hemisphere == 'N')
                key = "UTM83-" + n;
            else if (datum == "NAD27" && hemisphere == 'N')
                key = "UTM27-" + n;
            else if (datum == "WGS 84")
                key = "UTM84-" + n + hemisphere;
            else if (!tag.empty())
                key = tag + ".UTM" + n + hemisphere;
        } else {
            const std::string z = zone_tag(zone, area_in_usa(area));
            if (!tag.empty() && !z.empty())
                key = tag + "." + z;
        }
    }
    // A key over 23 characters is given up whole, not cut, as cutting could make the keys of two
    // systems equal.
    return key.size() <= 23 ? key : std::string();
}

// Builds the index on the first call: lists the systems, keeps those whose method and axes are
// carried, settles their keys, and forms and sorts the groups. A failure is remembered too, so
// later calls return false at once until ForgetIndex is called.
bool Load()
{
    if (g_loaded)
        return g_loadedOk;
    g_loaded = true;
    PJ_CONTEXT* ctx = context();
    if (!ctx) {
        Fail("The projection database cannot be opened.");
        return false;
    }
    if (const char* v = proj_context_get_database_metadata(ctx, "EPSG.VERSION"))
        g_epsgVersion = v;
    PROJ_CRS_LIST_PARAMETERS* params = proj_get_crs_list_parameters_create();
    const PJ_TYPE types[] = {PJ_TYPE_PROJECTED_CRS, PJ_TYPE_GEOGRAPHIC_2D_CRS};
    // params points into this local array, so the array must live until the list has been fetched.
    params->types = types;
    params->typesCount = 2;
    params->allow_deprecated = 0;
    params->celestial_body_name = "Earth";
    int count = 0;
    PROJ_CRS_INFO** list = proj_get_crs_info_list_from_database(ctx, "EPSG", params, &count);
    proj_get_crs_list_parameters_destroy(params);
    if (!list) {
        Fail("The projection database lists no coordinate systems.");
        return false;
    }
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    std::vector<GroupId> groupOf;
    std::set<int> codes;
    for (int i = 0; i < count; ++i) {
        const PROJ_CRS_INFO& info = *list[i];
        if (info.deprecated || !info.code || !info.name)
            continue;
        Entry e;
        // atoi gives 0 for text that is no number, which the next test drops. Of repeated rows the
        // first wins, so its area decides the group and the range.
        e.code = std::atoi(info.code);
        // A system of several areas of use is listed once for each.
        if (e.code <= 0 || !codes.insert(e.code).second)
            continue;
        e.geographic = info.type == PJ_TYPE_GEOGRAPHIC_2D_CRS;
        if (!e.geographic) {
            const Method* m = method_of_name(info.projection_method_name);
            if (!m || !axes_carried(ctx, info.code, m->code))
                continue;
            e.methodCode = m->code;
        } else if (!plain_geographic(ctx, info.code)) {
            continue;
        }
        // From here on a character of the name is one byte, so cutting it to length cannot split
        // one. The area stays in UTF-8 until group_of converts its region.
        e.name = to_ansi(info.name);
        e.description = description_of(e.name);
        e.area = info.area_name ? info.area_name : "";
        if (info.bbox_valid && std::isfinite(info.west_lon_degree) && std::isfinite(info.east_lon_degree)) {
            e.rangeKnown = true;
            e.west = info.west_lon_degree;
            e.south = info.south_lat_degree;
            e.east = info.east_lon_degree;
            e.north = info.north_lat_degree;
        }
        const std::string key = KeyOfName(e.name, e.geographic, e.area);
        SetField(e.key, key.empty() ? fallback_key(e.code).c_str() : key.c_str());
        // Pushed together with the entry, after the last `continue`, so groupOf[i] belongs to
        // entries[i]; the grouping loop below relies on it.
        groupOf.push_back(group_of(e.name, e.geographic, e.area));
        entries.push_back(std::move(e));
    }
    proj_crs_info_list_destroy(list);

    // A key two names make stays with the lower code; the other systems
    // answer to their codes.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes and leaves the entries in place, since groupOf still matches them by position.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return entries[a].code < entries[b].code; });
    std::unordered_map<std::string, std::size_t> taken;
    for (std::size_t i : order) {
        Entry& e = entries[i];
        const std::string k = upper(FieldText(e.key));
        if (taken.count(k))
            SetField(e.key, fallback_key(e.code).c_str());
        else
            taken.emplace(k, i);
        // The built-in system of the same key stands for it in the lists.
        e.listed = !builtin_system_key(e.key);
    }

    std::map<std::string, std::size_t> groupIndex;  // by name
    std::vector<Group> groups;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const GroupId& id = groupOf[i];
        auto it = groupIndex.find(id.name);
        if (it == groupIndex.end()) {
            // groups.size() is read before the push_back, so it is the position the new group is
            // about to take.
            it = groupIndex.emplace(id.name, groups.size()).first;
            groups.push_back(Group{id.name, id.description, {}});
        }
        entries[i].group = it->second;
        // An unlisted entry still has its group and can be reached through Find; it is just absent
        // from the members.
        if (entries[i].listed)
            groups[it->second].members.push_back(i);
    }
    for (Group& g : groups)
        std::sort(g.members.begin(), g.members.end(), [&](std::size_t a, std::size_t b) {
            return ::strncasecmp(entries[a].key, entries[b].key, sizeof entries[a].key) < 0;
        });
    // The lists show the groups by their descriptions, in order.
    std::vector<std::size_t> byDescription(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i)
        byDescription[i] = i;
    std::sort(byDescription.begin(), byDescription.end(), [&](std::size_t a, std::size_t b) {
        return ::strcasecmp(groups[a].description.c_str(), groups[b].description.c_str()) < 0;
    });
    // Sorting moves the groups, so the entries' group indexes must follow. If old group 1 sorts
    // first, newIndex[1] is 0 and entries that held 1 then hold 0. Members are indexes of entries
    // and need no change.
    std::vector<std::size_t> newIndex(groups.size());
    std::vector<Group> sorted;
    sorted.reserve(groups.size());
    for (std::size_t i : byDescription) {
        newIndex[i] = sorted.size();
        sorted.push_back(std::move(groups[i]));
    }
    groups = std::move(sorted);
    for (Entry& e : entries)
        e.group = newIndex[e.group];

    // The index is published after the last step that can fail, so a failed load leaves it empty.
    g_entries = std::move(entries);
    g_groups = std::move(groups);
    g_byKey.clear();
    g_byCode.clear();
    for (std::size_t i = 0; i < g_entries.size(); ++i) {
        g_byKey.emplace(upper(FieldText(g_entries[i].key)), i);
        g_byCode.emplace(g_entries[i].code, i);
    }
    g_loadedOk = true;
    return true;
}

const std::vector<Entry>& Entries() { return g_entries; }
const std::vector<Group>& Groups() { return g_groups; }

// Looks a key up by name, then as "EPSG-" and a code, loading the index if needed: "utm84-32n" and
// "EPSG-32632" reach the same entry. The pointer goes into g_entries and is good until
// ForgetIndex.
const Entry* Find(const char* key)
{
    if (!key || !*key || !Load())
        return nullptr;
    // The read is bounded at 24 characters, so a full fixed-size field without a terminator can be
    // passed.
    const std::string k = upper(std::string(key, ::strnlen(key, 24)));
    if (const auto it = g_byKey.find(k); it != g_byKey.end())
        return &g_entries[it->second];
    // Under 14 characters leaves at most eight digits, so atoi cannot overflow an int.
    if (k.compare(0, 5, "EPSG-") == 0 && k.size() > 5 &&
        k.find_first_not_of("0123456789", 5) == std::string::npos && k.size() < 14) {
        if (const auto it = g_byCode.find(std::atoi(k.c_str() + 5)); it != g_byCode.end())
            return &g_entries[it->second];
    }
    return nullptr;
}

bool HoldsKey(const char* key) { return Find(key) != nullptr; }

namespace {

struct Param {
    double value = 0.0;
    bool set = false;
};

// The conversion's parameters by EPSG parameter code: angles in degrees
// (longitudes from Greenwich), lengths in the system's unit, scales as
// they are.
std::map<int, Param> read_params(PJ_CONTEXT* ctx, PJ* conversion, double metresPerUnit, double primeMeridian)
{
    std::map<int, Param> out;
    const int n = proj_coordoperation_get_param_count(ctx, conversion);
    for (int i = 0; i < n; ++i) {
        const char* code = nullptr;
        double value = 0.0;
        double factor = 0.0;
        const char* category = nullptr;
        if (!proj_coordoperation_get_param(ctx, conversion, i, nullptr, nullptr, &code, &value, nullptr, &factor,
                                           nullptr, nullptr, nullptr, &category) ||
            !code)
            continue;
        const int id = std::atoi(code);
        const std::string kind = category ? category : "";
        // value x factor is in radians or metres. Dividing a length by metresPerUnit gives the
        // system's unit: 500 000 m in US survey feet is about 1 640 416.67.
        double v = value;
        if (kind == "angular")
            v = value * factor * kDegreesPerRadian;
        else if (kind == "linear")
            v = value * factor / metresPerUnit;
        else if (kind == "scale")
            v = value * factor;
        // Longitudes of the method count from the system's prime meridian.
        if (id == 8802 || id == 8812 || id == 8822 || id == 8833)
            v += primeMeridian;
        // The longitudes now count from Greenwich: Krovak's 42.5 degrees from Ferro become 42.5 -
        // 17.6667 = 24.8333.
        out[id] = Param{v, true};
    }
    return out;
}

double get(const std::map<int, Param>& p, int id, double fallback = 0.0)
{
    // An absent parameter reads as the fallback, so fill_projection asks has() where a silent zero
    // would give a wrong projection.
    const auto it = p.find(id);
    return it == p.end() ? fallback : it->second.value;
}

bool has(const std::map<int, Param>& p, int id) { return p.count(id) != 0; }

// The records' projection from the method and its parameters; false when
// the parameters do not fit the projection the method is carried by.
bool fill_projection(int method, const std::map<int, Param>& p, cs_Csdef_& c)
{
    const Method* m = method_of_code(method);
    if (!m)
        return false;
    SetField(c.prj_knm, m->projection);
    // The record must arrive zeroed, as translate leaves it, because the cases below do not touch
    // the fields their method has no use for.
    c.scl_red = 1.0;
    switch (method) {
    case 9807:  // Transverse Mercator, also south oriented
    case 9808:
        // The central meridian goes into both fields, as in the built-in records. The scale falls
        // back to 1, because a scale of 0 would shrink the grid to a point.
        c.prj_prm[0] = c.org_lng = get(p, 8802);
        c.org_lat = get(p, 8801);
        c.scl_red = get(p, 8805, 1.0);
        c.x_off = get(p, 8806);
        c.y_off = get(p, 8807);
        return has(p, 8802);
    case 9801:  // Lambert conformal conic, one standard parallel
    case 9809:  // oblique stereographic
    case 9810:  // polar stereographic, natural origin
        c.org_lat = get(p, 8801);
        c.org_lng = get(p, 8802);
        c.scl_red = get(p, 8805, 1.0);
        c.x_off = get(p, 8806);
        c.y_off = get(p, 8807);
        return has(p, 8801) && has(p, 8802);
    case 9802:  // Lambert conformal conic, two standard parallels
    case 9822:  // Albers
        // Methods with two standard parallels have a false origin, with its own parameter codes in
        // the 882x range instead of 880x.
        c.prj_prm[0] = get(p, 8823);
        c.prj_prm[1] = get(p, 8824);
        c.org_lng = get(p, 8822);
        c.org_lat = get(p, 8821);
        c.x_off = get(p, 8826);
        c.y_off = get(p, 8827);
        return has(p, 8823) && has(p, 8824);
    case 9829:  // polar stereographic with its standard parallel
        c.prj_prm[0] = get(p, 8832);
        // The method gives no origin latitude, so the sign of the standard parallel picks the
        // pole: -71 gives -90, and 70 gives 90.
        c.org_lat = get(p, 8832) < 0.0 ? -90.0 : 90.0;
        c.org_lng = get(p, 8833);
        c.x_off = get(p, 8806);
        c.y_off = get(p, 8807);
        return has(p, 8832);
    case 9812:  // Hotine oblique Mercator, natural origin
    case 9815:  // and projection centre
        c.prj_prm[0] = get(p, 8812);
        c.prj_prm[1] = get(p, 8811);
        c.prj_prm[2] = get(p, 8813);
        c.prj_prm[3] = get(p, 8814);
        c.scl_red = get(p, 8815, 1.0);
        c.org_lng = c.prj_prm[0];
        c.org_lat = c.prj_prm[1];
        // Variant A counts its offsets from the natural origin and variant B from the projection
        // centre, and EPSG gives the two different codes. The other parameters are shared.
        c.x_off = get(p, method == 9812 ? 8806 : 8816);
        c.y_off = get(p, method == 9812 ? 8807 : 8817);
        return has(p, 8812) && has(p, 8811) && has(p, 8813);
    case 9804:  // Mercator by scale
        c.prj_prm[0] = c.org_lng = get(p, 8802);
        c.scl_red = get(p, 8805, 1.0);
        c.x_off = get(p, 8806);
        c.y_off = get(p, 8807);
        // This case stores no origin latitude, so a system with one off the equator is refused
        // rather than carried without it. An absent latitude reads as 0 and passes.
        return get(p, 8801) == 0.0;
    case 9805:  // Mercator by standard parallel
        c.prj_prm[0] = c.org_lng = get(p, 8802);
        c.prj_prm[1] = get(p, 8823);
        c.x_off = get(p, 8806);
        c.y_off = get(p, 8807);
        return has(p, 8823);
    case 9806:  // Cassini-Soldner
        c.prj_prm[0] = c.org_lng = get(p, 8802);
        c.org_lat = get(p, 8801);
        c.x_off = get(p, 8806);
        c.y_off = get(p, 8807);
        return true;
    case 9820:  // Lambert azimuthal equal-area
        c.org_lat = get(p, 8801);
        c.org_lng = get(p, 8802);
        c.x_off = get(p, 8806);
        c.y_off = get(p, 8807);
        return true;
    case 9811:  // New Zealand Map Grid
    case 9818:  // American polyconic
        c.org_lat = get(p, 8801);
        c.org_lng = get(p, 8802);
        c.x_off = get(p, 8806);
        c.y_off = get(p, 8807);
        return true;
    case 9819:  // Krovak, and north oriented
    case 1041:
        c.org_lat = get(p, 8811);
        c.org_lng = get(p, 8833);
        // The parameter is a co-latitude and the record keeps its complement: 30.2881 degrees is
        // stored as 59.7119.
        c.prj_prm[0] = 90.0 - get(p, 1036);
        c.prj_prm[2] = get(p, 8818);
        c.scl_red = get(p, 8819, 1.0);
        c.x_off = get(p, 8806);
        c.y_off = get(p, 8807);
        return has(p, 1036);
    case 1028:  // equidistant cylindrical
        c.org_lng = get(p, 8802);
        c.prj_prm[0] = get(p, 8823);
        c.x_off = get(p, 8806);
        c.y_off = get(p, 8807);
        return true;
    default:
        return false;
    }
}

// The axes the method's formulas give: east and north in either order, or
// west and south for the south-oriented ones; the polar grids name their
// axes by the meridians they follow, which the formulas give too.
bool axes_fit(PJ_CONTEXT* ctx, PJ* cs, int method)
{
    if (proj_cs_get_axis_count(ctx, cs) != 2)
        return false;
    std::string dir[2];
    for (int i = 0; i < 2; ++i) {
        const char* d = nullptr;
        if (!proj_cs_get_axis_info(ctx, cs, i, nullptr, nullptr, &d, nullptr, nullptr, nullptr, nullptr) || !d)
            return false;
        dir[i] = d;
    }
    // Accepts the two directions in either order, so north-east systems pass like east-north ones.
    // When a and b are equal, both axes must have that direction.
    auto pair_is = [&](const char* a, const char* b) {
        return (dir[0] == a && dir[1] == b) || (dir[0] == b && dir[1] == a);
    };
    // Returns at once, so a south-oriented method with east and north axes is refused although
    // that pair suits the other methods.
    if (method == 9808 || method == 9819)
        return pair_is("west", "south");
    if (pair_is("east", "north"))
        return true;
    const bool polar = method == 9810 || method == 9829 || method == 9820;
    // On a polar grid both axes run along meridians: seen from the north pole both point south,
    // and from the south pole both point north.
    return polar && (pair_is("north", "north") || pair_is("south", "south"));
}

// Known with technique kDatumNone means that going to WGS84 changes nothing; not known means that
// no usable operation was found. Both carry zeros, so `known` must be read to tell them apart.
struct Shift {
    bool known = false;  // false: no transformation to WGS84 is known
    short technique = kDatumNone;
    double v[7] = {};    // shifts (m), rotations (arc seconds, position vector), scale (ppm)
    std::string grid;
    std::string operation;  // its name
    std::string id;         // its EPSG code, empty when it has none
};

enum class StepKind { Zero, Helmert, Grid, Other };

StepKind classify(PJ_CONTEXT* ctx, PJ* op, double v[7], std::string& grid)
{
    // The records count longitudes from Greenwich already: a datum's own
    // prime meridian is no shift.
    const char* methodCode = nullptr;
    if (proj_coordoperation_get_method_info(ctx, op, nullptr, nullptr, &methodCode) && methodCode &&
        std::strcmp(methodCode, "9601") == 0)
        return StepKind::Zero;
    // A step that uses grids ends here as Grid or Other. It must be a single forward NTv2 or
    // NADCON grid, because a Shift holds one grid name and no direction.
    const int grids = proj_coordoperation_get_grid_used_count(ctx, op);
    if (grids > 0) {
        const char* name = nullptr;
        const char* method = nullptr;
        proj_coordoperation_get_method_info(ctx, op, &method, nullptr, nullptr);
        const char* opName = proj_get_name(op);
        // A horizontal shift grid applied forwards (datum to WGS84's side).
        if (grids != 1 || !method || (std::strcmp(method, "NTv2") != 0 && std::strcmp(method, "NADCON") != 0) ||
            (opName && std::strncmp(opName, "Inverse of", 10) == 0) ||
            !proj_coordoperation_get_grid_used(ctx, op, 0, &name, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr) ||
            !name || !*name)
            return StepKind::Other;
        grid = name;
        return StepKind::Grid;
    }
    double values[7] = {};
    // The last argument of 0 keeps the library from reporting an error for an operation with no
    // such parameters, which then goes on to the test below. Seven zeros count as no shift.
    if (proj_coordoperation_get_towgs84_values(ctx, op, values, 7, 0)) {
        bool zero = true;
        for (int i = 0; i < 7; ++i) {
            v[i] = values[i];
            zero = zero && values[i] == 0.0;
        }
        return zero ? StepKind::Zero : StepKind::Helmert;
    }
    // A conversion, such as a change of axis order or unit, leaves the datum as it is.
    return proj_get_type(op) == PJ_TYPE_CONVERSION ? StepKind::Zero : StepKind::Other;
}

// One operation as a datum record can hold it: at most one Helmert or one
// forward grid, the other steps changing nothing.
bool usable(PJ_CONTEXT* ctx, PJ* op, Shift& s)
{
    // `held` owns the handles of a chain's steps while `steps` lists bare pointers, so a single
    // operation owned by the caller goes through the same loop.
    std::vector<PJ*> steps;
    std::vector<Obj> held;
    if (proj_get_type(op) == PJ_TYPE_CONCATENATED_OPERATION) {
        const int n = proj_concatoperation_get_step_count(ctx, op);
        for (int i = 0; i < n; ++i) {
            held.emplace_back(proj_concatoperation_get_step(ctx, op, i));
            if (!held.back())
                return false;
            steps.push_back(held.back().get());
        }
    } else {
        steps.push_back(op);
    }
    int helmerts = 0;
    int grids = 0;
    double v[7] = {};
    std::string grid;
    for (PJ* step : steps) {
        double values[7] = {};
        std::string g;
        switch (classify(ctx, step, values, g)) {
        case StepKind::Zero:
            break;
        case StepKind::Helmert:
            ++helmerts;
            std::copy(values, values + 7, v);
            break;
        case StepKind::Grid:
            ++grids;
            grid = g;
            break;
        case StepKind::Other:
            return false;
        }
    }
    // Two shifts in one chain are not merged into one set of values, so the operation is refused
    // and shift_of tries the next.
    if (helmerts + grids > 1)
        return false;
    // Written after the last refusal, so a rejected candidate leaves the caller's Shift as it was.
    s = Shift{};
    s.known = true;
    if (grids == 1) {
        s.technique = kDatumGridFile;
        s.grid = grid;
    } else if (helmerts == 1) {
        std::copy(v, v + 7, s.v);
        // Without rotations and scale a Helmert is a plain translation: (-87, -98, -121, 0, 0, 0,
        // 0) is recorded as three-parameter.
        const bool translations = v[3] == 0.0 && v[4] == 0.0 && v[5] == 0.0 && v[6] == 0.0;
        s.technique = translations ? kDatumThreeParameter : kDatumBursaWolf;
    }
    return true;
}

// The datum's shift to WGS84 as the projection library ranks the
// operations for the area: grids that are not installed left out, the
// first operation a datum record can hold taken.
Shift shift_of(PJ_CONTEXT* ctx, PJ* geodetic, const Entry& e)
{
    Shift s;
    const char* code = proj_get_id_code(geodetic, 0);
    // WGS84 needs no search. The operation name stays empty, so translate adds no suffix to the
    // datum's key.
    if (code && std::strcmp(code, "4326") == 0) {
        s.known = true;
        return s;
    }
    Obj wgs84(proj_create_from_database(ctx, "EPSG", "4326", PJ_CATEGORY_CRS, 0, nullptr));
    PJ_OPERATION_FACTORY_CONTEXT* factory = proj_create_operation_factory_context(ctx, nullptr);
    if (!wgs84 || !factory) {
        if (factory)
            proj_operation_factory_context_destroy(factory);
        return s;
    }
    proj_operation_factory_context_set_grid_availability_use(ctx, factory,
                                                             PROJ_GRID_AVAILABILITY_DISCARD_OPERATION_IF_MISSING_GRID);
    // Partial overlap is enough here. The library's default wants an operation to cover the whole
    // area, which would drop regional ones for a wide system.
    proj_operation_factory_context_set_spatial_criterion(ctx, factory, PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
    if (e.rangeKnown)
        proj_operation_factory_context_set_area_of_interest(ctx, factory, e.west, e.south, e.east, e.north);
    PJ_OBJ_LIST* ops = proj_create_operations(ctx, geodetic, wgs84.get(), factory);
    proj_operation_factory_context_destroy(factory);
    const int n = ops ? proj_list_get_count(ops) : 0;
    for (int i = 0; i < n; ++i) {
        Obj op(proj_list_get(ctx, ops, i));
        // A ballpark operation ignores the difference between the datums; taking it would record
        // an unknown shift as a zero one.
        if (!op || proj_coordoperation_has_ballpark_transformation(ctx, op.get()))
            continue;
        if (usable(ctx, op.get(), s)) {
            const char* name = proj_get_name(op.get());
            // The name and the code belong to op, so they are copied before op is released at the
            // end of this pass.
            s.operation = name ? name : "";
            const char* id = proj_get_id_code(op.get(), 0);
            s.id = id ? id : "";
            break;
        }
    }
    if (ops)
        proj_list_destroy(ops);
    return s;
}

std::string source_of(int code)
{
    std::string s = "EPSG " + std::to_string(code);
    if (!g_epsgVersion.empty())
        s += " (" + g_epsgVersion + ")";
    return s;
}

bool translate(const Entry& e, Translated& t, bool withDatum)
{
    // Fills t in the order system, ellipsoid, datum and stops at the first thing that cannot be
    // read. The entry's group must be an index into g_groups, so Load must have succeeded before.
    PJ_CONTEXT* ctx = context();
    const std::string code = std::to_string(e.code);
    auto fail = [&](const std::string& why) {
        t.ok = false;
        t.why = why;
        return false;
    };
    Obj crs(ctx ? proj_create_from_database(ctx, "EPSG", code.c_str(), PJ_CATEGORY_CRS, 0, nullptr) : nullptr);
    if (!crs)
        return fail("The coordinate system EPSG " + code + " is not in the projection database.");
    const std::string key = FieldText(e.key);
    // A geographic system is its own geodetic system; the clone gives a second handle, so each Obj
    // releases its own.
    Obj geodetic(e.geographic ? proj_clone(ctx, crs.get()) : proj_crs_get_geodetic_crs(ctx, crs.get()));
    Obj ellipsoid(proj_get_ellipsoid(ctx, crs.get()));
    Obj pm(proj_get_prime_meridian(ctx, crs.get()));
    // The forced call also yields a datum for a system defined on a datum ensemble, where the
    // plain call gives null.
    Obj datum(geodetic ? proj_crs_get_datum_forced(ctx, geodetic.get()) : nullptr);
    double a = 0.0;
    double b = 0.0;
    double pmLongitude = 0.0;
    double pmFactor = 0.0;
    if (!geodetic || !ellipsoid || !pm || !datum ||
        !proj_ellipsoid_get_parameters(ctx, ellipsoid.get(), &a, &b, nullptr, nullptr) ||
        !proj_prime_meridian_get_parameters(ctx, pm.get(), &pmLongitude, &pmFactor, nullptr))
        return fail("The datum of " + key + " cannot be read from the projection database.");
    // Paris, at 2.5969213 grads, becomes 2.33722917 degrees.
    const double primeMeridian = pmLongitude * pmFactor * kDegreesPerRadian;

    cs_Csdef_& c = t.cs;
    c = cs_Csdef_{};
    SetField(c.key_nm, key.c_str());
    SetField(c.group, g_groups[e.group].name.c_str());
    SetField(c.desc_nm, e.description.c_str());
    SetField(c.source, source_of(e.code).c_str());
    c.quad = 1;
    if (e.rangeKnown) {
        c.ll_min[0] = e.west;
        c.ll_min[1] = e.south;
        // An area across the 180th meridian has its east below its west. Adding 360 keeps the
        // maximum above the minimum: 172 to -176 is stored as 172 to 184.
        c.ll_max[0] = e.east < e.west ? e.east + 360.0 : e.east;
        c.ll_max[1] = e.north;
    } else {
        c.ll_min[0] = -180.0;
        c.ll_min[1] = -90.0;
        c.ll_max[0] = 180.0;
        c.ll_max[1] = 90.0;
    }
    if (e.geographic) {
        SetField(c.prj_knm, "LL");
        SetField(c.unit, "DEGREE");
        c.scl_red = 1.0;
        t.projectionCode = 1;
    } else {
        Obj cs(proj_crs_get_coordinate_system(ctx, crs.get()));
        double metres = 0.0;
        if (!cs || !proj_cs_get_axis_info(ctx, cs.get(), 0, nullptr, nullptr, nullptr, &metres, nullptr, nullptr,
                                          nullptr))
            return fail("The axes of " + key + " cannot be read from the projection database.");
        const char* unit = detail::UnitNameOfMetres(metres);
        if (!unit)
            return fail("The unit of " + key + " is not one this program counts in.");
        SetField(c.unit, unit);
        if (!axes_fit(ctx, cs.get(), e.methodCode))
            return fail("The axes of " + key + " run in directions this program does not carry.");
        Obj conversion(proj_crs_get_coordoperation(ctx, crs.get()));
        const char* methodCode = nullptr;
        // The method was indexed by name; its code is checked against the conversion itself, so
        // that fill_projection reads the parameters by the right codes.
        if (!conversion || !proj_coordoperation_get_method_info(ctx, conversion.get(), nullptr, nullptr, &methodCode) ||
            !methodCode || std::atoi(methodCode) != e.methodCode)
            return fail("The projection of " + key + " cannot be read from the projection database.");
        const auto params = read_params(ctx, conversion.get(), metres, primeMeridian);
        if (!fill_projection(e.methodCode, params, c))
            return fail("The projection parameters of " + key + " are not ones this program carries.");
        const cs_Prjtab_* prj = detail::FindProjection(c.prj_knm);
        t.projectionCode = prj ? prj->code : 0;
    }

    const char* ellipsoidCode = proj_get_id_code(ellipsoid.get(), 0);
    // Keyed by code, so systems on the same ellipsoid share one record: WGS84's is "EPSG-7030".
    const std::string ellipsoidKey = "EPSG-" + std::string(ellipsoidCode ? ellipsoidCode : "0");
    cs_Eldef_& l = t.el;
    l = cs_Eldef_{};
    SetField(l.key_nm, ellipsoidKey.c_str());
    const char* ellipsoidName = proj_get_name(ellipsoid.get());
    SetField(l.name, ellipsoidName ? ellipsoidName : "");
    SetField(l.source, "EPSG");
    l.e_rad = a;
    l.p_rad = b;
    l.flat = a > 0.0 ? 1.0 - b / a : 0.0;

    const char* geodeticCode = proj_get_id_code(geodetic.get(), 0);
    // The key starts with the code of the geodetic system, not of the datum: "EPSG-4258" for
    // systems on ETRS89.
    const std::string datumBase = "EPSG-" + std::string(geodeticCode ? geodeticCode : "0");
    const char* datumNameText = proj_get_name(datum.get());
    const std::string datumName = datumNameText ? datumNameText : "";
    cs_Dtdef_& d = t.dt;
    d = cs_Dtdef_{};
    SetField(d.ell_knm, ellipsoidKey.c_str());
    SetField(d.source, "EPSG");
    std::string datumKey = datumBase;
    std::string name = datumName;
    if (withDatum) {
        const Shift s = shift_of(ctx, geodetic.get(), e);
        // When no shift was found, s has its defaults and these lines write technique none and
        // zeros. The key and name set below keep that case apart from a true zero shift.
        d.to84_via = s.technique;
        d.delta_X = s.v[0];
        d.delta_Y = s.v[1];
        d.delta_Z = s.v[2];
        d.rot_X = s.v[3];
        d.rot_Y = s.v[4];
        d.rot_Z = s.v[5];
        d.bwscale = s.v[6];
        if (!s.known) {
            datumKey = datumBase + ".0";
            name = datumName + " (no shift to WGS 84 known)";
            // A name over the record's 63 characters is turned round, so the words about the
            // missing shift come first.
            if (name.size() > 63)
                name = "No shift to WGS 84 known: " + datumName;
        } else if (!s.operation.empty()) {
            // The record keeps the operation ranked first for the system's
            // area (what a copy into a user definition shifts by); the
            // system's own conversions take the projection library's choice
            // for each point, so the name claims no one operation.
            datumKey = datumBase + "." + (s.id.empty() ? "P" + code : s.id);
        }
        // One datum can get different operations in different areas, so its key ends in the
        // operation's code: base "EPSG-4267" with operation 1234 gives "EPSG-4267.1234". The grid
        // is stored under that full key, the one DatumGrid is asked for.
        if (!s.grid.empty())
            g_grids[upper(datumKey)] = s.grid;
    }
    SetField(d.key_nm, datumKey.c_str());
    SetField(d.name, name.c_str());
    // The system's record names its datum and ellipsoid by these keys, so they must be the same
    // strings as in the two records.
    SetField(c.dat_knm, datumKey.c_str());
    SetField(c.elp_knm, ellipsoidKey.c_str());
    t.ok = true;
    return true;
}

}  // namespace

// Copies out the records of one entry, or calls Fail with the reason and leaves the outputs alone.
// With withDatum the result is made once for each code and kept, failures included, so a repeated
// request gives the stored answer without a new search.
bool Translate(const Entry& entry, cs_Csdef_& cs, cs_Dtdef_& dt, cs_Eldef_& el, short& projectionCode,
               bool withDatum)
{
    Translated local;
    Translated* t = &local;
    if (withDatum) {
        auto it = g_translated.find(entry.code);
        if (it == g_translated.end()) {
            // The slot is made first and filled in place. translate adds nothing to g_translated,
            // so the iterator stays valid.
            it = g_translated.emplace(entry.code, Translated{}).first;
            translate(entry, it->second, true);
            if (it->second.ok) {
                // Registering the records here is what lets FindDatum and FindEllipsoid answer for
                // the keys in the system's record.
                g_datums[upper(FieldText(it->second.dt.key_nm))] = it->second.dt;
                g_ellipsoids[upper(FieldText(it->second.el.key_nm))] = it->second.el;
            }
        }
        t = &it->second;
    } else {
        // Neither kept nor registered: this datum record has no shift and must not be taken for
        // the full one later.
        translate(entry, local, false);
    }
    if (!t->ok) {
        Fail(t->why);
        return false;
    }
    cs = t->cs;
    dt = t->dt;
    el = t->el;
    projectionCode = t->projectionCode;
    return true;
}

// Answers for datums already registered by Translate and does not translate anything itself, so a
// datum not met yet gives false. `out` is written on success alone.
bool FindDatum(const char* key, cs_Dtdef_& out)
{
    if (!key)
        return false;
    const auto it = g_datums.find(upper(std::string(key, ::strnlen(key, 24))));
    if (it == g_datums.end())
        return false;
    out = it->second;
    return true;
}

bool FindEllipsoid(const char* key, cs_Eldef_& out)
{
    if (!key)
        return false;
    // Registered by the same call as the datums, so the ellipsoid of a system not yet translated
    // is not found either.
    const auto it = g_ellipsoids.find(upper(std::string(key, ::strnlen(key, 24))));
    if (it == g_ellipsoids.end())
        return false;
    out = it->second;
    return true;
}

const char* DatumGrid(const char* datumKey)
{
    if (!datumKey)
        return nullptr;
    const auto it = g_grids.find(upper(std::string(datumKey, ::strnlen(datumKey, 24))));
    // The pointer goes into the string held in g_grids, which ForgetIndex does not clear.
    return it == g_grids.end() ? nullptr : it->second.c_str();
}

void ForgetIndex()
{
    // Ends the life of pointers from Find and makes the next Load read the database again.
    // Translations, datums, ellipsoids and grids already made are kept.
    g_entries.clear();
    g_groups.clear();
    g_byKey.clear();
    g_byCode.clear();
    g_loaded = false;
    g_loadedOk = false;
}

void ReleaseContext()
{
    // The globals hold plain records and no library objects, so the index and the translations
    // outlive the context.
    if (g_context) {
        proj_context_destroy(g_context);
        g_context = nullptr;
    }
}

}  // namespace nvmap::catalogue
