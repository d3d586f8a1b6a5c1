// One coordinate system of the dictionaries, named by its key; it may also
// hold the three definition records of a user-defined system while that is
// read from a user coordinate-system file or stored into the dictionaries.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "core/CString.h"
#include "nvmap/nvmap.h"

class CGeoCoordSys {
public:
    CGeoCoordSys();
    virtual ~CGeoCoordSys();
    CGeoCoordSys(const CGeoCoordSys&) = delete;
    CGeoCoordSys& operator=(const CGeoCoordSys&) = delete;

    // A new, empty object of the same kind.
    virtual CGeoCoordSys* CreateInstance() const { return new CGeoCoordSys(); }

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

    // Replaces the held records by a new user definition of key: group
    // "UDS", unit "METER", source "User-Defined" and the other defaults,
    // key in all three records. 0 when the key (1 to 23 characters, with a
    // colon) or the description (below 64 characters) is refused: error
    // and field (ids 11 key, 13 description) say which; either may be null.
    int NewUserDefinition(const CString& key, const CString& description, CString* error, int* field);

    // The projection table's description or key of a projection code: 1, or
    // 0 with text untouched when the table lacks the code.
    static int GetProjectionDescription(int code, CString& text);
    static int GetProjectionKey(int code, CString& text);
    // The technique table's name of a datum technique, "NONE" when it lacks
    // it; 1.
    static int GetDatumTechniqueName(int technique, CString& text);
    // What user definitions may use.
    static int IsSupportedProjection(int code);
    static int IsSupportedDatumTechnique(int technique);
    // The held datum's parameters that the technique uses and that are out
    // of bounds, as field ids (at most 10) appended to ids; their number.
    int CheckDatumParameters(int technique, std::vector<int>& ids) const;
    // 1 with the field id of the held ellipsoid's first problem, or 0.
    int CheckEllipsoid(int* field) const;
    // The field id of a check code of the library's definition check: 1 for
    // codes 201 to 255, else 0 (field 0).
    static int GetCheckField(int code, int* field);

    // Readers of the set-up system of the key: 0, -1 or empty when it
    // cannot be set up.
    int GetDescriptions(CString& description, CString& datum, CString& ellipsoid);
    // The three descriptions joined by CR LF.
    CString GetDescriptionText();
    CString GetDescription();
    int GetProjectionCode();
    int GetDatumTechnique();
    int IsSotmProjection();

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
