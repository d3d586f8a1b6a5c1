// The stake elevation dialog: a design elevation to stake in place of a
// point, typed, computed in the entry or taken from a stored point.
#pragma once

#include "app/mainframe/XGDialog.h"
#include "core/CString.h"
#include "ui/CBtn.h"
#include "ui/CEditEx.h"

class CStakeHgtDlg : public CXGDialog {
    DECLARE_DYNAMIC(CStakeHgtDlg)
public:
    enum { IDD = 2169 };
    enum : int { IDC_SH_LABEL = 1301, IDC_SH_ELEVATION = 1302, IDC_SH_POINT = 1303 };

    explicit CStakeHgtDlg(CWnd* parent = nullptr);
    ~CStakeHgtDlg() override;

    // A modeless dialog shown again when this one closes (null: none).
    void SetReturnDialog(CXGDialog* dialog) { ReturnDialog = dialog; }
    CXGDialog* GetReturnDialog() const { return ReturnDialog; }
    void UpdateDisplay();

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnOK() override;
    void OnCancel() override;

    CString ElevationText;
    // Job units; kept between uses.
    double StakeElevation = 0.0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnElevationKillFocus();
    afx_msg void OnPointButton();
    DECLARE_MESSAGE_MAP()

private:
    void ShowReturnDialog();

    CXGDialog* ReturnDialog = nullptr;
    CEditEx m_elevation;
    CBtn m_point;
    int m_ready = 0;
    // The text last written for StakeElevation: left as it is, it stands
    // for that value with all its decimals.
    CString m_written;
    // Reads the field into StakeElevation; false when the entry was refused
    // (the elevation held stays).
    bool ReadElevation();
};
