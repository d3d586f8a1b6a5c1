// The conversion service: WGS84 geocentric, geodetic and the project's grid
// coordinates through the coordinate-system library, with the geoid model's
// separation, conversions between any two systems for the calculator, grid
// convergence and scale, the pick lists of groups, systems and geoid models,
// and the acceptance and weighted averaging of GNSS epochs.
//
// Conversion results: 1 done; 2 done, but outside the useful range of the
// target system (the values are valid); 4 failed (the reason in
// GetErrorText). Geodetic triples are (latitude, longitude, height) in
// decimal degrees and metres; grid triples (northing, easting, elevation) in
// metres, whatever unit the system counts in (a system in feet is converted
// here, so every caller holds metres and converts to the job's unit). One
// instance exists, a member of the GNSS manager; the conversions lock the
// named mutex "ConvertMutex" for their whole call, as
// receiver threads convert too.
#pragma once

#include <list>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "app/gnss/G2Data.h"
#include "app/gnss/G2Profile.h"
#include "core/CObject.h"
#include "core/CString.h"
#include "nvmap/nvmap.h"

class G2;
struct structModelG2;

// The geoid models that can be opened: those of folder ("*.byn", "*.bin",
// then the vertical grids "*.gtx" and "*.tif", each pattern's files by
// name), then the vertical grids of the projection library's data folders
// that folder has not named already.
std::vector<CString> GeoidModelFiles(const CString& folder);
// Where the model name is: in folder, else in the projection library's data
// folders; folder + name when it is nowhere (opening it then fails).
CString GeoidModelPath(const CString& folder, const CString& name);

// One tolerance set of a GNSS profile.
using CGPSTolerance = structToleranceG2;

// A pick list the service fills: a combo box of a dialog, or a plain list.
class CPickList {
public:
    virtual ~CPickList() = default;
    virtual void ResetContent() = 0;
    // The new item's index.
    virtual int AddString(const CString& text) = 0;
    virtual void SetItemData(int index, DWORD_PTR data) = 0;
    // -1 selects nothing.
    virtual void SetCurSel(int index) = 0;
};

class CGPSPosition : public CObject {
public:
    CGPSPosition();
    ~CGPSPosition() override;

    // --- Conversions (locking) ---------------------------------------------
    int CartesianToGeodetic(double x, double y, double z, double* latitude, double* longitude, double* height);
    int GeodeticToCartesian(double latitude, double longitude, double height, double* x, double* y, double* z);
    // WGS84 latitude, longitude and ellipsoidal height to the project's grid;
    // each output may be null.
    int GeodeticToGrid(double latitude, double longitude, double height, double* north, double* east,
                       double* elevation);
    int GridToGeodetic(double north, double east, double elevation, double* latitude, double* longitude,
                       double* height);
    // The calculator's conversion between the systems key1 and key2: north1,
    // east1, height1 are system 1's values (northing/latitude, easting/
    // longitude, height), the same for system 2; direction 1 converts 1 to
    // 2, any other 2 to 1.
    int Transform(const CString& key1, double* north1, double* east1, double* height1, const CString& key2,
                  double* north2, double* east2, double* height2, int direction);
    // Grid convergence (degrees) and scale factor of system key at a grid
    // point: 1, or 4.
    int GetConvergence(const CString& key, double north, double east, double* angle);
    int GetScaleFactor(const CString& key, double north, double east, double* factor);
    // 1 / the project system's grid scale factor at latitude, longitude
    // (degrees): 1, or 4 when the factor cannot be had (factor untouched).
    int GetInverseScaleFactor(double latitude, double longitude, double* factor);
    // (R + height) / R, R the distance of the WGS84 ellipsoid point at
    // latitude, longitude from the earth's centre: 1, or 4 when the
    // geocentric conversion fails (factor untouched).
    int GetElevationFactor(double latitude, double longitude, double height, double* factor);

    // --- The project's system and geoid -------------------------------------
    // The mapping folder to the library; 1, or 0 after telling the user
    // (message titled title).
    int SetDictionaryFolder(const CString& title);
    // 1 when both are in use, else 0 with the reason in error.
    int SetCoordSysAndGeoid(const CString& key, const CString& geoid, CString& error);
    // Loads the application's key and geoid; 1 when usable or the selection
    // dialog was shown.
    int InitCoordSys(int show, int prompt);
    void SetCalculatorGeoids(const CString& first, const CString& second);
    void ReleaseCalculatorGeoids();
    CString GetCoordSysKey() const { return m_coordSysKey; }
    CString GetGeoidName() const { return m_geoidName; }
    int IsReversedAxes() const { return m_reversedAxes; }

    // --- Pick lists ---------------------------------------------------------
    void FillGroupList(CPickList& list, const CString& selectedDescription, int leaveOutLL);
    void GetGroupDescription(int group, CString& description);
    // A negative system index leaves key untouched; reversed may be null.
    void GetGroupSystem(int group, int system, CString& key, int* reversed);
    // mode 1 the group's name, 0 its description: 1 found, 0 not.
    int GetKeyGroup(const CString& key, CString* text, int mode);
    int IsGeographicKey(const CString& key);
    // The length code a grid system counts its coordinates in: UNIT_FOOT for
    // the international foot, UNIT_US_FOOT for the US survey foot (told
    // apart to round-off), UNIT_METRE for metres and for any other unit (in
    // which the service's metres are the honest choice).
    int GetLinearUnit(const CString& key);
    void FillSystemList(CPickList& list, int group, const CString& selectedKey, const std::vector<CString>* leaveOut);
    // The systems of every group (but "LL" when leaveOutLL is set) whose key
    // or description holds every word of text, letter case ignored, group by
    // group;
    // at most kMaxFound of them. The number found.
    static constexpr int kMaxFound = 400;
    int FindSystems(CPickList& list, const CString& text, const CString& selectedKey,
                    const std::vector<CString>* leaveOut, int leaveOutLL);
    // flag 0 also offers the "None" entry.
    void FillGeoidList(CPickList& list, const CString& selectedGeoid, int flag);

    CString GetErrorText() const { return m_errorText; }
    static double Max(double a, double b) { return a > b ? a : b; }

    // --- Epoch averaging (weighted least squares) ----------------------------
    // Appends epoch to list and averages the list into out: 1, or 0 (the
    // epoch is then not kept).
    int AverageEpochs(const G2Data* epoch, std::list<G2DataPosGeod>& list, G2DataPosGeod& out);
    // Two entries of an averaging list as one (their weighted mean in the
    // local frame at lat0, lon0, degrees): 1 done, 0 when a conversion fails.
    int FoldEntries(double lat0, double lon0, const G2DataPosGeod& a, const G2DataPosGeod& b, G2DataPosGeod& out);
    // East, north, up (metres) of a point in the frame at the origin
    // (latitude, longitude degrees, height 0) on WGS84: 1, or 4.
    int GeodeticToLocal(double originLatitude, double originLongitude, double latitude, double longitude,
                        double height, double* east, double* north, double* up);
    int LocalToGeodetic(double originLatitude, double originLongitude, double east, double north, double up,
                        double* latitude, double* longitude, double* height);
    // 3 x 3 matrices row by row; a vector is the first column (0, 3, 6).
    static double* RotationMatrix(double angle, char axis, double* matrix);
    static void MultiplyMatrix3(const double* a, const double* b, double* c);
    static void MultiplyMatrixVector3(const double* a, const double* v, double* w);

    // --- Epoch acceptance ----------------------------------------------------
    void ResetAveraging(const CGPSTolerance& tolerance);
    // 1 when the occupation is complete, else 4; statistics may be null.
    int AddEpoch(const G2Data* epoch, G2DataStatistics* statistics, int start);
    void SetAutoRecord(int solution, int satellites, double pdop, int mode, double timeSpacing, double distanceSpacing);
    // 1: record this epoch now; 4: not now. text may be null.
    int CheckAutoRecord(const G2Data* epoch, double* north, double* east, double* elevation, CString* text);
    static double RunningMean(double mean, int n, double value) { return (mean * n + value) / (n + 1); }
    const G2DataStatistics& GetStatistics() const { return m_statistics; }
    const CGPSTolerance& GetTolerance() const { return m_tolerance; }
    int GetRealTimeEpochCount() const { return static_cast<int>(m_realTimeEpochs.size()); }

    // The GNSS manager whose active profile the acceptance reads; without one
    // the profile's checks are skipped.
    void SetOwner(G2* owner) { m_owner = owner; }
    // Where the geoid models and dictionaries are; empty: the program
    // folder's "mapping" folder.
    void SetMappingFolder(const CString& folder) { m_mappingFolder = folder; }
    CString MappingFolder() const;

private:
    class Lock;
    int GeodeticToGridUnlocked(double latitude, double longitude, double height, double* north, double* east,
                               double* elevation);
    int GridToGeodeticUnlocked(double north, double east, double elevation, double* latitude, double* longitude,
                               double* height);
    int TransformUnlocked(const CString& key1, double* north1, double* east1, double* height1, const CString& key2,
                          double* north2, double* east2, double* height2, int direction);
    int GetConvergenceUnlocked(const CString& key, double north, double east, double* angle);
    int GetScaleFactorUnlocked(const CString& key, double north, double east, double* factor);
    int CartesianToGeodeticUnlocked(double x, double y, double z, double* latitude, double* longitude,
                                    double* height);
    int GeodeticToCartesianUnlocked(double latitude, double longitude, double height, double* x, double* y,
                                    double* z);
    // As CS_cnvrt from "LL84" to the project's system (toSystem) or back,
    // through the system located for the key.
    int ConvertProjectSystem(bool toSystem, double triple[3]);
    // The same once the library released the located system: locates it
    // again (or converts by key).
    int LocateAndConvert(bool toSystem, double triple[3]);
    bool IsNoGeoid(const CString& name) const;
    bool IsEllipsoidal(const CString& name) const;
    bool IsLibraryHeight(const CString& name) const;
    void LibraryFailure();
    // 4, with the text of resource text in errorText (0: the library's
    // reason). Out of line, off the path of every fix.
    [[gnu::cold]] int Failure(UINT text);
    // The separation of a calculator geoid at a system's grid position.
    bool CalculatorSeparation(unsigned long handle, const std::string& key, double east, double north, double& n);
    int CheckReference(const G2Data& epoch, bool exemptSolutions) const;
    int AverageInto(const G2Data& epoch, std::list<G2DataPosGeod>& list);
    const structProfileG2* Profile() const;

    unsigned long m_geoidHandle = 0;
    unsigned long m_calcGeoidSource = 0;
    unsigned long m_calcGeoidTarget = 0;
    HANDLE m_convertMutex = nullptr;
    CString m_coordSysKey;
    std::string m_coordSysKeyAnsi;  // the key as the library takes it
    // The key's system as last located, for the conversions of every fix;
    // located again when the library released it.
    nvmap::LocatedSystem m_located;
    CString m_geoidName;
    // What m_geoidName stands for, decided when it is set: every conversion
    // asks.
    enum class GeoidKind { Model, Ellipsoidal, LibraryHeight } m_geoidKind = GeoidKind::Model;
    // The key's definition as set up when the key was taken, for the range
    // check of every conversion (no set-up behind it); group "UDS" has no
    // range to leave.
    cs_Csprm_ m_rangeSystem{};
    bool m_checkRange = false;
    // The key's projection is south-oriented ("SOTM"): its axes are reversed.
    bool m_southOriented = false;
    // Metres in one unit of the key's grid: the service hands out metres.
    double m_unitMetres = 1.0;
    CString m_errorText;
    unsigned int m_occupationStart = 0;
    int m_autoRecordMode = 0;
    double m_autoRecordInterval = 0.0;
    double m_lastRecordNorth = 0.0;
    double m_lastRecordEast = 0.0;
    unsigned int m_lastRecordTime = 0;
    int m_reversedAxes = 0;
    CGPSTolerance m_tolerance;
    G2DataStatistics m_statistics;
    std::list<G2DataPosGeod> m_realTimeEpochs;
    std::list<G2DataPosGeod> m_timerEpochs;
    // The times of the epochs the occupation took (framework dates).
    std::set<double> m_epochTimes;
    G2* m_owner = nullptr;
    CString m_mappingFolder;
};
