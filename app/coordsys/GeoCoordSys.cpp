#include "app/coordsys/GeoCoordSys.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "core/codepage.h"
#include "ui/CKVBaseApp.h"

namespace {

constexpr const char* kUserGroup = "UDS";
constexpr int kErrorBufferSize = 260;

std::string to_ansi(const CString& text)
{
    return kv::wstring_to_ansi(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())));
}

CString from_field(const char* field, std::size_t width)
{
    return CString(kv::ansi_to_wstring(std::string_view(field, ::strnlen(field, width))));
}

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
    if (::stat(path.c_str(), &st) == 0)
        return;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    auto value = static_cast<std::uint32_t>(magic);
    CS_bswap(&value, "l");
    std::fwrite(&value, 1, sizeof value, f);
    std::fclose(f);
}

}  // namespace

CGeoCoordSys::CGeoCoordSys() = default;
CGeoCoordSys::~CGeoCoordSys() = default;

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

CString CGeoCoordSys::DefaultFolder()
{
    CString folder = KVGetApp()->GetProgramPath();
    if (folder.Right(1) != L"/")
        folder += L"/";
    return folder + L"mapping/";
}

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

void CGeoCoordSys::EnsureFolder()
{
    if (m_dictionaryFolder.IsEmpty())
        SetDictionaryFolder(CString());
}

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

const cs_Csprm_* CGeoCoordSys::GetSystemParameters(const CString& key)
{
    EnsureFolder();
    return CSbcclu(to_ansi(key).c_str());
}

int CGeoCoordSys::IsUserDefined()
{
    const cs_Csprm_* prm = GetSystemParameters(GetName());
    if (!prm)
        return 1;
    return ::strncmp(prm->csdef.group, kUserGroup, sizeof prm->csdef.group) == 0 ? 1 : 0;
}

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
    ClearDefinitionCache();
    return 1;
}

int CGeoCoordSys::DeleteFromDictionaries(CString* errorText)
{
    if (!IsUserDefined())
        return 0;
    if (errorText)
        errorText->Empty();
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

int CGeoCoordSys::WriteDefinition(std::FILE* file)
{
    EnsureFolder();
    const std::string key = to_ansi(GetName());
    cs_Csdef_* cs = CS_csdef(key.c_str());
    cs_Dtdef_* dt = CS_dtdef(key.c_str());
    cs_Eldef_* el = CS_eldef(key.c_str());
    int result = 0;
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

int CGeoCoordSys::ReadDefinition(std::FILE* file, int oldLayout)
{
    if (oldLayout != 0 && oldLayout != 1)
        return 0;
    auto cs = std::make_unique<cs_Csdef_>();
    auto dt = std::make_unique<cs_Dtdef_>();
    auto el = std::make_unique<cs_Eldef_>();
    if (!nvmap::ReadCsdef(file, *cs) || !nvmap::ReadDtdef(file, *dt, oldLayout == 1) || !nvmap::ReadEldef(file, *el))
        return 0;
    // Keys come from the file: each is ended inside its field.
    cs->key_nm[sizeof cs->key_nm - 1] = '\0';
    cs->dat_knm[sizeof cs->dat_knm - 1] = '\0';
    cs->elp_knm[sizeof cs->elp_knm - 1] = '\0';
    cs->group[sizeof cs->group - 1] = '\0';
    dt->key_nm[sizeof dt->key_nm - 1] = '\0';
    dt->ell_knm[sizeof dt->ell_knm - 1] = '\0';
    el->key_nm[sizeof el->key_nm - 1] = '\0';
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
    while (csCscachP) {
        cs_Cscache_* entry = csCscachP;
        csCscachP = entry->next;
        if (csCscachP)
            csCscachP->prev = nullptr;
        CS_free(entry->cs_ptr);
        CS_free(entry);
    }
    return 1;
}
