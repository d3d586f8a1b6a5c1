// The select-point tool bar: the surveyor names a point for the tool, dialog
// or entry field that asked, by typing it, tapping it on the map, choosing it
// from the point list or storing a new one.
#pragma once

#include <array>

#include "core/CString.h"
#include "framework/controls.h"
#include "model/Object.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/CXGToolbar.h"

class CgPoint;
class CgPointKV;

constexpr UINT IDD_SELECT_POINT_TOOLBAR = 2069;

class CSelectPointToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CSelectPointToolbar)
public:
    CSelectPointToolbar();
    ~CSelectPointToolbar() override;

    // Starts a selection: prompt in the map's heads-up message and as the
    // title of the bar's questions, the name offered, the requester's
    // callback (may be null), storeOffer 1: a point from outside the job may
    // be stored into it first.
    void Activate(const CString& prompt, const CString& text, SelectPointCallback callback, int storeOffer);
    // A point tapped on the map (code 2382).
    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;
    // The selected point's name, or the text offered when none is selected.
    CString GetResultText() const;
    // The point accepting would hand back; null while none.
    CgPoint* GetSelectedPoint() const { return m_selected; }
    // Resolves the typed name and shows the point's coordinates and code.
    void Refresh();
    // Marks the point (null: no mark) in the map.
    void ShowMarker(CgPoint* point);

    CString GetPrompt() const { return m_prompt; }
    SelectPointCallback GetCallback() const { return m_callback; }
    int GetStoreOffer() const { return m_storeOffer; }
    int GetAcceptAtOnce() const { return m_acceptAtOnce; }
    void SetAcceptAtOnce(int flag) { m_acceptAtOnce = flag; }
    CString GetIdText() const { return m_idText; }
    CString GetCodeText() const { return m_codeText; }
    CString GetCoordText(int field) const;

    afx_msg void OnAccept();
    afx_msg void OnCancelSelect();
    afx_msg void OnPointList();
    afx_msg void OnNewPoint();
    afx_msg void OnIdChanged();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnCheck();
    afx_msg void OnUpdateAccept(CCmdUI* pCmdUI);
    afx_msg void OnUpdateButton(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // The picked point vetted: points from outside the job may be stored
    // first; null when the surveyor refused or did not store it.
    CgPoint* CheckPickedPoint(CgPoint* picked);
    // After a point was taken by map, list or new point.
    void TakePoint(CgPoint* point);
    void SetUpControls();
    void Layout();
    // Restores the map, drops the mark and the heads-up message.
    void EndSelection();
    void HandBack(int code);
    void KeepFocusInEntry();

    CEditEx m_editId;
    CBtn m_btnAccept, m_btnNew, m_btnList, m_btnCancel;
    std::array<CStatic, 9> m_statics;
    CButton m_check;
    CString m_idText, m_codeText;
    std::array<CString, 3> m_coordText, m_labelText;
    int m_acceptAtOnce = 0;
    SelectPointCallback m_callback = nullptr;
    CString m_prompt;
    CString m_initialText;
    CgPoint* m_selected = nullptr;
    int m_storeOffer = 1;
    int m_savedColours = 1;
    bool m_refreshing = false;
    // The buttons are set up once a run, on the first activation.
    static int s_buttonsPending;
};
