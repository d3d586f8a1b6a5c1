#include "app/gnss/G2.h"

G2::G2() = default;

G2::~G2() { Disconnect(0); }

int G2::Connect()
{
    Disconnect(0);
    const CGPSConfig::Profile* profile = m_config.GetCurrentProfile();
    if (!profile)
        return 0;
    if (profile->mode == CGPSConfig::ModeDemo)
        m_driver = std::make_unique<G2Demo>();
    if (!m_driver)
        return 0;
    if (m_driver->Connect())
        return 1;
    Disconnect(0);
    return 0;
}

void G2::Disconnect(int)
{
    if (m_driver) {
        m_driver->Disconnect();
        m_driver.reset();
    }
    ResetState();
}

void G2::ResetState() {}

CString G2::GetProfileName() const
{
    const CGPSConfig::Profile* profile = m_config.GetCurrentProfile();
    return profile ? profile->name : CString();
}
