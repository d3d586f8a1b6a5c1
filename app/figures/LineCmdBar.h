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

    // Takes the picked node (the start of a segment); a null node or a
    // figure's last node changes nothing.
    void SelectNode(SegmentPnt* node);
    SegmentPnt* GetSelectedNode() const { return m_line; }
    // The node is about to be freed (null: every node is): the bar lets go
    // of it, so it never shows a freed node.
    void ForgetNode(const SegmentPnt* node);

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

    SegmentPnt* m_line = nullptr;
};
