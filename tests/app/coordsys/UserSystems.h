// User-defined systems for tests: the three records a user definition files
// under one key, and a dictionary folder of its own for each test.
#pragma once

#include <filesystem>
#include <string>

#include "../../nvtools/support/TempDir.h"
#include "app/coordsys/GeoCoordSys.h"
#include "nvmap/nvmap.h"

namespace kvtest {

struct UserRecords {
    cs_Csdef_ cs{};
    cs_Dtdef_ dt{};
    cs_Eldef_ el{};
};

inline UserRecords user_records(const char* key, double falseEasting = 1000.0)
{
    UserRecords r;
    nvmap::SetField(r.cs.key_nm, key);
    nvmap::SetField(r.cs.dat_knm, key);
    nvmap::SetField(r.cs.elp_knm, key);
    nvmap::SetField(r.cs.prj_knm, "TM");
    nvmap::SetField(r.cs.group, "UDS");
    nvmap::SetField(r.cs.unit, "METER");
    nvmap::SetField(r.cs.desc_nm, "Site grid");
    nvmap::SetField(r.cs.source, "User-Defined");
    r.cs.org_lng = -117.0;
    r.cs.scl_red = 1.0;
    r.cs.x_off = falseEasting;
    r.cs.quad = 1;
    nvmap::SetField(r.dt.key_nm, key);
    nvmap::SetField(r.dt.ell_knm, key);
    nvmap::SetField(r.dt.source, "User-Defined");
    r.dt.delta_X = 1.5;
    r.dt.to84_via = 1;
    r.dt.extra[0] = 6.4e6;
    nvmap::SetField(r.el.key_nm, key);
    nvmap::SetField(r.el.source, "User-Defined");
    r.el.e_rad = 6378137.0;
    r.el.p_rad = 6356752.314140347;
    return r;
}

// Files a user-defined system into the current dictionaries; 1 done.
inline int file_user_system(const CString& folder, const char* key, double falseEasting = 1000.0)
{
    const UserRecords r = user_records(key, falseEasting);
    CGeoCoordSys sys;
    sys.SetDictionaryFolder(folder);
    sys.SetDefinition(r.cs, r.dt, r.el);
    return sys.SaveToDictionaries(nullptr);
}

inline bool known(const CString& folder, const CString& key)
{
    CGeoCoordSys sys;
    sys.SetDictionaryFolder(folder);
    sys.SetName(key);
    return sys.IsValid() == 1;
}

// A dictionary folder that starts with no dictionary files.
struct DictionaryFolder {
    DictionaryFolder()
    {
        std::filesystem::create_directories(tmp.file("mapping"));
        folder = CString::FromUtf8(tmp.file("mapping"));
    }
    ~DictionaryFolder() { CGeoCoordSys::ClearDefinitionCache(); }
    std::string file(const std::string& name) const { return tmp.file("mapping/" + name); }
    TempDir tmp;
    CString folder;
};

}  // namespace kvtest
