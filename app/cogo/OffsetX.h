// The offset intersection tool bar: the crossing of two lines, each through
// a stored point along a direction and shifted sideways by an offset.
#pragma once

#include "app/cogo/CogoControls.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "ui/CXGToolbar.h"

class CgPoint;
class CgPointKV;

constexpr UINT IDD_OFFSET_X = 2057;

class COffsetX : public CXGToolbar {
    DECLARE_DYNAMIC(COffsetX)
public:
    enum : int {
        IDC_OX_PICK1 = 1586,
        IDC_OX_PICK2 = 1592,
        IDC_OX_POINT1 = 2902,
        IDC_OX_POINT2 = 2903,
        IDC_OX_DIR1 = 1587,
        IDC_OX_DIR2 = 1593,
        IDC_OX_OFFSET1 = 1777,
        IDC_OX_OFFSET2 = 1779,
        IDC_OX_ID_LABEL = 1991,
        IDC_OX_DIR_LABEL = 1988,
        IDC_OX_OFFSET_LABEL = 1989,
        IDC_OX_STORE = 1,
        IDC_OX_CLOSE = 52,
    };

    COffsetX();
    ~COffsetX() override;
    void ApplyScaling() override;

    // The main frame's entry when it shows the bar.
    void Start() { Show(); }
    void Show();
    // Notifications: 2382 pushes the texts, 2472 closes.
    void OnToolNotify(int code);

    // What leaving the fields does, for line k (1 or 2); false when the
    // text was refused (it stays in its field).
    bool SetPointText(int k, const CString& text);
    bool SetDirectionText(int k, const CString& text);
    bool SetOffsetText(int k, const CString& text);
    // The select-point tool bar's pick for the line being picked.
    void OnPointPicked(CgPoint* point);
    void SetPickLine(int k) { m_nPicking = k; }

    // Redraws the lines and the crossing; clearOnly 1 only removes them.
    void Compute(int clearOnly);
    int IsResultReady() const { return m_bResultReady; }
    const Pnt& GetResult() const { return m_result; }
    // The store button: 1 when stored.
    int Store();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnStoreCmd();
    afx_msg void OnPick1();
    afx_msg void OnPick2();
    afx_msg void OnUpdateStore(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnPoint1Left();
    afx_msg void OnPoint2Left();
    afx_msg void OnDir1Left();
    afx_msg void OnDir2Left();
    afx_msg void OnOffset1Left();
    afx_msg void OnOffset2Left();
    DECLARE_MESSAGE_MAP()

private:
    struct Line {
        Pnt point;
        double direction;
        double offset;
        int hasPoint = 0, hasDirection = 0, hasOffset = 0;
        CString idText, directionText, offsetText;
    };
    static void PickCallback(int result, CgPointKV* point);
    void RefreshFields();
    // Reads a field as leaving it does; false when it was refused.
    bool ReadField(int id);
    void DrawOffsetLine(const Line& line, int id);
    void Pick(int k);
    void Layout();

    Line m_line[2];
    Pnt m_result;
    int m_bResultReady = 0;
    int m_nPicking = 1;
    kv::cogo::Controls m_controls;
    int m_bControlsMade = 0;
    int m_bLayoutDue = 1;
};
