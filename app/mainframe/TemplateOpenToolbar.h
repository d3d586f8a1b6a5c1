// The template open tool bar: places a saved template on a job point with a
// rotation, lets the surveyor choose which template point sits on it, and
// creates the template's points and figures in the job.
#pragma once

#include <memory>

#include "core/CString.h"
#include "framework/controls.h"
#include "model/Object.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CXGToolbar.h"

class CgPoint;
class CTemplateFile;

constexpr UINT IDD_TEMPLATE_OPEN_TOOLBAR = 2986;

class CTemplateOpenToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CTemplateOpenToolbar)
public:
    CTemplateOpenToolbar();
    ~CTemplateOpenToolbar() override;

    // Asks for the template file and starts with the choice of the target;
    // closes at once when no file is chosen or it cannot be read.
    void Activate();
    // Step 1: a job point picked (kind 2) becomes the target; step 2: the
    // graphics key of a tapped marker (lParam) names the reference point.
    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;
    void RedrawMarkers(int eraseOnly);
    // 1: target and rotation, 2: which template point sits on the target.
    void SetStep(int step);
    int GetStep() const { return m_step; }
    void Refresh();
    CTemplateFile* GetTemplate() const { return m_template.get(); }
    CgPoint* GetTarget() const { return m_target; }
    // Degrees, clockwise.
    double GetRotation() const { return m_rotation; }

    afx_msg void OnNext();
    afx_msg void OnCancelOpen();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnUpdateNext(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnTargetChanged();
    afx_msg void OnTargetEntered();
    afx_msg void OnRotationChanged();
    afx_msg void OnRotationEntered();
    DECLARE_MESSAGE_MAP()

private:
    void SetUpControls();
    void Layout();
    void Close();
    // The rotation field read (showMessage 1: refused with a word when it
    // does not read); false, the rotation unchanged, when it does not.
    bool ReadRotation(int showMessage);
    void PlaceOnTarget();

    CStatic m_rotationLabel, m_targetLabel;
    CEditEx m_editRotation, m_editTarget;
    CBtn m_btnNext, m_btnCancel;
    CString m_targetText, m_rotationText;
    std::unique_ptr<CTemplateFile> m_template;
    int m_step = 1;
    CgPoint* m_target = nullptr;
    double m_rotation = 0.0;
    // The rotation last entered (the field left with a text that reads).
    double m_enteredRotation = 0.0;
    // Writing the entries reports a change: that must not read them back.
    bool m_writing = false;
};
