// The point pattern tool bar: chooses a pattern file, takes the origin
// point and the rotation, previews the placed points on the map and stores
// them as new points.
#pragma once

#include "app/figures/Pattern.h"
#include "app/mainframe/PickBars.h"
#include "core/CString.h"
#include "model/Object.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"
#include "ui/CXGToolbar.h"

class CgPoint;
class CPatternDlg;

constexpr UINT IDD_PATTERN_TOOLBAR = 2906;

class CPatternToolbar : public CXGToolbar, public Object {
    DECLARE_DYNAMIC(CPatternToolbar)
public:
    enum : int {
        IDC_PT_ORIGIN_LABEL = 2951,
        IDC_PT_ORIGIN = 2952,
        IDC_PT_ROTATION_LABEL = 2953,
        IDC_PT_ROTATION = 2954,
        IDC_PT_STORE = 1191,
        IDC_PT_FILE = 1153,
        IDC_PT_EDIT = 1184,
        IDC_PT_CLOSE = 2691,
    };
    // The map sketch of the placed points.
    static constexpr const wchar_t* kSketch = L"patterntoolbar";

    CPatternToolbar();
    ~CPatternToolbar() override;

    // Prepares and shows the bar; a non-empty path is read as the pattern,
    // an empty one keeps the pattern and path the bar had.
    void Activate(const CString& path);

    // A point picked on the map (code 2382) becomes the origin.
    void InputCallback(int code, void* data, LONG lParam, DWORD wParam) override;

    // Stores a point at every offset; the number stored.
    int StorePoints();
    // The origin point, null when none is set.
    CgPoint* GetOrigin() const { return m_pOrigin; }
    double GetRotation() const { return m_dRotation; }
    CString GetPatternPath() const { return m_strPatternPath; }
    PatternList& GetPattern() { return m_pattern; }
    CPatternDlg* GetPatternDlg() const { return m_pPatternDlg; }
    // Where offset p lands with the current origin and rotation; false
    // without an origin.
    bool PlacedPosition(const Pattern& p, double& easting, double& northing) const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnOriginFocus();
    afx_msg void OnOriginKillFocus();
    afx_msg void OnRotationFocus();
    afx_msg void OnRotationChange();
    afx_msg void OnRotationKillFocus();
    afx_msg void OnChooseFile();
    afx_msg void OnEditPattern();
    afx_msg void OnStore();
    afx_msg void OnClose();
    afx_msg void OnUpdateStore(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void ResolveOrigin(int report);
    // Read the field's entry; with report 1 (the field left) an entry that
    // does not read is refused in its field. False when it does not read.
    bool ReadOrigin();
    void Refresh();
    bool EvaluateRotation(int report);
    void DrawPreview();
    void Layout();
    // Enables or disables a control, keeping the focus where it was.
    void EnableKeepingFocus(CCmdUI* pCmdUI, BOOL enable);

    CEditEx m_editOrigin, m_editRotation;
    CBtn m_btnStore, m_btnFile, m_btnEdit, m_btnClose;
    CString m_strRotation, m_strOrigin;
    CgPoint* m_pOrigin = nullptr;
    CString m_strPatternPath;
    double m_dRotation = 0.0;  // degrees
    CPatternDlg* m_pPatternDlg = nullptr;
    PatternList m_pattern;
    int m_bControlsMade = 0;
};
