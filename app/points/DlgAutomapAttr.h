// The display attributes of one automap code: marker symbol, marker and
// line colours picked from samples, marker size, description, layer, and
// whether its points are joined and kept out of the surface. Every change
// is written to the project's automap file at once.
#pragma once

#include <vector>

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class AutomapObjectKV;

class CDlgAutomapAttr : public CXGDialog {
    DECLARE_DYNAMIC(CDlgAutomapAttr)
public:
    enum { IDD = 3242 };
    enum : int {
        IDC_AA_SYMBOL = 3243,
        IDC_AA_MARKER_COLOUR = 3244,
        IDC_AA_LINE_COLOUR = 3245,
        IDC_AA_SIZE = 3246,
        IDC_AA_DESC = 3247,
        IDC_AA_LAYER = 3248,
        IDC_AA_LINEWORK = 3249,
        IDC_AA_SURFACE = 3250,
        IDC_AA_PICKER = 1150,
        IDC_AA_PICKER_TITLE = 3252,
        IDC_AA_SIZE_LABEL = 3253,
        IDC_AA_DESC_LABEL = 3254,
        IDC_AA_LAYER_LABEL = 3255,
    };
    enum { PickNone = 0, PickSymbol = 1, PickMarkerColour = 2, PickLineColour = 3 };
    // Palette entries offered (0..254) and samples a picker row holds.
    static constexpr int kColourCount = 255;
    static constexpr int kPickerColumns = 6;

    explicit CDlgAutomapAttr(CWnd* parent = nullptr);
    ~CDlgAutomapAttr() override;

    // Keeps the entry and runs the dialog: 1 for OK.
    virtual int EditEntry(AutomapObjectKV* entry);
    int GetPickerMode() const { return m_pickerMode; }
    CGridCtrl& GetPicker() { return m_picker; }
    // The index a picker cell stands for; -1 outside the offered ones.
    int PickerIndex(int row, int col) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL DestroyWindow() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnSymbol();
    afx_msg void OnMarkerColour();
    afx_msg void OnLineColour();
    afx_msg void OnPickerClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLinework();
    afx_msg void OnSurface();
    afx_msg void OnFieldKillFocus();
    afx_msg void OnSizeKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    // The size field read whole into *size; false when refused in it.
    bool ReadSize(double* size);
    void Refresh();
    void ShowPicker(int mode, UINT title);
    void HidePicker();
    void ShowAttributeControls(bool show);
    void FillPicker();
    void PlaceControls();
    // The sample beside a picker button (dialog pixels).
    CRect SampleRect(int buttonId);
    void MakeImages();

    AutomapObjectKV* m_entry = nullptr;
    CString m_strSize, m_strDescription, m_strLayer;
    int m_bLinework = 0, m_bSurface = 0;
    CBtn m_btnSymbol, m_btnMarkerColour, m_btnLineColour;
    CEditEx m_editSize, m_editDescription;
    CComboEx m_comboLayer;
    CGridCtrl m_picker;
    int m_pickerMode = PickNone;
    CGridImageList m_symbols, m_swatches;
};
