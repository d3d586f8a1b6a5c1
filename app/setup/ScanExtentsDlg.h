// The second step of the scan wizard: the area to scan, as corner directions
// measured with the instrument, or for a partial dome as two directions
// typed as angles.
#pragma once

#include <array>
#include <memory>

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CEditEx.h"

class CBtnRotator;
class CScanParameters;

class CScanExtentsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CScanExtentsDlg)
public:
    explicit CScanExtentsDlg(CWnd* pParent = nullptr);
    ~CScanExtentsDlg() override;

    // Every direction of the record is removed: each visit starts afresh.
    void SetParameters(CScanParameters* record);
    void UpdateDisplay();

    BOOL OnInitDialog() override;
    // Next, when the directions make the area.
    void OnCancel() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnMeasurePoint();
    void OnClearPoints();
    void OnLaserPointer();

private:
    CScanParameters* m_pRecord = nullptr;
    // Press-and-hold turning: up, down, left, right. Kept hidden.
    std::array<std::unique_ptr<CBtnRotator>, 4> m_rotateButtons;
};

class CScanManualDlg : public CXGDialog {
    DECLARE_DYNAMIC(CScanManualDlg)
public:
    explicit CScanManualDlg(CWnd* pParent = nullptr);
    ~CScanManualDlg() override;

    // A record without exactly two directions gets the two defaults
    // (0 and 90 degrees; 359.9996 and 130 degrees).
    void SetParameters(CScanParameters* record);
    void LoadFromParameters();
    // 0 when the fields cannot be read.
    int SaveToParameters();
    // The full circle: horizontal 0 to 359.9996 degrees, zeniths kept.
    void ApplyFullCircle();

    BOOL OnInitDialog() override;
    // Back: saved whatever comes of it.
    void OnOK() override;
    // Next: only when the fields were saved.
    void OnCancel() override;

    int m_fullCircle = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFullCircle();

private:
    enum { kHz1, kHz2, kZen1, kZen2, kFields };
    static const int kIds[kFields];
    std::array<CEditEx, kFields> m_edits;
    std::array<CString, kFields> m_texts;
    CScanParameters* m_pRecord = nullptr;
};
