// The small popup that shows a button's tooltip text above and to the left
// of the touch, closed by the next release or key.
#pragma once

#include "draw/GdiObjects.h"
#include "framework/CWnd.h"

class CPopupTip : public CWnd {
public:
    // Makes the tip font (8 points, scaled).
    CPopupTip();
    ~CPopupTip() override;

    // Shows text with the tip's bottom edge at at (screen pixels); owner is
    // kept for the caller. 0 for an empty text or a window that cannot be made.
    virtual int Show(const wchar_t* text, POINT* at, int owner);
    int GetOwnerValue() const { return m_nOwner; }
    // Ends this tip; does nothing (0) while it shows none.
    BOOL DestroyWindow() override;
    // 1 while a tip is shown anywhere in the process.
    static int IsShown();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CFont m_font;
    int m_nOwner = 0;
    bool m_bClosing = false;
};
