/*
 * Manages one coordinate system by its key, through the CS-MAP library's dictionaries. An object
 * works in two ways: readers look the key up as a set-up system in the library's cache, while
 * definition code holds three records of its own (system, datum, ellipsoid) that are created or
 * read from a file, then stored. Lookups first make sure that a dictionary folder has been chosen.
 * Storing or deleting a definition empties the cache, so that later readers see the change. The
 * checks and tables near the end turn codes and out-of-range values into field ids.
 */
#include "app/coordsys/GeoCoordSys.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/codepage.h"
#include "ui/CKVBaseApp.h"
#include "ui/CLoadStr.h"

namespace {

// NewUserDefinition writes this group and IsUserDefined compares against it, so both depend on the
// same text. Systems already stored under another group name would no longer count as user-defined
// and could not be deleted here.
constexpr const char* kUserGroup = "UDS";
constexpr UINT kUnitLine = 15555;
constexpr UINT kAreaLine = 15556;
constexpr int kErrorBufferSize = 260;

std::string to_ansi(const CString& text)
{
    return kv::wstring_to_ansi(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())));
}

// The length is bounded by the field width, so a field filled to its last byte without a
// terminator is still read correctly.
CString from_field(const char* field, std::size_t width)
{
    return CString(kv::ansi_to_wstring(std::string_view(field, ::strnlen(field, width))));
}

// Puts the library's current error text on a new line after any earlier ones. It has to run right
// after the failing call, before another library call can replace that text. A null errorText is
// accepted and the message is dropped.
void append_error(CString* errorText)
{
    if (!errorText)
        return;
    char buffer[kErrorBufferSize] = {};
    CS_errmsg(buffer, kErrorBufferSize);
    if (!errorText->IsEmpty())
        *errorText += L"\r\n";
    *errorText += from_field(buffer, sizeof buffer);
}

// An empty dictionary file: its magic value, low byte first.
void create_dictionary(const std::string& path, unsigned long magic)
{
    struct stat st {};
    // An existing file is left as it is, so its definitions cannot be overwritten by an empty
    // dictionary.
    if (::stat(path.c_str(), &st) == 0)
        return;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // Opening for writing does not create folders, so a missing folder ends here with nothing
    // made.
    if (!f)
        return;
    auto value = static_cast<std::uint32_t>(magic);
    // The value is brought to the file's byte order in place, so from here on it is meant for
    // writing, not for arithmetic.
    CS_bswap(&value, "l");
    std::fwrite(&value, 1, sizeof value, f);
    std::fclose(f);
}

}  // namespace

CGeoCoordSys::CGeoCoordSys() = default;
CGeoCoordSys::~CGeoCoordSys() = default;

// A held definition takes precedence over the name set. After ReadDefinition, SetDefinition or
// NewUserDefinition, a call to SetName is remembered but does not change what this returns, nor
// which system the lookups use.
CString CGeoCoordSys::GetName() const
{
    if (m_cs)
        return from_field(m_cs->key_nm, sizeof m_cs->key_nm);
    return m_name;
}

int CGeoCoordSys::SetName(const CString& name)
{
    m_name = name;
    return 1;
}

// Adds the slash only where the program path lacks one, so "/app" and "/app/" both give
// "/app/mapping/".
CString CGeoCoordSys::DefaultFolder()
{
    CString folder = KVGetApp()->GetProgramPath();
    if (folder.Right(1) != L"/")
        folder += L"/";
    return folder + L"mapping/";
}

// Points the library at the folder and returns the one this object had before, which is empty on
// the first call. The library keeps one current folder for the whole process, so the choice also
// affects other objects.
CString CGeoCoordSys::SetDictionaryFolder(const CString& folder)
{
    const CString previous = m_dictionaryFolder;
    m_dictionaryFolder = folder.IsEmpty() ? DefaultFolder() : folder;
    const std::string utf8 = m_dictionaryFolder.ToUtf8();
    std::string base = utf8;
    if (!base.empty() && base.back() != '/')
        base += '/';
    const std::string paths[] = {base + "Coordsys", base + "Datums", base + "Elipsoid"};
    if (CS_altdr(utf8.c_str()) < 0) {
        // A folder without dictionaries gets empty ones; a missing folder is
        // left alone, as is any dictionary already there.
        create_dictionary(paths[0], cs_CSDEF_MAGIC);
        create_dictionary(paths[1], cs_DTDEF_MAGIC);
        create_dictionary(paths[2], cs_ELDEF_MAGIC);
        // The first attempt failed, so the folder has to be offered again now that the files may
        // exist. This result is not reported; a caller learns of a failure through later lookups.
        CS_altdr(utf8.c_str());
    }
    // Dictionaries copied from a read-only medium must still take changes.
    for (const std::string& p : paths) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
            ::chmod(p.c_str(), st.st_mode | S_IWUSR);
    }
    return previous;
}

// Chooses the default folder on first use and does nothing once a folder is recorded. Methods that
// reach the dictionaries call it first, directly or through GetSystemParameters.
void CGeoCoordSys::EnsureFolder()
{
    if (m_dictionaryFolder.IsEmpty())
        SetDictionaryFolder(CString());
}

// Sets the system up in full as a trial and releases the result. Unlike GetSystemParameters, it
// gets a block of its own here, which is why it must free it.
int CGeoCoordSys::IsValid()
{
    EnsureFolder();
    const CString name = GetName();
    if (name.IsEmpty())
        return 0;
    cs_Csprm_* prm = CS_csloc(to_ansi(name).c_str());
    if (!prm)
        return 0;
    CS_free(prm);
    return 1;
}

// Returns a shared cached block that callers must not free. The readers below copy what they need
// from it before returning.
const cs_Csprm_* CGeoCoordSys::GetSystemParameters(const CString& key)
{
    EnsureFolder();
    return CSbcclu(to_ansi(key).c_str());
}

// The comparison stops at the terminator, so the group must be exactly "UDS"; "UDS2" does not
// match.
int CGeoCoordSys::IsUserDefined()
{
    const cs_Csprm_* prm = GetSystemParameters(GetName());
    if (!prm)
        return 1;
    return ::strncmp(prm->csdef.group, kUserGroup, sizeof prm->csdef.group) == 0 ? 1 : 0;
}

// Needs all three records held. Each update is tried even when an earlier one failed, so errorText
// can gather up to three messages. A return of 0 therefore does not mean that nothing was stored:
// the ellipsoid may be filed while the system was refused.
int CGeoCoordSys::SaveToDictionaries(CString* errorText)
{
    if (!m_cs || !m_dt || !m_el)
        return 0;
    EnsureFolder();
    if (errorText)
        errorText->Empty();
    bool failed = false;
    // A system names its datum and a datum its ellipsoid: filed in that order.
    if (CS_elupd(m_el.get(), 0) == -1) {
        failed = true;
        append_error(errorText);
    }
    if (CS_dtupd(m_dt.get(), 0) == -1) {
        failed = true;
        append_error(errorText);
    }
    if (CS_csupd(m_cs.get(), 0) == -1) {
        failed = true;
        append_error(errorText);
    }
    if (failed)
        return 0;
    // Set-up systems in the cache were built from the old records and would keep being returned
    // without this.
    ClearDefinitionCache();
    return 1;
}

// A key that cannot be set up passes the first test, so a definition left incomplete, such as a
// system without its datum, can still be removed.
int CGeoCoordSys::DeleteFromDictionaries(CString* errorText)
{
    if (!IsUserDefined())
        return 0;
    if (errorText)
        errorText->Empty();
    // One key serves for all three lookups because a user definition files its system, datum and
    // ellipsoid under the same name. A record that is not found is skipped and does not count as a
    // failure.
    const std::string key = to_ansi(GetName());
    cs_Csdef_* cs = CS_csdef(key.c_str());
    cs_Dtdef_* dt = CS_dtdef(key.c_str());
    cs_Eldef_* el = CS_eldef(key.c_str());
    bool failed = false;
    if (cs && CS_csdel(cs) == -1) {
        failed = true;
        append_error(errorText);
    }
    if (dt && CS_dtdel(dt) == -1) {
        failed = true;
        append_error(errorText);
    }
    if (el && CS_eldel(el) == -1) {
        failed = true;
        append_error(errorText);
    }
    CS_free(cs);
    CS_free(dt);
    CS_free(el);
    if (failed)
        return 0;
    ClearDefinitionCache();
    return 1;
}

// Takes the records from the dictionaries, not from those held in the object, so a new definition
// must be saved before it can be written. The datum and ellipsoid are looked up under the system's
// own key; a system that borrows a datum with another key gives 0 unless records of its key exist
// too.
int CGeoCoordSys::WriteDefinition(std::FILE* file)
{
    EnsureFolder();
    const std::string key = to_ansi(GetName());
    cs_Csdef_* cs = CS_csdef(key.c_str());
    cs_Dtdef_* dt = CS_dtdef(key.c_str());
    cs_Eldef_* el = CS_eldef(key.c_str());
    int result = 0;
    // Only the copies in memory are changed; the dictionaries keep their own protection values.
    // Writing stops at the first record that fails, which can leave the earlier ones in the file.
    if (cs && dt && el) {
        // The file carries the system's protection in all three records.
        dt->protect = cs->protect;
        el->protect = cs->protect;
        const bool ok = nvmap::WriteCsdef(file, *cs) && nvmap::WriteDtdef(file, *dt) && nvmap::WriteEldef(file, *el);
        result = ok ? 1 : 0;
    }
    CS_free(cs);
    CS_free(dt);
    CS_free(el);
    return result;
}

// Reads into fresh records and hands them over only when all three are complete, so a failed read
// leaves the held definition unchanged. The file position has moved on by then. Records must come
// in the order WriteDefinition uses, and the old layout differs in the datum record.
int CGeoCoordSys::ReadDefinition(std::FILE* file, int oldLayout)
{
    if (oldLayout != 0 && oldLayout != 1)
        return 0;
    auto cs = std::make_unique<cs_Csdef_>();
    auto dt = std::make_unique<cs_Dtdef_>();
    auto el = std::make_unique<cs_Eldef_>();
    if (!nvmap::ReadCsdef(file, *cs) || !nvmap::ReadDtdef(file, *dt, oldLayout == 1) || !nvmap::ReadEldef(file, *el))
        return 0;
    // Every text of the file ends inside its field, whatever the file holds:
    // the library and the lists read them as terminated strings.
    const auto end = [](char* field, std::size_t width) { field[width - 1] = '\0'; };
    end(cs->key_nm, sizeof cs->key_nm);
    end(cs->dat_knm, sizeof cs->dat_knm);
    end(cs->elp_knm, sizeof cs->elp_knm);
    end(cs->prj_knm, sizeof cs->prj_knm);
    end(cs->group, sizeof cs->group);
    end(cs->carried120, sizeof cs->carried120);
    end(cs->carried144, sizeof cs->carried144);
    end(cs->unit, sizeof cs->unit);
    end(cs->reserved208, sizeof cs->reserved208);
    end(cs->desc_nm, sizeof cs->desc_nm);
    end(cs->source, sizeof cs->source);
    end(dt->key_nm, sizeof dt->key_nm);
    end(dt->ell_knm, sizeof dt->ell_knm);
    end(dt->carried48, sizeof dt->carried48);
    end(dt->carried72, sizeof dt->carried72);
    end(dt->carried96, sizeof dt->carried96);
    end(dt->reserved144, sizeof dt->reserved144);
    end(dt->name, sizeof dt->name);
    end(dt->source, sizeof dt->source);
    end(el->key_nm, sizeof el->key_nm);
    end(el->carried24, sizeof el->carried24);
    end(el->name, sizeof el->name);
    end(el->source, sizeof el->source);
    m_cs = std::move(cs);
    m_dt = std::move(dt);
    m_el = std::move(el);
    return 1;
}

void CGeoCoordSys::SetDefinition(const cs_Csdef_& cs, const cs_Dtdef_& dt, const cs_Eldef_& el)
{
    m_cs = std::make_unique<cs_Csdef_>(cs);
    m_dt = std::make_unique<cs_Dtdef_>(dt);
    m_el = std::make_unique<cs_Eldef_>(el);
}

int CGeoCoordSys::ClearDefinitionCache()
{
    // Each cached block goes with CS_free, under the lock that receiver
    // threads convert under too.
    nvmap::ClearSystemCache();
    return 1;
}

// ---- New user definitions, tables and checks --------------------------------

namespace {

constexpr UINT IDS_KEY_TOO_LONG = 15449;
constexpr UINT IDS_KEY_NEEDED = 15450;
constexpr UINT IDS_DESCRIPTION_TOO_LONG = 15451;
constexpr UINT IDS_KEY_NOT_ACCEPTABLE = 15452;
constexpr int kFieldKey = 11;
constexpr int kFieldDescription = 13;

void set_text(char* field, std::size_t width, const CString& text) { nvmap::SetField(field, width, to_ansi(text).c_str()); }

}  // namespace

// Replaces the held records before it checks the input. After a refusal the object thus holds the
// defaults with empty keys, and GetName returns an empty string. Call it again with corrected
// input before saving.
int CGeoCoordSys::NewUserDefinition(const CString& key, const CString& description, CString* error, int* field)
{
    m_cs = std::make_unique<cs_Csdef_>();
    m_dt = std::make_unique<cs_Dtdef_>();
    m_el = std::make_unique<cs_Eldef_>();
    cs_Csdef_& cs = *m_cs;
    nvmap::SetField(cs.group, kUserGroup);
    set_text(cs.desc_nm, sizeof cs.desc_nm, description);
    nvmap::SetField(cs.source, "User-Defined");
    nvmap::SetField(cs.unit, "METER");
    cs.scl_red = 1.0;
    cs.carried456 = 1.0;
    // The longitude range spans 718 degrees, so GetSummaryText treats it as the whole world and
    // shows no area line.
    cs.ll_min[0] = -359.0;
    cs.ll_min[1] = -90.0;
    cs.ll_max[0] = 359.0;
    cs.ll_max[1] = 90.0;
    cs.quad = 1;
    nvmap::SetField(m_dt->source, "User-Defined");
    nvmap::SetField(m_el->source, "User-Defined");

    // The first problem found is the one reported: key length, empty key, description length, then
    // the colon. A key of 23 characters passes the length test and one of 24 is refused, so the
    // cut never shortens an accepted key.
    UINT refusal = 0;
    int refusedField = 0;
    const CString cut = key.Left(23);
    if (key.GetLength() >= 24) {
        refusal = IDS_KEY_TOO_LONG;
        refusedField = kFieldKey;
    } else if (key.IsEmpty()) {
        refusal = IDS_KEY_NEEDED;
        refusedField = kFieldKey;
    } else if (description.GetLength() >= 64) {
        refusal = IDS_DESCRIPTION_TOO_LONG;
        refusedField = kFieldDescription;
    } else if (cut.Find(L':') < 0) {
        // A colon keeps user keys apart from every predefined key.
        refusal = IDS_KEY_NOT_ACCEPTABLE;
        refusedField = kFieldKey;
    }
    if (refusal) {
        if (error)
            *error = CLoadStr(refusal);
        if (field)
            *field = refusedField;
        return 0;
    }
    // The system names its datum and the datum its ellipsoid by this same key. The save, delete
    // and write methods rely on it to find the three records together.
    set_text(cs.key_nm, sizeof cs.key_nm, cut);
    set_text(cs.dat_knm, sizeof cs.dat_knm, cut);
    set_text(cs.elp_knm, sizeof cs.elp_knm, cut);
    set_text(m_dt->key_nm, sizeof m_dt->key_nm, cut);
    set_text(m_dt->ell_knm, sizeof m_dt->ell_knm, cut);
    set_text(m_el->key_nm, sizeof m_el->key_nm, cut);
    return 1;
}

// The table ends at the entry without a setup function, so the loop needs no count.
int CGeoCoordSys::GetProjectionDescription(int code, CString& text)
{
    for (const cs_Prjtab_* p = cs_Prjtab; p->setup; ++p)
        if (p->code == code) {
            text = from_field(p->descr, sizeof p->descr);
            return 1;
        }
    return 0;
}

int CGeoCoordSys::GetProjectionKey(int code, CString& text)
{
    for (const cs_Prjtab_* p = cs_Prjtab; p->setup; ++p)
        if (p->code == code) {
            text = from_field(p->key_nm, sizeof p->key_nm);
            return 1;
        }
    return 0;
}

// The table ends at code 0, so technique 0 is not found by the loop and keeps the preset "NONE",
// as does an unknown code.
int CGeoCoordSys::GetDatumTechniqueName(int technique, CString& text)
{
    text = L"NONE";
    for (const cs_DtTypeT_* t = cs_DtTypeT; t->code != 0; ++t)
        if (t->code == technique) {
            text = from_field(t->key_nm, sizeof t->key_nm);
            break;
        }
    return 1;
}

int CGeoCoordSys::IsSupportedProjection(int code)
{
    static constexpr int kCodes[] = {3, 4, 6, 7, 11, 13, 17, 20, 22, 23, 24, 33, 34, 36, 37, 44, 47, 49, 1285};
    for (int c : kCodes)
        if (c == code)
            return 1;
    return 0;
}

int CGeoCoordSys::IsSupportedDatumTechnique(int technique)
{
    static constexpr int kTechniques[] = {0, 1, 3, 9, 11, 12, 13, 29};
    for (int t : kTechniques)
        if (t == technique)
            return 1;
    return 0;
}

// The technique decides which parameters are tested; values it does not use are ignored even when
// out of range. Technique 13, for example, tests the three shifts and the scale but no rotations.
// Ids are appended without clearing the list, so the return value counts just those added by this
// call.
int CGeoCoordSys::CheckDatumParameters(int technique, std::vector<int>& ids) const
{
    if (!m_dt)
        return 0;
    const cs_Dtdef_& d = *m_dt;
    bool shifts = false, rotations = false, scale = false, extra = false;
    switch (technique) {
    case 1:
    case 11:
        shifts = true;
        break;
    case 13:
        shifts = scale = true;
        break;
    case 12:
        shifts = rotations = true;
        break;
    case 3:
    case 9:
        shifts = rotations = scale = true;
        break;
    case 29:
        shifts = rotations = scale = extra = true;
        break;
    default:
        return 0;
    }
    int count = 0;
    auto test = [&](double value, double bound, int id) {
        // The bound itself is allowed: a shift of 50000 passes and 50000.5 is reported, with
        // either sign.
        if (std::fabs(value) > bound && count < 10) {
            ids.push_back(id);
            ++count;
        }
    };
    if (shifts) {
        test(d.delta_X, 50000.0, 106);
        test(d.delta_Y, 50000.0, 107);
        test(d.delta_Z, 50000.0, 108);
    }
    if (rotations) {
        test(d.rot_X, 50000.0, 109);
        test(d.rot_Y, 50000.0, 110);
        test(d.rot_Z, 50000.0, 111);
    }
    if (scale)
        test(d.bwscale, 2000.0, 112);
    if (extra) {
        test(d.extra[0], 1.0e10, 115);
        test(d.extra[1], 1.0e10, 116);
        test(d.extra[2], 1.0e10, 117);
    }
    return count;
}

// Tests the equatorial radius, the polar radius and then the flattening, and reports the first
// problem. The field is left untouched when there is none.
int CGeoCoordSys::CheckEllipsoid(int* field) const
{
    if (!m_el)
        return 0;
    const double a = std::fabs(m_el->e_rad);
    const double b = std::fabs(m_el->p_rad);
    int id = 0;
    // Written as a negated range so that a value that is not a number is refused too. It also
    // keeps a zero radius from reaching the division below.
    if (!(a >= 1.0 && a <= 1.0e8))
        id = 204;
    else if (!(b >= 0.75 && b <= 1.0e8))
        id = 205;
    else if (1.0 - m_el->p_rad / m_el->e_rad < 0.0)
        id = 207;
    if (id && field)
        *field = id;
    return id ? 1 : 0;
}

// Several codes can share a field: 203, 215 and 244 all lead to 21. A code from 201 to 255 without
// a case of its own, such as 210, gets 53 and still returns 1.
int CGeoCoordSys::GetCheckField(int code, int* field)
{
    int id = 0;
    if (field)
        *field = 0;
    if (code < 201 || code > 255)
        return 0;
    switch (code) {
    case 201:
    case 202:
        id = 25;
        break;
    case 203:
    case 215:
    case 244:
        id = 21;
        break;
    case 205:
    case 216:
    case 249:
        id = 20;
        break;
    case 213:
    case 217:
    case 218:
    case 219:
    case 220:
    case 221:
    case 228:
    case 229:
    case 231:
    case 232:
    case 243:
        id = 23;
        break;
    case 227:
        id = 22;
        break;
    case 235:
        id = 11;
        break;
    case 236:
        id = 101;
        break;
    case 237:
        id = 201;
        break;
    case 238:
        id = 32;
        break;
    case 239:
        id = 31;
        break;
    case 241:
    case 242:
        id = 35;
        break;
    case 246:
        id = 39;
        break;
    case 247:
        id = 54;
        break;
    case 252:
        id = 113;
        break;
    case 254:
        id = 207;
        break;
    default:
        id = 53;
        break;
    }
    if (field)
        *field = id;
    return 1;
}

// ---- Readers of the set-up system ------------------------------------------

int CGeoCoordSys::GetDescriptions(CString& description, CString& datum, CString& ellipsoid)
{
    const cs_Csprm_* prm = GetSystemParameters(GetName());
    if (!prm)
        return 0;
    description = from_field(prm->csdef.desc_nm, sizeof prm->csdef.desc_nm);
    datum = from_field(prm->dtdef.name, sizeof prm->dtdef.name);
    ellipsoid = from_field(prm->eldef.name, sizeof prm->eldef.name);
    return 1;
}

// Gives three lines even when one text is empty, so a line's position tells what it is.
// GetSummaryText instead leaves out empty datum and source lines.
CString CGeoCoordSys::GetDescriptionText()
{
    CString description, datum, ellipsoid;
    if (!GetDescriptions(description, datum, ellipsoid))
        return CString();
    return description + L"\r\n" + datum + L"\r\n" + ellipsoid;
}

namespace {

// "34.05N", "118.25W": a latitude or longitude of an area's edge.
CString EdgeText(double degrees, bool latitude)
{
    CString text;
    const wchar_t hemisphere = latitude ? (degrees < 0.0 ? L'S' : L'N') : (degrees < 0.0 ? L'W' : L'E');
    text.Format(L"%.2f%c", std::fabs(degrees), hemisphere);
    return text;
}

}  // namespace

CString CGeoCoordSys::GetSummaryText()
{
    const cs_Csprm_* prm = GetSystemParameters(GetName());
    if (!prm)
        return CString();
    const cs_Csdef_& c = prm->csdef;
    CString text = from_field(c.desc_nm, sizeof c.desc_nm);
    const CString datum = from_field(prm->dtdef.name, sizeof prm->dtdef.name);
    if (!datum.IsEmpty())
        text += L"\r\n" + datum;
    const std::string unit(c.unit, ::strnlen(c.unit, sizeof c.unit));
    const char* unitName = nvmap::UnitDescription(unit.c_str());
    CString line;
    // Falls back to the unit's own key when no description is known for it.
    const CString unitText = CString::FromUtf8(*unitName ? unitName : unit.c_str());
    line.Format(CLoadStr(kUnitLine), static_cast<const wchar_t*>(unitText));
    text += L"\r\n" + line;
    // An area across the 180 degree meridian may have an east edge above 180. An edge of 190
    // becomes -170 and is shown as "170.00W".
    double east = c.ll_max[0];
    if (east > 180.0)
        east -= 360.0;
    // Uses the stored edges, not the wrapped one, since wrapping would spoil the width: -170 to
    // 190 is 360 degrees wide. The area line is left out for the whole world and when both
    // longitudes are zero.
    const bool world = c.ll_min[1] <= -90.0 && c.ll_max[1] >= 90.0 && c.ll_max[0] - c.ll_min[0] >= 360.0;
    if (!world && (c.ll_min[0] != 0.0 || c.ll_max[0] != 0.0)) {
        // The casts are needed because a variable argument list cannot convert a string object by
        // itself. The temporary texts last until the call is finished.
        line.Format(CLoadStr(kAreaLine), static_cast<const wchar_t*>(EdgeText(c.ll_min[1], true)),
                    static_cast<const wchar_t*>(EdgeText(c.ll_max[1], true)),
                    static_cast<const wchar_t*>(EdgeText(c.ll_min[0], false)),
                    static_cast<const wchar_t*>(EdgeText(east, false)));
        text += L"\r\n" + line;
    }
    const CString source = from_field(c.source, sizeof c.source);
    if (!source.IsEmpty())
        text += L"\r\n" + source;
    return text;
}

CString CGeoCoordSys::GetDescription()
{
    CString description, datum, ellipsoid;
    return GetDescriptions(description, datum, ellipsoid) ? description : CString();
}

// The result is -1 when the system cannot be set up, which keeps failure apart from the codes of
// the table.
int CGeoCoordSys::GetProjectionCode()
{
    const cs_Csprm_* prm = GetSystemParameters(GetName());
    return prm ? prm->prj_code : -1;
}

int CGeoCoordSys::GetDatumTechnique()
{
    const cs_Csprm_* prm = GetSystemParameters(GetName());
    return prm ? prm->dtdef.to84_via : -1;
}

// The projection key must match in full: a longer key that merely starts with "SOTM" gives 0, as
// does a system that cannot be set up.
int CGeoCoordSys::IsSotmProjection()
{
    const cs_Csprm_* prm = GetSystemParameters(GetName());
    return prm && std::strncmp(prm->csdef.prj_knm, "SOTM", sizeof prm->csdef.prj_knm) == 0 ? 1 : 0;
}
