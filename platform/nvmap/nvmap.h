// The coordinate-system dictionaries: locate a system by its key, keep
// user-defined systems (with their own datum and ellipsoid) in the three
// dictionary files of one folder, and carry definition records to and from
// files in the fixed little-endian record layout.
//
// Keys are 8-bit texts of at most 23 characters, compared without regard to
// letter case. The folder is a UTF-8 path. A small set of systems is built
// in and cannot be replaced or deleted. Everything here is process-wide
// state meant for one thread (the user-interface thread); callers that
// convert from other threads guard their own use.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct PJconsts;
struct pj_ctx;

// A coordinate system's definition. Field order and widths are those of the
// record layout; fields marked carried are kept as they come.
struct cs_Csdef_ {
    char key_nm[24];
    char dat_knm[24];  // datum key
    char elp_knm[24];  // ellipsoid key
    char prj_knm[24];  // projection key, "LL" for geographic
    char group[24];    // "UDS" marks a user-defined system
    char carried120[24];
    char carried144[48];
    char unit[16];  // linear unit name
    char reserved208[8];
    double prj_prm[24];  // projection parameters, angles in degrees
    double org_lng;      // origin longitude, degrees
    double org_lat;      // origin latitude, degrees
    double x_off;        // false easting, unit
    double y_off;        // false northing, unit
    double scl_red;      // scale reduction factor
    double carried448;
    double carried456;
    double carried464;
    double carried472[2];
    double carried488;
    double carried496;
    double carried504;
    double carried512;
    double ll_min[2];  // useful range minimum longitude, latitude, degrees
    double ll_max[2];  // useful range maximum longitude, latitude, degrees
    double xy_min[2];  // useful range minimum X, Y, unit
    double xy_max[2];  // useful range maximum X, Y, unit
    char desc_nm[64];
    char source[64];
    short quad;
    short carried714;
    short carried716;
    short protect;
    short carried720;
    short carried722;
    short carried724;
    short carried726;
};

// A datum's definition.
struct cs_Dtdef_ {
    char key_nm[24];
    char ell_knm[24];  // ellipsoid key
    char carried48[24];
    char carried72[24];
    char carried96[48];
    char reserved144[8];
    double delta_X, delta_Y, delta_Z;  // shifts, metres
    double rot_X, rot_Y, rot_Z;        // rotations, arc seconds
    double bwscale;                    // scale, parts per million
    char name[64];
    char source[64];
    short protect;
    short to84_via;    // conversion technique code, 0 none
    double extra[3];   // extra values of technique 29
};

// An ellipsoid's definition.
struct cs_Eldef_ {
    char key_nm[24];
    char carried24[6];
    char reserved30[2];
    double e_rad;  // equatorial radius, metres
    double p_rad;  // polar radius, metres
    double flat;   // flattening
    double carried56;
    char name[64];
    char source[64];
    short protect;
    short carried194[7];
};

struct cs_Setup_;

// A system ready for use: its three definitions, its projection code and
// the conversion set up for it (owned by the library, released by CS_free
// of this block).
struct cs_Csprm_ {
    cs_Csdef_ csdef;
    cs_Dtdef_ dtdef;
    cs_Eldef_ eldef;
    short prj_code;
    cs_Setup_* setup;
};

// One entry of the cache of systems set up through CSbcclu, newest first.
struct cs_Cscache_ {
    cs_Cscache_* next;
    cs_Cscache_* prev;
    cs_Csprm_* cs_ptr;
    char key_nm[24];
};
extern cs_Cscache_* csCscachP;

// One entry of a group listing.
struct cs_Csgrplst_ {
    char key_nm[24];
    char group[24];
    char descr[64];
};

// Points the library at the dictionaries of folder (UTF-8 path): 0 when its
// three files "Coordsys", "Datums" and "Elipsoid" are there and carry their
// magic values, -1 otherwise (the folder is then not used).
int CS_altdr(const char* folder);
// The dictionary magic values, low byte first in the files.
constexpr unsigned long cs_CSDEF_MAGIC = 0x800D0012UL;
constexpr unsigned long cs_DTDEF_MAGIC = 0x800D0011UL;
constexpr unsigned long cs_ELDEF_MAGIC = 0x800D0010UL;
// Puts values into dictionary (little-endian) byte order in place; format:
// one letter per value, 's' 16-bit, 'l' 32-bit, 'd' double. 0.
int CS_bswap(void* data, const char* format);

// The whole system of key (its datum and ellipsoid found too), a copy the
// caller releases with CS_free; null when it cannot be set up.
cs_Csprm_* CS_csloc(const char* key);
// As CS_csloc, kept in the cache: the caller does not release it, and it is
// valid until the cache is emptied.
cs_Csprm_* CSbcclu(const char* key);

// Add or replace a definition in the dictionaries under its key; crypt must
// be 0. -1 on failure (see CS_errmsg), 0 added, 1 replaced. A system needs
// its datum, a datum its ellipsoid, already filed; built-in keys are refused.
int CS_csupd(const cs_Csdef_* def, int crypt);
int CS_dtupd(const cs_Dtdef_* def, int crypt);
int CS_elupd(const cs_Eldef_* def, int crypt);
// Copies of the definitions of key, released with CS_free; null when unknown.
cs_Csdef_* CS_csdef(const char* key);
cs_Dtdef_* CS_dtdef(const char* key);
cs_Eldef_* CS_eldef(const char* key);
// Delete the filed definition of the copy's key: 0 done, -1 on failure.
int CS_csdel(const cs_Csdef_* def);
int CS_dtdel(const cs_Dtdef_* def);
int CS_eldel(const cs_Eldef_* def);
// The text of the last failure, cut to size characters with its zero.
char* CS_errmsg(char* buffer, int size);
// The index-th (from 0) system of group (letter case ignored), filed systems
// first, then built-in ones: 1 filled, 0 past the end, -1 on failure.
int CS_csEnumByGroup(int index, const char* group, cs_Csgrplst_* entry);
// Releases what the library handed out; null allowed.
void CS_free(void* ptr);

// ---- Conversions ----------------------------------------------------------
// Triples are in the library's order: (longitude, latitude, height) in
// degrees and metres for geographic systems, (x, y) in the system's unit
// and z in metres for projected ones (heights are ellipsoidal).
//
// Between two systems of the registry (the catalogue's, and the built-in
// ones, each of which is a registry system) the projection library chooses
// the operation for each point among its candidates, as cs2cs does with the
// same EPSG codes: no shift at all within one datum, and one operation
// whichever way round. A system of the surveyor's own definition shifts by
// its datum's technique (Helmert or Molodensky variants, or a grid file
// installed with the projection data) to WGS84 and from there to the other
// system; two such systems of one datum definition are converted by their
// projections alone. The network is never asked: an operation whose grid
// is not installed is left out, and a datum of the surveyor's that names a
// missing grid fails with its name.

// Converts coord in place from system src to system dst: 0 done, -1 failed
// (coord untouched; CS_errmsg tells why). The height passes through the
// datum shifts: geocentric techniques change it, grids do not.
int CS_cnvrt(const char* src, const char* dst, double coord[3]);
// As CS_cnvrt; kept apart for callers that mean the height to count.
int CS_cnvrt3D(const char* src, const char* dst, double coord[3]);
// Useful-range checks of count triples of the set-up system: 0 when all lie
// inside, cs_CNVRT_RNG when one does not, -1 on failure.
constexpr int cs_CNVRT_RNG = 2;
int CS_xychk(const cs_Csprm_* csprm, int count, const double xy[][3]);
int CS_llchk(const cs_Csprm_* csprm, int count, const double ll[][3]);
namespace nvmap {
// CS_llchk's test of one position (longitude, latitude degrees) against the
// useful range of def, for callers that check every fix: a longitude also
// counts one turn either way; a range of zeros is no range.
inline bool InsideUsefulRange(const cs_Csdef_& def, double lng, double lat)
{
    auto within = [](double value, double low, double high) { return value >= low && value <= high; };
    if (def.ll_min[0] != 0.0 || def.ll_max[0] != 0.0) {
        const double low = def.ll_min[0];
        const double high = def.ll_max[0];
        if (!within(lng, low, high) && !within(lng + 360.0, low, high) && !within(lng - 360.0, low, high))
            return false;
    }
    return (def.ll_min[1] == 0.0 && def.ll_max[1] == 0.0) || within(lat, def.ll_min[1], def.ll_max[1]);
}
}  // namespace nvmap
// Grid convergence (degrees, grid north clockwise from true north) and grid
// scale factor of the system of key at ll (longitude, latitude in degrees of
// the system's own datum); -360.0 when they cannot be had.
double CS_cnvrg(const char* key, const double ll[2]);
double CS_scale(const char* key, const double ll[2]);
// Geocentric conversions on the ellipsoid of key: CS_geoctrSetUp first, then
// llh (longitude, latitude degrees, height metres) to and from xyz (metres).
// 0 done, -1 failed.
int CS_geoctrSetUp(const char* ellipsoidKey);
int CS_geoctrGetLlh(double llh[3], const double xyz[3]);
int CS_geoctrGetXyz(double xyz[3], const double llh[3]);

// Metres in one unit of the linear unit name (type cs_UTYP_LEN; "METER",
// "USSFOOT", "FOOT" ...): 0.0 for a unit the library does not know.
constexpr short cs_UTYP_LEN = 1;
double CS_unitlu(short type, const char* name);
namespace nvmap {
// The name of a unit as a person reads it ("US survey foot"); "" unknown.
const char* UnitDescription(const char* name);
}  // namespace nvmap

// 1 when the system of key can be set up in full, 0 otherwise.
int CS_csIsValid(const char* key);
// The index-th (from 0) group: 1 filled (name and description cut to their
// sizes), 0 past the end, -1 on failure.
int CS_csGrpEnum(int index, char* name, int nameSize, char* description, int descriptionSize);
// Checks a definition (flags: cs_CSCHK_*): the number of problems found;
// their codes (201 .. 255) go to errors, as many as size allows.
constexpr int cs_CSCHK_DATUM = 1;
constexpr int cs_CSCHK_ELLIPS = 2;
constexpr int cs_CSCHK_REPORT = 4;
int CS_cschk(const cs_Csdef_* def, int flags, int errors[], int size);
// Checks a key name: 0 acceptable, -1 not (CS_errmsg tells why).
int CS_nampp(char* key);
// Makes the text of a check code the library's last message.
void CS_erpt(int code);
// Releases every cached system, the geocentric set-up and the projection
// context; the next call sets them up again.
void CS_recvr();

// Check codes of CS_cschk.
constexpr int cs_CSQ_AZM = 201;      // azimuth out of range
constexpr int cs_CSQ_LAT = 203;      // origin latitude out of range
constexpr int cs_CSQ_LNG = 205;      // origin longitude out of range
constexpr int cs_CSQ_STDLAT = 213;   // standard parallel out of range
constexpr int cs_CSQ_STDSOU = 217;   // standard parallels equal or opposite
constexpr int cs_CSQ_SCLRED = 227;   // scale reduction factor out of range
constexpr int cs_CSQ_INVPRJ = 230;   // unknown projection
constexpr int cs_CSQ_UNIT = 233;     // unknown unit
constexpr int cs_CSQ_NAME = 235;     // key name not acceptable
constexpr int cs_CSQ_DTKEY = 236;    // datum not found
constexpr int cs_CSQ_ELKEY = 237;    // ellipsoid not found
constexpr int cs_CSQ_MAXLNG = 238;   // useful range longitude wrong
constexpr int cs_CSQ_MAXLAT = 239;   // useful range latitude wrong
constexpr int cs_CSQ_XYRNG = 241;    // useful range X, Y wrong
constexpr int cs_CSQ_ZONE = 246;     // UTM zone out of range
constexpr int cs_CSQ_HEMIS = 247;    // hemisphere neither 1 nor -1

// ---- Geoid models ---------------------------------------------------------
// Opens the geoid model file at path (UTF-8): NGS ".bin" grids and NRCan
// ".byn" grids are read by their published layouts; the projection
// library's vertical grids (".gtx", GeoTIFF ".tif") by that library. A
// handle, 0 when the file is missing or not a model this library reads.
unsigned long CSnewGeoidHeight(const char* path);
void CSdeleteGeoidHeight(unsigned long handle);
// Separation N (metres, geoid above the ellipsoid) at ll (longitude,
// latitude degrees; a third value is ignored), interpolated bilinearly:
// 0 done, -1 outside the model or at a cell without a value.
int CScalcGeoidHeight(unsigned long handle, double* separation, const double ll[3]);

namespace nvmap {
// The folders the projection library takes its grids from (its data
// installed with it among them).
std::vector<std::string> GridFolders();
// True for a file CSnewGeoidHeight can open by its kind: ".bin" and ".byn"
// by name, ".gtx" and ".tif" when the projection library reads them as a
// vertical grid.
bool IsGeoidModel(const char* path);
}  // namespace nvmap

// ---- Tables ---------------------------------------------------------------
struct cs_PrjBuild_;
// One projection the library knows; the table ends at the entry whose
// setup is null.
struct cs_Prjtab_ {
    char key_nm[24];
    const cs_PrjBuild_* setup;
    short code;
    char descr[64];
};
extern const cs_Prjtab_ cs_Prjtab[];
// One datum conversion technique; the table ends at code 0.
struct cs_DtTypeT_ {
    char key_nm[16];
    int code;
};
extern const cs_DtTypeT_ cs_DtTypeT[];

namespace nvmap {

// Datum techniques of cs_Dtdef_::to84_via. Rotations are in arc seconds of
// the coordinate-frame convention except for Bursa-Wolf, which uses the
// position-vector convention; scale in parts per million.
constexpr short kDatumNone = 0;
constexpr short kDatumMolodensky = 1;
constexpr short kDatumBursaWolf = 3;
constexpr short kDatumSevenParameter = 9;
constexpr short kDatumThreeParameter = 11;
constexpr short kDatumSixParameter = 12;
constexpr short kDatumFourParameter = 13;
constexpr short kDatumGridFile = 26;  // a grid of the projection data, built-in datums only
constexpr short kDatumMolodenskyBadekas = 29;

// Releases every cached system (csCscachP emptied) under the library's lock.
void ClearSystemCache();

// Every system the groups hold, in one walk: the groups in the order of
// CS_csGrpEnum, each group's systems in the order of CS_csEnumByGroup.
std::vector<cs_Csgrplst_> ListSystems();
// True for a key of the catalogue of the projection database that no
// built-in system takes: the catalogue lists only what it can set up, so
// lists offer its systems without setting each one up.
bool IsCatalogueSystem(const char* key);
// The EPSG code of the catalogue's system key names (also one a built-in
// system stands for); 0 when the catalogue holds none.
int CatalogueCode(const char* key);

namespace detail {
class Route;
}

// A system located once for many conversions between it and WGS84
// geographic coordinates: a receiver converts every fix to the project's
// system, and neither the key's look-up nor the library's lock should weigh
// on a short projection. It holds its own conversion, made in a projection
// context of its own, so its conversions take no lock of the
// library; its owner makes one call on it at a time (under its own lock).
// It converts as CS_cnvrt between "LL84" and the system does.
class LocatedSystem {
public:
    LocatedSystem() = default;
    ~LocatedSystem();
    LocatedSystem(LocatedSystem&& other) noexcept;
    LocatedSystem& operator=(LocatedSystem&& other) noexcept;
    LocatedSystem(const LocatedSystem&) = delete;
    LocatedSystem& operator=(const LocatedSystem&) = delete;

private:
    friend bool LocateSystem(const char* key, LocatedSystem& located);
    friend int ConvertLocated(const LocatedSystem& located, bool toSystem, double coord[3]);
    void Release();
    pj_ctx* m_context = nullptr;
    detail::Route* m_route = nullptr;  // from WGS84 geographic to the system, made in m_context
    std::string m_identity;            // what the route converts to, to tell when it must be made again
    std::string m_name;                // the system's key, for failure texts
    unsigned long m_generation = 0;  // 0: nothing located
};
// Locates key as CS_cnvrt does: false (located emptied), the reason for
// CS_errmsg, when it names no usable system.
bool LocateSystem(const char* key, LocatedSystem& located);
// As CS_cnvrt from "LL84" to the located system (toSystem) or back, with
// its results and failures: 0 done, -1 failed (coord untouched), 1 the
// library released a system since it was located, whose definition may
// have changed (nothing done: locate it again).
int ConvertLocated(const LocatedSystem& located, bool toSystem, double coord[3]);


constexpr std::size_t kCsdefFileSize = 728;
constexpr std::size_t kDtdefFileSize = 364;
constexpr std::size_t kDtdefOldFileSize = 352;
constexpr std::size_t kEldefFileSize = 208;

// Record layout in files, field by field, little-endian. Writers: true when
// the whole record was written. Readers: false when the file ends before the
// record does (what was read is then of no use). The old datum layout has
// six 16-bit words in place of the three extra values, which read as 0.0.
bool WriteCsdef(std::FILE* file, const cs_Csdef_& def);
bool WriteDtdef(std::FILE* file, const cs_Dtdef_& def);
bool WriteEldef(std::FILE* file, const cs_Eldef_& def);
bool ReadCsdef(std::FILE* file, cs_Csdef_& def);
bool ReadDtdef(std::FILE* file, cs_Dtdef_& def, bool oldLayout);
bool ReadEldef(std::FILE* file, cs_Eldef_& def);

// Copies text into a fixed-width field: at most width - 1 bytes and a zero;
// the rest of the field is zeroed.
void SetField(char* field, std::size_t width, const char* text);
template <std::size_t N>
void SetField(char (&field)[N], const char* text)
{
    SetField(field, N, text);
}

// The folder the library uses, empty while none was accepted.
const char* CurrentFolder();

}  // namespace nvmap
