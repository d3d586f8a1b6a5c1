// The view control bar above the map: navigation modes (realtime zoom, zoom
// window, pan, with orbit as the resting operator in 3D), fit and previous
// camera, locked map colours, the 3D control bar, the background and surface
// managers, the settings, the help pages of the moment and the observation
// bar; thirteen buttons on two pages behind one page button.
#pragma once

#include <array>
#include <vector>

#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

class CKestrovaView;
class NDCView;

constexpr UINT IDD_VIEW_CONTROL = 2065;
constexpr UINT ID_VIEW_FIT = 2816;
constexpr UINT ID_VIEW_ZOOM = 2817;
constexpr UINT ID_VIEW_ZOOM_WINDOW = 2818;
constexpr UINT ID_VIEW_PAN = 2819;
constexpr UINT ID_VIEW_PREVIOUS = 1188;
constexpr UINT ID_VIEW_PAGE = 1739;
constexpr UINT ID_VIEW_OBSERVATION = 1156;
constexpr UINT ID_VIEW_COLOURS = 1186;
constexpr UINT ID_VIEW_3D = 2820;
constexpr UINT ID_VIEW_BACKGROUNDS = 24;
constexpr UINT ID_VIEW_SURFACES = 25;
constexpr UINT ID_VIEW_SETTINGS = 3025;
constexpr UINT ID_VIEW_HELP = 23;

class CViewControlDlg : public CXGToolbar {
    DECLARE_DYNCREATE(CViewControlDlg)
public:
    // Navigation modes: the operator kinds of the project view.
    enum { NavNone = 0, NavZoom = 1, NavZoomWindow = 2, NavPan = 6, NavOrbit = 12 };
    static constexpr int kButtonCount = 13;

    CViewControlDlg();
    ~CViewControlDlg() override;

    // Once, after the frame made the bar's window: the buttons and the
    // first page.
    void CreateButtons();
    int IsBuilt() const { return m_built; }
    // 0 the first page, 1 the second.
    void ShowPage();
    int GetPage() const { return m_page; }

    int GetNavigationMode() const { return m_navigationMode; }
    // Sets the mode without touching the view's operator (the 3D control bar
    // sets orbit, picking tools clear it).
    void SetNavigationMode(int mode) { m_navigationMode = mode; }
    // The orbit option: 1 while orbit is the view's resting operator, which
    // comes back whenever a navigation mode is left.
    int GetOrbit() const { return m_orbit; }
    void SetOrbit(int on) { m_orbit = on == 1 ? 1 : 0; }
    // 1 the map shows its own colours, 0 one locked colour; the map is told
    // only of a change, and not redrawn.
    void SetMapColors(int normal);
    int GetMapColors() const { return m_mapColors; }
    // An arrow key in the current navigation mode moves the map; true when
    // it did.
    bool NavigateKey(NDCView& map, UINT key) const;
    // The help entries the help button would offer now (entry 1 the view
    // control page, 2 the instrument bar's, 3 the mode's) with their pages.
    struct HelpEntry {
        int entry;
        int page;
    };
    std::vector<HelpEntry> HelpEntries() const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnFitView();
    afx_msg void OnZoomMode();
    afx_msg void OnZoomWindowMode();
    afx_msg void OnPanMode();
    afx_msg void OnPreviousView();
    afx_msg void On3DCtrlBar();
    afx_msg void OnToggleColours();
    afx_msg void OnPage();
    afx_msg void OnSettings();
    afx_msg void OnHelp();
    afx_msg void OnBackgrounds();
    afx_msg void OnSurfaces();
    afx_msg void OnObservation();
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateColours(CCmdUI* pCmdUI);
    afx_msg void On3DUpdate(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNavigation(CCmdUI* pCmdUI);
    afx_msg void OnUpdateHelp(CCmdUI* pCmdUI);
    afx_msg void OnUpdateObservation(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // Pressing the button of mode m: enters m, or leaves it when it is on.
    void ToggleMode(int mode);
    void Layout();
    CBtn* Button(UINT id);
    // The project view of the main window; null while there is none.
    static CKestrovaView* ProjectView();

    std::array<CBtn, kButtonCount> m_buttons;
    int m_navigationMode = NavNone;
    int m_orbit = 0;
    int m_mapColors = 1;
    int m_built = 0;
    int m_page = 0;
    // The observation bar's state the button's image shows.
    int m_observationImage = -1;
};
