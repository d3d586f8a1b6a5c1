// The target dialogs: the target manager (current backsight and foresight
// target, EDM mode, heights), the target list (new, edit, delete, copy) and
// the default heights.
#pragma once

#include <memory>

#include "app/mainframe/ComboEx.h"
#include "app/mainframe/XGDialog.h"
#include "app/setup/TargetCollection.h"
#include "kits/CGridCtrl.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CTargetListDlg : public CXGDialog {
    DECLARE_DYNAMIC(CTargetListDlg)
public:
    enum { IDD = 3295, IDD_ALT = 3296 };
    enum : int { IDC_GRID = 1150, IDC_NEW = 1158, IDC_EDIT = 1151, IDC_DELETE = 1157, IDC_COPY = 1159 };

    explicit CTargetListDlg(CWnd* pParent = nullptr);
    ~CTargetListDlg() override;

    // library: the list edited (not owned); selected: library index shown
    // selected; makeGroup: which targets are listed (0 to 4).
    void Init(CTargetCollection* library, int selected, int makeGroup);
    int GetSelected() const { return m_nSelected; }
    CGridCtrl& GetGrid() { return m_grid; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnNew();
    afx_msg void OnEdit();
    afx_msg void OnDelete();
    afx_msg void OnCopy();
    afx_msg void OnGridClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void FillGrid();
    void RefreshGrid();
    // The target of the selected row, or null.
    const CTarget* SelectedTarget() const;
    void LayoutControls();

    CTargetCollection* m_pLibrary = nullptr;
    int m_nSelected = 0;
    int m_makeGroup = 0;
    int m_bFirstLayout = 1;
    CGridCtrl m_grid;
    CBtn m_btnNew, m_btnEdit, m_btnDelete, m_btnCopy;
};

class CTargetHeightDefaults : public CXGDialog {
    DECLARE_DYNAMIC(CTargetHeightDefaults)
public:
    enum { IDD = 3388 };
    enum : int { IDC_PRISM = 744, IDC_REFLECTORLESS = 747, IDC_TEMPORARY = 772, IDC_APPLY_OFFSET = 3300 };

    explicit CTargetHeightDefaults(CWnd* pParent = nullptr);
    ~CTargetHeightDefaults() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnKillFocusPrism();
    afx_msg void OnKillFocusReflectorless();
    afx_msg void OnKillFocusTemporary();
    DECLARE_MESSAGE_MAP()

private:
    void ShowValues();
    void KillFocus(int field);

    enum { kPrism, kReflectorless, kTemporary, kFields };
    CString m_texts[kFields];
    double m_values[kFields] = {0.0, 0.0, 0.0};  // metres
    int m_valid[kFields] = {1, 1, 1};
    int m_applyOffset = 0;
    CEditEx m_edits[kFields];
};

class CTargetManager : public CXGDialog {
    DECLARE_DYNAMIC(CTargetManager)
public:
    enum { IDD = 3297, IDD_ALT = 3298 };
    enum : int {
        IDC_TARGETS = 2779,
        IDC_EDM = 2802,
        IDC_HEIGHT = 744,
        IDC_TEMP_HEIGHT = 772,
        IDC_CONSTANT = 3305,
        IDC_BACKSIGHT = 1151,
        IDC_FORESIGHT = 1157,
        IDC_DEFAULT_HEIGHT = 1158,
        IDC_DEFAULT_TEMP = 2935,
        IDC_LIST = 1159,
        IDC_HEIGHTS = 1153,
        IDC_USE_TEMP = 1163,
    };

    // backsightFirst 1: opens on the backsight target.
    explicit CTargetManager(CWnd* pParent = nullptr, int backsightFirst = 0);
    ~CTargetManager() override;

    CTargetCollection& GetWorkingLibrary() { return *m_working; }
    int GetMode() const { return m_mode; }
    int GetIndex(int side) const { return side == CTargetCollection::kForesight ? m_foresight : m_backsight; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    // 1 when the controls were read.
    virtual int ReadControls();
    virtual void Refresh();
    // Both height edits evaluated into the members; 0 after telling why.
    int ValidateHeights();
    // The working library's choice to the driver and the settings file.
    void ApplyToDriver();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg void OnBacksight();
    afx_msg void OnForesight();
    afx_msg void OnDefaultHeight();
    afx_msg void OnDefaultTemp();
    afx_msg void OnList();
    afx_msg void OnHeights();
    afx_msg void OnUseTemp();
    afx_msg void OnTargetChange();
    afx_msg void OnEdmChange();
    afx_msg void OnKillFocusHeight();
    afx_msg void OnKillFocusTempHeight();
    DECLARE_MESSAGE_MAP()

private:
    void ShowModeControls();
    void FillTargets();
    void ShowPrismConstant();
    void FillEdmModes(CTarget* target);
    void SwitchMode(int mode, int buttonId);
    // A height field's text into metres, refused in the field when it does
    // not read (under title); valid tells whether it read.
    static bool TakeHeight(CWnd& field, UINT title, double* metres, int* valid);
    int& ModeIndex() { return m_mode == 1 ? m_foresight : m_backsight; }
    CTarget* ModeTarget() { return m_working->GetAt(ModeIndex()); }
    void LayoutControls();

    CString m_strHeight, m_strTempHeight;
    std::unique_ptr<CTargetCollection> m_working;
    int m_mode = 1;
    int m_foresight = 0;
    int m_backsight = 0;
    double m_tempHeight = 0.0;  // metres
    int m_heightValid = 1;
    int m_tempHeightValid = 1;
    int m_useTempHeight = 0;
    int m_tempWasInUse = 0;
    int m_layoutPending = 1;
    int m_makeGroup = 0;
    CComboEx m_comboTargets, m_comboEdm;
    CEditEx m_editHeight, m_editTempHeight;
    CBtn m_btnBacksight, m_btnForesight, m_btnDefaultHeight, m_btnDefaultTemp, m_btnList, m_btnHeights, m_btnUseTemp;
};
