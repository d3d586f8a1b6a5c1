// The template save tool bar: the surveyor collects points and figures from
// the map, by taps or rectangles, and saves them as a template file.
#pragma once

#include <memory>

#include "app/mainframe/ComboEx.h"
#include "framework/controls.h"
#include "model/Object.h"
#include "nvgraphics/GraphicsAttributes.h"
#include "ui/CBtn.h"
#include "ui/CXGToolbar.h"

class CTemplateFile;

constexpr UINT IDD_TEMPLATE_SAVE_TOOLBAR = 2983;

class CTemplateSaveToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CTemplateSaveToolbar)
public:
    CTemplateSaveToolbar();
    ~CTemplateSaveToolbar() override;

    // Starts collecting afresh with the pick kind chosen last.
    void Activate();
    // Points (kind 2), figure nodes (kind 3) and the end of a rectangle
    // pick (kind 9) picked on the map (code 2382).
    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;
    // Draws the collected items anew; eraseOnly 1 only removes them.
    void RedrawMarkers(int eraseOnly);
    CTemplateFile* GetTemplate() const { return m_template.get(); }
    // The frame's pick mode of the chosen kind: 8, 6, 4 or 2.
    int GetPickMode() const { return m_pickMode; }

    afx_msg void OnSave();
    afx_msg void OnCancelSave();
    afx_msg void OnClear();
    afx_msg void OnPickModeChanged();

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateHasItems(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void SetUpControls();
    void Layout();
    void AddJobPoint(const CString& name);

    CStatic m_label;
    CComboEx m_pickList;
    CBtn m_btnClear, m_btnSave, m_btnCancel;
    int m_pickMode = 8;
    std::unique_ptr<CTemplateFile> m_template;
};
