// The point tool bar: shows the point picked in the map (a project point,
// a point of another collection or a drawing point) and what can be done
// with it; it takes further picks while it is open.
#pragma once

#include "app/cogo/CogoControls.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "model/Object.h"
#include "ui/CXGToolbar.h"

class CgPoint;

constexpr UINT IDD_POINT_TOOL = 2031;

class CPointTool : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CPointTool)
public:
    enum : int {
        IDC_PT_ID = 2813,
        IDC_PT_BROWSE = 2986,
        IDC_PT_INVERSE = 2683,
        IDC_PT_NEW = 2807,
        IDC_PT_EDIT = 1184,
        IDC_PT_DELETE = 1188,
        IDC_PT_OFFSET = 1152,
        IDC_PT_DRAW = 50,
        IDC_PT_SHOW = 1632,
        IDC_PT_STAKE = 1995,
        IDC_PT_STORE = 2837,
        IDC_PT_PREVIOUS = 1641,
        IDC_PT_NEXT = 1719,
        IDC_PT_SEED = 53,
        IDC_PT_CLOSE = 2691,
    };
    // The point record's status word: where the shown point comes from.
    enum Source : int { SourceNone = 0, SourceProject = 1, SourceDrawing = 2, SourceOther = 3 };

    CPointTool();
    ~CPointTool() override;
    void ApplyScaling() override;

    // Shows the element (a point element or a drawing's point); the first
    // call of the run builds the buttons.
    void SetPoint(Object* element);
    Object* GetPoint() const { return m_pElement; }
    // Re-reads the shown point; the valid flag.
    int Refresh();
    void DrawMarker(int wanted);
    void ShowOnMap();
    // What the identifier field does when its text changes or it is left.
    void SetIdText(const CString& text, int leaving);
    int IsValid() override { return m_bValid; }
    int GetSource() const { return m_pnt.status; }
    const Pnt& GetPnt() const { return m_pnt; }
    CString GetIdText() const { return m_strId; }
    CString GetHudText() const { return m_strHud; }
    // 1 when the button is enabled by the rules of the bar.
    int IsCommandEnabled(int id) const;
    // 1 when the layout offers the seed button: a connected receiver on its
    // precise-point service that takes a seed.
    int SeedShown() const;

    // The actions of the buttons.
    void OnBrowse();
    void OnInverse();
    void OnNewPoint();
    void OnEdit();
    void OnDelete();
    void OnOffset();
    void OnDraw();
    void OnShowOnMap();
    void OnStake();
    void OnStoreAsProject();
    void OnPrevious();
    void OnNext();
    void OnSeed();
    void OnClose();

    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnIdChange();
    afx_msg void OnIdKillFocus();
    afx_msg void OnUpdateCommand(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void TakeElement(Object* element);
    void FirstSetup();
    void PushTexts();
    void Layout();
    void LeaveBar();
    void Step(int forward);

    CString m_strId;
    CString m_strHud;
    int m_bValid = 0;
    Object* m_pElement = nullptr;
    Pnt m_pnt;
    int m_bLayoutDue = 1;
    kv::cogo::Controls m_controls;
};
