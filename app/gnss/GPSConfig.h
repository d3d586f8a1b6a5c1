// The GNSS profile set: the named receiver profiles, the one in use and the
// profile remembered for each mode (rover, reference, demo).
#pragma once

#include <vector>

#include "core/CString.h"

class CGPSConfig {
public:
    // Profile modes.
    enum { ModeRover = 4, ModeReference = 16, ModeDemo = 32 };

    struct Profile {
        CString name;
        int mode = ModeRover;
    };

    // Adds a profile; its index.
    int AddProfile(const CString& name, int mode);
    int GetProfileCount() const { return static_cast<int>(m_profiles.size()); }
    // The profile of that index; null when there is none.
    const Profile* GetProfile(int index) const;
    // Remembers a profile (index, -1 for none) for its mode.
    void SetProfileOfMode(int mode, int index);
    int GetProfileIndexOfMode(int mode) const;
    // Activates the remembered profile of that mode; no change when the mode
    // has none (-1) or the index is out of range.
    void SelectProfileOfMode(int mode);
    int GetCurrentIndex() const { return m_current; }
    // The profile in use; null when none is.
    const Profile* GetCurrentProfile() const { return GetProfile(m_current); }

private:
    static int Slot(int mode);

    std::vector<Profile> m_profiles;
    int m_current = -1;
    int m_ofMode[3] = {-1, -1, -1};  // rover, reference, demo
};
