// The raw-data log of the open project: how it records (settings the
// program file carries).
#pragma once

class CTDSRaw {
public:
    CTDSRaw();
    virtual ~CTDSRaw();
    CTDSRaw(const CTDSRaw&) = delete;
    CTDSRaw& operator=(const CTDSRaw&) = delete;

    // "EP+Record": a measured point is stored with its observation.
    int GetEPRecord() const { return m_epRecord; }
    void SetEPRecord(int on) { m_epRecord = on ? 1 : 0; }
    // "TimeStamp": records carry the time.
    int GetTimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(int on) { m_timeStamp = on ? 1 : 0; }

private:
    int m_epRecord = 1;
    int m_timeStamp = 0;
};
