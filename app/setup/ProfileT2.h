// A total-station profile: one named set of instrument settings (make and
// model, the two links, radio, prism offsets, EDM limits, tolerances, search
// window, target-height presets, level settings, current targets), kept by
// the driver in a list and in the settings file.
#pragma once

#include "app/totalstation/T2.h"
#include "core/CString.h"

// The radio link of a profile.
class CRadio {
public:
    // Connection kinds: 0 automatic, 1 plain, 2 to 7 as chosen, 8 the
    // handheld's radio cap, 9 the handheld's internal radio extension.
    static constexpr int kAutomatic = 0;
    static constexpr int kPlain = 1;
    static constexpr int kRadioCap = 8;
    static constexpr int kInternalRadio = 9;

    virtual ~CRadio() = default;

    int GetConnection() const { return m_connection; }
    // 10 and above become 1.
    void SetConnection(int kind) { m_connection = kind >= 10 ? kPlain : kind; }
    int GetChannel() const { return m_channel; }
    void SetChannel(int channel) { m_channel = channel; }
    int GetStationAddress() const { return m_stationAddress; }
    void SetStationAddress(int address) { m_stationAddress = address; }
    int GetRemoteAddress() const { return m_remoteAddress; }
    void SetRemoteAddress(int address) { m_remoteAddress = address; }

    // The kind to use for the model (model code): an automatic or
    // unavailable kind resolves to the plain one, which is stored unless
    // the automatic kind stays for a model without a built-in radio.
    int GetEffectiveConnection(UINT modelCode);
    // Stores the resolved kind; 1.
    int Resolve(UINT modelCode);

private:
    int m_connection = kAutomatic;
    int m_channel = 1;
    int m_stationAddress = 1;
    int m_remoteAddress = 1;
};

// The handheld's radio cap device; no part of the system opens it.
class CRadio_CTR16Cap {
public:
    virtual ~CRadio_CTR16Cap() = default;
    int IsAvailable() const { return 0; }
    void Close() { m_handle = -1; }

private:
    int m_handle = -1;
};

// The handheld's internal radio extension; never loaded here.
class CRadio_PS236EXT {
public:
    virtual ~CRadio_PS236EXT() = default;
    int IsAvailable() const { return 0; }
    void Close() {}
};

class CProfileT2 {
public:
    CProfileT2() { Reset(); }
    virtual ~CProfileT2() = default;

    // Every field back to its default, both ports to their model defaults.
    void Reset();
    // Copies other whole, except the current EDM mode index, which stays.
    void Assign(const CProfileT2& other);
    // 0 the instrument port, 1 the second port, else null.
    PortSettings* GetPort(int index);
    const PortSettings* GetPort(int index) const;
    // Port defaults, then port -1 (none chosen); the instrument port gets
    // the model's own where it has them.
    void ResetPort(int index);
    // The 3D laser device: its model code, instrument port 70 at 115200 baud.
    void SetRanvexDefaults();

    // 20, 30 or 60 seconds of arc a division; anything else is 30.
    void SetLevelSecDiv(int value);
    int GetLevelSecDiv() const;
    // Minutes of arc; at or below 1.0 or above 6.0 become 6.0 (non-zero
    // returned when replaced).
    int SetLevelTolerance(double value);
    double GetLevelTolerance() const;
    void SetCheckLevel(int flag) { m_checkLevel = flag; }
    int GetCheckLevel() const { return m_checkLevel; }

    int GetForesightIndex() const { return m_foresightIndex; }
    void SetForesightIndex(int index) { m_foresightIndex = index; }
    int GetBacksightIndex() const { return m_backsightIndex; }
    void SetBacksightIndex(int index) { m_backsightIndex = index; }

    CRadio& GetRadio() { return m_radio; }
    const CRadio& GetRadio() const { return m_radio; }
    CSearchSettings& GetSearchSettings() { return m_search; }
    const CSearchSettings& GetSearchSettings() const { return m_search; }
    CTH_Data& GetHeightPresets() { return m_presets; }
    const CTH_Data& GetHeightPresets() const { return m_presets; }

    CString m_name;
    UINT m_modelCode = 0;
    double m_prismOffsetFS = 0.0;  // metres
    double m_prismOffsetBS = 0.0;
    double m_prismOffsetRL = 0.0;
    int m_prismOffsetApply = 1;
    double m_targetHeightTemp = 0.0;  // metres
    int m_edmModeIndex = 0;           // kept while running only
    int m_edmTimeOut = -1;            // seconds; -1 or 0: the model's
    double m_edmDistMin = 0.0;        // metres
    double m_edmDistMax = 10000.0;
    double m_edmDistStdDev = 0.01;
    double m_toleranceHorzAngle = 30.0;  // seconds of arc
    double m_toleranceVertAngle = 30.0;
    double m_toleranceDistance = 0.01;   // metres
    int m_guideLightLevel = 3;
    int m_userAtInstrument = 1;
    int m_edmSetupRequested = 0;  // the EDM set-up is sent when connecting

private:
    PortSettings m_ports[2];
    CRadio m_radio;
    CSearchSettings m_search;
    CTH_Data m_presets;
    int m_levelSecDiv = 30;
    double m_levelTolerance = 6.0;
    int m_checkLevel = 0;
    int m_foresightIndex = 0;
    int m_backsightIndex = 0;
};
