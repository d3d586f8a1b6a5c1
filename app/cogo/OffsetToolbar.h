// The offset tool bar: a linework figure taken as an alignment; the point at
// a station and offset, the station and offset of a stored point, or a
// parallel copy of the whole figure on one or both sides.
#pragma once

#include "app/cogo/CogoControls.h"
#include "compute/Pnt.h"
#include "core/CString.h"
#include "model/Object.h"
#include "ui/CXGToolbar.h"

class AlignmentKV;
class CgPoint;
class FigInfo;
class SegmentPnt;

constexpr UINT IDD_OFFSET_TOOLBAR = 2889;

class COffsetToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(COffsetToolbar)
public:
    enum : int {
        IDC_OF_MODE = 1246,
        IDC_OF_MODE_LABEL = 1084,
        IDC_OF_POINT = 1235,
        IDC_OF_POINT_LABEL = 2950,
        IDC_OF_START = 2907,
        IDC_OF_START_LABEL = 2946,
        IDC_OF_STATION = 1238,
        IDC_OF_STATION_LABEL = 2709,
        IDC_OF_OFFSET = 746,
        IDC_OF_OFFSET_LABEL = 2711,
        IDC_OF_LEFT = 1200,
        IDC_OF_RIGHT = 1207,
        IDC_OF_BOTH = 1424,
        IDC_OF_SELECT = 1151,
        IDC_OF_REVERSE = 1983,
        IDC_OF_STORE = 1263,
        IDC_OF_CLOSE = 2691,
    };
    // 0 station and offset to a point, 1 a point to station and offset,
    // 2 parallel copies of the figure.
    enum Mode : int { ModePoint = 0, ModeStationOffset = 1, ModeFigure = 2 };
    static constexpr double kNoLimit = 99999999.0;

    COffsetToolbar();
    ~COffsetToolbar() override;
    void ApplyScaling() override;

    // The main frame's entries: the figure (null for the active one) and an
    // optional point; the end clears the sketch.
    void StartOffset(FigInfo* figure, CgPoint* point);
    void EndOffset(int discard);

    // Takes the figure and point (either may be null) and computes.
    void SetObject(FigInfo* figure, CgPoint* point);
    // The working alignment follows the figure's nodes.
    void BuildAlignment();
    // Clears the result and the sketch; unless clearOnly, computes and draws
    // the current mode.
    void Compute(int clearOnly);
    // false when the offset is too large for the first segment's arc.
    bool CheckOffsetLimit();
    // Mode 2's copies; 1 when every corner could be placed.
    int BuildOffsetFigures();
    // Places the copy's joint node between two offset segments: 1, or 0
    // when a segment's offset ends cannot be computed.
    int ComputeCorner(double offset, const SegmentPnt* arriving, const SegmentPnt* leaving, SegmentPnt* joint);
    // Stores mode 2's copies as new points and linework.
    void StoreOffsetFigures();
    void RefreshFields();

    // What the fields do when left (tests and the message map share them).
    void SetMode(int mode);
    void SetSide(int side);
    void SetOffsetText(const CString& text);
    void SetStationText(const CString& text);
    void SetStartStationText(const CString& text);
    void SetPointText(const CString& text);
    void OnStore();
    void OnReverse();

    int GetMode() const { return m_nMode; }
    int GetSide() const { return m_nSide; }
    double GetOffset() const { return m_dOffset; }
    double GetStation() const { return m_dStation; }
    int IsResultReady() const { return m_bResultReady; }
    const Pnt& GetResultPoint() const { return m_result; }
    const Pnt& GetFootPoint() const { return m_foot; }
    FigInfo* GetFigure() const { return m_figure; }
    FigInfo* GetLeftFigure() const { return m_leftFigure; }
    FigInfo* GetRightFigure() const { return m_rightFigure; }
    int GetWarnOnce() const { return m_bWarnOnce; }

    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnModeChange();
    afx_msg void OnLeft();
    afx_msg void OnRight();
    afx_msg void OnBoth();
    afx_msg void OnStoreCmd();
    afx_msg void OnReverseCmd();
    afx_msg void OnSelectLine();
    afx_msg void OnClose();
    afx_msg void OnEndPickFocus();
    afx_msg void OnPointFocus();
    afx_msg void OnPointKillFocus();
    afx_msg void OnStartChange();
    afx_msg void OnStartKillFocus();
    afx_msg void OnStationChange();
    afx_msg void OnStationKillFocus();
    afx_msg void OnOffsetChange();
    afx_msg void OnOffsetKillFocus();
    afx_msg void OnUpdateStore(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void FirstSetup();
    void ApplyMode(int oldMode);
    void UpdateSideButtons();
    void Layout();
    void DeleteOffsetFigures();
    // Resolves the point field; message 0 empties it when it names no point,
    // 1 tells the not-found message, 2 neither.
    int ResolvePoint(int message);
    // Reads a distance, or with station 1 a station ("1+234.5"), into value;
    // an empty text leaves it alone. False, with the reason, when the text
    // does not read: value is left alone.
    bool Eval(const CString& text, int station, double* value, CString* error = nullptr) const;
    // Reads the field as leaving it does; false when it was refused.
    bool ReadField(int id);
    void PushTexts();
    void ShowLimitMessage();
    void EndPick();

    CString m_strOffset, m_strPoint, m_strStation, m_strStartStation;
    int m_nMode = ModePoint;
    int m_nSide = 0;
    double m_dOffset = 0.0;
    double m_dStation = 0.0;
    double m_dStartStation = 0.0;
    AlignmentKV* m_pAlignment = nullptr;
    FigInfo* m_figure = nullptr;
    FigInfo* m_leftFigure = nullptr;
    FigInfo* m_rightFigure = nullptr;
    int m_bResultReady = 0;
    Pnt m_result, m_foot;
    CgPoint* m_pNamedPoint = nullptr;
    int m_bWarnOnce = 1;
    int m_nLimitedSide = 0;
    int m_bTooLarge = 0;
    int m_bSetUp = 0;
    int m_bPushing = 0;
    int m_bLayoutDue = 1;
    kv::cogo::Controls m_controls;
};
