// The area tool bar: builds the area calculation's figure from picked or
// typed points, arcs by centre or through a point, and courses of linework
// figures.
#pragma once

#include "app/cogo/CogoControls.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "model/Object.h"
#include "ui/CXGToolbar.h"

class CAreaCalcDlg;

constexpr UINT IDD_AREA_TOOLBAR = 2696;

class CAreaToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CAreaToolbar)
public:
    enum : int {
        IDC_AT_ID = 2654,
        IDC_AT_VERTEX = 2781,
        IDC_AT_CENTRE_ARC = 2782,
        IDC_AT_POINT_ARC = 2783,
        IDC_AT_REVERSE = 1983,
        IDC_AT_PAGE = 1151,
        IDC_AT_REMOVE = 1157,
        IDC_AT_FINISH = 2691,
    };
    enum { PagePoints = 0, PageCourses = 1 };
    enum { ModeVertex = 0, ModeCentreArc = 1, ModePointArc = 3 };

    CAreaToolbar();
    ~CAreaToolbar() override;
    void ApplyScaling() override;

    // The main frame's entry when the area mode begins.
    void Start() { Activate(); }
    void Activate();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

    // Enter in the ID field: the stored point of that name, as a pick.
    void AddTypedPoint(const CString& id);
    void SetMode(int mode);
    void OnTogglePage();
    void OnRemoveLast();
    void OnReverse();
    void OnFinish();

    int GetPage() const { return m_nPage; }
    int GetMode() const { return m_nMode; }
    int IsPending() const { return m_bPending; }

    // The figure's dialog (the application's; a test may give its own).
    void SetDialog(CAreaCalcDlg* dlg) { m_pDialog = dlg; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnFinishCmd();
    afx_msg void OnPageCmd();
    afx_msg void OnRemoveCmd();
    afx_msg void OnReverseCmd();
    afx_msg void OnLineMode();
    afx_msg void OnCentreArcMode();
    afx_msg void OnPointArcMode();
    afx_msg void OnUpdateArcMode(CCmdUI* pCmdUI);
    afx_msg void OnUpdateReverse(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRemove(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    CAreaCalcDlg* Dialog();
    void SetPickRequest();
    void UpdateButtons();
    void DrawPendingPoint(int drop);
    void Layout();

    CString m_strId;
    int m_nPage = PagePoints;
    int m_nMode = ModeVertex;
    Pnt m_pending;
    int m_bPending = 0;
    int m_nPendingType = 0;
    int m_bControlsMade = 0;
    kv::cogo::Controls m_controls;
    int m_bLayoutDue = 1;
    int m_nFinishImage = 0;
    CAreaCalcDlg* m_pDialog = nullptr;
};
