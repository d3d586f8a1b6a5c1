// The drop-down list a control opens over one of its values for a choice
// (a grid's combo cell, a property tree's choice row).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/CString.h"
#include "framework/CWnd.h"
#include "framework/controls.h"

class CDropChooser {
public:
    // Makes the list as a child of owner over field (pixels, owner's client
    // area; the height is the list's whole height), one line a text of
    // lineHeight pixels, current picked (-1 for none). Nothing is shown
    // until Drop; false when the list window could not be made.
    bool Make(CWnd& owner, const CRect& field, UINT id, int lineHeight, const std::vector<CString>& lines,
              int current);
    // Gives the list the focus and drops it; false when it was closed meanwhile.
    bool Drop();
    // Hides the open list and hands back the line taken with OK (-1 for
    // none); nullopt when no list was open. The list may be in the middle of
    // its own messages: it is destroyed only once owner has received
    // retireMessage (see Retire). The focus goes back to owner if the list had it.
    std::optional<int> Close(CWnd& owner, UINT retireMessage);
    // Forgets the line taken, so the next Close changes nothing.
    void Cancel() { m_nChosen = -1; }
    // Destroys the lists closed before; on retireMessage and when the owner goes.
    void Retire() { m_retired.clear(); }
    // Takes the open list's own notifications (true when lParam is the list):
    // OK keeps the line, closing up or losing the focus calls close.
    bool OnCommand(WPARAM wParam, LPARAM lParam, const std::function<void()>& close);
    bool IsOpen() const { return m_chooser != nullptr; }
    bool IsDropped() const { return m_chooser && m_chooser->m_hWnd && m_chooser->GetDroppedState(); }
    // A dropped line's rectangle (pixels, screen); false when it has none.
    bool GetLineRect(int nLine, CRect* pRect) const;

private:
    std::unique_ptr<CComboBox> m_chooser;
    int m_nChosen = -1;
    std::vector<std::unique_ptr<CComboBox>> m_retired;
};
