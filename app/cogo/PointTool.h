// The point tool bar: shows the point picked in the map and what can be done
// with it; it takes further picks while it is open.
#pragma once

#include "model/Object.h"
#include "ui/CXGToolbar.h"

class CgPoint;

constexpr UINT IDD_POINT_TOOL = 2031;

class CPointTool : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CPointTool)
public:
    CPointTool();
    ~CPointTool() override;

    // Shows point in the tool (null: none); the first call of the run
    // builds the buttons.
    void SetPoint(CgPoint* point);
    CgPoint* GetPoint() const { return m_point; }
    // A point picked in the map (code 2382, kind 2) becomes the tool's point.
    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    CgPoint* m_point = nullptr;
};
