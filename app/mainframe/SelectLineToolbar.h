// The select-line tool bar: the surveyor chooses a whole figure, one figure
// segment, or a line or arc between points for the tool that asked; the bar
// hands back a figure (a job figure or a temporary one of its own).
#pragma once

#include <array>

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/StaticEx.h"
#include "core/CString.h"
#include "framework/controls.h"
#include "model/Object.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CXGToolbar.h"

class CgPoint;
class FigInfo;
class SegmentPnt;

constexpr UINT IDD_SELECT_LINE_TOOLBAR = 2905;

class CSelectLineToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CSelectLineToolbar)
public:
    // What may be chosen.
    enum Kind { KindFigure = 1, KindSegment = 2, KindPoints = 3 };
    // Between points: a line, an arc about a centre (clockwise, counter-
    // clockwise) or an arc through a third point.
    enum ArcType { ArcLine = 0, ArcClockwise = 1, ArcCounterClockwise = 2, ArcThreePoint = 3 };

    CSelectLineToolbar();
    // Deletes the temporary figure.
    ~CSelectLineToolbar() override;

    // Starts choosing with the kind and arc type chosen last.
    void Activate();
    // Kinds 1 and 2: a figure node picked; kind 3: a point for the entry of
    // the current pick slot.
    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;
    void UpdateDescription();
    void DrawSelection(int eraseOnly);
    void ResolvePoints();
    void EndPointPick(int force);

    // The figure accepting handed back; null after a cancel. A temporary
    // figure stays the bar's: the requester copies what it needs.
    FigInfo* GetSelectedFigure() const { return m_selFigure; }
    void SetSelectedFigure(FigInfo* figure) { m_selFigure = figure; }
    // What the offset tool and line staking take.
    Object* GetSelectedObject() const { return m_selected; }
    void SetSelectedObject(Object* object) { m_selected = object; }
    int GetKind() const { return m_kind; }
    int GetArcType() const { return m_arcType; }
    int IsDrawn() const { return m_drawn; }
    CString GetDescription() const { return m_description; }

    afx_msg void OnAccept();
    afx_msg void OnCancelSelect();
    afx_msg void OnReverse();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnKindChanged();
    afx_msg void OnArcTypeChanged();
    afx_msg void OnPoint1Focus();
    afx_msg void OnPoint2Focus();
    afx_msg void OnPoint3Focus();
    afx_msg void OnPoint1Entered();
    afx_msg void OnPoint2Entered();
    afx_msg void OnPoint3Entered();
    afx_msg void OnListFocus();
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDrawn(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void SetUpControls();
    void Layout();
    void WriteControls();
    void PointFocus(int slot);
    void PointEntered(int slot);
    void ShowKindControls();
    // The refusal of a figure picked for kinds 1 and 2; 0 when it may be used.
    UINT RefusalOf(const FigInfo* figure) const;

    CBtn m_btnReverse, m_btnCancel, m_btnAccept;
    CStaticEx m_descriptionCtl;
    std::array<CEditEx, 3> m_editPoints;
    CComboEx m_arcList, m_kindList;
    std::array<CString, 3> m_names;
    CString m_description;
    CString m_point3Label;
    int m_drawn = 0;
    int m_kind = KindFigure;
    int m_arcType = ArcLine;
    int m_pickSlot = 1;
    FigInfo* m_selFigure = nullptr;
    FigInfo* m_tempFigure = nullptr;
    SegmentPnt* m_selSegment = nullptr;
    std::array<CgPoint*, 3> m_points{};
    CString m_message;
    Object* m_selected = nullptr;
    bool m_writing = false;
};
