// The image button of every dialog and tool bar: set up in one call with the
// application's colours, a scaled image and the click sound; a touch held on
// it shows its tooltip text.
#pragma once

#include "core/CString.h"
#include "draw/GdiObjects.h"
#include "kits/CCeButtonST.h"
#include "ui/CPopupTip.h"

class CBtn : public CCeButtonST {
public:
    CBtn();
    ~CBtn() override;

    // For a button attached from a dialog template (parent and id unused).
    // imageSize: the image's side in design pixels; check 1: a check box;
    // pressFeedback 0: presses are ignored (no click, sound or hold).
    void Initialize(CWnd* parent, int id, int imageId, CString tooltip, int check, int imageSize,
                    int pressFeedback);
    // Makes a new button over rect (parent pixels); a tab stop when check or
    // tabStop is non-zero.
    BOOL AddButton(CWnd* parent, UINT id, UINT shortcutImageId, CRect& rect, int imageId, CString tooltip,
                   int check, int imageSize, int tabStop);
    // The image of that number from the application's image module, size in
    // design pixels; 0 removes the image. The kit's result.
    UINT SetIcon(int imageId, CSize size);
    int GetIcon() const { return m_nImageId; }
    // height in design pixels. The button keeps this font from now on.
    void SetSpecialFont(int height, int bold);
    CFont* GetSpecialFont() const { return m_pSpecialFont; }
    UINT GetShortcutImage() const { return m_nShortcutImageId; }
    void Clear() {}
    CPopupTip& GetTip() { return m_tip; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetColours(bool focusBeforeRest);
    void ShowTip(const POINT& at);

    int m_nImageId = 0;
    UINT m_nShortcutImageId = 0;
    int m_bPressFeedback = 1;
    CFont* m_pSpecialFont = nullptr;
    CPopupTip m_tip;
};
