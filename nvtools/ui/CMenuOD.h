// A popup menu whose items are drawn larger, to be hit with a finger.
#pragma once

#include <vector>

#include "core/CString.h"
#include "draw/GdiObjects.h"
#include "framework/menu.h"

class CMenuOD : public CMenu {
public:
    // Makes the menu font (8 points, scaled); the caller makes the menu.
    CMenuOD();
    ~CMenuOD() override;

    // Turns every item with a text into an owner-drawn item with the same
    // command; separators stay as they are.
    void SetupOwnerDraw();
    // An item 30 pixels high and 10 pixels per character wide.
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

private:
    std::vector<CString*> m_texts;
    CFont m_font;
};
