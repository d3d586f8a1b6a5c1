// Conversions between systems, their useful ranges, grid convergence and
// scale, geocentric coordinates, and the checks and tables of definitions.
#include <proj.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "nvmap/builtin.h"
#include "nvmap/grid_factors.h"
#include "nvmap/catalogue.h"
#include "nvmap/internal.h"
#include "nvmap/projection_steps.h"
#include "nvmap/route.h"

const cs_DtTypeT_ cs_DtTypeT[] = {
    {"MOLODENSKY", nvmap::kDatumMolodensky},
    {"BURSAWOLF", nvmap::kDatumBursaWolf},
    {"7PARAMETER", nvmap::kDatumSevenParameter},
    {"3PARAMETER", nvmap::kDatumThreeParameter},
    {"6PARAMETER", nvmap::kDatumSixParameter},
    {"4PARAMETER", nvmap::kDatumFourParameter},
    {"GRIDFILE", nvmap::kDatumGridFile},
    {"MOLOBADEKAS", nvmap::kDatumMolodenskyBadekas},
    {"", 0},
};

namespace {

using nvmap::detail::Fail;
using nvmap::detail::FieldText;
using nvmap::detail::Guard;

constexpr double kDegree = 0.017453292519943295;

// Filled in halves as wide as the argument's copy reads them: a copy that
// straddles two narrower writes waits for them to reach memory. The time
// is not known (as cs2cs has it): an operation with rates of change takes
// its own epoch.
inline PJ_COORD load3(const double coord[3])
{
    using Half = double __attribute__((vector_size(16)));
    const Half first = {coord[0], coord[1]};
    const Half second = {coord[2], HUGE_VAL};
    PJ_COORD c;
    std::memcpy(&c.v[0], &first, sizeof first);
    std::memcpy(&c.v[2], &second, sizeof second);
    return c;
}

bool finite3(const PJ_COORD& c) { return std::isfinite(c.v[0]) && std::isfinite(c.v[1]) && std::isfinite(c.v[2]); }

std::string proj_reason(PJconsts* pj, PJ_CONTEXT* ctx)
{
    const int e = proj_errno(pj);
    proj_errno_reset(pj);
    const char* s = e ? proj_context_errno_string(ctx, e) : nullptr;
    return s ? s : "the point lies where the system is not defined";
}

bool is_ll84(const char* key) { return key && std::strcmp(key, "LL84") == 0; }

using nvmap::detail::End;
using nvmap::detail::Route;

// The routes of recent conversions, newest first, by what their two ends
// are: a route is the projection library's costly set-up, and the
// calculator and the lists go back and forth between a few systems. A
// route serves both directions, so one operation converts a pair either
// way round.
struct CachedRoute {
    std::string from;
    std::string to;
    std::unique_ptr<Route> route;
};
std::list<CachedRoute> g_routes;
constexpr std::size_t kMaxRoutes = 16;

// The systems of the last conversion, by the keys as they were spelled,
// with their route. A receiver converts every fix between the same two
// keys, and the cache's letter-case-blind walk costs a fair part of a
// short projection. Only the library's lock touches it; it holds while no
// located system was released since (the generation it was made under)
// and no route was dropped.
struct LastPair {
    char src[24];
    char dst[24];
    cs_Csprm_* s;
    cs_Csprm_* d;
    Route* route;
    bool back;
    unsigned long generation;
};
LastPair g_lastPair{};

void forget_routes()
{
    g_lastPair.generation = 0;
    g_routes.clear();
}

// The route between two ends, made when no route joins them yet; back
// tells that it runs from `to` to `from`. Null after Fail() when the
// projection library cannot set it up.
Route* route_between(const End& from, const End& to, bool& back)
{
    const std::string a = from.Identity();
    const std::string b = to.Identity();
    for (auto it = g_routes.begin(); it != g_routes.end(); ++it) {
        const bool forward = it->from == a && it->to == b;
        if (forward || (it->from == b && it->to == a)) {
            g_routes.splice(g_routes.begin(), g_routes, it);
            back = !forward;
            return g_routes.front().route.get();
        }
    }
    auto route = std::make_unique<Route>();
    std::string why;
    if (!route->Build(nvmap::detail::Context(), from, to, why)) {
        Fail("The conversion from " + from.name + " to " + to.name + " cannot be set up: " + why + ".");
        return nullptr;
    }
    if (g_routes.size() >= kMaxRoutes) {
        g_routes.pop_back();
        g_lastPair.generation = 0;
    }
    g_routes.push_front({a, b, std::move(route)});
    back = false;
    return g_routes.front().route.get();
}

// strncmp over 24 bytes, written out: the keys are a dozen characters, and
// the library call's set-up outweighs them.
bool same_spelling(const char* key, const char (&memo)[24])
{
    for (std::size_t i = 0; i < sizeof memo; ++i) {
        if (key[i] != memo[i])
            return false;
        if (key[i] == '\0')
            return true;
    }
    return true;
}

void remember(char (&memo)[24], const char* key)
{
    std::memset(memo, 0, sizeof memo);
    std::memcpy(memo, key, ::strnlen(key, sizeof memo));
}

// The system of key, null for LL84. False when the key is not a
// usable system (the reason given by the look-up).
bool locate(const char* key, cs_Csprm_*& system)
{
    // "LL84" is WGS84 geographic and built in (no dictionary replaces it):
    // it needs no look-up.
    system = is_ll84(key) ? nullptr : CSbcclu(key);
    return system || is_ll84(key);
}

// The two systems (LL84 null) and the route between them. False when
// a key is not a usable system or no route can be set up (the reason
// given).
bool resolve(const char* src, const char* dst, LastPair& pair)
{
    const unsigned long generation = nvmap::detail::SystemGeneration();
    if (g_lastPair.generation == generation && src && dst && same_spelling(src, g_lastPair.src) &&
        same_spelling(dst, g_lastPair.dst)) {
        pair = g_lastPair;
        return true;
    }
    cs_Csprm_* s = nullptr;
    cs_Csprm_* d = nullptr;
    if (!locate(src, s) || !locate(dst, d))
        return false;
    End from = nvmap::detail::EndOf(s);
    End to = nvmap::detail::EndOf(d);
    from.name = src;
    to.name = dst;
    bool back = false;
    Route* route = route_between(from, to, back);
    if (!route)
        return false;
    remember(g_lastPair.src, src);
    remember(g_lastPair.dst, dst);
    g_lastPair.s = s;
    g_lastPair.d = d;
    g_lastPair.route = route;
    g_lastPair.back = back;
    // Read again: setting up a system may have released another.
    g_lastPair.generation = nvmap::detail::SystemGeneration();
    pair = g_lastPair;
    return true;
}

[[gnu::noinline, gnu::cold]] void fail_point(const std::string& key, PJconsts* pj, PJ_CONTEXT* ctx, bool toSystem)
{
    Fail(std::string(toSystem ? "The point cannot be converted to " : "The point cannot be converted from ") + key +
         ": " + proj_reason(pj, ctx) + ".");
}

// A system's key for failure texts: its own spelling, or the one asked for.
std::string name_of(const cs_Csprm_* system, const char* key)
{
    return system ? FieldText(system->csdef.key_nm) : std::string(key ? key : "");
}

// Converts coord along the route (back: the other way round) from the
// system src to dst (null for LL84); a failure names the system whose
// step failed.
int run_route(const Route& route, bool back, const cs_Csprm_* s, const char* src, const cs_Csprm_* d,
              const char* dst, PJ_CONTEXT* ctx, double coord[3])
{
    PJ_COORD c = load3(coord);
    std::size_t failed = 0;
    if (!route.Run(c, back, failed)) [[unlikely]] {
        // A step of the route's far end is the target's when it runs
        // forwards, the source's when it runs back.
        const bool target = route.AtFarEnd(failed) != back;
        fail_point(target ? name_of(d, dst) : name_of(s, src), route.Step(failed), ctx, target);
        return -1;
    }
    coord[0] = c.v[0];
    coord[1] = c.v[1];
    coord[2] = c.v[2];
    return 0;
}

int convert(const char* src, const char* dst, double coord[3])
{
    Guard g(nvmap::detail::Mutex());
    if (!coord) {
        Fail("No coordinates were given.");
        return -1;
    }
    LastPair pair{};
    if (!resolve(src, dst, pair))
        return -1;
    return run_route(*pair.route, pair.back, pair.s, src, pair.d, dst, nvmap::detail::Context(), coord);
}

bool ll_inside(const cs_Csdef_& def, double lng, double lat) { return nvmap::InsideUsefulRange(def, lng, lat); }

PJ* g_geocentric = nullptr;
std::string g_geocentricKey;

void release_geocentric()
{
    if (g_geocentric)
        proj_destroy(g_geocentric);
    g_geocentric = nullptr;
    g_geocentricKey.clear();
}

struct CheckText {
    int code;
    const char* text;
};

constexpr CheckText kCheckTexts[] = {
    {cs_CSQ_AZM, "The azimuth is out of range."},
    {cs_CSQ_LAT, "The origin latitude is out of range."},
    {cs_CSQ_LNG, "The origin longitude or central meridian is out of range."},
    {cs_CSQ_STDLAT, "A standard parallel is out of range."},
    {cs_CSQ_STDSOU, "The standard parallels are equal and opposite."},
    {cs_CSQ_SCLRED, "The scale reduction factor is out of range."},
    {cs_CSQ_INVPRJ, "The projection is not known."},
    {cs_CSQ_UNIT, "The unit is not known."},
    {cs_CSQ_NAME, "The key name is not acceptable."},
    {cs_CSQ_DTKEY, "The datum is not in the dictionaries."},
    {cs_CSQ_ELKEY, "The ellipsoid is not in the dictionaries."},
    {cs_CSQ_MAXLNG, "The longitudes of the useful range are wrong."},
    {cs_CSQ_MAXLAT, "The latitudes of the useful range are wrong."},
    {cs_CSQ_XYRNG, "The X and Y of the useful range are wrong."},
    {cs_CSQ_ZONE, "The UTM zone must be 1 to 60."},
    {cs_CSQ_HEMIS, "The hemisphere must be 1 (north) or -1 (south)."},
};

bool key_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._-$:;#@+", c) != nullptr; }

}  // namespace

int CS_cnvrt(const char* src, const char* dst, double coord[3]) { return convert(src, dst, coord); }
int CS_cnvrt3D(const char* src, const char* dst, double coord[3]) { return convert(src, dst, coord); }

nvmap::LocatedSystem::~LocatedSystem()
{
    Release();
    if (m_context)
        proj_context_destroy(m_context);
}

nvmap::LocatedSystem::LocatedSystem(LocatedSystem&& other) noexcept
    : m_context(std::exchange(other.m_context, nullptr)),
      m_route(std::exchange(other.m_route, nullptr)),
      m_identity(std::move(other.m_identity)),
      m_name(std::move(other.m_name)),
      m_generation(std::exchange(other.m_generation, 0UL))
{
}

nvmap::LocatedSystem& nvmap::LocatedSystem::operator=(LocatedSystem&& other) noexcept
{
    if (this != &other) {
        Release();
        if (m_context)
            proj_context_destroy(m_context);
        m_context = std::exchange(other.m_context, nullptr);
        m_route = std::exchange(other.m_route, nullptr);
        m_identity = std::move(other.m_identity);
        m_name = std::move(other.m_name);
        m_generation = std::exchange(other.m_generation, 0UL);
    }
    return *this;
}

void nvmap::LocatedSystem::Release()
{
    delete m_route;
    m_route = nullptr;
    m_identity.clear();
    m_name.clear();
    m_generation = 0;
}

bool nvmap::LocateSystem(const char* key, LocatedSystem& located)
{
    Guard g(nvmap::detail::Mutex());
    cs_Csprm_* system = nullptr;
    if (!key || !locate(key, system)) {
        located.Release();
        return false;
    }
    const End wgs84 = nvmap::detail::EndOf(nullptr);
    End end = nvmap::detail::EndOf(system);
    end.name = key;
    const std::string identity = end.Identity();
    // Located again after the library released some system: the route is
    // made again only when the system converts otherwise.
    if (identity != located.m_identity || !located.m_route) {
        located.Release();
        if (!located.m_context)
            located.m_context = nvmap::detail::NewContext();
        auto route = std::make_unique<Route>();
        std::string why = "no projection context";
        if (!located.m_context || !route->Build(located.m_context, wgs84, end, why)) {
            Fail("The system " + std::string(key) + " cannot be set up for its conversions: " + why + ".");
            return false;
        }
        located.m_route = route.release();
        located.m_identity = identity;
    }
    located.m_name = name_of(system, key);
    located.m_generation = nvmap::detail::SystemGeneration().load();
    return true;
}

// Had once: the conversion of every fix reads it.
static const std::atomic<unsigned long>& g_systemGeneration = nvmap::detail::SystemGeneration();

int nvmap::ConvertLocated(const LocatedSystem& located, bool toSystem, double coord[3])
{
    // No lock of the library: the route and its context are the located
    // system's own, and its owner converts one point at a time.
    if (located.m_generation == 0 || located.m_generation != g_systemGeneration.load(std::memory_order_acquire))
        return 1;
    if (!coord) [[unlikely]] {
        Guard g(nvmap::detail::Mutex());
        Fail("No coordinates were given.");
        return -1;
    }
    PJ_COORD c = load3(coord);
    std::size_t failed = 0;
    if (!located.m_route->Run(c, !toSystem, failed)) [[unlikely]] {
        // Told under the library's lock, out of the way of every fix.
        Guard g(nvmap::detail::Mutex());
        fail_point(located.m_name, located.m_route->Step(failed), located.m_context, toSystem);
        return -1;
    }
    coord[0] = c.v[0];
    coord[1] = c.v[1];
    coord[2] = c.v[2];
    return 0;
}

int CS_llchk(const cs_Csprm_* csprm, int count, const double ll[][3])
{
    if (!csprm || count < 0 || (count > 0 && !ll))
        return -1;
    for (int i = 0; i < count; ++i)
        if (!ll_inside(csprm->csdef, ll[i][0], ll[i][1]))
            return cs_CNVRT_RNG;
    return 0;
}

int CS_xychk(const cs_Csprm_* csprm, int count, const double xy[][3])
{
    Guard g(nvmap::detail::Mutex());
    if (!csprm || !csprm->setup || count < 0 || (count > 0 && !xy))
        return -1;
    const cs_Setup_& s = *csprm->setup;
    const bool xyRange = s.xyMin[0] != 0.0 || s.xyMin[1] != 0.0 || s.xyMax[0] != 0.0 || s.xyMax[1] != 0.0;
    for (int i = 0; i < count; ++i) {
        if (xyRange && (xy[i][0] < s.xyMin[0] || xy[i][0] > s.xyMax[0] || xy[i][1] < s.xyMin[1] || xy[i][1] > s.xyMax[1]))
            return cs_CNVRT_RNG;
        PJ_COORD c = proj_coord(xy[i][0], xy[i][1], xy[i][2], 0.0);
        if (s.toSystem && !s.geographic) {
            c = proj_trans(s.toSystem, PJ_INV, c);
            if (!finite3(c))
                return cs_CNVRT_RNG;  // not even on the projection's sheet
        }
        if (!ll_inside(csprm->csdef, c.v[0], c.v[1]))
            return cs_CNVRT_RNG;
    }
    return 0;
}

namespace {

bool factors(const char* key, const double ll[2], PJ_FACTORS& out, bool& geographic)
{
    Guard g(nvmap::detail::Mutex());
    if (!ll)
        return false;
    cs_Csprm_* prm = CSbcclu(key);
    if (!prm)
        return false;
    geographic = prm->setup->geographic;
    if (geographic)
        return true;
    PJ* pj = prm->setup->projection;
    out = proj_factors(pj, proj_coord(ll[0] * kDegree, ll[1] * kDegree, 0.0, 0.0));
    if (proj_errno(pj)) {
        proj_errno_reset(pj);
        Fail("The grid factors of " + FieldText(prm->csdef.key_nm) + " cannot be had there.");
        return false;
    }
    return std::isfinite(out.meridian_convergence) && std::isfinite(out.meridional_scale);
}

}  // namespace

double CS_cnvrg(const char* key, const double ll[2])
{
    PJ_FACTORS f{};
    bool geographic = false;
    if (!factors(key, ll, f, geographic))
        return -360.0;
    if (geographic)
        return 0.0;
    // Grid north seen from true north, clockwise positive: east of a
    // transverse Mercator's meridian in the north it is positive.
    return f.meridian_convergence / kDegree;
}

double CS_scale(const char* key, const double ll[2])
{
    PJ_FACTORS f{};
    bool geographic = false;
    if (!factors(key, ll, f, geographic))
        return -360.0;
    return geographic ? 1.0 : f.parallel_scale;
}

int CS_gridFactors(const char* key, const double xy[2], double* convergence, double* scale)
{
    Guard g(nvmap::detail::Mutex());
    if (!xy)
        return -1;
    cs_Csprm_* prm = CSbcclu(key);
    if (!prm)
        return -1;
    const cs_Setup_& setup = *prm->setup;
    if (setup.geographic) {
        if (convergence)
            *convergence = 0.0;
        if (scale)
            *scale = 1.0;
        return 0;
    }
    // The grid back to the datum's degrees by the system's own projection
    // steps: no datum shift enters.
    PJ* grid = proj_create(nvmap::detail::Context(), setup.projectionText.c_str());
    PJ_COORD ll{};
    if (grid) {
        ll = proj_trans(grid, PJ_INV, proj_coord(xy[0], xy[1], 0.0, 0.0));
        proj_destroy(grid);
    }
    PJ_FACTORS f{};
    if (grid && std::isfinite(ll.lp.lam) && std::isfinite(ll.lp.phi)) {
        PJ* pj = setup.projection;
        f = proj_factors(pj, proj_coord(ll.lp.lam * kDegree, ll.lp.phi * kDegree, 0.0, 0.0));
        if (proj_errno(pj)) {
            proj_errno_reset(pj);
            f.meridian_convergence = HUGE_VAL;
        }
    } else {
        f.meridian_convergence = HUGE_VAL;
    }
    if (!std::isfinite(f.meridian_convergence) || !std::isfinite(f.parallel_scale)) {
        Fail("The grid factors of " + FieldText(prm->csdef.key_nm) + " cannot be had there.");
        return -1;
    }
    if (convergence)
        *convergence = f.meridian_convergence / kDegree;
    if (scale)
        *scale = f.parallel_scale;
    return 0;
}

int CS_geoctrSetUp(const char* ellipsoidKey)
{
    Guard g(nvmap::detail::Mutex());
    if (!ellipsoidKey) {
        Fail("No ellipsoid was given.");
        return -1;
    }
    if (g_geocentric && nvmap::detail::SameKey(g_geocentricKey.c_str(), ellipsoidKey))
        return 0;
    cs_Eldef_* e = CS_eldef(ellipsoidKey);
    if (!e)
        return -1;
    const std::string text = "+proj=cart +a=" + nvmap::detail::Num(e->e_rad) + " +b=" + nvmap::detail::Num(e->p_rad);
    const bool usable = e->e_rad > 0.0 && e->p_rad > 0.0 && e->p_rad <= e->e_rad;
    CS_free(e);
    if (!usable) {
        Fail(std::string("The ellipsoid ") + ellipsoidKey + " has no usable radii.");
        return -1;
    }
    release_geocentric();
    g_geocentric = proj_create(nvmap::detail::Context(), text.c_str());
    if (!g_geocentric) {
        Fail(std::string("The geocentric conversion on ") + ellipsoidKey + " cannot be set up.");
        return -1;
    }
    g_geocentricKey = ellipsoidKey;
    return 0;
}

int CS_geoctrGetLlh(double llh[3], const double xyz[3])
{
    Guard g(nvmap::detail::Mutex());
    if (!g_geocentric || !llh || !xyz) {
        Fail("No geocentric conversion is set up.");
        return -1;
    }
    PJ_COORD c = proj_trans(g_geocentric, PJ_INV, proj_coord(xyz[0], xyz[1], xyz[2], 0.0));
    if (!finite3(c)) {
        proj_errno_reset(g_geocentric);
        Fail("The geocentric position cannot be converted.");
        return -1;
    }
    llh[0] = c.lpz.lam / kDegree;
    llh[1] = c.lpz.phi / kDegree;
    llh[2] = c.lpz.z;
    return 0;
}

int CS_geoctrGetXyz(double xyz[3], const double llh[3])
{
    Guard g(nvmap::detail::Mutex());
    if (!g_geocentric || !llh || !xyz) {
        Fail("No geocentric conversion is set up.");
        return -1;
    }
    if (!(std::fabs(llh[1]) <= 90.0) || !std::isfinite(llh[0]) || !std::isfinite(llh[2])) {
        Fail("The geodetic position is not on the earth.");
        return -1;
    }
    PJ_COORD c = proj_trans(g_geocentric, PJ_FWD, proj_coord(llh[0] * kDegree, llh[1] * kDegree, llh[2], 0.0));
    if (!finite3(c)) {
        proj_errno_reset(g_geocentric);
        Fail("The geodetic position cannot be converted.");
        return -1;
    }
    xyz[0] = c.xyz.x;
    xyz[1] = c.xyz.y;
    xyz[2] = c.xyz.z;
    return 0;
}

int CS_csIsValid(const char* key)
{
    Guard g(nvmap::detail::Mutex());
    return key && *key && CSbcclu(key) ? 1 : 0;
}

int CS_csGrpEnum(int index, char* name, int nameSize, char* description, int descriptionSize)
{
    if (index < 0 || !name || nameSize <= 0 || !description || descriptionSize <= 0)
        return -1;
    Guard g(nvmap::detail::Mutex());
    const auto& groups = nvmap::BuiltinGroups();
    auto put = [&](const char* n, const char* d) {
        nvmap::SetField(name, static_cast<std::size_t>(nameSize), n);
        nvmap::SetField(description, static_cast<std::size_t>(descriptionSize), d);
        return 1;
    };
    if (static_cast<std::size_t>(index) < groups.size())
        return put(groups[static_cast<std::size_t>(index)].name, groups[static_cast<std::size_t>(index)].description);
    // Then the catalogue's groups that no built-in group takes in.
    if (!nvmap::catalogue::Load())
        return 0;
    std::size_t skip = static_cast<std::size_t>(index) - groups.size();
    for (const nvmap::catalogue::Group& c : nvmap::catalogue::Groups()) {
        bool builtin = false;
        for (const nvmap::BuiltinGroup& b : groups)
            builtin = builtin || nvmap::detail::SameKey(b.name, c.name.c_str());
        if (builtin || c.members.empty())
            continue;
        if (skip-- == 0)
            return put(c.name.c_str(), c.description.c_str());
    }
    return 0;
}

int CS_nampp(char* key)
{
    if (!key) {
        Fail("No key name was given.");
        return -1;
    }
    // Leading and trailing blanks are not part of a key.
    std::string k(key, ::strnlen(key, 24));
    const auto first = k.find_first_not_of(' ');
    const auto last = k.find_last_not_of(' ');
    k = first == std::string::npos ? std::string() : k.substr(first, last - first + 1);
    if (k.empty() || k.size() > 23) {
        Fail("A key name has 1 to 23 characters.");
        return -1;
    }
    for (char c : k)
        if (!key_char(c)) {
            Fail("The key name " + k + " holds a character other than letters, digits and . _ - $ : ; # @ +.");
            return -1;
        }
    std::memcpy(key, k.c_str(), k.size() + 1);
    return 0;
}

void CS_erpt(int code)
{
    for (const CheckText& t : kCheckTexts)
        if (t.code == code) {
            Fail(t.text);
            return;
        }
    Fail("The definition has a problem (" + std::to_string(code) + ").");
}

int CS_cschk(const cs_Csdef_* def, int flags, int errors[], int size)
{
    if (!def)
        return -1;
    int count = 0;
    auto report = [&](int code) {
        if (errors && count < size)
            errors[count] = code;
        ++count;
    };
    char key[24];
    std::memcpy(key, def->key_nm, sizeof key);
    key[23] = '\0';
    if (CS_nampp(key) != 0)
        report(cs_CSQ_NAME);
    const cs_Prjtab_* prj = nvmap::detail::FindProjection(def->prj_knm);
    if (!prj) {
        report(cs_CSQ_INVPRJ);
        return count;
    }
    const std::string projection = FieldText(prj->key_nm);
    const std::string unit = FieldText(def->unit);
    const bool geographic = nvmap::detail::IsGeographicProjection(*prj);
    if (geographic ? !(unit.empty() || nvmap::detail::SameKey(unit.c_str(), "DEGREE"))
                   : !(unit.empty() || CS_unitlu(cs_UTYP_LEN, unit.c_str()) > 0.0))
        report(cs_CSQ_UNIT);
    if (flags & cs_CSCHK_DATUM) {
        cs_Dtdef_* d = CS_dtdef(def->dat_knm);
        if (!d)
            report(cs_CSQ_DTKEY);
        CS_free(d);
    }
    if (flags & cs_CSCHK_ELLIPS) {
        cs_Eldef_* e = CS_eldef(def->elp_knm);
        if (!e)
            report(cs_CSQ_ELKEY);
        CS_free(e);
    }
    if (!geographic) {
        auto bad_lat = [](double v) { return !(std::fabs(v) <= 90.0); };
        auto bad_lng = [](double v) { return !(std::fabs(v) <= 180.0); };
        if (bad_lat(def->org_lat))
            report(cs_CSQ_LAT);
        if (bad_lng(def->org_lng))
            report(cs_CSQ_LNG);
        const bool meridianInParameter = projection == "TM" || projection == "SOTM" || projection == "MRCAT" ||
                                         projection == "MRCATK" || projection == "MILLER" || projection == "CSINI" ||
                                         projection == "OBLQM";
        if (meridianInParameter && bad_lng(def->prj_prm[0]))
            report(cs_CSQ_LNG);
        const bool scaled = projection == "TM" || projection == "SOTM" || projection == "PSTRO" ||
                            projection == "OSTRO" || projection == "LM1SP" || projection == "KROVAK" ||
                            projection == "MRCATK" || projection == "OBLQM" || projection == "SWISS";
        if (scaled && !(def->scl_red > 0.0 && def->scl_red <= 2.0))
            report(cs_CSQ_SCLRED);
        if (projection == "AE" || projection == "LM") {
            if (bad_lat(def->prj_prm[0]) || bad_lat(def->prj_prm[1]))
                report(cs_CSQ_STDLAT);
            else if (def->prj_prm[0] == -def->prj_prm[1])
                report(cs_CSQ_STDSOU);
        }
        if ((projection == "AZMED" || projection == "AZMEA") && !(std::fabs(def->prj_prm[0]) <= 360.0))
            report(cs_CSQ_AZM);
        if (projection == "OBLQM" && !(std::fabs(def->prj_prm[2]) <= 360.0))
            report(cs_CSQ_AZM);
        if (projection == "UTM") {
            const double zone = def->prj_prm[0];
            if (!(zone >= 1.0 && zone <= 60.0 && zone == std::floor(zone)))
                report(cs_CSQ_ZONE);
            if (def->prj_prm[1] != 1.0 && def->prj_prm[1] != -1.0)
                report(cs_CSQ_HEMIS);
        }
    }
    if (def->ll_min[0] > def->ll_max[0] || std::fabs(def->ll_min[0]) > 360.0 || std::fabs(def->ll_max[0]) > 360.0)
        report(cs_CSQ_MAXLNG);
    if (def->ll_min[1] > def->ll_max[1] || std::fabs(def->ll_min[1]) > 90.0 || std::fabs(def->ll_max[1]) > 90.0)
        report(cs_CSQ_MAXLAT);
    if (def->xy_min[0] > def->xy_max[0] || def->xy_min[1] > def->xy_max[1])
        report(cs_CSQ_XYRNG);
    return count;
}

void nvmap::ClearSystemCache()
{
    Guard g(nvmap::detail::Mutex());
    while (csCscachP) {
        cs_Cscache_* entry = csCscachP;
        csCscachP = entry->next;
        if (csCscachP)
            csCscachP->prev = nullptr;
        CS_free(entry->cs_ptr);
        CS_free(entry);
    }
}

void CS_recvr()
{
    Guard g(nvmap::detail::Mutex());
    nvmap::ClearSystemCache();
    // Made in the library's context, which is released next.
    forget_routes();
    release_geocentric();
    nvmap::catalogue::ReleaseContext();
    nvmap::detail::ReleaseContextWhenUnused();
}

namespace nvmap::detail {
void ReleaseGeocentric() { release_geocentric(); }
}
