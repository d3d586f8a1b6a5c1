// One coordinate system of the dictionaries, named by its key; it may also
// hold the three definition records of a user-defined system while that is
// read from a user coordinate-system file or stored into the dictionaries.
#pragma once

#include <cstdio>
#include <memory>

#include "core/CString.h"
#include "nvmap/nvmap.h"

class CGeoCoordSys {
public:
    CGeoCoordSys();
    virtual ~CGeoCoordSys();
    CGeoCoordSys(const CGeoCoordSys&) = delete;
    CGeoCoordSys& operator=(const CGeoCoordSys&) = delete;

    // The key of the held definition when there is one, else the key set.
    CString GetName() const;
    int SetName(const CString& name);

    // folder: the dictionaries' folder, empty for the program folder's
    // "mapping" folder; missing dictionary files are created there. The
    // folder set before.
    CString SetDictionaryFolder(const CString& folder);
    CString GetDictionaryFolder() const { return m_dictionaryFolder; }
    // 1 when the dictionaries can set up the whole system (datum and
    // ellipsoid included); an empty key is not found.
    int IsValid();
    // The dictionaries' set-up system of key, owned by the dictionaries and
    // valid until their cache is emptied; null when it cannot be set up.
    const cs_Csprm_* GetSystemParameters(const CString& key);
    // 1 for a system of the group "UDS", and for a key that cannot be set up.
    int IsUserDefined();

    // Stores the held records (ellipsoid, datum, system); errorText, when
    // given, gets the dictionaries' complaints. 1 when all three were stored.
    int SaveToDictionaries(CString* errorText);
    // Removes a user-defined system's records; predefined ones are never
    // removed. 1 when every record found was removed.
    int DeleteFromDictionaries(CString* errorText);

    // Writes the named system's three records from the dictionaries in the
    // user file layout: 1, or 0 when one of them is not there.
    int WriteDefinition(std::FILE* file);
    // Reads three records into this object; oldLayout 0 current, 1 old.
    // 0 at the end of the file or for another flag.
    int ReadDefinition(std::FILE* file, int oldLayout);
    int HasDefinition() const { return m_cs ? 1 : 0; }
    const cs_Csdef_* GetCsdef() const { return m_cs.get(); }
    const cs_Dtdef_* GetDtdef() const { return m_dt.get(); }
    const cs_Eldef_* GetEldef() const { return m_el.get(); }
    // Takes the three records of a user-defined system (copies).
    void SetDefinition(const cs_Csdef_& cs, const cs_Dtdef_& dt, const cs_Eldef_& el);

    // Empties the dictionaries' cache of set-up systems; 1.
    static int ClearDefinitionCache();
    // The default dictionary folder: the program folder's "mapping/".
    static CString DefaultFolder();

private:
    void EnsureFolder();

    CString m_dictionaryFolder;
    CString m_name;
    std::unique_ptr<cs_Csdef_> m_cs;
    std::unique_ptr<cs_Dtdef_> m_dt;
    std::unique_ptr<cs_Eldef_> m_el;
};
