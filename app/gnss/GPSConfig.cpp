#include "app/gnss/GPSConfig.h"

int CGPSConfig::AddProfile(const CString& name, int mode)
{
    m_profiles.push_back({name, mode});
    return static_cast<int>(m_profiles.size()) - 1;
}

const CGPSConfig::Profile* CGPSConfig::GetProfile(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_profiles.size()))
        return nullptr;
    return &m_profiles[static_cast<size_t>(index)];
}

int CGPSConfig::Slot(int mode)
{
    switch (mode) {
    case ModeRover:
        return 0;
    case ModeReference:
        return 1;
    case ModeDemo:
        return 2;
    default:
        return -1;
    }
}

void CGPSConfig::SetProfileOfMode(int mode, int index)
{
    if (const int slot = Slot(mode); slot >= 0)
        m_ofMode[slot] = index;
}

int CGPSConfig::GetProfileIndexOfMode(int mode) const
{
    const int slot = Slot(mode);
    return slot >= 0 ? m_ofMode[slot] : -1;
}

void CGPSConfig::SelectProfileOfMode(int mode)
{
    const int index = GetProfileIndexOfMode(mode);
    if (index >= 0 && GetProfile(index))
        m_current = index;
}
