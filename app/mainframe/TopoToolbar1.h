// The first topographic tool bar: the identifier, description (feature
// code), linework command and active figure that the next stored point
// takes, with one-touch access to the main menu, the second bar and the
// user button.
#pragma once

#include <array>

#include "core/CString.h"
#include "framework/controls.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CXGToolbar.h"

class FeatureControl;
class SegmentPnt;

constexpr UINT IDD_TOPO_TOOLBAR1 = 2029;
constexpr int IDC_TOPO_MENU = 49;
constexpr int IDC_TOPO_NEXT_BAR = 26;
constexpr int IDC_TOPO_ACTION = 1151;
constexpr int IDC_TOPO_LINE = 2878;
constexpr int IDC_TOPO_SPLINE = 2894;
constexpr int IDC_TOPO_ARC = 2895;
constexpr int IDC_TOPO_FIGURE = 2934;
// The code button, whose caption is the description, and the identifier
// field of the next point with its caption.
constexpr int IDC_TOPO_DESCRIPTION = 2780;
constexpr int IDC_TOPO_POINT_ID = 1282;
constexpr int IDC_TOPO_CAPTION = 949;

class CTopoToolbar1 : public CXGToolbar {
    DECLARE_DYNAMIC(CTopoToolbar1)
public:
    // The linework commands the application holds.
    static constexpr int kLine = 2332, kSpline = 2333, kArc = 2334;

    CTopoToolbar1();
    ~CTopoToolbar1() override;

    // The first call of a run sets up the buttons and the identifier field;
    // every call takes the setup manager's next identifier and shows the
    // members.
    void InitBar();
    // True while the point-identifier field has the keyboard focus: keys
    // typed there are not shortcuts.
    bool IsPointIdEditFocused() const;
    // The description; the placeholder reads as what it stands for. Nothing
    // for null.
    void GetCurrentDescription(CString* out) const;
    // text null: empty.
    void SetCurrentDescription(const wchar_t* text);
    // The open project's feature-code entry of the description, or null.
    FeatureControl* GetFeatureCode() const;
    // 1 when the description's entry draws lines.
    int IsLineCode() const;
    // The active figure's last node (null: none), shown on the map.
    void SetActiveFigure(SegmentPnt* node);
    SegmentPnt* GetActiveNode() const { return m_activeNode; }
    // Keeps linework command, active figure, label and buttons consistent.
    void UpdateLineState();
    // Chooses the linework command after the code or figure changed.
    void ApplyCodeLineCommand();
    // viaCommand 1: through the field's own command message.
    void SetNextPointIdText(const CString& text, int viaCommand);
    CString GetNextPointId() const { return m_nextId; }
    CString GetFigureLabel() const { return m_figureLabel; }
    // The figure of the node becomes the active one.
    void ContinueFigure(SegmentPnt* node);
    // A figure chosen on the line command bar: continued under its code.
    SegmentPnt* ResumeFigure(SegmentPnt* selection);
    // Description and node from the figures' active figure.
    void TakeActiveFigure();
    // The next identifier from the setup manager, while a project is open.
    void RefreshFromSetup();
    // Lays the bar out at once (the settings dialog changed the fonts).
    void RelayoutNow();
    // The code button: a code from the automap list.
    afx_msg void OnPickCode();
    // The figure button: a figure from the figure list.
    afx_msg void OnFigureList();
    // The main menu.
    afx_msg void OnMenu();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnLine();
    afx_msg void OnSpline();
    afx_msg void OnArc();
    afx_msg void OnNextBar();
    afx_msg void OnAction();
    afx_msg void OnPointIdCommand();
    afx_msg void OnPointIdKillFocus();
    afx_msg void OnUpdateLinework(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePointId(CCmdUI* pCmdUI);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void ToggleCommand(int command);
    void UpdateControls();
    // The description in force is written as soon as it changes.
    void KeepDescription();
    void Layout();

    enum { Menu, Arc, Line, Spline, Figure, Code, NextBar, Action, ButtonCount };
    std::array<CBtn, ButtonCount> m_buttons;
    CEditEx m_editId;
    CString m_nextId;
    CString m_description;
    CString m_figureLabel;
    CStatic m_caption;
    SegmentPnt* m_activeNode = nullptr;
};
