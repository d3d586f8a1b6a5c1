// The point pattern tool bar: places a named pattern of points.
#pragma once

#include "core/CString.h"
#include "ui/CXGToolbar.h"

constexpr UINT IDD_PATTERN_TOOLBAR = 2906;

class CPatternToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CPatternToolbar)
public:
    CPatternToolbar();
    ~CPatternToolbar() override;

    // Starts placing the pattern of that name.
    void StartPattern(const CString& name);
    CString GetPatternName() const { return m_name; }

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

    CString m_name;
};
