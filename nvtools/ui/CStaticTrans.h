// A static text drawn without background over whatever its parent paints.
#pragma once

#include "draw/GdiObjects.h"
#include "framework/controls.h"

class CStaticTrans : public CStatic {
    DECLARE_DYNAMIC(CStaticTrans)
public:
    CStaticTrans() = default;
    ~CStaticTrans() override;

    // The control-colour answer: transparent text in the text colour over a
    // hollow brush, so no background is painted.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_crText; }
    // Takes font over (the control deletes it).
    void ST_SetFont(CFont* font);
    CFont* GetFont() const { return m_pFont; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);

private:
    // Has the parent repaint what lies under the text, 2 pixels around.
    void UpdateCtrl();

    COLORREF m_crText = 0;
    CBrush m_brush;
    CFont* m_pFont = nullptr;

    DECLARE_MESSAGE_MAP()
};
