// The line command bar: works on the figure segment picked on the map
// (continue, end, close, reverse, smooth, delete, pick from the list,
// offsets, drawing, partition, staking, DXF conversion, the report).
#pragma once

#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

class SegmentPnt;

constexpr UINT IDD_LINE_CMD_BAR = 2027;

class CLineCmdBar : public CXGToolbar {
    DECLARE_DYNAMIC(CLineCmdBar)
public:
    // The bar's commands, in the order of its buttons.
    enum : int {
        IDC_LC_CONTINUE = 62,
        IDC_LC_REVERSE = 56,
        IDC_LC_PICK = 2986,
        IDC_LC_PARTITION = 1151,
        IDC_LC_END = 2397,
        IDC_LC_CLOSE_FIGURE = 2338,
        IDC_LC_DELETE_SEGMENT = 1627,
        IDC_LC_OFFSETS = 1152,
        IDC_LC_DRAW = 50,
        IDC_LC_DELETE_FIGURE = 1636,
        IDC_LC_CLOSE_BAR = 2691,
        IDC_LC_STAKE = 1995,
        IDC_LC_SMOOTH = 2894,
        IDC_LC_CONVERT = 2837,
        IDC_LC_REPORT = 2815,
    };
    static constexpr int kButtons = 15;
    static const int kCommands[kButtons];

    CLineCmdBar();
    ~CLineCmdBar() override;

    // Takes the picked node (the start of a segment); a null node or a
    // figure's last node changes nothing.
    void SelectNode(SegmentPnt* node);
    SegmentPnt* GetSelectedNode() const { return m_line; }
    // The node is about to be freed (null: every node is): the bar lets go
    // of it, so it never shows a freed node.
    void ForgetNode(const SegmentPnt* node);
    // 1 when the command can be used with the selected node.
    int IsCommandEnabled(int command) const;
    const CString& GetSegmentReport() const { return m_report; }
    // The heads-up text of the selected node.
    CString BuildHudText() const;
    // The buttons enabled and shown as the selection allows.
    void UpdateButtons();
    // Redraws the active-figure highlight for the selected node or, without
    // one, the active figure.
    void RefreshActiveFigure();

    afx_msg void OnContinue();
    afx_msg void OnEnd();
    afx_msg void OnCloseFigure();
    afx_msg void OnReverse();
    afx_msg void OnDeleteSegment();
    afx_msg void OnDeleteFigure();
    afx_msg void OnSmooth();
    afx_msg void OnPick();
    afx_msg void OnOffsets();
    afx_msg void OnDraw();
    afx_msg void OnPartition();
    afx_msg void OnStake();
    afx_msg void OnConvert();
    afx_msg void OnReport();
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();
    void SetUpButtons();
    void LayoutButtons();
    // The pictures take the room a row of height (pixels) leaves under the
    // captions.
    void FitPictures(int height);
    CBtn* Button(int command);

    CBtn m_buttons[kButtons];
    int m_buttonsReady = 0;
    int m_pictureSide = 0;  // design pixels; 0 until fitted
    SegmentPnt* m_line = nullptr;
    CString m_report;
};
