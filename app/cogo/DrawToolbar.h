// The draw tool bar: sketches linework from a stored start point, lines by
// direction and distance, arcs by start direction, radius and delta, arc
// length or chord, or joins between stored points; stores the new points
// with their observation and extends a figure, with an undo list.
#pragma once

#include <memory>
#include <vector>

#include "app/cogo/CogoControls.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "model/Object.h"
#include "ui/CXGToolbar.h"

class CgPoint;
class CgPointKV;
class FigInfo;
class SegmentPnt;

constexpr UINT IDD_DRAW_TOOLBAR = 2902;

// One stored segment that undo can take back.
struct DrawUndo {
    int kind = 0;            // the mode at the store (4 also for a reused point)
    double direction = 0.0;  // degrees, the bar's direction before the store
    CString startId, endId, centreId;
    SegmentPnt* node = nullptr;  // the figure's last node before the segment
};

class CDrawToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CDrawToolbar)
public:
    enum : int {
        IDC_DR_MODE = 2779,
        IDC_DR_START = 2939,
        IDC_DR_START_LABEL = 2938,
        IDC_DR_MODE_LABEL = 2940,
        IDC_DR_DISTANCE = 1238,
        IDC_DR_DIRECTION = 1887,
        IDC_DR_DISTANCE_LABEL = 2709,
        IDC_DR_DIRECTION_LABEL = 2708,
        IDC_DR_STEP = 2802,
        IDC_DR_TURN_LEFT = 1153,
        IDC_DR_TURN_RIGHT = 2935,
        IDC_DR_ARC_DIRECTION = 2945,
        IDC_DR_ARC_QUANTITY = 2803,
        IDC_DR_ARC_VALUE = 2943,
        IDC_DR_RADIUS = 752,
        IDC_DR_ARC_LABEL1 = 2941,
        IDC_DR_RADIUS_LABEL = 2944,
        IDC_DR_CW = 2937,
        IDC_DR_CCW = 1154,
        IDC_DR_JOIN_TYPE = 2804,
        IDC_DR_NEXT = 2947,
        IDC_DR_THIRD = 2949,
        IDC_DR_JOIN_LABEL1 = 2942,
        IDC_DR_NEXT_LABEL = 2946,
        IDC_DR_THIRD_LABEL = 2948,
        IDC_DR_STORE = 2837,
        IDC_DR_STORE_EDIT = 2936,
        IDC_DR_UNDO = 28,
        IDC_DR_CLOSE = 2691,
    };
    // 0 line with linework, 1 arc with linework, 2 line, 3 arc (no
    // linework), 4 join stored points.
    enum Mode : int { ModeLine = 0, ModeArc = 1, ModeLineOnly = 2, ModeArcOnly = 3, ModeJoin = 4 };
    enum ArcQuantity : int { QuantityDelta = 0, QuantityLength = 1, QuantityChord = 2 };

    CDrawToolbar();
    ~CDrawToolbar() override;
    void ApplyScaling() override;

    // The main frame's entries.
    void StartDraw(const Pnt* point, FigInfo* figure);
    void EndDraw(int discard);

    // Activation with a start point or a figure to continue (either null).
    int Init(const Pnt* start, FigInfo* figure);
    // 0 recomputes and redraws the sketch; 1 only removes it.
    void UpdatePreview(int clearOnly);
    void RefreshFields();
    // 1 when the current mode's segment could be computed.
    int ComputeSegment();

    void OnStore();
    void OnStoreEdit();
    void OnUndo();
    int ConnectPoints();
    // Adds the segment to the current figure (a new one when none); the
    // figure's last node before it, or null when no linework was added.
    SegmentPnt* AddLinework(const Pnt& start, const Pnt& end, const Pnt* centre, int kind, int spline);
    // 1 when a stored point within 0.001 m of p was taken into p (asking
    // the question when it is not empty).
    int UseExistingPoint(Pnt* p, const CString& question);
    void PushUndo(int kind, double direction, const CString& startId, const CString& endId,
                  const CString& centreId, SegmentPnt* node);
    void ClearUndo();
    // Readings of the laser distance meter (wParam 0 distance, 1 direction).
    LRESULT OnT2Message(WPARAM wParam, LPARAM lParam);

    // What the fields and lists do (the message map and tests share them).
    void SetMode(int mode);
    void SetJoinType(int type);
    void SetArcQuantity(int quantity);
    void SetRotation(int rotation);
    void SetStartText(const CString& text);
    void SetNextText(const CString& text);
    void SetThirdText(const CString& text);
    // Field 1238, 1887, 2945, 752 or 2943 left with text.
    void SetValueText(int id, const CString& text);
    void Turn(int right);
    void SetStepAngle(double degrees);
    // The step field read as an angle; false, refused with a word and the
    // step unchanged, when it does not read.
    bool ReadStepAngle();

    int GetMode() const { return m_nMode; }
    int GetRotation() const { return m_nRotation; }
    int GetArcQuantity() const { return m_nArcQuantity; }
    int GetJoinType() const { return m_nJoinType; }
    double GetDirection() const { return m_dDirection; }
    double GetDistance() const { return m_dDistance; }
    double GetRadius() const { return m_dRadius; }
    double GetArcValue() const { return m_dArcValue; }
    double GetStepAngle() const { return m_dStepAngle; }
    double GetEndDirection() const { return m_dEndDirection; }
    CString GetStartId() const { return m_strStartId; }
    int IsPreviewValid() const { return m_bPreviewValid; }
    FigInfo* GetCurrentFigure() const { return m_pFigure; }
    size_t GetUndoCount() const { return m_undo.size(); }
    const Pnt& GetEndPoint() const { return m_end; }
    const Pnt& GetCentre() const { return m_centre; }

    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnTurnLeft();
    afx_msg void OnTurnRight();
    afx_msg void OnCcw();
    afx_msg void OnCw();
    afx_msg void OnStoreCmd();
    afx_msg void OnStoreEditCmd();
    afx_msg void OnUndoCmd();
    afx_msg void OnModeChange();
    afx_msg void OnStepSelect();
    afx_msg void OnStepKillFocus();
    afx_msg void OnQuantitySelect();
    afx_msg void OnJoinSelect();
    afx_msg void OnValueChange(UINT id);
    afx_msg void OnValueKillFocus(UINT id);
    afx_msg void OnStartKillFocus();
    afx_msg void OnNextKillFocus();
    afx_msg void OnThirdKillFocus();
    afx_msg void OnStartFocus();
    afx_msg void OnNextFocus();
    afx_msg void OnThirdFocus();
    afx_msg void OnOtherFocus();
    afx_msg void OnUpdateStore(CCmdUI* pCmdUI);
    afx_msg void OnUpdateUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg LRESULT OnT2MessageHandler(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ShowPointText(CString& field, const CString& text);
    CgPoint* ResolveReference(const CString& text);
    void SelectFieldAgain(int id);
    // True when the name typed in point field id is no point of the
    // project: refused in its field (the shared entry refusal).
    bool RefusedPoint(int id, const CString& text);
    // Reads the field being typed and any holding a refused entry before a
    // store; false when one is refused.
    bool ReadPendingFields();
    void FirstSetup();
    void ShowGroups();
    void ShowPrompt();
    void ArmPick(int target);
    void EndPick();
    void FocusJoinField();
    void Layout();
    double ReadValue(int id, const CString& text, int messages, CString* error = nullptr) const;
    CString& FieldText(int id);
    int LookupStart(Pnt* out) const;
    // Steps 3.6 and 3.7 of a store: the chain moves on to the end point.
    void MoveOn(const CString& endId);
    // Stores p under the next identifier: 1 when stored.
    int StoreNew(Pnt* p);
    void WriteObservation(const Pnt& start, const Pnt& end);
    int ModeListSelection() const;

    CString m_strMode, m_strStart, m_strDistance, m_strDirection, m_strStep, m_strArcDirection, m_strArcValue,
        m_strRadius, m_strNext, m_strThird;
    int m_nMode = ModeJoin;
    int m_nPickTarget = 0;
    int m_nArcQuantity = QuantityDelta;
    int m_nRotation = 0;
    int m_nJoinType = 0;
    CString m_strStartId, m_strNextId, m_strThirdId;
    Pnt m_end, m_centre;
    double m_dDirection = 0.0;
    double m_dDistance = 0.0;
    double m_dStepAngle = 90.0;
    double m_dRadius = 0.0;
    double m_dArcValue = 90.0;
    double m_dEndDirection = 0.0;
    int m_bPreviewValid = 0;
    FigInfo* m_pFigure = nullptr;
    std::vector<std::unique_ptr<DrawUndo>> m_undo;
    int m_bSetUp = 0;
    int m_bPushing = 0;
    int m_bLayoutDue = 1;
    kv::cogo::Controls m_controls;
};
