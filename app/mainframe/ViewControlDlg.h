// The view control bar: switches the project view's navigation operators
// (realtime magnify, box magnify, pan) on and off, brings the previous
// camera back and fits the view to the project.
#pragma once

#include "ui/CXGToolbar.h"

class CKestrovaView;

constexpr UINT ID_VIEW_FIT = 2816;
constexpr UINT ID_VIEW_ZOOM = 2817;
constexpr UINT ID_VIEW_ZOOM_WINDOW = 2818;
constexpr UINT ID_VIEW_PAN = 2819;
constexpr UINT ID_VIEW_PREVIOUS = 1188;

class CViewControlDlg : public CXGToolbar {
    DECLARE_DYNCREATE(CViewControlDlg)
public:
    // Navigation modes: the operator kinds of the project view.
    enum { NavNone = 0, NavZoom = 1, NavZoomWindow = 2, NavPan = 6 };

    CViewControlDlg();
    ~CViewControlDlg() override;

    // Makes the bar's window, hidden, on the main frame.
    BOOL Create(CWnd* parent);

    int GetNavigationMode() const { return m_navigationMode; }
    // The orbit option: 1 while orbit is the view's resting operator, which
    // comes back whenever a navigation mode is left.
    int GetOrbit() const { return m_orbit; }
    void SetOrbit(int on) { m_orbit = on == 1 ? 1 : 0; }

protected:
    afx_msg void OnFitView();
    afx_msg void OnZoomMode();
    afx_msg void OnZoomWindowMode();
    afx_msg void OnPanMode();
    afx_msg void OnPreviousView();
    DECLARE_MESSAGE_MAP()

private:
    // Pressing the button of mode m: enters m, or leaves it when it is on.
    void ToggleMode(int mode);
    // The project view of the main window; null while there is none.
    static CKestrovaView* ProjectView();

    int m_navigationMode = NavNone;
    int m_orbit = 0;
};
