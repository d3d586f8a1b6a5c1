// The baseline tool bar: points by station and offset against the line
// between two stored points, drawn and stored with their note.
#pragma once

#include "app/cogo/CogoControls.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "model/Object.h"
#include "ui/CXGToolbar.h"

constexpr UINT IDD_BASELINE_TOOLBAR = 2813;

class CBaselineToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CBaselineToolbar)
public:
    enum : int {
        IDC_BL_FIRST = 2753,
        IDC_BL_SECOND = 2754,
        IDC_BL_STATION = 1238,
        IDC_BL_OFFSET = 746,
        IDC_BL_LEFT = 1200,
        IDC_BL_RIGHT = 1207,
        IDC_BL_STORE = 2837,
        IDC_BL_CLOSE = 2691,
        IDC_BL_FIRST_LABEL = 2757,
        IDC_BL_SECOND_LABEL = 2758,
        IDC_BL_STATION_LABEL = 2709,
        IDC_BL_OFFSET_LABEL = 2711,
    };

    CBaselineToolbar();
    ~CBaselineToolbar() override;
    void ApplyScaling() override;

    // The main frame's entry when the baseline mode begins.
    void Start() { Activate(); }
    void Activate();

    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

    // What leaving the fields does: the point IDs are read (with the
    // not-found message), station and offset evaluated in job units.
    void SetPointText(int k, const CString& text);
    void SetStationText(const CString& text);
    void SetOffsetText(const CString& text);
    // 1 right of the baseline (radio 1207), 0 left (1200).
    void SetSide(int right);
    double GetStation() const { return m_dStation; }
    double GetOffset() const { return m_dOffset; }

    // The point at the station and offset, and the foot of its perpendicular
    // when foot is given. 1 when computed.
    int ComputePoint(Pnt* out, Pnt* foot);
    void DrawBaseline(int clearOnly);
    // Store Point; 1 when a point was stored.
    int OnStorePoint();
    int IsStoreEnabled();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnStoreCmd();
    afx_msg void OnUpdateStorePoint(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnSide();
    afx_msg void OnFirstFocus();
    afx_msg void OnSecondFocus();
    afx_msg void OnValueFocus();
    afx_msg void OnFirstPointChanged();
    afx_msg void OnSecondPointChanged();
    afx_msg void OnStationChanged();
    afx_msg void OnOffsetChanged();
    DECLARE_MESSAGE_MAP()

private:
    // Reads the entry of field id (a point name, the station or the offset)
    // as leaving it does; false when it was refused in its field (the value
    // held stays).
    bool ReadField(int id);
    int ReadPoint(int k, int message);
    void ArmPick(int target);
    void Layout();
    int SideFactor() const { return m_bRight ? 1 : -1; }

    CString m_strStation, m_strOffset, m_strFirst, m_strSecond;
    int m_bControlsMade = 0;
    int m_nPickTarget = 0;
    double m_dStation = 0.0;
    double m_dOffset = 0.0;
    Pnt m_first, m_second;
    kv::cogo::Controls m_controls;
    int m_bLayoutDue = 1;
    int m_bRight = 0;
};
