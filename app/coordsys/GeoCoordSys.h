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

    // --- Parameter lists of the definition editor ---
    // Parameter ids: 20 to 54 projection, 106 to 117 datum, 204 to 206
    // ellipsoid; value kinds: 0 angle, 1 length, 2 number, 3 longitude, 4
    // latitude (0, 3, 4 in radians), 5 whole number, 6 flattening, 7 arc
    // seconds.

    // The projections and datum techniques a user definition may use, with
    // their names; 1.
    static int GetProjectionChoices(std::vector<int>& codes, std::vector<CString>& names);
    static int GetDatumTechniqueChoices(std::vector<int>& codes, std::vector<CString>& names);
    // The parameters of a projection code, datum technique or the ellipsoid,
    // appended in display order; values only when system (may be null) can
    // be set up. The datum list gives 0 for a technique that has no list.
    static int BuildProjectionParameterList(CGeoCoordSys* system, int code, std::vector<int>& ids,
                                            std::vector<CString>& labels, std::vector<double>& values,
                                            std::vector<int>& kinds);
    static int BuildDatumParameterList(CGeoCoordSys* system, int technique, std::vector<int>& ids,
                                       std::vector<CString>& labels, std::vector<double>& values,
                                       std::vector<int>& kinds);
    static int BuildEllipsoidParameterList(CGeoCoordSys* system, std::vector<int>& ids, std::vector<CString>& labels,
                                           std::vector<double>& values, std::vector<int>& kinds);
    // Edited values into the held user definition (angles in radians come
    // in, the records keep degrees): 1, or 0 without the record, for a
    // projection user definitions may not use, or values for a datum
    // technique that takes none.
    int SetProjectionParameters(int code, const std::vector<int>& ids, const std::vector<double>& values);
    int SetDatumParameters(int technique, const std::vector<int>& ids, const std::vector<double>& values);
    int SetEllipsoidParameters(const std::vector<int>& ids, const std::vector<double>& values);
    // The held user definition's problems, one message and field id each:
    // 1 when there is none, else 0 (also when a record is missing).
    int CheckDefinition(std::vector<int>& ids, std::vector<CString>& messages);
    // The label text of a parameter id.
    static CString GetParameterLabel(int id);

    // Readers of the set-up system of the key: 0, -1 or empty when it
    // cannot be set up.
    int GetDescriptions(CString& description, CString& datum, CString& ellipsoid);
    // The three descriptions joined by CR LF.
    CString GetDescriptionText();
    // What a list of systems tells of the one chosen, a line each: its
    // description, datum, unit, area of use and where its definition comes
    // from; empty when it cannot be set up.
    CString GetSummaryText();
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
