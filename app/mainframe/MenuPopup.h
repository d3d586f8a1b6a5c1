// A small popup menu of up to sixteen strings at a point of the screen; the
// map view lets the surveyor choose among the objects under the stylus
// with it.
#pragma once

#include <vector>

#include "core/CString.h"
#include "framework/CWnd.h"
#include "ui/CMenuOD.h"

// The command of the popup's first choice; choice i is this plus i.
constexpr UINT ID_POPUP_FIRST = 2413;

class CMenuPopup : public CWnd {
public:
    static constexpr int kMaxEntries = 16;

    CMenuPopup();
    ~CMenuPopup() override;

    // The first string is a title when title is set; checked: the choice
    // (titles not counted) with a check mark, -1 none. Strings after the
    // sixteenth are left out. false when the menu could not take an entry.
    bool Build(const std::vector<CString>& list, int title, int checked);
    // x, y: screen pixels, the menu's left edge and vertical centre; below
    // 0: centred in the window (null: the main window). The chosen choice,
    // -1 for none.
    int Track(int x, int y, CWnd* window);

    // Where Track shows a menu of this size within bounds: the left edge
    // and the vertical centre.
    static CPoint Place(int x, int y, int width, int height, const CRect& bounds);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    CMenuOD& GetMenu() { return m_menu; }

protected:
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

private:
    CMenuOD m_menu;
    int m_title = 0;
    int m_width = 0;
    int m_height = 0;
    int m_checked = -1;
};
