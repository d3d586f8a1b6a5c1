// The line partition tool bar: divides one line or arc of a linework figure
// by a count of equal parts, a fixed interval or a fixed central angle, and
// stores the division points into the figure.
#pragma once

#include <vector>

#include "app/cogo/CogoControls.h"
#include "core/CString.h"
#include "model/Object.h"
#include "ui/CXGToolbar.h"

class SegmentPnt;

constexpr UINT IDD_LINE_PARTITION = 2979;

class CLinePartitionToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CLinePartitionToolbar)
public:
    enum : int {
        IDC_LP_METHOD = 2759,
        IDC_LP_VALUE = 2990,
        IDC_LP_METHOD_LABEL = 2991,
        IDC_LP_VALUE_LABEL = 2992,
        IDC_LP_STORE = 1151,
        IDC_LP_CLOSE = 1501,
    };
    // -1 when the list offers no item of the kept method.
    enum Method : int { MethodNone = -1, MethodCount = 0, MethodInterval = 1, MethodAngle = 2 };

    CLinePartitionToolbar();
    ~CLinePartitionToolbar() override;
    void ApplyScaling() override;

    // The main frame's entries.
    void StartPartition(SegmentPnt* line) { Init(line); }
    void EndPartition(int) { UpdatePreview(1); }

    // Takes the segment that starts at the node.
    void Init(SegmentPnt* line);
    void OnMethodChange();
    void ShowValue();
    void UpdatePreview(int clearOnly);
    // Stores the division points and rebuilds the figure with them: 1 done.
    int OnPartition();
    // Reads the value field's text (messages on leaving it).
    void SetValueText(const CString& text, int messages);
    // Chooses the method in the list (as a tap on its item does).
    void ChooseMethod(int method);

    // Distances of the division points along the segment (job units).
    std::vector<double> DivisionDistances() const;
    SegmentPnt* GetLine() const { return m_line; }
    int GetMethod() const { return m_nMethod; }
    double GetValue() const { return m_dValue; }
    int IsPreviewValid() const { return m_bPreviewValid; }
    CString GetValueText() const { return m_strValue; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnStoreCmd();
    afx_msg void OnMethodSelect();
    afx_msg void OnValueChange();
    afx_msg void OnValueKillFocus();
    afx_msg void OnUpdateStore(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    // The value the text stands for under the method; error, when given,
    // takes the reason a text does not read.
    double ReadValue(const CString& text, int messages, CString* error = nullptr) const;

    CString m_strValue;
    int m_bPreviewValid = 0;
    int m_nMethod = MethodCount;
    double m_dValue = 2.0;
    SegmentPnt* m_line = nullptr;
    int m_bSetUp = 0;
    int m_bPushing = 0;
    int m_bLayoutDue = 1;
    kv::cogo::Controls m_controls;
};
