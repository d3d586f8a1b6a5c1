// The record of one scan job: area, resolution, filters and options, and the
// progress, data file and times of the scan while and after it runs.
#pragma once

#include <atomic>
#include <vector>

#include "core/CString.h"

// A local date and time as a day count (days since 30 December 1899, the
// fraction the time of day), with its validity.
struct ScanDateTime {
    double days = 0.0;
    int valid = 0;
    // The current local date and time.
    static ScanDateTime Now();
};

class CScanParameters {
public:
    enum AreaType { kRectangle = 0, kFullDome = 1, kPolygon = 2, kHzVWindow = 3, kPartialDome = 4 };

    CScanParameters();
    CScanParameters(const CScanParameters& other);
    CScanParameters& operator=(const CScanParameters& other);
    virtual ~CScanParameters() = default;

    // Values of 5 and above are ignored.
    void SetAreaType(int type);
    int GetAreaType() const { return m_areaType; }
    // The create request knows no partial dome: it asks for a rectangle.
    int GetRequestAreaType() const;
    // The area code of the raw scan record, the numbering of the survey
    // block's names: 0 rectangle, 1 full dome, 2 polygon, 3 window.
    int GetRecordAreaType() const;
    // The area type a record's area code stands for.
    static int AreaTypeFromRecord(int code);

    // 0 full, 1 middle, 2 low, 3 adaptive (stop and go).
    void SetScanRate(int rate);
    int GetScanRate() const { return m_scanRate; }
    int GetScanMode() const { return m_scanMode; }
    void SetStoreSNR(int on) { m_storeSNR = on ? 1 : 0; }
    int GetStoreSNR() const { return m_storeSNR; }
    void SetArtifactFilter(int on) { m_artifactFilter = on ? 1 : 0; }
    int GetArtifactFilter() const { return m_artifactFilter; }
    // Working distance unit.
    void SetReferenceDistance(double distance) { m_referenceDistance = distance; }
    double GetReferenceDistance() const { return m_referenceDistance; }
    // Degrees.
    void SetResolutionHz(double degrees) { m_resolutionHz = degrees; }
    double GetResolutionHz() const { return m_resolutionHz; }
    void SetResolutionV(double degrees) { m_resolutionV = degrees; }
    double GetResolutionV() const { return m_resolutionV; }
    void SetDistanceFilter(int on) { m_distanceFilter = on ? 1 : 0; }
    int GetDistanceFilter() const { return m_distanceFilter; }
    // Working distance unit.
    void SetMinDistance(double distance) { m_minDistance = distance; }
    double GetMinDistance() const { return m_minDistance; }
    void SetMaxDistance(double distance) { m_maxDistance = distance; }
    double GetMaxDistance() const { return m_maxDistance; }

    // The extents directions: horizontal and zenith angle in degrees.
    int GetPointCount() const { return static_cast<int>(m_hz.size()); }
    void AddPoint(double hzDegrees, double zenithDegrees);
    void SetPoint(int index, double hzDegrees, double zenithDegrees);
    // Degrees of direction index; the outputs stay as they are for an index
    // outside the list.
    void GetPoint(int index, double* hzDegrees, double* zenithDegrees) const;
    // The same in radians.
    void GetPointRadians(int index, double* hz, double* zenith) const;
    void ClearPoints();

    // Percent; a changed value is announced to the main window
    // ("T2_ScanProgress"). Written by the instrument's receive thread.
    void SetProgress(int percent);
    int GetProgress() const { return m_progress.load(); }
    // Progress 0 and no data file.
    void ResetProgress();
    void SetDataFileName(const CString& name) { m_dataFile = name; }
    // full 1: as the instrument sent it; else the bare file name without
    // quotation marks.
    CString GetDataFileName(int full) const;
    int IsComplete() const;

    ScanDateTime GetStartTime() const { return m_start; }
    void SetStartTime(const ScanDateTime& time) { m_start = time; }
    ScanDateTime GetEndTime() const { return m_end; }
    void SetEndTime(const ScanDateTime& time) { m_end = time; }

    void SetVideoEnabled(int on) { m_videoEnabled = on ? 1 : 0; }
    int GetVideoEnabled() const { return m_videoEnabled; }
    void SetVideoSelection(int index) { m_videoSelection = index; }
    int GetVideoSelection() const { return m_videoSelection; }
    void SetVideoNumber(int number) { m_videoNumber = number; }
    int GetVideoNumber() const { return m_videoNumber; }
    void SetVideoLevel(int level) { m_videoLevel = level; }
    int GetVideoLevel() const { return m_videoLevel; }
    int IsVideoAvailable() const;

private:
    void CopyFrom(const CScanParameters& other);

    int m_areaType = kPolygon;
    int m_scanRate = 0;
    int m_scanMode = 0;
    int m_storeSNR = 1;
    int m_artifactFilter = 0;
    double m_referenceDistance = 20.0;
    double m_resolutionHz = 0.1;
    double m_resolutionV = 0.1;
    int m_distanceFilter = 0;
    double m_minDistance = 3.4028234663852886e+38;
    double m_maxDistance = -3.4028234663852886e+38;
    std::vector<double> m_hz;
    std::vector<double> m_zenith;
    std::atomic<int> m_progress{0};
    CString m_dataFile;
    ScanDateTime m_start;
    ScanDateTime m_end;
    int m_videoEnabled = 1;
    int m_videoSelection = 0;
    int m_videoNumber = 10;
    int m_videoLevel = 0;
};
