// The station-setup manager: the setup status, the measuring settings the
// program file carries, and which manager is the current one.
#pragma once

#include <memory>

#include "app/setup/Orientate.h"
#include "app/setup/TravDefineDlg.h"
#include "app/setup/TrilaterationDlg.h"
#include "compute/StatusRecords.h"
#include "core/CString.h"

class NDCView;
class CgPoint;
class Shot;
class Pnt;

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
    CTravDefineDlg* GetTraverseDialog() { return GetTraverseDefinition(); }
    // The traverse definition from the menu; its map picks come back to it
    // (SetupManagerTraverse.cpp).
    void RunTraverseDefinition();
    // Measurement mode 15: the trilateration dialog shown and reset.
    void StartTrilateration();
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

    // The identifier the next stored point takes (SetupManagerStore.cpp).
    CString GetNextPointId() const { return m_nextPointId; }
    void ClearNextPointId() { m_nextPointId.Empty(); }
    // The next identifier becomes text, or the first identifier after it
    // that no stored point uses; a name the point store refuses (empty, over
    // 32 characters, not a number where numbers are required) keeps the
    // current one, and with none the lowest point number is taken. updateBar
    // 1 shows the result on topo bar 1 (viaCommand 1: through the bar's own
    // field command).
    void SetNextPointId(const CString& text, int viaCommand, int updateBar);
    // The same rule, without the bar.
    void SetNextPointId(const CString& text) { SetNextPointId(text, 0, 0); }
    // Starts the identifiers again at the lowest free number.
    void ResetNextPointId();

    // Reduces the observation (degrees, job units) with the current
    // orientation and stores it through the store-point dialog under id
    // (empty: the next identifier); measureMode 120 plain, 2005-2009 the
    // offset and projection modes, 2015 a typed distance. Writes the side
    // or traverse shot to the raw-data log. 1 when a point was stored.
    int StoreShot(Shot* shot, int measureMode, const CString& id, Pnt* outPnt = nullptr,
                  CgPoint** outStored = nullptr);
    // Stores the observation at once under the next identifier (measure
    // mode 1); false when refused (identifier outside the numeric range) or
    // not stored.
    bool QuickStoreShot(const Shot& shot);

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
    std::unique_ptr<CTrilaterationDlg> m_trilateration;
};
