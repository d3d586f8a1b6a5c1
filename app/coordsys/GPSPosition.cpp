/*
 * Converts positions between WGS84 geodetic, geocentric and projected grid coordinates through the
 * CS_ library and nvmap, applying a geoid model between ellipsoidal height and elevation where one
 * is loaded. SetCoordSysAndGeoid, usually reached through InitCoordSys, must load the project's
 * system first; the grid conversions then work from the key, located system, unit factor and geoid
 * handle it stored. Locking conversions take ConvertMutex through Lock and pass on to an Unlocked
 * body. Conversions give 1 for done, 2 for done but outside the system's useful range, and 4 for
 * failed. The remaining methods list groups, systems and geoids for the selection dialogs.
 */
#include "app/coordsys/GPSPosition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>

#include "app/coordsys/GeoCoordSys.h"
#include "app/coordsys/GeoSelectDlg.h"
#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/mainframe/Prompt.h"
#include "core/codepage.h"
#include "core/sync.h"
#include "nvmap/grid_factors.h"
#include "nvmap/nvmap.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_GEOID_LIBRARY = 19029;     // no model: the library's height
constexpr UINT IDS_GEOID_ELLIPSOIDAL = 27030; // no model: ellipsoidal heights
constexpr UINT IDS_NO_SEPARATION = 27037;
constexpr UINT IDS_CONVERSION_FAILED = 27039;
constexpr UINT IDS_NO_SEPARATION_INVERSE = 27041;
constexpr UINT IDS_FOLDER_REFUSED = 27065;
constexpr UINT IDS_KEY_NOT_VALID = 35598;
constexpr UINT IDS_CHOOSE_AGAIN = 35599;
constexpr UINT IDS_GEOID_NOT_LOADABLE = 35600;
constexpr UINT IDS_GEOID_MISSING_AFTER = 35601;
constexpr UINT IDS_GEOID_MISSING = 35603;
constexpr UINT IDS_NOT_CHOSEN = 26557;
// A conversion gives up after this short wait, so a caller must expect 4 while the mutex is busy.
// Changing the project's system waits for kStateWait instead.
constexpr DWORD kLockWait = 200;    // milliseconds
constexpr DWORD kStateWait = 5000;  // milliseconds
// The geodetic system that grid conversions pass through. Its triples run longitude, latitude,
// height, the reverse of the latitude-first order in this class's parameter lists.
constexpr const char* kPivot = "LL84";

std::string ansi(const CString& text)
{
    return kv::wstring_to_ansi(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())));
}

// Library structures hold text in fixed-width arrays, so the length is bounded by the array's
// width and a completely filled field is not read past its end.
CString wide(const char* text, std::size_t width)
{
    return CString(kv::ansi_to_wstring(std::string_view(text, ::strnlen(text, width))));
}

// Fetches the text of the library's latest error. Call it directly after the failing call, before
// another library call can replace that error.
CString library_message()
{
    char buffer[800] = {};
    CS_errmsg(buffer, sizeof buffer);
    return wide(buffer, sizeof buffer);
}

// Compares three characters only, so each group whose name begins with UDS counts. Systems in such
// groups are left out of the useful range checks.
bool user_group(const cs_Csprm_& prm) { return std::strncmp(prm.csdef.group, "UDS", 3) == 0; }

// Metres in one grid unit of a system; 1 for one in degrees (or one the
// library cannot locate, whose conversions fail anyway). The service's
// callers hold grid values in metres whatever the system counts in.
double unit_metres(const cs_Csprm_* prm)
{
    if (!prm)
        return 1.0;
    const std::string unit(prm->csdef.unit, ::strnlen(prm->csdef.unit, sizeof prm->csdef.unit));
    // Only length units are looked up, so an angular unit yields no positive value and falls
    // through to 1. The result is therefore above 0 and callers can divide by it without a test.
    const double metres = CS_unitlu(cs_UTYP_LEN, unit.c_str());
    return metres > 0.0 ? metres : 1.0;
}

// The pointer from CSbcclu stays the library's and is not freed, unlike the results of CS_csloc
// and CS_csdef further down.
double unit_metres(const std::string& key) { return unit_metres(CSbcclu(key.c_str())); }

CKestrovaApp* App() { return dynamic_cast<CKestrovaApp*>(AfxGetApp()); }

bool matches(const CString& name, const wchar_t* prefix, const wchar_t* suffix)
{
    const int n = name.GetLength();
    const CString p(prefix);
    const CString s(suffix);
    // The length test keeps prefix and suffix from overlapping in a short name: with prefix "ab"
    // and suffix "bc", "abc" has 3 characters where 4 are needed, and is refused.
    return n >= p.GetLength() + s.GetLength() && name.Left(p.GetLength()).CompareNoCase(p) == 0 &&
           name.Right(s.GetLength()).CompareNoCase(s) == 0;
}

}  // namespace

namespace {

// The files of folder, by name, letter case ignored.
std::vector<CString> FilesOf(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<CString> files;
    // The error_code overloads keep a missing or unreadable folder from throwing; such a folder
    // simply gives an empty list.
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (!ec) {
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec)
                break;
            if (it->is_regular_file(ec))
                files.push_back(CString::FromUtf8(it->path().filename().string()));
        }
    }
    // Directory order is unspecified, so the names are sorted to give the pick list a stable
    // order.
    std::sort(files.begin(), files.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    return files;
}

std::string JoinPath(const std::string& folder, const CString& name)
{
    // Adds a separator only where one is needed; an empty folder gives the bare name, not a path
    // from the root.
    return folder.empty() || folder.back() == '/' ? folder + name.ToUtf8() : folder + "/" + name.ToUtf8();
}

// The registry code a typed word names ("EPSG" alone gives 0, a number or
// "EPSG:<number>" that number); -1 for a word that names none.
int RegistryCode(const CString& word)
{
    CString digits = word;
    // The comparison is case-sensitive, so the word must already be in upper case, as FindSystems
    // makes it.
    if (digits.Left(4) == L"EPSG") {
        digits = digits.Mid(4);
        if (digits.IsEmpty())
            return 0;
        // A separator must follow the prefix: "EPSG:2193" and "EPSG-2193" give 2193, while
        // "EPSG2193" gives -1.
        if (digits[0] != L':' && digits[0] != L'-')
            return -1;
        digits = digits.Mid(1);
    }
    // Nine digits at most keep the value within a 32-bit int, since 999999999 is below 2147483647.
    // This also refuses "EPSG:" with nothing after the colon.
    if (digits.IsEmpty() || digits.GetLength() > 9)
        return -1;
    for (int i = 0; i < digits.GetLength(); ++i)
        if (digits[i] < L'0' || digits[i] > L'9')
            return -1;
    return static_cast<int>(std::wcstol(digits.GetString(), nullptr, 10));
}

}  // namespace

// Lists the mapping folder's models before those of the projection library's grid folders, grouped
// by suffix and then sorted by name. A name already listed is skipped, so the mapping folder's
// file wins, in the same order of preference as GeoidModelPath.
std::vector<CString> GeoidModelFiles(const CString& folder)
{
    // Only what the library can open is offered: its own layouts by name,
    // the projection library's grids when they are vertical ones.
    static constexpr const wchar_t* kPatterns[] = {L".byn", L".bin", L".gtx", L".tif"};
    std::vector<CString> models;
    auto offer = [&](const std::string& dir) {
        const std::vector<CString> files = FilesOf(dir);
        for (const wchar_t* suffix : kPatterns)
            for (const CString& f : files) {
                if (!matches(f, L"", suffix) ||
                    std::find_if(models.begin(), models.end(),
                                 [&](const CString& m) { return m.CompareNoCase(f) == 0; }) != models.end())
                    continue;
                // Asked last, so that only files with a fitting suffix and a new name are
                // examined.
                if (!nvmap::IsGeoidModel(JoinPath(dir, f).c_str()))
                    continue;
                models.push_back(f);
            }
    };
    offer(folder.ToUtf8());
    // The projection data's geoid grids (EGM96 is installed with it).
    for (const std::string& dir : nvmap::GridFolders())
        offer(dir);
    return models;
}

// Finds the file behind a name from GeoidModelFiles: the mapping folder first, then the grid
// folders in order. When none has it, the path in the mapping folder is returned all the same, so
// the result is no proof that the file exists; SetCoordSysAndGeoid tests that itself.
CString GeoidModelPath(const CString& folder, const CString& name)
{
    std::error_code ec;
    const std::string inFolder = JoinPath(folder.ToUtf8(), name);
    if (std::filesystem::exists(inFolder, ec))
        return CString::FromUtf8(inFolder);
    for (const std::string& dir : nvmap::GridFolders()) {
        const std::string path = JoinPath(dir, name);
        if (std::filesystem::is_regular_file(path, ec))
            return CString::FromUtf8(path);
    }
    return CString::FromUtf8(inFolder);
}

// Holds "ConvertMutex" for one conversion; not taken within the wait, the
// conversion gives 4 without a text.
class CGPSPosition::Lock {
public:
    explicit Lock(HANDLE mutex, DWORD wait = kLockWait) : m_mutex(mutex)
    {
        // Without a mutex handle the wait counts as failed, so conversions return 4 and do not run
        // unprotected.
        const DWORD r = m_mutex ? ::WaitForSingleObject(m_mutex, wait) : WAIT_FAILED;
        // An abandoned mutex also belongs to the waiting thread: its former owner ended without
        // releasing it. It must be released here like one taken normally.
        m_owned = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0;
    }
    ~Lock()
    {
        // Releasing only what was taken matters because SetCoordSysAndGeoid carries on even when
        // its wait ran out.
        if (m_owned)
            ::ReleaseMutex(m_mutex);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    bool owned() const { return m_owned; }

private:
    HANDLE m_mutex;
    bool m_owned = false;
};

// FALSE leaves the new mutex unowned, so the first conversion on whatever thread can take it.
CGPSPosition::CGPSPosition() : m_convertMutex(::CreateMutex(nullptr, FALSE, L"ConvertMutex")) {}

CGPSPosition::~CGPSPosition()
{
    // The geoid handles are given back before CS_recvr releases the library's own resources.
    if (m_geoidHandle)
        CSdeleteGeoidHeight(m_geoidHandle);
    ReleaseCalculatorGeoids();
    if (m_convertMutex)
        ::CloseHandle(m_convertMutex);
    CS_recvr();
    ResetAveraging(CGPSTolerance());
}

CString CGPSPosition::MappingFolder() const
{
    if (!m_mappingFolder.IsEmpty()) {
        // A folder set by the user of the class is returned with a closing slash; with none set,
        // the default folder is used as it comes.
        CString f = m_mappingFolder;
        if (f.Right(1) != L"/")
            f += L"/";
        return f;
    }
    return CGeoCoordSys::DefaultFolder();
}

bool CGPSPosition::IsLibraryHeight(const CString& name) const
{
    // The choice is recognised by its displayed text from the string resources, ignoring case.
    // FillGeoidList adds the same string, so the stored geoid name and the resource text have to
    // agree.
    return name.CompareNoCase(CString(CLoadStr(IDS_GEOID_LIBRARY))) == 0;
}

bool CGPSPosition::IsEllipsoidal(const CString& name) const
{
    return name.CompareNoCase(CString(CLoadStr(IDS_GEOID_ELLIPSOIDAL))) == 0;
}

// True for the two choices that have no model file; for these no geoid handle is opened.
bool CGPSPosition::IsNoGeoid(const CString& name) const { return IsLibraryHeight(name) || IsEllipsoidal(name); }

void CGPSPosition::LibraryFailure()
{
    m_errorText.Format(CLoadStr(IDS_CONVERSION_FAILED), library_message().GetString());
}

// Stores the message for a failed conversion and returns 4, so a caller can return the call
// itself. A text of 0 asks for the library's own message.
int CGPSPosition::Failure(UINT text)
{
    if (text == 0)
        LibraryFailure();
    else
        m_errorText = CLoadStr(text);
    return 4;
}

// ---- Geocentric ----------------------------------------------------------

int CGPSPosition::CartesianToGeodeticUnlocked(double x, double y, double z, double* latitude, double* longitude,
                                              double* height)
{
    double llh[3];
    const double xyz[3] = {x, y, z};
    // The ellipsoid is set up before each use because the call that follows is not told which one
    // to work on. That shared library state is one reason the caller must hold the mutex.
    if (CS_geoctrSetUp("WGS84") != 0 || CS_geoctrGetLlh(llh, xyz) != 0)
        return 4;
    // The library's array has longitude first, so index 1 is the latitude. Null output pointers
    // are skipped, letting a caller ask for a part of the result.
    if (latitude)
        *latitude = llh[1];
    if (longitude)
        *longitude = llh[0];
    if (height)
        *height = llh[2];
    return 1;
}

int CGPSPosition::GeodeticToCartesianUnlocked(double latitude, double longitude, double height, double* x, double* y,
                                              double* z)
{
    double xyz[3];
    const double llh[3] = {longitude, latitude, height};
    if (CS_geoctrSetUp("WGS84") != 0 || CS_geoctrGetXyz(xyz, llh) != 0)
        return 4;
    if (x)
        *x = xyz[0];
    if (y)
        *y = xyz[1];
    if (z)
        *z = xyz[2];
    return 1;
}

int CGPSPosition::CartesianToGeodetic(double x, double y, double z, double* latitude, double* longitude,
                                      double* height)
{
    Lock lock(m_convertMutex);
    return lock.owned() ? CartesianToGeodeticUnlocked(x, y, z, latitude, longitude, height) : 4;
}

int CGPSPosition::GeodeticToCartesian(double latitude, double longitude, double height, double* x, double* y,
                                      double* z)
{
    Lock lock(m_convertMutex);
    return lock.owned() ? GeodeticToCartesianUnlocked(latitude, longitude, height, x, y, z) : 4;
}

// ---- Project grid ----------------------------------------------------------

// The unlocked bodies of the grid conversions and the project system's
// conversion are inline: each locking call is then one routine around the
// projection, which a receiver's every fix pays for.

inline int CGPSPosition::ConvertProjectSystem(bool toSystem, double triple[3])
{
    // Converts the triple in place with the system located earlier. A result of 1 means the
    // located system could not be used and has to be located afresh; other results are final, with
    // 0 for success. Callers hold the mutex, since m_located may be replaced on the way.
    const int r = nvmap::ConvertLocated(m_located, toSystem, triple);
    return r != 1 ? r : LocateAndConvert(toSystem, triple);
}

// Locates the project's system by its key and converts, trying twice in case the located system is
// released again in between. Gives -1 when the key cannot be located.
int CGPSPosition::LocateAndConvert(bool toSystem, double triple[3])
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!nvmap::LocateSystem(m_coordSysKeyAnsi.c_str(), m_located))
            return -1;
        const int r = nvmap::ConvertLocated(m_located, toSystem, triple);
        if (r != 1)
            return r;
    }
    // Released again as soon as located: by key, as the library always can.
    const char* key = m_coordSysKeyAnsi.c_str();
    return toSystem ? CS_cnvrt(kPivot, key, triple) : CS_cnvrt(key, kPivot, triple);
}

// Turns a WGS84 position into grid metres and an elevation. Results are written before the range
// check, so 2 still comes with usable values, whereas 4 leaves the outputs untouched and a text in
// m_errorText.
inline int CGPSPosition::GeodeticToGridUnlocked(double latitude, double longitude, double height, double* north,
                                                double* east, double* elevation)
{
    double triple[3] = {longitude, latitude, height};
    double separation = 0.0;
    if (m_geoidKind == GeoidKind::Model) {
        // The separation is taken at the WGS84 position, before conversion.
        if (!m_geoidHandle || CScalcGeoidHeight(m_geoidHandle, &separation, triple) != 0) [[unlikely]]
            return Failure(IDS_NO_SEPARATION);
    }
    if (ConvertProjectSystem(true, triple) != 0) [[unlikely]]
        return Failure(0);
    // The library answers in the system's own unit: 1000 international feet become 1000 * 0.3048 =
    // 304.8 m.
    if (north)
        *north = triple[1] * m_unitMetres;
    if (east)
        *east = triple[0] * m_unitMetres;
    // With a model, elevation is height minus separation: height 100 and separation 40 give 60.
    // For ellipsoidal heights the separation stayed 0 and the height passes through; the library's
    // choice takes the height the conversion itself produced.
    if (elevation)
        *elevation = m_geoidKind == GeoidKind::LibraryHeight ? triple[2] : height - separation;
    m_reversedAxes = m_southOriented ? 1 : 0;
    // The useful range is checked on the geodetic side, which the position
    // already has: no second conversion for every fix.
    if (m_checkRange && !nvmap::InsideUsefulRange(m_rangeSystem.csdef, longitude, latitude))
        return 2;
    return 1;
}

int CGPSPosition::GeodeticToGrid(double latitude, double longitude, double height, double* north, double* east,
                                 double* elevation)
{
    Lock lock(m_convertMutex);
    return lock.owned() ? GeodeticToGridUnlocked(latitude, longitude, height, north, east, elevation) : 4;
}

// The reverse of GeodeticToGridUnlocked: grid metres are divided down to the system's unit before
// the conversion.
inline int CGPSPosition::GridToGeodeticUnlocked(double north, double east, double elevation, double* latitude,
                                                double* longitude, double* height)
{
    double triple[3] = {east / m_unitMetres, north / m_unitMetres, elevation};
    if (ConvertProjectSystem(false, triple) != 0) [[unlikely]]
        return Failure(0);
    double separation = 0.0;
    // The model is asked after the conversion, because only now does the triple hold the longitude
    // and latitude it needs.
    if (m_geoidHandle && m_geoidKind == GeoidKind::Model &&
        CScalcGeoidHeight(m_geoidHandle, &separation, triple) != 0) [[unlikely]]
        return Failure(IDS_NO_SEPARATION_INVERSE);
    if (latitude)
        *latitude = triple[1];
    if (longitude)
        *longitude = triple[0];
    // Adds back what the forward direction took off: elevation 60 and separation 40 give height
    // 100.
    if (height)
        *height = elevation + separation;
    if (m_checkRange && !nvmap::InsideUsefulRange(m_rangeSystem.csdef, triple[0], triple[1]))
        return 2;
    return 1;
}

int CGPSPosition::GridToGeodetic(double north, double east, double elevation, double* latitude, double* longitude,
                                 double* height)
{
    Lock lock(m_convertMutex);
    return lock.owned() ? GridToGeodeticUnlocked(north, east, elevation, latitude, longitude, height) : 4;
}

// ---- Between two systems -------------------------------------------------

int CGPSPosition::Transform(const CString& key1, double* north1, double* east1, double* height1, const CString& key2,
                            double* north2, double* east2, double* height2, int direction)
{
    Lock lock(m_convertMutex);
    return lock.owned() ? TransformUnlocked(key1, north1, east1, height1, key2, north2, east2, height2, direction) : 4;
}

// Gives the geoid separation at a grid position of any system. The position is first taken to the
// pivot, since the model works on longitude and latitude. A handle of 0 means no model was chosen
// and succeeds with separation 0.
bool CGPSPosition::CalculatorSeparation(unsigned long handle, const std::string& key, double east, double north,
                                        double& n)
{
    n = 0.0;
    if (!handle)
        return true;
    const double metres = unit_metres(key);
    double triple[3] = {east / metres, north / metres, 0.0};
    return CS_cnvrt(key.c_str(), kPivot, triple) == 0 && CScalcGeoidHeight(handle, &n, triple) == 0;
}

// Converts from system 1 to system 2 when direction is 1, and from 2 to 1 for any other value. The
// pointers on the source side are read and those on the target side written, so all six must be
// given.
int CGPSPosition::TransformUnlocked(const CString& key1, double* north1, double* east1, double* height1,
                                    const CString& key2, double* north2, double* east2, double* height2,
                                    int direction)
{
    if (!north1 || !east1 || !height1 || !north2 || !east2 || !height2)
        return 4;
    const bool forward = direction == 1;
    const std::string k1 = ansi(key1);
    const std::string k2 = ansi(key2);
    const std::string& source = forward ? k1 : k2;
    const std::string& target = forward ? k2 : k1;
    double* sn = forward ? north1 : north2;
    double* se = forward ? east1 : east2;
    double* sh = forward ? height1 : height2;
    double* tn = forward ? north2 : north1;
    double* te = forward ? east2 : east1;
    double* th = forward ? height2 : height1;
    const double sourceMetres = unit_metres(source);
    const double targetMetres = unit_metres(target);
    // Source and target may count in different units, so each side has its own factor: metres are
    // divided by the source's here and the result is multiplied by the target's.
    double triple[3] = {*se / sourceMetres, *sn / sourceMetres, *sh};
    if (CS_cnvrt3D(source.c_str(), target.c_str(), triple) != 0) {
        LibraryFailure();
        return 4;
    }
    *tn = triple[1] * targetMetres;
    *te = triple[0] * targetMetres;
    int result = 1;
    double n1 = 0.0;
    double n2 = 0.0;
    // Both separations are taken from the positions behind the pointers, so the target's north and
    // east must already be written. Each model always belongs to its numbered system, whatever the
    // direction.
    if (!CalculatorSeparation(m_calcGeoidSource, k1, *east1, *north1, n1) ||
        !CalculatorSeparation(m_calcGeoidTarget, k2, *east2, *north2, n2)) {
        m_errorText = CLoadStr(IDS_NO_SEPARATION);
        result = 4;
    }
    // Adding the source separation gives an ellipsoidal height, and subtracting the target's gives
    // the new elevation: forward, 60 with separations 40 and 35 becomes 60 + 40 - 35 = 65. After a
    // failed separation the target height is left as it was.
    if (result == 1)
        *th = forward ? *sh + n1 - n2 : *sh + n2 - n1;
    if (const cs_Csprm_* prm = CSbcclu(target.c_str())) {
        // The range check gets the triple as the library returned it, in the target's own unit and
        // not in metres.
        const double xy[1][3] = {{triple[0], triple[1], triple[2]}};
        if (result == 1 && !user_group(*prm) && CS_xychk(prm, 1, xy) != 0)
            result = 2;
    }
    return result;
}

// ---- Convergence and scale -------------------------------------------------

int CGPSPosition::GetConvergence(const CString& key, double north, double east, double* angle)
{
    Lock lock(m_convertMutex);
    return lock.owned() ? GetConvergenceUnlocked(key, north, east, angle) : 4;
}

int CGPSPosition::GetConvergenceUnlocked(const CString& key, double north, double east, double* angle)
{
    const std::string k = ansi(key);
    const double metres = unit_metres(k);
    const double xy[2] = {east / metres, north / metres};
    double value = 0.0;
    // CS_gridFactors fills either value on request; the null here leaves out the scale, as
    // GetScaleFactorUnlocked leaves out the angle.
    if (CS_gridFactors(k.c_str(), xy, &value, nullptr) != 0)
        return 4;
    if (angle)
        *angle = value;
    return 1;
}

int CGPSPosition::GetScaleFactor(const CString& key, double north, double east, double* factor)
{
    Lock lock(m_convertMutex);
    return lock.owned() ? GetScaleFactorUnlocked(key, north, east, factor) : 4;
}

int CGPSPosition::GetScaleFactorUnlocked(const CString& key, double north, double east, double* factor)
{
    const std::string k = ansi(key);
    const double metres = unit_metres(k);
    const double xy[2] = {east / metres, north / metres};
    double value = 0.0;
    if (CS_gridFactors(k.c_str(), xy, nullptr, &value) != 0)
        return 4;
    if (factor)
        *factor = value;
    return 1;
}

// Gives the factor from grid back to ellipsoid distance at a WGS84 position in the project's
// system.
int CGPSPosition::GetInverseScaleFactor(double latitude, double longitude, double* factor)
{
    // The system's key changes under the mutex.
    Lock lock(m_convertMutex);
    if (!lock.owned())
        return 4;
    // The WGS84 position goes onto the grid first: the factor belongs to the
    // position on the system's own datum.
    double triple[3] = {longitude, latitude, 0.0};
    if (CS_cnvrt(kPivot, m_coordSysKeyAnsi.c_str(), triple) != 0)
        return 4;
    double scale = 0.0;
    // The triple is already in the system's unit, so no metre factor applies here. The negated
    // comparison also refuses a scale that is not a number, which "scale <= 0.0" would let through
    // to the division.
    if (CS_gridFactors(m_coordSysKeyAnsi.c_str(), triple, nullptr, &scale) != 0 || !(scale > 0.0))
        return 4;
    if (factor)
        *factor = 1.0 / scale;
    // A grid scale of 0.9996, for example, has given a factor of about 1.0004.
    return 1;
}

// The distance from the earth's centre to the ellipsoid point serves as the radius. With a radius
// of 6371000 m and a height of 637.1 m the factor is 1.0001. The locking conversion is called, so
// no lock is taken here.
int CGPSPosition::GetElevationFactor(double latitude, double longitude, double height, double* factor)
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (GeodeticToCartesian(latitude, longitude, 0.0, &x, &y, &z) != 1)
        return 4;
    const double r = std::sqrt(x * x + y * y + z * z);
    if (!(r > 0.0))
        return 4;
    if (factor)
        *factor = (r + height) / r;
    return 1;
}

// ---- The project's system and geoid ---------------------------------------

int CGPSPosition::SetDictionaryFolder(const CString& title)
{
    // The library reports a refused folder with a negative value; the user is then told and the
    // result is 0.
    if (CS_altdr(MappingFolder().ToUtf8().c_str()) < 0) {
        CPrompt prompt(title, 4);
        prompt.ShowMessage(CString(CLoadStr(IDS_FOLDER_REFUSED)));
        return 0;
    }
    return 1;
}

// Returns 1 only when both system and geoid are loaded. An empty or invalid key changes nothing; a
// geoid that fails leaves the new system in place, with the reason in error.
int CGPSPosition::SetCoordSysAndGeoid(const CString& key, const CString& geoid, CString& error)
{
    if (key.IsEmpty())
        return 0;
    if (CS_csIsValid(ansi(key).c_str()) != 1) {
        // The key is kept as the project has it and reported; it is never
        // swapped for another system.
        error = CString(CLoadStr(IDS_KEY_NOT_VALID)) + key;
        return 0;
    }
    // Receiver threads convert with these members: they change while no
    // conversion runs (conversions hold the mutex for microseconds; after
    // the wait the change is made regardless, as it always was).
    Lock lock(m_convertMutex, kStateWait);
    m_coordSysKey = key;
    m_coordSysKeyAnsi = ansi(key);
    // The located system belongs to the previous key. Emptying it makes the next conversion locate
    // the new one through LocateAndConvert.
    m_located = nvmap::LocatedSystem{};
    m_unitMetres = 1.0;
    if (const cs_Csprm_* prm = CSbcclu(m_coordSysKeyAnsi.c_str())) {
        // A copy is kept for the range check on every fix, so that check does not depend on the
        // library's own entry staying in place.
        m_rangeSystem = *prm;
        m_rangeSystem.setup = nullptr;  // the library's: not kept
        m_checkRange = !user_group(*prm);
        m_southOriented = std::strncmp(prm->csdef.prj_knm, "SOTM", sizeof prm->csdef.prj_knm) == 0;
        m_unitMetres = unit_metres(prm);
    }
    if (geoid.IsEmpty())
        return 0;
    if (m_geoidHandle)
        CSdeleteGeoidHeight(m_geoidHandle);
    m_geoidHandle = 0;
    const CString path = GeoidModelPath(MappingFolder(), geoid);
    // The two choices without a model have no file to open; their handle stays 0 and m_geoidKind
    // tells the conversions what to do.
    if (!IsNoGeoid(geoid))
        m_geoidHandle = CSnewGeoidHeight(path.ToUtf8().c_str());
    if (m_geoidHandle || IsNoGeoid(geoid)) {
        m_geoidName = geoid;
        m_geoidKind = IsEllipsoidal(geoid)     ? GeoidKind::Ellipsoidal
                      : IsLibraryHeight(geoid) ? GeoidKind::LibraryHeight
                                               : GeoidKind::Model;
        return 1;
    }
    std::error_code ec;
    const std::filesystem::path p(path.ToUtf8());
    // Separates a file that is not there, or is a directory, from one that exists but could not be
    // loaded, so the user sees the right reason.
    if (!std::filesystem::exists(p, ec) || std::filesystem::is_directory(p, ec))
        error = CString(CLoadStr(IDS_GEOID_MISSING)) + geoid + CString(CLoadStr(IDS_GEOID_MISSING_AFTER));
    else
        error = geoid + CString(CLoadStr(IDS_GEOID_NOT_LOADABLE));
    return 0;
}

// Loads the system and geoid stored in the application. When that fails, nothing is shown unless
// show is 1; prompt 1 then gives a message only, and any other value opens the selection dialog
// with the reason and the present choice.
int CGPSPosition::InitCoordSys(int show, int prompt)
{
    CKestrovaApp* app = App();
    if (!app)
        return 0;
    CString key;
    app->GetCoordSysName(key);
    const CString geoid = app->GetGeoidName();
    CString reason;
    if (key.IsEmpty() || geoid.IsEmpty())
        reason = CLoadStr(IDS_NOT_CHOSEN);
    else if (SetCoordSysAndGeoid(key, geoid, reason) == 1)
        return 1;
    if (show != 1 || reason.IsEmpty())
        return 0;
    if (prompt == 1) {
        CPrompt message(L"Localization", 4);
        message.ShowMessage(reason + CString(CLoadStr(IDS_CHOOSE_AGAIN)), CString(), nullptr, 594, 628);
        return 0;
    }
    CGeoSelectDlg dlg;
    dlg.Init(0, reason, app->GetUserCoordSysList(), key, geoid);
    if (dlg.DoModal() == IDOK)
        dlg.ApplySelection();  // which loads the choice into this service
    return 1;
}

void CGPSPosition::ReleaseCalculatorGeoids()
{
    if (m_calcGeoidSource)
        CSdeleteGeoidHeight(m_calcGeoidSource);
    if (m_calcGeoidTarget)
        CSdeleteGeoidHeight(m_calcGeoidTarget);
    // Cleared handles mean no model to CalculatorSeparation, and keep a second release from
    // deleting them again.
    m_calcGeoidSource = 0;
    m_calcGeoidTarget = 0;
}

// Loads the models Transform uses for its first and second system, independent of the project's
// geoid. An empty name or one of the choices without a model leaves the handle at 0, which counts
// as separation 0.
void CGPSPosition::SetCalculatorGeoids(const CString& first, const CString& second)
{
    ReleaseCalculatorGeoids();
    const CString folder = MappingFolder();
    if (!first.IsEmpty() && !IsNoGeoid(first))
        m_calcGeoidSource = CSnewGeoidHeight(GeoidModelPath(folder, first).ToUtf8().c_str());
    if (!second.IsEmpty() && !IsNoGeoid(second))
        m_calcGeoidTarget = CSnewGeoidHeight(GeoidModelPath(folder, second).ToUtf8().c_str());
}

// ---- Pick lists ------------------------------------------------------------

void CGPSPosition::FillGroupList(CPickList& list, const CString& selectedDescription, int leaveOutLL)
{
    list.ResetContent();
    int selected = -1;
    char name[24];
    char description[64];
    for (int index = 0; CS_csGrpEnum(index, name, sizeof name, description, sizeof description) > 0; ++index) {
        if (leaveOutLL && std::strcmp(name, "LL") == 0)
            continue;
        const CString text = wide(description, sizeof description);
        const int item = list.AddString(text);
        // Stores the library's group index, not the row, because rows shift when LL is left out.
        // GetGroupDescription, GetGroupSystem and FillSystemList expect this index as their group.
        list.SetItemData(item, static_cast<DWORD_PTR>(index));
        if (text == selectedDescription)
            selected = item;
    }
    list.SetCurSel(selected);
}

void CGPSPosition::GetGroupDescription(int group, CString& description)
{
    char name[24];
    char text[64];
    if (CS_csGrpEnum(group, name, sizeof name, text, sizeof text) > 0)
        description = wide(text, sizeof text);
}

// Looks up a system by the indexes FillGroupList and FillSystemList store with their items. When
// either index finds nothing, key and reversed stay unchanged.
void CGPSPosition::GetGroupSystem(int group, int system, CString& key, int* reversed)
{
    char name[24];
    char text[64];
    if (system < 0 || CS_csGrpEnum(group, name, sizeof name, text, sizeof text) <= 0)
        return;
    cs_Csgrplst_ entry{};
    if (CS_csEnumByGroup(system, name, &entry) != 1)
        return;
    key = wide(entry.key_nm, sizeof entry.key_nm);
    if (reversed) {
        // CS_csloc hands over an allocated system, so it is freed once the projection name has
        // been compared.
        cs_Csprm_* prm = CS_csloc(entry.key_nm);
        *reversed = prm && std::strncmp(prm->csdef.prj_knm, "SOTM", sizeof prm->csdef.prj_knm) == 0 ? 1 : 0;
        CS_free(prm);
    }
}

int CGPSPosition::GetKeyGroup(const CString& key, CString* text, int mode)
{
    if (key.IsEmpty() || !text)
        return 0;
    // Emptied before the search, so a key that is unknown or whose group is not listed leaves an
    // empty text along with the result 0.
    text->Empty();
    cs_Csdef_* def = CS_csdef(ansi(key).c_str());
    if (!def)
        return 0;
    // The group name is copied out because the definition is freed before the groups are searched.
    const std::string group(def->group, ::strnlen(def->group, sizeof def->group));
    CS_free(def);
    char name[24];
    char description[64];
    for (int index = 0; CS_csGrpEnum(index, name, sizeof name, description, sizeof description) > 0; ++index)
        if (group == name) {
            *text = mode == 1 ? wide(name, sizeof name) : wide(description, sizeof description);
            return 1;
        }
    return 0;
}

int CGPSPosition::IsGeographicKey(const CString& key)
{
    CString group;
    return GetKeyGroup(key, &group, 1) == 1 && group == L"LL" ? 1 : 0;
}

// Recognises the unit by its length in metres. Whatever is neither of the two feet counts as
// metres, including a system in degrees, for which unit_metres gives 1.
int CGPSPosition::GetLinearUnit(const CString& key)
{
    const double metres = unit_metres(ansi(key));
    for (const int unit : {UNIT_FOOT, UNIT_US_FOOT})
        if (const double foot = CSurveyUtility::LengthToMetres(unit); std::fabs(metres - foot) <= 1e-12 * foot)
            return unit;
    return UNIT_METRE;
}

void CGPSPosition::FillSystemList(CPickList& list, int group, const CString& selectedKey,
                                  const std::vector<CString>* leaveOut)
{
    list.ResetContent();
    char name[24];
    char description[64];
    // The group arrives as an index, but its systems are enumerated by name, so the name is
    // fetched first. An unknown group leaves the list empty with no selection.
    if (CS_csGrpEnum(group, name, sizeof name, description, sizeof description) <= 0) {
        list.SetCurSel(-1);
        return;
    }
    int selected = -1;
    CGeoCoordSys check;
    cs_Csgrplst_ entry{};
    // Every unit is offered: the service hands out metres whatever the
    // system counts in. The catalogue's systems are offered as it lists
    // them (a group holds hundreds, each set up only when chosen); any
    // other only when it sets up.
    for (int index = 0; index < 100000 && CS_csEnumByGroup(index, name, &entry) == 1; ++index) {
        const CString key = wide(entry.key_nm, sizeof entry.key_nm);
        if (leaveOut && std::find_if(leaveOut->begin(), leaveOut->end(),
                                     [&](const CString& k) { return k.CompareNoCase(key) == 0; }) != leaveOut->end())
            continue;
        check.SetName(key);
        // IsCatalogueSystem is asked first so that IsValid, the costly part, runs only for systems
        // outside the catalogue.
        if (!nvmap::IsCatalogueSystem(entry.key_nm) && !check.IsValid())
            continue;
        const int item = list.AddString(key);
        // The index counts within the group, skipped systems included, so GetGroupSystem finds the
        // same system again.
        list.SetItemData(item, static_cast<DWORD_PTR>(index));
        if (key.CompareNoCase(selectedKey) == 0)
            selected = item;
    }
    list.SetCurSel(selected);
}

// Fills the list with the systems that match every typed word in their key, description or
// registry code, up to kMaxFound, and returns how many were added. Text without a word gives an
// empty list and 0.
int CGPSPosition::FindSystems(CPickList& list, const CString& text, const CString& selectedKey,
                              const std::vector<CString>* leaveOut, int leaveOutLL)
{
    list.ResetContent();
    std::vector<CString> words;
    {
        CString rest = text;
        // Words and the searched text are both put in upper case, which makes the search ignore
        // case and suits RegistryCode.
        rest.MakeUpper();
        int at = 0;
        for (CString word = rest.Tokenize(L" \t", at); !word.IsEmpty(); word = rest.Tokenize(L" \t", at))
            words.push_back(word);
    }
    int selected = -1;
    int found = 0;
    // A number typed alone is the code of the system meant: that system is
    // chosen, never one whose code merely holds its digits (2193 in 22193).
    const int exactCode = words.size() == 1 ? RegistryCode(words.front()) : -1;
    int exactItem = -1;
    // A number is found in a key or a description only as a number of its
    // own, not as part of a longer one.
    auto holds = [](const CString& haystack, const CString& word) {
        const bool digits = std::all_of(word.GetString(), word.GetString() + word.GetLength(),
                                        [](wchar_t c) { return c >= L'0' && c <= L'9'; });
        // Tries each occurrence in turn: "2193" in "22193" is found at position 1 but has a digit
        // before it, so the search moves on. Words that are not purely digits match at their first
        // occurrence.
        for (int at = haystack.Find(word); at >= 0; at = haystack.Find(word, at + 1)) {
            if (!digits)
                return true;
            const int end = at + word.GetLength();
            const bool before = at > 0 && haystack[at - 1] >= L'0' && haystack[at - 1] <= L'9';
            const bool after = end < haystack.GetLength() && haystack[end] >= L'0' && haystack[end] <= L'9';
            if (!before && !after)
                return true;
        }
        return false;
    };
    if (!words.empty()) {
        CGeoCoordSys check;
        for (const cs_Csgrplst_& entry : nvmap::ListSystems()) {
            if (leaveOutLL && std::strcmp(entry.group, "LL") == 0)
                continue;
            const CString key = wide(entry.key_nm, sizeof entry.key_nm);
            CString haystack = key + L" " + wide(entry.descr, sizeof entry.descr);
            haystack.MakeUpper();
            // A surveyor often knows the system by its registry code: a word
            // "EPSG", a number or "EPSG:<number>" matches the system's code
            // (looked up only when the words need it).
            int code = -1;
            auto matches = [&](const CString& w) {
                if (holds(haystack, w))
                    return true;
                const int number = RegistryCode(w);
                if (number < 0)
                    return false;
                // The code is looked up once per system and shared by all its words; -1 marks it
                // as not yet looked up.
                if (code < 0)
                    code = nvmap::CatalogueCode(entry.key_nm);
                // The number 0 comes from "EPSG" alone and matches each system that has a code.
                return code > 0 && (number == 0 || number == code);
            };
            if (!std::all_of(words.begin(), words.end(), matches))
                continue;
            if (leaveOut && std::find_if(leaveOut->begin(), leaveOut->end(), [&](const CString& k) {
                                return k.CompareNoCase(key) == 0;
                            }) != leaveOut->end())
                continue;
            check.SetName(key);
            if (!nvmap::IsCatalogueSystem(entry.key_nm) && !check.IsValid())
                continue;
            const int item = list.AddString(key);
            // Matches come from different groups, so there is no group index to store as
            // FillSystemList does.
            list.SetItemData(item, 0);
            if (key.CompareNoCase(selectedKey) == 0)
                selected = item;
            if (exactCode > 0) {
                // The word may have matched by key or description alone, in which case the code
                // has not been looked up yet.
                if (code < 0)
                    code = nvmap::CatalogueCode(entry.key_nm);
                if (code == exactCode)
                    exactItem = item;
            }
            if (++found >= kMaxFound)
                break;
        }
    }
    // The system with the typed code takes precedence over selectedKey.
    if (exactItem >= 0)
        selected = exactItem;
    list.SetCurSel(selected);
    return found;
}

void CGPSPosition::FillGeoidList(CPickList& list, const CString& selectedGeoid, int flag)
{
    list.ResetContent();
    CString selected = selectedGeoid;
    // Line ends are stripped from the stored name, since they would keep it from matching its
    // entry.
    selected.Remove(L'\r');
    selected.Remove(L'\n');
    int selectedItem = -1;
    int index = 0;
    auto add = [&](const CString& text) {
        const int item = list.AddString(text);
        // Entries are numbered as they are added: with flag 0 the library's height is 0,
        // ellipsoidal 1 and the first model file 2; with another flag ellipsoidal is 0 and the
        // files start at 1.
        list.SetItemData(item, static_cast<DWORD_PTR>(index++));
        if (text.CompareNoCase(selected) == 0)
            selectedItem = item;
    };
    if (flag == 0)
        add(CString(CLoadStr(IDS_GEOID_LIBRARY)));
    add(CString(CLoadStr(IDS_GEOID_ELLIPSOIDAL)));
    for (const CString& file : GeoidModelFiles(MappingFolder()))
        add(file);
    list.SetCurSel(selectedItem);
}
