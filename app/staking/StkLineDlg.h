// The stake line dialog: a linework figure staked as a line, either a point
// at a station and offset along it or the figure as a whole, through an
// alignment built from the figure's nodes.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class AlignmentKV;
class FigInfo;

class CStkLineDlg : public CXGDialog {
    DECLARE_DYNAMIC(CStkLineDlg)
public:
    enum { IDD = 2167, IDD_LANDSCAPE = 2170 };
    enum : int {
        IDC_SL_START_LABEL = 1101,
        IDC_SL_START = 1102,
        IDC_SL_STATION_LABEL = 1103,
        IDC_SL_STATION = 1104,
        IDC_SL_STATION_STEP_LABEL = 1105,
        IDC_SL_STATION_STEP = 1106,
        IDC_SL_OFFSET_LABEL = 1107,
        IDC_SL_OFFSET = 1108,
        IDC_SL_OFFSET_STEP_LABEL = 1109,
        IDC_SL_OFFSET_STEP = 1110,
        IDC_SL_PREV_STATION = 1111,
        IDC_SL_NEXT_STATION = 1112,
        IDC_SL_OFFSET_LESS = 1113,
        IDC_SL_OFFSET_MORE = 1114,
        IDC_SL_SELECT_LINE = 1115,
        IDC_SL_FIGURE = 1116,
        IDC_SL_FIGURE_LABEL = 1117,
        IDC_SL_SELECT_LABEL = 1118,
        IDC_SL_PAGE_STATION = 1119,
        IDC_SL_PAGE_LINE = 1120,
        IDC_THIRD = 2624,
    };

    explicit CStkLineDlg(CWnd* parent = nullptr);
    ~CStkLineDlg() override;

    // The figure to stake (null keeps none); select 1 without a figure hides
    // the dialog and lets the surveyor pick one on the map. 1 when the
    // dialog goes on with a figure or a pick.
    int SetLine(FigInfo* figure, int select);
    void UpdateDisplay();
    // Moves the line page's controls so its first label sits on the station page's first label.
    void PlaceLinePage();
    // The text naming the figure on the line page.
    static CString DescribeFigure(const FigInfo* figure);
    // Builds FigureAlignment from the figure; 1 when it has geometry.
    int BuildAlignment();
    AlignmentKV* GetFigureAlignment() const { return FigureAlignment; }
    FigInfo* GetFigure() const { return Figure; }
    UINT GetTemplateId() const { return m_nTemplate; }

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;
    void OnCancel() override;

    // Job units; stations as stations.
    double StationStep = 10.0;
    double OffsetStep = 1.0;
    double StartStation = 0.0;
    double Station = 0.0;
    double Offset = 0.0;
    int Page = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSelectLine();
    afx_msg void OnPrevStation();
    afx_msg void OnNextStation();
    afx_msg void OnOffsetLess();
    afx_msg void OnOffsetMore();
    afx_msg void OnPageStation();
    afx_msg void OnPageLine();
    afx_msg void OnThird();
    afx_msg void OnStartKillFocus();
    afx_msg void OnStationKillFocus();
    afx_msg void OnStationStepKillFocus();
    afx_msg void OnOffsetKillFocus();
    afx_msg void OnOffsetStepKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    void StakeWholeLine();
    // The distance or station (station 1) typed in field id into value (an
    // empty field reads as 0); false when it does not read: refused in its
    // field, value kept.
    bool ReadEntry(int id, double* value, int station);

    CString StartStationText, StationText, StationIntervalText, OffsetText, OffsetIntervalText;
    CString FigureText;
    FigInfo* Figure = nullptr;
    AlignmentKV* FigureAlignment = nullptr;
    CEditEx m_edits[5];
    CBtn m_prev, m_next, m_less, m_more, m_select, m_pageStation, m_pageLine;
    int m_ready = 0;
};
