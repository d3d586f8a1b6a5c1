// The invert tool bar: a new point below a picked stored point by a typed
// depth, stored with its invert note.
#pragma once

#include "app/cogo/CogoControls.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "ui/CXGToolbar.h"

class CgPoint;
class CgPointKV;

constexpr UINT IDD_INVERT_TOOL = 2113;

class CInvertTool : public CXGToolbar {
    DECLARE_DYNAMIC(CInvertTool)
public:
    enum : int {
        IDC_IV_STORE = 1,
        IDC_IV_PICK = 1787,
        IDC_IV_DEPTH = 1799,
        IDC_IV_DEPTH_LABEL = 1616,
        IDC_IV_CLOSE = 52,
    };

    CInvertTool();
    ~CInvertTool() override;
    void ApplyScaling() override;

    // The main frame's entry when it shows the bar.
    void Start() { Show(); }
    void Show();

    // The reference point (null empties the identifier). A point without an
    // elevation is refused with a message; 1 when taken.
    int SetPickedPoint(CgPoint* point);
    // What leaving the depth field does; false when the depth was refused
    // (the depth before it stays).
    bool SetDepthText(const CString& text);
    double GetDepth() const { return m_dDepth; }
    int IsReady() const { return m_bReady; }
    // The store command: 1 when an invert was stored.
    virtual int StoreInvert();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnStoreCmd();
    afx_msg void OnPick();
    afx_msg void OnDepthLeft();
    afx_msg void OnUpdateStore(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    static void PickCallback(int result, CgPointKV* point);
    void UpdateReady();
    void Layout();

    CString m_strDepth;
    double m_dDepth = 0.0;
    CString m_strPicked;
    int m_bReady = 0;
    Pnt m_newPoint;
    Pnt m_picked;
    kv::cogo::Controls m_controls;
    int m_bControlsMade = 0;
    int m_bLayoutDue = 1;
};
