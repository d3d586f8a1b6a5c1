// The stake bar: guides the rod to a point, a station and offset, an
// alignment, a design elevation or the active surface, beside the instrument
// bar, and holds the whole state of one stake-out.
#pragma once

#include "compute/Pnt.h"
#include "compute/Shot.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"
#include "app/roads/RoadHolder.h"

class Alignment;
class AlignmentKV;
class CgPointKV;
class Object;
class StakeStat;
class Surface;

constexpr UINT IDD_STAKE_BAR = 2076;

// One readout row: three labelled values with their colours (0 default,
// RGB green or red by the tolerance).
struct StakeReadoutRow {
    CString labels[3];
    CString values[3];
    int colours[3] = {0, 0, 0};
};

// The extents of the cross-section view: offsets (negative left) and
// elevations, job units.
struct SectionExtents {
    double minOffset, maxOffset, minElevation, maxElevation;
};

class CStakeBar : public CXGToolbar, public RoadHolder {
    DECLARE_DYNAMIC(CStakeBar)
public:
    // The road staked is going: the bar lets go of it.
    void ForgetAlignment(const AlignmentKV* alignment) override;
    // What the bar stakes, as the entry points record it (EntryMode).
    enum { StakeNone = 0, StakingPoint = 1, StakingStation = 2, StakingAlignment = 3, StakingSurface = 5,
           StakingObject = 6 };
    // Readout colours.
    static constexpr int kGreen = 0x008000;  // RGB(0, 128, 0)
    static constexpr int kRed = 0x0000FF;    // RGB(255, 0, 0)
    // Commands of the bar's controls.
    enum : int { IDC_STORE = 1943, IDC_EXIT = 2691, IDC_SETTINGS = 2798, IDC_SECTION = 1215, IDC_TARGET_VIEW = 2797,
                 IDC_INFO = 1363, IDC_NEXT = 1739, IDC_READOUT = 2761, IDC_VIEW = 2760, IDC_DISPLAY = 2759 };

    CStakeBar();
    ~CStakeBar() override;
    BOOL DestroyWindow() override;
    void ApplyScaling() override;
    // Enter stores the stake wherever the keyboard is in the bar (the page
    // list, a button pressed before), unless the page list is open.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The design point while a point is staked.
    const Pnt* GetFieldPoint() const override { return StakeMode == 1 ? &DesignPoint : nullptr; }

    // Entry points: each resets the bar for its kind of staking. Point and
    // station staking answer 0 without a point (alignment), else the turn's
    // answer (1 for a GNSS receiver).
    int StakePoint(const Pnt& point);
    int StakePoint(const Pnt* point);
    // station, offset: job units along and across alignment; point: the
    // design point there; line: 1 when it came from line staking.
    // stationSide: which place of the station where an overlapping station
    // equation gives it twice (StationSide.h).
    int StakeStation(Alignment* alignment, const Pnt* point, int line, double station, double offset,
                     int stationSide = 0);
    // hingeIndex: the section point slope staking hinges on (-1 none);
    // line: 1 from line staking; designStation: 1 when DesignStation and
    // DesignOffset hold the design.
    void StakeAlignment(Alignment* alignment, int hingeIndex, int line, int designStation);
    // elevation: the design elevation, job units.
    void StakeElevation(double elevation);
    // Stakes against the application's active surface.
    void StakeSurface();
    // Restarts the guidance (after the settings dialog or a new reference);
    // restart 1 also restarts slope staking when the slopes changed.
    void RefreshTarget(int restart);
    // 0 readout rows, 1 to 3 the graphical stake view in its styles.
    void SetViewMode(int mode);
    // Ends the run and hands back to where it came from; keepMenu 1 returns
    // to the staking menu instead of staking the next point.
    void EndStaking(int keepMenu);
    // Stops the guidance and removes its traces from the map.
    void ClearStakeSketch();

    // ---- Storing a stake (StakeStore.cpp).
    // The rod's current position as a staked point (not for stake types 4, 5).
    void StoreRodPosition();
    // Check, report, store dialog and records of a measured position.
    void StoreStakeShot(Pnt point);
    // What follows a stored stake: the slope stake's offset point, the
    // staking list mark, the end of a single-point run.
    void AfterStakeStored();
    // 0 store, 1 record without storing, 2 cancel; may show the report.
    int CheckStakedPoint(Pnt point);
    // Key 0, the next id (or design id plus AddToId), the next description.
    void NameStakedPoint(Pnt& point);
    // The staking part of the survey status; write 1 also writes the
    // measurement-mode records to the raw-data log.
    void FillStakeRecord(Pnt point, int write);
    // The text the information button shows.
    CString BuildStakeInfo();
    // The stake report of CheckStakedPoint (empty title and text when none
    // is shown) and its text, for the report dialog and tests.
    CString BuildStakeReport(const Pnt& point, int within, double distance, CString* title);
    // The point-map pick of the next-point menu.
    static void OnPointPicked(int result, CgPointKV* point);

    int GetStakeKind() const { return EntryMode; }
    const Pnt& GetDesignPoint() const { return DesignPoint; }

    // ---- Guidance (StakeGuidance.cpp). Coordinates in job units, angles
    // degrees; unset values are UNSET_VALUE.
    void RefreshGuidance(double northing, double easting, double elevation, double speed, double course);
    // The instrument's latest observation; refreshes the guidance at the
    // stored rod position.
    void SetLivePosition(Shot shot);
    // Slope staking: the catch point for rod into catchOut; the computation
    // library's answer, 0 without an alignment.
    int UpdateCatchPoint(const Pnt& rod, Pnt* catchOut);
    // Design horizontal angle minus live one, in (-180, 180], reversed in
    // reference mode 1; unset when either angle is.
    static double TurnAngle(double designHa, double liveHa, int refMode);
    // The reference azimuth of the last refresh (degrees) and the caption
    // string of its reference (0 none).
    double GetReferenceAzimuth() const { return m_refAzimuth; }
    UINT GetReferenceCaption() const { return m_refCaption; }
    double GetTurn() const { return m_turn; }
    double GetViewCourse() const { return m_viewCourse; }

    // ---- Turn to the design point (StakeTurn.cpp).
    // Computes DesignShot from the station setup and, unless the instrument
    // tracks the prism or uses height presets, offers the turn; 0 when a
    // turn was asked for and failed.
    int TurnToDesign();
    // 1 with DesignShot copied when it is complete.
    int GetDesignShot(Shot* out) const;
    // The rod position from LiveShot and the current station; 1 computed.
    int ComputeLivePosition(Pnt* out);

    // ---- Bar state (StakeBar.cpp).
    void UpdateTitle();
    // Rod elevation minus the design elevation of the stake mode at rod;
    // unset when either is unset.
    double ComputeCutFill(const Pnt& rod);
    // The surface the cut/fill is taken against, null for the design: only
    // one the surveyor chose for staking (surface staking, a road's own
    // Surface box, the staking settings' surface for point staking); a
    // surface shown on the map for its looks is not one.
    Surface* GetStakingSurface() const;
    // The section point at index of the alignment's cross-section surface;
    // 0 without one (out untouched).
    int GetSectionPoint(int index, Pnt* out);
    int IsCommandEnabled(int command) const;

    // ---- Readout and sketch (StakeReadout.cpp).
    int FormatGuidance(int page, CString& label1, CString& label2, CString& label3, CString& value1,
                       CString& value2, CString& value3, int& colour1, int& colour2, int& colour3);
    void ShowGuidance();
    void DrawStakeSketch(int clearOnly);
    // The map's redraw asks for the guidance while the refresh flag is up.
    void DrawGuidance(int clearOnly);
    int GetGuidanceRefresh() const { return m_guidanceRefresh; }
    afx_msg void OnDisplayChange();
    // An offset (job units, negative left) as the surveyor reads it: the
    // side ("R " or "L ", none when it shows as zero) and the distance.
    static CString OffsetWithSide(double offset);
    // The rows the last ShowGuidance wrote (row 0 first).
    int GetReadoutRowCount() const { return m_rowCount; }
    const StakeReadoutRow& GetReadoutRow(int row) const { return m_rows[row]; }
    // The sound state of the tolerance circle: -1 none yet, 0 inside, 1 out.
    static int GetSoundState();
    static void ResetSoundState();

    // ---- Map graphics (StakeGraphics.cpp).
    void DrawAlignmentGeometry();
    void DrawCrossSection();
    int DrawGuideLine(long segment, const Pnt& from, const Pnt& to, int colour, const CString& pattern, double weight,
                      int arrow);
    // Extents of the cross-section view before the camera margins: the
    // section's extents widened as described for the view, then with the
    // rod (rodOffset, rodElevation: unset for none) and the hinge offset.
    static SectionExtents SectionViewExtents(double minOffset, double maxOffset, double minElevation,
                                             double maxElevation, double rodOffset, double rodElevation,
                                             double hingeOffset);
    // Lengths of the two pieces a guide line of length d is drawn as in a
    // camera field of width plus height L: one piece of d, or two of L / 2.
    static int GuideLinePieces(double d, double L, double* pieceLength);

    // ---- State of one stake-out; distances in job units, angles degrees.
    CString TitleText;
    int FromLineStaking = 0;
    Pnt DesignPoint;
    Pnt RodPoint;
    Pnt DirectionRefPoint;
    Pnt RefModePoint;
    Pnt AlignmentPoint;
    Pnt HingePoint;
    double DesignElevation = UNSET_VALUE;
    AlignmentKV* Alignment = nullptr;  // not owned
    AlignmentKV* SlopeOffsetAlignment = nullptr;
    int SlopeRestart = 1;
    int SlopeStaking = 0;
    double MapRotation = 999.0;
    CString StakeTitle;
    int SlopeOffsetStaking = 0;
    int Restaking = 0;
    CString SavedTitle;
    Pnt SlopeOffsetPoint;
    int SectionView = 0;
    int CrossingCount = -1;
    Pnt NearCrossing, FarCrossing;
    double NearCrossingDist = 0.0, FarCrossingDist = 0.0;
    double DistanceToGo = UNSET_VALUE;
    double OffsetToGo = UNSET_VALUE;
    double AlongToGo = UNSET_VALUE;
    double CutFill = UNSET_VALUE;
    // 1 when CutFill is taken against a surface (GetStakingSurface), so
    // that the readout says which.
    int CutFillFromSurface = 0;
    Shot DesignShot;
    Shot LiveShot;
    int StakingActive = 0;
    double DesignStation = UNSET_VALUE;
    // Which place of DesignStation where an overlapping equation gives it
    // twice (StationSide.h).
    int DesignSide = 0;
    double DesignOffset = UNSET_VALUE;
    int HasDesignStaOff = 0;
    UINT_PTR GuidanceTimer = 0;
    int StakeMode = 0;
    int EntryMode = 0;
    int ViewMode = 0;
    int LastViewMode = 2;
    int DisplayMode = 2;
    int DisplayMask = 0;
    int ReachedTolerance = 0;
    int FromPointStaking = 0;
    int HingeIndex = -1;
    CString DesignId;
    double LastCutSlope = 1.0, LastFillSlope = 1.0;
    int GuidanceValid = 0;
    int TurnCancelled = 0;

    // What the rod station and offset of the last records were: 0 when the
    // rod did not project onto the alignment (written unset).
    int GetRecordProjected() const { return m_recordProjected; }

    afx_msg void OnTargetView();
    afx_msg void OnViewMenu();
    afx_msg void OnNextPoint();
    afx_msg void OnStakeInfo();
    afx_msg void OnStore();
    afx_msg void OnExit();

protected:
    // Shows the design shot for the surveyor to confirm or edit: -1
    // cancelled, 0 no turn, 1 turn to shot.
    virtual int AskTurn(Shot& shot);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnStakeSettings();
    afx_msg void OnReadout();
    afx_msg void OnSectionView();
    afx_msg void OnNothing() {}
    afx_msg void OnUpdateCommand(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // Resets the guidance and starts the start timer; run by every entry.
    void BeginStaking(int stakeMode, int entryMode);
    // The store button takes the keyboard focus.
    void TakeKeyboard();
    // The view button's caption names the current view mode.
    void UpdateViewCaption();
    void MakeControls();
    void FillDisplayCombo();
    void Layout();
    void SetRow(int row, const StakeReadoutRow& values);
    // The rod's station and offset, the design station preferred when
    // preferDesign; 0 when it does not project.
    // side and distance (either may be null): which place of the station
    // the rod is at, and its distance along the road.
    int RodStaOffset(const Pnt& rod, int preferDesign, double* station, double* offset, int* side = nullptr,
                     double* distance = nullptr) const;
    // The design station's distance along the alignment; unset without one.
    double DesignDistance() const;
    // The station (with its side) where a stake record's along difference
    // puts the staked point.
    CString StakedStation(const StakeStat& s) const;
    // A station as the surveyor reads it, with its side where it exists
    // twice.
    static CString StationWithSide(double station, int side);

    int m_recordProjected = 1;
    // 1 from the start of a stake-out to its end.
    int m_running = 0;
    // Tracking the surveyor had on is switched on again after each stake.
    int m_restartTracking = 1;
    double m_refAzimuth = 0.0;
    UINT m_refCaption = 0;
    double m_turn = UNSET_VALUE;
    double m_viewCourse = 0.0;
    int m_guidanceRefresh = 0;
    // A position that came while the stake-out was starting (a shot measured
    // at once): guided to when the start is over, not dropped.
    bool m_heldRodSet = false;
    // A measured shot was handed over; its position follows through the map.
    bool m_shotComing = false;
    double m_heldRod[5] = {};
    int m_controlsMade = 0;
    static constexpr int kMaxRows = 6;
    StakeReadoutRow m_rows[kMaxRows];
    int m_rowCount = 0;

    CStatic m_title;
    CStatic m_displayLabel;
    CComboBox m_displayCombo;
    CBtn m_store, m_exit, m_settings, m_section, m_targetView, m_info, m_next, m_readout, m_view;
};
