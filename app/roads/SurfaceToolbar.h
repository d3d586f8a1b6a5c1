// The surface tool bar of the map: a tapped linework figure becomes the
// boundary of the volume computation; its button goes back to the volume
// dialog.
#pragma once

#include "framework/controls.h"
#include "model/Object.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

constexpr UINT IDD_SURFACE_TOOLBAR = 2850;

class CSurfaceToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CSurfaceToolbar)
public:
    enum : int { IDC_ST_PROMPT = 2845, IDC_ST_RETURN = 2691 };

    CSurfaceToolbar();
    ~CSurfaceToolbar() override;

    // The main frame's entry each time the surface tool mode begins: the
    // return button made on the first, and the map's figure picks asked
    // for.
    void Start();
    // A picked figure node (code 2382): the figure's line and spline nodes,
    // from its first, become the volume boundary.
    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;
    int IsInitialised() const { return m_initialised; }
    CBtn& ReturnButton() { return m_btnReturn; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    // Back to the volume dialog.
    afx_msg void OnReturn();
    afx_msg void OnUpdateReturn(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void Layout();

    CStatic m_prompt;
    CBtn m_btnReturn;
    int m_initialised = 0;
};
