// Bar captions that read whole on narrow screens: a caption wider than its
// control is drawn in the largest of a few smaller fonts that holds it.
#pragma once

#include <map>
#include <memory>

#include "draw/GdiObjects.h"

class CWnd;

class CCaptionFit {
public:
    CCaptionFit();
    ~CCaptionFit();
    CCaptionFit(const CCaptionFit&) = delete;
    CCaptionFit& operator=(const CCaptionFit&) = delete;

    // base: the bar's font (not owned); null keeps every control's own.
    void SetBaseFont(CFont* base);
    // width: the room for the caption (pixels). The control gets the base
    // font when its caption fits, else the largest smaller font that holds
    // it (never below the smallest readable size, where the control ends
    // the caption as it can). Redraws the control when its font changed.
    void Fit(CWnd* control, int width);
    // The font Fit chose last for the control's caption; null before.
    HFONT GetFontFor(CWnd* control) const;

private:
    CFont* FontOfHeight(int height);
    int TextWidth(CWnd* control, CFont* font) const;

    CFont* m_base = nullptr;
    int m_baseHeight = 0;  // pixels, the base font's cell height
    std::map<int, std::unique_ptr<CFont>> m_fonts;
    std::map<const CWnd*, HFONT> m_chosen;
};
