/*
 * Resolves the radio link a profile can really use and resets, copies and bounds its settings.
 * Port defaults depend on the model code, so the code has to be in place before ResetPort runs.
 * Out-of-range values are replaced by a default, not refused.
 */
#include "app/setup/ProfileT2.h"

#include <cmath>

namespace {

constexpr UINT kModelVK = 0x20008;
constexpr UINT kModelRanvex3D = 0x20000001;

// The robots that can reach the instrument through the handheld's built-in
// radio.
bool HasBuiltInRadioOption(UINT code)
{
    return code == 0x10001 || code == 0x10010 || code == 0x10040 || code == 0x10080 || code == 0x10000002;
}

}  // namespace

int CRadio::GetEffectiveConnection(UINT modelCode)
{
    // The handheld's radio extension and radio cap are never present here,
    // so their kinds fall back to the plain one.
    const CRadio_PS236EXT extension;
    const CRadio_CTR16Cap cap;
    switch (m_connection) {
    case kAutomatic:
        // Automatic is left stored here, so a later change to a model with a built-in radio is
        // resolved anew. Past this test the plain kind overwrites it.
        if (!HasBuiltInRadioOption(modelCode))
            return kPlain;
        if (extension.IsAvailable())
            return kInternalRadio;
        m_connection = kPlain;
        return kPlain;
    case kInternalRadio:
        if (extension.IsAvailable())
            return kInternalRadio;
        m_connection = kPlain;
        return kPlain;
    case kRadioCap:
        if (cap.IsAvailable())
            return kRadioCap;
        m_connection = kPlain;
        return kPlain;
    default:
        // Kinds 2 to 7 pass through as chosen. SetConnection lets negative numbers in, and they
        // are caught here: -3 becomes 1 and is stored.
        if (m_connection < 0 || m_connection > kInternalRadio) {
            m_connection = kPlain;
            return kPlain;
        }
        return m_connection;
    }
}

int CRadio::Resolve(UINT modelCode)
{
    GetEffectiveConnection(modelCode);
    return 1;
}

void CProfileT2::Reset()
{
    const int edmIndex = 0;
    m_name.Empty();
    m_modelCode = 0;
    m_prismOffsetFS = m_prismOffsetBS = m_prismOffsetRL = 0.0;
    m_prismOffsetApply = 1;
    m_targetHeightTemp = 0.0;
    m_edmModeIndex = edmIndex;
    m_edmTimeOut = -1;
    m_edmDistMin = 0.0;
    m_edmDistMax = 10000.0;
    m_edmDistStdDev = 0.01;
    m_toleranceHorzAngle = 30.0;
    m_toleranceVertAngle = 30.0;
    m_toleranceDistance = 0.01;
    m_guideLightLevel = 3;
    m_userAtInstrument = 1;
    m_edmSetupRequested = 0;
    m_radio = CRadio();
    m_search = CSearchSettings();
    m_presets = CTH_Data();
    m_levelSecDiv = 30;
    m_levelTolerance = 6.0;
    m_checkLevel = 0;
    m_foresightIndex = 0;
    m_backsightIndex = 0;
    // The model code is already 0 at this point, so neither port takes model defaults and both end
    // with port -1.
    ResetPort(0);
    ResetPort(1);
}

void CProfileT2::Assign(const CProfileT2& other)
{
    if (&other == this)
        return;
    // The memberwise copy overwrites the EDM index too, so it is saved before and put back after.
    const int edmIndex = m_edmModeIndex;
    *this = other;
    m_edmModeIndex = edmIndex;
}

PortSettings* CProfileT2::GetPort(int index) { return index == 0 || index == 1 ? &m_ports[index] : nullptr; }

const PortSettings* CProfileT2::GetPort(int index) const
{
    return index == 0 || index == 1 ? &m_ports[index] : nullptr;
}

void CProfileT2::ResetPort(int index)
{
    if (index != 0 && index != 1)
        return;
    PortSettings& port = m_ports[index];
    port = PortSettings();
    // Stays -1 unless the model below names a port of its own; the second port never gets one.
    port.m_port = -1;
    if (index == 1)
        return;
    if (m_modelCode == kModelVK) {
        port.m_port = 1;
        port.m_baud = 1200;
        port.m_dataBits = 7;
        port.m_stopBits = 1;
        port.m_parity = 2;
    } else if (m_modelCode == kModelRanvex3D) {
        port.m_port = 70;
        port.m_baud = 115200;
    }
    // The robots' internal-radio default needs the handheld's radio
    // extension, which this system never has.
}

void CProfileT2::SetRanvexDefaults()
{
    // Must precede ResetPort, which picks the port values by this code. The second port and all
    // other settings are left alone.
    m_modelCode = kModelRanvex3D;
    ResetPort(0);
}

void CProfileT2::SetLevelSecDiv(int value) { m_levelSecDiv = value == 20 || value == 30 || value == 60 ? value : 30; }

int CProfileT2::GetLevelSecDiv() const
{
    return m_levelSecDiv == 20 || m_levelSecDiv == 30 || m_levelSecDiv == 60 ? m_levelSecDiv : 30;
}

int CProfileT2::SetLevelTolerance(double value)
{
    // Written as a negated comparison so that a NaN is replaced as well. A value of 1.0 gives 6.0
    // and returns 1, while 2.5 is stored and returns 0.
    if (!(value > 1.0) || value > 6.0) {
        m_levelTolerance = 6.0;
        return 1;
    }
    m_levelTolerance = value;
    return 0;
}

double CProfileT2::GetLevelTolerance() const
{
    // Only the listed steps are answered, with 0.001 of slack for rounding: a stored 2.0004 comes
    // back as 2.0004, a stored 2.5 reads as 6.0.
    for (double allowed : {2.0, 3.0, 4.0, 6.0})
        if (std::fabs(m_levelTolerance - allowed) <= 0.001)
            return m_levelTolerance;
    return 6.0;
}
