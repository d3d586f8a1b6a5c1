// The survey record of the job's total-station work (station setups, their
// orientation and the scans run from them) and the points found in a PelXML
// block; written into the job file as the LandXML Survey section and as the
// survey of the embedded PelXML block. Rebuilt from the raw-data log, never
// read back from the job file.
#pragma once

#include <vector>

#include "core/CString.h"
#include "model/DoubleCollection.h"

class FStream;

// An ordered list of owned elements; deleting it deletes them, last first.
template <class T>
class PelOwnedList {
public:
    PelOwnedList() = default;
    PelOwnedList(const PelOwnedList&) = delete;
    PelOwnedList& operator=(const PelOwnedList&) = delete;
    virtual ~PelOwnedList()
    {
        while (!m_items.empty()) {
            delete m_items.back();
            m_items.pop_back();
        }
    }

    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The element at index; null outside 0 .. count - 1.
    T* GetAt(int index) const
    {
        if (index < 0 || index >= GetCount())
            return nullptr;
        return m_items[static_cast<size_t>(index)];
    }
    // Takes ownership; 0 and nothing changed for a null element.
    int Add(T* item)
    {
        if (!item)
            return 0;
        m_items.push_back(item);
        return 1;
    }
    // Deletes the elements from index count on (those added after the
    // list held count); nothing below 0 or past the end.
    void RemoveFrom(int count)
    {
        while (count >= 0 && GetCount() > count) {
            delete m_items.back();
            m_items.pop_back();
        }
    }

private:
    std::vector<T*> m_items;
};

// One scan run from a setup. Angles and distances stay as the raw-data
// records carry them.
class CPelScan {
public:
    CPelScan() = default;
    virtual ~CPelScan() = default;

    void setName(const CString& v) { m_name = v; }
    void setState(const CString& v) { m_state = v; }
    void setTimeCreated(const CString& v) { m_timeCreated = v; }
    void setTimeModified(const CString& v) { m_timeModified = v; }
    // 0 rectangular, 1 full dome, 2 polygon, 3 horizontal and vertical
    // limits; any other code leaves no area type.
    void setAreaType(int code);
    // 0 continuous, 1 stop and go; others none.
    void setScanMode(int code);
    // 0 full, 1 middle, 2 low, 3 adaptive; others "Invalid".
    void setScanRate(int code);
    // Keeps the file's base name: no folder, no extension, no double quotes.
    void setFileName(const CString& path);
    void setAngleResolutionHz(double v) { m_resHz = v; }
    void setAngleResolutionV(double v) { m_resV = v; }
    void setDistanceFilter(int on) { m_distanceFilter = on; }
    void setMinDistance(double v) { m_minDistance = v; }
    void setMaxDistance(double v) { m_maxDistance = v; }
    // One direction that bounds the scanned area.
    void addDefinitionPoint(double horizAngle, double zenithAngle);

    const CString& getName() const { return m_name; }
    const CString& getState() const { return m_state; }
    const CString& getAreaTypeName() const { return m_areaType; }
    const CString& getScanMode() const { return m_scanMode; }
    const CString& getScanRate() const { return m_scanRate; }
    const CString& getFileName() const { return m_fileName; }
    int getDefinitionPointCount() const { return static_cast<int>(m_horiz.size()); }

    void writeScan(FStream& out) const;
    void writeDefinition(FStream& out) const;
    void writeTransformation(FStream& out) const;

private:
    CString m_name;
    CString m_state;
    CString m_timeCreated;
    CString m_timeModified;
    CString m_areaType;
    CString m_scanMode;
    CString m_scanRate;
    CString m_fileName;
    double m_resHz = 0.0;
    double m_resV = 0.0;
    int m_distanceFilter = 0;
    double m_minDistance = 0.0;
    double m_maxDistance = 0.0;
    std::vector<double> m_horiz;
    std::vector<double> m_zenith;
};

class CPelScanCollection : public PelOwnedList<CPelScan> {};

// One station setup as LandXML knows it.
class CInstrumentSetup {
public:
    CInstrumentSetup() = default;
    virtual ~CInstrumentSetup() = default;

    // InstrumentSetup with InstrumentPoint.
    virtual void toXml(FStream& out);

    void setId(int id) { m_id = id; }
    void setStationName(const CString& v) { m_stationName = v; }
    void setTimeStamp(const CString& v) { m_timeStamp = v; }
    // Metres or job units as the raw-data log holds it; an unset value
    // (UNSET_VALUE) writes no instrumentHeight.
    void setInstrumentHeight(double v) { m_instrumentHeight = v; }
    // Decimal degrees; marks the setup oriented.
    void setOrientationAzimuth(double v)
    {
        m_orientationAzimuth = v;
        m_orientationSet = 1;
    }
    void setNorthing(double v) { m_point.setNorthing(v); }
    void setEasting(double v) { m_point.setEasting(v); }
    void setElevation(double v) { m_point.setElevation(v); }

    int getId() const { return m_id; }
    const CString& getStationName() const { return m_stationName; }
    const CString& getTimeStamp() const { return m_timeStamp; }
    double getInstrumentHeight() const { return m_instrumentHeight; }
    int isOriented() const { return m_orientationSet; }
    double getOrientationAzimuth() const { return m_orientationAzimuth; }
    const DoubleCollection& getInstrumentPoint() const { return m_point; }

private:
    int m_id = 0;
    CString m_stationName;
    CString m_timeStamp;
    double m_instrumentHeight = 0.0;
    int m_orientationSet = 0;
    double m_orientationAzimuth = 0.0;
    DoubleCollection m_point;
};

// A setup as the PelXML block knows it: how it was oriented and its scans.
class CPelInstrumentSetup : public CInstrumentSetup {
public:
    CPelInstrumentSetup() = default;

    // "knownBacksight" or "setOrientation".
    void setSetupMethod(const CString& v) { m_setupMethod = v; }
    const CString& getSetupMethod() const { return m_setupMethod; }
    CPelScanCollection& getScans() { return m_scans; }
    const CPelScanCollection& getScans() const { return m_scans; }

    // The PelXML InstrumentSetup with its scans.
    void writeSetup(FStream& out) const;

private:
    CString m_setupMethod;
    CPelScanCollection m_scans;
};

class CInstrumentSetupCollection : public PelOwnedList<CInstrumentSetup> {};

// A point read from a PelXML block; every value kept as the text read.
class CPelPoint {
public:
    CPelPoint() = default;
    virtual ~CPelPoint() = default;

    void setUniqueID(const CString& v) { m_uniqueID = v; }
    void setCode(const CString& v) { m_code = v; }
    void setN(const CString& v) { m_n = v; }
    void setE(const CString& v) { m_e = v; }
    void setHghthO(const CString& v) { m_hghthO = v; }
    void setHghtE(const CString& v) { m_hghtE = v; }
    const CString& getUniqueID() const { return m_uniqueID; }
    const CString& getCode() const { return m_code; }
    const CString& getN() const { return m_n; }
    const CString& getE() const { return m_e; }
    const CString& getHghthO() const { return m_hghthO; }
    const CString& getHghtE() const { return m_hghtE; }

private:
    CString m_uniqueID;
    CString m_code;
    CString m_n;
    CString m_e;
    CString m_hghthO;
    CString m_hghtE;
};

class CPelPointCollection : public PelOwnedList<CPelPoint> {};

// The job's survey: its name and its setups in the order they were made.
class CSurvey {
public:
    CSurvey() = default;
    CSurvey(const CSurvey&) = delete;
    CSurvey& operator=(const CSurvey&) = delete;
    virtual ~CSurvey() = default;

    // The LandXML Survey section: SurveyHeader and every setup.
    virtual void toXml(FStream& out);

    void setName(const CString& v) { m_name = v; }
    const CString& getName() const { return m_name; }
    CInstrumentSetupCollection& getSetups() { return m_setups; }
    const CInstrumentSetupCollection& getSetups() const { return m_setups; }
    // 1 when a PelXML setup holds at least one scan: only then is the
    // survey written at all.
    int HasScans() const;

private:
    CString m_name;
    CInstrumentSetupCollection m_setups;
};

class CPelSurvey : public CSurvey {
public:
    // The PelXML Survey element with every PelXML setup.
    virtual void writePelXML(FStream& out);
};
