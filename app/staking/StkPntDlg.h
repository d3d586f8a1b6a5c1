// The stake points dialog: the surveyor settles which point is staked (by
// id, by stepping, nearest to the rod or from the staking list) and an
// optional offset from it, then hands it to point staking.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CStkPntDlg : public CXGDialog {
    DECLARE_DYNAMIC(CStkPntDlg)
public:
    enum { IDD = 2165, IDD_LANDSCAPE = 2166 };
    enum : int {
        IDC_SP_ID = 1002,
        IDC_SP_PREV = 1003,
        IDC_SP_NEXT = 1004,
        IDC_SP_NEAREST = 1005,
        IDC_SP_LIST = 1006,
        IDC_SP_DIRECTION = 1008,
        IDC_SP_DISTANCE = 1010,
        IDC_SP_CAPTION1 = 1011,
        IDC_SP_CAPTION2 = 1012,
        IDC_SP_CAPTION3 = 1013,
        IDC_SP_VALUE1 = 1014,
        IDC_SP_VALUE2 = 1015,
        IDC_SP_VALUE3 = 1016,
        IDC_SP_DESC = 1018,
        IDC_SP_USE_LIST = 1019,
        IDC_SP_HIDE = 1020,
    };

    explicit CStkPntDlg(CWnd* parent = nullptr);
    UINT GetTemplateId() const { return m_nTemplate; }
    ~CStkPntDlg() override;

    // After the manager showed the dialog: the point to offer (null keeps
    // the current one; a current point of a drawing or another group then
    // cancels the dialog).
    void SetPoint(const Pnt* point);
    // 1 when an offset direction or distance is set (beyond 1e-5).
    int HasOffset() const;
    // Recomputes the point to stake, the texts and the controls' states.
    void UpdateDisplay();

    const Pnt& GetChosenPoint() const { return ChosenPoint; }
    const Pnt& GetStakedPoint() const { return StakedPoint; }

    int ShowModeless(int show) override;
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;
    void OnCancel() override;

    // Offset as entered: direction degrees, distance job units.
    double OffsetDirection = 0.0;
    double OffsetDistance = 0.0;
    int UseListFlag = 0;
    int HideNextTimeFlag = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnPrevious();
    afx_msg void OnNext();
    afx_msg void OnNearest();
    afx_msg void OnStakeList();
    afx_msg void OnIdChange();
    afx_msg void OnIdKillFocus();
    afx_msg void OnDirectionKillFocus();
    afx_msg void OnDistanceKillFocus();
    afx_msg void OnUseListClicked();
    DECLARE_MESSAGE_MAP()

private:
    void Step(int next);
    void ReadChosen();
    // Reads the offset field id (direction or distance) into its value;
    // false when the entry was refused (the offset held stays).
    bool ReadOffset(int id);
    // The rod where the instrument last measured it; 0 without one.
    int CurrentPosition(Pnt* out) const;
    // 1 when a receiver is active or the total station holds a measured position.
    int NearestAvailable() const;

    CString PointIdText, DirectionText, DistanceText;
    CString CoordCaptions[3], CoordTexts[3];
    CString DescText;
    Pnt ChosenPoint;
    Pnt StakedPoint;
    CEditEx m_id, m_direction, m_distance;
    CBtn m_prev, m_next, m_nearest, m_list;
    int m_ready = 0;
    int m_laidOut = 0;
};
