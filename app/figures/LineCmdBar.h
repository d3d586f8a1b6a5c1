// The line command bar: continues, reverses and edits the figure of a
// picked line.
#pragma once

#include "ui/CXGToolbar.h"

class SegmentPnt;

constexpr UINT IDD_LINE_CMD_BAR = 2027;

class CLineCmdBar : public CXGToolbar {
    DECLARE_DYNAMIC(CLineCmdBar)
public:
    CLineCmdBar();
    ~CLineCmdBar() override;

    // Starts on the figure node picked; does nothing without one.
    void Start(SegmentPnt* line);
    SegmentPnt* GetLine() const { return m_line; }

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

    SegmentPnt* m_line = nullptr;
};
