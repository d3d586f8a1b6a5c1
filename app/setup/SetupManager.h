// The station-setup manager: the setup status, the measuring settings the
// program file carries, and which manager is the current one.
#pragma once

class CSetupManager {
public:
    CSetupManager();
    virtual ~CSetupManager();
    CSetupManager(const CSetupManager&) = delete;
    CSetupManager& operator=(const CSetupManager&) = delete;

    // Measure mode 2, last-setup prompt on, quick measure and traverse
    // reciprocate off.
    void ResetDefaults();
    // Starts the status afresh and makes this the current manager.
    void InitStatus();
    // The manager InitStatus registered last; null when none (or deleted).
    static CSetupManager* GetCurrent();
    int IsInitialised() const { return m_initialised; }

    // Only 1 and 2 are taken.
    void SetDefaultMeasureMode(int mode);
    int GetDefaultMeasureMode() const { return m_defaultMeasureMode; }

    int m_quickMeasureMode = 0;
    int m_traverseReciprocate = 0;
    int m_showUseLastSetup = 1;

private:
    int m_defaultMeasureMode = 2;
    int m_initialised = 0;
};
