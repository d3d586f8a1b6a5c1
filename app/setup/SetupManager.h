// The station-setup manager: the setup status, the measuring settings the
// program file carries, and which manager is the current one.
#pragma once

#include <functional>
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
class COrientateSetupDlg;
class CAngleOffsetDlg;
class CLineModeDlg;
class COccupyRoomDlg;
class CLineIntersectDlg;
class CLineAngOffsetDlg;
class CLineDistOffsetDlg;
class CLinePerpPntDlg;
class CDlgMultiBacksight;
class CMultiSetListDlg;
class CMultiSetObsDlg;

class CSetupManager {
public:
    CSetupManager();
    virtual ~CSetupManager();
    CSetupManager(const CSetupManager&) = delete;
    CSetupManager& operator=(const CSetupManager&) = delete;

    // Measure mode 2, circle set to zero, last-setup prompt on, quick
    // measure, traverse reciprocate and check-point pick off.
    void Reset();
    void ResetDefaults() { Reset(); }
    // Starts the status afresh and makes this the current manager.
    void InitStatus();
    // The project closes: every part of its setup goes (the orientation and
    // the working setup with their points, the backsight, traverse,
    // multiple-set and measurement-mode dialogs and lists, the check point,
    // the benchmark, a task waiting on a setup, the next identifier) and the
    // status starts afresh; the settings stay. Nothing of it may be running.
    void ForgetProject();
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
    // (SetupManagerTraverse.cpp). 1 when the map is left picking a point.
    int RunTraverseDefinition();
    // Measurement mode 15: the trilateration dialog shown and reset.
    void StartTrilateration();
    int GetSetupType() const { return m_setupType; }
    void SetSetupType(int type) { m_setupType = type; }
    // Draws the orientation (null: the current one) into the map view's
    // "orientation" segment while a total station is connected: station and
    // backsight symbols with the dotted line between them, or a dotted ray
    // along the backsight azimuth when only a direction is known.
    void DrawOrientation(COrientate* orientation = nullptr);
    // Length (job units) of the direction-only ray from (e, n) along
    // azimuth (degrees, clockwise from grid north) to the edge of the box
    // north-max, north-min, east-min, east-max; minimum is the shortest ray
    // and the length when the box is invalid or the station not strictly
    // inside it.
    static double OrientationRayLength(double e, double n, double azimuth, const double extents[4], int valid,
                                       double minimum);

    // The station setup sequence (SetupSequence.cpp). step 0 starts a setup
    // (1: for a multiple-set run), 2 announces the next backsight, 3 cancels,
    // 4 takes the backsight observation, 5 takes the multiple-backsight
    // result. summary (steps 4, 5) is adopted first; station and backsight
    // (steps 0, 1) pre-fill the setup dialog.
    void RunBacksightSetup(int step, SetupSummary* summary = nullptr, Shot* observation = nullptr,
                           CgPoint* station = nullptr, CgPoint* backsight = nullptr);
    // Before the backsight observation is handed over: remembers whether the
    // prism lock was on and switches it off for the setup.
    void SuspendPrismLock();
    // 1 when the instrument may measure (GNSS, or the station oriented);
    // otherwise flag 1 shows a notice, any other flag offers the setup.
    // afterSetup runs once a setup so offered has been accepted (it is
    // dropped when the setup is cancelled or another one starts).
    int EnsureStationSetup(int flag, std::function<void()> afterSetup = {});
    int GetCircleMode() const { return m_workSummary.circleMode; }
    // Called by the multiple-backsight dialog when it destroys itself.
    void ReleaseMultiBacksightDialog();
    COrientateSetupDlg* GetSetupDialog() const { return m_setupDialog.get(); }
    CDlgMultiBacksight* GetMultiBacksightDialog() const { return m_multiBacksightDialog.get(); }
    SetupSummary* GetWorkSummary() { return &m_workSummary; }
    int GetBacksightCounter() const { return m_backsightCounter; }
    void SetBacksightCounter(int index) { m_backsightCounter = index; }
    void SetMultiBacksightIndex(int index) { m_multiBacksightIndex = index; }

    // Backsight checks and applying the setup (SetupApply.cpp).
    // Fills the check values and, on a traverse, the reciprocal shot.
    void ComputeCheckValues(SetupSummary* summary);
    // Sets the circle, makes the working summary the current orientation,
    // hands the height to the driver and writes the setup to the raw log.
    // 1 applied; 0 when the circle could not be set (the surveyor was told).
    int ApplyOrientation();
    // Recomputes and restores the traversed-to point from the reciprocal
    // observation of the summary and halves its elevation difference.
    void ApplyReciprocalAdjustment(SetupSummary* summary);
    // A setup computed by the resection: 1 applied, 0 cancelled, 2 the
    // surveyor goes on observing.
    int ConfirmResectionSetup(SetupSummary* summary, Shot* observation);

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

    // Measurement mode 10 (SetupManagerModes.cpp): carries an angles-only
    // observation onto the vertical plane through the status record's two
    // plane points; the observation (face one, target height 0) is changed
    // only on success. A result of mmgeo (MeasureModeGeometry.h): 1 done.
    int ProjectShotToPlane(Shot* shot);
    // Mode 10 chosen: the plane dialog; two different stored points make
    // the mode active, picks on the map come back to it.
    void RunPlanarProjection();
    // Mode 19: the occupy-room dialog started afresh, and each observation.
    void StartOccupyRoom();
    void AddOccupyRoomShot(Shot* shot);
    COccupyRoomDlg* GetOccupyRoomDialog() const { return occupyRoomDialog.get(); }
    void OnPlanePointPicked(int code, CgPoint* picked);
    // Modes 5 and 6 (SetupManagerModes.cpp): the start resets the shared
    // dialog and runs it (1 the mode may become active, 0 it was closed);
    // the add hands it an observation (or none) and runs it again.
    int StartAngleOffset();
    int AddAngleOffsetShot(Shot* shot);
    int StartRemoteHeight();
    int AddRemoteHeightShot(Shot* shot);
    CAngleOffsetDlg* GetAngleOffsetDialog() const { return angleOffsetDialog.get(); }
    // Modes 11 to 14: the same protocol for the line dialogs; the
    // perpendicular point also takes a point picked on the map.
    int StartLineIntersection();
    int AddLineIntersectionShot(Shot* shot);
    int StartLineAngleOffset();
    int AddLineAngleOffsetShot(Shot* shot);
    int StartLineDistanceOffset();
    int AddLineDistanceOffsetShot(Shot* shot);
    int StartPerpendicular();
    int AddPerpendicularShot(Shot* shot, CgPoint* picked = nullptr);
    // The select-point tool's end for the perpendicular point: code 2382 a
    // point was picked.
    void OnPerpendicularPointPicked(int code, CgPoint* picked);
    CLineModeDlg* GetLineDialog(int mode) const;

    // Commands of the menus and the key map (SetupManagerCommands.cpp).
    // The station setup; when it ends without a map pick the main window
    // hears that the tool closed.
    void RunStationSetup();
    // Starts the map pick of a check point: the map says what to pick.
    void PickCheckPoint();
    // Turns the instrument to the backsight when the station is oriented;
    // 1 when a turn was asked for.
    int TurnToBacksight();

    // Work from an oriented station (SetupManagerField.cpp): the backsight
    // check, check points, multiple sets, moving the instrument and the
    // benchmark. Steps as the tool bar's modes 22, 23, 3, 24 and 21 call them.
    void CheckBacksight(Shot* observation);
    // The picked check point while one is picked, else null.
    Pnt* IsCheckPointPicked() { return m_checkPointPicked ? &m_workPoint : nullptr; }
    void ClearCheckPoint();
    // The map pick ended: picked null or code other than 2382 is a cancel.
    void OnCheckPointPicked(int code, CgPoint* picked);
    // Mode 23 measured: the check-shot dialog, storing on OK, the next pick.
    void MeasureCheckPoint(Shot* observation);
    void RunMultiSet(int step, Shot* observation = nullptr);
    void MoveInstrument(int step, Pnt* newStation = nullptr);
    void StartBenchmark();
    void ShootBenchmark(Shot* observation);
    void OnBenchmarkPicked(int code, CgPoint* picked);
    // The accepted multiple-set backsight applied to the traverse setup.
    void ApplyBacksightSet(SetupSummary* summary);
    COrientate* GetMultiSetOrientation() { return &m_multiSetOrientation; }
    CMultiSetListDlg* GetMultiSetListDialog();
    CMultiSetObsDlg* GetMultiSetObservationDialog() const { return m_multiSetObservationDialog; }
    void SetMultiSetObservationDialog(CMultiSetObsDlg* dialog) { m_multiSetObservationDialog = dialog; }
    Pnt* GetWorkPoint() { return &m_workPoint; }
    double* GetBenchmarkHeight() { return &m_benchmarkHeight; }

    int m_quickMeasureMode = 0;
    int m_traverseReciprocate = 0;
    int m_showUseLastSetup = 1;
    int m_checkPointPicked = 0;

private:
    // The tool bar back in its default mode, the heads-up message and the
    // target arrow cleared.
    void EndBacksightMode(int toDefaultMode);
    void SetHud(const CString& text);
    void ClearTargetArrow();
    void SetBarMode(int mode);
    // 1 accept, 2 cancel, other: observe again; the summary comes back on
    // every end but cancel.
    int RunResultDialog(SetupSummary* summary);
    void DeleteSetupDialog();
    // After a traverse shot: the status the next setup starts from
    // (station, backsight, heights, the traversed-to point and its shot);
    // the closing points are forgotten.
    void AdvanceTraverse(const Pnt& station, const Pnt& reached, const Shot& shot);
    void DestroyMultiBacksightDialog();
    // The end of a mode dialog's run: result 2 returns the bar to its
    // default mode (0); any other result posts the measure command when
    // quick measuring is on (1).
    int EndModeDialog(int result);
    int RunAngleOffset(Shot* shot, int remoteHeight, int reset);
    int RunLineDialog(int mode, Shot* shot, int reset, CgPoint* picked = nullptr);

    SetupSummary m_workSummary;
    int m_lockWasOn = 0;
    int m_backsightCounter = 0;
    int m_multiBacksightIndex = 0;
    // A dialog that ends a step may be inside its own handler when the step
    // lets it go: it is kept, window destroyed, until the next one retires.
    std::unique_ptr<COrientateSetupDlg> m_setupDialog;
    std::unique_ptr<COrientateSetupDlg> m_retiredSetupDialog;
    // What the task that offered the running setup does once it is accepted.
    std::function<void()> m_afterSetup;
    void RunAfterSetup();
    std::unique_ptr<CDlgMultiBacksight> m_multiBacksightDialog;
    std::unique_ptr<CDlgMultiBacksight> m_retiredMultiBacksightDialog;

    int m_defaultMeasureMode = 2;
    int m_initialised = 0;
    COrientate m_orientate;
    TscStat m_status;
    int m_setupType = 0;
    CString m_nextPointId;
    std::unique_ptr<CTravDefineDlg> m_traverse;
    std::unique_ptr<CTrilaterationDlg> m_trilateration;
    COrientate m_multiSetOrientation;
    std::unique_ptr<CMultiSetListDlg> m_multiSetListDialog;
    CMultiSetObsDlg* m_multiSetObservationDialog = nullptr;  // not owned
    Pnt m_workPoint;
    double m_benchmarkHeight = 0.0;  // job units
    Shot m_benchmarkShot;
    std::unique_ptr<CAngleOffsetDlg> angleOffsetDialog;
    std::unique_ptr<CLineIntersectDlg> lineIntersectDialog;
    std::unique_ptr<CLineAngOffsetDlg> lineAngleOffsetDialog;
    std::unique_ptr<CLineDistOffsetDlg> lineDistanceOffsetDialog;
    std::unique_ptr<CLinePerpPntDlg> linePerpendicularDialog;
    std::unique_ptr<COccupyRoomDlg> occupyRoomDialog;
};
