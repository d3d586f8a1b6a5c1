// The surface volume dialog: cut, fill and net volume, mean depth and area
// between a built surface and a second built surface or a reference
// elevation, over the whole surface or inside a boundary taken from a
// linework figure; the report is shown and added to the COGO history.
#pragma once

#include <memory>
#include <vector>

#include "app/mainframe/XGDialog.h"
#include "compute/Pnt.h"
#include "framework/controls.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CSurfaceVolumeDlg : public CXGDialog {
    DECLARE_DYNAMIC(CSurfaceVolumeDlg)
public:
    enum { IDD = 2849 };
    enum : int {
        IDC_SV_COMPARE_LIST = 2780,
        IDC_SV_SURFACE_LIST = 2779,
        IDC_SV_ELEVATION = 2844,
        IDC_SV_DEFINE_AREA = 1151,
        IDC_SV_USE_BOUNDARY = 1402,
        IDC_SV_TO_SURFACE = 1195,
        IDC_SV_TO_ELEVATION = 1202,
    };
    // The boundary's map lines: its sides and the closing side.
    static constexpr int kBoundaryLines = 71, kClosingLine = 72;

    explicit CSurfaceVolumeDlg(CWnd* parent = nullptr);
    ~CSurfaceVolumeDlg() override;

    // After every showing: the built surfaces, the active one selected.
    void RefreshSurfaceLists();
    void ClearBoundary();
    void AddBoundaryVertex(const Pnt& vertex);
    // hide 0: the boundary on the map (dashed sides, a solid closing side);
    // 1: only the map's construction lines removed.
    void DrawBoundary(int hide);
    // fromStart 1: the first vertex; 0: the next one. Null past the last.
    const Pnt* GetBoundaryVertex(int fromStart);
    int GetBoundaryCount() const { return static_cast<int>(m_boundary.size()); }
    double GetReferenceElevation() const { return m_elevation; }
    // The report of the last computation.
    CString GetReport() const { return m_report; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void UpdateControls();
    afx_msg void OnUseBoundary();
    afx_msg void OnElevationKillFocus();
    afx_msg void OnDefineArea();
    DECLARE_MESSAGE_MAP()

private:
    void SelectActiveFromList();
    void Layout();

    CComboBox m_compare;
    CComboBox m_surfaces;
    CEditEx m_elevationBox;
    CBtn m_btnDefine;
    CString m_elevationText;
    int m_useBoundary = 0;
    double m_elevation = 0.0;
    std::size_t m_cursor = 0;
    std::vector<std::unique_ptr<Pnt>> m_boundary;
    CString m_report;
};
