#include "app/setup/SetupManager.h"

namespace {
CSetupManager* g_current = nullptr;
}

CSetupManager::CSetupManager() = default;

CSetupManager::~CSetupManager()
{
    if (g_current == this)
        g_current = nullptr;
}

void CSetupManager::ResetDefaults()
{
    m_defaultMeasureMode = 2;
    m_showUseLastSetup = 1;
    m_quickMeasureMode = 0;
    m_traverseReciprocate = 0;
}

void CSetupManager::InitStatus()
{
    m_initialised = 1;
    g_current = this;
}

CSetupManager* CSetupManager::GetCurrent() { return g_current; }

void CSetupManager::SetDefaultMeasureMode(int mode)
{
    if (mode == 1 || mode == 2)
        m_defaultMeasureMode = mode;
}
