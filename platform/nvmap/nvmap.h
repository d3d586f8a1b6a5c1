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

// A system ready for use: its three definitions and its projection code.
struct cs_Csprm_ {
    cs_Csdef_ csdef;
    cs_Dtdef_ dtdef;
    cs_Eldef_ eldef;
    short prj_code;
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

namespace nvmap {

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
