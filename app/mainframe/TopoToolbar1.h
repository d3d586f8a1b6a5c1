// The first topographic tool bar: the description (feature code) and the
// linework state that the next stored point takes.
#pragma once

#include <array>

#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

class FeatureControl;

constexpr UINT IDD_TOPO_TOOLBAR1 = 2029;
// The code button, whose caption is the description, and the identifier
// field of the next point.
constexpr int IDC_TOPO_DESCRIPTION = 2780;
constexpr int IDC_TOPO_POINT_ID = 1282;

class CTopoToolbar1 : public CXGToolbar {
    DECLARE_DYNAMIC(CTopoToolbar1)
public:
    CTopoToolbar1();
    ~CTopoToolbar1() override;

    // The first call of a run sets up the bar's buttons; later calls do
    // nothing. 1 when this call set them up.
    int InitButtons();
    // True while the point-identifier field has the keyboard focus: keys
    // typed there are not shortcuts.
    bool IsPointIdEditFocused() const;
    // Sets the description, shows it and the feature code it names.
    void SetDescription(const CString& text);
    // The description; the placeholder text reads as what it stands for.
    CString& GetDescription(CString& out) const;
    // The open project's feature-code entry of the description, or null.
    FeatureControl* GetFeatureCode() const;
    // Shows the application's linework command again; with none set and a
    // figure active, the line command is taken up.
    void RefreshLinework();

protected:
    // The linework buttons switch the application's linework command on and
    // off; the code button picks the description from the feature codes;
    // the next-bar button opens the second topographic bar.
    afx_msg void OnLinework(UINT id);
    afx_msg void OnPickCode();
    afx_msg void OnNextBar();
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    // Lays the controls out after every resize, in at most 400 design
    // pixels of the bar's width.
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateControls();

    static constexpr int kButtonCount = 8;
    std::array<CBtn, kButtonCount> m_buttons;
    CString m_strDescription;
    int m_bButtonsReady = 0;
};
