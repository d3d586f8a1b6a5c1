// The select-point tool bar: the surveyor names a point by typing it, picking
// it in the map or choosing it from the point list, for the tool or entry
// field that asked.
#pragma once

#include "core/CString.h"
#include "model/Object.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/CXGToolbar.h"

class CgPointKV;

constexpr UINT IDD_SELECT_POINT_TOOLBAR = 2069;

class CSelectPointToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CSelectPointToolbar)
public:
    CSelectPointToolbar();
    ~CSelectPointToolbar() override;

    // Starts choosing with the bar's title and the text offered; callback
    // (may be null) is told of the choice; option 1: only points of the point
    // table.
    void Start(const CString& title, const CString& text, SelectPointCallback callback, int option);
    CString GetTitle() const { return m_title; }
    SelectPointCallback GetCallback() const { return m_callback; }
    int GetOption() const { return m_option; }
    // The point chosen (null while none) and the text chosen.
    CgPointKV* GetChosenPoint() const { return m_chosen; }
    CString GetChosenText() const { return m_chosenText; }
    void SetChoice(CgPointKV* point, const CString& text)
    {
        m_chosen = point;
        m_chosenText = text;
    }
    // A point picked in the map (code 2382, kind 2) becomes the choice.
    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

protected:
    // The close button (and Escape) closes the tool through the main frame.
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    CString m_title;
    CString m_chosenText;
    SelectPointCallback m_callback = nullptr;
    int m_option = 0;
    CgPointKV* m_chosen = nullptr;
};
