// The staking manager: the staking settings and the objects staking keeps
// between commands.
#pragma once

#include <memory>
#include <vector>

#include "core/CString.h"

class Alignment;
class AlignmentKV;
class CAlignSettings;
class CAlignStakeDlg;
class CAlignmentDlg;
class CComboBox;
class CStkLineDlg;
class CStkPntDlg;
class FigInfo;
class Object;
class Pnt;

// Instrument types 4, 16 and 32 are GNSS receivers; every other one a total station.
inline bool IsGnss(UINT type) { return type == 4 || type == 16 || type == 32; }

class StkManager {
public:
    StkManager();
    virtual ~StkManager();
    StkManager(const StkManager&) = delete;
    StkManager& operator=(const StkManager&) = delete;

    // The defaults of every setting, with no stake type and no surface
    // staking; the objects staking keeps are left alone.
    void SetDefaults();
    void ResetDefaults() { SetDefaults(); }
    // Deletes the current alignment and the lists; again does nothing.
    void FreeObjects();
    // The project closes: its stake dialogs, the line being staked and the
    // point guidance refers to go; the settings stay.
    void ForgetProject();

    void SetAddToId(const CString& text) { m_addToId = text; }
    CString GetAddToId() const { return m_addToId; }
    // Tolerance and compass threshold are held in metres; unit 0 gives and
    // takes them in the job's length unit, 1 in metres.
    void SetTolerance(double value, int unit);
    double GetTolerance(int unit) const;
    void SetCompassThreshold(double value, int unit);
    double GetCompassThreshold(int unit) const;
    // The reference mode of guidance for the current instrument: RefModeTS
    // for total stations (2, 3, 256), RefModeGS for GNSS (4, 16, 32), 0 and
    // no change for any other instrument.
    int GetRefMode() const;
    void SetRefMode(int mode);
    // query 6: the stake type is one of the height-preset methods 2 to 5.
    int IsStakeType(int query) const;
    // Slopes as run per rise; 0 is stored as 1.0, and only then the answer
    // is 1.
    int SetCutSlope(double value)
    {
        m_cutSlope = value == 0.0 ? 1.0 : value;
        return value == 0.0 ? 1 : 0;
    }
    double GetCutSlope() const { return m_cutSlope; }
    int SetFillSlope(double value)
    {
        m_fillSlope = value == 0.0 ? 1.0 : value;
        return value == 0.0 ? 1 : 0;
    }
    double GetFillSlope() const { return m_fillSlope; }
    void SetRefPnt(const CString& name) { m_refPnt = name; }
    CString GetRefPnt() const { return m_refPnt; }
    void SetRefLine1(const CString& name) { m_refLine1 = name; }
    CString GetRefLine1() const { return m_refLine1; }
    void SetRefLine2(const CString& name) { m_refLine2 = name; }
    CString GetRefLine2() const { return m_refLine2; }
    void SetFindNextNearest(int on) { m_findNextNearest = on ? 1 : 0; }
    // The reference modes offered for total stations and for GNSS: the text
    // (string number) of each and its mode value, in the order offered.
    static void GetReferenceModesTS(std::vector<UINT>& texts, std::vector<int>& modes);
    static void GetReferenceModesGS(std::vector<UINT>& texts, std::vector<int>& modes);

    // The object point staking works on now, by its two values (the offset
    // direction and distance of the stake points dialog); none between runs.
    void SetCurrentStakeObject(double value1, double value2)
    {
        m_hasStakeObject = 1;
        m_stakeValue1 = value1;
        m_stakeValue2 = value2;
    }
    void ClearCurrentStakeObject() { m_hasStakeObject = 0; }
    // 1 when there is a current staking object and either value differs
    // from 0 by 1e-5 or more.
    int HasActiveValues() const;

    // Choice of the point to stake (StkManagerChoice.cpp).
    // 1 when name is the occupied station of a total station's setup (the
    // backsight may be staked).
    int IsSetupPoint(const CString& name) const;
    // 1 when point may be staked: not the occupied station, a point of the
    // job's point table, and, following the staking list, not yet staked
    // unless the surveyor asks to stake it again (interactive 1 only).
    int CheckPointStakeable(const Pnt& point, int useList, int interactive);
    // The point to stake next: *out becomes a new point record owned by the
    // caller (untouched, with 1, for stake types 4 and 5; callers start it
    // as null). position: the rod (null or without plan position: the
    // occupied station); last: the design point staked last.
    int FindStakePoint(const Pnt* position, const Pnt* last, int nearest, int useList, int roleFilter, Pnt** out);
    // The point after (before) from in stake or table order, wrapping round;
    // from and out may be the same record.
    int NextStakePoint(const Pnt& from, Pnt* out, int useList, int roleFilter);
    int PreviousStakePoint(const Pnt& from, Pnt* out, int useList, int roleFilter);
    int m_restakeConfirmed = 0;

    // Starting staking from the main window (StkManagerStart.cpp).
    // 1 when a total station is connected or a receiver active, after
    // offering the instrument selection when neither is.
    int EnsureInstrumentConnected();
    // The reference modes offered, as texts in combo and mode values in
    // values (either may be null), both emptied first.
    static void FillRefModeListTS(CComboBox* combo, std::vector<UINT>* values);
    static void FillRefModeListGS(CComboBox* combo, std::vector<UINT>* values);
    // Point staking of point: needs a connected instrument and a set-up
    // station; 1 when the staking was handed to the stake bar. Without a
    // point nothing is chosen yet: 0.
    int StakePoints(const Pnt* point, int continuing);
    // Line staking of a figure through the stake line dialog (select 1
    // without a figure: the surveyor picks one on the map); the dialog's
    // answer, 0 when a check failed.
    int StakeLine(FigInfo* figure, int select);
    // The figure line staking was last given; staking goes on with it.
    FigInfo* GetLineFigure() const { return m_lineFigure; }
    // 1 when the stake points dialog holds an offset.
    int PointDlgHasOffset() const;
    CStkPntDlg* GetPointDlg() const { return m_pointDlg; }
    CStkLineDlg* GetLineDlg() const { return m_lineDlg; }
    CAlignStakeDlg* GetAlignStakeDlg() const { return m_alignStakeDlg; }
    // Deletes the road definition and the staking and road dialogs; again
    // does nothing.
    void DeleteDialogs();
    // The stake dialogs alone (point, line, alignment staking, road settings
    // and list).
    void DeleteStakeDialogs();
    // Who asked the main window's line selection for a line to stake; null
    // while nobody waits.
    const void* GetLineStakeRequester() const { return m_lineStakeRequester; }
    void SetLineStakeRequester(const void* requester) { m_lineStakeRequester = requester; }
    // The road dialogs (StkManagerRoads.cpp). The road list shows the job's
    // alignments for its LandXML file; mode is handed to the list.
    void ShowAlignmentList(int mode);
    // The road list for a given LandXML file.
    void ShowRoadList(const CString& file);
    CString GetRoadListFile() const { return m_roadListFile; }
    // The alignment and file (empty: the job's LandXML file) the road
    // settings are for; a null alignment lets go of the one held.
    int ShowAlignSettings(Alignment* alignment, const CString& file);
    Alignment* GetSettingsAlignment() const { return m_settingsAlignment; }
    // The two road dialogs, made on first use (null when they cannot be).
    CAlignmentDlg* GetAlignmentDlg();
    int HasAlignmentDlg() const { return m_alignmentDlg ? 1 : 0; }
    CAlignSettings* GetAlignSettings();
    int HasAlignSettings() const { return m_alignSettings ? 1 : 0; }
    // The settings dialog at its road section.
    void ShowStakingSettings();
    // The alignment editor's curve calculator, empty and without an owner.
    void ShowCurveCalculator();
    // The job's LandXML file: "%s%s.xml" of the project folder and name.
    static CString JobRoadFile();

    // Commands of the menus and the key map (StkManagerMenus.cpp).
    // The point-staking method: 1 points, 2-5 the height-preset methods.
    void SetStakeType(int type) { m_stakeType = type; }
    int GetStakeType() const { return m_stakeType; }
    // With an instrument whose heights come from presets the surveyor picks
    // the method; otherwise points are staked as points.
    void ChooseStakeType();
    // Alignment staking of alignment in the alignment staking dialog
    // (recreate 1: a fresh dialog). Without an alignment the current
    // alignment is staked when the road definition is complete; otherwise
    // the job's road list opens instead.
    void StakeAlignment(Alignment* alignment, int recreate);
    // The road definition: the horizontal alignment with its design names
    // and vertical design; null only after DeleteDialogs.
    AlignmentKV* GetRoad();
    // 1 when the road definition has a length and its vertical design is
    // named: the cross-section surface with the cross-section flag, else an
    // attached profile and the template name.
    int IsRoadComplete() const;
    // 0 without a road definition; 0 after a message when alignment has no
    // length above 0; else 1.
    int CheckAlignmentLength(Alignment* alignment);
    // The job's current alignment (not owned): the first one the LandXML
    // reader reads; none again when the job's alignments go.
    Alignment* GetCurrentAlignment() const { return m_currentAlignment; }
    void SetCurrentAlignment(Alignment* alignment) { m_currentAlignment = alignment; }
    // The reader's report of an alignment it read: taken while there is none.
    void AlignmentRead(Alignment* alignment)
    {
        if (!m_currentAlignment)
            m_currentAlignment = alignment;
    }
    // The alignment editor and the cut-sheet report; 1 when one was shown.
    int ShowAlignEditor();
    int ShowCutSheetReport();
    // 1 while staking works against the active surface.
    int m_stakeToSurface = 0;

    // Settings carried by the program file; intervals in job units.
    int m_refModeTS = 1;
    int m_refModeGS = 0;
    int m_autoRanvex = 0;
    CString m_refLine1, m_refLine2;
    int m_turn3D = 1;
    int m_roboticMode = 1;
    int m_lineMode = 0;
    int m_fadeStakedOut = 0;
    int m_showPointResultsDlg = 1;
    int m_showPointLayoutDlg = 1;
    int m_storeStakePoint = 0;
    int m_showStakedStoredPoints = 1;
    int m_useStakeList = 0;
    int m_sortStakeListById = 1;
    int m_sortStakeListByPath = 0;
    int m_findNextNearest = 0;
    // The readout page the surveyor last chose in the staking bar (1, 2, 4,
    // 8, 16 or 32): the next stake-out, after a restart too, starts on it.
    int m_stakeDisplay = 2;
    // m_stakeDisplay from a stored value; anything but a page keeps it.
    void SetStakeDisplay(int page);
    double m_stationInterval = 10.0;
    double m_offsetInterval = 1.0;
    int m_forceTangential = 1;
    int m_dynamicHorizontal = 1;

private:
    class CurrentAlignmentWatch;
    AlignmentKV* m_road = nullptr;
    Alignment* m_currentAlignment = nullptr;
    std::unique_ptr<CurrentAlignmentWatch> m_currentWatch;
    CStkPntDlg* m_pointDlg = nullptr;
    CStkLineDlg* m_lineDlg = nullptr;
    CAlignStakeDlg* m_alignStakeDlg = nullptr;
    CAlignmentDlg* m_alignmentDlg = nullptr;
    CAlignSettings* m_alignSettings = nullptr;
    FigInfo* m_lineFigure = nullptr;
    const void* m_lineStakeRequester = nullptr;
    CString m_roadListFile, m_settingsFile;
    Alignment* m_settingsAlignment = nullptr;
    CString m_addToId;
    CString m_refPnt;
    int m_hasStakeObject = 0;
    double m_stakeValue1 = 0.0, m_stakeValue2 = 0.0;
    int m_stakeType = 0;
    double m_tolerance = 0.03;
    double m_compassThreshold = 4.0;
    double m_cutSlope = 1.0;
    double m_fillSlope = 1.0;
};
