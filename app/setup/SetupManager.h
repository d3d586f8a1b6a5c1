// The station-setup manager: the setup status, the measuring settings the
// program file carries, and which manager is the current one.
#pragma once

#include <memory>

#include "app/setup/Orientate.h"
#include "app/setup/TravDefineDlg.h"
#include "compute/StatusRecords.h"
#include "core/CString.h"

class NDCView;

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

    // The survey status record (job header texts, measurement mode).
    TscStat* GetStatus() { return &m_status; }
    // The current station and backsight.
    COrientate* GetOrientate() { return &m_orientate; }
    // The traverse definition, made on first use.
    CTravDefineDlg* GetTraverseDefinition();
    int GetSetupType() const { return m_setupType; }
    void SetSetupType(int type) { m_setupType = type; }
    // Draws the orientation on the map view (view null: the application's):
    // the station, and the backsight with the line to it, or a line along
    // the backsight azimuth when only a direction is known.
    void DrawOrientation(NDCView* view);

    // Starts the station setup of a new project on its stored occupied point
    // (type 0): the point becomes the orientation's station, the backsight
    // is still to be measured. Nothing for a null point.
    void RunBacksightSetup(int type, CgPoint* occupied);
    // Raised by the new-project step before its setup; InitStatus clears it.
    int m_newProjectSetup = 0;

    // The identifier the next stored point takes; empty lets the project's
    // raw-data log decide it.
    CString GetNextPointId() const { return m_nextPointId; }
    void SetNextPointId(const CString& id) { m_nextPointId = id; }
    void ClearNextPointId() { m_nextPointId.Empty(); }
    // The next identifier becomes text, or the first identifier after it
    // that no stored point uses; updateBar 1 shows the result on topo bar 1
    // (viaCommand: through the bar's own field command).
    void SetNextPointId(const CString& text, int viaCommand, int updateBar);

    // Commands of the menus and the key map (SetupManagerCommands.cpp).
    // The station setup; when it ends without a map pick the main window
    // hears that the tool closed.
    void RunStationSetup();
    // Starts the map pick of a check point: the map says what to pick.
    void PickCheckPoint();
    // Turns the instrument to the backsight when the station is oriented;
    // 1 when a turn was asked for.
    int TurnToBacksight();

    int m_quickMeasureMode = 0;
    int m_traverseReciprocate = 0;
    int m_showUseLastSetup = 1;

private:
    int m_defaultMeasureMode = 2;
    int m_initialised = 0;
    COrientate m_orientate;
    TscStat m_status;
    int m_setupType = 0;
    CString m_nextPointId;
    std::unique_ptr<CTravDefineDlg> m_traverse;
};
