// The map view bar: one button that ends a look at the map taken from inside
// a dialog and brings that dialog back.
#pragma once

#include "kits/CCeButtonST.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

class CXGDialog;

constexpr UINT IDD_MAP_VIEW_BAR = 2578;

class CMapViewBar : public CXGToolbar {
    DECLARE_DYNAMIC(CMapViewBar)
public:
    CMapViewBar();
    ~CMapViewBar() override;

    // Shows the map for dialog, which comes back when the bar closes.
    void Activate(CXGDialog* dialog);
    CXGDialog* GetDialog() const { return m_pDialog; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnUpdateClose(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    CBtn m_btnClose;
    CString m_text;
    int m_relayout = 0;
    CXGDialog* m_pDialog = nullptr;
};
