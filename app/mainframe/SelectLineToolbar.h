// The select-line tool bar: the surveyor chooses a figure, a figure segment
// or a line between points for the tool that asked.
#pragma once

#include "ui/CXGToolbar.h"

class Object;

constexpr UINT IDD_SELECT_LINE_TOOLBAR = 2905;

class CSelectLineToolbar : public CXGToolbar {
    DECLARE_DYNAMIC(CSelectLineToolbar)
public:
    CSelectLineToolbar();
    ~CSelectLineToolbar() override;

    // Starts choosing; option: what may be chosen (0 any line).
    void Start(int option);
    int GetOption() const { return m_option; }
    // The line chosen last; null while none.
    Object* GetSelectedObject() const { return m_selected; }
    void SetSelectedObject(Object* object) { m_selected = object; }

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // The bar takes its keys from now on and lays itself out again.
    void BeginTool();

    int m_option = 0;
    Object* m_selected = nullptr;
};
