// The first step of the scan wizard: a tab control with the pages area type
// and rate, resolution, distance filter and video, each reading its part of
// the scan record when shown and writing it back when left.
#pragma once

#include <array>
#include <memory>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "framework/commonctrls.h"
#include "ui/CEditEx.h"

class CScanParameters;

// One page of the settings tab control: a child dialog bound to the record.
class CScanSetPage : public CDialog {
public:
    CScanSetPage(UINT nIDTemplate, CWnd* pParent);
    ~CScanSetPage() override = default;

    // Stores the record (not owned) and makes the page window.
    BOOL Create(CWnd* pParent, CScanParameters* record);
    UINT GetTemplate() const { return m_nTemplate; }

    virtual int OnSetActive();
    virtual int OnKillActive();
    // 1 when the page's values may go on; else 0 with the control to focus
    // (0: none), the caption and the text of the message.
    virtual int Validate(int* focus, CString* caption, CString* message);
    virtual int SaveToParameters();
    virtual void LoadFromParameters();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    // Save, and when that held, load again: what leaving a field does.
    void OnEditDone();

    UINT m_nTemplate;
    CWnd* m_pParentWnd2;
    CScanParameters* m_pRecord = nullptr;
};

// Area type, scan rate and the two instrument options.
class CScanSetPage_Type : public CScanSetPage {
public:
    explicit CScanSetPage_Type(CWnd* pParent) : CScanSetPage(3355, pParent) {}
    BOOL OnInitDialog() override;
    int Validate(int* focus, CString* caption, CString* message) override;
    int SaveToParameters() override;
    void LoadFromParameters() override;

    int m_storeSNR = 1;
    int m_artifactFilter = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The angular resolution, typed as angles or as point spacings at a
// reference distance.
class CScanSetPage_Res : public CScanSetPage {
public:
    explicit CScanSetPage_Res(CWnd* pParent) : CScanSetPage(3356, pParent) {}
    BOOL OnInitDialog() override;
    int Validate(int* focus, CString* caption, CString* message) override;
    int SaveToParameters() override;
    void LoadFromParameters() override;

    // distance, spacing: working distance unit; degrees.
    static double SpacingFromAngle(double distance, double degrees);
    // -99999999.0 when the spacing has no angle (not below the distance).
    static double AngleFromSpacing(double distance, double spacing);

    int m_method = 0;  // 0 by spacing, 1 by angle

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnMeasureDistance();

private:
    enum { kRef, kSpacingHz, kSpacingV, kResHz, kResV, kFields };
    static const int kIds[kFields];
    std::array<CEditEx, kFields> m_edits;
    std::array<CString, kFields> m_texts;
    std::array<int, kFields> m_changed{};
    int m_loading = 0;
    // The text of a spacing refused by the last save and its field.
    UINT m_refused = 0;
    int m_refusedField = 0;
};

// The distance filter.
class CScanSetPage_Dist : public CScanSetPage {
public:
    explicit CScanSetPage_Dist(CWnd* pParent) : CScanSetPage(3357, pParent) {}
    BOOL OnInitDialog() override;
    int Validate(int* focus, CString* caption, CString* message) override;
    int SaveToParameters() override;
    void LoadFromParameters() override;

    int m_filter = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CEditEx m_editMin, m_editMax;
    CString m_min, m_max;
    int m_changedMin = 0, m_changedMax = 0;
    int m_loading = 0;
};

// The video options.
class CScanSetPage_Video : public CScanSetPage {
public:
    explicit CScanSetPage_Video(CWnd* pParent) : CScanSetPage(3421, pParent) {}
    BOOL OnInitDialog() override;
    int SaveToParameters() override;
    void LoadFromParameters() override;
    // Level 10 for the second choice, 0 for the first.
    void ApplyLevelDefault();

    int m_selection = 0;
    int m_number = 10;
    int m_level = 10;
    int m_enabled = 1;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CScanSetTabCtrl : public CTabCtrl {
public:
    CScanSetTabCtrl();
    ~CScanSetTabCtrl() override;

    // Makes the four page windows for the record.
    void CreatePages(CWnd* dialog, CScanParameters* record);
    // Shows page index, hides the others, tells the old page it is left and
    // the new one that it is shown.
    void SelectPage(int index);
    void OnSelChange(NMHDR* pNotify, LRESULT* pResult);
    void LayoutPages();
    CScanSetPage* GetPage(int index) const;
    int GetPageCount() const { return 4; }
    int GetCurrent() const { return m_current; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::array<CScanSetPage*, 4> m_pages{};
    int m_current = 0;
};

class CScanSettingsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CScanSettingsDlg)
public:
    explicit CScanSettingsDlg(CWnd* pParent = nullptr);
    ~CScanSettingsDlg() override;

    void SetParameters(CScanParameters* record) { m_pRecord = record; }
    CScanSetTabCtrl* GetTabCtrl() { return m_pTab.get(); }
    int GetRememberedTab() const { return m_nTab; }

    BOOL OnInitDialog() override;
    // Next: every page validated, then the result Cancel.
    void OnCancel() override;
    BOOL DestroyWindow() override;

private:
    CScanParameters* m_pRecord = nullptr;
    std::unique_ptr<CScanSetTabCtrl> m_pTab;
    int m_nTab = 0;
};
