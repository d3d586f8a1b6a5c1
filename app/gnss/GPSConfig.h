// The GNSS profile set: the named receiver profiles, the working copy of the
// one in use (the active profile), the profile last chosen for each mode
// (rover, reference, demo), the model-table row of the active receiver and
// the built-in antennas. Used on the user-interface thread only; receiver
// drivers read the active profile while they connect.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "app/gnss/G2Antenna.h"
#include "app/gnss/G2Model.h"
#include "app/gnss/G2Profile.h"
#include "core/CString.h"

namespace tinyxml2 {
class XMLElement;
}
class CBTDeviceCollection;
class CComboEx;
class CTDSRaw;
class G2CorrectionServerList;

class CGPSConfig {
public:
    // Profile modes.
    enum { ModeRover = 4, ModeReference = 16, ModeDemo = 32 };
    // Kinds of GetAntennaHeight.
    enum { HeightMeasured = 0, HeightL1 = 1, HeightARP = 2 };

    CGPSConfig();
    virtual ~CGPSConfig();
    CGPSConfig(const CGPSConfig&) = delete;
    CGPSConfig& operator=(const CGPSConfig&) = delete;

    // The GNSS manager's profile set; null while the application has none.
    static CGPSConfig* GetManagerConfig();

    // --- Receiver-model table ---

    static UINT GetBrand(UINT code) { return code & 0xFFFF0000u; }
    // 1 when a model of the brand supports every mode of the set.
    static int IsBrandAvailable(UINT modes, UINT brand);
    // Copies the row of that code into the model copy; a code no row has
    // takes the lowest code of its brand, a brand without rows changes nothing.
    void CopyModelRecord(UINT code);
    void RefreshModelRecord() { CopyModelRecord(m_active.Model); }
    // 1 when position is inside text and holds "1".
    static int HasCapability(const char* text, int position);
    // The port-mask bit of port label index (0 to 9); 1 for any other index.
    static UINT PortBit(int index);
    // The models of the brand supporting every mode of the set, the active
    // profile's model selected (and copied).
    void FillModelCombo(CComboEx* combo, UINT modes, UINT brand);
    // The correction formats of the model copy, as the active profile's mode
    // offers them.
    void FillCorrectionFormats(CComboEx* combo) const;
    const structModelG2& GetModel() const { return m_model; }
    structModelG2& GetModel() { return m_model; }

    // --- Antennas ---

    // Built on first use: most profile sets (a settings file read, a
    // driver's own copy) never look at an antenna.
    G2AntennaList* GetAntennaList() { return &Antennas(); }
    const G2AntennaList* GetAntennaList() const { return &Antennas(); }
    // Metres: the measured height (HeightMeasured), the height of the L1
    // phase centre (HeightL1) or of the antenna reference point (HeightARP)
    // above the ground mark; 0 without an antenna or measure point, or when
    // a slant height is shorter than the point's radius.
    double GetAntennaHeight(int type) const;

    // --- Profile set ---

    structProfileG2& GetActiveProfile() { return m_active; }
    const structProfileG2& GetActiveProfile() const { return m_active; }
    int GetProfileCount() const { return static_cast<int>(m_profiles.size()); }
    // The list entry of that index; null when there is none.
    const structProfileG2* GetProfile(int index) const;
    // Names the active profile, appends a copy of it and selects that.
    // Returns the new index.
    int AddProfile(const CString& name, int mode);
    // Copies the entry into the active profile and remembers it for its mode;
    // the model copy follows the active profile in any case.
    void SelectProfile(int index);
    // Selects the profile remembered for the mode (4, 16, 32) unless none is.
    void SelectProfileOfMode(int mode);
    // The remembered index of a mode (-1 none; also for other modes).
    int GetProfileIndexOfMode(int mode) const;
    void SetProfileOfMode(int mode, int index);
    // The remembered index of the active profile's mode.
    int GetCurrentIndex() const { return GetProfileIndexOfMode(m_active.Mode); }
    // Writes the active profile back to the entry it came from, when that
    // entry still has its name.
    void StoreActiveProfile();
    // Deletes the entry; the remembered indices follow the shift.
    void RemoveProfile(int index);
    void RemoveAllProfiles() { m_profiles.clear(); }
    // Every profile deleted, the remembered indices 0, the active profile reset.
    void Clear();
    // The profiles of the mode, by list index; for the three modes the
    // remembered one (or the nearest) is selected and becomes the active one.
    void FillProfileCombo(CComboEx* combo, int mode);
    void ResetActiveProfile();
    // Forces the active profile to what its receiver model allows.
    void ValidateProfile();

    // --- Settings file ---

    // Appends "GNSS_Profiles" under parent (nothing without one).
    void Save(tinyxml2::XMLElement* parent);
    // Replaces the set from parent's "GNSS_Profiles"; nothing changes without it.
    void Load(tinyxml2::XMLElement* parent, CBTDeviceCollection* devices);

    // --- Older settings and defaults ---

    // Takes over the GNSS groups of an older program settings file (null:
    // the program folder's); servers made of their casters go to servers
    // (null: the GNSS manager's).
    void MigrateIni(const wchar_t* path, CBTDeviceCollection* devices, G2CorrectionServerList* servers = nullptr);
    // Fills profile from one old profile group of the loaded INI groups.
    void ReadIniProfile(structProfileG2& profile, const wchar_t* group, CBTDeviceCollection* devices);
    // The default profiles for the application's handheld, on an emptied set.
    void SetDefaults();
    void SetDefaults(int handheldType);

    // --- Configuration menu and pages ---

    void ShowConfigurationMenu();
    void EditReceiver();
    // set: 0 .. 2.
    void EditTolerance(int set);
    void EditReference();
    void EditAntenna();
    void EditAutoRecord();
    void EditProfile();
    void EditModem();
    // kind: the correction link (4 radio, 32 or 256 L-band).
    void EditRadio(int kind);
    // 1 when the radio of link 4 is set up through the receiver (the radio
    // dialog) rather than on the radio page.
    static int UsesRadioDialog(const structProfileG2& profile);
    void ChooseToleranceMode();
    // Notes the tolerances in force in the raw-data log (raw; null: the
    // application's) when they changed since the last note.
    void LogTolerances(CTDSRaw* raw = nullptr);
    // A new connection notes the tolerances again with its first point.
    void ForgetLoggedTolerances()
    {
        m_lastRT.Empty();
        m_lastPP.Empty();
    }
    // The two notes LogTolerances writes for the active profile.
    CString ToleranceNoteRealTime() const;
    CString ToleranceNotePostProcess() const;

    // Validates and saves the settings file after a change.
    void ValidateAndSave();

private:
    int* Remembered(int mode);
    const int* Remembered(int mode) const;
    // Parsers on a driver's monitor thread ask for antenna heights while the
    // user-interface thread may too: the list is built once, by either.
    G2AntennaList& Antennas() const;

    CString m_lastRT;
    CString m_lastPP;
    structModelG2 m_model {};
    structProfileG2 m_active;
    std::vector<std::unique_ptr<structProfileG2>> m_profiles;
    int m_selDemo = 0;
    int m_selRover = 0;
    int m_selReference = 0;
    mutable std::once_flag m_antennasBuilt;
    mutable std::atomic<bool> m_antennasReady{false};
    mutable std::unique_ptr<G2AntennaList> m_antennas;
};
