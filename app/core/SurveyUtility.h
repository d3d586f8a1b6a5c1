// The program's one units object: current (open project) and default unit
// settings, conversions between unit codes, coordinate-order helpers, point
// look-ups by name, text and file aids, plane constructions and the handheld
// type.
#pragma once

#include "compute/number_text.h"
#include "core/CString.h"

class CgPoint;
class Pnt;
struct SYSTEMTIME;

// Unit codes, plain integers throughout the program.
enum : int {
    UNIT_METRE = 1,
    UNIT_FOOT = 2,
    UNIT_FOOT_INCH = 3,
    UNIT_US_FOOT = 4,
    UNIT_US_FOOT_INCH = 5,
    UNIT_DEG_DECIMAL = 6,
    UNIT_DEG_MIN = 7,
    UNIT_DMS = 8,
    UNIT_LATITUDE = 9,
    UNIT_LONGITUDE = 10,
    UNIT_RADIAN = 11,
    UNIT_GON = 12,
    UNIT_SQ_METRE = 13,
    UNIT_HECTARE = 14,
    UNIT_SQ_FOOT = 15,
    UNIT_ACRE = 16,
    UNIT_US_SQ_FOOT = 17,
    UNIT_US_ACRE = 18,
    UNIT_CU_METRE = 19,
    UNIT_CU_FOOT = 20,
    UNIT_US_CU_FOOT = 21,
    UNIT_DDD_MMSS = 22,
    UNIT_MILLIMETRE = 23,
    UNIT_CENTIMETRE = 24,
    UNIT_INCH = 25,
};

// Temperature codes: 0 Celsius, 1 Fahrenheit, 2 kelvin. Pressure codes:
// 0 millibar, 1 mm of mercury, 2 inches of mercury, others atmospheres.

// What the utility needs of the running program for its point look-ups; the
// application implements it. Without one, no point is found and the
// not-found notice is a plain message box.
class ISurveyUtilityHost {
public:
    virtual ~ISurveyUtilityHost() = default;
    // The job's stored point of that name (owned by the store), null when none.
    virtual CgPoint* FindPoint(const CString& name) = 0;
    // Tells the user that a typed point name is not in the job.
    virtual void ShowPointNotFound() = 0;
};

class CSurveyUtility {
public:
    CSurveyUtility();
    CSurveyUtility(const CSurveyUtility& other) = default;
    CSurveyUtility& operator=(const CSurveyUtility& other) = default;
    virtual ~CSurveyUtility();

    // Every setting back to its initial value; the found texts, coordinate
    // triple, handheld type and host are kept.
    void ResetDefaults();

    // In each pair, flag 0 is the open project's value, 1 the default.
    int GetLengthUnit(int flag) const;
    // The current unit also selects the matching area and volume units.
    void SetLengthUnit(int flag, int unit);
    int GetAngleUnit(int flag) const;
    void SetAngleUnit(int flag, int unit);
    // 0 azimuths, 1 azimuths turned by 180 degrees, 2 quadrant bearings.
    int GetDirection(int flag) const;
    void SetDirection(int flag, int reference);
    // Decimals; 16 means sixteenths of an inch. A negative value takes the
    // current unit's default.
    int GetLengthPrec(int flag) const;
    void SetLengthPrec(int flag, int decimals);
    int GetAnglePrec(int flag) const;
    void SetAnglePrec(int flag, int decimals);
    double GetScaleFactor(int flag) const;
    void SetScaleFactor(int flag, double factor);
    // 1: observations corrected for earth curvature and refraction.
    int GetCorrection(int flag) const;
    void SetCorrection(int flag, int correction);

    int GetAreaUnit() const { return m_areaUnit; }
    int GetVolumeUnit() const { return m_volumeUnit; }
    // 0, 1 or other: where the plus sign of a station goes.
    int GetStationFormat() const { return m_stationFormat; }
    void SetStationFormat(int format) { m_stationFormat = format; }
    // 1 N,E,Z; 2 E,N,Z; 3 X,Y,Z.
    int GetCoordinateOrder() const { return m_coordinateOrder; }
    void SetCoordinateOrder(int order) { m_coordinateOrder = order; }

    // The area unit matching the current length unit.
    int GetDistUnitCode() const;
    // The computation library's code: 0 foot, 1 US foot, 2 metre, -1 other.
    int GetOldUnits(int flag) const;
    static int GetLengthUnitGroup(int unit);
    static int GetAngleUnitGroup(int unit);
    // unit 0: the current one.
    int GetDefaultLengthPrec(int unit) const;
    int GetDefaultAnglePrec(int unit) const;
    static void AdjustLengthPrec(int& decimals, int unit);

    // Length factors of a code: metres per unit and units per metre (1 for
    // unknown codes).
    static double LengthToMetres(int unit);
    static double LengthFromMetres(int unit);

    // A target code of 0 means the current (length, angle) or stored (area,
    // volume) unit.
    double ConvertLength(double value, int from, int to) const;
    // Degrees, radians or gon.
    double ConvertAngle(double value, int from, int to) const;
    double ConvertArea(double value, int from, int to) const;
    double ConvertVolume(double value, int from, int to) const;
    static double ConvertTemperature(double value, int from, int to);
    static double ConvertPressure(double value, int from, int to);

    // Into [0, full circle) of the unit; codes without a full circle come
    // back unchanged.
    static double NormalizeAngle(double value, int unit);
    // Into (-half circle, half circle].
    static double NormalizeAngleSigned(double value, int unit);
    // azimuth in degrees, as the current direction reference shows it.
    double ToDisplayDirection(double azimuth) const;
    // The grid azimuth (degrees) of a direction as the job shows and types
    // it: the inverse of ToDisplayDirection (the job's frame, JobFrame.h).
    double FromDisplayDirection(double shown) const;
    // A grid azimuth (degrees) written as the job shows directions: turned
    // for south azimuths, as a quadrant bearing where the job uses them;
    // empty for the unset value.
    CString& FormatDirection(CString& out, double gridAzimuth, int precision = -1) const;
    // Half rounds upwards.
    static double RoundTo(double value, int decimals);

    // Coordinates in job units.
    void SetCoordValues(double northing, double easting, double elevation);
    void SetCoordValuesFromPnt(const Pnt& pnt);
    void SetCoordValuesFromCgPoint(const CgPoint& point);
    double GetCoordNorthing() const { return m_coordNorthing; }
    double GetCoordEasting() const { return m_coordEasting; }
    double GetCoordElevation() const { return m_coordElevation; }
    // Write value into the first, second or third displayed coordinate of
    // pnt, or, without a point, into the matching output given.
    void SetCoordField1(double value, Pnt* pnt, double* northing, double* easting) const;
    void SetCoordField2(double value, Pnt* pnt, double* northing, double* easting) const;
    void SetCoordField3(double value, Pnt* pnt, double* northing, double* easting, double* elevation) const;
    // Label of displayed field 0, 1 or 2; kind 0 long, 1 short, 2 one letter;
    // colon 1 appends ":"; width other than -1 pads with blanks.
    void GetUnitName(CString& out, int field, int kind, int colon, int width) const;

    // --- Values as text ---

    // How FormatDistance writes a value: mode 1 a station, any other a
    // distance; fromUnit and toUnit are length codes (0 the current unit);
    // precision in decimals, -1 the current length precision.
    struct DistanceOptions {
        int mode = 0;
        int fromUnit = 0;
        int toUnit = 0;
        int precision = -1;
    };

    // Every formatter empties out first and leaves it empty for the unset
    // value -99999999.0 or a value that is not a finite number; each
    // returns out.
    CString& FormatDistance(CString& out, double value, DistanceOptions options) const;
    // value in fromUnit (0: decimal degrees); direction 1: a direction
    // (normalised, a quadrant bearing under direction reference 2); toUnit 0
    // the current angle unit; precision -1 the default.
    CString& FormatAngle(CString& out, double value, int direction, int fromUnit, int toUnit,
                         int precision) const;
    // Area and volume codes; 0 the stored area or volume unit.
    CString& FormatArea(CString& out, double value, int fromUnit, int toUnit) const;
    CString& FormatVolume(CString& out, double value, int fromUnit, int toUnit) const;
    // Displayed coordinate field 0, 1 or 2 of the coordinate triple, as a
    // distance.
    CString& FormatCoordField(CString& out, int field, int fromUnit, int toUnit, int precision) const;
    // "yyyy-mm-dd"; empty for an invalid date or one not after 1980-01-06.
    static CString& FormatDate(CString& out, const SYSTEMTIME& time);
    // degrees split into sign (1.0 or -1.0), whole degrees, minutes and
    // seconds, the last component rounded to precision decimals with its
    // carries; without a seconds output the minutes carry the fraction.
    static void SplitDms(double degrees, int precision, double* sign, double* wholeDegrees, double* minutes,
                         double* seconds);
    // feet split into sign (1 or -1), feet, inches and the nearest fraction
    // of an inch in sixteenths, reduced (numerator 0: no fraction).
    static void SplitFeetInches(double feet, int* sign, int* wholeFeet, int* inches, int* numerator,
                                int* denominator);
    // 0 for an infinity or a NaN.
    static int IsFiniteNumber(double value);

    // --- Typed distances and directions ---

    // The length typed in text (units, feet and inches, one operator, point
    // recall "a..b" and "a..b..c" when pointPairs is 1), in outputUnit;
    // inputUnit and outputUnit are length codes, 0 the current unit.
    // operators 0 reads a station, "12+34.56". On failure: 0.0, a message
    // when showMessage is 1, and the reason in error when given.
    double EvalDistanceInput(const CString& text, int inputUnit, int outputUnit, int showMessage, CString* error,
                             int pointPairs, int operators) const;
    // The angle or direction typed in text; inputUnit 0 the current angle
    // unit, outputUnit 0 decimal degrees. Under quadrant bearings and with
    // noBearing not 1, a leading digit 1 to 4 names the quadrant.
    double EvalDirectionInput(const CString& text, int inputUnit, int outputUnit, int showMessage, CString* error,
                              int pointPairs, int operators, int noBearing) const;

    // --- Point look-ups, text, files, plane geometry, handheld type ---

    // Not owned; null: no point store.
    void SetHost(ISurveyUtilityHost* host) { m_host = host; }
    // The program's own "point not found" message.
    static void ShowNotFoundMessage();
    ISurveyUtilityHost* GetHost() const { return m_host; }

    // 1 when the job holds the name; message 1 tells the user otherwise.
    int CheckPointExists(const CString& name, int message) const;
    int ResolvePointRef(const CString& name, CgPoint** point, int message) const;
    int ReadPointById(const CString& name, Pnt* pnt, int message) const;

    // The decimal number at the start of text; 0.0 when none. Only for a
    // file whose format defines that reading: a typed number is read with
    // the refusing form below.
    static double ParseNumber(const CString& text);
    // The whole text as one number of `form` (a sign in front, one point,
    // an exponent where allowed); false, value left alone, for anything
    // else: nothing is dropped to make the rest read.
    static bool ParseNumber(const CString& text, double* value, kv::number::Form form = {});
    // Each character's low 8 bits, then a 0 byte; size 0: no limit.
    static void ToAnsi(const CString& text, char* buffer, int size);
    // count 0: up to the 0 byte.
    static void FromAnsi(const char* bytes, CString& out, int count);
    static CString AnsiToString(const char* bytes, int count);

    // 1 when path names a folder (letter case ignored); the found folder is
    // then the path's parent, the name as stored and a closing '/'.
    int FindFolder(const CString& path);
    // 1 when a file matches the pattern's '*' and '?' (letter case ignored);
    // the found file is then the pattern's folder and the matched name.
    int FindFile(const CString& pattern);
    CString GetFoundFolder() const { return m_foundFolder; }
    CString GetFoundFile() const { return m_foundFile; }

    // Centre of the circle through three points; 0 when they are on one line.
    static int IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                              double* cy);
    // 0 for parallel lines.
    static int LineLineIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                 double y4, double* x, double* y);
    // 0 when the line misses the circle or its two points coincide.
    static int LineCircleIntersect(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                                   double* xa, double* ya, double* xb, double* yb);

    int IsJuniperHandheld() const;
    int IsPs236Handheld() const;
    // Texts in any case; the tests the two above make of the platform texts.
    static int IsJuniperPlatform(const CString& manufacturer, const CString& oem);
    static int IsPs236Platform(const CString& manufacturer, const CString& oem);
    void DetectHandheldType();
    int GetHandheldType() const { return m_handheldType; }
    // 1 lets a receiver keep its model's own feed of modem corrections;
    // anything else sends them through the controller's COM ports.
    int GetModemPortFlag() const { return m_modemPortFlag; }
    void SetModemPortFlag(int flag) { m_modemPortFlag = flag; }

private:
    void ShowNotFound() const;
    CgPoint* LookUp(const CString& name) const;

    int m_lengthUnit = 1;
    int m_defLengthUnit = 1;
    int m_angleUnit = 8;
    int m_defAngleUnit = 8;
    int m_areaUnit = 13;
    int m_volumeUnit = 19;
    int m_direction = 0;
    int m_defDirection = 0;
    int m_stationFormat = 1;
    int m_lengthPrec = 3;
    int m_defLengthPrec = 3;
    int m_anglePrec = 0;
    int m_defAnglePrec = 0;
    double m_scaleFactor = 1.0;
    double m_defScaleFactor = 1.0;
    int m_correction = 0;
    int m_defCorrection = 0;
    int m_coordinateOrder = 1;
    double m_coordNorthing = 0.0;
    double m_coordEasting = 0.0;
    double m_coordElevation = 0.0;
    CString m_foundFolder;
    CString m_foundFile;
    int m_handheldType = 0;
    int m_modemPortFlag = 1;
    ISurveyUtilityHost* m_host = nullptr;
};
