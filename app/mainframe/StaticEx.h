// A static text with its own text and background colours and a font whose
// height and weight can be changed while it is shown; it also measures text.
#pragma once

#include "core/CString.h"
#include "draw/GdiObjects.h"
#include "framework/controls.h"

class CStaticEx : public CStatic {
    DECLARE_DYNAMIC(CStaticEx)
public:
    CStaticEx();
    ~CStaticEx() override;

    // height: character height in pixels. 1 done, 0 when the control's font
    // cannot be read or the new font not made.
    int SetFontHeight(int height);
    // 1 bold (weight 700), 0 normal (400); 0 when the control has no font.
    int SetBold(int bold);
    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_textColour; }
    COLORREF GetBkColor() const { return m_bkColour; }
    // Pixels; 0 when the font cannot be read.
    int GetFontHeight() const;
    // Weight of the control's font, 0 when none.
    int GetFontWeight() const;
    // Width and height of the text in pixels (the window text when empty).
    CSize GetTextExtent(const CString& text) const;

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    bool ReadFont(LOGFONT& out) const;
    int ReplaceFont(const LOGFONT& font);

    CFont m_font;
    COLORREF m_textColour;
    COLORREF m_bkColour;
    CBrush m_brush;
};
