// The line partition tool bar: divides a line into equal parts.
#pragma once

#include "ui/CXGToolbar.h"

class SegmentPnt;

constexpr UINT IDD_LINE_PARTITION = 2979;

class CLinePartitionToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CLinePartitionToolbar)
public:
    CLinePartitionToolbar();
    ~CLinePartitionToolbar() override;

    // Starts partitioning the line that starts at the node (null: picked
    // next).
    void StartPartition(SegmentPnt* line);
    // Ends the tool; discard 1 drops the points not stored.
    void EndPartition(int discard);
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
